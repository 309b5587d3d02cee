// The dispatcher's entry: focus and activation on a press, a pressed control
// left behind, and the key-repeat timing the text and list boxes share.
#include <gtest/gtest.h>

#include <cmath>

#include "core/metrics.h"
#include "tests/core/demo_scene.h"

namespace {

using Handles = std::vector<ObjectHandle>;

class DispatchTest : public DemoSceneTest {};

TEST_F(DispatchTest, TheFirstPassActivatesTheDesktopAndFocusesNothing) {
    Pass(0, {});
    EXPECT_EQ(ActiveForm, 1);
    EXPECT_EQ(FocusHandle, 0);
    EXPECT_EQ(MarkedObjects(), Handles{});
}

TEST_F(DispatchTest, APressOnACheckBoxOfAnInactiveFormFocusesItAndActivatesItsForm) {
    Focus(kListBox);
    ASSERT_EQ(ActiveForm, kListForm);
    MarkAllPainted();

    Pass(kCheckBox1, {PR_EVLDOWN}, 5, 5);
    EXPECT_EQ(FocusHandle, kCheckBox1);
    EXPECT_EQ(ActiveForm, kCheckForm);
    EXPECT_EQ(GetProp(kCheckBox1, PR_EVGOTFOCUS), -1);
    EXPECT_EQ(GetProp(kListBox, PR_EVLOSTFOCUS), -1);
    EXPECT_EQ(GetProp(kListForm, PR_EVLOSTFOCUS), -1);  // deactivated
    EXPECT_EQ(GetProp(kCheckForm, PR_EVGOTFOCUS), -1);  // activated
    EXPECT_EQ(FormListPrefix(), (Handles{1, 6, 13, 2, 8}));
    // Both forms with all their controls, and nothing else.
    EXPECT_EQ(MarkedObjects(), (Handles{2, 3, 4, 5, 8, 9, 10, 11, 12}));
    EXPECT_EQ(RepaintPending, 1);
    // The press itself does not toggle: that is the click's.
    EXPECT_EQ(GetProp(kCheckBox1, PR_VALUE), 0);
}

TEST_F(DispatchTest, APressOnTheDesktopMovesTheFocusButKeepsTheActiveForm) {
    Focus(kCheckBox1);
    MarkAllPainted();
    Pass(kDesktop, {PR_EVLDOWN}, 400, 400);
    EXPECT_EQ(FocusHandle, kDesktop);
    EXPECT_EQ(ActiveForm, kCheckForm);
    EXPECT_EQ(GetProp(kCheckBox1, PR_EVLOSTFOCUS), -1);
    EXPECT_EQ(GetProp(kDesktop, PR_EVGOTFOCUS), 0);
    EXPECT_EQ(GetProp(kCheckForm, PR_EVLOSTFOCUS), 0);
    EXPECT_EQ(FormListPrefix(), (Handles{1, 2, 6, 13, 8}));
    // The lit title bar moves from the check form to the desktop: both are
    // marked, and with the desktop every form above it.
    EXPECT_EQ(MarkedObjects(), (Handles{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}));

    // A form losing the focus to another press gets no focus event of its own.
    Pass(kOptionForm, {PR_EVLDOWN}, 100, 150);
    EXPECT_EQ(GetProp(kDesktop, PR_EVLOSTFOCUS), 0);
    EXPECT_EQ(GetProp(kOptionForm, PR_EVGOTFOCUS), -1);  // as the form activated, not as a control
    EXPECT_EQ(ActiveForm, kOptionForm);
}

TEST_F(DispatchTest, ASecondPressOnTheFocusedObjectChangesNothing) {
    Focus(kCheckBox1);
    MarkAllPainted();
    Pass(kCheckBox1, {PR_EVLDOWN}, 5, 5);
    EXPECT_EQ(GetProp(kCheckBox1, PR_EVGOTFOCUS), 0);
    EXPECT_EQ(GetProp(kCheckForm, PR_EVGOTFOCUS), 0);
    EXPECT_EQ(MarkedObjects(), Handles{});
}

TEST_F(DispatchTest, APressedButtonLeftBehindIsRepaintedEveryPass) {
    const ObjectHandle button = AddControl(kCheckForm, OT_BUTTON, 110, 1, 80, 20);
    Focus(kCheckBox1);
    Pass(button, {PR_EVLDOWN}, 5, 5);
    for (int pass = 0; pass < 3; ++pass) {
        MarkAllPainted();
        Pass(kDesktop, {PR_EVLHELD}, 400, 400);
        EXPECT_EQ(MarkedObjects(), Handles{button}) << "pass " << pass;
    }
    // Held over the focused button itself: nothing.
    MarkAllPainted();
    Pass(button, {PR_EVLHELD}, 5, 5);
    EXPECT_EQ(MarkedObjects(), Handles{});
}

TEST_F(DispatchTest, APressOnAnObjectWithNoFormLeavesTheFormsAlone) {
    // Labels nested ten deep in the check form: the innermost has no form.
    ObjectHandle parent = kCheckForm;
    for (int depth = 0; depth < 10; ++depth) parent = AddControl(parent, OT_LABEL, 0, 0, 50, 20);
    ASSERT_EQ(TopLevelForm(parent), 0);
    Focus(kListBox);
    MarkAllPainted();

    Pass(parent, {PR_EVLDOWN}, 3, 3);
    EXPECT_EQ(FocusHandle, parent);
    EXPECT_EQ(ActiveForm, kListForm);
    EXPECT_EQ(FormListPrefix(), (Handles{1, 6, 8, 13, 2}));
    EXPECT_EQ(GetProp(kListForm, PR_EVLOSTFOCUS), 0);
    // No form holds the focus now, so the list form's title bar goes out.
    EXPECT_EQ(MarkedObjects(), (Handles{2, 3, 4, kListBox, parent}));
}

// ---- Key repeat ------------------------------------------------------------------------

TEST_F(DispatchTest, AHeldKeyIsTakenAtOnceThenAfterHalfASecondOncePerClockChange) {
    Focus(kListBox);
    AdvanceSeconds(10);
    auto cursorRow = [] { return GetProp(kListBox, PR_CURSORROW); };

    Pass(kListBox, {PR_EVKEYDOWN}, 0, 0, KEY_DOWN);
    EXPECT_EQ(cursorRow(), 2) << "the press is taken at once";
    // Held for most of half a second: a pass every few milliseconds takes nothing.
    for (int pass = 0; pass < 80; ++pass) {
        AdvanceSeconds(0.005);
        Pass(kListBox, {PR_EVKEYHELD}, 0, 0, KEY_DOWN);
    }
    EXPECT_EQ(cursorRow(), 2);
    // From then on, once for each tick of the clock however many passes see it.
    AdvanceSeconds(0.16);
    for (int tick = 1; tick <= 4; ++tick) {
        for (int pass = 0; pass < 5; ++pass) Pass(kListBox, {PR_EVKEYHELD}, 0, 0, KEY_DOWN);
        EXPECT_EQ(cursorRow(), 2 + tick) << "tick " << tick;
        AdvanceSeconds(0.055);
    }
    // A new press is taken at once and starts the half second again.
    Pass(kListBox, {PR_EVKEYDOWN}, 0, 0, KEY_UP);
    EXPECT_EQ(cursorRow(), 5);
    AdvanceSeconds(0.2);
    Pass(kListBox, {PR_EVKEYHELD}, 0, 0, KEY_UP);
    EXPECT_EQ(cursorRow(), 5);
}

TEST_F(DispatchTest, TheKeyRepeatCarriesOnOverMidnight) {
    Focus(kListBox);
    AdvanceSeconds(86400 - 0.3);  // 23:59:59.7
    Pass(kListBox, {PR_EVKEYDOWN}, 0, 0, KEY_DOWN);
    ASSERT_EQ(GetProp(kListBox, PR_CURSORROW), 2);
    AdvanceSeconds(0.4);  // 00:00:00.1 next day, 0.4 s after the press
    ASSERT_LT(DispatchClock(), 1.0f);
    Pass(kListBox, {PR_EVKEYHELD}, 0, 0, KEY_DOWN);
    EXPECT_EQ(GetProp(kListBox, PR_CURSORROW), 2);
    AdvanceSeconds(0.2);
    Pass(kListBox, {PR_EVKEYHELD}, 0, 0, KEY_DOWN);
    EXPECT_EQ(GetProp(kListBox, PR_CURSORROW), 3);
}

TEST(DispatchClockTest, TheClockIsSecondsSinceMidnightInHundredthsMovingWithTheTimerTick) {
    TestReset();
    EXPECT_EQ(DispatchClock(), 0.0f);
    ClockAdvanceMicros(3723u * 1000000u + 500000u);  // 1:02:03.5
    const float now = DispatchClock();
    EXPECT_NEAR(now, 3723.5, 0.07);  // a tick and the hundredths cut off below it
    // The reading is whole hundredths, held between ticks of about 55 ms.
    EXPECT_NEAR(now * 100.0, std::nearbyint(now * 100.0), 0.05);
    ClockAdvanceMicros(1000);
    EXPECT_EQ(DispatchClock(), now);
}

TEST(RoundHalfEvenTest, HalvesGoToTheEvenNeighbourAndResultsStayIn16Bits) {
    EXPECT_EQ(RoundHalfEven(5.49), 5);
    EXPECT_EQ(RoundHalfEven(17.6), 18);
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(3.5), 4);
    EXPECT_EQ(RoundHalfEven(-2.5), -2);
    EXPECT_EQ(RoundHalfEven(1e9), INT16_MAX);
    EXPECT_EQ(RoundHalfEven(-1e9), INT16_MIN);
    EXPECT_EQ(RoundHalfEven(std::nan("")), 0);
}

}  // namespace
