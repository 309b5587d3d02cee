// The software pointer as it shows in video memory: the arrow in each pixel
// format, show, hide and refresh, custom shapes, the screen edges, and the
// hand-over to another displayed page.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "pointer_screen.h"
#include "support/picture.h"

namespace {

// The arrow's raw white per pixel format; black is 0 everywhere.
struct FormatCase {
    int16_t bits;
    uint32_t white;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.bits << " bits"; }

class ArrowInEachFormat : public ::testing::TestWithParam<FormatCase> {};

// The page must show the snapshot with this 16 x 16 block at (x, y) over
// it, cut at the page's edges; `block` gives the pixel at a row and column of
// the block, or nothing where the snapshot shows through.
void ExpectBlockAt(const PointerScreen& screen, const std::vector<uint8_t>& before, int x, int y,
                   const std::function<std::optional<uint32_t>(int row, int column)>& block) {
    EXPECT_TRUE(ScreenMatches({0, 0, screen.width, screen.height, 0}, [&](int px, int py) {
        const bool inside = px >= x && px < x + 16 && py >= y && py < y + 16;
        const std::optional<uint32_t> pixel = inside ? block(py - y, px - x) : std::nullopt;
        return pixel ? *pixel : screen.RawPixelIn(before, px, py);
    }));
}

// What the arrow at (x, y) leaves on the page: the picture over the snapshot.
void ExpectArrowAt(const PointerScreen& screen, const std::vector<uint8_t>& before, int x, int y, uint32_t white) {
    ExpectBlockAt(screen, before, x, y, [&](int row, int column) -> std::optional<uint32_t> {
        const char pixel = ARROW_PICTURE[row][column];
        if (pixel == 't') return std::nullopt;
        return pixel == 'w' ? white : 0u;
    });
}

TEST_P(ArrowInEachFormat, WhiteBlackAndTransparentPixels) {
    const FormatCase& c = GetParam();
    PointerScreen screen;
    screen.Enter(320, 200, c.bits);
    screen.FillPattern();
    const std::vector<uint8_t> before = screen.Snapshot();
    MachineMouseMoveTo(100, 50);
    ShowCursor();
    EXPECT_EQ(CursorDrawn, 1);
    EXPECT_EQ(CursorAtX, 100);
    EXPECT_EQ(CursorAtY, 50);
    EXPECT_EQ(CursorKeyColour, 0xFF);
    EXPECT_EQ(CursorShapeStale, 0);
    ExpectArrowAt(screen, before, 100, 50, c.white);
}

INSTANTIATE_TEST_SUITE_P(Formats, ArrowInEachFormat,
                         ::testing::Values(FormatCase{8, 0x0F}, FormatCase{15, 0xFFFF}, FormatCase{16, 0xFFFF},
                                           FormatCase{24, 0xFFFFFF}, FormatCase{32, 0x00FFFFFF}),
                         [](const ::testing::TestParamInfo<FormatCase>& info) {
                             return std::to_string(info.param.bits) + "Bits";
                         });

TEST(CursorImage, SixteenBitArrowHoldsItsRawValues) {
    PointerScreen screen;
    screen.Enter(640, 480, 16);
    ShowCursor();
    auto pixel = [](int row, int column) { return ReadLe16(CursorBuffer.cursor, 4 + (row * 16 + column) * 2); };
    EXPECT_EQ(ReadLe16(CursorBuffer.cursor, 0), 15);
    EXPECT_EQ(ReadLe16(CursorBuffer.cursor, 2), 15);
    EXPECT_EQ(pixel(0, 0), 0x0000);   // black edge
    EXPECT_EQ(pixel(1, 1), 0xFFFF);   // white inside
    EXPECT_EQ(pixel(0, 15), 0x00FF);  // transparent: bytes FF 00
}

TEST(CursorImage, EightBitWhiteIsPaletteIndexFifteen) {
    PointerScreen screen;
    screen.Enter(640, 480, 8);
    ShowCursor();
    EXPECT_EQ(CursorBuffer.cursor[4 + 16 + 1], 0x0F);
    EXPECT_EQ(CursorBuffer.cursor[4 + 15], 0xFF);
    EXPECT_EQ(CursorBuffer.cursor[4], 0x00);
}

// Hide puts back exactly what was there, whatever key and translucency the
// application has set, on a window of 4 KB whose banks split the block.
TEST(ShowAndHide, HideRestoresTheScreenByteForByte) {
    for (int16_t bits : {8, 15, 16, 24, 32}) {
        MachineConfig config = TestMachineConfig();
        config.windowGranularityKb = 4;
        PointerScreen screen;
        screen.Enter(640, 480, bits, config);
        screen.FillPattern();
        const std::vector<uint8_t> before = screen.Snapshot();
        SetTranslucency(128);
        SetTransparentColour(0x21);
        const int32_t key = GraphicsState.TransparentColour;
        // Row 51 of a 24-bit screen crosses a 64 KB boundary near column 305.
        MachineMouseMoveTo(300, 51);
        ShowCursor();
        EXPECT_NE(screen.Snapshot(), before) << bits;
        HideCursor();
        EXPECT_EQ(CursorDrawn, 0);
        EXPECT_TRUE(screen.Shows(before)) << bits;
        EXPECT_EQ(GraphicsState.TransparentColour, key);
        EXPECT_EQ(GraphicsState.TranslucencyLevel, 128);
        EXPECT_EQ(GraphicsState.OriginX, 0);
        EXPECT_EQ(GraphicsState.OriginY, 0);
    }
}

// The pointer lies over everything the application draws: a clip rectangle
// set meanwhile (a form being painted) neither hides part of it nor leaves
// part of it behind when it moves or is hidden.
TEST(ShowAndHide, TheApplicationsClipDoesNotCutThePointer) {
    PointerScreen screen;
    screen.Enter(320, 200, 32);
    screen.FillPattern();
    const std::vector<uint8_t> before = screen.Snapshot();
    SetClipRect(0, 0, 100, 100);
    MachineMouseMoveTo(95, 40);
    ShowCursor();
    ExpectArrowAt(screen, before, 95, 40, 0x00FFFFFF);
    SetClipRect(200, 150, 250, 180);
    MachineMouseMoveTo(10, 10);
    RefreshCursor();
    ExpectArrowAt(screen, before, 10, 10, 0x00FFFFFF);
    HideCursor();
    EXPECT_EQ(screen.Snapshot(), before);
    EXPECT_EQ(GraphicsState.ClipLeft, 200);
    EXPECT_EQ(GraphicsState.ClipBottom, 180);
}

TEST(ShowAndHide, PointerIsDrawnWithTheApplicationsTranslucency) {
    PointerScreen screen;
    screen.Enter(320, 200, 32);
    FillBox(0, 0, 319, 199, 0x000000);
    SetTranslucency(128);
    MachineMouseMoveTo(10, 10);
    ShowCursor();
    // White at level 128 over black: half way.
    EXPECT_EQ(screen.RawPixel(11, 11), 0x007F7F7Fu);
}

TEST(ShowAndHide, ShowOnADrawnPointerTakesThePositionButDoesNotMove) {
    PointerScreen screen;
    screen.Enter(320, 200, 32);
    screen.FillPattern();
    const std::vector<uint8_t> before = screen.Snapshot();
    MachineMouseMoveTo(10, 10);
    ShowCursor();
    const std::vector<uint8_t> drawnAtTen = screen.Snapshot();
    MouseDriverSetPosition(60, 70);  // the driver moves without an event
    ShowCursor();
    EXPECT_EQ(MouseX(), 60);
    EXPECT_EQ(MouseY(), 70);
    EXPECT_EQ(CursorAtX, 10);
    EXPECT_EQ(CursorAtY, 10);
    EXPECT_TRUE(screen.Shows(drawnAtTen));

    RefreshCursor();
    EXPECT_EQ(CursorAtX, 60);
    EXPECT_EQ(CursorAtY, 70);
    ExpectArrowAt(screen, before, 60, 70, 0x00FFFFFF);
    EXPECT_EQ(screen.RawPixel(11, 11), screen.RawPixelIn(before, 11, 11));
}

TEST(ShowAndHide, RefreshFollowsTheHandlersWordsOnly) {
    PointerScreen screen;
    screen.Enter(320, 200, 16);
    screen.FillPattern();
    const std::vector<uint8_t> before = screen.Snapshot();
    ShowCursor();
    MachineMouseMoveTo(200, 150);
    RefreshCursor();
    EXPECT_EQ(CursorAtX, 200);
    EXPECT_EQ(CursorAtY, 150);
    ExpectArrowAt(screen, before, 200, 150, 0xFFFF);
    // An unchanged position draws nothing at all.
    const std::vector<uint8_t> drawn = screen.Snapshot();
    const uint32_t windowCalls = MachineWindowCallCount();
    RefreshCursor();
    EXPECT_TRUE(screen.Shows(drawn));
    EXPECT_EQ(MachineWindowCallCount(), windowCalls);
}

TEST(ShowAndHide, HideAndRefreshOnAHiddenPointerChangeNothing) {
    PointerScreen screen;
    screen.Enter(320, 200, 24);
    screen.FillPattern();
    MachineMouseMoveTo(40, 40);
    ShowCursor();
    HideCursor();
    const std::vector<uint8_t> hidden = screen.Snapshot();
    MachineMouseMoveTo(90, 90);
    HideCursor();
    RefreshCursor();
    EXPECT_EQ(CursorDrawn, 0);
    EXPECT_EQ(CursorAtX, 40);
    EXPECT_EQ(CursorAtY, 40);
    EXPECT_EQ(MouseX(), 90);
    EXPECT_TRUE(screen.Shows(hidden));
}

TEST(MouseDriverCalls, SetMouseRangePutsCornersInOrder) {
    PointerScreen screen;
    screen.Enter(640, 480, 32);
    struct Case {
        int16_t x1, y1, x2, y2;
        int16_t minX, maxX, minY, maxY;
    };
    const Case cases[] = {
        {100, 50, 10, 5, 10, 100, 5, 50},
        {10, 5, 100, 50, 10, 100, 5, 50},
        {-20, 30, 30, -20, -20, 30, -20, 30},
        {7, 7, 7, 7, 7, 7, 7, 7},
    };
    for (const Case& c : cases) {
        SetMouseRange(c.x1, c.y1, c.x2, c.y2);
        int16_t minX, maxX, minY, maxY;
        MachineMouseRange(minX, maxX, minY, maxY);
        EXPECT_EQ(minX, c.minX);
        EXPECT_EQ(maxX, c.maxX);
        EXPECT_EQ(minY, c.minY);
        EXPECT_EQ(maxY, c.maxY);
    }
}

TEST(MouseDriverCalls, SensitivityKeepsTheThresholdAtSixtyFour) {
    PointerScreen screen;
    screen.Enter(640, 480, 32);
    SetMouseSensitivity(30, 40);
    uint16_t horizontal, vertical, threshold;
    MachineMouseSensitivity(horizontal, vertical, threshold);
    EXPECT_EQ(horizontal, 30);
    EXPECT_EQ(vertical, 40);
    EXPECT_EQ(threshold, 64);
}

TEST(SetMousePosition, WhileHiddenStaysHidden) {
    PointerScreen screen;
    screen.Enter(320, 200, 8);
    screen.FillPattern();
    const std::vector<uint8_t> before = screen.Snapshot();
    SetMousePosition(123, 45);
    EXPECT_EQ(CursorDrawn, 0);
    EXPECT_EQ(MouseX(), 123);
    EXPECT_EQ(MouseY(), 45);
    int16_t x, y;
    uint16_t buttons;
    MouseDriverPosition(x, y, buttons);
    EXPECT_EQ(x, 123);
    EXPECT_EQ(y, 45);
    EXPECT_TRUE(screen.Shows(before));
}

TEST(SetMousePosition, WhileDrawnMovesThePointer) {
    PointerScreen screen;
    screen.Enter(320, 200, 8);
    screen.FillPattern();
    const std::vector<uint8_t> before = screen.Snapshot();
    ShowCursor();
    SetMousePosition(123, 45);
    EXPECT_EQ(CursorDrawn, 1);
    EXPECT_EQ(CursorAtX, 123);
    EXPECT_EQ(CursorAtY, 45);
    ExpectArrowAt(screen, before, 123, 45, 0x0F);
    EXPECT_EQ(screen.RawPixel(1, 1), screen.RawPixelIn(before, 1, 1));
}

TEST(SetCursorShape, ReplacesTheImageAndShowsIt) {
    PointerScreen screen;
    screen.Enter(320, 200, 32);
    screen.FillPattern();
    const std::vector<uint8_t> before = screen.Snapshot();
    ShowCursor();
    HideCursor();
    // A 16 x 16 square of distinct colours with a keyed diagonal.
    uint8_t pixels[256 * 4];
    for (int i = 0; i < 256; ++i) {
        const uint32_t value = (i / 16 == i % 16) ? 0xFFu : 0x00100000u + static_cast<uint32_t>(i);
        WriteLe32(pixels, static_cast<uint32_t>(i * 4), value);
    }
    MachineMouseMoveTo(30, 20);
    SetCursorShape(pixels);
    EXPECT_EQ(CursorDrawn, 1);
    EXPECT_EQ(CursorShapeStale, 0);
    ExpectBlockAt(screen, before, 30, 20, [](int row, int column) -> std::optional<uint32_t> {
        if (row == column) return std::nullopt;
        return 0x00100000u + static_cast<uint32_t>(row * 16 + column);
    });
    // The shape keeps whatever key is set: another key marks other pixels.
    SetCursorKeyColour(0x00100001);
    HideCursor();
    ShowCursor();
    EXPECT_EQ(screen.RawPixel(30, 20), 0xFFu);
    EXPECT_EQ(screen.RawPixel(31, 20), screen.RawPixelIn(before, 31, 20));
    EXPECT_EQ(screen.RawPixel(32, 20), 0x00100002u);
    // The next mode set brings the arrow back with its key.
    int16_t width = 320, height = 200, bits = 32;
    HideCursor();
    SetGraphicsMode(width, height, bits);
    ShowCursor();
    EXPECT_EQ(CursorKeyColour, 0xFF);
    ExpectArrowAt(screen, before, 30, 20, 0x00FFFFFF);
}

TEST(SetCursorKeyColour, IsStoredRaw) {
    PointerScreen screen;
    screen.Enter(640, 480, 16);
    SetCursorKeyColour(0x1F3F1F);
    EXPECT_EQ(CursorKeyColour, 0x1F3F1F);
}

// Near and past the right and bottom edges the pointer is cut; nothing
// outside the visible page changes, not even the next row's first pixels
// (where columns past the right edge would land).
TEST(ScreenEdges, PointerIsClippedAtTheRightAndBottom) {
    struct Case {
        int16_t x, y;
    };
    const Case cases[] = {{630, 470}, {639, 100}, {100, 479}, {640, 480}, {-10, -10}, {-16, 5}};
    for (int16_t bits : {8, 24, 32}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << bits << " bits at " << c.x << "," << c.y);
            PointerScreen screen;
            screen.Enter(640, 480, bits);
            SetMouseRange(-16, -16, 640, 480);
            screen.FillPattern(0);
            screen.FillPattern(1);
            const std::vector<uint8_t> before = screen.Snapshot(0);
            const std::vector<uint8_t> nextPage = screen.Snapshot(1);
            SetMousePosition(c.x, c.y);
            ShowCursor();
            EXPECT_EQ(CursorDrawn, 1);
            ExpectArrowAt(screen, before, c.x, c.y, bits == 8 ? 0x0F : bits == 24 ? 0xFFFFFF : 0x00FFFFFF);
            EXPECT_TRUE(screen.Shows(nextPage, 1));
            HideCursor();
            EXPECT_TRUE(screen.Shows(before, 0));
        }
    }
}

// A pointer placed where its far corner leaves 16 bits captures and draws nothing.
TEST(ScreenEdges, ThePointerFarOutsideTouchesNothing) {
    PointerScreen screen;
    screen.Enter(640, 480, 8);
    screen.FillPattern();
    const std::vector<uint8_t> before = screen.Snapshot();
    SetMouseRange(0, 0, 32767, 32767);
    ShowCursor();
    MouseEventHandler(MOUSE_EVENT_MOVE, 0, 32767, 32767);
    RefreshCursor();
    EXPECT_EQ(CursorAtX, 32767);
    MouseEventHandler(MOUSE_EVENT_MOVE, 0, 32760, 100);
    RefreshCursor();
    MouseEventHandler(MOUSE_EVENT_MOVE, 0, -32768, -32768);
    RefreshCursor();
    HideCursor();
    EXPECT_TRUE(screen.Shows(before));
}

}  // namespace
