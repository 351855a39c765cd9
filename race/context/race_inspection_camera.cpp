/*
 * race_inspection_camera.cpp: the inspection camera (F3), a plain
 * fly-through camera over a running race or replay. It starts where the
 * race camera is, turns with the arrow keys and flies with WASD, Q/E,
 * faster with Shift; the player's controls are idle while it is on.
 */
#include "race/context/race_context_local.h"

#include <SDL.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

namespace {

const float kTurnRate = 1.5f;    /* rad/s */
const float kPitchLimit = 1.55f; /* rad */
const float kSlow = 3.0f, kFast = 15.0f; /* m/s */

float clampf(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

struct Keys {
    const Uint8 *state;
    int count;
    float operator()(SDL_Scancode k) const { return (int)k < count && state[k] ? 1.0f : 0.0f; }
};

/* Rows right, up, back of an unrolled camera looking along `dir`. */
void basis_from_direction(const float dir[3], float basis[9])
{
    float *right = basis, *up = basis + 3, *back = basis + 6;
    for (int k = 0; k < 3; k++)
        back[k] = -dir[k];
    /* world up x back, level by construction */
    float rx = back[2], rz = -back[0], n = sqrtf(rx * rx + rz * rz);
    right[0] = n > 0.0f ? rx / n : 1.0f;
    right[1] = 0.0f;
    right[2] = n > 0.0f ? rz / n : 0.0f;
    up[0] = back[1] * right[2] - back[2] * right[1];
    up[1] = back[2] * right[0] - back[0] * right[2];
    up[2] = back[0] * right[1] - back[1] * right[0];
}

} // namespace

void race_toggle_inspection(RaceContext *c)
{
    if (!c || !c->scene_ready || c->split_battle)
        return;
    if (race_cinema_active(c))
        race_toggle_cinema(c);
    c->inspection_camera = !c->inspection_camera;
    c->inspection_placed = 0;
    printf("race: inspection camera %s (F3; WASD, Q/E, arrows, Shift)\n", c->inspection_camera ? "on" : "off");
    fflush(stdout);
}

void race_update_inspection_camera(RaceContext *c, double frame_dt)
{
    if (!c->inspection_camera)
        return;
    if (!c->inspection_placed) {
        if (!c->view_camera_set)
            return;
        memcpy(c->inspection_eye, c->view_eye, sizeof c->inspection_eye);
        memcpy(c->inspection_lens, c->view_lens, sizeof c->inspection_lens);
        const float *back = c->view_basis + 6;
        c->inspection_yaw = atan2f(-back[0], -back[2]);
        float sine = -back[1];
        c->inspection_pitch = asinf(sine == sine ? clampf(sine, -1.0f, 1.0f) : 0.0f);
        c->inspection_placed = 1;
    }
    float dt = frame_dt > 0.0 ? (float)(frame_dt < 0.1 ? frame_dt : 0.1) : 0.0f;
    Keys key;
    key.state = SDL_GetKeyboardState(&key.count);
    float yaw = c->inspection_yaw + (key(SDL_SCANCODE_LEFT) - key(SDL_SCANCODE_RIGHT)) * kTurnRate * dt;
    float pitch = c->inspection_pitch + (key(SDL_SCANCODE_UP) - key(SDL_SCANCODE_DOWN)) * kTurnRate * dt;
    /* a camera pose the view sent back as NaN starts level */
    c->inspection_yaw = yaw == yaw ? yaw : 0.0f;
    c->inspection_pitch = pitch == pitch ? clampf(pitch, -kPitchLimit, kPitchLimit) : 0.0f;
    float dir[3] = {sinf(c->inspection_yaw) * cosf(c->inspection_pitch), sinf(c->inspection_pitch),
                    cosf(c->inspection_yaw) * cosf(c->inspection_pitch)};
    float basis[9];
    basis_from_direction(dir, basis);
    float strafe = key(SDL_SCANCODE_D) - key(SDL_SCANCODE_A), forward = key(SDL_SCANCODE_W) - key(SDL_SCANCODE_S),
          rise = key(SDL_SCANCODE_E) - key(SDL_SCANCODE_Q);
    float speed = key(SDL_SCANCODE_LSHIFT) || key(SDL_SCANCODE_RSHIFT) ? kFast : kSlow;
    float length = sqrtf(strafe * strafe + forward * forward + rise * rise);
    if (length > 1.0f)
        speed /= length;
    for (int k = 0; k < 3; k++)
        c->inspection_eye[k] +=
            (basis[k] * strafe + dir[k] * forward + (k == 1 ? rise : 0.0f)) * speed * dt;
    race_show_camera(c, c->inspection_eye, basis, c->inspection_lens[0], c->inspection_lens[1],
                     c->inspection_lens[2]);
    race_show_car(c, 1);
    c->start_camera_active = 0;
}
