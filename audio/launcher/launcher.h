/*
 * launcher.h: the launcher's own audio. It opens an output device of its
 * own (never the program's music source), plays the game's sequenced
 * music picked at random from seven of the disc's sequence files with a
 * three-second crossfade between pieces (the user's custom music in its
 * place when the library answers for the launcher), and four short menu
 * effects from the disc's system bank. LauncherVolumes keeps its music
 * and effects volumes and mute flag in the options and handles the small
 * volume overlay's input.
 *
 * Main thread, except the "launcher-audio" thread that prepares pieces
 * and the device's callback.
 */
#ifndef KIVO_AUDIO_LAUNCHER_LAUNCHER_H
#define KIVO_AUDIO_LAUNCHER_LAUNCHER_H

#include <stdint.h>

#include <SDL2/SDL.h>

typedef struct LauncherAudio LauncherAudio;

/* None for an empty path, or when memory or the thread cannot be had.
 * Without a device (not asked for, or none there) it still prepares
 * music, which nobody hears. */
LauncherAudio *launcher_audio_create(const char *image_path, int open_device);
void launcher_audio_destroy(LauncherAudio *audio);
/* "cursor", "select", "ok" or "cancel"; ignored before the audio is ready
 * and for an effect that did not load. */
void launcher_audio_play_effect(LauncherAudio *audio, const char *name);
/* 1 once the first piece is chosen and 4,096 of its frames exist. */
int launcher_audio_is_ready(LauncherAudio *audio);
/* 0..128 each, 120 is unity. */
void launcher_audio_set_volumes(LauncherAudio *audio, int32_t music, int32_t effects);

typedef struct LauncherVolumes {
    int32_t music;   /* 0..128 */
    int32_t effects; /* 0..128 */
    int32_t muted;
    int32_t overlay_open;
    int32_t selected; /* 0 music, 1 effects */
    int32_t dragging; /* the row being dragged, -1 none */
    int32_t dirty;
} LauncherVolumes;

/* From the options audio.launcher_music_volume, _effects_volume and
 * _music_muted. */
void launcher_volumes_load(LauncherVolumes *volumes);
int32_t launcher_volumes_music_level(const LauncherVolumes *volumes);
/* 1 when the three options were stored and saved (dirty is cleared). */
int launcher_volumes_save(LauncherVolumes *volumes);
/* 1 when the volume overlay consumed the event; x and y are the pointer
 * in the launcher's screen units. */
int launcher_volumes_handle_event(LauncherVolumes *volumes, const SDL_Event *event, float x, float y);

#endif
