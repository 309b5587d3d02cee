// The text box section of the dispatcher: cursor movement by click and keys,
// the box's own scroll bars, editing (typing, splitting and joining lines),
// and a view that keeps the cursor in sight and on the text. A run takes
// its steps in that order: the click, the bars, the key, keeping in view.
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

// What one run of the section works from, read once at its start. The
// cursor's line is read before the click or key moves anything: the keys
// edit the line the cursor stood on.
struct TextRun {
    ObjectHandle box;
    XmsHandle store;
    int w, h;        // the box's size
    int vb, hb;      // its bars down the right edge and along the bottom, 1 or 0
    int rows, cols;  // the text rows and character columns in view
    int width;       // the store's line width: a line holds at most width - 1 characters
    int count;       // the store's lines
    std::string line;  // the cursor's line
    int len;           // and its length
};

// False without a store: there is no text to edit or move over, and the box
// is left as it stands.
bool ReadTextRun(const DispatchEntry& entry, const BoxCursor& c, TextRun& run) {
    run.box = entry.target;
    run.store = static_cast<XmsHandle>(GetProp(run.box, PR_LINESTORE));
    run.w = entry.width;
    run.h = entry.height;
    const int16_t bars = GetProp(run.box, PR_SCROLLBARS);
    run.vb = VerticalBarsOf(bars);
    run.hb = HorizontalBarsOf(bars);
    run.rows = BoxTextRows(run.h, run.hb);
    run.cols = BoxTextColumns(run.w, run.vb);
    run.width = LineStoreWidth(run.store);
    if (run.width < 1) return false;
    run.count = LineStoreCount(run.store);
    run.line = StoreLine(run.store, c.cr);
    run.len = static_cast<int>(run.line.size());
    return true;
}

// ---- Click and bars --------------------------------------------------------------------

// A press in the text area, off the bars, puts the cursor's place in the
// view on the cell under the mouse.
bool ClickInText(const DispatchEntry& entry, const TextRun& run, BoxCursor& c) {
    if (GetProp(run.box, PR_EVLDOWN) == 0 || entry.rx >= run.w - BOX_BAR * run.vb ||
        entry.ry >= run.h - BOX_BAR * run.hb) {
        return false;
    }
    c.vc = (entry.rx - BOX_FRAME) / TEXT_CELL_WIDTH + 1;
    c.vr = (entry.ry - BOX_FRAME) / TEXT_CELL_HEIGHT + 1;
    return true;
}

// A press or hold on one bar, along the bar at along, the box length long
// along it: the track sets the scroll from the thumb's centre under the
// mouse, over the range 0 to extent - shown (the store's lines or width less
// the rows or columns in view); an arrow steps it by one when step says.
// True when the press was on the track or an arrow took a step.
bool PressOnBar(int along, int length, int extent, int shown, bool step, int& scroll) {
    bool changed = false;
    if (BOX_BAR < along && along < length - 2 * BOX_BAR) {
        scroll = ScrollTrackValue(along, BOX_BAR, 0, extent - shown, shown, length - BOX_BAR_TRACK_MARGIN, scroll);
        changed = true;
    }
    if (step && along < BOX_BAR) {
        scroll--;
        changed = true;
    }
    if (step && length - 2 * BOX_BAR < along && along < length - BOX_BAR) {
        scroll++;
        changed = true;
    }
    return changed;
}

// The bars' arrows scroll by one when the left button goes down on them and
// again while it stays down as the clock says (entry.buttonStep); the tracks
// put the thumb under the mouse on the press and on every pass it is held,
// which depends on the mouse alone. On a box less than three bar widths high
// (or wide) the two arrows overlap: a press there is on both, and their
// steps cancel. A bar of BOX_BAR_TRACK_MARGIN exactly has no track to divide
// by, and leaves the scroll alone.
bool PressOnBars(const DispatchEntry& entry, const TextRun& run, BoxCursor& c) {
    if (GetProp(run.box, PR_EVLDOWN) == 0 && GetProp(run.box, PR_EVLHELD) == 0) return false;
    bool changed = false;
    if (run.vb == 1 && entry.rx > run.w - BOX_BAR) {
        changed = PressOnBar(entry.ry, run.h, run.count, run.rows, entry.buttonStep, c.sr);
    }
    if (run.hb == 1 && entry.ry > run.h - BOX_BAR) {
        if (PressOnBar(entry.rx, run.w, run.width, run.cols, entry.buttonStep, c.sc)) changed = true;
    }
    return changed;
}

// ---- Keys ------------------------------------------------------------------------------

// The store keeps its number of lines, so a new line pushes the last one
// out: Enter is refused while the last line holds text, and on the last line
// past its start, which has no line below to take the rest.
void PressEnter(const TextRun& run, BoxCursor& c) {
    const bool room = StoreLine(run.store, run.count).empty() && (c.cc == 1 || c.cr < run.count);
    if (!room) {
        // Nothing moves and the cursor stays, as for a character that does not fit.
    } else if (c.cc == 1) {
        // The current line moves down with the cursor.
        LineStoreInsertLines(run.store, static_cast<int16_t>(c.cr), 1);
        c.vr++;
    } else {
        SetStoreLine(run.store, c.cr, Head(run.line, c.cc - 1));
        LineStoreInsertLines(run.store, static_cast<int16_t>(c.cr + 1), 1);
        SetStoreLine(run.store, c.cr + 1, Tail(run.line, c.cc));
        c.vr++;
        c.vc = 1;
        c.sc = 0;
    }
    MarkForRepaint(run.box);
}

void PressBackspace(const TextRun& run, BoxCursor& c) {
    if (c.cc == 1 && c.cr > 1) {
        // Joins the line to the one above, when the two fit in a line together.
        const std::string above = StoreLine(run.store, c.cr - 1);
        if (static_cast<int>(above.size()) + run.len < run.width) {
            SetStoreLine(run.store, c.cr - 1, above + run.line);
            LineStoreDeleteLines(run.store, static_cast<int16_t>(c.cr), 1);
            c.vr--;
            ShowColumn(static_cast<int>(above.size()) + 1, run.cols, c);
        }
    } else if (c.cc > 1) {
        // Removes the character before the cursor.
        if (c.cc - 1 <= run.len) SetStoreLine(run.store, c.cr, Head(run.line, c.cc - 2) + Tail(run.line, c.cc));
        c.vc--;
    }
    MarkForRepaint(run.box);
}

void PressDelete(const TextRun& run, const BoxCursor& c) {
    if (c.cc == 1 && run.len > 0) {
        SetStoreLine(run.store, c.cr, Tail(run.line, 2));
    } else if (c.cc > 1 && run.len >= c.cc) {
        SetStoreLine(run.store, c.cr, Head(run.line, c.cc - 1) + Tail(run.line, c.cc + 1));
    } else if (run.len < c.cc && c.cr < run.count) {
        // After the end of the text: the next line joins this one, when both
        // fit. The last line has no next line to join: the slot after it is
        // no line of the text.
        const std::string joined = run.line + StoreLine(run.store, c.cr + 1);
        if (static_cast<int>(joined.size()) < run.width) {
            SetStoreLine(run.store, c.cr, joined);
            LineStoreDeleteLines(run.store, static_cast<int16_t>(c.cr + 1), 1);
        }
    }
    MarkForRepaint(run.box);
}

// A line never holds more than width - 1 characters: a character that would
// make it longer is not typed.
void TypeCharacter(const TextRun& run, const std::string& keyText, BoxCursor& c) {
    const std::string typed = Head(run.line, c.cc - 1) + keyText + Tail(run.line, c.cc);
    if (run.store != 0 && static_cast<int>(typed.size()) < run.width) {
        SetStoreLine(run.store, c.cr, typed);
        c.vc++;
    }
}

// The key the box takes this pass, if any (DispatchTakeKey): the cursor keys
// both boxes share, End, the editing keys and the characters a line holds.
// Any other key text (other extended keys, control characters, no key) only
// counts as a change.
bool TakeTextKey(const TextRun& run, const std::string& keyText, BoxCursor& c) {
    if (!DispatchTakeKey(run.box)) return false;
    const uint8_t first = keyText.empty() ? 0 : static_cast<uint8_t>(keyText[0]);
    if (DispatchMoveCursor(keyText, run.rows, c)) {
        // one of the cursor keys both boxes share
    } else if (keyText == KEY_END) {
        ShowColumn(run.len + 1, run.cols, c);
    } else if (keyText == KEY_ENTER) {
        PressEnter(run, c);
    } else if (keyText == KEY_BACKSPACE) {
        PressBackspace(run, c);
    } else if (keyText == KEY_DELETE) {
        PressDelete(run, c);
    } else if (keyText.size() == 1 && first >= KEY_FIRST_PRINTABLE && first <= KEY_LAST_PRINTABLE) {
        TypeCharacter(run, keyText, c);
    }
    return true;
}

// ---- Keep in view ----------------------------------------------------------------------

// The cursor in view, on the store's lines and columns, and never further
// than just after the end of its line. Negative scroll values are stored as
// they are; every reader takes them as 0.
void KeepCursorOnText(const TextRun& run, BoxCursor& c) {
    DispatchKeepCursorInView(run.rows, run.cols, c);
    if (run.rows + c.sr > run.count) {
        c.sr = run.count - run.rows;
        c.cr = run.count;
    }
    if (run.cols + c.sc > run.width) {
        c.sc = run.width - run.cols;
        c.cc = run.width;
    }
    const int e = static_cast<int>(StoreLine(run.store, c.cr).size()) + 1;
    if (e < c.cc) {
        c.sc = e - run.cols;
        c.cc = e;
    }
}

}  // namespace

// Working values in int; the results go back into 16-bit properties. The box
// is drawn again when a click, a bar or a key moved the cursor or changed
// its line (the editing keys ask for their own repaint as they edit).
void DispatchTextBox(const DispatchEntry& entry, const std::string& keyText) {
    const ObjectHandle t = entry.target;
    const int cr0 = GetProp(t, PR_CURSORROW);
    const int cc0 = GetProp(t, PR_CURSORCOL);
    BoxCursor c = DispatchReadCursor(t);
    TextRun run{};
    if (!ReadTextRun(entry, c, run)) return;

    bool changed = ClickInText(entry, run, c);
    if (PressOnBars(entry, run, c)) changed = true;
    if (TakeTextKey(run, keyText, c)) changed = true;
    KeepCursorOnText(run, c);

    if (changed && (c.cr != cr0 || c.cc != cc0 || StoreLine(run.store, c.cr) != run.line)) MarkForRepaint(t);
    DispatchStoreCursor(t, c);
}
