// The text being edited: its lines in the text box's line store, its line
// ends in a record of the editor's own, kept in step with every edit.
//
// The text box edits the store by itself (Enter splits a line, Backspace at
// a line's start and Delete after its end join two), and the store holds
// lines only. The editor's loop notes the key and the cursor before the
// dispatch (EditNoteKey) and reads what the box did after it
// (EditFollowKey): a line split gains a line end, a join loses the one
// between the two lines, and what a person types past the text's last line
// makes the lines up to it part of the text. The ends of new lines take the
// style of the line end nearest them, so a CR LF file stays CR LF, and each
// line of a mixed file keeps its own.
//
// The store has EDIT_STORE_LINES slots: the text's lines from 1, then empty
// slots, the last of them always empty (a mark the editor may put there for
// the length of one dispatch). Keys that would take the text past
// EDIT_MAX_LINES are not handed to the box (EditNoteKey says so, with a
// message).
//
// Builds on: the package (line stores, the key texts), text_file.h. State:
// EditStore, EditEnds, the note of the key under way.
#pragma once

#include <cstdint>
#include <string>

#include "apps/edit/text_file.h"
#include "vesatk/toolkit.h"

// The text's lines, the one after a final line end, and a last empty slot.
inline constexpr int16_t EDIT_STORE_LINES = EDIT_MAX_LINES + 2;
// Each slot holds a line and the zero byte that ends it.
inline constexpr int16_t EDIT_STORE_WIDTH = EDIT_MAX_LINE_CHARS + 1;
// The line end of a text that has none yet: DOS's own.
inline constexpr uint8_t EDIT_DEFAULT_END = EDIT_END_CRLF;

extern XmsHandle EditStore;
// The end after each line of the text but its last.
extern std::vector<uint8_t> EditEnds;

// The store made (EditStore 0 when there is no room for it).
void EditCreateStore();
// The lines of the text.
int EditLineCount();
// The text into the store, every other slot emptied.
void EditSetText(const EditText& text);
// The text as it stands.
EditText EditGetText();

// Before the dispatch, for the text box box, whose key (if the key goes to
// it) is keyText. False when the key must not reach the box, with message
// saying why; the caller then dispatches no key.
bool EditNoteKey(ObjectHandle box, const std::string& keyText, std::string& message);
// After the dispatch: the ends kept in step with what the box did. True
// when the text changed.
bool EditFollowKey(ObjectHandle box);
