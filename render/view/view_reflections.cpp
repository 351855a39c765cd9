/*
 * view_reflections.cpp: what the car bodies reflect. Once a frame the sky
 * dome and the course are drawn into six cube faces from just above the
 * focus and folded into one sphere map, on the GPU through an atlas target
 * when the settings allow it, else on the CPU from the faces read back
 * (view_reflection_fold.cpp).
 */
#include "render/view/view_local.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

const float DEGREES = 0.017453292f;
// The row number is the face index used for the atlas slot and for the block in the read-back
// buffer, so reordering these rows puts each picture in a different slot for both folds.
const float FACE_F[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}};
// Each up is perpendicular to the forward of the same row. The two vertical faces cannot use +y,
// since it is parallel to their forward and the cross product for right would be zero. Face 0
// gives right (0, 0, 1) and face 4 gives (-1, 0, 0).
const float FACE_U[6][3] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
enum { CASTER_MODEL = 2 };

// The result must not share storage with either input, because out[0] is written before a[0] and
// b[0] are last read.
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
    // The words carry float bit patterns, so they are copied as raw bits; a cast would convert the
    // integer value instead.
    memcpy(&a, &s->reflection_words[0], sizeof a);
    memcpy(&b, &s->reflection_words[1], sizeof b);
    a *= DEGREES;
    b *= DEGREES;
    // Three rows of three: a tilts about x and b turns about y. Both at 0 give the identity; a = 0
    // with b = 90 gives the rows (0, 0, 1), (0, 1, 0), (-1, 0, 0).
    const float r[9] = {cosf(b),           0.0f,    sinf(b),           sinf(b) * sinf(a), cosf(a),
                        -sinf(a) * cosf(b), -cosf(a) * sinf(b), sinf(a), cosf(b) * cosf(a)};
    memcpy(rot, r, sizeof r);
}

void reset_buffers(RaceView *view, int face)
{
    render_set_reflection_source(0, 0, 0);
    render_free_env_atlas(view->reflection_atlas);
    free(view->reflection_faces);
    free(view->reflection_map);
    view->reflection_atlas = NULL;
    view->reflection_faces = view->reflection_map = NULL;
    // The image's pixel pointer borrows the map just freed, so the descriptor is cleared together
    // with it.
    memset(&view->reflection_image, 0, sizeof view->reflection_image);
    view->reflection_ready = 0;
    view->reflection_face = face;
}

} // namespace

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
    // Every buffer is sized from the face edge, so a new size drops them all and they are made
    // again below.
    if (face != view->reflection_face) {
        reset_buffers(view, face);
        printf("race reflections: face=%d map=%d\n", face, face);
        fflush(stdout);
    }
    int gpu = 0;
    // The atlas is made on first use. If that fails, this frame takes the CPU path and the next
    // one tries again.
    if (render_use_gpu_reflections()) {
        if (!view->reflection_atlas)
            view->reflection_atlas = render_create_env_atlas(face, face);
        gpu = view->reflection_atlas != NULL;
    }
    // Four bytes per pixel: a face edge of 128 gives 65536 bytes a face and 393216 for all six.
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
            // The sky is drawn while the camera is still at the origin, so the dome stays centred
            // whatever the focus. Clearing depth afterwards lets the course draw over it at any
            // distance.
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
    // Both folds take the main camera's axes, so the map depends on the view direction and is
    // folded again on each completed call.
    if (gpu)
        render_env_atlas_compose(view->reflection_atlas, base_draw->right, base_draw->up, base_draw->forward);
    else {
        view_fold_reflection(view->reflection_faces, face, base_draw->right, base_draw->up, base_draw->forward,
                             view->reflection_map);
        render_invalidate_environment();
    }
    view->reflection_ready = 1;
}
