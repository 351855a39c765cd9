/*
 * course_local.h: what the course queries' own files share: the integer
 * conversions, the game's constants, vector reads from guest memory and
 * the point layout of a driving-line block.
 */
#ifndef KIVO_SIM_AI_COURSE_LOCAL_H
#define KIVO_SIM_AI_COURSE_LOCAL_H

#include <stdint.h>

#include <bit>

#include "sim/ai/course/course.h"
#include "sim/core/guest_fpu.h"
#include "sim/core/guest_runtime.h"

/* int(x) toward zero and float(v), by the float unit's rules in both
 * builds: a NaN pattern or a magnitude from 2^31 on saturates instead of
 * being the undefined host conversion. */
static inline int32_t course_int(float x) { return guest_float_to_int(std::bit_cast<uint32_t>(x)); }
static inline float course_float(int32_t v) { return std::bit_cast<float>(guest_int_to_float(v)); }

/* The game's constants. Its circle constants are one unit in the last
 * place below the nearest singles of pi and 2 pi, its other decimal
 * constants cut toward zero like the rest of its arithmetic. */
#define COURSE_PI 0x40490FDAu            /* 3.1415925 */
#define COURSE_TWO_PI 0x40C90FDAu        /* 6.283185 */
#define COURSE_FLOAT_MAX 0x7F7FFFFFu     /* 3.4028235e38 */
#define COURSE_SPLIT_STEP 0x3C800000u    /* 1/64: the split byte's unit of its cell */
#define COURSE_FIXED_UNIT 0x39800000u    /* 1/4096: the older line form's fixed point */
#define COURSE_CLIMB_PER_METRE 0x3DCCCCCCu /* 0.099999994 */
#define COURSE_CREST_DROP 0xBC8EFA34u    /* -0.01745329: one degree less pitch */
#define COURSE_SWEEP_MIN 0x38D1B717u     /* 0.0001 */
#define COURSE_SWEEP_NEAR 0x3A83126Eu    /* 0.001 */

/* Reads three floats at once (one bounds decision for the three). */
static inline void course_read_vec3(uint32_t at, float out[3]) { guest_load(out, at, 12); }

/* ------------------------------------------------------------------ */
/* Sections far from a position                                         */

/* The course distance tests each listed section's two quads with
 * sim_course_quad_coords, whose operations in the exact build are each
 * the float unit's. Most sections lie far from the position; this filter
 * answers for them, from a few operations in double, what the quad test
 * of either build would.
 *
 * The quad test turns the position away when one of its edge values
 * E(o, q) = (p.z - o.z)(q.x - o.x) - (p.x - o.x)(q.z - o.z) is above 0
 * for the edges A -> C and D -> B or below 0 for A -> B and D -> C. Its
 * tests have no effects, so which one turns it away, and in what order
 * they run, does not matter. Why a value beyond the margin 2^-15 B^2
 * has the sign the quad test sees, in both builds, where B >= 1 is a
 * power of two above the magnitudes of the x and z coordinates of p, o
 * and q, and B <= 2^40:
 * - The float unit cuts toward zero: a product comes out less than one
 *   unit of its last place (2^-23 of it) below the exact one, a sum or
 *   difference at most two and a half units of the larger operand's
 *   last place away (half a unit from cutting the smaller operand, one
 *   unit each from the cut and the "one unit above"). Allow 2^-21 of the
 *   larger operand or the product, which holds for a multiplier a few
 *   units off in its low bits too, plus 2^-125 for a flushed result. The
 *   host's single operations (toward zero or nearest) keep to one unit.
 * - A pattern with exponent field 0 is a zero to the float unit and a
 *   denormal to the double, less than 2^-126 apart.
 * - So each difference lies within 2^-20 B of its exact value (which is
 *   below 2B), each product within 12.1 x 2^-21 B^2 and E within
 *   28.3 x 2^-21 B^2 < 2^-16 B^2. Every value stays below 2^84 (no
 *   saturation), so the result pattern compares on the host as its
 *   value. The double evaluation, in either rounding mode, adds less
 *   than 2^-45 B^2, also when it takes E(o, q) as -E(q, o) (the same
 *   exact value, from the other end of the edge).
 * - Coordinates from 2^40 on, or with exponent field 255 (not numbers to
 *   the host), give an infinite margin: no decision.
 * A degenerate quad (no extent in the ground plane) is turned away by
 * the quad test itself; the filter only ever adds its own refusals where
 * an edge test refuses too. */

/* The magnitude pattern of the larger of a point's x and z. */
static inline uint32_t course_xz_top(const float v[3])
{
    uint32_t x = std::bit_cast<uint32_t>(v[0]) & 0x7FFFFFFFu, z = std::bit_cast<uint32_t>(v[2]) & 0x7FFFFFFFu;
    return x > z ? x : z;
}

/* 2^-15 B^2 for the largest magnitude pattern `top` of the coordinates. */
static inline double course_filter_margin(uint32_t top)
{
    uint32_t e = top >> 23; /* every magnitude is below 2^(e - 126) */
    if (e >= 127 + 40)
        return std::bit_cast<double>(0x7FF0000000000000ull);
    int32_t scale = e > 126 ? (int32_t)e - 126 : 0; /* B = 2^scale */
    return std::bit_cast<double>((uint64_t)(1023 + 2 * scale - 15) << 52);
}

/* E(o, q) at (px, pz), in double. */
static inline double course_edge_value(double px, double pz, const float o[3], const float q[3])
{
    double ox = (double)o[0], oz = (double)o[2];
    return (pz - oz) * ((double)q[0] - ox) - (px - ox) * ((double)q[2] - oz);
}

/* A section's two lines from a position, E(P0, P1) and E(P1, P2), and
 * the margin for the largest magnitude of the position's and the
 * points' x and z. */
typedef struct CourseSectionLines {
    double first, second, margin;
} CourseSectionLines;

static inline CourseSectionLines course_section_lines(double px, double pz, uint32_t pos_top, const float pts[9])
{
    CourseSectionLines l;
    uint32_t t = pos_top;
    for (int k = 0; k < 3; k++) {
        uint32_t m = course_xz_top(pts + 3 * k);
        t = m > t ? m : t;
    }
    l.margin = course_filter_margin(t);
    l.first = course_edge_value(px, pz, pts, pts + 3);
    l.second = course_edge_value(px, pz, pts + 3, pts + 6);
    return l;
}

/* Whether the quad test certainly turns the position away from the quad
 * A = here's point k, B = there's point k, C = here's point k + 1, D =
 * there's point k + 1 (k = 0: the first quad, k = 1: the second): the
 * section lines A -> C (here's line k) and D -> B (there's line k taken
 * from its other end), then the two sides, whose margin is the larger
 * one (the margin grows with the magnitudes). */
static inline int course_quad_outside(double px, double pz, const float here[9], const float there[9],
                                      const CourseSectionLines *hl, const CourseSectionLines *tl, int k)
{
    if ((k ? hl->second : hl->first) > hl->margin || (k ? tl->second : tl->first) < -tl->margin)
        return 1;
    double m = hl->margin > tl->margin ? hl->margin : tl->margin;
    const float *a = here + 3 * k, *b = there + 3 * k, *c = a + 3, *d = b + 3;
    return course_edge_value(px, pz, a, b) < -m || course_edge_value(px, pz, d, c) < -m;
}

/* The point layout of a driving-line block: the ADLN form's 64-byte
 * points from line +64, or the older form's 40-byte points from line +4. */
typedef struct CourseLineForm {
    uint32_t points_at;
    uint32_t stride;
    int adln;
} CourseLineForm;

static inline CourseLineForm course_line_form(uint32_t block)
{
    if (guest_get(block, ADLN_TAG) == ADLN_TAG_WORD)
        return CourseLineForm{LINE_ADLN_POINTS_AT, LINE_ADLN_POINT_SIZE, 1};
    return CourseLineForm{LINE_OLD_POINTS_AT, LINE_OLD_POINT_SIZE, 0};
}

static inline CourseLineForm course_holder_form(uint32_t holder)
{
    return course_line_form(guest_get(guest_get(holder, HOLDER_COURSE), COURSE_LINE_BLOCK));
}

static inline uint32_t course_point_at(CourseLineForm form, uint32_t line, int32_t index)
{
    return line + form.points_at + form.stride * (uint32_t)index;
}

/* The points of a line to walk (course_line_walk_points). */
static inline int32_t course_line_points(CourseLineForm form, uint32_t line)
{
    return course_line_walk_points(line, form.points_at, form.stride);
}

/* The course's surface block and driving-line block: the copies the race
 * session loaded. */
static inline uint32_t course_line_block(uint32_t course) { return guest_get(course, COURSE_LINE_BLOCK); }

#endif
