// The editor as its entry starts it (640 x 480 at 32 bits, its objects and
// the text's store), in a directory of its own, driven pass by pass through
// its real loop on the headless host: the test writes files, moves the
// mouse, presses buttons and keys, runs EditPass, and reads the bytes on
// disk, the records and the captions as a person would see them.
//
//   TEST_F(EditRunTest, ...) {
//       Write("notes.txt", "a\r\n");
//       Start("notes.txt");
//       Type("x");
//       Key(kScanF2);
//       EXPECT_EQ(Read("notes.txt"), "xa\r\n");
//   }
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "apps/edit/edit.h"
#include "platform/headless.h"
#include "platform/machine.h"
#include "support/picture.h"
#include "support/scratch_directory.h"
#include "support/test_reset.h"

// Set-1 scan codes of the keys the tests press.
inline constexpr uint8_t kScanEscape = 0x01, kScanBackspace = 0x0E, kScanEnter = 0x1C, kScanA = 0x1E,
                         kScanF2 = 0x3C, kScanF3 = 0x3D, kScanHome = 0x47, kScanUp = 0x48, kScanLeft = 0x4B,
                         kScanRight = 0x4D, kScanEnd = 0x4F, kScanDown = 0x50, kScanDelete = 0x53;

// A table case's name for its test: the words of its what, joined by underscores.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name;
    for (char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

class EditRunTest : public ::testing::Test {
protected:
    ScratchDirectory scratch;
    std::filesystem::path dir;
    bool running = true;
    MachineConfig config = TestMachineConfig();

    void SetUp() override {
        ASSERT_TRUE(scratch.Make("vesaedit_test"));
        dir = scratch.path;
        ASSERT_TRUE(scratch.Enter());
    }
    void TearDown() override { scratch.Remove(); }

    // The entry's steps, with file on the command line (none when empty), the
    // mouse over the text box before the first pass.
    void Start(const std::string& file = "") {
        TestReset(config);
        EditLoopReset();
        EditCommandLine = EditOptions{};
        EditStartUp();
        EditBuildObjects();
        if (!file.empty()) EditOpenFile(file);
        MachineMouseMoveTo(320, 300);
        EditLoopBegin();
        running = EditPass();
    }

    void Pass(int count = 1) {
        for (int i = 0; i < count && running; ++i) running = EditPass();
    }

    // Down for one pass, then up for one.
    void Key(uint8_t scan, uint8_t character = 0) {
        MachineKeyScan(scan, true);
        MachineKeyStroke(character, scan);
        Pass();
        MachineKeyScan(scan, false);
        Pass();
    }
    void Type(const std::string& text) {
        for (char c : text) Key(kScanA, static_cast<uint8_t>(c));
    }
    void Keys(uint8_t scan, int times) {
        for (int i = 0; i < times; ++i) Key(scan, scan == kScanEnter ? 0x0D : scan == kScanBackspace ? 0x08 : 0);
    }

    // Moved there, pressed and released, each seen by a pass of its own.
    void Click(int x, int y) {
        MachineMouseMoveTo(x, y);
        Pass();
        MachineMouseButtons(MOUSE_BUTTON_LEFT);
        Pass();
        MachineMouseButtons(0);
        Pass();
    }
    // The middle of an object on the screen.
    void ClickOn(const uint8_t* record) {
        const ObjectHandle h = RecordGetProp(record, EDIT_RECORD_BYTES, PR_HANDLE);
        Click(GetProp(h, PR_ABSLEFT) + GetProp(h, PR_WIDTH) / 2, GetProp(h, PR_ABSTOP) + GetProp(h, PR_HEIGHT) / 2);
    }

    static ObjectHandle Handle(const uint8_t* record) { return RecordGetProp(record, EDIT_RECORD_BYTES, PR_HANDLE); }
    static std::string Caption(const uint8_t* record) { return CaptionOf(Handle(record)); }
    static bool Shown(const uint8_t* record) { return RecordGetProp(record, EDIT_RECORD_BYTES, PR_VISIBLE) != 0; }
    static int Prop(const uint8_t* record, int16_t offset) { return RecordGetProp(record, EDIT_RECORD_BYTES, offset); }
    static std::string Line(int16_t index) { return LineStoreGetLine(EditStore, index); }

    static void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
    }
    static std::string Read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The names in the directory, hidden ones too: a save leaves no file behind.
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename());
        return names;
    }
};
