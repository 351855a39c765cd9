/*
 * frontdoor_text.cpp: the front door's text on SDL's 2D renderer. A face
 * is baked on demand into one atlas per pixel size (up to eight sizes a
 * face), and a string is drawn as one copy per glyph from that atlas with
 * the colour as texture modulation, so no string ever gets a texture of
 * its own.
 */
#include "frontend/launcher/launcher_local.h"

#include <SDL2/SDL.h>

#include <stdlib.h>
#include <string.h>

#include <stb/stb_truetype.h>

// Turns font data into per-size glyph atlases and draws, measures and clips single-line strings
// with them. frontdoor_font_size finds or bakes a size, frontdoor_font_bake rasterises its glyphs
// into an RGBA buffer, and the first frontdoor_text_draw uploads that buffer as a texture.
// Drawing, measuring and clipping share one glyph lookup and the same advance plus spacing, so
// measured widths agree with what is drawn. The face owns its sizes and their textures until
// frontdoor_font_free.
enum { ATLAS_COLUMNS = 12, ATLAS_ROWS = 8, CLIP_PREFIX_MAX = 508 };

// Sizes are only ever added, so a FrontdoorSize pointer handed out stays good until the face is
// freed.
struct FrontdoorFace {
    unsigned char *data;
    // Points into data, as stb_truetype does not copy the font; data must outlive it.
    stbtt_fontinfo info;
    FrontdoorSize *sizes[FRONTDOOR_SIZES_MAX];
    int32_t count;
};

// Takes its own copy of the bytes, so the caller may release its buffer afterwards. Null for empty
// input, a font that can't be parsed or no memory.
FrontdoorFace *frontdoor_font_load(const unsigned char *data, long length)
{
    if (!data || length <= 0)
        return nullptr;
    FrontdoorFace *face = (FrontdoorFace *)calloc(1, sizeof *face);
    unsigned char *copy = face ? (unsigned char *)malloc((size_t)length) : nullptr;
    if (!copy) {
        free(face);
        return nullptr;
    }
    memcpy(copy, data, (size_t)length);
    face->data = copy;
    int offset = stbtt_GetFontOffsetForIndex(copy, 0);
    if (offset < 0 || offset >= length || !stbtt_InitFont(&face->info, copy, offset)) {
        free(copy);
        free(face);
        return nullptr;
    }
    return face;
}

int32_t frontdoor_font_size_count(const FrontdoorFace *face)
{
    return face ? face->count : 0;
}

/* Each glyph's coverage into its cell, white with that alpha. */
static void frontdoor_fill_atlas(FrontdoorSize *size, unsigned char **bitmaps, int cell_w, int cell_h)
{
    for (int i = 0; i < FRONTDOOR_GLYPHS; i++) {
        FrontdoorGlyph *g = &size->glyphs[i];
        // Glyphs fill the grid row by row, one pixel in from the cell's corner so that neighbours
        // never touch. 'A' is glyph 65 - 32 = 33, so column 9 of row 2; with cells of 20 x 30 it
        // starts at (181, 61). The grid has room for 96 glyphs.
        g->x = (i % ATLAS_COLUMNS) * cell_w + 1;
        g->y = (i / ATLAS_COLUMNS) * cell_h + 1;
        for (int row = 0; bitmaps[i] && row < g->height; row++)
            for (int col = 0; col < g->width; col++) {
                size_t at = (size_t)(g->y + row) * (size_t)size->atlas_width + (size_t)(g->x + col);
                uint8_t *px = size->atlas + 4 * at;
                px[0] = px[1] = px[2] = 255;
                px[3] = bitmaps[i][row * g->width + col];
            }
    }
}

// The result is not entered in the face; frontdoor_font_size does that, and a direct caller owns
// what it gets.
FrontdoorSize *frontdoor_font_bake(FrontdoorFace *face, int pixel_height)
{
    if (!face || pixel_height <= 0)
        return nullptr;
    FrontdoorSize *size = (FrontdoorSize *)calloc(1, sizeof *size);
    if (!size)
        return nullptr;
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&face->info, &ascent, &descent, &gap);
    size->pixel_height = pixel_height;
    // descent is negative below the baseline, so the difference is the full height in font units.
    // Ascent 1536 and descent -512 at 32 pixels give a scale of 1/64, an ascent of 24 and a
    // descent of 8.
    size->scale = ascent - descent > 0 ? (float)pixel_height / (float)(ascent - descent) : 0.0f;
    size->ascent = (int32_t)((float)ascent * size->scale);
    size->descent = (int32_t)((float)-descent * size->scale);
    size->line_height = size->ascent + size->descent;
    unsigned char *bitmaps[FRONTDOOR_GLYPHS] = {};
    int max_w = 0, max_h = 0;
    for (int i = 0; i < FRONTDOOR_GLYPHS; i++) {
        FrontdoorGlyph *g = &size->glyphs[i];
        int glyph = stbtt_FindGlyphIndex(&face->info, 32 + i);
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&face->info, glyph, &advance, &bearing);
        g->advance = (int32_t)((float)advance * size->scale);
        int w = 0, h = 0, xo = 0, yo = 0;
        bitmaps[i] = stbtt_GetGlyphBitmap(&face->info, size->scale, size->scale, glyph, &w, &h, &xo, &yo);
        // A glyph without ink, such as the space, has no bitmap; zero sizes make drawing skip it
        // while its advance still counts.
        g->width = bitmaps[i] ? w : 0;
        g->height = bitmaps[i] ? h : 0;
        g->x_offset = xo;
        g->y_offset = yo;
        max_w = g->width > max_w ? g->width : max_w;
        max_h = g->height > max_h ? g->height : max_h;
    }
    // Both dimensions must agree with the cell size of max_w + 2 by max_h + 2 given to
    // frontdoor_fill_atlas, or glyphs would land outside the buffer.
    size->atlas_width = ATLAS_COLUMNS * max_w + 2 * ATLAS_COLUMNS;
    size->atlas_height = ATLAS_ROWS * (max_h + 2);
    size->atlas = (uint8_t *)calloc((size_t)size->atlas_width * (size_t)size->atlas_height, 4);
    if (size->atlas)
        frontdoor_fill_atlas(size, bitmaps, max_w + 2, max_h + 2);
    for (unsigned char *b : bitmaps)
        stbtt_FreeBitmap(b, nullptr);
    if (!size->atlas) {
        free(size);
        return nullptr;
    }
    return size;
}

// The returned size may not be the one asked for: when the table is full or a bake fails, the
// first baked size stands in. Take metrics from the result, not from the request. Heights of 5 and
// below give null.
FrontdoorSize *frontdoor_font_size(FrontdoorFace *face, int pixel_height)
{
    if (!face || pixel_height <= 5)
        return nullptr;
    for (int i = 0; i < face->count; i++)
        if (face->sizes[i]->pixel_height == pixel_height)
            return face->sizes[i];
    if (face->count >= FRONTDOOR_SIZES_MAX)
        return face->sizes[0];
    FrontdoorSize *baked = frontdoor_font_bake(face, pixel_height);
    if (!baked)
        return face->count ? face->sizes[0] : nullptr;
    face->sizes[face->count++] = baked;
    return baked;
}

static const FrontdoorGlyph *frontdoor_glyph(const FrontdoorSize *size, unsigned char c)
{
    return &size->glyphs[(c < 32 || c > 126 ? '?' : c) - 32];
}

// y is the top of the line, not the baseline. The texture belongs to the renderer of the first
// draw, so a size has to keep being drawn with that one.
void frontdoor_text_draw(SDL_Renderer *renderer, FrontdoorSize *size, int x, int y, const char *text, int spacing,
                         uint32_t rgba)
{
    if (!renderer || !size || !text)
        return;
    if (!size->texture) {
        size->texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                          size->atlas_width, size->atlas_height);
        if (!size->texture)
            return;
        SDL_UpdateTexture(size->texture, nullptr, size->atlas, size->atlas_width * 4);
        SDL_SetTextureBlendMode(size->texture, SDL_BLENDMODE_BLEND);
    }
    // rgba is 0xRRGGBBAA: 0xFF8000C0 is red 255, green 128, blue 0, alpha 192. It is set on each
    // call because all strings of a size share the texture.
    SDL_SetTextureColorMod(size->texture, (Uint8)(rgba >> 24), (Uint8)(rgba >> 16), (Uint8)(rgba >> 8));
    SDL_SetTextureAlphaMod(size->texture, (Uint8)rgba);
    int pen = x;
    for (const unsigned char *p = (const unsigned char *)text; *p; p++) {
        const FrontdoorGlyph *g = frontdoor_glyph(size, *p);
        if (g->width > 0 && g->height > 0) {
            SDL_Rect from = {g->x, g->y, g->width, g->height};
            // y_offset counts from the baseline and is negative above it: with y 100, ascent 24
            // and offset -20 the glyph starts at 104.
            SDL_Rect to = {pen + g->x_offset, y + g->y_offset + size->ascent, g->width, g->height};
            SDL_RenderCopy(renderer, size->texture, &from, &to);
        }
        pen += g->advance + spacing;
    }
}

// Spacing is counted after the last glyph as well: advances 10 and 12 with spacing 2 make 26.
int frontdoor_text_width(const FrontdoorSize *size, const char *text, int spacing)
{
    if (!size || !text)
        return 0;
    int width = 0;
    for (const unsigned char *p = (const unsigned char *)text; *p; p++)
        width += frontdoor_glyph(size, *p)->advance + spacing;
    return width;
}

// out always ends up terminated, and must not overlap text. Text cut only by out_size gets no
// dots.
void frontdoor_text_clip(const FrontdoorSize *size, const char *text, int spacing, int width, char *out,
                         size_t out_size)
{
    if (!out || out_size == 0)
        return;
    snprintf(out, out_size, "%s", text ? text : "");
    if (!size || frontdoor_text_width(size, out, spacing) <= width)
        return;
    // fit is the number of leading characters that stay within width. At 10 pixels each and a
    // width of 45, "ABCDEFG" keeps 4 and becomes "AB..".
    size_t fit = 0, used = 0;
    size_t length = strlen(out);
    for (size_t n = 0; n < length && n < CLIP_PREFIX_MAX; n++) {
        used += (size_t)(frontdoor_glyph(size, (unsigned char)out[n])->advance + spacing);
        if ((int)used > width)
            break;
        fit = n + 1;
    }
    out[fit] = 0;
    // The dots replace the last two kept characters, so with fewer than two there are none.
    if (fit > 1) {
        out[fit - 2] = '.';
        out[fit - 1] = '.';
    }
}

// Call it before the renderer is destroyed, since SDL frees a renderer's textures with it and they
// would be destroyed twice.
void frontdoor_font_free(FrontdoorFace *face)
{
    if (!face)
        return;
    for (int i = 0; i < face->count; i++) {
        if (face->sizes[i]->texture)
            SDL_DestroyTexture(face->sizes[i]->texture);
        free(face->sizes[i]->atlas);
        free(face->sizes[i]);
    }
    free(face->data);
    free(face);
}
