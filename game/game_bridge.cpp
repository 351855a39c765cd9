/*
 * game_bridge.cpp: the save game tree and a script machine's game object.
 *
 * Script values become tree data by the data rule: plain values keep
 * their kind (void becomes nil), arrays stay arrays, objects and maps
 * become maps of their data members in order, and code (functions,
 * natives, bound methods, classes) and references are skipped. The walk
 * follows a graph, so it keeps the payload's size as it goes and stops at
 * the first limit. Tree maps go back onto objects member by member;
 * natives found there always stay.
 */
#include "game/game_local.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Carries game state between a script object and the save tree, in both directions. A pull
// converts the object into a fresh tree in its own arena, then either takes the place of the
// stored tree or is merged into it once the merged size is known to fit. A push writes tree maps
// onto the live object, where the keys in this table may also be mirrored, so that data the save
// lacks is cleared. Snapshots use the same conversion, but take just the keys listed here, in this
// order.
const char *const save_career_keys[SAVE_CAREER_KEY_COUNT] = {
    "username",       "money",         "garage",        "calendar",      "presents",      "race_record",
    "course_record",  "machine_record", "statistics",   "championship",  "option",        "available",
    "favorite_car",   "favorite_course", "withdrawn",   "withdrawnVX8p", "_menu_stack_kz7", "car_garage",
    "car_garage_2p",  "car_code",      "car_color",
};

// Compares the length before the bytes, so `key` needs no closing zero and a mere prefix such as
// "car" doesn't match.
int save_is_career_key(const char *key, size_t length)
{
    for (int i = 0; i < SAVE_CAREER_KEY_COUNT; i++)
        if (strlen(save_career_keys[i]) == length && memcmp(save_career_keys[i], key, length) == 0)
            return 1;
    return 0;
}

/* --- lookups in tree maps --- */

/* Finds many keys in one map: big maps get a hash index. */
typedef struct SaveMapLookup {
    const SaveMap *map;
    // Null `slots` means there is no index, and save_lookup_find then searches the map directly.
    SaveKeyIndex index;
} SaveMapLookup;

// A map of 16 members is still searched directly; one of 17 gets the index.
enum { SAVE_INDEX_FROM = 16 };

static void save_lookup_init(SaveMapLookup *l, const SaveMap *map)
{
    l->map = map;
    // Must be cleared before the early return, because find and free both look at the index even
    // when none was built. If the index can't be set up, lookups still work through the direct
    // search.
    l->index.slots = nullptr;
    if (map->count <= SAVE_INDEX_FROM || !save_key_index_init(&l->index, map->count))
        return;
    for (uint32_t i = 0; i < map->count; i++) {
        const SaveMember *m = &map->members[i];
        uint32_t at = save_key_hash(m->key, m->key_length) & l->index.mask;
        while (l->index.slots[at])
            at = (at + 1) & l->index.mask;
        // Slots hold the member's position plus one, so that 0 can mark a free slot: member 0 is
        // stored as 1. Positions, unlike pointers, stay right if the member array moves.
        l->index.slots[at] = i + 1;
    }
}

static SaveMember *save_lookup_find(const SaveMapLookup *l, const char *key, size_t length)
{
    if (!l->index.slots)
        return save_map_find(l->map, key, length);
    uint32_t at = save_key_hash(key, length) & l->index.mask;
    // Steps on from the hashed slot just as the build did, and the first free slot proves the key
    // absent. The table therefore has to keep at least one slot free.
    while (l->index.slots[at]) {
        SaveMember *m = &l->map->members[l->index.slots[at] - 1];
        if (m->key_length == length && memcmp(m->key, key, length) == 0)
            return m;
        at = (at + 1) & l->index.mask;
    }
    return nullptr;
}

static void save_lookup_free(SaveMapLookup *l)
{
    save_key_index_free(&l->index);
}

/* --- script values to tree data --- */

enum { SAVE_PULL_FAILED = 0, SAVE_PULL_KEPT = 1, SAVE_PULL_SKIPPED = 2 };

/* Member and object names of a script machine are interned, so a pull
 * copies each distinct name once: a direct-mapped cache from the interned
 * pointer to its copy in the arena. */
enum { SAVE_NAME_CACHE_BITS = 8, SAVE_NAME_CACHE = 1 << SAVE_NAME_CACHE_BITS };

// A slot is matched by the name's address, not its text, which works only while equal names share
// one address.
typedef struct SaveNameCopy {
    const char *interned;
    const char *copy;
    uint32_t length;
} SaveNameCopy;

typedef struct SavePull {
    AdhocContext *vm;
    SaveArena *arena;
    SaveNameCopy *names; /* SAVE_NAME_CACHE entries */
    /* payload bytes of everything converted so far; plain values add to
     * it unchecked, containers and strings check it */
    uint64_t size;
    int depth; /* containers on the path */
    // The containers from the root down to the one being converted, used to spot cycles and to
    // limit the depth.
    AdhocObject *path[SAVE_TREE_MAX_DEPTH];
    int cyclic_noted;
    // Text of the first failure; an empty string means none has been noted.
    char failure[128];
} SavePull;

// Keeps only the first message, so an outer container can't overwrite the cause found deeper down.
// Returns the failed code so that callers can pass it straight on.
static int save_pull_fail(SavePull *p, const char *what, const char *name)
{
    if (!p->failure[0])
        snprintf(p->failure, sizeof p->failure, "%s %s", name, what);
    return SAVE_PULL_FAILED;
}

static int save_pull_check(SavePull *p, const char *name)
{
    return p->size <= SAVE_PAYLOAD_MAX ? SAVE_PULL_KEPT : save_pull_fail(p, "passes the 4 MiB limit", name);
}

static int save_pull_value(SavePull *p, const AdhocValue *v, SaveValue *out, const char *name);

/* Plain values, inline in the loops over items and members; -1 for
 * objects and references. */
static inline int save_pull_plain(SavePull *p, const AdhocValue *v, SaveValue *out)
{
    out->count = 0;
    /* ints are most of a career; they skip the dispatch */
    if (v->tag == ADHOC_INT) {
        out->kind = SAVE_INT;
        // Clears the wide field before the narrow one is set, so no leftover bytes stay beside the
        // 4-byte value.
        out->as.l = 0;
        out->as.i = (int32_t)v->payload.i;
        p->size += 5;
        return SAVE_PULL_KEPT;
    }
    // The sizes added are one byte for the kind plus the value: 1 for nil and booleans, 1 + 4 = 5
    // for int and float, 1 + 8 = 9 for long and double.
    switch (v->tag) {
    case ADHOC_NIL:
    case ADHOC_VOID:
        out->kind = SAVE_NIL;
        p->size += 1;
        return SAVE_PULL_KEPT;
    case ADHOC_BOOL:
        out->kind = v->payload.i ? SAVE_TRUE : SAVE_FALSE;
        p->size += 1;
        return SAVE_PULL_KEPT;
    case ADHOC_INT:
        out->kind = SAVE_INT;
        out->as.l = 0;
        out->as.i = (int32_t)v->payload.i;
        p->size += 5;
        return SAVE_PULL_KEPT;
    case ADHOC_LONG:
        out->kind = SAVE_LONG;
        out->as.l = v->payload.i;
        p->size += 9;
        return SAVE_PULL_KEPT;
    case ADHOC_FLOAT: {
        // The script value keeps its float in a double field, so it is narrowed here before its
        // four bytes are stored.
        float f = (float)v->payload.d;
        out->kind = SAVE_FLOAT;
        out->as.l = 0;
        memcpy(&out->as.f, &f, 4);
        p->size += 5;
        return SAVE_PULL_KEPT;
    }
    case ADHOC_DOUBLE:
        out->kind = SAVE_DOUBLE;
        memcpy(&out->as.d, &v->payload.d, 8);
        p->size += 9;
        return SAVE_PULL_KEPT;
    default:
        // Lies outside the SAVE_PULL_ codes, so a caller can tell "not plain" from failed, kept or
        // skipped and go on to save_pull_value.
        return -1;
    }
}

/* The arena copy of an interned name, and its length. */
static const char *save_pull_name(SavePull *p, const char *interned, uint32_t *length)
{
    uint64_t h = ((uint64_t)(uintptr_t)interned >> 3) * 0x9E3779B97F4A7C15ull;
    // The top 8 bits of the product choose one of the 256 slots. Two names that share a slot push
    // each other out, which costs a second copy but leaves pointers already handed out valid,
    // since the arena keeps the old copy.
    SaveNameCopy *slot = &p->names[h >> (64 - SAVE_NAME_CACHE_BITS)];
    if (slot->interned != interned) {
        size_t n = strlen(interned);
        slot->interned = interned;
        slot->length = (uint32_t)(n < UINT32_MAX ? n : UINT32_MAX);
        // An empty or overlong name is cached with a null copy, so it is refused again without
        // another look. Callers skip such a member.
        slot->copy = n >= 1 && n <= SAVE_KEY_MAX ? save_arena_bytes(p->arena, interned, n) : nullptr;
    }
    *length = slot->length;
    return slot->copy;
}

/* Enters a container: 0 failed, 2 on the path already (skipped). */
static int save_pull_enter(SavePull *p, AdhocObject *o, const char *name)
{
    // Looks only at the containers now open. An object reached again through a separate branch is
    // not a cycle and is converted a second time.
    for (int i = 0; i < p->depth; i++) {
        if (p->path[i] == o) {
            if (!p->cyclic_noted) {
                fprintf(stderr, "save: cyclic member %s skipped\n", name);
                p->cyclic_noted = 1;
            }
            return SAVE_PULL_SKIPPED;
        }
    }
    if (p->depth + 1 > SAVE_TREE_MAX_DEPTH)
        return save_pull_fail(p, "is nested deeper than 32 levels", name);
    // The caller takes the entry off again after its last item or member. Failure returns leave it
    // there, which is harmless because the pull ends with them.
    p->path[p->depth++] = o;
    return SAVE_PULL_KEPT;
}

static int save_pull_array(SavePull *p, AdhocObject *array, SaveValue *out, const char *name)
{
    int32_t count = adhoc_array_length(array);
    if (count > SAVE_ARRAY_MAX)
        return save_pull_fail(p, "has too many items", name);
    int rc = save_pull_enter(p, array, name);
    // Passes both a failure and a cycle on to the caller, which decides what stands in for a
    // skipped array.
    if (rc != SAVE_PULL_KEPT)
        return rc;
    /* each item takes at least one byte: refuse before allocating */
    p->size += 5;
    if (p->size + (uint64_t)count > SAVE_PAYLOAD_MAX)
        return save_pull_fail(p, "passes the 4 MiB limit", name);
    out->kind = SAVE_ARRAY;
    out->count = (uint32_t)count;
    out->as.items = count ? (SaveValue *)save_arena_alloc(p->arena, (size_t)count * sizeof(SaveValue)) : nullptr;
    for (int32_t i = 0; i < count; i++) {
        AdhocValue item;
        adhoc_array_get(&item, array, i);
        /* items go by the array's name in messages */
        rc = save_pull_plain(p, &item, &out->as.items[i]);
        if (rc < 0)
            rc = save_pull_value(p, &item, &out->as.items[i], name);
        if (rc == SAVE_PULL_FAILED)
            return rc;
        if (rc == SAVE_PULL_SKIPPED) {
            /* a skipped item stays as nil so that indices keep */
            out->as.items[i].kind = SAVE_NIL;
            p->size += 1;
        }
    }
    p->depth--;
    // The plain items were added without a check, so the running total has to be tested once more
    // here.
    return save_pull_check(p, name);
}

static int save_pull_map(SavePull *p, AdhocObject *o, SaveValue *out, const char *name)
{
    int rc = save_pull_enter(p, o, name);
    if (rc != SAVE_PULL_KEPT)
        return rc;
    const char *object_name = adhoc_object_name(o);
    uint32_t name_length = 0;
    const char *name_copy = object_name ? save_pull_name(p, object_name, &name_length) : nullptr;
    int32_t count = adhoc_count(o);
    /* members go straight into the map; more than a map may hold fail */
    SaveMap *map = save_map_new(p->arena, nullptr, 0, (uint32_t)(count < SAVE_MAP_MAX ? count : SAVE_MAP_MAX));
    if (name_copy && name_length <= SAVE_NAME_MAX) {
        map->name = name_copy;
        map->name_length = name_length;
    } else if (object_name && name_length) {
        // The object's name is too long for a map name, so its first SAVE_NAME_MAX bytes are kept.
        map->name = save_arena_bytes(p->arena, object_name, SAVE_NAME_MAX);
        map->name_length = SAVE_NAME_MAX;
    }
    // The fixed part of a map plus its name: one named "option" adds 6 + 6 = 12 bytes before its
    // members.
    p->size += 6 + map->name_length;
    int is_map = adhoc_object_kind(o) == ADHOC_KIND_MAP;
    for (int32_t i = 0; i < count; i++) {
        AdhocValue value;
        const char *key;
        uint32_t key_length;
        adhoc_item_at(&value, o, i);
        if (is_map) {
            AdhocValue key_value;
            adhoc_map_key_at(&key_value, o, i);
            const char *text = adhoc_string_chars(&key_value);
            uint64_t length = text ? adhoc_string_length(&key_value) : 0;
            /* a member no payload key can hold is skipped like code */
            if (length < 1 || length > SAVE_KEY_MAX)
                continue;
            key = save_arena_bytes(p->arena, text, (size_t)length);
            key_length = (uint32_t)length;
        } else {
            // Names come through the cache here, while the keys of a script map are values and are
            // copied each time.
            key = save_pull_name(p, adhoc_member_name_at(o, i), &key_length);
            if (!key)
                continue;
        }
        if (map->count == map->capacity)
            return save_pull_fail(p, "has too many members", name);
        // The member is built in the next free place but counts only after `map->count++`. A
        // skipped value leaves the count alone, and the next member overwrites the place.
        SaveMember *m = &map->members[map->count];
        rc = save_pull_plain(p, &value, &m->value);
        if (rc < 0)
            rc = save_pull_value(p, &value, &m->value, key);
        if (rc == SAVE_PULL_FAILED)
            return rc;
        if (rc == SAVE_PULL_SKIPPED)
            continue;
        m->key = key;
        m->key_length = key_length;
        map->count++;
        // An int member called "money" costs 1 + 5 for the key here and 5 for the value, 11 bytes
        // together.
        p->size += 1 + key_length;
    }
    /* the keys of a script map are distinct values, which the writer
     * checks again as bytes */
    map->keys_unique = !is_map;
    out->kind = SAVE_MAP;
    out->as.map = map;
    p->depth--;
    return save_pull_check(p, name);
}

// Converts any value, recursing through arrays and maps. On a skip `out` isn't a finished value,
// so the caller must drop it or put something in its place: array items become nil, map members
// are left out.
static int save_pull_value(SavePull *p, const AdhocValue *v, SaveValue *out, const char *name)
{
    int rc = save_pull_plain(p, v, out);
    if (rc >= 0)
        return rc;
    if (v->tag != ADHOC_OBJECT)
        return SAVE_PULL_SKIPPED;
    AdhocObject *o = v->payload.object;
    if (!o) {
        out->kind = SAVE_NIL;
        p->size += 1;
        return SAVE_PULL_KEPT;
    }
    switch (adhoc_object_kind(o)) {
    case ADHOC_KIND_STRING: {
        uint64_t length = adhoc_string_length(v);
        if (length > SAVE_STRING_MAX)
            return save_pull_fail(p, "is a string longer than 1 MiB", name);
        // Counts the string before copying it, so one that breaks the payload limit takes no arena
        // space.
        p->size += 5 + length;
        if (save_pull_check(p, name) != SAVE_PULL_KEPT)
            return SAVE_PULL_FAILED;
        out->kind = SAVE_STRING;
        out->count = (uint32_t)length;
        out->as.bytes = save_arena_bytes(p->arena, adhoc_string_chars(v), (size_t)length);
        return SAVE_PULL_KEPT;
    }
    case ADHOC_KIND_ARRAY:
        return save_pull_array(p, o, out, name);
    case ADHOC_KIND_MAP:
        return save_pull_map(p, o, out, name);
    case ADHOC_KIND_OBJECT:
        // Classes have the same object kind as instances, so the sub kind is needed to keep them
        // out of the data.
        if (adhoc_object_sub_kind(o) == ADHOC_SUB_CLASS)
            return SAVE_PULL_SKIPPED;
        return save_pull_map(p, o, out, name);
    default:
        return SAVE_PULL_SKIPPED;
    }
}

// Stops the program when the name cache can't be allocated, so callers have no failure to handle.
// Each call needs a matching save_pull_done.
static void save_pull_init(SavePull *p, AdhocContext *vm, SaveArena *arena)
{
    memset(p, 0, sizeof *p);
    p->vm = vm;
    p->arena = arena;
    p->names = (SaveNameCopy *)calloc(SAVE_NAME_CACHE, sizeof(SaveNameCopy));
    if (!p->names) {
        fputs("save: out of memory\n", stderr);
        abort();
    }
    p->size = 8; /* the payload header */
}

// Frees only the name cache. The converted data lies in the caller's arena and lives on with it.
static void save_pull_done(SavePull *p)
{
    free(p->names);
}

// Answers 1 for a skipped value too, with `out` zeroed, so a caller that needs a map has to check
// the kind itself. On failure the message goes to stderr and `out` may be half filled.
int save_value_from_script(AdhocContext *vm, SaveArena *arena, const AdhocValue *value, SaveValue *out,
                           uint64_t *out_size)
{
    SavePull p;
    save_pull_init(&p, vm, arena);
    int rc = save_pull_value(&p, value, out, "value");
    if (rc == SAVE_PULL_KEPT)
        rc = save_pull_check(&p, "value");
    save_pull_done(&p);
    if (rc == SAVE_PULL_FAILED) {
        fprintf(stderr, "save: %s\n", p.failure);
        return 0;
    }
    if (rc == SAVE_PULL_SKIPPED)
        memset(out, 0, sizeof *out);
    if (out_size)
        *out_size = p.size;
    return 1;
}

/* --- tree data to script values --- */

static void save_value_to_script(AdhocContext *vm, const SaveValue *v, AdhocObject *parent, const char *name,
                                 AdhocValue *out)
{
    switch (v->kind) {
    case SAVE_FALSE:
    case SAVE_TRUE:
        adhoc_make_bool(out, v->kind == SAVE_TRUE);
        break;
    case SAVE_INT:
        adhoc_make_int(out, v->as.i);
        break;
    case SAVE_LONG:
        /* a long stays a long even when its value would fit an int */
        adhoc_make_int(out, v->as.l);
        out->tag = ADHOC_LONG;
        break;
    case SAVE_FLOAT: {
        float f;
        memcpy(&f, &v->as.f, 4);
        adhoc_make_float(out, f);
        break;
    }
    case SAVE_DOUBLE: {
        double d;
        memcpy(&d, &v->as.d, 8);
        adhoc_make_double(out, d);
        break;
    }
    case SAVE_STRING:
        adhoc_new_string_n(out, vm, v->as.bytes, v->count);
        break;
    case SAVE_ARRAY: {
        AdhocObject *array = adhoc_new_array(vm);
        for (uint32_t i = 0; i < v->count; i++) {
            AdhocValue item;
            // Items have no member name, so a map inside an array gets the array's parent and,
            // unless it carries its own name, an empty one.
            save_value_to_script(vm, &v->as.items[i], parent, "", &item);
            adhoc_array_push(vm, array, &item);
        }
        adhoc_make_object_value(out, array);
        break;
    }
    case SAVE_MAP: {
        const SaveMap *map = v->as.map;
        // The map's own name goes before the member's. Tree maps come back as objects even where
        // the pull read a script map, because the tree has a single map kind for both.
        AdhocObject *o = adhoc_new_object(vm, map->name_length ? map->name : name, parent, nullptr, nullptr);
        save_map_onto_object(vm, o, map, 0);
        adhoc_make_object_value(out, o);
        break;
    }
    default:
        adhoc_make_nil(out);
        break;
    }
}

static void save_member_onto_object(AdhocContext *vm, AdhocObject *target, const SaveMember *m, int mirror)
{
    /* member names are C texts */
    if (memchr(m->key, 0, m->key_length))
        return;
    AdhocValue current;
    int has = adhoc_get_own_member(vm, target, m->key, &current);
    // The target holds code under this name, which saved data must not replace.
    if (has && !game_value_is_data(&current))
        return;
    // Fills an existing object in place, so its natives stay and script code that holds it sees
    // the new members. When the current member isn't such an object, a new value replaces it.
    if (m->value.kind == SAVE_MAP && has) {
        AdhocObject *o = adhoc_as_object(&current, ADHOC_KIND_OBJECT);
        if (o) {
            save_map_onto_object(vm, o, m->value.as.map, mirror);
            return;
        }
    }
    AdhocValue value;
    save_value_to_script(vm, &m->value, target, m->key, &value);
    adhoc_set_member(vm, target, m->key, &value);
}

/* Removes the object's data members that `keep` lacks (all of them for a
 * null map); natives and other code stay. */
static void save_remove_data_members(AdhocContext *vm, AdhocObject *target, const SaveMap *keep)
{
    // Set up only when `keep` is given, so each use below has to test `keep` first.
    SaveMapLookup lookup;
    if (keep)
        save_lookup_init(&lookup, keep);
    // Runs from the end down, so a removal doesn't shift the members still to be visited.
    for (int32_t i = adhoc_count(target) - 1; i >= 0; i--) {
        const char *name = adhoc_member_name_at(target, i);
        AdhocValue value;
        adhoc_item_at(&value, target, i);
        if (!name || !game_value_is_data(&value))
            continue;
        if (!keep || !save_lookup_find(&lookup, name, strlen(name)))
            adhoc_remove_member(vm, target, name);
    }
    if (keep)
        save_lookup_free(&lookup);
}

// Writes the map's members first and then, with `mirror`, removes data members the map lacks. The
// flag is handed down to nested objects filled in place. With 0 the extra members stay.
void save_map_onto_object(AdhocContext *vm, AdhocObject *target, const SaveMap *map, int mirror)
{
    for (uint32_t i = 0; i < map->count; i++)
        save_member_onto_object(vm, target, &map->members[i], mirror);
    if (mirror)
        save_remove_data_members(vm, target, map);
}

/* The root map onto the game object: with `mirror_careers` the career
 * members (but `option`) follow the map exactly, and one the map lacks is
 * emptied, or set to nil when it is a plain value. */
static void save_apply_game(AdhocContext *vm, AdhocObject *game, const SaveMap *root, int mirror_careers)
{
    for (uint32_t i = 0; i < root->count; i++) {
        const SaveMember *m = &root->members[i];
        // Options are merged even during mirroring, so a setting that the save doesn't know keeps
        // its current value. Members outside the career table are merged as well.
        int mirror = mirror_careers && save_is_career_key(m->key, m->key_length) && strcmp(m->key, "option") != 0;
        save_member_onto_object(vm, game, m, mirror);
    }
    if (!mirror_careers)
        return;
    SaveMapLookup lookup;
    save_lookup_init(&lookup, root);
    for (int k = 0; k < SAVE_CAREER_KEY_COUNT; k++) {
        const char *key = save_career_keys[k];
        AdhocValue current;
        // Leaves out `option`, keys the first pass has already written, members the game lacks and
        // members that hold code. Only stale career data goes on to be cleared.
        if (strcmp(key, "option") == 0 || save_lookup_find(&lookup, key, strlen(key)) ||
            !adhoc_get_own_member(vm, game, key, &current) || !game_value_is_data(&current))
            continue;
        AdhocObject *o = adhoc_as_object(&current, ADHOC_KIND_OBJECT);
        if (o) {
            // Empties the object but keeps it in place together with its natives; setting the
            // member to nil would lose them.
            save_remove_data_members(vm, o, nullptr);
        } else {
            AdhocValue nil;
            adhoc_make_nil(&nil);
            adhoc_set_member(vm, game, key, &nil);
        }
    }
    save_lookup_free(&lookup);
}

/* --- merging into the tree --- */

/* The payload size change of merging `from` into `into`. */
static int64_t save_merge_delta(const SaveMap *into, const SaveMap *from)
{
    // Follows the same three cases as save_merge_map and has to stay in step with it, or the limit
    // check would judge a wrong size. A long in place of an int adds 9 - 5 = 4 bytes, and a new
    // int member "money" adds 1 + 5 + 5 = 11.
    SaveMapLookup lookup;
    save_lookup_init(&lookup, into);
    int64_t delta = 0;
    for (uint32_t i = 0; i < from->count; i++) {
        const SaveMember *m = &from->members[i];
        const SaveMember *old = save_lookup_find(&lookup, m->key, m->key_length);
        if (old && old->value.kind == SAVE_MAP && m->value.kind == SAVE_MAP)
            delta += save_merge_delta(old->value.as.map, m->value.as.map);
        else if (old)
            delta += (int64_t)save_value_encoded_size(&m->value) - (int64_t)save_value_encoded_size(&old->value);
        else
            delta += 1 + (int64_t)m->key_length + (int64_t)save_value_encoded_size(&m->value);
    }
    save_lookup_free(&lookup);
    return delta;
}

/* Maps recurse, other kinds replace, members the object lacks stay;
 * answers whether anything stored changed. */
static int save_merge_map(SaveArena *arena, SaveMap *into, const SaveMap *from)
{
    SaveMapLookup lookup;
    save_lookup_init(&lookup, into);
    int changed = 0;
    for (uint32_t i = 0; i < from->count; i++) {
        const SaveMember *m = &from->members[i];
        /* `from` has unique keys, so members appended here are never
         * looked up again and the index stays good */
        SaveMember *old = save_lookup_find(&lookup, m->key, m->key_length);
        if (old && old->value.kind == SAVE_MAP && m->value.kind == SAVE_MAP) {
            // The merge has to run whatever `changed` already holds, hence `|=` and not a
            // short-circuiting `||`.
            changed |= save_merge_map(arena, old->value.as.map, m->value.as.map);
        } else if (old) {
            // Equal values are left alone, so pulling an unchanged game neither grows the arena
            // nor marks the save as unsaved.
            if (!save_value_equal(&old->value, &m->value)) {
                // Replaced data stays in the arena and is only counted as garbage. The footprint
                // must be taken before the copy overwrites the old value.
                arena->garbage += save_value_footprint(&old->value);
                save_value_deep_copy(arena, &old->value, &m->value);
                changed = 1;
            }
        } else {
            SaveMember *added = save_map_append(arena, into, m->key, m->key_length);
            // Copies deeply because `from` belongs to the pulled tree, which is freed after the
            // merge.
            save_value_deep_copy(arena, &added->value, &m->value);
            changed = 1;
        }
    }
    save_lookup_free(&lookup);
    return changed;
}

/* --- the save state's bridge --- */

static int save_pull_failed(void)
{
    save_set_status("The current game state could not be serialized.");
    return 0;
}

// Accepts only a non-null object of the plain object kind. Several callers use it just for this
// test and ignore the value.
static int save_game_value(AdhocObject *game, AdhocValue *out)
{
    if (!game || adhoc_object_kind(game) != ADHOC_KIND_OBJECT)
        return 0;
    adhoc_make_object_value(out, game);
    return 1;
}

// Brings the live game into the stored tree, by replacement or by merging according to `flags`.
// Answers 1 on success, even if nothing changed. Each failure sets the status text, answers 0 and
// leaves the stored tree as it was.
int save_pull_game_from_vm(AdhocContext *vm, AdhocObject *game, int flags)
{
    AdhocValue value;
    if (!g_save.open || !vm || !save_game_value(game, &value))
        return save_pull_failed();
    SaveTree *pulled = save_tree_new();
    uint64_t size = 0;
    if (!save_value_from_script(vm, &pulled->arena, &value, &pulled->root, &size) || pulled->root.kind != SAVE_MAP) {
        save_tree_free(pulled);
        return save_pull_failed();
    }
    if (flags & SAVE_PULL_REPLACE) {
        save_tree_free(g_save.tree);
        // The stored tree now owns the pulled one, so this path must not free it. The save counts
        // as unsaved without any comparison.
        g_save.tree = pulled;
        g_save.unsaved = 1;
        return 1;
    }
    SaveMap *root = g_save.tree->root.as.map;
    // The 8 is the payload header that save_pull_init counts too. A stored root of 100 bytes with
    // a change of 4 gives 112. Measuring before merging matters because the merge works in place
    // and has no way back.
    int64_t merged = (int64_t)save_value_encoded_size(&g_save.tree->root) + 8 + save_merge_delta(root, pulled->root.as.map);
    if (merged > SAVE_PAYLOAD_MAX) {
        fputs("save: the merged game state passes the 4 MiB limit\n", stderr);
        save_tree_free(pulled);
        return save_pull_failed();
    }
    if (save_merge_map(&g_save.tree->arena, root, pulled->root.as.map))
        g_save.unsaved = 1;
    save_tree_free(pulled);
    // Must come after the last use of `root`, and the result has to be stored, since compacting
    // may hand back another tree.
    g_save.tree = save_tree_compact(g_save.tree);
    return 1;
}

void save_push_game_to_vm(AdhocContext *vm, AdhocObject *game)
{
    AdhocValue value;
    if (!g_save.open || !vm || !save_game_value(game, &value) || g_save.tree->root.kind != SAVE_MAP)
        return;
    const SaveMap *root = g_save.tree->root.as.map;
    // Career members are mirrored only when the stored root has a "username". Without one the tree
    // is merged on top, and members it lacks keep their values.
    save_apply_game(vm, game, root, save_map_find(root, "username", 8) != nullptr);
}

// Mirrors the career members whether or not the map has a "username", unlike save_push_game_to_vm.
// Answers 0 without touching the game when an argument is unfit.
int save_apply_profile(AdhocContext *vm, AdhocObject *game, const SaveMap *root)
{
    AdhocValue value;
    if (!vm || !root || !save_game_value(game, &value))
        return 0;
    save_apply_game(vm, game, root, 1);
    return 1;
}

int save_replace_game(AdhocContext *vm, AdhocObject *game, const void *payload, size_t size)
{
    AdhocValue value;
    if (!vm || !save_game_value(game, &value))
        return 0;
    // The whole payload is parsed before the game is touched, so one that doesn't parse or isn't a
    // map changes nothing.
    SaveValue *parsed = save_parse_value(payload, size);
    if (!parsed || parsed->kind != SAVE_MAP) {
        save_value_free(parsed);
        return 0;
    }
    save_apply_game(vm, game, parsed->as.map, 1);
    save_value_free(parsed);
    return 1;
}

int save_snapshot_game(AdhocContext *vm, AdhocObject *game, uint8_t **out_bytes, size_t *out_size)
{
    AdhocValue value;
    // Clears both outputs before any check, so an early refusal leaves null and 0 rather than old
    // values.
    if (out_bytes)
        *out_bytes = nullptr;
    if (out_size)
        *out_size = 0;
    if (!vm || !out_bytes || !out_size || !save_game_value(game, &value))
        return 0;
    SaveTree *tree = save_tree_new();
    SavePull p;
    save_pull_init(&p, vm, &tree->arena);
    // Has room for exactly the career keys, which is why the loop below can add members without a
    // capacity check.
    SaveMap *snapshot = save_map_new(&tree->arena, "snapshot", 8, SAVE_CAREER_KEY_COUNT);
    tree->root.kind = SAVE_MAP;
    tree->root.as.map = snapshot;
    /* the game object stands on the path so that a member pointing back
     * at it is skipped as a cycle */
    p.path[0] = game;
    p.depth = 1;
    // The fixed part of a map plus the 8 letters of "snapshot". With the header that makes 8 + 14
    // = 22 bytes before the first member.
    p.size += 6 + 8;
    int rc = SAVE_PULL_KEPT;
    for (int k = 0; k < SAVE_CAREER_KEY_COUNT && rc != SAVE_PULL_FAILED; k++) {
        const char *key = save_career_keys[k];
        AdhocValue member;
        adhoc_get_own_member(vm, game, key, &member);
        SaveMember *m = &snapshot->members[snapshot->count++];
        m->key = key;
        m->key_length = (uint32_t)strlen(key);
        p.size += 1 + m->key_length;
        rc = save_pull_value(&p, &member, &m->value, key);
        if (rc == SAVE_PULL_SKIPPED) {
            // Unlike in save_pull_map, a skipped member keeps its place here with a zeroed value,
            // so the snapshot holds each career key.
            memset(&m->value, 0, sizeof m->value);
            p.size += 1;
        }
    }
    if (rc != SAVE_PULL_FAILED)
        rc = save_pull_check(&p, "snapshot");
    save_pull_done(&p);
    // Serializing reads from the tree's arena, so it has to come before save_tree_free.
    int ok = rc != SAVE_PULL_FAILED && save_serialize_value(&tree->root, out_bytes, out_size);
    if (rc == SAVE_PULL_FAILED)
        fprintf(stderr, "save: %s\n", p.failure);
    save_tree_free(tree);
    return ok;
}

// Copies the saved options onto the game's `option` object. Answers 0 when no slot is loaded,
// there is no option map or an argument is unfit.
int save_copy_saved_options(AdhocContext *vm, AdhocObject *game)
{
    AdhocValue value;
    SaveMap *option = save_option_map();
    if (!vm || !save_game_value(game, &value) || !g_save.loaded_slot || !option)
        return 0;
    AdhocObject *target = game_made_object(vm, game, "option");
    // Merges without mirroring, so options missing from the save stay as the game has them.
    save_map_onto_object(vm, target, option, 0);
    return 1;
}
