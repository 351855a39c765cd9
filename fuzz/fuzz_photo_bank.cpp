/*
 * A replay photo's camera points: the input is 8 bytes of course length
 * and car position (two floats) and then a course file, whose main camera
 * bank is searched, every found point read and made into a preset.
 */
#include "models/photo/presets/photo_presets.h"

#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    /* longer courses only make the ground queries slower */
    if (size < 8 || size > 8192)
        return 0;
    float length, position;
    memcpy(&length, data, 4);
    memcpy(&position, data + 4, 4);
    const uint8_t *course = data + 8, *block = nullptr;
    uint64_t bytes = 0;
    if (!photo_course_bank(course, size - 8, &block, &bytes))
        return 0;
    uint32_t found[PHOTO_PRESET_MAX - 1];
    int32_t n = photo_find_bank_cameras(block, bytes, length, position, found, PHOTO_PRESET_MAX - 1);
    static PhotoShot presets[PHOTO_PRESET_MAX];
    PhotoShot shot = {};
    shot.preset_count = 1;
    for (int32_t i = 0; i < n; i++) {
        if (found[i] > bytes || bytes - found[i] < PHOTO_BANK_POINT_BYTES)
            __builtin_trap();
        float point[3];
        int ground = 0;
        photo_bank_point(block, found[i], point, &ground);
        photo_add_preset(presets, &shot, point, point[1], point[1], 6500);
    }

    RunwayView view;
    if (asset_open_runway(&view, course, size - 8) != 1)
        return 0;
    PhotoPresetRace race = {};
    race.course = &view;
    race.bounds_set = 1;
    race.car_extents[0] = length;
    race.car_extents[1] = 2;
    race.course_position = position;
    race.pose_set = 1;
    race.basis[0] = race.basis[4] = race.basis[8] = 1;
    uint32_t rng = 0;
    PhotoShot list_shot = {};
    photo_build_presets(presets, &list_shot, &race, 6500, &rng, [] { return (uint64_t)7; });
    if (list_shot.preset_count < 1 || list_shot.preset_count > PHOTO_PRESET_MAX)
        __builtin_trap();
    return 0;
}
