/*
 * cameras_grid.cpp: the pre-grid camera bank behind the pre-race menus:
 * the block's timed records played one after another in a loop, one
 * 1/60 s frame per step, field of view and roll smoothed by springs.
 */
#include "present/cameras/cameras_local.h"

#include "platform/host/host.h"

/* The size check with finite keys rising strictly from exactly 0. */
static int curve_valid(const uint8_t *block, uint64_t block_size, uint32_t offset)
{
    // Comes first because it proves that the count and all keys lie inside the block, with at
    // least two keys.
    if (!cam_curve_fits(block, block_size, offset))
        return 0;
    const uint8_t *keys = block + offset + 4;
    uint32_t n = cam_u32(block + offset);
    float previous = 0.0f;
    for (uint32_t i = 0; i < n; i++) {
        float t = cam_f32(keys + (uint64_t)i * 8), v = cam_f32(keys + (uint64_t)i * 8 + 4);
        if (!isfinite(t) || !isfinite(v))
            return 0;
        // Two keys at the same time would make cam_curve_eval divide by zero, so times of 0, 0.5,
        // 0.5 are refused.
        if (i == 0 ? t != 0.0f : !(t > previous))
            return 0;
        previous = t;
    }
    return 1;
}

static int record_valid(const uint8_t *block, uint64_t block_size, const uint8_t *r)
{
    // The timed bit must stand alone under the mask: the other timing bit, aiming at the car and a
    // fov given as a width are all refused. REC_FIXED_ROLL lies outside the mask and passes.
    if ((cam_u16(r + REC_FLAGS) & 0x013F) != REC_TIMED)
        return 0;
    float duration = cam_f32(r + REC_END);
    if (!(duration > 0.0f) || !isfinite(duration))
        return 0;
    for (uint32_t field : REC_CURVES) {
        uint32_t offset = cam_u32(r + field);
        // Offset 0 marks an absent curve, which is allowed here; the fov curve is demanded below.
        if (offset && !curve_valid(block, block_size, offset))
            return 0;
    }
    float lo = cam_f32(r + REC_FOV_MIN), hi = cam_f32(r + REC_FOV_MAX);
    return cam_u32(r + REC_FOV) != 0 && lo > 0.0f && lo <= hi;
}

// The bank keeps pointers into the course data, so that data has to outlive it. One bad record
// refuses the whole bank.
GridCameraBank *cam_grid_open(const uint8_t *course, size_t size)
{
    const uint8_t *block, *records;
    uint64_t block_size;
    uint32_t count;
    if (!course || size <= 195 ||
        !cam_rep4_table(course, size, 192, 40, REP4_RECORD_COUNT, REP4_RECORD_SIZE, &block, &block_size, &records,
                        &count))
        return nullptr;
    for (uint32_t i = 0; i < count; i++)
        if (!record_valid(block, block_size, records + (uint64_t)i * REP4_RECORD_SIZE))
            return nullptr;
    GridCameraBank *bank = (GridCameraBank *)calloc(1, sizeof *bank);
    if (!bank)
        return nullptr;
    bank->block = block;
    bank->records = records;
    bank->block_size = block_size;
    bank->record_count = count;
    bank->restart = 1;
    return bank;
}

// Goes back to the first record. The filters are left alone here; the restart flag makes the next
// step set them afresh.
void cam_grid_restart(GridCameraBank *bank)
{
    if (!bank)
        return;
    bank->restart = 1;
    bank->current = 0;
    bank->frame = 0;
}

int cam_grid_eval_record(const GridCameraBank *bank, uint32_t record, int32_t frame, CameraShot *shot, int *ended)
{
    if (!bank || !shot || !ended || record >= bank->record_count)
        return 0;
    const uint8_t *r = bank->records + (uint64_t)record * REP4_RECORD_SIZE;
    float t = cam_timed_progress(cam_f32(r + REC_END), frame, ended);
    // Clears what lies before index in the shot; index and cut are then set by hand.
    memset(shot, 0, offsetof(CameraShot, index));
    shot->index = (int32_t)record;
    shot->cut = frame;
    for (int i = 0; i < 3; i++) {
        shot->eye[i] = cam_record_curve(bank->block, r, REC_EYE + 4 * i, t, 1.0f);
        shot->target[i] = cam_record_curve(bank->block, r, REC_TARGET + 4 * i, t, 1.0f);
    }
    shot->roll = cam_record_curve(bank->block, r, REC_ROLL, t, 0.0f);
    float fov = cam_record_curve(bank->block, r, REC_FOV, t, 1.0f);
    // Limits of 20 and 60 turn a curve value of 75 into 60.
    shot->fov = fmaxf(cam_f32(r + REC_FOV_MIN), fminf(cam_f32(r + REC_FOV_MAX), fov));
    cam_lens_from_fov(shot->fov, &shot->focal_x, &shot->focal_y);
    return 1;
}

int cam_grid_step(GridCameraBank *bank, CameraShot *shot)
{
    if (!bank || !shot)
        return 0;
    // The whole step runs under this rounding mode, so a return added further down would also have
    // to restore it.
    int mode = plat_fpu_round_zero();
    int ended;
    bank->frame += 1;
    cam_grid_eval_record(bank, bank->current, bank->frame, shot, &ended);
    // A finished record gives way within the same call, so its ending frame isn't shown. With
    // three records, 2 is followed by 0; a single record repeats itself.
    if (ended) {
        bank->frame = 1;
        bank->restart = 1;
        bank->current = (bank->current + 1) % bank->record_count;
        cam_grid_eval_record(bank, bank->current, bank->frame, shot, &ended);
    }
    // Sets the filters to the new record's values, so fov and roll cut with the picture and don't
    // glide over from the old record.
    if (bank->restart) {
        cam_spring_set(&bank->fov_filter, shot->fov, 0.0f, 300.0f, -40.0f, 1.0f, 150.0f, 150.0f);
        cam_spring_set(&bank->roll_filter, shot->roll, 0.0f, 100.0f, -20.0f, 1.0f, 150.0f, 100.0f);
        bank->restart = 0;
    }
    shot->fov = cam_spring_step(&bank->fov_filter, shot->fov);
    shot->roll = cam_spring_step(&bank->roll_filter, shot->roll);
    // The evaluation derived the focal lengths from the unsmoothed fov, so they are worked out
    // again.
    cam_lens_from_fov(shot->fov, &shot->focal_x, &shot->focal_y);
    plat_fpu_restore(mode);
    return 1;
}
