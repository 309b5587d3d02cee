// The editor's command line: the demonstration's options and one file.
#include <string_view>

#include "apps/edit/edit.h"

// Turns the command line into an EditOptions, and writes both the help text and the shell line
// that replays a recorded session. EditParseOptions handles help and the file name itself and
// hands everything else that starts with a dash to ProgramTakeOption. EditReplayComment goes the
// other way, from parsed options back to arguments.
EditOptions EditCommandLine;

std::string EditUsage(const std::string& program) {
    return "Usage: " + program + " [--depth N] [--resolution N] [--record FILE] [FILE]\n"
           "A plain-text editor on the windowing toolkit. FILE is open at start; a FILE\n"
           "that does not exist yet is made by the first save.\n"
           "\n"
           "  --depth N        bits per pixel of the graphics mode: 8, 15, 16, 24 or 32 (default 32)\n"
           "  --resolution N   the screen: 1) 320x240  2) 640x480  3) 800x600  4) 1024x768  5) 1280x1024\n"
           "                   (default 2)\n"
           "  --record FILE    writes what you do in the window to FILE, a script that\n"
           "                   " + program + "_headless replays (VESADEMO_SCRIPT=FILE)\n"
           "  -h, --help       this text\n"
           "\n"
           "F2 saves, F3 opens, Escape ends.\n";
}

// Index 0 is already a real argument, so the caller leaves the program's name out. On false,
// options may hold what was read before the refused argument.
bool EditParseOptions(int count, const char* const* arguments, EditOptions& options, std::string& error) {
    bool fileGiven = false;
    for (int i = 0; i < count; ++i) {
        std::string_view argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            options.help = true;
            continue;
        }
        // A lone "-" is a file name here; an empty argument also lands in this branch and is
        // refused.
        if (!argument.starts_with("-") || argument == "-") {
            if (fileGiven || argument.empty()) {
                error = "unexpected argument " + ProgramQuoted(argument) + " (one FILE at most; see --help)";
                return false;
            }
            options.file = std::string(argument);
            fileGiven = true;
            continue;
        }
        switch (ProgramTakeOption(count, arguments, i, options.depth, options.resolution, options.record, error)) {
            case ProgramOption::TAKEN: continue;
            case ProgramOption::REFUSED: return false;
            // This break leaves only the switch, so the argument falls through to the
            // unknown-option error.
            case ProgramOption::NOT_OURS: break;
        }
        error = "unknown option " + ProgramQuoted(argument) + " (see --help)";
        return false;
    }
    return true;
}

std::string EditReplayComment(const EditOptions& options) {
    std::string line = "replay: VESADEMO_SCRIPT=" + ProgramShellWord(options.record) +
                       " vesaedit_headless --resolution " + std::to_string(options.resolution);
    // Left out at 32, the default: depth 16 adds " --depth 16".
    if (options.depth != 32) line += " --depth " + std::to_string(options.depth);
    if (!options.file.empty()) line += " " + ProgramShellWord(options.file);
    return line;
}
