// The list box section of the dispatcher: a grid of the store's lines,
// PR_COLUMNS items to a row, each cell as wide as a line, with a cursor cell
// that follows clicks and the cursor keys and stays on existing items.
#include <algorithm>

#include "core/dispatch.h"
#include "core/hierarchy.h"
#include "memo/memo.h"

namespace {

constexpr int LIST_CHAR_WIDTH = 8;
constexpr int LIST_ROW_HEIGHT = 16;
constexpr int LIST_FRAME = 2;

}  // namespace

// Working values in int: the results go back into 16-bit properties, but no
// step on the way can overflow.
void DispatchListBox(const DispatchEntry& entry, const std::string& keyText) {
    const ObjectHandle t = entry.target;
    const XmsHandle store = static_cast<XmsHandle>(GetProp(t, PR_LINESTORE));
    const int cw = LineStoreWidth(store);
    const int k = GetProp(t, PR_COLUMNS);
    // The grid divides by both: with no store to show, or no columns to lay
    // it out in, there is nothing to move a cursor over and the box is left
    // as it stands.
    if (cw < 1 || k < 1) return;

    BoxCursor c = DispatchReadCursor(t);
    const BoxCursor shown = c;  // as the painter reads the record: negative scrolls as 0, cursors from 1
    const int rows = (entry.height - LIST_FRAME) / LIST_ROW_HEIGHT;
    const int cols = (entry.width - LIST_FRAME) / LIST_CHAR_WIDTH;
    const int vis = cols / cw;  // item columns in view
    bool changed = false;

    if (GetProp(t, PR_EVLDOWN) != 0 && entry.rx < entry.width && entry.ry < entry.height) {
        c.vc = (entry.rx - LIST_FRAME) / (LIST_CHAR_WIDTH * cw) + 1;
        c.vr = (entry.ry - LIST_FRAME) / LIST_ROW_HEIGHT + 1;
        changed = true;
    }

    const int n = LineStoreCount(store);
    if (DispatchTakeKey(t)) {
        changed = true;
        if (DispatchMoveCursor(keyText, rows, c)) {
            // one of the cursor keys both boxes share
        } else if (keyText == KEY_END) {
            // End goes to the last item of the cursor's row, scrolled into view.
            c.cc = std::clamp(n - (c.cr - 1) * k, 1, k);
            c.sc = std::max(c.cc - vis, 0);
            c.vc = c.cc - c.sc;
        }
        // Other keys do not edit a list box.
    }

    // Keep the cursor in view and on the items.
    DispatchKeepRowInView(rows, c);
    if (cw * c.vc > cols) {
        c.vc = vis;
        c.sc++;
    }
    if (c.vc < 1) {
        c.vc = 1;
        c.sc--;
    }
    DispatchCursorFromView(c);
    int sel = (c.cr - 1) * k + c.cc;
    if (n < sel) {
        // Back to the last full row of items; a store with fewer items than
        // one row still keeps the cursor on row 1.
        c.sr = n / k - rows;
        c.cr = std::max(c.sr + rows, 1);
    }
    if (c.cc > k) {
        c.sc = k - vis;
        c.cc = k;
    }
    sel = (c.cr - 1) * k + c.cc;

    // Keeping the cursor on the items can move it without a click or a key
    // (the application changed the columns): the box shows it there all the same.
    const bool moved = std::max(c.sr, 0) != shown.sr || std::max(c.sc, 0) != shown.sc ||
                       std::max(c.cr, 1) != shown.cr || std::max(c.cc, 1) != shown.cc;
    if (changed || moved) MarkForRepaint(t);
    DispatchStoreCursor(t, c);
    SetProp(t, PR_SELECTED, static_cast<int16_t>(sel));
}
