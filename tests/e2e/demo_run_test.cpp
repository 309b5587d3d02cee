// The demonstration through its real loop: what a person's presses and keys
// do to the screen and the records, pass by pass.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "gfx/glyph_pictures.h"
#include "support/form_list.h"
#include "support/scratch_directory.h"
#include "tests/e2e/demo_run.h"

namespace {

using Handles = std::vector<ObjectHandle>;

// ---- Start-up and idle passes ------------------------------------------------------------

TEST_F(DemoRunTest, TheFirstPassActivatesTheDesktopAndDrawsEverythingAroundThePointer) {
    EXPECT_EQ(ActiveForm, 1);
    EXPECT_EQ(FocusHandle, 0);
    EXPECT_TRUE(running);
    for (ObjectHandle h = 1; h <= 17; ++h) EXPECT_EQ(GetProp(h, PR_PAINTED), 1) << "object " << h;
    EXPECT_EQ(CursorDrawn, 1);
    // The pointer went up over the text screen's black, over a form and
    // over no object at all (the screen's corner); what it covers now must
    // be what was painted there, so moving it away shows that.
    for (int at : {150, 0}) {
        SCOPED_TRACE("pointer at " + std::to_string(at));
        Start(at, at);
        MoveTo(600, 400);
        Pass();
        const std::vector<uint32_t> uncovered = Region(at, at, CURSOR_SIZE, CURSOR_SIZE);
        MarkForRepaint(1);
        Pass();
        EXPECT_EQ(uncovered, Region(at, at, CURSOR_SIZE, CURSOR_SIZE));
    }
}

// Nothing marked: nothing drawn, and the pointer neither taken off nor put
// back (a pixel of its image changed by hand stays as it is).
TEST_F(DemoRunTest, APassWithNothingMarkedLeavesTheScreenAlone) {
    SetVideoPixel(CursorAtX, CursorAtY, 0x123456);
    const std::vector<uint32_t> before = Region(0, 0, 640, 480);
    Pass(5);
    EXPECT_TRUE(Region(0, 0, 640, 480) == before);
    EXPECT_EQ(ScreenPixel(CursorAtX, CursorAtY), 0x123456u);
}

// ---- Focus and activation -----------------------------------------------------------------


TEST_F(DemoRunTest, APressOnACheckBoxOfAnInactiveFormActivatesAndRaisesItAndTheClickTogglesIt) {
    ASSERT_EQ(TitleColour(kCheckForm), kInactiveTitle);
    // Where the option form's title bar lies over the check form.
    ASSERT_EQ(ScreenPixel(100, 89), kInactiveTitle);
    MoveTo(60, 88);  // check box 1, left of the option form above it, below its indicator
    Pass();
    Press();
    Pass();
    EXPECT_EQ(FocusHandle, kCheckBox1);
    EXPECT_EQ(ActiveForm, kCheckForm);
    EXPECT_EQ(FormListPrefix(), (Handles{1, 2, 6, 13, 8}));
    EXPECT_EQ(TitleColour(kCheckForm), kActiveTitle);
    // Raised: check box 1's face now covers the option form's title bar.
    EXPECT_EQ(ScreenPixel(100, 89), 0x808080u);
    EXPECT_FALSE(ShowsMark(kCheckBox1));

    Release();
    Pass();
    EXPECT_EQ(GetProp(kCheckBox1, PR_VALUE), -1);
    MoveTo(600, 400);
    Pass();
    EXPECT_TRUE(ShowsMark(kCheckBox1));
    EXPECT_FALSE(ShowsMark(kCheckBox1 + 1));
}

// The focus moves to the desktop, but the check form stays the active one:
// no activation changes. The lit title bar is the focused form's all the
// same, so it moves to the desktop, and back with a press in the check form.
TEST_F(DemoRunTest, APressOnTheDesktopFocusesItAndKeepsTheActiveForm) {
    Click(60, 88);
    ASSERT_EQ(TitleColour(kCheckForm), kActiveTitle);
    ASSERT_EQ(TitleColour(kDesktop), kInactiveTitle);
    Click(600, 400);
    EXPECT_EQ(FocusHandle, kDesktop);
    EXPECT_EQ(ActiveForm, kCheckForm);
    EXPECT_EQ(FormListPrefix(), (Handles{1, 2, 6, 13, 8}));
    EXPECT_EQ(TitleColour(kCheckForm), kInactiveTitle);
    EXPECT_EQ(TitleColour(kDesktop), kActiveTitle);
    Click(60, 112);  // check box 2, in the form that is still the active one
    EXPECT_EQ(TitleColour(kCheckForm), kActiveTitle);
    EXPECT_EQ(TitleColour(kDesktop), kInactiveTitle);
}

// A button is redrawn on release under the pointer that released it: the
// pointer is lifted off for that paint as for any other.
TEST_F(DemoRunTest, AButtonRedrawnUnderThePointerLeavesNoStalePatchBehind) {
    static uint8_t buttonRecord[PROPERTY_RECORD_BYTES];
    CreateControl(buttonRecord, CheckFormRecord, OT_BUTTON, 1, 110, 100, 80, 30, "OK");
    const ObjectHandle button = RecordGetProp(buttonRecord, PR_HANDLE);
    Click(60, 88);  // the check form to the front; the button is laid out and drawn
    Click(170, 180);
    ASSERT_EQ(FocusHandle, button);
    MoveTo(600, 400);
    Pass();
    const std::vector<uint32_t> shown = Region(160, 170, 40, 40);
    MarkForRepaint(1);
    Pass();
    EXPECT_EQ(shown, Region(160, 170, 40, 40));
}

TEST_F(DemoRunTest, ASecondPressOnTheFocusedObjectRepaintsNothing) {
    MoveTo(250, 150);  // the option form, off its boxes
    Pass();
    Press();
    Pass();
    Release();
    Pass();
    ASSERT_EQ(FocusHandle, kOptionForm);
    SetVideoPixel(CursorAtX, CursorAtY, 0x123456);
    const std::vector<uint32_t> before = Region(0, 0, 640, 480);
    Press();
    Pass();
    Release();
    Pass();
    EXPECT_TRUE(Region(0, 0, 640, 480) == before);
}

// ---- Keys -------------------------------------------------------------------------------------

TEST_F(DemoRunTest, EscapeEndsTheLoopOnlyAfterAPress) {
    Key(kScanEscape, 0x1B);
    EXPECT_TRUE(running) << "nothing has the focus: the key is drained and lost";
    Click(600, 400);
    KeyDown(kScanEscape, 0x1B);
    Pass();
    EXPECT_FALSE(running);
}

TEST_F(DemoRunTest, AHeldKeyTypesOnceAtOnceThenRepeatsAfterHalfASecondOncePerClockTick) {
    Click(40, 56);  // the text box's first line, left of the forms above it
    ASSERT_EQ(FocusHandle, kTextBox);
    KeyDown(kScanA, 'a');
    Pass();
    EXPECT_EQ(Line(kTextBox, 1), "a");
    for (int pass = 0; pass < 40; ++pass) {
        AdvanceSeconds(0.01);
        Pass();
    }
    EXPECT_EQ(Line(kTextBox, 1), "a") << "no repeat within half a second";
    AdvanceSeconds(0.2);
    for (int tick = 1; tick <= 3; ++tick) {
        Pass(4);
        EXPECT_EQ(Line(kTextBox, 1), std::string(1 + tick, 'a')) << "tick " << tick;
        AdvanceSeconds(0.055);
    }
    KeyUp(kScanA);
    AdvanceSeconds(0.2);
    Pass(3);
    EXPECT_EQ(Line(kTextBox, 1), "aaaa");
    EXPECT_EQ(GetProp(kTextBox, PR_CURSORCOL), 5);
}

TEST_F(DemoRunTest, TheListBoxCursorFollowsClicksAndKeys) {
    Click(20, 60);  // item 2, in the part of the list box no other form covers
    EXPECT_EQ(GetProp(kListBox, PR_SELECTED), 2);
    Key(kScanDown);
    Key(kScanDown);
    EXPECT_EQ(GetProp(kListBox, PR_SELECTED), 4);
    EXPECT_EQ(ActiveForm, kListForm);
}

// ---- The scroll bar and the pass hook -------------------------------------------------------

TEST_F(DemoRunTest, TheScrollBarSetsTheListColumnsAndTheLabel) {
    Click(20, 60);  // the list form to the front
    MoveTo(227, 31 + 100);
    Pass();
    Press();
    Pass();  // the press on the track puts the thumb under the mouse at once: R(5.49) = 5
    EXPECT_EQ(GetProp(kScrollBar, PR_VALUE), 5);
    EXPECT_EQ(CaptionTable[kLabel], " 5");
    EXPECT_EQ(GetProp(kListBox, PR_COLUMNS), 5);
    EXPECT_EQ(GetProp(kLabel, PR_PAINTED), 1);

    MoveTo(227, 31 + 195);  // the down arrow, held for a second by the clock: up to 10
    for (int pass = 0; pass < 20; ++pass) {
        AdvanceSeconds(0.05);
        Pass();
    }
    EXPECT_EQ(GetProp(kScrollBar, PR_VALUE), 10);
    EXPECT_EQ(CaptionTable[kLabel], " 10");
    EXPECT_EQ(GetProp(kListBox, PR_COLUMNS), 10);
    Release();
    Pass();
}

// A person's clicks, with the clock moved by the script: one click on an
// arrow is one step, however many passes the press spans; a hold adds one
// step for each change of the clock after the first half second.
TEST_F(DemoRunTest, OneClickOnAnArrowIsOneStepAndAHoldRepeatsByTheClock) {
    const int textDownX = 33 + 195, textDownY = 51 + 185;  // the text box's down arrow
    RunScript("clock manual\nmove 40 56\nwait 2\nclick left\n");  // the text form to the front
    ASSERT_EQ(FocusHandle, kTextBox);
    const struct {
        const char* what;
        std::string script;
        int scrollRow;
    } textSteps[] = {
        {"a click", "click left\n", 1},
        {"a press held 150 ms", "press left\nwaitms 150\nrelease left\nwait 2\n", 2},
    };
    for (const auto& step : textSteps) {
        SCOPED_TRACE(step.what);
        RunScript("move " + std::to_string(textDownX) + " " + std::to_string(textDownY) + "\nwait 2\n" + step.script);
        EXPECT_EQ(GetProp(kTextBox, PR_SCROLLROW), step.scrollRow);
    }
    // Held a second and a half: one step, then one for each change of the
    // clock once half a second has passed. The clock moves on every 55 ms
    // in whole hundredths: the half second is over 9 or 10 changes after the
    // press, and the hold spans 27 or 28, so 18 to 20 repeats.
    RunScript("press left\nwaitms 1500\nrelease left\nwait 2\n");
    ASSERT_TRUE(HeadlessScriptFinished());
    EXPECT_GE(GetProp(kTextBox, PR_SCROLLROW), 2 + 1 + 18);
    EXPECT_LE(GetProp(kTextBox, PR_SCROLLROW), 2 + 1 + 20);

    // The list form's bar: the label and the list's columns follow each step.
    RunScript("move 20 60\nwait 2\nclick left\nmove 227 131\nwait 2\nclick left\n");  // the track: R(5.49) = 5
    ASSERT_EQ(GetProp(kScrollBar, PR_VALUE), 5);
    const struct {
        const char* what;
        std::string script;
        int value;
    } barSteps[] = {
        {"a click on the down arrow", "move 227 226\nwait 2\nclick left\n", 6},
        {"the down arrow held 150 ms", "press left\nwaitms 150\nrelease left\nwait 2\n", 7},
        {"a click on the up arrow", "move 227 34\nwait 2\nclick left\n", 6},
        {"the up arrow held 150 ms", "press left\nwaitms 150\nrelease left\nwait 2\n", 5},
    };
    for (const auto& step : barSteps) {
        SCOPED_TRACE(step.what);
        RunScript(step.script);
        EXPECT_EQ(GetProp(kScrollBar, PR_VALUE), step.value);
        EXPECT_EQ(CaptionTable[kLabel], " " + std::to_string(step.value));
        EXPECT_EQ(GetProp(kListBox, PR_COLUMNS), step.value);
    }
    RunScript("move 227 226\nwait 2\npress left\nwaitms 1500\nrelease left\nwait 2\n");
    EXPECT_EQ(GetProp(kScrollBar, PR_VALUE), 10);
    EXPECT_EQ(CaptionTable[kLabel], " 10");
}

// The cells of the list box (at 13, 31: three of 7 characters a row, twelve
// rows) that show inverted, as (row, column) in the view from 1: a selected
// cell's paper is the text colour, black, every other cell's the face.
std::vector<std::pair<int, int>> InvertedListCells() {
    std::vector<std::pair<int, int>> inverted;
    for (int m = 0; m < 12; ++m) {
        for (int j = 0; j < 3; ++j) {
            if (ScreenPixel(15 + 56 * j, 33 + 16 * m) == 0) inverted.emplace_back(m + 1, j + 1);
        }
    }
    return inverted;
}

// The scroll bar sets the list box's columns in passes whose target is the
// bar, not the box; the box's cursor is on an item and in view in the very
// pass that paints the new columns, and back at one column the list shows
// just what it showed before, from "1Line", its cursor on item 2.
TEST_F(DemoRunTest, TheListBoxCursorStaysOnAnItemWhileTheScrollBarChangesTheColumns) {
    using Cells = std::vector<std::pair<int, int>>;
    const auto setColumns = [this](int y) {  // a press on the scroll bar's track at y
        MoveTo(227, y);
        Pass();
        Press();
        Pass(3);
        Release();
        Pass();
    };
    const auto cursor = [] {
        return std::vector<int>{std::max<int>(GetProp(kListBox, PR_SCROLLROW), 0),
                                std::max<int>(GetProp(kListBox, PR_SCROLLCOL), 0), GetProp(kListBox, PR_CURSORROW),
                                GetProp(kListBox, PR_CURSORCOL), GetProp(kListBox, PR_SELECTED)};
    };
    Click(20, 60);  // item 2: the list form to the front
    MoveTo(600, 400);
    Pass();
    const std::vector<uint32_t> oneColumn = Region(13, 31, 201, 201);
    Click(20, 60);
    for (int i = 0; i < 13; ++i) Key(kScanDown);
    ASSERT_EQ(cursor(), (std::vector<int>{3, 0, 15, 1, 15}));

    setColumns(31 + 189);  // 10 columns: item 15 would stand in row 15 of 3
    ASSERT_EQ(GetProp(kListBox, PR_COLUMNS), 10);
    EXPECT_EQ(cursor(), (std::vector<int>{0, 0, 2, 1, 11})) << "sr, sc, cr, cc, selected";
    EXPECT_EQ(InvertedListCells(), (Cells{{2, 1}}));

    Click(20 + 112, 31 + 2 + 16 + 5);  // the third cell of row 2, item 13
    Key(kScanRight);                    // item 14, one column scrolled in
    ASSERT_EQ(cursor(), (std::vector<int>{0, 1, 2, 4, 14}));
    setColumns(31 + 11);  // back to 1 column: column 4 no longer exists
    ASSERT_EQ(GetProp(kListBox, PR_COLUMNS), 1);
    EXPECT_EQ(cursor(), (std::vector<int>{0, 0, 2, 1, 2}));
    EXPECT_TRUE(Region(13, 31, 201, 201) == oneColumn);

    // Keys go to the object last pressed: the box again. Items run to the
    // store's last line, 25; lines 23 to 25 are empty items.
    Click(20, 31 + 2 + 16 * 11 + 5);  // item 12
    for (int i = 0; i < 10; ++i) Key(kScanDown);
    EXPECT_EQ(GetProp(kListBox, PR_SELECTED), 22);
    for (int i = 0; i < 4; ++i) Key(kScanDown);
    EXPECT_EQ(cursor(), (std::vector<int>{13, 0, 25, 1, 25}));
    MoveTo(600, 400);
    Pass();
    EXPECT_EQ(InvertedListCells(), (Cells{{12, 1}}));
}

TEST_F(DemoRunTest, TheLabelShowsNegativeValuesWithAMinusSign) {
    RecordSetProp(ScrollBarRecord, PR_VALUE, -3);
    RecordSetProp(ScrollBarRecord, PR_EVCHANGE, -1);
    EXPECT_TRUE(DemoPassHook());
    EXPECT_EQ(CaptionTable[kLabel], "-3");
    EXPECT_EQ(RecordGetProp(ListBoxRecord, PR_COLUMNS), -3);
}

TEST_F(DemoRunTest, AClickOnTheDesktopsCloseButtonEndsTheProgram) {
    Click(60, 88);
    ASSERT_TRUE(running);
    Click(630, 10);
    EXPECT_FALSE(running);
}

TEST_F(DemoRunTest, DraggingATitleBarMovesTheFormAndRepaintsTheScreen) {
    RunScript("move 100 15\npress left\nwait 2\nmove 115 18\nwait 2\nmove 130 20\nwait 2\nrelease left\nwait 2\n");
    EXPECT_EQ(GetProp(kListForm, PR_LEFT), 40);
    EXPECT_EQ(GetProp(kListForm, PR_TOP), 15);
    EXPECT_EQ(FormListPrefix().back(), kListForm);
    EXPECT_EQ(TitleColour(kListForm), kActiveTitle);
    // Where the form stood before and no longer stands, the desktop shows again.
    EXPECT_EQ(ScreenPixel(12, 100), 0u);
}

// ---- Resizing by the grip ------------------------------------------------------------------

// At its least size, 100 x 30, a form's first control lies under its grip.
// Each demonstration form is shrunk there by a drag of its grip, shows its
// grip above the control, and grows back by a second drag of it.
TEST_F(DemoRunTest, EachFormShrunkToItsLeastSizeGrowsBackByItsGrip) {
    struct Case {
        const char* name;
        ObjectHandle form;
        int barX, barY;  // on its title bar, where no other form covers it
    };
    const Case cases[] = {
        {"list form", kListForm, 20, 15},
        {"text form", kTextForm, 35, 35},
        {"check form", kCheckForm, 55, 55},
        {"option form", kOptionForm, 75, 75},
    };
    const auto drag = [this](int fromX, int fromY, int toX, int toY) {
        RunScript("move " + std::to_string(fromX) + " " + std::to_string(fromY) + "\npress left\nwait 2\nmove " +
                  std::to_string(toX) + " " + std::to_string(toY) + "\nwait 2\nrelease left\nwait 2\n");
    };
    const std::vector<std::string> grip = GlyphPicture(GlyphGrip, 8);
    const PictureLegend gripColours = {{'L', 0xFFFFFF}, {'.', 0x808080}, {'#', 0}, {'D', 0x3C3C3C}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        drag(c.barX, c.barY, c.barX, c.barY);  // a press on the bar brings the form to the front
        ASSERT_EQ(FormListPrefix().back(), c.form);
        const int left = GetProp(c.form, PR_LEFT), top = GetProp(c.form, PR_TOP);
        const int width = GetProp(c.form, PR_WIDTH), height = GetProp(c.form, PR_HEIGHT);

        drag(left + width - 5, top + height - 5, left + 10, top + 10);
        EXPECT_EQ(GetProp(c.form, PR_WIDTH), 100);
        EXPECT_EQ(GetProp(c.form, PR_HEIGHT), 30);
        EXPECT_TRUE(ScreenMatches(left + 100 - 8, top + 30 - 8, grip, gripColours));

        drag(left + 95, top + 25, left + 95 + 150, top + 25 + 200);
        EXPECT_EQ(FocusHandle, c.form) << "the grip took the press, not the control under it";
        EXPECT_EQ(GetProp(c.form, PR_WIDTH), 250);
        EXPECT_EQ(GetProp(c.form, PR_HEIGHT), 230);
        EXPECT_EQ(GetProp(c.form, PR_LEFT), left);
        EXPECT_EQ(GetProp(c.form, PR_TOP), top);
    }
}

// ---- F5 --------------------------------------------------------------------------------------------

class ScreenshotRunTest : public DemoRunTest {
protected:
    ScratchDirectory scratch;
    std::string dir;

    void SetUp() override {
        DemoRunTest::SetUp();
        ASSERT_TRUE(scratch.Make("demo_shot"));
        dir = scratch.path.string();
        ASSERT_TRUE(scratch.Enter());
    }
    void TearDown() override { scratch.Remove(); }

    static std::vector<uint8_t> ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static bool Exists(const std::string& path) {
        struct stat info {};
        return stat(path.c_str(), &info) == 0;
    }
};

TEST_F(ScreenshotRunTest, F5WritesTheScreenOnlyWhenTheDesktopHasTheFocus) {
    Click(60, 88);
    Key(kScanF5);
    EXPECT_FALSE(Exists("Screen.JPG")) << "a check box has the focus";

    Click(600, 400);
    MoveTo(330, 250);
    Pass();
    KeyDown(kScanF5);
    Pass();
    KeyUp(kScanF5);
    const std::vector<uint8_t> file = ReadFile("Screen.JPG");
    ASSERT_EQ(file.size(), 54u + 640 * 3 * 480);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    // Every pixel as the screen shows it, the pointer included, bottom row first.
    size_t differing = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const uint8_t* p = file.data() + 54 + (479 - y) * 1920 + x * 3;
            const uint32_t pixel = p[0] | p[1] << 8 | p[2] << 16;
            differing += pixel != (ScreenPixel(x, y) & 0xFFFFFF);
        }
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_NE(ScreenPixel(331, 251), 0u) << "the pointer is on the screen and in the file";
    EXPECT_TRUE(running);
}

TEST_F(ScreenshotRunTest, AScreenshotThatCannotBeWrittenIsSaidOnTheTerminalAndTheProgramGoesOn) {
    ASSERT_EQ(mkdir("Screen.JPG", 0755), 0);  // a directory where the file should go
    Click(600, 400);
    const std::vector<uint32_t> before = Region(0, 0, 640, 480);
    ::testing::internal::CaptureStderr();
    KeyDown(kScanF5);
    Pass();
    KeyUp(kScanF5);
    Pass();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "vesademo: the screenshot Screen.JPG was not written: Is a directory\n");
    EXPECT_TRUE(Region(0, 0, 640, 480) == before);
    EXPECT_TRUE(running);
    Click(60, 88);
    EXPECT_EQ(GetProp(kCheckBox1, PR_VALUE), -1) << "the program still reacts";
}

// ---- Without an extended-memory driver --------------------------------------------------------

TEST_F(DemoRunTest, WithoutAnExtendedMemoryDriverTheScreenIsTheSame) {
    Click(40, 56);
    Key(kScanA, 'a');
    Click(20, 60);
    const std::vector<uint32_t> withDriver = Region(0, 0, 640, 480);
    config.xmsPresent = false;
    Start();
    Click(40, 56);
    Key(kScanA, 'a');
    Click(20, 60);
    EXPECT_EQ(Line(kListBox, 3), "3Line");
    EXPECT_EQ(Line(kTextBox, 1), "a");
    EXPECT_EQ(MachineXmsHandlesInUse(), 0) << "the stores live in the program's own memory";
    EXPECT_TRUE(Region(0, 0, 640, 480) == withDriver);
}

}  // namespace
