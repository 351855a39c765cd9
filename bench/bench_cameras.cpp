/*
 * bench_cameras.cpp: one frame of the race cameras following a car with
 * every bank live (the TV camera evaluation, the pre-grid step and the
 * dive cue director filming an orbit) against the exact race frame of
 * six computer cars on the oval, in one run.
 * Goal: the camera frame at most 0.03 of the race frame, with no heap
 * call in a frame.
 */
#include "bench/bench_heap.h"
#include "bench/bench_ratio.h"
#include "present/cameras/cameras.h"
#include "tests/sim/core/manager/race_test.h"
#include "tools/fixture/fixture_dive.h"
#include "tools/fixture/fixture_rep4.h"

#include <cstdlib>
#include <memory>

namespace {

// The stub has to stay declared before the car, whose initializer takes its address. The course
// bytes are a member, so they are still there when the destructor frees the banks opened from
// them.
struct Cameras {
    std::vector<uint8_t> course;
    GridCameraBank *grid = nullptr;
    DiveCameraBank *tv = nullptr;
    DiveCueDirector *cue = nullptr;
    FixtureCourseStub stub;
    DiveCarState car = fixture_dive_car(&stub, 0, 40);
    float along = 0;

    Cameras()
    {
        FixtureRep4 main, pregrid;
        main.lap_length = 1000;
        main.timeline_end = 4000;
        // The 40 records of 100 units fill the timeline to 4,000, four laps of 1,000. The 40
        // points start 25 units apart but are 50 long, so each overlaps the next: point 0 covers 0
        // to 50, point 1 covers 25 to 75.
        for (int i = 0; i < 40; i++) {
            FixtureRep4Record r;
            r.flags = 0x0004;
            r.start = (float)i * 100;
            r.end = (float)(i + 1) * 100;
            r.fov_min = 5;
            r.curves[REP4_EYE_X] = {{0, 20}, {1, 25}};
            r.curves[REP4_EYE_Y] = fixture_rep4_constant(4);
            // The eye moves along z with its record's stretch: for i = 3 it goes from 300 to 400,
            // the same range as start and end.
            r.curves[REP4_EYE_Z] = {{0, (float)i * 100}, {1, (float)i * 100 + 100}};
            r.curves[REP4_FOV] = {{0, 30}, {0.5f, 20}, {1, 35}};
            r.curves[REP4_PITCH_WEIGHT] = fixture_rep4_constant(0.8f);
            r.curves[REP4_HEADING_WEIGHT] = fixture_rep4_constant(0.8f);
            main.records.push_back(r);
            FixtureRep4Point p;
            p.eye[0] = 15;
            p.eye[2] = (float)i * 25;
            p.start = (float)i * 25;
            p.end = (float)i * 25 + 50;
            main.points.push_back(p);
        }
        FixtureRep4Record shot;
        shot.end = 6;
        shot.curves[REP4_EYE_X] = {{0, 0}, {1, 50}};
        shot.curves[REP4_TARGET_Z] = {{0, 10}, {1, 30}};
        shot.curves[REP4_FOV] = {{0, 40}, {1, 60}};
        shot.curves[REP4_ROLL] = {{0, 0}, {1, 5}};
        pregrid.records.push_back(shot);
        course = fixture_course_cameras(main.block(), pregrid.block());
        grid = cam_grid_open(course.data(), course.size());
        tv = cam_dive_open(course.data(), course.size());
        cue = cam_cue_open(course.data(), course.size());
        car.cue_time = 5;
        if (cue) {
            cam_cue_setup_orbit(cue, &car, 1, 5);
            // Set after the orbit setup, so that this value stands whatever the call stored there.
            cue->kind = 3;
        }
    }
    ~Cameras()
    {
        free(grid);
        free(tv);
        free(cue);
    }
    int frame()
    {
        CameraShot shot;
        // 40 units a second at 60 frames a second, about 0.67 a frame, so a lap takes about 1,500
        // frames. Subtracting the lap length instead of setting 0 keeps the overshoot, and the
        // step stays even across the line.
        along += 40.0f / 60.0f;
        if (along >= 1000)
            along -= 1000;
        // The old position has to be saved before the new one is written, and the reference copied
        // after it; in another order the car would seem to stand still or lag a frame.
        memcpy(car.previous_position, car.position, sizeof car.position);
        car.position[2] = along;
        memcpy(car.reference, car.position, sizeof car.position);
        car.lap_distance = along;
        float at[4] = {0, 0, along, cam_dive_unwrap_distance(tv, along, 1)};
        int n = cam_dive_eval(tv, at, &shot);
        n += cam_grid_step(grid, &shot);
        n += cam_cue_step(cue, &car, &shot);
        return n;
    }
};

void BM_CameraFrame(benchmark::State &state)
{
    Cameras c;
    if (!c.grid || !c.tv || !c.cue) {
        state.SkipWithError("camera banks refused");
        return;
    }
    // One frame runs before the count, so that work done only in the first frame is not taken for
    // a cost of every frame.
    c.frame();
    BenchHeapCounts at, heap{};
    bench_heap_begin(&at);
    int n = c.frame();
    bench_heap_end(&at, &heap);
    // The results of the three camera calls are added up and have to make 5; otherwise the
    // benchmark would time a frame in which some bank did less than its work.
    if (n != 2 + 3) {
        state.SkipWithError("a bank produced no shot");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(c.frame());
    // Comes from the single counted frame, not from the timed loop.
    state.counters["allocations"] = (double)heap.ours;
}

/* The exact race frame of six cars, restarted before the leaders finish. */
void BM_RaceFrameExact(benchmark::State &state)
{
    HostRoundToZero rz;
    std::unique_ptr<StepRace> race;
    // Starting at the limit makes the first iteration build the race through the same branch as
    // later restarts.
    int steps = 7000;
    for (auto _ : state) {
        if (steps == 7000) {
            state.PauseTiming();
            // Destroys the old race before the new one is built; the assignment alone would have
            // both alive at once.
            race.reset();
            race = std::make_unique<StepRace>(false);
            // These 400 steps run with the timer paused, so the start of the race is not measured;
            // each race then gives 7,000 timed steps.
            for (int s = 0; s < 400; s++)
                sim_race_step(race->world.race, 0, GUEST_RACE_STACK);
            steps = 0;
            state.ResumeTiming();
        }
        sim_race_step(race->world.race, 0, GUEST_RACE_STACK);
        steps++;
    }
}

} // namespace

BENCHMARK(BM_CameraFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RaceFrameExact)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return bench_main_with_ratios(argc, argv, {{"BM_CameraFrame", "BM_RaceFrameExact"}});
}
