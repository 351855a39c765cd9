/*
 * game_app_hooks.cpp: the game state's table in the platform layer below
 * it: start-up opens the save folder and asks for the recorded slot, the
 * settings files read the loaded profile's volumes and pads and merge new
 * ones into it, and the shutdown resets the state and takes the car
 * evaluator's hooks out again. The process entry registers it.
 */
#include "game/game_local.h"
#include "platform/app/config/app_config.h"

void game_fill_app_hooks(AppGameHooks *out)
{
    AppGameHooks hooks = {};
    hooks.is_open = [](void *) { return save_game_tree() != nullptr ? 1 : 0; };
    hooks.save_folder = [](void *) { return save_folder(); };
    hooks.open_folder = [](void *, const char *folder) { save_open_folder(folder); };
    hooks.active_slot = [](void *) { return save_active_slot(); };
    hooks.current_slot = [](void *) { return save_current_slot(); };
    hooks.status_text = [](void *) { return save_status_text(); };
    hooks.has_unsaved_changes = [](void *) { return save_has_unsaved_changes(); };
    hooks.auto_save_enabled = [](void *) { return save_auto_save_enabled(); };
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
    hooks.remove_eval_hooks = [](void *) {
        game_set_car_eval_hook(nullptr, nullptr);
        game_set_car_model_hook(nullptr, nullptr);
        game_set_engine_curve_hook(nullptr, nullptr);
    };
    hooks.remove_make_car_hooks = [](void *) {
        game_set_make_car_hook(nullptr, nullptr);
        game_set_part_defaults_hook(nullptr, nullptr);
    };
    *out = hooks;
}

void game_register_app_hooks(void)
{
    AppGameHooks hooks;
    game_fill_app_hooks(&hooks);
    app_set_game_hooks(&hooks);
}
