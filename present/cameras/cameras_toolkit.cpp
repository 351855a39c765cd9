/*
 * cameras_toolkit.cpp: what every race camera is built from: the
 * lens, the angle convention, the one random source, the spring filter,
 * the angle follower that turns like a camera operator, the wander
 * signal, the quadrant ease, pose-to-shot, and shot progress. One call is
 * one 1/60 s frame.
 */
#include "present/cameras/cameras_local.h"

// Uses 1 / tan(fov / 2) with fov in degrees: at 90 degrees y is 1 and x, also the return value,
// about 0.70. Either output pointer may be null.
float cam_lens_from_fov(float fov, float *focal_x, float *focal_y)
{
    /* One unit in the last place below the degree factor used elsewhere. */
    float y = 1.0f / tanf(fov * 0.5f * 0.01745329f);
    float x = 0.70020753f * y;
    if (focal_x)
        *focal_x = x;
    if (focal_y)
        *focal_y = y;
    return x;
}

// Each call advances the caller's seed, so one draw more or fewer shifts all later draws from that
// seed.
float cam_rand(uint32_t *seed)
{
    uint32_t s = (*seed + 1u) * 17u;
    *seed = s;
    uint32_t u = s ^ (s << 16 | s >> 16);
    // A zero word has no leading one, and __builtin_clz is undefined for it.
    if (u == 0)
        return 0.0f;
    int z = __builtin_clz(u);
    // Builds the float from its bits: with z leading zeros, exponent 126 - z puts the result from
    // 2^-(z+1) up to but not including 2^-z, so it stays below 1.
    uint32_t bits = (uint32_t)(126 - z) << 23 | ((u << ((z + 2) & 31)) >> 9 & 0x7FFFFFu);
    float f;
    memcpy(&f, &bits, 4);
    return f;
}

void cam_spring_set(SpringFilter *f, float x, float max_step, float stiffness, float damping, float gain,
                    float max_fall, float max_rise)
{
    f->value = x;
    f->target = x;
    f->velocity = 0.0f;
    f->max_step = max_step;
    f->stiffness = stiffness;
    f->damping = damping;
    f->gain = gain;
    f->max_fall = max_fall;
    f->max_rise = max_rise;
}

float cam_spring_step(SpringFilter *f, float x)
{
    float old = f->target;
    float d = x - old;
    f->target = x;
    // Limits the target's move per call: with max_step 0.025, an input jump from 0 to 1 takes 40
    // calls to pass through. Zero turns the limit off.
    if (f->max_step > 0.0f && fabsf(d) > f->max_step)
        f->target = d > 0.0f ? old + f->max_step : old - f->max_step;
    // Damping is added, so it must be negative to slow the motion. From rest, a gap of 1 with
    // stiffness 50 and gain 1 gives velocity 0.83 and moves the value by 0.014.
    f->velocity = ((f->target - f->value) * f->stiffness + f->damping * f->velocity) / 60.0f * f->gain + f->velocity;
    if (f->max_rise > 0.0f && f->velocity > f->max_rise)
        f->velocity = f->max_rise;
    if (f->max_fall > 0.0f && f->velocity < -f->max_fall)
        f->velocity = -f->max_fall;
    f->value = f->velocity / 60.0f + f->value;
    return f->value;
}

void cam_follow_init(AngleFollower *f, uint32_t *seed, float a, float w)
{
    memset(f, 0, sizeof *f);
    f->angle = a;
    f->weight = w;
    f->inputs[0] = a;
    f->stiffness = 600.0f;
    f->damping = -60.0f;
    f->gain = 1.0f;
    float u = cam_rand(seed);
    f->jitter = u * 256.0f;
    f->jitter_target = f->jitter;
}

// Takes the short way round: 10 - 350 = -340 becomes 20. It corrects by one turn at most.
static float wrap_change(float d)
{
    if (d > 180.0f)
        d -= 360.0f;
    if (d < -180.0f)
        d += 360.0f;
    return d;
}

void cam_follow_step(AngleFollower *f, uint32_t *seed, float a, float w, int use_jitter)
{
    f->weight = w;
    if (f->samples < CAM_FOLLOW_HISTORY)
        f->samples += 1;
    memmove(f->inputs + 1, f->inputs, sizeof f->inputs - sizeof f->inputs[0]);
    memmove(f->changes + 1, f->changes, sizeof f->changes - sizeof f->changes[0]);
    f->inputs[0] = a;
    f->changes[0] = f->samples < 2 ? 0.0f : wrap_change(a - f->inputs[1]);

    float u = cam_rand(seed);
    if (f->jitter_ticks < 2) {
        f->jitter_ticks += 1;
    } else {
        f->jitter_ticks = 0;
        // One draw is made on each call, but a new target can come only on each third call, with a
        // chance of about 16%, and costs a second draw.
        if (u > 0.83583325f)
            f->jitter_target = cam_rand(seed) * 256.0f;
    }
    if (w > 1.0f)
        f->jitter_target = 256.0f;
    f->jitter_rate = ((f->jitter_target - f->jitter) * 60.0f - f->jitter_rate * 10.0f) / 60.0f + f->jitter_rate;
    f->jitter = f->jitter_rate / 60.0f + f->jitter;

    float err = wrap_change(a - f->angle);
    /* The operator leads the input by five frames of its change. */
    float drive = ((f->changes[0] * 5.0f + f->inputs[0]) - a) + err;
    // Jitter 0 gives a factor of 0.6 and 256 gives 1.5.
    float factor = use_jitter ? f->jitter * 0.00390625f * 0.9f + 0.59999996f : 1.0f;
    float weight = w < 0.0f ? 0.0f : (w > 1.0f ? 1.0f : w);
    // With the values from cam_follow_init, the damping cancels the old rate and leaves 10 *
    // weight * factor * drive: a drive of 12 at full weight and factor 1 gives rate 120, a turn of
    // 2 degrees this frame.
    f->rate = (weight * (factor * f->stiffness * drive) + f->rate * f->damping) / 60.0f * f->gain + f->rate;
    float angle = f->rate / 60.0f + f->angle;
    if (angle >= 360.0f)
        angle -= (float)plat_trunc_i32(angle / 360.0f) * 360.0f;
    if (angle < 0.0f)
        angle = 360.0f - (-angle - (float)plat_trunc_i32(-angle / 360.0f) * 360.0f);
    f->angle = angle;
}

void cam_wander_step(CameraWander *w, uint32_t *seed, float s, float chance)
{
    float c = chance > 0.0f ? chance : 0.3f;
    if (cam_rand(seed) < c)
        w->target = (cam_rand(seed) * 2.0f - 1.0f) * 128.0f;
    w->rate = ((w->target - w->value) * (s * w->stiffness) - w->rate * 10.0f) / 60.0f + w->rate;
    w->value = w->rate / 60.0f + w->value;
}

void cam_aim(const float eye[3], float pitch, float heading, float distance, float pi, float target[3])
{
    float p = pitch * CAM_DEG;
    // Heading 0 looks along -z and 90 along +x; positive pitch looks down. The caller passes pi so
    // that it can match the constant its heading was computed with.
    float h = pi - heading * CAM_DEG;
    float cp = cosf(p);
    float d = distance > 0.0f ? distance : 1.0f;
    target[0] = eye[0] + sinf(h) * cp * d;
    target[1] = eye[1] + -sinf(p) * d;
    target[2] = eye[2] + cosf(h) * cp * d;
}

float cam_length3(const float d[3]) { return sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]); }

float cam_wrap360(float a)
{
    if (!(a == a) || fabsf(a) == INFINITY)
        return 0.0f;
    a = fmodf(a, 360.0f);
    if (a < 0.0f)
        a += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360, which must become 0.
    if (a >= 360.0f)
        a -= 360.0f;
    return a;
}

float cam_wrap180(float a)
{
    a = cam_wrap360(a);
    return a > 180.0f ? a - 360.0f : a;
}

// Leaves the shot's cut, pitch and heading as they were; index -1 means no camera record.
void cam_shot_from_pose(CameraShot *shot, const float eye[3], float pitch, float heading, float roll, float fov,
                        float distance)
{
    memcpy(shot->eye, eye, sizeof shot->eye);
    cam_aim(eye, pitch, heading, distance, CAM_PI, shot->target);
    shot->roll = roll;
    shot->fov = fov;
    shot->index = -1;
    cam_lens_from_fov(fov, &shot->focal_x, &shot->focal_y);
}

float cam_ease_quadrant(float a)
{
    float t = cam_clamp(a / 90.0f, 0.0f, 1.0f);
    // Rises fast and settles slowly: 45 becomes about 53.2, while 0 and 90 stay in place.
    return ((t * 0.128571f - 0.557143f) * t + 1.428571f) * t * 90.0f;
}

float cam_wrap_timeline(float start, float end, float period, float s)
{
    for (int i = 0; i < 256 && s < start; i++)
        s += period;
    // Steps back only while s stays at or after start, so a position past the end can remain there
    // and end the shot. With 900 to 1000 and period 500, 450 becomes 950 but 1100 stays.
    for (int i = 0; i < 256 && s > end && s - period >= start; i++)
        s -= period;
    return s;
}

float cam_timed_progress(float duration, int32_t frame, int *ended)
{
    float x = (float)frame / (duration * 60.0f);
    // Tested before clamping, and exactly 1 still counts as running: for 2 seconds, frame 120 is
    // the last and 121 ends it.
    if (ended)
        *ended = x < 0.0f || x > 1.0f;
    return cam_clamp(x, 0.0f, 1.0f);
}

int cam_dive_log(void) { return getenv("KIVO_DIVE_LOG") != nullptr; }
