/*
 * bench_race_logger.cpp: the data logger's analysis of a recorded time
 * trial on the oval (2,400 commands, the player on the test drive's
 * controls, headless view) run in menu ticks of a 12 ms budget, against
 * the same analysis run at once without the clock check. Goal: within
 * 1.05 x; the longest tick is reported as "max_tick_ms" (goal: the
 * budget plus one step).
 */
#include "bench/bench_ratio.h"
#include "platform/host/host.h"
#include "tests/race/context/race_context_test.h"

#include <memory>

namespace {

constexpr int kRecordedSteps = 2400;

struct Recorded {
    EnvSwitch drive{"KIVO_RACE_TEST_DRIVE", "1"};
    RaceFlowDisc disc;
    RaceContextPtr c{disc.path};
    Recorded()
    {
        std::string msg;
        race_set_time_trial(c.c, 1);
        if (!start_arcade(c.c, 0, &msg) || race_load_scene(c.c) != 1)
            fprintf(stderr, "bench: %s\n", msg.c_str());
        for (int i = 0; i < kRecordedSteps; i++)
            race_step(c.c, 1.0 / 60.0);
    }
};

Recorded &recorded()
{
    static Recorded *r = new Recorded;
    return *r;
}

void BM_LoggerAnalysisInTicks(benchmark::State &state)
{
    RaceContext *c = recorded().c.c;
    double longest = 0;
    for (auto _ : state) {
        char msg[256];
        if (!race_begin_logger_analysis(c, msg, sizeof msg)) {
            state.SkipWithError(msg);
            break;
        }
        int r = 0;
        while (r == 0) {
            uint64_t began = plat_now_ns();
            r = race_step_logger_analysis(c, 0.012f, nullptr);
            double ms = (double)(plat_now_ns() - began) / 1e6;
            longest = ms > longest ? ms : longest;
        }
        race_finish_logger_analysis(c, 1, r == 1);
        if (r != 1)
            state.SkipWithError("the analysis step failed");
    }
    state.counters["max_tick_ms"] = longest;
}

void BM_LoggerAnalysisAtOnce(benchmark::State &state)
{
    RaceContext *c = recorded().c.c;
    for (auto _ : state) {
        char msg[256];
        if (!race_analyse_logger(c, 1, msg, sizeof msg))
            state.SkipWithError(msg);
    }
}

} // namespace

BENCHMARK(BM_LoggerAnalysisInTicks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoggerAnalysisAtOnce)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return bench_main_with_ratios(argc, argv, {{"BM_LoggerAnalysisInTicks", "BM_LoggerAnalysisAtOnce"}});
}
