/*
 * options.h: the program's own option system: the options store (the
 * text table of options.ini), the front end's part of the settings record
 * with its start-up loading and its writing back into the store, the 61
 * option rows through which every option page changes an option, the
 * built-in and personal presets, the sense-of-speed level the race shares
 * and the settings parity self-test.
 *
 * SDL-free: builds for Linux and Windows. Pushing options to the video
 * layer and the renderer, the in-game options screen and the menus' mouse
 * input are frontend/options/screen.
 *
 * Main thread only. Results are 1 success / 0 failure.
 */
#ifndef KIVO_FRONTEND_OPTIONS_H
#define KIVO_FRONTEND_OPTIONS_H

#include <stddef.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>

#include "platform/app/config/app_settings.h"

typedef struct UiWidget UiWidget;

/* ------------------------------------------------------------------ */
/* Options store                                                        */

enum {
    OPTIONS_ENTRY_MAX = 128,
    OPTIONS_KEY_BYTES = 64,
    OPTIONS_VALUE_BYTES = 256,
    OPTIONS_PATH_BYTES = 1024,
    OPTIONS_PRESET_BYTES = 64,
    OPTIONS_MESSAGE_BYTES = 128
};

typedef struct OptionsEntry {
    char key[OPTIONS_KEY_BYTES];
    char value[OPTIONS_VALUE_BYTES];
} OptionsEntry;

/* options.ini in memory: the entries in insertion order, whether the
 * settings still equal the named preset, the file it is saved to (empty:
 * saving writes nothing) and the preset's name. */
typedef struct OptionsStore {
    OptionsEntry entries[OPTIONS_ENTRY_MAX];
    int32_t count;
    int32_t modified;
    char path[OPTIONS_PATH_BYTES];
    char preset[OPTIONS_PRESET_BYTES];
} OptionsStore;

/* Empties the store: no entries, no path, preset "Enhanced", modified 0. */
void options_store_clear(OptionsStore *store);
/* Clears the store, keeps `path` and reads it (or, when it cannot be
 * opened, `legacy_path`, which is then written to `path` at once). 1 also
 * when neither file exists; 0 on a read error or a failed migration. */
int options_load(OptionsStore *store, const char *path, const char *legacy_path);
/* The whole store to its path through a temporary file and an atomic
 * replace; 1 also without a path (nothing written). */
int options_save(const OptionsStore *store);
const char *options_get(const OptionsStore *store, const char *key, const char *fallback);
/* The stored number when the whole text is a decimal integer within
 * min..max, else `fallback`. */
int32_t options_get_int(const OptionsStore *store, const char *key, int32_t fallback, int32_t min, int32_t max);
/* 0 and nothing changed for a bad key or value or a full store; a new or
 * changed value sets the modified flag. */
int options_set(OptionsStore *store, const char *key, const char *value);
/* The path of "--config-file", or null when its file name is exactly
 * "video.ini" (the default settings files are meant then). */
const char *options_config_path(const char *path);
/* A file by UTF-8 path (strictly converted, at most 2,048 UTF-16 units). */
FILE *options_open_file(const char *path, const char *mode);

/* 1 when `text` is a whole decimal integer (blanks before it, a sign)
 * that fits 32 bits. */
int options_parse_int(const char *text, int32_t *out);

/* ------------------------------------------------------------------ */
/* The front end's part of the settings record                          */

enum { OPTIONS_WIDGET_SLOTS = 70, OPTIONS_ROW_SLOTS = 72, OPTIONS_SCREEN_PAGES = 7 };

/* The in-game options screen's state (frontend/options/screen). */
typedef struct OptionsScreenState {
    MenuHost *host;
    UiWidget *root;
    UiWidget *widgets[OPTIONS_WIDGET_SLOTS]; /* option menus by slot; 64 the Field Size row, 65 its label, 66..69 its bars */
    int32_t speed_open;                      /* Sense of Speed shows its switches */
    UiWidget *rows[OPTIONS_ROW_SLOTS];       /* the row containers by slot */
    int32_t page;
    int32_t last_scrolled;                   /* the slot of the row last scrolled into view, -1 none */
    /* built parts of the pane */
    UiWidget *pane, *scroll, *space, *buttons, *load_preset, *save_preset, *body, *bg, *title;
    float pane_centre;
    float field_label_scale; /* the Field Size label's own text scale, before fitting */
    int32_t option_root_page, screen_page;
} OptionsScreenState;

/* Hung on AppSettings.frontend. */
typedef struct OptionsFrontend {
    AppOptionFields snapshot;     /* the applied snapshot: the options screen's working copy */
    OptionsStore store;
    int32_t applied_preset;       /* -1, or 0..3 while a built-in preset is applied */
    char personal_name[OPTIONS_PRESET_BYTES]; /* "" when not based on a personal preset */
    int32_t personal_modified;
    int32_t use_files;            /* options.ini is read and saved */
    OptionsScreenState screen;
    char settings_path[OPTIONS_PATH_BYTES];
    char message[OPTIONS_MESSAGE_BYTES]; /* the last settings message, "" none */
} OptionsFrontend;

/* The record's front-end part, null for a null record or one without. */
OptionsFrontend *options_frontend(AppSettings *settings);

/* Clears and fills the record (its front-end part attached when it has
 * none) and publishes it; with `use_files` 0 the pre-load values hold. */
void options_load_settings(AppSettings *settings, int use_files, const char *path);
/* Every option field into the store, then saved (when files are used);
 * a failed save leaves "Preferences applied; could not save settings."
 * in the message buffer. */
void options_store_settings(AppSettings *settings);
void options_set_renderer(AppSettings *settings, int renderer);
/* Chat presence from the record's switch and the store's application id;
 * the configuration's answer (1 without a chat presence). */
int options_configure_presence(AppSettings *settings);

/* The master rules: the lighting master sets car shadows, material
 * shading, HDR, ambient occlusion and shadow maps, the daylight master
 * night sky, solar cycle and hour; both switch sun rays off. */
void options_derive_lighting(AppOptionFields *fields, int on);
void options_derive_daylight(AppOptionFields *fields, int on);

/* Readers of the published record (0 without one). */
int options_skip_intro(void);
int options_speed_fov(void);
int options_speed_fov_degrees(void);
int options_speed_cam_lag(void);
int options_speed_shake(void);
int options_speed_wind(void);
int options_speed_road_roar(void);
/* KIVO_ASSIST_LINE when set, else tweaks.assist_line. */
int options_assist_line(void);
/* -1 for the course's own time, else the hour 0..23. */
int options_solar_hour(const AppSettings *settings);

/* The sense-of-speed level, advanced once a race frame (the video layer's
 * push is options_update_speed_level, frontend/options/screen); the new
 * level. */
float options_advance_speed_level(float kmh, float frame_seconds);
float options_speed_level(void);

/* ------------------------------------------------------------------ */
/* Option rows                                                          */

enum {
    OPTIONS_ROW_COUNT = 61,
    OPTIONS_ROW_PRESET = 18,
    OPTIONS_ROW_SPEED = 45,
    OPTIONS_ROW_FIELD_SIZE = 59,
    OPTIONS_TWEAKS_FIRST = 45,
    OPTIONS_TWEAKS_COUNT = 15,
    OPTIONS_FIELD_MIN = 6,
    OPTIONS_FIELD_MAX = 100
};

typedef struct OptionRow {
    const char *category;
    const char *label;
    const char *hint;
    int32_t choice_count;
    const char *const *choices;
} OptionRow;

void options_rows_init(void);
const OptionRow *options_row(int32_t row);
int32_t options_row_count(void);
int32_t options_row_get(const AppSettings *settings, int32_t row);
/* Applies a choice (the index wrapped into the row's choices); the
 * presence configuration's answer for most rows. */
int options_row_set(AppSettings *settings, int32_t row, int32_t index);
int options_row_is_field_size(int32_t row);
int32_t options_tweaks_first_row(void);
int32_t options_tweaks_row_count(void);
int options_row_in_speed_group(int32_t row);
int options_field_size_experimental(int32_t field_size);

/* The choice lists of the values rows step through. */
extern const int32_t options_fov_steps[12];
extern const int32_t options_blur_steps[10];
extern const int32_t options_frame_limits[9];
extern const int32_t options_resolutions[6][2];
/* The index of the largest step not above `value` (0 below the first). */
int32_t options_step_index(const int32_t *steps, int32_t count, int32_t value);
/* The index of (width, height) in the resolution list, -1 when not in it. */
int32_t options_resolution_index(int32_t width, int32_t height);

/* ------------------------------------------------------------------ */
/* Presets                                                              */

enum { OPTIONS_PRESET_CLASSIC = 0, OPTIONS_PRESET_ENHANCED, OPTIONS_PRESET_PERFORMANCE, OPTIONS_PRESET_TOASTER,
       OPTIONS_PRESET_MODIFIED };

/* "Classic", "Enhanced", "Performance", "Toaster"; null out of range. */
const char *options_preset_name(int32_t index);
/* The built-in preset's values into any option-field block. */
void options_fill_preset(AppOptionFields *fields, int32_t index);
/* Row 18: a built-in preset applied (index 0..3; the presence
 * configuration's answer) or the settings marked "Modified" (4; 0). */
int options_choose_preset(AppSettings *settings, int32_t index);

int preset_name_valid(const char *name);
int preset_value_valid(const char *key, const char *value);
FILE *preset_open_file(const char *path, const char *mode);
int preset_write(const OptionsStore *store, const char *path, const char *name, char *message, size_t size);
int preset_read(OptionsStore *out, const char *path, char *message, size_t size);
int preset_export(AppSettings *settings, const char *path, const char *name, int from_snapshot);
int preset_apply_file(AppSettings *settings, const char *path, int into_snapshot);
/* The file dialog (KIVO_TEST_PRESET_PATH with a hidden window in its
 * place), then the export or the import. */
int preset_choose_file(AppSettings *settings, int do_export, int snapshot);

/* ------------------------------------------------------------------ */
/* Settings parity                                                      */

/* Prints the open and the closed Tweaks listings; 1 when both are
 * complete and in order (0 without a settings record). */
int studio_settings_parity(void);

/* Appends one line, "YYYY-MM-DD hh:mm:ss message" in local time (the
 * message alone when the time cannot be had), to the named log file in
 * the user root (wizard.log, presence.log, guide.log); a file over 64 KiB
 * is emptied first. The message is cut to 511 bytes; nothing is written
 * without a user root. */
void options_log_line(const char *file_name, const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
void options_log_line_v(const char *file_name, const char *format, va_list args);

#endif
