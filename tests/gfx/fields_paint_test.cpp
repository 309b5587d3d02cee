// Text boxes and list boxes as the painter draws them from their line
// stores: the padded rows, the inverted cursor cell, the built-in bars, the
// grid of item cells with the selected one inverted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/forms.h"
#include "core/objects.h"
#include "gfx/paint.h"
#include "gfx/paint_scene.h"
#include "memo/memo.h"
#include "xms/xms.h"

namespace {

// `count` characters of text from `from`, padded with spaces.
std::string Padded(const std::string& text, size_t from, size_t count) {
    std::string cell = from < text.size() ? text.substr(from, count) : std::string();
    cell.resize(count, ' ');
    return cell;
}

class FieldPaintTest : public PaintTest {
protected:
    void SetUp() override {
        PaintTest::SetUp();
        XmsDetect();
    }

    XmsHandle MakeStore(int16_t count, int16_t width, const std::vector<std::string>& lines) {
        const XmsHandle s = LineStoreCreate(count, width);
        for (size_t i = 0; i < lines.size(); ++i) {
            std::string line = lines[i];
            LineStoreSetLine(s, static_cast<int16_t>(i + 1), line);
        }
        return s;
    }

    // The box (handle 3) placed at (x, y), showing the store `lines`.
    ObjectHandle Make(int16_t type, int16_t x, int16_t y, int16_t w, int16_t h, XmsHandle lines) {
        const ObjectHandle box = PlaceControl(type, x, y, w, h);
        SetProp(box, PR_LINESTORE, static_cast<int16_t>(lines));
        return box;
    }

    // A text box's built-in vertical bar at barX (the box's x + w - 10) along
    // a box from y to y + h, in the global colours, its thumb's corners at
    // thumbTop and thumbBottom.
    void ExpectVerticalBar(Expected& want, int barX, int y, int h, int thumbTop, int thumbBottom) const {
        const ColourValue L = colours.highlight, F = colours.face, D = colours.shadow;
        want.Bevel(barX, y + 10, barX + 10, y + h - 20, D, D, L);
        want.GlyphButton(barX, y, 10, GlyphArrowUp, L, F, 0, D);
        want.GlyphButton(barX, y + h - 20, 10, GlyphArrowDown, L, F, 0, D);
        want.Bevel(barX, thumbTop, barX + 9, thumbBottom, L, F, D);
    }

    // The rows of a text box at (x, y): `rows` rows of `chars` characters from column `left`.
    void ExpectRows(Expected& want, int x, int y, int rows, int chars, int top, int left,
                    const std::vector<std::string>& lines) {
        for (int r = 0; r < rows; ++r) {
            const size_t i = static_cast<size_t>(top + r);  // line top + r + 1, 0-based in `lines`
            const std::string line = i < lines.size() ? lines[i] : std::string();
            want.Text(x + 2, y + 2 + 16 * r, Padded(line, static_cast<size_t>(left), static_cast<size_t>(chars)),
                      colours.text, colours.fieldFace);
        }
    }

    void ExpectCursor(Expected& want, int x, int y, const std::string& cell) {
        want.Text(x, y, cell, colours.fieldFace, colours.text);
    }
};

const std::vector<std::string> kLines = {"The first line of the text box", "", "abc"};

TEST_P(FieldPaintTest, TextBoxWithoutBarsShowsTwelveRowsOfTwentyFourCharacters) {
    const ObjectHandle h = Make(OT_TEXTBOX, 20, 20, 200, 200, MakeStore(20, 40, kLines));
    PaintObject(h);
    // Sunken frame; the margin and what lies right of and below the grid keep the background.
    Expected want = Background(10, 10, 220, 220);
    want.Frame(20, 20, 220, 220, colours.shadow, colours.highlight);
    ExpectRows(want, 20, 20, 12, 24, 0, 0, kLines);
    ExpectCursor(want, 22, 22, "T");
    EXPECT_TRUE(Matches(want));
}

TEST_P(FieldPaintTest, TextBoxWithBothBars) {
    const ObjectHandle h = Make(OT_TEXTBOX, 20, 20, 200, 200, MakeStore(100, 100, kLines));
    SetProp(h, PR_SCROLLBARS, 3);
    PaintObject(h);
    const ColourValue L = colours.highlight, F = colours.face, D = colours.shadow;
    Expected want = Background(10, 10, 220, 220);
    want.Frame(20, 20, 209, 209, colours.shadow, colours.highlight);
    ExpectRows(want, 20, 20, 11, 23, 0, 0, kLines);
    ExpectCursor(want, 22, 22, "T");
    // Vertical: r = 100 / 166, n = R(11 x 1.66 + 2) = R(20.26) = 20, p = 1.
    ExpectVerticalBar(want, 210, 20, 200, 31, 51);
    // Horizontal: r = 100 / 166, n = R(22 x 1.66 + 2) = R(38.52) = 39, p = 1.
    want.Bevel(30, 210, 200, 220, D, D, L);
    want.GlyphButton(20, 210, 10, GlyphArrowLeft, L, F, 0, D);
    want.GlyphButton(200, 210, 10, GlyphArrowRight, L, F, 0, D);
    want.Bevel(31, 210, 70, 219, L, F, D);
    EXPECT_TRUE(Matches(want));
}

TEST_P(FieldPaintTest, VerticalBarThumbForAHundredLines) {
    const ObjectHandle h = Make(OT_TEXTBOX, 20, 20, 200, 200, MakeStore(100, 40, kLines));
    SetProp(h, PR_SCROLLBARS, 1);
    PaintObject(h);
    // rows 12, r = 100 / 166: n = R(12 x 1.66 + 2) = R(21.92) = 22.
    Expected want = Background(210, 15, 15, 210);
    ExpectVerticalBar(want, 210, 20, 200, 31, 53);
    EXPECT_TRUE(Matches(want));
}

TEST_P(FieldPaintTest, CursorCellAndScrolledRows) {
    struct Case {
        const char* name;
        int16_t scrollRow, scrollCol, cursorRow, cursorCol;
        int top, left;  // as drawn
        int cursorX, cursorY;
        std::string cell;
    };
    const Case cases[] = {
        {"past the end of its line", 0, 0, 3, 4, 0, 0, 46, 54, "_"},
        {"on a character", 0, 0, 3, 2, 0, 0, 30, 54, "b"},
        // From column 5 the third line is all spaces; the cursor at column 7 is 'r'.
        {"scrolled past a short line", 0, 5, 1, 7, 0, 5, 30, 22, "r"},
        // A negative row is drawn as 0; a cursor row of 0 as 1.
        {"negative scroll row", -3, 0, 0, 1, 0, 0, 22, 22, "T"},
        {"one row down", 1, 0, 3, 1, 1, 0, 22, 38, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ObjectHandle h = Make(OT_TEXTBOX, 20, 20, 200, 200, MakeStore(20, 40, kLines));
        SetProp(h, PR_SCROLLROW, c.scrollRow);
        SetProp(h, PR_SCROLLCOL, c.scrollCol);
        SetProp(h, PR_CURSORROW, c.cursorRow);
        SetProp(h, PR_CURSORCOL, c.cursorCol);
        PaintObject(h);
        EXPECT_EQ(GetProp(h, PR_SCROLLROW), c.scrollRow);
        Expected want = Background(10, 10, 220, 220);
        want.Frame(20, 20, 220, 220, colours.shadow, colours.highlight);
        ExpectRows(want, 20, 20, 12, 24, c.top, c.left, kLines);
        ExpectCursor(want, c.cursorX, c.cursorY, c.cell);
        EXPECT_TRUE(Matches(want));
    }
}

TEST_P(FieldPaintTest, TextBoxThirtyFourHighHasNoTrackButAThumbInside) {
    const ObjectHandle h = Make(OT_TEXTBOX, 20, 300, 100, 34, MakeStore(20, 40, kLines));
    SetProp(h, PR_SCROLLBARS, 1);
    PaintObject(h);
    Expected want = Background(10, 290, 120, 55);
    want.Frame(20, 300, 109, 334, colours.shadow, colours.highlight);
    ExpectRows(want, 20, 300, 2, 11, 0, 0, kLines);
    ExpectCursor(want, 22, 302, "T");
    ExpectVerticalBar(want, 110, 300, 34, 311, 313);  // n = 2 at p = 1: the channel's inside
    EXPECT_TRUE(Matches(want));
}

TEST_P(FieldPaintTest, TextBoxTooNarrowForAColumnStaysInsideItself) {
    for (int16_t width : {4, 3, 0}) {
        SCOPED_TRACE(width);
        const ObjectHandle h = Make(OT_TEXTBOX, 300, 300, width, 50, MakeStore(20, 40, kLines));
        SetProp(h, PR_SCROLLBARS, 3);
        PaintObject(h);
        EXPECT_EQ(GetProp(h, PR_PAINTED), 1);
        const auto inside = [width](int x, int y) { return x >= 300 && x <= 300 + width && y >= 300 && y <= 350; };
        const uint32_t background = PackColour(bits, colours.background);
        EXPECT_TRUE(ScreenMatches({250, 250, 110, 150}, [&](int x, int y) {
            return inside(x, y) ? ScreenPixel(x, y) : background;
        }));
        int drawn = 0;
        for (int y = 300; y <= 350; ++y) {
            for (int x = 300; x <= 300 + width; ++x) drawn += ScreenPixel(x, y) != background ? 1 : 0;
        }
        EXPECT_GT(drawn, 0);
    }
}

const std::vector<std::string> kItems = [] {
    std::vector<std::string> items;
    for (int i = 1; i <= 22; ++i) items.push_back(std::to_string(i) + "Line");
    return items;
}();

struct ListCase {
    const char* name;
    int16_t columns, scrollRow, scrollCol, cursorRow, cursorCol;
};

TEST_P(FieldPaintTest, ListBoxDrawsTheCellsThatEndInsideTheBox) {
    // 200 wide: cols = 23, cells of 7 end at 7, 14 and 21, so three of them a row.
    const ListCase cases[] = {
        {"three a row, a blank cell selected", 3, 0, 0, 10, 1},
        {"four a row shows three", 4, 0, 0, 2, 3},
        {"scrolled a row and a column", 4, 1, 1, 3, 2},
        {"an item selected", 1, 0, 0, 5, 1},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ObjectHandle h = Make(OT_LISTBOX, 20, 20, 200, 200, MakeStore(25, 7, kItems));
        SetProp(h, PR_COLUMNS, c.columns);
        SetProp(h, PR_SCROLLROW, c.scrollRow);
        SetProp(h, PR_SCROLLCOL, c.scrollCol);
        SetProp(h, PR_CURSORROW, c.cursorRow);
        SetProp(h, PR_CURSORCOL, c.cursorCol);
        PaintObject(h);

        Expected want = Background(10, 10, 220, 220);
        want.Bevel(20, 20, 220, 220, colours.shadow, colours.fieldFace, colours.highlight);
        for (int m = c.scrollRow; m < c.scrollRow + 12; ++m) {
            for (int j = c.scrollCol; j < c.scrollCol + std::min<int>(c.columns, 3); ++j) {
                const int index = c.columns * m + j + 1;
                const std::string item = index <= 22 ? kItems[static_cast<size_t>(index - 1)] : "";
                const bool selected = m == c.cursorRow - 1 && j == c.cursorCol - 1;
                want.Text(22 + 56 * (j - c.scrollCol), 22 + 16 * (m - c.scrollRow), Padded(item, 0, 7),
                          selected ? colours.fieldFace : colours.text, selected ? colours.text : colours.fieldFace);
            }
        }
        EXPECT_TRUE(Matches(want));
    }
}

TEST_P(FieldPaintTest, ListBoxWithNoColumnsDrawsItsFrameAndFaceOnly) {
    const ObjectHandle h = Make(OT_LISTBOX, 20, 20, 200, 200, MakeStore(25, 7, kItems));
    SetProp(h, PR_COLUMNS, 0);
    PaintObject(h);
    Expected want = Background(10, 10, 220, 220);
    want.Bevel(20, 20, 220, 220, colours.shadow, colours.fieldFace, colours.highlight);
    EXPECT_TRUE(Matches(want));

    // No store at all: cells of no characters, so the frame alone again.
    Make(OT_LISTBOX, 20, 20, 200, 200, 0);
    SetProp(h, PR_COLUMNS, 30000);
    PaintObject(h);
    EXPECT_TRUE(Matches(want));
}

// Fewer columns than the last paint showed: the cells that are no longer in
// the grid go, as a paint from scratch would leave them.
TEST_P(FieldPaintTest, ListBoxWithFewerColumnsLeavesNoCellOfTheLastPaint) {
    const ObjectHandle h = Make(OT_LISTBOX, 20, 20, 200, 200, MakeStore(25, 7, kItems));
    SetProp(h, PR_COLUMNS, 3);
    PaintObject(h);
    SetProp(h, PR_COLUMNS, 1);
    SetProp(h, PR_PAINTED, 0);
    PaintObject(h);
    Expected want = Background(10, 10, 220, 220);
    want.Bevel(20, 20, 220, 220, colours.shadow, colours.fieldFace, colours.highlight);
    for (int m = 0; m < 12; ++m) {
        const bool selected = m == 0;
        want.Text(22, 22 + 16 * m, Padded(kItems[static_cast<size_t>(m)], 0, 7),
                  selected ? colours.fieldFace : colours.text, selected ? colours.text : colours.fieldFace);
    }
    EXPECT_TRUE(Matches(want));
}

INSTANTIATE_TEST_SUITE_P(Formats, FieldPaintTest, ::testing::ValuesIn(PAINT_FORMATS), FormatName);

}  // namespace
