/*
 * bench_sim_race.cpp: one whole race frame on the oval with six computer
 * cars racing (their driver updates, car stages, the collision and pair
 * passes, laps and places), in both builds, against the frame it stands
 * for (1/60 s; a reference that takes exactly that long), and the exact
 * build against the native-float one.
 * Goals: the native-float build at least 500 times faster than real time
 * (ratio at most 0.002), the exact build 50 times (0.02).
 */
#include "bench/bench_ratio.h"
#include "tests/sim/core/manager/race_test.h"

#include <memory>

namespace {

/* the count-down and the first metres, before the frames measured */
constexpr int kStartSteps = 400;
/* a fresh race before the leaders finish theirs */
constexpr int kRaceSteps = 7000;

template <typename S> void run_frames(benchmark::State &state, bool nf, S step)
{
    HostRoundToZero rz;
    std::unique_ptr<StepRace> race;
    int steps = kRaceSteps;
    for (auto _ : state) {
        if (steps == kRaceSteps) {
            state.PauseTiming();
            race.reset();
            race = std::make_unique<StepRace>(nf);
            for (int s = 0; s < kStartSteps; s++)
                step(race->world.race, 0, GUEST_RACE_STACK);
            steps = 0;
            state.ResumeTiming();
        }
        step(race->world.race, 0, GUEST_RACE_STACK);
        steps++;
    }
    /* How many 1/60 s frames one second of this work keeps up with. */
    state.counters["x_real_time"] = benchmark::Counter((double)state.iterations() / 60.0, benchmark::Counter::kIsRate);
}

void BM_RaceFrameExact(benchmark::State &state) { run_frames(state, false, sim_race_step); }
void BM_RaceFrameNativeFloat(benchmark::State &state) { run_frames(state, true, sim_race_step_nf); }

void BM_Frame(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(1.0 / 60.0);
}

} // namespace

BENCHMARK(BM_RaceFrameExact);
BENCHMARK(BM_RaceFrameNativeFloat);
BENCHMARK(BM_Frame)->UseManualTime()->Iterations(10);

int main(int argc, char **argv)
{
    return bench_main_with_ratios(argc, argv,
                                  {{"BM_RaceFrameExact", "BM_Frame/iterations:10/manual_time"},
                                   {"BM_RaceFrameNativeFloat", "BM_Frame/iterations:10/manual_time"},
                                   {"BM_RaceFrameExact", "BM_RaceFrameNativeFloat"}});
}
