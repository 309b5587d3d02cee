// The emulated PC as the toolkit sees it: firmware and driver services.
//
// This header is the whole boundary between the toolkit and the machine it
// runs on. Every function stands in for one service of the PC platform
// (video BIOS and VBE, the VGA ports, the mouse driver, the keyboard BIOS,
// the XMS driver, DOS) and takes and returns register-sized integers, so
// code above it reads exactly like code written against the real
// interrupts. Nothing here knows about forms or controls.
//
//   toolkit  -->  platform.h  -->  devices (video, ports, mouse, keyboard, xms, dos)
//                                     |
//                                  host.h  (headless script or SDL window)
//
// Builds on: layout.h (the VBE blocks, little-endian words). State: the devices of machine.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/layout.h"

// ---- Video BIOS, INT 10h ----------------------------------------------------
// VBE calls return AX: 004Fh when the function is supported and succeeded.

inline constexpr uint16_t VBE_OK = 0x004F;

// 4F00h: fills the 256-byte controller information block (signature "VESA",
// version, TotalMemory at offset 18). Without a VBE the block is left as it was.
uint16_t VbeControllerInfo(uint8_t* block);
// 4F01h: fills the 256-byte mode information block of a mode the adapter has;
// leaves the block untouched for any other number.
uint16_t VbeModeInfo(uint16_t mode, uint8_t* block);
// 4F02h: sets a VBE mode, or a standard BIOS mode (below 100h) such as 12h.
uint16_t VbeSetMode(uint16_t mode);
// 4F03h: the current mode number (BX).
uint16_t VbeCurrentMode();
// 4F05h: window A (0) or B (1) shows video memory from position x WinGranularity KB.
uint16_t VbeSetWindow(uint8_t window, uint16_t position);
// 4F07h (BX = 0): the adapter shows video memory from pixel x of scan line y.
uint16_t VbeSetDisplayStart(uint16_t x, uint16_t y);

// AH=00h: standard mode set: 03h text, 12h 640 x 480 x 4 planar, 13h 320 x 200 x 8.
void BiosSetVideoMode(uint8_t mode);
// AX=1130h: ES:BP of the glyph table for BH = 02h (8 x 14), 03h (8 x 8), 06h (8 x 16).
// Each table holds 256 glyphs in CP437 order, one byte per row, bit 7 leftmost.
// Any other BH gives the 8 x 16 table, as adapters answer unknown requests.
const uint8_t* BiosFontTable(uint8_t bh);
// The text screen with the given number of columns (40 or 80) by 25 rows.
void BiosTextScreen(uint8_t columns);

inline constexpr uint32_t VIDEO_WINDOW_BYTES = 65536;
// The 64 KB window at segment A000h as the last VbeSetWindow of window A (or
// a mode set, which puts both windows at 0) placed it; window B's position is
// kept but, since the toolkit always moves both together, not mapped apart.
// Always 65,536 readable and writable bytes: a position beyond video memory
// shows a scratch area whose contents mean nothing. Call again after every
// VbeSetWindow; the address changes with the window.
uint8_t* VideoWindow();

// ---- I/O ports ---------------------------------------------------------------
// 3C7h read index, 3C8h write index, 3C9h data (red, green, blue, 6 bits each)
// of the colour table; 3DAh input status (bit 3 vertical retrace); 60h the last
// byte the keyboard sent; 42h timer channel 2 count (low byte, then high byte).

inline constexpr uint16_t PORT_KEYBOARD_DATA = 0x60;
inline constexpr uint16_t PORT_TIMER2 = 0x42;
inline constexpr uint16_t PORT_DAC_READ_INDEX = 0x3C7;
inline constexpr uint16_t PORT_DAC_WRITE_INDEX = 0x3C8;
inline constexpr uint16_t PORT_DAC_DATA = 0x3C9;
inline constexpr uint16_t PORT_INPUT_STATUS = 0x3DA;
inline constexpr uint8_t INPUT_STATUS_RETRACE = 0x08;

uint8_t PortIn(uint16_t port);
void PortOut(uint16_t port, uint8_t value);

// ---- Mouse driver, INT 33h ----------------------------------------------------

// Event mask bits of service 0Ch, also the condition word passed to the handler.
inline constexpr uint16_t MOUSE_EVENT_MOVE = 0x01;
inline constexpr uint16_t MOUSE_EVENT_LEFT_DOWN = 0x02;
inline constexpr uint16_t MOUSE_EVENT_LEFT_UP = 0x04;
inline constexpr uint16_t MOUSE_EVENT_RIGHT_DOWN = 0x08;
inline constexpr uint16_t MOUSE_EVENT_RIGHT_UP = 0x10;
inline constexpr uint16_t MOUSE_EVENT_MIDDLE_DOWN = 0x20;
inline constexpr uint16_t MOUSE_EVENT_MIDDLE_UP = 0x40;
inline constexpr uint16_t MOUSE_EVENT_ALL = 0x7F;

// Button state bits (BX).
inline constexpr uint16_t MOUSE_BUTTON_LEFT = 1;
inline constexpr uint16_t MOUSE_BUTTON_RIGHT = 2;
inline constexpr uint16_t MOUSE_BUTTON_MIDDLE = 4;

// The event handler: condition (AX), buttons (BX), x (CX), y (DX).
using MouseDriverHandler = void (*)(uint16_t condition, uint16_t buttons, int16_t x, int16_t y);

// 03h: position (CX, DX) and buttons (BX).
void MouseDriverPosition(int16_t& x, int16_t& y, uint16_t& buttons);
// 04h: moves the driver's position (clamped to its ranges).
void MouseDriverSetPosition(int16_t x, int16_t y);
// 07h, 08h: later positions stay within minimum ... maximum (inclusive).
void MouseDriverSetRangeX(int16_t minimum, int16_t maximum);
void MouseDriverSetRangeY(int16_t minimum, int16_t maximum);
// 0Ch: the handler is called on every event whose bit is in the mask; mask 0 stops the calls.
void MouseDriverSetHandler(uint16_t mask, MouseDriverHandler handler);
// 1Ah: speed in mickeys per 8 pixels, and the double-speed threshold.
void MouseDriverSetSensitivity(uint16_t horizontal, uint16_t vertical, uint16_t threshold);

// ---- Keyboard BIOS, INT 16h ---------------------------------------------------
// Non-blocking read of the type-ahead buffer: false when no keystroke waits;
// otherwise the keystroke is removed and its CP437 character code (0 for keys
// without a character) and scan code are returned.
bool BiosReadKey(uint8_t& character, uint8_t& scan);

// ---- XMS driver -----------------------------------------------------------------

inline constexpr uint8_t XMS_INSTALLED = 0x80;
// INT 2Fh AX=4300h: AL, XMS_INSTALLED when a driver is present.
uint8_t XmsDriverInstalled();
// INT 2Fh AX=4310h: the driver's entry point ES:BX (segment high word, offset low).
uint32_t XmsDriverEntry();

// Registers of a far call into the driver. For function 0Bh, si points at a move record.
struct XmsRegisters {
    uint16_t ax;
    uint16_t bx;
    uint16_t dx;
    const uint8_t* si;
};
// Calls the driver at entry (which must be the one XmsDriverEntry gave; any
// other address answers AX = 0, BL = 80h, as an absent function does):
//   08h query free:  AX = largest free block KB, DX = total free KB
//   09h allocate:    DX = KB; AX = 1 and DX = handle, or AX = 0
//   0Ah free:        DX = handle; AX = 1, or AX = 0 for a handle not in use
//   0Bh move:        DS:SI = move record; AX = 1, or AX = 0 and nothing copied
void XmsDriverCall(uint32_t entry, XmsRegisters& registers);

// The move record of function 0Bh. The standard record is 16 bytes with
// 32-bit segment:offset addresses for conventional memory (handle 0); a
// segment:offset cannot name a host address, so here both offset fields are
// widened to 64 bits: for a block, the byte offset; for handle 0, the host
// address of the conventional buffer. All fields little-endian (layout.h), packed.
inline constexpr uint32_t XMS_MOVE_LENGTH = 0;         // 32 bits
inline constexpr uint32_t XMS_MOVE_SOURCE_HANDLE = 4;  // 16 bits
inline constexpr uint32_t XMS_MOVE_SOURCE_OFFSET = 6;  // 64 bits
inline constexpr uint32_t XMS_MOVE_DEST_HANDLE = 14;   // 16 bits
inline constexpr uint32_t XMS_MOVE_DEST_OFFSET = 16;   // 64 bits
inline constexpr uint32_t XMS_MOVE_RECORD_BYTES = 24;

// ---- Interrupts -------------------------------------------------------------------
// Where a real PC would take its pending interrupts. On this machine the
// mouse driver calls its event handler only while the program reads an input
// (a port, the keyboard buffer, the clock, the driver); a loop that spins
// reading nothing but the words the handler stores (the mouse position and
// buttons) calls this so the handler gets its chance.
void PlatformInterruptPoint();

// ---- Program start ----------------------------------------------------------------

// The program has started and read its command line: the host takes the
// machine over now, so a run that cannot go on (no display for the window
// host, a script that cannot run for the headless one) ends with its one
// line before the program does anything else. A program that never says so
// has its host started at the first input it reads.
void PlatformStart();
// The person's input from the program's first input read on is written to
// the file at path, as a headless script that gives the same screens when
// the headless host replays it (see README.md). Only the window host
// records: 0 when it does, otherwise why not as the host's error number
// (ENOTSUP from the headless host, the system's reason for a file that
// cannot be made). Call it after PlatformStart and before the first read.
int PlatformRecordInput(const char* path);
// One line for the top of the recording, written as a comment (a byte that
// would break the line shows as \xNN). Nothing without a recording.
void PlatformRecordComment(const char* text);

// ---- Console --------------------------------------------------------------------
// The text screen and keyboard the program was started from, outside graphics
// (DOS console input and the text screen). Text itself is written with the
// standard output calls, which stand in for DOS's directly.

// Waits for one key, without echo, after flushing standard output; at end of
// input it returns at once.
void ConsoleWaitKey();
// Clears the screen and homes the cursor when standard output is a terminal;
// a pipe or a file is left alone.
void ConsoleClearScreen();

// ---- Processor identification (CPUID) ------------------------------------------

struct ProcessorIdRegisters {
    uint32_t eax, ebx, ecx, edx;
};
// CPUID with EAX = function; false (registers untouched) when the processor
// has no CPUID or not that function.
bool ProcessorIdentify(uint32_t function, ProcessorIdRegisters& registers);
// CPUID function 1, EDX bit 23: MMX.
inline constexpr uint32_t PROCESSOR_FEATURES = 1;
inline constexpr uint32_t PROCESSOR_EDX_MMX = 1u << 23;

// ---- DOS, INT 21h AH=2Ch --------------------------------------------------------
// Time of day; the hundredths advance in steps of about 1/18.2 s, as the BIOS tick does.
void DosTimeOfDay(uint8_t& hours, uint8_t& minutes, uint8_t& seconds, uint8_t& hundredths);

// ---- DOS file handles, INT 21h ---------------------------------------------------
// Files written through handles, as DOS hands them out: 5 and up (0 to 4 are
// its standard devices), DOS_FILE_HANDLES at a time. Each service answers 0
// when it succeeded, otherwise why not as the host's error number (ENOENT
// for a folder that does not exist, EISDIR, EACCES, ENOSPC for a full disk,
// EBADF for a handle not open, EMFILE when every handle is taken).
//
// Writes are held in the handle's buffer and reach the file in large pieces,
// as DOS's sector buffers do; a piece the file refuses fails that write or,
// at the latest, the end-of-file or the close, and every call on the handle
// after it: a failed file is never reported as written.

inline constexpr uint16_t DOS_FIRST_FILE_HANDLE = 5;
inline constexpr uint16_t DOS_FILE_HANDLES = 15;

// AH=6Ch (action: open if it exists, create if not), for writing: an existing
// file keeps its bytes until they are written over or its end is set. name is
// the path, ending at its zero byte.
uint16_t DosCreateFile(const char* name, uint16_t& handle);
// AH=40h: count bytes at the file's current position, which then moves past
// them. (DOS sets the end with a write of no bytes; here that is
// DosSetEndOfFile, and a write of no bytes does nothing.)
uint16_t DosWriteFile(uint16_t handle, const uint8_t* bytes, uint32_t count);
// AH=40h with CX = 0: the file ends at the current position (a longer file
// is cut); a device such as a printer or a pipe has no end and only takes the bytes.
uint16_t DosSetEndOfFile(uint16_t handle);
// AH=3Eh: what the handle holds goes to the file and the handle is free again,
// whatever the answer.
uint16_t DosCloseFile(uint16_t handle);
