/*
 * showroom_register.cpp: the showroom's members of the menu host's table
 * (the split pages' showrooms, the CarFace previews and the showroom
 * wait) and of the program loop's (the main showroom on "CarRoot", the
 * studio's hand-over, the automation's questions). The menus' view of a
 * CarFace is read into the showroom's own face record here.
 */
#include "models/showroom/showroom.h"

#include "menu/menu.h"
#include "platform/app/app.h"

#include <string.h>

/* The menus' additional-model records: bytes, size, serial. */
enum { MENU_MODEL_BYTES = 0, MENU_MODEL_SIZE = 8, MENU_MODEL_SERIAL = 16, MENU_MODEL_RECORD = 24 };
/* The menus' additional-motion records. */
enum {
    // Byte offsets into one motion record, read through field(). The records lie 40 bytes apart in
    // one block, so these numbers must match the layout the menus write. Bytes 28 to 31 are not
    // read here.
    MENU_MOTION_PTR = 0,
    MENU_MOTION_CLOCK = 8,
    MENU_MOTION_PLACEMENT = 12,
    MENU_MOTION_MODEL = 16,
    MENU_MOTION_HEADING = 20,
    MENU_MOTION_FLAG = 24,
    MENU_MOTION_LOOP = 32,
    MENU_MOTION_RECORD = 40
};

/* The scene a face's records describe, held for one draw. */
typedef struct FaceScene {
    // read_face puts the addresses of these arrays into the face view, so a FaceScene has to live
    // as long as the view filled with it. Both callers keep the two side by side on the stack.
    ShowroomFaceModel models[SHOWROOM_FACE_MODELS_MAX];
    // Only the first scene_item_count entries are written; the rest stay uninitialised, as the
    // models do past their own count.
    ShowroomFaceItem items[SHOWROOM_FACE_ITEMS_MAX];
} FaceScene;

// Copies the value out with memcpy instead of casting the address, so the record needs no
// particular alignment. T must have exactly the size stored at that offset: field<float>(r,
// MENU_MOTION_CLOCK) takes bytes 8 to 11.
template <typename T> static T field(const uint8_t *record, size_t at)
{
    T value;
    memcpy(&value, record + at, sizeof value);
    return value;
}

static void read_lights(const MenuShopView *v, SceneLights *out)
{
    // Lights past the count stay all zero.
    memset(out, 0, sizeof *out);
    // The count is held to 0..3 before it bounds the loop: -1 gives 0 and 5 gives 3.
    int count = v->light_count < 0 ? 0 : (v->light_count > 3 ? 3 : v->light_count);
    out->light_count = count;
    for (int i = 0; i < count; i++) {
        memcpy(out->directions[i], v->lights[i].position, sizeof out->directions[i]);
        memcpy(out->ambients[i], v->lights[i].ambient, sizeof out->ambients[i]);
        memcpy(out->diffuses[i], v->lights[i].diffuse, sizeof out->diffuses[i]);
        memcpy(out->speculars[i], v->lights[i].specular, sizeof out->speculars[i]);
    }
    // The menus' shade is the showroom's specular scale; apply_face_motion carries it back under
    // the same pairing.
    out->spec_scale = v->shade;
    /* the face motion gives the console's vertex-light weight */
    out->vertex_clamp = v->motion_driven ? 1.9921875f : 0.0f;
}

/* The menus' view as the showroom's face record. The first additional
 * model is the single figure, posed by the first motion; with motions
 * the additional models and motions are a figure scene. */
static void read_face(const MenuShopView *v, ShowroomFaceView *f, FaceScene *scene)
{
    // Clearing first means a face without records ends with null scene pointers, zero counts and a
    // zero figure key.
    memset(f, 0, sizeof *f);
    f->has_motion_camera = v->has_motion_camera;
    memcpy(f->motion_eye, v->motion_eye, sizeof f->motion_eye);
    memcpy(f->motion_target, v->motion_target, sizeof f->motion_target);
    memcpy(f->motion_up, v->motion_up, sizeof f->motion_up);
    f->rect[0] = v->x;
    f->rect[1] = v->y;
    f->rect[2] = v->w;
    f->rect[3] = v->h;
    memcpy(f->camera_trans, v->camera_translation, sizeof f->camera_trans);
    memcpy(f->camera_rotate, v->camera_rotation, sizeof f->camera_rotate);
    f->view_angle = v->view_angle;
    read_lights(v, &f->lights);
    f->car_pose = v->pose_dirty;
    f->car_heading = v->turn;
    memcpy(f->car_position, v->position, sizeof f->car_position);
    // The page name, the model bytes and the motion are borrowed pointers, not copies, so the face
    // record is good only while the menus' data stays in place.
    f->root_name = v->page;
    f->figure_bytes = v->primary_model;
    f->figure_size = v->primary_model_size;
    f->figure_motion = (const AssetMotion *)v->first_motion;
    f->figure_time = v->first_motion_time;
    // The key is the serial of the first model record, bytes 16 to 23. Without a record it stays
    // 0.
    if (v->models && v->model_count > 0)
        f->figure_key = field<uint64_t>(v->models, MENU_MODEL_SERIAL);
    // The single figure's loop value comes from the first motion record even when there are no
    // models, a case in which no scene is built below.
    if (v->motions && v->motion_count > 0)
        f->figure_loop = field<int32_t>(v->motions, MENU_MOTION_LOOP);
    // A scene needs both motions and a model table. Otherwise the single-figure fields set above
    // are all that the record describes.
    if (v->motions && v->motion_count > 0 && v->models) {
        int models = v->model_count < SHOWROOM_FACE_MODELS_MAX ? v->model_count : SHOWROOM_FACE_MODELS_MAX;
        for (int i = 0; i < models; i++) {
            // The index is widened before the multiplication; record 2 starts at byte 48.
            const uint8_t *r = v->models + (size_t)i * MENU_MODEL_RECORD;
            scene->models[i] = {field<const uint8_t *>(r, MENU_MODEL_BYTES), field<uint64_t>(r, MENU_MODEL_SIZE),
                                field<uint64_t>(r, MENU_MODEL_SERIAL)};
        }
        // Motions past the array's size are left out, so the loop cannot run over the caller's
        // FaceScene.
        int items = v->motion_count < SHOWROOM_FACE_ITEMS_MAX ? v->motion_count : SHOWROOM_FACE_ITEMS_MAX;
        for (int i = 0; i < items; i++) {
            const uint8_t *r = v->motions + (size_t)i * MENU_MOTION_RECORD;
            // The placement is stored as a float but used as a whole number. The range test comes
            // before the conversion, because converting a float that does not fit the integer is
            // undefined: 3.7 gives 3, while 0, a negative value, 100 or a NaN gives 0.
            float placement = field<float>(r, MENU_MOTION_PLACEMENT);
            scene->items[i] = {field<const AssetMotion *>(r, MENU_MOTION_PTR), field<float>(r, MENU_MOTION_CLOCK),
                               field<float>(r, MENU_MOTION_HEADING), field<int32_t>(r, MENU_MOTION_MODEL),
                               placement > 0 && placement < 100 ? (int32_t)placement : 0,
                               field<int32_t>(r, MENU_MOTION_FLAG), field<int32_t>(r, MENU_MOTION_LOOP)};
        }
        // These point into the caller's FaceScene, not into the menus' records.
        f->scene_models = scene->models;
        f->scene_model_count = models;
        f->scene_items = scene->items;
        f->scene_item_count = items;
    }
    memcpy(f->car_extent, v->car_extent, sizeof f->car_extent);
    f->placement_distance = v->placement_distance;
    f->placement_enabled = v->placement_enabled;
    f->motion_driven = v->motion_driven;
    f->opacity = v->opacity;
    f->fade = v->fade;
    f->shadow_opacity = v->shadow_opacity;
    f->lift = v->lift;
}

/* The menus' hook: the face motion evaluated on the showroom's record
 * and written back into the menus' view. */
static void apply_face_motion(void *, MenuShopView *view, const AssetMotion *motion, float time)
{
    if (!view)
        return;
    ShowroomFaceView face;
    FaceScene scene;
    // The record starts from the view's present values, so an opacity, fade or lift that the
    // motion does not drive returns to the view as it was.
    read_face(view, &face, &scene);
    showroom_face_eval_motion(&face, motion, time);
    view->motion_driven = face.motion_driven;
    view->opacity = face.opacity;
    view->fade = face.fade;
    view->shadow_opacity = face.shadow_opacity;
    view->lift = face.lift;
    // Only the lights that are switched on are written back, at most the three read_lights takes
    // from the view. The view's own light count is not changed.
    for (int i = 0; i < face.lights.light_count && i < 3; i++) {
        memcpy(view->lights[i].position, face.lights.directions[i], sizeof view->lights[i].position);
        memcpy(view->lights[i].ambient, face.lights.ambients[i], sizeof view->lights[i].ambient);
        memcpy(view->lights[i].diffuse, face.lights.diffuses[i], sizeof view->lights[i].diffuse);
        memcpy(view->lights[i].specular, face.lights.speculars[i], sizeof view->lights[i].specular);
    }
    view->shade = face.lights.spec_scale;
}

static void draw_shop(void *, Showroom *showroom, const char *code, float step, const MenuShopView *view)
{
    if (!view)
        return;
    ShowroomFaceView face;
    FaceScene scene;
    // The record is built anew for each draw and lies on this stack frame, so a pointer into it
    // must not be kept after showroom_draw_shop returns.
    read_face(view, &face, &scene);
    showroom_draw_shop(showroom, code, step, &face);
}

// The lambdas capture nothing, which is what lets them become plain function pointers. The leading
// context argument is ignored because the showroom to act on is passed in each call.
static void fill_menu(MenuShowroomHooks &h)
{
    h.create = [](void *, const char *path) { return showroom_create(path); };
    h.draw = [](void *, Showroom *s, const char *code, float step) { showroom_draw(s, code, step); };
    h.draw_shop = draw_shop;
    h.poll_car = [](void *, Showroom *s, const char *code) { return showroom_poll_car(s, code); };
    h.set_car = [](void *, Showroom *s, const char *code, int32_t colour) { showroom_set_car(s, code, colour); };
    h.set_color = [](void *, Showroom *s, int32_t colour) { showroom_set_color(s, colour); };
    h.set_wheel = [](void *, Showroom *s, const char *wheel) { showroom_set_wheel(s, wheel); };
    h.set_wing = [](void *, Showroom *s, const char *wing) { showroom_set_wing(s, wing); };
    h.apply_face_motion = apply_face_motion;
}

static void fill_app(AppModelsHooks &h)
{
    // Unlike the menus' create hook, this one passes on the plain mode that showroom_load_room
    // later ends.
    h.showroom_create = [](void *, const char *path, int plain) { return showroom_create_mode(path, plain); };
    h.showroom_destroy = [](void *, Showroom *s) { showroom_destroy(s); };
    h.showroom_clear_camera = [](void *, Showroom *s) { showroom_clear_camera(s); };
    h.showroom_reset_car = [](void *, Showroom *s) { showroom_reset_presentation(s); };
    h.showroom_load_room = [](void *, Showroom *s) { showroom_load_room(s); };
    // Both previews are dropped by setting a null name.
    h.showroom_clear_previews = [](void *, Showroom *s) {
        showroom_set_wheel(s, nullptr);
        showroom_set_wing(s, nullptr);
    };
    h.showroom_set_screen_width = [](void *, Showroom *s, int32_t width) { showroom_set_screen_width(s, width); };
    h.showroom_draw = [](void *, Showroom *s, const char *car, float step) { showroom_draw(s, car, step); };
    h.showroom_set_colour = [](void *, Showroom *s, int32_t colour) { showroom_set_color(s, colour); };
    h.showroom_advance_colour = [](void *, Showroom *s, int32_t count) { showroom_step_color(s, count); };
    h.showroom_drawn = [](void *, Showroom *s) { return showroom_last_drawn(s); };
    h.showroom_colour_name = [](void *, Showroom *s) { return showroom_get_color_name(s); };
    h.showroom_set_view = [](void *, Showroom *s, const float eye[3], const float target[3], const float car[3],
                             float car_angle, float fov_degrees) {
        // The two calls are independent. When the eye and the target coincide, showroom_set_camera
        // keeps the old view but the field of view is still applied; an angle of 0 or less
        // restores the saved focal length.
        showroom_set_camera(s, eye, target, car, car_angle);
        showroom_set_fov(s, fov_degrees);
    };
    h.showroom_poll_car = [](void *, Showroom *s, const char *car) { return showroom_poll_car(s, car); };
    h.showroom_set_plain_backdrop = [](void *, Showroom *s, int on, uint8_t r, uint8_t g, uint8_t b) {
        // The bytes are gathered in a local array that lasts only for this call.
        const uint8_t rgb[3] = {r, g, b};
        showroom_set_solid_backdrop(s, on, rgb);
    };
    h.showroom_car_floor = [](void *, Showroom *s, float *x, float *z) {
        // The height is left out because showroom_get_car_position reports 0 for it. A null
        // showroom gives 0 for both results, and both pointers must be valid.
        float at[3];
        showroom_get_car_position(s, at);
        *x = at[0];
        *z = at[2];
    };
    h.showroom_set_backdrop = [](void *, Showroom *s, int dark, const float rgb[3]) {
        showroom_set_backdrop(s, dark, rgb);
    };
}

// Either table may be null and is then skipped. Only the showroom's members are assigned, so other
// entries in a table keep what they held.
void showroom_fill_hooks(AppModelsHooks *app, MenuShowroomHooks *menu)
{
    if (app)
        fill_app(*app);
    if (menu)
        fill_menu(*menu);
}
