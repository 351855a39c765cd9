/*
 * showroom_gpu.cpp: the studio drawn with the GPU renderer when no
 * CarFace is drawn: the backdrop as a 2D picture, the software shadow
 * picture, the car mirrored in the floor in plain-backdrop mode, the
 * renderer's ground shadow from the studio's point light, the car's
 * shadow model, extra model and body, and the fade-in of a new car. The
 * GPU copies of the car are made once per shown car, keyed by the shown
 * generation.
 */
#include "models/showroom/showroom_local.h"

#include "platform/video.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The mirror fades out over this many rows below the floor line. */
static const float kMirrorFall = 152.32f;
/* The floor line when the car stands behind the camera. */
static const float kFloorLineBehind = 257.0f;

static const uint8_t kWhite[4] = {255, 255, 255, 255};

// Takes the slot by reference and clears it, because the drawing code tests these pointers to
// decide whether there is a model to draw.
static void free_model(GpuModel *&model)
{
    render_free_model(model);
    model = nullptr;
}

// The cleared slot makes the next user create a texture; a stale pointer would be passed to
// video_update_texture instead.
static void free_texture(VideoTexture *&texture)
{
    video_free_texture(texture);
    texture = nullptr;
}

// Resetting lift_gen to 0 marks that no split models exist for any shown car. It runs whenever the
// car's GPU copies are replaced, since the lift models come from the same car.
void showroom_free_lift_models(Showroom *s)
{
    free_model(s->lift_body_gpu);
    for (int w = 0; w < CAR_WHEELS; w++) {
        free_model(s->lift_wheel_gpu[w]);
        free_model(s->lift_own_wheel_gpu[w]);
    }
    s->lift_gen = 0;
}

// Updates pass only pixels and no size, so a texture made at another width cannot be refilled.
// Once the slots are empty, the drawing code makes each texture again at the current width.
void showroom_free_size_textures(Showroom *s)
{
    free_texture(s->frame_texture);
    free_texture(s->backdrop_texture);
    free_texture(s->shadow_texture);
    free_texture(s->floor_textures[0]);
    free_texture(s->floor_textures[1]);
}

void showroom_free_gpu_objects(Showroom *s)
{
    showroom_free_size_textures(s);
    free_texture(s->face_grab);
    free_texture(s->shop_grab);
    free_texture(s->shop_grab_prev);
    showroom_free_lift_models(s);
    free_model(s->car_gpu_body);
    free_model(s->car_gpu_shadow);
    free_model(s->car_gpu_extra);
    // Generation 0 makes the next showroom_sync_car_gpu upload the shown car again.
    s->uploaded_gen = 0;
    render_free_env_atlas(s->env_atlas);
    s->env_atlas = nullptr;
    s->env_atlas_active = 0;
}

// Returns early when the copies already belong to the shown generation. A body upload that failed
// leaves a null pointer, so it is tried again at the next call. The old models go before the new
// ones are uploaded, and with no car shown the slots stay empty.
void showroom_sync_car_gpu(Showroom *s)
{
    int32_t gen = s->shown_car ? s->shown_gen : 0;
    if (gen == s->uploaded_gen && (gen == 0 || s->car_gpu_body))
        return;
    showroom_free_lift_models(s);
    free_model(s->car_gpu_body);
    free_model(s->car_gpu_shadow);
    free_model(s->car_gpu_extra);
    s->uploaded_gen = gen;
    if (!s->shown_car)
        return;
    s->car_gpu_body = render_upload_model(s->shown_car->body);
    s->car_gpu_shadow = render_upload_model(s->shown_car->shadow);
    s->car_gpu_extra = render_upload_model(s->shown_car->extra);
}

// Fills only the camera fields; the rest of the record must have been set or zeroed by the caller.
void showroom_camera_draw_record(ModelDraw *d, const float eye[3], const float right[3], const float up[3],
                                 const float forward[3], float focal_x, float focal_y)
{
    memcpy(d->cam, eye, sizeof d->cam);
    memcpy(d->right, right, sizeof d->right);
    memcpy(d->up, up, sizeof d->up);
    memcpy(d->forward, forward, sizeof d->forward);
    d->focal_x = focal_x;
    d->focal_y = focal_y;
}

void showroom_studio_draw_record(const Showroom *s, float h, ModelDraw *d)
{
    // Zeroing clears the mirror, shadow and unlit flags and leaves the height at 0, so the car
    // stands on the floor.
    memset(d, 0, sizeof *d);
    const float c = cosf(h), n = sinf(h);
    const float rot[9] = {c, 0, n, 0, 1, 0, -n, 0, c};
    memcpy(d->rot, rot, sizeof rot);
    d->pos[0] = s->pivot[0];
    // The drop shifts the car along z only, so it slides in towards the pivot as the drop shrinks.
    // At a width of 640 both focal lengths below are equal; at 1024 the horizontal one is 0.625 of
    // the vertical.
    d->pos[2] = s->pivot[2] - s->drop;
    /* the renderer's focal lengths are in units of a 320 x 224 half
     * screen; the showroom's are pixels of its own screen */
    showroom_camera_draw_record(d, s->eye, s->right, s->up, s->forward, s->focal * 640.0f / (float)s->screen_width,
                                s->focal);
}

const SceneLights *showroom_lights_or_none(const SceneLights *lights)
{
    return lights->light_count > 0 ? lights : nullptr;
}

// Keeps one texture with the soft spot and one without, each generated on first use and kept until
// the size textures are freed. A failed allocation returns null and leaves the slot empty, so a
// later frame tries again.
VideoTexture *showroom_floor_texture(Showroom *s)
{
    int spot = showroom_needs_spot(s);
    if (s->floor_textures[spot])
        return s->floor_textures[spot];
    const int width = s->screen_width;
    uint8_t *pixels = (uint8_t *)malloc((size_t)width * SHOWROOM_HEIGHT * 4);
    if (!pixels)
        return nullptr;
    for (int y = 0; y < SHOWROOM_HEIGHT; y++)
        for (int x = 0; x < width; x++) {
            uint8_t *p = &pixels[((size_t)y * width + x) * 4];
            p[0] = p[1] = p[2] = showroom_floor_value(x, y, spot, (float)width / 2);
            p[3] = 255;
        }
    s->floor_textures[spot] = video_create_texture(width, SHOWROOM_HEIGHT, pixels);
    free(pixels);
    return s->floor_textures[spot];
}

/* The backdrop picture of this frame uploaded, or the floor. */
static VideoTexture *studio_background(Showroom *s)
{
    const uint8_t *backdrop = showroom_compose_backdrop(s);
    if (!backdrop)
        return showroom_floor_texture(s);
    if (!s->backdrop_texture)
        s->backdrop_texture = video_create_texture(s->screen_width, SHOWROOM_HEIGHT, backdrop);
    else
        video_update_texture(s->backdrop_texture, backdrop);
    return s->backdrop_texture;
}

// Opens the 3D pass and then points reflections at the blended atlas if this frame has one. The
// mirror closes and reopens the pass, so keeping both steps here gives the two passes the same
// reflections.
static void begin_studio_pass(Showroom *s)
{
    render_begin_3d(0, 0, (float)s->screen_width, SHOWROOM_HEIGHT, s->env_source);
    if (s->env_atlas_active) {
        VideoTexture *atlas = (VideoTexture *)render_first_member(s->env_atlas);
        render_set_reflection_source(video_texture_name(atlas), s->reflection_size, s->reflection_size);
    }
}

/* The floor line of the mirror: where the floor under the car meets the
 * screen. */
static float floor_line(const Showroom *s)
{
    // The vector from the eye to the floor point under the car, with the drop included so that the
    // line follows the car as it slides in.
    const float p[3] = {0 - s->eye[0], 0 - s->eye[1], s->pivot[2] - s->drop - s->eye[2]};
    float depth = s->forward[0] * p[0] + s->forward[1] * p[1] + s->forward[2] * p[2];
    float line = kFloorLineBehind;
    // Only a point clearly in front of the camera is projected, which also avoids dividing by a
    // depth near 0. With a level camera 1 m above the floor, a depth of 10 and a focal of 1010.48,
    // the line is 224 + 101 = 325.
    if (depth > 0.2f)
        line = 224 - (s->up[0] * p[0] + s->up[1] * p[1] + s->up[2] * p[2]) * s->focal / depth;
    const float bottom = (float)SHOWROOM_HEIGHT;
    // Clamps to the screen rows. A NaN fails both comparisons and then the test against itself,
    // and so gets the fallback line.
    return line < 0 ? 0 : (line > bottom ? bottom : (line == line ? line : kFloorLineBehind));
}

/* Step 7: the car mirrored in the floor, faded out under the floor line
 * by the backdrop painted upside down over it. */
static void draw_mirror(Showroom *s, VideoTexture *background, const ModelDraw *record)
{
    ModelDraw mirrored = *record;
    mirrored.mirror = 1;
    if (s->car_gpu_body)
        render_draw_model_lit(s->car_gpu_body, &mirrored, showroom_lights_or_none(&s->studio_lights));
    // The cover is made of 2D quads, so the 3D pass is closed here and opened again at the end for
    // the caller, which goes on drawing in it.
    render_end_3d();
    float line = floor_line(s), bottom = fminf(line + kMirrorFall, SHOWROOM_HEIGHT);
    const float width = (float)s->screen_width, h = SHOWROOM_HEIGHT;
    // For a line at 257 the cover goes from transparent there to opaque at 409.32, while v runs
    // backwards from 0.426 to 0.086, which turns the backdrop over. The second quad covers the
    // remaining rows completely, so no mirrored car shows below the fall.
    if (background && bottom > line) {
        const uint8_t fade[4][4] = {{255, 255, 255, 0}, {255, 255, 255, 0}, {255, 255, 255, 255}, {255, 255, 255, 255}};
        video_draw_quad_gradient(background, 0, line, width, bottom - line, 0, (h - line) / h, 1, (h - bottom) / h,
                                 fade);
        if (bottom < h)
            video_draw_quad(background, 0, bottom, width, h - bottom, 0, (h - bottom) / h, 1, 0, kWhite);
    }
    printf("studio mirror: floor line %.0f, fall %.0f\n", line, kMirrorFall);
    fflush(stdout);
    begin_studio_pass(s);
}

/* Step 8.1: the renderer's soft ground shadow from the studio's point
 * light. */
static void draw_ground_shadow(Showroom *s, const ModelDraw *record)
{
    const AssetMotion *motion = showroom_light_motion(s);
    // Skipped when the CPU shadow picture is in use, so the car is not shadowed twice, and over a
    // solid backdrop.
    if (!s->gpu || getenv("KIVO_SHADOW_CPU") || !showroom_studio_ready(s) || s->solid_backdrop)
        return;
    float lt = showroom_light_time(s), light[ASSET_MOTION_MAX_COMPONENTS], darkness;
    // Without a three-component light and a darkness value there is nothing to cast from, so no
    // shadow is drawn. A missing blur only falls back to 0.
    if (asset_motion_eval_track(motion, 15, 0, lt, light) != 3 ||
        !asset_motion_eval_named(motion, "shadowDarkness0", lt, &darkness))
        return;
    float blur = showroom_light_named(motion, "shadowBlur0", lt, 0);
    render_draw_ground_shadow(s->car_gpu_body, record, light, darkness, blur);
}

// Paints back to front: backdrop, shadow picture, mirrored car with its floor cover, ground
// shadow, the car's models, and last the veil that fades a new car in. The GPU copies are brought
// up to date first, because the later steps only test whether a model pointer exists.
void showroom_draw_studio_gpu(Showroom *s)
{
    showroom_sync_car_gpu(s);
    VideoTexture *background = studio_background(s);
    const float width = (float)s->screen_width;
    const int shown = s->car_shown && s->shown_car;
    if (s->solid_backdrop) {
        const uint8_t solid[4] = {s->solid_rgb[0], s->solid_rgb[1], s->solid_rgb[2], 255};
        video_draw_quad(nullptr, 0, 0, width, SHOWROOM_HEIGHT, 0, 0, 1, 1, solid);
    } else if (background) {
        video_draw_quad(background, 0, 0, width, SHOWROOM_HEIGHT, 0, 0, 1, 1, kWhite);
    }
    if (s->shadow_ready && shown && !s->solid_backdrop) {
        // The shadow picture has half the screen's width and height and is stretched over the
        // whole screen by the quad.
        if (!s->shadow_texture)
            s->shadow_texture = video_create_texture(s->screen_width / 2, SHOWROOM_SHADOW_HEIGHT, s->shadow_rgba);
        else
            video_update_texture(s->shadow_texture, s->shadow_rgba);
        if (s->shadow_texture)
            video_draw_quad(s->shadow_texture, 0, 0, width, SHOWROOM_HEIGHT, 0, 0, 1, 1, kWhite);
    }
    ModelDraw record;
    showroom_studio_draw_record(s, showroom_car_heading(s), &record);
    showroom_log_camera(s->camera_set ? "launcher-room" : "studio", s->eye, s->forward, s->focal);
    begin_studio_pass(s);
    // Must come before the real car, since the floor cover would otherwise paint over its lower
    // part.
    if (s->plain_backdrop && shown && !s->solid_backdrop)
        draw_mirror(s, background, &record);
    if (shown) {
        draw_ground_shadow(s, &record);
        // Each variant works on its own copy, so the shadow and unlit flags do not reach the body
        // drawn last from the plain record.
        ModelDraw shadow = record;
        shadow.shadow = 1;
        shadow.shadow_alpha = showroom_bottom_shadow(s);
        if (s->car_gpu_shadow)
            render_draw_model(s->car_gpu_shadow, &shadow);
        if (s->car_gpu_extra) {
            ModelDraw extra = record;
            extra.unlit = 1;
            render_draw_model(s->car_gpu_extra, &extra);
        }
        if (s->car_gpu_body)
            render_draw_model_lit(s->car_gpu_body, &record, showroom_lights_or_none(&s->studio_lights));
    }
    render_end_3d();
    // The car is drawn at full strength and the backdrop laid over it with the remaining weight: a
    // fade of 0.25 gives w = 0.156 and a veil alpha of 215. This fades shadows and mirror along
    // with the body.
    if (shown && s->car_fade < 1 && !s->solid_backdrop && background) {
        float w = (3 - 2 * s->car_fade) * s->car_fade * s->car_fade;
        const uint8_t veil[4] = {255, 255, 255, (uint8_t)((1 - w) * 255)};
        video_draw_quad(background, 0, 0, width, SHOWROOM_HEIGHT, 0, 0, 1, 1, veil);
    }
}
