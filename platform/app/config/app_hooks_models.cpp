/*
 * app_hooks_models.cpp: the table through which start-up and the shutdown
 * reach the showroom and Photo Outing, and one
 * wrapper per member that gives the nothing-answer while a member is
 * unset.
 */
#include "platform/app/config/app_config.h"

// Forwards showroom and photo calls through one static table, so callers handle Showroom and
// PhotoOuting only as pointers made and destroyed by the hooks. Each call puts the table's user
// pointer first. Objects from the create calls must go back through the matching destroy call
// while the same hooks are still set, because a cleared table turns destroy into a no-op. Null
// objects are accepted throughout, so a failed create needs no special path later. Fixed answers
// differ: the two showroom progress queries give 1, while the photo queries give 0.
static AppModelsHooks app_models;

void app_set_models_hooks(const AppModelsHooks *hooks)
{
    // Clearing the table with null does not destroy anything: a showroom or photo object still
    // alive must be destroyed before this call.
    app_models = hooks ? *hooks : AppModelsHooks{};
}

Showroom *app_showroom_create(const char *image_path, int plain)
{
    // Null means either that no hook is set or that the hook itself gave null.
    return app_models.showroom_create ? app_models.showroom_create(app_models.user, image_path, plain) : nullptr;
}

void app_showroom_destroy(Showroom *showroom)
{
    // The caller's pointer is passed by value and is not cleared here, so the caller must stop
    // using it after this call.
    if (showroom && app_models.showroom_destroy)
        app_models.showroom_destroy(app_models.user, showroom);
}

void app_showroom_clear_camera(Showroom *showroom)
{
    if (showroom && app_models.showroom_clear_camera)
        app_models.showroom_clear_camera(app_models.user, showroom);
}

void app_showroom_reset_car(Showroom *showroom)
{
    if (showroom && app_models.showroom_reset_car)
        app_models.showroom_reset_car(app_models.user, showroom);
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

void app_showroom_set_view(Showroom *showroom, const float eye[3], const float target[3], const float car[3],
                           float car_angle, float fov_degrees)
{
    // eye, target and car are passed on without a null test, and each must point to three floats
    // if the hook is to read them.
    if (showroom && app_models.showroom_set_view)
        app_models.showroom_set_view(app_models.user, showroom, eye, target, car, car_angle, fov_degrees);
}

int app_showroom_poll_car(Showroom *showroom, const char *car)
{
    // 1 is the answer when there is nothing to poll, be it no showroom, no car name or no hook. A
    // caller that loops until the result is non-zero therefore stops at once.
    return showroom && car && app_models.showroom_poll_car ? app_models.showroom_poll_car(app_models.user, showroom, car)
                                                           : 1;
}

void app_showroom_set_plain_backdrop(Showroom *showroom, int on, uint8_t r, uint8_t g, uint8_t b)
{
    if (showroom && app_models.showroom_set_plain_backdrop)
        app_models.showroom_set_plain_backdrop(app_models.user, showroom, on, r, g, b);
}

// x and z must not be null: both are zeroed before the showroom is tested, so the floor point is
// 0, 0 when the hook can't be asked.
void app_showroom_car_floor(Showroom *showroom, float *x, float *z)
{
    *x = *z = 0;
    if (showroom && app_models.showroom_car_floor)
        app_models.showroom_car_floor(app_models.user, showroom, x, z);
}

void app_showroom_set_backdrop(Showroom *showroom, int dark, const float rgb[3])
{
    // rgb may be null as far as this wrapper goes; only showroom is tested.
    if (showroom && app_models.showroom_set_backdrop)
        app_models.showroom_set_backdrop(app_models.user, showroom, dark, rgb);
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
    // The result is an exit code, so an unset hook counts as a failed photograph and no output is
    // written.
    return app_models.launcher_photograph ? app_models.launcher_photograph(app_models.user, image_path, output)
                                          : APP_EXIT_FAILURE;
}

void app_showroom_draw(Showroom *showroom, const char *car, float step)
{
    // A null car name skips the whole draw, so the call does not draw an empty room in its place.
    if (showroom && car && app_models.showroom_draw)
        app_models.showroom_draw(app_models.user, showroom, car, step);
}

void app_showroom_set_colour(Showroom *showroom, int32_t colour)
{
    if (showroom && app_models.showroom_set_colour)
        app_models.showroom_set_colour(app_models.user, showroom, colour);
}

void app_showroom_advance_colour(Showroom *showroom, int32_t count)
{
    if (showroom && app_models.showroom_advance_colour)
        app_models.showroom_advance_colour(app_models.user, showroom, count);
}

void app_photo_shutter(PhotoOuting *photo)
{
    if (photo && app_models.photo_shutter)
        app_models.photo_shutter(app_models.user, photo);
}

int app_photo_enter_race(PhotoOuting *photo, RaceContext *race, MenuHost *host)
{
    // race and host are not tested here, while app_photo_enter_preview does require its host.
    return photo && app_models.photo_enter_race ? app_models.photo_enter_race(app_models.user, photo, race, host) : 0;
}

int app_photo_enter_preview(PhotoOuting *photo, MenuHost *host)
{
    // Needs both objects; with either one null the answer is 0, the same as with no hook.
    return photo && host && app_models.photo_enter_preview ? app_models.photo_enter_preview(app_models.user, photo, host)
                                                           : 0;
}

void app_photo_return_to_shooting(PhotoOuting *photo)
{
    if (photo && app_models.photo_return_to_shooting)
        app_models.photo_return_to_shooting(app_models.user, photo);
}

void app_photo_leave(PhotoOuting *photo)
{
    if (photo && app_models.photo_leave)
        app_models.photo_leave(app_models.user, photo);
}

int app_photo_open_film(PhotoOuting *photo, MenuHost *host, const char *path, void (*progress)(void *ignored))
{
    // progress is left out of the test because it is passed on as given and may be null; the hook
    // has to check it before calling it.
    if (!photo || !host || !path || !app_models.photo_open_film)
        return 0;
    return app_models.photo_open_film(app_models.user, photo, host, path, progress);
}

void app_photo_draw(PhotoOuting *photo)
{
    if (photo && app_models.photo_draw)
        app_models.photo_draw(app_models.user, photo);
}

void app_photo_status(PhotoOuting *photo)
{
    // Nothing is returned to the caller, so with no photo or no hook the call leaves no trace.
    if (photo && app_models.photo_status)
        app_models.photo_status(app_models.user, photo);
}

int app_photo_load_scene(PhotoOuting *photo, MenuHost *host, const char *course, const char *car, int32_t colour,
                         void (*progress)(void *), void *progress_user)
{
    // course, car and progress may be null when they reach the hook. progress_user is only carried
    // along for the hook to use with progress, and is not read here.
    return photo && host && app_models.photo_load_scene
               ? app_models.photo_load_scene(app_models.user, photo, host, course, car, colour, progress,
                                             progress_user)
               : 0;
}

int app_showroom_drawn(Showroom *showroom)
{
    // Gives 1 when there is no showroom or no hook, in line with app_showroom_poll_car, so waiting
    // for a first drawn car ends rather than going on for good.
    return showroom && app_models.showroom_drawn ? app_models.showroom_drawn(app_models.user, showroom) : 1;
}

const char *app_showroom_colour_name(Showroom *showroom)
{
    const char *name =
        showroom && app_models.showroom_colour_name ? app_models.showroom_colour_name(app_models.user, showroom) : nullptr;
    // A null name from the hook reads as an empty string, just like a missing showroom.
    return name ? name : "";
}

int app_photo_positions(PhotoOuting *photo, float camera[3], float car[3])
{
    // camera and car are not cleared here. After a 0 they may still hold the caller's old values,
    // so read them only when the result is non-zero.
    return photo && app_models.photo_positions ? app_models.photo_positions(app_models.user, photo, camera, car) : 0;
}

void app_photo_aim(PhotoOuting *photo, float heading, float pitch)
{
    // heading and pitch go through unchanged, with no range check or wrapping, so their units and
    // limits are the hook's to settle.
    if (photo && app_models.photo_aim)
        app_models.photo_aim(app_models.user, photo, heading, pitch);
}
