// Image slots against memcpy: the strips the move outline saves and restores
// (a 1280 x 2 strip and a 2 x 1024 strip at 32 bits) through the XMS driver,
// one move per row, against memcpy of the same rows out of video memory and back.
#include "ratio.h"

#include "platform/machine.h"
#include "svga/svga.h"
#include "xms/xms.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int STRIP_LONG = 1280;
constexpr int STRIP_TALL = 1024;
constexpr int STRIP_THICK = 2;
constexpr size_t PIXEL_BYTES = 4;

void EnterBenchMode() {
    MachineReset();
    XmsResetState();
    SlotResetState();
    int16_t width = STRIP_LONG, height = STRIP_TALL, bits = 32;
    SetGraphicsMode(width, height, bits);
    uint8_t* memory = MachineVideoMemory();
    for (size_t i = 0; i < size_t{STRIP_LONG} * STRIP_TALL * PIXEL_BYTES; ++i)
        memory[i] = static_cast<uint8_t>(i * 131 >> 3);
}

void BM_SlotRoundTrip32(benchmark::State& state) {
    EnterBenchMode();
    XmsHandle wide = XmsAlloc(STRIP_LONG * STRIP_THICK * PIXEL_BYTES);
    XmsHandle tall = XmsAlloc(STRIP_THICK * STRIP_TALL * PIXEL_BYTES);
    for (auto _ : state) {
        SaveSlotRect(0, 100, STRIP_LONG - 1, 100 + STRIP_THICK - 1, wide);
        RestoreSlotRect(0, 100, wide);
        SaveSlotRect(300, 0, 300 + STRIP_THICK - 1, STRIP_TALL - 1, tall);
        RestoreSlotRect(300, 0, tall);
    }
    benchmark::DoNotOptimize(MachineVideoMemory()[0]);
}

// The same bytes row by row between linear video memory and a buffer.
void BM_MemcpyRoundTrip32(benchmark::State& state) {
    EnterBenchMode();
    uint8_t* memory = MachineVideoMemory();
    size_t pitch = size_t{STRIP_LONG} * PIXEL_BYTES;
    std::vector<uint8_t> wide(STRIP_LONG * STRIP_THICK * PIXEL_BYTES);
    std::vector<uint8_t> tall(STRIP_THICK * STRIP_TALL * PIXEL_BYTES);
    size_t wideRow = STRIP_LONG * PIXEL_BYTES;
    size_t tallRow = STRIP_THICK * PIXEL_BYTES;
    for (auto _ : state) {
        for (int row = 0; row < STRIP_THICK; ++row)
            std::memcpy(&wide[row * wideRow], memory + (100 + row) * pitch, wideRow);
        benchmark::ClobberMemory();
        for (int row = 0; row < STRIP_THICK; ++row)
            std::memcpy(memory + (100 + row) * pitch, &wide[row * wideRow], wideRow);
        benchmark::ClobberMemory();
        for (int row = 0; row < STRIP_TALL; ++row)
            std::memcpy(&tall[row * tallRow], memory + row * pitch + 300 * PIXEL_BYTES, tallRow);
        benchmark::ClobberMemory();
        for (int row = 0; row < STRIP_TALL; ++row)
            std::memcpy(memory + row * pitch + 300 * PIXEL_BYTES, &tall[row * tallRow], tallRow);
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(BM_SlotRoundTrip32);
BENCHMARK(BM_MemcpyRoundTrip32);
BENCH_RATIO("slot_roundtrip_32_vs_memcpy", "BM_SlotRoundTrip32", "BM_MemcpyRoundTrip32");
