// The text box section on the demonstration's text box: 200 x 200 pixels
// with both bars, so 11 rows and 23 columns in view, over a store of 200
// lines of 100 characters.
#include <gtest/gtest.h>

#include "tests/core/demo_scene.h"

namespace {

class TextBoxTest : public DemoSceneTest {
protected:
    void SetUp() override {
        DemoSceneTest::SetUp();
        Focus(kTextBox);
        MarkAllPainted();
    }

    static int Row() { return GetProp(kTextBox, PR_CURSORROW); }
    static int Col() { return GetProp(kTextBox, PR_CURSORCOL); }
    static int ScrollRow() { return GetProp(kTextBox, PR_SCROLLROW); }
    static int ScrollCol() { return GetProp(kTextBox, PR_SCROLLCOL); }
    static std::string Text(int16_t line) { return Line(kTextBox, line); }

    // The cursor put at line cr, column cc with the view at the top left.
    static void Place(int cr, int cc, int sr = 0, int sc = 0) {
        SetProp(kTextBox, PR_CURSORROW, static_cast<int16_t>(cr));
        SetProp(kTextBox, PR_CURSORCOL, static_cast<int16_t>(cc));
        SetProp(kTextBox, PR_SCROLLROW, static_cast<int16_t>(sr));
        SetProp(kTextBox, PR_SCROLLCOL, static_cast<int16_t>(sc));
    }

    static void Press(int rx, int ry) { Pass(kTextBox, {PR_EVLDOWN}, rx, ry); }
    static void Hold(int rx, int ry) { Pass(kTextBox, {PR_EVLHELD}, rx, ry); }
};

TEST_F(TextBoxTest, TheViewIsElevenRowsOfTwentyThreeColumns) {
    for (int i = 0; i < 11; ++i) Key(kTextBox, KEY_DOWN);
    EXPECT_EQ(Row(), 12);
    EXPECT_EQ(ScrollRow(), 1);  // Down on the last visible row scrolls by one line
    Place(1, 1);
    SetLine(kTextBox, 1, std::string(30, 'x'));
    for (int i = 0; i < 23; ++i) Key(kTextBox, KEY_RIGHT);
    EXPECT_EQ(Col(), 24);
    EXPECT_EQ(ScrollCol(), 1);
}

TEST_F(TextBoxTest, AClickPutsTheCursorUnderTheMouse) {
    for (int16_t i = 1; i <= 20; ++i) SetLine(kTextBox, i, std::string(40, 'a'));
    const struct {
        int rx, ry, sr, row, col;
    } cases[] = {
        {2, 2, 0, 1, 1},    // the view's first row and column
        {1, 1, 0, 1, 1},    // trunc(-1 / 8) = 0
        {2, 2, 5, 6, 1},    // the view's first row scrolled by 5
        {26, 40, 0, 3, 4},  // (26 - 2) / 8 + 1, (40 - 2) / 16 + 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("click at " + std::to_string(c.rx) + ", " + std::to_string(c.ry));
        Place(9, 9, c.sr);
        Pass(kTextBox, {PR_EVLDOWN}, c.rx, c.ry);
        EXPECT_EQ(Row(), c.row);
        EXPECT_EQ(Col(), c.col);
    }
    // A press on the bars is no click in the text: on the up and the left
    // arrow of a view at the top left nothing moves.
    Place(9, 9);
    Press(195, 5);
    Press(5, 195);
    EXPECT_EQ(Row(), 9);
    EXPECT_EQ(Col(), 9);
}

TEST_F(TextBoxTest, APassWithoutClickBarOrKeyStoresTheCursorAndPaintsNothing) {
    Place(0, -4, -2, -7);
    Pass(kTextBox, {PR_EVMOUSEMOVE}, 50, 50);
    EXPECT_EQ(Row(), 1);
    EXPECT_EQ(Col(), 1);
    EXPECT_EQ(ScrollRow(), 0);
    EXPECT_EQ(ScrollCol(), 0);
    EXPECT_EQ(MarkedObjects(), std::vector<ObjectHandle>{});
}

TEST_F(TextBoxTest, TypingHomeAndEnd) {
    Type(kTextBox, "abc");
    EXPECT_EQ(Text(1), "abc");
    EXPECT_EQ(Col(), 4);
    Key(kTextBox, KEY_HOME);
    EXPECT_EQ(Col(), 1);
    Type(kTextBox, "x");  // inserted before the cursor
    EXPECT_EQ(Text(1), "xabc");
    Key(kTextBox, KEY_END);
    EXPECT_EQ(Col(), 5);
    Key(kTextBox, KEY_RIGHT);  // never further than just after the text
    EXPECT_EQ(Col(), 5);
    // Keys that are no edit and no movement change nothing.
    Key(kTextBox, std::string(1, '\t'));
    Key(kTextBox, std::string("\0\x3B", 2));  // F1
    EXPECT_EQ(Text(1), "xabc");
    EXPECT_EQ(Col(), 5);
    EXPECT_TRUE(Marked(kTextBox));
}

TEST_F(TextBoxTest, EndOnALineLongerThanTheViewScrollsToIt) {
    SetLine(kTextBox, 1, std::string(40, 'y'));
    Key(kTextBox, KEY_END);
    EXPECT_EQ(Col(), 41);
    EXPECT_EQ(ScrollCol(), 41 - 23);
}

TEST_F(TextBoxTest, AFullLineRefusesACharacterAndTheCursorStays) {
    SetLine(kTextBox, 1, std::string(99, 'f'));
    Place(1, 50, 0, 40);
    Pass(kTextBox, {});
    MarkAllPainted();
    Type(kTextBox, "g");
    EXPECT_EQ(Text(1), std::string(99, 'f'));
    EXPECT_EQ(Col(), 50);
    EXPECT_FALSE(Marked(kTextBox));  // nothing changed that shows
}

TEST_F(TextBoxTest, EnterSplitsALineAndBackspaceJoinsItBack) {
    SetLine(kTextBox, 1, "abcd");
    SetLine(kTextBox, 2, "next");
    Place(1, 3);
    Key(kTextBox, KEY_ENTER);
    EXPECT_EQ(Text(1), "ab");
    EXPECT_EQ(Text(2), "cd");
    EXPECT_EQ(Text(3), "next");
    EXPECT_EQ(Row(), 2);
    EXPECT_EQ(Col(), 1);
    Key(kTextBox, KEY_BACKSPACE);
    EXPECT_EQ(Text(1), "abcd");
    EXPECT_EQ(Text(2), "next");
    EXPECT_EQ(Row(), 1);
    EXPECT_EQ(Col(), 3);
}

TEST_F(TextBoxTest, EnterAtTheStartOfALineMovesItDownWithTheCursor) {
    SetLine(kTextBox, 1, "abcd");
    Place(1, 1);
    Key(kTextBox, KEY_ENTER);
    EXPECT_EQ(Text(1), "");
    EXPECT_EQ(Text(2), "abcd");
    EXPECT_EQ(Row(), 2);
    EXPECT_EQ(Col(), 1);
}

TEST_F(TextBoxTest, BackspaceJoinsOnlyWhatFitsALine) {
    SetLine(kTextBox, 1, std::string(60, 'a'));
    SetLine(kTextBox, 2, std::string(40, 'b'));  // 100 together: one too many
    Place(2, 1);
    MarkAllPainted();
    Key(kTextBox, KEY_BACKSPACE);
    EXPECT_EQ(Text(1), std::string(60, 'a'));
    EXPECT_EQ(Text(2), std::string(40, 'b'));
    EXPECT_EQ(Row(), 2);
    EXPECT_TRUE(Marked(kTextBox));
    // A long line above puts the cursor after it, the view scrolled to show it.
    SetLine(kTextBox, 2, "bb");
    Key(kTextBox, KEY_BACKSPACE);
    EXPECT_EQ(Text(1), std::string(60, 'a') + "bb");
    EXPECT_EQ(Row(), 1);
    EXPECT_EQ(Col(), 61);
    EXPECT_EQ(ScrollCol(), 61 - 23);
}

TEST_F(TextBoxTest, BackspaceAfterTheFirstColumnRemovesTheCharacterBeforeTheCursor) {
    SetLine(kTextBox, 1, "abc");
    Place(1, 3);
    Key(kTextBox, KEY_BACKSPACE);
    EXPECT_EQ(Text(1), "ac");
    EXPECT_EQ(Col(), 2);
    // At the very start of the text there is nothing before the cursor.
    Place(1, 1);
    MarkAllPainted();
    Key(kTextBox, KEY_BACKSPACE);
    EXPECT_EQ(Text(1), "ac");
    EXPECT_EQ(Row(), 1);
    EXPECT_EQ(Col(), 1);
    EXPECT_TRUE(Marked(kTextBox));
}

TEST_F(TextBoxTest, DeleteRemovesTheCharacterAtTheCursorOrJoinsTheNextLine) {
    SetLine(kTextBox, 1, "abcd");
    Place(1, 1);
    Key(kTextBox, KEY_DELETE);
    EXPECT_EQ(Text(1), "bcd");
    Place(1, 2);
    Key(kTextBox, KEY_DELETE);
    EXPECT_EQ(Text(1), "bd");
    // After the end of "ab", with "cd" and "ef" below.
    SetLine(kTextBox, 1, "ab");
    SetLine(kTextBox, 2, "cd");
    SetLine(kTextBox, 3, "ef");
    Place(1, 3);
    Key(kTextBox, KEY_DELETE);
    EXPECT_EQ(Text(1), "abcd");
    EXPECT_EQ(Text(2), "ef");
    EXPECT_EQ(Col(), 3);
    // A join that would fill the line is refused.
    SetLine(kTextBox, 2, std::string(96, 'e'));
    Place(1, 5);
    Key(kTextBox, KEY_DELETE);
    EXPECT_EQ(Text(1), "abcd");
    EXPECT_EQ(Text(2), std::string(96, 'e'));
}

// The store holds 200 lines and a slot after them that is no line of the
// text. Enter pushes the last line out, so it is refused while that line
// holds text; the last line has no next line for Delete to join. A refused
// edit moves nothing and keeps the cursor, and still repaints.
TEST_F(TextBoxTest, NoEditAtTheEndOfTheStoreDuplicatesOrDropsText) {
    using Lines = std::vector<std::pair<int16_t, std::string>>;
    const struct {
        const char* what;
        Lines before;
        int cr, cc, sr;
        std::vector<std::string> keys;
        Lines after;
        int row, col;
    } cases[] = {
        {"Enter in the middle of line 200", {{200, "headtail"}, {201, ""}}, 200, 5, 189, {KEY_ENTER},
         {{199, ""}, {200, "headtail"}, {201, ""}}, 200, 5},
        {"End and Delete on line 200, three times, with text in the slot after it",
         {{200, "tail"}, {201, "il"}}, 200, 1, 189,
         {KEY_END, KEY_DELETE, KEY_END, KEY_DELETE, KEY_END, KEY_DELETE},
         {{200, "tail"}, {201, "il"}}, 200, 5},
        {"Enter in the middle of an earlier line while line 200 holds text", {{5, "abcd"}, {200, "last"}}, 5, 3, 0,
         {KEY_ENTER}, {{5, "abcd"}, {6, ""}, {200, "last"}}, 5, 3},
        {"Enter at the start of an earlier line while line 200 holds text", {{5, "abcd"}, {200, "last"}}, 5, 1, 0,
         {KEY_ENTER}, {{5, "abcd"}, {6, ""}, {200, "last"}}, 5, 1},
        {"Enter in the middle of a line while line 200 is empty", {{5, "abcd"}, {199, "keep"}}, 5, 3, 0, {KEY_ENTER},
         {{5, "ab"}, {6, "cd"}, {199, ""}, {200, "keep"}}, 6, 1},
        {"Enter on an empty line 200", {{199, "keep"}}, 200, 1, 189, {KEY_ENTER}, {{199, "keep"}, {200, ""}}, 200, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        for (const auto& [index, text] : c.before) SetLine(kTextBox, index, text);
        Place(c.cr, c.cc, c.sr);
        for (const std::string& key : c.keys) {
            MarkAllPainted();
            Key(kTextBox, key);
            if (key != KEY_END) {
                EXPECT_TRUE(Marked(kTextBox)) << "an edit, refused or not, repaints";
            }
        }
        for (const auto& [index, text] : c.after) EXPECT_EQ(Text(index), text) << "line " << index;
        EXPECT_EQ(Row(), c.row);
        EXPECT_EQ(Col(), c.col);
    }
}

TEST_F(TextBoxTest, MovingDownOntoAShorterLinePutsTheCursorAfterItsEnd) {
    SetLine(kTextBox, 1, "0123456789");
    SetLine(kTextBox, 2, "abc");
    Place(1, 8);
    Key(kTextBox, KEY_DOWN);
    EXPECT_EQ(Row(), 2);
    EXPECT_EQ(Col(), 4);
}

TEST_F(TextBoxTest, PagingMovesTheViewByItsRowsAndStopsAtTheLastLine) {
    Place(3, 1);
    Key(kTextBox, KEY_PAGE_DOWN);
    EXPECT_EQ(ScrollRow(), 11);
    EXPECT_EQ(Row(), 14);  // the cursor keeps its row in the view
    Place(186, 1, 185);
    Key(kTextBox, KEY_PAGE_DOWN);
    EXPECT_EQ(ScrollRow(), 189);
    EXPECT_EQ(Row(), 200);
    Key(kTextBox, KEY_PAGE_UP);
    EXPECT_EQ(ScrollRow(), 178);
}

TEST_F(TextBoxTest, TheBuiltInBarsArrowsStepOnThePressAndTheirTracksFollowTheMouse) {
    // Up arrow at the top: stays.
    Press(195, 5);
    EXPECT_EQ(ScrollRow(), 0);
    EXPECT_EQ(Row(), 1);
    // Down arrow: one line a press.
    for (int press = 1; press <= 3; ++press) Press(195, 185);
    EXPECT_EQ(ScrollRow(), 3);
    Press(195, 5);
    EXPECT_EQ(ScrollRow(), 2);
    // Vertical track at 100: r = 200 / 166, thumb R(11 / r) = 9, R((100 - 4.5 - 10) x r) = 103.
    Press(195, 100);
    EXPECT_EQ(ScrollRow(), 103);
    // Held and moved along the track, the view follows in the same pass.
    Hold(195, 50);  // R((50 - 4.5 - 10) x r) = 43
    EXPECT_EQ(ScrollRow(), 43);
    Hold(195, 100);
    EXPECT_EQ(ScrollRow(), 103);
    // Horizontal track at 100 over a long line: r = 100 / 166, thumb 38, R((100 - 19 - 10) x r) = 43.
    SetLine(kTextBox, 104, std::string(99, 'z'));
    Press(100, 195);
    EXPECT_EQ(ScrollCol(), 43);
    Press(5, 195);  // left arrow
    EXPECT_EQ(ScrollCol(), 42);
    Press(185, 195);  // right arrow
    EXPECT_EQ(ScrollCol(), 43);
}

// One click on an arrow is one line or column at any pass rate; a hold of a
// second and a half is one step and then one for each change of the clock
// after the first half second (18 to 20 of them, as for the scroll bar), the
// same at every rate from the same start.
TEST_F(TextBoxTest, ABarArrowStepsOnceOnThePressThenByTheClockWhileHeld) {
    const struct {
        const char* what;
        int rx, ry, rows, cols;
        double heldSeconds;
    } presses[] = {
        {"a click on the down arrow", 195, 185, 1, 0, 0},
        {"a click on the up arrow", 195, 5, -1, 0, 0},
        {"a click on the right arrow", 185, 195, 0, 1, 0},
        {"a click on the left arrow", 5, 195, 0, -1, 0},
        {"the down arrow held 150 ms", 195, 185, 1, 0, 0.15},
        {"the left arrow held 150 ms", 5, 195, 0, -1, 0.15},
    };
    int steps = -1;
    for (double passSeconds : {0.0001, 0.002, 0.02, 0.05}) {
        SetUp();  // the clock back at midnight: every rate starts where the others did
        for (int16_t i = 1; i <= 200; ++i) SetLine(kTextBox, i, std::string(99, 'w'));
        for (const auto& p : presses) {
            SCOPED_TRACE(std::string(p.what) + ", a pass every " + std::to_string(passSeconds) + " s");
            Place(50, 50, 45, 40);
            PressFor(kTextBox, p.rx, p.ry, p.heldSeconds, passSeconds);
            EXPECT_EQ(ScrollRow(), 45 + p.rows);
            EXPECT_EQ(ScrollCol(), 40 + p.cols);
        }
        SCOPED_TRACE("held 1.5 s, a pass every " + std::to_string(passSeconds) + " s");
        Place(1, 1);
        PressFor(kTextBox, 195, 185, 1.5, passSeconds);
        if (steps < 0) steps = ScrollRow();
        EXPECT_EQ(ScrollRow(), steps) << "the same steps at every pass rate";
    }
    EXPECT_GE(steps, 1 + 18);
    EXPECT_LE(steps, 1 + 20);
}

// The half second runs from the press, wherever it fell: a press on the
// desktop, held and moved onto the down arrow, scrolls only once the half
// second is over, and then by the clock.
TEST_F(TextBoxTest, TheRepeatDelayRunsFromThePressWhereverItFell) {
    AdvanceSeconds(10);
    Pass(kDesktop, {PR_EVLDOWN}, 600, 400);
    AdvanceSeconds(0.3);
    for (int pass = 0; pass < 20; ++pass) Hold(195, 185);
    EXPECT_EQ(ScrollRow(), 0);
    AdvanceSeconds(0.3);
    for (int pass = 0; pass < 20; ++pass) Hold(195, 185);
    EXPECT_EQ(ScrollRow(), 1);
    AdvanceSeconds(0.055);
    for (int pass = 0; pass < 20; ++pass) Hold(195, 185);
    EXPECT_EQ(ScrollRow(), 2);
}

TEST_F(TextBoxTest, ABoxWhoseBarHasNoTrackLengthIgnoresPressesOnIt) {
    // 34 high with a vertical bar, 34 wide with a horizontal one: the ratio would divide by zero.
    SetProp(kTextBox, PR_HEIGHT, 34);
    SetProp(kTextBox, PR_WIDTH, 34);
    Place(1, 1);
    Hold(30, 12);  // the vertical track: 10 < ry < H - 20
    Hold(12, 30);  // the horizontal track: 10 < rx < W - 20
    EXPECT_EQ(ScrollRow(), 0);
    EXPECT_EQ(ScrollCol(), 0);
    EXPECT_EQ(Row(), 1);
}

TEST_F(TextBoxTest, OnABoxUnderThreeBarsHighOrWideAPressWhereTheArrowsOverlapIsOnBoth) {
    SetLine(kTextBox, 1, "abcdefgh");
    struct Case {
        const char* what;
        int16_t bars, width, height;
        int cr, cc, sr, sc;  // the view scrolled one way, the cursor in it
        int rx, ry;
    } cases[] = {
        // One row in view; up arrow ry < 10, down arrow 5 < ry < 15.
        {"vertical bar, 25 high", 1, 200, 25, 6, 1, 5, 0, 195, 7},
        // Two columns in view; left arrow rx < 10, right arrow 5 < rx < 15.
        {"horizontal bar, 25 wide", 2, 25, 200, 1, 6, 0, 5, 7, 195},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetProp(kTextBox, PR_SCROLLBARS, c.bars);
        SetProp(kTextBox, PR_WIDTH, c.width);
        SetProp(kTextBox, PR_HEIGHT, c.height);
        Place(c.cr, c.cc, c.sr, c.sc);
        Press(c.rx, c.ry);
        EXPECT_EQ(ScrollRow(), c.sr);
        EXPECT_EQ(ScrollCol(), c.sc);
        EXPECT_EQ(Row(), c.cr);
        EXPECT_EQ(Col(), c.cc);
    }
}

TEST_F(TextBoxTest, ABoxWithoutAStoreIsLeftAsItStands) {
    SetProp(kTextBox, PR_LINESTORE, 0);
    Place(3, 4);
    Type(kTextBox, "ab");
    Key(kTextBox, KEY_ENTER);
    EXPECT_EQ(Row(), 3);
    EXPECT_EQ(Col(), 4);
}

}  // namespace
