/*
 * app_hooks.cpp: the tables through which the platform layer reaches the
 * game state and the front end's options store, and one wrapper per
 * member that gives the nothing-answer while a member is unset.
 */
#include "platform/app/config/app_config.h"

// Forwards each call to the game state or options store registered last, handing that table's
// `user` back as the first argument. Both tables have static storage and start zeroed, so a call
// made before registration takes the unset path instead of jumping through a null pointer.
static AppGameHooks app_game;
static AppFrontendHooks app_frontend;

void app_set_game_hooks(const AppGameHooks *hooks)
{
    // The whole table is replaced, not merged: a member left null in the new one drops the earlier
    // hook. `user` is copied as a bare pointer, so its target must outlive the registration.
    app_game = hooks ? *hooks : AppGameHooks{};
}

void app_set_frontend_hooks(const AppFrontendHooks *hooks)
{
    app_frontend = hooks ? *hooks : AppFrontendHooks{};
}

int app_save_is_open(void)
{
    return app_game.is_open ? app_game.is_open(app_game.user) : 0;
}

const char *app_save_folder(void)
{
    const char *folder = app_game.save_folder ? app_game.save_folder(app_game.user) : nullptr;
    // An unset member and a null answer both end as "", so callers need no null check.
    return folder ? folder : "";
}

void app_save_startup(const char *folder)
{
    if (app_game.save_startup)
        app_game.save_startup(app_game.user, folder);
}

int app_save_current_slot(void)
{
    return app_game.current_slot ? app_game.current_slot(app_game.user) : 0;
}

double app_save_option_number(const char *key, double fallback)
{
    return app_game.option_number ? app_game.option_number(app_game.user, key, fallback) : fallback;
}

int app_save_option_ints(const char *key, int32_t *out, int count)
{
    // With the member unset `out` stays unwritten; the 0 is the only sign of that.
    return app_game.option_ints ? app_game.option_ints(app_game.user, key, out, count) : 0;
}

int app_save_pull_game(AdhocContext *ctx, AdhocObject *game, int flags)
{
    return app_game.pull_game ? app_game.pull_game(app_game.user, ctx, game, flags) : 0;
}

int app_save_write_now(void)
{
    return app_game.write_now ? app_game.write_now(app_game.user) : 0;
}

void app_save_reset(void)
{
    if (app_game.reset)
        app_game.reset(app_game.user);
}

const char *app_options_get(const char *key, const char *fallback)
{
    const char *value = app_frontend.options_get ? app_frontend.options_get(app_frontend.user, key, fallback) : nullptr;
    // Also covers a store that answers null, so the result is null only when `fallback` is.
    return value ? value : fallback;
}

int app_options_set(const char *key, const char *value)
{
    return app_frontend.options_set ? app_frontend.options_set(app_frontend.user, key, value) : 0;
}

int app_options_save(void)
{
    return app_frontend.options_save ? app_frontend.options_save(app_frontend.user) : 0;
}

int app_options_modified(void)
{
    // app_geometry_track reads this before its six writes and restores it afterwards.
    return app_frontend.options_modified ? app_frontend.options_modified(app_frontend.user) : 0;
}

void app_options_set_modified(int flag)
{
    if (app_frontend.options_set_modified)
        app_frontend.options_set_modified(app_frontend.user, flag);
}
