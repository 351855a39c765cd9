/*
 * bench_render_reference.h: the minimal GL program the renderer's frame
 * benchmarks measure against, drawing the vertex buffers of the shared
 * scene (bench_render_scene.h) with the renderer's main program: uniforms
 * once per model and material, one indexed draw per material, no culling;
 * and the frame both sides are timed in, with its heap counts.
 */
#ifndef KIVO_BENCH_RENDER_REFERENCE_H
#define KIVO_BENCH_RENDER_REFERENCE_H

#include "render/render_testing.h"

#include "bench/bench_heap.h"
#include "bench/bench_render_scene.h"

#include <stdio.h>

#include <vector>

enum { BLOCK_FRAMES = 8, WARM_FRAMES = 2 };

/* ---- the reference: per model and texture one index list ---- */

/* The reference's own program from the renderer's sources, and the
 * locations of what it sets. */
struct Reference {
    std::vector<Material> materials[1 + CARS];
    GLuint program = 0;
    GLint rot, pos, cam, r, u, f, focal, clip, mode, nlights, ldir, lamb, ldif, lspe, lspec_scale, valpha, fade, pass,
        tex, has_tex, texsize, size, wrap, filtering, atest, afunc, aref;
};

inline Reference reference;

inline int make_reference_program(void)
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

inline void make_reference(int slot, GpuModel *g)
{
    make_material_lists(g, 0, &reference.materials[slot]);
}

/* What the renderer sets once per draw, set once per model here too. */
inline void reference_model_uniforms(const GpuModel *g, const ModelDraw *d, const SceneLights &l)
{
    const Reference &u = reference;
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

inline void reference_material(const GpuModel *g, const Material &m)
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

/* One frame of a side; with pass set the 3D pass is opened around the
 * draw, else the draw opens its own. */
template <typename Draw>
void frame(Side *side, uint64_t index, Draw draw, bool pass = true)
{
    video_begin_frame();
    video_begin_scene();
    BenchHeapCounts at;
    int steady = index >= WARM_FRAMES;
    if (steady)
        bench_heap_begin(&at);
    uint64_t t0 = thread_cpu_ns();
    if (pass)
        render_begin_3d(0, 0, 640, 480, nullptr);
    uint32_t draws = draw();
    if (pass)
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

/* A block's figures added to a side's. */
inline void side_add(Side *sum, const Side &block)
{
    sum->best_ns = block.best_ns < sum->best_ns ? block.best_ns : sum->best_ns;
    sum->heap.ours += block.heap.ours;
    sum->heap.all += block.heap.all;
    sum->heap.thread_faults += block.heap.thread_faults;
    sum->steady += block.steady;
    sum->draws = block.draws;
}

inline void side_print(const char *name, const Side &side)
{
    double steady = side.steady ? (double)side.steady : 1.0;
    printf("%s: best frame %.3f ms CPU, %u draw calls, %.2f allocations (ours) and %.2f (all) and %.2f thread page "
           "faults per steady frame\n",
           name, side.best_ns * 1e-6, side.draws, (double)side.heap.ours / steady, (double)side.heap.all / steady,
           (double)side.heap.thread_faults / steady);
}

/* One block of frames of each side in turn, so that both meet the same
 * load on a shared machine: the figures added to sides (ours, the
 * reference), the reference's best frame kept; ours_pass as frame's pass.
 * Returns our best frame. */
template <typename Ours, typename Theirs>
double bench_block(Side sides[2], std::vector<double> *reference_blocks, Ours ours_draw, bool ours_pass,
                   Theirs theirs_draw)
{
    Side ours, theirs;
    for (uint64_t f = 0; f < BLOCK_FRAMES; f++)
        frame(&ours, f, ours_draw, ours_pass);
    for (uint64_t f = 0; f < BLOCK_FRAMES; f++)
        frame(&theirs, f, theirs_draw);
    side_add(&sides[0], ours);
    side_add(&sides[1], theirs);
    reference_blocks->push_back(theirs.best_ns);
    return ours.best_ns;
}

/* The scene with the reference's draws. */
inline uint32_t reference_draws(const Scene &scene)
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
        reference_model_uniforms(models[k], draws_of[k], scene.lights);
        for (const Material &m : reference.materials[k]) {
            reference_material(models[k], m);
            draws++;
        }
    }
    return draws;
}

/* The reference's lists of the scene's models. */
inline int make_scene_reference(const Scene &scene)
{
    if (!make_reference_program())
        return 0;
    make_reference(0, scene.course);
    for (int c = 0; c < CARS; c++)
        make_reference(1 + c, scene.cars[c]);
    return 1;
}

#endif
