/*
 * bench_race_flow.cpp: the race frame of the race flow (race_step at
 * 60 Hz: the player's input read, one fixed step, its bookkeeping) on the
 * oval with the player on the test drive's controls and five computer
 * cars, headless view, against the same race's bare race_session_step
 * calls (goal: at most 1.1 times).
 */
#include "bench/bench_race_frames.h"
#include "bench/bench_ratio.h"
#include "tests/race/context/race_context_test.h"

#include <memory>

namespace {

struct Bench {
    RaceFlowDisc disc;
};
Bench &bench()
{
    static Bench *b = new Bench;
    return *b;
}

/* a fresh race before the leaders finish their lap */
constexpr int kRaceSteps = 5000;

struct Running {
    RaceContextPtr c{bench().disc.path};
    Running()
    {
        std::string msg;
        if (!start_arcade(c.c, 5, &msg) || race_load_scene(c.c) != 1)
            fprintf(stderr, "bench: %s\n", msg.c_str());
    }
    RaceContext *context() { return c.c; }
};

template <typename F> void frames(benchmark::State &state, F frame)
{
    bench_race_frames<Running>(state, kRaceSteps, frame);
}

void BM_RaceFrame(benchmark::State &state)
{
    frames(state, [](RaceContext *c) { race_step(c, 1.0 / 60.0); });
}

void BM_BareSessionStep(benchmark::State &state)
{
    frames(state, [](RaceContext *c) { race_session_step(race_session_of(c)); });
}

} // namespace

BENCHMARK(BM_RaceFrame);
BENCHMARK(BM_BareSessionStep);

int main(int argc, char **argv)
{
    return bench_main_with_ratios(argc, argv, {{"BM_RaceFrame", "BM_BareSessionStep"}});
}
