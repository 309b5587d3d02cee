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

// The grid a text or list box shows, from its size and its bars (the
// measurements are the dispatcher's too: core/metrics.h).
struct VisibleGrid {
    int rows;  // text rows that fit
    int cols;  // one less than the character columns that fit
};

VisibleGrid GridOf(const PaintedObject& c, int vb, int hb) {
    return {BoxTextRows(c.height, hb), BoxTextColumns(c.width, vb) - 1};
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
    GlyphButtonAt(x, y, BOX_BAR, glyph, ColourHighlight, ColourFace, ColourGlyph, ColourShadow);
}

void PaintTextBoxInside(const PaintedObject& c, int vb, int hb, const VisibleGrid& grid) {
    const ViewState v = ViewOf(c);
    const int x = c.x, y = c.y, w = c.width, h = c.height;
    BevelFrameAt(x, y, x + w - (BOX_BAR + 1) * vb, y + h - (BOX_BAR + 1) * hb, c.light, c.dark);

    // Every row painted across its full width, past the store's last line too.
    for (int i = v.top + 1; i <= v.top + grid.rows; ++i) {
        TextAt(x + BOX_FRAME, y + BOX_FRAME + TEXT_CELL_HEIGHT * (i - v.top - 1),
               Cell(StoreLine(v.store, i), v.left, grid.cols + 1), c.text, c.face);
    }

    // The cursor cell, inverted, "_" past the end of its line; drawn in view
    // or not, as the text box keeps it in view itself.
    const std::string line = StoreLine(v.store, v.crow);
    const std::string under = v.ccol <= static_cast<int>(line.size()) ? line.substr(v.ccol - 1, 1) : "_";
    TextAt(x + BOX_FRAME + TEXT_CELL_WIDTH * (v.ccol - v.left - 1),
           y + BOX_FRAME + TEXT_CELL_HEIGHT * (v.crow - v.top - 1), under, c.face, c.text);

    // A bar whose range is empty keeps the thumb of the bar drawn before it.
    int16_t n = 0;
    int16_t p = 0;
    const int b = BOX_BAR;
    if (vb != 0) {
        ScrollThumbGeometry(0, LineStoreCount(v.store) - grid.rows, grid.rows, v.top, h - BOX_BAR_TRACK_MARGIN, n,
                            p);
        BevelBoxAt(x + w - b, y + b, x + w, y + h - 2 * b, ColourShadow, ColourShadow, ColourHighlight);
        BarButton(x + w - b, y, GlyphArrowUp);
        BarButton(x + w - b, y + h - 2 * b, GlyphArrowDown);
        BevelBoxAt(x + w - b, y + b + p, x + w - 1, y + b + p + n, ColourHighlight, ColourFace, ColourShadow);
    }
    if (hb != 0) {
        ScrollThumbGeometry(0, LineStoreWidth(v.store) - grid.cols, grid.cols, v.left, w - BOX_BAR_TRACK_MARGIN, n,
                            p);
        BevelBoxAt(x + b, y + h - b, x + w - 2 * b, y + h, ColourShadow, ColourShadow, ColourHighlight);
        BarButton(x, y + h - b, GlyphArrowLeft);
        BarButton(x + w - 2 * b, y + h - b, GlyphArrowRight);
        BevelBoxAt(x + b + p, y + h - b, x + b + p + n, y + h - 1, ColourHighlight, ColourFace, ColourShadow);
    }
}

}  // namespace

void PaintTextBox(const PaintedObject& c) {
    const int16_t bars = GetProp(c.handle, PR_SCROLLBARS);
    const int vb = VerticalBarsOf(bars);
    const int hb = HorizontalBarsOf(bars);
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

    // Only the item columns that end well inside the visible ones are drawn,
    // the same the list box section keeps its cursor in.
    const int across = std::min(k, ListCellsInView(grid.cols + 1, cw));
    for (int m = v.top; m < v.top + grid.rows; ++m) {
        for (int j = v.left; j < v.left + across; ++j) {
            const int index = k * m + j + 1;
            const std::string item = index <= count ? StoreLine(v.store, index) : std::string();
            const bool selected = m == v.crow - 1 && j == v.ccol - 1;
            TextAt(x + BOX_FRAME + TEXT_CELL_WIDTH * cw * (j - v.left), y + BOX_FRAME + TEXT_CELL_HEIGHT * (m - v.top),
                   Cell(item, 0, cw), selected ? c.face : c.text, selected ? c.text : c.face);
        }
    }
}
