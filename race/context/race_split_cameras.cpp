/*
 * race_split_cameras.cpp: the cameras a player steers by hand. In a
 * split battle each player has an on-car camera of their own kind, the
 * view's camera is the first player's and the listener stands between
 * both; the halves are drawn each from its player's camera, the in-car
 * and roof kinds with a rear-view mirror. Behind the car the right mouse
 * button orbits the chase camera round the player's car, which returns
 * to its place over 0.4 s once the button is let go.
 */
#include "race/context/race_context_local.h"

#include <SDL.h>

#include <cmath>
#include <cstring>

namespace {

const float kNear = 0.1f;
const float kPitchLow = -0.20943952f, kPitchHigh = 1.0471976f; /* -12 and 60 degrees */
const float kReturnSeconds = 0.4f;

/* v turned by angle about the unit axis k (Rodrigues). */
void rotate_about_axis(float v[3], const float k[3], float angle)
{
    float c = cosf(angle), s = sinf(angle);
    float dot = k[0] * v[0] + k[1] * v[1] + k[2] * v[2];
    float cross[3] = {k[1] * v[2] - k[2] * v[1], k[2] * v[0] - k[0] * v[2], k[0] * v[1] - k[1] * v[0]};
    for (int i = 0; i < 3; i++)
        v[i] = v[i] * c + cross[i] * s + k[i] * dot * (1.0f - c);
}

/* The orbit's mouse: the right button's state and the relative motion
 * since the last read (read every frame, so that an old motion never
 * turns a new press). */
int read_orbit_mouse(int32_t *dx, int32_t *dy)
{
    int x = 0, y = 0;
    SDL_GetRelativeMouseState(&x, &y);
    *dx = x;
    *dy = y;
    return (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON(SDL_BUTTON_RIGHT)) != 0;
}

/* The race music for the split battle's listener: -1 with it off. */
int32_t split_music_volume(const RaceContext *c)
{
    return c->bgm_on ? c->bgm_volume : -1;
}

} // namespace

void race_orbit_follow(RaceOrbit *o, int held, int32_t dx, int32_t dy, float dt)
{
    if (!o)
        return;
    if (held) {
        if (!o->held)
            o->timer = 0.0f;
        o->held = 1;
        o->yaw -= (float)dx * 0.004f;
        o->pitch -= (float)dy * 0.003f;
        o->pitch = fminf(fmaxf(o->pitch, kPitchLow), kPitchHigh);
        o->weight = 1.0f;
        return;
    }
    if (o->held) {
        o->held = 0;
        o->timer = kReturnSeconds;
    }
    if (!(o->timer > 0.0f) && o->yaw == 0.0f && o->pitch == 0.0f)
        return;
    o->timer -= dt;
    if (o->timer > 0.0f) {
        float share = o->timer / kReturnSeconds;
        o->weight = share * share;
    } else {
        o->timer = 0.0f;
        o->yaw = o->pitch = o->weight = 0.0f;
    }
}

int race_orbit_camera(const RaceOrbit *o, const float car[3], float eye[3], float basis[9])
{
    if (!o || (o->yaw == 0.0f && o->pitch == 0.0f))
        return 0;
    static const float vertical[3] = {0.0f, 1.0f, 0.0f};
    float offset[3] = {eye[0] - car[0], eye[1] - car[1], eye[2] - car[2]};
    float yaw = o->weight * o->yaw, pitch = o->weight * o->pitch;
    rotate_about_axis(offset, vertical, yaw);
    for (int r = 0; r < 3; r++)
        rotate_about_axis(&basis[3 * r], vertical, yaw);
    float right[3] = {basis[0], basis[1], basis[2]};
    float n = sqrtf(right[0] * right[0] + right[1] * right[1] + right[2] * right[2]);
    if (n > 0.0f) {
        for (float &v : right)
            v /= n;
        rotate_about_axis(offset, right, pitch);
        for (int r = 0; r < 3; r++)
            rotate_about_axis(&basis[3 * r], right, pitch);
    }
    float length = sqrtf(offset[0] * offset[0] + offset[1] * offset[1] + offset[2] * offset[2]);
    if (length < 2.0f && length > 0.0001f)
        for (float &v : offset)
            v *= 2.0f / length;
    for (int i = 0; i < 3; i++)
        eye[i] = car[i] + offset[i];
    if (eye[1] < car[1] + 0.5f)
        eye[1] = car[1] + 0.5f;
    return 1;
}

void race_reset_mouse_orbit(RaceContext *c)
{
    if (c->orbit.held && !c->cinema_on)
        SDL_SetRelativeMouseMode(SDL_FALSE);
    c->orbit = RaceOrbit{};
}

void race_apply_mouse_orbit(RaceContext *c, int32_t kind, float eye[3], float basis[9], double dt)
{
    if (kind != 1 || !c->scene_ready || c->replay_playing || c->split_battle || c->cinema_on ||
        c->start_camera_active || c->dive_active || c->inspection_camera || c->pause_screen) {
        race_reset_mouse_orbit(c);
        return;
    }
    int32_t dx, dy;
    int held = read_orbit_mouse(&dx, &dy);
    if (held != (c->orbit.held != 0))
        SDL_SetRelativeMouseMode(held ? SDL_TRUE : SDL_FALSE);
    race_orbit_follow(&c->orbit, held, held ? dx : 0, held ? dy : 0, (float)dt);
    float car[3], body[9];
    if (c->orbit.yaw == 0.0f && c->orbit.pitch == 0.0f)
        return;
    if (race_session_car_pose(c->session, 0, car, body, nullptr))
        race_orbit_camera(&c->orbit, car, eye, basis);
}

const RaceSplitCamera *race_split_camera(const RaceContext *c, int32_t player)
{
    return c && player >= 0 && player < 2 ? &c->split_cameras[player] : nullptr;
}

void race_update_split_camera(RaceContext *c, int32_t player)
{
    int32_t kind = player ? c->view_2p : c->view_1p;
    int look_back = player ? c->look_back_2p : c->look_back;
    RaceCameraMount mount;
    float eye[3], mount_basis[9], basis[9];
    if (!race_view_get_car_mount(c->view, player, kind, (uint8_t *)&mount) ||
        !race_session_car_transform(c->session, player, kind, mount.offset, mount.angles, eye, mount_basis))
        return;
    race_camera_basis_from_mount(mount_basis, basis);
    if (look_back)
        race_camera_look_back(kind, mount.offset, eye, basis);
    float focal = race_mount_focal(kind, mount.lens) * race_speed_fov_scale(kind);
    RaceSplitCamera *s = &c->split_cameras[player];
    memcpy(s->eye, eye, sizeof s->eye);
    memcpy(s->basis, basis, sizeof s->basis);
    s->focal_x = focal * 0.5f * 1.2f;
    s->focal_y = focal * RACE_FOCAL_ASPECT * 1.2f;
    s->near_plane = kNear;
    s->valid = 1;
}

void race_update_split_cameras(RaceContext *c)
{
    race_reset_mouse_orbit(c);
    race_update_split_camera(c, 0);
    race_update_split_camera(c, 1);
    c->start_camera_active = c->dive_active = 0;
    const RaceSplitCamera *first = &c->split_cameras[0], *second = &c->split_cameras[1];
    if (first->valid)
        race_show_camera(c, first->eye, first->basis, first->focal_x, first->focal_y, first->near_plane);
    if (!c->race_sound)
        race_sound_begin(c);
    if (first->valid && second->valid)
        race_sound_attach_split_listener(c, first->eye, first->basis, second->eye, second->basis, c->view_1p,
                                         c->view_2p, split_music_volume(c));
}

int race_draw_split_halves(RaceContext *c)
{
    int drawn = 0;
    for (int32_t p = 0; p < 2; p++) {
        RaceSplitCamera *s = &c->split_cameras[p];
        if (!s->valid)
            race_update_split_camera(c, p);
        if (!s->valid)
            continue;
        int32_t kind = p ? c->view_2p : c->view_1p;
        float top = (float)p * 224.0f;
        race_view_set_camera(c->view, s->eye, s->basis, s->focal_x, s->focal_y, s->near_plane);
        drawn |= race_view_draw_split(c->view, p, kind != 0, top, 224.0f);
        if (kind != 0 && kind != 6)
            continue;
        /* the mirror: the player's camera looking back, a mirror image */
        float mirror[9];
        memcpy(mirror, s->basis, sizeof mirror);
        for (int k = 6; k < 9; k++)
            mirror[k] = -mirror[k];
        race_view_set_camera(c->view, s->eye, mirror, 2.0f * 40.0f / 240.0f, 2.0f, s->near_plane);
        race_view_draw_inset(c->view, p, 200.0f, top + (p ? 8.0f : 16.0f), 240.0f, 40.0f);
        race_view_set_camera(c->view, s->eye, s->basis, s->focal_x, s->focal_y, s->near_plane);
    }
    return drawn;
}
