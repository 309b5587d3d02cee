// Painting a form: body, title bar, caption, title-bar buttons and resize grip.
#include "core/forms.h"
#include "core/globals.h"
#include "core/hierarchy.h"
#include "gfx/paint_parts.h"

namespace {

// Draws a form from back to front: the bevelled body over its whole rectangle, then the title bar
// with caption and buttons, then the grip, so that later parts cover earlier ones. The bar and the
// grip are separate steps because the painting walk also draws them alone, over controls that lie
// across them. The walk decides that from the two area functions, so a change to where either part
// is drawn must be made in its area too.
struct TitleButton {
    bool shown;
    int fromRight;  // the button's x is right - fromRight
    int16_t glyph;
};

}  // namespace

void PaintForm(const PaintedObject& form) {
    BevelBoxAt(form.x, form.y, form.x + form.width, form.y + form.height, form.light, form.face, form.dark);
    PaintFormTitleBar(form);
    PaintFormGrip(form);
}

void PaintFormTitleBar(const PaintedObject& form) {
    const int t = TitleHeight;
    const int x = form.x, y = form.y;
    const int right = x + form.width;
    const int16_t s = form.style;
    const int16_t w = form.winState;

    // The focus is compared through its top-level form, so a focused control lights the bar of the
    // form it sits in.
    const bool active = TopLevelForm(FocusHandle) == form.handle;
    const ColourValue fill = active ? ColourActiveTitle : ColourShadow;
    BevelBoxAt(x, y, right, y + t, ColourHighlight, fill, ColourShadow);
    // Not cut to the bar: the buttons drawn next cover what runs under them.
    TextAt(x + 3, y + 3, form.caption, form.text, fill);

    const bool noMaximize = (s & FS_NOMAXIMIZE) != 0;
    // Offsets count from the right edge. With t = 20 the 16-pixel buttons start 18, 38 and 56
    // pixels left of it. The three middle entries share one place, but each needs a different
    // window state, so at most one shows.
    const TitleButton buttons[] = {
        {(s & FS_NOCLOSE) == 0, t - 2, GlyphClose},
        {!noMaximize && w == WS_NORMAL, 2 * t - 2, GlyphMaximize},
        {!noMaximize && w == WS_MAXIMIZED, 2 * t - 2, GlyphRestore},
        // A minimized form can always be restored, whatever its style.
        {w == WS_MINIMIZED, 2 * t - 2, GlyphRestore},
        {(s & FS_NOMINIMIZE) == 0 && w != WS_MINIMIZED, 3 * t - 4, GlyphMinimize},
    };
    for (const TitleButton& button : buttons) {
        if (!button.shown) continue;
        GlyphButtonAt(right - button.fromRight, y + 2, t - 4, button.glyph, ColourHighlight, ColourFace, ColourGlyph,
                      ColourShadow);
    }
}

void PaintFormGrip(const PaintedObject& form) {
    if (!FormShowsGrip(form.style, form.winState)) return;
    const int right = form.x + form.width, bottom = form.y + form.height;
    GlyphButtonAt(right - GRIP_BUTTON_SIZE, bottom - GRIP_BUTTON_SIZE, GRIP_BUTTON_SIZE, GlyphGrip, ColourHighlight,
                  ColourFace, ColourGlyph, ColourShadow);
}

PaintedArea FormTitleBarArea(const PaintedObject& form) {
    return {form.x, form.y, form.x + form.width, form.y + TitleHeight};
}

PaintedArea FormGripArea(const PaintedObject& form) {
    const int right = form.x + form.width, bottom = form.y + form.height;
    // A glyph button covers size + 1 pixels, so its last column and row are right and bottom
    // themselves.
    return {right - GRIP_BUTTON_SIZE, bottom - GRIP_BUTTON_SIZE, right, bottom};
}
