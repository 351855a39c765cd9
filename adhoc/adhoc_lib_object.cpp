/*
 * adhoc_lib_object.cpp: the built-in member table of strings, arrays,
 * maps and callables, the three members every module, class and instance
 * answers, and the number conversions.
 */
#include "adhoc/adhoc_local.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

// Resolves member names on strings, arrays, maps, scopes and numbers, mostly to callables bound to
// their receiver. The lookups adhoc_builtin_method, adhoc_scope_builtin and adhoc_number_method
// return 1 with `out` filled, or 0 when the name is not theirs. Table matches go through
// adhoc_method_from to adhoc_bound_native, which wraps the callback and attaches the receiver. The
// natives defined here use the opposite convention: 0 is success and a failure returns the result
// of adhoc_error. The three conversions share adhoc_lib_convert, which tells them apart by the
// method name carried in `data`.
int32_t adhoc_lib_array_push(AdhocContext *, AdhocObject *, void *, int32_t, AdhocValue *, AdhocValue *);
int32_t adhoc_lib_array_erase(AdhocContext *, AdhocObject *, void *, int32_t, AdhocValue *, AdhocValue *);
int32_t adhoc_lib_array_move(AdhocContext *, AdhocObject *, void *, int32_t, AdhocValue *, AdhocValue *);
int32_t adhoc_lib_array_sort(AdhocContext *, AdhocObject *, void *, int32_t, AdhocValue *, AdhocValue *);
int32_t adhoc_lib_string_build(AdhocContext *, AdhocObject *, void *, int32_t, AdhocValue *, AdhocValue *);
int32_t adhoc_lib_string_substr(AdhocContext *, AdhocObject *, void *, int32_t, AdhocValue *, AdhocValue *);
int32_t adhoc_lib_string_downcase(AdhocContext *, AdhocObject *, void *, int32_t, AdhocValue *, AdhocValue *);
int32_t adhoc_lib_string_format(AdhocContext *, AdhocObject *, void *, int32_t, AdhocValue *, AdhocValue *);
int32_t adhoc_lib_convert(AdhocContext *, AdhocObject *, void *, int32_t, AdhocValue *, AdhocValue *);

// One row of a member table. For conversions the `name` pointer itself is handed on as callback
// data, so it must outlive the bound method, as a string literal does.
typedef struct AdhocMethod {
    const char *name;
    AdhocNativeFn callback;
} AdhocMethod;

// size and length have no row here because adhoc_builtin_method answers them before it looks at a
// table.
static const AdhocMethod adhoc_array_methods[] = {
    {"push", adhoc_lib_array_push},
    {"erase", adhoc_lib_array_erase},
    {"move", adhoc_lib_array_move},
    {"sort", adhoc_lib_array_sort},
};

static const AdhocMethod adhoc_string_methods[] = {
    {"build", adhoc_lib_string_build},       {"substr", adhoc_lib_string_substr},
    {"downcase", adhoc_lib_string_downcase}, {"format", adhoc_lib_string_format},
    {"toInt", adhoc_lib_convert},            {"toFloat", adhoc_lib_convert},
    {"toString", adhoc_lib_convert},
};

// Works in two steps: the callback becomes a native function object holding `data`, then a bound
// object joins that function to `receiver`.
static void adhoc_bound_native(AdhocContext *ctx, AdhocObject *receiver, const char *interned_name,
                               AdhocNativeFn callback, void *data, AdhocValue *out)
{
    AdhocValue fn;
    adhoc_make_object_value(&fn, adhoc_new_native_named(ctx, interned_name, callback, data, 0, 0));
    adhoc_make_object_value(out, adhoc_new_bound(ctx, receiver, &fn));
}

/* `name` is interned: member names always are */
static int adhoc_method_from(AdhocContext *ctx, AdhocObject *receiver, const char *name, const AdhocMethod *table,
                             size_t count, int conversions_named, AdhocValue *out)
{
    // Comparing the first character skips most strcmp calls. An empty name matches no row, since
    // its first character is the terminator.
    for (size_t i = 0; i < count; i++) {
        if (table[i].name[0] != name[0] || strcmp(table[i].name, name) != 0)
            continue;
        // Rows sharing adhoc_lib_convert can only be told apart by name, so the name goes along as
        // data. Other rows get null.
        void *data = conversions_named && table[i].callback == adhoc_lib_convert ? (void *)table[i].name : nullptr;
        adhoc_bound_native(ctx, receiver, name, table[i].callback, data, out);
        return 1;
    }
    return 0;
}

// size and length produce an integer at once, not a callable: bytes for a string, elements for an
// array or map, and 0 for any other kind. Beyond these two names a map has no match here and gets
// 0 back.
int adhoc_builtin_method(AdhocContext *ctx, AdhocObject *object, const char *name, AdhocValue *out)
{
    if ((name[0] == 's' && strcmp(name, "size") == 0) || (name[0] == 'l' && strcmp(name, "length") == 0)) {
        uint64_t n = 0;
        if (object->kind == ADHOC_KIND_STRING)
            n = object->str.length;
        else if (object->kind == ADHOC_KIND_ARRAY || object->kind == ADHOC_KIND_MAP)
            n = (uint64_t)object->list.count;
        adhoc_make_int(out, (int64_t)n);
        return 1;
    }
    if (object->kind == ADHOC_KIND_ARRAY)
        return adhoc_method_from(ctx, object, name, adhoc_array_methods,
                                 sizeof adhoc_array_methods / sizeof adhoc_array_methods[0], 0, out);
    if (object->kind == ADHOC_KIND_STRING)
        return adhoc_method_from(ctx, object, name, adhoc_string_methods,
                                 sizeof adhoc_string_methods / sizeof adhoc_string_methods[0], 1, out);
    return 0;
}

/* --- members of every module, class and instance --- */

static int32_t adhoc_lib_define_static(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                       AdhocValue *argv, AdhocValue *out)
{
    // A call without arguments, or on a receiver of another kind, does nothing and still succeeds,
    // leaving `out` as it was.
    if (argc < 1 || !self || self->kind != ADHOC_KIND_OBJECT)
        return 0;
    char buffer[64];
    AdhocValue value;
    // With one argument the member is defined as the zeroed value, which is also the result.
    if (argc >= 2)
        value = argv[1];
    else
        adhoc_value_zero(&value);
    // The name argument may be any value; its text form is interned before it becomes the member
    // name.
    adhoc_define_member(self, adhoc_intern(ctx, adhoc_value_to_text(&argv[0], buffer, sizeof buffer)), &value);
    *out = value;
    return 0;
}

static int32_t adhoc_lib_clear_static(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                      AdhocValue *argv, AdhocValue *out)
{
    if (argc != 0)
        return adhoc_error(ctx, "clearStatic takes no arguments");
    // Dropping the count hides every member at once; the name and value arrays are left in place.
    if (self && self->kind == ADHOC_KIND_OBJECT)
        self->scope.member_count = 0;
    return 0;
}

static int32_t adhoc_lib_defined(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                 AdhocValue *out)
{
    // A missing or non-string argument leaves `name` null, so the answer is false rather than an
    // error, and no lookup takes place.
    const char *name = argc >= 1 ? adhoc_string_chars(&argv[0]) : nullptr;
    AdhocValue found;
    adhoc_make_bool(out, name && self && adhoc_lookup_member(ctx, self, adhoc_intern(ctx, name), &found));
    return 0;
}

int adhoc_scope_builtin(AdhocContext *ctx, AdhocObject *object, const char *name, AdhocValue *out)
{
    static const AdhocMethod table[] = {
        {"defineStatic", adhoc_lib_define_static},
        {"clearStatic", adhoc_lib_clear_static},
        {"defined", adhoc_lib_defined},
    };
    // The object's kind is not tested here; defineStatic and clearStatic test it themselves when
    // called.
    return adhoc_method_from(ctx, object, name, table, sizeof table / sizeof table[0], 0, out);
}

/* --- number conversions --- */

int adhoc_number_method(AdhocContext *ctx, const AdhocValue *number, const char *name, AdhocValue *out)
{
    // Interned names make pointer comparison enough. A string with the same text at another
    // address would not match.
    const char *method = nullptr;
    if (name == ctx->name_to_int)
        method = "toInt";
    else if (name == ctx->name_to_float)
        method = "toFloat";
    else if (name == ctx->name_to_string)
        method = "toString";
    else
        return 0;
    // A bound method needs an object as receiver and a number is not one, so the number is stored
    // under name_value in a new scope, where adhoc_lib_convert finds it.
    AdhocObject *holder = adhoc_new_scope(ctx, adhoc_intern(ctx, "number"), nullptr, ADHOC_SUB_MODULE);
    adhoc_define_member(holder, ctx->name_value, number);
    adhoc_bound_native(ctx, holder, method, adhoc_lib_convert, (void *)method, out);
    return 1;
}

static int32_t adhoc_number_to_int(AdhocContext *ctx, const AdhocValue *v, AdhocValue *out)
{
    // Integers are copied directly, because a double cannot represent every integer above 2^53.
    if (adhoc_tag_is_integer(v->tag)) {
        adhoc_make_int(out, v->payload.i);
        return 0;
    }
    double x = adhoc_number_of(v);
    if (!isfinite(x))
        return adhoc_error(ctx, "non-finite numeric conversion");
    int64_t n;
    if (!adhoc_double_to_int64(x, &n))
        return adhoc_error(ctx, "integer conversion overflow");
    adhoc_make_int(out, n);
    return 0;
}

// Both the text and the number path end here, so text such as "inf" or "1e999", which strtod turns
// into infinity, is refused as well.
static int32_t adhoc_number_to_float(AdhocContext *ctx, double x, AdhocValue *out)
{
    if (!isfinite(x))
        return adhoc_error(ctx, "non-finite numeric conversion");
    adhoc_make_float(out, x);
    return 0;
}

int32_t adhoc_lib_convert(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                          AdhocValue *out)
{
    const char *method = data ? (const char *)data : "toString";
    if (argc != 0)
        return adhoc_error(ctx, "conversion takes no arguments");
    AdhocValue v;
    adhoc_make_object_value(&v, self);
    // The receiver is either the string itself or a scope holding a number. A scope without
    // name_value converts as the zeroed value.
    if (self && self->kind == ADHOC_KIND_OBJECT) {
        int32_t at = adhoc_find_member(self, ctx->name_value);
        if (at >= 0)
            v = self->scope.member_values[at];
        else
            adhoc_value_zero(&v);
    }
    // From here on a non-null `text` means the value is a string.
    const char *text = adhoc_string_chars(&v);
    if (strcmp(method, "toString") == 0) {
        char buffer[128];
        // Copying by stored length keeps bytes that follow an embedded NUL.
        if (text)
            adhoc_new_string_n(out, ctx, text, (size_t)adhoc_string_length(&v));
        else
            adhoc_make_string(out, ctx, adhoc_value_to_text(&v, buffer, sizeof buffer));
        return 0;
    }
    if (strcmp(method, "toInt") == 0) {
        if (text) {
            // Only the low 32 bits are kept and read as signed: a parsed 4294967297 is stored as
            // 1, and 2147483648 as -2147483648.
            adhoc_value_set(out, ADHOC_INT, 0, (int32_t)(uint32_t)(uint64_t)adhoc_leading_integer(text), nullptr,
                            nullptr);
            return 0;
        }
        return adhoc_number_to_int(ctx, &v, out);
    }
    if (text) {
        char *end = nullptr;
        double x = strtod(text, &end);
        // The whole string must be a number. "abc" fails because nothing was parsed, "12x" because
        // of the leftover character, and "1" followed by a NUL and more bytes because the parsed
        // length differs from the stored one.
        if (end == text || *end != 0 || (uint64_t)(end - text) != adhoc_string_length(&v))
            return adhoc_error(ctx, "invalid numeric string");
        return adhoc_number_to_float(ctx, x, out);
    }
    return adhoc_number_to_float(ctx, adhoc_number_of(&v), out);
}
