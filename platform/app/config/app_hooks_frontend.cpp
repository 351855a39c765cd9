/*
 * app_hooks_frontend.cpp: the table through which the platform layer
 * reaches the front end (launcher, options store, studio, chat presence,
 * self-update), and one wrapper per member that gives the nothing-answer
 * while a member is unset.
 */
#include "platform/app/config/app_config.h"

// Lets platform code call the front end without linking to it directly: each call goes through one
// static table, with the table's user pointer put first. Start-up must call app_set_frontend_hooks
// before the results mean anything, as the table begins zeroed and wrappers then give fixed
// answers. Those answers are not all 0: some wrappers return 1, the caller's own argument, a
// negative width or APP_EXIT_FAILURE. Most wrappers pass pointers on unchecked, so the hook sees a
// null if the caller gave one.
static AppFrontendHooks app_frontend;

void app_set_frontend_hooks(const AppFrontendHooks *hooks)
{
    // Replaces the whole table by value; a member left null in the new table is unset even if the
    // old one had it. Passing null unsets all of them, including user.
    app_frontend = hooks ? *hooks : AppFrontendHooks{};
}

const char *app_options_get(const char *key, const char *fallback)
{
    const char *value = app_frontend.options_get ? app_frontend.options_get(app_frontend.user, key, fallback) : nullptr;
    // The fallback is used both when no hook is set and when the hook returns null. An empty
    // string from the hook is a real value and is returned as it is. If the fallback is null too,
    // the caller gets null.
    return value ? value : fallback;
}

int app_options_set(const char *key, const char *value)
{
    // 0 covers both an unset hook and a 0 from the hook itself; the caller can't tell them apart.
    return app_frontend.options_set ? app_frontend.options_set(app_frontend.user, key, value) : 0;
}

int app_options_save(void)
{
    return app_frontend.options_save ? app_frontend.options_save(app_frontend.user) : 0;
}

int app_options_modified(void)
{
    return app_frontend.options_modified ? app_frontend.options_modified(app_frontend.user) : 0;
}

void app_options_set_modified(int flag)
{
    // With no hook the flag is dropped, not remembered: app_options_modified still gives 0
    // afterwards.
    if (app_frontend.options_set_modified)
        app_frontend.options_set_modified(app_frontend.user, flag);
}

int app_launcher_prepare(int *argc, char ***argv, LauncherConfig *config)
{
    // The unset answer here is 1, not the usual 0, and argc, argv and config are left as the
    // caller passed them.
    return app_frontend.launcher_prepare ? app_frontend.launcher_prepare(app_frontend.user, argc, argv, config) : 1;
}

const char *app_options_config_path(const char *path, const char *launcher_path)
{
    // Without a hook the caller's own path pointer comes back and launcher_path is ignored. The
    // result then lives only as long as the caller's string, and is null if path was null.
    return app_frontend.config_path ? app_frontend.config_path(app_frontend.user, path, launcher_path) : path;
}

void app_options_load_settings(AppSettings *settings, int use_files, const char *path)
{
    // With no hook settings is not touched, so the caller must have filled it with usable values
    // beforehand.
    if (app_frontend.load_settings)
        app_frontend.load_settings(app_frontend.user, settings, use_files, path);
}

void app_options_apply_at_start(AppSettings *settings)
{
    if (app_frontend.apply_at_start)
        app_frontend.apply_at_start(app_frontend.user, settings);
}

int app_studio_settings_parity(void)
{
    // Answers 1 when unset, unlike the other int wrappers around it.
    return app_frontend.settings_parity ? app_frontend.settings_parity(app_frontend.user) : 1;
}

void app_presence_set_log_hook(void)
{
    if (app_frontend.presence_set_log_hook)
        app_frontend.presence_set_log_hook(app_frontend.user);
}

void app_presence_configure(int enabled, const char *app_id)
{
    if (app_frontend.presence_configure)
        app_frontend.presence_configure(app_frontend.user, enabled, app_id);
}

void app_presence_shutdown(void)
{
    if (app_frontend.presence_shutdown)
        app_frontend.presence_shutdown(app_frontend.user);
}

void app_update_start(int auto_check)
{
    if (app_frontend.update_start)
        app_frontend.update_start(app_frontend.user, auto_check);
}

void app_update_install_at_exit(void)
{
    if (app_frontend.update_install_at_exit)
        app_frontend.update_install_at_exit(app_frontend.user);
}

int app_wizard_run(LauncherConfig *config)
{
    return app_frontend.wizard_run ? app_frontend.wizard_run(app_frontend.user, config) : 0;
}

int app_studio_save_summary(const char *saves, DiscVolume *disc, AppStudioSummary *summary)
{
    // summary is not cleared here, so when this gives 0 because no hook is set it still holds what
    // the caller put in it. Test the result before reading it.
    return app_frontend.studio_save_summary ? app_frontend.studio_save_summary(app_frontend.user, saves, disc, summary)
                                            : 0;
}

void app_studio_set_status(const AppStudioStatus *status, const char *options_path)
{
    if (app_frontend.studio_set_status)
        app_frontend.studio_set_status(app_frontend.user, status, options_path);
}

int app_studio_run(Showroom *showroom, DiscVolume *disc, const char *car, const char *shot, int32_t colour,
                   int front_end)
{
    // The unset answer is the failure exit code, so a run that never took place is not reported as
    // a plain 0.
    return app_frontend.studio_run
               ? app_frontend.studio_run(app_frontend.user, showroom, disc, car, shot, colour, front_end)
               : APP_EXIT_FAILURE;
}

int app_studio_picture_mode(Showroom *showroom, const char *car, const char *prefix, int32_t colour)
{
    // Same rule as app_studio_run: no hook means APP_EXIT_FAILURE, and no picture is made.
    return app_frontend.studio_picture_mode
               ? app_frontend.studio_picture_mode(app_frontend.user, showroom, car, prefix, colour)
               : APP_EXIT_FAILURE;
}

void app_options_menu_input(MenuHost *host, const AppOptionsInput *input, int input_hints, int desktop_menu)
{
    if (app_frontend.options_menu_input)
        app_frontend.options_menu_input(app_frontend.user, host, input, input_hints, desktop_menu);
}

void app_apply_graphics_form(int classic)
{
    if (app_frontend.apply_graphics_form)
        app_frontend.apply_graphics_form(app_frontend.user, classic);
}

void app_options_scroll_focus(void)
{
    if (app_frontend.options_scroll_focus)
        app_frontend.options_scroll_focus(app_frontend.user);
}

void app_presence_update(const char *activity, const char *course, MenuHost *host, const char *car, int32_t state,
                         int32_t project)
{
    // host is forwarded without a null test, so the hook must be ready for a call with no menu
    // host.
    if (app_frontend.presence_update)
        app_frontend.presence_update(app_frontend.user, activity, course, host, car, state, project);
}

float app_font_text_width(const char *text, float scale)
{
    // A width is not negative, so -1 tells the caller that nothing was measured, while 0 can still
    // be the width of an empty string. Null text gives -1 as well.
    return text && app_frontend.font_text_width ? app_frontend.font_text_width(app_frontend.user, text, scale) : -1.0f;
}

void app_font_draw_text(const char *text, float x, float y, float scale, const uint8_t colour[4])
{
    // colour is declared as an array but arrives as a pointer, so it can be null and is tested
    // along with the text. It must point to four bytes.
    if (text && colour && app_frontend.font_draw_text)
        app_frontend.font_draw_text(app_frontend.user, text, x, y, scale, colour);
}

int32_t app_options_get_int(const char *key, int32_t fallback, int32_t min, int32_t max)
{
    // min and max are only handed to the hook. On the unset or null-key path the fallback is not
    // clamped: fallback 10 with a range of 0 to 5 still returns 10.
    return key && app_frontend.options_get_int ? app_frontend.options_get_int(app_frontend.user, key, fallback, min, max)
                                               : fallback;
}

int app_options_assist_line(void)
{
    return app_frontend.options_assist_line ? app_frontend.options_assist_line(app_frontend.user) : 0;
}

int app_options_speed_fov(void)
{
    return app_frontend.options_speed_fov ? app_frontend.options_speed_fov(app_frontend.user) : 0;
}

int app_options_speed_fov_degrees(void)
{
    // 0 also stands for an unset hook, so an unset table reads the same as an angle of zero
    // degrees.
    return app_frontend.options_speed_fov_degrees ? app_frontend.options_speed_fov_degrees(app_frontend.user) : 0;
}

int app_options_speed_cam_lag(void)
{
    return app_frontend.options_speed_cam_lag ? app_frontend.options_speed_cam_lag(app_frontend.user) : 0;
}

int app_options_speed_shake(void)
{
    return app_frontend.options_speed_shake ? app_frontend.options_speed_shake(app_frontend.user) : 0;
}

int app_options_speed_wind(void)
{
    return app_frontend.options_speed_wind ? app_frontend.options_speed_wind(app_frontend.user) : 0;
}

int app_options_speed_road_roar(void)
{
    return app_frontend.options_speed_road_roar ? app_frontend.options_speed_road_roar(app_frontend.user) : 0;
}

void app_options_update_speed_level(float kmh, float frame_seconds)
{
    // No level is kept in this file: with no hook the speed and frame time are dropped, and
    // app_options_speed_level answers from its own hook or gives 0.
    if (app_frontend.options_update_speed_level)
        app_frontend.options_update_speed_level(app_frontend.user, kmh, frame_seconds);
}

float app_options_speed_level(void)
{
    return app_frontend.options_speed_level ? app_frontend.options_speed_level(app_frontend.user) : 0.0f;
}
