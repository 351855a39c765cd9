/*
 * race_cameras.cpp: which camera shows the race, once a displayed frame:
 * the course's TV cameras when they are asked for and the course has
 * them, else the followed car's on-car camera, with the look-back.
 */
#include "race/context/race_context_local.h"
#include "sim/core/guest_runtime.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

/* focal y of every race camera from its focal x */
const float kFocalAspect = 1.30122f;
const float kNear = 0.1f;

/* A car's camera mount record: offset, three turns in degrees, the lens
 * value and a word of its own. */
struct CameraMount {
    float offset[3];
    float angles[3];
    float lens;
    uint32_t word;
};
static_assert(sizeof(CameraMount) == 32, "32-byte mount records");

int env_set(const char *name)
{
    const char *v = getenv(name);
    return v && v[0];
}

void normalise(float v[3])
{
    float n = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (n > 0.0f)
        for (int k = 0; k < 3; k++)
            v[k] /= n;
}

/* The TV camera's target: the car's position and its course distance
 * unwrapped over the laps. */
int tv_camera_target(RaceContext *c, int32_t car, float target[4])
{
    const RacePresentHooks *p = race_present_hooks();
    float heading;
    uint32_t guest = race_session_car_address(c->session, car), race = race_session_guest_race(c->session);
    if (!guest || !race || !race_session_car_position(c->session, car, target, &heading))
        return 0;
    float distance = guest_read_f32(guest + 1448);
    int32_t lap = (int32_t)guest_read_u8(race + 52197) + (int32_t)guest_read_u16(guest + 1456);
    target[3] = p->cam_dive_unwrap_distance ? p->cam_dive_unwrap_distance(p->user, c->dive_bank, distance, lap)
                                            : distance;
    return 1;
}

int update_tv_camera(RaceContext *c)
{
    const RacePresentHooks *p = race_present_hooks();
    if (!c->dive_bank_tried) {
        c->dive_bank_tried = 1;
        const uint8_t *bytes = nullptr;
        size_t size = 0;
        if (p->cam_dive_open && race_view_get_course_bytes(c->view, &bytes, &size))
            c->dive_bank = p->cam_dive_open(p->user, bytes, size);
        if (!c->dive_bank) {
            printf("race: no TV cameras (REP4 +0xB0) on this course\n");
            fflush(stdout);
        }
    }
    float target[4];
    if (!c->dive_bank || !tv_camera_target(c, 0, target))
        return 0;
    if (p->cam_dive_set_time_scale)
        p->cam_dive_set_time_scale(p->user, c->dive_bank, 1.0f);
    DiveShot shot;
    memset(&shot, 0, sizeof shot);
    if (!p->cam_dive_eval || !p->cam_dive_eval(p->user, c->dive_bank, target, &shot))
        return 0;
    if (!race_apply_look_at_camera(c, shot.eye, shot.target, shot.roll, shot.focal_x, shot.focal_y))
        return 0;
    race_view_set_visible(c->view, 1);
    return 1;
}

void update_on_car_camera(RaceContext *c)
{
    int32_t car = 0, kind = c->replay_playing ? 1 : c->view_1p;
    CameraMount mount;
    float eye[3], mount_basis[9], basis[9];
    if (!race_view_get_car_mount(c->view, car, kind, (uint8_t *)&mount) ||
        !race_session_car_transform(c->session, car, kind, mount.offset, mount.angles, eye, mount_basis)) {
        race_view_set_visible(c->view, kind != 0);
        return;
    }
    race_camera_basis_from_mount(mount_basis, basis);
    if (!c->replay_playing && c->look_back && (kind == 0 || kind == 1 || kind == 6)) {
        if (kind != 6)
            for (int k = 0; k < 3; k++)
                eye[k] += 2.0f * (mount.offset[0] * basis[k] + mount.offset[2] * basis[6 + k]);
        for (int k = 0; k < 3; k++) {
            basis[k] = -basis[k];
            basis[6 + k] = -basis[6 + k];
        }
    }
    float focal = race_mount_focal(kind, mount.lens);
    race_view_set_camera(c->view, eye, basis, focal, focal * kFocalAspect, kNear);
    race_view_set_visible(c->view, kind != 0);
}

} // namespace

void race_camera_basis_from_mount(const float mount[9], float basis[9])
{
    memcpy(&basis[0], &mount[6], 3 * sizeof(float));
    memcpy(&basis[3], &mount[0], 3 * sizeof(float));
    memcpy(&basis[6], &mount[3], 3 * sizeof(float));
}

float race_mount_focal(int32_t kind, float lens)
{
    if (kind == 0 || kind == 1)
        return 1.73205f;
    return (float)(1.0 / tan(atan(1.0 / (double)lens) * 4.0 / 3.0));
}

int race_apply_look_at_camera(RaceContext *c, const float eye[3], const float target[3], float roll, float focal_x,
                              float focal_y)
{
    float back[3] = {eye[0] - target[0], eye[1] - target[1], eye[2] - target[2]};
    float length = sqrtf(back[0] * back[0] + back[1] * back[1] + back[2] * back[2]);
    if (!(length > 0.0f))
        return 0;
    normalise(back);
    float horizontal = sqrtf(back[0] * back[0] + back[2] * back[2]);
    if (!(horizontal > 0.0f))
        return 0;
    float right[3] = {back[2] / horizontal, 0.0f, -back[0] / horizontal};
    float up[3] = {back[1] * right[2] - back[2] * right[1], back[2] * right[0] - back[0] * right[2],
                   back[0] * right[1] - back[1] * right[0]};
    float r = roll * 3.14159265f / 180.0f, cr = cosf(r), sr = sinf(r);
    float basis[9];
    for (int k = 0; k < 3; k++) {
        basis[k] = right[k] * cr + up[k] * sr;
        basis[3 + k] = up[k] * cr - right[k] * sr;
        basis[6 + k] = back[k];
    }
    race_view_set_camera(c->view, eye, basis, focal_x, focal_y, kNear);
    return 1;
}

void race_update_cameras(RaceContext *c, double)
{
    if (!c || !c->session || !c->scene_ready || c->split_battle)
        return;
    c->dive_active = 0;
    if (c->replay_playing || env_set("KIVO_RACE_TV"))
        c->dive_active = update_tv_camera(c);
    if (!c->dive_active) {
        const RacePresentHooks *p = race_present_hooks();
        if (c->dive_bank && p->cam_dive_reset)
            p->cam_dive_reset(p->user, c->dive_bank);
        update_on_car_camera(c);
    }
}

void race_end_cameras(RaceContext *c)
{
    if (!c)
        return;
    free(c->dive_bank);
    c->dive_bank = nullptr;
    c->dive_bank_tried = 0;
    c->dive_active = 0;
}
