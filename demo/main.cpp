// The demonstration program's entry.
#include "demo/demo.h"

int main() {
    DemoStartUp();
    // The graphics start-up (mode set, extended memory, pointer) comes here.
    BuildDemoObjects();
    // The line stores of the list box and text box, and the event loop, follow here.
    return 0;
}
