/*
 * app_loop_photo.cpp: Photo Outing in the main loop: a photo taken from
 * a running race (the "photo_shoot" project over the paused race, with
 * "photo_save" for the picture taken), and a saved film developed on
 * "photo_save" from the lab. The photo projects open once and are kept.
 */
#include "platform/app/app_loop_local.h"

#include <stdio.h>

// Moves the main loop between a paused race and the photo projects, and opens a saved film on the
// save project. loop->project and loop->host always change together, loop->previous_project
// remembers where to go back to, and loop->state tells a race shoot from a film. Entering a shoot
// pauses the race and sets a 640 by 480 virtual screen, and app_photo_back_to_race undoes both.
static const uint32_t app_photo_trigger_key = 0xFFFF;

// Opens the project on first use and keeps the host in loop->hosts, so later calls reuse it. The
// result can be null, and the empty slot then lets a later call try again.
static MenuHost *app_photo_host(AppRun *run, MainLoopState *loop, const char *project)
{
    int32_t index = app_project_index(project);
    if (!loop->hosts[index])
        loop->hosts[index] = app_menu_open_project(run->volume, index);
    return loop->hosts[index];
}

// Opens nothing itself: app_photo_host must have filled the slot first, or loop->host becomes
// null.
static void app_make_current(MainLoopState *loop, const char *project)
{
    int32_t index = app_project_index(project);
    loop->project = index;
    loop->host = loop->hosts[index];
}

int app_loop_is_photo_trigger(const InputEvent *event)
{
    return event->game_key == app_photo_trigger_key && event->game_key_released;
}

// Returns 0 only when the race allows no photo. A shoot that cannot open still returns 1 and
// leaves project, state and pause alone, though the cinema camera may already be off.
int app_loop_photo_from_race(MainLoopState *loop)
{
    AppRun *run = app_run();
    if (!app_race_photo_allowed())
        return 0;
    if (app_race_cinema_camera_on())
        app_race_toggle_cinema_camera();
    MenuHost *host = app_photo_host(run, loop, "photo_shoot");
    if (!host || !app_photo_enter_race(run->photo, run->race, host))
        return 1;
    // Saved before app_make_current overwrites loop->project, or the way back would lead to the
    // shoot itself.
    loop->previous_project = loop->project;
    app_make_current(loop, "photo_shoot");
    loop->state = APP_LOOP_PHOTO_RACE;
    app_race_pause(1);
    video_set_virtual_screen(640.0f, 480.0f);
    return 1;
}

/* Photo Outing gives the race view back; the race goes on. */
static void app_photo_back_to_race(AppRun *run, MainLoopState *loop)
{
    app_photo_leave(run->photo);
    int32_t back = loop->previous_project;
    loop->previous_project = -1;
    // -1 means no project was remembered; project and host then stay as they are.
    if (back >= 0) {
        loop->project = back;
        loop->host = loop->hosts[back];
    }
    loop->state = APP_LOOP_RACING;
    app_race_pause(0);
    video_set_virtual_screen(640.0f, 448.0f);
    app_stamp_frame_clock();
}

int app_loop_photo_key(MainLoopState *loop, const InputEvent *event)
{
    AppRun *run = app_run();
    int shoot = loop->project == app_project_index("photo_shoot");
    int save = loop->project == app_project_index("photo_save");
    int back = event->key == SDLK_ESCAPE || (event->from_controller && app_loop_is_photo_trigger(event));
    if (back && app_loop_on_page(loop, "ShootRoot")) {
        app_photo_back_to_race(run, loop);
        return 1;
    }
    if (shoot && (event->key == SDLK_F5 || event->key == SDLK_RETURN)) {
        MenuHost *host = app_photo_host(run, loop, "photo_save");
        // If the preview cannot be entered, the key still counts as handled and the shoot stays
        // current.
        if (host && app_photo_enter_preview(run->photo, host))
            app_make_current(loop, "photo_save");
        return 1;
    }
    if (save && event->key == SDLK_ESCAPE) {
        app_photo_return_to_shooting(run->photo);
        app_make_current(loop, "photo_shoot");
        return 1;
    }
    return 0;
}

// The route's target plays no part: from the preview it steps back to shooting, from elsewhere it
// ends the shoot.
void app_loop_photo_route(AppRun *run, MainLoopState *loop)
{
    if (loop->project == app_project_index("photo_save")) {
        app_photo_return_to_shooting(run->photo);
        app_make_current(loop, "photo_shoot");
        return;
    }
    app_photo_back_to_race(run, loop);
}

void app_loop_film(AppRun *run, MainLoopState *loop)
{
    char path[APP_PATH_BYTES];
    if (!app_menu_take_film(loop->host, path, sizeof path))
        return;
    MenuHost *host = app_photo_host(run, loop, "photo_save");
    if (host && app_photo_open_film(run->photo, host, path, app_loading_frame)) {
        // Set only once the film is open, so a failure leaves the loop on the project that asked.
        loop->previous_project = loop->project;
        app_make_current(loop, "photo_save");
        loop->state = APP_LOOP_PHOTO_FILM;
        video_set_virtual_screen(640.0f, 480.0f);
        return;
    }
    fprintf(stderr, "Photo film: cannot develop %s\n", path);
    app_menu_enter_route_page(loop->host, "PhotoRoot");
}

int app_loop_photo_draws_page(const MainLoopState *loop)
{
    return loop->state == APP_LOOP_PHOTO_RACE && loop->project == app_project_index("photo_shoot");
}

void app_loop_photo_status(AppRun *run, const MainLoopState *loop)
{
    int save = loop->project == app_project_index("photo_save");
    if (!app_loop_boot_done(loop))
        return;
    if (loop->project == app_project_index("photo_shoot") || loop->state == APP_LOOP_PHOTO_FILM ||
        (loop->state == APP_LOOP_PHOTO_RACE && save))
        app_photo_status(run->photo);
}
