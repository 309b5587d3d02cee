// Extended memory: the XMS driver interface and the screen image slots.
//
// The thin layer over the XMS driver: detect it (lazily, on first use),
// allocate and free blocks in kilobytes, ask for the free amount, copy bytes
// between a caller's buffer and a block or between two blocks. On top of it,
// the image slots save screen rectangles straight from the banked frame
// buffer into a block and write them back, row by row, one driver move per
// row wherever the row lies in one 64 KB window.
//
//   caller buffer  <--XmsWrite/XmsRead-->  block  <--XmsCopy-->  block
//   frame buffer window  <--CopyRectToXms/CopyRectFromXms-->  slot block
//                          sizes kept in the SlotDirectory block
//
// Conventional memory is the host's: where a driver move names conventional
// memory (handle 0) it carries a host address, so the operations take host
// pointers where a real-mode caller would pass a segment and an offset.
//
// Without a driver the same operations run on a small store of the
// program's own (XMS_FALLBACK_POOL_KB in XMS_FALLBACK_HANDLES blocks) with
// the driver's rules: kilobyte allocation, handle 0 never a block, every
// move that would leave a block refused as a whole.
//
// Builds on: platform (XMS driver), kernel (GraphicsState, the frame walker of kernel/frame.h and
// its copies, kernel/frame_blocks.h).
// State: XmsEntry, the move records, the fallback store, SlotDirectory.
#pragma once

#include "guest/layout.h"
#include "platform/platform.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// A block as the driver names it; 0 names no block (conventional memory in a move).
using XmsHandle = uint16_t;

inline constexpr uint32_t XMS_FALLBACK_POOL_KB = 4096;
inline constexpr int XMS_FALLBACK_HANDLES = 64;

// The driver's entry point (segment high word, offset low); 0 until a detection succeeds.
extern uint32_t XmsEntry;

// -1 when a driver is present (XmsEntry is then set), 0 otherwise.
int16_t XmsDetect();
// A block of (sizeBytes / 1024) + 1 KB; 0 when refused (no memory, no handle,
// or more than the driver's 65,535 KB).
XmsHandle XmsAlloc(uint32_t sizeBytes);
void XmsFree(XmsHandle handle);
// Total free extended memory in bytes, cut down to a multiple of 65,536.
uint32_t XmsQueryFree();
// length bytes from source to the block at offset; nothing when refused.
void XmsWrite(XmsHandle handle, const void* source, uint32_t length, uint32_t offset);
// length bytes from the block at offset to destination; destination unchanged when refused.
void XmsRead(XmsHandle handle, void* destination, uint32_t length, uint32_t offset);
void XmsCopy(XmsHandle sourceHandle, uint32_t sourceOffset, XmsHandle destHandle,
             uint32_t destOffset, uint32_t length);

// ---- Moves through a record of the caller's own ------------------------------------
// The slot moves keep a record of their own (XMS_MOVE_RECORD_BYTES bytes, apart
// from the one XmsWrite and XmsRead fill) and make one driver move per screen
// row, or per run of short rows gathered in the row buffer. XmsMovePrepare detects the driver and sets the length and the two
// handles once for a run of moves (0 naming conventional memory, whose offset
// is then a host address; never both); XmsMoveAt sets the two offsets and
// makes one move straight through XmsEntry, which the driver (or, without one,
// the fallback store) refuses as a whole where a range leaves its block: it
// answers false then, with the destination as it was.

// Driver function 0Bh, move extended memory block.
inline constexpr uint8_t XMS_FUNCTION_MOVE = 0x0B;

// The offset a record gives a conventional-memory side: the host address itself.
inline uint64_t XmsHostAddress(const void* pointer) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pointer));
}

void XmsMovePrepare(uint8_t* record, uint32_t length, XmsHandle sourceHandle, XmsHandle destHandle);
// The move on the fallback store, for a record filled while no driver answers.
bool XmsFallbackMove(const uint8_t* record);

// Inline, since the slot rows make one each: a row then costs the driver's call alone.
inline bool XmsMoveAt(uint8_t* record, uint64_t sourceOffset, uint64_t destOffset) {
    WriteLe64(record, XMS_MOVE_SOURCE_OFFSET, sourceOffset);
    WriteLe64(record, XMS_MOVE_DEST_OFFSET, destOffset);
    if (XmsEntry == 0) return XmsFallbackMove(record);
    XmsRegisters registers{static_cast<uint16_t>(XMS_FUNCTION_MOVE << 8), 0, 0, record};
    XmsDriverCall(XmsEntry, registers);
    return registers.ax == 1;
}

// Back to the state at program start: no entry point, fallback store empty.
// For tests that reset the machine.
void XmsResetState();

// ---- Screen image slots ----------------------------------------------------------
// Coordinates are screen pixels relative to the kernel's drawing origin.
// Directory entries: 4 bytes at key x 4 (extent x, extent y, each size - 1).

inline constexpr uint32_t SLOT_DIRECTORY_BYTES = 65536;

// Handle of the directory block; 0 until the first save or SetSlotSize.
extern XmsHandle SlotDirectory;

// Back to the state at program start: no directory. For tests.
void SlotResetState();

// Records |x1 - x2|, |y1 - y2| under key handle & 0xFF and saves the rectangle from (x1, y1).
void SaveSlotRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, XmsHandle handle);
// Writes the slot back with its top-left corner at (x, y), sized by key handle & 0xFF.
void RestoreSlotRect(int16_t x, int16_t y, XmsHandle handle);
// Records w - 1, h - 1 under key handle & 0x7F; a width or height below 1
// records no size, so the slot's frames move nothing.
void SetSlotSize(int16_t w, int16_t h, XmsHandle handle);
// Frame k of the slot sized under key handle & 0x7F, saved from or restored to (x, y).
void SaveSlotFrame(int16_t x, int16_t y, XmsHandle handle, int16_t k);
void RestoreSlotFrame(int16_t x, int16_t y, XmsHandle handle, int16_t k);

// Screen -> block from pixel offset pixelOffset, clipped to the screen.
// rowBuffer holds one screen row (XResolution x BytesPerPixel bytes); it
// is used for rows that cross the window's end, and to gather runs of short
// rows (the sides of a move outline) into one move.
void CopyRectToXms(uint32_t pixelOffset, uint8_t* rowBuffer, int16_t x, int16_t y,
                   XmsHandle handle, uint16_t extentX, uint16_t extentY);
// Block -> screen, clipped to the clip rectangle, skipping the transparent colour.
void CopyRectFromXms(uint32_t pixelOffset, uint8_t* rowBuffer, int16_t x, int16_t y,
                     XmsHandle handle, uint16_t extentX, uint16_t extentY);
