// The command line: --depth, --resolution, --help.
#include "demo/options.h"

#include <climits>
#include <string_view>

#include "core/globals.h"
#include "platform/platform.h"

DemoOptions DemoCommandLine;

namespace {

constexpr int16_t kDepths[] = {8, 15, 16, 24, 32};
constexpr int kResolutionChoices = 5;

// A whole decimal number of at most four digits (every valid value has fewer).
bool ParseSmallNumber(std::string_view text, int& value) {
    if (text.empty() || text.size() > 4) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

bool ParseDepth(std::string_view text, int16_t& depth) {
    int value = 0;
    if (!ParseSmallNumber(text, value)) return false;
    for (int16_t allowed : kDepths) {
        if (value == allowed) {
            depth = allowed;
            return true;
        }
    }
    return false;
}

// An argument as the error line quotes it: control bytes as \xNN, so the
// message stays one line whatever was typed.
std::string Quoted(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string quoted = "'";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            quoted += "\\x";
            quoted += kHex[byte >> 4];
            quoted += kHex[byte & 0xF];
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

bool ParseResolution(std::string_view text, int& choice) {
    int value = 0;
    if (!ParseSmallNumber(text, value) || value < 1 || value > kResolutionChoices) return false;
    choice = value;
    return true;
}

}  // namespace

std::string DemoUsage(const std::string& program) {
    return "Usage: " + program + " [--depth N] [--resolution N] [--record FILE]\n"
           "The windowing toolkit's demonstration.\n"
           "\n"
           "  --depth N        bits per pixel of the graphics mode: 8, 15, 16, 24 or 32 (default 32)\n"
           "  --resolution N   the menu's choice, so the menu is not shown:\n"
           "                   1) 320x240  2) 640x480  3) 800x600  4) 1024x768  5) 1280x1024\n"
           "  --record FILE    writes what you do in the window to FILE, a script that\n"
           "                   vesademo_headless replays exactly (the window program only)\n"
           "  -h, --help       this text\n";
}

bool DemoParseOptions(int count, const char* const* arguments, DemoOptions& options, std::string& error) {
    for (int i = 0; i < count; ++i) {
        std::string_view argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            options.help = true;
            continue;
        }
        std::string_view name = argument, value;
        bool hasValue = false;
        if (const size_t equals = argument.find('='); argument.starts_with("--") && equals != std::string_view::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
            hasValue = true;
        }
        if (name != "--depth" && name != "--resolution" && name != "--record") {
            error = (argument.starts_with("-") ? "unknown option " : "unexpected argument ") + Quoted(argument) +
                    " (see --help)";
            return false;
        }
        const bool depth = name == "--depth", record = name == "--record";
        const char* wanted = depth ? "8, 15, 16, 24 or 32" : record ? "a file name" : "1 to 5";
        if (!hasValue) {
            if (i + 1 >= count) {
                error = std::string(name) + " needs a value: " + wanted;
                return false;
            }
            value = arguments[++i];
        }
        if (record) {
            if (value.empty()) {
                error = "--record needs a value: a file name";
                return false;
            }
            options.record = value;
            continue;
        }
        if (depth ? !ParseDepth(value, options.depth) : !ParseResolution(value, options.resolution)) {
            error = std::string(name) + " must be " + wanted + ", not " + Quoted(value);
            return false;
        }
    }
    return true;
}

// ---- The recording's comments -----------------------------------------------------------------

namespace {

// An argument as a shell takes it back: as it is when it holds only
// characters no shell treats specially, otherwise in single quotes; control
// bytes stay out of the line (the recording writes them as \xNN).
std::string ShellWord(std::string_view text) {
    constexpr std::string_view kPlain =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-+=.,/:@%";
    if (!text.empty() && text.find_first_not_of(kPlain) == std::string_view::npos) return std::string(text);
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

std::string DemoCommandLineComment(int count, const char* const* arguments) {
    std::string line = "command line:";
    for (int i = 0; i < count; ++i) line += " " + ShellWord(arguments[i]);
    return line;
}

std::string DemoMenuChoiceComment(int choice) { return "menu choice: " + std::to_string(choice); }

std::string DemoReplayComment(const DemoOptions& options, int choice) {
    std::string line = "replay: VESADEMO_SCRIPT=" + ShellWord(options.record) + " vesademo_headless --resolution " +
                       std::to_string(choice);
    if (options.depth != 32) line += " --depth " + std::to_string(options.depth);
    return line;
}

// ---- Colours for the mode ---------------------------------------------------------------------

namespace {

constexpr uint16_t DAC_READ_INDEX_PORT = 0x3C7;
constexpr uint16_t DAC_DATA_PORT = 0x3C9;
constexpr int DAC_ENTRIES = 256;

// The table entry nearest the colour (each component compared at the DAC's
// 6 bits); the lowest index among equals.
int16_t NearestPaletteIndex(uint32_t rgb) {
    const int wanted[3] = {static_cast<int>(rgb >> 16 & 0xFF) >> 2, static_cast<int>(rgb >> 8 & 0xFF) >> 2,
                           static_cast<int>(rgb & 0xFF) >> 2};
    PortOut(DAC_READ_INDEX_PORT, 0);
    int best = 0;
    int bestDistance = INT32_MAX;
    for (int index = 0; index < DAC_ENTRIES; ++index) {
        int distance = 0;
        for (int component : wanted) {
            const int difference = (PortIn(DAC_DATA_PORT) & 0x3F) - component;
            distance += difference * difference;
        }
        if (distance < bestDistance) {
            best = index;
            bestDistance = distance;
        }
    }
    return static_cast<int16_t>(best);
}

}  // namespace

ColourValue DemoColourForMode(uint32_t rgb) {
    const int16_t red = static_cast<int16_t>(rgb >> 16 & 0xFF), green = static_cast<int16_t>(rgb >> 8 & 0xFF),
                  blue = static_cast<int16_t>(rgb & 0xFF);
    switch (GetBitsPerPixel()) {
        case 8: return NearestPaletteIndex(rgb);
        case 15:
        case 16: return RgbToColour(red, green, blue);
        default: return static_cast<ColourValue>(rgb & 0xFFFFFF);
    }
}

void DemoFitColoursToMode() {
    for (ColourValue* colour : {&ColourFace, &ColourHighlight, &ColourShadow, &ColourActiveTitle, &ColourFieldFace}) {
        *colour = DemoColourForMode(static_cast<uint32_t>(*colour));
    }
}
