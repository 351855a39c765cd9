/*
 * car_hooks.cpp: the car simulation's seam to the layers above it (the
 * AI and course queries, the race manager), and the null answers that
 * hold until they register.
 */
#include "sim/car/car.h"

// Forwards the car code's calls to one shared table of callbacks, passing the table's user pointer
// first. Each call tests its own entry, so a partly filled table works: a missing entry gives a
// fixed answer, the spec's value, or no action.
static SimCarHooks sim_car_hooks_state;

void sim_car_set_hooks(const SimCarHooks *hooks)
{
    // The table is copied whole, so the caller's struct may go away afterwards, but whatever user
    // points to must outlive the registration. A second call replaces every entry rather than
    // merging; null brings back the built-in answers.
    if (hooks)
        sim_car_hooks_state = *hooks;
    else
        sim_car_hooks_state = SimCarHooks{};
}

void sim_car_hook_apply_driver_input(uint32_t car)
{
    if (sim_car_hooks_state.apply_driver_input)
        sim_car_hooks_state.apply_driver_input(sim_car_hooks_state.user, car);
}

void sim_car_hook_apply_driver_input_nf(uint32_t car)
{
    // Tests only the nf entry: with just apply_driver_input registered, this call does nothing.
    if (sim_car_hooks_state.apply_driver_input_nf)
        sim_car_hooks_state.apply_driver_input_nf(sim_car_hooks_state.user, car);
}

int32_t sim_car_hook_engine_rev_limit(uint32_t car)
{
    if (sim_car_hooks_state.engine_rev_limit)
        return sim_car_hooks_state.engine_rev_limit(sim_car_hooks_state.user, car);
    // Read from the car's spec on every call, so car must have a readable spec even with no hook
    // registered.
    return guest_get(guest_car_spec(car), SPEC_REV_LIMIT);
}

int32_t sim_car_hook_engine_gear_for_speed(uint32_t car, float speed)
{
    if (sim_car_hooks_state.engine_gear_for_speed)
        return sim_car_hooks_state.engine_gear_for_speed(sim_car_hooks_state.user, car, speed);
    // Gear 1 whatever the speed.
    return 1;
}

int32_t sim_car_hook_engine_gear_for_speed_nf(uint32_t car, float speed)
{
    if (sim_car_hooks_state.engine_gear_for_speed_nf)
        return sim_car_hooks_state.engine_gear_for_speed_nf(sim_car_hooks_state.user, car, speed);
    return 1;
}

float sim_car_hook_course_line_point_field(uint32_t line, int32_t point, uint32_t offset)
{
    if (sim_car_hooks_state.course_line_point_field)
        return sim_car_hooks_state.course_line_point_field(sim_car_hooks_state.user, line, point, offset);
    return 0.0f;
}

int32_t sim_car_hook_race_message(uint32_t race, int32_t id, uint32_t car, int32_t i0, int32_t i1, int32_t i2,
                                  int32_t i3, int32_t i4, float *out)
{
    if (sim_car_hooks_state.race_message)
        return sim_car_hooks_state.race_message(sim_car_hooks_state.user, race, id, car, i0, i1, i2, i3, i4, out);
    // Here out is left unwritten and keeps its earlier contents.
    return 0;
}

int32_t sim_car_hook_race_message_nf(uint32_t race, int32_t id, uint32_t car, int32_t i0, int32_t i1, int32_t i2,
                                     int32_t i3, int32_t i4, float *out)
{
    if (sim_car_hooks_state.race_message_nf)
        return sim_car_hooks_state.race_message_nf(sim_car_hooks_state.user, race, id, car, i0, i1, i2, i3, i4, out);
    return 0;
}
