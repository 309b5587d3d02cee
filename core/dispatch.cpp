// The dispatcher's entry: focus and activation, the key-repeat clock, and
// the choice of section by type.
#include "core/dispatch.h"

#include <algorithm>

#include "core/forms.h"
#include "core/globals.h"
#include "core/hierarchy.h"
#include "core/window.h"
#include "platform/platform.h"

double KeyPressTime = 0;
double KeyRepeatTime = 0;
double ButtonPressTime = 0;
double ButtonRepeatTime = 0;

namespace {

// The repeat both keys and the left button follow: a press is taken at once
// and starts the delay; a hold is taken once the delay has passed since the
// press and the clock has moved on since the last one taken. A pass with
// neither reads no clock.
bool TakeRepeating(bool pressed, bool held, double& pressTime, double& repeatTime) {
    if (!pressed) {
        if (!held) return false;
        if (!(DispatchClockSince(pressTime) > KEY_REPEAT_DELAY_SECONDS)) return false;
        if (!(DispatchClockSince(repeatTime) >= KEY_REPEAT_STEP_SECONDS)) return false;
    }
    if (pressed) pressTime = DispatchClock();
    repeatTime = DispatchClock();
    return true;
}

// A press moves the focus to target and activates (and raises) its form.
void DispatchFocus(ObjectHandle target) {
    const ObjectHandle formBefore = TopLevelForm(FocusHandle);
    if (FocusHandle != 0 && !IsForm(FocusHandle)) {
        SetProp(FocusHandle, PR_EVLOSTFOCUS, -1);
        MarkForRepaint(FocusHandle);
    }
    if (!IsForm(target)) {
        SetProp(target, PR_EVGOTFOCUS, -1);
        MarkForRepaint(target);
    }
    FocusHandle = target;
    // The lit title bar is the one of the form that holds the focus. When the
    // focus moves to another form without activating one (onto the desktop,
    // or back from it) both bars change all the same, so both are painted.
    const ObjectHandle formAfter = TopLevelForm(target);
    if (formAfter != formBefore) {
        MarkForRepaint(formBefore);
        MarkForRepaint(formAfter);
    }

    // The desktop, and a control lying on it, leave the active form as it
    // is. So does an object with no form at all (nested too deep to find
    // one): it sits inside whatever form hit testing found it in, and an
    // active form of 0 would leave no title bar lit and let check boxes
    // without a form match it.
    const ObjectHandle f = TopLevelForm(target);
    if (f == 0 || f == ActiveForm || f == 1) return;
    BringToFront(f);
    if (ActiveForm != 0) {
        MarkForRepaint(ActiveForm);
        SetProp(ActiveForm, PR_EVLOSTFOCUS, -1);
    }
    ActiveForm = f;
    MarkForRepaint(f);
    SetProp(f, PR_EVGOTFOCUS, -1);
}

}  // namespace

// ---- Key and button repeat --------------------------------------------------------------

float DispatchClock() {
    uint8_t hours = 0, minutes = 0, seconds = 0, hundredths = 0;
    DosTimeOfDay(hours, minutes, seconds, hundredths);
    const double total = hours * 3600.0 + minutes * 60.0 + seconds + hundredths / 100.0;
    return static_cast<float>(total);
}

double DispatchClockSince(double earlier) {
    double elapsed = DispatchClock() - earlier;
    if (elapsed < 0) elapsed += SECONDS_PER_DAY;
    return elapsed;
}

bool DispatchTakeKey(ObjectHandle target) {
    return TakeRepeating(GetProp(target, PR_EVKEYDOWN) != 0, GetProp(target, PR_EVKEYHELD) != 0, KeyPressTime,
                         KeyRepeatTime);
}

bool DispatchTakeButton(ObjectHandle target) {
    return TakeRepeating(GetProp(target, PR_EVLDOWN) != 0, GetProp(target, PR_EVLHELD) != 0, ButtonPressTime,
                         ButtonRepeatTime);
}

void DispatchReset() {
    KeyPressTime = 0;
    KeyRepeatTime = 0;
    ButtonPressTime = 0;
    ButtonRepeatTime = 0;
}

// ---- The cursor of text and list boxes ----------------------------------------------------

BoxCursor DispatchReadCursor(ObjectHandle box) {
    BoxCursor c{};
    c.sr = std::max<int>(GetProp(box, PR_SCROLLROW), 0);
    c.sc = std::max<int>(GetProp(box, PR_SCROLLCOL), 0);
    c.cr = std::max<int>(GetProp(box, PR_CURSORROW), 1);
    c.cc = std::max<int>(GetProp(box, PR_CURSORCOL), 1);
    c.vr = c.cr - c.sr;
    c.vc = c.cc - c.sc;
    return c;
}

bool DispatchMoveCursor(const std::string& keyText, int rows, BoxCursor& c) {
    if (keyText == KEY_DOWN) {
        c.vr++;
    } else if (keyText == KEY_UP) {
        c.vr--;
    } else if (keyText == KEY_LEFT) {
        c.vc--;
    } else if (keyText == KEY_RIGHT) {
        c.vc++;
    } else if (keyText == KEY_HOME) {
        c.vc = 1;
        c.sc = 0;
        c.cc = 1;
    } else if (keyText == KEY_PAGE_DOWN) {
        c.sr += rows;
    } else if (keyText == KEY_PAGE_UP) {
        c.sr -= rows;
    } else {
        return false;
    }
    return true;
}

void DispatchKeepRowInView(int rows, BoxCursor& c) {
    if (c.vr > rows) {
        c.vr = rows;
        c.sr++;
    }
    if (c.vr < 1) {
        c.vr = 1;
        c.sr--;
    }
}

void DispatchCursorFromView(BoxCursor& c) {
    c.sr = std::max(c.sr, 0);
    c.sc = std::max(c.sc, 0);
    c.cr = std::max(c.vr + c.sr, 1);
    c.cc = std::max(c.vc + c.sc, 1);
}

void DispatchStoreCursor(ObjectHandle box, const BoxCursor& c) {
    SetProp(box, PR_SCROLLROW, static_cast<int16_t>(c.sr));
    SetProp(box, PR_SCROLLCOL, static_cast<int16_t>(c.sc));
    SetProp(box, PR_CURSORROW, static_cast<int16_t>(c.cr));
    SetProp(box, PR_CURSORCOL, static_cast<int16_t>(c.cc));
}

// ---- The dispatcher ---------------------------------------------------------------------

void DispatchEvents(ObjectHandle target, int16_t mouseX, int16_t mouseY, const std::string& keyText) {
    DispatchEntry entry{};
    entry.target = target;
    entry.type = GetProp(target, PR_TYPE);
    entry.shown = GetProp(target, PR_SHOWN);
    entry.parent = GetProp(target, PR_PARENT);
    entry.width = GetProp(target, PR_WIDTH);
    entry.height = GetProp(target, PR_HEIGHT);
    entry.mouseX = mouseX;
    entry.mouseY = mouseY;
    entry.rx = mouseX - GetProp(target, PR_ABSLEFT);
    entry.ry = mouseY - GetProp(target, PR_ABSTOP);
    entry.buttonStep = DispatchTakeButton(target);

    if (ActiveForm == 0) ActiveForm = 1;

    if (GetProp(target, PR_EVLDOWN) != 0 && target != FocusHandle) DispatchFocus(target);

    // The button under a press the mouse has since left is drawn again, now
    // without its pressed look.
    if (GetProp(target, PR_EVLHELD) != 0 && target != FocusHandle && FocusHandle != 0 && !IsForm(FocusHandle)) {
        MarkForRepaint(FocusHandle);
    }

    switch (entry.type) {
        case OT_FORM: DispatchForm(entry); break;
        case OT_BUTTON: DispatchButton(entry); break;
        case OT_CHECKBOX: DispatchCheckBox(entry); break;
        case OT_OPTIONBOX: DispatchOptionBox(entry); break;
        case OT_SCROLLBAR:
            if (target == FocusHandle && entry.shown != 0) DispatchScrollBar(entry);
            break;
        case OT_TEXTBOX:
            if (entry.shown != 0) DispatchTextBox(entry, keyText);
            break;
        case OT_LISTBOX:
            if (entry.shown != 0) DispatchListBox(entry, keyText);
            break;
        default: break;  // labels and untyped objects have no behaviour
    }
}
