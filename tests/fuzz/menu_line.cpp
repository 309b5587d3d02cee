// The menu line: any typed line, read as the resolution choice. Only a whole
// number 1 to 5 (signs, blanks around it and a CR of a CRLF line allowed)
// selects a resolution; in particular no long number wraps into the menu.
#include <string>
#include <string_view>

#include "core/globals.h"
#include "demo/demo.h"
#include "fuzz/fuzz.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The choice the line names, worked out on its own: 1 to 5, or 0 for a line
// that is no number or a number outside the menu.
int MenuChoiceOf(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
    bool negative = false;
    if (!line.empty() && (line.front() == '+' || line.front() == '-')) {
        negative = line.front() == '-';
        line.remove_prefix(1);
    }
    if (line.empty() || line.find_first_not_of("0123456789") != std::string_view::npos) return 0;
    const size_t first = line.find_first_not_of('0');
    if (first == std::string_view::npos || negative || line.size() - first != 1) return 0;
    const int digit = line[first] - '0';
    return digit >= 1 && digit <= 5 ? digit : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    ScreenWidth = 0;
    ScreenHeight = 0;
    int choice = -12345;
    const bool parsed = DemoParseChoice(line, choice);
    const bool selected = parsed && DemoSetResolution(choice);
    const int expected = MenuChoiceOf(line);
    FUZZ_CHECK(selected == (expected != 0));
    if (selected) {
        FUZZ_CHECK(choice == expected);
        static constexpr int16_t kWidths[] = {320, 640, 800, 1024, 1280};
        FUZZ_CHECK(ScreenWidth == kWidths[expected - 1]);
    } else {
        FUZZ_CHECK(ScreenWidth == 0 && ScreenHeight == 0);
    }
    return 0;
}
