/*
 * Checks the Tex1 decoder from the bottom up, first where a pixel lands in the emulated 4 MiB
 * graphics memory, then how images and palettes are written and read there, then whole sets. Set
 * tests build a file in memory with the fixture writer, decode it through DecodedSet, which frees
 * the result, and compare the texels with values worked out from the same formulas that filled the
 * source. Pixels carry alpha widened to 0..255, while the separate alpha plane keeps the stored
 * scale on which 128 is opaque; texel and convert_alpha bridge the two. Refusal tests start from a
 * set known to decode and spoil one thing at a time.
 */
#include "disc/asset/disc_asset.h"
#include "platform/host/host.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_tex1.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

/* The literal placement rows of the console's layouts. */
TEST(DiscTexturePlacement, LiteralRows)
{
    // Rows are block rows of a page, columns block columns. The bits of bx and by interleave: bx
    // adds 1, 4 and 16, by adds 2 and 8. Block (3, 2) is therefore 1 + 4 + 8 = 13.
    const uint32_t p_rows[4][8] = {{0, 1, 4, 5, 16, 17, 20, 21},
                                   {2, 3, 6, 7, 18, 19, 22, 23},
                                   {8, 9, 12, 13, 24, 25, 28, 29},
                                   {10, 11, 14, 15, 26, 27, 30, 31}};
    for (uint32_t by = 0; by < 4; by++)
        for (uint32_t bx = 0; bx < 8; bx++)
            EXPECT_EQ(asset_gs_block32(bx, by), p_rows[by][bx]) << bx << "," << by;

    // Here the page is 4 blocks wide and 8 high and the roles swap: by adds 1, 4 and 16, bx adds 2
    // and 8. Block (3, 5) is 2 + 8 + 1 + 16 = 27.
    const uint32_t r_rows[8][4] = {{0, 2, 8, 10},    {1, 3, 9, 11},    {4, 6, 12, 14},
                                   {5, 7, 13, 15},   {16, 18, 24, 26}, {17, 19, 25, 27},
                                   {20, 22, 28, 30}, {21, 23, 29, 31}};
    for (uint32_t by = 0; by < 8; by++)
        for (uint32_t bx = 0; bx < 4; bx++)
            EXPECT_EQ(asset_gs_block4(bx, by), r_rows[by][bx]) << bx << "," << by;

    // Word order inside one block. The third row is needed because it is the first to jump by 16
    // words; rows 0 and 1 share the first 16.
    const uint32_t q_rows[3][8] = {{0, 1, 4, 5, 8, 9, 12, 13},
                                   {2, 3, 6, 7, 10, 11, 14, 15},
                                   {16, 17, 20, 21, 24, 25, 28, 29}};
    for (uint32_t y = 0; y < 3; y++)
        for (uint32_t x = 0; x < 8; x++)
            EXPECT_EQ(asset_gs_word32(x, y), q_rows[y][x]) << x << "," << y;

    // Byte offsets inside a block. Neighbouring pixels are 4 bytes apart, so a run of pixels is
    // spread over different 32-bit words.
    const uint32_t e0[16] = {0, 4, 16, 20, 32, 36, 48, 52, 2, 6, 18, 22, 34, 38, 50, 54};
    // Row 2 swaps groups of four: pixels 0 to 3 sit one byte after row 0's pixels 4 to 7 (32
    // becomes 33), and pixels 4 to 7 one byte after its pixels 0 to 3. A placement without this
    // swap would still pass on row 0.
    const uint32_t e2[16] = {33, 37, 49, 53, 1, 5, 17, 21, 35, 39, 51, 55, 3, 7, 19, 23};
    for (uint32_t x = 0; x < 16; x++) {
        EXPECT_EQ(asset_gs_byte8(x, 0), e0[x]) << x;
        EXPECT_EQ(asset_gs_byte8(x, 2), e2[x]) << x;
    }
    // These count nibbles, not bytes: pixel 1 at nibble 8 is the low half of byte 4.
    const uint32_t f0[12] = {0, 8, 32, 40, 64, 72, 96, 104, 2, 10, 34, 42};
    // The same swap as in the 8-bit layout, in nibbles: pixel 0 of row 2 is at 65, next to row 0's
    // pixel 4 at 64.
    const uint32_t f2[8] = {65, 73, 97, 105, 1, 9, 33, 41};
    for (uint32_t x = 0; x < 12; x++)
        EXPECT_EQ(asset_gs_nibble4(x, 0), f0[x]) << x;
    for (uint32_t x = 0; x < 8; x++)
        EXPECT_EQ(asset_gs_nibble4(x, 2), f2[x]) << x;
}

/* Every byte of a block is used once: the in-block placements are
 * permutations, and the split addresses agree with the fixture's
 * independent placement over pages, rows of pages and the wrap at 4 MiB. */
TEST(DiscTexturePlacement, PermutationsAndAddresses)
{
    // One counter for each unit of a 256-byte block: 256 bytes, 512 nibbles or 64 words. The loops
    // below visit exactly as many pixels as there are counters.
    std::vector<int> seen8(256, 0), seen4(512, 0), seen32(64, 0);
    for (uint32_t y = 0; y < 16; y++)
        for (uint32_t x = 0; x < 16; x++)
            seen8[asset_gs_byte8(x, y)]++;
    for (uint32_t y = 0; y < 16; y++)
        for (uint32_t x = 0; x < 32; x++)
            seen4[asset_gs_nibble4(x, y)]++;
    for (uint32_t y = 0; y < 8; y++)
        for (uint32_t x = 0; x < 8; x++)
            seen32[asset_gs_word32(x, y)]++;
    // With equal numbers of pixels and counters, a count of 1 everywhere rules out both collisions
    // and gaps.
    for (int v : seen8) EXPECT_EQ(v, 1);
    for (int v : seen4) EXPECT_EQ(v, 1);
    for (int v : seen32) EXPECT_EQ(v, 1);

    // The memory has 4 MiB / 256 = 16384 blocks, so 16383 is the last one and 65535 lies beyond
    // the end, where the address has to wrap.
    const uint32_t blocks[] = {0, 37, 16383, 65535};
    // Buffer widths are in units of 64 pixels. Width 0 is included because files may carry it;
    // every row of pages then starts at the same place.
    const uint32_t widths[] = {0, 1, 2, 5, 63};
    // The steps 7 and 3 are odd, so over a range of 300 they reach varied positions inside blocks
    // while crossing page borders on both axes.
    for (uint32_t b : blocks)
        for (uint32_t w : widths)
            for (uint32_t y = 0; y < 300; y += 7)
                for (uint32_t x = 0; x < 300; x += 3) {
                    ASSERT_EQ(asset_gs_address32(b, w, x, y), fixture_gs_address32(b, w, x, y));
                    ASSERT_EQ(asset_gs_address8(b, w, x, y), fixture_gs_address8(b, w, x, y));
                    ASSERT_EQ(asset_gs_address4(b, w, x, y), fixture_gs_nibble4(b, w, x, y));
                }
    /* one page to the right is 32 blocks on */
    EXPECT_EQ(asset_gs_address32(0, 2, 64, 0), 32u * 256);
    // An 8-bit page is 128 pixels wide, twice a 32-bit one, so x = 128 is the first pixel of the
    // second page.
    EXPECT_EQ(asset_gs_address8(0, 4, 128, 0), 32u * 256);
    EXPECT_EQ(asset_gs_address32(0, 2, 0, 32), 64u * 256);
}

static std::vector<uint8_t> memory4m() { return std::vector<uint8_t>(ASSET_GS_MEMORY_SIZE, 0); }

TEST(DiscTextureMemory, WritesWrapAndRefuse)
{
    std::vector<uint8_t> mem = memory4m();
    /* 16 x 8 at the last block: the second 8 x 8 block wraps to block 0 */
    std::vector<uint8_t> src(16 * 8 * 4);
    // The factor 7 is odd, so any 256 neighbouring bytes differ. Pixel (0, 0) starts with 1 and
    // pixel (8, 0) with 225, which keeps a misplaced pixel apart from the right one and from
    // zeroed memory.
    for (size_t i = 0; i < src.size(); i++)
        src[i] = uint8_t(i * 7 + 1);
    // The arguments after the size are block, buffer width, format, width and height. The return
    // value is 1 when the image was written and 0 when it was refused.
    ASSERT_EQ(asset_write_graphics_memory(mem.data(), src.data(), src.size(), 16383, 1, 0, 16, 8), 1);
    // The source is in plain row order, so pixel (8, 0) is at byte 8 x 4 = 32 there, though it
    // opens a new block in memory.
    EXPECT_EQ(memcmp(&mem[0], &src[8 * 4], 4), 0);                    /* pixel (8, 0) */
    EXPECT_EQ(memcmp(&mem[ASSET_GS_MEMORY_SIZE - 256], &src[0], 4), 0); /* pixel (0, 0) */

    // 16 x 8 pixels need 512 bytes; one byte less is refused.
    EXPECT_EQ(asset_write_graphics_memory(mem.data(), src.data(), src.size() - 1, 0, 1, 0, 16, 8), 0);
    // Formats 1, 2 and 7 are refused although the source holds more than enough bytes, so it is
    // the format that decides.
    EXPECT_EQ(asset_write_graphics_memory(mem.data(), src.data(), src.size(), 0, 1, 1, 4, 4), 0);
    EXPECT_EQ(asset_write_graphics_memory(mem.data(), src.data(), src.size(), 0, 1, 2, 8, 2), 0);
    EXPECT_EQ(asset_write_graphics_memory(mem.data(), src.data(), src.size(), 0, 1, 7, 4, 4), 0);
    // 4 x 4 pixels of 4 bits take 8 bytes, which is the exact limit: 8 passes and 7 fails.
    EXPECT_EQ(asset_write_graphics_memory(mem.data(), src.data(), 8, 0, 2, 20, 4, 4), 1);
    EXPECT_EQ(asset_write_graphics_memory(mem.data(), src.data(), 7, 0, 2, 20, 4, 4), 0);

    /* a 4-bit store replaces only its own nibble */
    std::vector<uint8_t> mem2 = memory4m();
    // A filler with two different non-zero nibbles shows which half of a byte a store changed.
    std::fill(mem2.begin(), mem2.end(), 0xAB);
    uint8_t one = 0x05;
    ASSERT_EQ(asset_write_graphics_memory(mem2.data(), &one, 1, 0, 2, 20, 1, 1), 1);
    // The first pixel goes to the low nibble, so B becomes 5 and A stays.
    EXPECT_EQ(mem2[0], 0xA5);
    /* a 1 x 1 4-bit image needs no byte (half of one pixel rounds down) */
    ASSERT_EQ(asset_write_graphics_memory(mem2.data(), nullptr, 0, 1, 2, 20, 1, 1), 1);
    // The pixel is still stored, as zero, rather than skipped: 0xAB becomes 0xA0. A null source is
    // accepted here because its size is 0.
    EXPECT_EQ(mem2[256], 0xA0);
}

// Writes a 256-entry palette as a 16 x 16 image and reads it back by entry number, so the order in
// which the fixture stores entries and the order in which the decoder looks them up must match.
TEST(DiscTextureMemory, PaletteEntryOrderAndAlpha)
{
    std::vector<uint8_t> mem = memory4m();
    std::vector<uint32_t> entries(256);
    // Entries are packed with red in the top byte and alpha in the lowest. Red and alpha both
    // equal the entry number, so a wrong lookup names the entry it hit.
    for (uint32_t i = 0; i < 256; i++)
        entries[i] = (i << 24) | ((255 - i) << 16) | (i / 2) << 8 | (i & 0xFF);
    FixtureTex1Image pal = fixture_tex1_palette32(entries, 300);
    ASSERT_EQ(asset_write_graphics_memory(mem.data(), pal.data.data(), pal.data.size(), 300, 1, 0, 16, 16), 1);
    for (uint32_t i = 0; i < 256; i++) {
        uint8_t rgba[4], raw = 0;
        // The last argument receives alpha as stored; the fourth byte of rgba receives it widened.
        asset_read_palette_entry(mem.data(), 300, i, rgba, &raw);
        ASSERT_EQ(rgba[0], i);
        ASSERT_EQ(rgba[1], 255 - i);
        ASSERT_EQ(rgba[2], i / 2);
        ASSERT_EQ(raw, i);
        // Doubling would overflow a byte from 128 on, so those values saturate: 127 gives 254, 128
        // and above give 255.
        ASSERT_EQ(rgba[3], i >= 128 ? 255 : i * 2);
    }
    /* the index is kept to 8 bits */
    uint8_t a[4], b[4];
    // 0x105 is 261, which wraps to entry 5. The raw alpha pointer may be null when the caller does
    // not want it.
    asset_read_palette_entry(mem.data(), 300, 0x105, a, nullptr);
    asset_read_palette_entry(mem.data(), 300, 0x05, b, nullptr);
    EXPECT_EQ(memcmp(a, b, 4), 0);
}

/* ---- whole sets ---- */

struct DecodedSet {
    AssetTexture *t = nullptr;
    // The number of textures, or -1 after a refusal. The destructor passes it on either way, so
    // asset_free_textures has to accept a null pointer with -1.
    int n = -1;
    explicit DecodedSet(const std::vector<uint8_t> &file) { n = asset_decode_tex1(file.data(), file.size(), &t); }
    ~DecodedSet() { asset_free_textures(t, n); }
};

// Packs a texel as red, green, blue, alpha from the top byte down, the order of the 32-bit palette
// entries in these tests. The row stride is used_width, not width; the two differ when a region
// clamp trims the texture.
static uint32_t texel(const AssetTexture &t, uint32_t x, uint32_t y)
{
    const uint8_t *p = t.pixels + (size_t(y) * t.used_width + x) * 4;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Gives the colour expected in pixels for a stored one: the colour bytes stay, and alpha 64
// becomes 128, 127 becomes 254 and anything from 128 up becomes 255.
static uint32_t convert_alpha(uint32_t rgba)
{
    uint32_t a = rgba & 0xFF;
    return (rgba & ~0xFFu) | (a >= 128 ? 255 : a * 2);
}

/* An 8-bit 128 x 128 texture uploaded the way the game does it: placed
 * under the 8-bit layout, sent as a 32-bit image of the same memory. */
TEST(DiscTextureSet, EightBitThroughThirtyTwoBitUpload)
{
    FixtureGsMemory gs;
    // Width 2 is 128 pixels, one 8-bit page across. The texture is two pages high, 64 blocks from
    // block 64, which leaves the palette at block 8 untouched.
    const uint32_t base = 64, bw = 2;
    for (uint32_t y = 0; y < 128; y++)
        for (uint32_t x = 0; x < 128; x++)
            gs.put8(base, bw, x, y, uint8_t((x * 3 + y * 5) & 0xFF));
    // The same 16384 bytes seen as 32-bit pixels are 64 x 64. The width is halved because a 32-bit
    // page is 64 pixels wide; with that, both views walk the same pages in the same order.
    FixtureTex1Image upload = gs.read32(base, bw / 2, 64, 64);

    std::vector<uint32_t> entries(256);
    // Alpha runs from 0 to 129, so entries fall on both sides of the 128 limit in convert_alpha.
    for (uint32_t i = 0; i < 256; i++)
        entries[i] = (i << 24) | ((i ^ 0x5A) << 16) | ((i * 3) & 0xFF) << 8 | (i % 130);
    FixtureTex1Image pal = fixture_tex1_palette32(entries, 8);

    FixtureTex1Texture tex;
    FixtureTex0 f;
    f.block = base;
    f.buffer_width = bw;
    // Format 19 is 8-bit indexed, and the two log2 fields give 2^7 = 128 texels a side.
    f.format = 19;
    f.log2_width = 7;
    f.log2_height = 7;
    f.palette_block = 8;
    f.color_component = 1;
    f.function = 2;
    tex.tex0 = fixture_tex0(f);
    // The arguments are mip count, magnification filter and minification filter; the checks below
    // expect them back unchanged.
    tex.filter = fixture_tex_filter(0, 1, 5);
    DecodedSet set(fixture_tex1_write({pal, upload}, {tex}));
    ASSERT_EQ(set.n, 1);
    const AssetTexture &t = set.t[0];
    EXPECT_EQ(t.width, 128u);
    EXPECT_EQ(t.used_width, 128u);
    EXPECT_EQ(t.color_component, 1);
    EXPECT_EQ(t.texture_function, 2);
    EXPECT_EQ(t.mag_filter, 1);
    EXPECT_EQ(t.min_filter, 5);
    EXPECT_EQ(t.mip_count, 0);
    EXPECT_EQ(t.mips[0], nullptr);
    for (uint32_t y = 0; y < 128; y++)
        for (uint32_t x = 0; x < 128; x++) {
            // The index written by put8 must come back through the other layout. At (10, 4) it is
            // 30 + 20 = 50, whose entry has alpha 50: the alpha plane holds 50, the pixel 100.
            uint32_t k = (x * 3 + y * 5) & 0xFF;
            ASSERT_EQ(texel(t, x, y), convert_alpha(entries[k])) << x << "," << y;
            ASSERT_EQ(t.alpha[y * 128 + x], entries[k] & 0xFF);
        }
}

/* A 4-bit texture uploaded as its own 4-bit image, read with a 16-bit
 * palette, with a 32-bit one, and with a 32-bit one at an entry offset
 * that wraps modulo 256. */
TEST(DiscTextureSet, FourBitPalettes)
{
    const uint32_t base = 0, bw = 2;
    FixtureTex1Image img;
    img.format = 20;
    img.block = base;
    img.buffer_width = bw;
    img.width = 64;
    img.height = 32;
    // The bytes must start at zero, which resize gives, because the loop below ORs two nibbles
    // into each.
    img.data.resize(64 * 32 / 2);
    for (uint32_t n = 0; n < 64 * 32; n++) {
        // The n / 64 term moves the pattern by one on each row. Without it all rows would be
        // equal, as 64 x 7 is a multiple of 16, and a swapped row would go unseen.
        uint32_t v = (n * 7 + n / 64) & 15;
        // The even pixel is the low nibble: pixels 0 and 1 have values 0 and 7, so the first byte
        // is 0x70.
        img.data[n / 2] |= uint8_t(n & 1 ? v << 4 : v);
    }
    // Must stay in step with the formula in the fill loop above.
    auto index_at = [](uint32_t x, uint32_t y) { uint32_t n = y * 64 + x; return (n * 7 + n / 64) & 15; };

    std::vector<uint16_t> pal16(16);
    // Five bits each of red, green and blue from the bottom up, with the top bit as alpha, set for
    // odd entries only. Blue stops at 30, so it does not spill into that bit.
    for (uint32_t k = 0; k < 16; k++)
        pal16[k] = uint16_t(k | (31 - k) << 5 | (k * 2) << 10 | (k & 1 ? 0x8000 : 0));
    std::vector<uint32_t> pal32(256);
    // Red is the entry number, which tells the entries at offset 0 from those at offset 16.
    for (uint32_t i = 0; i < 256; i++)
        pal32[i] = (i << 24) | 0x00110000u | (0xFF - i) << 8 | 0x40;

    // One description is changed step by step, and each texture takes the packed word as it stands
    // at that moment, so the order of these lines matters.
    FixtureTex0 f;
    f.block = base;
    f.buffer_width = bw;
    f.format = 20;
    f.log2_width = 6;
    f.log2_height = 5;
    f.palette_block = 900;
    f.palette_format = 2;
    FixtureTex1Texture t16, t32, t32off;
    t16.tex0 = fixture_tex0(f);
    f.palette_block = 1000;
    f.palette_format = 0;
    t32.tex0 = fixture_tex0(f);
    // The offset counts groups of 16 entries: 17 x 16 = 272, which wraps to entry 16.
    f.palette_offset = 17;
    t32off.tex0 = fixture_tex0(f);

    DecodedSet set(fixture_tex1_write({img, fixture_tex1_palette16(pal16, 900), fixture_tex1_palette32(pal32, 1000)},
                                      {t16, t32, t32off}));
    ASSERT_EQ(set.n, 3);
    for (uint32_t y = 0; y < 32; y++)
        for (uint32_t x = 0; x < 64; x++) {
            uint32_t k = index_at(x, y);
            uint32_t c = pal16[k];
            // Repeats the top bits in the low ones so that full scale stays full scale: 31 gives
            // 248 + 7 = 255, and 1 gives 8.
            auto widen = [](uint32_t v) { return (v << 3) | (v >> 2); };
            uint32_t want16 = widen(c & 31) << 24 | widen((c >> 5) & 31) << 16 | widen((c >> 10) & 31) << 8 |
                              (c & 0x8000 ? 255 : 0);
            ASSERT_EQ(texel(set.t[0], x, y), want16);
            // One alpha bit becomes 128 or 0 in the alpha plane, the stored scale's opaque and
            // clear, against 255 or 0 in the pixel.
            ASSERT_EQ(set.t[0].alpha[y * 64 + x], c & 0x8000 ? 128 : 0);
            ASSERT_EQ(texel(set.t[1], x, y), convert_alpha(pal32[k]));
            ASSERT_EQ(texel(set.t[2], x, y), convert_alpha(pal32[16 + k])); /* 17 x 16 mod 256 */
            ASSERT_EQ(set.t[2].alpha[y * 64 + x], 0x40);
        }
}

// The bytes are a running pattern, not one colour; the seed makes images differ, so a read from
// the wrong one shows up.
static FixtureTex1Image solid32(uint32_t block, uint32_t bw, uint32_t w, uint32_t h, uint32_t seed)
{
    FixtureTex1Image img;
    img.block = block;
    img.buffer_width = bw;
    img.width = w;
    img.height = h;
    img.data.resize(size_t(w) * h * 4);
    for (size_t i = 0; i < img.data.size(); i++)
        img.data[i] = uint8_t(i * 13 + seed);
    return img;
}

// lw and lh are base-2 logarithms: 5 means 32 texels.
static FixtureTex1Texture tex32(uint32_t block, uint32_t bw, uint32_t lw, uint32_t lh, uint32_t format = 0)
{
    FixtureTex0 f;
    f.block = block;
    f.buffer_width = bw;
    f.format = format;
    f.log2_width = lw;
    f.log2_height = lh;
    FixtureTex1Texture t;
    t.tex0 = fixture_tex0(f);
    return t;
}

TEST(DiscTextureSet, DirectColourAlphaAndMips)
{
    /* 32 x 32 base at block 0, mips 16 x 16 at 100 and 8 x 8 at 200 */
    FixtureTex1Image base = solid32(0, 1, 32, 32, 1);
    // The first four alphas cover opaque, half, above opaque, and the last value that is still
    // doubled.
    for (uint32_t i = 0; i < 4; i++)
        base.data[i * 4 + 3] = uint8_t(i == 0 ? 128 : i == 1 ? 64 : i == 2 ? 200 : 127);
    FixtureTex1Image m1 = solid32(100, 1, 16, 16, 2), m2 = solid32(200, 1, 8, 8, 3);
    FixtureTex1Texture t = tex32(0, 1, 5, 5);
    // Each level is a block and a buffer width.
    const uint32_t levels[2][2] = {{100, 1}, {200, 1}};
    t.filter = fixture_tex_filter(2, 0, 0);
    t.mip1 = fixture_tex_mip_word(levels, 2);
    // The same memory described as 24-bit, so any difference from the first texture comes from the
    // format alone.
    FixtureTex1Texture t24 = tex32(0, 1, 5, 5, 1);
    t24.filter = t.filter;
    t24.mip1 = t.mip1;
    DecodedSet set(fixture_tex1_write({base, m1, m2}, {t, t24}));
    ASSERT_EQ(set.n, 2);
    const AssetTexture &a = set.t[0];
    EXPECT_EQ(a.pixels[3], 255); /* 128 -> 255 */
    EXPECT_EQ(a.pixels[7], 128); /* 64 -> 128 */
    EXPECT_EQ(a.pixels[11], 255);
    EXPECT_EQ(a.pixels[15], 254);
    EXPECT_EQ(a.alpha[1], 64);
    // Three bytes only, because the fourth has been widened.
    EXPECT_EQ(memcmp(a.pixels, base.data.data(), 3), 0);
    ASSERT_EQ(a.mip_count, 2);
    ASSERT_NE(a.mips[1], nullptr);
    EXPECT_EQ(a.mips[2], nullptr);
    EXPECT_EQ(memcmp(a.mips[0], m1.data.data(), m1.data.size()), 0); /* raw, unchanged */
    EXPECT_EQ(memcmp(a.mips[1], m2.data.data(), m2.data.size()), 0);

    const AssetTexture &b = set.t[1];
    // A 24-bit texture ignores the stored fourth byte and is opaque everywhere: 255 in pixels, 128
    // in the alpha plane.
    for (uint32_t i = 0; i < 32 * 32; i++) {
        ASSERT_EQ(b.pixels[i * 4 + 3], 255);
        ASSERT_EQ(b.alpha[i], 128);
        ASSERT_EQ(memcmp(b.pixels + i * 4, base.data.data() + i * 4, 3), 0);
    }
    // Mips keep the stored alpha scale, so opaque is 128 here and not 255 as in the base level.
    for (uint32_t i = 0; i < 16 * 16; i++)
        ASSERT_EQ(b.mips[0][i * 4 + 3], 128);
}

TEST(DiscTextureSet, RegionClamp)
{
    FixtureTex1Image img = solid32(0, 2, 128, 64, 9);
    // The used size shrinks to max + 1 only when both axes use mode 2, and it never exceeds the
    // full size: a maximum of 1000 still gives 128 x 64.
    struct Case {
        uint32_t wrap_u, wrap_v, max_u, max_v, want_w, want_h;
    } cases[] = {
        {2, 2, 99, 40, 100, 41},
        {2, 0, 99, 40, 128, 64},
        {0, 2, 99, 40, 128, 64},
        {2, 2, 1000, 1000, 128, 64},
    };
    for (const Case &c : cases) {
        FixtureTex1Texture t = tex32(0, 2, 7, 6);
        t.clamp = fixture_tex_clamp(c.wrap_u, c.wrap_v, 3, c.max_u, 4, c.max_v);
        DecodedSet set(fixture_tex1_write({img}, {t}));
        ASSERT_EQ(set.n, 1);
        EXPECT_EQ(set.t[0].used_width, c.want_w);
        EXPECT_EQ(set.t[0].used_height, c.want_h);
        EXPECT_EQ(set.t[0].width, 128u);
        // The minimum is reported but does not move the origin: with 3 to 99 the used width is
        // 100, not 97.
        EXPECT_EQ(set.t[0].region_min_u, 3);
        EXPECT_EQ(set.t[0].region_max_u, c.max_u);
        EXPECT_EQ(set.t[0].region_min_v, 4);
        EXPECT_EQ(set.t[0].wrap_u, c.wrap_u);
        /* rows are tightly packed at the used width */
        uint32_t y = c.want_h - 1, x = c.want_w - 1;
        // The last used texel is the most sensitive to a wrong stride. For 100 x 41 it is texel 40
        // x 100 + 99 = 4099 in the output but 40 x 128 + 99 = 5219 in the source.
        EXPECT_EQ(memcmp(set.t[0].pixels + (size_t(y) * c.want_w + x) * 4, img.data.data() + (size_t(y) * 128 + x) * 4, 3), 0);
    }
}

TEST(DiscTextureSet, RefusedSets)
{
    FixtureTex1Image img = solid32(0, 1, 16, 16, 0);
    FixtureTex1Texture good = tex32(0, 1, 4, 4);
    std::vector<uint8_t> ok = fixture_tex1_write({img}, {good});
    {
        // The unspoiled file has to decode, otherwise the refusals below would prove nothing.
        DecodedSet set(ok);
        EXPECT_EQ(set.n, 1);
    }
    auto refuse = [](const std::vector<uint8_t> &file, const char *why) {
        // Starts as a non-null dummy that is never dereferenced, so finding null afterwards shows
        // that the decoder cleared it.
        AssetTexture *t = reinterpret_cast<AssetTexture *>(1);
        EXPECT_EQ(asset_decode_tex1(file.data(), file.size(), &t), -1) << why;
        EXPECT_EQ(t, nullptr) << why;
    };
    std::vector<uint8_t> f = ok;
    f[0] = 'X';
    refuse(f, "magic");
    refuse(std::vector<uint8_t>(ok.begin(), ok.begin() + 47), "short header");
    refuse(std::vector<uint8_t>(ok.begin(), ok.end() - 1), "short image");
    f = ok;
    f[20] = 0;
    refuse(f, "no textures");
    f = ok;
    // Leaves 39 bytes from the table's start to the end of the file.
    plat_write_u32le(&f[24], uint32_t(f.size() - 39));
    refuse(f, "texture table past the end");
    f = ok;
    plat_write_u32le(&f[28], uint32_t(f.size() - 11));
    refuse(f, "image table past the end");

    FixtureTex1Image other = img;
    other.format = 1;
    refuse(fixture_tex1_write({other}, {good}), "image format 1");
    // Format 2 is allowed for an image only when it serves as a palette; this 16 x 16 one does
    // not.
    other.format = 2;
    refuse(fixture_tex1_write({other}, {good}), "16-bit image that is no palette");
    other.format = 9;
    refuse(fixture_tex1_write({other}, {good}), "unknown image format");
    FixtureTex1Image far = img;
    // Tells the writer to store the given offset instead of the real one.
    far.custom_offset = true;
    far.offset = 0x7FFFFFFF;
    refuse(fixture_tex1_write({far}, {good}), "image offset past the end");

    refuse(fixture_tex1_write({img}, {tex32(0, 1, 11, 4)}), "2048 wide");
    refuse(fixture_tex1_write({img}, {tex32(0, 1, 4, 4, 2)}), "16-bit texture");
    FixtureTex1Texture mips = good;
    // Six mips are the most a set may ask for.
    mips.filter = fixture_tex_filter(7, 0, 0);
    refuse(fixture_tex1_write({img}, {mips}), "seven mips");

    /* 16-bit palettes: only for 4-bit textures, offset 0, mode 0, and present */
    FixtureTex1Image pal = fixture_tex1_palette16(std::vector<uint16_t>(16, 0x8000), 500);
    // From here one field changes at a time and is put back before the next case. The word must be
    // packed again after each change, since p4 holds the packed form.
    FixtureTex0 t0;
    t0.format = 20;
    t0.buffer_width = 2;
    t0.log2_width = 4;
    t0.log2_height = 4;
    t0.palette_block = 500;
    t0.palette_format = 2;
    FixtureTex1Texture p4;
    p4.tex0 = fixture_tex0(t0);
    {
        DecodedSet set(fixture_tex1_write({img, pal}, {p4}));
        EXPECT_EQ(set.n, 1);
    }
    t0.palette_offset = 1;
    p4.tex0 = fixture_tex0(t0);
    refuse(fixture_tex1_write({img, pal}, {p4}), "16-bit palette with an entry offset");
    t0.palette_offset = 0;
    t0.palette_mode = 1;
    p4.tex0 = fixture_tex0(t0);
    refuse(fixture_tex1_write({img, pal}, {p4}), "16-bit palette in storage mode 1");
    t0.palette_mode = 0;
    t0.palette_block = 501;
    p4.tex0 = fixture_tex0(t0);
    refuse(fixture_tex1_write({img, pal}, {p4}), "no 16-bit palette at that block");
    t0.palette_block = 500;
    t0.format = 19;
    p4.tex0 = fixture_tex0(t0);
    refuse(fixture_tex1_write({img, pal}, {p4}), "16-bit palette on an 8-bit texture");
    t0.format = 20;
    t0.palette_format = 1;
    p4.tex0 = fixture_tex0(t0);
    refuse(fixture_tex1_write({img, pal}, {p4}), "palette format 1");
    /* a second, failing texture frees the first (checked by the sanitizer) */
    refuse(fixture_tex1_write({img}, {good, tex32(0, 1, 12, 1)}), "second texture fails");
}

/* The last matching 16-bit palette wins; one whose 32 bytes do not fit is
 * not a palette (and, being format 2, fails the set). */
TEST(DiscTextureSet, LastSixteenBitPaletteWins)
{
    FixtureTex1Image idx;
    idx.format = 20;
    idx.buffer_width = 2;
    idx.width = 16;
    idx.height = 16;
    // Only palette entry 0 is ever read, so the colour of any texel tells which palette was used.
    idx.data.assign(128, 0x00); /* every texel index 0 */
    // Entry 0x801F is opaque red, and 0x83E0 below is opaque green; both palettes claim block 500.
    FixtureTex1Image first = fixture_tex1_palette16(std::vector<uint16_t>(16, 0x801F), 500);
    FixtureTex1Image second = fixture_tex1_palette16(std::vector<uint16_t>(16, 0x83E0), 500);
    FixtureTex0 t0;
    t0.format = 20;
    t0.buffer_width = 2;
    t0.log2_width = 4;
    t0.log2_height = 4;
    t0.palette_block = 500;
    t0.palette_format = 2;
    FixtureTex1Texture t;
    t.tex0 = fixture_tex0(t0);
    DecodedSet set(fixture_tex1_write({idx, first, second}, {t}));
    ASSERT_EQ(set.n, 1);
    // Green at full scale with alpha 255, so the second palette was taken.
    EXPECT_EQ(texel(set.t[0], 5, 5), 0x00FF00FFu);

    std::vector<uint8_t> file = fixture_tex1_write({idx, first}, {t});
    file.resize(file.size() - 1); /* the palette is the last image: now 31 bytes */
    AssetTexture *out = nullptr;
    EXPECT_EQ(asset_decode_tex1(file.data(), file.size(), &out), -1);
}
