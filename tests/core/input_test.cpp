// The input snapshot and the event flags it becomes, from scripted mouse and
// keyboard input: the machine's injection calls and the headless host's script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/objects.h"
#include "core/forms.h"
#include "core/globals.h"
#include "core/input.h"
#include "mouse/mouse.h"
#include "pointer/pointer.h"
#include "kernel/kernel.h"
#include "platform/headless.h"
#include "platform/machine.h"
#include "platform/platform.h"
#include "support/test_reset.h"
#include "svga/svga.h"

namespace {

// Scan codes, set 1.
constexpr uint8_t SCAN_A = 0x1E;
constexpr uint8_t SCAN_B = 0x30;
constexpr uint8_t SCAN_LEFT_SHIFT = 0x2A;
constexpr uint8_t SCAN_UP = 0x48;
constexpr uint8_t SCAN_DELETE = 0x53;  // 83, the last code that goes down
constexpr uint8_t SCAN_F11 = 0x57;     // 87: a make code above 83
// The scan byte that goes with the buffered keystroke for F11. It is not the make code: the port
// shows 0x57 for the key while the buffer holds 0x85, so a test of this key has to inject both.
constexpr uint8_t BIOS_SCAN_F11 = 0x85;

// Pairs the property offset of an event flag with the short name that stands for it in the
// expected strings.
struct NamedFlag {
    int16_t offset;
    const char* name;
};
// The order of this table decides the order of names in an expected string, whatever order the
// flags are posted in. MOVE stands before LHELD, so a drag reads "MOVE LHELD"; moving an entry
// breaks such comparisons.
constexpr NamedFlag FLAGS[] = {
    {PR_EVLDOWN, "LDOWN"},     {PR_EVRDOWN, "RDOWN"},         {PR_EVLUP, "LUP"},       {PR_EVRUP, "RUP"},
    {PR_EVLCLICK, "LCLICK"},   {PR_EVRCLICK, "RCLICK"},       {PR_EVKEYDOWN, "KEYDOWN"}, {PR_EVMOUSEMOVE, "MOVE"},
    {PR_EVLHELD, "LHELD"},     {PR_EVRHELD, "RHELD"},         {PR_EVKEYHELD, "KEYHELD"}, {PR_EVKEYUP, "KEYUP"},
};

// Holds a small object tree and the input state an event loop would keep between passes. A test
// injects machine input, then calls Pass, which polls, posts and reports the flags as text. The
// dispatcher is not run, so a press does not move the focus here and tests set FocusHandle
// themselves.
class InputPasses : public ::testing::Test {
protected:
    uint8_t desktop[PROPERTY_RECORD_BYTES] = {};
    uint8_t form[PROPERTY_RECORD_BYTES] = {};
    uint8_t button[PROPERTY_RECORD_BYTES] = {};
    uint8_t textBox[PROPERTY_RECORD_BYTES] = {};
    ObjectHandle buttonHandle = 0, textBoxHandle = 0;

    // The event loop's snapshot.
    int16_t inputX = 0, lastX = 0, inputY = 0, lastY = 0;
    // Current and previous values have to survive from pass to pass: the same button state reads
    // as a press when the last one was 0 and as a hold when it was already down.
    int16_t inputButtons = 0, lastButtons = 0, inputScan = 0, lastScan = 0;
    std::string keyText;
    // Goes into PostInputEvents as the object under the mouse and may come out as the focused
    // object when a key event is posted.
    ObjectHandle eventTarget = 0;

    // KeyTexts also calls this between its cases, so it must be repeatable. It resets the toolkit
    // and builds the objects again, but leaves the snapshot members above as they were.
    void SetUp() override {
        TestReset();
        CreateForm(desktop, -1, 0, 0, 640, 480, "Desktop");
        CreateForm(form, -1, 10, 10, 300, 200, "Form");
        CreateControl(button, form, OT_BUTTON, -1, 10, 10, 80, 24, "Button");
        CreateControl(textBox, form, OT_TEXTBOX, -1, 10, 50, 200, 80, "");
        buttonHandle = RecordGetProp(button, PR_HANDLE);
        textBoxHandle = RecordGetProp(textBox, PR_HANDLE);
        // Handle 0 means no object. If creation failed, passes aimed at these handles would
        // quietly test the case without a target instead.
        ASSERT_NE(buttonHandle, 0);
        ASSERT_NE(textBoxHandle, 0);
        MouseSetUpForMode(640, 480);
    }

    // One pass of the event loop with `target` standing for HitTest's answer:
    // the names of the flags it raised on `watched`, in the table's order.
    std::string Pass(ObjectHandle target, ObjectHandle watched) {
        // Polling comes first because it shifts the current values into the last ones; posting
        // then compares the two.
        PollInput(inputX, lastX, inputY, lastY, inputButtons, lastButtons, inputScan, lastScan);
        // Set afresh on each pass, since the posting of an earlier key event may have left the
        // focused object here.
        eventTarget = target;
        PostInputEvents(eventTarget, inputX, lastX, inputY, lastY, inputButtons, lastButtons, inputScan, lastScan,
                        keyText);
        // The flags are read before they are cleared. Clearing them ends the pass, so an LDOWN
        // from one pass cannot show up beside the LHELD of the next.
        std::string raised = RaisedOn(watched);
        ClearEventFlags();
        return raised;
    }

    // Joins the names of the nonzero flags with spaces. A raised flag normally holds -1 and gives
    // its bare name; another value is appended, so a 1 in PR_EVLDOWN would read "LDOWN=1" and fail
    // the comparison instead of passing as raised.
    static std::string RaisedOn(ObjectHandle handle) {
        std::string raised;
        for (const NamedFlag& flag : FLAGS) {
            const int16_t value = GetProp(handle, flag.offset);
            if (value == 0) continue;
            if (!raised.empty()) raised += " ";
            raised += flag.name;
            if (value != -1) raised += "=" + std::to_string(value);
        }
        return raised;
    }

    // Any flag on any object.
    static bool AnyRaised() {
        for (ObjectHandle h = 1; h <= MAX_OBJECT_HANDLE; ++h) {
            if (!RaisedOn(h).empty()) return true;
        }
        return false;
    }
};

TEST_F(InputPasses, PollTakesTheSnapshotAndKeepsThePrevious) {
    MachineMouseMoveTo(30, 40);
    MachineMouseButtons(MOUSE_BUTTON_RIGHT);
    MachineKeyScan(SCAN_A, true);
    PollInput(inputX, lastX, inputY, lastY, inputButtons, lastButtons, inputScan, lastScan);
    EXPECT_EQ(inputX, 30);
    EXPECT_EQ(inputY, 40);
    EXPECT_EQ(inputButtons, 2);
    EXPECT_EQ(inputScan, SCAN_A);
    MachineMouseMoveTo(31, 42);
    MachineMouseButtons(0);
    MachineKeyScan(SCAN_A, false);
    // The second poll must hand the first poll's values to the last variables before it overwrites
    // the current ones.
    PollInput(inputX, lastX, inputY, lastY, inputButtons, lastButtons, inputScan, lastScan);
    EXPECT_EQ(lastX, 30);
    EXPECT_EQ(lastY, 40);
    EXPECT_EQ(lastButtons, 2);
    EXPECT_EQ(lastScan, SCAN_A);
    EXPECT_EQ(inputX, 31);
    EXPECT_EQ(inputY, 42);
    EXPECT_EQ(inputButtons, 0);
    // 0x1E + 0x80 is 0x9E, or 158. Had the byte been sign-extended into the 16-bit variable it
    // would read -98.
    EXPECT_EQ(inputScan, SCAN_A + 0x80);  // the break code, zero-extended
}

TEST_F(InputPasses, PollMovesThePointer) {
    int16_t width = 640, height = 480, bits = 32;
    SetGraphicsMode(width, height, bits);
    ShowCursor();
    MachineMouseMoveTo(200, 120);
    // Moving the mouse does not move the drawn pointer by itself; that happens in the poll inside
    // the next Pass.
    EXPECT_EQ(CursorAtX, 0);
    Pass(buttonHandle, buttonHandle);
    EXPECT_EQ(CursorAtX, 200);
    EXPECT_EQ(CursorAtY, 120);
    EXPECT_EQ(GetPixel(200, 120), 0);          // the arrow's black tip
    EXPECT_EQ(GetPixel(201, 121), 0xFFFFFF);  // and its white inside
}

// The left button on the focused object: press, hold, release with a click.
TEST_F(InputPasses, LeftPressHoldReleaseOnTheFocusedObject) {
    FocusHandle = buttonHandle;
    MachineMouseButtons(MOUSE_BUTTON_LEFT);
    EXPECT_EQ(Pass(buttonHandle, buttonHandle), "LDOWN");
    // Nothing is injected between these two passes: the unchanged button state is what makes a
    // hold.
    EXPECT_EQ(Pass(buttonHandle, buttonHandle), "LHELD");
    MachineMouseMoveTo(5, 6);
    // The point 5, 6 lies outside the button and its form, but the target is given by hand, so the
    // hold goes on and the movement is reported with it.
    EXPECT_EQ(Pass(buttonHandle, buttonHandle), "MOVE LHELD");
    MachineMouseButtons(0);
    EXPECT_EQ(Pass(buttonHandle, buttonHandle), "LUP LCLICK");
    EXPECT_EQ(Pass(buttonHandle, buttonHandle), "");
}

TEST_F(InputPasses, AClickOnlyOnTheFocusedObject) {
    // With the focus elsewhere the button still gets its press and release, but no click, for
    // either mouse button.
    FocusHandle = textBoxHandle;
    MachineMouseButtons(MOUSE_BUTTON_LEFT);
    EXPECT_EQ(Pass(buttonHandle, buttonHandle), "LDOWN");
    MachineMouseButtons(0);
    EXPECT_EQ(Pass(buttonHandle, buttonHandle), "LUP");
    MachineMouseButtons(MOUSE_BUTTON_RIGHT);
    EXPECT_EQ(Pass(buttonHandle, buttonHandle), "RDOWN");
    MachineMouseButtons(0);
    EXPECT_EQ(Pass(buttonHandle, buttonHandle), "RUP");
    EXPECT_FALSE(AnyRaised());
    EXPECT_EQ(RaisedOn(textBoxHandle), "");
}

TEST_F(InputPasses, RightPressHoldReleaseOnTheFocusedObject) {
    FocusHandle = buttonHandle;
    MachineMouseButtons(MOUSE_BUTTON_RIGHT);
    EXPECT_EQ(Pass(buttonHandle, buttonHandle), "RDOWN");
    EXPECT_EQ(Pass(buttonHandle, buttonHandle), "RHELD");
    MachineMouseButtons(0);
    EXPECT_EQ(Pass(buttonHandle, buttonHandle), "RUP RCLICK");
}

// Button states other than left alone and right alone post nothing, and so
// does a change between two of them with no pass at 0 in between.
TEST_F(InputPasses, CombinationsAndTheMiddleButtonPostNothing) {
    FocusHandle = buttonHandle;
    struct Step {
        uint16_t buttons;
        const char* raised;
    };
    // A press needs a pass at 0 just before it, so going from both buttons to right alone raises
    // nothing. A release looks at the state just before it: the sixth step is left alone, so the
    // following 0 gives LUP LCLICK although the hold was broken up in between. The middle button
    // raises neither a press nor a hold, even when it stays down for two passes.
    const Step steps[] = {
        {MOUSE_BUTTON_LEFT, "LDOWN"},
        {MOUSE_BUTTON_LEFT | MOUSE_BUTTON_RIGHT, ""},
        {MOUSE_BUTTON_RIGHT, ""},
        {MOUSE_BUTTON_LEFT, ""},
        {MOUSE_BUTTON_RIGHT, ""},
        {MOUSE_BUTTON_LEFT, ""},
        {0, "LUP LCLICK"},
        {MOUSE_BUTTON_MIDDLE, ""},
        {MOUSE_BUTTON_MIDDLE, ""},
        {0, ""},
        {MOUSE_BUTTON_LEFT | MOUSE_BUTTON_RIGHT, ""},
        {0, ""},
    };
    int index = 0;
    for (const Step& step : steps) {
        MachineMouseButtons(step.buttons);
        EXPECT_EQ(Pass(buttonHandle, buttonHandle), step.raised) << "step " << index;
        ++index;
    }
}

TEST_F(InputPasses, MovementOnlyWhenThePositionChanged) {
    MachineMouseMoveTo(100, 100);
    // The snapshot starts at 0, 0, so the first poll at 100, 100 already counts as movement.
    EXPECT_EQ(Pass(buttonHandle, buttonHandle), "MOVE");
    EXPECT_EQ(Pass(buttonHandle, buttonHandle), "");
    MachineMouseMoveTo(100, 101);
    // A change in one coordinate is enough.
    EXPECT_EQ(Pass(buttonHandle, buttonHandle), "MOVE");
}

// A character key on a focused text box while the mouse is over the button:
// the key's passes go to the text box, mouse events with them.
TEST_F(InputPasses, CharacterKeyPressHoldRelease) {
    FocusHandle = textBoxHandle;
    // A key reaches the program by two ways, and both are injected: the port's scan code decides
    // between press, hold and release, and the buffered keystroke supplies the text.
    MachineKeyScan(SCAN_A, true);
    MachineKeyStroke('a', SCAN_A);
    MachineMouseMoveTo(20, 20);
    // The target is the button but the text box is watched: a key event redirects the whole pass
    // to the focused object, so the movement arrives there too.
    EXPECT_EQ(Pass(buttonHandle, textBoxHandle), "KEYDOWN MOVE");
    EXPECT_EQ(eventTarget, textBoxHandle);
    EXPECT_EQ(keyText, "a");
    EXPECT_EQ(RaisedOn(buttonHandle), "");
    // The keyboard's repeat: the port keeps the make code, the buffer fills; one drained per pass.
    MachineKeyStroke('a', SCAN_A);
    MachineKeyStroke('a', SCAN_A);
    EXPECT_EQ(Pass(buttonHandle, textBoxHandle), "KEYHELD");
    // Two repeats were buffered and the hold took one, leaving one for the next pass.
    EXPECT_EQ(MachineKeyBufferCount(), 1);
    EXPECT_EQ(Pass(buttonHandle, textBoxHandle), "KEYHELD");
    EXPECT_EQ(MachineKeyBufferCount(), 0);
    MachineKeyScan(SCAN_A, false);
    EXPECT_EQ(Pass(buttonHandle, textBoxHandle), "KEYUP");
    // A release leaves the text of the last key in place.
    EXPECT_EQ(keyText, "a");
    // Passes without key events go back to the object under the mouse and keep the text.
    EXPECT_EQ(Pass(buttonHandle, textBoxHandle), "");
    EXPECT_EQ(eventTarget, buttonHandle);
    EXPECT_EQ(keyText, "a");
}

TEST_F(InputPasses, KeyTexts) {
    struct Case {
        const char* name;
        uint8_t make;
        bool stroke;
        uint8_t character, scan;
        std::string text;
    };
    // A keystroke with a nonzero character gives that one byte; one with character 0 gives two
    // bytes, zero and the scan code. Shift puts nothing in the buffer, and its text is a single
    // zero byte.
    const Case cases[] = {
        {"shift alone", SCAN_LEFT_SHIFT, false, 0, 0, std::string(1, '\0')},
        {"cursor up", SCAN_UP, true, 0, SCAN_UP, std::string{'\0', static_cast<char>(SCAN_UP)}},
        {"escape", 0x01, true, 27, 0x01, std::string(1, '\x1B')},
        {"CP437 character", 0x1A, true, 0x81, 0x1A, std::string(1, '\x81')},
        {"delete, code 83", SCAN_DELETE, true, 0, SCAN_DELETE, std::string{'\0', static_cast<char>(SCAN_DELETE)}},
    };
    for (const Case& c : cases) {
        // Handles are read again here, so the focus has to be set after this call.
        SetUp();
        FocusHandle = textBoxHandle;
        // Shows that a press replaces the old text even when the buffer is empty, as with shift
        // alone.
        keyText = "stale";
        MachineKeyScan(c.make, true);
        if (c.stroke) MachineKeyStroke(c.character, c.scan);
        EXPECT_EQ(Pass(textBoxHandle, textBoxHandle), "KEYDOWN") << c.name;
        EXPECT_EQ(keyText, c.text) << c.name;
        // The snapshot carries over into the next case, so the key is released and polled here;
        // otherwise the next case would start with this make code as its last one.
        MachineKeyScan(c.make, false);
        Pass(textBoxHandle, textBoxHandle);
    }
}

TEST_F(InputPasses, TwoKeysBetweenPassesLeaveTheLaterOne) {
    FocusHandle = textBoxHandle;
    MachineKeyScan(SCAN_A, true);
    MachineKeyStroke('a', SCAN_A);
    MachineKeyScan(SCAN_B, true);
    MachineKeyStroke('b', SCAN_B);
    EXPECT_EQ(Pass(textBoxHandle, textBoxHandle), "KEYDOWN");
    // The port holds just the latest code, so A's make code is lost before the poll. Both
    // keystrokes are still in the buffer; the press drains them and keeps the second.
    EXPECT_EQ(inputScan, SCAN_B);
    EXPECT_EQ(keyText, "b");
    EXPECT_EQ(MachineKeyBufferCount(), 0);
}

TEST_F(InputPasses, APressReadsTheBufferTenTimes) {
    FocusHandle = textBoxHandle;
    // Buffers the twelve letters a to l. Ten reads end on j, and k and l stay behind.
    for (char c = 'a'; c < 'a' + 12; ++c) MachineKeyStroke(static_cast<uint8_t>(c), SCAN_A);
    MachineKeyScan(SCAN_A, true);
    EXPECT_EQ(Pass(textBoxHandle, textBoxHandle), "KEYDOWN");
    EXPECT_EQ(keyText, "j");  // the tenth
    EXPECT_EQ(MachineKeyBufferCount(), 2);
}

TEST_F(InputPasses, MakeCodesAboveEightyThreeCountAsRelease) {
    FocusHandle = textBoxHandle;
    keyText = "x";
    MachineKeyScan(SCAN_F11, true);
    MachineKeyStroke(0, BIOS_SCAN_F11);
    // 0x57 is 87, above the limit of 83, so pressing the key is posted as a release and the text
    // is left alone.
    EXPECT_EQ(Pass(textBoxHandle, textBoxHandle), "KEYUP");
    EXPECT_EQ(keyText, "x");
    EXPECT_EQ(MachineKeyBufferCount(), 0);  // read once and dropped
    // Held, the same byte posts nothing more.
    EXPECT_EQ(Pass(textBoxHandle, textBoxHandle), "");
}

TEST_F(InputPasses, OverNoObjectTheKeyStaysInTheBuffer) {
    FocusHandle = textBoxHandle;
    MachineKeyScan(SCAN_A, true);
    MachineKeyStroke('a', SCAN_A);
    MachineMouseButtons(MOUSE_BUTTON_LEFT);
    // Target 0 stands for a mouse over no object. The focused text box does not get the key
    // either, and the keystroke waits in the buffer.
    Pass(0, textBoxHandle);
    EXPECT_FALSE(AnyRaised());
    EXPECT_EQ(eventTarget, 0);
    EXPECT_EQ(MachineKeyBufferCount(), 1);
    EXPECT_EQ(keyText, std::string(1, '\0'));
}

TEST_F(InputPasses, WithoutFocusKeysAreDrainedOnePerPass) {
    FocusHandle = 0;
    MachineKeyScan(SCAN_A, true);
    MachineKeyStroke('a', SCAN_A);
    MachineKeyStroke('b', SCAN_B);
    MachineMouseMoveTo(50, 50);
    // Mouse events still go to the object under the mouse. The key is read and thrown away: the
    // count falls from two to one, and the text is a zero byte, not "a".
    EXPECT_EQ(Pass(buttonHandle, buttonHandle), "MOVE");
    EXPECT_EQ(MachineKeyBufferCount(), 1);
    EXPECT_EQ(keyText, std::string(1, '\0'));
    EXPECT_EQ(Pass(buttonHandle, buttonHandle), "");
    EXPECT_EQ(MachineKeyBufferCount(), 0);
}

TEST_F(InputPasses, KeyTextIsNeverEmptyAfterPosting) {
    // Covers both ways through the posting, without a target and with one. The cast gives the list
    // a single element type.
    for (ObjectHandle target : {ObjectHandle(0), buttonHandle}) {
        keyText.clear();
        Pass(target, buttonHandle);
        EXPECT_EQ(keyText, std::string(1, '\0'));
    }
}

// An empty buffer yields an empty string here, whereas the key text after posting is at least one
// zero byte. Character 0 makes a two-byte result, so F1 reads as zero and 0x3B.
TEST(ReadKey, YieldsNothingACharacterOrZeroAndTheScanCode) {
    TestReset();
    EXPECT_EQ(ReadKey(), "");
    MachineKeyStroke('q', 0x10);
    MachineKeyStroke(0, 0x3B);  // F1
    EXPECT_EQ(ReadKey(), "q");
    EXPECT_EQ(ReadKey(), (std::string{'\0', '\x3B'}));
    EXPECT_EQ(ReadKey(), "");
}

// The same flags from a script the headless host plays, one step per pass as a person would type.
TEST_F(InputPasses, ScriptedSessionOnTheHeadlessHost) {
    // The button has the focus and is also the target, so clicks and key events land on the one
    // object being watched.
    FocusHandle = buttonHandle;
    std::string error;
    ASSERT_TRUE(HeadlessLoadScript("move 50 60\n"
                                   "wait 2\n"
                                   "press left\n"
                                   "wait 3\n"
                                   "release left\n"
                                   "wait 2\n"
                                   "key 0x1E a\n"
                                   "wait 2\n"
                                   "press middle\n"
                                   "wait 2\n"
                                   "release middle\n"
                                   "wait 2\n",
                                   &error))
        << error;
    std::vector<std::string> passes;
    std::vector<std::string> texts;
    // The limit of 40 passes keeps the test from hanging if the script does not finish.
    for (int i = 0; i < 40 && !HeadlessScriptFinished(); ++i) {
        passes.push_back(Pass(buttonHandle, buttonHandle));
        texts.push_back(keyText);
    }
    // A few more passes after the script's end let its last changes be polled and posted.
    for (int i = 0; i < 3; ++i) {
        passes.push_back(Pass(buttonHandle, buttonHandle));
        texts.push_back(keyText);
    }
    // The passes that raised anything, in order.
    std::vector<std::string> raised;
    // Idle passes are dropped, so the comparison covers the order of events and not how many quiet
    // passes lie between them. The middle button's steps vanish here as well.
    for (const std::string& pass : passes) {
        if (!pass.empty()) raised.push_back(pass);
    }
    // Three passes see the button down (the press and two holds), one sees the key down.
    const std::vector<std::string> expected = {"MOVE", "LDOWN", "LHELD", "LHELD", "LUP LCLICK", "KEYDOWN", "KEYUP"};
    EXPECT_EQ(raised, expected);
    // The text of the key is still there after its release and the middle button's passes.
    EXPECT_EQ(texts.back(), "a");
    EXPECT_EQ(inputX, 50);
    EXPECT_EQ(inputY, 60);
}

}  // namespace
