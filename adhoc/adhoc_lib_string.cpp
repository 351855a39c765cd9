/*
 * adhoc_lib_string.cpp: the string methods: template building, format,
 * substr and downcase.
 */
#include "adhoc/adhoc_local.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* the text of a value with its length: a string's whole byte run, else
 * the text written into `buffer` */
static const char *adhoc_text_of(const AdhocValue *v, char *buffer, size_t size, size_t *length)
{
    // For a value that is not a string the result may point into `buffer`, so the caller must keep
    // the buffer alive while using the text.
    const char *text = adhoc_value_to_text(v, buffer, size);
    *length = adhoc_string_chars(v) ? (size_t)adhoc_string_length(v) : strlen(text);
    return text;
}

/* --- build --- */

typedef struct AdhocOutput {
    // Heap buffer that stays NUL-terminated; `capacity` counts the terminator and `length` does
    // not.
    char *bytes;
    size_t length;
    size_t capacity;
    // Set when the size arithmetic would wrap, which lets build report that separately from a
    // failed allocation.
    int overflow;
} AdhocOutput;

// Appends `n` bytes and a new terminator, growing the buffer if needed. After a failure the old
// buffer is intact and still has to be freed by the caller.
static int adhoc_output_add(AdhocOutput *o, const char *text, size_t n)
{
    // Written as a subtraction so the test itself cannot wrap; after it, length + n + 1 is known
    // to fit in size_t.
    if (n > SIZE_MAX - o->length - 1) {
        o->overflow = 1;
        return 0;
    }
    if (o->length + n + 1 > o->capacity) {
        size_t capacity = o->capacity;
        // Doubling needs a starting capacity above zero, which build provides. From 100 with 250
        // needed it goes to 200, then 400; close to the top of the range it takes the exact size
        // instead.
        while (capacity < o->length + n + 1)
            capacity = capacity > SIZE_MAX / 2 ? o->length + n + 1 : capacity * 2;
        // The result goes to a separate pointer, because a failed realloc leaves the old block
        // allocated and `o->bytes` must still reach it.
        char *bytes = (char *)realloc(o->bytes, capacity);
        if (!bytes)
            return 0;
        o->bytes = bytes;
        o->capacity = capacity;
    }
    memcpy(o->bytes + o->length, text, n);
    o->length += n;
    o->bytes[o->length] = 0;
    return 1;
}

int32_t adhoc_lib_string_build(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                               AdhocValue *out)
{
    if (argc == 0)
        return 0;
    const char *tmpl = self->str.bytes;
    size_t size = strlen(tmpl);
    if (size == SIZE_MAX)
        return adhoc_error(ctx, "build size overflow");
    size += 1;
    // Adds up the template and one copy of each argument as a first capacity. It is not an upper
    // bound: "{0}{0}" with a 10-byte argument starts at 17 bytes but needs 21, so adhoc_output_add
    // grows it.
    for (int32_t i = 0; i < argc; i++) {
        char buffer[64];
        size_t n;
        adhoc_text_of(&argv[i], buffer, sizeof buffer, &n);
        if (n > SIZE_MAX - size)
            return adhoc_error(ctx, "build size overflow");
        size += n;
    }
    AdhocOutput o = {};
    o.bytes = (char *)malloc(size);
    if (!o.bytes)
        return adhoc_error(ctx, "build allocation failed");
    o.capacity = size;
    o.bytes[0] = 0;
    const char *brace = strchr(tmpl, '{');
    int ok = adhoc_output_add(&o, tmpl, brace ? (size_t)(brace - tmpl) : strlen(tmpl));
    // Each round handles one '{' and the text up to the next one. With arguments x and y,
    // "a{1}b{0}c" gives "a", then "y" and "b", then "x" and "c", so "aybxc".
    while (ok && brace) {
        const char *segment = brace + 1;
        const char *next = strchr(segment, '{');
        const char *end = next ? next : segment + strlen(segment);
        /* the selector's digits end at the latest at the next '{' */
        int32_t index = (int32_t)(uint32_t)(uint64_t)adhoc_leading_integer(segment);
        // A selector outside the argument list inserts nothing, but the text after its '}' is
        // still copied.
        if (index >= 0 && index < argc) {
            char buffer[64];
            size_t n;
            const char *text = adhoc_text_of(&argv[index], buffer, sizeof buffer, &n);
            ok = adhoc_output_add(&o, text, n);
        }
        // The search stops at the next '{', so a later selector's '}' is never taken for this one.
        // Without a '}' the rest of the segment is dropped.
        const char *close = (const char *)memchr(segment, '}', (size_t)(end - segment));
        if (ok && close)
            ok = adhoc_output_add(&o, close + 1, (size_t)(end - close - 1));
        brace = next;
    }
    if (!ok) {
        int overflow = o.overflow;
        free(o.bytes);
        return overflow ? adhoc_error(ctx, "build size overflow") : adhoc_error(ctx, "build allocation failed");
    }
    adhoc_make_string(out, ctx, o.bytes);
    free(o.bytes);
    return 0;
}

/* --- format --- */

enum { ADHOC_FORMAT_LIMIT = 4096, ADHOC_FORMAT_MAX_WIDTH = 128, ADHOC_FORMAT_MAX_PRECISION = 9 };

/* 64-bit integer of a numeric value (an integer's too goes through its
 * double), truncated toward zero; values that are not finite or do not
 * fit saturate (NaN gives 0) */
static int64_t adhoc_format_integer(const AdhocValue *v)
{
    double x = adhoc_number_of(v);
    int64_t n;
    if (adhoc_double_to_int64(x, &n))
        return n;
    // NaN is the one value that differs from itself; what remains is too large in one direction,
    // and its sign picks the limit.
    if (x != x)
        return 0;
    return x > 0 ? INT64_MAX : INT64_MIN;
}

static int adhoc_format_append(char *outbuf, size_t *length, const char *text, size_t n)
{
    // Using >= caps the output at 4095 bytes. No terminator is written, so the length has to
    // travel with the buffer.
    if (*length + n >= ADHOC_FORMAT_LIMIT)
        return 0;
    memcpy(outbuf + *length, text, n);
    *length += n;
    return 1;
}

int32_t adhoc_lib_string_format(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                AdhocValue *out)
{
    char outbuf[ADHOC_FORMAT_LIMIT];
    size_t length = 0;
    // Arguments are taken strictly in order, one for each conversion except "%%".
    int32_t next_arg = 0;
    const char *p = self->str.bytes;
    while (*p) {
        if (*p != '%') {
            if (!adhoc_format_append(outbuf, &length, p, 1))
                return adhoc_error(ctx, "format too long");
            p++;
            continue;
        }
        p++;
        if (*p == '%') {
            if (!adhoc_format_append(outbuf, &length, "%", 1))
                return adhoc_error(ctx, "format too long");
            p++;
            continue;
        }
        // The flag is read before the digit loop consumes the zero: "%05d" gives zero = 1 and
        // width = 5, so 42 prints as "00042". Only 'd' and 'i' use the width.
        int zero = *p == '0';
        int width = 0, precision = 0;
        for (; *p >= '0' && *p <= '9'; p++) {
            width = width * 10 + (*p - '0');
            // Testing after every digit keeps `width` from overflowing, and the limit of 128 keeps
            // padded numbers within `text`.
            if (width > ADHOC_FORMAT_MAX_WIDTH)
                return adhoc_error(ctx, "format width too large");
        }
        if (*p == '.') {
            p++;
            for (; *p >= '0' && *p <= '9'; p++) {
                precision = precision * 10 + (*p - '0');
                if (precision > ADHOC_FORMAT_MAX_PRECISION)
                    return adhoc_error(ctx, "format precision too large");
            }
        }
        // This comes before the conversion letter is examined, so an unknown letter with no
        // argument left is reported as a missing argument.
        if (next_arg >= argc)
            return adhoc_error(ctx, "format missing argument");
        const AdhocValue *arg = &argv[next_arg++];
        char text[256];
        const char *piece = text;
        size_t n;
        switch (*p) {
        case 'd':
        case 'i':
            snprintf(text, sizeof text, zero ? "%0*lld" : "%*lld", width, (long long)adhoc_format_integer(arg));
            n = strlen(text);
            break;
        case 's':
            // A string is appended from its own bytes, so the size of `text` does not limit it;
            // the total output limit does.
            piece = adhoc_text_of(arg, text, sizeof text, &n);
            break;
        case 't': {
            int64_t v;
            // Unlike 'd', which saturates, a value that does not fit 64 bits is an error here.
            if (!adhoc_double_to_int64(adhoc_number_of(arg), &v))
                return adhoc_error(ctx, "invalid fixed decimal");
            // The value is an integer count of the smallest decimal unit: with precision 2, 1234
            // prints as "12.34" and -5 as "-0.05". The sign is printed separately because a whole
            // part of 0 would lose it.
            if (precision > 0) {
                uint64_t scale = 1;
                for (int k = 0; k < precision; k++)
                    scale *= 10;
                // Unsigned negation also works for INT64_MIN, whose magnitude does not fit
                // int64_t.
                uint64_t magnitude = v < 0 ? 0 - (uint64_t)v : (uint64_t)v;
                snprintf(text, sizeof text, "%s%llu.%0*llu", v < 0 ? "-" : "", (unsigned long long)(magnitude / scale),
                         precision, (unsigned long long)(magnitude % scale));
            } else {
                snprintf(text, sizeof text, "%lld", (long long)v);
            }
            n = strlen(text);
            break;
        }
        case 'K': {
            double x = adhoc_number_of(arg);
            // Values under 1024 are printed as whole KB, so 1023.9 gives "1023KB". All negative
            // numbers land here too, hence the clamp before the cast to int.
            if (x < 1024) {
                int64_t whole = adhoc_format_integer(arg);
                if (whole < INT32_MIN)
                    whole = INT32_MIN;
                snprintf(text, sizeof text, "%d%s", (int)whole, "KB");
            } else {
                static const char *const units[] = {"MB", "GB", "TB"};
                int divisions = 0;
                // The loop runs at least once, so the unit index is never negative, and it stops
                // at TB however large the value is. For example, 1536 becomes "1.5MB".
                while (divisions < 3 && !(x < 1024)) {
                    x /= 1024;
                    divisions++;
                }
                snprintf(text, sizeof text, "%.1f%s", x, units[divisions - 1]);
            }
            n = strlen(text);
            break;
        }
        case '_':
            // Consumes an argument and prints nothing.
            n = 0;
            break;
        // A format ending in a lone '%' also stops here if an argument is left, so the p++ below
        // never steps past the terminator.
        default:
            return adhoc_error(ctx, "unsupported format conversion");
        }
        if (!adhoc_format_append(outbuf, &length, piece, n))
            return adhoc_error(ctx, "format too long");
        p++;
    }
    adhoc_new_string_n(out, ctx, outbuf, length);
    return 0;
}

/* --- substr, downcase --- */

int32_t adhoc_lib_string_substr(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                AdhocValue *out)
{
    if (argc < 1 || argc > 2 || !adhoc_tag_is_number(argv[0].tag) || (argc == 2 && !adhoc_tag_is_number(argv[1].tag)))
        return adhoc_error(ctx, "substr requires start and optional length");
    uint64_t size = self->str.length;
    double start = adhoc_number_of(&argv[0]);
    double length = argc == 2 ? adhoc_number_of(&argv[1]) : (double)size;
    if (!isfinite(start) || !isfinite(length) || start < 0 || length < 0)
        return adhoc_error(ctx, "invalid substring range");
    // Clamping in double comes before the cast, since converting an out-of-range double to an
    // integer is undefined. Fractions are dropped. For "hello" with start 3 and length 10, `from`
    // is 3 and `n` is 2, giving "lo".
    uint64_t from = start >= (double)size ? size : (uint64_t)start;
    uint64_t n = length >= (double)(size - from) ? size - from : (uint64_t)length;
    const char *bytes = self->str.bytes + from;
    // The result also ends at the first NUL in the range, so it can be shorter than asked.
    const char *nul = (const char *)memchr(bytes, 0, (size_t)n);
    if (nul)
        n = (uint64_t)(nul - bytes);
    adhoc_new_string_n(out, ctx, bytes, (size_t)n);
    return 0;
}

int32_t adhoc_lib_string_downcase(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                  AdhocValue *out)
{
    if (argc != 0)
        return adhoc_error(ctx, "downcase takes no arguments");
    size_t n = strlen(self->str.bytes);
    AdhocObject *s = adhoc_new_string_object(ctx, self->str.bytes, n);
    // Only ASCII A to Z change; bytes of multi-byte characters stay as they are, and the length
    // remains the same.
    for (size_t i = 0; i < n; i++)
        if (s->str.bytes[i] >= 'A' && s->str.bytes[i] <= 'Z')
            s->str.bytes[i] = (char)(s->str.bytes[i] - 'A' + 'a');
    adhoc_make_object_value(out, s);
    return 0;
}
