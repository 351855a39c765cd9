/*
 * photo_draw.cpp: the photo widgets' drawing: the control call that turns
 * keys and pad into shot changes, the shot put on the race view, the scene
 * map with its car and camera icons, the filtered live view, and the
 * photograph: the mean of lens passes (depth of field; over a replay also
 * spread over the shutter's open time), filtered like the game's photos.
 */
#include "models/photo/outing/photo_outing_local.h"

#include "platform/host/host.h"
#include "platform/input.h"
#include "race/lifted/race_pictures.h"

#include <SDL.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

// Draws the three photo widgets and lets them drive the shot. photo_face_hook picks the drawing by
// widget kind: the map and the live view first run photo_step_controls, which changes the shot,
// while the render face makes the photograph once and then shows the kept texture. A photograph is
// drawn from a base camera, repeated from shifted eyes, averaged in photo_texture, and filtered at
// the end. The live view clears ctx->rendered, so going back to it makes the next photograph
// fresh. During a developed film the camera, lens and filter come from the film, not from the
// shot's settings.
#define PHOTO_STEP_SECONDS (1.0 / 60.0)
/* The photo views' near plane. */
#define PHOTO_NEAR 0.2f

static const uint8_t photo_white[4] = {255, 255, 255, 255};

/* ---- controls ---- */

static uint32_t key_flags(const Uint8 *k, const PadState *pad)
{
    static const struct {
        SDL_Scancode key;
        uint32_t flag;
    } keys[] = {
        {SDL_SCANCODE_EQUALS, PHOTO_KEY_APERTURE_UP}, {SDL_SCANCODE_MINUS, PHOTO_KEY_APERTURE_DOWN},
        {SDL_SCANCODE_1, PHOTO_KEY_EXPOSURE_DOWN},    {SDL_SCANCODE_2, PHOTO_KEY_EXPOSURE_UP},
        {SDL_SCANCODE_3, PHOTO_KEY_BALANCE_DOWN},     {SDL_SCANCODE_4, PHOTO_KEY_BALANCE_UP},
        {SDL_SCANCODE_C, PHOTO_KEY_FILTER},           {SDL_SCANCODE_R, PHOTO_KEY_PORTRAIT},
        {SDL_SCANCODE_F, PHOTO_KEY_AUTOFOCUS},        {SDL_SCANCODE_PAGEUP, PHOTO_KEY_PREVIOUS_PRESET},
        {SDL_SCANCODE_PAGEDOWN, PHOTO_KEY_NEXT_PRESET}, {SDL_SCANCODE_M, PHOTO_KEY_MANUAL_FOCUS},
    };
    // These are the controls held now, not new presses. Key and pad button share a flag, so adding
    // one while the other is held makes no second press.
    uint32_t flags = 0;
    for (const auto &entry : keys)
        if (k[entry.key])
            flags |= entry.flag;
    if (pad) {
        flags |= pad->buttons & PAD_L1 ? PHOTO_KEY_PREVIOUS_PRESET : 0;
        flags |= pad->buttons & PAD_R1 ? PHOTO_KEY_NEXT_PRESET : 0;
        flags |= pad->buttons & PAD_SQUARE ? PHOTO_KEY_AUTOFOCUS : 0;
    }
    return flags;
}

static float clamp1(float v)
{
    return v < -1 ? -1 : v > 1 ? 1 : v;
}

static void read_axes(const Uint8 *k, const PadState *pad, float axes[3])
{
    // Key states are 0 or 1, so opposite keys cancel: Right with A gives 0.
    float x = (float)(k[SDL_SCANCODE_RIGHT] + k[SDL_SCANCODE_D] - k[SDL_SCANCODE_LEFT] - k[SDL_SCANCODE_A]);
    float y = (float)(k[SDL_SCANCODE_DOWN] + k[SDL_SCANCODE_S] - k[SDL_SCANCODE_UP] - k[SDL_SCANCODE_W]);
    float z = (float)(k[SDL_SCANCODE_E] - k[SDL_SCANCODE_Q]);
    if (pad) {
        float right = pad->buttons & PAD_RIGHT ? 1.0f : 0.0f, left = pad->buttons & PAD_LEFT ? 1.0f : 0.0f;
        float down = pad->buttons & PAD_DOWN ? 1.0f : 0.0f, up = pad->buttons & PAD_UP ? 1.0f : 0.0f;
        // Stick, keys and pad buttons add up before clamping: a stick at 0.6 with the Right key
        // makes 1.6, cut to 1.
        x = clamp1(pad->axes[PAD_AXIS_LX] + x + right - left);
        y = clamp1(pad->axes[PAD_AXIS_LY] + y + down - up);
        z = clamp1(z - pad->axes[PAD_AXIS_RX]);
    }
    axes[0] = x;
    axes[1] = y;
    axes[2] = z;
}

/* The movement operated, and the read-out's cue for it. */
static void set_operate_mode(PhotoOuting *ctx, PhotoShot *shot, const Uint8 *k)
{
    // Alt wins over Shift, and Shift over Ctrl, when several are held.
    const char *mode = k[SDL_SCANCODE_LALT] ? "roll" : k[SDL_SCANCODE_LSHIFT] ? "pan"
                       : k[SDL_SCANCODE_LCTRL] ? "climb" : "move";
    // The whole field is cleared first so that a shorter word leaves no letters of a longer one
    // behind it, as "pan" after "climb".
    memset(shot->operate_mode, 0, sizeof shot->operate_mode);
    strcpy(shot->operate_mode, mode);
    raceui_photo_set_blink(ctx->race_photo, k[SDL_SCANCODE_H]        ? 2
                                            : k[SDL_SCANCODE_LSHIFT] ? 0
                                            : k[SDL_SCANCODE_LCTRL]  ? 1
                                                                     : -1);
}

/* Replay shots: the camera stays clear of the car at field of view fov. */
static int car_clear(PhotoOuting *ctx, const PhotoShot *shot, float fov)
{
    float position[3], basis[9];
    // Without bounds or a car pose there is nothing to test against, so the camera counts as
    // clear.
    if (!ctx->bounds_set || !view_get_player_pose(ctx->view, position, basis))
        return 1;
    return photo_car_clearance(shot, position, basis, ctx->car_extents, fov, PHOTO_NEAR);
}

void photo_step_controls(PhotoOuting *ctx, PhotoShot *shot)
{
    // Movement and zoom run once per step counted here, while presses are handled once per call,
    // even when steps is 0.
    int32_t steps = photo_take_steps(&ctx->step_time, &ctx->last_step_ns, plat_now_ns());
    int keys = 0;
    const Uint8 *k = SDL_GetKeyboardState(&keys);
    static const Uint8 none[SDL_NUM_SCANCODES] = {};
    // An all-zero table stands for "no key held", so the scancode lookups below stay inside an
    // array that is long enough.
    if (!k || keys < SDL_NUM_SCANCODES)
        k = none;
    PadState pad_state;
    const PadState *pad = input_read_pad(0, &pad_state) ? &pad_state : nullptr;
    // Settings and zoom answer only on the replay's own shooting page; on another host a replay
    // shot still takes the shutter keys and the rig movement.
    int settings = shot->replay && ctx->host == ctx->replay_host;
    if (settings) {
        uint32_t flags = key_flags(k, pad);
        // Keeps flags that are set now and were not set last time: 0b011 after 0b001 gives 0b010,
        // so a held key acts once.
        uint32_t presses = flags & ~ctx->prev_inputs;
        ctx->prev_inputs = flags;
        if (photo_apply_presses(shot, presses, &ctx->tables, ctx->presets))
            ctx->zoom_ramp = 0;
        set_operate_mode(ctx, shot, k);
    }
    if (shot->replay)
        photo_step_shutter(shot, k[SDL_SCANCODE_RIGHTBRACKET] - k[SDL_SCANCODE_LEFTBRACKET], &ctx->shutter_key);
    float axes[3];
    read_axes(k, pad, axes);
    const RunwayView *course = view_get_course(ctx->view);
    for (int32_t i = 0; i < steps; i++) {
        // Kept so that a step which brings the camera too close to the car can be undone.
        PhotoShot before = *shot;
        if (settings) {
            float lt = pad ? pad->axes[PAD_AXIS_LT] : 0, rt = pad ? pad->axes[PAD_AXIS_RT] : 0;
            // Keys and triggers pull against each other: X with RT fully pressed gives 0, which
            // counts as no zoom and resets the ramp.
            float u = (float)k[SDL_SCANCODE_X] + lt - rt - (float)k[SDL_SCANCODE_Z];
            int direction = u > 0 ? 1 : u < 0 ? -1 : 0;
            if (direction) {
                float fov = photo_zoom_fov(shot, direction, &ctx->zoom_ramp);
                // The new field of view is tested before it is used. If it fails, the focal length
                // stays and min_fov is raised to the refused value, never lowered.
                if (car_clear(ctx, shot, fov))
                    shot->focal = photo_fov_to_focal(fov);
                else
                    shot->min_fov = fmaxf(shot->min_fov, fov);
            } else {
                ctx->zoom_ramp = 0;
            }
        }
        photo_rig_step(shot, course, axes[0], axes[1], axes[2]);
        // Position, yaw and pitch go back together, since any of them can bring the car too near;
        // the step's other changes stay. Steps are tested one at a time, so the movement that
        // fitted is kept.
        if (shot->replay && !car_clear(ctx, shot, photo_focal_to_fov(shot->focal))) {
            memcpy(shot->camera, before.camera, sizeof shot->camera);
            shot->yaw = before.yaw;
            shot->pitch = before.pitch;
        }
    }
}

void photo_apply_shot(PhotoOuting *ctx, PhotoShot *shot, float aspect)
{
    float eye[3], basis[9], focal_x, focal_y, near_plane;
    if (ctx->film_active) /* the film's frame holds the camera and cars */
        return;
    // Without a valid camera the view keeps the one it has.
    if (!photo_shot_camera(shot, aspect, eye, basis, &focal_x, &focal_y, &near_plane))
        return;
    view_set_camera(ctx->view, eye, basis, focal_x, focal_y, near_plane);
    // In a replay the cars stand where the race has them, so only the camera is set. A placed
    // scene also takes the car's pose and body from the shot, below.
    if (shot->replay) {
        view_set_visible(ctx->view, 1);
        return;
    }
    float position[3], car_basis[9], body[12];
    photo_shot_car_pose(shot, position, car_basis, body);
    view_set_player_pose(ctx->view, position, car_basis);
    view_set_player_body(ctx->view, body);
}

/* ---- the faces ---- */

static int draw_map(PhotoOuting *ctx, PhotoShot *shot, UiWidget *widget, float x, float y, float w, float h)
{
    // The controls run before the icons are placed, so the map shows this frame's position.
    // draw_live calls them too, and both use the same clock fields in ctx.
    photo_step_controls(ctx, shot);
    UiWidget *car = ui_find_child(widget, "car"), *camera = ui_find_child(widget, "camera");
    if (car && camera) {
        float car_size[2] = {car->w, car->h}, camera_size[2] = {camera->w, camera->h};
        float car_at[2], camera_at[2];
        if (photo_map_icons(shot, widget->w, widget->h, car_size, camera_size, car_at, camera_at)) {
            car->x = car_at[0];
            car->y = car_at[1];
            camera->x = camera_at[0];
            camera->y = camera_at[1];
        }
        if (UiWidget *body = ui_find_child(car, "body"))
            body->rotation = shot->car_angle;
        if (UiWidget *body = ui_find_child(camera, "body"))
            body->rotation = shot->yaw;
    }
    // The map takes components 0 and 2 of the camera position and leaves out component 1.
    ViewPhotoMap map = {shot->scene.map_extent, shot->camera[0], shot->camera[2]};
    return view_draw_photo_map(ctx->view, &map, x, y, w, h);
}

/* The depth at the centre of the face rectangle, read back as a float. */
static float centre_depth(float x, float y, float w, float h)
{
    // Queued quads have to reach the frame buffer before glReadPixels reads from it.
    video_flush_quads();
    int px, py, pw, ph;
    video_virtual_to_pixels(x, y, w, h, &px, &py, &pw, &ph);
    float d = 0;
    gl.kivo_glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The middle pixel: a face starting at pixel 10 and 100 pixels wide is read at 60.
    gl.kivo_glReadPixels(px + pw / 2, py + ph / 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
    return d;
}

void photo_filter_tables(const PhotoShot *shot, const FilmRecord *film, uint8_t curve[256 * 3], uint8_t matrix[9])
{
    PhotoFilterParams f;
    if (film)
        film_filter_params(film, &f);
    else
        photo_filter_params(shot, &f);
    // Shot and film settings end in the same tone values, so the live view and both kinds of
    // photograph share one curve and matrix path.
    ToneParams tone = {f.gain[0], f.gain[1], f.gain[2], f.black_offset, f.contrast, f.saturation};
    race_build_tone_curve(&tone, curve);
    race_build_saturation_matrix(f.saturation, matrix);
}

static int draw_live(PhotoOuting *ctx, PhotoShot *shot, float x, float y, float w, float h)
{
    // Showing the live view drops the last photograph, so the render face makes a new one and the
    // status line has no old save to report.
    ctx->rendered = 0;
    ctx->saved_path[0] = 0;
    ctx->save_failed = 0;
    shot->photo_width = shot->photo_height = 0;
    photo_step_controls(ctx, shot);
    photo_apply_shot(ctx, shot, w / h);
    if (!view_draw_clipped(ctx->view, x, y, w, h))
        return 0;
    // Must follow the drawing, as it reads the depth just drawn. A distance of 0 or less is
    // focused without a request, and only a request in a replay triggers the read-out's focus cue.
    if (shot->focus_request || shot->focus_distance <= 0) {
        if (shot->replay && shot->focus_request)
            raceui_photo_trigger_focus(ctx->race_photo);
        shot->focus_distance = photo_focus_from_depth(centre_depth(x, y, w, h), video_reversed_depth);
        shot->focus_request = 0;
    }
    uint8_t curve[256 * 3], matrix[9];
    photo_filter_tables(shot, nullptr, curve, matrix);
    // The drawn picture is copied out, then drawn over the same rectangle through the curve and
    // matrix.
    ctx->pass_texture = video_grab_region(ctx->pass_texture, x, y, w, h);
    if (!ctx->pass_texture)
        return 0;
    video_draw_clut_image(ctx->pass_texture, x, y, w, h, curve, matrix);
    return 1;
}

typedef struct PhotoBaseCamera {
    float eye[3], basis[9], params[3];
} PhotoBaseCamera;

static void restore_camera(PhotoOuting *ctx, const PhotoShot *shot, const PhotoBaseCamera *base)
{
    // Frame state is saved only for replay shots, so only they have one to restore.
    if (shot->replay)
        view_restore_frame_state(ctx->view);
    view_set_camera_extra(ctx->view, nullptr);
    view_set_camera(ctx->view, base->eye, base->basis, base->params[0], base->params[1], base->params[2]);
}

/* The lens of a photograph: its F-number, open fraction, samples and
 * aspect (the film's own while one is developed). */
typedef struct PhotoLens {
    float f_number, fraction, aspect;
    const PhotoLensSample *samples;
    int32_t count;
} PhotoLens;

/* One lens pass drawn and folded into the running mean of photo_texture. */
static int draw_pass(PhotoOuting *ctx, const PhotoShot *shot, const PhotoBaseCamera *base, const PhotoLens *lens,
                     int32_t i, const float rect[4])
{
    float x = rect[0], y = rect[1], w = rect[2], h = rect[3];
    if (shot->replay) {
        float eye[3], basis[9];
        // The blend moves the scene to this pass's moment. The eye and basis it returns are not
        // used: the pass starts from the base camera.
        view_blend_saved_frame(ctx->view, photo_pass_time(lens->fraction, i, lens->count), eye, basis);
    }
    float offset[2], shift[2];
    photo_lens_offset(shot->focal, lens->f_number, shot->focus_distance, lens->aspect, base->params[1],
                      &lens->samples[i], offset, shift);
    const float *b = base->basis;
    float eye[3];
    for (int c = 0; c < 3; c++)
        eye[c] = base->eye[c] + b[c] * offset[0] + b[3 + c] * offset[1];
    // Read before view_set_camera and set again after it, so each pass keeps the same far plane.
    float far_plane = view_get_far(ctx->view);
    view_set_camera(ctx->view, eye, base->basis, base->params[0], base->params[1], base->params[2]);
    view_set_far(ctx->view, far_plane);
    view_set_camera_extra(ctx->view, shift);
    if (!view_draw_clipped(ctx->view, x, y, w, h))
        return 0;
    ctx->pass_texture = video_grab_region(ctx->pass_texture, x, y, w, h);
    if (!ctx->pass_texture)
        return 0;
    // Drawing this pass overwrote the frame, so the mean so far is put back under it. Pass 0 has
    // no mean yet.
    if (i > 0) {
        video_draw_quad(ctx->photo_texture, x, y, w, h, 0, 1, 1, 0, photo_white);
        video_flush_quads();
    }
    // The weight 1 / (i + 1) keeps a true mean: values 0.3, 0.6 and 0.9 give 0.3, then 0.45, then
    // 0.6.
    video_draw_quad_alpha(ctx->pass_texture, x, y, w, h, 0, 1, 1, 0, photo_white, 1.0f / (float)(i + 1));
    ctx->photo_texture = video_grab_region(ctx->photo_texture, x, y, w, h);
    return ctx->photo_texture != nullptr;
}

static int make_photograph(PhotoOuting *ctx, PhotoShot *shot, const float rect[4])
{
    float x = rect[0], y = rect[1], w = rect[2], h = rect[3];
    photo_apply_shot(ctx, shot, w / h);
    // This first drawing supplies the depth for focusing and the camera that the passes are built
    // on; it is not part of the mean.
    if (!view_draw_clipped(ctx->view, x, y, w, h))
        return 0;
    PhotoBaseCamera base;
    if (!view_get_camera(ctx->view, base.eye, base.basis, base.params))
        return 0;
    const FilmRecord *film = ctx->film_active ? &ctx->film : nullptr;
    // Only a shot that was never focused is measured here; a film keeps its recorded distance.
    if (!film && shot->focus_distance <= 0)
        shot->focus_distance = photo_focus_from_planes(centre_depth(x, y, w, h), base.params[2],
                                                       view_get_far(ctx->view), video_reversed_depth);
    // A fraction of 0 suits a placed scene, where no time is spread; replays and films replace it
    // below.
    PhotoLens lens = {ctx->tables.apertures[photo_aperture_index(shot->aperture)], 0, w / h, ctx->lens_samples,
                      PHOTO_LENS_SAMPLES};
    if (film) {
        lens.f_number = film->frames[film->frame_count - 1].f_number;
        lens.fraction = film->shutter_open;
        lens.aspect = film->lens_aspect;
        lens.samples = ctx->film_lens_samples;
        lens.count = (int32_t)film->lens_samples;
    }
    // Refuses a zero, negative or NaN F-number, and a photograph without the game's tables.
    if (!(lens.f_number > 0) || !ctx->tables_ok)
        return 0;
    if (shot->replay) {
        if (!film) {
            // Keeps the index within 0..18, so 25 reads entry 18 and -1 reads entry 0.
            int32_t j = shot->shutter_index < 0 ? 0 : shot->shutter_index > 18 ? 18 : shot->shutter_index;
            lens.fraction = photo_shutter_fraction(photo_shutter_seconds(ctx->tables.shutter_codes[j]));
        }
        // Saved before the first pass, because each pass blends the frame's state. From here on,
        // every way out must go through restore_camera.
        view_save_frame_state(ctx->view);
    }
    for (int32_t i = 0; i < lens.count; i++) {
        if (!draw_pass(ctx, shot, &base, &lens, i, rect)) {
            restore_camera(ctx, shot, &base);
            return 0;
        }
    }
    restore_camera(ctx, shot, &base);
    uint8_t curve[256 * 3], matrix[9];
    photo_filter_tables(shot, film, curve, matrix);
    // Filtered once, after averaging: the curve is not linear in general, so filtering each pass
    // would give a different mean.
    video_draw_clut_image(ctx->photo_texture, x, y, w, h, curve, matrix);
    ctx->photo_texture = video_grab_region(ctx->photo_texture, x, y, w, h);
    if (!ctx->photo_texture)
        return 0;
    // The picture's size is taken from the texture in texels, since x, y, w and h are virtual
    // screen units.
    GLint tw = 0, th = 0;
    gl.kivo_glActiveTexture(GL_TEXTURE0);
    gl.kivo_glBindTexture(GL_TEXTURE_2D, ctx->photo_texture->name);
    gl.kivo_glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &tw);
    gl.kivo_glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &th);
    shot->photo_width = tw;
    shot->photo_height = th;
    // Set last, so a failure at an earlier step leaves it 0 and the next drawn frame tries again.
    ctx->rendered = 1;
    return 1;
}

/* A film's photograph keeps the film's proportions inside the face. */
static void fit_to_film(const FilmRecord *film, float *x, float *y, float *w, float *h)
{
    float a = (float)film->width / (float)film->height;
    // A 600 by 400 film has a = 1.5 and, in a 400 by 400 face, becomes 400 by 267, moved down
    // 66.5. As a portrait it becomes 267 by 400, moved right 66.5.
    if (film->portrait)
        a = 1.0f / a;
    if (*w / *h > a) {
        float fitted = roundf(*h * a);
        *x += (*w - fitted) * 0.5f;
        *w = fitted;
    } else {
        float fitted = roundf(*w / a);
        *y += (*h - fitted) * 0.5f;
        *h = fitted;
    }
}

static int draw_photograph(PhotoOuting *ctx, PhotoShot *shot, float x, float y, float w, float h, float opacity)
{
    if (ctx->film_active)
        fit_to_film(&ctx->film, &x, &y, &w, &h);
    // Tested after fitting, since rounding a thin rectangle can bring a side to 0.
    if (!(w > 0) || !(h > 0))
        return 0;
    float rect[4] = {x, y, w, h};
    // The passes run once; later frames only draw the kept texture until ctx->rendered is cleared.
    if (!ctx->rendered && !make_photograph(ctx, shot, rect))
        return 0;
    float at[4];
    photo_display_rect(shot, rect, at);
    uint8_t colour[4] = {255, 255, 255, (uint8_t)(opacity >= 1 ? 255 : (int)(opacity * 255))};
    video_set_clip_rect(x, y, w, h);
    video_draw_quad(ctx->photo_texture, at[0], at[1], at[2], at[3], 0, 1, 1, 0, colour);
    // Puts the clip back to the whole virtual screen, so widgets drawn next are not cut to this
    // face.
    video_set_clip_rect(0, 0, 640, 480);
    if (shot->save_request) {
        // Cleared before saving, so a failed save is reported once and not tried again every
        // frame.
        shot->save_request = 0;
        int ok = photo_save_png(ctx);
        ctx->save_failed = !ok;
        if (!ok)
            fprintf(stderr, "Photo Outing: PNG save failed\n");
    }
    return 1;
}

int photo_face_hook(void *user, UiWidget *widget, float x, float y, float w, float h, float opacity)
{
    PhotoOuting *ctx = (PhotoOuting *)user;
    PhotoShot *shot = photo_current_shot(ctx);
    // The negated tests also turn away NaN sizes and opacity. An inactive shot or an unknown kind
    // returns 0, as a failed drawing does.
    if (!shot || !widget || !widget->kind || !(opacity > 0) || !(w > 0) || !(h > 0) || !shot->active)
        return 0;
    if (strcmp(widget->kind, "PhotoMapWindow") == 0)
        return draw_map(ctx, shot, widget, x, y, w, h);
    if (strcmp(widget->kind, "PhotoViewFace") == 0)
        return draw_live(ctx, shot, x, y, w, h);
    if (strcmp(widget->kind, "PhotoRenderFace") == 0)
        return draw_photograph(ctx, shot, x, y, w, h, opacity);
    return 0;
}
