/*
 * adhoc_gc.cpp: mark and sweep between script entries, the pinned roots,
 * and freeing objects with their type's finalize hook.
 */
#include "adhoc/adhoc_local.h"

#include <stdlib.h>

/* The work list of the one collection that may run in the process; the
 * type mark hooks reach it through adhoc_mark_value. */
typedef struct AdhocMarkStack {
    AdhocContext *ctx;
    AdhocObject **items;
    size_t count;
    size_t capacity;
} AdhocMarkStack;

static AdhocMarkStack adhoc_mark_stack;

/* whether tracing the object could reach anything: strings, natives and
 * empty arrays and maps are only marked, which spares the collector a
 * second visit to each of them */
static inline int adhoc_has_children(const AdhocObject *o)
{
    switch (o->kind) {
    case ADHOC_KIND_STRING:
    case ADHOC_KIND_NATIVE:
        return 0;
    case ADHOC_KIND_ARRAY:
    case ADHOC_KIND_MAP:
        return o->list.count != 0;
    default:
        return 1;
    }
}

static void adhoc_mark_object(AdhocObject *o)
{
    if (!o || o->marked)
        return;
    o->marked = 1;
    if (!adhoc_has_children(o))
        return;
    AdhocMarkStack *m = &adhoc_mark_stack;
    if (m->count == m->capacity) {
        size_t capacity = m->capacity ? m->capacity * 2 : 1024;
        m->items = (AdhocObject **)adhoc_realloc(m->items, capacity * sizeof(AdhocObject *));
        m->capacity = capacity;
    }
    m->items[m->count++] = o;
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
            ctx->heap_bytes -= (uint64_t)bytes * (o->list.keys ? 2 : 1);
            adhoc_storage_free(ctx, o->list.items, bytes);
            adhoc_storage_free(ctx, o->list.keys, bytes);
            adhoc_map_index_free(&o->list);
        }
        break;
    case ADHOC_KIND_OBJECT:
        if (o->scope.type && o->scope.type->finalize)
            o->scope.type->finalize(o);
        free(o->scope.member_names);
        free(o->scope.member_values);
        free(o->scope.attribute_names);
        break;
    default:
        break;
    }
    adhoc_release_record(ctx, o);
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
    while (m->count)
        adhoc_trace(ctx, m->items[--m->count]);

    uint64_t survivors = 0;
    AdhocObject **link = &ctx->objects;
    while (*link) {
        AdhocObject *o = *link;
        if (o->marked) {
            o->marked = 0;
            survivors++;
            link = &o->next;
        } else {
            *link = o->next;
            adhoc_free_object(ctx, o);
        }
    }
    ctx->object_count = survivors;
    adhoc_scopes_changed();
    ctx->gc_threshold = survivors * 2 < (uint64_t)ADHOC_MIN_THRESHOLD ? (uint64_t)ADHOC_MIN_THRESHOLD : survivors * 2;

    free(m->items);
    m->items = nullptr;
    m->count = m->capacity = 0;
    m->ctx = nullptr;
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
