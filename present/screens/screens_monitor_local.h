/*
 * screens_monitor_local.h: the race monitor's record, shared by its
 * drawing, its input and its tests.
 */
#ifndef KIVO_PRESENT_SCREENS_SCREENS_MONITOR_LOCAL_H
#define KIVO_PRESENT_SCREENS_SCREENS_MONITOR_LOCAL_H

#include "present/screens/screens_local.h"

struct RaceMonitor {
    StrbPlayer *player;
    ScreenText text;
    RaceMonitorCallbacks callbacks;
    int32_t mode, target;      /* 0 hidden, 1 full monitor, 2 overlay panels */
    int32_t return_to_overlay; /* where the full monitor goes back to */
    float fade;                /* |fade| is the opacity; the mode switches at 0 */
    int32_t followed, selected;
    int32_t pace, overtake, pit_in, pace_text;
    int32_t speed_factor;
    int32_t map_shown;
    int32_t speed_held;
    int32_t blink;
    int32_t camera;
    int32_t last_laps[MONITOR_MAX_ENTRIES];
    int32_t previous_best[MONITOR_MAX_ENTRIES];
    uint8_t best_mark[MONITOR_MAX_ENTRIES];
    int32_t have_snapshot;
    MonitorStandings snapshot;
};

void raceui_monitor_place(void *user, const char *name, float x, float y, float w, float h, const uint8_t *colour);
void raceui_monitor_input(RaceMonitor *monitor, uint32_t pressed, uint32_t held);
/* The texts, frames, visibility and places the movie shows. */
void raceui_monitor_fill(RaceMonitor *monitor);
/* The horizontal step between two markers `gap` metres apart. */
float raceui_monitor_marker_step(float gap);

#endif
