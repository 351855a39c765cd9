/*
 * screens_pause_local.h: the pause screen's record, shared by its
 * commands and its tests.
 */
#ifndef KIVO_PRESENT_SCREENS_SCREENS_PAUSE_LOCAL_H
#define KIVO_PRESENT_SCREENS_SCREENS_PAUSE_LOCAL_H

#include "present/screens/screens_local.h"

typedef struct UiProject UiProject;

struct PauseScreen {
    StrbPlayer *player;
    DiscVolume *volume;
    UiProject *cursor; /* the "cursor" menu project, loaded on first need */
    int32_t pointer_shown;
    float pointer_x, pointer_y;
    int32_t result;
    int32_t retry_enabled, settings_enabled, confirm_exit;
    /* a navigation request made while the movie was being opened: 0 none,
     * 1 vertical only, 2 all directions */
    int32_t pending_navigation;
    int32_t opening;
    RaceScreenSoundFn sound;
    void *owner;
    ScreenText text;
};

int raceui_pause_command(void *user, const char *name, const StrbValue *args, int count, StrbValue *out);

#endif
