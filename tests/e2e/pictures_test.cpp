// The README's pictures: scripts/pictures, run twice with this build's
// headless program, writes the same files both times, byte for byte, and
// ImageMagick (not the host's own PNG code) finds in them the pixels the
// program's rules give at named places.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "support/child_process.h"
#include "support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps every byte as stored. A file that cannot be opened comes back as an empty
// string, not as an error.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file of a directory by name, with its bytes.
std::map<std::string, std::string> Files(const fs::path& dir) {
    std::map<std::string, std::string> files;
    // The iterator gives entries in no fixed order; the map sorts them by name, so two directories
    // can be compared and the names checked against a fixed list.
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        files[entry.path().filename().string()] = ReadBytes(entry.path());
    }
    return files;
}

// The command goes through the shell, so callers put paths in single quotes; standard input is
// empty.
ChildResult Shell(const std::string& command) { return RunChildProcess("/bin/sh", "", 120000, {"-c", command}); }

class Pictures : public ::testing::Test {
protected:
    ScratchDirectory scratch;
    fs::path dir;

    void SetUp() override {
        ASSERT_TRUE(scratch.Make("pictures"));
        dir = scratch.path;
    }
    void TearDown() override { scratch.Remove(); }

    // scripts/pictures into dir/<name>.
    void Make(const std::string& name) {
        const ChildResult run = Shell("'" TOOLKIT_SOURCE_DIR "/scripts/pictures' --program '" TOOLKIT_BINARY_DIR
                                      "/demo/vesademo_headless' --out '" + (dir / name).string() + "'");
        // A fatal assertion leaves only this helper, so the test wraps each call in
        // ASSERT_NO_FATAL_FAILURE to stop as well. The script's error output becomes the failure
        // message.
        ASSERT_TRUE(run.exited) << run.err;
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }

    // A pixel of a picture as ImageMagick reads it, as 0xRRGGBB; frame picks one of an animation.
    uint32_t Pixel(const std::string& file, int x, int y, int frame = 0) {
        const std::string path = (dir / "first" / file).string() + "[" + std::to_string(frame) + "]";
        // Crops to the one pixel and writes it to standard output as three raw bytes, red first:
        // 84 82 84 becomes 0x848284.
        const ChildResult run = Shell("convert '" + path + "' -crop 1x1+" + std::to_string(x) + "+" +
                                      std::to_string(y) + " -depth 8 rgb:-");
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // No 0xRRGGBB value has its top byte set, so a failed read can never equal an expected
        // colour.
        if (run.out.size() != 3) return 0xFFFFFFFF;
        const auto* p = reinterpret_cast<const unsigned char*>(run.out.data());
        return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    }

    std::string Identify(const std::string& file, const std::string& format) {
        // Only standard output is returned, so a failed call shows up as text that doesn't match.
        // The quotes also keep the shell from expanding a frame suffix such as [0].
        return Shell("identify -format '" + format + "' '" + (dir / "first" / file).string() + "'").out;
    }
};

TEST_F(Pictures, TwoRunsWriteTheSameBytesAndThePicturesShowTheForms) {
    ASSERT_NO_FATAL_FAILURE(Make("first"));
    ASSERT_NO_FATAL_FAILURE(Make("second"));
    const std::map<std::string, std::string> first = Files(dir / "first"), second = Files(dir / "second");
    std::vector<std::string> names;
    for (const auto& [name, bytes] : first) names.push_back(name);
    // In the map's order, "depth-16.png" comes before "depth-8.png", as '1' sorts before '8'. A
    // missing or additional file fails here.
    EXPECT_EQ(names, (std::vector<std::string>{"demo.gif", "depth-16.png", "depth-8.png", "drag.png", "first.png",
                                                "listbox.png", "textbox.png"}));
    for (const auto& [name, bytes] : first) {
        ASSERT_TRUE(second.contains(name)) << name;
        // Compared inside EXPECT_TRUE so that a difference doesn't print whole binary files.
        EXPECT_TRUE(second.at(name) == bytes) << name << " differs between two runs";
    }

    struct Named {
        const char* file;
        int x, y;
        uint32_t rgb;
        const char* what;
    };
    // The last two greys are 0x80 after the mode's rounding. In 8 bits the palette holds 32 of 63,
    // which widens to 130, 0x82. In 5, 6 and 5 bits it is 16 of 31 and 32 of 63, which widen to
    // 0x84 and 0x82.
    const Named named[] = {
        {"first.png", 72, 72, 0x3C3C3C, "the option form's title bar, inactive"},
        {"first.png", 200, 200, 0x808080, "the option form's face"},
        {"first.png", 600, 300, 0x000000, "the desktop"},
        {"drag.png", 250, 250, 0xFFFFFF, "the outline's left edge"},
        {"drag.png", 350, 250, 0x000000, "the desktop inside the outline, left as it was"},
        {"listbox.png", 5, 5, 0x0000FF, "the list form's title bar, active"},
        {"depth-8.png", 450, 150, 0x828282, "the check form's face: the palette's nearest grey"},
        {"depth-16.png", 450, 150, 0x848284, "the check form's face in 5, 6 and 5 bits"},
    };
    for (const Named& n : named) {
        SCOPED_TRACE(std::string(n.file) + ": " + n.what);
        EXPECT_EQ(Pixel(n.file, n.x, n.y), n.rgb);
    }
    EXPECT_EQ(Identify("first.png", "%m %w %h"), "PNG 640 480");
    EXPECT_EQ(Identify("listbox.png", "%w %h"), "252 252");
    // The animation: twelve frames of the screen, the first one the first screen.
    EXPECT_EQ(Shell("identify '" + (dir / "first" / "demo.gif").string() + "' | wc -l").out, "12\n");
    // Without [0], identify would print the format once for each frame.
    EXPECT_EQ(Identify("demo.gif[0]", "%m %w %h"), "GIF 640 480");
    // The same point and colour as in first.png above, which ties frame 0 to the first screen.
    EXPECT_EQ(Pixel("demo.gif", 200, 200, 0), 0x808080u);
}

}  // namespace
