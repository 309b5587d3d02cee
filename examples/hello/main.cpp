// The smallest program on the toolkit: a form holding a label and a button,
// the label counting the button's presses. docs/guide.md walks through it.
#include <cstdint>
#include <string>

#include "vesatk/toolkit.h"

// One property record per object, owned by the program.
uint8_t Desktop[FORM_RECORD_MIN_BYTES];
uint8_t Counter[FORM_RECORD_MIN_BYTES];
uint8_t Count[BUTTON_RECORD_MIN_BYTES];
uint8_t Button[BUTTON_RECORD_MIN_BYTES];

int main() {
    PlatformStart();
    CreateObjectTables();
    // The colours every object is created with.
    ColourFace = 0x808080;
    ColourHighlight = 0xFFFFFF;
    ColourShadow = 0x3C3C3C;
    ColourActiveTitle = 0x0000FF;
    ColourFieldFace = 0x808080;
    ScreenWidth = 640;
    ScreenHeight = 480;
    SetGraphicsMode(ScreenWidth, ScreenHeight, ColourDepth);
    ShowCursor();
    // A form follows the mouse while it is dragged or resized in the outline loops.
    FormMoveTracker = TrackFormMove;
    FormResizeTracker = TrackFormResize;

    CreateForm(Desktop, 1, 0, 0, 0, 0, "Hello");
    CreateForm(Counter, 1, 200, 150, 240, 120, "Counter");
    CreateControl(Count, Counter, OT_LABEL, 1, 20, 20, 196, 20, "Presses: 0");
    CreateControl(Button, Counter, OT_BUTTON, 1, 70, 56, 96, 24, "Press me");
    RecordSetProp(Button, PR_STYLE, CS_CENTRE);

    int16_t x = 0, lastX = 0, y = 0, lastY = 0, buttons = 0, lastButtons = 0, scan = 0, lastScan = 0;
    std::string keyText;
    int presses = 0;
    RepaintPending = 1;  // the first pass draws every object
    for (;;) {
        PollInput(x, lastX, y, lastY, buttons, lastButtons, scan, lastScan);
        ObjectHandle target = HitTest(x, y);
        PostInputEvents(target, x, lastX, y, lastY, buttons, lastButtons, scan, lastScan, keyText);
        DispatchEvents(target, x, y, keyText);

        if (RecordGetProp(Button, PR_EVLCLICK) != 0) {
            const ObjectHandle label = RecordGetProp(Count, PR_HANDLE);
            CaptionOf(label) = "Presses: " + std::to_string(++presses);
            MarkForRepaint(label);
        }
        if (RecordGetProp(Desktop, PR_EVCLOSE) != 0 || keyText == KEY_ESCAPE) break;

        // The pointer goes while anything is painted: every paint is asked
        // for through MarkForRepaint, which sets RepaintPending.
        const bool hide = RepaintPending != 0;
        if (hide) HideCursor();
        PaintAllForms();
        if (hide) ShowCursor();
        RepaintPending = 0;
        ClearEventFlags();
    }
    RestoreTextMode();
    return 0;
}
