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
 * the members that other libraries of the race own stay null until they
 * land. */
void sim_race_install_hooks(void);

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

#endif
