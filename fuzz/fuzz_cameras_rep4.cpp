/*
 * A course image's REP4 camera banks: the three readers' checks, then a
 * few seconds of each bank stepped as the race plays them: the pre-grid
 * loop, the TV cameras over the laps, and the dive cue director with
 * every kind of shot on a car driving along a flat course.
 */
#include "present/cameras/cameras.h"
#include "tools/fixture/fixture_dive.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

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
        FixtureCourseStub stub;
        stub.mounts = 8;
        DiveCarState car = fixture_dive_car(&stub, 0.0f, 30.0f);
        car.cue_time = 1.5f;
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
