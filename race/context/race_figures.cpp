/*
 * race_figures.cpp: the seated drivers of the official cars, posed by
 * the race view from each car's controls, gear and the shift cues that
 * make the figure reach for the lever.
 */
#include <fenv.h>

#include "race/context/race_context_local.h"
#include "sim/ai/driver/driver.h"
#include "sim/core/guest_car_layout.h"
#include "sim/core/guest_car_spec_layout.h"
#include "sim/core/guest_fpu.h"
#include "sim/core/guest_runtime.h"

namespace {

// Turns each official car's guest memory into the controls and shift cues of its driver figure and
// passes them to the race view, afresh on every call. The cues compare the engine speed with
// limits for the current gear. The whole loop runs with the guest's rounding toward zero, and the
// caller's floating-point state is put back afterwards.
#define FIGURE_NO_LIMIT 99999
#define FIGURE_NO_LOWER (-99999)

/* the car's words the figure reads (offsets of the car record) */
#define FIGURE_STEERING 1356u
#define FIGURE_WHEEL_ANGLE 1896u
#define FIGURE_SPEED_A 56u
#define FIGURE_SPEED_B 60u
#define FIGURE_WORDS 4224u
/* the car spec's gearbox: gear count, then each gear's lower rpm */
#define FIGURE_SPEC_GEARS 566u
#define FIGURE_SPEC_LOWER_RPM 608u
#define FIGURE_SPEC_RPM_SCALE 131u

RaceDriverFigure figure_of(uint32_t car, int native_float)
{
    RaceDriverFigure f = {};
    f.steering = guest_read_f32(car + FIGURE_STEERING);
    f.wheel = -0.39999998f * guest_read_f32(car + FIGURE_WHEEL_ANGLE);
    f.steer_input = guest_get(car, CAR_STEER_INPUT);
    f.accelerator = guest_get(car, CAR_THROTTLE_PEDAL);
    f.brake = guest_get(car, CAR_BRAKE_PEDAL);
    f.throttle = guest_get(car, CAR_THROTTLE);
    f.gear = guest_get(car, CAR_GEAR);
    int32_t rpm = (int32_t)guest_get(car, CAR_RPM_FOLLOWER);
    uint32_t spec = guest_car_spec(car);
    int32_t top = guest_read_u8(spec + FIGURE_SPEC_GEARS);
    // In gear 0 and the top gear the huge limit keeps the upshift cue off at ordinary engine
    // speeds; the low default below does the same for the downshift in gears under 2.
    int32_t limit = f.gear != 0 && f.gear != top ? sim_engine_rev_limit(car) : FIGURE_NO_LIMIT;
    int32_t lower = FIGURE_NO_LOWER;
    if (f.gear >= 2) {
        // Two bytes a gear, indexed by the gear number: gear 3 reads at 608 + 6. For control kind
        // 1 the value is scaled in 128ths, so 64 halves it.
        lower = guest_read_u16(spec + FIGURE_SPEC_LOWER_RPM + 2u * (uint32_t)f.gear);
        if (guest_get(car, CAR_CONTROL_KIND) == 1)
            lower = lower * guest_read_u8(spec + FIGURE_SPEC_RPM_SCALE) / 128;
    }
    // With a limit of 7000, first gear cues above 6000 on a light pedal, the others above 6700 on
    // a pedal beyond about 0.7.
    if (f.gear == 1)
        f.upshift_cue = rpm > limit - 1000 && f.accelerator > 0.19999999f;
    else
        f.upshift_cue = rpm > limit - 300 && f.accelerator > 0.69999999f;
    float a = guest_read_f32(car + FIGURE_SPEED_A), b = guest_read_f32(car + FIGURE_SPEED_B);
    float speed = a < b ? a : b;
    int32_t g = native_float ? sim_engine_gear_for_speed_nf(car, speed) : sim_engine_gear_for_speed(car, speed);
    // With a lower rpm of 4000 the cue comes below 3000 if the gear already suits the speed; if
    // not, below 4000 on the accelerator, 4500 coasting and 5000 braking.
    if (g == f.gear) {
        f.downshift = rpm < lower - 1000;
    } else if (f.accelerator > 0) {
        f.downshift = rpm < lower;
    } else if (f.brake == 0) {
        f.downshift = rpm < lower + 500;
    } else {
        f.downshift = rpm < lower + 1000;
        f.downshift_soon = g >= 1 && g < f.gear;
    }
    return f;
}

} // namespace

void race_update_driver_figures(RaceContext *c)
{
    if (!c || !c->session)
        return;
    fenv_t saved;
    fegetenv(&saved);
    guest_fpu_round_to_zero();
    // Slot 0 comes before the opponents, hence the <=; slots without a car are skipped.
    for (int32_t i = 0; i <= c->opponent_slots && i < RACE_OFFICIAL_MAX; i++) {
        uint32_t car = race_session_car_address(c->session, i);
        if (!car)
            continue;
        RaceDriverFigure f = figure_of(car, c->native_float);
        uint32_t words[4];
        for (uint32_t k = 0; k < 4; k++)
            words[k] = guest_read_u32(car + FIGURE_WORDS + 4u * k);
        race_view_set_driver_controls(c->view, i, words, &f);
    }
    fesetenv(&saved);
}
