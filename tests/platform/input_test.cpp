// The mouse driver and the keyboard as a program sees them.
#include <vector>

#include "support/machine_fixture.h"

namespace {

// Plays mouse and keyboard activity in from the host's side through the Machine calls, then checks
// what a program gets back from the mouse driver, BiosReadKey and the keyboard port. Handler calls
// are collected in one list shared by the mouse tests, which their fixture empties before each
// test, so a test compares the list with just the events it caused.
struct HandlerCall {
    uint16_t condition, buttons;
    int16_t x, y;
    bool operator==(const HandlerCall&) const = default;
};
std::vector<HandlerCall> calls;

// The handler signature has no context argument, so the record has to go to a list at namespace
// level.
void RecordCall(uint16_t condition, uint16_t buttons, int16_t x, int16_t y) {
    calls.push_back({condition, buttons, x, y});
}

class MouseTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        // The list outlives the fixture object; calls left from an earlier test in the same
        // process would break the comparisons.
        calls.clear();
    }
};

TEST_F(MouseTest, RangesClampThePosition) {
    int16_t minX, maxX, minY, maxY;
    MachineMouseRange(minX, maxX, minY, maxY);
    EXPECT_EQ(maxX, 639);
    EXPECT_EQ(maxY, 199);
    MouseDriverSetRangeX(0, 640);
    MouseDriverSetRangeY(480, 0);  // swapped limits are put in order
    MachineMouseRange(minX, maxX, minY, maxY);
    EXPECT_EQ(minY, 0);
    EXPECT_EQ(maxY, 480);

    struct Case {
        int x, y;
        int16_t seenX, seenY;
    };
    // Both limits belong to the range: 640, 480 stays as it is. 100000 does not fit in 16 bits and
    // would wrap to -31072, which clamps to 0; reading 640 shows that the clamp comes before the
    // narrowing.
    for (Case c : {Case{100, 50, 100, 50}, Case{-20, 900, 0, 480}, Case{640, 480, 640, 480}, Case{100000, -5, 640, 0}}) {
        MachineMouseMoveTo(c.x, c.y);
        int16_t x, y;
        uint16_t buttons;
        MouseDriverPosition(x, y, buttons);
        EXPECT_EQ(x, c.seenX);
        EXPECT_EQ(y, c.seenY);
    }
    MouseDriverSetPosition(700, 10);
    int16_t x, y;
    uint16_t buttons;
    MouseDriverPosition(x, y, buttons);
    EXPECT_EQ(x, 640);
    EXPECT_EQ(y, 10);
    MouseDriverSetRangeX(100, 200);  // a narrower range pulls the position in
    MouseDriverPosition(x, y, buttons);
    EXPECT_EQ(x, 200);
}

// Mask 7Fh: moves and every press and release, each with the buttons after it.
TEST_F(MouseTest, HandlerSeesEveryEventItsMaskSelects) {
    MouseDriverSetRangeX(0, 1000);
    MouseDriverSetRangeY(0, 1000);
    MouseDriverSetHandler(MOUSE_EVENT_ALL, RecordCall);
    EXPECT_EQ(MachineMouseHandlerMask(), MOUSE_EVENT_ALL);
    MachineMouseMoveTo(10, 20);
    MachineMouseMoveTo(10, 20);  // no movement, no call
    MachineMouseButtons(MOUSE_BUTTON_LEFT);
    MachineMouseButtons(MOUSE_BUTTON_LEFT | MOUSE_BUTTON_RIGHT);
    // One change of state becomes several calls, in the order left, right, middle, and the buttons
    // passed on go 3, 2, 0, 4 one event at a time.
    MachineMouseButtons(MOUSE_BUTTON_MIDDLE);  // left and right up, middle down: three events
    MachineMouseButtons(0);
    const std::vector<HandlerCall> expected = {
        {MOUSE_EVENT_MOVE, 0, 10, 20},
        {MOUSE_EVENT_LEFT_DOWN, 1, 10, 20},
        {MOUSE_EVENT_RIGHT_DOWN, 3, 10, 20},
        {MOUSE_EVENT_LEFT_UP, 2, 10, 20},
        {MOUSE_EVENT_RIGHT_UP, 0, 10, 20},
        {MOUSE_EVENT_MIDDLE_DOWN, 4, 10, 20},
        {MOUSE_EVENT_MIDDLE_UP, 0, 10, 20},
    };
    EXPECT_EQ(calls, expected);
}

TEST_F(MouseTest, MaskSelectsEventKindsAndZeroStopsTheCalls) {
    // Of the five changes below, the move, the left release and the right press are filtered out.
    MouseDriverSetHandler(MOUSE_EVENT_LEFT_DOWN | MOUSE_EVENT_RIGHT_UP, RecordCall);
    MachineMouseMoveTo(5, 5);
    MachineMouseButtons(MOUSE_BUTTON_LEFT);
    MachineMouseButtons(0);
    MachineMouseButtons(MOUSE_BUTTON_RIGHT);
    MachineMouseButtons(0);
    const std::vector<HandlerCall> expected = {{MOUSE_EVENT_LEFT_DOWN, 1, 5, 5}, {MOUSE_EVENT_RIGHT_UP, 0, 5, 5}};
    EXPECT_EQ(calls, expected);

    // The handler is still passed here, so the zero mask alone must silence it.
    MouseDriverSetHandler(0, RecordCall);
    MachineMouseMoveTo(50, 50);
    MachineMouseButtons(MOUSE_BUTTON_LEFT);
    EXPECT_EQ(calls.size(), 2u);
    int16_t x, y;
    uint16_t buttons;
    MouseDriverPosition(x, y, buttons);  // the driver itself still follows the mouse
    EXPECT_EQ(x, 50);
    EXPECT_EQ(buttons, MOUSE_BUTTON_LEFT);
}

TEST_F(MouseTest, SetPositionCallsNoHandlerAndSensitivityIsKept) {
    MouseDriverSetHandler(MOUSE_EVENT_ALL, RecordCall);
    // With every event selected, a position set by the program still does not count as a mouse
    // movement.
    MouseDriverSetPosition(30, 40);
    EXPECT_TRUE(calls.empty());
    MouseDriverSetSensitivity(20, 30, 64);
    uint16_t h, v, t;
    MachineMouseSensitivity(h, v, t);
    EXPECT_EQ(h, 20);
    EXPECT_EQ(v, 30);
    EXPECT_EQ(t, 64);
}

class KeyboardTest : public MachineTest {};

TEST_F(KeyboardTest, PortShowsMakeWhileDownAndBreakAfter) {
    EXPECT_EQ(PortIn(PORT_KEYBOARD_DATA), 0);
    MachineKeyScan(0x1E, true);
    EXPECT_EQ(PortIn(PORT_KEYBOARD_DATA), 0x1E);
    EXPECT_EQ(PortIn(PORT_KEYBOARD_DATA), 0x1E);  // reading does not consume it
    MachineKeyScan(0x1E, false);
    // The break code is the make code with the top bit set: 1Eh + 80h = 9Eh.
    EXPECT_EQ(PortIn(PORT_KEYBOARD_DATA), 0x9E);
    MachineKeyScan(0x48, true);  // Up: the code after the E0h prefix
    EXPECT_EQ(PortIn(PORT_KEYBOARD_DATA), 0x48);
}

TEST_F(KeyboardTest, TypeAheadHoldsFifteenAndDropsNewKeys) {
    uint8_t character, scan;
    EXPECT_FALSE(BiosReadKey(character, scan));
    // Twenty strokes, 'a' to 't': the first fifteen, up to 'o', stay in order and the last five
    // are lost, so a full buffer never overwrites older keys.
    for (int i = 0; i < 20; i++) MachineKeyStroke(static_cast<uint8_t>('a' + i), static_cast<uint8_t>(0x10 + i));
    EXPECT_EQ(MachineKeyBufferCount(), 15);
    for (int i = 0; i < 15; i++) {
        ASSERT_TRUE(BiosReadKey(character, scan));
        EXPECT_EQ(character, 'a' + i);
        EXPECT_EQ(scan, 0x10 + i);
    }
    EXPECT_FALSE(BiosReadKey(character, scan));
    // Keys without a character wait as 0 plus the scan code; the ring goes on after wrapping.
    MachineKeyStroke(0, 0x3F);
    MachineKeyStroke('x', 0x2D);
    ASSERT_TRUE(BiosReadKey(character, scan));
    EXPECT_EQ(character, 0);
    EXPECT_EQ(scan, 0x3F);
    ASSERT_TRUE(BiosReadKey(character, scan));
    EXPECT_EQ(character, 'x');
    EXPECT_EQ(MachineKeyBufferCount(), 0);
}

}  // namespace
