// The demonstration at every depth the command line offers: the mode of that
// depth, and the same forms as at 32 bits, each colour the mode's own
// equivalent (at 8 bits the nearest entry of the default palette).
#include <gtest/gtest.h>

#include <vector>

#include "demo/options.h"
#include "e2e/demo_run.h"
#include "kernel/kernel.h"

namespace {

class DepthTest : public DemoRunTest {
protected:
    // The screen right after start-up at this depth, without the pointer.
    void StartAt(int16_t depth) {
        DemoCommandLine.depth = depth;
        Start();
        HideCursor();
    }
};

TEST_F(DepthTest, TheProgramsColoursBecomeTheModesOwn) {
    struct ColourCase {
        int16_t depth;
        uint32_t rgb;
        ColourValue expected;
    } cases[] = {
        {8, 0x808080, 25},   // the grey ramp's 32, 32, 32
        {8, 0x3C3C3C, 20},   // its 14, 14, 14
        {8, 0xFFFFFF, 15},   // bright white, the first of the two whites
        {8, 0x0000FF, 32},   // the colour wheel's blue
        {8, 0x000000, 0},
        {15, 0x808080, 0x101010},
        {16, 0x808080, 0x102010},
        {16, 0x3C3C3C, 0x070F07},
        {24, 0x3C3C3C, 0x3C3C3C},
        {32, 0x0000FF, 0x0000FF},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.depth << " bits, " << std::hex << c.rgb);
        StartAt(c.depth);
        EXPECT_EQ(GetBitsPerPixel(), c.depth);
        EXPECT_EQ(DemoColourForMode(c.rgb), c.expected);
    }
}

TEST_F(DepthTest, EveryDepthShowsTheFormsAsAt32Bits) {
    StartAt(32);
    const std::vector<uint32_t> reference = Region(0, 0, 640, 480);
    for (int16_t depth : {8, 15, 16, 24}) {
        SCOPED_TRACE(::testing::Message() << depth << " bits");
        StartAt(depth);
        // Each pixel as the mode stores the colour the 32-bit screen shows there.
        EXPECT_TRUE(ScreenMatches({0, 0, 640, 480}, [&](int x, int y) {
            const uint32_t rgb = reference[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)] & 0xFFFFFF;
            const ColourValue colour = DemoColourForMode(rgb);
            return depth == 8 ? static_cast<uint32_t>(colour)
                              : RgbToPixel(static_cast<int16_t>(rgb >> 16), static_cast<int16_t>(rgb >> 8 & 0xFF),
                                           static_cast<int16_t>(rgb & 0xFF));
        }));
    }
}

}  // namespace
