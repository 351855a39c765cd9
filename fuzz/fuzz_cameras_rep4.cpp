/*
 * A course image's REP4 camera banks: the three readers' checks, then a
 * few seconds of each bank stepped as the race plays them: the pre-grid
 * loop, the TV cameras over the laps, and the dive cue director with
 * every kind of shot on a car driving round a flat course.
 */
#include "present/cameras/cameras.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

namespace {

int ground(void *, float, float y, float, float *height) { return *height = y - 3.5f, 1; }

int line_point(void *, float distance, float point[3])
{
    point[0] = 0.0f;
    point[1] = 0.0f;
    point[2] = distance;
    return 1;
}

int mount(void *, int32_t index) { return index % 3 == 0; }

int32_t surface(void *, const float *) { return 1; }

float line_distance(void *, const float *point) { return point[2]; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CameraShot shot;
    if (GridCameraBank *grid = cam_grid_open(data, size)) {
        for (int frame = 0; frame < 240; frame++)
            cam_grid_step(grid, &shot);
        free(grid);
    }
    if (DiveCameraBank *tv = cam_dive_open(data, size)) {
        cam_dive_set_zoom(tv, 2.0f);
        for (int frame = 0; frame < 240; frame++) {
            float along = (float)frame * 10.0f;
            float car[4] = {0.0f, 0.0f, along, cam_dive_unwrap_distance(tv, along, frame / 60)};
            cam_dive_eval(tv, car, &shot);
        }
        free(tv);
    }
    if (DiveCueDirector *cue = cam_cue_open(data, size)) {
        DiveCarState car{};
        car.speed = 30.0f;
        car.cue_time = 1.5f;
        car.basis[0] = car.basis[4] = car.basis[8] = 1.0f;
        car.length_a = car.length_b = 2.0f;
        car.half_width = 1.8f;
        car.height = 1.3f;
        car.ground_height = ground;
        car.line_point = line_point;
        car.mount_exists = mount;
        car.surface_below = surface;
        car.line_distance = line_distance;
        for (int frame = 0; frame < 240; frame++) {
            memcpy(car.previous_position, car.position, sizeof car.position);
            car.position[2] += 0.5f;
            memcpy(car.reference, car.position, sizeof car.position);
            car.lap_distance = car.position[2];
            car.cue_passed = frame % 20 == 0;
            cam_cue_step(cue, &car, &shot);
        }
        free(cue);
    }
    return 0;
}
