/*
 * strb_local.h: what the files of the strb player share: the player and
 * clip records, the bounds-checked field reads, the action machine and the
 * object model, and the drawing helpers.
 */
#ifndef KIVO_UI_STRB_STRB_LOCAL_H
#define KIVO_UI_STRB_STRB_LOCAL_H

#include <stdint.h>

#include "ui/strb/strb.h"
#include "ui/strb/strb_layout_local.h"
#include "ui/data/ui_data.h"

#define STRB_MAX_BITMAPS 256u
#define STRB_MAX_FONTS 64u
#define STRB_MAX_VARIABLES 16
#define STRB_MAX_LOCALS 8
#define STRB_NAME_SIZE 24
#define STRB_STACK_SIZE 64
#define STRB_POOL_SIZE 64
#define STRB_REGISTERS 4
#define STRB_ARRAY_SIZE 32
#define STRB_MAX_ARGS 8
#define STRB_MAX_RUN_DEPTH 16
#define STRB_MAX_BUTTONS 32
#define STRB_BOUNDS_LEVELS 32
/* Instructions the action runs of one player operation may execute
 * together; a movie loop that never ends stops there. */
#define STRB_RUN_BUDGET 1000000u
/* Clip nesting: a sprite that places itself (directly or through a cycle)
 * stops growing at this level. */
#define STRB_MAX_NESTING 32
/* Whole-tree limits, so that wide self-placing trees stay small. */
#define STRB_MAX_CLIPS 1024
#define STRB_MAX_SLOTS (1 << 18)
#define STRB_MAX_ARRAYS 4096
/* Fill records, paths, segments, trapezoids and gradient cells (by their
 * stops) one draw may visit; a hostile movie whose tables overlap into
 * huge shapes stops drawing there. */
#define STRB_DRAW_BUDGET (1u << 20)

/* The limits a player keeps to: the ones above, or (in the fuzz target)
 * smaller ones, which a hostile movie reaches with less work. */
typedef struct StrbLimits {
    uint32_t run_budget;  /* STRB_RUN_BUDGET; at least 1 */
    uint32_t draw_budget; /* STRB_DRAW_BUDGET */
    int32_t clips;        /* STRB_MAX_CLIPS */
    int64_t slots;        /* STRB_MAX_SLOTS */
} StrbLimits;

typedef struct StrbNameIndex StrbNameIndex;

typedef struct StrbVariable {
    char name[STRB_NAME_SIZE];
    StrbValue value;
} StrbVariable;

struct StrbClip {
    int32_t sprite;
    uint64_t placements;        /* the sprite's placement list: strb_placement_offset(sprite, 0) */
    int32_t frame;
    int32_t playing;
    uint32_t visible;
    int32_t stepped;
    StrbClip *parent;
    int32_t index;              /* placement index in the parent's sprite, -1 for the root */
    StrbClip **children;        /* per placement */
    char (*texts)[STRB_STRING_SIZE]; /* per placement, made on the first text set */
    uint8_t *text_set;          /* per placement */
    StrbVariable variables[STRB_MAX_VARIABLES];
    int32_t variable_count;
    int32_t x_override_set;
    float x_override;
    StrbClip *next_deferred;
    uint32_t slot_count;        /* entries of the per-placement arrays */
    uint32_t placement_count;   /* placements of the sprite */
    int32_t level;              /* 0 for the root */
    const StrbNameIndex *names; /* the sprite's name index, made on the first lookup */
};

typedef struct StrbArray {
    struct StrbArray *next;
    int32_t count;
    StrbValue elements[STRB_ARRAY_SIZE];
} StrbArray;

typedef struct StrbActivation {
    StrbClip *self;
    StrbVariable locals[STRB_MAX_LOCALS];
    int32_t local_count;
    StrbValue registers[STRB_REGISTERS];
} StrbActivation;

typedef struct StrbTransform {
    float scale_x, scale_y;
    float translate_x, translate_y;
    float multiply[4];
    float add[4];
} StrbTransform;

typedef struct StrbTrapezoid {
    float top_left_x, top_left_y, top_right_x, top_right_y;
    float bottom_left_x, bottom_left_y, bottom_right_x, bottom_right_y;
} StrbTrapezoid;

typedef struct StrbTrapezoids {
    uint64_t key;
    uint32_t count;
    uint32_t success;
    StrbTrapezoid *trapezoids;
    struct StrbTrapezoids *next;
} StrbTrapezoids;

typedef struct StrbFontSlot {
    char name[32];
    UiFont font;
    VideoTexture *face;
    VideoTexture *outline;
    int32_t style;
    uint32_t loaded;
    float scale_x, scale_y;
} StrbFontSlot;

typedef struct StrbButton {
    StrbClip *clip;
    int32_t placement;
    float origin_x, origin_y;
    float scale_x, scale_y;
    int32_t is_default;
} StrbButton;

struct StrbPlayer {
    uint8_t *bytes;
    uint64_t length;
    DiscVolume *volume;
    const TextTable *text_table;
    char name[32];
    StrbHost host;
    float frame_rate;
    double time;
    StrbClip *root;
    VideoTexture **bitmaps;
    int32_t *used_width, *used_height, *full_width, *full_height;
    uint32_t bitmap_count;
    StrbFontSlot *fonts;
    uint32_t font_count;
    uint32_t fonts_preloaded;
    StrbTrapezoids *shapes;
    int32_t run_depth;
    int32_t last_key;
    uint32_t buttons_active;
    uint32_t side_keys;
    StrbClip *focused_clip;
    int32_t focused_placement;
    int32_t focus_announced;
    StrbClip *deferred;
    StrbArray *arrays;
    StrbLimits limits;
    struct StrbMachine *machines[STRB_MAX_RUN_DEPTH + 1]; /* one per run depth, made on first use */
    /* bookkeeping of the limits */
    uint32_t budget;            /* left in the current operation */
    int32_t budget_reported;
    int32_t clip_count;
    uint64_t tree_serial; /* see strb_tree_serial */
    uint64_t action_runs;
    int64_t slot_total;
    int32_t array_count;
    uint32_t draw_budget;       /* left in the current draw */
    int32_t walk_depth;         /* player operations walking the tree */
    StrbClip **live;            /* set of live clips (strb_clip.cpp) */
    uint32_t live_tombstones;
    StrbNameIndex *name_indexes; /* one per placement list looked up (strb_names.cpp) */
};

/* ---- file (strb_file.cpp) ---- */

uint32_t strb_read_u32(const StrbPlayer *player, uint64_t offset);
float strb_read_f32(const StrbPlayer *player, uint64_t offset);
uint32_t strb_read_u16(const StrbPlayer *player, uint64_t offset);
int32_t strb_read_i16(const StrbPlayer *player, uint64_t offset);
uint32_t strb_read_u8(const StrbPlayer *player, uint64_t offset);
/* The NUL-terminated string at offset, "" when it does not end in the file. */
const char *strb_string(const StrbPlayer *player, uint64_t offset);
/* 1 when `count` rows of `row` bytes from offset lie wholly in the file. */
int strb_list_ok(const StrbPlayer *player, uint64_t offset, uint64_t count, uint64_t row);
/* A list count cut to the rows that start inside the file: rows wholly
 * outside read as zeros, so walkers never need to visit them. */
uint32_t strb_clamp_count(const StrbPlayer *player, uint64_t offset, uint32_t count, uint64_t row);
/* Header table `field`: its row count (0 when the header lacks it). */
uint32_t strb_table_count(const StrbPlayer *player, uint32_t field);
/* Offset of row i of a header table. */
uint64_t strb_table_row(const StrbPlayer *player, uint32_t field, uint32_t index, uint32_t row);

int32_t strb_sprite_frame_count(const StrbPlayer *player, int32_t sprite);
uint32_t strb_sprite_placement_count(const StrbPlayer *player, int32_t sprite);
uint64_t strb_placement_offset(const StrbPlayer *player, int32_t sprite, uint32_t index);
/* The same for the clip's own sprite, without reading the sprite table. */
static inline uint64_t strb_clip_placement(const StrbClip *clip, uint32_t index)
{
    return clip->placements + (uint64_t)index * STRB_PLACEMENT_ROW;
}
const char *strb_placement_name(const StrbPlayer *player, uint64_t placement);

/* Open over a file image already in memory (taken over, freed on failure). */
StrbPlayer *strb_open_image(uint8_t *bytes, uint64_t length, DiscVolume *volume, const char *path,
                            const TextTable *text_table, const char *name, const StrbHost *host);
/* The same with limits of its own, from the frame-0 actions of the open
 * on. */
StrbPlayer *strb_open_image_limited(uint8_t *bytes, uint64_t length, DiscVolume *volume, const char *path,
                                    const TextTable *text_table, const char *name, const StrbHost *host,
                                    const StrbLimits *limits);
const StrbVideo *strb_video(void);
void strb_free_tree(StrbPlayer *player);

/* ---- clips and timeline (strb_clip.cpp) ---- */

StrbClip *strb_new_clip(StrbPlayer *player, int32_t sprite, StrbClip *parent, int32_t index);
void strb_free_clip(StrbPlayer *player, StrbClip *clip);
void strb_free_deferred(StrbPlayer *player);
void strb_update_display_list(StrbPlayer *player, StrbClip *clip);
void strb_run_frame_actions(StrbPlayer *player, StrbClip *clip);
void strb_clip_goto(StrbPlayer *player, StrbClip *clip, int32_t frame, int play);
void strb_step_clip(StrbPlayer *player, StrbClip *clip);
void strb_draw_clip(StrbPlayer *player, StrbClip *clip, const StrbTransform *transform);
/* 1 when placement i of the clip's sprite is live at the clip's frame. */
int strb_placement_live(const StrbPlayer *player, const StrbClip *clip, uint32_t index);
/* Keyframe h of a placement used without interpolation, or 0 when it has none. */
uint64_t strb_keyframe_offset(const StrbPlayer *player, uint64_t placement, int32_t frame);
void strb_placement_transform(const StrbPlayer *player, const StrbClip *clip, uint32_t index,
                              const StrbTransform *parent, StrbTransform *out);
void strb_identity_transform(StrbTransform *out);
/* The text a text placement shows (its set text, the looked-up key or the key). */
const char *strb_placement_text(const StrbPlayer *player, const StrbClip *clip, uint32_t index,
                                char key[STRB_STRING_SIZE]);
/* 1 when the pointer is a clip of this player that has not been freed. */
int strb_clip_alive(const StrbPlayer *player, const void *clip);
/* Brackets of every operation that walks the tree: clips freed inside
 * stay allocated until the outermost bracket (and action run) ends. */
void strb_enter(StrbPlayer *player);
/* Takes `cost` from the instruction budget while actions run; 0 when the
 * budget is spent and the work is to be left out. */
int strb_charge(StrbPlayer *player, uint32_t cost);
void strb_leave(StrbPlayer *player);
void strb_clip_set_text(StrbClip *clip, uint32_t index, const char *text);

/* ---- values and actions (strb_value.cpp, strb_action.cpp) ---- */

void strb_value_undefined(StrbValue *value);
void strb_value_number(StrbValue *value, double number);
void strb_value_boolean(StrbValue *value, int flag);
void strb_value_string(StrbValue *value, const char *text);
void strb_value_object(StrbValue *value, void *object, int32_t id);
double strb_value_to_number(const StrbValue *value);
/* The string of a value into out (STRB_STRING_SIZE bytes). */
void strb_value_to_string(const StrbValue *value, char *out);
int strb_value_truthy(const StrbValue *value);
int strb_name_equal(const char *a, const char *b);
void strb_copy_name(char *out, const char *name);

StrbValue strb_run_actions(StrbPlayer *player, StrbActivation *activation, uint64_t start, uint64_t end,
                           uint64_t pool);
void strb_run_action(StrbPlayer *player, StrbClip *clip, uint32_t action);
/* Frees the machines the runs kept (at close). */
void strb_free_machines(StrbPlayer *player);
StrbValue strb_call_function(StrbPlayer *player, const StrbValue *function, StrbClip *self,
                             const StrbValue *args, int count);
void strb_define_local(StrbActivation *activation, const char *name, const StrbValue *value);

/* ---- objects, events and buttons (strb_object.cpp, strb_button.cpp) ---- */

StrbValue strb_get_variable(StrbPlayer *player, StrbActivation *activation, const char *path);
void strb_set_variable(StrbPlayer *player, StrbActivation *activation, const char *path, const StrbValue *value);
StrbValue strb_value_target(StrbPlayer *player, StrbActivation *activation, const StrbValue *value);
StrbValue strb_find_child(StrbPlayer *player, StrbClip *clip, const char *name);
StrbValue strb_get_member(StrbPlayer *player, const StrbValue *object, const char *name);
void strb_set_member(StrbPlayer *player, const StrbValue *object, const char *name, const StrbValue *value);
StrbValue strb_call_method(StrbPlayer *player, const StrbValue *object, const char *name, const StrbValue *args,
                           int count);
int32_t strb_find_label(const StrbPlayer *player, const StrbClip *clip, const char *name);
void strb_clip_event(StrbPlayer *player, StrbClip *clip, uint32_t code);
void strb_key_event(StrbPlayer *player, StrbClip *clip);
void strb_button_event(StrbPlayer *player, StrbClip *clip, uint32_t placement, uint32_t bits);

int strb_collect_buttons(StrbPlayer *player, StrbButton *out);
void strb_update_focus(StrbPlayer *player, int direction);
void strb_set_button_state(StrbPlayer *player, StrbClip *clip, uint32_t placement, int focused);
/* The last collected button whose hit box holds (x, y); 0 when none. */
int strb_hit_button(StrbPlayer *player, float x, float y, StrbButton *out);
void strb_clip_bounds(const StrbPlayer *player, const StrbClip *clip, float origin_x, float origin_y, float scale_x,
                      float scale_y, float box[4]);

/* ---- placement names (strb_names.cpp) ---- */

/* The hash of a name folded to ASCII lower case. */
uint32_t strb_name_hash(const char *name);
/* The clip's name index (shared by the clips of one placement list), or
 * null when it cannot be made. */
const StrbNameIndex *strb_clip_names(StrbPlayer *player, StrbClip *clip);
/* The bucket of `hash`: its placements, ascending, into *order and
 * their names' hashes into *hashes; returns their count. */
uint32_t strb_names_bucket(const StrbNameIndex *index, uint32_t hash, const uint32_t **order,
                           const uint32_t **hashes);
void strb_free_names(StrbPlayer *player);

/* ---- shapes and texts (strb_shape.cpp, strb_text.cpp) ---- */

/* Takes `cost` from the draw budget; 0 when it is spent. */
int strb_draw_charge(StrbPlayer *player, uint32_t cost);
uint8_t strb_clamp_color(float value);
void strb_apply_color(const StrbTransform *transform, const uint8_t in[4], uint8_t out[4]);
void strb_draw_shape(StrbPlayer *player, const StrbTransform *transform, uint32_t shape);
void strb_draw_strokes(StrbPlayer *player, const StrbTransform *transform, uint64_t record);
StrbTrapezoids *strb_tessellate(StrbPlayer *player, uint64_t record, int glyph);
void strb_gradient_color(const StrbPlayer *player, const StrbTransform *transform, uint32_t gradient,
                         uint64_t matrix, float x, float y, uint8_t out[4]);
void strb_draw_text(StrbPlayer *player, const StrbTransform *transform, uint32_t text, const char *string);
void strb_draw_embedded_text(StrbPlayer *player, const StrbTransform *transform, uint64_t text, uint64_t font,
                             const char *string);
int strb_open_fonts(StrbPlayer *player);
void strb_free_fonts(StrbPlayer *player);
/* The text of a key in the player's text table under its name, or null. */
const char *strb_lookup_text(const StrbPlayer *player, const char *key);
int strb_open_next_font(StrbPlayer *player);
StrbFontSlot *strb_font(StrbPlayer *player, uint32_t index);
/* `text` shortened with "..." to the width of text record `record`'s box. */
void strb_fit_text(StrbPlayer *player, uint32_t record, const char *text, char out[STRB_STRING_SIZE]);

#endif
