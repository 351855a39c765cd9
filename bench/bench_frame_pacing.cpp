/*
 * bench_frame_pacing.cpp: how closely frame starts follow the 60 fps
 * schedule: 600 light frames through video_begin_frame/video_end_frame,
 * each start compared with its deadline (first start + k x 1/60 s), p50
 * and p99 of the deviation, beside the machine's own wake-up latency for
 * a 1 ms sleep (SDL_Delay overshoot). Needs a display (xvfb-run).
 */
#include "platform/platform_testing.h"

#include "bench/bench_video.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <stdio.h>
#include <stdlib.h>
#include <vector>

namespace {

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[(size_t)(p * (double)(v.size() - 1))];
}

double pacing_p50, pacing_p99, wake_p50, wake_p99;

void BM_PacingDeviation(benchmark::State &state)
{
    const uint8_t colour[4] = {255, 255, 255, 255};
    /* warm up: the driver compiles its shaders on the first draws */
    for (int k = 0; k < 30; k++) {
        video_begin_frame();
        video_draw_quad(nullptr, 10, 10, 100, 100, 0, 0, 1, 1, colour);
        video_end_frame();
    }
    for (auto _ : state) {
        std::vector<double> deviation;
        uint64_t first = 0;
        for (int k = 0; k < 600; k++) {
            video_begin_frame();
            uint64_t start = plat_now_ns();
            if (k == 0)
                first = start;
            else
                deviation.push_back((double)(start - first) - (double)k * 1e9 / 60.0);
            video_draw_quad(nullptr, 10, 10, 100, 100, 0, 0, 1, 1, colour);
            video_end_frame();
        }
        for (double &d : deviation)
            d = d < 0 ? -d : d;
        pacing_p50 = percentile(deviation, 0.5);
        pacing_p99 = percentile(deviation, 0.99);
    }
    state.counters["p50_us"] = pacing_p50 / 1000.0;
    state.counters["p99_us"] = pacing_p99 / 1000.0;
}

void BM_SleepWakeLatency(benchmark::State &state)
{
    for (auto _ : state) {
        std::vector<double> late;
        for (int k = 0; k < 600; k++) {
            uint64_t t0 = plat_now_ns();
            SDL_Delay(1);
            late.push_back((double)(plat_now_ns() - t0) - 1e6);
        }
        wake_p50 = percentile(late, 0.5);
        wake_p99 = percentile(late, 0.99);
    }
    state.counters["p50_us"] = wake_p50 / 1000.0;
    state.counters["p99_us"] = wake_p99 / 1000.0;
}

BENCHMARK(BM_PacingDeviation)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SleepWakeLatency)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (!bench_open_video(320, 240, nullptr))
        return 1;
    video_set_frame_limit(0, 60);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    printf("frame pacing at 60 fps: deviation p50 %.3f ms, p99 %.3f ms; 1 ms sleep wake-up latency p50 %.3f ms, "
           "p99 %.3f ms; p99 excess %.3f ms (goal <= 1 ms)\n",
           pacing_p50 / 1e6, pacing_p99 / 1e6, wake_p50 / 1e6, wake_p99 / 1e6, (pacing_p99 - wake_p99) / 1e6);
    benchmark::Shutdown();
    bench_close_video();
    return 0;
}
