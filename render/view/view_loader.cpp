/*
 * view_loader.cpp: the view's loader thread. A load never runs on the main
 * thread: the thread builds the scene from the request and its own disc
 * volume, writes the result and then raises the done flag; the main
 * thread polls, joins and installs.
 */
#include "render/view/view_local.h"

#include <string.h>

namespace {

// Both limits leave room for the terminator in the 96-byte course_name and car_code, into which
// start copies without a length check.
enum { VIEW_COURSE_MAX = 80, VIEW_NAME_MAX = 95 };

int name_ok(const char *name, size_t longest)
{
    // Path separators are refused, so the name stays a single path component.
    return name && name[0] && strlen(name) <= longest && !strchr(name, '/') && !strchr(name, '\\');
}

int car_ok(const char *car)
{
    return car && car[0] && strlen(car) <= VIEW_NAME_MAX;
}

int view_thread_load(void *data)
{
    RaceView *view = (RaceView *)data;
    // The request points into the view's own arrays instead of copying them, so the main thread
    // must leave those fields alone until view_poll_loader has joined the thread.
    ViewLoadRequest r = {};
    r.disc_path = view->disc_path;
    r.course = view->course_name;
    r.car = view->car_code;
    r.colour = view->colour;
    r.wheel = view->wheel_code;
    r.wing = view->wing_code;
    r.field_codes = view->field_codes;
    r.field_wheels = view->field_wheels;
    r.field_wings = view->field_wings;
    r.field_colours = view->field_colours;
    r.field_count = view->field_count;
    r.mode = view->load_mode;
    r.wheel_geometry = view->wheel_geometry;
    r.geometry_set = view->wheel_geometry_set;
    r.model_codes = view->model_codes;
    view->loaded_scene = view_load_scene(&r);
    // Raised last: once the main thread sees it, loaded_scene is complete.
    SDL_AtomicSet(&view->loader_done, 1);
    return 0;
}

int start(RaceView *view, const char *course, const char *car, int32_t colour, int mode, const char *thread_name)
{
    strcpy(view->course_name, course);
    strcpy(view->car_code, car ? car : "");
    view->colour = colour;
    view->load_mode = mode;
    // Cleared before the thread exists; clearing it afterwards could wipe out the flag of a load
    // that had already finished.
    SDL_AtomicSet(&view->loader_done, 0);
    view->loader = SDL_CreateThread(view_thread_load, thread_name, view);
    // If no thread could be made, loader stays null and another load can be started.
    return view->loader != NULL;
}

} // namespace

int view_start_load(RaceView *view, const char *course, const char *car, int32_t colour)
{
    // A null car is accepted here and becomes an empty code, while the film and photo loads insist
    // on one.
    if (!view || view->loader || !name_ok(course, VIEW_COURSE_MAX) || (car && strlen(car) > VIEW_NAME_MAX))
        return 0;
    return start(view, course, car, colour, 0, "race view loader");
}

int view_start_film_load(RaceView *view, const char *course, const char *car, int32_t colour)
{
    if (!view || view->loader || !name_ok(course, VIEW_NAME_MAX) || !car_ok(car))
        return 0;
    view->snapshots_valid = 0;
    view->state_saved = 0;
    view->hidden = 0;
    return start(view, course, car, colour, 2, "Photo film loader");
}

int view_start_photo_load(RaceView *view, const char *scene, const char *car, int32_t colour)
{
    if (!view || view->loader || !name_ok(scene, VIEW_NAME_MAX) || strncmp(scene, "ss_", 3) != 0 || !car_ok(car))
        return 0;
    // A photo scene loads no field cars. This follows the checks, so a refused request leaves the
    // field as it was.
    view->field_count = 0;
    return start(view, scene, car, colour, 1, "Photo Outing loader");
}

// Returns 0 while the load runs, 1 when it is finished, and -1 when there is none or it failed.
// Only this function joins the thread and clears loader.
int view_poll_loader(RaceView *view, int discard)
{
    if (!view || !view->loader)
        return -1;
    if (SDL_AtomicGet(&view->loader_done) == 0)
        return 0;
    SDL_WaitThread(view->loader, NULL);
    CourseScene *scene = view->loaded_scene;
    // Cleared before the result is looked at, so a failed load does not block the next one.
    view->loader = NULL;
    view->loaded_scene = NULL;
    if (!scene)
        return -1;
    // A discarded load frees only the new scene; the installed one stays in use.
    if (discard) {
        view_free_scene(scene);
        return 1;
    }
    view_install_scene(view, scene);
    return video_vulkan_prepare_geometry() ? 1 : -1;
}
