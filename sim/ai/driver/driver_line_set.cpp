/*
 * driver_line_set.cpp: the queries on the line set and the rev limit,
 * the test for the assisting driver and the race's surface class, which
 * have no float arithmetic and exist once.
 */
#include "sim/ai/driver/driver_local.h"

int sim_ai_first_line_kind(uint32_t holder, int32_t kind)
{
    uint32_t row = (uint32_t)kind < LINE_ALTERNATIVES_ROWS ? (uint32_t)kind : LINE_ALTERNATIVES_ROW;
    for (uint32_t i = 0; i < 6; i++) {
        int32_t k = guest_read_i8(GUEST_LINE_ALTERNATIVES + 6u * row + i);
        if (k == -1)
            return -1;
        if (driver_line_address(holder, k) != 0)
            return k;
    }
    return -1;
}

int sim_ai_line_has_points(uint32_t holder, int32_t kind)
{
    uint32_t line = driver_line_address(holder, kind);
    return line != 0 && (uint32_t)guest_get(line, LINE_POINT_COUNT) > 1u ? 1 : 0;
}

int32_t sim_engine_rev_limit(uint32_t car)
{
    uint32_t rpm = guest_get(guest_car_spec(car), SPEC_REV_LIMIT);
    if (guest_car_vuvid_in_control(car))
        return (int32_t)((guest_get(guest_car_ai_driver(car), DRIVER_REV_SCALE) * rpm) >> 7);
    return (int32_t)rpm;
}

int sim_ai_vuvid_in_control(uint32_t car)
{
    return guest_get(car, CAR_CONTROL_KIND) == 1 && guest_get(car, CAR_AI_MODE) == 0;
}

int sim_ai_race_surface_class(uint32_t race)
{
    uint8_t kind = guest_get(race, RACE_KIND);
    return kind == 2 ? 1 : kind == 3 ? 2 : 0;
}
