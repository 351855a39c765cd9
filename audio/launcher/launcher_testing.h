/*
 * launcher_testing.h: the launcher audio as its tests see it: the device
 * callback's mix called directly (for an object made without a device)
 * and a snapshot of its playing state. Nothing else includes this.
 */
#ifndef KIVO_AUDIO_LAUNCHER_LAUNCHER_TESTING_H
#define KIVO_AUDIO_LAUNCHER_LAUNCHER_TESTING_H

#include "audio/launcher/launcher.h"

/* What the device callback does with one buffer of `frames` frames. */
void launcher_audio_mix(LauncherAudio *audio, int16_t *out, int frames);

typedef struct LauncherAudioState {
    int32_t ready;
    int32_t has_current, has_next, crossfading;
    uint64_t frames_played, crossfade_position;
    int32_t voice_effect[8]; /* -1: inactive */
    uint64_t voice_position[8];
} LauncherAudioState;

void launcher_audio_state(LauncherAudio *audio, LauncherAudioState *out);

#endif
