// The program's entry, kept apart from main so that every build of the
// program (windowed, headless) runs the very same steps in the same order.
#include "demo/demo.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

#include "demo/options.h"
#include "platform/platform.h"
#include "svga/svga.h"

int DemoRun(int argc, const char* const* argv) {
    const std::string path = argc > 0 ? argv[0] : "vesademo";
    const std::string program = path.substr(path.find_last_of('/') + 1);
    std::string error;
    if (!DemoParseOptions(argc - 1, argv + 1, DemoCommandLine, error)) {
        std::cerr << program << ": " << error << std::endl;
        return DEMO_EXIT_BAD_OPTION;
    }
    if (DemoCommandLine.help) {
        std::cout << DemoUsage(program) << std::flush;
        return 0;
    }
    PlatformStart();
    if (!DemoCommandLine.record.empty()) {
        const int reason = PlatformRecordInput(DemoCommandLine.record.c_str());
        if (reason == ENOTSUP) {
            std::cerr << program << ": --record works in the window program (vesademo) only" << std::endl;
            return DEMO_EXIT_BAD_OPTION;
        }
        if (reason != 0) {
            std::cerr << program << ": cannot record to " << DemoCommandLine.record << ": " << std::strerror(reason)
                      << std::endl;
            return DEMO_EXIT_BAD_OPTION;
        }
        PlatformRecordComment(DemoCommandLineComment(argc, argv).c_str());
    }
    DemoStartUp();
    if (!DemoCommandLine.record.empty()) {
        // Written once the menu is answered, before the program reads any input.
        PlatformRecordComment(DemoMenuChoiceComment(DemoResolutionChoice()).c_str());
        PlatformRecordComment(DemoReplayComment(DemoCommandLine, DemoResolutionChoice()).c_str());
    }
    DemoGraphicsStartUp();
    BuildDemoObjects();
    DemoCreateLineStores();
    DemoMainLoop();
    RestoreTextMode();
    return 0;
}
