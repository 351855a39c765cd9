/*
 * options_local.h: what the files of the option system share: a growable
 * text buffer, the option fields by key with their ranges, and the record
 * helpers the rows, presets and the settings writer use.
 */
#ifndef KIVO_FRONTEND_OPTIONS_LOCAL_H
#define KIVO_FRONTEND_OPTIONS_LOCAL_H

#include "frontend/options/options.h"

#include <stddef.h>

#if defined(__GNUC__)
#define OPTIONS_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define OPTIONS_PRINTF(f, a)
#endif

/* --- text buffer --- */

typedef struct OptionsText {
    char *bytes;
    size_t length, capacity;
} OptionsText;

/* Appends formatted text; 0 when memory ran out (the text stays valid). */
int options_text_printf(OptionsText *text, const char *format, ...) OPTIONS_PRINTF(2, 3);

/* A decimal integer as "%d" reads one: blanks, a sign, digits, what
 * follows left to the caller (`*end`, may be null); 0 when there is none
 * or it does not fit 32 bits. */
int options_scan_int(const char *text, int32_t *out, const char **end);

/* A file by UTF-8 path of at most `max_units` UTF-16 units, strictly
 * converted; null for any other path. */
FILE *options_open_bounded(const char *path, const char *mode, int max_units);

/* --- option fields --- */

/* One option field of AppOptionFields: its options.ini key, its place in
 * the block and its accepted range. */
typedef struct OptionsField {
    const char *key;
    size_t offset;
    int32_t min, max;
} OptionsField;

enum { OPTIONS_FIELD_COUNT = 58 };
extern const OptionsField options_fields[OPTIONS_FIELD_COUNT];

/* The field of that key, null when no field has it. */
const OptionsField *options_field_by_key(const char *key);
static inline int32_t *options_field_value(AppOptionFields *fields, const OptionsField *field)
{
    return (int32_t *)((char *)fields + field->offset);
}

/* The store's and bookkeeping's record; `settings` must have one. */
static inline OptionsFrontend *options_front_of(AppSettings *settings)
{
    return (OptionsFrontend *)settings->frontend;
}

/* The video fields of a settings file (size, window mode, sync, pacing,
 * upscaling, the 2D filter and the renderer), read once more line by
 * line over the loaded record; a line that does not fit a field's range
 * leaves it as it was. */
void options_read_video_fields(AppOptionFields *fields, const char *path);
/* One such line (without its line end). */
void options_read_video_line(AppOptionFields *fields, const char *line);

/* Copies text into a fixed buffer, cut to its size. */
void options_copy_text(char *out, size_t size, const char *text);

/* The store's audio switches: custom music (default 0), jukebox folders
 * and groups (default 1 unless the preset is "Classic"). */
int options_store_custom_music(const OptionsStore *store);
int options_store_jukebox_flag(const OptionsStore *store, const char *key);

#endif
