/*
 * app_hooks_menu.cpp: the table through which start-up and the shutdown
 * reach the menu host and its loading fade, and one wrapper per member
 * that gives the nothing-answer while a member is unset.
 */
#include "platform/app/config/app_config.h"

static AppMenuHooks app_menu;

void app_set_menu_hooks(const AppMenuHooks *hooks)
{
    app_menu = hooks ? *hooks : AppMenuHooks{};
}

MenuHost *app_menu_open_project(DiscVolume *disc, int32_t index)
{
    return app_menu.open_project ? app_menu.open_project(app_menu.user, disc, index) : nullptr;
}

void app_menu_close(MenuHost *host)
{
    if (host && app_menu.close)
        app_menu.close(app_menu.user, host);
}

UiProject *app_menu_ui_project(MenuHost *host)
{
    return host && app_menu.ui_project ? app_menu.ui_project(app_menu.user, host) : nullptr;
}

int app_menu_enter_start_page(MenuHost *host)
{
    return host && app_menu.enter_start_page ? app_menu.enter_start_page(app_menu.user, host) : 0;
}

void app_menu_start_page(MenuHost *host, int32_t page)
{
    if (host && app_menu.start_page)
        app_menu.start_page(app_menu.user, host, page);
}

void app_menu_tick(MenuHost *host)
{
    if (host && app_menu.tick)
        app_menu.tick(app_menu.user, host);
}

int app_menu_open_profile_load_screen(DiscVolume *disc, int32_t slot)
{
    return app_menu.open_profile_load_screen ? app_menu.open_profile_load_screen(app_menu.user, disc, slot) : 0;
}

int app_menu_show_dialog(MenuHost *host, const char *title, const char *message, int32_t kind, const char *label1,
                         const char *label2)
{
    return app_menu.show_dialog ? app_menu.show_dialog(app_menu.user, host, title, message, kind, label1, label2)
                                : 0;
}

void app_menu_sync_options(MenuHost *host)
{
    if (host && app_menu.sync_options)
        app_menu.sync_options(app_menu.user, host);
}

double app_menu_option_number(MenuHost *host, const char *key, double fallback)
{
    return app_menu.option_number ? app_menu.option_number(app_menu.user, host, key, fallback) : fallback;
}

void app_menu_set_options_layout_flag(int flag)
{
    if (app_menu.set_options_layout_flag)
        app_menu.set_options_layout_flag(app_menu.user, flag);
}

void app_menu_load_game_options(const char *path)
{
    if (app_menu.load_game_options)
        app_menu.load_game_options(app_menu.user, path);
}

void app_loading_fade_load_pictures(DiscVolume *disc, const char *image_path)
{
    if (app_menu.loading_fade_load_pictures)
        app_menu.loading_fade_load_pictures(app_menu.user, disc, image_path);
}

void app_loading_fade_begin(void)
{
    if (app_menu.loading_fade_begin)
        app_menu.loading_fade_begin(app_menu.user);
}

void app_loading_fade_end(void)
{
    if (app_menu.loading_fade_end)
        app_menu.loading_fade_end(app_menu.user);
}

int app_loading_fade_state(void)
{
    return app_menu.loading_fade_state ? app_menu.loading_fade_state(app_menu.user) : 0;
}

void app_loading_fade_draw(void)
{
    if (app_menu.loading_fade_draw)
        app_menu.loading_fade_draw(app_menu.user);
}

void app_loading_fade_free(void)
{
    if (app_menu.loading_fade_free)
        app_menu.loading_fade_free(app_menu.user);
}
