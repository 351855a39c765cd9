/*
 * photo_replay.cpp: photos of a race or replay: the race's view borrowed
 * with a shot made from its camera, the ready-made camera positions
 * around the car, and the viewfinder over the whole screen.
 */
#include "models/photo/outing/photo_outing_local.h"

#include "platform/host/host.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

/* The widest field of view of a replay camera, degrees. */
#define PHOTO_REPLAY_MAX_FOV 83.2f
/* Ready-made cameras circle the car this high above its ground. */
#define PHOTO_ORBIT_LIFT 0.79999995f

void photo_set_callbacks(PhotoOuting *ctx, void *user, PhotoSurfaceFn surface, PhotoSweepFn sweep)
{
    if (!ctx)
        return;
    ctx->callback_user = user;
    ctx->surface_fn = surface;
    ctx->sweep_fn = sweep;
}

void photo_set_car_bounds(PhotoOuting *ctx, const float extents[4], float course_position)
{
    if (!ctx || !extents)
        return;
    memcpy(ctx->car_extents, extents, sizeof ctx->car_extents);
    ctx->course_position = course_position;
    ctx->bounds_set = 1;
}

static float clampf(float v, float lo, float hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

static void replay_shot_from_camera(PhotoOuting *ctx, PhotoShot *shot)
{
    memset(shot, 0, sizeof *shot);
    memcpy(shot->camera, ctx->saved_eye, sizeof shot->camera);
    float basis[9];
    view_get_player_pose(ctx->view, shot->car, basis);
    const float *b = ctx->saved_basis;
    shot->pitch = asinf(clampf(b[7], -1, 1)) * 57.2957802f;
    shot->yaw = atan2f(-b[6], b[8]) * 57.2957802f;
    shot->roll = atan2f(b[1], b[4]) * 57.2957802f;
    shot->focal = ctx->saved_params[1] * 12;
    shot->max_fov = PHOTO_REPLAY_MAX_FOV;
    float d[3] = {shot->car[0] - shot->camera[0], shot->car[1] - shot->camera[1], shot->car[2] - shot->camera[2]};
    shot->car_distance = fmaxf(0.1f, sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
    shot->pitch_min = fmaxf(-90, -shot->pitch - 90);
    shot->pitch_max = PHOTO_REPLAY_MAX_FOV * 0.5f;
    shot->height_min = shot->height_max = shot->camera[1];
    shot->aperture = 6;
    shot->lightness = 10;
    shot->exposure_index = 10;
    shot->wb_index = 6;
    shot->wb_kelvin = ctx->tables.colour_temperatures[6];
    shot->shutter_index = 3;
    shot->preset_count = 1;
    shot->image_scale = 1;
    shot->can_shoot = 1;
    shot->active = 1;
    shot->replay = 1;
    shot->area = -1;
    strcpy(shot->operate_mode, "none");
    strcpy(shot->colour_filter, "none");
}

int photo_update_shoot(PhotoOuting *ctx, MenuHost *host, RaceView *view)
{
    if (!ctx || !host || !view || !menu_get_photo_scene(host))
        return 0;
    /* a view still borrowed gets its own camera back before it is read */
    photo_leave(ctx);
    if (!view_get_camera(view, ctx->saved_eye, ctx->saved_basis, ctx->saved_params))
        return 0;
    ctx->saved_visible = view_is_visible(view);
    ctx->view = view;
    ctx->replay_host = host;
    PhotoShot *shot = menu_get_photo_scene(host);
    replay_shot_from_camera(ctx, shot);
    photo_build_presets(ctx, shot);
    photo_install_host(ctx, host);
    ctx->rendered = 0;
    ctx->saved_path[0] = 0;
    ctx->save_failed = 0;
    ctx->last_step_ns = plat_now_ns();
    ctx->step_time = 0;
    int32_t page = photo_find_page(host, "ShootRoot");
    if (page < 0) {
        photo_leave(ctx);
        return 0;
    }
    UiWidget *map = ui_find_child(ui_page_root(menu_get_ui_project(host), page), "Map");
    if (map)
        map->visible = 0;
    menu_start_page(host, page);
    ctx->status_tick = 0;
    printf("Photo Outing: over the race, camera %.6f %.6f %.6f yaw %.6f focal %.6f, %d presets\n", shot->camera[0],
           shot->camera[1], shot->camera[2], shot->yaw, shot->focal, (int)shot->preset_count);
    fflush(stdout);
    return 1;
}

static void photo_preset_fov(float distance, float out[2])
{
    float fov = 2 * atanf(8 / distance) * 57.2957764f;
    out[0] = clampf(fov, 2, PHOTO_REPLAY_MAX_FOV);
    out[1] = PHOTO_REPLAY_MAX_FOV;
}

static void photo_add_preset(PhotoOuting *ctx, PhotoShot *shot, const float point[3], float lo, float hi)
{
    int32_t count = shot->preset_count;
    if (count < 0 || count >= PHOTO_PRESET_MAX)
        return;
    PhotoShot *p = &ctx->presets[count];
    *p = *shot;
    memcpy(p->camera, point, sizeof p->camera);
    float dx = shot->car[0] - point[0], dy = shot->car[1] - point[1], dz = shot->car[2] - point[2];
    float d = fmaxf(0.1f, sqrtf(dx * dx + dy * dy + dz * dz));
    float fov[2];
    photo_preset_fov(d, fov);
    p->min_fov = 0;
    p->max_fov = PHOTO_REPLAY_MAX_FOV;
    p->car_distance = d;
    p->focal = 12 / tanf(PHOTO_REPLAY_MAX_FOV * 0.0174532924f * 0.5f);
    p->yaw = atan2f(dx, -dz) * 57.2957764f;
    float p0 = -atan2f(dy, sqrtf(dx * dx + dz * dz)) * 57.2957764f;
    p->pitch = p0 - sinf(p0 * 0.0174532924f) * fov[0] * 0.5f * 0.449999958f;
    float pitch_min = -p->pitch - 90;
    if (pitch_min >= PHOTO_REPLAY_MAX_FOV)
        pitch_min = -41.6f;
    p->pitch_min = fmaxf(-90, pitch_min);
    p->pitch_max = 41.6f;
    p->focus_distance = d;
    p->roll = 0;
    p->white_balance = 0;
    p->portrait = 0;
    p->brightness = 0;
    p->height_min = lo;
    p->height_max = hi;
    p->aperture = 6;
    p->shutter_index = 3;
    p->wb_index = 6;
    p->exposure_index = 10;
    p->wb_kelvin = ctx->tables.colour_temperatures[6];
    p->preset_index = count;
    shot->preset_count = count + 1;
}

/* Random cameras on a ring around the car, kept on the ground between
 * 0.4 and 3 metres above it and, with the race's callbacks, clear of the
 * course's walls. */
static void add_orbit_presets(PhotoOuting *ctx, PhotoShot *shot, const RunwayView *course)
{
    float P[3], B[9];
    if (!view_get_player_pose(ctx->view, P, B))
        return;
    const float *e = ctx->car_extents;
    float R = fmaxf(sqrtf(e[0] * e[0] + e[2] * e[2]), sqrtf(e[1] * e[1] + e[2] * e[2]));
    int32_t k = PHOTO_PRESET_MAX - shot->preset_count;
    float base = photo_preset_random(&ctx->preset_rng) * 360;
    for (int32_t i = 0; i < k; i++) {
        float u1 = photo_preset_random(&ctx->preset_rng), u2 = photo_preset_random(&ctx->preset_rng);
        float A = ((u1 * 0.7f + (float)i) * 360 / (float)k + base) * 0.0174532924f;
        float C = u2 * 8 + R + 0.19999999f;
        float S = sinf(A) * C, K = cosf(A) * C, h = PHOTO_ORBIT_LIFT;
        float point[3] = {S * B[0] + P[0] + h * B[1] + K * B[2], S * B[3] + P[1] + h * B[4] + K * B[5],
                          S * B[6] + P[2] + h * B[7] + K * B[8]};
        if (ctx->surface_fn && ctx->sweep_fn) {
            int attribute = ctx->surface_fn(ctx->callback_user, P);
            float out[3];
            ctx->sweep_fn(ctx->callback_user, 0.15f, P, point, out, &attribute);
            if (ctx->surface_fn(ctx->callback_user, out) < 0)
                continue;
            memcpy(point, out, sizeof point);
        }
        float g;
        if (!asset_runway_height(course, point[0], point[2], 20000, &g))
            continue;
        point[1] = clampf(point[1], g + 0.4f, g + 3);
        photo_add_preset(ctx, shot, point, g + 0.4f, g + 3);
    }
}

/* Where the course's own replay cameras stand: the bank block whose
 * offset the course file holds at 176. */
#define PHOTO_BANK_OFFSET_AT 176u

/* The course's replay cameras around the car's course position; a camera
 * that follows the ground stays 0.4 to 3 metres above it. */
static void add_bank_presets(PhotoOuting *ctx, PhotoShot *shot, const RunwayView *course)
{
    if (course->size < PHOTO_BANK_OFFSET_AT + 4)
        return;
    uint32_t at;
    memcpy(&at, course->bytes + PHOTO_BANK_OFFSET_AT, 4);
    if (at == 0 || at >= course->size || course->size - at < 52)
        return;
    uint64_t offsets[PHOTO_PRESET_MAX - 1];
    const uint8_t *block = course->bytes + at;
    int found = photo_find_bank_cameras(block, course->size - at, course->header_value, ctx->course_position, offsets,
                                        PHOTO_PRESET_MAX - 1);
    for (int i = 0; i < found && shot->preset_count < PHOTO_PRESET_MAX; i++) {
        const uint8_t *p = block + offsets[i];
        float point[3], g;
        memcpy(point, p + 4, sizeof point);
        float lo = point[1], hi = point[1];
        if ((p[0] & PHOTO_BANK_GROUND_FLAG) && asset_runway_height(course, point[0], point[2], 20000, &g)) {
            lo = g + 0.4f;
            hi = fmaxf(point[1], g + 3);
        }
        photo_add_preset(ctx, shot, point, lo, hi);
    }
}

void photo_build_presets(PhotoOuting *ctx, PhotoShot *shot)
{
    ctx->preset_rng = photo_preset_seed(nullptr);
    shot->preset_count = 1;
    ctx->presets[0] = *shot;
    const RunwayView *course = view_get_course(ctx->view);
    if (ctx->bounds_set && course) {
        add_bank_presets(ctx, shot, course);
        add_orbit_presets(ctx, shot, course);
    }
    for (int32_t i = 0; i < shot->preset_count; i++)
        ctx->presets[i].preset_count = shot->preset_count;
}

void photo_draw_view(PhotoOuting *ctx)
{
    PhotoShot *shot = photo_current_shot(ctx);
    if (!shot)
        return;
    int portrait = shot->roll == 90 || shot->roll == -90;
    float x = 20, y = 20, w = portrait ? 308.0f : 410.0f, h = portrait ? 410.0f : 308.0f;
    /* narrow screens: the wide flag is a factor below 1 */
    if (!(video_aspect_factor() < 1)) {
        x = portrait ? 58.5f : 72.48f;
        w *= 0.75f;
    }
    video_set_virtual_screen(640, 480);
    static const uint8_t black[4] = {0, 0, 0, 255};
    video_draw_quad(nullptr, 0, 0, 640, 480, 0, 0, 1, 1, black);
    UiWidget face = {};
    face.kind = "PhotoViewFace";
    photo_face_hook(ctx, &face, x, y, w, h, 1);
}
