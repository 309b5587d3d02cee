// The resolution menu: the real program, and its entry with a report of what
// the start-up left, run with a typed line on standard input; the start-up
// also in this process for the choice table.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "core/objects.h"
#include "core/forms.h"
#include "core/globals.h"
#include "demo/demo.h"
#include "support/child_process.h"

namespace {

const std::string kProgram = TOOLKIT_BINARY_DIR "/demo/vesademo_headless";

const std::string kMenu =
    "Select Screen resolution\n"
    "1) 320x240\n"
    "2) 640x480\n"
    "3) 800x600\n"
    "4) 1024x768\n"
    "5) 1280x1024\n";

struct Line {
    const char* input;
    int width, height;  // 0, 0: the program ends at the menu
};

// What a person or a script may type, and what it selects.
const Line kLines[] = {
    {"1\n", 320, 240},
    {"2\n", 640, 480},
    {"3\n", 800, 600},
    {"4\n", 1024, 768},
    {"5\n", 1280, 1024},
    {"2 \n", 640, 480},
    {" 2\n", 640, 480},
    {"\t 3 \t\n", 800, 600},
    {"4\r\n", 1024, 768},  // a line ended the DOS way
    {"+5\n", 1280, 1024},
    {"05\n", 1280, 1024},
    {"5", 1280, 1024},     // input ends without Enter: the typed text still counts
    {"1\n9\n", 320, 240},  // only the first line is read
    {"0\n", 0, 0},
    {"6\n", 0, 0},
    {"-1\n", 0, 0},
    {"99999999999999999999\n", 0, 0},
    {"abc\n", 0, 0},
    {"2x\n", 0, 0},
    {"2 3\n", 0, 0},
    {"2.0\n", 0, 0},
    {"-\n", 0, 0},
    {"\n", 0, 0},
    {"   \n", 0, 0},
    {"", 0, 0},  // input ends before any line
};

// The program run with the line typed at the menu; past the menu it runs its
// event loop, which a script ends after a few passes.
ChildResult RunAtMenu(const std::string& program, const char* input) {
    // One file per test process: the tests run side by side.
    const std::string script = ::testing::TempDir() + "menu_quit_script_" + std::to_string(getpid()) + ".txt";
    std::ofstream(script, std::ios::trunc) << "wait 2\nquit\n";
    setenv("VESADEMO_SCRIPT", script.c_str(), 1);
    ChildResult run = RunChildProcess(program, input);
    unsetenv("VESADEMO_SCRIPT");
    std::remove(script.c_str());
    return run;
}

std::string Printable(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') out += "\\n";
        else if (*p == '\r') out += "\\r";
        else if (*p == '\t') out += "\\t";
        else out += *p;
    }
    return '"' + out + '"';
}

TEST(MenuProgram, PrintsTheMenuAndEndsQuietlyForEveryLine) {
    ASSERT_EQ(access(kProgram.c_str(), X_OK), 0) << kProgram << " is not built";
    for (const Line& line : kLines) {
        SCOPED_TRACE(Printable(line.input));
        const ChildResult run = RunAtMenu(kProgram, line.input);
        ASSERT_TRUE(run.started);
        EXPECT_FALSE(run.timedOut);
        EXPECT_TRUE(run.exited);
        EXPECT_EQ(run.exitCode, 0);
        // Standard output is a pipe here: the menu's lines, no screen clearing, no message.
        EXPECT_EQ(run.out, kMenu);
        EXPECT_EQ(run.err, "");
    }
}

// The line the program's entry leaves on standard error when run by the probe,
// up to the count of video BIOS calls: a valid choice sets the screen and
// builds all seventeen objects; any other line ends the program inside the
// menu, with nothing built.
std::string EntryReport(const Line& line) {
    if (line.width == 0) return "exit: screen 0 0, desktop 0 0, objects 0, forms, video calls ";
    const std::string size = std::to_string(line.width) + " " + std::to_string(line.height);
    return "exit: screen " + size + ", desktop " + size + ", objects 17, forms 1 2 6 8 13, video calls ";
}

TEST(MenuProgram, EntryTakesTheChoiceTableOrEndsBeforeBuildingAnything) {
    ASSERT_EQ(access(DEMO_PROBE_PATH, X_OK), 0) << DEMO_PROBE_PATH << " is not built";
    for (const Line& line : kLines) {
        SCOPED_TRACE(Printable(line.input));
        const ChildResult run = RunAtMenu(DEMO_PROBE_PATH, line.input);
        ASSERT_TRUE(run.started);
        EXPECT_FALSE(run.timedOut);
        EXPECT_TRUE(run.exited);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, kMenu);
        const std::string report = EntryReport(line);
        ASSERT_EQ(run.err.substr(0, report.size()), report);
        // The graphics mode is set only after a valid choice, and then the video BIOS is called.
        const int videoCalls = std::atoi(run.err.c_str() + report.size());
        if (line.width == 0) {
            EXPECT_EQ(videoCalls, 0);
        } else {
            EXPECT_GT(videoCalls, 0);
        }
    }
}

// Standard input of this process from a file holding `text`.
void FeedStandardInput(const std::string& text) {
    char path[] = "/tmp/menu_input_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    ASSERT_NE(std::freopen(path, "r", stdin), nullptr);
    unlink(path);
    std::cin.clear();
}

TEST(MenuStartUp, ChoiceTableSetsTheScreenOrEndsTheProgram) {
    for (const Line& line : kLines) {
        SCOPED_TRACE(Printable(line.input));
        CoreReset();
        FeedStandardInput(line.input);
        if (line.width == 0) {
            EXPECT_EXIT(DemoStartUp(), ::testing::ExitedWithCode(0), "");
            continue;
        }
        DemoStartUp();
        EXPECT_EQ(ScreenWidth, line.width);
        EXPECT_EQ(ScreenHeight, line.height);
        EXPECT_EQ(TitleHeight, 20);
        EXPECT_EQ(ColourFace, 0x808080);
    }
}

TEST(MenuStartUp, StartUpEmptiesTheTables) {
    CoreReset();
    uint8_t stale[PROPERTY_RECORD_BYTES] = {};
    CreateForm(stale, 1, 0, 0, 0, 0, "stale");
    FeedStandardInput("2\n");
    DemoStartUp();
    EXPECT_EQ(FindFreeHandle(), 1);
    EXPECT_EQ(FormList[0], 0);
    EXPECT_EQ(CaptionTable[1], "");
}

}  // namespace
