/*
 * envfx_draw.cpp: the smoke's live puffs as view-space quads, sorted by
 * depth, faded, and a small puff clipped against its ground plane.
 */
#include "present/particles/particles_local.h"

#include "platform/host/host.h"

#include <math.h>

#define COLOUR_TOP 1.9921875f /* 255 / 128 */
#define DEG_TO_RAD (3.14159265f / 180.0f)

typedef struct KeptPuff {
    int32_t index;
    float x, y, depth;
} KeptPuff;

/* A kept puff's depth key and its place among the kept. */
typedef struct DepthOrder {
    uint32_t key;
    int32_t at;
} DepthOrder;

typedef struct ClipVertex {
    float p[3], uv[2];
} ClipVertex;

static float dot3(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

int envfx_compare_depth(float a, float b) { return a < b ? -1 : a > b ? 1 : 0; }

/* The depth as a key whose unsigned order is the float order (the sign
 * bit set on positives, every bit flipped on negatives). Kept depths lie
 * below -0.01, so neither a zero nor a NaN reaches it. */
static uint32_t depth_key(float depth)
{
    uint32_t u;
    memcpy(&u, &depth, 4);
    return u & 0x80000000u ? ~u : u | 0x80000000u;
}

/* A stable sort of the kept puffs by depth (the same order of equal
 * depths on every platform, which a library sort does not promise): a
 * byte-wise radix sort of (key, place) pairs through a scratch of the same
 * size, skipping a byte all keys share. */
static void sort_by_depth(DepthOrder *order, DepthOrder *scratch, int32_t count)
{
    if (count < 2)
        return;
    uint32_t counts[4][256];
    memset(counts, 0, sizeof counts);
    for (int32_t i = 0; i < count; i++)
        for (int32_t b = 0; b < 4; b++)
            counts[b][order[i].key >> 8 * b & 255u]++;
    DepthOrder *from = order, *to = scratch;
    uint32_t first = order[0].key;
    for (int32_t b = 0; b < 4; b++) {
        uint32_t *c = counts[b];
        if (c[first >> 8 * b & 255u] == (uint32_t)count)
            continue;
        uint32_t at = 0;
        for (int32_t v = 0; v < 256; v++) {
            uint32_t n = c[v];
            c[v] = at;
            at += n;
        }
        for (int32_t i = 0; i < count; i++)
            to[c[from[i].key >> 8 * b & 255u]++] = from[i];
        DepthOrder *t = from;
        from = to;
        to = t;
    }
    if (from != order)
        memcpy(order, from, sizeof *order * (size_t)count);
}

static void set_quad_colour(EnvQuad *q, const EnvPuff *p, float opacity)
{
    q->r = p->r < COLOUR_TOP ? p->r : COLOUR_TOP;
    q->g = p->g < COLOUR_TOP ? p->g : COLOUR_TOP;
    q->b = p->b < COLOUR_TOP ? p->b : COLOUR_TOP;
    q->opacity = opacity;
}

/* The polygon 0, 1, 3, 2 of the quad at out[0] cut to the side of the
 * plane (view space) at or above it, as a fan of triangles from out[0]
 * on; the quad stays as it is when the camera is below the ground or no
 * corner or every corner is below. Returns the records written. */
static int32_t clip_quad(EnvQuad *out, const float normal[3], float d, int32_t room)
{
    static const int32_t order[4] = {0, 1, 3, 2};
    float distance[4];
    int32_t below = 0;
    for (int32_t i = 0; i < 4; i++) {
        distance[i] = dot3(normal, out->corners[order[i]]) + d;
        below += distance[i] < 0.0f;
    }
    if (d < 0.0f || below == 0 || below == 4)
        return 1;
    const EnvQuad whole = *out;
    const EnvQuad *quad = &whole;
    ClipVertex v[5];
    int32_t n = 0;
    for (int32_t i = 0; i < 4; i++) {
        int32_t a = order[i], b = order[(i + 1) & 3];
        float da = distance[i], db = distance[(i + 1) & 3];
        if (da >= 0.0f) {
            memcpy(v[n].p, quad->corners[a], sizeof v[n].p);
            memcpy(v[n].uv, quad->uv[a], sizeof v[n].uv);
            n++;
        }
        if ((da >= 0.0f) != (db >= 0.0f)) {
            float t = da / (da - db);
            for (int32_t k = 0; k < 3; k++)
                v[n].p[k] = quad->corners[a][k] + (quad->corners[b][k] - quad->corners[a][k]) * t;
            for (int32_t k = 0; k < 2; k++)
                v[n].uv[k] = quad->uv[a][k] + (quad->uv[b][k] - quad->uv[a][k]) * t;
            n++;
        }
    }
    int32_t written = 0;
    for (int32_t i = 1; i + 1 < n && written < room; i++) {
        EnvQuad *q = &out[written++];
        const ClipVertex *corner[4] = {&v[0], &v[i], &v[i + 1], &v[i + 1]};
        for (int32_t c = 0; c < 4; c++) {
            memcpy(q->corners[c], corner[c]->p, sizeof q->corners[c]);
            memcpy(q->uv[c], corner[c]->uv, sizeof q->uv[c]);
        }
        q->r = quad->r;
        q->g = quad->g;
        q->b = quad->b;
        q->opacity = quad->opacity;
    }
    return written;
}

int32_t envfx_draw_smoke(const EnvParticleSet *set, const float camera[3], const float basis[9], EnvQuad *out,
                         int32_t capacity)
{
    if (!set || !camera || !basis || !out || capacity <= 0)
        return 0;
    int saved = plat_fpu_round_zero();
    const float *right = basis, *up = basis + 3, *forward = basis + 6;
    float far_depth = envfx_f32(set->block, ENV_SMOKE_FAR);
    KeptPuff kept[ENVFX_PUFFS];
    DepthOrder order[ENVFX_PUFFS], scratch[ENVFX_PUFFS];
    int32_t count = 0;
    /* at most the set's 256 puffs, whatever the links say */
    for (int32_t i = set->active, seen = 0; i >= 0 && i < ENVFX_PUFFS && seen < ENVFX_PUFFS;
         i = set->puffs[i].link, seen++) {
        const EnvPuff *p = &set->puffs[i];
        float d[3] = {p->x - camera[0], p->y - camera[1], p->z - camera[2]};
        float depth = dot3(d, forward);
        if (-depth > 0.01f && -depth < far_depth) {
            order[count] = DepthOrder{depth_key(depth), count};
            kept[count++] = KeptPuff{i, dot3(d, right), dot3(d, up), depth};
        }
    }
    int32_t mode = (int32_t)envfx_u32(set->block, ENV_SMOKE_MODE);
    if (mode != ENVFX_MODE_ADDITIVE)
        sort_by_depth(order, scratch, count);
    int fade_by_distance = (envfx_u32(set->block, ENV_FLAGS) & ENV_FLAG_SMOKE_FADE) != 0;

    float emitter_opacity[ENVFX_EMITTERS];
    for (int32_t e = 0; e < ENVFX_EMITTERS; e++)
        emitter_opacity[e] = envfx_emitter_f32(set, e, EMIT_OPACITY);

    int32_t written = 0;
    for (int32_t k = 0; k < count && written < capacity; k++) {
        const KeptPuff *kp = &kept[order[k].at];
        const EnvPuff *p = &set->puffs[kp->index];
        float fade = 255.0f;
        if (fade_by_distance) {
            float near = set->fade_near / -kp->depth;
            fade = (near < 1.0f ? near : 1.0f) * set->fade_span + set->fade_far;
        }
        float opacity = fade * p->opacity * p->life * emitter_opacity[p->emitter];
        /* below 1 truncates to 0 or less (NaN too): nothing to draw */
        if (!(opacity >= 1.0f))
            continue;
        int32_t level = opacity >= 128.0f ? 128 : (int32_t)opacity;

        float a = p->angle * DEG_TO_RAD;
        float ca = cosf(a), sa = sinf(a);
        float A = (ca + sa) * p->size, B = (ca - sa) * p->size;
        float x = kp->x, y = kp->y, z = kp->depth;
        float u0 = (float)(64 * p->variant + 1) / 256.0f, u1 = (float)(64 * p->variant + 63) / 256.0f;
        /* written in place: a quad built aside and copied costs more than
         * the rest of the puff */
        EnvQuad *q = &out[written];
        q->corners[0][0] = x + B;
        q->corners[0][1] = y + A;
        q->corners[1][0] = x - A;
        q->corners[1][1] = y + B;
        q->corners[2][0] = x + A;
        q->corners[2][1] = y - B;
        q->corners[3][0] = x - B;
        q->corners[3][1] = y - A;
        for (int32_t c = 0; c < 4; c++) {
            q->corners[c][2] = z;
            q->uv[c][0] = c & 1 ? u1 : u0;
            q->uv[c][1] = c & 2 ? 127.0f / 128.0f : 1.0f / 128.0f;
        }
        set_quad_colour(q, p, (float)level / 128.0f);

        if (p->size > 3.0f) {
            written++;
            continue;
        }
        float normal[3] = {dot3(p->plane, right), dot3(p->plane, up), dot3(p->plane, forward)};
        float d = dot3(p->plane, camera) + p->plane[3];
        written += clip_quad(q, normal, d, capacity - written);
    }
    plat_fpu_restore(saved);
    return written;
}
