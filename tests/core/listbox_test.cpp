// The list box section on the demonstration's list box: 200 x 200 pixels,
// items of 7 characters, 25 store lines, so 12 item rows and 3 item columns
// in view.
#include <gtest/gtest.h>

#include "tests/core/demo_scene.h"

namespace {

struct ListState {
    int sr, sc, cr, cc;
};

// A key text, or a click at (rx, ry) when the key is empty.
struct ListAction {
    std::string key;
    int rx = 0, ry = 0;
};

ListAction Click(int rx, int ry) { return {"", rx, ry}; }

std::vector<ListAction> Repeat(const std::string& key, int times) { return std::vector<ListAction>(times, {key}); }

struct ListCase {
    const char* name;
    int k;
    ListState start;
    std::vector<ListAction> actions;
    ListState expected;
    int selected;
    int16_t width = 200;
};

class ListBoxTest : public DemoSceneTest {
protected:
    void SetUp() override {
        DemoSceneTest::SetUp();
        Focus(kListBox);
        // 25 items: lines 23 to 25 get texts too.
        for (int16_t i = 23; i <= 25; ++i) SetLine(kListBox, i, std::to_string(i) + "Line");
    }

    static void Start(int k, const ListState& s) {
        SetProp(kListBox, PR_COLUMNS, static_cast<int16_t>(k));
        SetProp(kListBox, PR_SCROLLROW, static_cast<int16_t>(s.sr));
        SetProp(kListBox, PR_SCROLLCOL, static_cast<int16_t>(s.sc));
        SetProp(kListBox, PR_CURSORROW, static_cast<int16_t>(s.cr));
        SetProp(kListBox, PR_CURSORCOL, static_cast<int16_t>(s.cc));
    }

    static void Act(const ListAction& action) {
        if (action.key.empty()) {
            Pass(kListBox, {PR_EVLDOWN}, action.rx, action.ry);
        } else {
            Key(kListBox, action.key);
        }
    }

    static ListState State() {
        return {GetProp(kListBox, PR_SCROLLROW), GetProp(kListBox, PR_SCROLLCOL), GetProp(kListBox, PR_CURSORROW),
                GetProp(kListBox, PR_CURSORCOL)};
    }
};

std::string Describe(const ListState& s) {
    return "sr " + std::to_string(s.sr) + ", sc " + std::to_string(s.sc) + ", cr " + std::to_string(s.cr) + ", cc " +
           std::to_string(s.cc);
}

// The state as the painter and the next run read it: negative scrolls as 0.
ListState Shown(const ListState& s) { return {std::max(s.sr, 0), std::max(s.sc, 0), s.cr, s.cc}; }

TEST_F(ListBoxTest, TheCursorMovesScrollsAndStaysOnTheItems) {
    const ListCase cases[] = {
        {"k 1: Down twelve times from the top scrolls one row", 1, {0, 0, 1, 1}, Repeat(KEY_DOWN, 12), {1, 0, 13, 1}, 13},
        {"k 1: Down at item 25 stays there", 1, {13, 0, 25, 1}, {{KEY_DOWN}}, {13, 0, 25, 1}, 25},
        {"k 1: Up at the top stays", 1, {0, 0, 1, 1}, {{KEY_UP}}, {0, 0, 1, 1}, 1},
        {"k 1: Page Down moves the view by twelve rows", 1, {0, 0, 1, 1}, {{KEY_PAGE_DOWN}}, {12, 0, 13, 1}, 13},
        {"k 1: Right stays in the one column", 1, {0, 0, 3, 1}, {{KEY_RIGHT}}, {0, -2, 3, 1}, 3},
        {"k 2: Down into row 13, whose column 2 is no item, goes back to row 12", 2, {1, 0, 12, 2}, {{KEY_DOWN}},
         {0, 0, 12, 2}, 24},
        {"k 2: End goes to the last item of the row", 2, {0, 0, 4, 1}, {{KEY_END}}, {0, 0, 4, 2}, 8},
        {"k 2: End on the last row, which holds one item", 2, {1, 0, 13, 1}, {{KEY_END}}, {1, 0, 13, 1}, 25},
        {"k 3: a click on the second cell of the third row", 3, {0, 0, 1, 1}, {Click(2 + 56 + 10, 2 + 32 + 5)},
         {0, 0, 3, 2}, 8},
        {"k 3: a click beyond the last visible cell clamps back to column 3", 3, {0, 0, 1, 1}, {Click(190, 5)},
         {0, 0, 1, 3}, 3},
        {"k 3: Left at column 1 stays", 3, {0, 0, 2, 1}, {{KEY_LEFT}}, {0, 0, 2, 1}, 4},
        {"k 4: Right from column 3 scrolls by one item column", 4, {0, 0, 1, 3}, {{KEY_RIGHT}}, {0, 1, 1, 4}, 4},
        {"k 4: a further Right stays in column 4", 4, {0, 1, 1, 4}, {{KEY_RIGHT}}, {0, 1, 1, 4}, 4},
        {"k 4: a click beyond the last visible cell scrolls", 4, {0, 0, 2, 1}, {Click(190, 20)}, {0, 1, 2, 4}, 8},
        {"k 4: Home goes back to the first column", 4, {0, 1, 2, 4}, {{KEY_HOME}}, {0, 0, 2, 1}, 5},
        // The view goes back by the rows it lacks: a negative scroll every reader takes as 0.
        {"k 4: Down past the last full row (six of them) comes back to it", 4, {0, 0, 6, 2}, {{KEY_DOWN}},
         {-6, 0, 6, 2}, 22},
        // 180 wide: 22 characters, and the painter draws the cells that end
        // two short of them, so two cells of 7 (a third would end at 21).
        {"k 3 in a box showing two cells: Right into column 3 scrolls it into view", 3, {0, 0, 1, 2}, {{KEY_RIGHT}},
         {0, 1, 1, 3}, 3, 180},
        {"and a click beyond the second cell does too", 3, {0, 0, 1, 1}, {Click(2 + 112 + 3, 5)}, {0, 1, 1, 3}, 3,
         180},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetProp(kListBox, PR_WIDTH, c.width);
        Start(c.k, c.start);
        MarkAllPainted();
        for (const ListAction& action : c.actions) Act(action);
        EXPECT_EQ(Describe(State()), Describe(c.expected));
        EXPECT_EQ(GetProp(kListBox, PR_SELECTED), c.selected);
        // A click or a key repaints the box, whether or not anything moved.
        EXPECT_EQ(MarkedObjects(), std::vector<ObjectHandle>{kListBox});
        // What a run leaves needs no further keeping: fitting it again moves nothing.
        MarkAllPainted();
        FitListBoxCursor(kListBox);
        EXPECT_EQ(Describe(Shown(State())), Describe(Shown(c.expected)));
        EXPECT_EQ(MarkedObjects(), std::vector<ObjectHandle>{});
    }
}

// The application changes the columns in a pass whose target is not the
// box (the demonstration's scroll bar) and fits the box at once: the cursor
// is back on an item and in view, the view shows no column past the last,
// and the box is marked when any of that moved. Where the cursor already
// is on an item and in view nothing moves.
TEST_F(ListBoxTest, FittingAfterTheColumnsChangedPutsTheCursorOnAnItemInView) {
    struct FitCase {
        const char* name;
        int fromK;
        ListState start;
        int toK;
        ListState expected;
        int selected;
        bool marked;
    };
    const FitCase cases[] = {
        {"1 to 10 columns, the cursor on item 15: back to the last full row", 1, {3, 0, 15, 1}, 10, {-10, 0, 2, 1}, 11,
         true},
        {"10 to 1, the cursor on item 14 scrolled into view: back to column 1", 10, {0, 1, 2, 4}, 1, {0, -2, 2, 1}, 2,
         true},
        {"4 to 3, the view scrolled to the last column: it comes back", 4, {0, 1, 1, 3}, 3, {0, 0, 1, 3}, 3, true},
        {"10 columns, the cursor on item 28 of the short last row: back a row", 10, {0, 5, 3, 8}, 10, {-10, 5, 2, 8},
         18, true},
        {"30 columns, more than the items: back along row 1 to item 25", 30, {0, 25, 1, 28}, 30, {-12, 22, 1, 25}, 25,
         true},
        {"3 to 2, the cursor on item 8 stays on its cell", 3, {0, 0, 3, 2}, 2, {0, 0, 3, 2}, 6, false},
        {"the cursor on an item and in view: nothing moves", 3, {0, 0, 3, 2}, 3, {0, 0, 3, 2}, 8, false},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.fromK, c.start);
        SetProp(kListBox, PR_COLUMNS, static_cast<int16_t>(c.toK));
        MarkAllPainted();
        FitListBoxCursor(kListBox);
        EXPECT_EQ(Describe(State()), Describe(c.expected));
        EXPECT_EQ(GetProp(kListBox, PR_SELECTED), c.selected);
        EXPECT_EQ(MarkedObjects(), c.marked ? std::vector<ObjectHandle>{kListBox} : std::vector<ObjectHandle>{});
        // The box's next run without a click or a key finds nothing to move.
        MarkAllPainted();
        Pass(kListBox, {PR_EVMOUSEMOVE}, 20, 20);
        EXPECT_EQ(Describe(Shown(State())), Describe(Shown(c.expected)));
        EXPECT_EQ(MarkedObjects(), std::vector<ObjectHandle>{});
    }

    // Anything but a list box is left alone.
    SetProp(kTextBox, PR_CURSORROW, 300);
    MarkAllPainted();
    FitListBoxCursor(kTextBox);
    FitListBoxCursor(0);
    EXPECT_EQ(GetProp(kTextBox, PR_CURSORROW), 300);
    EXPECT_EQ(MarkedObjects(), std::vector<ObjectHandle>{});
}

TEST_F(ListBoxTest, APassWithoutClickOrKeyStoresTheStateAndPaintsNothing) {
    Start(2, {-3, 0, 0, 1});
    MarkAllPainted();
    Pass(kListBox, {PR_EVMOUSEMOVE}, 20, 20);
    EXPECT_EQ(Describe(State()), Describe({0, 0, 1, 1}));
    EXPECT_EQ(GetProp(kListBox, PR_SELECTED), 1);
    EXPECT_EQ(MarkedObjects(), std::vector<ObjectHandle>{});
}

// More columns than the cursor's item allows (the scroll bar raised them):
// the next pass over the box moves the cursor back onto the items, and the
// box is painted with it there although nothing was clicked or pressed.
TEST_F(ListBoxTest, ACursorMovedBackOntoTheItemsIsPainted) {
    Start(10, {0, 0, 4, 1});  // item 31 of 25
    MarkAllPainted();
    Pass(kListBox, {PR_EVMOUSEMOVE}, 20, 20);
    EXPECT_EQ(Describe(State()), Describe({-10, 0, 2, 1}));
    EXPECT_EQ(GetProp(kListBox, PR_SELECTED), 11);
    EXPECT_EQ(MarkedObjects(), std::vector<ObjectHandle>{kListBox});
}

TEST_F(ListBoxTest, ABoxWithNothingToDivideByIsLeftAsItStands) {
    const XmsHandle emptyWidth = LineStoreCreate(5, 0);
    struct Setting {
        const char* name;
        int16_t store;
        int16_t columns;
    } settings[] = {
        {"no store", 0, 1},
        {"a store of width 0", static_cast<int16_t>(emptyWidth), 1},
        {"no columns", static_cast<int16_t>(StoreOf(kListBox)), 0},
        {"negative columns", static_cast<int16_t>(StoreOf(kListBox)), -2},
    };
    for (const Setting& s : settings) {
        SCOPED_TRACE(s.name);
        SetProp(kListBox, PR_LINESTORE, s.store);
        Start(s.columns, {0, 0, 4, 1});
        MarkAllPainted();
        Pass(kListBox, {PR_EVLDOWN}, 100, 100);
        Key(kListBox, KEY_DOWN);
        EXPECT_EQ(Describe(State()), Describe({0, 0, 4, 1}));
        EXPECT_EQ(MarkedObjects(), std::vector<ObjectHandle>{});
    }
}

TEST_F(ListBoxTest, ABoxTooSmallForACellKeepsTheCursorOnItsItems) {
    SetProp(kListBox, PR_WIDTH, 5);
    SetProp(kListBox, PR_HEIGHT, 10);  // no row and no column in view
    Start(30, {0, 0, 1, 1});           // more columns than items
    for (const std::string& key : {KEY_DOWN, KEY_RIGHT, KEY_END, KEY_PAGE_DOWN}) {
        Key(kListBox, key);
        EXPECT_GE(GetProp(kListBox, PR_CURSORROW), 1);
        EXPECT_GE(GetProp(kListBox, PR_CURSORCOL), 1);
        EXPECT_LE(GetProp(kListBox, PR_CURSORCOL), 30);
    }
}

}  // namespace
