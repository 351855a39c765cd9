/*
 * photo_view.cpp: a shot turned into the race view's numbers: the camera
 * basis and focal values, the scene car's pose, and the car box test of
 * replay cameras in the car's own frame.
 */
#include "models/photo/shot/photo_shot_local.h"

#include <math.h>
#include <string.h>

int photo_shot_camera(const PhotoShot *shot, float aspect, float eye[3], float basis[9], float *focal_x,
                      float *focal_y, float *near_plane)
{
    /* a script's focal length may be anything; the view keeps its camera */
    float fov = photo_focal_to_fov(shot->focal);
    if (!(fov > 0) || !isfinite(aspect) || !(aspect > 0))
        return 0;
    float e = cosf(shot->yaw * PHOTO_RAD), f = sinf(shot->yaw * PHOTO_RAD);
    float g = cosf(shot->pitch * PHOTO_RAD), h = sinf(shot->pitch * PHOTO_RAD);
    float l = cosf(shot->roll * PHOTO_RAD), m = sinf(shot->roll * PHOTO_RAD);
    const float rows[9] = {h * f * m + l * e, m * g, l * f - h * e * m,
                           h * f * l - m * e, l * g, -f * m - h * e * l,
                           -f * g,            h,     g * e};
    memcpy(basis, rows, sizeof rows);
    memcpy(eye, shot->camera, sizeof shot->camera);
    float t = tanf(fov * PHOTO_RAD / 2);
    *focal_y = 1 / t;
    *focal_x = (1 / t) / aspect;
    *near_plane = 0.2f;
    return 1;
}

void photo_shot_car_pose(const PhotoShot *shot, float position[3], float basis[9], float body[12])
{
    float a = shot->car_angle * PHOTO_RAD;
    const float rows[9] = {cosf(a), 0, -sinf(a), 0, 1, 0, sinf(a), 0, cosf(a)};
    memcpy(position, shot->car, sizeof shot->car);
    memcpy(basis, rows, sizeof rows);
    memset(body, 0, 12 * sizeof(float));
    body[0] = body[3] = shot->wheel_angle * PHOTO_RAD;
}

int photo_car_clearance(const PhotoShot *shot, const float position[3], const float basis[9], const float e[4],
                        float fov, float near_plane)
{
    float d[3] = {shot->camera[0] - position[0], shot->camera[1] - position[1], shot->camera[2] - position[2]};
    float local[3];
    for (int i = 0; i < 3; i++)
        local[i] = d[0] * basis[i] + d[1] * basis[3 + i] + d[2] * basis[6 + i];
    return photo_outside_car_box(local, e, fov, near_plane > 0 ? near_plane : 0.2f,
                                 shot->car_distance > 0 ? shot->car_distance : 0.1f);
}
