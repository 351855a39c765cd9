/*
 * figure_anim.cpp: the driver animation: each frame the car's driving
 * state becomes the seated pose's controls. The hands turn with the
 * steering wheel and re-grip it, one hand reaches for the gear lever and
 * moves it through the gate when the gear changes, the feet follow the
 * pedals; on handlebars the hands stay on the bar and the rider leans.
 */
#include "models/driver/driver_local.h"

#include "platform/host/host.h"

// Sorts the seat into the kind that anim_update switches on: 0 and 5 use the wheel grips, 3 and 4
// the bar grips, 2 no hands. A null seat also gives 0, so the result cannot stand in for a null
// check.
int figure_anim_kind(const Car4Header *seat)
{
    if (!seat)
        return 0;
    if (seat->car_tag[2] == 15)
        return 2;
    // Posture 1 shares kind 0's path. What sets it apart is read again through figure_seat_posture
    // in steer and step_wheel_grips.
    int32_t posture = figure_seat_posture(seat);
    return posture == 1 ? 0 : posture;
}

int figure_anim_init(DriverAnimation *out, const Car4Header *seat, const GearboxLayout *gearbox, uint32_t gear)
{
    if (!out || !seat || !gearbox || gear > 16 || gearbox->kind > 4)
        return 0;
    // Built in a local and copied out last, so a refused seat or gearbox leaves the caller's
    // record untouched.
    DriverAnimation a;
    memset(&a, 0, sizeof a);
    if (!figure_make_pose_controls(seat, &a.controls))
        return 0;
    float *c = a.controls.slot;
    a.gearbox = *gearbox;
    // The lever starts in the given gear's gate with lever_gear to match, so a first step with the
    // same gear sees no change and starts no shift.
    a.lever_gear = (int32_t)gear;
    float gate[2];
    figure_gear_gate(gearbox, (int32_t)gear, gate);
    a.lever.x = gate[0];
    a.lever.y = gate[1];
    HandGrip *grips[2] = {&a.left_grip, &a.right_grip};
    for (int side = 0; side < 2; side++) {
        HandGrip *g = grips[side];
        g->current = g->target = g->working = c[POSE_LEFT_RIM_ANGLE + side];
        g->release = c[POSE_LEFT_RELEASE + side];
    }
    // Kept because kind 5 works out the right hand's angle from this rest value each frame instead
    // of stepping a grip.
    a.rest_right_angle = c[POSE_RIGHT_RIM_ANGLE];
    c[POSE_LEVER_X] = gate[0];
    c[POSE_LEVER_Y] = gate[1];
    a.initialised = 1;
    *out = a;
    return 1;
}

/* The step's view of the frame. */
typedef struct AnimFrame {
    const Car4Header *seat;
    const DriverInputs *in;
    // Above 0 and at most 0.1, as figure_anim_step checks; steer divides by it.
    float dt;
    float angle, delta, rate; /* steering: the new angle, its change, the mean rate */
} AnimFrame;

// Two gears can share one gate position. Comparing positions instead of gear numbers keeps the
// hand from reaching for a lever that would not move.
static int gates_differ(const GearboxLayout *gearbox, int32_t a, int32_t b)
{
    float ga[2], gb[2];
    figure_gear_gate(gearbox, a, ga);
    figure_gear_gate(gearbox, b, gb);
    return ga[0] != gb[0] || ga[1] != gb[1];
}

/* One spring of the lever hand toward target. */
static void lever_spring(float *value, float *velocity, float target, float limit, float dt)
{
    *velocity = ((target - *value) * 1520.0f - *velocity * 80.0f) * dt + *velocity;
    *value += *velocity * dt;
    // At the stop the velocity is dropped as well; otherwise the spring would keep pushing against
    // the limit and come back late.
    if (*value < -limit || *value > limit) {
        *value = pose_clamp(*value, -limit, limit);
        *velocity = 0.0f;
    }
}

/* The gear shift of a car with a steering wheel. */
static int gear_shift(DriverAnimation *a, const AnimFrame *fr, int shifting_side)
{
    const DriverInputs *in = fr->in;
    float *c = a->controls.slot;
    // Shift progress: 0 is the hand on the rim, 0.5 the hand at the lever, 1 back on the rim. The
    // first half is the way out, the second the way back.
    float p = c[POSE_SHIFT_PROGRESS], dt = fr->dt;
    int32_t gear = (int32_t)in->gear;
    // A wish to shift, before the gear itself changes, moves the hand only with gearbox kind 1 and
    // once steer_recent has run out. A real gear change, differs, has no such conditions.
    int wanted = (in->shift_up_wanted || in->shift_down_wanted || in->shift_extra) && a->steer_recent <= 0.0f &&
                 !in->shift_block && a->gearbox.kind == 1;
    int differs = gear != a->lever_gear;
    float target_pull = 0.0f, target_sway = 0.0f;
    const HandGrip *hand = shifting_side ? &a->right_grip : &a->left_grip;
    /* the way back is quicker when the hand left the rim far round */
    float back = pose_clamp(fabsf(hand->current) * 0.095492944f + 0.49999994f, 0.5f, 0.79999995f);

    // States: 0 rest; 1 and 2 set up the way out; 3 and 4 travel out for a wish or a real change;
    // 5 waits at the lever; 6 moves it; 7 holds; 8 sets up the way back; 9 travels back. A case
    // that leaves done at 0 runs the next state in the same frame, so 1 and 2 never last beyond a
    // step.
    for (int done = 0; !done;) {
        int32_t state = a->shift_state;
        // A new gear or wish during the hold or the way back turns the hand round at once instead
        // of letting it finish the trip.
        if ((state == 7 || state == 9) && (differs || wanted)) {
            /* the hold state keeps its timer in the lever's wait */
            if (state == 7)
                a->lever.wait = 0.0f;
            a->shift_state = differs ? 2 : 1;
            continue;
        }
        switch (state) {
        case 0:
            a->shift_speed = 0.0f;
            // A change between gears that share a gate starts no reach by itself, and lever_gear
            // keeps the old gear.
            if (differs && gates_differ(&a->gearbox, gear, a->lever_gear)) {
                a->shift_state = 2;
                p = 0.0f;
                continue;
            }
            if (!gates_differ(&a->gearbox, gear, a->lever_gear) && wanted) {
                a->shift_state = 1;
                continue;
            }
            p = 0.0f;
            done = 1;
            break;
        case 1:
        case 2:
            // Mirrors a return into the same place on the way out: p 0.7 becomes 0.3, so the hand
            // does not jump. The clamp covers a p that stepped past 1.
            if (p > 0.5f)
                p = pose_clamp(1.0f - p, 0.0f, 1.0f);
            a->shift_state = state == 1 ? 3 : 4;
            break;
        case 3:
        case 4:
            if (differs || wanted) {
                a->shift_speed = pose_bell(2.0f * p, state == 3 ? 1.0f : 2.5f);
                // The last step may overshoot, so p is set back to exactly 0.5 with zero speed and
                // stays there until state 7 sets a speed again.
                if (p >= 0.5f) {
                    a->shift_speed = 0.0f;
                    p = 0.5f;
                    a->shift_state = differs ? 6 : 5;
                }
            } else {
                // The wish or the change was withdrawn on the way, so the hand turns back without
                // touching the lever.
                a->shift_state = 8;
            }
            done = 1;
            break;
        case 5:
            if (!differs && !wanted) {
                a->shift_state = 8;
            } else {
                // Steps a copy, so the waiting hand gets its pull and sway while the real lever
                // stays where it is.
                ShiftLever trial = a->lever;
                if (figure_lever_step(&trial, &a->gearbox, in->gear, dt) < 0)
                    return 0;
                target_pull = trial.pull;
                target_sway = trial.sway;
                if (differs)
                    a->shift_state = 6;
            }
            done = 1;
            break;
        case 6: {
            int arrived = figure_lever_step(&a->lever, &a->gearbox, in->gear, dt);
            if (arrived < 0)
                return 0;
            target_pull = a->lever.pull;
            target_sway = a->lever.sway;
            if (arrived) {
                // Updated only on arrival: until then differs stays true, and state 6 is not left
                // before the lever is in its gate.
                a->lever_gear = gear;
                a->shift_state = 7;
                a->lever.wait = 0.0f;
            }
            done = 1;
            break;
        }
        case 7:
            // Maps the second half of p onto 0..1, as state 9 does: 0.5 gives 0 and 1 gives 1.
            a->shift_speed = pose_bell(2.0f * p - 1.0f, back);
            a->lever.wait += dt;
            if (a->lever.wait >= 0.5f) {
                a->lever.wait = 0.0f;
                a->shift_state = 8;
            }
            done = 1;
            break;
        case 8:
            // The reverse mirror, for a reach given up early: p 0.3 becomes 0.7, the same place on
            // the way back.
            if (p < 0.5f)
                p = pose_clamp(1.0f - p, 0.0f, 1.0f);
            a->shift_speed = 0.0f;
            a->shift_state = 9;
            done = 1;
            break;
        case 9:
            a->shift_speed = pose_bell(2.0f * p - 1.0f, back);
            if (p >= 1.0f) {
                a->shift_speed = 0.0f;
                a->shift_state = 0;
                p = 0.0f;
            }
            done = 1;
            break;
        default:
            return 0;
        }
    }
    // The speed is applied after the state is settled, so p can end a frame slightly past 0.5 or
    // 1; states 3, 4 and 9 correct that in the next frame.
    p += dt * a->shift_speed;
    c[POSE_SHIFT_PROGRESS] = p;
    c[POSE_LEVER_X] = a->lever.x;
    c[POSE_LEVER_Y] = a->lever.y;
    lever_spring(&a->pull, &a->pull_velocity, target_pull, POSE_QUARTER_PI, dt);
    lever_spring(&a->sway, &a->sway_velocity, target_sway, 0.034906585f, dt);
    c[POSE_LEVER_PULL] = a->pull;
    c[POSE_LEVER_SWAY] = a->sway;

    /* the clutch is pressed while the hand is at the lever */
    float clutch;
    // Without a block the clutch ramps over the first and last fifth of the travel: p 0.1 gives
    // 0.5, p 0.5 gives 1 and p 0.9 gives 0.5. A p past 1 falls to the last branch and gives 0.
    if (in->shift_block)
        clutch = 1.0f;
    else if (p >= 0.0f && p <= 0.19999999f)
        clutch = 5.0f * p;
    else if (p > 0.19999999f && p <= 0.79999995f)
        clutch = 1.0f;
    else if (p > 0.79999995f && p <= 1.0f)
        clutch = 1.0f - 5.0f * (p - 0.79999995f);
    else
        clutch = 0.0f;
    // Limits how fast the clutch follows: with dt 0.02 it moves at most 0.1 a frame, so a full
    // press takes about ten frames. The fminf and fmaxf stop it at the wanted value.
    float step = 5.0f * dt, now = c[POSE_CLUTCH];
    c[POSE_CLUTCH] = clutch > now ? fminf(now + step, clutch) : fmaxf(now - step, clutch);
    return 1;
}

/* A spring of the hand lever toward target (posture kind 5); its velocity
 * lives in the lever-pull spring's, which kind 5 has no use for. */
static void hand_lever_spring(DriverAnimation *a, float *b, float target, float dt)
{
    // Damping 20 is twice the square root of stiffness 100, which is critical damping: the lever
    // settles without swinging. The new velocity is used for the move that follows.
    a->pull_velocity = ((target - *b) * 100.0f - a->pull_velocity * 20.0f) * dt + a->pull_velocity;
    *b += a->pull_velocity * dt;
}

/* The lean spring of handlebar vehicles. */
static void lean_spring(DriverAnimation *a, float target, float stiffness, float damping, float dt)
{
    // The lean shares the lever's y slot, since the kinds that lean do not run gear_shift. Both
    // callers' stiffness and damping pairs, 100 with 20 and 16 with 8, are critically damped.
    float *lean = &a->controls.slot[POSE_LEVER_Y];
    a->lean_velocity = pose_clamp(((target - *lean) * stiffness - a->lean_velocity * damping) * dt + a->lean_velocity,
                                  -POSE_HALF_PI, POSE_HALF_PI);
    *lean += a->lean_velocity * dt;
}

/* Posture kind 5's hand lever, pulled with the clutch. */
static int hand_lever(DriverAnimation *a, const AnimFrame *fr)
{
    // States 0, 3, 6 and 9 are rest, pulling, held and letting go. They live in shift_state but
    // have nothing to do with gear_shift's meanings. Once started, a pull runs to the end even if
    // the clutch is let go.
    float *c = a->controls.slot;
    float b = c[POSE_HAND_LEVER], clutch = fr->in->clutch, dt = fr->dt;
    switch (a->shift_state) {
    case 0:
        b = 0.0f;
        if (clutch > 0.75f)
            a->shift_state = 3;
        break;
    case 3:
        // The target lies beyond the end at 1, so the spring crosses it in finite time instead of
        // creeping up to it; letting go aims at -0.5 for the same reason.
        hand_lever_spring(a, &b, 1.5f, dt);
        if (b >= 1.0f) {
            b = 1.0f;
            a->pull_velocity = 0.0f;
            a->shift_state = 6;
        }
        break;
    case 6:
        // Clutch 1 gives a lean target of -0.5235987 and 0.75 gives 0. Below 0.75 the target turns
        // positive, which carries the lean past 0 and ends this state.
        lean_spring(a, (clutch - 0.75f) * 4.0f * -0.5235987f, 16.0f, 8.0f, dt);
        if (c[POSE_LEVER_Y] > 0.0f) {
            c[POSE_LEVER_Y] = 0.0f;
            a->lean_velocity = 0.0f;
            a->shift_state = 9;
        }
        break;
    case 9:
        hand_lever_spring(a, &b, -0.5f, dt);
        if (b < 0.0f) {
            b = 0.0f;
            a->shift_state = 0;
        }
        break;
    default:
        return 0;
    }
    // Zero progress also keeps wheel_weight from reading this function's states as those of a gear
    // shift.
    c[POSE_SHIFT_PROGRESS] = c[POSE_LEVER_X] = c[POSE_CLUTCH] = 0.0f;
    c[POSE_HAND_LEVER] = b;
    if (b >= 1.0f) {
        float k = c[POSE_LEVER_Y] / -0.5235987f;
        c[POSE_RIGHT_UPPER_ARM_TURN] = -1.0471973f * k - (1.0f - k) * POSE_HALF_PI;
    } else {
        c[POSE_RIGHT_UPPER_ARM_TURN] = -1.0471973f * b;
    }
    return 1;
}

/* A grip's results into the controls. */
static void grip_to_controls(float *c, const HandGrip *g, int side)
{
    // Adding side to the left slot relies on each right-hand slot directly following its left one
    // in the control order.
    c[POSE_LEFT_RIM_ANGLE + side] = g->current;
    c[POSE_LEFT_TARGET_ANGLE + side] = g->target;
    c[POSE_LEFT_RELEASE + side] = g->release;
    c[POSE_LEFT_GRIP_OFFSET + side] = g->offset;
    c[POSE_LEFT_LIFT + side] = g->lift;
}

/* Both hands on the steering wheel: the left first, taking the right's
 * angles as they are, then the right with the left's new ones. */
static int step_wheel_grips(DriverAnimation *a, const AnimFrame *fr, int left_only)
{
    // Every posture but 1 passes the reach limit on to the grip step.
    int limited = figure_seat_posture(fr->seat) != 1;
    HandGrip *left = &a->left_grip, *right = &a->right_grip;
    const float right_angles[3] = {right->current, right->target, right->release};
    if (!figure_grip_wheel_step(left, 0, limited, right_angles, &right->state, fr->angle, fr->delta, fr->dt, fr->rate))
        return 0;
    if (left_only)
        return 1;
    const float left_angles[3] = {left->current, left->target, left->release};
    return figure_grip_wheel_step(right, 1, limited, left_angles, &left->state, fr->angle, fr->delta, fr->dt,
                                  fr->rate);
}

static int step_bar_grips(DriverAnimation *a, const AnimFrame *fr, int32_t kind)
{
    // Each hand is handed the other's state by pointer, and a failure on the left skips the right.
    return figure_grip_bar_step(&a->left_grip, 0, kind, &a->right_grip.state, fr->angle, fr->delta, fr->dt,
                                fr->rate) &&
           figure_grip_bar_step(&a->right_grip, 1, kind, &a->left_grip.state, fr->angle, fr->delta, fr->dt,
                                fr->rate);
}

/* The hand-on-wheel weight of one side. */
static float wheel_weight(float v, uint32_t grip_state, int32_t shift_state, float p, float dt)
{
    // Both move by 5 times dt, 0.1 a frame at dt 0.02. They may overshoot, and the final clamp
    // brings the weight back into 0..1.
    float raise = v < 1.0f ? v + 5.0f * dt : v, lower = v > 0.0f ? v - 5.0f * dt : v;
    float rule = grip_state >= 1 && grip_state <= 8 ? lower : grip_state == 0 ? raise : v;
    // During a shift these rules override the grip's: on the way out the weight falls until it is
    // no higher than 0.25, at the lever it rises, and on the way back it falls until p reaches
    // 0.95. From there the grip state decides again.
    if (p > 0.0f) {
        if (shift_state == 3 || shift_state == 4)
            rule = v > 0.25f ? lower : v;
        else if (shift_state >= 5 && shift_state <= 7)
            rule = raise;
        else if ((shift_state == 8 || shift_state == 9) && p < 0.95f)
            rule = lower;
    }
    return pose_clamp(rule, 0.0f, 1.0f);
}

/* The steering angle and its rate for the frame. */
static void steer(DriverAnimation *a, AnimFrame *fr, int kind)
{
    const DriverInputs *in = fr->in;
    float *c = a->controls.slot;
    float previous = c[POSE_STEER], rate, angle;
    if (kind < 3) {
        // The wheel is followed directly: up to a quarter turn each way for posture 1, else 480
        // degrees.
        float limit = figure_seat_posture(fr->seat) == 1 ? POSE_HALF_PI : 8.3775797f;
        angle = pose_clamp(in->steering, -limit, limit);
        rate = (angle - previous) / fr->dt;
    } else {
        float k = kind == 3 ? 540.0f : 135.0f, L = kind == 3 ? POSE_PI : 2.3561943f;
        float wanted = pose_clamp(k * -in->bar_steer / 30.0f, -L, L);
        // Bars follow through a critically damped spring. Last frame's rate serves as its
        // velocity, so this must be read before the history is shifted below.
        rate = pose_clamp(((wanted - previous) * 400.0f - a->rate_history[0] * 40.0f) * fr->dt + a->rate_history[0],
                          -31.415924f, 31.415924f);
        angle = rate * fr->dt + previous;
    }
    c[POSE_STEER] = angle;
    for (int i = 3; i > 0; i--)
        a->rate_history[i] = a->rate_history[i - 1];
    a->rate_history[0] = rate;
    fr->angle = angle;
    fr->delta = angle - previous;
    // The mean of four frames evens out the rate the grips see, while delta stays this frame's own
    // change.
    fr->rate = (a->rate_history[0] + a->rate_history[1] + a->rate_history[2] + a->rate_history[3]) / 4.0f;
    if (a->steer_recent > 0.0f)
        a->steer_recent -= fr->dt * 0.25f;
    // Stays at 1 while the angle is beyond 18 degrees, then runs down over a total dt of 4. Until
    // it reaches zero, gear_shift ignores mere wishes to shift.
    if (fabsf(previous) > 0.3141592f)
        a->steer_recent = 1.0f;
}

static int anim_update(DriverAnimation *a, const Car4Header *seat, const DriverInputs *in)
{
    float *c = a->controls.slot;
    int kind = figure_anim_kind(seat);
    AnimFrame fr = {seat, in, in->dt, 0.0f, 0.0f, 0.0f};
    // Must come first: it fills the angle, delta and rate the grips use and updates steer_recent
    // for gear_shift.
    steer(a, &fr, kind);
    c[POSE_THROTTLE] = pose_clamp(in->throttle, 0.0f, 1.0f);
    c[POSE_BRAKE] = pose_clamp(in->brake, 0.0f, 1.0f);
    // 1 picks the right hand for the lever, 0 the left; equal values give the left.
    int shifting_side = seat->figures[19] > seat->figures[0];

    switch (kind) {
    case 0:
        // The shift runs before the grips, so its return speed uses the hand angle left by the
        // previous frame.
        if ((a->gearbox.kind == 1 || a->gearbox.kind == 4) && !gear_shift(a, &fr, shifting_side))
            return 0;
        if (!step_wheel_grips(a, &fr, 0))
            return 0;
        break;
    case 4:
        // Throttle wins over brake when both are pressed; with neither, the lean springs back to
        // 0.
        lean_spring(a, in->throttle > 0.0f ? 0.5235987f : in->brake > 0.0f ? -0.08726645f : 0.0f, 100.0f, 20.0f,
                    fr.dt);
        c[POSE_SHIFT_PROGRESS] = 0.5f;
        c[POSE_LEVER_X] = c[POSE_CLUTCH] = 0.0f;
        if (!step_bar_grips(a, &fr, kind))
            return 0;
        break;
    case 3:
        if (!step_bar_grips(a, &fr, kind))
            return 0;
        break;
    case 5:
        if (!hand_lever(a, &fr) || !step_wheel_grips(a, &fr, 1))
            return 0;
        break;
    default: /* 2: no hands */
        break;
    }
    // Without hands the grips were not stepped, so the hand slots keep their earlier values.
    if (kind != 2) {
        grip_to_controls(c, &a->left_grip, 0);
        if (kind != 5)
            grip_to_controls(c, &a->right_grip, 1);
    }
    if (kind == 5) {
        c[POSE_RIGHT_RELEASE] = 0.0f;
        // The right hand follows the lean: at a lean of -0.5235987 it sits about 0.654 past its
        // rest angle.
        c[POSE_RIGHT_TARGET_ANGLE] = c[POSE_RIGHT_RIM_ANGLE] = a->rest_right_angle - c[POSE_LEVER_Y] + 0.13089967f;
    }

    float p = c[POSE_SHIFT_PROGRESS];
    const HandGrip *grips[2] = {&a->left_grip, &a->right_grip};
    for (int side = 0; side < 2; side++) {
        // The other hand gets state 0, which matches none of the shift rules, so its grip alone
        // decides although p is shared.
        int32_t state = side == shifting_side ? a->shift_state : 0;
        c[POSE_LEFT_ON_WHEEL + side] = wheel_weight(c[POSE_LEFT_ON_WHEEL + side], grips[side]->state, state, p, fr.dt);
    }
    // Has to follow the loop, which would otherwise let the unstepped right grip decide the
    // weight.
    if (kind == 5)
        c[POSE_RIGHT_ON_WHEEL] = 1.0f;
    return 1;
}

// Springs and grips feed on their own last values, so one NaN would spread through later frames. A
// new float in the record needs adding to these lists to be covered.
static int record_finite(const DriverAnimation *a)
{
    const float v[] = {a->shift_speed, a->pull, a->sway, a->pull_velocity, a->sway_velocity, a->steer_recent,
                       a->rest_right_angle, a->lean_velocity};
    const float g[] = {a->left_grip.current, a->left_grip.target, a->left_grip.release, a->left_grip.working,
                       a->left_grip.offset, a->left_grip.lift, a->left_grip.span, a->right_grip.current,
                       a->right_grip.target, a->right_grip.release, a->right_grip.working, a->right_grip.offset,
                       a->right_grip.lift, a->right_grip.span};
    const float l[] = {a->lever.x, a->lever.y, a->lever.vx, a->lever.vy, a->lever.wait, a->lever.pull, a->lever.sway};
    return all_finite(a->controls.slot, POSE_CONTROL_SLOTS) && all_finite(a->rate_history, 4) &&
           all_finite(v, (int)(sizeof v / sizeof v[0])) && all_finite(g, (int)(sizeof g / sizeof g[0])) &&
           all_finite(l, (int)(sizeof l / sizeof l[0]));
}

int figure_anim_step(DriverAnimation *anim, const Car4Header *seat, const DriverInputs *inputs)
{
    if (!anim || !seat || !inputs || anim->initialised != 1 || inputs->gear > 16)
        return 0;
    const float values[6] = {inputs->dt, inputs->steering, inputs->bar_steer,
                             inputs->throttle, inputs->brake, inputs->clutch};
    if (!all_finite(values, 6) || !(inputs->dt > 0.0f && inputs->dt <= 0.1f))
        return 0;
    int saved;
    if (!plat_fpu_round_zero_checked(&saved))
        return 0;
    // The step works on a copy that replaces the record only on success, so a failed frame leaves
    // the animation as it was.
    DriverAnimation a = *anim;
    int ok = anim_update(&a, seat, inputs) && record_finite(&a);
    // The restore stands first in the condition so that the caller's rounding mode comes back even
    // when the update failed.
    if (!plat_fpu_restore_checked(saved) || !ok)
        return 0;
    *anim = a;
    return 1;
}
