/*
 * adhoc_map_index.cpp: the hash index over a map's keys. A map keeps its
 * keys in insertion order in one list and lookups must find what a scan
 * of that list finds; past a few keys the scan is replaced by this index
 * of list positions, hashed the way key equality compares (numbers by
 * value, strings by bytes, other objects by identity).
 */
#include "adhoc/adhoc_local.h"

#include <stdlib.h>
#include <string.h>

enum {
    /* below this many keys a scan is as quick as hashing */
    ADHOC_MAP_INDEX_MIN = 16,
};

/* every input bit reaches the low bits the slot is taken from: the bits
 * of a small integer's double are all in its top half */
static uint64_t adhoc_mix(uint64_t x)
{
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    x ^= x >> 31;
    return x;
}

/* Equal keys (by adhoc_compare) hash alike. Numbers compare as doubles,
 * so a number whose double is a whole number hashes as that integer (an
 * int's double is itself, a long's may be rounded), any other by its bits. */
static uint64_t adhoc_key_hash(const AdhocValue *key)
{
    if (key->tag == ADHOC_INT || key->tag == ADHOC_BOOL)
        return adhoc_mix((uint64_t)key->payload.i);
    if (adhoc_tag_is_number(key->tag)) {
        double d = adhoc_number_of(key);
        int64_t whole;
        if (adhoc_double_to_int64(d, &whole) && (double)whole == d)
            return adhoc_mix((uint64_t)whole);
        uint64_t bits;
        memcpy(&bits, &d, sizeof bits);
        return adhoc_mix(bits);
    }
    if (key->tag == ADHOC_NIL || key->tag == ADHOC_VOID)
        return 1;
    if (key->tag != ADHOC_OBJECT)
        return 2;
    const AdhocObject *o = key->payload.object;
    if (o && o->kind == ADHOC_KIND_STRING) {
        uint64_t h = 14695981039346656037ull;
        for (uint64_t i = 0; i < o->str.length; i++) {
            h ^= (unsigned char)o->str.bytes[i];
            h *= 1099511628211ull;
        }
        return adhoc_mix(h);
    }
    return adhoc_mix((uint64_t)(uintptr_t)o);
}

/* A slot holds the key's list position plus one in its low half (0: an
 * empty slot) and the high half of the key's hash, which rules out most
 * other keys before their values are read. */
static inline uint64_t adhoc_index_slot(uint64_t hash, int32_t position)
{
    return (hash & 0xFFFFFFFF00000000ull) | (uint32_t)(position + 1);
}

static void adhoc_index_place(AdhocList *list, int32_t position)
{
    uint32_t mask = (uint32_t)list->index_capacity - 1;
    uint64_t hash = adhoc_key_hash(&list->keys[position]);
    uint32_t at = (uint32_t)hash & mask;
    while (list->index[at])
        at = (at + 1) & mask;
    list->index[at] = adhoc_index_slot(hash, position);
}

/* the context whose storage holds the list's index */
static AdhocContext *adhoc_list_context(const AdhocList *list)
{
    return adhoc_slab_of((const AdhocObject *)((const char *)list - offsetof(AdhocObject, list)))->ctx;
}

/* a table at most half full for `count` keys, every key placed again */
static void adhoc_index_rebuild(AdhocList *list, int32_t count)
{
    int32_t capacity = 64;
    while (capacity / 2 < count)
        capacity *= 2;
    AdhocContext *ctx = adhoc_list_context(list);
    adhoc_storage_free(ctx, list->index, (size_t)list->index_capacity * sizeof(uint64_t));
    list->index = (uint64_t *)adhoc_storage_alloc(ctx, (size_t)capacity * sizeof(uint64_t));
    memset(list->index, 0, (size_t)capacity * sizeof(uint64_t));
    list->index_capacity = capacity;
    for (int32_t i = 0; i < count; i++)
        adhoc_index_place(list, i);
    list->index_count = count;
}

void adhoc_map_index_added(AdhocList *list)
{
    if (!list->index)
        return;
    if (list->index_count != list->count - 1 || list->count > list->index_capacity / 2) {
        adhoc_index_rebuild(list, list->count);
        return;
    }
    adhoc_index_place(list, list->count - 1);
    list->index_count = list->count;
}

void adhoc_map_index_free(AdhocList *list)
{
    if (list->index)
        adhoc_storage_free(adhoc_list_context(list), list->index, (size_t)list->index_capacity * sizeof(uint64_t));
    list->index = nullptr;
    list->index_capacity = 0;
    list->index_count = 0;
}

int32_t adhoc_map_index_find(AdhocList *list, const AdhocValue *key)
{
    if (list->count < ADHOC_MAP_INDEX_MIN)
        return -2;
    if (!list->index || list->index_count != list->count)
        adhoc_index_rebuild(list, list->count);
    uint32_t mask = (uint32_t)list->index_capacity - 1;
    uint64_t hash = adhoc_key_hash(key);
    uint64_t tag = hash & 0xFFFFFFFF00000000ull;
    const AdhocValue *keys = list->keys;
    /* keys are unique, so the first equal one is the one */
    for (uint32_t at = (uint32_t)hash & mask;; at = (at + 1) & mask) {
        uint64_t slot = list->index[at];
        if (!slot)
            return -1;
        if ((slot & 0xFFFFFFFF00000000ull) != tag)
            continue;
        int32_t position = (int32_t)(uint32_t)slot - 1;
        const AdhocValue *k = &keys[position];
        if (key->tag == ADHOC_INT && k->tag == ADHOC_INT ? k->payload.i == key->payload.i : adhoc_compare(k, key))
            return position;
    }
}
