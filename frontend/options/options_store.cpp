/*
 * options_store.cpp: the options store, options.ini held as a flat table
 * of text keys and values. It keeps the keys, checks their form, tracks
 * whether the settings still match the named preset and writes the whole
 * table back atomically; what the keys mean is the settings record's.
 */
#include "frontend/options/options_local.h"

#include "platform/host/host.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

/* A line is read with a buffer of this size: 511 bytes at a time, the
 * rest of a longer line read as a further line. */
enum { OPTIONS_LINE_BYTES = 512 };
/* The longest path, in UTF-16 units, the wide file functions are given. */
enum { OPTIONS_PATH_UNITS = 2048 };

/* Keys an older settings file wrote without their group. */
static const char *const options_bare_keys[] = {"width",       "height",    "fullscreen",   "vsync",
                                                "upscaling",   "ui_filter", "text_sharpness", "aspect_ratio",
                                                "renderer",    "low_latency", "fps_limit"};

void options_store_clear(OptionsStore *store)
{
    memset(store, 0, sizeof *store);
    snprintf(store->preset, sizeof store->preset, "%s", "Enhanced");
}

static OptionsEntry *options_find(const OptionsStore *store, const char *key)
{
    for (int32_t i = 0; i < store->count; i++)
        if (strcmp(store->entries[i].key, key) == 0)
            return (OptionsEntry *)&store->entries[i];
    return nullptr;
}

const char *options_get(const OptionsStore *store, const char *key, const char *fallback)
{
    if (!store || !key)
        return fallback;
    const OptionsEntry *e = options_find(store, key);
    return e ? e->value : fallback;
}

int options_scan_int(const char *text, int32_t *out, const char **end)
{
    const char *p = text;
    while (isspace((unsigned char)*p))
        p++;
    int negative = *p == '-';
    if (*p == '+' || *p == '-')
        p++;
    if (!isdigit((unsigned char)*p))
        return 0;
    int64_t value = 0;
    for (; isdigit((unsigned char)*p); p++) {
        value = value * 10 + (*p - '0');
        /* past 32 bits the number is refused, however long it goes on */
        if (value > (int64_t)INT32_MAX + 1)
            return 0;
    }
    value = negative ? -value : value;
    if (value < INT32_MIN || value > INT32_MAX)
        return 0;
    *out = (int32_t)value;
    if (end)
        *end = p;
    return 1;
}

int options_parse_int(const char *text, int32_t *out)
{
    const char *end;
    int32_t value;
    if (!text || !options_scan_int(text, &value, &end) || *end)
        return 0;
    *out = value;
    return 1;
}

int32_t options_get_int(const OptionsStore *store, const char *key, int32_t fallback, int32_t min, int32_t max)
{
    int32_t value;
    if (!options_parse_int(options_get(store, key, ""), &value) || value < min || value > max)
        return fallback;
    return value;
}

int options_set(OptionsStore *store, const char *key, const char *value)
{
    if (!store || !key || !value)
        return 0;
    size_t key_length = strlen(key), value_length = strlen(value);
    if (key_length == 0 || key_length >= OPTIONS_KEY_BYTES || value_length >= OPTIONS_VALUE_BYTES ||
        strpbrk(key, "=\r\n") || strpbrk(value, "\r\n"))
        return 0;
    OptionsEntry *e = options_find(store, key);
    if (e && strcmp(e->value, value) == 0)
        return 1;
    if (!e) {
        if (store->count >= OPTIONS_ENTRY_MAX)
            return 0;
        e = &store->entries[store->count++];
        memcpy(e->key, key, key_length + 1);
    }
    memcpy(e->value, value, value_length + 1);
    store->modified = 1;
    return 1;
}

FILE *options_open_bounded(const char *path, const char *mode, int max_units)
{
    int units = path ? plat_utf16_units(path) : -1;
    if (units <= 0 || units > max_units || !mode)
        return nullptr;
    return plat_fopen(path, mode);
}

FILE *options_open_file(const char *path, const char *mode)
{
    return options_open_bounded(path, mode, OPTIONS_PATH_UNITS);
}

/* One line of the file (already cut at its line end). */
static void options_read_line(OptionsStore *store, char *line, int *modified)
{
    char *equals = strchr(line, '=');
    if (!equals)
        return;
    *equals = 0;
    const char *key = line, *value = equals + 1;
    if (strcmp(key, "preset") == 0) {
        snprintf(store->preset, sizeof store->preset, "%.63s", value);
        return;
    }
    if (strcmp(key, "modified") == 0) {
        *modified = strcmp(value, "1") == 0;
        return;
    }
    char renamed[OPTIONS_KEY_BYTES + 16];
    for (const char *bare : options_bare_keys)
        if (strcmp(key, bare) == 0) {
            snprintf(renamed, sizeof renamed, "graphics.%s", bare);
            key = renamed;
            break;
        }
    options_set(store, key, value);
}

/* Every line of an open file; 0 when the stream reported an error. */
static int options_read_lines(OptionsStore *store, FILE *file, int *modified)
{
    char line[OPTIONS_LINE_BYTES];
    while (fgets(line, sizeof line, file)) {
        line[strcspn(line, "\r\n")] = 0;
        options_read_line(store, line, modified);
    }
    return !ferror(file);
}

int options_load(OptionsStore *store, const char *path, const char *legacy_path)
{
    options_store_clear(store);
    if (!path)
        return 1;
    snprintf(store->path, sizeof store->path, "%s", path);
    if (!path[0])
        return 1;
    int migrated = 0;
    FILE *file = options_open_file(path, "rb");
    if (!file && legacy_path && legacy_path[0]) {
        file = options_open_file(legacy_path, "rb");
        migrated = file != nullptr;
    }
    if (!file)
        return 1;
    int modified = 0;
    int read_ok = options_read_lines(store, file, &modified);
    fclose(file);
    /* the flag of the file, not the one raised while its lines were set */
    store->modified = migrated ? 1 : modified;
    if (!read_ok)
        return 0;
    if (migrated && !options_save(store))
        return 0;
    return 1;
}

int options_save(const OptionsStore *store)
{
    if (!store)
        return 0;
    if (!store->path[0])
        return 1;
    int units = plat_utf16_units(store->path);
    if (units <= 0 || units > OPTIONS_PATH_UNITS)
        return 0;
    OptionsText text = {};
    int ok = options_text_printf(&text, "preset=%s\nmodified=%d\n", store->preset, store->modified ? 1 : 0);
    for (int32_t i = 0; ok && i < store->count; i++)
        ok = options_text_printf(&text, "%s=%s\n", store->entries[i].key, store->entries[i].value);
    ok = ok && plat_write_file(store->path, text.bytes, text.length);
    free(text.bytes);
    return ok;
}

const char *options_config_path(const char *path)
{
    if (!path || !path[0])
        return path;
    const char *name = path;
    for (const char *p = path; *p; p++)
        if (*p == '/' || *p == '\\')
            name = p + 1;
    return strcmp(name, "video.ini") == 0 ? nullptr : path;
}
