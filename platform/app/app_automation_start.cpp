/*
 * app_automation_start.cpp: the test fixtures start-up applies to the
 * first project, and the scripted inputs of "--input", "--select" and
 * "--shot" that run before the first pass of the main loop.
 */
#include "platform/app/app_automation_local.h"

#include "ui/ui.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// The menu's time step for frames run before the main loop. It is fixed, so the menu's animation
// advances equally per frame however long the frame took.
static const float app_wait_step = 1.0f / 60.0f;
/* a replay file is small; anything larger is not one */
static const uint64_t app_replay_file_max = 64u << 20;

// Prints the reason and sets the failing exit code. It returns 0 so that a caller can return its
// result directly as "do not go on".
static int app_fixture_failed(AppRun *run, const char *line)
{
    fprintf(stderr, "%s\n", line);
    run->result = APP_EXIT_FAILURE;
    return 0;
}

static int app_project_is(int32_t project, const char *name)
{
    return project == app_project_index(name);
}

// Gives an empty string, not null, when the project, the focus or its name is missing, so callers
// can print it directly. The text belongs to the widget and must not be freed.
const char *app_automation_focus_name(MenuHost *host)
{
    UiProject *ui = app_menu_ui_project(host);
    return ui && ui->focus_widget && ui->focus_widget->name ? ui->focus_widget->name : "";
}

// Looks for a quit event but leaves it in the queue, so the main loop still finds it and ends in
// its usual way.
int app_automation_quit_asked(void)
{
    SDL_PumpEvents();
    return SDL_HasEvent(SDL_QUIT) == SDL_TRUE;
}

/* Photo Outing's destination, chosen from the switches or the host's. */
static int app_photo_fixture(AppRun *run)
{
    const char *course = getenv("KIVO_PHOTO_COURSE"), *car = getenv("KIVO_PHOTO_CAR");
    // Both variables are needed. With only one set, the destination already held by the host is
    // used.
    if (course && car)
        app_menu_set_photo_destination(run->host, course, car);
    char where[APP_REQUEST_NAME_BYTES], what[APP_REQUEST_NAME_BYTES];
    int32_t colour;
    if (!app_menu_photo_destination(run->host, where, what, sizeof where, &colour) ||
        !app_photo_load_scene(run->photo, run->host, where, what, colour, app_loading_frame, nullptr))
        return app_fixture_failed(run, "Photo Outing: no valid destination/garage car");
    return 1;
}

int app_automation_fixtures_before_page(AppRun *run)
{
    const CommandLineOptions *o = &run->options;
    if (!run->host)
        return 1;
    // Entering the settings comes before the other fixtures, and a failure here stops start-up
    // with a failing result.
    if (app_project_is(run->project, "setting") && !app_menu_enter_settings(run->host))
        return app_fixture_failed(run, "Setting: no valid garage car");
    if (app_project_is(run->project, "photo_shoot") && !app_photo_fixture(run))
        return 0;
    app_menu_set_catalog_preview(run->host, o->preview_courses);
    if (o->preview_courses) {
        printf("Catalog preview: disc catalog, save unlocks not loaded.\n");
        fflush(stdout);
    }
    // A negative number means that no picture was chosen; 0 is a valid choice.
    if (o->loading_logo >= 0)
        app_loading_fade_set_picture(o->loading_logo);
    if (const char *car = getenv("KIVO_TEST_CAR"))
        app_menu_add_garage_car(run->host, car);
    if (const char *text = getenv("KIVO_MENU_PUSH"))
        app_menu_push_menu_text(run->host, text);
    return 1;
}

int app_automation_enters_start_page(const AppRun *run)
{
    // The start page is left out for labomode when KIVO_LABO_ARG is set, because
    // app_automation_fixtures_after_page then hands that page to the host as its return page.
    return !(app_project_is(run->project, "labomode") && getenv("KIVO_LABO_ARG"));
}

/* A replay file as the replay natives' pending replay, when it can be
 * read whole. */
static void app_labo_replay(MenuHost *host, const char *path)
{
    HostFile *file = plat_file_open(path);
    if (!file)
        return;
    uint64_t size = plat_file_size(file);
    // An empty file or one above 64 MiB (67108864 bytes) gets no buffer, which also skips the read
    // below.
    uint8_t *bytes = size > 0 && size <= app_replay_file_max ? (uint8_t *)malloc((size_t)size) : nullptr;
    // A short read is dropped, so the host does not receive part of a replay.
    if (bytes && plat_file_read_at(file, 0, bytes, size) == size)
        app_menu_set_pending_replay(host, bytes, (size_t)size);
    // Reached on every path after the open; freeing the null left by a refused size does nothing.
    free(bytes);
    plat_file_close(file);
}

/* Whole menu frames, each a wait step and a host tick, for `seconds` or
 * until the window asks to quit. */
static void app_wait_frames(MainLoopState *loop, double seconds)
{
    app_menu_connect_movie_faces(loop->host);
    uint64_t start = plat_now_ns();
    // Real time decides when the wait ends, while each frame moves the menu by the fixed step. On
    // a slow machine the same wait therefore covers less menu time.
    while ((double)(plat_now_ns() - start) / 1e9 < seconds && !app_automation_quit_asked()) {
        app_menu_advance(loop->host, app_wait_step);
        app_menu_tick(loop->host);
        video_begin_frame();
        app_menu_draw(loop->host, &loop->drawn, &loop->not_drawn);
        if (app_loading_fade_state() != 0)
            app_loading_fade_draw();
        video_end_frame();
    }
}

static void app_echo_input(MainLoopState *loop, const char *token)
{
    printf("input %s -> %s/%s focus=%s\n", token, app_project_name(loop->project), app_loop_page_name(loop),
           app_automation_focus_name(loop->host));
    fflush(stdout);
}

/* A button event at fractions of the window, pushed for the first pass. */
static void app_push_pointer(const char *token, const AppInputToken *t)
{
    SDL_Window *window = video_get_window();
    int w = 0, h = 0;
    // A token without usable coordinates, or a run without a window, pushes nothing. The token
    // still counts as handled, so the list goes on.
    if (!t->mouse_ok || !window)
        return;
    SDL_GetWindowSize(window, &w, &h);
    int32_t x, y;
    if (!app_pointer_pixel(t->x, t->y, w, h, &x, &y))
        return;
    SDL_Event e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = SDL_GetWindowID(window);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
    printf("input %s -> pointer %d,%d\n", token, x, y);
    fflush(stdout);
}

/* One scripted token; 0 when it is no input. */
static int app_scripted_token(AppRun *run, MainLoopState *loop, const char *token, double interval)
{
    AppInputToken t;
    app_read_input_token(token, &t);
    switch (t.kind) {
    case APP_TOKEN_SHOULDER:
        /* press flag 0, then 1 */
        app_menu_key_event(loop->host, t.game_key, 1);
        app_menu_key_event(loop->host, t.game_key, 0);
        app_menu_tick(loop->host);
        app_echo_input(loop, token);
        return 1;
    case APP_TOKEN_PROFILES:
        app_menu_run_profile_chooser(loop->host);
        return 1;
    case APP_TOKEN_MOUSE:
        app_push_pointer(token, &t);
        return 1;
    case APP_TOKEN_WAIT:
        // A wait token without a positive interval lasts 1 s.
        app_wait_frames(loop, interval > 0.0 ? interval : 1.0);
        return 1;
    case APP_TOKEN_INPUT:
        // The directions are held just for this input and its key event. They are cleared before
        // the tick, so they do not carry over into the next token.
        app_menu_set_held_directions(loop->host, t.held);
        app_menu_input(loop->host, t.menu_input);
        app_menu_key_event(loop->host, t.game_key, 0);
        app_menu_set_held_directions(loop->host, 0);
        app_menu_tick(loop->host);
        // A route asked for by the input is taken before the echo, so the printed project and page
        // are those after it.
        app_loop_take_route(run, loop);
        app_echo_input(loop, token);
        if (interval > 0.0)
            app_wait_frames(loop, interval);
        return 1;
    default:
        printf("unknown input '%s'\n", token);
        fflush(stdout);
        return 0;
    }
}

/* The "--input" list, token by token (empty tokens are no tokens). */
static int app_scripted_inputs(AppRun *run, MainLoopState *loop)
{
    const CommandLineOptions *o = &run->options;
    // A copy is needed because the loop writes a zero over each comma.
    char *list = strdup(o->input);
    if (!list)
        return 1;
    int ok = 1;
    // "A,,B" runs A, skips the empty piece and runs B. An unknown token ends the list at once, and
    // the tokens after it are not run.
    for (char *token = list; token && ok;) {
        char *comma = strchr(token, ',');
        if (comma)
            *comma = 0;
        if (token[0])
            ok = app_scripted_token(run, loop, token, o->input_interval);
        token = comma ? comma + 1 : nullptr;
    }
    free(list);
    // An unknown token is treated as wrong usage, with its own exit code, and stops the start.
    if (!ok)
        loop->result = APP_EXIT_USAGE;
    return ok;
}

void app_automation_fixtures_after_page(AppRun *run)
{
    MenuHost *host = run->host;
    if (!host)
        return;
    if (run->project == APP_PROJECT_VXMODE)
        app_menu_add_custom_modes_tile(host);
    int32_t money;
    // The options are synced after the money is added, so that the sync sees the new amount.
    if (app_env_money(getenv("KIVO_TEST_MONEY"), &money)) {
        app_menu_add_money(host, money);
        app_menu_sync_options(host);
    }
    if (app_project_is(run->project, "labomode")) {
        if (const char *path = getenv("KIVO_LABO_SAVE"))
            app_labo_replay(host, path);
        if (const char *page = getenv("KIVO_LABO_ARG"))
            app_menu_set_return_page(host, page);
    }
    if (run->project == APP_PROJECT_VXMODE)
        if (const char *mission = getenv("KIVO_MISSION"))
            app_menu_request_mission(host, mission);
}

int app_automation_start(AppRun *run, MainLoopState *loop)
{
    const CommandLineOptions *o = &run->options;
    // Comes first because it resets the automation state. It also starts the shot's time-out, so
    // waits in the scripted inputs below count towards that limit.
    app_automation_begin_loop(run);
    if (loop->host && loop->project == APP_PROJECT_SAVE && o->player_name)
        app_profile_set_player_name(loop->host, o->player_name);
    // Each selection step is one menu input 1, sent without a tick in between. A count of 3 sends
    // it three times.
    for (int32_t i = 0; i < o->select; i++)
        app_menu_input(loop->host, 1);
    if (o->input && !app_scripted_inputs(run, loop))
        return 0;
    // 60 steps of 1/60 s move the menu on by one second without drawing, so a shot does not catch
    // the page at its very first moment.
    if (o->shot)
        for (int i = 0; i < 60; i++)
            app_menu_advance(loop->host, app_wait_step);
    return 1;
}
