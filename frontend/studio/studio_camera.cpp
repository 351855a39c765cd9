/*
 * studio_camera.cpp: where the studio's camera looks from each frame: the
 * locked camera that frames the car for each dock slot and eases between
 * framings, the idle showcase that circles the car after 20 seconds
 * without input, and the free rig the user flies with mouse and keys,
 * kept in studio-rig.txt with the car's place and turn.
 */
#include "frontend/studio/studio_local.h"

#include "platform/host/host.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Once a frame studio_camera_frame either runs the locked camera or applies the held keys to the
// free rig, and the result reaches the showroom through studio_set_view. The two modes share the
// StudioRig, which holds the car's place and angle as well as the free eye and target. The locked
// mode keeps an eased eye and target of its own and blends the idle orbit over a copy of them, so
// the orbit can fade out without disturbing the easing. Changes to the rig raise rig_changed,
// which drives both the view update and the throttled save. studio_camera_start has to run first,
// since it fills the rig, the path and the eased state.
static const float studio_view_ease = 0.05667995f; /* 1 - e^(-3.5/60) */
// At 60 frames a second this is 2.2 units a second. The steps are per frame and not scaled by
// elapsed time, so the speed follows the frame rate.
static const float studio_step = 0.0366667f;       /* pan and car moves a frame */
static const float studio_crane = 0.0916667f;
static const float studio_swing = 0.0201667f;
static const float studio_fov = 32.0f;

// Moves out in place by the fraction k of what is left: 0 leaves it alone and 1 lands on to.
static void studio_lerp3(float *out, const float *to, float k)
{
    for (int i = 0; i < 3; i++)
        out[i] += (to[i] - out[i]) * k;
}

// Derives a framing from a base eye and target: kind 1 looks down steeply from above, kind 2 moves
// closer, kind 3 goes round to another side, and other values return the base unchanged. The
// outputs must not be the same arrays as the inputs, because they are filled by memcpy first and
// eye is read again afterwards.
void studio_frame_camera(int kind, const float eye[3], const float target[3], const float car[3], float out_eye[3],
                         float out_target[3])
{
    memcpy(out_eye, eye, 3 * sizeof(float));
    memcpy(out_target, target, 3 * sizeof(float));
    if (kind == 1) {
        float dx = eye[0] - car[0], dz = eye[2] - car[2], h = sqrtf(dx * dx + dz * dz);
        // With the eye straight above the car there is no horizontal direction to divide by, so +x
        // is taken.
        if (h < 1e-4f) {
            dx = 1;
            dz = 0;
            h = 1;
        }
        out_target[0] = car[0];
        out_target[1] = car[1] + 0.6f;
        out_target[2] = car[2];
        // The eye keeps its bearing from the car but sits 4.2 out and 8 up from the target. With
        // the car at the origin and the eye at (-7.6, 0.75, 0), it becomes (-4.2, 8.6, 0).
        out_eye[0] = out_target[0] + dx / h * 4.2f;
        out_eye[1] = out_target[1] + 8.0f;
        out_eye[2] = out_target[2] + dz / h * 4.2f;
    } else if (kind == 2) {
        out_target[1] = car[1] + 0.6f;
        // Keeps 70 percent of the distance to the target, so an eye 7.6 away on x ends 5.32 away.
        // This reads the target after its height was changed above.
        for (int i = 0; i < 3; i++)
            out_eye[i] = out_target[i] + 0.7f * (eye[i] - out_target[i]);
        // The floor is a world height, not one relative to the car.
        out_eye[1] = fmaxf(out_eye[1], 0.35f);
    } else if (kind == 3) {
        out_target[1] = car[1] + 0.6f;
        float dx = eye[0] - car[0], dz = eye[2] - car[2], h = sqrtf(dx * dx + dz * dz);
        float ux = h < 1e-4f ? 1.0f : dx / h, uz = h < 1e-4f ? 0.0f : dz / h;
        // Turns the bearing by 2.1 radians, about 120 degrees, around the car. The reach is three
        // quarters of the old distance but at least 3, so 7.6 gives 5.7 and 2 gives 3.
        float c = cosf(2.1f), s = sinf(2.1f), reach = fmaxf(3.0f, 0.75f * h);
        out_eye[0] = car[0] + (ux * c - uz * s) * reach;
        out_eye[1] = 0.45f;
        out_eye[2] = car[2] + (uz * c + ux * s) * reach;
    }
}

// The offset turns with the car, so the same side of it faces the camera at any angle. At angle 0
// the eye is 7.6 from the car along -x.
void studio_camera_dock_view(const float car[3], float angle, float eye[3], float target[3])
{
    float c = cosf(angle), s = sinf(angle);
    eye[0] = car[0] - 7.6f * c;
    eye[1] = car[1] + 0.75f;
    eye[2] = car[2] + 7.6f * s;
    target[0] = car[0];
    target[1] = car[1] + 0.55f;
    target[2] = car[2];
}

/* The showroom's view, kept so that a preview that borrows the showroom
 * can give it back. */
static void studio_set_view(Studio *st, const float eye[3], const float target[3], const float car[3], float angle,
                            float fov)
{
    StudioShowroomView *v = &st->view;
    memcpy(v->eye, eye, sizeof v->eye);
    memcpy(v->target, target, sizeof v->target);
    memcpy(v->car_pivot, car, sizeof v->car_pivot);
    v->car_angle = angle;
    v->fov = fov;
    app_showroom_set_view(st->showroom, eye, target, car, angle, fov);
}

// The free rig has its own field of view, 25.7, narrower than the locked camera's 32.
static void studio_rig_view(Studio *st)
{
    const StudioRig *r = &st->camera.rig;
    studio_set_view(st, r->camera, r->target, r->car, r->car_angle, 25.7f);
}

/* The orbit phase that starts the showcase where the camera is. */
static float studio_orbit_phase(const StudioCamera *cam, const float eye[3])
{
    const float *p = cam->rig.car;
    float c = cosf(cam->rig.car_angle), s = sinf(cam->rig.car_angle);
    float dx = eye[0] - p[0], dz = eye[2] - p[2];
    return atan2f(c * dx - s * dz, c * dz + s * dx);
}

void studio_camera_start(Studio *st)
{
    StudioCamera *cam = &st->camera;
    studio_rig_default(&cam->rig);
    char *root = plat_user_root();
    // No separator is added, so root has to end with one. The strict comparison leaves room for
    // the terminating zero. If the name does not fit or there is no root, rig_path is left as it
    // came in, and an empty path turns loading and saving off.
    if (root && strlen(root) + strlen("studio-rig.txt") < sizeof cam->rig_path)
        snprintf(cam->rig_path, sizeof cam->rig_path, "%sstudio-rig.txt", root);
    free(root);
    if (cam->rig_path[0]) {
        // The reader gets a copy that already holds the defaults, and the copy is taken back
        // whatever it returns, so fields it leaves alone keep their default values.
        StudioRig read = cam->rig;
        if (studio_rig_read(cam->rig_path, &read) && getenv("KIVO_STUDIO_RIG_CAR"))
            fprintf(stderr, "studio rig: loaded %s\n", cam->rig_path);
        cam->rig = read;
    }
    // The car already in st wins when there is a front end or the rig names none; otherwise the
    // rig's car replaces it. Either way both fields agree afterwards.
    if (st->front_end || !cam->rig.car_code[0])
        snprintf(cam->rig.car_code, sizeof cam->rig.car_code, "%s", st->car);
    else
        snprintf(st->car, sizeof st->car, "%s", cam->rig.car_code);
    // This view stays on screen when studio_camera_frame skips the locked camera for a shot.
    studio_rig_view(st);
    cam->fov = studio_fov;
    studio_camera_dock_view(cam->rig.car, cam->rig.car_angle, cam->eye, cam->target);
    memcpy(cam->final_eye, cam->eye, sizeof cam->eye);
    memcpy(cam->final_target, cam->target, sizeof cam->target);
    cam->final_fov = cam->fov;
    const char *cine = getenv("KIVOSTUDIO_CINE_AT");
    cam->cine = cine != nullptr;
    // The variable's value is the showcase time in seconds. A blend of 1 skips the two second
    // fade, so the first frame is already on the orbit; 30 puts it a quarter turn past the dock
    // view's bearing.
    if (cine) {
        cam->showcase_on = 1;
        cam->showcase_time = cam->orbit_time = atof(cine);
        cam->blend = 1;
        cam->orbit_phase = studio_orbit_phase(cam, cam->eye);
    }
}

void studio_camera_print_help(const Studio *st)
{
    const StudioCamera *cam = &st->camera;
    printf("studio: the rig is yours. drag = orbit, wheel = dolly, WASD = pan,\n"
           "        Q/E = crane the camera up/down, R/F = swing around the car,\n"
           "        arrows = move the car, ',' '.' = turn it.\n"
           "        The camera is %s - press L to %s it. Every change is saved to %s\n",
           cam->rig.camera_lock ? "LOCKED" : "free", cam->rig.camera_lock ? "unlock" : "lock",
           cam->rig_path[0] ? cam->rig_path : "(no user folder)");
    fflush(stdout);
}

// Only ends the showcase and restarts the idle count. The picture does not jump, because
// studio_locked_frame lowers blend a little each frame afterwards.
void studio_camera_input(Studio *st)
{
    st->camera.idle = 0;
    st->camera.showcase_on = 0;
}

void studio_camera_toggle_lock(Studio *st)
{
    StudioCamera *cam = &st->camera;
    cam->rig.camera_lock = !cam->rig.camera_lock;
    // The lock is part of the rig, so switching it must reach the file; when unlocking, the flag
    // also makes studio_camera_frame show the rig's view.
    cam->rig_changed = 1;
    if (cam->rig.camera_lock) {
        /* the dock view takes over from where the rig looked */
        memcpy(cam->eye, cam->rig.camera, sizeof cam->eye);
        memcpy(cam->target, cam->rig.target, sizeof cam->target);
    }
    cam->dragging = 0;
    printf("studio: camera %s\n", cam->rig.camera_lock ? "locked" : "free");
    fflush(stdout);
}

/* The eye along the target-eye line, never nearer than 1.2. */
static void studio_dolly(StudioRig *r, float factor)
{
    float d[3], length = 0;
    for (int i = 0; i < 3; i++) {
        d[i] = r->camera[i] - r->target[i];
        length += d[i] * d[i];
    }
    length = sqrtf(length);
    // Eye and target coincide, so there is no line to move along.
    if (length < 1e-4f)
        return;
    // Scaling the length makes a step proportional to distance: 5 becomes 4.6 with a factor of
    // 0.92. An eye already nearer than 1.2 is pushed out to it.
    float wanted = fmaxf(1.2f, length * factor);
    for (int i = 0; i < 3; i++)
        r->camera[i] = r->target[i] + d[i] / length * wanted;
}

// Changes the rig at once but leaves the showroom and the file to the next studio_camera_frame. It
// does not look at camera_lock, so the caller decides when events belong to the rig.
void studio_camera_free_event(Studio *st, const SDL_Event *e)
{
    StudioCamera *cam = &st->camera;
    StudioRig *r = &cam->rig;
    if (e->type == SDL_MOUSEBUTTONDOWN && e->button.button == SDL_BUTTON_LEFT) {
        cam->dragging = 1;
        // The press position is the start for the first motion event; without it the first step
        // would be measured from the previous drag.
        cam->last_x = (float)e->button.x;
        cam->last_y = (float)e->button.y;
    } else if (e->type == SDL_MOUSEBUTTONUP && e->button.button == SDL_BUTTON_LEFT) {
        cam->dragging = 0;
    } else if (e->type == SDL_MOUSEMOTION && cam->dragging) {
        float x = (float)e->motion.x, y = (float)e->motion.y;
        studio_rig_orbit(r->camera, r->target, (cam->last_x - x) * 0.008f, (cam->last_y - y) * 0.006f);
        cam->last_x = x;
        cam->last_y = y;
        cam->rig_changed = 1;
    } else if (e->type == SDL_MOUSEWHEEL && e->wheel.y != 0) {
        // Only the wheel's sign counts, so one event is one step however far it scrolled. The two
        // factors multiply to almost exactly 1, so a step out undoes a step in.
        studio_dolly(r, e->wheel.y < 0 ? 1.087f : 0.92f);
        cam->rig_changed = 1;
    }
}

/* The free rig's keys, held down, once a frame. */
static void studio_free_keys(Studio *st)
{
    StudioCamera *cam = &st->camera;
    StudioRig *r = &cam->rig;
    const Uint8 *keys = SDL_GetKeyboardState(nullptr);
    if (!keys)
        return;
    // The view direction flattened to the ground, so W does not climb or sink when the camera is
    // tilted. Looking straight down leaves no direction, and -z stands in.
    float dx = r->target[0] - r->camera[0], dz = r->target[2] - r->camera[2], h = sqrtf(dx * dx + dz * dz);
    if (h < 1e-4f) {
        dx = 0;
        dz = -1;
    } else {
        dx /= h;
        dz /= h;
    }
    float move[3] = {0, 0, 0};
    if (keys[SDL_SCANCODE_W])
        move[0] += dx, move[2] += dz;
    if (keys[SDL_SCANCODE_S])
        move[0] -= dx, move[2] -= dz;
    // Right is the forward vector turned a quarter: forward (0, -1) gives (1, 0). Opposite keys
    // cancel to zero and count as no change.
    if (keys[SDL_SCANCODE_D])
        move[0] -= dz, move[2] += dx;
    if (keys[SDL_SCANCODE_A])
        move[0] += dz, move[2] -= dx;
    float lift = (keys[SDL_SCANCODE_E] ? studio_crane : 0.0f) - (keys[SDL_SCANCODE_Q] ? studio_crane : 0.0f);
    int changed = move[0] != 0 || move[2] != 0 || lift != 0;
    // Eye and target get the same shift, on x and z here and on y below, so distance and angle
    // hold during a pan.
    for (int i = 0; i < 3; i += 2) {
        r->camera[i] += move[i] * studio_step;
        r->target[i] += move[i] * studio_step;
    }
    r->camera[1] += lift;
    r->target[1] += lift;
    float swing = (keys[SDL_SCANCODE_R] ? studio_swing : 0.0f) - (keys[SDL_SCANCODE_F] ? studio_swing : 0.0f);
    if (swing != 0) {
        studio_rig_orbit(r->camera, r->target, 0, swing);
        changed = 1;
    }
    // Only the eye is held above the floor; the target may go on sinking, which tilts the view.
    if (r->camera[1] < 0.05f)
        r->camera[1] = 0.05f;
    float car_x = (keys[SDL_SCANCODE_RIGHT] ? studio_step : 0.0f) - (keys[SDL_SCANCODE_LEFT] ? studio_step : 0.0f);
    float car_z = (keys[SDL_SCANCODE_UP] ? studio_step : 0.0f) - (keys[SDL_SCANCODE_DOWN] ? studio_step : 0.0f);
    float turn = (keys[SDL_SCANCODE_PERIOD] ? 0.015f : 0.0f) - (keys[SDL_SCANCODE_COMMA] ? 0.015f : 0.0f);
    // The arrows move the car along the world's axes, not relative to the camera.
    r->car[0] += car_x;
    r->car[2] += car_z;
    r->car_angle += turn;
    if (changed || car_x != 0 || car_z != 0 || turn != 0)
        cam->rig_changed = 1;
}

static void studio_save_rig(Studio *st)
{
    StudioCamera *cam = &st->camera;
    const StudioRig *r = &cam->rig;
    if (!cam->rig_path[0] || !studio_rig_write(cam->rig_path, r))
        return;
    printf("studio rig: %s (camera %.2f %.2f %.2f  target %.2f %.2f %.2f  car %.2f %.2f %.2f  angle %.2f)\n",
           cam->rig_path, r->camera[0], r->camera[1], r->camera[2], r->target[0], r->target[1], r->target[2],
           r->car[0], r->car[1], r->car[2], r->car_angle);
    fflush(stdout);
}

// In the car's own axes the eye is at (-4.8, 1.35, -5.6) and the target at (0.27, 0.55, -0.23),
// both turned by angle and moved to p.
void studio_camera_start_framing(const float p[3], float angle, float eye[3], float target[3])
{
    float c = cosf(angle), s = sinf(angle);
    eye[0] = p[0] - 4.8f * c - 5.6f * s;
    eye[1] = p[1] + 1.35f;
    eye[2] = p[2] - 5.6f * c + 4.8f * s;
    target[0] = p[0] + 0.27f * c - 0.23f * s;
    target[1] = p[1] + 0.55f;
    target[2] = p[2] - 0.23f * c - 0.27f * s;
}

/* The locked camera: the slot's framing, eased, and the showcase's orbit
 * blended over it. */
static void studio_locked_frame(Studio *st)
{
    StudioCamera *cam = &st->camera;
    const float *p = cam->rig.car;
    float a = cam->rig.car_angle, c = cosf(a), s = sinf(a);
    // Time is counted in frames of 1/60 s, so 20 seconds means 1200 frames without
    // studio_camera_input.
    cam->idle += 1.0 / 60.0;
    if (!cam->showcase_on && cam->idle >= 20.0 && !st->start_running) {
        cam->showcase_on = 1;
        cam->showcase_time = cam->orbit_time = 0;
        // The phase comes from the eye last shown, so the orbit begins on the camera's side of the
        // car.
        cam->orbit_phase = studio_orbit_phase(cam, cam->final_eye);
    }
    // A full fade takes 120 frames in either direction, and an interrupted one turns back from
    // where it is.
    cam->blend += cam->showcase_on ? 1.0f / 120.0f : -1.0f / 120.0f;
    cam->blend = cam->blend < 0 ? 0 : cam->blend > 1 ? 1 : cam->blend;

    float eye[3], target[3];
    studio_camera_dock_view(p, a, eye, target);
    if (cam->slot_camera) {
        // The framing needs separate inputs, since eye and target are its outputs here.
        float dock_eye[3], dock_target[3];
        memcpy(dock_eye, eye, sizeof eye);
        memcpy(dock_target, target, sizeof target);
        switch (st->selection) {
        case STUDIO_SLOT_START:
            studio_camera_start_framing(p, a, eye, target);
            break;
        case STUDIO_SLOT_OPTIONS:
        case STUDIO_SLOT_MODS:
            studio_frame_camera(st->selection == STUDIO_SLOT_OPTIONS ? 1 : 2, dock_eye, dock_target, p, eye, target);
            break;
        default:
            // The eye stays at the dock view while the target slides 2.6 along the car's -z axis,
            // which moves the car off centre.
            target[0] = p[0] - 2.6f * s;
            target[2] = p[2] - 2.6f * c;
            break;
        }
    }
    // Closes about 5.7 percent of the gap each frame, so half of it is gone after some 12 frames.
    // A new selection just changes the goal, with no restart.
    studio_lerp3(cam->eye, eye, studio_view_ease);
    studio_lerp3(cam->target, target, studio_view_ease);
    cam->fov += (studio_fov - cam->fov) * studio_view_ease;
    memcpy(cam->final_eye, cam->eye, sizeof cam->eye);
    memcpy(cam->final_target, cam->target, sizeof cam->target);
    cam->final_fov = cam->fov;
    if (cam->blend > 0.0001f) {
        // Smooths the linear blend at both ends: 0.25 becomes about 0.156, and 0.5 stays 0.5.
        float b = cam->blend, k = (3.0f - 2.0f * b) * b * b;
        float orbit[3] = {0.0f, 0.45f, 4.2f};
        static const float pivot[3] = {0.0f, 0.45f, 0.0f};
        // One turn takes 120 seconds. The orbit is worked out around the car's own origin, then
        // turned by the car's angle and moved to p.
        float yaw = -((float)cam->orbit_time * 2.0f * 3.14159265f / 120.0f + cam->orbit_phase);
        studio_rig_orbit(orbit, pivot, yaw, 0);
        const float point[3] = {p[0] + c * orbit[0] + s * orbit[2], p[1] + 0.45f, p[2] + c * orbit[2] - s * orbit[0]};
        const float look[3] = {p[0], p[1] + 0.95f, p[2]};
        studio_lerp3(cam->final_eye, point, k);
        studio_lerp3(cam->final_target, look, k);
        cam->final_fov += (studio_fov - cam->final_fov) * k;
        cam->showcase_time += 1.0 / 60.0;
        // The orbit stands still while it fades out, but showcase_time keeps running until the
        // blend is gone.
        if (cam->showcase_on)
            cam->orbit_time += 1.0 / 60.0;
    }
    studio_set_view(st, cam->final_eye, cam->final_target, p, a, cam->final_fov);
}

void studio_camera_frame(Studio *st)
{
    StudioCamera *cam = &st->camera;
    // A shot keeps the view set at the start, unless the showcase time was given or the slots are
    // being tested.
    int rig_only = st->shot && !cam->cine && !st->slot_test;
    if (cam->rig.camera_lock && !rig_only)
        studio_locked_frame(st);
    else if (!cam->rig.camera_lock)
        studio_free_keys(st);
    if (!cam->rig_changed)
        return;
    // Comes before the save throttle, so the picture follows every change even when the file has
    // to wait.
    if (!cam->rig.camera_lock)
        studio_rig_view(st);
    uint64_t now = SDL_GetTicks64();
    // The first change is saved at once. Later ones wait until 400 ms have passed, and rig_changed
    // stays set meanwhile, so the last state of a drag is still written.
    if (cam->saved_once && now - cam->last_save_ms < 400)
        return;
    cam->saved_once = 1;
    cam->last_save_ms = now;
    cam->rig_changed = 0;
    studio_save_rig(st);
}

// Sends the locked camera's last eye and target again with a fov of 0. The free rig does not
// update those two.
void studio_camera_restore_fov(Studio *st)
{
    const StudioCamera *cam = &st->camera;
    studio_set_view(st, cam->final_eye, cam->final_target, cam->rig.car, cam->rig.car_angle, 0.0f);
}

// Saves without asking rig_changed, which also catches a change still waiting out the 400 ms.
void studio_camera_shutdown(Studio *st)
{
    if (st->camera.rig_path[0])
        studio_save_rig(st);
}
