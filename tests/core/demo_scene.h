// The demonstration's seventeen objects on a 640 x 480 screen, laid out and
// painted as the first pass leaves them, with their line stores, for tests of
// the dispatcher: each pass raises the event flags a test names on one
// target and dispatches it, as the main loop would after input posting.
//
//   TEST_F(DemoSceneTest, ...) {
//       Pass(kCheckBox1, {PR_EVLDOWN}, 5, 5);   // press 5, 5 inside the check box
//       EXPECT_EQ(FocusHandle, kCheckBox1);
//   }
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/dispatch.h"
#include "core/forms.h"
#include "core/globals.h"
#include "core/hierarchy.h"
#include "core/objects.h"
#include "demo/demo.h"
#include "memo/memo.h"
#include "platform/machine.h"
#include "support/form_list.h"
#include "support/test_reset.h"

// The demonstration's handles.
inline constexpr ObjectHandle kDesktop = 1, kListForm = 2, kScrollBar = 3, kLabel = 4, kListBox = 5,
                              kTextForm = 6, kTextBox = 7, kCheckForm = 8, kCheckBox1 = 9, kOptionForm = 13,
                              kOptionBox1 = 14;

// No key this pass: the key text is then a single zero byte.
inline const std::string kNoKey(1, '\0');

class DemoSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestReset();
        DemoSetUpToolkit();
        DemoSetResolution(2);
        BuildDemoObjects();
        DemoCreateLineStores();
        LayOut();
        MarkAllPainted();
    }

    // Absolute positions and PR_SHOWN as the painting walk sets them.
    static void LayOut() {
        for (ObjectHandle h = 1; h <= MAX_OBJECT_HANDLE; ++h) {
            if (ObjectTable[h].inUse != 0 && GetProp(h, PR_TYPE) != OT_FORM) LayOutChild(GetProp(h, PR_PARENT), h);
        }
    }

    // Every object up to date on the screen and nothing pending, as after a paint.
    static void MarkAllPainted() {
        for (ObjectHandle h = 1; h <= MAX_OBJECT_HANDLE; ++h) {
            if (ObjectTable[h].inUse != 0) SetProp(h, PR_PAINTED, 1);
        }
        RepaintPending = 0;
    }

    // A control beyond the demonstration's, laid out and painted like the rest.
    uint8_t extra[MAX_OBJECT_HANDLE][PROPERTY_RECORD_BYTES] = {};
    int extraUsed = 0;

    ObjectHandle AddControl(ObjectHandle parent, int16_t type, int16_t left, int16_t top, int16_t width,
                            int16_t height) {
        uint8_t* record = extra[extraUsed++];
        CreateControl(record, PROPERTY_RECORD_BYTES, ObjectTable[parent].record, type, 1, left, top, width, height, "");
        const ObjectHandle h = RecordGetProp(record, PROPERTY_RECORD_BYTES, PR_HANDLE);
        LayOutChild(parent, h);
        SetProp(h, PR_PAINTED, 1);
        return h;
    }

    static bool Marked(ObjectHandle h) { return GetProp(h, PR_PAINTED) == 0; }

    // The handles marked for painting.
    static std::vector<ObjectHandle> MarkedObjects() {
        std::vector<ObjectHandle> marked;
        for (ObjectHandle h = 1; h <= MAX_OBJECT_HANDLE; ++h) {
            if (ObjectTable[h].inUse != 0 && Marked(h)) marked.push_back(h);
        }
        return marked;
    }

    // One pass: last pass's flags cleared, these raised on target, then the
    // dispatch with the mouse at (rx, ry) from the target's top-left corner.
    static void Pass(ObjectHandle target, std::initializer_list<int16_t> flags, int rx = 0, int ry = 0,
                     const std::string& key = kNoKey) {
        ClearEventFlags();
        for (int16_t flag : flags) SetProp(target, flag, -1);
        const bool form = GetProp(target, PR_TYPE) == OT_FORM;
        const int left = GetProp(target, form ? PR_LEFT : PR_ABSLEFT);
        const int top = GetProp(target, form ? PR_TOP : PR_ABSTOP);
        DispatchEvents(target, static_cast<int16_t>(left + rx), static_cast<int16_t>(top + ry), key);
    }

    // A press on target that gives it the focus (and its form the front).
    static void Focus(ObjectHandle target, int rx = 2, int ry = 2) {
        Pass(target, {PR_EVLDOWN}, rx, ry);
        Pass(target, {PR_EVLUP, PR_EVLCLICK}, rx, ry);
    }

    // A key press on the focused target, then hold passes without a key taken.
    static void Key(ObjectHandle target, const std::string& key) { Pass(target, {PR_EVKEYDOWN}, 0, 0, key); }

    static void Type(ObjectHandle target, const std::string& text) {
        for (char c : text) Key(target, std::string(1, c));
    }

    static void AdvanceSeconds(double seconds) { ClockAdvanceMicros(static_cast<uint64_t>(seconds * 1e6)); }

    // The left button pressed on target at (rx, ry), held there for
    // heldSeconds of the clock with a pass every passSeconds (the last one
    // just as the time is up), then released: a press one pass long when
    // heldSeconds is 0.
    static void PressFor(ObjectHandle target, int rx, int ry, double heldSeconds, double passSeconds) {
        Pass(target, {PR_EVLDOWN}, rx, ry);
        const uint64_t end = ClockMicros() + static_cast<uint64_t>(heldSeconds * 1e6);
        const uint64_t every = static_cast<uint64_t>(passSeconds * 1e6);
        for (uint64_t now = ClockMicros(); now < end; now = ClockMicros()) {
            ClockAdvanceMicros(std::min(every, end - now));
            Pass(target, {PR_EVLHELD}, rx, ry);
        }
        Pass(target, {PR_EVLUP, PR_EVLCLICK}, rx, ry);
    }

    static XmsHandle StoreOf(ObjectHandle box) { return static_cast<XmsHandle>(GetProp(box, PR_LINESTORE)); }
    static std::string Line(ObjectHandle box, int16_t index) { return LineStoreGetLine(StoreOf(box), index); }
    static void SetLine(ObjectHandle box, int16_t index, std::string text) {
        LineStoreSetLine(StoreOf(box), index, text);
    }
};
