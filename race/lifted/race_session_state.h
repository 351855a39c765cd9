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
#include "sim/core/guest_runtime.h"
#include "sim/core/sim_twin.h"

#define RACE_COMMAND_SIZE 32u /* one step's DriverControls */

/* A time trial's recording of car 0 for its ghost: every step's controls,
 * and car 0 as it was at the last lap start. */
typedef struct RaceGhostRecording {
    uint8_t *commands;
    uint64_t count, capacity; /* steps */
    uint8_t start_state[GUEST_CAR_SIZE];
    uint32_t start_tick_offset;
    float start_fraction;
    uint64_t start_index, end_index;
    int32_t recording; /* a lap start was taken */
    int32_t hole;      /* a step of this lap could not be kept */
    uint64_t ghost_index; /* the ghost car's next step */
    SimHooks saved;       /* the four hooks the step found installed */
} RaceGhostRecording;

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
    int32_t best_own; /* 1: the best lap's steps are best_commands, 0: the recording's */
    RaceGhostRecording ghost;
    /* the whole field (race_field_state.h) */
    RacePhantoms ph;
    RacePositions pos;
    RaceElimination elim;
};

/* The time trial's ghost (race_ghost.inc): what its hooks do at car 0's lap events (lap 0 at the first
 * start, then the laps completed, with the lap time), and the ghost car
 * put at a lap's start: its state, the tick offset and fraction of the
 * lap start it was taken at, and the current lap and fraction. */
SIM_DECLARE_TWIN(void, race_ghost_lap_event,
                 (RaceSession * session, uint32_t race, int32_t lap, uint32_t lap_ms, int32_t tick_offset,
                  uint32_t fraction_bits));
SIM_DECLARE_TWIN(void, race_ghost_reset_car,
                 (uint32_t race, const uint8_t *state, uint32_t best_tick_offset, float best_fraction, int32_t lap,
                  float fraction));

/* The loaders' halves after the disc: CORE.VX8's bytes into a guest
 * image, and the course file and driving-line file (either may be null)
 * into the session's; as race_session_load_core and
 * race_session_load_course. */
int race_session_place_core(uint8_t *guest, const uint8_t *file, uint64_t file_size, char *msg, size_t size);
int race_session_place_course(RaceSession *s, const char *label, const uint8_t *course, uint64_t course_size,
                              const uint8_t *lines, uint64_t lines_size, char *msg, size_t size);

/* ------------------------------------------------------------------ */
/* The whole field (race_field_*.inc, race_positions*, race_elimination*) */

/* The phantom field at the end of creation (rounding toward zero). */
SIM_DECLARE_TWIN(void, race_session_start_field, (RaceSession * s, const RaceRequest *request));
/* Step stages 8 to 10: the phantoms, the running order, the elimination;
 * countdown is the start countdown the step saw before the race frame. */
SIM_DECLARE_TWIN(void, race_session_step_field, (RaceSession * s, int32_t countdown));
void race_phantom_hold_at_start(RaceSession *s);
SIM_DECLARE_TWIN(void, race_phantom_drive, (RaceSession * s));
SIM_DECLARE_TWIN(float, race_phantom_curve_speed, (const RaceSession *s, int32_t kind, float distance));
SIM_DECLARE_TWIN(void, race_phantom_report_pace, (RaceSession * s));
/* A native phantom's map dot: 2 finished, else 3; 0 for none. */
int race_phantom_map_dot(const RaceSession *s, int32_t phantom, float *x, float *z);
void race_phantom_log_place(RaceSession *s, int32_t method);
SIM_DECLARE_TWIN(int, race_phantom_resolve_contact,
                 (RaceSession * s, uint32_t a, uint32_t b, int32_t ia, int32_t ib, const char *label, float e));
SIM_DECLARE_TWIN(void, race_car_set_world_velocity, (uint32_t car, float vx, float vy));
SIM_DECLARE_TWIN(float, race_car_footprint_radius, (uint32_t car));
SIM_DECLARE_TWIN(void, race_session_update_positions, (RaceSession * s));
SIM_DECLARE_TWIN(void, race_rank_positions, (RaceSession * s, int32_t n));
/* The elimination mode's decisions, per build; stopping and holding cars
 * once for both. */
SIM_DECLARE_TWIN(int32_t, custom_eliminate_car, (RaceSession * s, int32_t id, int32_t lap, int32_t running, int32_t strike));
SIM_DECLARE_TWIN(void, custom_declare_winner, (RaceSession * s, int32_t id));
SIM_DECLARE_TWIN(void, custom_check_elimination, (RaceSession * s));
void custom_stop_car(RaceSession *s, int32_t id);
void custom_hold_stopped_cars(RaceSession *s);

/* The course length of a race (the float at +20 of its course surface). */
float race_field_course_length(uint32_t race);
/* A float to an integer toward zero; 0 for a NaN, clamped to int32. */
int32_t race_float_to_i32(float v);
/* The GuestCar of entry id (official cars, then guest phantoms), 0 none. */
uint32_t race_entry_car(const RaceSession *s, int32_t id);
/* Upper-cased a..z, at most 95 characters; an empty name gives the
 * unknown driver's. */
void race_upper_name(char out[RACE_NAME_SIZE], const char *name);
/* The teardown's phantom lines (the pace report and the ground line). */
void race_field_teardown(RaceSession *s);

#endif
