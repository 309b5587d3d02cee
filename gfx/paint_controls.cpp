// Painting buttons, labels, check and option boxes, and scroll bars.
#include "core/forms.h"
#include "gfx/paint_parts.h"

namespace {

// Inset of the caption box from the control's edges; a pressed button's
// caption box starts two pixels further right and down.
constexpr int CAPTION_INSET = 2;
constexpr int PRESSED_SHIFT = 2;
// The indicator of check and option boxes: a 10-pixel button (11 pixels
// covered) 3 pixels in, the caption 16 pixels in.
constexpr int INDICATOR_INSET = 3;
constexpr int INDICATOR_SIZE = 10;
constexpr int INDICATOR_CAPTION_LEFT = 16;

int16_t Alignment(const PaintedObject& c) { return (c.style & CS_CENTRE) != 0 ? 1 : 0; }

void Caption(const PaintedObject& c, int left, int top) {
    TextInBoxAt(left, top, c.x + c.width - CAPTION_INSET, c.y + c.height - CAPTION_INSET, c.caption, Alignment(c),
                c.text, c.face);
}

void Body(const PaintedObject& c, ColourValue light, ColourValue dark) {
    BevelBoxAt(c.x, c.y, c.x + c.width, c.y + c.height, light, c.face, dark);
}

}  // namespace

void PaintButton(const PaintedObject& c) {
    const bool pressed = GetProp(c.handle, PR_EVLDOWN) != 0 || GetProp(c.handle, PR_EVLHELD) != 0;
    if (pressed) {
        Body(c, c.dark, c.light);
        Caption(c, c.x + CAPTION_INSET + PRESSED_SHIFT, c.y + CAPTION_INSET + PRESSED_SHIFT);
    } else {
        Body(c, c.light, c.dark);
        Caption(c, c.x + CAPTION_INSET, c.y + CAPTION_INSET);
    }
}

void PaintLabel(const PaintedObject& c) {
    // Without its frame a label paints only its caption's character cells.
    if ((c.style & CS_NOFRAME) == 0) Body(c, c.light, c.dark);
    Caption(c, c.x + CAPTION_INSET, c.y + CAPTION_INSET);
}

void PaintCheckOrOption(const PaintedObject& c) {
    if ((c.style & CS_NOFRAME) == 0) Body(c, c.light, c.dark);
    const int ix = c.x + INDICATOR_INSET, iy = c.y + INDICATOR_INSET;
    if (GetProp(c.handle, PR_VALUE) != 0) {
        const int16_t glyph = c.type == OT_CHECKBOX ? GlyphCheck : GlyphOption;
        GlyphButtonAt(ix, iy, INDICATOR_SIZE, glyph, c.light, c.face, c.text, c.dark);
    } else {
        BevelBoxAt(ix, iy, ix + INDICATOR_SIZE, iy + INDICATOR_SIZE, c.light, c.face, c.dark);
    }
    Caption(c, c.x + INDICATOR_CAPTION_LEFT, c.y + CAPTION_INSET);
}

void PaintScrollBar(const PaintedObject& c) {
    const int16_t orientation = c.style;
    const int min = GetProp(c.handle, PR_MIN);
    const int max = GetProp(c.handle, PR_MAX);
    const int page = GetProp(c.handle, PR_PAGE);
    int value = GetProp(c.handle, PR_VALUE);
    // Max first, so that min wins when the two cross.
    if (value > max) value = max;
    if (value < min) value = min;
    SetProp(c.handle, PR_VALUE, static_cast<int16_t>(value));

    const bool vertical = ScrollBarIsVertical(orientation);
    if (!vertical && !ScrollBarIsHorizontal(orientation)) return;

    // The arrow buttons are squares as wide as the bar is thick.
    const int x = c.x, y = c.y, w = c.width, h = c.height;
    const int track = vertical ? ScrollBarTrack(h, w) : ScrollBarTrack(w, h);
    int16_t n = 0;
    int16_t p = 0;
    ScrollThumbGeometry(min, max, page, value, track, n, p);
    if (vertical) {
        BevelBoxAt(x, y + w, x + w, y + h - w, c.dark, c.dark, c.light);
        GlyphButtonAt(x, y, w, GlyphArrowUp, c.light, c.face, c.text, c.dark);
        GlyphButtonAt(x, y + h - w, w, GlyphArrowDown, c.light, c.face, c.text, c.dark);
        BevelBoxAt(x, y + w + p, x + w - 1, y + w + p + n, c.light, c.face, c.dark);
    } else {
        BevelBoxAt(x + h, y, x + w - h, y + h, c.dark, c.dark, c.light);
        GlyphButtonAt(x, y, h, GlyphArrowLeft, c.light, c.face, c.text, c.dark);
        GlyphButtonAt(x + w - h, y, h, GlyphArrowRight, c.light, c.face, c.text, c.dark);
        BevelBoxAt(x + h + p, y, x + h + p + n, y + h - 1, c.light, c.face, c.dark);
    }
}
