/*
 * menu_value.cpp: the small value routines every native binding shares:
 * script numbers to ints, member objects, natives stored as members, the
 * game object and the options read through it, and plain colour objects.
 */
#include "menu/menu_local.h"

#include <ctype.h>
#include <float.h>
#include <math.h>
#include <string.h>

/* Scripts hand over any double; a plain cast of NaN, of an infinity or
 * of a value beyond 32 bits is undefined, so every truncation of a script
 * number goes through here. */
int32_t menu_number_to_int(double value)
{
    if (isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return (int32_t)value;
}

int64_t menu_number_to_int64(double value)
{
    if (isnan(value))
        return 0;
    // As a double this literal rounds up to 2 to the power 63, the first value the cast cannot
    // hold, so the test must include equality.
    if (value >= 9223372036854775807.0)
        return INT64_MAX;
    if (value <= -9223372036854775808.0)
        return INT64_MIN;
    return (int64_t)value;
}

/* Doubles beyond the float range become infinities, as the hardware
 * would make them, without the conversion the language leaves undefined. */
float menu_number_to_float(double value)
{
    if (value > FLT_MAX)
        return INFINITY;
    if (value < -FLT_MAX)
        return -INFINITY;
    // NaN fails both comparisons and stays NaN through the cast, unlike in the integer versions,
    // which turn it into 0.
    return (float)value;
}

// Reads white space, one optional sign and then digits up to the first other character: " -7"
// gives -7, "12abc" gives 12, and text without leading digits gives 0.
static int32_t menu_parse_leading_int(const char *text)
{
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\f' || *text == '\v')
        text++;
    int negative = 0;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    int64_t value = 0;
    // Once the value passes INT32_MAX further digits are skipped, so the 64-bit total cannot
    // overflow however long the text is. "99999999999" stops growing at 9999999999 and is then
    // clamped to INT32_MAX.
    for (; isdigit((unsigned char)*text); text++)
        if (value <= INT32_MAX)
            value = value * 10 + (*text - '0');
    return menu_number_to_int((double)(negative ? -value : value));
}

// Strings are parsed before the number test is made. Null, nil and other kinds of value give 0.
int32_t menu_value_to_int(const AdhocValue *value)
{
    if (!value)
        return 0;
    const char *text = adhoc_string_chars(value);
    if (text)
        return menu_parse_leading_int(text);
    if (adhoc_is_number(value))
        return menu_number_to_int(adhoc_to_double(value));
    return 0;
}

// The text always ends up in the caller's buffer, so callers may ignore the result and read the
// buffer. Nil and null give an empty text; with no buffer or size 0 nothing is written.
const char *menu_value_text(const AdhocValue *value, char *buffer, size_t size)
{
    if (!buffer || size == 0)
        return "";
    buffer[0] = 0;
    if (!value || value->tag == ADHOC_NIL)
        return buffer;
    const char *text = adhoc_value_to_text(value, buffer, size);
    // The conversion may answer with text held elsewhere, which is copied in and cut to leave room
    // for the final zero: "hello" in a buffer of 4 becomes "hel". memmove also allows for text
    // that starts inside the buffer.
    if (text != buffer) {
        size_t n = strlen(text);
        if (n >= size)
            n = size - 1;
        memmove(buffer, text, n);
        buffer[n] = 0;
    }
    return buffer;
}

// The parent is given at creation, but the member must still be set for scripts to find the object
// by name. A member of that name is replaced.
AdhocObject *menu_new_member_object(AdhocContext *ctx, AdhocObject *parent, const char *name)
{
    AdhocObject *object = adhoc_new_object(ctx, name, parent, nullptr, nullptr);
    AdhocValue v;
    adhoc_make_object_value(&v, object);
    adhoc_set_member(ctx, parent, name, &v);
    return object;
}

// Returns the object's own member, or makes it on first use, so repeated calls share one object.
// An own member that is not an object is overwritten by a new one.
AdhocObject *menu_member_object(AdhocContext *ctx, AdhocObject *object, const char *name)
{
    if (!object)
        return nullptr;
    AdhocValue v;
    if (adhoc_get_own_member(ctx, object, name, &v)) {
        AdhocObject *member = adhoc_as_object(&v, ADHOC_KIND_OBJECT);
        if (member)
            return member;
    }
    return menu_new_member_object(ctx, object, name);
}

void menu_store_native(AdhocContext *ctx, AdhocObject *object, const char *name, AdhocNativeFn callback, void *data)
{
    AdhocValue fn;
    adhoc_make_native(&fn, ctx, name, callback, data);
    adhoc_set_member(ctx, object, name, &fn);
}

// Ties the native to the object before storing it, where menu_store_native stores the bare
// function.
void menu_store_bound_native(AdhocContext *ctx, AdhocObject *object, const char *name, AdhocNativeFn callback,
                             void *data)
{
    AdhocValue fn, bound;
    adhoc_make_native(&fn, ctx, name, callback, data);
    adhoc_bind_method(&bound, ctx, object, &fn);
    adhoc_set_member(ctx, object, name, &bound);
}

// The result can be null, for a null context or one without a host, so callers that follow the
// pointer must test it.
MenuHost *menu_host_of(AdhocContext *ctx)
{
    return ctx ? (MenuHost *)adhoc_host(ctx) : nullptr;
}

// Looks up without creating, unlike menu_member_object. A null object gives null, which lets
// lookups be chained.
static AdhocObject *menu_own_object(AdhocContext *ctx, AdhocObject *object, const char *name)
{
    AdhocValue v;
    if (!object || !adhoc_get_own_member(ctx, object, name, &v))
        return nullptr;
    return adhoc_as_object(&v, ADHOC_KIND_OBJECT);
}

// Follows "main" and then "game" from the root module. If either is absent the result is null and
// nothing is added to the script's modules.
AdhocObject *menu_game_object(MenuHost *host)
{
    if (!host || !host->vm)
        return nullptr;
    AdhocObject *main = menu_own_object(host->vm, adhoc_root_module(host->vm), "main");
    return menu_own_object(host->vm, main, "game");
}

// Reads the object's own "_name" member; a value that is not an object, or has no such member,
// gives null.
const char *menu_object_file_name(AdhocContext *ctx, const AdhocValue *value)
{
    AdhocObject *object = value ? adhoc_as_object(value, ADHOC_KIND_OBJECT) : nullptr;
    AdhocValue name;
    if (!object || !adhoc_get_own_member(ctx, object, "_name", &name))
        return nullptr;
    return adhoc_string_chars(&name);
}

void menu_set_int_member(AdhocContext *ctx, AdhocObject *object, const char *name, int64_t value)
{
    AdhocValue v;
    adhoc_make_int(&v, value);
    adhoc_set_member(ctx, object, name, &v);
}

void menu_set_text_member(AdhocContext *ctx, AdhocObject *object, const char *name, const char *text)
{
    AdhocValue v;
    // Null text is stored as an empty string, so the member is set either way.
    adhoc_make_string(&v, ctx, text ? text : "");
    adhoc_set_member(ctx, object, name, &v);
}

// The object has no parent and is reached only through out. The components are stored as given,
// without clamping.
void menu_new_color_object(AdhocValue *out, AdhocContext *ctx, double r, double g, double b, double a)
{
    AdhocObject *color = adhoc_new_object(ctx, "MColorObject", nullptr, nullptr, nullptr);
    const char *names[4] = {"r", "g", "b", "a"};
    const double values[4] = {r, g, b, a};
    for (int i = 0; i < 4; i++) {
        AdhocValue v;
        adhoc_make_float(&v, values[i]);
        adhoc_set_member(ctx, color, names[i], &v);
    }
    adhoc_make_object_value(out, color);
}
