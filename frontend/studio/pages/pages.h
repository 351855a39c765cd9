/*
 * pages.h: the studio's options page: eight tabs of rows, most of them
 * the program's option rows, the others the studio's own (the room's
 * theme, light colour and scene, the music folder, the game's seven
 * volumes, the controller bindings and the preset files); and the
 * controller binding picker over it, which edits the two pad maps of
 * video.ini.
 *
 * Main thread only.
 */
#ifndef KIVO_FRONTEND_STUDIO_PAGES_PAGES_H
#define KIVO_FRONTEND_STUDIO_PAGES_PAGES_H

#include <stdint.h>

#include "frontend/studio/studio.h"
#include "platform/app/config/app_config.h"
#include "render/view/view.h"

enum {
    STUDIO_CATEGORIES = 8,
    STUDIO_CATEGORY_ROWS = 24,
    STUDIO_ROW_THEME = -1,
    STUDIO_ROW_LIGHT = -2,
    STUDIO_ROW_SCENE = -3,
    STUDIO_ROW_MUSIC = -4,
    STUDIO_ROW_VOLUME = 1000,  /* ..1006 */
    STUDIO_ROW_PLAYER = 2000,
    STUDIO_ROW_BINDING = 2001, /* ..2011 */
    STUDIO_ROW_IMPORT = 3000,
    STUDIO_ROW_EXPORT = 3001,
    STUDIO_LIGHTS = 10,
    STUDIO_VOLUMES = 7,
    BINDING_FUNCTIONS = 11,
    BINDING_CHOICES = 21,
    BINDING_STEER_CHOICES = 4,
    BINDING_MAP = 22,
    BINDING_MARK_VOLUMES = 2,
    BINDING_MARK_PAD_1P = 4
};

static inline int studio_row_is_volume(int32_t id)
{
    return id >= STUDIO_ROW_VOLUME && id < STUDIO_ROW_VOLUME + STUDIO_VOLUMES;
}

static inline int studio_row_is_binding(int32_t id)
{
    return id >= STUDIO_ROW_BINDING && id < STUDIO_ROW_BINDING + BINDING_FUNCTIONS;
}

/* The studio pages in the studio's table. */
void studio_pages_register(void);

/* ------------------------------------------------------------------ */
/* The page's model                                                     */

const char *studio_category_title(int category);
/* The category's row ids in order (at most STUDIO_CATEGORY_ROWS). */
int studio_category_rows(int category, int32_t ids[STUDIO_CATEGORY_ROWS]);
const char *studio_row_label(int32_t id);
/* Into `out`; `dark` and `light` are the room's. */
const char *studio_row_value_text(int32_t id, int dark, int light, char *out, size_t size);
const char *studio_row_hint_text(int32_t id, char *out, size_t size);
/* An option row, volume, controller or action row stepped (the room's
 * rows are stepped by studio_room_step). */
void studio_row_step(int32_t id, int step);
/* Theme, light colour or scene stepped, stored in launcher.ini. */
void studio_room_step(int32_t id, int step);

/* ------------------------------------------------------------------ */
/* The page's layout, drawing and input                                 */

float studio_tab_text_size(const StudioUi *ui);
float studio_tab_x(const StudioUi *ui, int tab);
float studio_tab_width(const StudioUi *ui, int tab);
void studio_options_rect(StudioPanelRect *out, const StudioUi *ui, int category);
/* A row index, -10 - tab, -2 beyond the value column, -1 nothing. */
int studio_options_hit(const StudioUi *ui, int category, float x, float y);
void studio_draw_options_page(const StudioUi *ui, int category, int cursor, int dark, int light, float fade,
                              int value_side);
void studio_options_draw_row_probe(const StudioUi *ui, int category, int row, int dark, int light, float fade,
                                   int value_side);
/* The middles of a row's value arrows "<" and ">" as the page draws
 * them; 0 for a row without arrows or out of view. */
int studio_options_row_arrows(const StudioUi *ui, int category, int row, float left[2], float right[2]);
/* Every row of every category drawn at caps 63 and 0, with its lines. */
void studio_panel_ink_audit(const StudioUi *ui);

/* The open page's state, for the loop's hooks and the tests. */
typedef struct StudioOptionsPage {
    int32_t open;
    int32_t category, cursor;
    int32_t ids[STUDIO_CATEGORY_ROWS];
    int32_t count;
    int32_t hovered_tab; /* -1 none */
    int32_t value_side;
} StudioOptionsPage;

StudioOptionsPage *studio_options_page(void);
int studio_options_open(StudioUi *ui, int category, int row);
/* 1 when the page took the event (every key is the page's). */
int studio_options_event(StudioUi *ui, const SDL_Event *e);
void studio_options_pad(StudioUi *ui, int presses);
/* The first visible row, process-wide. */
int studio_options_scroll(void);

/* ------------------------------------------------------------------ */
/* Pad settings and the binding picker                                  */

/* A pad map: the sixteen buttons' function codes, then the six analogue
 * entries. */
typedef struct BindingMap {
    int32_t entry[BINDING_MAP];
} BindingMap;

void binding_map_from_pad(BindingMap *map, const VideoIniPad *pad);
void binding_map_to_pad(VideoIniPad *pad, const BindingMap *map);
const char *binding_function_name(int function);
int32_t binding_function_code(int function);
int binding_choice_count(int function);
const char *binding_choice_name(int function, int choice);
int binding_current_choice(const BindingMap *map, int function);
void binding_assign(BindingMap *map, int function, int choice);

/* The studio's video.ini record, read once a run (defaults without a
 * path), and its change marks. */
VideoIniSettings *studio_pad_settings(void);
void studio_load_pad_settings(void);
int32_t *studio_pad_marks(void);
/* The marked parts written; 1 when nothing was marked or all was written
 * (a failure prints its line; the marks are cleared either way, so that
 * the closed page's frame does not try again every frame). */
int studio_save_pad_settings(void);
/* Forgets the record so that the next run reads video.ini again. */
void studio_pad_settings_reset(void);
int studio_picker_player(void);
void studio_picker_toggle_player(void);

typedef struct BindingPicker {
    int32_t open;
    int32_t function, choice, player;
} BindingPicker;

BindingPicker *binding_picker(void);
void binding_picker_open(int function);
void binding_picker_confirm(void);
/* The footer line of the open picker. */
const char *binding_picker_footer(char *out, size_t size);
int binding_picker_event(const StudioUi *ui, const SDL_Event *e);
void binding_picker_pad(int presses);
void binding_picker_draw(const StudioUi *ui);
/* 1 pass; mode 2 also assigns at every step and is expected to fail. */
int binding_picker_self_check(const StudioUi *ui, int mode);

/* ------------------------------------------------------------------ */
/* Comparison clips                                                     */

enum {
    CLIP_FRAMES_PER_SIDE = 16,
    CLIP_SIZE_MAX = 8192,
    CLIP_PATH_MAX = 1087,
    CLIP_PATH_BYTES = 1092,
    CLIP_SLUG_BYTES = 64
};

/* One reading or writing of a clip file, owned by whoever holds it: a
 * reader's by its starter until `done`, a writer's by the writer, which
 * frees it. */
typedef struct ClipJob {
    SDL_Thread *thread;
    SDL_atomic_t done; /* a reader has finished */
    char path[CLIP_PATH_BYTES];
    uint64_t key;
    uint32_t width, height, full_width;
    /* a reader refuses frames larger than this drawable (0: no limit) */
    uint32_t max_width, max_height;
    int32_t result; /* a reader: every frame read and checked */
    uint8_t *pixels[2][CLIP_FRAMES_PER_SIDE]; /* RGBA8, rows bottom-up */
} ClipJob;

ClipJob *clip_job_create(void); /* zeroed; null without memory */
void clip_job_free(ClipJob *job);
/* Thread bodies; always 0. The reader sets `done` last; the writer frees
 * its job and takes one off the pending writers. */
int clip_read_thread(void *job);
int clip_write_thread(void *job);
/* The process's pending writers: the starter adds 1 before a writer
 * starts (and takes it back when it cannot); the new count. */
int clip_writers_add(int count);
int clip_writers_pending(void);
uint64_t clip_key(const char *row, const AppOptionFields *left, const AppOptionFields *right, int32_t width,
                  int32_t height);
/* Lower-case letters and digits, every other run one "-" (never first). */
void clip_slug(const char *name, char out[CLIP_SLUG_BYTES]);
/* The row's clip beside launcher.ini; 0 without a launcher.ini path or
 * when it does not fit. */
int clip_path(char *out, size_t size, const char *launcher_ini, const char *row);

/* ------------------------------------------------------------------ */
/* The comparison panel beside the rows                                 */

void studio_fill(float x, float y, float w, float h, uint8_t r, uint8_t g, uint8_t b, float a);
/* Four quads, top, bottom, left, right, inside the box. */
void studio_draw_outline(float x, float y, float w, float h, float t, const uint8_t colour[4]);
/* Alignment 0 starts at x, 1 centres on x, 2 ends at x; two shadow
 * layers under the text. */
void studio_draw_text_shadowed(const StudioUi *ui, const char *text, float x, float y, float scale, int align,
                               const uint8_t colour[4]);
/* Lines broken at blanks within `width`; the final y. Null colour only
 * measures. */
float studio_draw_wrapped(const StudioUi *ui, const char *text, float x, float y, float width, float scale,
                          const uint8_t *colour, float pitch);
/* A value name of the option row of that label, "-" when there is none. */
const char *options_value_name(const char *row, int index);
/* The row's value under a fresh copy of the settings with a built-in
 * preset applied (0 Classic, 1 Enhanced), -1 without settings. */
int32_t options_preset_value(int32_t row, int preset);
/* The option row of a label, -1 for none. */
int32_t studio_option_row_by_label(const char *label);

typedef struct ComparisonRow {
    const char *row; /* the option row it explains */
    const char *description, *look_at, *cost;
    float crop[4];
} ComparisonRow;

enum { COMPARISON_GRAPHICS_ROWS = 5, COMPARISON_MENU_ROWS = 9 };

const ComparisonRow *comparison_graphics_row(int index);
const ComparisonRow *comparison_menu_row(int index);
/* The comparison of an option row, graphics rows first (has_film 1). */
const ComparisonRow *comparison_find_row(int32_t row, int *has_film);
/* The film of the row shown: the course, the 2 x 16 filmed frames and
 * the two configurations they were filmed with (byte copies of the
 * settings' option fields), and the clip jobs. */
typedef struct ComparisonState {
    RaceView *view;
    int32_t loaded, unavailable;
    int32_t active;     /* a filmed row is shown */
    int32_t warm_up;    /* frames left before filming */
    int32_t phase;      /* 0 idle, 1 the left side, 2 the right side */
    int32_t frame;      /* 0..15 within the phase */
    int32_t ready;      /* all 32 frames for the row and configurations */
    int32_t retry_wait; /* frames to wait after a rejected capture */
    int32_t row, width, height; /* what the film was made for */
    float yaw;
    VideoTexture *textures[2][CLIP_FRAMES_PER_SIDE];
    AppOptionFields left, right, last_applied;
    float split;        /* the part of the picture from the left side */
    float image[4];     /* where the split picture was drawn this frame */
    uint64_t key;
    int32_t pixel_width, pixel_height, full_width;
    int32_t try_cache;
    char clip_path[CLIP_PATH_BYTES];
    ClipJob *reader;
    uint8_t *pixels[2][CLIP_FRAMES_PER_SIDE];
    /* the panel's frame rates in benchmark preview */
    uint64_t rate_start_ns;
    int32_t rate_frames;
    float capped_rate, render_rate;
} ComparisonState;

ComparisonState *comparison_state(void);
/* Preview Mode is Benchmark, or KIVO_PREVIEW_MODE=benchmark. */
int studio_preview_is_benchmark(void);
/* A row set in an option-field block as the options screen sets it
 * (master rows re-derive their fields; Anti-Aliasing also full render
 * scale and no upscaling), and a row's value in a block. */
void comparison_set_value(const AppSettings *settings, AppOptionFields *fields, int32_t row, int32_t value);
int32_t comparison_value(const AppSettings *settings, const AppOptionFields *fields, int32_t row);
/* Left: the row at 0; right: the configuration, or Enhanced's value of
 * the row when the configuration's is 0 (then 1). */
int comparison_build_sides(const AppSettings *settings, const AppOptionFields *config, int32_t row,
                           AppOptionFields *left, AppOptionFields *right);
/* One picture of the course view (or without one the showroom's car) in
 * the configuration into *slot: 1 accepted, -1 rejected (a drawable
 * of another size than expected, a new expected size, a black frame). */
int comparison_capture(VideoTexture **slot, Showroom *showroom, const char *car, int32_t capture_width,
                       const AppOptionFields *config, RaceView *view, AppOptionFields *last_applied,
                       int32_t expected_width, int32_t expected_height);
/* A race view loading the comparison course, null when it cannot; the
 * camera and clock set once it has loaded. */
RaceView *comparison_start_course(void);
void comparison_course_settle(RaceView *view);
/* Once a frame while the page is open. */
void comparison_update(Showroom *showroom, const char *car, int32_t capture_width, int32_t row, int32_t width,
                       int32_t height);
/* 1 while the shown row's film is still to come. */
int comparison_preparing(void);
/* The panel closed, or the guide about to run. */
void comparison_reset(void);
void comparison_free_pixels(ComparisonState *state);
int comparison_course_unavailable(void);
/* The benchmark preview's course as the studio's backdrop: 1 when drawn;
 * loading 1 while it is still to come. */
int comparison_draw_backdrop(void);
int comparison_backdrop_loading(void);
/* The frame shown ms after the start: forward and back at 10 a second. */
int comparison_playback_frame(uint64_t ms);
void comparison_draw_split(VideoTexture *left, VideoTexture *right, float source_width, float source_height,
                           const float crop[4], float x, float y, float w, float h, float split, float out[4]);
void comparison_draw_panel(const StudioUi *ui, int category, int32_t row, int dark, int light, float alpha);
/* The height used; alpha 0 only measures. */
float studio_draw_row_notes(const StudioUi *ui, const ComparisonRow *comparison, int has_film, int32_t row, float x,
                            float y, float width, float alpha, int compact, const char *extra);
float studio_row_hint(const StudioUi *ui, int32_t row, float x, float y, float width, float alpha, int draw,
                      int no_presets);

/* ------------------------------------------------------------------ */
/* The room's preview tiles                                             */

/* Once a frame while the cursor is on a room row of GENERAL: counts the
 * frames the car has been shown (the first 40 only count), then renders
 * the first tile the row wants that is not there yet at the START
 * framing in its theme and light colour, and gives the showroom back
 * the studio's backdrop (dark, light), camera (eye, target, the car's
 * pivot and angle) and field of view. 1 when a tile was made. A new car
 * or raster width frees the tiles first. */
int studio_render_preview_tile(Showroom *showroom, const char *car, int32_t raster_width, int32_t row, int dark,
                               int light, const float car_pivot[3], float car_angle, const float eye[3],
                               const float target[3], float fov);
void studio_tiles_free(void);
/* The tiles a room row wants, in order, as {dark, light} (at most 23);
 * 0 for other rows. */
int studio_tiles_wanted(int32_t row, int dark, int light, int32_t out[][2]);
/* A tile (null while missing) and the raster width the tiles have. */
VideoTexture *studio_preview_tile(int dark, int light);
int32_t studio_tiles_width(void);
/* 1 while the tile a front shot of the row shows next is missing. */
int studio_tiles_preparing(int32_t row, int dark, int light);

/* The picture above a row's notes; 1 when something was drawn. */
int studio_draw_illustration(const StudioUi *ui, int32_t row, int dark, int light, float x, float y, float w,
                             float h, float alpha);

/* ------------------------------------------------------------------ */
/* The first-drive guide                                                */

/* 0 window closed or settings changed under it, 1 Done/Skip/Escape,
 * 2 Options. 1 at once without settings. */
int studio_guide_run(Showroom *showroom, DiscVolume *disc, const char *car, int32_t raster_width, StudioUi *ui,
                     int intro);
/* The starting point's preset (0 Classic, 1 Enhanced, 2 none) and then
 * every comparison row of `working` set on the settings; the changes. */
int guide_apply_choices(AppSettings *settings, int start, const AppOptionFields *working);

#endif
