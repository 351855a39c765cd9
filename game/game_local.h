/*
 * game_local.h: what the files of the game state share: the tree records
 * and their arena, the save state, the bridge's data rule, and small
 * helpers over script values.
 */
#ifndef KIVO_GAME_LOCAL_H
#define KIVO_GAME_LOCAL_H

#include "game/game.h"

#include <stddef.h>
#include <stdint.h>

/* --- tree --- */

/* Kinds are the payload's tag bytes. */
enum {
    SAVE_NIL = 0,
    SAVE_FALSE = 1,
    SAVE_TRUE = 2,
    SAVE_INT = 3,
    SAVE_LONG = 4,
    SAVE_FLOAT = 5,
    SAVE_DOUBLE = 6,
    SAVE_STRING = 7,
    SAVE_ARRAY = 8,
    SAVE_MAP = 9,
};

typedef struct SaveMap SaveMap;

struct SaveValue {
    uint8_t kind;
    uint32_t count; /* string bytes, array items */
    union {
        int32_t i;
        int64_t l;
        uint32_t f;          /* float bits */
        uint64_t d;          /* double bits */
        const char *bytes;   /* string, NUL-terminated after count bytes */
        SaveValue *items;    /* array */
        SaveMap *map;
    } as;
};

typedef struct SaveMember {
    const char *key; /* NUL-terminated after key_length bytes */
    uint32_t key_length;
    SaveValue value;
} SaveMember;

struct SaveMap {
    const char *name; /* NUL-terminated after name_length bytes */
    uint32_t name_length;
    uint32_t count;
    uint32_t capacity;
    /* 1 when the keys are known to be distinct: a new map, appends of new
     * keys, a checked payload, an object's members (the machine keeps
     * member names unique); the writer checks the others */
    uint32_t keys_unique;
    SaveMember *members;
};

/* Every record of one tree comes from its arena: a tree is freed as a
 * whole, and what a change drops is counted as garbage until the tree is
 * copied into a fresh arena. */
typedef struct SaveArenaBlock SaveArenaBlock;
typedef struct SaveArena {
    SaveArenaBlock *blocks;
    uint8_t *next;
    size_t left;
    size_t used;    /* bytes handed out */
    size_t garbage; /* of those, bytes no longer reachable */
} SaveArena;

void *save_arena_alloc(SaveArena *arena, size_t size);
void save_arena_free(SaveArena *arena);
const char *save_arena_bytes(SaveArena *arena, const void *bytes, size_t length);

/* A root value with the arena its records live in. */
typedef struct SaveTree {
    SaveArena arena;
    SaveValue root;
} SaveTree;

SaveTree *save_tree_new(void);
/* Frees a tree made by save_tree_new (null is fine). */
void save_tree_free(SaveTree *tree);
/* A new tree holding a deep copy of a value. */
SaveTree *save_tree_copy(const SaveValue *value);
/* Copies the tree into a fresh arena once garbage outweighs the rest. */
SaveTree *save_tree_compact(SaveTree *tree);

/* An empty map (keys_unique 1) with room for `capacity` members; a name
 * above SAVE_NAME_MAX bytes keeps its first SAVE_NAME_MAX. */
SaveMap *save_map_new(SaveArena *arena, const char *name, size_t name_length, uint32_t capacity);
/* The member of that key, or null (a linear search: callers that look up
 * many keys in a big map index it themselves). */
SaveMember *save_map_find(const SaveMap *map, const char *key, size_t key_length);
/* Appends a member whose key the caller knows is new. */
SaveMember *save_map_append(SaveArena *arena, SaveMap *map, const char *key, size_t key_length);
/* The member of that key, appended as nil when missing. */
SaveMember *save_map_put(SaveArena *arena, SaveMap *map, const char *key, size_t key_length);
/* 1 when two keys of the map are equal; near-linear in the member count. */
int save_map_has_duplicate(const SaveMap *map);

void save_value_deep_copy(SaveArena *arena, SaveValue *out, const SaveValue *value);
/* Bytes of arena records reachable from the value (without the value). */
size_t save_value_footprint(const SaveValue *value);
/* Bytes of the value in a payload. */
uint64_t save_value_encoded_size(const SaveValue *value);
/* Kind, number bits, string bytes, items and members equal. */
int save_value_equal(const SaveValue *a, const SaveValue *b);

/* Hash index of byte keys: slots hold index + 1, 0 empty. */
typedef struct SaveKeyIndex {
    uint32_t *slots;
    uint32_t mask;
} SaveKeyIndex;

uint32_t save_key_hash(const char *key, size_t length);
int save_key_index_init(SaveKeyIndex *index, uint32_t count);
void save_key_index_free(SaveKeyIndex *index);

/* --- save state --- */

enum { SAVE_FOLDER_MAX = 1099, SAVE_STATUS_SIZE = 256 };

typedef struct SaveState {
    int open;
    char folder[SAVE_FOLDER_MAX + 1];
    SaveTree *tree;
    int loaded_slot;
    int active_slot;
    int unsaved;
    int busy;
    char status[SAVE_STATUS_SIZE];
} SaveState;

extern SaveState g_save;

void save_set_status(const char *text);
/* The code point at `p` (strict UTF-8: no overlong forms, surrogates or
 * values above U+10FFFF), or -1; `length` gets its bytes. */
int32_t save_utf8_next(const uint8_t *p, size_t *length);
/* A number that changes with every reset (and so every opening). */
unsigned save_generation(void);
/* printf-style status text */
void save_set_statusf(const char *format, ...) __attribute__((format(printf, 1, 2)));
/* The slot in the folder's active-slot file (or its ".bak"), 0 for none
 * or anything unreadable. */
int save_read_active_slot(void);
/* Frees the state's tree and takes `tree` (a map) in its place. */
void save_adopt_tree(SaveTree *tree);
/* The tree of a parsed payload, for adoption. */
SaveTree *save_tree_of(SaveValue *value);
/* 1 when a payload's root map holds a valid player name (trimmed into
 * `name` when given). */
int save_tree_is_profile(const SaveValue *root, char name[SAVE_PLAYER_NAME_BYTES]);
/* The tree's `option` map, or null. */
SaveMap *save_option_map(void);
/* The tree's `option` map, made when missing or not a map; null while
 * closed. */
SaveMap *save_option_map_made(void);

/* --- bridge --- */

/* The career members of the game object, in snapshot order. */
enum { SAVE_CAREER_KEY_COUNT = 21 };
extern const char *const save_career_keys[SAVE_CAREER_KEY_COUNT];
int save_is_career_key(const char *key, size_t length);

/* A script value as tree data by the data rule, in the arena; 0 (with a
 * "save: " line) when it is too deep, too large or breaks a limit. */
int save_value_from_script(AdhocContext *vm, SaveArena *arena, const AdhocValue *value, SaveValue *out,
                           uint64_t *out_size);
/* Copies a tree map onto a script object; `mirror` also removes data
 * members the map lacks. */
void save_map_onto_object(AdhocContext *vm, AdhocObject *target, const SaveMap *map, int mirror);
/* A profile's root map onto a game object as a replace does: the career
 * mirrored, the rest merged. 0 when the object is no object. */
int save_apply_profile(AdhocContext *vm, AdhocObject *game, const SaveMap *root);

/* --- blobs --- */

/* Base64 of the bytes (standard alphabet, '=' fill) into out, which holds
 * ((size + 2) / 3) * 4 + 1 bytes; answers the text length. */
size_t game_base64_encode(const uint8_t *bytes, size_t size, char *out);
/* Decodes pieces in order into out; -1 when a piece is bad or the bytes
 * exceed capacity, else the byte count. Pass last = 1 for the final piece
 * ('=' is allowed only at its end). */
int64_t game_base64_decode(const char *text, size_t length, int last, uint8_t *out, size_t capacity);
/* The byte count of a valid blob member, -1 when it is missing or bad. */
int64_t game_blob_size(AdhocContext *vm, AdhocObject *object, const char *key);
/* The largest byte string a one-piece blob can hold in a tree string. */
enum { GAME_BLOB_MAX = SAVE_STRING_MAX / 4 * 3 };

/* --- script values --- */

/* The one conversion of numbers to integers: truncation toward zero,
 * saturating at the type's ends, NaN (and for script values anything that
 * is no number) giving 0. */
int64_t game_double_to_i64(double value);
int32_t game_clamp_i32(int64_t value);
int64_t game_value_i64(const AdhocValue *value);
int32_t game_value_i32(const AdhocValue *value);
int game_value_is_int(const AdhocValue *value);
/* 1 for values the data rule keeps (plain values, strings, arrays, maps,
 * modules and instances). */
int game_value_is_data(const AdhocValue *value);

/* The member's object (module or instance), or null. */
AdhocObject *game_object_member(AdhocContext *vm, AdhocObject *object, const char *name);
AdhocObject *game_array_member(AdhocContext *vm, AdhocObject *object, const char *name);
/* The member object, created as a plain object of that name when it is
 * missing or no object. */
AdhocObject *game_made_object(AdhocContext *vm, AdhocObject *parent, const char *name);
AdhocObject *game_made_array(AdhocContext *vm, AdhocObject *parent, const char *name);
/* The member as an integer (by the one conversion) when it is a number. */
int game_int_member(AdhocContext *vm, AdhocObject *object, const char *name, int64_t *out);
void game_set_int(AdhocContext *vm, AdhocObject *object, const char *name, int64_t value);
void game_set_string(AdhocContext *vm, AdhocObject *object, const char *name, const char *text);
void game_set_object(AdhocContext *vm, AdhocObject *object, const char *name, AdhocObject *value);
/* Stores the native under `name` on `holder`, bound to `self`. */
void game_bind_native(AdhocContext *vm, AdhocObject *holder, const char *name, AdhocNativeFn fn, void *data,
                      AdhocObject *self);
/* The car label of a value: the string, or an object's `car_code` (or
 * `code`) string; null otherwise. */
const char *game_label_of(AdhocContext *vm, const AdhocValue *value);

/* --- career helpers shared by natives and recorders --- */

enum {
    GAME_RECORD_NONE = 0xFF0,   /* a record word with nothing recorded: best and latest 15 */
    GAME_LICENCE_NOTHING = 13,  /* a licence result not worth recording */
};

/* The unit of a race label in race_record.records through the record's
 * `_getRecordIndex`; `made` creates a missing unit. Null with *failed
 * set when the index call raised a script error. */
AdhocObject *game_race_unit(AdhocContext *vm, AdhocObject *game, const AdhocValue *label, int made, int *failed);
/* calendar.today as a day number; 0 when it is not a valid three-number date. */
int game_today(AdhocContext *vm, AdhocObject *game, int64_t *out_day, int32_t *out_packed);
/* The car the garage rides: garage.riding_car when an object, else
 * cars[riding_index]. */
AdhocObject *game_riding_car(AdhocContext *vm, AdhocObject *game);
/* money plus the amount, clamped to 0..2^31-1; answers the new amount. */
int32_t game_credit_money(AdhocContext *vm, AdhocObject *game, int64_t amount);
/* Writes the record's blob and `oil_state` array. */
int game_write_full_car(AdhocContext *vm, AdhocObject *car, const FullCarRecord *record);
/* The active setup slot of a record (index below 3), or null. */
uint8_t *game_active_setup(FullCarRecord *record);
/* A licence test's entry {time, date, result}. */
AdhocObject *game_new_licence_entry(AdhocContext *vm, AdhocObject *parent, int64_t time, int64_t date, int64_t result);
/* a + b, saturating at the ends of 64 bits */
int64_t game_saturating_add(int64_t a, int64_t b);

/* --- containers --- */

/* A new string "<path><suffix>". */
char *save_path_with(const char *path, const char *suffix);

/* --- imports --- */

/* Sets the status and prints "import: %s". */
void import_fail(const char *text);

/* --- calendar --- */

enum { GAME_DAY_OF_GAME_START = 1918 }; /* 2 April 2005 */

/* --- race session hooks --- */

int game_hook_licence_index(const char *id);
uint32_t game_hook_licence_note_result(LicenceResult *result, int32_t kind, uint32_t time_ms);
int game_hook_make_car(const char *label, int32_t paint, int64_t distance, uint32_t seed, uint8_t unit[32],
                       FullCarRecord *out);
int game_hook_part_defaults(FullCarRecord *record);
int game_hook_car_eval(const FullCarRecord *record, int32_t out[3]);
int game_hook_car_model(const FullCarRecord *record, float out[12]);
int game_hook_engine_curve(FullCarRecord *record, int32_t kind, int32_t value, EngineCurveData *out);
int game_hook_replay_check_name(const char *name);
/* The next number of the process-wide car seed. */
uint32_t game_next_car_seed(void);

#endif
