// The graphics kernel at 1280 x 1024 against the host's own memset and
// memcpy of the same bytes into a host buffer of the same size.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "bench/ratio.h"
#include "kernel/kernel.h"
#include "platform/machine.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t BENCH_MODE = 0x120;
constexpr int WIDTH = 1280;
constexpr int HEIGHT = 1024;

// Host buffers at a fixed place within a page, the same for a kernel case
// and its baseline: the library's copy runs at very different speeds for
// different distances between source and destination, and an allocator
// left to itself picks them by chance.
class HostBuffer {
public:
    HostBuffer(size_t bytes, size_t pageOffset, uint8_t fill = 0)
        : base_(static_cast<uint8_t*>(std::aligned_alloc(4096, (bytes + 8192) & ~size_t{4095}))),
          data_(base_ + pageOffset) {
        std::memset(data_, fill, bytes);
    }
    ~HostBuffer() { std::free(base_); }
    HostBuffer(const HostBuffer&) = delete;
    HostBuffer& operator=(const HostBuffer&) = delete;
    uint8_t* data() { return data_; }

private:
    uint8_t* base_;
    uint8_t* data_;
};

constexpr size_t SOURCE_OFFSET = 0;
constexpr size_t DESTINATION_OFFSET = 1024;

int BytesFor(int bits) { return bits == 8 ? 1 : bits <= 16 ? 2 : bits == 24 ? 3 : 4; }

// A machine with one 1280 x 1024 mode, entered as the mode set enters it.
void EnterBenchMode(int bits, uint16_t granularityKb = 64) {
    MachineConfig config;
    config.windowGranularityKb = granularityKb;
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

// A colour whose pixel bytes differ, so no fill can fall back on a byte memset.
ColourValue FillColour(int bits) { return bits == 8 ? 0x5A : bits <= 16 ? 0x0A1B0C : 0x336699; }

void FillScreen(benchmark::State& state, int bits, uint16_t granularityKb) {
    EnterBenchMode(bits, granularityKb);
    const ColourValue colour = FillColour(bits);
    for (auto _ : state) {
        FillBox(0, 0, WIDTH - 1, HEIGHT - 1, colour);
        benchmark::ClobberMemory();
    }
}

void MemsetScreen(benchmark::State& state, int bits) {
    const size_t bytes = static_cast<size_t>(WIDTH) * HEIGHT * BytesFor(bits);
    HostBuffer screen(bytes, DESTINATION_OFFSET);
    for (auto _ : state) {
        std::memset(screen.data(), 0x5A, bytes);
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
}

void BM_FillBox32(benchmark::State& state) { FillScreen(state, 32, 64); }
void BM_FillBox16(benchmark::State& state) { FillScreen(state, 16, 64); }
void BM_FillBox8(benchmark::State& state) { FillScreen(state, 8, 64); }
void BM_FillBox24(benchmark::State& state) { FillScreen(state, 24, 64); }
void BM_FillBox32Gran4k(benchmark::State& state) { FillScreen(state, 32, 4); }
void BM_MemsetScreen32(benchmark::State& state) { MemsetScreen(state, 32); }
void BM_MemsetScreen16(benchmark::State& state) { MemsetScreen(state, 16); }
void BM_MemsetScreen8(benchmark::State& state) { MemsetScreen(state, 8); }
void BM_MemsetScreen24(benchmark::State& state) { MemsetScreen(state, 24); }

constexpr int IMAGE_SIDE = 256;
constexpr size_t IMAGE_ROW_BYTES = IMAGE_SIDE * 4;

void BM_PutImage32(benchmark::State& state) {
    EnterBenchMode(32);
    const size_t imageBytes = ImageSize(IMAGE_SIDE, IMAGE_SIDE);
    HostBuffer image(imageBytes, SOURCE_OFFSET);
    for (size_t i = 4; i < imageBytes; ++i) image.data()[i] = static_cast<uint8_t>(i * 31);
    WriteLe16(image.data(), 0, IMAGE_SIDE - 1);
    WriteLe16(image.data(), 2, IMAGE_SIDE - 1);
    for (auto _ : state) {
        // Rows 300 to 555 include bank boundaries, as images on this screen do.
        PutImage(500, 300, image.data());
        benchmark::ClobberMemory();
    }
}

// The row length passes through DoNotOptimize so that the baselines call
// the library's memcpy, as the kernel does, rather than a copy the compiler
// expands in place for a length it knows.
size_t OpaqueBytes(size_t bytes) {
    benchmark::DoNotOptimize(bytes);
    return bytes;
}

void BM_MemcpyImageRows32(benchmark::State& state) {
    HostBuffer image(IMAGE_SIDE * IMAGE_ROW_BYTES, SOURCE_OFFSET, 7);
    HostBuffer screen(static_cast<size_t>(WIDTH) * HEIGHT * 4, DESTINATION_OFFSET);
    const size_t rowBytes = OpaqueBytes(IMAGE_ROW_BYTES);
    for (auto _ : state) {
        for (int row = 0; row < IMAGE_SIDE; ++row)
            std::memcpy(screen.data() + (300 + row) * WIDTH * 4 + 500 * 4, image.data() + row * IMAGE_ROW_BYTES,
                        rowBytes);
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
}

void BM_GetRow32(benchmark::State& state) {
    EnterBenchMode(32);
    FillBox(0, 0, WIDTH - 1, HEIGHT - 1, 0x336699);  // a drawn screen, not untouched memory
    HostBuffer rows(static_cast<size_t>(WIDTH) * HEIGHT * 4, DESTINATION_OFFSET);
    for (auto _ : state) {
        for (int y = 0; y < HEIGHT; ++y)
            GetRow(static_cast<int16_t>(y), 0, WIDTH - 1, rows.data() + static_cast<size_t>(y) * WIDTH * 4);
        benchmark::DoNotOptimize(rows.data());
        benchmark::ClobberMemory();
    }
}

void BM_MemcpyRows32(benchmark::State& state) {
    HostBuffer screen(static_cast<size_t>(WIDTH) * HEIGHT * 4, SOURCE_OFFSET, 3);
    HostBuffer rows(static_cast<size_t>(WIDTH) * HEIGHT * 4, DESTINATION_OFFSET);
    const size_t rowBytes = OpaqueBytes(WIDTH * 4);
    for (auto _ : state) {
        for (int y = 0; y < HEIGHT; ++y)
            std::memcpy(rows.data() + static_cast<size_t>(y) * WIDTH * 4,
                        screen.data() + static_cast<size_t>(y) * WIDTH * 4, rowBytes);
        benchmark::DoNotOptimize(rows.data());
        benchmark::ClobberMemory();
    }
}

constexpr int TEXT_CHARACTERS = 80;

void BM_DrawText32(benchmark::State& state) {
    EnterBenchMode(32);
    uint8_t text[TEXT_CHARACTERS + 1];
    for (int i = 0; i < TEXT_CHARACTERS; ++i) text[i] = static_cast<uint8_t>(' ' + i);
    text[TEXT_CHARACTERS] = 0;
    for (auto _ : state) {
        DrawText(0, 400, text, 0xFFFFFF, 0x336699);
        benchmark::ClobberMemory();
    }
}

void BM_FillTextCells32(benchmark::State& state) {
    EnterBenchMode(32);
    for (auto _ : state) {
        FillBox(0, 400, TEXT_CHARACTERS * 8 - 1, 415, 0x336699);
        benchmark::ClobberMemory();
    }
}

constexpr int DIAGONAL_PIXELS = 1024;

void BM_DrawLine32(benchmark::State& state) {
    EnterBenchMode(32);
    for (auto _ : state) {
        DrawLine(0, 0, DIAGONAL_PIXELS - 1, DIAGONAL_PIXELS - 1, 0x336699, 0xFFFF);
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(BM_FillBox32);
BENCHMARK(BM_MemsetScreen32);
BENCHMARK(BM_FillBox16);
BENCHMARK(BM_MemsetScreen16);
BENCHMARK(BM_FillBox8);
BENCHMARK(BM_MemsetScreen8);
BENCHMARK(BM_FillBox24);
BENCHMARK(BM_MemsetScreen24);
BENCHMARK(BM_FillBox32Gran4k);
BENCHMARK(BM_PutImage32);
BENCHMARK(BM_MemcpyImageRows32);
BENCHMARK(BM_GetRow32);
BENCHMARK(BM_MemcpyRows32);
BENCHMARK(BM_DrawText32);
BENCHMARK(BM_FillTextCells32);
BENCHMARK(BM_DrawLine32);

BENCH_RATIO("fillbox_32_vs_memset", "BM_FillBox32", "BM_MemsetScreen32");
BENCH_RATIO("fillbox_16_vs_memset", "BM_FillBox16", "BM_MemsetScreen16");
BENCH_RATIO("fillbox_8_vs_memset", "BM_FillBox8", "BM_MemsetScreen8");
BENCH_RATIO("fillbox_24_vs_memset", "BM_FillBox24", "BM_MemsetScreen24");
BENCH_RATIO("fillbox_32_gran4k_vs_gran64k", "BM_FillBox32Gran4k", "BM_FillBox32");
BENCH_RATIO("putimage_32_vs_memcpy", "BM_PutImage32", "BM_MemcpyImageRows32");
BENCH_RATIO("getrow_32_vs_memcpy", "BM_GetRow32", "BM_MemcpyRows32");
BENCH_RATIO("drawtext_32_vs_fillbox", "BM_DrawText32", "BM_FillTextCells32");
BENCH_PER_ITEM("drawline_32_ns_per_pixel", "BM_DrawLine32", DIAGONAL_PIXELS);
