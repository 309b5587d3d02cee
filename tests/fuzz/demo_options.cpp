// The demonstration's command line: any arguments (the input cut at zero
// bytes). A line that parses gives a depth the mode search takes, a menu
// choice or none, and for a recording the comments its file starts with;
// one that does not gives a single line saying why.
#include <string>
#include <vector>

#include "demo/options.h"
#include "fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> words(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            words.emplace_back();
        } else {
            words.back().push_back(static_cast<char>(data[i]));
        }
    }
    std::vector<const char*> arguments;
    for (const std::string& word : words) arguments.push_back(word.c_str());
    DemoOptions options;
    std::string error;
    if (DemoParseOptions(static_cast<int>(arguments.size()), arguments.data(), options, error)) {
        FUZZ_CHECK(error.empty());
        const int16_t depth = options.depth;
        FUZZ_CHECK(depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32);
        FUZZ_CHECK(options.resolution >= 0 && options.resolution <= 5);
        // A recording's comments name the file as a shell takes it back.
        if (!options.record.empty()) {
            FUZZ_CHECK(DemoReplayComment(options, 1).rfind("replay: VESADEMO_SCRIPT=", 0) == 0);
            FUZZ_CHECK(DemoCommandLineComment(static_cast<int>(arguments.size()), arguments.data()).size() >=
                       options.record.size());
        }
    } else {
        FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos);
    }
    return 0;
}
