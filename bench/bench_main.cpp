// Runs every registered benchmark case quietly, then prints the declared
// ratios as `name: value`, one per line, in the order they were declared.
#include "ratio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

struct Figure {
    std::string name;
    std::string numerator;
    std::string denominator;  // empty: a per-item figure
    double itemsPerIteration;
};

std::vector<Figure>& Figures() {
    static std::vector<Figure> figures;
    return figures;
}

// Collects nanoseconds per iteration by case name; prints nothing.
class CollectingReporter : public benchmark::BenchmarkReporter {
public:
    std::map<std::string, double> nanoseconds;

    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            nanoseconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
    }
};

}  // namespace

void BenchRegisterRatio(const char* name, const char* numerator, const char* denominator) {
    Figures().push_back({name, numerator, denominator, 1.0});
}

void BenchRegisterPerItem(const char* name, const char* benchmarkName, double itemsPerIteration) {
    Figures().push_back({name, benchmarkName, "", itemsPerIteration});
}

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The raw times behind the figures, on request, for whoever tunes a case.
    if (std::getenv("BENCH_RAW") != nullptr) {
        for (const auto& [name, ns] : reporter.nanoseconds) std::fprintf(stderr, "%s: %.1f ns\n", name.c_str(), ns);
    }
    for (const Figure& figure : Figures()) {
        auto top = reporter.nanoseconds.find(figure.numerator);
        if (top == reporter.nanoseconds.end()) continue;  // filtered out on the command line
        double value = top->second / figure.itemsPerIteration;
        if (!figure.denominator.empty()) {
            auto bottom = reporter.nanoseconds.find(figure.denominator);
            if (bottom == reporter.nanoseconds.end() || bottom->second <= 0.0) continue;
            value = top->second / bottom->second;
        }
        std::printf("%s: %.3f\n", figure.name.c_str(), value);
    }
    benchmark::Shutdown();
    return 0;
}
