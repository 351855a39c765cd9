/*
 * driver.h: the computer drivers of the lifted race, on the driving lines
 * the course queries prepared (sim/ai/course).
 *
 * Here so far:
 *   - positions and headings on a line at a course distance (arcs follow
 *     their circles; the pit lane is linear and runs on past the finish
 *     line), and small queries on the line set;
 *   - the segment a driver heads for and the target speeds that belong to
 *     it, located when its line changes and entered at every point passed;
 *   - the start placement along the lines and the engine's rev limit;
 *   - the driving the line following and the mode driving share: corner
 *     speeds, throttle and brake toward a speed, steering, stopping and
 *     the line changes in traffic;
 *   - the line follower itself, with the braking point before each corner
 *     and the driving experience the player's assisting driver gathers;
 *   - gears for a speed, and the frame's pass over the pairs of cars.
 *
 * Every routine with float arithmetic is a twin (sim/core/sim_twin.h): the
 * name alone is the exact build, the suffix _nf the native-float build.
 * Records are guest addresses: the line holder (GuestRace +55888, also
 * GuestCar +256), the computer driver's record (inside its car from
 * GuestCar +20, fields in driver_layout.h) and the car. A line kind with no line answers as a
 * miss: 0, -1 or nothing written, as each routine says.
 */
#ifndef KIVO_SIM_AI_DRIVER_H
#define KIVO_SIM_AI_DRIVER_H

#include <stdint.h>

#include "sim/core/sim_twin.h"

/* ------------------------------------------------------------------ */
/* Positions on the lines                                               */

/* 1 with the plane position (x, v) and height on the line of `kind` at
 * course distance d, or 0 when no segment of it holds d (or it has no
 * line). hint: a point index near d, where the search starts. Kind 4 is
 * the pit lane. */
SIM_DECLARE_TWIN(int, sim_ai_sample_line,
                 (uint32_t holder, int32_t kind, int32_t hint, float *x, float *v, float *height, float d));
/* The pit lane's position at d: the index of its segment's first point,
 * or -1 outside the pit lane. */
SIM_DECLARE_TWIN(int, sim_ai_pit_line_position, (uint32_t holder, float *x, float *v, float *height, float d));
/* The heading of the line at d, from a sample at least 0.2 m on (at most
 * ten 0.5 m steps); the outputs get the position at d. */
SIM_DECLARE_TWIN(float, sim_ai_line_heading_at,
                 (uint32_t holder, int32_t kind, int32_t hint, float *x, float *v, float *height, float d));
SIM_DECLARE_TWIN(float, sim_ai_line_heading, (uint32_t holder, int32_t kind, int32_t hint, float d));

/* The first kind of the alternatives row of `kind` whose line exists, or
 * -1. */
int sim_ai_first_line_kind(uint32_t holder, int32_t kind);
/* 1 when the kind's line exists with more than one point. */
int sim_ai_line_has_points(uint32_t holder, int32_t kind);

/* One position of a lap walked along a line, for native code. */
typedef struct LineSample {
    float x;
    float y;            /* height */
    float z;            /* -v */
    float distance;     /* course distance of the step, not wrapped */
    float radius;       /* of the line point nearest in distance */
    int32_t byte1;      /* that point's byte +1 */
    int32_t turn;       /* its turn byte */
    int32_t speed_offset; /* its speed offset, km/h */
} LineSample;

/* The position (x, v, height) on the kind's first existing alternative at
 * d: sim_ai_sample_line's answer, or 0 with nothing written when the
 * kind's row names no existing line. */
SIM_DECLARE_TWIN(int, sim_ai_line_point_at, (uint32_t holder, int32_t kind, float d, float out[3]));
/* sim_ai_line_point_at for one (holder, kind) asked for many distances a
 * frame: the line looked up once per check, the segment found by halving
 * where the line's distances rise, each turn's arc worked out once. Check
 * before a run of lookups and again after a guest write among them: the
 * check compares the line and its points with what the cache holds and
 * drops what no longer matches, so the answers stay sim_ai_line_point_at's.
 * Before its first check a cache answers 0. */
typedef struct LineCache LineCache;
LineCache *sim_ai_line_cache_create(void);
void sim_ai_line_cache_destroy(LineCache *c);
void sim_ai_line_cache_check(LineCache *c, uint32_t holder, int32_t kind);
SIM_DECLARE_TWIN(int, sim_ai_line_cache_point, (LineCache *c, float d, float out[3]));
/* The same answer, for a caller that asks near where it asked before:
 * *near (when not NULL) names a segment to try first, with the one after
 * it; an answer from the cache's segments writes its own there. Any value
 * is safe: one that does not hold d is not taken. */
SIM_DECLARE_TWIN(int, sim_ai_line_cache_point_near, (LineCache *c, float d, int32_t *near, float out[3]));
/* 0 while the cache's lookups go to sim_ai_line_point_at; else a number
 * that stays while its answers (of one build) stay, so that a caller may
 * keep an answer between checks. */
uint32_t sim_ai_line_cache_generation(const LineCache *c);
/* A lap of a line in 1 m steps from its first point, for at most 2^20
 * steps: the samples written (at most max_count; a step whose position
 * fails or is not finite gives none). kind -1, the pit lane or a line
 * without two points takes the first of 6, 1, 2, 3, 5, 7 that has them;
 * *kind_used (when not NULL) gets the kind walked. */
SIM_DECLARE_TWIN(int, sim_course_sample_line,
                 (uint32_t holder, int32_t kind, LineSample *samples, int32_t max_count, int32_t *kind_used));

/* ------------------------------------------------------------------ */
/* The segment a driver heads for                                       */

/* Finds the point ahead of the car's course distance on the driver's line
 * and fills both segments' classes and target speeds. */
SIM_DECLARE_TWIN(void, sim_ai_locate_segment, (uint32_t driver));
/* Moves the next segment's class and target speed to the current one and
 * takes the next from the segment index's point; steps the random word. */
SIM_DECLARE_TWIN(void, sim_ai_enter_segment, (uint32_t driver));
/* Back from the special line (kind 7) to the normal line's first
 * alternative when a special mode ends, then AI mode 1: 1, or 0 for a car
 * of control kind 4, which is left alone. */
SIM_DECLARE_TWIN(int, sim_ai_resume_line, (uint32_t car));

/* ------------------------------------------------------------------ */
/* Modes and line choice                                                */

/* Puts the driver on the first existing alternative of `kind` (kinds from
 * 8 on: the normal line's row): at once, or blended in from the line it
 * leaves (back to that line: from the complement of the blend so far).
 * 1, or 0 with nothing changed when the row names no existing line. */
SIM_DECLARE_TWIN(int, sim_ai_select_line, (uint32_t driver, uint32_t kind, int32_t immediate));
/* Sets the car's AI mode (off the special line unless the race keeps it
 * there; modes 6 and 5 start the mode timer): 1, or 0 for a car of control
 * kind 4. */
SIM_DECLARE_TWIN(int, sim_ai_set_mode, (uint32_t car, int32_t mode));
/* The race manager's mode change for an event kind: 1 slow down and
 * stop, 2 stop at once, 3 autopilot, 4 by the car's pit flag; any other
 * back onto the line. */
SIM_DECLARE_TWIN(void, sim_ai_set_mode_for_event, (uint32_t car, int32_t kind));
/* For the start types that drive off on the line. */
SIM_DECLARE_TWIN(void, sim_ai_start_on_line, (uint32_t car));

/* ------------------------------------------------------------------ */
/* Driving                                                              */

/* The target speed at a point of the driver's line, m/s: from the tyres'
 * grip on the point's surface, its radius, bank and crest, the car's
 * aerodynamic grip and the driver's pace; within 20 km/h ... the car's top
 * speed (the car's top speed when the driver has no line). */
SIM_DECLARE_TWIN(float, sim_ai_corner_speed, (uint32_t driver, int32_t point));
/* Throttle, brake and gearbox hold toward the target speed; gain < 0. */
SIM_DECLARE_TWIN(void, sim_ai_drive_to_speed, (uint32_t driver, float target, float gain));
/* The throttle, 0 ... 1, that holds the car at the speed in its gear. */
SIM_DECLARE_TWIN(float, sim_ai_throttle_for_speed, (uint32_t car, float speed));
/* The frame's outputs back to nothing (steering to the car's), and the
 * time-based line blend one frame on. */
SIM_DECLARE_TWIN(void, sim_ai_reset_outputs, (uint32_t driver));
/* The steering angle toward the angle, at most the driver's rate. */
SIM_DECLARE_TWIN(void, sim_ai_steer_toward, (uint32_t driver, float angle));
/* Brings the car to rest (AI mode 8 there, except for control kind 4);
 * in AI mode 6 it rolls on and ramps into the brake over the timer's last
 * 30 frames. */
SIM_DECLARE_TWIN(void, sim_ai_stop_car, (uint32_t driver, float angle));
/* Once a frame: a side line to pass or avoid the cars around, or back to
 * the normal line when none is near. */
SIM_DECLARE_TWIN(void, sim_ai_consider_line_change, (uint32_t driver));
/* 1 while the player's assisting driver drives the car (control kind 1,
 * AI mode 0). */
int sim_ai_vuvid_in_control(uint32_t car);

/* ------------------------------------------------------------------ */
/* Line following                                                       */

/* Once a frame at the start of the line following: keeps the segment
 * index in step with the car (at most one point a frame) and, from the
 * braking distance to the next corner, marks the braking state (1 within
 * the margin, 2 braking) and returns the throttle factor, 0 ... 1. */
SIM_DECLARE_TWIN(float, sim_ai_corner_speed_factor, (uint32_t driver));
/* The target point on the line of `kind` a look-ahead on from the car's
 * course distance, as plane offsets from the car; a sample nearer than
 * 5 m looks a metre further, at most ten samples. Returns the look-ahead
 * used. */
SIM_DECLARE_TWIN(float, sim_ai_find_target_point,
                 (uint32_t holder, uint32_t car, int32_t kind, int32_t segment, float *dx, float *dz, float look));
/* Mixes the previous line's target into (dx, dz) by the blend weight; with
 * flag set and the distance blend chosen, the weight first shrinks so the
 * target moves sideways at the blend speed. Returns the weight. */
SIM_DECLARE_TWIN(float, sim_ai_blend_target_point,
                 (uint32_t driver, uint32_t car, uint32_t holder, float look, float *dx, float *dz, int32_t flag));
/* The per-frame line follower: the target point (GuestCar +1824), and
 * for the cars it drives the manoeuvre state, steering, throttle, brake
 * and gear request, line changes and the stop modes. Returns 1. */
SIM_DECLARE_TWIN(int, sim_ai_follow_line, (uint32_t driver));
/* The entry the per-car driver update calls. */
SIM_DECLARE_TWIN(int, sim_ai_follow_line_entry, (uint32_t driver));
/* 1 on dirt, 2 on snow (race kinds 2 and 3), else 0. */
int sim_ai_race_surface_class(uint32_t race);

/* ------------------------------------------------------------------ */
/* Driving experience                                                   */

/* Adds a speed to the car's experience of a category (0 corners, 1
 * braking, 2 line changes). */
SIM_DECLARE_TWIN(void, sim_ai_record_experience, (uint32_t car, int32_t category, float speed));

/* ------------------------------------------------------------------ */
/* Car-pair awareness                                                   */

/* Where two cars stand in each other's frames. */
typedef struct CarPairOffsets {
    float forward_ab; /* b ahead of a along a's forward axis */
    float side_ab;    /* b along a's side axis */
    float forward_ba;
    float side_ba;
    float distance;
} CarPairOffsets;

/* 1 with the offsets when the pair counts: both take part, neither on the
 * pit lane, both or neither in the pit box, within 100 m and within the
 * car heights plus 5 m of each other. The distance is stored whenever the
 * first tests pass. */
SIM_DECLARE_TWIN(int, sim_ai_pair_geometry, (CarPairOffsets *out, uint32_t a, uint32_t b));
/* Raises the driver's neighbour flags for the other car at (forward, side)
 * in its frame, and lowers its free room alongside. front and rear: this
 * car's front (rear) length plus the other's rear (front); width: the
 * mean width. */
SIM_DECLARE_TWIN(void, sim_ai_note_neighbour,
                 (uint32_t driver, float distance, float forward, float side, float front, float rear, float width));
/* 16 x column + row of where the other car stands (0x11 ... 0x76), or 0
 * beyond 50 m. */
SIM_DECLARE_TWIN(uint8_t, sim_ai_pair_sector_code,
                 (float distance, float forward, float side, float front, float rear, float width));
/* 1 with the gap along the course from a's front to b's rear and the
 * speed a closes it with, when b is ahead of a (and within the mean width
 * sideways under 20 m). */
SIM_DECLARE_TWIN(int, sim_ai_gap_ahead, (uint32_t a, uint32_t b, float side, float *gap, float *speed));
/* a's nearest car ahead, the car it follows and its closing urge, from
 * one car ahead. */
SIM_DECLARE_TWIN(void, sim_ai_note_car_ahead, (uint32_t a, uint32_t b, float gap, float speed));
/* The share of the car's wake the other car gets at (forward, side) in
 * the car's frame: 1 at its tail, 0 at 1.5 s behind; 0 below 100 km/h. */
SIM_DECLARE_TWIN(float, sim_ai_wake_share, (uint32_t car, float forward, float side));

/* The frame's pass over every pair of the race's cars (at most six):
 * neighbour fields, car-ahead links, the 6 x 6 share and sector-code
 * tables, each car's wake share sum (at most 1) and its follow-chain
 * length. Returns 0. */
SIM_DECLARE_TWIN(int, sim_ai_update_pairs, (uint32_t race));

/* ------------------------------------------------------------------ */
/* Driver skill                                                         */

/* Gives the cars under the player's control kinds (0 and 1, taking part)
 * the race context's experience block and their three skill factors. At
 * most the race's six cars. */
SIM_DECLARE_TWIN(void, sim_ai_apply_driver_skill, (uint32_t race));
/* The pace, braking and traffic factors of a car from its experience
 * block and its level figure (nothing while the game's switch is off). */
SIM_DECLARE_TWIN(void, sim_ai_compute_skill_factors, (uint32_t car));
/* base / 100 + (slope / 100) x (level / 1000). */
SIM_DECLARE_TWIN(float, sim_ai_skill_level_value, (uint8_t base, int8_t slope, uint32_t level));
/* The race's class percentages on the driver's parameters and factors,
 * with a spread by port for computer opponents; the factors are scaled in
 * place, so every call scales them again. */
SIM_DECLARE_TWIN(void, sim_ai_apply_class_tuning, (uint32_t driver, uint32_t car_class));

/* ------------------------------------------------------------------ */
/* AI state at race start                                               */

/* Rebuilds the game's AI settings block (356 bytes at settings) from its
 * tuning bytes: switches, gains, limits and five interpolation tables
 * over the block's own fields. The last table holds at most 12 points. */
SIM_DECLARE_TWIN(void, sim_ai_init_settings, (uint32_t settings, uint32_t tuning));
/* The car's driver parameters (race +64300 + 212 port) from the course's
 * byte record for its class, or the race kind's default record; the
 * three skill factors back to 1.0. */
SIM_DECLARE_TWIN(void, sim_ai_init_car_params, (uint32_t driver, uint32_t car_class, int32_t race_kind));
SIM_DECLARE_TWIN(void, sim_ai_init_class_tuning, (uint32_t driver, uint32_t car_class));
/* Resets the driver's state and puts it on its first line: the first
 * existing alternative of `kind`, or for -1 the nearest start line at the
 * car's position; line 255 when none exists. */
SIM_DECLARE_TWIN(void, sim_ai_init_driver, (uint32_t driver, int32_t kind));

/* ------------------------------------------------------------------ */
/* Race start and engine                                                */

/* The line a car starts on: of the game's three start kinds, the one
 * whose position at d lies nearest (x, v); kind 6 when none lies within
 * 100 m. */
SIM_DECLARE_TWIN(int, sim_ai_nearest_start_line, (uint32_t holder, float x, float v, float d));
/* A start position on the first existing alternative of `kind` at d:
 * value (int32), x, v, height and heading written to the guest addresses
 * given; 0 when the row names no existing line. clamp keeps d from lying
 * before the line's last point less one lap. */
SIM_DECLARE_TWIN(int, sim_ai_start_position_on_line,
                 (uint32_t holder, int32_t kind, uint32_t value, uint32_t x, uint32_t v, uint32_t height,
                  uint32_t heading, int32_t clamp, float d));
/* The course distance, less one lap, where the last tight corner (radius
 * within +-c) before the finish line starts, if it starts at or before
 * L + d; d otherwise. */
SIM_DECLARE_TWIN(float, sim_ai_last_corner_entry, (uint32_t holder, float d, float c));
/* The shift rev limit, rpm: the spec's, scaled by the pace order of the
 * player's assisting driver while it drives. */
int32_t sim_engine_rev_limit(uint32_t car);
/* The gear for a road speed (m/s): the first whose shift point lies above
 * it, else top gear; 1 for the single-gear transmissions, 0 below 0. */
SIM_DECLARE_TWIN(int32_t, sim_engine_gear_for_speed, (uint32_t car, float speed));
/* When the next segment asks the car to slow down: the gear for its
 * target speed (255: none) and whether it is a braking segment. */
SIM_DECLARE_TWIN(void, sim_ai_update_gear_limit, (uint32_t driver));

#endif
