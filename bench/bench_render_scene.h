/*
 * bench_render_scene.h: the race-like scene the renderer's benchmarks
 * draw: a generated course of some 10,000 batches over 40 textures (a
 * 100 x 100 grid of ground tiles in 100 groups, with its box tree) and six
 * cars of 300 batches each (eight textures in turn, every fifth blended,
 * every seventh alpha-tested), seen from a chase camera; and the CPU time
 * of the submitting thread the benchmarks measure.
 */
#ifndef KIVO_BENCH_RENDER_SCENE_H
#define KIVO_BENCH_RENDER_SCENE_H

#include "bench/bench_thread_cpu.h"
#include "platform/video.h"
#include "render/render.h"

#include <benchmark/benchmark.h>

#include <math.h>
#include <stdint.h>
#include <string.h>
#include <time.h>

#include <vector>

enum { GRID = 100, COURSE_TEXTURES = 40, CARS = 6, CAR_BATCHES = 300, CAR_TEXTURES = 8 };


/* ---- the scene ---- */

struct Built {
    std::vector<AssetTriangle> triangles;
    std::vector<AssetTexture> textures;
    std::vector<std::vector<uint8_t>> pixels;
};

inline void add_textures(Built &b, int count, uint32_t seed)
{
    for (int t = 0; t < count; t++) {
        std::vector<uint8_t> px(64 * 64 * 4);
        for (size_t i = 0; i < px.size(); i++)
            px[i] = (uint8_t)((i * 37 + (size_t)t * 91 + seed) >> 2);
        b.pixels.push_back(std::move(px));
    }
    for (int t = 0; t < count; t++) {
        AssetTexture tex = {};
        tex.used_width = tex.used_height = tex.width = tex.height = 64;
        tex.pixels = b.pixels[(size_t)t].data();
        tex.mag_filter = tex.min_filter = 1;
        b.textures.push_back(tex);
    }
}

inline void add_quad(Built &b, const float p[4][3], int texture, uint16_t group, uint8_t blend, uint8_t alpha_ref)
{
    const int corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto &tri : corners) {
        AssetTriangle t;
        memset(&t, 0, sizeof t);
        for (int c = 0; c < 3; c++) {
            AssetVertex &v = t.v[c];
            memcpy(v.position, p[tri[c]], sizeof v.position);
            memcpy(v.uv, uv[tri[c]], sizeof v.uv);
            v.color[0] = v.color[1] = v.color[2] = 1.0f;
            v.color1[0] = v.color1[1] = v.color1[2] = 1.0f;
            v.normal[1] = 1.0f;
            v.scalar = 16.0f;
            v.alpha = 1.0f;
        }
        t.texture = texture;
        t.kind = 1;
        t.tag = blend;
        t.record = group;
        t.state[4] = 0x44;
        t.state[5] = 128;
        t.state[6] = 1;
        t.state[7] = 1;
        t.state[8] = alpha_ref != 0;
        t.state[9] = 6;
        t.state[10] = alpha_ref;
        t.state[14] = 2;
        b.triangles.push_back(t);
    }
}

/* 100 x 100 tiles of 10 x 10 units, each of four quads, a texture per tile
 * from a hash: runs of one texture share a batch. Group = tile row. */
inline GpuModel *make_course(int *batches)
{
    Built b;
    add_textures(b, COURSE_TEXTURES, 3);
    for (int z = 0; z < GRID; z++)
        for (int x = 0; x < GRID; x++) {
            uint32_t h = (uint32_t)x * 73856093u ^ (uint32_t)z * 19349663u;
            int texture = (int)(h % COURSE_TEXTURES);
            for (int q = 0; q < 4; q++) {
                float x0 = (float)x * 10 + (float)(q & 1) * 5, z0 = (float)z * 10 + (float)(q >> 1) * 5;
                float y = sinf((float)x * 0.3f) * 0.5f + cosf((float)z * 0.2f) * 0.5f;
                const float p[4][3] = {{x0, y, z0}, {x0 + 5, y, z0}, {x0 + 5, y, z0 + 5}, {x0, y, z0 + 5}};
                add_quad(b, p, texture, (uint16_t)z, 0, 0);
            }
        }
    AssetModel m = {};
    m.triangles = b.triangles.data();
    m.triangle_count = m.triangle_capacity = (int32_t)b.triangles.size();
    m.record_count = GRID;
    m.textures = b.textures.data();
    m.texture_count = (int32_t)b.textures.size();
    GpuModel *g = render_upload_model(&m);
    *batches = g ? g->batch_count : 0;
    return g;
}

/* A car: 300 small panels on a 2 x 1 x 4 box, each its own batch (eight
 * textures in turn, every fifth blended, every seventh alpha-tested). */
inline GpuModel *make_car(GpuModel *share, int *batches)
{
    Built b;
    add_textures(b, CAR_TEXTURES, 11);
    for (int i = 0; i < CAR_BATCHES; i++) {
        float u = (float)(i % 20) * 0.1f - 1.0f, v = (float)(i / 20) * 0.25f;
        const float p[4][3] = {{u, 0.2f + 0.05f * (float)(i % 3), v}, {u + 0.1f, 0.2f, v}, {u + 0.1f, 1.0f, v + 0.25f},
                               {u, 1.0f, v + 0.25f}};
        add_quad(b, p, i % CAR_TEXTURES, 0, (uint8_t)(i % 5 == 0), (uint8_t)(i % 7 == 0 ? 16 : 0));
    }
    AssetModel m = {};
    m.triangles = b.triangles.data();
    m.triangle_count = m.triangle_capacity = (int32_t)b.triangles.size();
    m.record_count = 1;
    m.textures = b.textures.data();
    m.texture_count = (int32_t)b.textures.size();
    GpuModel *g = render_upload_model_shared(&m, share);
    *batches = g ? g->batch_count : 0;
    return g;
}

inline ModelDraw chase_camera()
{
    ModelDraw d = {};
    d.rot[0] = d.rot[4] = d.rot[8] = 1.0f;
    d.cam[0] = 500, d.cam[1] = 6, d.cam[2] = 380;
    /* along +z, eight degrees down */
    float c = cosf(0.14f), s = sinf(0.14f);
    d.right[0] = 1;
    d.up[1] = c, d.up[2] = s;
    d.forward[1] = -s, d.forward[2] = c;
    d.focal_x = 240.0f;
    d.near = 0.5f;
    d.far = 3000.0f;
    return d;
}

struct Scene {
    GpuModel *course = nullptr;
    GpuModel *cars[CARS] = {};
    ModelDraw course_draw, car_draws[CARS];
    SceneLights lights;
    int course_batches = 0, car_batches = 0;
};


/* The course and six cars of one material set, placed before the chase
 * camera and lit by two lights; 0 when the course could not be uploaded. */
inline int build_scene(Scene *scene)
{
    scene->course = make_course(&scene->course_batches);
    int batches = 0;
    for (int c = 0; c < CARS; c++) {
        scene->cars[c] = make_car(c ? scene->cars[0] : nullptr, &batches);
        scene->car_batches += batches;
    }
    if (!scene->course)
        return 0;
    scene->course_draw = chase_camera();
    for (int c = 0; c < CARS; c++) {
        scene->car_draws[c] = scene->course_draw;
        scene->car_draws[c].pos[0] = 497.0f + (float)(c % 3) * 3.0f;
        scene->car_draws[c].pos[2] = 392.0f + (float)(c / 3) * 6.0f;
    }
    scene->lights.light_count = 2;
    const float d0[3] = {0.3f, 0.9f, 0.3f}, d1[3] = {-0.5f, 0.5f, -0.7f};
    memcpy(scene->lights.directions[0], d0, sizeof d0);
    memcpy(scene->lights.directions[1], d1, sizeof d1);
    for (int l = 0; l < 2; l++)
        for (int k = 0; k < 3; k++) {
            scene->lights.ambients[l][k] = 0.2f;
            scene->lights.diffuses[l][k] = 0.7f;
            scene->lights.speculars[l][k] = 0.2f;
        }
    return 1;
}

inline void free_scene(Scene *scene)
{
    for (int c = 0; c < CARS; c++)
        render_free_model(scene->cars[c]);
    render_free_model(scene->course);
}

/* ---- a minimal program's draws: one index list per model and texture ---- */

struct Material {
    GLuint ibo = 0;
    GLsizei count = 0;
    int texture = -1;
    const GpuBatch *state = nullptr; /* the first batch of the texture */
};

/* The batches of a model (with casters_only, those a shadow map draws:
 * neither the reflective layer nor blended without an alpha test) as one
 * index list per texture. */
inline void make_material_lists(const GpuModel *g, int casters_only, std::vector<Material> *out)
{
    std::vector<std::vector<uint32_t>> lists((size_t)g->texture_count + 1);
    std::vector<const GpuBatch *> states(lists.size());
    for (int32_t i = 0; i < g->batch_count; i++) {
        const GpuBatch *b = &g->batches[i];
        if (casters_only && (b->reflective || (b->blend && !b->state[RENDER_STATE_ALPHA_TEST])))
            continue;
        size_t k = b->texture >= 0 && b->texture < g->texture_count ? (size_t)b->texture : lists.size() - 1;
        for (int32_t v = 0; v < b->count; v++)
            lists[k].push_back((uint32_t)(b->first + v));
        if (!states[k])
            states[k] = b;
    }
    for (size_t k = 0; k < lists.size(); k++) {
        if (lists[k].empty())
            continue;
        Material m;
        gl.glGenBuffers(1, &m.ibo);
        gl.glBindVertexArray(g->vao);
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(lists[k].size() * 4), lists[k].data(), GL_STATIC_DRAW);
        gl.glBindVertexArray(0);
        m.count = (GLsizei)lists[k].size();
        m.texture = k < (size_t)g->texture_count ? (int)k : -1;
        m.state = states[k];
        out->push_back(m);
    }
}

/* The reference's best frames of the blocks its measured side took
 * turns with, one an iteration. */
inline void replay_reference_blocks(benchmark::State &state, const std::vector<double> &blocks, int ready,
                                    const char *after)
{
    if (!ready || blocks.empty()) {
        state.SkipWithError(after);
        return;
    }
    size_t k = 0;
    for (auto _ : state)
        state.SetIterationTime(blocks[k++ % blocks.size()] * 1e-9);
}

#endif
