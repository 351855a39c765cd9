/*
 * game_payload.cpp: the save game tree as bytes. A payload is "VX8G", the
 * format version 1 and the root value; a value is a tag byte and its data
 * (little-endian). Reader and writer share one set of limits, so a tree
 * that was written can always be read back.
 */
#include "game/game_local.h"
#include "platform/host_bytes.h"

#include <stdlib.h>
#include <string.h>

static const uint8_t kSaveMagic[4] = {'V', 'X', '8', 'G'};
enum { SAVE_FORMAT_VERSION = 1, SAVE_HEADER_SIZE = 8 };

/* --- writer --- */

/* Payload bytes of the plain kinds (nil to double), by kind. */
static const uint8_t kSaveScalarSize[SAVE_DOUBLE + 1] = {1, 1, 1, 5, 9, 5, 9};

static int save_measure(const SaveValue *v, int depth, uint64_t *size);

/* One item or member value: plain values inline, the rest measured. */
static inline int save_measure_item(const SaveValue *v, int depth, uint64_t *size)
{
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
        return v->count <= SAVE_STRING_MAX && *size <= SAVE_PAYLOAD_MAX;
    case SAVE_ARRAY:
        if (depth + 1 > SAVE_TREE_MAX_DEPTH || v->count > SAVE_ARRAY_MAX)
            return 0;
        *size += 5;
        for (uint32_t i = 0; i < v->count; i++)
            if (!save_measure_item(&v->as.items[i], depth + 1, size))
                return 0;
        return *size <= SAVE_PAYLOAD_MAX;
    case SAVE_MAP: {
        const SaveMap *map = v->as.map;
        if (depth + 1 > SAVE_TREE_MAX_DEPTH || map->count > SAVE_MAP_MAX || map->name_length > SAVE_NAME_MAX ||
            (!map->keys_unique && save_map_has_duplicate(map)))
            return 0;
        *size += 6 + (uint64_t)map->name_length;
        for (uint32_t i = 0; i < map->count; i++) {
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

static uint8_t *save_emit(uint8_t *p, const SaveValue *v);

static inline uint8_t *save_emit_item(uint8_t *p, const SaveValue *v)
{
    switch (v->kind) {
    case SAVE_NIL:
    case SAVE_FALSE:
    case SAVE_TRUE:
        *p = v->kind;
        return p + 1;
    case SAVE_INT:
    case SAVE_FLOAT:
        *p = v->kind;
        return save_emit_u32(p + 1, (uint32_t)v->as.i);
    case SAVE_LONG:
    case SAVE_DOUBLE:
        *p = v->kind;
        return save_emit_u64(p + 1, v->as.d);
    default:
        return save_emit(p, v);
    }
}

/* Writes a measured value; the buffer holds it. */
static uint8_t *save_emit(uint8_t *p, const SaveValue *v)
{
    *p++ = v->kind;
    switch (v->kind) {
    case SAVE_INT:
    case SAVE_FLOAT:
        return save_emit_u32(p, (uint32_t)v->as.i);
    case SAVE_LONG:
    case SAVE_DOUBLE:
        return save_emit_u64(p, v->as.d);
    case SAVE_STRING:
        p = save_emit_u32(p, v->count);
        memcpy(p, v->as.bytes, v->count);
        return p + v->count;
    case SAVE_ARRAY:
        p = save_emit_u32(p, v->count);
        for (uint32_t i = 0; i < v->count; i++)
            p = save_emit_item(p, &v->as.items[i]);
        return p;
    case SAVE_MAP: {
        const SaveMap *map = v->as.map;
        *p++ = (uint8_t)map->name_length;
        memcpy(p, map->name, map->name_length);
        p = save_emit_u32(p + map->name_length, map->count);
        for (uint32_t i = 0; i < map->count; i++) {
            const SaveMember *m = &map->members[i];
            *p++ = (uint8_t)m->key_length;
            /* keys are short: a plain loop beats a call */
            for (uint32_t k = 0; k < m->key_length; k++)
                p[k] = (uint8_t)m->key[k];
            p = save_emit_item(p + m->key_length, &m->value);
        }
        return p;
    }
    default:
        return p;
    }
}

int save_serialize_value(const SaveValue *value, uint8_t **out_bytes, size_t *out_size)
{
    if (out_bytes)
        *out_bytes = nullptr;
    if (out_size)
        *out_size = 0;
    uint64_t size = SAVE_HEADER_SIZE;
    if (!value || !out_bytes || !out_size || !save_measure(value, 0, &size))
        return 0;
    uint8_t *bytes = (uint8_t *)malloc((size_t)size);
    if (!bytes)
        return 0;
    memcpy(bytes, kSaveMagic, 4);
    plat_write_u32le(bytes + 4, SAVE_FORMAT_VERSION);
    save_emit(bytes + SAVE_HEADER_SIZE, value);
    *out_bytes = bytes;
    *out_size = (size_t)size;
    return 1;
}

/* --- reader --- */

typedef struct SaveReader {
    const uint8_t *p;
    size_t left;
    SaveArena *arena;
} SaveReader;

static int save_take(SaveReader *r, size_t length, const uint8_t **out)
{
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
    SaveMap *map = save_map_new(r->arena, (const char *)name, name_length, count);
    out->as.map = map;
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t *key;
        if (!save_take(r, 1, &b) || b[0] < 1 || !save_take(r, b[0], &key))
            return 0;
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
    if (!p || size < SAVE_HEADER_SIZE + 1 || size > SAVE_PAYLOAD_MAX || memcmp(p, kSaveMagic, 4) != 0 ||
        plat_read_u32le(p + 4) != SAVE_FORMAT_VERSION)
        return nullptr;
    SaveTree *tree = save_tree_new();
    SaveReader r = {p + SAVE_HEADER_SIZE, size - SAVE_HEADER_SIZE, &tree->arena};
    if (!save_read_value(&r, &tree->root, 0) || r.left != 0) {
        save_tree_free(tree);
        return nullptr;
    }
    return &tree->root;
}
