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

typedef struct SaveWriter {
    uint8_t *bytes;
    size_t size;
    size_t capacity;
} SaveWriter;

static int save_put(SaveWriter *w, const void *data, size_t length)
{
    if (length > (size_t)SAVE_PAYLOAD_MAX - w->size)
        return 0;
    if (w->size + length > w->capacity) {
        size_t capacity = w->capacity ? w->capacity : 4096;
        while (capacity < w->size + length)
            capacity *= 2;
        uint8_t *grown = (uint8_t *)realloc(w->bytes, capacity);
        if (!grown)
            return 0;
        w->bytes = grown;
        w->capacity = capacity;
    }
    memcpy(w->bytes + w->size, data, length);
    w->size += length;
    return 1;
}

static int save_put_u8(SaveWriter *w, uint32_t v)
{
    uint8_t b = (uint8_t)v;
    return save_put(w, &b, 1);
}

static int save_put_u32(SaveWriter *w, uint32_t v)
{
    uint8_t b[4];
    plat_write_u32le(b, v);
    return save_put(w, b, 4);
}

static int save_put_u64(SaveWriter *w, uint64_t v)
{
    return save_put_u32(w, (uint32_t)v) && save_put_u32(w, (uint32_t)(v >> 32));
}

/* `depth`: containers above the value */
static int save_write_value(SaveWriter *w, const SaveValue *v, int depth)
{
    switch (v->kind) {
    case SAVE_NIL:
    case SAVE_FALSE:
    case SAVE_TRUE:
        return save_put_u8(w, v->kind);
    case SAVE_INT:
        return save_put_u8(w, v->kind) && save_put_u32(w, (uint32_t)v->as.i);
    case SAVE_FLOAT:
        return save_put_u8(w, v->kind) && save_put_u32(w, v->as.f);
    case SAVE_LONG:
        return save_put_u8(w, v->kind) && save_put_u64(w, (uint64_t)v->as.l);
    case SAVE_DOUBLE:
        return save_put_u8(w, v->kind) && save_put_u64(w, v->as.d);
    case SAVE_STRING:
        return v->count <= SAVE_STRING_MAX && save_put_u8(w, v->kind) && save_put_u32(w, v->count) &&
               save_put(w, v->as.bytes, v->count);
    case SAVE_ARRAY:
        if (depth + 1 > SAVE_TREE_MAX_DEPTH || v->count > SAVE_ARRAY_MAX || !save_put_u8(w, v->kind) ||
            !save_put_u32(w, v->count))
            return 0;
        for (uint32_t i = 0; i < v->count; i++)
            if (!save_write_value(w, &v->as.items[i], depth + 1))
                return 0;
        return 1;
    case SAVE_MAP: {
        const SaveMap *map = v->as.map;
        if (depth + 1 > SAVE_TREE_MAX_DEPTH || map->count > SAVE_MAP_MAX || map->name_length > SAVE_NAME_MAX ||
            save_map_has_duplicate(map))
            return 0;
        if (!save_put_u8(w, v->kind) || !save_put_u8(w, map->name_length) || !save_put(w, map->name, map->name_length) ||
            !save_put_u32(w, map->count))
            return 0;
        for (uint32_t i = 0; i < map->count; i++) {
            const SaveMember *m = &map->members[i];
            if (m->key_length < 1 || m->key_length > SAVE_KEY_MAX || !save_put_u8(w, m->key_length) ||
                !save_put(w, m->key, m->key_length) || !save_write_value(w, &m->value, depth + 1))
                return 0;
        }
        return 1;
    }
    default:
        return 0;
    }
}

int save_serialize_value(const SaveValue *value, uint8_t **out_bytes, size_t *out_size)
{
    if (out_bytes)
        *out_bytes = nullptr;
    if (out_size)
        *out_size = 0;
    if (!value || !out_bytes || !out_size)
        return 0;
    SaveWriter w = {nullptr, 0, 0};
    if (!save_put(&w, kSaveMagic, 4) || !save_put_u32(&w, SAVE_FORMAT_VERSION) || !save_write_value(&w, value, 0)) {
        free(w.bytes);
        return 0;
    }
    *out_bytes = w.bytes;
    *out_size = w.size;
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
