/*
 * ui_hooks.cpp: the host hooks of a project: one setter each, and the
 * calls through which the toolkit reaches them, each giving the
 * nothing-answer while its hook is not set. What the hooks draw is the
 * host's.
 */
#include "ui/ui_local.h"

// Stores the host's callbacks in the project's `hooks` and passes the toolkit's requests on to
// them. The setters ignore a null project, and a null hook switches that service off again. The
// ui_host_ functions look the hook up at each call, so a change takes effect at once, but they
// need a project that is not null. Most hooks get back the user pointer stored beside them; the
// model and capture hooks take none.
void ui_set_slideshow_hook(UiProject *project, UiFaceHook hook, void *user)
{
    if (project) {
        project->hooks.slideshow = hook;
        project->hooks.slideshow_user = user;
    }
}

void ui_set_photo_face_hook(UiProject *project, UiFaceHook hook, void *user)
{
    if (project) {
        project->hooks.photo_face = hook;
        project->hooks.photo_face_user = user;
    }
}

void ui_set_logger_hook(UiProject *project, UiFaceHook hook, void *user)
{
    if (project) {
        project->hooks.logger = hook;
        project->hooks.logger_user = user;
    }
}

void ui_set_car_hook(UiProject *project, UiCarHook hook, void *user)
{
    if (project) {
        project->hooks.car = hook;
        project->hooks.car_user = user;
    }
}

/* Models already loaded must be freed by the hooks that made them. */
int ui_set_model_hooks(UiProject *project, const UiModelHooks *hooks)
{
    // Returns 0 and keeps the old hooks while any model is counted.
    if (!project || project->model_count > 0)
        return 0;
    // The table is copied, so the caller's struct may go away afterwards; null clears every entry.
    project->hooks.model = hooks ? *hooks : UiModelHooks{};
    return 1;
}

void ui_set_movie_hook(UiProject *project, UiMovieHook hook, void *user)
{
    if (project) {
        project->hooks.movie = hook;
        project->hooks.movie_user = user;
    }
}

void ui_set_scene_view_hook(UiProject *project, UiSceneViewHook hook, void *user)
{
    if (project) {
        project->hooks.scene_view = hook;
        project->hooks.scene_view_user = user;
    }
}

void ui_set_pump_hook(UiProject *project, UiPumpHook hook, void *user)
{
    if (project) {
        project->hooks.pump = hook;
        project->hooks.pump_user = user;
    }
}

void ui_set_capture_hook(UiProject *project, UiCaptureHook hook)
{
    if (project)
        project->hooks.capture = hook;
}

VideoTexture *ui_capture_screen(UiProject *project, VideoTexture *texture, float x, float y, float w, float h)
{
    // Without a hook the caller gets its own texture back. A hook may return a different one, so
    // the result has to replace the texture passed in.
    if (!project || !project->hooks.capture)
        return texture;
    return project->hooks.capture(texture, x, y, w, h);
}

int ui_host_draw_slideshow(UiProject *project, UiWidget *widget, float x, float y, float w, float h, float opacity)
{
    const UiHostHooks *k = &project->hooks;
    // 0 stands for a missing hook; otherwise the hook's own answer goes back to the caller. The
    // photo face, logger, movie and scene view calls work the same way.
    return k->slideshow ? k->slideshow(k->slideshow_user, widget, x, y, w, h, opacity) : 0;
}

int ui_host_draw_photo_face(UiProject *project, UiWidget *widget, float x, float y, float w, float h, float opacity)
{
    const UiHostHooks *k = &project->hooks;
    return k->photo_face ? k->photo_face(k->photo_face_user, widget, x, y, w, h, opacity) : 0;
}

int ui_host_draw_logger(UiProject *project, UiWidget *widget, float x, float y, float w, float h, float opacity)
{
    const UiHostHooks *k = &project->hooks;
    return k->logger ? k->logger(k->logger_user, widget, x, y, w, h, opacity) : 0;
}

void ui_host_draw_car(UiProject *project, UiWidget *widget, float x, float y, float w, float h, float opacity)
{
    const UiHostHooks *k = &project->hooks;
    // The car hook gives no answer, so the caller cannot tell whether anything was drawn.
    if (k->car)
        k->car(k->car_user, widget, x, y, w, h, opacity);
}

void *ui_host_load_model(UiProject *project, const uint8_t *bytes, uint64_t size)
{
    // Each entry of the model table is tested by itself, so a host may fill in only some. A null
    // model can mean a missing loader or a loader that returned null.
    return project->hooks.model.load ? project->hooks.model.load(bytes, size) : nullptr;
}

void ui_host_draw_model(UiProject *project, void *model, const UiLayoutNode *node, const float rotate[3], float x,
                        float y, float w, float h, const UiImage *environment)
{
    if (project->hooks.model.draw)
        project->hooks.model.draw(model, node, rotate, x, y, w, h, environment);
}

void ui_host_free_model(UiProject *project, void *model)
{
    // Without a free entry the model is left as it is.
    if (project->hooks.model.free)
        project->hooks.model.free(model);
}

int ui_host_draw_movie(UiProject *project, const char *movie, float x, float y, float w, float h, float opacity,
                       int32_t interlace, int32_t repeat, int32_t audio_track)
{
    const UiHostHooks *k = &project->hooks;
    return k->movie ? k->movie(k->movie_user, movie, x, y, w, h, opacity, interlace, repeat, audio_track) : 0;
}

int ui_host_draw_scene_view(UiProject *project, float x, float y, float w, float h, float opacity)
{
    const UiHostHooks *k = &project->hooks;
    return k->scene_view ? k->scene_view(k->scene_view_user, x, y, w, h, opacity) : 0;
}

// Takes a void pointer because it is handed to the distance field code as a progress callback,
// with the project as its user value. The cast is followed by a direct access, which is why
// ui_make_atlas_texture passes no callback when it has no project.
void ui_host_pump(void *project)
{
    const UiHostHooks *k = &((UiProject *)project)->hooks;
    if (k->pump)
        k->pump(k->pump_user);
}
