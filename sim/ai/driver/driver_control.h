/*
 * driver_control.h: who drives each car of the lifted race, frame by
 * frame: the per-car driver update, the human driver's pedals, clutch
 * and steering, the steering force feedback, the computer driver's mode
 * driving and pedal output, and the race signals and pit-menu exchange
 * with the race session.
 *
 * The race manager calls, by name: sim_ai_load_control_constants once
 * per race start, sim_ai_update_driver once per car and frame in the
 * race step's first block, and sim_race_controller_method_is before the
 * game's rumble routine. It registers sim_car_update_force_feedback (and
 * its twin) as sim/car's stage-6 entry (SimCarHooks.apply_driver_input).
 *
 * Records are guest addresses: the car, the DriverControls of the frame
 * (its DriverMailbox 32 bytes behind it), the computer driver's record
 * (car +20), curves and the race. The game's own routines (driver
 * objects' and the player object's virtual methods, the human-driver and
 * force-feedback routines) are reached only through the runtime's
 * unlifted-call hook. Twins as in driver.h.
 */
#ifndef KIVO_SIM_AI_DRIVER_CONTROL_H
#define KIVO_SIM_AI_DRIVER_CONTROL_H

#include <stdint.h>

#include "sim/core/sim_twin.h"

/* ------------------------------------------------------------------ */
/* Control settings and response curves                                 */

/* The game's control-setting bytes into the float constants and curves
 * the pedals, steering and force feedback read, then the feedback sets. */
SIM_DECLARE_TWIN(void, sim_ai_load_control_constants, (uint32_t race));
/* One ControlCurve (kind 1 quadratic, 2 square root, 3 eighth power, any
 * other identity); percent is clamped to 0 ... 100. */
SIM_DECLARE_TWIN(void, sim_ai_build_curve, (uint32_t curve, uint32_t kind, int32_t percent));
/* The curve at x (odd in x); its slope into *derivative when not NULL. */
SIM_DECLARE_TWIN(float, sim_ai_eval_curve, (uint32_t curve, float *derivative, float x));
/* a / b; for b = +-0 the largest finite float, negative when the signs
 * of a and b differ. */
SIM_DECLARE_TWIN(float, sim_ai_safe_divide, (float a, float b));

/* ------------------------------------------------------------------ */
/* Steering force feedback                                              */

/* The steering-force byte (+2) and device bytes of the car's vibration
 * record for this frame. */
SIM_DECLARE_TWIN(void, sim_car_update_force_feedback, (uint32_t car));
/* The three feedback sets from the game's device settings. */
SIM_DECLARE_TWIN(void, sim_ai_build_feedback_sets, (void));

/* ------------------------------------------------------------------ */
/* The per-car driver update                                            */

/* Once per car and frame: mailboxes, controls (native hook or the
 * driver object), pit answer, race signal, boost, steering lead, the
 * control path of the car's control kind, drive cut, the ground under
 * the target point, smoothing and the steering-wheel display. */
SIM_DECLARE_TWIN(void, sim_ai_update_driver, (uint32_t car, uint32_t controls));
/* The steering percentage (+1380) and full-throttle flag (+1381). */
SIM_DECLARE_TWIN(void, sim_ai_note_control_levels, (uint32_t car, uint32_t controls));
/* 1 when the car's driver object holds `function` in the virtual slot
 * and that call would do nothing; else 0. */
int sim_race_controller_method_is(uint32_t car, uint32_t slot, uint32_t function);

/* ------------------------------------------------------------------ */
/* The human driver                                                     */

/* Steering, then throttle, brake, side brake, reverse, gear request and
 * the automatic clutch. */
SIM_DECLARE_TWIN(void, sim_ai_apply_human_pedals, (uint32_t car, uint32_t controls));
SIM_DECLARE_TWIN(void, sim_ai_update_auto_clutch, (uint32_t car, uint32_t controls, int32_t pedal_mode));
SIM_DECLARE_TWIN(void, sim_ai_update_creep_clutch, (uint32_t car));
/* 0 stays 0, else x + K (1 - x). */
SIM_DECLARE_TWIN(float, sim_ai_pedal_offset, (float x));
/* target, or the nearer of current + up and current - down. */
SIM_DECLARE_TWIN(float, sim_ai_rate_limit, (float current, float target, float up, float down));
/* The front steer angle, limits and display value; returns 1. */
SIM_DECLARE_TWIN(int, sim_ai_apply_human_steering, (uint32_t car, uint32_t controls));
/* One step of the pad steering actuator toward target (tyre class,
 * rate set, mean wheel angle); never passes the target. */
SIM_DECLARE_TWIN(void, sim_ai_move_steer_angle,
                 (uint32_t car, int32_t tyre_class, int32_t rate_set, float target, float mean_angle));
SIM_DECLARE_TWIN(float, sim_ai_front_slip_angle, (uint32_t car, uint32_t spec, uint32_t factor));
SIM_DECLARE_TWIN(float, sim_ai_counter_steer_angle, (uint32_t car, uint32_t spec, float mean_angle));

/* ------------------------------------------------------------------ */
/* Mode driving and pedal output                                        */

/* The controls step of a computer-driven car (or a human car in an AI
 * mode). */
SIM_DECLARE_TWIN(void, sim_ai_drive_mode, (uint32_t car, uint32_t controls));
/* The driver's outputs into the car's control fields. */
SIM_DECLARE_TWIN(void, sim_ai_write_pedals, (uint32_t driver));
/* The revving of a car held on the grid, count frames before its start. */
SIM_DECLARE_TWIN(void, sim_ai_grid_throttle, (uint32_t driver, int32_t count));

/* ------------------------------------------------------------------ */
/* Race signals and the pit menu                                        */

/* Queues a signal for the car of a port: 1 queued, 0 already so, -1
 * refused; types 7, 8 and 9 answer the pace level, overtake order and
 * pit request instead. Ports outside 0 ... 5 and the race's car count are
 * refused. */
int sim_ai_request_race_signal(uint32_t race, int32_t port, int32_t type, int32_t value);
/* Carries a signal out on the car. */
SIM_DECLARE_TWIN(void, sim_ai_apply_race_signal, (uint32_t car, int32_t type, int32_t value));
/* 0, or the pit menu's option bits (the menu then counts as open). */
int sim_ai_take_pit_menu_request(uint32_t car);
/* Queues the player's answer (choice: 0 the player drives on, 1 the
 * player's computer driver). */
void sim_ai_post_pit_answer(uint32_t car, int32_t value1, int32_t value2, int32_t value3, int32_t choice);
/* 1 when the native pit menu should close. */
int sim_ai_pit_menu_done(uint32_t car);
void sim_ai_stop_pit_menu_timeout(uint32_t car);

#endif
