/*
 * race_field_state.h: the session's records of the whole field: the
 * phantoms beyond the official cars (a second race object in guest memory,
 * or plain records the session drives itself), the running order of every
 * entry, and the elimination mode on top of it.
 */
#ifndef KIVO_RACE_LIFTED_RACE_FIELD_STATE_H
#define KIVO_RACE_LIFTED_RACE_FIELD_STATE_H

#include <stdint.h>

#include "race/lifted/race_session.h"
#include "sim/ai/driver/driver.h"

/* The guest phantoms' race object holds six cars, as the game's own. */
#define RACE_GUEST_PHANTOMS_MAX 6
/* The native phantoms' line samples, kept for the race. */
#define RACE_PHANTOM_LINE_SAMPLES 20000
#define RACE_NAME_CHARS (RACE_NAME_SIZE - 1)

/* A phantom moved by the session along a driving line. */
typedef struct NativePhantom {
    float dist;     /* course distance, 0 <= dist < course length */
    float speed;    /* m/s */
    float heading;  /* radians */
    float x, y, z;  /* drawn position, y the height */
    float lateral;  /* +-1.8 m beside the line */
    int32_t lap;
    uint32_t finished;
    uint32_t finish_ms;
    uint32_t paint;
    char name[RACE_NAME_SIZE];
} NativePhantom;

/* A native phantom's point on its line at one distance, as the line
 * cache of `generation` answered it in one build. */
typedef struct RacePhantomKept {
    float dist;
    float p[3]; /* x, v, height */
    uint32_t generation; /* 0: nothing kept */
    uint8_t nf;
    int32_t segment; /* where the line cache found it: where to look next */
} RacePhantomKept;
/* A native phantom's curve limit and place at one distance, worked out
 * from the points it keeps: the same while they stay. */
typedef struct RacePhantomWorked {
    float cap_dist, cap;
    uint32_t cap_generation; /* 0: none */
    uint8_t cap_nf;
    float place_dist, place_lateral;
    uint32_t place_generation; /* 0: none */
    uint8_t place_nf;
    float heading, x, y, z;
} RacePhantomWorked;
/* The distances a phantom asks its line for each step: its own, where it
 * looks ahead for its heading, and the two ahead that give its curve. */
enum { RACE_KEPT_AT, RACE_KEPT_HEADING, RACE_KEPT_CURVE1, RACE_KEPT_CURVE2, RACE_PHANTOM_KEPT };

/* An eliminated car's pose, held while the race goes on. */
typedef struct RaceStopState {
    float position[3];
    float wheels[12];
    float orient[18];
    float word_1392;
    float distance;
} RaceStopState;

/* The phantom field: its start, its guest race copy or native records,
 * the native driving's line and pace statistics. */
typedef struct RacePhantoms {
    uint32_t rolling_start;
    uint32_t setup_failed;
    uint32_t native;
    uint32_t race, context, car_list, mode_object;
    int32_t laps_synced, held, clock_cleared, lap_offset;
    int32_t placed;
    uint32_t guest_entry[RACE_PHANTOM_MAX];
    uint32_t guest_car[RACE_PHANTOM_MAX];
    float wheel_ref[RACE_PHANTOM_MAX][4];
    NativePhantom native_phantom[RACE_PHANTOM_MAX];
    float start_pos[RACE_PHANTOM_MAX][3];
    float start_draw[RACE_PHANTOM_MAX][12];
    float start_orient[RACE_PHANTOM_MAX][18];
    float start_heading[RACE_PHANTOM_MAX];
    float start_dist[RACE_PHANTOM_MAX];
    float spawn_dist[RACE_PHANTOM_MAX];
    float travel[RACE_PHANTOM_MAX];
    int32_t lap_base[RACE_PHANTOM_MAX];
    float last_dist[RACE_PHANTOM_MAX];
    int32_t last_lap[RACE_PHANTOM_MAX];
    float first_dist[RACE_PHANTOM_MAX];
    float dist_offset[RACE_PHANTOM_MAX];
    int32_t dist_offset_set[RACE_PHANTOM_MAX];
    int32_t lap_lead[RACE_PHANTOM_MAX];
    /* native driving */
    int32_t line, line_alt, line_points;
    LineSample *line_samples;
    LineCache *line_cache[2]; /* line, line_alt */
    /* each phantom's last points on the line, at its distance and at each
     * distance it looks ahead to, kept while the line cache's generation
     * and the build stay */
    RacePhantomKept line_kept[RACE_PHANTOM_MAX][RACE_PHANTOM_KEPT];
    uint32_t line_generation; /* line_cache[0]'s at its last check */
    RacePhantomWorked line_worked[RACE_PHANTOM_MAX];
    float speed_cap[RACE_PHANTOM_MAX];
    uint8_t contact[RACE_PHANTOM_MAX];
    float max_dy;
    float pace_min, pace_max, pace_sum;
    uint32_t pace_samples, pace_violations, pace_reported;
    float accel_peak, accel_prev_kmh;
    uint32_t accel_peak_frame;
    int32_t place_method, place_logged;
    /* the developer switches, read once at the start */
    int32_t no_line, keep_official_car, contact_trace, pos_trace, no_clock_copy, keep_player;
    float base_speed;
} RacePhantoms;

/* The running order of every entry. */
typedef struct RacePositions {
    RacePositionEntry entry[RACE_FIELD_MAX];
    uint8_t rank_order[RACE_FIELD_MAX];
    int32_t rank_count;
    int32_t positions_final;
    uint8_t finished_latch[RACE_FIELD_MAX];
    int32_t finish_time[RACE_FIELD_MAX];
    int32_t finish_order[RACE_FIELD_MAX];
    int32_t finished_count;
    char entrant_name[RACE_FIELD_MAX][RACE_NAME_SIZE];
    int32_t entrant_colour[RACE_FIELD_MAX];
} RacePositions;

/* The elimination mode. */
typedef struct RaceElimination {
    int32_t armed;
    int32_t over;
    int32_t lap;
    int32_t serial;
    int32_t player_failed;
    int32_t player_failed_lap;
    int32_t player_failed_running;
    uint32_t player_failed_ms;
    int32_t total;
    int32_t thunder;
    float start_dist;
    int32_t eliminated_count;
    int32_t recent_count;
    char recent_names[3][RACE_NAME_SIZE];
    int32_t banner_state;
    int32_t final_place;
    int32_t cars_left;
    char banner_name[RACE_NAME_SIZE];
    int32_t banner_frame;
    uint32_t eliminated[RACE_FIELD_MAX];
    RaceStopState stop[RACE_FIELD_MAX];
    char message[128];
    int32_t message_frame;
} RaceElimination;

#endif
