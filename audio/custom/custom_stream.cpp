/*
 * custom_stream.cpp: the streaming thread, which decodes the tracks of
 * the playlist that belongs to the context being played (or the one
 * requested track) into the ring, and the pull through which the music
 * players take the ring's frames on the audio feeder thread.
 *
 * Every change of the library or of the request bumps the generation;
 * frames are appended only for the generation the thread works for and
 * pulled only when the ring's generation is the current one, so a frame
 * made for an old playlist is never heard. The pull copies under the
 * ring lock and never waits on the decoder.
 */
#include "audio/custom/custom_local.h"

#include "platform/audio.h"

#include <stdlib.h>
#include <string.h>

static const char *const MUSIC_NOTHING_PLAYABLE = "No playable files in this playlist; original music is used.";

enum {
    /* the play order position that asks for a new order */
    ORDER_NEW = MUSIC_TRACKS,
    SHUFFLE_SEED = 0x341F234,
};

/* Where a context stopped, to continue there when it comes back. */
typedef struct MusicContextCache {
    MusicPlaylist list;
    int32_t order[MUSIC_TRACKS];
    int32_t position;
} MusicContextCache;

typedef struct MusicStream {
    MusicLibrary *library;
    MusicPlaylist list;
    MusicContextCache cache[MUSIC_CONTEXTS];
    int32_t order[MUSIC_TRACKS];
    int32_t position;
    int32_t failures;
    uint32_t random;
    MusicDecoder decoder;
    int open, productive;
    int target;
    uint32_t generation;
    int16_t chunk[MUSIC_CHUNK_FRAMES * 2];
    char disc_path[MUSIC_PATH];
} MusicStream;

static uint32_t music_ring_buffered(MusicLibrary *library)
{
    return (library->ring_write - library->ring_read) & (MUSIC_RING_FRAMES - 1);
}

static int music_stream_target(MusicLibrary *library)
{
    if (library->request_playlist >= 0)
        return MUSIC_CONTEXT_REQUEST;
    return library->enabled ? library->last_context.load() : -1;
}

/* The target or the generation changed: drop the ring and start over on
 * the playlist that belongs to the new target. */
static void music_stream_retarget(MusicStream *s, int target, uint32_t generation)
{
    MusicLibrary *library = s->library;
    SDL_AtomicLock(&library->ring_lock);
    library->ring_context = -1;
    library->ring_read = 0;
    library->ring_write = 0;
    SDL_AtomicUnlock(&library->ring_lock);
    if (s->target >= 0 && s->target < MUSIC_CONTEXTS) {
        memcpy(s->cache[s->target].order, s->order, sizeof s->order);
        s->cache[s->target].position = s->position;
    }
    music_decoder_close(&s->decoder);
    s->open = 0;
    s->failures = 0;
    s->position = ORDER_NEW;
    s->list.count = 0;
    s->target = target;
    s->generation = generation;

    int request_track = library->request_track;
    SDL_LockMutex(library->state_lock);
    const MusicLibraryState *state = &library->state;
    int p = target == MUSIC_CONTEXT_REQUEST ? library->request_playlist.load()
                                            : (target >= 0 ? state->context[target] : -1);
    if (p >= 0 && p < state->count)
        memcpy(&s->list, &state->playlists[p], sizeof s->list);
    memcpy(s->disc_path, library->disc_path, sizeof s->disc_path);
    SDL_UnlockMutex(library->state_lock);

    if (target >= 0 && target < MUSIC_CONTEXTS) {
        MusicContextCache *cache = &s->cache[target];
        if (memcmp(&cache->list, &s->list, sizeof s->list) == 0) {
            memcpy(s->order, cache->order, sizeof s->order);
            s->position = cache->position;
        } else {
            memcpy(&cache->list, &s->list, sizeof s->list);
        }
    } else if (target == MUSIC_CONTEXT_REQUEST) {
        if (request_track >= 0 && request_track < s->list.count) {
            s->list.tracks[0] = s->list.tracks[request_track];
            s->list.tracks[0].enabled = 1;
            s->list.count = 1;
            s->list.shuffle = 0;
        } else {
            s->list.count = 0;
        }
    }
}

/* A new play order, permuted by insertion when the playlist shuffles. */
static void music_stream_new_order(MusicStream *s)
{
    int32_t count = s->list.count;
    for (int32_t i = 0; i < count; i++)
        s->order[i] = i;
    if (s->list.shuffle)
        for (int32_t i = 0; i < count; i++) {
            float r = music_random_float(&s->random);
            int32_t j = int32_t(r * float(i + 1));
            if (j > i)
                j = i;
            int32_t moved = s->order[i];
            memmove(s->order + j + 1, s->order + j, size_t(i - j) * sizeof s->order[0]);
            s->order[j] = moved;
        }
    s->position = 0;
}

/* Opens the next track of the order; 0 when it failed. */
static int music_stream_next_track(MusicStream *s)
{
    if (s->position >= s->list.count)
        music_stream_new_order(s);
    const MusicTrack *track = &s->list.tracks[s->order[s->position++]];
    if (!track->enabled || !music_decoder_open(&s->decoder, track->path, s->disc_path)) {
        s->failures++;
        return 0;
    }
    s->open = 1;
    s->productive = 0;
    music_library_set_status(s->library, track->title);
    return 1;
}

static void music_stream_track_end(MusicStream *s)
{
    music_decoder_close(&s->decoder);
    s->open = 0;
    if (s->target == MUSIC_CONTEXT_REQUEST) {
        /* played once: the idle passes keep it finished */
        s->library->finished = s->generation + 1;
        s->list.count = 0;
    }
    s->failures = s->productive ? 0 : s->failures + 1;
}

static void music_stream_append(MusicStream *s, int32_t frames)
{
    MusicLibrary *library = s->library;
    SDL_AtomicLock(&library->ring_lock);
    if (library->generation == s->generation) {
        uint32_t write = library->ring_write;
        for (int32_t i = 0; i < frames; i++) {
            library->ring[write * 2] = s->chunk[i * 2];
            library->ring[write * 2 + 1] = s->chunk[i * 2 + 1];
            write = (write + 1) & (MUSIC_RING_FRAMES - 1);
        }
        library->ring_write = write;
        library->ring_context = s->target;
        library->ring_generation = s->generation;
    }
    SDL_AtomicUnlock(&library->ring_lock);
}

/* One pass with something to play: 1 when it did work, 0 to sleep. */
static int music_stream_pass(MusicStream *s)
{
    if (!s->open && !music_stream_next_track(s))
        return 1;
    uint32_t buffered = music_ring_buffered(s->library);
    uint32_t room = MUSIC_RING_FRAMES - 1 - buffered;
    if (buffered >= MUSIC_RING_LOW || room < MUSIC_CHUNK_FRAMES)
        return 0;
    int32_t got = music_decoder_read(&s->decoder, s->chunk, MUSIC_CHUNK_FRAMES);
    if (got < 0) {
        music_stream_track_end(s);
        return 1;
    }
    if (got > 0) {
        s->productive = 1;
        s->failures = 0;
        music_stream_append(s, got);
    }
    return 1;
}

/* Nothing to play: a request counts as played out, and a playlist whose
 * every track failed gives the game its music back. */
static void music_stream_idle(MusicStream *s, int *reported)
{
    MusicLibrary *library = s->library;
    if (s->target == MUSIC_CONTEXT_REQUEST)
        library->finished = s->generation + 1;
    if (s->list.count > 0 && s->failures >= s->list.count && music_ring_buffered(library) == 0) {
        library->ring_context = -1;
        if (!*reported)
            music_library_set_status(library, MUSIC_NOTHING_PLAYABLE);
        *reported = 1;
    }
    SDL_Delay(4);
}

int music_stream_thread(void *user)
{
    MusicStream *s = (MusicStream *)calloc(1, sizeof *s);
    if (!s)
        return 0;
    s->library = (MusicLibrary *)user;
    s->random = SHUFFLE_SEED;
    s->target = -1;
    s->generation = s->library->generation - 1;
    int reported = 0;
    while (!s->library->stop) {
        int target = music_stream_target(s->library);
        uint32_t generation = s->library->generation;
        if (target != s->target || generation != s->generation) {
            music_stream_retarget(s, target, generation);
            reported = 0;
        }
        if (s->target < 0 || s->list.count == 0 || s->failures >= s->list.count) {
            music_stream_idle(s, &reported);
            continue;
        }
        if (!music_stream_pass(s))
            SDL_Delay(1);
    }
    music_decoder_close(&s->decoder);
    free(s);
    return 0;
}

/* `count` samples scaled by volume / 128 (truncated toward zero, held
 * to 16 bits); the largest magnitude written. Plain loops the compiler
 * makes wide; at 128 the samples are copied as they are. */
static int music_scale(int16_t *__restrict out, const int16_t *__restrict in, uint32_t count, int32_t volume)
{
    if (volume == 128) {
        memcpy(out, in, size_t(count) * 2);
        int16_t high = 0, low = 0;
        for (uint32_t i = 0; i < count; i++) {
            high = in[i] > high ? in[i] : high;
            low = in[i] < low ? in[i] : low;
        }
        return high > -int(low) ? high : -int(low);
    }
    /* a 16-bit factor makes the product a widening 16 x 16 multiply */
    const int16_t factor = int16_t(volume);
    int32_t peak = 0;
    for (uint32_t i = 0; i < count; i++) {
        int32_t product = int32_t(in[i]) * int32_t(factor);
        int32_t sample = (product + ((product >> 31) & 127)) >> 7;
        sample = sample > 32767 ? 32767 : sample < -32768 ? -32768 : sample;
        out[i] = int16_t(sample);
        int32_t magnitude = sample < 0 ? -sample : sample;
        peak = magnitude > peak ? magnitude : peak;
    }
    return peak;
}

int music_library_pull(MusicLibrary *library, int32_t context, int16_t *out, int32_t frames, int32_t volume,
                       int32_t paused)
{
    if (!library || !out || frames < 0 || context < 0 || context >= MUSIC_CONTEXTS)
        return 0;
    int requested = library->request_playlist >= 0;
    if (!requested && (!library->enabled || !library->playable[context]))
        return 0;
    library->last_context = context;
    int expected = requested ? MUSIC_CONTEXT_REQUEST : context;
    SDL_AtomicLock(&library->ring_lock);
    if (library->ring_context != expected || library->ring_generation != library->generation) {
        SDL_AtomicUnlock(&library->ring_lock);
        return 0;
    }
    uint32_t n = 0;
    if (!paused) {
        int32_t v = volume < 0 ? 0 : volume > 256 ? 256 : volume;
        uint32_t buffered = music_ring_buffered(library);
        n = uint32_t(frames) < buffered ? uint32_t(frames) : buffered;
        uint32_t read = library->ring_read;
        /* at most two spans: up to the ring's end, then from its start */
        uint32_t first = MUSIC_RING_FRAMES - read < n ? MUSIC_RING_FRAMES - read : n;
        int peak = music_scale(out, library->ring + size_t(read) * 2, first * 2, v);
        int rest = music_scale(out + size_t(first) * 2, library->ring, (n - first) * 2, v);
        peak = rest > peak ? rest : peak;
        library->ring_read = (read + n) & (MUSIC_RING_FRAMES - 1);
        library->frames_out += uint64_t(n);
        if (peak > library->peak)
            library->peak = peak;
    }
    memset(out + size_t(n) * 2, 0, size_t(uint32_t(frames) - n) * 4);
    SDL_AtomicUnlock(&library->ring_lock);
    return 1;
}

int music_library_status_hook(MusicLibrary *library, int32_t context, char *text, size_t size)
{
    if (!library || !text || size == 0)
        return 0;
    int requested = library->request_playlist >= 0;
    if (!library->enabled && !requested)
        return 0;
    int expected = requested ? MUSIC_CONTEXT_REQUEST : context;
    SDL_AtomicLock(&library->ring_lock);
    int ours = library->ring_context == expected && library->ring_generation == library->generation;
    SDL_AtomicUnlock(&library->ring_lock);
    if (!ours)
        return 0;
    music_library_status(library, text, size);
    return 1;
}

void music_library_request(MusicLibrary *library, int32_t playlist, int32_t track)
{
    if (!library)
        return;
    library->request_playlist = playlist < 0 ? -1 : playlist;
    library->request_track = playlist < 0 ? -1 : track;
    library->generation++;
}

int music_library_request_busy(MusicLibrary *library)
{
    if (!library || library->request_playlist < 0)
        return 0;
    return !(library->finished == library->generation + 1 && music_ring_buffered(library) == 0);
}

uint64_t music_library_frames_out(MusicLibrary *library)
{
    return library ? library->frames_out.load() : 0;
}

int32_t music_library_peak(MusicLibrary *library)
{
    return library ? library->peak.load() : 0;
}

static int music_pull_hook(void *user, int source_kind, int16_t *out, int frames, int a, int b)
{
    return music_library_pull((MusicLibrary *)user, source_kind, out, frames, a, b);
}

static int music_title_hook(void *user, int source_kind, char *text, size_t size)
{
    return music_library_status_hook((MusicLibrary *)user, source_kind, text, size);
}

void music_library_set_hook(MusicLibrary *library)
{
    if (!library) {
        audio_set_custom_music_hook(nullptr, nullptr);
        return;
    }
    audio_set_custom_music_hook(music_pull_hook, library);
    audio_set_custom_music_title_hook(music_title_hook);
}
