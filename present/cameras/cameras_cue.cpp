/*
 * cameras_cue.cpp: the dive cue director of the dive replay view: a new
 * shot at each music cue mark (or every 8 s), chosen at random between
 * on-board, orbit, placed, flying and camera-point shots, under a colour
 * grade that changes with the cuts. The on-board shots and the grade
 * live here; the other kinds have files of their own.
 */
#include "present/cameras/cameras_local.h"

#include "platform/host/host.h"

#include <stdio.h>

namespace {

// The grade a new director starts with, the one handed out for a null director, and the fallback
// when a forced kind or row has no table entry.
const float NEUTRAL[6] = {1, 1, 1, 1, 0, 1};

// choose_grade scales its draw by 21, clamps it to 20 and checks a forced row against 20, so a
// change in the number of rows must be carried into those figures. The table below is tied to 12
// and 11 in the same way.
const float GRADE_A[21][6] = {
    {1.36f, 0.94f, 0.7f, 1, 0.03f, 0.9f}, {1.2f, 0.9f, 0.9f, 1, 0.03f, 0.9f},  {1, 0.9f, 1.1f, 1, 0.03f, 0.9f},
    {0.8f, 1.04f, 1.16f, 1, 0.03f, 0.9f}, {0.9f, 0.94f, 1.16f, 1, 0.03f, 0.9f}, {1.36f, 0.94f, 0.7f, 1, 0, 0.6f},
    {1.2f, 0.9f, 0.9f, 1, 0, 0.6f},       {1, 0.9f, 1.1f, 1, 0, 0.6f},          {0.8f, 1.04f, 1.16f, 1, 0, 0.6f},
    {0.9f, 0.94f, 1.16f, 1, 0, 0.6f},     {1.22f, 0.85f, 0.63f, 1, 0.03f, 1},   {1.08f, 0.81f, 0.81f, 1, 0.03f, 1},
    {0.9f, 0.81f, 0.99f, 1, 0.03f, 1},    {0.72f, 0.94f, 1.04f, 1, 0.03f, 1},   {0.81f, 0.85f, 1.04f, 1, 0.03f, 1},
    {0.8f, 0.65f, 0.55f, 0.1f, -0.1f, 1}, {1, 1, 1, 0.7f, 0, 0.7f},             {1, 1, 1, 0, 0, 0.85f},
    {1, 1, 1, 1, 0, 0.5f},                {1, 1, 1, 0.7f, 0.03f, 0.5f},         {1, 1, 1, 0.5f, 0.05f, 0.5f},
};

const float GRADE_B[12][6] = {
    {1.3f, 0.4f, 0.3f, 1, 0, 1},         {1, 0.6f, 0.35f, 1, 0, 1},           {0.3f, 0.64f, 1, 1, 0, 1},
    {0.35f, 0.44f, 1.4f, 1, 0, 1},       {0.9f, 0.4f, 0.3f, 1, 0, 0.5f},      {0.7f, 0.45f, 0.45f, 1, 0, 0.5f},
    {0.45f, 0.45f, 0.7f, 1, 0, 0.5f},    {0.35f, 0.4f, 0.9f, 1, 0, 0.5f},     {1.1f, 0.4f, 0.3f, 0.5f, 0.05f, 0.3f},
    {0.9f, 0.45f, 0.45f, 0.5f, 0.05f, 0.3f}, {0.45f, 0.45f, 0.9f, 0.5f, 0.05f, 0.3f}, {0.35f, 0.4f, 1.1f, 0.5f, 0.05f, 0.3f},
};

/* Kinds 0 to 7 by shot length; kind 8 takes the rest. */
const float KIND_WEIGHTS[3][8] = {
    {0.07f, 0.07f, 0.09f, 0.04f, 0.04f, 0.03f, 0.05f, 0.04f},
    {0.06f, 0.05f, 0.11f, 0.04f, 0.02f, 0, 0.03f, 0.04f},
    {0.22f, 0.22f, 0.22f, 0.22f, 0, 0, 0, 1.12f},
};

/* An integer from the environment, 1 when set and readable. */
int env_int(const char *name, long *value, const char **rest)
{
    // Both 0 returns leave *value as it was; choose_kind relies on that to keep its drawn kind.
    const char *text = getenv(name);
    if (!text || !*text)
        return 0;
    char *end;
    long v = strtol(text, &end, 10);
    if (end == text)
        return 0;
    *value = v;
    // Points just past the digits, so for "2:5" choose_grade finds the colon here and takes
    // GRADE_B[5]; a bare "1" means GRADE_A[0].
    if (rest)
        *rest = end;
    return 1;
}

// Sets the target alone; grade_step decides whether the shown grade jumps or drifts to it. The
// present kind sets the odds: c for neutral, w for table A, b for table B, and the remainder keeps
// what is there. After kind 1 these are 25, 25, 15 and 35 per cent.
void choose_grade(DiveCueDirector *d)
{
    float c, w, b;
    switch (d->grade_kind) {
    case 0: c = 0, w = 0.35f, b = 0.15f; break;
    case 1: c = 0.25f, w = 0.25f, b = 0.15f; break;
    case 2: c = 0.25f, w = 0.15f, b = 0.05f; break;
    default: c = 2, w = 0.3f, b = 0.05f; break;
    }
    const float *grade;
    float x = cam_rand(&d->seed) - c;
    if (x < 0.0f) {
        d->grade_kind = 0;
        grade = NEUTRAL;
    } else if (x - w < 0.0f) {
        d->grade_kind = 1;
        // The clamp keeps a draw of exactly 1 from indexing row 21, one past the end.
        grade = GRADE_A[plat_trunc_i32(cam_clamp(cam_rand(&d->seed) * 21.0f, 0.0f, 20.0f))];
    } else if (x - w - b < 0.0f) {
        d->grade_kind = 2;
        grade = GRADE_B[plat_trunc_i32(cam_clamp(cam_rand(&d->seed) * 12.0f, 0.0f, 11.0f))];
    } else {
        return;
    }
    long k;
    const char *rest;
    if (env_int("KIVO_DIVE_FILTER", &k, &rest)) {
        long i = 0;
        if (*rest == ':')
            i = strtol(rest + 1, nullptr, 10);
        d->grade_kind = k < -9999 ? -9999 : (k > 9999 ? 9999 : (int32_t)k);
        if (k == 1 && i >= 0 && i <= 20)
            grade = GRADE_A[i];
        else if (k == 2 && i >= 0 && i <= 11)
            grade = GRADE_B[i];
        else
            grade = NEUTRAL;
    }
    memcpy(d->grade_target, grade, sizeof d->grade_target);
}

void grade_step(DiveCueDirector *d, int restart)
{
    // The value is thrown away, but the draw moves the shared seed on once per step, so removing
    // it would change the later shot and grade choices.
    cam_rand(&d->seed);
    if (restart) {
        // Finishes a drift that was still under way, so a new one sets out from the old target.
        // This must come before choose_grade overwrites that target.
        memcpy(d->grade, d->grade_target, sizeof d->grade);
        choose_grade(d);
        d->grade_blend = cam_rand(&d->seed) < 0.2f;
    }
    if (d->grade_blend) {
        // Between 1.5 and 5.5 per cent of the remaining gap is closed per step: at a rate of 0.035
        // a value of 1 heading for 1.2 becomes 1.007.
        float rate = cam_rand(&d->seed) * 0.04f + 0.015f;
        for (int i = 0; i < 6; i++)
            d->grade[i] += (d->grade_target[i] - d->grade[i]) * rate;
    } else {
        memcpy(d->grade, d->grade_target, sizeof d->grade);
    }
}

/* One try's set-up of a drawn kind: its result, 0 when it failed. */
int try_kind(DiveCueDirector *d, const DiveCarState *car, long kind, float t)
{
    // The result is the number kept in d->kind and differs from the drawn kind: 4, 5 and 6 all
    // fill d->placed and so share result 4. A forced kind outside 0 to 8 counts as a failed try.
    switch (kind) {
    case 0: return cam_cue_setup_onboard(d, car, t) ? 2 : 0;
    case 1:
    case 2:
    case 3: cam_cue_setup_orbit(d, car, (int32_t)kind - 1, t); return 3;
    case 4: return cam_cue_setup_ahead(d, car, t) ? 4 : 0;
    case 5: return cam_cue_setup_lineside(d, car, t) ? 4 : 0;
    case 6: return cam_cue_setup_beside(d, car) ? 4 : 0;
    case 7: cam_cue_setup_flying(d, t); return 5;
    case 8: return cam_cue_setup_points(d, car, t) ? 1 : 0;
    default: return 0;
    }
}

int choose_kind(DiveCueDirector *d, const DiveCarState *car)
{
    float t = d->shot_time;
    // The first two rows add up to 0.43 and 0.35, leaving 57 and 65 per cent to kind 8. The third
    // adds up to 2, so kind 7 takes the 12 per cent left by the first four and kind 8 is not
    // drawn.
    int row = t < 2.0f ? 0 : (t <= 7.8f ? 1 : 2);
    for (int attempt = 0; attempt < 4; attempt++) {
        float u = cam_rand(&d->seed);
        long kind = 8;
        for (int j = 0; j < 8; j++) {
            u -= KIND_WEIGHTS[row][j];
            // In the first row a draw of 0.2 falls to 0.13, 0.06 and then -0.03, which picks kind
            // 2.
            if (!(u > 0.0f)) {
                kind = j;
                break;
            }
        }
        env_int("KIVO_DIVE_KIND", &kind, nullptr);
        int result = try_kind(d, car, kind, t);
        if (result)
            return result;
        // Retries use the last row whatever the shot length; there kind 0 is the one drawable kind
        // that can fail.
        row = 2;
    }
    // After four failures camera points are tried, then an on-board shot. If that fails too, the 0
    // stored in d->kind makes cam_cue_step choose again on its next call.
    if (cam_cue_setup_points(d, car, t))
        return 1;
    return cam_cue_setup_onboard(d, car, t) ? 2 : 0;
}

} // namespace

DiveCueDirector *cam_cue_open(const uint8_t *course, size_t size)
{
    const uint8_t *block, *points;
    uint64_t block_size;
    uint32_t count;
    if (!course || size < 180 ||
        !cam_rep4_table(course, size, 176, 52, REP4_POINT_COUNT, REP4_POINT_SIZE, &block, &block_size, &points,
                        &count))
        return nullptr;
    float lap_length = cam_f32(block + REP4_LAP_LENGTH);
    if (!(lap_length > 0.0f))
        return nullptr;
    DiveCueDirector *d = (DiveCueDirector *)calloc(1, sizeof *d);
    if (!d)
        return nullptr;
    // These are pointers, not copies, so the course data behind them must outlive the director.
    d->block = block;
    d->points = points;
    d->block_size = block_size;
    d->point_count = count;
    d->lap_length = lap_length;
    d->seed = 0x7654321u;
    d->shot_time = 8.0f;
    d->previous_mount = -1;
    // A seed of its own keeps the per-frame look draws from shifting the shot and grade sequence.
    d->look_seed = 0x1234567u;
    memcpy(d->grade, NEUTRAL, sizeof d->grade);
    memcpy(d->grade_target, NEUTRAL, sizeof d->grade_target);
    return d;
}

void cam_cue_get_grade(const DiveCueDirector *d, float grade[6])
{
    memcpy(grade, d ? d->grade : NEUTRAL, 6 * sizeof(float));
}

int cam_cue_step(DiveCueDirector *d, const DiveCarState *car, CameraShot *shot)
{
    if (!d || !car || !shot)
        return 0;
    // The float work of the step is done rounding towards zero. There is no return between here
    // and the restore, and a new early exit would have to restore the mode itself.
    int mode = plat_fpu_round_zero();
    memset(shot, 0, sizeof *shot);
    /* A missing mark (NaN) counts as 100. */
    float r = car->cue_time < 100.0f ? car->cue_time : 100.0f;
    if (r > 8.0f) {
        // With no mark within 8 s the timer runs by itself, 1/60 s per call, for a cut about every
        // 480 calls.
        d->shot_time -= 0.016666668f;
        if (d->shot_time < 0.0f) {
            d->shot_time = 8.0f;
            d->new_shot = 1;
        }
    } else {
        d->shot_time = r;
    }
    if (car->cue_passed)
        d->new_shot = 1;
    int choose = d->kind == 0 || d->new_shot;
    grade_step(d, choose);
    int cut = 0;
    if (choose) {
        d->kind = choose_kind(d, car);
        if (cam_dive_log())
            fprintf(stderr, "dive shot: camera %d for %.2f s\n", d->kind, (double)d->shot_time);
        cut = 1;
    }
    d->new_shot = 0;
    int result = 0;
    switch (d->kind) {
    case 1: cam_cue_points_frame(d, car, shot); result = 1; break;
    case 2: cam_cue_onboard_frame(d, car, shot); result = 2; break;
    case 3: result = cam_cue_orbit_frame(d, car, shot) ? 3 : 0; break;
    case 4:
        cam_shot_from_pose(shot, d->placed.eye, d->placed.pitch, d->placed.heading, d->placed.roll, d->placed.fov,
                           d->placed.distance);
        result = 1;
        break;
    case 5: result = cam_cue_flying_frame(d, car, shot) ? 5 : 0; break;
    default: break;
    }
    // Set last because cam_cue_onboard_frame clears the whole shot.
    shot->cut = cut;
    plat_fpu_restore(mode);
    return result;
}

int cam_cue_setup_onboard(DiveCueDirector *d, const DiveCarState *car, float length)
{
    if (!car->mount_exists)
        return 0;
    int32_t list[CAM_CUE_MOUNTS];
    int32_t n = 0;
    for (int32_t i = 0; i < CAM_CUE_MOUNTS; i++)
        if (car->mount_exists(car->user, i))
            list[n++] = i;
    if (n == 0)
        return 0;
    float u = cam_rand(&d->seed);
    int32_t pick;
    if (u < 0.3f)
        pick = 0;
    else if (u < 0.6f)
        pick = 5;
    else
        pick = list[plat_trunc_i32(cam_clamp(cam_rand(&d->seed) * (float)n, 0.0f, (float)(n - 1)))];
    int confirmed = 0;
    // Mounts 0 and 5 are picked without a look at the list, so a car lacking them falls back to
    // its first mount.
    for (int32_t i = 0; i < n; i++)
        confirmed |= list[i] == pick;
    if (!confirmed)
        pick = list[0];
    // Avoids the same mount twice running, relying on the list being in ascending order: with
    // mounts 0, 2 and 5, a repeated 2 becomes 5 and a repeated 5 wraps to 0. A car with a single
    // mount does repeat it.
    if (pick == d->previous_mount) {
        int32_t next = list[0];
        for (int32_t i = 0; i < n; i++)
            if (list[i] > pick) {
                next = list[i];
                break;
            }
        pick = next;
    }
    d->mount = pick;
    d->previous_mount = pick;
    d->length = length;
    d->fov = 0.0f;
    d->frame = 0;
    d->tilt_on = 0;
    if (pick == 0 || pick == 5) {
        d->fov = cam_rand(&d->seed) * 20.0f + 60.0f;
        cam_rand(&d->seed);
    }
    if (cam_rand(&d->seed) < 0.4f) {
        cam_ease3_from(d->tilt_ease, (cam_rand(&d->seed) * 0.3f) / 0.1f);
        d->tilt_end = cam_rand(&d->seed) * 40.0f - 20.0f;
        d->tilt_start = cam_rand(&d->seed) * 40.0f - 20.0f;
        if (pick == 0 || pick == 5 || (pick >= 14 && pick <= 17))
            d->tilt_start = d->tilt_end;
        d->tilt_fraction = cam_rand(&d->seed) * 0.5f + 0.2f;
        d->tilt_on = 1;
    }
    d->look_on = cam_rand(&d->seed) < 0.3f && (pick == 0 || pick == 5);
    return 1;
}

void cam_cue_onboard_frame(DiveCueDirector *d, const DiveCarState *car, CameraShot *shot)
{
    memset(shot, 0, sizeof *shot);
    shot->index = d->mount;
    shot->fov = d->fov;
    /* No look motion below about 10 km/h, full effect from about 81 km/h. */
    float g = fminf(493.827f, fmaxf(0.0f, car->speed * car->speed - 7.71605f)) / 493.827f;
    if (cam_rand(&d->look_seed) < 0.3f)
        d->look_target_a = cam_rand(&d->look_seed) * 2.0f - 1.0f;
    // Moves up to 40 per cent of the way to the target; g = 0 freezes the look where it is. With g
    // = 1, a look of 0 and a target of 0.5 give 0.2.
    d->look_a = g * (d->look_target_a - d->look_a) * 0.4f + d->look_a;
    if (cam_rand(&d->look_seed) < 0.3f)
        d->look_target_b = cam_rand(&d->look_seed) * 2.0f - 1.0f;
    d->look_b = g * (d->look_target_b - d->look_b) * 0.4f + d->look_b;
    if (d->look_on) {
        float sa = d->mount == 0 ? 0.9f : 0.7f, sb = d->mount == 0 ? 0.3f : 0.7f;
        shot->pitch = cam_clamp(d->look_a, -1.0f, 1.0f) * sa;
        shot->heading = cam_clamp(d->look_b, -1.0f, 1.0f) * sb;
    }
    if (d->tilt_on) {
        // In a 4 s shot, frame 60 gives p = 0.25; with a tilt fraction of 0.5, s is then 0.5.
        float p = d->length > 0.0f ? cam_clamp((float)d->frame / (d->length * 60.0f), 0.0f, 1.0f) : 0.0f;
        float s = cam_clamp(p / d->tilt_fraction, 0.0f, 1.0f);
        float e = cam_clamp(cam_ease3(d->tilt_ease, s), 0.0f, 1.0f);
        shot->roll = (d->tilt_end - d->tilt_start) * e + d->tilt_start;
    }
    if (d->frame < 2147483647)
        d->frame += 1;
}
