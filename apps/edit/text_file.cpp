// The editor's files: parsing and joining texts, reading, saving and listing
// through the DOS file services.
#include "apps/edit/text_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "vesatk/toolkit.h"

namespace {

// A count as the messages write it: 2,000.
std::string Grouped(size_t value) {
    std::string digits = std::to_string(value);
    // Works from the right, so the positions still to come stay valid: "1234567" gets a comma at
    // 4, then at 1, giving 1,234,567. The index is signed because a number shorter than three
    // digits starts below zero and must skip the loop.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
    return digits;
}

std::string NotOpened(const std::string& name, const std::string& why) { return name + " is not opened: " + why; }

// The bytes read at once; the last read asks for one byte past the limit,
// so that a file too large is known without reading it all.
constexpr uint32_t READ_PIECE_BYTES = 32768;

}  // namespace

// Any value but EDIT_END_CRLF comes out as a plain LF.
const char* EditEndBytes(uint8_t end) { return end == EDIT_END_CRLF ? "\r\n" : "\n"; }

bool EditParseText(const uint8_t* bytes, size_t count, const std::string& name, EditText& text,
                   std::string& message) {
    EditText parsed;
    // Starting with one empty line gives lines.back() something to refer to from the first byte
    // on, makes an empty file one empty line, and keeps lines one longer than ends.
    parsed.lines.emplace_back();
    for (size_t i = 0; i < count; ++i) {
        const uint8_t byte = bytes[i];
        if (byte == 0) {
            message = NotOpened(name, "it holds a zero byte (byte " + Grouped(i + 1) + "), so it is no text");
            return false;
        }
        std::string& line = parsed.lines.back();
        if (byte == '\n') {
            // Only the last CR belongs to the line end: "a\r\r\n" becomes the line "a\r" with a CR
            // LF, which joins back to the same bytes.
            const bool crlf = !line.empty() && line.back() == '\r';
            if (crlf) line.pop_back();
            parsed.ends.push_back(crlf ? EDIT_END_CRLF : EDIT_END_LF);
            parsed.lines.emplace_back();
            // The empty line after a final line end is not one a person counts.
            if (parsed.lines.size() > size_t{EDIT_MAX_LINES} + 1 ||
                (parsed.lines.size() == size_t{EDIT_MAX_LINES} + 1 && i + 1 < count)) {
                message = NotOpened(name, "it has more than " + Grouped(EDIT_MAX_LINES) + " lines");
                return false;
            }
            continue;
        }
        line.push_back(static_cast<char>(byte));
        // A CR may yet turn out to start the line's CR LF; only a longer line is refused.
        const bool pendingEnd = byte == '\r' && i + 1 < count && bytes[i + 1] == '\n';
        // With 250 characters and then CR LF, the line is 251 long for a moment and passes; the LF
        // then takes the CR off again. If that CR is followed by anything else, it counts as
        // character 251 and the file is refused.
        if (line.size() > size_t{EDIT_MAX_LINE_CHARS} + (pendingEnd ? 1 : 0)) {
            message = NotOpened(name, "line " + Grouped(parsed.lines.size()) + " has more than " +
                                          Grouped(EDIT_MAX_LINE_CHARS) + " characters");
            return false;
        }
    }
    // The caller's text is replaced only here, after every check, so a refusal leaves it
    // untouched.
    text = std::move(parsed);
    return true;
}

std::string EditJoinText(const EditText& text) {
    std::string bytes;
    for (size_t i = 0; i < text.lines.size(); ++i) {
        bytes += text.lines[i];
        // The last line has no entry in ends and gets nothing after it: the lines "a" and "" with
        // one LF give "a\n".
        if (i < text.ends.size()) bytes += EditEndBytes(text.ends[i]);
    }
    return bytes;
}

std::string EditDosErrorText(uint16_t error) {
    switch (error) {
        case DOS_ERROR_FILE_NOT_FOUND: return "file not found";
        case DOS_ERROR_PATH_NOT_FOUND: return "path not found";
        case DOS_ERROR_TOO_MANY_OPEN_FILES: return "too many open files";
        case DOS_ERROR_ACCESS_DENIED: return "access denied";
        case DOS_ERROR_INVALID_HANDLE: return "invalid handle";
        case DOS_ERROR_INSUFFICIENT_MEMORY: return "insufficient memory";
        case DOS_ERROR_NOT_SAME_DEVICE: return "not the same device";
        case DOS_ERROR_WRITE_PROTECTED: return "write-protected";
        case DOS_ERROR_DISK_FULL: return "disk full";
        case DOS_ERROR_GENERAL_FAILURE: return "general failure";
        default: return "DOS error " + std::to_string(error);
    }
}

// Reads into a local buffer and hands it over only on success, so bytes keeps its old content
// otherwise. A missing file sets no message, since to the caller it may be a new file.
int EditReadFile(const std::string& name, std::vector<uint8_t>& bytes, std::string& message) {
    uint16_t handle = 0;
    const uint16_t opened = DosOpenFile(name.c_str(), DOS_OPEN_READ, handle);
    if (opened == DOS_ERROR_FILE_NOT_FOUND) return EDIT_READ_MISSING;
    if (opened != 0) {
        // The host's error number tells a directory apart from other failed opens, so it is
        // fetched before any other file service is called.
        const bool directory = DosHostErrorNumber() == EISDIR;
        message = NotOpened(name, directory ? "it is a directory" : "it cannot be read (" + EditDosErrorText(opened) + ")");
        return EDIT_READ_REFUSED;
    }
    std::vector<uint8_t> read;
    uint16_t failed = 0;
    for (;;) {
        const size_t at = read.size();
        // The limit is 2,000 * 252 = 504,000 bytes. After 15 full pieces, at is 491,520 and want
        // is 504,001 - 491,520 = 12,481. The subtraction cannot wrap, because the loop ends as
        // soon as the size passes the limit, so want is at least 1.
        const uint32_t want = static_cast<uint32_t>(std::min<size_t>(READ_PIECE_BYTES, EDIT_MAX_FILE_BYTES + 1 - at));
        read.resize(at + want);
        uint32_t got = 0;
        failed = DosReadFile(handle, read.data() + at, want, got);
        // Cuts the buffer back to what arrived. A short read does not end the loop; only a read of
        // zero bytes, an error or passing the limit does.
        read.resize(at + got);
        if (failed != 0 || got == 0 || read.size() > EDIT_MAX_FILE_BYTES) break;
    }
    // Closed before the results are looked at, so the refusals below cannot leave the handle open.
    DosCloseFile(handle);
    if (failed != 0) {
        message = NotOpened(name, "it cannot be read (" + EditDosErrorText(failed) + ")");
        return EDIT_READ_REFUSED;
    }
    if (read.size() > EDIT_MAX_FILE_BYTES) {
        message = NotOpened(name, "it is larger than " + Grouped(EDIT_MAX_LINES) + " lines of " +
                                      Grouped(EDIT_MAX_LINE_CHARS) + " characters");
        return EDIT_READ_REFUSED;
    }
    bytes = std::move(read);
    return EDIT_READ_OK;
}

int EditLoadFile(const std::string& name, EditText& text, std::string& message) {
    std::vector<uint8_t> bytes;
    const int read = EditReadFile(name, bytes, message);
    if (read != EDIT_READ_OK) return read;
    return EditParseText(bytes.data(), bytes.size(), name, text, message) ? EDIT_READ_OK : EDIT_READ_REFUSED;
}

// The order protects the old file: create the temporary file, write it, close it, and only then
// replace. Each step runs only if those before it succeeded, except the close, which always
// follows the write.
bool EditSaveFile(const std::string& name, const std::string& bytes, std::string& message) {
    const std::string why = name + " is not saved: ";
    const std::string kept = "; the file is as it was";
    // The new file goes in the same directory, so that putting it in the
    // old one's place is a rename on one file system.
    const size_t slash = name.find_last_of('/');
    // Keeps the slash: "docs/a.txt" gives "docs/", and a bare "a.txt" gives an empty string, so
    // the temporary name has no directory in front.
    const std::string directory = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    // Room for the directory, the generated name and the closing zero; DosCreateTempFile gets the
    // directory as the start of this buffer.
    std::vector<char> path(directory.size() + DOS_TEMP_NAME_CHARS + 1, '\0');
    std::copy(directory.begin(), directory.end(), path.begin());
    uint16_t handle = 0;
    const uint16_t created = DosCreateTempFile(path.data(), static_cast<uint32_t>(path.size()), handle);
    if (created != 0) {
        message = why + "no new file can be made beside it (" + EditDosErrorText(created) + ")" + kept;
        return false;
    }
    const std::string written(path.data());
    uint16_t failed = DosWriteFile(handle, reinterpret_cast<const uint8_t*>(bytes.data()),
                                   static_cast<uint32_t>(bytes.size()));
    const uint16_t closed = DosCloseFile(handle);
    // The first failure is the one reported. An error from the close counts too, and stops the
    // replace below.
    if (failed == 0) failed = closed;
    if (failed == 0) failed = DosReplaceFile(written.c_str(), name.c_str());
    if (failed != 0) {
        // Reached with the handle already closed; the temporary file is removed whichever step
        // failed.
        DosDeleteFile(written.c_str());
        message = why + EditDosErrorText(failed) + kept;
        return false;
    }
    return true;
}

bool EditListFiles(std::vector<std::string>& names, std::string& message) {
    names.clear();
    uint8_t record[DOS_FIND_RECORD_BYTES] = {};
    uint16_t search = 0;
    // Plain files only: no directories, and neither hidden nor system names.
    uint16_t answer = DosFindFirst("*.*", 0, record, search);
    // A directory with no matching file is a success with an empty list, not an error.
    if (answer == DOS_ERROR_NO_MORE_FILES) return true;
    if (answer != 0) {
        message = "The directory cannot be read (" + EditDosErrorText(answer) + ")";
        return false;
    }
    while (answer == 0) {
        const char* name = reinterpret_cast<const char*>(record + DOS_FIND_NAME);
        // The length is bounded by the field, so a name that fills it without a closing zero is
        // not read past its end. The name is copied out before DosFindNext is given the same
        // record again.
        names.emplace_back(name, strnlen(name, DOS_FIND_NAME_MAX));
        answer = DosFindNext(search, record);
    }
    DosFindClose(search);
    // Byte order puts capitals before small letters: "B.TXT" comes before "a.txt".
    std::sort(names.begin(), names.end());
    return true;
}
