// The program's entry, kept apart from main so that every build of the
// program (windowed, headless) runs the very same steps in the same order.
#include "demo/demo.h"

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
    DemoStartUp();
    DemoGraphicsStartUp();
    BuildDemoObjects();
    DemoCreateLineStores();
    DemoMainLoop();
    RestoreTextMode();
    return 0;
}
