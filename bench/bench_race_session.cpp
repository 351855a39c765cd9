/*
 * bench_race_session.cpp: the race session on its test disc (six cars on
 * the oval), in both builds, against the work it stands on:
 * - creation against its bytes: inflating CORE.VX8, zeroing 32 MiB and
 *   reading the course files (goal: at most 1.2 times);
 * - loading the course against reading and copying those files (1.1);
 * - one step against the bare lifted race frame of the same race (1.05).
 */
#include "bench/bench_race_disc.h"
#include "bench/bench_ratio.h"
#include "disc/data/disc_data.h"
#include "race/lifted/race_session_state.h"
#include "tests/sim/car/car_test.h"

#include <cstdlib>
#include <memory>

namespace {

// Times making a race session, loading its course and stepping it, each against the file reads,
// copies or bare frame it rests on. The requests come from one shared bench disc and differ only
// in native_float, which must be the same on both sides of a step pair. The course and step
// benchmarks hold a session through Running, which destroys it when it goes out of scope, while
// create makes and destroys one in every timed pass. main pairs the results by name and prints the
// ratios.
void create(benchmark::State &state, int nf)
{
    RaceRequest r = bench().disc.request(6);
    r.native_float = nf;
    char msg[256];
    for (auto _ : state) {
        RaceSession *s = race_session_create(bench().path.c_str(), &r, msg, sizeof msg);
        if (!s) {
            state.SkipWithError(msg);
            break;
        }
        race_session_destroy(s);
    }
}
void BM_Create(benchmark::State &state) { create(state, 0); }
void BM_CreateNativeFloat(benchmark::State &state) { create(state, 1); }

void BM_CreateBytes(benchmark::State &state)
{
    const char *path = bench().path.c_str();
    for (auto _ : state) {
        uint64_t size = 0, n = 0;
        void *file = disc_iso_read_root_file(path, "CORE.VX8", &size);
        uint8_t *image = core_unpack_image(file, size, &n);
        uint8_t *guest = (uint8_t *)calloc(1, GUEST_IMAGE_SIZE);
        // Without this the compiler may remove the calloc and its free, as nothing else uses the
        // block.
        benchmark::DoNotOptimize(guest);
        DiscVolume *volume = disc_open_volume(path, nullptr);
        void *course = disc_read_file(volume, "/crs/" RACE_TEST_COURSE, &size);
        void *lines = disc_read_file(volume, "/crs/" RACE_TEST_COURSE ".ad", &size);
        free(course);
        free(lines);
        disc_close_volume(volume);
        free(guest);
        free(image);
        free(file);
    }
}

struct Running {
    RaceSession *s = nullptr;
    explicit Running(int nf)
    {
        RaceRequest r = bench().disc.request(6);
        r.native_float = nf;
        char msg[256];
        s = race_session_create(bench().path.c_str(), &r, msg, sizeof msg);
    }
    ~Running() { race_session_destroy(s); }
};

void BM_LoadCourse(benchmark::State &state)
{
    Running run(0);
    RaceRequest r = bench().disc.request(6);
    char msg[256];
    // One session takes the course again and again from its own open volume, so neither creating
    // the session nor opening the disc is timed.
    for (auto _ : state)
        if (!race_session_load_course(run.s, run.s->volume, &r, msg, sizeof msg)) {
            state.SkipWithError(msg);
            break;
        }
}

void BM_CourseBytes(benchmark::State &state)
{
    Running run(0);
    for (auto _ : state) {
        uint64_t course_size = 0, lines_size = 0;
        uint8_t *course = (uint8_t *)disc_read_file(run.s->volume, "/crs/" RACE_TEST_COURSE, &course_size);
        uint8_t *lines = (uint8_t *)disc_read_file(run.s->volume, "/crs/" RACE_TEST_COURSE ".ad", &lines_size);
        // The two copies go to fixed places in the guest image, 0x32A00 (207,360) bytes apart; a
        // larger course would have its end overwritten by the lines.
        memcpy(run.s->guest + 0xCCD600u, course, course_size);
        memcpy(run.s->guest + 0xD00000u, lines, lines_size);
        benchmark::ClobberMemory();
        free(course);
        free(lines);
    }
}

/* a fresh race before the leaders finish their lap */
constexpr int kRaceSteps = 5000;

template <typename F> void steps(benchmark::State &state, int nf, F step)
{
    std::unique_ptr<Running> run;
    // Starting at the limit makes the first pass create a race; over 12,000 passes, races are made
    // at passes 0, 5,000 and 10,000.
    int n = kRaceSteps;
    for (auto _ : state) {
        if (n == kRaceSteps) {
            state.PauseTiming();
            // Destroys the old race first, so that two sessions are never held at once; the
            // assignment alone would build the new one before freeing the old.
            run.reset();
            run = std::make_unique<Running>(nf);
            n = 0;
            state.ResumeTiming();
        }
        step(run->s);
        n++;
    }
}
void BM_Step(benchmark::State &state) { steps(state, 0, race_session_step); }
void BM_StepNativeFloat(benchmark::State &state) { steps(state, 1, race_session_step); }
void BM_BareFrame(benchmark::State &state)
{
    steps(state, 0, [](RaceSession *s) {
        // Lives for one frame only, so making and ending it is timed with the frame.
        HostRoundToZero rz;
        sim_race_step(s->race, 0, GUEST_RACE_STACK);
    });
}
void BM_BareFrameNativeFloat(benchmark::State &state)
{
    steps(state, 1, [](RaceSession *s) {
        HostRoundToZero rz;
        sim_race_step_nf(s->race, 0, GUEST_RACE_STACK);
    });
}

} // namespace

BENCHMARK(BM_Create)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateNativeFloat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateBytes)->Unit(benchmark::kMillisecond);
// With no unit set, this pair and the step pairs report nanoseconds. The ratio divides times in
// each benchmark's own unit, so both sides of a pair must share one: 2 ms over 1,000,000 ns would
// print as 0.000, not 2.
BENCHMARK(BM_LoadCourse);
BENCHMARK(BM_CourseBytes);
BENCHMARK(BM_Step);
BENCHMARK(BM_BareFrame);
BENCHMARK(BM_StepNativeFloat);
BENCHMARK(BM_BareFrameNativeFloat);

int main(int argc, char **argv)
{
    return bench_main_with_ratios(argc, argv,
                                  {{"BM_Create", "BM_CreateBytes"},
                                   {"BM_CreateNativeFloat", "BM_CreateBytes"},
                                   {"BM_LoadCourse", "BM_CourseBytes"},
                                   {"BM_Step", "BM_BareFrame"},
                                   {"BM_StepNativeFloat", "BM_BareFrameNativeFloat"}});
}
