/*
 * menu_car_faces.cpp: the car on a CarFace and the extra models of a
 * face. A script picks the car by writing its code (or a garage car) to
 * the widget object, which also gets a fresh `car_data`; it poses the car
 * through the face's "CarModel" object and adds models, motions and a
 * camera motion by path. The toolkit steps the clocks and the draw hook
 * reads what is set here.
 *
 * Face fields: target rotation `view_rotation`, target translation
 * `view_offset_goal`, current translation `view_offset`, model rotation
 * `model_rotate`, motion mode `car_state`, interpolation speed
 * `car_follow_ratio` (set flag `car_follow`), motion clock
 * `car_spin_tick`; option camera motion `motion` with `motion_time`,
 * `motion_loop`, `motion_playing`; first motion `motion2`/`motion2_time`.
 */
#include "menu/menu_local.h"

#include <initializer_list>
#include <math.h>
#include <stdlib.h>
#include <string.h>

// strcmp needs both strings non-null, so callers test a text that may be null before they use IS
// on it.
#define IS(a, b) (strcmp((a), (b)) == 0)

/* additional-model records: bytes, size, serial */
enum { MODEL_BYTES = 0, MODEL_SIZE = 8, MODEL_SERIAL = 16 };
/* additional-motion slots */
enum {
    // Byte offsets inside one slot of UI_MOTION_SLOT_SIZE bytes. The pointer fills the first eight
    // bytes and the four-byte values follow, so a new field must not overlap a neighbour.
    MOTION_PTR = 0,
    MOTION_CLOCK = 8,
    MOTION_VALUE5 = 12,
    MOTION_MODEL = 16,
    MOTION_VALUE3 = 20,
    MOTION_FLAG4 = 24,
    MOTION_PLAYING = 28,
    MOTION_LOOP = 32,
};

// Counts up across all widgets and is not reset with a face, so two loads of the same model still
// get different serials. The first serial handed out is 1.
static uint64_t g_model_set_serial;

// The slot is a raw byte buffer, so values go in by memcpy rather than through a cast pointer.
static void put_i32(uint8_t *slot, size_t at, int32_t v)
{
    memcpy(slot + at, &v, sizeof v);
}

static void put_f32(uint8_t *slot, size_t at, float v)
{
    memcpy(slot + at, &v, sizeof v);
}

// The copy belongs to the caller and is released with free. Null stays null, which is how the car
// fields express "not set".
static char *copy_text(const char *text)
{
    return text ? strdup(text) : nullptr;
}

// Replaces an owned string. The old one is freed before the new one is copied, so text must not
// point into the field's current string.
static void set_text(char **field, const char *text)
{
    free(*field);
    *field = copy_text(text);
}

static AdhocObject *widget_object(const UiWidget *w)
{
    return (AdhocObject *)w->script_object;
}

/* ------------------------------------------------------------------ */
/* CarFace properties                                                   */

static void drop_face_extras(UiWidget *w)
{
    // Only the record and slot arrays are freed. The model bytes and motions they point to came
    // from the toolkit and are left alone.
    free(w->car_records);
    w->car_records = nullptr;
    w->car_record_count = 0;
    free(w->motion_slots);
    w->motion_slots = nullptr;
    w->motion_slot_count = 0;
    // These mirror the first record and the first motion slot, so they have to go together with
    // the arrays they were taken from.
    w->car_primary_model = nullptr;
    w->car_primary_model_size = w->car_primary_model_serial = 0;
    w->motion2 = nullptr;
    w->motion2_time = 0;
    w->motion2_playing = 0;
    w->car_tick = 0;
    w->car_fade = 0;
    w->car_spin_speed = 0;
    w->car_spin_tick = 0;
    w->car_model_values_ok = 0;
    memset(w->car_model_values, 0, sizeof w->car_model_values);
}

static int32_t menu_native_car_label(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                     AdhocValue *argv, AdhocValue *out)
{
    // Reads the `code` member of the car_data object it is called on, so each car_data answers for
    // its own car even after the widget has moved on to another.
    if (!self || !adhoc_get_own_member(ctx, self, "code", out))
        adhoc_make_nil(out);
    return 0;
}

// Switches the face to another car: the C fields are reset first, then a new car_data is built for
// scripts. A widget without a script object still gets the C side of the change.
static void face_set_car_code(MenuHost *host, UiWidget *w, const AdhocValue *value)
{
    AdhocContext *ctx = host->vm;
    const char *text = value ? adhoc_string_chars(value) : nullptr;
    // An empty code is stored as null, so later code needs just one test for "no car".
    set_text(&w->car_code, text && text[0] ? text : nullptr);
    // Additional models, motions and clocks belong to the previous car, and so do the wheel and
    // wing cleared next. A script therefore has to load models and set parts after it writes the
    // car code.
    drop_face_extras(w);
    set_text(&w->car_wheel, nullptr);
    set_text(&w->car_wing, nullptr);
    // -1 means that no colour is chosen. Widget and host each hold a copy, and the two are changed
    // together here and in face_set_car_garage.
    w->car_color_index = -1;
    host->car_face_color = -1;
    AdhocObject *object = widget_object(w);
    if (!object)
        return;
    // A new object is made on each write instead of updating the old one, so a script that kept an
    // earlier car_data still sees the earlier car.
    AdhocObject *data = adhoc_new_object(ctx, "car_data", nullptr, nullptr, nullptr);
    if (!data)
        return;
    AdhocValue v;
    const char *name = menu_lookup_car_name(host, w->car_code);
    // An unknown car gets an empty name, so `name` is a string in either case.
    adhoc_make_string(&v, ctx, name ? name : "");
    adhoc_set_member(ctx, data, "name", &v);
    // The script's own value is kept here, not the cleaned text: after an empty code, car_code is
    // null but `code` still holds the empty string.
    if (value)
        v = *value;
    else
        adhoc_make_nil(&v);
    adhoc_set_member(ctx, data, "code", &v);
    menu_store_bound_native(ctx, data, "getCarLabel", menu_native_car_label, nullptr);
    menu_bind_car_figures(ctx, data);
    // Both names share one native, and the user data tells it which was called: 0 for getColors, 1
    // for getColorName.
    menu_store_bound_native(ctx, data, "getColors", menu_native_car_colors, (void *)0);
    menu_store_bound_native(ctx, data, "getColorName", menu_native_car_colors, (void *)1);
    adhoc_make_object_value(&v, data);
    adhoc_set_member(ctx, object, "car_data", &v);
}

/* The label of a part code in one of the id indexes; null when none. */
static char *face_code_label(MenuHost *host, const char *index_path, uint64_t code)
{
    // All bits set marks a setup with no such part, so the index file need not be read.
    if (code == UINT64_MAX)
        return nullptr;
    uint64_t size = 0;
    void *index = disc_read_file(host->disc, index_path, &size);
    // The label is copied before the index is freed, because it may point into the index image.
    // The code is narrowed to 32 bits for the lookup.
    const char *label = index ? db_id_to_label(index, size, uint32_t(code)) : nullptr;
    char *copy = copy_text(label);
    free(index);
    return copy;
}

// Sets the car from a garage object in two steps: its label goes through face_set_car_code, then
// wheel, wing and colour are filled in from the car itself.
static void face_set_car_garage(MenuHost *host, UiWidget *w, const AdhocValue *value)
{
    AdhocContext *ctx = host->vm;
    const char *code = menu_car_label_of(ctx, value);
    AdhocValue as_code;
    if (code)
        adhoc_make_string(&as_code, ctx, code);
    else
        adhoc_make_nil(&as_code);
    // This has to come first, since it clears the wheel, wing and colour that the rest of the
    // function sets.
    face_set_car_code(host, w, &as_code);
    AdhocObject *car = adhoc_as_object(value, ADHOC_KIND_OBJECT);
    if (!car)
        return;
    FullCarRecord record;
    // If the record can't be read, wheel and wing stay null as the reset left them, and the colour
    // below is still taken from the object.
    if (menu_game_read_full_car(ctx, car, &record)) {
        const uint8_t *bytes = (const uint8_t *)&record;
        uint64_t wheel, wing;
        uint32_t active;
        memcpy(&wheel, bytes + FULL_CAR_WHEEL_CODE, sizeof wheel);
        memcpy(&active, bytes + FULL_CAR_ACTIVE_SETUP, sizeof active);
        if (wheel != UINT64_MAX) {
            free(w->car_wheel);
            w->car_wheel = face_code_label(host, "/specdb/VX8_US2560/WHEEL.idi", wheel);
        }
        // The active index picks one of three setups. A value of 3 or more would read past them,
        // so the wing is then left unset.
        if (active < 3) {
            memcpy(&wing, record.setups[active].bytes + CAR_SETUP_WING_CODE, sizeof wing);
            if (wing != UINT64_MAX) {
                free(w->car_wing);
                w->car_wing = face_code_label(host, "/specdb/VX8_US2560/WING.idi", wing);
            }
        }
    }
    AdhocValue colour;
    // Without a numeric color_index both colour copies stay at -1.
    if (adhoc_get_member(ctx, car, "color_index", &colour) && adhoc_is_number(&colour)) {
        w->car_color_index = menu_number_to_int(adhoc_to_double(&colour));
        host->car_face_color = w->car_color_index;
    }
}

// Entry point for writes to the face's script members. It handles the names listed below and
// ignores others without an error.
void menu_car_face_write(MenuHost *host, UiWidget *w, const char *name, const AdhocValue *value)
{
    if (!host || !w || !name)
        return;
    const char *text = value ? adhoc_string_chars(value) : nullptr;
    // For `wing`, both an empty text and "default" clear the override, while `wheel` gives
    // "default" no special meaning. `action_type` sets the flag for "normal" and clears it for
    // anything else, a non-text value included.
    if (IS(name, "car_code"))
        face_set_car_code(host, w, value);
    else if (IS(name, "car_garage"))
        face_set_car_garage(host, w, value);
    else if (IS(name, "wing"))
        set_text(&w->car_wing, text && text[0] && !IS(text, "default") ? text : nullptr);
    else if (IS(name, "wheel"))
        set_text(&w->car_wheel, text && text[0] ? text : nullptr);
    else if (IS(name, "action_type"))
        w->action_normal = text && IS(text, "normal");
}

/* ------------------------------------------------------------------ */
/* The CarModel object                                                  */

static int32_t menu_car_model_set(AdhocContext *ctx, AdhocObject *object, const char *name, AdhocValue *value)
{
    // The widget is the object's user data, set when menu_car_face_model creates it. Values that
    // are not numbers are ignored, so the fields keep their last numeric setting.
    UiWidget *w = (UiWidget *)adhoc_object_user_data(object);
    if (!w || !adhoc_is_number(value))
        return 0;
    double number = adhoc_to_double(value);
    if (IS(name, "motion")) {
        w->car_state = menu_number_to_int(number);
        // A new mode starts its motion from the beginning. Writing the same mode again restarts
        // the clock too.
        w->car_spin_tick = 0;
    } else if (IS(name, "posInterpolateSpeed")) {
        // An infinite or NaN speed is dropped and leaves the previous ratio and flag in place.
        if (isfinite(number)) {
            w->car_follow_ratio = (float)number;
            w->car_follow = 1;
        }
    } else if (IS(name, "additionalModelScale")) {
        w->car_model_scale = menu_number_to_float(number);
    } else if (name[0] == 'r' && name[1] >= 'x' && name[1] <= 'z' && !name[2]) {
        // The second letter gives the array index: "ry" is 'y' - 'x' = 1, so it writes
        // view_rotation[1].
        int axis = name[1] - 'x';
        w->view_rotation[axis] = menu_number_to_float(number);
        // In mode 2 only the target changes and the drawn rotation is left to catch up. In the
        // other modes the model turns at once.
        if (w->car_state != 2)
            w->model_rotate[axis] = w->view_rotation[axis];
        w->car_pose_dirty = 1;
    } else if (name[0] == 't' && name[1] >= 'x' && name[1] <= 'z' && !name[2]) {
        int axis = name[1] - 'x';
        w->view_offset_goal[axis] = menu_number_to_float(number);
        // Translation snaps only in mode 0. In mode 1, for example, a write to "ry" turns the
        // model at once while "tx" moves just the goal.
        if (w->car_state == 0)
            w->view_offset[axis] = w->view_offset_goal[axis];
        w->car_pose_dirty = 1;
    }
    return 0;
}

// The address of this table also serves as the type tag that car_model_widget compares against.
static const AdhocNativeType menu_car_model_type = {
    "car_model", nullptr, menu_car_model_set, nullptr, nullptr, nullptr, nullptr,
};

// Checks the type before using the user data, because a native can be called on another kind of
// object whose user data is no UiWidget. Callers must handle the null.
static UiWidget *car_model_widget(AdhocObject *self)
{
    return self && adhoc_object_type(self) == &menu_car_model_type ? (UiWidget *)adhoc_object_user_data(self)
                                                                     : nullptr;
}

static int32_t menu_native_car_model_warp(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                          AdhocValue *argv, AdhocValue *out)
{
    adhoc_make_nil(out);
    UiWidget *w = car_model_widget(self);
    if (w) {
        // Copying the targets over the current pose leaves no distance to interpolate, so the car
        // stands at its goal at once, whatever the mode.
        memcpy(w->view_offset, w->view_offset_goal, sizeof w->view_offset);
        memcpy(w->model_rotate, w->view_rotation, sizeof w->model_rotate);
        w->car_spin_tick = 0;
        w->car_pose_dirty = 1;
    }
    return 0;
}

/* playModelMotion (0), setModelMotionLoop (1), isPlayingModelMotion (2) */
static int32_t menu_native_model_motion(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                        AdhocValue *argv, AdhocValue *out)
{
    adhoc_make_nil(out);
    UiWidget *w = car_model_widget(self);
    intptr_t which = (intptr_t)data;
    // Answered before the widget test so that a script gets false, not nil, when there is no
    // widget or no option motion.
    if (which == 2) {
        adhoc_make_bool(out, w && w->motion && w->motion_playing);
        return 0;
    }
    if (!w)
        return 0;
    int32_t flag = 1;
    // Called without an argument, the native turns looping on. An argument of 0 turns it off.
    if (which == 1)
        flag = argc < 1 || adhoc_to_double(&argv[0]) != 0;
    if (which == 0) {
        w->motion_playing = 1;
        // Play starts the option camera motion and the additional motions together. The play call
        // has no stop form: its flag stays 1.
        w->car_motions_playing = 1;
    } else {
        w->car_motions_loop = flag;
        w->motion_loop = flag;
    }
    // Only slots that exist now are changed. A motion loaded later starts with its own slot set to
    // looping and not playing.
    for (int32_t i = 0; i < w->motion_slot_count; i++)
        put_i32(w->motion_slots + (size_t)i * UI_MOTION_SLOT_SIZE, which == 0 ? MOTION_PLAYING : MOTION_LOOP, flag);
    return 0;
}

// Returns 1 with the CarModel object in out, or 0 when there is no script object. The object is
// made on first use and kept in `_pc_car_model`, so a script gets the same one each time.
int menu_car_face_model(MenuHost *host, UiWidget *w, AdhocValue *out)
{
    AdhocObject *object = host && w ? widget_object(w) : nullptr;
    if (!object)
        return 0;
    AdhocContext *ctx = host->vm;
    if (adhoc_get_own_member(ctx, object, "_pc_car_model", out) && adhoc_as_object(out, ADHOC_KIND_OBJECT))
        return 1;
    // The widget becomes the user data, which is how the setter and the natives find the fields
    // they change.
    AdhocObject *model = adhoc_new_object(ctx, "CarModel", nullptr, &menu_car_model_type, w);
    if (!model)
        return 0;
    AdhocValue zero;
    adhoc_make_float(&zero, 0);
    /* the mode first, so that mode 0 zeroes the drawn pose with the targets */
    for (const char *name : {"motion", "rx", "ry", "rz", "tx", "ty", "tz"})
        adhoc_set_member(ctx, model, name, &zero);
    // The zero writes above mark the pose dirty through menu_car_model_set. Clearing the flag
    // afterwards keeps the starting values from counting as a pose set by a script.
    w->car_pose_dirty = 0;
    menu_store_bound_native(ctx, model, "warp", menu_native_car_model_warp, nullptr);
    menu_store_bound_native(ctx, model, "playModelMotion", menu_native_model_motion, (void *)0);
    menu_store_bound_native(ctx, model, "setModelMotionLoop", menu_native_model_motion, (void *)1);
    menu_store_bound_native(ctx, model, "isPlayingModelMotion", menu_native_model_motion, (void *)2);
    adhoc_make_object_value(out, model);
    adhoc_set_member(ctx, object, "_pc_car_model", out);
    return 1;
}

/* ------------------------------------------------------------------ */
/* Face natives                                                         */

static const char *string_arg(int32_t argc, AdhocValue *argv, int32_t at)
{
    // A missing argument gives null, so one test in the caller covers both "not passed" and "not a
    // string".
    return argc > at ? adhoc_string_chars(&argv[at]) : nullptr;
}

// Appends one model to the face. The bytes are not copied: the record keeps the pointer that
// ui_find_model_data returned.
int32_t menu_native_load_model_set(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                   AdhocValue *out)
{
    adhoc_make_nil(out);
    MenuHost *host = (MenuHost *)data;
    UiWidget *w = menu_self_widget(self);
    const char *path = argc == 1 ? string_arg(argc, argv, 0) : nullptr;
    if (!path || !w || !host)
        return adhoc_error(ctx, "loadModelSet requires model path");
    uint64_t size = 0;
    const uint8_t *bytes = ui_find_model_data(host->ui, w->page, path, &size);
    if (!bytes)
        return adhoc_error(ctx, "additional model unavailable: %s", path);
    // The array grows by one record per call. If realloc fails, the old array is still valid and
    // still owned by the widget, so nothing is assigned until the test has passed.
    uint8_t *grown = (uint8_t *)realloc(w->car_records, (size_t)(w->car_record_count + 1) * UI_CAR_RECORD_SIZE);
    if (!grown)
        return adhoc_error(ctx, "additional model allocation failed");
    w->car_records = grown;
    uint8_t *record = grown + (size_t)w->car_record_count * UI_CAR_RECORD_SIZE;
    uint64_t serial = ++g_model_set_serial;
    memcpy(record + MODEL_BYTES, &bytes, sizeof bytes);
    memcpy(record + MODEL_SIZE, &size, sizeof size);
    memcpy(record + MODEL_SERIAL, &serial, sizeof serial);
    // The first model becomes the primary one and resets the scale to 1, so a script must set
    // additionalModelScale after this load. Later models leave both untouched.
    if (w->car_record_count++ == 0) {
        w->car_primary_model = bytes;
        w->car_primary_model_size = size;
        w->car_primary_model_serial = serial;
        w->car_model_scale = 1.0f;
    }
    w->car_motions_loop = 1;
    return 0;
}

static float float_arg(int32_t argc, AdhocValue *argv, int32_t at)
{
    return argc > at ? menu_number_to_float(adhoc_to_double(&argv[at])) : 0.0f;
}

// Arguments are the path, then optionally the model index, value 3, flag 4 and value 5. At least
// one model must be loaded first, since a motion is tied to a model record.
int32_t menu_native_load_model_motion(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                      AdhocValue *argv, AdhocValue *out)
{
    adhoc_make_nil(out);
    MenuHost *host = (MenuHost *)data;
    UiWidget *w = menu_self_widget(self);
    const char *path = argc >= 1 && argc <= 5 ? string_arg(argc, argv, 0) : nullptr;
    if (!path || !w || !host || w->car_record_count < 1)
        return adhoc_error(ctx, "loadModelMotion requires a loaded model and path");
    int32_t model = argc > 1 ? menu_value_to_int(&argv[1]) : 0;
    if (model < 0)
        return adhoc_error(ctx, "negative additional model index");
    AssetMotion *motion = ui_load_motion(host->ui, w->page, path);
    if (!motion)
        return adhoc_error(ctx, "additional motion unavailable: %s", path);
    uint8_t *grown = (uint8_t *)realloc(w->motion_slots, (size_t)(w->motion_slot_count + 1) * UI_MOTION_SLOT_SIZE);
    if (!grown)
        return adhoc_error(ctx, "additional motion allocation failed");
    w->motion_slots = grown;
    uint8_t *slot = grown + (size_t)w->motion_slot_count * UI_MOTION_SLOT_SIZE;
    // Zeroing the slot puts the clock at 0 and leaves the motion stopped until playModelMotion
    // sets MOTION_PLAYING.
    memset(slot, 0, UI_MOTION_SLOT_SIZE);
    memcpy(slot + MOTION_PTR, &motion, sizeof motion);
    put_f32(slot, MOTION_VALUE5, float_arg(argc, argv, 4));
    // An index past the end falls back to the first model: with two models loaded, index 2 becomes
    // 0. Negative indices were refused above.
    put_i32(slot, MOTION_MODEL, model < w->car_record_count ? model : 0);
    put_f32(slot, MOTION_VALUE3, float_arg(argc, argv, 2));
    put_i32(slot, MOTION_FLAG4, argc > 3 ? adhoc_is_true(&argv[3]) : 0);
    put_i32(slot, MOTION_LOOP, 1);
    AdhocValue v;
    AdhocObject *game = menu_game_object(host);
    // Follows game, garage, riding_car, and each step must yield an object. If the chain breaks,
    // car is null and the model values keep what they had.
    AdhocObject *garage =
        game && adhoc_get_member(ctx, game, "garage", &v) ? adhoc_as_object(&v, ADHOC_KIND_OBJECT) : nullptr;
    AdhocObject *car =
        garage && adhoc_get_member(ctx, garage, "riding_car", &v) ? adhoc_as_object(&v, ADHOC_KIND_OBJECT) : nullptr;
    if (car)
        w->car_model_values_ok = menu_game_car_model_values(ctx, car, w->car_model_values);
    // The first motion is also kept in motion2 with its own clock. Later motions live only in
    // their slots.
    if (w->motion_slot_count++ == 0) {
        w->motion2 = motion;
        w->motion2_time = 0;
    }
    return 0;
}

int32_t menu_native_load_option_motion(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                       AdhocValue *argv, AdhocValue *out)
{
    adhoc_make_nil(out);
    MenuHost *host = (MenuHost *)data;
    UiWidget *w = menu_self_widget(self);
    const char *path = string_arg(argc, argv, 0);
    if (!path || !w || !host)
        return adhoc_error(ctx, "loadModelOptionMotion requires widget/path");
    // Assigned before the result is checked, so a failed load also drops the previous option
    // motion and isPlayingModelMotion then answers false.
    w->motion = ui_load_motion_ready(host->ui, w->page, path);
    w->motion_time = 0;
    w->motion_loop = 1;
    w->motion_playing = 0;
    if (!w->motion)
        return adhoc_error(ctx, "original option camera unavailable: %s", path);
    return 0;
}

// Records the request on the script object as a path and an array of the three flags, in argument
// order. No model is loaded here.
int32_t menu_native_set_model_set_path(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                       AdhocValue *argv, AdhocValue *out)
{
    adhoc_make_nil(out);
    UiWidget *w = menu_self_widget(self);
    const char *path = argc == 4 ? string_arg(argc, argv, 0) : nullptr;
    if (!path || !w || !self)
        return adhoc_error(ctx, "setModelSetPath requires path and three flags");
    AdhocValue v;
    adhoc_set_member(ctx, self, "requested_model_path", &argv[0]);
    AdhocObject *flags = adhoc_new_array(ctx);
    for (int32_t i = 1; i < 4; i++)
        adhoc_array_push(ctx, flags, &argv[i]);
    adhoc_make_object_value(&v, flags);
    adhoc_set_member(ctx, self, "requested_model_flags", &v);
    // Only a ModelFace takes the path into its own field. For other widgets the request stays in
    // the script members.
    if (w->kind && IS(w->kind, "ModelFace"))
        set_text(&w->model_path, path);
    return 0;
}

int32_t menu_native_sync_loading(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                 AdhocValue *out)
{
    adhoc_make_nil(out);
    UiWidget *w = menu_self_widget(self);
    MenuHost *host = menu_host_of(ctx);
    // With no car code there is nothing to wait for, which counts as success.
    if (!w || !w->car_code)
        return 0;
    // A host without the hook is treated like a failed load, so a script can't carry on as if the
    // car were ready.
    if (!host || !host->showroom_wait_hook || !host->showroom_wait_hook(host, w))
        return adhoc_error(ctx, "CarFace model loading failed: %s", w->car_code);
    return 0;
}
