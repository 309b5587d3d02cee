// The headless program as a person runs it: the menu answered on standard
// input, a script for the mouse and keys, and what it leaves in the
// directory it was started in.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace {

const std::string kProgram = TOOLKIT_BINARY_DIR "/demo/vesademo_headless";

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs in a directory of its own, as the README's example does.
class ProgramRunTest : public ::testing::Test {
protected:
    std::filesystem::path dir;
    std::filesystem::path before;

    void SetUp() override {
        ASSERT_EQ(access(kProgram.c_str(), X_OK), 0) << kProgram << " is not built";
        char pattern[] = "/tmp/demo_program_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        before = std::filesystem::current_path();
        std::filesystem::current_path(dir);
    }
    void TearDown() override {
        std::filesystem::current_path(before);
        std::filesystem::remove_all(dir);
    }

    static ChildResult Run(const std::string& script, const std::string& menuChoice) {
        std::ofstream("run.txt", std::ios::trunc) << script;
        setenv("VESADEMO_SCRIPT", "run.txt", 1);
        ChildResult run = RunChildProcess(kProgram, menuChoice);
        unsetenv("VESADEMO_SCRIPT");
        return run;
    }
};

// The README's example: a click on the option form, a screenshot, Escape.
// The lines after Escape are never reached: the program ended there.
TEST_F(ProgramRunTest, TheReadmeExampleRunsAsWritten) {
    const ChildResult run = Run(
        "move 200 150\nclick left\nwait 5\nscreenshot shot.ppm\nkey 0x01 0x1B\nwait 10\nscreenshot after.ppm\n", "3\n");
    ASSERT_TRUE(run.started);
    EXPECT_FALSE(run.timedOut);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    const std::vector<uint8_t> shot = ReadFile("shot.ppm");
    const std::string header = "P6\n800 600\n255\n";
    ASSERT_GE(shot.size(), header.size());
    EXPECT_EQ(std::string(shot.begin(), shot.begin() + static_cast<long>(header.size())), header);
    EXPECT_FALSE(std::filesystem::exists("after.ppm")) << "Escape did not end the program";
}

// F5 after a press on the desktop writes Screen.JPG where the program was
// started: a bitmap of the very screen the host shows.
TEST_F(ProgramRunTest, F5OnTheDesktopWritesScreenJpgAsABitmapOfTheScreen) {
    const ChildResult run = Run(
        "move 600 400\nclick left\nkey 0x3F\nscreenshot screen.ppm\nkey 0x01 0x1B\n", "2\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    const std::vector<uint8_t> bitmap = ReadFile("Screen.JPG");
    ASSERT_EQ(bitmap.size(), 54u + 640 * 3 * 480);
    EXPECT_EQ(bitmap[0], 'B');
    EXPECT_EQ(bitmap[1], 'M');
    EXPECT_EQ(bitmap[28], 24);  // bits per pixel
    const std::vector<uint8_t> shown = ReadFile("screen.ppm");
    const size_t headerBytes = std::string("P6\n640 480\n255\n").size();
    ASSERT_EQ(shown.size(), headerBytes + 640 * 480 * 3);
    size_t differing = 0;
    for (size_t y = 0; y < 480; ++y) {
        for (size_t x = 0; x < 640; ++x) {
            const uint8_t* b = bitmap.data() + 54 + (479 - y) * 1920 + x * 3;
            const uint8_t* p = shown.data() + headerBytes + (y * 640 + x) * 3;
            differing += b[2] != p[0] || b[1] != p[1] || b[0] != p[2];
        }
    }
    EXPECT_EQ(differing, 0u);
}

}  // namespace
