/*
 * bench_ratio.h: a benchmark main that, after the usual table, prints each
 * measured benchmark as a ratio against its named reference, e.g.
 *   "ratio: BM_Ours / BM_Reference = 0.84 (time)"
 * Below 1 means faster than the reference.
 */
#ifndef KIVO_BENCH_RATIO_H
#define KIVO_BENCH_RATIO_H

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct BenchRatioPair {
    const char *measured;
    const char *reference;
};

class BenchRatioReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> seconds; /* real time per iteration, by run name */

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

static inline int bench_main_with_ratios(int argc, char **argv, const std::vector<BenchRatioPair> &pairs)
{
    benchmark::Initialize(&argc, argv);
    BenchRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const BenchRatioPair &p : pairs) {
        auto m = reporter.seconds.find(p.measured), r = reporter.seconds.find(p.reference);
        if (m != reporter.seconds.end() && r != reporter.seconds.end() && r->second > 0)
            std::printf("ratio: %s / %s = %.3f (time)\n", p.measured, p.reference, m->second / r->second);
    }
    benchmark::Shutdown();
    return 0;
}

#endif
