// Buttons, labels, check and option boxes and scroll bars as the painter
// draws them, with the creation colours of each type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/forms.h"
#include "core/objects.h"
#include "gfx/paint.h"
#include "gfx/paint_scene.h"

namespace {

class ControlPaintTest : public PaintTest {};

TEST_P(ControlPaintTest, ButtonIsPressedWhileTheLeftButtonIsDownOverIt) {
    struct Case {
        const char* name;
        int16_t event;  // set to -1 for the paint, 0 for none
        int16_t style;
        bool pressed;
        int captionX, captionY;
    };
    // Caption box (102, 102)-(178, 122), one line: y = R(104.5) = 104; centred
    // x = R(140 - 8) = 132. Pressed, from (104, 104): y = R(105.5) = 106, centred x = R(133) = 133.
    const Case cases[] = {
        {"raised", 0, 0, false, 102, 104},
        {"raised, centred", 0, CS_CENTRE, false, 132, 104},
        {"left down", PR_EVLDOWN, 0, true, 104, 106},
        {"left held, centred", PR_EVLHELD, CS_CENTRE, true, 133, 106},
        {"right down only", PR_EVRDOWN, 0, false, 102, 104},
        {"right held only", PR_EVRHELD, 0, false, 102, 104},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ObjectHandle h = PlaceControl(OT_BUTTON, 100, 100, 80, 24, "OK");
        SetProp(h, PR_STYLE, c.style);
        if (c.event != 0) SetProp(h, c.event, -1);
        PaintObject(h);
        Expected want = Background(90, 90, 100, 45);
        if (c.pressed) {
            want.Bevel(100, 100, 180, 124, colours.shadow, colours.face, colours.highlight);
        } else {
            want.Bevel(100, 100, 180, 124, colours.highlight, colours.face, colours.shadow);
        }
        want.Text(c.captionX, c.captionY, "OK", colours.text, colours.face);
        EXPECT_TRUE(Matches(want));
    }
}

TEST_P(ControlPaintTest, LabelWithAndWithoutItsFrame) {
    // Caption box (102, 152)-(158, 168): y = R(152.5) = 152.
    ObjectHandle h = PlaceControl(OT_LABEL, 100, 150, 60, 20, " 7");
    PaintObject(h);
    Expected framed = Background(90, 140, 80, 40);
    framed.Bevel(100, 150, 160, 170, colours.shadow, colours.face, colours.highlight);  // sunken by default
    framed.Text(102, 152, " 7", colours.text, colours.face);
    EXPECT_TRUE(Matches(framed));

    h = PlaceControl(OT_LABEL, 100, 150, 60, 20, " 7");
    SetProp(h, PR_STYLE, CS_NOFRAME);
    PaintObject(h);
    Expected bare = Background(90, 140, 80, 40);
    bare.Text(102, 152, " 7", colours.text, colours.face);
    EXPECT_TRUE(Matches(bare));
}

TEST_P(ControlPaintTest, CheckAndOptionBoxesShowTheirMarkOnlyWhenSet) {
    struct Case {
        const char* name;
        int16_t type, value, style;
        int16_t glyph;  // -1: the empty indicator
    };
    const Case cases[] = {
        {"check box, ticked", OT_CHECKBOX, -1, 0, GlyphCheck},
        {"check box, clear", OT_CHECKBOX, 0, 0, -1},
        {"check box, any non-zero value ticks", OT_CHECKBOX, 1, 0, GlyphCheck},
        {"option box, set", OT_OPTIONBOX, -1, 0, GlyphOption},
        {"option box, clear, no frame", OT_OPTIONBOX, 0, CS_NOFRAME, -1},
        {"check box, ticked, no frame", OT_CHECKBOX, -1, CS_NOFRAME, GlyphCheck},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ObjectHandle h = PlaceControl(c.type, 100, 200, 100, 20, "Check");
        SetProp(h, PR_VALUE, c.value);
        SetProp(h, PR_STYLE, c.style);
        PaintObject(h);
        Expected want = Background(90, 190, 120, 40);
        // Sunken by default: light edges in the shadow colour.
        if ((c.style & CS_NOFRAME) == 0) want.Bevel(100, 200, 200, 220, colours.shadow, colours.face, colours.highlight);
        if (c.glyph < 0) {
            want.Bevel(103, 203, 113, 213, colours.shadow, colours.face, colours.highlight);
        } else {
            want.GlyphButton(103, 203, 10, c.glyph, colours.shadow, colours.face, colours.text, colours.highlight);
        }
        // Caption box (116, 202)-(198, 218): y = R(202.5) = 202.
        want.Text(116, 202, "Check", colours.text, colours.face);
        EXPECT_TRUE(Matches(want));
    }
}

// A scroll bar case and its thumb (corners, both included). With the track
// t = length - 2 x thickness - 4 and r = (max - min + page) / t, the thumb
// runs from R((value - min) / r + 1) to R(page / r + 2) further, past the
// first button.
struct ScrollCase {
    const char* name;
    int16_t orientation, w, h, min, max, page, value;
    int16_t valueAfter;
    int thumbX1, thumbY1, thumbX2, thumbY2;  // relative to the bar
};

TEST_P(ControlPaintTest, ScrollBarsClampTheirValueAndPlaceTheThumb) {
    const ScrollCase cases[] = {
        // t = 176, r = 110 / 176 = 0.625, n = R(18) = 18, p = R(1) = 1.
        {"10 x 200, at the start", 1, 10, 200, 0, 100, 10, 0, 0, 0, 11, 9, 29},
        // 150 clamps to 100: p = R(100 / 0.625 + 1) = 161, the thumb ends a pixel before the down button.
        {"value above max", 1, 10, 200, 0, 100, 10, 150, 100, 0, 171, 9, 189},
        // page 0: r = 100 / 176, n = R(2) = 2, p = R(50 x 1.76 + 1) = 89.
        {"page 0", 1, 10, 200, 0, 100, 0, 50, 50, 0, 99, 9, 101},
        // min 10 over max 5: min wins; range 5 - 10 + 0 = -5, n = 2, p = R(1) = 1.
        {"min above max", 1, 10, 200, 10, 5, 0, 7, 10, 0, 11, 9, 13},
        // Never set: 0 is horizontal. t = 200 - 32 - 4 = 164, r = 110 / 164,
        // n = R(10 x 164 / 110 + 2) = R(16.91) = 17, p = 1, from x + 16.
        {"horizontal, orientation 0", 0, 200, 16, 0, 100, 10, 0, 0, 17, 0, 34, 15},
        // p = R(100 x 164 / 110 + 1) = R(150.09) = 150.
        {"horizontal, orientation 2", 2, 200, 16, 0, 100, 10, 100, 100, 166, 0, 183, 15},
        // h = 2w + 4: no track. The thumb fills the channel's inside: n = 2 at p = 1.
        {"no track", 1, 10, 24, 0, 100, 10, 40, 40, 0, 11, 9, 13},
    };
    const ColourValue L = colours.highlight, F = colours.face, D = colours.shadow, K = colours.text;
    for (const ScrollCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int x = 100, y = 40;
        const ObjectHandle h = PlaceControl(OT_SCROLLBAR, x, y, c.w, c.h);
        SetProp(h, PR_ORIENTATION, c.orientation);
        SetProp(h, PR_MIN, c.min);
        SetProp(h, PR_MAX, c.max);
        SetProp(h, PR_PAGE, c.page);
        SetProp(h, PR_VALUE, c.value);
        PaintObject(h);
        EXPECT_EQ(GetProp(h, PR_VALUE), c.valueAfter);

        Expected want = Background(90, 30, 230, 230);
        if (c.orientation == 1) {
            want.Bevel(x, y + c.w, x + c.w, y + c.h - c.w, D, D, L);
            want.GlyphButton(x, y, c.w, GlyphArrowUp, L, F, K, D);
            want.GlyphButton(x, y + c.h - c.w, c.w, GlyphArrowDown, L, F, K, D);
        } else {
            want.Bevel(x + c.h, y, x + c.w - c.h, y + c.h, D, D, L);
            want.GlyphButton(x, y, c.h, GlyphArrowLeft, L, F, K, D);
            want.GlyphButton(x + c.w - c.h, y, c.h, GlyphArrowRight, L, F, K, D);
        }
        want.Bevel(x + c.thumbX1, y + c.thumbY1, x + c.thumbX2, y + c.thumbY2, L, F, D);
        EXPECT_TRUE(Matches(want));
    }
}

TEST_P(ControlPaintTest, EmptyScrollRangeGivesAFlatThumbAtTheStart) {
    // min = max = page = 0: r = 0, n = p = 0. The thumb's fill crosses its
    // corners and covers the row above and below its one edge row, which is
    // dark all along.
    const ColourValue L = colours.highlight, F = colours.face, D = colours.shadow, K = colours.text;
    const ObjectHandle h = PlaceControl(OT_SCROLLBAR, 100, 40, 10, 100);
    SetProp(h, PR_ORIENTATION, 1);
    PaintObject(h);
    Expected want = Background(90, 30, 30, 120);
    want.Bevel(100, 50, 110, 130, D, D, L);
    want.GlyphButton(100, 40, 10, GlyphArrowUp, L, F, K, D);
    want.GlyphButton(100, 130, 10, GlyphArrowDown, L, F, K, D);
    want.Fill(101, 49, 108, 51, F);
    want.Fill(100, 50, 109, 50, D);
    EXPECT_TRUE(Matches(want));
}

TEST_P(ControlPaintTest, UnknownOrientationDrawsNothingButStillClamps) {
    const ObjectHandle h = PlaceControl(OT_SCROLLBAR, 100, 40, 10, 200);
    SetProp(h, PR_ORIENTATION, 3);
    SetProp(h, PR_MAX, 100);
    SetProp(h, PR_VALUE, 150);
    PaintObject(h);
    EXPECT_EQ(GetProp(h, PR_VALUE), 100);
    EXPECT_EQ(GetProp(h, PR_PAINTED), 1);
    EXPECT_TRUE(Matches(Background(0, 0, kWidth, kHeight)));
}

INSTANTIATE_TEST_SUITE_P(Formats, ControlPaintTest, ::testing::ValuesIn(PAINT_FORMATS), FormatName);

}  // namespace
