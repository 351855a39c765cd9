/*
 * game_app_hooks.cpp: the game state's table in the platform layer below
 * it, through which the settings files read the loaded profile's volumes
 * and pads and merge new ones into it. The process entry registers it.
 */
#include "game/game_local.h"
#include "platform/app/config/app_config.h"

void game_register_app_hooks(void)
{
    AppGameHooks hooks = {};
    hooks.is_open = [](void *) { return save_game_tree() != nullptr ? 1 : 0; };
    hooks.save_folder = [](void *) { return save_folder(); };
    hooks.current_slot = [](void *) { return save_current_slot(); };
    hooks.option_number = [](void *, const char *key, double fallback) {
        return save_get_option_number(key, fallback);
    };
    hooks.option_ints = [](void *, const char *key, int32_t *out, int count) {
        return save_get_option_ints(key, out, count);
    };
    hooks.pull_game = [](void *, AdhocContext *ctx, AdhocObject *game, int flags) {
        return save_pull_game_from_vm(ctx, game, flags);
    };
    hooks.save_startup = [](void *, const char *folder) { save_startup(folder); };
    hooks.write_now = [](void *) { return save_write_now(); };
    hooks.reset = [](void *) { save_reset(); };
    app_set_game_hooks(&hooks);
}
