/*
 * menu_environment.cpp: the script environment of a menu project, built
 * once per host before the project script runs: the module `main` with
 * the career object `main.game` and its options, `main.sound`,
 * `main.menu` with the native classes and utility objects, and the
 * per-host module `context` handed to every page handler.
 *
 * Everything is one table in registration order (the game's scripts see
 * members in the order they were stored). Natives of later menu parts
 * are the shared nil native until their part swaps in its function; the
 * user data each one needs is already in its row.
 */
#include "menu/menu_local.h"

#include <math.h>
#include <string.h>

/* The objects rows store into. */
enum {
    // The value indexes the `objects` array of one build. ENV_ROOT is 0, so the 0 that most row
    // macros put in `target` is mere filler: the row kinds that create no object don't read that
    // field.
    ENV_ROOT,
    ENV_MAIN,
    ENV_GAME,
    ENV_OPTION,
    ENV_DEMONSTRATION,
    ENV_SOUND,
    ENV_MENU,
    ENV_UTILITY,
    ENV_UNIT,
    ENV_CAR_DATA,
    ENV_COURSE_DATA,
    ENV_SYSTEM,
    ENV_COURSE_RECORD,
    ENV_MACHINE_RECORD,
    ENV_CONTEXT,
    ENV_CLASS, /* the class made by the latest class row */
    // Sizes the `objects` array in menu_build_environment, so it has to stay last; a new slot goes
    // above it.
    ENV_TARGET_COUNT
};

// The kind decides which fields of a row menu_env_run_row reads. Kinds that make a plain value
// share one store at the end of that function, while the object, class and step kinds finish on
// their own.
enum {
    ENV_OBJECT,       /* new plain object `name` in `where`, becomes `target` */
    ENV_HOLDER,       /* the same, but an object already there is kept */
    ENV_DETACHED,     /* a module without parent, becomes `target` (the context) */
    ENV_CLASS_ROW,    /* native class with constructor `fn` */
    ENV_NATIVE,       /* native function `fn` */
    ENV_INT,          /* `number` */
    ENV_FLOAT,        /* `number` */
    ENV_STRING,       /* `text` */
    ENV_INT_ARRAY,    /* `number` ints 0 */
    ENV_STRING_ARRAY, /* one string `text` */
    ENV_STEP,         /* `step` (host, objects) */
};

/* User data of a native row. */
enum { DATA_NONE, DATA_INT, DATA_NAME, DATA_HOST, DATA_TEXT };

// A step sees the slots as they stand at its row, so anything it reads from `objects` must have
// been filled by an earlier row. It returns nothing, so a failed step does not stop the build.
typedef void (*MenuEnvStep)(MenuHost *host, AdhocObject **objects);

// One row describes one stored member or one step. The fields are positional in the macros below,
// so adding or moving a field means changing each macro and the one row that is written out by
// hand.
typedef struct MenuEnvRow {
    // Slot of the object that receives the member. An earlier row must have filled it; slots start
    // out null, apart from the root.
    uint8_t where;
    uint8_t kind;
    const char *name;
    // Used by class rows as the constructor and by native rows as the function; null in the other
    // kinds.
    AdhocNativeFn fn;
    // Picks what menu_env_data hands to `fn` as its user data, which is how one C function can
    // serve several script members.
    uint8_t data;
    // One double carries integers, floats and array lengths alike. The row kind decides the type
    // the script sees, so INT with 1 and FLOAT with 1.0 give different values in the script.
    double number;
    const char *text;
    // Slot that receives the new object, for the plain object, holder and detached kinds. A class
    // row writes to ENV_CLASS directly, whatever stands here.
    uint8_t target;
    MenuEnvStep step;
} MenuEnvRow;

/* ------------------------------------------------------------------ */
/* Natives of the environment itself                                    */

static int32_t menu_native_apply_options(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                         AdhocValue *argv, AdhocValue *out)
{
    MenuHost *host = menu_host_of(ctx);
    // The options are saved before the career object is read back from the VM. Neither result is
    // looked at, so the script gets nil in every case.
    menu_save_game_options(host);
    menu_game_pull_from_vm(ctx, menu_game_object(host), 1);
    adhoc_make_nil(out);
    return 0;
}

static int32_t menu_native_sound_load(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                      AdhocValue *argv, AdhocValue *out)
{
    MenuHost *host = menu_host_of(ctx);
    // A second `load` without an `unload` in between keeps the sound that is already there, so
    // repeated calls from scripts do not create another one.
    if (!host->menu_sound)
        host->menu_sound = menu_audio_sound_create(host->disc);
    adhoc_make_nil(out);
    return 0;
}

static int32_t menu_native_sound_unload(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                        AdhocValue *argv, AdhocValue *out)
{
    MenuHost *host = menu_host_of(ctx);
    menu_audio_sound_destroy(host->menu_sound);
    // The pointer is cleared because `load` tests it: a stale value would make the next `load`
    // skip creation and leave the host with a destroyed sound.
    host->menu_sound = nullptr;
    adhoc_make_nil(out);
    return 0;
}

static int32_t menu_native_text_answer(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                       AdhocValue *argv, AdhocValue *out)
{
    // The user data is the `text` of the row, a string literal that lives as long as the program.
    // `GetRegionCode`, for example, answers "us" whatever arguments it is given.
    adhoc_make_string(out, ctx, (const char *)data);
    return 0;
}

static int32_t menu_native_progress(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                    AdhocValue *out)
{
    // `MProgress` is registered as a plain native and not as a class, so calling it runs this
    // function, which returns a new object with its own `value` of 0.0.
    AdhocObject *progress = adhoc_new_object(ctx, "MProgress", nullptr, nullptr, nullptr);
    AdhocValue v;
    adhoc_make_float(&v, 0.0);
    adhoc_set_member(ctx, progress, "value", &v);
    adhoc_make_object_value(out, progress);
    return 0;
}

static int32_t menu_native_update_context(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                          AdhocValue *argv, AdhocValue *out)
{
    // The update context is the context module itself, the same object that `getRenderContext(0)`
    // returns, so members stored through one are visible through the other.
    adhoc_make_object_value(out, menu_host_of(ctx)->context_module);
    return 0;
}

/* user data 1 creates, 0 gets; only context 0 exists */
static int32_t menu_native_render_context(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                          AdhocValue *argv, AdhocValue *out)
{
    MenuHost *host = menu_host_of(ctx);
    // Exactly one numeric argument is required for both uses: the number of contexts to create, or
    // the index of the one to get.
    if (argc != 1 || !adhoc_is_number(&argv[0]))
        return adhoc_error(ctx, "render context requires a numeric count/index");
    double n = adhoc_to_double(&argv[0]);
    if (data) {
        // The comparison is made on the double, so a count of 1.5 is refused and not rounded down
        // to 1.
        if (n != 1)
            return adhoc_error(ctx, "only one UI render context is supported");
        // Creating only sets this flag; no object is made. The get branch below checks it, so a
        // script has to call `createRenderContext(1)` before `getRenderContext(0)` succeeds.
        host->render_context_created = 1;
        adhoc_make_nil(out);
        return 0;
    }
    if (n != 0 || !host->render_context_created)
        return adhoc_error(ctx, "UI render context index out of range");
    adhoc_make_object_value(out, host->context_module);
    return 0;
}

static int32_t menu_native_sync(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                AdhocValue *out)
{
    MenuHost *host = menu_host_of(ctx);
    // Without an argument the wait is one frame at 60 Hz, about 0.0167 seconds.
    double seconds = argc > 0 ? adhoc_to_double(&argv[0]) : 1.0 / 60.0;
    adhoc_make_nil(out);
    // The finite test is needed beside the sign test, because NaN compares false with 0 and would
    // pass as a duration. A bad duration or a host without a wait hook returns nil at once,
    // without an error; `sync(0)` still reaches the hook.
    if (!isfinite(seconds) || seconds < 0 || !host->wait_hook)
        return 0;
    // A pending push is applied before the wait, so the wait already runs with the new page. This
    // happens only while no page entry is in progress (depth 0). Other pending operations, such as
    // a start or a close, are left pending here.
    if (host->pending_op == MENU_OP_PUSH && host->page_entry_depth == 0)
        menu_apply_pending(host);
    host->wait_hook(host, menu_number_to_float(seconds), host->wait_user);
    return 0;
}

/* ------------------------------------------------------------------ */
/* Steps that are more than one stored member                           */

static void menu_env_pad_natives(MenuHost *host, AdhocObject **objects)
{
    // Needs only the option object, which the third row of the table creates.
    menu_game_register_pad_natives(host->vm, objects[ENV_OPTION]);
}

static void menu_env_bgm_volume(MenuHost *host, AdhocObject **objects)
{
    AdhocValue raw, v;
    // Used when the raw volume is absent or nil. It equals the value that the table stores for
    // `menu_bgm_volume_raw`.
    double value = 120;
    if (adhoc_get_own_member(host->vm, objects[ENV_OPTION], "menu_bgm_volume_raw", &raw) && raw.tag != ADHOC_NIL)
        value = adhoc_to_double(&raw);
    // Scales the raw volume so that 128 becomes 1.0; the default 120 gives 120 / 128 = 0.9375. The
    // step has to run after the row of `menu_bgm_volume_raw`, or it would work from the fallback
    // instead of the stored value.
    adhoc_make_float(&v, value / 128.0);
    adhoc_set_member(host->vm, objects[ENV_OPTION], "menu_bgm_volume", &v);
}

static void menu_env_calendar(MenuHost *host, AdhocObject **objects)
{
    // ENV_CLASS still holds `MCalendar` here because the step directly follows its class row.
    // Behind a later class row the calendar natives would be bound to that other class.
    menu_game_bind_calendar_natives(host->vm, objects[ENV_CLASS]);
}

static void menu_env_favorites(MenuHost *host, AdhocObject **objects)
{
    menu_bind_favorites(host);
}

/* nil when the constructor gives nothing */
static void menu_env_transition(MenuHost *host, AdhocObject **objects)
{
    // menu_make_context_transition stores the member itself when it succeeds and sets its output
    // to nil when it fails. This step therefore writes only on failure, and `context.transition`
    // exists either way.
    AdhocValue transition;
    if (!menu_make_context_transition(host, &transition))
        adhoc_set_member(host->vm, host->context_module, "transition", &transition);
}

static void menu_env_pin_context(MenuHost *host, AdhocObject **objects)
{
    AdhocValue v;
    // The context is a detached module, so the table stores it in no other object and no member
    // path leads to it from the root. The host's C pointer refers to it, and the pin is taken on
    // the VM side for that reason.
    adhoc_make_object_value(&v, host->context_module);
    adhoc_pin(host->vm, &v);
}

/* ------------------------------------------------------------------ */
/* The table                                                            */

#define OBJ(where, name, target) {where, ENV_OBJECT, name, nullptr, DATA_NONE, 0, nullptr, target, nullptr}
// For objects that may already exist when the row runs. With OBJ the row would put a new object in
// their place and their members would no longer be found under that name.
#define HOLDER(where, name, target) {where, ENV_HOLDER, name, nullptr, DATA_NONE, 0, nullptr, target, nullptr}
// The target is ENV_CLASS, so the FN rows after it can add members to the new class until the next
// CLASS row takes over the slot.
#define CLASS(where, name, fn) {where, ENV_CLASS_ROW, name, fn, DATA_NONE, 0, nullptr, ENV_CLASS, nullptr}
#define FN(where, name, fn) {where, ENV_NATIVE, name, fn, DATA_NONE, 0, nullptr, 0, nullptr}
// The number arrives in the native as a pointer-sized integer. The same C function can thus be
// `menuPush` with 0 and `menuPop` with 2.
#define FN_INT(where, name, fn, n) {where, ENV_NATIVE, name, fn, DATA_INT, n, nullptr, 0, nullptr}
// The native receives its own member name as a C string and can tell by it which member was
// called, as with the nine `MCarData` members that share menu_native_car_row.
#define FN_NAME(where, name, fn) {where, ENV_NATIVE, name, fn, DATA_NAME, 0, nullptr, 0, nullptr}
#define FN_HOST(where, name, fn) {where, ENV_NATIVE, name, fn, DATA_HOST, 0, nullptr, 0, nullptr}
// Fixes the function to menu_native_text_answer, so a member that answers a constant string needs
// no C code of its own.
#define FN_TEXT(where, name, text) {where, ENV_NATIVE, name, menu_native_text_answer, DATA_TEXT, 0, text, 0, nullptr}
#define INT(where, name, n) {where, ENV_INT, name, nullptr, DATA_NONE, n, nullptr, 0, nullptr}
#define FLOAT(where, name, n) {where, ENV_FLOAT, name, nullptr, DATA_NONE, n, nullptr, 0, nullptr}
#define STR(where, name, text) {where, ENV_STRING, name, nullptr, DATA_NONE, 0, text, 0, nullptr}
#define INTS(where, name, n) {where, ENV_INT_ARRAY, name, nullptr, DATA_NONE, n, nullptr, 0, nullptr}
#define STRS(where, name, text) {where, ENV_STRING_ARRAY, name, nullptr, DATA_NONE, 0, text, 0, nullptr}
// ENV_ROOT is filler: the slot is looked up but a step does not use it, and nothing is stored
// under a name.
#define STEP(fn) {ENV_ROOT, ENV_STEP, nullptr, nullptr, DATA_NONE, 0, nullptr, 0, fn}

#define NIL menu_native_nil

// Order matters beyond what scripts see. A slot must be filled before a row uses it, ENV_CLASS
// members must come before the next CLASS row (`available` goes to `MRaceData`, `interpolate` to
// `MColorObject`), and steps must follow the rows they read. The transition step, for instance,
// needs both `MColorTransition` and the context.
static const MenuEnvRow g_menu_environment[] = {
    OBJ(ENV_ROOT, "main", ENV_MAIN),
    OBJ(ENV_MAIN, "game", ENV_GAME),
    OBJ(ENV_GAME, "option", ENV_OPTION),
    FN_HOST(ENV_OPTION, "apply", menu_native_apply_options),
    FN_INT(ENV_GAME, "menuPush", menu_native_menu_stack, 0),
    FN_INT(ENV_GAME, "menuRef", menu_native_menu_stack, 1),
    FN_INT(ENV_GAME, "menuPop", menu_native_menu_stack, 2),
    FN_INT(ENV_GAME, "menuClearStack", menu_native_menu_stack, 3),
    OBJ(ENV_GAME, "demonstration", ENV_DEMONSTRATION),
    INT(ENV_DEMONSTRATION, "movie_count", 0),
    FN_HOST(ENV_DEMONSTRATION, "resetMovieCount", menu_native_reset_movie_count),
    FN_INT(ENV_GAME, "isCourseAvailable", menu_native_course_available, 0),
    FN_INT(ENV_GAME, "setCourseAvailable", menu_native_course_available, 1),
    FN(ENV_GAME, "isCarAvailable", menu_native_car_available),
    INT(ENV_OPTION, "limit_favorite_car_only", 0),
    INT(ENV_OPTION, "limit_favorite_course_only", 0),
    FN_HOST(ENV_GAME, "setNeedSave", menu_native_set_need_save),
    FN_HOST(ENV_GAME, "setReturnToLastMenuProject", menu_native_return_to_last_project),
    STEP(menu_env_pad_natives),
    FN_NAME(ENV_GAME, "loadShutterSound", menu_photo_camera_method),
    INT(ENV_GAME, "need_save", 0),

    STR(ENV_OPTION, "game_zone", "us"),
    STR(ENV_OPTION, "special_arcade_tuner", ""),
    INT(ENV_OPTION, "wide_mode", 0),
    INT(ENV_OPTION, "automatic_gear", 1),
    INT(ENV_OPTION, "race_display_config", 0),
    INT(ENV_OPTION, "race_display_map", 1),
    INT(ENV_OPTION, "race_display_steering", 0),
    INT(ENV_OPTION, "race_display_meter", 1),
    INT(ENV_OPTION, "race_display_time", 1),
    INT(ENV_OPTION, "race_display_lap", 1),
    INT(ENV_OPTION, "race_display_position", 1),
    INT(ENV_OPTION, "race_display_car_name", 1),
    INT(ENV_OPTION, "race_display_suggested_gear", 1),
    INT(ENV_OPTION, "race_display_g_meter", 1),
    INT(ENV_OPTION, "can_watch_ending", 0),
    STR(ENV_OPTION, "sound_type", "STEREO"),
    INT(ENV_OPTION, "enableAC3", 0),

    INT(ENV_OPTION, "replay_display_enable", 0),
    INT(ENV_OPTION, "replay_memory_card_slot", 0),
    INT(ENV_OPTION, "opening_after_autoload", 1),
    INT(ENV_OPTION, "demo_movie_interval", 3),
    INT(ENV_OPTION, "auto_save", 1),
    INT(ENV_OPTION, "race_laps", 2),
    INT(ENV_OPTION, "tire_damage", 0),
    INT(ENV_OPTION, "assist_asm", 1),
    INT(ENV_OPTION, "assist_tcs", 1),
    INT(ENV_OPTION, "arcade_time_limit", 0),
    INT(ENV_OPTION, "split_race_laps", 2),
    INT(ENV_OPTION, "split_tire_damage", 0),
    INT(ENV_OPTION, "split_handicap", 0),
    INT(ENV_OPTION, "split_boost_level", 1),
    INT(ENV_OPTION, "album_slide_effect", 1),
    INT(ENV_OPTION, "album_slide_play_time", 8),
    INT(ENV_OPTION, "album_slide_transition_time", 4),
    INT(ENV_OPTION, "album_memory_card_slot", 0),
    INT(ENV_OPTION, "vibration_1p", 1),
    INT(ENV_OPTION, "vibration_2p", 1),
    INT(ENV_OPTION, "active_steering_1p", 0),
    INT(ENV_OPTION, "active_steering_2p", 0),
    INT(ENV_OPTION, "menu_bgm_volume_raw", 120),
    INT(ENV_OPTION, "menu_se_volume_raw", 120),
    INT(ENV_OPTION, "race_bgm_volume_raw", 120),
    INT(ENV_OPTION, "race_se_volume_raw", 120),
    INT(ENV_OPTION, "replay_bgm_volume_raw", 120),
    INT(ENV_OPTION, "replay_se_volume_raw", 120),
    INT(ENV_OPTION, "slide_bgm_volume_raw", 120),
    INT(ENV_OPTION, "narration", 1),

    STR(ENV_OPTION, "photo_shutter", "typeA"),
    STR(ENV_OPTION, "replay_mode", "NORMAL"),
    STR(ENV_OPTION, "replay_play_mode", "STRAIGHT"),
    STR(ENV_OPTION, "penalty_type", "NONE"),
    STR(ENV_OPTION, "photo_quality", "STANDARD"),
    STR(ENV_OPTION, "ustorage_photo_quality", "STANDARD"),
    STR(ENV_OPTION, "steering_assist_1p", "AMATEUR"),
    STR(ENV_OPTION, "steering_assist_2p", "AMATEUR"),
    STR(ENV_OPTION, "unit_velocity", "MPH"),
    STR(ENV_OPTION, "unit_power", "HP"),
    STR(ENV_OPTION, "unit_torque", "FTLB"),

    INT(ENV_OPTION, "photo_manual_focus", 0),
    INT(ENV_OPTION, "photo_professional", 0),
    STR(ENV_OPTION, "photo_aspect", "4x3"),
    INTS(ENV_OPTION, "race_color_correction", 4),
    INTS(ENV_OPTION, "replay_color_correction", 4),
    STRS(ENV_MAIN, "UsingLanguages", "US"),
    INT(ENV_MAIN, "UsingLanguageNum", 1),
    STR(ENV_GAME, "last_sequence", ""),
    INT(ENV_GAME, "labo_folder", -1),
    INT(ENV_GAME, "labo_list_index", -1),
    STR(ENV_GAME, "major_menu_page", ""),
    STR(ENV_GAME, "last_menu_project", ""),
    STR(ENV_GAME, "next_sequence", "menu"),
    STR(ENV_GAME, "major_menu_project", "arcade"),
    STR(ENV_GAME, "course_code", ""),
    INT(ENV_OPTION, "timeout_count_to_autodemo", 30),

    OBJ(ENV_MAIN, "sound", ENV_SOUND),
    FN_INT(ENV_SOUND, "play", menu_native_sound, MENU_SOUND_PLAY),
    FN_HOST(ENV_SOUND, "load", menu_native_sound_load),
    FN_HOST(ENV_SOUND, "unload", menu_native_sound_unload),
    FN_INT(ENV_SOUND, "keepMusic", menu_native_sound, MENU_SOUND_KEEP_MUSIC),
    FN_INT(ENV_SOUND, "fadeOutMusic", menu_native_sound, MENU_SOUND_FADE_OUT_MUSIC),
    FN_INT(ENV_SOUND, "startStream", menu_native_sound, MENU_SOUND_START_STREAM),
    FN_INT(ENV_SOUND, "isPlayingStream", menu_native_sound, MENU_SOUND_IS_PLAYING_STREAM),
    FN_INT(ENV_SOUND, "startStreamEx", menu_native_sound, MENU_SOUND_START_STREAM),
    FN_INT(ENV_SOUND, "stopStream", menu_native_sound, MENU_SOUND_STOP_STREAM),
    FN_INT(ENV_SOUND, "pauseStream", menu_native_sound, MENU_SOUND_PAUSE_STREAM),
    STEP(menu_env_bgm_volume),

    OBJ(ENV_MAIN, "menu", ENV_MENU),
    CLASS(ENV_MENU, "MCalendar", menu_native_calendar),
    STEP(menu_env_calendar),
    OBJ(ENV_MENU, "MUtility", ENV_UTILITY),
    FN(ENV_UTILITY, "GetTimeString", menu_native_time_string),
    FN(ENV_UTILITY, "GetFormatString", menu_native_format_string),
    FN(ENV_UTILITY, "GetMoneyString", menu_native_money_string),
    CLASS(ENV_MENU, "MRaceData", menu_native_race_data),
    FN(ENV_CLASS, "available", menu_native_race_available),
    CLASS(ENV_MENU, "MColorObject", menu_native_color),
    FN_INT(ENV_CLASS, "interpolate", menu_native_color, 1),
    FN(ENV_MENU, "MProgress", menu_native_progress),
    FN_HOST(ENV_MENU, "MLoggerControl", menu_native_logger_control),
    FN_NAME(ENV_MENU, "MColorTransition", menu_native_new_transition),
    FN_NAME(ENV_MENU, "MCrossTransition", menu_native_new_transition),
    FN_NAME(ENV_MENU, "MBlockTransition", menu_native_new_transition),

    OBJ(ENV_MENU, "MUnit", ENV_UNIT),
    FN_INT(ENV_UNIT, "GetUnitOfVelocity", menu_native_velocity, 0),
    FN_INT(ENV_UNIT, "GetVelocityForDisplay", menu_native_velocity, 1),
    FN_INT(ENV_UNIT, "GetCourseLengthString", menu_native_course_dimension, 0),
    FN_INT(ENV_UNIT, "GetCourseHeightString", menu_native_course_dimension, 1),
    FN_INT(ENV_UNIT, "GetUnitOfPower", menu_native_power, 0),
    FN_INT(ENV_UNIT, "GetPowerForDisplay", menu_native_power, 1),
    FN_INT(ENV_UNIT, "GetUnitOfTorque", menu_native_torque, 0),
    FN_INT(ENV_UNIT, "GetTorqueForDisplay", menu_native_torque, 1),
    FN_HOST(ENV_MENU, "MQuickWork", menu_native_quick_work),
    FN_INT(ENV_UNIT, "GetUnitOfMass", menu_native_mass_unit, 1),

    OBJ(ENV_MENU, "MCarData", ENV_CAR_DATA),
    FN_HOST(ENV_CAR_DATA, "GetCarName", menu_native_car_name),
    FN_INT(ENV_CAR_DATA, "GetShortCarName", menu_native_car_name, 1),
    FN_NAME(ENV_CAR_DATA, "GetCarLabel", menu_native_car_row),
    FN_NAME(ENV_CAR_DATA, "GetTuner", menu_native_car_row),
    FN_NAME(ENV_CAR_DATA, "GetCountry", menu_native_car_row),
    FN_NAME(ENV_CAR_DATA, "GetOpenModelType", menu_native_car_row),
    FN_NAME(ENV_CAR_DATA, "GetModelYear", menu_native_car_row),
    FN_NAME(ENV_CAR_DATA, "GetCategory", menu_native_car_row),
    FN_NAME(ENV_CAR_DATA, "GetPrice", menu_native_car_row),
    FN_NAME(ENV_CAR_DATA, "NotForSell", menu_native_car_row),
    FN_NAME(ENV_CAR_DATA, "GetDescriptionID", menu_native_car_row),
    FN_NAME(ENV_CAR_DATA, "GetRaceCode", menu_native_car_catalog),
    FN_NAME(ENV_CAR_DATA, "IsTireNormal", menu_native_car_catalog),
    FN_NAME(ENV_CAR_DATA, "RaceForbidden", menu_native_car_catalog),
    FN_NAME(ENV_CAR_DATA, "ShiftCarCode", menu_native_car_catalog),
    FN_NAME(ENV_CAR_DATA, "IsDirtRunnable", menu_native_car_catalog),
    FN_NAME(ENV_CAR_DATA, "IsTestCar", menu_native_car_catalog),
    FN_HOST(ENV_CAR_DATA, "PickUpEnemyCars", menu_native_pick_enemy_cars),

    CLASS(ENV_MENU, "MCarGarage", menu_native_car_garage),
    FN_INT(ENV_CLASS, "sortByRideHistory", menu_native_garage_sort, 0),
    FN_INT(ENV_CLASS, "sortByPower", menu_native_garage_sort, 1),
    FN_INT(ENV_CLASS, "sortByWeight", menu_native_garage_sort, 2),
    FN_INT(ENV_CLASS, "sortByPWR", menu_native_garage_sort, 3),
    FN_INT(ENV_CLASS, "sortByDate", menu_native_garage_sort, 4),
    FN_INT(ENV_CLASS, "sortByPrice", menu_native_garage_sort, 5),
    FN_INT(ENV_CLASS, "sortByYear", menu_native_garage_sort, 6),
    FN_INT(ENV_CLASS, "sortByCountry", menu_native_garage_sort, 7),
    FN_INT(ENV_CLASS, "sortByTuner", menu_native_garage_sort, 8),
    FN_INT(ENV_CLASS, "sortByName", menu_native_garage_sort, 9),
    FN_INT(ENV_CLASS, "sortByDriveTrain", menu_native_garage_sort, 10),
    FN_INT(ENV_CLASS, "sortByColor", menu_native_garage_sort, 11),
    FN_INT(ENV_CLASS, "sortByAspiration", menu_native_garage_sort, 12),
    CLASS(ENV_MENU, "MRandom", menu_native_random),
    FN(ENV_CLASS, "GetValue", menu_native_random_value),
    CLASS(ENV_MENU, "MMemoryCardPlayList", menu_playlist_init),

    STR(ENV_GAME, "difficulty", "EASY"),
    INT(ENV_GAME, "enemy_level", 0),
    STR(ENV_GAME, "race_code", ""),
    INT(ENV_GAME, "max_entry", 1),
    INT(ENV_GAME, "overwrite_enemy_num", 0),
    FN_INT(ENV_GAME, "setEntryCarCode", menu_native_set_entry_car, 1),
    FN_INT(ENV_GAME, "getEntryCarCode", menu_native_get_entry_car, 0),
    INT(ENV_OPTION, "limit_enemies_to_favorite_car_only", 0),
    HOLDER(ENV_GAME, "course_record", ENV_COURSE_RECORD),
    FN_INT(ENV_COURSE_RECORD, "getUnit", menu_native_get_unit, 0),
    HOLDER(ENV_GAME, "machine_record", ENV_MACHINE_RECORD),
    FN_INT(ENV_MACHINE_RECORD, "getMTUnit", menu_native_get_unit, 1),
    STEP(menu_env_favorites),

    OBJ(ENV_MENU, "MCourseData", ENV_COURSE_DATA),
    FN_INT(ENV_COURSE_DATA, "GetMaxCarNum", menu_native_course_data, 2),
    FN_INT(ENV_COURSE_DATA, "GetType", menu_native_course_data, 0),
    FN_INT(ENV_COURSE_DATA, "GetAttrString", menu_native_course_data, 1),
    FN_NAME(ENV_MENU, "MFadeActor", menu_new_actor),
    FN_NAME(ENV_MENU, "MMoveActor", menu_new_actor),
    FN_NAME(ENV_MENU, "MBlinkActor", menu_new_actor),
    FN_NAME(ENV_MENU, "MScaleActor", menu_new_actor),
    FN_NAME(ENV_MENU, "MRotateActor", menu_new_actor),
    FN_NAME(ENV_MENU, "MAnchorActor", menu_new_actor),
    FN_NAME(ENV_MENU, "MChaseActor", menu_new_actor),
    FN_HOST(ENV_MENU, "MScriptWatcher", menu_native_script_watcher),
    FN_INT(ENV_MENU, "MScriptEvent", menu_native_script_event, 1),
    FN_INT(ENV_MENU, "MFunctionEvent", menu_native_script_event, 0),
    FN_INT(ENV_MENU, "MKeyPressEvent", menu_native_key_event, 0),
    FN_INT(ENV_MENU, "MKeyReleaseEvent", menu_native_key_event, 1),
    FN_INT(ENV_MENU, "MActivateEvent", menu_native_key_event, 2),
    CLASS(ENV_MENU, "MMemoryCardManager", menu_native_memory_card_manager),
    FN(ENV_CLASS, "getExistValidGameData", menu_native_game_data),
    FN(ENV_CLASS, "setAction", menu_native_set_action),
    FN_NAME(ENV_CLASS, "setExistValidGameData", NIL),
    FN(ENV_CLASS, "getPrintList", menu_native_get_print_list),

    OBJ(ENV_MENU, "MSystem", ENV_SYSTEM),
    FN_INT(ENV_SYSTEM, "IsOEM", menu_native_mass_unit, 0),
    FN_TEXT(ENV_SYSTEM, "GetLanguage", "US"),
    FN_INT(ENV_SYSTEM, "SetLanguage", NIL, 1),
    FN_TEXT(ENV_SYSTEM, "GetRegionCode", "us"),
    FN_TEXT(ENV_SYSTEM, "GetVideoSystem", "NTSC"),
    FN_TEXT(ENV_SYSTEM, "GetVersionBranch", "main"),
    FN(ENV_SYSTEM, "SetLoadingMode", NIL),

    {ENV_ROOT, ENV_DETACHED, "context", nullptr, DATA_NONE, 0, nullptr, ENV_CONTEXT, nullptr},
    FN(ENV_CONTEXT, "getUpdateContext", menu_native_update_context),
    FN_HOST(ENV_CONTEXT, "getPadButtonState", menu_native_pad_button_state),
    FN(ENV_CONTEXT, "getPadAnalogChannel", menu_native_pad_analog_channel),
    FN_INT(ENV_CONTEXT, "enterEventLoop", menu_native_event_loop, 0),
    FN_INT(ENV_CONTEXT, "leaveEventLoop", menu_native_event_loop, 1),
    FLOAT(ENV_CONTEXT, "cursor_speed_ratio", 1.0),
    FN_INT(ENV_CONTEXT, "createRenderContext", menu_native_render_context, 1),
    FN_INT(ENV_CONTEXT, "getRenderContext", menu_native_render_context, 0),
    FN(ENV_CONTEXT, "unloadGpb", NIL),
    FN(ENV_CONTEXT, "loadGpb", menu_native_load_gpb),
    FN(ENV_CONTEXT, "existGpbBinary", menu_native_exist_gpb_binary),
    FN_HOST(ENV_CONTEXT, "translate", menu_native_translate),
    FN_INT(ENV_CONTEXT, "pushPage", menu_native_page_operation, MENU_OP_PUSH),
    FN_INT(ENV_CONTEXT, "startPage", menu_native_page_operation, MENU_OP_START),
    FN_INT(ENV_CONTEXT, "closePage", menu_native_page_operation, MENU_OP_CLOSE),
    FN_HOST(ENV_CONTEXT, "pushEvent", menu_native_push_event),
    FN_HOST(ENV_CONTEXT, "finish", menu_native_finish),
    STEP(menu_env_transition),
    INT(ENV_CONTEXT, "event_mask", -1),
    FLOAT(ENV_CONTEXT, "time_after_last_input", 0.0),
    FN(ENV_CONTEXT, "flushKeyEvent", NIL),
    FN(ENV_CONTEXT, "sync", menu_native_sync),
    FN_HOST(ENV_CONTEXT, "getCommonPage", menu_native_get_common_page),
    FN_HOST(ENV_CONTEXT, "getPrelightWidget", menu_native_prelight_widget),
    STEP(menu_env_pin_context),
};

// The result is borrowed, not allocated: an integer in pointer form, the host, or a pointer into
// the static table. Nothing has to be freed, but host data is valid only as long as the host
// itself.
static void *menu_env_data(MenuHost *host, const MenuEnvRow *row)
{
    switch (row->data) {
    case DATA_INT:
        // The double is cut to an integer and carried in the pointer value, so it must not be
        // dereferenced. A 0 becomes a null pointer, which lets natives such as
        // menu_native_render_context choose their branch with a plain `if (data)`.
        return (void *)(intptr_t)row->number;
    case DATA_NAME:
        return (void *)row->name;
    case DATA_HOST:
        return host;
    case DATA_TEXT:
        return (void *)row->text;
    default:
        // Also the case for DATA_NONE, so a native with user data 0 and one without user data
        // receive the same null.
        return nullptr;
    }
}

// Cases that leave the switch with `break` have put a value in `v`, which the last line stores
// under the row's name. Cases that `return` have stored their result already or have nothing to
// store.
static void menu_env_run_row(MenuHost *host, AdhocObject **objects, const MenuEnvRow *row)
{
    AdhocContext *vm = host->vm;
    AdhocObject *where = objects[row->where];
    AdhocValue v;
    switch (row->kind) {
    case ENV_HOLDER:
        // Both tests are needed: a member of that name that holds something other than a plain
        // object does not count, and a new object is made under the name instead.
        if (adhoc_get_own_member(vm, where, row->name, &v) && adhoc_as_object(&v, ADHOC_KIND_OBJECT)) {
            // Later rows then add to the object that was found, so `getUnit` joins whatever
            // `course_record` already contains.
            objects[row->target] = adhoc_as_object(&v, ADHOC_KIND_OBJECT);
            return;
        }
        objects[row->target] = menu_new_member_object(vm, where, row->name);
        return;
    case ENV_OBJECT:
        objects[row->target] = menu_new_member_object(vm, where, row->name);
        return;
    case ENV_DETACHED:
        // `where` plays no part here: the module is not stored in the root, although its row names
        // ENV_ROOT.
        objects[row->target] = adhoc_new_object(vm, row->name, nullptr, nullptr, nullptr);
        // Set as soon as the module exists, because later steps and natives reach the context
        // through the host and not through `objects`. The transition and pin steps both depend on
        // it.
        host->context_module = objects[row->target];
        return;
    case ENV_CLASS_ROW:
        // Overwrites the class of the previous class row in this slot; that class stays reachable
        // through the member stored for it.
        objects[ENV_CLASS] = adhoc_new_native_class(vm, row->name, row->fn, menu_env_data(host, row));
        adhoc_make_object_value(&v, objects[ENV_CLASS]);
        adhoc_set_member(vm, where, row->name, &v);
        return;
    case ENV_NATIVE:
        adhoc_make_native(&v, vm, row->name, row->fn, menu_env_data(host, row));
        break;
    case ENV_INT:
        // Negative numbers keep their sign: the -1 of `event_mask` becomes an integer with all
        // bits set.
        adhoc_make_int(&v, (int64_t)row->number);
        break;
    case ENV_FLOAT:
        adhoc_make_float(&v, row->number);
        break;
    case ENV_STRING:
        adhoc_make_string(&v, vm, row->text);
        break;
    case ENV_INT_ARRAY: {
        AdhocObject *array = adhoc_new_array(vm);
        AdhocValue zero;
        adhoc_make_int(&zero, 0);
        // `number` is the length here and not a value: a row with 4, as for
        // `race_color_correction`, yields the array 0, 0, 0, 0.
        for (int i = 0; i < (int)row->number; i++)
            adhoc_array_push(vm, array, &zero);
        adhoc_make_object_value(&v, array);
        break;
    }
    case ENV_STRING_ARRAY: {
        AdhocObject *array = adhoc_new_array(vm);
        AdhocValue item;
        adhoc_make_string(&item, vm, row->text);
        adhoc_array_push(vm, array, &item);
        adhoc_make_object_value(&v, array);
        break;
    }
    case ENV_STEP:
        // The step does its own storing, so it returns past the shared store below, which would
        // otherwise use an unset value and a null name.
        row->step(host, objects);
        return;
    default:
        return;
    }
    adhoc_set_member(vm, where, row->name, &v);
}

void menu_build_environment(MenuHost *host)
{
    // The slots live only for this one build. They start as null, so a row placed ahead of the one
    // that creates its object would work on a null object.
    AdhocObject *objects[ENV_TARGET_COUNT] = {};
    // Must be set before the loop, since the first row already stores `main` in the root.
    objects[ENV_ROOT] = adhoc_root_module(host->vm);
    for (const MenuEnvRow &row : g_menu_environment)
        menu_env_run_row(host, objects, &row);
}

// Returns 1 with the new transition in `out`, or 0 with `out` nil when a lookup or the constructor
// fails. A failure leaves the context's present `transition` member as it was, so a caller that
// wants it cleared must store the nil itself.
int menu_make_context_transition(MenuHost *host, AdhocValue *out)
{
    adhoc_make_nil(out);
    AdhocValue main_value, menu_value, constructor;
    AdhocObject *root = adhoc_root_module(host->vm);
    // The constructor is looked up by name on each call, not kept from the build, so a script that
    // replaces `main.menu.MColorTransition` also changes what is called here.
    if (!adhoc_get_own_member(host->vm, root, "main", &main_value) ||
        !adhoc_get_own_member(host->vm, adhoc_as_object(&main_value, ADHOC_KIND_OBJECT), "menu", &menu_value) ||
        !adhoc_get_own_member(host->vm, adhoc_as_object(&menu_value, ADHOC_KIND_OBJECT), "MColorTransition",
                              &constructor))
        return 0;
    AdhocValue result;
    // A negative result means the call failed. A call that succeeds but returns something other
    // than an object counts as a failure too, so `transition` is not given a number or a string
    // here.
    if (adhoc_call(host->vm, &constructor, 0, nullptr, &result) < 0 || !adhoc_as_object(&result, ADHOC_KIND_OBJECT))
        return 0;
    // host->context_module must already be set, which is why the table runs its transition step
    // after the context row.
    adhoc_set_member(host->vm, host->context_module, "transition", &result);
    *out = result;
    return 1;
}
