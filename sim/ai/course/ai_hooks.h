/*
 * ai_hooks.h: the seam from the lifted AI, course queries and collision
 * up to the race manager.
 *
 * The AI's routines send race messages, deliver collision events and ask
 * whether a car has finished; the race manager (subsystem 7's stand-in or
 * the game's own) sits above them and registers these when it lands. Until
 * then, and after sim_ai_set_hooks(NULL), every member answers 0: "not
 * handled" for a message, "still running" for a car.
 */
#ifndef KIVO_SIM_AI_HOOKS_H
#define KIVO_SIM_AI_HOOKS_H

#include <stdint.h>

#include "sim/core/sim_twin.h"

typedef struct SimAiHooks {
    void *user; /* passed first to every member */
    /* A message to the race's race-mode object (race, id, car argument,
     * five integers, float answer or NULL) -> its answer. */
    int32_t (*race_message)(void *user, uint32_t race, int32_t id, uint32_t car, int32_t i0, int32_t i1, int32_t i2,
                            int32_t i3, int32_t i4, float *out);
    int32_t (*race_message_nf)(void *user, uint32_t race, int32_t id, uint32_t car, int32_t i0, int32_t i1,
                               int32_t i2, int32_t i3, int32_t i4, float *out);
    /* A race-manager message down the race-mode object's handler chain
     * (race, id, car, seven integers, 32-bit result cell or NULL). */
    int32_t (*dispatch_message)(void *user, uint32_t race, int32_t id, uint32_t car, int32_t i0, int32_t i1,
                                int32_t i2, int32_t i3, int32_t i4, int32_t i5, int32_t i6, uint32_t *result);
    int32_t (*dispatch_message_nf)(void *user, uint32_t race, int32_t id, uint32_t car, int32_t i0, int32_t i1,
                                   int32_t i2, int32_t i3, int32_t i4, int32_t i5, int32_t i6, uint32_t *result);
    /* 0 while the car runs, 1 or 2 once it has finished. */
    int32_t (*car_finished)(void *user, uint32_t car);
} SimAiHooks;

/* Copies the table; NULL restores the null defaults. */
void sim_ai_set_hooks(const SimAiHooks *hooks);

/* One call per member, each answering 0 when the member is not set (and
 * leaving *out and *result alone). */
SIM_DECLARE_TWIN(int32_t, sim_ai_hook_race_message,
                 (uint32_t race, int32_t id, uint32_t car, int32_t i0, int32_t i1, int32_t i2, int32_t i3, int32_t i4,
                  float *out));
SIM_DECLARE_TWIN(int32_t, sim_ai_hook_dispatch_message,
                 (uint32_t race, int32_t id, uint32_t car, int32_t i0, int32_t i1, int32_t i2, int32_t i3, int32_t i4,
                  int32_t i5, int32_t i6, uint32_t *result));
int32_t sim_ai_hook_car_finished(uint32_t car);

#endif
