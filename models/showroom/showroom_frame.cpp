/*
 * showroom_frame.cpp: one frame of the showroom. It keeps the request in
 * step with the car it is given, swaps a finished car in and fades it in,
 * turns the turntable, runs the studio light clock, prepares the studio
 * pictures, picks the reflection source and the shadow method, and draws
 * through the GPU studio passes, the CarFace passes or the software
 * frame. The shop wrapper adds the wheel and wing shops' cross-fade.
 *
 * Every integration clamps the step to 0.05 s, so a long stall never
 * jumps the turntable, the fade, the drop or the light clock by more than
 * three 1/60 s steps.
 */
#include "models/showroom/showroom_local.h"

#include "platform/host/host.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const float kStepLimit = 0.05f;
// One tick is both the turntable's longest sub-step and the unit that the drop decay counts in.
static const float kTick = 1.0f / 60.0f;
/* The drop-in of a new car starts 8.5 m away and shrinks by 0.975 a tick. */
static const float kDropStart = 8.5f;
// Sixty ticks leave about 0.22 of the distance, so 8.5 m shrinks to roughly 1.9 m in one second.
static const float kDropDecay = 0.975f;
/* The plain backdrop's lights stand still at this time. */
static const float kPlainLightTime = 1.5f;
/* The shop pictures cross-fade over this many seconds. */
static const float kShopFade = 0.12f;

// A negative, zero or NaN dt fails the first comparison and gives 0, so the clocks hold still
// instead of running back.
static float clamp_step(float dt)
{
    return dt > 0 ? (dt < kStepLimit ? dt : kStepLimit) : 0.0f;
}

// Compares at most 95 characters, which is what the 96-byte code buffers hold beside their
// terminator, so a longer label still matches its cut copy. A null car matches nothing.
static int same_code(const CarModel *car, const char *code)
{
    return car && strncmp(car->label, code, SHOWROOM_CODE_SIZE - 1) == 0;
}

// Starts the drop and turns the table back to 0 only when the label differs from the last one
// noted. A rebuilt car with the same label therefore keeps its angle and does not drop in again.
void showroom_note_shown_car(Showroom *s)
{
    if (!s->shown_car || strncmp(s->shown_car->label, s->noted_code, SHOWROOM_CODE_SIZE - 1) == 0)
        return;
    snprintf(s->noted_code, sizeof s->noted_code, "%s", s->shown_car->label);
    s->drop = kDropStart;
    s->turntable_angle = 0;
}

// With a valid grab of a visible car, the two textures trade places: the last picture becomes the
// one to fade out, and the older texture becomes the target of the next grab. Without one, and
// with no fade under way, the car is hidden, so that update_request brings it back with a fresh
// fade-in once the request is settled.
void showroom_arm_shop_fade(Showroom *s)
{
    if (s->shop_grab_valid && s->car_shown) {
        VideoTexture *t = s->shop_grab;
        s->shop_grab = s->shop_grab_prev;
        s->shop_grab_prev = t;
        s->shop_time = 0;
        s->shop_grab_valid = 0;
        s->shop_state = SHOWROOM_SHOP_ARMED;
    } else if (s->shop_state == SHOWROOM_SHOP_IDLE) {
        s->car_shown = 0;
    }
}

static void snapshot_frame(Showroom *s)
{
    // Rows are packed at the current screen width, not at the maximum width the arrays are sized
    // for.
    memcpy(s->snapshot_rgba, s->frame_rgba, (size_t)s->screen_width * SHOWROOM_HEIGHT * 4);
}

/* Steps 2 to 4 under the lock; 1 when the request is settled. */
static int update_request(Showroom *s, const char *code)
{
    // Taken over first, because showroom_draw asks whether the studio is ready within the same
    // locked stretch.
    showroom_take_assets(s);
    if (strncmp(code, s->car_code, SHOWROOM_CODE_SIZE - 1) != 0)
        showroom_request_code(s, code, 0);
    // Only a car built for the newest request may move in, so a build overtaken by a later request
    // is not shown. The swap also waits while retired_car is still occupied.
    if (s->finished_gen == s->request_gen && s->next_car && !s->retired_car) {
        // Must be worked out before the swap, which changes shown_car. A visible car replaced by
        // one with the same label keeps its fade value and does not fade in again.
        int same = s->shown_car && s->car_shown && strcmp(s->shown_car->label, s->next_car->label) == 0;
        showroom_swap_cars(s);
        snapshot_frame(s);
        if (!same)
            s->car_fade = 0;
        s->car_shown = same_code(s->shown_car, s->car_code);
        showroom_note_shown_car(s);
    }
    int settled = s->finished_gen == s->request_gen && s->request_gen == s->shown_gen;
    // Brings back a car that was hidden without a new build, as showroom_arm_shop_fade does, and
    // fades it in from 0.
    if (!s->car_shown && settled && same_code(s->shown_car, s->car_code)) {
        s->car_shown = 1;
        s->car_fade = 0;
        showroom_note_shown_car(s);
        snapshot_frame(s);
    }
    return settled;
}

/* Step 5 after the lock: the room images and the environment maps. */
static void prepare_studio(Showroom *s, int env_count)
{
    // State 0 means not tried yet. A failed attempt leaves -1, so it is not repeated every frame.
    if (s->room_images_state == 0 && !s->plain_backdrop)
        showroom_render_room(s);
    if (env_count != SHOWROOM_LEVELS)
        return;
    int size = render_reflection_face_size();
    if (size != s->reflection_size) {
        // The reflection source names the atlas texture, so it is detached before the atlas is
        // freed. Freeing the maps sets env_maps_state back to 0, which makes the build below run
        // again at the new size.
        render_set_reflection_source(0, 0, 0);
        render_free_env_atlas(s->env_atlas);
        s->env_atlas = nullptr;
        s->env_atlas_active = 0;
        showroom_free_env_maps(s);
        s->reflection_size = size;
        fprintf(stderr, "studio reflections: map=%d\n", size);
    }
    if (s->env_maps_state == 0)
        showroom_build_env_maps(s);
}

static void advance_clocks(Showroom *s, float dt)
{
    float step = clamp_step(dt);
    if (s->plain_backdrop) {
        // The variable pins the light clock to a fixed time in plain-backdrop mode; text that
        // parses to infinity or NaN gives 0.
        const char *text = getenv("KIVO_STUDIO_LIGHT");
        s->light_clock = text ? strtof(text, nullptr) : kPlainLightTime;
        if (!isfinite(s->light_clock))
            s->light_clock = 0;
    } else if (s->car_shown && s->light_restart) {
        // The restart request is held until a car is visible, so the light sequence begins
        // together with the car.
        s->light_restart = 0;
        s->light_clock = 0;
    } else {
        s->light_clock += step;
    }
    // The speed settles at 80 / 4 = 20 degrees per second; from rest the first full tick gives 80
    // / 60 = 1.33. Splitting the step into ticks keeps the run-up nearly the same at low frame
    // rates. The last factor is pi / 180.
    for (float left = step; left > 0; left -= kTick) {
        float tick = left < kTick ? left : kTick;
        s->turntable_speed += (80 - 4 * s->turntable_speed) * tick;
        s->turntable_angle += s->turntable_speed * tick * 0.01745329f;
    }
    // A full fade takes 0.4 s; at the longest step of 0.05 s it advances 0.125 a frame, thus eight
    // frames.
    s->car_fade = fminf(1.0f, s->car_fade + 2.5f * step);
    // The exponent counts ticks, so one step of 1/30 s shrinks the drop as much as two of 1/60 s.
    // A camera set from outside, or a studio that is not ready with no face given, puts the car in
    // place at once.
    if (s->camera_set)
        s->drop = 0;
    else if (showroom_studio_ready(s) || s->face)
        s->drop *= powf(kDropDecay, 60 * step);
    else
        s->drop = 0;
}

/* Step 12: what reflective batches show this frame. */
static void pick_reflection(Showroom *s, float lt)
{
    s->env_atlas_active = 0;
    // The loader's textures are read only after assets_seen is set, since until then they are not
    // the main thread's to read. The first one is the fallback when no blend can be made.
    const AssetTexture *env0 = s->assets_seen && s->env_texture_count > 0 ? s->env_textures : nullptr;
    s->env_source = env0;
    if (s->face)
        return;
    const AssetMotion *motion = showroom_light_motion(s);
    if (s->reflection_size != 128 && s->gpu && render_use_gpu_reflections() && s->env_maps_state == 1 && motion) {
        if (!s->env_atlas) {
            const uint8_t *images[4] = {s->env_maps[0], s->env_maps[1], s->env_maps[2], s->env_maps[3]};
            s->env_atlas = render_create_env_blend(s->reflection_size, s->reflection_size, images);
        }
        // If the atlas could not be created, control falls through to the composite made on the
        // CPU, and creation is tried again next frame.
        if (s->env_atlas) {
            float w[4];
            showroom_light_weights(motion, lt, w);
            render_env_blend(s->env_atlas, w);
            s->env_atlas_active = 1;
            return;
        }
    }
    const AssetTexture *composite = showroom_compose_env(s, lt);
    if (composite) {
        // The composite keeps the same address while its pixels are rewritten each frame, so a
        // comparison of pointers could not notice the change.
        render_invalidate_environment();
        s->env_source = composite;
    }
}

static void update_colour_label(Showroom *s)
{
    const CarModel *car = s->shown_car;
    if (!car)
        return;
    // Index 2 of 8 colours is shown as (3/8); an index outside the table leaves the name empty.
    int32_t i = car->colour_index;
    const char *name = i >= 0 && (uint32_t)i < car->colour_count ? car->colours[i].name : "";
    snprintf(s->colour_label, sizeof s->colour_label, "%s  (%d/%d)", name, (int)i + 1, (int)car->colour_count);
}

// Holds the lock only while the request is settled and the studio state is read, so the loader is
// not held up by drawing. The clocks advance before the fade weight, light time and reflections
// are derived, so all of them belong to the same moment. Returns 1 once the requested car is
// settled, visible and fully faded in.
int showroom_draw(Showroom *s, const char *code, float dt)
{
    if (!s || !code)
        return 0;
    uint64_t t0 = plat_now_ns();
    showroom_lock(s);
    int settled = update_request(s, code);
    int studio = showroom_studio_ready(s);
    int env_count = studio ? s->env_count : 0;
    showroom_unlock(s);
    if (studio)
        prepare_studio(s, env_count);
    advance_clocks(s, dt);
    // Smoothstep of the fade: 0.25 gives 0.156, 0.5 gives 0.5, and the slope is 0 at both ends.
    float w = (3 - 2 * s->car_fade) * s->car_fade * s->car_fade;
    float lt = showroom_light_time(s);
    if (s->face)
        s->studio_lights = s->face->lights;
    else if (studio)
        showroom_eval_lights(s, lt);
    else
        s->studio_lights.light_count = 0;
    pick_reflection(s, lt);
    // The same variable switches off the renderer's ground shadow in draw_ground_shadow, so the
    // car does not get both kinds. A null body stands for a frame in which nothing casts.
    if (!s->gpu || getenv("KIVO_SHADOW_CPU")) {
        int cast = s->car_shown && s->shown_car && studio && !s->face;
        showroom_cpu_shadow(s, cast ? s->shown_car->body : nullptr, showroom_car_heading(s), lt);
    } else {
        s->shadow_ready = 0;
    }
    int gpu = s->gpu && render_init_main_program();
    if (!s->face) {
        if (gpu)
            showroom_draw_studio_gpu(s);
        else
            showroom_software_frame(s, w);
    } else if (gpu) {
        showroom_draw_face(s);
    }
    update_colour_label(s);
    uint64_t spent = plat_now_ns() - t0;
    s->frames++;
    s->total_ns += spent;
    if (spent > s->max_ns)
        s->max_ns = spent;
    s->last_drawn = s->car_shown && same_code(s->shown_car, code) && settled && s->car_fade >= 1;
    return s->last_drawn;
}

static int same_rect(const float a[4], const float b[4])
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

int showroom_draw_shop(Showroom *s, const char *code, float dt, const ShowroomFaceView *face)
{
    if (!s || !face || !code)
        return 0;
    const char *root = face->root_name ? face->root_name : "";
    int shop = s->gpu && (strcmp(root, "WheelShopRoot") == 0 || strcmp(root, "WingShopRoot") == 0);
    // Compared before showroom_draw runs, because that call can take on the new code. Any view
    // that is not a GPU shop counts as changed, which drops old grabs.
    int changed = !shop || strncmp(code, s->car_code, SHOWROOM_CODE_SIZE - 1) != 0 ||
                  !same_rect(face->rect, s->shop_rect) || strncmp(root, s->shop_root, SHOWROOM_ROOT_SIZE - 1) != 0;
    if (changed) {
        s->shop_grab_valid = 0;
        s->shop_state = SHOWROOM_SHOP_IDLE;
        memcpy(s->shop_rect, face->rect, sizeof s->shop_rect);
        snprintf(s->shop_root, sizeof s->shop_root, "%s", root);
    }
    // The view belongs to the caller, so the pointer is cleared again on both ways out.
    s->face = face;
    int result = showroom_draw(s, code, dt);
    if (changed && !shop) {
        s->face = nullptr;
        return result;
    }
    const float *r = face->rect;
    if (s->car_shown) {
        if (s->shop_state != SHOWROOM_SHOP_IDLE && s->shop_grab_prev) {
            // While armed, the old picture stays opaque. While fading, 0.06 s of the 0.12 s gives
            // g = 0.5 and an alpha of 0.5. The time advances after the quad is drawn, so the
            // picture at alpha 0 comes before the return to idle.
            float g = s->shop_state == SHOWROOM_SHOP_ARMED ? 0 : fminf(1.0f, s->shop_time / kShopFade);
            static const uint8_t white[4] = {255, 255, 255, 255};
            video_draw_quad_alpha(s->shop_grab_prev, r[0], r[1], r[2], r[3], 0, 1, 1, 0, white,
                                  1 - (3 - 2 * g) * g * g);
            if (s->shop_state == SHOWROOM_SHOP_FADING) {
                s->shop_time += clamp_step(dt);
                if (g >= 1)
                    s->shop_state = SHOWROOM_SHOP_IDLE;
            }
        }
        // Grabbed after the overlay, so a fade armed halfway through another starts from the
        // mixture that was on the screen.
        s->shop_grab = video_grab_region(s->shop_grab, r[0], r[1], r[2], r[3]);
        s->shop_grab_valid = s->shop_grab != nullptr;
    }
    s->face = nullptr;
    return result;
}
