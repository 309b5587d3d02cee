// Ratios against a baseline measured in the same run.
//
// Absolute times on shared machines are not stable, so every figure the
// benchmarks print is a quotient of two Google Benchmark cases run one after
// the other in this process (a fill against memset of the same bytes, a copy
// against memcpy). A bench file registers its cases with BENCHMARK(...) as
// usual and declares what it reports:
//
//   BENCH_RATIO("fillbox_32_vs_memset", "BM_FillBox32", "BM_MemsetScreen32");
//   BENCH_PER_ITEM("drawline_32_ns_per_pixel", "BM_DrawLine32", 1280.0);
//
// The main program runs every case and prints one `name: value` line each.
#pragma once

void BenchRegisterRatio(const char* name, const char* numerator, const char* denominator);
// Reports the case's nanoseconds per iteration divided by itemsPerIteration.
void BenchRegisterPerItem(const char* name, const char* benchmark, double itemsPerIteration);

#define BENCH_CONCAT_INNER(a, b) a##b
#define BENCH_CONCAT(a, b) BENCH_CONCAT_INNER(a, b)
#define BENCH_RATIO(name, numerator, denominator)                                                   \
    static const bool BENCH_CONCAT(benchRatio_, __LINE__) =                                         \
        (BenchRegisterRatio(name, numerator, denominator), true)
#define BENCH_PER_ITEM(name, benchmark, items)                                                      \
    static const bool BENCH_CONCAT(benchPerItem_, __LINE__) =                                       \
        (BenchRegisterPerItem(name, benchmark, items), true)
