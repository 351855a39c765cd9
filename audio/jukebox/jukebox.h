/*
 * jukebox.h: the custom music library on the game's own jukebox page
 * ("MusicRoot" of the slideshow project). While custom music is on, the
 * page lists a catalog of the disc's tracks and the user's Music folder,
 * plays single tracks of it on the scripts' request and, when the project
 * closes, writes the player's race and slideshow arrangement back into
 * the library. Without custom music the page runs on the disc's music.
 * Diagnostics go to jukebox.log in the user root.
 *
 * Main thread; the music source it installs runs on the audio feeder
 * thread and reads only the record's atomics.
 */
#ifndef KIVO_AUDIO_JUKEBOX_JUKEBOX_H
#define KIVO_AUDIO_JUKEBOX_JUKEBOX_H

#include <stdint.h>

typedef struct MenuHost MenuHost;
typedef struct UiWidget UiWidget;

/* The slideshow project opened: attaches when custom music is on and the
 * catalog holds something beyond the disc's tracks. */
void jukebox_attach(MenuHost *host);
/* Every frame while attached: the scripts' stream request. */
void jukebox_update(int output_allowed);
/* The project closes: the arrangement written back, the host forgotten. */
void jukebox_detach(void);
/* 1 when the jukebox is attached to this host; the attached host (null
 * while detached). */
int jukebox_is_host(MenuHost *host);
MenuHost *jukebox_host(void);
/* The screen automations of the attached jukebox page, with
 * KIVO_WINDOW_HIDDEN set: KIVOSTUDIO_JUKEBOX_VIEW and
 * KIVOSTUDIO_FOLDER_SHOT (screenshot prefixes), KIVOSTUDIO_MUSIC_SHOT (a
 * screenshot path). 1 while one still runs, which holds the program's own
 * screenshot back; each call is one frame. */
int jukebox_run_view_fixture(MenuHost *host);
/* The text of the first "ToolTipFace" of the subtree, depth first; null
 * when there is none. */
const char *jukebox_find_tooltip_text(const UiWidget *widget);
/* One line appended to jukebox.log (emptied once above 64 KiB). */
void jukebox_log(const char *format, ...)
#ifdef __GNUC__
    __attribute__((format(printf, 1, 2)))
#endif
    ;

#endif
