/*
 * custom_library.cpp: the library record: opening and closing it with its
 * file and thread, the program's one library that follows the option
 * audio.custom_music, and the edits. Every edit is saved at once and kept
 * only when the save succeeded, so memory and disk never disagree.
 */
#include "audio/custom/custom_local.h"

#include "platform/app/app.h"
#include "platform/audio.h"

#include <errno.h>
#include <new>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Validates each change, applies it in place under the state lock and writes the whole library out
// before the streaming thread is told to start over. The thread and the audio pull learn of
// changes through atomics: a raised generation makes queued frames stale, and the enabled and
// playable flags decide whether a context may play. Creation loads the file before starting the
// thread, and closing joins the thread before freeing what it uses. Polling opens, closes or
// updates the global library as the option changes.
static const char *const MUSIC_OPTION = "audio.custom_music";
static const char *const MUSIC_INVALID_FILE = "Library file is invalid; it has not been replaced.";

static MusicLibrary *g_library;
// Read only by the poll, where it keeps the library open although the option is off.
static int g_keep_open;

/* A 0/1 option of the front end's store; anything else is the default. */
static int music_option_flag(const char *key, int fallback)
{
    const char *value = app_options_get(key, nullptr);
    // Exactly one character is accepted: "1" gives 1, while "10" or "yes" gives the fallback.
    if (!value || (value[0] != '0' && value[0] != '1') || value[1])
        return fallback;
    return value[0] - '0';
}

void music_library_set_status(MusicLibrary *library, const char *text)
{
    // Status has its own lock because the streaming thread also writes it, when a track opens or
    // nothing is playable.
    SDL_LockMutex(library->status_lock);
    snprintf(library->status, sizeof library->status, "%s", text);
    SDL_UnlockMutex(library->status_lock);
}

void music_library_status(MusicLibrary *library, char *text, size_t size)
{
    if (!text || size == 0)
        return;
    // Emptied first, so a null library still leaves a terminated string.
    text[0] = 0;
    if (!library)
        return;
    SDL_LockMutex(library->status_lock);
    snprintf(text, size, "%s", library->status);
    SDL_UnlockMutex(library->status_lock);
}

void music_library_refresh(MusicLibrary *library)
{
    const MusicLibraryState *s = &library->state;
    for (int c = 0; c < MUSIC_CONTEXTS; c++) {
        int p = s->context[c];
        // A context set to -1 or to an empty playlist is not playable, and the pull then returns 0
        // for it unless a request is active. Disabled tracks still count here; the streaming
        // thread finds out that none can be opened.
        library->playable[c] = p >= 0 && p < s->count && s->playlists[p].count > 0;
    }
    // Raised after the flags are recomputed. The pull refuses the ring until the thread has
    // noticed the new number, dropped the old frames and refilled it.
    library->generation++;
}

void music_library_sync_setting(MusicLibrary *library)
{
    library->enabled = music_option_flag(MUSIC_OPTION, 0);
}

/* Reads the file into the record: a missing file is an empty library, a
 * file that cannot be read whole or breaks a rule leaves it empty with
 * the status text. */
static void music_library_read(MusicLibrary *library)
{
    HostFile *file = plat_file_open(library->file_path);
    if (!file) {
        // Only a file that does not exist is silent; any other failure to open is reported.
        if (errno != ENOENT)
            music_library_set_status(library, MUSIC_INVALID_FILE);
        return;
    }
    uint64_t size = plat_file_size(file);
    /* a valid file is never larger than its longest possible form */
    const uint64_t most = uint64_t(MUSIC_PLAYLISTS) * (MUSIC_TRACKS + 4) * (MUSIC_LINE_MAX + 2) + 4096;
    // An oversized file is refused before any memory is taken for it. One byte is requested for an
    // empty file because malloc(0) may return null, which would look like a failure here.
    char *bytes = size <= most ? (char *)malloc(size ? size : 1) : nullptr;
    MusicLibraryState *parsed = bytes ? (MusicLibraryState *)malloc(sizeof *parsed) : nullptr;
    // Parsing goes into a separate record, so a file that fails halfway leaves the cleared state
    // of the library untouched.
    int ok = parsed && plat_file_read_at(file, 0, bytes, size) == size && music_library_parse(bytes, size, parsed);
    plat_file_close(file);
    if (ok)
        memcpy(&library->state, parsed, sizeof *parsed);
    else
        music_library_set_status(library, MUSIC_INVALID_FILE);
    free(parsed);
    free(bytes);
}

static int music_library_write(MusicLibrary *library)
{
    size_t size = 0;
    char *text = music_library_format(&library->state, &size);
    int ok = text && plat_write_file(library->file_path, text, size);
    free(text);
    return ok;
}

MusicLibrary *music_library_create(const char *settings_path)
{
    // The 7 bytes are ".music" and its terminator, so the snprintf below cannot cut the path.
    if (!settings_path || strlen(settings_path) + 7 > MUSIC_PATH)
        return nullptr;
    MusicLibrary *library = (MusicLibrary *)calloc(1, sizeof *library);
    if (!library)
        return nullptr;
    // Begins the lifetime of the record and its atomics in the malloc-family memory; the close
    // matches it with an explicit destructor call and free.
    new (library) MusicLibrary();
    snprintf(library->file_path, sizeof library->file_path, "%s.music", settings_path);
    music_library_state_clear(&library->state);
    library->state_lock = SDL_CreateMutex();
    library->status_lock = SDL_CreateMutex();
    // Close accepts a half-built record: it skips each handle that is still null.
    if (!library->state_lock || !library->status_lock) {
        music_library_close(library);
        return nullptr;
    }
    music_library_read(library);
    // Zero would be a valid context or playlist, so "none" has to be stored as -1 before the
    // thread can look.
    library->last_context = -1;
    library->ring_context = -1;
    library->request_playlist = -1;
    library->request_track = -1;
    music_library_refresh(library);
    music_library_sync_setting(library);
    // Started last, since the thread reads the state, the locks and the request fields from its
    // first pass.
    library->thread = SDL_CreateThread(music_stream_thread, "custom music streaming", library);
    if (!library->thread) {
        music_library_close(library);
        return nullptr;
    }
    return library;
}

void music_library_close(MusicLibrary *library)
{
    if (!library)
        return;
    // The hook's callbacks use this record, so it is cleared before anything is torn down.
    audio_clear_custom_music_hook(library);
    library->stop = 1;
    // The thread tests the stop flag between passes and still locks both mutexes until it returns,
    // so they may be destroyed only after this wait.
    if (library->thread)
        SDL_WaitThread(library->thread, nullptr);
    if (library->state_lock)
        SDL_DestroyMutex(library->state_lock);
    if (library->status_lock)
        SDL_DestroyMutex(library->status_lock);
    library->~MusicLibrary();
    free(library);
}

MusicLibrary *music_library_global(void)
{
    return g_library;
}

void music_library_open(int force)
{
    const char *settings = app_settings_path();
    if (g_library || !settings[0])
        return;
    // With force set, the library opens even while the option is off; the next poll closes it
    // again unless it is kept open.
    if (!force && !music_option_flag(MUSIC_OPTION, 0))
        return;
    g_library = music_library_create(settings);
    // The global stays null after a failure, so a later poll tries again while the option is on.
    if (!g_library)
        return;
    music_library_set_hook(g_library);
    music_library_set_disc_path(g_library, app_image_path());
}

void music_library_close_global(void)
{
    if (!g_library)
        return;
    music_library_set_hook(nullptr);
    music_library_close(g_library);
    g_library = nullptr;
}

void music_library_keep_open(int keep)
{
    g_keep_open = keep != 0;
}

void music_library_poll(void)
{
    int on = music_option_flag(MUSIC_OPTION, 0);
    if (g_library && !on && !g_keep_open) {
        music_library_close_global();
        return;
    }
    if (on)
        music_library_open(0);
    // A library kept open with the option off gets its enabled flag cleared here: contexts fall
    // silent, but a requested track can still play.
    if (g_library)
        music_library_sync_setting(g_library);
}

int music_library_set_enabled(MusicLibrary *library, int on)
{
    if (!library)
        return 0;
    char old[16];
    snprintf(old, sizeof old, "%s", app_options_get(MUSIC_OPTION, "0"));
    // The old text was copied beforehand so that a failed save can restore it; the enabled flag
    // has not been touched by then.
    if (!app_options_set(MUSIC_OPTION, on ? "1" : "0") || !app_options_save()) {
        app_options_set(MUSIC_OPTION, old);
        return 0;
    }
    music_library_sync_setting(library);
    // A request plays even when the library is disabled, so switching off must cancel it too. The
    // new generation makes the frames already in the ring unusable.
    if (!on) {
        library->request_playlist = -1;
        library->request_track = -1;
        library->generation++;
    }
    return 1;
}

int32_t music_library_playlist_count(MusicLibrary *library)
{
    return library ? library->state.count : 0;
}

const MusicPlaylist *music_library_playlist(MusicLibrary *library, int32_t index)
{
    if (!library || index < 0 || index >= library->state.count)
        return nullptr;
    // Points into the live state, not at a copy: later edits show through it, and the folder scan
    // relies on fetching the current count this way.
    return &library->state.playlists[index];
}

int32_t music_library_get_context(MusicLibrary *library, int32_t context)
{
    if (!library || context < 0 || context >= MUSIC_CONTEXTS)
        return -1;
    return library->state.context[context];
}

/* An edit: the state lock held and the state copied aside; the end saves
 * a changed state and puts the copy back when the save failed or the edit
 * was refused. */
static MusicLibraryState *music_edit_begin(MusicLibrary *library)
{
    // Allocated before locking, so a null result means the lock is not held and the end must not
    // be called.
    MusicLibraryState *copy = (MusicLibraryState *)malloc(sizeof *copy);
    if (!copy)
        return nullptr;
    SDL_LockMutex(library->state_lock);
    memcpy(copy, &library->state, sizeof *copy);
    return copy;
}

static int music_edit_end(MusicLibrary *library, MusicLibraryState *copy, int changed)
{
    // An edit marked unchanged never reaches the disk; it goes straight to the rollback.
    int ok = changed && music_library_write(library);
    // Refreshed with the state lock still held, so the thread, which takes that lock to copy its
    // playlist, sees the finished edit. A rollback leaves the generation alone and playback goes
    // on undisturbed.
    if (ok)
        music_library_refresh(library);
    else
        memcpy(&library->state, copy, sizeof *copy);
    SDL_UnlockMutex(library->state_lock);
    free(copy);
    return ok;
}

int music_library_set_context(MusicLibrary *library, int32_t context, int32_t playlist)
{
    // -1 is allowed and means no playlist; with three playlists the accepted values are -1 to 2.
    if (!library || context < 0 || context >= MUSIC_CONTEXTS || playlist < -1 || playlist >= library->state.count)
        return 0;
    MusicLibraryState *copy = music_edit_begin(library);
    if (!copy)
        return 0;
    library->state.context[context] = playlist;
    return music_edit_end(library, copy, 1);
}

int32_t music_library_add_playlist(MusicLibrary *library, const char *name)
{
    if (!library || !music_text_clean(name, MUSIC_NAME))
        return -1;
    MusicLibraryState *copy = music_edit_begin(library);
    if (!copy)
        return -1;
    MusicLibraryState *s = &library->state;
    int32_t index = s->count;
    if (index < MUSIC_PLAYLISTS) {
        // Clears the tracks, the shuffle setting and the catalog mark of the new slot.
        memset(&s->playlists[index], 0, sizeof s->playlists[index]);
        snprintf(s->playlists[index].name, MUSIC_NAME, "%s", name);
        s->count++;
    }
    // When all slots are taken the edit ends as unchanged and the result is -1.
    return music_edit_end(library, copy, index < MUSIC_PLAYLISTS) ? index : -1;
}

int32_t music_library_catalog_index(MusicLibrary *library)
{
    if (!library)
        return -1;
    for (int32_t p = 0; p < library->state.count; p++)
        if (library->state.playlists[p].catalog)
            return p;
    // Making the playlist and marking it are two edits, each with its own save and restart of
    // streaming.
    int32_t index = music_library_add_playlist(library, "Library");
    if (index < 0)
        return -1;
    MusicLibraryState *copy = music_edit_begin(library);
    if (!copy)
        return -1;
    library->state.playlists[index].catalog = 1;
    return music_edit_end(library, copy, 1) ? index : -1;
}

int music_library_add_track(MusicLibrary *library, int32_t playlist, const char *path, const char *title)
{
    if (!library || playlist < 0 || playlist >= library->state.count || !path)
        return 0;
    char resolved[MUSIC_PATH];
    if (!music_resolve_track_path(path, resolved, sizeof resolved))
        return 0;
    const MusicPlaylist *list = &library->state.playlists[playlist];
    // Only the catalog refuses duplicates, and it compares resolved paths. A track already there
    // counts as success without a save, so a folder scan includes it in its total.
    if (list->catalog)
        for (int t = 0; t < list->count; t++)
            if (music_path_equal(list->tracks[t].path, resolved))
                return 1;
    char name[MUSIC_TITLE];
    // A null or empty title falls back to the file's name, but a given title that is not clean
    // fails the call.
    if (title && title[0]) {
        if (!music_text_clean(title, MUSIC_TITLE))
            return 0;
        snprintf(name, sizeof name, "%s", title);
    } else if (!music_title_from_path(resolved, name, sizeof name)) {
        return 0;
    }
    MusicLibraryState *copy = music_edit_begin(library);
    if (!copy)
        return 0;
    MusicPlaylist *target = &library->state.playlists[playlist];
    int room = target->count < MUSIC_TRACKS;
    if (room) {
        MusicTrack *track = &target->tracks[target->count++];
        memcpy(track->path, resolved, sizeof resolved);
        memcpy(track->title, name, sizeof name);
        track->enabled = 1;
    }
    return music_edit_end(library, copy, room);
}

static int music_tracks_same(const MusicPlaylist *list, const MusicTrack *tracks, int32_t count, int32_t shuffle)
{
    if (list->count != count || (list->shuffle != 0) != (shuffle != 0))
        return 0;
    // Flags are compared as true or false, matching the 0 or 1 that is stored.
    for (int32_t t = 0; t < count; t++)
        if (strcmp(list->tracks[t].path, tracks[t].path) || strcmp(list->tracks[t].title, tracks[t].title) ||
            (list->tracks[t].enabled != 0) != (tracks[t].enabled != 0))
            return 0;
    return 1;
}

int music_library_set_tracks(MusicLibrary *library, int32_t playlist, const MusicTrack *tracks, int32_t count,
                             int32_t shuffle)
{
    if (!library || playlist < 0 || playlist >= library->state.count || count < 0 || count > MUSIC_TRACKS ||
        (count > 0 && !tracks))
        return 0;
    // Every track is checked before the edit begins, so one bad entry rejects the whole list.
    // Paths are stored as given, not resolved as when adding a single track.
    for (int32_t t = 0; t < count; t++)
        if (!music_text_clean(tracks[t].path, MUSIC_PATH) || !music_text_clean(tracks[t].title, MUSIC_TITLE))
            return 0;
    MusicPlaylist *list = &library->state.playlists[playlist];
    // Identical content succeeds without a save, which also spares the playing track a restart.
    if (music_tracks_same(list, tracks, count, shuffle))
        return 1;
    MusicLibraryState *copy = music_edit_begin(library);
    if (!copy)
        return 0;
    for (int32_t t = 0; t < count; t++) {
        list->tracks[t] = tracks[t];
        list->tracks[t].enabled = tracks[t].enabled ? 1 : 0;
    }
    list->count = count;
    list->shuffle = shuffle ? 1 : 0;
    return music_edit_end(library, copy, 1);
}

void music_library_set_disc_path(MusicLibrary *library, const char *path)
{
    if (!library || !path || strlen(path) >= MUSIC_PATH)
        return;
    // The disc path is not part of the saved state, so this is no edit; the lock is for the
    // thread, which copies the path while holding it. Setting the same path again does not restart
    // streaming.
    SDL_LockMutex(library->state_lock);
    int changed = strcmp(library->disc_path, path) != 0;
    if (changed) {
        snprintf(library->disc_path, sizeof library->disc_path, "%s", path);
        music_library_refresh(library);
    }
    SDL_UnlockMutex(library->state_lock);
}

int music_create_folder(const char *settings_path, char *folder, size_t size)
{
    if (!settings_path || !folder || size == 0)
        return 0;
    folder[0] = 0;
    size_t cut = 0;
    // Finds the end of the directory part: "/data/game.ini" gives a cut of 6 and the folder
    // "/data/Music". Without a separator the cut is 0 and the folder is the relative "Music".
    for (size_t i = 0; settings_path[i]; i++)
        if (settings_path[i] == '/' || settings_path[i] == '\\')
            cut = i + 1;
    // The 6 bytes are "Music" with its terminator, which the second memcpy brings along.
    if (cut + 6 > size) {
        fprintf(stderr, "music: could not create folder: %s\n", settings_path);
        return 0;
    }
    memcpy(folder, settings_path, cut);
    memcpy(folder + cut, "Music", 6);
    if (!plat_make_folders(folder) || !plat_folder_exists(folder)) {
        fprintf(stderr, "music: could not create folder: %s\n", folder);
        // Emptied only after the message has used it, so a failed call leaves no path behind.
        folder[0] = 0;
        return 0;
    }
    return 1;
}
