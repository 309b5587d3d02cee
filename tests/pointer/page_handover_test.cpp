// ShowPage hands the pointer over: drawn on the new page before the adapter
// shows it, erased from the old one once the next retrace has begun.
#include <gtest/gtest.h>

#include "pointer_screen.h"

namespace {

constexpr uint64_t FRAME_MICROS = 1000000 / 60;
// The retrace bit is set in the last 5 percent of each frame.
constexpr uint64_t RETRACE_START_MICROS = FRAME_MICROS - FRAME_MICROS * 5 / 100;

class PageHandOver : public ::testing::Test {
protected:
    PointerScreen screen;
    std::vector<uint8_t> page0, page1;

    void SetUp() override {
        screen.Enter(640, 480, 32);
        ASSERT_GE(GetPageCount(), 1);
        screen.FillPattern(0);
        screen.FillPattern(1);
        page0 = screen.Snapshot(0);
        page1 = screen.Snapshot(1);
    }
};

TEST_F(PageHandOver, LeavesTheOldPageWithoutAPointer) {
    MachineMouseMoveTo(200, 100);
    ShowCursor();
    SetTranslucency(200);
    SetTransparentColour(0x123456);
    SetActivePage(1);
    const uint16_t originY = GraphicsState.OriginY;

    ShowPage(1);
    EXPECT_EQ(MachineDisplayState().startY, 480);
    EXPECT_TRUE(screen.Shows(page0, 0));
    EXPECT_EQ(CursorDrawn, 1);
    EXPECT_EQ(CursorAtX, 200);
    EXPECT_EQ(CursorAtY, 100);
    // On the new page the arrow is drawn, over the pattern at the application's level.
    EXPECT_NE(screen.RawPixel(200, 100, 1), screen.RawPixelIn(page1, 200, 100));
    // Everything the hand-over overrode is back.
    EXPECT_EQ(GraphicsState.OriginY, originY);
    EXPECT_EQ(GraphicsState.TranslucencyLevel, 200);
    EXPECT_EQ(GraphicsState.TransparentColour, 0x123456);

    HideCursor();
    EXPECT_TRUE(screen.Shows(page1, 1));
    EXPECT_TRUE(screen.Shows(page0, 0));
}

TEST_F(PageHandOver, FollowsTheMouseToTheNewPageAndBack) {
    MachineMouseMoveTo(20, 30);
    ShowCursor();
    // The driver's position changed without an event: the new page shows it there.
    MouseDriverSetPosition(300, 200);
    ShowPage(1);
    EXPECT_EQ(CursorAtX, 300);
    EXPECT_EQ(CursorAtY, 200);
    EXPECT_TRUE(screen.Shows(page0, 0));
    EXPECT_EQ(screen.RawPixel(300, 200, 1), 0u);

    ShowPage(0);
    EXPECT_TRUE(screen.Shows(page1, 1));
    EXPECT_EQ(screen.RawPixel(300, 200, 0), 0u);
    HideCursor();
    EXPECT_TRUE(screen.Shows(page0, 0));
}

TEST_F(PageHandOver, ErasesOnlyAfterTheNextRetraceBegins) {
    MachineMouseMoveTo(20, 30);
    ShowCursor();
    // Start inside a retrace: the wait must see it end and the next one begin.
    const uint64_t now = ClockMicros() % FRAME_MICROS;
    ClockAdvanceMicros(RETRACE_START_MICROS + 100 - now);
    ASSERT_NE(PortIn(PORT_INPUT_STATUS) & INPUT_STATUS_RETRACE, 0);
    const uint64_t before = ClockMicros();
    ShowPage(1);
    const uint64_t after = ClockMicros();
    EXPECT_GE(after - before, FRAME_MICROS - 300);
    EXPECT_GE(after % FRAME_MICROS, RETRACE_START_MICROS);
    EXPECT_LT(after % FRAME_MICROS, RETRACE_START_MICROS + 500);
}

TEST_F(PageHandOver, AHiddenPointerIsNotDrawnAnywhereAndNothingWaits) {
    MachineMouseMoveTo(20, 30);
    ShowCursor();
    HideCursor();
    const uint64_t before = ClockMicros();
    ShowPage(1);
    EXPECT_LT(ClockMicros() - before, 1000u);
    EXPECT_EQ(CursorDrawn, 0);
    EXPECT_TRUE(screen.Shows(page0, 0));
    EXPECT_TRUE(screen.Shows(page1, 1));
    ShowCursor();
    EXPECT_EQ(screen.RawPixel(20, 30, 1), 0u);
    EXPECT_TRUE(screen.Shows(page0, 0));
}

}  // namespace
