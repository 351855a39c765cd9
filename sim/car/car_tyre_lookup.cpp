/*
 * car_tyre_lookup.cpp: the accessors every per-wheel routine uses to find
 * a wheel's axle and tyre record, and the computer drivers' grip factor.
 * They have no float arithmetic and serve both builds.
 */
#include "sim/car/car.h"

uint8_t sim_wheel_axle_of(uint32_t layout, int wheel) { return (uint8_t)guest_layout_wheel_axle(layout, wheel); }

uint32_t sim_car_tyre_record(uint32_t spec, int wheel, uint8_t surface)
{
    uint32_t axle = sim_wheel_axle_of(guest_spec_layout(spec), wheel);
    uint8_t k = guest_get(spec, SPEC_TYRE_MAP, 24 * axle + surface);
    return guest_spec_tyre(spec, k);
}

float sim_ai_grip_factor(uint32_t car, uint8_t surface)
{
    uint8_t kind = guest_get(car, CAR_CONTROL_KIND);
    if (kind != 1 && kind != 2 && guest_get(car, CAR_AI_MODE) == 0)
        return 1.0f;
    uint32_t self = guest_get(guest_car_ai_driver(car), DRIVER_CAR);
    uint32_t slot = guest_get(self, CAR_SLOT);
    uint32_t driver = guest_get(guest_get(guest_car_ai_driver(car), DRIVER_RACE), RACE_DRIVER_PARAMS_ADDR, slot);
    /* the front-row tyre kind of the surface, whatever the wheel's axle */
    uint8_t k = guest_get(guest_car_spec(car), SPEC_TYRE_MAP, surface);
    return guest_get(driver, DRIVER_PARAMS_GRIP_FACTOR, k);
}
