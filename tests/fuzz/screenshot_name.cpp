// The screenshot's file name: any bytes as the name. An empty name writes
// nothing; a name without a dot loses its trailing spaces and gains ".bmp",
// in the caller's string too; a name with a dot stands as it is. A written
// bitmap is the only file that appears, under exactly the name the caller's
// string holds afterwards, and is whole; a refused name leaves no file.
//
// The run takes place in a folder of its own; a '/' in the input becomes
// '_', since where the file system puts a path is not the naming rule.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "export/export.h"
#include "fuzz/fuzz.h"
#include "fuzz/fuzz_screen.h"

namespace {

namespace fs = std::filesystem;

// The name as the rule makes it.
std::string NamedByRule(std::string name) {
    if (name.find('.') != std::string::npos) return name;
    const size_t end = name.find_last_not_of(' ');
    name.erase(end == std::string::npos ? 0 : end + 1);
    return name + ".bmp";
}

std::vector<fs::path> FilesHere() {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(".")) files.push_back(entry.path());
    return files;
}

char folder[] = "/tmp/screenshot_name_fuzz_XXXXXX";

void RemoveOwnFolder() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// A fresh folder for the run, gone again when the process ends.
void EnterOwnFolder() {
    static bool entered = false;
    if (entered) return;
    FUZZ_CHECK(mkdtemp(folder) != nullptr);
    FUZZ_CHECK(chdir(folder) == 0);
    std::atexit(RemoveOwnFolder);
    entered = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterOwnFolder();
    FuzzBytes in{data, size};
    FuzzEnterMode(in);
    std::string name = in.Rest();
    for (char& c : name) c = c == '/' ? '_' : c;
    const std::string given = name;

    const int16_t written = SaveScreenBitmap(name);
    const std::vector<fs::path> files = FilesHere();
    if (given.empty()) {
        FUZZ_CHECK(written == -1 && name.empty() && files.empty());
        return 0;
    }
    FUZZ_CHECK(name == NamedByRule(given));
    if (written == 0) {
        FUZZ_CHECK(errno != 0);
        for (const fs::path& file : files) fs::remove_all(file);
        FUZZ_CHECK(files.empty());
        return 0;
    }
    FUZZ_CHECK(written == -1);
    FUZZ_CHECK(files.size() == 1 && files[0].filename() == name);
    const bool indexed = fuzzScreen.bytes == 1;
    const uintmax_t expected = BMP_HEADER_BYTES + (indexed ? BMP_PALETTE_BYTES : 0) +
                               uintmax_t{BitmapRowBytes(fuzzScreen.width, indexed ? 1 : 3)} * fuzzScreen.height;
    FUZZ_CHECK(fs::file_size(files[0]) == expected);
    fs::remove(files[0]);
    return 0;
}
