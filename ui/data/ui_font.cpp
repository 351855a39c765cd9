/*
 * ui_font.cpp: FT01 bitmap fonts: loading one named font of a collection
 * with its glyphs, kerning profiles and Tex1 atlas, glyph advances with
 * profile kerning, and the plain and kerned widths of a line.
 *
 * Kerning works on profiles: per glyph a left and a right profile give,
 * row by row, how far the bitmap stays from its edges; a glyph after
 * another is moved so that the two come closest by the font's kerning
 * gap. Digits keep their fixed spacing so that numbers line up.
 */
#include "ui/data/ui_data.h"
#include "ui/data/ui_data_local.h"
#include "platform/host/host.h"

#include <stdlib.h>
#include <string.h>

#define FT01_HEADER_SIZE 48u
#define FT01_RECORD_SIZE 32u
#define FT01_GLYPH_SIZE 20u

// Lets each refusal in ft01_load free what is loaded so far and return -1 in one statement. It
// relies on font_open having zeroed the font, so members not yet filled are null.
static int ft01_fail(UiFont *f)
{
    font_close(f);
    return -1;
}

/* Loads the font whose record starts at `rec`, its atlas at `atlas`. */
static int ft01_load(const uint8_t *bytes, uint64_t size, const uint8_t *rec, uint64_t atlas, UiFont *f)
{
    uint32_t first = plat_read_u16le(rec + 8), last = plat_read_u16le(rec + 10);
    uint64_t table = plat_read_u32le(rec + 4);
    if (last < first)
        return ft01_fail(f);
    // The last code is included: codes 32 to 126 make 95 glyphs.
    uint32_t count = last - first + 1;
    // Checking the whole glyph table here lets the loop below read entries without further checks.
    // The atlas test keeps `size - atlas` from wrapping.
    if (!plat_range_ok(size, table, (uint64_t)count * FT01_GLYPH_SIZE) || atlas >= size)
        return ft01_fail(f);
    f->first_code = first;
    f->glyph_count = count;
    f->line_height = rec[13];
    f->ascent = rec[14];
    f->profile_length = rec[15];
    f->mark_width = rec[16];
    f->mark_height = rec[17];
    f->mark_x = rec[18];
    f->mark_y = rec[19];
    f->mark_advance = rec[20];
    f->kerning_gap = rec[21];
    f->mark_set = rec[22];

    int n = asset_decode_tex1(bytes + atlas, size - atlas, &f->atlas);
    if (n < 1)
        return ft01_fail(f);
    // Stored before the next possible failure, so that font_close passes the right count along
    // with the atlas.
    f->atlas_count = n;
    f->glyphs = (UiGlyph *)calloc(count, sizeof(UiGlyph));
    uint64_t c = (uint64_t)f->profile_length;
    // Each glyph takes 2 * c bytes, left profile first: with c = 6, glyph 3 has its left profile
    // at 36 and its right one at 42. With c = 0 the pointer stays null and font_advance skips
    // profile kerning.
    if (c)
        f->profiles = (int8_t *)malloc((uint64_t)count * 2 * c);
    if (!f->glyphs || (c && !f->profiles))
        return ft01_fail(f);

    for (uint32_t i = 0; i < count; i++) {
        const uint8_t *g = bytes + table + (uint64_t)i * FT01_GLYPH_SIZE;
        UiGlyph *out = &f->glyphs[i];
        out->x_offset = (int8_t)g[0];
        out->y_offset = (int8_t)g[1];
        out->width_byte = g[2];
        out->width = g[2];
        out->height = g[3];
        // Both bytes must be 255; a width of 255 with another height is a real bitmap. width_byte
        // keeps the stored value either way.
        if (g[2] == UI_GLYPH_NO_BITMAP && g[3] == UI_GLYPH_NO_BITMAP)
            out->width = out->height = 0;
        uint32_t advance = plat_read_u32le(g + 4);
        out->atlas_x = (int32_t)plat_read_u16le(g + 8);
        out->atlas_y = (int32_t)plat_read_u16le(g + 10);
        // Tested while still unsigned, so a huge stored value cannot turn into a negative advance.
        if (advance > UI_GLYPH_MAX_ADVANCE)
            return ft01_fail(f);
        out->advance = (int32_t)advance;
        if (c) {
            uint64_t left = plat_read_u32le(g + 12), right = plat_read_u32le(g + 16);
            // Profile offsets count from the start of the image, not from the glyph table.
            if (!plat_range_ok(size, left, c) || !plat_range_ok(size, right, c))
                return ft01_fail(f);
            memcpy(f->profiles + (uint64_t)i * 2 * c, bytes + left, c);
            memcpy(f->profiles + (uint64_t)i * 2 * c + c, bytes + right, c);
        }
        // A bitmap may end exactly on the used edge of the first texture. For a glyph without
        // bitmap only its position is tested, as its size is 0 by now.
        if ((uint64_t)out->atlas_x + (uint64_t)out->width > f->atlas[0].used_width ||
            (uint64_t)out->atlas_y + (uint64_t)out->height > f->atlas[0].used_height)
            return ft01_fail(f);
    }
    // Half of the record's byte serves only when the font has no space glyph. The lookup works
    // here because the code range and glyphs are already set.
    f->default_advance = rec[12] / 2;
    const UiGlyph *space = font_glyph(f, ' ');
    if (space)
        f->default_advance = space->advance;
    return 1;
}

int font_open(const uint8_t *bytes, uint64_t size, const char *name, UiFont *out)
{
    if (!out)
        return -1;
    // Cleared before any check, so the caller gets a zeroed font on every failure. Whatever the
    // font held is not freed here; close an open font first.
    memset(out, 0, sizeof(*out));
    if (!bytes || !name || size < FT01_HEADER_SIZE || memcmp(bytes, "FT01", 4) != 0)
        return -1;
    uint32_t n = plat_read_u16le(bytes + 16);
    uint64_t fonts = plat_read_u32le(bytes + 20), atlases = plat_read_u32le(bytes + 24);
    if (!plat_range_ok(size, fonts, (uint64_t)n * 4) || !plat_range_ok(size, atlases, (uint64_t)n * 4))
        return -1;
    uint64_t last_nul = ui_last_nul(bytes, size);
    size_t name_length = strlen(name);
    for (uint32_t i = 0; i < n; i++) {
        uint64_t rec = plat_read_u32le(bytes + fonts + (uint64_t)i * 4);
        // A bad record ahead of the wanted one refuses the file, while records after the match are
        // never looked at.
        if (!plat_range_ok(size, rec, FT01_RECORD_SIZE))
            return -1;
        uint64_t at = plat_read_u32le(bytes + rec);
        if (!ui_string_ends_inside(size, last_nul, at))
            return -1;
        // The comparison includes the NUL, so "ab" does not match "abc". The range check comes
        // first to keep memcmp inside the image.
        if (!plat_range_ok(size, at, (uint64_t)name_length + 1) ||
            memcmp(bytes + at, name, name_length + 1) != 0)
            continue;
        // The first of several equal names wins, and entry i of the atlas list belongs to record
        // i.
        return ft01_load(bytes, size, bytes + rec, plat_read_u32le(bytes + atlases + (uint64_t)i * 4), out);
    }
    return 0;
}

void font_close(UiFont *f)
{
    if (!f)
        return;
    free(f->glyphs);
    free(f->profiles);
    asset_free_textures(f->atlas, f->atlas_count);
    // Clears the freed pointers, so font_glyph finds nothing in a closed font.
    memset(f, 0, sizeof(*f));
}

const UiGlyph *font_glyph(const UiFont *f, uint32_t code)
{
    // The lower bound must be tested first, since the unsigned subtraction would wrap for smaller
    // codes.
    if (!f || !f->glyphs || code < f->first_code || code - f->first_code >= f->glyph_count)
        return NULL;
    return &f->glyphs[code - f->first_code];
}

static int font_is_mark(const UiFont *f, uint32_t code)
{
    // With a mark advance of 0, these codes go through the ordinary glyph lookup instead.
    return code >= UI_FONT_COMBINING_FIRST && f->mark_advance != 0;
}

/* The closest approach of two glyphs' facing profiles, row by row. */
static int32_t font_profile_minimum(const UiFont *f, const UiGlyph *left_glyph, const UiGlyph *right_glyph)
{
    // Both glyphs must be elements of f->glyphs, as their index comes from pointer subtraction.
    // The left glyph gives its right profile and the right glyph its left one: rows 3, 5 against
    // 2, -1 sum to 5 and 4, so the result is 4.
    uint64_t c = (uint64_t)f->profile_length;
    const int8_t *right = f->profiles + (uint64_t)(left_glyph - f->glyphs) * 2 * c + c;
    const int8_t *left = f->profiles + (uint64_t)(right_glyph - f->glyphs) * 2 * c;
    // One above the largest clamped sum, so the first row always replaces it.
    int32_t m = 128;
    for (uint64_t i = 0; i < c; i++) {
        int32_t s = (int32_t)right[i] + (int32_t)left[i];
        if (s > 127)
            s = 127;
        if (s < -128)
            s = -128;
        if (s < m)
            m = s;
    }
    return m;
}

float font_advance(const UiFont *f, uint32_t previous, uint32_t code, float scale, float *out_kerning)
{
    float kerning = 0.0f, advance = 0.0f;
    if (f) {
        // A mark that follows another character is shifted and advanced by one extra unit.
        int32_t after = previous != 0 ? 1 : 0;
        const UiGlyph *g = font_glyph(f, code);
        if (font_is_mark(f, code)) {
            kerning = (float)(f->mark_x + after) * scale;
            advance = (float)(f->mark_advance + after) * scale;
        } else if (!g) {
            advance = (float)f->default_advance * scale;
        } else if (code == ' ') {
            advance = (float)g->advance * scale;
        } else {
            const UiGlyph *q = font_glyph(f, previous);
            // Stays 0 when the previous code has no glyph, so then even x_offset is left out. A
            // digit after a glyph gets x_offset alone.
            int32_t k = 0;
            if (q) {
                int digit = code >= '0' && code <= '9';
                // With gap 2, minimum 5 and x_offset 1, k is 2 - 5 + 1 = -2, and an advance of 10
                // becomes 8.
                if (f->profile_length > 0 && f->profiles && !digit && code != 0x7F)
                    k = f->kerning_gap - (font_profile_minimum(f, q, g) & 0x7F);
                k += g->x_offset;
            }
            kerning = (float)k * scale;
            advance = (float)(g->advance + k) * scale;
        }
    }
    if (out_kerning)
        *out_kerning = kerning;
    return advance;
}

static int font_line_end(uint32_t code)
{
    return code == 0 || code == '\n' || code == '\r';
}

float font_text_width(const UiFont *f, const char *text, float spacing)
{
    if (!f || !text)
        return 0.0f;
    float width = 0.0f;
    int counted = 0;
    for (;;) {
        uint32_t code = font_utf8_next(&text);
        if (font_line_end(code))
            break;
        if (code < 32)
            continue;
        // The extra 1 matches the unit font_advance adds to a mark after another character.
        if (font_is_mark(f, code)) {
            if (counted)
                width += spacing + 1.0f;
            width += (float)f->mark_advance;
            counted = 1;
            continue;
        }
        // A missing glyph is measured as '?', and skipped without spacing if the font lacks that
        // too; font_advance uses the default advance instead.
        const UiGlyph *g = font_glyph(f, code);
        if (!g)
            g = font_glyph(f, '?');
        if (!g)
            continue;
        // Spacing goes between glyphs only: three advances of 10 with spacing 2 give 34.
        if (counted)
            width += spacing;
        width += (float)g->advance;
        counted = 1;
    }
    return width;
}

float font_kerned_width(const UiFont *f, const char *text, float scale)
{
    if (!f || !text)
        return 0.0f;
    float width = 0.0f;
    uint32_t previous = 0, last = 0;
    for (;;) {
        uint32_t code = font_utf8_next(&text);
        if (font_line_end(code))
            break;
        if (code < 32)
            continue;
        float kerning;
        width += font_advance(f, previous, code, scale, &kerning);
        // The glyph after a space starts unkerned, as at the line start, while `last` still
        // remembers the space for the end correction.
        previous = code == ' ' ? 0 : code;
        last = code;
    }
    // The line ends at the last bitmap's edge rather than at the next pen position: width 8 and
    // advance 10 take off 2.
    const UiGlyph *g = font_glyph(f, last);
    if (last != 0 && last != ' ' && !font_is_mark(f, last) && g)
        width += (float)((int32_t)g->width_byte - g->advance) * scale;
    // The halving is in whole units, so a default advance of 7 takes off 3 times scale, also from
    // an empty line.
    width -= (float)(f->default_advance / 2) * scale;
    return width;
}
