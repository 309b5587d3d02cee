// The demonstration as its entry starts it (640 x 480 at 32 bits, its
// seventeen objects and their line stores) driven pass by pass through its
// real loop on the headless host: the test moves the mouse, presses buttons
// and keys on the emulated devices, moves the clock, runs DemoPass, and
// reads the screen and the records as a user would see them.
//
//   TEST_F(DemoRunTest, ...) {
//       Click(60, 80);                  // move, pass, press, pass, release, pass
//       EXPECT_EQ(FocusHandle, kCheckBox1);
//   }
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dispatch.h"
#include "core/forms.h"
#include "core/globals.h"
#include "core/hierarchy.h"
#include "core/objects.h"
#include "demo/demo.h"
#include "memo/memo.h"
#include "platform/headless.h"
#include "platform/machine.h"
#include "platform/platform.h"
#include "pointer/pointer.h"
#include "support/picture.h"
#include "support/test_reset.h"

inline constexpr ObjectHandle kDesktop = 1, kListForm = 2, kScrollBar = 3, kLabel = 4, kListBox = 5,
                              kTextForm = 6, kTextBox = 7, kCheckForm = 8, kCheckBox1 = 9, kOptionForm = 13,
                              kOptionBox1 = 14;

// Set-1 scan codes and characters of the keys the tests press.
inline constexpr uint8_t kScanEscape = 0x01, kScanA = 0x1E, kScanDown = 0x50, kScanRight = 0x4D, kScanF5 = 0x3F;

// Pixel values at 32 bits: the colours the program sets.
inline constexpr uint32_t kActiveTitle = 0x0000FF, kInactiveTitle = 0x3C3C3C;

class DemoRunTest : public ::testing::Test {
protected:
    MachineConfig config = TestMachineConfig();

    void SetUp() override { Start(); }

    // The entry's steps after the menu, on a machine of config, with the
    // pointer moved to (pointerX, pointerY) before the first pass.
    void Start(int pointerX = 150, int pointerY = 150) {
        TestReset(config);
        DemoLoopReset();
        DemoSetUpToolkit();
        DemoSetResolution(2);
        DemoGraphicsStartUp();
        BuildDemoObjects();
        DemoCreateLineStores();
        SetMousePosition(static_cast<int16_t>(pointerX), static_cast<int16_t>(pointerY));
        DemoLoopBegin();
        running = DemoPass();
    }

    bool running = true;

    // One pass; once a pass has ended the program, no more run.
    void Pass(int count = 1) {
        for (int i = 0; i < count && running; ++i) running = DemoPass();
    }

    static void MoveTo(int x, int y) { MachineMouseMoveTo(x, y); }
    static void Press() { MachineMouseButtons(MOUSE_BUTTON_LEFT); }
    static void Release() { MachineMouseButtons(0); }

    // Moved there, pressed and released, each seen by a pass of its own.
    void Click(int x, int y) {
        MoveTo(x, y);
        Pass();
        Press();
        Pass();
        Release();
        Pass();
    }

    static void KeyDown(uint8_t scan, uint8_t character = 0) {
        MachineKeyScan(scan, true);
        MachineKeyStroke(character, scan);
    }
    static void KeyUp(uint8_t scan) { MachineKeyScan(scan, false); }

    // Down for one pass, then up for one.
    void Key(uint8_t scan, uint8_t character = 0) {
        KeyDown(scan, character);
        Pass();
        KeyUp(scan);
        Pass();
    }

    // Passes while the headless host carries out a script (the way to give
    // input to the loops that run inside a pass, as a drag does), then a few more.
    void RunScript(const std::string& script) {
        ASSERT_TRUE(HeadlessLoadScript(script));
        for (int pass = 0; pass < 10000 && running && !HeadlessScriptFinished(); ++pass) Pass();
        Pass(3);
    }

    static void AdvanceSeconds(double seconds) { ClockAdvanceMicros(static_cast<uint64_t>(seconds * 1e6)); }

    static std::string Line(ObjectHandle box, int16_t index) {
        return LineStoreGetLine(static_cast<XmsHandle>(GetProp(box, PR_LINESTORE)), index);
    }

    // A pixel of page 0 written straight into video memory, behind the program's back.
    static void SetVideoPixel(int x, int y, uint32_t pixel) {
        uint8_t* at = MachineVideoMemory() + static_cast<size_t>(y) * 640 * 4 + static_cast<size_t>(x) * 4;
        for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(pixel >> (8 * i));
    }

    // The displayed screen's pixels in a rectangle, row by row.
    static std::vector<uint32_t> Region(int left, int top, int width, int height) {
        std::vector<uint32_t> pixels;
        for (int y = top; y < top + height; ++y) {
            for (int x = left; x < left + width; ++x) pixels.push_back(ScreenPixel(x, y));
        }
        return pixels;
    }

    // A form's title bar colour, read just inside its left edge, off the caption.
    static uint32_t TitleColour(ObjectHandle form) {
        return ScreenPixel(GetProp(form, PR_LEFT) + 2, GetProp(form, PR_TOP) + 10);
    }

    // Whether a check or option box shows its mark: the glyph is drawn in
    // the text colour (black), which its empty indicator never holds.
    static bool ShowsMark(ObjectHandle box) {
        const int x = GetProp(box, PR_ABSLEFT) + 3, y = GetProp(box, PR_ABSTOP) + 3;
        for (uint32_t pixel : Region(x + 1, y + 1, 9, 9)) {
            if (pixel == 0) return true;
        }
        return false;
    }
};
