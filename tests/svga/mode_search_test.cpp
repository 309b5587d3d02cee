// Detection, the mode search and the mode descriptions, on adapters made for them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "svga_test_support.h"

namespace {

// The result is checked together with the four signature bytes: -1 goes with VESA in the buffer, 0
// with the preset ASEV. Comparing exactly four bytes needs no terminator there.
TEST(DetectVesa, AnswersFromTheSignature) {
    TestReset(MachineConfig{});
    EXPECT_EQ(DetectVesa(), -1);
    EXPECT_EQ(std::memcmp(GraphicsState.ControllerInfo, "VESA", 4), 0);

    MachineConfig noVbe;
    noVbe.vbePresent = false;
    TestReset(noVbe);
    EXPECT_EQ(DetectVesa(), 0);
    // Nothing answered, so the preset signature is still there.
    EXPECT_EQ(std::memcmp(GraphicsState.ControllerInfo, "ASEV", 4), 0);
}

// A search that finds a mode; the mode the adapter then shows.
struct FoundCase {
    // Becomes the last part of the test's name, so it must be unique in the suite and hold only
    // letters, digits or underscores.
    const char* name;
    MachineConfig config;
    int16_t width, height, bits;
    uint16_t expectMode;
};

// GoogleTest finds this through the type's namespace; without it a failure would print the
// parameter as raw bytes.
void PrintTo(const FoundCase& c, std::ostream* os) { *os << c.name; }

class ModeSearchFinds : public ::testing::TestWithParam<FoundCase> {};

TEST_P(ModeSearchFinds, SetsTheFirstExactMatch) {
    const FoundCase& c = GetParam();
    TestReset(c.config);
    // The parameter is const and the mode set takes variables by reference, so it gets local
    // copies; the checks further down show whether it wrote to them.
    int16_t width = c.width, height = c.height, bits = c.bits;
    SetGraphicsMode(width, height, bits);
    EXPECT_EQ(VbeCurrentMode(), c.expectMode);
    auto display = MachineDisplayState();
    EXPECT_TRUE(display.graphics);
    EXPECT_EQ(display.mode, c.expectMode);
    EXPECT_EQ(GetScreenWidth(), c.width);
    EXPECT_EQ(GetScreenHeight(), c.height);
    EXPECT_EQ(GetBitsPerPixel(), c.bits);
    // The caller's variables are left as they were.
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    EXPECT_EQ(bits, c.bits);
    // The 8 x 16 font follows every search.
    EXPECT_EQ(GraphicsState.FontHeight, 16);
}

// The mode number decides, not the listed order. In the first case 800 x 600 x 32 is asked for:
// 0x130 has the size but only 16 bits, and 0x140 beats 0x150 although it is listed after it. In
// the second, 0x110 says 16 bits but its masks add up to 5 + 5 + 5 = 15, so the search goes on to
// 0x111. Mode 0x13 is expected only where 320 x 200 x 8 is asked for and no listed mode fits.
INSTANTIATE_TEST_SUITE_P(
    Adapters, ModeSearchFinds,
    ::testing::Values(
        FoundCase{"LowerNumberOfTwoEqualModesWins",
                  ConfigWithModes({MachineMakeMode(0x150, 800, 600, 32), MachineMakeMode(0x140, 800, 600, 32),
                                   MachineMakeMode(0x130, 800, 600, 16)}),
                  800, 600, 32, 0x140},
        FoundCase{"SixteenBitsRefuseFiveFiveFiveReportedAsSixteen",
                  ConfigWithModes({ModeWithMasks(0x110, 640, 480, 16, 5, 5, 5), MachineMakeMode(0x111, 640, 480, 16)}),
                  640, 480, 16, 0x111},
        FoundCase{"FifteenBitsNeedBitsPerPixelFifteen",
                  ConfigWithModes({ModeWithMasks(0x110, 640, 480, 16, 5, 5, 5), MachineMakeMode(0x120, 640, 480, 15)}),
                  640, 480, 15, 0x120},
        FoundCase{"TwentyFourBitsNeedEightBitMasks",
                  ConfigWithModes({ModeWithMasks(0x112, 640, 480, 24, 6, 6, 6), MachineMakeMode(0x113, 640, 480, 24)}),
                  640, 480, 24, 0x113},
        FoundCase{"EightBitsRefusePlanarModels",
                  ConfigWithModes({ModeWithMemoryModel(0x101, 640, 480, 8, MEMORY_MODEL_PLANAR),
                                   MachineMakeMode(0x102, 640, 480, 8)}),
                  640, 480, 8, 0x102},
        FoundCase{"EightBitsTakeModelsAbovePacked",
                  ConfigWithModes({ModeWithMemoryModel(0x105, 640, 480, 8, MEMORY_MODEL_DIRECT)}), 640, 480, 8, 0x105},
        FoundCase{"SizeMustMatchExactly",
                  ConfigWithModes({MachineMakeMode(0x101, 640, 481, 32), MachineMakeMode(0x102, 641, 480, 32),
                                   MachineMakeMode(0x103, 640, 480, 32)}),
                  640, 480, 32, 0x103},
        FoundCase{"ModeFourHundredIsTheLastProbed", ConfigWithModes({MachineMakeMode(0x400, 1024, 768, 32)}), 1024,
                  768, 32, 0x400},
        FoundCase{"VesaModeOfThreeTwentyByTwoHundredBeatsModeThirteen",
                  ConfigWithModes({MachineMakeMode(0x150, 320, 200, 8)}), 320, 200, 8, 0x150},
        FoundCase{"NoThreeTwentyByTwoHundredModeFallsBackToThirteen",
                  ConfigWithModes({MachineMakeMode(0x101, 640, 480, 8)}), 320, 200, 8, 0x13}),
    [](const ::testing::TestParamInfo<FoundCase>& info) { return std::string(info.param.name); });

// The adapter's one listed mode is 640 pixels wide, so a line length of 320 shows that the mode
// information is not the one belonging to 0x101.
TEST(ModeSearch, ModeThirteenGetsItsOwnModeInformation) {
    TestReset(ConfigWithModes({MachineMakeMode(0x101, 640, 480, 8)}));
    int16_t width = 320, height = 200, bits = 8;
    SetGraphicsMode(width, height, bits);
    EXPECT_EQ(GetBytesPerLine(), 320);
    EXPECT_EQ(ReadLe8(GraphicsState.ModeInfo, MI_NUMBER_OF_IMAGE_PAGES), 0);
    // The last pixel of the screen: 199 * 320 + 319 = 63,999, the final byte of the 64,000 the
    // mode shows at one byte per pixel.
    PutPixel(319, 199, 0x2A);
    EXPECT_EQ(MachineVideoMemory()[199 * 320 + 319], 0x2A);
}

TEST(PixelFormatCode, FollowsTheRequestedDepth) {
    struct Case {
        int16_t bits;
        PixelFormatCode code;
        int16_t bytesPerPixel;
    };
    // The code does not rise with the depth: 32 bits has 3 and 24 bits has 4. Depths 15 and 16
    // both take two bytes, so the byte count alone cannot tell them apart.
    const Case cases[] = {{8, 0, 1}, {15, 1, 2}, {16, 2, 2}, {32, 3, 4}, {24, 4, 3}};
    for (const Case& c : cases) {
        TestReset(MachineConfig{});
        int16_t width = 640, height = 480, bits = c.bits;
        SetGraphicsMode(width, height, bits);
        EXPECT_EQ(GetPixelFormatCode(), c.code) << c.bits;
        EXPECT_EQ(GraphicsState.BytesPerPixel, c.bytesPerPixel) << c.bits;
        EXPECT_EQ(GetBitsPerPixel(), c.bits);
    }
}

TEST(PixelFormatCode, UnknownDepthChangesNothing) {
    TestReset(MachineConfig{});
    EXPECT_EQ(GetPixelFormatCode(), 0);
    // Depth 24 goes first: its code 4 differs from the 0 after a reset, so a refused depth that
    // cleared the format would be noticed.
    int16_t bits = 24;
    SelectPixelFormat(bits);
    for (int16_t other : {0, 4, 12, 31, -1}) {
        bits = other;
        SelectPixelFormat(bits);
        EXPECT_EQ(GetPixelFormatCode(), 4) << other;
        EXPECT_EQ(GraphicsState.BytesPerPixel, 3) << other;
        // The refused depth itself stays in the caller's variable; a failed mode search, by
        // contrast, turns 12 into -1.
        EXPECT_EQ(bits, other);
    }
}

// The index counts usable modes only, by number and not by listing: 0x100, 0x102, 0x11A and 0x400
// get 0 to 3. Mode 0x101 is skipped without using up an index, so index 1 is already 0x102.
TEST(DescribeMode, NamesUsableModesInAscendingNumber) {
    TestReset(ConfigWithModes({
        MachineMakeMode(0x11A, 1280, 1024, 16),
        MachineMakeMode(0x100, 640, 400, 8),
        MachineMakeMode(0x101, 640, 480, 12),  // no depth the toolkit knows: not counted
        MachineMakeMode(0x102, 800, 600, 4),
        MachineMakeMode(0x400, 320, 200, 32),
        MachineMakeMode(0x401, 320, 240, 32),  // beyond the probed range
    }));
    struct Case {
        int16_t index;
        const char* text;
    };
    // Index 4 is the first past the end and -1 lies before the start; an index without a mode
    // gives an empty text and does not end the program.
    const Case cases[] = {
        {0, "640x400 8 Bits (100h)"}, {1, "800x600 4 Bits (102h)"}, {2, "1280x1024 16 Bits (11Ah)"},
        {3, "320x200 32 Bits (400h)"}, {4, ""}, {100, ""}, {-1, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(DescribeMode(c.index), c.text) << c.index;
}

TEST(DescribeMode, DefaultAdapterStartsWithItsFirstStandardMode) {
    TestReset(MachineConfig{});
    // The text depends on the default adapter's mode list, so only its shape is checked: a depth,
    // then the mode number in brackets ending in h.
    std::string first = DescribeMode(0);
    EXPECT_FALSE(first.empty());
    EXPECT_NE(first.find(" Bits ("), std::string::npos);
    EXPECT_EQ(first.substr(first.size() - 2), "h)");
}

// Each preset: its size, the caller's depth, and the font it leaves selected.
TEST(Presets, SetTheirSizeAndFont) {
    struct Preset {
        void (*enter)(int16_t&);
        int16_t width, height, fontHeight;
    };
    // The font does not follow the height alone: 320 x 400 gets 8 lines, while the lower 400 x 300
    // and 640 x 350 get 16.
    const Preset presets[] = {
        {SetMode320x200, 320, 200, 8},     {SetMode320x240, 320, 240, 8},     {SetMode320x400, 320, 400, 8},
        {SetMode320x480, 320, 480, 16},    {SetMode400x300, 400, 300, 16},    {SetMode512x384, 512, 384, 16},
        {SetMode640x350, 640, 350, 16},    {SetMode640x400, 640, 400, 16},    {SetMode640x480, 640, 480, 16},
        {SetMode720x480, 720, 480, 16},    {SetMode720x576, 720, 576, 16},    {SetMode800x600, 800, 600, 16},
        {SetMode1024x768, 1024, 768, 16},  {SetMode1152x864, 1152, 864, 16},  {SetMode1280x960, 1280, 960, 16},
        {SetMode1280x1024, 1280, 1024, 16}, {SetMode1600x1200, 1600, 1200, 16}, {SetMode1920x1080, 1920, 1080, 16},
        {SetMode1920x1200, 1920, 1200, 16}, {SetMode1920x1440, 1920, 1440, 16}, {SetMode2048x1536, 2048, 1536, 16},
    };
    for (const Preset& preset : presets) {
        TestReset(MachineConfig{});
        // The default adapter has to offer each of these sizes at 32 bits, or the test cannot
        // pass.
        int16_t bits = 32;
        preset.enter(bits);
        auto display = MachineDisplayState();
        EXPECT_EQ(display.width, preset.width);
        EXPECT_EQ(display.height, preset.height);
        EXPECT_EQ(display.bitsPerPixel, 32) << preset.width << "x" << preset.height;
        EXPECT_EQ(GetScreenWidth(), preset.width);
        EXPECT_EQ(GetScreenHeight(), preset.height);
        EXPECT_EQ(GraphicsState.FontHeight, preset.fontHeight) << preset.width << "x" << preset.height;
        EXPECT_EQ(bits, 32);
    }
}

}  // namespace
