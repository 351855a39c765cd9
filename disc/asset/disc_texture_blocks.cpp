/*
 * disc_texture_blocks.cpp: the Tex1 decoder's whole-block paths.
 *
 * Every 256-byte block of the emulated memory holds one rectangle of
 * texels in a fixed arrangement that depends only on the layout (8 x 8
 * words, 16 x 16 bytes or 32 x 16 nibbles), so an image can be written
 * and a texture read back a block at a time: a row of sixteen texels is
 * gathered with a few byte shuffles, and 16-entry palettes are looked up
 * sixteen texels at a time in registers. The shuffle tables are made from
 * the same placement rules as the texel-at-a-time reader, and the tests
 * compare the two byte for byte.
 *
 * The paths need SSSE3 and are chosen at run time; elsewhere the decoder
 * keeps to the texel-at-a-time reference. (AVX2 gathers of 256-entry
 * palettes were slower than the gathering in general registers below.)
 */
#include "disc/asset/disc_asset.h"
#include "disc/asset/disc_texture_local.h"

#include <atomic>
#include <string.h>

#if defined(__GNUC__) && defined(__x86_64__)
#define TEX_HAVE_SSSE3 1
#include <immintrin.h>
#else
#define TEX_HAVE_SSSE3 0
#endif

/* -1 not decided yet, else a TEX_BLOCKS_ level */
static std::atomic<int> tex_blocks_on{-1};

static int tex_cpu_blocks(void)
{
#if TEX_HAVE_SSSE3
    if (__builtin_cpu_supports("ssse3"))
        return TEX_BLOCKS_SSSE3;
#endif
    return TEX_BLOCKS_OFF;
}

int tex_blocks_enabled(void)
{
    int on = tex_blocks_on.load(std::memory_order_relaxed);
    if (on < 0) {
        on = tex_cpu_blocks();
        tex_blocks_on.store(on, std::memory_order_relaxed);
    }
    return on;
}

int asset_tex1_use_blocks(int level)
{
    int best = tex_cpu_blocks();
    int result = level < TEX_BLOCKS_OFF ? TEX_BLOCKS_OFF : (level < best ? level : best);
    tex_blocks_on.store(result, std::memory_order_relaxed);
    return result;
}

/* ---- where a block lies ---- */

/* Byte address of the block holding the tile (tx, ty) of an image or
 * texture: 8 x 8 texels a tile in the 32-bit layout, 16 x 16 in the 8-bit
 * and 32 x 16 in the 4-bit one. Blocks are 256-byte aligned, so none
 * straddles the end of the memory. */
static uint32_t tex_block32(uint32_t block, uint32_t bw, uint32_t tx, uint32_t ty)
{
    uint32_t page = (tx >> 3) + bw * (ty >> 2);
    return ((block + page * 32 + asset_gs_block32(tx & 7, ty & 3)) * 256) & ASSET_GS_MEMORY_MASK;
}

static uint32_t tex_block8(uint32_t block, uint32_t bw, uint32_t tx, uint32_t ty)
{
    uint32_t page = (tx >> 3) + (bw >> 1) * (ty >> 2);
    return ((block + page * 32 + asset_gs_block32(tx & 7, ty & 3)) * 256) & ASSET_GS_MEMORY_MASK;
}

static uint32_t tex_block4(uint32_t block, uint32_t bw, uint32_t tx, uint32_t ty)
{
    uint32_t page = (tx >> 2) + (bw >> 1) * (ty >> 3);
    return ((block + page * 32 + asset_gs_block4(tx & 3, ty & 7)) * 256) & ASSET_GS_MEMORY_MASK;
}

#if TEX_HAVE_SSSE3

/* ---- shuffle tables ----
 *
 * An 8-bit block is four groups of four rows, each group 64 contiguous
 * bytes; a row of 16 takes its bytes from all four 16-byte chunks of its
 * group. A 4-bit block is the same with 128 nibbles a group: spread to
 * one nibble a byte, the group is eight vectors, and a half row of 16
 * nibbles takes from the four vectors (r & 1) + 2i. The arrangement
 * within a group depends on the group only through its parity. Lanes a
 * source does not supply are 0x80, which a shuffle turns into 0. */
struct TexShuffles {
    uint8_t byte8[2][4][4][16];      /* [group & 1][row in group][chunk][x] */
    uint8_t nibble4[2][4][2][4][16]; /* [group & 1][row in group][half][i][x] */
};

static TexShuffles tex_make_shuffles(void)
{
    TexShuffles t;
    memset(&t, 0x80, sizeof t);
    for (uint32_t v = 0; v < 2; v++) {
        for (uint32_t r = 0; r < 4; r++) {
            uint32_t y = 4 * v + r;
            for (uint32_t x = 0; x < 16; x++) {
                uint32_t e = asset_gs_byte8(x, y) - 64 * v;
                t.byte8[v][r][e >> 4][x] = (uint8_t)(e & 15);
            }
            for (uint32_t h = 0; h < 2; h++) {
                for (uint32_t x = 0; x < 16; x++) {
                    uint32_t f = asset_gs_nibble4(16 * h + x, y) - 128 * v;
                    uint32_t source = f >> 4;
                    if ((source & 1) == (r & 1))
                        t.nibble4[v][r][h][source >> 1][x] = (uint8_t)(f & 15);
                }
            }
        }
    }
    return t;
}

static const TexShuffles *tex_shuffles(void)
{
    static const TexShuffles tables = tex_make_shuffles();
    return &tables;
}

static inline __m128i tex_load(const uint8_t *p)
{
    return _mm_loadu_si128((const __m128i *)p);
}

static inline void tex_store(uint8_t *p, __m128i v)
{
    _mm_storeu_si128((__m128i *)p, v);
}

/* ---- blocks to tiles ----
 *
 * Each writes the block's rectangle into rows `stride` bytes apart. */

/* 8 rows of 8 words (32 bytes a row): a row pair (2r, 2r + 1) is the
 * 64 bytes at 64r, in 16-byte chunks of two texels of each row. */
__attribute__((target("ssse3"))) static void tex_tile32(const uint8_t *b, uint8_t *tile, uint32_t stride)
{
    for (int r = 0; r < 4; r++) {
        __m128i c0 = tex_load(b + 64 * r), c1 = tex_load(b + 64 * r + 16);
        __m128i c2 = tex_load(b + 64 * r + 32), c3 = tex_load(b + 64 * r + 48);
        uint8_t *even = tile + 2 * r * stride, *odd = even + stride;
        tex_store(even, _mm_unpacklo_epi64(c0, c1));
        tex_store(even + 16, _mm_unpacklo_epi64(c2, c3));
        tex_store(odd, _mm_unpackhi_epi64(c0, c1));
        tex_store(odd + 16, _mm_unpackhi_epi64(c2, c3));
    }
}

/* 16 rows of 16 palette indices. */
__attribute__((target("ssse3"))) static void tex_tile8(const uint8_t *b, uint8_t *tile, uint32_t stride,
                                                         const TexShuffles *t)
{
    for (int c = 0; c < 4; c++) {
        __m128i s0 = tex_load(b + 64 * c), s1 = tex_load(b + 64 * c + 16);
        __m128i s2 = tex_load(b + 64 * c + 32), s3 = tex_load(b + 64 * c + 48);
        for (int r = 0; r < 4; r++) {
            const uint8_t(*m)[16] = t->byte8[c & 1][r];
            __m128i a = _mm_or_si128(_mm_shuffle_epi8(s0, tex_load(m[0])), _mm_shuffle_epi8(s1, tex_load(m[1])));
            __m128i d = _mm_or_si128(_mm_shuffle_epi8(s2, tex_load(m[2])), _mm_shuffle_epi8(s3, tex_load(m[3])));
            tex_store(tile + (4 * c + r) * stride, _mm_or_si128(a, d));
        }
    }
}

/* 16 rows of 32 palette indices, one a byte. */
__attribute__((target("ssse3"))) static void tex_tile4(const uint8_t *b, uint8_t *tile, uint32_t stride,
                                                         const TexShuffles *t)
{
    const __m128i low = _mm_set1_epi8(0x0F);
    for (int c = 0; c < 4; c++) {
        __m128i n[8];
        for (int q = 0; q < 4; q++) {
            __m128i bytes = tex_load(b + 64 * c + 16 * q);
            __m128i lo = _mm_and_si128(bytes, low), hi = _mm_and_si128(_mm_srli_epi16(bytes, 4), low);
            n[2 * q] = _mm_unpacklo_epi8(lo, hi);
            n[2 * q + 1] = _mm_unpackhi_epi8(lo, hi);
        }
        for (int r = 0; r < 4; r++) {
            const __m128i *odd = n + (r & 1);
            for (int h = 0; h < 2; h++) {
                const uint8_t(*m)[16] = t->nibble4[c & 1][r][h];
                __m128i a = _mm_or_si128(_mm_shuffle_epi8(odd[0], tex_load(m[0])),
                                         _mm_shuffle_epi8(odd[2], tex_load(m[1])));
                __m128i d = _mm_or_si128(_mm_shuffle_epi8(odd[4], tex_load(m[2])),
                                         _mm_shuffle_epi8(odd[6], tex_load(m[3])));
                tex_store(tile + (4 * c + r) * stride + 16 * h, _mm_or_si128(a, d));
            }
        }
    }
}

/* ---- tile rows to texels ---- */

static inline uint8_t tex_convert_alpha(uint8_t a)
{
    return a >= 128 ? 255 : (uint8_t)(a * 2);
}

/* Doubling with saturation is the alpha conversion: 128 and above give
 * 255, below 128 twice the value. */
__attribute__((target("ssse3"))) static inline __m128i tex_convert_alpha4(__m128i texels)
{
    return _mm_adds_epu8(texels, _mm_and_si128(texels, _mm_set1_epi32((int)0xFF000000u)));
}

/* n texels of the 32-bit layout (format 0 or 1). */
__attribute__((target("ssse3"))) static void tex_row32(const uint8_t *src, uint32_t n, uint32_t format,
                                                         uint8_t *rgba, uint8_t *plane)
{
    const __m128i alpha_bytes = _mm_setr_epi8(3, 7, 11, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    uint32_t x = 0;
    for (; x + 4 <= n; x += 4) {
        __m128i v = tex_load(src + 4 * x);
        if (format == ASSET_TEX_FORMAT_24) {
            __m128i alpha = _mm_set1_epi32(plane ? (int)0xFF000000u : 0x80000000);
            tex_store(rgba + 4 * x, _mm_or_si128(_mm_and_si128(v, colour), alpha));
            if (plane)
                memset(plane + x, 128, 4);
        } else if (plane) {
            int a = _mm_cvtsi128_si32(_mm_shuffle_epi8(v, alpha_bytes));
            memcpy(plane + x, &a, 4);
            tex_store(rgba + 4 * x, tex_convert_alpha4(v));
        } else {
            tex_store(rgba + 4 * x, v);
        }
    }
    for (; x < n; x++) {
        uint8_t *o = rgba + 4 * x;
        memcpy(o, src + 4 * x, 4);
        if (format == ASSET_TEX_FORMAT_24) {
            o[3] = plane ? 255 : 128;
            if (plane)
                plane[x] = 128;
        } else if (plane) {
            plane[x] = o[3];
            o[3] = tex_convert_alpha(o[3]);
        }
    }
}

/* n indices through a 256-entry palette, one at a time. */
static void tex_row8_tail(const uint8_t *index, uint32_t n, const TexPalette *pal, uint8_t *rgba, uint8_t *plane)
{
    if (plane) {
        for (uint32_t x = 0; x < n; x++) {
            uint32_t k = index[x];
            memcpy(rgba + 4 * x, pal->converted[k], 4);
            plane[x] = pal->raw[k][3];
        }
    } else {
        for (uint32_t x = 0; x < n; x++)
            memcpy(rgba + 4 * x, pal->raw[index[x]], 4);
    }
}

/* Four entries, paired in general registers first: that takes fewer
 * vector shuffles than inserting them one by one. */
static inline __m128i tex_entries4(const TexPalette *pal, const uint8_t *k)
{
    uint32_t e[4];
    for (int i = 0; i < 4; i++)
        memcpy(&e[i], pal->raw[k[i]], 4);
    uint64_t lo = (uint64_t)e[0] | (uint64_t)e[1] << 32, hi = (uint64_t)e[2] | (uint64_t)e[3] << 32;
    return _mm_set_epi64x((long long)hi, (long long)lo);
}

/* n indices through a 256-entry palette. Sixteen entries are gathered
 * into registers and stored a whole vector at a time: stores of single
 * texels into memory that is not yet in the cache would stall. */
__attribute__((target("ssse3"))) static void tex_row8(const uint8_t *index, uint32_t n, const TexPalette *pal,
                                                        uint8_t *rgba, uint8_t *plane)
{
    uint32_t x = 0;
    for (; x + 16 <= n; x += 16) {
        __m128i v[4];
        for (int q = 0; q < 4; q++)
            v[q] = tex_entries4(pal, index + x + 4 * q);
        uint8_t *o = rgba + 4 * x;
        if (!plane) {
            for (int q = 0; q < 4; q++)
                tex_store(o + 16 * q, v[q]);
            continue;
        }
        for (int q = 0; q < 4; q++)
            tex_store(o + 16 * q, tex_convert_alpha4(v[q]));
        __m128i a01 = _mm_packs_epi32(_mm_srli_epi32(v[0], 24), _mm_srli_epi32(v[1], 24));
        __m128i a23 = _mm_packs_epi32(_mm_srli_epi32(v[2], 24), _mm_srli_epi32(v[3], 24));
        tex_store(plane + x, _mm_packus_epi16(a01, a23));
    }
    tex_row8_tail(index + x, n - x, pal, rgba + 4 * x, plane ? plane + x : NULL);
}

/* A 16-entry palette as four byte tables, one a channel. */
struct TexPalette16 {
    __m128i r, g, b, a, shown_a; /* shown_a: the alpha `rgba` gets */
};

__attribute__((target("ssse3"))) static TexPalette16 tex_palette16(const TexPalette *pal, int plane)
{
    uint8_t channel[4][16];
    for (int k = 0; k < 16; k++)
        for (int c = 0; c < 4; c++)
            channel[c][k] = pal->raw[k][c];
    TexPalette16 p;
    p.r = tex_load(channel[0]);
    p.g = tex_load(channel[1]);
    p.b = tex_load(channel[2]);
    p.a = tex_load(channel[3]);
    p.shown_a = plane ? _mm_adds_epu8(p.a, p.a) : p.a;
    return p;
}

/* n indices through a 16-entry palette, sixteen at a time. */
__attribute__((target("ssse3"))) static void tex_row4(const uint8_t *index, uint32_t n, const TexPalette16 *p,
                                                        const TexPalette *pal, uint8_t *rgba, uint8_t *plane)
{
    uint32_t x = 0;
    for (; x + 16 <= n; x += 16) {
        __m128i k = tex_load(index + x);
        __m128i r = _mm_shuffle_epi8(p->r, k), g = _mm_shuffle_epi8(p->g, k);
        __m128i b = _mm_shuffle_epi8(p->b, k), a = _mm_shuffle_epi8(p->shown_a, k);
        __m128i rg_lo = _mm_unpacklo_epi8(r, g), rg_hi = _mm_unpackhi_epi8(r, g);
        __m128i ba_lo = _mm_unpacklo_epi8(b, a), ba_hi = _mm_unpackhi_epi8(b, a);
        uint8_t *o = rgba + 4 * x;
        tex_store(o, _mm_unpacklo_epi16(rg_lo, ba_lo));
        tex_store(o + 16, _mm_unpackhi_epi16(rg_lo, ba_lo));
        tex_store(o + 32, _mm_unpacklo_epi16(rg_hi, ba_hi));
        tex_store(o + 48, _mm_unpackhi_epi16(rg_hi, ba_hi));
        if (plane)
            tex_store(plane + x, _mm_shuffle_epi8(p->a, k));
    }
    tex_row8_tail(index + x, n - x, pal, rgba + 4 * x, plane ? plane + x : NULL);
}

/* ---- levels ---- */

/* the widest strip: eight rows of 32-bit texels, one tile past the
 * widest texture (16 rows of 8- and 4-bit indices take less) */
#define TEX_STRIP_BYTES (8 * (ASSET_TEX_MAX_SIZE + 8) * 4)
static_assert(16 * (ASSET_TEX_MAX_SIZE + 32) <= TEX_STRIP_BYTES, "strips of indices fit");

__attribute__((target("ssse3"))) void tex_read_blocks(const uint8_t *memory, uint32_t format, uint32_t block,
                                                        uint32_t bw, uint32_t width, uint32_t height,
                                                        const TexPalette *pal, uint8_t *rgba, uint8_t *plane)
{
    const TexShuffles *t = tex_shuffles();
    uint32_t tile_w = 8, tile_h = 8, texel_bytes = 4;
    if (format == ASSET_TEX_FORMAT_8) {
        tile_w = tile_h = 16;
        texel_bytes = 1;
    } else if (format == ASSET_TEX_FORMAT_4) {
        tile_w = 32;
        tile_h = 16;
        texel_bytes = 1;
    }
    TexPalette16 p16;
    if (format == ASSET_TEX_FORMAT_4)
        p16 = tex_palette16(pal, plane != NULL);
    /* One row of tiles at a time goes into a strip, whose rows are then
     * turned into whole output rows: long, sequential stores. Textures
     * are at most 1,024 texels wide; tiles reach past a narrower width. */
    alignas(16) uint8_t strip[TEX_STRIP_BYTES];
    uint32_t tiles = (width + tile_w - 1) / tile_w;
    uint32_t stride = tiles * tile_w * texel_bytes;
    for (uint32_t ty = 0; ty * tile_h < height; ty++) {
        for (uint32_t tx = 0; tx < tiles; tx++) {
            uint8_t *tile = strip + tx * tile_w * texel_bytes;
            if (format == ASSET_TEX_FORMAT_8)
                tex_tile8(memory + tex_block8(block, bw, tx, ty), tile, stride, t);
            else if (format == ASSET_TEX_FORMAT_4)
                tex_tile4(memory + tex_block4(block, bw, tx, ty), tile, stride, t);
            else
                tex_tile32(memory + tex_block32(block, bw, tx, ty), tile, stride);
        }
        uint32_t rows = height - ty * tile_h < tile_h ? height - ty * tile_h : tile_h;
        for (uint32_t r = 0; r < rows; r++) {
            uint64_t at = (uint64_t)(ty * tile_h + r) * width;
            const uint8_t *src = strip + r * stride;
            uint8_t *pl = plane ? plane + at : NULL;
            if (format == ASSET_TEX_FORMAT_8)
                tex_row8(src, width, pal, rgba + at * 4, pl);
            else if (format == ASSET_TEX_FORMAT_4)
                tex_row4(src, width, &p16, pal, rgba + at * 4, pl);
            else
                tex_row32(src, width, format, rgba + at * 4, pl);
        }
    }
}

/* ---- writing 32-bit images ---- */

static void tex_put32(uint8_t *memory, const uint8_t *source, uint32_t block, uint32_t bw, uint32_t width,
                      uint32_t x, uint32_t y)
{
    memcpy(memory + asset_gs_address32(block, bw, x, y), source + ((uint64_t)y * width + x) * 4, 4);
}

/* A tile of 8 x 8 texels: each row pair goes into the block as four
 * 16-byte chunks of two texels of each row. Within one row of tiles no
 * two texels share an address (that would take widths past
 * TEX_BLOCK_WRITE_MAX_WIDTH), and each row of tiles is finished, its
 * ragged right edge included, before the next, so later rows still
 * overwrite earlier ones as they do texel by texel. */
__attribute__((target("ssse3"))) void tex_write32_blocks(uint8_t *memory, const uint8_t *source, uint32_t block,
                                                           uint32_t bw, uint32_t width, uint32_t height)
{
    uint32_t full_w = width / 8, full_h = height / 8;
    uint64_t stride = (uint64_t)width * 4;
    for (uint32_t ty = 0; ty < full_h; ty++) {
        for (uint32_t tx = 0; tx < full_w; tx++) {
            uint8_t *dst = memory + tex_block32(block, bw, tx, ty);
            const uint8_t *src = source + (uint64_t)ty * 8 * stride + (uint64_t)tx * 32;
            for (int r = 0; r < 4; r++) {
                const uint8_t *even = src + 2 * r * stride, *odd = even + stride;
                __m128i a0 = tex_load(even), a1 = tex_load(even + 16);
                __m128i b0 = tex_load(odd), b1 = tex_load(odd + 16);
                tex_store(dst + 64 * r, _mm_unpacklo_epi64(a0, b0));
                tex_store(dst + 64 * r + 16, _mm_unpackhi_epi64(a0, b0));
                tex_store(dst + 64 * r + 32, _mm_unpacklo_epi64(a1, b1));
                tex_store(dst + 64 * r + 48, _mm_unpackhi_epi64(a1, b1));
            }
        }
        for (uint32_t y = ty * 8; y < ty * 8 + 8; y++)
            for (uint32_t x = full_w * 8; x < width; x++)
                tex_put32(memory, source, block, bw, width, x, y);
    }
    for (uint32_t y = full_h * 8; y < height; y++)
        for (uint32_t x = 0; x < width; x++)
            tex_put32(memory, source, block, bw, width, x, y);
}

#else

void tex_read_blocks(const uint8_t *, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, const TexPalette *,
                     uint8_t *, uint8_t *)
{
}

void tex_write32_blocks(uint8_t *, const uint8_t *, uint32_t, uint32_t, uint32_t, uint32_t)
{
}

#endif
