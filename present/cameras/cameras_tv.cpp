/*
 * cameras_tv.cpp: the TV camera bank of replays and races watched from
 * outside: the camera record covering the followed car on the timeline,
 * its curves, aimed at the car where the record says so, and smoothed by
 * springs and two angle followers so that following shots look
 * hand-operated. Also the replay's zoom ramp.
 */
#include "present/cameras/cameras_local.h"

#include "platform/host/host.h"

static const uint8_t *record_at(const DiveCameraBank *bank, uint32_t i)
{
    // The index is widened first so that the byte offset can't overflow 32 bits.
    return bank->records + (uint64_t)i * REP4_RECORD_SIZE;
}

DiveCameraBank *cam_dive_open(const uint8_t *course, size_t size)
{
    const uint8_t *block, *records;
    uint64_t block_size;
    uint32_t count;
    if (!course || size < 180 ||
        !cam_rep4_table(course, size, 176, 40, REP4_RECORD_COUNT, REP4_RECORD_SIZE, &block, &block_size, &records,
                        &count))
        return nullptr;
    float lap_length = cam_f32(block + REP4_LAP_LENGTH);
    // Written as a negation so that NaN is refused too; the length is a divisor later on.
    if (!(lap_length > 0.0f))
        return nullptr;
    // Checks the curve offsets once, before any frame reads them. Offset 0 means the record has no
    // such curve; one curve that doesn't fit refuses the whole course.
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t *r = records + (uint64_t)i * REP4_RECORD_SIZE;
        for (uint32_t field : REC_CURVES) {
            uint32_t offset = cam_u32(r + field);
            if (offset && !cam_curve_fits(block, block_size, offset))
                return nullptr;
        }
    }
    DiveCameraBank *bank = (DiveCameraBank *)calloc(1, sizeof *bank);
    if (!bank)
        return nullptr;
    // The bank keeps pointers to the block and records without copying them, so that memory must
    // outlive the bank.
    bank->block = block;
    bank->records = records;
    bank->block_size = block_size;
    bank->record_count = count;
    bank->lap_length = lap_length;
    bank->current = -1;
    // A fixed seed makes the random draws repeat from one opening to the next, given the same
    // frames.
    bank->seed = 0x12345678u;
    bank->aim_offset[1] = 0.39999998f;
    bank->zoom = 1.0f;
    return bank;
}

// Drops the current shot, so the next evaluation looks up a record and reports a cut. The seed and
// zoom carry on.
void cam_dive_reset(DiveCameraBank *bank)
{
    if (bank)
        bank->current = -1;
}

void cam_dive_set_zoom(DiveCameraBank *bank, float factor)
{
    // The factor divides the field of view, so zero, negative and NaN fall back to 1.
    if (bank)
        bank->zoom = factor > 0.0f ? factor : 1.0f;
}

int64_t cam_dive_laps(const DiveCameraBank *bank)
{
    float end = cam_f32(bank->block + REP4_TIMELINE_END);
    float first_start = cam_f32(record_at(bank, 0) + REC_START);
    // With a lap of 5000, a timeline end of 21000 and a first start of 5200, this is 4 - 1 - 1 = 2
    // laps. It reads record 0, so the bank needs at least one record.
    return (int64_t)plat_trunc_i32(end / bank->lap_length) - plat_trunc_i32(first_start / bank->lap_length) - 1;
}

float cam_dive_unwrap_distance(const DiveCameraBank *bank, float distance, int32_t lap)
{
    if (!bank || lap < 1)
        return distance;
    int64_t laps = cam_dive_laps(bank);
    if (laps < 1)
        laps = 1;
    // Later laps reuse the recorded ones in turn. With 2 laps of 5000, lap 3 at distance 300 gives
    // (2 % 2 + 1) * 5000 + 300 = 5300. The minimum of 1 above prevents a modulo by zero.
    return (float)(((int64_t)lap - 1) % laps + 1) * bank->lap_length + distance;
}

/* The record covering timeline position x, -1 none. */
static int32_t find_record(const DiveCameraBank *bank, float x)
{
    if (x < cam_f32(record_at(bank, 0) + REC_START))
        return -1;
    // Finds the first record starting after x, so the one before it is the last that has started.
    // This relies on records sorted by start.
    uint32_t lo = 0, hi = bank->record_count;
    while (lo < hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        if (cam_f32(record_at(bank, mid) + REC_START) > x)
            hi = mid;
        else
            lo = mid + 1;
    }
    uint32_t candidate = lo > 0 ? lo - 1 : 0;
    float period = (float)cam_dive_laps(bank) * bank->lap_length;
    for (int i = 0; i < 32; i++) {
        const uint8_t *r = record_at(bank, candidate);
        if (x < cam_f32(r + REC_START))
            return -1;
        if (x < cam_f32(r + REC_END))
            return (int32_t)candidate;
        // Past the last record the search goes on from record 0 with x one timeline period lower.
        // If the period doesn't reduce x, it gives up.
        if (++candidate == bank->record_count) {
            candidate = 0;
            float reduced = x - period;
            if (!(reduced < x))
                return -1;
            x = reduced;
        }
    }
    return -1;
}

// Car holds the position in its first three values and the timeline position in the fourth.
// Without a covering record it returns 0 and leaves the shot untouched.
static int frame_step(DiveCameraBank *bank, const float car[4], CameraShot *shot)
{
    if (bank->current < 0) {
        int32_t found = find_record(bank, car[3]);
        if (found < 0)
            return 0;
        bank->current = found;
        bank->frame = 0;
        bank->new_shot = 1;
        bank->past_half = 0;
        // Drawn even when the record fixes the roll, so both kinds of record use up the same
        // number of draws.
        float u = cam_rand(&bank->seed);
        bank->roll_scale = (cam_u16(record_at(bank, (uint32_t)found)) & REC_FIXED_ROLL) ? 1.0f : u;
        bank->aim_offset[0] = 0.0f;
        bank->aim_offset[1] = 0.39999998f;
        bank->aim_offset[2] = 0.0f;
    }
    const uint8_t *r = record_at(bank, (uint32_t)bank->current);
    const uint8_t *b = bank->block;
    uint16_t flags = cam_u16(r + REC_FLAGS);
    int ended;
    float progress;
    // A timed record runs on its own frame count, and its REC_END is a duration in seconds;
    // otherwise REC_END is a timeline position and the car's progress drives the shot.
    if ((flags & REC_TIMING_MASK) == REC_TIMED) {
        bank->frame += 1;
        progress = cam_timed_progress(cam_f32(r + REC_END), bank->frame, &ended);
    } else {
        float start = cam_f32(r + REC_START), end = cam_f32(r + REC_END);
        float s = cam_wrap_timeline(start, end, bank->lap_length, car[3]);
        float x = (s - start) / (end - start);
        ended = x < 0.0f || x > 1.0f;
        progress = cam_clamp(x, 0.0f, 1.0f);
    }
    // Only a shot's first frame can set this, since new_shot is cleared below. A shot joined after
    // its middle then keeps both weights at 1 until it ends.
    if (bank->new_shot && progress > 0.5f)
        bank->past_half = 1;

    float w1 = cam_record_curve(b, r, REC_PITCH_WEIGHT, progress, 1.0f);
    float a1 = cam_record_curve(b, r, REC_HEADING_AIM, progress, 1.0f);
    float w2 = cam_record_curve(b, r, REC_HEADING_WEIGHT, progress, 1.0f);
    float a2 = cam_record_curve(b, r, REC_PITCH_AIM, progress, 1.0f);
    if (bank->past_half)
        w1 = w2 = 1.0f;
    // A new shot sets the springs directly to their inputs, so nothing drifts over from the shot
    // before.
    if (bank->new_shot) {
        cam_spring_set(&bank->pitch_weight_filter, w1, 0.025f, 50.0f, -20.0f, 1.0f, 100.0f, 100.0f);
        cam_spring_set(&bank->heading_weight_filter, w2, 0.025f, 50.0f, -20.0f, 1.0f, 100.0f, 100.0f);
        cam_spring_set(&bank->heading_aim_filter, a1, 0.033333335f, 70.0f, -20.0f, 1.0f, 150.0f, 150.0f);
        cam_spring_set(&bank->pitch_aim_filter, a2, 0.033333335f, 70.0f, -20.0f, 1.0f, 150.0f, 150.0f);
    } else {
        cam_spring_step(&bank->pitch_weight_filter, w1);
        cam_spring_step(&bank->heading_weight_filter, w2);
        cam_spring_step(&bank->heading_aim_filter, a1);
        cam_spring_step(&bank->pitch_aim_filter, a2);
    }

    int aimed = (flags & REC_AIM_CAR) != 0;
    float target[3], eye[3], z, k;
    for (int i = 0; i < 3; i++)
        eye[i] = cam_record_curve(b, r, REC_EYE + 4 * i, progress, 1.0f);
    if (aimed) {
        for (int i = 0; i < 3; i++)
            target[i] = car[i] + bank->aim_offset[i];
        z = bank->zoom;
        k = 0.29999998f;
    } else {
        for (int i = 0; i < 3; i++)
            target[i] = cam_record_curve(b, r, REC_TARGET + 4 * i, progress, 1.0f);
        z = 1.0f;
        k = 0.0f;
    }
    float d[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    float distance = cam_length3(d);
    float pitch = cam_pitch_of(d);
    float heading = cam_heading_of(d, CAM_PI_TV);

    float roll = cam_record_curve(b, r, REC_ROLL, progress, 0.0f);
    float fov = cam_record_curve(b, r, REC_FOV, progress, 1.0f);
    // Here the curve gives a width at the target's distance, not an angle: width 10 at distance 50
    // becomes 2 * atan(0.1), about 11.4 degrees.
    if ((flags & REC_FOV_WIDTH) && distance > 0.0f)
        fov = 2.0f * atanf(1.0f / ((distance + distance) / fov)) / CAM_DEG;
    fov = fmaxf(cam_f32(r + REC_FOV_MIN), fminf(cam_f32(r + REC_FOV_MAX), fov));
    float zf = fmaxf(1.0f, fov / z);

    // Aim values are fractions of half the view: 0.5 with a 40 degree view and zoom 1 shifts the
    // heading by 10 degrees, so the car keeps its place in the picture as the view narrows.
    float heading2 = heading - bank->heading_aim_filter.value * zf * 0.5f;
    // The sine term applies to aimed shots only, as k is 0 otherwise. At pitch 30 and a 40 degree
    // view it raises the aim by 3 degrees.
    float pitch2 = pitch - sinf(pitch * CAM_PI_TV / 180.0f) * (zf * 0.5f) * k + bank->pitch_aim_filter.value * zf * 0.5f;

    if (bank->new_shot) {
        // Must come after the weight springs are set, because the followers start from their
        // values. Pitch goes before heading here and below, as both draw from one seed.
        cam_follow_init(&bank->pitch_follower, &bank->seed, pitch2, bank->pitch_weight_filter.value);
        cam_follow_init(&bank->heading_follower, &bank->seed, heading2, bank->heading_weight_filter.value);
        cam_spring_set(&bank->roll_filter, roll, 0.0f, 300.0f, -40.0f, 1.0f, 150.0f, 150.0f);
        cam_spring_set(&bank->fov_filter, fov, 0.0f, 100.0f, -20.0f, 1.0f, 150.0f, 100.0f);
        /* Drawn and not used: the order of draws is the shots' behaviour. */
        if (cam_rand(&bank->seed) < 0.16f)
            cam_rand(&bank->seed);
    }
    float pw = bank->pitch_weight_filter.value, hw = bank->heading_weight_filter.value;
    cam_follow_step(&bank->pitch_follower, &bank->seed, pitch2, pw, pw <= 1.0f);
    cam_follow_step(&bank->heading_follower, &bank->seed, heading2, hw, hw <= 1.0f);
    cam_spring_step(&bank->roll_filter, roll);
    cam_spring_step(&bank->fov_filter, fov);

    // Unaimed shots take their direction and roll straight from the curves. The followers are
    // still stepped above, which keeps the seed moving alike in both cases.
    float out_pitch = aimed ? bank->pitch_follower.angle : pitch2;
    float out_heading = aimed ? bank->heading_follower.angle : heading2;
    float out_roll = aimed ? bank->roll_filter.value : roll;

    memset(shot, 0, sizeof *shot);
    shot->cut = bank->new_shot;
    bank->new_shot = 0;
    shot->roll = out_roll * bank->roll_scale;
    // Zoom is applied after the spring, so a new zoom factor acts at once instead of being
    // smoothed.
    shot->fov = bank->fov_filter.value / z;
    memcpy(shot->eye, eye, sizeof eye);
    cam_aim(eye, out_pitch, out_heading, distance, CAM_PI_TV, shot->target);
    shot->pitch = out_pitch;
    shot->heading = out_heading;
    shot->index = bank->current;
    cam_lens_from_fov(shot->fov, &shot->focal_x, &shot->focal_y);
    // The finishing frame is still delivered; the next call looks for a new record.
    if (ended)
        bank->current = -1;
    return 1;
}

int cam_dive_eval(DiveCameraBank *bank, const float car[4], CameraShot *shot)
{
    if (!bank || !car || !shot)
        return 0;
    // The whole frame is computed rounding toward zero. frame_step returns early when no record is
    // found, so the mode is restored out here for both results.
    int mode = plat_fpu_round_zero();
    int result = frame_step(bank, car, shot);
    plat_fpu_restore(mode);
    return result;
}

// The caller keeps the state: ramp[0] the value, ramp[1] its target, ramp[2] its rate. Switching
// on springs the value towards 20, while switching off shrinks it by a fifth per frame.
float cam_zoom_ramp(float ramp[3], int on)
{
    float &value = ramp[0], &target = ramp[1], &rate = ramp[2];
    target = on ? 20.0f : 0.0f;
    if (target > value) {
        rate = cam_clamp(((target - value) * 40.0f - rate * 10.0f) / 60.0f + rate, -900.0f, 900.0f);
        value = rate / 60.0f + value;
    } else {
        value = fmaxf(value * 0.79999995f, target);
    }
    // Maps value 0 to zoom 1, 10 to 2.5 and 20 to 4; the limits hide any overshoot of the spring.
    return fminf(4.0f, fmaxf(1.0f, value / 20.0f * 3.0f + 1.0f));
}
