// The graphics kernel at 1280 x 1024 against plain code writing the same
// bytes at the same addresses of the emulated video memory, which is linear
// underneath the 64 KB window: the distance between the two is what the
// window, the clipping and the write rules cost.
#include <cstdlib>
#include <deque>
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

// The mode the bench is in: its scan line's length in bytes.
size_t benchPitch = 0;

// A machine with one mode, entered as the mode set enters it: 1280 x 1024
// unless told otherwise, its scan lines width x pixel bytes long unless a
// padded length is given.
void EnterBenchMode(int bits, int width = WIDTH, int height = HEIGHT, uint16_t bytesPerScanLine = 0) {
    MachineConfig config;
    config.videoMemoryBytes = 8u << 20;
    MachineMode mode = MachineMakeMode(BENCH_MODE, static_cast<uint16_t>(width), static_cast<uint16_t>(height),
                                       static_cast<uint8_t>(bits));
    mode.bytesPerScanLine = bytesPerScanLine;
    config.modes = {mode};
    MachineReset(config);
    KernelReset();
    uint8_t info[VBE_BLOCK_BYTES] = {};
    VbeModeInfo(BENCH_MODE, info);
    VbeSetMode(BENCH_MODE);
    KernelEnterMode(info, {.windowAtStart = true, .keepWindowShift = false});
    SetPixelFormat(bits == 8 ? PIXEL_FORMAT_8 : bits == 15 ? PIXEL_FORMAT_15 : bits == 16 ? PIXEL_FORMAT_16
                   : bits == 24 ? PIXEL_FORMAT_24 : PIXEL_FORMAT_32);
    SelectFont(1);
    benchPitch = GetBytesPerLine();
}

size_t Pitch(int bits) { return static_cast<size_t>(WIDTH) * BytesFor(bits); }

// Where pixel (x, y) of page 0 lies in the linear video memory.
uint8_t* VideoAt(int bits, int x, int y) {
    return MachineVideoMemory() + static_cast<size_t>(y) * benchPitch + static_cast<size_t>(x) * BytesFor(bits);
}

// A length or a step through DoNotOptimize, so that the baselines call the
// library's memcpy as the kernel does rather than a copy the compiler
// expands in place for a length it knows, and step by a scan line they read
// as DrawLine does.
size_t OpaqueBytes(size_t bytes) {
    benchmark::DoNotOptimize(bytes);
    return bytes;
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

// The small boxes every bevel, button face and glyph cell is, at positions
// whose rows start on a cache line and 4, 16 and 52 bytes into one, against
// the fastest of the library's fills and the register stores a compiler puts
// in place for rows of the same length.
const char* Label(const std::string& text) {
    static std::deque<std::string> labels;  // the cases keep pointers into it
    return labels.emplace_back(text).c_str();
}

std::vector<BenchCase> SmallBoxCases() {
    struct Size {
        int width, height;
    };
    struct Position {
        int x, y;
    };
    const Size sizes[] = {{16, 16}, {75, 23}, {3, 200}};
    const Position positions[] = {{640, 300}, {321, 517}, {500, 301}, {13, 777}};
    std::vector<BenchCase> cases;
    for (const Size& size : sizes) {
        for (const Position& at : positions) {
            const std::string label = std::to_string(size.width) + " x " + std::to_string(size.height) + " at (" +
                                      std::to_string(at.x) + ", " + std::to_string(at.y) + ")";
            cases.push_back({Label(label), [size, at] {
                                 EnterBenchMode(32);
                                 const int x = at.x, y = at.y, w = size.width, h = size.height;
                                 return BenchPair{
                                     BenchLoop([=] {
                                         FillBox(static_cast<int16_t>(x), static_cast<int16_t>(y),
                                                 static_cast<int16_t>(x + w - 1), static_cast<int16_t>(y + h - 1),
                                                 PIXEL_32);
                                     }),
                                     BenchStoreRowsBaselines(VideoAt(32, x, y), static_cast<size_t>(w) * 4,
                                                             static_cast<size_t>(h), benchPitch, PIXEL_32, 4)};
                             }});
        }
    }
    return cases;
}

BENCH_WORST("fillbox_small_32_vs_stores",
            "FillBox of 16 x 16, 75 x 23 and 3 x 200 pixels at 32 bits, each at four positions (rows starting 0, 4, "
            "16 and 52 bytes into a cache line) / the fastest of wmemset, rep stosq and 8-, 16- and 32-byte "
            "register stores in place of the same rows",
            SmallBoxCases());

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
// A column down the whole screen on three scan-line lengths: at 5,120
// bytes a plain loop's stores fall into a few cache sets and stall, which
// flatters whatever it is set against; 5,184 bytes is the same screen with
// its lines padded, and 4,096 bytes the screen of 1024 x 768.
BenchPair Column(int width, int height, uint16_t bytesPerScanLine) {
    EnterBenchMode(32, width, height, bytesPerScanLine);
    const int16_t x = static_cast<int16_t>(width / 2);
    uint8_t* top = VideoAt(32, x, 0);
    const size_t pitch = benchPitch;
    return BenchPair{BenchLoop([=] { DrawLine(x, 0, x, static_cast<int16_t>(height - 1), PIXEL_32, 0xFFFF); }),
                     {BenchLoop([=] {
                          uint8_t* p = top;
                          const size_t step = OpaqueBytes(pitch);
                          for (int y = 0; y < height; ++y, p += step) std::memcpy(p, &PIXEL_32, 4);
                      }),
                      BenchLoop([=] {
                          // Four rows a step, as a compiler unrolls it.
                          uint8_t* p = top;
                          const size_t step = OpaqueBytes(pitch);
                          int y = 0;
                          for (; y + 4 <= height; y += 4, p += 4 * step) {
                              std::memcpy(p, &PIXEL_32, 4);
                              std::memcpy(p + step, &PIXEL_32, 4);
                              std::memcpy(p + 2 * step, &PIXEL_32, 4);
                              std::memcpy(p + 3 * step, &PIXEL_32, 4);
                          }
                          for (; y < height; ++y, p += step) std::memcpy(p, &PIXEL_32, 4);
                      })}};
}

BENCH_WORST("line_vertical_32_vs_loop_pitches",
            "solid vertical DrawLine down the whole screen at 32 bits on scan lines of 5,120 and 5,184 bytes "
            "(1280 x 1024) and 4,096 bytes (1024 x 768) / a loop storing one pixel per row at the same addresses, "
            "plain or four rows a step",
            {{"5120-byte scan lines", [] { return Column(WIDTH, HEIGHT, 0); }},
             {"5184-byte scan lines", [] { return Column(WIDTH, HEIGHT, 5184); }},
             {"4096-byte scan lines", [] { return Column(1024, 768, 0); }}});

// Lines of five slopes, 1/8 to 8, drawn in different directions, against
// the textbook loop with the scan line as a value it reads, as DrawLine does.
BenchPair Slope(int x1, int y1, int x2, int y2) {
    EnterBenchMode(32);
    uint8_t* base = VideoAt(32, 0, 0);
    const size_t pitch = benchPitch;
    return {BenchLoop([=] { DrawLine(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                                     static_cast<int16_t>(y2), PIXEL_32, 0xFFFF); }),
            {BenchLoop([=] {
                int ends[4] = {x1, y1, x2, y2};
                benchmark::DoNotOptimize(ends);
                PlainLine(base, OpaqueBytes(pitch), ends[0], ends[1], ends[2], ends[3], PIXEL_32);
            })}};
}

BENCH_WORST("line_slopes_32_vs_bresenham",
            "solid DrawLine at 32 bits of slopes 1/8, 1/2, 1, 2 and 8, about 1,000 pixels along the major axis / a "
            "plain Bresenham loop into the same addresses",
            {{"slope 1/8, left to right down", [] { return Slope(100, 100, 1100, 225); }},
             {"slope 1/2, left to right up", [] { return Slope(100, 700, 1100, 200); }},
             {"slope 1, right to left down", [] { return Slope(1100, 10, 101, 1009); }},
             {"slope 2, left to right down", [] { return Slope(300, 30, 780, 990); }},
             {"slope 8, right to left up", [] { return Slope(720, 1000, 600, 40); }}});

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
// The same 80 glyphs against copying their cells from glyph rows drawn
// beforehand (each character's 16 rows of 8 pixels, as DrawText draws them):
// what is left of the kernel's cost is finding each glyph row's bits and
// pixels, not the stores. Each glyph row is one 32-byte move, as wide as
// the processor has where the loader can pick a build with them.
constexpr size_t CELL_ROW = 8 * 4, CELL = 16 * CELL_ROW;

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define BENCH_WIDE_MOVES __attribute__((target_clones("avx2", "default")))
#else
#define BENCH_WIDE_MOVES
#endif

// Glyph by glyph, down its rows.
BENCH_WIDE_MOVES void CopyCellsByGlyph(uint8_t* screen, size_t pitch, const uint8_t* text, size_t glyphs,
                                       const uint8_t* cells) {
    for (size_t k = 0; k < glyphs; ++k) {
        const uint8_t* from = cells + text[k] * CELL;
        uint8_t* to = screen + k * CELL_ROW;
        for (int r = 0; r < 16; ++r) std::memcpy(to + r * pitch, from + r * CELL_ROW, CELL_ROW);
    }
}

// Row by row, across the glyphs.
BENCH_WIDE_MOVES void CopyCellsByRow(uint8_t* screen, size_t pitch, const uint8_t* text, size_t glyphs,
                                     const uint8_t* cells) {
    for (int r = 0; r < 16; ++r) {
        uint8_t* to = screen + r * pitch;
        for (size_t k = 0; k < glyphs; ++k) std::memcpy(to + k * CELL_ROW, cells + text[k] * CELL + r * CELL_ROW, CELL_ROW);
    }
}

BenchPair TextCopy(int x, const std::string& text) {
    EnterBenchMode(32);
    auto copy = std::make_shared<std::vector<uint8_t>>(text.begin(), text.end());
    copy->push_back(0);
    // Every character's cell, drawn once by the kernel and read back.
    auto cells = std::make_shared<std::vector<uint8_t>>(256 * CELL);
    for (int c = 1; c < 256; ++c) {
        const uint8_t one[2] = {static_cast<uint8_t>(c), 0};
        DrawText(0, 0, one, INK_32, PIXEL_32);
        for (int r = 0; r < 16; ++r)
            std::memcpy(cells->data() + c * CELL + r * CELL_ROW, VideoAt(32, 0, r), CELL_ROW);
    }
    uint8_t* screen = VideoAt(32, x, 400);
    const size_t pitch = benchPitch, glyphs = text.size();
    return {BenchLoop([=] { DrawText(static_cast<int16_t>(x), 400, copy->data(), INK_32, PIXEL_32); }),
            {BenchLoop([=] { CopyCellsByGlyph(screen, OpaqueBytes(pitch), copy->data(), glyphs, cells->data()); }),
             BenchLoop([=] { CopyCellsByRow(screen, OpaqueBytes(pitch), copy->data(), glyphs, cells->data()); })}};
}

BENCH_FIGURE("text_80_glyphs_32_vs_copy",
             "DrawText of 80 glyphs of 8 x 16 at 32 bits / copying the same cells from glyph rows drawn beforehand, "
             "glyph by glyph or row by row",
             [] { return TextCopy(0, EightyGlyphs()); });
BENCH_FIGURE("text_caption_32_vs_wmemset",
             "DrawText of an 8-character caption at 32 bits / the fastest of wmemset, rep stosq of its cells",
             [] { return Text(100, "Settings"); });

// ---- Copies -----------------------------------------------------------------------------------

constexpr int IMAGE_SIDE = 256;
constexpr size_t IMAGE_ROW_BYTES = IMAGE_SIDE * 4;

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
