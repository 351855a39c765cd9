/*
 * bench_showroom.cpp: the showroom's software frame of a textured car of
 * 50,000 triangles (a tessellated body of 250 x 100 quads under a 64 x 64
 * texture, lit by the studio's fixed rig) at 1024 x 448, against the GPU
 * pass of the same car on the GL renderer in the same process: Mesa's
 * llvmpipe with one rasteriser thread (LP_NUM_THREADS=1, set before the
 * context opens), the frame finished before the clock stops. Goal: at
 * most 1.0. The heap calls of a steady software frame are printed beside
 * it (goal: none). Needs a display (run under xvfb-run).
 */
#include "models/showroom/showroom_testing.h"
#include "platform/host/host.h"
#include "render/render_testing.h"
#include "tools/fixture/fixture.h"

#include "bench/bench_heap.h"
#include "bench/bench_ratio.h"
#include "bench/bench_video.h"

#include <benchmark/benchmark.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

namespace {

// These give 100 x 250 quads of two triangles each, so 50,000 triangles in all; changing RINGS or
// SEGMENTS changes the load on both renderers.
enum { RINGS = 100, SEGMENTS = 250, TEX = 64 };

// The two vectors own the storage, while texture and model hold plain pointers into them. Once
// build_car has set those pointers, resizing a vector or copying a Car would leave them aimed at
// the wrong memory.
struct Car {
    std::vector<AssetTriangle> triangles;
    std::vector<uint8_t> pixels;
    AssetTexture texture;
    AssetModel model;
};

// Both benchmarks share this state: set_up fills it once, and main releases the room and the
// uploaded model after the runs.
Car car;
Showroom *room;
GpuModel *gpu_car;

/* A point of the body: a rounded box 4.2 long, 1.8 wide, 1.3 high. */
void body_point(float u, float v, float out[3], float normal[3])
{
    // u runs once round the body and v from bottom to top: v = 0 gives b = -pi/2, v = 0.5 the
    // waist, v = 1 gives pi/2.
    float a = u * 2 * 3.14159265f, b = (v - 0.5f) * 3.14159265f;
    float cx = cosf(a), sx = sinf(a), cb = cosf(b), sb = sinf(b);
    // A power below one pushes values towards 1 and so squares off the curve: 0.5 becomes about
    // 0.76. fabsf keeps powf off negative bases, and copysignf puts the side back.
    auto shape = [](float c) { return copysignf(powf(fabsf(c), 0.4f), c); };
    out[0] = 0.9f * shape(cb) * shape(sx);
    out[1] = 0.75f + 0.6f * shape(sb);
    out[2] = 2.1f * shape(cb) * shape(cx);
    // The normal is the unit sphere's at the same angles, not the exact one of the squared-off
    // shape. It needs no scaling, as its squares sum to 1.
    normal[0] = cb * sx;
    normal[1] = sb;
    normal[2] = cb * cx;
}

void build_car(void)
{
    car.triangles.reserve(2 * RINGS * SEGMENTS);
    for (int r = 0; r < RINGS; r++)
        for (int g = 0; g < SEGMENTS; g++) {
            // The four corners go round the quad, and both triangles share the diagonal from 0 to
            // 2. The last segment ends at u = 1, where the body closes on its start.
            float us[4] = {(float)g / SEGMENTS, (float)(g + 1) / SEGMENTS, (float)(g + 1) / SEGMENTS,
                           (float)g / SEGMENTS};
            float vs[4] = {(float)r / RINGS, (float)r / RINGS, (float)(r + 1) / RINGS, (float)(r + 1) / RINGS};
            const int corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
            for (const auto &c : corners) {
                AssetTriangle t;
                // Fields not set below, render states among them, stay zero.
                memset(&t, 0, sizeof t);
                t.texture = 0;
                t.kind = 1;
                t.state[RENDER_STATE_BLEND] = 0x44;
                t.state[RENDER_STATE_FIXED_ALPHA] = 128;
                t.state[RENDER_STATE_DEPTH_WRITE] = 1;
                t.state[RENDER_STATE_DEPTH_TEST] = 1;
                t.state[RENDER_STATE_ALPHA_FUNC] = 1;
                t.state[RENDER_STATE_DEPTH_FUNC] = 2;
                t.state[RENDER_STATE_CULL] = 0;
                for (int k = 0; k < 3; k++) {
                    AssetVertex &v = t.v[k];
                    body_point(us[c[k]], vs[c[k]], v.position, v.normal);
                    // The texture goes four times round the body and once up it.
                    v.uv[0] = us[c[k]] * 4;
                    v.uv[1] = vs[c[k]];
                    for (int i = 0; i < 3; i++) {
                        v.color[i] = 0.8f;
                        v.color1[i] = 0.5f;
                        v.color2[i] = 1.0f;
                    }
                    v.scalar = 24;
                    v.alpha = 1;
                }
                car.triangles.push_back(t);
            }
        }
    car.pixels.resize(TEX * TEX * 4);
    for (int y = 0; y < TEX; y++)
        for (int x = 0; x < TEX; x++) {
            uint8_t *p = &car.pixels[(y * TEX + x) * 4];
            // Red alternates between 180 and 240 in squares of 8 texels. Green peaks at 166 and
            // blue at 93, so no channel wraps in its byte.
            p[0] = (uint8_t)(180 + ((x / 8 + y / 8) % 2) * 60);
            p[1] = (uint8_t)(40 + x * 2);
            p[2] = (uint8_t)(30 + y);
            p[3] = 255;
        }
    memset(&car.texture, 0, sizeof car.texture);
    car.texture.used_width = car.texture.width = TEX;
    car.texture.used_height = car.texture.height = TEX;
    car.texture.pixels = car.pixels.data();
    memset(&car.model, 0, sizeof car.model);
    car.model.triangles = car.triangles.data();
    car.model.triangle_count = car.model.triangle_capacity = (int32_t)car.triangles.size();
    car.model.record_count = 1;
    car.model.textures = &car.texture;
    car.model.texture_count = 1;
}

int set_up(void)
{
    // 0 means not tried, 1 ready and -1 failed. It is set to -1 before the work starts, so after
    // an early return the second benchmark skips at once instead of trying again.
    static int state = 0;
    if (state)
        return state > 0;
    state = -1;
    fixture_set_env("LP_NUM_THREADS", "1");
    if (!bench_open_video(1024, 448, "1024x448") || !render_init_main_program())
        return 0;
    video_set_virtual_screen(1024, 448);
    video_set_fit_width(1);
    video_set_antialiasing(1, 2);
    build_car();
    room = (Showroom *)calloc(1, sizeof(Showroom));
    showroom_reset_camera(room);
    room->screen_width = 1024;
    // The upload gets a copy of the header, so changes to its fields don't reach car.model, which
    // the software frame goes on reading. The arrays behind it are still shared.
    AssetModel m = car.model;
    gpu_car = render_upload_model(&m);
    if (!room || !gpu_car)
        return 0;
    bench_heap_hold_trimming();
    fprintf(stderr, "bench: car of %d triangles\n", car.model.triangle_count);
    state = 1;
    return 1;
}

void software_frame(void)
{
    // The clear is part of the timed frame. The 0.6f must match the value BM_ShowroomGpuPass gives
    // showroom_studio_draw_record, or the two would draw different views.
    showroom_clear_frame(room);
    showroom_raster_model(room, &car.model, 0.6f, SHOWROOM_PASS_BODY);
}

void BM_ShowroomSoftwareFrame(benchmark::State &state)
{
    if (!set_up()) {
        state.SkipWithError("no GL context (run under xvfb-run)");
        return;
    }
    // One frame runs uncounted, so that first-use allocations don't show up in the heap count of
    // the next.
    software_frame();
    BenchHeapCounts at, heap = {};
    bench_heap_begin(&at);
    software_frame();
    bench_heap_end(&at, &heap);
    int filled = 0;
    // Counting pixels with a depth above zero shows how much of the frame the car covered; a count
    // of 0 would mean the timing measured an empty picture.
    for (int i = 0; i < 1024 * SHOWROOM_HEIGHT; i++)
        filled += room->frame_depth[i] > 0;
    for (auto _ : state) {
        uint64_t t0 = plat_now_ns();
        software_frame();
        state.SetIterationTime((double)(plat_now_ns() - t0) / 1e9);
    }
    fprintf(stderr, "bench: software frame: %d pixels of the car; heap calls of a frame: ours %llu, all %llu\n", filled,
            (unsigned long long)heap.ours, (unsigned long long)heap.all);
}

void BM_ShowroomGpuPass(benchmark::State &state)
{
    if (!set_up()) {
        state.SkipWithError("no GL context (run under xvfb-run)");
        return;
    }
    ModelDraw record;
    /* the pass and its finish; the frame's swap and pacing stay outside
     * the clock */
    auto pass = [&]() {
        video_begin_frame();
        video_begin_scene();
        // GL calls may return before their work is done. This finish drains what the frame's
        // opening queued, and the one after the scene makes the clock cover the drawing itself,
        // not just its submission.
        gl.kivo_glFinish();
        uint64_t t0 = plat_now_ns();
        showroom_studio_draw_record(room, 0.6f, &record);
        render_begin_3d(0, 0, 1024, SHOWROOM_HEIGHT, nullptr);
        render_draw_model_lit(gpu_car, &record, nullptr);
        render_end_3d();
        video_end_scene();
        gl.kivo_glFinish();
        uint64_t spent = plat_now_ns() - t0;
        video_end_frame();
        return spent;
    };
    // An untimed first pass keeps one-time costs out of the measured ones.
    pass();
    for (auto _ : state)
        state.SetIterationTime((double)pass() / 1e9);
}

} // namespace

// The fixed count and manual time become part of the reported name, as
// "/iterations:20/manual_time". The pair in main spells these names out, so change both together.
BENCHMARK(BM_ShowroomSoftwareFrame)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();
BENCHMARK(BM_ShowroomGpuPass)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

int main(int argc, char **argv)
{
    int result = bench_main_with_ratios(argc, argv, {{"BM_ShowroomSoftwareFrame/iterations:20/manual_time", "BM_ShowroomGpuPass/iterations:20/manual_time"}});
    // The model goes before the video closes, while its GL context still exists. gpu_car is also
    // the sign that set_up got as far as opening the video; it stays null when a filter leaves
    // both benchmarks out.
    render_free_model(gpu_car);
    free(room);
    if (gpu_car)
        bench_close_video();
    return result;
}
