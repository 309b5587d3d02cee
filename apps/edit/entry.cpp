// The editor's entry, kept apart from main so that both builds (windowed,
// headless) run the very same steps.
#include <cerrno>
#include <cstring>
#include <iostream>

#include "apps/edit/edit.h"

// Runs the program from options to exit status: the platform and any recording start first, then
// the mode, the objects and the loop. Bad options and a failed recording return before EditStartUp
// sets the mode, so only the path through the loop needs RestoreTextMode.
int EditRun(int argc, const char* const* argv) {
    const std::string path = argc > 0 ? argv[0] : "vesaedit";
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is kept.
    const std::string program = path.substr(path.find_last_of('/') + 1);
    std::string error;
    if (!EditParseOptions(argc - 1, argv + 1, EditCommandLine, error)) {
        std::cerr << program << ": " << error << std::endl;
        return EDIT_EXIT_BAD_OPTION;
    }
    if (EditCommandLine.help) {
        std::cout << EditUsage(program) << std::flush;
        return 0;
    }
    PlatformStart();
    if (!EditCommandLine.record.empty()) {
        const int reason = PlatformRecordInput(EditCommandLine.record.c_str());
        if (reason == ENOTSUP) {
            std::cerr << program << ": --record works in the window program (vesaedit) only" << std::endl;
            return EDIT_EXIT_BAD_OPTION;
        }
        if (reason != 0) {
            std::cerr << program << ": cannot record to " << EditCommandLine.record << ": " << std::strerror(reason)
                      << std::endl;
            return EDIT_EXIT_BAD_OPTION;
        }
        PlatformRecordComment(ProgramCommandLineComment(argc, argv).c_str());
        PlatformRecordComment(EditReplayComment(EditCommandLine).c_str());
    }
    EditStartUp();
    EditBuildObjects();
    // Needs the store and labels EditBuildObjects made; a refused file only leaves its message,
    // and the loop still starts.
    if (!EditCommandLine.file.empty()) EditOpenFile(EditCommandLine.file);
    EditMainLoop();
    RestoreTextMode();
    return 0;
}
