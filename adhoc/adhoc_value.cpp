/*
 * adhoc_value.cpp: making and reading values, truth, equality and the
 * text of a value.
 */
#include "adhoc/adhoc_local.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

// Builds script values in place through an out pointer and reads them back by their tag. The make
// functions end in adhoc_value_set or adhoc_value_zero; the string makers first create a string
// object and then wrap it as an object value. The type, object, string and number readers accept a
// null value, while adhoc_compare and adhoc_value_to_text read the tag at once and need a real
// one. A key name is the interned text of a value.
void adhoc_make_nil(AdhocValue *out)
{
    adhoc_value_zero(out);
}

void adhoc_make_bool(AdhocValue *out, int flag)
{
    adhoc_value_set(out, ADHOC_BOOL, 0, flag != 0, nullptr, nullptr);
}

// The tag follows the range: 2147483647 becomes ADHOC_INT and 2147483648 becomes ADHOC_LONG. The
// instruction loop depends on this, since two ADHOC_INT payloads can be multiplied in 64 bits
// without overflow.
void adhoc_make_int(AdhocValue *out, int64_t value)
{
    adhoc_value_set(out, (value >= INT32_MIN && value <= INT32_MAX) ? ADHOC_INT : ADHOC_LONG, 0, value, nullptr,
                    nullptr);
}

// Rounded to single precision but stored as the bits of a double, so both real tags share one
// payload form; 0.1 is kept as about 0.10000000149.
void adhoc_make_float(AdhocValue *out, double value)
{
    adhoc_value_set(out, ADHOC_FLOAT, 0, adhoc_double_bits((double)(float)value), nullptr, nullptr);
}

void adhoc_make_double(AdhocValue *out, double value)
{
    adhoc_value_set(out, ADHOC_DOUBLE, 0, adhoc_double_bits(value), nullptr, nullptr);
}

// A null object becomes nil, so a value made here never has the object tag with a null pointer.
void adhoc_make_object_value(AdhocValue *out, AdhocObject *object)
{
    adhoc_value_set(out, object ? ADHOC_OBJECT : ADHOC_NIL, 0, (int64_t)(intptr_t)object, nullptr, nullptr);
}

AdhocObject *adhoc_new_string_buffer(AdhocContext *ctx, size_t length)
{
    AdhocObject *o = adhoc_new_object_record(ctx, ADHOC_KIND_STRING);
    // At SIZE_MAX the length + 1 below would wrap to 0.
    if (length >= SIZE_MAX)
        adhoc_out_of_memory();
    /* every caller fills all `length` bytes, so they are not zeroed first */
    if (length < ADHOC_SMALL_STRING) {
        // The test is strict so that the closing zero fits too: the longest text kept inside the
        // record takes ADHOC_SMALL_STRING bytes with its zero.
        o->str.bytes = o->str.small;
    } else {
        o->str.bytes = (char *)adhoc_storage_alloc(ctx, length + 1);
        adhoc_record_owns(o);
    }
    o->str.bytes[length] = 0;
    o->str.length = length;
    adhoc_heap_account(ctx, (int64_t)length + 1);
    return o;
}

AdhocObject *adhoc_new_string_object(AdhocContext *ctx, const void *bytes, size_t length)
{
    AdhocObject *o = adhoc_new_string_buffer(ctx, length);
    // With length 0 the source may be null, which memcpy must not be given.
    if (length)
        memcpy(o->str.bytes, bytes, length);
    return o;
}

void adhoc_make_string(AdhocValue *out, AdhocContext *ctx, const char *text)
{
    if (!text)
        text = "";
    adhoc_make_object_value(out, adhoc_new_string_object(ctx, text, strlen(text)));
}

void adhoc_new_string_n(AdhocValue *out, AdhocContext *ctx, const void *bytes, size_t length)
{
    adhoc_make_object_value(out, adhoc_new_string_object(ctx, bytes, length));
}

int adhoc_value_type(const AdhocValue *value)
{
    return value ? value->tag : -1;
}

AdhocObject *adhoc_as_object(const AdhocValue *value, int kind)
{
    if (!value || value->tag != ADHOC_OBJECT || !value->payload.object)
        return nullptr;
    return value->payload.object->kind == kind ? value->payload.object : nullptr;
}

const char *adhoc_string_chars(const AdhocValue *value)
{
    AdhocObject *s = adhoc_as_object(value, ADHOC_KIND_STRING);
    return s ? s->str.bytes : nullptr;
}

uint64_t adhoc_string_length(const AdhocValue *value)
{
    AdhocObject *s = adhoc_as_object(value, ADHOC_KIND_STRING);
    return s ? s->str.length : 0;
}

double adhoc_to_double(const AdhocValue *value)
{
    return value ? adhoc_number_of(value) : 0.0;
}

int adhoc_is_number(const AdhocValue *value)
{
    return value && adhoc_tag_is_number(value->tag);
}

int adhoc_is_true(const AdhocValue *value)
{
    return adhoc_truth(value);
}

// Numbers compare by value across their tags, so 1 equals 1.0. Nil and void equal each other and
// nothing else, strings compare by content, and other objects are equal only when they are the
// same object.
int adhoc_compare(const AdhocValue *a, const AdhocValue *b)
{
    if (adhoc_tag_is_number(a->tag) && adhoc_tag_is_number(b->tag))
        return adhoc_number_of(a) == adhoc_number_of(b);
    if (a->tag == ADHOC_NIL || a->tag == ADHOC_VOID)
        return b->tag == ADHOC_NIL || b->tag == ADHOC_VOID;
    if (b->tag == ADHOC_NIL || b->tag == ADHOC_VOID || a->tag != ADHOC_OBJECT || b->tag != ADHOC_OBJECT)
        return 0;
    AdhocObject *x = a->payload.object, *y = b->payload.object;
    if (x == y)
        return 1;
    if (!x || !y || x->kind != ADHOC_KIND_STRING || y->kind != ADHOC_KIND_STRING)
        return 0;
    // The length decides first, so memcmp reads only bytes both strings have, and zero bytes
    // inside a text count like others.
    return x->str.length == y->str.length && memcmp(x->str.bytes, y->str.bytes, (size_t)x->str.length) == 0;
}

// Use the returned pointer, not the buffer: a string object gives back its own bytes and leaves
// the buffer unwritten, so that text lasts only as long as the object's bytes.
const char *adhoc_value_to_text(const AdhocValue *value, char *buffer, size_t size)
{
    const char *text = nullptr;
    switch (value->tag) {
    case ADHOC_NIL:
        text = "nil";
        break;
    case ADHOC_VOID:
        text = "void";
        break;
    case ADHOC_BOOL:
        text = value->payload.i ? "true" : "false";
        break;
    case ADHOC_INT:
    case ADHOC_LONG:
        snprintf(buffer, size, "%lld", (long long)value->payload.i);
        return buffer;
    case ADHOC_FLOAT:
    case ADHOC_DOUBLE:
        snprintf(buffer, size, "%g", value->payload.d);
        return buffer;
    case ADHOC_OBJECT: {
        AdhocObject *o = value->payload.object;
        if (!o) {
            text = "nil";
        } else if (o->kind == ADHOC_KIND_STRING) {
            return o->str.bytes;
        } else if (o->kind == ADHOC_KIND_OBJECT) {
            text = o->scope.name && o->scope.name[0] ? o->scope.name : "module";
        } else if (o->kind == ADHOC_KIND_NATIVE) {
            snprintf(buffer, size, "native %s", o->native.name ? o->native.name : "");
            return buffer;
        } else {
            text = "object";
        }
        break;
    }
    default:
        text = "ref";
        break;
    }
    snprintf(buffer, size, "%s", text);
    return buffer;
}

// Reads blanks, one optional sign and then digits, and stops at the first other character: "
// -12ab" gives -12, and a text without digits gives 0. Values out of range are held at INT64_MIN
// or INT64_MAX.
int64_t adhoc_leading_integer(const char *text)
{
    const char *p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
        p++;
    int negative = 0;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    uint64_t magnitude = 0;
    // Stays set once raised, because a later, smaller digit could pass the test again and make the
    // magnitude look valid.
    int overflow = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        unsigned digit = (unsigned)(*p - '0');
        if (magnitude > (UINT64_MAX - digit) / 10)
            overflow = 1;
        else
            magnitude = magnitude * 10 + digit;
    }
    if (negative) {
        // The negative side reaches one further: magnitude 9223372036854775808 is INT64_MIN
        // itself, and the unsigned subtraction below avoids negating a signed value that has no
        // positive form.
        if (overflow || magnitude > (uint64_t)INT64_MAX + 1)
            return INT64_MIN;
        return (int64_t)(0 - magnitude);
    }
    if (overflow || magnitude > (uint64_t)INT64_MAX)
        return INT64_MAX;
    return (int64_t)magnitude;
}

int adhoc_double_to_int64(double x, int64_t *out)
{
    /* [-2^63, 2^63): every double in it truncates to a representable value */
    if (!isfinite(x) || x < -9223372036854775808.0 || x >= 9223372036854775808.0) {
        *out = 0;
        return 0;
    }
    *out = (int64_t)x;
    // The cast drops the fraction towards zero, so -2.9 gives -2.
    return 1;
}

const char *adhoc_key_name(AdhocContext *ctx, const AdhocValue *key)
{
    // Enough for the digits of a 64-bit integer, which need at most 20 characters with the sign; a
    // string key is interned from its own bytes instead.
    char buffer[64];
    return adhoc_intern(ctx, adhoc_value_to_text(key, buffer, sizeof buffer));
}
