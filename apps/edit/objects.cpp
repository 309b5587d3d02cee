// The editor's objects: the desktop, the editing form, the list of files
// and the question, laid out for the screen's size; the colours and the mode.
#include <algorithm>

#include "apps/edit/edit.h"

// Sets the screen mode, then builds the forms and controls in these records, which the loop later
// reads for events and state. EditStartUp has to come before EditBuildObjects, because the layout
// is worked out once from the screen's size. Each form is created before the controls that name it
// as parent, and the text's store is tied to the text box at the end.
uint8_t EditDesktop[EDIT_RECORD_BYTES];
uint8_t EditForm[EDIT_RECORD_BYTES];
uint8_t EditOpenButton[EDIT_RECORD_BYTES];
uint8_t EditSaveButton[EDIT_RECORD_BYTES];
uint8_t EditNewButton[EDIT_RECORD_BYTES];
uint8_t EditNameLabel[EDIT_RECORD_BYTES];
uint8_t EditTextBox[EDIT_RECORD_BYTES];
uint8_t EditMessageLabel[EDIT_RECORD_BYTES];
uint8_t EditListForm[EDIT_RECORD_BYTES];
uint8_t EditListBox[EDIT_RECORD_BYTES];
uint8_t EditListOpen[EDIT_RECORD_BYTES];
uint8_t EditListCancel[EDIT_RECORD_BYTES];
uint8_t EditAskForm[EDIT_RECORD_BYTES];
uint8_t EditAskLabel[EDIT_RECORD_BYTES];
uint8_t EditAskSave[EDIT_RECORD_BYTES];
uint8_t EditAskDiscard[EDIT_RECORD_BYTES];
uint8_t EditAskCancel[EDIT_RECORD_BYTES];

namespace {

// The loop answers a close event on the desktop alone, and the layout is never worked out again,
// so these forms can be neither closed nor resized.
constexpr int16_t kFixedForm = FS_NOCLOSE | FS_NOMINIMIZE | FS_NOMAXIMIZE | FS_NOMOVE | FS_NORESIZE;
constexpr int16_t kButtonHeight = 24;

// A form in front, centred on the screen, hidden until it is asked for.
void CreateSmallForm(uint8_t* record, int16_t width, int16_t height, const std::string& caption) {
    const int16_t left = static_cast<int16_t>((ScreenWidth - width) / 2);
    const int16_t top = static_cast<int16_t>((ScreenHeight - height) / 2);
    // Has to start hidden: EditModalForm takes a visible small form as the one in front, which
    // would keep input from the text box.
    CreateForm(record, EDIT_RECORD_BYTES, 0, left, top, width, height, caption);
    RecordSetProp(record, EDIT_RECORD_BYTES, PR_STYLE, kFixedForm);
}

void CreateButton(uint8_t* record, const uint8_t* parent, int left, int top, int width, const std::string& caption) {
    CreateControl(record, EDIT_RECORD_BYTES, parent, OT_BUTTON, 1, static_cast<int16_t>(left),
                  static_cast<int16_t>(top), static_cast<int16_t>(width), kButtonHeight, caption);
    RecordSetProp(record, EDIT_RECORD_BYTES, PR_STYLE, CS_CENTRE);
}

}  // namespace

void EditStartUp() {
    ProgramSetUpToolkit();
    // A choice out of range becomes the nearest valid one, so 0 gives 1.
    ProgramSetResolution(std::clamp(EditCommandLine.resolution, 1, PROGRAM_RESOLUTION_CHOICES));
    ProgramGraphicsStartUp(EditCommandLine.depth);
}

void EditBuildObjects() {
    const int w = ScreenWidth, h = ScreenHeight, t = TitleHeight;
    CreateForm(EditDesktop, 1, 0, 0, 0, 0, "vesaedit");
    CreateForm(EditForm, 1, 0, static_cast<int16_t>(t), static_cast<int16_t>(w), static_cast<int16_t>(h - t), "Edit");
    RecordSetProp(EditForm, PR_STYLE, kFixedForm);
    // The client area: 2 pixels of frame each side, the title bar above.
    const int cw = w - 4, ch = h - t - t - 2;
    CreateButton(EditOpenButton, EditForm, 4, 4, 64, "Open");
    CreateButton(EditSaveButton, EditForm, 72, 4, 64, "Save");
    CreateButton(EditNewButton, EditForm, 140, 4, 64, "New");
    CreateControl(EditNameLabel, EditForm, OT_LABEL, 1, 212, 4, static_cast<int16_t>(cw - 216), kButtonHeight, "");
    // Ends at ch - 30, 4 pixels above the message label, which itself ends 4 above the client
    // area's bottom.
    CreateControl(EditTextBox, EditForm, OT_TEXTBOX, 1, 4, 32, static_cast<int16_t>(cw - 8),
                  static_cast<int16_t>(ch - 32 - 30), "");
    RecordSetProp(EditTextBox, PR_SCROLLBARS, 3);
    CreateControl(EditMessageLabel, EditForm, OT_LABEL, 1, 4, static_cast<int16_t>(ch - 26),
                  static_cast<int16_t>(cw - 8), 22, "");

    // Shrinks only on small screens: 360 by 300 at 640x480, but 280 by 180 at 320x240.
    const int16_t lw = static_cast<int16_t>(std::min(w - 40, 360)), lh = static_cast<int16_t>(std::min(h - 60, 300));
    CreateSmallForm(EditListForm, lw, lh, "Open a file");
    const int lcw = lw - 4, lch = lh - t - 2;
    CreateControl(EditListBox, EditListForm, OT_LISTBOX, 1, 8, 8, static_cast<int16_t>(lcw - 16),
                  static_cast<int16_t>(lch - 8 - 40), "");
    // One column, since ShowList cuts names to the width of the whole box.
    RecordSetProp(EditListBox, PR_COLUMNS, 1);
    CreateButton(EditListOpen, EditListForm, lcw - 152, lch - 32, 68, "Open");
    CreateButton(EditListCancel, EditListForm, lcw - 76, lch - 32, 68, "Cancel");

    const int16_t aw = static_cast<int16_t>(std::min(w - 20, 340)), ah = 100;
    CreateSmallForm(EditAskForm, aw, ah, "Unsaved changes");
    const int acw = aw - 4, ach = ah - t - 2;
    CreateControl(EditAskLabel, EditAskForm, OT_LABEL, 1, 8, 8, static_cast<int16_t>(acw - 16), 22, "");
    RecordSetProp(EditAskLabel, PR_STYLE, CS_NOFRAME);
    // Takes off two margins and two gaps of 8 each. With aw 340, acw is 336 and bw is 304 / 3 =
    // 101, so the buttons start at 8, 117 and 226.
    const int bw = (acw - 16 - 16) / 3;
    CreateButton(EditAskSave, EditAskForm, 8, ach - 32, bw, "Save");
    CreateButton(EditAskDiscard, EditAskForm, 16 + bw, ach - 32, bw, "Discard");
    CreateButton(EditAskCancel, EditAskForm, 24 + 2 * bw, ach - 32, bw, "Cancel");

    EditCreateStore();
    // The box edits the same store that document.cpp reads through EditStore. A handle of 0 means
    // there was no room, and EditOpenFile then refuses every file.
    RecordSetProp(EditTextBox, PR_LINESTORE, static_cast<int16_t>(EditStore));
}
