/*
 * bench_race_frames.h: race frames on the test drive's controls, a fresh
 * race (a `Running` made anew) every `steps` frames so that the leaders
 * never finish; `frame` gets the running race's context.
 */
#ifndef KIVO_BENCH_RACE_FRAMES_H
#define KIVO_BENCH_RACE_FRAMES_H

#include <benchmark/benchmark.h>

#include <memory>

#include "tests/race/context/race_context_test.h"

template <typename Running, typename F> void bench_race_frames(benchmark::State &state, int steps, F frame)
{
    EnvSwitch drive("KIVO_RACE_TEST_DRIVE", "1");
    std::unique_ptr<Running> run;
    int n = steps;
    for (auto _ : state) {
        if (n == steps) {
            state.PauseTiming();
            run.reset();
            run = std::make_unique<Running>();
            n = 0;
            state.ResumeTiming();
        }
        frame(run->context());
        n++;
    }
}

#endif
