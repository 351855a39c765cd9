/*
 * render_hooks.cpp: the renderer for the layers below it: the
 * menu host's ModelFace icons (upload, a lit draw in a clipped pass that
 * reflects the face's environment image) and the video layer's start-up
 * preparations, graphics settings and performance overlay.
 */
#include "render/render_local.h"

#include "menu/menu.h"
#include "ui/ui.h"

#include <string.h>

static GpuModel *menu_upload(void *, const AssetModel *model)
{
    return render_upload_model(model);
}

static void menu_free(void *, GpuModel *model)
{
    render_free_model(model);
}

static void menu_begin(void *, float x, float y, float w, float h, const UiImage *target)
{
    render_begin_3d_clipped_plain(x, y, w, h);
    if (target && target->texture)
        render_set_reflection_source(video_texture_name(target->texture), target->texture->width,
                                     target->texture->height);
}

/* The icon's matrices are 3 x 3 row by row: the model's as world = R x
 * model + t, the camera's rows its right, up and forward axes. Its two
 * projection factors are the focal lengths of a 320 x 224 screen; its
 * lights are directions towards each light. */
static void menu_draw(void *, GpuModel *model, const MenuModelDraw *in)
{
    if (!model || !in)
        return;
    ModelDraw d;
    memset(&d, 0, sizeof d);
    memcpy(d.rot, in->rotation, sizeof d.rot);
    memcpy(d.pos, in->translation, sizeof d.pos);
    memcpy(d.cam, in->camera_translation, sizeof d.cam);
    memcpy(d.right, in->camera_rotation, sizeof d.right);
    memcpy(d.up, in->camera_rotation + 3, sizeof d.up);
    memcpy(d.forward, in->camera_rotation + 6, sizeof d.forward);
    d.focal_x = in->projection[0];
    d.focal_y = in->projection[1];
    SceneLights lights;
    memset(&lights, 0, sizeof lights);
    int n = in->light_count < 0 ? 0 : (in->light_count > MENU_MODEL_LIGHTS_MAX ? MENU_MODEL_LIGHTS_MAX : in->light_count);
    lights.light_count = n;
    for (int i = 0; i < n; i++) {
        memcpy(lights.directions[i], in->lights[i].position, sizeof lights.directions[i]);
        memcpy(lights.ambients[i], in->lights[i].ambient, sizeof lights.ambients[i]);
        memcpy(lights.diffuses[i], in->lights[i].diffuse, sizeof lights.diffuses[i]);
        memcpy(lights.speculars[i], in->lights[i].specular, sizeof lights.speculars[i]);
    }
    render_draw_model_lit(model, &d, &lights);
}

static void menu_end(void *)
{
    render_end_3d();
}

static int video_prepare(void *)
{
    return render_warm_up();
}

static void video_visibility(void *, int spatial, int resident)
{
    render_set_visibility_options(spatial, resident);
}

/* The settings arrive as int; the level setters take them unsigned, so
 * that a negative value counts as out of range. */
static void video_smoothing(void *, int v) { render_set_texture_smoothing(v); }
static void video_filtering(void *, int v) { render_set_texture_filtering((unsigned)v); }
static void video_car_shadows(void *, int v) { render_set_car_shadows(v); }
static void video_car_lamps(void *, int v) { render_set_car_lamps(v); }
static void video_night_sky(void *, int v) { render_set_night_sky(v); }
static void video_material(void *, int v) { render_set_material_shading(v); }
static void video_reflections(void *, int v) { render_set_reflection_quality((unsigned)v); }
static void video_shadow_maps(void *, int v) { render_set_shadow_maps((unsigned)v); }
static void video_shadow_filter(void *, int v) { render_set_shadow_filter(v); }
static void video_modern(void *, int v) { render_set_modern_lighting(v); }
static void video_daylight(void *, int on, int hour, int cycle) { render_set_daylight(on, hour, cycle); }
static int video_helpers(void *) { return render_init_env_programs(); }
static void video_overlay(void *) { render_draw_overlay(); }
static void video_overlay_race(void *, float speed, int assist_on, int assist_speed)
{
    render_set_overlay_race(speed, assist_on, assist_speed);
}

void render_register_menu_hooks(void)
{
    MenuRenderHooks menu = {};
    menu.upload_model = menu_upload;
    menu.free_model = menu_free;
    menu.begin_3d_clipped = menu_begin;
    menu.draw_model_lit = menu_draw;
    menu.end_3d = menu_end;
    menu_set_render_hooks(&menu);
}

void render_fill_video_hooks(VideoRendererHooks *out)
{
    VideoRendererHooks video = {};
    video.prepare_main = video_prepare;
    video.prepare_helpers = video_helpers;
    video.draw_overlay = video_overlay;
    video.set_overlay_race = video_overlay_race;
    video.set_visibility_options = video_visibility;
    video.set_texture_smoothing = video_smoothing;
    video.set_texture_filtering = video_filtering;
    video.set_car_shadows = video_car_shadows;
    video.set_car_lamps = video_car_lamps;
    video.set_night_sky = video_night_sky;
    video.set_material_shading = video_material;
    video.set_reflection_quality = video_reflections;
    video.set_shadow_maps = video_shadow_maps;
    video.set_shadow_filter = video_shadow_filter;
    video.set_modern_lighting = video_modern;
    video.set_daylight = video_daylight;
    *out = video;
}
