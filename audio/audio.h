/*
 * audio.h: the audio subsystem's registration. audio_register_hooks()
 * fills, from the process entry, every table through which the layers
 * below reach the subsystem's players; each table is copied whole by its
 * setter, so everything the subsystem offers a table is set here.
 */
#ifndef KIVO_AUDIO_AUDIO_H
#define KIVO_AUDIO_AUDIO_H

void audio_register_hooks(void);

#endif
