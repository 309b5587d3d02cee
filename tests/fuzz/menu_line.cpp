// The menu line: any typed line, read as the resolution choice. Only a whole
// number 1 to 5 (signs, blanks around it and a CR of a CRLF line allowed)
// selects a resolution; in particular no long number wraps into the menu.
//
// For every line: it selects one of the five resolutions or is refused and
// leaves the screen size as it was; blanks before it change nothing; a byte
// no number is written with refuses it; and the digits of a selected line
// are zeros and then its choice. The lines people are known to type are a
// table of their choices, checked on the first input.
#include <cstdio>
#include <string>
#include <string_view>

#include "core/globals.h"
#include "demo/demo.h"
#include "fuzz/fuzz.h"

namespace {

struct KnownLine {
    const char* line;  // as the menu reads it, without its newline
    int choice;        // 0: refused
};

constexpr KnownLine kKnownLines[] = {
    {"1", 1},
    {"2", 2},
    {"3", 3},
    {"4", 4},
    {"5", 5},
    {" 2", 2},
    {"2 ", 2},
    {"\t 3 \t", 3},
    {"4\r", 4},  // a line ended the DOS way
    {" +05\r", 5},
    {"+5", 5},
    {"05", 5},
    {"00000000000000000000003", 3},
    {"0", 0},
    {"6", 0},
    {"-1", 0},
    {"-0", 0},
    {"-05", 0},
    {"+", 0},
    {"-", 0},
    {"++2", 0},
    {"+ 2", 0},
    {"", 0},
    {"   ", 0},
    {"\r", 0},
    {"\r2", 0},
    {"2\r\r", 0},
    {"2\r ", 0},
    {"3\n", 0},  // the reader takes the newline off; one left over is no digit
    {"abc", 0},
    {"2x", 0},
    {"2 3", 0},
    {"2.0", 0},
    {"4294967297", 0},            // 2^32 + 1: 1 in 32 bits
    {"-4294967295", 0},           // -(2^32 - 1): 1 in 32 bits
    {"18446744073709551619", 0},  // 2^64 + 3
    {"99999999999999999999", 0},
};

constexpr int16_t kWidths[] = {320, 640, 800, 1024, 1280};
constexpr int16_t kHeights[] = {240, 480, 600, 768, 1024};

bool IsNumberByte(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == ' ' || c == '\t' || c == '\r';
}

// The line read as the menu reads it: its choice, or 0 when refused; the
// screen size it leaves must be that choice's or untouched.
int ChoiceOf(std::string_view line) {
    ScreenWidth = 0;
    ScreenHeight = 0;
    int choice = -12345;
    const bool selected = DemoParseChoice(line, choice) && DemoSetResolution(choice);
    if (!selected) {
        FUZZ_CHECK(ScreenWidth == 0 && ScreenHeight == 0);
        return 0;
    }
    FUZZ_CHECK(choice >= 1 && choice <= 5);
    FUZZ_CHECK(ScreenWidth == kWidths[choice - 1] && ScreenHeight == kHeights[choice - 1]);
    return choice;
}

// ChoiceOf, and what must hold for every line.
int CheckedChoiceOf(std::string_view line) {
    const int choice = ChoiceOf(line);
    FUZZ_CHECK(ChoiceOf(" " + std::string(line)) == choice);
    FUZZ_CHECK(ChoiceOf("\t" + std::string(line)) == choice);
    bool numberBytes = true;
    for (char c : line) numberBytes = numberBytes && IsNumberByte(c);
    if (!numberBytes) FUZZ_CHECK(choice == 0);
    if (choice != 0) {
        FUZZ_CHECK(line.find('-') == std::string_view::npos);
        const size_t last = line.find_last_of("0123456789");
        FUZZ_CHECK(last != std::string_view::npos && line[last] == '0' + choice);
        for (size_t i = 0; i < last; ++i) FUZZ_CHECK(line[i] < '1' || line[i] > '9');
    }
    return choice;
}

std::string Printable(std::string_view line) {
    std::string out;
    for (char c : line) out += c == '\r' ? "\\r" : c == '\n' ? "\\n" : c == '\t' ? "\\t" : std::string(1, c);
    return out;
}

bool KnownLinesChecked() {
    for (const KnownLine& known : kKnownLines) {
        const int choice = ChoiceOf(known.line);
        if (choice != known.choice)
            std::fprintf(stderr, "menu line \"%s\": choice %d, known to be %d\n", Printable(known.line).c_str(),
                         choice, known.choice);
        FUZZ_CHECK(choice == known.choice);
        CheckedChoiceOf(known.line);
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool known = KnownLinesChecked();
    FUZZ_CHECK(known);
    CheckedChoiceOf(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
