/*
 * screens_monitor_local.h: the race monitor's record, shared by its
 * drawing, its input and its tests.
 */
#ifndef KIVO_PRESENT_SCREENS_SCREENS_MONITOR_LOCAL_H
#define KIVO_PRESENT_SCREENS_SCREENS_MONITOR_LOCAL_H

#include "present/screens/screens_local.h"

/* A field the monitor sets every frame, looked up again only after the
 * movie's tree changed. What it last set there (a frame, the visibility,
 * the x, the text) is set again only once the movie itself ran since. */
enum { MONITOR_SET_FRAME, MONITOR_SET_VISIBLE, MONITOR_SET_X, MONITOR_SET_TEXT, MONITOR_SET_KINDS };

struct MonitorField {
    StrbRef ref;
    int32_t found;
    char path[24];
    uint8_t set_once[MONITOR_SET_KINDS];
    int64_t set_value[MONITOR_SET_KINDS];
    uint64_t set_at[MONITOR_SET_KINDS]; /* the movie's state serial just after */
};

/* A text field with the text last made for it and what it was made from,
 * so the same numbers are not formatted again every frame. */
struct MonitorText {
    MonitorField field;
    int32_t made;
    int64_t key[2];
    char text[STRB_STRING_SIZE];
};

struct MonitorRow {
    MonitorField bar, grid, icon, best_mark;
    MonitorText name, time, diff, best, lap, pit;
    char name_made_from[64];
    /* the entry the row was last filled from, and with what around it */
    int32_t shown_once, shown_selected, shown_best_mark;
    uint64_t shown_at;
    MonitorEntry shown;
};

struct MonitorMarker {
    MonitorField clip, grid, pace_up;
};

struct MonitorGap {
    MonitorField clip;
    MonitorText text;
};

struct MonitorFields {
    MonitorField pace_panel, pace[7], pace_text;
    MonitorRow rows[MONITOR_MAX_ENTRIES];
    MonitorField current_car, current_grid, lap, total;
    MonitorMarker markers[MONITOR_MAX_ENTRIES];
    MonitorGap gaps[MONITOR_MAX_ENTRIES]; /* GAP1..GAP99 */
    MonitorField dist_unit, speed, map_panel, pit_panel, pit[3][3];
};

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
    MonitorFields *fields;
};

void raceui_monitor_place(void *user, const char *name, float x, float y, float w, float h, const uint8_t *colour);
void raceui_monitor_input(RaceMonitor *monitor, uint32_t pressed, uint32_t held);
/* The paths of every field the monitor sets. */
void raceui_monitor_name_fields(MonitorFields *fields);
/* The texts, frames, visibility and places the movie shows. */
void raceui_monitor_fill(RaceMonitor *monitor);
/* The horizontal step between two markers `gap` metres apart. */
float raceui_monitor_marker_step(float gap);

#endif
