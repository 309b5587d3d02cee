// The headless program as a person runs it: the menu answered on standard
// input, a script for the mouse and keys, and what it leaves in the
// directory it was started in.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/picture.h"
#include "support/scratch_directory.h"

namespace {

const std::string kProgram = TOOLKIT_BINARY_DIR "/demo/vesademo_headless";

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The pixels of a 24-bit bitmap (BGR, bottom row first) or of a binary PPM
// (RGB, top row first), whose header the caller has checked.
RgbPicture BitmapPicture(const std::vector<uint8_t>& bytes, size_t headerBytes, int width, int height) {
    RgbPicture picture{width, height, std::vector<uint32_t>(size_t(width) * height)};
    const size_t rowBytes = size_t(width) * 3;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* b = bytes.data() + headerBytes + size_t(height - 1 - y) * rowBytes + size_t(x) * 3;
            picture.pixels[size_t(y) * width + x] = uint32_t{b[2]} << 16 | uint32_t{b[1]} << 8 | b[0];
        }
    return picture;
}
RgbPicture PpmPicture(const std::vector<uint8_t>& bytes, size_t headerBytes, int width, int height) {
    RgbPicture picture{width, height, std::vector<uint32_t>(size_t(width) * height)};
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        const uint8_t* p = bytes.data() + headerBytes + i * 3;
        picture.pixels[i] = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    }
    return picture;
}

// Runs in a directory of its own, as the README's example does.
class ProgramRunTest : public ::testing::Test {
protected:
    ScratchDirectory scratch;

    void SetUp() override {
        ASSERT_EQ(access(kProgram.c_str(), X_OK), 0) << kProgram << " is not built";
        ASSERT_TRUE(scratch.Make("demo_program"));
        ASSERT_TRUE(scratch.Enter());
    }
    void TearDown() override { scratch.Remove(); }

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
    EXPECT_TRUE(PicturesMatch(BitmapPicture(bitmap, 54, 640, 480), PpmPicture(shown, headerBytes, 640, 480)));
}

// A PNG as ImageMagick reads it (not through the host's own code): its size
// and its pixels as RGB; an empty picture when it cannot be read.
RgbPicture ReadPngWithImageMagick(const std::string& path) {
    RgbPicture picture;
    const ChildResult size = RunChildProcess("/bin/sh", "", 20000, {"-c", "identify -format '%w %h' " + path});
    if (size.exitCode != 0) return picture;
    std::istringstream(size.out) >> picture.width >> picture.height;
    const ChildResult rgb = RunChildProcess("/bin/sh", "", 20000, {"-c", "convert " + path + " -depth 8 rgb:-"});
    const size_t count = size_t(std::max(picture.width, 0)) * std::max(picture.height, 0);
    if (rgb.exitCode != 0 || rgb.out.size() != count * 3) return RgbPicture{};
    picture.pixels.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const auto* p = reinterpret_cast<const unsigned char*>(rgb.out.data()) + 3 * i;
        picture.pixels[i] = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    }
    return picture;
}

// "screenshot NAME.png" writes the screen as PNG: another reader finds the
// pixels the rules give at named places (the active title, the face of a
// form, the desktop), in 32 and in 16 bits, and at 32 bits the very pixels
// of the PPM written at the same moment.
TEST_F(ProgramRunTest, APngScreenshotReadsBackElsewhereAsTheScreen) {
    struct Case {
        const char* depth;
        uint32_t face;  // the forms' grey as the mode holds it
    };
    for (const Case& c : {Case{"32", 0x808080}, Case{"16", 0x848284}}) {
        SCOPED_TRACE(std::string(c.depth) + " bits");
        std::ofstream("run.txt", std::ios::trunc)
            << "move 60 88\nclick left\nmove 600 400\nwait 3\nscreenshot shot.png\nscreenshot shot.ppm\nquit\n";
        setenv("VESADEMO_SCRIPT", "run.txt", 1);
        const ChildResult run = RunChildProcess(kProgram, "", 20000, {"--resolution", "2", "--depth", c.depth});
        unsetenv("VESADEMO_SCRIPT");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const RgbPicture png = ReadPngWithImageMagick("shot.png");
        ASSERT_EQ(png.width, 640);
        ASSERT_EQ(png.height, 480);
        ASSERT_EQ(png.pixels.size(), 640u * 480u);
        EXPECT_EQ(png.pixels[60 * 640 + 52], 0x0000FFu);  // the check form's title, active
        EXPECT_EQ(png.pixels[200 * 640 + 200], c.face);
        EXPECT_EQ(png.pixels[400 * 640 + 600], 0x000000u);  // the desktop
        if (std::string(c.depth) == "32") {
            const std::vector<uint8_t> ppm = ReadFile("shot.ppm");
            const size_t headerBytes = std::string("P6\n640 480\n255\n").size();
            ASSERT_EQ(ppm.size(), headerBytes + 640 * 480 * 3);
            EXPECT_TRUE(PicturesMatch(png, PpmPicture(ppm, headerBytes, 640, 480)));
        }
    }
}

}  // namespace
