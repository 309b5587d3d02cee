// The PC keyboard both interactive hosts share: a key's set-1 code by its
// place (USB usage), and typed text as CP437 keystrokes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc_keys.h"

namespace {

struct PlaceCase {
    const char* key;
    uint32_t usage;
    uint8_t setOne;
};
// One key of each kind: letters and digits by their row, the keys beside
// Enter and left of Z on an ISO keyboard, the E0h-prefixed cursor block and
// keypad keys (the byte after the prefix), a modifier, a key set 1 lacks.
constexpr PlaceCase PLACES[] = {
    {"A", 0x04, 0x1E},      {"Q", 0x14, 0x10},         {"Z", 0x1D, 0x2C},       {"1", 0x1E, 0x02},
    {"0", 0x27, 0x0B},      {"Escape", 0x29, 0x01},    {"Enter", 0x28, 0x1C},   {"F5", 0x3E, 0x3F},
    {"F12", 0x45, 0x58},    {"ISO #", 0x32, 0x2B},     {"ISO \\", 0x64, 0x56},  {"Up", 0x52, 0x48},
    {"Delete", 0x4C, 0x53}, {"keypad Enter", 0x58, 0x1C}, {"keypad 7", 0x5F, 0x47}, {"right Alt", 0xE6, 0x38},
    {"Pause", 0x48, 0x00},  {"past the table", 0x1000, 0x00},
};

TEST(PcKeys, AKeyGivesTheSetOneCodeOfItsPlace) {
    for (const PlaceCase& c : PLACES) EXPECT_EQ(PcKeySetOneCode(c.usage), c.setOne) << c.key;
}

struct TextCase {
    const char* utf8;
    std::vector<uint8_t> codes;
};
// ASCII as itself, accented letters and box drawing in the upper half, a
// Greek look-alike, and what CP437 lacks (the euro sign, a control code,
// a malformed byte) dropped without hiding what follows it.
const TextCase TEXTS[] = {
    {"Hi 5", {'H', 'i', ' ', '5'}},
    {"\xC3\xA9\xC3\x9F\xE2\x94\x80", {0x82, 0xE1, 0xC4}},
    {"\xCE\xB2", {0xE1}},
    {"\xE2\x82\xAC" "a\x01" "b\xFF" "c", {'a', 'b', 'c'}},
};

TEST(PcKeys, TextBecomesCp437KeystrokesAndWhatCp437LacksIsDropped) {
    for (const TextCase& c : TEXTS) {
        uint8_t codes[16] = {};
        const size_t count = PcKeyTextToCp437(c.utf8, codes, sizeof codes);
        EXPECT_EQ(std::vector<uint8_t>(codes, codes + count), c.codes) << c.utf8;
    }
}

}  // namespace
