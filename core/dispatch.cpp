// The dispatcher's entry: focus and activation, and the choice of section by
// type. The sections, the key and button repeat (repeat.cpp) and the box
// cursor (box_cursor.cpp) are below it; none of them calls back into it.
#include "core/dispatch.h"

#include "core/forms.h"
#include "core/globals.h"
#include "core/hierarchy.h"
#include "core/window.h"

namespace {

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
