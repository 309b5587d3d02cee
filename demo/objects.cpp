// The program's records and the construction of its seventeen objects.
#include "demo/demo.h"

#include <string>

#include "core/objects.h"
#include "core/forms.h"

uint8_t DesktopRecord[DEMO_FORM_RECORD_BYTES];
uint8_t ListFormRecord[DEMO_FORM_RECORD_BYTES];
uint8_t ScrollBarRecord[DEMO_SCROLLBAR_RECORD_BYTES];
uint8_t LabelRecord[DEMO_LABEL_RECORD_BYTES];
uint8_t ListBoxRecord[DEMO_LISTBOX_RECORD_BYTES];
uint8_t TextFormRecord[DEMO_FORM_RECORD_BYTES];
uint8_t TextBoxRecord[DEMO_TEXTBOX_RECORD_BYTES];
uint8_t CheckFormRecord[DEMO_FORM_RECORD_BYTES];
uint8_t CheckBoxRecord[DEMO_BOXES_PER_FORM][DEMO_CHECKBOX_RECORD_BYTES];
uint8_t OptionFormRecord[DEMO_FORM_RECORD_BYTES];
uint8_t OptionBoxRecord[DEMO_BOXES_PER_FORM][DEMO_CHECKBOX_RECORD_BYTES];

namespace {

// Tops of the four boxes on the check and option forms (not evenly spaced).
constexpr int16_t kBoxTops[DEMO_BOXES_PER_FORM] = {1, 25, 50, 75};

}  // namespace

void BuildDemoObjects() {
    // The desktop takes the whole screen whatever geometry it is given.
    CreateForm(DesktopRecord, 1, 0, 0, 0, 0, "Main Form");

    CreateForm(ListFormRecord, 1, 10, 10, 250, 250, "List Box Demonstration");
    CreateControl(ScrollBarRecord, ListFormRecord, OT_SCROLLBAR, 1, 210, 1, 10, 200, "");
    // PR_VALUE stays 0 until the first paint or dispatch clamps it into 1 to 10.
    RecordSetProp(ScrollBarRecord, PR_ORIENTATION, 1);
    RecordSetProp(ScrollBarRecord, PR_MIN, 1);
    RecordSetProp(ScrollBarRecord, PR_MAX, 10);
    RecordSetProp(ScrollBarRecord, PR_PAGE, 1);
    CreateControl(LabelRecord, ListFormRecord, OT_LABEL, 1, 0, 205, 60, 20, "");
    CreateControl(ListBoxRecord, ListFormRecord, OT_LISTBOX, 1, 1, 1, 200, 200, "ListBox");
    RecordSetProp(ListBoxRecord, PR_COLUMNS, 1);

    CreateForm(TextFormRecord, 1, 30, 30, 210, 225, "Text Box Demonstration");
    CreateControl(TextBoxRecord, TextFormRecord, OT_TEXTBOX, 1, 1, 1, 200, 200, "");
    RecordSetProp(TextBoxRecord, PR_SCROLLBARS, 3);

    CreateForm(CheckFormRecord, 1, 50, 50, 210, 225, "Check Box Demonstration");
    for (int i = 0; i < DEMO_BOXES_PER_FORM; ++i) {
        CreateControl(CheckBoxRecord[i], CheckFormRecord, OT_CHECKBOX, 1, 1, kBoxTops[i], 100, 20,
                      "Check Box" + std::to_string(i + 1));
    }

    CreateForm(OptionFormRecord, 1, 70, 70, 210, 225, "Option Box Demonstration");
    for (int i = 0; i < DEMO_BOXES_PER_FORM; ++i) {
        CreateControl(OptionBoxRecord[i], OptionFormRecord, OT_OPTIONBOX, 1, 1, kBoxTops[i], 110, 20,
                      "Option Box" + std::to_string(i + 1));
    }
}
