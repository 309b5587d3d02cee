// The mouse driver (INT 33h): its position clamped to its ranges, the
// buttons, and the one event handler it calls on the events its mask selects.
//
// The handler is called synchronously, from the host's input delivery on the
// main thread, standing in for the interrupt-time call of a real driver.
#include <utility>

#include "platform/devices.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "platform/platform.h"

// ---- State ----------------------------------------------------------------------

namespace {

struct MouseState {
    int16_t x, y;
    uint16_t buttons;
    int16_t minX, maxX, minY, maxY;
    uint16_t mask;
    MouseDriverHandler handler;
    uint16_t horizontalSpeed, verticalSpeed, threshold;
};

MouseState mouse;

// The bits of each button, and the event bits of its press and release.
struct ButtonEvents {
    uint16_t button, down, up;
};
constexpr ButtonEvents BUTTON_EVENTS[] = {
    {MOUSE_BUTTON_LEFT, MOUSE_EVENT_LEFT_DOWN, MOUSE_EVENT_LEFT_UP},
    {MOUSE_BUTTON_RIGHT, MOUSE_EVENT_RIGHT_DOWN, MOUSE_EVENT_RIGHT_UP},
    {MOUSE_BUTTON_MIDDLE, MOUSE_EVENT_MIDDLE_DOWN, MOUSE_EVENT_MIDDLE_UP},
};

int16_t Clamp(int value, int16_t minimum, int16_t maximum) {
    if (value < minimum) return minimum;
    if (value > maximum) return maximum;
    return static_cast<int16_t>(value);
}

// One axis of services 07h and 08h: swapped limits are put in order, and the
// position is pulled into the new range at once.
void SetAxisRange(int16_t minimum, int16_t maximum, int16_t& low, int16_t& high, int16_t& position) {
    if (minimum > maximum) std::swap(minimum, maximum);
    low = minimum;
    high = maximum;
    position = Clamp(position, minimum, maximum);
}

void Notify(uint16_t condition) {
    if (mouse.handler != nullptr && (mouse.mask & condition) != 0) {
        mouse.handler(condition, mouse.buttons, mouse.x, mouse.y);
    }
}

}  // namespace

// ---- Power-on -----------------------------------------------------------------------

// A driver after its reset: the CGA-sized ranges, the pointer at the top-left
// corner, no handler, the default mickey ratios and double-speed threshold.
void MouseReset() {
    mouse = MouseState{};
    mouse.maxX = 639;
    mouse.maxY = 199;
    mouse.horizontalSpeed = 8;
    mouse.verticalSpeed = 16;
    mouse.threshold = 64;
}

// ---- Driver services ----------------------------------------------------------------------

// 03h: get position and button status.
void MouseDriverPosition(int16_t& x, int16_t& y, uint16_t& buttons) {
    MachineEnsurePoweredOn();
    HostService(HostRead::MOUSE);
    x = mouse.x;
    y = mouse.y;
    buttons = mouse.buttons;
}

// 04h: set position. The handler is not called, as a real driver does not call it.
void MouseDriverSetPosition(int16_t x, int16_t y) {
    MachineEnsurePoweredOn();
    mouse.x = Clamp(x, mouse.minX, mouse.maxX);
    mouse.y = Clamp(y, mouse.minY, mouse.maxY);
    HostMouseWarped(mouse.x, mouse.y);
}

// 07h: set horizontal range.
void MouseDriverSetRangeX(int16_t minimum, int16_t maximum) {
    MachineEnsurePoweredOn();
    SetAxisRange(minimum, maximum, mouse.minX, mouse.maxX, mouse.x);
}

// 08h: set vertical range.
void MouseDriverSetRangeY(int16_t minimum, int16_t maximum) {
    MachineEnsurePoweredOn();
    SetAxisRange(minimum, maximum, mouse.minY, mouse.maxY, mouse.y);
}

// 0Ch: set event handler.
void MouseDriverSetHandler(uint16_t mask, MouseDriverHandler handler) {
    MachineEnsurePoweredOn();
    mouse.mask = mask;
    mouse.handler = handler;
}

// 1Ah: set sensitivity. The host's pointer is taken as it is; the values are kept for inspection.
void MouseDriverSetSensitivity(uint16_t horizontal, uint16_t vertical, uint16_t threshold) {
    MachineEnsurePoweredOn();
    mouse.horizontalSpeed = horizontal;
    mouse.verticalSpeed = vertical;
    mouse.threshold = threshold;
}

// ---- Input, as a host delivers it --------------------------------------------------------

void MachineMouseMoveTo(int x, int y) {
    MachineEnsurePoweredOn();
    int16_t newX = Clamp(x, mouse.minX, mouse.maxX);
    int16_t newY = Clamp(y, mouse.minY, mouse.maxY);
    if (newX == mouse.x && newY == mouse.y) return;
    mouse.x = newX;
    mouse.y = newY;
    Notify(MOUSE_EVENT_MOVE);
}

// Each changed button is one event, left first; the handler sees the buttons as they are after it.
void MachineMouseButtons(uint16_t buttons) {
    MachineEnsurePoweredOn();
    for (const ButtonEvents& events : BUTTON_EVENTS) {
        bool wasDown = (mouse.buttons & events.button) != 0;
        bool isDown = (buttons & events.button) != 0;
        if (wasDown == isDown) continue;
        mouse.buttons = static_cast<uint16_t>(isDown ? mouse.buttons | events.button : mouse.buttons & ~events.button);
        Notify(isDown ? events.down : events.up);
    }
}

// ---- Inspection ----------------------------------------------------------------------

uint16_t MachineMouseHandlerMask() {
    MachineEnsurePoweredOn();
    return mouse.mask;
}

void MachineMouseRange(int16_t& minX, int16_t& maxX, int16_t& minY, int16_t& maxY) {
    MachineEnsurePoweredOn();
    minX = mouse.minX;
    maxX = mouse.maxX;
    minY = mouse.minY;
    maxY = mouse.maxY;
}

void MachineMouseSensitivity(uint16_t& horizontal, uint16_t& vertical, uint16_t& threshold) {
    MachineEnsurePoweredOn();
    horizontal = mouse.horizontalSpeed;
    vertical = mouse.verticalSpeed;
    threshold = mouse.threshold;
}
