/*
 * photo_presets.h: the ready-made camera positions a replay photo offers
 * (the player steps through them with Page Up and Page Down): camera
 * points of the course's main camera bank whose spans hold the car's
 * distance along the course, and positions on an orbit around the car;
 * each becomes a full shot record aimed at the car.
 *
 * Everything reads the caller's buffers and keeps no state.
 */
#ifndef KIVO_MODELS_PHOTO_PRESETS_PHOTO_PRESETS_H
#define KIVO_MODELS_PHOTO_PRESETS_PHOTO_PRESETS_H

#include "disc/asset/disc_asset.h"
#include "menu/menu.h"
#include "models/photo/shot/photo_shot.h"

#include <stdint.h>

/* The course file's u32 here is the offset of its main camera bank. */
#define PHOTO_BANK_OFFSET 176u
#define PHOTO_BANK_MIN_BYTES 52u
#define PHOTO_BANK_POINT_BYTES 48u

/* 1 with the main camera bank of a course file: the course has at least
 * 180 bytes, the offset is not 0 and lies below the file's end with at
 * least 52 bytes after it; *bytes runs to the end of the file. */
int photo_course_bank(const uint8_t *course, uint64_t size, const uint8_t **block, uint64_t *bytes);

/* Byte offsets from the block's start of the camera points whose span
 * holds `position` along a course of length `length` (points sorted by
 * span start; spans near the start line also wrap from the course's end),
 * those behind the car first; at most `capacity`. 0 for a bank that does
 * not hold its points, a length not above 0 or a position not finite. */
int32_t photo_find_bank_cameras(const uint8_t *block, uint64_t bytes, float length, float position, uint32_t *out,
                                int32_t capacity);
/* A bank camera point: position, the flag that its height follows the
 * ground (bit 2 of byte 0). */
void photo_bank_point(const uint8_t *block, uint32_t offset, float position[3], int *follows_ground);

/* The replay shot from the race camera (preset 0): the camera at `eye`
 * turned as the row-major view basis (right, up, back), its focal factor
 * as focal length, the car at `car`, the game's default settings; the
 * rest cleared. */
void photo_replay_shot(PhotoShot *shot, const float eye[3], const float basis[9], float focal_y, const float car[3],
                       float wb_kelvin);

/* The field of view that frames a car at `distance`: out[0] the tight
 * one, 2 to 83.2 degrees, out[1] the widest, 83.2. */
void photo_preset_fov(float distance, float out[2]);

/* Appends a preset made from `shot` with the camera at `point`, aimed at
 * shot->car, between the heights given; `presets` holds 64 shots and
 * shot->preset_count of them are used (it grows by one). 0 with nothing
 * changed when all 64 are used. */
int photo_add_preset(PhotoShot presets[PHOTO_PRESET_MAX], PhotoShot *shot, const float point[3], float min_height,
                     float max_height, float wb_kelvin);

/* Candidate i of k on the orbit around the car at `car` with row-major
 * basis `basis`: angle ((u1 x 0.7 + i) x 360 / k + base) degrees, radius
 * u2 x 8 past the car box's reach (extents: length behind, length ahead,
 * width, height), a little above the car. */
void photo_orbit_point(const float car[3], const float basis[9], const float extents[4], int32_t i, int32_t k,
                       float base, float u1, float u2, float out[3]);

/* What the race gives for the presets. The surface callback gives the
 * course surface's attribute under a position, negative for none; the
 * sweep moves a point of the given radius from one position towards
 * another against the course and gives where it stopped (the attribute
 * in and out). Either null: candidates are not checked against the race. */
typedef int32_t (*PhotoSurfaceFn)(void *user, const float position[3]);
typedef void (*PhotoSweepFn)(void *user, float radius, const float from[3], const float to[3], float out[3],
                             int32_t *attribute);

typedef struct PhotoPresetRace {
    const RunwayView *course; /* the loaded course; null: preset 0 alone */
    int32_t bounds_set;       /* car_extents and course_position hold; 0: preset 0 alone */
    float car_extents[4];     /* length behind, length ahead, width, height */
    float course_position;    /* the car's distance along the course */
    int32_t pose_set;         /* car and basis hold the player car's pose */
    float car[3], basis[9];   /* basis row-major */
    void *user;
    PhotoSurfaceFn surface_fn;
    PhotoSweepFn sweep_fn;
} PhotoPresetRace;

/* The preset list of a replay photo from its shot: preset 0 the shot
 * itself, then the course's camera points by the car, then positions on
 * the orbit around it, up to 64 (candidates without ground or refused by
 * the race are left out). *rng is seeded from clock() (the host's clock
 * when null) and drawn from; every preset gets the final count. */
void photo_build_presets(PhotoShot presets[PHOTO_PRESET_MAX], PhotoShot *shot, const PhotoPresetRace *race,
                         float wb_kelvin, uint32_t *rng, uint64_t (*clock)(void));

#endif
