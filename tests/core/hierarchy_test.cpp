// The object tree as the dispatcher and the painter use it: which form holds
// an object, what a repaint mark reaches, the object under a point, and the
// stacking order, on the demonstration's objects and on small trees.
#include <gtest/gtest.h>

#include <vector>

#include "core/forms.h"
#include "core/globals.h"
#include "core/hierarchy.h"
#include "core/objects.h"
#include "demo/demo.h"
#include "support/form_list.h"

namespace {

class HierarchyTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoreReset();
        DemoSetUpToolkit();
        ScreenWidth = 640;
        ScreenHeight = 480;
    }

    // Records beyond the demonstration's, for deep or crowded trees.
    uint8_t extra[MAX_OBJECT_HANDLE][PROPERTY_RECORD_BYTES] = {};
    int extraUsed = 0;

    ObjectHandle AddControl(ObjectHandle parent, int16_t type, int16_t left, int16_t top, int16_t width,
                            int16_t height) {
        uint8_t* record = extra[extraUsed++];
        const uint8_t* parentRecord = parent == 0 ? nullptr : ObjectTable[parent].record;
        CreateControl(record, PROPERTY_RECORD_BYTES, parentRecord, type, 1, left, top, width, height, "");
        return RecordGetProp(record, PROPERTY_RECORD_BYTES, PR_HANDLE);
    }

    // A control with the absolute rectangle the last layout would have left.
    ObjectHandle AddPlaced(ObjectHandle parent, int16_t absLeft, int16_t absTop, int16_t width, int16_t height) {
        const ObjectHandle h = AddControl(parent, OT_BUTTON, 0, 0, width, height);
        SetProp(h, PR_ABSLEFT, absLeft);
        SetProp(h, PR_ABSTOP, absTop);
        SetProp(h, PR_SHOWN, 1);
        return h;
    }
};

TEST_F(HierarchyTest, TopLevelFormFollowsParentsForTenSteps) {
    BuildDemoObjects();
    EXPECT_EQ(TopLevelForm(9), 8);  // a check box: its check form
    EXPECT_EQ(TopLevelForm(1), 1);
    EXPECT_EQ(TopLevelForm(13), 13);
    for (ObjectHandle invalid : {0, -1, 101, 32767}) EXPECT_EQ(TopLevelForm(invalid), 0) << invalid;

    // A chain of controls under the text form: nine steps below it still
    // reach it, ten do not.
    ObjectHandle parent = 6;
    std::vector<ObjectHandle> chain;
    for (int depth = 1; depth <= 10; ++depth) {
        parent = AddControl(parent, OT_LABEL, 0, 0, 5, 5);
        chain.push_back(parent);
    }
    EXPECT_EQ(TopLevelForm(chain[8]), 6);
    EXPECT_EQ(TopLevelForm(chain[9]), 0);

    // An untyped object, and a typed one whose parent is untyped, have no form.
    SetProp(chain[0], PR_TYPE, 0);
    EXPECT_EQ(TopLevelForm(chain[0]), 0);
    EXPECT_EQ(TopLevelForm(chain[1]), 0);
}

TEST_F(HierarchyTest, TopLevelFormOfTheHundredthHandle) {
    BuildDemoObjects();
    ObjectHandle last = 0;
    while (extraUsed < MAX_OBJECT_HANDLE - 17) last = AddControl(8, OT_CHECKBOX, 1, 1, 10, 10);
    ASSERT_EQ(last, 100);
    EXPECT_EQ(TopLevelForm(100), 8);
}

TEST_F(HierarchyTest, MarkForRepaintReachesEveryDescendantAndNothingElse) {
    BuildDemoObjects();
    const ObjectHandle nested = AddControl(5, OT_LABEL, 0, 0, 5, 5);  // below the list box
    const auto markAllPainted = [] {
        for (ObjectHandle h = 1; h <= MAX_OBJECT_HANDLE; ++h) SetProp(h, PR_PAINTED, 1);
        RepaintPending = 0;
    };

    markAllPainted();
    MarkForRepaint(1);
    for (ObjectHandle h = 1; h <= 18; ++h) EXPECT_EQ(GetProp(h, PR_PAINTED), 0) << h;
    EXPECT_EQ(RepaintPending, 1);

    markAllPainted();
    MarkForRepaint(2);  // the list form: its scroll bar, label, list box, and the box's own child
    for (ObjectHandle h = 1; h <= 18; ++h) {
        const bool marked = h == 2 || h == 3 || h == 4 || h == 5 || h == nested;
        EXPECT_EQ(GetProp(h, PR_PAINTED), marked ? 0 : 1) << h;
    }

    markAllPainted();
    for (ObjectHandle invalid : {0, -3, 101}) MarkForRepaint(invalid);
    for (ObjectHandle h = 1; h <= 18; ++h) EXPECT_EQ(GetProp(h, PR_PAINTED), 1) << h;
    EXPECT_EQ(RepaintPending, 0);
}

TEST_F(HierarchyTest, ParentLoopsEndEveryWalk) {
    // Records the application has rewired into loops: each walk ends and
    // still does its work on what it reaches.
    BuildDemoObjects();
    const ObjectHandle a = AddPlaced(2, 20, 40, 50, 50);
    const ObjectHandle b = AddPlaced(a, 20, 40, 50, 50);
    SetProp(a, PR_PARENT, b);
    SetProp(b, PR_PARENT, a);
    const ObjectHandle self = AddPlaced(2, 20, 40, 50, 50);
    SetProp(self, PR_PARENT, self);

    SetProp(a, PR_PAINTED, 1);
    SetProp(b, PR_PAINTED, 1);
    MarkForRepaint(a);
    EXPECT_EQ(GetProp(a, PR_PAINTED), 0);
    EXPECT_EQ(GetProp(b, PR_PAINTED), 0);
    MarkForRepaint(self);

    const ObjectHandle hit = HitTestChildren(a, 30, 50);
    EXPECT_TRUE(hit == a || hit == b) << hit;
    EXPECT_EQ(HitTestChildren(self, 30, 50), self);
    EXPECT_EQ(TopLevelForm(a), 0);
}

TEST_F(HierarchyTest, BringToFrontMovesOneFormToTheTop) {
    BuildDemoObjects();
    ASSERT_EQ(FormListPrefix(), (std::vector<ObjectHandle>{1, 2, 6, 8, 13}));
    BringToFront(2);
    EXPECT_EQ(FormListPrefix(), (std::vector<ObjectHandle>{1, 6, 8, 13, 2}));
    BringToFront(2);
    EXPECT_EQ(FormListPrefix(), (std::vector<ObjectHandle>{1, 6, 8, 13, 2}));
    BringToFront(8);
    EXPECT_EQ(FormListPrefix(), (std::vector<ObjectHandle>{1, 6, 13, 2, 8}));

    // The desktop at entry 0, a control, a handle never registered and
    // handle 0 are not forms above the desktop: the list stays as it is.
    for (ObjectHandle other : {1, 9, 50, 0}) {
        BringToFront(other);
        EXPECT_EQ(FormListPrefix(), (std::vector<ObjectHandle>{1, 6, 13, 2, 8})) << other;
    }
}

TEST_F(HierarchyTest, BringToFrontKeepsAFullListInBounds) {
    for (int i = 0; i < OBJECT_TABLE_ENTRIES; ++i) FormList[i] = static_cast<ObjectHandle>(i + 1);
    BringToFront(5);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(FormList[i], i + 1);
    for (int i = 4; i < OBJECT_TABLE_ENTRIES - 1; ++i) EXPECT_EQ(FormList[i], i + 2);
    EXPECT_EQ(FormList[OBJECT_TABLE_ENTRIES - 1], 5);
}

TEST_F(HierarchyTest, HitTestComparesStrictlyAndTakesTheTopmostForm) {
    BuildDemoObjects();  // forms at 10, 30, 50, 70, the option form on top
    struct Case {
        int16_t x, y;
        ObjectHandle expected;
    };
    const Case cases[] = {
        {0, 0, 0},        // the desktop's own corner
        {0, 100, 0},      // its left edge column
        {5, 0, 0},        // its top edge row
        {639, 100, 1},    // its last column inside
        {640, 100, 0},    // left + width
        {5, 479, 1},      {5, 480, 0},
        {10, 20, 1},      // the list form's left edge: the desktop
        {11, 20, 2},      {259, 20, 2}, {260, 20, 1},
        {100, 10, 1},     {100, 11, 2},
        {60, 60, 8},      // inside the list, text and check forms: the check form
        {75, 75, 13},     // and the option form above them all
    };
    for (const Case& c : cases) EXPECT_EQ(HitTest(c.x, c.y), c.expected) << c.x << ", " << c.y;

    BringToFront(2);
    EXPECT_EQ(HitTest(60, 60), 2);
    EXPECT_EQ(HitTest(75, 75), 2);

    // An invisible form lets the point through to the one below.
    SetProp(2, PR_VISIBLE, 0);
    EXPECT_EQ(HitTest(75, 75), 13);
}

TEST_F(HierarchyTest, HitTestChildrenFindsTheDeepestShownControlAndTheHighestHandle) {
    CreateObjectTables();
    uint8_t desktop[PROPERTY_RECORD_BYTES];
    CreateForm(desktop, sizeof desktop, 1, 0, 0, 0, 0, "Main Form");
    const ObjectHandle low = AddPlaced(1, 100, 100, 50, 50);
    const ObjectHandle high = AddPlaced(1, 120, 120, 50, 50);
    const ObjectHandle inner = AddPlaced(low, 105, 105, 10, 10);

    EXPECT_EQ(HitTest(130, 130), high);   // both siblings hold it: the later one
    EXPECT_EQ(HitTest(110, 110), inner);  // the deepest
    EXPECT_EQ(HitTest(105, 110), low);    // the inner control's own left edge
    EXPECT_EQ(HitTest(115, 110), low);    // left + width
    EXPECT_EQ(HitTest(100, 130), 1);      // the lower sibling's edge

    SetProp(high, PR_SHOWN, 0);
    EXPECT_EQ(HitTest(130, 130), low);
    SetProp(low, PR_SHOWN, 0);  // a hidden control hides its children too
    EXPECT_EQ(HitTest(110, 110), 1);
}

// A form at its least size (100 x 30) has its first control under its grip:
// the grip, and the title bar, answer for the form whatever lies there, so
// a press can always drag it and grow it back. Where the form shows no grip
// (not resizable, or not in the normal state) the control answers.
TEST_F(HierarchyTest, TheTitleBarAndTheShownGripAnswerForTheFormOverItsControls) {
    BuildDemoObjects();
    for (ObjectHandle h = 1; h <= MAX_OBJECT_HANDLE; ++h) {
        if (ObjectTable[h].inUse != 0 && GetProp(h, PR_TYPE) != OT_FORM) LayOutChild(GetProp(h, PR_PARENT), h);
    }
    // A control of the check form (at 50, 50) reaching up into its title bar.
    const ObjectHandle intoBar = AddPlaced(8, 60, 55, 50, 30);
    struct Case {
        const char* name;
        ObjectHandle form;
        int16_t width, height, style, state;
        int rx, ry;  // from the form's top-left corner
        ObjectHandle expected;
    };
    const Case cases[] = {
        {"list form at its least size: the grip over the list box", 2, 100, 30, 0, WS_NORMAL, 95, 25, 2},
        {"the grip's first column and row", 2, 100, 30, 0, WS_NORMAL, 91, 22, 2},
        {"left of the grip the list box answers", 2, 100, 30, 0, WS_NORMAL, 90, 25, 5},
        {"a form that cannot be resized shows no grip", 2, 100, 30, FS_NORESIZE, WS_NORMAL, 95, 25, 5},
        {"nor does a maximized one", 2, 100, 30, 0, WS_MAXIMIZED, 95, 25, 5},
        {"text form at its least size", 6, 100, 30, 0, WS_NORMAL, 95, 25, 6},
        {"check form at its least size", 8, 100, 30, 0, WS_NORMAL, 95, 25, 8},
        {"option form at its least size", 13, 100, 30, 0, WS_NORMAL, 95, 25, 13},
        {"text form at its own size: the text box's corner under the grip", 6, 210, 225, 0, WS_NORMAL, 201, 216, 6},
        {"beside the grip the text box answers", 6, 210, 225, 0, WS_NORMAL, 200, 216, 7},
        {"a control in the title bar: the bar answers", 8, 210, 225, 0, WS_NORMAL, 15, 10, 8},
        {"down to the bar's lower edge", 8, 210, 225, 0, WS_NORMAL, 15, 20, 8},
        {"below it the control answers", 8, 210, 225, 0, WS_NORMAL, 15, 21, intoBar},
        {"the bar answers on a form that cannot move too", 8, 210, 225, FS_NOMOVE, WS_NORMAL, 15, 10, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BringToFront(c.form);
        SetProp(c.form, PR_WIDTH, c.width);
        SetProp(c.form, PR_HEIGHT, c.height);
        SetProp(c.form, PR_STYLE, c.style);
        SetProp(c.form, PR_WINSTATE, c.state);
        const int x = GetProp(c.form, PR_LEFT) + c.rx, y = GetProp(c.form, PR_TOP) + c.ry;
        EXPECT_EQ(HitTest(static_cast<int16_t>(x), static_cast<int16_t>(y)), c.expected);
    }
}

TEST_F(HierarchyTest, MinimizedFormAnswersForItsOldControls) {
    BuildDemoObjects();
    // A control whose last layout left it where the form's bar now lies:
    // below the title bar of the form as it stood, it answers there.
    const ObjectHandle under = AddPlaced(13, 0, 455, 100, 20);
    SetProp(13, PR_LEFT, 0);
    SetProp(13, PR_TOP, 440);
    SetProp(13, PR_WIDTH, 100);
    SetProp(13, PR_HEIGHT, 39);
    EXPECT_EQ(HitTest(50, 465), under);
    SetProp(13, PR_TOP, 460);
    SetProp(13, PR_HEIGHT, 20);
    SetProp(13, PR_WINSTATE, WS_MINIMIZED);
    EXPECT_EQ(HitTest(50, 465), 13);
}

TEST_F(HierarchyTest, ChildListsHoldWhatTheScanFinds) {
    BuildDemoObjects();
    const ObjectHandle nested = AddControl(5, OT_LABEL, 0, 0, 5, 5);
    const ObjectHandle self = AddControl(2, OT_LABEL, 0, 0, 5, 5);
    SetProp(self, PR_PARENT, self);
    const ObjectHandle formUnderForm = AddControl(2, OT_LABEL, 0, 0, 5, 5);
    SetProp(formUnderForm, PR_TYPE, OT_FORM);
    AddControl(0, OT_LABEL, 0, 0, 5, 5);  // no parent
    ChildControlLists lists;
    ListChildControls(lists);
    for (ObjectHandle p = 0; p <= MAX_OBJECT_HANDLE; ++p) {
        std::vector<ObjectHandle> scanned, listed;
        for (ObjectHandle a = 1; a <= MAX_OBJECT_HANDLE; ++a) {
            if (IsChildControl(a, p) && p >= 1) scanned.push_back(a);
        }
        for (ObjectHandle a = lists.first[p]; a != 0; a = lists.next[a]) listed.push_back(a);
        EXPECT_EQ(listed, scanned) << p;
    }
    EXPECT_EQ(lists.first[2], 3);
    EXPECT_EQ(lists.next[3], 4);
    EXPECT_EQ(lists.next[4], 5);
    EXPECT_EQ(lists.first[5], nested);
}

TEST_F(HierarchyTest, LayoutPlacesChildrenFromTheClientOrigin) {
    BuildDemoObjects();
    int16_t x = 0, y = 0;
    ClientOrigin(2, x, y);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 30);

    ASSERT_TRUE(LayOutChild(2, 5));  // the list box at 1, 1 in the list form
    EXPECT_EQ(GetProp(5, PR_ABSLEFT), 13);
    EXPECT_EQ(GetProp(5, PR_ABSTOP), 31);
    EXPECT_EQ(GetProp(5, PR_SHOWN), 1);

    const ObjectHandle child = AddControl(5, OT_LABEL, 4, 6, 10, 10);
    ClientOrigin(5, x, y);
    EXPECT_EQ(x, 13);
    EXPECT_EQ(y, 31);
    ASSERT_TRUE(LayOutChild(5, child));
    EXPECT_EQ(GetProp(child, PR_ABSLEFT), 17);
    EXPECT_EQ(GetProp(child, PR_ABSTOP), 37);

    // An invisible control, or one under a hidden parent, is placed but not
    // shown; a shown control is never hidden again by layout.
    SetProp(child, PR_SHOWN, 0);
    SetProp(child, PR_VISIBLE, 0);
    ASSERT_TRUE(LayOutChild(5, child));
    EXPECT_EQ(GetProp(child, PR_SHOWN), 0);
    SetProp(child, PR_VISIBLE, 1);
    SetProp(5, PR_SHOWN, 0);
    ASSERT_TRUE(LayOutChild(5, child));
    EXPECT_EQ(GetProp(child, PR_SHOWN), 0);
    SetProp(child, PR_SHOWN, 1);
    ASSERT_TRUE(LayOutChild(5, child));
    EXPECT_EQ(GetProp(child, PR_SHOWN), 1);

    // The children of a minimized form keep their last place.
    SetProp(2, PR_WINSTATE, WS_MINIMIZED);
    SetProp(2, PR_LEFT, 300);
    EXPECT_FALSE(LayOutChild(2, 5));
    EXPECT_EQ(GetProp(5, PR_ABSLEFT), 13);

    EXPECT_TRUE(IsChildControl(5, 2));
    EXPECT_FALSE(IsChildControl(2, 1));  // a form is no child control
    EXPECT_FALSE(IsChildControl(5, 6));
    EXPECT_FALSE(IsChildControl(0, 0));
    EXPECT_FALSE(IsChildControl(60, 0));  // never registered
}

}  // namespace
