// The move and resize outline: a one-pixel frame that follows the mouse
// while a form is dragged by its title bar or resized by its grip.
//
// The form itself is not redrawn during the drag. The screen under the
// outline is kept in four strips (left, top, bottom, right, each two pixels
// thick) in image slots in extended memory, saved before an outline is
// drawn and written back before it is drawn elsewhere:
//
//   save strips (form's rectangle) -> draw outline -> poll the mouse words
//        ^                                                   |
//        +-- save strips (new place) <-- restore strips <----+   until a button changes
//
// When the loop ends the last outline has been erased and the screen is as
// it was before the call; the pointer is hidden for the whole drag.
//
// How the outline behaves where a drag could be done more than one way:
// - Every strip is cut to the screen before it is saved or restored, and each
//   strip block holds 32 bytes per pixel of the longer of the form's edge and
//   the screen's side. A cut strip never needs more than two screen rows or
//   columns of 4-byte pixels, so an outline that grows past its starting size
//   (a resize to several times the form's width in a 24- or 32-bit mode)
//   still fits, and nothing stale is ever written back.
// - When extended memory refuses a strip block or the slot directory (a full
//   store), no outline is drawn at all: the loop still follows the mouse and
//   returns the distance, and the pointer stays on screen and moves instead.
//   An outline without its save-under would leave pixels behind.
// - The pointer is hidden before the first strips are saved, so that no
//   strip holds the pointer's image (a press on the grip always has the
//   arrow over the right strip) and puts it back after the drag.
// - For the loop the kernel's transparent colour is none and the translucency
//   0, so the outline is solid and every restore is a plain copy; the
//   application's drawing state is put back afterwards.
// - The loop reads only the mouse words; each read is an interrupt point of
//   the emulated PC, so the host keeps presenting the outline and taking
//   input (a closed window ends the program there, as anywhere).
//
// Builds on: core (property reads, ColourHighlight), mouse (the mouse words),
// pointer (HideCursor, RefreshCursor, ShowCursor), xms (strip blocks), slots
// (the image slots in them), kernel (DrawLine, the drawing state). State: none beyond one call.
#pragma once

#include <cstdint>

#include "core/objects.h"

// Follows the mouse with the outline of the form's rectangle moved by the
// mouse's travel, until the button state changes. dx and dy come in as the
// displacement of the first outline (0 from the dispatcher) and go out as the
// mouse's start position minus its end position: the caller moves the form
// to (left - dx, top - dy). An object that is not a form is outlined at (0, 0).
void TrackFormMove(ObjectHandle handle, int16_t& dx, int16_t& dy);

// As TrackFormMove, but the top-left corner stays and the far corner follows
// the mouse; it cannot pass the top-left corner (dx never exceeds the width,
// dy never the height). The caller resizes the form to (width - dx, height - dy).
void TrackFormResize(ObjectHandle handle, int16_t& dx, int16_t& dy);
