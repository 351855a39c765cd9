/*
 * jukebox_testing.h: the jukebox's internals as its tests see them (the
 * record, the seeding, the entries handed to the menu scripts, the
 * attach with a library of the test's own). Nothing else includes this.
 */
#ifndef KIVO_AUDIO_JUKEBOX_JUKEBOX_TESTING_H
#define KIVO_AUDIO_JUKEBOX_JUKEBOX_TESTING_H

#include "audio/jukebox/jukebox_local.h"

#endif
