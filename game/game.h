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
/* Save containers and the save folder                                  */

/* A container file is a 32-byte header ("OVX8SAVE", version 1, header
 * size 32, payload length, CRC-32 of the payload, CRC-32 of header bytes
 * 0..27) and the payload. Reading one file gives one of these codes. */
enum {
    SAVE_CONTAINER_HEADER = 32,
    SAVE_FILE_BACKUP = 2,      /* the ".bak" copy was read */
    SAVE_FILE_VALID = 1,
    SAVE_FILE_MISSING = 0,
    SAVE_FILE_UNREADABLE = -1, /* exists, but cannot be opened, sized, allocated or read */
    SAVE_FILE_DAMAGED = -2,    /* any failed check, a short file included */
    SAVE_FILE_NEWER = -3,      /* a later container version */
};

/* 1 when every folder along the path (at most 1,099 bytes) exists
 * afterwards; an existing folder is success, a file in the way fails. */
int save_make_folders(const char *path);
/* The payload of a valid container at `path`, else of its ".bak" copy
 * (not tried for SAVE_FILE_NEWER): 1 or 2 with a new buffer the caller
 * frees, else the file's own code. The time is the last write time in
 * Unix seconds. These two functions touch no save state and may run on
 * another thread. */
int save_read_container_or_backup(const char *path, uint8_t **out_bytes, uint64_t *out_size, int64_t *out_time);
/* The code of one file (its ".bak" is not tried); for a valid file the
 * whole file image, header and payload, in a new buffer. */
int save_read_container_image(const char *path, uint8_t **out_image, uint64_t *out_size, int64_t *out_time);
/* Writes a container of 1..4,194,304 payload bytes atomically. A valid
 * old file is first copied to "<path>.bak"; an old file that is
 * unreadable or newer makes the write fail and stays untouched. */
int save_write_container(const char *path, const void *payload, uint64_t size);

/* ------------------------------------------------------------------ */
/* Profile slots                                                        */

enum {
    SAVE_SLOT_COUNT = 8,
    SAVE_PLAYER_NAME_CHARS = 24,
    SAVE_PLAYER_NAME_BYTES = 4 * SAVE_PLAYER_NAME_CHARS + 1, /* 24 UTF-8 characters and a NUL */
};

/* The reader answers a container read code (as
 * save_read_container_or_backup) with the payload in a new buffer; the
 * writer writes a container of the payload and answers 1/0. Slot
 * operations pass them the paths of the save folder; null means the
 * container functions directly. Frames drawn while one runs (the menu's
 * profile I/O) find the save state busy. */
typedef int (*SaveReadFn)(const char *path, uint8_t **out_bytes, uint64_t *out_size, void *user);
typedef int (*SaveWriteFn)(const char *path, const void *bytes, uint64_t size, void *user);

typedef struct SaveSlotSummary {
    char name[SAVE_PLAYER_NAME_BYTES]; /* the player name */
    int source;                        /* 1 the slot file, 2 its ".bak" */
    int64_t write_time;                /* Unix seconds */
} SaveSlotSummary;

/* "<save folder>/<relative>" (no second separator after one the folder
 * ends in); 0 when saving is off or it does not fit. */
int save_folder_path(char *out, size_t size, const char *relative);
/* 1 when the file begins with the container's magic: a native file
 * rather than a console one. */
int save_file_is_container(const char *path);
/* save_open_folder, then the slot recorded as active is loaded. */
void save_startup(const char *folder);
/* 1 while a slot operation waits for its reader or writer. */
int save_busy(void);
/* 1 with the trimmed name when `name` is a valid player name: 1 to 24
 * UTF-8 characters after trimming blanks, no control characters. */
int save_check_player_name(const char *name, char out[SAVE_PLAYER_NAME_BYTES]);
/* 1 with the player name when a payload is a valid profile. */
int save_profile_name(const void *payload, size_t size, char name[SAVE_PLAYER_NAME_BYTES]);
/* Sets the last save message for an operation on the save folder made
 * outside this library (player packages): "" after a success. */
void save_set_status_text(const char *text);
/* "<folder>/profile_<slot>.ovx8"; 0 when saving is off, the slot is not
 * 1..8 or the path does not fit. */
int save_slot_path(int slot, char *out, size_t size);
/* 1 when neither the slot file nor its ".bak" exists (nor anything that
 * cannot be looked at). */
int save_slot_empty(int slot);
/* 1 (slot file) or 2 (".bak") for a readable valid profile; 0 or less
 * (a container read code, -2 for a payload that is no profile) else. */
int save_slot_summary(int slot, SaveSlotSummary *out);
/* Loads a slot (1..8) through the reader, recording it as the active slot
 * through the writer. Failures keep the tree and the loaded slot. */
int save_load_slot_ex(int slot, SaveReadFn reader, SaveWriteFn active_writer, void *user);
int save_load_slot(int slot);
/* Writes the tree to the loaded slot. */
int save_write_slot(SaveWriteFn writer, void *user);
int save_write_now(void);
/* A new career in an empty slot (neither file nor ".bak"), keeping only
 * the current options; it becomes the loaded slot. */
int save_new_profile(int slot, const char *name, SaveWriteFn writer, void *user);
/* Sets the loaded profile's player name and writes it; the old name comes
 * back when the write fails. */
int save_rename_profile(const char *name, SaveWriteFn writer, void *user);
/* A native profile container (or a console save) into an empty slot; the
 * slot is not loaded. */
int save_import_to_slot(int slot, const char *path, SaveWriteFn writer, void *user);
/* The slot's valid profile (or its ".bak"), read directly, onto the
 * object as a replace does. */
int save_read_slot_into(AdhocContext *vm, AdhocObject *object, int slot);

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
 * a licence attempt records nothing (13), and no replay name is valid. */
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
    /* the name rule of the replays folder (null: no name is valid) */
    int (*replay_check_name)(void *user, const char *name);
} GameRaceHooks;

/* Copies the table; null restores the null defaults. */
void game_set_race_hooks(const GameRaceHooks *hooks);
/* The replays folder's name rule through the table; 0 without it. */
int game_check_replay_name(const char *name);
/* Each sets one car hook of the table; (null, null) removes it. */
void game_set_make_car_hook(GameMakeCarHook hook, void *context);
void game_set_part_defaults_hook(GamePartDefaultsHook hook, void *context);
void game_set_car_eval_hook(GameCarEvalHook hook, void *context);
void game_set_car_model_hook(GameCarModelHook hook, void *context);
void game_set_engine_curve_hook(GameEngineCurveHook hook, void *context);

/* The game state's table in the platform layer (start-up, settings files,
 * shutdown): filled, or filled and registered (app_set_game_hooks). The
 * Save Games screen adds its members to the filled table and registers it
 * from the process entry. */
typedef struct AppGameHooks AppGameHooks;
void game_fill_app_hooks(AppGameHooks *hooks);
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

/* ------------------------------------------------------------------ */
/* Console sources, media imports, replays and films                   */

/* A console source: the save folders of an extracted card folder (or of a
 * memory-card image or ".kzs" file, which are only recognised). Names are
 * 1..31 bytes of printable ASCII that name the same file everywhere;
 * others are skipped. At most 256 folders, 256 files each, 8 MiB a file. */
typedef struct KzSource KzSource;

enum {
    KZ_SOURCE_FOLDERS = 1, /* an extracted save folder */
    KZ_SOURCE_CARD = 2,    /* a memory-card image */
    KZ_SOURCE_KZS = 3,     /* a ".kzs" file */
    KZ_NAME_MAX = 31,
    KZ_FOLDER_MAX = 256,
    KZ_FILE_MAX = 256,
    KZ_FILE_BYTES_MAX = 8 * 1024 * 1024,
};

/* 1 for a file or folder name that every host stores as itself: 1 to
 * `max_length` bytes (printable ASCII only, or with `utf8` well-formed
 * UTF-8 without control characters), none of / \\ : * ? " < > |, not "."
 * or "..", no trailing dot or blank, and no Windows device name (CON,
 * PRN, AUX, NUL, COM0..9, LPT0..9, CONIN$, CONOUT$) with or without an
 * extension. */
int import_name_safe(const char *name, size_t max_length, int utf8);
/* 1 for a name that Windows opens as a device (CON, PRN, AUX, NUL,
 * COM0..9, LPT0..9, CONIN$, CONOUT$), with or without an extension. */
int import_is_device_name(const char *name);
/* ASCII case-insensitive equality. */
int import_names_equal(const char *a, const char *b);

/* Null with the reason in `msg` when the source cannot be opened. */
KzSource *import_open_source(const char *path, char *msg, size_t size);
void import_source_close(KzSource *source); /* null is fine */
int import_source_kind(const KzSource *source);
int import_source_folder_count(const KzSource *source);
const char *import_source_folder_name(const KzSource *source, int folder);
int import_source_file_count(const KzSource *source, int folder);
const char *import_source_file_name(const KzSource *source, int folder, int file);
uint64_t import_source_file_size(const KzSource *source, int folder, int file);
/* The file's bytes in a new buffer the caller frees; null when it cannot
 * be read whole or has grown past 8 MiB. */
uint8_t *import_source_read_file(KzSource *source, int folder, int file, uint64_t *out_size);

typedef struct ImportCounts {
    int32_t folders, photos, films, replays, skipped;
} ImportCounts;

/* Copies every file of a console source raw under "imports/<folder>/" and
 * sorts the photos, films and replays among them into their folders; 0
 * (status set) when saving is off or the source does not open. */
int import_console_media(DiscVolume *disc, const char *path, ImportCounts *out);
/* A console career save as a profile payload. The source is opened for
 * its message; the career layout itself is not known yet, so this fails. */
int import_console_save(const char *path, uint8_t **out_payload, uint64_t *out_size, char *msg, size_t size);

/* A replay of the race session (incomplete here). */
typedef struct ReplayRecord ReplayRecord;

/* The console replay decoder: one heap block, freed with free(). */
typedef struct ConsoleReplayDecoder {
    DiscVolume *disc;   /* not owned */
    int tables_present; /* the game image's name and race tables are loaded */
} ConsoleReplayDecoder;

ConsoleReplayDecoder *import_open_replay_decoder(DiscVolume *disc);
/* The console replay layout is not known yet: these answer 0 with a
 * message, after the checks of the path or stored file. A null record
 * only asks whether the bytes would decode. */
int import_decode_replay(ConsoleReplayDecoder *decoder, const uint8_t *bytes, uint64_t size, ReplayRecord *out,
                         char *msg, size_t msg_size);
int import_decode_disc_replay(ConsoleReplayDecoder *decoder, const char *disc_path, ReplayRecord *out, char *msg,
                              size_t msg_size);
int import_decode_stored_replay(ConsoleReplayDecoder *decoder, const char *name, ReplayRecord *out, char *msg,
                                size_t msg_size);
/* The disc's demonstration replays ("/replay/<folder>/<file>"); none are
 * known yet. */
int import_list_demo_replays(DiscVolume *disc, char (*names)[64], int maximum, int flags);

enum {
    FILM_MAX_CARS = 16,
    FILM_MAX_FRAMES = 2,
    FILM_COURSE_BYTES = 128,
    FILM_CODE_BYTES = 96,
    FILM_ENV_BYTES = 6132,
    FILM_WHEEL_BYTES = 52,
    FILM_POSE_BYTES = 1440,
    FILM_DRIVER_VALUE_BYTES = 8,
    FILM_GADGET_MAX = 4096,
    FILM_SMOKE_RECORD_BYTES = 33, /* a particle record of the smoke puffs */
    FILM_SMOKE_MAX = 256,
    FILM_FLAKE_RECORD_BYTES = 17, /* an emitter record of the flakes */
    FILM_FLAKE_MAX = 128,
    FILM_LENS_SAMPLES_MAX = 127,
};

typedef struct FilmCar {
    char car_code[FILM_CODE_BYTES];
    char model_code[FILM_CODE_BYTES];
    char wheel_code[FILM_CODE_BYTES];
    char wing_code[FILM_CODE_BYTES];
    uint32_t colour;
} FilmCar;

/* A 52-byte wheel block: angles in degrees at 0, position at 12, wheel
 * dimensions at 24, a fourth angle in degrees at 40. */
typedef struct FilmWheel {
    float angles[3];
    float position[3];
    float dimensions[3];
    float fourth_angle;
} FilmWheel;

typedef struct FilmFrameCar {
    float angles[3]; /* degrees */
    float position[3];
    FilmWheel wheels[4];
    uint32_t pose_present;
    uint8_t pose[FILM_POSE_BYTES];
    uint32_t driver_value_present;
    uint8_t driver_value[FILM_DRIVER_VALUE_BYTES];
} FilmFrameCar;

typedef struct FilmFrame {
    float eye[3], target[3], up[3];
    float fov_degrees, aspect, near_plane, far_plane;
    float f_number, focal_length, focus_distance; /* focal length in metres */
    uint32_t car_count;
    FilmFrameCar cars[FILM_MAX_CARS];
    uint32_t gadget_length;
    uint8_t gadget[FILM_GADGET_MAX];
    uint32_t particle_count;
    uint8_t particles[FILM_SMOKE_MAX][FILM_SMOKE_RECORD_BYTES];
    uint32_t emitter_count;
    uint8_t emitters[FILM_FLAKE_MAX][FILM_FLAKE_RECORD_BYTES];
} FilmFrame;

/* A parsed console photo film; texts are NUL-terminated, car 0 is the
 * player's. */
typedef struct FilmRecord {
    char course[FILM_COURSE_BYTES];
    char player_car[FILM_CODE_BYTES];
    uint32_t car_count, frame_count, width, height, portrait, lens_samples;
    float lens_aspect, shutter_open, exposure, colour_temperature, contrast, saturation;
    uint32_t film_filter;
    uint32_t environment_present;
    uint8_t environment[FILM_ENV_BYTES];
    FilmCar cars[FILM_MAX_CARS];
    FilmFrame frames[FILM_MAX_FRAMES];
} FilmRecord;

/* The picture filter of a photo: gains of the three colour channels in
 * the order the tone-curve builder takes them, black offset, contrast
 * factor and saturation (1 full colour, 0 grey). */
typedef struct PhotoFilterParams {
    float gain[3];
    float black_offset;
    float contrast;
    float saturation;
} PhotoFilterParams;

/* 1 when the bytes are a console film (FILM holding RHDR and one SFRM a
 * frame) with every count, text and float in range. */
int import_parse_film(const uint8_t *bytes, uint64_t size, FilmRecord *out);
/* The film's filter, computed under round toward zero. */
void film_filter_params(const FilmRecord *film, PhotoFilterParams *out);

#endif
