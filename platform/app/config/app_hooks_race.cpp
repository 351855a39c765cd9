/*
 * app_hooks_race.cpp: the table through which start-up and the shutdown
 * reach the race session (its context, the car rating service and the
 * car evaluator), and one wrapper per member that gives the
 * nothing-answer while a member is unset.
 */
#include "platform/app/config/app_config.h"

/* The field of a race when no race session says otherwise: the game's
 * own six cars. */
enum { APP_RACE_FIELD = 6 };

// Held by value and, being static, zeroed before start-up registers anything, so each wrapper
// called early finds its member null and gives its fallback answer. No wrapper takes a lock around
// it.
static AppRaceHooks app_race;

// Copies the members, so the caller's table may go away afterwards; user is copied along with them
// and is handed back as the first argument of each hook. Null empties the table, and the destroy
// wrappers below then do nothing, so contexts, ratings and evaluators have to be destroyed before
// the table is withdrawn.
void app_set_race_hooks(const AppRaceHooks *hooks)
{
    app_race = hooks ? *hooks : AppRaceHooks{};
}

// Null is the answer when the hook is unset, so a caller has to be ready to go on without a
// context; app_race_context_destroy accepts that null.
RaceContext *app_race_context_create(const char *image_path)
{
    return app_race.context_create ? app_race.context_create(app_race.user, image_path) : nullptr;
}

// A null context stops here and never reaches the hook, so shutdown can call this even when
// creation gave nothing.
void app_race_context_destroy(RaceContext *context)
{
    if (context && app_race.context_destroy)
        app_race.context_destroy(app_race.user, context);
}

// The rating is an opaque pointer that this layer never looks into; it goes back through
// app_race_rating_destroy to the same table that made it.
void *app_race_rating_create(const char *image_path)
{
    return app_race.rating_create ? app_race.rating_create(app_race.user, image_path) : nullptr;
}

void app_race_rating_destroy(void *rating)
{
    if (rating && app_race.rating_destroy)
        app_race.rating_destroy(app_race.user, rating);
}

void *app_race_eval_create(const char *image_path)
{
    return app_race.eval_create ? app_race.eval_create(app_race.user, image_path) : nullptr;
}

void app_race_eval_destroy(void *evaluator)
{
    if (evaluator && app_race.eval_destroy)
        app_race.eval_destroy(app_race.user, evaluator);
}

// Passes the evaluator on without taking it over: nothing is remembered here, so the caller keeps
// the pointer and still has to hand it to app_race_eval_destroy. A null evaluator is ignored and
// does not uninstall an earlier one.
void app_race_eval_install(void *evaluator)
{
    if (evaluator && app_race.eval_install)
        app_race.eval_install(app_race.user, evaluator);
}

int32_t app_race_read_field_size(void)
{
    return app_race.read_field_size ? app_race.read_field_size(app_race.user) : APP_RACE_FIELD;
}

// Without a hook the answer is 1, not the 0 that the start wrappers give; app_race_load_poll,
// app_race_finish_poll and app_race_frame share this fallback, so the main loop gets the same
// answer from all four when no race session is registered.
int app_race_exit_check(MainLoopState *loop)
{
    return app_race.exit_check ? app_race.exit_check(app_race.user, loop) : 1;
}

int app_race_load_poll(MainLoopState *loop)
{
    return app_race.load_poll ? app_race.load_poll(app_race.user, loop) : 1;
}

int app_race_finish_poll(MainLoopState *loop)
{
    return app_race.finish_poll ? app_race.finish_poll(app_race.user, loop) : 1;
}

// Clears *drawn before the hook runs, so a hook that draws nothing may leave it alone and the
// caller never reads the previous frame's value. The pointer itself must not be null.
int app_race_frame(MainLoopState *loop, float dt, int *drawn)
{
    *drawn = 0;
    return app_race.race_frame ? app_race.race_frame(app_race.user, loop, dt, drawn) : 1;
}

/* A start that fails without saying why leaves the message empty. */
static int app_race_fail(char *message, size_t size)
{
    // Both tests are needed: a caller that wants no message may pass null or a size of 0, and
    // writing the terminator would then go outside its buffer.
    if (message && size)
        message[0] = 0;
    return 0;
}

// Clears the message before the hook is tried, so a buffer still holding "disc error" from an
// earlier attempt comes back as "" with result 0 when the hook is unset. The other wrappers that
// call app_race_fail work the same way.
int app_race_start_quick(const AppQuickRace *race, char *message, size_t size)
{
    app_race_fail(message, size);
    return app_race.start_quick_race ? app_race.start_quick_race(app_race.user, race, message, size) : 0;
}

int app_race_start_custom(const AppCustomRace *race, char *message, size_t size)
{
    app_race_fail(message, size);
    return app_race.start_custom_race ? app_race.start_custom_race(app_race.user, race, message, size) : 0;
}

int app_race_restart(char *message, size_t size)
{
    app_race_fail(message, size);
    return app_race.restart ? app_race.restart(app_race.user, message, size) : 0;
}

int app_race_set_spectator(int flag)
{
    return app_race.set_spectator ? app_race.set_spectator(app_race.user, flag) : 0;
}

int app_race_has_recorded_commands(void)
{
    return app_race.has_recorded_commands ? app_race.has_recorded_commands(app_race.user) : 0;
}

// One size serves both buffers, so course and car must each have that capacity. Both first bytes
// are cleared without a check, which requires two non-null buffers of at least one byte.
int app_race_open_replay(int32_t kind, const char *name, char *course, char *car, size_t size)
{
    course[0] = car[0] = 0;
    return app_race.open_replay ? app_race.open_replay(app_race.user, kind, name, course, car, size) : 0;
}

int app_race_start_replay(char *message, size_t size)
{
    app_race_fail(message, size);
    return app_race.start_replay ? app_race.start_replay(app_race.user, message, size) : 0;
}

void app_race_end(void)
{
    if (app_race.end)
        app_race.end(app_race.user);
}

void app_race_screen_key(int32_t key, uint32_t game_key, int32_t release)
{
    if (app_race.screen_key)
        app_race.screen_key(app_race.user, key, game_key, release);
}

void app_race_cinema_look(int32_t dx, int32_t dy, int32_t wheel)
{
    if (app_race.cinema_look)
        app_race.cinema_look(app_race.user, dx, dy, wheel);
}

void app_race_toggle_inspection_camera(void)
{
    if (app_race.toggle_inspection_camera)
        app_race.toggle_inspection_camera(app_race.user);
}

int app_race_toggle_cinema_camera(void)
{
    return app_race.toggle_cinema_camera ? app_race.toggle_cinema_camera(app_race.user) : 0;
}

int app_race_cinema_camera_on(void)
{
    return app_race.cinema_camera_on ? app_race.cinema_camera_on(app_race.user) : 0;
}

void app_race_cinema_key(int32_t key)
{
    if (app_race.cinema_key)
        app_race.cinema_key(app_race.user, key);
}

// Resets *info as well as the message before the hook is tried, so nothing from an earlier race
// survives a start that fails without filling it. The mission, event and next-round wrappers do
// the same, and info must not be null in any of them.
int app_race_start_licence(MenuHost *host, const char *code, AppRaceInfo *info, char *message, size_t size)
{
    app_race_fail(message, size);
    *info = AppRaceInfo{};
    return app_race.start_licence ? app_race.start_licence(app_race.user, host, code, info, message, size) : 0;
}

int app_race_start_mission(MenuHost *host, const char *code, AppRaceInfo *info, char *message, size_t size)
{
    app_race_fail(message, size);
    *info = AppRaceInfo{};
    return app_race.start_mission ? app_race.start_mission(app_race.user, host, code, info, message, size) : 0;
}

// The 4 in rng[4] is not enforced, since an array parameter is just a pointer; the caller has to
// supply four readable words.
int app_race_start_event(MenuHost *host, const char *label, int32_t championship, const uint32_t rng[4],
                         AppRaceInfo *info, char *message, size_t size)
{
    app_race_fail(message, size);
    *info = AppRaceInfo{};
    return app_race.start_event
               ? app_race.start_event(app_race.user, host, label, championship, rng, info, message, size)
               : 0;
}

int app_race_start_next_round(MenuHost *host, const char *label, int32_t round, AppRaceInfo *info, char *message,
                              size_t size)
{
    app_race_fail(message, size);
    *info = AppRaceInfo{};
    return app_race.start_next_round
               ? app_race.start_next_round(app_race.user, host, label, round, info, message, size)
               : 0;
}

// With no hook, out is left untouched, unlike the cleared outputs of the start wrappers, so its
// four words may be used only after a nonzero answer. The same holds for
// app_race_championship_field.
int app_race_read_event_rng(uint32_t out[4])
{
    return app_race.read_event_rng ? app_race.read_event_rng(app_race.user, out) : 0;
}

int app_race_championship_field(int32_t field[6])
{
    return app_race.championship_field ? app_race.championship_field(app_race.user, field) : 0;
}

int app_race_order_standings(int32_t standings[6])
{
    return app_race.order_standings ? app_race.order_standings(app_race.user, standings) : 0;
}

// Answers 1 only for a non-empty code. The buffer is emptied first, so an unset hook leaves ""
// behind; after a hook that fails, out holds whatever that hook wrote and should not be read.
int app_race_next_licence_code(const char *code, char *out, size_t size)
{
    if (!out || !size)
        return 0;
    out[0] = 0;
    if (!app_race.next_licence_code || !app_race.next_licence_code(app_race.user, code, out, size))
        return 0;
    // Forces a terminator whatever the hook wrote: with size 4 and the bytes A B C D, out becomes
    // "ABC". With size 1 this wipes the sole byte, so the test below answers 0.
    out[size - 1] = 0;
    return out[0] != 0;
}

void app_race_clear_result(void)
{
    if (app_race.clear_result)
        app_race.clear_result(app_race.user);
}

int app_race_start_demonstration(char *message, size_t size)
{
    app_race_fail(message, size);
    return app_race.start_demonstration ? app_race.start_demonstration(app_race.user, message, size) : 0;
}

// The capture is reset before the hook is tried, so it must not still hold the last reference to
// anything the caller needs.
int app_race_capture_replay(AppReplayCapture *capture, char *message, size_t size)
{
    app_race_fail(message, size);
    *capture = AppReplayCapture{};
    return app_race.capture_replay ? app_race.capture_replay(app_race.user, capture, message, size) : 0;
}

int app_race_export_ghost(AppReplayCapture *capture)
{
    *capture = AppReplayCapture{};
    return app_race.export_ghost ? app_race.export_ghost(app_race.user, capture) : 0;
}

int app_race_logger_analyze(char *message, size_t size)
{
    app_race_fail(message, size);
    return app_race.logger_analyze ? app_race.logger_analyze(app_race.user, message, size) : 0;
}

void app_race_logger_prepare(int32_t licence_best_ms)
{
    if (app_race.logger_prepare)
        app_race.logger_prepare(app_race.user, licence_best_ms);
}

int app_race_logger_load_slot(int32_t slot, const char *name, char *message, size_t size)
{
    app_race_fail(message, size);
    return app_race.logger_load_slot ? app_race.logger_load_slot(app_race.user, slot, name, message, size) : 0;
}

// Both outputs are zeroed first, so a missing ghost reads as 0 ms and 0 steps; neither pointer may
// be null.
int app_race_load_ghost(const char *name, int32_t *lap_ms, size_t *steps)
{
    *lap_ms = 0;
    *steps = 0;
    return app_race.load_ghost ? app_race.load_ghost(app_race.user, name, lap_ms, steps) : 0;
}

void app_race_strike_step(float dt)
{
    if (app_race.strike_step)
        app_race.strike_step(app_race.user, dt);
}

void app_race_freeze_step(int frozen)
{
    if (app_race.freeze_step)
        app_race.freeze_step(app_race.user, frozen);
}

uint32_t app_race_draw_count(void)
{
    return app_race.draw_count ? app_race.draw_count(app_race.user) : 0;
}

// Here message may be null only when size is 0, whereas app_race_fail accepts null with any size.
int app_race_install_replay(const char *path, int play, char *message, size_t size)
{
    if (size)
        message[0] = 0;
    if (!app_race.install_replay)
        return 0;
    // The result is kept while the message is terminated, because the text may have been cut on
    // success as well as on failure.
    int ok = app_race.install_replay(app_race.user, path, play, message, size);
    if (size)
        message[size - 1] = 0;
    return ok;
}

void app_race_arm_elimination(int thunder)
{
    if (app_race.arm_elimination)
        app_race.arm_elimination(app_race.user, thunder);
}

// The fallback is negative so that a caller can tell it from a genuine 0 seconds.
float app_race_strike_seconds(void)
{
    return app_race.strike_seconds ? app_race.strike_seconds(app_race.user) : -1.0f;
}

// Any nonzero answer of the hook becomes 1. Unlike app_race_next_licence_code, an empty name does
// not turn success into 0.
int app_race_save_battle_replay(char *name, size_t size)
{
    if (!name || !size)
        return 0;
    name[0] = 0;
    if (!app_race.save_battle_replay || !app_race.save_battle_replay(app_race.user, name, size))
        return 0;
    name[size - 1] = 0;
    return 1;
}

void app_race_take_retry(void)
{
    if (app_race.take_retry)
        app_race.take_retry(app_race.user);
}

int app_race_wants_thumbnail(void)
{
    return app_race.wants_thumbnail ? app_race.wants_thumbnail(app_race.user) : 0;
}

// Empty or missing pictures are dropped here, so the hook can rely on a non-null pointer and on
// width and height of at least 1. No byte count is passed, so the buffer has to match the
// dimensions given.
void app_race_set_thumbnail(const uint8_t *rgba, int32_t width, int32_t height)
{
    if (rgba && width > 0 && height > 0 && app_race.set_thumbnail)
        app_race.set_thumbnail(app_race.user, rgba, width, height);
}

void app_race_draw_overlay(void)
{
    if (app_race.draw_overlay)
        app_race.draw_overlay(app_race.user);
}

void app_race_draw_field_label(void)
{
    if (app_race.draw_field_label)
        app_race.draw_field_label(app_race.user);
}

int app_race_preview_start(const char *car, const char *course, int32_t colour)
{
    return app_race.preview_start ? app_race.preview_start(app_race.user, car, course, colour) : 0;
}

void app_race_preview_orbit(float turn, float zoom)
{
    if (app_race.preview_orbit)
        app_race.preview_orbit(app_race.user, turn, zoom);
}

void app_race_preview_draw(void)
{
    if (app_race.preview_draw)
        app_race.preview_draw(app_race.user);
}

void app_race_preview_unload(void)
{
    if (app_race.preview_unload)
        app_race.preview_unload(app_race.user);
}

int app_race_photo_allowed(void)
{
    return app_race.photo_allowed ? app_race.photo_allowed(app_race.user) : 0;
}

void app_race_pause(int paused)
{
    if (app_race.pause)
        app_race.pause(app_race.user, paused);
}

void app_race_screen_pointer(float x, float y, int inside, uint32_t action)
{
    if (app_race.screen_pointer)
        app_race.screen_pointer(app_race.user, x, y, inside, action);
}

int app_race_demonstration_running(void)
{
    return app_race.demonstration_running ? app_race.demonstration_running(app_race.user) : 0;
}

int app_race_demonstration_return(char *message, size_t size)
{
    app_race_fail(message, size);
    return app_race.demonstration_return ? app_race.demonstration_return(app_race.user, message, size) : 0;
}

int app_race_test_strike(void)
{
    return app_race.test_strike ? app_race.test_strike(app_race.user) : 0;
}

void app_race_log_fail_test(void)
{
    if (app_race.log_fail_test)
        app_race.log_fail_test(app_race.user);
}

int app_race_fail_screen_open(void)
{
    return app_race.fail_screen_open ? app_race.fail_screen_open(app_race.user) : 0;
}

void app_race_fail_screen_key(uint32_t game_key)
{
    if (app_race.fail_screen_key)
        app_race.fail_screen_key(app_race.user, game_key);
}

// Clears *retry first, so it is 0 whenever no hook is set; the return value and *retry are
// separate answers, and retry must not be null.
int app_race_fail_screen_take_answer(int *retry)
{
    *retry = 0;
    return app_race.fail_screen_take_answer ? app_race.fail_screen_take_answer(app_race.user, retry) : 0;
}

int app_race_restart_failed(char *message, size_t size)
{
    app_race_fail(message, size);
    return app_race.restart_failed ? app_race.restart_failed(app_race.user, message, size) : 0;
}

void app_race_fail_screen_draw(void)
{
    if (app_race.fail_screen_draw)
        app_race.fail_screen_draw(app_race.user);
}

int app_race_licence_result_showing(void)
{
    return app_race.licence_result_showing ? app_race.licence_result_showing(app_race.user) : 0;
}

void app_race_reset_presentation(void)
{
    if (app_race.reset_presentation)
        app_race.reset_presentation(app_race.user);
}

void app_race_post_entry_list(MenuHost *host)
{
    if (host && app_race.post_entry_list)
        app_race.post_entry_list(app_race.user, host);
}

// Falls back to 1, so a caller sees the same result as from a hook that answered 1. The host is
// passed on unchecked, whereas app_race_post_entry_list drops a null one.
int app_race_install_riding_car(MenuHost *host)
{
    return app_race.install_riding_car ? app_race.install_riding_car(app_race.user, host) : 1;
}

int app_race_restart_tuned(const AppQuickTune *tune, char *message, size_t size)
{
    app_race_fail(message, size);
    return app_race.restart_tuned ? app_race.restart_tuned(app_race.user, tune, message, size) : 0;
}

void app_race_reread_units(void)
{
    if (app_race.reread_units)
        app_race.reread_units(app_race.user);
}

// Message handling is that of the start wrappers: emptied first, then left to the hook. No
// terminator is forced afterwards, so the hook must keep within size and end the text itself.
int app_race_apply_garage_setting(MenuHost *host, char *message, size_t size)
{
    app_race_fail(message, size);
    return app_race.apply_garage_setting ? app_race.apply_garage_setting(app_race.user, host, message, size) : 0;
}
