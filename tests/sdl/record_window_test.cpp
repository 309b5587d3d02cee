// A person's run in the window, recorded (vesademo --record) and replayed
// by the headless program: vesademo on a virtual X server, driven through
// xdotool, then its recording given to vesademo_headless in a directory of
// its own. The replay must write the very bytes the window run wrote
// (Screen.JPG after F5, the PNG of F12), and end on the screen the window
// showed last, however the run ended: Escape, Ctrl+C, the window closed.
// The PNG files are read with ImageMagick, not with the host's own code.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "sdl/demo_window.h"
#include "support/picture.h"

using namespace xsession;

namespace {

const char* const HEADLESS = TOOLKIT_BINARY_DIR "/demo/vesademo_headless";

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The demo in its window, recording what a person does; the recording then
// replayed by the headless program in replayDir, a directory of its own.
class RecordedRun : public DemoWindow {
protected:
    std::filesystem::path replayDir;

    void SetUp() override {
        DemoWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        replayDir = dir / "replay";
        std::filesystem::create_directories(replayDir);
    }

    // The program started in dir, recording to rec.txt, the menu answered on its standard input.
    void StartRecording(const std::string& choice) {
        ASSERT_NO_FATAL_FAILURE(StartDemo(choice, demo, " --record rec.txt"));
        ASSERT_TRUE(
            WaitForPicture("the four forms", [&] { return ShowsText(73, 73, "Option", kInk, kInactiveTitle); }));
    }

    // The whole screen as the last shot shows it.
    RgbPicture Shown() const {
        RgbPicture picture{kWidth, kHeight, std::vector<uint32_t>(size_t(kWidth) * kHeight)};
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) picture.pixels[size_t(y) * kWidth + x] = At(x, y);
        return picture;
    }

    // The first shot on which the condition holds and that the next one, a
    // moment later, repeats: the screen after the program has taken in everything.
    bool WaitForStillPicture(const std::string& what, const std::function<bool()>& condition) {
        for (int tries = 0; tries < 20; ++tries) {
            if (!WaitForPicture(what, condition)) return false;
            const Image before = shot;
            std::this_thread::sleep_for(Millis(200));
            if (WaitForPicture(what, condition) && shot.pixels == before.pixels) return true;
        }
        ADD_FAILURE() << "the window never stood still on " << what;
        return false;
    }

    // F12: the picture goes to vesademo-<n>.png beside the program, which says so.
    void SavePicture(int n) {
        demo.Mark();
        Key("F12");
        const std::string name = "vesademo-" + std::to_string(n) + ".png";
        ASSERT_TRUE(demo.WaitFor("vesademo: the picture is in " + name)) << demo.All();
    }

    // The recording, replayed with the options its top names, in replayDir.
    void Replay(const std::string& script) {
        std::ofstream(replayDir / "rec.txt") << script;
        const std::string command =
            "cd '" + replayDir.string() + "' && exec '" + HEADLESS + "' --resolution 2 < /dev/null 2> replay.err";
        ToolResult run = RunTool({"sh", "-c", command}, EnvironmentWith({"VESADEMO_SCRIPT=rec.txt"}), Millis(60000));
        EXPECT_TRUE(run.finished);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(ReadBytes(replayDir / "replay.err"), "");
    }

    // A PNG as ImageMagick reads it.
    RgbPicture ReadPng(const std::filesystem::path& path) {
        ToolResult size = RunTool({"identify", "-format", "%w %h", path.string()}, XEnvironment());
        RgbPicture picture;
        std::istringstream(size.out) >> picture.width >> picture.height;
        ToolResult rgb = RunTool({"convert", path.string(), "-depth", "8", "rgb:-"}, XEnvironment());
        EXPECT_TRUE(rgb.finished && rgb.status == 0) << "ImageMagick cannot read " << path;
        const size_t count = size_t(std::max(picture.width, 0)) * std::max(picture.height, 0);
        if (rgb.out.size() != count * 3) {
            ADD_FAILURE() << path << ": " << rgb.out.size() << " bytes of pixels for " << size.out;
            return picture;
        }
        picture.pixels.resize(count);
        for (size_t i = 0; i < count; ++i) {
            const auto* p = reinterpret_cast<const unsigned char*>(rgb.out.data()) + 3 * i;
            picture.pixels[i] = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
        }
        return picture;
    }

    std::string Recording() const { return ReadBytes(dir / "rec.txt"); }
};

// Clicks on forms and controls, typing, a held key, a drag, a held
// scroll-bar arrow, F5 on the desktop, F12 and Escape, under a window
// manager; the replay writes the same Screen.JPG and the same picture of
// the last screen, which is the screen the window showed.
TEST_F(RecordedRun, ItsReplayWritesTheSameFilesAndEndsOnTheScreenTheWindowShowed) {
    ASSERT_NO_FATAL_FAILURE(StartServer(1024, 768, true));
    ASSERT_NO_FATAL_FAILURE(StartRecording("2\n"));

    Click(60, 88);  // check box 1 of the check form, which comes to the front
    EXPECT_TRUE(WaitForPicture("the check form active", [&] { return At(52, 60) == kActiveTitle; }));
    Click(40, 56);  // the text box
    Xdo({"type", "--delay", "30", "Recorded"});
    MoveTo(600, 400);  // the pointer off the text
    EXPECT_TRUE(WaitForPicture("typed text", [&] { return ShowsText(35, 53, "Recorded", kInk, kFace); }));
    // Left held: the cursor repeats by the clock back to the start of the line.
    Xdo({"keydown", "Left", "sleep", "1.2", "keyup", "Left"});
    Xdo({"type", "--delay", "30", "!"});
    Key("End");  // the cursor off the text
    EXPECT_TRUE(
        WaitForPicture("the text after a held key", [&] { return ShowsText(35, 53, "!Recorded", kInk, kFace); }));

    // The list form by its title bar, 30 right and 5 down, the outline watched on the way.
    MoveTo(100, 15);
    Xdo({"mousedown", "1", "sleep", "0.15"});
    MoveTo(115, 18);
    Xdo({"sleep", "0.1"});
    MoveTo(130, 20);
    EXPECT_TRUE(
        WaitForPicture("the drag outline", [&] { return At(40, 100) == kOutline && At(290, 100) == kOutline; }));
    Xdo({"mouseup", "1", "sleep", "0.15"});
    EXPECT_TRUE(WaitForPicture("the list form moved", [&] { return At(42, 25) == kActiveTitle; }));
    // Its scroll bar's down arrow held: the columns go up by the clock.
    MoveTo(227 + 30, 226 + 5);
    Xdo({"mousedown", "1", "sleep", "1.0", "mouseup", "1"});
    EXPECT_TRUE(WaitForPicture("list columns", [&] { return ShowsText(71 + 30, 33 + 5, "2Line", kInk, kFace); }));

    // F5 after a press on the desktop: Screen.JPG, the screen as the window shows it.
    Click(600, 400);
    Key("F5");
    const std::filesystem::path screen = dir / "Screen.JPG";
    auto deadline = Clock::now() + Millis(5000);
    while (Clock::now() < deadline &&
           !(std::filesystem::exists(screen) && std::filesystem::file_size(screen) == 921654))
        std::this_thread::sleep_for(Millis(50));
    const std::string bitmap = ReadBytes(screen);
    ASSERT_EQ(bitmap.size(), 921654u);
    EXPECT_TRUE(WaitForPicture("the screen written to Screen.JPG", [&] {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const auto* p =
                    reinterpret_cast<const unsigned char*>(bitmap.data()) + 54 + (kHeight - 1 - y) * kWidth * 3 + x * 3;
                if (At(x, y) != (uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0])) return false;
            }
        return true;
    }));
    const RgbPicture last = Shown();
    ASSERT_NO_FATAL_FAILURE(SavePicture(1));
    Key("Escape");
    int status = -1;
    ASSERT_TRUE(demo.Exit(status, Millis(5000))) << "the program did not end";
    EXPECT_EQ(status, 0);

    // The recording's top: the command line, the menu's choice, how to replay it.
    const std::string recording = Recording();
    const std::vector<std::string> lines = Lines(recording);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "# command line: " + std::string(kDemoPath) + " --record rec.txt");
    EXPECT_EQ(lines[1], "# menu choice: 2");
    EXPECT_EQ(lines[2], "# replay: VESADEMO_SCRIPT=rec.txt vesademo_headless --resolution 2");
    EXPECT_EQ(lines[3], "clock manual 0");
    EXPECT_EQ(lines[4].rfind("time ", 0), 0u);
    EXPECT_EQ(recording.find(" 0x58"), std::string::npos) << "F12 is the host's key, never the program's";
    std::ofstream(ArtifactPath("rec.txt")) << recording;

    ASSERT_NO_FATAL_FAILURE(Replay(recording));
    EXPECT_TRUE(ReadBytes(replayDir / "Screen.JPG") == bitmap) << "the replay's Screen.JPG differs";
    const std::string picture = ReadBytes(dir / "vesademo-1.png");
    EXPECT_TRUE(ReadBytes(replayDir / "vesademo-1.png") == picture)
        << "the replay's picture of the last screen differs";
    EXPECT_TRUE(PicturesMatch(ReadPng(dir / "vesademo-1.png"), last)) << "F12 did not write the screen as shown";
    EXPECT_TRUE(PicturesMatch(ReadPng(replayDir / "vesademo-1.png"), last));
}

// A run cut short (Ctrl+C in the terminal, the window closed) leaves a
// complete recording: it ends with quit, and its replay comes to the screen
// the window showed last.
class CutRecording : public RecordedRun, public ::testing::WithParamInterface<bool> {};

INSTANTIATE_TEST_SUITE_P(Cut, CutRecording, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "ByClosingTheWindow" : "ByCtrlC";
                         });

TEST_P(CutRecording, ReplaysToTheLastScreen) {
#ifndef SDL_TEST_XLIB
    if (GetParam()) GTEST_SKIP() << "no Xlib to ask the window to close";
#endif
    ASSERT_NO_FATAL_FAILURE(StartServer(1024, 768, false));
    ASSERT_NO_FATAL_FAILURE(StartRecording("2\n"));
    Click(60, 88);
    EXPECT_TRUE(WaitForPicture("the check form active", [&] { return At(52, 60) == kActiveTitle; }));
    Click(40, 56);
    Xdo({"type", "--delay", "30", "cut"});
    MoveTo(600, 400);  // the pointer off the text
    EXPECT_TRUE(WaitForPicture("typed text", [&] { return ShowsText(35, 53, "cut", kInk, kFace); }));
    ASSERT_NO_FATAL_FAILURE(SavePicture(1));
    Xdo({"type", "--delay", "30", "!"});  // after the picture: only the end of the replay shows it
    ASSERT_TRUE(WaitForStillPicture("more text", [&] { return ShowsText(35, 53, "cut!", kInk, kFace); }));
    const RgbPicture last = Shown();
    if (GetParam()) {
#ifdef SDL_TEST_XLIB
        ASSERT_TRUE(AskWindowToClose(server.Display(), windowId));
#endif
    } else {
        demo.Signal(SIGINT);
    }
    int status = -1;
    ASSERT_TRUE(demo.Exit(status, Millis(5000))) << "the program did not end";
    EXPECT_EQ(status, 0);

    const std::string recording = Recording();
    std::ofstream(ArtifactPath("rec.txt")) << recording;
    const std::vector<std::string> lines = Lines(recording);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "quit");
    // The replay's last screen, just before its quit.
    std::string replayed = recording.substr(0, recording.rfind("quit")) + "screenshot end.png\nquit\n";
    ASSERT_NO_FATAL_FAILURE(Replay(replayed));
    EXPECT_TRUE(ReadBytes(replayDir / "vesademo-1.png") == ReadBytes(dir / "vesademo-1.png"));
    EXPECT_TRUE(PicturesMatch(ReadPng(replayDir / "end.png"), last));
}

}  // namespace
