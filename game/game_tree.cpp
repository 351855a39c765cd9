/*
 * game_tree.cpp: the save game tree in memory: the arena its records come
 * from, maps with their key lookup, copies, sizes and equality.
 */
#include "game/game_local.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* --- arena --- */

/* Blocks of 64 KiB keep the allocation count low for a career of a few
 * thousand containers; a request above a quarter block gets its own block
 * so that the rest of the current block is not wasted. */
enum { SAVE_ARENA_BLOCK = 64 * 1024, SAVE_ARENA_ALIGN = 8 };

// Header at the front of each malloc'd block; the blocks form a singly linked list whose head is
// the newest one, and freeing that list is the only way arena memory goes back to the heap.
struct SaveArenaBlock {
    SaveArenaBlock *next;
    size_t size;
};

// Aborts the program instead of returning null, so arena and tree code built on it carries no
// failure checks of its own.
static void *save_fatal_alloc(size_t size)
{
    void *p = malloc(size);
    if (!p) {
        fputs("save: out of memory\n", stderr);
        abort();
    }
    return p;
}

// Rounds up to a multiple of 8, as 13 becomes (13 + 7) & ~7 = 16, so that the data behind the
// header starts aligned for the records placed there.
static const size_t kSaveBlockHead = (sizeof(SaveArenaBlock) + SAVE_ARENA_ALIGN - 1) & ~(size_t)(SAVE_ARENA_ALIGN - 1);

static uint8_t *save_block_data(SaveArenaBlock *block)
{
    return (uint8_t *)block + kSaveBlockHead;
}

static SaveArenaBlock *save_block_new(SaveArena *arena, size_t data_size)
{
    SaveArenaBlock *block = (SaveArenaBlock *)save_fatal_alloc(kSaveBlockHead + data_size);
    block->size = data_size;
    block->next = arena->blocks;
    arena->blocks = block;
    return block;
}

// Hands out uninitialised memory by moving a pointer through the current block. Single requests
// cannot be released; callers that abandon one add its size to `garbage` instead. A zeroed arena
// is a valid start, because `left` is 0 and the first small request then opens a block.
void *save_arena_alloc(SaveArena *arena, size_t size)
{
    size = (size + SAVE_ARENA_ALIGN - 1) & ~(size_t)(SAVE_ARENA_ALIGN - 1);
    // An empty request still takes 8 bytes, so each call returns a distinct pointer.
    if (size == 0)
        size = SAVE_ARENA_ALIGN;
    // Counts the rounded requests only, not block headers or the tail given up when a new block is
    // opened; save_tree_compact weighs `garbage` against this figure.
    arena->used += size;
    // The limit is 16384 bytes: a request of exactly that size still comes from the shared block,
    // while 16385 rounds to 16392 and gets its own. `next` and `left` stay untouched here, so
    // small requests go on filling the earlier shared block although it is no longer the list
    // head.
    if (size > SAVE_ARENA_BLOCK / 4)
        return save_block_data(save_block_new(arena, size));
    if (size > arena->left) {
        SaveArenaBlock *block = save_block_new(arena, SAVE_ARENA_BLOCK);
        arena->next = save_block_data(block);
        arena->left = SAVE_ARENA_BLOCK;
    }
    void *p = arena->next;
    arena->next += size;
    arena->left -= size;
    return p;
}

void save_arena_free(SaveArena *arena)
{
    SaveArenaBlock *block = arena->blocks;
    while (block) {
        // The link lives inside the block, so it has to be read before the block is freed.
        SaveArenaBlock *next = block->next;
        free(block);
        block = next;
    }
    // Leaves the arena empty and ready for use again; every pointer handed out from it is dead
    // from here on.
    memset(arena, 0, sizeof *arena);
}

// The extra zero byte lets the copy serve as a C string, but bytes may contain zeros themselves,
// so the length stays the authority. With length 0 the source is not touched and may be null.
const char *save_arena_bytes(SaveArena *arena, const void *bytes, size_t length)
{
    char *copy = (char *)save_arena_alloc(arena, length + 1);
    if (length)
        memcpy(copy, bytes, length);
    copy[length] = 0;
    return copy;
}

/* --- trees --- */

SaveTree *save_tree_new(void)
{
    SaveTree *tree = (SaveTree *)save_fatal_alloc(sizeof(SaveTree));
    memset(tree, 0, sizeof *tree);
    return tree;
}

void save_tree_free(SaveTree *tree)
{
    if (!tree)
        return;
    save_arena_free(&tree->arena);
    free(tree);
}

// The copy gets an arena of its own and shares no memory with the source, so either can be freed
// first.
SaveTree *save_tree_copy(const SaveValue *value)
{
    SaveTree *tree = save_tree_new();
    save_value_deep_copy(&tree->arena, &tree->root, value);
    return tree;
}

// Rebuilds the tree once garbage exceeds the live bytes plus 16384. With 100000 used and 60000
// garbage, 40000 + 16384 = 56384 is below 60000, so a copy is made. The old tree is freed then, so
// callers must continue with the returned pointer and drop all pointers into the old one.
SaveTree *save_tree_compact(SaveTree *tree)
{
    /* a quarter block of slack keeps small trees from being copied on
     * every change */
    if (!tree || tree->arena.garbage <= (tree->arena.used - tree->arena.garbage) + SAVE_ARENA_BLOCK / 4)
        return tree;
    SaveTree *fresh = save_tree_copy(&tree->root);
    save_tree_free(tree);
    return fresh;
}

// Steps back from the value to the SaveTree around it, so this accepts only the address of a
// tree's `root`, not that of a nested item or member value.
void save_value_free(SaveValue *value)
{
    if (value)
        save_tree_free((SaveTree *)((char *)value - offsetof(SaveTree, root)));
}

/* --- key index --- */

uint32_t save_key_hash(const char *key, size_t length)
{
    uint32_t h = 2166136261u; /* FNV-1a */
    for (size_t i = 0; i < length; i++) {
        h ^= (uint8_t)key[i];
        h *= 16777619u;
    }
    return h;
}

// Picks a power of two at least twice the count, so `& mask` can replace a modulo and probing
// always meets an empty slot. For 17 keys the size goes 16, 32, 64 and the mask is 63. Returns 0
// when memory runs out, unlike the arena, which aborts.
int save_key_index_init(SaveKeyIndex *index, uint32_t count)
{
    uint64_t size = 16;
    while (size < (uint64_t)count * 2)
        size *= 2;
    index->slots = (uint32_t *)calloc((size_t)size, sizeof(uint32_t));
    index->mask = (uint32_t)(size - 1);
    return index->slots != nullptr;
}

void save_key_index_free(SaveKeyIndex *index)
{
    free(index->slots);
    index->slots = nullptr;
}

static int save_key_equal(const SaveMember *m, const char *key, size_t length)
{
    /* keys from one pull share their copies, and most keys differ early */
    return m->key_length == length &&
           (m->key == key || (length && m->key[0] == key[0] && memcmp(m->key, key, length) == 0));
}

/* Maps up to this many members are searched directly; the members of a
 * career object rarely pass it. */
enum { SAVE_LINEAR_SEARCH = 16 };

// Returns 1 for a repeated key, and also when the index for a larger map cannot be allocated, so 1
// means that uniqueness was not established.
int save_map_has_duplicate(const SaveMap *map)
{
    uint32_t n = map->count;
    if (n <= SAVE_LINEAR_SEARCH) {
        /* a bit per (length, first and last byte) filters out nearly every
         * pair before any bytes are compared */
        uint64_t seen = 0;
        for (uint32_t i = 0; i < n; i++) {
            const SaveMember *m = &map->members[i];
            uint32_t last = m->key_length ? (uint8_t)m->key[m->key_length - 1] : 0;
            // "ab" gives 2 * 31 + 97 * 7 + 98 = 839, which is bit 7, and "ba" gives 845, bit 13.
            // Equal keys always share a bit, so a clear bit proves the key is new; a set bit may
            // be a chance match and needs the comparison below. An empty key reads its terminating
            // zero byte.
            uint64_t bit = 1ull << ((m->key_length * 31 + (uint8_t)m->key[0] * 7 + last) & 63);
            if (seen & bit) {
                for (uint32_t j = 0; j < i; j++)
                    if (save_key_equal(&map->members[j], m->key, m->key_length))
                        return 1;
            }
            seen |= bit;
        }
        return 0;
    }
    SaveKeyIndex index;
    if (!save_key_index_init(&index, n))
        return 1;
    int duplicate = 0;
    for (uint32_t i = 0; i < n && !duplicate; i++) {
        const SaveMember *m = &map->members[i];
        uint32_t at = save_key_hash(m->key, m->key_length) & index.mask;
        // Slots hold the member index plus one, since calloc's zero has to mean empty. A collision
        // moves on to the next slot, wrapping at the mask.
        while (index.slots[at]) {
            if (save_key_equal(&map->members[index.slots[at] - 1], m->key, m->key_length)) {
                duplicate = 1;
                break;
            }
            at = (at + 1) & index.mask;
        }
        index.slots[at] = i + 1;
    }
    save_key_index_free(&index);
    return duplicate;
}

/* --- maps --- */

SaveMap *save_map_new(SaveArena *arena, const char *name, size_t name_length, uint32_t capacity)
{
    /* the first members share the map's allocation */
    size_t head = (sizeof(SaveMap) + SAVE_ARENA_ALIGN - 1) & ~(size_t)(SAVE_ARENA_ALIGN - 1);
    uint8_t *block = (uint8_t *)save_arena_alloc(arena, head + (size_t)capacity * sizeof(SaveMember));
    SaveMap *map = (SaveMap *)block;
    if (name_length > SAVE_NAME_MAX)
        name_length = SAVE_NAME_MAX;
    map->name = name_length ? save_arena_bytes(arena, name, name_length) : "";
    map->name_length = (uint32_t)name_length;
    map->count = 0;
    map->capacity = capacity;
    map->keys_unique = 1;
    map->members = capacity ? (SaveMember *)(block + head) : nullptr;
    return map;
}

// Returns the first match in member order, so among duplicate keys the earliest wins. A null map
// counts as empty.
SaveMember *save_map_find(const SaveMap *map, const char *key, size_t key_length)
{
    if (!map)
        return nullptr;
    for (uint32_t i = 0; i < map->count; i++)
        if (save_key_equal(&map->members[i], key, key_length))
            return &map->members[i];
    return nullptr;
}

// Adds without looking for an existing key and leaves `keys_unique` as it was. Growth moves the
// members, so SaveMember pointers obtained earlier must not be used after an append.
SaveMember *save_map_append(SaveArena *arena, SaveMap *map, const char *key, size_t key_length)
{
    if (map->count == map->capacity) {
        // Capacity doubles, or starts at 8 for a map made without room. The old array stays in the
        // arena until the whole tree goes, which is why it is booked as garbage.
        uint32_t capacity = map->capacity ? map->capacity * 2 : 8;
        SaveMember *members = (SaveMember *)save_arena_alloc(arena, (size_t)capacity * sizeof(SaveMember));
        if (map->count)
            memcpy(members, map->members, (size_t)map->count * sizeof(SaveMember));
        arena->garbage += (size_t)map->capacity * sizeof(SaveMember);
        map->members = members;
        map->capacity = capacity;
    }
    SaveMember *m = &map->members[map->count++];
    m->key = save_arena_bytes(arena, key, key_length);
    m->key_length = (uint32_t)key_length;
    memset(&m->value, 0, sizeof m->value);
    return m;
}

// Finds or adds: an existing member comes back with its value intact, a new one with its value
// zeroed.
SaveMember *save_map_put(SaveArena *arena, SaveMap *map, const char *key, size_t key_length)
{
    SaveMember *m = save_map_find(map, key, key_length);
    return m ? m : save_map_append(arena, map, key, key_length);
}

/* --- whole values --- */

void save_value_deep_copy(SaveArena *arena, SaveValue *out, const SaveValue *value)
{
    *out = *value;
    // The assignment above already completes plain numbers; the cases below replace the pointers
    // it copied, which still lead into the source's memory.
    switch (value->kind) {
    case SAVE_STRING:
        out->as.bytes = save_arena_bytes(arena, value->as.bytes, value->count);
        break;
    case SAVE_ARRAY:
        out->as.items = value->count ? (SaveValue *)save_arena_alloc(arena, (size_t)value->count * sizeof(SaveValue))
                                     : nullptr;
        for (uint32_t i = 0; i < value->count; i++)
            save_value_deep_copy(arena, &out->as.items[i], &value->as.items[i]);
        break;
    case SAVE_MAP: {
        const SaveMap *from = value->as.map;
        // Capacity equals the count, so a copy drops the spare room of a grown map, and its first
        // later append has to reallocate.
        SaveMap *to = save_map_new(arena, from->name, from->name_length, from->count);
        for (uint32_t i = 0; i < from->count; i++) {
            SaveMember *m = &to->members[to->count++];
            m->key = save_arena_bytes(arena, from->members[i].key, from->members[i].key_length);
            m->key_length = from->members[i].key_length;
            save_value_deep_copy(arena, &m->value, &from->members[i].value);
        }
        to->keys_unique = from->keys_unique;
        out->as.map = to;
        break;
    }
    default:
        break;
    }
}

static size_t save_rounded(size_t size)
{
    return (size + SAVE_ARENA_ALIGN - 1) & ~(size_t)(SAVE_ARENA_ALIGN - 1);
}

// Mirrors the arena's rounding to give the bytes a value occupies beyond its own SaveValue: a
// 3-byte string needs 4 with its terminator and counts as 8. Maps count their capacity, not their
// members in use, because the spare room is allocated too.
size_t save_value_footprint(const SaveValue *value)
{
    switch (value->kind) {
    case SAVE_STRING:
        return save_rounded(value->count + 1);
    case SAVE_ARRAY: {
        size_t total = save_rounded((size_t)value->count * sizeof(SaveValue));
        for (uint32_t i = 0; i < value->count; i++)
            total += save_value_footprint(&value->as.items[i]);
        return total;
    }
    case SAVE_MAP: {
        const SaveMap *map = value->as.map;
        size_t total = save_rounded(sizeof(SaveMap)) + save_rounded((size_t)map->capacity * sizeof(SaveMember)) +
                       (map->name_length ? save_rounded(map->name_length + 1) : 0);
        for (uint32_t i = 0; i < map->count; i++)
            total += save_rounded(map->members[i].key_length + 1) + save_value_footprint(&map->members[i].value);
        return total;
    }
    default:
        return 0;
    }
}

// Sums in 64 bits over the whole subtree. An array of two ints gives 5 + 5 + 5 = 15; a map with a
// 4-byte name and one int under a 3-byte key gives 6 + 4 + 1 + 3 + 5 = 19.
uint64_t save_value_encoded_size(const SaveValue *value)
{
    switch (value->kind) {
    case SAVE_INT:
    case SAVE_FLOAT:
        return 5;
    case SAVE_LONG:
    case SAVE_DOUBLE:
        return 9;
    case SAVE_STRING:
        return 5 + (uint64_t)value->count;
    case SAVE_ARRAY: {
        uint64_t total = 5;
        for (uint32_t i = 0; i < value->count; i++)
            total += save_value_encoded_size(&value->as.items[i]);
        return total;
    }
    case SAVE_MAP: {
        const SaveMap *map = value->as.map;
        uint64_t total = 6 + (uint64_t)map->name_length;
        for (uint32_t i = 0; i < map->count; i++)
            total += 1 + (uint64_t)map->members[i].key_length + save_value_encoded_size(&map->members[i].value);
        return total;
    }
    default:
        return 1;
    }
}

// Kinds must match first, so an int never equals a long of the same number. Floats compare by
// value: a NaN differs even from itself, and 0.0 equals -0.0.
int save_value_equal(const SaveValue *a, const SaveValue *b)
{
    if (a->kind != b->kind)
        return 0;
    switch (a->kind) {
    case SAVE_INT:
        return a->as.i == b->as.i;
    case SAVE_FLOAT:
        return a->as.f == b->as.f;
    case SAVE_LONG:
        return a->as.l == b->as.l;
    case SAVE_DOUBLE:
        return a->as.d == b->as.d;
    case SAVE_STRING:
        return a->count == b->count && memcmp(a->as.bytes, b->as.bytes, a->count) == 0;
    case SAVE_ARRAY:
        if (a->count != b->count)
            return 0;
        for (uint32_t i = 0; i < a->count; i++)
            if (!save_value_equal(&a->as.items[i], &b->as.items[i]))
                return 0;
        return 1;
    case SAVE_MAP: {
        const SaveMap *x = a->as.map, *y = b->as.map;
        if (x->count != y->count || x->name_length != y->name_length || memcmp(x->name, y->name, x->name_length))
            return 0;
        for (uint32_t i = 0; i < x->count; i++) {
            // Members are compared position by position, so two maps with the same members in a
            // different order are not equal.
            const SaveMember *m = &x->members[i], *n = &y->members[i];
            if (!save_key_equal(n, m->key, m->key_length) || !save_value_equal(&m->value, &n->value))
                return 0;
        }
        return 1;
    }
    default:
        return 1;
    }
}
