// The move and resize outline, driven by scripted mouse input on the headless
// host and checked in video memory during every step of the drag and after.
//
// The probe: the test's own mouse handler stands in front of the toolkit's.
// The driver calls it when the script moves the mouse or changes a button,
// that is while the loop polls, so it sees the screen exactly as the loop
// left it for the previous mouse position.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/forms.h"
#include "core/globals.h"
#include "gfx/outline.h"
#include "kernel/kernel.h"
#include "mouse/mouse.h"
#include "platform/headless.h"
#include "platform/machine.h"
#include "platform/platform.h"
#include "pointer/pointer.h"
#include "slots/slots.h"
#include "support/picture.h"
#include "support/test_reset.h"
#include "svga/svga.h"
#include "xms/xms.h"

namespace {

struct Point {
    int x, y;
};

// The rectangle the outline covers, far corner included.
struct Box {
    int left, top, right, bottom;
};

// Called with the position and buttons of each event, before the toolkit's handler stores them.
std::function<void(int x, int y, uint16_t buttons)> Probe;

void ProbeHandler(uint16_t condition, uint16_t buttons, int16_t x, int16_t y) {
    if (Probe) Probe(x, y, buttons);
    MouseEventHandler(condition, buttons, x, y);
}

bool OnOutline(const Box& box, int x, int y) {
    int left = std::min(box.left, box.right), right = std::max(box.left, box.right);
    int top = std::min(box.top, box.bottom), bottom = std::max(box.top, box.bottom);
    bool onColumn = (x == box.left || x == box.right) && y >= top && y <= bottom;
    bool onRow = (y == box.top || y == box.bottom) && x >= left && x <= right;
    return onColumn || onRow;
}

class OutlineTest : public ::testing::Test {
protected:
    int width = 640, height = 480;
    uint8_t desktop[PROPERTY_RECORD_BYTES] = {};
    uint8_t formRecord[PROPERTY_RECORD_BYTES] = {};
    ObjectHandle form = 0;
    std::vector<uint32_t> original;  // every pixel of the screen before the drag
    uint32_t ink = 0;                // the pixel the outline colour becomes

    void TearDown() override { Probe = nullptr; }

    // A fresh machine in the mode, the screen a pattern that differs from
    // pixel to pixel, one form, and the pointer drawn as the main loop has it.
    void Enter(int bits, int w = 640, int h = 480, MachineConfig config = TestMachineConfig()) {
        TestReset(config);
        int16_t wv = static_cast<int16_t>(w), hv = static_cast<int16_t>(h), bv = static_cast<int16_t>(bits);
        SetGraphicsMode(wv, hv, bv);
        ASSERT_EQ(GetBitsPerPixel(), bits);
        width = w;
        height = h;
        ColourHighlight = 0xFFFFFF;
        PutPixel(0, 0, ColourHighlight);
        ink = ScreenPixel(0, 0);
        // Bytes 21h to E0h: no pixel is the outline's white, nor the pointer's.
        uint8_t* memory = MachineVideoMemory();
        size_t bytes = static_cast<size_t>(GetBytesPerLine()) * static_cast<size_t>(height);
        for (size_t i = 0; i < bytes; ++i) memory[i] = static_cast<uint8_t>(0x21 + (i * 7 + i / 4093) % 0xC0);
        original.clear();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) original.push_back(ScreenPixel(x, y));
        CreateForm(desktop, -1, 0, 0, 0, 0, "Desktop");
        MouseDriverSetHandler(MOUSE_EVENT_ALL, ProbeHandler);
    }

    void MakeForm(int left, int top, int w, int h) {
        CreateForm(formRecord, -1, static_cast<int16_t>(left), static_cast<int16_t>(top),
                   static_cast<int16_t>(w), static_cast<int16_t>(h), "Form");
        form = RecordGetProp(formRecord, PR_HANDLE);
    }

    uint32_t Original(int x, int y) const { return original[static_cast<size_t>(y) * width + x]; }

    // The left button goes down at the start point and the pointer is drawn there.
    void PressAt(Point start) {
        MachineMouseMoveTo(start.x, start.y);
        MachineMouseButtons(MOUSE_BUTTON_LEFT);
        ShowCursor();
    }

    // Moves through the points one pass apart, then the button change that ends the loop.
    static void Script(const std::vector<Point>& path, const std::string& end = "release left") {
        std::ostringstream text;
        for (const Point& p : path) text << "move " << p.x << " " << p.y << "\nwait 1\n";
        text << end << "\n";
        ASSERT_TRUE(HeadlessLoadScript(text.str()));
    }

    ::testing::AssertionResult ScreenShowsOutline(const Box& box) const {
        return ScreenMatches({0, 0, width, height},
                             [&](int x, int y) { return OnOutline(box, x, y) ? ink : Original(x, y); });
    }

    ::testing::AssertionResult ScreenAsBefore() const {
        return ScreenMatches({0, 0, width, height}, [&](int x, int y) { return Original(x, y); });
    }
};

// ---- Moving ------------------------------------------------------------------------------

struct DragCase {
    const char* name;
    std::vector<Point> path;
    const char* end;
};

class MoveOutlineTest : public OutlineTest, public ::testing::WithParamInterface<int> {};

TEST_P(MoveOutlineTest, OutlineFollowsTheMouseAndTheScreenComesBackExactly) {
    const Point start{110, 25};
    const DragCase cases[] = {
        {"click without moving", {}, "release left"},
        {"30 right and 5 down", {{140, 30}}, "release left"},
        {"back at the start after a long drag", {{300, 200}, {500, 400}, {110, 25}}, "release left"},
        {"past the left and top edges", {{20, 5}, {0, 0}}, "release left"},
        {"past the right and bottom edges", {{600, 440}, {640, 480}}, "release left"},
        {"ended by another button", {{150, 60}}, "press right"},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        Enter(GetParam());
        MakeForm(100, 15, 200, 150);
        PressAt(start);
        Point seen = start;  // where the loop last saw the mouse
        int events = 0;
        Probe = [&](int x, int y, uint16_t) {
            int ox = 100 + seen.x - start.x, oy = 15 + seen.y - start.y;
            EXPECT_EQ(CursorDrawn, 0);
            EXPECT_TRUE(ScreenShowsOutline({ox, oy, ox + 200, oy + 150})) << "with the mouse at " << seen.x << ", " << seen.y;
            seen = {x, y};
            events++;
        };
        Script(c.path, c.end);
        int16_t dx = 0, dy = 0;
        TrackFormMove(form, dx, dy);
        Probe = nullptr;

        EXPECT_GE(events, static_cast<int>(c.path.size()) + 1) << "the probe saw every step";
        EXPECT_EQ(dx, start.x - seen.x);
        EXPECT_EQ(dy, start.y - seen.y);
        EXPECT_EQ(CursorDrawn, 1);
        EXPECT_EQ(CursorAtX, seen.x);
        EXPECT_EQ(CursorAtY, seen.y);
        HideCursor();
        EXPECT_TRUE(ScreenAsBefore());
        EXPECT_EQ(MachineXmsHandlesInUse(), 1) << "only the slot directory outlives the drag";
        MachineMouseButtons(0);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPixelSize, MoveOutlineTest, ::testing::Values(8, 16, 24, 32),
                         [](const auto& info) { return std::to_string(info.param) + "Bits"; });

TEST_F(OutlineTest, ThirtyRightAndFiveDownGivesMinusThirtyAndMinusFive) {
    Enter(32);
    MakeForm(10, 10, 150, 100);
    PressAt({20, 15});
    Script({{35, 17}, {50, 20}});
    int16_t dx = 0, dy = 0;
    TrackFormMove(form, dx, dy);
    EXPECT_EQ(dx, -30);
    EXPECT_EQ(dy, -5);
    EXPECT_EQ(GetProp(form, PR_LEFT), 10) << "the loop only draws; the caller moves the form";
}

// A press and release both over before the loop starts (the dispatcher saw
// the press, the release came before the first read): the drag is over, so
// the loop ends at once instead of waiting for the next press, which no
// script here gives.
TEST_F(OutlineTest, AReleaseBeforeTheLoopStartsEndsTheDragAtOnce) {
    for (bool resize : {false, true}) {
        SCOPED_TRACE(resize ? "resize" : "move");
        Enter(32);
        MakeForm(10, 10, 150, 100);
        PressAt(resize ? Point{155, 105} : Point{20, 15});
        MachineMouseMoveTo(60, 70);
        MachineMouseButtons(0);
        int16_t dx = 0, dy = 0;
        if (resize) {
            TrackFormResize(form, dx, dy);
        } else {
            TrackFormMove(form, dx, dy);
        }
        EXPECT_EQ(dx, 0);
        EXPECT_EQ(dy, 0);
        EXPECT_EQ(CursorDrawn, 1);
        HideCursor();
        EXPECT_TRUE(ScreenAsBefore());
        EXPECT_EQ(MachineXmsHandlesInUse(), 1) << "only the slot directory outlives the drag";
    }
}

// A caller's starting displacement places the first outline; its strips are
// saved there too, so erasing it puts back what was under it.
TEST_F(OutlineTest, AStartingDisplacementSavesTheFirstStripsWhereTheFirstOutlineGoes) {
    Enter(32);
    MakeForm(100, 15, 200, 150);
    PressAt({110, 25});
    Probe = [&](int, int, uint16_t) { EXPECT_TRUE(ScreenShowsOutline({110, 20, 310, 170})); };
    Script({});
    int16_t dx = -10, dy = -5;
    TrackFormMove(form, dx, dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    HideCursor();
    EXPECT_TRUE(ScreenAsBefore());
}

// The strips are allocated left, top, bottom, right: on a fresh driver they
// get handles 1 to 4 (the slot directory, made by the first save, 5), and
// each holds the screen under its edge of the outline on the screen.
TEST_F(OutlineTest, StripBlocksHoldTheScreenUnderEachEdgeInTheirOrder) {
    Enter(32);
    MakeForm(100, 50, 120, 80);
    PressAt({110, 55});
    Point seen{110, 55};
    Probe = [&](int x, int y, uint16_t) {
        EXPECT_EQ(MachineXmsHandlesInUse(), 5);
        EXPECT_EQ(SlotDirectory, 5);
        int ox = 100 + seen.x - 110, oy = 50 + seen.y - 55;
        const Box strips[4] = {{ox, oy, ox + 1, oy + 80},
                               {ox, oy, ox + 120, oy + 1},
                               {ox, oy + 80, ox + 120, oy + 81},
                               {ox + 120, oy, ox + 121, oy + 80}};
        for (XmsHandle handle = 1; handle <= 4; ++handle) {
            const Box& strip = strips[handle - 1];
            int w = strip.right - strip.left + 1, h = strip.bottom - strip.top + 1;
            std::vector<uint32_t> saved(static_cast<size_t>(w) * h);
            XmsRead(handle, saved.data(), static_cast<uint32_t>(saved.size() * 4), 0);
            for (int row = 0; row < h; ++row)
                for (int column = 0; column < w; ++column)
                    ASSERT_EQ(saved[static_cast<size_t>(row) * w + column], Original(strip.left + column, strip.top + row))
                        << "block " << handle << " at " << column << ", " << row;
        }
        seen = {x, y};
    };
    Script({{130, 60}, {200, 140}});
    int16_t dx = 0, dy = 0;
    TrackFormMove(form, dx, dy);
    EXPECT_EQ(MachineXmsHandlesInUse(), 1);
}

// ---- Resizing ----------------------------------------------------------------------------

struct ResizeCase {
    const char* name;
    int bits;
    std::vector<Point> path;
};

TEST_F(OutlineTest, ResizeOutlineKeepsItsCornerAndTheScreenComesBackExactly) {
    // The form (40, 30, 60 x 40) is taken by its grip, the arrow over its right and bottom strips.
    const Point start{97, 67};
    const ResizeCase cases[] = {
        {"click on the grip", 32, {}},
        {"grown to ten times its width and height, 32 bits", 32, {{300, 200}, {639, 479}, {640, 480}, {400, 300}, {97, 67}}},
        {"grown to ten times its width and height, 24 bits", 24, {{300, 200}, {639, 479}, {640, 480}, {400, 300}, {97, 67}}},
        {"40 left of the left edge: a vertical line", 32, {{0, 67}}},
        {"past the top-left corner both ways: one pixel", 32, {{10, 5}}},
        {"shrunk, then out again", 16, {{60, 40}, {20, 20}, {200, 300}}},
    };
    for (const ResizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Enter(c.bits);
        MakeForm(40, 30, 60, 40);
        PressAt(start);
        Point seen = start;
        Probe = [&](int x, int y, uint16_t) {
            int rx = std::max(40, 100 + seen.x - start.x), by = std::max(30, 70 + seen.y - start.y);
            EXPECT_TRUE(ScreenShowsOutline({40, 30, rx, by})) << "with the mouse at " << seen.x << ", " << seen.y;
            seen = {x, y};
        };
        Script(c.path);
        int16_t dx = 0, dy = 0;
        TrackFormResize(form, dx, dy);
        Probe = nullptr;

        EXPECT_EQ(dx, std::min(60, start.x - seen.x));
        EXPECT_EQ(dy, std::min(40, start.y - seen.y));
        HideCursor();
        EXPECT_TRUE(ScreenAsBefore());
        MachineMouseButtons(0);
    }
}

TEST_F(OutlineTest, GripDraggedFortyPastTheLeftEdgeClampsToTheWidth) {
    Enter(32);
    MakeForm(100, 100, 80, 60);
    PressAt({175, 155});
    Script({{60, 160}});
    int16_t dx = 0, dy = 0;
    TrackFormResize(form, dx, dy);
    EXPECT_EQ(dx, 80);
    EXPECT_EQ(dy, -5);
}

// ---- Without extended memory to spare ---------------------------------------------------

struct StoreCase {
    const char* name;
    uint32_t poolKb;
    uint16_t handles;
};

// A strip block or the slot directory refused: no outline at all, since
// one without its save-under would stay on the screen; the pointer follows
// the mouse instead, and the distance still comes back.
TEST_F(OutlineTest, WithoutRoomForTheStripsNothingIsDrawnButThePointer) {
    // In 640 x 480 x 32 the side strips take 16 KB, the top and bottom ones 21 KB, the directory 65 KB.
    const StoreCase cases[] = {
        {"no room at all", 8, 128},
        {"room for the left strip only", 20, 128},
        {"room for three strips", 60, 128},
        {"room for the strips but not the directory", 100, 128},
        {"two handles", 1024, 2},
    };
    const Point start{110, 25};
    for (const StoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        MachineConfig config = TestMachineConfig();
        config.xmsPoolKb = c.poolKb;
        config.xmsHandles = c.handles;
        Enter(32, 640, 480, config);
        MakeForm(100, 15, 200, 150);
        PressAt(start);
        Point seen = start;
        Probe = [&](int x, int y, uint16_t) {
            EXPECT_EQ(CursorDrawn, 1);
            EXPECT_EQ(CursorAtX, seen.x);
            EXPECT_EQ(CursorAtY, seen.y);
            EXPECT_TRUE(ScreenMatches({0, 0, width, height}, [&](int px, int py) {
                bool underPointer = px >= seen.x && px < seen.x + 16 && py >= seen.y && py < seen.y + 16;
                return underPointer ? ScreenPixel(px, py) : Original(px, py);
            }));
            seen = {x, y};
        };
        Script({{140, 30}, {300, 300}});
        int16_t dx = 0, dy = 0;
        TrackFormMove(form, dx, dy);
        Probe = nullptr;

        EXPECT_EQ(dx, 110 - 300);
        EXPECT_EQ(dy, 25 - 300);
        EXPECT_EQ(MachineXmsHandlesInUse(), 0) << "every block the loop took is given back";
        HideCursor();
        EXPECT_TRUE(ScreenAsBefore());
        MachineMouseButtons(0);
    }
}

// ---- The drawing state --------------------------------------------------------------------

// The application's transparent colour would keep the restores from putting
// back pixels of that value, and its translucency would tint the outline:
// the loop draws and restores plainly, then hands the state back.
TEST_F(OutlineTest, TheApplicationsTransparentColourAndTranslucencyNeitherLeakNorAreLost) {
    Enter(32);
    MakeForm(100, 15, 200, 150);
    SetTransparentPixel(static_cast<int32_t>(Original(100, 15)));  // a pixel under the outline
    SetTranslucency(128);
    SetClipRect(0, 0, 640, 480);
    DrawState before = SaveDrawState();
    PressAt({110, 25});
    Point seen{110, 25};
    Probe = [&](int x, int y, uint16_t) {
        int ox = 100 + seen.x - 110, oy = 15 + seen.y - 25;
        EXPECT_TRUE(ScreenShowsOutline({ox, oy, ox + 200, oy + 150}));
        seen = {x, y};
    };
    Script({{140, 30}});
    int16_t dx = 0, dy = 0;
    TrackFormMove(form, dx, dy);
    Probe = nullptr;
    HideCursor();
    EXPECT_TRUE(ScreenAsBefore());
    DrawState after = SaveDrawState();
    EXPECT_EQ(after.transparentColour, before.transparentColour);
    EXPECT_EQ(after.translucencyLevel, before.translucencyLevel);
}

// ---- The window stays alive ---------------------------------------------------------------

// The loop watches only the mouse words, yet the host keeps presenting the
// page: a screenshot taken by the script mid-drag shows the outline.
TEST_F(OutlineTest, TheHostPresentsTheOutlineWhileTheMouseMoves) {
    Enter(32);
    MakeForm(100, 15, 200, 150);
    PressAt({110, 25});
    std::string path = std::string(TOOLKIT_BINARY_DIR) + "/outline_mid_drag.ppm";
    ASSERT_TRUE(HeadlessLoadScript("move 150 45\nwait 1\nscreenshot " + path + "\nwait 1\nrelease left\n"));
    int16_t dx = 0, dy = 0;
    TrackFormMove(form, dx, dy);

    std::ifstream file(path, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, maximum = 0;
    file >> magic >> w >> h >> maximum;
    file.get();
    ASSERT_EQ(magic, "P6");
    ASSERT_EQ(w, 640);
    std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
    file.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    auto at = [&](int x, int y) {
        size_t i = (static_cast<size_t>(y) * w + x) * 3;
        return static_cast<uint32_t>(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
    };
    // The outline at (140, 35, 340, 185); the form's own edge is the pattern again.
    EXPECT_EQ(at(140, 100), 0xFFFFFFu);
    EXPECT_EQ(at(200, 185), 0xFFFFFFu);
    EXPECT_EQ(at(100, 100), Original(100, 100) & 0xFFFFFF);
    std::remove(path.c_str());
}

// A window closed in the middle of a drag ends the program as anywhere
// else: back on the text screen, exit status 0.
class OutlineEndTest : public OutlineTest {
protected:
    void DragUntilTheScriptQuits() {
        Enter(32);
        MakeForm(100, 15, 200, 150);
        PressAt({110, 25});
        std::atexit([] { std::fputs(MachineDisplayState().graphics ? "graphics\n" : "text screen\n", stderr); });
        HeadlessLoadScript("move 150 45\nwait 1\nquit\n");
        int16_t dx = 0, dy = 0;
        TrackFormMove(form, dx, dy);
        std::fputs("the loop returned\n", stderr);
        std::exit(3);
    }
};

TEST_F(OutlineEndTest, QuitInTheMiddleOfADragEndsTheProgramOnTheTextScreen) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(DragUntilTheScriptQuits(), ::testing::ExitedWithCode(0), "^text screen\n$");
}

}  // namespace
