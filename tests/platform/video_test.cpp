// The display adapter and video BIOS as the toolkit reaches them: the VBE
// blocks at their offsets, mode sets, the window and the display start.
#include <cstring>
#include <set>

#include "support/machine_fixture.h"

namespace {

// These tests drive the VBE and BIOS calls as a program would, then check the outcome two ways: in
// the raw information blocks, at fixed byte offsets, and in the machine's own view of display,
// windows and video memory. Word joins two block bytes, low byte first, into a 16-bit field, so
// bytes 00 02 read as 0200h. Tests that need other hardware change the fixture's config and call
// Reset() before their first VBE call, since the mode table, memory size and window granularity
// they check come from that config.
uint16_t Word(const uint8_t* block, int offset) { return static_cast<uint16_t>(block[offset] | block[offset + 1] << 8); }

class VideoTest : public MachineTest {};

TEST_F(VideoTest, ControllerInfoCarriesTheSignatureVersionAndMemory) {
    uint8_t block[VBE_BLOCK_BYTES];
    std::memset(block, 0xEE, sizeof block);
    // The signature goes in with its letters reversed, so the compare with "VESA" below can pass
    // only if the call itself wrote the field.
    std::memcpy(block, "ASEV", 4);
    EXPECT_EQ(VbeControllerInfo(block), VBE_OK);
    EXPECT_EQ(std::memcmp(block, "VESA", 4), 0);
    EXPECT_EQ(Word(block, 4), 0x0200);
    EXPECT_EQ(Word(block, 18), 512);  // 32 MiB in 64 KB units
}

TEST_F(VideoTest, WithoutVbeTheBlocksStayAsTheyWere) {
    config.vbePresent = false;
    Reset();
    uint8_t block[VBE_BLOCK_BYTES], before[VBE_BLOCK_BYTES];
    // A non-zero fill, so that a failing call that cleared the block first would be caught as well
    // as one that wrote fields into it.
    std::memset(block, 0x5A, sizeof block);
    std::memcpy(block, "ASEV", 4);
    std::memcpy(before, block, sizeof block);
    EXPECT_NE(VbeControllerInfo(block), VBE_OK);
    EXPECT_EQ(std::memcmp(block, before, sizeof block), 0);
    EXPECT_NE(VbeModeInfo(0x101, block), VBE_OK);
    EXPECT_EQ(std::memcmp(block, before, sizeof block), 0);
    EXPECT_NE(VbeSetMode(0x101), VBE_OK);
    EXPECT_FALSE(MachineDisplayState().graphics);
}

TEST_F(VideoTest, UnknownModeLeavesTheClearedBlockWithXResolutionZero) {
    // 013h is refused here although VbeSetMode accepts it in a later test: having a mode set does
    // not imply having an information block. 400h is the upper end of the range the table tests
    // below scan.
    for (uint16_t mode : {0x013, 0x108, 0x11C, 0x3FF, 0x400}) {
        uint8_t block[VBE_BLOCK_BYTES] = {};
        EXPECT_NE(VbeModeInfo(mode, block), VBE_OK) << std::hex << mode;
        EXPECT_EQ(Word(block, 18), 0) << std::hex << mode;
    }
}

// Each colour is a pair of field width and lowest bit: mode 110h has red 5 bits at bit 10, green 5
// at 5, blue 5 at 0 and one reserved bit at 15. imagePages is the number of whole pages less one,
// held in a byte. For 101h, 32 MiB / 307,200 bytes gives 109 pages, so 108; for 10Dh, 262 pages
// would give 261, which is cut to 255. The planar 102h counts four planes of 60,000 bytes: 139
// pages, so 138.
struct ModeInfoCase {
    uint16_t mode;
    uint16_t width, height;
    uint8_t bits, model;
    uint16_t bytesPerLine;
    uint8_t red, redAt, green, greenAt, blue, blueAt, reserved, reservedAt;
    uint8_t imagePages;  // with 32 MiB
};

// The fields at the offsets the VBE standard gives them.
TEST_F(VideoTest, ModeInformationFieldsAtTheirOffsets) {
    const ModeInfoCase cases[] = {
        {0x100, 640, 400, 8, 4, 640, 0, 0, 0, 0, 0, 0, 0, 0, 130},
        {0x101, 640, 480, 8, 4, 640, 0, 0, 0, 0, 0, 0, 0, 0, 108},
        {0x102, 800, 600, 4, 3, 100, 0, 0, 0, 0, 0, 0, 0, 0, 138},
        {0x110, 640, 480, 15, 6, 1280, 5, 10, 5, 5, 5, 0, 1, 15, 53},
        {0x111, 640, 480, 16, 6, 1280, 5, 11, 6, 5, 5, 0, 0, 0, 53},
        {0x112, 640, 480, 24, 6, 1920, 8, 16, 8, 8, 8, 0, 0, 0, 35},
        {0x10D, 320, 200, 15, 6, 640, 5, 10, 5, 5, 5, 0, 1, 15, 255},
        {0x11B, 1280, 1024, 24, 6, 3840, 8, 16, 8, 8, 8, 0, 0, 0, 7},
        {0x121, 320, 200, 32, 6, 1280, 8, 16, 8, 8, 8, 0, 8, 24, 130},  // our own number: no VESA one
    };
    for (const ModeInfoCase& c : cases) {
        // The trace prints the mode in decimal, so a failure in 112h is reported as 274.
        SCOPED_TRACE(c.mode);
        uint8_t block[VBE_BLOCK_BYTES] = {};
        ASSERT_EQ(VbeModeInfo(c.mode, block), VBE_OK);
        EXPECT_EQ(Word(block, 0) & 0x19, 0x19);  // supported, colour, graphics
        // Attributes of window A here and window B in the next byte: the three low bits say that
        // the window exists, can be read and can be written.
        EXPECT_EQ(block[2] & 0x07, 0x07);
        EXPECT_EQ(block[3] & 0x07, 0x07);
        // Granularity and then window size, both in KB. With the two equal, consecutive window
        // positions do not overlap.
        EXPECT_EQ(Word(block, 4), 64);
        EXPECT_EQ(Word(block, 6), 64);
        EXPECT_EQ(Word(block, 8), 0xA000);
        EXPECT_EQ(Word(block, 10), 0xA000);
        EXPECT_EQ(Word(block, 16), c.bytesPerLine);
        EXPECT_EQ(Word(block, 18), c.width);
        EXPECT_EQ(Word(block, 20), c.height);
        EXPECT_EQ(block[25], c.bits);
        EXPECT_EQ(block[27], c.model);
        EXPECT_EQ(block[29], c.imagePages);
        EXPECT_EQ(block[31], c.red);
        EXPECT_EQ(block[32], c.redAt);
        EXPECT_EQ(block[33], c.green);
        EXPECT_EQ(block[34], c.greenAt);
        EXPECT_EQ(block[35], c.blue);
        EXPECT_EQ(block[36], c.blueAt);
        EXPECT_EQ(block[37], c.reserved);
        EXPECT_EQ(block[38], c.reservedAt);
    }
}

// Every preset resolution at every depth, once each, numbered within the probed range.
TEST_F(VideoTest, DefaultTableOffersEveryPresetAtEveryDepth) {
    const uint16_t presets[][2] = {
        {320, 200},  {320, 240},   {320, 400},   {320, 480},   {400, 300},   {512, 384},   {640, 350},
        {640, 400},  {640, 480},   {720, 480},   {720, 576},   {800, 600},   {1024, 768},  {1152, 864},
        {1280, 960}, {1280, 1024}, {1600, 1200}, {1920, 1080}, {1920, 1200}, {1920, 1440}, {2048, 1536},
    };
    std::set<uint32_t> offered;
    std::set<uint16_t> numbers;
    for (uint16_t mode = 0x100; mode <= 0x400; mode++) {
        uint8_t block[VBE_BLOCK_BYTES] = {};
        if (VbeModeInfo(mode, block) != VBE_OK) continue;
        EXPECT_TRUE(numbers.insert(mode).second);
        // Packs size and depth into one number for the set: 640 x 480 x 8 becomes 2801E008h.
        // Height has 12 bits before it would run into the width. The cast comes before the shift
        // because 2048 << 20 sets bit 31, which a signed int cannot hold.
        uint32_t key = (static_cast<uint32_t>(Word(block, 18)) << 20) | (Word(block, 20) << 8) | block[25];
        EXPECT_TRUE(offered.insert(key).second) << "twice: " << std::hex << mode;
    }
    for (const auto& preset : presets) {
        for (uint8_t bits : {8, 15, 16, 24, 32}) {
            uint32_t key = (static_cast<uint32_t>(preset[0]) << 20) | (preset[1] << 8) | bits;
            // bits is a uint8_t, which a stream would print as a character, hence the int in the
            // message.
            EXPECT_EQ(offered.count(key), 1u) << preset[0] << "x" << preset[1] << "x" << int(bits);
        }
    }
    // The loop above proves that no preset is missing; the exact total of 108 proves that nothing
    // else is offered. The planar modes have depth 4, so no preset key matches them.
    EXPECT_EQ(offered.size(), 21u * 5u + 3u);  // and the three planar modes
}

// The numbers the VESA standard gives: a program that asks for 111h by
// number must get 640 x 480 x 16. (Each size and depth is offered once, above.)
TEST_F(VideoTest, StandardModesUnderTheirVesaNumbers) {
    struct Standard {
        uint16_t mode, width, height;
        uint8_t bits;
    };
    const Standard standards[] = {
        {0x100, 640, 400, 8},    {0x101, 640, 480, 8},    {0x102, 800, 600, 4},    {0x103, 800, 600, 8},
        {0x104, 1024, 768, 4},   {0x105, 1024, 768, 8},   {0x106, 1280, 1024, 4},  {0x107, 1280, 1024, 8},
        {0x10D, 320, 200, 15},   {0x10E, 320, 200, 16},   {0x10F, 320, 200, 24},   {0x110, 640, 480, 15},
        {0x111, 640, 480, 16},   {0x112, 640, 480, 24},   {0x113, 800, 600, 15},   {0x114, 800, 600, 16},
        {0x115, 800, 600, 24},   {0x116, 1024, 768, 15},  {0x117, 1024, 768, 16},  {0x118, 1024, 768, 24},
        {0x119, 1280, 1024, 15}, {0x11A, 1280, 1024, 16}, {0x11B, 1280, 1024, 24},
    };
    for (const Standard& standard : standards) {
        uint8_t block[VBE_BLOCK_BYTES] = {};
        ASSERT_EQ(VbeModeInfo(standard.mode, block), VBE_OK) << std::hex << standard.mode;
        EXPECT_EQ(Word(block, 18), standard.width) << std::hex << standard.mode;
        EXPECT_EQ(Word(block, 20), standard.height) << std::hex << standard.mode;
        EXPECT_EQ(block[25], standard.bits) << std::hex << standard.mode;
    }
    for (uint16_t mode = 0x108; mode <= 0x10C; mode++) {  // the VESA text modes are not offered
        uint8_t block[VBE_BLOCK_BYTES] = {};
        EXPECT_NE(VbeModeInfo(mode, block), VBE_OK) << std::hex << mode;
    }
}

TEST_F(VideoTest, ModesThatDoNotFitVideoMemoryAreNotOffered) {
    config.videoMemoryBytes = 1u << 20;  // 1 MiB
    Reset();
    uint8_t block[VBE_BLOCK_BYTES] = {};
    EXPECT_EQ(VbeModeInfo(0x101, block), VBE_OK);      // 640 x 480 x 8: 300 KB
    // The field holds pages less one: 1,048,576 / 307,200 leaves room for three whole pages,
    // reported as 2.
    EXPECT_EQ(block[29], 2);                           // three pages in 1 MiB
    EXPECT_NE(VbeModeInfo(0x11B, block), VBE_OK);      // 1280 x 1024 x 24: 3.75 MB
    uint8_t info[VBE_BLOCK_BYTES] = {};
    VbeControllerInfo(info);
    EXPECT_EQ(Word(info, 18), 16);
}

// Every mode of the default table reports its picture's width in bytes as
// its scan line, but where that is a whole number of 4 KB (1024 x 768 x 32,
// 2048 x 1536 x 15, x 16 and x 32), which it lengthens by one 64-byte line.
TEST_F(VideoTest, DefaultScanLinesOfWholeFourKilobytesArePadded) {
    int padded = 0;
    for (uint16_t mode = 0x100; mode <= 0x400; mode++) {
        uint8_t block[VBE_BLOCK_BYTES] = {};
        if (VbeModeInfo(mode, block) != VBE_OK) continue;
        const uint32_t width = Word(block, 18), bits = block[25];
        // A 4-bit mode is planar, so its line is counted in one plane at eight pixels a byte: 800
        // pixels take 100 bytes. A 15-bit pixel takes two whole bytes.
        const uint32_t picture = bits == 4 ? (width + 7) / 8 : width * (bits == 15 ? 2 : (bits + 7) / 8);
        // 1024 pixels at 32 bits make 4096 bytes and become 4160; 2048 at 32 bits make 8192 and
        // become 8256. 2048 at 24 bits make 6144, not a multiple of 4096, and stay as they are.
        const uint32_t expected = picture % 4096 == 0 ? picture + 64 : picture;
        EXPECT_EQ(Word(block, 16), expected) << std::hex << mode;
        padded += expected != picture;
    }
    EXPECT_EQ(padded, 4);
}

TEST_F(VideoTest, MachineMakeModeAndPaddedScanLines) {
    MachineMode padded = MachineMakeMode(0x200, 100, 50, 32);
    // The picture itself needs 100 x 4 = 400 bytes a line; the longer line must be reported as
    // given, not worked out again from the width.
    padded.bytesPerScanLine = 512;
    // Assigning the list replaces the default table instead of adding to it, which is why 101h is
    // refused at the end.
    config.modes = {padded, MachineMakeMode(0x201, 320, 200, 16)};
    config.windowGranularityKb = 4;
    Reset();
    uint8_t block[VBE_BLOCK_BYTES] = {};
    ASSERT_EQ(VbeModeInfo(0x200, block), VBE_OK);
    EXPECT_EQ(Word(block, 16), 512);
    EXPECT_EQ(Word(block, 4), 4);
    ASSERT_EQ(VbeModeInfo(0x201, block), VBE_OK);
    EXPECT_EQ(Word(block, 16), 640);
    EXPECT_NE(VbeModeInfo(0x101, block), VBE_OK);
}

TEST_F(VideoTest, SetModeAndCurrentMode) {
    EXPECT_EQ(VbeCurrentMode(), 0x03);
    ASSERT_EQ(VbeSetMode(0x112), VBE_OK);
    EXPECT_EQ(VbeCurrentMode(), 0x112);
    MachineDisplay display = MachineDisplayState();
    EXPECT_TRUE(display.graphics);
    EXPECT_EQ(display.width, 640);
    EXPECT_EQ(display.height, 480);
    EXPECT_EQ(display.bitsPerPixel, 24);
    EXPECT_EQ(display.bytesPerScanLine, 1920);
    EXPECT_NE(VbeSetMode(0x333), VBE_OK);  // not in the table: nothing changes
    EXPECT_EQ(VbeCurrentMode(), 0x112);
    BiosTextScreen(40);
    // The text modes report their BIOS numbers: 01h for 40 columns, 03h for 80.
    EXPECT_EQ(VbeCurrentMode(), 0x01);
    EXPECT_EQ(MachineDisplayState().textColumns, 40);
    BiosTextScreen(80);
    EXPECT_EQ(VbeCurrentMode(), 0x03);
    EXPECT_FALSE(MachineDisplayState().graphics);
}

// Modes 12h and 13h through the standard mode set and through VBE function 02h.
TEST_F(VideoTest, StandardModesThroughBothModeSets) {
    struct Case {
        uint16_t mode;
        uint16_t width, height, bytesPerLine;
        uint8_t bits;
    };
    for (Case c : {Case{0x13, 320, 200, 320, 8}, Case{0x12, 640, 480, 80, 4}}) {
        for (bool throughVbe : {false, true}) {
            // A fresh machine for each way of setting the mode, so the second pass cannot succeed
            // on the display the first one left behind.
            Reset();
            if (throughVbe) {
                EXPECT_EQ(VbeSetMode(c.mode), VBE_OK);
            } else {
                BiosSetVideoMode(static_cast<uint8_t>(c.mode));
            }
            MachineDisplay display = MachineDisplayState();
            EXPECT_EQ(VbeCurrentMode(), c.mode);
            EXPECT_TRUE(display.graphics);
            EXPECT_EQ(display.width, c.width);
            EXPECT_EQ(display.height, c.height);
            EXPECT_EQ(display.bitsPerPixel, c.bits);
            EXPECT_EQ(display.bytesPerScanLine, c.bytesPerLine);
        }
    }
}

TEST_F(VideoTest, ModeSetClearsVideoMemoryUnlessAskedToKeepIt) {
    VbeSetMode(0x101);
    VideoWindow()[5] = 0x77;
    // Bit 15 of the mode number asks for video memory to be kept. The 77h is therefore still there
    // when the next set, without that bit, has to clear it.
    VbeSetMode(0x101 | 0x8000);
    EXPECT_EQ(VideoWindow()[5], 0x77);
    VbeSetMode(0x103);
    EXPECT_EQ(VideoWindow()[5], 0x00);
}

// Every power-of-two granularity: position p shows video memory from p x granularity KB.
TEST_F(VideoTest, WindowMappingForEveryGranularity) {
    for (uint16_t granularity : {1, 2, 4, 8, 16, 32, 64}) {
        SCOPED_TRACE(granularity);
        config.windowGranularityKb = granularity;
        config.videoMemoryBytes = 1u << 20;
        Reset();
        VbeSetMode(0x101);
        uint8_t* memory = MachineVideoMemory();
        for (size_t i = 0; i < MachineVideoMemoryBytes(); i += 997) memory[i] = static_cast<uint8_t>(i / 997);
        // The last entry is the highest position that still starts inside 1 MiB: 1023 at 1 KB
        // granularity, 15 at 64 KB. Below 64 KB granularity the window there runs past the end,
        // but its start must still map directly into video memory.
        uint16_t positions[] = {0, 1, 3, static_cast<uint16_t>((1u << 20) / (granularity * 1024u) - 1)};
        for (uint16_t position : positions) {
            EXPECT_EQ(VbeSetWindow(0, position), VBE_OK);
            VbeSetWindow(1, position);
            EXPECT_EQ(MachineWindowPosition(0), position);
            EXPECT_EQ(MachineWindowPosition(1), position);
            size_t start = static_cast<size_t>(position) * granularity * 1024u;
            EXPECT_EQ(VideoWindow(), memory + start);
        }
    }
}

// A window whose start is past video memory shows the scratch area; one that
// starts inside and runs over the end has the guard behind it. Every byte of
// each is written and read, which the sanitizer build checks.
TEST_F(VideoTest, WindowAcrossAndPastTheEndOfVideoMemory) {
    config.videoMemoryBytes = 256u << 10;
    config.windowGranularityKb = 4;
    Reset();
    VbeSetMode(0x101);
    uint8_t* memory = MachineVideoMemory();
    std::memset(memory, 0x11, MachineVideoMemoryBytes());
    // 256 KB hold 64 steps of 4 KB. Position 60 leaves 16 KB of memory under the window and 63
    // leaves 4 KB; 64 is the first to start outside, and the others lie further out.
    for (uint16_t position : {60, 63, 64, 100, 0xFFFF}) {
        VbeSetWindow(0, position);
        uint8_t* window = VideoWindow();
        std::memset(window, 0xAB, VIDEO_WINDOW_BYTES);
        uint32_t sum = 0;
        // The sum makes the reads count: it comes out right only if the bytes beyond video memory
        // also kept what was written to them.
        for (uint32_t i = 0; i < VIDEO_WINDOW_BYTES; i++) sum += window[i];
        EXPECT_EQ(sum, 0xABu * VIDEO_WINDOW_BYTES);
    }
    // Positions 60 and 63 lie inside: their part of memory took the writes; nothing before did.
    EXPECT_EQ(memory[60 * 4096 - 1], 0x11);
    EXPECT_EQ(memory[60 * 4096], 0xAB);
    EXPECT_EQ(memory[MachineVideoMemoryBytes() - 1], 0xAB);
    VbeSetWindow(0, 64);
    // Exactly at the end already counts as past it, so the window must not point anywhere into
    // video memory.
    EXPECT_TRUE(VideoWindow() < memory || VideoWindow() >= memory + MachineVideoMemoryBytes());
}

TEST_F(VideoTest, ModeSetPutsTheWindowsAtZeroAndCountsCalls) {
    VbeSetMode(0x101);
    VbeSetWindow(0, 3);
    VbeSetWindow(1, 3);
    // Two calls, although a mode set came first: placing the windows as part of a mode set is not
    // counted as a window call.
    EXPECT_EQ(MachineWindowCallCount(), 2u);
    EXPECT_NE(VbeSetWindow(2, 1), VBE_OK);
    // Taken after the refused call for window 2, so the check below does not depend on whether a
    // refused call is counted.
    uint32_t calls = MachineBiosCallCount();
    VbeSetMode(0x103);
    EXPECT_EQ(MachineBiosCallCount(), calls + 1);
    EXPECT_EQ(MachineWindowPosition(0), 0);
    EXPECT_EQ(MachineWindowPosition(1), 0);
    EXPECT_EQ(VideoWindow(), MachineVideoMemory());
}

TEST_F(VideoTest, DisplayStartIsReportedAndResetByAModeSet) {
    VbeSetMode(0x101);
    EXPECT_EQ(VbeSetDisplayStart(0, 480), VBE_OK);
    EXPECT_EQ(MachineDisplayState().startY, 480);
    EXPECT_EQ(MachineDisplayState().startX, 0);
    // Setting the mode that is already current must still be a full mode set and bring the display
    // start back to the top.
    VbeSetMode(0x101);
    EXPECT_EQ(MachineDisplayState().startY, 0);
}

}  // namespace
