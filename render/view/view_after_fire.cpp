/*
 * view_after_fire.cpp: the exhaust flames of a car and their glow on the
 * ground. One disc model holds six flame frames (model 0) and six glow
 * frames (model 1) shared by every car; the flame's intensity picks the
 * frame and blends toward the next through the frame's second pose.
 * The race's record holds three rows of four: intensities, scales and
 * rolls in degrees, so puff k of the car's sound is entry k.
 */
#include "render/view/view_local.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

const char AFTER_FIRE_PATH[] = "/race/after_fire.mdl";
const float DEG_TO_RAD = 0.017453292f;
const float GLOW_LIFT = 0.02f;
const float GLOW_DEPTH_OFFSET = 0.005f;

/* The course's after-fire values of the environment tail. */
struct AfterFireLook {
    float colour[3];
    float alpha;
    float flame_size;
    float glow_size;
};

void load_models(RaceView *view)
{
    view->afterfire_loaded = 1;
    DiscVolume *disc = disc_open_volume(view->disc_path, NULL);
    uint64_t size = 0;
    uint8_t *data = disc ? (uint8_t *)disc_read_file(disc, AFTER_FIRE_PATH, &size) : NULL;
    for (int i = 0; data && i < VIEW_AFTERFIRE_FRAMES; i++) {
        for (int model = 0; model < 2; model++) {
            AssetModel *m = asset_load_model_with_case(data, size, model, i);
            if (!m)
                continue;
            (model == 0 ? view->afterfire_flames : view->afterfire_glows)[i] = render_upload_model(m);
            asset_free_model(m);
        }
    }
    free(data);
    disc_close_volume(disc);
    if (!view->afterfire_flames[0])
        fprintf(stderr, "race: no after fire model\n");
}

/* Row (x, y, z) of the local rotation turned by a about x, then by r
 * about z, and scaled. */
void turn_row(float row[3], float a, float r, float scale)
{
    float y = cosf(a) * row[1] + sinf(a) * row[2];
    float z = -sinf(a) * row[1] + cosf(a) * row[2];
    float x = cosf(r) * row[0] + sinf(r) * y;
    y = -sinf(r) * row[0] + cosf(r) * y;
    row[0] = x * scale;
    row[1] = y * scale;
    row[2] = z * scale;
}

void draw_pass(RaceView *view, const CarModel *car, const ModelDraw *parent, const float afterfire[12],
               const AfterFireLook *look, int pass)
{
    int count = car->exhaust_count < CAR_EXHAUSTS_MAX ? car->exhaust_count : CAR_EXHAUSTS_MAX;
    for (int j = 0; j < count; j++) {
        int e = j & 3;
        float h = afterfire[e], entry_scale = afterfire[4 + e], roll = afterfire[8 + e];
        if (!(h > 0.0f))
            continue;
        float weight;
        int frame = view_afterfire_frame(h, &weight);
        GpuModel *model = (pass == 0 ? view->afterfire_flames : view->afterfire_glows)[frame];
        if (!model)
            continue;
        const float *pipe = car->exhausts[j];
        float yaw = atan2f(pipe[3], pipe[5]);
        float pitch = asinf(fminf(fmaxf(pipe[4], -1.0f), 1.0f));
        float local[9] = {cosf(yaw), 0, sinf(yaw), 0, 1, 0, -sinf(yaw), 0, cosf(yaw)};
        float a = pass == 0 ? -pitch : 0.0f, r = pass == 0 ? roll * DEG_TO_RAD : 0.0f;
        float scale = (pass == 0 ? look->flame_size : look->glow_size) * entry_scale;
        for (int k = 0; k < 3; k++)
            turn_row(local + 3 * k, a, r, scale);
        ModelDraw d = *parent;
        const float p[3] = {pipe[0], pass == 0 ? pipe[1] : 0.0f, pipe[2]};
        for (int row = 0; row < 3; row++) {
            const float *pr = parent->rot + 3 * row;
            for (int col = 0; col < 3; col++)
                d.rot[3 * row + col] = pr[0] * local[col] + pr[1] * local[3 + col] + pr[2] * local[6 + col];
            d.pos[row] = parent->pos[row] + pr[0] * p[0] + pr[1] * p[1] + pr[2] * p[2];
        }
        d.lamps_on = 0;
        d.depth_offset = pass == 0 ? 0.0f : GLOW_DEPTH_OFFSET;
        d.morph_amount = weight;
        d.unlit = 1;
        d.color_scale = 1.0f;
        d.color_op = 1;
        memcpy(d.color_mul, look->colour, sizeof d.color_mul);
        d.vertex_alpha_on = 1;
        d.vertex_alpha = look->alpha;
        render_draw_model(model, &d);
    }
}

} // namespace

int view_afterfire_frame(float intensity, float *weight)
{
    float steps = intensity * (float)VIEW_AFTERFIRE_FRAMES;
    float whole = truncf(steps);
    *weight = steps - whole;
    int frame = (int)whole;
    return frame < 0 ? 0 : frame > VIEW_AFTERFIRE_FRAMES - 1 ? VIEW_AFTERFIRE_FRAMES - 1 : frame;
}

void view_draw_afterfire(RaceView *view, const CarModel *car, const ModelDraw *car_draw, const float afterfire[12],
                         const SlotFx *fx)
{
    if (!view || !car || !car_draw || !afterfire || car->exhaust_count <= 0)
        return;
    if (!view->afterfire_loaded)
        load_models(view);
    AfterFireLook look = {};
    if (view->scene)
        memcpy(&look, view->scene->tail, sizeof look);
    ModelDraw parts;
    view_apply_body_offset(&parts, car, car_draw);
    draw_pass(view, car, &parts, afterfire, &look, 0);
    if (!fx || !fx->shown)
        return;
    ModelDraw ground = *car_draw;
    memcpy(ground.rot, fx->basis, sizeof ground.rot);
    for (int k = 0; k < 3; k++)
        ground.pos[k] = fx->position[k] + GLOW_LIFT * fx->basis[3 * k + 1];
    draw_pass(view, car, &ground, afterfire, &look, 1);
}

void view_free_afterfire(RaceView *view)
{
    for (int i = 0; i < VIEW_AFTERFIRE_FRAMES; i++) {
        render_free_model(view->afterfire_flames[i]);
        render_free_model(view->afterfire_glows[i]);
        view->afterfire_flames[i] = view->afterfire_glows[i] = NULL;
    }
}
