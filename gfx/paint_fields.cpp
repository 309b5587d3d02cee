// Painting the two controls whose content lives in a line store: the text box
// (a window onto fixed-width lines, a cursor cell, optional built-in scroll
// bars) and the list box (the store's lines as a grid of item cells).
#include <algorithm>
#include <limits>
#include <string>

#include "core/globals.h"
#include "gfx/paint_parts.h"
#include "kernel/kernel.h"
#include "memo/memo.h"

namespace {

// Inset of the text grid from the control's edges.
constexpr int GRID_INSET = 2;
// The text box's built-in bars: their thickness and the glyph buttons on them.
constexpr int BAR_THICKNESS = 10;
// Track of a built-in bar: the control's length less both buttons and the
// 14 pixels the bar leaves free at its far end.
constexpr int BAR_TRACK_LESS = 34;

constexpr int16_t SCROLLBARS_VERTICAL = 1;
constexpr int16_t SCROLLBARS_HORIZONTAL = 2;
constexpr int16_t SCROLLBARS_BOTH = 3;

// The grid a text or list box shows, from its size and its bars.
struct VisibleGrid {
    int rows;  // text rows that fit
    int cols;  // one less than the character columns that fit
};

VisibleGrid GridOf(const PaintedObject& c, int vb, int hb) {
    // Truncating towards zero, as the division does.
    return {(c.height - GRID_INSET - BAR_THICKNESS * hb) / TEXT_ROW_STEP,
            (c.width - GRID_INSET - BAR_THICKNESS * vb) / TEXT_CELL_WIDTH - 1};
}

// The scroll position and cursor of both boxes, held in range for drawing
// only: the properties keep what they hold.
struct ViewState {
    int top, left;   // rows and columns scrolled off, 0 or more
    int crow, ccol;  // cursor, 1-based
    XmsHandle store;
};

ViewState ViewOf(const PaintedObject& c) {
    return {std::max<int>(GetProp(c.handle, PR_SCROLLROW), 0), std::max<int>(GetProp(c.handle, PR_SCROLLCOL), 0),
            std::max<int>(GetProp(c.handle, PR_CURSORROW), 1), std::max<int>(GetProp(c.handle, PR_CURSORCOL), 1),
            static_cast<XmsHandle>(GetProp(c.handle, PR_LINESTORE))};
}

// Line `index` of the store; line numbers past the 16-bit range hold nothing.
std::string StoreLine(XmsHandle store, int index) {
    if (index > std::numeric_limits<int16_t>::max()) return std::string();
    return LineStoreGetLine(store, static_cast<int16_t>(index));
}

// `count` characters of text from `from` (0-based), cut where the text ends
// and padded with spaces to exactly count; a count below 0 gives nothing.
std::string Cell(const std::string& text, int from, int count) {
    if (count <= 0) return std::string();
    std::string cell = from < static_cast<int>(text.size())
                           ? text.substr(static_cast<size_t>(from), static_cast<size_t>(count))
                           : std::string();
    cell.resize(static_cast<size_t>(count), ' ');
    return cell;
}

void BarButton(int x, int y, int16_t glyph) {
    GlyphButtonAt(x, y, BAR_THICKNESS, glyph, ColourHighlight, ColourFace, ColourGlyph, ColourShadow);
}

void PaintTextBoxInside(const PaintedObject& c, int vb, int hb, const VisibleGrid& grid) {
    const ViewState v = ViewOf(c);
    const int x = c.x, y = c.y, w = c.width, h = c.height;
    BevelFrameAt(x, y, x + w - (BAR_THICKNESS + 1) * vb, y + h - (BAR_THICKNESS + 1) * hb, c.light, c.dark);

    // Every row painted across its full width, past the store's last line too.
    for (int i = v.top + 1; i <= v.top + grid.rows; ++i) {
        TextAt(x + GRID_INSET, y + GRID_INSET + TEXT_ROW_STEP * (i - v.top - 1),
               Cell(StoreLine(v.store, i), v.left, grid.cols + 1), c.text, c.face);
    }

    // The cursor cell, inverted, "_" past the end of its line; drawn in view
    // or not, as the text box keeps it in view itself.
    const std::string line = StoreLine(v.store, v.crow);
    const std::string under = v.ccol <= static_cast<int>(line.size()) ? line.substr(v.ccol - 1, 1) : "_";
    TextAt(x + TEXT_CELL_WIDTH * (v.ccol - v.left) - 6, y + TEXT_ROW_STEP * (v.crow - v.top) - 14, under, c.face,
           c.text);

    // A bar whose range is empty keeps the thumb of the bar drawn before it.
    int16_t n = 0;
    int16_t p = 0;
    if (vb != 0) {
        ScrollThumbGeometry(0, LineStoreCount(v.store) - grid.rows, grid.rows, v.top, h - BAR_TRACK_LESS, n, p);
        BevelBoxAt(x + w - 10, y + 10, x + w, y + h - 20, ColourShadow, ColourShadow, ColourHighlight);
        BarButton(x + w - 10, y, GlyphArrowUp);
        BarButton(x + w - 10, y + h - 20, GlyphArrowDown);
        BevelBoxAt(x + w - 10, y + 10 + p, x + w - 1, y + 10 + p + n, ColourHighlight, ColourFace, ColourShadow);
    }
    if (hb != 0) {
        ScrollThumbGeometry(0, LineStoreWidth(v.store) - grid.cols, grid.cols, v.left, w - BAR_TRACK_LESS, n, p);
        BevelBoxAt(x + 10, y + h - 10, x + w - 20, y + h, ColourShadow, ColourShadow, ColourHighlight);
        BarButton(x, y + h - 10, GlyphArrowLeft);
        BarButton(x + w - 20, y + h - 10, GlyphArrowRight);
        BevelBoxAt(x + 10 + p, y + h - 10, x + 10 + p + n, y + h - 1, ColourHighlight, ColourFace, ColourShadow);
    }
}

}  // namespace

void PaintTextBox(const PaintedObject& c) {
    const int16_t bars = GetProp(c.handle, PR_SCROLLBARS);
    const int vb = bars == SCROLLBARS_VERTICAL || bars == SCROLLBARS_BOTH ? 1 : 0;
    const int hb = bars == SCROLLBARS_HORIZONTAL || bars == SCROLLBARS_BOTH ? 1 : 0;
    const VisibleGrid grid = GridOf(c, vb, hb);
    if (grid.cols + 1 >= 0) {
        PaintTextBoxInside(c, vb, hb, grid);
        return;
    }
    // Too narrow for a single column beside its bar: the frame and bar fall
    // back across the left edge, so the box is drawn clipped to its own
    // rectangle within the form's.
    const DrawState form = SaveDrawState();
    const int x = c.x, y = c.y, far = x + c.width, below = y + c.height;
    const int clipLeft = std::max<int>(form.clipLeft, std::min(x, far));
    const int clipTop = std::max<int>(form.clipTop, std::min(y, below));
    const int clipRight = std::min<int>(form.clipRight, std::max(x, far) + 1);
    const int clipBottom = std::min<int>(form.clipBottom, std::max(y, below) + 1);
    // Nothing of the box inside the form's clip: nothing to draw.
    if (clipLeft >= clipRight || clipTop >= clipBottom) return;
    SetClipRect(ClampCoord(clipLeft), ClampCoord(clipTop), ClampCoord(clipRight), ClampCoord(clipBottom));
    PaintTextBoxInside(c, vb, hb, grid);
    RestoreDrawState(form);
}

void PaintListBox(const PaintedObject& c) {
    const ViewState v = ViewOf(c);
    const VisibleGrid grid = GridOf(c, 0, 0);
    const int x = c.x, y = c.y;
    const int k = GetProp(c.handle, PR_COLUMNS);
    const int cw = std::max<int>(LineStoreWidth(v.store), 0);
    const int count = LineStoreCount(v.store);
    // The interior is filled: which cells are drawn depends on the columns
    // and the scroll, so cells of an earlier paint (more columns, another
    // view) would otherwise stay on the screen beside the new ones.
    BevelBoxAt(x, y, x + c.width, y + c.height, c.light, c.face, c.dark);
    // Cells of no characters draw nothing, however many of them fit.
    if (cw == 0) return;

    for (int m = v.top; m < v.top + grid.rows; ++m) {
        for (int j = v.left; j < v.left + k; ++j) {
            // A cell is drawn only when it ends strictly inside the visible columns.
            if ((j - v.left + 1) * cw >= grid.cols) break;
            const int index = k * m + j + 1;
            const std::string item = index <= count ? StoreLine(v.store, index) : std::string();
            const bool selected = m == v.crow - 1 && j == v.ccol - 1;
            TextAt(x + GRID_INSET + TEXT_CELL_WIDTH * cw * (j - v.left), y + GRID_INSET + TEXT_ROW_STEP * (m - v.top),
                   Cell(item, 0, cw), selected ? c.face : c.text, selected ? c.text : c.face);
        }
    }
}
