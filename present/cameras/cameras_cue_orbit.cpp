/*
 * cameras_cue_orbit.cpp: the dive cue director's orbit shots: the camera
 * circles a point near the car in the car's own frame while distance,
 * heights, aim point and roll glide from one random setting to another.
 * Variant 0 sweeps a wide arc, 1 a narrow one with a hand-held wander, 2
 * stays at one angle with the wander.
 */
#include "present/cameras/cameras_local.h"

#include <stdio.h>

// Draws the settings of a whole shot once; cam_cue_orbit_frame then reads them and updates just
// the frame count, the wander, the last height and the first-frame flag. The draws share one seed,
// so moving one changes the values that follow it. Walls and ground are left to the frame code, so
// this set-up cannot fail.
void cam_cue_setup_orbit(DiveCueDirector *d, const DiveCarState *car, int32_t variant, float length)
{
    CueOrbitShot *o = &d->orbit;
    uint32_t *seed = &d->seed;
    memset(o, 0, sizeof *o);
    o->variant = variant;
    o->wander_pitch.stiffness = 40.25f;
    o->wander_heading.stiffness = 40.25f;
    o->frames = length * 60.0f;
    o->fixed_progress = cam_rand(seed);
    o->ease_scale = cam_rand(seed) * 0.3f;
    // The first knee is pulled down and the second up, so progress creeps near both ends and
    // hurries in the middle.
    o->knee1 = cam_rand(seed) * 0.3f;
    o->knee2 = cam_rand(seed) * 0.3f + 0.7f;
    o->knee1_value = o->knee1 * cam_rand(seed);
    o->knee2_value = fmaxf(o->knee2, cam_rand(seed) * 0.3f + 0.7f);
    o->profile_choice = cam_rand(seed);
    o->fov = cam_rand(seed) * 35.0f + 25.0f;
    o->roll_last = cam_rand(seed) * 40.0f - 20.0f;
    o->roll_first = cam_rand(seed) * 40.0f - 20.0f;
    o->start_angle = cam_wrap360(cam_rand(seed) * 360.0f);
    // For 0 and 2 the range of the arc grows with the shot: up to 232 degrees for 1 s, and up to
    // 760, over two turns, from 5 s on.
    if (variant == 0 || variant == 2)
        o->sweep = cam_rand(seed) * 220.0f * fminf(length, 5.0f) * 0.6f + 100.0f;
    else
        o->sweep = cam_rand(seed) * 160.0f + 20.0f;
    o->direction = cam_rand(seed) < 0.5f ? -1.0f : 1.0f;
    o->angle_offset = cam_rand(seed) * 360.0f;
    float W = car->half_width, H = car->height;
    o->side_last = (cam_rand(seed) * W - W * 0.5f) * 0.7f;
    o->aim_height_last = cam_rand(seed) * H * 0.8f;
    o->along_last = cam_rand(seed) * 3.0f - 1.5f;
    o->side_first = (cam_rand(seed) * W - W * 0.5f) * 0.7f;
    o->aim_height_first = cam_rand(seed) * H * 0.8f;
    o->along_first = cam_rand(seed) * 3.0f - 1.5f;
    float r1 = sqrtf(car->length_b * car->length_b + W * W), r2 = sqrtf(car->length_a * car->length_a + W * W);
    float reach = fmaxf(W, fmaxf(r1, r2));
    float along = fmaxf(fabsf(o->along_last), fabsf(o->along_first));
    // This is 1 at a fov of 25 and 0.2 at 60, so the random extra distance reaches 4 for a narrow
    // picture and 0.8 for a wide one.
    float wide = (1.0f - (o->fov - 25.0f) / 35.0f) * 0.8f + 0.2f;
    o->eye_height_first = cam_rand(seed) * 2.0f - 1.0f;
    o->radius_first = cam_rand(seed) * wide * 4.0f + along + reach + 0.2f;
    o->eye_height_last = cam_rand(seed) * 3.0f - 1.5f;
    o->radius_last = cam_rand(seed) * 4.0f * wide + along + reach + 0.2f;
    o->new_shot = 1;
}

/* q through the polyline (0, 0), (knee1, v1), (knee2, v2), (1, 1). */
static float hold_profile(const CueOrbitShot *o, float q)
{
    // With knees (0.2, 0.1) and (0.8, 0.9), q = 0.35 gives 0.8 * 0.15 / 0.6 + 0.1 = 0.3.
    const float x[4] = {0.0f, o->knee1, o->knee2, 1.0f};
    const float y[4] = {0.0f, o->knee1_value, o->knee2_value, 1.0f};
    for (int i = 0; i < 3; i++) {
        if (q <= x[i + 1] || i == 2) {
            if (!(x[i] < x[i + 1]))
                return 0.0f;
            return (y[i + 1] - y[i]) * (q - x[i]) / (x[i + 1] - x[i]) + y[i];
        }
    }
    return 0.0f;
}

/* The angle eased per quadrant, fast at the quadrant's start. */
static float ease_angle(float angle)
{
    // Mirroring keeps the argument between 0 and 90: 120 becomes 180 - ease(60). The angle must
    // already be wrapped to one turn.
    switch (plat_trunc_i32(angle) / 90) {
    case 0: return cam_ease_quadrant(angle);
    case 1: return 180.0f - cam_ease_quadrant(180.0f - angle);
    case 2: return cam_ease_quadrant(angle - 180.0f) + 180.0f;
    default: return 360.0f - cam_ease_quadrant(360.0f - angle);
    }
}

// d is the part still to go: 1 gives first, 0 gives last, and glide(10, 4, 0.25) is 5.5.
static float glide(float first, float last, float d) { return (first - last) * d + last; }

int cam_cue_orbit_frame(DiveCueDirector *d, const DiveCarState *car, CameraShot *shot)
{
    CueOrbitShot *o = &d->orbit;
    float ease[3];
    cam_ease3_from(ease, o->ease_scale / 0.1f);
    int hold = o->profile_choice < 0.3f;
    // Counted before use, so the first frame is 1 and a shot of zero length divides 1, not 0, by
    // zero; that clamps to a finished shot instead of giving NaN.
    if (o->frame < 2147483646)
        o->frame += 1;
    cam_wander_step(&o->wander_pitch, &d->seed, 1.0f, 0.1f);
    cam_wander_step(&o->wander_heading, &d->seed, 1.0f, 0.1f);
    float q = 1.0f - cam_clamp((float)o->frame / o->frames, 0.0f, 1.0f);
    if (hold)
        q = hold_profile(o, q);
    // g below is then constant too, so for variant 2 distance, heights and roll stand still as
    // well.
    if (o->variant == 2)
        q = o->fixed_progress;
    float g = 1.0f - cam_ease3(ease, cam_clamp(1.0f - q, 0.0f, 1.0f));
    // Under the hold profile the angle shares the eased progress; otherwise it runs evenly while
    // the other settings ease.
    if (hold)
        q = g;

    float roll = glide(o->roll_first, o->roll_last, g);
    float side = glide(o->side_first, o->side_last, g);
    float aim_height = glide(o->aim_height_first, o->aim_height_last, g);
    float along = glide(o->along_first, o->along_last, g);
    float eye_height = glide(o->eye_height_first, o->eye_height_last, g);
    float radius = glide(o->radius_first, o->radius_last, g);

    // The offset goes in before the easing and comes out after it, so the quick and slow parts of
    // the circle lie at a random bearing in the car's frame.
    float angle = cam_wrap360(q * o->sweep * o->direction + o->start_angle + o->angle_offset);
    float b = cam_wrap360(ease_angle(angle) - o->angle_offset);

    float c = car->heading, sc = sinf(c), cc = cosf(c);
    const float *ref = car->reference;
    float fwd = cosf(-b * CAM_DEG) * radius + along;
    float sd = sinf(-b * CAM_DEG) * radius + side;
    float eye[3] = {sc * fwd + cc * sd + ref[0], aim_height + eye_height + ref[1], cc * fwd - sc * sd + ref[2]};

    int32_t attribute = car->surface_below ? car->surface_below(car->user, car->position) : 0;
    // Clipped outward from the car and before the ground test, since the ground must be looked up
    // where the eye ends up.
    cam_cue_wall_clip(car, 0.3f, car->position, &attribute, eye);

    float ground;
    if (car->ground_height && car->ground_height(car->user, eye[0], eye[1] + 3.0f, eye[2], &ground)) {
        eye[1] = fmaxf(eye[1], ground + 0.2f);
        o->last_eye_height = eye[1];
    } else if (o->new_shot) {
        o->last_eye_height = eye[1];
    } else {
        // Where no ground is found mid-shot, the last height is held so that the camera does not
        // jump.
        eye[1] = o->last_eye_height;
    }

    float target[3] = {sc * along + cc * side + ref[0], aim_height + ref[1], cc * along - sc * side + ref[2]};
    float dv[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    float distance = cam_length3(dv);
    float heading = cam_heading_of(dv, CAM_PI);
    float pitch = cam_clamp(cam_pitch_of(dv), -40.0f, 40.0f);
    // The wander is at most fov / 20 degrees, 3 at a fov of 60 and 1.25 at 25, so it stays in
    // proportion to the picture.
    if (o->variant != 0) {
        pitch += cam_clamp(o->wander_pitch.value * 0.0078125f, -1.0f, 1.0f) * o->fov / 20.0f;
        heading += cam_clamp(o->wander_heading.value * 0.0078125f, -1.0f, 1.0f) * o->fov / 20.0f;
    }
    o->new_shot = 0;
    memcpy(shot->eye, eye, sizeof eye);
    cam_aim(eye, pitch, heading, distance, CAM_PI, shot->target);
    shot->roll = roll;
    shot->fov = o->fov;
    shot->index = -1;
    cam_lens_from_fov(shot->fov, &shot->focal_x, &shot->focal_y);
    if (cam_dive_log() && o->frame % 30 == 1)
        fprintf(stderr,
                "dive orbit v%d eye %.1f %.1f %.1f car %.1f %.1f %.1f yaw %.2f a %.0f dist %.1f lens %.0f size %.2f "
                "%.2f %.2f %.2f\n",
                o->variant, (double)eye[0], (double)eye[1], (double)eye[2], (double)ref[0], (double)ref[1],
                (double)ref[2], (double)car->heading, (double)b, (double)distance, (double)o->fov,
                (double)car->length_a, (double)car->length_b, (double)car->half_width, (double)car->height);
    return 1;
}
