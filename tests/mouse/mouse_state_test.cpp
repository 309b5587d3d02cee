// The three mouse words as the driver's events leave them.
#include <gtest/gtest.h>

#include "mouse/mouse.h"
#include "platform/machine.h"
#include "platform/platform.h"
#include "support/test_reset.h"

namespace {

// The tests play the hardware's part: MachineMouseMoveTo and MachineMouseButtons act on the
// emulated mouse, and MouseX, MouseY and MouseButtons read the words the handler stored. Those
// words follow the mouse only while the handler is installed, so MouseSetUpForMode must come
// before any movement that should show in them. They are shared state, which is why each test
// begins with TestReset.
class MouseStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestReset();
    }
};

TEST_F(MouseStateTest, SetUpForModeInstallsTheHandlerWithRangesReachingTheSize) {
    MouseSetUpForMode(640, 480);
    EXPECT_EQ(MachineMouseHandlerMask(), MOUSE_EVENT_ALL);
    int16_t minX, maxX, minY, maxY;
    MachineMouseRange(minX, maxX, minY, maxY);
    EXPECT_EQ(minX, 0);
    // The range ends at the size itself, not one below it, so x can reach 640: a move to 641 is
    // held at 640, and 639 stays 639.
    EXPECT_EQ(maxX, 640);
    EXPECT_EQ(minY, 0);
    EXPECT_EQ(maxY, 480);

    struct Move {
        int x, y;
        int16_t expectX, expectY;
    };
    const Move moves[] = {
        {100, 200, 100, 200}, {5000, 5000, 640, 480}, {-7, -9, 0, 0}, {639, 479, 639, 479}, {641, 100, 640, 100},
    };
    for (const Move& move : moves) {
        MachineMouseMoveTo(move.x, move.y);
        EXPECT_EQ(MouseX(), move.expectX) << move.x << "," << move.y;
        EXPECT_EQ(MouseY(), move.expectY) << move.x << "," << move.y;
    }
}

TEST_F(MouseStateTest, ButtonsShowInTheirBits) {
    MouseSetUpForMode(640, 480);
    struct Case {
        uint16_t buttons;
        uint16_t expect;
    };
    // The expected values are plain numbers so that a changed button constant fails. The closing 0
    // after 5 shows that each event replaces the word instead of adding bits to it.
    const Case cases[] = {
        {MOUSE_BUTTON_LEFT, 1},
        {MOUSE_BUTTON_LEFT | MOUSE_BUTTON_RIGHT, 3},
        {MOUSE_BUTTON_RIGHT, 2},
        {MOUSE_BUTTON_MIDDLE, 4},
        {MOUSE_BUTTON_MIDDLE | MOUSE_BUTTON_LEFT, 5},
        {0, 0},
    };
    for (const Case& c : cases) {
        MachineMouseButtons(c.buttons);
        EXPECT_EQ(MouseButtons(), c.expect) << c.buttons;
    }
}

TEST_F(MouseStateTest, HandlerStoresTheRegistersItIsGiven) {
    // The handler is called directly, past the driver and its range, so -3 is stored as it is.
    MouseEventHandler(MOUSE_EVENT_MOVE, 4, -3, 1234);
    EXPECT_EQ(MouseX(), -3);
    EXPECT_EQ(MouseY(), 1234);
    EXPECT_EQ(MouseButtons(), 4);
}

TEST_F(MouseStateTest, AfterRemovingTheHandlerTheWordsStay) {
    MouseSetUpForMode(800, 600);
    MachineMouseMoveTo(50, 60);
    MachineMouseButtons(MOUSE_BUTTON_RIGHT);
    MouseRemoveHandler();
    EXPECT_EQ(MachineMouseHandlerMask(), 0);

    MachineMouseMoveTo(300, 400);
    MachineMouseButtons(MOUSE_BUTTON_LEFT | MOUSE_BUTTON_MIDDLE);
    EXPECT_EQ(MouseX(), 50);
    EXPECT_EQ(MouseY(), 60);
    EXPECT_EQ(MouseButtons(), MOUSE_BUTTON_RIGHT);
    // The driver itself still follows the mouse; only the words are left alone.
    int16_t x, y;
    uint16_t buttons;
    MouseDriverPosition(x, y, buttons);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 400);
}

TEST_F(MouseStateTest, StartsAtZeroWithTheShapeStale) {
    EXPECT_EQ(MouseX(), 0);
    EXPECT_EQ(MouseY(), 0);
    EXPECT_EQ(MouseButtons(), 0);
    EXPECT_NE(CursorShapeStale, 0);
}

}  // namespace
