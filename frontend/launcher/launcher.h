/*
 * launcher.h: everything before the game proper: the choice of launch
 * mode with its rewritten command line, the front door (the plain
 * launcher on SDL's 2D renderer) with its mods manager and its text, the
 * setup wizard of the studio front-end, and the routines the wizard, the
 * studio and the program share: the launcher font and its text, the row
 * of large buttons, the search of a folder tree for the disc image, the
 * restart of the program, the two logos, the folder opener and the mod
 * archive extractor.
 *
 * Main thread only. Results are 1 success / 0 failure unless a function
 * says otherwise.
 */
#ifndef KIVO_FRONTEND_LAUNCHER_H
#define KIVO_FRONTEND_LAUNCHER_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#include "platform/app/config/app_config.h"
#include "platform/video.h"

#if defined(__GNUC__)
#define LAUNCHER_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define LAUNCHER_PRINTF(f, a)
#endif

/* ------------------------------------------------------------------ */
/* Launch mode                                                          */

enum {
    LAUNCHER_PATH_BYTES = 1024,
    LAUNCHER_PAGE_BYTES = 32,
    LAUNCHER_ARGUMENTS = 6
};

/* What the launch-mode choice keeps beside launcher.ini's record for the
 * rest of the run: the settings file handed on, the rewritten command
 * line (which the program goes on using), and the front door's options. */
typedef struct LauncherLaunch {
    char video_settings[LAUNCHER_PATH_BYTES]; /* "--config-file" of the rewritten line */
    char *argv[LAUNCHER_ARGUMENTS + 1];       /* six arguments and a null */
    char page[LAUNCHER_PAGE_BYTES];           /* "--launcher-page" */
    char shot[LAUNCHER_PATH_BYTES];           /* "--launcher-shot" */
    int32_t install;                          /* "--launcher-install" */
    int32_t front_door;                       /* the front door was chosen */
} LauncherLaunch;

/* The launcher's scan of the arguments after the first: 1 with `launch`
 * (zeroed first), the launcher.ini given (`ini`, null none) and the disc
 * argument (`disc`, null none); 0 for a bad command line. */
int launcher_scan_arguments(int argc, char **argv, LauncherLaunch *launch, const char **ini, const char **disc);

/* -1 error, 0 quit, 1 run the game, 2 run the studio front-end. With no
 * arguments, or a first one of "--launcher" or "--launcher-v2", reads
 * launcher.ini into `config` (zeroed by the caller), runs the front door
 * when it was chosen and rewrites the command line as the program, the
 * disc, "--save-dir", the saves folder, "--config-file", the video
 * settings; any other command line is left as it is (1). */
int launcher_prepare(int *argc, char ***argv, LauncherConfig *config);
/* The record of this run's choice (zero before launcher_prepare). */
const LauncherLaunch *launcher_launch(void);

/* ------------------------------------------------------------------ */
/* Launcher font and text (on the video layer's 2D batch)              */

/* 1 when the font texture exists, baking it on the first call; a failed
 * bake is not tried again. */
int launcher_font_load(void);
/* ASCII from the start of the baseline at (x, y); bytes outside 32..127
 * are skipped; `scale` multiplies the baked size (44 pixels). */
void launcher_draw_text(const char *text, float x, float y, float scale, const uint8_t colour[4]);
void launcher_draw_text_spaced(const char *text, float x, float y, float scale, float spacing,
                               const uint8_t colour[4]);
/* The sum of the advances at `scale`; -1 while the font is not ready. */
float launcher_text_width(const char *text, float scale);

/* A launcher screen's layout on a 640 x 448 design, filled by its owner
 * each frame. */
typedef struct LauncherLayout {
    float scale;              /* pixels per design unit */
    float x_offset, y_offset; /* the design's origin in pixels */
    float width, height;      /* the screen in pixels */
    float highlight[4];       /* per button slot, 0..1 */
    int32_t count;            /* buttons, at most 4 */
} LauncherLayout;

/* The row of large buttons at the bottom with its hint line (null none). */
void launcher_draw_button_row(const LauncherLayout *layout, const char *const *labels, const int *enabled,
                              int focused, const char *hint, float alpha);
/* The pixel x of a button's centre. */
float launcher_button_centre(const LauncherLayout *layout, int slot);
/* The button under a pointer in pixels (its band and 64 units either
 * side of a centre), -1 none. */
int launcher_button_at(const LauncherLayout *layout, float x, float y);

/* The two logos, 512 x 395 RGBA, decoded once: variant 0 with a black
 * word-mark (light backgrounds), any other value the white one. */
const uint8_t *launcher_logo_pixels(int variant, int *width, int *height);
VideoTexture *launcher_logo_texture(int variant, int *width, int *height);

/* ------------------------------------------------------------------ */
/* Disc search                                                          */

enum { LAUNCHER_FOUND_MAX = 6, LAUNCHER_SEARCH_FOLDERS_MAX = 6000 };

/* Both counters of the found-disc list to 0. */
void launcher_reset_disc_search(void);
/* Adds the accepted disc images below `folder` (depth first, `depth`
 * folder levels down, links not entered) to the found-disc list. */
void launcher_find_discs(const char *folder, int depth);
int launcher_found_disc_count(void);
int launcher_visited_folder_count(void);
const char *launcher_found_disc(int index); /* null out of range */
/* A folder is searched three levels down: 1 with the first accepted disc
 * in `out`, 0 without one (out unchanged). Anything else is copied to
 * `out` as it is (1); the caller checks it. */
int launcher_resolve_disc_path(const char *path, char *out, size_t size);

/* ------------------------------------------------------------------ */
/* Log, restart, folders                                                */

/* One line in wizard.log in the user root. */
void wizard_log(const char *format, ...) LAUNCHER_PRINTF(1, 2);

/* The arguments the program was started with, kept for the restart
 * (launcher_prepare keeps them itself). */
void launcher_keep_arguments(int argc, char **argv);
/* Starts a new copy of the program with its own command line; 1 when it
 * started. */
int launcher_restart_self(void);
/* Shows a folder in the desktop's file manager, started directly with the
 * folder as its only argument; 1 when it started. */
int launcher_open_folder(const char *path);

/* ------------------------------------------------------------------ */
/* Mod archives                                                         */

/* ASCII case-blind order of two names (below, at or above 0). */
int launcher_compare_nocase(const char *a, const char *b);
/* The first line of mods.ini, which every writer of the file puts there. */
extern const char launcher_mods_ini_comment[];

/* Bounds of one archive: entries and bytes unpacked in all. */
enum { LAUNCHER_ZIP_ENTRIES_MAX = 20000 };
#define LAUNCHER_ZIP_BYTES_MAX (2ull * 1024 * 1024 * 1024)

typedef struct LauncherExtract {
    int32_t strict;           /* in: a refused entry fails the archive (else it is skipped) */
    uint64_t max_entries;     /* in: 0 the default bound */
    uint64_t max_bytes;       /* in: 0 the default bound */
    int32_t files;            /* out: files written */
    int32_t skipped;          /* out: entries refused and left out */
    uint64_t bytes;           /* out: bytes written */
} LauncherExtract;

/* 1 when the entry name may be unpacked: not empty, relative (no leading
 * '/' or '\', no drive colon), no ".." component, no empty component
 * inside, no control bytes and within the path bounds. */
int launcher_zip_name_allowed(const char *name);
/* Unpacks a zip archive into `folder` (made with its parents): folder
 * entries make folders, file entries their files. Link entries and
 * refused names are skipped (or fail a strict run), nothing is written
 * through a link already in the folder, and the entry and byte bounds
 * hold. 1 when the archive was read to its end; the reason of a failure
 * in `message`. Files written before a failure stay. */
int launcher_extract_zip(const char *archive, const char *folder, LauncherExtract *extract, char *message,
                         size_t size);

/* ------------------------------------------------------------------ */
/* Front door and setup wizard                                          */

/* 1 start the game (the window stays open for it), 0 closed, -1 when SDL,
 * the window, the renderer or the fonts fail. */
int frontdoor_run(LauncherConfig *config);
/* 0 left, 1 continue with the chosen disc, 2 the program restarted with
 * another renderer. */
int wizard_run(LauncherConfig *config);

#endif
