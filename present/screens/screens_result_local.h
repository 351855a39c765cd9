/*
 * screens_result_local.h: the result screen's record, shared by its
 * commands and its tests.
 */
#ifndef KIVO_PRESENT_SCREENS_SCREENS_RESULT_LOCAL_H
#define KIVO_PRESENT_SCREENS_SCREENS_RESULT_LOCAL_H

#include "present/screens/screens_local.h"

/* The text is stored in the row itself, so copying a row copies its strings too. name has room for
   95 characters and the terminating zero, value for 23. */
typedef struct ResultRow {
    int32_t car;    /* -1 while not in use */
    char value[24]; /* "Running..." until the car finishes */
    char name[96];
    int32_t changed;
} ResultRow;

struct ResultScreen {
    StrbPlayer *player;
    ScreenText text;
    /* rows, shown and filled share the length RESULT_MAX_CARS, so an index into them has to stay
       from 0 to one below it. */
    ResultRow rows[RESULT_MAX_CARS];
    int32_t row_count;
    int32_t player_position;
    int32_t shown[RESULT_MAX_CARS];
    int32_t filled[RESULT_MAX_CARS];
    int32_t leader_time;
    int32_t leader_laps;
    int32_t exit_enabled;
    int32_t all_shown;
    int32_t exit_requested;
    ResultRowFn row_hook;
    RaceScreenSoundFn sound_hook;
    ResultScreenFn screen_hook;
    /* Untyped here, so code that reads it has to know which type to cast it back to. */
    void *owner;
    int32_t licence;
    int32_t level;
    int32_t retry;
    int32_t hold_first_frame;
    int32_t fixed_step;
    char title[96];
    char time_difference[32];
    TrophyMotion trophy;
    float trophy_step;
    ResultTrophyFn trophy_hook;
};

int raceui_result_command(void *user, const char *name, const StrbValue *args, int count, StrbValue *out);
void raceui_result_place(void *user, const char *name, float x, float y, float w, float h, const uint8_t *colour);

#endif
