/*
 * cameras_hooks.cpp: the race cameras as the race flow reaches them,
 * through the camera members of its presentation table.
 */
#include "present/cameras/cameras.h"

namespace {

// Adapts the camera functions to the signatures of the race presentation table. Each wrapper
// ignores the table's leading untyped pointer, passes the other arguments on unchanged and hands
// back the result, so no state is kept here. cameras_fill_race_present_hooks stores the wrappers
// in the table, which has to happen before the race flow calls a camera through it.
StartCamera *start_open(void *, const uint8_t *data, size_t size) { return cam_start_open(data, size); }

int start_eval(void *, const StartCamera *camera, int32_t shot, float time, float out[9], float *lens)
{
    return cam_start_eval(camera, shot, time, out, lens);
}

void start_destroy(void *, StartCamera *camera) { cam_start_destroy(camera); }

DiveCameraBank *dive_open(void *, const uint8_t *course, size_t size) { return cam_dive_open(course, size); }

void dive_reset(void *, DiveCameraBank *bank) { cam_dive_reset(bank); }

// Stored under cam_dive_set_time_scale: the table calls this value a time scale, the camera bank a
// zoom.
void dive_set_zoom(void *, DiveCameraBank *bank, float scale) { cam_dive_set_zoom(bank, scale); }

float dive_unwrap(void *, const DiveCameraBank *bank, float distance, int32_t lap)
{
    return cam_dive_unwrap_distance(bank, distance, lap);
}

int dive_eval(void *, DiveCameraBank *bank, const float car[4], DiveShot *shot)
{
    return cam_dive_eval(bank, car, shot);
}

// The cue director is reached through the cam_dive_points members, apart from the cam_dive ones
// that work on a DiveCameraBank.
DiveCueDirector *cue_open(void *, const uint8_t *course, size_t size) { return cam_cue_open(course, size); }

int cue_step(void *, DiveCueDirector *director, const DiveInput *car, DiveShot *shot)
{
    return cam_cue_step(director, car, shot);
}

void cue_grade(void *, const DiveCueDirector *director, float grade[6]) { cam_cue_get_grade(director, grade); }

GridCameraBank *grid_open(void *, const uint8_t *course, size_t size) { return cam_grid_open(course, size); }

int grid_step(void *, GridCameraBank *bank, DiveShot *shot) { return cam_grid_step(bank, shot); }

void grid_restart(void *, GridCameraBank *bank) { cam_grid_restart(bank); }

float zoom_ramp(void *, float ramp[3], int on) { return cam_zoom_ramp(ramp, on); }

float lens_from_fov(void *, float fov, float *focal_x, float *focal_y)
{
    return cam_lens_from_fov(fov, focal_x, focal_y);
}

} // namespace

// Sets the camera members and leaves the rest of the table as it was; a null table is ignored. Of
// the cameras opened through these members, only the start camera gets a destroy member.
void cameras_fill_race_present_hooks(RacePresentHooks *hooks)
{
    if (!hooks)
        return;
    hooks->cam_start_open = start_open;
    hooks->cam_start_eval = start_eval;
    hooks->cam_start_destroy = start_destroy;
    hooks->cam_dive_open = dive_open;
    hooks->cam_dive_reset = dive_reset;
    hooks->cam_dive_set_time_scale = dive_set_zoom;
    hooks->cam_dive_unwrap_distance = dive_unwrap;
    hooks->cam_dive_eval = dive_eval;
    hooks->cam_dive_points_open = cue_open;
    hooks->cam_dive_points_step = cue_step;
    hooks->cam_dive_points_grade = cue_grade;
    hooks->cam_grid_open = grid_open;
    hooks->cam_grid_step = grid_step;
    hooks->cam_grid_reset = grid_restart;
    hooks->cam_replay_speed_spring = zoom_ramp;
    hooks->cam_lens_from_fov = lens_from_fov;
}
