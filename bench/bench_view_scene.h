/*
 * bench_view_scene.h: the renderer benchmark's generated scene handed to a
 * race view as an installed scene of its GPU models (the course model and
 * the cars the caller places), seen from its chase camera as a camera
 * override, and given back before the view is destroyed.
 */
#ifndef KIVO_BENCH_VIEW_SCENE_H
#define KIVO_BENCH_VIEW_SCENE_H

#include "bench/bench_render_scene.h"
#include "render/view/view_testing.h"

#include <stdlib.h>
#include <string.h>

/* A scene of the course model with the benchmark's lights in the view;
 * null when memory runs out. */
static inline CourseScene *bench_view_install(RaceView *view, const Scene &scene)
{
    CourseScene *course = (CourseScene *)calloc(1, sizeof(CourseScene));
    if (!course)
        return nullptr;
    course->drivers = (DriverSlot *)calloc(VIEW_SLOT_COUNT, sizeof(DriverSlot));
    if (!course->drivers) {
        free(course);
        return nullptr;
    }
    course->course_lights = scene.lights;
    for (float &f : course->shade_factors)
        f = 1.0f;
    view->scene = course;
    view->course_models[0] = scene.course;
    return course;
}

/* The chase camera as the view's camera; focal_y 0 leaves the vertical
 * focal value to the view. */
static inline void bench_view_chase_camera(RaceView *view, const Scene &scene, float focal_y)
{
    const ModelDraw &cam = scene.course_draw;
    float basis[9];
    memcpy(basis, cam.right, sizeof cam.right);
    memcpy(basis + 3, cam.up, sizeof cam.up);
    for (int k = 0; k < 3; k++)
        basis[6 + k] = -cam.forward[k];
    view_set_camera(view, cam.cam, basis, cam.focal_x / 298.666656f, focal_y, cam.near);
    view_set_far(view, cam.far);
}

/* The models are the scene's: the view gives them back, then goes. */
static inline void bench_view_release(RaceView *view, CourseScene *course)
{
    view->course_models[0] = view->course_models[2] = nullptr;
    for (CarGpuSet &set : view->car_gpu)
        set.body = nullptr;
    free(course->drivers);
    free(course);
    view->scene = nullptr;
    view_destroy(view);
}

#endif
