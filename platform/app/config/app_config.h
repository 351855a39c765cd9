/*
 * app_config.h: the program's small settings files and start-up services
 * that need no window: video.ini with its game-options companion,
 * launcher.ini, the disc image check, the start-up log, the user folder
 * with the adoption of earlier saves, the window-geometry rules over plain
 * rectangles, the disc-image dialog and two clocks for benchmarks.
 *
 * The settings record (app_settings.h), the command line with the first
 * project and page (app_command_line.h) and the tables through which this
 * layer reaches the subsystems above it (app_hooks.h) are part of it.
 *
 * SDL-free: builds for Linux and Windows. Main thread only. Results are
 * 1 success / 0 failure.
 */
#ifndef KIVO_PLATFORM_APP_APP_CONFIG_H
#define KIVO_PLATFORM_APP_APP_CONFIG_H

#include <stddef.h>
#include <stdint.h>

#include "adhoc/adhoc.h"
#include "platform/app/config/app_automation.h"
#include "platform/app/config/app_command_line.h"
#include "platform/app/config/app_hooks.h"
#include "platform/app/config/app_settings.h"

#if defined(__GNUC__)
#define APP_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define APP_PRINTF(f, a)
#endif

/* ------------------------------------------------------------------ */
/* video.ini and the game-options file                                 */

enum {
    SETTINGS_VOLUME_COUNT = 7,
    SETTINGS_PAD_BUTTONS = 16,
    SETTINGS_PAD_ANALOG = 6,
    /* bits of settings_write_video_ini's `parts` */
    SETTINGS_PART_VIDEO = 1,
    SETTINGS_PART_VOLUMES = 2,
    SETTINGS_PART_PAD_1P = 4,
    SETTINGS_PART_PAD_2P = 8
};

/* One player's pad map: the game's pad-mapping entries, -1 unassigned. */
typedef struct VideoIniPad {
    int32_t buttons[SETTINGS_PAD_BUTTONS]; /* each -1..17 */
    int32_t analog[SETTINGS_PAD_ANALOG];   /* each -2..17 */
} VideoIniPad;

/* video.ini with its companion "<video.ini>.game_options" (59 integers). */
typedef struct VideoIniSettings {
    int32_t width;          /* 640..7680 */
    int32_t height;         /* 480..4320 */
    int32_t fullscreen;     /* 0..1 */
    int32_t vsync;          /* 0..1 */
    int32_t upscaling;      /* 0..4 */
    int32_t ui_filter;      /* 0..2 */
    int32_t text_sharpness; /* 0..100 */
    int32_t aspect_ratio;   /* 0..1, 1 = 16:9 */
    /* menu, menu effects, race, race effects, replay, replay effects,
     * slide show; each 0..128 */
    int32_t volumes[SETTINGS_VOLUME_COUNT];
    VideoIniPad pads[2]; /* player 1, player 2 */
} VideoIniSettings;

void settings_video_defaults(VideoIniSettings *settings);
/* Both files over the defaults (bad lines are ignored), then the loaded
 * profile of `save_folder` overrides volumes and pads. Always 1. */
int settings_read_video_ini(VideoIniSettings *settings, const char *path, const char *save_folder);
/* `parts` (1..15) chooses what is written; everything is validated
 * before any file is touched. 1 when everything asked for was written
 * (and, for the game options, merged into a loaded profile). */
int settings_write_video_ini(const VideoIniSettings *settings, const char *path, const char *save_folder,
                             int parts);

/* 1 when `text` is exactly `count` decimal integers separated by single
 * commas, each within min..max, with nothing after the last; `out` is
 * written only then. */
int settings_parse_int_list(const char *text, int32_t *out, int count, int32_t min, int32_t max);

/* ------------------------------------------------------------------ */
/* launcher.ini                                                        */

typedef struct LauncherConfig {
    char disc[1024];  /* disc image path */
    char saves[1024]; /* saves folder */
    char path[1024];  /* launcher.ini itself, set by the reader */
    char api[16];     /* graphics API name */
    char car[48];
    int32_t color;
    int32_t show;     /* 0 or 1, default 1 */
    int32_t theme;    /* 0 or 1 */
    int32_t mood;     /* 0..63 */
    char scene[32];
} LauncherConfig;

/* 1 when the file was absent or read completely; 0 when the path is bad
 * or the file was rejected (disc, saves, API, car and colour cleared,
 * show 1). */
int settings_read_launcher_ini(LauncherConfig *config, const char *path);
/* 1 when launcher.ini (the record's own path) was replaced. */
int settings_write_launcher_ini(const LauncherConfig *config);

/* ------------------------------------------------------------------ */
/* Disc image check and start-up log                                   */

/* 1 when the image is the supported disc. Either way one message (cut to
 * `size`) is written into `message`. */
int app_check_disc(const char *image_path, char *message, size_t size);

/* Appends one line to "startup.log" in the user root, starting the file
 * afresh once it has grown past 64 KiB. Nothing without a user root. */
void app_log_startup(const char *format, ...) APP_PRINTF(1, 2);

/* ------------------------------------------------------------------ */
/* User folder                                                          */

/* The user root: formed from the per-user data folder (printing "player
 * data: no user folder location ..." when there is none), created with
 * the one-time copy of the former product's folder, and its "mods" folder
 * made. 1 with the root (trailing separator) in `root`; 0 and "" without
 * a location. A folder that cannot be made is reported and start-up goes
 * on. */
int app_prepare_user_root(char *root, size_t size);
/* Moves the "saves" folder of the earlier products ("Pendra8", then
 * "OpenVX8", formed like the root and never created) into the root when
 * it has none, then makes the root's "saves" folder if still missing. */
void app_adopt_earlier_saves(const char *root);
/* The folder of higher-resolution replacement images: KIVO_UI_HD unless
 * it is "0" (none); without it the product's "ui_hd" folder under the
 * per-user data folder, or the former product's when only that exists.
 * "" for none. */
void app_choose_ui_hd_folder(char *out, size_t size);

/* ------------------------------------------------------------------ */
/* Window geometry over rectangles                                     */

typedef struct AppRect {
    int32_t x, y, w, h;
} AppRect;

/* A window's place as restored or tracked. */
typedef struct AppWindowGeometry {
    int32_t x, y, width, height;
    int32_t position_valid; /* x and y are a remembered position */
    int32_t maximized, fullscreen;
} AppWindowGeometry;

/* The window keys as read from the options store. */
typedef struct AppStoredGeometry {
    int32_t width, height; /* 0 when absent or not numeric */
    int32_t x, y;
    int32_t has_x, has_y;
    int32_t maximized;
    int32_t fullscreen;
} AppStoredGeometry;

/* Reads the six "window.*" keys; fullscreen falls back to the given
 * value. */
void app_read_stored_geometry(AppStoredGeometry *stored, int32_t fullscreen_fallback);

/* Where the stored window goes on these displays: kept and fitted into
 * the display that shows most of it, centred on display 0 when it has no
 * position, or 960 x 720 centred there when it is too small or off every
 * display. `usable[i]` is display i's usable area, `usable_ok[i]` whether
 * it could be read. */
void app_fit_window(const AppStoredGeometry *stored, const AppRect *usable, const int *usable_ok, int count,
                    AppWindowGeometry *out);

/* The window as the tracker sees it in one frame. */
typedef struct AppWindowSample {
    int32_t maximized, fullscreen; /* window flags */
    int32_t x, y, w, h;            /* read only when neither flag is set */
} AppWindowSample;

/* The tracker's last known values become `geometry` with nothing
 * pending. */
void app_geometry_reset_tracker(const AppWindowGeometry *geometry);
/* Notes changes of the window; with changes pending and `force` set, or
 * half a second after the last change, writes the six keys into the
 * store (its modified flag kept as it was) and saves it. 1 when it
 * saved. */
int app_geometry_track(const AppWindowSample *sample, uint64_t now_ns, int force);

/* ------------------------------------------------------------------ */
/* File dialogs and clocks                                              */

/* What a file dialog asks for. */
typedef struct AppFileDialog {
    int32_t save;                  /* a save dialog that asks before replacing; else existing files only */
    const char *title;
    const char *filter_name;       /* "Kivo Engine preset" */
    const char *pattern;           /* "*.kivopreset" */
    const char *default_extension; /* without the dot, added to a typed name without one; null none */
    const char *folder;            /* where it starts, null or "": the host's choice */
    const char *file_name;         /* the name field's first text, null or "" none */
} AppFileDialog;

/* The host's file dialog: the Windows common dialog owned by the program's
 * window; elsewhere the desktop's chooser program (zenity, else kdialog),
 * run with an argument vector. 1 with the chosen UTF-8 path in `out`, 0
 * when cancelled (or the path does not fit), -1 when the host has no
 * dialog to show. The program waits while it is open. */
int app_choose_file(const AppFileDialog *dialog, char *out, size_t size);
/* The window that owns the dialogs (a native window handle; null none). */
void app_set_dialog_owner(void *native_window);

/* The disc image through app_choose_file; 1 with the chosen path in
 * `buffer`, 0 when cancelled or where the host has no dialog (the caller
 * then takes a typed path). */
int app_choose_disc_image(char *buffer, size_t size);

/* User plus kernel CPU time of the process in seconds, 0 when unknown. */
double app_process_cpu_seconds(void);
/* The high-resolution counter in seconds, 0 when it has no frequency. */
double app_bench_clock_seconds(void);

#endif
