// The demonstration program in a real window, for the tests that drive it:
// vesademo started on a virtual X server (openbox on it when asked for) in a
// directory of its own, the menu answered on its standard input, the window
// found and measured, real X input sent through xdotool at the program's
// screen pixels, and the window read back from X screenshots.
//
//   TEST_F(DemoWindow, ...) {
//       ASSERT_NO_FATAL_FAILURE(StartServer(1024, 768, true));
//       StartDemo("2\n");
//       Click(60, 88);
//       EXPECT_TRUE(WaitForPicture("the check form active", [&] { return At(52, 60) == kActiveTitle; }));
//   }
//
// Builds on: the X session (x_session.h) and the BIOS font of the platform.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "sdl/x_session.h"
#include "support/scratch_directory.h"

#ifdef VESADEMO_PATH
inline const char* const kDemoPath = VESADEMO_PATH;
#else
inline const char* const kDemoPath = nullptr;
#endif

// The screen the program shows (its 640 x 480 choice) and the colours of its forms.
inline constexpr int kWidth = 640, kHeight = 480;
inline constexpr uint32_t kActiveTitle = 0x0000FF, kInactiveTitle = 0x3C3C3C, kFace = 0x808080, kInk = 0x000000;
inline constexpr uint32_t kOutline = 0xFFFFFF, kDesktop = 0x000000;

// A file beside the build named after the running test (a '/' of a
// parameterized name made '-'), where a failing test leaves what it saw.
inline std::string ArtifactPath(const std::string& name) {
    std::string dir = std::string(TOOLKIT_BINARY_DIR) + "/tests/sdl-artifacts";
    std::filesystem::create_directories(dir);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string test = info->name();
    for (char& c : test) c = c == '/' ? '-' : c;
    return dir + "/" + test + "-" + name;
}

class DemoWindow : public ::testing::Test {
protected:
    xsession::XServer server;
    xsession::WindowManager windowManager;  // stopped before the server, as members end in reverse
    xsession::Program demo;
    std::string windowId;
    ScratchDirectory scratch;
    std::filesystem::path dir;
    int left = 0, top = 0, scale = 1;  // where the picture sits in the window
    int windowX = 0, windowY = 0;      // the window on the X screen
    xsession::Image shot;

    void SetUp() override {
        if (kDemoPath == nullptr) GTEST_SKIP() << "the SDL window host is not built (no SDL2 development files)";
        ASSERT_TRUE(scratch.Make("demo_window"));
        dir = scratch.path;
    }
    void TearDown() override { scratch.Remove(); }

    // The screen, and openbox on it when asked for.
    void StartServer(int width, int height, bool withWindowManager) {
        ASSERT_TRUE(server.Start(width, height, ArtifactPath("xvfb.log"))) << "Xvfb did not start";
        if (withWindowManager) {
            ASSERT_TRUE(windowManager.Start(server.Display(), ArtifactPath("openbox.log"))) << "openbox did not start";
        }
    }

    std::vector<std::string> XEnvironment() const { return xsession::EnvironmentWith({"DISPLAY=" + server.Display()}); }

    xsession::ToolResult Xdo(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        xsession::ToolResult result = xsession::RunTool(args, XEnvironment());
        EXPECT_TRUE(result.finished && result.status == 0) << "xdotool " << args[1] << " failed";
        return result;
    }

    // The program started in dir with the menu's answer on its standard
    // input and the options given (each after a space) on its command line;
    // its window found, focused and measured.
    void StartDemo(const std::string& choice) { StartDemo(choice, demo); }
    void StartDemo(const std::string& choice, xsession::Program& program, const std::string& options = "") {
        using xsession::Clock, xsession::Millis;
        std::ofstream(dir / "menu.txt") << choice;
        const std::string command = "cd '" + dir.string() + "' && exec '" + kDemoPath + "'" + options + " < menu.txt";
        const std::vector<std::string> env =
            xsession::EnvironmentWith({"DISPLAY=" + server.Display(), "WAYLAND_DISPLAY", "SDL_VIDEODRIVER",
                                       "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"});
        ASSERT_TRUE(program.Start({"sh", "-c", command}, env, ArtifactPath("demo.err")));
        ASSERT_TRUE(program.WaitFor("5) 1280x1024", Millis(10000))) << "no menu:\n" << program.All();
        auto deadline = Clock::now() + Millis(10000);
        while (Clock::now() < deadline) {
            xsession::ToolResult found =
                xsession::RunTool({"xdotool", "search", "--onlyvisible", "--name", "^vesademo"}, XEnvironment());
            if (found.finished && found.status == 0 && !found.out.empty()) {
                windowId = found.out.substr(0, found.out.find('\n'));
                break;
            }
            std::this_thread::sleep_for(Millis(50));
        }
        ASSERT_FALSE(windowId.empty()) << "no window appeared";
        Xdo({"windowfocus", windowId});
        const xsession::Geometry g = xsession::WindowGeometry(XEnvironment(), windowId);
        windowX = g.x;
        windowY = g.y;
        scale = std::max(1, std::min(g.width / kWidth, g.height / kHeight));
        left = (g.width - kWidth * scale) / 2;
        top = (g.height - kHeight * scale) / 2;
    }

    bool WindowVisible() {
        xsession::ToolResult found =
            xsession::RunTool({"xdotool", "search", "--onlyvisible", "--name", "^vesademo"}, XEnvironment());
        return found.finished && found.status == 0 && !found.out.empty();
    }

    // The screen pixel (x, y) of the program as the window shows it in the last shot.
    uint32_t At(int x, int y) const { return shot.At(windowX + left + x * scale, windowY + top + y * scale); }

    // Window-relative coordinates of screen pixel (x, y).
    std::vector<std::string> Where(int x, int y) const {
        return {std::to_string(left + x * scale + scale / 2), std::to_string(top + y * scale + scale / 2)};
    }

    void MoveTo(int x, int y) {
        std::vector<std::string> args = {"mousemove", "--window", windowId};
        for (const std::string& a : Where(x, y)) args.push_back(a);
        Xdo(args);
    }

    // A quick click and a quick key, press and release sent together: the
    // window host shows each change to the program's passes in turn.
    void Click(int x, int y) {
        MoveTo(x, y);
        Xdo({"click", "1"});
    }
    // Pressed at one point and let go at another, moving between in steps a
    // moment apart; before the release, the picture must show what mid says.
    void Drag(int x1, int y1, int x2, int y2, const std::string& what, const std::function<bool()>& mid) {
        MoveTo(x1, y1);
        Xdo({"mousedown", "1", "sleep", "0.15"});
        for (int step = 1; step <= 3; ++step) {
            MoveTo(x1 + (x2 - x1) * step / 3, y1 + (y2 - y1) * step / 3);
            Xdo({"sleep", "0.1"});
        }
        EXPECT_TRUE(WaitForPicture(what, mid));
        Xdo({"mouseup", "1", "sleep", "0.15"});
    }
    void Key(const std::string& name) { Xdo({"key", name}); }

    // Takes shots until the condition holds on one (a present comes within a
    // frame or two); on failure leaves the last shot beside the build.
    bool WaitForPicture(const std::string& what, const std::function<bool()>& condition) {
        using xsession::Clock, xsession::Millis;
        auto deadline = Clock::now() + Millis(8000);
        while (Clock::now() < deadline) {
            xsession::ToolResult r = xsession::RunTool({"xwd", "-root", "-silent"}, XEnvironment());
            if (r.finished && r.status == 0 && xsession::ParseXwd(r.out, shot) && condition()) return true;
            std::this_thread::sleep_for(Millis(100));
        }
        const std::string path = ArtifactPath(what + ".ppm");
        if (shot.width > 0)
            xsession::WritePpm(path, shot, windowX + left, windowY + top, kWidth * scale, kHeight * scale);
        ADD_FAILURE() << "the window never showed " << what << " (the window as seen: " << path << ")";
        return false;
    }

    // A character cell of the 8 x 16 BIOS font at (x, y): ink where the glyph has a pixel, paper elsewhere.
    bool ShowsGlyph(int x, int y, char c, uint32_t ink, uint32_t paper) const {
        const uint8_t* glyph = BiosFontTable(0x06) + 16 * static_cast<uint8_t>(c);
        for (int row = 0; row < 16; ++row) {
            for (int column = 0; column < 8; ++column) {
                const bool set = (glyph[row] & (0x80 >> column)) != 0;
                if (At(x + column, y + row) != (set ? ink : paper)) return false;
            }
        }
        return true;
    }
    bool ShowsText(int x, int y, const std::string& text, uint32_t ink, uint32_t paper) const {
        for (size_t i = 0; i < text.size(); ++i) {
            if (!ShowsGlyph(x + 8 * static_cast<int>(i), y, text[i], ink, paper)) return false;
        }
        return true;
    }
};
