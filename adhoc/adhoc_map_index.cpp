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

static uint64_t adhoc_mix(uint64_t x)
{
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    return x;
}

/* equal keys (by adhoc_compare) hash alike */
static uint64_t adhoc_key_hash(const AdhocValue *key)
{
    if (adhoc_tag_is_number(key->tag)) {
        double d = adhoc_number_of(key);
        if (d == 0)
            d = 0; /* -0 equals 0 */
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

static void adhoc_index_place(AdhocList *list, int32_t position)
{
    uint32_t mask = (uint32_t)list->index_capacity - 1;
    uint32_t at = (uint32_t)adhoc_key_hash(&list->keys[position]) & mask;
    while (list->index[at])
        at = (at + 1) & mask;
    list->index[at] = position + 1;
}

/* a table at most half full for `count` keys, every key placed again */
static void adhoc_index_rebuild(AdhocList *list, int32_t count)
{
    int32_t capacity = 64;
    while (capacity / 2 < count)
        capacity *= 2;
    free(list->index);
    list->index = (int32_t *)adhoc_alloc((size_t)capacity * sizeof(int32_t));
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
    free(list->index);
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
    uint32_t at = (uint32_t)adhoc_key_hash(key) & mask;
    /* the earliest equal key, as the scan would find it */
    int32_t found = -1;
    for (; list->index[at]; at = (at + 1) & mask) {
        int32_t position = list->index[at] - 1;
        if ((found < 0 || position < found) && adhoc_compare(&list->keys[position], key))
            found = position;
    }
    return found;
}
