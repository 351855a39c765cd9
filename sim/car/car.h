/*
 * car.h: the lifted car simulation, the game's own car model on guest
 * memory.
 *
 * Two roads. The set-up road turns a car's setup slot and the spec
 * database rows of its parts into its parameter block and that block
 * into its runtime spec: dimensions and masses, engine curve with boost
 * and power cap, gearbox and gear ratios, tyre records, suspension axle
 * records, aid settings, peak figures and the performance rating. The
 * frame road is the per-car stages that the race step runs every 1/60 s,
 * each as its own loop over the cars, sim_car_step among them.
 *
 * Every routine with float arithmetic is a twin (sim/core/sim_twin.h): the
 * name alone is the exact build, on the console float unit; the suffix _nf
 * is the native-float build. Guest records are guest addresses (uint32);
 * their fields are in car_layout.h and car_params_layout.h.
 *
 * What the car code asks of the AI, the course queries and the race
 * manager above it goes through SimCarHooks, which they register into.
 */
#ifndef KIVO_SIM_CAR_H
#define KIVO_SIM_CAR_H

#include <stdint.h>

#include "sim/car/car_layout.h"
#include "sim/car/car_math.h"
#include "sim/car/car_params_layout.h"
#include "sim/core/guest_runtime.h"
#include "sim/core/race_core.h"
#include "sim/core/sim_twin.h"

/* ------------------------------------------------------------------ */
/* Seam to the layers above                                            */

typedef struct SimCarHooks {
    void *user; /* passed first to every member */
    /* Stage 6 of the car step: turns the slot's control request into the
     * car's steering, pedal and gear state and the steering-force bytes of
     * its vibration record. Null: the controls stay as they are. */
    void (*apply_driver_input)(void *user, uint32_t car);
    void (*apply_driver_input_nf)(void *user, uint32_t car);
    /* The shift rev limit in rpm. Null: the spec's rev limit (+610). */
    int32_t (*engine_rev_limit)(void *user, uint32_t car);
    /* The first gear whose speed limit exceeds the speed. Null: 1. */
    int32_t (*engine_gear_for_speed)(void *user, uint32_t car, float speed);
    int32_t (*engine_gear_for_speed_nf)(void *user, uint32_t car, float speed);
    /* A float field (byte offset) of a point of a driving line. Null: 0.0,
     * as for a line without points. */
    float (*course_line_point_field)(void *user, uint32_t line, int32_t point, uint32_t offset);
    /* A race-manager message (race, id, car word, five integers, float
     * result or NULL). Null: 0, and *out is left alone. */
    int32_t (*race_message)(void *user, uint32_t race, int32_t id, uint32_t car, int32_t i0, int32_t i1, int32_t i2,
                            int32_t i3, int32_t i4, float *out);
    int32_t (*race_message_nf)(void *user, uint32_t race, int32_t id, uint32_t car, int32_t i0, int32_t i1,
                               int32_t i2, int32_t i3, int32_t i4, float *out);
} SimCarHooks;

/* Copies the table; NULL restores the null defaults. */
void sim_car_set_hooks(const SimCarHooks *hooks);

/* One call per member, each giving the member's null answer when it is
 * not set. */
SIM_DECLARE_TWIN(void, sim_car_hook_apply_driver_input, (uint32_t car));
int32_t sim_car_hook_engine_rev_limit(uint32_t car);
SIM_DECLARE_TWIN(int32_t, sim_car_hook_engine_gear_for_speed, (uint32_t car, float speed));
float sim_car_hook_course_line_point_field(uint32_t line, int32_t point, uint32_t offset);
SIM_DECLARE_TWIN(int32_t, sim_car_hook_race_message,
                 (uint32_t race, int32_t id, uint32_t car, int32_t i0, int32_t i1, int32_t i2, int32_t i3, int32_t i4,
                  float *out));

/* ------------------------------------------------------------------ */
/* The set-up road                                                     */

/* The parameter block of a car (1536 bytes at params) from its setup slot
 * and the rows of its parts: cleared, built, then defaults and fixed
 * values. The race kind (2 and 3 dirt and snow) only matters for vehicle
 * category 2. ops NULL reads no rows. */
SIM_DECLARE_TWIN(void, sim_car_prepare_params, (uint32_t params, uint32_t slot, int32_t race_kind, const SpecDbOps *ops));
/* The rows' part of it, without clearing the block first; it writes the
 * slot's colour back as 0 when it is 255. */
SIM_DECLARE_TWIN(void, sim_car_build_params, (const SpecDbOps *ops, uint32_t slot, uint32_t params));
/* Byte `index` of the row of the part code at slot + code_offset (a
 * missing row gives 0), or 0xFFFFFFFF when the code is -1. */
uint32_t sim_car_read_part_byte(const SpecDbOps *ops, uint32_t slot, uint32_t code_offset, uint32_t index);

/* The runtime spec (4352 bytes at spec) from a parameter block; returns
 * the performance rating, also stored at spec +4064. Control kind 2 (a
 * computer driver) takes the regulation's grip percentages; the fourth
 * argument is not read; condition is the engine-condition record or 0;
 * work is the 24-byte ratio work area. The spec is expected cleared for
 * a race; only the drive layout kind is read before it is written. */
SIM_DECLARE_TWIN(float, sim_car_build_spec,
                 (uint32_t spec, uint32_t params, int32_t control_kind, uint32_t unused, uint32_t regulation,
                  uint32_t condition, uint32_t work));
/* The gearbox block G (spec +564) from the parameter block: drive layout,
 * differentials, gear ratios, tyre sizes, rotating masses, shift speeds.
 * The engine record (spec +308) must be built; work is the 24-byte ratio
 * work area for automatic ratios. */
SIM_DECLARE_TWIN(void, sim_car_build_gearbox, (uint32_t params, uint32_t gearbox, uint32_t engine, uint32_t work));
/* The drive layout kind and driven axle, coupling values a and b, written
 * to four guest addresses; returns the kind. */
SIM_DECLARE_TWIN(int, sim_car_resolve_drive_kind,
                 (uint32_t params, uint32_t kind, uint32_t axle, uint32_t value_a, uint32_t value_b));
/* Gear ratios x 1000 for a top speed in km/h into out (int16 x 10, index
 * 0 reverse); clear nonzero sets params +342 to 0 first. */
SIM_DECLARE_TWIN(void, sim_car_compute_gear_ratios,
                 (uint32_t params, int32_t top_speed, uint32_t out, int32_t clear, uint32_t work));
/* Radius, width and sidewall of axle 0 or 1, in metres, to guest floats. */
SIM_DECLARE_TWIN(void, sim_tyre_compute_size,
                 (uint32_t params, int axle, uint32_t out_radius, uint32_t out_width, uint32_t out_sidewall));
/* The 25 floats of the electric axle drive at guest 0x8438C0 from the
 * game's bytes. */
SIM_DECLARE_TWIN(void, sim_drive_build_assist_block, (void));
/* Transmission kind 1's coupling: caps the engine speed at the stall
 * speed by a factor no lower than the top gear's ratio. Other kinds leave
 * both untouched. */
SIM_DECLARE_TWIN(void, sim_gearbox_variable_ratio, (uint32_t gearbox, float *speed, float *factor));

/* A suspension axle record (88 bytes at axle) from the parameter
 * block's 24-byte axle block and its rate percent: spring rate, dampers,
 * anti-roll, bump stop, wheel mass. */
SIM_DECLARE_TWIN(void, sim_susp_build_axle, (uint32_t axle, uint32_t block, int32_t rate_percent));
/* The three coefficients of a square-root damper curve through two
 * points (speed, force), written to three guest floats; all 0 when the
 * points do not make such a curve. */
SIM_DECLARE_TWIN(void, sim_susp_fit_damper,
                 (uint32_t out_p, uint32_t out_r, uint32_t out_s, float x1, float f1, float x2, float f2));
/* Static deflection, rest offset and travel limits of axle j's record,
 * once the spec's tyre radii, ride heights and sprung weights are known. */
SIM_DECLARE_TWIN(void, sim_susp_init_travel, (uint32_t spec, uint32_t axle, uint32_t params, int j));
/* A speed-to-angle table: keys from km/h bytes, values from bytes of 0.2
 * degree, at most six points, and its 12-byte record. */
SIM_DECLARE_TWIN(void, sim_car_build_speed_table,
                 (uint32_t header, uint32_t keys, uint32_t values, int32_t count, uint32_t key_bytes,
                  uint32_t value_bytes));

/* The engine record (spec +308) from the parameter block: torque curve
 * (at most 24 points), rpm limits, boost stages with their cap, and the
 * power cap of cap_ps PS (0 none). */
SIM_DECLARE_TWIN(void, sim_engine_build_curve, (uint32_t engine, uint32_t params, int32_t cap_ps));
SIM_DECLARE_TWIN(void, sim_engine_build_boost, (uint32_t params, uint32_t engine));
/* The peak figures of an engine into a zeroed 256-byte record: peak power
 * (PS) and torque (kgf m) with their rpms, and power and torque at each
 * curve key to the nearest 100 rpm. condition 0: none. */
SIM_DECLARE_TWIN(void, sim_engine_scan_curve, (uint32_t engine, uint32_t record, uint32_t condition));
/* The peak power in PS of a spec's engine. */
SIM_DECLARE_TWIN(float, sim_engine_peak_power, (uint32_t spec, uint32_t condition));
/* The figures at the end of the spec build: gearing bound, brake terms,
 * top speed, power band and the rating, which it stores and returns. */
SIM_DECLARE_TWIN(float, sim_car_compute_performance, (uint32_t spec, uint32_t params, uint32_t condition));
/* The highest tested speed at which the drive force beats the resistance,
 * into spec +4056. */
SIM_DECLARE_TWIN(void, sim_car_search_top_speed, (uint32_t spec, uint32_t condition));
/* The rating in (0, 1] from a spec and its peak-figure record. */
SIM_DECLARE_TWIN(float, sim_car_compute_rating, (uint32_t spec, uint32_t record));

/* Lookups over an engine record (spec +308). */

/* Fills the engine-condition table (nine floats at `table`, the game's at
 * 0x620320) from its rule bytes when the game's flag byte says it is not
 * filled yet, and sets the flag. Whoever needs the table first calls it. */
SIM_DECLARE_TWIN(void, sim_engine_ensure_condition_table, (uint32_t table));
/* The torque factor of an engine-condition record: 1 while its hold byte
 * is set, else the product of the two wear distances' factors. */
SIM_DECLARE_TWIN(float, sim_engine_condition_factor, (uint32_t table, uint32_t record));
/* Full-throttle torque at a speed in rad/s; a record of 0 is no condition. */
SIM_DECLARE_TWIN(float, sim_engine_torque_at, (uint32_t engine, float speed, uint32_t record));
SIM_DECLARE_TWIN(float, sim_engine_drag_torque, (uint32_t engine, float speed));
/* Boost of stage 0 or 1 at an rpm. */
SIM_DECLARE_TWIN(float, sim_engine_boost_stage, (uint32_t engine, int32_t rpm, int32_t stage));
/* 1 + the boost of both stages (a stage whose peak is 0 adds nothing). */
SIM_DECLARE_TWIN(float, sim_engine_boost_factor, (uint32_t engine, int16_t rpm1, int16_t rpm2));
/* The boost factor, at most 1 + the maximum boost. */
SIM_DECLARE_TWIN(float, sim_engine_boost_capped, (uint32_t engine, int16_t rpm1, int16_t rpm2));
/* The torque after the power cap's quadratic knee. */
SIM_DECLARE_TWIN(float, sim_engine_limit_power, (uint32_t engine, float torque, float speed));

/* ------------------------------------------------------------------ */
/* Tyres                                                               */

/* The axle of wheel i of a layout row: 0 at or beyond the row's count. */
uint8_t sim_wheel_axle_of(uint32_t layout, int wheel);
/* The tyre record a wheel uses on a mapped surface kind (0 ... 23). */
uint32_t sim_car_tyre_record(uint32_t spec, int wheel, uint8_t surface);
/* The grip factor of a computer-driven car on a surface (its driver
 * object's, by the surface's front tyre kind); 1.0 for the others. */
float sim_ai_grip_factor(uint32_t car, uint8_t surface);
/* An angle in [-pi, pi) folded onto [0, pi/2]; *sign is the side force's. */
SIM_DECLARE_TWIN(float, sim_tyre_fold_angle, (float angle, float *sign));
/* The wear and temperature factors of every wheel from the race's
 * tyre-condition block (race +4): 1 when it wrote them, 0 when both stages
 * are off or the car's flag 0x10 holds them. */
SIM_DECLARE_TWIN(int, sim_tyre_condition_grip, (uint32_t car, uint32_t block));
/* Every wheel's grip capacity and tyre mode for the frame. */
SIM_DECLARE_TWIN(void, sim_tyre_update_grip, (uint32_t car));

/* The tyre map and the tyre records of a set (0 all six, 1 the front
 * kinds 0 ... 2, 2 the rear kinds 3 ... 5) from the parameter block;
 * records no surface uses are left as they are. */
SIM_DECLARE_TWIN(void, sim_tyre_build_records, (uint32_t spec, uint32_t params, int set));
/* Slip-ratio tables A and B (shared keys) and their target slips. */
SIM_DECLARE_TWIN(void, sim_tyre_build_slip_tables, (uint32_t record, uint32_t block));
/* The lateral and drag coefficient tables over slip angle. */
SIM_DECLARE_TWIN(void, sim_tyre_build_angle_tables, (uint32_t record, uint32_t block));
/* The slip angle of the lateral table's maximum, in rad. */
SIM_DECLARE_TWIN(float, sim_tyre_find_peak_angle, (uint32_t record));
/* Surface factors, condition floor, wear rate, load table and base grip. */
SIM_DECLARE_TWIN(void, sim_tyre_build_grip, (uint32_t record, uint32_t block, float rule_factor));
/* The set's base grips scaled by the load table at the static axle load. */
SIM_DECLARE_TWIN(void, sim_tyre_scale_by_load, (uint32_t spec, int set));

/* ------------------------------------------------------------------ */
/* The frame road                                                      */

/* One frame of the car's body and wheel bookkeeping: nineteen stages in
 * a fixed order, each reading what the earlier ones and the previous
 * frame left in the car's records. */
SIM_DECLARE_TWIN(void, sim_car_step, (uint32_t car));

/* The stages of the car step, in its order (each takes the car). */
SIM_DECLARE_TWIN(void, sim_susp_ground_stage, (uint32_t car));
SIM_DECLARE_TWIN(void, sim_susp_force_stage, (uint32_t car));
SIM_DECLARE_TWIN(void, sim_body_attitude_stage, (uint32_t car));
SIM_DECLARE_TWIN(void, sim_body_ground_correct, (uint32_t car));
SIM_DECLARE_TWIN(void, sim_car_update_vibration, (uint32_t car));
/* (stage 6 is sim_car_hook_apply_driver_input) */
SIM_DECLARE_TWIN(void, sim_wheel_update_surface_effects, (uint32_t car));
SIM_DECLARE_TWIN(void, sim_car_update_sound_levels, (uint32_t car));
void sim_car_clear_surface_state(uint32_t car);
SIM_DECLARE_TWIN(void, sim_body_follow_heading_pitch, (uint32_t car));
SIM_DECLARE_TWIN(void, sim_car_wheel_offset_z, (uint32_t car));
SIM_DECLARE_TWIN(void, sim_car_wheel_offset_xy, (uint32_t car));
/* (stage 13 is sim_math_matrix_from_angles on the body axes) */
SIM_DECLARE_TWIN(void, sim_body_update_ground_frame, (uint32_t car));
SIM_DECLARE_TWIN(void, sim_car_update_motion_state, (uint32_t car));
SIM_DECLARE_TWIN(void, sim_car_refresh_outputs, (uint32_t car));
SIM_DECLARE_TWIN(void, sim_wheel_emit_effects, (uint32_t car));
SIM_DECLARE_TWIN(void, sim_body_sway_pitch, (uint32_t car));
SIM_DECLARE_TWIN(void, sim_body_sway_roll, (uint32_t car));

/* The race step's other car stages. Block 1: the previous-state save,
 * driver reaction, (race core timer), loads, (AI driver update),
 * standstill counter, steering, slip, driver aids, drive, brake heat.
 * Block 2: aero device, wheel contact points, (course query), contact
 * summary, sim_car_step, tyre heat and wear, (race core), wheel shake.
 * The car-pair timers run last, at every exit of the race step. */
void sim_car_save_previous_state(uint32_t car);
SIM_DECLARE_TWIN(void, sim_car_update_driver_reaction, (uint32_t car));
SIM_DECLARE_TWIN(void, sim_car_stage_loads, (uint32_t car));
SIM_DECLARE_TWIN(void, sim_car_update_standstill_counter, (uint32_t car));
SIM_DECLARE_TWIN(void, sim_car_update_steering, (uint32_t car));
SIM_DECLARE_TWIN(void, sim_wheel_update_slip, (uint32_t car));
SIM_DECLARE_TWIN(void, sim_car_update_driver_aids, (uint32_t car));
SIM_DECLARE_TWIN(void, sim_car_stage_drive, (uint32_t car));
SIM_DECLARE_TWIN(void, sim_wheel_update_brake_heat, (uint32_t car));
SIM_DECLARE_TWIN(void, sim_body_update_aero_device, (uint32_t car));
SIM_DECLARE_TWIN(void, sim_car_wheel_contact_stage, (uint32_t car));
/* The answer of the race message it sends; the race step ignores it. */
SIM_DECLARE_TWIN(int32_t, sim_wheel_read_contacts, (uint32_t car));
SIM_DECLARE_TWIN(void, sim_tyre_update_heat_wear, (uint32_t car));
SIM_DECLARE_TWIN(void, sim_wheel_update_shake, (uint32_t car));
/* The race's car-pair block (race +52604): every ordered pair's slipstream
 * timer and rivalry state, over at most six cars. */
void sim_race_update_pair_timers(uint32_t pair_block);

/* ------------------------------------------------------------------ */
/* Thermal, aero, shake, reaction, surface, sound, vibration, followers */

/* The game's random generator word, shared by every car; the race session
 * seeds it. One step: the word advanced and the value drawn from it; the
 * bits of a float in [0, 1) from a drawn value (0 for 0). */
#define SIM_CAR_RANDOM_STATE 0x874D50u
uint32_t sim_random_next(void);
uint32_t sim_random_unit_bits(uint32_t n);

/* The rivalry class 0 ... 5 of car car_index from its pair states and lap
 * positions (exact build; the native-float reaction stage has its own). */
int sim_car_rival_class(uint32_t pair_block, int car_index);
/* A reaction state entered from outside the stage (collisions): only for
 * vehicle category 1 and only while neither the blend countdown nor the
 * state's timer runs. */
void sim_car_set_reaction_state(uint32_t car, uint8_t state, uint8_t timer);

/* The game image's surface curve sets (132-byte records per surface
 * class) and the rough-ground parameters the surface factors read. */
#define SIM_SURFACE_CURVES_1 0x843A40u
#define SIM_SURFACE_CURVES_2 0x843C50u
#define SIM_SURFACE_CURVES_3 0x843E60u
#define SIM_SURFACE_ROUGH_PARAMS 0x844050u
/* One curve set's pair (lo, hi) for class c: the hypotenuse of its two
 * table values (switches choose each table's input) and k less the
 * record's threshold. switches and set are the set's bases. */
SIM_DECLARE_TWIN(void, sim_wheel_surface_curve_pair,
                 (uint32_t switches, uint32_t set, int c, float x, float d, float e, float f, float k, float *lo,
                  float *hi));

/* The control class 0 ... 3 (3: the player's car, whose sound and surface
 * effects run). */
int sim_car_control_class(uint32_t car);

/* The view followers' two helpers (exact build): last frame's value at
 * car + previous mixed with this frame's at car + current by the blend
 * weight; one 1/60 s step of a clamped spring (state: rate, value; params:
 * limit, input gain, stiffness, damping). */
float sim_body_blend_previous(uint32_t car, uint32_t previous, uint32_t current);
void sim_body_spring_step(uint32_t state, uint32_t params, float input);

/* The wheel effect record and the car's velocity record in the runtime's
 * work area, and the game's effect routines. */
#define SIM_EFFECT_RECORD 1952u
#define SIM_EFFECT_RECORD_SIZE 64u
#define SIM_EFFECT_VELOCITY 2016u
#define SIM_CAR_FN_EFFECTS 0x3668F0u
#define SIM_CAR_FN_WHEEL_EFFECT 0x395C70u
#define SIM_CAR_FN_SURFACE_EFFECT 0x395C98u
/* One wheel's record at `point` (course order) to the effect hooks, and
 * without a port image to the game's routines. */
SIM_DECLARE_TWIN(void, sim_wheel_post_effect, (uint32_t car, int wheel, const float point[3], uint32_t velocity));

/* ------------------------------------------------------------------ */
/* Setup slots                                                         */

/* The builders' guest work area: the GEAR row, the computed ratios, a
 * parameter block and the ratio work area. */
#define SIM_CAR_SETUP_WORK_SIZE 1664u

/* A stock car's setup slot from its car code (table kind 0), or a tuned
 * entry's from the entry's code: default parts, settings from the part
 * rows' defaults, colour variation, gear ratios. 1 on success; 0 leaves
 * the slot as far as it got. */
SIM_DECLARE_TWIN(int, sim_car_apply_setup, (uint32_t slot, uint64_t code, const SpecDbOps *ops, uint32_t work));
SIM_DECLARE_TWIN(int, sim_car_apply_tuned_setup, (uint32_t slot, uint64_t code, const SpecDbOps *ops, uint32_t work));
/* The slot's gear ratios recomputed from its GEAR row when the row asks
 * for it (byte 37); 0 when there is no GEAR row. */
SIM_DECLARE_TWIN(int, sim_car_refresh_gear_ratios, (const SpecDbOps *ops, uint32_t slot, uint32_t work));
/* Every code -1, colour 255 and the reset's settings; the other settings
 * stay. */
void sim_setup_reset_slot(uint32_t slot);
/* Settings from the default values of the part rows, up to the first
 * missing row. */
void sim_setup_fill_defaults(const SpecDbOps *ops, uint32_t slot);
/* 1 when the code's kind is a table kind and its row exists. */
int sim_setup_code_exists(const SpecDbOps *ops, uint64_t code);
/* The row of the code at slot + code_offset into out (capacity 256):
 * 1, or 0 reading nothing. */
int sim_setup_read_part_row(const SpecDbOps *ops, uint32_t slot, uint32_t code_offset, uint8_t out[256]);

/* The race kind's dirt (2) or snow (3) tyres from the car's parts file;
 * the second also puts back the slot's saved tyre kinds. */
void sim_car_fit_surface_tyres(uint32_t slot, int32_t race_kind, const SpecDbOps *ops);
void sim_car_fit_or_restore_tyres(uint32_t slot, int32_t race_kind, const SpecDbOps *ops);
/* The car's colours (24 bits each) from its variation rows into out; the
 * count, or 0 on any failure (more than 32 rows among them). A nonzero
 * drop leaves out the last colour of a car whose row asks for it. */
#define SIM_CAR_PAINT_MAX 32u
int32_t sim_car_read_paint_list(uint32_t slot, const SpecDbOps *ops, int32_t drop, uint32_t out[32]);

/* ------------------------------------------------------------------ */
/* The car on its wheels                                               */

/* Both wheel mount offsets: sim_car_wheel_offset_z, then _xy. */
SIM_DECLARE_TWIN(void, sim_car_wheel_velocities, (uint32_t car));

/* A contact's surface kind as the wheel takes it: with contact flag 0x02
 * raw 0 and 7 are 20, 1 and 10 ... 12 are 21, 9 is 22. */
uint8_t sim_course_contact_surface(uint32_t contact);
/* 1 when the game's surface-flag table marks the contact's raw kind. */
int sim_course_surface_flag(uint32_t contact);

/* Suspension geometry of wheel i (s: suspension position). The contact
 * point's offset along the body's vertical axis from the mount. */
SIM_DECLARE_TWIN(float, sim_susp_contact_offset, (uint32_t car, int wheel));
SIM_DECLARE_TWIN(float, sim_susp_camber_angle, (uint32_t spec, int wheel, float steer, float position));
/* The same routine as the race core and the car evaluator call it. */
SIM_DECLARE_TWIN(float, sim_car_wheel_camber, (uint32_t spec, int wheel, float steer, float position));
/* The signed sideways position: half track less the arm's swing. */
SIM_DECLARE_TWIN(float, sim_susp_lateral_offset, (uint32_t spec, int wheel, float ignored, float position));
SIM_DECLARE_TWIN(float, sim_car_wheel_angle, (uint32_t spec, int wheel, float ignored, float position));
/* bits with bit i set for every wheel whose ground position lies below
 * its compression limit. */
uint8_t sim_susp_limit_mask(uint32_t car, uint8_t bits);
/* Every wheel's ground position (car +1300 + 4 i). */
SIM_DECLARE_TWIN(void, sim_susp_ground_positions, (uint32_t car));

/* One wheel's suspension for the frame toward ground position g with
 * spring rate k (axle: its axle record r). */
SIM_DECLARE_TWIN(void, sim_susp_wheel_update,
                 (uint32_t car, uint32_t wheel, uint32_t axle, int i, int r, float ground, float rate));
SIM_DECLARE_TWIN(float, sim_susp_damper_force, (uint32_t axle, int r, float speed));
/* The ride-adjust row's force on wheel i at suspension position p. */
SIM_DECLARE_TWIN(float, sim_susp_ride_table_force, (uint32_t car, int wheel, float position));

/* The longitudinal tyre forces' reaction: a pitch moment term and a
 * vertical force term (host floats). */
SIM_DECLARE_TWIN(void, sim_body_drive_reaction, (uint32_t car, float *pitch, float *vertical));
/* 1 when the pit-stop jacks hold the body this frame. */
SIM_DECLARE_TWIN(int, sim_car_jack_stage, (uint32_t car));
/* 1 when a jack raises its axle to its share of `lift`; 0 writes nothing. */
SIM_DECLARE_TWIN(int, sim_car_jack_lift, (uint32_t car, float lift));

/* Speeds and distances: the hub velocities, the rolling speeds with the
 * axle speeds, and the three wear distances of the condition record. */
SIM_DECLARE_TWIN(void, sim_wheel_update_hub_velocity, (uint32_t car));
SIM_DECLARE_TWIN(void, sim_wheel_update_rolling_speed, (uint32_t car));
SIM_DECLARE_TWIN(void, sim_car_add_wear_distance, (uint32_t car, float distance));

/* ------------------------------------------------------------------ */
/* Engine, drives and driveline (the drive stage calls them)           */

/* The engine torque for a throttle: boost lag, rev limiter, power cap,
 * boost sound, fuel. */
SIM_DECLARE_TWIN(float, sim_engine_output_torque, (uint32_t car, float throttle));
/* Without the boost lag: the rev limiter and the power cap. */
SIM_DECLARE_TWIN(float, sim_engine_limit_torque, (uint32_t car, float throttle));
SIM_DECLARE_TWIN(void, sim_engine_use_fuel, (uint32_t car, float torque));
/* The fuel-economy figure, every 30 frames. */
SIM_DECLARE_TWIN(void, sim_engine_update_economy, (uint32_t car));

/* Transmission kind 3: the torque at the clutch position, and the traction
 * motor's torque curve at a speed in rad/s. */
SIM_DECLARE_TWIN(float, sim_drive_hybrid_torque, (uint32_t car));
SIM_DECLARE_TWIN(float, sim_drive_motor_torque_at, (uint32_t car, float speed));

/* Drive layout 7: the battery (energy in, energy out, level 0 ... 1), the
 * assist motor's demand (-1 none) and torque, the engine torque while the
 * clutch is open, the axle motors on wheels 0 and 1, their left/right
 * split and the lateral acceleration the steering asks for. */
SIM_DECLARE_TWIN(float, sim_drive_battery_draw, (uint32_t car, float energy));
SIM_DECLARE_TWIN(float, sim_drive_battery_store, (uint32_t car, float energy));
SIM_DECLARE_TWIN(float, sim_drive_battery_level, (uint32_t car));
SIM_DECLARE_TWIN(float, sim_drive_assist_demand, (uint32_t car));
SIM_DECLARE_TWIN(float, sim_drive_assist_torque, (uint32_t car));
SIM_DECLARE_TWIN(float, sim_drive_free_rev_torque, (uint32_t car));
SIM_DECLARE_TWIN(void, sim_drive_axle_motors, (uint32_t car));
SIM_DECLARE_TWIN(void, sim_drive_split_pair, (float total, float bias, float limit, float *first, float *second));
SIM_DECLARE_TWIN(float, sim_drive_steer_demand, (uint32_t car));

/* The driveline for the frame: driven wheels, clutch torque, economy and
 * the two-slot drive network. */
SIM_DECLARE_TWIN(void, sim_drive_update_driveline, (uint32_t car));
/* Transmission kinds 1 and 2: the torque at the clutch through the
 * automatic coupling. */
SIM_DECLARE_TWIN(float, sim_gearbox_coupled_torque, (uint32_t car));
/* Drive layout 5's lock value, or one of the game's two sentinels. */
SIM_DECLARE_TWIN(float, sim_drive_lsd_lock, (uint32_t car, float torque, float reaction0, float reaction1));

/* The clutch, the engine speed and the gears. The clutch's part of the
 * drive stage's first step: clears the clutch-stage speeds and sets the
 * clutch state (transmission kind 3 by the request, 4 always closed). */
SIM_DECLARE_TWIN(void, sim_clutch_start_frame, (uint32_t car));
/* The engine speed the drive slots and the gear imply; 0 when not
 * positive. */
SIM_DECLARE_TWIN(float, sim_clutch_drive_speed, (uint32_t car));
SIM_DECLARE_TWIN(void, sim_clutch_update_state, (uint32_t car));
/* The engine speed for the clutch state, capped 10 rpm above the rev
 * maximum, and the rpm from it (never below idle - 1; kind 4: 0). */
SIM_DECLARE_TWIN(void, sim_engine_update_speed, (uint32_t car));
SIM_DECLARE_TWIN(void, sim_engine_rpm_from_speed, (uint32_t car));
/* The rpm the gauges follow: a damped spring toward the engine rpm. */
SIM_DECLARE_TWIN(void, sim_engine_follow_rpm, (uint32_t car));
/* A gear to engage, or -1 for none; offset_mode 1 is the automatic with
 * the throttle's gear offset. */
SIM_DECLARE_TWIN(int, sim_gearbox_choose_gear, (uint32_t car));
SIM_DECLARE_TWIN(int, sim_gearbox_auto_gear, (uint32_t car, int offset_mode));
SIM_DECLARE_TWIN(int, sim_gearbox_manual_gear, (uint32_t car));
/* The chosen gear engaged, with the clutch state and shift indicator. */
SIM_DECLARE_TWIN(void, sim_gearbox_shift, (uint32_t car));
/* Transmissions without gear steps: forward, reverse or as it is. */
void sim_gearbox_select_direction(uint32_t car);

/* Brake torques and wheel torques. The brake torques (after the clutch's
 * part of the frame) with the wheel state bits; each wheel's net torque
 * from its tyre force and brake; the steered torque split of differential
 * modes 6 and 7; the differentials with the rim speeds; the forward
 * acceleration and speed, where the brake-side forces stop the car at
 * exactly 0 rather than reversing it. */
SIM_DECLARE_TWIN(void, sim_wheel_brake_torques, (uint32_t car));
SIM_DECLARE_TWIN(void, sim_wheel_net_torque, (uint32_t car));
SIM_DECLARE_TWIN(void, sim_drive_active_split, (uint32_t car));
SIM_DECLARE_TWIN(void, sim_drive_differentials, (uint32_t car));
SIM_DECLARE_TWIN(void, sim_car_longitudinal_step, (uint32_t car));

/* One frame of a car's pit service countdown (+1470, non-zero): the pit
 * choice wait, new tyre parts with the parameter block (at the runtime's
 * work area) and tyre records rebuilt, their rescale, the serviced
 * wheels' reset, and the service-done flag. Without SpecDbOps the game's
 * service routine is asked instead, on every frame that reaches it. */
SIM_DECLARE_TWIN(void, sim_car_pit_service, (uint32_t car));

/* The load stage's air drag, lift forces and slipstream level. */
SIM_DECLARE_TWIN(void, sim_body_resistance_forces, (uint32_t car));

/* A wheel's slip ratio (-1 ... 1), gain and sign bytes from the ground's
 * speed x along its heading; the gain of case k (0 ground side, 1 rim
 * side) at a low hub speed. */
SIM_DECLARE_TWIN(void, sim_wheel_slip_ratio, (uint32_t wheel, uint32_t spec, uint32_t tyre, float x));
SIM_DECLARE_TWIN(float, sim_wheel_slip_low_speed_gain, (int k, float v));

/* Every wheel's contact point for the course query (contact +0, +4, +8
 * in the course's axes), without the stage's mount refresh. */
SIM_DECLARE_TWIN(void, sim_car_wheel_contact_points, (uint32_t car));

/* The static steer angle of wheel i of a spec's layout for a steering
 * input x, with its axle's toe; placement asks it with x = 0. */
SIM_DECLARE_TWIN(float, sim_wheel_steer_angle, (uint32_t spec, int i, float x));

/* Traction control with the aid settings that apply to the car: the
 * throttle +1432 cut by the driven wheels' spin against the tyre's
 * target, the follower +1864/+1868 and the indicator +1789. */
SIM_DECLARE_TWIN(void, sim_car_traction_control, (uint32_t car, uint32_t settings));

/* Brake control with the same settings, after traction control: every
 * wheel's brake input +100 scaled by the race mode's steering reduction,
 * the stability factors (on: stability control acts) and the anti-lock
 * limit against the tyre's brake target slip. The stability factors alone
 * change a 16-float factor set (brake and target scales of axle 0 and 1,
 * then per position 2 x axle + side: target scale, brake scale, brake
 * addend) and may cut the throttle +1432 and set the indicator +1788. */
SIM_DECLARE_TWIN(void, sim_car_brake_control, (uint32_t car, uint32_t settings, int on));
SIM_DECLARE_TWIN(void, sim_car_stability_factors, (uint32_t car, uint32_t settings, float *set, int on));

/* The under- and oversteer measures +1396 and +1404 (0 ... 1, with their
 * filter rates +1400 and +1408), and the throttle that holds a speed (m/s)
 * in the car's gear against its road load, 0 ... 1. */
SIM_DECLARE_TWIN(void, sim_car_assess_yaw, (uint32_t car));
SIM_DECLARE_TWIN(float, sim_car_hold_speed_throttle, (uint32_t car, float speed));

/* Tyre forces. The longitudinal split (the exact drive stage does the
 * same steps in place), the side forces, their sum into the lateral
 * acceleration and yaw, and the planar velocity; no_load is 1 when the
 * wheel loads sum to exactly 0. */
SIM_DECLARE_TWIN(void, sim_tyre_split_drive_forces, (uint32_t car));
SIM_DECLARE_TWIN(void, sim_tyre_side_forces, (uint32_t car));
SIM_DECLARE_TWIN(void, sim_car_sum_tyre_forces, (uint32_t car, int no_load));
SIM_DECLARE_TWIN(void, sim_car_integrate_velocity, (uint32_t car, int no_load));

#endif
