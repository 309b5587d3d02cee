// Figures measured as interleaved rounds against a baseline in the same run.
//
// Absolute times on a shared machine drift from one second to the next, so a
// figure is the ratio of an operation's time per call to its baseline's: the
// fastest plain way to do the same work on the same bytes at the same
// addresses (for fills the fastest of memset, wmemset and 8-byte string
// stores, and for a small box's short rows the register stores a compiler
// puts in place too; memcpy for copies; a plain loop for lines; for text,
// either the fill of the glyphs' cells, a lower bound no text can reach, or
// the copy of the same cells from glyph rows drawn beforehand). The two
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
//
// Where the cost changes with the position or the scan line's length, one
// figure is measured at several: BENCH_WORST runs each case as a figure of
// its own and prints the one with the largest median, naming it.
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
    // Run before each round of a side, untimed (0 the operation, 1 on the
    // baselines): where the two sides need machines of their own, each
    // round starts by entering its side's.
    std::function<void(size_t side)> enter = nullptr;
    // What one call of each side does, when the figure is a ratio per item
    // (per pixel of two screens of different sizes, say); 1 otherwise.
    double operationItems = 1.0, baselineItems = 1.0;
    // The least time each side takes per round, where a call is long and
    // a round of the run's usual length would hold only one or two.
    double leastRoundSeconds = 0.0;
};

// One of the positions or scan lines a BENCH_WORST figure is measured at.
struct BenchCase {
    const char* label;
    std::function<BenchPair()> setup;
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
// Those, and the rows stored in place the way a compiler expands a short
// fill whose length it does not know: a loop of 8-, 16- or 32-byte register
// stores (the last where the processor has them) whose last store ends at
// the row's end, overlapping the one before. For pixels of 1, 2 or 4 bytes.
std::vector<BenchSide> BenchStoreRowsBaselines(uint8_t* p, size_t bytes, size_t rows, size_t pitch, uint32_t pixel,
                                               uint32_t pixelBytes);

void BenchRegisterRatio(const char* name, const char* description, std::function<BenchPair()> setup);
void BenchRegisterWorst(const char* name, const char* description, std::vector<BenchCase> cases);
// The operation's median time per call divided by itemsPerCall, in nanoseconds.
void BenchRegisterAbsolute(const char* name, const char* description, double itemsPerCall,
                           std::function<BenchSide()> setup);

#define BENCH_CONCAT_INNER(a, b) a##b
#define BENCH_CONCAT(a, b) BENCH_CONCAT_INNER(a, b)
// The set-up is the last argument, so a lambda's commas need no parentheses.
#define BENCH_FIGURE(name, description, ...) \
    static const bool BENCH_CONCAT(benchFigure_, __LINE__) = (BenchRegisterRatio(name, description, __VA_ARGS__), true)
#define BENCH_WORST(name, description, ...) \
    static const bool BENCH_CONCAT(benchWorst_, __LINE__) = (BenchRegisterWorst(name, description, __VA_ARGS__), true)
#define BENCH_ABSOLUTE(name, description, items, ...)          \
    static const bool BENCH_CONCAT(benchAbsolute_, __LINE__) = \
        (BenchRegisterAbsolute(name, description, items, __VA_ARGS__), true)
