/*
 * app_hooks_game.cpp: the table through which start-up, the settings
 * files and the shutdown reach the game state, and one wrapper per member
 * that gives the nothing-answer while a member is unset.
 */
#include "platform/app/config/app_config.h"

// Gives start-up, settings and shutdown code a fixed set of calls into the game state, each passed
// on through one static table with its user pointer first. Until app_set_game_hooks has run, the
// calls report no open save, slot 0, empty texts and no changes. Commands given in that time are
// dropped, not queued for later. Text results are never null, while numbers fall back to the
// caller's default or a fixed value.
static AppGameHooks app_game;

void app_set_game_hooks(const AppGameHooks *hooks)
{
    // After a null the table is as it was at program start, with each member and user null, so
    // later calls can't reach the old game state.
    app_game = hooks ? *hooks : AppGameHooks{};
}

int app_save_is_open(void)
{
    return app_game.is_open ? app_game.is_open(app_game.user) : 0;
}

const char *app_save_folder(void)
{
    const char *folder = app_game.save_folder ? app_game.save_folder(app_game.user) : nullptr;
    // Both an unset hook and a null result become an empty string, so callers test folder[0], not
    // the pointer.
    return folder ? folder : "";
}

void app_save_open_folder(const char *folder)
{
    if (app_game.open_folder)
        app_game.open_folder(app_game.user, folder);
}

void app_save_startup(const char *folder)
{
    if (app_game.save_startup)
        app_game.save_startup(app_game.user, folder);
}

int app_save_active_slot(void)
{
    // 0 here may be a slot number or the lack of a hook; the wrapper doesn't separate the two.
    return app_game.active_slot ? app_game.active_slot(app_game.user) : 0;
}

int app_save_current_slot(void)
{
    return app_game.current_slot ? app_game.current_slot(app_game.user) : 0;
}

const char *app_save_status_text(void)
{
    const char *text = app_game.status_text ? app_game.status_text(app_game.user) : nullptr;
    return text ? text : "";
}

int app_save_has_unsaved_changes(void)
{
    return app_game.has_unsaved_changes ? app_game.has_unsaved_changes(app_game.user) : 0;
}

int app_save_auto_save_enabled(void)
{
    return app_game.auto_save_enabled ? app_game.auto_save_enabled(app_game.user) : 0;
}

double app_save_option_number(const char *key, double fallback)
{
    // The fallback is also passed to the hook, so the hook can return it for a key it doesn't
    // know.
    return app_game.option_number ? app_game.option_number(app_game.user, key, fallback) : fallback;
}

int app_save_option_ints(const char *key, int32_t *out, int count)
{
    // When unset, out is left unwritten and 0 is returned; callers that need defaults must put
    // them in out before the call.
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

void app_game_remove_eval_hooks(void)
{
    if (app_game.remove_eval_hooks)
        app_game.remove_eval_hooks(app_game.user);
}

void app_game_remove_make_car_hooks(void)
{
    if (app_game.remove_make_car_hooks)
        app_game.remove_make_car_hooks(app_game.user);
}

int32_t app_profile_start_page(MenuHost *host)
{
    // The unset answer is -1, which keeps it apart from page 0. host goes to the hook even when it
    // is null.
    return app_game.profile_start_page ? app_game.profile_start_page(app_game.user, host) : -1;
}

void app_profile_show_welcome(MenuHost *host)
{
    if (app_game.profile_show_welcome)
        app_game.profile_show_welcome(app_game.user, host);
}

int app_profile_name_key(MenuHost *host, int32_t key, const char *text)
{
    // The condition groups as (host && hook), so a null host gives 0 without a call. Null text is
    // replaced by an empty string, and the hook never sees a null there.
    return host && app_game.profile_name_key ? app_game.profile_name_key(app_game.user, host, key, text ? text : "")
                                             : 0;
}

void app_profile_set_compact_buttons(MenuHost *host, int32_t compact)
{
    if (host && app_game.profile_set_compact_buttons)
        app_game.profile_set_compact_buttons(app_game.user, host, compact);
}

void app_profile_refresh_name_entry(MenuHost *host)
{
    if (host && app_game.profile_refresh_name_entry)
        app_game.profile_refresh_name_entry(app_game.user, host);
}

void app_profile_set_player_name(MenuHost *host, const char *name)
{
    if (host && app_game.profile_set_player_name)
        app_game.profile_set_player_name(app_game.user, host, name);
}
