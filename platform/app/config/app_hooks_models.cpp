/*
 * app_hooks_models.cpp: the table through which start-up and the shutdown
 * reach the showroom, the studio's picture run and Photo Outing, and one
 * wrapper per member that gives the nothing-answer while a member is
 * unset.
 */
#include "platform/app/config/app_config.h"

static AppModelsHooks app_models;

void app_set_models_hooks(const AppModelsHooks *hooks)
{
    app_models = hooks ? *hooks : AppModelsHooks{};
}

Showroom *app_showroom_create(const char *image_path, int plain)
{
    return app_models.showroom_create ? app_models.showroom_create(app_models.user, image_path, plain) : nullptr;
}

void app_showroom_destroy(Showroom *showroom)
{
    if (showroom && app_models.showroom_destroy)
        app_models.showroom_destroy(app_models.user, showroom);
}

void app_showroom_reset_request(Showroom *showroom)
{
    if (showroom && app_models.showroom_reset_request)
        app_models.showroom_reset_request(app_models.user, showroom);
}

void app_showroom_load_room(Showroom *showroom)
{
    if (showroom && app_models.showroom_load_room)
        app_models.showroom_load_room(app_models.user, showroom);
}

void app_showroom_clear_previews(Showroom *showroom)
{
    if (showroom && app_models.showroom_clear_previews)
        app_models.showroom_clear_previews(app_models.user, showroom);
}

void app_showroom_set_screen_width(Showroom *showroom, int32_t width)
{
    if (showroom && app_models.showroom_set_screen_width)
        app_models.showroom_set_screen_width(app_models.user, showroom, width);
}

int app_studio_picture_mode(Showroom *showroom, const char *car, const char *prefix, int32_t colour)
{
    return app_models.studio_picture_mode
               ? app_models.studio_picture_mode(app_models.user, showroom, car, prefix, colour)
               : APP_EXIT_FAILURE;
}

PhotoOuting *app_photo_create(const char *image_path)
{
    return app_models.photo_create ? app_models.photo_create(app_models.user, image_path) : nullptr;
}

void app_photo_destroy(PhotoOuting *photo)
{
    if (photo && app_models.photo_destroy)
        app_models.photo_destroy(app_models.user, photo);
}

int app_photo_launcher_photograph(const char *image_path, const char *output)
{
    return app_models.launcher_photograph ? app_models.launcher_photograph(app_models.user, image_path, output)
                                          : APP_EXIT_FAILURE;
}

int app_photo_load_scene(PhotoOuting *photo, const char *course, const char *car, int32_t colour,
                         void (*progress)(void *), void *progress_user)
{
    return photo && app_models.photo_load_scene
               ? app_models.photo_load_scene(app_models.user, photo, course, car, colour, progress, progress_user)
               : 0;
}

int app_showroom_drawn(Showroom *showroom)
{
    return showroom && app_models.showroom_drawn ? app_models.showroom_drawn(app_models.user, showroom) : 1;
}

const char *app_showroom_colour_name(Showroom *showroom)
{
    const char *name =
        showroom && app_models.showroom_colour_name ? app_models.showroom_colour_name(app_models.user, showroom) : nullptr;
    return name ? name : "";
}

int app_photo_positions(PhotoOuting *photo, float camera[3], float car[3])
{
    return photo && app_models.photo_positions ? app_models.photo_positions(app_models.user, photo, camera, car) : 0;
}

void app_photo_aim(PhotoOuting *photo, float heading, float pitch)
{
    if (photo && app_models.photo_aim)
        app_models.photo_aim(app_models.user, photo, heading, pitch);
}

void app_photo_shutter(PhotoOuting *photo)
{
    if (photo && app_models.photo_shutter)
        app_models.photo_shutter(app_models.user, photo);
}
