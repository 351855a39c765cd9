/*
 * photo_presets.cpp: preset shots aimed at the car, and the orbit their
 * random positions lie on. Single-precision throughout, with the game's
 * own degree constants, so that the presets land where the console's do.
 */
#include "models/photo/presets/photo_presets.h"

#include <math.h>
#include <string.h>

// Fills complete shot records for replay photos: one from the race camera, then copies of it
// re-aimed at the car, with the field of view and orbit mathematics they need. photo_replay_shot
// has to fill the shot first, because photo_add_preset takes the car position and untouched
// settings from it and uses its preset_count as the append position. photo_orbit_point only
// proposes a place; photo_build_presets checks and clamps it before it becomes a preset.
#define PRESET_DEG_TO_RAD 0.0174532924f
#define PRESET_RAD_TO_DEG 57.2957764f
#define PRESET_WIDEST_FOV 83.2f

void photo_replay_shot(PhotoShot *shot, const float eye[3], const float basis[9], float focal_y, const float car[3],
                       float wb_kelvin)
{
    memset(shot, 0, sizeof *shot);
    memcpy(shot->camera, eye, sizeof shot->camera);
    memcpy(shot->car, car, sizeof shot->car);
    // Rounding can leave a basis element just past 1, where asinf would give NaN.
    float up = basis[7] < -1.0f ? -1.0f : basis[7] > 1.0f ? 1.0f : basis[7];
    shot->pitch = asinf(up) * 57.2957802f;
    shot->yaw = atan2f(-basis[6], basis[8]) * 57.2957802f;
    shot->roll = atan2f(basis[1], basis[4]) * 57.2957802f;
    shot->focal = focal_y * 12.0f;
    shot->max_fov = PRESET_WIDEST_FOV;
    float dx = car[0] - eye[0], dy = car[1] - eye[1], dz = car[2] - eye[2];
    float d = sqrtf(dx * dx + dy * dy + dz * dz);
    shot->car_distance = d >= 0.1f ? d : 0.1f;
    float pitch_min = -shot->pitch - 90.0f;
    // A shot pitched at -30 gets -60 here; one pitched at 20 would get -110 and stops at -90.
    shot->pitch_min = pitch_min > -90.0f ? pitch_min : -90.0f;
    shot->pitch_max = PRESET_WIDEST_FOV * 0.5f;
    shot->height_min = shot->height_max = eye[1];
    shot->aperture = 6;
    shot->lightness = 10;
    shot->exposure_index = 10;
    shot->wb_index = 6;
    shot->wb_kelvin = wb_kelvin;
    shot->shutter_index = 3;
    shot->preset_count = 1;
    shot->image_scale = 1;
    shot->can_shoot = 1;
    shot->active = 1;
    shot->replay = 1;
    /* a replay camera is in none of a scene's areas */
    shot->area = -1;
    strcpy(shot->operate_mode, "none");
    strcpy(shot->colour_filter, "none");
}

void photo_preset_fov(float distance, float out[2])
{
    // At distance 80 this is 2 x atan(0.1), about 11.4 degrees; at 5 it would be 116 and is cut to
    // 83.2.
    float fov = 2.0f * atanf(8.0f / distance) * PRESET_RAD_TO_DEG;
    /* NaN (no distance) takes the tight end */
    out[0] = !(fov >= 2.0f) ? 2.0f : fov > PRESET_WIDEST_FOV ? PRESET_WIDEST_FOV : fov;
    out[1] = PRESET_WIDEST_FOV;
}

int photo_add_preset(PhotoShot presets[PHOTO_PRESET_MAX], PhotoShot *shot, const float point[3], float min_height,
                     float max_height, float wb_kelvin)
{
    int32_t count = shot->preset_count;
    if (count < 0 || count >= PHOTO_PRESET_MAX)
        return 0;
    PhotoShot *p = &presets[count];
    if (p != shot)
        memcpy(p, shot, sizeof *p);
    memcpy(p->camera, point, sizeof p->camera);

    float dx = p->car[0] - point[0], dy = p->car[1] - point[1], dz = p->car[2] - point[2];
    float d = sqrtf(dx * dx + dy * dy + dz * dz);
    // Written as a negation so that a NaN distance also becomes 0.1.
    if (!(d >= 0.1f))
        d = 0.1f;
    float fov[2];
    photo_preset_fov(d, fov);

    p->min_fov = 0;
    p->max_fov = PRESET_WIDEST_FOV;
    p->car_distance = d;
    p->focal = 12.0f / tanf(PRESET_WIDEST_FOV * PRESET_DEG_TO_RAD * 0.5f);
    p->yaw = atan2f(dx, -dz) * PRESET_RAD_TO_DEG;
    float p0 = -atan2f(dy, sqrtf(dx * dx + dz * dz)) * PRESET_RAD_TO_DEG;
    // The aim is eased towards level. A camera 3 above and 3 away from the car has p0 = 45 and a
    // tight field of 83.2, so about 13.2 comes off and the pitch is 31.8.
    p->pitch = p0 - sinf(p0 * PRESET_DEG_TO_RAD) * fov[0] * 0.5f * 0.449999958f;
    float pitch_min = -p->pitch - 90.0f;
    if (pitch_min >= PRESET_WIDEST_FOV)
        pitch_min = -PRESET_WIDEST_FOV * 0.5f;
    p->pitch_min = pitch_min < -90.0f ? -90.0f : pitch_min;
    p->pitch_max = PRESET_WIDEST_FOV * 0.5f;

    p->focus_distance = d;
    p->roll = 0;
    p->white_balance = 0;
    p->portrait = 0;
    p->brightness = 0;
    p->height_min = min_height;
    p->height_max = max_height;
    p->aperture = 6;
    p->shutter_index = 3;
    p->wb_index = 6;
    p->exposure_index = 10;
    p->wb_kelvin = wb_kelvin;
    p->preset_index = count;
    // Only the source shot's count grows; the new entry keeps the older one until
    // photo_build_presets writes the final count into every preset.
    shot->preset_count = count + 1;
    return 1;
}

void photo_orbit_point(const float car[3], const float basis[9], const float extents[4], int32_t i, int32_t k,
                       float base, float u1, float u2, float out[3])
{
    float reach = fmaxf(sqrtf(extents[0] * extents[0] + extents[2] * extents[2]),
                        sqrtf(extents[1] * extents[1] + extents[2] * extents[2]));
    // Each candidate owns a sector of 360 / k degrees and u1 spreads it over the first 70%, so
    // neighbours keep a gap. With k = 60, i = 2 and u1 = 0.5 the angle is 14.1 degrees plus base.
    float angle = ((u1 * 0.7f + (float)i) * 360.0f / (float)k + base) * PRESET_DEG_TO_RAD;
    float radius = u2 * 8.0f + reach + 0.19999999f;
    float s = sinf(angle) * radius, c = cosf(angle) * radius, h = 0.79999995f;
    // The car's axes are read down the columns of the basis, while photo_replay_shot takes its
    // view axes along the rows.
    for (int r = 0; r < 3; r++)
        out[r] = s * basis[3 * r] + car[r] + h * basis[3 * r + 1] + c * basis[3 * r + 2];
}
