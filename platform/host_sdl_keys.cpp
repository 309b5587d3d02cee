// The host's keyboard as a PC keyboard: physical key positions to scan code
// set 1, and the host's text to CP437 keystrokes.
//
// SDL names keys by their position on a US keyboard (USB usage codes), the
// same way set 1 numbers them, so the table below is one of positions and a
// German or French layout still sends the codes its keys' places carry. The
// characters come separately, from the host's text input, so they are what
// the person's layout types.
#include <array>

#include "platform/host_sdl.h"

// ---- Tables ------------------------------------------------------------------------

namespace {

struct KeyCode {
    SDL_Scancode scancode;
    uint8_t setOne;
};

// Set-1 make codes. The grey cursor block, keypad Enter and slash, right
// Ctrl and right Alt send E0h first; port 60h keeps the byte after it.
constexpr KeyCode KEY_CODES[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},
    {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_2, 0x03}, {SDL_SCANCODE_3, 0x04}, {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06}, {SDL_SCANCODE_6, 0x07}, {SDL_SCANCODE_7, 0x08}, {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A}, {SDL_SCANCODE_0, 0x0B}, {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D}, {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_W, 0x11}, {SDL_SCANCODE_E, 0x12}, {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14}, {SDL_SCANCODE_Y, 0x15}, {SDL_SCANCODE_U, 0x16}, {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18}, {SDL_SCANCODE_P, 0x19}, {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_A, 0x1E}, {SDL_SCANCODE_S, 0x1F}, {SDL_SCANCODE_D, 0x20}, {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22}, {SDL_SCANCODE_H, 0x23}, {SDL_SCANCODE_J, 0x24}, {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26}, {SDL_SCANCODE_SEMICOLON, 0x27}, {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29}, {SDL_SCANCODE_LSHIFT, 0x2A}, {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_NONUSHASH, 0x2B},  // the ISO key beside Enter sits where the US backslash does
    {SDL_SCANCODE_Z, 0x2C}, {SDL_SCANCODE_X, 0x2D}, {SDL_SCANCODE_C, 0x2E}, {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30}, {SDL_SCANCODE_N, 0x31}, {SDL_SCANCODE_M, 0x32}, {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34}, {SDL_SCANCODE_SLASH, 0x35}, {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_LALT, 0x38}, {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A},
    {SDL_SCANCODE_F1, 0x3B}, {SDL_SCANCODE_F2, 0x3C}, {SDL_SCANCODE_F3, 0x3D}, {SDL_SCANCODE_F4, 0x3E},
    {SDL_SCANCODE_F5, 0x3F}, {SDL_SCANCODE_F6, 0x40}, {SDL_SCANCODE_F7, 0x41}, {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43}, {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45}, {SDL_SCANCODE_SCROLLLOCK, 0x46},
    {SDL_SCANCODE_KP_7, 0x47}, {SDL_SCANCODE_KP_8, 0x48}, {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A}, {SDL_SCANCODE_KP_4, 0x4B}, {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D}, {SDL_SCANCODE_KP_PLUS, 0x4E}, {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50}, {SDL_SCANCODE_KP_3, 0x51}, {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56},  // the ISO key left of Z
    {SDL_SCANCODE_F11, 0x57}, {SDL_SCANCODE_F12, 0x58},
    {SDL_SCANCODE_INTERNATIONAL2, 0x70}, {SDL_SCANCODE_INTERNATIONAL1, 0x73},
    {SDL_SCANCODE_INTERNATIONAL4, 0x79}, {SDL_SCANCODE_INTERNATIONAL5, 0x7B},
    {SDL_SCANCODE_INTERNATIONAL3, 0x7D},
    // E0h-prefixed keys.
    {SDL_SCANCODE_KP_ENTER, 0x1C}, {SDL_SCANCODE_RCTRL, 0x1D}, {SDL_SCANCODE_KP_DIVIDE, 0x35},
    {SDL_SCANCODE_PRINTSCREEN, 0x37}, {SDL_SCANCODE_RALT, 0x38},
    {SDL_SCANCODE_HOME, 0x47}, {SDL_SCANCODE_UP, 0x48}, {SDL_SCANCODE_PAGEUP, 0x49},
    {SDL_SCANCODE_LEFT, 0x4B}, {SDL_SCANCODE_RIGHT, 0x4D}, {SDL_SCANCODE_END, 0x4F},
    {SDL_SCANCODE_DOWN, 0x50}, {SDL_SCANCODE_PAGEDOWN, 0x51}, {SDL_SCANCODE_INSERT, 0x52},
    {SDL_SCANCODE_DELETE, 0x53},
    {SDL_SCANCODE_LGUI, 0x5B}, {SDL_SCANCODE_RGUI, 0x5C}, {SDL_SCANCODE_APPLICATION, 0x5D},
};

// Every scan code KEY_CODES names lies below 256.
constexpr size_t SCANCODE_TABLE_SIZE = 256;

constexpr std::array<uint8_t, SCANCODE_TABLE_SIZE> BuildSetOneTable() {
    std::array<uint8_t, SCANCODE_TABLE_SIZE> table{};
    for (const KeyCode& key : KEY_CODES) table[static_cast<size_t>(key.scancode)] = key.setOne;
    return table;
}

constexpr std::array<uint8_t, SCANCODE_TABLE_SIZE> SET_ONE = BuildSetOneTable();

// The Unicode characters of CP437 codes 80h to FFh.
constexpr uint16_t CP437_HIGH[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Characters a keyboard types that CP437 shows under a look-alike code.
struct Alias {
    uint32_t unicode;
    uint8_t code;
};
constexpr Alias CP437_ALIASES[] = {
    {0x03B2, 0xE1},  // Greek beta, drawn as the sharp s
    {0x03BC, 0xE6},  // Greek mu, the micro sign
    {0x2126, 0xEA},  // ohm sign, the Greek omega
};

bool Cp437Code(uint32_t unicode, uint8_t& code) {
    // The printable ASCII range is CP437's own; its pictures of the control
    // codes (01h-1Fh, 7Fh) are left out on purpose: typed into the buffer
    // they would read as Backspace, Tab, Enter or Escape.
    if (unicode >= 0x20 && unicode < 0x7F) {
        code = static_cast<uint8_t>(unicode);
        return true;
    }
    for (int i = 0; i < 128; i++) {
        if (CP437_HIGH[i] == unicode) {
            code = static_cast<uint8_t>(0x80 + i);
            return true;
        }
    }
    for (const Alias& alias : CP437_ALIASES) {
        if (alias.unicode == unicode) {
            code = alias.code;
            return true;
        }
    }
    return false;
}

// One code point from UTF-8 at text[i], moving i past it; malformed bytes
// come out as U+FFFD one byte at a time, so a bad sequence never hides the next.
uint32_t NextCodePoint(const unsigned char* text, size_t& i) {
    unsigned char lead = text[i++];
    if (lead < 0x80) return lead;
    int extra = lead >= 0xF8 ? -1 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    uint32_t value = lead & (0x3F >> extra);
    for (int k = 0; k < extra; k++) {
        if ((text[i] & 0xC0) != 0x80) return 0xFFFD;  // also stops at the terminating zero
        value = value << 6 | (text[i++] & 0x3F);
    }
    return value;
}

bool IsKeypadDigitOrPoint(SDL_Scancode scancode) {
    return (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_0) ||
           scancode == SDL_SCANCODE_KP_PERIOD;
}

}  // namespace

// ---- Operations ------------------------------------------------------------------------

uint8_t SdlKeySetOneCode(SDL_Scancode scancode) {
    size_t index = static_cast<size_t>(scancode);
    return index < SCANCODE_TABLE_SIZE ? SET_ONE[index] : 0;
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
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t count = 0;
    size_t i = 0;
    while (bytes[i] != 0 && count < capacity) {
        uint8_t code;
        if (Cp437Code(NextCodePoint(bytes, i), code)) codes[count++] = code;
    }
    return count;
}

uint32_t SdlNextCodePoint(const char* text, size_t& i) {
    return NextCodePoint(reinterpret_cast<const unsigned char*>(text), i);
}
