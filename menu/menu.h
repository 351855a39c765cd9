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
#include "disc/fs/disc_fs.h"
#include "platform/app/config/app_settings.h"
#include "ui/ui.h"

typedef struct MenuHost MenuHost;
typedef struct MenuSound MenuSound;         /* the audio subsystem's menu sound bank */
typedef struct ProfileScreen ProfileScreen; /* the game state's Save Games screen */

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
/* A script number as a float: beyond the float range, an infinity. */
float menu_number_to_float(double value);
/* A string parsed from its leading decimal digits, a number truncated, 0
 * for anything else. */
int32_t menu_value_to_int(const AdhocValue *value);
AdhocObject *menu_new_member_object(AdhocContext *ctx, AdhocObject *parent, const char *name);
/* The member object of that name, made when absent. */
AdhocObject *menu_member_object(AdhocContext *ctx, AdhocObject *object, const char *name);

/* `main.game.option.<key>` of a host (the default when absent or nil). */
double menu_get_option_number(MenuHost *host, const char *key, double fallback);
const char *menu_get_option_string(MenuHost *host, const char *key, const char *fallback);

/* ------------------------------------------------------------------ */
/* Neighbours above the host. Each setter copies the table; null restores
 * the null defaults. The comment of each member gives the answer of a
 * null member.                                                         */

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
} MenuGameHooks;

/* Members arrive with the race-session calls of the later menu parts. */
typedef struct MenuRaceHooks {
    void *user;
} MenuRaceHooks;

/* Members arrive with the page drawing of the later menu parts. */
typedef struct MenuRenderHooks {
    void *user;
} MenuRenderHooks;

typedef struct MenuShowroomHooks {
    void *user;
    /* the 17 photo-camera parameters from the game image beside the disc */
    int (*read_photo_params)(void *user, DiscVolume *disc, float out[17]); /* 0: not read */
} MenuShowroomHooks;

typedef struct MenuAudioHooks {
    void *user;
    MenuSound *(*sound_create)(void *user, DiscVolume *disc);    /* none */
    void (*sound_destroy)(void *user, MenuSound *sound);         /* nothing */
    void (*jukebox_attach)(void *user, MenuHost *host);          /* nothing */
    void (*sound_set_volume)(void *user, MenuSound *sound, float volume); /* nothing */
    int (*sound_play)(void *user, MenuSound *sound, const char *effect);   /* 0: not played */
} MenuAudioHooks;

typedef struct MenuFrontendHooks {
    void *user;
    void (*options_build_screen)(void *user, const AppSettings *settings, MenuHost *host); /* nothing */
} MenuFrontendHooks;

void menu_set_game_hooks(const MenuGameHooks *hooks);
void menu_set_race_hooks(const MenuRaceHooks *hooks);
void menu_set_render_hooks(const MenuRenderHooks *hooks);
void menu_set_showroom_hooks(const MenuShowroomHooks *hooks);
void menu_set_audio_hooks(const MenuAudioHooks *hooks);
void menu_set_frontend_hooks(const MenuFrontendHooks *hooks);

#endif
