// The mouse state: the three words the driver's event handler keeps.
//
// The mouse driver is only a source of position and buttons. The mode set
// installs MouseEventHandler, which stores them; everything else in the
// system reads the stored words and never asks the driver. The driver's own
// pointer is never shown: the software pointer (pointer/pointer.h) draws it.
//
//   driver --(event)--> MouseEventHandler --> MouseState --> MouseX/MouseY/MouseButtons
//
// Two modules, because the mode set needs the handler and the pointer needs
// the kernel that the mode set drives: mouse/ (this: state and handler, below
// the mode set) and pointer/ (the software pointer and the page hand-over,
// above the kernel). Neither includes the other's header the wrong way:
// pointer/ builds on mouse/, never the reverse.
//
// Builds on: platform.h (the mouse driver services, the interrupt point at
// each read of the words). State: MouseState, CursorShapeStale.
#pragma once

#include <cstdint>

// ---- Mouse state and event handler --------------------------------------------

// The words the handler stores; the pointer stores x and y too (through
// MouseStorePosition), when it reads or moves the driver's position itself.
// Only this module writes them. The pointer reads x and y here directly,
// without the interrupt point of MouseX and MouseY.
struct MouseWords {
    int16_t x;         // screen pixels, 0 ... width (one past the last column)
    int16_t y;         // screen pixels, 0 ... height
    uint16_t buttons;  // bit 0 left, bit 1 right, bit 2 middle
};
extern MouseWords MouseState;

// Nonzero: the pointer image must be rebuilt for the current pixel format
// before it is next drawn. Every mode set raises it; the pointer clears it
// when it builds its image or is given one. It is the pointer's flag but is
// kept here, with the mouse words: the mode set that raises it sits below the
// pointer and reaches mouse/, never pointer/.
extern uint8_t CursorShapeStale;

// The stored words; no driver call. Each read is also a moment at which the
// emulated PC may deliver pending driver events (as an interrupt could land
// there), so a loop that watches only these words still sees them change.
int16_t MouseX();
int16_t MouseY();
uint16_t MouseButtons();

// Stores x and y as the position the words hold, the buttons as they were:
// the software pointer's call when it takes the driver's position or sets
// it. No driver call and no interrupt point.
void MouseStorePosition(int16_t x, int16_t y);

// Called by the driver on every event of the mask: stores x, y and buttons, nothing else.
void MouseEventHandler(uint16_t condition, uint16_t buttons, int16_t x, int16_t y);
// After a mode set: the handler for every event, ranges 0 ... width and 0 ... height.
void MouseSetUpForMode(int16_t width, int16_t height);
// Before leaving graphics: the driver stops calling the handler.
void MouseRemoveHandler();

// Back to the state at program start (words 0, shape stale), for tests; the
// pointer's own state has CursorResetState.
void MouseResetState();

