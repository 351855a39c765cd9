/*
 * driver_line_cache.cpp: a line kept for many lookups a frame: its
 * lookup, a copy of its points and their segments, and the check that drops
 * them once the guest's line no longer matches.
 */
#include "sim/ai/driver/driver_local.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

/* A line's points are a few tens of kilobytes; a claimed count past this
 * is looked up plainly rather than copied. */
#define LINE_CACHE_POINTS_MAX (4u << 20)

LineCache *sim_ai_line_cache_create(void)
{
    LineCache *c = (LineCache *)calloc(1, sizeof(LineCache));
    if (!c)
        return NULL;
    /* before its first check the cache has no line: every answer is 0 */
    c->ready = 1;
    c->used = -1;
    c->segment_build = -1;
    return c;
}

void sim_ai_line_cache_destroy(LineCache *c)
{
    if (!c)
        return;
    free(c->points);
    free(c->segments);
    free(c->segment_known);
    free(c->below);
    free(c);
}

/* The parts of a rising line's distances, so that a lookup halves one
 * part's few points instead of the whole line. */
static void line_cache_cut(LineCache *c)
{
    int32_t n = c->line.n;
    c->cuts = 0;
    double from = (double)line_cache_distance(c, 0), to = (double)line_cache_distance(c, n - 1);
    if (!c->rising || n < 2 || !(to > from) || !isfinite(to - from))
        return;
    int32_t *below = (int32_t *)realloc(c->below, sizeof(int32_t) * ((size_t)n + 1));
    if (!below)
        return;
    c->below = below;
    c->cuts = n;
    c->cut_from = from;
    c->cut_size = (to - from) / n;
    c->cut_scale = n / (to - from);
    int32_t k = 0;
    for (int32_t part = 0; part <= n; part++) {
        double at = from + c->cut_size * part;
        while (k < n && (double)line_cache_distance(c, k) <= at)
            k++;
        below[part] = k;
    }
}

static int line_cache_rising(const LineCache *c)
{
    float before = 0.0f;
    for (int32_t k = 0; k < c->line.n; k++) {
        float d = line_cache_distance(c, k);
        if (isnan(d) || (k > 0 && d < before))
            return 0;
        before = d;
    }
    return 1;
}

/* Takes the line as the guest now holds it: 1 when the cache can answer
 * from it, 0 when lookups go to sim_ai_line_point_at. */
static int line_cache_take(LineCache *c, int32_t used, const DriverLine &l, float length, int *same_out)
{
    const uint8_t *base = guest_runtime()->base;
    uint32_t first = l.line + l.points_at;
    uint64_t size = (uint64_t)l.stride * (uint64_t)(uint32_t)l.n;
    /* the lookups read every point field at its own address: the points
     * must lie in the image as they are, with the fields inside a point */
    if (!base || l.stride < POINT_HEADING.offset + 4u || size > LINE_CACHE_POINTS_MAX ||
        (uint64_t)first + size > GUEST_IMAGE_SIZE)
        return 0;
    /* the copy, its line and its segments are always set together */
    int same = c->used == used && c->line.line == l.line && c->line.points_at == l.points_at &&
               c->line.stride == l.stride && c->line.n == l.n && memcmp(&c->length, &length, sizeof length) == 0 &&
               c->points_size == size && memcmp(c->points, base + first, size) == 0;
    *same_out = same;
    if (same)
        return 1;
    if (size > c->points_capacity) {
        uint8_t *p = (uint8_t *)realloc(c->points, size);
        if (!p)
            return 0;
        c->points = p;
        c->points_capacity = size;
    }
    if (l.n > c->segment_capacity) {
        DriverSegment *segments = (DriverSegment *)realloc(c->segments, sizeof(DriverSegment) * (size_t)l.n);
        if (segments)
            c->segments = segments;
        uint8_t *known = (uint8_t *)realloc(c->segment_known, (size_t)l.n);
        if (known)
            c->segment_known = known;
        if (!segments || !known)
            return 0;
        c->segment_capacity = l.n;
    }
    memcpy(c->points, base + first, size);
    c->points_size = size;
    c->used = used;
    c->line = l;
    c->length = length;
    c->rising = line_cache_rising(c);
    line_cache_cut(c);
    memset(c->segment_known, 0, (size_t)l.n);
    c->segment_build = -1;
    return 1;
}

void sim_ai_line_cache_check(LineCache *c, uint32_t holder, int32_t kind)
{
    if (!c)
        return;
    int same = 0;
    c->holder = holder;
    c->kind = kind;
    int32_t used = sim_ai_first_line_kind(holder, kind);
    if (used < 0 || used == LINE_KIND_PIT) {
        /* no line answers 0 from the cache; the pit lane is asked plainly */
        c->ready = used < 0;
        c->used = used;
        c->line = DriverLine{};
        c->generation++;
        return;
    }
    DriverLine l = driver_line(holder, used);
    if (l.n == 0) {
        c->ready = 1;
        c->used = used;
        c->line = l;
        c->generation++;
        return;
    }
    c->ready = line_cache_take(c, used, l, driver_course_length(holder), &same);
    if (!same)
        c->generation++;
}

uint32_t sim_ai_line_cache_generation(const LineCache *c)
{
    if (!c || !c->ready)
        return 0;
    /* never 0 while the cache answers itself */
    return c->generation ? c->generation : 1;
}
