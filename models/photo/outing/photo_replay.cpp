/*
 * photo_replay.cpp: photos of a race or replay: the race's view borrowed
 * with a shot made from its camera, the ready-made camera positions
 * around the car, and the viewfinder over the whole screen.
 */
#include "models/photo/outing/photo_outing_local.h"
#include "models/photo/presets/photo_presets.h"

#include "platform/host/host.h"

#include <stdio.h>
#include <string.h>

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

/* The race's side of the presets: the loaded course, the car box and its
 * course distance, the player car's pose and the race's callbacks. */
static void replay_build_presets(PhotoOuting *ctx, PhotoShot *shot)
{
    PhotoPresetRace race = {};
    race.course = view_get_course(ctx->view);
    race.bounds_set = ctx->bounds_set;
    memcpy(race.car_extents, ctx->car_extents, sizeof race.car_extents);
    race.course_position = ctx->course_position;
    race.pose_set = view_get_player_pose(ctx->view, race.car, race.basis);
    race.user = ctx->callback_user;
    race.surface_fn = ctx->surface_fn;
    race.sweep_fn = ctx->sweep_fn;
    photo_build_presets(ctx->presets, shot, &race, ctx->tables.colour_temperatures[6], &ctx->preset_rng, nullptr);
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
    float car[3] = {}, car_basis[9];
    view_get_player_pose(view, car, car_basis);
    photo_replay_shot(shot, ctx->saved_eye, ctx->saved_basis, ctx->saved_params[1], car,
                      ctx->tables.colour_temperatures[6]);
    replay_build_presets(ctx, shot);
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
    raceui_photo_destroy(ctx->race_photo);
    ctx->race_photo = raceui_photo_create(ctx->disc, shot, ctx->tables.apertures, ctx->tables.shutter_codes);
    if (!ctx->race_photo) {
        photo_leave(ctx);
        return 0;
    }
    printf("Photo Outing: over the race, camera %.6f %.6f %.6f yaw %.6f focal %.6f, %d presets\n", shot->camera[0],
           shot->camera[1], shot->camera[2], shot->yaw, shot->focal, (int)shot->preset_count);
    fflush(stdout);
    return 1;
}

void photo_draw_view(PhotoOuting *ctx)
{
    PhotoShot *shot = photo_current_shot(ctx);
    if (!shot)
        return;
    int portrait = shot->roll == 90 || shot->roll == -90;
    float x, y, w, h;
    raceui_photo_view_rect(portrait, photo_wide_screen(), &x, &y, &w, &h);
    video_set_virtual_screen(640, 480);
    static const uint8_t black[4] = {0, 0, 0, 255};
    video_draw_quad(nullptr, 0, 0, 640, 480, 0, 0, 1, 1, black);
    UiWidget face = {};
    face.kind = "PhotoViewFace";
    photo_face_hook(ctx, &face, x, y, w, h, 1);
}
