/*
 * bench_race_field.cpp: a step of the whole field on the oval, in both
 * builds, against the same six-car race's step without phantoms:
 * - six official cars and 94 native phantoms (goal: at most 1.5 times);
 * - six official cars and six guest phantoms, which the game's race step
 *   moves as real cars in their race copy (2.2).
 */
#include "bench/bench_race_disc.h"
#include "bench/bench_ratio.h"
#include "race/lifted/race_session_state.h"

#include <memory>

namespace {

struct Running {
    RaceSession *s = nullptr;
    Running(int field, int nf)
    {
        RaceRequest r = bench().disc.request(6);
        r.field_size = field;
        r.native_float = nf;
        char msg[256];
        s = race_session_create(bench().path.c_str(), &r, msg, sizeof msg);
    }
    ~Running() { race_session_destroy(s); }
};

/* a fresh race before the leaders finish their lap */
constexpr int kRaceSteps = 5000;

void steps(benchmark::State &state, int field, int nf)
{
    std::unique_ptr<Running> run;
    int n = kRaceSteps;
    for (auto _ : state) {
        if (n == kRaceSteps) {
            state.PauseTiming();
            run.reset();
            run = std::make_unique<Running>(field, nf);
            n = 0;
            state.ResumeTiming();
            if (!run->s) {
                state.SkipWithError("no session");
                break;
            }
        }
        race_session_step(run->s);
        n++;
    }
}
void BM_StepSix(benchmark::State &state) { steps(state, 6, 0); }
void BM_StepNative94(benchmark::State &state) { steps(state, 100, 0); }
void BM_StepGuest6(benchmark::State &state) { steps(state, 12, 0); }
void BM_StepSixNativeFloat(benchmark::State &state) { steps(state, 6, 1); }
void BM_StepNative94NativeFloat(benchmark::State &state) { steps(state, 100, 1); }
void BM_StepGuest6NativeFloat(benchmark::State &state) { steps(state, 12, 1); }

} // namespace

BENCHMARK(BM_StepSix);
BENCHMARK(BM_StepNative94);
BENCHMARK(BM_StepGuest6);
BENCHMARK(BM_StepSixNativeFloat);
BENCHMARK(BM_StepNative94NativeFloat);
BENCHMARK(BM_StepGuest6NativeFloat);

int main(int argc, char **argv)
{
    return bench_main_with_ratios(argc, argv,
                                  {{"BM_StepNative94", "BM_StepSix"},
                                   {"BM_StepGuest6", "BM_StepSix"},
                                   {"BM_StepNative94NativeFloat", "BM_StepSixNativeFloat"},
                                   {"BM_StepGuest6NativeFloat", "BM_StepSixNativeFloat"}});
}
