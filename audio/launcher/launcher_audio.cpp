/*
 * launcher_audio.cpp: the launcher's own audio device, its thread
 * "launcher-audio" and its callback. The thread loads the four effects,
 * picks pieces of the game's sequenced music at random and renders each
 * completely before handing it over; the callback only copies, blends the
 * three-second crossfade and adds the effects. Without a device nothing
 * ever takes a handed-over piece, so the thread prepares one piece ahead
 * and then waits for the stop.
 *
 * Everything the callback and the thread share (the pieces, the volumes,
 * the effect voices) is touched under the object's lock, which the
 * callback holds for its whole run; ready, stop and the current piece's
 * rendered count are atomics.
 */
#include "audio/launcher/launcher_testing.h"

#include "audio/sound/sound.h"
#include "platform/audio.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Passes randomly chosen music pieces from a worker thread to a mixing routine through three
// slots. The thread fills current once and next from then on, the mixer moves next into current
// and current into retired, and the thread frees what it finds in retired. Mixing gives silence
// until the thread has tried to load the effects, stored its first choice and set ready. The first
// piece can be heard while it is still being rendered, whereas later ones arrive complete.
// Teardown has to end the callback, then the thread, and only then free the pieces and the object.
enum {
    RATE = 48000,
    CALLBACK_FRAMES = 1024,
    CROSSFADE_FRAMES = 144000,
    CROSSFADE_CHUNK = 4096,
    READY_FRAMES = 4096,
    EFFECTS = 4,
    VOICES = 8,
    FILES = 7,
    PICK_ATTEMPTS = 8,
    POLL_MS = 50,
    /* callbacks in about one second */
    PROBE_CALLBACKS = 47,
    FULL_VOLUME = 120,
    MAX_VOLUME = 128,
    LAUNCHER_CONTEXT = 4,
};

// The position of a name here is also the index into effects[] and the value a voice keeps in its
// effect field, so the order ties the three together.
static const char *const kEffectNames[EFFECTS] = {"cursor", "select", "ok", "cancel"};
static const char *const kFiles[FILES] = {"map", "home", "hall", "arcade", "vxauto", "replaytheater", "bgmmid"};

// Interleaved 16-bit stereo, so pcm holds frames * 2 samples. The object owns the buffer and
// releases it with free().
typedef struct LauncherEffect {
    int16_t *pcm;
    uint64_t frames;
} LauncherEffect;

// One playing instance of an effect; position counts stereo frames, not samples. The same effect
// may sound in several voices at once.
typedef struct LauncherVoice {
    int32_t effect;
    uint64_t position;
    int32_t active;
} LauncherVoice;

struct LauncherAudio {
    char *image_path;
    SDL_Thread *thread;
    SDL_AudioDeviceID device;
    SDL_mutex *lock;
    SDL_atomic_t ready, stop, rendered;
    // Ownership follows the slots: the callback only moves these pointers, and the freeing is left
    // to the thread or to launcher_audio_destroy.
    SequencePlayer *current, *next, *retired;
    int32_t next_rendered;
    // Frames of the current piece played so far. It stands still while custom music replaces the
    // sequenced music.
    uint64_t played;
    int32_t crossfading;
    uint64_t crossfade_position;
    LauncherEffect effects[EFFECTS];
    LauncherVoice voices[VOICES];
    int32_t music_volume, effects_volume;
    /* the thread's own */
    uint32_t counts[FILES];
    uint32_t random;
    // The last opened piece as file * 256 + index within the file, or -1 before there is one.
    int32_t last_choice;
    /* read once at creation */
    int32_t track_seconds;
    int32_t probe, probe_mute;
    int32_t probe_peak, probe_callbacks;
};

/* ------------------------------------------------------------------ */
/* The thread                                                           */

static void load_effects(LauncherAudio *a, DiscVolume *disc)
{
    uint64_t bank_size = 0, index_size = 0;
    uint8_t *bank = (uint8_t *)disc_read_file(disc, "/sound/vx8sys.ins", &bank_size);
    uint8_t *index = (uint8_t *)disc_read_file(disc, "/sound/vx8se.inf", &index_size);
    // A missing bank gives a count of 0, so the loop is skipped and the effects stay without pcm,
    // which launcher_audio_play_effect checks for.
    uint32_t count = bank ? sound_index_count(index, (size_t)index_size, nullptr) : 0;
    for (uint32_t i = 0; i < count; i++) {
        SoundIndexEntry e;
        if (!sound_index_entry(index, (size_t)index_size, i, &e) || e.bank != SOUND_BANK_SYSTEM)
            continue;
        for (int k = 0; k < EFFECTS; k++) {
            LauncherEffect *effect = &a->effects[k];
            // The first entry that renders under a name wins; later entries of the same name are
            // passed over because pcm is already set.
            if (effect->pcm || strcmp(e.name, kEffectNames[k]) != 0 ||
                !sound_render_sequence(bank, (size_t)bank_size, e.number, &effect->pcm, &effect->frames))
                continue;
            int peak = 0;
            for (uint64_t s = 0; s < effect->frames * 2; s++) {
                int v = effect->pcm[s] < 0 ? -effect->pcm[s] : effect->pcm[s];
                peak = v > peak ? v : peak;
            }
            fprintf(stderr, "launcher audio: effect %s %zu frames peak %d\n", kEffectNames[k], (size_t)effect->frames,
                    peak);
        }
    }
    free(bank);
    free(index);
}

static int stopping(LauncherAudio *a)
{
    return SDL_AtomicGet(&a->stop);
}

static uint32_t next_random(LauncherAudio *a)
{
    // A linear congruential step. Its low bits repeat with short periods, so the result is taken
    // from the higher ones and lies in 0..32767.
    a->random = a->random * 1103515245u + 12345u;
    return (a->random >> 16) & 0x7FFF;
}

static SequencePlayer *open_piece(DiscVolume *disc, const char *name, uint32_t index)
{
    SequencePlayer *piece = music_seq_open(disc, name, index);
    // A piece that opens but refuses the tempo counts as not opened: it is destroyed here and the
    // caller gets null.
    if (piece && !music_seq_set_tempo(piece, 1.0)) {
        music_seq_destroy(piece);
        piece = nullptr;
    }
    if (piece)
        fprintf(stderr, "launcher audio: playing %s %d\n", name, (int)index);
    return piece;
}

/* A piece at random, never the one before when there are two or more;
 * *out_again is set when every draw hit the piece before, so that
 * nothing was tried. */
static SequencePlayer *launcher_pick(LauncherAudio *a, DiscVolume *disc, int *out_again)
{
    *out_again = 0;
    uint32_t total = 0;
    for (uint32_t c : a->counts)
        total += c;
    if (total == 0)
        return nullptr;
    int tried = 0;
    for (int attempt = 0; attempt < PICK_ATTEMPTS; attempt++) {
        uint32_t draw = next_random(a) % total, file = 0;
        // Turns a draw over all pieces into a file and an index within it. With counts 3 and 2, a
        // draw of 4 passes the first file, leaving index 1 in file 1, and the choice is 1 * 256 +
        // 1 = 257. Files with a count of 0 are stepped over. The loop ends inside the table
        // because draw is below the total.
        while (draw >= a->counts[file])
            draw -= a->counts[file++];
        int32_t choice = (int32_t)(file * 256 + draw);
        // A single available piece may repeat, otherwise the music would end after it. Skipped
        // draws still use up one of the eight attempts.
        if (total >= 2 && choice == a->last_choice)
            continue;
        tried = 1;
        SequencePlayer *piece = open_piece(disc, kFiles[file], draw);
        if (piece) {
            a->last_choice = choice;
            return piece;
        }
    }
    *out_again = !tried;
    return nullptr;
}

/* The next piece; with only two pieces eight draws can all hit the one
 * before, which is no reason to stop the music, so it draws again. */
static SequencePlayer *pick_next(LauncherAudio *a, DiscVolume *disc)
{
    int again;
    SequencePlayer *piece;
    do
        piece = launcher_pick(a, disc, &again);
    while (!piece && again && !stopping(a));
    return piece;
}

/* Renders a piece to its end; 0 when the stop came first. */
static int render_piece(LauncherAudio *a, SequencePlayer *piece, int publish)
{
    while (!stopping(a)) {
        int more = music_seq_render(piece, nullptr, nullptr);
        // Only the first piece publishes its progress, as it is already current while it grows.
        // For a piece rendered ahead, publishing would overwrite the count that belongs to the
        // piece being played.
        if (publish)
            SDL_AtomicSet(&a->rendered, (int)music_seq_rendered(piece));
        if (!more)
            return 1;
    }
    return 0;
}

static void first_piece(LauncherAudio *a, DiscVolume *disc)
{
    const char *first = getenv("KIVO_LAUNCHER_FIRST_TRACK");
    SequencePlayer *piece = nullptr;
    if (first && *first) {
        piece = open_piece(disc, first, 0);
        for (int f = 0; piece && f < FILES; f++)
            if (strcmp(first, kFiles[f]) == 0)
                a->last_choice = f * 256;
    }
    if (!piece)
        piece = pick_next(a, disc);
    SDL_LockMutex(a->lock);
    a->current = piece;
    SDL_UnlockMutex(a->lock);
    // Set after the effects and the current pointer are in place, since the mixer and
    // launcher_audio_play_effect use them once they see it. It is set even without a piece, so
    // that effects can still play.
    SDL_AtomicSet(&a->ready, 1);
    if (piece)
        render_piece(a, piece, 1);
}

/* Hands a rendered piece over and waits until the callback has faded into
 * it, destroying what it retires meanwhile; 0 at the stop. */
static int hand_over(LauncherAudio *a, SequencePlayer *piece)
{
    SDL_LockMutex(a->lock);
    a->next = piece;
    a->next_rendered = (int32_t)music_seq_rendered(piece);
    SDL_UnlockMutex(a->lock);
    for (;;) {
        SDL_Delay(POLL_MS);
        SDL_LockMutex(a->lock);
        // The mixer fills retired and clears next under one hold of the lock, so the look that
        // finds next empty also collects the old piece. No retired piece is left behind when the
        // function returns 1.
        SequencePlayer *retired = a->retired;
        a->retired = nullptr;
        int taken = a->next == nullptr;
        SDL_UnlockMutex(a->lock);
        // Destroyed after the lock is released, so the callback does not wait for the freeing.
        music_seq_destroy(retired);
        if (taken)
            return 1;
        if (stopping(a))
            return 0;
    }
}

static int launcher_thread(void *user)
{
    LauncherAudio *a = (LauncherAudio *)user;
    DiscVolume *disc = disc_open_volume(a->image_path, nullptr);
    if (disc)
        load_effects(a, disc);
    for (int f = 0; f < FILES; f++)
        a->counts[f] = music_seq_count(disc, kFiles[f]);
    // Seeded before first_piece, which may already draw from it. Time mixed with the object's
    // address varies the order between runs.
    a->random = SDL_GetTicks() ^ (uint32_t)(uintptr_t)a;
    first_piece(a, disc);
    if (!disc)
        return 0;
    while (!stopping(a)) {
        SequencePlayer *piece = pick_next(a, disc);
        // With nothing to pick, the thread sleeps until the stop. The current piece then gets no
        // successor, and the mixer starts no fade without one.
        if (!piece) {
            while (!stopping(a))
                SDL_Delay(POLL_MS);
            break;
        }
        if (!render_piece(a, piece, 0)) {
            music_seq_destroy(piece);
            break;
        }
        /* a piece not taken by the stop stays the next one, freed with
         * the object */
        if (!hand_over(a, piece))
            break;
    }
    disc_close_volume(disc);
    return 0;
}

/* ------------------------------------------------------------------ */
/* The callback                                                         */

/* When the current piece hands over: its length, or the switch's. */
static uint64_t piece_length(const LauncherAudio *a, int32_t rendered)
{
    // The rendered count can stand for the full length here because mix_music asks only when next
    // is set, and the thread hands over a next piece only after the current one is rendered to its
    // end.
    uint64_t length = rendered > 0 ? (uint64_t)rendered : 0;
    uint64_t limit = (uint64_t)(a->track_seconds > 0 ? a->track_seconds : 0) * RATE;
    return limit > 0 && limit < length ? limit : length;
}

static void crossfade(LauncherAudio *a, int16_t *out, int frames)
{
    // Holds one block, so frames must not exceed CALLBACK_FRAMES; launcher_audio_mix splits longer
    // requests to keep to that.
    int16_t next[CALLBACK_FRAMES * 2];
    music_seq_mix(next, frames, a->next, a->next_rendered);
    for (int k = 0; k < frames; k++) {
        double w = (double)(a->crossfade_position + (uint64_t)k) / (double)CROSSFADE_FRAMES;
        w = w < 1 ? w : 1;
        // An S-shaped curve with weights u and 1 - u that add up to one. A quarter of the way in,
        // u is 0.0625 * 2.5 = 0.156; halfway it is 0.5.
        double u = w * w * (3 - 2 * w);
        for (int c = 0; c < 2; c++) {
            double v = next[k * 2 + c] * u + out[k * 2 + c] * (1 - u);
            out[k * 2 + c] = (int16_t)(v < -32768 ? -32768 : v > 32767 ? 32767 : (int32_t)v);
        }
    }
    a->crossfade_position += (uint64_t)frames;
    if (a->crossfade_position > CROSSFADE_FRAMES - 1) {
        a->retired = a->current;
        a->current = a->next;
        a->next = nullptr;
        // The new piece has been sounding since the fade began, so its played count starts at the
        // fade's length. In blocks of 1024 the fade ends after 141 of them, at 144,384 frames,
        // which is why w is capped at 1.
        a->played = a->crossfade_position;
        SDL_AtomicSet(&a->rendered, a->next_rendered);
        a->crossfading = 0;
    }
}

static void mix_music(LauncherAudio *a, int16_t *out, int frames)
{
    int32_t volume = a->music_volume;
    // The volume is rescaled so that 120 becomes 128 and 60 becomes 64. When custom music fills
    // the block, the sequenced piece and any running fade pause where they are.
    if (audio_pull_custom_music(LAUNCHER_CONTEXT, out, frames, volume * MAX_VOLUME / FULL_VOLUME, 0))
        return;
    int32_t rendered = SDL_AtomicGet(&a->rendered);
    music_seq_mix(out, frames, a->current, rendered);
    a->played += (uint64_t)frames;
    // The fade starts three seconds before the end, so with a 60-second limit on a longer piece it
    // begins at about 57 seconds. If next arrives late the current piece plays on and the fade
    // starts then. Without a current piece the length is 0, and the first next piece fades in at
    // once.
    if (!a->crossfading && a->next && a->played + CROSSFADE_FRAMES >= piece_length(a, rendered)) {
        a->crossfading = 1;
        a->crossfade_position = 0;
        music_seq_rewind(a->next);
    }
    if (a->crossfading)
        crossfade(a, out, frames);
    for (int i = 0; i < frames * 2; i++)
        out[i] = (int16_t)(out[i] * volume / FULL_VOLUME);
}

static void mix_effects(LauncherAudio *a, int16_t *out, int frames)
{
    for (LauncherVoice &v : a->voices) {
        if (!v.active)
            continue;
        const LauncherEffect *e = &a->effects[v.effect];
        uint64_t left = e->frames - v.position;
        int n = left < (uint64_t)frames ? (int)left : frames;
        const int16_t *src = e->pcm + v.position * 2;
        for (int i = 0; i < n * 2; i++) {
            // Effects are scaled by 128, so the starting volume of 120 plays them at 15/16 of
            // their level. The sum is held to the 16-bit range because several voices and the
            // music can add up beyond it.
            int32_t s = out[i] + src[i] * a->effects_volume / MAX_VOLUME;
            out[i] = (int16_t)(s < -32768 ? -32768 : s > 32767 ? 32767 : s);
        }
        v.position += (uint64_t)n;
        if (v.position >= e->frames)
            v.active = 0;
    }
}

static void probe(LauncherAudio *a, int16_t *out, int frames)
{
    for (int i = 0; i < frames * 2; i++) {
        int v = out[i] < 0 ? -out[i] : out[i];
        a->probe_peak = v > a->probe_peak ? v : a->probe_peak;
    }
    if (++a->probe_callbacks >= PROBE_CALLBACKS) {
        fprintf(stderr, "launcher audio: peak %d (music volume %d)\n", a->probe_peak, a->music_volume);
        a->probe_peak = 0;
        a->probe_callbacks = 0;
    }
    // Clears the block only after it was measured, so the printed peak still shows what would have
    // been heard.
    if (a->probe_mute)
        memset(out, 0, (size_t)frames * 4);
}

void launcher_audio_mix(LauncherAudio *a, int16_t *out, int frames)
{
    memset(out, 0, (size_t)(frames > 0 ? frames : 0) * 4);
    if (!SDL_AtomicGet(&a->ready))
        return;
    SDL_LockMutex(a->lock);
    // Music comes before effects within each block, because the music stage scales the whole
    // buffer and would otherwise apply its volume to the effects too.
    for (int at = 0; at < frames; at += CALLBACK_FRAMES) {
        int n = frames - at < CALLBACK_FRAMES ? frames - at : CALLBACK_FRAMES;
        mix_music(a, out + at * 2, n);
        mix_effects(a, out + at * 2, n);
    }
    SDL_UnlockMutex(a->lock);
    if (a->probe)
        probe(a, out, frames);
}

static void device_callback(void *user, Uint8 *stream, int length)
{
    // The length is in bytes, and a frame is two 16-bit samples, hence 4 bytes.
    launcher_audio_mix((LauncherAudio *)user, (int16_t *)stream, length / 4);
}

/* ------------------------------------------------------------------ */
/* The object                                                           */

static SDL_AudioDeviceID open_device(LauncherAudio *a)
{
    SDL_SetMainReady();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        fprintf(stderr, "launcher audio: SDL audio unavailable (%s)\n", SDL_GetError());
        return 0;
    }
    SDL_AudioSpec want, have;
    SDL_zero(want);
    want.freq = RATE;
    want.format = AUDIO_S16LSB;
    want.channels = 2;
    want.samples = CALLBACK_FRAMES;
    want.callback = device_callback;
    want.userdata = a;
    // Allowing no changes makes SDL convert to the hardware's format itself, so the callback can
    // rely on 48 kHz 16-bit stereo. The device starts paused.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device) {
        fprintf(stderr, "launcher audio: no device (%s)\n", SDL_GetError());
        // Balances the successful init above; close_device does nothing when there is no device.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    return device;
}

static void close_device(LauncherAudio *a)
{
    if (!a->device)
        return;
    SDL_CloseAudioDevice(a->device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    a->device = 0;
}

static void free_audio(LauncherAudio *a)
{
    for (LauncherEffect &e : a->effects)
        free(e.pcm);
    if (a->lock)
        SDL_DestroyMutex(a->lock);
    free(a->image_path);
    free(a);
}

LauncherAudio *launcher_audio_create(const char *image_path, int open)
{
    if (!image_path || !*image_path)
        return nullptr;
    // Zeroed memory lets free_audio run on a half-built object and gives the atomics, slots and
    // voices their empty state.
    LauncherAudio *a = (LauncherAudio *)calloc(1, sizeof *a);
    if (!a)
        return nullptr;
    a->image_path = (char *)malloc(strlen(image_path) + 1);
    a->lock = SDL_CreateMutex();
    if (!a->image_path || !a->lock) {
        free_audio(a);
        return nullptr;
    }
    strcpy(a->image_path, image_path);
    a->music_volume = a->effects_volume = FULL_VOLUME;
    a->last_choice = -1;
    const char *seconds = getenv("KIVO_LAUNCHER_TRACK_SECONDS");
    a->track_seconds = seconds ? atoi(seconds) : 0;
    const char *probe = getenv("KIVO_LAUNCHER_AUDIO_PROBE");
    a->probe = probe != nullptr;
    a->probe_mute = probe && probe[0] == 'm';
    if (open)
        a->device = open_device(a);
    a->thread = SDL_CreateThread(launcher_thread, "launcher-audio", a);
    if (!a->thread) {
        close_device(a);
        free_audio(a);
        return nullptr;
    }
    // Unpaused last, once the thread exists, so the failure path above closes a device whose
    // callback never ran.
    if (a->device)
        SDL_PauseAudioDevice(a->device, 0);
    return a;
}

void launcher_audio_destroy(LauncherAudio *a)
{
    if (!a)
        return;
    // Closing the device first ensures that no callback is still using the pieces. The thread is
    // then joined before they are destroyed, as it may be rendering one or collecting a retired
    // one.
    close_device(a);
    SDL_AtomicSet(&a->stop, 1);
    SDL_WaitThread(a->thread, nullptr);
    music_seq_destroy(a->current);
    music_seq_destroy(a->next);
    music_seq_destroy(a->retired);
    free_audio(a);
}

void launcher_audio_play_effect(LauncherAudio *a, const char *name)
{
    if (!a || !name || !SDL_AtomicGet(&a->ready))
        return;
    int k = 0;
    while (k < EFFECTS && strcmp(name, kEffectNames[k]) != 0)
        k++;
    if (k == EFFECTS || !a->effects[k].pcm)
        return;
    SDL_LockMutex(a->lock);
    // Slot 0 is the fallback: with all eight voices busy, the new effect cuts off the one playing
    // there.
    int slot = 0;
    for (int v = 0; v < VOICES; v++)
        if (!a->voices[v].active) {
            slot = v;
            break;
        }
    a->voices[slot] = LauncherVoice{k, 0, 1};
    SDL_UnlockMutex(a->lock);
    if (a->probe)
        fprintf(stderr, "launcher audio: play %s\n", name);
}

int launcher_audio_is_ready(LauncherAudio *a)
{
    return a && SDL_AtomicGet(&a->ready) && SDL_AtomicGet(&a->rendered) >= READY_FRAMES;
}

void launcher_audio_set_volumes(LauncherAudio *a, int32_t music, int32_t effects)
{
    if (!a)
        return;
    SDL_LockMutex(a->lock);
    a->music_volume = music < 0 ? 0 : music > MAX_VOLUME ? MAX_VOLUME : music;
    a->effects_volume = effects < 0 ? 0 : effects > MAX_VOLUME ? MAX_VOLUME : effects;
    SDL_UnlockMutex(a->lock);
}

// Copies the state under the lock, so the slots, fade and voices belong to one moment between
// mixes. An idle voice shows effect -1, while its position keeps the last value.
void launcher_audio_state(LauncherAudio *a, LauncherAudioState *out)
{
    memset(out, 0, sizeof *out);
    out->ready = SDL_AtomicGet(&a->ready);
    SDL_LockMutex(a->lock);
    out->has_current = a->current != nullptr;
    out->has_next = a->next != nullptr;
    out->crossfading = a->crossfading;
    out->frames_played = a->played;
    out->crossfade_position = a->crossfade_position;
    for (int v = 0; v < VOICES; v++) {
        out->voice_effect[v] = a->voices[v].active ? a->voices[v].effect : -1;
        out->voice_position[v] = a->voices[v].position;
    }
    SDL_UnlockMutex(a->lock);
}
