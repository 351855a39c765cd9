/*
 * audio.h: the audio output device and its mixer: one music source fed
 * from a thread, up to 16 one-shot effects, and the registry through
 * which the custom-music library offers its frames and titles.
 *
 * Results: 1 success / 0 failure unless an operation says otherwise.
 */
#ifndef KIVO_PLATFORM_AUDIO_H
#define KIVO_PLATFORM_AUDIO_H

#include <stddef.h>
#include <stdint.h>

/* ------------------------------------------------------------------ */
/* Audio device and mixer                                              */
/* ------------------------------------------------------------------ */

typedef struct AudioFormat {
    int rate;
    int channels;
} AudioFormat;

/* Fills exactly `frames` interleaved stereo frames (silence when it has
 * nothing). Called from the feeder thread, never from the device. */
typedef void (*AudioMusicCallback)(int16_t *out, int frames, void *owner);

/* What the custom-music library offers the program's music players: its
 * frames (the count produced) and its track title for a source kind. */
typedef int (*AudioCustomFrameHook)(void *user, int source_kind, int16_t *out, int frames, int a, int b);
typedef int (*AudioCustomTitleHook)(void *user, int source_kind, char *text, size_t size);

typedef struct AudioCustomMusicHooks {
    void *user;
    AudioCustomFrameHook frames; /* null: no frames (0) */
    AudioCustomTitleHook title;  /* null: no title (0) */
} AudioCustomMusicHooks;

/* 0 when the device is open; -1 on failure. On a device that is already
 * open a given callback becomes the music source (as audio_play_music);
 * without one nothing changes. */
int audio_open(const AudioFormat *format, AudioMusicCallback callback, void *owner);
void audio_close(void);
int audio_play_music(AudioMusicCallback callback, void *owner);
void audio_stop_music(void *owner);
int audio_is_music_owner(void *owner);
uint64_t audio_music_frames_played(void);
void audio_fade_music(float seconds);
int audio_music_fading(void);
int audio_play_pcm(const int16_t *frames, uint64_t count, int rate, int channels);
/* Copies the table; null restores the defaults. Once a setter returns, no
 * call of the hooks it replaced is running. */
void audio_set_custom_music_hooks(const AudioCustomMusicHooks *hooks);
/* The frame hook and its user (a null hook also removes the title hook),
 * the title hook alone, and clearing both when they belong to `user`. */
void audio_set_custom_music_hook(AudioCustomFrameHook hook, void *user);
void audio_set_custom_music_title_hook(AudioCustomTitleHook hook);
void audio_clear_custom_music_hook(void *user);
int audio_pull_custom_music(int source_kind, int16_t *out, int frames, int a, int b);
int audio_custom_music_title(int source_kind, char *text, size_t size);
/* Called by the input layer when SDL reports a playback device added at
 * `ticks`: a failure older than that may be retried. */
void audio_note_device_added(uint32_t ticks);
int audio_is_unavailable(void);

#endif
