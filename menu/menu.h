/*
 * menu.h: the menu host. Every menu project the main loop opens becomes
 * one MenuHost: the project's widget pages, one script machine into which
 * the project's compiled script was run, the script environment the
 * game's scripts expect, the page stack, the frame update with its fixed
 * widget steps and 60 Hz ticks, and the hooks through which scripts reach
 * engine services that live outside the host.
 *
 * Subsystems above the host (game state, race session, renderer,
 * showroom, audio, front end) are reached through one hook table each;
 * the process entry registers a table once its owner exists, and every
 * missing member gives the nothing-answer written beside it.
 *
 * Main thread only. Hosts are re-entered while a script waits inside a
 * native (the wait hook runs whole frames); the host counts such nesting
 * instead of locking.
 */
#ifndef KIVO_MENU_H
#define KIVO_MENU_H

#include <stddef.h>
#include <stdint.h>

#include "adhoc/adhoc.h"
#include "disc/data/disc_data.h"
#include "disc/fs/disc_fs.h"
#include "platform/app/app_loop.h"
#include "platform/app/config/app_settings.h"
#include "ui/ui.h"

typedef struct MenuHost MenuHost;
typedef struct MenuSound MenuSound;         /* the audio subsystem's menu sound bank */
typedef struct ProfileScreen ProfileScreen; /* the game state's Save Games screen */
/* The placement a Photo Outing scene carries in its course file (the
 * CRPM block), read by Photo Outing. */
typedef struct PhotoScene {
    const uint8_t *block;    /* block start in the loaded course file; not owned */
    uint64_t block_bytes;    /* from the block start to the end of the file */
    uint32_t area_count;     /* 64-byte area records */
    uint32_t area_offset;    /* from the block start */
    uint32_t polygon_count;  /* 16-byte polygon entries */
    uint32_t polygon_offset; /* from the block start */
    float min_x, min_z, max_x, max_z; /* camera and car stay inside */
    float default_camera[3];          /* x, 0, z */
    float default_car[3];             /* x, 0, z */
    float default_car_angle;          /* degrees */
    float map_width, map_depth;       /* 500 when the block gives 1 or less */
    float map_extent;                 /* the smaller; the scripts may replace it */
} PhotoScene;

/* The camera's pan rail along a scene area's outline. */
typedef struct PhotoRail {
    int32_t mode; /* 0 free, 1 on an edge, 2 at a corner */
    float point[2]; /* x, z */
    int32_t on_edge;
    int32_t contour;       /* -1 none */
    int32_t edge_vertex;   /* -1 none */
    int32_t corner_vertex; /* -1 none */
    int32_t spare;
    float angle; /* degrees */
} PhotoRail;

/* Photo Outing's 352-byte shot record, kept by the host that shows the
 * shooting project; the photo scripts read and write it through the photo
 * widgets' attributes. World metres with y up, angles in degrees. */
typedef struct PhotoShot {
    PhotoScene scene; /* zero in replay and film shots */
    float camera[3];
    float car[3]; /* the car (scene shots) or the player's car (replays) */
    float yaw, pitch, roll;
    float car_angle;
    float focal;       /* mm for a 24 mm high frame; `view_angle` */
    float aperture;    /* 1..16 into the F-numbers, kept as a float */
    float wheel_angle; /* the car's front wheels (scene shots) */
    float lightness;   /* the scripts' own value; 10 in new shots */
    float brightness;  /* eighths of a stop */
    float contrast;    /* 0 neutral */
    int32_t white_balance; /* -6..4 */
    int32_t portrait;      /* the camera stands upright */
    int32_t active;        /* the shot is valid */
    int32_t replay;        /* replay and film shots */
    int32_t focus_request; /* the live view measures the focus again */
    int32_t can_shoot;     /* the scripts' flag */
    int32_t area;          /* the scene area the camera is in, -1 none */
    PhotoRail rail;
    int32_t preset_index, preset_count; /* among the replay presets */
    int32_t manual_focus;
    int32_t exposure_index; /* 0..20 */
    int32_t wb_index;       /* 0..10 */
    float wb_kelvin;
    float focus_distance; /* 0 or less: not measured */
    float car_distance;   /* camera to car when the shot was made */
    float min_fov, max_fov; /* zoom limits; max_fov 0 or less counts as 83.2 */
    float pitch_min, pitch_max;   /* replay shots */
    float height_min, height_max; /* replay shots */
    int32_t shutter_index; /* 0..18 */
    int32_t look_ramp;     /* 0..22 */
    int32_t photo_width, photo_height; /* the rendered photo; 0 while none */
    int32_t save_request; /* the photograph face saves after drawing */
    float image_scale;    /* on the preview page */
    float ofs_x, ofs_y;   /* 1/960 of the face height */
    char operate_mode[24];
    char colour_filter[24];
} PhotoShot;
static_assert(sizeof(PhotoScene) == 88 || sizeof(void *) != 8, "the scene head is 88 bytes");
static_assert(sizeof(PhotoShot) == 352 || sizeof(void *) != 8, "the shot record is 352 bytes");
static_assert(offsetof(PhotoShot, rail) == 180 || sizeof(void *) != 8, "the rail follows the flags");
static_assert(offsetof(PhotoShot, colour_filter) == 328 || sizeof(void *) != 8, "the texts end the record");

/* ------------------------------------------------------------------ */
/* Projects                                                             */

enum { MENU_PROJECT_COUNT = 22, MENU_PROJECT_SAVE = 7 };

/* The project table's name of an index ("save" for 7), null outside 0..21. */
const char *menu_project_name(int32_t index);
/* 1 for the nine quick-race selectors (8, 9, 10, 11, 13, 15, 18, 19, 20). */
int menu_is_quick_selector(int32_t index);

/* Navigation inputs (6 and 8 act as cancel, 7 as activate). */
enum {
    MENU_INPUT_UP = 0,
    MENU_INPUT_DOWN = 1,
    MENU_INPUT_LEFT = 2,
    MENU_INPUT_RIGHT = 3,
    MENU_INPUT_ACTIVATE = 4,
    MENU_INPUT_CANCEL = 5,
};
typedef int32_t MenuInput;

/* ------------------------------------------------------------------ */
/* Life cycle                                                           */

typedef void (*MenuPumpFn)(void *user);

/* The host of project `name`, or null with the toolkit's text in `error`
 * when the layout cannot be loaded. `pump` (may be null) runs during the
 * long steps and every 1,024 script instructions so that a loading screen
 * keeps moving. A missing or failing project script still gives a host
 * ("screens only"). */
MenuHost *menu_open_project(DiscVolume *disc, const char *name, char *error, size_t error_size, MenuPumpFn pump,
                            void *pump_user);
MenuHost *menu_open_project_plain(DiscVolume *disc, const char *name, char *error, size_t error_size);
/* A project of the table with every hook the host installs; prints
 * "project %s: %s" on failure. */
MenuHost *menu_open_project_by_index(DiscVolume *disc, int32_t index);
/* Null is accepted. */
void menu_close(MenuHost *host);

/* What the main loop lends the menus: its front-end state (null: an empty
 * record of the menus' own) and the pump of slow loads (null: none). */
void menu_set_front_state(MainMenuFrontState *state);
void menu_set_loading_pump(MenuPumpFn pump, void *user);
/* The host's place in start-up: registers its table with the platform
 * layer and takes the main loop's front-end state and loading pump.
 * Called once by the process entry. */
void menu_register_app_hooks(void);

UiProject *menu_get_ui_project(MenuHost *host);
AdhocContext *menu_get_script_machine(MenuHost *host);
const char *menu_get_project_name(const MenuHost *host);
int32_t menu_get_current_page(const MenuHost *host);
int32_t menu_get_page_at(const MenuHost *host, int32_t position);
int32_t menu_get_page_depth(const MenuHost *host);
const char *menu_get_current_page_name(const MenuHost *host);

/* ------------------------------------------------------------------ */
/* Engine services installed per host (each setter ignores a null host) */

typedef void (*MenuWaitHook)(MenuHost *host, float seconds, void *user);
typedef int (*MenuDialogHook)(MenuHost *host, const char *title, const char *message, int32_t kind,
                              const char *label1, const char *label2);
/* kind 0 hide, 1 show, 2 value; the value runs from 0 to 1 */
typedef void (*MenuProgressHook)(MenuHost *host, int32_t kind, const char *text, int32_t button, float value);
typedef int (*MenuSaveHook)(MenuHost *host);
typedef int (*MenuProfileLoadHook)(MenuHost *host, int32_t slot);
typedef int (*MenuProfileOperationHook)(MenuHost *host, int32_t operation, int32_t slot, const char *text);
typedef int (*MenuEventLoopHook)(MenuHost *host);
typedef int (*MenuShowroomWaitHook)(MenuHost *host, UiWidget *car_face);
typedef int (*MenuCarRatingHook)(void *evaluator, const uint64_t *codes, int32_t count, float *out_ratings);
typedef int (*MenuChooseProfileHook)(MenuHost *host);
typedef void (*MenuMusicRequestHook)(MenuHost *host);
typedef void (*MenuMusicVolumeHook)(float seconds);

void menu_set_wait_hook(MenuHost *host, MenuWaitHook hook, void *user);
void menu_set_music_request_hook(MenuHost *host, MenuMusicRequestHook hook, void *user);
void menu_set_music_volume_hook(MenuHost *host, MenuMusicVolumeHook hook);
void menu_set_dialog_hook(MenuHost *host, MenuDialogHook hook);
void menu_set_progress_hook(MenuHost *host, MenuProgressHook hook);
void menu_set_save_hook(MenuHost *host, MenuSaveHook hook);
void menu_set_profile_load_hook(MenuHost *host, MenuProfileLoadHook hook);
void menu_set_profile_operation_hook(MenuHost *host, MenuProfileOperationHook hook);
void menu_set_event_loop_hook(MenuHost *host, MenuEventLoopHook hook, void *user);
void menu_set_showroom_wait_hook(MenuHost *host, MenuShowroomWaitHook hook, uint64_t value);
void menu_set_car_rating_hook(MenuHost *host, MenuCarRatingHook hook, void *evaluator);
void menu_set_choose_profile_hook(MenuHost *host, MenuChooseProfileHook hook);

/* The favourites-changed notifier: marks the loaded profile as changed;
 * nothing without a loaded profile. */
void menu_mark_profile_changed(void);

/* ------------------------------------------------------------------ */
/* Page stack (up to 32 pages, the top one current)                     */

enum { MENU_PAGE_STACK_MAX = 32 };

/* Enters a page; other pages on the stack are finalized first. */
void menu_start_page(MenuHost *host, int32_t page);
/* Auto-save when marked, then the pending page operations. */
void menu_apply_pending(MenuHost *host);
int menu_enter_start_page(MenuHost *host);
void menu_request_start_page(MenuHost *host, int32_t page);
/* The entry transition of a project that routing enters. */
void menu_begin_first_page(MenuHost *host);
/* 0.5 to 1.0 s in steps of 1/60 s, from the host's own generator. */
float menu_random_page_delay(MenuHost *host);

/* A route ("project" or "project:RootName", under 64 characters) for the
 * main loop to take after the frame; a later request replaces an earlier
 * one, a longer text is ignored. */
void menu_request_route(MenuHost *host, const char *text);
/* 1 with the pending route (cut to size - 1), which is then cleared. */
int menu_take_route(MenuHost *host, char *buffer, size_t size);

/* Routing reads the main loop's career race record (platform/app). */
typedef CareerRaceRecord MenuCareerRaceState;
/* The record routing reads; the main loop's, or an empty one of the
 * menus' own (no career race, no licence visit). */
void menu_set_career_race_state(MenuCareerRaceState *state);
MenuCareerRaceState *menu_career_race_state(void);

/* Carries out a route the main loop took: `hosts` are the 22 project
 * slots, `current` and `current_index` the current host and its index;
 * the text is cut at its ':'. 1 when the target became current. With
 * KIVO_MENU_TRACE set, prints "project route: <from> -> <to>". */
int menu_route_project(DiscVolume *disc, MenuHost *hosts[MENU_PROJECT_COUNT], MenuHost **current,
                       int32_t *current_index, char *route);
/* 1 when the player chose OK (the host's dialog, else the platform's
 * confirmation). */
int menu_confirm(MenuHost *host, const char *title, const char *message);

/* ------------------------------------------------------------------ */
/* Flow: what the scripts ask the main loop to do next. Every function
 * takes a null host and then answers 0 or does nothing.               */

/* 1 "freerun", 2 "practice", 3 "photo_drive", 4 "machinetest", else 0
 * (`main.game.next_sequence`). */
int menu_is_drive_sequence(MenuHost *host);
int menu_is_license_sequence(MenuHost *host);
int menu_is_mission_sequence(MenuHost *host);
int menu_is_split_battle_sequence(MenuHost *host);
int menu_is_time_trial_sequence(MenuHost *host);
/* The race code (32 bytes) of a known licence test. */
int menu_get_license_request(MenuHost *host, char out_code[32]);
/* The race code (32 bytes) of a mission: "l0m" and four digits. */
int menu_get_mission_request(MenuHost *host, char out_code[32]);

/* A career event: its race label, the riding car's record and 1 for a
 * championship round. */
typedef struct MenuCareerEvent {
    char label[32];
    FullCarRecord car;
    int32_t championship;
} MenuCareerEvent;
/* 1 with the record; 0 with it zeroed and "cannot read career event
 * request: <reason>" in `error`. */
int menu_read_career_event(MenuHost *host, MenuCareerEvent *out, char *error, size_t error_size);
/* The RACE row labelled "photo_drive" for that sequence only. */
int menu_get_drive_request(MenuHost *host, uint8_t out_row[DB_RACE_ROW_SIZE]);

/* What a console media import copied (the game state's counts). */
typedef struct MenuImportCounts {
    int32_t folders, photos, films, replays, skipped;
} MenuImportCounts;

/* What the album shows of a console film: its course and the player's
 * car code (NUL-terminated) and its picture size. */
enum { MENU_FILM_COURSE_BYTES = 128, MENU_FILM_CAR_BYTES = 96 };
typedef struct MenuFilmInfo {
    char course[MENU_FILM_COURSE_BYTES];
    char car[MENU_FILM_CAR_BYTES];
    uint32_t width, height;
} MenuFilmInfo;

/* The race set-up the open menus hold. A NULL host gives the first
 * answer named. */
enum { MENU_CAR_CODE_SIZE = 96 };
/* (0) 1 with the career drive's course, riding car, colour, record and
 * the laps of its race (0 without one) */
int menu_get_race_setup(MenuHost *host, char course[32], char car[96], int32_t *color, FullCarRecord *record,
                        int32_t *laps);
/* (0) 1 with the career date: year, month, day */
int menu_get_today(MenuHost *host, int32_t out[3]);
/* ("") the garage's riding car code; (0) its colour index */
const char *menu_get_garage_car_code(MenuHost *host);
int32_t menu_get_garage_car_color(MenuHost *host);
/* (0) 1 after reading the riding car's whole record */
int menu_read_riding_car(MenuHost *host, FullCarRecord *out);
/* (NULL) the chosen car of player 0 or 1: its garage car's code, else the
 * arcade car code, else "" */
const char *menu_get_riding_car_code(MenuHost *host, int32_t player);
/* (-1) 1: a garage car, record and its setup's colour; 0: an arcade car by
 * code only (colour from the game); -1: none */
int menu_get_riding_car(MenuHost *host, int32_t player, FullCarRecord *out, int32_t *color);
/* (0) the opponents the scripts fixed (slots 1 to `overwrite_enemy_num`,
 * at most five), up to `capacity` */
int menu_get_enemy_override(MenuHost *host, char (*codes)[MENU_CAR_CODE_SIZE], int32_t *colors, int32_t capacity);
/* (0) 1 with a colour variation's main colour, paint type (1 or 2) and
 * flagged chip colours */
int menu_get_car_color_variation(MenuHost *host, const char *car, int32_t index, uint8_t main[3],
                                 uint8_t chips[4][3], int32_t *chip_count, int32_t *paint_type);
/* (NULL) the car's display name */
const char *menu_get_car_name(MenuHost *host, const char *label);
/* (NULL) the project's CarRoot.current_car and CourseRoot.current_crs */
const char *menu_get_current_car(MenuHost *host);
const char *menu_get_current_course(MenuHost *host);
/* (0) 1 with the riding car's wheel and wing labels (both "" for an
 * arcade car) */
int menu_get_photo_car(MenuHost *host, char wheel[32], char wing[32]);
/* the Photo Outing picture saver the photo natives call */
void menu_set_photo_hook(MenuHost *host, int (*hook)(void *user), void *user);
/* (NULL) the host's Photo Outing shot record */
PhotoShot *menu_get_photo_scene(MenuHost *host);
/* (0) 1 with `main.game`'s Photo Outing course ("ss_..."), car (the
 * riding car's when no arcade car is set) and colour; nothing written on 0 */
int menu_get_photo_course(MenuHost *host, char course[32], char car[96], int32_t *colour);
/* `main.game`'s course_code, car_code and color_index */
void menu_set_course_car(MenuHost *host, const char *course, const char *car, int32_t colour);
/* The scene's default shot into the host's record, then "ShootRoot" made
 * ready to start afresh: 1, or 0 with a message when there is no placement. */
int menu_place_photo_scene(MenuHost *host, const PhotoScene *scene);
/* adds "code" (new) or "code:mileage" (used) to the garage and rides it */
void menu_add_garage_car(MenuHost *host, const char *spec);
void menu_add_money(MenuHost *host, int32_t amount);
/* ("") the page's focus widget name, else its label */
const char *menu_get_page_title(MenuHost *host, int32_t page);
/* a property of the widget's object as text ("" for none); NULL without
 * a buffer */
const char *menu_get_widget_text(MenuHost *host, UiWidget *widget, const char *property, char *buffer, size_t size);
/* (0) the console media import on the host's disc */
int menu_import_media(MenuHost *host, const char *path, MenuImportCounts *out);

void menu_request_mission(MenuHost *host, const char *race_code);
/* 1 once after a race sequence was asked for; in the arcade project
 * (but a split battle) the options file and the save game are written
 * first. */
int menu_take_sequence_start(MenuHost *host);
void menu_clear_sequence(MenuHost *host, const char *project);
/* After a race or licence test back into the career menus. */
void menu_return_to_menu(MenuHost *host, const char *race_code);
/* The root page (or lab mode) the project is to open with; the page
 * stack is emptied and the project's onLoad runs again. 0 after a script
 * error. */
int menu_set_return_page(MenuHost *host, const char *name);
int menu_is_replay_theater_return(MenuHost *host);
void menu_set_labo_return_project(const char *project);
const char *menu_get_labo_return_project(void);
int menu_enter_settings(MenuHost *host);
int menu_leave_settings(MenuHost *host);
/* The flow members carried from `other` (the host being left). */
void menu_copy_race_route(MenuHost *host, MenuHost *other);
void menu_copy_option_route(MenuHost *host, MenuHost *other);
void menu_copy_slide_route(MenuHost *host, MenuHost *other);

/* Mailboxes: 1 with the request, which is cleared; 0 without one. */
int menu_take_quit_request(MenuHost *host);
int menu_take_profile_select_request(MenuHost *host);
int menu_take_new_career_request(MenuHost *host);
int menu_take_return_page(MenuHost *host, char *buffer, size_t size);
int menu_take_demo_replay(char *buffer, size_t size);
/* The project index a data-logger visit returns to, then -1; -1 when
 * none. */
int32_t menu_take_return_project(void);
void menu_set_return_project(int32_t index);
int menu_take_bestlap_request(char *buffer, size_t size);
int menu_take_bestlap_entry(char *buffer, size_t size);
void menu_reset_bestlap_list(void);
/* The film the album's "load" chose, as "<save folder>/films/<name>",
 * once the scripts set main.game.menu_result to "develop" and a route;
 * the film, the route and menu_result are then cleared. 0 changes
 * nothing, also when the path does not fit. */
int menu_take_film_request(MenuHost *host, char *buffer, size_t size);

/* Career state on the game object */

/* The game object refreshed from the save game and given the career
 * natives of the project. */
void menu_bind_career_natives(MenuHost *host);
/* The game's menu stack: the top name (null: none), a push, a pop. */
const char *menu_stack_top(MenuHost *host);
void menu_stack_push(MenuHost *host, const char *name);
void menu_stack_pop(MenuHost *host);
/* Each comma-separated name through the game object's menuPush. */
void menu_push_menu_text(MenuHost *host, const char *text);
double menu_get_game_number(MenuHost *host, const char *key, double fallback);
const char *menu_get_game_string(MenuHost *host, const char *key);
/* null sets nil */
void menu_set_game_string(MenuHost *host, const char *key, const char *value);
/* A fresh arcade host takes over the game state of the quick-race host
 * it replaces; the page to start there, or -1 when it failed. */
int32_t menu_take_over_game(MenuHost *host, MenuHost *other);
int32_t menu_arcade_return_page(MenuHost *host);

/* Menu commands ("COMMAND_START" and the like, at most 31 characters)
 * for the main loop. */
void menu_post_command(MenuHost *host, const char *command);
int menu_take_command(MenuHost *host, char *buffer, size_t size);
int menu_has_command(MenuHost *host);

/* ------------------------------------------------------------------ */
/* Frame update                                                         */

/* Per frame: widget steps of 1/60 s (at most 0.1 s a frame) and 60 Hz
 * ticks (at most 0.25 s a frame). */
void menu_advance(MenuHost *host, double seconds);
/* Widget steps without ticks (waits and dialogs keep pages moving). */
void menu_update(MenuHost *host, float seconds);
void menu_step(MenuHost *host, float seconds);
/* One 60 Hz tick of the scripts; the host must not be null. */
void menu_tick(MenuHost *host);
/* Held buttons of this frame: 1 up, 2 down, 4 left, 8 right, 256 LB,
 * 2048 RB; a direction newly held starts its key repeat. */
void menu_set_held_directions(MenuHost *host, uint32_t bits);
/* One navigation input (codes 0 to 8). */
void menu_input(MenuHost *host, MenuInput input);
/* One keyboard key for the scripts, as its X11 keysym; release 1 for a
 * key going up. */
void menu_key_event(MenuHost *host, int32_t keysym, int32_t release);
/* One mouse event on the 640 x 480 virtual screen. Button codes: 0 motion,
 * 1 left release, 2 right release, 3 left press, 4 motion with the left
 * button held; wheel steps (0 none). 1 when the menu used the event. */
int menu_pointer_input(MenuHost *host, int32_t has_pointer, float x, float y, int32_t button, int32_t wheel);
/* Moves the current page's focus (null: none). */
void menu_set_focus(MenuHost *host, UiWidget *widget);
/* Focuses the widget of that name on the current page and activates it;
 * 0 when there is none. */
int menu_activate_widget(MenuHost *host, const char *name);
/* Tells the current page that its movie has finished; 1 when a movie face
 * took the notification. */
int menu_activate_focus(MenuHost *host);

/* ------------------------------------------------------------------ */
/* Script objects                                                       */

/* While set, every car with a key counts as available (the catalogue is
 * shown without the save's unlocks). */
void menu_set_catalog_preview(MenuHost *host, int flag);

/* `main.game`, or null. */
AdhocObject *menu_game_object(MenuHost *host);
/* The widget's one script object (type "widget"), made on first use. */
AdhocObject *menu_widget_object(MenuHost *host, UiWidget *widget);
/* The widget behind a script value, or null when it is no widget object. */
UiWidget *menu_widget_of(const AdhocValue *value);
/* Stores a native bound to the widget's object as member `name`. */
void menu_bind_native(MenuHost *host, UiWidget *widget, const char *name, AdhocNativeFn callback, void *data);

/* A script number truncated toward zero into 32 bits: NaN gives 0, values
 * beyond the range give its ends. */
int32_t menu_number_to_int(double value);
/* the same over 64 bits */
int64_t menu_number_to_int64(double value);
/* A script number as a float: beyond the float range, an infinity. */
float menu_number_to_float(double value);
/* A string parsed from its leading decimal digits, a number truncated, 0
 * for anything else. */
int32_t menu_value_to_int(const AdhocValue *value);
AdhocObject *menu_new_member_object(AdhocContext *ctx, AdhocObject *parent, const char *name);
/* The member object of that name, made when absent. */
AdhocObject *menu_member_object(AdhocContext *ctx, AdhocObject *object, const char *name);

/* ------------------------------------------------------------------ */
/* Game options                                                         */

/* Once at start-up: the game options file (null or "": none is read or
 * written); clears the attract demo's state. */
void menu_load_game_options(const char *path);
/* `main.game.option` into the saved table and the file; a failed write
 * reports "failed to save game option preferences" to the host's error
 * sink. */
void menu_save_game_options(MenuHost *host);
/* The saved table into `main.game.option`. */
void menu_apply_game_options(MenuHost *host);
/* With a host `main.game.option.<key>` (the default when absent or nil;
 * a string only for the string getter); without one the saved table,
 * then (numbers only) the loaded profile's options. */
double menu_get_option_number(MenuHost *host, const char *key, double fallback);
const char *menu_get_option_string(MenuHost *host, const char *key, const char *fallback);
/* The race's manual-gearbox flag: 1 when `automatic_gear` is 0. */
int menu_get_automatic_gear(MenuHost *host);
/* The race display items: 1 replay display, 2 map, 4 steering, 8 meter,
 * 16 time, 32 lap, 64 position, 128 car name, 256 suggested gear, 512 g
 * meter, 1024 the alternative layout. */
int menu_get_race_display_flags(MenuHost *host);
/* After every recorded race result and at project changes: the host's
 * options saved or refreshed from the profile, `main.game` copied into
 * the save game. Null does nothing. */
void menu_sync_options(MenuHost *host);
/* The options page's controller rows: hidden ports' rows taken out and
 * the row labels renamed while the options-layout flag is on. */
void menu_update_option_rows(MenuHost *host, UiWidget *root);
void menu_arrange_controller_rows(UiWidget *container);

/* ------------------------------------------------------------------ */
/* Page drawing                                                         */

/* The current page with the page beneath a popup or dialog, and the
 * progress dialog over everything; both counters (images drawn and still
 * loading) may be null. */
void menu_draw(MenuHost *host, int32_t *drawn, int32_t *not_yet_drawn);
/* The career top page's model strip scrolls while the pointer rests near
 * its edges; once per frame with dt capped at 1/30 s. */
void menu_update_top_models(MenuHost *host, int pointer_allowed, float dt);
/* The two widget dumps of the automated menu checks (standard output). */
void menu_trace_widgets(UiWidget *widget);
void menu_trace_tree(UiWidget *widget, int32_t depth);

/* The ModelFace hooks installed on every host's project. */
void *menu_icon_load(const uint8_t *bytes, uint64_t size);
void menu_icon_draw(void *icon, const UiLayoutNode *node, const float rotate[3], float x, float y, float w, float h,
                    const UiImage *target);
void menu_icon_free(void *icon);

/* ------------------------------------------------------------------ */
/* Front-end hooks                                                      */

/* Runs whole engine frames until `seconds` have passed on one schedule
 * carried from wait to wait; never returns while a loading fade has not
 * yet covered the screen; a quit request ends it. */
void menu_wait(MenuHost *host, float seconds, void *user);
/* 1 once the main showroom shows the face's car; 0 after 30 s, on quit,
 * when the car failed or without a showroom. */
int menu_wait_showroom_car(MenuHost *host, UiWidget *car_face);
int menu_rate_cars(void *evaluator, const uint64_t *codes, int32_t count, float *out_ratings);
/* CarFace hooks (user: the host) and the scene-view hook (user ignored). */
void menu_draw_split_preview(void *host, UiWidget *widget, float x, float y, float w, float h, float opacity);
void menu_draw_arcade_split_preview(void *host, UiWidget *widget, float x, float y, float w, float h,
                                    float opacity);
int menu_draw_race_backdrop(void *user, float x, float y, float w, float h, float alpha);
/* The nearest MovieFace with a movie on the pages beneath plays behind
 * the current page. */
void menu_play_background_movie(MenuHost *host, UiMovieHook hook, void *movie_state);
/* The data-logger hooks of the main loop (the pointers are ignored). */
int menu_logger_begin(void *ignored);
void menu_logger_finish(void *ignored, int ok);
int menu_logger_step(void *ignored, float *progress);
/* The progress callback of player packages: one 1/60 s wait. */
void menu_package_progress(MenuHost *host);
/* 1 when the current page is `root_name`, or a popup or dialog sits
 * directly on a page of that name. */
int menu_is_page_showing(MenuHost *host, const char *root_name);
/* A menu sound cue by name, as a script's `main.sound.play` would. */
void menu_play_sound(MenuHost *host, const char *name);
void menu_set_options_layout_flag(int flag);
int menu_get_options_layout_flag(void);

/* The clock of waits, dialogs and the loading fade: plat_now_ns and
 * plat_sleep_ms unless replaced (tests run frames on a clock of their
 * own). The setter copies; null restores the platform clock. */
typedef struct MenuClockHooks {
    void *user;
    uint64_t (*now_ns)(void *user);
    void (*sleep_ms)(void *user, uint32_t milliseconds);
} MenuClockHooks;
void menu_set_clock_hooks(const MenuClockHooks *hooks);

/* ------------------------------------------------------------------ */
/* Modal dialogs                                                        */

/* The shared "ConfirmDialog" page over the current page: 1 yes or OK, 0
 * no or cancel (also on quit), -1 when no dialog can be shown. Kinds: 0
 * notice, 1 and 4 question (Yes first), 2 caution notice, 3 question (No
 * first). */
/* One profile load (slot above 0) or save (slot 0) on the boot project's
 * loading page with the storage indicator; 1/0. */
int menu_open_profile_load_screen(DiscVolume *disc, int32_t slot);
int menu_show_dialog(MenuHost *host, const char *title, const char *message, int32_t kind, const char *label1,
                     const char *label2);
/* One frame of a script's modal event loop; 0 once the program is asked
 * to quit. */
int menu_event_loop_step(MenuHost *host);
/* kind 1 shows the progress dialog, 0 hides it, anything else sets the
 * bar (0..1; negative values ignored). */
void menu_progress_dialog(MenuHost *host, int32_t kind, const char *message, int32_t button, float value);

/* ------------------------------------------------------------------ */
/* Loading fade: one for the whole program, main thread only            */

/* Once at start-up: the two loading pictures of the disc and the loading
 * mark inside the game image at `image_path`. */
void loading_fade_load_pictures(DiscVolume *disc, const char *image_path);
/* 0 or 1 forces that picture for every later fade; anything else
 * restores the automatic choice. */
void loading_fade_set_picture(int32_t index);
void loading_fade_begin(void);
void loading_fade_end(void);
/* 0 idle, 1 fading in or covering, 2 fading out. */
int loading_fade_state(void);
int loading_fade_is_covered(void);
int loading_fade_is_leaving(void);
/* Steps and draws the fade; once per frame while the state is not 0. */
void loading_fade_draw(void);
void loading_fade_free(void);

/* ------------------------------------------------------------------ */
/* Music and PCM stream requests of the scripts                         */

/* Posts a page music name (shorter than 64 characters of letters, digits
 * and '_', stored lower-cased; "" stops the page music); "keep", null and
 * other names change nothing. */
void menu_request_music(MenuHost *host, const char *name);
void menu_set_page_music(MenuHost *host, const char *name);
/* The name last posted, null before any. */
const char *menu_get_music_request(MenuHost *host);
/* The requested PCM group (null while none was requested or for a null
 * host; "" after a stop) and its volume 0..128. */
const char *menu_get_pcm_stream(MenuHost *host, int32_t *out_volume);
/* -1, 1, 0 for a null host */
void menu_get_pcm_stream_params(MenuHost *host, int32_t *out_sequence, int32_t *out_loop, int32_t *out_generation);
int menu_is_pcm_stream_paused(MenuHost *host);
/* The answer of the scripts' isPlayingStream. */
void menu_set_pcm_stream_playing(MenuHost *host, int playing);

/* ------------------------------------------------------------------ */
/* Menu music: one program-wide record, made at start-up (its slot 0 is
 * "map" at volume 120, prepared at once) and given to the menus with
 * menu_set_menu_music; main thread unless said otherwise.             */

typedef struct MenuMusic MenuMusic;

/* tempo 0.5..1.5; the PCM stream player may be null */
MenuMusic *menu_music_create(const char *image_path, double tempo, MusicPlayer *pcm_player);
/* Stops the output and the preparation threads, frees the slots. */
void menu_music_destroy(MenuMusic *music);
void menu_set_menu_music(MenuMusic *music);
MenuMusic *menu_get_menu_music(void);
/* What the main loop sets: the host whose requests are followed (each
 * frame), music output allowed (once) and enabled (each frame). */
void menu_music_set_owner(MenuHost *host);
void menu_music_set_output_allowed(int allowed);
void menu_music_set_enabled(int enabled);
/* Forgets the page music followed so far (a change of project). */
void menu_music_clear_request(void);
/* 1 once slot 0's first sequence can play (or never will). */
int menu_music_ready(void);
/* The host's music-request and music-volume hooks. */
void menu_prepare_page_music(MenuHost *host);
void menu_fade_music_hook(float seconds);
/* Once per frame: what plays; the wait hook's audio step also serves
 * the PCM stream request. */
void menu_update_music(MenuHost *host);
void menu_update_audio(MenuHost *host);
/* The main loop's audio step: the same steps under its own conditions.
 * The stream request reaches the PCM player only while `stream_allowed`
 * and the jukebox is elsewhere; otherwise the player stops and the
 * scripts hear that the stream does not play. */
void menu_update_loop_audio(MenuHost *host, int stream_allowed);
/* The music source of a slot; runs on the audio feeder thread. */
void menu_music_mix(int16_t *out, int32_t frames, void *slot);

/* ------------------------------------------------------------------ */
/* Menu movies: one program-wide record on the disc's second layer     */

typedef struct MenuMovieState MenuMovieState;
typedef struct MoviePlayer MoviePlayer; /* the movie player */
typedef struct MenuMovieStatus {
    int32_t drawn, visible, poster_only, load_failed;
    uint32_t request_generation, loaded_generation, shown_generation;
} MenuMovieStatus;

/* The record on `layer1` (kept by the caller; may be null: no movies
 * load), its mutex and condition; start runs the "movie loader" thread
 * (1 when it runs); destroy sets the quit flag, signals, joins and closes
 * every player. */
MenuMovieState *menu_movies_create(DiscVolume *layer1);
int menu_movies_start(MenuMovieState *state);
void menu_movies_destroy(MenuMovieState *state);
/* The record the menus' background-movie pass draws with (null: none). */
void menu_set_movie_state(MenuMovieState *state);
MenuMovieState *menu_movie_state(void);
/* Decided on the first call: KIVO_NO_MOVIES or "<user root>no-movies". */
int menu_movies_disabled(void);
/* Around each frame: the drawn and visible flags cleared before; after,
 * without a face drawn, the movie sound is off and the request cleared. */
void menu_movies_begin_frame(MenuMovieState *state);
void menu_movies_end_frame(MenuMovieState *state);
/* The request forgotten (the next face asks again: the movie restarts);
 * the movie sound off. */
void menu_movies_clear_request(MenuMovieState *state);
void menu_movies_music_off(MenuMovieState *state);
void menu_movies_status(MenuMovieState *state, MenuMovieStatus *out);
/* The movie a face asks for now: its name ("" none), the generation of
 * that request, and its player once it is on screen (null until then and
 * when it failed). The player stays valid on the drawing thread until the
 * next face is drawn. */
typedef struct MenuMovieCurrent {
    char name[128];
    uint32_t generation;
    MoviePlayer *player;
} MenuMovieCurrent;
void menu_movies_current(MenuMovieState *state, MenuMovieCurrent *out);
/* The MovieFace hook (ui_set_movie_hook, user: the record); 1 when a
 * frame or the poster of a request not yet shown was drawn. */
int menu_draw_movie_face(void *state, const char *name, float x, float y, float w, float h, float alpha,
                         int32_t interlace, int32_t repeat, int32_t audio_track);

/* Start-up and shutdown of both: the music (slot 0 "map" prepared at
 * once) and the movies on the second-layer volume (kept by the caller,
 * closed after the stop) with their loader running; the stop quits and
 * joins every thread. */
void menu_start_menu_audio(const char *image_path, double tempo, MusicPlayer *pcm_player, DiscVolume *layer1);
void menu_stop_menu_audio(void);

/* ------------------------------------------------------------------ */
/* Playlists and the custom music library (main thread; the jukebox of
 * the audio subsystem calls these from the main loop)                  */

/* A library track: three texts (null counts as "") and its positions in
 * the race and slideshow lists (-1: not in that list). */
typedef struct MenuJukeboxTrack {
    const char *texts[3];
    int32_t race_position, slide_position;
} MenuJukeboxTrack;

/* The library's tracks replace the disc's lists; refused (0) without a
 * host, for more than 256 tracks or while the current page is entered.
 * `shuffle_flags` (may be null): race list, slideshow list. */
int menu_install_jukebox_library(MenuHost *host, const MenuJukeboxTrack *tracks, int32_t count,
                                 const int32_t *shuffle_flags);
int menu_set_default_library(MenuHost *host, const int32_t *numbers, int32_t count);
/* The jukebox page's "Menu" and "Replay" lists (at most 256 each); null
 * lists switch them off. 0 while the current page is entered. */
int menu_set_jukebox_tracks(MenuHost *host, const int32_t *menu_list, int32_t menu_count, const int32_t *replay_list,
                            int32_t replay_count);
/* The edited list 0 (race) or 1 (slideshow): the play order (enabled
 * entries by position, then the rest) and the enabled flags; the entry
 * count, or -1. */
int32_t menu_get_page_playlist(MenuHost *host, int32_t list, int32_t *order, int32_t *enabled, int32_t capacity,
                               int32_t *shuffle);
/* The track numbers of the jukebox page's extra list 0 ("Menu") or 1
 * ("Replay"); the count, or -1. */
int32_t menu_get_music_list(MenuHost *host, int32_t list, int32_t *out, int32_t capacity);

/* ------------------------------------------------------------------ */
/* Neighbours above the host. Each setter copies the table; null restores
 * the null defaults. The comment of each member gives the answer of a
 * null member.                                                         */

/* A race result as the recorders take it (positions count from 0). */
typedef struct MenuEventResult {
    const char *label;
    int32_t finished;
    int32_t position;
    uint32_t time_ms;
    int32_t driver_kind; /* not read for missions */
    int32_t score;
    int32_t prize;
} MenuEventResult;

typedef struct MenuChampionshipResult {
    MenuEventResult round; /* the round's race label */
    const char *championship_label;
    int32_t final_round;
    int32_t points[6]; /* championship points of the six cars, the player first */
    uint16_t grand_prize; /* divided by 100 */
} MenuChampionshipResult;

/* A licence test's record: the career's record word, the result state
 * (13: nothing to record) and the time (359999999: none). */
typedef struct MenuLicenceRecord {
    uint32_t record_word;
    uint32_t result_code;
    uint32_t best_time_ms;
} MenuLicenceRecord;

/* The game state's pad assignments of one player: 22 int32 entries (16
 * buttons, then 6 stick directions), each a race function, -1 for none. */
typedef struct PadMapping PadMapping;
enum { MENU_PAD_MAPPING_ENTRIES = 22 };
/* A file read of the save layer answers a container read code with the
 * payload in a new buffer; a write answers 1/0. */
typedef int (*MenuProfileReadFn)(const char *path, uint8_t **out_bytes, uint64_t *out_size, void *user);
typedef int (*MenuProfileWriteFn)(const char *path, const void *bytes, uint64_t size, void *user);
typedef void (*MenuPackageProgressFn)(void *user);
enum { MENU_PACKAGE_STATUS_SIZE = 256, MENU_PLAYER_NAME_BYTES = 97 };
typedef struct MenuSlotSummary {
    char name[MENU_PLAYER_NAME_BYTES]; /* the player name */
    int32_t source;                    /* 1 the slot file, 2 its ".bak" */
    int64_t write_time;
} MenuSlotSummary;

/* A replay of the race session, as its native replay files hold it
 * (race/lifted/replay_file.h reads and writes them). Zero-filled before
 * use; texts are NUL-terminated. Whoever filled the record owns its
 * buffers and releases them with its free hook (a record read from a
 * file owns them; the race flow's live capture lends its own). */
enum {
    REPLAY_THUMBNAIL_WIDTH = 128,
    REPLAY_THUMBNAIL_HEIGHT = 96,
    REPLAY_THUMBNAIL_BYTES = REPLAY_THUMBNAIL_WIDTH * REPLAY_THUMBNAIL_HEIGHT * 3, /* RGB */
    REPLAY_ICON_SIZE = 64,                                                          /* RGBA */
    REPLAY_TIME_NONE = 359999999,
    REPLAY_CARS = 6,
    REPLAY_OPPONENTS = 5,
    REPLAY_COMMAND_BYTES = 32,    /* one step's DriverControls */
    REPLAY_GHOST_STATE_BYTES = 4256, /* the player's GuestCar */
    REPLAY_POSE_BYTES = 100,
    REPLAY_RACE_ROW_BYTES = 151,
    REPLAY_SPLIT_OPTIONS = 7,
    REPLAY_KEYFRAME_BYTES = 5364, /* a console replay's car state at one step */
    REPLAY_KEYFRAMES_MAX = 3,     /* a car's keyframes in one replay */
};

typedef struct ReplayRecord {
    uint32_t kind; /* 0 a race, 1 a ghost (a best lap or a licence attempt) */
    char course[32];
    char car[96];
    char opponent_car[REPLAY_OPPONENTS][96];
    uint32_t car_colour;
    uint32_t opponent_colour[REPLAY_OPPONENTS];
    uint32_t opponent_count; /* 0 ... 5 */
    uint32_t colours_given;
    uint32_t laps;
    uint32_t tyre_choice; /* tyre index + 1, 0 the default */
    uint32_t manual, assist_asm, assist_tcs;
    uint32_t time_trial;
    /* a prepared career race: the next nine fields are valid */
    uint32_t prepared;
    uint32_t championship;
    uint32_t official_count; /* 1 ... 6 */
    uint32_t car_code[REPLAY_CARS];
    uint32_t rng_state;
    uint64_t tuned_entry[REPLAY_CARS];
    uint64_t entry_paint[REPLAY_CARS];
    uint8_t race_row[REPLAY_RACE_ROW_BYTES];
    uint32_t owned_car_present[REPLAY_CARS];
    FullCarRecord owned_car[REPLAY_CARS]; /* slots 0 and 1 also a split battle's two cars */
    char player_name[97];
    char note[96];
    char car_display_name[96]; /* empty: derived from `car` */
    uint32_t duration_ms;      /* steps x 1000 / 60 */
    uint32_t time_ms;          /* REPLAY_TIME_NONE: none */
    uint64_t file_time;        /* the file's write time, Unix seconds (memory only) */
    uint8_t *commands;         /* command_count steps of REPLAY_COMMAND_BYTES */
    uint64_t command_count;
    uint32_t split_battle;
    uint32_t split_options[REPLAY_SPLIT_OPTIONS]; /* tyre, manual, ASM, TCS, boost, handicap, tyre damage */
    uint8_t *split_commands;
    uint64_t split_command_count;
    uint32_t mode_code;    /* 0 a race, 11 free run, 12 practice, 15 machine test */
    uint32_t legacy_build; /* written as version 1: played on the native-float build */
    uint8_t *thumbnail;    /* REPLAY_THUMBNAIL_BYTES, rows as captured, or null */
    char title[64];
    uint8_t *ghost_state; /* REPLAY_GHOST_STATE_BYTES at the best lap's start, or null */
    uint32_t ghost_tick_offset;
    uint32_t ghost_fraction; /* float bits */
    uint8_t *poses;          /* pose_count licence-attempt poses of REPLAY_POSE_BYTES, or null */
    uint64_t pose_count;
    char pose_label[32];
    /* the console import's attachments, never in a native file: the
     * console replay with its keyframes, its size and its icon */
    uint8_t *console_data;
    uint64_t console_size;
    uint8_t *icon; /* REPLAY_ICON_SIZE squared RGBA pixels, or null */
    /* the console replay's keyframes of car 0 and car 1: the step each is
     * put back before, and where its REPLAY_KEYFRAME_BYTES lie in
     * console_data */
    uint32_t keyframe_count[2];
    uint64_t keyframe_frame[2][REPLAY_KEYFRAMES_MAX];
    uint32_t keyframe_offset[2][REPLAY_KEYFRAMES_MAX];
} ReplayRecord;

typedef struct MenuGameHooks {
    void *user;
    int32_t (*current_slot)(void *user);                                          /* 0: no profile */
    void (*push_game_to_vm)(void *user, AdhocContext *vm, AdhocObject *game);     /* nothing */
    int (*pull_game_from_vm)(void *user, AdhocContext *vm, AdhocObject *game, int32_t flags); /* 0 */
    int (*auto_save_enabled)(void *user);                                         /* 0 */
    int (*has_unsaved_changes)(void *user);                                       /* 0 */
    void (*mark_unsaved_changes)(void *user);                                     /* nothing */
    const char *(*status_text)(void *user);                                       /* "" */
    void (*register_pad_natives)(void *user, AdhocContext *vm, AdhocObject *option); /* nothing */
    int (*write_now)(void *user);                                                 /* 0 */
    ProfileScreen *(*build_profile_screen)(void *user, MenuHost *host);           /* none */
    void (*set_compact_buttons)(void *user, ProfileScreen *screen, int32_t compact); /* nothing */
    /* the loaded profile's saved options */
    double (*get_option_number)(void *user, const char *key, double fallback);   /* fallback */
    int (*copy_saved_options)(void *user, AdhocContext *vm, AdhocObject *game);   /* 0: none copied */
    int (*get_option_blob)(void *user, const char *key, void *out, size_t capacity); /* 0: none */
    int (*set_option_blob)(void *user, const char *key, const void *bytes, size_t size); /* 0: not stored */
    /* a binary record stored as a script member */
    int (*write_blob)(void *user, AdhocContext *vm, AdhocObject *object, const char *key, const void *bytes,
                      size_t size); /* 0 */
    /* a garage car object's whole record (its body and oil state) */
    int (*read_full_car)(void *user, AdhocContext *vm, AdhocObject *car, FullCarRecord *out); /* 0 */
    /* the twelve model values of a garage car for the car renderer */
    int (*car_model_values)(void *user, AdhocContext *vm, AdhocObject *car, float out[12]); /* 0 */
    /* the game's menu stack ("menuPush", "menuRef", "menuPop",
     * "menuClearStack"); -1 after a script error it raised */
    int (*menu_stack_op)(void *user, AdhocContext *vm, AdhocObject *game, const char *operation, int32_t argc,
                         const AdhocValue *argv, AdhocValue *out); /* 0 with nil */
    void (*register_natives)(void *user, AdhocContext *vm, AdhocObject *game); /* nothing */
    /* the career members as a payload (freed with free) and a payload
     * merged onto a game object */
    int (*snapshot_game)(void *user, AdhocContext *vm, AdhocObject *game, uint8_t **bytes, size_t *size); /* 0 */
    int (*replace_game)(void *user, AdhocContext *vm, AdhocObject *game, const void *payload, size_t size); /* 0 */
    size_t (*read_blob)(void *user, AdhocContext *vm, AdhocObject *object, const char *key, void *out,
                        size_t capacity); /* 0 */
    void (*profile_begin)(void *user, MenuHost *host); /* nothing */
    /* the disc's demonstration replays (up to `maximum` paths) */
    int (*list_demo_replays)(void *user, DiscVolume *disc, char (*names)[64], int maximum); /* 0: none */
    /* The console replay decoder on a disc volume: one heap block freed
     * with free(). Its message (when it fails) goes into `msg`. */
    void *(*open_replay_decoder)(void *user, DiscVolume *disc); /* null: none */
    int (*decode_disc_replay)(void *user, void *decoder, const char *disc_path, ReplayRecord *out, char *msg,
                              size_t msg_size); /* 0: does not decode */
    int (*decode_stored_replay)(void *user, void *decoder, const char *name, ReplayRecord *out, char *msg,
                                size_t msg_size); /* 0: does not decode */
    /* cars: the compact unit (32 bytes), a part of a parts file, the
     * owned car's current power, torque and mass */
    int (*read_compact_unit)(void *user, AdhocContext *vm, AdhocObject *car, uint8_t out[32]); /* 0, zeros */
    uint64_t (*car_part_code)(void *user, const uint8_t *file, size_t size, int32_t kind,
                              int32_t stage); /* UINT64_MAX: none */
    int (*evaluate_owned_car)(void *user, AdhocContext *vm, AdhocObject *car, int32_t out[3]); /* 0 */
    void (*insert_sorted_code)(void *user, uint64_t list[128], uint64_t code); /* nothing */
    void (*bind_calendar_natives)(void *user, AdhocContext *vm, AdhocObject *cls); /* nothing */
    void (*mark_dirty)(void *user, AdhocContext *vm, AdhocObject *game);          /* nothing */
    /* the recorders: 1 done, 0 failed (null: 0, nothing recorded) */
    int (*store_oil_state)(void *user, AdhocContext *vm, AdhocObject *game, const uint8_t oil[32]);
    int (*record_event_result)(void *user, AdhocContext *vm, AdhocObject *game, const MenuEventResult *result,
                               int32_t *best_position, int32_t *prize_out);
    int (*record_championship_result)(void *user, AdhocContext *vm, AdhocObject *game,
                                      const MenuChampionshipResult *result, int32_t *credited,
                                      int32_t *grand_paid);
    int (*record_mission_result)(void *user, AdhocContext *vm, AdhocObject *game, const MenuEventResult *result,
                                 int32_t *credited);
    int (*record_licence_attempt)(void *user, AdhocContext *vm, AdhocObject *game, const char *licence_id,
                                  MenuLicenceRecord *record, int32_t attempt_state, uint32_t time_ms,
                                  int32_t date);
    int (*read_licence_record)(void *user, AdhocContext *vm, AdhocObject *game, const char *licence_id,
                               MenuLicenceRecord *out);
    uint32_t (*licence_best_time)(void *user, AdhocContext *vm, AdhocObject *game,
                                  const char *licence_id); /* 359999999 */
    int (*store_licence_visit)(void *user, AdhocContext *vm, AdhocObject *game, const char *licence_id);
    int (*add_career_mileage)(void *user, AdhocContext *vm, AdhocObject *game, int64_t a_uvid, int64_t v_uvid);
    int (*read_championship_context)(void *user, AdhocContext *vm, AdhocObject *game, uint8_t out[144]);
    int (*store_championship_context)(void *user, AdhocContext *vm, AdhocObject *game, const uint8_t record[144]);
    /* race set-up and the garage */
    void (*register_car_setting_natives)(void *user, AdhocContext *vm, AdhocObject *car); /* nothing */
    int (*import_media)(void *user, DiscVolume *disc, const char *path, MenuImportCounts *out); /* 0 */
    /* a console film's payload (the container's, already read) */
    int (*parse_film)(void *user, const uint8_t *bytes, uint64_t size, MenuFilmInfo *out); /* 0: not a film */
    /* the pad assignments: a player's defaults, and those overlaid by an
     * option object's lists; the loaded profile's option of exactly
     * `count` numbers (truncated) */
    void (*reset_pad_config)(void *user, PadMapping *map, int32_t player); /* every entry -1 */
    void (*read_pad_config)(void *user, AdhocContext *vm, AdhocObject *option, int32_t player,
                            PadMapping *out); /* the defaults */
    int (*get_option_ints)(void *user, const char *key, int32_t *out, int32_t count); /* 0: none */
    /* the price a part row gives under one of the game's price rules */
    int64_t (*part_price)(void *user, uint32_t rule, const uint8_t *row, size_t row_size); /* -1 */
    int32_t (*car_model_year)(void *user, const uint8_t *car_row); /* 0 */
    /* the integer part with "," every three digits, "--" at or below 0 */
    int (*format_thousands)(void *user, double value, char *out, size_t size); /* 0 */
    /* a RACE row's fields (the game's numbering), a place's prize and
     * the extra driver points of a place */
    int32_t (*race_row_value)(void *user, const uint8_t *race_row, int field); /* 0 */
    int64_t (*race_prize)(void *user, const uint8_t *race_row, int place);     /* 0 */
    int32_t (*additional_driver_points)(void *user, int place);               /* 0 */
    /* the diary entry of a day before calendar.today: -1 unreadable, 0
     * none, 1 with its 16 bytes; the diary name table (27 x 24 bytes) */
    int (*calendar_event)(void *user, AdhocContext *vm, AdhocObject *calendar, int32_t argc, const AdhocValue *argv,
                          uint8_t out[16]);                 /* 0 */
    const uint8_t *(*diary_names)(void *user);              /* null */
    int (*make_car_available)(void *user); /* 0 */
    /* a new car of a label built on an object (records, car_code,
     * color_index, odometer, car-setting natives) */
    int (*make_car)(void *user, AdhocContext *vm, AdhocObject *car, const char *label, int32_t colour,
                    int64_t distance); /* 0 */
    /* profiles and the save manager: slot operations hand each file read
     * or write to the given reader and writer (io_user is theirs) */
    int (*load_slot)(void *user, int32_t slot); /* 0 */
    int (*load_slot_ex)(void *user, int32_t slot, MenuProfileReadFn reader, MenuProfileWriteFn active_writer,
                        void *io_user); /* 0 */
    int (*write_slot)(void *user, MenuProfileWriteFn writer, void *io_user); /* 0 */
    int (*new_profile)(void *user, int32_t slot, const char *name, MenuProfileWriteFn writer, void *io_user); /* 0 */
    int (*rename_profile)(void *user, const char *name, MenuProfileWriteFn writer, void *io_user);          /* 0 */
    int (*import_to_slot)(void *user, int32_t slot, const char *path, MenuProfileWriteFn writer, void *io_user); /* 0 */
    int (*slot_summary)(void *user, int32_t slot, MenuSlotSummary *out); /* 0: no readable profile */
    int (*read_slot_into)(void *user, AdhocContext *vm, AdhocObject *object, int32_t slot); /* 0 */
    /* these two touch no save state: the profile I/O thread calls them */
    int (*read_container_or_backup)(void *user, const char *path, uint8_t **bytes, uint64_t *size); /* 0: missing */
    int (*write_container)(void *user, const char *path, const void *bytes, uint64_t size);         /* 0 */
    int (*make_folders)(void *user, const char *path); /* 0 */
    const char *(*save_folder)(void *user);            /* "": saving is off */
    int (*export_player)(void *user, int32_t slot, const char *target, MenuPackageProgressFn progress,
                         void *progress_user, char status[MENU_PACKAGE_STATUS_SIZE]); /* 0 */
    int (*import_player)(void *user, int32_t slot, const char *file, MenuProfileWriteFn writer,
                         MenuPackageProgressFn progress, void *progress_user,
                         char status[MENU_PACKAGE_STATUS_SIZE]); /* 0 */
    int (*record_note_result)(void *user, uint32_t *word, int32_t kind, int32_t code); /* 0: unchanged */
} MenuGameHooks;

typedef struct RaceContext RaceContext; /* the race session's context */
typedef struct GpuModel GpuModel;       /* a model uploaded by the renderer */
typedef struct Showroom Showroom;       /* the studio room of the showroom */

typedef struct InputEvent InputEvent;   /* platform/input.h */

/* The data-logger recordings of two laps that a logger analysis
 * describes. */
typedef struct MenuLoggerSources {
    const void *trace_a, *trace_b; /* 80-byte trace summaries; a sample count of 0 is no data */
    int32_t lap_time_a, lap_time_b; /* ms */
    char car_a[32], car_b[32];
    int32_t power_a, power_b; /* PS */
    char course[32];
    char race_mode[32];
    int32_t race_mode_number;
} MenuLoggerSources;

/* The race session's 80-byte logger trace: the sample count (0: no data)
 * and the lap length, then where and how the samples lie. A sample is 8
 * bytes: a u16 with the speed in 1/40 m/s in bits 3-15 and the gear in
 * bits 0-2, the accelerator and brake bytes (0..255), two i16 channels. */
typedef struct LoggerTrace {
    uint32_t sample_count;
    float lap_length;     /* metres */
    float start_distance; /* metres */
    float max_speed;      /* m/s */
    const uint8_t *samples;
    float spacing; /* metres between samples */
    uint8_t rest[80 - 28];
} LoggerTrace;

/* The data-logger graph's 160-byte state, kept by the race presentation;
 * the menus touch `ready`, `kmh`, the lap times and the five switches.
 * Distances are metres from the origin, heights content pixels. */
typedef struct LoggerRecording {
    const uint8_t *samples_a, *samples_b;
    uint32_t count_a, count_b; /* both the smaller count */
    float spacing;
    int32_t trace_a, compare; /* trace A present, B compared */
    int32_t lap_time_a, lap_time_b; /* ms */
    int32_t kmh; /* km/h and metres, else mph and miles */
    float grid_step, unit_factor;
    int32_t start_state, end_state; /* 0 free, 1 stopped at the end, 2 armed to wrap */
    float cursor;
    float scroll, frame_scroll;
    float view_start, view_end;
    float panel_bottom, panel_bottom_copy;
    float zoom;           /* pixels per metre */
    float vertical_scale; /* km/h per pixel */
    float panel_width, panel_height;
    float origin, end, range;
    float axis_max;
    int32_t axis_max_int;
    int32_t ready;
    int32_t refit;
    int32_t show_trace_a, show_trace_b, show_speed, show_throttle, show_brake;
} LoggerRecording;
#if UINTPTR_MAX > 0xFFFFFFFFu
static_assert(sizeof(LoggerRecording) == 160, "the logger graph's state is 160 bytes");
#endif

/* What the graph draws with (colours RGBA): the host's fonts and quads. */
typedef struct LoggerDrawOps {
    void *user;
    void (*line)(void *user, float x1, float y1, float x2, float y2, float width, const uint8_t colour[4]);
    void (*quad)(void *user, const float points[8], const uint8_t colour[4]);
    /* a width above 0 right-aligns the text within it from x */
    void (*text)(void *user, const char *font, float x, float y, float scale, float width, const uint8_t colour[4],
                 const char *text);
    float (*font_size)(void *user, const char *font, float scale); /* 0: no such font */
} LoggerDrawOps;

/* The race presentation's logger graph. Without it the graph is never
 * ready: nothing drawn, times 0'00.000, speeds 0. */
typedef struct MenuPresentHooks {
    void *user;
    void (*logger_draw_graph)(void *user, LoggerRecording *recording, float x, float y, float w, float h,
                              float alpha, const LoggerDrawOps *ops); /* nothing */
    /* the levels pan (dx), scroll (dy) and zoom (x, y) */
    void (*logger_recording_grab)(void *user, LoggerRecording *recording, float level1, float level2,
                                  float level3, float level4); /* nothing */
    /* zeroed, the km/h flag and all five switches set */
    void (*logger_recording_init)(void *user, LoggerRecording *recording, int kmh); /* the same, nothing else */
    /* prepares the graph and sets the ready flag */
    void (*logger_recording_setup)(void *user, LoggerRecording *recording, const LoggerTrace *trace_a,
                                   const LoggerTrace *trace_b, int two_traces, int32_t lap_time_a,
                                   int32_t lap_time_b); /* stays not ready */
    float (*logger_speed_at_cursor)(void *user, const LoggerRecording *recording, int32_t trace); /* 0 km/h */
    /* the visible distance span and the cursor (any may be null) */
    void (*logger_view_span)(void *user, const LoggerRecording *recording, float *start, float *end,
                             float *cursor); /* 0, 0, 0 */
} MenuPresentHooks;

typedef struct MenuRaceHooks {
    void *user;
    void (*run_menu_backdrop)(void *user, RaceContext *race, float dt);          /* nothing */
    int (*backdrop_ready)(void *user, RaceContext *race);                        /* 0: never ready */
    int (*rate_cars)(void *user, void *evaluator, const uint64_t *codes, int32_t count, float *out); /* 0: fails */
    int (*begin_logger_analysis)(void *user, RaceContext *race, char *message, size_t size); /* 0: fails */
    void (*finish_logger_analysis)(void *user, RaceContext *race, int32_t slot, int ok);     /* nothing */
    /* 1 when done, progress 0..1 */
    int (*step_logger_analysis)(void *user, RaceContext *race, float seconds, float *progress); /* -1: fails */
    int (*describe_logger_sources)(void *user, RaceContext *race, MenuLoggerSources *out);      /* 0 */
    int (*licence_index)(void *user, const char *id); /* -1: no such licence test */
    void (*attach_custom_tile)(void *user, MenuHost *host); /* nothing */
    /* the car's active setup slot and the colour index it holds */
    int (*copy_current_setup)(void *user, const FullCarRecord *car, CarSetupSlot *out,
                              int32_t *color_index); /* 0: none */
    /* the replay playlist: up to `maximum` names of 64 bytes */
    int (*replay_read_playlist)(void *user, char (*names)[64], int32_t maximum); /* 0: none */
    int (*replay_write_playlist)(void *user, const char (*names)[64], int32_t count); /* 0: not written */
    /* The replays folder: names of 64 bytes, newest first. */
    int (*replay_list_files)(void *user, char (*names)[64], int32_t maximum); /* 0: no replays */
    /* a native replay of the replays folder into `out` */
    int (*replay_load_file)(void *user, const char *name, ReplayRecord *out); /* 0: does not read */
    /* the file image (the caller frees it with free); refuses console replays */
    int (*replay_serialize)(void *user, const ReplayRecord *record, uint8_t **bytes, size_t *size); /* 0 */
    /* under a new name, written into `name` */
    int (*replay_save_file)(void *user, const ReplayRecord *record, char *name, size_t size); /* 0: not written */
    int (*replay_save_file_as)(void *user, const ReplayRecord *record, const char *name); /* 0: not written */
    int (*replay_delete_file)(void *user, const char *name);                            /* 0: not deleted */
    void (*replay_record_free)(void *user, ReplayRecord *record); /* nothing */
    /* once a main-loop frame: the custom race the Custom Modes page asked
     * for (course and car of 32 bytes), taken once */
    int (*take_custom_race)(void *user, MenuHost *host, char *course, char *car, int32_t *colour, int32_t *field,
                            int32_t *thunder); /* 0: none */
} MenuRaceHooks;

/* What a ModelFace icon hands the renderer's lit-model draw. Matrices are
 * 3 x 3, row by row. */
typedef struct MenuModelLight {
    float position[3];
    float ambient[3], diffuse[3], specular[3]; /* 0..1 */
} MenuModelLight;

enum { MENU_MODEL_LIGHTS_MAX = 4 };

typedef struct MenuModelDraw {
    float rotation[9];
    float translation[3];
    float camera_translation[3];
    float camera_rotation[9];
    float projection[2];
    int32_t light_count;
    MenuModelLight lights[MENU_MODEL_LIGHTS_MAX];
} MenuModelDraw;

typedef struct MenuRenderHooks {
    void *user;
    GpuModel *(*upload_model)(void *user, const AssetModel *model);                          /* none: no icons */
    void (*free_model)(void *user, GpuModel *model);                                         /* nothing */
    /* a viewport in virtual units inside the scissor box in force */
    void (*begin_3d_clipped)(void *user, float x, float y, float w, float h, const UiImage *target); /* nothing */
    void (*draw_model_lit)(void *user, GpuModel *model, const MenuModelDraw *input);         /* nothing */
    void (*end_3d)(void *user);                                                              /* nothing */
} MenuRenderHooks;

/* The camera, lights and pose of a CarFace shown in the studio view. */
typedef struct MenuShopLight {
    float position[3];
    float ambient[3], diffuse[3], specular[3]; /* 0..1 */
} MenuShopLight;

typedef struct MenuShopView {
    float x, y, w, h; /* the face, virtual units */
    const char *page;
    int32_t pose_dirty;
    const uint8_t *primary_model; /* model-set bytes of the first additional model */
    uint64_t primary_model_size;
    const uint8_t *models; /* 24-byte additional-model records */
    int32_t model_count;
    const uint8_t *motions; /* 40-byte additional-motion records */
    int32_t motion_count;
    const void *first_motion;
    float first_motion_time;
    float position[3];
    float turn; /* radians */
    float camera_translation[3];
    float camera_rotation[3]; /* degrees */
    float view_angle;         /* degrees */
    float lift;
    int32_t light_count;
    MenuShopLight lights[3];
    float shade; /* the studio's constant 0.18 */
    /* the option camera motion's camera of this frame, when it has one */
    int32_t has_motion_camera;
    float motion_eye[3], motion_target[3], motion_up[3];
    /* the riding car's model values: 0..7 its extent for placed figures,
     * 8..11 the wheels' lift limits; placed figures only when enabled */
    float car_extent[12];
    float placement_distance;
    int32_t placement_enabled;
    /* set by the face motion (apply_face_motion) */
    int32_t motion_driven;
    float opacity; /* the widget's own opacity */
    float fade, shadow_opacity;
} MenuShopView;

typedef struct MenuShowroomHooks {
    void *user;
    /* the 17 photo-camera parameters from the game image beside the disc */
    int (*read_photo_params)(void *user, DiscVolume *disc, float out[17]); /* 0: not read */
    Showroom *(*create)(void *user, const char *disc_image_path);                          /* none */
    void (*draw)(void *user, Showroom *showroom, const char *car_code, float step);        /* nothing */
    void (*draw_shop)(void *user, Showroom *showroom, const char *car_code, float step, const MenuShopView *view); /* nothing */
    int (*poll_car)(void *user, Showroom *showroom, const char *car_code); /* -1: failed */
    void (*set_car)(void *user, Showroom *showroom, const char *car_code, int32_t color); /* nothing */
    void (*set_color)(void *user, Showroom *showroom, int32_t color);                     /* nothing */
    void (*set_wheel)(void *user, Showroom *showroom, const char *wheel);                 /* nothing */
    void (*set_wing)(void *user, Showroom *showroom, const char *wing);                   /* nothing */
    /* the "fade", "lift", "shadowOpacity" and light tracks of a face motion */
    void (*apply_face_motion)(void *user, MenuShopView *view, const AssetMotion *motion, float time); /* nothing */
    /* Photo Outing's default shot of a scene; sets the active flag */
    int (*place_photo_car)(void *user, PhotoShot *shot, const PhotoScene *scene); /* 0: no placement */
    /* Photo Outing's scene and car loaded for the photo project's host;
     * the garage host (the one routed from) names the riding car */
    int (*load_photo_scene)(void *user, MenuHost *host, MenuHost *garage_host, const char *course, const char *car,
                            int32_t colour); /* 0: fails */
} MenuShowroomHooks;

typedef struct SequencePlayer SequencePlayer; /* the audio subsystem's sequence player */
typedef struct MoviePlayer MoviePlayer;       /* the movie player */
/* frames rendered so far */
typedef void (*MenuSeqProgressFn)(void *user, int32_t frames);
/* the music source: fills `frames` stereo frames on the audio feeder thread */
typedef void (*MenuMusicSourceFn)(int16_t *out, int32_t frames, void *owner);

typedef struct MenuAudioHooks {
    void *user;
    MenuSound *(*sound_create)(void *user, DiscVolume *disc);    /* none */
    void (*sound_destroy)(void *user, MenuSound *sound);         /* nothing */
    void (*jukebox_attach)(void *user, MenuHost *host);          /* nothing */
    void (*jukebox_detach)(void *user, MenuHost *host);          /* nothing */
    void (*stop_music_source)(void *user);                       /* nothing */
    void (*sound_set_volume)(void *user, MenuSound *sound, float volume); /* nothing */
    int (*sound_play)(void *user, MenuSound *sound, const char *effect);   /* 0: not played */
    /* the shutter bank of a type ("typeA" ..., or none) */
    int (*sound_load_shutter)(void *user, MenuSound *sound, const char *type); /* 0: no shutter bank */
    /* the PCM stream player */
    void (*music_player_request)(void *user, MusicPlayer *player, const char *name, int32_t volume, uint64_t now_ns,
                                 int32_t sequence, int32_t loop, int32_t generation, int output_allowed); /* nothing */
    void (*music_player_set_context)(void *user, MusicPlayer *player, int32_t context); /* nothing */
    void (*music_player_set_paused)(void *user, MusicPlayer *player, int paused);       /* nothing */
    int (*music_player_is_active)(void *user, MusicPlayer *player);                     /* 0 */
    void (*music_player_stop)(void *user, MusicPlayer *player);                         /* nothing */
    /* the custom-music jukebox bound to a slide host */
    int (*jukebox_is_host)(void *user, MenuHost *host);          /* 0 */
    void (*jukebox_update)(void *user, int output_allowed);      /* nothing */
    /* sequenced music: "/music/us/<name>.ins" and ".sqt" */
    uint32_t (*music_seq_count)(void *user, DiscVolume *disc, const char *name); /* 0: no sequences */
    SequencePlayer *(*music_seq_open)(void *user, DiscVolume *disc, const char *name, uint32_t index); /* none */
    void (*music_seq_destroy)(void *user, SequencePlayer *player);               /* nothing */
    int (*music_seq_set_tempo)(void *user, SequencePlayer *player, double tempo); /* 0 */
    /* one block; 0 once the whole sequence is rendered */
    int (*music_seq_render)(void *user, SequencePlayer *player, MenuSeqProgressFn progress, void *progress_user); /* 0 */
    int (*music_seq_render_tempo)(void *user, SequencePlayer *player, double tempo, MenuSeqProgressFn progress,
                                  void *progress_user); /* 0: failed */
    void (*music_seq_mix)(void *user, int16_t *out, int32_t frames, SequencePlayer *player, int32_t rendered); /* silence */
    int32_t (*music_seq_mix_list)(void *user, int16_t *out, int32_t frames, SequencePlayer *const *players,
                                  const int32_t *rendered, int32_t count, int32_t current); /* silence, current */
    void (*music_seq_rewind)(void *user, SequencePlayer *player);      /* nothing */
    uint32_t (*music_seq_next_index)(void *user, uint32_t index);      /* index + 1 */
    float (*music_random_float)(void *user, uint32_t *state);          /* a 32-bit xorshift to [0, 1) */
    /* the music output */
    int (*audio_play_music)(void *user, MenuMusicSourceFn source, void *owner); /* -1: unavailable */
    void (*audio_stop_music)(void *user, void *owner);                 /* nothing */
    int (*audio_music_fading)(void *user);                             /* 0 */
    void (*audio_fade_music)(void *user, float seconds);               /* nothing */
    int32_t (*audio_pull_custom_music)(void *user, int32_t channel, int16_t *out, int32_t frames, int32_t volume,
                                       int32_t flags); /* 0 frames */
    /* movies */
    MoviePlayer *(*movie_open_copy)(void *user, const uint8_t *bytes, uint64_t size, int32_t interlace,
                                    int32_t repeat, int32_t audio_track); /* none */
    void (*movie_close)(void *user, MoviePlayer *movie);                /* nothing */
    void (*movie_set_music)(void *user, MoviePlayer *movie, int on);    /* nothing */
    void (*movie_free_texture)(void *user, MoviePlayer *movie);         /* nothing */
    /* the newest decoded frame over the rectangle; 1 when it had one */
    int (*movie_draw)(void *user, MoviePlayer *movie, float x, float y, float w, float h, float alpha); /* 0 */
    int (*movie_has_frames_or_finished)(void *user, MoviePlayer *movie); /* 0 */
    /* every picture of the set as 640 x 448 RGBA (freed with free) */
    int (*movie_decode_pictures)(void *user, const PictureArchive *set, uint8_t ***out_frames); /* 0: none */
    /* the disc's music lists */
    int32_t (*music_build_library)(void *user, DiscVolume *disc, int32_t *out_numbers, int32_t maximum); /* 0 */
    int (*music_build_race_playlist)(void *user, uint8_t *buffer, DiscVolume *disc, size_t size);  /* 0 */
    int (*music_build_slide_playlist)(void *user, uint8_t *buffer, DiscVolume *disc, size_t size); /* 0 */
    int32_t (*music_count_tracks)(void *user, DiscVolume *disc, const char *playlist);             /* 0 */
    int (*music_get_track_info)(void *user, DiscVolume *disc, int32_t track, char texts[3][128]);  /* 0 */
} MenuAudioHooks;

typedef struct MenuFrontendHooks {
    void *user;
    void (*options_build_screen)(void *user, const AppSettings *settings, MenuHost *host); /* nothing */
    /* the dialog button under the mouse (hover highlights it); a click
     * writes 1 left or 2 right */
    int32_t (*options_dialog_pick)(void *user, UiProject *dialog, int desktop_input, UiWidget *const *buttons,
                                   int32_t count, const InputEvent *event, int32_t *out_click); /* -1: none */
    /* mouse events move the menu pointer; desktop input rewrites W A S D */
    int (*options_menu_desktop_input)(void *user, MenuHost *host, int desktop_input, InputEvent *event); /* 0 */
    /* which device the player uses now */
    void (*options_menu_input_device)(void *user, MenuHost *host, int input_hints, const InputEvent *event); /* nothing */
} MenuFrontendHooks;

/* ------------------------------------------------------------------ */
/* Results: the race session writes a finished race into the career of
 * the host that shows it. 1 on success, 0 on failure (a null host too);
 * a successful record synchronises the options. Nothing is rolled back. */

int menu_store_riding_car(MenuHost *host, const uint8_t oil[32]);
int menu_record_event_result(MenuHost *host, const MenuEventResult *result, int32_t *best_position,
                             int32_t *prize_out);
int menu_record_championship_result(MenuHost *host, const MenuChampionshipResult *result, int32_t *credited,
                                    int32_t *grand_paid);
int menu_record_mission_result(MenuHost *host, const MenuEventResult *result, int32_t *credited);
int menu_record_license_attempt(MenuHost *host, const char *licence_id, MenuLicenceRecord *record,
                                int32_t attempt_state, uint32_t time_ms, int32_t date);
int menu_read_license_record(MenuHost *host, const char *licence_id, MenuLicenceRecord *out);
/* 359999999 without host, list or entry */
uint32_t menu_get_license_time(MenuHost *host, const char *licence_id);
/* the licence visit handed to the calendar */
int menu_store_license_record(MenuHost *host, const char *licence_id);
/* 144 bytes: 8 not kept, then the championship's 136-byte context */
int menu_read_championship_context(MenuHost *host, uint8_t out[144]);
int menu_store_championship_context(MenuHost *host, const uint8_t record[144]);
/* store 0 reads the V-uvid experience (384 bytes) and the course's skill
 * (8 bytes); store 1 writes them. A label ending in "24" shares the unit
 * of the label without those two characters. */
int menu_sync_vuvid_stats(MenuHost *host, const char *course_label, uint8_t experience[384], uint8_t skill[8],
                          int store);
/* Commits pending distances once (the flag is cleared); 1 at once when
 * nothing is pending. */
int menu_commit_career_mileage(MenuHost *host, MenuHost *other, double a_uvid, double v_uvid, int32_t *pending);
int menu_insert_course_record(MenuHost *host, const char *course_label, const char *car, uint32_t time_ms);
/* kind 2 ranks by top speed (m/s), the others by time */
int menu_record_machine_test(MenuHost *host, int32_t kind, const char *car, uint32_t time_ms, float top_speed);
/* 1 when the race's licence requirement is met */
int menu_has_race_licence(MenuHost *host, const char *race_label);

/* The quick-race block the race session fills before and after a race;
 * the quick-race pages read it through their MQuickWork object. */
#define MENU_QUICK_ENTRIES 6
typedef struct QuickRaceEntry {
    char car[32];
    int32_t color_index, power, weight, grid_time;
} QuickRaceEntry;
typedef struct QuickRaceInfo {
    char course_label[32];
    int32_t entry_count;  /* 0..6 */
    int32_t player_grid;  /* -1 or out of range: none */
    QuickRaceEntry entries[MENU_QUICK_ENTRIES];
    int32_t tire_type;
    int32_t gear_top_speed, gear_top_speed_min, gear_top_speed_max;
    int32_t can_replay, dry_course, laps, course_length;
    char race_label[32];
    int32_t session_finished, v_uvid, prize, grand_prize;
    int32_t alternative_values; /* power and weight from the two tables below */
    int32_t session_number, final_session, series_rank;
    int32_t alternative_power[MENU_QUICK_ENTRIES], alternative_weight[MENU_QUICK_ENTRIES];
    int32_t target_times; /* the next four fields are shown */
    int32_t can_load_ghost, logger_disabled;
    int32_t gold_ms, silver_ms, bronze_ms; /* 359999999: none */
} QuickRaceInfo;

/* The quick tune the player chose, read by the main loop before a race. */
typedef struct MenuQuickTune {
    int32_t is_tuned;
    int32_t power_level, weight_level; /* signed changes in percent */
    int32_t front_tire, rear_tire;
    int32_t gear_top_speed;
    int32_t transmission;   /* 1 manual */
    int32_t driving_assist; /* 0 none, 1 TCS, 2 TCS and ASM */
} MenuQuickTune;

/* Process-wide: the block (NULL zeroes it) and the single values beside
 * it. The host, where given, only selects which page flags are cleared. */
void menu_set_quick_race_info(const QuickRaceInfo *info);
void menu_set_quick_session_result(MenuHost *host, int32_t finished, int32_t prize);
void menu_set_quick_can_replay(MenuHost *host, int32_t flag);
void menu_set_quick_best_time(int32_t ms);
void menu_set_quick_best_speed(int32_t value);
void menu_set_quick_can_save_ghost(int32_t flag);
void menu_set_player_entry_specs(int32_t power, int32_t weight);
/* the record of the replay just raced (not owned), NULL for none */
void menu_set_last_replay(ReplayRecord *record);
/* (0) 1 with the host's quick tune; is-tuned reads 0 afterwards */
int menu_get_quick_tune(MenuHost *host, MenuQuickTune *out);
int menu_show_entitled_presents(MenuHost *host);

/* The pad assignments of player 0 or 1 for the race, which calls this
 * every frame without a host: with a host whose `main.game` has an
 * `option` object, its lists; otherwise the loaded profile's lists, else
 * the game options file's, else the defaults. Values outside -2..17
 * become -1. Points at the six stick entries of `out`. */
const int32_t *menu_get_pad_map(MenuHost *host, int player, PadMapping *out);

void menu_set_game_hooks(const MenuGameHooks *hooks);
void menu_set_race_hooks(const MenuRaceHooks *hooks);
void menu_set_render_hooks(const MenuRenderHooks *hooks);
void menu_set_showroom_hooks(const MenuShowroomHooks *hooks);
void menu_set_audio_hooks(const MenuAudioHooks *hooks);
void menu_set_frontend_hooks(const MenuFrontendHooks *hooks);
void menu_set_present_hooks(const MenuPresentHooks *hooks);

/* ------------------------------------------------------------------ */
/* Data logger (process-wide: one summary, one graph, one control)      */

/* The main loop's incremental analysis: start answers non-zero when one
 * has begun; step answers 0 while it runs, > 0 when done, < 0 when it
 * failed; finish ends it (ok 1 or 0). */
void menu_set_logger_hooks(void *user, int (*start)(void *user), int (*step)(void *user, float *progress),
                           void (*finish)(void *user, int ok));
/* Replaces the logger summary (null, or no data in trace A, clears it). */
void menu_set_logger_data(const MenuLoggerSources *sources);
/* The main loop's four stick levels, each clamped to -1..1. */
void menu_set_logger_levels(MenuHost *host, const float levels[4]);

/* ---- course files ---- */

/* The map block (VXCM) of a course file: 1 when found, with the parts that
 * passed their checks (null picture or sections otherwise). */
typedef struct MenuCourseMapBlock {
    int32_t area_w, area_h;
    float centre_x, centre_y, scale, rotation;
    const uint8_t *picture; /* a Tex1 set, to the end of the file */
    uint64_t picture_size;
    const uint8_t *sections; /* section_count x four little-endian f32 */
    uint32_t section_count;
} MenuCourseMapBlock;
int menu_parse_course_map(const uint8_t *file, uint64_t size, MenuCourseMapBlock *out);

#endif
