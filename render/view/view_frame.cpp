/*
 * view_frame.cpp: one frame of the race view. The order of the passes is
 * fixed here: backdrop, reflections, lamp and sun shadows, sky, course,
 * sheen, driving line, gadgets, strike, cars, after-fire, particles, post
 * view.
 * Every course and car draw is one model draw with a copy of the frame's
 * template record with a few fields changed.
 */
#include "render/view/view_local.h"

#include "platform/host/host.h"

#include <fenv.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// The backdrop texture is built once at this size and stretched over whatever rectangle the view
// uses. VIEW_FAR replaces a camera far plane that does not lie beyond the near one.
const int BACKDROP_W = 640, BACKDROP_H = 448;
const float VIEW_FAR = 20000.0f;
const float FOCAL_FULL = 320.0f, FOCAL_RACE = 298.666656f;
const float TURN_HALF = 3.1415927f;
// A quad record is 24 four-byte words, hence 96 bytes. PARTICLE_QUADS sizes both static buffers
// below, and the emitter pass borrows the first 128 records of the same memory.
enum { SWITCH_CACHE = 16, EMITTER_QUADS = 128, PARTICLE_QUADS = 768, QUAD_BYTES = 96, EXTRA_CAR_SLOT = 6 };
enum { PROFILE_TRACK = 0, PROFILE_CARS = 1, PROFILE_GADGETS = 5 };

/* The frame's process-wide state (main thread only). */
struct FrameGlobals {
    // Slot whose car the view belongs to. The mirror and split draws set it and put it back to 0,
    // because view_draw_full and the other plain draws rely on finding 0 here.
    int focus_slot;
    int split_screen;
    int stat_slots, stat_cars, stat_extra_cars;
    // Borrowed pointer, cleared before the cars are drawn and again at the end of the frame, so
    // lights set for one frame are not seen by the next.
    const SceneLights *car_lights;
    struct {
        // Held and compared as a pointer, so a name must outlive the frame; string literals do.
        const char *name;
        int on;
    } switches[SWITCH_CACHE];
    int switch_count;
} g;

/* Quads of the particle passes, kept between frames. */
uint8_t quad_records[PARTICLE_QUADS * QUAD_BYTES];
// Each quad takes four corners of nine floats, 36 in all, so quad i starts at float 36 * i.
float quad_corners[PARTICLE_QUADS * 4 * 9];

// A zero vector is left as it is, which avoids a division by zero but means the result is not
// always of unit length.
void normalise(float v[3])
{
    float d = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (d > 0.0f)
        for (int k = 0; k < 3; k++)
            v[k] /= d;
}

// The output is written while the inputs are still being read, so out must not be the same array
// as a or b.
void cross(const float a[3], const float b[3], float out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

float dot(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Slot 0 is the player and slot n is field_slots[n - 1]. There is no range check, so callers keep
// slot between 0 and VIEW_SLOT_COUNT - 1.
CarSlotPose *slot_pose(RaceView *view, int slot)
{
    return slot == 0 ? &view->player : &view->field_slots[slot - 1];
}

int hidden_focus(const RaceView *view, int slot)
{
    return view->hidden && slot == g.focus_slot;
}

void draw_backdrop(RaceView *view, float x, float y, float w, float h)
{
    // Built on the first draw and kept on the view. If the allocation fails the handle stays null
    // and the next frame tries again.
    if (!view->backdrop) {
        uint8_t *rgba = (uint8_t *)malloc((size_t)BACKDROP_W * BACKDROP_H * 4);
        if (rgba) {
            for (int i = 0; i < BACKDROP_H; i++) {
                float m = (float)i / (float)BACKDROP_H;
                // The gradient darkens downwards. Row 0 is 150, 175, 200; row 224 has m = 0.5 and
                // gives 130, 152, 175 after truncation.
                uint8_t row[4] = {(uint8_t)(150.0f - 40.0f * m), (uint8_t)(175.0f - 45.0f * m),
                                  (uint8_t)(200.0f - 50.0f * m), 255};
                for (int x0 = 0; x0 < BACKDROP_W; x0++)
                    memcpy(rgba + ((size_t)i * BACKDROP_W + x0) * 4, row, 4);
            }
            view->backdrop = video_create_texture(BACKDROP_W, BACKDROP_H, rgba);
            free(rgba);
        }
    }
    const uint8_t white[4] = {255, 255, 255, 255};
    video_draw_quad(view->backdrop, x, y, w, h, 0, 0, 1, 1, white);
}

// Builds the record that every model draw of the frame copies. The memset matters: fields not set
// here, such as focal_y, pos, fade and group_list, must read as zero until a later step fills
// them.
void fill_template(const RaceView *view, const float eye[3], const float target[3], int full_frame, ModelDraw *t)
{
    const CourseScene *s = view->scene;
    memset(t, 0, sizeof *t);
    t->rot[0] = t->rot[4] = t->rot[8] = 1.0f;
    memcpy(t->cam, eye, sizeof t->cam);
    for (int k = 0; k < 3; k++)
        t->forward[k] = target[k] - eye[k];
    normalise(t->forward);
    // The right vector is kept horizontal, so this camera never rolls. Forward (0, 0, 1) gives
    // right (-1, 0, 0) and then up (0, 1, 0). A forward that points straight up or down leaves
    // right and up at zero.
    float right[3] = {-t->forward[2], 0.0f, t->forward[0]};
    normalise(right);
    memcpy(t->right, right, sizeof right);
    cross(t->right, t->forward, t->up);
    t->focal_x = view->orbit_focal;
    t->unlit = 1;
    t->color_scale = 2.0f;
    memcpy(t->jitter, view->projection_jitter, sizeof t->jitter);
    t->flip_winding = view->mirror;
    t->modern = 1;
    t->fog_on = view_env_switch("KIVO_NO_FOG") ? 0 : s->fog_on;
    t->fog_start = s->fog_start;
    t->fog_floor = s->fog_floor;
    memcpy(t->fog_color, s->fog_colour, sizeof t->fog_color);
    if (!full_frame && view->colour_grade_on) {
        /* the grade's six words as they are: three colour, three grade */
        static_assert(sizeof(ViewColourGrade) == sizeof t->grade_rgb + sizeof t->grade, "six grade words");
        // The first copy takes the three colour words and the second continues from the byte where
        // it stopped, so the order of the words in ViewColourGrade matters.
        memcpy(t->grade_rgb, &view->colour_grade, sizeof t->grade_rgb);
        memcpy(t->grade, (const uint8_t *)&view->colour_grade + sizeof t->grade_rgb, sizeof t->grade);
    }
}

// Replaces the default camera when one has been set. It must run after fill_template, which would
// overwrite it, and before set_sun, which projects the sun with these axes and focal lengths.
void apply_camera_override(const RaceView *view, int full_frame, ModelDraw *t)
{
    if (!view->camera_set)
        return;
    memcpy(t->cam, view->camera_eye, sizeof t->cam);
    memcpy(t->right, &view->camera_basis[0], sizeof t->right);
    memcpy(t->up, &view->camera_basis[3], sizeof t->up);
    // The third row of the camera basis points backwards, so it is negated to give the forward
    // vector.
    for (int k = 0; k < 3; k++)
        t->forward[k] = -view->camera_basis[6 + k];
    // The given focal values are factors of a half extent. A camera_focal_x of 1.5 becomes 480 in
    // a full frame and 448 in a race view.
    t->focal_x = (full_frame ? FOCAL_FULL : FOCAL_RACE) * view->camera_focal_x;
    t->focal_y = view->camera_focal_y * 224.0f;
    t->near = view->camera_near;
    t->far = view->camera_far > view->camera_near ? view->camera_far : VIEW_FAR;
}

// Publishes the sun's screen position to the video layer and fills the template's sky and sun
// fields. On a night course without the night sky the template keeps its zeros, and the screen sun
// is switched off.
void set_sun(RaceView *view, ModelDraw *t)
{
    const CourseScene *s = view->scene;
    int daylight = render_get_daylight(), modern = render_get_modern_lighting(), night_sky = render_get_night_sky();
    int night = s->night_mode != 0;
    if (!daylight || (night && !night_sky))
        video_set_sun(0, 0, 0, s->fog_colour);
    // Modern lighting alone is enough to go on in daytime, even with daylight off. In that case
    // the sun cleared above is set again at the end, unless this is a mirror.
    if (!((daylight || modern) && (!night || night_sky)))
        return;
    float sun[3];
    // The first course light gives the direction when there is one. Otherwise the scene's sun
    // vector is used, negated to match the direction convention of the lights.
    if (s->course_lights.light_count > 0)
        memcpy(sun, s->course_lights.directions[0], sizeof sun);
    else
        for (int k = 0; k < 3; k++)
            sun[k] = -s->sun_vector[k];
    // This call works on sky_state, and the template fields below are copied from it, so it has to
    // come first.
    view_sun_light(&view->sky_state, sun, s->night_mode);
    t->daylight = modern ? 1 : 0;
    t->authored_environment = 1;
    t->sky_seconds = (float)view->clock;
    if (s->night_mode) {
        // Smooth step on the height of the sun. A height of -0.12 or less gives full night, 1;
        // -0.02 gives k = 0.5 and a night of 0.5; 0.08 or more gives 0.
        float k = (sun[1] + 0.12f) / 0.2f;
        k = k < 0.0f ? 0.0f : (k > 1.0f ? 1.0f : k);
        t->authored_night = 1.0f - k * k * (3.0f - 2.0f * k);
    }
    memcpy(t->sun_direction, view->sky_state.direction, sizeof t->sun_direction);
    memcpy(t->sun_color, view->sky_state.sun_colour, sizeof t->sun_color);
    memcpy(t->sky_color, view->sky_state.sky_colour, sizeof t->sky_color);
    memcpy(t->haze_color, view->sky_state.haze_colour, sizeof t->haze_color);
    // m is how far the sun lies along the view direction. When it is not clearly positive the
    // position stays at the centre, which avoids dividing by a tiny or negative depth, and the
    // strength passed below is 0.
    float m = dot(sun, t->forward), sx = 0.5f, sy = 0.5f;
    if (m > 0.001f) {
        // A focal_y of zero means that no separate vertical focal length was set, so the
        // horizontal one serves for both.
        float fy = t->focal_y > 0.0f ? t->focal_y : t->focal_x;
        sx = dot(sun, t->right) * t->focal_x / 640.0f / m * video_aspect_factor() + 0.5f;
        sy = dot(sun, t->up) * fy / 448.0f / m + 0.5f;
    }
    // A mirror leaves the video layer's sun alone, so drawing it does not replace the main view's.
    // In split screen the sun is sent with strength 0.
    if (!view->mirror)
        video_set_sun(sx, sy, (!g.split_screen && m > 0.001f) ? 1.0f : 0.0f, view->sky_state.sun_colour);
}

void draw_sky_and_course(RaceView *view, const ModelDraw *t, int scenery_only)
{
    const CourseScene *s = view->scene;
    int daylight = render_get_daylight(), night_sky = render_get_night_sky();
    if (view->course_models[1]) {
        ModelDraw sky = *t;
        // The sky is drawn from the origin, so it turns with the camera but never comes closer.
        // Clearing depth afterwards lets the whole course cover it, whatever the sky's own depths
        // were.
        memset(sky.cam, 0, sizeof sky.cam);
        sky.near = 0.01f;
        sky.fog_on = 0;
        sky.daylight = (daylight && (!s->night_mode || night_sky)) ? 2 : 0;
        render_draw_model(view->course_models[1], &sky);
        render_clear_depth();
    }
    if (view->course_models[3])
        render_draw_model(view->course_models[3], t);
    if (view->course_models[0]) {
        ModelDraw world = *t;
        // The mirror, split screen and the normal view each have their own vision list. The lookup
        // uses the camera position, so it must see the final camera, override included.
        int list = view->mirror ? 1 : (g.split_screen ? 2 : 0);
        world.group_list = asset_vision_lookup(&s->vision_lists[list], t->cam[0], t->cam[1], t->cam[2], NULL);
        // The receiver set here stays in force for later draws until view_draw_ex clears it after
        // the 3D pass.
        if (!scenery_only)
            render_set_shadow_receiver(view->shadow_ready ? view->shadow_map : NULL);
        render_draw_model(view->course_models[0], &world);
    }
    if (view->course_models[4] && s->sheen_face_size > 0 && !view_env_switch("KIVO_NO_SHEEN")) {
        // The order matters: alpha goes to zero, the sheen model is drawn over the course, and
        // only if render_begin_sheen succeeds are the models of the sheen view drawn and the
        // result finished.
        render_clear_alpha(0.0f);
        ModelDraw sheen = *t;
        sheen.fog_on = 0;
        sheen.daylight = 0;
        render_draw_model(view->course_models[4], &sheen);
        if (render_begin_sheen((int)s->sheen_face_size)) {
            ModelDraw pass = *t;
            pass.color_scale = 1.0f;
            pass.daylight = 0;
            if (view->course_models[6]) {
                ModelDraw sky = pass;
                memset(sky.cam, 0, sizeof sky.cam);
                sky.near = 0.01f;
                sky.fog_on = 0;
                render_draw_model(view->course_models[6], &sky);
                render_clear_depth();
            }
            pass.fog_on = s->sheen_on;
            // The two sheen words hold float bits, so they are copied as bytes; an assignment
            // could convert their value instead.
            memcpy(&pass.fog_start, &s->sheen_words[0], sizeof pass.fog_start);
            memcpy(&pass.fog_floor, &s->sheen_words[1], sizeof pass.fog_floor);
            memcpy(pass.fog_color, s->sheen_levels, sizeof pass.fog_color);
            if (view->course_models[5])
                render_draw_model(view->course_models[5], &pass);
            render_finish_sheen(s->sheen_colour, (int)s->sheen_mode, 0);
        }
    }
}

/* The authored best line when there is one, else the assist ribbon. */
void draw_driving_line(RaceView *view, const ModelDraw *t)
{
    GpuModel *line = view->best_line_model ? view->best_line_model : view->assist_model;
    if (!line)
        return;
    ModelDraw d = *t;
    d.unlit = 1;
    d.color_scale = 0.0f;
    d.group_list = NULL;
    render_draw_model(line, &d);
}

void draw_gadget(RaceView *view, const CourseGadget *gadget, const ModelDraw *t)
{
    const CourseScene *s = view->scene;
    int32_t kind = gadget->def_index;
    // The checks run from left to right: the index is proved in range before the model table is
    // read. A gadget that is inactive or in the dark half of its blink draws neither body nor
    // shadow.
    if (kind < 0 || (uint32_t)kind >= view->gadget_model_count || !view->gadget_models[kind] ||
        !view_blink_on(gadget))
        return;
    ModelDraw d = *t;
    memcpy(d.rot, gadget->rot, sizeof d.rot);
    memcpy(d.pos, gadget->pos, sizeof d.pos);
    d.unlit = 0;
    d.color_scale = 0.0f;
    ModelDraw shadow;
    // view_gadget_shadow comes last in the condition because it fills the shadow record, which is
    // otherwise uninitialised and must not be drawn.
    if (view->gadget_shadow_models && view->gadget_shadow_models[kind] &&
        !view_env_switch("KIVO_TEST_HIDE_GADGET_SHADOWS") && view_gadget_shadow(s, gadget, &d, &shadow))
        render_draw_model(view->gadget_shadow_models[kind], &shadow);
    SceneLights lights;
    view_scale_lights(&s->course_lights, s->shade_factors, gadget->shade_a, gadget->shade_b, &lights);
    render_draw_model_lit(view->gadget_models[kind], &d, &lights);
}

// Bounds are checked for each entry, so a section that runs partly outside the list still draws
// its valid part. With first = -1 and size = 3, instances 0 and 1 are drawn.
void draw_gadget_section(RaceView *view, int section, const ModelDraw *t)
{
    const CourseGadgetList *list = &view->scene->gadgets->list;
    int32_t first = list->section_first[section], size = list->section_size[section];
    for (int32_t i = 0; i < size; i++)
        if (first + i >= 0 && first + i < list->instance_count)
            draw_gadget(view, &list->instances[first + i], t);
}

void draw_gadgets(RaceView *view, const ModelDraw *t)
{
    const CourseScene *s = view->scene;
    if (!view->gadget_models || !s->gadgets || view_env_switch("KIVO_TEST_HIDE_GADGETS"))
        return;
    const CourseGadgetList *list = &s->gadgets->list;
    if (!list->section_first || !list->section_size)
        return;
    // Section 0 is drawn for every set, and set n adds section n + 1. A gadget_set of -1 therefore
    // leaves just the common section.
    draw_gadget_section(view, 0, t);
    if (view->gadget_set >= 0 && view->gadget_set < list->section_count)
        draw_gadget_section(view, view->gadget_set + 1, t);
}

void draw_one_car(RaceView *view, int slot, const ModelDraw *d)
{
    CourseScene *s = view->scene;
    CarSlotPose *pose = slot_pose(view, slot);
    DriverSlot *driver = &s->drivers[slot];
    // The other slots reach this point only when shown, but slot 0 is drawn without that test, so
    // its shown flag is checked here.
    int detailed = slot == 0 ? (pose->shown && pose->has_body) : pose->has_body;
    view_draw_car(view, s, &view->car_gpu[slot], s->cars[slot], s->runway_grid, d, &view->slot_fx[slot], detailed,
                  pose->body, pose->has_wheels ? pose->wheels : NULL, pose->spin, pose->wheel_overlay,
                  slot == g.focus_slot ? 16 : 1, driver->steer_angle, (const PitCrew *)view->car_states[slot],
                  driver);
    // Counts draws rather than cars: a fading car is drawn in two passes and adds two.
    if (slot >= EXTRA_CAR_SLOT)
        g.stat_extra_cars++;
}

void draw_cars(RaceView *view, const ModelDraw *world)
{
    CourseScene *s = view->scene;
    // The player's car needs no pose of its own here, because view_draw_ex has already put its
    // basis, position and brake lamps in the world record.
    if (s->cars[0] && (g.focus_slot != 0 || !view->hidden)) {
        ModelDraw d = *world;
        draw_one_car(view, 0, &d);
    }
    for (int slot = 1; slot < VIEW_SLOT_COUNT; slot++) {
        CarSlotPose *pose = slot_pose(view, slot);
        if (!s->cars[slot] || !pose->shown || hidden_focus(view, slot))
            continue;
        ModelDraw d = *world;
        memcpy(d.rot, pose->basis, sizeof d.rot);
        memcpy(d.pos, pose->position, sizeof d.pos);
        d.lamps_on = s->drivers[slot].brake_lamps;
        d.fade = pose->opacity;
        // An opacity of 0 means that no fade is in progress, not that the car is invisible; it
        // gets one ordinary pass. Any value above 0 takes pass mode 1 and then pass mode 2 with
        // the same pose.
        if (pose->opacity > 0.0f) {
            d.pass_mode = 1;
            draw_one_car(view, slot, &d);
            d.pass_mode = 2;
            draw_one_car(view, slot, &d);
        } else {
            d.pass_mode = 0;
            draw_one_car(view, slot, &d);
        }
    }
}

void draw_afterfire(RaceView *view, const ModelDraw *world)
{
    CourseScene *s = view->scene;
    if (s->cars[0] && !hidden_focus(view, 0) && view->afterfire_on[0])
        view_draw_afterfire(view, s->cars[0], world, &view->afterfire[0][0][0], &view->slot_fx[0]);
    // Unlike the cars themselves, after-fire is left out altogether for a field car that is
    // fading.
    for (int slot = 1; slot < VIEW_SLOT_COUNT; slot++) {
        CarSlotPose *pose = slot_pose(view, slot);
        if (!s->cars[slot] || !pose->shown || hidden_focus(view, slot) || pose->opacity > 0.0f ||
            !view->afterfire_on[slot])
            continue;
        ModelDraw d = *world;
        memcpy(d.rot, pose->basis, sizeof d.rot);
        memcpy(d.pos, pose->position, sizeof d.pos);
        view_draw_afterfire(view, s->cars[slot], &d, &view->afterfire[slot][0][0], &view->slot_fx[slot]);
    }
}

/* The 96-byte quad records as the quad draw's corners {x, y, z, u, v, r,
 * g, b, a}; emitter quads carry their kind in the fourth word and are
 * opaque. */
void quad_corners_of(const uint8_t *q, int alpha_word, float out[36])
{
    // Words 0 to 11 are the four positions, 12 to 19 the four texture coordinates and 20 to 23 one
    // colour shared by all corners. Corner 2 takes its position from words 6 to 8 and its
    // coordinates from words 16 and 17.
    float f[24];
    memcpy(f, q, sizeof f);
    for (int c = 0; c < 4; c++) {
        float *o = out + 9 * c;
        o[0] = f[3 * c];
        o[1] = f[3 * c + 1];
        o[2] = f[3 * c + 2];
        o[3] = f[12 + 2 * c];
        o[4] = f[13 + 2 * c];
        o[5] = f[20];
        o[6] = f[21];
        o[7] = f[22];
        o[8] = alpha_word ? f[23] : 1.0f;
    }
}

// Asks the present hooks for camera-facing records and draws them. The rows handed over are right,
// up and backward, so the forward vector is negated. Both passes reuse the same static buffers, so
// the emitter quads must be drawn before the second hook call overwrites them.
void draw_particles(RaceView *view, const ModelDraw *t)
{
    const ViewPresentHooks *h = view_present_hooks();
    float rows[9];
    memcpy(rows, t->right, sizeof t->right);
    memcpy(rows + 3, t->up, sizeof t->up);
    for (int k = 0; k < 3; k++)
        rows[6 + k] = -t->forward[k];
    if (view->emitter_particles && h->envfx_emitter_quads) {
        int n = h->envfx_emitter_quads(h->user, view->emitter_particles, t->cam, rows, quad_records, EMITTER_QUADS);
        for (int i = 0; i < n && i < EMITTER_QUADS; i++) {
            const uint8_t *q = quad_records + (size_t)i * QUAD_BYTES;
            int32_t kind;
            // Byte 92 is the last word of the record. It holds an integer kind here, where the
            // other particle pass has its alpha, so it is copied as an integer and checked before
            // it indexes the textures.
            memcpy(&kind, q + 92, sizeof kind);
            if (kind < 0 || kind > 7 || !view->emitter_textures[kind])
                continue;
            quad_corners_of(q, 0, quad_corners);
            // Each emitter quad may need another texture, so they go out one at a time through the
            // first corner slot. The environment particles share one texture and are sent as a
            // batch.
            render_draw_quads(view->emitter_textures[kind], t, quad_corners, 1, 2);
        }
    }
    if (view->env_particles && view->particle_texture && h->envfx_particle_quads) {
        int n = h->envfx_particle_quads(h->user, view->env_particles, t->cam, rows, quad_records, PARTICLE_QUADS);
        n = n < PARTICLE_QUADS ? n : PARTICLE_QUADS;
        for (int i = 0; i < n; i++)
            quad_corners_of(quad_records + (size_t)i * QUAD_BYTES, 1, quad_corners + (size_t)i * 36);
        int kind = h->envfx_particle_kind ? h->envfx_particle_kind(h->user, view->env_particles) : 0;
        if (n > 0)
            render_draw_quads(view->particle_texture, t, quad_corners, n, kind == 72 ? 1 : 0);
    }
}

} // namespace

// Reports whether an environment variable exists; an empty value also counts as on. Names are
// matched by address, so equal text at another address merely takes a second entry. view_draw_ex
// empties the cache, so a change is picked up by the next frame. When the cache is full the answer
// still comes from getenv.
int view_env_switch(const char *name)
{
    for (int i = 0; i < g.switch_count; i++)
        if (g.switches[i].name == name)
            return g.switches[i].on;
    int on = getenv(name) != NULL;
    if (g.switch_count < SWITCH_CACHE) {
        g.switches[g.switch_count].name = name;
        g.switches[g.switch_count++].on = on;
    }
    return on;
}

// An inactive gadget is off and a timer of 0 is steadily on. Otherwise the step is roughly timer *
// timer / 540, truncated, and even steps are on. A timer of 20 gives step 0, on; 30 gives step 1,
// off. The square makes the blinking faster as the timer grows.
int view_blink_on(const CourseGadget *gadget)
{
    if (!gadget || gadget->active == 0)
        return 0;
    if (gadget->timer == 0)
        return 1;
    // Steps that fall on a whole number depend on the rounding. A timer of 90 would be exactly 15,
    // but rounding toward zero lands just below, giving step 14, which is on. The volatile values
    // keep the arithmetic inside the changed mode, and the caller's mode is restored before
    // returning.
    int mode = fegetround();
    fesetround(FE_TOWARDZERO);
    volatile float n = (float)gadget->timer * 0.016666666f;
    volatile float v = n * n * 6.6666667f;
    long step = (long)truncf(v);
    fesetround(mode);
    return (step % 2) == 0;
}

// Gives the camera and also the pose for the player's car: focus and basis become the world
// record's position and rotation. With a shown player the camera orbits the car; otherwise it
// orbits the start of the runway.
void view_default_camera(const RaceView *view, float focus[3], float basis[9], float eye[3], float target[3])
{
    float r = view->orbit_distance;
    if (view->player.shown) {
        const float *b = view->player.basis;
        // Heading is the negated third column of the basis, flattened to the ground. An identity
        // basis faces -z, so with no yaw the eye sits r towards +z and the target 2 towards -z. A
        // car pointing straight up or down falls back to heading +z.
        float a = -b[8], c = -b[2];
        float d = sqrtf(a * a + c * c), e = 1.0f, f = 0.0f;
        if (d >= 0.0001f) {
            e = a / d;
            f = c / d;
        }
        memcpy(focus, view->player.position, 3 * sizeof(float));
        memcpy(basis, b, 9 * sizeof(float));
        float angle = atan2f(f, e) + view->orbit_yaw;
        eye[0] = focus[0] - sinf(angle) * r;
        eye[1] = focus[1] + 2.2f;
        eye[2] = focus[2] - cosf(angle) * r;
        target[0] = focus[0] + 2.0f * f;
        target[1] = focus[1] + 0.8f;
        target[2] = focus[2] + 2.0f * e;
        return;
    }
    float p[4] = {0, 0, 0, 0};
    if (view->scene) {
        uint8_t point[16];
        // The point's floats are used as x, height, z and heading. Its height is ignored in favour
        // of orbit_height, and without a scene all four stay zero.
        asset_runway_point(&view->scene->runway, 0, point);
        memcpy(p, point, sizeof p);
    }
    float h = p[3], c = h + TURN_HALF;
    focus[0] = p[0];
    focus[1] = view->orbit_height;
    focus[2] = p[2];
    // The half turn in c makes this basis follow the same convention as a car's, where forward is
    // the negated third column. Heading 0 gives the diagonal -1, 1, -1 and a target towards +z.
    const float rows[9] = {cosf(c), 0, sinf(c), 0, 1, 0, -sinf(c), 0, cosf(c)};
    memcpy(basis, rows, sizeof rows);
    float angle = h + view->orbit_yaw;
    eye[0] = p[0] - sinf(angle) * r;
    eye[1] = view->orbit_height + 2.2f;
    eye[2] = p[2] - cosf(angle) * r;
    target[0] = p[0] + 2.0f * sinf(h);
    target[1] = view->orbit_height + 0.8f;
    target[2] = p[2] + 2.0f * cosf(h);
}

void view_count_car_draw(void)
{
    g.stat_cars++;
}

// Only the pointer is kept, so the lights must stay alive until it is replaced or cleared.
void view_set_current_car_lights(const SceneLights *lights)
{
    g.car_lights = lights;
}

const SceneLights *view_current_car_lights(void)
{
    return g.car_lights;
}

int view_stat_slots(void)
{
    return g.stat_slots;
}

int view_stat_cars_drawn(void)
{
    return g.stat_cars;
}

int view_stat_extra_cars_drawn(void)
{
    return g.stat_extra_cars;
}

// Shared body of all the draw entry points; focus_slot, split_screen, hidden and mirror must be
// set beforehand. It returns 1 when the scene has a car in slot 0, even if that car is hidden or
// the frame is scenery only, and 0 when there is no view, scene or GPU program.
int view_draw_ex(RaceView *view, int scenery_only, int full_frame, int clipped, float x, float y, float w, float h)
{
    uint64_t t0 = plat_now_ns();
    // Reset before the view is checked, so a failed draw does not leave the previous frame's car
    // counts behind.
    g.stat_cars = g.stat_extra_cars = 0;
    g.switch_count = 0;
    if (!view) {
        g.stat_slots = 0;
        return 0;
    }
    g.stat_slots = view->field_count + 1;
    CourseScene *s = view->scene;
    if (!s)
        return 0;
    if (!scenery_only && view->strike_active)
        view_prepare_strike_meshes(view);
    if (!render_init_main_program()) {
        // The counter on the view limits this message to the first failure instead of one per
        // frame.
        if (view->gpu_warnings++ == 0)
            fprintf(stderr, "race view: needs the GPU renderer\n");
        return 0;
    }
    // Waiting driver poses are applied before any pass draws the cars. A slot that is hidden or
    // not shown keeps its pending flag and is handled in the first frame that draws it.
    for (int slot = 0; !scenery_only && slot < VIEW_SLOT_COUNT; slot++) {
        if (hidden_focus(view, slot) || (slot != 0 && !slot_pose(view, slot)->shown))
            continue;
        DriverSlot *d = &s->drivers[slot];
        if (d->pending) {
            view_apply_driver_pose(view, slot, d->seat);
            d->pending = 0;
        }
    }
    draw_backdrop(view, x, y, w, h);

    float focus[3], basis[9], eye[3], target[3];
    view_default_camera(view, focus, basis, eye, target);
    view_set_car_lamp_lights(view, focus, basis, scenery_only);
    ModelDraw t;
    fill_template(view, eye, target, full_frame, &t);
    apply_camera_override(view, full_frame, &t);
    set_sun(view, &t);
    // Copied after set_sun so that the cars get the same camera, fog and sun as the course, but
    // with the player's pose and lighting switched on.
    ModelDraw world = t;
    memcpy(world.rot, basis, sizeof world.rot);
    memcpy(world.pos, focus, sizeof world.pos);
    world.unlit = 0;
    world.color_scale = 0.0f;
    if (!scenery_only)
        view_draw_reflections(view, focus, &t);
    // Cleared every frame, so a scenery frame does not pick up an older shadow map. The receiver
    // is also removed while the shadow passes are drawn.
    view->shadow_ready = 0;
    render_set_shadow_receiver(NULL);
    if (!scenery_only) {
        video_vulkan_mark_pass("shadow");
        view_draw_lamp_shadows(view, &world);
        view_draw_shadow_pass(view, &world, g.focus_slot);
        video_vulkan_mark_pass("shadow_end");
    }

    video_vulkan_mark_pass("track");
    int gpu_reflections = view->reflection_atlas && view->reflection_ready && render_use_gpu_reflections();
    const AssetTexture *environment = NULL;
    // Without GPU reflections the cars' environment is the finished reflection image, else the
    // scene's first car texture, else none.
    if (!gpu_reflections)
        environment = view->reflection_ready ? &view->reflection_image
                      : s->car_env_texture_count >= 1 ? &s->car_env_textures[0] : NULL;
    if (clipped)
        render_begin_3d_clipped(x, y, w, h, environment);
    else
        render_begin_3d(x, y, w, h, environment);
    if (gpu_reflections)
        render_set_reflection_source(
            video_texture_name((const VideoTexture *)render_first_member(view->reflection_atlas)),
            view->reflection_face, view->reflection_face);
    draw_sky_and_course(view, &t, scenery_only);
    draw_driving_line(view, &t);
    uint64_t t_gadgets = plat_now_ns();
    draw_gadgets(view, &t);
    video_profile_add(PROFILE_GADGETS, plat_now_ns() - t_gadgets);
    // Track time is added in two parts, up to the gadgets here and after the cars at the end, so
    // that gadgets and cars are counted under their own entries.
    video_profile_add(PROFILE_TRACK, t_gadgets - t0);
    g.car_lights = NULL;
    world.lamps_on = s->drivers[0].brake_lamps;
    video_vulkan_mark_pass("track_end");
    video_vulkan_mark_pass("car");
    if (!scenery_only && view->strike_active)
        view_draw_strike(view, &t, focus, basis);
    if (!scenery_only) {
        uint64_t t_cars = plat_now_ns();
        draw_cars(view, &world);
        video_profile_add(PROFILE_CARS, plat_now_ns() - t_cars);
    }
    video_vulkan_mark_pass("car_end");
    uint64_t t1 = plat_now_ns();
    if (!scenery_only) {
        draw_afterfire(view, &world);
        draw_particles(view, &t);
    }
    // Only the main view sets the post view; a mirror or a split half leaves it untouched.
    if (!view->mirror && !g.split_screen)
        render_set_post_view(&t);
    render_end_3d();
    render_set_shadow_receiver(NULL);
    g.car_lights = NULL;
    video_profile_add(PROFILE_TRACK, plat_now_ns() - t1);
    return s->cars[0] != NULL;
}

int view_draw(RaceView *view)
{
    g.focus_slot = 0;
    return view_draw_ex(view, 0, 0, 0, 0, 0, 640, 448);
}

// Uses the taller 480-line frame, the full-frame focal length and no colour grade.
int view_draw_full(RaceView *view)
{
    return view_draw_ex(view, 0, 1, 0, 0, 0, 640, 480);
}

int view_draw_scenery(RaceView *view)
{
    return view_draw_ex(view, 1, 1, 0, 0, 0, 640, 480);
}

int view_draw_clipped(RaceView *view, float x, float y, float w, float h)
{
    return view_draw_ex(view, 0, 1, 1, x, y, w, h);
}

// Draws the view for one slot with that slot's own car hidden. The view's flags and the focus slot
// are put back afterwards, so a mirror can be drawn between other views without changing them.
int view_draw_mirror(RaceView *view, int slot, float x, float y, float w, float h)
{
    if (!view || slot < 0 || slot >= VIEW_SLOT_COUNT)
        return 0;
    int hidden = view->hidden, mirror = view->mirror;
    g.focus_slot = slot;
    view->hidden = view->mirror = 1;
    int drawn = view_draw_ex(view, 0, 0, 0, x, y, w, h);
    view->hidden = hidden;
    view->mirror = mirror;
    g.focus_slot = 0;
    return drawn;
}

// Draws one full-width band of a split screen. While split_screen is set, the course uses its own
// vision list, the screen sun has strength 0 and no post view is set, so it must be cleared again
// before any other view is drawn.
int view_draw_split(RaceView *view, int slot, int show_car, float y, float h)
{
    if (!view || slot < 0 || slot >= VIEW_SLOT_COUNT)
        return 0;
    int hidden = view->hidden;
    g.focus_slot = slot;
    view->hidden = !show_car;
    g.split_screen = 1;
    int drawn = view_draw_ex(view, 0, 0, 0, 0, y, 640, h);
    g.split_screen = 0;
    view->hidden = hidden;
    g.focus_slot = 0;
    return drawn;
}
