// The five drawing primitives, the glyphs, and the number rules they share with the painter.
#include <algorithm>
#include <limits>

#include "gfx/paint_parts.h"
#include "kernel/kernel.h"

namespace {

// Turns boxes, buttons and text into kernel drawing calls. The int versions at the end clamp what
// the painters computed and pass it to the primitives, which widen to int again for their own
// offsets and clamp or round once more before the kernel sees them. Bevelled shapes are built from
// the inside out: fill, edges, then the glyph if there is one. Boxed text picks between one
// centred line and a walk that draws piece by piece.
constexpr uint16_t SOLID = 0xFFFF;

// Each end is clamped by itself, so a line that leaves the 16-bit range changes its slope but
// never wraps to the other side.
void Line(int x1, int y1, int x2, int y2, ColourValue colour) {
    DrawLine(ClampCoord(x1), ClampCoord(y1), ClampCoord(x2), ClampCoord(y2), colour, SOLID);
}

// The four bevel edges, dark last so that it wins the two corners it shares with light.
void BevelEdges(int x1, int y1, int x2, int y2, ColourValue light, ColourValue dark) {
    Line(x1, y1, x2, y1, light);
    Line(x1, y1, x1, y2, light);
    Line(x1, y2, x2, y2, dark);
    Line(x2, y1, x2, y2, dark);
}

// The glyph's own lines and boxes inside a button of size s at (x, y). H is
// the exact half size; every point on it is formed exactly and rounded once.
void DrawGlyph(int x, int y, int s, int16_t glyph, ColourValue c) {
    // An odd size puts the middle between two pixels, and rounding to even then depends on the
    // position: with s = 11, x = 10 gives 15.5 and so 16, while x = 11 gives 16.5 and also 16.
    const double h = s / 2.0;
    const auto r = [](double v) { return static_cast<int>(RoundHalfEven(v)); };
    switch (glyph) {
    case GlyphClose:
        Line(x + 2, y + 2, x + s - 2, y + s - 2, c);
        Line(x + 2, y + s - 2, x + s - 2, y + 2, c);
        // Larger buttons get each diagonal twice more, one pixel to either side, which makes the
        // strokes thicker.
        if (s > 10) {
            Line(x + 3, y + 2, x + s - 2, y + s - 3, c);
            Line(x + 2, y + s - 3, x + s - 3, y + 2, c);
            Line(x + 2, y + 3, x + s - 3, y + s - 2, c);
            Line(x + 3, y + s - 2, x + s - 2, y + 3, c);
        }
        break;
    case GlyphMaximize:
        DrawBox(ClampCoord(x + 2), ClampCoord(y + 2), ClampCoord(x + s - 2), ClampCoord(y + s - 2), c);
        // The second box differs only in its top edge, one row lower, so the top looks two pixels
        // thick.
        if (s > 10) DrawBox(ClampCoord(x + 2), ClampCoord(y + 3), ClampCoord(x + s - 2), ClampCoord(y + s - 2), c);
        break;
    case GlyphRestore:
        if (s >= 10) {
            // Two overlapping boxes, the second up and to the right. With s = 16 they span columns
            // 1 to 9 and 6 to 14, rows 6 to 14 and 2 to 10, counted from the button's corner.
            DrawBox(ClampCoord(x + 1), ClampCoord(y + s - 2), RoundHalfEven(x + h + 1), RoundHalfEven(y + h - 2), c);
            DrawBox(RoundHalfEven(x + h - 2), RoundHalfEven(y + h + 2), ClampCoord(x + s - 2), ClampCoord(y + 2), c);
        } else {
            DrawBox(ClampCoord(x + 1), ClampCoord(y + s - 1), RoundHalfEven(x + h), RoundHalfEven(y + h - 1), c);
            DrawBox(RoundHalfEven(x + h), RoundHalfEven(y + h), ClampCoord(x + s - 2), ClampCoord(y + 1), c);
        }
        break;
    case GlyphMinimize:
        if (s >= 10) {
            FillBox(ClampCoord(x + 2), ClampCoord(y + s - 2), ClampCoord(x + s - 3), ClampCoord(y + s - 3), c);
        } else {
            Line(x + 1, y + s - 1, x + s - 2, y + s - 1, c);
        }
        break;
    case GlyphCheck: {
        // Both strokes of the tick meet in this column, and the pair is repeated one row lower for
        // thickness. With s = 10 it runs (1, 3), (4, 6), (8, 2) from the button's corner.
        const int mx = r(x + h - 1);
        Line(x + 1, y + 3, mx, r(y + h + 1), c);
        Line(x + 1, y + 4, mx, r(y + h + 2), c);
        Line(mx, r(y + h + 1), x + s - 2, y + 2, c);
        Line(mx, r(y + h + 2), x + s - 2, y + 3, c);
        break;
    }
    case GlyphOption:
        FillCircle(RoundHalfEven(x + h), RoundHalfEven(y + h), RoundHalfEven(h - 2), c);
        break;
    case GlyphArrowUp:
        Line(x + 2, y + s - 3, r(x + h), y + 3, c);
        Line(r(x + h), y + 3, x + s - 2, y + s - 3, c);
        Line(x + 2, y + s - 3, x + s - 2, y + s - 3, c);
        break;
    case GlyphArrowDown:
        Line(x + 2, y + 3, r(x + h), y + s - 3, c);
        Line(r(x + h), y + s - 3, x + s - 2, y + 3, c);
        Line(x + 2, y + 3, x + s - 2, y + 3, c);
        break;
    case GlyphArrowLeft:
        Line(x + 3, r(y + h), x + s - 3, y + s - 2, c);
        Line(x + 3, r(y + h), x + s - 3, y + 2, c);
        Line(x + s - 3, y + s - 2, x + s - 3, y + 2, c);
        break;
    case GlyphArrowRight:
        Line(x + 3, y + 2, x + s - 3, r(y + h), c);
        Line(x + s - 3, r(y + h), x + 3, y + s - 2, c);
        Line(x + 3, y + 2, x + 3, y + s - 2, c);
        break;
    case GlyphGrip:
        // Two edges from the upper left corner, closed by the diagonal between their far ends.
        Line(x + 2, y + 2, x + 2, y + s - 2, c);
        Line(x + 2, y + 2, x + s - 2, y + 2, c);
        Line(x + s - 2, y + 2, x + 2, y + s - 2, c);
        break;
    default:
        break;
    }
}

}  // namespace

// ---- Number rules ----------------------------------------------------------------------------

int16_t ClampCoord(int value) {
    // Compared while still an int: a bare cast would turn 32768 into -32768, whereas here it
    // becomes 32767.
    if (value < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
    if (value > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
    return static_cast<int16_t>(value);
}

// ---- Primitives ----------------------------------------------------------------------------

void DrawBevelBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ColourValue light, ColourValue fill,
                  ColourValue dark) {
    // Only the inside is filled, since the edges are drawn next: corners 10 and 20 fill 11 to 19.
    // The sums are made in int, so adding 1 to 32767 is clamped, not wrapped.
    FillBox(ClampCoord(x1 + 1), ClampCoord(y1 + 1), ClampCoord(x2 - 1), ClampCoord(y2 - 1), fill);
    BevelEdges(x1, y1, x2, y2, light, dark);
}

// The inside stays as it was; the text box relies on its own padded rows of text to cover it.
void DrawBevelFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ColourValue light, ColourValue dark) {
    BevelEdges(x1, y1, x2, y2, light, dark);
}

void DrawGlyphButton(int16_t x, int16_t y, int16_t size, int16_t glyph, ColourValue light, ColourValue fill,
                     ColourValue glyphColour, ColourValue dark) {
    FillBox(ClampCoord(x + 1), ClampCoord(y + 1), ClampCoord(x + size - 1), ClampCoord(y + size - 1), fill);
    BevelEdges(x, y, x + size, y + size, light, dark);
    // The glyph comes last, or the fill would wipe it out.
    DrawGlyph(x, y, size, glyph, glyphColour);
}

void DrawTextAt(int16_t x, int16_t y, const std::string& text, ColourValue foreground, ColourValue background) {
    PrintText(x, y, text, foreground, background);
}

void DrawTextInBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const std::string& text, int16_t align,
                   ColourValue foreground, ColourValue background) {
    const int span = x2 - x1;
    const double middle = x1 + span / 2.0;
    const int length = static_cast<int>(std::min<size_t>(text.size(), std::numeric_limits<int>::max()));
    const bool hasReturn = text.find(LINE_SEPARATOR) != std::string::npos;
    // The test is strict: ten 8-pixel cells in a span of 80 go to the walk below, which draws them
    // as one line at the top edge instead of centred vertically. The product is a double, so a
    // very long text cannot overflow it.
    if (!hasReturn && static_cast<double>(TEXT_CELL_WIDTH) * length < span) {
        const double width = static_cast<double>(TEXT_CELL_WIDTH) * length;
        const int16_t x = align == 1 ? RoundHalfEven(middle - width / 2) : x1;
        // 7.5 is the middle of a 16-row cell counted from row 0. For y1 = 2 and y2 = 22 that gives
        // 12 - 7.5 = 4.5, rounded to 4.
        DrawTextAt(x, RoundHalfEven(y1 + (y2 - y1) / 2.0 - 7.5), text, foreground, background);
        return;
    }

    // A box narrower than one cell still takes one character a line, so the
    // walk always moves on.
    const int cellsAcross = std::max(span / TEXT_CELL_WIDTH, 1);
    // Kept as an int so that it can step past 32767 and end the loop; a 16-bit value would wrap to
    // the top of the screen. The loop's test also makes the cast at the drawing call exact.
    int top = y1;
    // Positions are 0-based here. Below the 16-bit range no piece can be seen.
    for (int p = 0; p < length && top <= std::numeric_limits<int16_t>::max(); top += WRAPPED_LINE_STEP) {
        // With four cells across, "AB", a return and "CDEFG" give the pieces "AB", "CDEF" and "G",
        // each 15 pixels below the last.
        const size_t found = text.find(LINE_SEPARATOR, static_cast<size_t>(p));
        int take = 0;     // characters drawn
        int nominal = 0;  // characters centring counts: a cut piece counts the full box width
        int next = 0;
        if (found != std::string::npos) {
            // A return right at p ends an empty line: it takes a line step and draws nothing.
            take = nominal = static_cast<int>(found) - p;
            // Steps over the return itself, so a return at the very end of the text adds no
            // further line.
            next = static_cast<int>(found) + 1;
        } else {
            // Reached once no return is left ahead; only here does the box width cut the text.
            nominal = cellsAcross;
            take = std::min(cellsAcross, length - p);
            next = p + take;
        }
        if (take > 0) {
            // 4.0 is half a cell. Around a middle of 50, "CDEF" starts at 34, and a last piece "G"
            // of the same text starts there too, because it also counts four cells; "AB" before a
            // return starts at 42.
            const int16_t x = align == 1 ? RoundHalfEven(middle - 4.0 * nominal) : x1;
            DrawTextAt(x, static_cast<int16_t>(top), text.substr(static_cast<size_t>(p), static_cast<size_t>(take)),
                       foreground, background);
        }
        // Always further on than before: past the return, or by at least one character, so the
        // loop ends.
        p = next;
    }
}

// ---- The primitives on int coordinates -------------------------------------------------------

void BevelBoxAt(int x1, int y1, int x2, int y2, ColourValue light, ColourValue fill, ColourValue dark) {
    // Both corners are clamped, so a box reaching out of range is cut short at the limit.
    DrawBevelBox(ClampCoord(x1), ClampCoord(y1), ClampCoord(x2), ClampCoord(y2), light, fill, dark);
}

void BevelFrameAt(int x1, int y1, int x2, int y2, ColourValue light, ColourValue dark) {
    DrawBevelFrame(ClampCoord(x1), ClampCoord(y1), ClampCoord(x2), ClampCoord(y2), light, dark);
}

// Position and size are clamped apart, so a button whose corner is out of range is moved to the
// limit, not cut there.
void GlyphButtonAt(int x, int y, int size, int16_t glyph, ColourValue light, ColourValue fill,
                   ColourValue glyphColour, ColourValue dark) {
    DrawGlyphButton(ClampCoord(x), ClampCoord(y), ClampCoord(size), glyph, light, fill, glyphColour, dark);
}

void TextAt(int x, int y, const std::string& text, ColourValue foreground, ColourValue background) {
    DrawTextAt(ClampCoord(x), ClampCoord(y), text, foreground, background);
}

// Clamping a corner also changes the width that wrapping and centring are worked out from.
void TextInBoxAt(int x1, int y1, int x2, int y2, const std::string& text, int16_t align, ColourValue foreground,
                 ColourValue background) {
    DrawTextInBox(ClampCoord(x1), ClampCoord(y1), ClampCoord(x2), ClampCoord(y2), text, align, foreground,
                  background);
}
