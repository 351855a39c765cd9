/*
 * game_script.cpp: small helpers over script values that the natives,
 * recorders and the bridge share: the number conversion, typed member
 * reads, made sub-objects and bound natives.
 */
#include "game/game_local.h"

#include <math.h>
#include <string.h>

// Truncates toward zero, so -2.7 gives -2. NaN and out-of-range values are handled first because
// casting them to an integer is undefined in C++.
int64_t game_double_to_i64(double value)
{
    if (isnan(value))
        return 0;
    /* 2^63 is exact as a double; anything at or beyond it saturates */
    if (value >= 9223372036854775808.0)
        return INT64_MAX;
    if (value <= -9223372036854775808.0)
        return INT64_MIN;
    return (int64_t)value;
}

// Saturates where a plain cast would drop the upper bits: 5000000000 gives 2147483647.
int32_t game_clamp_i32(int64_t value)
{
    return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : (int32_t)value;
}

// A null pointer is treated like nil and gives 0, as do strings and objects. Floats and doubles
// are both read from payload.d.
int64_t game_value_i64(const AdhocValue *value)
{
    switch (value ? (int)value->tag : (int)ADHOC_NIL) {
    case ADHOC_BOOL:
    case ADHOC_INT:
    case ADHOC_LONG:
        return value->payload.i;
    case ADHOC_FLOAT:
    case ADHOC_DOUBLE:
        return game_double_to_i64(value->payload.d);
    default:
        return 0;
    }
}

// Narrows in two saturating steps: a double of 1e20 first becomes INT64_MAX and then INT32_MAX.
int32_t game_value_i32(const AdhocValue *value)
{
    return game_clamp_i32(game_value_i64(value));
}

int game_value_is_int(const AdhocValue *value)
{
    return value && (value->tag == ADHOC_INT || value->tag == ADHOC_LONG);
}

// The pointer must not be null here, unlike in game_value_i64. Arrays and maps are accepted by
// their own kind, without looking at what they contain.
int game_value_is_data(const AdhocValue *value)
{
    switch (value->tag) {
    case ADHOC_NIL:
    case ADHOC_VOID:
    case ADHOC_BOOL:
    case ADHOC_INT:
    case ADHOC_LONG:
    case ADHOC_FLOAT:
    case ADHOC_DOUBLE:
        return 1;
    case ADHOC_OBJECT: {
        AdhocObject *o = value->payload.object;
        // An object value with a null pointer holds nothing that could be code, so it counts as
        // data.
        if (!o)
            return 1;
        switch (adhoc_object_kind(o)) {
        case ADHOC_KIND_STRING:
        case ADHOC_KIND_ARRAY:
        case ADHOC_KIND_MAP:
            return 1;
        case ADHOC_KIND_OBJECT:
            /* plain objects of this machine are modules (the host makes
             * them with adhoc_new_object), so only classes count as code */
            return adhoc_object_sub_kind(o) != ADHOC_SUB_CLASS;
        default:
            return 0;
        }
    }
    default:
        return 0;
    }
}

// Null covers a missing member, a value of another kind and a class, so game_made_object treats
// the three alike.
AdhocObject *game_object_member(AdhocContext *vm, AdhocObject *object, const char *name)
{
    AdhocValue v;
    if (!object || !adhoc_get_member(vm, object, name, &v))
        return nullptr;
    AdhocObject *o = adhoc_as_object(&v, ADHOC_KIND_OBJECT);
    return o && adhoc_object_sub_kind(o) != ADHOC_SUB_CLASS ? o : nullptr;
}

AdhocObject *game_array_member(AdhocContext *vm, AdhocObject *object, const char *name)
{
    AdhocValue v;
    if (!object || !adhoc_get_member(vm, object, name, &v))
        return nullptr;
    return adhoc_as_object(&v, ADHOC_KIND_ARRAY);
}

void game_set_object(AdhocContext *vm, AdhocObject *object, const char *name, AdhocObject *value)
{
    AdhocValue v;
    adhoc_make_object_value(&v, value);
    adhoc_set_member(vm, object, name, &v);
}

// Returns the existing sub-object or puts a new one in its place. A member of another kind, or a
// class, is overwritten. With a null parent nothing is made and null is returned.
AdhocObject *game_made_object(AdhocContext *vm, AdhocObject *parent, const char *name)
{
    AdhocObject *o = game_object_member(vm, parent, name);
    if (o || !parent)
        return o;
    o = adhoc_new_object(vm, name, parent, nullptr, nullptr);
    game_set_object(vm, parent, name, o);
    return o;
}

// The array counterpart of game_made_object: a member that is not an array is replaced by an empty
// one.
AdhocObject *game_made_array(AdhocContext *vm, AdhocObject *parent, const char *name)
{
    AdhocObject *a = game_array_member(vm, parent, name);
    if (a || !parent)
        return a;
    a = adhoc_new_array(vm);
    game_set_object(vm, parent, name, a);
    return a;
}

// On failure out keeps its value, so a caller can preset a default. A fractional number is
// truncated by game_value_i64.
int game_int_member(AdhocContext *vm, AdhocObject *object, const char *name, int64_t *out)
{
    AdhocValue v;
    if (!object || !adhoc_get_member(vm, object, name, &v) || !adhoc_is_number(&v))
        return 0;
    *out = game_value_i64(&v);
    return 1;
}

void game_set_int(AdhocContext *vm, AdhocObject *object, const char *name, int64_t value)
{
    AdhocValue v;
    adhoc_make_int(&v, value);
    adhoc_set_member(vm, object, name, &v);
}

void game_set_string(AdhocContext *vm, AdhocObject *object, const char *name, const char *text)
{
    AdhocValue v;
    adhoc_make_string(&v, vm, text);
    adhoc_set_member(vm, object, name, &v);
}

// The function is stored on holder but bound to self, so the two may be different objects: a
// native can be reached through one and act on the other.
void game_bind_native(AdhocContext *vm, AdhocObject *holder, const char *name, AdhocNativeFn fn, void *data,
                      AdhocObject *self)
{
    AdhocValue native, bound;
    adhoc_make_native(&native, vm, name, fn, data);
    adhoc_bind_method(&bound, vm, self, &native);
    adhoc_set_member(vm, holder, name, &bound);
}

// A string is its own label. For an object "car_code" is tried before "code", so it wins when both
// hold strings; a member that is not a string is passed over.
const char *game_label_of(AdhocContext *vm, const AdhocValue *value)
{
    if (!value)
        return nullptr;
    if (adhoc_string_chars(value))
        return adhoc_string_chars(value);
    AdhocObject *o = adhoc_as_object(value, ADHOC_KIND_OBJECT);
    AdhocValue v;
    if (o && adhoc_get_member(vm, o, "car_code", &v) && adhoc_string_chars(&v))
        return adhoc_string_chars(&v);
    if (o && adhoc_get_member(vm, o, "code", &v) && adhoc_string_chars(&v))
        return adhoc_string_chars(&v);
    return nullptr;
}
