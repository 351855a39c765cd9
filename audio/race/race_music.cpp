/*
 * race_music.cpp: the race's music. The race posts music cues (event 24
 * with a sequence number), its start asks for "racing" and its finish for
 * a goal sequence; each change stops the music at once and loads the
 * sequence's track on "race PCM preparation", which the main thread joins
 * once it says it is done before it hands the track to the audio
 * callback. A racing track plays once; when it ends the next entry of the
 * user's race playlist (read at creation, stored back at destruction)
 * follows. The user's custom music may stand in for the racing track: the
 * disc track then goes on silently so its cue markers keep their time.
 *
 * Main thread: update, gain, markers, titles. Feeder thread: the mix,
 * under the race sound's lock. Atomics: prepared, finished, silent and
 * the sequence playing.
 */
#include <SDL.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "audio/race/race_sound_local.h"
#include "game/game.h"
#include "platform/audio.h"
#include "platform/host/host.h"
#include "race/lifted/race_career.h"
#include "sim/core/guest_layout.h"
#include "sim/core/race_core.h"

namespace {

enum {
    MUSIC_CUE_EVENT = 24,
    /* the race event queue holds at most 256 entries */
    MUSIC_CUES_MAX = 256,
    // Custom music is pulled at this fixed volume; the user's own music volume enters through
    // music_gain instead.
    CUSTOM_VOLUME = 128,
    FULL_VOLUME = 128,
};

const char kPlaylistKey[] = "bgm_playlist_kz7";
const char kLocalMusic[] = "Local music";


int tracing() { return getenv("KIVO_SOUND_TRACE") != nullptr; }

int custom_context(const RaceSound *s) { return s->replaying ? MUSIC_CONTEXT_REPLAY_THEATER : MUSIC_CONTEXT_RACING; }

/* One random value per process, from the clock. */
uint32_t session_random()
{
    // Zero doubles as "not drawn yet", which is why a draw that folds to zero is replaced below.
    static uint32_t value;
    if (!value) {
        uint64_t now = plat_now_ns();
        value = (uint32_t)(now >> 32) ^ (uint32_t)now;
        if (!value)
            value = 0x12345678u;
    }
    return value;
}

// Worker body. It reads only the prep_ copies that start_preparation wrote before creating the
// thread, and leaves its result in music_next, which the main thread must not read before it has
// joined.
int prepare_track(void *user)
{
    RaceSound *s = static_cast<RaceSound *>(user);
    DiscVolume *disc = disc_open_volume(s->disc_path, nullptr);
    const char *name = race_music_name(s->prep_sequence);
    int32_t count = disc && name ? music_count_tracks(disc, name) : 0;
    // An index of -1 means nothing to load. Racing takes the playlist's entry as it is, -1
    // included; other sequences take the random pick modulo the count, so a pick of 7 among 3
    // tracks loads track 1.
    int64_t index = -1;
    if (count > 0)
        index = s->prep_sequence == RACE_MUSIC_RACING ? s->prep_entry : (int64_t)(s->prep_pick % (uint32_t)count);
    BgmTrack *track = index >= 0 ? bgm_track_load(disc, name, (uint32_t)index) : nullptr;
    bgm_track_set_once(track, 1);
    s->music_next = track;
    disc_close_volume(disc);
    // Set last, after music_next is written: the release pairs with the acquire load in
    // sound_race_music_update. It is set after a failed load too, so the update never waits in
    // vain.
    s->music_prepared.store(1, std::memory_order_release);
    return 0;
}

void join_preparation(RaceSound *s)
{
    if (s->music_thread)
        SDL_WaitThread(s->music_thread, nullptr);
    s->music_thread = nullptr;
}

/* Plays on without output: the track's position and end keep their time. */
void advance_silently(RaceSound *s, BgmTrack *track, int frames)
{
    // The mixed samples are thrown away, each round overwriting the scratch buffer. A request of
    // two and a half chunks takes three rounds, the last one short.
    for (int done = 0; done < frames;) {
        int n = frames - done < RACE_CHUNK_FRAMES ? frames - done : RACE_CHUNK_FRAMES;
        bgm_track_mix(s->music_scratch, n, track);
        done += n;
    }
}

/* Step 6 of the update: a finished preparation becomes the current track
 * when its sequence is still wanted. */
void take_prepared(RaceSound *s)
{
    join_preparation(s);
    BgmTrack *unused = s->music_next, *old = nullptr;
    s->music_next = nullptr;
    // The wish may have changed while the worker was loading; the new track is then dropped
    // without ever reaching the callback.
    if (s->music_preparing == s->music_wanted) {
        {
            std::lock_guard<std::mutex> hold(s->lock);
            // Only racing tracks set the title, so other sequences leave the last racing title
            // standing. The texts are copied because the track can be destroyed while the title is
            // still asked for.
            if (s->music_preparing == RACE_MUSIC_RACING) {
                const char *second = "";
                const char *title = bgm_track_texts(unused, &second);
                snprintf(s->music_title, sizeof s->music_title, "%s", title ? title : "");
                snprintf(s->music_second, sizeof s->music_second, "%s", second ? second : "");
            }
            old = s->music_current;
            s->music_current = unused;
            // Cleared in the same locked section as the swap, so the end of an earlier track is
            // not taken for the end of this one.
            s->music_finished.store(0);
            // A new number for each track taken lets the marker cursor tell tracks apart without
            // relying on their addresses.
            s->music_identity++;
        }
        unused = nullptr;
        s->music_playing.store(s->music_preparing);
        const char *name = race_music_name(s->music_preparing);
        if (name) {
            printf("race music: PCM/%s\n", name);
            fflush(stdout);
        }
    }
    // At least one of the two is null here: a taken track has cleared unused, a dropped one never
    // set old. Both are freed after the lock is released, so the feeder thread does not wait for
    // it.
    bgm_track_destroy(old);
    bgm_track_destroy(unused);
}

// Detaches the current track and starts one load. The caller must have joined any earlier worker,
// since the prep_ fields and music_thread are overwritten here.
void start_preparation(RaceSound *s)
{
    BgmTrack *old;
    {
        std::lock_guard<std::mutex> hold(s->lock);
        old = s->music_current;
        s->music_current = nullptr;
    }
    bgm_track_destroy(old);
    s->music_preparing = s->music_wanted;
    if (s->music_preparing == RACE_MUSIC_RACING) {
        // Stays -1 without a valid playlist, and the worker then loads no racing track.
        s->racing_entry = -1;
        if (s->playlist_valid) {
            int32_t entry = bgm_playlist_pick_next(&s->playlist);
            s->racing_entry = bgm_playlist_find_track(s->disc, &s->playlist, entry);
            s->playlist_changed = 1;
            if (tracing())
                printf("race music: playlist entry %d, racing sequence %d\n", entry, s->racing_entry);
        }
    }
    s->music_pick = music_random_add(&s->music_random, (uint32_t)plat_now_ns());
    s->prep_sequence = s->music_preparing;
    s->prep_entry = s->racing_entry;
    s->prep_pick = s->music_pick;
    // Must be cleared before the thread exists; cleared afterwards, it could wipe out the flag of
    // a quick worker and leave the update waiting forever.
    s->music_prepared.store(0);
    s->music_thread = SDL_CreateThread(prepare_track, "race PCM preparation", s);
}

} // namespace

// Also serves as the validity test for cues: the update ignores a value that has no name here.
// Sequence 12 becomes playlist index 2.
const char *race_music_name(int32_t sequence)
{
    /* sequence numbers name the index's playlists from 10 on */
    return sequence >= RACE_MUSIC_FIRST && sequence <= RACE_MUSIC_LAST ? bgm_playlist_name(sequence - RACE_MUSIC_FIRST)
                                                                       : nullptr;
}

// Returns 0 only when the path cannot be copied. A non-null disc_path afterwards marks the music
// as open, and the update does nothing without it.
int race_music_open(RaceSound *s, const char *disc_path)
{
    s->disc_path = strdup(disc_path ? disc_path : "");
    if (!s->disc_path)
        return 0;
    // Wanted and playing start out equal, so nothing is loaded until a cue, the start or the
    // finish changes the wish.
    s->music_wanted = s->music_preparing = -1;
    s->music_playing.store(-1);
    s->racing_entry = -1;
    s->last_start = -1;
    s->playlist_save = music_mode_below_two(s->replaying ? 2 : 0, 0);
    uint32_t random = session_random();
    // The stored playlist counts only if its entry count fits the array; otherwise a new one is
    // built from the disc.
    int stored = save_get_option_blob(kPlaylistKey, &s->playlist, sizeof s->playlist) &&
                 s->playlist.count <= BGM_PLAYLIST_ENTRIES;
    s->playlist_valid = stored || music_build_race_playlist(&s->playlist, s->disc, random);
    // A replay or an unshuffled list gets a new seed and order. A stored shuffled list outside a
    // replay keeps its order and continues where it was saved.
    if (s->playlist_valid && (s->replaying || !s->playlist.shuffled)) {
        uint64_t now = plat_now_ns();
        s->playlist.seed = (uint16_t)(random ^ (uint32_t)(now >> 32) ^ (uint32_t)now);
        bgm_playlist_reset_order(&s->playlist, 1);
        s->playlist_changed = !s->replaying;
    }
    return 1;
}

void race_music_close(RaceSound *s)
{
    // Comes first because the worker still uses disc_path and writes music_next. The tracks below
    // are freed without taking the lock, so the audio callback must no longer be running.
    join_preparation(s);
    if (s->playlist_save && s->playlist_valid && s->playlist_changed)
        save_set_option_blob(kPlaylistKey, &s->playlist, sizeof s->playlist);
    bgm_track_destroy(s->music_current);
    bgm_track_destroy(s->music_next);
    s->music_current = s->music_next = nullptr;
    free(s->disc_path);
    s->disc_path = nullptr;
}

void sound_race_music_update(RaceSound *s, RaceSession *session)
{
    if (!s || !session || !s->disc_path)
        return;
    uint32_t context = guest_read_u32(race_session_guest_race(session));
    int32_t value = 0;
    // Takes the queued cues up to the queue's size; when several are waiting, the last one with a
    // name wins.
    for (int i = 0; context && i < MUSIC_CUES_MAX && sim_race_take_event(context + GUEST_CONTEXT_EVENTS,
                                                                          MUSIC_CUE_EVENT, &value, 1); i++)
        if (race_music_name(value))
            s->music_wanted = value;
    if (s->replaying)
        s->music_wanted = RACE_MUSIC_RACING;

    int32_t start = context ? guest_read_i32(context + GUEST_CONTEXT_START_TIMER) : 0, progress = 0;
    int licence = race_session_licence_progress(session, &progress, nullptr);
    // Fires on the step from a positive timer to exactly 0, as in 2, 1, 0. The initial last_start
    // of -1 keeps a first reading of 0 from counting as a start.
    if (!licence && s->last_start > 0 && start == 0)
        s->music_wanted = RACE_MUSIC_RACING;
    s->last_start = start;

    int finished = race_session_player_finished(session);
    // Acts only on the change to finished, so the goal music is requested once and later cues can
    // still replace it.
    if (finished && !s->last_finished && !s->replaying)
        s->music_wanted = licence ? race_music_slot(progress) : RACE_MUSIC_GOAL;
    s->last_finished = finished;

    // Resetting music_playing makes it differ from the wish, so the comparison at the end loads
    // the next entry. Other sequences are not renewed: they play once and then stay quiet.
    if (s->music_playing.load() == RACE_MUSIC_RACING && s->music_finished.load()) {
        s->music_playing.store(-1);
        s->music_wanted = RACE_MUSIC_RACING;
    }
    // One worker at a time: while it loads, new wishes are only noted in music_wanted and acted on
    // after it is done.
    if (s->music_thread) {
        if (!s->music_prepared.load(std::memory_order_acquire))
            return;
        take_prepared(s);
    }
    // Asking again for the sequence already playing does not restart it.
    if (s->music_wanted == s->music_playing.load())
        return;
    start_preparation(s);
}

void sound_race_music_gain(RaceSound *s, RaceSession *session)
{
    if (!s || !session)
        return;
    float level = s->music_level;
    // The user's volume scales only the racing music: 64 of 128 halves the level, and 200 counts
    // as 128. The test uses the wanted sequence, so the gain changes before the new track is
    // loaded.
    if (s->music_wanted == RACE_MUSIC_RACING)
        level *= (float)(s->music_volume < FULL_VOLUME ? s->music_volume : FULL_VOLUME) / (float)FULL_VOLUME;
    uint32_t context = guest_read_u32(race_session_guest_race(session));
    float elapsed = context ? guest_read_f32(context + GUEST_CONTEXT_MUSIC_FADE) : 0.0f;
    float duration = context ? guest_read_f32(context + GUEST_CONTEXT_MUSIC_FADE + 4) : 0.0f;
    /* no fade set up (a duration of 0) plays at the full level */
    float factor = duration > 0.0f ? music_fade_fraction(elapsed, duration) : 1.0f;
    // The PCM level becomes a factor, 16384 giving 0.5. Only the store below needs the lock.
    float gain = (float)music_level_to_pcm(music_scaled_level(level, factor, s->music_volume >= 0)) / 32768.0f;
    std::lock_guard<std::mutex> hold(s->lock);
    s->music_gain = gain;
}

// Fills out by the first case that applies: silenced, custom music, paused, disc track. The caller
// holds the lock, which keeps music_current alive throughout. music_gain is not applied here.
void sound_race_music_mix(RaceSound *s, int16_t *out, int frames)
{
    int paused = s->paused.load(std::memory_order_relaxed);
    BgmTrack *track = s->music_current;
    size_t bytes = (size_t)frames * 2 * sizeof *out;
    if (s->music_silent.load(std::memory_order_relaxed)) {
        if (!paused && track)
            advance_silently(s, track, frames);
        memset(out, 0, bytes);
    } else if (s->music_playing.load(std::memory_order_relaxed) == RACE_MUSIC_RACING &&
               audio_pull_custom_music(custom_context(s), out, frames, CUSTOM_VOLUME, paused)) {
        if (!paused && track)
            advance_silently(s, track, frames);
    } else if (paused) {
        memset(out, 0, bytes);
    } else {
        bgm_track_mix(out, frames, track);
    }
    // Checked after silent advancing too, so the race playlist moves on even while custom music is
    // heard.
    if (track && bgm_track_finished(track))
        s->music_finished.store(1, std::memory_order_relaxed);
}

float sound_race_music_marker_wait(RaceSound *s, int *passed)
{
    if (passed)
        *passed = 0;
    if (!s)
        return NAN;
    // Held for the whole query, because markers points to data obtained from the current track,
    // which the main thread may otherwise detach and free.
    std::lock_guard<std::mutex> hold(s->lock);
    const uint32_t *markers = nullptr;
    uint32_t rate = 0;
    uint32_t count = bgm_track_markers(s->music_current, &markers, &rate);
    int crossed = 0;
    double wait = bgm_marker_wait(&s->music_cursor, markers, count, rate, bgm_track_seconds(s->music_current),
                                  s->music_current ? s->music_identity : 0, &crossed);
    if (passed)
        *passed = crossed;
    return (float)wait;
}

int sound_race_get_music_title(RaceSound *s, char *title, size_t size, char *second, size_t second_size)
{
    if (!s || !title || size == 0)
        return 0;
    // Custom music is asked first, and only while a racing track is the one playing; otherwise the
    // title kept by take_prepared is copied, cut to the caller's buffer.
    if (s->music_playing.load() == RACE_MUSIC_RACING && audio_custom_music_title(custom_context(s), title, size)) {
        if (second && second_size)
            snprintf(second, second_size, "%s", kLocalMusic);
        return 1;
    }
    std::lock_guard<std::mutex> hold(s->lock);
    if (!s->music_title[0])
        return 0;
    snprintf(title, size, "%s", s->music_title);
    if (second && second_size)
        snprintf(second, second_size, "%s", s->music_second);
    return 1;
}

void sound_race_set_music_silent(RaceSound *s, int on)
{
    if (s)
        s->music_silent.store(on != 0);
}

// During a load this still gives the sequence before it, or -1 when a racing track has just ended.
int32_t sound_race_music_playing(RaceSound *s) { return s ? s->music_playing.load() : -1; }

float sound_race_music_gain_value(RaceSound *s)
{
    if (!s)
        return 0.0f;
    std::lock_guard<std::mutex> hold(s->lock);
    return s->music_gain;
}
