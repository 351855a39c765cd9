/*
 * photo_register.cpp: Photo Outing's members of the application's and the
 * menu host's model tables. The menu host's photo services run before
 * the main loop has made the context, so they reach it through the one
 * the application's create hook made.
 */
#include "models/photo/gallery/photo_gallery.h"
#include "models/photo/outing/photo_outing_local.h"

#include "platform/app/app.h"
#include "race/race.h"

#include <string.h>

namespace {

/* The context of the run, made by the main loop through photo_create. */
PhotoOuting *g_photo;

PhotoOuting *create(void *, const char *image_path)
{
    PhotoOuting *ctx = photo_create(image_path);
    if (ctx && !g_photo)
        g_photo = ctx;
    return ctx;
}

void destroy(void *, PhotoOuting *ctx)
{
    if (ctx == g_photo)
        g_photo = nullptr;
    photo_destroy(ctx);
}

void shutter(void *, PhotoOuting *ctx) { photo_press_shoot(ctx); }

int enter_race(void *, PhotoOuting *ctx, RaceContext *race, MenuHost *host)
{
    float extents[4], course_position;
    /* the presets around the car ask the race's course */
    photo_set_callbacks(ctx, race, race ? race_photo_surface : nullptr, race ? race_photo_sweep : nullptr);
    if (ctx && race_photo_camera_pose(race, extents, &course_position))
        photo_set_car_bounds(ctx, extents, course_position);
    return photo_update_shoot(ctx, host, race_photo_view(race));
}

int enter_preview(void *, PhotoOuting *ctx, MenuHost *host) { return photo_enter_preview(ctx, host); }
void return_to_shooting(void *, PhotoOuting *ctx) { photo_enter_shoot(ctx); }
void leave(void *, PhotoOuting *ctx) { photo_leave(ctx); }
int open_film(void *, PhotoOuting *ctx, MenuHost *host, const char *path, void (*progress)(void *))
{
    return photo_open_film(ctx, host, path, progress, nullptr);
}

/* The automation's scene on the host it opened (the garage is the host's
 * own). */
int automation_scene(void *, PhotoOuting *ctx, MenuHost *host, const char *course, const char *car, int32_t colour,
                     void (*progress)(void *), void *progress_user)
{
    return photo_load_scene(ctx, host, course, car, colour, progress, progress_user);
}

void draw(void *, PhotoOuting *ctx) { photo_draw_view(ctx); }
void status(void *, PhotoOuting *ctx) { photo_update_status(ctx); }

int positions(void *, PhotoOuting *ctx, float camera[3], float car[3])
{
    PhotoShot *shot = photo_current_shot(ctx);
    if (!shot || !shot->active)
        return 0;
    memcpy(camera, shot->camera, sizeof shot->camera);
    memcpy(car, shot->car, sizeof shot->car);
    return 1;
}

void aim(void *, PhotoOuting *ctx, float heading, float pitch)
{
    PhotoShot *shot = photo_current_shot(ctx);
    if (!shot)
        return;
    shot->yaw = heading;
    shot->pitch = pitch;
}

int read_params(void *, DiscVolume *disc, float out[17]) { return photo_read_apertures(disc, out); }

int place_car(void *, PhotoShot *shot, const PhotoScene *)
{
    return g_photo && photo_place_car(shot, view_get_course(g_photo->view));
}

int load_scene(void *, MenuHost *host, MenuHost *garage_host, const char *course, const char *car, int32_t colour)
{
    return photo_load_scene_ex(g_photo, host, garage_host, course, car, colour, app_loading_frame, nullptr);
}

/* The launcher's run makes its own context, which the menu's services
 * reach as they do the main loop's. */
PhotoOuting *gallery_create(const char *image_path) { return create(nullptr, image_path); }
void gallery_destroy(PhotoOuting *ctx) { destroy(nullptr, ctx); }
const char *gallery_saved_path(PhotoOuting *ctx) { return photo_saved_path(ctx); }

int launcher_photograph(void *, const char *image_path, const char *output)
{
    return photo_launcher_photograph(image_path, output);
}

} // namespace

int photo_launcher_photograph(const char *image_path, const char *output)
{
    const PhotoGalleryOuting outing = {gallery_create, gallery_destroy, photo_load_scene, photo_press_shoot,
                                       gallery_saved_path};
    return photo_gallery_run(&outing, image_path, output);
}

void photo_fill_hooks(AppModelsHooks *app, MenuShowroomHooks *menu)
{
    if (app) {
        app->photo_create = create;
        app->photo_destroy = destroy;
        app->photo_shutter = shutter;
        app->photo_enter_race = enter_race;
        app->photo_enter_preview = enter_preview;
        app->photo_return_to_shooting = return_to_shooting;
        app->photo_leave = leave;
        app->photo_open_film = open_film;
        app->photo_load_scene = automation_scene;
        app->photo_draw = draw;
        app->photo_status = status;
        app->photo_positions = positions;
        app->photo_aim = aim;
        app->launcher_photograph = launcher_photograph;
    }
    if (menu) {
        menu->read_photo_params = read_params;
        menu->place_photo_car = place_car;
        menu->load_photo_scene = load_scene;
    }
}
