// Screen image slots: pixels saved from video memory into a block and written
// back, checked byte for byte against models written from the slot rules
// (one pixel at a time, knowing nothing of banks or rows).
#include "slots/slots.h"

#include "xms/xms.h"

#include "kernel/kernel.h"
#include "platform/machine.h"
#include "platform/platform.h"
#include "support/picture.h"
#include "support/test_reset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct Format {
    const char* name;
    uint8_t bits;
    PixelFormatCode code;
    int bytes;
};

void PrintTo(const Format& format, std::ostream* out) { *out << format.name << " bits"; }

const Format FORMATS[] = {
    {"8", 8, PIXEL_FORMAT_8, 1},    {"15", 15, PIXEL_FORMAT_15, 2}, {"16", 16, PIXEL_FORMAT_16, 2},
    {"24", 24, PIXEL_FORMAT_24, 3}, {"32", 32, PIXEL_FORMAT_32, 4},
};
const Format& FORMAT_24 = FORMATS[3];
const Format& FORMAT_32 = FORMATS[4];

constexpr uint16_t TEST_MODE = 0x200;

// The screen as the kernel sees it after a mode set: the mode's information,
// the pixel format, the window shift, the full-screen clip rectangle.
struct Screen {
    int width, height, bytes, pitch;
};

// Sets TEST_MODE on the adapter and hands it to the kernel as the mode set does.
void SetTestMode() {
    uint8_t info[VBE_BLOCK_BYTES] = {};
    EXPECT_EQ(VbeModeInfo(TEST_MODE, info), VBE_OK);
    EXPECT_EQ(VbeSetMode(TEST_MODE), VBE_OK);
    KernelEnterMode(info, {.windowAtStart = true, .keepWindowShift = false});
}

Screen EnterMode(const Format& format, uint16_t width = 640, uint16_t height = 480,
                 uint16_t granularityKb = 64, uint16_t bytesPerScanLine = 0, uint16_t handles = 128) {
    MachineConfig config = TestMachineConfig();
    config.windowGranularityKb = granularityKb;
    MachineMode mode = MachineMakeMode(TEST_MODE, width, height, format.bits);
    mode.bytesPerScanLine = bytesPerScanLine;
    config.modes = {mode};
    config.xmsHandles = handles;
    TestReset(config);
    SetTestMode();
    SetPixelFormat(format.code);
    return {width, height, format.bytes, GetBytesPerLine()};
}

// Bytes of the page being drawn on.
uint8_t* Page(const Screen& screen) {
    return MachineVideoMemory() + static_cast<size_t>(GraphicsState.OriginY) * screen.pitch;
}

size_t PageBytes(const Screen& screen) { return static_cast<size_t>(screen.pitch) * screen.height; }

void FillPage(const Screen& screen, uint32_t seed) {
    uint8_t* page = Page(screen);
    for (size_t i = 0; i < PageBytes(screen); ++i)
        page[i] = static_cast<uint8_t>((i * 2654435761u + seed * 40503u) >> 11);
}

std::vector<uint8_t> PageCopy(const Screen& screen) {
    return std::vector<uint8_t>(Page(screen), Page(screen) + PageBytes(screen));
}

// The page being drawn on holds exactly these bytes: its pixels compared as
// a picture (images written on a mismatch), then the padding past each row.
::testing::AssertionResult PageShows(const Screen& screen, const std::vector<uint8_t>& expected) {
    const auto pixelAt = [&](int x, int y) {
        uint32_t value = 0;
        for (int b = 0; b < screen.bytes; ++b)
            value |= static_cast<uint32_t>(expected[static_cast<size_t>(y) * screen.pitch + x * screen.bytes + b]) << (8 * b);
        return value;
    };
    ::testing::AssertionResult pixels =
        ScreenMatches({0, 0, screen.width, screen.height, GraphicsState.ActivePage}, pixelAt);
    if (!pixels) return pixels;
    const std::vector<uint8_t> actual = PageCopy(screen);
    for (int y = 0; y < screen.height; ++y)
        for (size_t at = static_cast<size_t>(y) * screen.pitch + screen.width * screen.bytes;
             at < static_cast<size_t>(y + 1) * screen.pitch; ++at)
            if (actual[at] != expected[at]) return ::testing::AssertionFailure() << "padding of row " << y << " changed";
    return ::testing::AssertionSuccess();
}

std::vector<uint8_t> BlockCopy(XmsHandle handle, uint32_t length) {
    std::vector<uint8_t> bytes(length, 0);
    XmsRead(handle, bytes.data(), length, 0);
    return bytes;
}

XmsHandle MarkedBlock(uint32_t length) {
    XmsHandle handle = XmsAlloc(length);
    std::vector<uint8_t> marks(length, 0xEE);
    XmsWrite(handle, marks.data(), length, 0);
    return handle;
}

// What the slots do, pixel by pixel. A save fills, for each pixel (i, j) of the
// rectangle at (x, y) that lies on the screen, the block's pixel
// pixelOffset + j x (ex + 1) + i. A row whose visible part does not lie
// wholly in the block is refused as a whole.
struct ModelRow {
    int first, last;  // visible i, inclusive; first > last: none
    size_t blockStart, blockEnd;
};

ModelRow VisibleRow(int x, int ex, int left, int right, size_t rowStart, int bytes) {
    ModelRow row{std::max(0, left - x), std::min(ex, right - 1 - x), 0, 0};
    row.blockStart = rowStart + static_cast<size_t>(std::max(row.first, 0)) * bytes;
    row.blockEnd = rowStart + static_cast<size_t>(row.last + 1) * bytes;
    return row;
}

void ModelSave(std::vector<uint8_t>& block, const std::vector<uint8_t>& page, const Screen& screen,
               int x, int y, int ex, int ey, uint32_t pixelOffset = 0) {
    for (int j = 0; j <= ey; ++j) {
        int sy = y + j;
        if (sy < 0 || sy >= screen.height) continue;
        size_t rowStart = (pixelOffset + static_cast<size_t>(j) * (ex + 1)) * screen.bytes;
        ModelRow row = VisibleRow(x, ex, 0, screen.width, rowStart, screen.bytes);
        if (row.first > row.last || row.blockEnd > block.size()) continue;
        for (int i = row.first; i <= row.last; ++i)
            std::memcpy(&block[rowStart + static_cast<size_t>(i) * screen.bytes],
                        &page[static_cast<size_t>(sy) * screen.pitch + (x + i) * screen.bytes],
                        screen.bytes);
    }
}

// A restore writes each block pixel whose screen place lies in the clip
// rectangle, unless its value equals the transparent colour.
void ModelRestore(std::vector<uint8_t>& page, const std::vector<uint8_t>& block, const Screen& screen,
                  int x, int y, int ex, int ey, uint32_t pixelOffset = 0) {
    for (int j = 0; j <= ey; ++j) {
        int sy = y + j;
        if (sy < GraphicsState.ClipTop || sy >= GraphicsState.ClipBottom) continue;
        size_t rowStart = (pixelOffset + static_cast<size_t>(j) * (ex + 1)) * screen.bytes;
        ModelRow row =
            VisibleRow(x, ex, GraphicsState.ClipLeft, GraphicsState.ClipRight, rowStart, screen.bytes);
        if (row.first > row.last || row.blockEnd > block.size()) continue;
        for (int i = row.first; i <= row.last; ++i) {
            size_t at = rowStart + static_cast<size_t>(i) * screen.bytes;
            uint32_t value = 0;
            for (int b = 0; b < screen.bytes; ++b) value |= static_cast<uint32_t>(block[at + b]) << (8 * b);
            if (GraphicsState.TransparentColour >= 0 &&
                value == static_cast<uint32_t>(GraphicsState.TransparentColour))
                continue;
            std::memcpy(&page[static_cast<size_t>(sy) * screen.pitch + (x + i) * screen.bytes],
                        &block[at], screen.bytes);
        }
    }
}

uint32_t RectBytes(const Screen& screen, int ex, int ey) {
    return static_cast<uint32_t>((ex + 1) * (ey + 1) * screen.bytes);
}

std::vector<uint8_t> DirectoryEntry(XmsHandle key) {
    std::vector<uint8_t> entry(4, 0);
    XmsRead(SlotDirectory, entry.data(), 4, key * 4u);
    return entry;
}

// Save at (x1, y1, x2, y2), scramble the page, restore at (rx, ry): both the
// block and the page must match the models.
void ExpectRoundTrip(const Screen& screen, int x1, int y1, int x2, int y2, int rx, int ry) {
    int ex = std::abs(x1 - x2), ey = std::abs(y1 - y2);
    uint32_t length = RectBytes(screen, ex, ey);
    XmsHandle handle = MarkedBlock(length);
    ASSERT_NE(handle, 0);
    FillPage(screen, 1);
    std::vector<uint8_t> block = BlockCopy(handle, length);
    ModelSave(block, PageCopy(screen), screen, x1, y1, ex, ey);
    SaveSlotRect(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                 static_cast<int16_t>(y2), handle);
    ASSERT_EQ(BlockCopy(handle, length), block) << "saved block";

    FillPage(screen, 2);
    std::vector<uint8_t> page = PageCopy(screen);
    ModelRestore(page, block, screen, rx, ry, ex, ey);
    RestoreSlotRect(static_cast<int16_t>(rx), static_cast<int16_t>(ry), handle);
    ASSERT_TRUE(PageShows(screen, page)) << "restored page";
    XmsFree(handle);
}

class SlotFormat : public ::testing::TestWithParam<Format> {};

INSTANTIATE_TEST_SUITE_P(Formats, SlotFormat, ::testing::ValuesIn(FORMATS),
                         [](const auto& info) { return std::string("Bits") + info.param.name; });

TEST_P(SlotFormat, NarrowTallRectangleRecordsItsExtentsAndComesBack) {
    Screen screen = EnterMode(GetParam());
    XmsHandle handle = XmsAlloc(RectBytes(screen, 1, 100));
    FillPage(screen, 3);
    std::vector<uint8_t> before = PageCopy(screen);
    SaveSlotRect(10, 20, 11, 120, handle);
    EXPECT_EQ(DirectoryEntry(handle & 0xFF), (std::vector<uint8_t>{1, 0, 100, 0}));
    std::vector<uint8_t> block = BlockCopy(handle, RectBytes(screen, 1, 100));
    for (int j = 0; j <= 100; ++j)
        ASSERT_EQ(0, std::memcmp(&block[j * 2 * screen.bytes],
                                 &before[(20 + j) * screen.pitch + 10 * screen.bytes], 2 * screen.bytes))
            << "row " << j;
    FillPage(screen, 4);
    std::vector<uint8_t> page = PageCopy(screen);
    ModelRestore(page, block, screen, 10, 20, 1, 100);
    RestoreSlotRect(10, 20, handle);
    EXPECT_TRUE(PageShows(screen, page));
}

// Short rows go in runs through the row buffer: a two-pixel column whose
// rows cross a window's end (mid-pixel at 24 bits) on a padded screen, and
// columns reaching off the screen's edges, still come back pixel for pixel.
TEST_P(SlotFormat, NarrowColumnsAcrossWindowEndsAndScreenEdges) {
    const Format& format = GetParam();
    Screen screen = EnterMode(format, 400, 300, 4, static_cast<uint16_t>(400 * format.bytes + 6));
    // The first row whose two pixels at some x < 399 cross a 64 KB window end.
    int column = -1, row = -1;
    for (uint32_t end = 65536; column < 0 && end < PageBytes(screen); end += 65536) {
        const int y = static_cast<int>(end / screen.pitch);
        const int x = static_cast<int>((end - static_cast<uint32_t>(y) * screen.pitch) / screen.bytes) - 1;
        if (x >= 0 && x + 1 < screen.width) column = x, row = y;
    }
    ASSERT_GE(column, 0);
    ExpectRoundTrip(screen, column, 0, column + 1, 299, column, 0);
    ExpectRoundTrip(screen, column, row - 3, column + 2, row + 3, column, row - 3);
    ExpectRoundTrip(screen, -1, 10, 0, 290, -1, 10);
    ExpectRoundTrip(screen, 398, -5, 401, 310, 398, -5);
}

TEST_P(SlotFormat, ReversedCornersSaveFromTheFirstCorner) {
    Screen screen = EnterMode(GetParam());
    ExpectRoundTrip(screen, 11, 120, 10, 20, 300, 17);
    EXPECT_EQ(DirectoryEntry(1), (std::vector<uint8_t>{1, 0, 100, 0}));
}

TEST_P(SlotFormat, WholeScreenCrossesEveryBankBoundary) {
    Screen screen = EnterMode(GetParam());
    ExpectRoundTrip(screen, 0, 0, screen.width - 1, screen.height - 1, 0, 0);
}

// Rows are walked as every drawing operation walks them: a save moves the
// window once per 64 KB bank whatever its granularity; a restore reads each
// row that crosses a bank before writing it, so that row moves it twice more
// each way, with a key or without.
TEST_P(SlotFormat, TheWindowMovesOncePerBank) {
    Screen screen = EnterMode(GetParam(), 640, 480, 4);
    const uint32_t lastBank = (PageBytes(screen) - 1) / 65536;
    uint32_t crossingRows = 0;
    for (int y = 0; y < screen.height; ++y) {
        const uint32_t start = static_cast<uint32_t>(y) * screen.pitch;
        if (start / 65536 != (start + static_cast<uint32_t>(screen.width * screen.bytes) - 1) / 65536) ++crossingRows;
    }
    XmsHandle handle = XmsAlloc(RectBytes(screen, screen.width - 1, screen.height - 1));
    FillPage(screen, 9);
    uint32_t calls = MachineWindowCallCount();
    SaveSlotRect(0, 0, static_cast<int16_t>(screen.width - 1), static_cast<int16_t>(screen.height - 1), handle);
    EXPECT_EQ(MachineWindowCallCount() - calls, 2 * lastBank);  // windows A and B each move
    calls = MachineWindowCallCount();
    RestoreSlotRect(0, 0, handle);
    // Back to bank 0 first.
    EXPECT_EQ(MachineWindowCallCount() - calls, 2 + 2 * lastBank + 4 * crossingRows);
    SetTransparentColour(0x00ABCDEF);
    calls = MachineWindowCallCount();
    RestoreSlotRect(0, 0, handle);
    EXPECT_EQ(MachineWindowCallCount() - calls, 2 + 2 * lastBank + 4 * crossingRows);
    XmsFree(handle);
}

TEST_P(SlotFormat, SmallWindowGranularityAndPaddedScanLines) {
    const Format& format = GetParam();
    // A pitch that is no multiple of the pixel size puts window ends inside pixels.
    Screen screen = EnterMode(format, 400, 300, 4, static_cast<uint16_t>(400 * format.bytes + 6));
    ExpectRoundTrip(screen, 3, 5, 396, 290, 1, 2);
}

TEST_P(SlotFormat, RectanglesReachingOffEachEdge) {
    Screen screen = EnterMode(GetParam());
    struct Case {
        const char* what;
        int x1, y1, x2, y2;
    };
    const Case cases[] = {
        {"left", -7, 30, 20, 40},
        {"right", 630, 30, 644, 40},
        {"top", 100, -9, 120, 10},
        {"bottom", 100, 470, 120, 489},
        {"all four", -3, -3, 642, 482},
        {"wholly left", -50, 30, -1, 40},
        {"wholly below", 100, 480, 120, 500},
        {"far corner", 32767, 32767, 32000, 32000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectRoundTrip(screen, c.x1, c.y1, c.x2, c.y2, c.x1, c.y1);
    }
}

TEST_P(SlotFormat, TransparentColourLeavesThoseScreenPixels) {
    Screen screen = EnterMode(GetParam());
    XmsHandle handle = XmsAlloc(RectBytes(screen, 39, 9));
    FillPage(screen, 5);
    ColourValue colour = GetParam().bits == 8 ? 0x2A : 0x1A0B05;
    for (int i = 0; i < 40; i += 3) PutPixel(static_cast<int16_t>(100 + i), static_cast<int16_t>(50 + i % 10), colour);
    SaveSlotRect(100, 50, 139, 59, handle);
    std::vector<uint8_t> block = BlockCopy(handle, RectBytes(screen, 39, 9));
    FillPage(screen, 6);
    SetTransparentColour(colour);
    std::vector<uint8_t> page = PageCopy(screen);
    ModelRestore(page, block, screen, 200, 60, 39, 9);
    RestoreSlotRect(200, 60, handle);
    EXPECT_TRUE(PageShows(screen, page));
    for (int i = 0; i < 40; i += 3)  // the marked pixels kept the scrambled screen
        EXPECT_NE(GetPixel(static_cast<int16_t>(200 + i), static_cast<int16_t>(60 + i % 10)), colour);
}

TEST_P(SlotFormat, ClipRectangleLimitsTheRestore) {
    Screen screen = EnterMode(GetParam());
    XmsHandle handle = XmsAlloc(RectBytes(screen, 49, 29));
    FillPage(screen, 7);
    SaveSlotRect(10, 10, 59, 39, handle);
    std::vector<uint8_t> block = BlockCopy(handle, RectBytes(screen, 49, 29));
    FillPage(screen, 8);
    std::vector<uint8_t> scrambled = PageCopy(screen);

    SetClipRect(300, 300, 400, 400);  // excludes the rectangle wholly
    RestoreSlotRect(10, 10, handle);
    RestoreSlotRect(250, 250, handle);  // ends at (299, 279): just outside
    EXPECT_TRUE(PageShows(screen, scrambled));

    SetClipRect(20, 15, 40, 100);  // cuts it on all sides but the bottom
    std::vector<uint8_t> page = scrambled;
    ModelRestore(page, block, screen, 10, 10, 49, 29);
    RestoreSlotRect(10, 10, handle);
    EXPECT_TRUE(PageShows(screen, page));
}

TEST(Slots, TwentyFourBitPixelStraddlingTheBankEnd) {
    Screen screen = EnterMode(FORMAT_24);
    // Row 34 starts at 65,280: pixel 85 has one byte in bank 0 and two in bank 1.
    ASSERT_EQ(34 * screen.pitch + 85 * 3, 65535);
    ExpectRoundTrip(screen, 80, 33, 90, 35, 80, 33);
    ExpectRoundTrip(screen, 80, 33, 90, 35, 84, 34);  // written back across the end, shifted
    // The same pixel through the transparent path, which goes pixel by pixel.
    SetTransparentColour(0x123456);
    ExpectRoundTrip(screen, 84, 34, 86, 34, 84, 34);
}

TEST(Slots, SharedKeysShareOneSize) {
    Screen screen = EnterMode(FORMAT_32, 640, 480, 64, 0, 300);
    std::vector<XmsHandle> handles;
    for (int i = 0; i < 257; ++i) handles.push_back(XmsAlloc(RectBytes(screen, 19, 19)));
    ASSERT_EQ(handles.front(), 1);
    ASSERT_EQ(handles.back(), 257);  // same low byte as handle 1
    FillPage(screen, 9);
    SaveSlotRect(0, 0, 4, 4, handles.front());
    SaveSlotRect(100, 100, 119, 109, handles.back());
    EXPECT_EQ(DirectoryEntry(1), (std::vector<uint8_t>{19, 0, 9, 0}));
    std::vector<uint8_t> block = BlockCopy(handles.front(), RectBytes(screen, 19, 19));
    FillPage(screen, 10);
    std::vector<uint8_t> page = PageCopy(screen);
    ModelRestore(page, block, screen, 300, 300, 19, 9);  // the second save's size
    RestoreSlotRect(300, 300, handles.front());
    EXPECT_TRUE(PageShows(screen, page));
}

TEST(Slots, FramesOfOneSlot) {
    Screen screen = EnterMode(FORMAT_24);
    XmsHandle handle = XmsAlloc(4 * RectBytes(screen, 2, 1));
    SetSlotSize(3, 2, handle);
    EXPECT_EQ(DirectoryEntry(handle & 0x7F), (std::vector<uint8_t>{2, 0, 1, 0}));
    FillPage(screen, 11);
    std::vector<uint8_t> block = BlockCopy(handle, 4 * RectBytes(screen, 2, 1));
    ModelSave(block, PageCopy(screen), screen, 10, 10, 2, 1, 0);
    ModelSave(block, PageCopy(screen), screen, 50, 70, 2, 1, 6);
    SaveSlotFrame(10, 10, handle, 0);
    SaveSlotFrame(50, 70, handle, 1);
    SaveSlotFrame(60, 80, handle, -1);  // before the block: nothing
    EXPECT_EQ(BlockCopy(handle, 4 * RectBytes(screen, 2, 1)), block);
    FillPage(screen, 12);
    std::vector<uint8_t> page = PageCopy(screen);
    ModelRestore(page, block, screen, 200, 200, 2, 1, 6);
    RestoreSlotFrame(200, 200, handle, 1);
    RestoreSlotFrame(300, 300, handle, 200);  // beyond the block: refused row by row
    EXPECT_TRUE(PageShows(screen, page));
}

// Frame k of 256 x 256 pixels at 32 bits starts k x 256 KB into the block:
// frame 16,384 starts at 4 GB, where no block reaches. An offset kept in
// 32 bits would wrap round to 0 and overwrite frame 0.
TEST(Slots, FramesFourGigabytesIntoTheBlockMoveNothing) {
    Screen screen = EnterMode(FORMAT_32);
    uint32_t frameBytes = RectBytes(screen, 255, 255);
    XmsHandle handle = XmsAlloc(frameBytes);
    SetSlotSize(256, 256, handle);
    FillPage(screen, 17);
    SaveSlotFrame(0, 0, handle, 0);
    std::vector<uint8_t> frame = BlockCopy(handle, frameBytes);
    FillPage(screen, 18);
    std::vector<uint8_t> page = PageCopy(screen);
    SaveSlotFrame(0, 0, handle, 16384);
    EXPECT_EQ(BlockCopy(handle, frameBytes), frame);
    RestoreSlotFrame(0, 0, handle, 16384);
    EXPECT_TRUE(PageShows(screen, page));
    RestoreSlotFrame(0, 0, handle, 0);  // frame 0 itself still comes back
    std::vector<uint8_t> restored = page;
    ModelRestore(restored, frame, screen, 0, 0, 255, 255);
    EXPECT_TRUE(PageShows(screen, restored));
}

// A size of no pixels in either direction replaces the slot's size with
// none: its frames neither write the block nor the screen.
TEST(Slots, ASlotOfNoPixelsMovesNothing) {
    Screen screen = EnterMode(FORMAT_32);
    const uint32_t blockBytes = 65536;
    XmsHandle handle = XmsAlloc(blockBytes);
    const struct {
        int16_t w, h;
    } sizes[] = {{0, 5}, {5, 0}, {-3, 4}, {4, -1}, {0, 0}, {-32768, -32768}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.w << " x " << size.h);
        SetSlotSize(4, 3, handle);
        SetSlotSize(size.w, size.h, handle);
        FillPage(screen, 19);
        const std::vector<uint8_t> block = BlockCopy(handle, blockBytes);
        SaveSlotFrame(10, 10, handle, 0);
        EXPECT_EQ(BlockCopy(handle, blockBytes), block);
        FillPage(screen, 20);
        const std::vector<uint8_t> page = PageCopy(screen);
        RestoreSlotFrame(10, 10, handle, 0);
        EXPECT_TRUE(PageShows(screen, page));
    }
}

TEST(Slots, RestoresThroughEntriesNeverWritten) {
    Screen screen = EnterMode(FORMAT_32);
    XmsHandle handle = XmsAlloc(4096);
    FillPage(screen, 13);
    std::vector<uint8_t> before = PageCopy(screen);
    RestoreSlotRect(0, 0, handle);  // no directory yet
    RestoreSlotFrame(0, 0, handle, 0);
    EXPECT_EQ(SlotDirectory, 0);
    XmsHandle other = XmsAlloc(4096);
    SaveSlotRect(0, 0, 3, 3, other);  // creates the directory for another key
    ASSERT_NE(SlotDirectory, 0);
    RestoreSlotRect(5, 5, handle);
    RestoreSlotFrame(5, 5, handle, 0);
    SaveSlotFrame(5, 5, handle, 0);
    EXPECT_TRUE(PageShows(screen, before));
    SetSlotSize(0, 0, handle);  // a slot of no size is one never sized
    RestoreSlotFrame(5, 5, handle, 0);
    EXPECT_TRUE(PageShows(screen, before));
}

TEST(Slots, HandleZeroMovesNothingButRecordsKeyZero) {
    Screen screen = EnterMode(FORMAT_32);
    FillPage(screen, 14);
    std::vector<uint8_t> before = PageCopy(screen);
    SaveSlotRect(10, 10, 30, 20, 0);
    EXPECT_EQ(DirectoryEntry(0), (std::vector<uint8_t>{20, 0, 10, 0}));
    RestoreSlotRect(40, 40, 0);
    std::vector<uint8_t> rowBuffer(screen.pitch);
    CopyRectToXms(0, rowBuffer.data(), 0, 0, 0, 100, 100);
    CopyRectFromXms(0, rowBuffer.data(), 0, 0, 0, 100, 100);
    EXPECT_TRUE(PageShows(screen, before));
}

// A 1 KB block: two rows of 400 bytes fit whole, or 128 of 300 rows of 8
// bytes, which move in runs; the run that crosses the block's end is
// refused whole by the driver, and its rows inside still go one by one.
TEST(Slots, BlockTooSmallMovesOnlyTheRowsInside) {
    struct Case {
        const char* what;
        int ex, ey;
    };
    for (const Case& c : {Case{"long rows", 99, 9}, Case{"short rows", 1, 299}}) {
        SCOPED_TRACE(c.what);
        Screen screen = EnterMode(FORMAT_32);
        XmsHandle handle = MarkedBlock(1000);
        FillPage(screen, 15);
        std::vector<uint8_t> block = BlockCopy(handle, 1024);
        ModelSave(block, PageCopy(screen), screen, 20, 20, c.ex, c.ey);
        SaveSlotRect(20, 20, static_cast<int16_t>(20 + c.ex), static_cast<int16_t>(20 + c.ey), handle);
        EXPECT_EQ(BlockCopy(handle, 1024), block);
        for (bool transparent : {false, true}) {
            SCOPED_TRACE(transparent);
            SetTransparentColour(transparent ? 0x00ABCDEF : -1);
            FillPage(screen, 16);
            std::vector<uint8_t> page = PageCopy(screen);
            ModelRestore(page, block, screen, 20, 20, c.ex, c.ey);
            RestoreSlotRect(20, 20, handle);
            EXPECT_TRUE(PageShows(screen, page));
        }
    }
}

TEST(Slots, SavedFromAndRestoredToTheActivePage) {
    Screen screen = EnterMode(FORMAT_32);
    ASSERT_GT(GetPageCount(), 0);
    SetActivePage(1);
    ASSERT_EQ(GraphicsState.OriginY, 480);
    ExpectRoundTrip(screen, 5, 470, 60, 479, 500, 3);
}

TEST(Slots, WithoutDriverTheFallbackStoreHoldsSlots) {
    Format format = FORMAT_24;
    Screen screen = EnterMode(format);
    MachineConfig config = MachineCurrentConfig();
    config.xmsPresent = false;
    MachineReset(config);  // the same mode again, now without a driver
    XmsResetState();
    SetTestMode();
    ExpectRoundTrip(screen, 30, 30, 300, 60, 32, 33);
    EXPECT_EQ(XmsEntry, 0u);
}

}  // namespace
