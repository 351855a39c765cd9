/*
 * settings_text.cpp: lines, numbers and text buffers of the settings
 * files. Every number in them comes from a file the player may edit, so
 * each is read with an overflow check: one that does not fit 32 bits
 * counts as absent.
 */
#include "platform/app/config/app_config_local.h"

#include "platform/host/host.h"

#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

// Null and empty paths fail. `extra_units` reserves room for text a caller will add to the path,
// such as the temporary suffix in settings_text_write.
int settings_path_fits(const char *path, size_t extra_units)
{
    if (!path || !path[0])
        return 0;
    /* UTF-16 units: one per sequence, two for the four-byte ones */
    size_t units = 0;
    for (const unsigned char *p = (const unsigned char *)path; *p; p++) {
        // UTF-8 continuation bytes (10xxxxxx) add nothing: C3 A9 counts one unit, while F0 9F 98
        // 80 counts two, a surrogate pair.
        if ((*p & 0xC0) != 0x80)
            units++;
        if (*p >= 0xF0)
            units++;
    }
    return units + extra_units < SETTINGS_PATH_UNITS;
}

// Returns 1 for a line, 0 at the end of the file and -1 on a read error. An overlong line is still
// consumed to its end, so the next call starts on a fresh line.
int settings_read_line(FILE *file, char *buffer, size_t capacity, SettingsLine *line)
{
    line->text = buffer;
    line->length = 0;
    line->ended = 0;
    line->fits = 1;
    size_t kept = 0, total = 0;
    int c;
    while ((c = getc(file)) != EOF) {
        if (c == '\n') {
            line->ended = 1;
            break;
        }
        if (kept + 1 < capacity)
            buffer[kept++] = (char)c;
        total++;
    }
    buffer[kept] = 0;
    line->length = kept;
    // The line end and terminator count too: with capacity 8, six characters and '\n' fit (6+1+1),
    // seven do not, although all seven were kept.
    line->fits = total + (size_t)line->ended + 1 <= capacity;
    if (c == EOF && ferror(file))
        return -1;
    // An empty line counts through `ended`, a last line without '\n' through `total`.
    return line->ended || total > 0;
}

// Cuts one trailing carriage return in place but leaves `length` as it was.
const char *settings_line_text(SettingsLine *line)
{
    size_t n = strlen(line->text);
    if (n > 0 && line->text[n - 1] == '\r')
        line->text[n - 1] = 0;
    return line->text;
}

int settings_is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

/* Sign and digits at `p` (no blanks); 0 without a digit or on overflow. */
static int settings_digits(const char *p, int32_t *out, const char **end)
{
    int negative = 0;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    if (*p < '0' || *p > '9')
        return 0;
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        value = value * 10 + (*p - '0');
        // A minus sign raises the limit by one, so -2147483648 is accepted and 2147483648 is not.
        // Testing after each digit keeps the 64-bit value from overflowing.
        if (value > (int64_t)INT32_MAX + negative)
            return 0;
    }
    *out = (int32_t)(negative ? -value : value);
    if (end)
        *end = p;
    return 1;
}

// Text after the number is allowed: "12abc" gives 12, with `end` at "abc".
int settings_scan_int(const char *text, int32_t *out, const char **end)
{
    while (settings_is_blank(*text))
        text++;
    return settings_digits(text, out, end);
}

int settings_full_int(const char *text, int32_t *out)
{
    const char *end = nullptr;
    int32_t value;
    if (!settings_digits(text, &value, &end) || *end != 0)
        return 0;
    *out = value;
    return 1;
}

// Needs exactly `count` numbers, separated by single commas without blanks. With count 2 and max
// 128, "5,300" fails in the first pass and `out` stays untouched.
int settings_parse_int_list(const char *text, int32_t *out, int count, int32_t min, int32_t max)
{
    if (!text || !out || count < 1)
        return 0;
    /* checked whole before anything is written */
    for (int pass = 0; pass < 2; pass++) {
        const char *p = text;
        for (int i = 0; i < count; i++) {
            int32_t value;
            if (i > 0 && *p++ != ',')
                return 0;
            if (!settings_digits(p, &value, &p) || value < min || value > max)
                return 0;
            if (pass == 1)
                out[i] = value;
        }
        if (*p != 0)
            return 0;
    }
    return 1;
}

// A failure sticks: later appends do nothing and settings_text_write refuses the buffer, so
// callers need not check each append.
void settings_text_append(SettingsText *text, const void *bytes, size_t length)
{
    if (text->failed)
        return;
    if (text->length + length + 1 > text->capacity) {
        size_t capacity = text->capacity ? text->capacity : 1024;
        while (capacity < text->length + length + 1)
            capacity *= 2;
        // The old pointer is kept until realloc succeeds, so settings_text_free can still release
        // it.
        char *grown = (char *)realloc(text->bytes, capacity);
        if (!grown) {
            text->failed = 1;
            return;
        }
        text->bytes = grown;
        text->capacity = capacity;
    }
    memcpy(text->bytes + text->length, bytes, length);
    text->length += length;
    text->bytes[text->length] = 0;
}

void settings_text_printf(SettingsText *text, const char *format, ...)
{
    char line[1200];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // Output that would be cut short fails the whole text.
    if (n < 0 || (size_t)n >= sizeof line) {
        text->failed = 1;
        return;
    }
    settings_text_append(text, line, (size_t)n);
}

void settings_text_free(SettingsText *text)
{
    free(text->bytes);
    *text = SettingsText{};
}

int settings_text_write(const SettingsText *text, const char *path)
{
    if (text->failed || !settings_path_fits(path, SETTINGS_TEMP_SUFFIX))
        return 0;
    return plat_write_file(path, text->bytes ? text->bytes : "", text->length);
}
