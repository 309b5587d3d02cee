// Spans, lines, boxes, circles and the clip-area fill, read back from video
// memory. Translucency at level 128 over black shows any pixel written
// twice: it reads 0xBF0000 instead of 0x7F0000.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <utility>

#include "kernel/kernel.h"
#include "kernel/kernel_machine.h"
#include "platform/machine.h"
#include "support/picture.h"

namespace {

using Points = std::set<std::pair<int, int>>;

constexpr ColourValue RED = 0xFF0000;
constexpr uint32_t ONCE = 0x7F0000;  // red at level 128 over black, once

Points LitPoints(int x0, int y0, int width, int height, uint32_t value) {
    Points points;
    for (int y = y0; y < y0 + height; ++y)
        for (int x = x0; x < x0 + width; ++x)
            if (VideoPixel(x, y) == value) points.insert({x, y});
    return points;
}

// A drawing's picture: '#' where it holds `value`, '.' where it left black.
PictureLegend Lit(uint32_t value) { return {{'#', value}, {'.', 0}}; }

uint32_t CountNotBlank(int x0, int y0, int width, int height) {
    uint32_t count = 0;
    for (int y = y0; y < y0 + height; ++y)
        for (int x = x0; x < x0 + width; ++x) count += VideoPixel(x, y) != 0;
    return count;
}

TEST(DrawHLine, SortsClipsAndIncludesBothEnds) {
    struct {
        int16_t clipLeft, clipRight;
        int16_t y, x1, x2;
        int first, last;  // lit columns, first > last: none
    } const cases[] = {
        {0, 640, 10, 50, 20, 20, 50},
        {0, 640, 10, 20, 20, 20, 20},
        {100, 200, 10, 20, 90, 1, 0},     // wholly left of the clip rectangle
        {100, 200, 10, 20, 150, 100, 150},  // cut at ClipLeft
        {100, 200, 10, 150, 900, 150, 199}, // cut at ClipRight - 1
        {100, 200, 10, 200, 300, 1, 0},     // starts at the exclusive right edge
        {100, 200, 10, -30000, 30000, 100, 199},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << ".." << c.x2 << " clip " << c.clipLeft << ".." << c.clipRight);
        EnterTestMode(8, 640, 480);
        SetClipRect(c.clipLeft, 0, c.clipRight, 480);
        DrawHLine(c.y, c.x1, c.x2, 7);
        Points expected;
        for (int x = c.first; x <= c.last; ++x) expected.insert({x, c.y});
        EXPECT_EQ(LitPoints(0, 0, 640, 20, 7), expected);
    }
    EnterTestMode(8, 640, 480);
    SetClipRect(0, 20, 640, 30);
    DrawHLine(19, 0, 639, 7);
    DrawHLine(30, 0, 639, 7);
    EXPECT_EQ(CountNotBlank(0, 0, 640, 480), 0u) << "rows above and below the clip rectangle";
}

TEST(DrawLine, BresenhamStepsAndTheStyleWord) {
    struct {
        int16_t x1, y1, x2, y2;
        uint16_t style;
        Points expected;
    } const cases[] = {
        {0, 0, 3, 1, 0xFFFF, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {0, 0, 3, 1, 0xAAAA, {{0, 0}, {2, 1}}},
        {2, 2, 2, 2, 0xFFFF, {{2, 2}}},
        {0, 0, 3, 3, 0xFFFF, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},  // 45 degrees: y-major
        {3, 1, 0, 0, 0xFFFF, {{3, 1}, {2, 1}, {1, 0}, {0, 0}}},  // towards the start
        {0, 0, 1, 3, 0xFFFF, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        {0, 5, 19, 5, 0x8000, {{0, 5}, {16, 5}}},                // the pattern repeats every 16
        {0, 0, 3, 1, 0x0000, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2);
        EnterTestMode(32, 64, 16);
        DrawLine(c.x1, c.y1, c.x2, c.y2, 0x00FF00, c.style);
        EXPECT_EQ(LitPoints(0, 0, 64, 16, 0x00FF00), c.expected);
    }
}

// On a screen one pixel wide a 45-degree step up and right moves the
// address by nothing: the line is its one pixel inside, and it ends.
TEST(DrawLine, AStepOfNoBytesEnds) {
    EnterTestMode(16, 1, 64);
    ASSERT_EQ(TestPitch(), 2u);
    DrawLine(0, 20, 10, 10, 0x0A1B0C, 0xFFFF);
    EXPECT_NE(VideoPixel(0, 20), 0u);
    EXPECT_EQ(CountNotBlank(0, 0, 1, 64), 1u);
}

TEST(DrawLine, ClippedPixelsStillConsumeTheStyle) {
    EnterTestMode(32, 64, 16);
    // Pixels at x = -2, -1, 0, 1 ... take bits 0, 1, 0, 1 ...: x = -1 is clipped.
    DrawLine(-2, 5, 5, 5, 0x00FF00, 0x5555);
    EXPECT_EQ(LitPoints(0, 0, 64, 16, 0x00FF00), (Points{{1, 5}, {3, 5}, {5, 5}}));
    EnterTestMode(32, 64, 16);
    SetClipRect(2, 0, 4, 16);
    DrawLine(0, 0, 10, 10, 0x00FF00, 0xFFFF);
    EXPECT_EQ(LitPoints(0, 0, 64, 16, 0x00FF00), (Points{{2, 2}, {3, 3}}));
}

// Lines over window ends, forwards and backwards, partly clipped, solid and
// styled, plain and blended, in every format: the pixels of the rule, and the
// window moved exactly as a walk over the drawn pixels in drawing order
// moves it (a span drawn from its right end must not go left to right).
TEST(DrawLine, CrossesWindowsLikeAPixelWalk) {
    for (int bits : {8, 15, 16, 24, 32}) {
        for (uint16_t granularity : {4, 64}) {
            EnterTestMode(bits, 320, 200, granularity);
            const int bytes = BytesForBits(bits);
            const int16_t end = static_cast<int16_t>(65536 / (320 * bytes));  // a row holding a window end
            struct Line {
                int16_t x1, y1, x2, y2;
            } const lines[] = {{0, end, 319, end}, {319, end, 0, end}, {200, 0, 200, 199}, {200, 199, 200, 0},
                               {319, 199, 0, 0},   {-40, 150, 360, 20},
                               // At 45 degrees in each direction, two entering or leaving the clip on either axis.
                               {0, 0, 199, 199},   {250, 199, 51, 0},   {10, 199, 209, 0},  {300, 10, 100, 210},
                               {-20, -20, 240, 240},
                               // Steep, in runs down and up columns that cross window ends.
                               {30, 199, 130, 0},  {250, -10, 190, 205}};
            for (const Line& line : lines) {
                for (uint16_t style : {uint16_t{0xFFFF}, uint16_t{0xF0F0}}) {
                    for (int16_t level : {0, 128}) {
                        SCOPED_TRACE(testing::Message() << bits << " bits, " << granularity << " KB: " << line.x1
                                                        << "," << line.y1 << " -> " << line.x2 << "," << line.y2
                                                        << " style " << style << " level " << level);
                        std::memset(MachineVideoMemory(), 0, 320u * 200 * bytes);
                        SetClipRect(5, 2, 315, 198);
                        SetTranslucency(level);
                        // The drawn pixels in order, by the Bresenham rule.
                        Points expected;
                        std::vector<ByteRange> walk;
                        const int dx = std::abs(line.x2 - line.x1), dy = std::abs(line.y2 - line.y1);
                        const bool xMajor = dy < dx;
                        const int major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
                        int d = 2 * minor - major, x = line.x1, y = line.y1;
                        for (int i = 0; i <= major; ++i) {
                            if ((style << (i % 16)) & 0x8000 && x >= 5 && x < 315 && y >= 2 && y < 198) {
                                expected.insert({x, y});
                                walk.push_back({TestAddress(x, y), static_cast<uint32_t>(bytes)});
                            }
                            if (d < 0) {
                                d += 2 * minor;
                                (xMajor ? x : y) += (xMajor ? line.x2 > line.x1 : line.y2 > line.y1) ? 1 : -1;
                            } else {
                                d += 2 * (minor - major);
                                x += line.x2 > line.x1 ? 1 : -1;
                                y += line.y2 > line.y1 ? 1 : -1;
                            }
                        }
                        const uint32_t expectedCalls = WalkWindowCalls(walk);
                        const uint32_t calls = MachineWindowCallCount();
                        const ColourValue colour = bits == 8 ? 0x5A : bits <= 16 ? 0x0A1B0C : 0xA1B2C3;
                        DrawLine(line.x1, line.y1, line.x2, line.y2, colour, style);
                        EXPECT_EQ(MachineWindowCallCount() - calls, expectedCalls);
                        Points lit;
                        for (int py = 0; py < 200; ++py)
                            for (int px = 0; px < 320; ++px)
                                if (VideoPixel(px, py) != 0) lit.insert({px, py});
                        EXPECT_EQ(lit, expected);
                    }
                }
            }
        }
    }
}

TEST(DrawBox, EveryOutlinePixelOnce) {
    struct {
        int16_t x1, y1, x2, y2;
        std::vector<std::string> picture;
    } const cases[] = {
        {2, 1, 6, 4, {"........", "..#####.", "..#...#.", "..#...#.", "..#####.", "........"}},
        {6, 4, 2, 1, {"........", "..#####.", "..#...#.", "..#...#.", "..#####.", "........"}},
        {3, 1, 3, 4, {"........", "...#....", "...#....", "...#....", "...#....", "........"}},
        {1, 2, 6, 2, {"........", "........", ".######.", "........", "........", "........"}},
        {4, 3, 4, 3, {"........", "........", "........", "....#...", "........", "........"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
        EnterTestMode(32, 64, 16);
        SetTranslucency(128);
        DrawBox(c.x1, c.y1, c.x2, c.y2, RED);
        EXPECT_TRUE(ScreenMatches(0, 0, c.picture, Lit(ONCE)));
        EXPECT_EQ(CountNotBlank(0, 0, 64, 16), LitPoints(0, 0, 8, 6, ONCE).size());
    }
}

TEST(DrawBox, SidesAreClippedPixelByPixel) {
    EnterTestMode(32, 64, 16);
    SetClipRect(3, 2, 8, 5);
    DrawBox(1, 1, 6, 6, RED);
    EXPECT_TRUE(ScreenMatches(0, 0, {
                                  ".........",
                                  ".........",
                                  "......#..",
                                  "......#..",
                                  "......#..",
                                  ".........",
                                  ".........",
                                  ".........",
                              }, Lit(RED)));
}

TEST(FillBox, SortsCornersAndClips) {
    EnterTestMode(16, 64, 16);
    SetClipRect(2, 2, 7, 6);
    FillBox(5, 4, 0, 0, 0x1F3F1F);
    EXPECT_TRUE(ScreenMatches(0, 0, {
                                  "........",
                                  "........",
                                  "..####..",
                                  "..####..",
                                  "..####..",
                                  "........",
                                  "........",
                              }, Lit(0xFFFF)));
}

TEST(Circle, OutlinesAsDrawn) {
    EnterTestMode(32, 64, 16);
    SetTranslucency(128);
    DrawCircle(1, 1, 1, RED);
    EXPECT_TRUE(ScreenMatches(0, 0, {"###", "#.#", "###"}, Lit(ONCE)));

    EnterTestMode(32, 64, 16);
    SetTranslucency(128);
    DrawCircle(6, 6, 5, RED);
    EXPECT_TRUE(ScreenMatches(0, 0, {
                                  ".............",
                                  "....#####....",
                                  "..##.....##..",
                                  "..#.......#..",
                                  ".#.........#.",
                                  ".#.........#.",
                                  ".#.........#.",
                                  ".#.........#.",
                                  ".#.........#.",
                                  "..#.......#..",
                                  "..##.....##..",
                                  "....#####....",
                                  ".............",
                              }, Lit(ONCE)));
    EXPECT_EQ(CountNotBlank(0, 0, 64, 16), LitPoints(0, 0, 13, 13, ONCE).size());
}

TEST(Circle, FilledDiscAsDrawn) {
    EnterTestMode(32, 64, 16);
    SetTranslucency(128);
    FillCircle(6, 6, 5, RED);
    EXPECT_TRUE(ScreenMatches(0, 0, {
                                  ".............",
                                  "....#####....",
                                  "..#########..",
                                  "..#########..",
                                  ".###########.",
                                  ".###########.",
                                  ".###########.",
                                  ".###########.",
                                  ".###########.",
                                  "..#########..",
                                  "..#########..",
                                  "....#####....",
                                  ".............",
                              }, Lit(ONCE)));
    EXPECT_EQ(CountNotBlank(0, 0, 64, 16), LitPoints(0, 0, 13, 13, ONCE).size());
}

TEST(Circle, DiscsSpanTheirOutlineAndDrawEachPixelOnce) {
    for (int16_t r = 1; r <= 60; ++r) {
        SCOPED_TRACE(r);
        EnterTestMode(32, 128, 128);
        SetTranslucency(128);
        DrawCircle(63, 63, r, RED);
        const Points outline = LitPoints(0, 0, 128, 128, ONCE);
        ASSERT_EQ(CountNotBlank(0, 0, 128, 128), outline.size()) << "outline pixel drawn twice";
        std::map<int, std::pair<int, int>> extent;  // row -> leftmost, rightmost
        for (const auto& [x, y] : outline) {
            auto [it, fresh] = extent.try_emplace(y, x, x);
            it->second.first = std::min(it->second.first, x);
            it->second.second = std::max(it->second.second, x);
        }
        EnterTestMode(32, 128, 128);
        SetTranslucency(128);
        FillCircle(63, 63, r, RED);
        ASSERT_EQ(CountNotBlank(0, 0, 128, 128), LitPoints(0, 0, 128, 128, ONCE).size()) << "row drawn twice";
        ASSERT_EQ(extent.size(), static_cast<size_t>(2 * r + 1));
        for (const auto& [y, ends] : extent) {
            for (int x = 0; x < 128; ++x)
                ASSERT_EQ(VideoPixel(x, y) == ONCE, x >= ends.first && x <= ends.second) << x << "," << y;
        }
    }
}

TEST(Circle, NonPositiveRadiiAndClipping) {
    EnterTestMode(32, 64, 16);
    DrawCircle(8, 8, 0, RED);
    FillCircle(8, 8, -3, RED);
    EXPECT_EQ(CountNotBlank(0, 0, 64, 16), 0u);
    SetClipRect(6, 0, 64, 16);
    DrawCircle(6, 6, 5, RED);  // the left half is cut away point by point
    EXPECT_TRUE(ScreenMatches(0, 0, {
                                  ".............",
                                  "......###....",
                                  ".........##..",
                              }, Lit(RED)));
    FillCircle(-100, -100, 30000, RED);  // a disc far larger than the screen
    EXPECT_TRUE(ScreenMatches(0, 0, {"......##"}, Lit(RED)));
}

TEST(ClearClipArea, FillsTheClipRectangleIgnoringTranslucency) {
    EnterTestMode(32, 64, 16);
    SetTranslucency(128);
    SetClipRect(2, 1, 5, 3);
    ClearClipArea(RED);
    EXPECT_TRUE(ScreenMatches(0, 0, {".......", "..###..", "..###..", "......."}, Lit(RED)));
    EXPECT_EQ(CountNotBlank(0, 0, 64, 16), 6u);
    for (auto clip : {std::array<int16_t, 4>{4, 1, 4, 9}, std::array<int16_t, 4>{1, 6, 9, 6}}) {
        EnterTestMode(32, 64, 16);
        SetClipRect(clip[0], clip[1], clip[2], clip[3]);
        ClearClipArea(RED);
        EXPECT_EQ(CountNotBlank(0, 0, 64, 16), 0u);
    }
}

// Fills that cross window boundaries, in every format and several
// granularities, of part of each row and of whole rows (which go as one run),
// also on padded scan lines: the pixels come out whole (no seam where a
// 24-bit pixel is split) and the window moves exactly where a byte-by-byte
// walk moves it.
TEST(BlockFill, CrossesWindowsLikeAByteWalk) {
    struct {
        int16_t x1, x2;
        uint16_t padding;
    } const shapes[] = {{3, 1276, 0}, {0, 1279, 0}, {0, 1279, 1}, {5, 1000, 3}};
    for (int bits : {8, 15, 16, 24, 32}) {
        for (uint16_t granularity : {1, 4, 16, 64}) {
            for (uint16_t level : {0, 128}) {
                for (const auto& shape : shapes) {
                    SCOPED_TRACE(testing::Message() << bits << " bits, " << granularity << " KB, level " << level
                                                    << ", x " << shape.x1 << ".." << shape.x2 << " padding "
                                                    << shape.padding);
                    const uint16_t pitch = static_cast<uint16_t>(1280 * BytesForBits(bits) + shape.padding);
                    EnterTestMode(bits, 1280, 200, granularity, shape.padding ? pitch : 0);
                    SetTranslucency(static_cast<int16_t>(level));
                    const ColourValue colour = bits == 8 ? 0x5A : bits <= 16 ? 0x0A1B0C : 0xA1B2C3;
                    const uint32_t count = static_cast<uint32_t>(shape.x2 - shape.x1 + 1);
                    std::vector<ByteRange> ranges;
                    for (int y = 10; y <= 120; ++y)
                        ranges.push_back({TestAddress(shape.x1, y), count * GraphicsState.BytesPerPixel});
                    const uint32_t expectedCalls = WalkWindowCalls(ranges);
                    const uint32_t calls = MachineWindowCallCount();
                    FillBox(shape.x1, 10, shape.x2, 120, colour);
                    // A blended 15/16-bit word across the window end needs both its
                    // bytes before either is written: there the window goes back once.
                    const bool revisits = level != 0 && (bits == 15 || bits == 16) && shape.padding % 2 == 1;
                    if (!revisits) {
                        EXPECT_EQ(MachineWindowCallCount() - calls, expectedCalls);
                    }
                    // Blending into black: every pixel takes the value one blended pixel takes.
                    uint32_t want = TestPixelValue(bits, colour);
                    if (level != 0 && bits != 8 && bits != 24) {
                        SetVideoPixel(0, 0, 0);
                        PutPixel(0, 0, colour);
                        want = VideoPixel(0, 0);
                    }
                    EXPECT_TRUE(ScreenMatches({0, 9, 1280, 113}, [&](int x, int y) {
                        return y >= 10 && y <= 120 && x >= shape.x1 && x <= shape.x2 ? want : 0u;
                    }));
                }
            }
        }
    }
}

// Boxes whose rows lie a few bytes apart (a border pixel or two, a padded
// scan line) and so are stored as long runs over the bytes between them:
// over video memory holding no two neighbouring bytes alike, every byte
// outside the box keeps what it held, pixels split by a window end come out
// whole, and the window moves exactly where the rows one by one move it.
TEST(BlockFill, RowsAFewBytesApartKeepTheBytesBetweenThem) {
    struct {
        int16_t x1, y1, x2, y2;
        uint16_t padding;
    } const shapes[] = {{1, 1, 1279, 199, 0}, {3, 7, 1276, 150, 0}, {0, 2, 1279, 198, 8}, {2, 0, 1279, 199, 3}};
    for (int bits : {8, 15, 16, 24, 32}) {
        for (uint16_t granularity : {1, 4, 64}) {
            for (const auto& shape : shapes) {
                SCOPED_TRACE(testing::Message() << bits << " bits, " << granularity << " KB, " << shape.x1 << ","
                                                << shape.y1 << " " << shape.x2 << "," << shape.y2 << " padding "
                                                << shape.padding);
                const uint16_t pitch = static_cast<uint16_t>(1280 * BytesForBits(bits) + shape.padding);
                EnterTestMode(bits, 1280, 200, granularity, shape.padding ? pitch : 0);
                uint8_t* video = MachineVideoMemory();
                const uint32_t screenBytes = 200u * pitch;
                for (uint32_t i = 0; i < screenBytes; ++i) video[i] = static_cast<uint8_t>(i * 7 + (i >> 9));
                const ColourValue colour = bits == 8 ? 0x5A : bits <= 16 ? 0x0A1B0C : 0xA1B2C3;
                const uint32_t pixel = TestPixelValue(bits, colour);
                const uint32_t bytes = static_cast<uint32_t>(BytesForBits(bits));
                std::vector<uint8_t> want(video, video + screenBytes);
                std::vector<ByteRange> ranges;
                for (int y = shape.y1; y <= shape.y2; ++y) {
                    const uint32_t row = TestAddress(shape.x1, y);
                    const uint32_t count = static_cast<uint32_t>(shape.x2 - shape.x1 + 1);
                    ranges.push_back({row, count * bytes});
                    for (uint32_t i = 0; i < count * bytes; ++i)
                        want[row + i] = static_cast<uint8_t>(pixel >> (8 * (i % bytes)));
                }
                const uint32_t expectedCalls = WalkWindowCalls(ranges);
                const uint32_t calls = MachineWindowCallCount();
                FillBox(shape.x1, shape.y1, shape.x2, shape.y2, colour);
                EXPECT_EQ(MachineWindowCallCount() - calls, expectedCalls);
                uint32_t first = 0;
                while (first < screenBytes && video[first] == want[first]) ++first;
                EXPECT_EQ(first, screenBytes) << "first differing byte at scan line " << first / pitch << ", byte "
                                              << first % pitch;
            }
        }
    }
}

// A fill larger than the caches (the string-store and copied-pattern paths)
// in every format, as one run of whole scan lines and, on padded lines, row
// by row: every pixel of the screen holds the colour, the padding nothing.
TEST(BlockFill, WholeScreensStoreEveryPixel) {
    for (int bits : {8, 15, 16, 24, 32}) {
        for (uint16_t padding : {0, 5}) {
            SCOPED_TRACE(testing::Message() << bits << " bits, padding " << padding);
            const uint16_t pitch = static_cast<uint16_t>(1280 * BytesForBits(bits) + padding);
            EnterTestMode(bits, 1280, 1024, 64, padding ? pitch : 0);
            const ColourValue colour = bits == 8 ? 0x5A : bits <= 16 ? 0x0A1B0C : 0xA1B2C3;
            FillBox(0, 0, 1279, 1023, colour);
            const uint32_t want = TestPixelValue(bits, colour);
            EXPECT_TRUE(ScreenMatches({0, 0, 1280, 1024}, [&](int, int) { return want; }));
            if (padding) {
                for (int y = 0; y < 1024; y += 97) EXPECT_EQ(MachineVideoMemory()[y * pitch + pitch - 1], 0);
            }
        }
    }
}

}  // namespace
