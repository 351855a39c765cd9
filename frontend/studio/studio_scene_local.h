/*
 * studio_scene_local.h: the backdrop scenes' placement maths, shared by
 * the scene's view file and its tests.
 */
#ifndef KIVO_FRONTEND_STUDIO_STUDIO_SCENE_LOCAL_H
#define KIVO_FRONTEND_STUDIO_STUDIO_SCENE_LOCAL_H

#include "frontend/studio/studio.h"

#include "disc/asset/disc_asset.h"
#include "render/view/view.h"

/* Where the studio car stands in a scene and how the studio camera is
 * carried there. Basis rows: side, up, forward. */
typedef struct ScenePlacement {
    float car[3];
    float basis[9];
    float yaw;        /* added to the studio camera around the car */
    float reach;      /* largest horizontal camera distance, 0 none */
    int32_t mirrored; /* the camera's sideways axis mirrored */
} ScenePlacement;

/* The car on a Photo Outing scene's default shot (photo 1; without one
 * heading 0 and the car where *p had it) or on the course's first runway
 * point, then fitted to the ground. 0 without a course. */
int scene_place_on_course(const RunwayView *course, int photo, ScenePlacement *p);
/* A studio point (eye or target) around the studio car at `pivot`, turned
 * by the turntable angle, into the scene. */
void scene_map_point(const ScenePlacement *p, const float point[3], const float pivot[3], float turntable,
                     float out[3]);
/* The eye pulled toward the target where the ground stands between them
 * (or, on a course, where there is none), never nearer than 35 % of the
 * way, then at least 0.3 over the ground. */
void scene_clear_eye(const RunwayView *course, int photo, const float target[3], float eye[3]);
/* The view's camera rows looking from eye to target: a level right axis,
 * up, and back toward the eye; 0 when the two are closer than 0.0001. */
int scene_camera_basis(const float eye[3], const float target[3], float basis[9]);

/* Sets the car's pose in the view from its installed course. */
int scene_place_car(RaceView *view, int photo);

#endif
