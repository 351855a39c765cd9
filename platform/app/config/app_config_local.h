/*
 * app_config_local.h: what the settings readers and writers share: a
 * line reader over a C stream, decimal numbers with overflow checks, a
 * growable text buffer and the path bound of the settings files.
 */
#ifndef KIVO_PLATFORM_APP_APP_CONFIG_LOCAL_H
#define KIVO_PLATFORM_APP_APP_CONFIG_LOCAL_H

#include "platform/app/config/app_config.h"

#include <stdio.h>

/* The longest settings path, in UTF-16 units with its terminator, that
 * opens; a written file's temporary sibling must fit it too. */
enum { SETTINGS_PATH_UNITS = 1024 };
/* Length of the temporary sibling's suffix ".tmp". */
enum { SETTINGS_TEMP_SUFFIX = 4 };

/* 1 when `path` is non-empty and, with `extra_units` more, fits
 * SETTINGS_PATH_UNITS. Validity of the UTF-8 is left to the host layer,
 * which refuses malformed paths. */
int settings_path_fits(const char *path, size_t extra_units);

/* --- lines --- */

typedef struct SettingsLine {
    char *text;    /* the kept bytes, NUL-terminated (they may hold NULs themselves) */
    size_t length; /* kept bytes, line end excluded */
    int ended;     /* it ended in '\n' */
    /* length plus the line end fits a read buffer of the given capacity
     * with its terminator; a longer line keeps capacity - 1 bytes and
     * the rest up to its line end is skipped */
    int fits;
} SettingsLine;

/* The next line of `file` into `buffer`: 1 with a line, 0 at the end of
 * the file, -1 on a read error. */
int settings_read_line(FILE *file, char *buffer, size_t capacity, SettingsLine *line);
/* The line as a C string without a carriage return before its end (a
 * text written on Windows). */
const char *settings_line_text(SettingsLine *line);

/* --- numbers --- */

/* the blanks that "%d" and "%s" skip */
int settings_is_blank(char c);

/* Reads a decimal integer as "%d" does: blanks skipped, an optional
 * sign, digits; what follows is left to the caller (`*end`, may be
 * null). 0 when there is no number or it does not fit 32 bits. */
int settings_scan_int(const char *text, int32_t *out, const char **end);
/* 1 when the whole text is one decimal integer (optional sign) that fits
 * 32 bits. */
int settings_full_int(const char *text, int32_t *out);

/* --- text buffer --- */

typedef struct SettingsText {
    char *bytes;
    size_t length, capacity;
    int failed; /* an allocation failed; the text is incomplete */
} SettingsText;

void settings_text_append(SettingsText *text, const void *bytes, size_t length);
void settings_text_printf(SettingsText *text, const char *format, ...) APP_PRINTF(2, 3);
void settings_text_free(SettingsText *text);
/* Replaces `path` atomically with the text; 0 (and no file) when the text
 * is incomplete or the write fails. */
int settings_text_write(const SettingsText *text, const char *path);

/* --- video.ini and the game options (settings_video.cpp) --- */

enum {
    SETTINGS_VIDEO_KEYS = 8,
    SETTINGS_VOLUME_DEFAULT = 120,
    SETTINGS_VOLUME_MAX = 128,
    SETTINGS_PAD_BUTTON_MIN = -1,
    SETTINGS_PAD_ANALOG_MIN = -2,
    SETTINGS_PAD_MAX = 17,
    /* a game-options key with its terminator */
    SETTINGS_KEY_BYTES = 64,
    /* read buffer of the line-based files; a line and its line end must
     * fit it with a terminator */
    SETTINGS_LINE_BUFFER = 1024,
    /* buffers of derived paths; the path bound above cuts them anyway */
    SETTINGS_PATH_BYTES = 4200
};

typedef struct SettingsVideoKey {
    const char *name;
    size_t offset; /* of the int32 field in VideoIniSettings */
    int32_t min, max;
} SettingsVideoKey;

/* video.ini's keys in file order */
extern const SettingsVideoKey settings_video_keys[SETTINGS_VIDEO_KEYS];
/* the game-options keys of the seven volumes in field order */
extern const char *const settings_volume_keys[SETTINGS_VOLUME_COUNT];
/* [player][0 buttons, 1 analog] */
extern const char *const settings_pad_keys[2][2];

/* as strchr does, a const record gives a pointer its caller only reads */
int32_t *settings_video_field(const VideoIniSettings *settings, const SettingsVideoKey *key);
/* index of a volume key, -1 for none */
int settings_volume_index(const char *key);
/* 1 for a pad key, with its player and whether it is the analog list */
int settings_pad_key_index(const char *key, int *player, int *analog);
/* one pad list with its entry count and lowest value (the highest is
 * SETTINGS_PAD_MAX) */
int32_t *settings_pad_values(const VideoIniSettings *settings, int player, int analog, int *count, int32_t *min);
/* One pad list of a player. */
typedef struct SettingsPadList {
    const char *key;
    int32_t *values; /* into the record, as settings_pad_values */
    int count;
    int32_t min;
} SettingsPadList;

/* The pad lists of the players that `parts` chooses (SETTINGS_PART_PAD_*),
 * in file order: per player, buttons then analog. Returns their number. */
int settings_pad_lists(const VideoIniSettings *settings, int parts, SettingsPadList lists[4]);
/* The first blank-separated word of a game-options line (1 to 63 bytes)
 * into `key`, what follows it in `*rest` (may be null); 0 without one. */
int settings_line_key(const char *line, char key[SETTINGS_KEY_BYTES], const char **rest);
/* "<video.ini>.game_options"; 0 when it does not fit */
int settings_game_options_path(char *out, size_t size, const char *video_path);

/* The save state for one call on `save_folder`: 1 when a profile is
 * loaded there, 0 when none is, -1 when the state is open on another
 * folder or with saving off (left alone). A closed state is opened for the
 * call; `*opened` says so, and settings_profile_end then resets it. */
int settings_profile_begin(const char *save_folder, int *opened);
void settings_profile_end(int opened);
/* equal folder paths, trailing separators aside */
int settings_same_folder(const char *a, const char *b);

#endif
