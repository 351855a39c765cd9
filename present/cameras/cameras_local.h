/*
 * cameras_local.h: what the camera files share: unaligned little-endian
 * reads, the REP4 block layout, the angle helpers and the saturating
 * float-to-integer step the game's truncations go through.
 */
#ifndef KIVO_PRESENT_CAMERAS_CAMERAS_LOCAL_H
#define KIVO_PRESENT_CAMERAS_CAMERAS_LOCAL_H

#include "present/cameras/cameras.h"
#include "platform/host/host.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

/* The degree factor and the two values of pi the cameras use. */
#define CAM_DEG 0.017453292f
#define CAM_RAD_TO_DEG 57.29578f
#define CAM_PI 3.1415927f
#define CAM_PI_TV 3.1415925f

/* REP4 layout */
enum {
    REP4_LAP_LENGTH = 20,
    REP4_TIMELINE_END = 24,
    REP4_RECORD_COUNT = 32,
    REP4_RECORD_OFFSET = 36,
    REP4_POINT_COUNT = 44,
    REP4_POINT_OFFSET = 48,
    REP4_RECORD_SIZE = 124,
    REP4_POINT_SIZE = 48,
    /* camera record */
    REC_FLAGS = 0,
    REC_START = 4,
    REC_END = 8, /* or the duration of a timed record */
    REC_EYE = 52,
    REC_TARGET = 64,
    REC_FOV = 76,
    REC_HEADING_AIM = 80,
    REC_PITCH_AIM = 84,
    REC_FOV_MIN = 92,
    REC_FOV_MAX = 96,
    REC_PITCH_WEIGHT = 100,
    REC_HEADING_WEIGHT = 104,
    REC_ROLL = 108,
    /* camera point */
    PT_EYE = 4,
    PT_START = 16,
    PT_END = 20,
};

/* Every curve field of a camera record (92 and 96 are fov limits). */
static const uint32_t REC_CURVES[] = {52, 56, 60, 64, 68, 72, 76, 80, 84, 88, 100, 104, 108, 112, 116};

enum {
    REC_TIMING_MASK = 0x0030,
    REC_TIMED = 0x0010,
    REC_AIM_CAR = 0x000C,
    REC_FOV_WIDTH = 0x0100,
    REC_FIXED_ROLL = 0x0400,
};

static inline uint32_t cam_u32(const uint8_t *p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static inline uint16_t cam_u16(const uint8_t *p) { return (uint16_t)(p[0] | p[1] << 8); }

static inline float cam_f32(const uint8_t *p)
{
    uint32_t u = cam_u32(p);
    float f;
    memcpy(&f, &u, 4);
    return f;
}

static inline float cam_clamp(float x, float lo, float hi) { return x < lo ? lo : (x > hi ? hi : x); }


/* ((s x c3 + c2) x s + c1) x s */
static inline float cam_ease3(const float c[3], float s) { return ((s * c[0] + c[1]) * s + c[2]) * s; }

/* The ease triple from a = (u x 0.3) / 0.1. */
static inline void cam_ease3_from(float c[3], float a)
{
    c[0] = a + 0.01f - 2.0f;
    c[1] = a * -2.0f - 0.01f + 3.0f;
    c[2] = a;
}

static inline float cam_pitch_of(const float d[3])
{
    return -atan2f(d[1], sqrtf(d[0] * d[0] + d[2] * d[2])) * CAM_RAD_TO_DEG;
}

static inline float cam_heading_of(const float d[3], float pi) { return (pi - atan2f(d[0], d[2])) * CAM_RAD_TO_DEG; }

/* target = eye + the unit direction of (pitch, heading) x distance */
void cam_aim(const float eye[3], float pitch, float heading, float distance, float pi, float target[3]);
float cam_length3(const float d[3]);
/* into [0, 360) and (-180, 180] */
float cam_wrap360(float a);
float cam_wrap180(float a);

/* An absent curve (offset 0) gives `absent`. */
float cam_record_curve(const uint8_t *block, const uint8_t *record, uint32_t field, float s, float absent);
/* The curve size check of the TV reader. */
int cam_curve_fits(const uint8_t *block, uint64_t block_size, uint32_t offset);
/* The header checks the three readers share: the block offset at
 * course byte `at`, bytes to the file end (at least `min_bytes`), the
 * magic, and a table of `entry` bytes with its count and offset at
 * `count_at`. 1 with the block, its size, the table and its count. */
int cam_rep4_table(const uint8_t *course, size_t size, uint32_t at, uint64_t min_bytes, uint32_t count_at,
                   uint32_t entry, const uint8_t **block, uint64_t *block_size, const uint8_t **table,
                   uint32_t *count);
/* The timeline's recorded laps: trunc(end / L) - trunc(first_start / L) - 1. */
int64_t cam_dive_laps(const DiveCameraBank *bank);

/* The flag of KIVO_DIVE_LOG. */
int cam_dive_log(void);

#endif
