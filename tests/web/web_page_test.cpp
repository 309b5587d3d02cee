// The demonstration and the editor as web pages, as a person meets them in
// a browser: the pages built by scripts/web, served on 127.0.0.1 and opened
// in headless Chromium (drive_page.js, through the browser's DevTools
// protocol), get the same mouse and keys as the headless programs, through
// the browser's own events, and must show the same screens pixel for pixel
// and offer the very bytes of the files those programs write.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

namespace fs = std::filesystem;

const std::string kHeadless = TOOLKIT_BINARY_DIR "/demo/vesademo_headless";
const std::string kEditHeadless = TOOLKIT_BINARY_DIR "/apps/edit/vesaedit_headless";
const std::string kPageDir = TOOLKIT_BINARY_DIR "/tests/web-page";
// The file the editor's page starts with (and opens at start).
const std::string kEditSample = TOOLKIT_SOURCE_DIR "/apps/edit/web/WELCOME.TXT";

// One input given to both: its lines in the headless program's script and
// in the page's plan (drive_page.js). Each ends with the program having
// taken it in: some passes for the script, a settled page for the plan.
struct Input {
    std::string script, plan;
};

std::string Point(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

Input Click(int x, int y) {
    return {"move " + Point(x, y) + "\nwait 2\nclick left\nwait 5\n",
            "move " + Point(x, y) + "\npress " + Point(x, y) + "\nrelease " + Point(x, y) + "\nsettle\n"};
}

// Pressed at the first point, moved through the others, let go at the last.
Input Drag(const std::vector<std::pair<int, int>>& points) {
    Input input;
    const auto [x0, y0] = points.front();
    input.script = "move " + Point(x0, y0) + "\nwait 2\npress left\nwait 5\n";
    input.plan = "move " + Point(x0, y0) + "\npress " + Point(x0, y0) + "\nsettle\n";
    for (size_t i = 1; i < points.size(); ++i) {
        input.script += "move " + Point(points[i].first, points[i].second) + "\nwait 5\n";
        input.plan += "move " + Point(points[i].first, points[i].second) + "\nsettle\n";
    }
    const auto [x1, y1] = points.back();
    input.script += "release left\nwait 5\n";
    input.plan += "release " + Point(x1, y1) + "\nsettle\n";
    return input;
}

// A key by its place (KeyboardEvent.code) and its set-1 code, and what the
// layout types with it: its KeyboardEvent.key (U+XXXX for one character)
// and the keystroke's character for the script ("" for a key without one).
struct Key {
    const char* code;
    const char* key;
    int scan;
    const char* character;
};

Input Press(const std::vector<Key>& keys) {
    Input input;
    for (const Key& key : keys) {
        input.script += "key " + std::to_string(key.scan) + " " + key.character + "\n";
        input.plan += std::string("key ") + key.code + " " + key.key + "\n";
    }
    input.script += "wait 5\n";
    input.plan += "settle\n";
    return input;
}

Input Shot(const std::string& name) {
    return {"screenshot headless-" + name + ".ppm\n", "shot page-" + name + ".ppm\n"};
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A binary PPM as the headless host and drive_page.js write them.
RgbPicture ReadPpm(const fs::path& path) {
    const std::vector<uint8_t> bytes = ReadBytes(path);
    std::istringstream header(std::string(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 32)));
    std::string magic;
    int width = 0, height = 0, most = 0;
    header >> magic >> width >> height >> most;
    RgbPicture picture{width, height, {}};
    const size_t start = static_cast<size_t>(header.tellg()) + 1;
    if (magic != "P6" || most != 255 || bytes.size() != start + size_t(width) * height * 3) return {};
    for (size_t i = start; i < bytes.size(); i += 3)
        picture.pixels.push_back(uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2]);
    return picture;
}

class WebPageTest : public ::testing::Test {
protected:
    ScratchDirectory scratch;
    fs::path dir;

    void SetUp() override {
        ASSERT_TRUE(scratch.Make("web_page"));
        dir = scratch.path;
        ASSERT_TRUE(scratch.Enter());
    }
    // A failed test's files stay for a person to look at.
    void TearDown() override {
        scratch.Leave();
        if (!HasFailure()) scratch.Remove();
    }

    // The headless program on these inputs after its first passes (the
    // page's first settling), its menu answered by menuLine.
    static ChildResult RunHeadless(const std::vector<Input>& inputs, const std::string& menuLine,
                                   const std::vector<std::string>& options, const std::string& program = kHeadless) {
        std::ofstream script("script.txt", std::ios::trunc);
        script << "wait 5\n";
        for (const Input& input : inputs) script << input.script;
        script.close();
        setenv("VESADEMO_SCRIPT", "script.txt", 1);
        ChildResult run = RunChildProcess(program, menuLine, 60000, options);
        unsetenv("VESADEMO_SCRIPT");
        return run;
    }

    // The page at address (vesademo.html?query) on the same inputs, after
    // the lines that begin the plan; the plan's files land in the test's directory.
    static ChildResult RunPage(const std::string& address, const std::string& begin, const std::vector<Input>& inputs,
                               const std::string& end) {
        std::ofstream plan("plan.txt", std::ios::trunc);
        plan << begin;
        for (const Input& input : inputs) plan << input.plan;
        plan << end;
        plan.close();
        return RunChildProcess("/usr/bin/env", "", 120000,
                               {"node", TOOLKIT_SOURCE_DIR "/tests/web/drive_page.js", kPageDir, address, "plan.txt",
                                fs::current_path().string()});
    }

    static void ExpectSameScreens(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            const RgbPicture page = ReadPpm("page-" + name + ".ppm");
            const RgbPicture headless = ReadPpm("headless-" + name + ".ppm");
            ASSERT_GT(headless.width, 0) << "the headless program wrote no screen " << name;
            ASSERT_GT(page.width, 0) << "the page gave no screen " << name;
            EXPECT_TRUE(PicturesMatch(page, headless));
        }
    }
};

// Where the page put the canvas and how big the page is, in CSS pixels,
// and the page's pointer over it (drive_page.js's "layout").
struct Layout {
    double left = -1, top = -1, width = 0, height = 0, pageWidth = 0, pageHeight = 0, ratio = 0;
    std::string cursor;
};

Layout ReadLayout(const std::string& path) {
    Layout layout;
    std::ifstream(path) >> layout.left >> layout.top >> layout.width >> layout.height >> layout.pageWidth >>
        layout.pageHeight >> layout.ratio >> layout.cursor;
    return layout;
}

// One page build and two visits: 640 x 480 at 32 bits from the address,
// clicked, typed into, dragged, F5, and Escape; then the menu answered on
// the page's text screen, 16 bits, the canvas scaled to fit the page, and
// the desktop's close button.
TEST_F(WebPageTest, ShowsWhatTheHeadlessProgramShowsForTheSameInput) {
    const ChildResult build = RunChildProcess(TOOLKIT_SOURCE_DIR "/scripts/web", "", 600000, {"--out", kPageDir});
    ASSERT_EQ(build.exitCode, 0) << build.out << build.err;

    const std::vector<Input> inputs = {
        Shot("first"),
        Click(60, 88),  // check box 1
        Shot("click"),
        Click(40, 56),  // the text box's first line
        // What a French layout types on the 2 key: its place's code, the layout's character in CP437.
        Press({{"KeyH", "H", 0x23, "H"}, {"KeyI", "i", 0x17, "i"}, {"Space", "U+0020", 0x39, "0x20"},
               {"Digit5", "5", 0x06, "5"}, {"Digit2", "U+00E9", 0x03, "0x82"}}),
        Shot("typed"),
        Drag({{100, 15}, {115, 18}, {130, 20}}),  // the list form by its title bar
        Shot("dragged"),
        Click(600, 400),  // the desktop, for F5
        Press({{"F5", "F5", 0x3F, ""}}),
        Shot("f5"),
    };
    const ChildResult headless = RunHeadless(inputs, "", {"--resolution", "2", "--depth", "32"});
    ASSERT_EQ(headless.exitCode, 0) << headless.err;
    const ChildResult page = RunPage("vesademo.html?resolution=2&depth=32&scale=1", "settle\nlayout fixed.txt\n", inputs,
                                     "download Screen.JPG page-Screen.JPG\nkey Escape Escape\nended\n"
                                     "layout ended.txt\n");
    ASSERT_EQ(page.exitCode, 0) << page.out << page.err;
    ExpectSameScreens({"first", "click", "typed", "dragged", "f5"});
    const std::vector<uint8_t> jpg = ReadBytes("Screen.JPG");
    EXPECT_EQ(jpg.size(), 54u + 640 * 480 * 3);
    EXPECT_TRUE(ReadBytes("page-Screen.JPG") == jpg) << "the page's Screen.JPG differs from the program's";
    // With scale=1 the canvas sits at the page's top left corner, pixel for
    // pixel, the page's pointer hidden over it (the program draws its own);
    // once Escape has ended the program, the text screen shows there.
    const Layout fixed = ReadLayout("fixed.txt"), ended = ReadLayout("ended.txt");
    ASSERT_EQ(fixed.ratio, 1.0);
    EXPECT_EQ(fixed.left, 0);
    EXPECT_EQ(fixed.top, 0);
    EXPECT_EQ(fixed.width, 640);
    EXPECT_EQ(fixed.height, 480);
    EXPECT_EQ(fixed.cursor, "none");
    EXPECT_EQ(ended.width, 640);
    EXPECT_EQ(ended.height, 400);
    EXPECT_NE(ended.cursor, "none");

    // The menu's choice typed on the page's text screen, as on standard input.
    const Input closeButton = {"move 630 10\nwait 2\nclick left\nwait 5\n",
                               "move 630 10\npress 630 10\nrelease 630 10\nended\n"};
    const ChildResult menuHeadless = RunHeadless({Shot("menu")}, "2\n", {"--depth", "16"});
    ASSERT_EQ(menuHeadless.exitCode, 0) << menuHeadless.err;
    const ChildResult menuPage = RunPage("vesademo.html?depth=16", "reading\nkey Digit2 2\nkey Enter Enter\nsettle\nlayout scaled.txt\n",
                                         {Shot("menu"), closeButton}, "");
    ASSERT_EQ(menuPage.exitCode, 0) << menuPage.out << menuPage.err;
    ExpectSameScreens({"menu"});
    // Without a scale the screen takes the largest whole scale that fits the
    // page, centred between black bars.
    const Layout scaled = ReadLayout("scaled.txt");
    const int scale = static_cast<int>(std::min(scaled.pageWidth / 640, scaled.pageHeight / 480));
    ASSERT_GE(scale, 2) << "the browser's window is too small to show a scale";
    EXPECT_EQ(scaled.width, 640 * scale);
    EXPECT_EQ(scaled.height, 480 * scale);
    EXPECT_EQ(scaled.left, std::floor((scaled.pageWidth - 640 * scale) / 2));
    EXPECT_EQ(scaled.top, std::floor((scaled.pageHeight - 480 * scale) / 2));

    // The first screen in the other pixel formats (8 bits through the
    // colour table), whose conversions the processor's vectors take natively.
    for (const char* depth : {"8", "15", "24"}) {
        SCOPED_TRACE(std::string(depth) + " bits");
        const ChildResult first = RunHeadless({Shot(depth)}, "", {"--resolution", "1", "--depth", depth});
        ASSERT_EQ(first.exitCode, 0) << first.err;
        const ChildResult shown =
            RunPage(std::string("vesademo.html?resolution=1&scale=1&depth=") + depth, "settle\n", {Shot(depth)}, "");
        ASSERT_EQ(shown.exitCode, 0) << shown.out << shown.err;
        ExpectSameScreens({depth});
    }
}

// The editor's page starts in a folder of the page's memory holding its
// sample, open at start, as the headless editor does in a folder with the
// same file; typed into, it shows the same screens, and F2's save offers
// the very bytes the headless editor writes back, under the file's name.
// Escape then ends it, the text saved.
TEST_F(WebPageTest, EditorShowsAndSavesWhatTheHeadlessEditorDoes) {
    const ChildResult build = RunChildProcess(TOOLKIT_SOURCE_DIR "/scripts/web", "", 600000, {"--out", kPageDir});
    ASSERT_EQ(build.exitCode, 0) << build.out << build.err;

    fs::copy_file(kEditSample, "WELCOME.TXT");
    const std::vector<uint8_t> sample = ReadBytes("WELCOME.TXT");
    const std::vector<Input> inputs = {
        Shot("edit-first"),
        // Keys go to the object under the pointer: the text box, which has the focus.
        {"move 320 300\nwait 2\n", "move 320 300\nsettle\n"},
        Press({{"KeyH", "H", 0x23, "H"}, {"KeyI", "i", 0x17, "i"}, {"Space", "U+0020", 0x39, "0x20"},
               {"Digit2", "U+00E9", 0x03, "0x82"}, {"Enter", "Enter", 0x1C, "0x0D"}}),
        Shot("edit-typed"),
        Press({{"F2", "F2", 0x3C, ""}}),
        Shot("edit-saved"),
    };
    const ChildResult headless = RunHeadless(inputs, "", {"WELCOME.TXT"}, kEditHeadless);
    ASSERT_EQ(headless.exitCode, 0) << headless.err;
    const std::vector<uint8_t> saved = ReadBytes("WELCOME.TXT");
    ASSERT_NE(saved, sample) << "the headless editor saved nothing";
    const ChildResult page = RunPage("vesaedit.html?scale=1", "settle\n", inputs,
                                     "download WELCOME.TXT page-WELCOME.TXT\nkey Escape Escape\nended\n");
    ASSERT_EQ(page.exitCode, 0) << page.out << page.err;
    ExpectSameScreens({"edit-first", "edit-typed", "edit-saved"});
    EXPECT_TRUE(ReadBytes("page-WELCOME.TXT") == saved) << "the page's WELCOME.TXT differs from the program's";
}

}  // namespace
