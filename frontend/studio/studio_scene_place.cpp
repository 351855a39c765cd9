/*
 * studio_scene_place.cpp: where the studio car stands in a backdrop scene
 * and where the studio camera goes there: the car on a Photo Outing
 * scene's default shot or on a course's first runway point, fitted to
 * the ground under its wheels; the studio camera carried from the room
 * into the scene around the car, kept out of the ground.
 *
 * Only reads the course; no view and no drawing, so it runs anywhere.
 */
#include "frontend/studio/studio_scene_local.h"

#include "models/photo/shot/photo_shot.h"

#include <math.h>
#include <string.h>

enum { SCENE_PROBE_STEPS = 8, SCENE_CLEAR_STEPS = 12 };
static const float scene_pi = 3.14159265358979f;

static void scene_yaw_basis(float heading, float basis[9])
{
    float c = cosf(heading), s = sinf(heading);
    const float rows[9] = {c, 0, -s, 0, 1, 0, s, 0, c};
    memcpy(basis, rows, sizeof rows);
}

/* The highest surface under (x, z) from `from`; 1 with it in *out. */
static int scene_ground(const RunwayView *course, float x, float z, float from, float *out)
{
    return asset_runway_height(course, x, z, from, out);
}

/* Steps of 0.95 along the car's length (sign -1 behind, 1 ahead) while
 * there is ground within 1.5 of the car's height. */
static int scene_probe_steps(const RunwayView *course, const ScenePlacement *p, float sign)
{
    const float *forward = &p->basis[6];
    int steps = 0;
    for (int k = 1; k <= SCENE_PROBE_STEPS; k++) {
        float d = sign * 0.95f * (float)k, y = 0;
        float x = p->car[0] + forward[0] * d, z = p->car[2] + forward[2] * d;
        if (!scene_ground(course, x, z, p->car[1] + 1.5f, &y) || y < p->car[1] - 1.5f)
            break;
        steps++;
    }
    return steps;
}

static void scene_normalise(float v[3])
{
    float l = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (l > 0)
        for (int i = 0; i < 3; i++)
            v[i] /= l;
}

static void scene_cross(const float a[3], const float b[3], float out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

/* The car tilted onto the ground under its four corners, when all four
 * have ground close to the car and the ground is not too steep. */
static void scene_fit_ground(const RunwayView *course, ScenePlacement *p)
{
    float *side = &p->basis[0], *up = &p->basis[3], *forward = &p->basis[6];
    /* front left, front right, back left, back right: side -0.75 is left */
    static const float corners[4][2] = {{-0.75f, 1.25f}, {0.75f, 1.25f}, {-0.75f, -1.25f}, {0.75f, -1.25f}};
    float h[4];
    for (int i = 0; i < 4; i++) {
        float x = p->car[0] + side[0] * corners[i][0] + forward[0] * corners[i][1];
        float z = p->car[2] + side[2] * corners[i][0] + forward[2] * corners[i][1];
        if (!scene_ground(course, x, z, p->car[1] + 1.0f, &h[i]) || fabsf(h[i] - p->car[1]) > 0.6f)
            return;
    }
    float along = (h[0] + h[1] - h[2] - h[3]) / 5.0f; /* rise per unit forward */
    float across = (h[1] + h[3] - h[0] - h[2]) / 3.0f; /* rise per unit to the side */
    float normal[3];
    for (int i = 0; i < 3; i++)
        normal[i] = up[i] - along * forward[i] - across * side[i];
    scene_normalise(normal);
    if (!(normal[1] > 0.85f))
        return;
    float dot = forward[0] * normal[0] + forward[1] * normal[1] + forward[2] * normal[2];
    float f[3] = {forward[0] - dot * normal[0], forward[1] - dot * normal[1], forward[2] - dot * normal[2]};
    scene_normalise(f);
    float s[3];
    scene_cross(normal, f, s);
    memcpy(side, s, sizeof s);
    memcpy(up, normal, sizeof normal);
    memcpy(forward, f, sizeof f);
    p->car[1] = (h[0] + h[1] + h[2] + h[3]) / 4.0f;
}

int scene_place_on_course(const RunwayView *course, int photo, ScenePlacement *p)
{
    if (!course || !p)
        return 0;
    p->yaw = 0;
    p->reach = 0;
    p->mirrored = 0;
    if (photo) {
        PhotoShot shot;
        float heading = 0;
        int found = photo_place_car(&shot, course);
        if (found) {
            memcpy(p->car, shot.car, sizeof shot.car);
            heading = shot.car_angle * scene_pi / 180.0f;
        }
        scene_yaw_basis(heading, p->basis);
        if (found) {
            float dx = shot.camera[0] - p->car[0], dz = shot.camera[2] - p->car[2];
            float l = dx * p->basis[0] + dz * p->basis[2], h = dx * p->basis[6] + dz * p->basis[8];
            p->yaw = atan2f(h, l) - atan2f(-7.6f, 0.0f);
            p->reach = 1.1f * sqrtf(l * l + h * h);
        }
    } else {
        uint8_t point[16];
        float q[4];
        asset_runway_point(course, 0, point);
        memcpy(q, point, sizeof q);
        memcpy(p->car, q, 3 * sizeof(float));
        scene_yaw_basis(q[3] + scene_pi, p->basis);
        float y = 0;
        if (scene_ground(course, q[0], q[2], q[1] + 2.0f, &y))
            p->car[1] = y;
        p->mirrored = scene_probe_steps(course, p, -1.0f) < scene_probe_steps(course, p, 1.0f);
    }
    scene_fit_ground(course, p);
    return 1;
}

void scene_map_point(const ScenePlacement *p, const float point[3], const float pivot[3], float turntable,
                     float out[3])
{
    float dx = point[0] - pivot[0], dy = point[1] - pivot[1], dz = point[2] - pivot[2];
    float c = cosf(turntable), s = sinf(turntable);
    float x = dx * c - dz * s, z = dz * c + dx * s;
    if (p->mirrored)
        x = -x;
    c = cosf(p->yaw);
    s = sinf(p->yaw);
    float x2 = x * c - z * s, z2 = z * c + x * s;
    float reach = sqrtf(x2 * x2 + z2 * z2);
    if (p->reach > 0 && reach > p->reach) {
        x2 *= p->reach / reach;
        z2 *= p->reach / reach;
    }
    for (int i = 0; i < 3; i++)
        out[i] = p->car[i] + x2 * p->basis[i] + dy * p->basis[3 + i] + z2 * p->basis[6 + i];
}

void scene_clear_eye(const RunwayView *course, int photo, const float target[3], float eye[3])
{
    float from[3];
    memcpy(from, eye, sizeof from);
    for (int i = 1; i <= SCENE_CLEAR_STEPS; i++) {
        float t = (float)i / (float)SCENE_CLEAR_STEPS, at[3], y = 0;
        for (int k = 0; k < 3; k++)
            at[k] = target[k] + t * (from[k] - target[k]);
        int found = scene_ground(course, at[0], at[2], at[1] + 3.5f, &y);
        if ((found && y > at[1] - 0.25f) || (!found && !photo)) {
            float keep = fmaxf((float)(i - 1) / (float)SCENE_CLEAR_STEPS, 0.35f);
            for (int k = 0; k < 3; k++)
                eye[k] = target[k] + keep * (from[k] - target[k]);
            break;
        }
    }
    float y = 0;
    if (scene_ground(course, eye[0], eye[2], eye[1] + 3.5f, &y) && eye[1] < y + 0.3f)
        eye[1] = y + 0.3f;
}

int scene_camera_basis(const float eye[3], const float target[3], float basis[9])
{
    float back[3] = {eye[0] - target[0], eye[1] - target[1], eye[2] - target[2]};
    float length = sqrtf(back[0] * back[0] + back[1] * back[1] + back[2] * back[2]);
    if (!(length >= 0.0001f))
        return 0;
    for (int i = 0; i < 3; i++)
        back[i] /= length;
    float right[3] = {back[2], 0, -back[0]};
    float level = sqrtf(right[0] * right[0] + right[2] * right[2]);
    if (level < 1e-6f) {
        right[0] = 1;
        right[2] = 0;
    } else {
        right[0] /= level;
        right[2] /= level;
    }
    float up[3];
    scene_cross(back, right, up);
    memcpy(basis, right, sizeof right);
    memcpy(basis + 3, up, sizeof up);
    memcpy(basis + 6, back, sizeof back);
    return 1;
}
