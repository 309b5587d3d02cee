// The PC keyboard's codes and characters, shared by the interactive hosts:
// see pc_keys.h.
#include "platform/pc_keys.h"

#include <array>

// ---- Tables ------------------------------------------------------------------------

namespace {

// USB HID usages (keyboard page) by the key they name.
constexpr uint32_t Letter(char c) { return 0x04u + static_cast<uint32_t>(c - 'A'); }
constexpr uint32_t Digit(int d) { return d == 0 ? 0x27u : 0x1Eu + static_cast<uint32_t>(d - 1); }
constexpr uint32_t Function(int n) { return 0x3Au + static_cast<uint32_t>(n - 1); }
constexpr uint32_t KeypadDigit(int d) { return d == 0 ? 0x62u : 0x59u + static_cast<uint32_t>(d - 1); }

struct KeyCode {
    uint32_t usage;
    uint8_t setOne;
};

// Set-1 make codes. The grey cursor block, keypad Enter and slash, right
// Ctrl and right Alt send E0h first; port 60h keeps the byte after it.
constexpr KeyCode KEY_CODES[] = {
    {0x29, 0x01},  // Escape
    {Digit(1), 0x02}, {Digit(2), 0x03}, {Digit(3), 0x04}, {Digit(4), 0x05}, {Digit(5), 0x06},
    {Digit(6), 0x07}, {Digit(7), 0x08}, {Digit(8), 0x09}, {Digit(9), 0x0A}, {Digit(0), 0x0B},
    {0x2D, 0x0C}, {0x2E, 0x0D},  // minus, equals
    {0x2A, 0x0E}, {0x2B, 0x0F},  // Backspace, Tab
    {Letter('Q'), 0x10}, {Letter('W'), 0x11}, {Letter('E'), 0x12}, {Letter('R'), 0x13}, {Letter('T'), 0x14},
    {Letter('Y'), 0x15}, {Letter('U'), 0x16}, {Letter('I'), 0x17}, {Letter('O'), 0x18}, {Letter('P'), 0x19},
    {0x2F, 0x1A}, {0x30, 0x1B},  // left and right bracket
    {0x28, 0x1C}, {0xE0, 0x1D},  // Enter, left Ctrl
    {Letter('A'), 0x1E}, {Letter('S'), 0x1F}, {Letter('D'), 0x20}, {Letter('F'), 0x21}, {Letter('G'), 0x22},
    {Letter('H'), 0x23}, {Letter('J'), 0x24}, {Letter('K'), 0x25}, {Letter('L'), 0x26},
    {0x33, 0x27}, {0x34, 0x28}, {0x35, 0x29},  // semicolon, apostrophe, grave
    {0xE1, 0x2A}, {0x31, 0x2B},                // left Shift, backslash
    {0x32, 0x2B},  // the ISO key beside Enter sits where the US backslash does
    {Letter('Z'), 0x2C}, {Letter('X'), 0x2D}, {Letter('C'), 0x2E}, {Letter('V'), 0x2F}, {Letter('B'), 0x30},
    {Letter('N'), 0x31}, {Letter('M'), 0x32},
    {0x36, 0x33}, {0x37, 0x34}, {0x38, 0x35},  // comma, period, slash
    {0xE5, 0x36}, {0x55, 0x37}, {0xE2, 0x38},  // right Shift, keypad *, left Alt
    {0x2C, 0x39}, {0x39, 0x3A},                // Space, Caps Lock
    {Function(1), 0x3B}, {Function(2), 0x3C}, {Function(3), 0x3D}, {Function(4), 0x3E}, {Function(5), 0x3F},
    {Function(6), 0x40}, {Function(7), 0x41}, {Function(8), 0x42}, {Function(9), 0x43}, {Function(10), 0x44},
    {0x53, 0x45}, {0x47, 0x46},  // Num Lock, Scroll Lock
    {KeypadDigit(7), 0x47}, {KeypadDigit(8), 0x48}, {KeypadDigit(9), 0x49}, {0x56, 0x4A},  // keypad -
    {KeypadDigit(4), 0x4B}, {KeypadDigit(5), 0x4C}, {KeypadDigit(6), 0x4D}, {0x57, 0x4E},  // keypad +
    {KeypadDigit(1), 0x4F}, {KeypadDigit(2), 0x50}, {KeypadDigit(3), 0x51}, {KeypadDigit(0), 0x52},
    {0x63, 0x53},  // keypad point
    {0x64, 0x56},  // the ISO key left of Z
    {Function(11), 0x57}, {Function(12), 0x58},
    // The Japanese and Brazilian keys: International 2, 1, 4, 5 and 3.
    {0x88, 0x70}, {0x87, 0x73}, {0x8A, 0x79}, {0x8B, 0x7B}, {0x89, 0x7D},
    // E0h-prefixed keys: keypad Enter, right Ctrl, keypad /, Print Screen, right Alt.
    {0x58, 0x1C}, {0xE4, 0x1D}, {0x54, 0x35}, {0x46, 0x37}, {0xE6, 0x38},
    // Home, Up, Page Up, Left, Right, End, Down, Page Down, Insert, Delete.
    {0x4A, 0x47}, {0x52, 0x48}, {0x4B, 0x49}, {0x50, 0x4B}, {0x4F, 0x4D},
    {0x4D, 0x4F}, {0x51, 0x50}, {0x4E, 0x51}, {0x49, 0x52}, {0x4C, 0x53},
    // Left and right Windows keys, the menu key.
    {0xE3, 0x5B}, {0xE7, 0x5C}, {0x65, 0x5D},
};

// Every usage KEY_CODES names lies below 256.
constexpr size_t USAGE_TABLE_SIZE = 256;

constexpr std::array<uint8_t, USAGE_TABLE_SIZE> BuildSetOneTable() {
    std::array<uint8_t, USAGE_TABLE_SIZE> table{};
    for (const KeyCode& key : KEY_CODES) table[key.usage] = key.setOne;
    return table;
}

constexpr std::array<uint8_t, USAGE_TABLE_SIZE> SET_ONE = BuildSetOneTable();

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

}  // namespace

// ---- Operations ------------------------------------------------------------------------

uint8_t PcKeySetOneCode(uint32_t usbUsage) { return usbUsage < USAGE_TABLE_SIZE ? SET_ONE[usbUsage] : 0; }

bool PcKeyCp437Code(uint32_t unicode, uint8_t& code) {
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

size_t PcKeyTextToCp437(const char* text, uint8_t* codes, size_t capacity) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t count = 0;
    size_t i = 0;
    while (bytes[i] != 0 && count < capacity) {
        uint8_t code;
        if (PcKeyCp437Code(NextCodePoint(bytes, i), code)) codes[count++] = code;
    }
    return count;
}

uint32_t PcKeyNextCodePoint(const char* text, size_t& i) {
    return NextCodePoint(reinterpret_cast<const unsigned char*>(text), i);
}
