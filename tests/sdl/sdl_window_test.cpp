// The SDL window host end to end: the probe program runs in a real window
// on a virtual X server, real X input (xdotool) drives it, and what the
// person would see is read back from an X screenshot (xwd). The probe
// reports on its standard output what the emulated devices delivered.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>

#include "sdl/probe/sdl_pattern.h"
#include "sdl/x_session.h"

using namespace xsession;

namespace {

#ifdef SDL_PROBE_PATH
const char* const PROBE = SDL_PROBE_PATH;
#else
const char* const PROBE = nullptr;
#endif

// The probe's "mode W H BITS PITCH STARTX STARTY" line.
struct ShownMode {
    int width = 0, height = 0, bits = 0, pitch = 0, startX = 0, startY = 0;
};

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", value);
    return text;
}

// The start of a file (what a program wrote to its standard error).
std::string ReadText(const std::string& path) {
    std::string text;
    if (FILE* file = std::fopen(path.c_str(), "r")) {
        char buffer[4096];
        size_t n = std::fread(buffer, 1, sizeof buffer, file);
        text.assign(buffer, n);
        std::fclose(file);
    }
    return text;
}

std::string ArtifactPath(const std::string& name) {
    std::string dir = std::string(TOOLKIT_BINARY_DIR) + "/tests/sdl-artifacts";
    std::filesystem::create_directories(dir);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return dir + "/" + info->name() + "-" + name;
}

// The colour of screen pixel (x, y) of the probe's page (its block painted
// again or not): the page starts at the display start, a linear address.
uint32_t PagePixel(const ShownMode& mode, int x, int y, bool repainted) {
    int bytesPerPixel = mode.bits == 32 ? 4 : mode.bits == 24 ? 3 : mode.bits >= 15 ? 2 : 1;
    int columns = mode.pitch / bytesPerPixel;
    uint64_t index = static_cast<uint64_t>(mode.startY + y) * columns + mode.startX + x;
    return PatternRgb(mode.bits, static_cast<uint32_t>(index % columns), static_cast<uint32_t>(index / columns),
                      repainted);
}

bool WhollyOnScreen(const Image& shot, const Geometry& window) {
    return window.x >= 0 && window.y >= 0 && window.x + window.width <= shot.width &&
           window.y + window.height <= shot.height;
}

// What the window must show: the probe's picture at a whole scale, centred,
// black around it; each window pixel against the video memory pixel it stands for.
std::string ComparePicture(const Image& shot, const Geometry& window, const ShownMode& mode, int scale,
                           bool repainted) {
    int left = (window.width - mode.width * scale) / 2, top = (window.height - mode.height * scale) / 2;
    if (!WhollyOnScreen(shot, window)) return "the window is not wholly on the screen";
    std::ostringstream report;
    int wrong = 0;
    for (int wy = 0; wy < window.height; wy++) {
        for (int wx = 0; wx < window.width; wx++) {
            int x = wx - left, y = wy - top;
            uint32_t expected = 0;
            if (x >= 0 && y >= 0 && x < mode.width * scale && y < mode.height * scale) {
                expected = PagePixel(mode, x / scale, y / scale, repainted);
            }
            uint32_t actual = shot.At(window.x + wx, window.y + wy);
            if (actual != expected && wrong++ < 5) {
                report << " window pixel (" << wx << "," << wy << ") is " << Hex(actual) << ", wanted " << Hex(expected)
                       << ";";
            }
        }
    }
    if (wrong == 0) return "";
    return std::to_string(wrong) + " pixels differ:" + report.str();
}

// What a window smaller than the mode must show: the whole page, as large as
// fits with its proportions kept, centred, black around it, and every window
// pixel one of the page's own colours: that of the page pixel it stands for,
// or (as the sampling rounds) of one beside it. A blend of neighbours fails.
std::string CompareReducedPicture(const Image& shot, const Geometry& window, const ShownMode& mode) {
    if (!WhollyOnScreen(shot, window)) return "the window is not wholly on the screen";
    int w = window.width, h = window.height;
    if (static_cast<int64_t>(window.width) * mode.height <= static_cast<int64_t>(window.height) * mode.width) {
        h = static_cast<int>(static_cast<int64_t>(mode.height) * window.width / mode.width);
    } else {
        w = static_cast<int>(static_cast<int64_t>(mode.width) * window.height / mode.height);
    }
    int left = (window.width - w) / 2, top = (window.height - h) / 2;
    std::ostringstream report;
    int wrong = 0;
    for (int wy = 0; wy < window.height; wy++) {
        for (int wx = 0; wx < window.width; wx++) {
            int x = wx - left, y = wy - top;
            uint32_t actual = shot.At(window.x + wx, window.y + wy);
            bool right = actual == 0;
            if (x >= 0 && y >= 0 && x < w && y < h) {
                int px = static_cast<int>(static_cast<int64_t>(x) * mode.width / w);
                int py = static_cast<int>(static_cast<int64_t>(y) * mode.height / h);
                right = false;
                for (int dy = -1; dy <= 1 && !right; dy++) {
                    for (int dx = -1; dx <= 1 && !right; dx++) {
                        int sx = std::clamp(px + dx, 0, mode.width - 1), sy = std::clamp(py + dy, 0, mode.height - 1);
                        right = actual == PagePixel(mode, sx, sy, false);
                    }
                }
            }
            if (!right && wrong++ < 5) {
                report << " window pixel (" << wx << "," << wy << ") is " << Hex(actual) << ";";
            }
        }
    }
    if (wrong == 0) return "";
    return std::to_string(wrong) + " pixels are neither the page's nearest nor the bars' black:" + report.str();
}

class SdlWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (PROBE == nullptr) GTEST_SKIP() << "the SDL window host is not built (no SDL2 development files)";
    }

    void StartServer(int width, int height) {
        screenWidth = width;
        screenHeight = height;
        ASSERT_TRUE(server.Start(width, height, ArtifactPath("xvfb.log"))) << "Xvfb did not start";
    }

    // openbox on the server: from here on a window manager frames, places
    // and sizes the windows.
    void StartWindowManager() {
        ASSERT_TRUE(windowManager.Start(server.Display(), ArtifactPath("openbox.log"))) << "openbox did not start";
    }

    std::vector<std::string> XEnvironment() const { return EnvironmentWith({"DISPLAY=" + server.Display()}); }

    // X and SDL libraries keep allocations until exit, which the leak checker
    // would call leaks of the program's; the rest of the sanitizers stay on.
    std::vector<std::string> ProbeEnvironment() const {
        std::vector<std::string> changes = {"DISPLAY=" + server.Display(), "WAYLAND_DISPLAY", "SDL_VIDEODRIVER",
                                            "SDL_RENDER_DRIVER", "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"};
        if (!renderDriver.empty()) changes.push_back("SDL_RENDER_DRIVER=" + renderDriver);
        return EnvironmentWith(changes);
    }

    ToolResult Xdo(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        ToolResult result = RunTool(args, XEnvironment());
        EXPECT_TRUE(result.finished && result.status == 0) << "xdotool " << args[1] << " failed";
        return result;
    }

    // Starts the probe and waits for its mode line and its window.
    void StartProbe(Program& probe, const std::vector<std::string>& args, ShownMode& mode) {
        std::vector<std::string> argv = {PROBE};
        argv.insert(argv.end(), args.begin(), args.end());
        ASSERT_TRUE(probe.Start(argv, ProbeEnvironment(), ArtifactPath("probe.err")));
        auto deadline = Clock::now() + Millis(10000);
        std::vector<std::string> lines;
        while ((lines = probe.Since("mode ")).empty() && Clock::now() < deadline) probe.Poll(50);
        ASSERT_FALSE(lines.empty()) << "the probe never set its mode:\n" << probe.All();
        ASSERT_EQ(std::sscanf(lines[0].c_str(), "mode %d %d %d %d %d %d", &mode.width, &mode.height, &mode.bits,
                              &mode.pitch, &mode.startX, &mode.startY),
                  6);
        ASSERT_TRUE(FindWindow()) << "no window appeared";
        Xdo({"windowfocus", windowId});
    }

    bool FindWindow() {
        auto deadline = Clock::now() + Millis(10000);
        while (Clock::now() < deadline) {
            ToolResult found = RunTool({"xdotool", "search", "--onlyvisible", "--name", "^sdl_probe"}, XEnvironment());
            if (found.finished && found.status == 0 && !found.out.empty()) {
                windowId = found.out.substr(0, found.out.find('\n'));
                return true;
            }
            std::this_thread::sleep_for(Millis(50));
        }
        return false;
    }

    bool WindowVisible() {
        ToolResult found = RunTool({"xdotool", "search", "--onlyvisible", "--name", "^sdl_probe"}, XEnvironment());
        return found.finished && found.status == 0 && !found.out.empty();
    }

    Geometry WindowGeometry() { return xsession::WindowGeometry(XEnvironment(), windowId); }

    // Waits for the window to take the size a window manager (or SDL) gives it.
    bool WaitForSize(int width, int height) {
        auto deadline = Clock::now() + Millis(5000);
        for (;;) {
            Geometry g = WindowGeometry();
            if (g.width == width && g.height == height) return true;
            if (Clock::now() >= deadline) return false;
            std::this_thread::sleep_for(Millis(20));
        }
    }

    bool Screenshot(Image& shot) {
        ToolResult r = RunTool({"xwd", "-root", "-silent"}, XEnvironment());
        return r.finished && r.status == 0 && ParseXwd(r.out, shot);
    }

    // Waits (a present comes within a frame or two) for the window to show
    // what compare accepts (an empty difference); on failure leaves the
    // screenshot of the window beside the build and names what was expected.
    template <typename Compare>
    void ExpectShown(const std::string& expected, Compare&& compare) {
        Geometry window = WindowGeometry();
        std::string difference = "no screenshot";
        Image shot;
        auto deadline = Clock::now() + Millis(5000);
        while (Clock::now() < deadline) {
            if (Screenshot(shot)) {
                difference = compare(shot, window);
                if (difference.empty()) return;
            }
            std::this_thread::sleep_for(Millis(100));
        }
        std::string path = ArtifactPath("window.ppm");
        if (shot.width > 0) WritePpm(path, shot, window.x, window.y, window.width, window.height);
        ADD_FAILURE() << expected << ": " << difference << " (the window as seen: " << path << ")";
    }

    void ExpectPicture(const ShownMode& mode, int scale, bool repainted = false) {
        ExpectShown(std::to_string(mode.width) + "x" + std::to_string(mode.height) + "x" + std::to_string(mode.bits) +
                        " at scale " + std::to_string(scale),
                    [&](const Image& shot, const Geometry& window) {
                        return ComparePicture(shot, window, mode, scale, repainted);
                    });
    }

    void ExpectReducedPicture(const ShownMode& mode) {
        const Geometry window = WindowGeometry();
        ExpectShown(std::to_string(mode.width) + "x" + std::to_string(mode.height) + " reduced into " +
                        std::to_string(window.width) + "x" + std::to_string(window.height),
                    [&](const Image& shot, const Geometry& shown) { return CompareReducedPicture(shot, shown, mode); });
    }

    // The window with the window manager's frame wholly on the screen, and at
    // the largest whole scale at which it fits so.
    void ExpectFramedWindowFits(const ShownMode& mode, int scale) {
        Geometry g = WindowGeometry();
        Frame f = WindowFrame(XEnvironment(), windowId);
        SCOPED_TRACE(::testing::Message() << "window " << g.width << "x" << g.height << " at " << g.x << "," << g.y
                                          << ", frame " << f.left << " " << f.right << " " << f.top << " "
                                          << f.bottom);
        EXPECT_GT(f.top, 0) << "no frame: is the window manager running?";
        EXPECT_EQ(g.width, mode.width * scale);
        EXPECT_EQ(g.height, mode.height * scale);
        EXPECT_GE(g.x - f.left, 0);
        EXPECT_GE(g.y - f.top, 0);
        EXPECT_LE(g.x + g.width + f.right, screenWidth);
        EXPECT_LE(g.y + g.height + f.bottom, screenHeight);
        // The next scale up would not fit.
        EXPECT_TRUE(mode.width * (scale + 1) + f.left + f.right > screenWidth ||
                    mode.height * (scale + 1) + f.top + f.bottom > screenHeight);
    }

    // The window's two names as xprop reads them back in the C locale, which
    // shows bytes beyond ASCII as octal escapes: the UTF-8 name with its em
    // dash, the Latin-1 one with a hyphen.
    void ExpectNames(const std::string& mode) {
        ToolResult names = RunTool({"xprop", "-id", windowId, "WM_NAME", "_NET_WM_NAME"},
                                   EnvironmentWith({"DISPLAY=" + server.Display(), "LC_ALL=C"}));
        EXPECT_EQ(names.out, "WM_NAME(STRING) = \"sdl_probe - " + mode + "\"\n" +
                                 "_NET_WM_NAME(UTF8_STRING) = \"sdl_probe \\342\\200\\224 " + mode + "\"\n");
    }

    void ExpectFullScreen(Program& probe, bool wanted) {
        probe.Mark();
        Xdo({"key", "alt+Return"});
        Xdo({"key", "f"});
        EXPECT_TRUE(probe.WaitFor(wanted ? "fullscreen 1" : "fullscreen 0")) << probe.All();
    }

    // The window placed as a first mode set places it: the largest whole
    // scale that fits the screen (Xvfb has no panels), centred on it.
    void ExpectWindowAt(const ShownMode& mode, int scale) {
        Geometry g = WindowGeometry();
        EXPECT_EQ(g.width, mode.width * scale);
        EXPECT_EQ(g.height, mode.height * scale);
        EXPECT_EQ(g.x, (screenWidth - g.width) / 2);
        EXPECT_EQ(g.y, (screenHeight - g.height) / 2);
    }

    void MoveInWindow(int x, int y) {
        Geometry g = WindowGeometry();
        Xdo({"mousemove", std::to_string(g.x + x), std::to_string(g.y + y)});
    }

    // The probe paints its block again: only those pixels of the page change.
    void ExpectRepaintShown(Program& probe, const ShownMode& mode, int scale) {
        probe.Mark();
        Xdo({"key", "p"});
        ASSERT_TRUE(probe.WaitFor("painted")) << probe.All();
        ExpectPicture(mode, scale, true);
    }

    void Quit(Program& probe) {
        Xdo({"key", "q"});
        int status = -1;
        ASSERT_TRUE(probe.Exit(status)) << probe.All();
        EXPECT_EQ(status, 0);
    }

    XServer server;
    WindowManager windowManager;  // stopped before the server, as members end in reverse
    std::string renderDriver;     // empty: the host's own choice
    int screenWidth = 0, screenHeight = 0;
    std::string windowId;
};

// ---- The picture ------------------------------------------------------------------------

TEST_F(SdlWindow, PaletteModeShowsTheColourTableAtScaleOne) {
    StartServer(1024, 768);
    Program probe;
    ShownMode mode;
    ASSERT_NO_FATAL_FAILURE(StartProbe(probe, {"640x480x8"}, mode));
    EXPECT_EQ(Xdo({"getwindowname", windowId}).out, "sdl_probe \u2014 640x480, 8 bits\n");
    ExpectNames("640x480, 8 bits");
    ExpectWindowAt(mode, 1);
    ExpectPicture(mode, 1);
    ExpectRepaintShown(probe, mode, 1);
    Quit(probe);
}

TEST_F(SdlWindow, BiosMode13hAtScaleThree) {
    StartServer(1024, 768);
    Program probe;
    ShownMode mode;
    ASSERT_NO_FATAL_FAILURE(StartProbe(probe, {"13h"}, mode));
    EXPECT_EQ(Xdo({"getwindowname", windowId}).out, "sdl_probe \u2014 320x200, 8 bits\n");
    ExpectWindowAt(mode, 3);
    ExpectPicture(mode, 3);
    Quit(probe);
}

TEST_F(SdlWindow, SixteenBitModeAtScaleTwo) {
    StartServer(1280, 1024);
    Program probe;
    ShownMode mode;
    ASSERT_NO_FATAL_FAILURE(StartProbe(probe, {"640x480x16"}, mode));
    ExpectWindowAt(mode, 2);
    ExpectPicture(mode, 2);
    Quit(probe);
}

// The page shown starts at the display start, a linear address: a start
// column carries on into the next scan line as on the adapter.
TEST_F(SdlWindow, ThirtyTwoBitModeFromADisplayStartAtScaleTwo) {
    StartServer(1280, 1024);
    Program probe;
    ShownMode mode;
    ASSERT_NO_FATAL_FAILURE(StartProbe(probe, {"640x480x32", "8", "5"}, mode));
    EXPECT_EQ(Xdo({"getwindowname", windowId}).out, "sdl_probe \u2014 640x480, 32 bits\n");
    ExpectWindowAt(mode, 2);
    ExpectPicture(mode, 2);
    ExpectRepaintShown(probe, mode, 2);
    Quit(probe);
}

// A new mode while the window shows: the window takes the new mode's size,
// scale and title at once.
TEST_F(SdlWindow, ModeChangeResizesTheShownWindow) {
    StartServer(1280, 1024);
    Program probe;
    ShownMode mode;
    ASSERT_NO_FATAL_FAILURE(StartProbe(probe, {"640x480x32"}, mode));
    ExpectPicture(mode, 2);
    probe.Mark();
    Xdo({"key", "m"});
    ASSERT_TRUE(probe.WaitFor("mode 320 200 8 320 0 0")) << probe.All();
    mode = ShownMode{320, 200, 8, 320, 0, 0};
    auto deadline = Clock::now() + Millis(5000);
    while (WindowGeometry().width != 320 * 4 && Clock::now() < deadline) std::this_thread::sleep_for(Millis(20));
    ExpectWindowAt(mode, 4);
    EXPECT_EQ(Xdo({"getwindowname", windowId}).out, "sdl_probe \u2014 320x200, 8 bits\n");
    ExpectNames("320x200, 8 bits");
    ExpectPicture(mode, 4);
    Quit(probe);
}

// The host's own choice on a server without a graphics card is SDL's
// software renderer; on a desktop it is OpenGL, which draws the same.
TEST_F(SdlWindow, OpenGlRendererShowsTheSamePictureAcrossAModeChange) {
    renderDriver = "opengl";
    StartServer(1280, 1024);
    Program probe;
    ShownMode mode;
    ASSERT_NO_FATAL_FAILURE(StartProbe(probe, {"640x480x16"}, mode));
    ExpectPicture(mode, 2);
    ExpectRepaintShown(probe, mode, 2);
    probe.Mark();
    Xdo({"key", "m"});
    ASSERT_TRUE(probe.WaitFor("mode 320 200 8 320 0 0")) << probe.All();
    mode = ShownMode{320, 200, 8, 320, 0, 0};
    ExpectPicture(mode, 4);
    Quit(probe);
}

TEST_F(SdlWindow, FifteenAndTwentyFourBitModesFromADisplayStart) {
    StartServer(1024, 768);
    for (const char* depth : {"640x480x15", "640x480x24"}) {
        SCOPED_TRACE(depth);
        Program probe;
        ShownMode mode;
        ASSERT_NO_FATAL_FAILURE(StartProbe(probe, {depth, "3", "7"}, mode));
        ExpectPicture(mode, 1);
        ExpectRepaintShown(probe, mode, 1);
        Quit(probe);
    }
}

// A window the person made larger than the picture at its scale: the
// picture keeps a whole scale, centred between black bars, and the pointer
// is mapped back through the bars, clamped to the driver's ranges.
TEST_F(SdlWindow, ResizedWindowLetterboxesAndMapsThePointerThroughTheBars) {
    StartServer(1280, 1024);
    Program probe;
    ShownMode mode;
    ASSERT_NO_FATAL_FAILURE(StartProbe(probe, {"640x480x32"}, mode));
    Xdo({"windowsize", windowId, "1000", "800"});
    auto deadline = Clock::now() + Millis(5000);
    while (WindowGeometry().width != 1000 && Clock::now() < deadline) std::this_thread::sleep_for(Millis(20));
    ExpectPicture(mode, 1);
    ExpectRepaintShown(probe, mode, 1);

    int left = (1000 - 640) / 2, top = (800 - 480) / 2;
    struct Move {
        int windowX, windowY;
        const char* line;
    };
    const Move moves[] = {
        {left + 100, top + 50, "mouse 01 0 100 50"},
        {10, 10, "mouse 01 0 0 0"},          // in the bar above and left: the ranges' minimum
        {990, 790, "mouse 01 0 640 480"},    // below and right: the maximum, one past the last pixel
        {left + 639, top + 479, "mouse 01 0 639 479"},
    };
    for (const Move& move : moves) {
        probe.Mark();
        MoveInWindow(move.windowX, move.windowY);
        EXPECT_TRUE(probe.WaitFor(move.line)) << move.line << "\n" << probe.All();
    }
    // Ranges narrowed by the program hold the position inside them.
    probe.Mark();
    Xdo({"key", "r"});
    ASSERT_TRUE(probe.WaitFor("range"));
    for (const Move& move : {Move{left + 150, top + 100, "mouse 01 0 150 100"},
                             Move{left + 300, top + 300, "mouse 01 0 200 150"},
                             Move{left + 20, top + 20, "mouse 01 0 100 50"}}) {
        probe.Mark();
        MoveInWindow(move.windowX, move.windowY);
        EXPECT_TRUE(probe.WaitFor(move.line)) << move.line << "\n" << probe.All();
    }
    Quit(probe);
}

// ---- The mouse --------------------------------------------------------------------------

TEST_F(SdlWindow, PointerAndButtonsReachTheHandlerThroughTheScale) {
    StartServer(1280, 1024);
    Program probe;
    ShownMode mode;
    ASSERT_NO_FATAL_FAILURE(StartProbe(probe, {"640x480x32"}, mode));
    probe.Mark();
    MoveInWindow(2 * 100 + 1, 2 * 50 + 1);
    ASSERT_TRUE(probe.WaitFor("mouse 01 0 100 50")) << probe.All();
    probe.Mark();
    Xdo({"click", "1"});
    Xdo({"click", "3"});
    Xdo({"click", "2"});
    EXPECT_TRUE(probe.WaitFor("mouse 40 0 100 50")) << probe.All();
    const std::vector<std::string> clicks = {
        "mouse 02 1 100 50", "mouse 04 0 100 50",  // left down, up
        "mouse 08 2 100 50", "mouse 10 0 100 50",  // right
        "mouse 20 4 100 50", "mouse 40 0 100 50",  // middle
    };
    EXPECT_EQ(probe.Since("mouse "), clicks);

    // The program moves the position itself: the host pointer follows, to
    // the middle of that screen pixel, and its echo is no movement.
    probe.Mark();
    Xdo({"key", "w"});
    ASSERT_TRUE(probe.WaitFor("warp 160 120")) << probe.All();
    Geometry g = WindowGeometry();
    ToolResult where = Xdo({"getmouselocation", "--shell"});
    EXPECT_NE(where.out.find("X=" + std::to_string(g.x + 2 * 160 + 1) + "\n"), std::string::npos) << where.out;
    EXPECT_NE(where.out.find("Y=" + std::to_string(g.y + 2 * 120 + 1) + "\n"), std::string::npos) << where.out;
    std::this_thread::sleep_for(Millis(200));
    EXPECT_EQ(probe.Since("mouse "), std::vector<std::string>{});
    Quit(probe);
}

// A program whose every pass takes a tenth of a second, as on a busy
// machine, and which keeps only the last of the handler's words: quick
// clicks (press and release sent together) and quick typing still show
// every press, release, make and break to a pass, in turn.
TEST_F(SdlWindow, SlowPassesSeeEveryQuickPressAndReleaseInTurn) {
    StartServer(1024, 768);
    Program probe;
    ShownMode mode;
    ASSERT_NO_FATAL_FAILURE(StartProbe(probe, {"640x480x32", "--busy-ms", "100"}, mode));
    MoveInWindow(100, 50);
    probe.Mark();
    Xdo({"click", "--repeat", "2", "--delay", "1", "1"});  // a double click
    Xdo({"click", "3"});
    auto deadline = Clock::now() + Millis(10000);
    while (probe.Since("pass buttons ").size() < 6 && Clock::now() < deadline) probe.Poll(50);
    std::this_thread::sleep_for(Millis(300));  // and nothing after
    EXPECT_EQ(probe.Since("pass buttons "),
              (std::vector<std::string>{"pass buttons 1", "pass buttons 0", "pass buttons 1", "pass buttons 0",
                                        "pass buttons 2", "pass buttons 0"}));

    probe.Mark();
    Xdo({"type", "--delay", "1", "sdf"});
    ASSERT_TRUE(probe.WaitFor("port A1", Millis(10000))) << probe.All();
    EXPECT_EQ(probe.Since("port "),
              (std::vector<std::string>{"port 1F", "port 9F", "port 20", "port A0", "port 21", "port A1"}));
    EXPECT_EQ(probe.Since("key "), (std::vector<std::string>{"key 73 1F", "key 64 20", "key 66 21"}));
    Quit(probe);
}

// A move and a click that arrive together, at a program the machine takes
// away from between its read of x and its read of y: the pass that sees the
// button down reads the position the press was made at, never the one
// before the move (where a press would land on whatever lay there).
TEST_F(SdlWindow, APressThatArrivesWithAMoveIsSeenWhereItWasMade) {
    StartServer(1024, 768);
    Program probe;
    ShownMode mode;
    ASSERT_NO_FATAL_FAILURE(StartProbe(probe, {"640x480x32", "--slow-read-ms", "20"}, mode));
    const Geometry g = WindowGeometry();
    const struct {
        int x, y;
    } targets[] = {{100, 50}, {300, 200}, {20, 400}, {600, 30}, {320, 240}};
    for (const auto& target : targets) {
        probe.Mark();
        Xdo({"mousemove", std::to_string(g.x + target.x), std::to_string(g.y + target.y), "click", "1"});
        ASSERT_TRUE(probe.WaitFor("pass buttons 0", Millis(10000))) << probe.All();
        const std::vector<std::string> at = probe.Since("pass at ");
        ASSERT_FALSE(at.empty()) << probe.All();
        EXPECT_EQ(at.front(), "pass at " + std::to_string(target.x) + " " + std::to_string(target.y)) << probe.All();
    }
    Quit(probe);
}

// A loop that watches only the mouse words and never reads port 60h (the
// toolkit's drag loop) still gets each button change after the other, and a
// key pressed meanwhile, which the loop never looks at, holds nothing back.
TEST_F(SdlWindow, ALoopWatchingOnlyTheMouseSeesTheClickThatEndsIt) {
    StartServer(1024, 768);
    Program probe;
    ShownMode mode;
    ASSERT_NO_FATAL_FAILURE(StartProbe(probe, {"640x480x32"}, mode));
    MoveInWindow(100, 50);
    probe.Mark();
    Xdo({"key", "l"});
    ASSERT_TRUE(probe.WaitFor("loop")) << probe.All();
    Xdo({"key", "a"});
    Xdo({"click", "1"});
    ASSERT_TRUE(probe.WaitFor("loop end")) << probe.All();
    EXPECT_EQ(probe.Since("loop buttons "), (std::vector<std::string>{"loop buttons 1", "loop buttons 0"}));
    Quit(probe);
}

// ---- Pacing ------------------------------------------------------------------------------

// The probe's counts of its passes and of its mouse loops' turns, asked with c.
struct ProbeCounts {
    long passes = -1, turns = -1;
};

ProbeCounts AskCounts(Program& probe, const std::function<void()>& ask) {
    probe.Mark();
    ask();
    ProbeCounts counts;
    auto deadline = Clock::now() + Millis(5000);
    while (probe.Since("turns ").empty() && Clock::now() < deadline) probe.Poll(20);
    const std::vector<std::string> passes = probe.Since("passes "), turns = probe.Since("turns ");
    if (passes.empty() || turns.empty()) return counts;
    std::sscanf(passes.back().c_str(), "passes %ld", &counts.passes);
    std::sscanf(turns.back().c_str(), "turns %ld", &counts.turns);
    return counts;
}

// A program that only goes round its loop, with nothing new to see, is held
// in its reads: a change of its input costs it a few passes, and a second
// with none costs it none, where an unheld loop would go round millions of
// times. The same holds for a loop that watches the mouse words alone.
TEST_F(SdlWindow, PassesRunWhenSomethingHappensNotAsFastAsTheLoopGoes) {
    StartServer(1024, 768);
    Program probe;
    ShownMode mode;
    ASSERT_NO_FATAL_FAILURE(StartProbe(probe, {"640x480x32"}, mode));
    auto ask = [&] { Xdo({"key", "c"}); };
    const ProbeCounts first = AskCounts(probe, ask);
    ASSERT_GE(first.passes, 0) << probe.All();
    std::this_thread::sleep_for(Millis(1000));
    const ProbeCounts idle = AskCounts(probe, ask);
    // The release of the first c and the press of the second, a few passes each.
    EXPECT_LT(idle.passes - first.passes, 100);

    for (int i = 0; i < 10; i++) {
        MoveInWindow(100 + 20 * i, 50 + 10 * i);
        std::this_thread::sleep_for(Millis(50));
    }
    const ProbeCounts moved = AskCounts(probe, ask);
    EXPECT_LT(moved.passes - idle.passes, 300) << "ten moves of the pointer";

    probe.Mark();
    Xdo({"key", "l"});
    ASSERT_TRUE(probe.WaitFor("loop")) << probe.All();
    std::this_thread::sleep_for(Millis(1000));
    Xdo({"click", "1"});
    ASSERT_TRUE(probe.WaitFor("loop end")) << probe.All();
    const ProbeCounts looped = AskCounts(probe, ask);
    EXPECT_LT(looped.turns, 5000) << "a second in a loop watching the mouse, and a click";
    Quit(probe);
}

// ---- The keyboard -----------------------------------------------------------------------

TEST_F(SdlWindow, KeysGiveSetOneCodesAndBiosKeystrokes) {
    StartServer(1024, 768);
    Program probe;
    ShownMode mode;
    ASSERT_NO_FATAL_FAILURE(StartProbe(probe, {"640x480x32"}, mode));
    struct Key {
        const char* name;  // xdotool's key name
        const char* make;  // port 60h while down
        const char* stroke;
    };
    const Key keys[] = {
        {"a", "1E", "61 1E"},         {"Up", "48", "00 48"},       {"Down", "50", "00 50"},
        {"Left", "4B", "00 4B"},      {"Right", "4D", "00 4D"},    {"Home", "47", "00 47"},
        {"End", "4F", "00 4F"},       {"Prior", "49", "00 49"},    {"Next", "51", "00 51"},
        {"Insert", "52", "00 52"},    {"Delete", "53", "00 53"},   {"F1", "3B", "00 3B"},
        {"F10", "44", "00 44"},       {"F11", "57", "00 57"},  // F12 is the host's (record_window_test.cpp)
        {"Escape", "01", "1B 01"},    {"Return", "1C", "0D 1C"},   {"BackSpace", "0E", "08 0E"},
        {"Tab", "0F", "09 0F"},       {"space", "39", "20 39"},    {"1", "02", "31 02"},
        {"slash", "35", "2F 35"},     {"KP_Enter", "1C", "0D 1C"}, {"KP_Home", "47", "00 47"},
    };
    for (const Key& key : keys) {
        SCOPED_TRACE(key.name);
        probe.Mark();
        Xdo({"key", key.name});
        std::string release = "port " + Hex(std::stoul(key.make, nullptr, 16) | 0x80).substr(4);
        ASSERT_TRUE(probe.WaitFor(release)) << probe.All();
        EXPECT_EQ(probe.Since("port "), (std::vector<std::string>{std::string("port ") + key.make, release}));
        EXPECT_EQ(probe.Since("key "), std::vector<std::string>{std::string("key ") + key.stroke});
    }

    // Shift, Ctrl and Alt send their own codes and no keystroke of their own.
    struct Chord {
        const char* name;
        std::vector<std::string> ports;
        const char* stroke;
    };
    const Chord chords[] = {
        {"shift+a", {"port 2A", "port 1E", "port 9E", "port AA"}, "key 41 1E"},
        {"ctrl+c", {"port 1D", "port 2E", "port AE", "port 9D"}, "key 03 2E"},
        {"alt+x", {"port 38", "port 2D", "port AD", "port B8"}, "key 00 2D"},
    };
    for (const Chord& chord : chords) {
        SCOPED_TRACE(chord.name);
        probe.Mark();
        Xdo({"key", chord.name});
        auto deadline = Clock::now() + Millis(5000);
        while (probe.Since("port ").size() < 4 && Clock::now() < deadline) probe.Poll(20);
        std::vector<std::string> ports = probe.Since("port ");
        ASSERT_EQ(ports.size(), 4u) << probe.All();
        // The tool may let go of the two keys in either order.
        std::sort(ports.begin() + 2, ports.end());
        std::vector<std::string> wanted = chord.ports;
        std::sort(wanted.begin() + 2, wanted.end());
        EXPECT_EQ(ports, wanted);
        EXPECT_EQ(probe.Since("key "), std::vector<std::string>{chord.stroke});
    }

    // Text the keyboard has no key for arrives as text alone: é is CP437
    // 82h with no scan code; the euro sign has no CP437 code and is dropped.
    // xdotool types such a character through a spare key it maps for the
    // moment; the delay keeps each mapping until the window has read its key.
    probe.Mark();
    Xdo({"type", "--delay", "200", "\u00e9\u20acb"});
    ASSERT_TRUE(probe.WaitFor("key 62 30")) << probe.All();
    EXPECT_EQ(probe.Since("key "), (std::vector<std::string>{"key 82 00", "key 62 30"}));

    // Alt+Enter belongs to the window (full screen and back): the program
    // sees the Alt key and nothing of the Enter.
    probe.Mark();
    Xdo({"key", "alt+Return"});
    Xdo({"key", "alt+Return"});
    ASSERT_TRUE(probe.WaitFor("port B8")) << probe.All();
    Xdo({"key", "b"});
    ASSERT_TRUE(probe.WaitFor("port B0")) << probe.All();
    EXPECT_EQ(probe.Since("port "),
              (std::vector<std::string>{"port 38", "port B8", "port 38", "port B8", "port 30", "port B0"}));
    EXPECT_EQ(probe.Since("key "), std::vector<std::string>{"key 62 30"});

    // Typed quickly, each key's make and break still show in port 60h in turn.
    probe.Mark();
    Xdo({"type", "--delay", "1", "sdf"});
    ASSERT_TRUE(probe.WaitFor("port A1")) << probe.All();
    EXPECT_EQ(probe.Since("port "),
              (std::vector<std::string>{"port 1F", "port 9F", "port 20", "port A0", "port 21", "port A1"}));
    EXPECT_EQ(probe.Since("key "), (std::vector<std::string>{"key 73 1F", "key 64 20", "key 66 21"}));
    Quit(probe);
}

// Alt+Enter switches the window to full screen and back. Xvfb has no
// window manager to resize the window, so the window itself is asked; back
// from full screen it shows the picture as before.
TEST_F(SdlWindow, AltEnterTogglesFullScreenAndBack) {
    StartServer(1024, 768);
    Program probe;
    ShownMode mode;
    ASSERT_NO_FATAL_FAILURE(StartProbe(probe, {"640x480x32"}, mode));
    for (const char* wanted : {"fullscreen 1", "fullscreen 0"}) {
        probe.Mark();
        Xdo({"key", "alt+Return"});
        Xdo({"key", "f"});
        EXPECT_TRUE(probe.WaitFor(wanted)) << wanted << "\n" << probe.All();
    }
    ExpectWindowAt(mode, 1);
    ExpectPicture(mode, 1);
    Quit(probe);
}

TEST_F(SdlWindow, HeldKeyRepeatsItsMakeCodeAndKeystroke) {
    StartServer(1024, 768);
    Program probe;
    ShownMode mode;
    ASSERT_NO_FATAL_FAILURE(StartProbe(probe, {"640x480x32"}, mode));
    probe.Mark();
    Xdo({"keydown", "a"});
    std::this_thread::sleep_for(Millis(1200));  // the server repeats after 660 ms, 25 a second
    Xdo({"keyup", "a"});
    ASSERT_TRUE(probe.WaitFor("port 9E")) << probe.All();
    EXPECT_EQ(probe.Since("port "), (std::vector<std::string>{"port 1E", "port 9E"}));
    std::vector<std::string> strokes = probe.Since("key ");
    EXPECT_GE(strokes.size(), 3u);
    for (const std::string& stroke : strokes) EXPECT_EQ(stroke, "key 61 1E");
    Quit(probe);
}

// The scan code names the key's place; the character is what the layout
// prints on it: on a German keyboard the key in the US Z place types y.
TEST_F(SdlWindow, LayoutChoosesTheCharacterAndPlaceTheScanCode) {
    StartServer(1024, 768);
    Program probe;
    ShownMode mode;
    ASSERT_NO_FATAL_FAILURE(StartProbe(probe, {"640x480x32"}, mode));
    struct Typed {
        const char* layout;
        const char* keysym;
        const char* port;
        const char* stroke;
    };
    const Typed typed[] = {
        {"de", "y", "port 2C", "key 79 2C"},
        {"de", "z", "port 15", "key 7A 15"},
        {"fr", "eacute", "port 03", "key 82 03"},
        {"fr", "a", "port 10", "key 61 10"},
    };
    for (const Typed& t : typed) {
        SCOPED_TRACE(std::string(t.layout) + " " + t.keysym);
        ToolResult set = RunTool({"setxkbmap", "-display", server.Display(), t.layout}, XEnvironment());
        if (!set.finished || set.status != 0) GTEST_SKIP() << "setxkbmap cannot load the " << t.layout << " layout";
        std::this_thread::sleep_for(Millis(200));  // the window takes in the new keymap
        probe.Mark();
        Xdo({"key", t.keysym});
        EXPECT_TRUE(probe.WaitFor(t.stroke)) << probe.All();
        EXPECT_TRUE(probe.WaitFor(t.port)) << probe.All();
    }
    RunTool({"setxkbmap", "-display", server.Display(), "us"}, XEnvironment());
    Quit(probe);
}

// ---- Under a window manager --------------------------------------------------------------

// openbox on a 1600 x 1200 screen: 800 x 600 at 2x would leave no room for
// the frame, so the window opens at 1x, its frame on the screen; after a
// mode change it takes 320 x 200 at 4x (5x would not fit with the frame).
// Both names follow the mode: _NET_WM_NAME in UTF-8, WM_NAME in Latin-1.
TEST_F(SdlWindow, UnderAWindowManagerTheWindowFitsWithItsFrameAndNamesTheMode) {
    StartServer(1600, 1200);
    ASSERT_NO_FATAL_FAILURE(StartWindowManager());
    Program probe;
    ShownMode mode;
    ASSERT_NO_FATAL_FAILURE(StartProbe(probe, {"800x600x32"}, mode));
    ExpectNames("800x600, 32 bits");
    ExpectFramedWindowFits(mode, 1);
    ExpectPicture(mode, 1);

    probe.Mark();
    Xdo({"key", "m"});
    ASSERT_TRUE(probe.WaitFor("mode 320 200 8 320 0 0")) << probe.All();
    mode = ShownMode{320, 200, 8, 320, 0, 0};
    ASSERT_TRUE(WaitForSize(320 * 4, 200 * 4));
    ExpectFramedWindowFits(mode, 4);
    ExpectNames("320x200, 8 bits");
    ExpectPicture(mode, 4);
    Quit(probe);
}

// The window manager keeps the window at least the mode's size, so the
// picture never drops below 1x; full screen and back through Alt+Enter. A
// mode larger than the screen opens at 1x with its title bar on the screen,
// and only in full screen is it reduced, the whole screen in view.
TEST_F(SdlWindow, UnderAWindowManagerNoWindowIsSmallerThanTheModeAndFullScreenShowsItAll) {
    StartServer(1600, 1200);
    ASSERT_NO_FATAL_FAILURE(StartWindowManager());
    {
        Program probe;
        ShownMode mode;
        ASSERT_NO_FATAL_FAILURE(StartProbe(probe, {"640x480x32"}, mode));
        ExpectFramedWindowFits(mode, 2);
        Xdo({"windowsize", windowId, "600", "400"});
        ASSERT_TRUE(WaitForSize(640, 480)) << "smaller than the mode";
        Xdo({"windowsize", windowId, "300", "700"});
        ASSERT_TRUE(WaitForSize(640, 700)) << "narrower than the mode, or not as tall as asked";
        ExpectPicture(mode, 1);
        ExpectRepaintShown(probe, mode, 1);

        ExpectFullScreen(probe, true);
        ASSERT_TRUE(WaitForSize(screenWidth, screenHeight));
        ExpectPicture(mode, 2, true);
        ExpectFullScreen(probe, false);
        ASSERT_TRUE(WaitForSize(640, 700));
        ExpectPicture(mode, 1, true);
        Quit(probe);
    }
    {
        Program probe;
        ShownMode mode;
        ASSERT_NO_FATAL_FAILURE(StartProbe(probe, {"1920x1200x32"}, mode));
        Geometry g = WindowGeometry();
        Frame f = WindowFrame(XEnvironment(), windowId);
        EXPECT_EQ(g.width, 1920);
        EXPECT_EQ(g.height, 1200);
        EXPECT_EQ(g.x - f.left, 0);
        EXPECT_EQ(g.y - f.top, 0);
        ExpectFullScreen(probe, true);
        ASSERT_TRUE(WaitForSize(screenWidth, screenHeight));
        ExpectReducedPicture(mode);
        ExpectFullScreen(probe, false);
        EXPECT_TRUE(WaitForSize(1920, 1200));
        Quit(probe);
    }
}

// A window destroyed by another program (xdotool windowclose) ends the
// program as a closed window does, without a word from X, whichever way it draws.
TEST_F(SdlWindow, UnderAWindowManagerAWindowDestroyedFromOutsideEndsTheProgramCleanly) {
    StartServer(1024, 768);
    ASSERT_NO_FATAL_FAILURE(StartWindowManager());
    for (const char* driver : {"", "opengl"}) {
        SCOPED_TRACE(*driver ? driver : "the host's own choice");
        renderDriver = driver;
        Program probe;
        ShownMode mode;
        ASSERT_NO_FATAL_FAILURE(StartProbe(probe, {"640x480x32"}, mode));
        ExpectPicture(mode, 1);
        Xdo({"windowclose", windowId});
        int status = -1;
        ASSERT_TRUE(probe.Exit(status)) << "did not end by itself\n" << probe.All();
        EXPECT_EQ(status, 0);
        EXPECT_EQ(probe.Since("exit "), std::vector<std::string>{"exit graphics 0 columns 80"});
        EXPECT_EQ(ReadText(ArtifactPath("probe.err")), "");
    }
}

// ---- Coming and going -------------------------------------------------------------------

TEST_F(SdlWindow, TextScreenTakesTheWindowAwayAndAQuitRequestEndsCleanly) {
    StartServer(1024, 768);
    {
        // Asked to quit while the graphics mode shows (Ctrl+C in the terminal, a shutdown).
        Program probe;
        ShownMode mode;
        ASSERT_NO_FATAL_FAILURE(StartProbe(probe, {"640x480x32"}, mode));
        probe.Signal(SIGTERM);
        int status = -1;
        ASSERT_TRUE(probe.Exit(status)) << "did not end by itself\n" << probe.All();
        EXPECT_EQ(status, 0);
        EXPECT_EQ(probe.Since("exit "), std::vector<std::string>{"exit graphics 0 columns 80"});
        EXPECT_FALSE(WindowVisible());
    }
#ifdef SDL_TEST_XLIB
    {
        // The close box of the window.
        Program probe;
        ShownMode mode;
        ASSERT_NO_FATAL_FAILURE(StartProbe(probe, {"640x480x16"}, mode));
        ASSERT_TRUE(AskWindowToClose(server.Display(), windowId));
        int status = -1;
        ASSERT_TRUE(probe.Exit(status)) << "did not end by itself\n" << probe.All();
        EXPECT_EQ(status, 0);
        EXPECT_EQ(probe.Since("exit "), std::vector<std::string>{"exit graphics 0 columns 80"});
    }
#endif
    {
        // Destroyed by another program.
        Program probe;
        ShownMode mode;
        ASSERT_NO_FATAL_FAILURE(StartProbe(probe, {"640x480x32"}, mode));
        Xdo({"windowclose", windowId});
        int status = -1;
        ASSERT_TRUE(probe.Exit(status)) << "did not end by itself\n" << probe.All();
        EXPECT_EQ(status, 0);
        EXPECT_EQ(probe.Since("exit "), std::vector<std::string>{"exit graphics 0 columns 80"});
        EXPECT_EQ(ReadText(ArtifactPath("probe.err")), "");
    }
    {
        Program probe;
        ShownMode mode;
        ASSERT_NO_FATAL_FAILURE(StartProbe(probe, {"13h"}, mode));
        Xdo({"key", "t"});
        ASSERT_TRUE(probe.WaitFor("text")) << probe.All();
        auto deadline = Clock::now() + Millis(5000);
        while (WindowVisible() && Clock::now() < deadline) std::this_thread::sleep_for(Millis(20));
        EXPECT_FALSE(WindowVisible());
        // Back on the text screen the program goes on (it still spins on its reads).
        EXPECT_EQ(probe.Since("exit "), std::vector<std::string>{});
    }
}

TEST_F(SdlWindow, WithoutADisplayOneLineSaysHowToRunAndTheExitFails) {
    Program probe;
    std::string errPath = ArtifactPath("probe.err");
    ASSERT_TRUE(probe.Start({PROBE, "640x480x32"},
                            EnvironmentWith({"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER",
                                             "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"}),
                            errPath));
    int status = 0;
    ASSERT_TRUE(probe.Exit(status, Millis(10000))) << "it crashed or hung";
    EXPECT_NE(status, 0);
    EXPECT_EQ(probe.All(), "");
    std::string err = ReadText(errPath);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("no display"), std::string::npos) << err;
    EXPECT_NE(err.find("xvfb-run -a scripts/demo"), std::string::npos) << err;
}

}  // namespace
