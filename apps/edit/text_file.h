// The editor's files: bytes in and out, and a text as lines with their line
// ends, kept so that a file read and written again is the same, byte for byte.
//
// A text is its lines, split at each LF; a CR just before an LF belongs to
// that line end (CR LF), and every other byte, a CR alone among them, is a
// character of its line. The ends record what stood between each line and
// the next, so a text has one line more than it has ends: "a\n" is the line
// "a", its LF, and an empty last line, and "" is one empty line. Whatever
// the file held, joining the lines with their ends gives it back.
//
//   EditParseText(bytes) -> EditText -> EditJoinText -> the same bytes
//
// The files go through the emulated DOS's file services only: open, read
// and close to load; a new file beside the old one, written, closed and put
// in the old one's place in one step (DosReplaceFile) to save, so that a
// failure at any point leaves the old file as it was.
//
// Builds on: the package (the platform's file services). State: none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The largest text the editor takes: lines as a person counts them (the
// empty line after a final line end is not one of them), and characters in
// a line, its line end not counted.
inline constexpr int EDIT_MAX_LINES = 2000;
inline constexpr int EDIT_MAX_LINE_CHARS = 250;
// The most bytes such a text can have: every line full, each with a CR LF.
inline constexpr size_t EDIT_MAX_FILE_BYTES = size_t{EDIT_MAX_LINES} * (EDIT_MAX_LINE_CHARS + 2);

inline constexpr uint8_t EDIT_END_LF = 1;
inline constexpr uint8_t EDIT_END_CRLF = 2;

struct EditText {
    std::vector<std::string> lines;  // at least one
    std::vector<uint8_t> ends;       // lines.size() - 1 of EDIT_END_LF, EDIT_END_CRLF
};

// The bytes as a text. False, with the text unchanged and a message saying
// why (naming the file as name), for bytes the editor does not take: a zero
// byte, a line past EDIT_MAX_LINE_CHARS, more than EDIT_MAX_LINES lines.
bool EditParseText(const uint8_t* bytes, size_t count, const std::string& name, EditText& text,
                   std::string& message);
// The lines joined by their ends: the file's bytes.
std::string EditJoinText(const EditText& text);
// The bytes of a line end.
const char* EditEndBytes(uint8_t end);

// DOS's answer as a few words: "access denied", "disk full", ...
std::string EditDosErrorText(uint16_t error);

// What reading a file came to.
inline constexpr int EDIT_READ_OK = 0;
inline constexpr int EDIT_READ_MISSING = 1;  // no such file: a new one, made by the first save
inline constexpr int EDIT_READ_REFUSED = 2;  // message says why; nothing on disk changed
// Reads the whole file name into bytes; more than EDIT_MAX_FILE_BYTES is refused unread.
int EditReadFile(const std::string& name, std::vector<uint8_t>& bytes, std::string& message);
// Reads and parses: EDIT_READ_OK with the text, or why not.
int EditLoadFile(const std::string& name, EditText& text, std::string& message);
// Writes bytes as the file name without ever leaving it half written. False
// with a message when it could not: the old file is then as it was, and the
// file written beside it is gone again.
bool EditSaveFile(const std::string& name, const std::string& bytes, std::string& message);

// The names of the plain files of the current directory (no directories,
// none hidden or of the system), sorted by their bytes. False with a message
// when the directory cannot be read.
bool EditListFiles(std::vector<std::string>& names, std::string& message);
