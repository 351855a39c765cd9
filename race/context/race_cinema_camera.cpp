/*
 * race_cinema_camera.cpp: the cinema camera (F9), a film camera over a
 * running race or replay: free flight with mouse look, following a car,
 * riding on it, aiming at it, roll, lens zoom, the depth of field's mode
 * and focus, holding the race and hiding the race display. It starts where the race camera is and puts
 * that camera back when it ends; the mouse is relative while it runs.
 */
#include "race/context/race_context_local.h"

#include "platform/video.h"

#include <SDL.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

namespace {

// Both angle limits stop just short of a right angle (1.5708), at about 88.8 and 87.1 degrees, so
// that yaw and azimuth keep a meaning.
const float kPitchLimit = 1.55f, kOrbitElevation = 1.52f, kOrbitMinimum = 0.3f;
const float kAimHeight = 0.65f;   /* m above the car */
// In radians: 400 pixels of mouse movement turn the view by 1 radian.
const float kLookPerPixel = 0.0025f;
// As fields of view these are about 150 and 10 degrees, since the focal is 1 / tan of half the
// field.
const float kFocalMin = 0.268f, kFocalMax = 11.43f;
const float kNearPlane = 0.03f;
const float kFocusMin = 0.2f, kFocusMax = 20000.0f, kFocusOnEntry = 10.0f;
/* a car nearer than the nearest focus puts the focus at infinity */
const float kFocusFar = 10000.0f;

// A NaN passes through unchanged, as both comparisons are false; callers that may have one apply
// finite_or first.
float clampf(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

/* a NaN turns into the fallback */
float finite_or(float v, float fallback) { return v == v && fabsf(v) <= 3.0e38f ? v : fallback; }

float dot3(const float *a, const float *b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

/* The unrolled camera's right and up rows at a yaw and pitch. */
void unrolled_rows(float yaw, float pitch, float r0[3], float u0[3])
{
    r0[0] = -cosf(yaw), r0[1] = 0.0f, r0[2] = sinf(yaw);
    u0[0] = -sinf(pitch) * sinf(yaw), u0[1] = cosf(pitch), u0[2] = -sinf(pitch) * cosf(yaw);
}

void view_direction(float yaw, float pitch, float d[3])
{
    d[0] = sinf(yaw) * cosf(pitch), d[1] = sinf(pitch), d[2] = cosf(yaw) * cosf(pitch);
}

// The inverse of basis_from_angles. Yaw and pitch come from the back row, and roll is the angle of
// the right row measured against the unrolled right and up rows.
void angles_from_basis(RaceContext *c, const float basis[9])
{
    const float *right = basis, *back = basis + 6;
    c->cinema_yaw = finite_or(atan2f(-back[0], -back[2]), 0.0f);
    c->cinema_pitch = asinf(clampf(finite_or(-back[1], 0.0f), -1.0f, 1.0f));
    float r0[3], u0[3];
    unrolled_rows(c->cinema_yaw, c->cinema_pitch, r0, u0);
    c->cinema_roll = finite_or(atan2f(dot3(right, u0), dot3(right, r0)), 0.0f);
}

// At yaw, pitch and roll 0 the view looks along +z with right at -x and up at +y.
void basis_from_angles(const RaceContext *c, float basis[9])
{
    float d[3], r0[3], u0[3], cr = cosf(c->cinema_roll), sr = sinf(c->cinema_roll);
    view_direction(c->cinema_yaw, c->cinema_pitch, d);
    unrolled_rows(c->cinema_yaw, c->cinema_pitch, r0, u0);
    for (int k = 0; k < 3; k++) {
        basis[k] = r0[k] * cr + u0[k] * sr;
        basis[3 + k] = u0[k] * cr - r0[k] * sr;
        basis[6 + k] = -d[k];
    }
}

/* Body matrix m (row-major, columns the car's axes) times v, or its
 * transpose times v. */
void body_apply(const float m[9], const float v[3], float out[3], int transpose)
{
    for (int i = 0; i < 3; i++)
        out[i] = transpose ? m[i] * v[0] + m[3 + i] * v[1] + m[6 + i] * v[2]
                           : m[3 * i] * v[0] + m[3 * i + 1] * v[1] + m[3 * i + 2] * v[2];
}

int car_pose(const RaceContext *c, float position[3], float body[9])
{
    return race_session_car_pose(c->session, c->cinema_car, position, body, NULL);
}

// Moves the camera between modes without a jump in the picture. Mode 2 stores the eye offset and
// the angles in the car's own axes; the other modes take the angles from the world basis again.
// The eye, basis and car must be set before the call.
void set_mode(RaceContext *c, int32_t mode)
{
    float position[3], body[9];
    if (car_pose(c, position, body)) {
        memcpy(c->cinema_car_position, position, sizeof position);
        if (mode == 2) {
            float rel[3], local[9];
            for (int k = 0; k < 3; k++)
                rel[k] = c->cinema_eye[k] - position[k];
            body_apply(body, rel, c->mount_offset, 1);
            for (int r = 0; r < 3; r++)
                body_apply(body, c->cinema_basis + 3 * r, local + 3 * r, 1);
            angles_from_basis(c, local);
            c->cinema_aim = 0;
        } else {
            angles_from_basis(c, c->cinema_basis);
        }
    }
    // Velocity is along world axes in modes 0 and 1 and along the car's axes in mode 2, so the old
    // value would point the wrong way after a change.
    memset(c->cinema_velocity, 0, sizeof c->cinema_velocity);
    c->cinema_mode = mode;
    if (mode == 1)
        c->cinema_aim = 1;
}

void leave(RaceContext *c)
{
    // The race's earlier held state is put back if this camera's hold is on. It has to be done
    // before the flag is cleared below.
    if (c->cinema_hold)
        c->race_held = c->cinema_saved_held;
    race_show_camera(c, c->saved_eye, c->saved_basis, c->saved_lens[0], c->saved_lens[1], c->saved_lens[2]);
    race_show_car(c, c->saved_visible);
    c->cinema_hold = c->cinema_on = c->cinema_placed = 0;
    SDL_SetRelativeMouseMode(SDL_FALSE);
}

/* Looks from the eye at a point with the current roll. */
int aim_at(RaceContext *c, const float point[3], float basis[9])
{
    float d[3];
    for (int k = 0; k < 3; k++)
        d[k] = point[k] - c->cinema_eye[k];
    float n = sqrtf(dot3(d, d));
    // Closer than 0.01 the direction is unreliable, so the basis and angles stay as they are.
    if (!(n > 0.01f))
        return 0;
    // Just the back row is filled in. The roll that angles_from_basis finds from an empty right
    // row means nothing, so the saved roll is put back after the call.
    float back[9] = {0, 0, 0, 0, 0, 0, -d[0] / n, -d[1] / n, -d[2] / n};
    float roll = c->cinema_roll;
    angles_from_basis(c, back);
    c->cinema_roll = roll;
    basis_from_angles(c, basis);
    return 1;
}

int window_focused(void)
{
    SDL_Window *w = video_get_window();
    return w && (SDL_GetWindowFlags(w) & SDL_WINDOW_INPUT_FOCUS);
}

void next_car(RaceContext *c)
{
    int32_t n = race_session_official_count(c->session);
    if (n < 1)
        return;
    // Goes round to car 0 after the last one: with 6 cars, 5 is followed by 0. The count test
    // above keeps the divisor from being 0.
    int32_t next = (c->cinema_car + 1) % n;
    float before[3], after[3];
    if (!race_session_car_pose(c->session, c->cinema_car, before, NULL, NULL) ||
        !race_session_car_pose(c->session, next, after, NULL, NULL))
        return;
    // The eye moves by the distance between the two cars, keeping the same framing. The stored
    // position changes with it, or follow mode would add that distance a second time.
    for (int k = 0; k < 3; k++)
        c->cinema_eye[k] += after[k] - before[k];
    memcpy(c->cinema_car_position, after, sizeof after);
    c->cinema_car = next;
}

/* Back behind the car where its chase camera sits. */
void reset(RaceContext *c)
{
    float mount[8], eye[3], mount_basis[9];
    // The mount's first three floats are the offset and the next three the angles.
    if (race_view_get_car_mount(c->view, c->cinema_car, 1, (uint8_t *)mount) &&
        race_session_car_transform(c->session, c->cinema_car, 1, mount, mount + 3, eye, mount_basis)) {
        memcpy(c->cinema_eye, eye, sizeof eye);
        race_camera_basis_from_mount(mount_basis, c->cinema_basis);
        angles_from_basis(c, c->cinema_basis);
        c->cinema_placed = 1;
        // set_mode reads the eye and basis, so it comes after both have been replaced.
        set_mode(c, 0);
        float s = race_speed_fov_scale(1);
        c->cinema_lens[0] = 1.73205f * s;
        c->cinema_lens[1] = 2.25378f * s;
    }
    c->cinema_aim = 0;
    c->cinema_mode = 0;
    c->look_delta[0] = c->look_delta[1] = 0.0f;
    memset(c->cinema_velocity, 0, sizeof c->cinema_velocity);
}

// Gives 1 or 0 as a float, so opposite keys can be subtracted. With no state pointer every key
// reads as up, which is how an unfocused window stops movement.
struct Keys {
    const Uint8 *state;
    int count;
    float operator()(SDL_Scancode k) const { return state && (int)k < count && state[k] ? 1.0f : 0.0f; }
};

} // namespace

int race_cinema_active(const RaceContext *c) { return c && c->cinema_on; }

// Returns whether the camera is on after the call, so a refused start and a normal end both give
// 0.
int race_toggle_cinema(RaceContext *c)
{
    if (!c)
        return 0;
    if (c->cinema_on) {
        leave(c);
        return 0;
    }
    if (!c->scene_ready || c->split_battle || !c->view_camera_set || !c->session)
        return 0;
    // The race camera is copied twice: one copy to fly from and one for leave to put back.
    memcpy(c->cinema_eye, c->view_eye, sizeof c->cinema_eye);
    memcpy(c->cinema_basis, c->view_basis, sizeof c->cinema_basis);
    memcpy(c->cinema_lens, c->view_lens, sizeof c->cinema_lens);
    memcpy(c->saved_eye, c->view_eye, sizeof c->saved_eye);
    memcpy(c->saved_basis, c->view_basis, sizeof c->saved_basis);
    memcpy(c->saved_lens, c->view_lens, sizeof c->saved_lens);
    c->saved_visible = c->view_visible;
    c->inspection_camera = c->inspection_placed = 0;
    c->cinema_hud_hidden = c->cinema_placed = c->cinema_on = 1;
    c->cinema_car = 0;
    c->cinema_aim = c->cinema_mode = 0;
    c->look_delta[0] = c->look_delta[1] = 0.0f;
    c->dof_mode = 0;
    c->focus_distance = kFocusOnEntry;
    c->auto_focus = 1;
    angles_from_basis(c, c->cinema_basis);
    set_mode(c, 0);
    SDL_SetRelativeMouseMode(SDL_TRUE);
    printf("F9 cinema: WASD/QE move, mouse look, wheel lens, F follow, G mount, T aim, Tab car, B depth of field, "
           "Z/C roll, P hold, H HUD, Home reset\n");
    fflush(stdout);
    return 1;
}

// While the camera runs this returns 1 even for keys it has no use for.
int race_cinema_key(RaceContext *c, int32_t key)
{
    if (!race_cinema_active(c))
        return 0;
    switch (key) {
    case 27:
        leave(c);
        break;
    case 'f':
        set_mode(c, c->cinema_mode == 1 ? 0 : 1);
        break;
    case 'g':
        set_mode(c, c->cinema_mode == 2 ? 0 : 2);
        break;
    case 't':
        // From the mounted mode this goes to follow mode, where set_mode switches the aim on.
        if (c->cinema_mode == 2)
            set_mode(c, 1);
        else
            c->cinema_aim = !c->cinema_aim;
        break;
    case 'h':
        c->cinema_hud_hidden = !c->cinema_hud_hidden;
        break;
    case 'b':
        c->dof_mode = (c->dof_mode + 1) % 4;
        break;
    case '[':
    case ']':
        // Auto focus has to go off, or the next update would overwrite the distance. A step
        // changes it by a tenth: 10 becomes 9 or 11.
        c->auto_focus = 0;
        c->focus_distance = clampf(c->focus_distance * (key == '[' ? 0.9f : 1.1f), kFocusMin, kFocusMax);
        break;
    case 'r':
        c->auto_focus = 1;
        break;
    case 'p':
        if (!c->cinema_hold) {
            c->cinema_saved_held = c->race_held;
            c->race_held = 1;
        } else {
            c->race_held = c->cinema_saved_held;
        }
        c->cinema_hold = !c->cinema_hold;
        break;
    case 9:
        next_car(c);
        break;
    case SDLK_HOME:
        reset(c);
        break;
    default:
        break;
    }
    return 1;
}

void race_cinema_look(RaceContext *c, int32_t dx, int32_t dy, int32_t wheel)
{
    if (!race_cinema_active(c))
        return;
    if (dx || dy) {
        // The movement is added up here, and race_update_cinema_camera uses it bit by bit, which
        // smooths the look.
        c->look_delta[0] -= (float)dx * kLookPerPixel;
        c->look_delta[1] -= (float)dy * kLookPerPixel;
        // Moving the mouse releases the aim, except in follow mode, where it swings the eye round
        // the car.
        if (c->cinema_mode != 1)
            c->cinema_aim = 0;
    }
    int32_t w = wheel < -20 ? -20 : wheel > 20 ? 20 : wheel;
    if (!w)
        return;
    float fx = c->cinema_lens[0], ratio = fx != 0.0f ? c->cinema_lens[1] / fx : 1.30122f;
    // A wheel step changes the focal by about 9%, and the limit of 20 steps keeps the exponent
    // small. The second focal is scaled along, so the picture's proportions stay the same.
    float zoomed = clampf(finite_or(fx, 1.73205f) * expf(0.09f * (float)w), kFocalMin, kFocalMax);
    c->cinema_lens[0] = zoomed;
    c->cinema_lens[1] = zoomed * finite_or(ratio, 1.30122f);
}

void race_update_cinema_camera(RaceContext *c, double frame_dt)
{
    float position[3], body[9];
    if (!c->cinema_on || !car_pose(c, position, body))
        return;
    if (!c->cinema_placed) {
        memcpy(c->cinema_eye, c->view_eye, sizeof c->cinema_eye);
        memcpy(c->cinema_basis, c->view_basis, sizeof c->cinema_basis);
        memcpy(c->cinema_lens, c->view_lens, sizeof c->cinema_lens);
        angles_from_basis(c, c->cinema_basis);
        memcpy(c->cinema_car_position, position, sizeof position);
        c->cinema_placed = 1;
    }
    Keys key = {NULL, 0};
    if (window_focused()) {
        key.state = SDL_GetKeyboardState(&key.count);
    } else {
        // Pending look and speed are dropped, so the camera does not drift while another window
        // has the keyboard.
        c->look_delta[0] = c->look_delta[1] = 0.0f;
        memset(c->cinema_velocity, 0, sizeof c->cinema_velocity);
    }
    float dt = frame_dt > 0.0 ? (float)(frame_dt < 0.1 ? frame_dt : 0.1) : 0.0f;
    // The share of the remaining way covered in this frame, about 0.18 at 60 frames a second. It
    // serves both the look and the movement.
    float a = 1.0f - expf(-12.0f * dt);
    float look_yaw = a * c->look_delta[0], look_pitch = a * c->look_delta[1];
    c->look_delta[0] *= 1.0f - a;
    c->look_delta[1] *= 1.0f - a;
    float aim_point[3];
    for (int k = 0; k < 3; k++)
        aim_point[k] = position[k] + kAimHeight * body[3 * k + 1];
    // Adds the car's movement since the last stored position, so the eye travels with the car
    // without turning with it.
    if (c->cinema_mode == 1) {
        for (int k = 0; k < 3; k++)
            c->cinema_eye[k] += position[k] - c->cinema_car_position[k];
    }
    // The eye swings on a sphere about a point above the car, keeping its distance but at least
    // 0.3. The angles are taken from the eye's present place, so no orbit state is stored; aim_at
    // turns the view to the car below.
    if (c->cinema_mode == 1 && c->cinema_aim) {
        float p[3] = {position[0], position[1] + kAimHeight, position[2]}, d[3];
        for (int k = 0; k < 3; k++)
            d[k] = c->cinema_eye[k] - p[k];
        float horizontal = sqrtf(d[0] * d[0] + d[2] * d[2]);
        float radius = fmaxf(kOrbitMinimum, finite_or(sqrtf(dot3(d, d)), kOrbitMinimum));
        float azimuth = atan2f(d[0], d[2]) + look_yaw;
        float elevation = clampf(atan2f(d[1], horizontal) + look_pitch, -kOrbitElevation, kOrbitElevation);
        c->cinema_eye[0] = p[0] + radius * sinf(azimuth) * cosf(elevation);
        c->cinema_eye[1] = p[1] + radius * sinf(elevation);
        c->cinema_eye[2] = p[2] + radius * cosf(azimuth) * cosf(elevation);
    } else {
        c->cinema_yaw += look_yaw;
        c->cinema_pitch += look_pitch;
    }
    c->cinema_pitch = clampf(finite_or(c->cinema_pitch, 0.0f), -kPitchLimit, kPitchLimit);
    c->cinema_roll += (key(SDL_SCANCODE_C) - key(SDL_SCANCODE_Z)) * 0.6f * dt;
    float basis[9];
    basis_from_angles(c, basis);
    float strafe = key(SDL_SCANCODE_D) - key(SDL_SCANCODE_A), forward = key(SDL_SCANCODE_W) - key(SDL_SCANCODE_S),
          rise = key(SDL_SCANCODE_E) - key(SDL_SCANCODE_Q);
    float speed = key(SDL_SCANCODE_LSHIFT) || key(SDL_SCANCODE_RSHIFT) ? 20.0f : key(SDL_SCANCODE_LCTRL) ? 1.0f : 5.0f;
    float length = sqrtf(strafe * strafe + forward * forward + rise * rise);
    // Moving along several axes at once is brought back to length 1, so diagonals are no faster.
    if (length > 1.0f)
        strafe /= length, forward /= length, rise /= length;
    float move[3];
    for (int k = 0; k < 3; k++) {
        float target = (basis[k] * strafe - basis[6 + k] * forward + (k == 1 ? rise : 0.0f)) * speed;
        // The exact distance covered while the speed eases towards its target, so the path does
        // not depend on the frame rate. It needs the old velocity and must come before the next
        // line.
        move[k] = (c->cinema_velocity[k] - target) * a / 12.0f + target * dt;
        c->cinema_velocity[k] += (target - c->cinema_velocity[k]) * a;
    }
    // Angles, movement and offset are in the car's axes here. Eye and rows are turned into the
    // world at the end, so the camera pitches and rolls with the body.
    if (c->cinema_mode == 2) {
        float world[3], local[9];
        memcpy(local, basis, sizeof local);
        for (int k = 0; k < 3; k++)
            c->mount_offset[k] += move[k];
        body_apply(body, c->mount_offset, world, 0);
        for (int k = 0; k < 3; k++)
            c->cinema_eye[k] = position[k] + world[k];
        for (int r = 0; r < 3; r++)
            body_apply(body, local + 3 * r, basis + 3 * r, 0);
    } else {
        for (int k = 0; k < 3; k++)
            c->cinema_eye[k] += move[k];
    }
    if (c->cinema_aim)
        aim_at(c, aim_point, basis);
    if (c->auto_focus) {
        float to_car[3] = {aim_point[0] - c->cinema_eye[0], aim_point[1] - c->cinema_eye[1],
                           aim_point[2] - c->cinema_eye[2]};
        // Distance along the line of sight, not straight to the car. A car behind the camera gives
        // a negative value and so the far focus.
        float along = -dot3(to_car, basis + 6);
        c->focus_distance = along >= kFocusMin ? along : kFocusFar;
    }
    // The basis is stored in world axes in all modes, as set_mode expects, and the car's position
    // becomes the starting point for the next frame's follow step.
    memcpy(c->cinema_basis, basis, sizeof basis);
    memcpy(c->cinema_car_position, position, sizeof position);
    race_show_camera(c, c->cinema_eye, basis, c->cinema_lens[0], c->cinema_lens[1], kNearPlane);
    race_show_car(c, 1);
    c->start_camera_active = c->dive_active = 0;
}
