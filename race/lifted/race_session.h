/*
 * race_session.h: one race of the game run by its own lifted race logic
 * in a guest image of its own.
 *
 * A RaceRequest describes the race; race_session_create builds the
 * session from it: a private 32 MiB guest image holding the game image
 * CORE.VX8 and the course files, the race's set-up written into the
 * game's records at their fixed guest addresses, and the game's race
 * start run on them. The session then is the current one of the guest
 * runtime (its image, its unlifted-call hook and its spec database) until
 * it is destroyed. race_session_step runs one 1/60 s frame; the queries
 * read the running race out of guest memory for the race flow, display,
 * sound, cameras and results.
 *
 * The lifted race exists in two builds (sim/core/sim_twin.h): the exact
 * one, whose floats go through the console's float unit, and the
 * native-float one with the suffix _nf. A request's native_float picks
 * the second at creation; creation and the step forward to it by
 * themselves, so callers only ever call the names without the suffix.
 *
 * Also here: the course gadgets of a course file (the lifted course code
 * moves them), and the small pure functions of a field's set-up that the
 * race builders share (setups, the event random state, opponent slots,
 * paints, a RACE row's settings and target times).
 *
 * Main thread only. Messages for the player go into a caller buffer;
 * nothing is thrown.
 */
#ifndef KIVO_RACE_LIFTED_RACE_SESSION_H
#define KIVO_RACE_LIFTED_RACE_SESSION_H

#include <stddef.h>
#include <stdint.h>

#include "disc/asset/disc_asset.h"
#include "disc/data/disc_data.h"
#include "disc/fs/disc_fs.h"
#include "sim/ai/collide/collide.h"

/* "No time", in milliseconds. */
#define RACE_NO_TIME 359999999
#define RACE_OFFICIAL_MAX 6
#define RACE_FIELD_MAX 100
/* The phantom places of the request record. */
#define RACE_PHANTOM_MAX 94
#define RACE_NAME_SIZE 96
#define RACE_GRID_SLOTS_MAX 64

/* A message for the player into a caller buffer of size bytes (null or
 * 0: nothing written). */
void race_message(char *msg, size_t size, const char *format, ...) __attribute__((format(printf, 3, 4)));

/* ================================================================== */
/* The race request                                                    */

/* The head of the game's own car entry as a console replay stores it. */
typedef struct ImportedCarEntry {
    CarSetupSlot setup;
    uint8_t oil_state[32];
    uint32_t driver_word;
    uint32_t follow_index;
    uint8_t manual;
    int8_t option_a;
    uint8_t assist_asm;
    uint8_t assist_tcs;
    uint8_t flag;
    int8_t option_b;
} ImportedCarEntry;

/* The whole description of one race. Producers zero it first; pointers
 * are borrowed until race_session_create returns. */
typedef struct RaceRequest {
    char course[32];                          /* course label */
    int32_t official_count;                   /* 1 ... 6; car 0 is the player */
    uint32_t car_code[RACE_OFFICIAL_MAX];     /* GENERIC_CAR label ids */
    const FullCarRecord *owned_car[RACE_OFFICIAL_MAX]; /* its active setup is used, or null */
    const ImportedCarEntry *imported_entry[RACE_OFFICIAL_MAX];
    const uint8_t *imported_race_row;         /* 151 bytes, or null */
    const uint8_t *imported_context;          /* the context's first 96 bytes, or null */
    int32_t native_float;                     /* 1: the native-float build */
    const uint8_t *race_row;                  /* the event's 151-byte RACE row, or null */
    int32_t championship;
    char exam_label[32];
    int32_t exam_kind;                        /* 0 race, 1 licence, 2 licence with six cars, 3 mission */
    uint64_t tuned_entry[RACE_OFFICIAL_MAX];  /* ENEMY_CARS SpecCodes, 0 none */
    uint64_t entry_paint[RACE_OFFICIAL_MAX];  /* paint index + 1, 0 none */
    uint32_t *rng_state;                      /* the career's event random state, read and written back */
    int32_t laps;                             /* below 1: 2 */
    int32_t tyre_choice;                      /* tyre index + 1, 0 the car's own */
    int32_t manual;
    int32_t assist_asm;
    int32_t assist_tcs;
    int32_t split_battle;
    int32_t tyre_choice_2p;
    int32_t manual_2p;
    int32_t assist_asm_2p;
    int32_t assist_tcs_2p;
    int32_t split_boost_level;
    int32_t split_handicap;
    int32_t split_tire_damage;
    int32_t time_trial;
    int32_t mode_code;                        /* 11 free run, 12 practice, 15 machine test, 0 other */
    int32_t spectator;                        /* the player's car driven by the computer */
    int32_t ordinary_race;
    int32_t quick_tune;
    int32_t quick_power_level;
    int32_t quick_weight_level;
    int32_t quick_front_tyre;
    int32_t quick_rear_tyre;
    int32_t quick_gear_top_speed;             /* 10 km/h units, 0 unchanged */
    int32_t field_size;                       /* official and phantom cars, 0: official_count */
    uint32_t phantom_car[RACE_PHANTOM_MAX];
    char phantom_name[RACE_PHANTOM_MAX][RACE_NAME_SIZE];
    uint32_t phantom_paint[RACE_PHANTOM_MAX];
} RaceRequest;

/* ================================================================== */
/* The session                                                         */

typedef struct RaceSession RaceSession;

/* The session of a request, or null with the reason in msg (at most size
 * bytes; its first byte is cleared on entry). */
RaceSession *race_session_create(const char *disc_path, const RaceRequest *request, char *msg, size_t size);
/* Null is accepted. */
void race_session_destroy(RaceSession *session);

/* The unlifted-call hook a session installs (one per build, each with its
 * own record of the first game routine that was not carried over). */
float race_session_unlifted_call(uint32_t fn, uint32_t a0, uint32_t a1, float f0, float f1);
float race_session_unlifted_call_nf(uint32_t fn, uint32_t a0, uint32_t a1, float f0, float f1);

/* The exact build's missing-function record: the first game routine
 * reached that was not carried over (0 none). Code that borrows the
 * runtime for an image of its own saves it and puts it back. */
uint32_t race_session_missing_function(void);
void race_session_clear_missing_function(void);
void race_session_restore_missing_function(uint32_t fn);

/* The game image CORE.VX8 of the disc image into a guest image of
 * GUEST_IMAGE_SIZE bytes; 1, or 0 with a message. */
int race_session_load_core(uint8_t *guest, const char *disc_path, char *msg, size_t size);
/* The request's course files from the volume into the session's guest
 * image: the runway block, the driving lines, the grid slots and the
 * gadgets; 1, or 0 with a message and nothing kept. */
int race_session_load_course(RaceSession *session, DiscVolume *volume, const RaceRequest *request, char *msg,
                             size_t size);

/* One 1/60 s frame: 1, or 0 for a null session or once a game routine
 * that was not carried over has been reached. */
int race_session_step(RaceSession *session);

/* ================================================================== */
/* Queries (the same for both builds; 0 or empty for a null session or
 * an index out of range)                                               */

/* One tyre slot's colour. */
typedef struct RaceTyreColour {
    uint8_t r, g, b;
} RaceTyreColour;

/* An official car's live status. */
typedef struct RaceCarStatus {
    int32_t place;           /* the game's place, smaller is further ahead */
    int32_t lap;
    int32_t laps_total;
    int32_t lap_time;        /* ms */
    int32_t best_lap;        /* ms, 0 none */
    int32_t entry_value;
    float speed;
    float engine_speed;      /* truncated */
    int32_t gear;
    int32_t value_84;
    int32_t flag_85;
    float throttle;
    float brake;
    float g_force;
    int32_t over_rev;
    int32_t finished;
    int32_t value_1492, value_1488;
    int32_t spec_560_set;
    float value_1548;
    RaceTyreColour tyre_colour[4];
    float spec_4212_x100;
    int32_t value_1788;
    int32_t aux_control_on;
    int32_t driven;
    int32_t countdown_base;
    int32_t countdown;
    int32_t context_value;
    int32_t order_index;
    float elapsed;           /* s */
    int32_t race_rating;
    int32_t meter_range;     /* the speedometer's range step 2 ... 4 */
    float spec_4213_x1000;
    int32_t value_1756;
    int32_t rolling;
    int32_t value_1790;
    int32_t lap_start;       /* ms */
} RaceCarStatus;

/* A wheel's slot of a car pose. */
typedef struct RaceWheelSlot {
    uint32_t steer_bits;     /* the wheel's steer word */
    float spin;
    float travel;            /* below the reference */
} RaceWheelSlot;

uint32_t race_session_car_address(const RaceSession *session, int32_t official);
/* The race-mode entry of an official car (0 beyond the field). */
uint32_t race_session_entry_address(const RaceSession *session, int32_t official);
int32_t race_session_official_count(const RaceSession *session);
int32_t race_session_field_size(const RaceSession *session);
int32_t race_session_phantom_count(const RaceSession *session);
uint32_t race_session_guest_race(const RaceSession *session);
uint32_t race_session_frame(const RaceSession *session);
/* Positive while car 0 ... 5 has not been started. */
int32_t race_session_start_countdown(const RaceSession *session, int32_t car);
int race_session_player_finished(const RaceSession *session);
/* A licence or mission race's two progress words (either out may be
 * null): 1, else 0. */
int race_session_licence_progress(const RaceSession *session, int32_t *a, int32_t *b);

int race_session_car_status(const RaceSession *session, int32_t official, RaceCarStatus *out);
/* The blended drawing position and heading. */
int race_session_car_position(const RaceSession *session, int32_t official, float xyz[3], float *heading);
/* The blended pose: position, row-major 3 x 3 matrix and four wheel
 * slots (may be null). */
int race_session_car_pose(const RaceSession *session, int32_t official, float position[3], float matrix[9],
                          RaceWheelSlot wheels[4]);
/* A camera mount: mode 0 chase, 1 the lagged view, others a mount turned
 * by its own angles (degrees). */
int race_session_car_transform(const RaceSession *session, int32_t official, int32_t mode, const float offset[3],
                               const float angles[3], float point[3], float matrix[9]);
/* The blended ground frame and the mean shades a and b of its wheels. */
int race_session_car_frame(const RaceSession *session, int32_t official, float position[3], float matrix[9],
                           float *a, float *b);
/* The course map's dot of an entry (official cars, then phantoms): its
 * control class (3 inactive, 0 ... 2) with x and z, 0 out of range; a
 * native phantom's is 2 once it has finished, else 3. */
int race_session_map_dot(const RaceSession *session, int32_t entry, float *x, float *z);
/* A guest phantom's car record; 0 with native phantoms or out of range. */
uint32_t race_session_phantom_car_address(const RaceSession *session, int32_t phantom);
/* A native phantom's speed, m/s; 0 for guest phantoms or out of range. */
float race_session_native_phantom_speed(const RaceSession *session, int32_t phantom);
/* A phantom's pose as race_session_car_pose gives a car's: a guest
 * phantom's from its car; a native one at its position, turned by its
 * heading about the vertical, with its wheel slots zero. 0 out of range. */
int race_session_phantom_pose(const RaceSession *session, int32_t phantom, float position[3], float matrix[9],
                              RaceWheelSlot wheels[4]);
/* A pose from any car record with its four wheel references. */
int race_session_pose_from_car(uint32_t car, const float reference[4], float position[3], float matrix[9],
                               RaceWheelSlot wheels[4]);

/* The course: a point swept from `from` toward `to` (1 when a wall
 * stopped it), the driving-line distance of a position, and the point of
 * the racing line at a distance. */
int race_session_course_sweep(const RaceSession *session, float radius, const float from[3], const float to[3],
                              float out[3], uint32_t *hint);
float race_session_line_distance(const RaceSession *session, const float position[3]);
/* The triangle/leaf word of the course's ground below a point, -1 where
 * there is none or without a session. */
int32_t race_session_surface_below(const RaceSession *session, const float point[3]);
int race_session_line_point(const RaceSession *session, float distance, float out[3]);

int race_session_copy_car_setup(const RaceSession *session, int32_t official, CarSetupSlot *out);
/* The gearbox's top speed in 10 km/h units with its bounds (0 when the
 * car's gearbox cannot be changed). */
int race_session_gear_top_speed(const RaceSession *session, int32_t official, int32_t *current, int32_t *minimum,
                                int32_t *maximum);
/* The paint index an official car's entry holds (-1 no such car). */
int32_t race_session_entry_colour(const RaceSession *session, int32_t official);
/* The 16 colour bytes of the car's paint. */
int race_session_car_paint_colour(const RaceSession *session, int32_t official, uint8_t out[16]);

/* Replaces the guest image with a snapshot file of GUEST_IMAGE_SIZE bytes
 * and finds the race in it. */
int race_session_load_snapshot(RaceSession *session, const char *path);
/* A best lap from outside: the car's 4,256-byte state and count 32-byte
 * controls. */
int race_session_set_ghost(RaceSession *session, const uint8_t *car_state, int32_t tick_offset, float fraction,
                           int32_t best_ms, const uint8_t *controls, int32_t count);
/* The best lap to play back (any out may be null; the state takes 4,256
 * bytes). *controls stays valid until the next step. */
int race_session_ghost_playback(const RaceSession *session, uint8_t *car_state, int32_t *tick_offset, float *fraction,
                                int32_t *best_ms, const uint8_t **controls, int32_t *count);
int race_session_ghost_running(const RaceSession *session);

/* The request's tyres of a level for a car: its parts file's first front
 * and rear tyre of that level into the setup slot at a guest address. */
void race_session_pick_tyres(uint32_t setup, uint32_t car_code, int32_t level, const SpecDbOps *ops);

/* ================================================================== */
/* The whole field: entrants, running order and the elimination mode     */

/* One entry of the running order (official cars first, then phantoms). */
typedef struct RacePositionEntry {
    int32_t id;
    int32_t official;
    uint32_t car;       /* its GuestCar, 0 for a native phantom */
    uint32_t car_race;  /* the race object of that car */
    char name[RACE_NAME_SIZE];
    int32_t colour;
    int32_t finished;
    int32_t eliminated;
    int32_t finish_time; /* ms, 0 before the finish */
    int32_t lap;
    float distance;      /* within the lap, m */
    float total;         /* lap x course length + distance */
    int32_t position;    /* the game's own place byte, 0 for a native phantom */
    int32_t merged;      /* 1-based place in the whole field */
} RacePositionEntry;

/* What the race display shows of the elimination mode. */
typedef struct EliminationStatus {
    int32_t elim_total;
    int32_t running;
    int32_t final_phase;
    int32_t player_last;
    int32_t last_id;
    int32_t recent_count;
    int32_t banner_state;
    int32_t final_place;
    char last_name[RACE_NAME_SIZE];
    char recent_names[3][RACE_NAME_SIZE];
    char banner_name[RACE_NAME_SIZE];
    int32_t cars_left;
    uint32_t frames_since_banner;
    float leader_progress;
} EliminationStatus;

/* Names entry `index` (0 ... 99) with its paint; 1, or 0 for another id. */
int race_session_set_entrant(RaceSession *session, int32_t index, const char *name, int32_t colour);
/* The running order refreshed (both builds read it with the exact one). */
void race_session_update_positions(RaceSession *session);
/* With phantoms only: the running order, at most capacity entries, and
 * the count copied (0 without phantoms). */
int race_session_copy_positions(RaceSession *session, RacePositionEntry *out, int32_t capacity);
int race_session_rank_ids(RaceSession *session, uint8_t *out, int32_t capacity);
/* The player's place in the whole field counted from 0, -1 unknown. */
int32_t race_session_player_rank(RaceSession *session);
const char *race_session_phantom_name(const RaceSession *session, int32_t phantom);
/* Elimination: armed (or disarmed: everything reset), its thunder
 * option, the serial of its eliminations and whether it took the player.
 * The custom race's failure: taken once, with its lap, the running cars
 * and the race time (ms). The test actions strike or fail the player. */
void custom_arm_elimination(RaceSession *session, int32_t on);
int race_session_elimination_on(const RaceSession *session);
void race_session_set_thunder(RaceSession *session, int32_t on);
int32_t race_session_thunder_on(const RaceSession *session);
int32_t race_session_elim_serial(const RaceSession *session);
int race_session_player_eliminated(const RaceSession *session);
int race_session_take_player_failed(RaceSession *session);
int32_t race_session_player_failed_lap(const RaceSession *session);
int32_t race_session_player_failed_running(const RaceSession *session);
uint32_t race_session_player_failed_ms(const RaceSession *session);
int32_t race_session_request_strike(RaceSession *session);
int32_t race_session_request_fail(RaceSession *session);
int race_session_elimination_status(RaceSession *session, EliminationStatus *out);

/* ================================================================== */
/* Course gadgets                                                      */

/* The movable objects of a course file: its kinds, and per section (0
 * the course's own, then one per layout variant) its placed gadgets as
 * the lifted course code moves them. */
typedef struct CourseGadgets {
    AssetModel **models;         /* per kind, or null without models */
    AssetModel **shadow_models;  /* per kind (entries may be null), or null */
    GadgetDef *kinds;
    int32_t kind_count;
    CourseGadgetList list;       /* sections, instances and their index arrays */
} CourseGadgets;

/* The gadgets of a course file, with or without their models; null for a
 * course without a gadget block and for any bad offset, count, kind or
 * float. */
CourseGadgets *race_build_course_gadgets(const RunwayView *view, int with_models);
CourseGadgets *race_load_gadgets(const RunwayView *view);
void race_free_course_gadgets(CourseGadgets *gadgets);
/* The running session's course gadgets as its steps move them (null
 * for a course without any). */
const CourseGadgetList *race_session_gadget_list(const RaceSession *session);

/* ================================================================== */
/* Grid, entry and setup functions (pure; host single precision in the
 * caller's rounding mode)                                              */

#define RACE_PAINTS_MAX 32
#define RACE_ROW_SIZE 151
#define RACE_SETTINGS_SIZE 128

/* A car's paints: [0] count 1 ... 32, [1 ... 32] colour words (bytes 0,
 * 1, 2 the components), [33] the fixed paint index or -1. */
typedef struct PaintTable {
    int32_t v[34];
} PaintTable;

typedef struct PaintCandidate {
    int32_t index;
    float weight;
    float unit[3];
    float length;
} PaintCandidate;

typedef struct PaintWeights {
    int32_t count;
    PaintCandidate candidates[RACE_PAINTS_MAX];
} PaintWeights;

/* The active setup slot of a car record: 1, or 0 for an active index of
 * 3 or more or an empty slot. */
int race_copy_current_setup(const FullCarRecord *car, CarSetupSlot *out);
void race_set_default_rng(int32_t *state);
/* k distinct slots (as long as any are free) among n, the taken ones
 * marked in occupancy. */
int race_pick_opponent_slots(const uint8_t *occupancy, int32_t n, int32_t k, int32_t *state, int32_t *out);
int32_t race_paint_from_entry(uint64_t value, int32_t count, int32_t default_index);
int race_weigh_paint_choices(const PaintTable *table, int32_t count, PaintWeights *out);
int race_pick_event_paints(PaintTable *table, int32_t count, int32_t *state);
void race_row_to_guest_settings(const uint8_t row[RACE_ROW_SIZE], uint8_t out[RACE_SETTINGS_SIZE]);
/* Target time 0 gold, 1 silver, 2 bronze, in ms (RACE_NO_TIME for none). */
int32_t race_target_time(const uint8_t row[RACE_ROW_SIZE], int32_t index);
int32_t race_time_or_none(int32_t flag, int32_t time);
/* The console's float to unsigned conversion (run under round toward
 * zero). */
uint32_t race_float_to_unsigned(float x);
uint32_t race_float_diff_to_unsigned(float a, float b);

#endif
