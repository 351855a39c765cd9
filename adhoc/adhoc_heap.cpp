/*
 * adhoc_heap.cpp: object records and the storage of strings and lists.
 * Records are cut from blocks of a few thousand and reused, so that the
 * collector's walks over the heap list and over reachable objects read
 * memory mostly in order. Small storage blocks come from per-context size
 * classes and are reused the same way; the memory of both goes back only
 * with the context.
 */
#include "adhoc/adhoc_local.h"

#include <stdlib.h>
#include <string.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ADHOC_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ADHOC_ASAN 1
#endif
#ifdef ADHOC_ASAN
#include <sanitizer/asan_interface.h>
/* released records stay poisoned, so a use after a collection is caught */
#define ADHOC_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define ADHOC_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define ADHOC_POISON(p, n) ((void)(p), (void)(n))
#define ADHOC_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

enum { ADHOC_SLAB_RECORDS = 4096 };

struct AdhocSlab {
    struct AdhocSlab *next;
    AdhocObject records[ADHOC_SLAB_RECORDS];
};

AdhocObject *adhoc_new_object_record(AdhocContext *ctx, int kind)
{
    AdhocObject *o = ctx->free_records;
    if (o) {
        ADHOC_UNPOISON(o, sizeof *o);
        ctx->free_records = o->next;
    } else {
        if (!ctx->slabs || ctx->slab_used == ADHOC_SLAB_RECORDS) {
            AdhocSlab *slab = (AdhocSlab *)malloc(sizeof(AdhocSlab));
            if (!slab)
                adhoc_out_of_memory();
            slab->next = ctx->slabs;
            ctx->slabs = slab;
            ctx->slab_used = 0;
            ADHOC_POISON(slab->records, sizeof slab->records);
        }
        o = &ctx->slabs->records[ctx->slab_used++];
        ADHOC_UNPOISON(o, sizeof *o);
    }
    memset(o, 0, sizeof *o);
    o->kind = (uint8_t)kind;
    o->next = ctx->objects;
    ctx->objects = o;
    ctx->object_count++;
    return o;
}

void adhoc_release_record(AdhocContext *ctx, AdhocObject *o)
{
    o->next = ctx->free_records;
    ctx->free_records = o;
    ADHOC_POISON(o, sizeof *o);
}

void adhoc_free_records(AdhocContext *ctx)
{
    AdhocSlab *slab = ctx->slabs;
    while (slab) {
        AdhocSlab *next = slab->next;
        ADHOC_UNPOISON(slab->records, sizeof slab->records);
        free(slab);
        slab = next;
    }
    ctx->slabs = nullptr;
    ctx->free_records = nullptr;
    ctx->slab_used = 0;
}

/* --- storage --- */

struct AdhocStorageChunk {
    struct AdhocStorageChunk *next;
};

/* 16, 32, ... 4096 bytes */
static inline int adhoc_storage_class(size_t bytes)
{
    return bytes <= 16 ? 0 : 60 - __builtin_clzll((unsigned long long)(bytes - 1));
}

void *adhoc_storage_alloc(AdhocContext *ctx, size_t bytes)
{
    if (bytes > ADHOC_STORAGE_SMALL) {
        void *p = malloc(bytes);
        if (!p)
            adhoc_out_of_memory();
        return p;
    }
    int k = adhoc_storage_class(bytes);
    size_t size = (size_t)16 << k;
    void *p = ctx->storage_free[k];
    if (p) {
        ADHOC_UNPOISON(p, size);
        ctx->storage_free[k] = *(void **)p;
        return p;
    }
    if ((size_t)(ctx->storage_end - ctx->storage_cursor) < size) {
        /* what is left of the old chunk is too small for this class; it
         * stays unused */
        AdhocStorageChunk *chunk = (AdhocStorageChunk *)malloc(ADHOC_STORAGE_CHUNK);
        if (!chunk)
            adhoc_out_of_memory();
        chunk->next = ctx->storage_chunks;
        ctx->storage_chunks = chunk;
        ctx->storage_cursor = (char *)chunk + 64;
        ctx->storage_end = (char *)chunk + ADHOC_STORAGE_CHUNK;
        ADHOC_POISON(ctx->storage_cursor, ctx->storage_end - ctx->storage_cursor);
    }
    p = ctx->storage_cursor;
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
    *(void **)p = ctx->storage_free[k];
    ctx->storage_free[k] = p;
    ADHOC_POISON((char *)p + sizeof(void *), ((size_t)16 << k) - sizeof(void *));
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

void adhoc_storage_release(AdhocContext *ctx)
{
    AdhocStorageChunk *chunk = ctx->storage_chunks;
    while (chunk) {
        AdhocStorageChunk *next = chunk->next;
        ADHOC_UNPOISON(chunk, ADHOC_STORAGE_CHUNK);
        free(chunk);
        chunk = next;
    }
    ctx->storage_chunks = nullptr;
    ctx->storage_cursor = ctx->storage_end = nullptr;
    for (int k = 0; k < ADHOC_STORAGE_CLASSES; k++)
        ctx->storage_free[k] = nullptr;
}
