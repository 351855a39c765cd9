/*
 * envfx_flakes_draw.cpp: the flying flakes as view-space quads, each lit
 * on the side the camera sees by the block's light 0.
 */
#include "present/particles/particles_local.h"

#include "platform/host/host.h"

#include <math.h>

#define ENV_COLOUR_SCALE 56u
#define ENV_LIGHT0 208u
#define LIGHT_AMBIENT 16u
#define LIGHT_DIFFUSE 32u

static float dot3(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }


// Drops the fraction and caps at full level: 64.9 gives 0.5, and 200 gives 1.
static float colour_level(float v)
{
    int32_t level = plat_trunc_i32(v);
    return (float)(level < 128 ? level : 128) / 128.0f;
}

int32_t envfx_draw_flakes(const EnvEmitterSet *set, const float camera[3], const float basis[9], EnvQuad *out,
                          int32_t capacity)
{
    if (!set || !camera || !basis || !out || capacity <= 0)
        return 0;
    int saved = plat_fpu_round_zero();
    const float *right = basis, *up = basis + 3, *forward = basis + 6;
    float light[3], ambient[3], diffuse[3];
    for (uint32_t j = 0; j < 3; j++) {
        light[j] = envfx_f32(set->block, ENV_LIGHT0 + 4 * j);
        ambient[j] = envfx_f32(set->block, ENV_LIGHT0 + LIGHT_AMBIENT + 4 * j);
        diffuse[j] = envfx_f32(set->block, ENV_LIGHT0 + LIGHT_DIFFUSE + 4 * j);
    }
    float light_length = sqrtf(dot3(light, light));
    // A light without direction would divide by zero; with length 1 the dot product is 0 and just
    // the ambient part remains.
    if (!(light_length > 0.0f))
        light_length = 1.0f;
    float scale = envfx_f32(set->block, ENV_COLOUR_SCALE);
    static const float offsets[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}};
    static const float uv[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};

    int32_t written = 0;
    /* at most the set's 128 flakes, whatever the links say */
    for (int32_t i = set->active, seen = 0; i >= 0 && i < ENVFX_FLAKES && seen < ENVFX_FLAKES && written < capacity;
         i = set->flakes[i].link, seen++) {
        const EnvFlake *f = &set->flakes[i];
        const EnvFlakeKind *k = &set->kinds[f->kind & 7];
        float sn[3], cs[3], m[9];
        envfx_flake_trig(f, sn, cs);
        envfx_euler_rows(sn, cs, m);
        const float *row0 = m, *normal = m + 3, *row2 = m + 6;

        // Dull flakes also catch less direct light: a value of 0 keeps 0.3 of it, a value of 1 all
        // of it.
        float s = dot3(light, normal) / light_length * (f->value * 0.7f + 0.3f);
        float to_flake[3] = {f->position[0] - camera[0], f->position[1] - camera[1], f->position[2] - camera[2]};
        // The normal points away from the camera, so the back is in view and its lighting has the
        // opposite sign.
        if (dot3(to_flake, normal) >= 0.0f)
            s = -s;
        // A side turned from the light gets no direct part. Written as a negated test, it also
        // turns a NaN into 0.
        if (!(s > 0.0f))
            s = 0.0f;

        EnvQuad *q = &out[written++];
        // The block's scale is the light that counts as full: at a scale of 2, a sum of 1 becomes
        // level 64, or 0.5.
        q->r = colour_level((f->value * ambient[0] + s * diffuse[0]) * 128.0f / scale);
        q->g = colour_level((f->value * ambient[1] + s * diffuse[1]) * 128.0f / scale);
        q->b = colour_level((f->value * ambient[2] + s * diffuse[2]) * 128.0f / scale);
        q->opacity = (float)(k->id - 1);
        for (int32_t c = 0; c < 4; c++) {
            float ox = offsets[c][0] * k->width, oy = offsets[c][1] * k->height;
            float d[3];
            // Half a width along row 0 and half a height along row 2 from the centre. Subtracting
            // the camera first lets the three basis rows give view space directly. Nothing is
            // culled, so flakes behind the camera are written too and use up capacity.
            for (int32_t j = 0; j < 3; j++)
                d[j] = f->position[j] + ox * row0[j] + oy * row2[j] - camera[j];
            q->corners[c][0] = dot3(d, right);
            q->corners[c][1] = dot3(d, up);
            q->corners[c][2] = dot3(d, forward);
            q->uv[c][0] = uv[c][0];
            q->uv[c][1] = uv[c][1];
        }
    }
    plat_fpu_restore(saved);
    return written;
}
