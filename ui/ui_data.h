/*
 * ui_data.h: the UI toolkit's presentation data that needs no drawing:
 * FT01 bitmap fonts with their kerning, KNJI combining-mark cells, RT03
 * text tables, gpb2 page packages and the one UTF-8 decoder of text
 * measuring and drawing.
 *
 * Everything here works on whole file images in memory, checks every
 * offset against the image size and reports only by its results.
 */
#ifndef KIVO_UI_DATA_H
#define KIVO_UI_DATA_H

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

#endif
