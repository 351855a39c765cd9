/*
 * screens_photo_local.h: the photo camera read-out's record, shared by its
 * commands and its tests.
 */
#ifndef KIVO_PRESENT_SCREENS_SCREENS_PHOTO_LOCAL_H
#define KIVO_PRESENT_SCREENS_SCREENS_PHOTO_LOCAL_H

#include "present/screens/screens_local.h"

struct RacePhotoScreen {
    StrbPlayer *player;
    ScreenText text;
    const PhotoShot *shot; /* Photo Outing's live record */
    float apertures[RACEUI_PHOTO_APERTURES];
    int32_t shutter_codes[RACEUI_PHOTO_SHUTTERS];
    int32_t blink;
    int32_t wide;
    int32_t focus_latch;
};

int raceui_photo_command_entry(void *user, const char *name, const StrbValue *args, int count, StrbValue *out);

#endif
