/*
 * app.h: the program entry's services on the window: remembering and
 * restoring the studio window's geometry in the options store, and
 * screenshots of the current frame.
 *
 * The settings files, the disc check, the start-up log and the tables to
 * the game state and the front end are in platform/app/config/app_config.h,
 * which this header includes.
 */
#ifndef KIVO_PLATFORM_APP_APP_H
#define KIVO_PLATFORM_APP_APP_H

#include "platform/app/config/app_config.h"
#include "platform/video.h"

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

#endif
