// The editor's file loader with any bytes as a file: parsed straight from
// memory, and read from a file through the DOS services. A file taken is
// joined back to exactly its bytes, with every line within the limits; a
// file refused is one the limits or a zero byte rule out, told by a
// one-line message naming it, the text it was to replace left alone. The
// reads stay in their buffers (the sanitizers watch that).
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include "apps/edit/text_file.h"
#include "fuzz/fuzz.h"

namespace {

// Whether the editor must refuse these bytes, worked out on its own.
bool MustRefuse(const uint8_t* data, size_t size) {
    if (size != 0 && std::memchr(data, 0, size) != nullptr) return true;
    size_t lines = 1, length = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            ++lines;
            length = 0;
            continue;
        }
        const bool endsLine = data[i] == '\r' && i + 1 < size && data[i + 1] == '\n';
        if (!endsLine && ++length > size_t{EDIT_MAX_LINE_CHARS}) return true;
    }
    return lines > size_t{EDIT_MAX_LINES} + 1 || (lines == size_t{EDIT_MAX_LINES} + 1 && length != 0);
}

void CheckAnswer(bool taken, const EditText& text, const std::string& message, const uint8_t* data, size_t size,
                 const std::string& name) {
    FUZZ_CHECK(taken == !MustRefuse(data, size));
    if (taken) {
        FUZZ_CHECK(EditJoinText(text) == std::string(reinterpret_cast<const char*>(data), size));
        FUZZ_CHECK(text.ends.size() + 1 == text.lines.size());
        FUZZ_CHECK(text.lines.size() <= size_t{EDIT_MAX_LINES} + 1);
        for (const std::string& line : text.lines) FUZZ_CHECK(line.size() <= size_t{EDIT_MAX_LINE_CHARS});
    } else {
        FUZZ_CHECK(message.rfind(name + " is not opened: ", 0) == 0);
        FUZZ_CHECK(message.find('\n') == std::string::npos);
        FUZZ_CHECK(text.lines.size() == 1 && text.lines[0] == "as it was" && text.ends.empty());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EditText text{{"as it was"}, {}};
    std::string message;
    bool taken = EditParseText(data, size, "input.txt", text, message);
    CheckAnswer(taken, text, message, data, size, "input.txt");

    static const std::string path = "/tmp/vesaedit_fuzz_" + std::to_string(getpid()) + ".txt";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
    text = EditText{{"as it was"}, {}};
    message.clear();
    const int read = EditLoadFile(path, text, message);
    FUZZ_CHECK(read != EDIT_READ_MISSING);
    CheckAnswer(read == EDIT_READ_OK, text, message, data, size, path);
    return 0;
}
