// Painting a form: body, title bar, caption, title-bar buttons and resize grip.
#include "core/forms.h"
#include "core/globals.h"
#include "core/hierarchy.h"
#include "gfx/paint_parts.h"

namespace {

// Side of the resize grip's button; it reaches the form's far corner.
constexpr int GRIP_SIZE = 8;

struct TitleButton {
    bool shown;
    int fromRight;  // the button's x is right - fromRight
    int16_t glyph;
};

}  // namespace

void PaintForm(const PaintedObject& form) {
    const int t = TitleHeight;
    const int x = form.x, y = form.y;
    const int right = x + form.width, bottom = y + form.height;
    const int16_t s = form.style;
    const int16_t w = form.winState;

    BevelBoxAt(x, y, right, bottom, form.light, form.face, form.dark);

    const bool active = TopLevelForm(FocusHandle) == form.handle;
    const ColourValue fill = active ? ColourActiveTitle : ColourShadow;
    BevelBoxAt(x, y, right, y + t, ColourHighlight, fill, ColourShadow);
    // Not cut to the bar: the buttons drawn next cover what runs under them.
    TextAt(x + 3, y + 3, form.caption, form.text, fill);

    const bool noMaximize = (s & FS_NOMAXIMIZE) != 0;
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

    if ((s & FS_NORESIZE) == 0 && w == WS_NORMAL) {
        GlyphButtonAt(right - GRIP_SIZE, bottom - GRIP_SIZE, GRIP_SIZE, GlyphGrip, ColourHighlight, ColourFace,
                      ColourGlyph, ColourShadow);
    }
}
