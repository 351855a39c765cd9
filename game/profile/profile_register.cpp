/*
 * profile_register.cpp: the game state's tables in the menu host below it
 * (loaded slot, the tree copied into and out of each host's `main.game`,
 * unsaved changes, the status, the pad natives, slot writes and the Save
 * Games screen) and in start-up (the game state's own members with the
 * screen's first page and welcome). The process entry registers them.
 */
#include "game/profile/profile_local.h"

#include "platform/app/config/app_config.h"

void profile_register_menu_hooks(void)
{
    MenuGameHooks hooks = {};
    hooks.current_slot = [](void *) { return (int32_t)save_current_slot(); };
    hooks.push_game_to_vm = [](void *, AdhocContext *vm, AdhocObject *game) { save_push_game_to_vm(vm, game); };
    hooks.pull_game_from_vm = [](void *, AdhocContext *vm, AdhocObject *game, int32_t flags) {
        return save_pull_game_from_vm(vm, game, flags);
    };
    hooks.auto_save_enabled = [](void *) { return save_auto_save_enabled(); };
    hooks.has_unsaved_changes = [](void *) { return save_has_unsaved_changes(); };
    hooks.mark_unsaved_changes = [](void *) { save_mark_unsaved_changes(); };
    hooks.status_text = [](void *) { return save_status_text(); };
    hooks.register_pad_natives = [](void *, AdhocContext *vm, AdhocObject *option) {
        game_register_pad_natives(vm, option);
    };
    hooks.write_now = [](void *) { return save_write_now(); };
    hooks.build_profile_screen = [](void *, MenuHost *host) { return profile_build_screen(host); };
    hooks.set_compact_buttons = [](void *, ProfileScreen *screen, int32_t compact) {
        profile_set_compact_buttons(screen, compact);
    };
    hooks.get_option_number = [](void *, const char *key, double fallback) {
        return save_get_option_number(key, fallback);
    };
    hooks.copy_saved_options = [](void *, AdhocContext *vm, AdhocObject *game) {
        return save_copy_saved_options(vm, game);
    };
    hooks.get_option_blob = [](void *, const char *key, void *out, size_t capacity) {
        return save_get_option_blob(key, out, capacity);
    };
    hooks.set_option_blob = [](void *, const char *key, const void *bytes, size_t size) {
        return save_set_option_blob(key, bytes, size);
    };
    hooks.write_blob = [](void *, AdhocContext *vm, AdhocObject *object, const char *key, const void *bytes,
                          size_t size) { return game_write_blob(vm, object, key, bytes, size); };
    hooks.read_full_car = [](void *, AdhocContext *vm, AdhocObject *car, FullCarRecord *out) {
        return game_read_full_car(vm, car, out);
    };
    hooks.menu_stack_op = [](void *, AdhocContext *vm, AdhocObject *game, const char *operation, int32_t argc,
                             const AdhocValue *argv, AdhocValue *out) {
        return game_menu_stack_op(vm, game, operation, argc, argv, out);
    };
    hooks.register_natives = [](void *, AdhocContext *vm, AdhocObject *game) { game_register_natives(vm, game); };
    hooks.snapshot_game = [](void *, AdhocContext *vm, AdhocObject *game, uint8_t **bytes, size_t *size) {
        return save_snapshot_game(vm, game, bytes, size);
    };
    hooks.replace_game = [](void *, AdhocContext *vm, AdhocObject *game, const void *payload, size_t size) {
        return save_replace_game(vm, game, payload, size);
    };
    hooks.read_blob = [](void *, AdhocContext *vm, AdhocObject *object, const char *key, void *out,
                         size_t capacity) { return game_read_blob(vm, object, key, out, capacity); };
    hooks.list_demo_replays = [](void *, DiscVolume *disc, char (*names)[64], int maximum) {
        return import_list_demo_replays(disc, names, maximum, 0);
    };
    hooks.profile_begin = [](void *, MenuHost *host) {
        ProfileScreen *screen = profile_screen_of(host);
        if (screen)
            profile_begin(screen);
    };
    menu_set_game_hooks(&hooks);
}

void profile_register_app_hooks(void)
{
    AppGameHooks hooks;
    game_fill_app_hooks(&hooks);
    hooks.profile_start_page = [](void *, MenuHost *host) {
        ProfileScreen *screen = profile_screen_of(host);
        return screen ? screen->page : -1;
    };
    hooks.profile_show_welcome = [](void *, MenuHost *host) {
        ProfileScreen *screen = profile_screen_of(host);
        if (screen)
            profile_show_welcome(screen);
    };
    hooks.profile_name_key = [](void *, MenuHost *host, int32_t key, const char *text) {
        ProfileScreen *screen = profile_screen_of(host);
        return screen ? profile_name_entry_key(screen, key, text) : 0;
    };
    hooks.profile_set_compact_buttons = [](void *, MenuHost *host, int32_t compact) {
        if (ProfileScreen *screen = profile_screen_of(host))
            profile_set_compact_buttons(screen, compact);
    };
    hooks.profile_refresh_name_entry = [](void *, MenuHost *host) {
        if (ProfileScreen *screen = profile_screen_of(host))
            profile_refresh_name_entry(screen);
    };
    app_set_game_hooks(&hooks);
}
