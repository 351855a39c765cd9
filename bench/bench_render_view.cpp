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
 * beside it. In the same run the frame with the view's effects at their
 * defaults (car shadows cast along a sun, reflections folded on the GPU
 * from the course, the cars' lamps lighting the scene) is compared with the same frame without them (goal:
 * at most 1.25, no face read-back), and the CPU reflection fold at faces
 * 128, 256 and 512 with glReadPixels of the same bytes (goal: at most 2).
 * Needs a display (run under xvfb-run with Mesa's llvmpipe).
 */
#include "render/view/view_testing.h"
#include "platform/host/host.h"
#include "tools/fixture/fixture.h"

#include "bench/bench_heap.h"
#include "bench/bench_ratio.h"
#include "bench/bench_render_reference.h"
#include "bench/bench_video.h"
#include "bench/bench_view_scene.h"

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
Side effect_sides[2]; /* with the effects, without */
std::vector<double> plain_blocks;
const int FOLD_FACES[3] = {128, 256, 512};
std::vector<double> readback_ns[3];

/* The course and cars handed to a view as an installed scene of their GPU
 * models, posed and seen as the renderer benchmark sees them. */
int make_view(void)
{
    view = view_create("");
    course = view ? bench_view_install(view, scene) : nullptr;
    if (!course)
        return 0;
    const char *codes[CARS - 1] = {"b", "c", "d", "e", "f"};
    view_set_field_cars(view, codes, nullptr, CARS - 1);
    for (int c = 0; c < CARS; c++) {
        cars[c].pitch_cosine = 1.0f;
        course->cars[c] = &cars[c];
        /* two headlights at the front, two rear lamps at the back */
        course->car_lamp_counts[c] = 4;
        for (int i = 0; i < 4; i++) {
            CarLampSpot &s = course->car_lamps[c][i];
            s.kind = i / 2;
            s.position[0] = (i % 2) ? 0.7f : -0.7f;
            s.position[1] = 0.6f;
            s.position[2] = s.kind ? 2.0f : -2.0f;
            s.direction[2] = s.kind ? 1.0f : -1.0f;
            s.colour[0] = 1.0f;
            s.colour[1] = s.kind ? 0.015f : 0.9f;
            s.colour[2] = s.kind ? 0.005f : 0.75f;
        }
        view->car_gpu[c].body = scene.cars[c];
        const ModelDraw &d = scene.car_draws[c];
        if (c == 0)
            view_set_player_pose(view, d.pos, d.rot);
        else
            view_set_opponent_pose(view, c - 1, d.pos, d.rot, nullptr);
    }
    bench_view_chase_camera(view, scene, 0.0f);
    return 1;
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

/* The effects on or off in daylight: car shadows along the course's sun,
 * the course drawn into the reflection faces, and the cars' lamps lighting
 * the scene (every car braking, so that its rear lamps glow by day). */
void set_effects(int on)
{
    render_set_modern_lighting(1);
    render_set_daylight(1, 12, 0);
    render_set_car_shadows(on);
    render_set_car_lamps(on);
    for (int c = 0; c < CARS; c++)
        course->drivers[c].brake_lamps = on;
    render_set_visibility_options(1, 1);
    view->course_models[2] = on ? scene.course : nullptr;
}

uint32_t effects_draws(void)
{
    set_effects(1);
    return view_draws();
}

uint32_t plain_draws(void)
{
    set_effects(0);
    return view_draws();
}

/* The six faces of one reflection with a ramp in each. */
std::vector<uint8_t> fold_faces(int face)
{
    std::vector<uint8_t> faces((size_t)face * face * 24);
    for (size_t i = 0; i < faces.size(); i++)
        faces[i] = (uint8_t)(i * 7 + i / 4096);
    return faces;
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
    course->sun_on = 1;
    course->sun_vector[0] = 0.4f;
    course->sun_vector[1] = -1.0f;
    course->sun_alpha = 0.5f;
    course->shade_pair[0] = 1.0f;
    for (CarGpuSet &set : view->car_gpu)
        set.shadow_strength = 1.0f;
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

/* Blocks of frames with the effects and without, in turn. */
void BM_RaceViewEffects(benchmark::State &state)
{
    if (!set_up()) {
        state.SkipWithError("no GL context (run under xvfb-run)");
        return;
    }
    for (auto _ : state) {
        Side on, off;
        for (uint64_t f = 0; f < BLOCK_FRAMES; f++)
            frame(&on, f, effects_draws, false);
        for (uint64_t f = 0; f < BLOCK_FRAMES; f++)
            frame(&off, f, plain_draws, false);
        side_add(&effect_sides[0], on);
        side_add(&effect_sides[1], off);
        plain_blocks.push_back(off.best_ns);
        state.SetIterationTime(on.best_ns * 1e-9);
    }
}
BENCHMARK(BM_RaceViewEffects)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

void BM_RaceViewPlain(benchmark::State &state)
{
    replay_reference_blocks(state, plain_blocks, set_up(), "runs after BM_RaceViewEffects");
}
BENCHMARK(BM_RaceViewPlain)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

/* The CPU fold of one map against reading the same bytes back. */
void BM_CpuFold(benchmark::State &state)
{
    int which = (int)state.range(0), face = FOLD_FACES[which];
    if (!set_up()) {
        state.SkipWithError("no GL context (run under xvfb-run)");
        return;
    }
    std::vector<uint8_t> faces = fold_faces(face), map((size_t)face * face * 4);
    const float right[3] = {1, 0, 0}, up[3] = {0, 1, 0}, forward[3] = {0.3f, -0.2f, 0.93f};
    for (auto _ : state) {
        uint64_t t0 = plat_now_ns();
        view_fold_reflection(faces.data(), face, right, up, forward, map.data());
        state.SetIterationTime((double)(plat_now_ns() - t0) * 1e-9);
        benchmark::DoNotOptimize(map.data());
        /* the read-back of a map of the same size, timed to the bytes' arrival */
        if (!render_begin_face(face))
            continue;
        uint64_t t1 = plat_now_ns();
        render_end_face(map.data());
        readback_ns[which].push_back((double)(plat_now_ns() - t1));
    }
}
BENCHMARK(BM_CpuFold)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

void BM_ReadPixels(benchmark::State &state)
{
    replay_reference_blocks(state, readback_ns[state.range(0)], set_up(), "runs after BM_CpuFold");
}
BENCHMARK(BM_ReadPixels)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    int result = bench_main_with_ratios(
        argc, argv,
        {{"BM_RaceView/iterations:6/manual_time", "BM_Reference/iterations:6/manual_time"},
         {"BM_RaceViewEffects/iterations:6/manual_time", "BM_RaceViewPlain/iterations:6/manual_time"},
         {"BM_CpuFold/0/iterations:6/manual_time", "BM_ReadPixels/0/iterations:6/manual_time"},
         {"BM_CpuFold/1/iterations:6/manual_time", "BM_ReadPixels/1/iterations:6/manual_time"},
         {"BM_CpuFold/2/iterations:6/manual_time", "BM_ReadPixels/2/iterations:6/manual_time"}});
    const char *names[2] = {"race view", "reference"};
    for (int s = 0; s < 2; s++)
        side_print(names[s], sides[s]);
    const char *effect_names[2] = {"race view with effects", "race view without effects"};
    for (int s = 0; s < 2; s++)
        side_print(effect_names[s], effect_sides[s]);
    if (view)
        printf("race view with effects: reflections on the %s path, %s face read-back\n",
               view->reflection_faces ? "CPU" : "GPU", view->reflection_faces ? "a" : "no");
    if (set_up()) {
        bench_view_release(view, course);
        free_scene(&scene);
        video_shutdown();
    }
    return result;
}
