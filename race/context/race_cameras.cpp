/*
 * race_cameras.cpp: which camera shows the race, once a displayed frame:
 * the course's start camera during the count-down, the course's TV
 * cameras when they are asked for and the course has them, else the
 * followed car's on-car camera, with the look-back and, behind the car,
 * the sense of speed: a wider lens, an eye that lags the acceleration and
 * a shake, and the mouse's orbit round the car; over them a test film's
 * camera moving round the player's car. A split battle's cameras come
 * from race_split_cameras.cpp.
 */
#include "race/context/race_context_local.h"
#include "disc/asset/disc_asset.h"
#include "platform/app/config/app_hooks.h"
#include "sim/core/guest_runtime.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const float kNear = 0.1f;

// A variable set to an empty string counts as not set, while "0" counts as set.
int env_set(const char *name)
{
    const char *v = getenv(name);
    return v && v[0];
}

float length(const float v[3])
{
    return sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

void cross(const float a[3], const float b[3], float out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// A zero vector is left as it is, so callers that need a direction test the length themselves.
void normalise(float v[3])
{
    float n = length(v);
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
    // The address tests come before the guest reads below, which add fixed offsets to these
    // addresses.
    if (!guest || !race || !race_session_car_position(c->session, car, target, &heading))
        return 0;
    float distance = guest_read_f32(guest + 1448);
    int32_t lap = (int32_t)guest_read_u8(race + 52197) + (int32_t)guest_read_u16(guest + 1456);
    target[3] = p->cam_dive_unwrap_distance ? p->cam_dive_unwrap_distance(p->user, c->dive_bank, distance, lap)
                                            : distance;
    return 1;
}

/* The shot of the start camera and the time inside it, s seconds before
 * the start camera ends: the shots play in rising order, the first held
 * at time 0 until the last entry's seconds are left. A replay's start
 * has five shots. */
void start_shot(float s, int replay, int32_t *shot, float *time)
{
    // Entries are seconds before the camera's end, compared in rising order, while shot numbers
    // run the other way. Live, s = 5 first fits under 9, giving shot 0 at time 5 - ... counted as
    // 9 - 5 = 4; s = 0.25 fits under 1, giving shot 2 at 0.75. At 9 or more the loop finds nothing
    // and shot 0 is held at time 0.
    static const float live[] = {1.0f, 2.0f, 9.0f}, replayed[] = {1.0f, 2.0f, 3.0f, 4.0f, 11.0f};
    const float *table = replay ? replayed : live;
    const int32_t count = replay ? 5 : 3;
    for (int32_t i = 0; i < count; i++)
        if (s < table[i]) {
            *shot = count - 1 - i;
            *time = table[i] - s;
            return;
        }
    *shot = 0;
    *time = 0.0f;
}

/* The course's start-camera shots from its file: the word at +208 (a
 * replay's at +212) gives the offset of their block. */
StartCamera *open_start_shots(const uint8_t *bytes, size_t size, int replay)
{
    const RacePresentHooks *p = race_present_hooks();
    // The size test keeps the four-byte reads at +208 and +212 inside the file.
    if (!p->cam_start_open || size < 256)
        return nullptr;
    const uint8_t *word = bytes + (replay ? 212 : 208);
    uint32_t offset = (uint32_t)word[0] | (uint32_t)word[1] << 8 | (uint32_t)word[2] << 16 | (uint32_t)word[3] << 24;
    // An offset of 0 means there is no block. An offset at or past the end is refused, so the
    // length passed on below is at least 1 and cannot wrap round.
    if (offset == 0 || offset >= size)
        return nullptr;
    return p->cam_start_open(p->user, bytes + offset, size - offset);
}

int update_tv_camera(RaceContext *c)
{
    const RacePresentHooks *p = race_present_hooks();
    // The flag is set before the attempt, so a course without TV cameras is tried, and its message
    // printed, once. race_end_cameras clears the flag again.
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
    if (!c->dive_bank || !tv_camera_target(c, race_followed_car(c), target))
        return 0;
    // The shots follow the replay's speed, so the factor has to be handed over before this frame's
    // evaluation.
    if (p->cam_dive_set_time_scale)
        p->cam_dive_set_time_scale(p->user, c->dive_bank, c->replay_playing ? c->replay_speed_factor : 1.0f);
    DiveShot shot;
    memset(&shot, 0, sizeof shot);
    if (!p->cam_dive_eval || !p->cam_dive_eval(p->user, c->dive_bank, target, &shot))
        return 0;
    // A cut between two of the bank's shots leaves dive_active at 1, so race_update_cameras would
    // not notice it; it is reported here instead.
    if (shot.cut)
        race_sound_note_camera_cut(c);
    if (!race_apply_look_at_camera(c, shot.eye, shot.target, shot.roll, shot.focal_x, shot.focal_y))
        return 0;
    race_show_car(c, 1);
    return 1;
}

/* The chase camera's lag behind the acceleration and its shake. */
void apply_speed_effects(RaceContext *c, int32_t kind, float eye[3], float basis[9], double dt)
{
    // The effects belong to kind 1 in a live race. The negated comparison also turns away a NaN
    // dt, and no later line divides by a dt of 0.
    if (kind != 1 || c->replay_playing || !(dt > 0.0))
        return;
    RaceCarStatus status;
    // With no status the last speed is used again, so the change in speed is 0 and the effects
    // settle instead of jumping.
    float v = race_session_car_status(c->session, 0, &status) ? status.speed : c->prev_speed;
    float t = (float)dt;
    float dv = v - c->prev_speed, a = dv / t;
    c->prev_speed = v;
    // An exponential step gives the same easing at different frame rates: in 0.05 s the value
    // covers about 63% of the remaining way.
    c->smoothed_accel += (1.0f - expf(-t / 0.05f)) * (a - c->smoothed_accel);
    if (app_options_speed_cam_lag()) {
        // An acceleration of 10 gives k = -0.06, and from 30 upwards k stays at -0.18. The offset
        // runs along the third basis row and eases towards k over about 0.12 s.
        float k = fminf(fmaxf(-c->smoothed_accel * 0.006f, -0.18f), 0.18f);
        for (int i = 0; i < 3; i++)
            c->lag_offset[i] += (1.0f - expf(-t / 0.12f)) * (k * basis[6 + i] - c->lag_offset[i]);
    } else {
        // With the option off the offset fades instead of snapping back: after 22 calls less than
        // a tenth of it is left.
        for (float &l : c->lag_offset)
            l *= 0.9f;
    }
    for (int i = 0; i < 3; i++)
        eye[i] += c->lag_offset[i];
    if (!app_options_speed_shake())
        return;
    // One call adds at most 0.05 to the energy, and 0.9 a second drains away below, which is 0.015
    // a frame at 60 frames a second. The energy stays between 0 and 1.
    float e = fminf(1.0f, fminf(1.0f, fabsf(dv) * 0.02f + fabsf(a) * 0.01f) * 0.05f + c->shake_energy);
    e = fmaxf(0.0f, e - 0.9f * t);
    c->shake_energy = e;
    c->shake_phase += t;
    // Squaring keeps weak shaking faint: energy 0.5 gives 0.0375 degrees, energy 1 gives 0.15.
    float amplitude = 0.15f * e * e;
    // The two turns read the noise at different rates and with different seeds, so they do not
    // move in step.
    race_turn_rows(basis, 0, 2, race_camera_noise(c->shake_phase * 7.0f, 0x1234u) * amplitude);
    race_turn_rows(basis, 1, 2, race_camera_noise(c->shake_phase * 9.0f + 13.0f, 0x5678u) * amplitude);
}

void update_on_car_camera(RaceContext *c, double dt)
{
    // A replay takes kind 1 here whatever view the player has chosen.
    int32_t car = race_followed_car(c), kind = c->replay_playing ? 1 : c->view_1p;
    RaceCameraMount mount;
    float eye[3], mount_basis[9], basis[9];
    // Without a mount or a transform the camera set last stays in place, but the car's visibility
    // still follows the kind: kind 0 hides it.
    if (!race_view_get_car_mount(c->view, car, kind, (uint8_t *)&mount) ||
        !race_session_car_transform(c->session, car, kind, mount.offset, mount.angles, eye, mount_basis)) {
        race_show_car(c, kind != 0);
        return;
    }
    race_camera_basis_from_mount(mount_basis, basis);
    // The look-back comes before the lag, shake and orbit, so these work on the basis that has
    // already been turned round.
    if (!c->replay_playing && c->look_back && (kind == 0 || kind == 1 || kind == 6))
        race_camera_look_back(kind, mount.offset, eye, basis);
    float focal = race_mount_focal(kind, mount.lens) * race_speed_fov_scale(kind);
    apply_speed_effects(c, kind, eye, basis, dt);
    race_apply_mouse_orbit(c, kind, eye, basis, dt);
    race_show_camera(c, eye, basis, focal, focal * RACE_FOCAL_ASPECT, kNear);
    race_show_car(c, kind != 0);
}

} // namespace

// local holds three rows: eye, target and up. They are turned about the vertical by heading, and
// the first two are also moved to place. At 90 degrees, local z (0, 0, 1) becomes world x (1, 0,
// 0). The resulting basis has the rows right, up and back, the order race_show_camera is given
// throughout.
int race_motion_camera_frame(const float local[9], const float place[3], float heading, float eye[3],
                             float basis[9])
{
    float world[9], ch = cosf(heading), sh = sinf(heading);
    for (int k = 0; k < 3; k++) {
        const float *v = &local[3 * k];
        float origin = k < 2 ? 1.0f : 0.0f; /* eye and target are points, up a direction */
        world[3 * k] = origin * place[0] + v[0] * ch + v[2] * sh;
        world[3 * k + 1] = origin * place[1] + v[1];
        world[3 * k + 2] = origin * place[2] + v[2] * ch - v[0] * sh;
    }
    float back[3], right[3], up[3];
    for (int k = 0; k < 3; k++)
        back[k] = world[k] - world[3 + k];
    // Fails when eye and target coincide; written as a negation so that NaN fails too.
    if (!(length(back) >= 1e-6f))
        return 0;
    normalise(back);
    cross(&world[6], back, right);
    // Fails when up runs along the line of sight, since no right direction can be found from it.
    if (!(length(right) >= 1e-6f))
        return 0;
    normalise(right);
    // back and right are unit length and at right angles, so this needs no normalising. It
    // replaces the given up, which may have leaned towards the view.
    cross(back, right, up);
    // The outputs are written after both tests have passed, so on failure the caller's eye and
    // basis are unchanged.
    memcpy(eye, world, 3 * sizeof *eye);
    memcpy(&basis[0], right, sizeof right);
    memcpy(&basis[3], up, sizeof up);
    memcpy(&basis[6], back, sizeof back);
    return 1;
}

// Turns rows a and b within their common plane, in place, so an orthonormal basis stays
// orthonormal. At 90 degrees row a becomes the old row b negated, and row b becomes the old row a.
void race_turn_rows(float basis[9], int a, int b, float degrees)
{
    float r = degrees * 3.14159265f / 180.0f, cr = cosf(r), sr = sinf(r);
    for (int k = 0; k < 3; k++) {
        float x = basis[3 * a + k], y = basis[3 * b + k];
        basis[3 * a + k] = x * cr - y * sr;
        basis[3 * b + k] = x * sr + y * cr;
    }
}

float race_speed_fov_scale(int32_t kind)
{
    if (kind != 1 || !app_options_speed_fov())
        return 1.0f;
    float d = (float)app_options_speed_fov_degrees() * app_options_speed_level();
    if (!(d > 0.0f))
        return 1.0f;
    const float degree = 3.14159265f / 180.0f;
    // The scale multiplies a focal length, so a value below 1 widens the view. It takes a 60
    // degree field to 60 + d, at most 90: d = 10 gives tan 30 / tan 35, about 0.82.
    return tanf(30.0f * degree) / tanf((fminf(d, 30.0f) + 60.0f) / 2.0f * degree);
}

float race_camera_noise(float x, uint32_t seed)
{
    // The limit keeps the conversion to int64_t below in range, and NaN fails the comparison and
    // returns 0.
    if (!(fabsf(x) < 1e15f))
        return 0.0f;
    float i = floorf(x), f = x - i;
    // Hashes a whole-number position into a slope from -1 to 1. The same seed and position give
    // the same slope, so the noise can be repeated.
    auto gradient = [seed](int64_t j) {
        uint32_t h = seed + (uint32_t)j * 0x9E3779B9u;
        h = (h ^ (h >> 16)) * 0x85EBCA6Bu;
        return (float)((h ^ (h >> 13)) & 0xFFFFu) / 32767.5f - 1.0f;
    };
    int64_t j = (int64_t)i;
    float a = gradient(j) * f, b = gradient(j + 1) * (f - 1.0f);
    // A smoothstep blend of the two neighbouring slopes. The result is 0 at whole x, and the
    // factor 2 brings the range to -1 to 1: halfway between slopes 1 and -1 it is 1.
    return 2.0f * (a + (b - a) * f * f * (3.0f - 2.0f * f));
}

// Reorders rows without changing them: the mount's third row becomes right, its first up and its
// second back.
void race_camera_basis_from_mount(const float mount[9], float basis[9])
{
    memcpy(&basis[0], &mount[6], 3 * sizeof(float));
    memcpy(&basis[3], &mount[0], 3 * sizeof(float));
    memcpy(&basis[6], &mount[3], 3 * sizeof(float));
}

// The eye has to move before the rows are negated, as the move uses the old directions. It shifts
// by twice the offset along right and back, leaving the up part alone; kind 6 keeps its eye.
// Negating right and back but not up is a half turn about up, so the basis does not become a
// mirror image.
void race_camera_look_back(int32_t kind, const float offset[3], float eye[3], float basis[9])
{
    if (kind != 6)
        for (int k = 0; k < 3; k++)
            eye[k] += 2.0f * (offset[0] * basis[k] + offset[2] * basis[6 + k]);
    for (int k = 0; k < 3; k++) {
        basis[k] = -basis[k];
        basis[6 + k] = -basis[6 + k];
    }
}

float race_lens_focal(float lens)
{
    // Widens the half angle by a third. A lens of 1.73205 is a half angle of 30 degrees, which
    // becomes 40 and gives a focal of about 1.19.
    return (float)(1.0 / tan(atan(1.0 / (double)lens) * 4.0 / 3.0));
}

float race_mount_focal(int32_t kind, float lens)
{
    // These kinds ignore the mount's lens: 1.73205 is 1 / tan 30, the 60 degree field that
    // race_speed_fov_scale starts from.
    if (kind == 0 || kind == 1)
        return 1.73205f;
    return race_lens_focal(lens);
}

int race_apply_look_at_camera(RaceContext *c, const float eye[3], const float target[3], float roll, float focal_x,
                              float focal_y)
{
    float back[3] = {eye[0] - target[0], eye[1] - target[1], eye[2] - target[2]};
    float length = sqrtf(back[0] * back[0] + back[1] * back[1] + back[2] * back[2]);
    // With the eye on the target there is no direction to look in; the function returns 0 and the
    // shown camera stays as it was.
    if (!(length > 0.0f))
        return 0;
    normalise(back);
    float horizontal = sqrtf(back[0] * back[0] + back[2] * back[2]);
    // Looking straight up or down leaves no level right row to build from, so this fails too.
    if (!(horizontal > 0.0f))
        return 0;
    float right[3] = {back[2] / horizontal, 0.0f, -back[0] / horizontal};
    float up[3];
    cross(back, right, up);
    float r = roll * 3.14159265f / 180.0f, cr = cosf(r), sr = sinf(r);
    float basis[9];
    for (int k = 0; k < 3; k++) {
        // Roll turns right and up about the line of sight: at 90 degrees right becomes the old up,
        // and up becomes the old right negated.
        basis[k] = right[k] * cr + up[k] * sr;
        basis[3 + k] = up[k] * cr - right[k] * sr;
        basis[6 + k] = back[k];
    }
    race_show_camera(c, eye, basis, focal_x, focal_y, kNear);
    return 1;
}

int race_update_start_camera(RaceContext *c)
{
    RaceCarStatus status;
    const uint8_t *bytes = nullptr;
    size_t size = 0;
    RunwayView course;
    /* a licence test's start has a camera of its own */
    if (c->prepared && !c->replay_playing &&
        (c->prepared_request.exam_kind == 1 || c->prepared_request.exam_kind == 2))
        return race_show_licence_start_camera(c);
    if (!race_view_get_course_bytes(c->view, &bytes, &size) || !asset_open_runway(&course, bytes, size) ||
        !race_session_car_status(c->session, 0, &status) || status.rolling)
        return 0;
    int32_t n = status.countdown_base;
    float s;
    if (!c->replay_playing) {
        // The count-down is in sixtieths of a second and the camera ends with 60 left. At n = 180,
        // s is 2; the table comparison is strict, so 2 falls under 9 and shows shot 0 at time 7.
        if (n <= 60)
            return 0;
        s = (float)(n - 60) / 60.0f;
    } else {
        /* a replay's start camera runs on its own steps, to a second
         * after the start */
        if (c->start_camera_end < 0 && n > 0)
            c->start_camera_end = (int32_t)c->step_count + 60 + n;
        s = (float)(c->start_camera_end - (int32_t)c->step_count) / 60.0f;
        if (c->start_camera_end < 0 || !(s > 0.0f))
            return 0;
    }
    // Opened once, with success or without. Whether the live or the replay block is used is
    // settled at that moment and holds until race_end_cameras.
    if (!c->start_shots_opened) {
        c->start_shots_opened = 1;
        c->start_shots = open_start_shots(bytes, size, c->replay_playing);
    }
    const RacePresentHooks *p = race_present_hooks();
    int32_t shot;
    float time, local[9], lens;
    start_shot(s, c->replay_playing, &shot, &time);
    if (!c->start_shots || !p->cam_start_eval || !p->cam_start_eval(p->user, c->start_shots, shot, time, local, &lens))
        return 0;
    float reference[3], heading;
    // The live opening shot stands at the course's point 0 and not at a car. The point holds x, y,
    // z and a heading, which is turned by half a circle below.
    if (shot == 0 && !c->replay_playing) {
        uint8_t point[16];
        float q[4];
        asset_runway_point(&course, 0, point);
        memcpy(q, point, sizeof q);
        memcpy(reference, q, sizeof reference);
        float ground;
        // The road height is looked up from 2 above the point; if none is found, the point's own y
        // stays.
        if (asset_runway_height(&course, q[0], q[2], q[1] + 2.0f, &ground))
            reference[1] = ground;
        heading = q[3] + 3.14159265f;
    } else {
        if (!race_session_car_position(c->session, 0, reference, &heading))
            return 0;
        // An odd order_index negates the x of eye, target and up, which mirrors the shot to the
        // car's other side.
        if (!c->replay_playing && (status.order_index & 1))
            for (int k = 0; k < 3; k++)
                local[3 * k] = -local[3 * k];
    }
    if (env_set("KIVO_START_CAM_LOG") && n % 30 == 0)
        printf("start cam: %d frames, motion %d at %.3f, ref %.2f %.2f %.2f yaw %.3f, local eye %.2f %.2f %.2f target "
               "%.2f %.2f %.2f, fov %.3f\n",
               n, shot + 1, (double)time, (double)reference[0], (double)reference[1], (double)reference[2],
               (double)heading, (double)local[0], (double)local[1], (double)local[2], (double)local[3],
               (double)local[4], (double)local[5], (double)lens);
    float world[3], basis[9];
    if (!race_motion_camera_frame(local, reference, heading, world, basis))
        return 0;
    // lens is half the field in radians, so 0.5236 (30 degrees) gives a focal of about 1.732.
    float focal = 1.0f / tanf(lens);
    race_show_camera(c, world, basis, focal, focal * RACE_FOCAL_ASPECT, kNear);
    race_show_car(c, 1);
    return 1;
}

void race_update_film_camera(RaceContext *c, double dt)
{
    const char *film = getenv("KIVO_RACE_FILM");
    if (!film || c->split_battle)
        return;
    int crane = strcmp(film, "crane") == 0, low = strcmp(film, "low") == 0, orbit = strcmp(film, "orbit") == 0;
    if (!crane && !low && !orbit)
        return;
    c->film_clock += dt;
    // The path is held at its start for the first 10 seconds on the clock.
    double t = c->film_clock - 10.0 > 0.0 ? c->film_clock - 10.0 : 0.0;
    float p[3], m[9];
    if (!race_session_car_pose(c->session, 0, p, m, nullptr))
        return;
    double a, b, d;
    if (crane) {
        // A smoothstep over 24 seconds, after which the crane stands still. Halfway, at t = 12, s
        // is 0.5 and the eye is 6.5 to the side, 11.5 up and 2 forward.
        double k = t / 24.0 < 1.0 ? t / 24.0 : 1.0, s = k * k * (3.0 - 2.0 * k);
        a = 4.0 + 5.0 * s, b = 1.5 + 20.0 * s, d = -3.0 + 10.0 * s;
    } else if (low) {
        // The side distance and height are fixed while the eye slides between 2.2 behind and 2.2
        // ahead of the car, there and back in about 52 seconds.
        a = 3.6, b = 0.75, d = 4.4 * (0.5 - 0.5 * cos(0.12 * t)) - 2.2;
    } else {
        // A circle of radius 5.2 round the car, taking about 57 seconds, while the height swings
        // between 1.4 and 2.8.
        double g = 0.11 * t - 1.3;
        a = 5.2 * sin(g), b = 1.4 + 0.7 * (1.0 - cos(0.1 * t)), d = 5.2 * cos(g);
    }
    /* the car's basis columns: side, up, forward */
    float eye[3], target[3];
    for (int k = 0; k < 3; k++) {
        eye[k] = (float)(p[k] + a * m[3 * k] + b * m[3 * k + 1] + d * m[3 * k + 2]);
        target[k] = p[k] + 0.65f * m[3 * k + 1];
    }
    float offset[3] = {eye[0] - target[0], eye[1] - target[1], eye[2] - target[2]};
    if (!(length(offset) > 0.001f) || !race_apply_look_at_camera(c, eye, target, 0.0f, 1.5f, 1.95183f))
        return;
    race_show_car(c, 1);
    c->start_camera_active = 0;
}

// Runs in order of precedence: start camera, dive camera, TV cameras, then the on-car camera when
// none of them took the frame. The calls after that may show another camera over the result, and
// since race_show_camera overwrites what it is given, the last one to call it wins.
void race_update_cameras(RaceContext *c, double dt)
{
    if (!c || !c->session || !c->scene_ready)
        return;
    if (c->split_battle) {
        race_update_split_cameras(c);
        return;
    }
    // Kept before both flags are worked out again, so that a change can be reported as a camera
    // cut further down.
    int32_t was_start = c->start_camera_active, was_dive = c->dive_active;
    c->start_camera_active = env_set("KIVO_RACE_SNAPSHOT") ? 0 : race_update_start_camera(c);
    // The speed factor has to be ready before update_tv_camera, which passes it on as the time
    // scale.
    if (c->replay_playing) {
        const RacePresentHooks *p = race_present_hooks();
        c->music_cue_wait = race_sound_music_cue_wait(c, &c->music_cue_passed);
        c->replay_speed_factor = p->cam_replay_speed_spring
                                     ? p->cam_replay_speed_spring(p->user, c->replay_speed_spring, c->replay_speed_on)
                                     : 1.0f;
    }
    c->dive_active = !c->start_camera_active && c->replay_playing && !c->replay_onboard && c->replay_view == 1 &&
                     race_update_dive_camera(c);
    race_show_dive_grade(c);
    if (!c->dive_active && !c->start_camera_active &&
        ((c->replay_playing && !c->replay_onboard) || env_set("KIVO_RACE_TV")))
        c->dive_active = update_tv_camera(c);
    if (!c->start_camera_active && !c->dive_active) {
        const RacePresentHooks *p = race_present_hooks();
        // The bank is reset while the on-car camera has the frame.
        if (c->dive_bank && p->cam_dive_reset)
            p->cam_dive_reset(p->user, c->dive_bank);
        update_on_car_camera(c, dt);
    } else {
        race_reset_mouse_orbit(c);
    }
    if (c->start_camera_active != was_start || c->dive_active != was_dive)
        race_sound_note_camera_cut(c);
    if (!(c->inspection_camera && c->inspection_placed))
        race_show_licence_scene_camera(c);
    c->pit_camera_shown =
        !c->start_camera_active && !(c->inspection_camera && c->inspection_placed) && race_show_pit_camera(c);
    race_update_inspection_camera(c, dt);
    race_update_film_camera(c, dt);
    // Copied again on each frame, before the cinema camera replaces the view. Leaving the cinema
    // camera therefore returns to where the race camera is now, not to where it was on entry.
    if (c->cinema_on) {
        memcpy(c->saved_eye, c->view_eye, sizeof c->saved_eye);
        memcpy(c->saved_basis, c->view_basis, sizeof c->saved_basis);
        memcpy(c->saved_lens, c->view_lens, sizeof c->saved_lens);
        c->saved_visible = c->view_visible;
    }
    race_update_cinema_camera(c, dt);
    /* the listener rides with the on-car camera's kind, else hears the
     * race from wherever the camera stands */
    int on_car = !c->start_camera_active && !c->dive_active && !c->inspection_camera && !c->cinema_on &&
                 !getenv("KIVO_RACE_FILM") && !c->pit_camera_shown;
    race_sound_attach_camera(c, on_car ? c->view_1p : -1);
}

void race_show_car(RaceContext *c, int on)
{
    c->view_visible = on != 0;
    race_view_set_visible(c->view, on);
}

// Keeps a copy in the context as well as setting the view. The cinema camera starts from that
// copy, and race_toggle_cinema refuses to start until view_camera_set is 1.
void race_show_camera(RaceContext *c, const float eye[3], const float basis[9], float focal_x, float focal_y,
                      float near_plane)
{
    memcpy(c->view_eye, eye, sizeof c->view_eye);
    memcpy(c->view_basis, basis, sizeof c->view_basis);
    c->view_lens[0] = focal_x;
    c->view_lens[1] = focal_y;
    c->view_lens[2] = near_plane;
    c->view_camera_set = 1;
    race_view_set_camera(c->view, eye, basis, focal_x, focal_y, near_plane);
}

void race_end_cameras(RaceContext *c)
{
    if (!c)
        return;
    const RacePresentHooks *p = race_present_hooks();
    if (c->start_shots && p->cam_start_destroy)
        p->cam_start_destroy(p->user, c->start_shots);
    c->start_shots = nullptr;
    c->start_shots_opened = 0;
    c->start_camera_active = 0;
    // The bank is released with free, so cam_dive_open has to return memory that came from malloc.
    // The start shots go back through their own hook instead.
    free(c->dive_bank);
    c->dive_bank = nullptr;
    race_end_dive_camera(c);
    c->film_clock = 0.0;
    race_reset_mouse_orbit(c);
    memset(c->split_cameras, 0, sizeof c->split_cameras);
    c->prev_speed = c->smoothed_accel = c->shake_energy = c->shake_phase = 0.0f;
    memset(c->lag_offset, 0, sizeof c->lag_offset);
    c->dive_bank_tried = 0;
    c->dive_active = 0;
    c->inspection_camera = c->inspection_placed = 0;
    c->view_camera_set = 0;
    if (c->cinema_on)
        SDL_SetRelativeMouseMode(SDL_FALSE);
    c->cinema_on = c->cinema_placed = c->cinema_hold = 0;
}
