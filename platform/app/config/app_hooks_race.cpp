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

static AppRaceHooks app_race;

void app_set_race_hooks(const AppRaceHooks *hooks)
{
    app_race = hooks ? *hooks : AppRaceHooks{};
}

RaceContext *app_race_context_create(const char *image_path)
{
    return app_race.context_create ? app_race.context_create(app_race.user, image_path) : nullptr;
}

void app_race_context_destroy(RaceContext *context)
{
    if (context && app_race.context_destroy)
        app_race.context_destroy(app_race.user, context);
}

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

void app_race_eval_install(void *evaluator)
{
    if (evaluator && app_race.eval_install)
        app_race.eval_install(app_race.user, evaluator);
}

int32_t app_race_read_field_size(void)
{
    return app_race.read_field_size ? app_race.read_field_size(app_race.user) : APP_RACE_FIELD;
}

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

int app_race_frame(MainLoopState *loop, float dt, int *drawn)
{
    *drawn = 0;
    return app_race.race_frame ? app_race.race_frame(app_race.user, loop, dt, drawn) : 1;
}

/* A start that fails without saying why leaves the message empty. */
static int app_race_fail(char *message, size_t size)
{
    if (message && size)
        message[0] = 0;
    return 0;
}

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

void app_race_freeze_step(int frozen)
{
    if (app_race.freeze_step)
        app_race.freeze_step(app_race.user, frozen);
}

uint32_t app_race_draw_count(void)
{
    return app_race.draw_count ? app_race.draw_count(app_race.user) : 0;
}

int app_race_install_replay(const char *path, int play, char *message, size_t size)
{
    if (size)
        message[0] = 0;
    if (!app_race.install_replay)
        return 0;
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

float app_race_strike_seconds(void)
{
    return app_race.strike_seconds ? app_race.strike_seconds(app_race.user) : -1.0f;
}
