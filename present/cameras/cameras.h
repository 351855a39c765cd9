/*
 * cameras.h: the race cameras. A small toolkit (lens, angles, the one
 * random source, springs, an operator-like angle follower, a wander
 * signal), the course's REP4 camera banks (pre-grid shots, TV cameras,
 * camera points), the start camera's Mot1 shots, and the dive cue
 * director that cuts between on-board, camera-point, orbit, placed and
 * flying shots in time with the race music.
 *
 * Everything steps in fixed 1/60 s frames and never reads the clock. The
 * grid step, the TV evaluation and the cue step compute under round
 * toward zero and put the caller's mode back before they return; the
 * toolkit neither sets nor assumes a mode. Every random number comes
 * from cam_rand on a seed owned by the object drawing it, so equal seeds
 * and inputs give equal shots.
 *
 * The REP4 readers keep pointers into the caller's course image, which
 * must outlive the banks; the banks are single allocations released with
 * free. The start camera copies what it reads. SDL-free; main thread.
 */
#ifndef KIVO_PRESENT_CAMERAS_CAMERAS_H
#define KIVO_PRESENT_CAMERAS_CAMERAS_H

#include <stddef.h>
#include <stdint.h>

#include "race/race.h"

typedef DiveShot CameraShot;
typedef DiveInput DiveCarState;

/* ------------------------------------------------------------------ */
/* Toolkit                                                              */

typedef struct SpringFilter {
    float value, target, velocity;
    float max_step, stiffness, damping, gain, max_fall, max_rise;
} SpringFilter;

enum { CAM_FOLLOW_HISTORY = 32 };

typedef struct AngleFollower {
    float angle; /* degrees, [0, 360) */
    float rate;  /* degrees per second */
    float stiffness, damping, gain;
    int32_t samples;
    float inputs[CAM_FOLLOW_HISTORY];  /* newest first */
    float changes[CAM_FOLLOW_HISTORY]; /* newest first */
    float jitter, jitter_target, jitter_rate;
    int32_t jitter_ticks;
    float weight;
} AngleFollower;

/* A random signal in [-128, 128] for small camera motions. */
typedef struct CameraWander {
    float value, target, rate, stiffness;
} CameraWander;

/* focal_y = 1 / tan(half the fov), focal_x = 0.70020753 x focal_y;
 * returns focal_x. Either output may be null. */
float cam_lens_from_fov(float fov, float *focal_x, float *focal_y);
/* [0, 1) */
float cam_rand(uint32_t *seed);
void cam_spring_set(SpringFilter *filter, float x, float max_step, float stiffness, float damping, float gain,
                    float max_fall, float max_rise);
float cam_spring_step(SpringFilter *filter, float x);
void cam_follow_init(AngleFollower *follower, uint32_t *seed, float angle, float weight);
void cam_follow_step(AngleFollower *follower, uint32_t *seed, float angle, float weight, int use_jitter);
/* chance <= 0 means 0.3 */
void cam_wander_step(CameraWander *wander, uint32_t *seed, float stiffness_scale, float chance);
/* Eye, target along (pitch, heading) at distance (1 when not above 0),
 * roll, fov, lens, index -1; other fields untouched. */
void cam_shot_from_pose(CameraShot *shot, const float eye[3], float pitch, float heading, float roll, float fov,
                        float distance);
float cam_ease_quadrant(float a);
float cam_wrap_timeline(float start, float end, float period, float s);
/* frame / (duration x 60) clamped to [0, 1]; *ended when it was outside */
float cam_timed_progress(float duration, int32_t frame, int *ended);
/* A REP4 curve (u32 key count, then time/value pairs) at progress s; the
 * reader that handed it out checked its size. */
float cam_curve_eval(const uint8_t *curve, float s);

/* ------------------------------------------------------------------ */
/* Start camera (Mot1 camera data of a course)                          */

typedef struct StartKey {
    float time, value, out_control, in_control;
} StartKey;

typedef struct StartCurve {
    StartKey *keys;
    int32_t key_count;
} StartCurve;

typedef struct StartShot {
    char name[32];
    float end;
    float loop_start;
    StartCurve *curves;
    uint32_t curve_count;
} StartShot;

/* Channels 0-2 eye, 3-5 target, 6-8 up in the caller's frame; the lens
 * channel is the half field of view in radians. */
struct StartCamera {
    StartShot *shots;
    int32_t shot_count;
    int32_t channel_curve[9]; /* -1: constant */
    int32_t lens_curve;
    float channel_value[9];
    float lens_value;
};

StartCamera *cam_start_open(const uint8_t *data, size_t size);
/* 1, or 0 with the outputs untouched for a null camera or a bad shot */
int cam_start_eval(const StartCamera *camera, int32_t shot, float time, float out[9], float *lens);
void cam_start_destroy(StartCamera *camera);

/* ------------------------------------------------------------------ */
/* Pre-grid camera bank (REP4 block at course byte 192)                 */

struct GridCameraBank {
    const uint8_t *block;
    const uint8_t *records;
    uint64_t block_size;
    uint32_t record_count;
    uint32_t current;
    int32_t frame;
    SpringFilter fov_filter, roll_filter;
    int32_t restart;
};

GridCameraBank *cam_grid_open(const uint8_t *course, size_t size);
void cam_grid_restart(GridCameraBank *bank);
int cam_grid_eval_record(const GridCameraBank *bank, uint32_t record, int32_t frame, CameraShot *shot, int *ended);
int cam_grid_step(GridCameraBank *bank, CameraShot *shot);

/* ------------------------------------------------------------------ */
/* TV camera bank (REP4 block at course byte 176)                       */

struct DiveCameraBank {
    const uint8_t *block;
    const uint8_t *records;
    uint64_t block_size;
    uint32_t record_count;
    float lap_length;
    int32_t current;
    int32_t frame;
    int32_t new_shot;
    int32_t past_half;
    uint32_t seed;
    float aim_offset[3];
    float roll_scale;
    float zoom;
    SpringFilter pitch_weight_filter, heading_weight_filter, heading_aim_filter, pitch_aim_filter;
    AngleFollower pitch_follower, heading_follower;
    SpringFilter roll_filter, fov_filter;
};

DiveCameraBank *cam_dive_open(const uint8_t *course, size_t size);
void cam_dive_reset(DiveCameraBank *bank);
void cam_dive_set_zoom(DiveCameraBank *bank, float factor);
float cam_dive_unwrap_distance(const DiveCameraBank *bank, float distance, int32_t lap);
/* car: position x, y, z and timeline position */
int cam_dive_eval(DiveCameraBank *bank, const float car[4], CameraShot *shot);
/* ramp: value, target, rate; the zoom factor 1 ... 4 */
float cam_zoom_ramp(float ramp[3], int on);

/* ------------------------------------------------------------------ */
/* Dive cue director (camera points of the REP4 block at byte 176)      */

enum { CAM_CUE_MOUNTS = 26 };

typedef struct CuePointShot {
    int32_t point;
    float eye[3];
    float span_start, span_end, span_middle;
    int32_t new_shot, frame;
    float length;
    int32_t zoom_in, hold_middle;
    int32_t lens_key_count;
    float lens_key_time[3], lens_key_fov[3], middle_fov;
    float roll_end, roll_start, roll_fraction, roll_ease[3];
    float aim_ease[3];
    float roll_kick;
    float aim_height_first, aim_height_last;
    float weight_knee_start, weight_knee_end;
    SpringFilter heading_correction, weight_pitch, weight_heading, kick;
    float fov, fov_target, fov_rate, fov_stiffness, fov_damping, fov_gain, fov_min_ratio, fov_max_ratio;
    AngleFollower pitch_follower, heading_follower;
} CuePointShot;

typedef struct CueOrbitShot {
    int32_t frame, variant, new_shot;
    float frames;
    float fixed_progress, ease_scale, profile_choice, knee1, knee2, knee1_value, knee2_value;
    float fov, roll_first, roll_last, start_angle, sweep, direction, angle_offset;
    float side_first, aim_height_first, along_first, side_last, aim_height_last, along_last;
    float eye_height_first, radius_first, eye_height_last, radius_last, last_eye_height;
    CameraWander wander_pitch, wander_heading;
} CueOrbitShot;

typedef struct CuePlacedPose {
    float eye[3];
    float pitch, heading, roll, fov, distance;
} CuePlacedPose;

typedef struct CueFlyingShot {
    float side_first, height_first, forward_first, side_last, height_last, forward_last;
    float aim_side_first, aim_height_first, aim_forward_first, aim_side_last, aim_height_last, aim_forward_last;
    float roll, fov, length;
    int32_t frame, new_shot;
    AngleFollower heading_follower;
    CameraWander wander_pitch, wander_heading;
} CueFlyingShot;

struct DiveCueDirector {
    const uint8_t *block;
    const uint8_t *points;
    uint64_t block_size;
    uint32_t point_count;
    float lap_length;
    uint32_t seed;
    float shot_time;
    int32_t new_shot;
    int32_t kind; /* 0 none yet, 1 camera point, 2 on-board, 3 orbit, 4 placed, 5 flying */
    /* on-board shot */
    int32_t mount, frame;
    float fov;
    int32_t previous_mount;
    float length;
    int32_t tilt_on;
    float tilt_end, tilt_start, tilt_fraction, tilt_ease[3];
    int32_t look_on;
    float look_a, look_target_a, look_b, look_target_b;
    uint32_t look_seed;
    CuePointShot cue_point;
    CueOrbitShot orbit;
    CuePlacedPose placed;
    CueFlyingShot flying;
    /* colour grade: red, green, blue gains, saturation, offset, strength */
    float grade[6], grade_target[6];
    int32_t grade_kind; /* 0 neutral, 1 set A, 2 set B */
    int32_t grade_blend;
};

DiveCueDirector *cam_cue_open(const uint8_t *course, size_t size);
/* 0 nothing, 1 camera point or placed, 2 on-board (index = mount, fov 0 =
 * the mount's own, pitch/heading = look offsets, roll = tilt), 3 orbit,
 * 5 flying */
int cam_cue_step(DiveCueDirector *director, const DiveCarState *car, CameraShot *shot);
void cam_cue_get_grade(const DiveCueDirector *director, float grade[6]);

/* The shot kinds, as the director calls them. */
int cam_cue_setup_onboard(DiveCueDirector *director, const DiveCarState *car, float length);
void cam_cue_onboard_frame(DiveCueDirector *director, const DiveCarState *car, CameraShot *shot);
int cam_cue_setup_points(DiveCueDirector *director, const DiveCarState *car, float length);
int cam_cue_points_frame(DiveCueDirector *director, const DiveCarState *car, CameraShot *shot);
/* 30 when the line_point hook is missing or fails */
float cam_cue_distance_to_line(const DiveCarState *car, const float point[3], float distance);
void cam_cue_setup_orbit(DiveCueDirector *director, const DiveCarState *car, int32_t variant, float length);
int cam_cue_orbit_frame(DiveCueDirector *director, const DiveCarState *car, CameraShot *shot);
void cam_cue_wall_clip(const DiveCarState *car, float radius, const float from[3], int32_t *attribute,
                       float point[3]);
int cam_cue_ground_point(DiveCueDirector *director, const DiveCarState *car, float point[3]);
int cam_cue_setup_ahead(DiveCueDirector *director, const DiveCarState *car, float length);
int cam_cue_setup_lineside(DiveCueDirector *director, const DiveCarState *car, float length);
int cam_cue_setup_beside(DiveCueDirector *director, const DiveCarState *car);
void cam_cue_setup_flying(DiveCueDirector *director, float length);
int cam_cue_flying_frame(DiveCueDirector *director, const DiveCarState *car, CameraShot *shot);

/* ------------------------------------------------------------------ */
/* Registration                                                         */

/* Fills the camera members of the race's presentation table (the other
 * members are left as they are). */
void cameras_fill_race_present_hooks(RacePresentHooks *hooks);

#endif
