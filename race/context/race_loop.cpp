/*
 * race_loop.cpp: the main loop's four race checks. They run every frame
 * in a fixed order (the exit check as the loop condition, the finish
 * check after input and the menus, the course load after the frame time,
 * the race frame in state 2 before drawing) and move the loop's race
 * state; an answer of 0 ends the program with the exit code set in the
 * loop's state.
 */
#include <stdlib.h>
#include <string.h>

#include "menu/menu.h"
#include "platform/host/host.h"
#include "platform/app/app.h"
#include "race/context/race_context_local.h"
#include "ui/ui.h"

// Measured in summed frame times: race_run_frame adds dt to attract_seconds and race_poll_exit
// compares the sum with this.
static const double race_attract_seconds = 90.0;

// The log it points to gets the course code from race_load_failed.
static const char *const race_load_failed_dialog = "Nao foi possivel carregar esta pista. Veja o log.";

/* once a program run, not once a race */
static int race_finish_logged;
/* KIVO_RACE_REPLAY_AFTER: the seconds raced outside a replay */
static double race_replay_after_timer;

// The career project's host is preferred whatever project is running; the loop's own host stands
// in when there is none.
static MenuHost *race_game_state_host(const MainLoopState *loop)
{
    MenuHost *career = loop->hosts[APP_PROJECT_VXMODE];
    return career ? career : loop->host;
}

// With straight_on set, race_poll_course_load goes from loading directly to racing instead of
// stopping in the loaded state.
static void race_start_loading(MainLoopState *loop, int32_t straight_on)
{
    app_loading_fade_begin();
    loop->state = APP_LOOP_LOADING;
    loop->straight_on = straight_on;
}

static void race_ui_fade_in(MainLoopState *loop)
{
    if (UiProject *ui = app_menu_ui_project(loop->host))
        ui_start_fade(ui, 1.0f, 0.0f, 0.2f);
}

/* The current page started again with one menu tick and the UI fade. */
static void race_restart_page(MainLoopState *loop)
{
    // A negative page means there is no current one, and page 0 is started instead.
    int32_t page = app_menu_current_page(loop->host);
    app_menu_start_page(loop->host, page >= 0 ? page : 0);
    app_menu_tick(loop->host);
    race_ui_fade_in(loop);
}

/* The menus' random page delay, waited out under the loading fade. */
static void race_wait_page_delay(MainLoopState *loop)
{
    // The delay is in seconds, so 0.25 sleeps for 250 ms. The sleep blocks the main loop, which is
    // why callers begin the loading fade first.
    float delay = app_menu_random_page_delay(loop->host);
    if (delay > 0.0f)
        plat_sleep_ms((uint32_t)(delay * 1000.0f));
}

// Handles retries, demonstrations and replays started through the loop. Leaving an ordinary race
// is left to race_poll_finish. An answer of 1 keeps the program running, also when there is
// nothing to do.
int race_poll_exit(RaceContext *c, MainLoopState *loop)
{
    if (!c || !loop || loop->state != APP_LOOP_RACING)
        return 1;
    char msg[256];
    if (race_take_retry(c)) {
        if (!race_restart(c, msg, sizeof msg)) {
            fprintf(stderr, "race retry: %s\n", msg);
            loop->result = 1;
            return 0;
        }
        // The career record still describes the run being thrown away. Its recorded mark and best
        // time are reset so that the new attempt starts with neither.
        CareerRaceRecord *career = app_career_race();
        career->result_recorded = 0;
        career->licence_best_ms = APP_NO_BEST_MS;
        race_start_loading(loop, 1);
        return 1;
    }
    int leave = race_quit_requested(c);
    // A demonstration returns to the menu it came from through race_end_demonstration, so it must
    // be caught before the general replay path below, which would end the race instead.
    if (race_is_demonstration(c) && (leave || race_is_over(c))) {
        app_loading_fade_begin();
        if (!race_end_demonstration(c, msg, sizeof msg)) {
            fprintf(stderr, "demonstration return: %s\n", msg);
            loop->result = 1;
            return 0;
        }
        loop->state = APP_LOOP_LOADING;
        loop->straight_on = 0;
        printf("demonstration: returned to examination menu\n");
        fflush(stdout);
        app_menu_enter_start_page(loop->host);
        app_menu_tick(loop->host);
        app_stamp_frame_clock();
        return 1;
    }
    // With no replay kind set this is a race being driven, and both its quit and its end are dealt
    // with elsewhere.
    if (loop->replay_kind == APP_REPLAY_NONE)
        return 1;
    int attract_done = loop->replay_kind == APP_REPLAY_ATTRACT && loop->attract_seconds >= race_attract_seconds;
    if (!leave && !race_is_over(c) && !attract_done)
        return 1;
    if (loop->replay_kind == APP_REPLAY_THEATER && leave)
        menu_reset_bestlap_list();
    // The second argument tells a cut-short movie from one that ran out: it is 0 when the 90
    // seconds or the race simply ended.
    if (loop->replay_kind == APP_REPLAY_ATTRACT)
        app_menu_end_movie(loop->host, loop->attract_abort || leave);
    app_loading_fade_begin();
    race_wait_page_delay(loop);
    race_end(c);
    loop->state = APP_LOOP_MENU;
    loop->straight_on = 0;
    // Cleared before the menus come back; a kind left set would make the next driven race end here
    // as a replay.
    loop->replay_kind = APP_REPLAY_NONE;
    race_restart_page(loop);
    app_return_to_menus(loop);
    return 1;
}

/* The race's result recorded; 0 after the fatal message. */
static int race_record_or_fail(RaceContext *c, MainLoopState *loop)
{
    // Failure here is fatal: both callers pass the 0 straight on, which ends the program with exit
    // code 1.
    if (race_record_result(c, race_game_state_host(loop), loop->host))
        return 1;
    fprintf(stderr, "career result could not be recorded\n");
    loop->result = 1;
    loop->keep_saved_profile = 1;
    return 0;
}

// A single player's race stays on screen after its end until the player leaves; a split battle
// also moves on by itself once it is over.
int race_poll_finish(RaceContext *c, MainLoopState *loop)
{
    if (!c || !loop || loop->state != APP_LOOP_RACING)
        return 1;
    int leave = race_quit_requested(c);
    int split = race_is_split_battle(c);
    if (!leave && !(split && race_is_over(c)))
        return 1;
    // The result has to be recorded while the race still exists, so this comes before any race_end
    // below.
    if (!race_record_or_fail(c, loop))
        return 0;
    app_loading_fade_begin();
    race_wait_page_delay(loop);
    int quick = app_is_quick_project(loop->project);
    // A quick race is not ended here. It stays in the context with its presentation reset, so that
    // the after-race menu can offer a replay of it.
    if (quick) {
        race_record_best_time(c, loop->host, loop->course, NULL);
        menu_set_quick_can_replay(loop->host, 1);
        race_reset_presentation(c);
        // A split battle that ran to its end is replayed once. When that replay is over
        // race_is_replay holds, so the next pass takes the last branch and ends the race.
        loop->state = APP_LOOP_AFTER_RACE;
    } else if (split && race_has_replay_commands(c) && !race_is_replay(c) && !leave) {
        char msg[256];
        if (race_start_replay(c, msg, sizeof msg)) {
            loop->state = APP_LOOP_LOADING;
            loop->straight_on = 1;
        } else {
            // A replay that cannot start is not fatal; the race ends and the players return to the
            // menu.
            fprintf(stderr, "2P replay: %s\n", msg);
            race_end(c);
            loop->state = APP_LOOP_MENU;
        }
    } else {
        race_end(c);
        loop->state = APP_LOOP_MENU;
    }
    if (loop->state == APP_LOOP_MENU && split)
        race_restart_page(loop);
    if (quick) {
        app_menu_enter_start_page(loop->host);
        app_menu_tick(loop->host);
        race_ui_fade_in(loop);
    }
    app_return_to_menus(loop);
    return 1;
}

// Loading waits while the fade is still closing, so that the stall of a load happens behind a
// covered screen.
static int race_fade_allows_load(void)
{
    return app_loading_fade_state() == 0 || app_loading_fade_covered();
}

static void race_load_failed(MainLoopState *loop)
{
    fprintf(stderr, "cannot load course %s\n", loop->course);
    app_menu_show_dialog(loop->host, "Info", race_load_failed_dialog, 0, NULL, NULL);
}

// Serves two independent loads, the race scene and the course preview. For both, a positive answer
// means ready, negative failed and 0 still under way. Only a failed automated preview makes this
// return 0.
int race_poll_course_load(RaceContext *c, MainLoopState *loop, float *dt)
{
    if (!loop)
        return 1;
    if (loop->state == APP_LOOP_LOADING && race_fade_allows_load()) {
        int ready = race_load_scene(c);
        if (ready > 0) {
            loop->state = loop->straight_on ? APP_LOOP_RACING : APP_LOOP_LOADED;
            loop->straight_on = 0;
            app_loading_fade_end();
            // The state was set just above, so a race going straight on gets 448 lines and the
            // loaded page 480.
            video_set_virtual_screen(640.0f, loop->state == APP_LOOP_RACING ? 448.0f : 480.0f);
        } else if (ready < 0) {
            // An attract replay that cannot load has to close its movie here, since race_poll_exit
            // acts only in the racing state.
            if (loop->replay_kind == APP_REPLAY_ATTRACT) {
                app_menu_end_movie(loop->host, 1);
                loop->replay_kind = APP_REPLAY_NONE;
            }
            loop->state = APP_LOOP_MENU;
            loop->straight_on = 0;
            race_load_failed(loop);
            app_loading_fade_end();
            video_set_virtual_screen(640.0f, 480.0f);
        }
        if (ready != 0) {
            // The time spent loading must not reach the race as one long step, so this frame
            // counts as zero and the clock starts afresh.
            if (dt)
                *dt = 0.0f;
            app_stamp_frame_clock();
        }
    }
    if (loop->preview_pending && race_fade_allows_load()) {
        // The sign of preview_pending carries the request: positive wants the preview shown,
        // negative only waits for the loader to finish and drops the outcome. Without a context
        // the poll counts as failed.
        int polled = c ? race_view_poll_loader(c->preview_view, loop->preview_pending < 0) : -1;
        if (polled == 0)
            return 1;
        int asked = loop->preview_pending > 0;
        app_loading_fade_end();
        loop->preview_pending = 0;
        if (asked && polled > 0) {
            loop->preview_shown = 1;
            video_set_virtual_screen(640.0f, 448.0f);
        } else {
            // Reached by a dropped request as well as by a failed one; only the failed one is
            // reported.
            video_set_virtual_screen(640.0f, 480.0f);
            if (asked) {
                if (loop->automated_preview) {
                    fprintf(stderr, "cannot load course %s\n", loop->course);
                    loop->result = 1;
                    return 0;
                }
                race_load_failed(loop);
            }
        }
        if (dt)
            *dt = 0.0f;
        app_stamp_frame_clock();
    }
    return 1;
}

/* KIVO_REPLAY_SAVE: the race written as a replay file, read back and
 * played from the file; when it cannot be, the race just run replayed. */
static int race_save_and_play(RaceContext *c, char *msg, size_t size)
{
    char name[64];
    uint64_t steps = 0;
    // A failure of either the save or the playback falls through to the in-memory replay. The
    // return value then tells whether that one started, and msg may be rewritten by it.
    if (race_save_replay_file(c, name, sizeof name, &steps, msg, size)) {
        printf("replay: saved %s, %zu steps read back\n", name, (size_t)steps);
        fflush(stdout);
        if (race_play_replay_file(c, name, msg, size))
            return 1;
    }
    fprintf(stderr, "replay: %s\n", msg);
    printf("replay: save failed\n");
    fflush(stdout);
    return race_start_replay(c, msg, size);
}

int race_run_frame(RaceContext *c, MainLoopState *loop, float dt, int *drawn)
{
    if (drawn)
        *drawn = 0;
    if (!c || !loop)
        return 1;
    int replay = race_is_replay(c);
    const char *se = replay ? "replay_se_volume_raw" : "race_se_volume_raw";
    const char *bgm = replay ? "replay_bgm" : "race_bgm";
    const char *bgm_volume = replay ? "replay_bgm_volume_raw" : "race_bgm_volume_raw";
    // The options are read again every frame, so a change of volume or music takes effect without
    // restarting the race.
    race_set_bgm(c, (int32_t)menu_get_option_number(NULL, bgm_volume, 120),
                 (int32_t)menu_get_option_number(NULL, bgm, 1), (int32_t)menu_get_option_number(NULL, se, 120));
    race_step(c, dt);
    // Set before drawing, so that race_draw finds this frame's time for the overlay.
    c->overlay_dt = dt;
    int shown = race_draw(c);
    if (drawn)
        *drawn = shown;
    if (loop->replay_kind == APP_REPLAY_ATTRACT)
        loop->attract_seconds += dt;
    // The time since the finish is negative until the player is through. The static flag then
    // keeps the line from being printed again.
    if (!race_finish_logged && race_time_since_finish(c) >= 0.0) {
        race_finish_logged = 1;
        printf("race: the player finished\n");
        fflush(stdout);
    }
    if (!replay) {
        double after = race_env_number("KIVO_RACE_REPLAY_AFTER", -1.0);
        // Fires once per program run. At the limit the timer drops to -1e9, and the test against
        // -1e8 then shuts the block for good, even if the replay failed to start. A limit of 5 at
        // 60 frames a second is reached after about 300 frames.
        if (after >= 0.0 && race_replay_after_timer > -1e8) {
            race_replay_after_timer += dt;
            if (race_replay_after_timer >= after) {
                race_replay_after_timer = -1e9;
                char msg[256];
                if (race_env_number("KIVO_REPLAY_SAVE", 0.0) != 0.0 ? race_save_and_play(c, msg, sizeof msg)
                                                                    : race_start_replay(c, msg, sizeof msg)) {
                    race_start_loading(loop, 1);
                    return 1;
                }
                fprintf(stderr, "replay: %s\n", msg);
            }
        }
    }
    // A quick race is recorded as soon as it is over, without waiting for the player to leave;
    // post_race_pending then tells the loop that the after-race step is due.
    if (loop->state == APP_LOOP_RACING && !race_is_demonstration(c) && race_is_over(c) &&
        app_is_quick_project(loop->project)) {
        if (!race_record_or_fail(c, loop))
            return 0;
        race_record_best_time(c, loop->host, loop->course, NULL);
        loop->post_race_pending = 1;
    }
    return 1;
}

int race_preview_start(RaceContext *c, const char *car, const char *course, int32_t colour)
{
    if (!c || !car || !course)
        return 0;
    // The view is created on first use and kept for later previews. This only starts the load;
    // race_poll_course_load polls it to the end.
    if (!c->preview_view)
        c->preview_view = race_view_create(c->disc_path);
    if (!c->preview_view)
        return 0;
    return race_view_start_load(c->preview_view, course, car, colour);
}

void race_preview_unload(RaceContext *c)
{
    // Only the loaded course goes; the view itself stays in the context for the next
    // race_preview_start.
    if (c)
        race_view_unload(c->preview_view);
}

void race_preview_draw(RaceContext *c)
{
    if (c)
        race_view_draw_preview(c->preview_view);
}

void race_preview_orbit(RaceContext *c, float turn, float zoom)
{
    if (c)
        race_view_orbit(c->preview_view, turn, zoom);
}

void race_set_held(RaceContext *c, int held)
{
    // Any nonzero value is stored as 1.
    if (c)
        c->race_held = held ? 1 : 0;
}
