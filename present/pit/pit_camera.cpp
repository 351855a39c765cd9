/*
 * pit_camera.cpp: the pit camera: the camera channel's level through a
 * stop, the cut with its clip variant and car snapshot, and the camera's
 * points in frames tied to the car, its box and its wheels.
 */
#include "present/pit/pit_local.h"

#include "disc/asset/disc_asset.h"
#include "platform/host/host.h"

#include <math.h>

// Picks the level the camera channel plays to, notices when the channel enters a new segment, and
// turns the evaluated camera into two points and a unit direction. pit_advance_camera settles
// camera_level from the phase, the tyre men and the distance to the box; pit_camera_check_cut then
// stores the variant, clip and car snapshot that pit_camera_eval reads through pit_camera_point.
// While camera_level is -1 the last two do nothing, so the advance comes first in a frame.
#define CAMERA_CHANNEL 6
#define FILLER_TOP 1.625f

void pit_advance_camera(PitCrew *r, float dt)
{
    if (!r || !r->motion || r->car == 0 || !r->set_up)
        return;
    int round = pit_round_zero();
    float p[3];
    pit_car_position(r->car, p);
    float dx = p[0] - r->box[0], dy = p[1] - r->box[1], dz = p[2] - r->box[2];
    float s2 = dx * dx + dy * dy + dz * dz;
    int done = 1, none = 1;
    for (int i = 0; i < PIT_TYRE_MEN; i++) {
        if (r->active[i] && !r->tyre_done[i])
            done = 0;
        if (r->active[i])
            none = 0;
    }
    int32_t level = -1;
    if (r->phase == 1) {
        // Level 8 follows 4 once the car is within 5 units of the box (an offset of 3, 0, 4 gives
        // s2 = 25, which passes). It then holds for the rest of phase 1, even if the distance
        // grows again.
        level = r->camera_level == 8 || (r->camera_level == 4 && s2 <= 25.0f) ? 8 : 4;
    } else if (r->phase >= 2 && r->phase <= 4) {
        if (done || none) {
            if (none && r->camera_level != 16) {
                // With nobody on the tyres the channel jumps to level 16 instead of playing up to
                // it; the next frame finds 16 stored and advances normally.
                cam_motion_seek_level(r->motion, CAMERA_CHANNEL, 16);
                r->camera_level = 16;
                pit_round_restore(round);
                return;
            }
            level = 16;
        } else {
            level = r->phase == 2 ? 12 : 14;
        }
    } else if (r->phase == 5 && r->camera_level != -1 && s2 <= 900.0f) {
        // The leaving shot lasts until the car is more than 30 units from the box. camera_level
        // then becomes -1, and the condition above keeps the shot off while phase 5 lasts.
        level = 20;
    }
    if (level < 0) {
        cam_motion_set_time(r->motion, CAMERA_CHANNEL, 0.0f);
        r->camera_segment_start = -1.0f;
        r->camera_level = -1;
    } else {
        cam_motion_advance(r->motion, CAMERA_CHANNEL, dt, level);
        r->camera_level = level;
    }
    pit_round_restore(round);
}

void pit_camera_check_cut(PitCrew *r, int32_t a)
{
    const char *label;
    float start, end;
    if (!r || !r->motion || r->car == 0 || r->camera_level < 0 ||
        !cam_motion_get_segment(r->motion, CAMERA_CHANNEL, &label, &start, &end) || start == r->camera_segment_start)
        return;
    r->camera_segment_start = start;
    int32_t g = cam_motion_variant_count(r->motion, CAMERA_CHANNEL);
    // Variant 0 serves a non-positive a or fewer than two variants; otherwise the result lies in 1
    // to g - 1. With g = 4, a = 5 gives 1 + 5 % 3 = 3.
    r->camera_variant = a <= 0 || g < 2 ? 0 : 1 + a % (g - 1);
    int32_t clip;
    if (!cam_motion_clip_at(r->motion, CAMERA_CHANNEL, (float)r->camera_variant, &clip) || clip == r->camera_clip)
        return;
    // The snapshot is retaken when the clip changes, not at each segment, so frames tied to it
    // hold still while the car moves.
    r->camera_clip = clip;
    pit_car_position(r->car, r->camera_car);
    int round = pit_round_zero();
    float angles[3];
    pit_car_angles(r->car, angles);
    r->camera_car[3] = angles[2];
    pit_round_restore(round);
}

/* A track's frame number, rounded; a NaN or a value far out of range
 * names no frame. */
static int32_t frame_number(float value)
{
    // The range test comes before the cast because converting a NaN or a huge float to an integer
    // is undefined.
    float v = truncf(value + 0.5f);
    return v >= 0.0f && v <= 7.0f ? (int32_t)v : -1;
}

int pit_camera_eval(const PitCrew *r, float out[3][3], float *lens)
{
    if (!r || !r->motion || r->camera_level < 0 || !out || !lens)
        return 0;
    float cam[9], l, fe, ft;
    int round = pit_round_zero();
    if (!cam_motion_get_camera_variant(r->motion, (float)r->camera_variant, cam, &l, &fe, &ft)) {
        pit_round_restore(round);
        return 0;
    }
    int32_t eye_frame = frame_number(fe), target_frame = frame_number(ft);
    // Results gather here first, so a failure in one of the three leaves out and lens untouched.
    float points[3][3];
    int ok = pit_camera_point(r, cam, eye_frame, 0, points[0]) &&
             pit_camera_point(r, cam + 3, target_frame, 0, points[1]) &&
             pit_camera_point(r, cam + 6, eye_frame, 1, points[2]);
    pit_round_restore(round);
    if (!ok)
        return 0;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            out[i][j] = points[i][j];
    *lens = l;
    return 1;
}

/* (X, Y, Z, W) of the car's body angles: -b about z, then a about x,
 * then c about y. */
static void car_rotate(uint32_t car, const float p[3], float q[3])
{
    float e[3];
    pit_car_angles(car, e);
    float sa = sinf(e[0] / 2.0f), ca = cosf(e[0] / 2.0f);
    float sb = sinf(e[1] / 2.0f), cb = cosf(e[1] / 2.0f);
    float sc = sinf(e[2] / 2.0f), cc = cosf(e[2] / 2.0f);
    float x = cc * sa * cb - sc * ca * sb;
    float y = sc * ca * cb + cc * sa * sb;
    float z = -cc * ca * sb - sc * sa * cb;
    float w = cc * ca * cb - sc * sa * sb;
    float m[16];
    /* the row-vector matrix of the quaternion: p x M is R p */
    asset_quaternion_matrix(x, y, z, w, m);
    for (int j = 0; j < 3; j++)
        q[j] = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j];
}

// Frame 0 is the car, 1 the box, 2 to 5 the wheels by role, 6 the car's filler and 7 the snapshot.
// Frames 0 and 6 take the full body rotation, the others a turn about y.
int pit_camera_point(const PitCrew *r, const float point[3], int32_t frame, int direction, float out[3])
{
    if (!r || !point || !out || frame < 0 || frame > 7)
        return 0;
    int round = pit_round_zero();
    float p[3] = {point[0], point[1], point[2]}, q[3], origin[3];
    int32_t wheel = frame >= 2 && frame <= 5 ? pit_map_wheel(r->car, frame - 2) : 0;
    if (!direction && frame >= 2 && frame <= 5) {
        // Offsets are added before the rotation, so they are in the frame's own axes; a direction
        // skips them because moving the origin does not change it.
        for (int i = 0; i < 3; i++)
            p[i] = p[i] + r->wheel_offsets[wheel & 3][i];
    } else if (!direction && frame == 6) {
        for (int i = 0; i < 3; i++)
            p[i] = p[i] + r->filler_point[i];
        p[1] = fminf(p[1], FILLER_TOP);
    }
    if (frame == 0 || frame == 6) {
        car_rotate(r->car, p, q);
        pit_car_position(r->car, origin);
    } else {
        const float *snap = r->camera_car;
        float o = frame == 1 ? r->box[3] : snap[3];
        float co = cosf(o), so = sinf(o);
        q[0] = p[0] * co + p[2] * so;
        q[1] = p[1];
        q[2] = -p[0] * so + p[2] * co;
        if (frame == 1) {
            origin[0] = r->box[0];
            origin[1] = r->box[1];
            origin[2] = r->box[2];
        } else if (frame == 7) {
            origin[0] = snap[0];
            origin[1] = snap[1];
            origin[2] = snap[2];
        } else {
            PitWheelLayout l = pit_wheel_layout(r->car);
            float radius = wheel < l.wheels ? pit_tyre_radius(r->car, pit_wheel_tyre(&l, wheel)) : 0.0f;
            origin[0] = snap[0];
            // Wheel frames take x and z from the snapshot but their height from the box, raised by
            // the tyre radius.
            origin[1] = radius + r->box[1];
            origin[2] = snap[2];
        }
    }
    int ok = 1;
    if (direction) {
        float len2 = q[0] * q[0] + q[1] * q[1] + q[2] * q[2];
        // A direction shorter than 0.01 has no usable heading and fails before the division.
        if (len2 < 0.0001f) {
            ok = 0;
        } else {
            float len = sqrtf(len2);
            for (int i = 0; i < 3; i++)
                out[i] = q[i] / len;
        }
    } else {
        for (int i = 0; i < 3; i++)
            out[i] = origin[i] + q[i];
    }
    pit_round_restore(round);
    return ok;
}
