// The package as a project outside this tree meets it. The build is
// installed into a prefix of the test's own; examples/hello is configured
// against it with find_package, built, and run on the headless host from a
// script; and a project of its own adds the tree with add_subdirectory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/forms.h"
#include "core/globals.h"
#include "core/objects.h"
#include "gfx/paint.h"
#include "support/child_process.h"
#include "support/picture.h"
#include "support/scratch_directory.h"
#include "support/test_reset.h"
#include "svga/svga.h"

namespace {

namespace fs = std::filesystem;

const std::string kCmake = TOOLKIT_CMAKE_COMMAND;
const fs::path kSource = TOOLKIT_SOURCE_DIR;
const std::string kBuild = TOOLKIT_BINARY_DIR;
// Configuring and building an example takes seconds; a loaded machine gets minutes.
constexpr int kStepTimeoutMs = 240000;

// What the package must keep to itself: the emulated PC's outside, the
// hosts' insides, the kernel's walk of the window, the painter's parts.
const char* const kInternalHeaders[] = {
    "platform/machine.h",         "platform/host.h",         "platform/devices.h",        "platform/video.h",
    "platform/headless.h",        "platform/host_sdl.h",     "platform/host_sdl_window.h",
    "platform/host_sdl_events.h", "kernel/frame.h",          "kernel/frame_blocks.h",     "gfx/paint_parts.h",
};

// The headers vesatk/toolkit.h names, the list the install copies.
std::set<std::string> PublicHeaders() {
    std::ifstream in(kSource / "vesatk/toolkit.h");
    std::set<std::string> headers;
    const std::string include = "#include \"";
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with(include)) continue;
        headers.insert(line.substr(include.size(), line.find('"', include.size()) - include.size()));
    }
    return headers;
}

// Where examples/hello/main.cpp puts its label: at (20, 20) in a form at
// (200, 150), 196 x 20, in the colours it creates its objects with.
struct HelloLabel {
    static constexpr int16_t kFormLeft = 200, kFormTop = 150, kLeft = 20, kTop = 20, kWidth = 196, kHeight = 20;
    static constexpr ScreenRegion kRegion = {kFormLeft + 2 + kLeft, kFormTop + 20 + kTop, kWidth + 1, kHeight + 1};

    // The label with this caption as the toolkit paints it, here, on a machine of the test's own.
    static RgbPicture Showing(const std::string& caption) {
        TestReset();
        CreateObjectTables();
        ColourFace = 0x808080;
        ColourHighlight = 0xFFFFFF;
        ColourShadow = 0x3C3C3C;
        ColourActiveTitle = 0x0000FF;
        ColourFieldFace = 0x808080;
        ScreenWidth = 640;
        ScreenHeight = 480;
        SetGraphicsMode(ScreenWidth, ScreenHeight, ColourDepth);
        static uint8_t desktop[FORM_RECORD_MIN_BYTES], form[FORM_RECORD_MIN_BYTES], label[BUTTON_RECORD_MIN_BYTES];
        CreateForm(desktop, 1, 0, 0, 0, 0, "");
        CreateForm(form, 1, kFormLeft, kFormTop, 240, 120, "");
        CreateControl(label, form, OT_LABEL, 1, kLeft, kTop, kWidth, kHeight, caption);
        PaintAllForms();
        return CropPicture(DisplayedPicture(), kRegion);
    }
};

class PackageTest : public ::testing::Test {
protected:
    ScratchDirectory scratch;
    fs::path dir;
    fs::path prefix;

    void SetUp() override {
        ASSERT_TRUE(scratch.Make("vesatk_package"));
        dir = scratch.path;
        prefix = dir / "prefix";
    }
    void TearDown() override { scratch.Remove(); }

    // One cmake command as a person would type it; its output is shown when it fails.
    static ::testing::AssertionResult Cmake(const std::vector<std::string>& arguments) {
        const ChildResult run = RunChildProcess(kCmake, "", kStepTimeoutMs, arguments);
        if (run.started && run.exited && run.exitCode == 0) return ::testing::AssertionSuccess();
        std::string command = "cmake";
        for (const std::string& argument : arguments) command += " " + argument;
        return ::testing::AssertionFailure() << command << (run.timedOut ? ": timed out" : ": failed") << "\n"
                                             << run.out << run.err;
    }
    ::testing::AssertionResult Install() { return Cmake({"--install", kBuild, "--prefix", prefix.string()}); }
    // The compiler and build type of this build: a sanitized toolkit takes a sanitized program.
    static std::vector<std::string> Configure(const fs::path& source, const fs::path& build) {
        return {"-S", source.string(), "-B", build.string(), "-DCMAKE_CXX_COMPILER=" TOOLKIT_CXX_COMPILER,
                "-DCMAKE_BUILD_TYPE=" TOOLKIT_BUILD_TYPE};
    }

    // The headless program of a built examples/hello, run from a script:
    // two presses on its button show in the label, and Escape ends it.
    void ExpectHelloCountsPresses(const fs::path& build) const {
        const fs::path script = dir / "run.txt";
        std::ofstream(script) << "move 320 238\nwait 5\nscreenshot " << (dir / "start.ppm").string()
                              << "\nclick left\nclick left\nwait 5\nscreenshot " << (dir / "pressed.ppm").string()
                              << "\nkey 0x01 0x1B\nwait 10\nscreenshot " << (dir / "after.ppm").string() << "\n";
        setenv("VESADEMO_SCRIPT", script.c_str(), 1);
        const ChildResult run = RunChildProcess((build / "hello_headless").string(), "", kStepTimeoutMs);
        unsetenv("VESADEMO_SCRIPT");
        ASSERT_TRUE(run.started);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_FALSE(fs::exists(dir / "after.ppm")) << "Escape did not end the program";

        const struct {
            const char* screenshot;
            const char* caption;
        } cases[] = {{"start.ppm", "Presses: 0"}, {"pressed.ppm", "Presses: 2"}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.screenshot);
            const RgbPicture shown = ReadPpmPicture((dir / c.screenshot).string());
            ASSERT_EQ(shown.width, 640);
            ASSERT_EQ(shown.height, 480);
            EXPECT_TRUE(PicturesMatch(CropPicture(shown, HelloLabel::kRegion), HelloLabel::Showing(c.caption)));
        }
    }
};

TEST_F(PackageTest, InstallsThePublicHeadersAndNoOtherWithTheConfiguration) {
    ASSERT_TRUE(Install());
    std::set<std::string> expected = {"vesatk/toolkit.h"};
    for (const std::string& header : PublicHeaders()) expected.insert("vesatk/" + header);
    std::set<std::string> installed;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(prefix / "include")) {
        if (entry.is_regular_file()) installed.insert(fs::relative(entry.path(), prefix / "include").string());
    }
    EXPECT_EQ(installed, expected);
    for (const char* header : kInternalHeaders) {
        EXPECT_FALSE(fs::exists(prefix / "include/vesatk" / header)) << header << " is internal, yet installed";
    }
    for (const char* file : {"vesatkConfig.cmake", "vesatkConfigVersion.cmake", "vesatkTargets.cmake"}) {
        EXPECT_TRUE(fs::is_regular_file(prefix / "lib/cmake/vesatk" / file)) << file << " is not installed";
    }
}

// The guide's first program, built as its reader builds it: against the
// installed package, with its own CMakeLists.txt. Two presses on its button
// show in the label; Escape ends it.
TEST_F(PackageTest, TheHelloExampleBuiltOnTheInstalledPackageCountsPresses) {
    ASSERT_TRUE(Install());
    const fs::path build = dir / "hello";
    std::vector<std::string> configure = Configure(kSource / "examples/hello", build);
    configure.push_back("-DCMAKE_PREFIX_PATH=" + prefix.string());
    ASSERT_TRUE(Cmake(configure));
    ASSERT_TRUE(Cmake({"--build", build.string(), "-j", "2"}));
#ifdef TOOLKIT_WINDOW_HOST
    EXPECT_TRUE(fs::exists(build / "hello")) << "the windowed program was not built";
#endif

    ExpectHelloCountsPresses(build);
}

#ifdef TOOLKIT_OTHER_CXX_COMPILER
// An optimised build keeps each object's machine code beside what the
// optimisation across modules reads, so its installed libraries link into
// a program that another compiler builds, and that program runs.
TEST_F(PackageTest, TheOptimisedPackageLinksIntoAProgramOfAnotherCompiler) {
    ASSERT_TRUE(Install());
    const fs::path build = dir / "hello-other";
    ASSERT_TRUE(Cmake({"-S", (kSource / "examples/hello").string(), "-B", build.string(),
                       "-DCMAKE_CXX_COMPILER=" TOOLKIT_OTHER_CXX_COMPILER, "-DCMAKE_BUILD_TYPE=" TOOLKIT_BUILD_TYPE,
                       "-DCMAKE_PREFIX_PATH=" + prefix.string()}));
    ASSERT_TRUE(Cmake({"--build", build.string(), "-j", "2", "--target", "hello_headless"}));
    ExpectHelloCountsPresses(build);
}
#endif

// A project that keeps the toolkit's tree inside its own gets the very
// names find_package gives, and none of the tree's tests.
TEST_F(PackageTest, AddingTheTreeWithAddSubdirectoryGivesTheSameTargets) {
    const fs::path project = dir / "outside";
    fs::create_directories(project);
    std::ofstream(project / "CMakeLists.txt")
        << "cmake_minimum_required(VERSION 3.25)\nproject(outside CXX)\n"
        << "add_subdirectory(" << kSource.string() << " vesatk)\n"
        << "add_executable(hello_headless " << (kSource / "examples/hello/main.cpp").string() << ")\n"
        << "target_link_libraries(hello_headless PRIVATE vesatk::toolkit vesatk::headless)\n"
#ifdef TOOLKIT_WINDOW_HOST
        << "add_executable(hello " << (kSource / "examples/hello/main.cpp").string() << ")\n"
        << "target_link_libraries(hello PRIVATE vesatk::toolkit vesatk::window)\n"
#endif
        ;
    const fs::path build = dir / "outside-build";
    ASSERT_TRUE(Cmake(Configure(project, build)));
    EXPECT_FALSE(fs::exists(build / "vesatk/tests")) << "the tree's tests were configured in a project that added it";
}

// ---- The guide -----------------------------------------------------------------------------
// Every piece of code in docs/guide.md (its cpp and cmake blocks; the sh
// blocks are commands) is lines of a program the tests build: an example or
// the demonstration. A line "// ..." or "# ..." in a block leaves lines
// out; the pieces around it come from the same file, in order. Lines are
// compared without their indentation, blank lines skipped.

std::string Trimmed(const std::string& line) {
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

struct GuideBlock {
    int line;                                      // in the guide, of the opening fence
    std::vector<std::vector<std::string>> pieces;  // the runs of lines between the gaps
};

std::vector<GuideBlock> GuideCodeBlocks() {
    std::ifstream in(kSource / "docs/guide.md");
    std::vector<GuideBlock> blocks;
    bool inBlock = false, checked = false;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.starts_with("```")) {
            if (!inBlock) {
                const std::string language = Trimmed(line.substr(3));
                checked = language == "cpp" || language == "cmake";
                if (checked) blocks.push_back({number, {{}}});
            }
            inBlock = !inBlock;
            continue;
        }
        if (!inBlock || !checked) continue;
        const std::string text = Trimmed(line);
        if (text == "// ..." || text == "# ...") {
            blocks.back().pieces.push_back({});
        } else if (!text.empty()) {
            blocks.back().pieces.back().push_back(text);
        }
    }
    return blocks;
}

// The programs the tests build, each as its lines without indentation or blanks.
std::vector<std::pair<fs::path, std::vector<std::string>>> BuiltSources() {
    std::vector<std::pair<fs::path, std::vector<std::string>>> sources;
    for (const char* folder : {"examples", "demo"}) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kSource / folder)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path());
            std::vector<std::string> lines;
            for (std::string line; std::getline(in, line);) {
                if (!Trimmed(line).empty()) lines.push_back(Trimmed(line));
            }
            sources.emplace_back(fs::relative(entry.path(), kSource), std::move(lines));
        }
    }
    return sources;
}

bool HoldsInOrder(const std::vector<std::string>& lines, const GuideBlock& block) {
    auto from = lines.begin();
    for (const std::vector<std::string>& piece : block.pieces) {
        if (piece.empty()) continue;
        from = std::search(from, lines.end(), piece.begin(), piece.end());
        if (from == lines.end()) return false;
        from += static_cast<long>(piece.size());
    }
    return true;
}

TEST(Guide, EveryPieceOfCodeIsPartOfAProgramTheTestsBuild) {
    const std::vector<GuideBlock> blocks = GuideCodeBlocks();
    ASSERT_FALSE(blocks.empty()) << "docs/guide.md shows no code";
    const auto sources = BuiltSources();
    for (const GuideBlock& block : blocks) {
        const bool found = std::ranges::any_of(sources, [&](const auto& source) {
            return HoldsInOrder(source.second, block);
        });
        const std::string first = block.pieces.front().empty() ? "" : block.pieces.front().front();
        EXPECT_TRUE(found) << "docs/guide.md:" << block.line << ": the code from \"" << first
                           << "\" is in no file of examples/ or demo/ as it stands there";
    }
}

}  // namespace
