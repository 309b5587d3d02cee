// The demonstration's objects as BuildDemoObjects leaves them, for every
// resolution of the menu: handles, stacking order, geometry, captions, the
// settings the program writes into its own records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/objects.h"
#include "core/forms.h"
#include "core/globals.h"
#include "demo/demo.h"

namespace {

// Builds the whole object set once for each menu choice and compares it with a fixed table.
// ExpectedObjects supplies the rows; the parameterised test resets the core, sets up the toolkit,
// picks the resolution and only then builds, since the desktop's expected size follows the chosen
// screen. Each listed object is checked both through the program's own record and through its
// handle in the toolkit's tables, so a record registered at the wrong address or size shows up. A
// separate test covers the toolkit settings alone.
struct Expected {
    const char* name;
    const uint8_t* record;
    size_t size;
    // Rows are filled by position and neighbouring fields share a type, so two swapped numbers
    // would still compile.
    ObjectHandle handle, parent;
    int16_t type, left, top, width, height;
    std::string caption;
};

std::vector<Expected> ExpectedObjects() {
    constexpr size_t F = DEMO_FORM_RECORD_BYTES, B = DEMO_CHECKBOX_RECORD_BYTES;
    // A control's left and top count from its form, not from the screen, which is why 1, 1 turns
    // up in more than one form.
    std::vector<Expected> objects = {
        {"list form", ListFormRecord, F, 2, 1, OT_FORM, 10, 10, 250, 250, "List Box Demonstration"},
        {"scroll bar", ScrollBarRecord, DEMO_SCROLLBAR_RECORD_BYTES, 3, 2, OT_SCROLLBAR, 210, 1, 10, 200, ""},
        {"label", LabelRecord, DEMO_LABEL_RECORD_BYTES, 4, 2, OT_LABEL, 0, 205, 60, 20, ""},
        {"list box", ListBoxRecord, DEMO_LISTBOX_RECORD_BYTES, 5, 2, OT_LISTBOX, 1, 1, 200, 200, "ListBox"},
        {"text form", TextFormRecord, F, 6, 1, OT_FORM, 30, 30, 210, 225, "Text Box Demonstration"},
        {"text box", TextBoxRecord, DEMO_TEXTBOX_RECORD_BYTES, 7, 6, OT_TEXTBOX, 1, 1, 200, 200, ""},
        {"check form", CheckFormRecord, F, 8, 1, OT_FORM, 50, 50, 210, 225, "Check Box Demonstration"},
        {"option form", OptionFormRecord, F, 13, 1, OT_FORM, 70, 70, 210, 225, "Option Box Demonstration"},
    };
    const int16_t tops[4] = {1, 25, 50, 75};
    // Check boxes take handles 9 to 12 and option boxes 14 to 17; the option form itself holds 13.
    // For i = 2 the rows are handles 11 and 16, both at top 50 with captions ending in 3. The two
    // kinds end up interleaved, which does not matter because the test looks objects up by handle.
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i + 1);
        objects.push_back({"check box", CheckBoxRecord[i], B, static_cast<ObjectHandle>(9 + i), 8,
                           OT_CHECKBOX, 1, tops[i], 100, 20, "Check Box" + n});
        objects.push_back({"option box", OptionBoxRecord[i], B, static_cast<ObjectHandle>(14 + i), 13,
                           OT_OPTIONBOX, 1, tops[i], 110, 20, "Option Box" + n});
    }
    return objects;
}

class DemoObjectsTest : public ::testing::TestWithParam<int> {};

TEST_P(DemoObjectsTest, BuildGivesTheListedObjects) {
    const int choice = GetParam();
    const int16_t widths[] = {320, 640, 800, 1024, 1280}, heights[] = {240, 480, 600, 768, 1024};
    // The object tables are globals shared by the five runs, so each run resets them before it
    // expects handles to start at 1.
    CoreReset();
    DemoSetUpToolkit();
    ASSERT_TRUE(DemoSetResolution(choice));
    BuildDemoObjects();

    // The desktop: handle 1, the chosen screen, whatever geometry the program passes.
    EXPECT_EQ(RecordGetProp(DesktopRecord, PR_HANDLE), 1);
    EXPECT_EQ(GetProp(1, PR_WIDTH), widths[choice - 1]);
    EXPECT_EQ(GetProp(1, PR_HEIGHT), heights[choice - 1]);
    EXPECT_EQ(GetProp(1, PR_LEFT), 0);
    EXPECT_EQ(GetProp(1, PR_TOP), 0);
    // For choice 2 the restore size is 640 - 2 = 638 by 480 - 40 = 440.
    EXPECT_EQ(GetProp(1, PR_RESTOREWIDTH), widths[choice - 1] - 2);
    EXPECT_EQ(GetProp(1, PR_RESTOREHEIGHT), heights[choice - 1] - 40);
    EXPECT_EQ(GetProp(1, PR_SHOWN), 1);
    EXPECT_EQ(GetProp(1, PR_STYLE), 120);
    EXPECT_EQ(CaptionTable[1], "Main Form");

    for (const Expected& e : ExpectedObjects()) {
        SCOPED_TRACE(std::string(e.name) + " " + std::to_string(e.handle));
        // The program's own view of its record and the toolkit's view agree.
        ASSERT_EQ(RecordGetProp(e.record, e.size, PR_HANDLE), e.handle);
        // The handle was asserted just before, so a wrong one ends the test instead of indexing
        // the table. The record is compared by address: the toolkit must point at the program's
        // own array.
        EXPECT_EQ(ObjectTable[e.handle].record, e.record);
        EXPECT_EQ(ObjectTable[e.handle].sizeBytes, e.size);
        EXPECT_EQ(GetProp(e.handle, PR_TYPE), e.type);
        EXPECT_EQ(GetProp(e.handle, PR_PARENT), e.parent);
        EXPECT_EQ(GetProp(e.handle, PR_VISIBLE), 1);
        EXPECT_EQ(GetProp(e.handle, PR_SHOWN), e.type == OT_FORM ? 1 : 0);
        EXPECT_EQ(GetProp(e.handle, PR_LEFT), e.left);
        EXPECT_EQ(GetProp(e.handle, PR_TOP), e.top);
        EXPECT_EQ(GetProp(e.handle, PR_WIDTH), e.width);
        EXPECT_EQ(GetProp(e.handle, PR_HEIGHT), e.height);
        EXPECT_EQ(CaptionTable[e.handle], e.caption);
    }
    // The desktop and the sixteen listed objects fill handles 1 to 17 without a gap.
    EXPECT_EQ(FindFreeHandle(), 18);

    // Back to front: a form later in the list lies over the earlier ones.
    const ObjectHandle formOrder[] = {1, 2, 6, 8, 13};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(FormList[i], formOrder[i]) << i;
    for (int i = 5; i < OBJECT_TABLE_ENTRIES; ++i) EXPECT_EQ(FormList[i], 0) << i;
    // Building alone neither activates a form nor gives the focus.
    EXPECT_EQ(ActiveForm, 0);
    EXPECT_EQ(FocusHandle, 0);

    // The program's own settings, read back from its records.
    EXPECT_EQ(RecordGetProp(ScrollBarRecord, PR_ORIENTATION), 1);
    EXPECT_EQ(RecordGetProp(ScrollBarRecord, PR_MIN), 1);
    EXPECT_EQ(RecordGetProp(ScrollBarRecord, PR_MAX), 10);
    EXPECT_EQ(RecordGetProp(ScrollBarRecord, PR_PAGE), 1);
    EXPECT_EQ(RecordGetProp(ScrollBarRecord, PR_VALUE), 0);
    EXPECT_EQ(RecordGetProp(ListBoxRecord, PR_COLUMNS), 1);
    EXPECT_EQ(RecordGetProp(TextBoxRecord, PR_SCROLLBARS), 3);
    EXPECT_EQ(RecordGetProp(LabelRecord, PR_STYLE), 0);

    // The default colours the program set reached the records.
    EXPECT_EQ(RecordGetPropLong(ListFormRecord, PR_FACECOLOR), 0x808080);
    EXPECT_EQ(RecordGetPropLong(ListFormRecord, PR_LIGHTCOLOR), 0xFFFFFF);
    EXPECT_EQ(RecordGetPropLong(ListFormRecord, PR_DARKCOLOR), 0x3C3C3C);
    // A check box keeps in its light colour the value that a form keeps in its dark one.
    EXPECT_EQ(RecordGetPropLong(CheckBoxRecord[0], PR_LIGHTCOLOR), 0x3C3C3C);
    EXPECT_EQ(RecordGetPropLong(TextBoxRecord, PR_FACECOLOR), 0x808080);
}

// The choices index the five-entry size arrays as choice - 1, so a new value here needs a new
// entry in both.
INSTANTIATE_TEST_SUITE_P(EveryResolution, DemoObjectsTest, ::testing::Values(1, 2, 3, 4, 5));

TEST(DemoSetUp, ToolkitSettings) {
    CoreReset();
    // Cleared first so that the 20 below can only come from DemoSetUpToolkit.
    TitleHeight = 0;
    DemoSetUpToolkit();
    EXPECT_EQ(TitleHeight, 20);
    EXPECT_EQ(ColourActiveTitle, 0x0000FF);
    EXPECT_EQ(ColourFace, 0x808080);
    EXPECT_EQ(ColourHighlight, 0xFFFFFF);
    EXPECT_EQ(ColourShadow, 0x3C3C3C);
    EXPECT_EQ(ColourFieldFace, 0x808080);
    EXPECT_EQ(ColourGlyph, 0);
}

}  // namespace
