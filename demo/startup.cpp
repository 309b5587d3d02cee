// The toolkit's settings and the resolution menu on the text screen.
#include "demo/demo.h"

#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>

#include "core/forms.h"
#include "core/globals.h"
#include "demo/options.h"
#include "platform/platform.h"

namespace {

struct Resolution {
    int16_t width;
    int16_t height;
};

// Choice n selects entry n - 1.
constexpr Resolution kResolutions[] = {
    {320, 240}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024},
};
constexpr int kResolutionCount = static_cast<int>(std::size(kResolutions));

constexpr const char* kMenuLines[] = {
    "Select Screen resolution", "1) 320x240", "2) 640x480", "3) 800x600", "4) 1024x768", "5) 1280x1024",
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

void DemoSetUpToolkit() {
    CreateObjectTables();
    TitleHeight = DEFAULT_TITLE_HEIGHT;
    ColourActiveTitle = 0x0000FF;
    ColourFace = 0x808080;
    ColourHighlight = 0xFFFFFF;
    ColourShadow = 0x3C3C3C;
    ColourFieldFace = 0x808080;
}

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

bool DemoSetResolution(int choice) {
    if (choice < 1 || choice > kResolutionCount) return false;
    ScreenWidth = kResolutions[choice - 1].width;
    ScreenHeight = kResolutions[choice - 1].height;
    return true;
}

int DemoResolutionChoice() {
    for (int i = 0; i < kResolutionCount; ++i) {
        if (kResolutions[i].width == ScreenWidth && kResolutions[i].height == ScreenHeight) return i + 1;
    }
    return 0;
}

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
