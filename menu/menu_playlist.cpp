/*
 * menu_playlist.cpp: the two background-music playlists of the options
 * (the race list "bgm_playlist", also the replay theater's, and the
 * slideshow list "slide_playlist"): the stored 2,064-byte record, its
 * script form with "play_data" and "shuffle", the volumes derived from
 * the raw options, "getAllMusicList", and the custom music library that
 * replaces the disc's lists while it is installed.
 *
 * Record: byte 0 the entry count (0..128), bytes 1..3 zero, byte 6 the
 * shuffle flag, other header bytes carried; from offset 16, 128 entries
 * of 16 bytes whose bytes 0..7 are the builder's track identity and
 * bytes 8..11 the play data. The script form of an entry is
 * [b11, b8, b9, b10]: its play position, two flags (the second one
 * "enabled") and its track.
 */
#include "menu/menu_local.h"

#include <string.h>

// Playlists move between a byte record, a script list under the game's options, and the order
// arrays handed to the host. Loading takes the record from the stored options, or has it built
// from the disc, and publishes it to the scripts. Storing writes the script values back over the
// record, so bytes the scripts never see are carried along. Storing does nothing until a load has
// succeeded, and nothing while jukebox_library is set, which keeps custom entries out of the saved
// records. The slide record belongs to a host, while the race record is shared by the whole run.
enum {
    PLAYLIST_HEADER = 16,
    PLAYLIST_ENTRY = 16,
    PLAYLIST_SHUFFLE = 6,
    PLAYLIST_PLAY_DATA = 8,
};

/* The raw volumes run to 128; absent ones count as 120. */
#define PLAYLIST_RAW_VOLUME_DEFAULT 120.0
// Divisor that turns a raw volume into the scripts' scale: 64 gives 0.5 and 128 gives 1.0.
#define PLAYLIST_RAW_VOLUME_FULL 128.0

// Names under which the records are kept in the stored options. Changing one means records saved
// under the old name are no longer found, and the list is built from the disc again.
static const char *const SLIDE_KEY = "slide_playlist_kz7";
static const char *const BGM_KEY = "bgm_playlist_kz7";

/* The race record is one for the run, owned by the host that last loaded it. */
static uint8_t g_race_record[MENU_PLAYLIST_RECORD_SIZE];
// Non-zero once the race record was filled from either source; menu_store_bgm_playlist refuses to
// run before that.
static int g_race_loaded;
// A plain reference that must not outlive its host, which is why menu_forget_playlist_host exists.
static MenuHost *g_race_owner;

MenuHost *menu_playlist_owner(void)
{
    return g_race_owner;
}

// Only the current owner is cleared, so forgetting an older host does not disturb a newer one's
// claim. The record and its loaded flag stay valid for the run.
void menu_forget_playlist_host(MenuHost *host)
{
    if (g_race_owner == host)
        g_race_owner = nullptr;
}

// A null object gives null, so lookups can be chained and only the last result needs a test.
static AdhocObject *playlist_member_object(MenuHost *host, AdhocObject *object, const char *name)
{
    AdhocValue v;
    if (!object || !adhoc_get_member(host->vm, object, name, &v))
        return nullptr;
    return adhoc_as_object(&v, ADHOC_KIND_OBJECT);
}

// The same lookup for arrays; a member of another kind also yields null.
static AdhocObject *playlist_member_array(MenuHost *host, AdhocObject *object, const char *name)
{
    AdhocValue v;
    if (!object || !adhoc_get_member(host->vm, object, name, &v))
        return nullptr;
    return adhoc_as_object(&v, ADHOC_KIND_ARRAY);
}

// Looked up afresh on each call, so an "option" object replaced by the scripts is picked up.
static AdhocObject *playlist_option(MenuHost *host)
{
    return playlist_member_object(host, menu_game_object(host), "option");
}

static AdhocObject *playlist_main(MenuHost *host)
{
    return playlist_member_object(host, adhoc_root_module(host->vm), "main");
}

static void playlist_push_int(AdhocContext *vm, AdhocObject *array, int64_t n)
{
    AdhocValue v;
    adhoc_make_int(&v, n);
    adhoc_array_push(vm, array, &v);
}

static void playlist_set_object(AdhocContext *vm, AdhocObject *object, const char *name, AdhocObject *value)
{
    AdhocValue v;
    adhoc_make_object_value(&v, value);
    adhoc_set_member(vm, object, name, &v);
}

static void playlist_set_int(AdhocContext *vm, AdhocObject *object, const char *name, int64_t n)
{
    AdhocValue v;
    adhoc_make_int(&v, n);
    adhoc_set_member(vm, object, name, &v);
}

// Entry 3 starts at 16 + 3 * 16 = 64, and entry 127 at 2,048, ending exactly at the record's 2,064
// bytes. The index is not checked here.
static uint8_t *playlist_entry(uint8_t *record, int32_t i)
{
    return record + PLAYLIST_HEADER + i * PLAYLIST_ENTRY;
}

// The count byte can hold up to 255, so it is capped at the number of entries the record has room
// for: 200 reads as 128.
static int32_t playlist_count(const uint8_t *record)
{
    return record[0] < MENU_PLAYLIST_ENTRIES ? (int32_t)record[0] : (int32_t)MENU_PLAYLIST_ENTRIES;
}

/* main.game.option.<name> := {play_data, shuffle} of the record. */
static void playlist_to_script(MenuHost *host, AdhocObject *option, const char *name, uint8_t *record,
                               int32_t count)
{
    AdhocContext *vm = host->vm;
    AdhocObject *list = menu_new_member_object(vm, option, name);
    AdhocObject *play_data = adhoc_new_array(vm);
    playlist_set_object(vm, list, "play_data", play_data);
    for (int32_t i = 0; i < count; i++) {
        const uint8_t *e = playlist_entry(record, i);
        AdhocObject *element = adhoc_new_array(vm);
        AdhocValue v;
        adhoc_make_object_value(&v, element);
        adhoc_array_push(vm, play_data, &v);
        // Bytes 8..11 holding 1, 0, 5, 2 become the script element [2, 1, 0, 5].
        // playlist_write_entry uses the same order in reverse, so the two tables must change
        // together.
        const int order[4] = {11, 8, 9, 10};
        for (int b : order)
            playlist_push_int(vm, element, e[b]);
    }
    playlist_set_int(vm, list, "shuffle", record[PLAYLIST_SHUFFLE]);
}

static void playlist_set_volume(MenuHost *host, AdhocObject *option, const char *name, const char *raw_name)
{
    // With no raw option the scripts see 120 / 128 = 0.9375.
    double raw = menu_get_option_number(host, raw_name, PLAYLIST_RAW_VOLUME_DEFAULT);
    AdhocValue v;
    adhoc_make_float(&v, raw / PLAYLIST_RAW_VOLUME_FULL);
    adhoc_set_member(host->vm, option, name, &v);
}

// Checks the header only, not the entries. A stored slide record that fails is discarded and built
// anew.
static int playlist_slide_record_valid(const uint8_t *record)
{
    return record[0] <= MENU_PLAYLIST_ENTRIES && record[1] == 0 && record[2] == 0 && record[3] == 0;
}

void menu_load_slide_playlist(MenuHost *host)
{
    AdhocObject *game = menu_game_object(host);
    AdhocObject *option = playlist_option(host);
    if (!game || !option)
        return;
    menu_store_native(host->vm, game, "getAllMusicList", menu_native_disc_music, host);
    uint8_t record[MENU_PLAYLIST_RECORD_SIZE];
    // A failed read may leave anything in the buffer, so it is zeroed before the builder fills it.
    if (!menu_game_get_option_blob(SLIDE_KEY, record, sizeof record) || !playlist_slide_record_valid(record)) {
        memset(record, 0, sizeof record);
        // With neither source available, this leaves before the loaded flag is set or a list is
        // published.
        if (!menu_audio_build_slide_playlist(record, host->disc, sizeof record))
            return;
    }
    host->slide_record_loaded = 1;
    // This copy is the baseline: menu_store_slide_playlist compares against it to find out whether
    // the scripts changed anything.
    memcpy(host->slide_record, record, sizeof record);
    playlist_to_script(host, option, "slide_playlist", record, playlist_count(record));
    playlist_set_volume(host, option, "slide_bgm_volume", "slide_bgm_volume_raw");
}

void menu_load_bgm_playlist(MenuHost *host)
{
    AdhocObject *option = playlist_option(host);
    if (!option)
        return;
    // The host becomes owner even if no record can be loaded below.
    g_race_owner = host;
    g_race_loaded = menu_game_get_option_blob(BGM_KEY, g_race_record, sizeof g_race_record);
    if (!g_race_loaded) {
        memset(g_race_record, 0, sizeof g_race_record);
        g_race_loaded = menu_audio_build_race_playlist(g_race_record, host->disc, sizeof g_race_record);
    }
    if (g_race_loaded)
        playlist_to_script(host, option, "bgm_playlist", g_race_record, playlist_count(g_race_record));
    // The replay volume does not depend on the record, so it is set even when no list was
    // published.
    playlist_set_volume(host, option, "replay_bgm_volume", "replay_bgm_volume_raw");

    AdhocObject *main_module = playlist_main(host);
    if (!main_module)
        return;
    int32_t numbers[MENU_JUKEBOX_LIST_MAX];
    int32_t n = menu_audio_build_library(host->disc, numbers, MENU_JUKEBOX_LIST_MAX);
    // A negative result counts as an empty library, and a larger one is cut to the size of the
    // local array.
    n = n < 0 ? 0 : n > MENU_JUKEBOX_LIST_MAX ? MENU_JUKEBOX_LIST_MAX : n;
    AdhocObject *library = adhoc_new_array(host->vm);
    for (int32_t i = 0; i < n; i++)
        playlist_push_int(host->vm, library, numbers[i]);
    playlist_set_object(host->vm, main_module, "default_library_playlist", library);
}

/* Element i of "play_data" when it is an array of exactly four values. */
static AdhocObject *playlist_element(AdhocObject *play_data, int32_t i)
{
    AdhocValue v;
    adhoc_array_get(&v, play_data, i);
    AdhocObject *element = adhoc_as_object(&v, ADHOC_KIND_ARRAY);
    return element && adhoc_array_length(element) == 4 ? element : nullptr;
}

// Puts a four-value script element back into bytes 11, 8, 9 and 10: [2, 1, 0, 5] stores 2 in byte
// 11 and 5 in byte 10. The track identity in bytes 0..7 is left untouched. Callers must have
// checked the length, as playlist_element does.
static void playlist_write_entry(uint8_t *entry, AdhocObject *element)
{
    const int order[4] = {11, 8, 9, 10};
    for (int k = 0; k < 4; k++) {
        AdhocValue v;
        adhoc_array_get(&v, element, k);
        entry[order[k]] = (uint8_t)menu_number_to_int(adhoc_to_double(&v));
    }
}

/* The "shuffle" member's truth into byte 6, when the list has one. */
static void playlist_read_shuffle(MenuHost *host, AdhocObject *list, uint8_t *record)
{
    AdhocValue v;
    if (adhoc_get_member(host->vm, list, "shuffle", &v))
        record[PLAYLIST_SHUFFLE] = adhoc_is_true(&v) ? 1 : 0;
}

void menu_store_slide_playlist(MenuHost *host)
{
    // With a custom library installed the script list no longer describes this record, so it must
    // not be written over it.
    if (!host || !host->slide_record_loaded || host->jukebox_library)
        return;
    AdhocObject *option = playlist_option(host);
    AdhocObject *list = playlist_member_object(host, option, "slide_playlist");
    AdhocObject *play_data = playlist_member_array(host, list, "play_data");
    if (!play_data)
        return;
    uint8_t record[MENU_PLAYLIST_RECORD_SIZE];
    // Edits go into a copy, so leaving halfway through leaves the host's record whole.
    memcpy(record, host->slide_record, sizeof record);
    int32_t n = adhoc_array_length(play_data);
    // The scripts may reorder or switch entries but not add or remove them: a list whose length
    // differs from the loaded count is not stored.
    if (n != record[0] || n > MENU_PLAYLIST_ENTRIES)
        return;
    for (int32_t i = 0; i < n; i++) {
        AdhocObject *element = playlist_element(play_data, i);
        // One malformed element gives up the whole store, so a record is never saved partly
        // updated.
        if (!element)
            return;
        playlist_write_entry(playlist_entry(record, i), element);
    }
    playlist_read_shuffle(host, list, record);
    // This runs on every menu_apply_pending, so an unchanged list must stop here or each pass
    // would ask for a save.
    if (memcmp(record, host->slide_record, sizeof record) == 0)
        return;
    menu_game_set_option_blob(SLIDE_KEY, record, sizeof record);
    menu_game_write_blob(host->vm, option, SLIDE_KEY, record, sizeof record);
    // The baseline moves to the new content, so the next pass finds no difference; need_save then
    // triggers the auto-save.
    memcpy(host->slide_record, record, sizeof record);
    host->need_save = 1;
}

// More lenient than the slide version: it edits the shared record in place, stops at the shorter
// of the two lengths and passes over malformed elements. It puts the record into the options
// without asking for a save itself.
void menu_store_bgm_playlist(MenuHost *host)
{
    if (!host || host->jukebox_library || !g_race_loaded)
        return;
    AdhocObject *list = playlist_member_object(host, playlist_option(host), "bgm_playlist");
    AdhocObject *play_data = playlist_member_array(host, list, "play_data");
    if (!play_data)
        return;
    int32_t n = adhoc_array_length(play_data);
    for (int32_t i = 0; i < g_race_record[0] && i < MENU_PLAYLIST_ENTRIES && i < n; i++) {
        AdhocObject *element = playlist_element(play_data, i);
        if (element)
            playlist_write_entry(playlist_entry(g_race_record, i), element);
    }
    playlist_read_shuffle(host, list, g_race_record);
    menu_game_set_option_blob(BGM_KEY, g_race_record, sizeof g_race_record);
}

void menu_leave_slide_project(MenuHost *host)
{
    if (!host || !menu_project_module_is(host, "SlideProject"))
        return;
    // The pages are finalized first, so the stores read the script lists as the pages leave them.
    menu_pop_all_pages(host);
    menu_store_bgm_playlist(host);
    menu_store_slide_playlist(host);
}

/* ------------------------------------------------------------------ */
/* getAllMusicList                                                      */

int32_t menu_native_disc_music(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                               AdhocValue *out)
{
    MenuHost *host = menu_host_of(ctx);
    AdhocObject *list = adhoc_new_array(ctx);
    // The result is set before anything is filled in, so a missing host or an empty disc list
    // still gives the scripts an array, not nil.
    adhoc_make_object_value(out, list);
    int32_t count = host ? menu_audio_count_tracks(host->disc, "racing") : 0;
    for (int32_t i = 0; i < count; i++) {
        char texts[3][128] = {};
        // A track without information is left out, but the others keep their own index: if track 1
        // fails, the list holds tracks numbered 0 and 2.
        if (!menu_audio_get_track_info(host->disc, i, texts))
            continue;
        AdhocObject *track = adhoc_new_array(ctx);
        for (auto &t : texts) {
            // Forces an end within the 128 bytes, so each text is at most 127 characters long.
            t[sizeof t - 1] = 0;
            AdhocValue v;
            adhoc_make_string(&v, ctx, t);
            adhoc_array_push(ctx, track, &v);
        }
        // The number goes last, giving [text, text, text, number]; menu_native_local_music serves
        // tracks of the same shape.
        playlist_push_int(ctx, track, i);
        AdhocValue v;
        adhoc_make_object_value(&v, track);
        adhoc_array_push(ctx, list, &v);
    }
    return 0;
}

// Returns the array that menu_install_jukebox_library stored as "_local_music", the same object on
// each call, or nil when there is none.
static int32_t menu_native_local_music(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                       AdhocValue *argv, AdhocValue *out)
{
    MenuHost *host = menu_host_of(ctx);
    AdhocObject *game = host ? menu_game_object(host) : nullptr;
    if (!game || !adhoc_get_member(ctx, game, "_local_music", out))
        adhoc_make_nil(out);
    return 0;
}

/* ------------------------------------------------------------------ */
/* The custom music library                                             */

static int playlist_page_entered(MenuHost *host)
{
    int32_t page = menu_get_current_page(host);
    // The range test comes first because the current page may not be a valid index into
    // page_entered.
    return page >= 0 && page < host->page_count && host->page_entered[page];
}

// Replaces the music list, the default library and both playlists with the caller's tracks. It
// must run before the current page is entered and returns 0 otherwise. A null `tracks` is accepted
// only with a count of 0, which installs empty lists. Script objects that do not exist are passed
// over, and the call still succeeds.
int menu_install_jukebox_library(MenuHost *host, const MenuJukeboxTrack *tracks, int32_t count,
                                 const int32_t *shuffle_flags)
{
    if (!host || count < 0 || count > MENU_JUKEBOX_LIST_MAX || (count > 0 && !tracks) || playlist_page_entered(host))
        return 0;
    AdhocContext *vm = host->vm;
    AdhocObject *game = menu_game_object(host);
    AdhocObject *option = playlist_option(host);
    if (game) {
        AdhocObject *local = adhoc_new_array(vm);
        for (int32_t i = 0; i < count; i++) {
            AdhocObject *track = adhoc_new_array(vm);
            for (const char *t : tracks[i].texts) {
                AdhocValue v;
                // A null text becomes an empty string, so the track number stays at index 3.
                adhoc_make_string(&v, vm, t ? t : "");
                adhoc_array_push(vm, track, &v);
            }
            playlist_push_int(vm, track, i);
            AdhocValue v;
            adhoc_make_object_value(&v, track);
            adhoc_array_push(vm, local, &v);
        }
        playlist_set_object(vm, game, "_local_music", local);
        menu_store_native(vm, game, "getAllMusicList", menu_native_local_music, host);
    }
    AdhocObject *main_module = playlist_main(host);
    if (main_module) {
        AdhocObject *library = adhoc_new_array(vm);
        for (int32_t i = 0; i < count; i++)
            playlist_push_int(vm, library, i);
        playlist_set_object(vm, main_module, "default_library_playlist", library);
    }
    for (int list = 0; option && list < 2; list++) {
        AdhocObject *object = menu_new_member_object(vm, option, list == 0 ? "bgm_playlist" : "slide_playlist");
        AdhocObject *play_data = adhoc_new_array(vm);
        for (int32_t i = 0; i < count; i++) {
            // A position of 3 gives [3, 0, 1, 3], an enabled entry; a negative one such as -1
            // gives [-1, 0, 0, -1], present but disabled. Every track therefore has an element in
            // both lists, at its own index.
            int32_t p = list == 0 ? tracks[i].race_position : tracks[i].slide_position;
            AdhocObject *element = adhoc_new_array(vm);
            playlist_push_int(vm, element, p);
            playlist_push_int(vm, element, 0);
            playlist_push_int(vm, element, p >= 0 ? 1 : 0);
            playlist_push_int(vm, element, p);
            AdhocValue v;
            adhoc_make_object_value(&v, element);
            adhoc_array_push(vm, play_data, &v);
        }
        playlist_set_object(vm, object, "play_data", play_data);
        // The flags are indexed like the lists, 0 for race and 1 for slideshow; a null pointer
        // means no shuffle for both.
        playlist_set_int(vm, object, "shuffle", shuffle_flags && shuffle_flags[list] != 0);
    }
    // From here on both record stores are turned off, while menu_set_default_library and
    // menu_get_page_playlist start to answer.
    host->jukebox_library = 1;
    return 1;
}

// Needs an installed custom library. The array is replaced as a whole, not appended to, and a
// count of 0 leaves it empty.
int menu_set_default_library(MenuHost *host, const int32_t *numbers, int32_t count)
{
    if (!host || !host->jukebox_library || count < 0 || (count > 0 && !numbers))
        return 0;
    AdhocObject *main_module = playlist_main(host);
    if (!main_module)
        return 0;
    AdhocObject *library = adhoc_new_array(host->vm);
    for (int32_t i = 0; i < count; i++)
        playlist_push_int(host->vm, library, numbers[i]);
    playlist_set_object(host->vm, main_module, "default_library_playlist", library);
    return 1;
}

// Like the library, the lists cannot change once the current page has been entered.
int menu_set_jukebox_tracks(MenuHost *host, const int32_t *menu_list, int32_t menu_count, const int32_t *replay_list,
                            int32_t replay_count)
{
    if (!host || playlist_page_entered(host))
        return 0;
    // A null list or a negative count is the way to switch the extras off, and it counts as
    // success.
    if (!menu_list || !replay_list || menu_count < 0 || replay_count < 0) {
        host->jukebox_extras = 0;
        host->menu_list_count = host->replay_list_count = 0;
        return 1;
    }
    host->jukebox_extras = 1;
    // Longer lists are cut to the fixed arrays without an error.
    host->menu_list_count = menu_count < MENU_JUKEBOX_LIST_MAX ? menu_count : MENU_JUKEBOX_LIST_MAX;
    host->replay_list_count = replay_count < MENU_JUKEBOX_LIST_MAX ? replay_count : MENU_JUKEBOX_LIST_MAX;
    for (int32_t i = 0; i < host->menu_list_count; i++)
        host->menu_list[i] = (uint16_t)menu_list[i];
    for (int32_t i = 0; i < host->replay_list_count; i++)
        host->replay_list[i] = (uint16_t)replay_list[i];
    return 1;
}

// Fills `order` with every track index once, in playing order, and `enabled` by track index.
// Returns the number of tracks, or -1 when the list is missing, malformed or larger than
// `capacity`; `enabled` may already be partly written by then.
int32_t menu_get_page_playlist(MenuHost *host, int32_t list, int32_t *order, int32_t *enabled, int32_t capacity,
                               int32_t *shuffle)
{
    if (!host || !host->jukebox_library || (list != 0 && list != 1) || capacity < 0 || !order || !enabled)
        return -1;
    int32_t page = menu_get_current_page(host);
    const char *page_name = menu_get_current_page_name(host);
    // An entered "MusicRoot" is finalized before the lists are read, so the answer reflects the
    // state it leaves behind.
    if (page_name && strcmp(page_name, "MusicRoot") == 0 && playlist_page_entered(host))
        menu_finalize_page(host, page);
    AdhocObject *object = playlist_member_object(host, playlist_option(host), list == 0 ? "bgm_playlist"
                                                                                       : "slide_playlist");
    AdhocObject *play_data = playlist_member_array(host, object, "play_data");
    if (!play_data)
        return -1;
    int32_t n = adhoc_array_length(play_data);
    if (n > capacity || n > MENU_JUKEBOX_LIST_MAX)
        return -1;
    int32_t position[MENU_JUKEBOX_LIST_MAX];
    uint8_t placed[MENU_JUKEBOX_LIST_MAX] = {};
    for (int32_t i = 0; i < n; i++) {
        AdhocObject *element = playlist_element(play_data, i);
        if (!element)
            return -1;
        AdhocValue v;
        adhoc_array_get(&v, element, 2);
        // Index 2 is the enabled flag and index 0 the play position, as
        // menu_install_jukebox_library lays them out.
        enabled[i] = adhoc_is_true(&v) ? 1 : 0;
        adhoc_array_get(&v, element, 0);
        position[i] = menu_number_to_int(adhoc_to_double(&v));
    }
    int32_t k_out = 0;
    // Enabled tracks come out by position, and equal positions keep their index order. With
    // positions 1, 0, -1 and the third track disabled, this yields 1, 0.
    for (int32_t k = 0; k < n; k++)
        for (int32_t l = 0; l < n; l++)
            if (enabled[l] && !placed[l] && position[l] == k) {
                order[k_out++] = l;
                placed[l] = 1;
            }
    // The rest follow in index order: disabled tracks, and enabled ones whose position lies
    // outside 0..n-1. The example above ends as 1, 0, 2.
    for (int32_t l = 0; l < n; l++)
        if (!placed[l])
            order[k_out++] = l;
    AdhocValue v;
    // Without a "shuffle" member the caller's value is left alone, so it should be initialized
    // beforehand.
    if (shuffle && object && adhoc_get_member(host->vm, object, "shuffle", &v))
        *shuffle = adhoc_is_true(&v) ? 1 : 0;
    return n;
}

// Reads the track numbers from the jukebox page's own "music_list", and needs both the extras and
// a page object. On -1 some of `out` may already have been written.
int32_t menu_get_music_list(MenuHost *host, int32_t list, int32_t *out, int32_t capacity)
{
    if (!host || !host->jukebox_extras || !host->jukebox_page_object || (list != 0 && list != 1) || !out)
        return -1;
    AdhocObject *music_list = playlist_member_array(host, host->jukebox_page_object, "music_list");
    // The two lists sit at indexes 3 and 4, so list 1 needs an array of at least five.
    if (!music_list || adhoc_array_length(music_list) <= 3 + list)
        return -1;
    AdhocValue v;
    adhoc_array_get(&v, music_list, 3 + list);
    AdhocObject *chosen = adhoc_as_object(&v, ADHOC_KIND_ARRAY);
    if (!chosen)
        return -1;
    int32_t n = adhoc_array_length(chosen);
    if (n > capacity)
        return -1;
    for (int32_t i = 0; i < n; i++) {
        adhoc_array_get(&v, chosen, i);
        AdhocObject *element = adhoc_as_object(&v, ADHOC_KIND_ARRAY);
        // The number is read from index 3, so an element must have at least four values.
        if (!element || adhoc_array_length(element) <= 3)
            return -1;
        adhoc_array_get(&v, element, 3);
        out[i] = menu_number_to_int(adhoc_to_double(&v));
    }
    return n;
}
