/*
 * race_hooks.cpp: the race subsystem's one registration: what the menu
 * host asks of the race (its MenuRaceHooks, set whole) and what the main
 * loop asks of the race flow: the race context, the loop's four checks,
 * quick races with their restarts and replays, and the switches on the
 * running race. The program has one race context; the table's members
 * reach it through the one start-up made.
 */
#include "race/race.h"
#include "race/race_hooks_local.h"

#include "game/game.h"
#include "menu/menu.h"
#include "platform/app/app_loop.h"
#include "platform/app/config/app_hooks.h"
#include "platform/input.h"
#include "platform/video.h"
#include "race/lifted/race_career.h"
#include "race/lifted/race_eval.h"
#include "race/lifted/race_pictures.h"
#include "race/lifted/race_ratings.h"
#include "race/lifted/race_replay.h"
#include "race/lifted/race_session.h"
#include "sim/car/car_params_layout.h"

#include <SDL2/SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

/* The car's active setup and the paint it holds (-1 none). */
int copy_current_setup(void *user, const FullCarRecord *car, CarSetupSlot *out, int32_t *color_index)
{
    // On failure neither the colour nor the return of 1 is reached, so color_index keeps whatever
    // the caller put there.
    if (!race_copy_current_setup(car, out))
        return 0;
    // The colour sits in the setup as one raw byte and is read as signed: 0x05 gives 5, while 0xFF
    // gives -1, the "none" value. Without the cast to int8_t, 0xFF would come out as 255, a paint
    // number.
    if (color_index)
        *color_index = (int8_t)out->bytes[SLOT_COLOUR.offset];
    return 1;
}

// The same figure start_quick_race uses for its field when the phantoms option is on.
int32_t read_field_size(void *) { return race_read_field_size(); }

// Set by the first successful context_create and cleared by context_destroy. Most functions below
// pass it straight on without testing it, so their calls belong between those two.
RaceContext *g_context;
// An owned copy of the image path the kept context was made from. It is needed after creation
// because read_event_rng opens the image only when first asked.
char *g_image_path;

/* The career's event random state: read from the game image once, then
 * advanced by every career event. */
uint32_t g_event_rng;
// Nonzero once g_event_rng holds a state read from the image. It also decides in start_event
// whether the kept state or the caller's is advanced.
int g_event_rng_read;

RaceContext *context_create(void *, const char *image_path)
{
    RaceContext *context = race_context_create(image_path);
    // Only the first context is kept. A further one made while it lives is still returned to the
    // caller, but g_context and the image path stay with the first; a failed creation changes
    // neither.
    if (!g_context && context) {
        g_context = context;
        free(g_image_path);
        g_image_path = image_path ? strdup(image_path) : nullptr;
    }
    return context;
}

void context_destroy(void *, RaceContext *context)
{
    // The shared state goes only with the context it belongs to; destroying another context leaves
    // it alone.
    if (context == g_context) {
        g_context = nullptr;
        free(g_image_path);
        g_image_path = nullptr;
        // The next context may come from another image, so the event random state has to be read
        // again instead of carrying on from the old one.
        g_event_rng_read = 0;
        // The record last handed out is released together with the kept context, and before that
        // context is destroyed.
        race_hook_release_handed();
    }
    race_context_destroy(context);
}

int licence_index(void *, const char *id) { return race_licence_index(id); }

uint32_t licence_note_result(void *, LicenceResult *result, int32_t kind, uint32_t time_ms)
{
    return race_licence_note_result(result, kind, time_ms);
}

int next_licence_code(void *, const char *code, char *out, size_t size)
{
    char next[RACE_LICENCE_ID_SIZE];
    // With no buffer, a zero size or no following licence, the result is 0 and out is not written.
    // The local next is read only after race_licence_next_id has succeeded.
    if (!out || size == 0 || !race_licence_next_id(code, next))
        return 0;
    // The copy is bounded by the caller's size, terminator included, so a small buffer receives a
    // shortened code.
    snprintf(out, size, "%s", next);
    return 1;
}

int read_event_rng(void *, uint32_t out[4])
{
    // A failed read leaves the flag at 0, so a later call tries the image again; after a success
    // the image is not read again until the kept context is destroyed.
    if (!g_event_rng_read)
        g_event_rng_read = race_init_event_rng(g_image_path, &g_event_rng);
    if (!g_event_rng_read)
        return 0;
    // This is the current state, not the one first read: once start_event has advanced
    // g_event_rng, a later call reports the advanced value.
    out[0] = g_event_rng;
    // The state is a single word although the interface carries four. start_event likewise looks
    // only at rng[0] when the values come back.
    out[1] = out[2] = out[3] = 0;
    return 1;
}

// Call this only after a start has succeeded, since the course and car labels are taken from the
// context as that start left it. It clears the whole record first, so round and round_count are 0
// unless the caller sets them afterwards.
void fill_info(MenuHost *host, const char *code, int licence, AppRaceInfo *info)
{
    memset(info, 0, sizeof *info);
    snprintf(info->course, sizeof info->course, "%s", race_course_label(g_context));
    snprintf(info->car, sizeof info->car, "%s", race_car_label(g_context));
    snprintf(info->code, sizeof info->code, "%s", code ? code : "");
    // Only a licence has a stored time looked up, under its code. Missions, events and later
    // rounds report RACE_NO_TIME, so the menu's licence times are not searched with a code of
    // another kind.
    info->best_ms = licence ? (int32_t)menu_get_license_time(host, code) : RACE_NO_TIME;
}

int start_licence(void *, MenuHost *host, const char *code, AppRaceInfo *info, char *message, size_t size)
{
    // Licences and missions share one start call; the 0 here and the 1 in start_mission tell them
    // apart. On failure info is left untouched and the reason is in message.
    if (!race_start_examination(g_context, code, 0, message, size))
        return 0;
    fill_info(host, code, 1, info);
    return 1;
}

int start_mission(void *, MenuHost *host, const char *code, AppRaceInfo *info, char *message, size_t size)
{
    if (!race_start_examination(g_context, code, 1, message, size))
        return 0;
    fill_info(host, code, 0, info);
    return 1;
}

/* The state the caller read comes back through read_event_rng; the one
 * kept here is the one that advances. */
int start_event(void *, MenuHost *host, const char *label, int32_t championship, const uint32_t rng[4],
                AppRaceInfo *info, char *message, size_t size)
{
    // The fallback for when no state was read from the image: it starts from the caller's first
    // word, or from 0 without one, and whatever the start does to it is lost on return.
    uint32_t local = rng ? rng[0] : 0;
    // Once the image state has been read, the caller's rng is ignored. For example, two events
    // started in a row with the same rng[0] still draw from successive states, because g_event_rng
    // itself moves on between them.
    uint32_t *state = g_event_rng_read ? &g_event_rng : &local;
    int32_t round = 0, rounds = 0;
    FullCarRecord car;
    uint8_t stored[GAME_CHAMPIONSHIP_CONTEXT_SIZE] = {};
    // A missing riding car does not stop the event here; race_start_event is given a null car and
    // settles the matter itself.
    int have_car = menu_read_riding_car(host, &car);
    // Outside a championship the menu is not asked at all. When the context is read, the part
    // passed on is the end of the stored record: the last RACE_CHAMPIONSHIP_CONTEXT_SIZE bytes.
    int have_context = championship && menu_read_championship_context(host, stored);
    /* the record's first bytes are not the championship's */
    const uint8_t *context = have_context ? stored + (GAME_CHAMPIONSHIP_CONTEXT_SIZE - RACE_CHAMPIONSHIP_CONTEXT_SIZE)
                                          : nullptr;
    if (!race_start_event(g_context, have_car ? &car : nullptr, context, label, championship, state, &round, &rounds,
                          message, size))
        return 0;
    fill_info(host, label, 0, info);
    // The round figures go in after fill_info, whose memset would otherwise wipe them.
    info->round = round;
    info->round_count = rounds;
    return 1;
}

int start_next_round(void *, MenuHost *host, const char *label, int32_t round, AppRaceInfo *info, char *message,
                     size_t size)
{
    int32_t rounds = 0;
    // The round number comes from the caller, while the number of rounds comes back from the race.
    if (!race_start_next_round(g_context, label, round, &rounds, message, size))
        return 0;
    // Starts empty, so the info shows an empty code if race_next_round_code writes nothing. The
    // menu gets this round's own code, not the championship label that was passed in.
    char code[32] = "";
    race_next_round_code(label, round, code, nullptr);
    fill_info(host, code, 0, info);
    info->round = round;
    info->round_count = rounds;
    return 1;
}

int exit_check(void *, MainLoopState *loop) { return race_poll_exit(g_context, loop); }

int finish_poll(void *, MainLoopState *loop) { return race_poll_finish(g_context, loop); }

// The frame step goes by address, so the load poll can change the loop's own dt; race_frame gets
// its step by value.
int load_poll(void *, MainLoopState *loop) { return race_poll_course_load(g_context, loop, &loop->dt); }

int race_frame(void *, MainLoopState *loop, float dt, int *drawn) { return race_run_frame(g_context, loop, dt, drawn); }

int start_quick_race(void *, const AppQuickRace *race, char *message, size_t size)
{
    const char *opponents[APP_OPPONENTS_MAX];
    // Only pointers into the request are gathered here, since race_start_arcade takes the
    // opponents as a list of strings; the request must stay valid until that call returns.
    for (int32_t i = 0; i < race->opponent_count && i < APP_OPPONENTS_MAX; i++)
        opponents[i] = race->opponents[i];
    /* a battle: the second player drives car 1 with the car's own setup
     * and the default options */
    RaceRequest second = {};
    // Set for every quick race: the null turns off a battle left on the context by an earlier one.
    // The request is declared at function level so that it still exists when race_start_arcade
    // runs.
    race_set_split_battle(g_context, race->battle ? &second : nullptr);
    if (race->battle) {
        if (!race->car2[0]) {
            snprintf(message, size, "the split battle has no second car");
            return 0;
        }
        const char *car2 = race->car2;
        // A battle is the two players' cars alone, so no extra field is asked for, whatever the
        // phantoms option says.
        race_set_next_field_size(0);
        race_set_laps(g_context, race->laps);
        race_set_mode(g_context, race->mode);
        // The second player's car travels as a list of one opponent: &car2 and &colour2 each stand
        // for a one-element array, with a count of 1. That makes it car 1, next to the first
        // player's car 0.
        return race_start_arcade(g_context, race->course, race->car, race->colour, &car2, &race->colour2, 1,
                                 message, size);
    }
    /* the field the settings ask for; no phantoms while they are off */
    race_set_next_field_size(app_options_get_int("race.phantoms", 0, 0, 1) ? race_read_field_size() : 0);
    // Time trial, laps and mode are put on the context before the start, because race_start_arcade
    // itself takes only the course, the cars and their colours.
    race_set_time_trial(g_context, race->time_trial);
    race_set_laps(g_context, race->laps);
    race_set_mode(g_context, race->mode);
    return race_start_arcade(g_context, race->course, race->car, race->colour, opponents, race->opponent_colours,
                             race->opponent_count, message, size);
}

int restart(void *, char *message, size_t size) { return race_restart(g_context, message, size); }

int set_spectator(void *, int flag) { return race_set_spectator(g_context, flag); }

/* A replay that ran has nothing new to replay: the quick menu follows it. */
int has_recorded_commands(void *)
{
    return race_has_replay_commands(g_context) && !race_is_replay(g_context);
}

int start_replay(void *, char *message, size_t size) { return race_start_replay(g_context, message, size); }

void end(void *) { race_end(g_context); }

// Held and paused are separate switches on the race: this sets the first, pause sets the second,
// and neither clears the other.
void freeze_step(void *, int frozen) { race_set_held(g_context, frozen); }

void pause(void *, int paused) { race_set_paused(g_context, paused); }
// Photos are allowed exactly while the race offers a photo view; the view itself is not passed on.
int photo_allowed(void *) { return race_photo_view(g_context) != nullptr; }

void reread_units(void *) { race_read_units(g_context, nullptr); }

void reset_presentation(void *) { race_reset_presentation(g_context); }

void post_entry_list(void *, MenuHost *) { race_post_prepared_entry_list(g_context); }

void draw_overlay(void *)
{
    // The overlay is drawn before the screens, so an open screen covers it.
    race_draw_overlay(g_context);
    race_draw_screens(g_context);
}
void screen_key(void *, int32_t key, uint32_t, int32_t release) { race_screen_key(g_context, key, release); }
/* the window's mouse actions: left up clicks, right up cancels */
void screen_pointer(void *, float x, float y, int inside, uint32_t action)
{
    // The action becomes 1 for a left release, 2 for a right release and 0 for anything else, so
    // presses and plain movement still report the position without acting. Note that inside moves
    // ahead of x and y.
    race_screen_pointer(g_context, inside, x, y, action == INPUT_MOUSE_LEFT_UP ? 1 : action == INPUT_MOUSE_RIGHT_UP ? 2 : 0);
}
int licence_result_showing(void *) { return race_licence_result_showing(g_context); }
/* The elimination's strike runs on the main loop's state; its fail
 * screen, test keys and the automation's arming reach the one context. */
void strike_step(void *, float dt)
{
    MainLoopState *loop = app_loop_state();
    // Without a loop state there is nothing for the strike to work on, so the step is skipped. The
    // loop's state, straight_on and titled_page go by address because the strike can alter the
    // loop's course.
    if (loop)
        custom_run_strike(g_context, loop, dt, &loop->state, &loop->straight_on, &loop->titled_page);
}
float strike_seconds(void *) { return race_strike_seconds(); }
int fail_screen_open(void *) { return race_has_fail_screen(g_context); }
void fail_screen_key(void *, uint32_t game_key)
{
    // Translates the game's key numbers to SDL's, which the fail screen expects: 38, for instance,
    // arrives as SDLK_UP. A key not listed is dropped and never reaches the screen.
    switch (game_key) {
    case 13: race_fail_screen_key(g_context, SDLK_RETURN); break;
    case 27: race_fail_screen_key(g_context, SDLK_ESCAPE); break;
    case 37: race_fail_screen_key(g_context, SDLK_LEFT); break;
    case 38: race_fail_screen_key(g_context, SDLK_UP); break;
    case 39: race_fail_screen_key(g_context, SDLK_RIGHT); break;
    case 40: race_fail_screen_key(g_context, SDLK_DOWN); break;
    default: break;
    }
}
int fail_screen_take_answer(void *, int *retry) { return race_fail_screen_take_answer(g_context, retry); }
int restart_failed(void *, char *message, size_t size) { return race_retry_failed_custom(g_context, message, size); }
void fail_screen_draw(void *) { race_draw_fail_screen(g_context); }
int test_strike(void *) { return race_test_strike_key(g_context); }
void log_fail_test(void *) { race_test_fail_key(g_context); }
// The mode argument is fixed at 1; the caller chooses only the thunder variant.
void arm_elimination(void *, int thunder) { race_arm_custom_mode(g_context, 1, thunder); }
void toggle_inspection_camera(void *) { race_toggle_inspection(g_context); }
void draw_field_label(void *) { race_draw_field_label(g_context); }
int toggle_cinema_camera(void *) { return race_toggle_cinema(g_context); }
int cinema_camera_on(void *) { return race_cinema_active(g_context); }
void cinema_key(void *, int32_t key) { race_cinema_key(g_context, key); }
void cinema_look(void *, int32_t dx, int32_t dy, int32_t wheel) { race_cinema_look(g_context, dx, dy, wheel); }

int preview_start(void *, const char *car, const char *course, int32_t colour)
{
    return race_preview_start(g_context, car, course, colour);
}

void preview_unload(void *) { race_preview_unload(g_context); }

/* The car ratings and the car spec evaluator, made once at start-up; the
 * evaluator's five car hooks each carry it as their context. */
void *rating_create(void *, const char *image_path) { return race_ratings_create(image_path); }

// The main loop holds the ratings as an untyped pointer, so the cast is right only for a pointer
// that came from rating_create.
void rating_destroy(void *, void *rating) { race_ratings_destroy((CarRatings *)rating); }

// Registered with the menus, while rating_create and rating_destroy are registered with the main
// loop: the object made through one table is used through the other.
int rate_cars(void *, void *rating, const uint64_t *codes, int32_t count, float *out)
{
    return race_ratings_rate((CarRatings *)rating, codes, count, out);
}

void *eval_create(void *, const char *image_path) { return race_eval_create(image_path); }

void eval_destroy(void *, void *evaluator) { race_eval_destroy((CarEvaluator *)evaluator); }

// Here the first parameter is not ignored as elsewhere: it is the evaluator that eval_install
// registered along with the function. The same holds for the four hooks that follow.
int make_car(void *evaluator, const char *label, int32_t paint, int64_t distance, uint32_t seed,
             uint8_t unit[GAME_COMPACT_UNIT_SIZE], FullCarRecord *out)
{
    return race_eval_make_car((CarEvaluator *)evaluator, label, paint, distance, seed, unit, out);
}

// The defaults filled in are the automatic gear ratios, written into the caller's record in place.
int part_defaults(void *evaluator, FullCarRecord *record)
{
    return race_eval_auto_gear_ratios((CarEvaluator *)evaluator, record);
}

int car_eval(void *evaluator, const FullCarRecord *record, int32_t out[3])
{
    return race_eval_car((CarEvaluator *)evaluator, record, out);
}

int car_model(void *evaluator, const FullCarRecord *record, float out[12])
{
    return race_eval_model_values((CarEvaluator *)evaluator, record, out);
}

int engine_curve(void *evaluator, FullCarRecord *record, int32_t kind, int32_t value, EngineCurveData *out)
{
    return race_eval_engine_curve((CarEvaluator *)evaluator, record, kind, value, out);
}

void eval_install(void *, void *evaluator)
{
    // With no evaluator the game's hooks stay as they were, rather than being set to functions
    // that would receive a null evaluator.
    if (!evaluator)
        return;
    // The game hands this pointer back on each call of the five hooks, so the evaluator has to
    // outlive their use.
    game_set_make_car_hook(make_car, evaluator);
    game_set_part_defaults_hook(part_defaults, evaluator);
    game_set_car_eval_hook(car_eval, evaluator);
    game_set_car_model_hook(car_model, evaluator);
    game_set_engine_curve_hook(engine_curve, evaluator);
}

void preview_draw(void *) { race_preview_draw(g_context); }

void preview_orbit(void *, float turn, float zoom) { race_preview_orbit(g_context, turn, zoom); }

/* KIVO_REPLAY_IMPORT's replay installed for the quick menu, and
 * KIVO_REPLAY_PLAY's played instead of the race. */
int install_replay(void *, const char *path, int play, char *message, size_t size)
{
    // Both paths take the same file and report alike; play decides whether the replay runs now or
    // is only installed.
    return play ? race_play_replay_file(g_context, path, message, size)
                : race_install_replay_file(g_context, path, message, size);
}

/* The replays folder's files for the menus and the game state. */
void set_replay_hooks(MenuRaceHooks *hooks)
{
    // These members work on the replay files alone and never touch g_context, so they do not
    // depend on a race context. A lambda without captures converts to the plain function pointer
    // the table needs.
    hooks->replay_read_playlist = [](void *, char (*names)[64], int32_t maximum) {
        return replay_read_playlist(names, maximum);
    };
    hooks->replay_write_playlist = [](void *, const char (*names)[64], int32_t count) {
        return replay_write_playlist(names, count);
    };
    hooks->replay_list_files = [](void *, char (*names)[64], int32_t maximum) {
        return replay_list_files(names, maximum);
    };
    hooks->replay_load_file = [](void *, const char *name, ReplayRecord *out) { return replay_load_file(name, out); };
    hooks->replay_serialize = [](void *, const ReplayRecord *record, uint8_t **bytes, size_t *size) {
        return replay_serialize(record, bytes, size);
    };
    hooks->replay_save_file = [](void *, const ReplayRecord *record, char *name, size_t size) {
        return replay_save_file(record, name, size);
    };
    hooks->replay_save_file_as = [](void *, const ReplayRecord *record, const char *name) {
        return replay_save_file_as(record, name);
    };
    hooks->replay_delete_file = [](void *, const char *name) { return replay_delete_file(name); };
    // Records are freed by the replay code's own function, so the menus need not know how a
    // record's memory is laid out.
    hooks->replay_record_free = [](void *, ReplayRecord *record) { replay_record_free(record); };
}

} // namespace

// Builds four tables, for the menus, the game, the video grade and the main loop, and hands each
// over once complete. Only function pointers are stored, so it can run before a race context
// exists. The tables start zeroed, which leaves a member not set here null.
void race_register_hooks(void)
{
    MenuRaceHooks hooks = {};
    hooks.copy_current_setup = copy_current_setup;
    hooks.licence_index = licence_index;
    hooks.rate_cars = rate_cars;
    // The logger and backdrop members work on the context the menus pass in, not on g_context. For
    // the logger, race_hook_logger_prepare is what places that context in the menus' front state.
    hooks.begin_logger_analysis = [](void *, RaceContext *race, char *message, size_t size) {
        return race_begin_logger_analysis(race, message, size);
    };
    hooks.step_logger_analysis = [](void *, RaceContext *race, float seconds, float *progress) {
        return race_step_logger_analysis(race, seconds, progress);
    };
    hooks.finish_logger_analysis = [](void *, RaceContext *race, int32_t slot, int ok) {
        race_finish_logger_analysis(race, slot, ok);
    };
    hooks.describe_logger_sources = [](void *, RaceContext *race, MenuLoggerSources *out) {
        return race_hook_describe_logger(race, out);
    };
    hooks.run_menu_backdrop = [](void *, RaceContext *race, float dt) { race_run_menu_backdrop(race, dt); };
    hooks.backdrop_ready = [](void *, RaceContext *race) { return race_backdrop_ready(race); };
    hooks.attach_custom_tile = [](void *, MenuHost *host) { race_custom_attach_tile(host); };
    hooks.take_custom_race = [](void *, MenuHost *host, char *course, char *car, int32_t *colour, int32_t *field,
                                int32_t *thunder) {
        return race_custom_take_race(host, course, car, colour, field, thunder);
    };
    // Must come before menu_set_race_hooks, so that the replay members are in the table when it is
    // handed over.
    set_replay_hooks(&hooks);
    menu_set_race_hooks(&hooks);
    GameRaceHooks game = {};
    // The same function as in the menus' table, so both sides get the same index for a licence id.
    game.licence_index = licence_index;
    game.licence_note_result = licence_note_result;
    game.replay_check_name = [](void *, const char *name) { return replay_check_name(name); };
    game_set_race_hooks(&game);
    VideoGradeHooks grade = {};
    // The caller supplies the buffers: 256 * 3 = 768 bytes of tone and 9 of matrix, for a 16-byte
    // key.
    grade.decode = [](void *, const uint8_t key[16], uint8_t tone[256 * 3], uint8_t matrix[9]) {
        return race_decode_grade(key, tone, matrix);
    };
    video_set_grade_hooks(&grade);
    AppRaceHooks app = {};
    app.read_field_size = read_field_size;
    app.context_create = context_create;
    app.context_destroy = context_destroy;
    app.exit_check = exit_check;
    app.load_poll = load_poll;
    app.finish_poll = finish_poll;
    app.race_frame = race_frame;
    app.start_quick_race = start_quick_race;
    app.restart = restart;
    app.set_spectator = set_spectator;
    app.has_recorded_commands = has_recorded_commands;
    app.start_replay = start_replay;
    app.end = end;
    app.freeze_step = freeze_step;
    app.pause = pause;
    app.photo_allowed = photo_allowed;
    app.reread_units = reread_units;
    app.reset_presentation = reset_presentation;
    app.post_entry_list = post_entry_list;
    app.draw_overlay = draw_overlay;
    app.screen_key = screen_key;
    app.screen_pointer = screen_pointer;
    app.licence_result_showing = licence_result_showing;
    app.strike_step = strike_step;
    app.strike_seconds = strike_seconds;
    app.fail_screen_open = fail_screen_open;
    app.fail_screen_key = fail_screen_key;
    app.fail_screen_take_answer = fail_screen_take_answer;
    app.restart_failed = restart_failed;
    app.fail_screen_draw = fail_screen_draw;
    app.test_strike = test_strike;
    app.log_fail_test = log_fail_test;
    app.arm_elimination = arm_elimination;
    // Unpacks the request into separate arguments; nothing is clamped or defaulted on the way.
    app.start_custom_race = [](void *, const AppCustomRace *race, char *message, size_t size) {
        return race_start_custom(g_context, race->course, race->car, race->colour, race->field, race->thunder,
                                 race->opponents, race->opponent_count, message, size);
    };
    app.toggle_inspection_camera = toggle_inspection_camera;
    app.draw_field_label = draw_field_label;
    app.toggle_cinema_camera = toggle_cinema_camera;
    app.cinema_camera_on = cinema_camera_on;
    app.cinema_key = cinema_key;
    app.cinema_look = cinema_look;
    app.preview_start = preview_start;
    app.preview_unload = preview_unload;
    app.rating_create = rating_create;
    app.rating_destroy = rating_destroy;
    app.eval_create = eval_create;
    app.eval_destroy = eval_destroy;
    app.eval_install = eval_install;
    app.next_licence_code = next_licence_code;
    app.read_event_rng = read_event_rng;
    app.start_licence = start_licence;
    app.start_mission = start_mission;
    app.start_event = start_event;
    app.start_next_round = start_next_round;
    app.championship_field = [](void *, int32_t field[6]) { return race_championship_field(g_context, field); };
    // The standings are ordered for the field held in the career race's state, not for one freshly
    // read through championship_field, so that state must already hold the championship's field.
    app.order_standings = [](void *, int32_t standings[6]) {
        return race_championship_standings(g_context, app_career_race()->field, standings);
    };
    app.preview_draw = preview_draw;
    app.preview_orbit = preview_orbit;
    app.install_replay = install_replay;
    // The number passed second is ignored; the replay is found by name alone.
    app.open_replay = [](void *, int32_t, const char *name, char *course, char *car, size_t size) {
        return race_hook_open_replay(g_context, name, course, car, size);
    };
    app.capture_replay = [](void *, AppReplayCapture *capture, char *message, size_t size) {
        return race_hook_capture_replay(g_context, capture, message, size);
    };
    // Returns 0 when the race keeps no ghost; unlike the replay capture above, it has no message
    // to explain that.
    app.export_ghost = [](void *, AppReplayCapture *capture) { return race_hook_export_ghost(g_context, capture); };
    app.load_ghost = [](void *, const char *name, int32_t *lap_ms, size_t *steps) {
        return race_hook_load_ghost(g_context, name, lap_ms, steps);
    };
    app.save_battle_replay = [](void *, char *name, size_t size) {
        return race_hook_save_battle_replay(g_context, name, size);
    };
    app.logger_analyze = [](void *, char *message, size_t size) {
        return race_analyse_logger(g_context, 1, message, size);
    };
    // A licence best above 0 stands in only where trace A has no time. With best 83450, a lap time
    // of 0 or RACE_NO_TIME becomes 83450, while a lap of 81200 stays. The call also points the
    // menus' analysis at g_context, so it belongs before that analysis begins.
    app.logger_prepare = [](void *, int32_t best) { race_hook_logger_prepare(g_context, best); };
    // The named replay is opened, used to replace the slot's recording and then freed, whether or
    // not the replacement worked; if it cannot be opened, the slot is not touched.
    app.logger_load_slot = [](void *, int32_t slot, const char *name, char *message, size_t size) {
        return race_hook_logger_load_slot(g_context, slot, name, message, size);
    };
    app.start_demonstration = [](void *, char *message, size_t size) {
        return race_start_demonstration(g_context, NULL, message, size);
    };
    app.demonstration_running = [](void *) { return race_is_demonstration(g_context); };
    app.demonstration_return = [](void *, char *message, size_t size) {
        return race_end_demonstration(g_context, message, size);
    };
    // Handed over last, when every member above has been filled in.
    app_set_race_hooks(&app);
}
