/*
 * bench_render.cpp: CPU time of the submitting thread to draw one race-like
 * frame at 1280 x 720 with the 3D renderer: a generated course of some
 * 10,000 batches over 40 textures (a 100 x 100 grid of ground tiles in
 * 100 groups, with its box tree) and six cars of 300 batches each, seen
 * from a chase camera. The reference is a minimal GL program in the same
 * run and context that draws the same vertex buffers with the same main
 * program: uniforms once per material, one indexed draw per material, no
 * culling. Both sides set the uniforms that depend on the draw once per
 * model. The fastest frame of each side is compared (goal: at most 1.1);
 * the draw calls per frame and the heap allocations and page faults of a
 * steady frame are printed beside it.
 *
 * The two sides take turns in short blocks of frames, so that both meet
 * the same load on a shared machine. Needs a display (run under xvfb-run
 * with Mesa's llvmpipe).
 */
#include "render/render_testing.h"
#include "tools/fixture/fixture.h"

#include "bench/bench_heap.h"
#include "bench/bench_ratio.h"
#include "bench/bench_render_reference.h"
#include "bench/bench_video.h"

#include <benchmark/benchmark.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <vector>

namespace {

Scene scene;

Side sides[2]; /* ours, the reference */
std::vector<double> reference_blocks; /* the reference's best frame of each block */

uint32_t our_draws(void)
{
    render_draw_model_lit(scene.course, &scene.course_draw, &scene.lights);
    for (int c = 0; c < CARS; c++)
        render_draw_model_lit(scene.cars[c], &scene.car_draws[c], &scene.lights);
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
    /* a single-sample scene, as the program's default edge filter draws */
    video_set_antialiasing(1, 2);
    if (!build_scene(&scene))
        return 0;
    if (!make_scene_reference(scene))
        return 0;
    bench_heap_hold_trimming();
    fprintf(stderr, "bench: course %d batches (tree of %u), cars %d batches in all\n", scene.course_batches,
            scene.course->tree.batch_count, scene.car_batches);
    state = 1;
    return 1;
}

void BM_Renderer(benchmark::State &state)
{
    if (!set_up()) {
        state.SkipWithError("no GL context (run under xvfb-run)");
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(bench_block(sides, &reference_blocks, our_draws, true, scene_reference_draws) * 1e-9);
}
BENCHMARK(BM_Renderer)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

/* The reference's frames of the same blocks. */
void BM_Reference(benchmark::State &state)
{
    replay_reference_blocks(state, reference_blocks, set_up(), "runs after BM_Renderer");
}
BENCHMARK(BM_Reference)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    int result = bench_main_with_ratios(argc, argv, {{"BM_Renderer/iterations:6/manual_time", "BM_Reference/iterations:6/manual_time"}});
    const char *names[2] = {"renderer", "reference"};
    for (int s = 0; s < 2; s++)
        side_print(names[s], sides[s]);
    if (set_up()) {
        free_scene(&scene);
        video_shutdown();
    }
    return result;
}
