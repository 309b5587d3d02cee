// The host's keyboard as a PC keyboard: physical key positions to scan code
// set 1, and the host's text to CP437 keystrokes.
//
// SDL names keys by their position on a US keyboard (USB usage codes), the
// same way set 1 numbers them, so the table (pc_keys.cpp, shared with the
// browser host) is one of positions and a German or French layout still
// sends the codes its keys' places carry. The characters come separately,
// from the host's text input, so they are what the person's layout types.
#include "platform/host_sdl.h"
#include "platform/pc_keys.h"

namespace {

bool IsKeypadDigitOrPoint(SDL_Scancode scancode) {
    return (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_0) ||
           scancode == SDL_SCANCODE_KP_PERIOD;
}

}  // namespace

// ---- Operations ------------------------------------------------------------------------

// SDL's scan codes are the USB usages the shared table is kept by.
uint8_t SdlKeySetOneCode(SDL_Scancode scancode) {
    return scancode < 0 ? 0 : PcKeySetOneCode(static_cast<uint32_t>(scancode));
}

SdlKeyStroke SdlKeyPressStroke(const SDL_Keysym& key, uint8_t& character) {
    character = 0;
    switch (key.scancode) {
        // The keys whose BIOS character is a control code: the host's text
        // input carries none of these, so the press gives them.
        case SDL_SCANCODE_ESCAPE: character = 27; return SdlKeyStroke::AT_PRESS;
        case SDL_SCANCODE_BACKSPACE: character = 8; return SdlKeyStroke::AT_PRESS;
        case SDL_SCANCODE_TAB: character = (key.mod & KMOD_SHIFT) ? 0 : 9; return SdlKeyStroke::AT_PRESS;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: character = 13; return SdlKeyStroke::AT_PRESS;
        // Keys without a character: the BIOS stores code 0 and the scan code.
        case SDL_SCANCODE_F1: case SDL_SCANCODE_F2: case SDL_SCANCODE_F3: case SDL_SCANCODE_F4:
        case SDL_SCANCODE_F5: case SDL_SCANCODE_F6: case SDL_SCANCODE_F7: case SDL_SCANCODE_F8:
        case SDL_SCANCODE_F9: case SDL_SCANCODE_F10: case SDL_SCANCODE_F11: case SDL_SCANCODE_F12:
        case SDL_SCANCODE_UP: case SDL_SCANCODE_DOWN: case SDL_SCANCODE_LEFT: case SDL_SCANCODE_RIGHT:
        case SDL_SCANCODE_HOME: case SDL_SCANCODE_END: case SDL_SCANCODE_PAGEUP:
        case SDL_SCANCODE_PAGEDOWN: case SDL_SCANCODE_INSERT: case SDL_SCANCODE_DELETE:
            return SdlKeyStroke::AT_PRESS;
        default:
            break;
    }
    switch (key.scancode) {
        // Shifts, locks, the Windows and menu keys, Print Screen: the BIOS
        // keeps their state or acts on them itself, and stores no keystroke.
        case SDL_SCANCODE_LSHIFT: case SDL_SCANCODE_RSHIFT: case SDL_SCANCODE_LCTRL:
        case SDL_SCANCODE_RCTRL: case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT:
        case SDL_SCANCODE_LGUI: case SDL_SCANCODE_RGUI: case SDL_SCANCODE_APPLICATION:
        case SDL_SCANCODE_CAPSLOCK: case SDL_SCANCODE_NUMLOCKCLEAR: case SDL_SCANCODE_SCROLLLOCK:
        case SDL_SCANCODE_PRINTSCREEN:
            return SdlKeyStroke::NONE;
        default:
            break;
    }
    if (SdlKeySetOneCode(key.scancode) == 0) return SdlKeyStroke::NONE;
    // Without Num Lock the keypad is the cursor block: no character.
    if (IsKeypadDigitOrPoint(key.scancode) && !(key.mod & KMOD_NUM)) return SdlKeyStroke::AT_PRESS;
    // Ctrl with a letter of the layout gives its control code, as the BIOS does.
    if ((key.mod & KMOD_CTRL) && key.sym >= SDLK_a && key.sym <= SDLK_z) {
        character = static_cast<uint8_t>(key.sym - SDLK_a + 1);
        return SdlKeyStroke::AT_PRESS;
    }
    // Left Alt with a key gives code 0 and the scan code. Right Alt is left to
    // the layout: on many it is AltGr, which types @, { and the like.
    if (key.mod & KMOD_LALT) return SdlKeyStroke::AT_PRESS;
    return SdlKeyStroke::FROM_TEXT;
}

size_t SdlTextToCp437(const char* text, uint8_t* codes, size_t capacity) {
    return PcKeyTextToCp437(text, codes, capacity);
}

uint32_t SdlNextCodePoint(const char* text, size_t& i) { return PcKeyNextCodePoint(text, i); }
