/*
 * screens_host.cpp: what every race screen shares: the race text table,
 * opening the movie, reading command arguments, matching command names,
 * the values handed back, and the race time text.
 */
#include "present/screens/screens_local.h"

#include "disc/fs/disc_fs.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Shares the plumbing of the race screens: one text table read from disc feeds both the movies and
// direct key lookups, and typed values pass to and from movie commands. A table that fails to
// parse leaves `valid` at 0, so lookups fall back and movies open without a table. Argument
// readers check the array and index first, so a missing argument becomes "" or 0 rather than a bad
// read.
void screens_text_read(DiscVolume *volume, ScreenText *text)
{
    text->bytes = (uint8_t *)disc_read_file(volume, "/rtext/raceUS.rt2", &text->size);
    text->valid = text->bytes && ui_text_table_open(&text->table, text->bytes, text->size);
}

StrbPlayer *screens_open_movie(DiscVolume *volume, const ScreenText *text, const char *path, const StrbHost *host)
{
    return strb_open(volume, path, text->valid ? &text->table : NULL, "RaceDisplay", host);
}

void screens_text_free(ScreenText *text)
{
    free(text->bytes);
    // Clearing `valid` as well as the pointer makes later lookups fall back instead of reading
    // freed bytes, and makes a second free harmless.
    memset(text, 0, sizeof(*text));
}

static const char *lookup(const ScreenText *text, const char *key)
{
    return text->valid ? ui_text_lookup(&text->table, "RaceDisplay", key) : NULL;
}

const char *screens_text(const ScreenText *text, const char *key)
{
    const char *found = lookup(text, key);
    return found ? found : key;
}

const char *screens_text_or_empty(const ScreenText *text, const char *key)
{
    const char *found = lookup(text, key);
    return found ? found : "";
}

int screens_arg_is_string(const StrbValue *args, int count, int index)
{
    return args && index >= 0 && index < count && args[index].kind == STRB_STRING;
}

const char *screens_arg_text(const StrbValue *args, int count, int index)
{
    return screens_arg_is_string(args, count, index) ? args[index].string : "";
}

// No blanks are skipped, so " 5" gives 0. "-12.5e1x" gathers mantissa 125 with scale -1, the
// exponent brings the scale to 0, and the result is -125.
double screens_leading_number(const char *text)
{
    const char *p = text;
    int negative = *p == '-';
    if (*p == '-' || *p == '+')
        p++;
    /* Digits are gathered as an integer and scaled once, so "7.9" reads as
     * the nearest double to 7.9 whatever the locale. */
    double mantissa = 0.0;
    int scale = 0, digits = 0;
    for (; *p >= '0' && *p <= '9'; p++, digits++)
        mantissa = mantissa * 10.0 + (*p - '0');
    if (*p == '.')
        for (p++; *p >= '0' && *p <= '9'; p++, digits++, scale--)
            mantissa = mantissa * 10.0 + (*p - '0');
    // The early return for a zero mantissa also keeps "0e999" from multiplying 0 by infinity,
    // which would give NaN.
    if (digits == 0 || mantissa == 0.0)
        return 0.0;
    // An "e" counts only with a sign or digit after it, so "5ex" stays 5.
    if ((*p == 'e' || *p == 'E') && (p[1] == '-' || p[1] == '+' || (p[1] >= '0' && p[1] <= '9'))) {
        const char *q = p + 1;
        int exponent_negative = *q == '-';
        if (*q == '-' || *q == '+')
            q++;
        int exponent = 0;
        // Once the exponent reaches 10000 further digits are consumed but ignored, which keeps the
        // int from overflowing on a long run of digits.
        for (; *q >= '0' && *q <= '9'; q++)
            if (exponent < 10000)
                exponent = exponent * 10 + (*q - '0');
        scale += exponent_negative ? -exponent : exponent;
    }
    // Negative scales divide because 10 is exact in binary and 0.1 is not: "7.9" becomes 79 / 10.
    double value = scale < 0 ? mantissa / pow(10.0, -scale) : mantissa * pow(10.0, scale);
    return negative ? -value : value;
}

double screens_arg_number(const StrbValue *args, int count, int index)
{
    if (!args || index < 0 || index >= count)
        return 0.0;
    if (args[index].kind == STRB_STRING)
        return screens_leading_number(args[index].string);
    return args[index].number;
}

// The range is tested before the cast because casting an out-of-range double or a NaN to int32_t
// is undefined behaviour.
int32_t screens_trunc(double v)
{
    if (isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return (int32_t)v;
}

int32_t screens_arg_int(const StrbValue *args, int count, int index)
{
    return screens_trunc(screens_arg_number(args, count, index));
}

static char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c; }

int screens_name_is(int rule, const char *name, const char *want)
{
    if (!name)
        return 0;
    if (rule == SCREENS_NAMES_EXACT)
        return strcmp(name, want) == 0;
    if (rule == SCREENS_NAMES_UPPER) {
        // A longer name is cut at 63 characters and compared as cut; `want` must already be upper
        // case to match under this rule.
        char upper[64];
        size_t i = 0;
        for (; name[i] && i < sizeof(upper) - 1; i++)
            upper[i] = ascii_upper(name[i]);
        upper[i] = '\0';
        return strcmp(upper, want) == 0;
    }
    for (; *name && *want; name++, want++)
        if (ascii_upper(*name) != ascii_upper(*want))
            return 0;
    // Equal only if both texts ended together, so "pit" does not match "pitIn".
    return *name == *want;
}

void screens_set_undefined(StrbValue *out) { memset(out, 0, sizeof(*out)); }

void screens_set_number(StrbValue *out, double number)
{
    memset(out, 0, sizeof(*out));
    out->kind = STRB_NUMBER;
    out->number = number;
}

void screens_set_boolean(StrbValue *out, int flag)
{
    memset(out, 0, sizeof(*out));
    out->kind = STRB_BOOLEAN;
    // The flag is stored in the number field, so screens_arg_number reads a boolean as 1 or 0.
    out->number = flag ? 1.0 : 0.0;
}

void screens_set_string(StrbValue *out, const char *text)
{
    memset(out, 0, sizeof(*out));
    out->kind = STRB_STRING;
    // Text longer than the value's fixed array is cut and still terminated.
    snprintf(out->string, sizeof(out->string), "%s", text ? text : "");
}

void raceui_format_race_time(uint32_t ms, char *out, size_t size)
{
    if (!out || size == 0)
        return;
    if (ms == RACEUI_NO_TIME) {
        snprintf(out, size, "\x7f\x7f'\x7f\x7f.\x7f\x7f\x7f");
        return;
    }
    // 3725042 ms splits into 1, 2, 5 and 42 and prints "1:02'05.042"; 65432 ms has no hours and
    // prints "1'05.432".
    unsigned h = ms / 3600000u, m = (ms / 60000u) % 60u, s = (ms / 1000u) % 60u, t = ms % 1000u;
    if (h > 0)
        snprintf(out, size, "%u:%02u'%02u.%03u", h, m, s, t);
    else
        snprintf(out, size, "%u'%02u.%03u", m, s, t);
}
