/*
 * screens.h: the race screens played as ".strb" movies over a race: the
 * result screen (race, mission and licence variants), the pause menu with
 * the race colour correction, the race monitor, the pit menu, the photo
 * camera read-out, and the race time text they share; and the data-logger
 * graphs of the menus.
 *
 * A screen owns its movie and the race text table; the movie owns layout,
 * animation and focus, and calls the screen's commands by name. The race
 * session creates a screen, advances and draws it each frame, passes keys
 * (13 confirm, 27 cancel, 37 left, 38 up, 39 right, 40 down) and frees it.
 * Main thread only. Every operation accepts a null screen.
 */
#ifndef KIVO_PRESENT_SCREENS_SCREENS_H
#define KIVO_PRESENT_SCREENS_SCREENS_H

#include <stddef.h>
#include <stdint.h>

#include "menu/menu.h"
#include "race/race.h"

/* The convention's "no time" value, shown as a dashed placeholder. */
#define RACEUI_NO_TIME 359999999u

/* "h:mm'ss.ttt" with hours, else "m'ss.ttt"; the no-time value gives
 * two 0x7F, an apostrophe, two 0x7F, a full stop and three 0x7F (the race
 * font draws 0x7F as a dash). */
void raceui_format_race_time(uint32_t ms, char *out, size_t size);

/* A named sound the movie asks for: (owner, sound name). */
typedef void (*RaceScreenSoundFn)(void *owner, const char *name);

/* ------------------------------------------------------------------ */
/* Result screen                                                        */

#define RESULT_MAX_CARS RACE_RESULT_CARS

/* The finishing order the race session builds every frame (race.h). */
typedef ResultScreenInfo ResultStandings;

/* What the licence result's trophy hook gets: position, angles in degrees,
 * opacity, and the trophy kind 0, 1 or 2. */
typedef struct TrophyPose {
    float x, y, z;
    float angles[3];
    float opacity;
    int32_t kind;
} TrophyPose;

/* Ten channels {value, target, rate, bias}: 0-2 position, 3-5 angles,
 * 6-8 drive the angles' biases, 9 opacity. */
typedef struct TrophyChannel {
    float value, target, rate, bias;
} TrophyChannel;

typedef struct TrophyMotion {
    TrophyChannel channel[10];
} TrophyMotion;

/* A row's placeholder rectangle: (owner, car index, x, y, w, h, RGBA). */
typedef void (*ResultRowFn)(void *owner, int32_t car, float x, float y, float w, float h, const uint8_t *colour);
typedef void (*ResultScreenFn)(void *owner, float x, float y, float w, float h);
typedef void (*ResultTrophyFn)(void *owner, const TrophyPose *pose);

/* "/menu/common/result.strb" (race) or "/menu/US/result.strb" (mission:
 * stepped at 1/60 s, leaving allowed from the start). Null when the movie
 * cannot be opened. */
ResultScreen *raceui_result_create_race(DiscVolume *volume, ResultRowFn row, void *owner);
ResultScreen *raceui_result_create_mission(DiscVolume *volume, ResultRowFn row, void *owner);
/* "/menu/US/result_license.strb" for a licence test of `level` (above 0
 * passed with that trophy, 0 or below failed) and its time. */
ResultScreen *raceui_result_create_licence(DiscVolume *volume, int32_t level, uint32_t time_ms, const char *code,
                                           uint32_t reference_ms, void *owner);
void raceui_result_set_sound_hook(ResultScreen *screen, RaceScreenSoundFn hook);
void raceui_result_set_screen_hook(ResultScreen *screen, ResultScreenFn hook);
void raceui_result_set_trophy_hook(ResultScreen *screen, ResultTrophyFn hook);
void raceui_result_update(ResultScreen *screen, const ResultStandings *standings, double seconds);
void raceui_result_draw(ResultScreen *screen);
void raceui_result_key(ResultScreen *screen, int key);
/* The rising edge of the race session's confirm input. */
void raceui_result_confirm(ResultScreen *screen);
int raceui_result_exit_requested(const ResultScreen *screen);
int raceui_result_retry_chosen(const ResultScreen *screen);
/* With KIVO_RESULT_TRACE set, first prints the movie's row queries. */
void raceui_result_destroy(ResultScreen *screen);

void raceui_trophy_motion_init(TrophyMotion *motion, int32_t level);
void raceui_trophy_motion_step(TrophyMotion *motion, float dt);

/* The mission presentation state: 0 none, 1 board, 2 return, 3 stop. */
int32_t raceui_mission_state_step(int32_t state);
/* From the race's event queue (RaceEventList bytes, 2088 of them, or null). */
int32_t raceui_mission_state_from_events(const uint8_t *events, int32_t state);

/* ------------------------------------------------------------------ */
/* Pause screen                                                         */

enum {
    PAUSE_RESULT_NONE = 0,
    PAUSE_RESULT_RESUME = 3,
    PAUSE_RESULT_EXIT = 4,
    PAUSE_RESULT_RETRY = 5
};

/* "/menu/common/pause.strb"; null when it cannot be opened. */
PauseScreen *raceui_pause_create(DiscVolume *volume, int retry_enabled, int settings_enabled, int confirm_exit,
                                 RaceScreenSoundFn sound, void *owner);
/* One font per call; 1 once the fonts and the cursor are ready (and for null). */
int raceui_pause_preload(PauseScreen *screen);
/* Back to the first frame for the next pause; 0 when the movie cannot
 * restart (the caller then destroys the screen). */
int raceui_pause_reopen(PauseScreen *screen, RaceScreenSoundFn sound, void *owner);
void raceui_pause_advance(PauseScreen *screen, double seconds);
/* PAUSE_RESULT_*; resume for null. */
int32_t raceui_pause_result(const PauseScreen *screen);
void raceui_pause_draw(PauseScreen *screen);
void raceui_pause_key(PauseScreen *screen, int key);
/* The mouse on the 640 x 480 screen; button 1 clicks, 2 cancels. 1 when
 * it is over a button. */
int raceui_pause_pointer(PauseScreen *screen, int shown, float x, float y, int button);
void raceui_pause_destroy(PauseScreen *screen);

/* The race colour correction as four words (word 0 brightness); 0 and the
 * set remembered this run (zeros at first) when the option is unreadable. */
int raceui_load_color_correction(int32_t out[4]);
int raceui_load_color_correction_for(int replay, int32_t out[4]);

/* ------------------------------------------------------------------ */
/* Race monitor                                                         */

#define MONITOR_MAX_ENTRIES RACE_MONITOR_CARS

/* The standings in race order, built by the race session every frame
 * (race.h). */
typedef MonitorSnapshotEntry MonitorEntry;
typedef MonitorSnapshot MonitorStandings;

/* The owner's side: commands (4 pace 0..4, 5 overtake 0/1, 6 pit-in
 * 0/1), sounds (2 accepted, 3 refused, 6 overtake or pit-in toggled), and
 * the movie's placeholders by their dotted path. */
typedef struct RaceMonitorCallbacks {
    void (*command)(void *owner, int32_t code, int32_t value);
    void (*sound)(void *owner, int32_t code);
    void (*draw)(void *owner, const char *name, float x, float y, float w, float h, const uint8_t *colour);
    void *owner;
} RaceMonitorCallbacks;

/* Button bits of an update: pressed went down this frame, held are down. */
enum {
    MONITOR_PANEL = 0x1,
    MONITOR_SHOW = 0x2,
    MONITOR_PACE_DOWN = 0x4,
    MONITOR_PACE_UP = 0x8,
    MONITOR_PREVIOUS = 0x20,
    MONITOR_NEXT = 0x40,
    MONITOR_MODIFIER = 0x80,
    MONITOR_SPEED_DOWN = 0x100,
    MONITOR_SPEED_UP = 0x200,
    MONITOR_MAP = 0x400,
    MONITOR_CAMERA_DOWN = 0x1000,
    MONITOR_CAMERA_UP = 0x2000,
    MONITOR_HIDE = 0x8000,
    MONITOR_OVERTAKE = 0x10000,
    MONITOR_PIT_IN = 0x20000
};

/* "/menu/common/racemonitor.strb" for the car the player directs; null
 * when it cannot be opened. */
RaceMonitor *raceui_monitor_create(DiscVolume *volume, const RaceMonitorCallbacks *callbacks, int32_t followed);
void raceui_monitor_update(RaceMonitor *monitor, const MonitorStandings *snapshot, uint32_t pressed,
                           uint32_t held, double seconds);
void raceui_monitor_draw(RaceMonitor *monitor);
float raceui_monitor_alpha(const RaceMonitor *monitor);
/* 0 hidden, 1 full monitor (the race view is covered), 2 overlay panels. */
int32_t raceui_monitor_mode(const RaceMonitor *monitor);
/* The caption strip's text key; "" when none. */
const char *raceui_monitor_caption_key(const RaceMonitor *monitor);
int32_t raceui_monitor_selected_car(const RaceMonitor *monitor);
/* 1..3: the race session's frame time factor. */
int32_t raceui_monitor_speed_factor(const RaceMonitor *monitor);
/* 0..2; 2 selects the TV cameras. */
int32_t raceui_monitor_camera_mode(const RaceMonitor *monitor);
/* The car of a standings row, -1 outside the snapshot. */
int32_t raceui_monitor_bar_car(const RaceMonitor *monitor, int32_t row);
void raceui_monitor_destroy(RaceMonitor *monitor);

/* ------------------------------------------------------------------ */
/* Pit menu                                                             */

/* What the race session offers at a stop (race.h). Compounds are 0..12
 * in four classes (0..5, 6..10, 11, 12); 13 and above are no compound. */
typedef PitMenuParams PitRequest;

#define PIT_NO_CHANGE 255

/* The player's answer: compounds or PIT_NO_CHANGE, refuel 0/1, the driving
 * mode or PIT_NO_CHANGE when it was not offered. */
typedef struct PitChoice {
    int32_t front_compound;
    int32_t rear_compound;
    int32_t refuel;
    int32_t mode_choice;
} PitChoice;

/* No movie is opened until a stop begins; null only without memory. */
PitMenu *raceui_pitmenu_create(DiscVolume *volume, RaceScreenSoundFn sound, void *owner);
/* Opens "/menu/common/pitmenu.strb" for a stop; nothing while open. */
void raceui_pitmenu_open(PitMenu *menu, const PitRequest *request);
int raceui_pitmenu_is_open(const PitMenu *menu);
void raceui_pitmenu_key(PitMenu *menu, int key);
void raceui_pitmenu_advance(PitMenu *menu, double seconds);
void raceui_pitmenu_draw(PitMenu *menu);
/* 1 once after the movie exited, with the choice in *out (when given). */
int raceui_pitmenu_take_result(PitMenu *menu, PitChoice *out);
/* The car left its box: the menu closes, its movie stays loaded. */
void raceui_pitmenu_close(PitMenu *menu);
void raceui_pitmenu_destroy(PitMenu *menu);
/* The key's RaceDisplay text, else the key. */
const char *raceui_pitmenu_text(const PitMenu *menu, const char *key);

/* ------------------------------------------------------------------ */
/* Photo camera read-out                                                */

/* Photo Outing's shoot page over a replay: the movie asks for the
 * camera's read-outs by name and gets them from the live shot record. */
typedef struct RacePhotoScreen RacePhotoScreen;

enum { RACEUI_PHOTO_APERTURES = 17, RACEUI_PHOTO_SHUTTERS = 19 };

/* "/menu/common/racephoto.strb" over `shot` (kept, not owned), with the
 * F-numbers and the shutter codes copied (a negative code n is 1/(-n) s,
 * a positive one n/100 s, 0 one second). Null when the movie cannot be
 * opened. */
RacePhotoScreen *raceui_photo_create(DiscVolume *volume, const PhotoShot *shot,
                                     const float apertures[RACEUI_PHOTO_APERTURES],
                                     const int32_t shutter_codes[RACEUI_PHOTO_SHUTTERS]);
/* Takes the wide flag (the screen is narrower than 4:3), runs the movie
 * five times as fast as `seconds` and draws it. */
void raceui_photo_frame(RacePhotoScreen *screen, double seconds, int wide);
/* The movement cue the movie blinks: 2 roll, 0 pan, 1 climb, -1 none. */
void raceui_photo_set_blink(RacePhotoScreen *screen, int32_t value);
/* The movie's next focus query answers 1 once. */
void raceui_photo_trigger_focus(RacePhotoScreen *screen);
/* The viewfinder on the 640 x 480 screen (each output when given). */
void raceui_photo_view_rect(int portrait, int wide, float *x, float *y, float *width, float *height);
void raceui_photo_destroy(RacePhotoScreen *screen);

/* ------------------------------------------------------------------ */
/* Data-logger graphs                                                   */

/* The menus' data-logger page compares two recorded laps along the lap:
 * speed curves, accelerator and brake bands, the distance axis, and a
 * cursor in the middle of the view with the distance and both speeds.
 * The menu host keeps the view (menu.h's LoggerRecording) and draws it
 * through its own LoggerDrawOps. */
typedef LoggerRecording LoggerView;

/* RGBA8 of an RGB colour: each channel clamp(c x 255) truncated, alpha
 * clamp(a x b x 255). */
void logger_colour(const float rgb[3], float a, float b, uint8_t out[4]);
/* A cleared view in km/h and metres (metric) or mph and miles. */
void logger_view_init(LoggerView *view, int metric);
/* Fits the view to trace A (and B, or A again when null); without trace
 * A, or with a trace that has no samples or no spacing, the view is left
 * invalid: nothing drawn, speeds 0. */
void logger_view_setup(LoggerView *view, const LoggerTrace *a, const LoggerTrace *b, int compare, int32_t lap_time_a,
                       int32_t lap_time_b);
/* The whole panel at (x, y, w, h) in screen pixels. */
void logger_draw(LoggerView *view, float x, float y, float w, float h, float alpha, const LoggerDrawOps *ops);
/* Pointer moves: dx pans the cursor, dy scrolls, zx and zy zoom. */
void logger_view_drag(LoggerView *view, float dx, float dy, float zx, float zy);
/* km/h of trace 0 (A) or 1 (B) under the cursor; 0 when not valid. */
float logger_speed_at_cursor(const LoggerView *view, int32_t trace);
/* The visible section and the cursor in lap metres (each when given). */
void logger_view_span(const LoggerView *view, float *start, float *end, float *cursor);

/* ------------------------------------------------------------------ */
/* Registration                                                         */

/* The race session's race-screen members of its presentation table. */
void screens_fill_race_present_hooks(RacePresentHooks *hooks);
/* The menus' logger-graph table. */
void screens_fill_menu_present_hooks(MenuPresentHooks *hooks);

#endif
