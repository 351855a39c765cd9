/*
 * audio_local.h: what the registration files of audio/ share.
 */
#ifndef KIVO_AUDIO_AUDIO_LOCAL_H
#define KIVO_AUDIO_AUDIO_LOCAL_H

/* The start-up's and shutdown's table (the stream player and the menu
 * movies' answers). */
void audio_register_app_hooks(void);

#endif
