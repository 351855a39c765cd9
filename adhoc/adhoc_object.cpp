/*
 * adhoc_object.cpp: heap records, arrays, maps and the members of
 * modules, classes and instances, with member lookup and store through
 * the type hooks.
 */
#include "adhoc/adhoc_local.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

std::atomic<uint64_t> adhoc_scope_epoch;

[[noreturn]] void adhoc_out_of_memory(void)
{
    fputs("adhoc: out of memory\n", stderr);
    abort();
}

void *adhoc_alloc(size_t size)
{
    void *p = calloc(1, size ? size : 1);
    if (!p)
        adhoc_out_of_memory();
    return p;
}

void *adhoc_realloc(void *p, size_t size)
{
    void *q = realloc(p, size ? size : 1);
    if (!q)
        adhoc_out_of_memory();
    return q;
}

int32_t adhoc_list_capacity(int32_t needed)
{
    int64_t capacity = 8;
    while (capacity < needed)
        capacity *= 2;
    if (capacity > INT32_MAX)
        adhoc_out_of_memory();
    return (int32_t)capacity;
}

/* --- arrays and maps --- */

void adhoc_heap_account(AdhocContext *ctx, int64_t delta)
{
    ctx->heap_bytes += (uint64_t)delta;
    if (delta > 0 && ctx->heap_bytes > (uint64_t)ADHOC_HEAP_LIMIT) {
        adhoc_error(ctx, "script memory limit exceeded");
        ctx->budget = 0;
    }
}

void adhoc_list_reserve(AdhocContext *ctx, AdhocList *list, int32_t needed, int with_keys)
{
    if (needed <= list->capacity)
        return;
    int32_t capacity = adhoc_list_capacity(needed);
    adhoc_heap_account(ctx, (int64_t)(capacity - list->capacity) * (int64_t)sizeof(AdhocValue) * (with_keys ? 2 : 1));
    if (!list->items) {
        const AdhocObject *o = (const AdhocObject *)((const char *)list - offsetof(AdhocObject, list));
        adhoc_record_owns(o);
        adhoc_record_reaches(o);
    }
    size_t old_bytes = (size_t)list->capacity * sizeof(AdhocValue), new_bytes = (size_t)capacity * sizeof(AdhocValue);
    list->items = (AdhocValue *)adhoc_storage_resize(ctx, list->items, old_bytes, new_bytes);
    /* a map's keys are counted above in any case, but kept only once they
     * are not 0, 1, 2, ... (adhoc_map_keys_made) */
    if (with_keys && list->keys)
        list->keys = (AdhocValue *)adhoc_storage_resize(ctx, list->keys, old_bytes, new_bytes);
    list->capacity = capacity;
}

/* A map whose keys were its positions gets them written out, as the key
 * that breaks that order is about to be appended. */
static void adhoc_map_keys_made(AdhocContext *ctx, AdhocList *list)
{
    list->keys = (AdhocValue *)adhoc_storage_alloc(ctx, (size_t)list->capacity * sizeof(AdhocValue));
    for (int32_t i = 0; i < list->count; i++)
        adhoc_value_set(&list->keys[i], ADHOC_INT, 0, i, nullptr, nullptr);
    list->sparse = 1;
}

void adhoc_list_append(AdhocContext *ctx, AdhocList *list, const AdhocValue *value, int with_key,
                       const AdhocValue *key)
{
    if (list->count == INT32_MAX)
        adhoc_out_of_memory();
    adhoc_list_reserve(ctx, list, list->count + 1, with_key);
    list->items[list->count] = *value;
    if (with_key) {
        if (!list->sparse && (key->tag != ADHOC_INT || key->payload.i != list->count))
            adhoc_map_keys_made(ctx, list);
        if (list->sparse)
            adhoc_value_set(&list->keys[list->count], key->tag, 0, key->payload.i, nullptr, nullptr);
    }
    list->count++;
    if (with_key && list->sparse)
        adhoc_map_index_added(list);
}

AdhocObject *adhoc_new_array(AdhocContext *ctx)
{
    return adhoc_new_object_record(ctx, ADHOC_KIND_ARRAY);
}

AdhocObject *adhoc_new_map(AdhocContext *ctx)
{
    return adhoc_new_object_record(ctx, ADHOC_KIND_MAP);
}

void adhoc_array_push(AdhocContext *ctx, AdhocObject *array, const AdhocValue *value)
{
    if (array && array->kind == ADHOC_KIND_ARRAY)
        adhoc_list_append(ctx, &array->list, value, 0, nullptr);
}

void adhoc_array_get(AdhocValue *out, AdhocObject *array, int32_t index)
{
    if (!array || (array->kind != ADHOC_KIND_ARRAY && array->kind != ADHOC_KIND_MAP) || index < 0 ||
        index >= array->list.count) {
        adhoc_value_zero(out);
        return;
    }
    *out = array->list.items[index];
}

int adhoc_array_set(AdhocObject *array, int32_t index, const AdhocValue *value)
{
    if (!array || array->kind != ADHOC_KIND_ARRAY || index < 0 || index >= array->list.count)
        return 0;
    array->list.items[index] = *value;
    return 1;
}

int32_t adhoc_array_length(AdhocObject *object)
{
    return object && object->kind == ADHOC_KIND_ARRAY ? object->list.count : 0;
}

/* The position of a key in a map whose keys are 0, 1, 2, ...: only a
 * number equal to one of them is there (at that position). */
static int32_t adhoc_dense_find(const AdhocList *list, const AdhocValue *key)
{
    if (adhoc_tag_is_integer(key->tag))
        return key->payload.i >= 0 && key->payload.i < list->count ? (int32_t)key->payload.i : -1;
    if (!adhoc_tag_is_number(key->tag))
        return -1;
    double d = key->payload.d;
    return d >= 0 && d < (double)list->count && d == (double)(int32_t)d ? (int32_t)d : -1;
}

int32_t adhoc_map_find(AdhocObject *map, const AdhocValue *key)
{
    if (!map->list.sparse)
        return adhoc_dense_find(&map->list, key);
    int32_t indexed = adhoc_map_index_find(&map->list, key);
    if (indexed != -2)
        return indexed;
    const AdhocValue *keys = map->list.keys;
    int32_t count = map->list.count;
    /* the common keys get the equality rule spelled out for their kind */
    if (key->tag == ADHOC_INT) {
        /* two INTs are equal as doubles exactly when they are equal */
        int64_t n = key->payload.i;
        double k = (double)n;
        for (int32_t i = 0; i < count; i++) {
            if (keys[i].tag == ADHOC_INT) {
                if (keys[i].payload.i == n)
                    return i;
            } else if (adhoc_tag_is_number(keys[i].tag) && adhoc_number_of(&keys[i]) == k) {
                return i;
            }
        }
        return -1;
    }
    if (adhoc_tag_is_number(key->tag)) {
        double k = adhoc_number_of(key);
        for (int32_t i = 0; i < count; i++)
            if (adhoc_tag_is_number(keys[i].tag) && adhoc_number_of(&keys[i]) == k)
                return i;
        return -1;
    }
    for (int32_t i = 0; i < count; i++)
        if (adhoc_compare(&keys[i], key))
            return i;
    return -1;
}

int adhoc_map_insert(AdhocContext *ctx, AdhocObject *map, const AdhocValue *key, const AdhocValue *value)
{
    if (!map || map->kind != ADHOC_KIND_MAP || adhoc_map_find(map, key) >= 0)
        return 0;
    adhoc_list_append(ctx, &map->list, value, 1, key);
    return 1;
}

void adhoc_map_key_at(AdhocValue *out, AdhocObject *map, int32_t index)
{
    if (!map || map->kind != ADHOC_KIND_MAP || index < 0 || index >= map->list.count) {
        adhoc_value_zero(out);
        return;
    }
    if (map->list.sparse)
        *out = map->list.keys[index];
    else
        adhoc_value_set(out, ADHOC_INT, 0, index, nullptr, nullptr);
}

/* --- objects --- */

AdhocObject *adhoc_new_scope(AdhocContext *ctx, const char *interned_name, AdhocObject *parent, int sub_kind)
{
    AdhocObject *o = adhoc_new_object_record(ctx, ADHOC_KIND_OBJECT);
    o->sub_kind = (uint8_t)sub_kind;
    o->scope.name = interned_name;
    o->scope.parent = parent;
    return o;
}

AdhocObject *adhoc_new_object(AdhocContext *ctx, const char *name, AdhocObject *parent,
                              const AdhocNativeType *type, void *user_data)
{
    AdhocObject *o = adhoc_new_scope(ctx, adhoc_intern(ctx, name), parent, ADHOC_SUB_MODULE);
    if (type) {
        o->scope.type = type;
        adhoc_record_owns(o);
    }
    if (user_data)
        adhoc_scope_extra(o)->user_data = user_data;
    return o;
}

AdhocObject *adhoc_new_bound(AdhocContext *ctx, AdhocObject *self, const AdhocValue *function)
{
    AdhocObject *o = adhoc_new_object_record(ctx, ADHOC_KIND_BOUND_METHOD);
    o->bound.self = self;
    o->bound.function = *function;
    return o;
}

AdhocObject *adhoc_new_native_named(AdhocContext *ctx, const char *interned_name, AdhocNativeFn callback, void *data,
                                    uint32_t mask, int is_method)
{
    AdhocObject *o = adhoc_new_object_record(ctx, ADHOC_KIND_NATIVE);
    o->is_method = (uint8_t)is_method;
    o->native.callback = callback;
    o->native.callback_data = data;
    o->native.byref_mask = mask;
    o->native.name = interned_name;
    return o;
}

AdhocObject *adhoc_new_native_object(AdhocContext *ctx, const char *name, AdhocNativeFn callback, void *data,
                                     uint32_t mask, int is_method)
{
    return adhoc_new_native_named(ctx, adhoc_intern(ctx, name), callback, data, mask, is_method);
}

int adhoc_object_kind(const AdhocObject *object)
{
    return object ? object->kind : -1;
}

int adhoc_object_sub_kind(const AdhocObject *object)
{
    return object && object->kind == ADHOC_KIND_OBJECT ? object->sub_kind : -1;
}

const char *adhoc_object_name(const AdhocObject *object)
{
    return object && object->kind == ADHOC_KIND_OBJECT ? object->scope.name : nullptr;
}

const AdhocNativeType *adhoc_object_type(const AdhocObject *object)
{
    return object && object->kind == ADHOC_KIND_OBJECT ? object->scope.type : nullptr;
}

void *adhoc_object_user_data(const AdhocObject *object)
{
    return object && object->kind == ADHOC_KIND_OBJECT && object->scope.extra ? object->scope.extra->user_data : nullptr;
}

int adhoc_set_object_type(AdhocObject *object, const AdhocNativeType *type)
{
    if (!object || object->kind != ADHOC_KIND_OBJECT)
        return 0;
    if (object->scope.type && object->scope.type != type)
        return 0;
    object->scope.type = type;
    adhoc_record_owns(object);
    adhoc_scopes_changed();
    return 1;
}

int32_t adhoc_count(const AdhocObject *object)
{
    if (!object)
        return 0;
    switch (object->kind) {
    case ADHOC_KIND_OBJECT:
        return object->scope.member_count;
    case ADHOC_KIND_ARRAY:
    case ADHOC_KIND_MAP:
        return object->list.count;
    default:
        return 0;
    }
}

const char *adhoc_member_name_at(const AdhocObject *object, int32_t index)
{
    if (!object || object->kind != ADHOC_KIND_OBJECT || index < 0 || index >= object->scope.member_count)
        return nullptr;
    return adhoc_member_names(object)[index];
}

void adhoc_item_at(AdhocValue *out, const AdhocObject *object, int32_t index)
{
    adhoc_value_zero(out);
    if (!object || index < 0)
        return;
    if (object->kind == ADHOC_KIND_OBJECT && index < object->scope.member_count)
        *out = object->scope.member_values[index];
    else if ((object->kind == ADHOC_KIND_ARRAY || object->kind == ADHOC_KIND_MAP) && index < object->list.count)
        *out = object->list.items[index];
}

/* --- members --- */

int32_t adhoc_find_member(const AdhocObject *object, const char *name)
{
    const char **names = adhoc_member_names(object);
    for (int32_t i = 0, n = object->scope.member_count; i < n; i++)
        if (names[i] == name)
            return i;
    return -1;
}

AdhocScopeExtra *adhoc_scope_extra(AdhocObject *object)
{
    if (!object->scope.extra) {
        object->scope.extra = (AdhocScopeExtra *)adhoc_alloc(sizeof(AdhocScopeExtra));
        adhoc_record_owns(object);
    }
    return object->scope.extra;
}

/* The member block grows from 0 to 8 and then doubles; the names follow
 * the values, so both move on growth. */
static void adhoc_members_grow(AdhocObject *object)
{
    AdhocScope *s = &object->scope;
    if (s->member_capacity > INT32_MAX / 2)
        adhoc_out_of_memory();
    int32_t capacity = s->member_capacity ? s->member_capacity * 2 : 8;
    /* the block comes from the context's storage, found through the slab */
    AdhocContext *ctx = adhoc_slab_of(object)->ctx;
    AdhocValue *values = (AdhocValue *)adhoc_storage_alloc(ctx, adhoc_members_bytes(capacity));
    if (s->member_count) {
        memcpy(values, s->member_values, (size_t)s->member_count * sizeof(AdhocValue));
        memcpy(values + capacity, adhoc_member_names(object), (size_t)s->member_count * sizeof(char *));
    }
    adhoc_storage_free(ctx, s->member_values, adhoc_members_bytes(s->member_capacity));
    s->member_values = values;
    s->member_capacity = capacity;
    adhoc_record_owns(object);
}

void adhoc_define_member(AdhocObject *object, const char *name, const AdhocValue *value)
{
    AdhocScope *s = &object->scope;
    int32_t at = adhoc_find_member(object, name);
    if (at >= 0) {
        s->member_values[at] = *value;
        return;
    }
    if (s->member_count == s->member_capacity)
        adhoc_members_grow(object);
    adhoc_member_names(object)[s->member_count] = name;
    s->member_values[s->member_count] = *value;
    s->member_count++;
    adhoc_scopes_changed();
}

void adhoc_remove_member_unordered(AdhocObject *object, const char *name)
{
    AdhocScope *s = &object->scope;
    int32_t at = adhoc_find_member(object, name);
    if (at < 0)
        return;
    s->member_count--;
    const char **names = adhoc_member_names(object);
    names[at] = names[s->member_count];
    s->member_values[at] = s->member_values[s->member_count];
}

/* A method found as a member comes back bound to the object the lookup
 * started at, unless only where the name lives is asked (bind 0). */
static void adhoc_member_result(AdhocContext *ctx, AdhocObject *self, const AdhocValue *value, AdhocValue *out,
                                int bind)
{
    AdhocObject *f = adhoc_obj(value);
    if (bind && f && f->is_method && (f->kind == ADHOC_KIND_FUNCTION || f->kind == ADHOC_KIND_NATIVE))
        adhoc_make_object_value(out, adhoc_new_bound(ctx, self, value));
    else
        *out = *value;
}

static int adhoc_lookup(AdhocContext *ctx, AdhocObject *object, const char *name, AdhocValue *out, int bind)
{
    adhoc_value_zero(out);
    if (!object)
        return 0;
    if (object->kind != ADHOC_KIND_OBJECT)
        return adhoc_builtin_method(ctx, object, name, out);
    int32_t at = adhoc_find_member(object, name);
    if (at >= 0) {
        adhoc_member_result(ctx, object, &object->scope.member_values[at], out, bind);
        return 1;
    }
    const AdhocNativeType *type = object->scope.type;
    if (type && type->get && type->get(ctx, object, name, out))
        return 1;
    adhoc_value_zero(out);
    /* class chains are made by scripts and may loop */
    uint64_t steps = 0;
    for (AdhocObject *c = object->scope.class_link; c && c->kind == ADHOC_KIND_OBJECT && steps < ADHOC_MAX_CLASS_CHAIN;
         c = c->scope.class_link, steps++) {
        at = adhoc_find_member(c, name);
        if (at >= 0) {
            adhoc_member_result(ctx, object, &c->scope.member_values[at], out, bind);
            return 1;
        }
        if (c->scope.type && c->scope.type->get && c->scope.type->get(ctx, object, name, out))
            return 1;
        adhoc_value_zero(out);
    }
    return adhoc_scope_builtin(ctx, object, name, out);
}

int adhoc_lookup_member(AdhocContext *ctx, AdhocObject *object, const char *name, AdhocValue *out)
{
    return adhoc_lookup(ctx, object, name, out, 1);
}

int adhoc_lookup_member_unbound(AdhocContext *ctx, AdhocObject *object, const char *name, AdhocValue *out)
{
    return adhoc_lookup(ctx, object, name, out, 0);
}

void adhoc_store_member(AdhocContext *ctx, AdhocObject *object, const char *name, const AdhocValue *value)
{
    if (!object || object->kind != ADHOC_KIND_OBJECT) {
        adhoc_warn(ctx, "cannot set '%s' on a non-object", name);
        return;
    }
    const AdhocNativeType *type = object->scope.type;
    AdhocValue copy = *value;
    if (type && type->set && type->set(ctx, object, name, &copy))
        return;
    uint64_t steps = 0;
    for (AdhocObject *c = object->scope.class_link; c && c->kind == ADHOC_KIND_OBJECT && steps < ADHOC_MAX_CLASS_CHAIN;
         c = c->scope.class_link, steps++) {
        type = c->scope.type;
        copy = *value;
        if (type && type->set && type->set(ctx, object, name, &copy))
            return;
    }
    adhoc_define_member(object, name, value);
}

int adhoc_get_member(AdhocContext *ctx, AdhocObject *object, const char *name, AdhocValue *out)
{
    if (!object) {
        adhoc_value_zero(out);
        return 0;
    }
    return adhoc_lookup_member(ctx, object, adhoc_intern(ctx, name), out);
}

int adhoc_get_own_member(AdhocContext *ctx, AdhocObject *object, const char *name, AdhocValue *out)
{
    adhoc_value_zero(out);
    if (!object || object->kind != ADHOC_KIND_OBJECT)
        return 0;
    int32_t at = adhoc_find_member(object, adhoc_intern(ctx, name));
    if (at < 0)
        return 0;
    *out = object->scope.member_values[at];
    return 1;
}

void adhoc_set_member(AdhocContext *ctx, AdhocObject *object, const char *name, const AdhocValue *value)
{
    adhoc_store_member(ctx, object, adhoc_intern(ctx, name), value);
}

void adhoc_remove_member(AdhocContext *ctx, AdhocObject *object, const char *name)
{
    if (!object || object->kind != ADHOC_KIND_OBJECT)
        return;
    AdhocScope *s = &object->scope;
    int32_t at = adhoc_find_member(object, adhoc_intern(ctx, name));
    if (at < 0)
        return;
    const char **names = adhoc_member_names(object);
    memmove(names + at, names + at + 1, (size_t)(s->member_count - at - 1) * sizeof(char *));
    memmove(s->member_values + at, s->member_values + at + 1,
            (size_t)(s->member_count - at - 1) * sizeof(AdhocValue));
    s->member_count--;
}

void adhoc_copy_members(AdhocContext *ctx, AdhocObject *target, AdhocObject *source)
{
    if (!target || !source || target->kind != ADHOC_KIND_OBJECT || source->kind != ADHOC_KIND_OBJECT)
        return;
    for (int32_t i = 0; i < source->scope.member_count; i++)
        adhoc_define_member(target, adhoc_member_names(source)[i], &source->scope.member_values[i]);
    target->scope.class_link = source->scope.class_link;
    adhoc_scopes_changed();
}
