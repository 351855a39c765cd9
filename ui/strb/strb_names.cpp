/*
 * strb_names.cpp: the placement names of a sprite, indexed for lookup.
 *
 * Actions and hosts reach clips by path, one name per level, and a busy
 * screen pushes thousands of paths a frame into clips of hundreds of
 * placements. Each placement list gets, on its first lookup, a hash table
 * of its case-folded names, shared by every clip of the sprite: buckets
 * hold their placements in placement order, so a lookup that walks its
 * name's bucket meets the same first match the walk over every placement
 * would. The movie's bytes never change after the open, so neither does
 * an index.
 */
#include <stdlib.h>

#include "ui/strb/strb_local.h"

/* Lists longer than this are walked instead (they cannot come from a
 * file of sane size). */
#define NAMES_MAX_COUNT (1u << 26)

struct StrbNameIndex {
    uint64_t placements;
    uint32_t count;
    uint32_t mask;    /* buckets - 1, buckets a power of two of at least twice the count */
    uint32_t *start;  /* per bucket, its first slot; buckets + 1 entries */
    uint32_t *order;  /* per slot, the placement index, ascending within a bucket */
    uint32_t *hashes; /* per slot, the hash of the placement's name */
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

static void free_index(StrbNameIndex *index)
{
    if (!index)
        return;
    free(index->start);
    free(index->order);
    free(index->hashes);
    free(index);
}

static StrbNameIndex *build_index(const StrbPlayer *player, const StrbClip *clip)
{
    uint32_t count = clip->placement_count;
    if (count > NAMES_MAX_COUNT)
        return NULL;
    uint32_t buckets = 1;
    while (buckets < 2u * count)
        buckets <<= 1;
    StrbNameIndex *index = (StrbNameIndex *)calloc(1, sizeof(StrbNameIndex));
    uint32_t *own = (uint32_t *)malloc((count ? count : 1u) * sizeof(uint32_t));
    if (index) {
        index->start = (uint32_t *)calloc(buckets + 1u, sizeof(uint32_t));
        index->order = (uint32_t *)malloc((count ? count : 1u) * sizeof(uint32_t));
        index->hashes = (uint32_t *)malloc((count ? count : 1u) * sizeof(uint32_t));
    }
    if (!index || !own || !index->start || !index->order || !index->hashes) {
        free_index(index);
        free(own);
        return NULL;
    }
    index->mask = buckets - 1u;
    for (uint32_t i = 0; i < count; i++) {
        own[i] = strb_name_hash(strb_placement_name(player, strb_clip_placement(clip, i)));
        index->start[(own[i] & index->mask) + 1u]++;
    }
    for (uint32_t b = 0; b < buckets; b++)
        index->start[b + 1u] += index->start[b];
    /* filled in placement order, so each bucket stays ascending; the
     * cursors leave every start at its bucket's end, shifted back below */
    for (uint32_t i = 0; i < count; i++) {
        uint32_t slot = index->start[own[i] & index->mask]++;
        index->order[slot] = i;
        index->hashes[slot] = own[i];
    }
    for (uint32_t b = buckets; b > 0; b--)
        index->start[b] = index->start[b - 1u];
    index->start[0] = 0;
    free(own);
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

uint32_t strb_names_bucket(const StrbNameIndex *index, uint32_t hash, const uint32_t **order,
                           const uint32_t **hashes)
{
    uint32_t b = hash & index->mask;
    *order = index->order + index->start[b];
    *hashes = index->hashes + index->start[b];
    return index->start[b + 1u] - index->start[b];
}

void strb_free_names(StrbPlayer *player)
{
    while (player->name_indexes) {
        StrbNameIndex *index = player->name_indexes;
        player->name_indexes = index->next;
        free_index(index);
    }
}
