// The software mouse pointer.
#include <cstring>
#include <utility>

#include "guest/layout.h"
#include "kernel/kernel.h"
#include "mouse/mouse.h"
#include "pointer/pointer.h"
#include "platform/platform.h"

// ---- State ---------------------------------------------------------------------------

int16_t CursorDrawn = 0;
int16_t CursorAtX = 0;
int16_t CursorAtY = 0;
int32_t CursorKeyColour = CURSOR_DEFAULT_KEY;
CursorImages CursorBuffer = {};

namespace {

// The arrow, one word per row from the top, bit 15 the leftmost pixel. A set
// screen-mask bit is transparent; otherwise the pointer mask picks white (1)
// or black (0): a white arrow with a black edge, its tip at the top left.
constexpr uint16_t ARROW_SCREEN_MASK[CURSOR_SIZE] = {
    0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF, 0x00FF, 0x007F,
    0x003F, 0x003F, 0x01FF, 0x10FF, 0x30FF, 0xF87F, 0xF87F, 0xFC7F,
};
constexpr uint16_t ARROW_POINTER_MASK[CURSOR_SIZE] = {
    0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00,
    0x7F80, 0x7800, 0x6C00, 0x4600, 0x0600, 0x0300, 0x0300, 0x0000,
};

// The arrow's three pixel values in one pixel format, least significant byte first.
struct ArrowPixels {
    uint32_t transparent, white, black;
};
// By bytes per pixel: 8 bits (white is palette index 15), 15/16 bits, 24 bits, 32 bits.
// The transparent value is the default key in each, as PutImage widens pixels to 32 bits.
constexpr ArrowPixels ARROW_PIXELS[4] = {
    {0xFF, 0x0F, 0x00},
    {0x00FF, 0xFFFF, 0x0000},
    {0x0000FF, 0xFFFFFF, 0x000000},
    {0x000000FF, 0x00FFFFFF, 0x00000000},
};

// What the page hand-over keeps between its two halves.
struct PageChange {
    bool pending;
    uint16_t oldStartX, oldStartY;
    int16_t oldAtX, oldAtY;
    DrawState drawState;  // the application's, from before the hand-over
};
PageChange pageChange = {};

// ---- Helpers ---------------------------------------------------------------------------

uint32_t PointerBytesPerPixel() {
    const int16_t bytes = GraphicsState.BytesPerPixel;
    return bytes >= 1 && bytes <= 4 ? static_cast<uint32_t>(bytes) : 1;
}

void SetImageHeaders() {
    for (uint8_t* image : {CursorBuffer.cursor, CursorBuffer.background, CursorBuffer.spare}) {
        WriteLe16(image, 0, CURSOR_SIZE - 1);
        WriteLe16(image, 2, CURSOR_SIZE - 1);
    }
}

// Turns the kernel to the page shown from (startX, startY) and to the whole
// screen, whatever the application clipped to: the capture under the
// pointer is never clipped, so a clipped put-back would leave part of the
// pointer behind. Answers the state to put back afterwards.
DrawState WorkOnPage(uint16_t startX, uint16_t startY) {
    const DrawState saved = SaveDrawState();
    SetDrawOrigin(startX, startY);
    SetClipRect(0, 0, GetScreenWidth(), GetScreenHeight());
    return saved;
}

// Puts a saved 16 x 16 block back on the page shown from (startX, startY):
// a plain copy, no key, no translucency, whatever the application set.
void PutBackBlock(uint16_t startX, uint16_t startY, int16_t x, int16_t y, const uint8_t* image) {
    const DrawState saved = WorkOnPage(startX, startY);
    SetTransparentPixel(COLOUR_NONE);
    SetTranslucency(0);
    PutImage(x, y, image);
    RestoreDrawState(saved);
}

void RestoreBackground() {
    PutBackBlock(GraphicsState.DisplayStartX, GraphicsState.DisplayStartY, CursorAtX, CursorAtY,
                 CursorBuffer.background);
}

// Captures what lies under (x, y) on the displayed page and draws the pointer
// there, at the application's translucency level.
void DrawPointerAt(int16_t x, int16_t y) {
    CursorDrawn = 1;
    CursorAtX = x;
    CursorAtY = y;
    const DrawState saved = WorkOnPage(GraphicsState.DisplayStartX, GraphicsState.DisplayStartY);
    // Past 32752 the far corner does not fit in 16 bits; such a pointer lies
    // wholly beyond any screen, so there is nothing under it to capture.
    constexpr int16_t lastCorner = INT16_MAX - (CURSOR_SIZE - 1);
    if (x <= lastCorner && y <= lastCorner) {
        GetImage(x, y, static_cast<int16_t>(x + CURSOR_SIZE - 1), static_cast<int16_t>(y + CURSOR_SIZE - 1),
                 CursorBuffer.background);
    }
    // The key is the raw pixel value, not packed as SetTransparentColour would pack it.
    SetTransparentPixel(CursorKeyColour);
    PutImage(x, y, CursorBuffer.cursor);
    RestoreDrawState(saved);
}

// The arrow in the current pixel format, once per mode set.
void BuildArrow() {
    HideCursor();
    SetImageHeaders();
    CursorKeyColour = CURSOR_DEFAULT_KEY;
    const uint32_t bytes = PointerBytesPerPixel();
    const ArrowPixels& values = ARROW_PIXELS[bytes - 1];
    uint8_t* pixel = CursorBuffer.cursor + IMAGE_HEADER_BYTES;
    for (int row = 0; row < CURSOR_SIZE; ++row) {
        for (int column = 0; column < CURSOR_SIZE; ++column) {
            const uint16_t bit = static_cast<uint16_t>(0x8000u >> column);
            uint32_t value = values.black;
            if (ARROW_SCREEN_MASK[row] & bit) {
                value = values.transparent;
            } else if (ARROW_POINTER_MASK[row] & bit) {
                value = values.white;
            }
            for (uint32_t b = 0; b < bytes; ++b) *pixel++ = static_cast<uint8_t>(value >> (8 * b));
        }
    }
    CursorShapeStale = 0;
}

// The start of the next vertical retrace: out of any retrace in progress, then into the next.
void WaitForRetraceStart() {
    while (PortIn(PORT_INPUT_STATUS) & INPUT_STATUS_RETRACE) {
    }
    while (!(PortIn(PORT_INPUT_STATUS) & INPUT_STATUS_RETRACE)) {
    }
}

}  // namespace

// ---- Pointer operations -------------------------------------------------------------------

void ShowCursor() {
    int16_t x, y;
    uint16_t buttons;
    MouseDriverPosition(x, y, buttons);
    // The buttons stay the handler's: only the position is taken.
    MouseStorePosition(x, y);
    if (CursorShapeStale != 0) BuildArrow();
    if (CursorDrawn != 0) return;
    DrawPointerAt(MouseState.x, MouseState.y);
}

void HideCursor() {
    if (CursorDrawn == 0) return;
    CursorDrawn = 0;
    RestoreBackground();
}

void RefreshCursor() {
    if (CursorDrawn == 0) return;
    const int16_t x = MouseState.x, y = MouseState.y;
    if (x == CursorAtX && y == CursorAtY) return;
    RestoreBackground();
    DrawPointerAt(x, y);
}

void SetMousePosition(int16_t x, int16_t y) {
    const bool wasDrawn = CursorDrawn != 0;
    HideCursor();
    MouseStorePosition(x, y);
    MouseDriverSetPosition(x, y);
    if (wasDrawn) ShowCursor();
}

void SetMouseRange(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    if (x1 >= x2) std::swap(x1, x2);
    if (y1 >= y2) std::swap(y1, y2);
    MouseDriverSetRangeX(x1, x2);
    MouseDriverSetRangeY(y1, y2);
}

void SetMouseSensitivity(int16_t horizontal, int16_t vertical) {
    MouseDriverSetSensitivity(static_cast<uint16_t>(horizontal), static_cast<uint16_t>(vertical), 64);
}

void SetCursorKeyColour(int32_t value) { CursorKeyColour = value; }

void SetCursorShape(const uint8_t* pixels) {
    HideCursor();
    SetImageHeaders();
    if (pixels != nullptr) {
        std::memcpy(CursorBuffer.cursor + IMAGE_HEADER_BYTES, pixels, CURSOR_PIXELS * PointerBytesPerPixel());
    }
    CursorShapeStale = 0;
    ShowCursor();
}

// ---- Page hand-over --------------------------------------------------------------------------

int16_t CursorPageChangeBegin(uint16_t oldStartX, uint16_t oldStartY) {
    if (CursorDrawn == 0) return 0;
    pageChange = {true, oldStartX, oldStartY, CursorAtX, CursorAtY, SaveDrawState()};
    std::memcpy(CursorBuffer.spare + IMAGE_HEADER_BYTES, CursorBuffer.background + IMAGE_HEADER_BYTES,
                CURSOR_IMAGE_BYTES - IMAGE_HEADER_BYTES);
    // The display start already names the new page: this captures and draws there.
    CursorDrawn = 0;
    ShowCursor();
    return -1;
}

void CursorPageChangeEnd() {
    if (!pageChange.pending) return;
    pageChange.pending = false;
    // The old page is still on the screen until the retrace: erase only then.
    WaitForRetraceStart();
    PutBackBlock(pageChange.oldStartX, pageChange.oldStartY, pageChange.oldAtX, pageChange.oldAtY,
                 CursorBuffer.spare);
    RestoreDrawState(pageChange.drawState);
}

void CursorResetState() {
    CursorDrawn = 0;
    CursorAtX = 0;
    CursorAtY = 0;
    CursorKeyColour = CURSOR_DEFAULT_KEY;
    CursorBuffer = {};
    pageChange = {};
}
