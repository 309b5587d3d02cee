// Forms and controls as creation leaves them: the desktop's settings, the
// defaults and presets of each type, the stacking order and the captions.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

#include "core/objects.h"
#include "core/forms.h"
#include "core/globals.h"

namespace {

// Distinct default colours, so each record field shows which global it took.
constexpr int32_t kFace = 0x101010, kHighlight = 0x202020, kShadow = 0x303030, kField = 0x404040;

// Each test starts from a reset core with the four distinct colours in the globals, creates a
// desktop and then forms or controls in caller-owned byte arrays, and reads the result back by
// handle or straight from the record. The screen size is not set here, so a test sets ScreenWidth
// and ScreenHeight before its first CreateForm, which takes the desktop's size from them.
class CreationTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoreReset();
        ColourFace = kFace;
        ColourHighlight = kHighlight;
        ColourShadow = kShadow;
        ColourFieldFace = kField;
        ColourActiveTitle = 0x0000FF;
    }
    // The records belong to the fixture rather than to the toolkit, so they stay in place for the
    // whole test while handles refer to them.
    uint8_t desktop[FORM_RECORD_MIN_BYTES] = {};
    uint8_t form[FORM_RECORD_MIN_BYTES] = {};
};

TEST_F(CreationTest, DesktopCoversTheScreenWhateverGeometryIsPassed) {
    struct Case {
        int16_t screenWidth, screenHeight, titleHeight;
        int16_t left, top, width, height;
    };
    // The passed geometry runs from all zeros through a plausible rectangle to negative and
    // extreme values; none of it may reach the record.
    const Case cases[] = {
        {640, 480, 20, 0, 0, 0, 0},
        {1280, 1024, 20, 10, 20, 300, 400},
        {320, 240, 16, -5, -7, 32767, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenWidth);
        // SetUp ran only once for the whole table, so each round resets again; otherwise the
        // second desktop would not get handle 1.
        CoreReset();
        ScreenWidth = c.screenWidth;
        ScreenHeight = c.screenHeight;
        TitleHeight = c.titleHeight;
        // With a non-zero face global, the zero face colour expected below cannot have been copied
        // from it.
        ColourFace = kFace;
        std::memset(desktop, 0, sizeof desktop);
        CreateForm(desktop, -1, c.left, c.top, c.width, c.height, "Main Form");

        // An assertion that stops the test, because everything after it reads through handle 1.
        ASSERT_EQ(RecordGetProp(desktop, PR_HANDLE), 1);
        EXPECT_EQ(GetProp(1, PR_TYPE), OT_FORM);
        EXPECT_EQ(GetProp(1, PR_VISIBLE), -1);
        EXPECT_EQ(GetProp(1, PR_SHOWN), -1);
        EXPECT_EQ(GetProp(1, PR_PARENT), 0);
        EXPECT_EQ(GetProp(1, PR_LEFT), 0);
        EXPECT_EQ(GetProp(1, PR_TOP), 0);
        EXPECT_EQ(GetProp(1, PR_WIDTH), c.screenWidth);
        EXPECT_EQ(GetProp(1, PR_HEIGHT), c.screenHeight);
        EXPECT_EQ(GetProp(1, PR_RESTORELEFT), 1);
        EXPECT_EQ(GetProp(1, PR_RESTORETOP), c.titleHeight);
        // The restore rectangle is inset by one pixel at the left and right and one title height
        // at the top and bottom: 640 x 480 with a title of 20 gives 638 x 440, and 320 x 240 with
        // 16 gives 318 x 208.
        EXPECT_EQ(GetProp(1, PR_RESTOREWIDTH), c.screenWidth - 2);
        EXPECT_EQ(GetProp(1, PR_RESTOREHEIGHT), c.screenHeight - 2 * c.titleHeight);
        EXPECT_EQ(GetProp(1, PR_STYLE), 120);
        EXPECT_EQ(GetProp(1, PR_WINSTATE), WS_MAXIMIZED);
        for (int16_t colour : {PR_TEXTCOLOR, PR_FACECOLOR, PR_LIGHTCOLOR, PR_DARKCOLOR}) {
            EXPECT_EQ(GetPropLong(1, colour), 0) << colour;
        }
        EXPECT_EQ(CaptionTable[1], "Main Form");
        EXPECT_EQ(FormList[0], 1);
        EXPECT_EQ(FormList[1], 0);
    }
}

TEST_F(CreationTest, OrdinaryFormTakesItsGeometryAndTheDefaultColours) {
    ScreenWidth = 800;
    ScreenHeight = 600;
    // The desktop takes handle 1 first, so the forms created in the loop are ordinary ones with
    // parent 1.
    CreateForm(desktop, 1, 0, 0, 0, 0, "Main Form");
    // The visible argument is stored as given, not normalised to 0 or -1, and PR_SHOWN starts as a
    // copy of it.
    for (int16_t visible : {1, 0, -1}) {
        SCOPED_TRACE(visible);
        std::memset(form, 0xAB, sizeof form);  // creation clears whatever was there
        CreateForm(form, visible, 30, -40, 210, 225, "Form");
        const ObjectHandle h = RecordGetProp(form, PR_HANDLE);
        ASSERT_GE(h, 2);
        EXPECT_EQ(GetProp(h, PR_TYPE), OT_FORM);
        EXPECT_EQ(GetProp(h, PR_VISIBLE), visible);
        EXPECT_EQ(GetProp(h, PR_SHOWN), visible);
        EXPECT_EQ(GetProp(h, PR_PARENT), 1);
        EXPECT_EQ(GetProp(h, PR_LEFT), 30);
        EXPECT_EQ(GetProp(h, PR_TOP), -40);
        EXPECT_EQ(GetProp(h, PR_WIDTH), 210);
        EXPECT_EQ(GetProp(h, PR_HEIGHT), 225);
        EXPECT_EQ(GetProp(h, PR_STYLE), 0);
        EXPECT_EQ(GetProp(h, PR_WINSTATE), WS_NORMAL);
        EXPECT_EQ(GetPropLong(h, PR_TEXTCOLOR), 0);
        EXPECT_EQ(GetPropLong(h, PR_FACECOLOR), kFace);
        EXPECT_EQ(GetPropLong(h, PR_LIGHTCOLOR), kHighlight);
        EXPECT_EQ(GetPropLong(h, PR_DARKCOLOR), kShadow);
        // Raw offsets that creation must zero; a word it missed would still hold the 0xABAB fill
        // and read as non-zero.
        for (int16_t offset : {18, 20, 22, 24, 44, 80, 90, 92, 94, 96}) {
            EXPECT_EQ(GetProp(h, offset), 0) << offset;
        }
        // With no controls in between, handles and list positions advance together: form 2 is at
        // index 1 and the 0 after it ends the list.
        EXPECT_EQ(FormList[h - 1], h);
        EXPECT_EQ(FormList[h], 0);
        EXPECT_EQ(CaptionTable[h], "Form");
    }
    // The three rounds reuse one record without a reset, yet each creation takes a new handle, 2,
    // 3 and then 4, and the record keeps the last.
    EXPECT_EQ(RecordGetProp(form, PR_HANDLE), 4);
    // The colours were copied: a later change of the globals leaves the form alone.
    ColourFace = 0x999999;
    EXPECT_EQ(GetPropLong(4, PR_FACECOLOR), kFace);
    // Creating a form neither activates it nor gives it the focus.
    EXPECT_EQ(ActiveForm, 0);
    EXPECT_EQ(FocusHandle, 0);
}

TEST_F(CreationTest, ControlDefaultsAndPresetsByType) {
    struct Case {
        int16_t type;
        int32_t face, light, dark;
        int32_t at90;  // the 32-bit value at offsets 90 to 93
    };
    // Only buttons and scroll bars take highlight as light and shadow as dark; the other types
    // swap the two. Text and list boxes also take the field face and start with 1 at offset 90.
    // The row order matters, since the handle expected below is 3 plus the row index.
    const Case cases[] = {
        {OT_BUTTON, kFace, kHighlight, kShadow, 0},    {OT_SCROLLBAR, kFace, kHighlight, kShadow, 0},
        {OT_TEXTBOX, kField, kShadow, kHighlight, 1},  {OT_LISTBOX, kField, kShadow, kHighlight, 1},
        {OT_LABEL, kFace, kShadow, kHighlight, 0},     {OT_CHECKBOX, kFace, kShadow, kHighlight, 0},
        {OT_OPTIONBOX, kFace, kShadow, kHighlight, 0},
    };
    ScreenWidth = 640;
    ScreenHeight = 480;
    CreateForm(desktop, 1, 0, 0, 0, 0, "Main Form");
    CreateForm(form, 1, 10, 10, 250, 250, "Form");
    uint8_t controls[std::size(cases)][PROPERTY_RECORD_BYTES];
    std::memset(controls, 0xCD, sizeof controls);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        uint8_t* control = controls[i];
        SCOPED_TRACE(c.type);
        CreateControl(control, PROPERTY_RECORD_BYTES, form, c.type, 1, 5, -6, 70, 80, "Caption");
        const ObjectHandle h = RecordGetProp(control, PROPERTY_RECORD_BYTES, PR_HANDLE);
        // Desktop and form hold 1 and 2, so the button in row 0 gets 3 and the option box in row 6
        // gets 9.
        ASSERT_EQ(h, static_cast<ObjectHandle>(3 + i));
        EXPECT_EQ(GetProp(h, PR_TYPE), c.type);
        EXPECT_EQ(GetProp(h, PR_VISIBLE), 1);
        // Unlike a form, a control created visible is not yet shown; its PR_SHOWN stays 0 until it
        // is laid out.
        EXPECT_EQ(GetProp(h, PR_SHOWN), 0);
        EXPECT_EQ(GetProp(h, PR_PARENT), 2);
        EXPECT_EQ(GetProp(h, PR_LEFT), 5);
        EXPECT_EQ(GetProp(h, PR_TOP), -6);
        EXPECT_EQ(GetProp(h, PR_WIDTH), 70);
        EXPECT_EQ(GetProp(h, PR_HEIGHT), 80);
        EXPECT_EQ(GetProp(h, PR_STYLE), 0);
        EXPECT_EQ(GetPropLong(h, PR_TEXTCOLOR), 0);
        EXPECT_EQ(GetPropLong(h, PR_FACECOLOR), c.face);
        EXPECT_EQ(GetPropLong(h, PR_LIGHTCOLOR), c.light);
        EXPECT_EQ(GetPropLong(h, PR_DARKCOLOR), c.dark);
        EXPECT_EQ(GetPropLong(h, 90), c.at90);
        // The same preset read as a 16-bit property: the 1 sits in the low word, and the word at
        // 92 stays 0.
        EXPECT_EQ(GetProp(h, PR_COLUMNS), c.at90);
        EXPECT_EQ(GetProp(h, 92), 0);
        for (int16_t offset : {18, 20, 22, 24, 44, 64, 78, 80, 82, 84, 86, 88, 94, 96, 98, 100}) {
            EXPECT_EQ(GetProp(h, offset), 0) << offset;
        }
        EXPECT_EQ(CaptionTable[h], "Caption");
    }
    // Controls never join the stacking order.
    EXPECT_EQ(FormList[2], 0);
}

TEST_F(CreationTest, ParentHandleComesFromTheRegisteredParentRecord) {
    ScreenWidth = 640;
    ScreenHeight = 480;
    CreateForm(desktop, 1, 0, 0, 0, 0, "Main Form");
    CreateForm(form, 1, 10, 10, 250, 250, "Form");
    uint8_t outer[BUTTON_RECORD_MIN_BYTES] = {}, inner[BUTTON_RECORD_MIN_BYTES] = {};
    CreateControl(outer, form, OT_LABEL, 1, 0, 0, 10, 10, "outer");
    CreateControl(inner, outer, OT_BUTTON, 1, 0, 0, 5, 5, "inner");
    // Outer is a label with handle 3, so a control can be the parent of another and the parent
    // need not be a form.
    EXPECT_EQ(RecordGetProp(inner, PR_PARENT), 3);

    // A record the table does not know gives no parent, whatever its first word says.
    uint8_t stranger[PROPERTY_RECORD_BYTES] = {};
    // Gives the unregistered record the handle of a real form, so a lookup that trusted the first
    // word would wrongly report parent 2.
    RecordSetProp(stranger, PR_HANDLE, 2);
    uint8_t orphans[2][BUTTON_RECORD_MIN_BYTES] = {};
    CreateControl(orphans[0], stranger, OT_BUTTON, 1, 0, 0, 5, 5, "");
    CreateControl(orphans[1], nullptr, OT_BUTTON, 1, 0, 0, 5, 5, "");
    for (auto& orphan : orphans) EXPECT_EQ(RecordGetProp(orphan, PR_PARENT), 0);
    // Controls without a parent are still registered: after desktop, form, outer and inner, they
    // take handles 5 and 6.
    EXPECT_EQ(RecordGetProp(orphans[1], PR_HANDLE), 6);
}

TEST_F(CreationTest, FormListHoldsFormsInCreationOrderAmongControls) {
    ScreenWidth = 640;
    ScreenHeight = 480;
    uint8_t forms[5][FORM_RECORD_MIN_BYTES] = {};
    uint8_t controls[12][CHECKBOX_RECORD_MIN_BYTES] = {};
    // Controls after each form so the forms get handles 1, 2, 6, 8, 13.
    const int controlsAfter[5] = {0, 3, 1, 4, 4};
    // Runs on across the forms, so the counts above must not add up to more than the 12 control
    // records; 0 + 3 + 1 + 4 + 4 uses them exactly.
    int next = 0;
    for (int f = 0; f < 5; ++f) {
        CreateForm(forms[f], 1, 10, 10, 100, 100, "F");
        for (int c = 0; c < controlsAfter[f]; ++c) {
            CreateControl(controls[next++], forms[f], OT_CHECKBOX, 1, 1, 1, 10, 10, "C");
        }
    }
    // Handles come from one sequence shared by forms and controls: form 2 is followed by controls
    // 3 to 5, so the next form is 6, control 7 makes the next 8, and controls 9 to 12 make the
    // last 13.
    const ObjectHandle expected[] = {1, 2, 6, 8, 13};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(FormList[i], expected[i]) << i;
    // The rest of the list must be zero, so the controls' handles appear nowhere in it.
    for (int i = 5; i < OBJECT_TABLE_ENTRIES; ++i) EXPECT_EQ(FormList[i], 0) << i;
}

}  // namespace
