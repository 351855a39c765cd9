/*
 * bench_sim_car: one car's set-up road (its parameter block from the slot
 * and rows, then its runtime spec with the peak figures and rating), and
 * one race frame of six cars (a full race) driving on the harness's flat
 * surface: every car stage of the race step in its order, sim_car_step
 * among them. The exact build against the native-float build, the set-up
 * road also as cars per 1/60 s frame, the race frame per car and against
 * the 1/60 s frame budget (goals: 1,000 x real time for the native-float
 * build, 100 x for the exact build, on one core), with the heap calls the
 * frames make (none is the goal).
 *
 * The car is the plausible test car in the car-information work area,
 * its rows served from memory, as the car information and the ratings
 * run it; the host runs under round toward zero as around lifted code.
 */
#include "sim/car/car.h"

#include "bench/bench_heap.h"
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

/* Six cars on fixed inputs, as the pinned race of the harness tests:
 * full throttle, throttle with steering, braking, a slow car, a
 * handbrake turn and a weaving car. */
void race_inputs(CarHarness &h, uint64_t frame)
{
    const float weave = (frame / 120) % 2 ? 0.08f : -0.08f;
    const bool late = frame % 3600 >= 900;
    h.controls[0] = {0.0f, 1.0f, 0.0f, 0.0f};
    h.controls[1] = {0.05f, 0.8f, 0.0f, 0.0f};
    h.controls[2] = late ? CarHarnessControls{0.0f, 0.0f, 1.0f, 0.0f} : CarHarnessControls{0.0f, 1.0f, 0.0f, 0.0f};
    h.controls[3] = {-0.02f, 0.3f, 0.0f, 0.0f};
    h.controls[4] = late ? CarHarnessControls{0.3f, 0.0f, 0.4f, 1.0f} : CarHarnessControls{0.1f, 0.7f, 0.0f, 0.0f};
    h.controls[5] = {weave, 0.6f, 0.0f, 0.0f};
}

BenchHeapCounts frame_heap[2];
uint64_t frame_count[2];

template <bool NativeFloat> void race_frame(benchmark::State &state)
{
    CarHarness h(6, NativeFloat);
    for (int i = 0; i < 6; i++)
        h.place(i, 12.0f * float(i), 5.0f * float(i % 2), 0.0f);
    uint64_t frame = 0;
    for (; frame < 120; frame++) {
        race_inputs(h, frame);
        h.frame();
    }
    BenchHeapCounts start;
    bench_heap_begin(&start);
    for (auto _ : state) {
        race_inputs(h, frame++);
        h.frame();
    }
    bench_heap_end(&start, &frame_heap[NativeFloat]);
    frame_count[NativeFloat] += uint64_t(state.iterations());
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
    const double budget = 1e6 / 60.0; /* microseconds */
    const struct {
        const char *name;
        int nf;
        double goal;
    } frames[] = {{"BM_RaceFrameExact", 0, 100.0}, {"BM_RaceFrameNativeFloat", 1, 1000.0}};
    for (const auto &f : frames) {
        auto it = reporter.seconds.find(f.name);
        if (it == reporter.seconds.end() || it->second <= 0)
            continue;
        std::printf("frame: %s = %.2f us per car, %.1f x real time for six cars (goal %.0f x)\n", f.name,
                    it->second / 6.0, budget / it->second, f.goal);
        std::printf("ratio: %s / frame_budget_1_60s = %.5f (time; goal at most %.4f)\n", f.name, it->second / budget,
                    1.0 / f.goal);
        if (frame_count[f.nf] > 0)
            std::printf("heap: %s = %llu calls from our code, %llu in all over %llu frames (goal 0)\n", f.name,
                        (unsigned long long)frame_heap[f.nf].ours, (unsigned long long)frame_heap[f.nf].all,
                        (unsigned long long)frame_count[f.nf]);
    }
    benchmark::Shutdown();
    return 0;
}
