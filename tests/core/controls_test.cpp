// Buttons, check boxes, option boxes and scroll bars, on the demonstration's
// objects and a button and a horizontal bar of the tests' own.
#include <gtest/gtest.h>

#include "tests/core/demo_scene.h"

namespace {

using Handles = std::vector<ObjectHandle>;

class ControlsTest : public DemoSceneTest {
protected:
    static int Value(ObjectHandle h) { return GetProp(h, PR_VALUE); }
    static void Click(ObjectHandle h) { Pass(h, {PR_EVLUP, PR_EVLCLICK}, 5, 5); }
};

// ---- Buttons -------------------------------------------------------------------------

// The button asks for its repaint as every object does, so that the main
// loop lifts the pointer that pressed it off it for the paint.
TEST_F(ControlsTest, AButtonPressRepaintsOnlyTheButtonAndAsksForThePaint) {
    const ObjectHandle button = AddControl(kCheckForm, OT_BUTTON, 110, 1, 80, 20);
    Focus(kCheckBox1);
    MarkAllPainted();
    Pass(button, {PR_EVLDOWN}, 5, 5);
    // The focus change marks the check box that lost it, and the button itself.
    EXPECT_TRUE(Marked(button));
    MarkAllPainted();
    Pass(button, {PR_EVLUP, PR_EVLCLICK}, 5, 5);
    EXPECT_EQ(MarkedObjects(), Handles{button});
    EXPECT_EQ(RepaintPending, 1);
}

TEST_F(ControlsTest, AButtonOutsideTheActiveFormDoesNotReact) {
    const ObjectHandle button = AddControl(kCheckForm, OT_BUTTON, 110, 1, 80, 20);
    const ObjectHandle nested = AddControl(kCheckForm, OT_LABEL, 0, 100, 100, 50);
    const ObjectHandle inner = AddControl(nested, OT_BUTTON, 1, 1, 50, 20);
    Focus(button);
    Focus(kListBox);  // the list form active now
    MarkAllPainted();
    Pass(button, {PR_EVLUP}, 5, 5);
    EXPECT_EQ(MarkedObjects(), Handles{});
    // In the active form but not directly on it.
    Focus(inner);
    ASSERT_EQ(ActiveForm, kCheckForm);
    MarkAllPainted();
    Pass(inner, {PR_EVLUP, PR_EVLCLICK}, 5, 5);
    EXPECT_EQ(MarkedObjects(), Handles{});
}

// ---- Check and option boxes -------------------------------------------------------------

TEST_F(ControlsTest, ACheckBoxTogglesOnAClickInTheActiveFormOnly) {
    Focus(kCheckBox1);
    EXPECT_EQ(Value(kCheckBox1), -1);
    EXPECT_EQ(GetProp(kCheckBox1, PR_EVCHANGE), -1);
    MarkAllPainted();
    Click(kCheckBox1);
    EXPECT_EQ(Value(kCheckBox1), 0);
    EXPECT_EQ(MarkedObjects(), Handles{kCheckBox1});

    // The same click while another form is active changes nothing.
    ActiveForm = kListForm;
    MarkAllPainted();
    Click(kCheckBox1);
    EXPECT_EQ(Value(kCheckBox1), 0);
    EXPECT_EQ(GetProp(kCheckBox1, PR_EVCHANGE), 0);
    EXPECT_EQ(MarkedObjects(), Handles{});
}

TEST_F(ControlsTest, AnOptionBoxSetsItselfAndClearsItsGroup) {
    Focus(kOptionBox1 + 2);
    EXPECT_EQ(Value(kOptionBox1 + 2), -1);
    Focus(kOptionBox1);
    EXPECT_EQ(Value(kOptionBox1), -1);
    for (ObjectHandle h = kOptionBox1 + 1; h < kOptionBox1 + 4; ++h) EXPECT_EQ(Value(h), 0) << "option " << h;
    EXPECT_EQ(GetProp(kOptionBox1 + 2, PR_EVCHANGE), 0);  // the sibling cleared gets no event

    // Clicked again: the event again, and the whole group repainted.
    MarkAllPainted();
    Click(kOptionBox1);
    EXPECT_EQ(GetProp(kOptionBox1, PR_EVCHANGE), -1);
    EXPECT_EQ(MarkedObjects(), (Handles{14, 15, 16, 17}));

    // The active form is not asked, and check boxes are no part of the group.
    ActiveForm = kListForm;
    Click(kOptionBox1 + 3);
    EXPECT_EQ(Value(kOptionBox1 + 3), -1);
    EXPECT_EQ(Value(kOptionBox1), 0);
}

// ---- Scroll bars ---------------------------------------------------------------------------
// The demonstration's bar: vertical, 10 x 200, min 1, max 10, page 1.

TEST_F(ControlsTest, APressOrAHoldOnTheTrackPutsTheThumbCentreUnderTheMouseAtOnce) {
    Focus(kScrollBar);
    ASSERT_EQ(Value(kScrollBar), 1);  // its 0 brought inside at once
    // ratio 10 / 176, thumb R(17.6) = 18, R((100 - 9 - 10 - 2) x 10 / 176 + 1) = R(5.49) = 5.
    Pass(kScrollBar, {PR_EVLDOWN}, 5, 100);
    EXPECT_EQ(Value(kScrollBar), 5);
    EXPECT_EQ(GetProp(kScrollBar, PR_EVCHANGE), -1);
    EXPECT_TRUE(Marked(kScrollBar));
    MarkAllPainted();
    Pass(kScrollBar, {PR_EVLHELD}, 5, 100);  // held there: no change, no event
    EXPECT_EQ(GetProp(kScrollBar, PR_EVCHANGE), 0);
    EXPECT_EQ(MarkedObjects(), Handles{});
    // Held and moved along the track, the thumb follows in the same pass,
    // with no clock time between; the ends of the track clamp to min and max.
    Pass(kScrollBar, {PR_EVLHELD}, 5, 11);
    EXPECT_EQ(Value(kScrollBar), 1);
    Pass(kScrollBar, {PR_EVLHELD}, 5, 189);
    EXPECT_EQ(Value(kScrollBar), 10);
}

// A click is one step however many passes it spans. A hold of a second and
// a half is one step, then one for each change of the clock once half a
// second has passed. The clock moves on every 55 ms in whole hundredths, so
// the half second is over 9 or 10 of its changes after the press and the
// hold spans 27 or 28 of them: 18 to 20 repeats, by where the press falls.
// From the same start, every pass rate that sees each change gives the same.
TEST_F(ControlsTest, AnArrowStepsOnceOnThePressThenByTheClockWhileHeld) {
    const struct {
        const char* what;
        int ry, direction;
        double heldSeconds;
    } presses[] = {
        {"a click on the down arrow", 195, 1, 0},
        {"a click on the up arrow", 3, -1, 0},
        {"the down arrow held 150 ms", 195, 1, 0.15},
        {"the up arrow held 150 ms", 3, -1, 0.15},
    };
    int steps = -1;
    for (double passSeconds : {0.0001, 0.002, 0.02, 0.05}) {
        SetUp();  // the clock back at midnight: every rate starts where the others did
        SetProp(kScrollBar, PR_MAX, 100);
        Focus(kScrollBar, 5, 100);
        for (const auto& p : presses) {
            SCOPED_TRACE(std::string(p.what) + ", a pass every " + std::to_string(passSeconds) + " s");
            SetProp(kScrollBar, PR_VALUE, 50);
            PressFor(kScrollBar, 5, p.ry, p.heldSeconds, passSeconds);
            EXPECT_EQ(Value(kScrollBar), 50 + p.direction);
        }
        SCOPED_TRACE("held 1.5 s, a pass every " + std::to_string(passSeconds) + " s");
        SetProp(kScrollBar, PR_VALUE, 1);
        PressFor(kScrollBar, 5, 195, 1.5, passSeconds);
        if (steps < 0) steps = Value(kScrollBar) - 1;
        EXPECT_EQ(Value(kScrollBar) - 1, steps) << "the same steps at every pass rate";
    }
    EXPECT_GE(steps, 1 + 18);
    EXPECT_LE(steps, 1 + 20);
}

// The same timing as a held key: nothing more for half a second, then one
// step for each change of the clock however many passes see it; at max the
// value stays without a further change event.
TEST_F(ControlsTest, AHeldArrowRepeatsAfterHalfASecondOncePerClockChangeUpToMax) {
    Focus(kScrollBar, 5, 100);
    SetProp(kScrollBar, PR_VALUE, 4);
    AdvanceSeconds(10);
    Pass(kScrollBar, {PR_EVLDOWN}, 5, 195);
    EXPECT_EQ(Value(kScrollBar), 5) << "the press steps at once";
    for (int pass = 0; pass < 80; ++pass) {
        AdvanceSeconds(0.005);
        Pass(kScrollBar, {PR_EVLHELD}, 5, 195);
    }
    EXPECT_EQ(Value(kScrollBar), 5) << "no repeat within half a second";
    AdvanceSeconds(0.16);
    for (int tick = 1; tick <= 5; ++tick) {
        int changes = 0;
        for (int pass = 0; pass < 5; ++pass) {
            Pass(kScrollBar, {PR_EVLHELD}, 5, 195);
            changes += GetProp(kScrollBar, PR_EVCHANGE) != 0;
        }
        EXPECT_EQ(Value(kScrollBar), 5 + tick) << "tick " << tick;
        EXPECT_EQ(changes, 1) << "tick " << tick;
        AdvanceSeconds(0.055);
    }
    MarkAllPainted();
    Pass(kScrollBar, {PR_EVLHELD}, 5, 195);
    EXPECT_EQ(Value(kScrollBar), 10);
    EXPECT_EQ(GetProp(kScrollBar, PR_EVCHANGE), 0);
    EXPECT_EQ(MarkedObjects(), Handles{});
    // Released and pressed again on the up arrow: a step at once.
    Pass(kScrollBar, {PR_EVLUP, PR_EVLCLICK}, 5, 195);
    Pass(kScrollBar, {PR_EVLDOWN}, 5, 3);
    EXPECT_EQ(Value(kScrollBar), 9);
}

TEST_F(ControlsTest, TheRowBetweenArrowAndTrackBelongsToNeither) {
    Focus(kScrollBar, 5, 100);
    ASSERT_EQ(Value(kScrollBar), 5);
    Pass(kScrollBar, {PR_EVLDOWN}, 5, 10);   // ry = W
    Pass(kScrollBar, {PR_EVLDOWN}, 5, 190);  // ry = H - W
    EXPECT_EQ(Value(kScrollBar), 5);
}

TEST_F(ControlsTest, ABarReactsOnlyWhenPressedFirst) {
    Focus(kListBox);
    AdvanceSeconds(1);  // a repeat would be due by now
    Pass(kScrollBar, {PR_EVLHELD}, 5, 195);
    Pass(kScrollBar, {PR_EVLHELD}, 5, 100);
    EXPECT_EQ(Value(kScrollBar), 0);
}

TEST_F(ControlsTest, AHorizontalBarUsesItsHeightForTheArrows) {
    const ObjectHandle bar = AddControl(kCheckForm, OT_SCROLLBAR, 0, 150, 200, 10);
    SetProp(bar, PR_ORIENTATION, 2);
    SetProp(bar, PR_MAX, 100);
    SetProp(bar, PR_PAGE, 10);
    Focus(bar, 100, 5);
    // ratio 110 / 176, thumb R(16) = 16, R((100 - 8 - 10 - 2) x 0.625) = 50.
    EXPECT_EQ(Value(bar), 50);
    Pass(bar, {PR_EVLDOWN}, 195, 5);
    EXPECT_EQ(Value(bar), 51);
    Pass(bar, {PR_EVLDOWN}, 3, 5);
    Pass(bar, {PR_EVLDOWN}, 3, 5);
    EXPECT_EQ(Value(bar), 49);
    SetProp(bar, PR_ORIENTATION, 0);  // 0 is horizontal too
    Pass(bar, {PR_EVLDOWN}, 3, 5);
    EXPECT_EQ(Value(bar), 48);
}

TEST_F(ControlsTest, ABarWithATrackOfFourPixelsKeepsItsValue) {
    SetProp(kScrollBar, PR_HEIGHT, 24);  // 2W + 4
    Focus(kScrollBar, 5, 5);
    Pass(kScrollBar, {PR_EVLHELD}, 5, 12);
    EXPECT_EQ(Value(kScrollBar), 1);
    // A bar whose range and page add up to nothing has no ratio either.
    SetProp(kScrollBar, PR_HEIGHT, 200);
    SetProp(kScrollBar, PR_MIN, 0);
    SetProp(kScrollBar, PR_MAX, 0);
    SetProp(kScrollBar, PR_PAGE, 0);
    Pass(kScrollBar, {PR_EVLHELD}, 5, 100);
    EXPECT_EQ(Value(kScrollBar), 0);
}

}  // namespace
