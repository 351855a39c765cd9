/*
 * custom.h: the custom music library. The user's playlists of music
 * files and disc tracks, which playlist plays in each listening context,
 * kept in the text file "<settings file>.music" and rewritten after every
 * edit; while open, a streaming thread decodes the tracks of the context
 * being played (or one requested track) into a ring of 48 kHz 16-bit
 * stereo frames, which the program's music players pull through the
 * platform's custom-music hook in place of the game's music.
 *
 * Main thread: every call but music_library_pull and
 * music_library_status_hook, which the audio feeder thread makes.
 * Results: 1 success / 0 failure unless a call says otherwise.
 */
#ifndef KIVO_AUDIO_CUSTOM_CUSTOM_H
#define KIVO_AUDIO_CUSTOM_CUSTOM_H

#include <stddef.h>
#include <stdint.h>

enum {
    MUSIC_CONTEXTS = 5,     /* menus, races, replay theater, slideshow, launcher */
    MUSIC_CONTEXT_REQUEST = 5, /* the ring holds one explicitly requested track */
    MUSIC_PLAYLISTS = 16,
    MUSIC_TRACKS = 256,
    MUSIC_NAME = 64,
    MUSIC_TITLE = 128,
    MUSIC_PATH = 1024,
    MUSIC_STATUS = 256,
};

typedef struct MusicTrack {
    char path[MUSIC_PATH];   /* absolute host path, or "vx8:N" (disc track N of "racing") */
    char title[MUSIC_TITLE];
    int32_t enabled;
} MusicTrack;

typedef struct MusicPlaylist {
    char name[MUSIC_NAME];
    int32_t count;
    int32_t shuffle;
    int32_t catalog; /* mirrors the Music folder and the disc */
    MusicTrack tracks[MUSIC_TRACKS];
} MusicPlaylist;

typedef struct MusicLibraryState {
    int32_t count;
    int32_t context[MUSIC_CONTEXTS]; /* playlist index, -1 none */
    MusicPlaylist playlists[MUSIC_PLAYLISTS];
} MusicLibraryState;

typedef struct MusicLibrary MusicLibrary;

/* Opens the library of `settings_path` (options.ini or the named file):
 * reads its file (missing: empty), takes the enabled flag from the option
 * audio.custom_music and starts the streaming thread. Null when the path
 * is too long or a lock, memory or the thread is missing. */
MusicLibrary *music_library_create(const char *settings_path);
/* Removes its hooks, stops and joins the thread, frees; null accepted. */
void music_library_close(MusicLibrary *library);

/* The program's one library: opened for the current settings file when
 * audio.custom_music is on (or always with `force`), its hooks installed
 * and the disc image given; the poll of every frame closes it once the
 * option is off and keeps the enabled flag in step with the option. */
void music_library_open(int force);
void music_library_poll(void);
/* While kept (the jukebox attached) the poll does not close the
 * program's library, whatever the option says. */
void music_library_keep_open(int keep);
/* Closes the program's library, when open. */
void music_library_close_global(void);
MusicLibrary *music_library_global(void);

/* audio.custom_music = "1" or "0", saved; 0 (store unchanged) when the
 * save fails. Turning it off cancels the requested track. */
int music_library_set_enabled(MusicLibrary *library, int on);

int32_t music_library_playlist_count(MusicLibrary *library);
/* The playlist record (valid until the next edit), null for a bad index. */
const MusicPlaylist *music_library_playlist(MusicLibrary *library, int32_t index);
int32_t music_library_get_context(MusicLibrary *library, int32_t context);
/* Edits: saved at once, kept only when the save succeeded. */
int music_library_set_context(MusicLibrary *library, int32_t context, int32_t playlist);
int32_t music_library_add_playlist(MusicLibrary *library, const char *name); /* index, -1 */
/* The first catalog playlist, a new "Library" when there is none; -1. */
int32_t music_library_catalog_index(MusicLibrary *library);
/* Appends a track (title null or "": from the file name); in a catalog a
 * path already there (ignoring ASCII case and slash direction) is not
 * added again and reports 1. */
int music_library_add_track(MusicLibrary *library, int32_t playlist, const char *path, const char *title);
/* The playlist holds exactly these tracks and this shuffle flag after. */
int music_library_set_tracks(MusicLibrary *library, int32_t playlist, const MusicTrack *tracks, int32_t count,
                             int32_t shuffle);
/* Paths compared as the catalog does: ignoring ASCII case, "\" taken
 * for "/". */
int music_path_equal(const char *a, const char *b);
/* The disc image that "vx8:" tracks are read from. */
void music_library_set_disc_path(MusicLibrary *library, const char *path);
/* The status text: the current track's title or the last problem. */
void music_library_status(MusicLibrary *library, char *text, size_t size);

/* The "Music" folder beside the settings file, created; 0 with a line
 * on standard error when it cannot be made. */
int music_create_folder(const char *settings_path, char *folder, size_t size);
/* Adds the music files (".wav", ".mp3", ".flac", ".ogg", ".m4a", any
 * case) of `folder` and of its folders, links not followed, to the
 * playlist; `depth` is the folder's level below the Music folder (0), none
 * more than 8 down is listed, and `entries` counts the folder entries
 * seen, at most 4,096 in all. The tracks added or already there. */
int music_library_scan_folder(MusicLibrary *library, int32_t playlist, const char *folder, int32_t depth,
                              int32_t *entries);

/* --- streaming --- */
/* Installs this library's pull and title hooks in the audio layer; null
 * removes whatever is installed. */
void music_library_set_hook(MusicLibrary *library);
/* `frames` stereo frames for `context` (0..4) at `volume` (128 = as
 * decoded, 0..256): 1 when custom music answered (silence while paused or
 * after the ring ran dry), 0 when the caller plays its own music. */
int music_library_pull(MusicLibrary *library, int32_t context, int16_t *out, int32_t frames, int32_t volume,
                       int32_t paused);
/* 1 with the current track's title while custom music streams for it. */
int music_library_status_hook(MusicLibrary *library, int32_t context, char *text, size_t size);
/* Streams one track of one playlist once, whatever the context; (-1, -1)
 * cancels. */
void music_library_request(MusicLibrary *library, int32_t playlist, int32_t track);
/* 1 while a requested track is still to be played out. */
int music_library_request_busy(MusicLibrary *library);
uint64_t music_library_frames_out(MusicLibrary *library);
int32_t music_library_peak(MusicLibrary *library);

#endif
