// Graphics start-up, line stores, the event loop and its pass hook.
#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

#include "core/dispatch.h"
#include "core/forms.h"
#include "core/globals.h"
#include "core/hierarchy.h"
#include "core/input.h"
#include "core/objects.h"
#include "demo/demo.h"
#include "demo/options.h"
#include "export/export.h"
#include "memo/memo.h"
#include "program/program.h"
#include "xms/xms.h"

int16_t InputX = 0, LastX = 0;
int16_t InputY = 0, LastY = 0;
int16_t InputButtons = 0, LastButtons = 0;
int16_t InputScan = 0, LastScan = 0;
std::string KeyText;
ObjectHandle EventTarget = 0;

namespace {

constexpr int16_t LIST_STORE_LINES = 25;
constexpr int16_t LIST_STORE_WIDTH = 7;
constexpr int16_t LIST_STORE_ITEMS = 22;  // "1Line" to "22Line"; lines 23 and 24 stay empty
constexpr int16_t TEXT_STORE_LINES = 200;
constexpr int16_t TEXT_STORE_WIDTH = 100;

// F5 on the focused desktop. A file that cannot be written leaves the screen
// and everything else as they are; the person learns of it on the terminal
// the program was started from, the one place besides the screen it speaks.
void DemoSaveScreenshot() {
    std::string name = DEMO_SCREENSHOT_NAME;
    if (SaveScreenBitmap(name) == 0) {
        std::cerr << "vesademo: the screenshot " << name << " was not written: " << std::strerror(errno) << std::endl;
    }
}

}  // namespace

// ---- Start-up ----------------------------------------------------------------------------

void DemoGraphicsStartUp() { ProgramGraphicsStartUp(DemoCommandLine.depth); }

void DemoCreateLineStores() {
    const XmsHandle list = LineStoreCreate(LIST_STORE_LINES, LIST_STORE_WIDTH);
    RecordSetProp(ListBoxRecord, PR_LINESTORE, static_cast<int16_t>(list));
    // The store keeps the first seven characters: seven spaces.
    std::string blank = std::string(9, ' ') + '\r' + std::string(8, ' ') + '\r';
    LineStoreSetLine(list, 0, blank);
    for (int16_t i = 1; i <= LIST_STORE_ITEMS; ++i) {
        std::string item = std::to_string(i) + "Line";
        LineStoreSetLine(list, i, item);
    }

    const XmsHandle text = LineStoreCreate(TEXT_STORE_LINES, TEXT_STORE_WIDTH);
    RecordSetProp(TextBoxRecord, PR_LINESTORE, static_cast<int16_t>(text));
}

// ---- The event loop ------------------------------------------------------------------------

bool DemoPassHook() {
    if (RecordGetProp(ScrollBarRecord, PR_EVCHANGE) != 0) {
        const int16_t v = RecordGetProp(ScrollBarRecord, PR_VALUE);
        const ObjectHandle label = RecordGetProp(LabelRecord, PR_HANDLE);
        CaptionOf(label) = (v >= 0 ? " " : "") + std::to_string(v);
        RecordSetProp(ListBoxRecord, PR_COLUMNS, v);
        const ObjectHandle list = RecordGetProp(ListBoxRecord, PR_HANDLE);
        // The scroll bar is the target, not the list box: its cursor and view
        // are set to the new columns now, before this pass paints them.
        FitListBoxCursor(list);
        MarkForRepaint(label);
        MarkForRepaint(list);
    }
    if (RecordGetProp(DesktopRecord, PR_EVCLOSE) != 0) return false;
    if (RecordGetProp(DesktopRecord, PR_EVKEYDOWN) != 0 && InputScan == DEMO_SCREENSHOT_SCAN) DemoSaveScreenshot();
    return true;
}

bool DemoPass() {
    PollInput(InputX, LastX, InputY, LastY, InputButtons, LastButtons, InputScan, LastScan);
    EventTarget = HitTest(InputX, InputY);
    PostInputEvents(EventTarget, InputX, LastX, InputY, LastY, InputButtons, LastButtons, InputScan, LastScan,
                    KeyText);
    DispatchEvents(EventTarget, InputX, InputY, KeyText);
    if (!DemoPassHook()) return false;
    ProgramPaintAndEndPass();
    return KeyText != KEY_ESCAPE;
}

void DemoLoopBegin() {
    // Every object is new and unpainted, so the first pass draws the whole
    // screen over the pointer shown at start-up: it is asked for as any
    // other paint, and the pointer is taken off and put back around it.
    MarkForRepaint(RecordGetProp(DesktopRecord, PR_HANDLE));
}

void DemoMainLoop() {
    DemoLoopBegin();
    while (DemoPass()) {
    }
}

void DemoLoopReset() {
    InputX = LastX = InputY = LastY = 0;
    InputButtons = LastButtons = InputScan = LastScan = 0;
    KeyText.clear();
    EventTarget = 0;
}
