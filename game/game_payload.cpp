/*
 * game_payload.cpp: the save game tree as bytes. A payload is "VX8G", the
 * format version 1 and the root value; a value is a tag byte and its data
 * (little-endian). Reader and writer share one set of limits, so a tree
 * that was written can always be read back.
 */
#include "game/game_local.h"
#include "platform/host/host.h"

#include <stdlib.h>
#include <string.h>

#include <atomic>

// Converts a SaveValue tree to a byte buffer and back. Writing first tries a buffer sized from the
// previous payload; only when that runs full is the tree measured and written again into an exact
// one. Reading moves a cursor that cannot pass the remaining length and builds the values in the
// arena of a new tree, which is freed whole on failure. Measuring, writing and reading each spell
// out the same layout, so a change to one must be made in all three.
static const uint8_t kSaveMagic[4] = {'V', 'X', '8', 'G'};
enum { SAVE_FORMAT_VERSION = 1, SAVE_HEADER_SIZE = 8 };

/* --- writer --- */

/* Payload bytes of the plain kinds (nil to double), by kind. */
static const uint8_t kSaveScalarSize[SAVE_DOUBLE + 1] = {1, 1, 1, 5, 9, 5, 9};

static int save_measure(const SaveValue *v, int depth, uint64_t *size);

/* One item or member value: plain values inline, the rest measured. */
static inline int save_measure_item(const SaveValue *v, int depth, uint64_t *size)
{
    // Testing the kind first keeps the table index in range; higher kinds go to the switch, which
    // refuses unknown ones.
    if (v->kind <= SAVE_DOUBLE) {
        *size += kSaveScalarSize[v->kind];
        return 1;
    }
    return save_measure(v, depth, size);
}

/* The payload size of a value, checking every limit on the way: 0 when
 * the value cannot be written. `depth` counts the containers above it. */
static int save_measure(const SaveValue *v, int depth, uint64_t *size)
{
    switch (v->kind) {
    case SAVE_NIL:
    case SAVE_FALSE:
    case SAVE_TRUE:
    case SAVE_INT:
    case SAVE_LONG:
    case SAVE_FLOAT:
    case SAVE_DOUBLE:
        *size += kSaveScalarSize[v->kind];
        return 1;
    case SAVE_STRING:
        *size += 5 + (uint64_t)v->count;
        // The total is 64-bit, so adding a 32-bit count cannot wrap before the comparison.
        return v->count <= SAVE_STRING_MAX && *size <= SAVE_PAYLOAD_MAX;
    case SAVE_ARRAY:
        // depth + 1 counts this container too, so exactly SAVE_TREE_MAX_DEPTH nested containers
        // pass and one more fails.
        if (depth + 1 > SAVE_TREE_MAX_DEPTH || v->count > SAVE_ARRAY_MAX)
            return 0;
        *size += 5;
        for (uint32_t i = 0; i < v->count; i++)
            if (!save_measure_item(&v->as.items[i], depth + 1, size))
                return 0;
        // Plain items add to the total without a check, so the sum is compared after the loop.
        return *size <= SAVE_PAYLOAD_MAX;
    case SAVE_MAP: {
        const SaveMap *map = v->as.map;
        if (depth + 1 > SAVE_TREE_MAX_DEPTH || map->count > SAVE_MAP_MAX || map->name_length > SAVE_NAME_MAX ||
            (!map->keys_unique && save_map_has_duplicate(map)))
            return 0;
        *size += 6 + (uint64_t)map->name_length;
        for (uint32_t i = 0; i < map->count; i++) {
            // A member costs its length byte, its key and its value: a 5-byte key with an int adds
            // 1 + 5 + 5 = 11.
            const SaveMember *m = &map->members[i];
            if (m->key_length < 1 || m->key_length > SAVE_KEY_MAX)
                return 0;
            *size += 1 + (uint64_t)m->key_length;
            if (!save_measure_item(&m->value, depth + 1, size))
                return 0;
        }
        return *size <= SAVE_PAYLOAD_MAX;
    }
    default:
        return 0;
    }
}

static inline uint8_t *save_emit_u32(uint8_t *p, uint32_t v)
{
    plat_write_u32le(p, v);
    return p + 4;
}

static inline uint8_t *save_emit_u64(uint8_t *p, uint64_t v)
{
    plat_write_u32le(p, (uint32_t)v);
    plat_write_u32le(p + 4, (uint32_t)(v >> 32));
    return p + 8;
}

/* The writer's pass checks the limits as save_measure does and stops at
 * `end`, setting *full: the caller then measures and writes again. */
static uint8_t *save_emit(uint8_t *p, uint8_t *end, const SaveValue *v, int depth, int *full);

static inline uint8_t *save_emit_item(uint8_t *p, uint8_t *end, const SaveValue *v, int depth, int *full)
{
    if (v->kind > SAVE_DOUBLE)
        return save_emit(p, end, v, depth, full);
    // Tag and data are checked for space together, so the writes below need no further test.
    if (end - p < kSaveScalarSize[v->kind]) {
        *full = 1;
        return nullptr;
    }
    *p = v->kind;
    /* ints are most of a career; they skip the dispatch */
    if (v->kind == SAVE_INT)
        return save_emit_u32(p + 1, (uint32_t)v->as.i);
    // A float goes out through as.i and a long through as.d, so this relies on members of one
    // width sharing their bits.
    switch (v->kind) {
    case SAVE_INT:
    case SAVE_FLOAT:
        return save_emit_u32(p + 1, (uint32_t)v->as.i);
    case SAVE_LONG:
    case SAVE_DOUBLE:
        return save_emit_u64(p + 1, v->as.d);
    default:
        return p + 1;
    }
}

static uint8_t *save_emit(uint8_t *p, uint8_t *end, const SaveValue *v, int depth, int *full)
{
    switch (v->kind) {
    case SAVE_STRING:
        if (v->count > SAVE_STRING_MAX)
            return nullptr;
        // p never runs past end, because each write has its own space check before it; the
        // difference is therefore not negative and survives the cast.
        if ((size_t)(end - p) < 5 + (size_t)v->count) {
            *full = 1;
            return nullptr;
        }
        *p = SAVE_STRING;
        p = save_emit_u32(p + 1, v->count);
        memcpy(p, v->as.bytes, v->count);
        return p + v->count;
    case SAVE_ARRAY:
        if (depth + 1 > SAVE_TREE_MAX_DEPTH || v->count > SAVE_ARRAY_MAX)
            return nullptr;
        if (end - p < 5) {
            *full = 1;
            return nullptr;
        }
        *p = SAVE_ARRAY;
        p = save_emit_u32(p + 1, v->count);
        // A failed item turns p null, which ends the loop and is passed up as the result.
        for (uint32_t i = 0; i < v->count && p; i++)
            p = save_emit_item(p, end, &v->as.items[i], depth + 1, full);
        return p;
    case SAVE_MAP: {
        const SaveMap *map = v->as.map;
        if (depth + 1 > SAVE_TREE_MAX_DEPTH || map->count > SAVE_MAP_MAX || map->name_length > SAVE_NAME_MAX ||
            (!map->keys_unique && save_map_has_duplicate(map)))
            return nullptr;
        // Covers tag, name length, name and member count: a 4-byte name needs 10 bytes.
        if ((size_t)(end - p) < 6 + (size_t)map->name_length) {
            *full = 1;
            return nullptr;
        }
        p[0] = SAVE_MAP;
        p[1] = (uint8_t)map->name_length;
        memcpy(p + 2, map->name, map->name_length);
        p = save_emit_u32(p + 2 + map->name_length, map->count);
        for (uint32_t i = 0; i < map->count && p; i++) {
            const SaveMember *m = &map->members[i];
            if (m->key_length < 1 || m->key_length > SAVE_KEY_MAX)
                return nullptr;
            // Only the length byte and the key are checked here; the value checks its own space.
            if ((size_t)(end - p) < 1 + (size_t)m->key_length) {
                *full = 1;
                return nullptr;
            }
            *p++ = (uint8_t)m->key_length;
            /* keys are short: a plain loop beats a call */
            for (uint32_t k = 0; k < m->key_length; k++)
                p[k] = (uint8_t)m->key[k];
            p = save_emit_item(p + m->key_length, end, &m->value, depth + 1, full);
        }
        return p;
    }
    default:
        // Plain kinds, and no others, go back to save_emit_item, so the two functions cannot call
        // each other endlessly over one value.
        return v->kind <= SAVE_DOUBLE ? save_emit_item(p, end, v, depth, full) : nullptr;
    }
}

/* Careers are written again and again at nearly the same size: the first
 * buffer has the size of the last payload, so one pass usually does. */
static std::atomic<size_t> g_save_payload_hint{64 * 1024};

int save_serialize_value(const SaveValue *value, uint8_t **out_bytes, size_t *out_size)
{
    // Both outputs are cleared before anything can fail, so a return of 0 leaves no stale pointer
    // or size behind.
    if (out_bytes)
        *out_bytes = nullptr;
    if (out_size)
        *out_size = 0;
    if (!value || !out_bytes || !out_size)
        return 0;
    // Relaxed order is enough: the hint guards no other data, and an outdated one costs only
    // memory or a second pass.
    size_t capacity = g_save_payload_hint.load(std::memory_order_relaxed);
    uint8_t *bytes = (uint8_t *)malloc(capacity);
    if (!bytes)
        return 0;
    int full = 0;
    // The body is written first, behind room for the header, which is filled in once the whole
    // tree has gone out.
    uint8_t *end = save_emit_item(bytes + SAVE_HEADER_SIZE, bytes + capacity, value, 0, &full);
    // A null end has two meanings. With full set the buffer was too small; otherwise a limit was
    // broken, and a larger buffer would not help.
    if (!end && full) {
        // Counting starts with the header, so the total is the exact allocation and the payload
        // limit covers the header too.
        uint64_t size = SAVE_HEADER_SIZE;
        // If measuring or realloc fails, bytes is still the old block and is freed below.
        uint8_t *exact = save_measure(value, 0, &size) ? (uint8_t *)realloc(bytes, (size_t)size) : nullptr;
        if (exact) {
            bytes = exact;
            full = 0;
            end = save_emit_item(bytes + SAVE_HEADER_SIZE, bytes + size, value, 0, &full);
        }
    }
    if (!end) {
        free(bytes);
        return 0;
    }
    memcpy(bytes, kSaveMagic, 4);
    plat_write_u32le(bytes + 4, SAVE_FORMAT_VERSION);
    size_t size = (size_t)(end - bytes);
    // An eighth of slack lets the next payload grow: 400000 bytes give a hint of 450000, while
    // 40000 give 45000, raised to 65536.
    size_t hint = size + size / 8;
    if (hint < 64 * 1024)
        hint = 64 * 1024;
    // The first pass never compares its total with SAVE_PAYLOAD_MAX, so its buffer must not exceed
    // that; otherwise it could write a payload the reader refuses.
    if (hint > (size_t)SAVE_PAYLOAD_MAX)
        hint = SAVE_PAYLOAD_MAX;
    g_save_payload_hint.store(hint, std::memory_order_relaxed);
    *out_bytes = bytes;
    *out_size = size;
    // The buffer now belongs to the caller, who releases it with free.
    return 1;
}

/* --- reader --- */

typedef struct SaveReader {
    // p and left move together in save_take, so p + left stays the end of the payload.
    const uint8_t *p;
    size_t left;
    SaveArena *arena;
} SaveReader;

static int save_take(SaveReader *r, size_t length, const uint8_t **out)
{
    // Comparing lengths avoids forming a pointer past the input when a stored length is huge.
    if (length > r->left)
        return 0;
    *out = r->p;
    r->p += length;
    r->left -= length;
    return 1;
}

static int save_take_u32(SaveReader *r, uint32_t *out)
{
    const uint8_t *b;
    if (!save_take(r, 4, &b))
        return 0;
    *out = plat_read_u32le(b);
    return 1;
}

static int save_read_value(SaveReader *r, SaveValue *out, int depth);

static int save_read_array(SaveReader *r, SaveValue *out, int depth)
{
    uint32_t count;
    /* every item takes at least its tag byte: a count the remaining bytes
     * cannot hold is refused before anything is allocated */
    if (depth + 1 > SAVE_TREE_MAX_DEPTH || !save_take_u32(r, &count) || count > SAVE_ARRAY_MAX || count > r->left)
        return 0;
    out->count = count;
    out->as.items = count ? (SaveValue *)save_arena_alloc(r->arena, (size_t)count * sizeof(SaveValue)) : nullptr;
    for (uint32_t i = 0; i < count; i++)
        if (!save_read_value(r, &out->as.items[i], depth + 1))
            return 0;
    return 1;
}

static int save_read_map(SaveReader *r, SaveValue *out, int depth)
{
    const uint8_t *b;
    if (depth + 1 > SAVE_TREE_MAX_DEPTH || !save_take(r, 1, &b) || b[0] > SAVE_NAME_MAX)
        return 0;
    size_t name_length = b[0];
    const uint8_t *name;
    uint32_t count;
    /* a member takes at least a key length, one key byte and a tag */
    if (!save_take(r, name_length, &name) || !save_take_u32(r, &count) || count > SAVE_MAP_MAX ||
        (uint64_t)count * 3 > r->left)
        return 0;
    // The count is already bounded by the bytes left, so the allocation stays in proportion to the
    // input: 10 members announced with 29 bytes left have been refused.
    SaveMap *map = save_map_new(r->arena, (const char *)name, name_length, count);
    out->as.map = map;
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t *key;
        // b keeps pointing at the length byte while key takes the bytes after it, so b[0] is still
        // the key length below.
        if (!save_take(r, 1, &b) || b[0] < 1 || !save_take(r, b[0], &key))
            return 0;
        // count doubles as the write index; it has to start at 0 and ends equal to the announced
        // count.
        SaveMember *m = &map->members[map->count++];
        m->key = save_arena_bytes(r->arena, key, b[0]);
        m->key_length = b[0];
        memset(&m->value, 0, sizeof m->value);
        if (!save_read_value(r, &m->value, depth + 1))
            return 0;
    }
    return !save_map_has_duplicate(map);
}

static int save_read_value(SaveReader *r, SaveValue *out, int depth)
{
    const uint8_t *b;
    // Clearing first leaves the fields a kind does not use at zero.
    memset(out, 0, sizeof *out);
    if (!save_take(r, 1, &b))
        return 0;
    out->kind = b[0];
    switch (out->kind) {
    case SAVE_NIL:
    case SAVE_FALSE:
    case SAVE_TRUE:
        return 1;
    case SAVE_INT:
    case SAVE_FLOAT: {
        uint32_t v;
        if (!save_take_u32(r, &v))
            return 0;
        if (out->kind == SAVE_INT)
            out->as.i = (int32_t)v;
        else
            out->as.f = v;
        return 1;
    }
    case SAVE_LONG:
    case SAVE_DOUBLE:
        if (!save_take(r, 8, &b))
            return 0;
        out->as.d = plat_read_u64le(b);
        return 1;
    case SAVE_STRING: {
        uint32_t length;
        if (!save_take_u32(r, &length) || length > SAVE_STRING_MAX || !save_take(r, length, &b))
            return 0;
        out->count = length;
        out->as.bytes = save_arena_bytes(r->arena, b, length);
        return 1;
    }
    case SAVE_ARRAY:
        return save_read_array(r, out, depth);
    case SAVE_MAP:
        return save_read_map(r, out, depth);
    default:
        return 0;
    }
}

SaveValue *save_parse_value(const void *bytes, size_t size)
{
    const uint8_t *p = (const uint8_t *)bytes;
    // At least one byte must follow the header, because even a nil root has a tag.
    if (!p || size < SAVE_HEADER_SIZE + 1 || size > SAVE_PAYLOAD_MAX || memcmp(p, kSaveMagic, 4) != 0 ||
        plat_read_u32le(p + 4) != SAVE_FORMAT_VERSION)
        return nullptr;
    SaveTree *tree = save_tree_new();
    SaveReader r = {p + SAVE_HEADER_SIZE, size - SAVE_HEADER_SIZE, &tree->arena};
    // Leftover bytes fail the parse as well: a nil root makes 9 bytes in all, and a tenth would be
    // refused.
    if (!save_read_value(&r, &tree->root, 0) || r.left != 0) {
        save_tree_free(tree);
        return nullptr;
    }
    // The root lies inside the tree, so this pointer is valid only as long as the tree, which now
    // passes to the caller.
    return &tree->root;
}
