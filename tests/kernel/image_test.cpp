// Image capture and display, rows, converters and the cross-fade.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/kernel_machine.h"
#include "platform/machine.h"
#include "support/picture.h"

namespace {

// Every pixel of the screen a different value, so misplaced copies show.
void PaintDistinct(int width, int height, int bits) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The multipliers make the value depend on both row and column, and the masks below
            // cut it to what a pixel of the format can hold. In 8 bits values repeat, but one step
            // right still adds 104729 modulo 256 = 25, so a row repeats only after 256 pixels. The
            // 32-bit value is not masked: from column 161 on its fourth byte is not 0, which lets
            // the tests see whether that byte is carried along.
            uint32_t value = static_cast<uint32_t>(y * 7919 + x * 104729 + 17);
            if (bits == 8) value &= 0xFF;
            if (bits == 15) value &= 0x7FFF;
            if (bits == 16) value &= 0xFFFF;
            if (bits == 24) value &= 0xFFFFFF;
            SetVideoPixel(x, y, value);
        }
}

// Takes the first 4 MB, the same span ClearVideo wipes, so the two must keep the same size. The
// largest mode in these tests shows 1280 x 400 x 4 = 2,048,000 bytes, well inside it.
std::vector<uint8_t> VideoCopy() {
    return std::vector<uint8_t>(MachineVideoMemory(), MachineVideoMemory() + (4u << 20));
}

void ClearVideo() { std::memset(MachineVideoMemory(), 0, 4u << 20); }

TEST(Image, GetAndPutRestoreASquareInEveryFormatAcrossBanks) {
    for (int bits : {8, 15, 16, 24, 32}) {
        for (uint16_t granularity : {4, 64}) {
            SCOPED_TRACE(testing::Message() << bits << " bits, " << granularity << " KB");
            EnterTestMode(bits, 1280, 400, granularity);
            PaintDistinct(1280, 400, bits);
            const std::vector<uint8_t> before = VideoCopy();
            // A 16 x 16 square around the start of bank 2: in 24 bits the
            // pixel at the boundary has its bytes in both banks.
            const int boundaryRow = static_cast<int>(131072 / TestPitch());
            // The division rounds down to the pixel that holds or begins at the first byte of bank
            // 2. In 24 bits a row is 3,840 bytes, so the boundary is 512 bytes into row 34: 512 /
            // 3 gives column 170, whose bytes 510 to 512 straddle it. Taking 8 from row and column
            // puts the boundary in the middle of the square.
            const int boundaryColumn = static_cast<int>(131072 % TestPitch()) / GraphicsState.BytesPerPixel;
            const int16_t left = static_cast<int16_t>(boundaryColumn - 8), top = static_cast<int16_t>(boundaryRow - 8);
            // The 0xEE filling marks bytes that were never written; the tests below use it the
            // same way.
            std::vector<uint8_t> buffer(ImageSize(16, 16), 0xEE);
            ASSERT_EQ(buffer.size(), 4u + 256u * GraphicsState.BytesPerPixel);
            GetImage(left, top, left + 15, top + 15, buffer.data());
            // The header is two 16-bit words holding width minus 1 and height minus 1, so 16
            // pixels are stored as 15. The pixels follow from byte 4, row after row with no
            // padding.
            EXPECT_EQ(ReadLe16(buffer.data(), 0), 15);
            EXPECT_EQ(ReadLe16(buffer.data(), 2), 15);
            // The captured pixel is put together low byte first, in the form VideoPixel returns,
            // so one loop serves one to four bytes a pixel.
            for (int i = 0; i < 256; ++i) {
                uint32_t value = 0;
                for (int k = 0; k < GraphicsState.BytesPerPixel; ++k)
                    value |= static_cast<uint32_t>(buffer[4 + i * GraphicsState.BytesPerPixel + k]) << (8 * k);
                ASSERT_EQ(value, VideoPixel(left + i % 16, top + i / 16)) << i;
            }
            // Video memory is wiped first, so whatever matches afterwards was drawn by PutImage
            // and not left over from the painting.
            ClearVideo();
            PutImage(left, top, buffer.data());
            // The comparison reads four bytes from the saved copy whatever the format, so the mask
            // drops those of the neighbouring pixels. The 32 x 32 area leaves a margin of 8 pixels
            // around the square, which must have stayed 0.
            const uint32_t mask = bits == 8 ? 0xFF : bits <= 16 ? 0xFFFF : bits == 24 ? 0xFFFFFF : ~0u;
            EXPECT_TRUE(ScreenMatches({left - 8, top - 8, 32, 32}, [&](int x, int y) {
                const bool inside = x >= left && x < left + 16 && y >= top && y < top + 16;
                return inside ? ReadLe32(before.data() + TestAddress(x, y), 0) & mask : 0u;
            }));
        }
    }
}

TEST(Image, OffScreenPartsOfTheBufferAreLeftAsTheyWere) {
    EnterTestMode(32, 640, 480);
    PaintDistinct(640, 480, 32);
    std::vector<uint8_t> buffer(ImageSize(20, 20), 0xEE);
    // The corners span columns 630 to 649 and rows 470 to 489, so only the first 10 columns and 10
    // rows are on the 640 x 480 screen. The header still gives the full 20 x 20 size, and pixels
    // keep their places in the full layout: screen pixel (630, 471) is entry 20, not entry 10.
    GetImage(649, 489, 630, 470, buffer.data());  // corners in any order
    EXPECT_EQ(ReadLe16(buffer.data(), 0), 19);
    EXPECT_EQ(ReadLe16(buffer.data(), 2), 19);
    for (int row = 0; row < 20; ++row)
        for (int column = 0; column < 20; ++column) {
            const uint32_t value = ReadLe32(buffer.data(), 4 + (row * 20 + column) * 4);
            if (column < 10 && row < 10)
                ASSERT_EQ(value, VideoPixel(630 + column, 470 + row));
            else
                ASSERT_EQ(value, 0xEEEEEEEEu) << row << "," << column;
        }
    // Drawn back at the same place, only the on-screen pixels change: nothing
    // wraps to the start of the next row.
    const std::vector<uint8_t> before = VideoCopy();
    // The off-screen entries get a value of their own, so that drawing one of them anywhere would
    // change video memory and fail the comparison.
    for (int row = 0; row < 20; ++row)
        for (int column = 0; column < 20; ++column)
            if (row >= 10 || column >= 10) WriteLe32(buffer.data(), 4 + (row * 20 + column) * 4, 0x11111111);
    PutImage(630, 470, buffer.data());
    EXPECT_EQ(VideoCopy(), before);
    // The first PutImage redraws what was already there and would pass even if it drew nothing.
    // Spoiling one pixel inside the image and drawing again shows that the on-screen part really
    // is written.
    SetVideoPixel(635, 475, 0);
    PutImage(630, 470, buffer.data());
    EXPECT_EQ(VideoCopy(), before);
}

TEST(Image, CaptureLeftOfAndAboveTheScreen) {
    EnterTestMode(8, 320, 200);
    PaintDistinct(320, 200, 8);
    std::vector<uint8_t> buffer(ImageSize(10, 10), 0xEE);
    // The capture starts 5 pixels left of and above the screen, so screen pixel (0, 0) belongs at
    // column 5, row 5 of the buffer: byte 4 + 5 x 10 + 5 = 59. The off-screen part shifts the
    // destination, not just the count.
    GetImage(-5, -5, 4, 4, buffer.data());
    EXPECT_EQ(ReadLe16(buffer.data(), 0), 9);
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 10; ++column) {
            const uint8_t value = buffer[4 + row * 10 + column];
            if (row >= 5 && column >= 5)
                EXPECT_EQ(value, VideoPixel(column - 5, row - 5));
            else
                EXPECT_EQ(value, 0xEE);
        }
    // Sixteen bytes are enough here because no pixel is stored; the full 11 x 4 image of the
    // second call would need 4 + 44 = 48. The left-hand case has to come first, since the
    // right-hand one writes the header into the same buffer.
    std::vector<uint8_t> untouched(16, 0xEE);
    GetImage(-10, 5, -1, 8, untouched.data());
    EXPECT_EQ(untouched, std::vector<uint8_t>(16, 0xEE)) << "wholly left: not even the header";
    GetImage(400, 5, 410, 8, untouched.data());
    EXPECT_EQ(ReadLe16(untouched.data(), 0), 10) << "wholly right: the header only";
    EXPECT_EQ(untouched[4], 0xEE);
}

TEST(Image, TheTransparentColourIsNotDrawn) {
    EnterTestMode(32, 64, 16);
    std::vector<uint8_t> buffer(ImageSize(4, 1));
    WriteLe16(buffer.data(), 0, 3);
    WriteLe16(buffer.data(), 2, 0);
    // Pixels 0 and 2 equal the key 0xFF and must leave the background showing. Pixel 3 has the
    // same low three bytes but 1 in the fourth, so it tells a 32-bit comparison from a 24-bit one.
    const uint32_t pixels[4] = {0xFF, 0x00FFFFFF, 0x000000FF, 0x010000FF};
    for (int i = 0; i < 4; ++i) WriteLe32(buffer.data(), 4 + 4 * i, pixels[i]);
    for (int x = 0; x < 4; ++x) SetVideoPixel(x, 0, 0x123456);
    SetTransparentColour(0xFF);
    PutImage(0, 0, buffer.data());
    EXPECT_EQ(VideoPixel(0, 0), 0x123456u);
    EXPECT_EQ(VideoPixel(1, 0), 0x00FFFFFFu);
    EXPECT_EQ(VideoPixel(2, 0), 0x123456u);
    EXPECT_EQ(VideoPixel(3, 0), 0x010000FFu) << "all four bytes are compared, and stored";
}

TEST(Image, SixteenBitKeysArePackedAndNoneMatchesNothing) {
    EnterTestMode(16, 64, 16);
    SetTransparentColour(0x1F3F1F);
    // The key is kept as a packed pixel word: 31 x 2048 + 63 x 32 + 31 = 0xFFFF. PutImage can then
    // compare it directly with the words in the buffer.
    EXPECT_EQ(GraphicsState.TransparentColour, 0xFFFF);
    std::vector<uint8_t> buffer(ImageSize(2, 1));
    WriteLe16(buffer.data(), 0, 1);
    WriteLe16(buffer.data(), 2, 0);
    WriteLe16(buffer.data(), 4, 0xFFFF);
    WriteLe16(buffer.data(), 6, 0x1234);
    SetVideoPixel(0, 0, 0x5555);
    PutImage(0, 0, buffer.data());
    EXPECT_EQ(VideoPixel(0, 0), 0x5555u);
    EXPECT_EQ(VideoPixel(1, 0), 0x1234u);
    SetTransparentColour(-1);
    // The value for "no key" lies above 0xFFFF, so no 16-bit pixel can equal it, and the 0xFFFF
    // pixel that was skipped before is now drawn.
    EXPECT_EQ(GraphicsState.TransparentColour, 0x1FFFFF);
    PutImage(0, 0, buffer.data());
    EXPECT_EQ(VideoPixel(0, 0), 0xFFFFu);
    // Red past its five bits leaves the word rather than aliasing a colour in it;
    // in 15 bits red 32 is bit 15, which a pixel word can hold.
    SetTransparentColour(0x200000);
    // Red 32 moved up 11 bits is 0x10000, one past the largest word. In 15 bits red moves up 10
    // bits, so 32 gives 0x8000, which a word can match, and it takes red 64 to reach 0x10000.
    EXPECT_EQ(GraphicsState.TransparentColour, 0x10000);
    EnterTestMode(15, 64, 16);
    SetTransparentColour(0x200000);
    EXPECT_EQ(GraphicsState.TransparentColour, 0x8000);
    SetTransparentColour(0x400000);
    EXPECT_EQ(GraphicsState.TransparentColour, 0x10000);
}

TEST(Image, ClippedOnTheLeftAndTopInTwentyFourBits) {
    EnterTestMode(24, 64, 16);
    std::vector<uint8_t> buffer(ImageSize(10, 3));
    WriteLe16(buffer.data(), 0, 9);
    WriteLe16(buffer.data(), 2, 2);
    // The three bytes of a pixel come from separate ranges, 0 to 29, 100 to 129 and 200 to 229, so
    // a source that is off by a byte shows up as well as one that is off by a pixel.
    for (int i = 0; i < 30; ++i) {
        buffer[4 + 3 * i] = static_cast<uint8_t>(i);
        buffer[5 + 3 * i] = static_cast<uint8_t>(i + 100);
        buffer[6 + 3 * i] = static_cast<uint8_t>(i + 200);
    }
    SetClipRect(5, 3, 64, 16);
    PutImage(2, 2, buffer.data());
    EXPECT_TRUE(ScreenMatches({0, 0, 14, 6}, [](int x, int y) {
        // The image covers columns 2 to 11 and rows 2 to 4; the clip rectangle leaves columns 5 to
        // 11 and rows 3 and 4. The first visible pixel (5, 3) is number 1 x 10 + 3 = 13 of the
        // image, so clipping must skip a whole source row and then 3 pixels, or 9 bytes, in each
        // row drawn.
        if (x < 5 || x >= 12 || y < 3 || y >= 5) return 0u;
        const int i = (y - 2) * 10 + (x - 2);
        return static_cast<uint32_t>(i | (i + 100) << 8 | (i + 200) << 16);
    }));
}

TEST(Image, SizesThatImageSizeCannotStateAreRefused) {
    EnterTestMode(32, 640, 480);
    EXPECT_EQ(ImageSize(16, 16), 1028u);
    // 20000 x 4 = 80000 is cut to 14464, giving 2 x 14464 + 4 = 28932. A caller that sizes a
    // buffer this way gets less than the image would take.
    EXPECT_EQ(ImageSize(2, 20000), 2u * ((20000u * 4) & 0xFFFF) + 4) << "b x BytesPerPixel as 16 bits";
    // 16384 x 4 bytes do not fit a 16-bit row length.
    std::vector<uint8_t> header = {0xFF, 0x3F, 0x00, 0x00, 1, 2, 3, 4};
    // The header states 0x3FFF + 1 = 16384 pixels in one row, which is 65536 bytes. The buffer
    // holds a single pixel, so the refusal has to come before any pixel is read.
    PutImage(0, 0, header.data());
    EXPECT_EQ(VideoPixel(0, 0), 0u);
    std::vector<uint8_t> buffer(8, 0xEE);
    // The same width is refused on capture, before the header is written. The next call spans
    // 65536 pixels each way, where the width itself no longer fits in 16 bits.
    GetImage(0, 0, 16383, 0, buffer.data());
    EXPECT_EQ(buffer, std::vector<uint8_t>(8, 0xEE));
    GetImage(-32768, -32768, 32767, 32767, buffer.data());
    EXPECT_EQ(buffer, std::vector<uint8_t>(8, 0xEE));
}

TEST(Image, DynamicArraysMustHoldTheImage) {
    EnterTestMode(32, 64, 16);
    PaintDistinct(64, 16, 32);
    // This overload receives the array with its length. A 4 x 4 image takes 4 + 16 x 4 = 68 bytes;
    // at 67 nothing is stored, not even the header.
    std::vector<uint8_t> small(ImageSize(4, 4) - 1, 0xEE);
    GetImage(0, 0, 3, 3, small);
    EXPECT_EQ(small, std::vector<uint8_t>(small.size(), 0xEE));
    std::vector<uint8_t> exact(ImageSize(4, 4), 0xEE);
    GetImage(0, 0, 3, 3, exact);
    EXPECT_EQ(ReadLe32(exact.data(), 4), VideoPixel(0, 0));
    exact.pop_back();
    const uint32_t before = VideoPixel(10, 10);
    PutImage(10, 10, exact);
    EXPECT_EQ(VideoPixel(10, 10), before) << "short of its own header's size";
    // One byte more makes the length right again. The byte removed was the fourth of pixel (3, 3),
    // which is 0 for so small a painted value, so the image is whole again too.
    exact.push_back(0);
    PutImage(10, 10, exact);
    EXPECT_EQ(VideoPixel(10, 10), VideoPixel(0, 0));
}

// A row is 3,840 bytes here, so row 17 starts at 65280 and its pixel 85 at 65535: the first byte
// is in bank 0, the other two in bank 1.
TEST(Row, GetRowAcrossAWindowBoundaryMatchesGetPixel) {
    EnterTestMode(24, 1280, 64, 4);
    PaintDistinct(1280, 64, 24);
    for (int y = 15; y <= 20; ++y) {  // rows 17 and 34 hold the 64 KB boundaries
        std::vector<uint8_t> row(1280 * 3);
        GetRow(static_cast<int16_t>(y), 0, 1279, row.data());
        for (int x = 0; x < 1280; ++x) {
            // Read as two bytes and one, because a four-byte read of the last pixel would run past
            // the end of the row buffer.
            const uint32_t got = ReadLe16(row.data(), 3 * x) | static_cast<uint32_t>(row[3 * x + 2]) << 16;
            ASSERT_EQ(got, VideoPixel(x, y)) << x << "," << y;
            ASSERT_EQ(got, static_cast<uint32_t>(GetPixel(static_cast<int16_t>(x), static_cast<int16_t>(y))));
        }
    }
}

TEST(Row, GetRowClipsAgainstTheScreen) {
    EnterTestMode(16, 64, 16);
    PaintDistinct(64, 16, 16);
    SetClipRect(10, 10, 20, 12);  // the clip rectangle does not matter here
    std::vector<uint8_t> row(2 * 80, 0xEE);
    // Row 3 and most of the columns are outside the clip rectangle and are read all the same.
    // Screen column x goes to entry x + 4, so entries 4 to 67 are filled; the 80 entries suffice
    // because the range is cut at the screen's right edge before anything is stored.
    GetRow(3, -4, GetBytesPerLine(), row.data());  // x1 < 0, x2 far past the edge
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ReadLe16(row.data(), 2 * i), 0xEEEE);
    for (int x = 0; x < 64; ++x) EXPECT_EQ(ReadLe16(row.data(), 2 * (x + 4)), VideoPixel(x, 3));
    EXPECT_EQ(ReadLe16(row.data(), 2 * 68), 0xEEEE);
    std::vector<uint8_t> untouched(8, 0xEE);
    GetRow(-1, 0, 3, untouched.data());
    GetRow(16, 0, 3, untouched.data());
    GetRow(3, 64, 70, untouched.data());
    EXPECT_EQ(untouched, std::vector<uint8_t>(8, 0xEE));
}

// Blue, green, red of a screen pixel, from each format's bit fields.
std::vector<uint8_t> RgbOf(uint32_t p, int bits) {
    // Takes a field of the given width out of the pixel. The shifts below bring it to 8 bits with
    // zeros in the low bits, so a full 5-bit field gives 248 and a full 6-bit one 252, not 255.
    // Bit 15 of a 15-bit word and the fourth byte of a 32-bit pixel are ignored.
    const auto field = [p](int shift, int width) { return (p >> shift) & ((1u << width) - 1); };
    switch (bits) {
        case 15: return {static_cast<uint8_t>(field(0, 5) << 3), static_cast<uint8_t>(field(5, 5) << 3),
                         static_cast<uint8_t>(field(10, 5) << 3)};
        case 16: return {static_cast<uint8_t>(field(0, 5) << 3), static_cast<uint8_t>(field(5, 6) << 2),
                         static_cast<uint8_t>(field(11, 5) << 3)};
        default: return {static_cast<uint8_t>(field(0, 8)), static_cast<uint8_t>(field(8, 8)),
                         static_cast<uint8_t>(field(16, 8))};
    }
}

// Rows 1,283 pixels wide (20 groups of 64 and 3 more) over the 64 KB ends,
// in 24 bits with pixels split across them, at a fine and a coarse
// granularity; each row's window calls are counted from the same start as
// GetRow's.
TEST(Row, GetRowRgbConvertsEveryFormatAcrossWindowsMovingTheWindowAsGetRow) {
    constexpr int WIDTH = 1283, HEIGHT = 60;
    for (int bits : {15, 16, 24, 32}) {
        for (uint16_t granularity : {4, 64}) {
            SCOPED_TRACE(std::to_string(bits) + " bits, " + std::to_string(granularity) + " KB");
            EnterTestMode(bits, WIDTH, HEIGHT, granularity);
            PaintDistinct(WIDTH, HEIGHT, bits);
            for (int y = 0; y < HEIGHT; ++y) {
                std::vector<uint8_t> want;
                for (int x = 0; x < WIDTH; ++x) {
                    const std::vector<uint8_t> rgb = RgbOf(VideoPixel(x, y), bits);
                    want.insert(want.end(), rgb.begin(), rgb.end());
                }
                std::vector<uint8_t> raw(WIDTH * 4);
                // Reading pixel (0, 0) brings the window back to the first bank. Without this, and
                // its twin before GetRowRgb, the counts would depend on where the previous call
                // left the window.
                GetPixel(0, 0);
                const uint32_t before = MachineWindowCallCount();
                GetRow(static_cast<int16_t>(y), 0, WIDTH - 1, raw.data());
                const uint32_t rawCalls = MachineWindowCallCount() - before;
                const uint16_t rawPosition = GraphicsState.WindowPosition;

                // The result has three bytes a pixel in every format; the 16 extra bytes catch a
                // conversion in groups that writes past the last pixel.
                std::vector<uint8_t> got(WIDTH * 3 + 16, 0xEE);
                GetPixel(0, 0);
                const uint32_t start = MachineWindowCallCount();
                // The ends are passed in reverse, and the row must still come out from left to
                // right.
                GetRowRgb(static_cast<int16_t>(y), WIDTH - 1, 0, got.data());
                ASSERT_EQ(MachineWindowCallCount() - start, rawCalls) << "row " << y;
                ASSERT_EQ(GraphicsState.WindowPosition, rawPosition) << "row " << y;
                ASSERT_EQ(std::vector<uint8_t>(got.begin() + WIDTH * 3, got.end()), std::vector<uint8_t>(16, 0xEE))
                    << "written past the row, row " << y;
                got.resize(WIDTH * 3);
                for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[i]) << "row " << y << ", byte " << i;
            }
        }
    }
}

TEST(Row, GetRowRgbClipsAgainstTheScreenAndGivesNothingIn8Bits) {
    EnterTestMode(32, 100, 8);
    PaintDistinct(100, 8, 32);
    std::vector<uint8_t> row(3 * 110, 0xEE);
    // The range is 110 pixels, 100 of them on the screen. Those fill bytes 12 to 311, and the four
    // pixels before and six after them stay as they were.
    GetRowRgb(3, -4, 105, row.data());
    for (int i = 0; i < 12; ++i) ASSERT_EQ(row[i], 0xEE) << "byte " << i;
    for (int x = 0; x < 100; ++x) ASSERT_EQ(std::vector<uint8_t>(row.begin() + 3 * (x + 4), row.begin() + 3 * (x + 5)),
                                            RgbOf(VideoPixel(x, 3), 32)) << "pixel " << x;
    for (size_t i = 3 * 104; i < row.size(); ++i) ASSERT_EQ(row[i], 0xEE) << "byte " << i;

    std::vector<uint8_t> untouched(24, 0xEE);
    GetRowRgb(-1, 0, 3, untouched.data());
    GetRowRgb(8, 0, 3, untouched.data());
    EnterTestMode(8, 100, 8);
    PaintDistinct(100, 8, 8);
    GetRowRgb(3, 0, 7, untouched.data());
    EXPECT_EQ(untouched, std::vector<uint8_t>(24, 0xEE));
}

TEST(Row, PutRowTakesTheSourceFromTheSmallerX) {
    for (bool swapped : {false, true}) {
        EnterTestMode(8, 64, 16);
        const uint8_t source[6] = {1, 2, 3, 4, 5, 6};
        // The clip rectangle cuts off columns 10 and 11, so the first two source bytes must be
        // skipped and 3 lands in column 12. Swapping the ends does not mirror the row: source[0]
        // belongs to column 10 both times.
        SetClipRect(12, 0, 64, 16);
        if (swapped)
            PutRow(2, 15, 10, source);
        else
            PutRow(2, 10, 15, source);
        EXPECT_TRUE(ScreenMatches(10, 2, {"..3456"}, {{'.', 0}, {'3', 3}, {'4', 4}, {'5', 5}, {'6', 6}}));
    }
}

TEST(Row, PutRowTakesThirtyTwoBitPixelsAsTheirLowThreeBytes) {
    EnterTestMode(32, 64, 16);
    uint8_t source[8];
    WriteLe32(source, 0, 0xAA0000FF);
    WriteLe32(source, 4, 0xAA123456);
    SetVideoPixel(0, 0, 0x777777);
    // PutRow drops the fourth byte before comparing with the key and before storing. PutImage
    // differs: it compares and stores all four, so there 0xAA0000FF would not match this key.
    SetTransparentColour(0xFF);
    PutRow(0, 0, 1, source);
    EXPECT_EQ(VideoPixel(0, 0), 0x777777u) << "0xAA0000FF matches the key 0xFF";
    EXPECT_EQ(VideoPixel(1, 0), 0x00123456u) << "stored with the fourth byte 0";
    SetTransparentColour(-1);
    PutRow(0, 0, 1, source);
    EXPECT_EQ(VideoPixel(0, 0), 0x000000FFu);
}

TEST(Convert, RowsIntoEveryFormat) {
    const uint8_t rgb[6] = {0x10, 0x80, 0xF8, 0x08, 0x04, 0x02};  // blue, green, red
    // A table entry takes four bytes and already holds a pixel in the mode's format; a converter
    // copies as many of them as the pixel has. Index 2 starts at byte 8, so it gives 99 AA BB CC
    // in 32 bits, but 99 AA in 16. The 64 bytes make 16 entries, one for each nibble value.
    const uint8_t table[64] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC};
    const uint8_t indices[2] = {2, 0};
    // The high nibble is the left pixel, so this byte gives index 2 and then 1. In 8 bits the
    // nibbles are stored as they are, without the table, while ConvertIndexedRow still looks up
    // the entry's first byte.
    const uint8_t nibbles[1] = {0x21};
    struct {
        int bits;
        // Components are cut, not rounded. The second pixel, blue 8, green 4, red 2, keeps green 1
        // in 16 bits (word 0x0021) but loses it in 15 bits (0x0001).
        std::vector<uint8_t> fromRgb, fromIndexed, fromNibbles;
    } const cases[] = {
        {32, {0x10, 0x80, 0xF8, 0, 0x08, 0x04, 0x02, 0}, {0x99, 0xAA, 0xBB, 0xCC, 0x11, 0x22, 0x33, 0x44},
         {0x99, 0xAA, 0xBB, 0xCC, 0x55, 0x66, 0x77, 0x88}},
        {24, {0x10, 0x80, 0xF8, 0x08, 0x04, 0x02, 0xEE, 0xEE}, {0x99, 0xAA, 0xBB, 0x11, 0x22, 0x33, 0xEE, 0xEE},
         {0x99, 0xAA, 0xBB, 0x55, 0x66, 0x77, 0xEE, 0xEE}},
        // 16 bits: (31 x 2048 + 32 x 32 + 2) = 0xFC02; 15 bits: 31 x 1024 + 16 x 32 + 2 = 0x7E02.
        {16, {0x02, 0xFC, 0x21, 0x00, 0xEE, 0xEE, 0xEE, 0xEE}, {0x99, 0xAA, 0x11, 0x22, 0xEE, 0xEE, 0xEE, 0xEE},
         {0x99, 0xAA, 0x55, 0x66, 0xEE, 0xEE, 0xEE, 0xEE}},
        {15, {0x02, 0x7E, 0x01, 0x00, 0xEE, 0xEE, 0xEE, 0xEE}, {0x99, 0xAA, 0x11, 0x22, 0xEE, 0xEE, 0xEE, 0xEE},
         {0x99, 0xAA, 0x55, 0x66, 0xEE, 0xEE, 0xEE, 0xEE}},
        {8, std::vector<uint8_t>(8, 0xEE), {0x99, 0x11, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE},
         {0x02, 0x01, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        EnterTestMode(c.bits, 64, 16);
        std::vector<uint8_t> out(8, 0xEE);
        ConvertRgbRow(out.data(), rgb, 2);
        EXPECT_EQ(out, c.fromRgb);
        out.assign(8, 0xEE);
        ConvertIndexedRow(table, out.data(), indices, 2);
        EXPECT_EQ(out, c.fromIndexed);
        out.assign(8, 0xEE);
        ConvertNibbleRow(table, out.data(), nibbles, 3);  // 3 / 2 = one byte, two pixels
        EXPECT_EQ(out, c.fromNibbles);
        out.assign(8, 0xEE);
        // A count of zero or less must write nothing.
        ConvertRgbRow(out.data(), rgb, -1);
        ConvertIndexedRow(table, out.data(), indices, 0);
        EXPECT_EQ(out, std::vector<uint8_t>(8, 0xEE));
    }
}

TEST(Convert, BlendImagesFadesAIntoBAndSkipsBlankPixels) {
    EnterTestMode(32, 64, 16);
    std::vector<uint8_t> a = {1, 0, 0, 0, 200, 100, 0, 9, 0, 0, 0, 0};
    std::vector<uint8_t> b = {1, 0, 0, 0, 100, 200, 50, 7, 90, 90, 90, 90};
    // The result replaces A, so the calls build on each other. For the first pixel, 100 + 50 =
    // 150, 200 - 50 = 150 and 50 - 25 = 25. Level 256 keeps A and level 0 gives B's colours. A
    // pixel whose bytes are 0 in A is skipped even though B has 90s there.
    BlendImages(128, a.data(), b.data());
    // b + floor((a - b) x 128 / 256) per byte, the fourth byte kept; the blank pixel stays blank.
    EXPECT_EQ(a, (std::vector<uint8_t>{1, 0, 0, 0, 150, 150, 25, 9, 0, 0, 0, 0}));
    BlendImages(256, a.data(), b.data());
    EXPECT_EQ(a, (std::vector<uint8_t>{1, 0, 0, 0, 150, 150, 25, 9, 0, 0, 0, 0}));
    BlendImages(0, a.data(), b.data());
    EXPECT_EQ(a, (std::vector<uint8_t>{1, 0, 0, 0, 100, 200, 50, 9, 0, 0, 0, 0}));
}

// The fade walks both images for A's pixel count: B's own header is not
// read, so one that names fewer pixels (or none that fit) blends as much.
TEST(Convert, BlendImagesWalksBForAsPixelCount) {
    EnterTestMode(32, 64, 16);
    const std::vector<uint8_t> a = {1, 0, 0, 0, 200, 100, 0, 9, 40, 60, 80, 9};
    // The second pixel moves halfway to 90: 40, 60 and 80 become 65, 75 and 85. It is not blank in
    // A, so it shows whether the walk went on past the single pixel that the second header names.
    const std::vector<uint8_t> faded = {1, 0, 0, 0, 150, 150, 25, 9, 65, 75, 85, 9};
    struct {
        const char* header;
        uint8_t bytes[4];
    } const headers[] = {
        {"same as A", {1, 0, 0, 0}}, {"one pixel", {0, 0, 0, 0}}, {"65,536 x 65,536", {0xFF, 0xFF, 0xFF, 0xFF}}};
    for (const auto& h : headers) {
        SCOPED_TRACE(h.header);
        // The blend works in place, so every header starts from a fresh copy of A.
        std::vector<uint8_t> blended = a;
        const std::vector<uint8_t> b = {h.bytes[0], h.bytes[1], h.bytes[2], h.bytes[3], 100, 200, 50, 7,
                                        90,         90,         90,         90};
        BlendImages(128, blended.data(), b.data());
        EXPECT_EQ(blended, faded);
    }
}

TEST(Convert, BlendImagesReadsNothingPastAsPixels) {
    // 8 bits: each pixel tests four bytes and blends three from its start; at
    // the end of A's pixels the bytes that are not there are left out, in
    // both images (B is read as an image of A's size).
    EnterTestMode(8, 64, 16);
    // Both arrays end with the third pixel's byte, so the fourth byte that pixel 0 would test is
    // already outside them.
    std::vector<uint8_t> a = {2, 0, 0, 0, 10, 20, 30};
    const std::vector<uint8_t> b = {0, 0, 0, 0, 30, 40, 50};
    // Rounding goes down, not towards zero: the last step is 50 + floor(-5 x 128 / 256) = 50 - 3 =
    // 47, where cutting the fraction would give 48.
    BlendImages(128, a.data(), b.data());
    // Pixel 0 blends bytes 0-2 (20, 30, 40), pixel 1 then bytes 1-2 again
    // (from 30, 40 towards 40, 50), pixel 2 byte 2 (from 45 towards 50).
    EXPECT_EQ(a, (std::vector<uint8_t>{2, 0, 0, 0, 20, 35, 47}));
}

}  // namespace
