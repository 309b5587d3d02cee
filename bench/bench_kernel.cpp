// The graphics kernel at 1280 x 1024 against plain code writing the same
// bytes at the same addresses of the emulated video memory, which is linear
// underneath the 64 KB window: the distance between the two is what the
// window, the clipping and the write rules cost.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/ratio.h"
#include "kernel/kernel.h"
#include "platform/machine.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t BENCH_MODE = 0x120;
constexpr int WIDTH = 1280;
constexpr int HEIGHT = 1024;

uint32_t BytesFor(int bits) { return bits == 8 ? 1 : bits <= 16 ? 2 : bits == 24 ? 3 : 4; }

// A machine with one 1280 x 1024 mode, entered as the mode set enters it.
void EnterBenchMode(int bits) {
    MachineConfig config;
    config.videoMemoryBytes = 8u << 20;
    config.modes = {MachineMakeMode(BENCH_MODE, WIDTH, HEIGHT, static_cast<uint8_t>(bits))};
    MachineReset(config);
    KernelReset();
    uint8_t info[VBE_BLOCK_BYTES] = {};
    VbeModeInfo(BENCH_MODE, info);
    VbeSetMode(BENCH_MODE);
    KernelEnterMode(info, {.windowAtStart = true, .keepWindowShift = false});
    SetPixelFormat(bits == 8 ? PIXEL_FORMAT_8 : bits == 15 ? PIXEL_FORMAT_15 : bits == 16 ? PIXEL_FORMAT_16
                   : bits == 24 ? PIXEL_FORMAT_24 : PIXEL_FORMAT_32);
    SelectFont(1);
}

size_t Pitch(int bits) { return static_cast<size_t>(WIDTH) * BytesFor(bits); }

// Where pixel (x, y) of page 0 lies in the linear video memory.
uint8_t* VideoAt(int bits, int x, int y) {
    return MachineVideoMemory() + static_cast<size_t>(y) * Pitch(bits) + static_cast<size_t>(x) * BytesFor(bits);
}

// A colour whose pixel bytes differ, so no fill can fall back on a byte memset.
ColourValue FillColour(int bits) { return bits == 8 ? 0x5A : bits <= 16 ? 0x0A1B0C : 0x336699; }

constexpr uint32_t PIXEL_32 = 0x336699;
constexpr uint32_t INK_32 = 0xFFFFFF;

// ---- Fills ------------------------------------------------------------------------------------

BenchPair WholeScreenFill(int bits) {
    EnterBenchMode(bits);
    const ColourValue colour = FillColour(bits);
    // The pixel value the kernel stores, read back from a pixel it drew.
    FillBox(0, 0, 0, 0, colour);
    uint32_t stored = 0;
    std::memcpy(&stored, VideoAt(bits, 0, 0), BytesFor(bits));
    return {BenchLoop([=] { FillBox(0, 0, WIDTH - 1, HEIGHT - 1, colour); }),
            BenchFillBaselines(VideoAt(bits, 0, 0), Pitch(bits) * HEIGHT, stored, BytesFor(bits))};
}

BENCH_FIGURE("fillbox_32_vs_fastest",
             "whole-screen FillBox at 32 bits / the fastest of memset, wmemset, rep stosq of the same bytes",
             [] { return WholeScreenFill(32); });
BENCH_FIGURE("fillbox_16_vs_fastest",
             "whole-screen FillBox at 16 bits / the fastest of memset, wmemset, rep stosq of the same bytes",
             [] { return WholeScreenFill(16); });
BENCH_FIGURE("fillbox_8_vs_fastest",
             "whole-screen FillBox at 8 bits / the fastest of memset, wmemset, rep stosq of the same bytes",
             [] { return WholeScreenFill(8); });
BENCH_FIGURE("fillbox_24_vs_fastest",
             "whole-screen FillBox at 24 bits / the fastest of wmemset, rep stosq of as many bytes at the same "
             "addresses (a 3-byte pixel repeats in no plain store)",
             [] { return WholeScreenFill(24); });

// A small box at 32 bits against the plain fills of its rows.
BenchPair SmallBox(int x, int y, int width, int height) {
    EnterBenchMode(32);
    return {BenchLoop([=] { FillBox(static_cast<int16_t>(x), static_cast<int16_t>(y),
                                    static_cast<int16_t>(x + width - 1), static_cast<int16_t>(y + height - 1),
                                    PIXEL_32); }),
            BenchFillRowsBaselines(VideoAt(32, x, y), static_cast<size_t>(width) * 4, static_cast<size_t>(height),
                                   Pitch(32), PIXEL_32, 4)};
}

BENCH_FIGURE("fillbox_16x16_32_vs_wmemset",
             "FillBox of 16 x 16 pixels at 32 bits / the fastest of wmemset, rep stosq of its rows",
             [] { return SmallBox(500, 300, 16, 16); });
BENCH_FIGURE("fillbox_75x23_32_vs_wmemset",
             "FillBox of 75 x 23 pixels at 32 bits / the fastest of wmemset, rep stosq of its rows",
             [] { return SmallBox(500, 300, 75, 23); });

// ---- Lines ----------------------------------------------------------------------------------

// The plain Bresenham line at 32 bits into linear memory: the pixel's
// address stepped by 4 and the pitch, the decision as the kernel's rule.
void PlainLine(uint8_t* base, size_t pitch, int x1, int y1, int x2, int y2, uint32_t pixel) {
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    const bool xMajor = dy < dx;
    const int major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    const ptrdiff_t stepX = x1 > x2 ? -4 : 4;
    const ptrdiff_t stepY = y1 > y2 ? -static_cast<ptrdiff_t>(pitch) : static_cast<ptrdiff_t>(pitch);
    const ptrdiff_t straight = xMajor ? stepX : stepY, diagonal = stepX + stepY;
    uint8_t* p = base + static_cast<size_t>(y1) * pitch + static_cast<size_t>(x1) * 4;
    int d = 2 * minor - major;
    for (int i = 0; i <= major; ++i) {
        std::memcpy(p, &pixel, 4);
        if (d < 0) {
            d += 2 * minor;
            p += straight;
        } else {
            d += 2 * (minor - major);
            p += diagonal;
        }
    }
}

// The loop is given the line's ends through a barrier, as DrawLine gets
// them at run time: a compiler that knows them turns the loop into one
// fixed step and stops being Bresenham's.
BenchPair Line(int x1, int y1, int x2, int y2) {
    EnterBenchMode(32);
    uint8_t* base = VideoAt(32, 0, 0);
    return {BenchLoop([=] { DrawLine(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                                     static_cast<int16_t>(y2), PIXEL_32, 0xFFFF); }),
            {BenchLoop([=] {
                int ends[4] = {x1, y1, x2, y2};
                benchmark::DoNotOptimize(ends);
                PlainLine(base, Pitch(32), ends[0], ends[1], ends[2], ends[3], PIXEL_32);
            })}};
}

BENCH_FIGURE("line_horizontal_32_vs_fill",
             "solid DrawLine of a whole row at 32 bits / the fastest of wmemset, rep stosq of the row",
             [] {
                 EnterBenchMode(32);
                 return BenchPair{BenchLoop([] { DrawLine(0, 400, WIDTH - 1, 400, PIXEL_32, 0xFFFF); }),
                                  BenchFillBaselines(VideoAt(32, 0, 400), Pitch(32), PIXEL_32, 4)};
             });
BENCH_FIGURE("line_vertical_32_vs_loop",
             "solid vertical DrawLine of 1024 pixels at 32 bits / a loop storing one pixel per row at the same "
             "addresses",
             [] {
                 EnterBenchMode(32);
                 uint8_t* top = VideoAt(32, 640, 0);
                 return BenchPair{BenchLoop([] { DrawLine(640, 0, 640, HEIGHT - 1, PIXEL_32, 0xFFFF); }),
                                  {BenchLoop([=] {
                                      uint8_t* p = top;
                                      for (int y = 0; y < HEIGHT; ++y, p += Pitch(32)) std::memcpy(p, &PIXEL_32, 4);
                                  })}};
             });
BENCH_FIGURE("line_diagonal_32_vs_bresenham",
             "solid 45-degree DrawLine of 1024 pixels at 32 bits / a plain Bresenham loop into the same addresses",
             [] { return Line(0, 0, 1023, 1023); });
BENCH_FIGURE("line_shallow_32_vs_bresenham",
             "solid DrawLine from (0, 100) to (1279, 400) at 32 bits / a plain Bresenham loop into the same addresses",
             [] { return Line(0, 100, WIDTH - 1, 400); });
BENCH_ABSOLUTE("drawline_32_ns_per_pixel", "nanoseconds per pixel of a solid 45-degree DrawLine at 32 bits", 1024.0,
               [] {
                   EnterBenchMode(32);
                   return BenchLoop([] { DrawLine(0, 0, 1023, 1023, PIXEL_32, 0xFFFF); });
               });

// ---- Text -------------------------------------------------------------------------------------

// Text of n glyphs at (x, 400) against the plain fills of its cells.
BenchPair Text(int x, const char* text) {
    EnterBenchMode(32);
    auto copy = std::make_shared<std::vector<uint8_t>>(text, text + std::strlen(text) + 1);
    const size_t cells = std::strlen(text) * 8;
    return {BenchLoop([=] { DrawText(static_cast<int16_t>(x), 400, copy->data(), INK_32, PIXEL_32); }),
            BenchFillRowsBaselines(VideoAt(32, x, 400), cells * 4, 16, Pitch(32), PIXEL_32, 4)};
}

std::string EightyGlyphs() {
    std::string text;
    for (int i = 0; i < 80; ++i) text += static_cast<char>(' ' + i);
    return text;
}

BENCH_FIGURE("text_80_glyphs_32_vs_wmemset",
             "DrawText of 80 glyphs of 8 x 16 at 32 bits / the fastest of wmemset, rep stosq of their cells",
             [] { return Text(0, EightyGlyphs().c_str()); });
BENCH_FIGURE("text_caption_32_vs_wmemset",
             "DrawText of an 8-character caption at 32 bits / the fastest of wmemset, rep stosq of its cells",
             [] { return Text(100, "Settings"); });

// ---- Copies -----------------------------------------------------------------------------------

constexpr int IMAGE_SIDE = 256;
constexpr size_t IMAGE_ROW_BYTES = IMAGE_SIDE * 4;

// The row length passes through DoNotOptimize so that the baselines call
// the library's memcpy, as the kernel does, rather than a copy the compiler
// expands in place for a length it knows.
size_t OpaqueBytes(size_t bytes) {
    benchmark::DoNotOptimize(bytes);
    return bytes;
}

BENCH_FIGURE("putimage_32_vs_memcpy",
             "PutImage of 256 x 256 pixels at 32 bits across bank boundaries / memcpy of its rows to the same "
             "addresses",
             [] {
                 EnterBenchMode(32);
                 auto image = std::make_shared<std::vector<uint8_t>>(ImageSize(IMAGE_SIDE, IMAGE_SIDE));
                 for (size_t i = 4; i < image->size(); ++i) (*image)[i] = static_cast<uint8_t>(i * 31);
                 WriteLe16(image->data(), 0, IMAGE_SIDE - 1);
                 WriteLe16(image->data(), 2, IMAGE_SIDE - 1);
                 // Rows 300 to 555 include bank boundaries, as images on this screen do.
                 uint8_t* screen = VideoAt(32, 500, 300);
                 return BenchPair{BenchLoop([=] { PutImage(500, 300, image->data()); }),
                                  {BenchLoop([=] {
                                      const size_t rowBytes = OpaqueBytes(IMAGE_ROW_BYTES);
                                      for (int row = 0; row < IMAGE_SIDE; ++row)
                                          std::memcpy(screen + row * Pitch(32), image->data() + 4 + row * IMAGE_ROW_BYTES,
                                                      rowBytes);
                                  })}};
             });

BENCH_FIGURE("getrow_32_vs_memcpy",
             "GetRow of every row of the screen at 32 bits / memcpy of the same rows into the same buffer",
             [] {
                 EnterBenchMode(32);
                 FillBox(0, 0, WIDTH - 1, HEIGHT - 1, PIXEL_32);  // a drawn screen, not untouched memory
                 auto rows = std::make_shared<std::vector<uint8_t>>(Pitch(32) * HEIGHT);
                 uint8_t* screen = VideoAt(32, 0, 0);
                 return BenchPair{BenchLoop([=] {
                                      for (int y = 0; y < HEIGHT; ++y)
                                          GetRow(static_cast<int16_t>(y), 0, WIDTH - 1, rows->data() + y * Pitch(32));
                                  }),
                                  {BenchLoop([=] {
                                      const size_t rowBytes = OpaqueBytes(Pitch(32));
                                      for (int y = 0; y < HEIGHT; ++y)
                                          std::memcpy(rows->data() + y * Pitch(32), screen + y * Pitch(32), rowBytes);
                                  })}};
             });

}  // namespace
