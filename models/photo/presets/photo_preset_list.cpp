/*
 * photo_preset_list.cpp: the replay photo's preset list: the race camera's
 * shot, the course's own camera points that cover the car (the heights of
 * those that follow the ground kept just above it), then an orbit around
 * the car filling the list, each candidate kept on the ground and, when
 * the race can tell, on the course.
 */
#include "models/photo/presets/photo_presets.h"

/* The ground is searched from this height down. */
#define PRESET_GROUND_CEILING 20000.0f

static void presets_from_bank(PhotoShot presets[PHOTO_PRESET_MAX], PhotoShot *shot, const PhotoPresetRace *race,
                              float wb_kelvin)
{
    const uint8_t *block = nullptr;
    uint64_t bytes = 0;
    if (!photo_course_bank(race->course->bytes, race->course->size, &block, &bytes))
        return;
    uint32_t found[PHOTO_PRESET_MAX - 1];
    int32_t n = photo_find_bank_cameras(block, bytes, race->course->header_value, race->course_position, found,
                                        PHOTO_PRESET_MAX - 1);
    for (int32_t i = 0; i < n && shot->preset_count < PHOTO_PRESET_MAX; i++) {
        float point[3], ground = 0;
        int follows = 0;
        photo_bank_point(block, found[i], point, &follows);
        float low = point[1], high = point[1];
        if (follows && asset_runway_height(race->course, point[0], point[2], PRESET_GROUND_CEILING, &ground)) {
            low = ground + 0.4f;
            high = point[1] > ground + 3.0f ? point[1] : ground + 3.0f;
        }
        photo_add_preset(presets, shot, point, low, high, wb_kelvin);
    }
}

static void presets_on_orbit(PhotoShot presets[PHOTO_PRESET_MAX], PhotoShot *shot, const PhotoPresetRace *race,
                             float wb_kelvin, uint32_t *rng)
{
    int32_t k = PHOTO_PRESET_MAX - shot->preset_count;
    float base = photo_preset_random(rng) * 360.0f;
    for (int32_t i = 0; i < k; i++) {
        float u1 = photo_preset_random(rng), u2 = photo_preset_random(rng);
        float point[3];
        photo_orbit_point(race->car, race->basis, race->car_extents, i, k, base, u1, u2, point);
        if (race->surface_fn && race->sweep_fn) {
            int32_t attribute = race->surface_fn(race->user, race->car);
            float reached[3] = {point[0], point[1], point[2]};
            race->sweep_fn(race->user, 0.15f, race->car, point, reached, &attribute);
            if (race->surface_fn(race->user, reached) < 0)
                continue;
            point[0] = reached[0];
            point[1] = reached[1];
            point[2] = reached[2];
        }
        float ground;
        if (!asset_runway_height(race->course, point[0], point[2], PRESET_GROUND_CEILING, &ground))
            continue;
        float low = ground + 0.4f, high = ground + 3.0f;
        point[1] = point[1] < low ? low : point[1] > high ? high : point[1];
        photo_add_preset(presets, shot, point, low, high, wb_kelvin);
    }
}

void photo_build_presets(PhotoShot presets[PHOTO_PRESET_MAX], PhotoShot *shot, const PhotoPresetRace *race,
                         float wb_kelvin, uint32_t *rng, uint64_t (*clock)(void))
{
    *rng = photo_preset_seed(clock);
    shot->preset_count = 1;
    presets[0] = *shot;
    if (!race || !race->bounds_set || !race->course)
        return;
    presets_from_bank(presets, shot, race, wb_kelvin);
    if (race->pose_set)
        presets_on_orbit(presets, shot, race, wb_kelvin, rng);
    for (int32_t i = 0; i < shot->preset_count; i++)
        presets[i].preset_count = shot->preset_count;
}
