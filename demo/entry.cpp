// The program's entry, kept apart from main so that every build of the
// program (windowed, headless) runs the very same steps in the same order.
#include "demo/demo.h"

int DemoRun() {
    DemoStartUp();
    // The graphics start-up (mode set, extended memory, pointer) comes here.
    BuildDemoObjects();
    // The line stores of the list box and text box, and the event loop, follow here.
    return 0;
}
