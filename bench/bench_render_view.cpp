/*
 * bench_render_view.cpp: CPU time of the submitting thread to draw one
 * race frame at 1280 x 720 through the race view (view_draw): the
 * renderer benchmark's generated course as the scene's course model and
 * its six cars posed in the player's and five field slots, seen from the
 * same chase camera as a camera override. The reference is the minimal GL
 * program of bench_render_reference.h in the same run and context drawing
 * the same models: one indexed draw per material. The fastest frame of
 * each side is compared (goal: at most 1.2); the draw calls per frame and
 * the heap allocations and page faults of a steady frame are printed
 * beside it. Needs a display (run under xvfb-run with Mesa's llvmpipe).
 */
#include "render/view/view_testing.h"
#include "tools/fixture/fixture.h"

#include "bench/bench_heap.h"
#include "bench/bench_ratio.h"
#include "bench/bench_render_reference.h"
#include "bench/bench_video.h"

#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

namespace {

Scene scene;
RaceView *view = nullptr;
CourseScene *course = nullptr;
CarModel cars[CARS];

Side sides[2]; /* the view, the reference */
std::vector<double> reference_blocks;

/* The course and cars handed to a view as an installed scene of their GPU
 * models, posed and seen as the renderer benchmark sees them. */
int make_view(void)
{
    view = view_create("");
    course = (CourseScene *)calloc(1, sizeof(CourseScene));
    if (!view || !course)
        return 0;
    course->drivers = (DriverSlot *)calloc(VIEW_SLOT_COUNT, sizeof(DriverSlot));
    course->course_lights = scene.lights;
    for (float &f : course->shade_factors)
        f = 1.0f;
    view->scene = course;
    view->course_models[0] = scene.course;
    const char *codes[CARS - 1] = {"b", "c", "d", "e", "f"};
    view_set_field_cars(view, codes, nullptr, CARS - 1);
    for (int c = 0; c < CARS; c++) {
        cars[c].pitch_cosine = 1.0f;
        course->cars[c] = &cars[c];
        view->car_gpu[c].body = scene.cars[c];
        const ModelDraw &d = scene.car_draws[c];
        if (c == 0)
            view_set_player_pose(view, d.pos, d.rot);
        else
            view_set_opponent_pose(view, c - 1, d.pos, d.rot, nullptr);
    }
    const ModelDraw &cam = scene.course_draw;
    float basis[9];
    memcpy(basis, cam.right, sizeof cam.right);
    memcpy(basis + 3, cam.up, sizeof cam.up);
    for (int k = 0; k < 3; k++)
        basis[6 + k] = -cam.forward[k];
    view_set_camera(view, cam.cam, basis, cam.focal_x / 298.666656f, 0.0f, cam.near);
    view_set_far(view, cam.far);
    return course->drivers != nullptr;
}

uint32_t view_draws(void)
{
    view_draw(view);
    PassStats s;
    return render_get_pass_stats(&s)->draw_calls;
}

uint32_t scene_reference_draws(void)
{
    return reference_draws(scene);
}

int set_up(void)
{
    static int state = 0; /* 0 not tried, 1 ready, -1 failed */
    if (state)
        return state > 0;
    state = -1;
    if (!bench_open_video(1280, 720, "1280x720") || !render_init_main_program())
        return 0;
    video_set_antialiasing(1, 2);
    if (!build_scene(&scene) || !make_scene_reference(scene) || !make_view())
        return 0;
    bench_heap_hold_trimming();
    state = 1;
    return 1;
}

void BM_RaceView(benchmark::State &state)
{
    if (!set_up()) {
        state.SkipWithError("no GL context (run under xvfb-run)");
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(bench_block(sides, &reference_blocks, view_draws, false, scene_reference_draws) * 1e-9);
}
BENCHMARK(BM_RaceView)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

void BM_Reference(benchmark::State &state)
{
    replay_reference_blocks(state, reference_blocks, set_up(), "runs after BM_RaceView");
}
BENCHMARK(BM_Reference)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    int result = bench_main_with_ratios(
        argc, argv, {{"BM_RaceView/iterations:6/manual_time", "BM_Reference/iterations:6/manual_time"}});
    const char *names[2] = {"race view", "reference"};
    for (int s = 0; s < 2; s++)
        side_print(names[s], sides[s]);
    if (set_up()) {
        /* the models are the scene's: the view gives them back first */
        view->course_models[0] = nullptr;
        for (CarGpuSet &set : view->car_gpu)
            set.body = nullptr;
        free(course->drivers);
        free(course);
        view->scene = nullptr;
        view_destroy(view);
        free_scene(&scene);
        video_shutdown();
    }
    return result;
}
