/*
 * view_reflections.cpp: what the car bodies reflect. Once a frame the sky
 * dome and the course are drawn into six cube faces from just above the
 * focus and folded into one sphere map, on the GPU through an atlas target
 * when the settings allow it, else on the CPU from the faces read back.
 * The CPU fold repeats the GPU program's arithmetic step for step, so both
 * give the same bytes.
 */
#include "render/view/view_local.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

const float DEGREES = 0.017453292f;
const float FACE_F[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}};
const float FACE_U[6][3] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
enum { CASTER_MODEL = 2 };

void cross3(const float a[3], const float b[3], float out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

/* The course's backdrop turned by its two angles. */
void backdrop_rotation(const CourseScene *s, float rot[9])
{
    float a, b;
    memcpy(&a, &s->reflection_words[0], sizeof a);
    memcpy(&b, &s->reflection_words[1], sizeof b);
    a *= DEGREES;
    b *= DEGREES;
    const float r[9] = {cosf(b),           0.0f,    sinf(b),           sinf(b) * sinf(a), cosf(a),
                        -sinf(a) * cosf(b), -cosf(a) * sinf(b), sinf(a), cosf(b) * cosf(a)};
    memcpy(rot, r, sizeof r);
}

/* A byte as the GPU program reads it: through the normalised texture,
 * scaled back. */
struct ByteLevels {
    float v[256];
    ByteLevels()
    {
        for (int b = 0; b < 256; b++)
            v[b] = (float)b / 255.0f * 255.0f;
    }
};
const ByteLevels levels;

void texel(const uint8_t *faces, int face_size, int face, int x, int y, float out[3])
{
    const uint8_t *p = faces + (((size_t)face * face_size + y) * face_size + x) * 4;
    for (int k = 0; k < 3; k++)
        out[k] = levels.v[p[k]];
}

/* d . a for a unit axis a of the face table: the component itself, as the
 * full dot product gives it (the other terms add zeros). */
float axis_dot(const float d[3], const float a[3])
{
    for (int k = 0; k < 3; k++)
        if (a[k] != 0.0f)
            return a[k] > 0.0f ? d[k] : -d[k];
    return 0.0f;
}

void reset_buffers(RaceView *view, int face)
{
    render_set_reflection_source(0, 0, 0);
    render_free_env_atlas(view->reflection_atlas);
    free(view->reflection_faces);
    free(view->reflection_map);
    view->reflection_atlas = NULL;
    view->reflection_faces = view->reflection_map = NULL;
    memset(&view->reflection_image, 0, sizeof view->reflection_image);
    view->reflection_ready = 0;
    view->reflection_face = face;
}

} // namespace

void view_fold_reflection(const uint8_t *faces, int face_size, const float right[3], const float up[3],
                          const float forward[3], uint8_t *map)
{
    float half = (float)face_size / 2.0f;
    for (int y = 0; y < face_size; y++)
        for (int x = 0; x < face_size; x++) {
            float mx = (((float)x + 0.5f) / (float)face_size - 0.5f) * 2.0f;
            float my = -(((float)y + 0.5f) / (float)face_size - 0.5f) * 2.0f;
            float m2 = mx * mx + my * my;
            if (m2 > 1.0f) {
                float k = 1.0f / sqrtf(m2);
                mx *= k;
                my *= k;
                m2 = 1.0f;
            }
            float nz = sqrtf(1.0f - m2);
            const float r[3] = {2.0f * nz * mx, 2.0f * nz * my, 2.0f * nz * nz - 1.0f};
            float d[3];
            for (int k = 0; k < 3; k++)
                d[k] = r[0] * right[k] + r[1] * up[k] - r[2] * forward[k];
            int best = 0;
            float big = -1.0f;
            for (int i = 0; i < 6; i++) {
                float q = axis_dot(d, FACE_F[i]);
                if (q > big) {
                    big = q;
                    best = i;
                }
            }
            float rr[3];
            cross3(FACE_F[best], FACE_U[best], rr);
            float qx = axis_dot(d, rr) / big, qy = axis_dot(d, FACE_U[best]) / big;
            float top = (float)(face_size - 1);
            float fx = half + qx * half - 0.5f, fy = half - qy * half - 0.5f;
            fx = fx < 0.0f ? 0.0f : (fx > top ? top : fx);
            fy = fy < 0.0f ? 0.0f : (fy > top ? top : fy);
            int x0 = (int)fx, y0 = (int)fy;
            int x1 = x0 + 1 < face_size ? x0 + 1 : face_size - 1, y1 = y0 + 1 < face_size ? y0 + 1 : face_size - 1;
            float wx = fx - (float)x0, wy = fy - (float)y0;
            float t00[3], t10[3], t01[3], t11[3];
            texel(faces, face_size, best, x0, y0, t00);
            texel(faces, face_size, best, x1, y0, t10);
            texel(faces, face_size, best, x0, y1, t01);
            texel(faces, face_size, best, x1, y1, t11);
            uint8_t *out = map + ((size_t)y * face_size + x) * 4;
            for (int k = 0; k < 3; k++) {
                float a = t00[k] * (1.0f - wx) + t10[k] * wx;
                float b = t01[k] * (1.0f - wx) + t11[k] * wx;
                float v = a * (1.0f - wy) + b * wy + 0.5f;
                v = v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v);
                out[k] = (uint8_t)floorf(v);
            }
            out[3] = 255;
        }
}

void view_free_reflections(RaceView *view)
{
    if (view)
        reset_buffers(view, 0);
}

void view_draw_reflections(RaceView *view, const float focus[3], const ModelDraw *base_draw)
{
    if (!view || !view->scene || !focus || !base_draw)
        return;
    const CourseScene *s = view->scene;
    float backdrop[9];
    backdrop_rotation(s, backdrop);
    GpuModel *pass_model = view->course_models[CASTER_MODEL];
    if (!view->reflection_model && !pass_model)
        return;
    int face = render_reflection_face_size();
    if (face != view->reflection_face) {
        reset_buffers(view, face);
        printf("race reflections: face=%d map=%d\n", face, face);
        fflush(stdout);
    }
    int gpu = 0;
    if (render_use_gpu_reflections()) {
        if (!view->reflection_atlas)
            view->reflection_atlas = render_create_env_atlas(face, face);
        gpu = view->reflection_atlas != NULL;
    }
    size_t face_bytes = (size_t)face * face * 4;
    if (!gpu) {
        if (!view->reflection_faces)
            view->reflection_faces = (uint8_t *)malloc(face_bytes * 6);
        if (!view->reflection_map) {
            view->reflection_map = (uint8_t *)malloc(face_bytes);
            AssetTexture *t = &view->reflection_image;
            memset(t, 0, sizeof *t);
            t->used_width = t->used_height = t->width = t->height = (uint32_t)face;
            t->region_max_u = t->region_max_v = (uint16_t)(face - 1);
            t->pixels = view->reflection_map;
        }
        if (!view->reflection_faces || !view->reflection_map)
            return;
    }
    int sky_daylight = render_get_daylight() && (s->night_mode == 0 || render_get_night_sky()) ? 3 : 0;
    for (int i = 0; i < 6; i++) {
        ModelDraw d;
        memset(&d, 0, sizeof d);
        d.rot[0] = d.rot[4] = d.rot[8] = 1.0f;
        d.daylight = base_draw->daylight;
        d.authored_environment = base_draw->authored_environment;
        d.sky_seconds = base_draw->sky_seconds;
        memcpy(d.sun_direction, base_draw->sun_direction, sizeof d.sun_direction);
        memcpy(d.sun_color, base_draw->sun_color, sizeof d.sun_color);
        memcpy(d.sky_color, base_draw->sky_color, sizeof d.sky_color);
        memcpy(d.haze_color, base_draw->haze_color, sizeof d.haze_color);
        memcpy(d.forward, FACE_F[i], sizeof d.forward);
        memcpy(d.up, FACE_U[i], sizeof d.up);
        cross3(FACE_F[i], FACE_U[i], d.right);
        d.focal_x = 320.0f;
        d.focal_y = 224.0f;
        d.near = 0.05f;
        d.unlit = 1;
        if (!render_begin_face(face))
            return;
        if (view->reflection_model) {
            ModelDraw sky = d;
            memcpy(sky.rot, backdrop, sizeof sky.rot);
            sky.daylight = sky_daylight;
            render_draw_model(view->reflection_model, &sky);
            render_clear_depth();
        }
        d.cam[0] = focus[0];
        d.cam[1] = focus[1] + 0.8f;
        d.cam[2] = focus[2];
        if (pass_model)
            render_draw_model(pass_model, &d);
        if (gpu)
            render_env_atlas_store_face(view->reflection_atlas, i);
        else
            render_end_face(view->reflection_faces + face_bytes * i);
    }
    if (gpu)
        render_env_atlas_compose(view->reflection_atlas, base_draw->right, base_draw->up, base_draw->forward);
    else {
        view_fold_reflection(view->reflection_faces, face, base_draw->right, base_draw->up, base_draw->forward,
                             view->reflection_map);
        render_invalidate_environment();
    }
    view->reflection_ready = 1;
}
