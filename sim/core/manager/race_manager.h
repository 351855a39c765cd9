/*
 * race_manager.h: the race manager on guest memory, a stand-in for the
 * game's own until its behaviour is known: one race mode with a
 * count-down, a grid start, laps counted at the line, places and a finish
 * after the race's laps, and answers to the messages the car simulation
 * and the AI send it.
 *
 * It sits above the car simulation and the AI, calls them by name, and
 * answers their calls up through their hook tables, which
 * sim_race_install_hooks fills. Guest records are guest addresses
 * (uint32); their fields are in sim/core/guest_layout.h. Routines marked
 * as twins also exist with the suffix _nf for the native-float build
 * (sim/core/sim_twin.h).
 */
#ifndef KIVO_SIM_CORE_MANAGER_H
#define KIVO_SIM_CORE_MANAGER_H

#include <stdint.h>

#include "sim/core/guest_runtime.h"
#include "sim/core/sim_twin.h"

/* Fills SimCarHooks and SimAiHooks with the race manager's answers. The
 * process entry calls it once, and so does every harness that runs a race;
 * the car step's driver-input stage is the driver library's force
 * feedback. */
void sim_race_install_hooks(void);

/* ------------------------------------------------------------------ */
/* Race and car start                                                  */

/* Twin. A car's start of race from its entry: cleared and linked, its
 * parameters and spec built from the entry's setup slot through ops, its
 * tyres reset, placed on its grid slot (message 232), its course distance
 * (message 264), its computer driver started, its view follower and
 * vibration record cleared. spec is race +152 + 4352 x index; work is the
 * race's work area. 0 (and nothing done) when ops is NULL, else 1. */
SIM_DECLARE_TWIN(int, sim_car_init,
                 (uint32_t car, uint32_t spec, uint32_t race, int32_t index, uint32_t entry, const SpecDbOps *ops,
                  uint32_t work));
/* Twin. Puts a car at rest at (x, v) with height y and the heading, then
 * settles its body on the ground under its wheels and every tyre's
 * contact point on it. mode 0 (a grid start) is the only mode. */
SIM_DECLARE_TWIN(void, sim_car_place, (uint32_t car, int32_t mode, float x, float v, float y, float heading));
/* The car's previous-frame copies. */
void sim_car_copy_state(uint32_t car);
/* Twin. The start of a car joining a race after its start (a phantom
 * race's car), with its own context and work area; the race's pair block
 * and collision objects are then the race's own. 1/0 as sim_car_init. */
SIM_DECLARE_TWIN(int, sim_race_init_extra_car,
                 (uint32_t race, uint32_t context, int32_t index, uint32_t entry, uint32_t car, const SpecDbOps *ops,
                  uint32_t work));

/* Twin. The race's start: refused (0, with a diagnostic) without an
 * image, a race, ops or a work area. Otherwise the course from the
 * context, the start mode, the course lines, then the start set-up, every
 * car's start and the drivers' skill; 1. The stack is not used. */
SIM_DECLARE_TWIN(int, sim_race_init, (uint32_t race, int32_t start_mode, const SpecDbOps *ops, uint32_t stack));
/* Twin. Rule constants, clocks 0, start offsets and mailboxes cleared, a
 * standing start, the control constants. */
SIM_DECLARE_TWIN(void, sim_race_start_setup, (uint32_t race, const SpecDbOps *ops));
/* Twin. Vibration and view-follower records cleared, each car of the car
 * list (at most the race's car count, at most six) started, the pair block
 * cleared and the collision objects made. */
SIM_DECLARE_TWIN(void, sim_race_start_common, (uint32_t race, const SpecDbOps *ops));

/* Twin. One 1/60 s step of the race's cars from `first` (0 or 1) on: with
 * first 0 the count-down, the collision message and the pair pass, laps
 * and places; with first 1 only the cars' own stages and their collision
 * step, so a hook the step calls may step car 1 again. stack is the
 * guest scratch of the driver update (DriverControls, its mailbox 32
 * bytes behind). Without an image or a race nothing is done. */
SIM_DECLARE_TWIN(void, sim_race_step, (uint32_t race, int32_t first, uint32_t stack));

/* The context's start of race: the event list cleared, the count-down at
 * 300 frames and running, the music fades 0 and no best lap. */
void sim_race_reset_context(uint32_t context);
/* No best lap in the context and in every car entry. */
void sim_race_reset_lap_records(uint32_t context);
/* Links the context's entries to the race's cars, in list order, as the
 * context's linked list. */
void sim_race_attach_cars(uint32_t context, uint32_t race);

/* The race's cars ranked by place (equal places by index) into the car
 * order, and the context's list linked in that order. */
void sim_race_order_cars(uint32_t context);
/* Twin. Stand-in: the mean rating (spec +4064) of the other cars of the
 * context's race over car `car`'s, times 128, as 1 ... 255 (255 for a
 * car rated 0 or less); 0 for a field of fewer than two cars or a car
 * outside it. ops is not read. */
SIM_DECLARE_TWIN(int32_t, sim_race_rate_field, (uint32_t context, int32_t car, const SpecDbOps *ops));
/* Stand-ins with no effect: the race music follows the count-down and
 * the finish itself; pit requests are never served. */
void sim_race_set_music_mode(uint32_t context, int32_t type);
void sim_race_update_music_cue(uint32_t context);
void sim_race_update_pit_lane(uint32_t race, uint32_t car);
#define SIM_RACE_START_FRAMES 300
#define SIM_RACE_NO_LAP 359999999u

/* ------------------------------------------------------------------ */
/* Messages                                                            */

/* Twin. A race message with five integer arguments: the dispatch below
 * with i5 = i6 = 0 and *out (when not NULL) as its 32-bit result cell,
 * left alone by messages that write none. */
SIM_DECLARE_TWIN(int32_t, sim_race_message,
                 (uint32_t race, int32_t id, uint32_t car, int32_t i0, int32_t i1, int32_t i2, int32_t i3, int32_t i4,
                  float *out));
/* Twin. Message 104 (the collision pass) by the race-mode class, every
 * other id by sim_race_handle_message. */
SIM_DECLARE_TWIN(int32_t, sim_race_dispatch_message,
                 (uint32_t race, int32_t id, uint32_t car, int32_t i0, int32_t i1, int32_t i2, int32_t i3, int32_t i4,
                  int32_t i5, int32_t i6, uint32_t *result));
/* Twin. The answers of the message table; an unknown id answers 0. Cell
 * arguments are guest addresses. */
SIM_DECLARE_TWIN(int32_t, sim_race_handle_message,
                 (uint32_t race, int32_t id, uint32_t car, int32_t i0, int32_t i1, int32_t i2, int32_t i3, int32_t i4,
                  int32_t i5, int32_t i6, uint32_t *result));

/* Message ids the manager answers */
#define SIM_MSG_REFUSE 48
#define SIM_MSG_MUSIC_MODE 80
#define SIM_MSG_COLLISION 104
#define SIM_MSG_DRIVER_SIGNAL 200
#define SIM_MSG_GRID_SLOT 232
#define SIM_MSG_START_KIND 240
#define SIM_MSG_CORNER_ENTRY 248
#define SIM_MSG_COURSE_DISTANCE 264
#define SIM_MSG_LAPS 296
#define SIM_MSG_SPLITS 336
#define SIM_MSG_PIT_BOX 384
#define SIM_MSG_PIT_COUNTS 392
#define SIM_MSG_COLLISION_EVENT 400
#define SIM_MSG_TUNING_COPY 416

/* Race-mode classes whose collision message runs the full race pass
 * rather than the resolve-only pass. */
#define SIM_CLASS_TIME_TRIAL 0x685890u
#define SIM_CLASS_FULL_PASS 0x685BF0u

/* ------------------------------------------------------------------ */
/* Progress                                                            */

/* 0 while the car runs; once it has finished 2 when it finished the
 * race's laps and has not yet reached half a lap after the line, else 1. */
int32_t sim_race_car_finished(uint32_t car);
/* Twin. Which of two cars (given by the address of their position, car
 * +260, each in its race) is ahead: 1 the first, -1 the second, 0 equal.
 * A car taking no part is behind one that does; a finished car ahead of
 * a running one; two finished cars by their race time; two running cars
 * by laps begun, then by course distance. */
SIM_DECLARE_TWIN(int32_t, sim_race_compare_progress, (uint32_t race_a, uint32_t pos_a, uint32_t race_b, uint32_t pos_b));
/* Twin. Seconds left of a licence test's time limit, -1.0 without one;
 * advance 1 counts a frame first (up to the limit). */
SIM_DECLARE_TWIN(float, sim_licence_time_left, (uint32_t race, int32_t advance));

/* ------------------------------------------------------------------ */
/* Guest maths                                                         */

/* Twin, provisional (the game's own composition is not known): the rows
 * of the rotation by the three angles, zero angles the identity. */
SIM_DECLARE_TWIN(void, guest_matrix_from_euler, (float ax, float ay, float az, float out[9]));

#endif
