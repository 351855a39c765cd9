/*
 * bench_render_shadow.cpp: CPU time of the submitting thread to draw the
 * renderer benchmark's scene (a course of some 10,000 batches and six cars
 * of 300) as casters into a 2048 x 2048 sun shadow map around the cars,
 * daylight on (a map of 128 units). The reference is a minimal GL program
 * in the same run: the same caster program and target, the same casting
 * batches as one index list per model and texture, uniforms once per
 * material, no culling. The fastest pass of each side is compared (goal:
 * at most 1.0) with the draw calls of each beside it.
 *
 * Then whole steady frames with shadow maps, car lamps (24, their shadow
 * atlas) and daylight on (the cloud cache, modern lighting and the
 * linear environment): the heap allocations (ours and all) and the page
 * faults of the submitting thread per frame (goal: none of ours).
 *
 * The two sides take turns in short blocks. Needs a display (run under
 * xvfb-run with Mesa's llvmpipe).
 */
#include "render/render_testing.h"

#include "bench/bench_heap.h"
#include "bench/bench_ratio.h"
#include "bench/bench_render_scene.h"
#include "bench/bench_video.h"

#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>

namespace {

// LAMPS must not exceed 4 * CARS, because set_up() takes lamp i's car as i / 4: lamp 23 belongs to
// car 5, the last one. MAP_SIZE is the viewport the reference uses on the renderer's own map.
enum { BLOCK_FRAMES = 8, WARM_FRAMES = 2, MAP_SIZE = 2048, LAMPS = RENDER_MAX_CAR_LAMPS };

Scene scene;
// Filled in by render_begin_sun_shadow() through its address, first during set_up(). The reference
// borrows its framebuffer and projection, and main() frees it.
ShadowMap *sun_map;
LampShadowAtlas *atlas;
// The middle of the cars: build_scene() puts them at x 497, 500 and 503 and z 392 and 398.
const float focus[3] = {500, 0, 395};
// Unit vector along which the sunlight travels, so its y is negative. It stays zero until set_up()
// fills it, which must come before the first our_pass().
float light_dir[3];
CarLamp lamps[LAMPS];
AssetTexture environment;
// Owns the bytes environment.pixels points at, so it must not be resized or freed while frames are
// drawn.
std::vector<uint8_t> environment_pixels;

/* ---- the reference: one index list per model and texture ---- */

struct Reference {
    // Slot 0 is the course and slot 1 + c is car c. reference_pass() fills its model and draw
    // arrays in the same order.
    std::vector<Material> materials[1 + CARS];
    GLuint program = 0;
    GLint projection, rot, pos, reverse, opacity, image, texsize, texmode, alpha_test, perspective, wrap, region, size;
};

Reference reference;

// Needs a current GL context and a built scene. It returns 0 when the caster program does not
// build.
int make_reference(void)
{
    Reference &r = reference;
    r.program = video_build_program(render_caster_vertex_text, render_caster_fragment_text);
    if (!r.program)
        return 0;
    // Each entry points into the global reference, so the loop below stores the locations in
    // place. A name the linked program does not use gives -1, which glUniform calls ignore.
    const struct {
        GLint *at;
        const char *name;
    } names[] = {{&r.projection, "projection"}, {&r.rot, "rot"},       {&r.pos, "pos"},
                 {&r.reverse, "reverse"},       {&r.opacity, "opacity"}, {&r.image, "image"},
                 {&r.texsize, "texsize"},       {&r.texmode, "texmode"}, {&r.alpha_test, "alpha_test"},
                 {&r.perspective, "perspective"}, {&r.wrap, "wrap"},    {&r.region, "region"},
                 {&r.size, "size"}};
    for (const auto &n : names)
        *n.at = gl.glGetUniformLocation(r.program, n.name);
    make_material_lists(scene.course, 1, &r.materials[0]);
    for (int c = 0; c < CARS; c++)
        make_material_lists(scene.cars[c], 1, &r.materials[1 + c]);
    return 1;
}

/* The target as the renderer's begin leaves it, then every list. */
uint32_t reference_pass(void)
{
    const Reference &r = reference;
    GLint saved = 0;
    // The pass is run inside an open 3D scene, so the binding found here is put back at the end
    // for render_end_3d() and the calls after it.
    gl.kivo_glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &saved);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, sun_map->framebuffer);
    gl.kivo_glViewport(0, 0, MAP_SIZE, MAP_SIZE);
    // glClear obeys the scissor box and the depth mask, so the scissor test goes off and depth
    // writes go on before the clear below.
    gl.kivo_glDisable(GL_SCISSOR_TEST);
    gl.kivo_glDisable(GL_CULL_FACE);
    gl.kivo_glDisable(GL_BLEND);
    gl.kivo_glEnable(GL_DEPTH_TEST);
    // With reversed depth, nearer means greater: the map is cleared to 0 and a larger value wins.
    // Otherwise it is cleared to 1 and a smaller one wins. The comparison, the clear value and the
    // reverse uniform have to change together.
    gl.kivo_glDepthFunc(video_reversed_depth ? GL_GREATER : GL_LESS);
    gl.kivo_glDepthMask(GL_TRUE);
    gl.kivo_glClearColor(1, 1, 1, 0);
    gl.kivo_glClearDepth(video_reversed_depth ? 0.0 : 1.0);
    gl.kivo_glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.glUseProgram(r.program);
    // The matrix our_pass() left in the map, so both sides project the casters alike.
    gl.glUniformMatrix4fv(r.projection, 1, GL_FALSE, sun_map->projection);
    gl.glUniform1f(r.reverse, video_reversed_depth ? 1.0f : 0.0f);
    gl.glUniform1i(r.perspective, 0);
    gl.glUniform1i(r.image, 0);
    gl.glUniform1f(r.opacity, 1.0f);
    gl.kivo_glActiveTexture(GL_TEXTURE0);
    GpuModel *models[1 + CARS] = {scene.course};
    const ModelDraw *draws[1 + CARS] = {&scene.course_draw};
    for (int c = 0; c < CARS; c++) {
        models[1 + c] = scene.cars[c];
        draws[1 + c] = &scene.car_draws[c];
    }
    uint32_t calls = 0;
    for (int k = 0; k < 1 + CARS; k++) {
        const GpuModel *g = models[k];
        // GL_TRUE transposes: rot is stored row by row while GL expects columns. The projection
        // above is passed as stored.
        gl.glUniformMatrix3fv(r.rot, 1, GL_TRUE, draws[k]->rot);
        gl.glUniform3fv(r.pos, 1, draws[k]->pos);
        gl.glBindVertexArray(g->vao);
        for (const Material &m : r.materials[k]) {
            // Texture -1 marks the list of batches without a valid texture index. It binds name 0
            // and gets a zero texmode, and the size uniforms keep their previous values.
            const GpuTexture *t = m.texture >= 0 ? &g->textures[m.texture] : nullptr;
            gl.kivo_glBindTexture(GL_TEXTURE_2D, t ? t->name : 0);
            if (t) {
                gl.glUniform2f(r.texsize, (float)t->tex_width, (float)t->tex_height);
                gl.glUniform2i(r.size, t->width, t->height);
                gl.glUniform2i(r.wrap, t->wrap_s, t->wrap_t);
                gl.glUniform4i(r.texmode, t->color_component, t->function, (GLint)t->native_alpha, 1);
            } else {
                gl.glUniform4i(r.texmode, 0, 0, 0, 0);
            }
            // The alpha test comes from the first batch of the texture and stands for the whole
            // list. The pointer is set for each list kept, since make_material_lists() drops the
            // empty ones.
            const uint8_t *st = m.state->state;
            gl.glUniform4i(r.alpha_test, st[RENDER_STATE_ALPHA_TEST] != 0, st[RENDER_STATE_ALPHA_FUNC] & 7,
                           st[RENDER_STATE_ALPHA_REF], 0);
            gl.kivo_glDrawRangeElements(GL_TRIANGLES, 0, (GLuint)(g->vertex_count - 1), m.count, GL_UNSIGNED_INT, nullptr);
            calls++;
        }
    }
    gl.glBindFramebuffer(GL_FRAMEBUFFER, (GLuint)saved);
    gl.glBindVertexArray(0);
    return calls;
}

// Counts its draw calls as the difference between two readings of the renderer's running
// statistics, so calls made earlier in the frame are left out. It returns 0 without ending the map
// when the map could not be begun.
uint32_t our_pass(void)
{
    PassStats before, after;
    render_get_pass_stats(&before);
    if (!render_begin_sun_shadow(&sun_map, focus, light_dir))
        return 0;
    render_draw_shadow_casters(sun_map, scene.course, &scene.course_draw, 1.0f);
    for (int c = 0; c < CARS; c++)
        render_draw_shadow_casters(sun_map, scene.cars[c], &scene.car_draws[c], 1.0f);
    render_end_shadow_map(sun_map);
    render_get_pass_stats(&after);
    return after.draw_calls - before.draw_calls;
}

/* ---- a whole frame with everything on ---- */

ModelDraw daylight_draw(const ModelDraw &d)
{
    // Works on a copy, so the scene's draws stay as the shadow pass uses them. The sun direction
    // is the light's negated: it points from the ground up to the sun.
    ModelDraw m = d;
    m.daylight = 1;
    m.modern = 1;
    m.sky_seconds = 12.0f;
    m.sun_direction[0] = -light_dir[0], m.sun_direction[1] = -light_dir[1], m.sun_direction[2] = -light_dir[2];
    for (int k = 0; k < 3; k++) {
        m.sun_color[k] = 1.1f;
        m.sky_color[k] = 0.6f + 0.1f * (float)k;
        m.haze_color[k] = 0.7f;
    }
    return m;
}

// Runs the shadow passes first, lamps and then sun, since the models drawn afterwards receive
// them. The lamp list is set before the atlas is begun, and the sun map is made the receiver
// before the course and cars are drawn.
void full_frame(void)
{
    render_begin_3d(0, 0, 640, 480, &environment);
    render_set_car_lamp_list(lamps, LAMPS);
    if (render_begin_lamp_shadows(&atlas)) {
        for (uint32_t i = 0; i < LAMPS; i += 4) {
            // A tile that was not begun is skipped whole, so render_finish_lamp_tile() is paired
            // with a successful begin.
            if (!render_begin_lamp_tile(atlas, i))
                continue;
            for (int c = 0; c < CARS; c++)
                render_draw_lamp_shadow(atlas, scene.cars[c], &scene.car_draws[c]);
            render_finish_lamp_tile(atlas);
        }
        render_end_lamp_shadows(atlas);
    }
    our_pass();
    render_set_shadow_receiver(sun_map);
    // Begins the 3D view again after the map passes, before the visible models are drawn.
    render_begin_3d(0, 0, 640, 480, &environment);
    ModelDraw course = daylight_draw(scene.course_draw);
    course.unlit = 1;
    render_draw_model(scene.course, &course);
    for (int c = 0; c < CARS; c++) {
        ModelDraw car = daylight_draw(scene.car_draws[c]);
        render_draw_model_lit(scene.cars[c], &car, &scene.lights);
    }
    render_end_3d();
}

/* ---- frames ---- */

struct Side {
    // Larger than any real time, so the first pass measured replaces it.
    double best_ns = 1e30;
    uint32_t draws = 0;
};

// Index 0 is the renderer and index 1 the reference, each with its best over the iterations so
// far. main() prints them.
Side sides[2];
// The reference's best time of each block, in nanoseconds, kept for BM_ShadowReference to report.
std::vector<double> reference_blocks;
// Sums over the steady frames; main() divides them by steady_frames.
BenchHeapCounts frame_heap;
uint64_t steady_frames;

// Clocks the pass alone: opening and closing the frame fall outside the two readings. glFinish()
// then waits for the GL work, so that one pass's rendering does not run on into the next one's
// time. The best time is a minimum over passes, while draws is simply the last count.
template <typename Pass>
void timed(Side *side, Pass pass)
{
    video_begin_frame();
    video_begin_scene();
    render_begin_3d(0, 0, 640, 480, nullptr);
    uint64_t t0 = thread_cpu_ns();
    uint32_t draws = pass();
    double ns = (double)(thread_cpu_ns() - t0);
    render_end_3d();
    video_end_scene();
    video_end_frame();
    gl.kivo_glFinish();
    side->draws = draws;
    side->best_ns = ns < side->best_ns ? ns : side->best_ns;
}

int set_up(void)
{
    static int state = 0; /* 0 not tried, 1 ready, -1 failed */
    if (state)
        return state > 0;
    // Marked failed before any work, so each early return below leaves that result and later
    // callers get 0 without a second try.
    state = -1;
    if (!bench_open_video(1280, 720, "1280x720") || !render_init_main_program())
        return 0;
    video_set_antialiasing(1, 2);
    if (!build_scene(&scene))
        return 0;
    render_set_shadow_maps(3);
    render_set_daylight(1, 12, 0);
    render_set_car_lamps(1);
    render_set_night_sky(1);
    render_set_modern_lighting(1);
    const float l[3] = {-0.3f, -0.8f, 0.5f};
    // The length is sqrt(0.09 + 0.64 + 0.25), about 0.99, which gives a light_dir of about
    // (-0.303, -0.808, 0.505).
    float n = sqrtf(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
    for (int k = 0; k < 3; k++)
        light_dir[k] = l[k] / n;
    /* four lamps a car, pointing ahead and behind */
    for (int i = 0; i < LAMPS; i++) {
        // Bit 0 of i picks the side and bit 1 the end of the car. Lamp 6 is on car 1 at (500,
        // 392): bit 0 clear gives x 499.2, bit 1 set gives z 394, pointing along +z with range 60.
        const ModelDraw &d = scene.car_draws[i / 4];
        CarLamp &lamp = lamps[i];
        memset(&lamp, 0, sizeof lamp);
        lamp.position[0] = d.pos[0] + ((i & 1) ? 0.8f : -0.8f);
        lamp.position[1] = 0.6f;
        lamp.position[2] = d.pos[2] + ((i & 2) ? 2.0f : -2.0f);
        lamp.direction[2] = (i & 2) ? 1.0f : -1.0f;
        lamp.range = (i & 2) ? 60.0f : 8.0f;
        lamp.cone_start = (i & 2) ? 0.906f : 0.423f;
        lamp.color[0] = 100, lamp.color[1] = 95, lamp.color[2] = 90;
        lamp.cutoff = (i & 2) ? 0.02f : 0.0f;
    }
    environment_pixels.assign(64 * 64 * 4, 160);
    environment.width = environment.height = environment.used_width = environment.used_height = 64;
    environment.pixels = environment_pixels.data();
    /* the map exists before the reference draws into it */
    video_begin_frame();
    // A pass that reports no draw calls is still accepted if it left a map, as the map is what the
    // reference needs.
    if (!our_pass() && !sun_map)
        return 0;
    video_end_frame();
    if (!make_reference())
        return 0;
    bench_heap_hold_trimming();
    state = 1;
    return 1;
}

// Each iteration runs eight passes of ours and then eight of the reference, so slow changes in the
// machine's speed reach both sides. The time reported is our best pass in seconds: 2,500,000 ns
// becomes 0.0025 and is shown as 2.5 ms.
void BM_ShadowPass(benchmark::State &state)
{
    if (!set_up()) {
        state.SkipWithError("no GL context (run under xvfb-run)");
        return;
    }
    for (auto _ : state) {
        Side ours, theirs;
        for (int f = 0; f < BLOCK_FRAMES; f++)
            timed(&ours, our_pass);
        for (int f = 0; f < BLOCK_FRAMES; f++)
            timed(&theirs, reference_pass);
        sides[0].best_ns = ours.best_ns < sides[0].best_ns ? ours.best_ns : sides[0].best_ns;
        sides[1].best_ns = theirs.best_ns < sides[1].best_ns ? theirs.best_ns : sides[1].best_ns;
        sides[0].draws = ours.draws;
        sides[1].draws = theirs.draws;
        reference_blocks.push_back(theirs.best_ns);
        state.SetIterationTime(ours.best_ns * 1e-9);
    }
}
// The library builds the full name from these settings, so changing the iteration count or manual
// timing means changing the names in main() too.
BENCHMARK(BM_ShadowPass)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

void BM_ShadowReference(benchmark::State &state)
{
    // Benchmarks run in the order they are registered, so the blocks are there by now. If a filter
    // left BM_ShadowPass out, the list is empty and this one is skipped with the message.
    replay_reference_blocks(state, reference_blocks, set_up(), "runs after BM_ShadowPass");
}
BENCHMARK(BM_ShadowReference)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

/* Whole frames with shadow maps, lamps and daylight on. */
void BM_FrameWithEverything(benchmark::State &state)
{
    if (!set_up()) {
        state.SkipWithError("no GL context (run under xvfb-run)");
        return;
    }
    uint64_t index = 0;
    for (auto _ : state) {
        video_begin_frame();
        video_begin_scene();
        BenchHeapCounts at;
        // Frames 0 and 1 warm up and are not counted, so twelve iterations give ten steady frames.
        // The warm frames' times are still reported.
        int steady = index++ >= WARM_FRAMES;
        if (steady)
            bench_heap_begin(&at);
        uint64_t t0 = thread_cpu_ns();
        full_frame();
        double ns = (double)(thread_cpu_ns() - t0);
        if (steady) {
            // Read after the clock, as the begin above is called before it, so the counting is not
            // part of the frame's time.
            bench_heap_end(&at, &frame_heap);
            steady_frames++;
        }
        video_end_scene();
        video_end_frame();
        gl.kivo_glFinish();
        state.SetIterationTime(ns * 1e-9);
    }
}
BENCHMARK(BM_FrameWithEverything)->UseManualTime()->Iterations(12)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    int result = bench_main_with_ratios(argc, argv, {{"BM_ShadowPass/iterations:6/manual_time",
                                                      "BM_ShadowReference/iterations:6/manual_time"}});
    printf("shadow pass: best %.3f ms CPU with %u draw calls; reference %.3f ms CPU with %u draw calls\n",
           sides[0].best_ns * 1e-6, sides[0].draws, sides[1].best_ns * 1e-6, sides[1].draws);
    // When no steady frame ran, dividing by 1 prints zeros instead of dividing by zero.
    double frames = steady_frames ? (double)steady_frames : 1.0;
    printf("frame with shadow maps, lamps and daylight: %.2f allocations (ours) and %.2f (all) and %.2f thread page "
           "faults per steady frame\n",
           (double)frame_heap.ours / frames, (double)frame_heap.all / frames, (double)frame_heap.thread_faults / frames);
    // set_up() returns its earlier result here, or tries now if no benchmark ran. The GL objects
    // are freed before video_shutdown() because deleting them needs the context.
    if (set_up()) {
        render_free_lamp_shadows(atlas);
        render_free_shadow_map(sun_map);
        free_scene(&scene);
        video_shutdown();
    }
    return result;
}
