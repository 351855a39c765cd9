/*
 * app_config.h: the program's small settings files and start-up services
 * that need no window: video.ini with its game-options companion,
 * launcher.ini, the disc image check, the start-up log, the window-geometry
 * rules over plain rectangles, the disc-image dialog and two clocks for
 * benchmarks.
 *
 * It also owns the tables through which this layer reaches the subsystems
 * above it (the game state and the front end's options store): each owner
 * registers its table at start-up; until then every member gives its
 * nothing-answer (no save state, no profile, an empty store that saves
 * nothing).
 *
 * SDL-free: builds for Linux and Windows. Main thread only. Results are
 * 1 success / 0 failure.
 */
#ifndef KIVO_PLATFORM_APP_APP_CONFIG_H
#define KIVO_PLATFORM_APP_APP_CONFIG_H

#include <stddef.h>
#include <stdint.h>

#include "adhoc/adhoc.h"

#if defined(__GNUC__)
#define APP_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define APP_PRINTF(f, a)
#endif

/* ------------------------------------------------------------------ */
/* Services of the game state                                          */

/* Registered by the game state. A null member answers: the state is
 * closed (0), no save folder (""), no profile loaded (0), the fallback
 * for option numbers, 0 for option arrays, pulls and writes; opening and
 * resetting do nothing. */
typedef struct AppGameHooks {
    void *user;
    int (*is_open)(void *user);                           /* open, also with saving off */
    const char *(*save_folder)(void *user);               /* "" when saving is off or closed */
    void (*save_startup)(void *user, const char *folder); /* open the folder, load the active slot */
    int (*current_slot)(void *user);                      /* loaded profile 1..8, 0 none */
    double (*option_number)(void *user, const char *key, double fallback);
    int (*option_ints)(void *user, const char *key, int32_t *out, int count); /* exactly count numbers */
    int (*pull_game)(void *user, AdhocContext *ctx, AdhocObject *game, int flags); /* merged into the profile */
    int (*write_now)(void *user);                         /* the loaded slot written */
    void (*reset)(void *user);                            /* frees the save state */
} AppGameHooks;

/* Copies the table; null restores the null defaults. */
void app_set_game_hooks(const AppGameHooks *hooks);

int app_save_is_open(void);
const char *app_save_folder(void);
void app_save_startup(const char *folder);
int app_save_current_slot(void);
double app_save_option_number(const char *key, double fallback);
int app_save_option_ints(const char *key, int32_t *out, int count);
int app_save_pull_game(AdhocContext *ctx, AdhocObject *game, int flags);
int app_save_write_now(void);
void app_save_reset(void);

/* ------------------------------------------------------------------ */
/* Services of the front end: the options store                        */

/* Registered by the front end with its options store as `user`. A null
 * member answers as an empty store that keeps and saves nothing: get
 * gives the fallback, set and save fail, the modified flag is 0. */
typedef struct AppFrontendHooks {
    void *user;
    const char *(*options_get)(void *user, const char *key, const char *fallback);
    int (*options_set)(void *user, const char *key, const char *value);
    int (*options_save)(void *user);              /* writes options.ini */
    int (*options_modified)(void *user);          /* the store's modified flag */
    void (*options_set_modified)(void *user, int flag);
} AppFrontendHooks;

void app_set_frontend_hooks(const AppFrontendHooks *hooks);

const char *app_options_get(const char *key, const char *fallback);
int app_options_set(const char *key, const char *value);
int app_options_save(void);
int app_options_modified(void);
void app_options_set_modified(int flag);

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
/* Disc dialog and clocks                                              */

/* The system's open-file dialog for the disc image; 1 with the chosen
 * UTF-8 path in `buffer`, 0 when cancelled or where the host has no such
 * dialog (the caller then takes a typed path). */
int app_choose_disc_image(char *buffer, size_t size);

/* User plus kernel CPU time of the process in seconds, 0 when unknown. */
double app_process_cpu_seconds(void);
/* The high-resolution counter in seconds, 0 when it has no frequency. */
double app_bench_clock_seconds(void);

#endif
