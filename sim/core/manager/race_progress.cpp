/*
 * race_progress.cpp: laps, places and the finish of the stand-in race
 * manager, the parts without float arithmetic that both builds share.
 */
#include "sim/core/guest_layout.h"
#include "sim/core/manager/race_manager.h"

int32_t sim_race_car_finished(uint32_t car)
{
    if (car == 0 || guest_get(car, CAR_FINISHED) == 0)
        return 0;
    int32_t laps = guest_read_i32(guest_get(car, CAR_CONTEXT) + GUEST_CONTEXT_LAPS);
    if (guest_get(car, CAR_LAPS) - 1 == laps && guest_get(car, CAR_FINISH_LATCH) == 1)
        return 2;
    return 1;
}
