/*
 * screens_pit_local.h: the pit menu's record, shared by its commands and
 * its tests.
 */
#ifndef KIVO_PRESENT_SCREENS_SCREENS_PIT_LOCAL_H
#define KIVO_PRESENT_SCREENS_SCREENS_PIT_LOCAL_H

#include "present/screens/screens_local.h"

#define PIT_COMPOUNDS 13

/* One axle's offered compounds in ascending order; the entry at index
 * `count` is "no change". */
typedef struct PitTyreList {
    int32_t offered_mask;
    int32_t count;
    int32_t selection;
    int32_t compounds[PIT_COMPOUNDS];
} PitTyreList;

struct PitMenu {
    DiscVolume *volume;
    StrbPlayer *player;
    RaceScreenSoundFn sound;
    void *owner;
    ScreenText text;
    int32_t open;
    int32_t progress;
    PitRequest request;
    PitTyreList tyres[2]; /* front, rear */
    int32_t refuel;
    int32_t mode;
    int32_t result_ready;
    PitChoice result;
};

int raceui_pitmenu_command(void *user, const char *name, const StrbValue *args, int count, StrbValue *out);

#endif
