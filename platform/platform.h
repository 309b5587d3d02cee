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

// ---- DOS files, INT 21h -------------------------------------------------------------
// Files read and written through handles, as DOS hands them out: 5 and up (0
// to 4 are its standard devices), DOS_FILE_HANDLES at a time. A name is a
// host path (relative to the directory the program runs in, or absolute)
// ending at its zero byte; names are the host's own, case and length as
// they are.
//
// Each service answers 0 when it succeeded, otherwise the error code DOS
// gives (AX with the carry set), the host's reason turned into DOS's terms:
//   2   file not found      no such name in a directory that is there
//   3   path not found      a directory on the way is missing or is a file, an empty name
//   4   too many open files every handle (or every search) is taken
//   5   access denied       a directory opened or deleted, a file marked read-only
//                           written, deleted or replaced, a name taken, no permission
//   6   invalid handle      a handle not open
//   8   insufficient memory the host is out of memory, or a caller's block has no room
//   12  invalid access code an open mode DOS does not have
//   17  not same device     a rename to another file system
//   18  no more files       a search has reported every name
//   19  write-protected     a file system mounted read-only
//   39  disk full           no room left on the disk (or the quota)
//   131 negative seek       a seek before the start (or past 4 GiB - 1, which DX:AX cannot hold)
//   1   invalid function    a seek origin DOS does not have, a seek on a pipe
//   31  general failure     an I/O error, and anything else the host reports
// DosHostErrorNumber keeps the host's own reason for a message that needs
// more than DOS's codes say.
//
// "Read-only" is DOS's file attribute: here, a regular file whose owner may
// not write it. Like DOS, the services refuse to write, delete or replace
// such a file whoever the program runs as, so a program run by the
// administrator cannot overwrite what its owner protected either.
//
// Writes are held in the handle's buffer and reach the file in large pieces,
// as DOS's sector buffers do; a piece the file refuses fails that write or,
// at the latest, the end-of-file or the close, and every call on the handle
// after it: a failed file is never reported as written. A read or a seek
// hands the buffer to the file first, so they see every byte written.

inline constexpr uint16_t DOS_FIRST_FILE_HANDLE = 5;
inline constexpr uint16_t DOS_FILE_HANDLES = 15;

inline constexpr uint16_t DOS_ERROR_INVALID_FUNCTION = 1;
inline constexpr uint16_t DOS_ERROR_FILE_NOT_FOUND = 2;
inline constexpr uint16_t DOS_ERROR_PATH_NOT_FOUND = 3;
inline constexpr uint16_t DOS_ERROR_TOO_MANY_OPEN_FILES = 4;
inline constexpr uint16_t DOS_ERROR_ACCESS_DENIED = 5;
inline constexpr uint16_t DOS_ERROR_INVALID_HANDLE = 6;
inline constexpr uint16_t DOS_ERROR_INSUFFICIENT_MEMORY = 8;
inline constexpr uint16_t DOS_ERROR_INVALID_ACCESS = 12;
inline constexpr uint16_t DOS_ERROR_NOT_SAME_DEVICE = 17;
inline constexpr uint16_t DOS_ERROR_NO_MORE_FILES = 18;
inline constexpr uint16_t DOS_ERROR_WRITE_PROTECTED = 19;
inline constexpr uint16_t DOS_ERROR_GENERAL_FAILURE = 31;
inline constexpr uint16_t DOS_ERROR_DISK_FULL = 39;
inline constexpr uint16_t DOS_ERROR_NEGATIVE_SEEK = 131;

// The host's error number behind the last file service's answer (0 when it
// succeeded): ENOSPC behind 39, EISDIR or EACCES behind 5, and so on. This
// system's own, in the place of AH=59h, whose extended codes are the
// answers themselves here.
int DosHostErrorNumber();

// AH=3Dh: opens an existing file. mode bits 0-2 are the access (below);
// bits 4-6 (sharing, 0 to 4) and 7 (inheritance) are taken and change
// nothing, since one program runs on this machine; any other value is 12.
// A directory is not a file: 5.
inline constexpr uint8_t DOS_OPEN_READ = 0;
inline constexpr uint8_t DOS_OPEN_WRITE = 1;
inline constexpr uint8_t DOS_OPEN_READ_WRITE = 2;
uint16_t DosOpenFile(const char* name, uint8_t mode, uint16_t& handle);
// AH=6Ch (action: open if it exists, create if not), for writing: an existing
// file keeps its bytes until they are written over or its end is set.
uint16_t DosCreateFile(const char* name, uint16_t& handle);
// AH=5Ah: creates a file of a name no file has, opened for reading and
// writing. path holds a directory ending in "/" (or nothing, for the
// current directory) and its zero byte, in a block of pathBytes; the
// service adds DOS_TEMP_NAME_CHARS characters and a zero byte, so the
// caller has the whole name. The name starts with a dot: a listing that
// leaves hidden files out does not show one a failed program left behind.
// A block without room (or without a zero byte) is 8; whatever the
// answer, the block changes only when a file was made.
inline constexpr uint32_t DOS_TEMP_NAME_CHARS = 10;
uint16_t DosCreateTempFile(char* path, uint32_t pathBytes, uint16_t& handle);
// AH=3Fh: up to count bytes from the file's position into bytes, which has
// room for count; bytesRead says how many came (0 at the end of the file,
// fewer than asked near it), even when the answer is an error. A device or
// a pipe gives what it has at once, as DOS's devices do. A handle open only
// for writing is 5.
uint16_t DosReadFile(uint16_t handle, uint8_t* bytes, uint32_t count, uint32_t& bytesRead);
// AH=40h: count bytes at the file's current position, which then moves past
// them. (DOS sets the end with a write of no bytes; here that is
// DosSetEndOfFile, and a write of no bytes does nothing.) A handle open only
// for reading is 5.
uint16_t DosWriteFile(uint16_t handle, const uint8_t* bytes, uint32_t count);
// AH=40h with CX = 0: the file ends at the current position (a longer file
// is cut); a device such as a printer or a pipe has no end and only takes the bytes.
uint16_t DosSetEndOfFile(uint16_t handle);
// AH=42h: moves the position to offset (CX:DX, signed) from the origin and
// gives the new position (DX:AX). A position past the end is allowed: the
// next write fills the gap with zero bytes. A position before the start is
// refused (131, as DOS under NT answers), and so is one past 4 GiB - 1; the
// position then stays where it was.
inline constexpr uint8_t DOS_SEEK_START = 0;
inline constexpr uint8_t DOS_SEEK_CURRENT = 1;
inline constexpr uint8_t DOS_SEEK_END = 2;
uint16_t DosSeekFile(uint16_t handle, uint8_t origin, int32_t offset, uint32_t& position);
// AH=3Eh: what the handle holds goes to the file and the handle is free again,
// whatever the answer.
uint16_t DosCloseFile(uint16_t handle);

// This system's own: puts the file written in the place of target in one
// step, so that at every moment target holds either its old bytes or all
// of the new ones, and a failure (a full disk, a crash) never leaves it
// half written or gone. Save a file by writing it whole under a name beside
// target (DosCreateTempFile in target's directory), closing it and calling
// this; on any answer but 0 target is as it was and written is still there
// for the caller to delete. DOS has no such step: its rename (56h) refuses
// a name that is taken, and a delete followed by a rename loses the file
// when the second step fails. In order: the bytes a handle still holds for
// written go to it; written takes target's permissions (and its owner and
// group where the host allows); written's bytes are made durable (the
// host's sync) before the name moves, so a crash right after cannot leave
// target empty; then the host's rename replaces target, and the directory
// is synced so the new name survives a crash. A target that does not exist
// yet is simply created. written must be a regular file (5 otherwise); a
// target that is a directory or marked read-only is 5; across file systems
// 17. A symbolic link named target is itself replaced by the file, not
// followed, and another hard link to the old file keeps the old bytes.
uint16_t DosReplaceFile(const char* written, const char* target);

// AH=41h: deletes a file. A directory is 5, as is a file marked read-only.
// A file still open through a handle is deleted as well: its name goes at
// once, and the handle reads and writes its bytes until it is closed.
uint16_t DosDeleteFile(const char* name);
// AH=56h: gives a file or directory another name, in its directory or
// another on the same file system (17 otherwise). A name already taken is 5,
// as DOS refuses it: nothing is written over.
uint16_t DosRenameFile(const char* from, const char* to);

// ---- DOS directory searches, INT 21h AX=714Eh, 714Fh, 71A1h --------------------------
// The names of a directory, one at a time, in the form DOS 7 gives for long
// names: find first answers with a search handle, find next carries on, find
// close ends the search. The older 4Eh and 4Fh keep a search in 21 bytes of
// the caller's DTA and report names of 8 + 3 characters in 13 bytes: neither
// holds what a host directory needs (an open directory stream, names of up
// to 255 bytes, sizes past 4 GiB), and a name cut short is a file the
// program cannot open. Here every name is reported whole, as the host
// spells it.
//
// pattern is a directory, a "/", and a name pattern (the directory may be
// left out for the current one). In the name pattern "*" stands for any run
// of characters, "?" for one; letters match as the host compares them (by
// case); as in DOS, a pattern ending in ".*" also takes names without that
// dot, so "*.*" is every name. "." and ".." are never reported. The order
// is the directory's own: a caller that wants names sorted sorts them.
//
// attributes (CX): the low byte says which kinds besides plain files may be
// reported (DOS_ATTRIBUTE_HIDDEN, _SYSTEM, _DIRECTORY), the high byte which
// attributes a name must have. Hidden: a name starting with a dot. System:
// anything that is neither a regular file nor a directory (a device, a pipe,
// a socket, a link to nothing) — nothing a program opens as a text file.
// Read-only: a regular file its owner may not write.

inline constexpr uint8_t DOS_ATTRIBUTE_READ_ONLY = 0x01;
inline constexpr uint8_t DOS_ATTRIBUTE_HIDDEN = 0x02;
inline constexpr uint8_t DOS_ATTRIBUTE_SYSTEM = 0x04;
inline constexpr uint8_t DOS_ATTRIBUTE_DIRECTORY = 0x10;

inline constexpr uint16_t DOS_FIRST_FIND_HANDLE = 1;
inline constexpr uint16_t DOS_FIND_HANDLES = 8;

// The find record (ES:DI), DOS_FIND_RECORD_BYTES, laid out as DOS 7's, all
// fields little-endian (layout.h): attributes (dword), the times created,
// last accessed and last written (qwords, in DOS's date and time form: time
// in the low word, date in the next, as 714Eh gives them for SI = 1; the
// host keeps no time of creation, so that one is 0; times before 1980 are
// 1 January 1980), the size (high dword, then low), the name (zero-ended,
// at most DOS_FIND_NAME_MAX bytes: the host's own limit, so no name is ever
// cut) and an 8.3 alias (left empty: the names here are used as they are).
inline constexpr uint32_t DOS_FIND_ATTRIBUTES = 0;
inline constexpr uint32_t DOS_FIND_CREATED = 4;
inline constexpr uint32_t DOS_FIND_ACCESSED = 12;
inline constexpr uint32_t DOS_FIND_WRITTEN = 20;
inline constexpr uint32_t DOS_FIND_SIZE_HIGH = 28;
inline constexpr uint32_t DOS_FIND_SIZE_LOW = 32;
inline constexpr uint32_t DOS_FIND_NAME = 44;
inline constexpr uint32_t DOS_FIND_NAME_MAX = 255;
inline constexpr uint32_t DOS_FIND_SHORT_NAME = 304;
inline constexpr uint32_t DOS_FIND_RECORD_BYTES = 318;

// 714Eh: the first name that matches, into record, and the search's handle.
// No name at all: 18 for a pattern with "*" or "?", 2 for a plain name;
// then no handle is taken. A directory that is not there is 3; every
// search handle in use is 4.
uint16_t DosFindFirst(const char* pattern, uint16_t attributes, uint8_t* record, uint16_t& search);
// 714Fh: the next name into record; 18 when every name was reported.
uint16_t DosFindNext(uint16_t search, uint8_t* record);
// 71A1h: ends the search and frees its handle (also after 18).
uint16_t DosFindClose(uint16_t search);
