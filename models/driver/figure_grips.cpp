/*
 * figure_grips.cpp: the driver animation's three small trackers: a hand on
 * the steering-wheel rim (holding, letting go and re-gripping further
 * round, moving aside for the other hand), a hand on a handlebar, and the
 * gear lever moving through its gate. Each step checks its inputs, runs
 * under round toward zero on a copy and commits only finite results.
 */
#include "models/driver/driver_local.h"

#include "platform/host/host.h"

void figure_gear_gate(const GearboxLayout *gearbox, int32_t gear, float out[2])
{
    out[0] = out[1] = 0.0f;
    if (gearbox->kind == 4) {
        out[1] = gear <= 0 ? 1.0f : -1.0f;
    } else if (gearbox->kind == 1) {
        /* the gearbox words come from guest memory: no overflow on a wild one */
        int64_t c = gear < gearbox->top_gear ? gear : gearbox->top_gear;
        c = c <= 0 ? (int64_t)gearbox->reverse_slot : c + gearbox->first_slot_offset - 1;
        int64_t column = c <= 0 ? c / 2 - 2 : (c - 1) / 2 - 1;
        out[0] = (float)column * 0.5f;
        out[1] = c % 2 != 0 ? 1.0f : -1.0f;
    }
}

static int grip_finite(const HandGrip *g)
{
    const float v[7] = {g->current, g->target, g->release, g->working, g->offset, g->lift, g->span};
    return all_finite(v, 7);
}

/* The other hand is sliding or lifting: this one does not start a move. */
static int other_busy(uint32_t state)
{
    return state == 2 || state == 3 || state == 5 || state == 6;
}

/* The speed of a hand's move on the rim. */
static float move_speed(float steer_rate)
{
    return pose_clamp(fabsf(steer_rate) * 1.0999999f, 14.0499f, 28.0998f);
}

/* working toward target by step; 1 on reaching or passing it. */
static int approach(float *working, float target, float step)
{
    if (*working < target) {
        *working += step;
        return *working >= target;
    }
    *working -= step;
    return *working <= target;
}

/* A move of a rim grip in state 2, 3, 5, 6 or 8. */
static void wheel_move(HandGrip *g, uint32_t *other_state, float dt, float steer_rate)
{
    float f = pose_clamp(fabsf(g->target - g->working) / g->span, 0.0f, 1.0f);
    float arc = 2.0f * f - 1.0f;
    float lift = 0.099999994f * (1.0f - arc * arc);
    if (g->state == 3)
        lift *= 0.099999994f;
    else if (g->state == 6)
        lift = 0.0f;
    g->lift = lift;
    if (approach(&g->working, g->target, pose_bell(f, move_speed(steer_rate)) * dt)) {
        uint32_t ended = g->state;
        g->working = g->current = g->target;
        g->lift = g->release = 0.0f;
        g->state = 0;
        if (ended == 2 || ended == 3)
            *other_state = 4;
        return;
    }
    if (g->state == 3 || g->state == 6)
        g->release = 1.0f - pose_clamp(fabsf(g->target - g->working) / g->span, 0.0f, 1.0f);
    else
        g->current = g->working;
}

/* A decided move from the current angle; too short a move is none. */
static void start_move(HandGrip *g, uint32_t state, float shortest)
{
    g->state = state;
    g->span = fabsf(g->target - g->current);
    if (g->span < shortest)
        g->state = 0;
    g->working = g->current;
}

int figure_grip_wheel_step(HandGrip *grip, uint32_t side, int reach_limited, const float other_grip[3],
                           uint32_t *other_state, float steer_angle, float steer_delta, float dt, float steer_rate)
{
    if (!grip || !other_grip || !other_state || side > 1 || grip->state > 8 || *other_state > 8 ||
        !grip_finite(grip) || !all_finite(other_grip, 3) || !isfinite(steer_angle) || !isfinite(steer_delta) ||
        !isfinite(steer_rate) || !isfinite(dt) || !(dt > 0.0f && dt <= 0.1f))
        return 0;
    uint32_t s = grip->state;
    if ((s == 2 || s == 3 || s == 5 || s == 6 || s == 8) && !(grip->span > 0.0f))
        return 0;
    int saved;
    if (!plat_fpu_round_zero_checked(&saved))
        return 0;
    HandGrip g = *grip;
    uint32_t other = *other_state;
    float o0 = other_grip[0], o1 = other_grip[1], o2 = other_grip[2];
    int right = side == 1;

    /* how far round the hand may hold before it lets go */
    float lo = right ? -2.8274331f : -2.9845128f, hi = right ? 2.9845128f : 2.8274331f;
    float g_rate = fabsf(steer_rate) * 0.099999994f;
    if (other != 2) {
        lo += g_rate;
        hi -= g_rate;
    }
    lo = fminf(lo, -2.3561943f);
    hi = fmaxf(hi, 2.3561943f);

    int ok = 1;
    for (int decisions = 0, done = 0; !done && ok;) {
        switch (g.state) {
        case 0:
            g.working += steer_delta;
            if (reach_limited && (g.working < lo || g.working > hi)) {
                g.working = pose_clamp(g.working, lo, hi);
                g.state = 1;
            }
            g.current = g.target = g.working;
            g.release = 0.0f;
            done = 1;
            break;
        case 1:
        case 4:
        case 7:
            if (++decisions > 2) {
                ok = 0;
                break;
            }
            if (g.state == 7) {
                g.target = right ? 1.0995573f : -1.0995573f;
                start_move(&g, 8, 0.1570796f);
            } else if (other_busy(other)) {
                g.state = 0;
            } else if (g.state == 1) {
                /* slow turns re-grip on the same side, the fastest spins
                 * reach over to the other */
                float rate = fabsf(steer_rate), t;
                float same = g.current >= 0.0f ? 1.0f : -1.0f;
                if (g_rate < POSE_PI)
                    t = same * pose_clamp(1.6057025f - 0.11111116f * rate, 0.31415921f, POSE_HALF_PI);
                else
                    t = -same * pose_clamp(0.066666655f * rate - 0.20943947f, 0.31415921f, 1.0995573f);
                g.target = t;
                start_move(&g, (right ? o0 > t : t > o0) ? 2 : 3, 0.3141592f);
            } else {
                float t = pose_clamp((1.0f - o2) * o0 + o1 * o2 + (right ? 1.8849553f : -1.8849553f), -2.5132737f,
                                     2.5132737f);
                t = right ? fmaxf(t, 1.178097f) : fminf(t, -1.178097f);
                g.target = t;
                start_move(&g, (right ? t < o0 : t > o0) ? 5 : 6, 0.3141592f);
            }
            break;
        case 8:
            if (other == 2) {
                g.state = 0;
                other = 4;
                done = 1;
                break;
            }
            wheel_move(&g, &other, dt, steer_rate);
            done = 1;
            break;
        default:
            wheel_move(&g, &other, dt, steer_rate);
            done = 1;
            break;
        }
    }
    ok = ok && grip_finite(&g);
    if (!plat_fpu_restore_checked(saved) || !ok)
        return 0;
    *grip = g;
    *other_state = other;
    return 1;
}

/* The handlebar angle a hand re-grips at: the first of the bar's four
 * quarter positions round the steering angle inside [lo, hi]. */
static int bar_regrip_angle(float steer_angle, float lo, float hi, float *out)
{
    for (int k = 0; k < 4; k++) {
        float a = wrap_angle(steer_angle - 2.3561943f + (float)k * POSE_HALF_PI, POSE_PI);
        if (a >= lo && a <= hi) {
            *out = a;
            return 1;
        }
    }
    return 0;
}

int figure_grip_bar_step(HandGrip *grip, uint32_t side, int32_t kind, uint32_t *other_state, float steer_angle,
                         float steer_delta, float dt, float steer_rate)
{
    if (!grip || !other_state || side > 1 || (kind != 3 && kind != 4) || grip->state > 2 || !grip_finite(grip) ||
        !isfinite(steer_angle) || !isfinite(steer_delta) || !isfinite(steer_rate) || !isfinite(dt) ||
        !(dt > 0.0f && dt <= 0.1f))
        return 0;
    int saved;
    if (!plat_fpu_round_zero_checked(&saved))
        return 0;
    HandGrip g = *grip;
    uint32_t other = *other_state;
    if (kind == 4) {
        /* the hands stay on the bar */
        g.state = 0;
        g.release = g.offset = 0.0f;
        g.working += steer_delta;
        g.current = g.target = g.working;
    } else {
        int right = side == 1;
        float e = (!right && steer_delta >= 0.0f) || (right && steer_delta < 0.0f) ? 0.3490658f : 0.0f;
        float l = right ? 0.6108652f : -2.5307271f, m = right ? 2.5307271f : -0.6108652f;
        if (g.state == 0) {
            g.working += steer_delta;
            int low = g.working <= l - e && (steer_delta < 0.0f || other == 0);
            int high = g.working >= m + e && (steer_delta > 0.0f || other == 0);
            if (low || high)
                g.state = 1;
            g.current = g.target = g.working;
            g.release = 0.0f;
        } else if (g.state == 1) {
            g.state = other_busy(other) ? 0 : 2;
        } else {
            float target;
            if (bar_regrip_angle(steer_angle, l, m, &target) || bar_regrip_angle(steer_angle, l - e, m + e, &target)) {
                g.target = target;
                /* the hand travels with its working angle */
                if (approach(&g.working, target, move_speed(steer_rate) * dt)) {
                    g.current = g.working = target;
                    g.lift = g.release = 0.0f;
                    other = 0;
                    g.state = 0;
                } else {
                    g.current = g.working;
                }
            }
        }
    }
    int ok = grip_finite(&g);
    if (!plat_fpu_restore_checked(saved) || !ok)
        return 0;
    *grip = g;
    *other_state = other;
    return 1;
}

static int lever_finite(const ShiftLever *l)
{
    const float v[7] = {l->x, l->y, l->vx, l->vy, l->wait, l->pull, l->sway};
    return all_finite(v, 7);
}

static float sign_of(float v)
{
    return v > 0.0f ? 1.0f : v < 0.0f ? -1.0f : 0.0f;
}

/* One step of the lever toward (tx, ty). */
static int lever_update(ShiftLever *l, float tx, float ty, float dt)
{
    l->pull = l->sway = 0.0f;
    if (l->x == tx)
        l->pull = ty > l->y ? -POSE_QUARTER_PI : ty < l->y ? POSE_QUARTER_PI : 0.0f;
    else if (l->y != 0.0f)
        l->pull = l->y > 0.0f ? POSE_QUARTER_PI : -POSE_QUARTER_PI;
    else
        l->sway = tx > l->x ? -0.034906585f : 0.034906585f;
    if (l->x == tx && l->y == ty) {
        l->wait = 0.0f;
        return 1;
    }
    /* the hand needs 1/6 s on the lever before it moves it */
    if (l->wait < 1.0f) {
        l->wait += 6.0f * dt;
        return 0;
    }
    float t = ty;
    if (l->x != tx) {
        if (l->y == 0.0f) {
            float h = sign_of(tx - l->x);
            l->vx = pose_clamp(l->vx + h * 30.0f * dt, -15.0f, 15.0f);
            l->x += l->vx * dt;
            if (h > 0.0f ? l->x >= tx : l->x <= tx) {
                l->x = tx;
                l->vx = 0.0f;
            } else if (l->x < -2.0f || l->x > 2.0f) {
                l->x = pose_clamp(l->x, -2.0f, 2.0f);
                l->vx = 0.0f;
            }
            return 0;
        }
        /* back to the cross lane first */
        t = 0.0f;
    }
    float h = sign_of(t - l->y);
    float drag = fabsf(l->y) >= 0.75f ? 3.0f : 0.0f;
    l->vy = pose_clamp((h * 60.0f - drag * l->vy) * dt + l->vy, -30.0f, 30.0f);
    l->y += l->vy * dt;
    if (h > 0.0f ? l->y >= t : l->y <= t) {
        l->y = t;
        l->vy = 0.0f;
        if (l->x == tx) {
            l->wait = 0.0f;
            return 1;
        }
    } else if (l->y < -1.0f || l->y > 1.0f) {
        l->y = pose_clamp(l->y, -1.0f, 1.0f);
        l->vy = 0.0f;
    }
    return 0;
}

int figure_lever_step(ShiftLever *lever, const GearboxLayout *gearbox, uint32_t gear, float dt)
{
    if (!lever || !gearbox || gearbox->kind > 4 || gear > 16 || !isfinite(dt) || !(dt > 0.0f && dt <= 0.1f) ||
        !lever_finite(lever))
        return -1;
    int saved;
    if (!plat_fpu_round_zero_checked(&saved))
        return -1;
    float gate[2];
    figure_gear_gate(gearbox, (int32_t)gear, gate);
    ShiftLever l = *lever;
    int arrived = lever_update(&l, gate[0], gate[1], dt);
    int ok = lever_finite(&l);
    if (!plat_fpu_restore_checked(saved) || !ok)
        return -1;
    *lever = l;
    return arrived;
}
