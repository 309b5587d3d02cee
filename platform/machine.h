// The emulated PC from the outside: its configuration, power-on reset, the
// clock, and the handles a host (or a test) uses to feed input in and read
// the picture out. The toolkit never includes this header; hosts and tests do.
//
// Builds on: platform.h. State: every device of the machine, one record each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "guest/layout.h"

// ---- Configuration ------------------------------------------------------------

// One entry of the adapter's mode table. Mask sizes and positions as the VBE
// mode information reports them; zero sizes for palette and planar modes.
struct MachineMode {
    uint16_t number;
    uint16_t width;
    uint16_t height;
    uint8_t bitsPerPixel;
    uint8_t memoryModel;  // a MEMORY_MODEL_ value
    uint8_t redSize, redPosition;
    uint8_t greenSize, greenPosition;
    uint8_t blueSize, bluePosition;
    uint8_t reservedSize, reservedPosition;
    uint16_t bytesPerScanLine;  // 0: width x bytes per pixel (planar: width / 8)
};

struct MachineConfig {
    bool vbePresent = true;
    uint32_t videoMemoryBytes = 32u << 20;
    uint16_t windowGranularityKb = 64;  // any power of two, 1 to 64
    std::vector<MachineMode> modes;     // empty: MachineDefaultModes()
    uint16_t refreshHz = 60;            // the retrace bit follows this rate
    bool xmsPresent = true;
    uint32_t xmsPoolKb = 64u * 1024;
    uint16_t xmsHandles = 128;
    bool manualClock = false;  // true: time moves only by ClockAdvanceMicros
};

// The default mode table: every preset resolution at 8, 15, 16, 24 and 32
// bits (standard VESA numbers where they exist), and a few 4-bit planar modes.
std::vector<MachineMode> MachineDefaultModes();
// One mode built the way a real adapter reports it, for tests that assemble tables.
MachineMode MachineMakeMode(uint16_t number, uint16_t width, uint16_t height, uint8_t bitsPerPixel);

// Power-on state of every device under this configuration: text mode, empty
// buffers, default colour table, no mouse handler, XMS pool empty of blocks.
void MachineReset(const MachineConfig& config);
void MachineReset();  // the default configuration
const MachineConfig& MachineCurrentConfig();

// ---- Clock ----------------------------------------------------------------------
// The one time source of the DOS clock, the retrace bit and the timer count:
// the host's monotonic clock, or, with manualClock, a clock only tests move.
uint64_t ClockMicros();
// Moves the clock on by hand (with the host clock, adds to it).
void ClockAdvanceMicros(uint64_t micros);
// Switches between the host clock and the hand-moved one; time goes on from where it stood.
void ClockSetManual(bool manual);
// Microseconds from now until the DOS time of day next reads differently
// (the next timer tick, or midnight): a host that lets a program sleep while
// it watches the clock wakes it then.
// While the time of day is held, the next tick of the clock behind it.
uint64_t ClockMicrosToNextTick();
// Sets the clock to read micros now (the hand-moved one stands there; the
// host's goes on from there). A replayed run starts its clock where the
// recorded one started.
void ClockSetMicros(uint64_t micros);

// ---- The DOS time of day, held ------------------------------------------------------
// The time of day as DOS gives it (INT 21h AH=2Ch).
struct DosTime {
    uint8_t hours, minutes, seconds, hundredths;
    bool operator==(const DosTime&) const = default;
};
// What the DOS clock reads this many microseconds after midnight (a day or
// more wraps round), and how long until that reading changes: the BIOS tick
// behind it comes about 18.2 times a second.
DosTime ClockTimeOfDayAt(uint64_t microsSinceMidnight);
uint64_t ClockMicrosToNextTickAt(uint64_t microsSinceMidnight);
// A host that records or replays a run holds the time of day: from now on
// the DOS clock reads this, however the clock moves, until it is held at
// another time or let go. The retrace bit and the timer still follow the
// clock. A reset lets go.
void ClockHoldTimeOfDay(const DosTime& time);
void ClockReleaseTimeOfDay();

// ---- Input, as a host delivers it --------------------------------------------------

// The mouse moved to (x, y) in screen pixels: clamped to the driver's ranges;
// the handler is called when its mask selects movement.
void MachineMouseMoveTo(int x, int y);
// The buttons are now in this state (MOUSE_BUTTON_* bits): one handler call
// per press or release its mask selects.
void MachineMouseButtons(uint16_t buttons);
// The keyboard sent a set-1 byte for this key: make code when down, make + 80h when up.
void MachineKeyScan(uint8_t make, bool down);
// A keystroke enters the BIOS type-ahead buffer (dropped when 15 are waiting).
void MachineKeyStroke(uint8_t character, uint8_t scan);
int MachineKeyBufferCount();

// ---- Output, as a host shows it --------------------------------------------------------

struct MachineDisplay {
    bool graphics;  // false: the text screen is showing
    uint16_t mode;
    uint16_t width, height;
    uint8_t bitsPerPixel;  // 4, 8, 15, 16, 24 or 32
    uint16_t bytesPerScanLine;
    uint16_t startX, startY;
    uint16_t textColumns;  // 40 or 80 while the text screen shows
};
MachineDisplay MachineDisplayState();

// The displayed page converted to 0x00RRGGBB pixels: from the display start,
// in the mode's pixel format, 8-bit modes through the colour table. dst holds
// height rows of pitchPixels each. Rows or pixels past video memory read black.
void MachineReadDisplay(uint32_t* dst, size_t pitchPixels);
// A rectangle of the displayed page, in pixels; width 0 when empty.
struct MachineRect {
    int x, y, width, height;
};
// Brings dst, a host's picture of the displayed page (as MachineReadDisplay
// converts it, same layout), up to date and returns a rectangle holding every
// pixel that changed since the last call. dst must hold what the last call
// left in it, unless whole is true (a new mode, a new buffer): then every
// pixel is written and the whole page returned. Only rows the window has
// shown since the last call are read (every row after a display start or
// colour-table change), and their pixels are compared as they are converted,
// so an unchanged frame costs next to nothing.
MachineRect MachineUpdateDisplay(uint32_t* dst, size_t pitchPixels, bool whole);

// ---- Inspection, for tests -------------------------------------------------------------

uint8_t* MachineVideoMemory();
size_t MachineVideoMemoryBytes();
// The colour table entry as 6-bit red, green, blue.
void MachineDacEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue);
// Counts of video BIOS calls (every INT 10h service) and of window moves (4F05h) since reset.
uint32_t MachineBiosCallCount();
uint32_t MachineWindowCallCount();
// Reads of port 60h since reset: the program reads it once per pass of its loop.
uint32_t MachineKeyboardPortReads();
// PlatformInterruptPoint calls since reset: the toolkit passes one at each
// read of the mouse words its handler stores.
uint32_t MachineInterruptPoints();
uint16_t MachineWindowPosition(uint8_t window);
uint16_t MachineMouseHandlerMask();
void MachineMouseRange(int16_t& minX, int16_t& maxX, int16_t& minY, int16_t& maxY);
// The last sensitivity set (service 1Ah).
void MachineMouseSensitivity(uint16_t& horizontal, uint16_t& vertical, uint16_t& threshold);
// DOS file handles open, and directory searches not yet closed.
int MachineOpenFileCount();
int MachineOpenSearchCount();
// Number of XMS handles in use and total free KB.
int MachineXmsHandlesInUse();
uint32_t MachineXmsFreeKb();
