/*
 * driver_local.h: what the driver library's own files share: the line
 * reads of the driving-line holder and the game's constants.
 */
#ifndef KIVO_SIM_AI_DRIVER_LOCAL_H
#define KIVO_SIM_AI_DRIVER_LOCAL_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <bit>

#include "sim/ai/course/course.h"
#include "sim/ai/driver/driver.h"
#include "sim/ai/driver/driver_layout.h"
#include "sim/core/guest_fpu.h"
#include "sim/core/guest_runtime.h"

#define DRIVER_TWO_PI 0x40C90FDAu       /* 6.283185 */
#define DRIVER_HEADING_STEP 0x3F000000u /* 0.5 m between heading samples */
#define DRIVER_HEADING_MIN 0x3E4CCCCCu  /* 0.2 m */
#define DRIVER_HEADING_TRIES 10

/* A line of the holder's course, as the drivers walk it: its address, its
 * point layout and its point count (0 for none, and for a count that
 * course_line_walk_points refuses). */
typedef struct DriverLine {
    uint32_t line;
    uint32_t points_at;
    uint32_t stride;
    int32_t n;
} DriverLine;

static inline uint32_t driver_line_set(uint32_t holder) { return guest_get(holder, HOLDER_SET); }

static inline uint32_t driver_line_address(uint32_t holder, int32_t kind)
{
    uint32_t set = driver_line_set(holder);
    if (set == 0)
        return 0;
    return guest_read_u32(set + 4u * (uint32_t)kind);
}

static inline DriverLine driver_line(uint32_t holder, int32_t kind)
{
    DriverLine l{driver_line_address(holder, kind), LINE_OLD_POINTS_AT, LINE_OLD_POINT_SIZE, 0};
    if (l.line == 0)
        return l;
    uint32_t block = guest_get(guest_get(holder, HOLDER_COURSE), COURSE_LINE_BLOCK);
    if (guest_get(block, ADLN_TAG) == ADLN_TAG_WORD) {
        l.points_at = LINE_ADLN_POINTS_AT;
        l.stride = LINE_ADLN_POINT_SIZE;
    }
    l.n = course_line_walk_points(l.line, l.points_at, l.stride);
    return l;
}

static inline uint32_t driver_point(const DriverLine &l, int32_t index)
{
    return l.line + l.points_at + l.stride * (uint32_t)index;
}

static inline float driver_point_distance(const DriverLine &l, int32_t index)
{
    return guest_get(driver_point(l, index), POINT_DISTANCE);
}

/* The course length: float +20 of the holder's course surface. */
static inline float driver_course_length(uint32_t holder)
{
    /* sim_course_surface_of, read in place: every line sample asks */
    uint32_t surface = guest_get(guest_get(guest_get(holder, HOLDER_COURSE), COURSE_DATA), COURSE_DATA_SURFACE);
    return guest_get(surface, SURFACE_LENGTH);
}

/* sim_ai_sample_line on a line already looked up, for the routines that
 * sample one line many times a frame; the pit lane is not sampled here. */
SIM_DECLARE_TWIN(int, driver_sample_prepared, (const DriverLine &l, float length, int32_t hint, float *x, float *v,
                                               float *height, float d));

/* A turn segment's arc: its centre (cx, cv), the angles from it of the
 * segment's two ends, the second already on the turn's side of the first,
 * the angle between them, and the radius's size. */
typedef struct DriverArc {
    float cx, cv, a0, a1, da, r;
} DriverArc;

/* What a position on segment a -> b takes of its ends: a's x, v and
 * height and their differences to b's. */
typedef struct DriverSpan {
    float ax, av, ah, dx, dv, dh;
} DriverSpan;

/* The arc of the turn segment a -> b (a's turn byte is not 0). */
SIM_DECLARE_TWIN(void, driver_arc_of, (uint32_t a, uint32_t b, DriverArc *arc));
SIM_DECLARE_TWIN(void, driver_span_of, (uint32_t a, uint32_t b, DriverSpan *span));
/* The position at t of u along a segment: on `arc` when it turns, else on
 * the straight of `span`. */
SIM_DECLARE_TWIN(void, driver_segment_position, (int turn, const DriverSpan *span, const DriverArc *arc, float t,
                                                 float u, float *x, float *v, float *height));

/* A segment of a cached line as one build worked it out. */
typedef struct DriverSegment {
    DriverSpan span;
    DriverArc arc;
    float u;  /* its length in distance */
    int turn;
} DriverSegment;

/* What a LineCache holds: the lookup of its (holder, kind) as
 * sim_ai_line_point_at makes it, a copy of the line's points as they were
 * then, whether their distances rise, and the segments one build worked
 * out from them. */
struct LineCache {
    uint32_t holder;
    int32_t kind;
    int ready;     /* 0: every lookup asks sim_ai_line_point_at */
    int32_t used;  /* the kind the row gives, -1 for none */
    DriverLine line;
    float length;
    int rising;    /* distances without NaN that never fall */
    int segment_build; /* SIM_NF of the segments kept, -1 for none */
    uint8_t *points;
    size_t points_size, points_capacity;
    DriverSegment *segments; /* [k] ends at point k, [0] closes the lap */
    uint8_t *segment_known;
    int32_t segment_capacity;
    /* where the distances rise: [first, last) cut in `cuts` equal parts;
     * below[c] is the first point past the start of part c */
    int32_t cuts;
    double cut_from, cut_size, cut_scale;
    int32_t *below;
    uint32_t generation; /* moves on whenever the answers may change */
};

/* Point k's distance in the cache's copy of its line. */
static inline float line_cache_distance(const LineCache *c, int32_t k)
{
    float d;
    memcpy(&d, c->points + c->line.stride * (uint32_t)k + POINT_DISTANCE.offset, sizeof d);
    return d;
}

/* A line of one kind looked up once for several samples: the same answers
 * as sim_ai_sample_line on (holder, kind). */
struct DriverSampler {
    uint32_t holder;
    int32_t kind;
    DriverLine line;
    float length;
    DriverSampler(uint32_t h, int32_t k) : holder(h), kind(k), line{}, length(0.0f)
    {
        if (k != LINE_KIND_PIT) {
            line = driver_line(h, k);
            if (line.n != 0)
                length = driver_course_length(h);
        }
    }
};

#if defined(SIM_NF)
static inline int SIM_FN(driver_sample)(const DriverSampler &s, int32_t hint, float *x, float *v, float *height, float d)
{
    if (s.kind == LINE_KIND_PIT)
        return SIM_FN(sim_ai_sample_line)(s.holder, s.kind, hint, x, v, height, d);
    if (s.line.n == 0)
        return 0;
    return SIM_FN(driver_sample_prepared)(s.line, s.length, hint, x, v, height, d);
}
#endif

/* The driver's parameter record: race +65572 + 4 port holds its address. */
static inline uint32_t driver_params(uint32_t car)
{
    return guest_get(guest_get(car, CAR_RACE), RACE_DRIVER_PARAMS_ADDR, guest_get(car, CAR_SLOT));
}

#if defined(SIM_NF)
/* The console root, except that an exact 0 stays 0 without asking (twin
 * sources only: the root is their build's). */
static inline float driver_root(float z) { return z == 0.0f ? 0.0f : sim_sqrt(z); }
#endif

/* The car's top speed, m/s. */
static inline float driver_top_speed(uint32_t car) { return guest_get(guest_car_spec(car), SPEC_TOP_SPEED); }

/* The game's generator: 15 bits of the next 32-bit state. */
static inline uint16_t driver_random_step(uint32_t r)
{
    return (uint16_t)(((r * 1103515245u + 12345u) >> 16) & 0x7FFFu);
}

#endif
