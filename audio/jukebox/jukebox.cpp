/*
 * jukebox.cpp: the jukebox's life on the slideshow project: attaching
 * to the page when custom music is on, following the scripts' stream
 * request each frame with single catalog tracks, detaching with the
 * arrangement written back, and the diagnostic log.
 */
#include "audio/jukebox/jukebox_local.h"

#include "menu/menu.h"
#include "platform/app/app.h"
#include "platform/audio.h"
#include "platform/host/host.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

// Keeps one static record whose host pointer doubles as the attached flag: it is set only after
// jukebox_publish succeeded, cleared by jukebox_detach, and update and detach do nothing while it
// is null. Attaching initialises the record, seeds the catalog, scans the music folder and
// publishes the result, in that order. From then on jukebox_update turns each new stream
// generation into a library request for a catalog index and installs or removes jukebox_output,
// which pulls the samples. Detaching stops the sound before the page's arrangement is written
// back.
enum {
    JUKEBOX_LOG_LINE = 512,
    JUKEBOX_LOG_LIMIT = 65536,
};

static Jukebox g_jukebox;

Jukebox *jukebox_global(void)
{
    return &g_jukebox;
}

static int jukebox_custom_music_on(void)
{
    const char *value = app_options_get("audio.custom_music", "0");
    return strcmp(value, "1") == 0;
}

// A missing or empty catalog also counts as disc-only, since no file path turns up in it.
static int jukebox_disc_only(const MusicPlaylist *catalog)
{
    if (!catalog)
        return 1;
    for (int32_t t = 0; t < catalog->count; t++)
        if (strncmp(catalog->tracks[t].path, "vx8:", 4) != 0)
            return 0;
    return 1;
}

void jukebox_attach(MenuHost *host)
{
    if (!host || g_jukebox.host)
        return;
    const char *settings = app_settings_path();
    int on = jukebox_custom_music_on();
    jukebox_log("jukebox: attach called options=%s custom_music=%d", settings[0] ? settings : "-", on);
    if (!on || !settings[0]) {
        fprintf(stderr, "jukebox: native disc-only entry, custom music off\n");
        jukebox_log("jukebox: early return, custom music off (audio.custom_music=%d)", on);
        return;
    }
    music_library_open(1);
    jukebox_attach_library(host, music_library_global(), settings, app_image_path());
}

void jukebox_attach_library(MenuHost *host, MusicLibrary *library, const char *settings_path,
                            const char *image_path)
{
    if (!host || g_jukebox.host)
        return;
    if (!library) {
        jukebox_log("jukebox: early return, library could not be opened");
        return;
    }
    DiscVolume *disc = disc_open_volume(image_path, nullptr);
    if (!disc) {
        jukebox_log("jukebox: early return, disc volume could not be opened (disc=%s)", image_path);
        return;
    }
    Jukebox *j = &g_jukebox;
    jukebox_init(j, library);
    menu_set_jukebox_tracks(host, nullptr, 0, nullptr, 0);
    if (!jukebox_seed(j, disc, image_path))
        jukebox_log("jukebox: seeding failed, continuing with the local Music folder");
    j->catalog = music_library_catalog_index(library);
    if (j->catalog < 0) {
        jukebox_log("jukebox: Music folder not scanned, catalog unavailable");
        if (j->menu < 0) {
            fprintf(stderr, "jukebox: native disc-only entry\n");
            disc_close_volume(disc);
            return;
        }
    } else {
        char folder[MUSIC_PATH];
        if (music_create_folder(settings_path, folder, sizeof folder)) {
            int32_t before = music_library_playlist(library, j->catalog)->count, entries = 0;
            // The scan follows the seeding, so the disc's tracks get the free catalog places first
            // and the race and slideshow playlists are made before new files arrive. The count is
            // taken before and after to log how many tracks the scan added.
            music_library_scan_folder(library, j->catalog, folder, 0, &entries);
            snprintf(j->music_folder, sizeof j->music_folder, "%s", folder);
            int32_t after = music_library_playlist(library, j->catalog)->count;
            fprintf(stderr, "jukebox: Music folder=%s added=%d catalog=%d\n", folder, after - before, after);
            jukebox_log("jukebox: Music folder=%s added=%d catalog=%d", folder, after - before, after);
        }
    }
    // A catalog without files is still published when the menu playlist exists, which needs the
    // folders setting; otherwise the page stays with the disc's own list.
    if (j->menu < 0 && jukebox_disc_only(music_library_playlist(library, j->catalog))) {
        fprintf(stderr, "jukebox: native disc-only entry\n");
        disc_close_volume(disc);
        return;
    }
    if (jukebox_publish(j, host, disc)) {
        // Set last, because a host stored without a published library would let jukebox_update act
        // on indices the page never received.
        j->host = host;
        j->playing = 0;
        music_library_keep_open(1);
        fprintf(stderr, "jukebox: original Library, master=%d folders=%d\n", jukebox_custom_music_on(),
                j->folders);
    }
    disc_close_volume(disc);
}

int jukebox_is_host(MenuHost *host)
{
    return host && g_jukebox.host == host;
}

MenuHost *jukebox_host(void)
{
    return g_jukebox.host;
}

// Fills the buffer completely on each call: 4 bytes per frame, two 16-bit samples, so 512 frames
// without a playing track become 2048 zero bytes.
void jukebox_output(int16_t *out, int32_t frames, void *user)
{
    Jukebox *j = (Jukebox *)user;
    if (j->playing && music_library_pull(j->library, JUKEBOX_CONTEXT_MENU, out, frames, j->volume, j->paused))
        return;
    memset(out, 0, size_t(frames) * 4);
}

// Leaves stream_generation alone, so a cancelled track does not start again by itself; the scripts
// have to raise a new generation.
static void jukebox_cancel(Jukebox *j)
{
    music_library_request(j->library, -1, -1);
    j->playing = 0;
}

void jukebox_update(int output_allowed)
{
    Jukebox *j = &g_jukebox;
    if (!j->host)
        return;
    int32_t volume = JUKEBOX_DEFAULT_VOLUME;
    const char *name = menu_get_pcm_stream(j->host, &volume);
    if (!name)
        volume = JUKEBOX_DEFAULT_VOLUME;
    int32_t sequence, loop, generation;
    menu_get_pcm_stream_params(j->host, &sequence, &loop, &generation);
    int named = name && name[0];
    // The generation, not the name, marks a new request, so the same track can be asked for twice
    // in a row. The sequence is an index into the catalog, and one outside it cancels playback.
    if (generation != j->stream_generation) {
        j->stream_generation = generation;
        const MusicPlaylist *catalog = music_library_playlist(j->library, j->catalog);
        if (named && catalog && sequence >= 0 && sequence < catalog->count) {
            music_library_request(j->library, j->catalog, sequence);
            j->playing = 1;
        } else {
            jukebox_cancel(j);
        }
    }
    if ((!output_allowed || !named) && j->playing)
        jukebox_cancel(j);
    j->paused = menu_is_pcm_stream_paused(j->host) ? 1 : 0;
    j->volume = volume < 0 ? 0 : volume > 128 ? 128 : volume;
    // Ownership of the music output is compared with the playing flag every frame, so a source
    // replaced by another owner is installed again while a track plays.
    if (!j->playing) {
        if (audio_is_music_owner(j))
            audio_stop_music(j);
    } else if (!audio_is_music_owner(j)) {
        audio_play_music(jukebox_output, j);
    }
    menu_set_pcm_stream_playing(j->host, j->playing && music_library_request_busy(j->library));
}

void jukebox_detach(void)
{
    Jukebox *j = &g_jukebox;
    if (!j->host)
        return;
    jukebox_cancel(j);
    if (audio_is_music_owner(j))
        audio_stop_music(j);
    // Must run while the host is still set: jukebox_write_back reads the page through it and
    // returns at once when it is null.
    jukebox_write_back(j);
    fprintf(stderr, "custom music: rendered %llu external frames, peak %d\n",
            (unsigned long long)music_library_frames_out(j->library), music_library_peak(j->library));
    j->host = nullptr;
    music_library_keep_open(0);
}

void jukebox_log(const char *format, ...)
{
    char root[MUSIC_PATH], path[MUSIC_PATH + 16];
    if (!format || !plat_user_root_env(root, sizeof root))
        return;
    // No separator is added, so the root has to end in one. A path that does not fit is dropped
    // instead of opening a shortened name.
    int n = snprintf(path, sizeof path, "%sjukebox.log", root);
    if (n < 0 || (size_t)n >= sizeof path)
        return;
    char message[JUKEBOX_LOG_LINE];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof message, format, args);
    va_end(args);
    HostFile *existing = plat_file_open(path);
    uint64_t size = plat_file_size(existing);
    plat_file_close(existing);
    // The size is tested before writing: a file of exactly 65536 bytes is still appended to, and a
    // larger one starts over with this line.
    FILE *file = plat_fopen(path, size > JUKEBOX_LOG_LIMIT ? "wb" : "ab");
    if (!file)
        return;
    time_t now = time(nullptr);
    struct tm local;
#ifdef _WIN32
    int dated = localtime_s(&local, &now) == 0;
#else
    int dated = localtime_r(&now, &local) != nullptr;
#endif
    if (dated)
        fprintf(file, "%04d-%02d-%02d %02d:%02d:%02d %s\n", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min, local.tm_sec, message);
    else
        fprintf(file, "%s\n", message);
    fclose(file);
}
