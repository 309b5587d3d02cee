// The program's entry, kept apart from main so that every build of the
// program (windowed, headless) runs the very same steps in the same order.
#include "demo/demo.h"
#include "svga/svga.h"

int DemoRun() {
    DemoStartUp();
    DemoGraphicsStartUp();
    BuildDemoObjects();
    DemoCreateLineStores();
    DemoMainLoop();
    RestoreTextMode();
    return 0;
}
