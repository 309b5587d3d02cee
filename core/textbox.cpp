// The text box section of the dispatcher: cursor movement by click and keys,
// the box's own scroll bars, editing (typing, splitting and joining lines),
// and a view that keeps the cursor in sight and on the text.
#include <algorithm>

#include "core/dispatch.h"
#include "core/hierarchy.h"
#include "core/metrics.h"
#include "memo/memo.h"

namespace {

std::string StoreLine(XmsHandle store, int index) { return LineStoreGetLine(store, static_cast<int16_t>(index)); }

void SetStoreLine(XmsHandle store, int index, std::string text) {
    LineStoreSetLine(store, static_cast<int16_t>(index), text);
}

// The first count characters of text (all of it when shorter).
std::string Head(const std::string& text, int count) { return text.substr(0, static_cast<size_t>(std::max(count, 0))); }

// The characters from position from (1-based) to the end; empty past the end.
std::string Tail(const std::string& text, int from) {
    const size_t start = static_cast<size_t>(std::max(from - 1, 0));
    return start < text.size() ? text.substr(start) : std::string();
}

// Where the view puts a cursor column e: on screen when it fits, otherwise
// at the last column with the view scrolled so that it shows.
void ShowColumn(int e, int cols, BoxCursor& c) {
    if (e < cols) {
        c.vc = e;
        c.sc = 0;
    } else {
        c.vc = cols;
        c.sc = e - cols;
        c.cc = e;
    }
}

// The scroll offset a press on a bar's track gives: the thumb's centre under
// the mouse, over the range 0 to extent - shown (the store's count or width
// less the rows or columns in view) with a page of shown, on a track of the
// bar's length less BOX_BAR_TRACK_MARGIN. A bar of that length exactly has no
// track to divide by, and leaves the offset alone.
int TrackScroll(int mouse, int extent, int track, int shown, int scroll) {
    return ScrollTrackValue(mouse, BOX_BAR, 0, extent - shown, shown, track, scroll);
}

}  // namespace

// Working values in int; the results go back into 16-bit properties.
void DispatchTextBox(const DispatchEntry& entry, const std::string& keyText) {
    const ObjectHandle t = entry.target;
    const XmsHandle store = static_cast<XmsHandle>(GetProp(t, PR_LINESTORE));
    const int16_t bars = GetProp(t, PR_SCROLLBARS);
    const int vb = VerticalBarsOf(bars);
    const int hb = HorizontalBarsOf(bars);
    const int w = entry.width, h = entry.height;
    const int rx = entry.rx, ry = entry.ry;
    const int rows = BoxTextRows(h, hb);
    const int cols = BoxTextColumns(w, vb);
    const int width = LineStoreWidth(store);
    // Without a store there is no text to edit or move over: the box is left as it stands.
    if (width < 1) return;
    const int count = LineStoreCount(store);

    const int cr0 = GetProp(t, PR_CURSORROW);
    const int cc0 = GetProp(t, PR_CURSORCOL);
    BoxCursor c = DispatchReadCursor(t);
    const std::string line = StoreLine(store, c.cr);
    const int len = static_cast<int>(line.size());
    bool changed = false;

    // A click in the text area, off the bars.
    if (GetProp(t, PR_EVLDOWN) != 0 && rx < w - BOX_BAR * vb && ry < h - BOX_BAR * hb) {
        c.vc = (rx - BOX_FRAME) / TEXT_CELL_WIDTH + 1;
        c.vr = (ry - BOX_FRAME) / TEXT_CELL_HEIGHT + 1;
        changed = true;
    }

    // The bars' arrows scroll by one when the left button goes down on them
    // and again while it stays down as the clock says (entry.buttonStep); the
    // tracks put the thumb under the mouse on the press and on every pass it
    // is held, which depends on the mouse alone. On a box less than three
    // bar widths high (or wide) the two arrows overlap: a press there is on
    // both, and their steps cancel.
    if (GetProp(t, PR_EVLDOWN) != 0 || GetProp(t, PR_EVLHELD) != 0) {
        const bool step = entry.buttonStep;
        if (vb == 1 && rx > w - BOX_BAR) {
            if (BOX_BAR < ry && ry < h - 2 * BOX_BAR) {
                c.sr = TrackScroll(ry, count, h - BOX_BAR_TRACK_MARGIN, rows, c.sr);
                changed = true;
            }
            if (step && ry < BOX_BAR) {
                c.sr--;
                changed = true;
            }
            if (step && h - 2 * BOX_BAR < ry && ry < h - BOX_BAR) {
                c.sr++;
                changed = true;
            }
        }
        if (hb == 1 && ry > h - BOX_BAR) {
            if (BOX_BAR < rx && rx < w - 2 * BOX_BAR) {
                c.sc = TrackScroll(rx, width, w - BOX_BAR_TRACK_MARGIN, cols, c.sc);
                changed = true;
            }
            if (step && rx < BOX_BAR) {
                c.sc--;
                changed = true;
            }
            if (step && w - 2 * BOX_BAR < rx && rx < w - BOX_BAR) {
                c.sc++;
                changed = true;
            }
        }
    }

    if (DispatchTakeKey(t)) {
        changed = true;
        const uint8_t first = keyText.empty() ? 0 : static_cast<uint8_t>(keyText[0]);
        if (DispatchMoveCursor(keyText, rows, c)) {
            // one of the cursor keys both boxes share
        } else if (keyText == KEY_END) {
            ShowColumn(len + 1, cols, c);
        } else if (keyText == KEY_ENTER) {
            // The store keeps its number of lines, so a new line pushes the
            // last one out: Enter is refused while the last line holds text,
            // and on the last line past its start, which has no line below
            // to take the rest.
            const bool room = StoreLine(store, count).empty() && (c.cc == 1 || c.cr < count);
            if (!room) {
                // Nothing moves and the cursor stays, as for a character that does not fit.
            } else if (c.cc == 1) {
                // The current line moves down with the cursor.
                LineStoreInsertLines(store, static_cast<int16_t>(c.cr), 1);
                c.vr++;
            } else {
                SetStoreLine(store, c.cr, Head(line, c.cc - 1));
                LineStoreInsertLines(store, static_cast<int16_t>(c.cr + 1), 1);
                SetStoreLine(store, c.cr + 1, Tail(line, c.cc));
                c.vr++;
                c.vc = 1;
                c.sc = 0;
            }
            MarkForRepaint(t);
        } else if (keyText == KEY_BACKSPACE) {
            if (c.cc == 1 && c.cr > 1) {
                // Joins the line to the one above, when the two fit in a line together.
                const std::string above = StoreLine(store, c.cr - 1);
                if (static_cast<int>(above.size()) + len < width) {
                    SetStoreLine(store, c.cr - 1, above + line);
                    LineStoreDeleteLines(store, static_cast<int16_t>(c.cr), 1);
                    c.vr--;
                    ShowColumn(static_cast<int>(above.size()) + 1, cols, c);
                }
            } else if (c.cc > 1) {
                // Removes the character before the cursor.
                if (c.cc - 1 <= len) SetStoreLine(store, c.cr, Head(line, c.cc - 2) + Tail(line, c.cc));
                c.vc--;
            }
            MarkForRepaint(t);
        } else if (keyText == KEY_DELETE) {
            if (c.cc == 1 && len > 0) {
                SetStoreLine(store, c.cr, Tail(line, 2));
            } else if (c.cc > 1 && len >= c.cc) {
                SetStoreLine(store, c.cr, Head(line, c.cc - 1) + Tail(line, c.cc + 1));
            } else if (len < c.cc && c.cr < count) {
                // After the end of the text: the next line joins this one,
                // when both fit. The last line has no next line to join: the
                // slot after it is no line of the text.
                const std::string joined = line + StoreLine(store, c.cr + 1);
                if (static_cast<int>(joined.size()) < width) {
                    SetStoreLine(store, c.cr, joined);
                    LineStoreDeleteLines(store, static_cast<int16_t>(c.cr + 1), 1);
                }
            }
            MarkForRepaint(t);
        } else if (keyText.size() == 1 && first >= KEY_FIRST_PRINTABLE && first <= KEY_LAST_PRINTABLE) {
            // A line never holds more than width - 1 characters.
            const std::string typed = Head(line, c.cc - 1) + keyText + Tail(line, c.cc);
            if (store != 0 && static_cast<int>(typed.size()) < width) {
                SetStoreLine(store, c.cr, typed);
                c.vc++;
            }
        }
        // Any other key text (other extended keys, control characters, no key) only counts as a change.
    }

    // Keep the cursor in view and on the text.
    DispatchKeepCursorInView(rows, cols, c);
    if (rows + c.sr > count) {
        c.sr = count - rows;
        c.cr = count;
    }
    if (cols + c.sc > width) {
        c.sc = width - cols;
        c.cc = width;
    }
    const int e = static_cast<int>(StoreLine(store, c.cr).size()) + 1;
    if (e < c.cc) {
        // Never further than just after the end of its line.
        c.sc = e - cols;
        c.cc = e;
    }
    // Negative scroll values are stored as they are; every reader takes them as 0.

    if (changed && (c.cr != cr0 || c.cc != cc0 || StoreLine(store, c.cr) != line)) MarkForRepaint(t);
    DispatchStoreCursor(t, c);
}
