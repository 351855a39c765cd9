/*
 * bench_sim_car: one car's set-up road (its parameter block from the slot
 * and rows, then its runtime spec with the peak figures and rating), and
 * one race frame of six cars (a full race) resting on the harness's flat surface; the
 * exact build against the native-float build (goal: within 3x), the set-up
 * road also as cars per 1/60 s frame.
 *
 * The car is the plausible test car in the car-information work area,
 * its rows served from memory, as the car information and the ratings
 * run it; the host runs under round toward zero as around lifted code.
 */
#include "sim/car/car.h"

#include "bench/bench_ratio.h"
#include "tools/fixture/fixture_car_harness.h"
#include "tools/fixture/fixture_guest_car.h"

#include <cfenv>

namespace {

const uint32_t kSlot = 0x1E00000, kParams = 0x1E01000, kSpec = 0x1E01600, kWork = 0x1E04000, kRegulation = 0x6203C8;

struct HostRoundToZero {
    int saved = std::fegetround();
    HostRoundToZero() { std::fesetround(FE_TOWARDZERO); }
    ~HostRoundToZero() { std::fesetround(saved); }
};

template <bool NativeFloat> void setup_road(benchmark::State &state)
{
    GuestWorld world(0);
    FixtureCarRows rows;
    FakeSpecDb db;
    fixture_car_game_tables();
    fixture_car_plausible(rows, 1, kSlot);
    rows.fill(db);
    HostRoundToZero rz;
    float rating = 0.0f;
    for (auto _ : state) {
        if (NativeFloat) {
            sim_car_prepare_params_nf(kParams, kSlot, 0, db.ops());
            rating = sim_car_build_spec_nf(kSpec, kParams, 0, 0, kRegulation, 0, kWork);
        } else {
            sim_car_prepare_params(kParams, kSlot, 0, db.ops());
            rating = sim_car_build_spec(kSpec, kParams, 0, 0, kRegulation, 0, kWork);
        }
        benchmark::DoNotOptimize(rating);
    }
}

void BM_SetupRoadExact(benchmark::State &state) { setup_road<false>(state); }
void BM_SetupRoadNativeFloat(benchmark::State &state) { setup_road<true>(state); }
BENCHMARK(BM_SetupRoadExact)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetupRoadNativeFloat)->Unit(benchmark::kMicrosecond);

/* The frame's car stages for six settled cars, the harness doing the
 * neighbours' share (which is small beside the stages). */
template <bool NativeFloat> void race_frame(benchmark::State &state)
{
    CarHarness h(6, NativeFloat);
    for (int i = 0; i < 6; i++)
        h.place(i, 6.0f * float(i), 0.0f, 0.3f * float(i));
    h.frames(120);
    for (auto _ : state)
        h.frame();
    benchmark::DoNotOptimize(h.load_sum(0));
}

void BM_RaceFrameExact(benchmark::State &state) { race_frame<false>(state); }
void BM_RaceFrameNativeFloat(benchmark::State &state) { race_frame<true>(state); }
BENCHMARK(BM_RaceFrameExact)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RaceFrameNativeFloat)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    BenchRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    /* the reporter keeps times in the benchmarks' unit, microseconds */
    for (const auto &[name, us] : reporter.seconds)
        if (us > 0 && name.rfind("BM_SetupRoad", 0) == 0)
            std::printf("frame: %s = %.0f cars per 1/60 s\n", name.c_str(), (1e6 / 60.0) / us);
    auto exact = reporter.seconds.find("BM_SetupRoadExact"), native = reporter.seconds.find("BM_SetupRoadNativeFloat");
    if (exact != reporter.seconds.end() && native != reporter.seconds.end() && native->second > 0)
        std::printf("ratio: BM_SetupRoadExact / BM_SetupRoadNativeFloat = %.3f (time)\n", exact->second / native->second);
    exact = reporter.seconds.find("BM_RaceFrameExact");
    native = reporter.seconds.find("BM_RaceFrameNativeFloat");
    if (exact != reporter.seconds.end() && native != reporter.seconds.end() && native->second > 0)
        std::printf("ratio: BM_RaceFrameExact / BM_RaceFrameNativeFloat = %.3f (time)\n", exact->second / native->second);
    benchmark::Shutdown();
    return 0;
}
