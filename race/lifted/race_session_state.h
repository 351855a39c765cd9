/*
 * race_session_state.h: the session record and the loaders' in-memory
 * halves, for the session's own files and for the tests, benchmarks and
 * fuzz targets that look into them.
 */
#ifndef KIVO_RACE_LIFTED_RACE_SESSION_STATE_H
#define KIVO_RACE_LIFTED_RACE_SESSION_STATE_H

#include "race/lifted/race_field_state.h"
#include "race/lifted/race_session.h"
#include "sim/core/guest_car_layout.h"

#define RACE_COMMAND_SIZE 32u /* one step's DriverControls */

struct RaceSession {
    CourseGadgets *gadgets;
    uint8_t *guest;
    DiscVolume *volume;
    SpecDb *specdb;
    SpecDbOps ops;
    uint32_t race;
    int32_t official_count;
    int32_t field_size;
    int32_t phantom_count;
    int32_t slot_count;
    uint8_t slots[RACE_GRID_SLOTS_MAX][16];
    char course[32];
    int32_t native_float;
    uint32_t frame;
    int32_t race_rating;
    float ground_ref[RACE_OFFICIAL_MAX];
    float wheel_ref[RACE_OFFICIAL_MAX][4];
    /* the best lap to play back, installed from outside */
    uint8_t best_state[GUEST_CAR_SIZE];
    uint8_t *best_commands;
    int32_t best_time_ms;
    float best_fraction;
    int32_t best_tick_offset;
    int32_t best_start_index, best_end_index;
    int32_t best_valid;
    int32_t ghost_running;
    /* the whole field (race_field_state.h) */
    RacePhantoms ph;
    RacePositions pos;
    RaceElimination elim;
};

/* The loaders' halves after the disc: CORE.VX8's bytes into a guest
 * image, and the course file and driving-line file (either may be null)
 * into the session's; as race_session_load_core and
 * race_session_load_course. */
int race_session_place_core(uint8_t *guest, const uint8_t *file, uint64_t file_size, char *msg, size_t size);
int race_session_place_course(RaceSession *s, const char *label, const uint8_t *course, uint64_t course_size,
                              const uint8_t *lines, uint64_t lines_size, char *msg, size_t size);

#endif
