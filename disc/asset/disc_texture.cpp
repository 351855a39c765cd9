/*
 * disc_texture.cpp: Tex1 texture sets.
 *
 * A set holds the images as the game uploaded them to the console's
 * graphics memory and one record per texture saying where its pixels,
 * mips and palette lie there and in which layout. The layouts interleave
 * pixels in blocks depending on pixel size, and the game relies on reading
 * an image back under another layout than it was written with (8- and
 * 4-bit textures uploaded as 32-bit images), so the decoder writes every
 * image into an emulated 4 MiB memory and reads each texture back out.
 *
 * Each layout address splits into a row part and a column part that add
 * up; loops compute the column parts of a row once, so a texel costs one
 * add and a mask. That texel-at-a-time code is the reference; where the
 * processor allows, disc_texture_blocks.cpp moves whole blocks instead.
 *
 * Emulated memories are kept between decodes in a small pool; each is
 * zeroed again only on the pages its last decode wrote, which leaves it
 * all zero at the start of every decode as before.
 */
#include "disc/asset/disc_asset.h"
#include "disc/asset/disc_texture_local.h"
#include "platform/host/host.h"

#include <stdlib.h>
#include <string.h>

#include <mutex>

#define TEX1_HEADER_SIZE 48u
#define TEX1_TEXTURE_RECORD_SIZE 40u
#define TEX1_IMAGE_RECORD_SIZE 12u
#define TEX1_PALETTE16_BYTES 32u
#define TEX1_PALETTE16_WIDTH 8u
#define TEX1_PALETTE16_HEIGHT 2u
#define TEX1_PALETTE16_OPAQUE 0x8000u

/* ---- placement rules ---- */

uint32_t asset_gs_block32(uint32_t bx, uint32_t by)
{
    return (bx & 1) | (by & 1) << 1 | (bx & 2) << 1 | (by & 2) << 2 | (bx & 4) << 2;
}

uint32_t asset_gs_block4(uint32_t bx, uint32_t by)
{
    return (by & 1) | (bx & 1) << 1 | (by & 2) << 1 | (bx & 2) << 2 | (by & 4) << 2;
}

uint32_t asset_gs_word32(uint32_t x, uint32_t y)
{
    return (y >> 1) << 4 | (x >> 1) << 2 | (y & 1) << 1 | (x & 1);
}

/* E and F share their shape: the column within a 4-row group is shifted by
 * half a block on alternate row pairs, then words and byte lanes are
 * interleaved. `lane_bits` is 2 for bytes (E) and 3 for nibbles (F). */
static uint32_t gs_small_pixel_offset(uint32_t x, uint32_t y, uint32_t lane_bits)
{
    uint32_t c = y >> 2, r = y & 3;
    uint32_t x8 = (x + 4 * ((r >> 1) ^ (c & 1))) % 8;
    uint32_t w = asset_gs_word32(x8, r & 1);
    uint32_t k = (x >> 3) << 1 | (r >> 1);
    return (c << (lane_bits + 4)) + (w << lane_bits) + k;
}

uint32_t asset_gs_byte8(uint32_t x, uint32_t y) { return gs_small_pixel_offset(x, y, 2); }

uint32_t asset_gs_nibble4(uint32_t x, uint32_t y) { return gs_small_pixel_offset(x, y, 3); }

/* ---- split addresses ----
 *
 * 32-bit: ((B + page*32 + P) * 64 + Q) * 4 bytes. P and Q are ORs of
 * disjoint x bits and y bits, so they split into sums.
 * 8-bit:  (B + page*32 + P) * 256 + E bytes.
 * 4-bit:  (B + page*32 + R) * 512 + F nibbles.
 * E and F depend on x through (x mod 8) XOR 4s, where s is a row bit, so
 * their column part comes in two variants chosen per row. All arithmetic
 * wraps modulo 2^32, a multiple of the memory size, so the final mask is
 * exact. */

static uint32_t gs_row32(uint32_t block, uint32_t bw, uint32_t y)
{
    uint32_t by = (y >> 3) & 3, ym = y & 7;
    uint32_t p = asset_gs_block32(0, by);
    uint32_t q = asset_gs_word32(0, ym);
    return ((block + bw * (y >> 5) * 32 + p) * 64 + q) * 4;
}

static uint32_t gs_col32(uint32_t x)
{
    uint32_t p = asset_gs_block32((x >> 3) & 7, 0);
    uint32_t q = asset_gs_word32(x & 7, 0);
    return (((x >> 6) * 32 + p) * 64 + q) * 4;
}

/* The shift bit s of a row inside an 8- or 4-bit block. */
static uint32_t gs_row_shift(uint32_t y)
{
    uint32_t ym = y & 15;
    return ((ym & 3) >> 1) ^ ((ym >> 2) & 1);
}

static uint32_t gs_row8(uint32_t block, uint32_t bw, uint32_t y)
{
    uint32_t ym = y & 15, c = ym >> 2, r = ym & 3;
    uint32_t p = asset_gs_block32(0, (y >> 4) & 3);
    return (block + (bw >> 1) * (y >> 6) * 32 + p) * 256 + c * 64 + ((r & 1) << 3) + (r >> 1);
}

static uint32_t gs_col8(uint32_t x, uint32_t s)
{
    uint32_t p = asset_gs_block32((x >> 4) & 7, 0);
    uint32_t e = ((((x & 7) >> 1) ^ (s << 1)) << 4) | ((x & 1) << 2) | (((x >> 3) & 1) << 1);
    return ((x >> 7) * 32 + p) * 256 + e;
}

static uint32_t gs_row4(uint32_t block, uint32_t bw, uint32_t y)
{
    uint32_t ym = y & 15, c = ym >> 2, r = ym & 3;
    uint32_t rb = asset_gs_block4(0, (y >> 4) & 7);
    return (block + (bw >> 1) * (y >> 7) * 32 + rb) * 512 + c * 128 + ((r & 1) << 4) + (r >> 1);
}

static uint32_t gs_col4(uint32_t x, uint32_t s)
{
    uint32_t rb = asset_gs_block4((x >> 5) & 3, 0);
    uint32_t f = ((((x & 7) >> 1) ^ (s << 1)) << 5) | ((x & 1) << 3) | (((x >> 3) & 3) << 1);
    return ((x >> 7) * 32 + rb) * 512 + f;
}

uint32_t asset_gs_address32(uint32_t block, uint32_t bw, uint32_t x, uint32_t y)
{
    return (gs_row32(block, bw, y) + gs_col32(x)) & ASSET_GS_MEMORY_MASK;
}

uint32_t asset_gs_address8(uint32_t block, uint32_t bw, uint32_t x, uint32_t y)
{
    return (gs_row8(block, bw, y) + gs_col8(x, gs_row_shift(y))) & ASSET_GS_MEMORY_MASK;
}

uint32_t asset_gs_address4(uint32_t block, uint32_t bw, uint32_t x, uint32_t y)
{
    return (gs_row4(block, bw, y) + gs_col4(x, gs_row_shift(y))) & (ASSET_GS_MEMORY_MASK * 2 + 1);
}

/* Column parts of one row width: cols[x] for s = 0 and cols[width + x]
 * for s = 1 (the 32-bit layout fills only the first half). */
static uint32_t *gs_columns(uint32_t format, uint32_t width)
{
    uint32_t *cols = (uint32_t *)malloc(sizeof(uint32_t) * 2 * (width ? width : 1));
    if (!cols)
        return NULL;
    for (uint32_t x = 0; x < width; x++) {
        if (format == ASSET_TEX_FORMAT_8) {
            cols[x] = gs_col8(x, 0);
            cols[width + x] = gs_col8(x, 1);
        } else if (format == ASSET_TEX_FORMAT_4) {
            cols[x] = gs_col4(x, 0);
            cols[width + x] = gs_col4(x, 1);
        } else {
            cols[x] = gs_col32(x);
        }
    }
    return cols;
}

/* ---- writing images ---- */

int asset_write_graphics_memory(uint8_t *memory, const uint8_t *source, uint64_t available,
                                uint32_t block, uint32_t bw, uint32_t format, uint32_t width,
                                uint32_t height)
{
    uint64_t pixels = (uint64_t)width * height;
    uint64_t need;
    if (format == ASSET_TEX_FORMAT_32)
        need = pixels * 4;
    else if (format == ASSET_TEX_FORMAT_8)
        need = pixels;
    else if (format == ASSET_TEX_FORMAT_4)
        need = pixels / 2;
    else
        return 0;
    if (!memory || (need && !source) || available < need)
        return 0;
    if (pixels == 0)
        return 1;
    if (format == ASSET_TEX_FORMAT_32 && width <= TEX_BLOCK_WRITE_MAX_WIDTH && tex_blocks_enabled()) {
        tex_write32_blocks(memory, source, block, bw, width, height);
        return 1;
    }
    uint32_t *cols = gs_columns(format, width);
    if (!cols)
        return 0;
    uint64_t n = 0; /* source pixel index */
    for (uint32_t y = 0; y < height; y++) {
        if (format == ASSET_TEX_FORMAT_32) {
            uint32_t row = gs_row32(block, bw, y);
            const uint8_t *src = source + n * 4;
            for (uint32_t x = 0; x < width; x++)
                memcpy(memory + ((row + cols[x]) & ASSET_GS_MEMORY_MASK), src + (uint64_t)x * 4, 4);
        } else if (format == ASSET_TEX_FORMAT_8) {
            uint32_t row = gs_row8(block, bw, y);
            const uint32_t *c = cols + (gs_row_shift(y) ? width : 0);
            const uint8_t *src = source + n;
            for (uint32_t x = 0; x < width; x++)
                memory[(row + c[x]) & ASSET_GS_MEMORY_MASK] = src[x];
        } else {
            uint32_t row = gs_row4(block, bw, y);
            const uint32_t *c = cols + (gs_row_shift(y) ? width : 0);
            for (uint32_t x = 0; x < width; x++) {
                uint64_t i = n + x;
                /* An odd pixel count leaves the last nibble without a source
                 * byte when only the rounded-down half is present; it reads 0. */
                uint32_t v = (i / 2 < available) ? source[i / 2] : 0;
                v = (i & 1) ? v >> 4 : v & 15;
                uint32_t nib = row + c[x];
                uint8_t *b = memory + ((nib >> 1) & ASSET_GS_MEMORY_MASK);
                if (nib & 1)
                    *b = (uint8_t)((*b & 0x0F) | (v << 4));
                else
                    *b = (uint8_t)((*b & 0xF0) | v);
            }
        }
        n += width;
    }
    free(cols);
    return 1;
}

/* ---- palettes ---- */

static uint8_t tex_convert_alpha(uint8_t a) { return a >= 128 ? 255 : (uint8_t)(a * 2); }

void asset_read_palette_entry(const uint8_t *memory, uint32_t palette_block, uint32_t index,
                              uint8_t rgba[4], uint8_t *raw_alpha)
{
    /* Palettes are stored with entries 8..15 and 16..23 of every 32
     * exchanged, hence bits 3 and 4 of the index swap. */
    uint32_t i = index & 0xFF;
    i = (i & ~0x18u) | ((i & 0x08) << 1) | ((i & 0x10) >> 1);
    const uint8_t *p = memory + asset_gs_address32(palette_block, 1, i % 16, i / 16);
    rgba[0] = p[0];
    rgba[1] = p[1];
    rgba[2] = p[2];
    rgba[3] = tex_convert_alpha(p[3]);
    if (raw_alpha)
        *raw_alpha = p[3];
}

static void tex_palette_set(TexPalette *pal, uint32_t k, const uint8_t rgba[4], uint8_t raw_alpha)
{
    memcpy(pal->converted[k], rgba, 4);
    memcpy(pal->raw[k], rgba, 3);
    pal->raw[k][3] = raw_alpha;
}

typedef struct TexImageRecord {
    uint32_t offset;
    uint32_t block;
    uint32_t bw;
    uint32_t format;
    uint32_t width;
    uint32_t height;
} TexImageRecord;

static TexImageRecord tex_image_record(const uint8_t *bytes, uint64_t table, uint32_t i)
{
    const uint8_t *r = bytes + table + (uint64_t)i * TEX1_IMAGE_RECORD_SIZE;
    TexImageRecord rec;
    rec.offset = plat_read_u32le(r);
    rec.block = plat_read_u16le(r + 4);
    rec.bw = r[6];
    rec.format = r[7];
    rec.width = plat_read_u16le(r + 8);
    rec.height = plat_read_u16le(r + 10);
    return rec;
}

/* A 16-entry 16-bit palette kept in the file rather than in memory. */
static int tex_is_file_palette(const TexImageRecord *rec, uint64_t size)
{
    return rec->format == ASSET_TEX_FORMAT_16 && rec->width == TEX1_PALETTE16_WIDTH &&
           rec->height == TEX1_PALETTE16_HEIGHT && plat_range_ok(size, rec->offset, TEX1_PALETTE16_BYTES);
}

/* ---- texture records ---- */

typedef struct TexRecord {
    uint64_t tex0, filter, mip1, mip2, clamp;
} TexRecord;

static uint32_t tex_bits(uint64_t word, unsigned at, unsigned count)
{
    return (uint32_t)((word >> at) & ((1ull << count) - 1));
}

/* Reads one level (base or mip) of a texture. `rgba` gets converted alpha
 * and `plane` the raw alpha when `plane` is given; without a plane (mip
 * levels) `rgba` keeps the raw alpha. */
static int tex_read_level(const uint8_t *memory, uint32_t format, uint32_t block, uint32_t bw,
                          uint32_t width, uint32_t height, const TexPalette *pal, uint8_t *rgba,
                          uint8_t *plane)
{
    if (width <= ASSET_TEX_MAX_SIZE && tex_blocks_enabled()) {
        tex_read_blocks(memory, format, block, bw, width, height, pal, rgba, plane);
        return 1;
    }
    uint32_t *cols = gs_columns(format, width);
    if (!cols)
        return 0;
    for (uint32_t y = 0; y < height; y++) {
        uint8_t *out = rgba + (uint64_t)y * width * 4;
        uint8_t *pl = plane ? plane + (uint64_t)y * width : NULL;
        if (format == ASSET_TEX_FORMAT_8 || format == ASSET_TEX_FORMAT_4) {
            const uint32_t *c = cols + (gs_row_shift(y) ? width : 0);
            const uint8_t(*entries)[4] = plane ? pal->converted : pal->raw;
            if (format == ASSET_TEX_FORMAT_8) {
                uint32_t row = gs_row8(block, bw, y);
                for (uint32_t x = 0; x < width; x++) {
                    uint32_t k = memory[(row + c[x]) & ASSET_GS_MEMORY_MASK];
                    memcpy(out + x * 4, entries[k], 4);
                    if (pl)
                        pl[x] = pal->raw[k][3];
                }
            } else {
                uint32_t row = gs_row4(block, bw, y);
                for (uint32_t x = 0; x < width; x++) {
                    uint32_t nib = row + c[x];
                    uint32_t k = (memory[(nib >> 1) & ASSET_GS_MEMORY_MASK] >> ((nib & 1) * 4)) & 15;
                    memcpy(out + x * 4, entries[k], 4);
                    if (pl)
                        pl[x] = pal->raw[k][3];
                }
            }
        } else {
            uint32_t row = gs_row32(block, bw, y);
            for (uint32_t x = 0; x < width; x++) {
                uint8_t *o = out + x * 4;
                memcpy(o, memory + ((row + cols[x]) & ASSET_GS_MEMORY_MASK), 4);
                if (format == ASSET_TEX_FORMAT_24) {
                    o[3] = plane ? 255 : 128;
                    if (pl)
                        pl[x] = 128;
                } else if (pl) {
                    pl[x] = o[3];
                    o[3] = tex_convert_alpha(o[3]);
                }
            }
        }
    }
    free(cols);
    return 1;
}

static int tex_load_palette(const uint8_t *bytes, uint64_t size, uint64_t image_table,
                            uint32_t image_count, const uint8_t *memory, uint64_t tex0,
                            uint32_t format, TexPalette *pal)
{
    if (format != ASSET_TEX_FORMAT_8 && format != ASSET_TEX_FORMAT_4)
        return 1;
    uint32_t cbp = tex_bits(tex0, 37, 14);
    uint32_t cpsm = tex_bits(tex0, 51, 4);
    uint32_t csm = tex_bits(tex0, 55, 1);
    uint32_t csa = tex_bits(tex0, 56, 5);
    if (cpsm == ASSET_TEX_FORMAT_16) {
        if (format != ASSET_TEX_FORMAT_4 || csa != 0 || csm != 0)
            return 0;
        int found = -1;
        for (uint32_t i = 0; i < image_count; i++) {
            TexImageRecord rec = tex_image_record(bytes, image_table, i);
            if (rec.block == cbp && tex_is_file_palette(&rec, size))
                found = (int)i;
        }
        if (found < 0)
            return 0;
        TexImageRecord rec = tex_image_record(bytes, image_table, (uint32_t)found);
        for (uint32_t k = 0; k < 16; k++) {
            uint32_t c = plat_read_u16le(bytes + rec.offset + k * 2);
            uint8_t rgba[4];
            for (int ch = 0; ch < 3; ch++) {
                uint32_t v = (c >> (5 * ch)) & 31;
                rgba[ch] = (uint8_t)((v << 3) | (v >> 2));
            }
            int opaque = (c & TEX1_PALETTE16_OPAQUE) != 0;
            rgba[3] = opaque ? 255 : 0;
            tex_palette_set(pal, k, rgba, opaque ? 128 : 0);
        }
        return 1;
    }
    if (cpsm != ASSET_TEX_FORMAT_32)
        return 0;
    uint32_t entries = format == ASSET_TEX_FORMAT_8 ? 256 : 16;
    for (uint32_t k = 0; k < entries; k++) {
        uint32_t index = format == ASSET_TEX_FORMAT_8 ? k : (k + 16 * csa) % 256;
        uint8_t rgba[4], raw;
        asset_read_palette_entry(memory, cbp, index, rgba, &raw);
        tex_palette_set(pal, k, rgba, raw);
    }
    return 1;
}

static int tex_decode_one(const uint8_t *bytes, uint64_t size, uint64_t image_table,
                          uint32_t image_count, const uint8_t *memory, const TexRecord *rec,
                          AssetTexture *t)
{
    uint64_t tex0 = rec->tex0;
    uint32_t block = tex_bits(tex0, 0, 14);
    uint32_t bw = tex_bits(tex0, 14, 6);
    uint32_t format = tex_bits(tex0, 20, 6);
    uint32_t lw = tex_bits(tex0, 26, 4), lh = tex_bits(tex0, 30, 4);
    uint32_t width = 1u << lw, height = 1u << lh;
    if (width > ASSET_TEX_MAX_SIZE || height > ASSET_TEX_MAX_SIZE)
        return 0;
    if (format != ASSET_TEX_FORMAT_32 && format != ASSET_TEX_FORMAT_24 &&
        format != ASSET_TEX_FORMAT_8 && format != ASSET_TEX_FORMAT_4)
        return 0;

    t->width = width;
    t->height = height;
    t->color_component = (uint8_t)tex_bits(tex0, 34, 1);
    t->texture_function = (uint8_t)tex_bits(tex0, 35, 2);
    t->wrap_u = (uint8_t)tex_bits(rec->clamp, 0, 2);
    t->wrap_v = (uint8_t)tex_bits(rec->clamp, 2, 2);
    t->region_min_u = (uint16_t)tex_bits(rec->clamp, 4, 10);
    t->region_max_u = (uint16_t)tex_bits(rec->clamp, 14, 10);
    t->region_min_v = (uint16_t)tex_bits(rec->clamp, 24, 10);
    t->region_max_v = (uint16_t)tex_bits(rec->clamp, 34, 10);
    t->mag_filter = (uint8_t)tex_bits(rec->filter, 5, 1);
    t->min_filter = (uint8_t)tex_bits(rec->filter, 6, 3);
    t->used_width = width;
    t->used_height = height;
    if (t->wrap_u == ASSET_WRAP_REGION_CLAMP && t->wrap_v == ASSET_WRAP_REGION_CLAMP) {
        if ((uint32_t)t->region_max_u + 1 < width)
            t->used_width = (uint32_t)t->region_max_u + 1;
        if ((uint32_t)t->region_max_v + 1 < height)
            t->used_height = (uint32_t)t->region_max_v + 1;
    }

    uint64_t texels = (uint64_t)t->used_width * t->used_height;
    t->pixels = (uint8_t *)malloc(texels * 4);
    t->alpha = (uint8_t *)malloc(texels);
    if (!t->pixels || !t->alpha)
        return 0;

    TexPalette *pal = NULL;
    if (format == ASSET_TEX_FORMAT_8 || format == ASSET_TEX_FORMAT_4) {
        pal = (TexPalette *)calloc(1, sizeof(TexPalette));
        if (!pal)
            return 0;
        if (!tex_load_palette(bytes, size, image_table, image_count, memory, tex0, format, pal)) {
            free(pal);
            return 0;
        }
    }
    int ok = tex_read_level(memory, format, block, bw, t->used_width, t->used_height, pal,
                            t->pixels, t->alpha);

    uint32_t mips = tex_bits(rec->filter, 2, 3);
    if (mips > ASSET_TEX_MAX_MIPS)
        ok = 0;
    for (uint32_t l = 1; ok && l <= mips; l++) {
        uint64_t word = l <= 3 ? rec->mip1 : rec->mip2;
        unsigned at = (unsigned)(l <= 3 ? (l - 1) * 20 : (l - 4) * 20);
        uint32_t mb = tex_bits(word, at, 14);
        uint32_t mbw = tex_bits(word, at + 14, 6);
        uint32_t mw = width >> l ? width >> l : 1;
        uint32_t mh = height >> l ? height >> l : 1;
        t->mips[l - 1] = (uint8_t *)malloc((uint64_t)mw * mh * 4);
        if (!t->mips[l - 1]) {
            ok = 0;
            break;
        }
        t->mip_count = (uint8_t)l;
        ok = tex_read_level(memory, format, mb, mbw, mw, mh, pal, t->mips[l - 1], NULL);
    }
    free(pal);
    return ok;
}

static void tex_free_one(AssetTexture *t)
{
    free(t->pixels);
    free(t->alpha);
    for (int l = 0; l < ASSET_TEX_MAX_MIPS; l++)
        free(t->mips[l]);
}

/* ---- the emulated memory between decodes ---- */

#define TEX_DIRTY_UNIT 8192u /* bytes: one page */
#define TEX_DIRTY_UNITS (ASSET_GS_MEMORY_SIZE / TEX_DIRTY_UNIT)

typedef struct TexScratch {
    uint8_t *memory;
    uint8_t dirty[TEX_DIRTY_UNITS]; /* 1: written since last zeroed */
} TexScratch;

/* Memories no decode holds. They belong to no thread, so nothing is
 * freed as a thread ends: in the Windows build a thread-exit destructor
 * can run after the thread's emulated thread-local storage was freed,
 * and the fault kills the process. A memory given back to a full pool is
 * freed; those in the pool stay for the process. */
#define TEX_SCRATCH_KEPT 4
static std::mutex tex_pool_lock;
static TexScratch *tex_pool[TEX_SCRATCH_KEPT];
static int tex_pool_count;

/* Marks the pages a 32-bit image overwrites completely before anything
 * is read: those of its whole 64 x 32 rectangles, when its base block is
 * page aligned. Their old contents need no zeroing. */
static void tex_mark_overwritten(uint8_t covered[TEX_DIRTY_UNITS], const TexImageRecord *rec)
{
    if (rec->format != ASSET_TEX_FORMAT_32 || (rec->block & 31) != 0)
        return;
    uint32_t cols = rec->width / 64, rows = rec->height / 32;
    if ((uint64_t)cols * rows > TEX_DIRTY_UNITS)
        return;
    for (uint32_t py = 0; py < rows; py++)
        for (uint32_t px = 0; px < cols; px++)
            covered[((rec->block + (px + rec->bw * py) * 32) >> 5) % TEX_DIRTY_UNITS] = 1;
}

/* A memory of its own for one decode, zero wherever the decode may read
 * before writing; NULL when it cannot be had. Pages in `covered` keep
 * their dirty mark, so that they are zeroed next time if this decode
 * stops before writing them. */
static TexScratch *tex_scratch_take(const uint8_t covered[TEX_DIRTY_UNITS])
{
    TexScratch *s = NULL;
    {
        std::lock_guard<std::mutex> hold(tex_pool_lock);
        if (tex_pool_count > 0)
            s = tex_pool[--tex_pool_count];
    }
    if (!s) {
        s = (TexScratch *)calloc(1, sizeof *s);
        if (s)
            s->memory = (uint8_t *)calloc(1, ASSET_GS_MEMORY_SIZE);
        if (s && !s->memory) {
            free(s);
            s = NULL;
        }
        return s;
    }
    for (uint32_t u = 0; u < TEX_DIRTY_UNITS; u++) {
        if (s->dirty[u] && !covered[u]) {
            memset(s->memory + u * TEX_DIRTY_UNIT, 0, TEX_DIRTY_UNIT);
            s->dirty[u] = 0;
        }
    }
    return s;
}

static void tex_scratch_give_back(TexScratch *s)
{
    if (!s)
        return;
    {
        std::lock_guard<std::mutex> hold(tex_pool_lock);
        if (tex_pool_count < TEX_SCRATCH_KEPT) {
            tex_pool[tex_pool_count++] = s;
            return;
        }
    }
    free(s->memory);
    free(s);
}

/* Marks the pages an image may have written: every page of its layout it
 * covers, and the next one when its base block is not page aligned. */
static void tex_scratch_mark(TexScratch *s, const TexImageRecord *rec)
{
    uint32_t page_w = 64, page_h = 32, per_row = rec->bw;
    if (rec->format == ASSET_TEX_FORMAT_8 || rec->format == ASSET_TEX_FORMAT_4) {
        page_w = 128;
        page_h = rec->format == ASSET_TEX_FORMAT_8 ? 64 : 128;
        per_row = rec->bw >> 1;
    }
    uint64_t cols = (rec->width + page_w - 1) / page_w, rows = (rec->height + page_h - 1) / page_h;
    if (cols * rows >= TEX_DIRTY_UNITS) {
        memset(s->dirty, 1, sizeof s->dirty);
        return;
    }
    for (uint32_t py = 0; py < rows; py++) {
        for (uint32_t px = 0; px < cols; px++) {
            uint32_t first = rec->block + (px + per_row * py) * 32; /* wraps with the memory */
            uint32_t u = (first >> 5) % TEX_DIRTY_UNITS;
            s->dirty[u] = 1;
            if (first & 31)
                s->dirty[(u + 1) % TEX_DIRTY_UNITS] = 1;
        }
    }
}

void asset_free_textures(AssetTexture *textures, int count)
{
    if (!textures)
        return;
    for (int i = 0; i < count; i++)
        tex_free_one(&textures[i]);
    free(textures);
}

int asset_decode_tex1(const uint8_t *bytes, uint64_t size, AssetTexture **out)
{
    if (out)
        *out = NULL;
    if (!bytes || !out || size < TEX1_HEADER_SIZE || memcmp(bytes, "Tex1", 4) != 0)
        return -1;
    uint32_t texture_count = plat_read_u16le(bytes + 20);
    uint32_t image_count = plat_read_u16le(bytes + 22);
    uint64_t texture_table = plat_read_u32le(bytes + 24);
    uint64_t image_table = plat_read_u32le(bytes + 28);
    if (texture_count < 1 ||
        !plat_range_ok(size, texture_table, (uint64_t)texture_count * TEX1_TEXTURE_RECORD_SIZE) ||
        !plat_range_ok(size, image_table, (uint64_t)image_count * TEX1_IMAGE_RECORD_SIZE))
        return -1;

    uint8_t covered[TEX_DIRTY_UNITS] = {0};
    for (uint32_t i = 0; i < image_count; i++) {
        TexImageRecord rec = tex_image_record(bytes, image_table, i);
        if (!tex_is_file_palette(&rec, size))
            tex_mark_overwritten(covered, &rec);
    }
    TexScratch *scratch = tex_scratch_take(covered);
    uint8_t *memory = scratch ? scratch->memory : NULL;
    AssetTexture *textures = (AssetTexture *)calloc(texture_count, sizeof(AssetTexture));
    int ok = memory && textures;

    for (uint32_t i = 0; ok && i < image_count; i++) {
        TexImageRecord rec = tex_image_record(bytes, image_table, i);
        if (tex_is_file_palette(&rec, size))
            continue;
        ok = rec.offset <= size &&
             asset_write_graphics_memory(memory, bytes + rec.offset, size - rec.offset, rec.block,
                                         rec.bw, rec.format, rec.width, rec.height);
        if (ok)
            tex_scratch_mark(scratch, &rec);
    }
    for (uint32_t i = 0; ok && i < texture_count; i++) {
        const uint8_t *r = bytes + texture_table + (uint64_t)i * TEX1_TEXTURE_RECORD_SIZE;
        TexRecord rec = {plat_read_u64le(r), plat_read_u64le(r + 8), plat_read_u64le(r + 16),
                         plat_read_u64le(r + 24), plat_read_u64le(r + 32)};
        ok = tex_decode_one(bytes, size, image_table, image_count, memory, &rec, &textures[i]);
    }
    tex_scratch_give_back(scratch);
    if (!ok) {
        asset_free_textures(textures, (int)texture_count);
        return -1;
    }
    *out = textures;
    return (int)texture_count;
}
