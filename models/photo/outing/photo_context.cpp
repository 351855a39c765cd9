/*
 * photo_context.cpp: the Photo Outing context: its creation with the own
 * race view and the game image's camera tables, photo scenes loaded and
 * placed, the shooting and preview pages of photos over a race, leaving,
 * the shutter and the preview page's status line.
 */
#include "models/photo/outing/photo_outing_local.h"

#include "platform/host/host.h"
#include "platform/input.h"

#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Keeps the Photo Outing context, which joins a race view, a menu host and the state of the
// current shot. ctx->view is either own_view, created and destroyed here, or a race's view in use
// for a while; photo_leave gives that one its saved state back and returns to own_view. ctx->host
// names the menu whose shot is current, and moves between the replay host and the preview host.
// Loading a scene leaves any race first, places car and camera, then installs the hooks through
// which the pages draw and save. own_view is required for creation, while a missing disc or
// missing tables still give a context, one that makes no photographs without the tables.
PhotoOuting *photo_create(const char *disc_path)
{
    PhotoOuting *ctx = (PhotoOuting *)calloc(1, sizeof *ctx);
    if (!ctx)
        return nullptr;
    ctx->own_view = view_create(disc_path);
    if (!ctx->own_view) {
        free(ctx);
        return nullptr;
    }
    ctx->view = ctx->own_view;
    ctx->disc = disc_path ? disc_open_volume(disc_path, nullptr) : nullptr;
    ctx->tables_ok = disc_path && photo_read_game_tables(disc_path, &ctx->tables);
    photo_fill_lens_samples(ctx->lens_samples, PHOTO_LENS_SAMPLES);
    return ctx;
}

void photo_destroy(PhotoOuting *ctx)
{
    if (!ctx)
        return;
    // Must come first: it still uses a race's view and puts own_view back. Below, own_view is the
    // one view destroyed; a race's view is left to its owner.
    photo_leave(ctx);
    raceui_photo_destroy(ctx->race_photo);
    disc_close_volume(ctx->disc);
    view_destroy(ctx->own_view);
    video_free_texture(ctx->photo_texture);
    video_free_texture(ctx->pass_texture);
    free(ctx);
}

int32_t photo_find_page(MenuHost *host, const char *name)
{
    UiProject *ui = menu_get_ui_project(host);
    int32_t count = ui_page_count(ui);
    for (int32_t page = 0; page < count; page++) {
        const char *own = ui_page_name(ui, page);
        // A page may have no name, so null is tested before the compare; the first match wins.
        if (own && strcmp(own, name) == 0)
            return page;
    }
    return -1;
}

int photo_on_page(MenuHost *host, const char *name)
{
    const char *current = host ? ui_page_name(menu_get_ui_project(host), menu_get_current_page(host)) : nullptr;
    return current && strcmp(current, name) == 0;
}

static void set_map_visible(MenuHost *host, int visible)
{
    UiProject *ui = menu_get_ui_project(host);
    int32_t count = ui_page_count(ui);
    for (int32_t page = 0; page < count; page++) {
        const char *own = ui_page_name(ui, page);
        UiWidget *map = own && strcmp(own, "ShootRoot") == 0 ? ui_find_child(ui_page_root(ui, page), "Map") : nullptr;
        if (map)
            map->visible = visible;
    }
}

void photo_install_host(PhotoOuting *ctx, MenuHost *host)
{
    ctx->host = host;
    // Both hooks carry ctx as their user pointer, so ctx has to stay alive for as long as the host
    // can call them.
    menu_set_photo_hook(host, photo_save_hook, ctx);
    ui_set_photo_face_hook(menu_get_ui_project(host), photo_face_hook, ctx);
}

/* The shot is new: nothing rendered or saved of it yet, the control clock
 * starts now. */
static void photo_fresh_shot(PhotoOuting *ctx)
{
    // Clearing this makes draw_photograph render again instead of showing the previous picture.
    ctx->rendered = 0;
    ctx->saved_path[0] = 0;
    ctx->save_failed = 0;
    // Restarting the clock keeps the time spent loading from being counted as control time.
    ctx->last_step_ns = plat_now_ns();
    ctx->step_time = 0;
}

int photo_load_scene(PhotoOuting *ctx, MenuHost *host, const char *scene, const char *car, int32_t colour,
                     void (*progress)(void *), void *user)
{
    // One host serves as both the garage, which supplies the car's parts, and the menu that shows
    // the scene.
    return photo_load_scene_ex(ctx, host, host, scene, car, colour, progress, user);
}

int photo_load_scene_ex(PhotoOuting *ctx, MenuHost *host, MenuHost *garage_host, const char *scene, const char *car,
                        int32_t colour, void (*progress)(void *), void *user)
{
    if (!ctx || !host || !garage_host)
        return 0;
    // Puts own_view back in ctx->view, so the load below does not replace the course of a race's
    // view.
    photo_leave(ctx);
    char wheel[32] = "", wing[32] = "";
    menu_get_photo_car(garage_host, wheel, wing);
    view_set_player_parts(ctx->view, wheel, wing);
    if (!view_start_photo_load(ctx->view, scene, car, colour))
        return 0;
    int r = 0;
    // Polls about once a millisecond: 0 means still loading, 1 loaded, and other values end the
    // wait as a failure. A quit request leaves r at 0, which also returns 0 below. progress is
    // called for the final poll too.
    while (!input_quit_requested()) {
        r = view_poll_loader(ctx->view, 0);
        if (progress)
            progress(user);
        if (r != 0)
            break;
        SDL_Delay(1);
    }
    if (r != 1)
        return 0;
    menu_set_course_car(host, scene, car, colour);
    const RunwayView *course = view_get_course(ctx->view);
    // Stays all zero when there is no course to read a placement from.
    PhotoScene placement = {};
    if (course)
        photo_read_placement(course->bytes, course->size, &placement);
    PhotoShot *shot = menu_get_photo_scene(host);
    if (!menu_place_photo_scene(host, &placement) || !shot || !shot->active)
        return 0;
    fprintf(stderr, "Photo Outing: car %.6f %.6f %.6f angle %.6f; camera %.6f %.6f %.6f yaw %.6f focal %.6f\n",
            shot->car[0], shot->car[1], shot->car[2], shot->car_angle, shot->camera[0], shot->camera[1],
            shot->camera[2], shot->yaw, shot->focal);
    // The host and hooks are taken over only now, once the scene is loaded and placed.
    ctx->host = host;
    menu_set_photo_hook(host, photo_save_hook, ctx);
    photo_fresh_shot(ctx);
    set_map_visible(host, 1);
    ui_set_photo_face_hook(menu_get_ui_project(host), photo_face_hook, ctx);
    return 1;
}

void photo_enter_shoot(PhotoOuting *ctx)
{
    if (!ctx || !ctx->replay_host)
        return;
    ctx->host = ctx->replay_host;
    // Zero marks "no earlier frame", so the first photo_update_status passes 0 seconds instead of
    // the time since the last visit.
    ctx->status_tick = 0;
    ctx->step_time = 0;
    // With no flags remembered, a key already held counts as a fresh press in the first step.
    ctx->prev_inputs = 0;
    ctx->last_step_ns = plat_now_ns();
    int32_t page = photo_find_page(ctx->host, "ShootRoot");
    if (page >= 0)
        menu_start_page(ctx->host, page);
}

int photo_enter_preview(PhotoOuting *ctx, MenuHost *preview_host)
{
    if (!ctx || !ctx->replay_host || !preview_host)
        return 0;
    // The preview host gets its own copy of the shot, so what the preview page changes in it does
    // not reach the replay host's shot.
    PhotoShot *from = menu_get_photo_scene(ctx->replay_host), *to = menu_get_photo_scene(preview_host);
    if (!from || !to)
        return 0;
    *to = *from;
    ctx->rendered = 0;
    photo_install_host(ctx, preview_host);
    int32_t page = photo_find_page(preview_host, "PreviewRoot");
    if (page < 0) {
        // photo_install_host has already pointed ctx->host at the preview, so it is set back
        // before failing.
        ctx->host = ctx->replay_host;
        return 0;
    }
    menu_start_page(preview_host, page);
    return 1;
}

void photo_leave(PhotoOuting *ctx)
{
    if (!ctx)
        return;
    // Film state goes first, while ctx->view is still the view in use.
    photo_leave_film(ctx);
    // With own_view in place there is nothing to give back; a second call ends here too.
    if (ctx->view == ctx->own_view)
        return;
    raceui_photo_destroy(ctx->race_photo);
    // photo_destroy destroys race_photo again after calling this, so the pointer must not be left
    // behind.
    ctx->race_photo = nullptr;
    view_restore_frame_state(ctx->view);
    view_set_camera_extra(ctx->view, nullptr);
    view_set_camera(ctx->view, ctx->saved_eye, ctx->saved_basis, ctx->saved_params[0], ctx->saved_params[1],
                    ctx->saved_params[2]);
    view_set_visible(ctx->view, ctx->saved_visible);
    // Last, because the restoring calls above all go through ctx->view.
    ctx->view = ctx->own_view;
}

void photo_press_shoot(PhotoOuting *ctx)
{
    if (!ctx || !photo_on_page(ctx->host, "ShootRoot"))
        return;
    UiProject *ui = menu_get_ui_project(ctx->host);
    UiWidget *shoot = ui_find_child(ui_find_child(ui_page_root(ui, menu_get_current_page(ctx->host)), "Panel"), "Shoot");
    if (!shoot)
        return;
    // The focus is set before the input, since the activation is meant for the Shoot button.
    menu_set_focus(ctx->host, shoot);
    menu_input(ctx->host, MENU_INPUT_ACTIVATE);
    menu_key_event(ctx->host, 0xFF0D, 1);
}

/* The page's status line: the "Name" text of its "CarScroll". */
static void set_status_text(MenuHost *host, const char *text)
{
    UiProject *ui = menu_get_ui_project(host);
    UiWidget *name = ui_find_child(ui_find_child(ui_page_root(ui, menu_get_current_page(host)), "CarScroll"), "Name");
    // Set only when the text differs, so calling this every frame does not write the same text
    // again.
    if (name && !(name->text && strcmp(name->text, text) == 0))
        ui_set_widget_text(name, text);
}

int photo_wide_screen(void)
{
    return video_aspect_factor() < 1;
}

void photo_update_status(PhotoOuting *ctx)
{
    if (!ctx || !ctx->host)
        return;
    PhotoShot *shot = menu_get_photo_scene(ctx->host);
    if (shot && shot->replay && photo_on_page(ctx->host, "ShootRoot")) {
        uint64_t now = plat_now_ns();
        // Nanoseconds to seconds: a gap of 16,666,667 gives about 0.0167.
        double seconds = ctx->status_tick ? (double)(now - ctx->status_tick) / 1e9 : 0;
        ctx->status_tick = now;
        raceui_photo_frame(ctx->race_photo, seconds, photo_wide_screen());
    }
    // Until a save has succeeded or failed, the page keeps its own text.
    if (!ctx->rendered || !photo_on_page(ctx->host, "PreviewRoot") || (!ctx->saved_path[0] && !ctx->save_failed))
        return;
    set_status_text(ctx->host, ctx->saved_path[0] ? "Photo saved (PNG). Esc: return"
                                                  : "PNG save failed. Check the save folder.");
}

const char *photo_saved_path(const PhotoOuting *ctx)
{
    // Points into ctx: it ends with the context, and a new shot or the live view empties it.
    return ctx ? ctx->saved_path : "";
}

PhotoShot *photo_current_shot(PhotoOuting *ctx)
{
    // Follows ctx->host, so the answer changes when the preview page takes over from the shooting
    // page.
    return ctx && ctx->host ? menu_get_photo_scene(ctx->host) : nullptr;
}

int photo_tables_ok(const PhotoOuting *ctx)
{
    return ctx ? ctx->tables_ok : 0;
}
