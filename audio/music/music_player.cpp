/*
 * music_player.cpp: the player of the menu scripts' PCM stream. The menu
 * host hands it the request every frame; a changed request decodes its
 * track of the named playlist on a worker thread, and once the track is
 * ready and the screen is not loading the player takes the program's one
 * music source and plays it at the requested volume. Another user may
 * take the source meanwhile (menu music, a movie): the next request
 * notices and takes it back. Outside the menus the user's custom music is
 * offered the source first.
 *
 * Main thread: requests, context, pause. The worker decodes and sets its
 * done flag; the main thread touches the track only after seeing the flag
 * and joining. The feeder thread alone advances the playing track.
 */
#include "audio/music/music_local.h"

#include "platform/audio.h"

#include <SDL.h>
#include <atomic>
#include <new>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum {
    PLAYER_NAME = 64,
    PLAYER_FULL_VOLUME = 128,
};

struct MusicPlayer {
    char *image_path;
    BgmTrack *track;
    SDL_Thread *worker;
    std::atomic<int> worker_done;
    std::atomic<int> volume;
    std::atomic<int> finished;
    std::atomic<int> paused;
    std::atomic<int> context;
    /* the output callback offers custom music in the racing and replay
     * contexts only for looping requests or those two stream names */
    std::atomic<int> custom_eligible;
    char request[PLAYER_NAME];
    char worker_name[PLAYER_NAME];
    char loaded_name[PLAYER_NAME];
    int32_t sequence, loop, worker_sequence, worker_loop, generation;
    uint32_t random_state, random_pick, worker_pick;
    uint32_t serial, started_serial, loaded_index;
    int loaded;
    int active;
    int owns_source;
};

MusicPlayer *music_player_create(const char *image_path)
{
    MusicPlayer *p = (MusicPlayer *)calloc(1, sizeof *p);
    if (!p)
        return nullptr;
    new (&p->worker_done) std::atomic<int>(0);
    new (&p->volume) std::atomic<int>(0);
    new (&p->finished) std::atomic<int>(0);
    new (&p->paused) std::atomic<int>(0);
    new (&p->context) std::atomic<int>(0);
    new (&p->custom_eligible) std::atomic<int>(0);
    p->image_path = strdup(image_path ? image_path : "");
    if (!p->image_path) {
        free(p);
        return nullptr;
    }
    return p;
}

static void music_player_release(MusicPlayer *p)
{
    if (p->owns_source)
        audio_stop_music(p);
    p->owns_source = 0;
}

static void music_player_join(MusicPlayer *p)
{
    if (p->worker)
        SDL_WaitThread(p->worker, nullptr);
    p->worker = nullptr;
}

void music_player_destroy(MusicPlayer *p)
{
    if (!p)
        return;
    music_player_release(p);
    music_player_join(p);
    bgm_track_destroy(p->track);
    free(p->image_path);
    free(p);
}

/* "pregrid PCM preparation": the request's track of its playlist. */
static int music_player_worker(void *user)
{
    MusicPlayer *p = (MusicPlayer *)user;
    DiscVolume *disc = disc_open_volume(p->image_path, nullptr);
    int32_t n = disc ? music_count_tracks(disc, p->worker_name) : 0;
    uint32_t index = 0;
    if (n > 0)
        index = (p->worker_sequence < 0 ? p->worker_pick : (uint32_t)p->worker_sequence) % (uint32_t)n;
    if (!p->loaded || index != p->loaded_index || strcmp(p->worker_name, p->loaded_name) != 0 || n == 0) {
        bgm_track_destroy(p->track);
        p->track = n > 0 ? bgm_track_load(disc, p->worker_name, index) : nullptr;
    }
    p->loaded = 1;
    p->loaded_index = index;
    memcpy(p->loaded_name, p->worker_name, sizeof p->loaded_name);
    bgm_track_set_once(p->track, !p->worker_loop);
    disc_close_volume(disc);
    if (!p->track)
        fprintf(stderr, "music: cannot decode PCM/%s\n", p->worker_name);
    p->worker_done.store(1, std::memory_order_release);
    return 0;
}

static int stream_name_is_custom(const char *name)
{
    return strcmp(name, "racing") == 0 || strcmp(name, "replay_theater") == 0;
}

void music_player_request(MusicPlayer *p, const char *name, int32_t volume, uint64_t clock_ns, int32_t sequence,
                          int32_t loop, int32_t generation, int output_allowed)
{
    if (!p)
        return;
    if (!name || !name[0] || strlen(name) >= PLAYER_NAME) {
        music_player_release(p);
        p->active = 0;
        return;
    }
    p->volume.store(volume < 0 ? 0 : volume > PLAYER_FULL_VOLUME ? PLAYER_FULL_VOLUME : volume);
    if (!p->active || strcmp(name, p->request) != 0 || sequence != p->sequence || loop != p->loop ||
        generation != p->generation) {
        music_player_release(p);
        snprintf(p->request, sizeof p->request, "%s", name);
        p->sequence = sequence;
        p->loop = loop;
        p->generation = generation;
        p->custom_eligible.store(loop || stream_name_is_custom(name));
        p->serial++;
        p->active = 1;
        p->random_pick = music_random_add(&p->random_state, (uint32_t)clock_ns);
    }
    if (p->worker) {
        if (!p->worker_done.load(std::memory_order_acquire))
            return;
        music_player_join(p);
    }
    if (p->serial != p->started_serial) {
        p->started_serial = p->serial;
        p->worker_pick = p->random_pick;
        memcpy(p->worker_name, p->request, sizeof p->worker_name);
        p->worker_sequence = p->sequence;
        p->worker_loop = p->loop;
        p->worker_done.store(0);
        p->worker = SDL_CreateThread(music_player_worker, "pregrid PCM preparation", p);
        if (!p->worker)
            fprintf(stderr, "music: cannot start PCM worker: %s\n", SDL_GetError());
        return;
    }
    if (p->owns_source && !audio_is_music_owner(p)) {
        fprintf(stderr, "music: PCM/%s lost the music output; taking it back\n", p->loaded_name);
        p->owns_source = 0;
    }
    if (!output_allowed) {
        if (p->owns_source) {
            printf("music: PCM/%s held while the screen loads\n", p->loaded_name);
            fflush(stdout);
        }
        music_player_release(p);
        return;
    }
    if (p->owns_source || !p->track)
        return;
    bgm_track_rewind(p->track);
    p->finished.store(0);
    if (audio_play_music(music_player_output, p) == 0) {
        p->owns_source = 1;
        printf("music: PCM/%s sequence=%u, 48000 Hz\n", p->loaded_name, (unsigned)p->loaded_index);
        fflush(stdout);
    }
}

void music_player_stop(MusicPlayer *p)
{
    music_player_request(p, nullptr, 0, 0, -1, 1, 0, 0);
}

void music_player_set_context(MusicPlayer *p, int32_t context)
{
    if (p)
        p->context.store(context);
}

void music_player_set_paused(MusicPlayer *p, int paused)
{
    if (p)
        p->paused.store(paused ? 1 : 0);
}

int music_player_is_active(MusicPlayer *p)
{
    if (!p || !p->active)
        return 0;
    if (p->owns_source)
        return !p->finished.load();
    return p->worker != nullptr || p->serial != p->started_serial;
}

/* The music source, on the feeder thread. */
void music_player_output(int16_t *out, int frames, void *owner)
{
    MusicPlayer *p = (MusicPlayer *)owner;
    int context = p->context.load(std::memory_order_relaxed);
    int volume = p->volume.load(std::memory_order_relaxed);
    int paused = p->paused.load(std::memory_order_relaxed);
    if (context > MUSIC_CONTEXT_MENU &&
        (p->custom_eligible.load(std::memory_order_relaxed) || context == MUSIC_CONTEXT_SLIDESHOW) &&
        audio_pull_custom_music(context, out, frames, volume, paused))
        return;
    if (paused) {
        memset(out, 0, (size_t)frames * 2 * sizeof *out);
        return;
    }
    bgm_track_mix(out, frames, p->track);
    if (bgm_track_finished(p->track))
        p->finished.store(1, std::memory_order_relaxed);
    if (volume != PLAYER_FULL_VOLUME)
        for (int i = 0; i < frames * 2; i++)
            out[i] = (int16_t)(out[i] * volume / PLAYER_FULL_VOLUME);
}
