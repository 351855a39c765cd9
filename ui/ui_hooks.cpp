/*
 * ui_hooks.cpp: the setters of the host's drawing, model, pump and
 * capture hooks. The toolkit only calls these hooks; what they draw is the
 * host's.
 */
#include "ui/ui_local.h"

void ui_set_slideshow_hook(UiProject *project, UiFaceHook hook, void *user)
{
    if (project) {
        project->slideshow_hook = hook;
        project->slideshow_user = user;
    }
}

void ui_set_photo_face_hook(UiProject *project, UiFaceHook hook, void *user)
{
    if (project) {
        project->photo_face_hook = hook;
        project->photo_face_user = user;
    }
}

void ui_set_logger_hook(UiProject *project, UiFaceHook hook, void *user)
{
    if (project) {
        project->logger_hook = hook;
        project->logger_user = user;
    }
}

void ui_set_car_hook(UiProject *project, UiCarHook hook, void *user)
{
    if (project) {
        project->car_hook = hook;
        project->car_user = user;
    }
}

/* Models already loaded must be freed by the hooks that made them. */
int ui_set_model_hooks(UiProject *project, const UiModelHooks *hooks)
{
    if (!project || project->model_count > 0)
        return 0;
    if (hooks)
        project->model_hooks = *hooks;
    else
        project->model_hooks = UiModelHooks{};
    return 1;
}

void ui_set_movie_hook(UiProject *project, UiMovieHook hook, void *user)
{
    if (project) {
        project->movie_hook = hook;
        project->movie_user = user;
    }
}

void ui_set_scene_view_hook(UiProject *project, UiSceneViewHook hook, void *user)
{
    if (project) {
        project->scene_view_hook = hook;
        project->scene_view_user = user;
    }
}

void ui_set_pump_hook(UiProject *project, UiPumpHook hook, void *user)
{
    if (project) {
        project->pump_hook = hook;
        project->pump_user = user;
    }
}

void ui_set_capture_hook(UiProject *project, UiCaptureHook hook)
{
    if (project)
        project->capture_hook = hook;
}

VideoTexture *ui_capture_screen(UiProject *project, VideoTexture *texture, float x, float y, float w, float h)
{
    if (!project || !project->capture_hook)
        return texture;
    return project->capture_hook(texture, x, y, w, h);
}
