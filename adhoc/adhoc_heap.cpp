/*
 * adhoc_heap.cpp: object records. They are cut from blocks of a few
 * thousand and reused, so that the collector's walks over the heap list
 * and over reachable objects read memory mostly in order.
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
