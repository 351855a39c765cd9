/*
 * particles_local.h: the environment block's smoke fields and the small
 * conversions the smoke's emit, step and drawing share.
 */
#ifndef KIVO_PRESENT_PARTICLES_PARTICLES_LOCAL_H
#define KIVO_PRESENT_PARTICLES_PARTICLES_LOCAL_H

#include "present/particles/particles.h"

#include <math.h>
#include <string.h>

/* Offsets in the block. */
#define ENV_FLAGS 16u
#define ENV_SMOKE_FAR 32u
#define ENV_EMITTERS 1232u
#define ENV_EMITTER_SIZE 68u
#define ENV_SMOKE_BASE 2320u
#define ENV_SMOKE_MODE 2328u
#define ENV_FLAG_SMOKE_FADE (1u << 18)

/* Offsets in an emitter record. */
#define EMIT_COLOUR 0u
#define EMIT_OPACITY 12u
#define EMIT_SIZE 16u
#define EMIT_GROWTH 20u
#define EMIT_RISE 24u
#define EMIT_SPIN 28u
#define EMIT_FADE 32u
#define EMIT_GRAVITY 44u
#define EMIT_OPACITY_BASE 48u
#define EMIT_FADE_SPREAD 64u

static inline uint32_t envfx_u32(const uint8_t *block, uint32_t at)
{
    const uint8_t *p = block + at;
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static inline float envfx_f32(const uint8_t *block, uint32_t at)
{
    uint32_t u = envfx_u32(block, at);
    float f;
    memcpy(&f, &u, 4);
    return f;
}

static inline float envfx_emitter_f32(const EnvParticleSet *set, int32_t emitter, uint32_t field)
{
    return envfx_f32(set->block, ENV_EMITTERS + ENV_EMITTER_SIZE * (uint32_t)emitter + field);
}

/* The sines and cosines of a flake's angles, from what the last step kept
 * where the angles have not moved since. */
static inline void envfx_flake_trig(const EnvFlake *f, float s[3], float c[3])
{
    if (f->turned && memcmp(f->turned_angles, f->angles, sizeof f->angles) == 0) {
        memcpy(s, f->turned_sin, sizeof f->turned_sin);
        memcpy(c, f->turned_cos, sizeof f->turned_cos);
        return;
    }
    for (int32_t k = 0; k < 3; k++) {
        s[k] = sinf(f->angles[k]);
        c[k] = cosf(f->angles[k]);
    }
}

/* The rows of the orientation from the angles' sines and cosines. */
void envfx_euler_rows(const float s[3], const float c[3], float rows[9]);

#endif
