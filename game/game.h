/*
 * game.h: the career state. The save game tree lives outside every script
 * machine and is copied into and out of each menu host's `main.game`; this
 * header also gives the game natives the scripts call on that object, the
 * game's own binary records kept in it as base64 blobs, the car hooks that
 * the race session's car evaluator serves, and the pad mapping.
 *
 * Results are 1/0 unless a function says otherwise. Natives fail through
 * adhoc_error; recorders answer 0 and roll nothing back. Everything here
 * runs on the main thread.
 */
#ifndef KIVO_GAME_GAME_H
#define KIVO_GAME_GAME_H

#include <stddef.h>
#include <stdint.h>

#include "adhoc/adhoc.h"
#include "disc/data/disc_data.h"

/* ------------------------------------------------------------------ */
/* Save game tree and its payload                                     */

typedef struct SaveValue SaveValue;

/* One set of limits serves the reader and the writer, so that nothing is
 * written that cannot be read back. */
enum {
    SAVE_TREE_MAX_DEPTH = 32,      /* containers on one path, the root included */
    SAVE_PAYLOAD_MAX = 4194304,    /* bytes of a whole payload */
    SAVE_STRING_MAX = 1048576,     /* bytes of one string */
    SAVE_ARRAY_MAX = 1048576,      /* items of one array */
    SAVE_MAP_MAX = 65536,          /* members of one map */
    SAVE_KEY_MAX = 255,            /* bytes of a member key (at least 1) */
    SAVE_NAME_MAX = 63,            /* bytes of a map's object name */
};

/* The payload of a value ("VX8G", format 1, the value) in a new buffer
 * that the caller frees with free(). 0 when the value breaks a limit. */
int save_serialize_value(const SaveValue *value, uint8_t **out_bytes, size_t *out_size);
/* The value of a payload, or null for anything the writer would not write
 * (unknown tags, lengths past the end, too deep, duplicate keys, trailing
 * bytes, another format version). */
SaveValue *save_parse_value(const void *bytes, size_t size);
/* Frees a value from save_parse_value (null is fine). */
void save_value_free(SaveValue *value);

/* ------------------------------------------------------------------ */
/* Save state                                                           */

/* Frees the old state and opens a new one with an empty tree. Saving is
 * off for a null or empty folder or one longer than 1,099 bytes. */
void save_open_folder(const char *folder);
/* Frees the tree; the state is closed. */
void save_reset(void);
/* The save folder; "" when saving is off or the state is closed. */
const char *save_folder(void);
/* The slot recorded as active; 0 for none. */
int save_active_slot(void);
/* The loaded profile slot 1..8; 0 for none. */
int save_current_slot(void);
/* The last save message; "" after a success. */
const char *save_status_text(void);
int save_has_unsaved_changes(void);
/* Marks unsaved changes when a slot is loaded. */
void save_mark_unsaved_changes(void);
/* 1 when the tree's option.auto_save is a non-zero number, true or absent. */
int save_auto_save_enabled(void);
/* The loaded profile's username; "" with no slot loaded. */
const char *save_get_username(void);
/* The save game tree (a map), null while closed. It changes with every
 * pull and option store. */
const SaveValue *save_game_tree(void);

/* The tree's option.<key> when it is a number or bool, else `fallback`. */
double save_get_option_number(const char *key, double fallback);
/* 1 with the values (truncated) when option.<key> is an array of exactly
 * `count` numbers; 0 with nothing written otherwise. */
int save_get_option_ints(const char *key, int32_t *out, int32_t count);
/* Stores option.<key> as an array of ints (creating `option`) and marks
 * the tree changed; 0 while closed, for null arguments or count above
 * 100,000. */
int save_set_option_ints(const char *key, const int32_t *values, int32_t count);
/* 1 when option.<key> is a blob of exactly `capacity` bytes. */
int save_get_option_blob(const char *key, void *out, size_t capacity);
/* Stores the bytes as the blob option.<key> (creating `option`) and marks
 * the tree changed. */
int save_set_option_blob(const char *key, const void *bytes, size_t size);

/* ------------------------------------------------------------------ */
/* Bridge between the tree and a script machine's game object          */

/* Pull flag: rebuild the tree from the object; without it the object is
 * deep-merged into the tree. */
enum { SAVE_PULL_REPLACE = 1 };

/* Copies the tree onto the game object (nothing while closed). */
void save_push_game_to_vm(AdhocContext *vm, AdhocObject *game);
/* Merges or (SAVE_PULL_REPLACE) replaces the tree with the object's data;
 * failure sets the status "The current game state could not be
 * serialized." and keeps the tree. */
int save_pull_game_from_vm(AdhocContext *vm, AdhocObject *game, int flags);
/* The career members of the game object as a payload of a map named
 * "snapshot"; the caller frees the bytes with free(). */
int save_snapshot_game(AdhocContext *vm, AdhocObject *game, uint8_t **out_bytes, size_t *out_size);
/* A payload's root map onto the game object, the career mirrored. */
int save_replace_game(AdhocContext *vm, AdhocObject *game, const void *payload, size_t size);
/* With a slot loaded and the tree's `option` a map: that map onto the
 * game object's `option`. */
int save_copy_saved_options(AdhocContext *vm, AdhocObject *game);

/* ------------------------------------------------------------------ */
/* Blobs and the game's records                                        */

enum {
    GAME_COMPACT_UNIT_SIZE = 32,
    GAME_OIL_STATE_SIZE = 32,
    GAME_OIL_STATE_OFFSET = 1176,      /* in FullCarRecord */
    GAME_MENU_STACK_SIZE = 584,
    GAME_CHAMPIONSHIP_CONTEXT_SIZE = 144,
    GAME_NO_TIME = 359999999,
};

/* Sets the member to a one-element array holding the bytes in base64. */
int game_write_blob(AdhocContext *vm, AdhocObject *object, const char *key, const void *bytes, size_t size);
/* The decoded bytes of the member's base64 pieces; 0 when they are not
 * valid or would exceed `capacity`. */
size_t game_read_blob(AdhocContext *vm, AdhocObject *object, const char *key, void *out, size_t capacity);
/* The car's `full_car_kz7` (exactly one record), with a present 32-number
 * `oil_state` over its last 32 bytes. */
int game_read_full_car(AdhocContext *vm, AdhocObject *car, FullCarRecord *out);
/* Replaces the oil state of the garage's riding car (record and
 * `oil_state`) and marks the game dirty. */
int game_store_oil_state(AdhocContext *vm, AdhocObject *game, const uint8_t oil[GAME_OIL_STATE_SIZE]);
/* Always 1: the car's `compact_unit_kz7` (zeros when missing), with its
 * int members code, table, flags, acquisition_word, odometer and history
 * laid over their fields. */
int game_read_compact_unit(AdhocContext *vm, AdhocObject *car, uint8_t out[GAME_COMPACT_UNIT_SIZE]);
/* The menu stack operations "menuPush", "menuRef", "menuPop",
 * "menuClearStack", "saveMenuStack", "loadMenuStack" on the game object:
 * 0 with the result, or the result of adhoc_error. */
int game_menu_stack_op(AdhocContext *vm, AdhocObject *game, const char *operation, int32_t argc,
                       const AdhocValue *argv, AdhocValue *out);
/* Calls the game object's `_markDirty` when it has one. */
void game_mark_dirty(AdhocContext *vm, AdhocObject *game);

/* Record words: bits 0-3 kind (1 licence test, 2 race, 3 mission), 4-7
 * the best and 8-11 the latest result code (15 none), other bits kept.
 * The first result sets kind and both codes; later ones of the same kind
 * set the latest code and a better best. 0 for another kind. */
int game_record_note_result(uint32_t *word, int kind, int code);
int game_note_record_result(uint32_t *word, int kind, int code);
/* 1 when the word's best code is at most `code` and not 15. */
int game_record_has_best(uint32_t word, int code);

/* Fields of a RACE row of DB_RACE_ROW_SIZE bytes. */
int64_t game_race_prize(const uint8_t *race_row, int place);
int32_t game_race_row_value(const uint8_t *race_row, int field);
/* The price a part row gives under one of the game's price rules; -1 for
 * another rule or a row too short for the field. */
int64_t game_part_price(uint32_t rule, const uint8_t *row, size_t row_size);
/* The SpecCode of a part of a kind and stage in a CarPartsFile, or
 * SPEC_CODE_NONE; kind 31 always answers 31 << 32. */
uint64_t game_car_part_code(const uint8_t *file, size_t size, int32_t kind, int32_t stage);
/* The model year of a 24-byte GENERIC_CAR row. */
int32_t game_car_model_year(const uint8_t *car_row);
/* The integer part with "," every three digits, "--" at or below 0; 0 for
 * non-finite values, values of 2^63 or more, or a short buffer. */
int game_format_thousands(double value, char *out, size_t size);
/* Inserts a code into an ascending 128-slot list (present codes stay once;
 * the last slot falls out). */
void game_insert_sorted_code(uint64_t list[128], uint64_t code);
/* The extra driver points of a finishing place 0..5; 0 without tables. */
int32_t core_additional_driver_points(const CoreRaceTables *tables, int place);
/* The diary name table of the game image: 27 entries of 24 bytes, null
 * when the event tables are not loaded. */
const uint8_t *game_diary_names(void);

/* ------------------------------------------------------------------ */
/* Natives                                                              */

/* Creates the game object's missing career sub-objects and installs the
 * game natives (money, garage, calendar, records, menu stack). */
void game_register_natives(AdhocContext *vm, AdhocObject *game);
/* Installs the car-setting natives on a car object. */
void game_register_car_setting_natives(AdhocContext *vm, AdhocObject *car);
/* dateToDay, dayToDate, dayToGameDay, gameDayToDay and dayToWeekDay on a
 * class. Days count from 1 January 2000 (proleptic Gregorian), game days
 * from 2 April 2005, week day 0 is Sunday. */
void game_bind_calendar_natives(AdhocContext *vm, AdhocObject *cls);
/* The console diary entry of a day before calendar.today: -1 unreadable,
 * 0 none, 1 with its 16 bytes. */
int game_calendar_event(AdhocContext *vm, AdhocObject *calendar, int32_t argc, const AdhocValue *argv,
                        uint8_t out[16]);

typedef struct GameFavoritesHooks {
    void *host;
    uint64_t (*label_to_key)(void *host, const char *label);        /* SPEC_CODE_NONE: no such item */
    void (*key_to_label)(AdhocValue *out, AdhocContext *vm, void *host, uint64_t key);
    void (*changed)(void *host);
} GameFavoritesHooks;

/* clear, getSize, isFull, has, append, remove, buildLabelList and dump on
 * a favourites object over its `codes` (at most 32 keys). The record must
 * live as long as the natives. */
void game_bind_favorites_natives(AdhocContext *vm, AdhocObject *favorites, const GameFavoritesHooks *hooks);
/* resetPadConfig (player 0 or 1) on the option object. */
void game_register_pad_natives(AdhocContext *vm, AdhocObject *option);

/* ------------------------------------------------------------------ */
/* Recorders                                                           */

/* One licence test's result as the race session keeps it. */
typedef struct LicenceResult {
    uint32_t record_word;   /* the career's original_record */
    uint32_t result_code;   /* 9, 10 or 11; 13 none */
    uint32_t best_time_ms;  /* GAME_NO_TIME none */
} LicenceResult;

/* Each needs calendar.today as three numbers and an int from the
 * calendar's `_getRaceKey` for the label, and ends by marking the game
 * dirty. Positions count from 0 and are clamped to 5. */
int game_record_event_result(AdhocContext *vm, AdhocObject *game, const char *race_label, int finished,
                             int32_t position, uint32_t time_ms, int32_t driver_kind, int32_t score,
                             int32_t prize, int32_t *best_position, int32_t *prize_out);
/* `points` are the six cars' championship points, the player first;
 * `grand_prize` is the grand prize divided by 100. `credited` gets the
 * round prize plus the grand prize, `grand_paid` the grand prize. */
int game_record_championship_result(AdhocContext *vm, AdhocObject *game, const char *round_label,
                                    const char *championship_label, int finished, int final_round,
                                    int32_t position, uint32_t time_ms, int32_t driver_kind, int32_t score,
                                    int32_t prize, const int32_t points[6], uint16_t grand_prize,
                                    int32_t *credited, int32_t *grand_paid);
/* `credited` gets the prize paid. */
int game_record_mission_result(AdhocContext *vm, AdhocObject *game, const char *label, int finished,
                               int32_t position, uint32_t time_ms, int32_t score, int32_t prize,
                               int32_t *credited);
/* Folds the attempt into the record (through the race hooks); a result
 * worth recording goes into the licence's unit and its ten best times. */
int game_record_licence_attempt(AdhocContext *vm, AdhocObject *game, const char *licence_id, LicenceResult *record,
                                int32_t attempt_state, uint32_t time_ms, int32_t date);
/* The stored record word with result 13 and no time; 0 for an id that is
 * not a licence test or has no race record. */
int game_read_licence_record(AdhocContext *vm, AdhocObject *game, const char *licence_id, LicenceResult *out);
/* The licence's best time, GAME_NO_TIME when none. */
uint32_t game_licence_best_time(AdhocContext *vm, AdhocObject *game, const char *licence_id);
/* A calendar entry for a visit of the licence test. */
int game_store_licence_visit(AdhocContext *vm, AdhocObject *game, const char *licence_id);
int game_add_career_mileage(AdhocContext *vm, AdhocObject *game, int64_t a_uvid_distance, int64_t v_uvid_distance);
/* The 144-byte record: 8 bytes not kept, then the championship's
 * 136-byte `context_kz7`. Reading gives zeros without a context and
 * answers 0 only when a present one does not decode. */
int game_read_championship_context(AdhocContext *vm, AdhocObject *game, uint8_t out[GAME_CHAMPIONSHIP_CONTEXT_SIZE]);
int game_store_championship_context(AdhocContext *vm, AdhocObject *game,
                                    const uint8_t record[GAME_CHAMPIONSHIP_CONTEXT_SIZE]);

/* ------------------------------------------------------------------ */
/* The race session's services                                         */

/* Filled by the race session's engine-curve hook; only passed on here. */
typedef struct EngineCurveData EngineCurveData;

typedef int (*GameMakeCarHook)(void *context, const char *label, int32_t paint, int64_t distance, uint32_t seed,
                               uint8_t unit[GAME_COMPACT_UNIT_SIZE], FullCarRecord *out);
typedef int (*GamePartDefaultsHook)(void *context, FullCarRecord *record);
typedef int (*GameCarEvalHook)(void *context, const FullCarRecord *record, int32_t out[3]);
typedef int (*GameCarModelHook)(void *context, const FullCarRecord *record, float out[12]);
typedef int (*GameEngineCurveHook)(void *context, FullCarRecord *record, int32_t kind, int32_t value,
                                   EngineCurveData *out);

/* What the game state asks of the race session. A null member gives the
 * nothing-answer: the car operations fail, no id is a licence test (-1),
 * and a licence attempt records nothing (13). */
typedef struct GameRaceHooks {
    void *user; /* for licence_index and licence_note_result */
    int (*licence_index)(void *user, const char *id);
    uint32_t (*licence_note_result)(void *user, LicenceResult *result, int32_t kind, uint32_t time_ms);
    /* the car hooks carry the car evaluator as their own context */
    GameMakeCarHook make_car;
    void *make_car_context;
    GamePartDefaultsHook part_defaults;
    void *part_defaults_context;
    GameCarEvalHook car_eval;
    void *car_eval_context;
    GameCarModelHook car_model;
    void *car_model_context;
    GameEngineCurveHook engine_curve;
    void *engine_curve_context;
} GameRaceHooks;

/* Copies the table; null restores the null defaults. */
void game_set_race_hooks(const GameRaceHooks *hooks);
/* Each sets one car hook of the table; (null, null) removes it. */
void game_set_make_car_hook(GameMakeCarHook hook, void *context);
void game_set_part_defaults_hook(GamePartDefaultsHook hook, void *context);
void game_set_car_eval_hook(GameCarEvalHook hook, void *context);
void game_set_car_model_hook(GameCarModelHook hook, void *context);
void game_set_engine_curve_hook(GameEngineCurveHook hook, void *context);

/* Registers the game state's table with the platform layer's settings
 * files (app_set_game_hooks); called by the process entry. */
void game_register_app_hooks(void);

/* ------------------------------------------------------------------ */
/* Car operations                                                      */

int game_make_car_available(void);
/* Builds a new car on the object through the make-car hook: its records,
 * car_code, color_index, odometer and the car-setting natives. */
int game_make_car(AdhocContext *vm, AdhocObject *car, const char *label, int32_t colour, int64_t distance);
/* Power in 1/100 PS, torque in 1/100 kgf.m, weight in kg. */
int game_evaluate_owned_car(AdhocContext *vm, AdhocObject *car, int32_t out[3]);
int game_car_model_values(AdhocContext *vm, AdhocObject *car, float out[12]);
/* The automatic gear ratios of the car's setup, written back. */
int game_apply_part_defaults(AdhocContext *vm, AdhocObject *car);
/* Kind 0..3 of the engine and gear diagrams; kind 1 writes the record back. */
int game_car_engine_curve(AdhocContext *vm, AdhocObject *car, int32_t kind, int32_t value, EngineCurveData *out);
/* One setting (page, parameter) of the active setup slot. */
int game_setup_get_param(const FullCarRecord *record, int page, int parameter, int32_t *out);
int game_setup_set_param(FullCarRecord *record, int page, int parameter, int32_t value);
/* Setting bounds of gears 0..count from count + 1 ratio words (0 the
 * reverse); entries above count are 0, and a count outside 1..9 gives
 * zeros only. */
void game_smooth_gear_bounds(int32_t count, const int16_t *ratios, int32_t lower[10], int32_t upper[10]);
/* The 32-byte oil state of a new or used car from its used distance and
 * the game's condition table; a race car keeps the builder's zeros.
 * Float sums round as the caller's rounding mode says. */
void game_init_car_condition(uint8_t oil[GAME_OIL_STATE_SIZE], int64_t distance, int race_car,
                             const CoreOilTable *tables);

/* ------------------------------------------------------------------ */
/* Pad                                                                 */

enum { PAD_MAPPING_ENTRIES = 22, RACE_INPUT_VALUES = 20 };

/* Entries 0..15 the race input channel of each pad button (bit order),
 * 16 and 17 the sticks' horizontal axes (-2 steers), 18..21 left stick
 * up, down, right stick up, down; -1 unassigned. */
typedef struct PadMapping {
    int32_t entries[PAD_MAPPING_ENTRIES];
} PadMapping;

/* The defaults of player 0 or 1. */
void game_reset_pad_config(PadMapping *map, int player);
/* The defaults overlaid by the option object's pad lists; the answer
 * points at the analog part (entry 16). */
const int32_t *game_read_pad_config(AdhocContext *vm, AdhocObject *option, int player, PadMapping *out);
/* Channels 0..17 (0..1), out[18] the steering (positive left) and out[19]
 * the mask of analog channels (bit 0 steering), from a pad's six axes
 * (left x, y, right x, y, triggers) and its button bits. */
void game_pad_to_race_input(const PadMapping *map, const float axes[6], uint32_t buttons,
                            float out[RACE_INPUT_VALUES]);

#endif
