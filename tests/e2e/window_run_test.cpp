// Window management through the demonstration's real loop: drags and resizes
// scripted on the headless host (the outline loops run inside a pass and take
// their input from the script), the title-bar buttons clicked, and the screen
// read back during the drag and after.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/window.h"
#include "gfx/paint.h"
#include "tests/e2e/demo_run.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr uint32_t kOutline = 0xFFFFFF;
constexpr int16_t T = 20;

struct Rect {
    int16_t left, top, width, height;
    bool operator==(const Rect&) const = default;
};

void PrintTo(const Rect& r, std::ostream* out) {
    *out << "(" << r.left << ", " << r.top << ", " << r.width << " x " << r.height << ")";
}

Rect RectOf(ObjectHandle form) {
    return {GetProp(form, PR_LEFT), GetProp(form, PR_TOP), GetProp(form, PR_WIDTH), GetProp(form, PR_HEIGHT)};
}

// The outline between two inclusive corners.
struct Outline {
    int left, top, right, bottom;
    bool Covers(int x, int y) const {
        const bool column = (x == left || x == right) && y >= top && y <= bottom;
        const bool row = (y == top || y == bottom) && x >= left && x <= right;
        return column || row;
    }
};

class WindowRunTest : public DemoRunTest {
protected:
    std::vector<uint32_t> before;  // the screen before the drag, without the pointer
    std::string dir = TOOLKIT_BINARY_DIR "/tests/window-run-";

    void SetUp() override {
        DemoRunTest::SetUp();
        before = WithoutPointer();
    }

    // The displayed screen with the pointer lifted off it for the reading.
    static std::vector<uint32_t> WithoutPointer() {
        const bool drawn = CursorDrawn != 0;
        if (drawn) HideCursor();
        std::vector<uint32_t> screen = Region(0, 0, kWidth, kHeight);
        if (drawn) ShowCursor();
        return screen;
    }

    // What a paint of every object from scratch shows now, pointer lifted;
    // afterwards the screen is that paint.
    static std::vector<uint32_t> FreshPaint() {
        HideCursor();
        MarkForRepaint(1);
        PaintAllForms();
        RepaintPending = 0;
        std::vector<uint32_t> screen = Region(0, 0, kWidth, kHeight);
        ShowCursor();
        return screen;
    }

    // After a change: the screen as left by the program's own repaint is the
    // one a fresh paint of every object gives.
    static void ExpectScreenAsFreshlyPainted() {
        const std::vector<uint32_t> shown = WithoutPointer();
        const std::vector<uint32_t> fresh = FreshPaint();
        size_t first = 0;
        while (first < shown.size() && shown[first] == fresh[first]) ++first;
        EXPECT_EQ(first, shown.size()) << "first stale pixel at " << first % kWidth << ", " << first / kWidth;
    }

    std::string Shot(const std::string& name) const {
        return dir + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + name + ".ppm";
    }

    // A screenshot the script took mid-drag against the screen before it,
    // which must show through everywhere but on the outline.
    void ExpectShotShowsOutline(const std::string& path, const Outline& outline) const {
        std::ifstream file(path, std::ios::binary);
        std::string magic;
        int w = 0, h = 0, maximum = 0;
        file >> magic >> w >> h >> maximum;
        file.get();
        ASSERT_EQ(magic, "P6") << path;
        ASSERT_EQ(w, kWidth);
        ASSERT_EQ(h, kHeight);
        std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
        file.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const size_t i = static_cast<size_t>(y) * w + x;
                const uint32_t pixel = uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
                const uint32_t expected = outline.Covers(x, y) ? kOutline : before[i] & 0xFFFFFF;
                ASSERT_EQ(pixel, expected) << "at " << x << ", " << y << " of " << path;
            }
        }
        std::remove(path.c_str());
    }
};

// ---- Dragging and resizing ----------------------------------------------------------------

// The list form taken by its title bar, 30 right and 5 down: only the outline
// moves over the unchanged screen while the button is down; on release the
// form stands at (40, 15) and everything is painted again.
TEST_F(WindowRunTest, DraggingTheListFormShowsOnlyTheOutlineAndThenRepaintsEverything) {
    const std::string mid1 = Shot("mid1"), mid2 = Shot("mid2");
    RunScript("move 100 15\nwait 2\npress left\nwait 2\nmove 115 18\nwait 2\nscreenshot " + mid1 +
              "\nmove 130 20\nwait 2\nscreenshot " + mid2 + "\nrelease left\nwait 2\n");
    ExpectShotShowsOutline(mid1, {25, 13, 275, 263});
    ExpectShotShowsOutline(mid2, {40, 15, 290, 265});
    EXPECT_EQ(RectOf(kListForm), (Rect{40, 15, 250, 250}));
    EXPECT_EQ(TitleColour(kListForm), kActiveTitle);
    ExpectScreenAsFreshlyPainted();
}

TEST_F(WindowRunTest, APressAndReleaseOnTheTitleBarWithoutMovingLeavesTheFormWhereItIs) {
    RunScript("move 100 15\nwait 2\npress left\nwait 2\nrelease left\nwait 2\n");
    EXPECT_EQ(RectOf(kListForm), (Rect{10, 10, 250, 250}));
    EXPECT_EQ(TitleColour(kListForm), kActiveTitle);  // the press still raised it
    ExpectScreenAsFreshlyPainted();
}

// The option form, on top, by its grip: the outline grown to more than twice
// the form's size, the form left larger; then pulled past its top-left
// corner, which leaves it at its least size.
TEST_F(WindowRunTest, ResizingTheOptionFormByItsGrip) {
    const std::string grown = Shot("grown");
    RunScript("move 275 290\nwait 2\npress left\nwait 2\nmove 600 460\nwait 2\nscreenshot " + grown +
              "\nmove 345 305\nwait 2\nrelease left\nwait 2\n");
    ExpectShotShowsOutline(grown, {70, 70, 605, 465});
    EXPECT_EQ(RectOf(kOptionForm), (Rect{70, 70, 280, 240}));
    ExpectScreenAsFreshlyPainted();

    RunScript("move 345 305\nwait 2\npress left\nwait 2\nmove 100 90\nwait 2\nrelease left\nwait 2\n");
    EXPECT_EQ(RectOf(kOptionForm), (Rect{70, 70, 100, T + 10}));
    ExpectScreenAsFreshlyPainted();
}

TEST_F(WindowRunTest, TheDesktopIgnoresDragsOnItsTitleBarAndItsCorner) {
    RunScript("move 400 10\nwait 2\npress left\nwait 2\nmove 450 60\nwait 2\nrelease left\nwait 2\n"
              "move 635 475\nwait 2\npress left\nwait 2\nmove 500 400\nwait 2\nrelease left\nwait 2\n");
    EXPECT_EQ(RectOf(kDesktop), (Rect{0, 0, kWidth, kHeight}));
    EXPECT_TRUE(running);
    // The press gave the desktop the focus, which lights its title bar; no outline was left behind.
    EXPECT_EQ(TitleColour(kDesktop), kActiveTitle);
    ExpectScreenAsFreshlyPainted();
}

// ---- Title-bar buttons ------------------------------------------------------------------------

// The text form's buttons lie above the check form's top edge, so they are
// the text form's to click even while it lies below.
TEST_F(WindowRunTest, MaximizingAndRestoringTheTextForm) {
    Click(210, 40);  // maximize: 172 < rx < 188
    EXPECT_EQ(RectOf(kTextForm), (Rect{1, 20, 638, 440}));
    EXPECT_EQ(TitleColour(kTextForm), kActiveTitle);
    ExpectScreenAsFreshlyPainted();

    Click(609, 30);  // restore, now 38 to 22 pixels from the right end of 638
    EXPECT_EQ(RectOf(kTextForm), (Rect{30, 30, 210, 225}));
    EXPECT_EQ(GetProp(kTextForm, PR_WINSTATE), WS_NORMAL);
    ExpectScreenAsFreshlyPainted();
}

TEST_F(WindowRunTest, MinimizingTheTextFormToItsBarAndRestoringIt) {
    Click(192, 40);  // minimize: 154 < rx < 170
    EXPECT_EQ(RectOf(kTextForm), (Rect{100, kHeight - T, 100, T}));
    EXPECT_EQ(ScreenPixel(102, kHeight - 10), kActiveTitle) << "the bar on the bottom row";
    ExpectScreenAsFreshlyPainted();

    Click(170, kHeight - 10);  // the bar's restore button
    EXPECT_EQ(RectOf(kTextForm), (Rect{30, 30, 210, 225}));
    ExpectScreenAsFreshlyPainted();
}

TEST_F(WindowRunTest, MinimizingAMaximizedFormAndRestoringItGivesItsNormalRectangle) {
    Click(210, 40);
    Click(589, 30);  // minimize on the maximized form
    EXPECT_EQ(RectOf(kTextForm), (Rect{100, kHeight - T, 100, T}));
    Click(170, kHeight - 10);
    EXPECT_EQ(RectOf(kTextForm), (Rect{30, 30, 210, 225}));
    ExpectScreenAsFreshlyPainted();
}

TEST_F(WindowRunTest, TheCloseButtonOfADemonstrationFormLeavesTheFormOpen) {
    Click(230, 40);
    EXPECT_TRUE(running);
    EXPECT_EQ(RectOf(kTextForm), (Rect{30, 30, 210, 225}));
    EXPECT_EQ(GetProp(kTextForm, PR_WINSTATE), WS_NORMAL);
    EXPECT_EQ(TitleColour(kTextForm), kActiveTitle);
    ExpectScreenAsFreshlyPainted();
}

// ---- Ending -------------------------------------------------------------------------------------

// The whole program from its entry: the menu answered, a script clicking
// the desktop's close button; it ends on the text screen with status 0.
class WindowProgramEndTest : public ::testing::Test {
protected:
    static void RunUntilTheDesktopCloses(const char* script) {
        TestReset();
        const std::string menu = std::string(TOOLKIT_BINARY_DIR) + "/tests/window-run-menu.txt";
        std::ofstream(menu) << "2\n";
        if (std::freopen(menu.c_str(), "r", stdin) == nullptr) std::exit(4);
        std::atexit([] { std::fputs(MachineDisplayState().graphics ? "graphics\n" : "text screen\n", stderr); });
        HeadlessLoadScript(script);
        const char* const argv[] = {"vesademo"};
        std::exit(DemoRun(1, argv));
    }
};

TEST_F(WindowProgramEndTest, TheDesktopsCloseButtonEndsTheProgramOnTheTextScreen) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunUntilTheDesktopCloses("move 630 10\nwait 2\nclick left\nwait 5\n"), ::testing::ExitedWithCode(0),
                "^text screen\n$");
}

// A window closed (here the script's end) while a form is being dragged
// ends the program there, from inside the outline loop, just as cleanly.
TEST_F(WindowProgramEndTest, QuittingInTheMiddleOfADragEndsTheProgramOnTheTextScreen) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunUntilTheDesktopCloses("move 100 15\nwait 2\npress left\nwait 2\nmove 150 60\nwait 2\nquit\n"),
                ::testing::ExitedWithCode(0), "^text screen\n$");
}

}  // namespace
