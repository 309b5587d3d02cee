// The command line: --depth, --resolution, --help.
#include "demo/options.h"

#include <string_view>

#include "program/program.h"

DemoOptions DemoCommandLine;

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
            error = (argument.starts_with("-") ? "unknown option " : "unexpected argument ") + ProgramQuoted(argument) +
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
        if (depth ? !ProgramParseDepth(value, options.depth) : !ProgramParseResolution(value, options.resolution)) {
            error = std::string(name) + " must be " + wanted + ", not " + ProgramQuoted(value);
            return false;
        }
    }
    return true;
}

// ---- The recording's comments -----------------------------------------------------------------

std::string DemoCommandLineComment(int count, const char* const* arguments) {
    return ProgramCommandLineComment(count, arguments);
}

std::string DemoMenuChoiceComment(int choice) { return "menu choice: " + std::to_string(choice); }

std::string DemoReplayComment(const DemoOptions& options, int choice) {
    std::string line = "replay: VESADEMO_SCRIPT=" + ProgramShellWord(options.record) + " vesademo_headless --resolution " +
                       std::to_string(choice);
    if (options.depth != 32) line += " --depth " + std::to_string(options.depth);
    return line;
}

// ---- Colours for the mode ---------------------------------------------------------------------

ColourValue DemoColourForMode(uint32_t rgb) { return ProgramColourForMode(rgb); }
