/*
 * present_view_particles.cpp: the race view's particle members, filled
 * from the course's smoke and flake sets. The sets draw into aligned
 * quads of their own, copied into the view's byte records; a flake quad
 * carries its kind as a float in its last word, where the view reads an
 * integer, so it is handed over as one.
 */
#include "present/present_local.h"

#include "present/particles/particles.h"
#include "render/view/view.h"

#include <stddef.h>
#include <string.h>

namespace {

static_assert(sizeof(EnvQuad) == 96, "the view's quad records are 96 bytes");

const int kSmokeQuads = 3 * ENVFX_PUFFS;

/* the race view draws its particles from one thread into records of its
 * own that are shared the same way; these need no allocation a frame */
EnvQuad smoke_buffer[kSmokeQuads];
EnvQuad flake_buffer[ENVFX_FLAKES];

int smoke_quads(void *, void *system, const float cam[3], const float rows[9], uint8_t *out, int max)
{
    if (!system || !out || max <= 0)
        return 0;
    int32_t n = envfx_draw_smoke((const EnvParticleSet *)system, cam, rows, smoke_buffer,
                                 max < kSmokeQuads ? max : kSmokeQuads);
    memcpy(out, smoke_buffer, sizeof(EnvQuad) * (size_t)n);
    return n;
}

int flake_quads(void *, void *system, const float cam[3], const float rows[9], uint8_t *out, int max)
{
    if (!system || !out || max <= 0)
        return 0;
    int32_t n = envfx_draw_flakes((const EnvEmitterSet *)system, cam, rows, flake_buffer,
                                  max < ENVFX_FLAKES ? max : ENVFX_FLAKES);
    for (int32_t i = 0; i < n; i++) {
        const EnvQuad *q = &flake_buffer[i];
        /* a kind outside 0..7 (none is written) names no texture */
        int32_t kind = q->opacity >= 0.0f && q->opacity <= 7.0f ? (int32_t)q->opacity : -1;
        uint8_t *record = out + sizeof(EnvQuad) * (size_t)i;
        memcpy(record, q, offsetof(EnvQuad, opacity));
        memcpy(record + offsetof(EnvQuad, opacity), &kind, sizeof kind);
    }
    return n;
}

int smoke_kind(void *, void *system) { return system ? envfx_smoke_mode((const EnvParticleSet *)system) : 0; }

} // namespace

void present_fill_view_particle_hooks(ViewPresentHooks *h)
{
    h->envfx_emitter_quads = flake_quads;
    h->envfx_particle_quads = smoke_quads;
    h->envfx_particle_kind = smoke_kind;
}
