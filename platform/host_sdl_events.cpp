// The SDL window host's event translation: the desktop's events into the
// emulated PC's devices. A position of the pointer goes through the window's
// scale and black bars to a screen pixel of the mode, the buttons to the
// mouse driver, a key to port 60h with its keystroke for the BIOS buffer
// (host_sdl_keys.cpp gives the codes), the window's own events to the window.
// When an event is taken is the service routine's business (host_sdl_service.cpp).
//
// Builds on: host_sdl_events.h, host_sdl_window.h (the scale, and the window
// for Alt+Enter, F12 and a close), host_sdl_record.h (every change into the
// devices, recorded as it goes), host_sdl.h (the keys' codes), machine.h,
// platform.h, SDL2. State: none of its own (the pointer, the buttons and the
// keys as last given to the devices are kept in SdlState).
#include "platform/host_sdl_events.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/host_sdl.h"
#include "platform/host_sdl_record.h"
#include "platform/host_sdl_window.h"
#include "platform/machine.h"
#include "platform/platform.h"

// ---- Into the devices ----------------------------------------------------------------
// Every change of input reaches the devices through these, so that a
// recording misses none.

namespace {

void GiveMouseMove(int x, int y) {
    SdlRecordMove(x, y);
    MachineMouseMoveTo(x, y);
}

void GiveButtons(uint16_t buttons) {
    SdlRecordButtons(SdlState.buttons, buttons);
    SdlState.buttons = buttons;
    MachineMouseButtons(buttons);
}

void GiveKeyScan(uint8_t make, bool down) {
    SdlRecordKeyScan(make, down);
    MachineKeyScan(make, down);
}

void GiveKeystroke(uint8_t character, uint8_t scan) {
    SdlRecordKeystroke(character, scan);
    MachineKeyStroke(character, scan);
}

}  // namespace

// ---- The pointer and its buttons -----------------------------------------------------

namespace {

int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

uint16_t SdlButtonBit(uint8_t button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return MOUSE_BUTTON_LEFT;
        case SDL_BUTTON_RIGHT: return MOUSE_BUTTON_RIGHT;
        case SDL_BUTTON_MIDDLE: return MOUSE_BUTTON_MIDDLE;
        default: return 0;
    }
}

// Returns true when the button state changed. The pointer is already where
// the button was pressed or let go: SdlTakeInput moves it there first.
bool SdlButton(const SDL_MouseButtonEvent& event) {
    uint16_t bit = SdlButtonBit(event.button);
    uint16_t buttons = event.state == SDL_PRESSED ? SdlState.buttons | bit : SdlState.buttons & ~bit;
    if (buttons == SdlState.buttons) return false;
    GiveButtons(buttons);
    return true;
}

}  // namespace

bool SdlMouseAt(int windowX, int windowY) {
    if (!SdlState.shown) return false;
    int winW, winH, outW, outH;
    SdlOutputScale(winW, winH, outW, outH);
    SDL_Rect rect = SdlPictureRect(outW, outH);
    int64_t outX = static_cast<int64_t>(windowX) * outW / winW;
    int64_t outY = static_cast<int64_t>(windowY) * outH / winH;
    int64_t x = FloorDiv((outX - rect.x) * SdlState.display.width, rect.w);
    int64_t y = FloorDiv((outY - rect.y) * SdlState.display.height, rect.h);
    x = std::clamp<int64_t>(x, INT16_MIN, INT16_MAX);
    y = std::clamp<int64_t>(y, INT16_MIN, INT16_MAX);
    if (x == SdlState.mouseX && y == SdlState.mouseY) return false;
    SdlState.mouseX = static_cast<int>(x);
    SdlState.mouseY = static_cast<int>(y);
    GiveMouseMove(SdlState.mouseX, SdlState.mouseY);
    return true;
}

// ---- Keys and text -------------------------------------------------------------------

namespace {

constexpr size_t TEXT_CODES_MAX = 32;  // an SDL text event holds at most 31 bytes

// Returns true when the key changed what port 60h shows.
bool SdlKeyDown(const SDL_KeyboardEvent& event) {
    SDL_Scancode scancode = event.keysym.scancode;
    bool enter = scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
    if (enter && (event.keysym.mod & KMOD_ALT)) {
        if (!event.repeat) SdlToggleFullscreen();
        SdlState.swallowedKey = scancode;
        return false;
    }
    // F12 is the host's own key: the picture as shown goes to a file, and
    // neither the press nor the release reaches the PC.
    if (scancode == SDL_SCANCODE_F12) {
        if (!event.repeat) SdlSavePicture();
        SdlState.swallowedKey = scancode;
        return false;
    }
    uint8_t code = SdlKeySetOneCode(scancode);
    // The host's own key repeat sends the make code again, as a PC keyboard's typematic does.
    if (code != 0) GiveKeyScan(code, true);
    uint8_t character = 0;
    switch (SdlKeyPressStroke(event.keysym, character)) {
        case SdlKeyStroke::AT_PRESS:
            GiveKeystroke(character, code);
            SdlState.textKey = scancode;
            SdlState.textScan = code;
            SdlState.textWanted = false;
            break;
        case SdlKeyStroke::FROM_TEXT:
            SdlState.textKey = scancode;
            SdlState.textScan = code;
            SdlState.textWanted = true;
            break;
        case SdlKeyStroke::NONE:
            break;
    }
    return code != 0;
}

bool SdlKeyUp(const SDL_KeyboardEvent& event) {
    SDL_Scancode scancode = event.keysym.scancode;
    if (scancode == SdlState.swallowedKey) {
        SdlState.swallowedKey = SDL_SCANCODE_UNKNOWN;
        return false;
    }
    if (scancode == SdlState.textKey) {
        // Text after this comes from no key of ours (an input method, a
        // remapped key): it carries scan code 0.
        SdlState.textKey = SDL_SCANCODE_UNKNOWN;
        SdlState.textScan = 0;
        SdlState.textWanted = true;
    }
    uint8_t code = SdlKeySetOneCode(scancode);
    if (code == 0) return false;
    GiveKeyScan(code, false);
    return true;
}

}  // namespace

bool SdlText(const SDL_TextInputEvent& event) {
    if (!SdlState.textWanted) return false;
    uint8_t codes[TEXT_CODES_MAX];
    size_t count = SdlTextToCp437(event.text, codes, TEXT_CODES_MAX);
    for (size_t i = 0; i < count; i++) GiveKeystroke(codes[i], SdlState.textScan);
    return count > 0;
}

// ---- The window's events, and one event of any kind ----------------------------------

namespace {

// Returns true when it let go of a button.
bool SdlWindowEvent(const SDL_WindowEvent& event) {
    if (event.event == SDL_WINDOWEVENT_CLOSE) SdlEndProgram();
    if (SdlWindowLostItsPicture(event)) {
        SdlState.redrawNeeded = true;
        SdlState.lastFrameMicros = 0;
    }
    // A button held while the desktop took the focus away would never come
    // up for the program: let go of it.
    if (event.event != SDL_WINDOWEVENT_FOCUS_LOST || SdlState.buttons == 0) return false;
    GiveButtons(0);
    return true;
}

}  // namespace

bool SdlWindowLostItsPicture(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: return true;
        default: return false;
    }
}

SdlChange SdlHandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: SdlEndProgram();
        case SDL_WINDOWEVENT: return SdlWindowEvent(event.window) ? SdlChange::KEY_OR_BUTTON : SdlChange::NONE;
        case SDL_KEYDOWN: return SdlKeyDown(event.key) ? SdlChange::KEY_OR_BUTTON : SdlChange::NONE;
        case SDL_KEYUP: return SdlKeyUp(event.key) ? SdlChange::KEY_OR_BUTTON : SdlChange::NONE;
        case SDL_TEXTINPUT: return SdlText(event.text) ? SdlChange::TEXT : SdlChange::NONE;
        case SDL_MOUSEMOTION:
            if (SdlState.warpPending && event.motion.x == SdlState.warpX && event.motion.y == SdlState.warpY) {
                SdlState.warpPending = false;
                return SdlChange::NONE;
            }
            SdlState.warpPending = false;
            return SdlMouseAt(event.motion.x, event.motion.y) ? SdlChange::MOVE : SdlChange::NONE;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: return SdlButton(event.button) ? SdlChange::KEY_OR_BUTTON : SdlChange::NONE;
        default: return SdlChange::NONE;
    }
}
