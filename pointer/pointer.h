// The software pointer, drawn over the displayed page, and the change of the
// displayed page that hands it over.
//
// The pointer is a 16 x 16 image drawn on the page being displayed, with
// the pixels under it kept aside and put back before it is drawn elsewhere
// or hidden, so nothing else ever repaints on its account. It moves only
// when the main flow calls RefreshCursor, never at interrupt time.
//
//   ShowCursor:    background <-- GetImage (displayed page);  PutImage <-- cursor image (keyed)
//   HideCursor:    PutImage <-- background
//   ShowPage:      CursorPageChangeBegin (draw on the new page) ... CursorPageChangeEnd (erase the old)
//
// ShowPage lives here rather than with the kernel's other page services: it
// draws the pointer on the new page, and what draws sits above the kernel.
// The mouse words the pointer follows are mouse/'s (mouse/mouse.h).
//
// Builds on: mouse.h (the mouse words, MouseStorePosition, CursorShapeStale), kernel.h (GetImage,
// PutImage, the drawing state saved and restored around them, the displayed page),
// platform.h (the mouse driver services, the retrace bit, VBE display start).
// State: the pointer's fields and images below.
#pragma once

#include <cstdint>

// ---- Software pointer ------------------------------------------------------------------

inline constexpr int16_t CURSOR_SIZE = 16;  // pixels each way; the hot spot is the top-left pixel
inline constexpr uint32_t CURSOR_PIXELS = 256;
// Header words (15, 15) and room for 256 pixels of 4 bytes.
inline constexpr uint32_t CURSOR_IMAGE_BYTES = 4 + CURSOR_PIXELS * 4;
// The key the arrow marks its transparent pixels with, in every pixel format.
inline constexpr int32_t CURSOR_DEFAULT_KEY = 0xFF;

extern int16_t CursorDrawn;  // 1 while the pointer's image is in the frame buffer
extern int16_t CursorAtX;    // where it was last drawn: the background belongs there
extern int16_t CursorAtY;
extern int32_t CursorKeyColour;  // raw pixel value of the cursor image's transparent pixels

// The three images, in the kernel's image layout and the screen's pixel format.
struct CursorImages {
    uint8_t cursor[CURSOR_IMAGE_BYTES];      // the pointer's own pixels
    uint8_t background[CURSOR_IMAGE_BYTES];  // the screen under it where it is drawn
    uint8_t spare[CURSOR_IMAGE_BYTES];       // the old page's background while the displayed page changes
};
extern CursorImages CursorBuffer;

// Takes the driver's position, builds the arrow after a mode set, draws the
// pointer unless it is drawn already (a drawn pointer is not moved here).
void ShowCursor();
// Puts the background back if the pointer is drawn.
void HideCursor();
// Moves a drawn pointer to the stored position if that changed; no driver call.
void RefreshCursor();
// Moves the driver's position and the stored one; a drawn pointer is drawn there.
void SetMousePosition(int16_t x, int16_t y);
// Limits the driver's position to the rectangle, corners in either order.
void SetMouseRange(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Mickeys per 8 pixels each way; the double-speed threshold is always 64.
void SetMouseSensitivity(int16_t horizontal, int16_t vertical);
// Stored as given: a raw pixel value, not converted to the pixel format.
void SetCursorKeyColour(int32_t value);
// Replaces the pointer's image with 256 pixels (16 rows of 16, top row
// first) in the screen's pixel format: 256 x BytesPerPixel bytes are read.
// The pointer is shown afterwards; the next mode set brings the arrow back.
void SetCursorShape(const uint8_t* pixels);

// The hand-over ShowPage performs, once the display start names the new
// page and before the adapter shows it. When the pointer is drawn: keeps
// the old page's background aside, draws the pointer on the new page and
// answers -1; otherwise 0.
int16_t CursorPageChangeBegin(uint16_t oldStartX, uint16_t oldStartY);
// After the adapter shows the new page, only when Begin answered -1: waits
// for the next vertical retrace, then erases the pointer from the old page
// and restores the kernel's drawing state as it was before the hand-over.
void CursorPageChangeEnd();

// Back to the state at program start (pointer not drawn, arrow not built, default key), for tests.
void CursorResetState();

// ---- Display pages ------------------------------------------------------------------------
// Shows page p (frame-buffer rows from p x YResolution). Out-of-range pages
// and the page on display change nothing. A drawn pointer is handed over:
// CursorPageChangeBegin once DisplayStartX/Y name the new page, before the
// adapter shows it; CursorPageChangeEnd after, when Begin answered -1.
void ShowPage(int16_t page);
