/*
 * app_hooks_frontend.cpp: the table through which the platform layer
 * reaches the front end (launcher, options store, studio, chat presence,
 * self-update), and one wrapper per member that gives the nothing-answer
 * while a member is unset.
 */
#include "platform/app/config/app_config.h"

static AppFrontendHooks app_frontend;

void app_set_frontend_hooks(const AppFrontendHooks *hooks)
{
    app_frontend = hooks ? *hooks : AppFrontendHooks{};
}

const char *app_options_get(const char *key, const char *fallback)
{
    const char *value = app_frontend.options_get ? app_frontend.options_get(app_frontend.user, key, fallback) : nullptr;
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
    return app_frontend.options_modified ? app_frontend.options_modified(app_frontend.user) : 0;
}

void app_options_set_modified(int flag)
{
    if (app_frontend.options_set_modified)
        app_frontend.options_set_modified(app_frontend.user, flag);
}

int app_launcher_prepare(int *argc, char ***argv, LauncherConfig *config)
{
    return app_frontend.launcher_prepare ? app_frontend.launcher_prepare(app_frontend.user, argc, argv, config) : 1;
}

const char *app_options_config_path(const char *path, const char *launcher_path)
{
    return app_frontend.config_path ? app_frontend.config_path(app_frontend.user, path, launcher_path) : path;
}

void app_options_load_settings(AppSettings *settings, int use_files, const char *path)
{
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

int app_wizard_run(LauncherConfig *config)
{
    return app_frontend.wizard_run ? app_frontend.wizard_run(app_frontend.user, config) : 0;
}

int app_studio_save_summary(const char *saves, DiscVolume *disc, AppStudioSummary *summary)
{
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
    return app_frontend.studio_run
               ? app_frontend.studio_run(app_frontend.user, showroom, disc, car, shot, colour, front_end)
               : APP_EXIT_FAILURE;
}
