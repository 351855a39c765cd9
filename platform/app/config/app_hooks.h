/*
 * app_hooks.h: the tables through which start-up, the settings files and
 * the shutdown reach the subsystems above the platform layer: the menu
 * host, the game state, the race session, the car models with the
 * showroom and Photo Outing, audio with music and movies, and the front
 * end. (The 3D renderer and the Vulkan back end are reached through the
 * video layer's own tables.)
 *
 * Each owner registers its table from the process entry; every member it
 * leaves null gives the nothing-answer written beside it, so that the
 * program runs, and its tests pass, with any set of subsystems present.
 * Records of those subsystems are seen here by address only.
 *
 * SDL-free. Main thread only, except the two thread bodies of the audio
 * table.
 */
#ifndef KIVO_PLATFORM_APP_APP_HOOKS_H
#define KIVO_PLATFORM_APP_APP_HOOKS_H

#include <stddef.h>
#include <stdint.h>

#include "adhoc/adhoc.h"
#include "platform/app/config/app_settings.h"

typedef struct LauncherConfig LauncherConfig;
typedef struct MainLoopState MainLoopState;

enum {
    APP_ROUTE_BYTES = 64,
    APP_COMMAND_BYTES = 32,
    APP_REQUEST_NAME_BYTES = 96,
    APP_OPPONENTS_MAX = 11,
    APP_CODE_BYTES = 32 /* race codes and event labels */
};

/* A quick race the menus asked for: the sequence's kind (0 arcade, 1 free
 * run, 2 practice, 3 photo drive, 4 machine test), the cars and the
 * course. Labels are cut to their fields. */
typedef struct AppQuickRace {
    int32_t kind;
    int32_t drive_sequence;      /* a "vxmode" drive sequence: its setup read from the host */
    int32_t time_trial;          /* kind 0: the host asks for a time trial */
    int32_t battle;              /* a split-screen battle */
    char course[APP_REQUEST_NAME_BYTES];
    char race_code[APP_REQUEST_NAME_BYTES];
    char car[APP_REQUEST_NAME_BYTES];
    int32_t colour;
    char car2[APP_REQUEST_NAME_BYTES]; /* the second player's, "" none */
    int32_t colour2;
    int32_t opponent_count;
    char opponents[APP_OPPONENTS_MAX][APP_REQUEST_NAME_BYTES];
    int32_t opponent_colours[APP_OPPONENTS_MAX];
    int32_t laps;                /* filled by the loop */
    int32_t mode;                /* filled by the loop: 11, 12, 15 or 0 */
} AppQuickRace;

/* The next sequence the scripts asked for. In "vxmode" a licence, a
 * mission or a career event; everywhere else, and for the drive
 * sequences, a quick race. */
enum { APP_SEQUENCE_QUICK = 0, APP_SEQUENCE_LICENCE = 1, APP_SEQUENCE_MISSION = 2, APP_SEQUENCE_EVENT = 3 };

typedef struct AppSequence {
    int32_t kind;               /* APP_SEQUENCE_* */
    char code[APP_CODE_BYTES];  /* the licence's or mission's race code, or the event's label ("" unread) */
    int32_t championship;       /* an event that is a championship round */
    AppQuickRace race;          /* a quick race's cars and course */
} AppSequence;

/* What a prepared race tells the menus (its description), read back from
 * the race session after it started. */
typedef struct AppRaceInfo {
    char course[APP_REQUEST_NAME_BYTES];
    char car[APP_REQUEST_NAME_BYTES];
    char code[APP_CODE_BYTES];  /* the licence, mission or round code */
    int32_t best_ms;            /* a licence's best time, 359,999,999 none */
    int32_t round, round_count; /* a championship's round (from 0) and rounds */
} AppRaceInfo;

/* A race captured for saving (a replay, or the kept ghost lap): the
 * record stays the race session's; the menus' replay natives hold it. */
typedef struct AppReplayCapture {
    void *record;
    char course[APP_REQUEST_NAME_BYTES]; /* the course label */
    char car_name[APP_REQUEST_NAME_BYTES]; /* the car's display name */
} AppReplayCapture;

/* The host's quick tune of a quick race's car. */
typedef struct AppQuickTune {
    int32_t tuned;
    int32_t power_percent, weight_percent; /* changes, + or - */
    int32_t tyres_front, tyres_rear;
    int32_t gear, manual, aids;
} AppQuickTune;

/* The menus' music for one pass of the main loop. */
typedef struct AppMusicPass {
    int32_t enabled;        /* menu music preparation allowed */
    int32_t stream_allowed; /* the scripts' PCM stream may play */
    int32_t forget_music;   /* the page music followed so far is forgotten */
} AppMusicPass;

/* What the menus' movies tell the main loop after drawing. */
typedef struct AppMovieStatus {
    int32_t drawn, visible;
    int32_t poster_only; /* the movie asked for cannot play: its poster shows */
    int32_t load_failed;
    uint32_t request_generation, loaded_generation, shown_generation;
} AppMovieStatus;

/* A race asked for by the custom modes page. */
typedef struct AppCustomRace {
    char course[APP_REQUEST_NAME_BYTES];
    char car[APP_REQUEST_NAME_BYTES];
    int32_t colour;
    int32_t field;
    int32_t thunder;
    int32_t opponent_count;      /* filled by the loop */
    const char *opponents[APP_OPPONENTS_MAX];
} AppCustomRace;

/* ------------------------------------------------------------------ */
/* Menu host                                                            */

/* Null members: no host opens, nothing is pending, the loading fade is
 * idle, dialogs answer 0, and there is no menu music and no movie. */
typedef struct AppMenuHooks {
    void *user;
    MenuHost *(*open_project)(void *user, DiscVolume *disc, int32_t index); /* the table's project */
    void (*close)(void *user, MenuHost *host);
    UiProject *(*ui_project)(void *user, MenuHost *host);
    int (*enter_start_page)(void *user, MenuHost *host);
    void (*start_page)(void *user, MenuHost *host, int32_t page);
    void (*tick)(void *user, MenuHost *host);
    /* the slot's profile loaded through the boot project's load screen
     * (slot 0 saves the current game the same way) */
    int (*open_profile_load_screen)(void *user, DiscVolume *disc, int32_t slot);
    /* kind 0 OK, 1 Yes-No; the button chosen, 1 yes; host may be null */
    int (*show_dialog)(void *user, MenuHost *host, const char *title, const char *message, int32_t kind,
                       const char *label1, const char *label2);
    void (*sync_options)(void *user, MenuHost *host); /* the game options refreshed and saved */
    /* a game option of the host, or of the saved table for a null host */
    double (*option_number)(void *user, MenuHost *host, const char *key, double fallback);
    void (*set_options_layout_flag)(void *user, int flag);
    void (*load_game_options)(void *user, const char *path); /* null path: defaults */
    void (*loading_fade_load_pictures)(void *user, DiscVolume *disc, const char *image_path);
    void (*loading_fade_begin)(void *user);
    void (*loading_fade_end)(void *user);
    int (*loading_fade_state)(void *user); /* 0 idle, 1 in or covering, 2 leaving */
    void (*loading_fade_draw)(void *user);
    void (*loading_fade_free)(void *user);
    /* the main loop's calls */
    int32_t (*current_page)(void *user, MenuHost *host);         /* -1 none */
    int32_t (*page_count)(void *user, MenuHost *host);           /* 0: no UI project */
    const char *(*page_name)(void *user, MenuHost *host, int32_t page); /* "" none */
    void (*advance)(void *user, MenuHost *host, float seconds);  /* the frame update */
    void (*set_held_directions)(void *user, MenuHost *host, uint32_t bits);
    void (*input)(void *user, MenuHost *host, int32_t code);     /* navigation input 0..8 */
    void (*key_event)(void *user, MenuHost *host, int32_t game_key, int32_t release);
    int (*activate_widget)(void *user, MenuHost *host, const char *name); /* 0 none */
    /* the pending route (cut to size - 1), then cleared; 0 none */
    int (*take_route)(void *user, MenuHost *host, char *route, size_t size);
    /* a routed-to host enters its page ("" the start page); 0 no such page */
    int (*enter_route_page)(void *user, MenuHost *host, const char *page);
    /* the whole route ("project[:Page]", changed in place) carried out by
     * the host, which may open, replace or keep project hosts in `hosts`;
     * 1 when the target became `*current` at `*current_index` */
    int (*route_project)(void *user, DiscVolume *disc, MenuHost **hosts, MenuHost **current, int32_t *current_index,
                         char *route);
    int (*quit_confirmed)(void *user, MenuHost *host);           /* "Exit the game?" answered yes */
    /* the scripts asked to start the next sequence: what it is, with what
     * the host could read of it (a quick race without a car: car "") */
    int (*take_sequence)(void *user, MenuHost *host, AppSequence *sequence);
    /* the started race's description handed to the quick menus */
    void (*set_race_info)(void *user, MenuHost *host, const AppRaceInfo *info);
    void (*bind_career)(void *user, MenuHost *host);              /* career natives bound again */
    /* the pending career mileage committed through the career host; 0 failed */
    int (*commit_mileage)(void *user, MenuHost *host, double a_distance, double v_distance);
    void (*return_to_menu)(void *user, MenuHost *host, const char *code); /* back into its menu on a race code */
    int (*set_return_page)(void *user, MenuHost *host, const char *name); /* 0 failed */
    void (*set_labo_return_project)(void *user, const char *project);
    /* a captured replay or ghost handed to the replay natives as pending */
    void (*hand_replay)(void *user, MenuHost *host, const AppReplayCapture *capture, const char *course_name);
    /* the page's "CourseName" translation of a course label, "" none */
    void (*course_name)(void *user, MenuHost *host, const char *label, char *out, size_t size);
    int (*take_bestlap_request)(void *user, MenuHost *host, char *name, size_t size); /* 0 none */
    int (*has_command)(void *user, MenuHost *host);               /* a menu command pending */
    void (*ghost_loaded)(void *user, MenuHost *host, int32_t lap_ms); /* the quick menu's best keeps the lower */
    /* the car (its label) and colour the host shows now; 0 none */
    int (*current_car)(void *user, MenuHost *host, char *car, size_t size, int32_t *colour);
    int (*current_course)(void *user, MenuHost *host, char *course, size_t size); /* 0 none */
    /* the menus' music and movies: made once the music player exists
     * (the second-layer volume stays the caller's, closed after the stop),
     * answering the movie record the page drawing reads (opaque here, null
     * none); stopped with every thread joined */
    void *(*start_menu_audio)(void *user, const char *image_path, double tempo, MusicPlayer *pcm_player,
                              DiscVolume *layer1);
    void (*stop_menu_audio)(void *user);
    void (*set_music_output_allowed)(void *user, int allowed); /* once, before the first pass */
    /* once a pass: the host followed, the gating, then its music step */
    void (*music_pass)(void *user, MenuHost *host, const AppMusicPass *pass);
    /* around the menu drawing: the drawn flags cleared before; after, with
     * no face drawn, the movie sound off and the request cleared */
    void (*movies_begin_frame)(void *user);
    void (*movies_end_frame)(void *user);
    void (*movies_clear_request)(void *user);  /* entering "MovieRoot" */
    void (*movies_music_off)(void *user);
    void (*movies_status)(void *user, AppMovieStatus *status); /* zeros */
    int (*activate_focused)(void *user, MenuHost *host); /* the focused widget activated; 0 none */
    int (*quick_tune)(void *user, MenuHost *host, AppQuickTune *tune); /* 0 none */
    /* project "logger": its four levels (-1..1) from pad 0 and the keys */
    void (*logger_levels)(void *user, MenuHost *host, const float levels[4]);
    int (*take_command)(void *user, MenuHost *host, char *command, size_t size);
    void (*post_command)(void *user, MenuHost *host, const char *command); /* as if the scripts asked */
    int (*take_custom_race)(void *user, MenuHost *host, AppCustomRace *race);
    /* a replay to play: the kind (1 theater, 2 attract) and its name */
    int (*take_replay)(void *user, MenuHost *host, int32_t *kind, char *name, size_t size);
    /* the replay theater asked to come back to it (the last return page) */
    int (*replay_theater_return)(void *user, MenuHost *host);
    int (*take_film)(void *user, MenuHost *host, char *path, size_t size); /* a film to develop */
    /* the menu movie's demonstration replays end (abort 1: the cycle too) */
    void (*end_movie)(void *user, MenuHost *host, int abort);
    int32_t (*take_logger_slot)(void *user, MenuHost *host);     /* -1 none */
    void (*draw)(void *user, MenuHost *host, int32_t *drawn, int32_t *not_drawn);
    /* the career top page's model faces, following the pointer when allowed */
    void (*update_top_models)(void *user, MenuHost *host, int pointer_allowed, float dt);
    float (*random_page_delay)(void *user, MenuHost *host);      /* 0 */
    /* automation: the start-up fixtures, scripted inputs and the
     * screenshot report (null members do nothing, answer 0 or "") */
    void (*set_catalog_preview)(void *user, MenuHost *host, int flag);
    int (*enter_settings)(void *user, MenuHost *host);           /* 0: no valid garage car */
    void (*set_photo_destination)(void *user, MenuHost *host, const char *course, const char *car);
    /* the host's Photo Outing course, car and colour; 0 none */
    int (*photo_destination)(void *user, MenuHost *host, char *course, char *car, size_t size, int32_t *colour);
    void (*add_garage_car)(void *user, MenuHost *host, const char *car);
    void (*push_menu_text)(void *user, MenuHost *host, const char *text);
    void (*add_custom_modes_tile)(void *user, MenuHost *host);
    void (*add_money)(void *user, MenuHost *host, int32_t amount); /* and the game options synchronised */
    /* a replay file's bytes become the replay natives' pending replay */
    void (*set_pending_replay)(void *user, MenuHost *host, const uint8_t *bytes, size_t size);
    void (*request_mission)(void *user, MenuHost *host, const char *race_code);
    void (*run_profile_chooser)(void *user, MenuHost *host);
    void (*connect_movie_faces)(void *user, MenuHost *host);
    /* the page's notices, model faces, car poses and option choices, and
     * with `whole_tree` every widget of the page, on standard output */
    void (*dump_page)(void *user, MenuHost *host, int whole_tree);
    int (*loading_fade_covered)(void *user);                     /* the fade covers the screen */
    void (*loading_fade_set_picture)(void *user, int32_t picture); /* forced for the run */
} AppMenuHooks;

/* Copies the table; null restores the null defaults. */
void app_set_menu_hooks(const AppMenuHooks *hooks);

MenuHost *app_menu_open_project(DiscVolume *disc, int32_t index);
void app_menu_close(MenuHost *host);
UiProject *app_menu_ui_project(MenuHost *host);
int app_menu_enter_start_page(MenuHost *host);
void app_menu_start_page(MenuHost *host, int32_t page);
void app_menu_tick(MenuHost *host);
int app_menu_open_profile_load_screen(DiscVolume *disc, int32_t slot);
int app_menu_show_dialog(MenuHost *host, const char *title, const char *message, int32_t kind, const char *label1,
                         const char *label2);
void app_menu_sync_options(MenuHost *host);
double app_menu_option_number(MenuHost *host, const char *key, double fallback);
void app_menu_set_options_layout_flag(int flag);
void app_menu_load_game_options(const char *path);
void app_loading_fade_load_pictures(DiscVolume *disc, const char *image_path);
void app_loading_fade_begin(void);
void app_loading_fade_end(void);
int app_loading_fade_state(void);
void app_loading_fade_draw(void);
void app_loading_fade_free(void);
int32_t app_menu_current_page(MenuHost *host);
int32_t app_menu_page_count(MenuHost *host);
const char *app_menu_page_name(MenuHost *host, int32_t page);
void app_menu_advance(MenuHost *host, float seconds);
void app_menu_set_held_directions(MenuHost *host, uint32_t bits);
void app_menu_input(MenuHost *host, int32_t code);
void app_menu_key_event(MenuHost *host, int32_t game_key, int32_t release);
int app_menu_activate_widget(MenuHost *host, const char *name);
int app_menu_take_route(MenuHost *host, char *route, size_t size);
int app_menu_enter_route_page(MenuHost *host, const char *page);
/* -1 without the member: the loop then opens the project and enters the
 * page itself. */
int app_menu_route_project(DiscVolume *disc, MenuHost **hosts, MenuHost **current, int32_t *current_index,
                           char *route);
int app_menu_quit_confirmed(MenuHost *host);
int app_menu_take_sequence(MenuHost *host, AppSequence *sequence);
void app_menu_set_race_info(MenuHost *host, const AppRaceInfo *info);
void app_menu_bind_career(MenuHost *host);
int app_menu_commit_mileage(MenuHost *host, double a_distance, double v_distance); /* 1 without the member */
void app_menu_return_to_menu(MenuHost *host, const char *code);
int app_menu_set_return_page(MenuHost *host, const char *name);
void app_menu_set_labo_return_project(const char *project);
void app_menu_hand_replay(MenuHost *host, const AppReplayCapture *capture, const char *course_name);
void app_menu_course_name(MenuHost *host, const char *label, char *out, size_t size);
int app_menu_take_bestlap_request(MenuHost *host, char *name, size_t size);
int app_menu_has_command(MenuHost *host);
void app_menu_ghost_loaded(MenuHost *host, int32_t lap_ms);
int app_menu_current_car(MenuHost *host, char *car, size_t size, int32_t *colour);
int app_menu_current_course(MenuHost *host, char *course, size_t size);
void *app_menu_start_menu_audio(const char *image_path, double tempo, MusicPlayer *pcm_player, DiscVolume *layer1);
void app_menu_stop_menu_audio(void);
void app_menu_set_music_output_allowed(int allowed);
void app_menu_music_pass(MenuHost *host, const AppMusicPass *pass);
void app_menu_movies_begin_frame(void);
void app_menu_movies_end_frame(void);
void app_menu_movies_clear_request(void);
void app_menu_movies_music_off(void);
void app_menu_movies_status(AppMovieStatus *status);
int app_menu_activate_focused(MenuHost *host);
void app_menu_logger_levels(MenuHost *host, const float levels[4]);
int app_menu_quick_tune(MenuHost *host, AppQuickTune *tune);
int app_menu_take_command(MenuHost *host, char *command, size_t size);
void app_menu_post_command(MenuHost *host, const char *command);
int app_menu_take_custom_race(MenuHost *host, AppCustomRace *race);
int app_menu_take_replay(MenuHost *host, int32_t *kind, char *name, size_t size);
int app_menu_replay_theater_return(MenuHost *host);
int app_menu_take_film(MenuHost *host, char *path, size_t size);
void app_menu_end_movie(MenuHost *host, int abort);
int32_t app_menu_take_logger_slot(MenuHost *host);
void app_menu_draw(MenuHost *host, int32_t *drawn, int32_t *not_drawn);
void app_menu_update_top_models(MenuHost *host, int pointer_allowed, float dt);
float app_menu_random_page_delay(MenuHost *host);
void app_menu_set_catalog_preview(MenuHost *host, int flag);
int app_menu_enter_settings(MenuHost *host);
void app_menu_set_photo_destination(MenuHost *host, const char *course, const char *car);
int app_menu_photo_destination(MenuHost *host, char *course, char *car, size_t size, int32_t *colour);
void app_menu_add_garage_car(MenuHost *host, const char *car);
void app_menu_push_menu_text(MenuHost *host, const char *text);
void app_menu_add_custom_modes_tile(MenuHost *host);
void app_menu_add_money(MenuHost *host, int32_t amount);
void app_menu_set_pending_replay(MenuHost *host, const uint8_t *bytes, size_t size);
void app_menu_request_mission(MenuHost *host, const char *race_code);
void app_menu_run_profile_chooser(MenuHost *host);
void app_menu_connect_movie_faces(MenuHost *host);
void app_menu_dump_page(MenuHost *host, int whole_tree);
int app_loading_fade_covered(void);
void app_loading_fade_set_picture(int32_t picture);

/* ------------------------------------------------------------------ */
/* Game state                                                           */

/* Registered by the game state. A null member answers: the state is
 * closed (0), no save folder (""), no profile loaded or recorded (0), the
 * fallback for option numbers, 0 for option arrays, pulls and writes, no
 * status text, nothing unsaved, auto save off, no page of the profile
 * screen (-1); opening, resetting and the rest do nothing. */
typedef struct AppGameHooks {
    void *user;
    int (*is_open)(void *user);                           /* open, also with saving off */
    const char *(*save_folder)(void *user);               /* "" when saving is off or closed */
    void (*open_folder)(void *user, const char *folder);  /* null or "": saving off */
    void (*save_startup)(void *user, const char *folder); /* open the folder, load the active slot */
    int (*active_slot)(void *user);                       /* the slot the folder records, 0 none */
    int (*current_slot)(void *user);                      /* loaded profile 1..8, 0 none */
    const char *(*status_text)(void *user);               /* the last save message */
    int (*has_unsaved_changes)(void *user);
    int (*auto_save_enabled)(void *user);
    double (*option_number)(void *user, const char *key, double fallback);
    int (*option_ints)(void *user, const char *key, int32_t *out, int count); /* exactly count numbers */
    int (*pull_game)(void *user, AdhocContext *ctx, AdhocObject *game, int flags); /* merged into the profile */
    int (*write_now)(void *user);                         /* the loaded slot written */
    void (*reset)(void *user);                            /* frees the save state */
    /* the car evaluator's hooks taken out again: evaluating an owned car,
     * model values and engine curves; making cars and part defaults */
    void (*remove_eval_hooks)(void *user);
    void (*remove_make_car_hooks)(void *user);
    /* the profile screen of the "save" project */
    int32_t (*profile_start_page)(void *user, MenuHost *host); /* the page it chose */
    void (*profile_show_welcome)(void *user, MenuHost *host);
    /* a key (the game's key code, an X keysym; 0 for typed text alone)
     * with its typed text for the screen's name entry: 1 used */
    int (*profile_name_key)(void *user, MenuHost *host, int32_t key, const char *text);
    void (*profile_set_compact_buttons)(void *user, MenuHost *host, int32_t compact); /* 1 hides "Export" */
    void (*profile_refresh_name_entry)(void *user, MenuHost *host);
    void (*profile_set_player_name)(void *user, MenuHost *host, const char *name); /* the name entry's text */
} AppGameHooks;

/* Copies the table; null restores the null defaults. */
void app_set_game_hooks(const AppGameHooks *hooks);

int app_save_is_open(void);
const char *app_save_folder(void);
void app_save_open_folder(const char *folder);
void app_save_startup(const char *folder);
int app_save_active_slot(void);
int app_save_current_slot(void);
const char *app_save_status_text(void);
int app_save_has_unsaved_changes(void);
int app_save_auto_save_enabled(void);
double app_save_option_number(const char *key, double fallback);
int app_save_option_ints(const char *key, int32_t *out, int count);
int app_save_pull_game(AdhocContext *ctx, AdhocObject *game, int flags);
int app_save_write_now(void);
void app_save_reset(void);
void app_game_remove_eval_hooks(void);
void app_game_remove_make_car_hooks(void);
int32_t app_profile_start_page(MenuHost *host);
void app_profile_show_welcome(MenuHost *host);
int app_profile_name_key(MenuHost *host, int32_t key, const char *text);
void app_profile_set_compact_buttons(MenuHost *host, int32_t compact);
void app_profile_refresh_name_entry(MenuHost *host);
void app_profile_set_player_name(MenuHost *host, const char *name);

/* ------------------------------------------------------------------ */
/* Race presentation                                                    */

/* Null members: nothing is told. */
typedef struct AppPresentHooks {
    void *user;
    /* the 16:9 flag, each time the video settings are applied */
    void (*set_widescreen)(void *user, int flag);
} AppPresentHooks;

void app_set_present_hooks(const AppPresentHooks *hooks);
void app_present_set_widescreen(int flag);

/* ------------------------------------------------------------------ */
/* Race session                                                         */

/* Null members: no context, rating service or evaluator; a field of 6
 * cars. */
typedef struct AppRaceHooks {
    void *user;
    RaceContext *(*context_create)(void *user, const char *image_path);
    void (*context_destroy)(void *user, RaceContext *context);
    void *(*rating_create)(void *user, const char *image_path); /* the car rating service */
    void (*rating_destroy)(void *user, void *rating);
    void *(*eval_create)(void *user, const char *image_path);   /* the car evaluator */
    void (*eval_destroy)(void *user, void *evaluator);
    /* the evaluator made the game state's hooks for making cars, part
     * defaults, evaluating an owned car, model values and engine curves */
    void (*eval_install)(void *user, void *evaluator);
    int32_t (*read_field_size)(void *user); /* cars of the next race */
    /* the main loop's four hooks: 0 ends the loop (the result set in
     * `loop`); null members let it go on */
    int (*exit_check)(void *user, MainLoopState *loop);
    int (*load_poll)(void *user, MainLoopState *loop);
    int (*finish_poll)(void *user, MainLoopState *loop);
    int (*race_frame)(void *user, MainLoopState *loop, float dt, int *drawn);
    /* starting races: 1 started; 0 with the reason in `message` (null
     * members fail with an empty message) */
    int (*start_quick_race)(void *user, const AppQuickRace *race, char *message, size_t size);
    int (*start_custom_race)(void *user, const AppCustomRace *race, char *message, size_t size);
    int (*restart)(void *user, char *message, size_t size);
    /* 1 when the spectator flag changed */
    int (*set_spectator)(void *user, int flag);
    int (*has_recorded_commands)(void *user);
    /* replays from the menus: 1 opened (labels filled), 0 unreadable */
    int (*open_replay)(void *user, int32_t kind, const char *name, char *course, char *car, size_t size);
    int (*start_replay)(void *user, char *message, size_t size);
    void (*end)(void *user);                      /* the race or replay ended */
    /* the race screens: a key (SDL key code, game key code, release) and
     * the cinema camera's look */
    void (*screen_key)(void *user, int32_t key, uint32_t game_key, int32_t release);
    void (*cinema_look)(void *user, int32_t dx, int32_t dy, int32_t wheel);
    void (*toggle_inspection_camera)(void *user);
    int (*toggle_cinema_camera)(void *user);      /* 1 when it is now on */
    int (*cinema_camera_on)(void *user);
    void (*cinema_key)(void *user, int32_t key);
    /* measurement and test switches: the race stops advancing while its
     * view keeps rendering; the view's draws of the last frame */
    void (*freeze_step)(void *user, int frozen);
    uint32_t (*draw_count)(void *user);
    /* a replay file installed before the quick menu shows, or (play)
     * installed and played instead of the race: 0 with the reason */
    int (*install_replay)(void *user, const char *path, int play, char *message, size_t size);
    void (*arm_elimination)(void *user, int thunder);
    /* career races, each with the host the scripts run in; 1 started with
     * `info` read back (and, for a licence, the host's best time), 0 with
     * the reason (null members fail with an empty message) */
    int (*start_licence)(void *user, MenuHost *host, const char *code, AppRaceInfo *info, char *message,
                         size_t size);
    int (*start_mission)(void *user, MenuHost *host, const char *code, AppRaceInfo *info, char *message,
                         size_t size);
    /* a career event, or a championship continued from the host's stored
     * context or begun at round 0 (`info` says which round) */
    int (*start_event)(void *user, MenuHost *host, const char *label, int32_t championship, const uint32_t rng[4],
                       AppRaceInfo *info, char *message, size_t size);
    int (*start_next_round)(void *user, MenuHost *host, const char *label, int32_t round, AppRaceInfo *info,
                            char *message, size_t size);
    int (*read_event_rng)(void *user, uint32_t out[4]);          /* 0 unread */
    int (*championship_field)(void *user, int32_t field[6]);    /* 0 failed */
    int (*order_standings)(void *user, int32_t standings[6]);   /* 0 failed */
    /* the examination after a licence; 0 none */
    int (*next_licence_code)(void *user, const char *code, char *out, size_t size);
    void (*clear_result)(void *user);                            /* the session result */
    int (*start_demonstration)(void *user, char *message, size_t size);
    /* the race as a replay record; 0 refused, with the reason */
    int (*capture_replay)(void *user, AppReplayCapture *capture, char *message, size_t size);
    int (*export_ghost)(void *user, AppReplayCapture *capture); /* 0 no lap kept */
    /* the logger: the analysis of KIVO_LOGGER_ANALYZE; the recordings
     * described for the menus with its callbacks installed; a slot
     * rebuilt from a best-lap replay file */
    int (*logger_analyze)(void *user, char *message, size_t size);
    void (*logger_prepare)(void *user, int32_t licence_best_ms);
    int (*logger_load_slot)(void *user, int32_t slot, const char *name, char *message, size_t size);
    /* a best-lap replay file offered as the ghost; 1 accepted */
    int (*load_ghost)(void *user, const char *name, int32_t *lap_ms, size_t *steps);
    /* the started race's entry list posted to the quick menus */
    void (*post_entry_list)(void *user, MenuHost *host);
    /* the career host's riding car installed as the prepared race's car
     * (0 failed); the race restarted with a quick tune (0 with the reason) */
    int (*install_riding_car)(void *user, MenuHost *host);
    int (*restart_tuned)(void *user, const AppQuickTune *tune, char *message, size_t size);
    /* back from the settings: the units read again; after the garage
     * setting the riding car installed and the race restarted: 1 done, 0
     * nothing to apply (a licence, no car, the player finished), -1
     * failed with the reason */
    void (*reread_units)(void *user);
    int (*apply_garage_setting)(void *user, MenuHost *host, char *message, size_t size);
    /* the custom modes' fail screen over a failed race: open, a key
     * (the game's key code), answered once (1, retry or not), restarting
     * the failed race (0 with the reason), drawn instead of the overlay */
    int (*fail_screen_open)(void *user);
    void (*fail_screen_key)(void *user, uint32_t game_key);
    int (*fail_screen_take_answer)(void *user, int *retry);
    int (*restart_failed)(void *user, char *message, size_t size);
    void (*fail_screen_draw)(void *user);
    /* post-race: a licence's result screen shows; the race presentation
     * reset before the menus come back */
    int (*licence_result_showing)(void *user);
    void (*reset_presentation)(void *user);
    /* the race screens' pointer: a virtual point (480 lines), whether it
     * lies in the picture, the button action */
    void (*screen_pointer)(void *user, float x, float y, int inside, uint32_t action);
    /* a licence demonstration loading, and Esc's return from it to the
     * examination menu (0 with the reason) */
    int (*demonstration_running)(void *user);
    int (*demonstration_return)(void *user, char *message, size_t size);
    /* the elimination's test keys: a strike asked for while one runs (1),
     * the fail test's state logged */
    int (*test_strike)(void *user);
    void (*log_fail_test)(void *user);
    /* the race has a view a photo may be taken of (F5 or its trigger) */
    int (*photo_allowed)(void *user);
    void (*pause)(void *user, int paused);
    /* a split-screen battle with recorded commands saved as a replay
     * file; 0 when there is none to save or it failed */
    int (*save_battle_replay)(void *user, char *name, size_t size);
    /* after a racing frame: the retry request taken, whether the race
     * wants the frame's picture as its replay thumbnail (a copy is
     * taken), and its overlay drawn */
    void (*take_retry)(void *user);
    int (*wants_thumbnail)(void *user);
    void (*set_thumbnail)(void *user, const uint8_t *rgba, int32_t width, int32_t height);
    void (*draw_overlay)(void *user);
    void (*draw_field_label)(void *user); /* the cars of a field with phantoms */
    /* the race view's course preview: begins loading a car on a course
     * (the course-load poll finishes it), turns and zooms the orbit
     * camera, draws, and unloads */
    int (*preview_start)(void *user, const char *car, const char *course, int32_t colour);
    void (*preview_orbit)(void *user, float turn, float zoom);
    void (*preview_draw)(void *user);
    void (*preview_unload)(void *user);
    /* the elimination strike: its step each frame, its time (-1 none) */
    void (*strike_step)(void *user, float dt);
    float (*strike_seconds)(void *user);
} AppRaceHooks;

void app_set_race_hooks(const AppRaceHooks *hooks);

RaceContext *app_race_context_create(const char *image_path);
void app_race_context_destroy(RaceContext *context);
void *app_race_rating_create(const char *image_path);
void app_race_rating_destroy(void *rating);
void *app_race_eval_create(const char *image_path);
void app_race_eval_destroy(void *evaluator);
void app_race_eval_install(void *evaluator);
int32_t app_race_read_field_size(void);
int app_race_exit_check(MainLoopState *loop);
int app_race_load_poll(MainLoopState *loop);
int app_race_finish_poll(MainLoopState *loop);
int app_race_frame(MainLoopState *loop, float dt, int *drawn);
int app_race_start_quick(const AppQuickRace *race, char *message, size_t size);
int app_race_start_custom(const AppCustomRace *race, char *message, size_t size);
int app_race_restart(char *message, size_t size);
int app_race_set_spectator(int flag);
int app_race_has_recorded_commands(void);
int app_race_open_replay(int32_t kind, const char *name, char *course, char *car, size_t size);
int app_race_start_replay(char *message, size_t size);
void app_race_end(void);
void app_race_screen_key(int32_t key, uint32_t game_key, int32_t release);
void app_race_cinema_look(int32_t dx, int32_t dy, int32_t wheel);
void app_race_toggle_inspection_camera(void);
int app_race_toggle_cinema_camera(void);
int app_race_cinema_camera_on(void);
void app_race_cinema_key(int32_t key);
int app_race_start_licence(MenuHost *host, const char *code, AppRaceInfo *info, char *message, size_t size);
int app_race_start_mission(MenuHost *host, const char *code, AppRaceInfo *info, char *message, size_t size);
int app_race_start_event(MenuHost *host, const char *label, int32_t championship, const uint32_t rng[4],
                         AppRaceInfo *info, char *message, size_t size);
int app_race_start_next_round(MenuHost *host, const char *label, int32_t round, AppRaceInfo *info, char *message,
                              size_t size);
int app_race_read_event_rng(uint32_t out[4]);
int app_race_championship_field(int32_t field[6]);
int app_race_order_standings(int32_t standings[6]);
int app_race_next_licence_code(const char *code, char *out, size_t size);
void app_race_clear_result(void);
int app_race_start_demonstration(char *message, size_t size);
int app_race_capture_replay(AppReplayCapture *capture, char *message, size_t size);
int app_race_export_ghost(AppReplayCapture *capture);
int app_race_logger_analyze(char *message, size_t size);
void app_race_logger_prepare(int32_t licence_best_ms);
int app_race_logger_load_slot(int32_t slot, const char *name, char *message, size_t size);
int app_race_load_ghost(const char *name, int32_t *lap_ms, size_t *steps);
void app_race_post_entry_list(MenuHost *host);
int app_race_install_riding_car(MenuHost *host); /* 1 without the member */
int app_race_restart_tuned(const AppQuickTune *tune, char *message, size_t size);
void app_race_reread_units(void);
int app_race_apply_garage_setting(MenuHost *host, char *message, size_t size);
int app_race_fail_screen_open(void);
void app_race_fail_screen_key(uint32_t game_key);
int app_race_fail_screen_take_answer(int *retry);
int app_race_restart_failed(char *message, size_t size);
void app_race_fail_screen_draw(void);
int app_race_licence_result_showing(void);
void app_race_reset_presentation(void);
void app_race_screen_pointer(float x, float y, int inside, uint32_t action);
int app_race_demonstration_running(void);
int app_race_demonstration_return(char *message, size_t size);
int app_race_test_strike(void);
void app_race_log_fail_test(void);
int app_race_photo_allowed(void);
void app_race_pause(int paused);
int app_race_save_battle_replay(char *name, size_t size);
void app_race_take_retry(void);
int app_race_wants_thumbnail(void);
void app_race_set_thumbnail(const uint8_t *rgba, int32_t width, int32_t height);
void app_race_draw_overlay(void);
void app_race_draw_field_label(void);
int app_race_preview_start(const char *car, const char *course, int32_t colour);
void app_race_preview_orbit(float turn, float zoom);
void app_race_preview_draw(void);
void app_race_preview_unload(void);
void app_race_strike_step(float dt);
void app_race_freeze_step(int frozen);
uint32_t app_race_draw_count(void);
int app_race_install_replay(const char *path, int play, char *message, size_t size);
void app_race_arm_elimination(int thunder);
float app_race_strike_seconds(void);

/* ------------------------------------------------------------------ */
/* Car models, showroom and Photo Outing                                */

/* Null members: no showroom or Photo Outing; the launcher photograph
 * fails with exit code 1. */
typedef struct AppModelsHooks {
    void *user;
    /* with the plain backdrop, or in the studio room */
    Showroom *(*showroom_create)(void *user, const char *image_path, int plain);
    void (*showroom_destroy)(void *user, Showroom *showroom);
    /* the studio's camera given up for the default one */
    void (*showroom_clear_camera)(void *user, Showroom *showroom);
    /* entering "CarRoot": the car fades in again, the drop-in and the
     * light animation start over */
    void (*showroom_reset_car)(void *user, Showroom *showroom);
    void (*showroom_load_room)(void *user, Showroom *showroom);
    void (*showroom_clear_previews)(void *user, Showroom *showroom); /* no wheel or wing preview */
    void (*showroom_set_screen_width)(void *user, Showroom *showroom, int32_t width);
    /* the main loop's showroom on "CarRoot": a car drawn with a turn step,
     * its colour, and a colour request moved on by n colours */
    void (*showroom_draw)(void *user, Showroom *showroom, const char *car, float step);
    void (*showroom_set_colour)(void *user, Showroom *showroom, int32_t colour);
    void (*showroom_advance_colour)(void *user, Showroom *showroom, int32_t count);
    PhotoOuting *(*photo_create)(void *user, const char *image_path);
    void (*photo_shutter)(void *user, PhotoOuting *photo); /* the shutter of "photo_shoot" */
    /* Photo Outing over a race, shown on the photo-shoot host: 1 when it
     * took over the race view (the race gives its camera, frame callbacks
     * and car bounds); its preview on the photo-save host; back to
     * shooting; leaving */
    int (*photo_enter_race)(void *user, PhotoOuting *photo, RaceContext *race, MenuHost *host);
    int (*photo_enter_preview)(void *user, PhotoOuting *photo, MenuHost *host);
    void (*photo_return_to_shooting)(void *user, PhotoOuting *photo);
    void (*photo_leave)(void *user, PhotoOuting *photo);
    /* a saved film developed on the photo-save host, with a progress
     * callback for the load; 1 opened */
    int (*photo_open_film)(void *user, PhotoOuting *photo, MenuHost *host, const char *path,
                           void (*progress)(void *ignored));
    void (*photo_draw)(void *user, PhotoOuting *photo);   /* its view instead of the page */
    void (*photo_status)(void *user, PhotoOuting *photo); /* its status, once a frame */
    void (*photo_destroy)(void *user, PhotoOuting *photo);
    /* the launcher backdrop from an image into a file; the exit code */
    int (*launcher_photograph)(void *user, const char *image_path, const char *output);
    /* automation: Photo Outing's scene loaded and placed on the host's
     * shot (progress called on the way), 0 when it cannot; the showroom
     * drew its car this frame (null: 1) and the name of its colour ("") */
    int (*photo_load_scene)(void *user, PhotoOuting *photo, MenuHost *host, const char *course, const char *car,
                            int32_t colour, void (*progress)(void *), void *progress_user);
    int (*showroom_drawn)(void *user, Showroom *showroom);
    const char *(*showroom_colour_name)(void *user, Showroom *showroom);
    /* Photo Outing's camera and car positions (0 none) and its aim in
     * degrees (its shutter is `photo_shutter`) */
    int (*photo_positions)(void *user, PhotoOuting *photo, float camera[3], float car[3]);
    void (*photo_aim)(void *user, PhotoOuting *photo, float heading, float pitch);
    /* the studio's camera (eye and target) and the car's place on the
     * floor and turn; a field of view of 0 or less is the showroom's own */
    void (*showroom_set_view)(void *user, Showroom *showroom, const float eye[3], const float target[3],
                              const float car[3], float car_angle, float fov_degrees);
    /* the car's load: 1 shown, 0 still loading, -1 failed (null: 1) */
    int (*showroom_poll_car)(void *user, Showroom *showroom, const char *car);
    /* a plain backdrop of one colour instead of the room (on 0: the room) */
    void (*showroom_set_plain_backdrop)(void *user, Showroom *showroom, int on, uint8_t r, uint8_t g, uint8_t b);
    /* the car's place on the floor (null: 0, 0) */
    void (*showroom_car_floor)(void *user, Showroom *showroom, float *x, float *z);
    /* the studio room's theme and light: the dark flag and the light's
     * red, green and blue 0..1 (null rgb: white); null member: no change */
    void (*showroom_set_backdrop)(void *user, Showroom *showroom, int dark, const float rgb[3]);
} AppModelsHooks;

void app_set_models_hooks(const AppModelsHooks *hooks);

Showroom *app_showroom_create(const char *image_path, int plain);
void app_showroom_destroy(Showroom *showroom);
void app_showroom_clear_camera(Showroom *showroom);
void app_showroom_reset_car(Showroom *showroom);
void app_showroom_load_room(Showroom *showroom);
void app_showroom_clear_previews(Showroom *showroom);
void app_showroom_set_screen_width(Showroom *showroom, int32_t width);
void app_showroom_set_view(Showroom *showroom, const float eye[3], const float target[3], const float car[3],
                           float car_angle, float fov_degrees);
int app_showroom_poll_car(Showroom *showroom, const char *car);
void app_showroom_set_plain_backdrop(Showroom *showroom, int on, uint8_t r, uint8_t g, uint8_t b);
void app_showroom_car_floor(Showroom *showroom, float *x, float *z);
void app_showroom_set_backdrop(Showroom *showroom, int dark, const float rgb[3]);
void app_showroom_draw(Showroom *showroom, const char *car, float step);
void app_showroom_set_colour(Showroom *showroom, int32_t colour);
void app_showroom_advance_colour(Showroom *showroom, int32_t count);
PhotoOuting *app_photo_create(const char *image_path);
void app_photo_shutter(PhotoOuting *photo);
int app_photo_enter_race(PhotoOuting *photo, RaceContext *race, MenuHost *host);
int app_photo_enter_preview(PhotoOuting *photo, MenuHost *host);
void app_photo_return_to_shooting(PhotoOuting *photo);
void app_photo_leave(PhotoOuting *photo);
int app_photo_open_film(PhotoOuting *photo, MenuHost *host, const char *path, void (*progress)(void *ignored));
void app_photo_draw(PhotoOuting *photo);
void app_photo_status(PhotoOuting *photo);
void app_photo_destroy(PhotoOuting *photo);
int app_photo_launcher_photograph(const char *image_path, const char *output);
int app_photo_load_scene(PhotoOuting *photo, MenuHost *host, const char *course, const char *car, int32_t colour,
                         void (*progress)(void *), void *progress_user);
int app_showroom_drawn(Showroom *showroom);
const char *app_showroom_colour_name(Showroom *showroom);
int app_photo_positions(PhotoOuting *photo, float camera[3], float car[3]);
void app_photo_aim(PhotoOuting *photo, float heading, float pitch);

/* ------------------------------------------------------------------ */
/* Audio, music and movies                                              */

/* Null members: no music player, custom music or music folder. The
 * menus drive the player and the movies themselves. */
typedef struct AppAudioHooks {
    void *user;
    /* the "Music" folder beside the settings file; 1 when it exists */
    int (*music_create_folder)(void *user, const char *settings_path, char *folder, size_t size);
    MusicPlayer *(*music_player_create)(void *user, const char *image_path);
    void (*music_player_destroy)(void *user, MusicPlayer *player);
    void (*jukebox_detach)(void *user);
    /* the custom-music hook removed and the library closed, when open */
    void (*music_library_close)(void *user);
    /* the custom-music library: opened before the first pass (when its
     * setting is on), polled before every pass */
    void (*music_library_open)(void *user);
    void (*music_library_poll)(void *user);
    /* a menu movie that played to its end since the last call, with its
     * frames */
    int (*movie_take_finished)(void *user, char *name, size_t size, uint64_t *frames);
    /* what the screenshot waits for: a jukebox view fixture still running,
     * the current movie (its name, "" none; whether it still has no
     * picture) and the frames a movie player showed (0 none) */
    int (*jukebox_fixture_running)(void *user);
    const char *(*movie_name)(void *user);
    int (*movie_waiting)(void *user);
    int (*movie_frames)(void *user, uint64_t *frames);
} AppAudioHooks;

void app_set_audio_hooks(const AppAudioHooks *hooks);

int app_music_create_folder(const char *settings_path, char *folder, size_t size);
MusicPlayer *app_music_player_create(const char *image_path);
void app_music_player_destroy(MusicPlayer *player);
void app_jukebox_detach(void);
void app_music_library_close(void);
void app_music_library_open(void);
void app_music_library_poll(void);
int app_movie_take_finished(char *name, size_t size, uint64_t *frames);
int app_jukebox_fixture_running(void);
const char *app_movie_name(void);
int app_movie_waiting(void);
int app_movie_frames(uint64_t *frames);

/* ------------------------------------------------------------------ */
/* Front end: launcher, options store, studio, presence, update         */

/* What the studio reads of the save for its front door. */
typedef struct AppStudioSummary {
    char car[96];    /* the riding car's label */
    int32_t colour;  /* in: the launcher's colour; out: the car's */
    char wheel[96];  /* "" none */
    char wing[96];   /* "" none */
    char line[256];  /* the summary line, "" when there is no save */
} AppStudioSummary;

/* The studio front door's status lines, prepared by start-up. */
typedef struct AppStudioStatus {
    int32_t disc_ready;
    char disc[256];
    char save[256];
    char car[256];
    char mods[64];
    char renderer[32];
    char wheel[96], wing[96]; /* the save's wheel and wing previews, "" none */
} AppStudioStatus;

/* What the options layer reads of an input event. */
typedef struct AppOptionsInput {
    int32_t from_controller, is_mouse, absolute;
    int32_t controller_style; /* 2 for the console maker's pad type */
    int32_t x, y, wheel;     /* window pixels, or relative motion */
    uint32_t mouse_action;   /* 1 left up, 2 right up, 3 left down, 4 left drag */
} AppOptionsInput;

/* Registered by the front end with its options store as `user`. A null
 * member answers as a program without it: launch mode 1 (the game) with
 * the arguments and the configuration path unchanged, an empty store
 * that keeps and saves nothing, settings left at their pre-load values,
 * the settings parity holding, presence and update idle (nothing reaches
 * the network), the setup wizard, studio and picture runs ending the
 * program (the picture run with exit code 1). */
typedef struct AppFrontendHooks {
    void *user;
    const char *(*options_get)(void *user, const char *key, const char *fallback);
    int (*options_set)(void *user, const char *key, const char *value);
    int (*options_save)(void *user);              /* writes options.ini */
    int (*options_modified)(void *user);          /* the store's modified flag */
    void (*options_set_modified)(void *user, int flag);
    /* -1 error, 0 quit, 1 the game, 2 the studio front-end; may rewrite
     * the arguments and fills the launcher's record */
    int (*launcher_prepare)(void *user, int *argc, char ***argv, LauncherConfig *config);
    /* the settings path to load, null when the launcher's own "video.ini"
     * means the default files */
    const char *(*config_path)(void *user, const char *path, const char *launcher_path);
    void (*load_settings)(void *user, AppSettings *settings, int use_files, const char *path);
    void (*apply_at_start)(void *user, AppSettings *settings);
    int (*settings_parity)(void *user);           /* 1: studio and in-game option rows agree */
    void (*presence_set_log_hook)(void *user);    /* presence lines go to presence.log */
    void (*presence_configure)(void *user, int enabled, const char *app_id);
    void (*presence_shutdown)(void *user);
    void (*update_start)(void *user, int auto_check);
    /* at a normal exit: the update staged this run is installed */
    void (*update_install_at_exit)(void *user);
    int (*wizard_run)(void *user, LauncherConfig *config); /* 1 continues into the game */
    /* 1 when the save has a riding car */
    int (*studio_save_summary)(void *user, const char *saves, DiscVolume *disc, AppStudioSummary *summary);
    void (*studio_set_status)(void *user, const AppStudioStatus *status, const char *options_path);
    /* 2 when START was chosen, otherwise the exit code */
    int (*studio_run)(void *user, Showroom *showroom, DiscVolume *disc, const char *car, const char *shot,
                      int32_t colour, int front_end);
    /* the car preview ("--preview", the picture set with KIVO_PICTURE);
     * the exit code of the run */
    int (*studio_picture_mode)(void *user, Showroom *showroom, const char *car, const char *prefix,
                               int32_t colour);
    /* the main loop: the input device in use (with input hints on) and
     * desktop mouse input as pointer moves and clicks of the menus */
    void (*options_menu_input)(void *user, MenuHost *host, const AppOptionsInput *input, int input_hints,
                               int desktop_menu);
    /* the graphics options applied in classic (1) or the player's form */
    void (*apply_graphics_form)(void *user, int classic);
    void (*options_scroll_focus)(void *user); /* the options page keeps its focus in view */
    /* the launcher font: a text's width at a scale (-1 while the font is
     * not ready) and the text drawn on the virtual screen */
    float (*font_text_width)(void *user, const char *text, float scale);
    void (*font_draw_text)(void *user, const char *text, float x, float y, float scale, const uint8_t colour[4]);
    /* chat presence's activity, once a frame */
    void (*presence_update)(void *user, const char *activity, const char *course, MenuHost *host, const char *car,
                            int32_t state, int32_t project);
    /* what the race reads: a store number within min..max (else the
     * default), the assist line, the sense-of-speed switches and the
     * level it advances once a race frame */
    int32_t (*options_get_int)(void *user, const char *key, int32_t fallback, int32_t min, int32_t max);
    int (*options_assist_line)(void *user);
    int (*options_speed_fov)(void *user);
    int (*options_speed_fov_degrees)(void *user);
    int (*options_speed_cam_lag)(void *user);
    int (*options_speed_shake)(void *user);
    int (*options_speed_wind)(void *user);
    int (*options_speed_road_roar)(void *user);
    void (*options_update_speed_level)(void *user, float kmh, float frame_seconds);
    float (*options_speed_level)(void *user);
} AppFrontendHooks;

void app_set_frontend_hooks(const AppFrontendHooks *hooks);

const char *app_options_get(const char *key, const char *fallback);
int app_options_set(const char *key, const char *value);
int app_options_save(void);
int app_options_modified(void);
void app_options_set_modified(int flag);
int app_launcher_prepare(int *argc, char ***argv, LauncherConfig *config);
const char *app_options_config_path(const char *path, const char *launcher_path);
void app_options_load_settings(AppSettings *settings, int use_files, const char *path);
void app_options_apply_at_start(AppSettings *settings);
int app_studio_settings_parity(void);
void app_presence_set_log_hook(void);
void app_presence_configure(int enabled, const char *app_id);
void app_presence_shutdown(void);
void app_update_start(int auto_check);
void app_update_install_at_exit(void);
int app_wizard_run(LauncherConfig *config);
int app_studio_save_summary(const char *saves, DiscVolume *disc, AppStudioSummary *summary);
void app_studio_set_status(const AppStudioStatus *status, const char *options_path);
void app_options_menu_input(MenuHost *host, const AppOptionsInput *input, int input_hints, int desktop_menu);
void app_apply_graphics_form(int classic);
void app_options_scroll_focus(void);
float app_font_text_width(const char *text, float scale);
void app_font_draw_text(const char *text, float x, float y, float scale, const uint8_t colour[4]);
void app_presence_update(const char *activity, const char *course, MenuHost *host, const char *car, int32_t state,
                         int32_t project);
int app_studio_run(Showroom *showroom, DiscVolume *disc, const char *car, const char *shot, int32_t colour,
                   int front_end);
int app_studio_picture_mode(Showroom *showroom, const char *car, const char *prefix, int32_t colour);
int32_t app_options_get_int(const char *key, int32_t fallback, int32_t min, int32_t max); /* the default */
int app_options_assist_line(void);                                                     /* 0 */
int app_options_speed_fov(void);
int app_options_speed_fov_degrees(void);
int app_options_speed_cam_lag(void);
int app_options_speed_shake(void);
int app_options_speed_wind(void);
int app_options_speed_road_roar(void);
void app_options_update_speed_level(float kmh, float frame_seconds);
float app_options_speed_level(void);

#endif
