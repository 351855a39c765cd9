/*
 * audio_device.cpp: the one audio output: a 48 kHz signed 16-bit stereo
 * SDL device mixing a music source, fed through a ring by its own thread,
 * with up to 16 one-shot sounds, a linear music fade and an optional dump
 * of everything mixed.
 *
 * The device callback never allocates and never calls the music source: a
 * slow source can only starve the ring, never the device.
 */
#include "platform/platform_local.h"

#include <atomic>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// The prefill of 16 chunks of 512 frames reaches exactly the high water of 8192, about 171 ms of
// music. A chunk is added only below that mark, so at most 8191 + 512 = 8703 frames are queued.
// That stays under the ring's 16384, so equal indexes can only mean an empty ring. PCM_MAX_FRAMES
// is 30 seconds at 48 kHz.
enum {
    AUDIO_RATE = 48000,
    AUDIO_CALLBACK_FRAMES = 1024,
    RING_FRAMES = 16384,
    FEED_CHUNK_FRAMES = 512,
    RING_HIGH_WATER = 8192,
    PREFILL_CHUNKS = 16,
    PCM_SLOTS = 16,
    PCM_MAX_FRAMES = 1440000
};

typedef AudioPcmSlot PcmSlot;

static SDL_AudioDeviceID audio_device;
// Latched by a failed open so that ensure_device does not try the hardware again for each sound.
static int audio_unavailable;
static uint32_t audio_fail_ticks;

static AudioMusicCallback music_callback;
static void *music_owner;
static SDL_Thread *music_feeder;

static int16_t music_ring[RING_FRAMES * 2];
// Frame indexes, not sample indexes, in 0..16383. During playback only the device callback moves
// ring_read and only the feeding side moves ring_write, so the ring needs no lock.
static SDL_atomic_t ring_read, ring_write, feeder_stop;

static std::atomic<uint64_t> music_total_played;
// Snapshot taken by the last callback that had a music source; audio_music_frames_played
// interpolates from it. A last_counter of 0 means no such callback since the last reset.
static uint64_t last_total_before, last_taken, last_counter;

// A zero fade_total means no fade. Once fade_remaining reaches 0 with fade_total still set, the
// music stays silent until a source is played or stopped.
static uint64_t fade_remaining, fade_total;

// A played-out slot keeps its buffer until the slot is reused or the output is closed, so the
// callback never has to free memory.
static PcmSlot pcm_slots[PCM_SLOTS];

static FILE *audio_dump;
static int audio_dump_header_written;

static void audio_mark_unavailable(void)
{
    audio_unavailable = 1;
    audio_fail_ticks = SDL_GetTicks();
}

static int ring_queued(void)
{
    // Adding RING_FRAMES keeps the difference positive after the writer wraps: write 200 and read
    // 16000 give 584 queued frames.
    return (SDL_AtomicGet(&ring_write) - SDL_AtomicGet(&ring_read) + RING_FRAMES) % RING_FRAMES;
}

/* One chunk from the source into the ring; 0 when the ring was full. */
static int feed_chunk(void)
{
    if (ring_queued() >= RING_HIGH_WATER)
        return 0;
    int16_t chunk[FEED_CHUNK_FRAMES * 2];
    // A source that fills less than the chunk leaves silence, not stack garbage; the full 512
    // frames are queued either way.
    memset(chunk, 0, sizeof chunk);
    music_callback(chunk, FEED_CHUNK_FRAMES, music_owner);
    int write = SDL_AtomicGet(&ring_write);
    // What does not fit before the ring's end continues at its start. A stereo frame is 4 bytes,
    // hence the factor in the copies.
    int first = RING_FRAMES - write < FEED_CHUNK_FRAMES ? RING_FRAMES - write : FEED_CHUNK_FRAMES;
    memcpy(music_ring + write * 2, chunk, (size_t)first * 4);
    memcpy(music_ring, chunk + first * 2, (size_t)(FEED_CHUNK_FRAMES - first) * 4);
    // Published only after the samples are in place, so the callback never counts frames that are
    // still being copied.
    SDL_AtomicSet(&ring_write, (write + FEED_CHUNK_FRAMES) % RING_FRAMES);
    return 1;
}

static int feeder_main(void *)
{
    SDL_SetThreadPriority(SDL_THREAD_PRIORITY_HIGH);
    while (!SDL_AtomicGet(&feeder_stop)) {
        if (!feed_chunk())
            SDL_Delay(1);
    }
    return 0;
}

// Leaves feeder_stop set, so reset_music_positions must run before another start_feeder or the new
// thread would end at once.
static void join_feeder(void)
{
    SDL_AtomicSet(&feeder_stop, 1);
    if (music_feeder)
        SDL_WaitThread(music_feeder, NULL);
    music_feeder = NULL;
}

// These values are not changed as one unit, so the feeder must be joined and the callback locked
// out or the device closed or still paused.
static void reset_music_positions(void)
{
    SDL_AtomicSet(&ring_read, 0);
    SDL_AtomicSet(&ring_write, 0);
    SDL_AtomicSet(&feeder_stop, 0);
    music_total_played = 0;
    last_total_before = last_taken = last_counter = 0;
}

/* Pre-fills the ring and starts the feeder; on failure the source is
 * cleared. Called with the source set and the feeder joined. */
static int start_feeder(void)
{
    // Runs the source on the calling thread, before the feeder exists, so the source is never
    // called from two threads at once.
    for (int i = 0; i < PREFILL_CHUNKS; i++)
        feed_chunk();
    music_feeder = SDL_CreateThread(feeder_main, "Kivo Engine music", NULL);
    if (!music_feeder) {
        music_callback = NULL;
        music_owner = NULL;
        return 0;
    }
    return 1;
}

// Works only on its arguments. The caller must keep taken within both frames and
// AUDIO_CALLBACK_FRAMES, because the music is copied into mix before any other limit applies.
// One-shots are added after the fade, so they keep their full level.
void audio_mix_block(int16_t *out, int frames, const int16_t *ring, int ring_frames, int read, int taken,
                     uint64_t *fade_left, uint64_t fade_frames, AudioPcmSlot *slots, int slot_count)
{
    int32_t mix[AUDIO_CALLBACK_FRAMES * 2];
    if (frames > AUDIO_CALLBACK_FRAMES)
        frames = AUDIO_CALLBACK_FRAMES;
    // The frames may wrap: with read 16000 and 1024 taken from a ring of 16384, 384 come from the
    // end and 640 from the start.
    int first = ring_frames - read < taken ? ring_frames - read : taken;
    for (int i = 0; i < first * 2; i++)
        mix[i] = ring[read * 2 + i];
    for (int i = first * 2; i < taken * 2; i++)
        mix[i] = ring[i - first * 2];
    for (int i = taken * 2; i < frames * 2; i++)
        mix[i] = 0;

    // Each frame is scaled by left / fade_frames: a sample of 10000 with 24000 of 48000 frames
    // left becomes 5000. The product needs 64 bits, since a fade can span millions of frames.
    // Starved frames count down too, so the fade keeps its duration.
    if (fade_frames) {
        uint64_t left = *fade_left;
        for (int i = 0; i < frames; i++) {
            mix[i * 2] = (int32_t)((int64_t)mix[i * 2] * (int64_t)left / (int64_t)fade_frames);
            mix[i * 2 + 1] = (int32_t)((int64_t)mix[i * 2 + 1] * (int64_t)left / (int64_t)fade_frames);
            if (left > 0)
                left--;
        }
        *fade_left = left;
    }

    for (int s = 0; s < slot_count; s++) {
        AudioPcmSlot &slot = slots[s];
        if (!slot.data || slot.position >= slot.count)
            continue;
        uint64_t remaining = slot.count - slot.position;
        // Compared in 64 bits before narrowing, so a long remainder cannot be cut off by the cast
        // to int.
        int n = remaining < (uint64_t)frames ? (int)remaining : frames;
        const int16_t *src = slot.data + slot.position * 2;
        for (int i = 0; i < n * 2; i++)
            mix[i] += src[i];
        slot.position += (uint64_t)n;
    }

    // The sum is clamped only here, once everything is added; a full-scale music sample plus 16
    // full-scale sounds is far below the int32 limit.
    for (int i = 0; i < frames * 2; i++)
        out[i] = (int16_t)(mix[i] < -32768 ? -32768 : (mix[i] > 32767 ? 32767 : mix[i]));
}

static void device_callback(void *, Uint8 *stream, int length)
{
    int frames = length / 4;
    if (frames > AUDIO_CALLBACK_FRAMES)
        frames = AUDIO_CALLBACK_FRAMES;
    // Also silences any part of the buffer beyond the 1024 frames that are mixed.
    memset(stream, 0, (size_t)length);
    int read = SDL_AtomicGet(&ring_read), taken = 0;
    if (music_callback) {
        int queued = ring_queued();
        taken = frames < queued ? frames : queued;
        // The total is saved before this block is added, because these frames are only now being
        // handed over and have not been heard yet.
        last_total_before = music_total_played;
        last_taken = (uint64_t)taken;
        last_counter = SDL_GetPerformanceCounter();
        music_total_played += (uint64_t)taken;
    }
    audio_mix_block((int16_t *)stream, frames, music_ring, RING_FRAMES, read, taken, &fade_remaining, fade_total,
                    pcm_slots, PCM_SLOTS);
    // Released after mixing, so the feeder cannot reuse these frames while they are being read.
    if (taken)
        SDL_AtomicSet(&ring_read, (read + taken) % RING_FRAMES);

    if (audio_dump) {
        // The dump starts with one 8-byte time in nanoseconds, in host byte order, taken at the
        // first block; raw samples follow.
        if (!audio_dump_header_written) {
            uint64_t ns = (uint64_t)((double)SDL_GetPerformanceCounter() * 1e9 /
                                     (double)SDL_GetPerformanceFrequency());
            fwrite(&ns, sizeof ns, 1, audio_dump);
            audio_dump_header_written = 1;
        }
        fwrite(stream, 1, (size_t)length, audio_dump);
    }
}

static int open_device(void)
{
    if (platform_sdl_init(SDL_INIT_AUDIO) != 0) {
        audio_mark_unavailable();
        return 0;
    }
    if (SDL_GetNumAudioDevices(0) <= 0) {
        audio_mark_unavailable();
        SDL_Log("Audio unavailable: no playback device; continuing without audio");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 0;
    }
    SDL_AudioSpec want, have;
    SDL_zero(want);
    want.freq = AUDIO_RATE;
    want.format = AUDIO_S16LSB;
    want.channels = 2;
    want.samples = AUDIO_CALLBACK_FRAMES;
    want.callback = device_callback;
    // No format changes are allowed, so SDL converts where needed and the callback gets exactly
    // what was asked for. The device opens paused, which lets audio_open install the source first.
    audio_device = SDL_OpenAudioDevice(NULL, 0, &want, &have, 0);
    if (!audio_device) {
        audio_mark_unavailable();
        SDL_Log("Audio unavailable: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 0;
    }
    audio_unavailable = 0;
    return 1;
}

// Returns 0 on success and -1 on failure. The format is checked only when the device is not open
// yet.
int audio_open(const AudioFormat *format, AudioMusicCallback callback, void *owner)
{
    if (audio_device) {
        /* Accepting a callback and dropping it would play nothing while
         * reporting success, so a source offered here is installed. */
        return callback ? audio_play_music(callback, owner) : 0;
    }
    if (!format || format->rate != AUDIO_RATE || format->channels != 2)
        return -1;
    if (!open_device())
        return -1;
    music_callback = callback;
    music_owner = owner;
    reset_music_positions();
    if (callback && !start_feeder()) {
        SDL_CloseAudioDevice(audio_device);
        audio_device = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return -1;
    }
    const char *dump = getenv("KIVO_CAPTURE_AUDIO");
    if (dump && *dump) {
        audio_dump = fopen(dump, "wb");
        audio_dump_header_written = 0;
    }
    // Unpaused last, when the source, the ring and the dump are all set up.
    SDL_PauseAudioDevice(audio_device, 0);
    return 0;
}

// Opens the device without music if needed, so a one-shot or a later source can be the first thing
// played.
static int ensure_device(void)
{
    if (audio_device)
        return 1;
    if (audio_unavailable)
        return 0;
    AudioFormat format = {AUDIO_RATE, 2};
    return audio_open(&format, NULL, NULL) == 0;
}

void audio_close(void)
{
    // The order matters: the feeder ends before its source is cleared, and the device closes
    // before the dump and the slot buffers its callback uses are released.
    join_feeder();
    if (audio_device) {
        SDL_CloseAudioDevice(audio_device);
        audio_device = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (audio_dump)
        fclose(audio_dump);
    audio_dump = NULL;
    audio_dump_header_written = 0;
    audio_unavailable = 0;
    audio_fail_ticks = 0;
    music_callback = NULL;
    music_owner = NULL;
    reset_music_positions();
    fade_remaining = fade_total = 0;
    for (PcmSlot &slot : pcm_slots) {
        free(slot.data);
        slot = PcmSlot{NULL, 0, 0};
    }
}

// Replaces whatever source is playing and cancels its fade; a null callback just leaves the device
// without music. The old feeder is joined before the lock is taken, so a wait for a slow source
// does not hold up the callback.
int audio_play_music(AudioMusicCallback callback, void *owner)
{
    if (!ensure_device())
        return -1;
    join_feeder();
    int result = 0;
    SDL_LockAudioDevice(audio_device);
    fade_remaining = fade_total = 0;
    music_callback = callback;
    music_owner = owner;
    reset_music_positions();
    if (callback && !start_feeder())
        result = -1;
    SDL_UnlockAudioDevice(audio_device);
    return result;
}

// Only the current owner can stop the music, so a late stop from a replaced owner does not silence
// its successor. On return the owner's source is no longer being called.
void audio_stop_music(void *owner)
{
    if (!audio_device || !music_callback || owner != music_owner)
        return;
    join_feeder();
    SDL_LockAudioDevice(audio_device);
    fade_remaining = fade_total = 0;
    music_callback = NULL;
    music_owner = NULL;
    reset_music_positions();
    SDL_UnlockAudioDevice(audio_device);
}

int audio_is_music_owner(void *owner)
{
    return audio_device && music_callback && music_owner == owner;
}

uint64_t audio_music_frames_played(void)
{
    if (!audio_device)
        return music_total_played;
    SDL_LockAudioDevice(audio_device);
    uint64_t before = last_total_before, taken = last_taken, counter = last_counter;
    SDL_UnlockAudioDevice(audio_device);
    if (!counter)
        return music_total_played;
    // Time since the last callback is turned into frames and capped at what that callback took.
    // With 48000 before and 1024 taken, 10 ms later gives 48480, and 30 ms later gives 49024, not
    // 49440.
    uint64_t now = SDL_GetPerformanceCounter();
    uint64_t elapsed = (uint64_t)((double)(now - counter) * (double)AUDIO_RATE / (double)SDL_GetPerformanceFrequency());
    return before + (elapsed < taken ? elapsed : taken);
}

// Half a second gives 24000 frames. Zero, negative, NaN or 60 seconds and more give a one-frame
// fade, which is an immediate cut. Each call starts again from full level.
void audio_fade_music(float seconds)
{
    if (!audio_device)
        return;
    /* a fade shorter than one frame truncates to 0 frames: no fade at all,
     * the music plays on */
    uint64_t frames = seconds > 0.0f && seconds < 60.0f ? (uint64_t)(seconds * (float)AUDIO_RATE) : 1;
    SDL_LockAudioDevice(audio_device);
    fade_remaining = fade_total = frames;
    SDL_UnlockAudioDevice(audio_device);
}

int audio_music_fading(void)
{
    if (!audio_device)
        return 0;
    SDL_LockAudioDevice(audio_device);
    int fading = fade_remaining > 0;
    SDL_UnlockAudioDevice(audio_device);
    return fading;
}

// Returns 1 when the sound was placed. The samples are copied, so the caller may release its own
// at once. With all 16 slots still playing the new sound is dropped.
int audio_play_pcm(const int16_t *frames, uint64_t count, int rate, int channels)
{
    if (!frames || count < 1 || count > PCM_MAX_FRAMES || rate != AUDIO_RATE || channels != 2)
        return 0;
    if (!ensure_device())
        return 0;
    int16_t *copy = (int16_t *)malloc((size_t)count * 4);
    if (!copy)
        return 0;
    memcpy(copy, frames, (size_t)count * 4);
    int16_t *previous = NULL;
    int placed = 0;
    SDL_LockAudioDevice(audio_device);
    for (PcmSlot &slot : pcm_slots) {
        if (slot.data && slot.position < slot.count)
            continue;
        previous = slot.data;
        slot.data = copy;
        slot.count = count;
        slot.position = 0;
        placed = 1;
        break;
    }
    SDL_UnlockAudioDevice(audio_device);
    // Allocation and release both happen outside the device lock to keep the callback's wait
    // short. What is freed is the finished sound that was replaced, or the copy that found no
    // slot.
    free(placed ? previous : copy);
    return placed;
}

void audio_note_device_added(uint32_t ticks)
{
    // Only a device reported after the failure allows another attempt; an event from before it
    // says nothing new.
    if (audio_unavailable && ticks > audio_fail_ticks)
        audio_unavailable = 0;
}

int audio_is_unavailable(void)
{
    return audio_unavailable;
}
