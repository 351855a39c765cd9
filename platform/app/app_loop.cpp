/*
 * app_loop.cpp: the main loop. One pass is one frame: input, the menu
 * requests, the race hooks, the menus' update, drawing, presenting and
 * pacing, in a fixed order that the race session's hooks rely on. The
 * loop's state record is shared with those hooks by address.
 */
#include "platform/app/app_loop_local.h"
#include "platform/app/app_automation_local.h"

#include "platform/audio.h"
#include "ui/ui.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

// Drives the whole program once it is set up: app_run_loop copies the run's hosts, project and
// state into one local record, then repeats the race exit check and app_loop_pass until either
// returns 0, and copies the results back. Inside a pass the helpers meet only through that record:
// the clock step writes dt, the notices and menu update consume it, and drawing follows state,
// project, boot_stage and preview_shown. State and project can change in the middle of a pass, so
// later steps read them again instead of relying on earlier tests. Nearly every step that can fail
// reports it by returning 0, which ends the loop.
static const float app_menu_dt_cap = 1.0f / 30.0f;

// Points at the local record of app_run_loop, so it is valid only while that function runs; it is
// set on entry and cleared before the return.
static MainLoopState *g_loop;
// Has static lifetime, so its address stays good after the loop has ended; its contents are reset
// at the start of each run.
static CareerRaceRecord g_career;

CareerRaceRecord *app_career_race(void)
{
    return &g_career;
}

MainLoopState *app_loop_state(void)
{
    return g_loop;
}

void app_return_to_menus(MainLoopState *loop)
{
    (void)loop;
    app_loading_fade_end();
    video_set_virtual_screen(640.0f, 480.0f);
    app_stamp_frame_clock();
}

// Time passes for the page while its cursor stays put. app_menu_update uses this while the loading
// fade is in state 2.
void app_menu_step_frozen(MenuHost *host, float dt)
{
    UiProject *ui = app_menu_ui_project(host);
    // The earlier value is put back afterwards instead of 0, so a cursor that something else had
    // parked stays parked.
    int32_t parked = ui ? ui->cursor_parked : 0;
    if (ui)
        ui->cursor_parked = 1;
    // The cap keeps a long frame from throwing the menus forward: a dt of 0.25 s advances them by
    // about 0.033 s.
    app_menu_advance(host, fminf(dt, app_menu_dt_cap));
    if (ui)
        ui->cursor_parked = parked;
}

const char *app_loop_page_name(const MainLoopState *loop)
{
    int32_t page = app_menu_current_page(loop->host);
    // A host without pages has a count of 0, so every index fails this test and the name is empty;
    // with 5 pages, indexes 0 to 4 pass.
    if (page < 0 || page >= app_menu_page_count(loop->host))
        return "";
    return app_menu_page_name(loop->host, page);
}

int app_loop_on_page(const MainLoopState *loop, const char *page)
{
    return strcmp(app_loop_page_name(loop), page) == 0;
}

int app_loop_boot_done(const MainLoopState *loop)
{
    // Stages 0 and 1 index the two notices. A run that is handed in with stage 2 therefore goes
    // straight to the menus.
    return loop->boot_stage >= 2;
}

void app_loop_end_race(MainLoopState *loop)
{
    // The race is closed while the state still says what it was; only then does the loop count as
    // being in the menus and the frame clock restart.
    app_race_end();
    loop->state = APP_LOOP_MENU;
    loop->straight_on = 0;
    app_return_to_menus(loop);
}

// Only marks the loop as loading and begins the fade. The career's starters call it after their
// app_race_start call has succeeded, and app_race_load_poll then follows the load on each pass.
void app_loop_start_race(MainLoopState *loop, int straight_on)
{
    app_loading_fade_begin();
    loop->state = APP_LOOP_LOADING;
    loop->straight_on = straight_on;
}

void app_loop_dialog(const MainLoopState *loop, const char *title, const char *message)
{
    app_menu_show_dialog(loop->host, title, message, 0, nullptr, nullptr);
}

/* Step 5: the interface settings the host and its UI project follow. */
static void app_push_interface_settings(AppRun *run, MainLoopState *loop)
{
    const AppOptionFields *f = &run->settings.live;
    app_menu_set_options_layout_flag(f->controller_tiles);
    // A host may have no UI project; then only the options layout flag above takes effect.
    if (UiProject *ui = app_menu_ui_project(loop->host)) {
        ui_set_start_list_mode(ui, f->main_menu_overview);
        ui_set_pointer_effects(ui, f->smooth_mouse_cursor);
        ui_set_hover_highlight(ui, f->mouse_hover_feedback);
        ui_set_compact_car_items(ui, f->compact_car_strip);
        // With the desktop menu off the pointer is reset on every push, so a position left from
        // earlier mouse use does not linger.
        if (!f->desktop_menu)
            ui_set_pointer(ui, 0, 0.0f, 0.0f);
    }
}

/* Step 9: the frame time, measured once a pass. */
static void app_frame_time(MainLoopState *loop)
{
    uint64_t now = plat_now_ns();
    uint64_t previous = app_frame_clock_ns();
    // The comparison guards the unsigned subtraction, which would wrap to a huge time if the clock
    // had not moved on. The division is done in double before narrowing: 16,666,667 ns gives about
    // 0.0167 s.
    loop->dt = now > previous ? (float)((double)(now - previous) / 1e9) : 0.0f;
    app_stamp_frame_clock();
    // A fixed-step capture counts frames instead of real time, so slow drawing or saving does not
    // alter the motion; 60 passes make one second.
    if (video_capture_fixed_step())
        loop->dt = 1.0f / 60.0f;
}

/* Step 10: the two notices before the menus. The brightness comes from
 * the notice's own curve over the frame time since the stage began (so
 * that a capture with a fixed step shows every frame of it); a finished
 * curve or a missing picture moves on. */
static float app_boot_notices(AppRun *run, MainLoopState *loop)
{
    while (loop->boot_stage < 2) {
        int stage = loop->boot_stage;
        // A notice without a texture is passed over at once and takes no time on screen.
        if (!run->notice_textures[stage]) {
            loop->boot_stage++;
            continue;
        }
        // The first pass of a stage starts its time at 0 and does not add dt, which still covers
        // the time before the notice appeared. At 60 frames a second the curve is read at 0, then
        // 1/60, then 2/60.
        if (loop->boot_stage_logged != stage) {
            loop->boot_stage_logged = stage;
            loop->boot_stage_seconds = 0.0;
            app_log_startup("screen: boot notice %s", stage == 0 ? "legal" : "presents");
        } else {
            loop->boot_stage_seconds += loop->dt;
        }
        float alpha = boot_notice_alpha(stage, loop->boot_stage_seconds);
        // A negative value means that the curve is over. The loop then tries the next stage within
        // the same pass, so no empty frame falls between the two notices.
        if (alpha >= 0.0f)
            return alpha;
        loop->boot_stage++;
    }
    // Both stages are done; the caller reads the negative value as nothing to draw.
    return -1.0f;
}

static void app_draw_boot_notice(AppRun *run, const MainLoopState *loop, float alpha)
{
    const AssetTexture *picture = boot_notice_picture(&run->notices, loop->boot_stage);
    VideoTexture *texture = run->notice_textures[loop->boot_stage];
    // The picture supplies the size and the texture the pixels, so both are needed.
    if (!picture || !texture)
        return;
    // The notices use a screen 448 lines high; app_loop_pass sets 480 again once the last one is
    // over.
    video_set_virtual_screen(640.0f, 448.0f);
    float w = (float)picture->used_width, h = (float)picture->used_height;
    // The fade darkens the picture towards black while the quad stays opaque. The clamp keeps the
    // conversion to a byte in range: 0.5 gives 127.5, which rounds to 128.
    uint8_t g = (uint8_t)lroundf(fminf(fmaxf(alpha, 0.0f), 1.0f) * 255.0f);
    uint8_t colour[4] = {g, g, g, 255};
    // Centred at its own size: a picture 512 wide starts at x = 64, and one 448 high at y = 0.
    video_draw_quad(texture, (640.0f - w) * 0.5f, (448.0f - h) * 0.5f, w, h, 0.0f, 0.0f, 1.0f, 1.0f, colour);
}

/* The logger's four levels: pad 0's first four axes plus a key pair
 * each. */
static void app_logger_levels(MainLoopState *loop)
{
    static const SDL_Scancode pairs[4][2] = {{SDL_SCANCODE_RIGHT, SDL_SCANCODE_LEFT},
                                             {SDL_SCANCODE_DOWN, SDL_SCANCODE_UP},
                                             {SDL_SCANCODE_PAGEUP, SDL_SCANCODE_PAGEDOWN},
                                             {SDL_SCANCODE_HOME, SDL_SCANCODE_END}};
    PadState pad = {};
    input_read_pad(0, &pad);
    const uint8_t *keys = SDL_GetKeyboardState(nullptr);
    float levels[4];
    // SDL reports each key as 1 or 0, so the first key of a pair adds 1, the second takes 1 away,
    // and both together cancel out.
    for (int i = 0; i < 4; i++)
        levels[i] = pad.axes[i] + (float)keys[pairs[i][0]] - (float)keys[pairs[i][1]];
    app_menu_logger_levels(loop->host, levels);
}

/* Step 13: the menus' own update. */
static void app_menu_update(AppRun *run, MainLoopState *loop)
{
    // preview_pending also blocks the update at -1, while a dropped preview is still being wound
    // up.
    if (!loop->host || loop->preview_shown || loop->preview_pending || loop->state == APP_LOOP_RACING ||
        !app_loop_boot_done(loop))
        return;
    int fade = app_loading_fade_state();
    // State 2 still moves the page, with the cursor held; any other state but 0 stops the menus
    // completely.
    if (fade == 2) {
        app_menu_step_frozen(loop->host, loop->dt);
        return;
    }
    if (fade != 0)
        return;
    float dt = fminf(loop->dt, app_menu_dt_cap);
    UiProject *ui = app_menu_ui_project(loop->host);
    const AppOptionFields *f = &run->settings.live;
    // The levels are handed over before the advance below, so the logger's page works with this
    // frame's input.
    if (loop->project == app_project_index("logger"))
        app_logger_levels(loop);
    if (f->desktop_menu && ui)
        ui_pointer_edge_scroll(ui, app_menu_current_page(loop->host), dt);
    app_menu_update_top_models(loop->host, f->desktop_menu ? f->vxmode_edge_pan : 0, dt);
    // Pushed a second time because loop->host may have been replaced since step 5, and the new
    // host's UI project needs the settings before it is advanced.
    app_push_interface_settings(run, loop);
    app_menu_advance(loop->host, dt);
    if (loop->project == APP_PROJECT_SAVE) {
        app_profile_set_compact_buttons(loop->host, !f->save_transfer_tools);
        app_profile_refresh_name_entry(loop->host);
    }
    if (loop->project == app_project_index("labomode"))
        app_loop_film(run, loop);
    // Comes after the advance, so a route requested during this update is taken in the same pass.
    // It can change the project, which is why the tests below read loop->project afresh.
    app_loop_take_route(run, loop);
    if (app_is_race_menu_project(loop->project) && run->race) {
        int32_t slot = app_menu_take_logger_slot(loop->host);
        // Only slots 0 and 1 are accepted; any other value leaves logger_slot and the pending
        // ghost command as they were.
        if (slot == 0 || slot == 1) {
            loop->logger_slot = slot;
            loop->ghost_command_due = 1;
        }
    }
}

/* Step 14, what follows a change of page: entering "CarRoot" starts the
 * showroom's car over. */
static void app_page_change(AppRun *run, MainLoopState *loop)
{
    int32_t page = app_menu_current_page(loop->host);
    // The page index alone is not enough, since page 0 of one project and page 0 of another are
    // different pages.
    if (page == loop->last_page && loop->project == loop->last_project)
        return;
    loop->last_page = page;
    loop->last_project = loop->project;
    int car_root = app_loop_on_page(loop, "CarRoot");
    // Only the step from another page onto this one resets the car; going from one project's
    // "CarRoot" straight to another's keeps it as it is.
    if (car_root && !loop->car_root_last)
        app_showroom_reset_car(run->showroom);
    loop->car_root_last = car_root;
}

/* Step 15: menu pacing and the UI stretch follow what is on screen. */
static void app_pacing(const MainLoopState *loop)
{
    const CareerRaceRecord *c = &g_career;
    int racing = loop->state == APP_LOOP_RACING;
    int pacing = !racing;
    // A shown preview overrides the state: it keeps menu pacing for a licence or a mission and
    // drops it for other races.
    if (loop->preview_shown)
        pacing = c->licence || c->mission;
    video_set_menu_pacing(pacing);
    video_set_ui_stretch(!racing && !loop->preview_shown);
}

/* Step 32: the title line, once a page or project is new. */
static void app_title_line(AppRun *run, MainLoopState *loop)
{
    /* the notices are no page: the title waits for the menus */
    if ((loop->state == APP_LOOP_LOADING && loop->straight_on) || loop->state == APP_LOOP_RACING ||
        loop->preview_shown || loop->preview_pending || !app_loop_boot_done(loop))
        return;
    // The early return above leaves the titled values alone, so a page reached during a race or
    // preview still gets its line once the menus are back.
    int32_t page = app_menu_current_page(loop->host);
    if (page == loop->titled_page && loop->project == loop->titled_project)
        return;
    loop->titled_page = page;
    loop->titled_project = loop->project;
    /* a host without a UI project has no pages */
    int32_t pages = app_menu_page_count(loop->host);
    const char *page_name = pages ? app_loop_page_name(loop) : "?";
    const char *mark = strcmp(page_name, "CarRoot") == 0 ? " [F5: carro na pista]"
                       : run->options.preview_courses ? " [Catalog preview]"
                                                      : "";
    const char *project = app_project_name(loop->project);
    // Pages are printed from 1: index 0 of 5 shows as 1/5, and no page shows as 0. The widget
    // counts belong to this pass, because the menus have already drawn.
    printf("KIVO ENGINE%s - %s / %s (%d/%d)  drawn %d, not yet drawn %d\n", mark, project, page_name,
           page >= 0 ? page + 1 : 0, pages, loop->drawn, loop->not_drawn);
    // Output that goes to a pipe or file is buffered in blocks, so without the flush the line
    // could appear much later.
    fflush(stdout);
    app_log_startup("menu: %s / %s", project, page_name);
}

/* Step 30: what chat presence shows. */
static void app_presence(const MainLoopState *loop)
{
    const CareerRaceRecord *c = &g_career;
    const char *activity = "In the menus";
    int in_race = loop->state == APP_LOOP_RACING || loop->state == APP_LOOP_PHOTO_RACE;
    // The order matters: a mission also sets career_race, so testing that first would show
    // missions as "VX Mode". A replay comes before all of them, since the record may still
    // describe the race behind it.
    if (in_race && loop->course[0])
        activity = loop->replay_kind ? "Replay"
                   : c->licence      ? "Licence"
                   : c->mission      ? "Mission"
                   : c->career_race  ? "VX Mode"
                   : loop->time_trial ? "Time Trial"
                                      : "Arcade";
    // The last race's course label stays in the record, so it is blanked here for the menus.
    int menus = strcmp(activity, "In the menus") == 0;
    app_presence_update(activity, menus ? "" : loop->course, loop->host, loop->car, loop->state, loop->project);
}

/* One pass; 0 when it ends the loop. */
static int app_loop_pass(AppRun *run, MainLoopState *loop)
{
    /* 1 and 2: the race menus' requests and replays from the menus */
    app_loop_race_menus(run, loop);
    app_loop_menu_replays(run, loop);
    /* 3 */
    if (!app_race_finish_poll(loop))
        return 0;
    /* 4 to 6 */
    app_loop_held_keys(run, loop);
    // Pushed before the input is dispatched, so this pass's events meet a UI that already follows
    // the current settings.
    app_push_interface_settings(run, loop);
    SDL_ShowCursor(run->settings.live.desktop_menu ? SDL_ENABLE : SDL_DISABLE);
    uint64_t input_start = plat_now_ns();
    int go_on = app_loop_dispatch_input(run, loop);
    // Recorded before go_on is tested, so the pass that ends the loop is counted too.
    video_profile_add(9, plat_now_ns() - input_start);
    if (!go_on)
        return 0;
    /* 7 and 8 */
    app_automation_timed_inputs(run, loop);
    // Leaving the race menus is tried only if the requests did not end the loop.
    if (!app_loop_menu_requests(run, loop) || !app_loop_leave_race_menus(run, loop))
        return 0;
    /* 9 and 10 */
    app_frame_time(loop);
    float notice_alpha = -1.0f;
    if (loop->boot_stage < 2) {
        notice_alpha = app_boot_notices(run, loop);
        // True only in the pass that finishes the last notice. A dt of 0 lets the menus make their
        // first update without the notice's frame time, and the -1 values force a title line.
        if (loop->boot_stage >= 2) {
            video_set_virtual_screen(640.0f, 480.0f);
            loop->dt = 0.0f;
            loop->titled_page = loop->titled_project = -1;
        }
    }
    /* 11 and 12 */
    if (!app_race_load_poll(loop) || !app_loop_custom_race(run, loop))
        return 0;
    /* 13 and 14; the race behind the menus is drawn only while a
     * quick-race selector is open */
    run->front.backdrop_allowed = loop->state != APP_LOOP_RACING && app_is_quick_project(loop->project);
    app_menu_update(run, loop);
    if (loop->quit)
        return 0;
    app_page_change(run, loop);
    app_loop_music(run, loop);
    /* 15 to 18 */
    app_pacing(loop);
    app_automation_bench_start(run, loop);
    app_automation_frame_start();
    video_begin_frame();
    // Read once, after every step that can start a race and before the race frame, which may
    // change loop->state. The scene's begin and end and the menu drawing below thus agree for the
    // whole frame.
    int racing = loop->state == APP_LOOP_RACING;
    // The host is tested before the page name is looked up, because the lookup goes through it.
    int car_root = !racing && app_loop_boot_done(loop) && loop->host && app_loop_on_page(loop, "CarRoot");
    car_root = car_root && !loop->preview_shown;
    int scene = racing || car_root || loop->preview_shown;
    if (scene)
        video_begin_scene();
    loop->scene_drawn = 0;
    if (racing) {
        int drawn = 0;
        // The scene and the frame are already open, so both are closed here before leaving; the
        // normal path closes them further down.
        if (!app_race_frame(loop, loop->dt, &drawn)) {
            video_end_scene();
            video_end_frame();
            return 0;
        }
        loop->scene_drawn = drawn;
    } else if (loop->preview_shown) {
        app_loop_preview_frame(loop);
    } else if (car_root) {
        app_loop_showroom(run, loop);
    } else if (!app_loop_boot_done(loop) && notice_alpha >= 0.0f) {
        app_draw_boot_notice(run, loop, notice_alpha);
    }
    if (scene)
        video_end_scene();
    /* 19 to 22 */
    app_loop_strike_step(loop);
    if (racing)
        app_loop_race_follow_up(loop);
    app_loop_graphics_swap_revert(loop);
    app_loop_swap_banner(loop);
    app_automation_injections(run, loop);
    /* 23: the menus draw */
    if (loop->project == APP_PROJECT_OPTION)
        app_options_scroll_focus();
    // Cleared on every pass, so frames on which the menus do not draw report 0 widgets.
    loop->drawn = loop->not_drawn = 0;
    app_menu_movies_begin_frame();
    if (loop->host && !loop->preview_shown && !racing && app_loop_boot_done(loop)) {
        if (app_loop_photo_draws_page(loop))
            app_photo_draw(run->photo);
        else
            app_menu_draw(loop->host, &loop->drawn, &loop->not_drawn);
    }
    app_loop_photo_status(run, loop);
    /* the quick menus' field label, over the pages they draw */
    if ((loop->state == APP_LOOP_LOADED || loop->state == APP_LOOP_AFTER_RACE) && app_is_quick_project(loop->project) &&
        loop->host && !loop->preview_shown && app_loop_boot_done(loop))
        app_race_draw_field_label();
    /* 24 */
    app_loop_movies(run, loop);
    /* 25 to 28 */
    if (app_loading_fade_state() != 0)
        app_loading_fade_draw();
    app_automation_loading_shots();
    app_automation_shot_wait(run, loop, loop->scene_drawn);
    app_loop_performance_overlay(loop);
    app_loop_strike_overlay(loop);
    app_automation_strike_shots(loop);
    app_automation_shot_complete(run, loop);
    /* 29 and 30 */
    if (!app_automation_end_frame(loop))
        return 0;
    // Comes before the post-race handling, so presence still describes the state that this frame
    // was drawn in.
    app_presence(loop);
    /* 31 to 33 */
    if (loop->post_race_pending && !app_loop_post_race(run, loop))
        return 0;
    app_title_line(run, loop);
    // A quit request is honoured only here, after the frame is complete.
    return !input_quit_requested();
}

void app_run_loop(AppRun *run)
{
    // All fields start at 0. Those where 0 is a real page, project, slot or stage are set to -1
    // below to mean none.
    MainLoopState loop = {};
    loop.host = run->host;
    loop.project = run->project;
    memcpy(loop.hosts, run->hosts, sizeof loop.hosts);
    loop.state = run->loop_state;
    loop.titled_page = loop.titled_project = -1;
    loop.previous_project = -1;
    loop.boot_stage = run->boot_stage;
    loop.boot_stage_logged = -1;
    loop.logger_slot = -1;
    loop.settings_return = -1;
    loop.last_page = loop.last_project = -1;
    loop.page_music_project = -1;
    loop.shot_path = run->options.shot;
    loop.result = run->result;
    g_loop = &loop;
    g_career = CareerRaceRecord{};
    // A best of 0 ms would pass for an unbeatable time. The constant is 99:59:59.999, one
    // millisecond short of 100 hours, so any real time beats it.
    g_career.licence_best_ms = g_career.shown_best_ms = APP_NO_BEST_MS;

    // The direct race is tried only if the automation started; if either fails, the loop is
    // skipped but the closing steps below still run.
    int go_on = app_automation_start(run, &loop) && app_loop_direct_race(run, &loop);
    if (loop.state == APP_LOOP_LOADING || loop.preview_pending)
        app_loading_fade_begin();
    // Stamped after the set-up above, so its duration does not enter the first frame's dt.
    app_stamp_frame_clock();
    app_music_library_open();
    app_menu_set_music_output_allowed(run->front.music_output_allowed);
    if (go_on && !input_quit_requested()) {
        for (;;) {
            app_music_library_poll();
            // The exit check runs first, so a race that is to end is dealt with before the pass
            // reads the state.
            if (!app_race_exit_check(&loop) || !app_loop_pass(run, &loop))
                break;
        }
    }

    app_automation_finish();
    // The record is about to go out of scope; from here app_loop_state returns null.
    g_loop = nullptr;
    run->host = loop.host;
    run->project = loop.project;
    memcpy(run->hosts, loop.hosts, sizeof run->hosts);
    run->loop_state = loop.state;
    run->boot_stage = loop.boot_stage;
    run->result = loop.result;
    run->keep_saved_profile = loop.keep_saved_profile;
}
