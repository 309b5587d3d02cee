// Pixel formats, colour conversions, the clip rectangle, and bank switching
// through the 64 KB window, read back from video memory.
#include <gtest/gtest.h>

#include "kernel/kernel.h"
#include "kernel/kernel_machine.h"
#include "platform/machine.h"

namespace {

struct PackCase {
    int bits;
    ColourValue colour;
    uint32_t stored;     // the pixel's bytes in video memory, little-endian
    ColourValue readBack;
};

// Components in the mode's own widths; 32 bits keep the fourth byte 0.
const PackCase PACK_CASES[] = {
    {8, 0x12345, 0x45, 0x45},
    {15, 0x1F1F1F, 0x7FFF, 0x1F1F1F},
    {15, 0x0A1405, 10 * 1024 + 20 * 32 + 5, 0x0A1405},
    {16, 0x1F3F1F, 0xFFFF, 0x1F3F1F},
    {16, 0x0A2805, 10 * 2048 + 40 * 32 + 5, 0x0A2805},
    {24, 0x123456, 0x123456, 0x123456},
    {32, 0x123456, 0x00123456, 0x123456},
    {32, 0xFFFFFF, 0x00FFFFFF, 0xFFFFFF},
};

TEST(PixelFormat, PutPixelPacksAndGetPixelUnpacks) {
    for (const PackCase& c : PACK_CASES) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, colour " << std::hex << c.colour);
        EnterTestMode(c.bits, 640, 480);
        PutPixel(17, 9, c.colour);
        EXPECT_EQ(VideoPixel(17, 9), c.stored);
        EXPECT_EQ(GetPixel(17, 9), c.readBack);
        EXPECT_EQ(VideoPixel(18, 9), 0u) << "the next pixel is untouched";
    }
}

TEST(PixelFormat, UnpackingReadsTheTopBitOfA15BitWordAsRed32) {
    EnterTestMode(15, 640, 480);
    SetVideoPixel(3, 4, 0x8000);
    EXPECT_EQ(GetPixel(3, 4), 0x200000);
    EXPECT_EQ(PixelToColour(0x8000), 0x200000);
}

TEST(PixelFormat, ThirtyTwoBitGetPixelReturnsTheFourthByte) {
    EnterTestMode(32, 640, 480);
    SetVideoPixel(3, 4, 0xAB102030);
    EXPECT_EQ(static_cast<uint32_t>(GetPixel(3, 4)), 0xAB102030u);
}

struct ConversionCase {
    int bits;
    int16_t r, g, b;
    ColourValue colour;  // RgbToColour
    uint32_t pixel;      // RgbToPixel
    int16_t backR, backG, backB;  // ColourToRgb of colour
};

const ConversionCase CONVERSION_CASES[] = {
    {8, 0x111, 0x122, 0x133, 0x112233, 0x33, 0x11, 0x22, 0x33},
    {15, 255, 128, 64, 0x1F1008, (31 << 10) | (16 << 5) | 8, 248, 128, 64},
    {16, 255, 128, 64, 0x1F2008, (31 << 11) | (32 << 5) | 8, 248, 128, 64},
    {24, 255, 128, 64, 0xFF8040, 0xFF8040, 255, 128, 64},
    {32, 255, 128, 64, 0xFF8040, 0xFF8040, 255, 128, 64},
};

TEST(PixelFormat, ColourConversionsFollowTheModeWidths) {
    for (const ConversionCase& c : CONVERSION_CASES) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits");
        EnterTestMode(c.bits, 320, 200);
        EXPECT_EQ(RgbToColour(c.r, c.g, c.b), c.colour);
        EXPECT_EQ(RgbToPixel(c.r, c.g, c.b), c.pixel);
        EXPECT_EQ(PixelToColour(c.pixel), c.bits == 8 ? static_cast<ColourValue>(c.pixel) : c.colour);
        int16_t red, green, blue;
        ColourToRgb(c.colour, red, green, blue);
        EXPECT_EQ(red, c.backR);
        EXPECT_EQ(green, c.backG);
        EXPECT_EQ(blue, c.backB);
    }
}

TEST(PixelFormat, ColourToRgbReducesModulo256) {
    EnterTestMode(15, 320, 200);
    int16_t red, green, blue;
    ColourToRgb(0x3F2010, red, green, blue);  // red 63 (bit 15 set) x 8 = 504
    EXPECT_EQ(red, 504 % 256);
    EXPECT_EQ(green, 0);
    EXPECT_EQ(blue, 128);
}

TEST(PixelFormat, SetPixelFormatCodes) {
    struct {
        PixelFormatCode code;
        int16_t bytes;
        uint8_t shift;
    } const cases[] = {{0, 1, 0}, {1, 2, 1}, {2, 2, 1}, {3, 4, 2}, {4, 3, 1}, {0x103, 4, 2}};
    for (const auto& c : cases) {
        KernelReset();
        SetPixelFormat(c.code);
        EXPECT_EQ(GraphicsState.BytesPerPixel, c.bytes) << c.code;
        EXPECT_EQ(GraphicsState.PixelShift, c.shift) << c.code;
    }
    SetPixelFormat(PIXEL_FORMAT_24);
    SetPixelFormat(7);
    EXPECT_EQ(GraphicsState.BytesPerPixel, 3);
    EXPECT_EQ(GraphicsState.PixelShift, 1);
    EXPECT_EQ(GraphicsState.PixelFormat, PIXEL_FORMAT_24);
}

TEST(ClipRect, ClampsToTheScreenAndSortsTheEdges) {
    EnterTestMode(8, 640, 480);
    struct {
        int16_t x1, y1, x2, y2;
        int16_t left, top, right, bottom;
    } const cases[] = {
        {-5, -5, 5000, 5000, 0, 0, 640, 480},
        {100, 80, 10, 20, 10, 20, 100, 80},
        {700, 500, 650, 490, 640, 480, 640, 480},
        {3, 4, 3, 4, 3, 4, 3, 4},
    };
    for (const auto& c : cases) {
        SetClipRect(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(GraphicsState.ClipLeft, c.left);
        EXPECT_EQ(GraphicsState.ClipTop, c.top);
        EXPECT_EQ(GraphicsState.ClipRight, c.right);
        EXPECT_EQ(GraphicsState.ClipBottom, c.bottom);
    }
}

// What code that draws for itself saves comes back exactly, the raw key
// too; a clip saved on a larger screen comes back cut to this one.
TEST(DrawState, RestoreBringsBackWhatSaveTook) {
    EnterTestMode(16, 640, 480);
    SetClipRect(10, 20, 300, 400);
    SetDrawOrigin(0, 480);
    SetTransparentPixel(0xFF);  // SetTransparentColour would pack it
    SetTranslucency(77);
    const DrawState saved = SaveDrawState();
    SetClipRect(0, 0, 640, 480);
    SetDrawOrigin(0, 0);
    SetTransparentColour(-1);
    SetTranslucency(0);
    RestoreDrawState(saved);
    EXPECT_EQ(GraphicsState.ClipLeft, 10);
    EXPECT_EQ(GraphicsState.ClipTop, 20);
    EXPECT_EQ(GraphicsState.ClipRight, 300);
    EXPECT_EQ(GraphicsState.ClipBottom, 400);
    EXPECT_EQ(GraphicsState.OriginY, 480);
    EXPECT_EQ(GraphicsState.TransparentColour, 0xFF);
    EXPECT_EQ(GraphicsState.TranslucencyLevel, 77);

    EnterTestMode(16, 320, 200);
    RestoreDrawState(saved);
    EXPECT_EQ(GraphicsState.ClipRight, 300);
    EXPECT_EQ(GraphicsState.ClipBottom, 200);
}

TEST(ClipRect, PixelsOutsideAreSkippedAndReadAsMinusOne) {
    EnterTestMode(32, 640, 480);
    SetVideoPixel(5, 5, 0x123456);
    SetClipRect(10, 10, 20, 20);
    EXPECT_EQ(GetPixel(5, 5), -1) << "on the screen, outside the clip rectangle";
    EXPECT_EQ(GetPixel(20, 10), -1) << "the right edge is exclusive";
    EXPECT_EQ(GetPixel(10, 20), -1) << "the bottom edge is exclusive";
    PutPixel(5, 5, 0xFFFFFF);
    PutPixel(20, 15, 0xFFFFFF);
    PutPixel(-1, -1, 0xFFFFFF);
    EXPECT_EQ(VideoPixel(5, 5), 0x123456u);
    EXPECT_EQ(VideoPixel(20, 15), 0u);
    PutPixel(19, 19, 0xABCDEF);
    EXPECT_EQ(GetPixel(19, 19), 0xABCDEF);
}

TEST(Banks, ATwentyFourBitPixelAtOffset65534IsSplitAcrossTwoBanks) {
    EnterTestMode(24, 640, 480);
    int x, y;
    PixelAtBankOffset(1, 65534, 640, x, y);  // 3 x 43690 = 131070: bank 1, offset 65534
    ASSERT_EQ(TestAddress(x, y), 131070u);
    const uint32_t windowCalls = MachineWindowCallCount();
    PutPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), 0x112233);
    // Two bytes in bank 1, then the switch, then red in bank 2: two moves of both windows.
    EXPECT_EQ(MachineWindowCallCount() - windowCalls, 4u);
    EXPECT_EQ(MachineWindowPosition(0), 2);
    const uint8_t* memory = MachineVideoMemory();
    EXPECT_EQ(memory[131070], 0x33);
    EXPECT_EQ(memory[131071], 0x22);
    EXPECT_EQ(memory[131072], 0x11);
    EXPECT_EQ(GetPixel(static_cast<int16_t>(x), static_cast<int16_t>(y)), 0x112233);
}

TEST(Banks, TwentyFourBitPixelsAtEveryOffsetNearTheWindowEnd) {
    // Offsets 65533 (fits), 65534 and 65535 (split) in banks 1, 2 and 0.
    EnterTestMode(24, 640, 480);
    for (uint32_t bank : {0u, 1u, 2u, 3u}) {
        for (uint32_t back = 1; back <= 3; ++back) {
            const uint32_t address = (bank + 1) * 65536 - back;
            if (address % 3 != 0) continue;
            const int x = static_cast<int>((address / 3) % 640), y = static_cast<int>((address / 3) / 640);
            const ColourValue colour = static_cast<ColourValue>(0x102030 + bank * 0x10101 + back);
            PutPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), colour);
            EXPECT_EQ(VideoPixel(x, y), static_cast<uint32_t>(colour)) << bank << " " << back;
            EXPECT_EQ(GetPixel(static_cast<int16_t>(x), static_cast<int16_t>(y)), colour);
        }
    }
}

TEST(Banks, PaddedScanLinesSplitWordsAndDoublewordsToo) {
    // A pitch that is no multiple of the pixel size lets any pixel run past
    // the window end; it is written byte by byte like a 24-bit one.
    for (int bits : {15, 16, 32}) {
        SCOPED_TRACE(bits);
        const int bytes = BytesForBits(bits);
        EnterTestMode(bits, 640, 480, 64, static_cast<uint16_t>(640 * bytes + 1));
        int straddling = 0;
        for (int y = 0; y < 480; ++y) {
            const uint32_t rowStart = static_cast<uint32_t>(y) * TestPitch();
            const uint32_t toEnd = (rowStart / 65536 + 1) * 65536 - rowStart;
            if (toEnd >= static_cast<uint32_t>(640 * bytes) || toEnd % bytes == 0) continue;
            const int x = static_cast<int>(toEnd / bytes);  // the pixel across the boundary
            const ColourValue colour = bits == 32 ? 0xA1B2C3 : 0x0A0B0C;
            PutPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), colour);
            EXPECT_EQ(GetPixel(static_cast<int16_t>(x), static_cast<int16_t>(y)), colour);
            EXPECT_EQ(VideoPixel(x, y), TestPixelValue(bits, colour));
            ++straddling;
        }
        EXPECT_GT(straddling, 0);
    }
}

TEST(Banks, EveryPowerOfTwoGranularityPlacesTheWindowOnTheBank) {
    for (uint16_t granularity : {1, 2, 4, 8, 16, 32, 64}) {
        SCOPED_TRACE(granularity);
        EnterTestMode(32, 1280, 1024, granularity);
        // Bank 5, offset 100: row 64, pixel 25 at 5120 bytes a row.
        ASSERT_EQ(TestAddress(25, 64), 5u * 65536 + 100);
        uint32_t calls = MachineWindowCallCount();
        PutPixel(25, 64, 0x445566);
        EXPECT_EQ(MachineWindowCallCount() - calls, 2u) << "window A and window B";
        EXPECT_EQ(MachineWindowPosition(0), 5 * (64 / granularity));
        EXPECT_EQ(MachineWindowPosition(1), 5 * (64 / granularity));
        EXPECT_EQ(GraphicsState.WindowPosition, 5 * (64 / granularity));
        EXPECT_EQ(VideoPixel(25, 64), 0x445566u);
        calls = MachineWindowCallCount();
        PutPixel(26, 64, 0x778899);
        EXPECT_EQ(GetPixel(25, 64), 0x445566);
        EXPECT_EQ(MachineWindowCallCount() - calls, 0u) << "same bank: no BIOS call";
    }
}

// A fine granularity only changes the position numbers: a whole-screen fill
// moves both windows once per 64 KB it enters, as at 64 KB.
TEST(Banks, AWholeScreenFillMovesTheWindowOncePer64KbAtAnyGranularity) {
    for (uint16_t granularity : {1, 4, 64}) {
        SCOPED_TRACE(granularity);
        EnterTestMode(32, 1280, 1024, granularity);
        const uint32_t calls = MachineWindowCallCount();
        FillBox(0, 0, 1279, 1023, 0x102030);
        // 80 banks of 64 KB; the window starts on the first.
        EXPECT_EQ(MachineWindowCallCount() - calls, 2u * 79);
        EXPECT_EQ(MachineWindowPosition(0), 79 * (64 / granularity));
    }
}

TEST(Banks, SelectBankSkipsTheCallWhenThePositionIsUnchanged) {
    EnterTestMode(8, 640, 480, 4);
    const uint32_t calls = MachineWindowCallCount();
    SelectBank(0);
    EXPECT_EQ(MachineWindowCallCount(), calls);
    SelectBank(3);
    EXPECT_EQ(MachineWindowCallCount(), calls + 2);
    EXPECT_EQ(GraphicsState.WindowPosition, 48);
    SelectBank(3);
    EXPECT_EQ(MachineWindowCallCount(), calls + 2);
}

TEST(Banks, AGranularityThatIsNoPowerOfTwoStaysInsideTheWindow) {
    // 48 KB: the mode set takes the shift of 32 KB. Banks then do not line up
    // with video memory, but every access goes through the 64 KB window, and
    // what is written reads back through the same window.
    EnterTestMode(32, 1280, 1024, 48);
    ASSERT_EQ(GraphicsState.WindowShift, 1);
    for (int y = 0; y < 1024; y += 97) {
        PutPixel(1279, static_cast<int16_t>(y), 0x010203 * (y % 50 + 1));
        EXPECT_EQ(GetPixel(1279, static_cast<int16_t>(y)), 0x010203 * (y % 50 + 1));
    }
    FillBox(0, 0, 1279, 1023, 0x00FF00);
}

}  // namespace
