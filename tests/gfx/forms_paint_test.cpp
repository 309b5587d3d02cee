// Forms as the painter draws them: body, title bar active or not, caption,
// the title-bar buttons each window state and style shows, the grip; and the
// painted flag that gates every object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/forms.h"
#include "core/globals.h"
#include "core/hierarchy.h"
#include "core/objects.h"
#include "gfx/paint.h"
#include "gfx/paint_scene.h"

namespace {

class FormPaintTest : public PaintTest {
protected:
    // The desktop (handle 1, never painted here) and one form (handle 2) at (40, 60), 200 x 120.
    ObjectHandle MakeForm(int16_t style, int16_t state, const std::string& caption = "Form") {
        CreateObjectTables();
        CreateForm(desktopRecord, 1, 0, 0, 0, 0, "Main Form");
        SetProp(1, PR_PAINTED, 1);
        CreateForm(formRecord, 1, 40, 60, 200, 120, caption);
        SetProp(2, PR_STYLE, style);
        SetProp(2, PR_WINSTATE, state);
        SetPropLong(2, PR_TEXTCOLOR, colours.text);
        return 2;
    }

    // Which of the title bar's buttons a form shows, by their places from
    // the right edge: close at right - 18, maximize or restore at right - 38,
    // minimize at right - 56.
    struct Buttons {
        int16_t close, middle, minimize;  // a glyph code, or -1 for none
        bool grip;
    };

    // The whole form, or (body false) only what it draws over its body.
    void ExpectForm(Expected& want, int x, int y, int w, int h, const std::string& caption, ColourValue titleFill,
                    const Buttons& buttons, bool body = true) {
        const int right = x + w, bottom = y + h;
        if (body) want.Bevel(x, y, right, bottom, colours.highlight, colours.face, colours.shadow);
        want.Bevel(x, y, right, y + 20, colours.highlight, titleFill, colours.shadow);
        want.Text(x + 3, y + 3, caption, colours.text, titleFill);
        const auto button = [&](int bx, int16_t glyph) {
            if (glyph >= 0) want.GlyphButton(bx, y + 2, 16, glyph, colours.highlight, colours.face, 0, colours.shadow);
        };
        button(right - 18, buttons.close);
        button(right - 38, buttons.middle);
        button(right - 56, buttons.minimize);
        if (buttons.grip) {
            want.GlyphButton(right - 8, bottom - 8, 8, GlyphGrip, colours.highlight, colours.face, 0, colours.shadow);
        }
    }
};

TEST_P(FormPaintTest, EachWindowStateAndStyleShowsItsButtons) {
    struct Case {
        const char* name;
        int16_t style, state;
        Buttons buttons;
    };
    const Case cases[] = {
        {"normal, style 0", 0, WS_NORMAL, {GlyphClose, GlyphMaximize, GlyphMinimize, true}},
        {"maximized, style 0", 0, WS_MAXIMIZED, {GlyphClose, GlyphRestore, GlyphMinimize, false}},
        {"minimized, style 0", 0, WS_MINIMIZED, {GlyphClose, GlyphRestore, -1, false}},
        {"minimized without maximize still restores", FS_NOMAXIMIZE, WS_MINIMIZED, {GlyphClose, GlyphRestore, -1, false}},
        {"style 120, maximized", FS_DESKTOP, WS_MAXIMIZED, {GlyphClose, -1, -1, false}},
        {"no close, no minimize", FS_NOCLOSE + FS_NOMINIMIZE, WS_NORMAL, {-1, GlyphMaximize, -1, true}},
        {"no resize", FS_NORESIZE, WS_NORMAL, {GlyphClose, GlyphMaximize, GlyphMinimize, false}},
        {"no maximize", FS_NOMAXIMIZE, WS_MAXIMIZED, {GlyphClose, -1, GlyphMinimize, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillBox(0, 0, kWidth - 1, kHeight - 1, colours.background);
        const ObjectHandle h = MakeForm(c.style, c.state);
        PaintObject(h);
        EXPECT_EQ(GetProp(h, PR_PAINTED), 1);
        Expected want = Background(30, 50, 230, 150);
        ExpectForm(want, 40, 60, 200, 120, "Form", colours.shadow, c.buttons);
        EXPECT_TRUE(Matches(want));
    }
}

TEST_P(FormPaintTest, MinimizedBarAndTheDesktop) {
    // A minimized form is its title bar: the body and the bar are the same box.
    FillBox(0, 0, kWidth - 1, kHeight - 1, colours.background);
    const ObjectHandle h = MakeForm(0, WS_MINIMIZED);
    SetProp(h, PR_LEFT, 100);
    SetProp(h, PR_TOP, kHeight - 20);
    SetProp(h, PR_WIDTH, 100);
    SetProp(h, PR_HEIGHT, 20);
    PaintObject(h);
    Expected bar = Background(90, kHeight - 30, 120, 30);
    ExpectForm(bar, 100, kHeight - 20, 100, 20, "Form", colours.shadow, {GlyphClose, GlyphRestore, -1, false});
    EXPECT_TRUE(Matches(bar));

    // The desktop as creation leaves it: the whole screen, colours 0 (the
    // globals are not copied into it), only its close button.
    FillBox(0, 0, kWidth - 1, kHeight - 1, colours.background);
    SetProp(1, PR_PAINTED, 0);
    PaintObject(1);
    Expected screen = Background(0, 0, kWidth, kHeight);
    screen.Bevel(0, 0, kWidth, kHeight, 0, 0, 0);
    screen.Bevel(0, 0, kWidth, 20, colours.highlight, colours.shadow, colours.shadow);
    screen.Text(3, 3, "Main Form", 0, colours.shadow);
    screen.GlyphButton(kWidth - 18, 2, 16, GlyphClose, colours.highlight, colours.face, 0, colours.shadow);
    EXPECT_TRUE(Matches(screen));
}

TEST_P(FormPaintTest, FocusInsideTheFormMakesItsTitleBarActive) {
    struct Case {
        const char* name;
        ObjectHandle focus;
        bool active;
    };
    const Case cases[] = {
        {"no focus", 0, false},
        {"the form itself", 2, true},
        {"a control of the form", 3, true},
        {"the desktop", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillBox(0, 0, kWidth - 1, kHeight - 1, colours.background);
        const ObjectHandle h = MakeForm(0, WS_NORMAL, "Active?");
        CreateControl(controlRecord, formRecord, OT_BUTTON, 1, 5, 5, 20, 20, "");
        FocusHandle = c.focus;
        PaintObject(h);
        Expected want = Background(30, 50, 230, 150);
        ExpectForm(want, 40, 60, 200, 120, "Active?", c.active ? colours.activeTitle : colours.shadow,
                   {GlyphClose, GlyphMaximize, GlyphMinimize, true});
        EXPECT_TRUE(Matches(want));
    }
}

TEST_P(FormPaintTest, LongCaptionRunsUnderTheButtonsAndPastTheEdge) {
    const std::string caption = "A caption far longer than its form is wide";  // 42 cells, 336 pixels
    const ObjectHandle h = MakeForm(0, WS_NORMAL, caption);
    PaintObject(h);
    // The buttons, drawn after the caption, cover what runs under them.
    Expected want = Background(30, 50, 400, 150);
    ExpectForm(want, 40, 60, 200, 120, caption, colours.shadow, {GlyphClose, GlyphMaximize, GlyphMinimize, true});
    EXPECT_TRUE(Matches(want));
}

TEST_P(FormPaintTest, PaintedFlagGatesEveryObject) {
    const ObjectHandle h = MakeForm(0, WS_NORMAL);
    const Expected untouched = Background(0, 0, kWidth, kHeight);

    SetProp(h, PR_PAINTED, 1);
    PaintObject(h);
    EXPECT_TRUE(Matches(untouched));

    // Invisible: not drawn, but up to date all the same.
    SetProp(h, PR_PAINTED, 0);
    SetProp(h, PR_VISIBLE, 0);
    PaintObject(h);
    EXPECT_EQ(GetProp(h, PR_PAINTED), 1);
    EXPECT_TRUE(Matches(untouched));

    // A control not yet shown by a layout, an untyped object, a type past
    // the last, handle 0: nothing drawn, each one marked painted.
    CreateControl(controlRecord, formRecord, OT_BUTTON, 1, 5, 5, 20, 20, "");
    PaintObject(3);
    EXPECT_EQ(GetProp(3, PR_PAINTED), 1);
    for (int16_t type : {0, 9, -2}) {
        SetProp(3, PR_PAINTED, 0);
        SetProp(3, PR_SHOWN, 1);
        SetProp(3, PR_TYPE, type);
        PaintObject(3);
        EXPECT_EQ(GetProp(3, PR_PAINTED), 1) << type;
    }
    PaintObject(0);
    EXPECT_TRUE(Matches(untouched));
}

// Controls of a form that lie across its title bar or its grip (a form at
// its least size has its first control under the grip) are drawn under
// them: the walk draws both again on top, also when only the control was
// marked, so what the form shows there is what a press there does. A form
// that shows no grip leaves its control on top in the corner.
TEST_P(FormPaintTest, TheTitleBarAndTheGripStayAboveTheFormsControls) {
    MakeForm(0, WS_NORMAL);
    static uint8_t intoBar[PROPERTY_RECORD_BYTES], underGrip[PROPERTY_RECORD_BYTES];
    // The client origin is (42, 80): one button reaching up into the bar, one
    // across the grip and out of the form, where the form's clip cuts it.
    CreateControl(intoBar, formRecord, OT_BUTTON, 1, 20, -15, 40, 30, "");
    CreateControl(underGrip, formRecord, OT_BUTTON, 1, 170, 80, 40, 30, "");
    for (ObjectHandle h : {3, 4}) SetPropLong(h, PR_FACECOLOR, colours.other);

    const auto expected = [&](bool grip) {
        Expected want = Background(30, 50, 240, 150);
        const Buttons buttons{GlyphClose, GlyphMaximize, GlyphMinimize, grip};
        ExpectForm(want, 40, 60, 200, 120, "Form", colours.shadow, buttons);
        want.Bevel(62, 65, 102, 95, colours.highlight, colours.other, colours.shadow);
        want.Bevel(212, 160, 252, 190, colours.highlight, colours.other, colours.shadow);
        want.Fill(241, 160, 252, 190, colours.background);
        want.Fill(212, 181, 240, 190, colours.background);
        ExpectForm(want, 40, 60, 200, 120, "Form", colours.shadow, buttons, false);
        return want;
    };
    PaintAllForms();
    EXPECT_TRUE(Matches(expected(true)));

    SCOPED_TRACE("only the control under the grip painted again");
    MarkForRepaint(4);
    PaintAllForms();
    EXPECT_TRUE(Matches(expected(true)));

    SCOPED_TRACE("a form that cannot be resized");
    SetProp(2, PR_STYLE, FS_NORESIZE);
    FillBox(0, 0, kWidth - 1, kHeight - 1, colours.background);
    MarkForRepaint(2);
    PaintAllForms();
    EXPECT_TRUE(Matches(expected(false)));
}

INSTANTIATE_TEST_SUITE_P(Formats, FormPaintTest, ::testing::ValuesIn(PAINT_FORMATS), FormatName);

}  // namespace
