/*
 * view_test_lights.h: a course of one lit square for the race view's
 * tests: the environment block with its light records, local lights and
 * one light-group list.
 */
#ifndef KIVO_TESTS_RENDER_VIEW_LIGHTS_H
#define KIVO_TESTS_RENDER_VIEW_LIGHTS_H

#include "render/view/view.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_course_env.h"
#include "tools/fixture/fixture_rnw4.h"

#include <gtest/gtest.h>

#include <string.h>

#include <vector>

struct Local {
    uint32_t record;
    float axis[3];
    float position[3];
    float w;
};

/* A light record's fields past the four colour components. */
struct RecordExtra {
    float exponent = 0, cone = 180, c0 = 1, c1 = 0, c2 = 0;
    float shadow[3] = {0, 0, 0};
    float strength = 0;
};

struct LitCourse {
    std::vector<uint8_t> image;
    RunwayView view{};
};

inline FixtureEnv0 directional_env()
{
    FixtureEnv0 env;
    env.flags = 0x5; /* lights 0 and 2 */
    env.level_l = 0.5f;
    for (int r = 0; r < 4; r++)
        for (int j = 0; j < 4; j++)
            for (int k = 0; k < 3; k++)
                env.lights[r][j][k] = 0.1f * float(r + 1) + 0.01f * float(j * 3 + k);
    /* (a, k) pairs: diffuse 2740 / 2748, specular 2752 / 2756, ambient 2760 / 2764 */
    const float shade[8] = {0, 0.2f, 0, 0.6f, 0.1f, 0.9f, 0.3f, 0.7f};
    memcpy(env.shade, shade, sizeof shade);
    env.sun_intensity = 2.5f; /* 2680: the shadow offset length */
    return env;
}

inline void put_f32(std::vector<uint8_t> &b, size_t at, float v)
{
    memcpy(b.data() + at, &v, 4);
}

/* A course of one square (two triangles; vertex 0 starts triangle 0,
 * vertex 1 triangle 1), with the block, local lights and one group list. */
inline LitCourse lit_course(const FixtureEnv0 &env, const std::vector<RecordExtra> &extras, const std::vector<Local> &locals,
                     const std::vector<int16_t> &list, uint16_t per_group, uint16_t groups_on,
                     std::vector<int16_t> vertex_groups, const float global[3])
{
    FixtureRnw4 surface;
    surface.vertices = {{0, 0, 0}, {10, 0, 10}, {10, 0, 0}, {0, 0, 10}};
    surface.triangles = {{0, 2, 3}, {1, 3, 2}};
    surface.light_groups = vertex_groups;
    surface.light_groups_on = groups_on;
    surface.lights_per_group = per_group;
    std::vector<uint8_t> first = fixture_course({}, {}, surface);
    uint32_t rnw4 = first[220] | first[221] << 8 | first[222] << 16 | (uint32_t)first[223] << 24;
    uint32_t locals_at = (uint32_t)first.size(), list_at = locals_at + 32 * (uint32_t)locals.size();
    surface.further = {locals_at - rnw4, list_at - rnw4};
    FixtureBuffer b;
    b.raw(fixture_course({}, {}, surface));
    for (const Local &l : locals) {
        b.u32le(l.record);
        for (float f : l.axis)
            b.f32le(f);
        for (float f : l.position)
            b.f32le(f);
        b.f32le(l.w);
    }
    for (int16_t i : list)
        b.u16le((uint16_t)i);
    b.align(16);
    uint32_t env_at = (uint32_t)b.size();
    std::vector<uint8_t> block = fixture_env0_block(env);
    for (size_t r = 0; r < extras.size(); r++) {
        size_t at = 208 + 128 * r;
        const RecordExtra &e = extras[r];
        put_f32(block, at + 76, e.exponent);
        put_f32(block, at + 80, e.cone);
        put_f32(block, at + 84, e.c0);
        put_f32(block, at + 88, e.c1);
        put_f32(block, at + 92, e.c2);
        for (int k = 0; k < 3; k++)
            put_f32(block, at + 96 + 4 * k, e.shadow[k]);
        put_f32(block, at + 108, e.strength);
        for (int k = 0; k < 3; k++) { /* colours of the records past the first four */
            put_f32(block, at + 16 + 4 * k, 0.5f + 0.01f * float(r));
            put_f32(block, at + 32 + 4 * k, 0.25f + 0.01f * float(r));
            put_f32(block, at + 48 + 4 * k, 0.125f);
        }
    }
    if (block.size() >= 3836)
        for (int k = 0; k < 3; k++)
            put_f32(block, 3824 + 4 * k, global[k]);
    b.raw(block);
    b.put_u32le(128, env_at);
    LitCourse c;
    c.image = b.bytes;
    EXPECT_TRUE(asset_open_runway(&c.view, c.image.data(), c.image.size()));
    return c;
}

/* No global ambient. */
const float kViewNoGlobal[3] = {0, 0, 0};

#endif
