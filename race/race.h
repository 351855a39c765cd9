/*
 * race.h: the race subsystem as the process entry and the main loop see
 * it: the registration of its tables with the layers below, and the race
 * flow (race/context/) through which the main loop runs races.
 *
 * A RaceContext is created once after the disc is open and reset, not
 * recreated, between races. The setters state the next race; a start
 * prepares it (the field, phantoms beyond the six official cars, a
 * RaceSession in its own guest image, the players' controls hooked into
 * the lifted race) and the race view starts loading its scene;
 * race_load_scene finishes that, race_step runs the race in fixed 1/60 s
 * steps, race_end releases what one race made.
 *
 * Every operation accepts a null context and then does nothing and
 * answers 0 (or null, or the stated nothing value). Operations that can
 * fail write a readable reason into the caller's buffer. Main thread only.
 */
#ifndef KIVO_RACE_RACE_H
#define KIVO_RACE_RACE_H

#include <stddef.h>
#include <stdint.h>

#include "race/lifted/race_session.h"
#include "sim/ai/course/course.h"

struct Car4Header;

typedef struct RaceContext RaceContext;
typedef struct RaceView RaceView;
typedef struct MenuHost MenuHost;
typedef struct MainLoopState MainLoopState;

/* Registers the race subsystem's tables with the layers below it (the
 * menu host's race hooks, the main loop's field size); the process entry
 * calls it once, after the race manager's hooks are installed. */
void race_register_hooks(void);

/* ------------------------------------------------------------------ */
/* The race view (the 3D renderer registers it)                         */

/* What poses a car's seated driver: the car's controls, gear and shift
 * cues; the further values are the car's own, passed on unchanged. */
typedef struct RaceDriverFigure {
    float steering;
    float wheel;          /* -0.39999998 x the car's steering-wheel angle */
    float steer_input;
    float accelerator;
    float brake;
    float throttle;
    int32_t gear;
    int32_t upshift_cue;
    int32_t downshift;
    int32_t downshift_soon;
} RaceDriverFigure;

/* Null members answer nothing, except view_create: without it every
 * context shares one static headless view that draws nothing and has
 * loaded as soon as it is asked to. A registered view_create that fails
 * gives no context. */
typedef struct RaceViewHooks {
    void *user;
    RaceView *(*view_create)(void *user, const char *image_path);
    void (*view_destroy)(void *user, RaceView *view);
    /* begins loading the course with the player's car: 1 started */
    int (*view_start_load)(void *user, RaceView *view, const char *course, const char *car, int32_t colour);
    /* 1 loaded, 0 still loading, below 0 failed; discard drops the load */
    int (*view_poll_loader)(void *user, RaceView *view, int discard);
    void (*view_unload)(void *user, RaceView *view);
    /* the cars of field slots 1 ... count (colours may be null), and a
     * slot's wheel and wing codes */
    void (*view_set_field_cars)(void *user, RaceView *view, const char *const *cars, const int32_t *colours,
                                int32_t count);
    int (*view_set_slot_parts)(void *user, RaceView *view, int32_t slot, const char *wheel, const char *wing);
    /* 1 when the slot's seated driver was posed; `words` are four of the
     * car's own */
    int (*view_set_driver_controls)(void *user, RaceView *view, int32_t slot, const uint32_t words[4],
                                    const RaceDriverFigure *figure);
    /* the strike effect: its time (active while 0 <= t < 1.05) and seed */
    void (*view_set_strike)(void *user, RaceView *view, float t, int32_t seed);
    /* the scene clock in seconds; the frame draws (1 when drawn): the race,
     * one player's half of a split screen (top and height on the 448-row
     * screen), a rear-view mirror inset, the backdrop behind a menu and the
     * course preview; the cars the last draw submitted; the preview's orbit */
    void (*view_set_clock)(void *user, RaceView *view, double seconds);
    int (*view_draw)(void *user, RaceView *view);
    int (*view_draw_split)(void *user, RaceView *view, int32_t slot, int show_car, float top, float height);
    int (*view_draw_inset)(void *user, RaceView *view, int32_t slot, float x, float y, float w, float h);
    int (*view_draw_backdrop)(void *user, RaceView *view);
    int (*view_draw_preview)(void *user, RaceView *view);
    int (*view_drawn_car_count)(void *user);
    void (*view_orbit_camera)(void *user, RaceView *view, float yaw, float distance);
    /* the cars' poses each frame: position, row-major 3 x 3 basis and the
     * body's four wheel states of (steer, spin, height); opponent index i
     * is field slot i + 1; a null position hides the slot */
    void (*view_set_player_pose)(void *user, RaceView *view, const float position[3], const float basis[9],
                                 const float body[12]);
    void (*view_set_opponent_pose)(void *user, RaceView *view, int32_t index, const float position[3],
                                   const float basis[9], const float body[12]);
    void (*view_set_wheel_spin)(void *user, RaceView *view, int32_t index, float degrees);
    /* the race camera: eye, basis rows right, up, back, focal values as
     * fractions of the half screen and the near plane (eye null: the
     * view's own camera); whether the focus car's body is drawn; a car's
     * 32-byte camera mount record (1 when it has one) */
    void (*view_set_camera)(void *user, RaceView *view, const float eye[3], const float basis[9], float focal_x,
                            float focal_y, float near_plane);
    void (*view_set_visible)(void *user, RaceView *view, int on);
    int (*view_get_car_mount)(void *user, const RaceView *view, int32_t slot, int32_t index, uint8_t out[32]);
    /* a slot's effect frame: the ground frame under the car and its
     * wheels' mean shades (position null: none) */
    void (*view_set_slot_fx)(void *user, RaceView *view, int32_t slot, const float position[3], const float basis[9],
                             float shade_a, float shade_b);
    /* an opponent slot's opacity (index i is field slot i + 1): below 1 a
     * see-through ghost car */
    void (*view_set_slot_opacity)(void *user, RaceView *view, int32_t index, float opacity);
    /* the loaded course file's bytes: 1 with them */
    int (*view_get_course_bytes)(void *user, const RaceView *view, const uint8_t **bytes, size_t *size);
    /* a slot's exhaust flames: rows of four intensities, scales and rolls
     * in degrees (the car sound's puffs), and whether they burn */
    void (*view_set_slot_afterfire)(void *user, RaceView *view, int32_t slot, const float rows[3][4], int on);
    /* the driving line: the race's guest AI-line table and line; the
     * ribbon for a course at the player's speed (1 shown); the authored
     * best line of a licence label (1 loaded); a null course or on 0
     * drops either */
    void (*view_set_assist_source)(void *user, RaceView *view, uint32_t table, int32_t line);
    int (*view_update_assist_line)(void *user, RaceView *view, const char *course, int on, float speed_kmh);
    int (*view_load_best_line)(void *user, RaceView *view, const char *course, int on);
    /* one loaded car alone in a rectangle of the virtual screen: its side
     * view (the result rows' and monitor's icon), its large portrait, and
     * that portrait faded to an opacity over what lies behind */
    void (*view_draw_car_icon)(void *user, RaceView *view, int32_t slot, float x, float y, float w, float h);
    void (*view_draw_car_portrait_opaque)(void *user, RaceView *view, int32_t slot, float x, float y, float w,
                                          float h);
    void (*view_draw_car_portrait)(void *user, RaceView *view, int32_t slot, float x, float y, float w, float h,
                                   float opacity);
    /* the projection sheared by (x, y) in clip units per unit of depth,
     * so that a moved eye keeps one plane in place (null: none) */
    void (*view_set_camera_extra)(void *user, RaceView *view, const float shear[2]);
    /* a slot's car state (its pit crew record, null none) and the
     * loaded car's information of a slot (null none) */
    void (*view_set_slot_car_state)(void *user, RaceView *view, int32_t slot, void *state);
    const struct Car4Header *(*view_get_car_info)(void *user, const RaceView *view, int32_t slot);
    /* the layout variant whose course gadgets the view draws (-1 the
     * course's own only); the view's own gadgets, which the race copies
     * the session's moved ones into (null none) */
    CourseGadgets *(*view_set_gadget_set)(void *user, RaceView *view, int32_t index);
    /* the race camera's colour grade: red, green and blue gains,
     * saturation, offset and strength (null: none) */
    void (*view_set_color_grade)(void *user, RaceView *view, const float grade[6]);
    /* the course's smoke and flake sets the view draws (null: none); the
     * frame state kept after every race step */
    void (*view_set_env_particles)(void *user, RaceView *view, void *system);
    void (*view_set_emitter_particles)(void *user, RaceView *view, void *system);
    void (*view_snapshot_frame)(void *user, RaceView *view);
    /* a slot's four wheels: their overlay amounts, and their spin swept
     * per step from two spin samples blended at t */
    void (*view_set_wheel_overlay)(void *user, RaceView *view, int32_t slot, const float amount[4]);
    void (*view_set_wheel_spin_blend)(void *user, RaceView *view, int32_t slot, const float a[4], const float b[4],
                                      float t);
} RaceViewHooks;

/* Copies the table; null restores the defaults. */
void race_set_view_hooks(const RaceViewHooks *hooks);

/* ------------------------------------------------------------------ */
/* The race presentation (present/ registers it)                        */

typedef struct DiscVolume DiscVolume;
typedef struct RaceHud RaceHud;

enum { HUD_MAP_CARS = 100 };

/* What the race display reads of one view's race each frame, filled by
 * the race session (zeroed first). Times are ms, 359999999 = no time. */
typedef struct HudFrame {
    uint32_t display_flags; /* a set bit hides: 0x02 map, 0x04 steering icon, 0x08 meters, 0x10 lap
                               times, 0x20 lap count, 0x40 position, 0x100 gear hint, 0x200 g-meter */
    int32_t position;       /* 1-based */
    int32_t official_cars;
    int32_t map_cars;
    int32_t split_screen;
    int32_t own_car;        /* this view's car in split screen */
    int32_t lap, total_laps;
    uint32_t lap_time, best_time, last_time;
    float speed;            /* m/s */
    float engine_speed;     /* rpm */
    int32_t gear;           /* 0 reverse */
    int32_t hint_digit, hint_blink;
    float throttle, brake;  /* 0..1 */
    float lateral_g;
    float steering;         /* -1..1 */
    int32_t controller_kind;
    int32_t shift_lamp;
    float fuel, fuel_capacity;
    int32_t refuelling;
    int32_t turbo;
    float boost;            /* bar */
    float rev_limit;        /* rpm */
    int32_t sign0_code;     /* 0..3 */
    int32_t sign1_flag;
    int32_t sign2_level;    /* 0 or 2 */
    int32_t extras;         /* odometer, signs and tyre panel */
    float car_x[HUD_MAP_CARS], car_z[HUD_MAP_CARS];
    int32_t car_state[HUD_MAP_CARS]; /* 2 and 3 are drawn, 2 dimmed */
    int32_t prestart_frames, countdown_frames;
    int32_t auvid;
    int32_t start_length;
    float start_clock;      /* s */
    int32_t auvid_points;
    float speed_dial_max;
    int32_t rev_dial_max;   /* the race fills a whole number */
    uint32_t odometer;      /* metres */
    int32_t finished;
    int32_t meter_style;    /* non-zero: analogue */
    int32_t total_time_mode;
    uint32_t total_time;
    uint8_t tyre_colours[12]; /* RGB of top left, top right, bottom left, bottom right */
    int32_t units;          /* 1 mph */
    int32_t state_code;     /* 0..15 */
    int32_t penalty_frames;
    int32_t replay;
    int32_t licence;
    int32_t several_cars;
    int32_t pylon_count, pylon_total;
    int32_t keep_leader;
    uint32_t target_times[3];
} HudFrame;

/* The race introduction shown as a race scene begins. Power units: 0 PS,
 * 1 HP, 2 BHP, 3 CH, 4 kW, 5 CV, 6 PF. */
typedef struct HudIntro {
    const char *course;
    float power;            /* PS */
    int32_t power_unit;
    int32_t front_compound, rear_compound;
    const char *mode_key;
    int32_t mode_number;    /* 0 none */
} HudIntro;

/* ------------------------------------------------------------------ */
/* The race sound (the audio subsystem registers it)                    */

typedef struct RaceSound RaceSound;

enum { RACE_SOUND_EVENTS_MAX = 20 };

/* One frame's race sound events (28 bytes): effect ids below 80 play
 * once; the loop flag keeps the looping cue sounding. */
typedef struct RaceSoundEvents {
    int32_t count;
    uint8_t ids[RACE_SOUND_EVENTS_MAX];
    int32_t loop;
} RaceSoundEvents;

/* Null members answer nothing: without sound_race_create a race is
 * silent. Positions are world metres; a basis is three axis rows. */
typedef struct RaceSoundHooks {
    void *user;
    RaceSound *(*sound_race_create)(void *user, const char *disc_path, RaceSession *session,
                                    const void *course_record, int replaying);
    void (*sound_race_destroy)(void *user, RaceSound *sound);
    void (*sound_race_tick)(void *user, RaceSound *sound, double dt);
    void (*sound_race_update)(void *user, RaceSound *sound, RaceSession *session);
    /* view kind: the camera's kind, -1 none; music volume -1: no music */
    void (*sound_race_attach_listener)(void *user, RaceSound *sound, RaceSession *session, const float eye[3],
                                       const float basis[9], int32_t view_kind, int32_t music_volume,
                                       int32_t effect_volume);
    void (*sound_race_attach_listener_ref)(void *user, RaceSound *sound, RaceSession *session, const float eye[3],
                                           const float basis[9], const float eye2[3], const float basis2[9],
                                           int32_t view_kind, int32_t view_kind2, int32_t music_volume,
                                           int32_t effect_volume);
    void (*sound_race_set_paused)(void *user, RaceSound *sound, int paused);
    void (*sound_race_set_music_silent)(void *user, RaceSound *sound, int on);
    void (*sound_race_play_events)(void *user, RaceSound *sound, const RaceSoundEvents *events);
    void (*sound_race_play_countdown)(void *user, RaceSound *sound);
    void (*sound_race_play_menu_se)(void *user, RaceSound *sound, const char *name, int32_t volume);
    /* the car's four puffs: progress, level and angle rows */
    int (*sound_race_get_car_fx)(void *user, RaceSound *sound, int32_t car, float out[3][4]);
    void (*sound_race_set_car_audible)(void *user, RaceSound *sound, int32_t car, int on);
    void (*sound_race_note_camera_cut)(void *user, RaceSound *sound);
    /* seconds to the next cue marker, NaN none */
    float (*sound_race_music_marker_wait)(void *user, RaceSound *sound, int *passed);
    int (*sound_race_get_music_title)(void *user, RaceSound *sound, char *title, size_t size, char *second,
                                      size_t second_size);
    /* starts the race music's end cue when at most 60 frames are left */
    void (*music_race_end_cue)(void *user, float *cue_timer, float *cue_level, int32_t commands_left, int32_t mode,
                               int32_t flag, int32_t zero);
} RaceSoundHooks;

/* Copies the table; null restores the defaults. */
void race_set_sound_hooks(const RaceSoundHooks *hooks);

/* ------------------------------------------------------------------ */
/* The context                                                          */

RaceContext *race_context_create(const char *image_path);
void race_context_destroy(RaceContext *context);

/* The next race */
void race_set_player_car(RaceContext *context, const FullCarRecord *car);
void race_set_bgm(RaceContext *context, int32_t volume, int32_t on, int32_t se_volume);
int race_set_spectator(RaceContext *context, int32_t on);
void race_set_host_project(RaceContext *context, MenuHost *host);
void race_set_options(RaceContext *context, int32_t tyre, int32_t manual, int32_t asm_aid, int32_t tcs);
/* With a race: elimination armed (or not) with its thunder option, the
 * strike and the custom race's failure cleared. */
void race_arm_custom_mode(RaceContext *context, int32_t elimination, int32_t thunder);
void race_set_next_field_size(int32_t count);
void race_set_laps(RaceContext *context, int32_t laps);
void race_set_licence_held(RaceContext *context, int32_t held);
void race_set_replay_view(RaceContext *context, int32_t display, int32_t dive);
void race_set_split_battle(RaceContext *context, const RaceRequest *request);
void race_set_strike_effect(RaceContext *context, float t, int32_t variant);
/* A 128 x 96 RGB box-filtered copy of an RGBA frame (rows top first) */
void race_set_thumbnail(RaceContext *context, const uint8_t *rgba, int32_t width, int32_t height);
void race_set_time_trial(RaceContext *context, int32_t on);
int race_set_manual(RaceContext *context, int32_t manual);
void race_set_mode(RaceContext *context, int32_t code);
int race_set_prepared_car(RaceContext *context, const FullCarRecord *car);
int race_set_driving_aids(RaceContext *context, int32_t pending, int32_t power, int32_t weight, int32_t front,
                          int32_t rear, int32_t gear, int32_t manual, int32_t level);
void race_clear_pending_aids(RaceContext *context);
void race_set_paused(RaceContext *context, int32_t paused);

/* Between frames */
int race_is_split_battle(const RaceContext *context);
int race_is_over(const RaceContext *context);
int race_quit_requested(const RaceContext *context);
int race_take_retry(RaceContext *context);
int race_take_retry_request(RaceContext *context);
uint32_t race_take_strike(RaceContext *context, int32_t *kind);
int race_end_ready(const RaceContext *context);
int race_player_status(const RaceContext *context, RaceCarStatus *out);
int race_player_mileage(const RaceContext *context, uint32_t *a_uvid, uint32_t *v_uvid);
int race_copy_oil_state(const RaceContext *context, uint8_t out[32]);
/* The thumbnail (128 x 96 x 3 bytes) and its kind: 0 none, 1 taken while
 * racing, 2 after the player's finish. */
const uint8_t *race_thumbnail(const RaceContext *context, int32_t *kind);
/* The race view when a photo may be taken now (a replay, or a prepared
 * single-car event that allows it), else null; whether a replay's event
 * asks for one; the camera car's photo pose (four values) and its course
 * distance. */
RaceView *race_photo_view(const RaceContext *context);
int race_photo_trigger(const RaceContext *context, uint32_t code, int32_t flag);
int race_photo_camera_pose(const RaceContext *context, float out[4], float *value);
/* The course as a replay photo's camera positions ask it (user the
 * context): the surface word of the ground below a point, negative where
 * there is none; a point of the radius moved from `from` toward `to`
 * until a wall stops it, out the point reached (attribute: the surface
 * word the sweep starts from and ends on). Without a race session: -1,
 * and out = to. */
int32_t race_photo_surface(void *user, const float position[3]);
void race_photo_sweep(void *user, float radius, const float from[3], const float to[3], float out[3],
                      int32_t *attribute);

/* The unit choices of the game options (the host's, or without one the
 * saved ones): speeds in mph unless "KMPH"; power 0 PS, 1 HP, 2 BHP,
 * 3 CH, 4 kW, 5 CV, 6 PF. */
void race_read_units(RaceContext *context, MenuHost *host);
int race_speed_in_mph(const RaceContext *context);
int32_t race_power_unit(const RaceContext *context);
/* The player car's lap time in ms (RACE_NO_TIME none). */
int32_t race_player_lap_time(const RaceContext *context);
/* Commands were recorded (in a split battle for both players). */
int race_has_replay_commands(const RaceContext *context);
/* The database id of official car 0 ... 5, 0 beyond the field. */
int32_t race_car_id(const RaceContext *context, int32_t index);
int race_is_demonstration(const RaceContext *context);
/* The prepared examination's demonstration (label null: the
 * examination's own) played as a replay of it, the player's recording
 * set aside: 1, or 0 with the reason and the examination as it was. */
int race_start_demonstration(RaceContext *context, const char *label, char *msg, size_t size);
/* The examination prepared again after its demonstration, the player's
 * recording back: the restart's result; 0 when no demonstration plays. */
int race_end_demonstration(RaceContext *context, char *msg, size_t size);
/* The race behind the licence menu: a second session playing the
 * player's last attempt (or the demonstration) in an endless loop with
 * the start camera, then the dive camera, and a fade to black before
 * each restart; behind any other race's menu the course's pre-grid
 * shots. Called every drawn menu frame with the seconds since the last. */
void race_run_menu_backdrop(RaceContext *context, double dt);
/* The backdrop's first session (1, or 0 with the reason on stderr) and
 * each restart of it (1, or 0 with the reason). */
int race_start_backdrop_replay(RaceContext *context);
int race_restart_backdrop_session(RaceContext *context, char *msg, size_t size);
/* Draws the race view behind the menu: 1 when it had something to show. */
int race_backdrop_ready(RaceContext *context);

/* ------------------------------------------------------------------ */
/* Preparation                                                          */

enum { RACE_OPPONENTS_MAX = 99 };

int race_start_arcade(RaceContext *context, const char *course, const char *car, int32_t colour,
                      const char *const *opponents, const int32_t *opponent_colours, int32_t opponent_count,
                      char *msg, size_t size);
int race_start_prepared(RaceContext *context, const RaceRequest *request, char *msg, size_t size);
int race_prepare(RaceContext *context, const char *course, const char *car, int32_t colour,
                 const char *const *opponents, const int32_t *opponent_colours, int32_t opponent_count,
                 const RaceRequest *request, char *msg, size_t size);
/* Career races built from the game's database: a career event of the
 * player's car, or a championship begun at its first round or continued
 * from a stored championship context (136 bytes, or null; the round run
 * and the round count come back); a championship's later round; a
 * licence test (mission 0) or a mission. 1 started, 0 with the reason. */
int race_start_event(RaceContext *context, const FullCarRecord *car, const uint8_t *stored, const char *code,
                     int32_t championship, uint32_t *rng_state, int32_t *round, int32_t *round_count, char *msg,
                     size_t size);
int race_start_next_round(RaceContext *context, const char *code, int32_t round, int32_t *round_count, char *msg,
                          size_t size);
int race_start_examination(RaceContext *context, const char *label, int32_t mission, char *msg, size_t size);
/* A championship round that started: its field's points as they stand
 * when the field is made (none yet: a championship's points are counted
 * from the rounds it runs), and the six points totals (official car i's
 * at i) ordered by the cars' places in the race. 0 when no championship
 * round runs, or a car's status is missing. */
int race_championship_field(const RaceContext *context, int32_t points[RACE_OFFICIAL_MAX]);
int race_championship_standings(const RaceContext *context, const int32_t points[RACE_OFFICIAL_MAX],
                                int32_t standings[RACE_OFFICIAL_MAX]);
/* The prepared race's course and player's car labels ("" none). */
const char *race_course_label(const RaceContext *context);
const char *race_car_label(const RaceContext *context);
/* The cars the settings ask for (race.phantoms, race.field_size or
 * KIVO_RACE_FIELD_SIZE): 1 ... 100, 6 when off or refused. */
int32_t race_read_field_size(void);

/* The low and high rumble strengths of a 16-byte vibration record. */
void race_rumble_strengths(const uint8_t vibration[16], int on, uint16_t *low, uint16_t *high);

/* ------------------------------------------------------------------ */
/* Scene, stepping, ending                                              */

/* 1 ready, 0 still loading, -1 failed or no race (the race is ended). */
int race_load_scene(RaceContext *context);
/* The race frame: the players' input, then fixed 1/60 s steps. */
void race_step(RaceContext *context, double dt);
void race_read_input(RaceContext *context);
/* The seated drivers of the official cars posed from their controls (once
 * per fixed step). */
void race_update_driver_figures(RaceContext *context);
/* The race's events of the step (start, lap and section times, speed
 * trap, gaps) posted to the race display; once per fixed step. */
void race_post_hud_events(RaceContext *context);
/* The lifted car code's effect hooks, installed by the scene load when
 * the course has particles (guest addresses of the car, the wheel's
 * effect record and the car's velocity record): a wheel's ground contact
 * makes the course's smoke, a wheel throwing up the ground its flakes.
 * A best-lap ghost (official car 1 of a ghost race) makes neither. */
void race_wheel_contact_hook(RaceContext *context, uint32_t car, uint32_t contact);
void race_wheel_effect_hook(RaceContext *context, uint32_t car, uint32_t contact, uint32_t velocity);
/* An official car's wheels in the race view (slot = car index): each
 * wheel's spin, previous spin and overlay amount in the slot its place
 * against the body basis gives it; at most four wheels. */
void race_update_car_wheels(RaceContext *context, int32_t car, const float basis[9]);
/* The entry (official cars, then phantoms) at a place, -1 none or hidden. */
int32_t race_entry_for_position(const RaceContext *context, int32_t place);
/* Fixed steps the race has run since it was prepared. */
uint32_t race_step_count(const RaceContext *context);
/* Player one's recorded 32-byte controls: their count (0 none) and
 * whether a record was lost ("the recording is incomplete"). */
int32_t race_recorded_commands(const RaceContext *context, const uint8_t **commands, int *incomplete);
void race_end(RaceContext *context);
RaceSession *race_session_of(const RaceContext *context);

/* ------------------------------------------------------------------ */
/* Replays and restarts                                                 */

/* The race just run again on its recorded commands: 1 prepared, 0 with
 * the reason ("no replay", an incomplete recording, phantoms). */
int race_start_replay(RaceContext *context, char *msg, size_t size);
int race_replay_refused(const RaceContext *context, char *msg, size_t size);
int race_is_replay(const RaceContext *context);
/* The current race prepared again with its parameters (a new recording
 * unless a replay was asked for). */
int race_restart(RaceContext *context, char *msg, size_t size);
/* The race just run written to the replays folder under a new name
 * (into `name`) and read back: the steps it holds. */
int race_save_replay_file(RaceContext *context, char *name, size_t name_size, uint64_t *steps_read, char *msg,
                          size_t size);
/* A replay of the replays folder by name (or a replay file by path)
 * installed (race_start_replay plays it), or installed and prepared for
 * playback. */
int race_install_replay_file(RaceContext *context, const char *name, char *msg, size_t size);
int race_play_replay_file(RaceContext *context, const char *name, char *msg, size_t size);

typedef struct ReplayRecord ReplayRecord;

/* The race just run as a replay record of a kind (0 a race, 1 a ghost)
 * that borrows the context's command and thumbnail buffers until the
 * next race is prepared: 1 filled; 0 with nothing (fully) recorded, no
 * race known, or phantoms in the field (the reason on stderr). */
int race_capture_replay(const RaceContext *context, ReplayRecord *record, uint32_t kind);
/* The same capture of kind 0 with the reason of a refusal in `msg`. */
int race_capture_replay_reason(const RaceContext *context, ReplayRecord *record, char *msg, size_t size);
/* A replay by name into `out` (released with replay_record_free): a
 * native replay of the replays folder, else a console replay ("/replay/"
 * names on the disc, others stored in the save folder); 0 with the
 * reader's reason. */
int race_open_replay_file(RaceContext *context, const char *name, ReplayRecord *out, char *msg, size_t size);
/* The console replay decoder race_open_replay_file reads with: game/'s
 * until a table is set (null restores it). The decoder is one heap block
 * the context frees with free(). */
typedef struct RaceReplayDecoderHooks {
    void *user;
    void *(*open_decoder)(void *user, DiscVolume *disc);
    int (*decode_disc_replay)(void *user, void *decoder, const char *disc_path, ReplayRecord *out, char *msg,
                              size_t size);
    int (*decode_stored_replay)(void *user, void *decoder, const char *name, ReplayRecord *out, char *msg,
                                size_t size);
} RaceReplayDecoderHooks;
void race_set_replay_decoder_hooks(const RaceReplayDecoderHooks *hooks);
/* A record installed for playback with copies of its commands and its
 * race parameters (race_start_replay plays it): 1, or 0 with the record
 * and the context unchanged. */
int race_load_replay(RaceContext *context, const ReplayRecord *record);

/* The best-lap ghost: a time trial's best lap is kept as the race ends
 * (when faster than the kept one on that course with that car), handed
 * out as a ghost record that borrows the kept buffers (0: none kept),
 * and taken back from a ghost record of the last race's course and car
 * (0 refused). The kept ghost drives the next two-car time trial there. */
void race_keep_best_lap(RaceContext *context);
int race_export_ghost(RaceContext *context, ReplayRecord *record);
int race_import_ghost(RaceContext *context, const ReplayRecord *record);

/* ------------------------------------------------------------------ */
/* The data logger                                                      */

/* The two logger traces of the race for the menus: trace B null without
 * points; times in ms (0 none); the car code and colour index of each
 * trace's car; the mode "ARCADE_TIME_TRIAL" or "VXMODE_LICENSE_" with
 * the licence letters, and the test's number within the licence (-1). */
typedef struct LoggerTrace LoggerTrace; /* menu/menu.h */
typedef struct RaceLoggerSources {
    const LoggerTrace *trace_a, *trace_b;
    uint32_t time_a, time_b;
    char name_a[32], name_b[32];
    int32_t colour_a, colour_b;
    char course[32];
    char mode[32];
    int32_t licence_number;
} RaceLoggerSources;

/* One telemetry step of cars 0 and 1 (the race step runs it while the
 * race records). */
void race_sample_logger(RaceContext *context);
/* The recorded race rebuilt at once by an analysis replay: 1 when trace
 * A has points; 0 with "no race to analyse" or "the analysis step
 * failed". Without `keep` the traces swap when trace B has points. */
int race_analyse_logger(RaceContext *context, int keep, char *msg, size_t size);
/* The same in slices: begun (1, or 0 with the reason), stepped for a
 * wall-time budget with at least one step a call (1 done, 0 not yet, -1
 * not analysing or a failed step) and finished; slot 0 swaps the traces
 * when trace B has points. */
int race_begin_logger_analysis(RaceContext *context, char *msg, size_t size);
int race_step_logger_analysis(RaceContext *context, float seconds, float *progress);
void race_finish_logger_analysis(RaceContext *context, int32_t slot, int ok);
/* Trace A (slot 0) or B (slot 1) rebuilt by re-running a chosen
 * recording of this course, the current recording kept: 1, or 0 with
 * the reason and the traces, times and recording as they were. */
int race_replace_logger_recording(RaceContext *context, const ReplayRecord *record, int32_t slot, char *msg,
                                  size_t size);
/* 1 filled; 0 (cleared, licence number -1) without a session or points. */
int race_describe_logger_sources(RaceContext *context, RaceLoggerSources *out);
/* "VXMODE_LICENSE_" and the letters of an examination label (a leading
 * "l0" skipped, at most seven, upper-cased) into mode; the number after
 * them, -1 when nothing follows. */
int32_t race_logger_mode(const char *label, char *mode, size_t size);

/* ------------------------------------------------------------------ */
/* The main loop's race checks                                          */

/* Each answers 1 to go on, 0 to end the program with the exit code set in
 * the loop's state. The exit check is the loop condition; the finish
 * check follows the frame's input and menus; the course load follows the
 * frame time (set to 0 after a load); the race frame runs in state 2 and
 * says whether the race drew. */
int race_poll_exit(RaceContext *context, MainLoopState *loop);
int race_poll_finish(RaceContext *context, MainLoopState *loop);
int race_poll_course_load(RaceContext *context, MainLoopState *loop, float *dt);
int race_run_frame(RaceContext *context, MainLoopState *loop, float dt, int *drawn);
/* What the race draws in 2D over its frame: the race display of the
 * shown car, with the frame's time (0 while paused). */
void race_draw_overlay(RaceContext *context);
/* The race's screens over the overlay: the result screen once the player
 * finished, the pause screen while open; a key (SDL key code) for them. */
void race_draw_screens(RaceContext *context);
void race_screen_key(RaceContext *context, int32_t key, int32_t release);
/* The desktop pointer on the 640 x 480 screen over an open pause screen:
 * whether it lies in the picture, button 1 a click, 2 a cancel. */
void race_screen_pointer(RaceContext *context, int shown, float x, float y, int button);
/* Replay controls 0 to 6: camera mode, music, on-board view, fast play,
 * previous and next car, the speed spring; others do nothing. */
void race_replay_command(RaceContext *context, int32_t command);
/* The result screen exists and is shown and ready; a licence test's
 * result shows and was not left by EXIT (the main loop then retries). */
int race_result_screen_shown(const RaceContext *context);
/* The result table of a large field on the 640 x 448 screen: seven of
 * the standings rows (in place order) from `scroll` on, clamped; prints
 * the table when its rows or scroll changed. */
void race_draw_native_result(RaceContext *context, const RacePositionEntry *rows, int32_t count, int32_t scroll);
int race_licence_result_showing(const RaceContext *context);

/* The elimination strike and the custom modes' fail screen. */
typedef struct RaceFailScreen RaceFailScreen;
typedef struct StrbValue StrbValue;
/* Once a main-loop frame: takes a pending strike in the racing state,
 * cuts the race at once (kind 0) or runs the thunder strike, which ends
 * the race at 2 s and itself at 4.1 s of capped frame time; the loop
 * state and its two values come back set when the race is left (without
 * a loop the race is only ended). */
void custom_run_strike(RaceContext *context, MainLoopState *loop, float dt, int32_t *state, int32_t *a,
                       int32_t *b);
/* The running strike's seconds, -1 none; the runner back to idle. */
float race_strike_seconds(void);
void race_strike_reset(void);
/* The strike's audio: strike_active and the race music silenced. */
void race_set_strike_audio(RaceContext *context, int on);
/* The L and K test keys: 1 when a strike or failure was forced. */
int race_test_strike_key(RaceContext *context);
int race_test_fail_key(RaceContext *context);
/* The race time as the fail screen shows it ("1'23.456"). */
void race_fail_time_text(uint32_t ms, char *out, size_t size);
/* 1 when the fail screen opened at race time `ms` (0 without its movie). */
int race_open_fail_screen(RaceContext *context, uint32_t ms);
void race_fail_screen_pad(RaceContext *context);
/* An SDL key for the open fail screen: 1 when it took it. */
int race_fail_screen_key(RaceContext *context, int32_t key);
int race_has_fail_screen(const RaceContext *context);
int race_fail_screen_answered(const RaceContext *context);
int race_fail_screen_retry(const RaceContext *context);
/* An answered fail screen, reported once: 1 with whether it chose RETRY. */
int race_fail_screen_take_answer(RaceContext *context, int *retry);
/* The movie's key 13 (RETRY) or 27 (EXIT) moves the focus and presses
 * 120 ms later; other codes go to the movie as they are. */
void race_fail_screen_press(RaceFailScreen *screen, int key);
/* The movie's commands ("GETTIME", "EXIT_MENU", ...) and its "screen"
 * shape, the grabbed race picture drained to grey. */
int race_fail_screen_command(RaceFailScreen *screen, const char *name, const StrbValue *args, int count,
                             StrbValue *out);
void race_fail_screen_draw_backdrop(RaceFailScreen *screen, const char *name, float x, float y, float w, float h);
/* The failed race prepared again with elimination re-armed: 0 with the
 * reason. */
int race_retry_failed_custom(RaceContext *context, char *msg, size_t size);
/* Over the last race picture, instead of the race overlay. */
void race_draw_fail_screen(RaceContext *context);
/* The thunder clap of an elimination serial: the user's WAV from the
 * user root's "custom/" folder, else the 5.2 s synthesis (48 kHz stereo
 * frames), played once apart from the race sound. */
void race_thunder_synthesize(uint32_t serial, int16_t *out, int32_t frames);
void race_play_thunder(RaceContext *context, uint32_t serial);
/* A WAV read whole (the stream is closed) and converted to 48 kHz stereo
 * 16-bit frames (caller frees; null after a conversion message): 0 when
 * it is no WAV SDL can load. */
typedef struct SDL_RWops SDL_RWops;
int race_thunder_convert_wav(SDL_RWops *rw, int16_t **pcm, int32_t *frames);
/* The Custom Modes tile and page of the career project, built once a
 * run from the game's own widget trees (KIVO_CUSTOM_MODES_OFF: never). */
void race_custom_attach_tile(MenuHost *host);
/* Once a main-loop frame: the page switches the Custom Modes callbacks
 * asked for once the fade covers the page; 1 with the elimination race
 * to start (taken once). */
int race_custom_take_race(MenuHost *host, char course[32], char car[32], int32_t *colour, int32_t *field,
                          int32_t *thunder);
/* The elimination's field size (2..100, default 12) and thunder option. */
void race_custom_settings(int32_t *field, int32_t *thunder);
/* The tile's map model for a car code ("car_90a.mdl" without a keyword). */
const char *race_custom_map_model(const char *car_code);
/* Not attached again: the next career project builds the tile anew. */
void race_custom_modes_reset(void);
/* An arcade race with the field size for its phantoms and elimination
 * armed with the thunder option: 0 with the reason. */
int race_start_custom(RaceContext *context, const char *course, const char *car, int32_t colour, int32_t field,
                      int32_t thunder, const char *const *opponents, int32_t opponent_count, char *msg, size_t size);
/* F3: the inspection camera on or off (only with the scene ready, not
 * in a split battle). */
void race_toggle_inspection(RaceContext *context);
/* F9: the cinema camera on (1) or off; its keys (1 when it took them:
 * every key while it runs), the mouse's look in pixels and wheel steps. */
int race_toggle_cinema(RaceContext *context);
int race_cinema_active(const RaceContext *context);
int race_cinema_key(RaceContext *context, int32_t key);
void race_cinema_look(RaceContext *context, int32_t dx, int32_t dy, int32_t wheel);
/* The cars of a field with phantoms over the quick menus. */
void race_draw_field_label(RaceContext *context);
/* The menus' course preview: the car on the course loading in the
 * preview view (1 started; the course-load check finishes it), and the
 * preview unloaded. */
int race_preview_start(RaceContext *context, const char *car, const char *course, int32_t colour);
void race_preview_unload(RaceContext *context);
/* The course preview drawn, its orbit camera turned and moved. */
void race_preview_draw(RaceContext *context);
void race_preview_orbit(RaceContext *context, float turn, float zoom);
/* The race stops advancing while its view goes on drawing. */
void race_set_held(RaceContext *context, int held);

/* ------------------------------------------------------------------ */
/* Results                                                              */

/* The outcome of a finished race written into the game state through the
 * race's menu host: 1 recorded or nothing to record, 0 failed. */
int race_record_result(RaceContext *context, MenuHost *host, MenuHost *refresh);
void race_record_best_time(RaceContext *context, MenuHost *host, const char *course, const void *record);
/* The race's presentation dropped; the race itself stays. */
void race_reset_presentation(RaceContext *context);

/* The quick menus' block (menu.h): the entry list of the race about to
 * start (the opponents, then the player's car), posted to the menus;
 * the same of the prepared race's own cars and labels; the finished
 * race by entry, or by place (0 without a session or with a car's
 * status or finishing index missing); value i of official car i stored
 * at its entry's slot of the block's point totals. */
typedef struct QuickRaceInfo QuickRaceInfo;
void race_post_entry_list(RaceContext *context, const char *course, const char *car, int32_t colour,
                          const char *const *opponents, const int32_t *colours, int32_t count, int32_t tyre);
void race_post_prepared_entry_list(RaceContext *context);
int race_get_result(const RaceContext *context, QuickRaceInfo *info);
int race_get_result_by_position(const RaceContext *context, QuickRaceInfo *info);
int race_order_by_place(const RaceContext *context, QuickRaceInfo *info, const int32_t values[RACE_OFFICIAL_MAX]);
/* The whole field's finishing order, one car a place (phantoms after
 * the official cars' indices): the count, 0 without phantoms. */
int32_t race_field_order(const RaceContext *context, uint8_t *out, int32_t max);

/* A championship round's points added to the six official cars' totals
 * (the player first): place i of the finishing order (official cars 0 ...
 * 5, phantoms from 6) gives its car points[i]; phantoms and places from 6
 * score nothing, and the player scores only when finished. */
void race_add_round_points(int32_t totals[RACE_OFFICIAL_MAX], const uint8_t *order, int32_t count, int player_finished,
                           const int8_t points[RACE_OFFICIAL_MAX]);

int32_t race_player_position(const RaceContext *context);
int32_t race_finishing_order(const RaceContext *context, uint8_t out[RACE_OFFICIAL_MAX]);
double race_time_since_finish(const RaceContext *context);
int race_player_car_values(const RaceContext *context, int32_t *a, int32_t *b, int32_t *c);
int race_licence_result(const RaceContext *context, int32_t *state, int32_t *time);
int race_machine_test_result(const RaceContext *context, int32_t *kind, uint32_t *time, float *value);

/* ------------------------------------------------------------------ */
/* The race cameras (the race presentation registers them)              */

/* What a race camera gives for a frame: eye and target in course space,
 * roll and field of view in degrees (0 = a mount's own lens), focal
 * values as fractions of the half screen, the record, point or mount it
 * comes from (-1 none), the cut flag, and two producer-defined angles. */
typedef struct DiveShot {
    float eye[3];
    float target[3];
    float roll;
    float fov;
    float focal_x;
    float focal_y;
    int32_t index;
    int32_t cut;
    float pitch;
    float heading;
} DiveShot;

/* The followed car as the dive view's cameras see it each frame, with
 * the course services they ask (each may be null; `user` goes to all). */
typedef struct DiveInput {
    float position[3];
    float previous_position[3];
    float lap_distance;
    float speed;
    float cue_time;       /* seconds to the next music cue mark, NaN none */
    int32_t cue_passed;
    float reference[3];
    float heading;        /* radians */
    float basis[9];       /* rows; columns: side, up, forward */
    float length_a;
    float length_b;
    float half_width;     /* the car record's width word, as given */
    float height;
    int (*ground_height)(void *user, float x, float y, float z, float *height);
    int (*line_point)(void *user, float distance, float point[3]);
    int (*mount_exists)(void *user, int32_t index);
    int32_t (*surface_below)(void *user, const float point[3]);
    int (*wall)(void *user, float radius, const float from[3], const float to[3], float out[3], int32_t *attribute);
    float (*line_distance)(void *user, const float point[3]);
    void *user;
} DiveInput;

typedef struct DiveCameraBank DiveCameraBank;
typedef struct DiveCueDirector DiveCueDirector;
typedef struct GridCameraBank GridCameraBank;
typedef struct StartCamera StartCamera;

/* ------------------------------------------------------------------ */
/* The race screens (the race presentation registers them)              */

typedef struct PauseScreen PauseScreen;
typedef struct ResultScreen ResultScreen;

#define RACE_RESULT_CARS 100

/* The finishing order the result screen shows, built every frame by the
 * race session: ascending order keys give the finishing order; mode 4 is
 * a speed result (the rows show speeds instead of times). */
typedef struct ResultScreenInfo {
    int32_t count;
    int32_t player_car;
    int32_t order_key[RACE_RESULT_CARS];
    int32_t finished[RACE_RESULT_CARS];
    int32_t time_ms[RACE_RESULT_CARS];
    int32_t laps[RACE_RESULT_CARS];
    const char *name[RACE_RESULT_CARS]; /* null reads as empty */
    int32_t mode;
    float speed[RACE_RESULT_CARS]; /* m/s */
    int32_t mph;
} ResultScreenInfo;

typedef struct RaceMonitor RaceMonitor;
typedef struct PitMenu PitMenu;
typedef struct EnvParticleSet EnvParticleSet;
typedef struct EnvEmitterSet EnvEmitterSet;

#define RACE_MONITOR_CARS 100

/* One car of the race monitor's standings (38 words). */
typedef struct MonitorSnapshotEntry {
    int32_t car;
    int32_t marker; /* 0..99: letter and colour of the car's marker */
    char name[64];
    int32_t laps;
    int32_t last_lap_ms;
    int32_t best_lap_ms;
    int32_t gap_ms; /* to the leader, negative when none */
    int32_t laps_behind;
    int32_t pit_stops;
    int32_t icon; /* 0..5 */
    int32_t in_pit;
    int32_t lap_counter; /* with lap_distance: the distance gaps */
    float lap_distance;  /* metres */
    int32_t pace_up;     /* gained on the car ahead between its last two timing points */
    int32_t stop_laps[3];
    int32_t stop_compounds[6]; /* front and rear of stop 1, 2, 3 */
} MonitorSnapshotEntry;

/* The race monitor's standings in race order, built every frame. */
typedef struct MonitorSnapshot {
    int32_t count;
    MonitorSnapshotEntry entries[RACE_MONITOR_CARS];
    int32_t reserved; /* always 0 */
    int32_t race_time_ms;
    int32_t total_laps;
    int32_t pace; /* the followed driver's, 0..4 */
    int32_t overtake;
    int32_t pit_in;
    float lap_length; /* metres */
    int32_t imperial;
    int32_t pit_phase; /* of the selected car: 0 none, 1..5 in a stop */
} MonitorSnapshot;

/* What a stop offers in the pit menu; masks hold bit c for compound c. */
typedef struct PitMenuParams {
    int32_t tyre_change_allowed;
    int32_t refuel_allowed;
    int32_t mode_shown;
    int32_t front_compound;
    int32_t rear_compound;
    int32_t front_allowed;
    int32_t rear_allowed;
    int32_t restrict_compounds;
    int32_t mode_choice; /* 0 AUvidMode, 1 VUvidMode */
} PitMenuParams;

/* The race presentation: the race display's members and the race
 * cameras'. Null members draw nothing and answer nothing (0, null banks,
 * 1 for a finished preload, a neutral grade left unwritten). The banks
 * are single allocations released with free. */
typedef struct RacePresentHooks {
    void *user;
    RaceHud *(*hud_create)(void *user, DiscVolume *volume);
    void (*hud_destroy)(void *user, RaceHud *hud);
    int (*hud_preload_font)(void *user, RaceHud *hud);
    void (*hud_load_course_map)(void *user, RaceHud *hud, const char *course);
    void (*hud_set_car_icon_callback)(void *user, RaceHud *hud,
                                      void (*callback)(void *owner, int32_t car, float x, float y, float width,
                                                       float height, float alpha),
                                      void *owner);
    void (*hud_draw)(void *user, RaceHud *hud, const HudFrame *frame, float dt);
    void (*hud_set_music_title)(void *user, RaceHud *hud, const char *title, const char *second);
    void (*hud_draw_music_title)(void *user, RaceHud *hud, float dt);
    void (*hud_draw_followed_car_name)(void *user, RaceHud *hud, const char *name, int32_t car, int32_t view_mode,
                                       uint32_t option_bits, int two_player, float dt);
    void (*hud_draw_replay_plate)(void *user, RaceHud *hud, const char *key, float alpha, int logo);
    void (*hud_draw_pause_message)(void *user, RaceHud *hud);
    void (*hud_draw_caption_strip)(void *user, RaceHud *hud, const char *key, float alpha);
    int (*hud_draw_race_intro)(void *user, RaceHud *hud, const HudIntro *intro, float seconds);
    int (*hud_draw_text)(void *user, RaceHud *hud, const char *spec, float x, float y, int32_t align,
                         const uint8_t colour[4], const char *text);
    void (*hud_draw_color_chips)(void *user, const uint32_t chips[4], float x, float y, float width, float height,
                                 float alpha);
    void (*hud_draw_color_bar)(void *user, const uint32_t *colours, int32_t count, int32_t highlighted, float x,
                               float y, float width, float height, float alpha);
    void (*hud_draw_car_condition)(void *user, RaceHud *hud, const HudFrame *frame, float x, float y, float width,
                                   float height, float alpha);
    void (*hud_draw_monitor_map)(void *user, RaceHud *hud, const HudFrame *frame, float centre_x, float centre_y,
                                 float box, const int32_t *letters, int32_t highlighted, float alpha);
    void (*hud_show_race_start)(void *user, RaceHud *hud);
    void (*hud_post_gap)(void *user, RaceHud *hud, int32_t gap_ms, int32_t kind, int32_t car);
    void (*hud_post_lap_time)(void *user, RaceHud *hud, uint32_t ms);
    void (*hud_post_lap_gap)(void *user, RaceHud *hud, int32_t laps, int32_t car);
    void (*hud_post_section_time)(void *user, RaceHud *hud, int32_t section, uint32_t ms);
    void (*hud_post_speed)(void *user, RaceHud *hud, float speed, int mph);
    /* the race cameras */
    StartCamera *(*cam_start_open)(void *user, const uint8_t *data, size_t size);
    int (*cam_start_eval)(void *user, const StartCamera *camera, int32_t shot, float time, float out[9],
                          float *lens);
    void (*cam_start_destroy)(void *user, StartCamera *camera);
    DiveCameraBank *(*cam_dive_open)(void *user, const uint8_t *course, size_t size);
    void (*cam_dive_reset)(void *user, DiveCameraBank *bank);
    void (*cam_dive_set_time_scale)(void *user, DiveCameraBank *bank, float scale);
    float (*cam_dive_unwrap_distance)(void *user, const DiveCameraBank *bank, float distance, int32_t lap);
    /* car: position and timeline position */
    int (*cam_dive_eval)(void *user, DiveCameraBank *bank, const float car[4], DiveShot *shot);
    DiveCueDirector *(*cam_dive_points_open)(void *user, const uint8_t *course, size_t size);
    /* 0 nothing, 1 course camera, 2 on-car mount, 3 orbit, 5 flying */
    int (*cam_dive_points_step)(void *user, DiveCueDirector *director, const DiveInput *car, DiveShot *shot);
    void (*cam_dive_points_grade)(void *user, const DiveCueDirector *director, float grade[6]);
    GridCameraBank *(*cam_grid_open)(void *user, const uint8_t *course, size_t size);
    int (*cam_grid_step)(void *user, GridCameraBank *bank, DiveShot *shot);
    void (*cam_grid_reset)(void *user, GridCameraBank *bank);
    /* spring: value, target, velocity; the replay time factor 1 ... 4 */
    float (*cam_replay_speed_spring)(void *user, float spring[3], int on);
    float (*cam_lens_from_fov)(void *user, float fov, float *focal_x, float *focal_y);
    /* the pause screen: 0 while open, 3 resume, 4 leave, 5 retry */
    PauseScreen *(*raceui_pause_create)(void *user, DiscVolume *volume, int retry_enabled, int settings_enabled,
                                        int confirm_exit, void (*sound)(void *owner, const char *name), void *owner);
    int (*raceui_pause_prepare)(void *user, PauseScreen *screen);
    int (*raceui_pause_reopen)(void *user, PauseScreen *screen, void (*sound)(void *owner, const char *name),
                               void *owner);
    void (*raceui_pause_advance)(void *user, PauseScreen *screen, float dt);
    void (*raceui_pause_draw)(void *user, PauseScreen *screen);
    int32_t (*raceui_pause_result)(void *user, PauseScreen *screen);
    void (*raceui_pause_key)(void *user, PauseScreen *screen, int key);
    int (*raceui_pause_pointer)(void *user, PauseScreen *screen, int shown, float x, float y, int button);
    void (*raceui_pause_destroy)(void *user, PauseScreen *screen);
    /* the result screens; the row callback draws a car into its row */
    ResultScreen *(*raceui_result_open)(void *user, DiscVolume *volume,
                                        void (*row)(void *owner, int32_t car, float x, float y, float w, float h,
                                                    const uint8_t *colour),
                                        void *owner);
    ResultScreen *(*raceui_result_open_mission)(void *user, DiscVolume *volume,
                                                void (*row)(void *owner, int32_t car, float x, float y, float w,
                                                            float h, const uint8_t *colour),
                                                void *owner);
    ResultScreen *(*raceui_licence_result_create)(void *user, DiscVolume *volume, int32_t level, uint32_t time_ms,
                                                  const char *code, uint32_t reference_ms, void *owner);
    void (*raceui_result_set_sound_callback)(void *user, ResultScreen *screen,
                                             void (*sound)(void *owner, const char *name));
    void (*raceui_result_set_screen_callback)(void *user, ResultScreen *screen,
                                              void (*draw)(void *owner, float x, float y, float w, float h));
    void (*raceui_result_update)(void *user, ResultScreen *screen, const ResultScreenInfo *info, float dt);
    void (*raceui_result_confirm)(void *user, ResultScreen *screen);
    void (*raceui_result_key)(void *user, ResultScreen *screen, int key);
    void (*raceui_result_draw)(void *user, ResultScreen *screen);
    int (*raceui_result_done)(void *user, ResultScreen *screen);
    int (*raceui_result_retry_chosen)(void *user, ResultScreen *screen);
    int (*result_screen_ready)(void *user, ResultScreen *screen);
    void (*raceui_result_destroy)(void *user, ResultScreen *screen);
    /* the race monitor: commands 4 pace, 5 overtake, 6 pit-in; sounds 2
     * accepted, 3 refused, 6 toggled; placeholders drawn by dotted path */
    RaceMonitor *(*raceui_monitor_create)(void *user, DiscVolume *volume,
                                          void (*command)(void *owner, int32_t code, int32_t value),
                                          void (*sound)(void *owner, int32_t code),
                                          void (*draw)(void *owner, const char *name, float x, float y, float w,
                                                       float h, const uint8_t *colour),
                                          void *owner, int32_t followed);
    void (*raceui_monitor_update)(void *user, RaceMonitor *monitor, const MonitorSnapshot *snapshot,
                                  uint32_t pressed, uint32_t held, float dt);
    void (*raceui_monitor_draw)(void *user, RaceMonitor *monitor);
    void (*raceui_monitor_destroy)(void *user, RaceMonitor *monitor);
    int32_t (*raceui_monitor_selected_car)(void *user, RaceMonitor *monitor);
    int32_t (*raceui_monitor_view_mode)(void *user, RaceMonitor *monitor);
    int32_t (*raceui_monitor_bar_car)(void *user, RaceMonitor *monitor, int32_t bar);
    int32_t (*raceui_monitor_state)(void *user, RaceMonitor *monitor);
    float (*raceui_monitor_strength)(void *user, RaceMonitor *monitor);
    const char *(*raceui_monitor_caption)(void *user, RaceMonitor *monitor);
    int32_t (*raceui_monitor_time_factor)(void *user, RaceMonitor *monitor);
    /* the pit menu; the answer's compounds and mode are 255 for no change */
    PitMenu *(*raceui_pitmenu_create)(void *user, DiscVolume *volume, void (*sound)(void *owner, const char *name),
                                      void *owner);
    void (*raceui_pitmenu_open)(void *user, PitMenu *menu, const PitMenuParams *params);
    int (*raceui_pitmenu_is_open)(void *user, PitMenu *menu);
    void (*raceui_pitmenu_key)(void *user, PitMenu *menu, int key);
    void (*raceui_pitmenu_advance)(void *user, PitMenu *menu, float dt);
    void (*raceui_pitmenu_draw)(void *user, PitMenu *menu);
    int (*raceui_pitmenu_take_answer)(void *user, PitMenu *menu, int32_t *front, int32_t *rear, int32_t *refuel,
                                      int32_t *mode);
    void (*raceui_pitmenu_close)(void *user, PitMenu *menu);
    void (*raceui_pitmenu_destroy)(void *user, PitMenu *menu);
    /* the race colour correction (the replay's with the flag); 0 when the
     * option was unreadable and the remembered words stand in */
    int (*raceui_load_race_color_correction)(void *user, int replay, int32_t out[4]);
    /* the mission presentation state from the race's event queue bytes */
    int32_t (*race_mission_presentation)(void *user, const uint8_t *events, int32_t state);
    int32_t (*race_mission_next_state)(void *user, int32_t state);
    /* 0 (no stop) ... 5 (leaving) of a guest car's pit stop */
    int32_t (*pit_get_stop_phase)(void *user, uint32_t car);
    /* the course particles over the course file's particle block, which
     * must outlive them (the sets are released with free): the smoke set
     * and the flake set, their steps, a wheel's ground contact (11 words:
     * wheel, surface kind, point, contact value, ground plane, strength)
     * and a wheel throwing up the ground (14 words: point, heading, value,
     * ground plane, two speeds, the car's velocity) */
    EnvParticleSet *(*envfx_create_particle_set)(void *user, const uint8_t *block, size_t size);
    EnvEmitterSet *(*envfx_create_emitter_set)(void *user, const uint8_t *block, size_t size);
    void (*envfx_step_particles)(void *user, EnvParticleSet *set, float dt);
    void (*envfx_step_emitters)(void *user, EnvEmitterSet *set, float dt);
    void (*envfx_surface_contact)(void *user, EnvParticleSet *set, const uint32_t record[11]);
    void (*envfx_spawn)(void *user, EnvEmitterSet *set, const uint32_t event[14]);
} RacePresentHooks;

/* Copies the table; null restores the defaults. */
void race_set_present_hooks(const RacePresentHooks *hooks);

/* ------------------------------------------------------------------ */
/* The licence scene, the licence menu's demonstration loop and small
 * race-scene functions (host single precision, round toward zero)      */

/* The three staff beside a licence test's start (master, two staff) and
 * the authored camera of their outcome scene. */
typedef struct LicenceStaffState {
    int32_t outcome; /* 0 none yet, 1 success, 2 failure */
    int32_t active;
    int32_t flag_a, flag_b; /* two or more staff; a cleared and b set at the outcome */
    float timer;            /* seconds in the phase */
    int32_t phase, last_phase; /* 0, 1, 2, then 3 (done) */
    int32_t camera_cycle;   /* 0 ... 2: the next outcome's camera */
    int32_t camera;         /* 0 ... 2, -1 none */
    int32_t cue;            /* 7 in the step the outcome begins, else 0 */
} LicenceStaffState;

/* Level 1 fully visible; the rate per second. */
typedef struct LicenceSceneFade {
    float level, rate;
} LicenceSceneFade;

/* A staff figure's place: x, y (0), z and heading. */
typedef struct LicenceStaffPlace {
    float x, y, z, heading;
} LicenceStaffPlace;

/* The licence menu's demonstration loop with its fade to black. */
typedef struct DemoCycle {
    int32_t restart_pending, restart_issued, restarted;
    int32_t countdown;
    float fade_duration; /* s: above 0 fades to black, below 0 back, 0 idle */
    float fade_level;    /* 0 clear ... 1 black */
} DemoCycle;

void race_licence_staff_init(LicenceStaffState *state, int32_t staff_count, int32_t seed);
/* figure 0 master, 1 and 2 staff: the motion's name, or null */
const char *race_licence_staff_motion(const LicenceStaffState *state, int32_t figure);
const char *race_licence_staff_camera(const LicenceStaffState *state);
void race_licence_set_outcome(LicenceStaffState *state, int passed);
void race_licence_staff_step(LicenceStaffState *state, float dt);
int race_licence_outcome_began(const LicenceStaffState *state);
int race_licence_camera_on(const LicenceStaffState *state);
void race_licence_scene_fade(LicenceSceneFade *fade, int outcome_set, int32_t last_phase, int32_t phase, float dt);
void race_licence_fade_reset(LicenceSceneFade *fade);
/* The car at (x, z) in its own frame, c the test's line, the two points
 * (x, z each) beside it: the three figures' places. */
void race_licence_staff_places(float x, float z, float c, const float points[2][2], LicenceStaffPlace out[3]);
float race_ease_cubic(float t);
void race_lens_from_radians(float fov, float *focal, float *second);
void race_demo_cycle_end(DemoCycle *cycle, int ended);
/* 1 once when the demonstration must restart now */
int race_demo_cycle_step(DemoCycle *cycle);
/* The pregrid camera cue of the frames left: 5 ... 1. */
int32_t race_pregrid_cue(int32_t frames_left);
/* Patches an MDLS image in place to draw with palette variant v; 1, or 0
 * for anything that does not fit (the image may then be partly patched). */
int race_select_mdls_variant(uint8_t *image, size_t size, int32_t variant);

/* ------------------------------------------------------------------ */
/* The licence staff scene of an examination (the models register its
 * figures)                                                             */

typedef struct RaceLicenceScene RaceLicenceScene;
typedef struct RaceMotion RaceMotion;
typedef struct RacePitScene RacePitScene;

/* The licence package's figures and their motion: channels 0 to 2 the
 * master and the two staff, channel 3 the camera. Without a table (or a
 * member) nothing opens, and an examination runs without its scene. */
typedef struct RaceModelHooks {
    void *user;
    /* the motion and the staff figures of the package's bytes (copied):
     * null when either cannot be had; the GL context is current */
    RaceLicenceScene *(*licence_scene_open)(void *user, const uint8_t *package, uint64_t size);
    void (*licence_scene_free)(void *user, RaceLicenceScene *scene);
    /* a channel started at a named sequence, or moved on by dt s: 1 done */
    int (*licence_scene_start)(void *user, RaceLicenceScene *scene, int32_t channel, const char *sequence);
    int (*licence_scene_advance)(void *user, RaceLicenceScene *scene, int32_t channel, float dt);
    /* the three staff after the race view drew its frame, with its camera
     * (eye, basis rows right, up, back, focal values and near plane as the
     * view was given them); event: the player's car's guest word +8;
     * course: the loaded course file */
    void (*licence_scene_draw)(void *user, const RaceLicenceScene *scene, const float eye[3], const float basis[9],
                               const float lens[3], const LicenceStaffPlace staff[3], uint32_t event,
                               const uint8_t *course, size_t course_size, const CourseHit ground[3]);
    /* the scene's camera channel now: local eye, target, up and its full
     * field of view in radians; 0 without one */
    int (*licence_scene_camera)(void *user, const RaceLicenceScene *scene, float camera[9], float *fov);
    /* a course's camera motion block (copied; the licence start camera):
     * channel 3 started, moved on at a stage level, its camera as above */
    RaceMotion *(*motion_open_camera)(void *user, const uint8_t *block, uint64_t size);
    void (*motion_destroy)(void *user, RaceMotion *motion);
    int (*motion_start)(void *user, RaceMotion *motion, int32_t channel, const char *sequence);
    int (*motion_advance)(void *user, RaceMotion *motion, int32_t channel, float dt, int32_t level);
    int (*motion_camera)(void *user, const RaceMotion *motion, float camera[9], float *fov);
    /* the cinema's depth of field: `count` lens samples (x, y in the unit
     * disc, then two further values in [0, 1)), the same every time; one
     * sample's lens offset (m, along the camera's right and up rows) for a
     * focal length in mm, an F-number, the focus distance (m), the aspect
     * and focal y. 1 with them */
    int (*lens_samples)(void *user, float (*samples)[4], int32_t count);
    int (*lens_offset)(void *user, float focal_mm, float f_number, float focus, float aspect, float focal_y,
                       const float sample[4], float offset[2]);
    /* the pit crews of a pit package's bytes (copied; pit kind 1 or 2):
     * the crew motion and the crew figures, both or neither; the GL
     * context is current */
    RacePitScene *(*pit_scene_open)(void *user, const uint8_t *package, uint64_t size, int32_t pit_kind);
    void (*pit_scene_free)(void *user, RacePitScene *scene);
    /* the official cars' crews reset and set up at their boxes (cars:
     * guest addresses; infos: the view's car information, entries may be
     * null); seed: the race's pit random state; 1 done */
    int (*pit_scene_setup)(void *user, RacePitScene *scene, const uint32_t *cars, const struct Car4Header *const *infos,
                           int32_t count, int32_t *seed);
    /* car slot's crew record (the race view's car state of that slot), or null */
    void *(*pit_scene_crew)(void *user, RacePitScene *scene, int32_t slot);
    /* one 1/60 s step of every crew, its camera and its bystanders; into
     * sounds (cleared first) the crews' refuel flags joined and the cues
     * of car `followed` */
    void (*pit_scene_step)(void *user, RacePitScene *scene, const struct Car4Header *const *infos, int32_t followed,
                           int32_t *seed, RaceSoundEvents *sounds);
    /* the pit menu's work offered: members with nothing to do stand done */
    void (*pit_scene_prepare)(void *user, RacePitScene *scene, int tyres, int refuel);
    /* every car's bystanders, and the crew of car `shown` (-1 none), after
     * the race view drew its frame, with its camera as for the staff */
    void (*pit_scene_draw)(void *user, const RacePitScene *scene, const float eye[3], const float basis[9],
                           const float lens[3], int32_t shown, const uint8_t *course, size_t course_size);
    /* the pit camera of car slot's crew: a new shot's variant from the
     * race's camera seed, and the running shot's world eye, target and up
     * with its full field of view in radians (1 with a shot) */
    void (*pit_camera_pick)(void *user, RacePitScene *scene, int32_t slot, int32_t seed);
    int (*pit_camera)(void *user, const RacePitScene *scene, int32_t slot, float camera[9], float *fov);
} RaceModelHooks;

/* Copies the table; null restores the defaults. */
void race_set_model_hooks(const RaceModelHooks *hooks);

/* The number of places of the event's authored place set (0 when it has
 * none or its index is outside the course's sets) and their guest
 * address. */
uint32_t race_licence_place_count(const RaceContext *context, int32_t *count);
/* The staff stood beside the car at the scene's place, which is turned
 * by 3.14 and put on the ground (round toward zero). */
void race_place_licence_figures(RaceContext *context);
/* The scene's 1/60 s step: sequences, result, phase, fade, the staff
 * placed again and the car set down as the phase asks. */
void race_step_licence_scene(RaceContext *context);
/* The ground below a point of the car's course: 1 with its height (and,
 * with hit, the full ground record just above it), else 0. */
int race_ground_height(uint32_t car, const float point[3], float *height, CourseHit *hit);

/* The race cameras' smooth noise of x, zero on the whole numbers and
 * within -1 ... 1 (the chase camera's shake). */
float race_camera_noise(float x, uint32_t seed);

/* One split-battle player's camera: eye, basis rows right, up, back, the
 * focal values, the near plane, and whether it was ever worked out. */
typedef struct RaceSplitCamera {
    float eye[3];
    float basis[9];
    float focal_x, focal_y, near_plane;
    int32_t valid;
} RaceSplitCamera;
/* The split battle's camera of player 0 or 1 as last worked out (null
 * outside 0 ... 1 or without a context). */
const RaceSplitCamera *race_split_camera(const RaceContext *context, int32_t player);

/* The chase camera's orbit round the car with the right mouse button:
 * held, the angles in radians, the seconds left of the return and the
 * share of the angles applied. */
typedef struct RaceOrbit {
    int32_t held;
    float yaw, pitch;
    float timer;
    float weight;
} RaceOrbit;
/* A frame of the orbit: the button's state and the mouse's relative
 * motion since the last frame turn it while held (pitch kept within -12
 * ... 60 degrees); let go, it returns over 0.4 s. */
void race_orbit_follow(RaceOrbit *orbit, int held, int32_t dx, int32_t dy, float dt);
/* The orbit applied to a camera round the car at `car`: eye and basis
 * turned by the weighted yaw about the vertical, then by the weighted
 * pitch about the turned right row; the eye kept at least 2 m from the
 * car and 0.5 m above it. 0 when the orbit is at rest (nothing changed). */
int race_orbit_camera(const RaceOrbit *orbit, const float car[3], float eye[3], float basis[9]);

#endif
