/*
 * envfx_flakes.cpp: the flake set's plate kinds and lists, throwing a
 * flake from a flake event, a photo film's particle records and the
 * frame step: gravity, drag on the face and the edges, damped tumbling.
 */
#include "present/particles/particles_local.h"

#include "platform/host/host.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#define RANDOM_START 0x3fcccccdu /* 1.6 */
#define TWO_PI 6.2831855f
#define FLAKE_MASS 0.001f
#define GRAVITY 9.81f

/* The plates' sides by kind (square: width and height alike). */
static const float kind_side[ENVFX_FLAKE_KINDS] = {0.12f, 0.13f, 0.14f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f};

// Treats the plate as a thin rectangle: width lies along the first axis, the face normal is the
// second and height lies along the third. Mass and both sides must be above zero, since this
// function divides by the mass and step_flake divides by all three inertias.
void envfx_init_flake_kind(EnvFlakeKind *kind, int32_t id, float mass, float width, float height)
{
    float b = width, c = height;
    kind->id = id;
    kind->mass = mass;
    kind->inverse_mass = 1.0f / mass;
    kind->diagonal = sqrtf(b * b + c * c);
    kind->inertia[0] = mass / 12.0f * (c * c);
    kind->inertia[1] = mass / 12.0f * (b * b + c * c);
    kind->inertia[2] = mass / 12.0f * (b * b);
    // The drag and damping factors are negative, so multiplying them by a speed gives a force
    // against it. A square of side 0.12 gets a face drag of -0.0288 and an edge drag of -0.0024,
    // so it resists moving flat-on twelve times as much as edge-on.
    kind->face_drag = -2.0f * b * c;
    kind->edge_drag = (b + c) * -2.0f * 0.005f;
    kind->damping_x = -2.0f * b * (c * c * c) / 12.0f * 0.015f;
    kind->damping_z = -2.0f * b * (b * b) * c / 12.0f * 0.015f;
    kind->width = b;
    kind->height = c;
}

/* Flakes 0 .. active - 1 on the active list in order, the rest free. */
static void chain_flakes(EnvEmitterSet *set, int32_t active)
{
    // With active = 3 the links run 0, 1, 2, end and 3, 4 .. 127, end: one pass cuts the array
    // into two lists. With 0 the first test never holds and the whole array is one free list.
    for (int32_t i = 0; i < ENVFX_FLAKES; i++)
        set->flakes[i].link = i + 1 == active || i + 1 == ENVFX_FLAKES ? -1 : i + 1;
    set->active = active > 0 ? 0 : -1;
    set->free_head = active < ENVFX_FLAKES ? active : -1;
}

EnvEmitterSet *envfx_create_emitter_set(const uint8_t *block, size_t size)
{
    if (!block || size < ENVFX_FLAKE_BLOCK_SIZE || memcmp(block, "Env0", 4) != 0)
        return NULL;
    EnvEmitterSet *set = (EnvEmitterSet *)calloc(1, sizeof *set);
    if (!set) {
        fprintf(stderr, "particles: out of memory for the flake set\n");
        return NULL;
    }
    int saved = plat_fpu_round_zero();
    set->block = block;
    for (int32_t k = 0; k < ENVFX_FLAKE_KINDS; k++)
        envfx_init_flake_kind(&set->kinds[k], k + 1, FLAKE_MASS, kind_side[k], kind_side[k]);
    chain_flakes(set, 0);
    set->random = RANDOM_START;
    plat_fpu_restore(saved);
    return set;
}

// Takes sines and cosines instead of angles so that the step and the drawing can pass the ones
// kept in the flake. Zero angles give the identity, a plate lying flat with its normal straight
// up.
void envfx_euler_rows(const float s[3], const float c[3], float rows[9])
{
    float s0 = s[0], c0 = c[0], s1 = s[1], c1 = c[1], s2 = s[2], c2 = c[2];
    rows[0] = c2 * c1 - s1 * s2 * s0;
    rows[1] = -s2 * c0;
    rows[2] = c2 * s1 + c1 * s2 * s0;
    rows[3] = s2 * c1 + s1 * c2 * s0;
    rows[4] = c2 * c0;
    rows[5] = s2 * s1 - c1 * c2 * s0;
    rows[6] = -s1 * c0;
    rows[7] = s0;
    rows[8] = c1 * c0;
}

void envfx_euler_matrix(const float angles[3], float rows[9])
{
    const float s[3] = {sinf(angles[0]), sinf(angles[1]), sinf(angles[2])};
    const float c[3] = {cosf(angles[0]), cosf(angles[1]), cosf(angles[2])};
    envfx_euler_rows(s, c, rows);
}

int envfx_setup_emitter_set(EnvEmitterSet *set, const uint8_t *records, int32_t count)
{
    if (!set || count < 0 || count > ENVFX_FLAKES || (!records && count > 0))
        return 0;
    // Every record is checked before the set is touched, so a bad last record still leaves the old
    // flakes as they were.
    for (int32_t i = 0; i < count; i++) {
        const uint8_t *r = records + ENVFX_FLAKE_RECORD_SIZE * i;
        if (r[0] >= ENVFX_FLAKE_KINDS)
            return 0;
        for (uint32_t at = 4; at < 16; at += 4)
            if (!isfinite(envfx_f32(r, at)))
                return 0;
    }
    int saved = plat_fpu_round_zero();
    // Clearing also drops velocity, spin and the turned mark. It must come before chain_flakes,
    // whose links it would otherwise wipe out.
    memset(set->flakes, 0, sizeof set->flakes);
    chain_flakes(set, count);
    for (int32_t i = 0; i < count; i++) {
        const uint8_t *r = records + ENVFX_FLAKE_RECORD_SIZE * i;
        EnvFlake *f = &set->flakes[i];
        f->kind = r[0];
        for (int32_t k = 0; k < 3; k++) {
            // A byte is 1/256 of a turn: 64 gives a quarter turn, about 1.5708, and 255 still
            // stays below a full one.
            f->angles[k] = (float)r[1 + k] * 3.1415925f / 128.0f;
            f->position[k] = envfx_f32(r, 4u + 4u * (uint32_t)k);
        }
        f->value = (float)r[16] / 255.0f;
        // With the rest of the plane zero, the height tested by the step is simply the flake's y.
        f->plane[1] = 1.0f;
    }
    plat_fpu_restore(saved);
    return 1;
}

static int event_finite(const EnvFlakeEvent *event)
{
    // Reads the event as a run of floats starting at x, so each field of EnvFlakeEvent has to stay
    // a float.
    const float *v = &event->x;
    for (size_t i = 0; i < sizeof *event / sizeof(float); i++)
        if (!isfinite(v[i]))
            return 0;
    return 1;
}

void envfx_spawn(EnvEmitterSet *set, const EnvFlakeEvent *event)
{
    if (!set || !event || !event_finite(event))
        return;
    int saved = plat_fpu_round_zero();
    // The speed difference is scaled by 0.5 up to 0.95. Speeds of 10 and 20 give a t from 5 to
    // below 9.5, while a difference of 2 never reaches the limit of 2 below. This draw is used up
    // even when nothing is thrown.
    float t = (event->speed_b - event->speed_a) * (envfx_random(&set->random) * 0.45f + 0.5f);
    if (fabsf(t) < 2.0f || set->free_head < 0) {
        plat_fpu_restore(saved);
        return;
    }
    // Spreads the heading by up to 15 degrees to either side.
    float h = envfx_random(&set->random) * 0.5235988f + event->heading - 0.2617994f;
    float sh = sinf(h), ch = cosf(h);
    // The part of the ground normal that lies along the heading. Together with ny it gives the
    // slope seen in the vertical plane of the throw, which is then scaled to unit length.
    float u = sh * event->nz + ch * event->nx;
    float length = sqrtf(event->ny * event->ny + u * u);
    /* a ground plane without a direction to throw along (a zero normal,
     * or one lying across the heading) throws nothing */
    if (!(length > 0.0f)) {
        plat_fpu_restore(saved);
        return;
    }
    float n = event->ny / length, un = u / length;

    // The flake moves from the free list to the active head only here, after the last early
    // return, so a refused throw leaves both lists alone.
    int32_t index = set->free_head;
    EnvFlake *f = &set->flakes[index];
    set->free_head = f->link;
    f->link = set->active;
    set->active = index;

    // An angle of 65 to 85 degrees with its sign opposite to t. With t = -5 on flat ground and a
    // draw of 0.5, e is 75 degrees: the flake rises at about 4.83 and moves at about 1.29 against
    // the heading, before the thrower's share is added.
    float e = envfx_random(&set->random) * 0.34906584f - 1.4835298f;
    if (t < 0.0f)
        e = -e;
    float se = sinf(e), ce = cosf(e);
    float w = se * un - ce * n;
    float speed = fabsf(t);
    f->velocity[0] = w * ch * speed + 0.85f * event->vx;
    f->velocity[1] = (se * n + ce * un) * speed + 0.85f * event->vy;
    f->velocity[2] = w * sh * speed + 0.85f * event->vz;

    const float at[3] = {event->x, event->y, event->z};
    for (int32_t k = 0; k < 3; k++)
        f->position[k] = at[k] + (envfx_random(&set->random) - 0.5f) * 0.2f;
    const float spin_scale[3] = {20.0f, 8.0f, 20.0f};
    for (int32_t k = 0; k < 3; k++)
        f->spin[k] = (envfx_random(&set->random) - 0.5f) * spin_scale[k];

    int32_t kind = (int32_t)(envfx_random(&set->random) * 8.0f);
    f->kind = kind < 7 ? kind : 7;
    f->plane[0] = event->nx;
    f->plane[1] = event->ny;
    f->plane[2] = event->nz;
    // The kind must be chosen first, as its diagonal lowers the limit: over a unit normal, a plate
    // of side 0.12 sinks about 0.17 below the ground before the step frees it.
    f->plane[3] = event->d + set->kinds[f->kind].diagonal;
    f->value = event->value;
    // A reused slot may still hold its former flake's sines and cosines. They count only while
    // angles equals turned_angles, so new angles put them out of use.
    for (int32_t k = 0; k < 3; k++)
        f->angles[k] = envfx_random(&set->random) * TWO_PI;
    plat_fpu_restore(saved);
}

static float dot3(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Adds or takes off one turn at most, so the result is in range only if a single step turns the
// angle by less than a full turn.
static float wrap_angle(float a)
{
    if (a >= TWO_PI)
        return a - TWO_PI;
    if (a < 0.0f)
        return a + TWO_PI;
    return a;
}

static void step_flake(EnvFlake *f, const EnvFlakeKind *k, float t)
{
    float sn[3], cs[3];
    envfx_flake_trig(f, sn, cs);
    float m[9];
    envfx_euler_rows(sn, cs, m);
    const float *row0 = m, *row1 = m + 3, *row2 = m + 6;
    // The velocity is measured along the plate's own axes, where each drag is a plain factor; the
    // loop below turns the force back into world axes.
    float fx = dot3(row0, f->velocity) * k->edge_drag;
    float fy = dot3(row1, f->velocity) * k->face_drag;
    float fz = dot3(row2, f->velocity) * k->edge_drag;

    float w0 = f->spin[0], w1 = f->spin[1], w2 = f->spin[2];
    const float *I = k->inertia;
    // Euler's equations for a turning rigid body. The results go into locals because each line
    // needs the old spin of the other axes. For square plates I[0] equals I[2], so n1 is just w1.
    float n0 = w0 + ((I[1] - I[2]) * w1 * w2 + w0 * k->damping_x) * t / I[0];
    float n2 = w2 + ((I[0] - I[1]) * w0 * w1 + w2 * k->damping_z) * t / I[2];
    float n1 = w1 + (I[2] - I[0]) * w2 * w0 * t / I[1];

    /* upright on its edge the angles cannot be told apart: they wait */
    if (cs[0] != 0.0f) {
        float q = (sn[2] * w0 - cs[2] * w1) / cs[0];
        f->angles[1] = wrap_angle(f->angles[1] + q * t);
        f->angles[0] = wrap_angle(f->angles[0] - (sn[2] * w1 + cs[2] * w0) * t);
        f->angles[2] = wrap_angle(f->angles[2] - (sn[0] * q + w2) * t);
    }

    for (int32_t j = 0; j < 3; j++) {
        // Position moves by the old velocity, before the force changes it. Falling flat, a plate
        // of side 0.12 settles near a speed of 0.34, where drag equals weight; edge-on it would be
        // about 4.1.
        f->position[j] += f->velocity[j] * t;
        float force = fx * row0[j] + fy * row1[j] + fz * row2[j] - (j == 1 ? k->mass * GRAVITY : 0.0f);
        f->velocity[j] += force * k->inverse_mass * t;
    }
    // This loss is per step, whatever t is, and is the only slowing the spin about the normal
    // gets.
    f->spin[0] = 0.999f * n0;
    f->spin[1] = 0.999f * n1;
    f->spin[2] = 0.999f * n2;

    /* the drawing and the next step turn the flake by the new angles */
    for (int32_t j = 0; j < 3; j++) {
        f->turned_angles[j] = f->angles[j];
        f->turned_sin[j] = sinf(f->angles[j]);
        f->turned_cos[j] = cosf(f->angles[j]);
    }
    f->turned = 1;
}

void envfx_step_emitter_set(EnvEmitterSet *set, float dt)
{
    if (!set || !isfinite(dt))
        return;
    int saved = plat_fpu_round_zero();
    int32_t previous = -1;
    for (int32_t i = set->active; i >= 0;) {
        EnvFlake *f = &set->flakes[i];
        // Taken before the flake can be freed, because freeing overwrites its link with the free
        // list's.
        int32_t next = f->link;
        step_flake(f, &set->kinds[f->kind & 7], dt);
        float height = dot3(f->plane, f->position) + f->plane[3];
        if (height < 0.0f) {
            if (previous < 0)
                set->active = next;
            else
                set->flakes[previous].link = next;
            f->link = set->free_head;
            set->free_head = i;
        } else {
            // Only a flake that stays becomes the previous one, so several freed in a row are all
            // cut out behind the same survivor.
            previous = i;
        }
        i = next;
    }
    plat_fpu_restore(saved);
}
