// Window management on the demonstration's forms: the title-bar regions, the
// drag and resize results, and the window states. The outline loops are
// stood in for by trackers that answer a chosen distance, so that these tests
// see only what the form section does with it (tests/gfx has the loops).
#include <gtest/gtest.h>

#include <vector>

#include "core/window.h"
#include "demo_scene.h"

namespace {

// Stands in for one outline loop. A test sets dx and dy before a pass, and afterwards reads how
// often the form section called the tracker and for which form.
struct FakeTracker {
    int calls = 0;
    ObjectHandle form = 0;
    int16_t dx = 0, dy = 0;  // the distance it answers
};
// Globals, because the hooks take free functions that have no object of their own to keep state
// in. Build() zeroes both, so counts and answers do not carry over from one case to the next.
FakeTracker MoveTracker, ResizeTracker;

// Shared body of both fakes. It also checks the caller's side of the contract: the distances must
// come in as zero, since a tracker that sees no movement may leave them untouched. A tracker whose
// dx and dy were not set answers zero, which is a press and release on the spot.
void Track(FakeTracker& tracker, ObjectHandle form, int16_t& dx, int16_t& dy) {
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    tracker.calls++;
    tracker.form = form;
    dx = tracker.dx;
    dy = tracker.dy;
}

void FakeMove(ObjectHandle form, int16_t& dx, int16_t& dy) { Track(MoveTracker, form, dx, dy); }
void FakeResize(ObjectHandle form, int16_t& dx, int16_t& dy) { Track(ResizeTracker, form, dx, dy); }

struct Rect {
    int16_t left, top, width, height;
    bool operator==(const Rect&) const = default;
};

Rect RectOf(ObjectHandle form) {
    return {GetProp(form, PR_LEFT), GetProp(form, PR_TOP), GetProp(form, PR_WIDTH), GetProp(form, PR_HEIGHT)};
}

// The rectangle the form goes back to when restored, kept apart from the one it has now. Comparing
// both shows whether a state change saved, kept or overwrote it.
Rect RestoreRectOf(ObjectHandle form) {
    return {GetProp(form, PR_RESTORELEFT), GetProp(form, PR_RESTORETOP), GetProp(form, PR_RESTOREWIDTH),
            GetProp(form, PR_RESTOREHEIGHT)};
}

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages, which would
// otherwise show the raw bytes of a Rect.
void PrintTo(const Rect& r, std::ostream* out) {
    *out << "(" << r.left << ", " << r.top << ", " << r.width << " x " << r.height << ")";
}

// The form events a pass raised, by offset.
std::vector<int16_t> FormEvents(ObjectHandle form) {
    std::vector<int16_t> raised;
    // The result follows the order of this list, not the order in which the events were raised, so
    // an expectation of several events would have to be written in this order.
    for (int16_t at : {PR_EVCLOSE, PR_EVMAXIMIZE, PR_EVRESTORE, PR_EVMINIMIZE, PR_EVMOVED, PR_EVRESIZED})
        if (GetProp(form, at) != 0) raised.push_back(at);
    return raised;
}

class WindowTest : public DemoSceneTest {
protected:
    // Does not call the base SetUp: Build() sets up the whole scene itself, because tests call it
    // again for another resolution or for a fresh scene per case.
    void SetUp() override { Build(2); }

    // The demonstration on the screen of a menu choice, its forms laid out and painted.
    void Build(int choice) {
        // The order matters. The reset comes first, the resolution is set before the objects are
        // built, and the marks are cleared only after the layout, so that a test starts with
        // nothing waiting to be painted.
        TestReset();
        DemoSetUpToolkit();
        DemoSetResolution(choice);
        BuildDemoObjects();
        DemoCreateLineStores();
        LayOut();
        MarkAllPainted();
        FormMoveTracker = FakeMove;
        FormResizeTracker = FakeResize;
        MoveTracker = {};
        ResizeTracker = {};
    }

    // The form active and everything painted, so a pass marks only what it changes.
    void Activate(ObjectHandle form) {
        // Focus comes first so that any marks it leaves are cleared with the rest. The tests that
        // expect no marked objects depend on this.
        Focus(form, 100, 100);
        MarkAllPainted();
    }

    // A click on the form's title bar at (rx, ry) from its top-left corner.
    static void Click(ObjectHandle form, int rx, int ry) { Pass(form, {PR_EVLUP, PR_EVLCLICK}, rx, ry); }

    // Seventeen is the number of objects in the demonstration. The count alone would not show that
    // the screen as a whole is to be repainted, so the pending flag is required too.
    static bool EverythingMarked() { return MarkedObjects().size() == 17 && RepaintPending != 0; }
};

// The title bar's height in pixels. The button bounds and the least form height, T + 10 = 30, are
// worked out from it.
constexpr int T = 20;

// ---- Dragging and resizing --------------------------------------------------------

TEST_F(WindowTest, TheDragAreaEndsStrictlyBeforeTheButtonsAndTheTitleBar) {
    const int w = 250;  // the list form
    struct Case {
        int rx, ry;
        bool drags;
    };
    // With w = 250 the area ends at 250 - 60 = 190: rx 189 drags and rx 190 does not. Downwards,
    // ry 19 drags and ry 20 does not.
    const Case cases[] = {
        {1, 1, true},           {w - 3 * T - 1, 10, true}, {w - 3 * T, 10, false},
        {100, T - 1, true},     {100, T, false},           {w - 3 * T - 1, T - 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rx " << c.rx << ", ry " << c.ry);
        // A fresh scene for each case also zeroes the trackers, so the counts below belong to this
        // press alone.
        Build(2);
        Pass(kListForm, {PR_EVLDOWN}, c.rx, c.ry);
        EXPECT_EQ(MoveTracker.calls, c.drags ? 1 : 0);
        EXPECT_EQ(ResizeTracker.calls, 0);
    }
}

TEST_F(WindowTest, ADragThirtyRightAndFiveDownMovesTheListFormAndRepaintsEverything) {
    Activate(kListForm);
    // The distance is subtracted from the position, so a drag to the right and down is negative:
    // 10 - (-30) = 40 and 10 - (-5) = 15.
    MoveTracker.dx = -30;
    MoveTracker.dy = -5;
    Pass(kListForm, {PR_EVLDOWN}, 50, 8);
    EXPECT_EQ(MoveTracker.form, kListForm);
    EXPECT_EQ(RectOf(kListForm), (Rect{40, 15, 250, 250}));
    EXPECT_EQ(FormEvents(kListForm), std::vector<int16_t>{PR_EVMOVED});
    EXPECT_TRUE(EverythingMarked());
}

TEST_F(WindowTest, APressAndReleaseWithoutMovingRaisesNothing) {
    Activate(kListForm);
    Pass(kListForm, {PR_EVLDOWN}, 50, 8);
    // The tracker did run. It is the zero distance it answered that leaves the form without an
    // event or a repaint.
    EXPECT_EQ(MoveTracker.calls, 1);
    EXPECT_EQ(RectOf(kListForm), (Rect{10, 10, 250, 250}));
    EXPECT_TRUE(FormEvents(kListForm).empty());
    EXPECT_TRUE(MarkedObjects().empty());
    EXPECT_EQ(RepaintPending, 0);
}

TEST_F(WindowTest, TheGripIsTheLastNinePixelsEachWay) {
    const int w = 210, h = 225;  // the text form
    struct Case {
        int rx, ry;
        bool resizes;
    };
    // For 210 x 225 the grip starts at rx 201, ry 216. The two middle cases miss it by one pixel
    // in one direction while well inside it in the other, so both conditions have to hold.
    const Case cases[] = {{w - 9, h - 9, true}, {w - 10, h - 5, false}, {w - 5, h - 10, false}, {w - 1, h - 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rx " << c.rx << ", ry " << c.ry);
        Build(2);
        Pass(kTextForm, {PR_EVLDOWN}, c.rx, c.ry);
        EXPECT_EQ(ResizeTracker.calls, c.resizes ? 1 : 0);
        EXPECT_EQ(MoveTracker.calls, 0);
    }
}

TEST_F(WindowTest, ResizeResultsAreClampedToAHundredByTheTitleAndTen) {
    struct Case {
        const char* what;
        int16_t dx, dy;
        Rect after;
    };
    // The new size is the old one minus the distance, then raised to the minimum: 210 - 160 = 50
    // becomes 100, and 225 - 215 = 10 becomes 30. A negative distance enlarges: 210 + 40 = 250.
    // The top-left corner stays at (30, 30) throughout.
    const Case cases[] = {
        {"to 50 x 10", 210 - 50, 225 - 10, {30, 30, 100, T + 10}},
        {"collapsed to the corner", 210, 225, {30, 30, 100, T + 10}},
        {"grown by 40 and 15", -40, -15, {30, 30, 250, 240}},
        {"just the minimum", 110, 225 - T - 10, {30, 30, 100, T + 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build(2);
        Activate(kTextForm);
        ResizeTracker.dx = c.dx;
        ResizeTracker.dy = c.dy;
        Pass(kTextForm, {PR_EVLDOWN}, 205, 220);
        EXPECT_EQ(RectOf(kTextForm), c.after);
        EXPECT_EQ(FormEvents(kTextForm), std::vector<int16_t>{PR_EVRESIZED});
        EXPECT_TRUE(EverythingMarked());
    }
}

// A press and release on the grip without moving: a form of at least the
// least size is written back as it was, one made smaller grows to it.
TEST_F(WindowTest, AClickOnTheGripResizesOnlyAFormSmallerThanTheLeastSize) {
    struct Case {
        const char* what;
        int16_t width, height;
        Rect after;
        bool resized;
    };
    // Each direction is raised by itself: 60 x 225 becomes 100 x 225, its height untouched.
    const Case cases[] = {
        {"the text form as it stands", 210, 225, {30, 30, 210, 225}, false},
        {"just the least size", 100, T + 10, {30, 30, 100, T + 10}, false},
        {"narrower and lower than the least size", 80, T + 5, {30, 30, 100, T + 10}, true},
        {"only narrower", 60, 225, {30, 30, 100, 225}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build(2);
        Activate(kTextForm);
        SetProp(kTextForm, PR_WIDTH, c.width);
        SetProp(kTextForm, PR_HEIGHT, c.height);
        // The press is placed from the size just set, so it stays in the grip. On the lowest form,
        // 25 high, it falls at ry 20, the first row below the title bar, and so does not start a
        // drag.
        Pass(kTextForm, {PR_EVLDOWN}, c.width - 5, c.height - 5);
        // Without this, the unchanged cases would also pass if the press had missed the grip.
        ASSERT_EQ(ResizeTracker.calls, 1);
        EXPECT_EQ(RectOf(kTextForm), c.after);
        EXPECT_EQ(FormEvents(kTextForm), c.resized ? std::vector<int16_t>{PR_EVRESIZED} : std::vector<int16_t>{});
        EXPECT_EQ(EverythingMarked(), c.resized);
    }
}

TEST_F(WindowTest, NothingTracksOutOfTheNormalStateOnTheDesktopOrAgainstTheStyle) {
    struct Case {
        const char* what;
        ObjectHandle form;
        int16_t state, style;
        int rx, ry;  // on the title bar; the grip is tried as well
    };
    // A state or style of -1 leaves the form as built. The minimized bar is pressed at rx 10
    // because it is only 100 wide and its drag area would end at 100 - 60 = 40.
    const Case cases[] = {
        {"maximized", kTextForm, WS_MAXIMIZED, 0, 50, 8},
        {"minimized", kTextForm, WS_MINIMIZED, 0, 10, 8},
        {"the desktop", kDesktop, -1, -1, 50, 8},
        {"no move, no resize", kTextForm, -1, FS_NOMOVE | FS_NORESIZE, 50, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build(2);
        if (c.state >= 0) SetFormState(c.form, c.state);
        if (c.style >= 0) SetProp(c.form, PR_STYLE, c.style);
        MarkAllPainted();
        // Taken after the state change, which itself moves and resizes the form. Only what the
        // presses do is compared.
        const Rect before = RectOf(c.form);
        Pass(c.form, {PR_EVLDOWN}, c.rx, c.ry);
        // Two pixels in from the bottom-right corner, read from the form's present size, which
        // differs between the states.
        Pass(c.form, {PR_EVLDOWN}, GetProp(c.form, PR_WIDTH) - 2, GetProp(c.form, PR_HEIGHT) - 2);
        EXPECT_EQ(MoveTracker.calls, 0);
        EXPECT_EQ(ResizeTracker.calls, 0);
        EXPECT_EQ(RectOf(c.form), before);
        EXPECT_TRUE(FormEvents(c.form).empty());
    }
}

TEST_F(WindowTest, AFormSectionWithoutTrackersLeavesTheFormWhereItIs) {
    // A null hook means there is no tracker to call. The two presses below hit the title bar and
    // the grip of the 250 x 250 form, so both hooks are tried.
    FormMoveTracker = nullptr;
    FormResizeTracker = nullptr;
    Activate(kListForm);
    Pass(kListForm, {PR_EVLDOWN}, 50, 8);
    Pass(kListForm, {PR_EVLDOWN}, 245, 245);
    EXPECT_EQ(RectOf(kListForm), (Rect{10, 10, 250, 250}));
    EXPECT_TRUE(FormEvents(kListForm).empty());
}

// ---- Title-bar buttons ---------------------------------------------------------------

// Each button's first and last pixel each way, and the ones just outside.
TEST_F(WindowTest, ButtonsActOnAClickStrictlyInsideTheirBounds) {
    const int w = 210;  // the check form, normal
    struct Case {
        int rx, ry;
        std::vector<int16_t> raised;
    };
    const std::vector<int16_t> none, close{PR_EVCLOSE}, maximize{PR_EVMAXIMIZE}, minimize{PR_EVMINIMIZE};
    // Each button takes 15 pixels across: close 193 to 207, maximize 173 to 187, minimize 155 to
    // 169. Down the bar they take ry 3 to 17. Minimize is not a plain 20-pixel step from maximize,
    // so its bounds can't be derived by shifting the others.
    const Case cases[] = {
        {w - T + 2, 10, none},       {w - T + 3, 10, close},      {w - 3, 10, close},
        {w - 2, 10, none},           {w - 10, 2, none},           {w - 10, 3, close},
        {w - 10, T - 3, close},      {w - 10, T - 2, none},       {w - 2 * T + 2, 10, none},
        {w - 2 * T + 3, 10, maximize}, {w - T - 3, 10, maximize}, {w - T - 2, 10, none},
        {w - 3 * T + 4, 10, none},   {w - 3 * T + 5, 10, minimize}, {w - 2 * T - 1, 10, minimize},
        {w - 2 * T, 10, none},       {w - 50, T - 3, minimize},   {w - 50, T - 2, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rx " << c.rx << ", ry " << c.ry);
        Build(2);
        Activate(kCheckForm);
        Click(kCheckForm, c.rx, c.ry);
        EXPECT_EQ(FormEvents(kCheckForm), c.raised);
    }
}

// The form keeps its place, state and paint. The event is the whole effect of the click.
TEST_F(WindowTest, TheCloseButtonOnlyRaisesItsEvent) {
    Activate(kCheckForm);
    Click(kCheckForm, 210 - 10, 10);
    EXPECT_EQ(FormEvents(kCheckForm), std::vector<int16_t>{PR_EVCLOSE});
    EXPECT_EQ(RectOf(kCheckForm), (Rect{50, 50, 210, 225}));
    EXPECT_EQ(GetProp(kCheckForm, PR_WINSTATE), WS_NORMAL);
    EXPECT_TRUE(MarkedObjects().empty());
}

TEST_F(WindowTest, ButtonsNeedAClickAndAPressDoesNothing) {
    Activate(kCheckForm);
    // Both presses lie on buttons, close at 200 and maximize at 180, and so to the right of the
    // drag area, which ends at 150.
    Pass(kCheckForm, {PR_EVLDOWN}, 210 - 10, 10);
    Pass(kCheckForm, {PR_EVLDOWN}, 210 - 30, 10);
    EXPECT_TRUE(FormEvents(kCheckForm).empty());
    EXPECT_EQ(GetProp(kCheckForm, PR_WINSTATE), WS_NORMAL);
}

TEST_F(WindowTest, TheDesktopHasOnlyItsCloseButton) {
    const int w = 640;
    // The press is on the title bar but must not raise a move. The clicks that follow fall where
    // another form has its maximize and minimize buttons.
    Pass(kDesktop, {PR_EVLDOWN}, 300, 10);
    Click(kDesktop, w - 30, 10);
    EXPECT_TRUE(FormEvents(kDesktop).empty());
    Click(kDesktop, w - 50, 10);
    EXPECT_TRUE(FormEvents(kDesktop).empty());
    EXPECT_EQ(GetProp(kDesktop, PR_WINSTATE), WS_MAXIMIZED);
    Click(kDesktop, w - 10, 10);
    EXPECT_EQ(FormEvents(kDesktop), std::vector<int16_t>{PR_EVCLOSE});
    EXPECT_EQ(RectOf(kDesktop), (Rect{0, 0, 640, 480}));
}

// ---- Window states -----------------------------------------------------------------------

TEST_F(WindowTest, MaximizingTheTextFormFillsTheDesktopsAreaAndRestoringBringsItBack) {
    Build(3);  // 800 x 600
    Activate(kTextForm);
    Click(kTextForm, 210 - 30, 10);
    EXPECT_EQ(FormEvents(kTextForm), std::vector<int16_t>{PR_EVMAXIMIZE});
    // One pixel is left free on each side, 800 - 2 = 798. The desktop's title bar stays clear
    // above, and 20 pixels below, where minimized bars lie: 600 - 20 - 20 = 560.
    EXPECT_EQ(RectOf(kTextForm), (Rect{1, 20, 798, 560}));
    EXPECT_EQ(RestoreRectOf(kTextForm), (Rect{30, 30, 210, 225}));
    EXPECT_EQ(GetProp(kTextForm, PR_WINSTATE), WS_MAXIMIZED);
    EXPECT_TRUE(EverythingMarked());

    MarkAllPainted();
    // On a maximized form the same button restores. It is found from the new width, so the click
    // moves to 768.
    Click(kTextForm, 798 - 30, 10);
    EXPECT_EQ(FormEvents(kTextForm), std::vector<int16_t>{PR_EVRESTORE});
    EXPECT_EQ(RectOf(kTextForm), (Rect{30, 30, 210, 225}));
    EXPECT_EQ(GetProp(kTextForm, PR_WINSTATE), WS_NORMAL);
    EXPECT_TRUE(EverythingMarked());
}

TEST_F(WindowTest, MinimizingTheOptionFormPutsItsBarInTheFourthSlotAndRestoringBringsItBack) {
    Activate(kOptionForm);
    Click(kOptionForm, 210 - 50, 10);
    EXPECT_EQ(FormEvents(kOptionForm), std::vector<int16_t>{PR_EVMINIMIZE});
    // Three forms were created before this one, so its bar starts at 3 x 100 = 300 although none
    // of them is minimized. The slot depends on creation order, not on how many bars are showing.
    EXPECT_EQ(RectOf(kOptionForm), (Rect{300, 480 - 20, 100, 20}));
    EXPECT_EQ(RestoreRectOf(kOptionForm), (Rect{70, 70, 210, 225}));
    // The form counts as not shown while minimized, even though its bar is on the screen and takes
    // clicks.
    EXPECT_EQ(GetProp(kOptionForm, PR_SHOWN), 0);
    EXPECT_TRUE(EverythingMarked());

    // The bar is 100 wide: its restore button lies 38 to 22 pixels from its right end.
    MarkAllPainted();
    Click(kOptionForm, 100 - 30, 10);
    EXPECT_EQ(FormEvents(kOptionForm), std::vector<int16_t>{PR_EVRESTORE});
    EXPECT_EQ(RectOf(kOptionForm), (Rect{70, 70, 210, 225}));
    EXPECT_EQ(GetProp(kOptionForm, PR_WINSTATE), WS_NORMAL);
    EXPECT_TRUE(EverythingMarked());
}

// Without a maximize button a form still minimizes, and its bar still shows
// the restore button: that button brings it back, as on any other form.
TEST_F(WindowTest, AFormWithoutAMaximizeButtonIsRestoredFromItsBar) {
    // Set after the form was built: the style is looked at when the click is handled.
    SetProp(kCheckForm, PR_STYLE, FS_NOMAXIMIZE);
    Activate(kCheckForm);
    Click(kCheckForm, 210 - 30, 10);  // where the maximize button would be
    EXPECT_EQ(GetProp(kCheckForm, PR_WINSTATE), WS_NORMAL);
    EXPECT_TRUE(FormEvents(kCheckForm).empty());
    Click(kCheckForm, 210 - 50, 10);
    ASSERT_EQ(GetProp(kCheckForm, PR_WINSTATE), WS_MINIMIZED);
    MarkAllPainted();
    Click(kCheckForm, 100 - 30, 10);
    EXPECT_EQ(FormEvents(kCheckForm), std::vector<int16_t>{PR_EVRESTORE});
    EXPECT_EQ(GetProp(kCheckForm, PR_WINSTATE), WS_NORMAL);
    EXPECT_EQ(RectOf(kCheckForm), (Rect{50, 50, 210, 225}));
    EXPECT_TRUE(EverythingMarked());
}

TEST_F(WindowTest, MinimizingAMaximizedFormAndRestoringGivesTheRectangleFromBeforeMaximizing) {
    Activate(kTextForm);
    Click(kTextForm, 210 - 30, 10);
    ASSERT_EQ(GetProp(kTextForm, PR_WINSTATE), WS_MAXIMIZED);
    // The maximized form is 640 - 2 = 638 wide, and its minimize button is counted from that right
    // edge.
    Click(kTextForm, 638 - 50, 10);
    EXPECT_EQ(GetProp(kTextForm, PR_WINSTATE), WS_MINIMIZED);
    EXPECT_EQ(RectOf(kTextForm), (Rect{100, 460, 100, 20}));
    // Minimizing from maximized must keep the saved rectangle. Saving the current one here would
    // make the form come back at the maximized size.
    EXPECT_EQ(RestoreRectOf(kTextForm), (Rect{30, 30, 210, 225}));
    Click(kTextForm, 100 - 30, 10);
    EXPECT_EQ(RectOf(kTextForm), (Rect{30, 30, 210, 225}));
    EXPECT_EQ(GetProp(kTextForm, PR_WINSTATE), WS_NORMAL);
}

TEST_F(WindowTest, MinimizingAMinimizedFormOnlyRaisesTheEventAgain) {
    Activate(kCheckForm);
    Click(kCheckForm, 210 - 50, 10);
    MarkAllPainted();
    // The bar has the same button layout as a full form: minimize spans 45 to 59 on a width of
    // 100, so 50 hits it.
    Click(kCheckForm, 100 - 50, 10);
    EXPECT_EQ(FormEvents(kCheckForm), std::vector<int16_t>{PR_EVMINIMIZE});
    EXPECT_EQ(RectOf(kCheckForm), (Rect{200, 460, 100, 20}));
    // Saving again would store the bar's own rectangle, and the form could no longer return to its
    // size.
    EXPECT_EQ(RestoreRectOf(kCheckForm), (Rect{50, 50, 210, 225}));
    EXPECT_TRUE(MarkedObjects().empty());
}

TEST_F(WindowTest, SetFormStateIgnoresThePairsTheTableDoesNotList) {
    struct Case {
        const char* what;
        ObjectHandle form;
        int16_t from, to;
    };
    const Case cases[] = {
        {"form 0", 0, WS_NORMAL, WS_MAXIMIZED},
        {"normal to normal", kListForm, WS_NORMAL, WS_NORMAL},
        {"maximized to maximized", kListForm, WS_MAXIMIZED, WS_MAXIMIZED},
        {"minimized to maximized", kListForm, WS_MINIMIZED, WS_MAXIMIZED},
        {"an unknown state", kListForm, WS_NORMAL, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build(2);
        // The starting state is reached through SetFormState too, so the marks it leaves are
        // cleared before the pair under test is tried.
        if (c.from != WS_NORMAL) SetFormState(c.form, c.from);
        MarkAllPainted();
        const Rect before = RectOf(c.form), saved = RestoreRectOf(c.form);
        SetFormState(c.form, c.to);
        EXPECT_EQ(RectOf(c.form), before);
        EXPECT_EQ(RestoreRectOf(c.form), saved);
        // Handle 0 is no object, and reading a property of it gives 0. For the others the state
        // must still be the starting one.
        EXPECT_EQ(GetProp(c.form, PR_WINSTATE), c.form == 0 ? 0 : c.from);
        EXPECT_TRUE(MarkedObjects().empty());
        EXPECT_EQ(RepaintPending, 0);
    }
}

// A form is shown again when restored: a control added to it afterwards is
// laid out as shown, and so painted and hit.
TEST_F(WindowTest, ARestoredFormIsShownAgainForItsNewControls) {
    SetFormState(kOptionForm, WS_MINIMIZED);
    SetFormState(kOptionForm, WS_NORMAL);
    EXPECT_EQ(GetProp(kOptionForm, PR_SHOWN), GetProp(kOptionForm, PR_VISIBLE));
    // Static storage starts the record zeroed and keeps it in existence after the test body
    // returns.
    static uint8_t late[DEMO_CHECKBOX_RECORD_BYTES];
    CreateControl(late, OptionFormRecord, OT_OPTIONBOX, 1, 5, 150, 100, 20, "Late");
    const ObjectHandle control = RecordGetProp(late, PR_HANDLE);
    // Handle 0 would mean that no control was created, and the layout check below would say
    // nothing.
    ASSERT_NE(control, 0);
    EXPECT_TRUE(LayOutChild(kOptionForm, control));
    EXPECT_NE(GetProp(control, PR_SHOWN), 0);
}

TEST_F(WindowTest, MinimizedBarsTakeTheSlotsOfTheFormsCreatedBefore) {
    // Minimized in an order unlike that of creation, to show that the order of minimizing has no
    // effect on the slots.
    for (ObjectHandle form : {kOptionForm, kListForm, kCheckForm, kTextForm}) SetFormState(form, WS_MINIMIZED);
    EXPECT_EQ(RectOf(kListForm), (Rect{0, 460, 100, 20}));
    EXPECT_EQ(RectOf(kTextForm), (Rect{100, 460, 100, 20}));
    EXPECT_EQ(RectOf(kCheckForm), (Rect{200, 460, 100, 20}));
    EXPECT_EQ(RectOf(kOptionForm), (Rect{300, 460, 100, 20}));
}

// On 320 x 240 three bars fit the bottom row whole; the fourth goes to the
// row above rather than off the screen, where its buttons could not be reached.
TEST_F(WindowTest, MinimizedBarsOfANarrowScreenWrapToTheRowAbove) {
    Build(1);
    for (ObjectHandle form : {kListForm, kTextForm, kCheckForm, kOptionForm}) SetFormState(form, WS_MINIMIZED);
    EXPECT_EQ(RectOf(kListForm), (Rect{0, 220, 100, 20}));
    EXPECT_EQ(RectOf(kCheckForm), (Rect{200, 220, 100, 20}));
    // 320 / 100 gives three whole slots in a row. The fourth form has index 3, so column 3 % 3 = 0
    // and row 3 / 3 = 1 from the bottom: top 240 - 2 x 20 = 200.
    EXPECT_EQ(RectOf(kOptionForm), (Rect{0, 200, 100, 20}));
    MarkAllPainted();
    // The wrapped bar must still take clicks where it is drawn, and restoring from it gives the
    // saved rectangle as from the bottom row.
    Click(kOptionForm, 100 - 30, 10);
    EXPECT_EQ(RectOf(kOptionForm), (Rect{70, 70, 210, 225}));
}

}  // namespace
