/*
 * envfx_smoke.cpp: the smoke set's lists, its random register, emitting a
 * puff from a smoke event, a photo film's records and the frame step.
 */
#include "present/particles/particles_local.h"

#include "platform/host/host.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

/* Emitter of each event kind. */
static const int8_t kind_emitter[ENVFX_EVENT_KINDS] = {0, 0, 1, 2, 3, 4, 5, 0, 0, 0, 0, 0,
                                                       5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
// Indexed by the size class drawn at emission. It scales the event's strength, so one strength
// gives puffs from nearly full down to under a hundredth.
static const float size_factor[8] = {0.995322f, 0.0044077f, 0.118569f, 0.510142f,
                                     0.0352504f, 0.767226f, 0.276326f, 0.941884f};
// Indexed by the same class, but applied at each step to the emitter's spin.
static const float spin_factor[8] = {0.0066115f, 1.0f, 0.726524f, 0.404117f,
                                     0.99552f, 0.177035f, 0.699705f, 0.0528541f};

#define RANDOM_START 0x3fcccccdu /* 1.6 */

// A 23-bit shift register kept in the mantissa of a float: shift left, and feed bit 4 xor bit 22
// into the bottom. From the start value 1.6 the first draws are about 0.2 and 0.4, each close to
// twice the last, modulo 1. A zero mantissa would feed back zero for good, so the state must never
// hold one.
float envfx_random(uint32_t *state)
{
    uint32_t m = *state & 0x7fffffu;
    uint32_t feedback = ((m >> 4) ^ (m >> 22)) & 1u;
    m = ((m << 1) & 0x7fffffu) | feedback;
    *state = 0x3f800000u | m;
    float f;
    memcpy(&f, state, 4);
    return f - 1.0f;
}

/* Puffs 0 .. active - 1 on the active list in order, the rest free. */
static void chain_lists(EnvParticleSet *set, int32_t active)
{
    for (int32_t i = 0; i < ENVFX_PUFFS; i++)
        set->puffs[i].link = i + 1 == active || i + 1 == ENVFX_PUFFS ? -1 : i + 1;
    set->active = active > 0 ? 0 : -1;
    set->free_head = active < ENVFX_PUFFS ? active : -1;
    // Putting back a film's puffs therefore restarts the register as well, unlike the flake set,
    // which keeps its own.
    set->random = RANDOM_START;
}

EnvParticleSet *envfx_create_particle_set(const uint8_t *block, size_t size)
{
    if (!block || size < ENVFX_SMOKE_BLOCK_SIZE || memcmp(block, "Env0", 4) != 0)
        return NULL;
    EnvParticleSet *set = (EnvParticleSet *)calloc(1, sizeof *set);
    if (!set) {
        fprintf(stderr, "particles: out of memory for the smoke set\n");
        return NULL;
    }
    set->block = block;
    chain_lists(set, 0);
    set->fade_near = 120.0f;
    set->fade_span = 102.0f;
    set->fade_far = 153.1f;
    return set;
}

static float signed_byte(uint8_t b) { return (float)(int8_t)b; }

static void puff_from_record(EnvPuff *p, const uint8_t *r)
{
    // The lists are chained before the records are read, so the link has to survive the clearing.
    int32_t link = p->link;
    memset(p, 0, sizeof *p);
    p->link = link;
    // One byte holds three fields: 0xa3 gives class 3 from the low bits, spin sign 1 from bit 5
    // and variant 2 from the top two.
    p->size_class = r[0] & 7;
    p->spin_sign = r[0] >> 5 & 1;
    p->variant = r[0] >> 6;
    p->emitter = r[1];
    p->r = (float)r[2] / 128.0f;
    p->g = (float)r[3] / 128.0f;
    p->b = (float)r[4] / 128.0f;
    p->size = (float)r[6] * 10.0f / 255.0f;
    p->life = (float)r[7] / 255.0f;
    p->opacity = (float)r[8] / 255.0f;
    p->angle = signed_byte(r[9]) * 360.0f / 255.0f;
    p->rise = signed_byte(r[10]) * 2.0f / 127.0f;
    // Low byte first, in 1/256 steps: bytes 0x80 and 0x01 give 384 / 256 = 1.5.
    p->fade = (float)((uint32_t)r[11] | (uint32_t)r[12] << 8) / 256.0f;
    p->growth = signed_byte(r[13]) / 128.0f;
    p->x = envfx_f32(r, 14);
    p->y = envfx_f32(r, 18);
    p->z = envfx_f32(r, 22);
    p->ground = envfx_f32(r, 26);
    float n[3] = {signed_byte(r[30]) / 127.0f, signed_byte(r[31]) / 127.0f, signed_byte(r[32]) / 127.0f};
    // The bytes only approximate a unit normal, so it is scaled again. A zero normal is left as it
    // is, which avoids dividing by zero.
    if (n[0] != 0.0f || n[1] != 0.0f || n[2] != 0.0f) {
        float length = sqrtf(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (float &v : n)
            v /= length;
    }
    p->plane[0] = n[0];
    p->plane[1] = n[1];
    p->plane[2] = n[2];
    // The record has no plane distance; this one makes the plane pass through the puff's own
    // position.
    p->plane[3] = -(n[0] * p->x + n[1] * p->y + n[2] * p->z);
}

int envfx_setup_particle_set(EnvParticleSet *set, const uint8_t *records, int32_t count)
{
    if (!set || count < 0 || count > ENVFX_PUFFS || (!records && count > 0))
        return 0;
    // The step uses the emitter as an array index without checking it, so it is checked here,
    // before anything changes.
    for (int32_t i = 0; i < count; i++)
        if (records[ENVFX_SMOKE_RECORD_SIZE * i + 1] >= ENVFX_EMITTERS)
            return 0;
    int saved = plat_fpu_round_zero();
    chain_lists(set, count);
    for (int32_t i = 0; i < count; i++)
        puff_from_record(&set->puffs[i], records + ENVFX_SMOKE_RECORD_SIZE * i);
    plat_fpu_restore(saved);
    return 1;
}

/* The free head moved to the head of the active list, or else the
 * active puff with the least opacity x life (the first of equals in list
 * order). With no free puff all 256 are on the active list, so the least
 * value is found in array order without following the links; only a tie
 * needs the list to tell which comes first. A NaN at the head is never
 * replaced as the least, so the head is taken. */
static int32_t take_puff(EnvParticleSet *set)
{
    int32_t i = set->free_head;
    if (i >= 0) {
        set->free_head = set->puffs[i].link;
        set->puffs[i].link = set->active;
        set->active = i;
        return i;
    }
    int32_t head = set->active;
    float least = set->puffs[head].opacity * set->puffs[head].life;
    if (least != least)
        return head;
    int32_t weakest = head, ties = 0;
    for (int32_t j = 0; j < ENVFX_PUFFS; j++) {
        float v = set->puffs[j].opacity * set->puffs[j].life;
        if (v < least) {
            least = v;
            weakest = j;
            // A new least starts the count again. The scan meets the head too, so a head that is
            // the sole least ends with a count of 1.
            ties = 1;
        } else if (v == least) {
            ties++;
        }
    }
    if (ties <= 1)
        return weakest;
    for (int32_t j = head; j >= 0; j = set->puffs[j].link)
        if (set->puffs[j].opacity * set->puffs[j].life == least)
            return j;
    return weakest;
}

void envfx_emit_smoke(EnvParticleSet *set, const EnvSmokeEvent *event)
{
    if (!set || !event || event->kind >= ENVFX_EVENT_KINDS)
        return;
    // The kind was checked just above, so the table lookup stays in range. A refusal below comes
    // before the first random draw and leaves the register alone.
    int32_t e = kind_emitter[event->kind];
    /* a NaN opacity or strength emits nothing either */
    if (!(envfx_emitter_f32(set, e, EMIT_OPACITY) >= 0.01f) || !(event->strength > 0.001f))
        return;
    int saved = plat_fpu_round_zero();
    int32_t index = take_puff(set);
    // A puff taken over while active keeps its place in the list, so the code below fills in every
    // field except link.
    EnvPuff *p = &set->puffs[index];

    int32_t c = (int32_t)(envfx_random(&set->random) * 8.0f);
    if (c > 7)
        c = 7;
    // One number drives life, size and opacity: strength 0.5 with class 5 gives about 0.38, so
    // weak puffs are small and fade out sooner.
    float s = event->strength * size_factor[c];
    p->size_class = c;
    p->spin_sign = (int32_t)(event->flags & 1u);
    p->variant = index & 3;
    p->emitter = e;

    float base = envfx_f32(set->block, ENV_SMOKE_BASE);
    // Blends from the block's base at intensity 0 to 1 at intensity 1, so a dim event still keeps
    // some colour.
    float scale = (1.0f - base) * event->intensity + base;
    p->r = scale * envfx_emitter_f32(set, e, EMIT_COLOUR);
    p->g = scale * envfx_emitter_f32(set, e, EMIT_COLOUR + 4);
    p->b = scale * envfx_emitter_f32(set, e, EMIT_COLOUR + 8);

    p->life = s;
    p->size = s * envfx_emitter_f32(set, e, EMIT_SIZE);
    // Runs from the emitter's base opacity at s = 0 to 1 at s = 1.
    p->opacity = (1.0f - s) * envfx_emitter_f32(set, e, EMIT_OPACITY_BASE) + s;

    float r2 = envfx_random(&set->random);
    // Varies the emitter's rise from 0.94 to just under 1.24 times its value.
    p->rise = ((r2 - 0.2f) * 0.3f + 1.0f) * envfx_emitter_f32(set, e, EMIT_RISE);
    p->angle = envfx_random(&set->random) * 360.0f;

    // Unlike its neighbours, this emitter field is a whole number, not a float.
    float spread = (float)envfx_u32(set->block, ENV_EMITTERS + ENV_EMITTER_SIZE * (uint32_t)e + EMIT_FADE_SPREAD);
    float fade = (spread + 0.2f) * envfx_random(&set->random) + 1.0f;
    if (fade > 255.0f)
        fade = 255.0f;
    p->fade = (float)((int32_t)(fade * 256.0f) & 0xffff) / 256.0f; /* fade is 1 .. 255 */

    // The result is dropped, but the draw still moves the register; without it, growth and all
    // later puffs would come out differently.
    envfx_random(&set->random);
    float r5 = envfx_random(&set->random);
    // Lies within about a tenth of 1, cut down to 1/128 steps: the product runs from 115 to 140,
    // so growth is about 0.898 to 1.094.
    p->growth = (float)((int32_t)(((r5 - 0.5f) * 0.2f + 1.0f) * 128.0f) & 255) / 128.0f;

    p->reserved = 0;
    p->x = event->x;
    p->y = event->y;
    p->z = event->z;
    p->plane[0] = event->nx;
    p->plane[1] = event->ny;
    p->plane[2] = event->nz;
    p->plane[3] = event->d;
    // Solves the plane for the height under the emit point: normal (0, 1, 0) with d = -3 gives 3.
    // An upright plane has no such height, so the event's own y is used.
    p->ground = event->ny != 0.0f ? -(event->nz * event->z + event->nx * event->x + event->d) / event->ny : event->y;
    plat_fpu_restore(saved);
}

void envfx_step_smoke(EnvParticleSet *set, float dt)
{
    if (!set || !isfinite(dt))
        return;
    int saved = plat_fpu_round_zero();
    struct {
        float spin, growth, fade, gravity;
    } emitters[ENVFX_EMITTERS];
    // The emitter values are read from the block once per step instead of once for each puff.
    for (int32_t e = 0; e < ENVFX_EMITTERS; e++) {
        emitters[e].spin = envfx_emitter_f32(set, e, EMIT_SPIN);
        emitters[e].growth = envfx_emitter_f32(set, e, EMIT_GROWTH);
        emitters[e].fade = envfx_emitter_f32(set, e, EMIT_FADE);
        emitters[e].gravity = envfx_emitter_f32(set, e, EMIT_GRAVITY);
    }
    int32_t previous = -1;
    for (int32_t i = set->active; i >= 0;) {
        EnvPuff *p = &set->puffs[i];
        int32_t next = p->link;
        const auto &e = emitters[p->emitter];
        // Large puffs turn slower: size 2 halves the rate, while sizes up to 1 all turn at the
        // full one.
        float turn =
            spin_factor[p->size_class & 7] / (p->size > 1.0f ? p->size : 1.0f) * (p->spin_sign ? e.spin : -e.spin);
        p->angle += turn * dt;
        if (p->angle > 360.0f)
            p->angle -= 360.0f;
        else if (p->angle < 0.0f)
            p->angle += 360.0f;
        p->size += dt * e.growth * p->growth;
        p->life -= dt * e.fade * p->fade;
        // The rise changes before it moves the puff, so y already uses the new speed.
        p->rise -= dt * 9.81f * e.gravity;
        p->y += p->rise * dt;
        // A puff ends when its life runs out or its centre sinks about 1.21 sizes below the
        // ground: 2.41 for size 2.
        if (p->life <= 0.0f || p->size * 1.2071068f + p->y < p->ground) {
            if (previous < 0)
                set->active = next;
            else
                set->puffs[previous].link = next;
            // The freed puff goes to the head of the free list, so the next emission takes the one
            // freed last.
            p->link = set->free_head;
            set->free_head = i;
        } else {
            previous = i;
        }
        i = next;
    }
    plat_fpu_restore(saved);
}

int32_t envfx_smoke_mode(const EnvParticleSet *set)
{
    return set ? (int32_t)envfx_u32(set->block, ENV_SMOKE_MODE) : 0;
}
