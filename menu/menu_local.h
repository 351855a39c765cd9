/*
 * menu_local.h: what the files of the menu host share: the MenuHost
 * record, the wrappers of the neighbours' hook tables, and the routines
 * every native binding uses.
 *
 * Fields marked "later" are state of menu parts that are not built yet;
 * the host declares and releases them so that opening and closing keep
 * one order.
 */
#ifndef KIVO_MENU_LOCAL_H
#define KIVO_MENU_LOCAL_H

#include "menu/menu.h"
#include "disc/data/disc_data.h"
#include "platform/host/host.h"

#include <stdint.h>

enum {
    MENU_EVENT_QUEUE_MAX = 128,
    MENU_EVENTS_PER_TICK = 64,
    MENU_PAGE_EXTRA_MAX = 8,
    MENU_VISIBLE_CALLBACK_MAX = 8,
    MENU_ITEM_UPDATE_MAX = 64,
    MENU_PENDING_PER_APPLY = 16,
    MENU_ENTRY_CAR_SLOTS = 6,
    MENU_PHOTO_PARAM_COUNT = 17,
    MENU_EVENT_LOOP_MAX = 32,
};

enum { MENU_PROJECT_OPTION = 3, MENU_PROJECT_SLIDE = 17 };

/* A playlist record: a 16-byte header (count, shuffle flag at 6) and 128
 * entries of 16 bytes; the jukebox's extra lists hold 256 tracks. */
enum { MENU_PLAYLIST_RECORD_SIZE = 2064, MENU_PLAYLIST_ENTRIES = 128, MENU_JUKEBOX_LIST_MAX = 256 };

enum { MENU_OP_NONE = 0, MENU_OP_PUSH = 1, MENU_OP_START = 2, MENU_OP_CLOSE = 3 };

typedef struct MenuWatcher {
    AdhocObject *watcher;
    int32_t ticks;
} MenuWatcher;

/* The six spec-database images the car natives read, loaded once. */
enum {
    MENU_CAR_INDEX,          /* GENERIC_CAR.idi */
    MENU_CAR_ROWS,           /* GENERIC_CAR.dbt */
    MENU_CAR_NAMES,          /* CAR_NAME_american.dbt */
    MENU_CAR_STRINGS,        /* american_StrDB.sdb */
    MENU_CAR_VARIATION_KEYS, /* CAR_VARIATION_american.dbt */
    MENU_CAR_VARIATIONS,     /* VARIATIONamerican.dbt */
    MENU_CAR_TABLE_COUNT
};

typedef struct MenuCarTables {
    uint8_t *image[MENU_CAR_TABLE_COUNT];
    uint64_t size[MENU_CAR_TABLE_COUNT];
    int32_t loaded; /* set before the reads: a missing file stays missing */
} MenuCarTables;

/* A widget animator made by the scripts (menu_actors.cpp). The record
 * belongs to its "actor" object and sits in the host's list while that
 * object lives. */
enum {
    MENU_ACTOR_FADE = 0,
    MENU_ACTOR_MOVE = 1,
    MENU_ACTOR_BLINK = 2,
    MENU_ACTOR_SCALE = 3,
    MENU_ACTOR_ROTATE = 4,
    MENU_ACTOR_ANCHOR = 5,
    MENU_ACTOR_CHASE = 6,
};

typedef struct MenuActor {
    int32_t kind;        /* MENU_ACTOR_* */
    AdhocObject *widget; /* the script object of its widget */
    MenuHost *host;
    int32_t out;     /* 0: toward the in values, 1: toward the out values */
    int32_t repeat;  /* ping-pong at the ends; for rotate the direction of turn */
    int32_t running;
    float period, ratio, elapsed, over, pause;
    float in_value[3], out_value[3], current[3];
    double frame_phase; /* in 1/60 s frames */
    AdhocObject *anchor;
    float base_x, base_y, anchor_base_x, anchor_base_y;
    int32_t follow_x, follow_y;
    float chase_base_x, chase_base_y;
    double chase_phase;
    int32_t angle; /* whole degrees */
    float step, range_x, range_y;
} MenuActor;

/* One row of the option page as it was before the page customisation
 * moved it. */
typedef struct MenuOptionRow {
    UiWidget *row;
    float y;
    int32_t visible;
    char *label; /* heap copy or null */
} MenuOptionRow;

typedef struct MenuItemUpdate {
    UiWidget *widget;
    int32_t item;
} MenuItemUpdate;

typedef struct MenuMethodCache MenuMethodCache;

/* One slide of the album slideshow. Phases: 0 fading in, 1 showing, 2
 * waiting for the next slide, 3 fading out, 4 fade-out tail, 5 finished. */
typedef struct MenuSlideSlot {
    int32_t phase;
    int32_t width, height;
    int32_t mode;             /* always 3 */
    int32_t play_ticks;       /* 3..60 s, in ticks */
    int32_t transition_ticks;
    int32_t life_ticks;
    int32_t progress, progress_step; /* the zoom clock */
    int32_t phase_ticks;
    int32_t reverse, effect;
    float r1, r2;             /* the zoom depth, [0, 1) */
} MenuSlideSlot;

struct MenuHost {
    DiscVolume *disc;
    char name[32];
    UiProject *ui;
    AdhocContext *vm;
    AdhocObject *project_module;
    AdhocObject *context_module;

    /* per page, page_count entries */
    int32_t page_count;
    uint8_t *page_entered;
    uint8_t *page_loaded;
    UiWidget **page_focus;
    char (*page_labels)[64];

    MenuWatcher *watchers;
    int32_t watcher_count;

    int32_t page_stack[MENU_PAGE_STACK_MAX];
    int32_t page_depth;
    int32_t pending_page, pending_op;
    int32_t apply_depth;
    int32_t pending_extra_pages[MENU_PAGE_EXTRA_MAX];
    int32_t pending_extra_count;
    int32_t first_page_shown;
    int32_t page_entry_depth;
    float pending_fade; /* 0 none, > 0 fade in over that time, < 0 reset */

    /* pointer state of the page, cleared on every page entry */
    UiWidget *hover_widget, *hover_left_focus;
    int32_t silent;
    UiWidget *drag_widget;
    int32_t pointer_origin;
    float se_guard;
    int32_t focus_deferred;
    UiWidget *focus_deferred_from;

    AdhocObject *event_queue[MENU_EVENT_QUEUE_MAX];
    int32_t event_count;
    char route[64];
    char return_page[32];
    char command[32];
    int32_t sequence_start;
    int32_t quit_request, profile_select_request, new_career_request;
    AdhocObject *quick_work; /* the quick-race pages' MQuickWork object, pinned; null before */
    uint64_t quick_result_shown, quick_info_shown; /* change counters last shown (0: none) */
    UiWidget *visible_callback_widgets[MENU_VISIBLE_CALLBACK_MAX];
    int32_t visible_callback_count;
    MenuItemUpdate item_updates[MENU_ITEM_UPDATE_MAX];
    int32_t item_update_count;

    uint32_t held_buttons;
    uint16_t repeat_counters[4]; /* up, down, left, right */
    int32_t ticks_since_input;
    double tick_clock; /* seconds */
    double step_clock; /* frames */
    uint32_t random_state;

    int32_t need_save;
    int32_t storing_plain_member; /* the widget write hook stands aside */
    int32_t render_context_created;
    int32_t car_face_color;

    MenuSound *menu_sound;
    void *replay_decoder;           /* the console replay decoder, opened on first use; freed with free */
    CarCatalog *car_catalog;        /* later */
    uint8_t *race_tables[2];        /* RACE.idi and RACE.dbt, read on first use */
    uint64_t race_table_sizes[2];
    int32_t race_tables_loaded;
    MenuCarTables car_tables;
    uint8_t *unistr;                /* UnistrDB.sdb, read on first use (it never changes) */
    uint64_t unistr_size;
    int32_t unistr_loaded;
    int32_t catalog_preview;        /* every car counts as available */
    uint8_t *course_tables[2];      /* COURSE.dbt and COURSE.idi, read on first use */
    uint64_t course_table_sizes[2];
    int32_t course_tables_loaded;
    char *entry_cars[MENU_ENTRY_CAR_SLOTS];  /* slot 0 the player, 1..5 the opponents */
    uint32_t entry_colors[MENU_ENTRY_CAR_SLOTS];
    int (*photo_hook)(void *user);           /* saves the Photo Outing picture */
    void *photo_hook_user;
    int32_t jukebox_library;        /* later: the custom music library is installed */
    int32_t slideshow_shuffle;
    MenuSlideSlot slides[2];
    int32_t slideshow_playing, current_slide, next_position, order_size;
    int32_t slide_order[400];
    uint32_t slide_random_state; /* 0: not seeded yet */

    MenuActor **actors; /* newest first */
    int32_t actor_count, actor_capacity;
    MenuOptionRow *option_rows;
    int32_t option_row_count;
    UiWidget *option_row_container;
    float option_row_height;
    int32_t option_row_flag; /* the layout flag last applied, -1 before */
    MenuMethodCache *method_cache; /* the widget methods' names and natives, made on first read */

    float photo_params[MENU_PHOTO_PARAM_COUNT];
    int32_t photo_params_loaded;
    PhotoShot photo_shot;

    MenuWaitHook wait_hook;
    void *wait_user;
    MenuDialogHook dialog_hook;
    MenuProgressHook progress_hook;
    MenuSaveHook save_hook;
    MenuProfileLoadHook profile_load_hook;
    MenuProfileOperationHook profile_operation_hook;
    MenuEventLoopHook event_loop_hook;
    void *event_loop_user;
    MenuShowroomWaitHook showroom_wait_hook;
    uint64_t showroom_wait_value;
    MenuCarRatingHook car_rating_hook;
    void *car_evaluator;
    MenuChooseProfileHook choose_profile_hook;
    MenuMusicRequestHook music_request_hook;
    void *music_request_user;
    MenuMusicVolumeHook music_volume_hook;

    /* script-driven modal event loops, innermost last */
    uint8_t event_loop_running[MENU_EVENT_LOOP_MAX];
    int32_t event_loop_depth;

    /* the scripts' PCM stream and page music requests */
    char stream_group[64];
    int32_t stream_requested;
    int32_t stream_volume; /* 0..128 */
    int32_t stream_sequence;
    int32_t stream_loop;
    int32_t stream_playing;
    int32_t stream_generation;
    int32_t stream_paused;
    char music_request[64];
    int32_t music_pending;

    /* the playlists and the jukebox page */
    int32_t slide_record_loaded;
    uint8_t slide_record[MENU_PLAYLIST_RECORD_SIZE];
    int32_t jukebox_extras;
    int32_t menu_list_count, replay_list_count;
    uint16_t menu_list[MENU_JUKEBOX_LIST_MAX];
    uint16_t replay_list[MENU_JUKEBOX_LIST_MAX];
    AdhocObject *jukebox_page_object;
};

/* ------------------------------------------------------------------ */
/* Neighbours (menu_hooks.cpp): one wrapper per member                 */

int32_t menu_game_current_slot(void);
void menu_game_push_to_vm(AdhocContext *vm, AdhocObject *game);
int menu_game_pull_from_vm(AdhocContext *vm, AdhocObject *game, int32_t flags);
int menu_game_auto_save_enabled(void);
int menu_game_has_unsaved_changes(void);
void menu_game_mark_unsaved_changes(void);
const char *menu_game_status_text(void);
void menu_game_register_pad_natives(AdhocContext *vm, AdhocObject *option);
int menu_game_write_now(void);
ProfileScreen *menu_game_build_profile_screen(MenuHost *host);
int menu_game_read_full_car(AdhocContext *vm, AdhocObject *car, FullCarRecord *out);
int menu_game_car_model_values(AdhocContext *vm, AdhocObject *car, float out[12]);
int menu_race_licence_index(const char *id);
int menu_game_menu_stack_op(AdhocContext *vm, AdhocObject *game, const char *operation, int32_t argc,
                            const AdhocValue *argv, AdhocValue *out);
void menu_game_register_natives(AdhocContext *vm, AdhocObject *game);
void menu_game_register_car_setting_natives(AdhocContext *vm, AdhocObject *car);
int menu_game_import_media(DiscVolume *disc, const char *path, MenuImportCounts *out);
int64_t menu_game_part_price(uint32_t rule, const uint8_t *row, size_t row_size);
int32_t menu_game_car_model_year(const uint8_t *car_row);
int menu_game_format_thousands(double value, char *out, size_t size);
int32_t menu_game_race_row_value(const uint8_t *race_row, int field);
int64_t menu_game_race_prize(const uint8_t *race_row, int place);
int32_t menu_game_additional_driver_points(int place);
int menu_game_calendar_event(AdhocContext *vm, AdhocObject *calendar, int32_t argc, const AdhocValue *argv,
                             uint8_t out[16]);
const uint8_t *menu_game_diary_names(void);
int menu_game_make_car_available(void);
int menu_game_make_car(AdhocContext *vm, AdhocObject *car, const char *label, int32_t colour, int64_t distance);
int menu_game_load_slot(int32_t slot);
int menu_game_load_slot_ex(int32_t slot, MenuProfileReadFn reader, MenuProfileWriteFn writer, void *io_user);
int menu_game_write_slot(MenuProfileWriteFn writer, void *io_user);
int menu_game_new_profile(int32_t slot, const char *name, MenuProfileWriteFn writer, void *io_user);
int menu_game_rename_profile(const char *name, MenuProfileWriteFn writer, void *io_user);
int menu_game_import_to_slot(int32_t slot, const char *path, MenuProfileWriteFn writer, void *io_user);
int menu_game_slot_summary(int32_t slot, MenuSlotSummary *out);
int menu_game_read_slot_into(AdhocContext *vm, AdhocObject *object, int32_t slot);
int menu_game_read_container_or_backup(const char *path, uint8_t **bytes, uint64_t *size);
int menu_game_parse_film(const uint8_t *bytes, uint64_t size, MenuFilmInfo *out);
int menu_game_write_container(const char *path, const void *bytes, uint64_t size);
int menu_game_make_folders(const char *path);
const char *menu_game_save_folder(void);
int menu_game_export_player(int32_t slot, const char *target, MenuPackageProgressFn progress, void *progress_user,
                            char status[MENU_PACKAGE_STATUS_SIZE]);
int menu_game_import_player(int32_t slot, const char *file, MenuProfileWriteFn writer, MenuPackageProgressFn progress,
                            void *progress_user, char status[MENU_PACKAGE_STATUS_SIZE]);
int menu_game_record_note_result(uint32_t *word, int32_t kind, int32_t code);
int menu_race_read_replay_playlist(char (*names)[64], int32_t maximum);
int menu_race_write_replay_playlist(const char (*names)[64], int32_t count);
/* The replays folder and its files (no replays, nothing read or written
 * without the race session); the serialized bytes are freed with free. */
int menu_race_list_replays(char (*names)[64], int32_t maximum);
int menu_race_load_replay(const char *name, ReplayRecord *out);
int menu_race_serialize_replay(const ReplayRecord *record, uint8_t **bytes, size_t *size);
int menu_race_save_replay(const ReplayRecord *record, char *name, size_t size);
int menu_race_save_replay_as(const ReplayRecord *record, const char *name);
int menu_race_delete_replay(const char *name);
void menu_race_free_replay(ReplayRecord *record);
int menu_race_copy_current_setup(const FullCarRecord *car, CarSetupSlot *out, int32_t *color_index);
int menu_game_snapshot(AdhocContext *vm, AdhocObject *game, uint8_t **bytes, size_t *size);
int menu_game_replace(AdhocContext *vm, AdhocObject *game, const void *payload, size_t size);
size_t menu_game_read_blob(AdhocContext *vm, AdhocObject *object, const char *key, void *out, size_t capacity);
void menu_game_profile_begin(MenuHost *host);
void menu_race_attach_custom_tile(MenuHost *host);
int menu_race_take_custom_race(MenuHost *host, char *course, char *car, int32_t *colour, int32_t *field,
                               int32_t *thunder);
void menu_audio_jukebox_detach(MenuHost *host);
void menu_audio_stop_music_source(void);
int menu_game_list_demo_replays(DiscVolume *disc, char (*names)[64], int maximum);
void *menu_game_open_replay_decoder(DiscVolume *disc);
int menu_game_decode_disc_replay(void *decoder, const char *disc_path, ReplayRecord *out, char *msg, size_t size);
int menu_game_decode_stored_replay(void *decoder, const char *name, ReplayRecord *out, char *msg, size_t size);
double menu_game_get_option_number(const char *key, double fallback);
int menu_game_copy_saved_options(AdhocContext *vm, AdhocObject *game);
int menu_game_get_option_blob(const char *key, void *out, size_t capacity);
int menu_game_write_blob(AdhocContext *vm, AdhocObject *object, const char *key, const void *bytes, size_t size);
void menu_game_reset_pad_config(PadMapping *map, int32_t player);
void menu_game_read_pad_config(AdhocContext *vm, AdhocObject *option, int32_t player, PadMapping *out);
int menu_game_get_option_ints(const char *key, int32_t *out, int32_t count);
/* 1 with the values (truncated) when the game options file's entry for
 * `key` is a list of exactly `count` numbers. */
int menu_get_saved_option_ints(const char *key, int32_t *out, int32_t count);
/* the `context` module's pad queries (user data: the host) */
int32_t menu_native_pad_button_state(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                     AdhocValue *argv, AdhocValue *out);
int32_t menu_native_pad_analog_channel(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                       AdhocValue *argv, AdhocValue *out);
void menu_game_set_compact_buttons(ProfileScreen *screen, int32_t compact);
int menu_game_read_compact_unit(AdhocContext *vm, AdhocObject *car, uint8_t out[32]);
uint64_t menu_game_car_part_code(const uint8_t *file, size_t size, int32_t kind, int32_t stage);
int menu_game_evaluate_owned_car(AdhocContext *vm, AdhocObject *car, int32_t out[3]);
void menu_game_insert_sorted_code(uint64_t list[128], uint64_t code);
void menu_game_bind_calendar_natives(AdhocContext *vm, AdhocObject *cls);
void menu_game_mark_dirty(AdhocContext *vm, AdhocObject *game);
int menu_game_store_oil_state(AdhocContext *vm, AdhocObject *game, const uint8_t oil[32]);
int menu_game_record_event_result(AdhocContext *vm, AdhocObject *game, const MenuEventResult *result,
                                  int32_t *best_position, int32_t *prize_out);
int menu_game_record_championship_result(AdhocContext *vm, AdhocObject *game, const MenuChampionshipResult *result,
                                         int32_t *credited, int32_t *grand_paid);
int menu_game_record_mission_result(AdhocContext *vm, AdhocObject *game, const MenuEventResult *result,
                                    int32_t *credited);
int menu_game_record_licence_attempt(AdhocContext *vm, AdhocObject *game, const char *licence_id,
                                     MenuLicenceRecord *record, int32_t attempt_state, uint32_t time_ms,
                                     int32_t date);
int menu_game_read_licence_record(AdhocContext *vm, AdhocObject *game, const char *licence_id,
                                  MenuLicenceRecord *out);
uint32_t menu_game_licence_best_time(AdhocContext *vm, AdhocObject *game, const char *licence_id);
int menu_game_store_licence_visit(AdhocContext *vm, AdhocObject *game, const char *licence_id);
int menu_game_add_career_mileage(AdhocContext *vm, AdhocObject *game, int64_t a_uvid, int64_t v_uvid);
int menu_game_read_championship_context(AdhocContext *vm, AdhocObject *game, uint8_t out[144]);
int menu_game_store_championship_context(AdhocContext *vm, AdhocObject *game, const uint8_t record[144]);
int menu_showroom_read_photo_params(DiscVolume *disc, float out[MENU_PHOTO_PARAM_COUNT]);
int menu_showroom_place_photo_car(PhotoShot *shot, const PhotoScene *scene);
int menu_showroom_load_photo_scene(MenuHost *host, MenuHost *garage_host, const char *course, const char *car,
                                   int32_t colour);
MenuSound *menu_audio_sound_create(DiscVolume *disc);
void menu_audio_sound_destroy(MenuSound *sound);
void menu_audio_jukebox_attach(MenuHost *host);
void menu_audio_sound_set_volume(MenuSound *sound, float volume);
int menu_audio_sound_play(MenuSound *sound, const char *effect);
int menu_audio_sound_load_shutter(MenuSound *sound, const char *type);
void menu_frontend_options_build_screen(const AppSettings *settings, MenuHost *host);
int32_t menu_frontend_dialog_pick(UiProject *dialog, int desktop_input, UiWidget *const *buttons, int32_t count,
                                  const InputEvent *event, int32_t *out_click);
int menu_frontend_desktop_input(MenuHost *host, int desktop_input, InputEvent *event);
void menu_frontend_input_device(MenuHost *host, int input_hints, const InputEvent *event);
void menu_race_run_menu_backdrop(RaceContext *race, float dt);
int menu_race_backdrop_ready(RaceContext *race);
int menu_race_rate_cars(void *evaluator, const uint64_t *codes, int32_t count, float *out);
/* without a race session the message says so */
int menu_race_begin_logger_analysis(RaceContext *race, char *message, size_t size);
void menu_race_finish_logger_analysis(RaceContext *race, int32_t slot, int ok);
int menu_race_step_logger_analysis(RaceContext *race, float seconds, float *progress);
int menu_race_describe_logger_sources(RaceContext *race, MenuLoggerSources *out);
GpuModel *menu_render_upload_model(const AssetModel *model);
void menu_render_free_model(GpuModel *model);
void menu_render_begin_3d_clipped(float x, float y, float w, float h, const UiImage *target);
void menu_render_draw_model_lit(GpuModel *model, const MenuModelDraw *input);
void menu_render_end_3d(void);
Showroom *menu_showroom_create(const char *disc_image_path);
void menu_showroom_draw(Showroom *showroom, const char *car_code, float step);
void menu_showroom_draw_shop(Showroom *showroom, const char *car_code, float step, const MenuShopView *view);
int menu_showroom_poll_car(Showroom *showroom, const char *car_code);
void menu_showroom_set_car(Showroom *showroom, const char *car_code, int32_t color);
void menu_showroom_set_color(Showroom *showroom, int32_t color);
void menu_showroom_set_wheel(Showroom *showroom, const char *wheel);
void menu_showroom_set_wing(Showroom *showroom, const char *wing);
void menu_showroom_apply_face_motion(MenuShopView *view, const AssetMotion *motion, float time);
uint64_t menu_now_ns(void);
void menu_sleep_ms(uint32_t milliseconds);

/* ------------------------------------------------------------------ */
/* Start-up (menu_app_hooks.cpp)                                        */

/* The main loop's front-end state; never null. */
MainMenuFrontState *menu_front_state(void);
/* The loading pump start-up lent (the argument is ignored); nothing
 * without one. */
void menu_loading_pump(void *ignored);

/* ------------------------------------------------------------------ */
/* Shared routines                                                      */

MenuHost *menu_host_of(AdhocContext *ctx);
/* 1 when the project module carries that layout name ("OptionProject"). */
int menu_project_module_is(const MenuHost *host, const char *layout_name);
/* The root widget of a page, null outside the project. */
UiWidget *menu_page_root(MenuHost *host, int32_t page);
/* The widget's page name, or "?" without one. */
const char *menu_widget_label(const UiWidget *widget);
/* Calls a member of `object` with the context module as its one argument;
 * a script error prints "menu: %s.%s stopped with an error". 1 when
 * called, 0 when there is no such member, -1 after an error. */
int menu_call_page_handler(MenuHost *host, AdhocObject *object, const char *label, const char *handler);
int menu_call_widget_handler(MenuHost *host, UiWidget *widget, const char *handler);
void menu_store_native(AdhocContext *ctx, AdhocObject *object, const char *name, AdhocNativeFn callback, void *data);
void menu_store_bound_native(AdhocContext *ctx, AdhocObject *object, const char *name, AdhocNativeFn callback,
                             void *data);
int32_t menu_widget_index_in_parent(const UiWidget *widget);
/* Text of a value into `buffer` (cut to its size), "" for nil. */
const char *menu_value_text(const AdhocValue *value, char *buffer, size_t size);
/* The text of an object value's `_name` member, or null. */
const char *menu_object_file_name(AdhocContext *ctx, const AdhocValue *value);
/* Stores an int or a text member (null: ""). */
void menu_set_int_member(AdhocContext *ctx, AdhocObject *object, const char *name, int64_t value);
void menu_set_text_member(AdhocContext *ctx, AdhocObject *object, const char *name, const char *text);
/* A new plain "MColorObject" with float members r, g, b, a. */
void menu_new_color_object(AdhocValue *out, AdhocContext *ctx, double r, double g, double b, double a);

/* The attract demo's process-wide state (one cycle at a time). */
typedef struct MenuDemoState {
    int32_t countdown;   /* at 0 or below the next demo is the boot movie page */
    int32_t cursor;      /* in the demonstration replay list */
    int32_t left;        /* demos still to play; 0: no cycle */
    int32_t skipped;     /* the player moved on the movie page */
    char replay[64];     /* the replay request, taken by the main loop */
    char return_route[64];
} MenuDemoState;
MenuDemoState *menu_demo_state(void);
void menu_clear_demo_state(void);
/* The next demo of the cycle; the end of a demo or of the movie page
 * (abort: it failed or the player interrupted it). */
void menu_next_demo(MenuHost *host);
void menu_end_movie(MenuHost *host, int abort);
/* 1 for the eight commands after which the page stays visible. */
int menu_is_race_command_text(const char *command);
int32_t menu_native_menu_stack(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                               AdhocValue *out);
int32_t menu_native_set_need_save(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                  AdhocValue *out);
int32_t menu_native_return_to_last_project(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                           AdhocValue *argv, AdhocValue *out);
int32_t menu_native_game_data(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                              AdhocValue *out);
int32_t menu_native_finish(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                           AdhocValue *out);
int32_t menu_native_reset_movie_count(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                      AdhocValue *argv, AdhocValue *out);
int32_t menu_native_career_entry(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                 AdhocValue *out);

/* The shared do-nothing native of methods and natives that later parts
 * fill: it ignores its arguments and answers nil. */
int32_t menu_native_nil(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                        AdhocValue *out);

/* ------------------------------------------------------------------ */
/* Environment, widgets, pages, frames                                 */

void menu_build_environment(MenuHost *host);
extern const AdhocNativeType menu_widget_type;
extern const AdhocNativeType menu_project_loader_type;
int32_t menu_widget_get(AdhocContext *ctx, AdhocObject *object, const char *name, AdhocValue *out);
int32_t menu_widget_set(AdhocContext *ctx, AdhocObject *object, const char *name, AdhocValue *value);
int32_t menu_native_load(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                         AdhocValue *out);

int32_t menu_native_page_operation(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                   AdhocValue *out);
void menu_build_widget_objects(MenuHost *host, UiWidget *widget);
void menu_bind_page_buttons(MenuHost *host, UiWidget *widget);
void menu_finalize_page(MenuHost *host, int32_t page);
void menu_load_page(MenuHost *host, int32_t page);
void menu_load_children(MenuHost *host, UiWidget *widget);
void menu_update_cursor_visibility(MenuHost *host);
/* Every page popped, the top first, each finalized. */
void menu_pop_all_pages(MenuHost *host);
/* `main.menu.MColorTransition()` stored as `context.transition`; 1 when
 * the constructor gave an object. */
int menu_make_context_transition(MenuHost *host, AdhocValue *out);

void menu_run_item_callbacks(MenuHost *host);
int32_t menu_native_script_event(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                 AdhocValue *out);
int32_t menu_native_push_event(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                               AdhocValue *out);
int32_t menu_native_script_watcher(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                   AdhocValue *out);
void menu_run_watchers(MenuHost *host);
void menu_run_events(MenuHost *host);

/* ------------------------------------------------------------------ */
/* Widget copies (menu_widget_copy.cpp)                                */

/* The widget behind a native's self object, or null. */
UiWidget *menu_self_widget(AdhocObject *self);
/* After `copy` was made from `source` (same shape): the source objects'
 * script members onto the copy's objects, child members re-pointed to the
 * copy's children, nil members dropped. */
void menu_copy_script_state(MenuHost *host, UiWidget *source, UiWidget *copy);
/* `doCopy` and `getDeepCopy`: a parentless copy's object, or the error
 * "doCopy failed". */
int32_t menu_native_widget_copy(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                AdhocValue *out);

/* ------------------------------------------------------------------ */
/* Navigation, focus, pointer and value widgets                        */

enum { MENU_FOCUS_LIST_MAX = 512 };

/* The X11 keysyms the scripts see. */
enum {
    MENU_KEY_RETURN = 0xFF0D,
    MENU_KEY_PAUSE = 0xFF13,
    MENU_KEY_ESCAPE = 0xFF1B,
    MENU_KEY_LEFT = 0xFF51,
    MENU_KEY_UP = 0xFF52,
    MENU_KEY_RIGHT = 0xFF53,
    MENU_KEY_DOWN = 0xFF54,
    MENU_KEY_INSERT = 0xFF63,
    MENU_KEY_KP_ENTER = 0xFF8D,
};

void menu_validate_focus(MenuHost *host);
/* Ends a deferral period once the page-entry level is back at 0. */
void menu_flush_focus_events(MenuHost *host);
void menu_change_focus(MenuHost *host, UiWidget *widget);
void menu_widget_set_index(MenuHost *host, UiWidget *widget, int32_t index);
/* The widget methods of the read hook. A method name (interned, as the
 * hook receives it) has a row, -1 for other names; no method has the name
 * of a property. The kinds' own, "defined" and "setColor" come before the
 * child lookup, the rest after it; 0 when the widget's kind has no such
 * method. Every read binds the native afresh. */
int32_t menu_widget_method_row(MenuHost *host, const char *name);
int menu_widget_early_method(MenuHost *host, AdhocObject *object, UiWidget *widget, int32_t row, AdhocValue *out);
int menu_widget_method(MenuHost *host, AdhocObject *object, UiWidget *widget, int32_t row, AdhocValue *out);
void menu_update_progress_faces(MenuHost *host, UiWidget *root);
void menu_release_option_rows(MenuHost *host);

/* Sound cue N: not while the host is silent; "unsupported sound: %s"
 * when it cannot be played. */
void menu_sound_cue(MenuHost *host, const char *name);
/* The page root's `navigate_sound`, "cursor" without one. */
void menu_navigate_sound(MenuHost *host);

/* The widget and every ancestor visible and sensitive. */
int menu_chain_visible(const UiWidget *widget);
int menu_kind_is(const UiWidget *widget, const char *kind);
int menu_layout_name_is(MenuHost *host, const char *name);
/* The value's text as scripts print it ("nil", "true", "%g", "%lld"), cut
 * to the buffer. */
const char *menu_script_text(const AdhocValue *value, char *buffer, size_t size);
/* Calls member `name` of `object`: 1 called, 0 absent or nil, -1 after a
 * script error (reported as "menu: <label>.<name> stopped with an error"). */
int menu_call_member(MenuHost *host, AdhocObject *object, const char *label, const char *name, int32_t argc,
                     const AdhocValue *argv, AdhocValue *out);
/* `onValueChanged` (context[, value]) of a widget; with_value 0 leaves
 * the value out. */
void menu_value_changed(MenuHost *host, UiWidget *widget, int with_value, int32_t value);
/* The script event {widget, keysym, port 0} of a source widget. */
AdhocObject *menu_event_object(MenuHost *host, UiWidget *source, int32_t keysym);
int menu_send_event(MenuHost *host, UiWidget *target, UiWidget *source, const char *handler, int32_t keysym,
                    int32_t argc, AdhocValue *result);
/* onFocusLeave / onLeave, onFocusEnter / onEnter (fallback optional). */
void menu_send_leave(MenuHost *host, UiWidget *widget);
void menu_send_enter(MenuHost *host, UiWidget *widget, int with_fallback);
int menu_key_to_scripts(MenuHost *host, int32_t keysym, int32_t release);
int menu_finish_movie_face(MenuHost *host, UiWidget *widget);

int menu_widget_can_focus(const UiWidget *widget);
void menu_collect_focusable(UiWidget *widget, UiWidget **list, int32_t *count);
int32_t menu_nav_search(UiWidget *page_root, UiWidget **list, int32_t count, int32_t current, int32_t direction);
void menu_list_focus_callback(MenuHost *host, UiWidget *list, int32_t old_index);
void menu_scroll_into_view(UiWidget *widget, int immediate);
float menu_get_cursor_speed_ratio(MenuHost *host);
void menu_reset_route_cursor(MenuHost *host);
int32_t menu_index_in_parent_of_kind(const UiWidget *widget, const char *parent_kind);

void menu_set_hover(MenuHost *host, UiWidget *widget);
int menu_pointer_hits(MenuHost *host, UiWidget *widget, float x, float y);
int menu_pointer_set_value(MenuHost *host, UiWidget *widget, float x, float y);
void menu_pointer_wheel(MenuHost *host, UiWidget *hit, float x, float y, int32_t wheel);
int menu_value_widget_input(MenuHost *host, UiWidget *widget, int32_t action);
/* menu_input with the pointer's origin flag set around it. */
void menu_pointer_action(MenuHost *host, int32_t code);

/* Tooltips and text entry */
const char *menu_tooltip_text(MenuHost *host, int32_t page, UiWidget *widget);
void menu_show_tooltip(MenuHost *host, int32_t page, UiWidget *widget);
/* The text of the first ToolTipFace of the subtree (the widget first,
 * depth first), null when it has none. */
const char *menu_find_tooltip_text(UiWidget *widget);
UiWidget *menu_find_widget(UiWidget *widget, const char *name);
int menu_is_network_entry(MenuHost *host, UiWidget *widget);

/* Services for widgets */
CarCatalog *menu_get_catalog(MenuHost *host);
MenuActor *menu_find_arrow_partner(MenuHost *host, MenuActor *actor);
int menu_is_arrow_partner(MenuHost *host, MenuActor *actor);

/* Colours and the car tables */
typedef struct CarColorEntry {
    uint32_t number;
    const char *name; /* in the host's string table */
    uint8_t r, g, b;
    int32_t style; /* 1 or 2 */
    uint8_t raw[16];
} CarColorEntry;

void menu_load_car_tables(MenuHost *host);

/* ------------------------------------------------------------------ */
/* Spec-database keys, units, car data, course records, results        */

enum { MENU_COURSE_ROWS = 0, MENU_COURSE_INDEX = 1 };

/* Reads table images once per host (the flag is set before the reads, so
 * a missing file stays missing). */
void menu_read_tables(MenuHost *host, const char *const *paths, int32_t count, uint8_t **images, uint64_t *sizes,
                      int32_t *loaded);
void menu_load_race_tables(MenuHost *host);
/* The key (`table` << 32) | `code` (low 32 bits each) of a "car" or
 * "course" list item; 0 when the item is no such object. */
int menu_item_key(AdhocContext *ctx, const AdhocValue *item, uint64_t *out);
void menu_load_course_tables(MenuHost *host);
/* 1 with the label's id in an index file read from the host's volume. */
int menu_index_file_id(MenuHost *host, const char *path, const char *label, uint32_t *out_id);
/* The car key of a label (GENERIC_CAR, then TUNED_CAR as kind 38), or
 * SPEC_CODE_NONE. */
SpecCode menu_car_key(MenuHost *host, const char *label);
/* The car label a script value carries: a string, else an object's
 * `car_code` or `code` string; null for none. */
const char *menu_car_label_of(AdhocContext *ctx, const AdhocValue *value);
/* The car's short name from the host's tables, "" when unavailable. */
const char *menu_car_short_name(MenuHost *host, const char *label);
/* The car's display name (the CAR_NAME row's first string), null when
 * the label or a table step is missing. */
const char *menu_lookup_car_name(MenuHost *host, const char *label);
/* The car's short name (the CAR_NAME row's word 8), null when missing. */
const char *menu_lookup_car_short_name(MenuHost *host, const char *label);
/* The RACE row of a label (with the game's fallback prefixes); 0 when
 * there is none. */
int menu_find_race_row(MenuHost *host, const char *label, uint8_t row[DB_RACE_ROW_SIZE]);
int32_t menu_native_set_entry_car(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                  AdhocValue *out);
int32_t menu_native_get_entry_car(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                  AdhocValue *out);
/* The "garage view" type and the garage binding of the career binder. */
extern const AdhocNativeType menu_garage_view_type;
void menu_bind_garage(MenuHost *host, AdhocObject *garage);
uint64_t menu_favourite_label_to_code(MenuHost *host, const char *label);
void menu_favourite_code_to_label(AdhocValue *out, AdhocContext *ctx, MenuHost *host, uint64_t code);
/* Unit indexes of the power (0..6) and torque (0..2) options. */
int32_t menu_power_unit_index(MenuHost *host);
int32_t menu_torque_unit_index(MenuHost *host);
const char *menu_power_unit_text(int32_t index);
float menu_power_unit_factor(int32_t index);
/* The velocity option's text ("KMPH", "MPH" ...), with or without a host. */
const char *menu_velocity_unit(MenuHost *host);
/* The figure natives of a car object. */
void menu_bind_car_figures(AdhocContext *ctx, AdhocObject *car);
/* getCatPs and getCatTq of the quick-work object (the quick-race
 * player's car). */
void menu_bind_quick_work_catalog(AdhocContext *ctx, AdhocObject *work);
/* The garage natives: the MCarGarage class, its sorts (user data 0..12)
 * and the garage's pickup filters (user data 0..2). */
int32_t menu_native_car_garage(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                               AdhocValue *out);
int32_t menu_native_garage_sort(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                AdhocValue *out);
int32_t menu_native_garage_pickup(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                  AdhocValue *out);
/* A garage sort key: a text (its chars live in the element or the
 * catalogue) or a number. */
typedef struct MenuGarageKey {
    int text;
    double number;
    const char *chars;
} MenuGarageKey;
/* 1 with the key of sort type 0..12 for an element, 0 when it has none. */
int menu_garage_sort_key(AdhocContext *ctx, const AdhocValue *element, int32_t type, MenuGarageKey *out);
/* <0, 0, >0 as a sorts before, with or after b. */
int menu_garage_key_compare(const MenuGarageKey *a, const MenuGarageKey *b);
float menu_car_color_sort_key(const CarColorEntry *entry);
/* A race row's licence byte against the passed licences (bit k: licence
 * k + 1): 0 needs none, 1..5 their bit, above 5 never. */
int menu_licence_allows(uint32_t licence, uint32_t passed_mask);
/* The country codes a race row's region byte admits (at most 8, static
 * texts); their count. */
int32_t menu_region_countries(uint32_t region, const char *out[8]);
/* PickUpEnemyCars of MCarData (user data: the host) */
int32_t menu_native_pick_enemy_cars(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                    AdhocValue *argv, AdhocValue *out);
/* MRaceData's constructor and its `available` */
int32_t menu_native_race_data(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                              AdhocValue *out);
int32_t menu_native_race_available(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                   AdhocValue *out);
/* A lap time as the pages show it ("1:02'03.456", "0'59.999"); the time
 * 359999999 shows 0x7F for every digit. */
void menu_format_lap_time(uint32_t ms, char out[32]);
/* MUtility's GetTimeString, GetFormatString, GetMoneyString; MRandom and
 * its GetValue; the calendar's _getRaceKey */
int32_t menu_native_time_string(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                AdhocValue *out);
int32_t menu_native_format_string(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                  AdhocValue *out);
int32_t menu_native_money_string(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                 AdhocValue *out);
int32_t menu_native_random(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                           AdhocValue *out);
int32_t menu_native_random_value(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                 AdhocValue *out);
int32_t menu_native_race_key(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                             AdhocValue *out);
/* MCalendar's constructor: binds getEvent on the instance */
int32_t menu_native_calendar(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                             AdhocValue *out);
int32_t menu_native_load_gpb(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                             AdhocValue *out);
int32_t menu_native_exist_gpb_binary(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                     AdhocValue *argv, AdhocValue *out);
/* MQuickWork of the menu module (user data: the host). */
int32_t menu_native_quick_work(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                               AdhocValue *out);
/* The quick-race player's car label, null when the block has none. */
const char *menu_quick_player_car(void);
/* The replay record menu_set_last_replay handed over, or null. */
ReplayRecord *menu_get_last_replay(void);
/* Test aid: the block and single values as at program start. */
void menu_reset_quick_race(void);
/* The game's initial car list run in a machine of its own: 1 when it ran,
 * 0 when it failed, -1 when the file is missing or not a compiled script.
 * Closed by the caller (nothing to close unless 1). */
typedef struct MenuCarList {
    AdhocContext *vm;
} MenuCarList;
int menu_run_car_list(MenuHost *host, MenuCarList *out);
void menu_close_car_list(MenuCarList *list);
AdhocObject *menu_car_list_array(AdhocContext *list, const char *name);
int32_t menu_native_car_colors(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                               AdhocValue *out);
/* The local date packed for records: year bits 0-15, month 16-23, day
 * 24-31; 0 when the clock cannot be read. */
int32_t menu_record_date_now(void);

AdhocObject *menu_course_unit(MenuHost *host, const char *label);
AdhocObject *menu_machine_unit(MenuHost *host, int32_t kind);
AdhocObject *menu_unit_entries(AdhocContext *ctx, AdhocObject *unit);
AdhocObject *menu_new_record_entry(AdhocContext *ctx, int32_t time, int32_t date, const char *car,
                                   const char *passcode);
int32_t menu_entry_time(AdhocContext *ctx, AdhocObject *entries, int32_t index);
float menu_entry_speed(AdhocContext *ctx, AdhocObject *entries, int32_t index);
int menu_make_record_passcode(MenuHost *host, const char *car, uint32_t time_ms, char out[33]);
int menu_course_availability(MenuHost *host, AdhocObject *holder, uint64_t out[128]);
void menu_store_course_availability(AdhocContext *ctx, AdhocObject *holder, const uint64_t keys[128]);
int32_t menu_course_max_cars(MenuHost *host, const char *label);

/* the natives of these parts */
int32_t menu_native_car_key(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                            AdhocValue *out);
int32_t menu_native_wheel_wing_key(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                   AdhocValue *argv, AdhocValue *out);
int32_t menu_native_setting_part_key(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                     AdhocValue *argv, AdhocValue *out);
int32_t menu_native_setting_part_row(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                     AdhocValue *argv, AdhocValue *out);
int32_t menu_native_transmission_type(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                      AdhocValue *argv, AdhocValue *out);
int32_t menu_native_cache_setting_parts(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                        AdhocValue *argv, AdhocValue *out);
int32_t menu_native_exist_parts(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                AdhocValue *out);
/* The car's CarPartsFile by its GENERIC_CAR id (caller frees), or null. */
uint8_t *menu_read_car_parts_file(MenuHost *host, uint64_t spec_id, uint64_t *out_size);
/* The table of a part kind, named by the game's kind names (caller
 * frees), or null. */
void *menu_read_part_table(MenuHost *host, uint32_t kind, uint64_t *out_size);
/* _bindCar of the garage: resolves a garage car against the catalogue
 * and installs its members and natives; 0, or -1 after a script error. */
int32_t menu_bind_car(MenuHost *host, AdhocObject *car);
int32_t menu_native_bind_car(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                             AdhocValue *out);
/* user data 0: the unit's text, 1: a value for display */
int32_t menu_native_velocity(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                             AdhocValue *out);
int32_t menu_native_power(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                          AdhocValue *out);
int32_t menu_native_torque(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                           AdhocValue *out);
/* GetUnitOfMass (user data set: "kg") and IsOEM (int 0) */
int32_t menu_native_mass_unit(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                              AdhocValue *out);
int32_t menu_native_car_name(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                             AdhocValue *out);
int32_t menu_native_car_row(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                            AdhocValue *out);
int32_t menu_native_car_catalog(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                AdhocValue *out);
int32_t menu_native_car_available(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                  AdhocValue *argv, AdhocValue *out);
int32_t menu_native_chip_set_data(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                  AdhocValue *out);
int32_t menu_native_course_available(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                     AdhocValue *argv, AdhocValue *out);
int32_t menu_native_get_unit(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                             AdhocValue *out);
int32_t menu_native_course_data(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                AdhocValue *out);
int32_t menu_native_course_dimension(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                     AdhocValue *argv, AdhocValue *out);
int32_t menu_native_record_index(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                 AdhocValue *out);
int32_t menu_car_color_list(MenuHost *host, const char *label, CarColorEntry *out, int32_t capacity);

/* Script natives of these parts (the registration table and the method
 * table bind them) */
int32_t menu_native_key_event(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                              AdhocValue *out);
int32_t menu_native_color(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                          AdhocValue *out);
int32_t menu_native_set_color(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                              AdhocValue *out);
int32_t menu_native_translate(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                              AdhocValue *out);
int32_t menu_native_prelight_widget(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                    AdhocValue *argv, AdhocValue *out);
int32_t menu_native_text_entry(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                               AdhocValue *out);
int32_t menu_native_set_index(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                              AdhocValue *out);
int32_t menu_native_focus(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                          AdhocValue *out);
int32_t menu_native_focused_widget(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                   AdhocValue *argv, AdhocValue *out);
int32_t menu_native_set_focus(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                              AdhocValue *out);

/* Widget tree natives (menu_tree.cpp, menu_item_list.cpp) */
int32_t menu_native_append_child(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                 AdhocValue *out);
int32_t menu_native_insert_child(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                 AdhocValue *out);
int32_t menu_native_move_to_last(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                 AdhocValue *out);
int32_t menu_native_remove_child(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                 AdhocValue *out);
int32_t menu_native_clear_children(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                   AdhocValue *out);
int32_t menu_native_clear_window(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                 AdhocValue *out);
int32_t menu_native_child_at(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                             AdhocValue *out);
int32_t menu_native_interpolate_y(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                  AdhocValue *out);
int32_t menu_native_set_item_active(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                    AdhocValue *out);
int32_t menu_native_set_insensitive(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                    AdhocValue *out);
int32_t menu_native_option_items(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                 AdhocValue *out);
int32_t menu_native_defined(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                            AdhocValue *out);
int32_t menu_native_set_image_path(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                   AdhocValue *out);
int32_t menu_native_is_closed(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                              AdhocValue *out);
int32_t menu_native_adjust_scale(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                 AdhocValue *out);
int32_t menu_native_adjust_size(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                AdhocValue *out);
int32_t menu_native_item_list(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                              AdhocValue *out);

/* ------------------------------------------------------------------ */
/* Drawing, waits, dialogs and the loading fade                         */

/* The page stack's top page name ("" without one) and whether it is a
 * popup or dialog drawn over the page beneath. */
const char *menu_current_root_name(MenuHost *host);
int menu_is_overlay_name(const char *name);
/* The dialog project's page of that name (the last one), or -1. */
int32_t menu_dialog_page(UiProject *dialog, const char *name);
/* 1 while the progress dialog is shown; its page in the dialog project. */
int menu_progress_dialog_shown(int32_t *out_page);
/* Deadline of the wait schedule and the clock of the last menu update a
 * wait ran; modal loops set the latter to now when they close so that
 * the next frame time stays small. */
uint64_t menu_wait_deadline(void);
uint64_t menu_last_menu_update(void);
void menu_set_last_menu_update(uint64_t ns);
/* The automation list's next word (one list read once through, shared by
 * every modal loop); 0 when it is used up. */
int menu_next_automation_word(const char *list, char *word, size_t size);
/* The modal "Select Player Profile" list: the chosen slot, 0 for none. */
int menu_choose_profile(MenuHost *host);
/* The showroom under a popup on "CarRoot", shared by waits and dialogs;
 * `set_color` is the wait's colour step. */
void menu_draw_car_room(MenuHost *host, float dt, int set_color);
/* A quit event is queued or was taken (the window events pumped). */
int menu_quit_pending(void);
/* Saves a screenshot through start-up's function; nothing without it. */
void menu_save_screenshot(const char *path);
/* The loading mark of a CORE.VX8 file image: the first texture of the
 * Tex1 pack in the record holding its address (count in *out_count), or
 * null. The pictures of vxloading.img are a plain Tex1 pack. */
AssetTexture *loading_fade_read_mark(const uint8_t *file, uint64_t size, int *out_count);
/* The `context` natives of the event loop and the common pages. */
int32_t menu_native_event_loop(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                               AdhocValue *out);
int32_t menu_native_get_common_page(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                    AdhocValue *argv, AdhocValue *out);


/* ------------------------------------------------------------------ */
/* Calls into later menu parts (menu_pending.cpp): each gives its part's
 * nothing-answer until that part replaces it.                         */

void menu_bind_favorites(MenuHost *host);
void menu_add_mod_cars(MenuHost *host);
void menu_load_slide_playlist(MenuHost *host);
void menu_load_bgm_playlist(MenuHost *host);
void menu_store_slide_playlist(MenuHost *host);
void menu_store_bgm_playlist(MenuHost *host);
void menu_leave_slide_project(MenuHost *host);
void menu_mark_music_interrupted(void);
/* the career bookkeeping of a race run from a career quick selector */
/* the championship context of the race just run, from the quick
 * selector into the career */
int menu_record_championship_race(MenuHost *career, MenuHost *quick);
void menu_slideshow_step(MenuHost *host);
void menu_slideshow_play(MenuHost *host);
void menu_slide_init(MenuSlideSlot *slot, int32_t width, int32_t height, double play_seconds,
                     double transition_seconds, int reverse, int effect, float r1, float r2);
void menu_slide_begin_fade_out(MenuSlideSlot *slot);
void menu_slide_step(MenuSlideSlot *slot);
/* 1 while visible: the picture's rectangle (x, y, w, h) and alpha 0..255 */
int menu_slide_frame(const MenuSlideSlot *slot, float x, float y, float w, float h, float out[4], int32_t *alpha);
void menu_shuffle_order(int32_t *order, int32_t count, uint32_t *state);
int menu_draw_album_face(MenuHost *host, UiWidget *widget, float x, float y, float w, float h, float opacity);
int menu_album_face_hook(void *user, UiWidget *widget, float x, float y, float w, float h, float opacity);
int32_t menu_slideshow_method(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                              AdhocValue *out);
int32_t menu_photo_camera_method(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                 AdhocValue *out);

/* The album in the save folder (module state shared by every host). */
enum { MENU_ALBUM_FILES = 400, MENU_ALBUM_NAME_SIZE = 64, MENU_REPLAY_LIST_MAX = 128, MENU_THUMBNAIL_SIZE = 64 };
/* not empty, no '/', no '\\', no ".." */
int menu_album_name_ok(const char *name);
/* "<save folder>/films/<name>" for a ".ovx8film" name, else ".../photos/";
 * 0 with the buffer untouched for a bad name or a path that does not fit */
int menu_album_path(char *buffer, size_t size, const char *name);
const FileListEntry *menu_album_files(int32_t *count);
void menu_set_album_files(const FileListEntry *entries, int32_t count);
void menu_list_photos(void);
void menu_load_photo_playlist(void);
int menu_write_photo_playlist(void); /* 0: not written */
int32_t menu_save_photo_playlist(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                 AdhocValue *out);
int32_t menu_photo_playlist_count(void);
const char *menu_photo_playlist_name(int32_t index); /* null past the count */
/* the photo playlist is read again on its next use */
void menu_forget_photo_playlist(void);
int32_t menu_playlist_init(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                           AdhocValue *out);
AdhocObject *menu_photo_playlist_object(MenuHost *host);
/* 64 x 64 RGBA: pixel (x, y) is source pixel (x * width / 64, y * height / 64) */
void menu_album_thumbnail(const uint8_t *rgba, int32_t width, int32_t height, uint8_t *out);
/* decodes an album PNG into the image cache, full size or 64 x 64 */
int menu_load_album_image(MenuHost *host, const char *name, const char *image, int thumbnail, int32_t *out_width,
                          int32_t *out_height);
/* The album's file objects and the photo-mode managers
 * (menu_album_files.cpp). A film name ends in ".ovx8film" after at least
 * one character. */
int menu_album_is_film(const char *name);
/* A film of the films folder read through its container (or backup); 0
 * when the path does not fit, the file does not read or is no film. */
int menu_read_film_info(const char *name, MenuFilmInfo *out);
/* the "native_photo_file" of a name, cached in the project module */
AdhocObject *menu_album_file_object(MenuHost *host, const char *name);
/* the manager's "_files" and "count" for its mode */
void menu_list_album_files(MenuHost *host, AdhocObject *manager, const char *mode);
int32_t menu_album_manager_method(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                  AdhocValue *out);
int32_t menu_album_file_method(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                               AdhocValue *out);
/* a photo-mode manager's methods and lists over the common set-up */
void menu_bind_album_manager(MenuHost *host, AdhocObject *manager, const char *mode);
/* the film a "load" chose, "" when none is pending */
const char *menu_pending_film_name(void);
void menu_forget_film_request(void); /* tests */
void menu_logger_tick(MenuHost *host);
/* The data logger (menu_logger.cpp): its summary and graph, the control
 * object's natives, the face drawing, and forgetting a closing host's
 * control object and widgets. */
typedef struct MenuLoggerSummary {
    int32_t present;
    LoggerTrace trace_a, trace_b; /* trace A's again without a trace B */
    int32_t two_traces;
    int32_t lap_time_a, lap_time_b;
    char car_a[32], car_b[32];
    int32_t power_a, power_b;
    char course[32], race_mode[32];
    int32_t race_mode_number;
} MenuLoggerSummary;
const MenuLoggerSummary *menu_logger_summary(void);
LoggerRecording *menu_logger_recording(void);
/* the last MLoggerControl when `host` made it; null otherwise, before
 * one and after its host closed */
AdhocObject *menu_logger_control(MenuHost *host);
void menu_logger_setup_display(void);
void menu_forget_logger_host(MenuHost *host);
int menu_draw_logger_face(MenuHost *host, UiWidget *face, float x, float y, float w, float h, float alpha);
UiWidget *menu_find_widget_of_kind(UiWidget *widget, const char *kind);
/* the widget of argument `index` when it is a widget object, else null */
UiWidget *menu_arg_widget(int32_t argc, const AdhocValue *argv, int32_t index);
int32_t menu_native_logger_control(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                   AdhocValue *argv, AdhocValue *out);
/* The course map face and the toolkit's hook for both logger faces
 * (menu_course_map.cpp). */
int menu_draw_custom_face(MenuHost *host, UiWidget *face, float x, float y, float w, float h, float alpha);
int menu_logger_face_hook(void *user, UiWidget *face, float x, float y, float w, float h, float opacity);
int menu_draw_course_map(MenuHost *host, UiWidget *face, float x, float y, float alpha);
void menu_load_course_map(MenuHost *host);
/* Frees the map's pictures and sections; the next draw rebuilds them. */
void menu_free_course_map(void);
void menu_course_map_point(float distance, float lap_length, float out[4]);
void menu_draw_course_span(float cx, float cy, float from, float to, float lap_length, const uint8_t colour[4]);
/* the race presentation's logger graph (menu_present_hooks.cpp) */
void menu_present_draw_graph(LoggerRecording *recording, float x, float y, float w, float h, float alpha,
                             const LoggerDrawOps *ops);
void menu_present_grab(LoggerRecording *recording, const float levels[4]);
void menu_present_init(LoggerRecording *recording, int kmh);
void menu_present_setup(LoggerRecording *recording, const LoggerTrace *trace_a, const LoggerTrace *trace_b,
                        int two_traces, int32_t lap_time_a, int32_t lap_time_b);
float menu_present_speed_at_cursor(const LoggerRecording *recording, int32_t trace);
void menu_present_view_span(const LoggerRecording *recording, float *start, float *end, float *cursor);
void menu_step_actors(MenuHost *host, float seconds);
/* Actors (menu_actors.cpp): the "actor" type, the constructor of the seven
 * classes (user data: the class name), the widget update of one actor, and
 * the list's release at close. */
extern const AdhocNativeType menu_actor_type;
int32_t menu_new_actor(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                       AdhocValue *out);
void menu_actor_apply(MenuActor *actor);
void menu_release_actors(MenuHost *host);
/* Page transitions (menu_transitions.cpp): the constructor of the three
 * classes (user data: the class name) and their methods (user data: the
 * method name). */
int32_t menu_native_new_transition(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                   AdhocValue *out);
int32_t menu_native_transition_method(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                      AdhocValue *argv, AdhocValue *out);
void menu_request_music(MenuHost *host, const char *name);
void menu_adjust_front_pages(MenuHost *host, int32_t page);
void menu_setup_jukebox_page(MenuHost *host, UiWidget *root);
void menu_fill_jukebox_lists(MenuHost *host, UiWidget *root);
/* Profiles (menu_profile_io.cpp): the storage indicator, the front end's
 * profile hooks, and loads, saves and operations with the indicator. */
enum { MENU_STORAGE_HIDDEN = 0, MENU_STORAGE_SAVING = 1, MENU_STORAGE_LOADING = 2 };
enum {
    MENU_PROFILE_NEW = 0,
    MENU_PROFILE_RENAME = 1,
    MENU_PROFILE_IMPORT = 2,
    MENU_PROFILE_EXPORT_PACKAGE = 3,
    MENU_PROFILE_IMPORT_PACKAGE = 4,
};
void menu_show_storage_busy(MenuHost *host, int mode);
/* The loaded profile written: through the host's profile-save hook with
 * the storage indicator shown, else directly; 1/0. */
int menu_write_profile_now(MenuHost *host);
UiWidget *menu_find_memorycard(UiWidget *root);
int menu_profile_read_file(const char *path, uint8_t **out_bytes, uint64_t *out_size, void *user);
int menu_profile_write_file(const char *path, const void *bytes, uint64_t size, void *user);
int menu_profile_load_hook(MenuHost *host, int32_t slot);
int menu_profile_save_hook(MenuHost *host);
int menu_profile_operation_hook(MenuHost *host, int32_t operation, int32_t slot, const char *text);
int menu_load_profile(MenuHost *host, int32_t slot);
int menu_save_profile(MenuHost *host);
int menu_profile_io(MenuHost *host, int32_t operation, int32_t slot, const char *text);
/* The program's replay playlist cache: read once, written by "save";
 * a player-package import makes the next use read it again. */
void menu_cache_replay_playlist(void);
int32_t menu_cached_replay_playlist(const char (**names)[64]);
void menu_forget_replay_playlist(void);
char (*menu_replay_playlist_table(int32_t **count))[64];
/* Memory-card managers on native profiles (menu_save_manager.cpp). */
enum { MENU_PROFILE_SLOTS = 8 };
void menu_setup_media_manager(AdhocContext *ctx, AdhocObject *manager, const char *mode);

/* The replay lab's files (menu_replay_files.cpp). The listing follows the
 * mode: "MODE_DEMONSTRATION", "PLAYLIST", "BESTLAP" or the "replay_"
 * files; at most 256 names. */
enum { MENU_REPLAY_MANAGER_METHODS = 14 };
extern const char *const menu_replay_manager_methods[MENU_REPLAY_MANAGER_METHODS];
void menu_list_replays(MenuHost *host, const char *mode);
int32_t menu_replay_file_count(void);
const char *menu_replay_file_name(int32_t index);
/* sets the manager's "_files" and "count" */
void menu_list_replays_into(AdhocContext *ctx, AdhocObject *manager, const char *mode);
/* "%d/%m/%y" in local time, "--/--/--" for 0 or a time that does not
 * convert; "%u'%02u.%03u" for 1..359,999,998 ms, else "" */
void menu_format_replay_date(int64_t seconds, char *out, size_t size);
void menu_format_replay_time(uint32_t ms, char *out, size_t size);
const char *menu_replay_race_mode(const ReplayRecord *record);
/* 128 x 96 RGB to RGBA with alpha 255 */
void menu_expand_replay_thumbnail(const uint8_t *rgb, uint8_t *rgba);
void menu_fill_replay_info(AdhocContext *ctx, AdhocObject *file, const char *name, const ReplayRecord *record,
                           uint64_t size, int64_t time_stamp);
/* index -1 and a null name for the new file; the record may be null */
AdhocObject *menu_replay_file_object(AdhocContext *ctx, int32_t index, const char *name, const ReplayRecord *record,
                                     uint64_t size, int64_t time_stamp);
/* A native replay of the folder, else a disc ("/replay/") or stored
 * console replay through the host's decoder (opened on first use). */
int menu_load_replay(MenuHost *host, const char *name, ReplayRecord *out);
int32_t menu_replay_manager_method(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                   AdhocValue *out);
int32_t menu_replay_file_method(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                AdhocValue *out);
/* free space in KiB as the scripts see it (exactly 8000 reads 7999) */
int64_t menu_free_space_kib(uint64_t bytes);

/* What the replay lab leaves for the main loop (menu_media_actions.cpp):
 * the pending replay (64 bytes), the play action (0 none, 1 play) and
 * the play queue read by the best-lap take functions. */
int32_t menu_replay_action(void);
const char *menu_pending_replay_name(void);
void menu_set_pending_replay(const char *name);
int32_t menu_play_queue(const char (**names)[64], int32_t *cursor);
int32_t menu_native_set_action(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                               AdhocValue *out);
int32_t menu_native_get_print_list(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                   AdhocValue *out);
int32_t menu_auto_save_native(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                              AdhocValue *out);
AdhocObject *menu_new_profile_file(MenuHost *host, int32_t slot);
void menu_list_profile_slots(MenuHost *host, AdhocObject *manager);
int32_t menu_native_memory_card_manager(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                        AdhocValue *argv, AdhocValue *out);
int32_t menu_native_profile_manager_method(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                           AdhocValue *argv, AdhocValue *out);
int32_t menu_native_profile_file_method(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                        AdhocValue *argv, AdhocValue *out);
int32_t menu_native_check_game_data(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                    AdhocValue *out);
/* The save flow's natives (menu_save_natives.cpp). */
int32_t menu_native_save_button(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                AdhocValue *out);
int32_t menu_native_auto_save_impl(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                   AdhocValue *out);
/* self: the garage, which also holds the script's own "_changeRidingCarNative" */
int32_t menu_native_change_riding_car(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                      AdhocValue *argv, AdhocValue *out);
/* user data: the method name ("isExistVX7Data", "inheritVX8pData", ...) */
int32_t menu_native_inherit_data(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                 AdhocValue *out);
int menu_is_race_command(MenuHost *host);
/* the attract demo: counting its movies, and interrupted by the player */
int menu_demo_counting_movies(void);
void menu_mark_demo_interrupted(void);
/* the CarFace properties: the car-model object, and what a write of
 * "action_type", "wing", "wheel", "car_garage" or "car_code" does */
int menu_car_face_model(MenuHost *host, UiWidget *widget, AdhocValue *out);
void menu_car_face_write(MenuHost *host, UiWidget *widget, const char *name, const AdhocValue *value);
/* the face natives (menu_car_faces.cpp; user data: the host, syncLoading none) */
int32_t menu_native_load_model_set(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                   AdhocValue *out);
int32_t menu_native_load_model_motion(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                      AdhocValue *argv, AdhocValue *out);
int32_t menu_native_load_option_motion(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                       AdhocValue *argv, AdhocValue *out);
int32_t menu_native_set_model_set_path(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                       AdhocValue *argv, AdhocValue *out);
int32_t menu_native_sync_loading(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                 AdhocValue *out);
/* menu music and movies: the wait's audio step and the background
 * movie hook (0: nothing drawn) */
void menu_update_audio(MenuHost *host);
int menu_draw_background_movie(void *movie_state, const char *name, float x, float y, float w, float h, float alpha,
                               int32_t interlace, int32_t repeat, int32_t audio_track);
/* host queries: the career car page's car (null) and the colour last
 * given to a CarFace (-1) */
int32_t menu_get_car_face_color(MenuHost *host);
/* the onActivate of the entries the page adjustments add (user data:
 * the entry name) and the ProgressDialog methods (user data: the name) */
int32_t menu_native_front_action(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                 AdhocValue *out);
int32_t menu_progress_dialog_method(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                    AdhocValue *argv, AdhocValue *out);
/* the album's and replay lab's file objects: "isInfoValid",
 * "isIconValid", "getIconTexture" (user data: the interned name) */
int32_t menu_file_icon_method(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                              AdhocValue *out);

/* ------------------------------------------------------------------ */
/* Menu music, movies and playlists (menu_audio_seams.cpp: the audio
 * table's members, each with its nothing-answer)                      */

const MenuAudioHooks *menu_audio_hooks(void);
void menu_audio_player_request(MusicPlayer *player, const char *name, int32_t volume, uint64_t now_ns,
                               int32_t sequence, int32_t loop, int32_t generation, int output_allowed);
void menu_audio_player_set_context(MusicPlayer *player, int32_t context);
void menu_audio_player_set_paused(MusicPlayer *player, int paused);
int menu_audio_player_is_active(MusicPlayer *player);
void menu_audio_player_stop(MusicPlayer *player);
int menu_audio_jukebox_is_host(MenuHost *host);
void menu_audio_jukebox_update(int output_allowed);
uint32_t menu_audio_seq_count(DiscVolume *disc, const char *name);
SequencePlayer *menu_audio_seq_open(DiscVolume *disc, const char *name, uint32_t index);
void menu_audio_seq_destroy(SequencePlayer *player);
int menu_audio_seq_set_tempo(SequencePlayer *player, double tempo);
int menu_audio_seq_render(SequencePlayer *player, MenuSeqProgressFn progress, void *progress_user);
int menu_audio_seq_render_tempo(SequencePlayer *player, double tempo, MenuSeqProgressFn progress,
                                void *progress_user);
void menu_audio_seq_mix(int16_t *out, int32_t frames, SequencePlayer *player, int32_t rendered);
int32_t menu_audio_seq_mix_list(int16_t *out, int32_t frames, SequencePlayer *const *players,
                                const int32_t *rendered, int32_t count, int32_t current);
void menu_audio_seq_rewind(SequencePlayer *player);
uint32_t menu_audio_seq_next_index(uint32_t index);
float menu_audio_random_float(uint32_t *state);
int menu_audio_play_music(MenuMusicSourceFn source, void *owner);
void menu_audio_stop_music(void *owner);
int menu_audio_music_fading(void);
void menu_audio_fade_music(float seconds);
int32_t menu_audio_pull_custom_music(int32_t channel, int16_t *out, int32_t frames, int32_t volume, int32_t flags);
MoviePlayer *menu_audio_movie_open_copy(const uint8_t *bytes, uint64_t size, int32_t interlace, int32_t repeat,
                                        int32_t audio_track);
void menu_audio_movie_close(MoviePlayer *movie);
void menu_audio_movie_set_music(MoviePlayer *movie, int on);
void menu_audio_movie_free_texture(MoviePlayer *movie);
int menu_audio_movie_draw(MoviePlayer *movie, float x, float y, float w, float h, float alpha);
int menu_audio_movie_has_frames(MoviePlayer *movie);
int menu_audio_movie_decode_pictures(const PictureArchive *set, uint8_t ***out_frames);
int32_t menu_audio_build_library(DiscVolume *disc, int32_t *out_numbers, int32_t maximum);
int menu_audio_build_race_playlist(uint8_t *buffer, DiscVolume *disc, size_t size);
int menu_audio_build_slide_playlist(uint8_t *buffer, DiscVolume *disc, size_t size);
int32_t menu_audio_count_tracks(DiscVolume *disc, const char *playlist);
int menu_audio_get_track_info(DiscVolume *disc, int32_t track, char texts[3][128]);

/* main.sound's natives (menu_sound.cpp); user data picks the native */
enum {
    MENU_SOUND_PLAY,
    MENU_SOUND_KEEP_MUSIC,
    MENU_SOUND_FADE_OUT_MUSIC,
    MENU_SOUND_START_STREAM,
    MENU_SOUND_STOP_STREAM,
    MENU_SOUND_PAUSE_STREAM,
    MENU_SOUND_IS_PLAYING_STREAM,
};
int32_t menu_native_sound(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                          AdhocValue *out);
/* main.game.getAllMusicList, disc and custom library (menu_playlist.cpp) */
int32_t menu_native_disc_music(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                               AdhocValue *out);
/* the race record's owner forgets a closing host */
void menu_forget_playlist_host(MenuHost *host);
/* the jukebox page's icon maker and button images */
int menu_make_list_icon(MenuHost *host, int32_t page, const char *source, const char *name);
void menu_set_button_images(UiWidget *widget, const char *image, const char *over);
/* the movie switch decided again on its next call (tests) */
void menu_movies_reset_switch(void);
/* the host that last loaded the race record, or null */
MenuHost *menu_playlist_owner(void);
int menu_game_set_option_blob(const char *key, const void *bytes, size_t size);

#endif
