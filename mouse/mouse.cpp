// Mouse state and the driver's event handler.
#include "mouse/mouse.h"

#include "platform/platform.h"

MouseWords MouseState = {0, 0, 0};
uint8_t CursorShapeStale = 1;

// On the PC the driver's interrupt can land between any two instructions,
// so a loop that only watches these words still sees them change. Here the
// handler runs only at the platform's interrupt points, so every read of a
// word is such a point: it stands for the time the interrupt could fire.
int16_t MouseX() {
    PlatformInterruptPoint();
    return MouseState.x;
}

int16_t MouseY() {
    PlatformInterruptPoint();
    return MouseState.y;
}

uint16_t MouseButtons() {
    PlatformInterruptPoint();
    return MouseState.buttons;
}

void MouseStorePosition(int16_t x, int16_t y) {
    MouseState.x = x;
    MouseState.y = y;
}

// On the PC this runs at interrupt time with interrupts off; it must stay a
// plain store of the three registers and touch no drawing state.
void MouseEventHandler(uint16_t /*condition*/, uint16_t buttons, int16_t x, int16_t y) {
    MouseState.x = x;
    MouseState.y = y;
    MouseState.buttons = buttons;
}

void MouseSetUpForMode(int16_t width, int16_t height) {
    MouseDriverSetHandler(MOUSE_EVENT_ALL, MouseEventHandler);
    // The maxima are the width and height themselves: the position may lie
    // one pixel past the last column and row.
    MouseDriverSetRangeX(0, width);
    MouseDriverSetRangeY(0, height);
}

void MouseRemoveHandler() { MouseDriverSetHandler(0, MouseEventHandler); }

void MouseResetState() {
    MouseState = {0, 0, 0};
    CursorShapeStale = 1;
}
