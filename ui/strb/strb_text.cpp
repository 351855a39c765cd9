/*
 * strb_text.cpp: texts of a movie: font slots opened by name from the
 * disc's font files (with style and scale suffixes), text-table lookups,
 * text drawing with its outline pass and inline "Gaiji" symbols, fonts
 * whose glyph outlines live in the movie, and fitting a text to its box.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ui/strb/strb_local.h"
#include "ui/data/ui_data.h"

// Room for the measuring copy in strb_draw_text, terminator included, so at most 2047 bytes of a
// text count towards its width.
#define MEASURE_SIZE 2048
#define EMBEDDED_MAX_GLYPHS 65536u
#define GLYPH_MAX_RECORDS 64u

// Tried in this order for each font name; the first file that holds the name wins.
static const char *const g_font_files[] = {"/font/system.fnt", "/font/race.fnt", "/font/menu.fnt"};

// Allocates one slot more than the movie has fonts: index font_count is the slot of the inline
// symbols. Slots start zeroed, and strb_font relies on that, because an empty name marks a slot
// that nobody has tried to open yet.
int strb_open_fonts(StrbPlayer *player)
{
    player->fonts = (StrbFontSlot *)calloc(player->font_count + 1u, sizeof(StrbFontSlot));
    return player->fonts != NULL;
}

void strb_free_fonts(StrbPlayer *player)
{
    if (!player->fonts)
        return;
    const StrbVideo *video = strb_video();
    // The bound is inclusive so that the extra symbol slot at font_count is released too.
    for (uint32_t i = 0; i <= player->font_count; i++) {
        StrbFontSlot *slot = &player->fonts[i];
        if (video->free_texture) {
            if (slot->face)
                video->free_texture(slot->face);
            if (slot->outline)
                video->free_texture(slot->outline);
        }
        if (slot->loaded)
            font_close(&slot->font);
    }
    free(player->fonts);
    // With the pointer cleared, a second call does nothing and strb_font returns NULL instead of
    // reading freed slots.
    player->fonts = NULL;
}

const char *strb_lookup_text(const StrbPlayer *player, const char *key)
{
    return ui_text_lookup(player->text_table, player->name, key);
}

/* A glyph texture: the atlas as a distance field enlarged by the whole
 * factor 2048 / larger side (1..4), or the atlas itself when no field can
 * be made. */
static VideoTexture *font_texture(const AssetTexture *image)
{
    const StrbVideo *video = strb_video();
    if (!video->create_texture || !image->pixels)
        return NULL;
    int w = (int)image->used_width, h = (int)image->used_height;
    int larger = w > h ? w : h;
    // Integer division: a 512 by 256 atlas gives 2048 / 512 = 4, a larger side of 700 gives 2, and
    // one of 3000 gives 0, which the next line raises to 1.
    int scale = larger > 0 ? 2048 / larger : 1;
    scale = scale < 1 ? 1 : scale > 4 ? 4 : scale;
    int fw = 0, fh = 0;
    uint8_t *field = font_make_sdf(image->pixels, w, h, scale, &fw, &fh);
    if (!field)
        return video->create_texture(w, h, image->pixels);
    VideoTexture *texture = video->create_texture(fw, fh, field);
    free(field);
    return texture;
}

/* "#N" sets the style, "*X,Y" the scales in percent. */
static void read_suffixes(StrbFontSlot *slot)
{
    // Walks the whole name, so both suffixes may appear in either order and a repeated one
    // overrides the earlier. "menu#1*90,110" gives style 1, scale_x 0.9 and scale_y 1.1.
    for (const char *p = slot->name; *p; p++) {
        if (*p == '#') {
            slot->style = atoi(p + 1);
        } else if (*p == '*') {
            char *end = NULL;
            long x = strtol(p + 1, &end, 10);
            // strtol leaves end at its start when it finds no digits; such a scale counts as 100
            // percent. "*90" without a comma likewise keeps y at 100.
            if (end == p + 1)
                x = 100;
            long y = 100;
            if (*end == ',') {
                char *end_y = NULL;
                y = strtol(end + 1, &end_y, 10);
                if (end_y == end + 1)
                    y = 100;
            }
            slot->scale_x = (float)x / 100.0f;
            slot->scale_y = (float)y / 100.0f;
        }
    }
}

// Opens a slot on first use and hands back the same slot afterwards. Returns NULL for an index
// above font_count, before strb_open_fonts has run, or when the font could not be opened.
StrbFontSlot *strb_font(StrbPlayer *player, uint32_t index)
{
    if (!player->fonts || index > player->font_count)
        return NULL;
    StrbFontSlot *slot = &player->fonts[index];
    // A filled name means the slot was tried before. A failed font is thus remembered and costs no
    // further disc reads or messages.
    if (slot->name[0])
        return slot->loaded ? slot : NULL;
    const char *name = "Gaiji";
    if (index < player->font_count)
        name = strb_string(player, strb_read_u32(player, strb_table_row(player, STRB_H_FONTS, index, STRB_FONT_ROW)));
    // An unnamed font is stored as "?", since an empty name would leave the slot looking untried
    // and repeat the search on every call.
    snprintf(slot->name, sizeof(slot->name), "%s", name[0] ? name : "?");
    char base[32];
    snprintf(base, sizeof(base), "%s", slot->name);
    // The font files are searched for the bare name, so everything from the first "#" or "*" is
    // cut off; the slot keeps the full name for read_suffixes and size_factor.
    base[strcspn(base, "#*")] = 0;
    // Defaults have to be in place before read_suffixes, which writes just the values whose suffix
    // is present.
    slot->scale_x = slot->scale_y = 1.0f;
    slot->style = player->host.default_font_style;
    read_suffixes(slot);

    int found = 0;
    for (size_t f = 0; f < sizeof(g_font_files) / sizeof(g_font_files[0]) && !found; f++) {
        uint64_t size = 0;
        uint8_t *bytes = (uint8_t *)disc_read_file(player->volume, g_font_files[f], &size);
        if (!bytes)
            continue;
        found = font_open(bytes, size, base, &slot->font) == 1;
        free(bytes);
    }
    if (!found) {
        fprintf(stderr, "strb: no font %s\n", slot->name);
        return NULL;
    }
    if (slot->font.atlas_count > 0) {
        // With two or more atlases the face comes from the second and the outline from the first.
        // With a single atlas both are built from it as separate textures, which is why
        // strb_free_fonts frees each one.
        slot->face = font_texture(&slot->font.atlas[slot->font.atlas_count > 1 ? 1 : 0]);
        slot->outline = font_texture(&slot->font.atlas[0]);
    }
    slot->loaded = 1;
    return slot;
}

// Spreads font loading over several calls: each opens one slot and returns 0, and 1 means nothing
// is left. With three fonts, four calls open slots 0 to 3, the symbols last, and the fifth returns
// 1. A font that fails to open still counts as done.
int strb_open_next_font(StrbPlayer *player)
{
    if (!player->fonts || player->fonts_preloaded > player->font_count)
        return 1;
    strb_font(player, player->fonts_preloaded++);
    return 0;
}

/* Size factor of a text record in a slot: the record's size against the
 * "_N" size in the font's name. */
static float size_factor(const StrbPlayer *player, const StrbFontSlot *slot, uint64_t record)
{
    float l = 1.0f;
    // Looks for the first underscore followed by a digit, so other underscores in the name are
    // passed over. The record stores its size in twentieths: 720 with a "_24" font gives 36 / 24 =
    // 1.5. Without such a number, or with "_0", the factor stays 1.
    for (const char *p = strchr(slot->name, '_'); p; p = strchr(p + 1, '_')) {
        if (p[1] >= '0' && p[1] <= '9') {
            int n = atoi(p + 1);
            if (n > 0)
                l = ((float)strb_read_u16(player, record + 22) / 20.0f) / (float)n;
            break;
        }
    }
    // Callers multiply the factor by scale_y again, so this division cancels the vertical scale
    // and leaves scale_x / scale_y horizontally. The test keeps a zero scale from being a divisor.
    if (player->host.size_flag && slot->scale_y > 0.0f)
        l = l / slot->scale_y;
    return l;
}

// Finds an inline symbol in the extra slot. A non-NULL glyph implies that out_slot is set as well,
// which the draw loop relies on when it reads the slot's textures.
static const UiGlyph *gaiji_glyph(StrbPlayer *player, uint32_t code, StrbFontSlot **out_slot)
{
    StrbFontSlot *gaiji = strb_font(player, player->font_count);
    *out_slot = gaiji;
    return gaiji ? font_glyph(&gaiji->font, code) : NULL;
}

static void gaiji_color(int c, uint8_t alpha, uint8_t out[4])
{
    static const uint8_t colors[5][3] = {{0, 153, 191}, {247, 28, 84}, {81, 114, 179}, {247, 104, 161}, {100, 100, 100}};
    // Symbols 'c' to 'f' take the first four colours, so 'd' gives 247, 28, 84; any other symbol
    // gets the grey last entry.
    int k = c >= 'c' && c <= 'f' ? c - 'c' : 4;
    memcpy(out, colors[k], 3);
    out[3] = alpha;
}

static void draw_glyph(const StrbFontSlot *slot, VideoTexture *texture, const UiGlyph *glyph, float x, float baseline,
                       float m, float o, const uint8_t color[4])
{
    const StrbVideo *video = strb_video();
    if (glyph->width <= 0 || glyph->height <= 0 || !video->draw_quad_sheared || slot->font.atlas_count < 1)
        return;
    // Texture coordinates are fractions of the first atlas's size, so the enlargement done in
    // font_texture does not affect them. The face texture is addressed the same way, so its atlas
    // must share the first one's layout.
    float aw = (float)slot->font.atlas[0].used_width, ah = (float)slot->font.atlas[0].used_height;
    if (aw <= 0.0f || ah <= 0.0f)
        return;
    video->draw_quad_sheared(texture, x, (float)glyph->y_offset * o + baseline, (float)glyph->width * m,
                             (float)glyph->height * o, baseline, 0.0f, (float)glyph->atlas_x / aw,
                             (float)glyph->atlas_y / ah, (float)(glyph->atlas_x + glyph->width) / aw,
                             (float)(glyph->atlas_y + glyph->height) / ah, color);
}

void strb_draw_text(StrbPlayer *player, const StrbTransform *t, uint32_t text, const char *s)
{
    if (text >= strb_table_count(player, STRB_H_TEXTS) || !s || !s[0])
        return;
    uint64_t record = strb_table_row(player, STRB_H_TEXTS, text, STRB_TEXT_ROW);
    uint32_t font_index = strb_read_u16(player, record + 20);
    if (font_index < player->font_count) {
        uint64_t font = strb_table_row(player, STRB_H_FONTS, font_index, STRB_FONT_ROW);
        // A nonzero glyph count in the font row means the outlines are stored in the movie, so no
        // disc font is opened for this text.
        if (strb_read_u32(player, font + 4) != 0) {
            strb_draw_embedded_text(player, t, record, font, s);
            return;
        }
    }
    StrbFontSlot *slot = strb_font(player, font_index);
    if (!slot)
        return;
    uint8_t raw[4], color[4];
    for (int c = 0; c < 4; c++)
        raw[c] = (uint8_t)strb_read_u8(player, record + 16 + (uint64_t)c);
    strb_apply_color(t, raw, color);
    if (color[3] == 0)
        return;
    float l = size_factor(player, slot, record);
    // m scales horizontally and o vertically. Both already include the transform's scale, so
    // widths computed with m are final and must not be scaled again.
    float m = l * slot->scale_x * t->scale_x;
    float o = l * slot->scale_y * t->scale_y;

    char copy[MEASURE_SIZE];
    size_t n = 0;
    float extra = 0.0f;
    for (const char *p = s; *p && n + 1 < sizeof(copy);) {
        // Measures what the draw loop below will draw, so both must parse the escapes alike. "%B"
        // plus one character is a symbol whose advance is added apart from the copied text; "%%"
        // is one percent sign. A "%B" at the very end has no symbol character and is kept as plain
        // text.
        if (p[0] == '%' && p[1] == 'B' && p[2]) {
            StrbFontSlot *gaiji = NULL;
            const UiGlyph *glyph = gaiji_glyph(player, (uint8_t)p[2], &gaiji);
            if (glyph)
                extra += (float)glyph->advance * m;
            p += 3;
        } else if (p[0] == '%' && p[1] == '%') {
            copy[n++] = '%';
            p += 2;
        } else {
            copy[n++] = *p++;
        }
    }
    copy[n] = 0;
    float width = font_kerned_width(&slot->font, copy, m) + extra;

    float x0 = strb_read_f32(player, record), y0 = strb_read_f32(player, record + 4);
    float x1 = strb_read_f32(player, record + 8), y1 = strb_read_f32(player, record + 12);
    int align = (int)strb_read_u8(player, record + 27);
    // Align 1 is right, 2 is centred, anything else left. For a box from 100 to 300 with an
    // identity transform and a width of 80, the start is 220, 160 or 100.
    float start = align == 1   ? x1 * t->scale_x + t->translate_x - width
                  : align == 2 ? (x0 + x1) / 2.0f * t->scale_x + t->translate_x - width / 2.0f
                               : x0 * t->scale_x + t->translate_x;
    float line_y = y0 * t->scale_y + t->translate_y;
    float baseline = line_y + (float)slot->font.ascent * o;
    if (getenv("KIVO_RESULT_STYLE"))
        fprintf(stderr,
                "style text: id=%u font=%s bounds=%.2f,%.2f,%.2f,%.2f x=%.2f y=%.2f align=%d color=%u,%u,%u,%u "
                "text=%s\n",
                text, slot->name, x0, y0, x1, y1, start, line_y, align, color[0], color[1], color[2], color[3], s);

    // Pass 0 draws the outlines in black with the text's alpha, pass 1 the faces. Finishing all
    // outlines first keeps a letter's outline from covering its neighbour's face. Style 1 starts
    // at pass 1 and so has no outline.
    for (int pass = slot->style == 1 ? 1 : 0; pass < 2; pass++) {
        int face = pass == 1;
        uint8_t pass_color[4] = {0, 0, 0, color[3]};
        if (face)
            memcpy(pass_color, color, 4);
        float pen = start;
        uint32_t previous = 0;
        const char *p = s;
        while (*p) {
            if (p[0] == '%' && p[1] == 'B' && p[2]) {
                int c = (uint8_t)p[2];
                p += 3;
                StrbFontSlot *gaiji = NULL;
                const UiGlyph *glyph = gaiji_glyph(player, (uint32_t)c, &gaiji);
                if (glyph) {
                    uint8_t gc[4] = {0, 0, 0, color[3]};
                    if (face)
                        gaiji_color(c, color[3], gc);
                    draw_glyph(gaiji, face ? gaiji->face : gaiji->outline, glyph, pen, baseline, m, o, gc);
                    pen += (float)glyph->advance * m;
                }
                // No kerning is applied between a symbol and the character after it.
                previous = 0;
                continue;
            }
            uint32_t code;
            if (p[0] == '%' && p[1] == '%') {
                code = '%';
                p += 2;
            } else {
                code = font_utf8_next(&p);
            }
            const UiGlyph *glyph = font_glyph(&slot->font, code);
            if (glyph) {
                float kerning = 0.0f;
                float advance = font_advance(&slot->font, previous, code, m, &kerning);
                draw_glyph(slot, face ? slot->face : slot->outline, glyph, pen + kerning, baseline, m, o, pass_color);
                pen += advance;
            }
            // Zero after a space likewise stops kerning across it. A character without a glyph
            // does not move the pen but still becomes the previous one.
            previous = code == ' ' ? 0 : code;
        }
    }
}

// Draws a text whose glyphs are fill shapes in the movie. It reads the string byte by byte and
// takes no "%" escapes. Positions stay in movie units until ox and oy apply the transform, unlike
// strb_draw_text, where the width is already scaled.
void strb_draw_embedded_text(StrbPlayer *player, const StrbTransform *t, uint64_t record, uint64_t font,
                             const char *s)
{
    uint64_t glyphs = strb_read_u32(player, font);
    uint32_t count = strb_read_u32(player, font + 4);
    // Checks the whole glyph list once up front, as the loops below read its rows by index.
    if (count > EMBEDDED_MAX_GLYPHS || !strb_list_ok(player, glyphs, count, STRB_GLYPH_ROW))
        return;
    const StrbVideo *video = strb_video();
    float d = (float)strb_read_u16(player, record + 22) / 1024.0f;
    uint8_t raw[4], color[4];
    for (int c = 0; c < 4; c++)
        raw[c] = (uint8_t)strb_read_u8(player, record + 16 + (uint64_t)c);
    strb_apply_color(t, raw, color);

    /* First glyph of each byte value. */
    int32_t first[256];
    for (int i = 0; i < 256; i++)
        first[i] = -1;
    // Going from the last glyph to the first lets the lowest index win when a code occurs twice.
    // Codes of 256 and above cannot match a single byte and are skipped.
    for (uint32_t g = count; g-- > 0;) {
        uint32_t code = strb_read_u16(player, glyphs + (uint64_t)g * STRB_GLYPH_ROW + 8);
        if (code < 256)
            first[code] = (int32_t)g;
    }
    float width = 0.0f;
    for (const unsigned char *p = (const unsigned char *)s; *p; p++)
        if (first[*p] >= 0)
            width += (float)strb_read_i16(player, glyphs + (uint64_t)first[*p] * STRB_GLYPH_ROW + 10) * 0.05f * d;
    float x0 = strb_read_f32(player, record), y0 = strb_read_f32(player, record + 4);
    float x1 = strb_read_f32(player, record + 8), y1 = strb_read_f32(player, record + 12);
    int align = (int)strb_read_u8(player, record + 27);
    float pen = align == 1 ? x1 - width : align == 2 ? (x0 + x1 - width) / 2.0f : x0;
    float baseline = y0 + (float)strb_read_i16(player, font + 18) * 0.05f * d;
    if (getenv("KIVO_RESULT_STYLE"))
        fprintf(stderr, "style embedded: bounds=%.2f,%.2f,%.2f,%.2f x=%.2f y=%.2f align=%d color=%u,%u,%u,%u text=%s\n",
                x0, y0, x1, y1, pen, baseline, align, color[0], color[1], color[2], color[3], s);

    uint32_t fill_styles = strb_table_count(player, STRB_H_FILL_STYLES);
    // Outline coordinates take the size factor and the transform's scale together, without the
    // 0.05 used for advances.
    float X = t->scale_x * d, Y = t->scale_y * d;
    for (const unsigned char *p = (const unsigned char *)s; *p; p++) {
        if (first[*p] < 0)
            continue;
        uint64_t glyph = glyphs + (uint64_t)first[*p] * STRB_GLYPH_ROW;
        uint64_t records = strb_read_u32(player, glyph);
        uint32_t record_count = strb_read_u32(player, glyph + 4);
        float ox = t->translate_x + pen * t->scale_x, oy = t->translate_y + baseline * t->scale_y;
        // A glyph with 64 or more fill records draws nothing, but the pen still moves past it.
        for (uint32_t r = 0; record_count < GLYPH_MAX_RECORDS && r < record_count; r++) {
            uint64_t fill = records + (uint64_t)r * STRB_FILL_RECORD_ROW;
            StrbTrapezoids *tess = strb_tessellate(player, fill, 1);
            if (!tess || !tess->success)
                continue;
            // Charges the drawing budget for each shape, one unit per trapezoid plus one. A
            // refusal ends the whole text, not just this glyph.
            if (!strb_draw_charge(player, tess->count + 1u))
                return;
            uint32_t style_index = strb_read_u16(player, fill);
            uint64_t style = strb_table_row(player, STRB_H_FILL_STYLES, style_index, STRB_FILL_STYLE_ROW);
            // The index is tested before the style is read, so an index past the table falls back
            // to a plain fill.
            int bitmap_fill = style_index < fill_styles && strb_read_u16(player, style) == 4;
            for (uint32_t k = 0; k < tess->count; k++) {
                const StrbTrapezoid *z = &tess->trapezoids[k];
                if (bitmap_fill) {
                    uint32_t bitmap = strb_read_u16(player, style + 2);
                    uint32_t matrix_index = strb_read_u16(player, style + 4);
                    if (bitmap >= player->bitmap_count || !player->bitmaps[bitmap] ||
                        matrix_index >= strb_table_count(player, STRB_H_MATRICES) || !video->draw_quad)
                        continue;
                    uint64_t m = strb_table_row(player, STRB_H_MATRICES, matrix_index, STRB_MATRIX_ROW);
                    // Takes the two-dimensional part of a 4 by 4 float matrix: elements 0, 1, 4
                    // and 5 turn a glyph point into texture coordinates, and 12 and 13 shift them.
                    float m0 = strb_read_f32(player, m), m1 = strb_read_f32(player, m + 4);
                    float m4 = strb_read_f32(player, m + 16), m5 = strb_read_f32(player, m + 20);
                    float m12 = strb_read_f32(player, m + 48), m13 = strb_read_f32(player, m + 52);
                    // Rescales those coordinates by full over used size: with 256 full and 200
                    // used, 0.5 becomes 0.64.
                    float fu = (float)player->full_width[bitmap] / (float)player->used_width[bitmap];
                    float fv = (float)player->full_height[bitmap] / (float)player->used_height[bitmap];
                    // The textured quad is spanned by two opposite corners, so these are enough
                    // here; the plain fill below passes all four.
                    float ax = z->top_left_x, ay = z->top_left_y, bx = z->bottom_right_x, by = z->bottom_right_y;
                    video->draw_quad(player->bitmaps[bitmap], ax * X + ox, ay * Y + oy, (bx - ax) * X, (by - ay) * Y,
                                     (m0 * ax + m4 * ay + m12) * fu, (m1 * ax + m5 * ay + m13) * fv,
                                     (m0 * bx + m4 * by + m12) * fu, (m1 * bx + m5 * by + m13) * fv, color);
                } else if (video->fill_quad_points) {
                    float points[8] = {z->top_left_x * X + ox,     z->top_left_y * Y + oy,
                                       z->top_right_x * X + ox,    z->top_right_y * Y + oy,
                                       z->bottom_left_x * X + ox,  z->bottom_left_y * Y + oy,
                                       z->bottom_right_x * X + ox, z->bottom_right_y * Y + oy};
                    video->fill_quad_points(points, color);
                }
            }
        }
        pen += (float)strb_read_i16(player, glyph + 10) * 0.05f * d;
    }
}

// Copies a text to out and, if it is wider than its box, shortens it and adds "...". The copy
// comes first, so out is filled on every return path, cut to STRB_STRING_SIZE - 1 bytes.
void strb_fit_text(StrbPlayer *player, uint32_t text, const char *s, char out[STRB_STRING_SIZE])
{
    snprintf(out, STRB_STRING_SIZE, "%s", s);
    if (text >= strb_table_count(player, STRB_H_TEXTS))
        return;
    uint64_t record = strb_table_row(player, STRB_H_TEXTS, text, STRB_TEXT_ROW);
    StrbFontSlot *slot = strb_font(player, strb_read_u16(player, record + 20));
    if (!slot)
        return;
    // No transform is involved: the box is in movie units, so the text is measured in them too.
    float scale = size_factor(player, slot, record) * slot->scale_x;
    float box = strb_read_f32(player, record + 8) - strb_read_f32(player, record);
    // Written as a negated comparison so that a box width that is not a number also leaves the
    // text as it is.
    if (!(font_kerned_width(&slot->font, out, scale) > box))
        return;
    char trial[STRB_STRING_SIZE + 4];
    size_t length = strlen(out);
    while (length > 0) {
        /* Drop one whole UTF-8 character from the end. */
        length--;
        // Continuation bytes have the form 10xxxxxx, so this steps back to the lead byte. For a
        // final C3 A9 pair, length moves from A9 to C3 and both bytes are dropped.
        while (length > 0 && ((unsigned char)out[length] & 0xC0u) == 0x80u)
            length--;
        // The dots and the terminator must fit in out as well, so length + 4 may not exceed
        // STRB_STRING_SIZE; longer prefixes are shortened further before being tried.
        if (length + 3u >= STRB_STRING_SIZE)
            continue;
        snprintf(trial, sizeof(trial), "%.*s...", (int)length, out);
        if (font_kerned_width(&slot->font, trial, scale) <= box) {
            // Copies the prefix, three dots and the terminator, 9 bytes for a prefix of 5. If not
            // even "..." alone fits, the loop ends and out keeps the uncut text.
            memcpy(out, trial, length + 4u);
            return;
        }
    }
}
