/*
 * ui_data.h: the UI toolkit's presentation data that needs no drawing:
 * FT01 bitmap fonts with their kerning, KNJI combining-mark cells, RT03
 * text tables, gpb2 page packages, the one UTF-8 decoder of text
 * measuring and drawing, layout text, upscaled distance fields of small
 * bitmaps and HDI2 replacement pictures.
 *
 * Everything here works on whole file images in memory, checks every
 * offset against the image size and reports only by its results.
 */
#ifndef KIVO_UI_DATA_UI_DATA_H
#define KIVO_UI_DATA_UI_DATA_H

#include <stddef.h>
#include <stdint.h>

#include "disc/asset/disc_asset.h"

/* ---- UTF-8 ---- */

/* The next code point of a NUL-terminated text, advancing *text past it;
 * 0 at the terminating NUL (the pointer stays on it). A malformed
 * sequence gives U+FFFD and moves past its lead byte only. */
uint32_t font_utf8_next(const char **text);

#define UI_REPLACEMENT_CHAR 0xFFFDu

/* ---- fonts ---- */

/* Code points from here on are combining marks. */
#define UI_FONT_COMBINING_FIRST 0x300u
#define UI_GLYPH_NO_BITMAP 255u
#define UI_GLYPH_MAX_ADVANCE 1024u

typedef struct UiGlyph {
    int32_t x_offset;   /* enters the kerning */
    int32_t y_offset;   /* from the baseline position of the drawing */
    int32_t width, height; /* 0 x 0 for a glyph without bitmap */
    int32_t advance;
    int32_t atlas_x, atlas_y;
    uint8_t width_byte; /* the stored width (255 for a glyph without bitmap) */
} UiGlyph;

/* One font of an FT01 collection; zeroed when closed. */
typedef struct UiFont {
    uint32_t first_code;
    uint32_t glyph_count;
    int32_t line_height;
    int32_t ascent;
    UiGlyph *glyphs;
    AssetTexture *atlas;
    int32_t atlas_count;
    int32_t profile_length;  /* C: bytes of each kerning profile, 0 = none */
    int8_t *profiles;        /* per glyph: left profile, then right profile */
    int32_t kerning_gap;
    int32_t default_advance;
    int32_t mark_width, mark_height;     /* combining-mark cell */
    int32_t mark_x, mark_y;              /* combining-mark offsets */
    int32_t mark_advance;                /* 0: the font draws no marks of its own */
    int32_t mark_set;                    /* KNJI glyph set of the marks */
} UiFont;

/* 1 found and loaded, 0 no font of that name, -1 malformed (file, font
 * or atlas). The file bytes may be freed afterwards. */
int font_open(const uint8_t *bytes, uint64_t size, const char *name, UiFont *out);
void font_close(UiFont *font);
const UiGlyph *font_glyph(const UiFont *font, uint32_t code);
/* Advance of `code` after `previous` (0 for none) times scale; the x
 * shift of the glyph relative to the pen, times scale, goes to
 * *out_kerning. */
float font_advance(const UiFont *font, uint32_t previous, uint32_t code, float scale,
                   float *out_kerning);
/* Plain width of the first line with a fixed spacing between glyphs. */
float font_text_width(const UiFont *font, const char *text, float spacing);
/* Kerned width of the first line, times scale. */
float font_kerned_width(const UiFont *font, const char *text, float scale);

typedef float (*UiMeasureFn)(void *user, const char *text);
/* 1 when the text is wider than `width` and `out` now holds a shortened
 * text ending in "...", else 0. Runs (measure calls included) under round
 * toward zero, as the console does. */
int font_abbreviate(const char *text, char *out, size_t out_size, float width,
                    UiMeasureFn measure, void *user);

/* The code's KNJI cell as two RGBA images of w x h pixels, image 1
 * through palette 1 and image 2 through palette 0. */
int font_knji_glyph(const uint8_t *bytes, uint64_t size, uint32_t set_index, uint32_t code,
                    uint32_t *out_w, uint32_t *out_h, uint8_t *image1, uint8_t *image2,
                    uint64_t capacity);

/* ---- text tables ---- */

/* A view of an RT03 table; owns nothing, valid while the image lives. */
typedef struct TextTable {
    const uint8_t *bytes;
    uint64_t size;
    uint32_t category_count;
} TextTable;

int ui_text_table_open(TextTable *out, const uint8_t *bytes, uint64_t size);
const char *ui_text_lookup(const TextTable *table, const char *category, const char *key);

/* ---- page packages ---- */

#define UI_PACKAGE_MAX_UNPACKED 67108864u

/* The stored bytes of the first entry of that name, or NULL. */
const uint8_t *ui_package_find(const uint8_t *bytes, uint64_t size, const char *name,
                               uint64_t *out_stored_size);
/* The entry's contents in a new buffer (caller frees), inflated when
 * packed; an empty entry gives a 1-byte buffer and size 0. */
uint8_t *ui_package_read(const uint8_t *bytes, uint64_t size, const char *name, uint64_t *out_size);

/* ---- layout text ---- */

/* The syntax of menu projects and of the widget snippets the engine
 * builds at run time, parsed into a node tree. The tree lives as long as
 * the project: widgets point into it and read their properties from it at
 * each use. */

enum {
    UI_NODE_OBJECT = 0,
    UI_NODE_PROPERTY = 1,
    UI_NODE_LIST = 2,
    UI_NODE_NUMBER = 3,
    UI_NODE_STRING = 4
};

typedef struct UiLayoutNode {
    int32_t kind;
    char *name;      /* objects, properties and lists */
    char *type_name; /* properties */
    double number;   /* numbers */
    char *string;    /* strings, NUL-terminated copy of the quoted bytes */
    struct UiLayoutNode **children;
    int32_t child_count;
} UiLayoutNode;

/* The top-level object, or null with "line %d: %s" in `error`. */
UiLayoutNode *ui_layout_parse(const char *text, uint64_t length, char *error, size_t error_size);
void ui_layout_free(UiLayoutNode *node);

/* Items of the node's `children` list (null and 0 when there is none). */
int ui_node_children(const UiLayoutNode *node, UiLayoutNode *const **out_children);
const UiLayoutNode *ui_node_property(const UiLayoutNode *node, const char *name);
double ui_node_number(const UiLayoutNode *node, const char *name, double fallback);
int ui_node_numbers(const UiLayoutNode *node, const char *name, double *out, int max);
const char *ui_node_string(const UiLayoutNode *node, const char *name);
/* Up to four RGBA colours, in the corner order of a gradient quad. */
int ui_node_colors(const UiLayoutNode *node, const char *name, uint8_t out[4][4]);
const UiLayoutNode *ui_node_find_named(const UiLayoutNode *node, const char *kind, const char *name);

/* ---- distance fields ---- */

/* Upscaled signed-distance fields of small bitmaps (font atlases and
 * race-display pictures made for a 640 x 480 screen), so the drawing
 * shader can cut their edges sharp at any magnification. */

typedef void (*SdfProgressFn)(void *user);

/* A new RGBA bitmap S times larger (caller frees with free()): RGB the
 * bilinearly upscaled source alpha, A the distance to the edge (128 on the
 * edge). Only the source alpha is read. Null on bad arguments or no memory. */
uint8_t *font_make_sdf(const uint8_t *rgba, int width, int height, int scale, int *out_width, int *out_height);
uint8_t *font_make_sdf_progress(const uint8_t *rgba, int width, int height, int scale, int *out_width,
                                int *out_height, SdfProgressFn progress, void *user);

/* Mitchell-Netravali (B = C = 1/3) weights of the taps at -1, 0, 1, 2 around t in [0, 1). */
void sdf_mitchell_weights(float t, float out[4]);
/* Squared distance of every pixel to the nearest pixel whose mask byte is
 * non-zero (1e20 when there is none). 1, or 0 when out of memory. */
int sdf_distance_2d(const uint8_t *mask, int width, int height, float *out_field, SdfProgressFn progress,
                    void *user);
/* One-dimensional squared distance transform of f (in place): f[q] becomes
 * min over p of (q - p)^2 + f[p]. Scratch: d and z of count + 1 floats, v of
 * count ints. */
void sdf_distance_1d(float *f, int count, float *d, int *v, float *z);

/* ---- replacement pictures ---- */

/* Higher-resolution replacement pictures, found by a key made from the
 * decoded picture's own size and pixels. */

/* FNV-1a over width, height (4 bytes each, least significant first) and
 * the RGBA pixels, from the engine's own start value. */
uint64_t ui_image_key(const uint8_t *rgba, int width, int height);
/* The replacement folder's file name of a key: "<folder>/<key, 16 hex digits>.hdi". */
void ui_image_key_path(char *buffer, uint64_t size, const char *folder, uint64_t key);
/* The RGBA pixels of an HDI2 file (caller frees), or null. */
uint8_t *ui_find_override_image(const char *path, int *out_width, int *out_height);

#endif
