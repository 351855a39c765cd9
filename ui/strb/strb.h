/*
 * strb.h: the ".strb" movie player of the race screens, and the strict
 * reader of the plain flip-books FlashFace widgets show.
 *
 * A movie is one little-endian file image of fixed-size tables (sprites,
 * placements with per-frame keyframes, shapes broken into paths, styles,
 * texts, fonts, buttons, action records, Tex1 bitmaps). The player keeps
 * the image, plays it as a tree of clip instances, runs its action
 * records, and draws through the 2D batch on the 640 x 480 virtual screen.
 *
 * Everything runs on the thread that drives the player and takes no locks.
 * Every operation accepts a null player and then does nothing.
 */
#ifndef KIVO_UI_STRB_STRB_H
#define KIVO_UI_STRB_STRB_H

#include <stdint.h>

#include "disc/asset/disc_asset.h"
#include "disc/fs/disc_fs.h"

typedef struct StrbPlayer StrbPlayer;
typedef struct StrbClip StrbClip;
typedef struct TextTable TextTable;
typedef struct VideoTexture VideoTexture;

/* Kinds of StrbValue. */
enum {
    STRB_UNDEFINED = 0,
    STRB_NUMBER = 1,
    STRB_STRING = 2,
    STRB_BOOLEAN = 3,
    STRB_OBJECT = 4,
    STRB_FUNCTION = 5
};

/* Object ids of STRB_OBJECT values; 0 and above name a text field by its
 * placement index in the clip given as object. */
#define STRB_ID_CLIP (-1)
#define STRB_ID_KEY (-2)
#define STRB_ID_ARRAY (-3)

#define STRB_STRING_SIZE 96

/* A value of the action machine, also handed to and from the host. */
typedef struct StrbValue {
    int32_t kind;
    double number;                 /* numbers; 0 or 1 for booleans */
    char string[STRB_STRING_SIZE]; /* at most 95 bytes */
    void *object;                  /* clip, array, or the clip a function was defined in */
    int32_t object_id;
    uint64_t function_record;      /* file offset of the DefineFunction record */
    uint64_t constant_pool;        /* ConstantPool record in force at the definition, 0 none */
} StrbValue;

/* Movie function calls the movie does not define itself; non-zero when
 * handled, with *result filled (it starts as undefined). */
typedef int (*StrbCallFn)(void *user, const char *name, const StrbValue *args, int count, StrbValue *result);
/* A host element rectangle in virtual-screen units with its RGBA colour. */
typedef void (*StrbElementFn)(void *user, const char *name, float x, float y, float w, float h,
                              const uint8_t *color);

typedef struct StrbHost {
    StrbCallFn call;
    StrbElementFn element;
    void *user;
    StrbElementFn element_path;  /* gets the dotted instance path instead of the name */
    int32_t default_font_style;  /* 1: no outline pass */
    int32_t size_flag;           /* text sizes divided by the font's y scale */
} StrbHost;

/* The drawing services the player calls: the 2D quad batch and its
 * textures. Until a table is installed the player decodes and plays but
 * draws nothing and makes no textures. Colours are RGBA bytes; the
 * gradient takes four colours in corner order (top-left, top-right,
 * bottom-left, bottom-right), as do the fill points. */
typedef struct StrbVideo {
    VideoTexture *(*create_texture)(int width, int height, const uint8_t *rgba);
    void (*free_texture)(VideoTexture *texture);
    void (*draw_quad)(VideoTexture *texture, float x, float y, float w, float h, float s0, float t0, float s1,
                      float t1, const uint8_t *color);
    void (*draw_quad_gradient)(VideoTexture *texture, float x, float y, float w, float h, float s0, float t0,
                               float s1, float t1, const uint8_t colors[4][4]);
    void (*draw_quad_sheared)(VideoTexture *texture, float x, float y, float w, float h, float origin_y,
                              float factor, float s0, float t0, float s1, float t1, const uint8_t *color);
    void (*fill_quad_points)(const float points[8], const uint8_t *color);
    void (*set_virtual_screen)(float width, float height);
} StrbVideo;

/* Installs the drawing table (copied); null goes back to drawing nothing.
 * The toolkit's ui_use_strb_video installs the video layer's. */
void strb_set_video(const StrbVideo *video);

/* Reads `path` through the mod overlay and the volume. The text table and
 * the host's user pointer must outlive the player. Null after
 * "strb: cannot read %s". */
StrbPlayer *strb_open(DiscVolume *volume, const char *path, const TextTable *text_table, const char *name,
                      const StrbHost *host);
void strb_close(StrbPlayer *player);

/* Steps the timeline by `seconds` (at most one second of frames per call). */
void strb_advance(StrbPlayer *player, double seconds);
void strb_draw(StrbPlayer *player);
void strb_draw_faded(StrbPlayer *player, float alpha);

/* Keys use the movie's codes: 13 Enter, 27 Escape, 37..40 left, up,
 * right, down. */
void strb_key(StrbPlayer *player, int key_code);
/* 1 when (x, y) lies in a button's hit box. */
int strb_pointer(StrbPlayer *player, float x, float y, int click);
void strb_enable_side_keys(StrbPlayer *player, int flag);
int strb_restart(StrbPlayer *player);
/* Opens one more font; 1 once all have been tried. */
int strb_preload_font(StrbPlayer *player);

/* Paths are instance names from the root joined by "."; null or empty is
 * the root where a clip is wanted. Each returns 1 when the path named the
 * right kind of object. */
int strb_goto_and_stop(StrbPlayer *player, const char *path, int frame);
int strb_set_text(StrbPlayer *player, const char *path, const char *text);
int strb_set_text_fitted(StrbPlayer *player, const char *path, const char *text);
int strb_set_visible(StrbPlayer *player, const char *path, int flag);
int strb_set_clip_x(StrbPlayer *player, const char *path, float x);

/* A path looked up once, for hosts that set the same fields every frame.
 * It names what its path named for as long as strb_tree_serial answers
 * `serial`: making or freeing a clip, or moving one to another frame,
 * changes that number, and a stale ref does nothing (answers 0). */
typedef struct StrbRef {
    StrbClip *clip;     /* null when the path named nothing */
    int32_t text_index; /* the text field's placement, -1 for a clip */
    uint64_t serial;
} StrbRef;

uint64_t strb_tree_serial(const StrbPlayer *player);
/* Changes with the tree serial and whenever the movie's actions run: while
 * it stands still, only the host has changed anything in the movie. */
uint64_t strb_state_serial(const StrbPlayer *player);
StrbRef strb_find(StrbPlayer *player, const char *path);
int strb_ref_goto_and_stop(StrbPlayer *player, const StrbRef *ref, int frame);
int strb_ref_set_text(StrbPlayer *player, const StrbRef *ref, const char *text);
int strb_ref_set_text_fitted(StrbPlayer *player, const StrbRef *ref, const char *text);
int strb_ref_set_visible(StrbPlayer *player, const StrbRef *ref, int flag);
int strb_ref_set_clip_x(StrbPlayer *player, const StrbRef *ref, float x);
/* The text last set on a text field (by the host or an action), or null. */
const char *strb_ref_text(StrbPlayer *player, const StrbRef *ref);

/* Sends the pressed event to every button in the current frames of the
 * tree under `clip` (null: the root), active or not. */
void strb_press_all_buttons(StrbPlayer *player, StrbClip *clip);

/* The host's lookup of a path from the root (clips and text fields only). */
StrbValue strb_resolve_path(StrbPlayer *player, const char *path);

/* ------------------------------------------------------------------ */
/* Flip-books                                                           */

/* One textured rectangle of a flip-book frame, in stage units. */
typedef struct FlashFrameItem {
    float x, y, w, h;
    float u0, v0, u1, v1; /* over the image's used region */
    uint32_t image;
    uint8_t color[4]; /* RGBA */
} FlashFrameItem;

typedef struct FlashFrame {
    uint32_t first, count; /* into the set's items */
} FlashFrame;

/* A ".strb" movie that is a plain flip-book, decoded into per-frame quads. */
typedef struct FlashFrameSet {
    float width, height;
    float frame_rate;
    uint32_t frame_count;
    uint32_t image_count;
    uint32_t item_count;
    uint32_t loop_length; /* frames before the loop action, 0: all frames loop */
    AssetTexture *images; /* one per bitmap */
    FlashFrame *frames;
    FlashFrameItem *items;
} FlashFrameSet;

/* 1 and a filled set, or 0 with the set zeroed; the bytes stay the caller's. */
int flash_frames_open(const uint8_t *bytes, uint64_t size, FlashFrameSet *out);
uint32_t flash_frames_frame_at(const FlashFrameSet *set, double seconds);
void flash_frames_free(FlashFrameSet *set);
int flash_approx_equal(float a, float b);

#endif
