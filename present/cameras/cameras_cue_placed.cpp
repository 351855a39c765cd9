/*
 * cameras_cue_placed.cpp: the dive cue director's placed shots (a still
 * camera ahead of the car on its path, beside the course line ahead, or
 * beside the car) and its flying shot, whose camera drifts in the car's
 * frame while an operator keeps it turned towards the car. Also the wall
 * clip and the ground drop that keep every dive camera inside the course.
 */
#include "present/cameras/cameras_local.h"

#include <stdio.h>

static float sub_length(const float a[3], const float b[3])
{
    float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return cam_length3(d);
}

/* Heading from `from` towards (x, z) of `to`. */
static float heading_towards(const float from[3], const float to[3])
{
    // The result is in degrees from 0 to 360: a target straight along +z gives 180, one along +x
    // gives 90.
    return (CAM_PI - atan2f(to[0] - from[0], to[2] - from[2])) * CAM_RAD_TO_DEG;
}

void cam_cue_wall_clip(const DiveCarState *car, float radius, const float from[3], int32_t *attribute,
                       float point[3])
{
    if (!car->wall)
        return;
    // The callback gets the wanted point and the result in separate arrays; out starts as a copy,
    // so the point survives if nothing is written to it.
    float out[3] = {point[0], point[1], point[2]};
    float before[3] = {point[0], point[1], point[2]};
    int moved = car->wall(car->user, radius, from, before, out, attribute);
    memcpy(point, out, sizeof out);
    if (moved && cam_dive_log())
        fprintf(stderr, "dive wall: %.1f %.1f %.1f -> %.1f %.1f %.1f\n", (double)before[0], (double)before[1],
                (double)before[2], (double)point[0], (double)point[1], (double)point[2]);
}

int cam_cue_ground_point(DiveCueDirector *d, const DiveCarState *car, float point[3])
{
    float g;
    // Probes from 3 above the point. On failure neither the point nor the seed is touched; on
    // success the height ends 0.1 to 0.7 above the ground.
    if (!car->ground_height || !car->ground_height(car->user, point[0], point[1] + 3.0f, point[2], &g))
        return 0;
    point[1] = cam_rand(&d->seed) * 0.6f + (g + 0.1f);
    return 1;
}

static int32_t surface_or_zero(const DiveCarState *car, const float point[3])
{
    // 0 passes the attribute >= 0 tests of the set-ups, so a car without this callback is not
    // refused.
    return car->surface_below ? car->surface_below(car->user, point) : 0;
}

int cam_cue_setup_ahead(DiveCueDirector *d, const DiveCarState *car, float length)
{
    CuePlacedPose *pose = &d->placed;
    uint32_t *seed = &d->seed;
    const float *pos = car->position, *prev = car->previous_position;
    // A draw of 0.5 gives 0.25 s for a 2 s shot; for an 8 s shot it gives 1 s, cut to 0.5.
    float lead = fminf(0.5f, (cam_rand(seed) * 0.15f + 0.05f) * length);
    pose->fov = cam_rand(seed) * 30.0f + 50.0f;
    float p[3];
    for (int i = 0; i < 3; i++)
        p[i] = pos[i] + (pos[i] - prev[i]) * lead * 60.0f;
    p[0] += cam_rand(seed) * 2.0f - 1.0f;
    p[1] = pos[1] + 3.0f;
    p[2] += cam_rand(seed) * 2.0f - 1.0f;
    memcpy(pose->eye, p, sizeof p);
    int ok = 0;
    float q[3];
    // Finds the course line point that belongs to p, then clips from there towards p, so the wall
    // test starts on the course. A missing line, a negative surface attribute or no ground makes
    // the try fail.
    if (car->line_distance && car->line_point && car->line_point(car->user, car->line_distance(car->user, p), q)) {
        int32_t attribute = surface_or_zero(car, q);
        if (attribute >= 0) {
            float c[3] = {p[0], p[1], p[2]};
            cam_cue_wall_clip(car, 0.5f, q, &attribute, c);
            if (cam_cue_ground_point(d, car, c)) {
                memcpy(pose->eye, c, sizeof c);
                ok = 1;
            }
        }
    }
    pose->pitch = cam_rand(seed) * 20.0f - 15.0f;
    /* Facing along the car's path, away from the car, which passes it. */
    pose->heading = cam_rand(seed) * 20.0f + heading_towards(pos, pose->eye) - 10.0f;
    pose->roll = cam_rand(seed) * 30.0f - 15.0f;
    pose->distance = sub_length(pose->eye, pos);
    return ok;
}

int cam_cue_setup_lineside(DiveCueDirector *d, const DiveCarState *car, float length)
{
    CuePlacedPose *pose = &d->placed;
    uint32_t *seed = &d->seed;
    float k = cam_rand(seed);
    pose->fov = cam_rand(seed) * 30.0f + 50.0f;
    if (!car->line_point)
        return 0;
    // Aims for where the car will be after 50 to 85 per cent of the shot at its present speed: at
    // 50 m/s, 4 s and k = 0.4 that is 0.64 * 4 * 50 = 128 m further on.
    float along = car->speed / 60.0f * ((k * 0.35f + 0.5f) * length) * 60.0f + car->lap_distance;
    float q0[3], q1[3];
    if (!car->line_point(car->user, along, q0) || !car->line_point(car->user, along - 1.0f, q1))
        return 0;
    /* Looking back along the line, towards the coming car. */
    float t = heading_towards(q0, q1);
    pose->distance = sub_length(q1, q0);
    float D = cam_rand(seed) * 5.0f + 2.0f;
    if (cam_rand(seed) < 0.5f)
        D = -D;
    /* Across the line, at right angles to its direction. */
    float dx = q1[0] - q0[0], dz = q1[2] - q0[2];
    float across = sqrtf(dx * dx + dz * dz);
    // Stands in when q0 and q1 coincide seen from above, where dividing by across would fail.
    float nx = 1.0f, nz = 0.0f;
    if (across > 0.0f) {
        nx = dz / across;
        nz = -dx / across;
    }
    float eye[3] = {q0[0] + nx * D, q0[1], q0[2] + nz * D};
    int placed = 0;
    int32_t attribute = car->surface_below ? car->surface_below(car->user, q0) : 0;
    if (attribute >= 0) {
        cam_cue_wall_clip(car, 1.2f, q0, &attribute, eye);
        placed = cam_cue_ground_point(d, car, eye);
    }
    memcpy(pose->eye, eye, sizeof eye);
    pose->pitch = cam_rand(seed) * 20.0f - 15.0f;
    pose->heading = cam_rand(seed) * 20.0f + t - 10.0f;
    pose->roll = cam_rand(seed) * 30.0f - 15.0f;
    // The pose is accepted if the car's present position is within half the fov of the heading, 30
    // degrees at a fov of 60. Wrapping makes 350 and 10 degrees differ by 20, not 340.
    float m = cam_wrap180(heading_towards(eye, car->position) - pose->heading);
    return placed && fabsf(m) <= pose->fov * 0.5f;
}

int cam_cue_setup_beside(DiveCueDirector *d, const DiveCarState *car)
{
    CuePlacedPose *pose = &d->placed;
    uint32_t *seed = &d->seed;
    const float *pos = car->position, *prev = car->previous_position, *basis = car->basis;
    pose->fov = cam_rand(seed) * 30.0f + 50.0f;
    float side = (cam_rand(seed) * 1.5f + 0.7f) * car->half_width;
    float along = cam_rand(seed) * (car->length_b + car->length_a);
    if (cam_rand(seed) < 0.5f)
        side = -side;
    if (cam_rand(seed) < 0.5f)
        along = -along;
    float eye[3];
    // Elements 0, 3 and 6 of the basis serve as the sideways axis, and 2, 5 and 8 as the forward
    // one.
    for (int i = 0; i < 3; i++)
        eye[i] = car->reference[i] + side * basis[3 * i] + along * basis[3 * i + 2];
    int32_t attribute = surface_or_zero(car, pos);
    cam_cue_wall_clip(car, 0.3f, pos, &attribute, eye);
    int placed = cam_cue_ground_point(d, car, eye);
    float lead = cam_rand(seed) * 2.0f + 1.0f;
    float c[3];
    for (int i = 0; i < 3; i++)
        c[i] = pos[i] + (pos[i] - prev[i]) * lead * 60.0f;
    memcpy(pose->eye, eye, sizeof eye);
    pose->distance = sub_length(c, eye);
    pose->pitch = cam_rand(seed) * 20.0f - 15.0f;
    // The sign tells on which side of the line from the eye to c the car is now. Turning half the
    // fov that way leaves c at the picture's edge: with the car at heading 0 and c at heading 90
    // the sign is -1, and a fov of 60 gives a heading of 60.
    float cross = (pos[2] - eye[2]) * (c[0] - eye[0]) - (pos[0] - eye[0]) * (c[2] - eye[2]);
    float sign = cross < 0.0f ? -1.0f : 1.0f;
    /* The coming car enters at the edge of the picture. */
    pose->heading = heading_towards(eye, c) + sign * pose->fov * 0.5f;
    pose->roll = cam_rand(seed) * 30.0f - 15.0f;
    // Refuses an eye that the ground drop has left more than 5 above or below the car.
    return placed && fabsf(pos[1] - eye[1]) <= 5.0f;
}

// Draws two camera places and two aim points in the car's frame, and cam_cue_flying_frame moves
// from the first pair to the last. The places lie 1 to 7 out from the car's reference point in any
// direction and 3 to 7 up.
void cam_cue_setup_flying(DiveCueDirector *d, float length)
{
    CueFlyingShot *f = &d->flying;
    uint32_t *seed = &d->seed;
    memset(f, 0, sizeof *f);
    f->wander_pitch.stiffness = 115.0f;
    f->wander_heading.stiffness = 115.0f;
    float r = cam_rand(seed) * 6.0f + 1.0f, a = cam_rand(seed) * 6.2831855f;
    f->side_first = sinf(a) * r;
    f->forward_first = cosf(a) * r;
    f->height_first = cam_rand(seed) * 4.0f + 3.0f;
    r = cam_rand(seed) * 6.0f + 1.0f;
    a = cam_rand(seed) * 6.2831855f;
    f->side_last = sinf(a) * r;
    f->forward_last = cosf(a) * r;
    f->height_last = cam_rand(seed) * 4.0f + 3.0f;
    // cam_cue_flying_frame divides by this, so lengths near zero become 1.
    f->length = length < 0.01f ? 1.0f : length;
    f->aim_side_first = cam_rand(seed) * 1.5f - 0.75f;
    f->aim_height_first = cam_rand(seed) * 0.6f + 0.4f;
    f->aim_forward_first = cam_rand(seed) * 3.0f - 1.5f;
    f->aim_side_last = cam_rand(seed) * 1.5f - 0.75f;
    f->aim_height_last = cam_rand(seed) * 0.6f + 0.4f;
    f->aim_forward_last = cam_rand(seed) * 3.0f - 1.5f;
    f->roll = cam_rand(seed) * 40.0f - 20.0f;
    f->fov = cam_rand(seed) * 30.0f + 40.0f;
    f->new_shot = 1;
}

/* A point (side, height, forward) of the car's frame in course space. */
static void car_frame_point(const DiveCarState *car, float side, float height, float forward, float out[3])
{
    // Just the heading is applied, so the car's pitch and roll do not tip the camera with it.
    float sc = sinf(car->heading), cc = cosf(car->heading);
    out[0] = sc * forward + cc * side + car->reference[0];
    out[1] = height + car->reference[1];
    out[2] = cc * forward - sc * side + car->reference[2];
}

int cam_cue_flying_frame(DiveCueDirector *d, const DiveCarState *car, CameraShot *shot)
{
    CueFlyingShot *f = &d->flying;
    float m = cam_clamp((float)f->frame / 60.0f / f->length, 0.0f, 1.0f);
    // Quick at first, then settling: 0 gives 0, 0.5 gives about 0.87 and 1 gives 1 within
    // rounding.
    float o = ((m * 1.01f - 3.0100002f) * m + 3.0f) * m;
    float eye[3], aim[3];
    car_frame_point(car, (f->side_last - f->side_first) * o + f->side_first,
                    (f->height_last - f->height_first) * o + f->height_first,
                    (f->forward_last - f->forward_first) * o + f->forward_first, eye);
    car_frame_point(car, (f->aim_side_last - f->aim_side_first) * o + f->aim_side_first,
                    (f->aim_height_last - f->aim_height_first) * o + f->aim_height_first,
                    (f->aim_forward_last - f->aim_forward_first) * o + f->aim_forward_first, aim);
    int32_t attribute = surface_or_zero(car, car->position);
    // The eye is clipped but the aim point is not; the direction is measured afterwards, so it
    // still leads to the aim point.
    cam_cue_wall_clip(car, 0.3f, car->position, &attribute, eye);
    float dv[3] = {aim[0] - eye[0], aim[1] - eye[1], aim[2] - eye[2]};
    float distance = cam_length3(dv);
    float pitch = cam_pitch_of(dv), heading = cam_heading_of(dv, CAM_PI);
    // Starting the follower on the true heading keeps the first frame from swinging in from zero;
    // later frames let it trail. Pitch has no follower and tracks the aim point directly.
    if (f->new_shot)
        cam_follow_init(&f->heading_follower, &d->seed, heading, 0.2f);
    else
        cam_follow_step(&f->heading_follower, &d->seed, heading, 0.2f, 0);
    cam_wander_step(&f->wander_pitch, &d->seed, 1.0f, -1.0f);
    cam_wander_step(&f->wander_heading, &d->seed, 1.0f, -1.0f);
    if (f->frame < 2147483647)
        f->frame += 1;
    f->new_shot = 0;
    // The wander adds at most 0.7 degrees either way to pitch and heading.
    cam_shot_from_pose(shot, eye, cam_clamp(f->wander_pitch.value * 0.0078125f, -1.0f, 1.0f) * 0.7f + pitch,
                       cam_clamp(f->wander_heading.value * 0.0078125f, -1.0f, 1.0f) * 0.7f +
                           f->heading_follower.angle,
                       f->roll, f->fov, distance);
    return 1;
}
