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
    app_set_game_hooks(&hooks);
}
