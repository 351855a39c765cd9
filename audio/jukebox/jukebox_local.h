/*
 * jukebox_local.h: what the jukebox's files share: the one record, the
 * catalog's seeding and mirrored playlists, the entries handed to the
 * menu scripts and the write-back.
 */
#ifndef KIVO_AUDIO_JUKEBOX_JUKEBOX_LOCAL_H
#define KIVO_AUDIO_JUKEBOX_JUKEBOX_LOCAL_H

#include "audio/jukebox/jukebox.h"

#include "audio/custom/custom.h"
#include "disc/fs/disc_fs.h"

#include <atomic>

enum {
    JUKEBOX_TEXT = 128,
    /* the listening contexts of the lists the jukebox keeps */
    JUKEBOX_CONTEXT_MENU = 0,
    JUKEBOX_CONTEXT_RACE = 1,
    JUKEBOX_CONTEXT_REPLAY = 2,
    JUKEBOX_CONTEXT_SLIDE = 3,
    JUKEBOX_DEFAULT_VOLUME = 120,
};

typedef struct Jukebox {
    MusicLibrary *library;
    MenuHost *host; /* null: detached */
    int32_t race, slide, catalog;
    int32_t menu, replay; /* -1 while folder lists are off */
    int32_t stream_generation;
    std::atomic<int> playing, paused, volume;
    int folders, groups;
    char music_folder[MUSIC_PATH]; /* "" when it was not scanned */
} Jukebox;

/* One catalog track as the menu scripts see it. */
typedef struct JukeboxEntry {
    char texts[3][JUKEBOX_TEXT]; /* title, artist, third text */
    char group[JUKEBOX_TEXT];    /* a file's folder below the Music folder */
    int32_t race_position, slide_position;
} JukeboxEntry;

/* A fresh record for `library`: every index -1, the folder and group
 * settings read (default 1, 0 under the "Classic" preset). */
void jukebox_init(Jukebox *j, MusicLibrary *library);
/* The catalog seeded from the disc's default library and the other
 * playlists, then the race and slideshow playlists (and the folder
 * lists) found or made; 0 with its log line on failure. */
int jukebox_seed(Jukebox *j, DiscVolume *disc, const char *image_path);
/* An existing playlist of `name` (the context pointed at it), or a new
 * one filled from the game's saved playlist of that context; -1. */
int32_t jukebox_ensure_playlist(Jukebox *j, DiscVolume *disc, int32_t context, const char *name);
/* The folder part of a file's path below the Music folder, "/" between
 * the names; "" when the file is not below it or lies directly in it. */
void jukebox_group_text(const char *music_folder, const char *path, char *out, size_t size);
/* The catalog's entries (at most MUSIC_TRACKS) and the game's default
 * order of them; the count, -1 without a catalog. `found` (may be null):
 * the tracks found in the race and the slideshow playlist. */
int32_t jukebox_build_entries(const Jukebox *j, DiscVolume *disc, JukeboxEntry *entries, int32_t *order,
                              int32_t found[2]);
/* Entries, order and folder lists handed to the host; 0 when refused. */
int jukebox_publish(Jukebox *j, MenuHost *host, DiscVolume *disc);
/* The page's arrangement into the library. */
void jukebox_write_back(Jukebox *j);
/* The rest of the attach once custom music is on: `library` null or the
 * disc missing end it with their log lines. */
void jukebox_attach_library(MenuHost *host, MusicLibrary *library, const char *settings_path,
                            const char *image_path);
/* The program's record (attached or not). */
Jukebox *jukebox_global(void);
/* The music source: the requested track, or silence. */
void jukebox_output(int16_t *out, int32_t frames, void *jukebox);

#endif
