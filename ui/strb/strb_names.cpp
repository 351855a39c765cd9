/*
 * strb_names.cpp: the placement names of a sprite, indexed for lookup.
 *
 * Actions and hosts reach clips by path, one name per level, and a busy
 * screen pushes thousands of paths a frame into clips of hundreds of
 * placements. Each placement list gets, on its first lookup, its
 * placements ordered by the hash of their case-folded names (placement
 * order within one hash), shared by every clip of the sprite. A lookup
 * walks only the placements of its name's hash in placement order, so it
 * meets the same first match the walk over every placement would. The
 * movie's bytes never change after the open, so neither does an index.
 */
#include <stdlib.h>

#include "ui/strb/strb_local.h"

struct StrbNameIndex {
    uint64_t placements;
    uint32_t count;
    uint32_t *hashes; /* ascending */
    uint32_t *order;  /* placement indices, ascending within one hash */
    StrbNameIndex *next;
};

uint32_t strb_name_hash(const char *name)
{
    uint32_t hash = 2166136261u;
    for (const unsigned char *p = (const unsigned char *)name; *p; p++) {
        unsigned char c = *p >= 'A' && *p <= 'Z' ? (unsigned char)(*p + 32) : *p;
        hash = (hash ^ c) * 16777619u;
    }
    return hash;
}

typedef struct NameKey {
    uint32_t hash;
    uint32_t index;
} NameKey;

static int compare_keys(const void *a, const void *b)
{
    const NameKey *x = (const NameKey *)a, *y = (const NameKey *)b;
    if (x->hash != y->hash)
        return x->hash < y->hash ? -1 : 1;
    return x->index < y->index ? -1 : x->index > y->index;
}

static StrbNameIndex *build_index(const StrbPlayer *player, const StrbClip *clip)
{
    uint32_t count = clip->placement_count;
    StrbNameIndex *index = (StrbNameIndex *)calloc(1, sizeof(StrbNameIndex));
    NameKey *keys = (NameKey *)malloc((count ? count : 1u) * sizeof(NameKey));
    if (index) {
        index->hashes = (uint32_t *)malloc((count ? count : 1u) * sizeof(uint32_t));
        index->order = (uint32_t *)malloc((count ? count : 1u) * sizeof(uint32_t));
    }
    if (!index || !keys || !index->hashes || !index->order) {
        if (index) {
            free(index->hashes);
            free(index->order);
        }
        free(index);
        free(keys);
        return NULL;
    }
    for (uint32_t i = 0; i < count; i++) {
        keys[i].hash = strb_name_hash(strb_placement_name(player, strb_clip_placement(clip, i)));
        keys[i].index = i;
    }
    qsort(keys, count, sizeof(NameKey), compare_keys);
    for (uint32_t i = 0; i < count; i++) {
        index->hashes[i] = keys[i].hash;
        index->order[i] = keys[i].index;
    }
    free(keys);
    index->placements = clip->placements;
    index->count = count;
    return index;
}

const StrbNameIndex *strb_clip_names(StrbPlayer *player, StrbClip *clip)
{
    if (clip->names)
        return clip->names;
    StrbNameIndex *index = player->name_indexes;
    while (index && (index->placements != clip->placements || index->count != clip->placement_count))
        index = index->next;
    if (!index) {
        index = build_index(player, clip);
        if (!index)
            return NULL;
        index->next = player->name_indexes;
        player->name_indexes = index;
    }
    clip->names = index;
    return index;
}

uint32_t strb_names_first(const StrbNameIndex *index, uint32_t hash, const uint32_t **order)
{
    uint32_t low = 0, high = index->count;
    while (low < high) {
        uint32_t mid = low + (high - low) / 2;
        if (index->hashes[mid] < hash)
            low = mid + 1;
        else
            high = mid;
    }
    uint32_t end = low;
    while (end < index->count && index->hashes[end] == hash)
        end++;
    *order = index->order + low;
    return end - low;
}

void strb_free_names(StrbPlayer *player)
{
    while (player->name_indexes) {
        StrbNameIndex *index = player->name_indexes;
        player->name_indexes = index->next;
        free(index->hashes);
        free(index->order);
        free(index);
    }
}
