// The demonstration program's own entry, run as a process by the menu tests,
// with one line on standard error as the process ends (whichever way it
// ends) saying what the start-up left behind:
//
//   exit: screen W H, desktop W H, objects N, forms H..., video calls C
//
// screen is ScreenWidth and ScreenHeight, desktop the desktop's PR_WIDTH and
// PR_HEIGHT, objects the registered count, forms the occupied FormList
// entries, video calls the video BIOS calls made (none means no graphics mode
// was ever set). Standard output and input are the program's own, untouched.
#include <cstdio>
#include <cstdlib>

#include "core/objects.h"
#include "core/forms.h"
#include "core/globals.h"
#include "demo/demo.h"
#include "platform/machine.h"

namespace {

void ReportAtExit() {
    int objects = 0;
    for (const ObjectEntry& entry : ObjectTable) objects += entry.inUse != 0;
    std::fprintf(stderr, "exit: screen %d %d, desktop %d %d, objects %d, forms", ScreenWidth, ScreenHeight,
                 GetProp(1, PR_WIDTH), GetProp(1, PR_HEIGHT), objects);
    for (ObjectHandle form : FormList) {
        if (form == 0) break;
        std::fprintf(stderr, " %d", form);
    }
    std::fprintf(stderr, ", video calls %u\n", static_cast<unsigned>(MachineBiosCallCount()));
}

}  // namespace

int main(int argc, char** argv) {
    std::atexit(ReportAtExit);
    return DemoRun(argc, argv);
}
