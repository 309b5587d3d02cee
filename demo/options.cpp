// The command line: --depth, --resolution, --record, --help.
#include "demo/options.h"

#include <string_view>

#include "program/program.h"

// DemoStartUp tests the resolution in here against 0 to decide whether to show the menu, so it has
// to be filled in before that call.
DemoOptions DemoCommandLine;

// The default depth and the five resolutions are plain text here, so a change to DemoOptions or to
// the menu's lines must be repeated by hand.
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

// Works left to right and writes straight into options, so after false the options before the bad
// one are already set.
bool DemoParseOptions(int count, const char* const* arguments, DemoOptions& options, std::string& error) {
    for (int i = 0; i < count; ++i) {
        std::string_view argument = arguments[i];
        // Help does not end the scan: "--help --bogus" still returns false, with help already
        // true.
        if (argument == "--help" || argument == "-h") {
            options.help = true;
            continue;
        }
        // i goes along so that a value standing as its own argument, the 16 of "--depth 16", is
        // passed over too. The break leaves only the switch and falls to the error below.
        switch (ProgramTakeOption(count, arguments, i, options.depth, options.resolution, options.record, error)) {
            case ProgramOption::TAKEN: continue;
            case ProgramOption::REFUSED: return false;
            case ProgramOption::NOT_OURS: break;
        }
        error = (argument.starts_with("-") ? "unknown option " : "unexpected argument ") + ProgramQuoted(argument) +
                " (see --help)";
        return false;
    }
    return true;
}

// ---- The recording's comments -----------------------------------------------------------------

std::string DemoCommandLineComment(int count, const char* const* arguments) {
    return ProgramCommandLineComment(count, arguments);
}

std::string DemoMenuChoiceComment(int choice) { return "menu choice: " + std::to_string(choice); }

std::string DemoReplayComment(const DemoOptions& options, int choice) {
    // The choice comes separately because options.resolution is still 0 when the menu was answered
    // by hand.
    std::string line = "replay: VESADEMO_SCRIPT=" + ProgramShellWord(options.record) + " vesademo_headless --resolution " +
                       std::to_string(choice);
    // Depth 16 adds " --depth 16"; 32 is left out as the default, so this number must match the
    // one in DemoOptions.
    if (options.depth != 32) line += " --depth " + std::to_string(options.depth);
    return line;
}

// ---- Colours for the mode ---------------------------------------------------------------------

ColourValue DemoColourForMode(uint32_t rgb) { return ProgramColourForMode(rgb); }
