// Figures measured as interleaved rounds against a baseline in the same run.
//
// Absolute times on a shared machine drift from one second to the next, so a
// figure is the ratio of an operation's time per call to its baseline's: the
// fastest plain way to do the same work on the same bytes at the same
// addresses (for fills the fastest of memset, wmemset and 8-byte string
// stores; memcpy for copies; a plain loop for lines and glyphs). The two
// sides alternate in rounds (operation, baseline, baseline, operation, ...),
// each round gives one ratio, and the figure is the median of the rounds,
// printed with the smallest and largest round on the same line:
//
//   fillbox_32_vs_fastest: 1.012 (0.998-1.031)  whole-screen FillBox, 32 bits / ...; lower is better
//
// A busy machine then shows as a wide spread rather than as a wrong figure.
//
// A bench file declares a figure with a set-up function that prepares the
// machine and returns the two sides, each a function running `calls` calls:
//
//   BENCH_FIGURE("fillbox_32_vs_fastest", "whole-screen FillBox at 32 bits / the fastest store of its bytes",
//                [] {
//                    EnterBenchMode(32);
//                    return BenchPair{BenchLoop([] { FillBox(0, 0, 1279, 1023, 0x336699); }),
//                                     BenchFillBaselines(screen, bytes, pixelBytes)};
//                });
//
// With several baselines, each runs in every round and the ratios are taken
// against the one with the smallest median time; `prepare`, when
// given, readies the machine before each call without being timed. BENCH_ABSOLUTE
// declares a figure that is not a ratio (nanoseconds per item): its name says
// the unit, and the line says it is absolute.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// Runs the side `calls` times.
using BenchSide = std::function<void(int64_t calls)>;

struct BenchPair {
    BenchSide operation;
    std::vector<BenchSide> baselines;  // the ratios take the fastest by its median
    // Run before every call of either side and left out of its time (a
    // frame to present must change first); then calls are timed one by one.
    std::function<void()> prepare = nullptr;
};

// A side made of one call repeated; the barrier keeps every call's stores.
template <typename F>
BenchSide BenchLoop(F f) {
    return [f](int64_t calls) mutable {
        for (int64_t i = 0; i < calls; ++i) {
            f();
            benchmark::ClobberMemory();
        }
    };
}

// The plain fills of `bytes` bytes at p with a pixel of pixelBytes bytes
// repeated (pixel holds its bytes, little-endian): memset when every byte is
// the same, wmemset and 8-byte string stores when a 4-byte word holds whole
// pixels. A 3-byte pixel repeats in no plain store, so then the baselines
// store as many bytes of a 4-byte pattern: the speed of the memory, not of
// the same bytes.
std::vector<BenchSide> BenchFillBaselines(uint8_t* p, size_t bytes, uint32_t pixel, uint32_t pixelBytes);
// The same, for `rows` rows of `bytes` bytes each, `pitch` bytes apart.
std::vector<BenchSide> BenchFillRowsBaselines(uint8_t* p, size_t bytes, size_t rows, size_t pitch, uint32_t pixel,
                                              uint32_t pixelBytes);

void BenchRegisterRatio(const char* name, const char* description, std::function<BenchPair()> setup);
// The operation's median time per call divided by itemsPerCall, in nanoseconds.
void BenchRegisterAbsolute(const char* name, const char* description, double itemsPerCall,
                           std::function<BenchSide()> setup);

#define BENCH_CONCAT_INNER(a, b) a##b
#define BENCH_CONCAT(a, b) BENCH_CONCAT_INNER(a, b)
// The set-up is the last argument, so a lambda's commas need no parentheses.
#define BENCH_FIGURE(name, description, ...) \
    static const bool BENCH_CONCAT(benchFigure_, __LINE__) = (BenchRegisterRatio(name, description, __VA_ARGS__), true)
#define BENCH_ABSOLUTE(name, description, items, ...)          \
    static const bool BENCH_CONCAT(benchAbsolute_, __LINE__) = \
        (BenchRegisterAbsolute(name, description, items, __VA_ARGS__), true)
