/*
 * pit.h: the pit stop as it shows on screen and in the pit menu: the
 * refuelling gauge's layout and the allowed tyre-compound masks of the
 * race's pit request; each car's pit crew, its box and stands and the
 * crew's animation through a stop (over the motion sets of
 * pit_motion.h).
 *
 * Cars are guest addresses of the lifted race's car records. The crew's
 * computations run under round toward zero and put the caller's rounding
 * mode back before returning.
 */
#ifndef KIVO_PRESENT_PIT_PIT_H
#define KIVO_PRESENT_PIT_PIT_H

#include <stdint.h>

#include "disc/asset/disc_asset.h"
#include "present/hud/hud.h"
#include "present/pit/pit_motion.h"

/* The gauge for a value over a capacity: a fixed 256 x 26 box centred on
 * (320, 58), the bar 155 x the filled fraction wide, the two numbers
 * rounded. */
void pit_refuel_gauge_layout(float value, float capacity, RefuelGauge *out);
/* The front and rear allowed-compound masks (bit c = compound c, 0..12)
 * from field bits 64 + 13 i + j of a bit field (bit n = bit n mod 8 of
 * byte n / 8, at least 12 bytes); 0 and 0 for none. */
void pit_unpack_tyre_masks(const uint8_t *field, int32_t out[2]);

/* ---- the crew ---- */

#define PIT_CREW_MEMBERS 6 /* tyre men LF, RF, LR, RR; fuel man; lollipop man */
#define PIT_TYRE_MEN 4
#define PIT_MAX_CUES 18

/* One car's sounds of one frame: cue numbers of the race sound bank, and
 * the refuel flag (1 while the fuel man holds at the filler with fuel
 * flowing). */
typedef struct PitSoundCues {
    uint32_t count;
    uint8_t cues[20];
    uint32_t refuel;
} PitSoundCues;

typedef struct PitStand {
    float x, y, z, heading;
} PitStand;

/* The swing of a wheel gun's air hose. */
typedef struct PitHose {
    float offset_x, speed_x, offset_z, speed_z;
} PitHose;

/* When, in a tyre man's channel time, the old wheel comes off and the new
 * one goes on. */
typedef struct PitWheelWindow {
    float release_start, release_end, release_rate;
    float fix_start, fix_end, fix_rate;
} PitWheelWindow;

/* A place next to a wheel, in the box frame. */
typedef struct PitPlace {
    int32_t wheel, side;
    float x, z;
} PitPlace;

#define PIT_BYSTANDERS 4 /* two of them present */

/* A mechanic who waits beside the box, walks to a wheel when the car
 * comes in and back when it has left. Positions in the box frame. */
typedef struct PitBystander {
    int32_t index;
    int32_t state;       /* 0 home ... 5 to the wheel ... 13 ... 16 home ... 19 */
    int32_t slot;        /* the place walked to */
    PitPlace places[2];
    int32_t present;
    int32_t acting;
    float home_x, home_z;
    float x, z;
    float vx, vz;
    float heading;
    float turn_heading;
    float motion_position; /* walk cycle, or the action's position */
    float rate;
    float timer;
} PitBystander;

/* One car's pit crew. Stands are in the stop position's frame; wheel
 * places in the car's frame (x to the right, z to the rear). */
typedef struct PitCrew {
    MotionSet *motion;                       /* channels 0 ... 5 the crew, 6 the pit camera */
    int32_t phase;                           /* 0 ... 5 as last animated */
    int32_t active[PIT_CREW_MEMBERS];
    int32_t participate[PIT_CREW_MEMBERS];
    int32_t skip[PIT_CREW_MEMBERS];          /* taken off by the pit menu; survives resets */
    int32_t tyre_done[PIT_TYRE_MEN];
    int32_t fuel_started;
    int32_t refuel_out;
    int32_t work_bit9_seen;
    int32_t fuel_flowing;
    int32_t set_up;                          /* the box was read */
    int32_t package_flag;                    /* 1 with the first pit package */
    float stop_position[4];                  /* x, y, z, heading */
    PitStand stands[PIT_CREW_MEMBERS];
    float stand_offs[PIT_TYRE_MEN];
    float fuel_stand_off;
    float filler_lift;
    int32_t timings_fixed;
    int32_t angles_frozen;
    uint32_t car;
    float car_pose[6];                       /* x, y, z and the body angles */
    float wheel_centres[PIT_TYRE_MEN][3];
    PitHose hoses[PIT_TYRE_MEN];
    float tyre_scale[PIT_TYRE_MEN];
    float tyre_size_blend[PIT_TYRE_MEN];
    PitWheelWindow wheel_windows[PIT_TYRE_MEN];
    float wheel_weights[PIT_TYRE_MEN][2];    /* old, new */
    float wheel_spin[PIT_TYRE_MEN];
    float box[4];
    float camera_car[4];
    float wheel_offsets[4][3];               /* by wheel index */
    float filler_point[3];
    float camera_segment_start;
    int32_t camera_level;                    /* -1: no pit shot */
    int32_t camera_variant;
    int32_t camera_clip;
    PitBystander bystanders[PIT_BYSTANDERS];
    int32_t neighbour_class;                 /* 0, 1, 2: how near the previous car's box is */
} PitCrew;

/* Binds the set, clears the stop's state (skips, set-up and geometry
 * stay) and starts the crew's idle sequences. */
void pit_crew_reset(PitCrew *crew, MotionSet *set);
/* 0 (no stop) ... 5 (leaving) from the car's pit state and stop timer. */
int32_t pit_get_stop_phase(uint32_t car);
/* One frame of the crew's animation; the frame's sounds into cues. */
void pit_animate_crew(PitCrew *crew, uint32_t car, float dt, PitSoundCues *cues);
void pit_crew_apply_menu(PitCrew *crew, int change_tyres, int refuel);
int pit_is_refuelling(uint16_t work_flags, uint16_t stop_timer);
int pit_monitor_quiet(int32_t a, int32_t b);

/* ---- the box and the stands ---- */

/* Reads the car's box (once), the stands, the fuel man's and lollipop
 * man's places and the tyre timings from the race and the car's model
 * information. The seed is the race's pit random seed (-16 when the race
 * scene starts loading); every draw advances it. */
void pit_update_crew(PitCrew *crew, uint32_t car, int32_t slot, const Car4Header *info, int32_t package_flag,
                     int32_t *seed);
void pit_wheel_stand(uint32_t car, int32_t wheel, int32_t side, float out[4]);
void pit_car_position(uint32_t car, float out[3]);
/* The car's wheel for crew role 0 ... 3 by its wheel layout. */
int32_t pit_map_wheel(uint32_t car, int32_t role);
float pit_random_range(int32_t *seed, float lo, float hi);

/* ---- the pit camera ---- */

/* Moves the camera channel by the stop's progress. */
void pit_advance_camera(PitCrew *crew, float dt);
/* A new camera segment: picks its variant from a (the race's camera seed)
 * and, on a new clip, takes the car's place. */
void pit_camera_check_cut(PitCrew *crew, int32_t a);
/* Eye, target and up of the running pit shot, and its lens value. */
int pit_camera_eval(const PitCrew *crew, float out[3][3], float *lens);
/* A camera point (or, with direction, a vector) of frame 0 ... 7 in the
 * world. */
int pit_camera_point(const PitCrew *crew, const float point[3], int32_t frame, int direction, float out[3]);

/* ---- the scene for drawing ---- */

#define PIT_HOSE_VERTICES 276 /* two ribbons of 23 quads */

/* The crew member's detail level from the pit camera's tracks, or -1
 * (no pit shot, no track, or camera mode 1 with a level other than 2). */
int32_t pit_get_crew_lod(const PitCrew *crew, int32_t member, int32_t camera_mode);
int pit_get_car_matrix(const PitCrew *crew, float out[16]);
int pit_get_wheel_pose(const PitCrew *crew, int32_t role, float out[16]);
int pit_tyre_visible(int32_t phase, int32_t tyre);
/* Tyre 0 (the old wheel) or 1 (the new one) carried by tyre man `role`,
 * from his node matrix. */
int pit_get_tyre_pose(const PitCrew *crew, int32_t role, int32_t tyre, int32_t lod, const float node[16],
                      float out[16]);
int pit_build_tyre_matrix(const PitCrew *crew, int32_t role, int32_t tyre, const float node[16], float out[16]);
/* Premultiplies the wheel's steer and camber (scaled by weight) and the
 * spin. */
void pit_wheel_rotations(uint32_t car, int32_t wheel, float weight, float spin, float m[16]);
/* The wheel gun's air hose from the boom above the box to the gun. */
int pit_build_hose(const PitCrew *crew, int32_t role, const float gun[3], float out[PIT_HOSE_VERTICES][3]);
int pit_split_position(float position, float count, int32_t *index, float *fraction);
void pit_prop_offset(int32_t kind, float out[3]);
float pit_prop_yaw(int32_t kind);
/* The prop's baked node name, or null. */
const char *pit_bake_name(int32_t kind);
/* The value at q between a and b (x and z each), by squared distances. */
float pit_blend_two_points(const float a[2], const float b[2], const float q[2], float value_a, float value_b);
/* m = rotation x m about axis 0 (x), 1 (y) or 2 (z). */
void mat4_rotate_deg(float m[16], int32_t axis, float degrees);
void mat4_translate(float m[16], float x, float y, float z);

/* ---- the bystanders ---- */

/* Sets up the crew's four bystanders (two present) for the car at its
 * stop phase; stores the neighbour class in the crew. */
void pit_bystanders_init(PitCrew *crew, uint32_t car, int32_t package_flag, int32_t phase, int32_t neighbour_class,
                         int32_t *seed);
/* One step of car `index`'s present bystanders among the race's crews;
 * kind 2 or 3 while the car comes in, 1 while it leaves, else 0. */
void pit_bystanders_update(PitCrew *crews, int32_t count, int32_t index, int32_t kind, float dt, int32_t *seed);
/* One step towards the target; 1 on arrival. */
int pit_bystander_move(PitBystander *b, float dt, const float target[2], float speed, int *stuck);
void pit_bystander_home(PitBystander *b, int32_t package_flag, int32_t *seed);
void pit_bystander_place(uint32_t car, int32_t role, PitPlace *out);
void pit_bystander_avoid_cars(PitBystander *b, const PitCrew *crews, int32_t count, int32_t index, int send_home);
float pit_bystander_car_distance2(const PitCrew *crew, const PitBystander *b);

/* ---- the V-Uvid driver's experience ---- */

/* The career keeps the driver's experience as 384 bytes (three rows of
 * eight parameters of eight u16 values, one per car class: row r,
 * parameter k, class c at 128 r + 16 k + 2 c, little-endian; parameter 7
 * of class 0 in rows 1 and 2 holds the running totals of skill bytes 0-3
 * and 4-7) and 8 skill bytes. The race reads a 64-byte block: rows 0-2 of
 * the class at 16 r + 2 k, skill byte k as the u16 k x 256 at 48 + 2 k. */
#define VUVID_EXPERIENCE_SIZE 384
#define VUVID_SKILL_SIZE 8
#define VUVID_BLOCK_SIZE 64

/* The class 0..7 of a car from the class value of its car spec (NaN gives 0). */
int32_t vuvid_car_class(float value);
/* The block for the class before the race; skill may be null (its bytes
 * stay 0). 0, the block untouched, for a null record or block or a class
 * outside 0..7. */
int vuvid_load_experience(const uint8_t *experience, const uint8_t *skill, int32_t car_class, uint8_t *block);
/* Takes the block read back after the race into the records; learning
 * doubles the race's change (never below 0, at most 65535 or 255). The
 * skill bytes change only for course_flag >= 0: group 0 (bytes 0-3)
 * always, group 1 (bytes 4-7) unless the flag is 0, which clears them.
 * 0, nothing changed, for a null record or block or a class outside 0..7. */
int vuvid_store_experience(uint8_t *experience, uint8_t *skill, int32_t car_class, int32_t course_flag, int learn,
                           const uint8_t *block);

#endif
