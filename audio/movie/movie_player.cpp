/*
 * movie_player.cpp: a playing movie. The "native MPEG-2 movie" thread
 * decodes into a ring of six pictures; the drawing thread takes each
 * picture when its time has come on the playback clock and shows it on a
 * texture. The clock starts with the first picture: while the movie's
 * sound plays through the music source it is the frames that source has
 * played, otherwise the monotonic clock (moved on after a stall, so that
 * a late movie is shown late rather than sped up). Should another user
 * take the music source, the clock goes on from the last sound time on
 * the monotonic clock instead of restarting with that user's frames.
 *
 * The ring's head and count and the ended flag change only under the
 * lock; the decoder writes only into free slots.
 */
#include "audio/movie/movie_local.h"

#include "platform/audio.h"
#include "platform/host/host.h"
#include "platform/video.h"

#include <SDL.h>
#include <atomic>
#include <new>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum {
    RING = 6,
    SOUND_RATE = 48000,
};

/* picture k is due k x 1,001,000,000 / rate ns after the clock's start */
static const uint64_t kPictureStep = 1001000000ull;
/* how far the clock may fall behind before it is moved on */
static const uint64_t kCatchUpNs = 100000000ull;

struct MoviePlayer {
    uint8_t *data;
    uint64_t size;
    MovieDecoder *decoder;
    SDL_Thread *thread;
    SDL_mutex *lock;
    SDL_cond *wake;
    std::atomic<int> stop;
    int ended, head, count;
    int rate;
    uint8_t *pictures[RING];
    uint8_t *shown_picture;
    VideoTexture *texture;
    int clock_started;
    uint64_t clock_start;
    uint64_t shown;
    uint64_t decode_total_ns, decode_longest_ns, decoded;
    int16_t *sound;
    size_t sound_frames, sound_read;
    int sound_allowed, sound_tried, sound_playing;
    /* the clock last read from the music source */
    uint64_t sound_clock;
};

/* The music source: the sound track's next frames, silence after it. */
static void movie_music_feed(int16_t *out, int frames, void *owner)
{
    MoviePlayer *m = (MoviePlayer *)owner;
    size_t left = m->sound_frames - m->sound_read;
    size_t n = (size_t)frames < left ? (size_t)frames : left;
    memcpy(out, m->sound + m->sound_read * 2, n * 2 * sizeof *out);
    memset(out + n * 2, 0, ((size_t)frames - n) * 2 * sizeof *out);
    m->sound_read += n;
}

static uint64_t movie_due(const MoviePlayer *m, uint64_t picture)
{
    return picture * kPictureStep / (uint64_t)m->rate;
}

/* The sound no longer drives the clock: it goes on from the sound's last
 * time on the monotonic clock. */
static void movie_sound_stopped(MoviePlayer *m, uint64_t now)
{
    m->sound_playing = 0;
    if (m->clock_started)
        m->clock_start = now - (m->sound_clock < now ? m->sound_clock : now);
}

/* The playback clock (the caller holds nothing; `now` is monotonic). */
static uint64_t movie_clock(MoviePlayer *m, uint64_t now)
{
    if (m->sound_playing && !audio_is_music_owner(m))
        movie_sound_stopped(m, now);
    if (m->sound_playing) {
        m->sound_clock = audio_music_frames_played() * 1000000000ull / SOUND_RATE;
        return m->sound_clock;
    }
    return m->clock_started ? now - m->clock_start : 0;
}

static int movie_decoder_thread(void *user)
{
    MoviePlayer *m = (MoviePlayer *)user;
    fesetround(FE_TONEAREST);
    for (;;) {
        SDL_LockMutex(m->lock);
        while (m->count == RING && !m->stop.load())
            SDL_CondWait(m->wake, m->lock);
        int slot = (m->head + m->count) % RING;
        SDL_UnlockMutex(m->lock);
        if (m->stop.load())
            break;
        uint64_t start = plat_now_ns();
        int r = movie_decoder_next_frame(m->decoder, m->pictures[slot]);
        if (r == 0)
            break;
        if (r < 0) {
            fprintf(stderr, "movie: linked libav decoder ended with error %d\n", r);
            break;
        }
        uint64_t spent = plat_now_ns() - start;
        m->decode_total_ns += spent;
        m->decode_longest_ns = spent > m->decode_longest_ns ? spent : m->decode_longest_ns;
        m->decoded++;
        SDL_LockMutex(m->lock);
        m->count++;
        SDL_UnlockMutex(m->lock);
    }
    SDL_LockMutex(m->lock);
    m->ended = 1;
    SDL_UnlockMutex(m->lock);
    return 0;
}

static void movie_sound_open(MoviePlayer *m, int32_t track)
{
    if (movie_demux_audio_track(m->data, (size_t)m->size, track, &m->sound, &m->sound_frames))
        fprintf(stderr, "movie: linked libav audio track=%d frames=%zu stereo=48000\n", track, m->sound_frames);
    else
        fprintf(stderr, "movie: linked libav unsupported/missing audio track=%d\n", track);
}

MoviePlayer *movie_open(uint8_t *bytes, uint64_t size, int fields, int loop, int32_t sound_track)
{
    MoviePlayer *m = bytes && size >= 1 && size <= MOVIE_SIZE_MAX ? (MoviePlayer *)calloc(1, sizeof *m) : nullptr;
    if (!m) {
        free(bytes);
        return nullptr;
    }
    new (&m->stop) std::atomic<int>(0);
    m->data = bytes;
    m->size = size;
    m->rate = fields ? 60 : 30;
    m->decoder = movie_decoder_open(bytes, (size_t)size, fields, loop);
    int ok = m->decoder != nullptr;
    if (ok && sound_track > 0 && !loop)
        movie_sound_open(m, sound_track);
    if (ok) {
        m->lock = SDL_CreateMutex();
        m->wake = SDL_CreateCond();
        m->shown_picture = (uint8_t *)calloc(1, MOVIE_PICTURE_BYTES);
        ok = m->lock && m->wake && m->shown_picture;
        for (int i = 0; ok && i < RING; i++)
            ok = (m->pictures[i] = (uint8_t *)malloc(MOVIE_PICTURE_BYTES)) != nullptr;
    }
    if (ok)
        ok = (m->thread = SDL_CreateThread(movie_decoder_thread, "native MPEG-2 movie", m)) != nullptr;
    if (!ok) {
        fprintf(stderr, "movie: linked libav decoder failed to initialize\n");
        movie_close(m);
        return nullptr;
    }
    fprintf(stderr, "movie: linked libav decoder ready (in-process), fields=%d repeat=%d\n", fields ? 1 : 0,
            loop ? 1 : 0);
    return m;
}

MoviePlayer *movie_open_copy(const uint8_t *bytes, uint64_t size, int fields, int loop, int32_t sound_track)
{
    if (!bytes || size < 1 || size > MOVIE_SIZE_MAX)
        return nullptr;
    uint8_t *copy = (uint8_t *)malloc((size_t)size);
    if (!copy)
        return nullptr;
    memcpy(copy, bytes, (size_t)size);
    fenv_t saved;
    movie_fpu_nearest(&saved);
    MoviePlayer *m = movie_open(copy, size, fields, loop, sound_track);
    movie_fpu_restore(&saved);
    return m;
}

void movie_close(MoviePlayer *m)
{
    if (!m)
        return;
    m->sound_allowed = 0;
    if (m->sound_playing)
        audio_stop_music(m);
    m->sound_playing = 0;
    m->stop.store(1);
    if (m->thread) {
        SDL_LockMutex(m->lock);
        SDL_CondBroadcast(m->wake);
        SDL_UnlockMutex(m->lock);
        SDL_WaitThread(m->thread, nullptr);
    }
    movie_decoder_close(m->decoder);
    if (m->wake)
        SDL_DestroyCond(m->wake);
    if (m->lock)
        SDL_DestroyMutex(m->lock);
    for (uint8_t *picture : m->pictures)
        free(picture);
    if (m->decoded)
        fprintf(stderr, "movie: linked libav decoded=%llu mean_ms=%.3f max_ms=%.3f\n", (unsigned long long)m->decoded,
                (double)m->decode_total_ns / (double)m->decoded / 1e6, (double)m->decode_longest_ns / 1e6);
    free(m->data);
    free(m->shown_picture);
    free(m->sound);
    video_free_texture(m->texture);
    free(m);
}

int movie_advance(MoviePlayer *m, uint64_t now)
{
    /* notices a music source taken by another user */
    movie_clock(m, now);
    SDL_LockMutex(m->lock);
    int waiting = m->count > 0;
    SDL_UnlockMutex(m->lock);
    if (!m->clock_started && waiting && m->sound_allowed && m->sound && !m->sound_tried) {
        m->sound_tried = 1;
        m->sound_read = 0;
        m->sound_playing = audio_play_music(movie_music_feed, m) == 0;
        fprintf(stderr, "movie: linked libav music output=%s\n", m->sound_playing ? "playing" : "unavailable");
    }
    int taken = 0;
    SDL_LockMutex(m->lock);
    while (m->count > 0) {
        uint64_t clock = movie_clock(m, now);
        if (m->clock_started && clock < movie_due(m, m->shown))
            break;
        if (!m->clock_started) {
            m->clock_started = 1;
            m->clock_start = now;
        }
        memcpy(m->shown_picture, m->pictures[m->head], MOVIE_PICTURE_BYTES);
        m->head = (m->head + 1) % RING;
        m->count--;
        m->shown++;
        taken = 1;
        if (!m->sound_playing && movie_due(m, m->shown) + kCatchUpNs < now - m->clock_start)
            m->clock_start = now - movie_due(m, m->shown - 1);
        SDL_CondSignal(m->wake);
    }
    SDL_UnlockMutex(m->lock);
    return taken;
}

int movie_draw(MoviePlayer *m, float x, float y, float w, float h, float alpha)
{
    if (!m)
        return 0;
    if (movie_advance(m, plat_now_ns())) {
        if (m->texture)
            video_update_texture(m->texture, m->shown_picture);
        else
            m->texture = video_create_texture(MOVIE_WIDTH, MOVIE_HEIGHT, m->shown_picture);
    }
    if (!m->texture)
        return 0;
    float a = alpha < 0.0f ? 0.0f : alpha > 1.0f ? 1.0f : alpha;
    const uint8_t white[4] = {255, 255, 255, (uint8_t)(a * 255.0f)};
    video_draw_quad(m->texture, x, y, w, h, 0, 0, 1, 1, white);
    return 1;
}

void movie_set_music(MoviePlayer *m, int on)
{
    if (!m)
        return;
    m->sound_allowed = on ? 1 : 0;
    if (!on && m->sound_playing) {
        uint64_t now = plat_now_ns();
        movie_clock(m, now);
        audio_stop_music(m);
        movie_sound_stopped(m, now);
    }
}

int movie_has_frames(MoviePlayer *m)
{
    if (!m)
        return 0;
    SDL_LockMutex(m->lock);
    int waiting = m->count > 0;
    SDL_UnlockMutex(m->lock);
    return waiting;
}

int movie_finished_at(MoviePlayer *m, uint64_t now)
{
    SDL_LockMutex(m->lock);
    int done = m->ended && m->count == 0;
    SDL_UnlockMutex(m->lock);
    if (!done)
        return 0;
    return m->shown == 0 || movie_clock(m, now) >= movie_due(m, m->shown);
}

int movie_is_finished(MoviePlayer *m)
{
    return m ? movie_finished_at(m, plat_now_ns()) : 0;
}

uint64_t movie_get_frames_shown(MoviePlayer *m)
{
    return m ? m->shown : 0;
}

uint64_t movie_clock_at(MoviePlayer *m, uint64_t now)
{
    return movie_clock(m, now);
}

uint64_t movie_clock_ns(MoviePlayer *m)
{
    return m ? movie_clock(m, plat_now_ns()) : 0;
}

const uint8_t *movie_shown_picture(const MoviePlayer *m)
{
    return m->shown_picture;
}

void movie_free_texture(MoviePlayer *m)
{
    if (!m)
        return;
    video_free_texture(m->texture);
    m->texture = nullptr;
}
