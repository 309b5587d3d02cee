// The demonstration program itself in a real window: vesademo on a virtual
// X server, the menu answered on its standard input, real X input through
// xdotool, and the window read back from X screenshots at the pixels the
// program's rules fix: title bar colours, the check mark, glyphs of the
// BIOS font in the text and list boxes, the screenshot file F5 writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "sdl/demo_window.h"

using namespace xsession;

namespace {

// The person's session, on a bare X server and under a window manager.
class DemoWindowOnEitherDesktop : public DemoWindow, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        DemoWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(StartServer(1024, 768, GetParam()));
    }
};

INSTANTIATE_TEST_SUITE_P(Desktop, DemoWindowOnEitherDesktop, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "UnderOpenbox" : "WithoutAWindowManager";
                         });

TEST_P(DemoWindowOnEitherDesktop, APersonClicksTypesScrollsTakesAScreenshotAndLeavesWithEscape) {
    StartDemo("2\n");
    ASSERT_TRUE(WaitForPicture("the four forms", [&] {
        return ShowsText(70 + 3, 70 + 3, "Option", kInk, 0x3C3C3C);  // the top form's caption, inactive
    }));

    // Check box 1 of the inactive check form: raised, active, and checked.
    Click(60, 88);
    EXPECT_TRUE(WaitForPicture("the check form active", [&] { return At(52, 60) == kActiveTitle; }));
    EXPECT_TRUE(WaitForPicture("the check mark", [&] {
        for (int y = 75; y < 84; ++y) {
            for (int x = 57; x < 66; ++x) {
                if (At(x, y) == kInk) return true;
            }
        }
        return false;
    }));

    // The text box, left of the forms above it: the text form comes to the front, over the check box.
    Click(40, 56);
    Xdo({"type", "--delay", "1", "abc"});
    MoveTo(600, 400);  // the pointer off the text
    EXPECT_TRUE(WaitForPicture("typed text", [&] { return ShowsText(35, 53, "abc", kInk, kFace); }));
    EXPECT_TRUE(WaitForPicture("the text form active", [&] { return At(32, 40) == kActiveTitle; }));

    // The list form to the front, then its scroll bar's down arrow held: ten item columns.
    Click(20, 60);
    MoveTo(227, 226);
    Xdo({"mousedown", "1", "sleep", "1.5", "mouseup", "1", "sleep", "0.2"});
    EXPECT_TRUE(WaitForPicture("ten list columns", [&] {
        return ShowsText(15, 33, "1Line", kInk, kFace) && ShowsText(71, 33, "2Line", kInk, kFace) &&
               ShowsText(127, 33, "3Line", kInk, kFace);
    }));
    EXPECT_TRUE(WaitForPicture("the label", [&] { return ShowsText(14, 238, " 10", kInk, kFace); }));

    // F5 on the desktop: Screen.JPG beside the program, the screen as the window shows it.
    Click(600, 400);
    Key("F5");
    const std::filesystem::path file = dir / "Screen.JPG";
    auto deadline = Clock::now() + Millis(5000);
    while (Clock::now() < deadline && !(std::filesystem::exists(file) && std::filesystem::file_size(file) == 921654))
        std::this_thread::sleep_for(Millis(50));
    ASSERT_TRUE(std::filesystem::exists(file));
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bitmap((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bitmap.size(), 921654u);
    EXPECT_TRUE(WaitForPicture("the screen written to Screen.JPG", [&] {
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const uint8_t* p = bitmap.data() + 54 + (kHeight - 1 - y) * kWidth * 3 + x * 3;
                if (At(x, y) != (uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0])) return false;
            }
        }
        return true;
    }));

    // Escape ends the program: back on the text screen (the window goes), status 0.
    Key("Escape");
    int status = -1;
    ASSERT_TRUE(demo.Exit(status, Millis(5000))) << "the program did not end";
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(WindowVisible());
}

// Two hundred characters of mixed case, digits and punctuation, typed under
// a window manager as fast as xdotool sends them and with pauses of up to
// 100 ms between keys, all reach the text box in order, each in the case
// its Shift gave it.
TEST_F(DemoWindow, EveryTypedCharacterArrivesInOrderHoweverFastItComes) {
    ASSERT_NO_FATAL_FAILURE(StartServer(1024, 768, true));
    StartDemo("2\n");
    ASSERT_TRUE(WaitForPicture("the four forms", [&] { return ShowsText(70 + 3, 70 + 3, "Option", kInk, kInactiveTitle); }));
    Click(40, 56);  // the text box, whose form comes to the front
    const std::vector<std::pair<int, std::string>> lines = {
        {0, "The Quick Brown Fox!"},   {12, "JUMPS over 12 LAZY d"}, {25, "0123456789 AbCdEfGhI"},
        {50, "@#$%^&*()_+-=[]{};:'"},  {100, "\",./?~`\\ MiXeD CaSe!"}, {0, "aAbBcCdDeEfFgGhHiIjJ"},
        {5, "Zz9Yy8Xx7Ww6Vv5Uu4Tt"},  {75, "SHIFT held: ABCDEFGH"}, {100, "no shift: abcdefghij"},
        {33, "End. (200 chars) OK!"},
    };
    for (const auto& [delayMs, text] : lines) {
        Xdo({"type", "--delay", std::to_string(delayMs), text});
        Key("Return");
    }
    MoveTo(600, 400);  // the pointer off the text
    EXPECT_TRUE(WaitForPicture("every typed line", [&] {
        for (size_t i = 0; i < lines.size(); i++) {
            if (!ShowsText(35, 53 + 16 * static_cast<int>(i), lines[i].second, kInk, kFace)) return false;
        }
        return true;
    }));
}

// Every form management gesture a person makes, watched in the window: the
// outline alone moves while a form is dragged or resized, then the screen is
// painted again with the form in its new place; the title-bar buttons
// minimize, maximize and restore; the desktop's close button ends the program.
TEST_P(DemoWindowOnEitherDesktop, APersonDragsResizesMinimizesMaximizesAndRestoresForms) {
    StartDemo("2\n");
    ASSERT_TRUE(WaitForPicture("the four forms", [&] { return ShowsText(70 + 3, 70 + 3, "Option", kInk, kInactiveTitle); }));

    // The list form by its title bar, 30 right and 5 down: mid-drag the
    // outline stands at (40, 15)-(290, 265) over the untouched forms.
    Drag(100, 15, 130, 20, "the drag outline", [&] {
        return At(40, 100) == kOutline && At(290, 100) == kOutline && At(150, 15) == kOutline &&
               At(20, 20) == kInactiveTitle;
    });
    EXPECT_TRUE(WaitForPicture("the list form moved", [&] {
        return At(40 + 2, 15 + 10) == kActiveTitle && At(12, 100) == kDesktop && At(290, 100) != kOutline;
    }));

    // The option form by its grip, to (400, 400): 335 x 335 from (70, 70).
    Drag(275, 290, 400, 400, "the resize outline", [&] { return At(405, 200) == kOutline && At(200, 405) == kOutline; });
    EXPECT_TRUE(WaitForPicture("the option form resized", [&] {
        return At(300, 80) == kActiveTitle && At(200, 405) != kOutline && At(410, 80) == kDesktop;
    }));

    // Minimized to its slot on the bottom row (x = 300), and back.
    Click(70 + 335 - 48, 80);
    EXPECT_TRUE(WaitForPicture("the option form's bar", [&] {
        return At(302, kHeight - 10) == kActiveTitle && At(300, 80) != kActiveTitle;
    }));
    Click(300 + 70, kHeight - 10);
    EXPECT_TRUE(WaitForPicture("the option form restored", [&] { return At(300, 80) == kActiveTitle; }));

    // The list form maximized over the desktop's area, and restored.
    Click(40 + 220, 25);
    EXPECT_TRUE(WaitForPicture("the list form maximized", [&] {
        return At(1 + 2, 20 + 10) == kActiveTitle && At(400, 22) == kActiveTitle;
    }));
    Click(1 + 608, 30);
    EXPECT_TRUE(WaitForPicture("the list form restored", [&] {
        return At(40 + 2, 15 + 10) == kActiveTitle && At(400, 22) == kDesktop;
    }));

    // The desktop's close button: back on the text screen, status 0.
    Click(630, 10);
    int status = -1;
    ASSERT_TRUE(demo.Exit(status, Millis(5000))) << "the program did not end";
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(WindowVisible());
}

#ifdef SDL_TEST_XLIB
// The window closed while a form is being dragged: the program ends from
// inside the outline loop, on the text screen, with status 0.
TEST_F(DemoWindow, ClosingTheWindowInTheMiddleOfADragEndsTheProgram) {
    ASSERT_NO_FATAL_FAILURE(StartServer(1024, 768, false));
    StartDemo("2\n");
    ASSERT_TRUE(WaitForPicture("the four forms", [&] { return ShowsText(70 + 3, 70 + 3, "Option", kInk, kInactiveTitle); }));
    MoveTo(100, 15);
    Xdo({"mousedown", "1", "sleep", "0.15"});
    MoveTo(150, 60);
    EXPECT_TRUE(WaitForPicture("the drag outline", [&] { return At(60, 100) == kOutline; }));
    ASSERT_TRUE(AskWindowToClose(server.Display(), windowId));
    int status = -1;
    ASSERT_TRUE(demo.Exit(status, Millis(5000))) << "the program did not end";
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(WindowVisible());
    Xdo({"mouseup", "1"});
}
#endif

// Every resolution of the menu under openbox on a 1600 x 1200 screen, where
// 800 x 600 at 2x, and 320 x 240 at 5x, would leave no room for the frame:
// each window opens at the largest whole scale at which it fits with its
// frame, the frame on the screen, titled in UTF-8 and in Latin-1. Destroyed
// by another program, the window ends the program with status 0, and X has
// nothing to say.
TEST_F(DemoWindow, UnderAWindowManagerEveryResolutionFitsTheScreenWithItsFrame) {
    constexpr int kScreenWidth = 1600, kScreenHeight = 1200;
    ASSERT_NO_FATAL_FAILURE(StartServer(kScreenWidth, kScreenHeight, true));
    const struct {
        int width, height, scale;
    } resolutions[] = {{320, 240, 4}, {640, 480, 2}, {800, 600, 1}, {1024, 768, 1}, {1280, 1024, 1}};
    const std::vector<std::string> cLocale = EnvironmentWith({"DISPLAY=" + server.Display(), "LC_ALL=C"});
    for (int choice = 1; choice <= 5; ++choice) {
        const auto& r = resolutions[choice - 1];
        const std::string size = std::to_string(r.width) + "x" + std::to_string(r.height);
        SCOPED_TRACE(size);
        Program program;
        windowId.clear();
        ASSERT_NO_FATAL_FAILURE(StartDemo(std::to_string(choice) + "\n", program));
        // The window first shows the VGA mode the program passes through on its way.
        const std::string names = "WM_NAME(STRING) = \"vesademo - " + size + ", 32 bits\"\n" +
                                  "_NET_WM_NAME(UTF8_STRING) = \"vesademo \\342\\200\\224 " + size + ", 32 bits\"\n";
        std::string shown;
        auto deadline = Clock::now() + Millis(5000);
        while ((shown = RunTool({"xprop", "-id", windowId, "WM_NAME", "_NET_WM_NAME"}, cLocale).out) != names &&
               Clock::now() < deadline) {
            std::this_thread::sleep_for(Millis(20));
        }
        EXPECT_EQ(shown, names);
        Geometry g;
        while ((g = WindowGeometry(XEnvironment(), windowId)).width != r.width * r.scale && Clock::now() < deadline) {
            std::this_thread::sleep_for(Millis(20));
        }
        const Frame f = WindowFrame(XEnvironment(), windowId);
        EXPECT_GT(f.top, 0) << "no frame";
        EXPECT_EQ(g.width, r.width * r.scale);
        EXPECT_EQ(g.height, r.height * r.scale);
        EXPECT_GE(g.x - f.left, 0);
        EXPECT_GE(g.y - f.top, 0);
        EXPECT_LE(g.x + g.width + f.right, kScreenWidth);
        EXPECT_LE(g.y + g.height + f.bottom, kScreenHeight);
        EXPECT_TRUE(r.width * (r.scale + 1) + f.left + f.right > kScreenWidth ||
                    r.height * (r.scale + 1) + f.top + f.bottom > kScreenHeight);

        Xdo({"windowclose", windowId});
        int status = -1;
        ASSERT_TRUE(program.Exit(status, Millis(5000))) << "the program did not end";
        EXPECT_EQ(status, 0);
        std::ifstream err(ArtifactPath("demo.err"));
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>()), "");
    }
}

}  // namespace
