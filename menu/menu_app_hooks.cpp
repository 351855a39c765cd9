/*
 * menu_app_hooks.cpp: the menu host's place in start-up. It registers its
 * table with the platform layer below it (opening the table's projects,
 * their pages and ticks, game options, dialogs and the loading fade) and
 * keeps what start-up lends the menus: the main loop's front-end state
 * and the loading pump.
 */
#include "menu/menu_local.h"

#include "platform/app/app.h"

static MainMenuFrontState g_own_front_state;
static MainMenuFrontState *g_front_state = &g_own_front_state;
static MenuPumpFn g_loading_pump;
static void *g_loading_pump_user;

void menu_set_front_state(MainMenuFrontState *state)
{
    g_own_front_state = MainMenuFrontState{};
    g_front_state = state ? state : &g_own_front_state;
}

MainMenuFrontState *menu_front_state(void)
{
    return g_front_state;
}

void menu_set_loading_pump(MenuPumpFn pump, void *user)
{
    g_loading_pump = pump;
    g_loading_pump_user = pump ? user : nullptr;
}

void menu_loading_pump(void *ignored)
{
    if (g_loading_pump)
        g_loading_pump(g_loading_pump_user);
}

void menu_register_app_hooks(void)
{
    AppMenuHooks hooks = {};
    hooks.open_project = [](void *, DiscVolume *disc, int32_t index) { return menu_open_project_by_index(disc, index); };
    hooks.close = [](void *, MenuHost *host) { menu_close(host); };
    hooks.ui_project = [](void *, MenuHost *host) { return menu_get_ui_project(host); };
    hooks.enter_start_page = [](void *, MenuHost *host) { return menu_enter_start_page(host); };
    hooks.start_page = [](void *, MenuHost *host, int32_t page) { menu_start_page(host, page); };
    hooks.tick = [](void *, MenuHost *host) { menu_tick(host); };
    hooks.option_number = [](void *, MenuHost *host, const char *key, double fallback) {
        return menu_get_option_number(host, key, fallback);
    };
    hooks.show_dialog = [](void *, MenuHost *host, const char *title, const char *message, int32_t kind,
                           const char *label1, const char *label2) {
        return menu_show_dialog(host, title, message, kind, label1, label2);
    };
    hooks.set_options_layout_flag = [](void *, int flag) { menu_set_options_layout_flag(flag); };
    hooks.loading_fade_load_pictures = [](void *, DiscVolume *disc, const char *image_path) {
        loading_fade_load_pictures(disc, image_path);
    };
    hooks.loading_fade_begin = [](void *) { loading_fade_begin(); };
    hooks.loading_fade_end = [](void *) { loading_fade_end(); };
    hooks.loading_fade_state = [](void *) { return loading_fade_state(); };
    hooks.loading_fade_draw = [](void *) { loading_fade_draw(); };
    hooks.loading_fade_free = [](void *) { loading_fade_free(); };
    /* The profile load screen and the game options file join as the parts
     * of the host that serve them land. */
    app_set_menu_hooks(&hooks);
    menu_set_front_state(app_front_state());
    menu_set_loading_pump(app_loading_frame, nullptr);
}
