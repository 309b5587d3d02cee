// The text being edited, and its line ends kept in step with the text box.
#include "apps/edit/document.h"

#include <algorithm>

XmsHandle EditStore = 0;
std::vector<uint8_t> EditEnds;

namespace {

// The mark that shows whether a Delete joined two lines when every line
// below is empty, and the store looks the same either way.
const std::string kJoinMark = "\x01";

// The key noted before the dispatch.
struct KeyNote {
    bool noted = false;
    std::string key;
    int row = 0, col = 0;  // the cursor
    std::string line;      // the cursor's line
    bool marked = false;   // the join mark is in the last slot
};
KeyNote Note;

std::string StoreLine(int index) { return LineStoreGetLine(EditStore, static_cast<int16_t>(index)); }
void SetStoreLine(int index, std::string text) { LineStoreSetLine(EditStore, static_cast<int16_t>(index), text); }

// The style a new line end beside line end index (0-based) takes: the one
// after it, else the one before it, else DOS's.
uint8_t EndNear(size_t index) {
    if (index < EditEnds.size()) return EditEnds[index];
    if (!EditEnds.empty()) return EditEnds.back();
    return EDIT_DEFAULT_END;
}

// The text made at least lines long: the empty lines below it become its own.
void ExtendTo(int lines) {
    while (EditLineCount() < lines) EditEnds.push_back(EndNear(EditEnds.size()));
}

bool IsTyped(const std::string& key) {
    const uint8_t first = key.empty() ? 0 : static_cast<uint8_t>(key[0]);
    return key.size() == 1 && first >= KEY_FIRST_PRINTABLE && first <= KEY_LAST_PRINTABLE;
}

std::string LinesMessage() {
    return "The editor takes at most " + std::to_string(EDIT_MAX_LINES / 1000) + "," +
           std::to_string(EDIT_MAX_LINES % 1000 + 1000).substr(1) + " lines: no line was added";
}

}  // namespace

void EditCreateStore() {
    EditStore = LineStoreCreate(EDIT_STORE_LINES, EDIT_STORE_WIDTH);
    EditEnds.clear();
    Note = KeyNote{};
}

int EditLineCount() { return static_cast<int>(EditEnds.size()) + 1; }

void EditSetText(const EditText& text) {
    LineStoreDeleteLines(EditStore, 1, EDIT_STORE_LINES);
    for (size_t i = 0; i < text.lines.size() && i + 1 < size_t{EDIT_STORE_LINES}; ++i) {
        SetStoreLine(static_cast<int>(i) + 1, text.lines[i]);
    }
    EditEnds = text.ends;
}

EditText EditGetText() {
    EditText text;
    for (int i = 1; i <= EditLineCount(); ++i) text.lines.push_back(StoreLine(i));
    text.ends = EditEnds;
    return text;
}

bool EditNoteKey(ObjectHandle box, const std::string& keyText, std::string& message) {
    Note = KeyNote{};
    const bool enter = keyText == KEY_ENTER, typed = IsTyped(keyText);
    if (!enter && !typed && keyText != KEY_BACKSPACE && keyText != KEY_DELETE) return true;
    Note.noted = true;
    Note.key = keyText;
    Note.row = std::max<int>(GetProp(box, PR_CURSORROW), 1);
    Note.col = std::max<int>(GetProp(box, PR_CURSORCOL), 1);
    Note.line = StoreLine(Note.row);
    const int lines = EditLineCount();
    // The text may have one more line than a person counts: the empty one
    // after a final line end. Nothing may be typed there, nor a line pushed
    // down to it that has text.
    const int last = EDIT_MAX_LINES + 1;
    bool refused = false;
    if (typed) {
        refused = Note.row >= last;
    } else if (enter) {
        const int after = std::max(lines, Note.row) + 1;
        if (after > last) {
            refused = true;
        } else if (after == last) {
            const bool lastEmpty =
                Note.row >= lines ? Note.col > static_cast<int>(Note.line.size()) : StoreLine(lines).empty();
            refused = !lastEmpty;
        }
    }
    if (refused) {
        Note = KeyNote{};
        message = LinesMessage();
        return false;
    }
    // Delete after a line's end joins the next line to it: with the mark in
    // the last slot, the join shows as the mark moving up one.
    if (keyText == KEY_DELETE && Note.col > static_cast<int>(Note.line.size()) && Note.row < lines) {
        SetStoreLine(EDIT_STORE_LINES, kJoinMark);
        Note.marked = true;
    }
    return true;
}

bool EditFollowKey(ObjectHandle box) {
    if (!Note.noted) return false;
    const KeyNote note = Note;
    Note = KeyNote{};
    const int row = GetProp(box, PR_CURSORROW);
    if (note.key == KEY_ENTER) {
        // A split moves the cursor down a line; a refused Enter moves nothing.
        if (row != note.row + 1) return false;
        ExtendTo(note.row);
        // The head keeps a new end like the one the line had; the tail goes on
        // to the line's own end.
        const size_t at = static_cast<size_t>(note.row) - 1;
        EditEnds.insert(EditEnds.begin() + static_cast<std::ptrdiff_t>(at), EndNear(at));
        return true;
    }
    if (note.key == KEY_BACKSPACE) {
        if (note.col == 1) {
            // A join moves the cursor up to the line above.
            if (row != note.row - 1) return false;
            if (note.row <= EditLineCount()) EditEnds.erase(EditEnds.begin() + (note.row - 2));
            return true;
        }
        return StoreLine(note.row) != note.line;
    }
    if (note.key == KEY_DELETE && note.marked) {
        const bool joined = StoreLine(EDIT_STORE_LINES - 1) == kJoinMark;
        std::string empty;
        LineStoreSetLine(EditStore, joined ? EDIT_STORE_LINES - 1 : EDIT_STORE_LINES, empty);
        if (!joined) return false;
        EditEnds.erase(EditEnds.begin() + (note.row - 1));
        return true;
    }
    // A character typed or removed within the line.
    if (StoreLine(note.row) == note.line) return false;
    ExtendTo(note.row);
    return true;
}
