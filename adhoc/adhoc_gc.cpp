/*
 * adhoc_gc.cpp: mark and sweep between script entries, the pinned roots,
 * and freeing objects with their type's finalize hook.
 *
 * Marks are bits beside the records (the slabs' side maps), so a record
 * that reaches nothing is marked without being read, and the sweep goes
 * slab by slab through the maps: the dead are the records in use and not
 * marked, and of those only the ones that own something are read. Objects
 * that die together are finalized newest first, the order of the heap's
 * creation.
 */
#include "adhoc/adhoc_local.h"

#include <stdlib.h>

#include <algorithm>

/* The work list of the one collection that may run in the process; the
 * type mark hooks reach it through adhoc_mark_value. It keeps its memory
 * from one collection to the next. */
typedef struct AdhocMarkStack {
    AdhocContext *ctx;
    AdhocObject **items;
    size_t count;
    size_t capacity;
} AdhocMarkStack;

static AdhocMarkStack adhoc_mark_stack;

static void adhoc_mark_object(AdhocObject *o)
{
    if (!o)
        return;
    AdhocSlab *slab = adhoc_slab_of(o);
    uint32_t i = adhoc_record_index(o);
    uint64_t bit = 1ull << (i & 63);
    if (slab->marks[i >> 6] & bit)
        return;
    slab->marks[i >> 6] |= bit;
    if (slab->leaf[i >> 6] & bit)
        return;
    AdhocMarkStack *m = &adhoc_mark_stack;
    if (m->count == m->capacity) {
        size_t capacity = m->capacity ? m->capacity * 2 : 1024;
        m->items = (AdhocObject **)adhoc_realloc(m->items, capacity * sizeof(AdhocObject *));
        m->capacity = capacity;
    }
    m->items[m->count++] = o;
    __builtin_prefetch(o);
}

static void adhoc_mark(const AdhocValue *v)
{
    if (v->tag == ADHOC_OBJECT) {
        adhoc_mark_object(v->payload.object);
    } else if (v->tag == ADHOC_MEMBER_REF || v->tag == ADHOC_ELEMENT_REF) {
        adhoc_mark_object(v->container);
        /* an element reference's key may be a string that nothing else holds */
        if (v->tag == ADHOC_ELEMENT_REF && v->key_tag == ADHOC_OBJECT)
            adhoc_mark_object(v->payload.object);
    }
}

void adhoc_mark_value(AdhocContext *ctx, const AdhocValue *value)
{
    if (value && adhoc_mark_stack.ctx == ctx && ctx)
        adhoc_mark(value);
}

static void adhoc_trace(AdhocContext *ctx, AdhocObject *o)
{
    switch (o->kind) {
    case ADHOC_KIND_ARRAY:
        for (int32_t i = 0; i < o->list.count; i++)
            adhoc_mark(&o->list.items[i]);
        break;
    case ADHOC_KIND_MAP:
        for (int32_t i = 0; i < o->list.count; i++) {
            /* keys that are positions are ints, and not kept */
            if (o->list.sparse)
                adhoc_mark(&o->list.keys[i]);
            adhoc_mark(&o->list.items[i]);
        }
        break;
    case ADHOC_KIND_OBJECT:
        adhoc_mark_object(o->scope.parent);
        adhoc_mark_object(o->scope.class_link);
        for (int32_t i = 0; i < o->scope.member_count; i++)
            adhoc_mark(&o->scope.member_values[i]);
        if (o->scope.type && o->scope.type->mark)
            o->scope.type->mark(ctx, o);
        break;
    case ADHOC_KIND_FUNCTION:
        adhoc_mark_object(o->fn.scope);
        break;
    case ADHOC_KIND_BOUND_METHOD:
        adhoc_mark_object(o->bound.self);
        adhoc_mark(&o->bound.function);
        break;
    default:
        break;
    }
}

/* the values an object's trace reads first */
static inline const void *adhoc_trace_data(const AdhocObject *o)
{
    switch (o->kind) {
    case ADHOC_KIND_ARRAY:
    case ADHOC_KIND_MAP:
        return o->list.items;
    case ADHOC_KIND_OBJECT:
        return o->scope.member_values;
    default:
        return o;
    }
}

enum {
    /* objects taken off the work list before they are traced: their
     * values are fetched meanwhile */
    ADHOC_TRACE_AHEAD = 8,
};

static void adhoc_drain(AdhocContext *ctx, AdhocMarkStack *m)
{
    AdhocObject *ring[ADHOC_TRACE_AHEAD];
    int head = 0, held = 0;
    for (;;) {
        if (m->count && held < ADHOC_TRACE_AHEAD) {
            AdhocObject *o = m->items[--m->count];
            __builtin_prefetch(adhoc_trace_data(o));
            ring[(head + held++) % ADHOC_TRACE_AHEAD] = o;
            continue;
        }
        if (!held)
            return;
        AdhocObject *o = ring[head];
        head = (head + 1) % ADHOC_TRACE_AHEAD;
        held--;
        adhoc_trace(ctx, o);
    }
}

static int adhoc_has_finalizer(const AdhocObject *o)
{
    return o->kind == ADHOC_KIND_OBJECT && o->scope.type && o->scope.type->finalize;
}

void adhoc_free_object(AdhocContext *ctx, AdhocObject *o)
{
    switch (o->kind) {
    case ADHOC_KIND_STRING:
        ctx->heap_bytes -= o->str.length + 1;
        if (o->str.bytes != o->str.small)
            adhoc_storage_free(ctx, o->str.bytes, o->str.length + 1);
        break;
    case ADHOC_KIND_ARRAY:
    case ADHOC_KIND_MAP:
        /* most lists the collector frees never held an item */
        if (o->list.items) {
            size_t bytes = (size_t)o->list.capacity * sizeof(AdhocValue);
            ctx->heap_bytes -= (uint64_t)bytes * (o->kind == ADHOC_KIND_MAP ? 2 : 1);
            adhoc_storage_free(ctx, o->list.items, bytes);
            adhoc_storage_free(ctx, o->list.keys, bytes);
            adhoc_map_index_free(&o->list);
        }
        break;
    case ADHOC_KIND_OBJECT:
        if (adhoc_has_finalizer(o))
            o->scope.type->finalize(o);
        adhoc_storage_free(ctx, o->scope.member_values, adhoc_members_bytes(o->scope.member_capacity));
        if (o->scope.extra) {
            free(o->scope.extra->attribute_names);
            free(o->scope.extra);
        }
        break;
    default:
        break;
    }
}

/* the dead that have finalizers, gathered by the sweep: they are
 * finalized newest first once the sweep is through, and their records
 * stay in use until then */
typedef struct AdhocDying {
    uint64_t serial;
    AdhocObject *object;
} AdhocDying;

typedef struct AdhocDyingList {
    AdhocDying *items;
    size_t count;
    size_t capacity;
} AdhocDyingList;

static void adhoc_dying_add(AdhocDyingList *list, uint64_t serial, AdhocObject *o)
{
    if (list->count == list->capacity) {
        list->capacity = list->capacity ? list->capacity * 2 : 64;
        list->items = (AdhocDying *)adhoc_realloc(list->items, list->capacity * sizeof(AdhocDying));
    }
    list->items[list->count++] = {serial, o};
}

static void adhoc_release_record(AdhocObject *o)
{
    uint32_t i = adhoc_record_index(o);
    adhoc_slab_of(o)->used[i >> 6] &= ~(1ull << (i & 63));
    ADHOC_POISON(o, sizeof *o);
}

static void adhoc_dying_finish(AdhocContext *ctx, AdhocDyingList *list)
{
    std::sort(list->items, list->items + list->count,
              [](const AdhocDying &a, const AdhocDying &b) { return a.serial > b.serial; });
    for (size_t i = 0; i < list->count; i++) {
        adhoc_free_object(ctx, list->items[i].object);
        adhoc_release_record(list->items[i].object);
    }
    free(list->items);
    *list = {};
}

/* Sweeps slab by slab: the records in use and not marked die (all of
 * them when `all` is set: the context ends). Only those that own
 * something are read. Answers the records kept. */
static uint64_t adhoc_sweep(AdhocContext *ctx, int all)
{
    AdhocDyingList dying = {};
    uint64_t survivors = 0;
    for (AdhocSlab *slab = ctx->slabs; slab; slab = slab->next) {
        /* the slab's own first record */
        slab->marks[0] |= 1;
        for (int w = 0; w < ADHOC_SLAB_WORDS; w++) {
            uint64_t used = slab->used[w];
            uint64_t live = used & (all ? (w == 0 ? 1 : 0) : slab->marks[w]);
            uint64_t dead = used & ~live, kept_dying = 0;
            survivors += (uint64_t)__builtin_popcountll(live);
            slab->marks[w] = 0;
            for (uint64_t visit = dead & ~slab->bare[w]; visit; visit &= visit - 1) {
                int b = __builtin_ctzll(visit);
                uint32_t i = (uint32_t)w * 64 + (uint32_t)b;
                AdhocObject *o = &slab->records[i];
                if (adhoc_has_finalizer(o)) {
                    adhoc_dying_add(&dying, slab->serial[i], o);
                    kept_dying |= 1ull << b;
                } else {
                    adhoc_free_object(ctx, o);
                }
            }
#ifdef ADHOC_ASAN
            for (uint64_t d = dead & ~kept_dying; d; d &= d - 1)
                ADHOC_POISON(&slab->records[w * 64 + __builtin_ctzll(d)], sizeof(AdhocObject));
#endif
            slab->used[w] = used & ~(dead & ~kept_dying);
        }
        survivors--;
    }
    adhoc_dying_finish(ctx, &dying);
    ctx->alloc_slab = ctx->slabs;
    ctx->alloc_word = 0;
    return survivors;
}

void adhoc_collect_garbage(AdhocContext *ctx)
{
    if (!ctx || ctx->depth != 0 || ctx->object_count < ctx->gc_threshold || adhoc_mark_stack.ctx)
        return;
    AdhocMarkStack *m = &adhoc_mark_stack;
    m->ctx = ctx;
    /* nothing runs between entries, so no recorded EVAL can still be followed */
    adhoc_value_zero(&ctx->last_eval);
    ctx->last_eval_frame = nullptr;
    ctx->last_eval_index = -1;

    adhoc_mark_object(ctx->root);
    for (int32_t i = 0; i < ctx->pinned_count; i++)
        adhoc_mark(&ctx->pinned[i]);
    for (int32_t i = 0; i < ctx->stack_count; i++)
        adhoc_mark(&ctx->stack[i]);
    for (int32_t i = 0; i < ctx->scope_count; i++)
        adhoc_mark_object(ctx->scopes[i]);
    adhoc_drain(ctx, m);
    m->ctx = nullptr;

    uint64_t survivors = adhoc_sweep(ctx, 0);
    ctx->object_count = survivors;
    ctx->gc_threshold = survivors * 2 < (uint64_t)ADHOC_MIN_THRESHOLD ? (uint64_t)ADHOC_MIN_THRESHOLD : survivors * 2;
    adhoc_scopes_changed();
}

void adhoc_free_all_objects(AdhocContext *ctx)
{
    adhoc_sweep(ctx, 1);
    ctx->object_count = 0;
}

void adhoc_pin(AdhocContext *ctx, const AdhocValue *value)
{
    if (!value || value->tag != ADHOC_OBJECT || !value->payload.object)
        return;
    if (ctx->pinned_count == ctx->pinned_capacity) {
        if (ctx->pinned_capacity > INT32_MAX / 2)
            adhoc_out_of_memory();
        int32_t capacity = ctx->pinned_capacity ? ctx->pinned_capacity * 2 : 16;
        ctx->pinned = (AdhocValue *)adhoc_realloc(ctx->pinned, (size_t)capacity * sizeof(AdhocValue));
        ctx->pinned_capacity = capacity;
    }
    ctx->pinned[ctx->pinned_count++] = *value;
}

void adhoc_unpin(AdhocContext *ctx, const AdhocValue *value)
{
    if (!value || value->tag != ADHOC_OBJECT)
        return;
    for (int32_t i = 0; i < ctx->pinned_count; i++) {
        if (ctx->pinned[i].payload.object == value->payload.object) {
            ctx->pinned[i] = ctx->pinned[--ctx->pinned_count];
            return;
        }
    }
}

uint64_t adhoc_object_count(const AdhocContext *ctx)
{
    return ctx->object_count;
}

uint64_t adhoc_gc_threshold(const AdhocContext *ctx)
{
    return ctx->gc_threshold;
}
