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

/* The points of a line to walk: its count, or 0 for a count below 1 or
 * one whose points could not fit in guest memory at all (a lying count
 * would otherwise walk the image round and round). */
static inline int32_t course_line_points(CourseLineForm form, uint32_t line)
{
    int32_t n = guest_get(line, LINE_POINT_COUNT);
    if (n < 1 || (uint64_t)n * form.stride > GUEST_IMAGE_SIZE)
        return 0;
    return n;
}

/* The course's surface block and driving-line block: the copies the race
 * session loaded. */
static inline uint32_t course_line_block(uint32_t course) { return guest_get(course, COURSE_LINE_BLOCK); }

#endif
