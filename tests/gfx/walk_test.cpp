// The painting walk over the demonstration's own objects at 640 x 480 x 32:
// the first frame, form by form, as those objects must look, the layout it
// leaves for hit testing, a walk with nothing marked, stacking, clipping and
// minimized forms.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/forms.h"
#include "core/globals.h"
#include "core/hierarchy.h"
#include "core/objects.h"
#include "demo/demo.h"
#include "gfx/paint.h"
#include "gfx/paint_scene.h"
#include "platform/machine.h"
#include "xms/xms.h"

namespace {

constexpr ColourValue kFace = 0x808080, kHighlight = 0xFFFFFF, kShadow = 0x3C3C3C, kField = 0x808080;

std::string Padded(const std::string& text, size_t count) {
    std::string cell = text.substr(0, count);
    cell.resize(count, ' ');
    return cell;
}

// The demonstration as its start-up leaves it before the first pass: mode
// set, extended memory, the seventeen objects and their line stores.
class DemoWalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestReset();
        DemoSetUpToolkit();
        ScreenWidth = 640;
        ScreenHeight = 480;
        int16_t w = 640, h = 480, bits = 32;
        SetGraphicsMode(w, h, bits);
        XmsDetect();
        BuildDemoObjects();
        DemoCreateLineStores();
    }

    static ::testing::AssertionResult Matches(const Expected& want) {
        return ScreenMatches({want.left(), want.top(), want.width(), want.height()},
                             [&want](int x, int y) { return PackColour(32, want.At(x, y)); });
    }

    // A demonstration form (PR_TEXTCOLOR 0, inactive): body, bar, caption,
    // the buttons of style 0 and the grip.
    static void ExpectForm(Expected& want, int x, int y, int w, int h, const std::string& caption) {
        const int right = x + w, bottom = y + h;
        want.Bevel(x, y, right, bottom, kHighlight, kFace, kShadow);
        want.Bevel(x, y, right, y + 20, kHighlight, kShadow, kShadow);
        want.Text(x + 3, y + 3, caption, 0, kShadow);
        want.GlyphButton(right - 18, y + 2, 16, GlyphClose, kHighlight, kFace, 0, kShadow);
        want.GlyphButton(right - 38, y + 2, 16, GlyphMaximize, kHighlight, kFace, 0, kShadow);
        want.GlyphButton(right - 56, y + 2, 16, GlyphMinimize, kHighlight, kFace, 0, kShadow);
        want.GlyphButton(right - 8, bottom - 8, 8, GlyphGrip, kHighlight, kFace, 0, kShadow);
    }

    // The list box at (13, 31), one item a row, the first cell selected (the
    // cursor's 0, 0 are drawn as 1, 1).
    static void ExpectListItems(Expected& want) {
        want.Frame(13, 31, 213, 231, kShadow, kHighlight);
        for (int m = 0; m < 12; ++m) {
            const std::string item = Padded(std::to_string(m + 1) + "Line", 7);
            const bool selected = m == 0;
            want.Text(15, 33 + 16 * m, item, selected ? kField : 0, selected ? 0 : kField);
        }
    }

    std::vector<uint8_t> Screen() const {
        const uint8_t* video = MachineVideoMemory();
        return {video, video + 640 * 480 * 4};
    }
};

TEST_F(DemoWalkTest, FirstFrameAtThePixelsTheRulesFix) {
    PaintAllForms();

    // The desktop's title bar above the list form: colours 0 but for the
    // bar, inactive, its close button the only one.
    Expected desktop(0, 0, 640, 10, 0);
    desktop.Bevel(0, 0, 640, 20, kHighlight, kShadow, kShadow);
    desktop.Text(3, 3, "Main Form", 0, kShadow);
    desktop.GlyphButton(622, 2, 16, GlyphClose, kHighlight, kFace, 0, kShadow);
    EXPECT_TRUE(Matches(desktop));

    // The option form, on top, whole: four sunken option boxes, all clear,
    // their captions in the box (89, y + 2)-(181, y + 18): y = R(y + 2.5).
    Expected option(70, 70, 211, 226, 0);
    ExpectForm(option, 70, 70, 210, 225, "Option Box Demonstration");
    for (int i = 0; i < 4; ++i) {
        const int y = 91 + (i == 0 ? 0 : i == 1 ? 24 : i == 2 ? 49 : 74);
        option.Bevel(73, y, 183, y + 20, kShadow, kFace, kHighlight);
        option.Bevel(76, y + 3, 86, y + 13, kShadow, kFace, kHighlight);
        const int captionY = (y + 2) % 2 == 0 ? y + 2 : y + 3;  // R(y + 2.5): halves to even
        option.Text(89, captionY, "Option Box" + std::to_string(i + 1), 0, kFace);
    }
    EXPECT_TRUE(Matches(option));

    // What the text form leaves of the list form: the corner of its title
    // bar with the caption's first cells, its close button, and the list
    // box's left strip with the items' first characters.
    Expected listCorner(10, 10, 20, 21, 0);
    listCorner.Bevel(10, 10, 260, 260, kHighlight, kFace, kShadow);
    listCorner.Bevel(10, 10, 260, 30, kHighlight, kShadow, kShadow);
    listCorner.Text(13, 13, "List Box Demonstration", 0, kShadow);
    EXPECT_TRUE(Matches(listCorner));
    Expected listClose(241, 11, 19, 19, kShadow);  // inside the inactive title bar
    listClose.GlyphButton(242, 12, 16, GlyphClose, kHighlight, kFace, 0, kShadow);
    EXPECT_TRUE(Matches(listClose));
    Expected items(11, 31, 19, 204, kFace);
    ExpectListItems(items);
    EXPECT_TRUE(Matches(items));

    // The text box's left strip beside the check form: frame, empty rows of
    // spaces, the cursor cell's "_" inverted at (35, 53), the horizontal
    // bar's left button and the start of its thumb (n = 39 at p = 1).
    Expected text(31, 51, 19, 204, kFace);
    text.Frame(33, 51, 222, 240, kShadow, kHighlight);
    for (int r = 0; r < 11; ++r) text.Text(35, 53 + 16 * r, std::string(23, ' '), 0, kField);
    text.Text(35, 53, "_", kField, 0);
    text.Bevel(43, 241, 213, 251, kShadow, kShadow, kHighlight);
    text.GlyphButton(33, 241, 10, GlyphArrowLeft, kHighlight, kFace, 0, kShadow);
    text.Bevel(44, 241, 83, 250, kHighlight, kFace, kShadow);
    EXPECT_TRUE(Matches(text));

    // The scroll bar, under the text form, was clamped into its range all the same.
    EXPECT_EQ(RecordGetProp(ScrollBarRecord, PR_VALUE), 1);
}

TEST_F(DemoWalkTest, ListFormBroughtToTheFrontAndRepainted) {
    PaintAllForms();
    BringToFront(2);
    MarkForRepaint(1);
    PaintAllForms();

    Expected list(10, 10, 251, 251, 0);
    ExpectForm(list, 10, 10, 250, 250, "List Box Demonstration");
    // Scroll bar at (222, 31), 10 x 200, 1 to 10, page 1, value 1: t = 176,
    // r = 10 / 176, n = R(17.6 + 2) = 20, p = 1.
    list.Bevel(222, 41, 232, 221, kShadow, kShadow, kHighlight);
    list.GlyphButton(222, 31, 10, GlyphArrowUp, kHighlight, kFace, 0, kShadow);
    list.GlyphButton(222, 221, 10, GlyphArrowDown, kHighlight, kFace, 0, kShadow);
    list.Bevel(222, 42, 231, 62, kHighlight, kFace, kShadow);
    // The label below the list box: a sunken box, no caption.
    list.Bevel(12, 235, 72, 255, kShadow, kFace, kHighlight);
    ExpectListItems(list);
    EXPECT_TRUE(Matches(list));
}

TEST_F(DemoWalkTest, FirstWalkLaysOutEveryControlForHitTesting) {
    for (ObjectHandle h = 1; h <= 17; ++h) EXPECT_EQ(GetProp(h, PR_PAINTED), 0) << h;
    EXPECT_EQ(HitTest(20, 100), 2);  // not laid out yet: the form itself
    PaintAllForms();
    for (ObjectHandle h = 1; h <= 17; ++h) EXPECT_EQ(GetProp(h, PR_PAINTED), 1) << h;
    for (ObjectHandle h : {3, 4, 5, 7, 9, 17}) EXPECT_EQ(GetProp(h, PR_SHOWN), 1) << h;
    EXPECT_EQ(RecordGetProp(ListBoxRecord, PR_ABSLEFT), 13);
    EXPECT_EQ(RecordGetProp(ListBoxRecord, PR_ABSTOP), 31);

    EXPECT_EQ(HitTest(20, 100), 5);   // the list box, where no other form covers it
    EXPECT_EQ(HitTest(20, 20), 2);    // the list form's title bar
    EXPECT_EQ(HitTest(0, 0), 0);
    EXPECT_EQ(HitTest(100, 100), 14); // the first option box, on the topmost form
    EXPECT_EQ(HitTest(260, 150), 13); // the option form outside its boxes

    // Every walk ends on the whole screen as the clip.
    EXPECT_EQ(GraphicsState.ClipLeft, 0);
    EXPECT_EQ(GraphicsState.ClipTop, 0);
    EXPECT_EQ(GraphicsState.ClipRight, 640);
    EXPECT_EQ(GraphicsState.ClipBottom, 480);
}

TEST_F(DemoWalkTest, WalkWithNothingMarkedWritesNothing) {
    PaintAllForms();
    RepaintPending = 0;
    const std::vector<uint8_t> before = Screen();
    const uint32_t windowCalls = MachineWindowCallCount();
    PaintAllForms();
    EXPECT_EQ(MachineWindowCallCount(), windowCalls);
    EXPECT_TRUE(Screen() == before);
    EXPECT_EQ(RepaintPending, 0);
}

// A marked object of a lower form is drawn inside its form, and the forms
// above it that it lies under are drawn again: the screen is the first frame.
TEST_F(DemoWalkTest, MarkedObjectOfALowerFormStaysBehindTheFormsAbove) {
    PaintAllForms();
    const std::vector<uint8_t> firstFrame = Screen();
    // Row 4 of the list box lies under the text, check and option forms.
    MarkForRepaint(5);
    PaintAllForms();
    EXPECT_TRUE(Screen() == firstFrame);
    for (ObjectHandle form : {6, 8, 13}) EXPECT_EQ(GetProp(form, PR_PAINTED), 1) << form;
}

TEST_F(DemoWalkTest, EachFormIsClippedToItsRectangle) {
    PaintAllForms();
    // A button reaching past the check form's right edge at x = 260,
    // repainted with its form, now in front of the option form.
    uint8_t wide[PROPERTY_RECORD_BYTES] = {};
    CreateControl(wide, sizeof wide, CheckFormRecord, OT_BUTTON, 1, 150, 100, 300, 20, "");
    SetPropLong(18, PR_FACECOLOR, 0x00FF00);
    BringToFront(8);
    MarkForRepaint(8);
    PaintAllForms();
    // Drawn over the option form, which is not marked, up to the column at
    // left + width; beyond it the option form's face stays.
    EXPECT_EQ(ScreenPixel(260, 180), PackColour(32, 0x00FF00));
    EXPECT_EQ(ScreenPixel(261, 180), PackColour(32, kFace));
}

TEST_F(DemoWalkTest, OverlappingSiblingsPaintInHandleOrder) {
    // Two buttons on the option form, the later one over the earlier.
    uint8_t low[PROPERTY_RECORD_BYTES] = {}, high[PROPERTY_RECORD_BYTES] = {};
    CreateControl(low, sizeof low, OptionFormRecord, OT_BUTTON, 1, 120, 120, 40, 40, "");
    CreateControl(high, sizeof high, OptionFormRecord, OT_BUTTON, 1, 140, 140, 40, 40, "");
    SetPropLong(18, PR_FACECOLOR, 0x00FF00);
    SetPropLong(19, PR_FACECOLOR, 0xFF0000);
    PaintAllForms();
    EXPECT_EQ(ScreenPixel(72 + 150, 90 + 150), PackColour(32, 0xFF0000));
    EXPECT_EQ(ScreenPixel(72 + 130, 90 + 130), PackColour(32, 0x00FF00));
    EXPECT_EQ(HitTest(72 + 150, 90 + 150), 19);
}

TEST_F(DemoWalkTest, MinimizedFormSkipsItsControls) {
    PaintAllForms();
    // The list form as minimizing leaves it: a bar at the bottom, not shown.
    SetProp(2, PR_WINSTATE, WS_MINIMIZED);
    SetProp(2, PR_LEFT, 0);
    SetProp(2, PR_TOP, 460);
    SetProp(2, PR_WIDTH, 100);
    SetProp(2, PR_HEIGHT, 20);
    SetProp(2, PR_SHOWN, 0);
    MarkForRepaint(1);
    PaintAllForms();

    for (ObjectHandle h : {3, 4, 5}) EXPECT_EQ(GetProp(h, PR_PAINTED), 0) << h;  // neither drawn nor laid out
    EXPECT_EQ(RecordGetProp(ListBoxRecord, PR_ABSLEFT), 13);
    EXPECT_EQ(RecordGetProp(ListBoxRecord, PR_ABSTOP), 31);
    Expected bar(0, 460, 101, 20, 0);
    bar.Bevel(0, 460, 100, 480, kHighlight, kFace, kShadow);
    bar.Bevel(0, 460, 100, 480, kHighlight, kShadow, kShadow);
    bar.Text(3, 463, "List Box Demonstration", 0, kShadow);
    bar.GlyphButton(82, 462, 16, GlyphClose, kHighlight, kFace, 0, kShadow);
    bar.GlyphButton(62, 462, 16, GlyphRestore, kHighlight, kFace, 0, kShadow);
    EXPECT_TRUE(Matches(bar));
    EXPECT_EQ(HitTest(20, 100), 1);  // where the list box was: the desktop now
}

}  // namespace
