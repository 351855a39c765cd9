/*
 * race_manager_testing.h: the race step's own stages, for tests and for
 * the step itself.
 */
#ifndef KIVO_SIM_CORE_MANAGER_TESTING_H
#define KIVO_SIM_CORE_MANAGER_TESTING_H

#include <stdint.h>

#include "sim/core/sim_twin.h"

/* Twin. Laps, the finish, the pair inputs, the places, the licence time
 * and the clocks after a racing step of the race's first n cars (n at
 * most six). */
SIM_DECLARE_TWIN(void, sim_race_update_progress, (uint32_t race, int32_t n));

/* The course distance of one lap (the surface's length), 0.0 without a
 * course. */
float race_course_length(uint32_t race);

#endif
