/*
 * frontend_hooks.cpp: the front end registered with the layers below it:
 * one function fills every member of the platform's table that the front
 * end serves (the options store and settings, the pushes, the menus'
 * input, the settings parity, the save summary, what the race reads, chat
 * presence, the self-update and the studio front-end), another the menu
 * host's.
 */
#include "frontend/frontend.h"

#include "frontend/launcher/launcher.h"
#include "frontend/integrations/integrations.h"
#include "frontend/options/screen/options_screen.h"
#include "frontend/studio/studio.h"
#include "frontend/studio/pages/pages.h"
#include "menu/menu.h"

#include <string.h>

// Adapts front-end functions to the function-pointer tables that the platform and the menu host
// call through, so those layers reach the options, studio, launcher, presence and update code
// without naming it. The option functions look up the store behind app_settings() afresh on each
// call, and this lookup gives null while no options front end is attached. Most other entries are
// captureless lambdas that drop the leading context pointer and forward the rest.
// frontend_register_hooks hands over the platform table first, then registers the studio's pages,
// then hands over the menu table.
static OptionsStore *frontend_store(void)
{
    OptionsFrontend *front = options_frontend(app_settings());
    return front ? &front->store : nullptr;
}

// The context pointer goes unused; the store comes from the published settings. Asking for
// "preset" with a store present returns the store's own field, so the caller's fallback plays no
// part for that key. With no store, even "preset" goes on to options_get with a null store.
static const char *frontend_options_get(void *, const char *key, const char *fallback)
{
    OptionsStore *store = frontend_store();
    /* the preset's name is the store's own field, not one of its keys */
    if (store && key && strcmp(key, "preset") == 0)
        return store->preset;
    return options_get(store, key, fallback);
}

static int frontend_options_set(void *, const char *key, const char *value)
{
    return options_set(frontend_store(), key, value);
}

// Gives 0 when no options front end is attached. When the settings run without files it gives 1
// and writes nothing, so callers see success; only with use_files set does the result come from
// options_save.
static int frontend_options_save(void *)
{
    OptionsFrontend *front = options_frontend(app_settings());
    return front && (!front->use_files || options_save(&front->store));
}

// Without a store there is nothing to save, so this reads as unmodified.
static int frontend_options_modified(void *)
{
    OptionsStore *store = frontend_store();
    return store ? store->modified : 0;
}

// Stores 0 or 1 whatever non-zero value comes in: a flag of 4 is kept as 1. Without a store the
// call does nothing.
static void frontend_options_set_modified(void *, int flag)
{
    OptionsStore *store = frontend_store();
    if (store)
        store->modified = flag != 0;
}

static int32_t frontend_options_get_int(void *, const char *key, int32_t fallback, int32_t min, int32_t max)
{
    return options_get_int(frontend_store(), key, fallback, min, max);
}

// The whole table is reset before filling, so a member added to AppFrontendHooks but not assigned
// here stays null. A lambda used here must capture nothing, or it no longer converts to a plain
// function pointer; state has to come from the arguments or from functions such as app_settings().
void frontend_fill_app_hooks(AppFrontendHooks *h)
{
    *h = AppFrontendHooks{};
    h->options_get = frontend_options_get;
    h->options_set = frontend_options_set;
    h->options_save = frontend_options_save;
    h->options_modified = frontend_options_modified;
    h->options_set_modified = frontend_options_set_modified;
    // The hook's third argument is ignored: only the path reaches options_config_path.
    h->config_path = [](void *, const char *path, const char *) { return options_config_path(path); };
    h->load_settings = [](void *, AppSettings *settings, int use_files, const char *path) {
        options_load_settings(settings, use_files, path);
    };
    h->apply_at_start = [](void *, AppSettings *settings) { options_apply_at_start(settings); };
    h->settings_parity = [](void *) { return studio_settings_parity(); };
    // The string argument is dropped, because the summary reads the current save slot and takes
    // only the disc and the output record.
    h->studio_save_summary = [](void *, const char *, DiscVolume *disc, AppStudioSummary *summary) {
        return studio_save_summary(disc, summary);
    };
    /* the studio front-end */
    h->studio_set_status = [](void *, const AppStudioStatus *status, const char *options_path) {
        studio_set_status(status, options_path);
    };
    h->studio_run = [](void *, Showroom *showroom, DiscVolume *disc, const char *car, const char *shot,
                       int32_t colour, int front_end) {
        return studio_run(showroom, disc, car, shot, colour, front_end);
    };
    h->studio_picture_mode = [](void *, Showroom *showroom, const char *car, const char *prefix, int32_t colour) {
        return studio_picture_mode(showroom, car, prefix, colour);
    };
    h->options_menu_input = [](void *, MenuHost *host, const AppOptionsInput *input, int hints, int desktop) {
        options_menu_input(host, input, hints, desktop);
    };
    // The hook carries no settings argument, so the change is applied to the published settings
    // record.
    h->apply_graphics_form = [](void *, int classic) { options_apply_graphics(app_settings(), classic); };
    h->options_scroll_focus = [](void *) { options_scroll_focus(); };
    h->options_get_int = frontend_options_get_int;
    h->options_assist_line = [](void *) { return options_assist_line(); };
    h->options_speed_fov = [](void *) { return options_speed_fov(); };
    h->options_speed_fov_degrees = [](void *) { return options_speed_fov_degrees(); };
    h->options_speed_cam_lag = [](void *) { return options_speed_cam_lag(); };
    h->options_speed_shake = [](void *) { return options_speed_shake(); };
    h->options_speed_wind = [](void *) { return options_speed_wind(); };
    h->options_speed_road_roar = [](void *) { return options_speed_road_roar(); };
    h->options_update_speed_level = [](void *, float kmh, float seconds) { options_update_speed_level(kmh, seconds); };
    h->options_speed_level = [](void *) { return options_speed_level(); };
    /* the launcher: launch mode, setup wizard and its font */
    h->launcher_prepare = [](void *, int *argc, char ***argv, LauncherConfig *config) {
        studio_set_launcher_config(config);
        return launcher_prepare(argc, argv, config);
    };
    // The run is noted before the wizard starts, so the studio counts it even if the wizard ends
    // with a failure result.
    h->wizard_run = [](void *, LauncherConfig *config) {
        studio_note_wizard_ran();
        return wizard_run(config);
    };
    h->font_text_width = [](void *, const char *text, float scale) { return launcher_text_width(text, scale); };
    h->font_draw_text = [](void *, const char *text, float x, float y, float scale, const uint8_t colour[4]) {
        launcher_draw_text(text, x, y, scale, colour);
    };

    /* chat presence and the self-update */
    h->presence_set_log_hook = [](void *) { presence_set_log_hook(presence_log_write); };
    h->presence_configure = [](void *, int enabled, const char *app_id) { presence_configure(enabled, app_id); };
    h->presence_update = [](void *, const char *mode, const char *course, MenuHost *host, const char *car,
                            int32_t driving, int32_t project) {
        presence_update(mode, course, host, car, driving, project);
    };
    h->presence_shutdown = [](void *) { presence_shutdown(); };
    h->update_start = [](void *, int auto_check) { update_start(auto_check); };
    h->update_install_at_exit = [](void *) { update_install_at_exit(); };
}

void frontend_register_hooks(void)
{
    AppFrontendHooks app;
    frontend_fill_app_hooks(&app);
    app_set_frontend_hooks(&app);
    studio_pages_register();

    // Zeroed first, so menu members not assigned below stay null.
    MenuFrontendHooks menu = {};
    /* the menus hand over the one published record */
    menu.options_build_screen = [](void *, const AppSettings *settings, MenuHost *host) {
        options_build_screen(settings == app_settings() ? app_settings() : nullptr, host);
    };
    menu.options_dialog_pick = [](void *, UiProject *dialog, int desktop, UiWidget *const *buttons, int32_t count,
                                  const InputEvent *event, int32_t *out_click) {
        return options_dialog_pick(dialog, desktop, buttons, count, event, out_click);
    };
    menu.options_menu_desktop_input = [](void *, MenuHost *host, int desktop, InputEvent *event) {
        return options_menu_desktop_input(host, desktop, event);
    };
    menu.options_menu_input_device = [](void *, MenuHost *host, int hints, const InputEvent *event) {
        options_menu_input_device(host, hints, event);
    };
    menu_set_frontend_hooks(&menu);
}
