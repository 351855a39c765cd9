/*
 * adhoc_heap.cpp: object records and the storage of strings and lists.
 * Records are cut from slabs of a few thousand and reused lowest address
 * first, so that the collector's walks read memory mostly in order. Small
 * storage blocks come from per-context size classes and are reused the
 * same way; the memory of both goes back only with the context.
 */
#include "adhoc/adhoc_local.h"
#include "platform/host/host.h"

#include <stdlib.h>
#include <string.h>

/* --- blocks --- */

enum {
    /* record slabs and storage chunks are blocks of one size, cut from
     * regions of the system's memory: the first region of a context in
     * ordinary pages (most contexts are small), later ones in large pages
     * where the system has them */
    ADHOC_BLOCK_BYTES = 256 * 1024,
    ADHOC_REGION_BYTES = PLAT_PAGES_ALIGN,
};
static_assert((int)ADHOC_SLAB_BYTES == (int)ADHOC_BLOCK_BYTES && (int)ADHOC_STORAGE_CHUNK == (int)ADHOC_BLOCK_BYTES, "one block size");
static_assert(ADHOC_REGION_BYTES % ADHOC_BLOCK_BYTES == 0, "regions hold whole blocks");

static void *adhoc_take_block(AdhocContext *ctx)
{
    if (ctx->region_cursor == ctx->region_end) {
        if (ctx->region_count == ctx->region_capacity) {
            ctx->region_capacity = ctx->region_capacity ? ctx->region_capacity * 2 : 8;
            ctx->regions = (void **)adhoc_realloc(ctx->regions, (size_t)ctx->region_capacity * sizeof(void *));
        }
        char *region = (char *)plat_pages_alloc(ADHOC_REGION_BYTES, ctx->region_count > 0);
        if (!region)
            adhoc_out_of_memory();
        ctx->regions[ctx->region_count++] = region;
        ctx->region_cursor = region;
        ctx->region_end = region + ADHOC_REGION_BYTES;
    }
    void *block = ctx->region_cursor;
    ctx->region_cursor += ADHOC_BLOCK_BYTES;
    return block;
}

/* --- records --- */

static AdhocSlab *adhoc_new_slab(AdhocContext *ctx)
{
    AdhocSlab *slab = (AdhocSlab *)calloc(1, sizeof(AdhocSlab));
    if (!slab)
        adhoc_out_of_memory();
    void *block = adhoc_take_block(ctx);
    slab->records = (AdhocObject *)block;
    slab->ctx = ctx;
    *(AdhocSlab **)block = slab;
    /* the first record is the slab's own */
    slab->used[0] = slab->marks[0] = slab->bare[0] = 1;
    ADHOC_POISON(slab->records + 1, (ADHOC_SLAB_RECORDS - 1) * sizeof(AdhocObject));
    if (ctx->last_slab)
        ctx->last_slab->next = slab;
    else
        ctx->slabs = slab;
    ctx->last_slab = slab;
    return slab;
}

/* records that reach nothing or own nothing when they are new */
static const uint8_t adhoc_new_leaf[] = {1, 1, 1, 0, 0, 0, 1};

AdhocObject *adhoc_new_object_record(AdhocContext *ctx, int kind)
{
    AdhocSlab *slab = ctx->alloc_slab;
    int32_t w = ctx->alloc_word;
    for (;;) {
        if (!slab) {
            slab = adhoc_new_slab(ctx);
            w = 0;
        }
        while (w < ADHOC_SLAB_WORDS && slab->used[w] == ~0ull)
            w++;
        if (w < ADHOC_SLAB_WORDS)
            break;
        slab = slab->next;
        w = 0;
    }
    ctx->alloc_slab = slab;
    ctx->alloc_word = w;
    uint64_t free_bits = ~slab->used[w];
    int b = __builtin_ctzll(free_bits);
    uint64_t bit = 1ull << b;
    uint32_t i = (uint32_t)w * 64 + (uint32_t)b;
    slab->used[w] |= bit;
    slab->bare[w] |= bit;
    if (adhoc_new_leaf[kind])
        slab->leaf[w] |= bit;
    else
        slab->leaf[w] &= ~bit;
    if (kind == ADHOC_KIND_OBJECT)
        slab->serial[i] = ctx->serial;
    ctx->serial++;
    AdhocObject *o = &slab->records[i];
    ADHOC_UNPOISON(o, sizeof *o);
    memset(o, 0, sizeof *o);
    o->kind = (uint8_t)kind;
    ctx->object_count++;
    return o;
}

/* Slabs, storage and the regions under them; what the records own is
 * released already. */
void adhoc_heap_release(AdhocContext *ctx)
{
    for (AdhocSlab *slab = ctx->slabs; slab;) {
        AdhocSlab *next = slab->next;
        free(slab);
        slab = next;
    }
    ctx->slabs = ctx->last_slab = ctx->alloc_slab = nullptr;
    ctx->alloc_word = 0;
    for (int k = 0; k < ADHOC_STORAGE_CLASSES; k++) {
        free(ctx->storage_free[k].blocks);
        ctx->storage_free[k] = {};
    }
    ctx->storage_cursor = ctx->storage_end = nullptr;
    for (int32_t i = 0; i < ctx->region_count; i++) {
        /* the next user of these addresses must not meet our poison */
        ADHOC_UNPOISON(ctx->regions[i], ADHOC_REGION_BYTES);
        plat_pages_free(ctx->regions[i], ADHOC_REGION_BYTES);
    }
    free(ctx->regions);
    ctx->regions = nullptr;
    ctx->region_count = ctx->region_capacity = 0;
    ctx->region_cursor = ctx->region_end = nullptr;
}

/* --- storage --- */

/* 16, 24, 32, 48, 64, 96, ... 49152, 65536 bytes: steps of one half or
 * one third, so a block wastes at most a third of itself */
static inline int adhoc_storage_class(size_t bytes)
{
    if (bytes <= 16)
        return 0;
    int b = 63 - __builtin_clzll((unsigned long long)(bytes - 1));
    return bytes <= ((size_t)3 << (b - 1)) ? 2 * b - 7 : 2 * b - 6;
}

static inline size_t adhoc_storage_class_size(int k)
{
    return (k & 1 ? (size_t)24 : (size_t)16) << (k >> 1);
}

/* Free blocks are kept on a stack of their addresses, so freeing one does
 * not touch it: a collection frees many blocks no one has read for long. */
void *adhoc_storage_alloc(AdhocContext *ctx, size_t bytes)
{
    if (bytes > ADHOC_STORAGE_SMALL) {
        void *p = malloc(bytes);
        if (!p)
            adhoc_out_of_memory();
        return p;
    }
    int k = adhoc_storage_class(bytes);
    size_t size = adhoc_storage_class_size(k);
    AdhocStorageFree *f = &ctx->storage_free[k];
    if (f->count) {
        void *p = f->blocks[--f->count];
        ADHOC_UNPOISON(p, size);
        return p;
    }
    if ((size_t)(ctx->storage_end - ctx->storage_cursor) < size) {
        /* what is left of the old chunk is too small for this class; it
         * stays unused */
        ctx->storage_cursor = (char *)adhoc_take_block(ctx);
        ctx->storage_end = ctx->storage_cursor + ADHOC_STORAGE_CHUNK;
        ADHOC_POISON(ctx->storage_cursor, ctx->storage_end - ctx->storage_cursor);
    }
    void *p = ctx->storage_cursor;
    ctx->storage_cursor += size;
    ADHOC_UNPOISON(p, size);
    return p;
}

void adhoc_storage_free(AdhocContext *ctx, void *p, size_t bytes)
{
    if (!p)
        return;
    if (bytes > ADHOC_STORAGE_SMALL) {
        free(p);
        return;
    }
    int k = adhoc_storage_class(bytes);
    AdhocStorageFree *f = &ctx->storage_free[k];
    if (f->count == f->capacity) {
        f->capacity = f->capacity ? f->capacity * 2 : 256;
        f->blocks = (void **)adhoc_realloc(f->blocks, f->capacity * sizeof(void *));
    }
    f->blocks[f->count++] = p;
    ADHOC_POISON(p, adhoc_storage_class_size(k));
}

void *adhoc_storage_resize(AdhocContext *ctx, void *p, size_t old_bytes, size_t new_bytes)
{
    if (!p)
        return adhoc_storage_alloc(ctx, new_bytes);
    if (old_bytes > ADHOC_STORAGE_SMALL && new_bytes > ADHOC_STORAGE_SMALL)
        return adhoc_realloc(p, new_bytes);
    if (old_bytes <= ADHOC_STORAGE_SMALL && new_bytes <= ADHOC_STORAGE_SMALL &&
        adhoc_storage_class(old_bytes) == adhoc_storage_class(new_bytes))
        return p;
    void *q = adhoc_storage_alloc(ctx, new_bytes);
    memcpy(q, p, old_bytes < new_bytes ? old_bytes : new_bytes);
    adhoc_storage_free(ctx, p, old_bytes);
    return q;
}

