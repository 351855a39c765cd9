/*
 * app.h: the program's start-up, its shutdown and what start-up publishes
 * for the rest of the run (the settings, the disc image path, the game
 * volume, the race context, the showroom, Photo Outing, the dialog
 * project and the menus' front-end state), the loading pump of slow
 * loaders, and the services on the window: the studio window's geometry
 * and screenshots.
 *
 * The settings files, the command line, the disc check, the start-up log
 * and the tables to the subsystems above are in
 * platform/app/config/app_config.h, which this header includes.
 */
#ifndef KIVO_PLATFORM_APP_APP_H
#define KIVO_PLATFORM_APP_APP_H

#include "platform/app/config/app_config.h"
#include "platform/video.h"
#include "platform/app/app_loop.h"

/* ------------------------------------------------------------------ */
/* Entry                                                                */

/* The program: start-up, the main loop, the shutdown. The arguments are
 * UTF-8, the first after the program name the disc image; the result is
 * the process exit code. The process entry registers the subsystems that
 * are present before calling it. */
int app_main(int argc, char **argv);

/* The progress callback of slow loaders (user ignored): while the loading
 * fade covers the screen, at most one loading frame every 16 ms. */
void app_loading_frame(void *user);

/* The frame clock: the time of the previous frame (plat_now_ns), stamped
 * by every frame and by loaders whose wait must not count as frame time. */
uint64_t app_frame_clock_ns(void);
void app_stamp_frame_clock(void);

/* ------------------------------------------------------------------ */
/* What start-up publishes (null or empty before it made them and after
 * the shutdown released them)                                          */

const char *app_image_path(void);
/* options.ini, or the file --config-file named; "" when unknown. */
const char *app_settings_path(void);
DiscVolume *app_game_volume(void);
RaceContext *app_race_context(void);
Showroom *app_showroom(void);
PhotoOuting *app_photo_outing(void);
RaceView *app_race_view(void);
void *app_car_rating(void);
UiProject *app_dialog_project(void);
/* Never null. */
MainMenuFrontState *app_front_state(void);
const CommandLineOptions *app_command_line(void);
/* The studio's test switches (KIVOSTUDIO_*). */
typedef struct AppStudioSwitches {
    const char *front_shot, *setup_shot, *start_shot; /* screenshot paths, null none */
    int32_t start_launch;                            /* KIVOSTUDIO_START_LAUNCH is set */
} AppStudioSwitches;
const AppStudioSwitches *app_studio_switches(void);
/* Presence may be shown: it is enabled and no screenshot run was asked. */
int app_presence_allowed(void);

/* ------------------------------------------------------------------ */
/* The studio window and screenshots                                    */

/* Size, position, maximized and fullscreen of the studio window from the
 * options store, fitted to the displays there are now. */
void app_restore_window_geometry(VideoConfig *config);
/* Called each frame while the studio or the setup wizard runs, with
 * `force` when they close: geometry changes go into the options store,
 * which is saved once the window has been still for half a second. */
void app_track_window_geometry(int force);

/* The current frame as an 8-bit RGBA PNG at `path` (replacing any file
 * there), then "saved <path>" on standard output. 0, and nothing
 * printed, when reading back, encoding or writing fails. */
int app_save_screenshot(const char *path);
/* RGBA8 pixels (rows top-down) as a PNG file at `path`, replaced in one
 * step; 0 when encoding or writing fails. */
int app_write_png(const char *path, const uint8_t *rgba, int width, int height);

#endif
