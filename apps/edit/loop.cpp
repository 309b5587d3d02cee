// The editor's loop: opening, saving and the new text, the two forms in
// front, and the pass that routes input to them while one is shown.
#include <algorithm>

#include "apps/edit/edit.h"

std::string EditFileName;
bool EditChanged = false;
std::vector<std::string> EditListNames;
int EditPendingAction = EDIT_ACTION_NONE;

int16_t EditX = 0, EditLastX = 0, EditY = 0, EditLastY = 0, EditButtons = 0, EditLastButtons = 0, EditScan = 0,
        EditLastScan = 0;
std::string EditKeyText;
ObjectHandle EditTarget = 0;

namespace {

ObjectHandle HandleOf(const uint8_t* record) { return RecordGetProp(record, EDIT_RECORD_BYTES, PR_HANDLE); }

bool Clicked(const uint8_t* record) { return RecordGetProp(record, EDIT_RECORD_BYTES, PR_EVLCLICK) != 0; }

// A key that went down this pass (a held key does not repeat a command).
bool KeyWentDown(const std::string& key) {
    return EditTarget != 0 && GetProp(EditTarget, PR_EVKEYDOWN) != 0 && EditKeyText == key;
}
bool FunctionKeyWentDown(uint8_t scan) { return KeyWentDown(std::string{'\0', static_cast<char>(scan)}); }

// The focus moved as a press moves it (the dispatcher's own steps), for the
// object a form in front, or the text box behind it again, starts with: the
// one that lost it and the one that has it drawn again, the form activated
// and raised.
void Focus(ObjectHandle target) {
    if (FocusHandle == target) return;
    if (FocusHandle != 0 && !IsForm(FocusHandle)) {
        SetProp(FocusHandle, PR_EVLOSTFOCUS, -1);
        MarkForRepaint(FocusHandle);
    }
    SetProp(target, PR_EVGOTFOCUS, -1);
    FocusHandle = target;
    const ObjectHandle form = TopLevelForm(target);
    if (form != 0 && form != ActiveForm) {
        BringToFront(form);
        if (ActiveForm != 0) MarkForRepaint(ActiveForm);
        ActiveForm = form;
    }
    MarkForRepaint(form);
}

void ShowForm(uint8_t* record, bool shown) {
    RecordSetProp(record, EDIT_RECORD_BYTES, PR_VISIBLE, shown ? 1 : 0);
    RecordSetProp(record, EDIT_RECORD_BYTES, PR_SHOWN, shown ? 1 : 0);
    if (shown) {
        MarkForRepaint(HandleOf(record));
    } else {
        // What it covered is drawn again.
        MarkForRepaint(1);
    }
}

void UpdateName() {
    const ObjectHandle label = HandleOf(EditNameLabel);
    const std::string caption = EditNameCaption();
    if (CaptionOf(label) != caption) {
        CaptionOf(label) = caption;
        MarkForRepaint(label);
    }
}

// The text box at the start of its text, with the focus.
void TextBoxToStart() {
    for (int16_t property : {PR_SCROLLROW, PR_SCROLLCOL}) RecordSetProp(EditTextBox, property, 0);
    for (int16_t property : {PR_CURSORROW, PR_CURSORCOL}) RecordSetProp(EditTextBox, property, 1);
    MarkForRepaint(HandleOf(EditTextBox));
}

void BackToText() {
    ShowForm(EditListForm, false);
    ShowForm(EditAskForm, false);
    Focus(HandleOf(EditTextBox));
}

// The list of files, made afresh each time it is shown.
void ShowList() {
    std::string message;
    if (!EditListFiles(EditListNames, message)) {
        EditSay(message);
        BackToText();
        return;
    }
    // The list's store counts its items in 16 bits; far fewer fit any screen.
    std::string note = EditListNames.empty() ? "The directory has no files to open" : "";
    if (EditListNames.size() > EDIT_LIST_MAX_NAMES) {
        EditListNames.resize(EDIT_LIST_MAX_NAMES);
        note = "The directory has more files than the list takes: the first 1,000 by name are listed";
    }
    const ObjectHandle list = HandleOf(EditListBox);
    const XmsHandle old = static_cast<XmsHandle>(RecordGetProp(EditListBox, PR_LINESTORE));
    if (old != 0) XmsFree(old);
    // One item a cell as wide as the box; a longer name shows its start and
    // opens whole (the names are kept here, not read back from the list).
    const int16_t width = static_cast<int16_t>(std::max(BoxTextColumns(RecordGetProp(EditListBox, PR_WIDTH), 0), 1) + 1);
    const XmsHandle store = LineStoreCreate(static_cast<int16_t>(EditListNames.size()), width);
    if (store == 0) {
        // A list that shows nothing would open a name no one saw.
        RecordSetProp(EditListBox, EDIT_RECORD_BYTES, PR_LINESTORE, 0);
        EditSay("There is no room in memory for the list of files");
        BackToText();
        return;
    }
    for (size_t i = 0; i < EditListNames.size(); ++i) {
        std::string shown = EditListNames[i];
        if (shown.size() >= static_cast<size_t>(width)) shown.resize(static_cast<size_t>(width) - 1);
        LineStoreSetLine(store, static_cast<int16_t>(i + 1), shown);
    }
    RecordSetProp(EditListBox, PR_LINESTORE, static_cast<int16_t>(store));
    for (int16_t property : {PR_SCROLLROW, PR_SCROLLCOL}) RecordSetProp(EditListBox, property, 0);
    for (int16_t property : {PR_CURSORROW, PR_CURSORCOL}) RecordSetProp(EditListBox, property, 1);
    RecordSetProp(EditListBox, PR_SELECTED, EditListNames.empty() ? 0 : 1);
    ShowForm(EditListForm, true);
    Focus(list);
    EditSay(note);
}

void OpenChosen() {
    const int chosen = RecordGetProp(EditListBox, PR_SELECTED);
    if (chosen < 1 || chosen > static_cast<int>(EditListNames.size())) return;
    const std::string name = EditListNames[static_cast<size_t>(chosen) - 1];
    BackToText();
    EditOpenFile(name);
}

// What was asked for, now that nothing is to be lost.
void Carry(int action) {
    EditPendingAction = EDIT_ACTION_NONE;
    ShowForm(EditAskForm, false);
    if (action == EDIT_ACTION_NEW) {
        EditNew();
        BackToText();
    } else if (action == EDIT_ACTION_OPEN) {
        ShowList();
    } else {
        BackToText();
    }
}

// End, New and Open: at once without changes, else after the question.
// False when the program is to end now.
bool Ask(int action) {
    if (!EditChanged) {
        if (action == EDIT_ACTION_END) return false;
        Carry(action);
        return true;
    }
    EditPendingAction = action;
    const ObjectHandle label = HandleOf(EditAskLabel);
    CaptionOf(label) = EditFileName.empty() ? "Save the changes first?" : "Save the changes to " + EditFileName + "?";
    ShowForm(EditAskForm, true);
    Focus(HandleOf(EditAskSave));
    return true;
}

// The question's answers. False when the program is to end.
bool Answer() {
    const int action = EditPendingAction;
    const bool cancel = Clicked(EditAskCancel) || KeyWentDown(KEY_ESCAPE);
    if (cancel) {
        EditPendingAction = EDIT_ACTION_NONE;
        BackToText();
        return true;
    }
    const bool save = Clicked(EditAskSave), discard = Clicked(EditAskDiscard);
    if (!save && !discard) return true;
    if (save && !EditSave()) {
        // The message says why; the text stays, and so does the program.
        EditPendingAction = EDIT_ACTION_NONE;
        BackToText();
        return true;
    }
    if (action == EDIT_ACTION_END) return false;
    Carry(action);
    return true;
}

}  // namespace

std::string EditNameCaption() {
    const std::string name = EditFileName.empty() ? "(no name)" : EditFileName;
    return EditChanged ? name + ", changed" : name;
}

void EditSay(const std::string& message) {
    const ObjectHandle label = HandleOf(EditMessageLabel);
    if (CaptionOf(label) == message) return;
    CaptionOf(label) = message;
    MarkForRepaint(label);
}

bool EditOpenFile(const std::string& name) {
    // Without its store the text box shows nothing and keeps nothing: a
    // file opened into it would be saved back empty.
    if (EditStore == 0) {
        EditSay(name + " is not opened: there is no room in memory for the text");
        return false;
    }
    EditText text;
    std::string message;
    const int read = EditLoadFile(name, text, message);
    if (read == EDIT_READ_REFUSED) {
        EditSay(message);
        return false;
    }
    if (read == EDIT_READ_MISSING) {
        text = EditText{};
        text.lines.emplace_back();
        message = name + " is a new file: the first save makes it";
    } else {
        message = "";
    }
    EditSetText(text);
    EditFileName = name;
    EditChanged = false;
    TextBoxToStart();
    UpdateName();
    EditSay(message);
    return true;
}

bool EditSave() {
    if (EditFileName.empty()) {
        EditSay("The text has no name to save it under: open a file, or start vesaedit with one");
        return false;
    }
    std::string message;
    if (!EditSaveFile(EditFileName, EditJoinText(EditGetText()), message)) {
        EditSay(message);
        return false;
    }
    EditChanged = false;
    UpdateName();
    EditSay(EditFileName + " saved");
    return true;
}

void EditNew() {
    EditText text;
    text.lines.emplace_back();
    EditSetText(text);
    EditFileName.clear();
    EditChanged = false;
    TextBoxToStart();
    UpdateName();
    EditSay("");
}

ObjectHandle EditModalForm() {
    if (RecordGetProp(EditAskForm, PR_VISIBLE) != 0) return HandleOf(EditAskForm);
    if (RecordGetProp(EditListForm, PR_VISIBLE) != 0) return HandleOf(EditListForm);
    return 0;
}

bool EditPassHook() {
    const ObjectHandle modal = EditModalForm();
    if (modal == HandleOf(EditAskForm)) return Answer();
    if (modal == HandleOf(EditListForm)) {
        if (Clicked(EditListCancel) || KeyWentDown(KEY_ESCAPE)) {
            BackToText();
        } else if (Clicked(EditListOpen) || KeyWentDown(KEY_ENTER)) {
            OpenChosen();
        }
        return true;
    }
    if (Clicked(EditSaveButton) || FunctionKeyWentDown(EDIT_SAVE_SCAN)) EditSave();
    if (Clicked(EditOpenButton) || FunctionKeyWentDown(EDIT_OPEN_SCAN)) Ask(EDIT_ACTION_OPEN);
    if (Clicked(EditNewButton)) Ask(EDIT_ACTION_NEW);
    if (RecordGetProp(EditDesktop, PR_EVCLOSE) != 0 || KeyWentDown(KEY_ESCAPE)) return Ask(EDIT_ACTION_END);
    UpdateName();
    return true;
}

bool EditPass() {
    PollInput(EditX, EditLastX, EditY, EditLastY, EditButtons, EditLastButtons, EditScan, EditLastScan);
    EditTarget = HitTest(EditX, EditY);
    PostInputEvents(EditTarget, EditX, EditLastX, EditY, EditLastY, EditButtons, EditLastButtons, EditScan,
                    EditLastScan, EditKeyText);
    // A form in front takes every press: one that lands elsewhere is
    // dropped, events and all, and the dispatcher sees no object. Keys go to
    // the focus, which is on that form while it is shown.
    const ObjectHandle modal = EditModalForm();
    if (modal != 0 && EditTarget != 0 && TopLevelForm(EditTarget) != modal) {
        for (int16_t event = PR_EVLDOWN; event <= PR_EVKEYUP; event += 2) SetProp(EditTarget, event, 0);
        SetProp(EditTarget, PR_EVCLOSE, 0);
        EditTarget = 0;
    }
    // The text box's own edits, followed so that the line ends stay in step.
    const ObjectHandle box = HandleOf(EditTextBox);
    std::string dispatched = EditKeyText;
    bool noted = false;
    if (EditTarget == box && FocusHandle == box &&
        (GetProp(box, PR_EVKEYDOWN) != 0 || GetProp(box, PR_EVKEYHELD) != 0)) {
        std::string message;
        if (EditNoteKey(box, EditKeyText, message)) {
            noted = true;
        } else {
            EditSay(message);
            dispatched.assign(1, '\0');
        }
    }
    DispatchEvents(EditTarget, EditX, EditY, dispatched);
    if (noted && EditFollowKey(box)) {
        EditChanged = true;
        EditSay("");
    }
    if (!EditPassHook()) return false;
    ProgramPaintAndEndPass();
    return true;
}

void EditLoopBegin() {
    UpdateName();
    MarkForRepaint(HandleOf(EditDesktop));
    Focus(HandleOf(EditTextBox));
    // Keys go to the focused object only while the pointer is over some
    // object: it starts over the text, in the middle of the screen, so the
    // first keys typed reach the text box before the mouse has moved.
    SetMousePosition(static_cast<int16_t>(ScreenWidth / 2), static_cast<int16_t>(ScreenHeight / 2));
}

void EditMainLoop() {
    EditLoopBegin();
    while (EditPass()) {
    }
}

void EditLoopReset() {
    EditX = EditLastX = EditY = EditLastY = 0;
    EditButtons = EditLastButtons = EditScan = EditLastScan = 0;
    EditKeyText.clear();
    EditTarget = 0;
    EditFileName.clear();
    EditChanged = false;
    EditListNames.clear();
    EditPendingAction = EDIT_ACTION_NONE;
}
