// Runs the declared figures one after the other, each as interleaved rounds
// of its operation and baselines, and prints one line per figure (ratio.h).
//
//   toolkit_bench [--filter=TEXT] [--rounds=N] [--round-ms=MS] [--times]
//
// --filter keeps the figures whose name contains TEXT; --rounds sets the
// rounds per figure (at least 21); --round-ms the time each side takes per
// round; --times adds each side's median time per call on standard error
// (every baseline's, where there are several, and every case's figure).
//
// Google Benchmark's own runner measures one case to the end before the
// next, so a moment of load lands on one side of a ratio only; the rounds
// here take turns instead, and the library gives the optimisation barriers.
#include "bench/ratio.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>

namespace {

constexpr int MIN_ROUNDS = 21;

struct Figure {
    std::string name;
    std::string description;
    std::function<BenchPair()> ratio;      // a ratio figure, or
    std::function<BenchSide()> absolute;  // an absolute one, or
    std::vector<BenchCase> cases;         // the worst of several ratios
    double itemsPerCall = 1.0;
};

std::vector<Figure>& Figures() {
    static std::vector<Figure> figures;
    return figures;
}

struct Options {
    std::string filter;
    int rounds = 31;
    double roundSeconds = 0.004;
    bool times = false;
};

using Clock = std::chrono::steady_clock;

double Seconds(const BenchSide& side, int64_t calls, const std::function<void()>& prepare) {
    if (!prepare) {
        const auto start = Clock::now();
        side(calls);
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
    double seconds = 0.0;
    for (int64_t i = 0; i < calls; ++i) {
        prepare();
        const auto start = Clock::now();
        side(1);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    return seconds;
}

// The number of calls that takes about the round time; the doubling also
// warms the caches and the branch predictors for the rounds. A first call
// goes before it untimed: it pays for what only a first call does (video
// memory touched for the first time, symbols bound), and measured as the
// time of every call it would leave a round one or two calls, each finding
// the caches as the other side left them.
int64_t CallsPerRound(const BenchSide& side, double roundSeconds, const std::function<void()>& prepare = {}) {
    Seconds(side, 1, prepare);
    int64_t calls = 1;
    for (;;) {
        const double seconds = Seconds(side, calls, prepare);
        if (seconds >= roundSeconds / 4 || calls >= (int64_t{1} << 40)) {
            const double perCall = seconds / static_cast<double>(calls);
            return std::max<int64_t>(1, static_cast<int64_t>(roundSeconds / std::max(perCall, 1e-12)));
        }
        calls *= 2;
    }
}

struct Summary {
    double median, low, high;
};

Summary Summarise(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

// One ratio figure's rounds: the median of the per-round ratios with the
// smallest and largest, and each side's median time per call.
struct Measured {
    Summary ratio;
    double operationSeconds, baselineSeconds;
    std::vector<double> everyBaselineSeconds;  // each baseline's median, in order
};

Measured MeasureRatio(const BenchPair& pair, const Options& options) {
    const double roundSeconds = std::max(options.roundSeconds, pair.leastRoundSeconds);
    auto enter = [&](size_t side) {
        if (pair.enter) pair.enter(side);
    };
    enter(0);
    const int64_t operationCalls = CallsPerRound(pair.operation, roundSeconds, pair.prepare);
    std::vector<int64_t> baselineCalls;
    for (size_t i = 0; i < pair.baselines.size(); ++i) {
        enter(i + 1);
        baselineCalls.push_back(CallsPerRound(pair.baselines[i], roundSeconds, pair.prepare));
    }
    // Every baseline runs in every round, but the ratios are taken against
    // one of them: the fastest by its median. Taking each round's fastest of
    // several would set one sample of the operation against the smallest of
    // several of the baseline, and so read the noise as the operation's cost.
    std::vector<double> operationTimes;
    std::vector<std::vector<double>> baselineTimes(pair.baselines.size());
    // A side entered afresh makes one call untimed first, as CallsPerRound
    // does, so that its round does not pay for the entering.
    auto time = [&](size_t side, const BenchSide& run, int64_t calls) {
        if (pair.enter) {
            pair.enter(side);
            Seconds(run, 1, pair.prepare);
        }
        return Seconds(run, calls, pair.prepare) / static_cast<double>(calls);
    };
    for (int round = 0; round < options.rounds; ++round) {
        auto timeOperation = [&] { operationTimes.push_back(time(0, pair.operation, operationCalls)); };
        auto timeBaselines = [&] {
            for (size_t i = 0; i < pair.baselines.size(); ++i)
                baselineTimes[i].push_back(time(i + 1, pair.baselines[i], baselineCalls[i]));
        };
        // Every other round the baseline goes first, so neither side always
        // finds the caches as the other left them.
        if (round % 2 == 0) {
            timeOperation();
            timeBaselines();
        } else {
            timeBaselines();
            timeOperation();
        }
    }
    const std::vector<double>* fastest = &baselineTimes.front();
    for (const std::vector<double>& times : baselineTimes)
        if (Summarise(times).median < Summarise(*fastest).median) fastest = &times;
    std::vector<double> ratios;
    for (int round = 0; round < options.rounds; ++round)
        ratios.push_back(operationTimes[round] / pair.operationItems / ((*fastest)[round] / pair.baselineItems));
    std::vector<double> medians;
    for (const std::vector<double>& times : baselineTimes) medians.push_back(Summarise(times).median);
    return {Summarise(ratios), Summarise(operationTimes).median, Summarise(*fastest).median, medians};
}

void PrintTimes(const std::string& name, const Measured& m) {
    std::fprintf(stderr, "%s: operation %.1f ns, baseline %.1f ns per call (medians)", name.c_str(),
                 m.operationSeconds * 1e9, m.baselineSeconds * 1e9);
    if (m.everyBaselineSeconds.size() > 1) {
        std::fprintf(stderr, "; each baseline:");
        for (double seconds : m.everyBaselineSeconds) std::fprintf(stderr, " %.1f", seconds * 1e9);
    }
    std::fprintf(stderr, "\n");
}

void RunRatio(const Figure& figure, const Options& options) {
    const Measured m = MeasureRatio(figure.ratio(), options);
    std::printf("%s: %.3f (%.3f-%.3f)  %s; lower is better\n", figure.name.c_str(), m.ratio.median, m.ratio.low,
                m.ratio.high, figure.description.c_str());
    if (options.times) PrintTimes(figure.name, m);
}

// Each case in turn, the one with the largest median printed; with --times
// every case's figure on standard error.
void RunWorst(const Figure& figure, const Options& options) {
    Measured worst{};
    const char* worstLabel = "";
    for (const BenchCase& c : figure.cases) {
        const Measured m = MeasureRatio(c.setup(), options);
        if (options.times) {
            std::fprintf(stderr, "%s [%s]: %.3f (%.3f-%.3f)\n", figure.name.c_str(), c.label, m.ratio.median,
                         m.ratio.low, m.ratio.high);
            PrintTimes(figure.name + " [" + c.label + "]", m);
        }
        if (worstLabel[0] == '\0' || m.ratio.median > worst.ratio.median) {
            worst = m;
            worstLabel = c.label;
        }
    }
    std::printf("%s: %.3f (%.3f-%.3f)  %s; the worst case: %s; lower is better\n", figure.name.c_str(),
                worst.ratio.median, worst.ratio.low, worst.ratio.high, figure.description.c_str(), worstLabel);
}

void RunAbsolute(const Figure& figure, const Options& options) {
    const BenchSide side = figure.absolute();
    const int64_t calls = CallsPerRound(side, options.roundSeconds);
    std::vector<double> values;
    for (int round = 0; round < options.rounds; ++round)
        values.push_back(Seconds(side, calls, {}) / static_cast<double>(calls) * 1e9 / figure.itemsPerCall);
    const Summary s = Summarise(values);
    std::printf("%s: %.2f (%.2f-%.2f)  absolute: %s; lower is better\n", figure.name.c_str(), s.median, s.low, s.high,
                figure.description.c_str());
}

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strncmp(arg, "--filter=", 9) == 0) {
            options.filter = arg + 9;
        } else if (std::strncmp(arg, "--rounds=", 9) == 0) {
            options.rounds = std::atoi(arg + 9);
        } else if (std::strncmp(arg, "--round-ms=", 11) == 0) {
            options.roundSeconds = std::atof(arg + 11) / 1000.0;
        } else if (std::strcmp(arg, "--times") == 0) {
            options.times = true;
        } else {
            std::fprintf(stderr, "toolkit_bench: unknown argument %s\n"
                                 "usage: toolkit_bench [--filter=TEXT] [--rounds=N] [--round-ms=MS] [--times]\n",
                         arg);
            return false;
        }
    }
    if (options.rounds < MIN_ROUNDS) {
        std::fprintf(stderr, "toolkit_bench: at least %d rounds make a median worth printing\n", MIN_ROUNDS);
        return false;
    }
    if (!(options.roundSeconds > 0.0)) {
        std::fprintf(stderr, "toolkit_bench: --round-ms needs a positive time\n");
        return false;
    }
    return true;
}

#if defined(__x86_64__) && defined(__GNUC__)
// The processor's 8-byte string store: rep stosq, as wide as a plain store gets.
void StoreQuadWords(uint8_t* p, uint64_t word, size_t count) {
    __asm__ volatile("rep stosq" : "+D"(p), "+c"(count) : "a"(word) : "memory");
}
#else
void StoreQuadWords(uint8_t* p, uint64_t word, size_t count) {
    for (size_t i = 0; i < count; ++i, p += 8) std::memcpy(p, &word, 8);
}
#endif

// The length through a barrier, so the library's fill runs rather than a
// copy the compiler expands in place for a length it knows.
size_t Opaque(size_t value) {
    benchmark::DoNotOptimize(value);
    return value;
}

}  // namespace

void BenchRegisterRatio(const char* name, const char* description, std::function<BenchPair()> setup) {
    Figure figure;
    figure.name = name;
    figure.description = description;
    figure.ratio = std::move(setup);
    Figures().push_back(std::move(figure));
}

void BenchRegisterWorst(const char* name, const char* description, std::vector<BenchCase> cases) {
    Figure figure;
    figure.name = name;
    figure.description = description;
    figure.cases = std::move(cases);
    Figures().push_back(std::move(figure));
}

void BenchRegisterAbsolute(const char* name, const char* description, double itemsPerCall,
                           std::function<BenchSide()> setup) {
    Figure figure;
    figure.name = name;
    figure.description = description;
    figure.absolute = std::move(setup);
    figure.itemsPerCall = itemsPerCall;
    Figures().push_back(std::move(figure));
}

std::vector<BenchSide> BenchFillRowsBaselines(uint8_t* p, size_t bytes, size_t rows, size_t pitch, uint32_t pixel,
                                              uint32_t pixelBytes) {
    uint32_t word = pixel;  // four bytes of whole pixels, or of the 3-byte pixel's first bytes
    if (pixelBytes == 1) word = (pixel & 0xFF) * 0x01010101u;
    if (pixelBytes == 2) word = (pixel & 0xFFFF) * 0x00010001u;
    const uint64_t quad = static_cast<uint64_t>(word) * 0x0000000100000001ull;
    // A row's last bytes that fill no whole word are copied from the pattern.
    std::vector<BenchSide> sides;
    if (pixelBytes == 1) {
        sides.push_back(BenchLoop([=] {
            const size_t n = Opaque(bytes);
            for (size_t row = 0; row < rows; ++row) std::memset(p + row * pitch, static_cast<int>(pixel & 0xFF), n);
        }));
    }
    if constexpr (sizeof(wchar_t) == 4) {
        sides.push_back(BenchLoop([=] {
            wchar_t w;
            std::memcpy(&w, &word, 4);
            const size_t n = Opaque(bytes / 4), tail = bytes % 4;
            for (size_t row = 0; row < rows; ++row) {
                uint8_t* q = p + row * pitch;
                std::wmemset(reinterpret_cast<wchar_t*>(q), w, n);
                std::memcpy(q + 4 * n, &word, tail);
            }
        }));
    }
    // The string stores from the next cache line on, where they run fastest;
    // the bytes before it and after the last whole word from the pattern.
    uint8_t pattern[72];
    for (size_t i = 0; i < sizeof pattern; i += 8) std::memcpy(pattern + i, &quad, 8);
    sides.push_back(BenchLoop([=] {
        const size_t length = Opaque(bytes);
        for (size_t row = 0; row < rows; ++row) {
            uint8_t* q = p + row * pitch;
            const size_t head = std::min<size_t>(-reinterpret_cast<uintptr_t>(q) & 63, length);
            std::memcpy(q, pattern, head);
            uint64_t word;
            std::memcpy(&word, pattern + head % 8, 8);
            const size_t rest = length - head;
            StoreQuadWords(q + head, word, rest / 8);
            std::memcpy(q + head + (rest & ~size_t{7}), pattern + head % 8, rest % 8);
        }
    }));
    return sides;
}

namespace {

// Fewer than Width bytes of whole pixels: two stores of the largest size that
// fits, from the start and up to the end.
template <size_t Width>
inline void StoreFewInPlace(uint8_t* q, size_t bytes, const uint8_t* word) {
    if constexpr (Width > 1) {
        constexpr size_t half = Width / 2;
        if (bytes >= half) {
            std::memcpy(q, word, half);
            std::memcpy(q + bytes - half, word, half);
            return;
        }
        StoreFewInPlace<half>(q, bytes, word);
    }
}

// A row of Width-byte register stores, the last one ending at its end.
template <size_t Width>
inline void StoreRowInPlace(uint8_t* q, size_t bytes, const uint8_t* word) {
    if (bytes < Width) {
        StoreFewInPlace<Width>(q, bytes, word);
        return;
    }
    for (size_t k = 0; k + Width < bytes; k += Width) std::memcpy(q + k, word, Width);
    std::memcpy(q + bytes - Width, word, Width);
}

template <size_t Width>
void StoreRowsInPlace(uint8_t* p, size_t bytes, size_t rows, size_t pitch, const uint8_t* word) {
    for (size_t row = 0; row < rows; ++row, p += pitch) StoreRowInPlace<Width>(p, bytes, word);
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) void StoreRowsInPlace32(uint8_t* p, size_t bytes, size_t rows, size_t pitch,
                                                          const uint8_t* word) {
    for (size_t row = 0; row < rows; ++row, p += pitch) StoreRowInPlace<32>(p, bytes, word);
}
const bool haveAvx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
#endif

}  // namespace

std::vector<BenchSide> BenchStoreRowsBaselines(uint8_t* p, size_t bytes, size_t rows, size_t pitch, uint32_t pixel,
                                               uint32_t pixelBytes) {
    std::vector<BenchSide> sides = BenchFillRowsBaselines(p, bytes, rows, pitch, pixel, pixelBytes);
    uint32_t word = pixel;
    if (pixelBytes == 1) word = (pixel & 0xFF) * 0x01010101u;
    if (pixelBytes == 2) word = (pixel & 0xFFFF) * 0x00010001u;
    auto pattern = std::make_shared<std::array<uint8_t, 32>>();
    for (size_t i = 0; i < pattern->size(); i += 4) std::memcpy(pattern->data() + i, &word, 4);
    sides.push_back(BenchLoop([=] { StoreRowsInPlace<8>(p, Opaque(bytes), rows, pitch, pattern->data()); }));
    sides.push_back(BenchLoop([=] { StoreRowsInPlace<16>(p, Opaque(bytes), rows, pitch, pattern->data()); }));
#if defined(__x86_64__) && defined(__GNUC__)
    if (haveAvx2)
        sides.push_back(BenchLoop([=] { StoreRowsInPlace32(p, Opaque(bytes), rows, pitch, pattern->data()); }));
#endif
    return sides;
}

std::vector<BenchSide> BenchFillBaselines(uint8_t* p, size_t bytes, uint32_t pixel, uint32_t pixelBytes) {
    return BenchFillRowsBaselines(p, bytes, 1, bytes, pixel, pixelBytes);
}

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) return 2;
    for (const Figure& figure : Figures()) {
        if (figure.name.find(options.filter) == std::string::npos) continue;
        if (figure.ratio) RunRatio(figure, options);
        else if (!figure.cases.empty()) RunWorst(figure, options);
        else RunAbsolute(figure, options);
        std::fflush(stdout);
    }
    return 0;
}
