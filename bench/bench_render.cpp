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
#include "bench/bench_render_scene.h"
#include "bench/bench_video.h"

#include <benchmark/benchmark.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <vector>

namespace {

enum { BLOCK_FRAMES = 8, WARM_FRAMES = 2 };

Scene scene;

/* ---- the reference: per model and texture one index list ---- */

/* The reference's own program from the renderer's sources, and the
 * locations of what it sets. */
struct Reference {
    std::vector<Material> materials[1 + CARS];
    GLuint program = 0;
    GLint rot, pos, cam, r, u, f, focal, clip, mode, nlights, ldir, lamb, ldif, lspe, lspec_scale, valpha, fade, pass,
        tex, has_tex, texsize, size, wrap, filtering, atest, afunc, aref;
};

Reference reference;

int make_reference_program(void)
{
    Reference &r = reference;
    r.program = video_build_program(render_main_vertex_text, render_main_fragment_text);
    if (!r.program)
        return 0;
    const struct {
        GLint *at;
        const char *name;
    } names[] = {{&r.rot, "u_rot"},       {&r.pos, "u_pos"},           {&r.cam, "u_cam"},         {&r.r, "u_r"},
                 {&r.u, "u_u"},           {&r.f, "u_f"},               {&r.focal, "u_focal"},     {&r.clip, "u_clip"},
                 {&r.mode, "u_mode"},     {&r.nlights, "u_nlights"},   {&r.ldir, "u_ldir"},       {&r.lamb, "u_lamb"},
                 {&r.ldif, "u_ldif"},     {&r.lspe, "u_lspe"},         {&r.lspec_scale, "u_lspec_scale"},
                 {&r.valpha, "u_valpha"}, {&r.fade, "u_fade"},         {&r.pass, "u_pass"},       {&r.tex, "u_tex"},
                 {&r.has_tex, "u_has_tex"}, {&r.texsize, "u_texsize"}, {&r.size, "u_size"},       {&r.wrap, "u_wrap"},
                 {&r.filtering, "u_filtering"}, {&r.atest, "u_atest"}, {&r.afunc, "u_afunc"},     {&r.aref, "u_aref"}};
    for (const auto &n : names)
        *n.at = gl.glGetUniformLocation(r.program, n.name);
    return 1;
}

void make_reference(int slot, GpuModel *g)
{
    make_material_lists(g, 0, &reference.materials[slot]);
}

/* What the renderer sets once per draw, set once per model here too. */
void reference_model_uniforms(const GpuModel *g, const ModelDraw *d)
{
    const Reference &u = reference;
    const SceneLights &l = scene.lights;
    gl.glBindVertexArray(g->vao);
    gl.glUniformMatrix3fv(u.rot, 1, GL_TRUE, d->rot);
    gl.glUniform3fv(u.pos, 1, d->pos);
    gl.glUniform3fv(u.cam, 1, d->cam);
    gl.glUniform3fv(u.r, 1, d->right);
    gl.glUniform3fv(u.u, 1, d->up);
    gl.glUniform3fv(u.f, 1, d->forward);
    float ky = (d->focal_y > 0 ? d->focal_y : d->focal_x) / 224.0f;
    gl.glUniform2f(u.focal, d->focal_x / 320.0f * render_pass.aspect, ky);
    float clip[2];
    render_depth_clip(d->near, d->far, clip);
    gl.glUniform2fv(u.clip, 1, clip);
    gl.glUniform1i(u.mode, 0);
    gl.glUniform1i(u.nlights, l.light_count);
    gl.glUniform3fv(u.ldir, l.light_count, &l.directions[0][0]);
    gl.glUniform3fv(u.lamb, l.light_count, &l.ambients[0][0]);
    gl.glUniform3fv(u.ldif, l.light_count, &l.diffuses[0][0]);
    gl.glUniform3fv(u.lspe, l.light_count, &l.speculars[0][0]);
    gl.glUniform1f(u.lspec_scale, 1.0f);
    gl.glUniform1f(u.valpha, 1.0f);
    gl.glUniform1f(u.fade, 1.0f);
    gl.glUniform1i(u.pass, 1);
    gl.glUniform1i(u.tex, 0);
}

void reference_material(const GpuModel *g, const Material &m)
{
    const Reference &u = reference;
    const GpuTexture *t = m.texture >= 0 ? &g->textures[m.texture] : nullptr;
    gl.kivo_glBindTexture(GL_TEXTURE_2D, t ? t->name : 0);
    gl.glUniform1i(u.has_tex, t != nullptr);
    if (t) {
        gl.glUniform2f(u.texsize, (float)t->tex_width, (float)t->tex_height);
        gl.glUniform2i(u.size, t->width, t->height);
        gl.glUniform2i(u.wrap, t->wrap_s, t->wrap_t);
        gl.glUniform1i(u.filtering, 0);
    }
    render_apply_blend_state(m.state);
    render_apply_depth_test(m.state->state, 1);
    gl.glUniform1i(u.atest, m.state->state[RENDER_STATE_ALPHA_TEST]);
    gl.glUniform1i(u.afunc, m.state->state[RENDER_STATE_ALPHA_FUNC]);
    gl.glUniform1f(u.aref, (float)m.state->state[RENDER_STATE_ALPHA_REF]);
    gl.kivo_glDrawRangeElements(GL_TRIANGLES, 0, (GLuint)(g->vertex_count - 1), m.count, GL_UNSIGNED_INT, nullptr);
}

/* ---- frames ---- */

struct Side {
    double best_ns = 1e30;
    BenchHeapCounts heap = {};
    uint64_t steady = 0;
    uint32_t draws = 0;
};

Side sides[2]; /* ours, the reference */
std::vector<double> reference_blocks; /* the reference's best frame of each block */

template <typename Draw>
void frame(Side *side, uint64_t index, Draw draw)
{
    video_begin_frame();
    video_begin_scene();
    BenchHeapCounts at;
    int steady = index >= WARM_FRAMES;
    if (steady)
        bench_heap_begin(&at);
    uint64_t t0 = thread_cpu_ns();
    render_begin_3d(0, 0, 640, 480, nullptr);
    uint32_t draws = draw();
    render_end_3d();
    double ns = (double)(thread_cpu_ns() - t0);
    if (steady) {
        bench_heap_end(&at, &side->heap);
        side->steady++;
    }
    video_end_scene();
    video_end_frame();
    gl.kivo_glFinish();
    side->draws = draws;
    side->best_ns = ns < side->best_ns ? ns : side->best_ns;
}

uint32_t our_draws(void)
{
    render_draw_model_lit(scene.course, &scene.course_draw, &scene.lights);
    for (int c = 0; c < CARS; c++)
        render_draw_model_lit(scene.cars[c], &scene.car_draws[c], &scene.lights);
    PassStats s;
    return render_get_pass_stats(&s)->draw_calls;
}

uint32_t reference_draws(void)
{
    gl.glUseProgram(reference.program);
    gl.kivo_glActiveTexture(GL_TEXTURE0);
    uint32_t draws = 0;
    GpuModel *models[1 + CARS] = {scene.course};
    const ModelDraw *draws_of[1 + CARS] = {&scene.course_draw};
    for (int c = 0; c < CARS; c++) {
        models[1 + c] = scene.cars[c];
        draws_of[1 + c] = &scene.car_draws[c];
    }
    for (int k = 0; k < 1 + CARS; k++) {
        reference_model_uniforms(models[k], draws_of[k]);
        for (const Material &m : reference.materials[k]) {
            reference_material(models[k], m);
            draws++;
        }
    }
    return draws;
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
    if (!make_reference_program())
        return 0;
    make_reference(0, scene.course);
    for (int c = 0; c < CARS; c++)
        make_reference(1 + c, scene.cars[c]);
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
    /* the two sides in turn, a block of frames each */
    for (auto _ : state) {
        Side ours, theirs;
        for (uint64_t f = 0; f < BLOCK_FRAMES; f++)
            frame(&ours, f, our_draws);
        for (uint64_t f = 0; f < BLOCK_FRAMES; f++)
            frame(&theirs, f, reference_draws);
        Side *both[2] = {&ours, &theirs};
        for (int s = 0; s < 2; s++) {
            Side &sum = sides[s];
            sum.best_ns = both[s]->best_ns < sum.best_ns ? both[s]->best_ns : sum.best_ns;
            sum.heap.ours += both[s]->heap.ours;
            sum.heap.all += both[s]->heap.all;
            sum.heap.thread_faults += both[s]->heap.thread_faults;
            sum.steady += both[s]->steady;
            sum.draws = both[s]->draws;
        }
        reference_blocks.push_back(theirs.best_ns);
        state.SetIterationTime(ours.best_ns * 1e-9);
    }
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
    for (int s = 0; s < 2; s++) {
        const Side &side = sides[s];
        printf("%s: best frame %.3f ms CPU, %u draw calls, %.2f allocations (ours) and %.2f (all) and %.2f thread page "
               "faults per steady frame\n",
               names[s], side.best_ns * 1e-6, side.draws,
               side.steady ? (double)side.heap.ours / (double)side.steady : 0.0,
               side.steady ? (double)side.heap.all / (double)side.steady : 0.0,
               side.steady ? (double)side.heap.thread_faults / (double)side.steady : 0.0);
    }
    if (set_up()) {
        free_scene(&scene);
        video_shutdown();
    }
    return result;
}
