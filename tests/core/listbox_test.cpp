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
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.k, c.start);
        MarkAllPainted();
        for (const ListAction& action : c.actions) Act(action);
        EXPECT_EQ(Describe(State()), Describe(c.expected));
        EXPECT_EQ(GetProp(kListBox, PR_SELECTED), c.selected);
        // A click or a key repaints the box, whether or not anything moved.
        EXPECT_EQ(MarkedObjects(), std::vector<ObjectHandle>{kListBox});
    }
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
