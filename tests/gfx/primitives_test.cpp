// The drawing primitives as they land in video memory, in every pixel
// format: bevel edges and their corners, the glyph buttons, text at a point
// and text laid out in a box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/paint.h"
#include "gfx/paint_scene.h"

namespace {

class PrimitivesTest : public PaintTest {};

TEST_P(PrimitivesTest, BevelBoxDarkCornersFlatBoxesAndReversedCorners) {
    const ColourValue light = colours.highlight, fill = colours.face, dark = colours.shadow;
    DrawBevelBox(10, 10, 15, 14, light, fill, dark);
    DrawBevelBox(10, 20, 15, 20, light, fill, dark);  // a flat box: the fill's corners cross
    DrawBevelBox(10, 30, 15, 31, light, fill, dark);  // two rows: the edges cover the fill
    DrawBevelBox(15, 44, 10, 40, light, fill, dark);  // reversed: the edges swap sides
    DrawBevelFrame(30, 10, 35, 14, light, dark);

    const std::vector<std::pair<char, ColourValue>> legend = {
        {'.', colours.background}, {'L', light}, {'F', fill}, {'D', dark}};
    Expected want = Background(8, 8, 30, 40);
    want.Picture(8, 8, {
        "..............................",
        "..............................",
        "..LLLLLD..............LLLLLD..",
        "..LFFFFD..............L....D..",
        "..LFFFFD..............L....D..",
        "..LFFFFD..............L....D..",
        "..DDDDDD..............DDDDDD..",
        "..............................",
        "..............................",
        "..............................",
        "..............................",
        "...FFFF.......................",
        "..DDDDDD......................",
        "...FFFF.......................",
        "..............................",
        "..............................",
        "..............................",
        "..............................",
        "..............................",
        "..............................",
        "..............................",
        "..............................",
        "..LLLLLD......................",
        "..DDDDDD......................",
        "..............................",
        "..............................",
        "..............................",
        "..............................",
        "..............................",
        "..............................",
        "..............................",
        ".FFFFFFFF.....................",
        ".FDDDDDDF.....................",
        ".FDFFFFLF.....................",
        ".FDFFFFLF.....................",
        ".FDFFFFLF.....................",
        ".FDLLLLLF.....................",
        ".FFFFFFFF.....................",
        "..............................",
        "..............................",
    }, legend);
    EXPECT_TRUE(Matches(want));
}

TEST_P(PrimitivesTest, GlyphButtonsMatchTheirPictures) {
    const ColourValue light = colours.highlight, fill = colours.face, glyph = colours.text, dark = colours.shadow;
    // Each button on its own spot of a grid, so an overrun shows as a wrong pixel.
    int x = 4, y = 4;
    Expected want = Background(0, 0, kWidth, 200);
    const auto place = [&](int16_t code, int size, const std::vector<std::string>& picture) {
        if (x + 24 > kWidth) {
            x = 4;
            y += 24;
        }
        DrawGlyphButton(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(size), code, light,
                        fill, glyph, dark);
        want.Picture(x, y, picture, {{'L', light}, {'.', fill}, {'#', glyph}, {'D', dark}});
        x += 24;
    };
    for (const GlyphPictureEntry& entry : GLYPH_PICTURES) place(entry.glyph, entry.size, entry.rows);
    // Codes outside the table draw the button alone.
    for (int16_t code : {12, -1, 300}) place(code, 10, GlyphPicture(GlyphNone, 10));
    EXPECT_TRUE(Matches(want));
}

TEST_P(PrimitivesTest, TextAtAPointStopsAtAZeroByte) {
    DrawTextAt(20, 30, std::string("ab\0cd", 5), colours.text, colours.face);
    DrawTextAt(-4, 60, "xy", colours.text, colours.face);  // cut at the screen's edge
    Expected want = Background(0, 20, 80, 60);
    want.Text(20, 30, "ab", colours.text, colours.face);
    want.Text(-4, 60, "xy", colours.text, colours.face);
    EXPECT_TRUE(Matches(want));
}

// One boxed text and where each of its pieces must stand.
struct BoxedTextCase {
    const char* name;
    int16_t x1, y1, x2, y2;
    std::string text;
    int16_t align;
    std::vector<std::pair<std::pair<int, int>, std::string>> pieces;  // (x, y) and the piece
};

TEST_P(PrimitivesTest, TextInABoxTakesTheLayoutTheRulesGive) {
    const std::vector<BoxedTextCase> cases = {
        // One line: centred vertically on R(y1 + (y2 - y1) / 2 - 7.5), halves to even.
        {"one line, 22.5 rounds to 22", 100, 10, 200, 50, "Hi", 0, {{{100, 22}, "Hi"}}},
        {"one line, 23.5 rounds to 24", 100, 11, 200, 51, "Hi", 0, {{{100, 24}, "Hi"}}},
        {"centred, 142.5 rounds to 142", 100, 10, 201, 50, "Hi", 1, {{{142, 22}, "Hi"}}},
        {"centred, whole", 100, 10, 200, 50, "abc", 1, {{{138, 22}, "abc"}}},
        // As wide as the box: the wrapping path, from the top edge.
        {"exactly as wide", 100, 10, 132, 50, "abcd", 0, {{{100, 10}, "abcd"}}},
        {"a return", 100, 10, 200, 50, "ab\rcd", 0, {{{100, 10}, "ab"}, {{100, 25}, "cd"}}},
        // A piece cut at the box counts the whole box width when centred, the last one too.
        {"a return, centred", 100, 10, 200, 50, "ab\rcd", 1, {{{142, 10}, "ab"}, {{102, 25}, "cd"}}},
        {"cut at the width", 100, 10, 141, 50, "abcdefghijk", 0,
         {{{100, 10}, "abcde"}, {{100, 25}, "fghij"}, {{100, 40}, "k"}}},
        {"cut at the width, centred: 100.5 rounds to 100", 100, 10, 141, 50, "abcdefghijk", 1,
         {{{100, 10}, "abcde"}, {{100, 25}, "fghij"}, {{100, 40}, "k"}}},
        // Below the box the pieces go on.
        {"below the box", 100, 10, 200, 20, "a\rb\rc\rd", 0,
         {{{100, 10}, "a"}, {{100, 25}, "b"}, {{100, 40}, "c"}, {{100, 55}, "d"}}},
        // A return at the current position is an empty line.
        {"leading return", 100, 10, 200, 50, "\rab", 0, {{{100, 25}, "ab"}}},
        {"two returns", 100, 10, 200, 50, "ab\r\rcd", 0, {{{100, 10}, "ab"}, {{100, 40}, "cd"}}},
        {"trailing return", 100, 10, 200, 50, "ab\r", 0, {{{100, 10}, "ab"}}},
        {"only returns", 100, 10, 200, 50, "\r\r", 0, {}},
        // Narrower than a cell: one character a line.
        {"narrow box", 100, 10, 105, 50, "abc", 0, {{{100, 10}, "a"}, {{100, 25}, "b"}, {{100, 40}, "c"}}},
        {"narrow box, centred: 98.5 rounds to 98", 100, 10, 105, 50, "ab", 1, {{{98, 10}, "a"}, {{98, 25}, "b"}}},
        {"reversed box", 105, 10, 100, 50, "ab", 0, {{{105, 10}, "a"}, {{105, 25}, "b"}}},
        {"empty", 100, 10, 200, 50, "", 1, {}},
        // A zero byte ends the drawn piece; the width still counts it.
        {"zero byte", 100, 10, 124, 50, std::string("a\0bcd", 5), 0, {{{100, 10}, "a"}, {{100, 25}, "cd"}}},
    };
    for (const BoxedTextCase& c : cases) {
        SCOPED_TRACE(c.name);
        FillBox(0, 0, kWidth - 1, kHeight - 1, colours.background);
        DrawTextInBox(c.x1, c.y1, c.x2, c.y2, c.text, c.align, colours.text, colours.face);
        Expected want = Background(0, 0, 320, 100);
        for (const auto& [at, piece] : c.pieces) want.Text(at.first, at.second, piece, colours.text, colours.face);
        EXPECT_TRUE(Matches(want));
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, PrimitivesTest, ::testing::ValuesIn(PAINT_FORMATS), FormatName);

}  // namespace
