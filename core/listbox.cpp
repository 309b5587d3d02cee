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

    int sr = std::max<int>(GetProp(t, PR_SCROLLROW), 0);
    int sc = std::max<int>(GetProp(t, PR_SCROLLCOL), 0);
    int cr = std::max<int>(GetProp(t, PR_CURSORROW), 1);
    int cc = std::max<int>(GetProp(t, PR_CURSORCOL), 1);
    const int rows = (entry.height - LIST_FRAME) / LIST_ROW_HEIGHT;
    const int cols = (entry.width - LIST_FRAME) / LIST_CHAR_WIDTH;
    const int vis = cols / cw;  // item columns in view
    int vr = cr - sr;
    int vc = cc - sc;
    bool changed = false;

    if (GetProp(t, PR_EVLDOWN) != 0 && entry.rx < entry.width && entry.ry < entry.height) {
        vc = (entry.rx - LIST_FRAME) / (LIST_CHAR_WIDTH * cw) + 1;
        vr = (entry.ry - LIST_FRAME) / LIST_ROW_HEIGHT + 1;
        changed = true;
    }

    const int n = LineStoreCount(store);
    if (DispatchTakeKey(t)) {
        changed = true;
        if (keyText == KEY_DOWN) {
            vr++;
        } else if (keyText == KEY_UP) {
            vr--;
        } else if (keyText == KEY_LEFT) {
            vc--;
        } else if (keyText == KEY_RIGHT) {
            vc++;
        } else if (keyText == KEY_HOME) {
            vc = 1;
            sc = 0;
            cc = 1;
        } else if (keyText == KEY_PAGE_DOWN) {
            sr += rows;
        } else if (keyText == KEY_PAGE_UP) {
            sr -= rows;
        } else if (keyText == KEY_END) {
            // End goes to the last item of the cursor's row, scrolled into view.
            cc = std::clamp(n - (cr - 1) * k, 1, k);
            sc = std::max(cc - vis, 0);
            vc = cc - sc;
        }
        // Other keys do not edit a list box.
    }

    // Keep the cursor in view and on the items.
    if (vr > rows) {
        vr = rows;
        sr++;
    }
    if (vr < 1) {
        vr = 1;
        sr--;
    }
    if (cw * vc > cols) {
        vc = vis;
        sc++;
    }
    if (vc < 1) {
        vc = 1;
        sc--;
    }
    sr = std::max(sr, 0);
    sc = std::max(sc, 0);
    cr = std::max(vr + sr, 1);
    cc = std::max(vc + sc, 1);
    int sel = (cr - 1) * k + cc;
    if (n < sel) {
        // Back to the last full row of items; a store with fewer items than
        // one row still keeps the cursor on row 1.
        sr = n / k - rows;
        cr = std::max(sr + rows, 1);
    }
    if (cc > k) {
        sc = k - vis;
        cc = k;
    }
    sel = (cr - 1) * k + cc;

    if (changed) MarkForRepaint(t);
    // Negative scroll values are stored as they are; every reader takes them as 0.
    SetProp(t, PR_SCROLLROW, static_cast<int16_t>(sr));
    SetProp(t, PR_SCROLLCOL, static_cast<int16_t>(sc));
    SetProp(t, PR_CURSORROW, static_cast<int16_t>(cr));
    SetProp(t, PR_CURSORCOL, static_cast<int16_t>(cc));
    SetProp(t, PR_SELECTED, static_cast<int16_t>(sel));
}
