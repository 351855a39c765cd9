/*
 * bench_tool.h: an outside tool as a benchmark's reference: each
 * iteration runs its command in the host's shell and is timed by hand,
 * so that the process start counts as the tool's own cost.
 */
#ifndef KIVO_BENCH_TOOL_H
#define KIVO_BENCH_TOOL_H

#include "tools/fixture/fixture.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

static inline void bench_time_tool(benchmark::State &state, const std::string &command, const char *tool)
{
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        if (fixture_run(command) != 0) {
            state.SkipWithError((std::string("the ") + tool + " did not run").c_str());
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
}

#endif
