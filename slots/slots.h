// The screen image slots: rectangles of the frame buffer kept in extended memory.
//
// The slots save screen rectangles straight from the banked frame buffer
// into an XMS block and write them back, row by row, one driver move per
// row wherever the row lies in one 64 KB window. The size of each slot is
// recorded under its key in one directory block.
//
//   frame buffer window  <--CopyRectToXms/CopyRectFromXms-->  slot block
//                          sizes kept in the SlotDirectory block
//
// A module of its own, above both the XMS driver interface and the kernel:
// what keeps only bytes in extended memory (the line store) links the
// driver interface alone, not the kernel's drawing.
//
// Builds on: xms (blocks, moves through a record of its own), kernel
// (GraphicsState, the frame walker of kernel/frame.h and its copies in
// kernel/frame_blocks.h), platform (the move record's layout),
// guest/layout.h (directory words).
// State: SlotDirectory, the slot moves' record.
#pragma once

#include "xms/xms.h"

#include <cstdint>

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
