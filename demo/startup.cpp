// The toolkit's settings and the resolution menu on the text screen.
#include "demo/demo.h"

#include <cstdlib>
#include <iostream>
#include <string>

#include "demo/options.h"
#include "platform/platform.h"
#include "program/program.h"

namespace {

constexpr const char* kMenuLines[] = {
    "Select Screen resolution", "1) 320x240", "2) 640x480", "3) 800x600", "4) 1024x768", "5) 1280x1024",
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

void DemoSetUpToolkit() { ProgramSetUpToolkit(); }

bool DemoParseChoice(std::string_view line, int& choice) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
    bool negative = false;
    if (!line.empty() && (line.front() == '+' || line.front() == '-')) {
        negative = line.front() == '-';
        line.remove_prefix(1);
    }
    if (line.empty()) return false;
    // Every long number is outside the menu anyway: saturate instead of overflowing.
    constexpr int kSaturated = 1000000;
    int value = 0;
    for (char c : line) {
        if (c < '0' || c > '9') return false;
        value = value >= kSaturated ? kSaturated : value * 10 + (c - '0');
    }
    choice = negative ? -value : value;
    return true;
}

bool DemoSetResolution(int choice) { return ProgramSetResolution(choice); }

int DemoResolutionChoice() { return ProgramResolutionChoice(); }

void DemoStartUp() {
    DemoSetUpToolkit();
    // A choice given on the command line answers the menu, which is then not shown.
    if (DemoCommandLine.resolution != 0) {
        DemoSetResolution(DemoCommandLine.resolution);
        return;
    }
    // A pipe or a file gets the menu's lines and nothing else.
    ConsoleClearScreen();
    for (const char* line : kMenuLines) std::cout << line << '\n';
    std::cout << std::flush;

    // Whatever is not a choice from the menu (another number, no number, an
    // empty line, input that ends before a line) leaves the program the way
    // an invalid choice does: at once, silently, on the text screen. A last
    // line without Enter still counts, as a script's "5" without newline.
    std::string line;
    int choice = 0;
    const bool gotLine = static_cast<bool>(std::getline(std::cin, line));
    if (!gotLine || !DemoParseChoice(line, choice) || !DemoSetResolution(choice)) std::exit(0);
}
