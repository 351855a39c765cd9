/*
 * jukebox_catalog.cpp: the library's side of the jukebox: the catalog
 * "Library" seeded with the disc's tracks and every track of the other
 * playlists, the race and slideshow playlists that mirror the game's own
 * saved ones, the entries and default order the menu scripts get, and
 * the write-back of the page's arrangement when the project closes.
 */
#include "audio/jukebox/jukebox_local.h"

#include "audio/music/music.h"
#include "game/game.h"
#include "menu/menu.h"
#include "platform/app/app.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Translates between the library's playlists, which hold track paths, and the menu page, which
// works with catalog indices. Seeding fills the catalog first, because the race and slideshow
// playlists are then filled by copying matching tracks out of it. Publishing describes each
// catalog track in a JukeboxEntry at the same index and passes the playlists as positions or index
// lists. The write-back turns the page's indices into tracks again, so the catalog must keep its
// order while the page is attached. Paths are the common key throughout, mostly compared without
// regard to ASCII case or slash direction.
static const char *const RACE_NAME = "Race playlist";
static const char *const SLIDE_NAME = "Slideshow playlist";
static const char *const MENU_NAME = "Menu playlist";
static const char *const REPLAY_NAME = "Replay playlist";
static const char *const UNKNOWN_ARTIST = "Unknown Artist";

/* A 0/1 setting of the jukebox: default on, off under "Classic". */
static int jukebox_setting(const char *key)
{
    const char *preset = app_options_get("preset", "");
    int fallback = strcmp(preset, "Classic") != 0;
    const char *value = app_options_get(key, nullptr);
    // Only the exact strings "0" and "1" count; an empty value, "10" or "yes" falls back to the
    // preset's default.
    if (!value || (value[0] != '0' && value[0] != '1') || value[1])
        return fallback;
    return value[0] - '0';
}

void jukebox_init(Jukebox *j, MusicLibrary *library)
{
    j->library = library;
    j->host = nullptr;
    // The value -1 means no playlist. jukebox_attach_library tests these after a failed seeding,
    // so they must not keep indices from an earlier attachment.
    j->race = j->slide = j->catalog = j->menu = j->replay = -1;
    j->stream_generation = -1;
    j->playing = 0;
    j->paused = 0;
    j->volume = JUKEBOX_DEFAULT_VOLUME;
    j->folders = jukebox_setting("audio.jukebox_folders");
    j->groups = jukebox_setting("audio.jukebox_groups");
    j->music_folder[0] = 0;
}

static char jukebox_lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

static int jukebox_has_path(const MusicTrack *tracks, int32_t count, const char *path)
{
    for (int32_t t = 0; t < count; t++)
        if (music_path_equal(tracks[t].path, path))
            return 1;
    return 0;
}

/* `src` cut to fit `size` bytes without splitting a UTF-8 sequence. */
static void jukebox_copy_text(char *out, size_t size, const char *src)
{
    size_t n = strlen(src);
    // The cut backs up while the first dropped byte is a UTF-8 continuation byte. With size 4,
    // "abé" is 4 bytes long: n starts at 3, where the second byte of "é" lies, and drops to 2,
    // leaving "ab".
    if (n >= size) {
        n = size - 1;
        while (n > 0 && ((unsigned char)src[n] & 0xC0) == 0x80)
            n--;
    }
    memcpy(out, src, n);
    out[n] = 0;
}

/* The disc track's first text, its path when it has none. */
static void jukebox_disc_title(DiscVolume *disc, int32_t number, const char *path, char *out, size_t size)
{
    char texts[3][BGM_TRACK_INFO_TEXT] = {};
    if (music_get_track_info(disc, number, texts) && texts[0][0]) {
        // The copy below measures the text with strlen, so the last byte is forced to zero in case
        // the text fills its array.
        texts[0][BGM_TRACK_INFO_TEXT - 1] = 0;
        jukebox_copy_text(out, size, texts[0]);
    } else {
        jukebox_copy_text(out, size, path);
    }
}

/* The catalog's tracks, then the disc's default library and the tracks of
 * the other playlists it does not hold, all enabled, at most 256. */
static int jukebox_seed_catalog(Jukebox *j, DiscVolume *disc)
{
    const MusicPlaylist *catalog = music_library_playlist(j->library, j->catalog);
    MusicTrack *tracks = (MusicTrack *)malloc(sizeof(MusicTrack) * MUSIC_TRACKS);
    if (!tracks) {
        jukebox_log("jukebox: seed failed, out of memory");
        return 0;
    }
    int32_t count = catalog->count;
    // The work is done on a copy that begins with the existing tracks, so these keep their indices
    // and additions go behind them. The library is changed once, by the single call at the end.
    memcpy(tracks, catalog->tracks, sizeof(MusicTrack) * size_t(count));
    int32_t numbers[MUSIC_TRACKS];
    int32_t n = music_build_library(disc, numbers, MUSIC_TRACKS);
    for (int32_t i = 0; i < n && count < MUSIC_TRACKS; i++) {
        MusicTrack *t = &tracks[count];
        // The path is written into the next free slot before the duplicate test. A duplicate
        // leaves count as it was, so the following track overwrites the slot.
        snprintf(t->path, sizeof t->path, "vx8:%u", (unsigned)numbers[i]);
        if (jukebox_has_path(tracks, count, t->path))
            continue;
        jukebox_disc_title(disc, numbers[i], t->path, t->title, sizeof t->title);
        t->enabled = 1;
        count++;
    }
    for (int32_t p = 0; p < music_library_playlist_count(j->library); p++) {
        const MusicPlaylist *list = music_library_playlist(j->library, p);
        if (p == j->catalog || list->catalog)
            continue;
        for (int32_t t = 0; t < list->count && count < MUSIC_TRACKS; t++) {
            if (jukebox_has_path(tracks, count, list->tracks[t].path))
                continue;
            tracks[count] = list->tracks[t];
            tracks[count].enabled = 1;
            count++;
        }
    }
    int ok = music_library_set_tracks(j->library, j->catalog, tracks, count, 0);
    free(tracks);
    if (!ok)
        jukebox_log("jukebox: seed failed, catalog could not be replaced");
    return ok;
}

/* A playlist of that name that is not the catalog; -1. */
static int32_t jukebox_find_playlist(const Jukebox *j, const char *name)
{
    for (int32_t p = 0; p < music_library_playlist_count(j->library); p++) {
        const MusicPlaylist *list = music_library_playlist(j->library, p);
        // The name is the lookup key and is compared exactly. With a changed constant, stored
        // playlists would no longer be found and jukebox_find_or_add would create new ones beside
        // them.
        if (!list->catalog && strcmp(list->name, name) == 0)
            return p;
    }
    return -1;
}

static int32_t jukebox_find_or_add(Jukebox *j, const char *name)
{
    int32_t p = jukebox_find_playlist(j, name);
    return p >= 0 ? p : music_library_add_playlist(j->library, name);
}

// Only a newly added playlist is filled from the game's saved arrangement. One that exists keeps
// its tracks and is merely assigned to the context again if that points elsewhere.
int32_t jukebox_ensure_playlist(Jukebox *j, DiscVolume *disc, int32_t context, const char *name)
{
    int32_t p = jukebox_find_playlist(j, name);
    if (p >= 0) {
        if (music_library_get_context(j->library, context) != p)
            music_library_set_context(j->library, context, p);
        return p;
    }
    p = music_library_add_playlist(j->library, name);
    if (p < 0)
        return -1;
    BgmPlaylistState *state = (BgmPlaylistState *)calloc(1, sizeof *state);
    MusicTrack *tracks = (MusicTrack *)malloc(sizeof(MusicTrack) * MUSIC_TRACKS);
    if (!state || !tracks) {
        free(state);
        free(tracks);
        return p;
    }
    int slide = context == JUKEBOX_CONTEXT_SLIDE;
    // The saved arrangement comes first, then the disc's default one. The state is zeroed after
    // each failure, so a half-filled record cannot be read below and the playlist just ends up
    // empty.
    if (!save_get_option_blob(slide ? "slide_playlist_kz7" : "bgm_playlist_kz7", state, sizeof *state)) {
        memset(state, 0, sizeof *state);
        int built = slide ? music_build_slide_playlist(state, disc, 0) : music_build_race_playlist(state, disc, 0);
        if (!built)
            memset(state, 0, sizeof *state);
    }
    /* the enabled entries by their disc track, lowest first */
    int32_t numbers[BGM_PLAYLIST_ENTRIES];
    int32_t n = 0;
    // The count may come from saved data, so it is limited to the size of the entries array before
    // it is used as a loop bound.
    uint32_t entries = state->count < uint32_t(BGM_PLAYLIST_ENTRIES) ? state->count : uint32_t(BGM_PLAYLIST_ENTRIES);
    for (uint32_t e = 0; e < entries; e++) {
        if (!state->entries[e].enabled)
            continue;
        int32_t number = bgm_playlist_find_track(disc, state, int32_t(e));
        int32_t k = n++;
        // Insertion sort that shifts larger numbers up: 7, 2, 5 becomes 7, then 2 7, then 2 5 7.
        // Entries with a negative track number sort to the front and are skipped below.
        for (; k > 0 && numbers[k - 1] > number; k--)
            numbers[k] = numbers[k - 1];
        numbers[k] = number;
    }
    const MusicPlaylist *catalog = music_library_playlist(j->library, j->catalog);
    int32_t count = 0;
    for (int32_t i = 0; i < n && catalog; i++) {
        if (numbers[i] < 0)
            continue;
        char path[32];
        snprintf(path, sizeof path, "vx8:%d", numbers[i]);
        for (int32_t t = 0; t < catalog->count; t++)
            if (music_path_equal(catalog->tracks[t].path, path)) {
                // The whole catalog record is copied, title included; a disc track that the
                // catalog does not hold is left out.
                tracks[count++] = catalog->tracks[t];
                break;
            }
    }
    music_library_set_tracks(j->library, p, tracks, count, state->shuffled);
    music_library_set_context(j->library, context, p);
    free(state);
    free(tracks);
    return p;
}

int jukebox_seed(Jukebox *j, DiscVolume *disc, const char *image_path)
{
    music_library_set_disc_path(j->library, image_path);
    j->catalog = music_library_catalog_index(j->library);
    if (j->catalog < 0) {
        jukebox_log("jukebox: seed failed, catalog could not be created");
        return 0;
    }
    if (!jukebox_seed_catalog(j, disc))
        return 0;
    // The catalog has to be complete here, since both calls look up their tracks in it.
    j->race = jukebox_ensure_playlist(j, disc, JUKEBOX_CONTEXT_RACE, RACE_NAME);
    j->slide = jukebox_ensure_playlist(j, disc, JUKEBOX_CONTEXT_SLIDE, SLIDE_NAME);
    // These two get no context here; jukebox_write_back assigns it once the page's lists have
    // changed. Failing to create them does not fail the seeding.
    if (j->folders) {
        j->menu = jukebox_find_or_add(j, MENU_NAME);
        j->replay = jukebox_find_or_add(j, REPLAY_NAME);
    }
    if (j->race < 0 || j->slide < 0) {
        jukebox_log("jukebox: seed failed, playlist could not be created (race=%d slide=%d)", j->race, j->slide);
        return 0;
    }
    return 1;
}

// Gives the subfolder of a file below the music folder, with forward slashes. For "C:/Music" and
// "C:\Music\Rock\Live\a.mp3" the rest is "Rock\Live\a.mp3", the cut falls on its last separator
// and the group is "Rock/Live". A file directly in the folder, or outside it, gets an empty group.
void jukebox_group_text(const char *music_folder, const char *path, char *out, size_t size)
{
    out[0] = 0;
    size_t length = music_folder ? strlen(music_folder) : 0;
    if (!length || strlen(path) <= length)
        return;
    char head[MUSIC_PATH];
    memcpy(head, path, length);
    head[length] = 0;
    if (!music_path_equal(head, music_folder))
        return;
    // The prefix must end at a separator, otherwise "C:/Music2/a.mp3" would pass as part of
    // "C:/Music".
    if (path[length] != '/' && path[length] != '\\')
        return;
    const char *rest = path + length + 1;
    const char *cut = nullptr;
    for (const char *s = rest; *s; s++)
        if (*s == '/' || *s == '\\')
            cut = s;
    if (!cut)
        return;
    size_t n = size_t(cut - rest);
    char group[MUSIC_PATH];
    for (size_t i = 0; i < n; i++)
        group[i] = rest[i] == '\\' ? '/' : rest[i];
    group[n] = 0;
    jukebox_copy_text(out, size, group);
}

/* The first track of the playlist with this path: its position, -1 when
 * there is none or it is disabled. */
static int32_t jukebox_position(const MusicPlaylist *list, const char *path)
{
    for (int32_t t = 0; list && t < list->count; t++)
        if (music_path_equal(list->tracks[t].path, path))
            return list->tracks[t].enabled ? t : -1;
    return -1;
}

/* The disc track number of a "vx8:" path; -1 for a file. */
static int32_t jukebox_disc_number(const char *path)
{
    if (strncmp(path, "vx8:", 4) != 0 || !path[4])
        return -1;
    int32_t n = 0;
    for (const char *s = path + 4; *s; s++) {
        // The limit is tested before the next digit is added, so the largest possible result is
        // 100000 * 10 + 9 = 1000009, far below the int32_t range.
        if (*s < '0' || *s > '9' || n > 100000)
            return -1;
        n = n * 10 + (*s - '0');
    }
    return n;
}

// Orders ASCII letters without regard to case and puts a prefix first, so "Rock" comes before
// "rocker". Bytes are compared as unsigned, which places non-ASCII text after ASCII.
static int jukebox_text_compare(const char *a, const char *b)
{
    for (; *a && *b; a++, b++) {
        char x = jukebox_lower(*a), y = jukebox_lower(*b);
        if (x != y)
            return (unsigned char)x < (unsigned char)y ? -1 : 1;
    }
    return *a ? 1 : *b ? -1 : 0;
}

// Entry i always describes catalog track i; only the order array is sorted. jukebox_update and the
// write-back use catalog indices, so sorting the entries themselves would select the wrong tracks.
// The caller provides room for the full catalog in both arrays.
int32_t jukebox_build_entries(const Jukebox *j, DiscVolume *disc, JukeboxEntry *entries, int32_t *order,
                              int32_t found[2])
{
    const MusicPlaylist *catalog = music_library_playlist(j->library, j->catalog);
    if (!catalog)
        return -1;
    const MusicPlaylist *race = music_library_playlist(j->library, j->race);
    const MusicPlaylist *slide = music_library_playlist(j->library, j->slide);
    int32_t count = catalog->count;
    int32_t hits[2] = {0, 0};
    for (int32_t i = 0; i < count; i++) {
        const MusicTrack *t = &catalog->tracks[i];
        JukeboxEntry *e = &entries[i];
        jukebox_copy_text(e->texts[0], JUKEBOX_TEXT, t->title);
        snprintf(e->texts[1], JUKEBOX_TEXT, "%s", UNKNOWN_ARTIST);
        e->texts[2][0] = 0;
        e->group[0] = 0;
        int32_t number = jukebox_disc_number(t->path);
        if (number >= 0) {
            char texts[3][BGM_TRACK_INFO_TEXT] = {};
            // On success all three texts replace the defaults, even where one is empty; on failure
            // the catalog title and the unknown artist stay.
            if (music_get_track_info(disc, number, texts))
                for (int k = 0; k < 3; k++) {
                    texts[k][BGM_TRACK_INFO_TEXT - 1] = 0;
                    jukebox_copy_text(e->texts[k], JUKEBOX_TEXT, texts[k]);
                }
        } else {
            // Drops the extension for display: "song.live.mp3" becomes "song.live", while a title
            // whose only dot is its first character stays whole.
            char *dot = strrchr(e->texts[0], '.');
            if (dot && dot != e->texts[0])
                *dot = 0;
            jukebox_group_text(j->music_folder, t->path, e->group, JUKEBOX_TEXT);
            if (j->groups && e->group[0])
                jukebox_copy_text(e->texts[1], JUKEBOX_TEXT, e->group);
        }
        e->race_position = jukebox_position(race, t->path);
        e->slide_position = jukebox_position(slide, t->path);
        hits[0] += e->race_position >= 0;
        hits[1] += e->slide_position >= 0;
    }
    if (found) {
        found[0] = hits[0];
        found[1] = hits[1];
    }
    /* with groups: the disc's tracks in catalog order, then the files by
     * group, title and catalog place */
    int32_t n = 0;
    for (int32_t i = 0; i < count; i++)
        if (!j->groups || jukebox_disc_number(catalog->tracks[i].path) >= 0)
            order[n++] = i;
    // The first place a file may take. The insertion below stops here, so files never move in
    // among the disc's tracks.
    int32_t files_from = n;
    for (int32_t i = 0; i < count && j->groups; i++) {
        if (jukebox_disc_number(catalog->tracks[i].path) >= 0)
            continue;
        int32_t k = n++;
        for (; k > files_from; k--) {
            int32_t o = order[k - 1];
            int c = jukebox_text_compare(entries[o].group, entries[i].group);
            if (c == 0)
                c = jukebox_text_compare(entries[o].texts[0], entries[i].texts[0]);
            // Stopping on equality keeps equal files in catalog order. Take disc track 0 and files
            // 1 (Rock, b), 2 (no group, z) and 3 (rock, a): the order grows from 0 1 to 0 2 1 and
            // ends as 0 2 3 1.
            if (c <= 0)
                break;
            order[k] = o;
        }
        order[k] = i;
    }
    return count;
}

/* Each track of the playlist as the index of the first catalog track of
 * its path; tracks the catalog lacks are left out. */
static int32_t jukebox_catalog_indices(const Jukebox *j, int32_t playlist, int32_t *out)
{
    const MusicPlaylist *catalog = music_library_playlist(j->library, j->catalog);
    const MusicPlaylist *list = music_library_playlist(j->library, playlist);
    int32_t n = 0;
    for (int32_t t = 0; list && catalog && t < list->count && n < MUSIC_TRACKS; t++)
        for (int32_t c = 0; c < catalog->count; c++)
            if (music_path_equal(catalog->tracks[c].path, list->tracks[t].path)) {
                out[n++] = c;
                break;
            }
    return n;
}

int jukebox_publish(Jukebox *j, MenuHost *host, DiscVolume *disc)
{
    JukeboxEntry *entries = (JukeboxEntry *)malloc(sizeof(JukeboxEntry) * MUSIC_TRACKS);
    MenuJukeboxTrack *tracks = (MenuJukeboxTrack *)malloc(sizeof(MenuJukeboxTrack) * MUSIC_TRACKS);
    int32_t order[MUSIC_TRACKS], found[2];
    // A failed allocation and a missing catalog both become -1, so one test covers them and the
    // frees at the end run either way.
    int32_t count = entries && tracks ? jukebox_build_entries(j, disc, entries, order, found) : -1;
    int ok = count >= 0;
    if (ok) {
        fprintf(stderr, "jukebox: race list %d (%d songs), slideshow list %d (%d songs)\n", j->race, found[0], j->slide,
               found[1]);
        for (int32_t i = 0; i < count; i++) {
            for (int k = 0; k < 3; k++)
                tracks[i].texts[k] = entries[i].texts[k];
            tracks[i].race_position = entries[i].race_position;
            tracks[i].slide_position = entries[i].slide_position;
        }
        const MusicPlaylist *race = music_library_playlist(j->library, j->race);
        const MusicPlaylist *slide = music_library_playlist(j->library, j->slide);
        int32_t shuffle[2] = {race ? race->shuffle : 0, slide ? slide->shuffle : 0};
        ok = menu_install_jukebox_library(host, tracks, count, shuffle);
    }
    if (ok)
        menu_set_default_library(host, order, count);
    if (ok && j->folders && j->menu >= 0 && j->replay >= 0) {
        int32_t menu[MUSIC_TRACKS], replay[MUSIC_TRACKS];
        int32_t menu_count = jukebox_catalog_indices(j, j->menu, menu);
        int32_t replay_count = jukebox_catalog_indices(j, j->replay, replay);
        menu_set_jukebox_tracks(host, menu, menu_count, replay, replay_count);
        fprintf(stderr, "jukebox: folders menu=%d replay=%d\n", menu_count, replay_count);
    }
    free(entries);
    free(tracks);
    return ok;
}

// Paths are compared byte for byte here, so a change of case alone counts as a difference. Titles
// are ignored, and flags count only as zero or nonzero.
static int jukebox_same_tracks(const MusicPlaylist *list, const MusicTrack *tracks, int32_t count, int32_t shuffle)
{
    if (!list || list->count != count || (list->shuffle != 0) != (shuffle != 0))
        return 0;
    for (int32_t t = 0; t < count; t++)
        if (strcmp(list->tracks[t].path, tracks[t].path) || (list->tracks[t].enabled != 0) != (tracks[t].enabled != 0))
            return 0;
    return 1;
}

/* The tracks into the playlist when they differ from it: 1 when stored. */
static int jukebox_store(Jukebox *j, int32_t playlist, const MusicTrack *tracks, int32_t count, int32_t shuffle)
{
    // An unchanged list returns 0 just as a failed store does, and in both cases the callers leave
    // contexts and the enabled state alone.
    if (playlist < 0 || jukebox_same_tracks(music_library_playlist(j->library, playlist), tracks, count, shuffle))
        return 0;
    return music_library_set_tracks(j->library, playlist, tracks, count, shuffle);
}

void jukebox_write_back(Jukebox *j)
{
    const MusicPlaylist *catalog = music_library_playlist(j->library, j->catalog);
    MusicTrack *tracks = (MusicTrack *)malloc(sizeof(MusicTrack) * MUSIC_TRACKS);
    if (!catalog || !tracks || !j->host) {
        free(tracks);
        return;
    }
    int32_t race_shuffle = 0;
    for (int32_t page = 0; page < 2; page++) {
        int32_t playlist = page == 0 ? j->race : j->slide;
        const MusicPlaylist *current = music_library_playlist(j->library, playlist);
        int32_t order[MUSIC_TRACKS], enabled[MUSIC_TRACKS];
        // Starts from the stored shuffle so that a value exists even if the host supplies none.
        int32_t shuffle = current ? current->shuffle : 0;
        int32_t n = menu_get_page_playlist(j->host, page, order, enabled, MUSIC_TRACKS, &shuffle);
        if (page == 0)
            race_shuffle = shuffle;
        // The indices only make sense if the page lists exactly the published catalog; with any
        // other count the playlist stays untouched.
        if (n < 0 || n != catalog->count)
            continue;
        int32_t count = 0;
        for (int32_t k = 0; k < n; k++)
            if (order[k] >= 0 && order[k] < n && enabled[order[k]]) {
                tracks[count] = catalog->tracks[order[k]];
                tracks[count++].enabled = 1;
            }
        // Only an arrangement that really changed claims its context and switches the library on,
        // so closing an untouched page alters no settings.
        if (jukebox_store(j, playlist, tracks, count, shuffle)) {
            music_library_set_context(j->library, page == 0 ? JUKEBOX_CONTEXT_RACE : JUKEBOX_CONTEXT_SLIDE,
                                      playlist);
            music_library_set_enabled(j->library, 1);
        }
        // Looked up again after the library may have changed, so the next pass does not rely on a
        // pointer taken before the store.
        catalog = music_library_playlist(j->library, j->catalog);
    }
    for (int32_t list = 0; list < 2 && j->folders; list++) {
        int32_t playlist = list == 0 ? j->menu : j->replay;
        int32_t numbers[MUSIC_TRACKS];
        int32_t n = playlist >= 0 ? menu_get_music_list(j->host, list, numbers, MUSIC_TRACKS) : -1;
        if (n < 0)
            continue;
        int32_t count = 0;
        for (int32_t i = 0; i < n; i++)
            if (numbers[i] >= 0 && numbers[i] < catalog->count) {
                tracks[count] = catalog->tracks[numbers[i]];
                tracks[count++].enabled = 1;
            }
        // The menu and replay lists take over the race page's shuffle setting.
        if (!jukebox_store(j, playlist, tracks, count, race_shuffle))
            continue;
        // An emptied list must not stay assigned: the menu context is then cleared with -1, while
        // replays fall back to whatever playlist the race context uses.
        if (list == 0)
            music_library_set_context(j->library, JUKEBOX_CONTEXT_MENU, count ? playlist : -1);
        else
            music_library_set_context(j->library, JUKEBOX_CONTEXT_REPLAY,
                                      count ? playlist : music_library_get_context(j->library, JUKEBOX_CONTEXT_RACE));
        music_library_set_enabled(j->library, 1);
        catalog = music_library_playlist(j->library, j->catalog);
    }
    free(tracks);
}
