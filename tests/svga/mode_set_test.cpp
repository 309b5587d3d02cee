// What a mode set leaves in the kernel, the mouse driver and the adapter.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "svga_test_support.h"

namespace {

void ExpectMouseSetUpFor(int16_t width, int16_t height) {
    EXPECT_EQ(MachineMouseHandlerMask(), MOUSE_EVENT_ALL);
    int16_t minX, maxX, minY, maxY;
    MachineMouseRange(minX, maxX, minY, maxY);
    EXPECT_EQ(minX, 0);
    EXPECT_EQ(maxX, width);
    EXPECT_EQ(minY, 0);
    EXPECT_EQ(maxY, height);
}

void ExpectFullScreenClip(int16_t width, int16_t height) {
    EXPECT_EQ(GraphicsState.ClipLeft, 0);
    EXPECT_EQ(GraphicsState.ClipTop, 0);
    EXPECT_EQ(GraphicsState.ClipRight, width);
    EXPECT_EQ(GraphicsState.ClipBottom, height);
}

// Leaves every field a mode set reinitialises away from its reset value,
// in a mode with a second page.
void DisturbModeState() {
    ASSERT_GE(GetPageCount(), 1);
    ASSERT_TRUE(SetDisplayedPage(1));
    SetDrawOrigin(3, 480);
    ASSERT_NE(GraphicsState.DisplayStartY, 0);
    SetClipRect(10, 10, 20, 20);
    CursorShapeStale = 0;
    MouseDriverSetRangeX(5, 6);
    MouseDriverSetHandler(0, MouseEventHandler);
}

void ExpectModeStateFresh(int16_t width, int16_t height) {
    EXPECT_EQ(CursorShapeStale, 1);
    EXPECT_EQ(GraphicsState.OriginX, 0);
    EXPECT_EQ(GraphicsState.OriginY, 0);
    EXPECT_EQ(GraphicsState.DisplayStartX, 0);
    EXPECT_EQ(GraphicsState.DisplayStartY, 0);
    ExpectFullScreenClip(width, height);
    ExpectMouseSetUpFor(width, height);
}

TEST(SetModeNumber, EntersTheModeAndReinitialisesTheState) {
    TestReset(MachineConfig{});
    int16_t bits = 32;
    SelectPixelFormat(bits);
    SetModeNumber(0x101);
    DisturbModeState();
    SetModeNumber(0x112);  // 640 x 480 x 24/32 in the standard numbering
    EXPECT_EQ(MachineDisplayState().mode, 0x112);
    EXPECT_EQ(GetScreenWidth(), 640);
    ExpectModeStateFresh(640, 480);
    // The pixel format chosen before stays.
    EXPECT_EQ(GetPixelFormatCode(), PIXEL_FORMAT_32);
}

TEST(SetModeNumber, TheCurrentModeIsNotSetAgainButTheStateIs) {
    TestReset(MachineConfig{});
    int16_t width = 800, height = 600, bits = 16;
    SetGraphicsMode(width, height, bits);
    uint16_t mode = VbeCurrentMode();
    // A pixel the BIOS would wipe if it set the mode again.
    PutPixel(5, 5, 0x1F);
    DisturbModeState();

    uint32_t calls = MachineBiosCallCount();
    SetModeNumber(mode);
    // Only the mode information and the current-mode query.
    EXPECT_EQ(MachineBiosCallCount() - calls, 2u);
    EXPECT_EQ(GetPixel(5, 5), 0x1F);
    ExpectModeStateFresh(800, 600);
}

TEST(SetModeNumber, ANewModeGoesThroughModeTwelve) {
    TestReset(MachineConfig{});
    uint32_t calls = MachineBiosCallCount();
    SetModeNumber(0x101);
    // Mode information, current mode, 12h by VBE and by the BIOS, then the mode.
    EXPECT_EQ(MachineBiosCallCount() - calls, 5u);
    EXPECT_EQ(MachineDisplayState().mode, 0x101);
}

TEST(SetModeNumber, DrawingAfterASecondModeSetReachesItsBank) {
    TestReset(MachineConfig{});
    int16_t width = 640, height = 480, bits = 32;
    SetGraphicsMode(width, height, bits);
    PutPixel(0, 479, 0x123456);  // leaves the window on the screen's last bank
    width = 800, height = 600;
    SetGraphicsMode(width, height, bits);  // the adapter puts its window back at 0
    PutPixel(0, 479, 0x654321);
    const uint32_t address = 479u * GetBytesPerLine();
    const uint8_t* memory = MachineVideoMemory();
    EXPECT_EQ(memory[address] | memory[address + 1] << 8 | memory[address + 2] << 16, 0x654321);
    EXPECT_EQ(GetPixel(0, 479), 0x654321);
}

TEST(SetModeNumber, ModeThirteenKeepsTheWindowShift) {
    MachineConfig config;
    config.windowGranularityKb = 8;
    TestReset(config);
    SetModeNumber(0x101);
    ASSERT_EQ(GraphicsState.WindowShift, 3);
    DisturbModeState();
    SetModeNumber(0x13);
    EXPECT_EQ(MachineDisplayState().mode, 0x13);
    EXPECT_EQ(GraphicsState.WindowShift, 3);
    EXPECT_EQ(GetBytesPerLine(), 320);
    EXPECT_EQ(GetBitsPerPixel(), 8);
    ExpectModeStateFresh(320, 200);

    uint32_t calls = MachineBiosCallCount();
    SetModeNumber(0x13);
    EXPECT_EQ(MachineBiosCallCount() - calls, 1u);  // the current-mode query only
}

TEST(SetModeNumber, AModeTheAdapterLacksLeavesAnEmptyScreen) {
    TestReset(MachineConfig{});
    int16_t width = 640, height = 480, bits = 32;
    SetGraphicsMode(width, height, bits);
    SetModeNumber(0x3AB);
    // Nothing of the last mode's information survives into the new state.
    EXPECT_EQ(GetScreenWidth(), 0);
    EXPECT_EQ(GetScreenHeight(), 0);
    ExpectFullScreenClip(0, 0);
    PutPixel(0, 0, 0xFFFFFF);
    EXPECT_EQ(GetPixel(0, 0), -1);
}

// The window shift for every granularity, seen where a pixel past the first
// bank lands in video memory.
TEST(SetModeNumber, WindowShiftFollowsTheGranularity) {
    struct Case {
        uint16_t granularityKb;
        uint16_t shift;
    };
    const Case cases[] = {{64, 0}, {32, 1}, {16, 2}, {8, 3}, {4, 4}, {2, 5}, {1, 6}};
    for (const Case& c : cases) {
        MachineConfig config;
        config.windowGranularityKb = c.granularityKb;
        TestReset(config);
        int16_t width = 640, height = 480, bits = 32;
        SetGraphicsMode(width, height, bits);
        EXPECT_EQ(GraphicsState.WindowShift, c.shift) << c.granularityKb;
        // Row 100 begins at byte 256,000: bank 3, offset 59,392.
        PutPixel(1, 100, 0x123456);
        const uint8_t* pixel = MachineVideoMemory() + 100 * 2560 + 4;
        EXPECT_EQ(pixel[0], 0x56) << c.granularityKb;
        EXPECT_EQ(pixel[1], 0x34) << c.granularityKb;
        EXPECT_EQ(pixel[2], 0x12) << c.granularityKb;
        EXPECT_EQ(GetPixel(1, 100), 0x123456) << c.granularityKb;
    }
}

// A granularity that no halving of 64 reaches still ends, at the largest power of two below it.
TEST(SetModeNumber, OddGranularitiesEndTheShiftCount) {
    struct Case {
        uint16_t granularityKb;
        uint16_t shift;
    };
    const Case cases[] = {{3, 5}, {5, 4}, {12, 3}, {48, 1}, {63, 1}};
    for (const Case& c : cases) {
        MachineConfig config;
        config.windowGranularityKb = c.granularityKb;
        TestReset(config);
        SetModeNumber(0x101);
        EXPECT_EQ(GraphicsState.WindowShift, c.shift) << c.granularityKb;
        // Drawing over the whole screen stays inside what the window shows.
        FillBox(0, 0, 639, 479, 7);
    }
}

TEST(RestoreTextMode, ReturnsToEightyColumnsWithoutTheHandler) {
    TestReset(MachineConfig{});
    int16_t width = 1024, height = 768, bits = 8;
    SetGraphicsMode(width, height, bits);
    ASSERT_TRUE(MachineDisplayState().graphics);
    RestoreTextMode();
    auto display = MachineDisplayState();
    EXPECT_FALSE(display.graphics);
    EXPECT_EQ(display.textColumns, 80);
    EXPECT_EQ(MachineMouseHandlerMask(), 0);
    MachineMouseMoveTo(100, 100);
    EXPECT_EQ(MouseX(), 0);
}

}  // namespace
