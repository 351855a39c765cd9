/*
 * ui.h: the UI toolkit. A menu project of the game (its layout text, its
 * text table and one package per page) loaded into a UiProject; the
 * widget trees of its pages built on first use from the layout text; the
 * project's caches of fonts, Japanese glyph cells, images, models and
 * motions; and the hooks through which the menu host draws the widget
 * kinds the toolkit does not draw itself.
 *
 * Everything is in units of the 640 x 480 virtual screen. A project and
 * its widgets belong to the main thread. Widgets point into the project's
 * layout trees and are freed only with the project.
 */
#ifndef KIVO_UI_H
#define KIVO_UI_H

#include <stddef.h>
#include <stdint.h>

#include "disc/asset/disc_asset.h"
#include "disc/fs/disc_fs.h"
#include "ui/data/ui_data.h"
#include "ui/strb/strb.h"

typedef struct VideoTexture VideoTexture;
typedef struct UiWidget UiWidget;
typedef struct UiProject UiProject;

/* ------------------------------------------------------------------ */
/* Records                                                              */

/* A page package or a package added by name: the gpb2 bytes, or null
 * when the file is missing (it is then not tried again). */
typedef struct UiPackage {
    char *name;
    uint8_t *bytes;
    uint64_t size;
    int32_t loaded; /* the read was attempted */
} UiPackage;

/* The text scroller of a ToolTipFace. */
typedef struct UiMarquee {
    float box_w, box_h;
    float text_w;
    float speed_units;
    float line_h;
    float x_goal, y_goal, x, y;
    int32_t state;
    int32_t timer;
    int32_t fits;
    int32_t fast;
    int32_t running;
    double tick;
} UiMarquee;

#define UI_TRANSITION_MAX_CELLS 768

typedef struct UiTransitionCell {
    float x, y, w, h, source_x, source_y, timer;
} UiTransitionCell;

/* The page transition animator of a project. */
typedef struct UiTransition {
    int32_t type;
    int32_t state;
    int32_t active;
    int32_t tail;
    int32_t mode;
    int32_t effect;
    int32_t darken;
    int32_t columns, rows;
    float progress;
    float rate;
    float spread;
    float sweep;
    float trail_alpha;
    float inset;
    float dim;
    uint32_t seed;
    uint64_t steps;
    UiTransitionCell cells[UI_TRANSITION_MAX_CELLS];
} UiTransition;

/* One font of the project's font cache, by the name asked for. */
typedef struct UiFontSlot {
    char *name;
    UiFont font;                /* zeroed when no font file holds the name */
    VideoTexture *texture;      /* the drawing atlas */
    VideoTexture *base_texture; /* made from the first atlas image; null with only one */
} UiFontSlot;

/* One Japanese glyph cell of the project's glyph cache. */
typedef struct UiKanjiGlyph {
    int32_t set;
    int32_t code;
    int32_t width, height;
    VideoTexture *texture1, *texture2;
} UiKanjiGlyph;

/* One image of the project's image cache, by path. */
typedef struct UiImage {
    char *path;
    VideoTexture *texture; /* null: missing or undecodable */
    int32_t width, height; /* of the decoded picture, also under a larger replacement */
} UiImage;

typedef struct UiNamedMotion {
    char *name;
    AssetMotion *motion;
} UiNamedMotion;

typedef struct UiModelData {
    char *name;
    uint8_t *bytes;
    uint64_t size;
} UiModelData;

typedef struct UiNamedModel {
    char *name;
    void *model;
} UiNamedModel;

/* ------------------------------------------------------------------ */
/* FlashFace caches                                                     */

/* One FlashFace file of a project's cache, by path. */
typedef struct UiFlashSet {
    char *path;
    FlashFrameSet frames;
    VideoTexture **textures; /* one per image; null when loading or uploading failed */
} UiFlashSet;

/* ------------------------------------------------------------------ */
/* Host hooks                                                           */

typedef int (*UiFaceHook)(void *user, UiWidget *widget, float x, float y, float w, float h, float opacity);
typedef void (*UiCarHook)(void *user, UiWidget *widget, float x, float y, float w, float h, float opacity);
typedef int (*UiMovieHook)(void *user, const char *movie, float x, float y, float w, float h, float opacity,
                           int32_t interlace, int32_t repeat, int32_t audio_track);
typedef int (*UiSceneViewHook)(void *user, float x, float y, float w, float h, float opacity);
typedef void (*UiPumpHook)(void *user);
typedef VideoTexture *(*UiCaptureHook)(VideoTexture *previous, float x, float y, float w, float h);
typedef void (*UiProgressFn)(void *user);

/* The ModelFace hooks, set together: load gives a model handle or null for
 * the bytes (which stay the caller's), draw draws it, free frees it. */
typedef struct UiModelHooks {
    void *(*load)(const uint8_t *bytes, uint64_t size);
    void (*draw)(void *model, const UiLayoutNode *node, const float rotate[3], float x, float y, float w, float h,
                 const UiImage *environment);
    void (*free)(void *model);
} UiModelHooks;

/* What a project asks of its host (the menu host, Photo Outing, the main
 * loop) for the faces the toolkit does not draw itself, during long
 * resource builds and for screen captures. The host registers each hook
 * with its setter below, each drawing hook with the user pointer it is
 * called with, since different owners set them. A hook left null gives
 * the nothing-answer: nothing drawn, no model, no pump, the texture handed
 * in kept. */
typedef struct UiHostHooks {
    UiFaceHook slideshow;
    void *slideshow_user;
    UiFaceHook photo_face;
    void *photo_face_user;
    UiFaceHook logger;
    void *logger_user;
    UiCarHook car;
    void *car_user;
    UiModelHooks model;
    UiMovieHook movie;
    void *movie_user;
    UiSceneViewHook scene_view;
    void *scene_view_user;
    UiPumpHook pump;
    void *pump_user;
    UiCaptureHook capture;
} UiHostHooks;

/* What a parent hands to each child while a tree is drawn: the absolute
 * box and the accumulated opacity; and the clip in force. */
typedef struct UiDrawFrame {
    float x, y, w, h;
    float opacity;
} UiDrawFrame;

typedef struct UiClip {
    float x, y, w, h;
    int32_t enabled; /* 0: no clip */
} UiClip;

/* ------------------------------------------------------------------ */
/* Widget                                                               */

struct UiWidget {
    const UiLayoutNode *node;
    const char *kind;
    const char *name;
    UiWidget *parent;
    UiWidget **children;
    int32_t child_count, child_capacity;
    int32_t page;
    int32_t resource_page;
    float x, y, w, h;
    int32_t has_geometry;
    int32_t visible;
    int32_t can_focus_override, can_focus_set;
    int32_t insensitive;
    int32_t caret;
    int32_t focused;
    int32_t active;
    uint8_t color_override[4];
    uint8_t shadow_color_override[4];
    int32_t color_set, shadow_color_set;
    int32_t align_override, align_set;
    float opacity;
    float progress, rotation, zoom;
    float model_rotate[3];
    float model_rotate_speed[3];
    float car_follow_ratio;
    int32_t car_follow;
    int32_t target_mode;
    char *model_path;
    char *movie_name;
    int32_t audio_track;
    double flash_time;
    char *flash_path, *image_path, *text, *key;
    char *tooltip_key; /* set by code that builds widgets at run time; null: the layout's */
    char *prompt_text, *prompt_source;
    int32_t prompt_style_used;
    char *wrapped_text, *wrap_source;
    float scale_x, scale_y;
    float letter_spacing;
    float glow, glow_time;
    float scroll_target;
    int32_t scroll_target_set;
    float scroll;
    float tooltip_time;
    UiMarquee marquee;
    int32_t scroll_valid;
    float magnify, item_scale;
    double step_tick;
    float move_target_x, move_target_y;
    int32_t moving;
    int32_t bar_shown;
    float bar_value, bar_minimum, bar_maximum, bar_step;
    float bar_saved;                  /* the value a cancelled edit returns to */
    float bar_current, bar_repeat_start; /* kept for the scripts' "current_value" and "repeat_start" */
    int32_t drag_index;
    int32_t selection;
    int32_t hover_index; /* hover position plus one, 0 for none */
    int32_t repeat;
    int32_t range_set, range_minimum, range_maximum;
    int32_t display_limit_flags;
    double display_minimum, display_maximum;
    float *graph_points; /* x, y pairs */
    float graph_line_width;
    int32_t graph_point_count;
    int32_t graph_line_mode, graph_line_mode_set;
    int32_t popup_open, popup_highlight, chip_mode;
    UiWidget *item_template; /* the list item that item lists are copied from */
    void *motion;
    float motion_time;
    int32_t motion_loop, motion_playing;
    void *motion2;
    float motion2_time;
    int32_t motion2_playing;
    uint8_t *car_records; /* 24-byte records */
    int32_t car_record_count;
    uint8_t *motion_slots; /* 40-byte records */
    int32_t motion_slot_count;
    double car_tick;
    float car_fade;
    float view_offset[3], view_offset_goal[3];
    char *car_wing, *car_wheel, *car_code;
    int32_t car_color_index;
    int32_t car_spin, car_state;
    float car_spin_speed;
    double car_spin_tick;
    float view_rotation[3];
    int32_t action_normal;
    int32_t car_pose_dirty; /* a script placed or turned the car */
    const uint8_t *car_primary_model; /* the first additional model: bytes, size, serial */
    uint64_t car_primary_model_size, car_primary_model_serial;
    float car_model_scale;
    int32_t car_motions_playing, car_motions_loop;
    float car_model_values[12]; /* the riding car's model values, when ok */
    int32_t car_model_values_ok;
    uint8_t chip_colors[16];
    uint8_t stripe_colors[16];
    int32_t stripe_count;
    float drawn_x, drawn_y, drawn_w, drawn_h;
    int32_t drawn_stamp;
    void *script_object;
};

#define UI_CAR_RECORD_SIZE 24
#define UI_MOTION_SLOT_SIZE 40

/* ------------------------------------------------------------------ */
/* Project                                                              */

struct UiProject {
    int32_t start_list_mode;
    int32_t zoom_redraw;
    int32_t start_list_top, start_list_seen;
    int32_t pointer_active;
    int32_t pointer_effects;
    int32_t pointer_placed;
    int32_t hover_highlight;
    float pointer_direction;
    float pointer_velocity_x, pointer_velocity_y, pointer_spin;
    float hover_amount;
    char previous_pointer_image[64];
    float pointer_image_fade;
    int32_t prompt_style;
    UiWidget *pointer_widget;
    float pointer_x, pointer_y;
    DiscVolume *disc;
    char name[64];
    UiLayoutNode *layout;
    UiLayoutNode **extra_layouts;
    int32_t extra_layout_count;
    const UiLayoutNode **page_nodes;
    int32_t page_count;
    UiWidget **page_roots;
    UiPackage *page_packages;
    UiImage **images; /* entries stay in place while the cache grows */
    int32_t image_count;
    UiWidget **widgets;
    int32_t widget_count, widget_capacity;
    uint8_t *text_bytes;
    uint64_t text_size;
    TextTable text_table;
    UiFontSlot **fonts; /* slots stay in place while the cache grows */
    int32_t font_count;
    UiKanjiGlyph *kanji_glyphs;
    int32_t kanji_glyph_count;
    uint8_t *kanji_bytes;
    uint64_t kanji_size;
    int32_t kanji_tried;
    UiPackage *extra_packages;
    int32_t extra_package_count;
    UiNamedMotion *motions;
    int32_t motion_count;
    UiModelData *model_data;
    int32_t model_data_count;
    UiHostHooks hooks;
    UiNamedModel *models;
    int32_t model_count;
    UiImage **environment_images;
    int32_t environment_image_count;
    UiTransition transition;
    VideoTexture *snapshot_textures[2];
    uint64_t snapshot_step;
    /* The menu fade, stepped with the transition in whole 1/60 s ticks. */
    float fade_from, fade_to, fade_value, fade_rate, fade_seconds, fade_elapsed;
    double fade_tick;
    int32_t fade_done;
    /* The focus cursor: where it is drawn, where it glides to, the widget
     * and rectangle (relative to the widget's origin) of the target, and
     * the holds that keep it still. */
    float cursor_x, cursor_y, cursor_angle;
    int32_t cursor_placed;
    float cursor_target_x, cursor_target_y, cursor_target_angle;
    int32_t cursor_target_set;
    UiWidget *cursor_widget;
    float cursor_anchor_dx, cursor_anchor_dy, cursor_anchor_w, cursor_anchor_h;
    UiWidget *focus_widget;
    int32_t focus_set;
    int32_t cursor_hold_transition; /* a transition or a fade toward black runs */
    int32_t cursor_frozen;          /* by scripts */
    int32_t cursor_parked;          /* by the host */
    int32_t cursor_hidden;
    int32_t drawing_page_only;
    float cursor_speed;
    int32_t cursor_speed_set;
    double cursor_tick;
    char pointer_image[64]; /* empty: "cursor" */
    int32_t pointer_image_reset_pending;
    int32_t frame_stamp;
    int32_t compact_car_items;
    UiFlashSet **flash_sets; /* entries stay in place while the cache grows */
    int32_t flash_set_count;
    /* drawing state */
    UiWidget *popup_request;
    float popup_request_x, popup_request_y, popup_request_opacity;
    UiWidget *collapsed_option_menu;
};

/* ------------------------------------------------------------------ */
/* Project and pages                                                    */

UiProject *ui_load_project(DiscVolume *disc, const char *name, char *error, uint64_t error_size);
void ui_destroy_project(UiProject *project);
const UiLayoutNode *ui_project_layout(const UiProject *project);
int32_t ui_page_count(const UiProject *project);
const char *ui_page_name(const UiProject *project, int32_t page);
UiWidget *ui_page_root(UiProject *project, int32_t page);
UiWidget *ui_build_widget(UiProject *project, int32_t page, const UiLayoutNode *object, float default_w,
                          float default_h);

/* ------------------------------------------------------------------ */
/* Trees (null arguments do nothing or give null)                       */

UiWidget *ui_find_child(UiWidget *widget, const char *name);
void ui_append_child(UiWidget *parent, UiWidget *child);
void ui_detach_widget(UiWidget *widget);
UiWidget *ui_clone_widget(UiProject *project, const UiWidget *widget);
UiWidget *ui_import_page(UiProject *project, int32_t page, const char *other_project, const char *root_name);
UiWidget *ui_widget_from_text(UiProject *project, int32_t page, const char *text);
void ui_set_image_path(UiWidget *widget, const char *path);
/* The widget's own text (null: none, its key's text shows again), with
 * the texts broken or expanded from the old one dropped. */
void ui_set_widget_text(UiWidget *widget, const char *text);
/* A new width; the children in the right half of the old width move with
 * the right edge, the others stay. */
void ui_widget_set_width_keep_right(UiWidget *widget, float width);
void ui_set_tooltip_text(UiWidget *widget, const char *text);
void ui_reset_tooltips(UiWidget *widget);
int32_t ui_count_widgets(const UiWidget *widget);

typedef struct UiScaleRecord {
    UiWidget *widget;
    float x, y, w, h, scale_x, scale_y;
} UiScaleRecord;

/* Appends at most `capacity` records at *count (advanced). */
void ui_scale_subtree(UiWidget *widget, float factor, UiScaleRecord *records, int32_t capacity, int32_t *count);
int ui_subtree_changes_with_focus(const UiWidget *widget);
void ui_default_lights(double world_ambient[4], double light_position[4], double ambient[4], double diffuse[4],
                       double specular[4]);

/* ------------------------------------------------------------------ */
/* Assets of the project's packages                                     */

int ui_add_package(UiProject *project, const char *folder, const char *name);
UiPackage *ui_page_package(UiProject *project, int32_t page);
uint8_t *ui_read_asset(UiProject *project, int32_t page, const char *entry, uint64_t *out_size);
int ui_asset_exists(UiProject *project, int32_t page, const char *entry);
const uint8_t *ui_find_model_data(UiProject *project, int32_t page, const char *entry, uint64_t *out_size);
AssetMotion *ui_load_motion(UiProject *project, int32_t page, const char *entry);
AssetMotion *ui_load_motion_ready(UiProject *project, int32_t page, const char *entry);

/* Replacement pictures for every project: "<folder>/<key>.hdi"; null or
 * empty turns the lookup off. */
void ui_set_image_override_folder(const char *folder);
const char *ui_image_override_folder(void);

/* ------------------------------------------------------------------ */
/* Settings and hooks                                                   */

void ui_set_start_list_mode(UiProject *project, int flag);
void ui_set_pointer_effects(UiProject *project, int flag);
void ui_set_hover_highlight(UiProject *project, int flag);
void ui_set_compact_car_items(UiProject *project, int flag);
void ui_set_prompt_style(UiProject *project, int32_t style);

/* The host hooks, one setter each (a null hook restores the null
 * default); the model hooks are refused (0) once a model has been loaded
 * through the old ones. */
void ui_set_slideshow_hook(UiProject *project, UiFaceHook hook, void *user);
void ui_set_photo_face_hook(UiProject *project, UiFaceHook hook, void *user);
void ui_set_logger_hook(UiProject *project, UiFaceHook hook, void *user);
void ui_set_car_hook(UiProject *project, UiCarHook hook, void *user);
int ui_set_model_hooks(UiProject *project, const UiModelHooks *hooks);
void ui_set_movie_hook(UiProject *project, UiMovieHook hook, void *user);
void ui_set_scene_view_hook(UiProject *project, UiSceneViewHook hook, void *user);
void ui_set_pump_hook(UiProject *project, UiPumpHook hook, void *user);
void ui_set_capture_hook(UiProject *project, UiCaptureHook hook);
VideoTexture *ui_capture_screen(UiProject *project, VideoTexture *texture, float x, float y, float w, float h);

/* ------------------------------------------------------------------ */
/* Text helpers that need no drawing                                    */

const char *ui_widget_font(const UiWidget *widget);
/* The font a project uses when a face names none. */
const char *ui_default_font_name(const UiProject *project);
int ui_align_is_left(const UiProject *project, const UiWidget *widget);
int ui_match_memory_card(const char *text);
/* The procedural storage icon, 30 x 30 RGBA. */
void ui_make_storage_icon(uint8_t out[30 * 30 * 4]);

/* Texts of keys and widgets. The results belong to the widget, the text
 * table, the built-in table or the storage-wording ring (valid for 31
 * further rewordings); callers never free them. */
const char *ui_builtin_text(const char *key);
/* Memory-card wording made "local storage" with " (KZ7)" dropped; the
 * same pointer when the text has no memory-card phrase. */
const char *ui_storage_wording(const char *text);
/* Null category: the page's own. Null for a null key, a page out of
 * range or a missing text. */
const char *ui_translate(const UiProject *project, int32_t page, const char *category, const char *key);
/* Never null. */
const char *ui_widget_text(const UiProject *project, const UiWidget *widget);
/* The text drawn and measured: the broken form while current, prompt
 * tokens expanded unless the prompt style is 0. */
const char *ui_display_text(const UiProject *project, UiWidget *widget);

/* ------------------------------------------------------------------ */
/* Fonts, glyph cells, images and preloading (drawing toolkit)          */

UiFontSlot *ui_font(UiProject *project, const char *name);
VideoTexture *ui_make_atlas_texture(UiProject *project, const AssetTexture *image);
/* The enlargement factor of an atlas of w x h pixels: 2048 / larger side, 1..4. */
int ui_atlas_scale(int width, int height);
int32_t ui_kanji_glyph(UiProject *project, int32_t set, int32_t code);
UiImage *ui_image(UiProject *project, int32_t page, const char *path);
void ui_set_image_pixels(UiProject *project, const char *name, int32_t width, int32_t height,
                         const uint8_t *rgba);
float ui_text_width(UiProject *project, const UiFont *font, const char *text, float letter_spacing);
float ui_text_extent(UiProject *project, const UiFont *font, const char *text, float scale, int32_t no_margin);
void ui_fit_to_content(UiProject *project, UiWidget *widget);
/* Size of the display text in the widget's font, scale and spacing:
 * out[0] the widest line, out[1] lines x line height x scale_y. */
void ui_measure_text_face(UiProject *project, UiWidget *widget, float out[2]);
void ui_fit_text_width(UiProject *project, UiWidget *widget);
int ui_abbreviate_text(UiProject *project, UiWidget *widget);
void ui_break_text_lines(UiProject *project, UiWidget *widget, float width);
float ui_font_line_height(UiProject *project, const char *font_name, float scale);
float ui_draw_text(UiProject *project, const char *font, float x, float y, float scale, float box_width,
                   const uint8_t color[4], const char *text);
void ui_draw_glyph_quad(VideoTexture *texture, float x, float y, float w, float h, float origin_y, float shear,
                        float s0, float t0, float s1, float t1, const uint8_t color[4], float box_x, float box_y,
                        float box_w, float box_h, float angle);
void ui_preload_widget(UiProject *project, UiWidget *widget, int32_t all, UiProgressFn progress, void *user);
void ui_preload_page(UiProject *project, int32_t page, UiProgressFn progress, void *user);
void ui_preload_dialogs(UiProject *project, UiProgressFn progress, void *user);

/* A glyph texture of a decoded atlas: its distance field at the whole
 * factor 2048 / larger side (1..4), or the atlas itself when the field
 * cannot be made. The caller frees it with video_free_texture. */
VideoTexture *hud_font_texture(int width, int height, const uint8_t *rgba);

/* FlashFace, ModelFace and environment images by path, loaded on first
 * use and kept (failures too) until the project dies. */
UiFlashSet *ui_flash_set(UiProject *project, int32_t page, const char *path);
void *ui_model(UiProject *project, int32_t page, const char *path);
const UiImage *ui_env_image(UiProject *project, int32_t page, const UiLayoutNode *node);

/* Connects the movie player's drawing table to the video layer's quad
 * batch and textures. */
void ui_use_strb_video(void);

/* Frames and pages: a whole frame of a page with its popup, transition,
 * cursor and fade; or a page alone as a background. */
void ui_draw_frame(UiProject *project, int32_t page, int32_t *drawn, int32_t *not_drawn);
void ui_draw_page(UiProject *project, int32_t page);
int32_t ui_frame_stamp(const UiProject *project);
void ui_draw_image(UiProject *project, const char *name, float x, float y, float w, float h, float opacity);

/* The menu fade (1 = black), stepped by ui_update in whole 1/60 s ticks. */
void ui_start_fade(UiProject *project, float from, float to, float seconds);
float ui_fade_value(const UiProject *project);
float ui_fade_remaining(const UiProject *project);

/* Widget drawing: the widget and its subtree into the quad batch; each
 * face attempted counts as drawn or not drawn. The batch's clip is left
 * as it was found. */
void ui_draw_widget(UiProject *project, UiWidget *widget, const UiDrawFrame *frame, const UiClip *clip,
                    int32_t *drawn, int32_t *not_drawn);
int ui_is_container_kind(const char *kind);
int ui_widget_is_face(const UiWidget *widget);
float ui_widget_glow(const UiProject *project, const UiWidget *widget);
UiWidget *ui_hover_zoom_anchor(const UiWidget *widget);
void ui_record_drawn_rect(UiWidget *widget, float x, float y, float w, float h, float opacity, const UiClip *clip);
void ui_merge_drawn_rect(UiWidget *target, const UiWidget *source);
int ui_scroll_by_wheel(UiProject *project, UiWidget *widget, float x, float y, float amount);
int ui_scroll_at_edges(UiProject *project, UiWidget *widget, float x, float y, float seconds);

/* ------------------------------------------------------------------ */
/* Stepping, transitions and small numeric helpers                      */

/* Steps the subtree by one frame of `seconds`. */
void ui_step_widgets(UiProject *project, UiWidget *widget, float seconds);
void ui_transition_init(UiTransition *transition, int32_t type);
void ui_start_transition(UiProject *project, int32_t type, int32_t mode, float seconds);
/* One 1/60 s tick of a running transition. */
void ui_transition_step(UiTransition *transition);
void ui_reset_transition(UiProject *project);
float ui_transition_time_left(const UiProject *project);
UiTransition *ui_get_transition(UiProject *project);
/* The block grid's jitter in 0..1, advancing the seed. */
float ui_transition_jitter(uint32_t *seed);
float ui_approach(float value, float target, float step);
int ui_step_toward(float *value, float target, float step);
float ui_lerp(float a, float b, float t);
float ui_zoom_curve(float x);
int32_t ui_alpha_byte(float x);
typedef struct UiFadeRecord {
    float duration;
} UiFadeRecord;
int ui_fade_step(UiFadeRecord *record, float *value, float seconds);
void ui_rect_to_pixels(const float rect[4], int32_t width, int32_t height, int32_t field, int32_t out[4]);
/* A.p - B.p for 3 x 3 matrices given row by row. */
void ui_vector_difference(const float a[9], const float b[9], const float p[3], float out[3]);
/* A SelectBox of direction 0, or a ListBox with a spacing, with items. */
int ui_is_carousel(const UiWidget *widget);

/* ------------------------------------------------------------------ */
/* Focus, cursor and pointer                                            */

/* One glide step toward the target (nothing while held); scale_x and
 * scale_y are the drawing units per virtual unit of the snap distance. */
void ui_cursor_step(float *x, float *y, float *angle, float target_x, float target_y, float target_angle, float speed,
                    int32_t hold, float scale_x, float scale_y);
/* One easing tick (nothing when disabled or either enable flag is 0): x
 * and y move rate x 0.15 of the way to their targets, snapping within 1
 * unit; the angle likewise, only in a tick where x and y were both
 * already within 1 unit. */
void ui_ease_toward(float *x, float *y, float *angle, float target_x, float target_y, float target_angle, float rate,
                    int32_t disabled, int32_t enable_1, int32_t enable_2);
void ui_set_focus(UiProject *project, UiWidget *widget);
void ui_set_cursor_target(UiProject *project, UiWidget *widget, float x, float y, float w, float h);
void ui_widget_origin(const UiWidget *widget, float *out_x, float *out_y);
void ui_set_cursor_parked(UiProject *project, int32_t flag);
int32_t ui_set_cursor_frozen(UiProject *project, int32_t flag);
void ui_show_cursor(UiProject *project, int32_t flag);
void ui_set_cursor_speed(UiProject *project, float ratio);
void ui_set_cursor_image(UiProject *project, const char *name);
void ui_copy_view_state(UiProject *to, const UiProject *from);
/* The cursor step of a frame: following the target widget, then gliding
 * in whole 1/60 s ticks. */
void ui_update_cursor(UiProject *project, float seconds);
void ui_set_pointer(UiProject *project, int32_t active, float x, float y);
int ui_get_pointer(const UiProject *project, float *out_x, float *out_y);
void ui_set_pointer_widget(UiProject *project, UiWidget *widget);
void ui_set_pointer_direction(UiProject *project, float x, float y);
int ui_widget_hit(const UiProject *project, const UiWidget *widget, float x, float y);
void ui_pointer_edge_scroll(UiProject *project, int32_t page, float seconds);
int ui_pointer_wheel(UiProject *project, int32_t page, float x, float y, float amount);
void ui_reset_list_scroll(UiProject *project);
int32_t ui_option_menu_count(UiWidget *menu);
UiWidget *ui_option_menu_item(UiWidget *menu, int32_t n);
/* The option menu's items replaced by one per text, 24 units apart, each
 * a copy of its first item with the text on its "label" (or on the item
 * itself when it has none); 0 when the menu has no item to copy. */
int ui_option_menu_set_choices(UiProject *project, UiWidget *menu, const char *const *texts, int32_t count);
/* The frame's hover glow of every widget and the drawn pointer's spring. */
void ui_update_hover(UiProject *project, float seconds);
void ui_update_pointer_motion(UiProject *project, float seconds);
/* A critically damped spring step, exact for any time. */
void ui_spring_step(float *value, float *velocity, float target, float stiffness, float seconds);
/* Scrolling under the pointer by the wheel or at the edges of an area. */
int ui_scroll_by_wheel(UiProject *project, UiWidget *root, float x, float y, float amount);
int ui_scroll_at_edges(UiProject *project, UiWidget *root, float x, float y, float seconds);

/* Per frame: the transition and fade ticks, hover glow and pointer, the
 * page's widget steps, the cursor. */
void ui_update(UiProject *project, int32_t page, float seconds);

/* ------------------------------------------------------------------ */
/* Text drawing                                                         */

/* The widget's display text inside the frame in the named font (null:
 * the project's default). */
void ui_draw_widget_text(UiProject *project, UiWidget *widget, const UiDrawFrame *frame, const char *font);
void ui_draw_text_face(UiProject *project, UiWidget *widget, const UiDrawFrame *frame);
void ui_draw_tooltip(UiProject *project, UiWidget *widget, const UiDrawFrame *frame, const UiClip *clip);
void ui_draw_start_list(UiProject *project, UiWidget *widget, const UiDrawFrame *frame, const UiClip *clip,
                        int32_t *drawn);
void ui_draw_hover_shine(UiProject *project, UiWidget *chip, const UiDrawFrame *frame, const UiClip *clip);
void ui_draw_car_name(UiProject *project, int32_t page, const char *text);
/* Sets the batch's clip: the rectangle, nothing visible for an empty
 * one, or no clip. */
void ui_apply_clip(const UiClip *clip);

/* The tooltip scroller. */
void ui_marquee_start(UiMarquee *marquee, float box_w, float box_h, float text_w, float line_h, int32_t fast);
void ui_marquee_step(UiMarquee *marquee);
void ui_marquee_tick(UiMarquee *marquee, float seconds);

/* The packing layout of a subtree (children first, then the widget). */
void ui_layout_tree(UiProject *project, UiWidget *widget);
/* Places the children of an FBox inside its current size. */
void ui_layout_fbox_children(UiProject *project, UiWidget *widget);
/* Resting offsets of list items: of the first item along an axis (0
 * horizontal, 1 vertical), of a ListBox carousel, and the length of a
 * carousel's row. */
float ui_list_start_offset(const UiWidget *list, int32_t axis);
float ui_list_selected_offset(const UiWidget *list);
float ui_list_extent(const UiWidget *list);

#endif
