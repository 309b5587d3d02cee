// The list box section of the dispatcher: a grid of the store's lines,
// PR_COLUMNS items to a row, each cell as wide as a line, with a cursor cell
// that follows clicks and the cursor keys and stays on existing items.
//
// An item is a store line from 1 to LineStoreCount, empty or not: the box
// shows text and knows nothing of what an empty line means to the
// application, which may well list a blank entry. What the box keeps true
// after every run, and after FitListBoxCursor: the cursor is on an item
// (when the store has any), the view shows the cursor's cell (when the box
// is large enough to show a cell at all), and the view shows no item column
// past the last one.
#include <algorithm>

#include "core/dispatch.h"
#include "core/forms.h"
#include "core/hierarchy.h"
#include "core/metrics.h"
#include "memo/memo.h"

namespace {

// The working values of one run, in int: the results go back into 16-bit
// properties, but no step on the way can overflow.
struct ListGrid {
    int cw;    // characters per item cell
    int k;     // item columns per row
    int n;     // items: store lines 1 to n
    int rows;  // item rows in view
    int cols;  // character columns in view
    int vis;   // item columns in view: the cells the painter draws (ListCellsInView); a cell
               // it does not draw is not in view, or the cursor could stand where nothing shows it
};

// False when the grid cannot be laid out: it divides by the cell width and
// by the columns, so with no store to show, or no columns to show it in,
// there is nothing to move a cursor over and the box is left as it stands.
bool ReadListGrid(ObjectHandle box, int width, int height, ListGrid& g) {
    const XmsHandle store = static_cast<XmsHandle>(GetProp(box, PR_LINESTORE));
    g.cw = LineStoreWidth(store);
    g.k = GetProp(box, PR_COLUMNS);
    if (g.cw < 1 || g.k < 1) return false;
    g.n = LineStoreCount(store);
    g.rows = BoxTextRows(height, 0);
    g.cols = BoxTextColumns(width, 0);
    g.vis = ListCellsInView(g.cols, g.cw);
    return true;
}

int Selected(const ListGrid& g, const BoxCursor& c) { return (c.cr - 1) * g.k + c.cc; }

// Keeps the cursor in view and on the items, from its place in the view
// after a click or a key.
void KeepCursorOnItems(const ListGrid& g, BoxCursor& c) {
    DispatchKeepCursorInView(g.rows, g.vis, c);
    if (g.n < Selected(g, c)) {
        // Back to the last full row of items; a store with fewer items than
        // one row still keeps the cursor on row 1.
        c.sr = g.n / g.k - g.rows;
        c.cr = std::max(c.sr + g.rows, 1);
    }
    if (c.cc > g.k) {
        c.sc = g.k - g.vis;
        c.cc = g.k;
    }
    // Row 1 of a store with fewer items than columns ends before the
    // cursor's column: the cursor goes back along it to the last item, the
    // view with it.
    if (g.n >= 1 && Selected(g, c) > g.n) {
        c.cc = std::max(g.n - (c.cr - 1) * g.k, 1);
        c.sc = std::max(c.cc - std::max(g.vis, 1), 0);
    }
    // Fewer columns than the view was scrolled for (the application lowered
    // them): the cursor's column is kept, the view comes back to end at the
    // last column instead of showing cells of columns that do not exist.
    const int lastScroll = std::max(g.k - g.vis, 0);
    if (c.sc > lastScroll) c.sc = lastScroll;
}

// Stores the result of a run. Keeping the cursor on the items can move it
// without a click or a key (the application changed the columns): the box
// shows it there all the same.
void StoreListCursor(ObjectHandle box, const ListGrid& g, const BoxCursor& c, const BoxCursor& shown,
                     bool changed) {
    const bool moved = std::max(c.sr, 0) != shown.sr || std::max(c.sc, 0) != shown.sc ||
                       std::max(c.cr, 1) != shown.cr || std::max(c.cc, 1) != shown.cc;
    if (changed || moved) MarkForRepaint(box);
    DispatchStoreCursor(box, c);
    SetProp(box, PR_SELECTED, static_cast<int16_t>(Selected(g, c)));
}

}  // namespace

void DispatchListBox(const DispatchEntry& entry, const std::string& keyText) {
    const ObjectHandle t = entry.target;
    ListGrid g{};
    if (!ReadListGrid(t, entry.width, entry.height, g)) return;

    BoxCursor c = DispatchReadCursor(t);
    const BoxCursor shown = c;  // as the painter reads the record: negative scrolls as 0, cursors from 1
    bool changed = false;

    if (GetProp(t, PR_EVLDOWN) != 0 && entry.rx < entry.width && entry.ry < entry.height) {
        c.vc = (entry.rx - BOX_FRAME) / (TEXT_CELL_WIDTH * g.cw) + 1;
        c.vr = (entry.ry - BOX_FRAME) / TEXT_CELL_HEIGHT + 1;
        changed = true;
    }

    if (DispatchTakeKey(t)) {
        changed = true;
        if (DispatchMoveCursor(keyText, g.rows, c)) {
            // one of the cursor keys both boxes share
        } else if (keyText == KEY_END) {
            // End goes to the last item of the cursor's row, scrolled into view.
            c.cc = std::clamp(g.n - (c.cr - 1) * g.k, 1, g.k);
            c.sc = std::max(c.cc - g.vis, 0);
            c.vc = c.cc - c.sc;
        }
        // Other keys do not edit a list box.
    }

    KeepCursorOnItems(g, c);
    StoreListCursor(t, g, c, shown, changed);
}

void FitListBoxCursor(ObjectHandle box) {
    if (box < 1 || box > MAX_OBJECT_HANDLE || ObjectTable[box].inUse == 0 || GetProp(box, PR_TYPE) != OT_LISTBOX) {
        return;
    }
    ListGrid g{};
    if (!ReadListGrid(box, GetProp(box, PR_WIDTH), GetProp(box, PR_HEIGHT), g)) return;
    BoxCursor c = DispatchReadCursor(box);
    const BoxCursor shown = c;
    KeepCursorOnItems(g, c);
    StoreListCursor(box, g, c, shown, false);
}
