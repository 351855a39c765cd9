/*
 * ui_knji.cpp: KNJI glyph files: sets of 4-bit paletted cells from which
 * combining marks are drawn, each cell coloured through two palettes
 * (the glyph and its outline or shadow).
 */
#include "ui/data/ui_data.h"
#include "platform/host/host.h"

#include <string.h>

// Decodes one glyph cell from a KNJI file held in memory into two 4-byte-per-pixel images of the
// same shape, differing only in palette. Offsets read from the file are range-checked before they
// are followed, and nothing is written to the outputs until the last check has passed.
#define KNJI_MIN_SIZE 176u
#define KNJI_SET_SIZE 24u
#define KNJI_PALETTE_BYTES 64u
#define KNJI_MIN_PALETTES 2u
#define KNJI_NO_CELL 0xFFFFu

int font_knji_glyph(const uint8_t *bytes, uint64_t size, uint32_t set_index, uint32_t code,
                    uint32_t *out_w, uint32_t *out_h, uint8_t *image1, uint8_t *image2,
                    uint64_t capacity)
{
    if (!bytes || !out_w || !out_h || !image1 || !image2 || size < KNJI_MIN_SIZE ||
        memcmp(bytes, "KNJI", 4) != 0)
        return 0;
    uint32_t sets = plat_read_u16le(bytes + 16);
    uint64_t set_table = plat_read_u32le(bytes + 20), palettes = plat_read_u32le(bytes + 24);
    if (sets == 0 || plat_read_u16le(bytes + 18) < KNJI_MIN_PALETTES ||
        !plat_range_ok(size, set_table, (uint64_t)sets * 4) ||
        !plat_range_ok(size, palettes, 2 * KNJI_PALETTE_BYTES))
        return 0;
    if (set_index >= sets)
        set_index = 0;
    uint64_t rec = plat_read_u32le(bytes + set_table + (uint64_t)set_index * 4);
    if (!plat_range_ok(size, rec, KNJI_SET_SIZE))
        return 0;
    const uint8_t *s = bytes + rec;
    uint32_t first = plat_read_u16le(s), last = plat_read_u16le(s + 2);
    uint64_t cells = plat_read_u32le(s + 4), cell_bytes = plat_read_u32le(s + 8);
    uint32_t w = plat_read_u16le(s + 12), h = plat_read_u16le(s + 14);
    uint64_t map = plat_read_u32le(s + 16);
    uint64_t pixels = (uint64_t)w * h;
    // Two pixels share a byte, rounded up: a 5x5 cell needs 13 bytes. The map holds one 16-bit
    // cell number per code, with both first and last included.
    if (last < first || w == 0 || h == 0 || cell_bytes < (pixels + 1) / 2 ||
        !plat_range_ok(size, map, ((uint64_t)last - first + 1) * 2))
        return 0;
    uint64_t cell = 0;
    // A code outside the set, or one mapped to no cell, draws cell 0 instead of failing.
    if (code >= first && code <= last) {
        cell = plat_read_u16le(bytes + map + (uint64_t)(code - first) * 2);
        if (cell == KNJI_NO_CELL)
            cell = 0;
    }
    uint64_t at = cells + cell * cell_bytes;
    // The capacity is in bytes and applies to each image separately.
    if (capacity < pixels * 4 || !plat_range_ok(size, at, cell_bytes))
        return 0;
    const uint8_t *pal0 = bytes + palettes, *pal1 = pal0 + KNJI_PALETTE_BYTES;
    const uint8_t *src = bytes + at;
    for (uint64_t i = 0; i < pixels; i++) {
        // The low nibble comes first: byte 0xA3 gives index 3, then 10. Rows are not padded, so
        // with an odd width every second row starts in mid-byte.
        uint32_t k = (i & 1) ? src[i / 2] >> 4 : src[i / 2] & 15;
        const uint8_t *c1 = pal1 + k * 4, *c2 = pal0 + k * 4;
        uint8_t *o1 = image1 + i * 4, *o2 = image2 + i * 4;
        memcpy(o1, c1, 3);
        memcpy(o2, c2, 3);
        // Alpha counts 128 as opaque: 64 becomes 128, 127 becomes 254, and 128 or more becomes
        // 255.
        o1[3] = c1[3] >= 128 ? 255 : (uint8_t)(c1[3] * 2);
        o2[3] = c2[3] >= 128 ? 255 : (uint8_t)(c2[3] * 2);
    }
    *out_w = w;
    *out_h = h;
    return 1;
}
