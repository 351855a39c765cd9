/*
 * race_hooks.cpp: the race manager's answers to the calls up from the car
 * simulation and the AI, installed into their hook tables.
 */
#include "sim/ai/course/ai_hooks.h"
#include "sim/ai/course/course.h"
#include "sim/ai/driver/driver.h"
#include "sim/ai/driver/driver_control.h"
#include "sim/car/car.h"
#include "sim/core/manager/race_manager.h"

// Adapts the race manager's functions to the signatures of the two hook tables, so the car
// simulation and the AI can call up without naming the manager. Each adapter drops the unnamed
// first pointer and passes the other arguments on unchanged. Functions with a native-float twin
// get two adapters, and each must forward to its own twin, or one build would run the other's
// arithmetic. sim_race_install_hooks puts them into both tables and has to run before a race
// relies on them.
static int32_t hook_race_message(void *, uint32_t race, int32_t id, uint32_t car, int32_t i0, int32_t i1, int32_t i2,
                                 int32_t i3, int32_t i4, float *out)
{
    return sim_race_message(race, id, car, i0, i1, i2, i3, i4, out);
}

static int32_t hook_race_message_nf(void *, uint32_t race, int32_t id, uint32_t car, int32_t i0, int32_t i1,
                                    int32_t i2, int32_t i3, int32_t i4, float *out)
{
    return sim_race_message_nf(race, id, car, i0, i1, i2, i3, i4, out);
}

static int32_t hook_dispatch_message(void *, uint32_t race, int32_t id, uint32_t car, int32_t i0, int32_t i1,
                                     int32_t i2, int32_t i3, int32_t i4, int32_t i5, int32_t i6, uint32_t *result)
{
    return sim_race_dispatch_message(race, id, car, i0, i1, i2, i3, i4, i5, i6, result);
}

static int32_t hook_dispatch_message_nf(void *, uint32_t race, int32_t id, uint32_t car, int32_t i0, int32_t i1,
                                        int32_t i2, int32_t i3, int32_t i4, int32_t i5, int32_t i6,
                                        uint32_t *result)
{
    return sim_race_dispatch_message_nf(race, id, car, i0, i1, i2, i3, i4, i5, i6, result);
}

// Goes into a single table field with no _nf partner, as do the rev limit and line point adapters.
static int32_t hook_car_finished(void *, uint32_t car) { return sim_race_car_finished(car); }

static int32_t hook_engine_rev_limit(void *, uint32_t car) { return sim_engine_rev_limit(car); }

static int32_t hook_engine_gear_for_speed(void *, uint32_t car, float speed)
{
    return sim_engine_gear_for_speed(car, speed);
}

static int32_t hook_engine_gear_for_speed_nf(void *, uint32_t car, float speed)
{
    return sim_engine_gear_for_speed_nf(car, speed);
}

/* The car code passes the race's line holder as its line. */
static float hook_course_line_point_field(void *, uint32_t holder, int32_t point, uint32_t offset)
{
    return sim_course_line_point_field(holder, point, offset);
}

/* The car step's stage 6 is the driver library's force feedback. */
static void hook_apply_driver_input(void *, uint32_t car) { sim_car_update_force_feedback(car); }
static void hook_apply_driver_input_nf(void *, uint32_t car) { sim_car_update_force_feedback_nf(car); }

void sim_race_install_hooks(void)
{
    // Zero-initialised, so a hook not assigned below is null rather than an indeterminate pointer.
    SimCarHooks car = {};
    car.apply_driver_input = hook_apply_driver_input;
    car.apply_driver_input_nf = hook_apply_driver_input_nf;
    car.race_message = hook_race_message;
    car.race_message_nf = hook_race_message_nf;
    car.engine_rev_limit = hook_engine_rev_limit;
    car.engine_gear_for_speed = hook_engine_gear_for_speed;
    car.engine_gear_for_speed_nf = hook_engine_gear_for_speed_nf;
    car.course_line_point_field = hook_course_line_point_field;
    sim_car_set_hooks(&car);

    SimAiHooks ai = {};
    // The AI table shares the message adapters with the car table, so a message gets the same
    // handling from either side. The dispatch form is set only here; it carries two more integers
    // and a 32-bit integer result cell in place of the float one.
    ai.race_message = hook_race_message;
    ai.race_message_nf = hook_race_message_nf;
    ai.dispatch_message = hook_dispatch_message;
    ai.dispatch_message_nf = hook_dispatch_message_nf;
    ai.car_finished = hook_car_finished;
    sim_ai_set_hooks(&ai);
}
