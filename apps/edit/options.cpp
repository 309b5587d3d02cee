// The editor's command line: the demonstration's options and one file.
#include <string_view>

#include "apps/edit/edit.h"

EditOptions EditCommandLine;

namespace {

constexpr int16_t kDepths[] = {8, 15, 16, 24, 32};
constexpr int kResolutionChoices = 5;

bool ParseSmallNumber(std::string_view text, int& value) {
    if (text.empty() || text.size() > 4) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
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

}  // namespace

std::string EditUsage(const std::string& program) {
    return "Usage: " + program + " [--depth N] [--resolution N] [FILE]\n"
           "A plain-text editor on the windowing toolkit. FILE is open at start; a FILE\n"
           "that does not exist yet is made by the first save.\n"
           "\n"
           "  --depth N        bits per pixel of the graphics mode: 8, 15, 16, 24 or 32 (default 32)\n"
           "  --resolution N   the screen: 1) 320x240  2) 640x480  3) 800x600  4) 1024x768  5) 1280x1024\n"
           "                   (default 2)\n"
           "  -h, --help       this text\n"
           "\n"
           "F2 saves, F3 opens, Escape ends.\n";
}

bool EditParseOptions(int count, const char* const* arguments, EditOptions& options, std::string& error) {
    bool fileGiven = false;
    for (int i = 0; i < count; ++i) {
        std::string_view argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            options.help = true;
            continue;
        }
        if (!argument.starts_with("-") || argument == "-") {
            if (fileGiven || argument.empty()) {
                error = "unexpected argument " + Quoted(argument) + " (one FILE at most; see --help)";
                return false;
            }
            options.file = std::string(argument);
            fileGiven = true;
            continue;
        }
        std::string_view name = argument, value;
        bool hasValue = false;
        if (const size_t equals = argument.find('='); argument.starts_with("--") && equals != std::string_view::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
            hasValue = true;
        }
        if (name != "--depth" && name != "--resolution") {
            error = "unknown option " + Quoted(argument) + " (see --help)";
            return false;
        }
        const bool depth = name == "--depth";
        const char* wanted = depth ? "8, 15, 16, 24 or 32" : "1 to 5";
        if (!hasValue) {
            if (i + 1 >= count) {
                error = std::string(name) + " needs a value: " + wanted;
                return false;
            }
            value = arguments[++i];
        }
        int number = 0;
        bool good = ParseSmallNumber(value, number);
        if (good && depth) {
            good = false;
            for (int16_t allowed : kDepths) {
                if (number == allowed) good = true;
            }
            if (good) options.depth = static_cast<int16_t>(number);
        } else if (good) {
            good = number >= 1 && number <= kResolutionChoices;
            if (good) options.resolution = number;
        }
        if (!good) {
            error = std::string(name) + " must be " + wanted + ", not " + Quoted(value);
            return false;
        }
    }
    return true;
}
