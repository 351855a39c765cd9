/* The Tex1 decoder's whole-block paths against its texel-at-a-time
 * reference: the same memory after every write, the same textures from
 * every layout, depth and palette form, odd sizes, regions and mips, and
 * an emulated memory that reads as zero at the start of every decode even
 * though each thread keeps it between decodes. */
#include "disc/asset/disc_asset.h"
#include "tools/fixture/fixture_tex1.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// A linear congruential generator with fixed seeds, so each run builds the same files and a
// failure can be repeated. It returns the upper 31 bits of the state, since the low bits of such a
// generator repeat after short cycles.
struct Rng {
    uint64_t state;
    uint32_t next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(state >> 33);
    }
    // Returns 0 to n - 1, and 0 for n = 0 instead of dividing by zero.
    uint32_t below(uint32_t n) { return n ? next() % n : 0; }
    std::vector<uint8_t> bytes(size_t n)
    {
        std::vector<uint8_t> v(n);
        for (uint8_t &b : v)
            b = uint8_t(next() >> 7);
        return v;
    }
};

/* The block paths in use for the rest of a test, back to the default at
 * its end. */
struct BlockLevel {
    // Stores the level that is really in use, which can be lower than the one asked for.
    explicit BlockLevel(int level) { in_use = asset_tex1_use_blocks(level); }
    // Goes back to 1, not to the level before, so an inner BlockLevel also ends the choice of an
    // outer one.
    ~BlockLevel() { asset_tex1_use_blocks(1); }
    int in_use;
};

// Asks for the block paths and looks at what was granted. Without them both sides of a comparison
// would run the same reference code, so the comparing tests skip.
bool block_paths_exist()
{
    BlockLevel probe(1);
    return probe.in_use == 1;
}

struct Decoded {
    int n = -1;
    AssetTexture *t = nullptr;
    Decoded(const std::vector<uint8_t> &file, int level)
    {
        // Lives until the constructor ends, so the level covers this one decode and two Decoded
        // objects can use different levels side by side.
        BlockLevel use(level);
        n = asset_decode_tex1(file.data(), file.size(), &t);
    }
    ~Decoded() { asset_free_textures(t, n); }
};

std::string compare_textures(const AssetTexture &a, const AssetTexture &b)
{
    // Must come first: the lengths below are taken from a alone, and memcmp would read past the
    // end of b if b were smaller.
    if (a.used_width != b.used_width || a.used_height != b.used_height || a.width != b.width ||
        a.height != b.height || a.mip_count != b.mip_count)
        return "sizes or mip counts differ";
    size_t texels = size_t(a.used_width) * a.used_height;
    if (memcmp(a.pixels, b.pixels, texels * 4) != 0)
        return "pixels differ";
    if (memcmp(a.alpha, b.alpha, texels) != 0)
        return "alpha planes differ";
    for (int l = 1; l <= a.mip_count; l++) {
        // Mips are sized from the full width, not the used one, and no side drops below 1: level 6
        // of a 512 x 32 texture is 8 x 1.
        uint32_t w = a.width >> l ? a.width >> l : 1, h = a.height >> l ? a.height >> l : 1;
        if (memcmp(a.mips[l - 1], b.mips[l - 1], size_t(w) * h * 4) != 0)
            return "mip level " + std::to_string(l) + " differs";
    }
    // An empty string means equal; otherwise the text names the first difference and shows up in
    // the failure message.
    return "";
}

void expect_same_decodes(const std::vector<uint8_t> &file, const std::string &what)
{
    Decoded plain(file, 0), blocks(file, 1);
    ASSERT_EQ(plain.n, blocks.n) << what;
    // Two refusals would also agree, so a case that does not decode counts as a failure.
    ASSERT_GE(plain.n, 1) << what << ": the case must decode";
    for (int i = 0; i < plain.n; i++)
        EXPECT_EQ(compare_textures(plain.t[i], blocks.t[i]), "") << what << ", texture " << i;
}

/* A texture of the table's kind over memory filled with random images:
 * one large 32-bit upload over its pixels, smaller ones of every image
 * format at odd sizes and unaligned blocks, its palette and mips. */
struct TextureCase {
    const char *name;
    uint32_t format;         /* 0, 1, 19, 20 */
    uint32_t palette_format; /* 0 or 2 (indexed formats) */
    uint32_t palette_offset; /* in 16 entries */
    uint32_t log2_w, log2_h;
    // The block counts 256-byte units and bw units of 64 pixels.
    uint32_t block, bw;
    // region_u switches the clamp on for both axes; region_v is not looked at when region_u is 0.
    uint32_t region_u, region_v; /* region clamp to these sizes when not 0 */
    uint32_t mips;
};

// Draws from the caller's generator, so adding or moving a case changes the random data of the
// ones after it.
std::vector<uint8_t> case_file(const TextureCase &c, Rng &rng)
{
    std::vector<FixtureTex1Image> images;
    FixtureTex1Image big;
    big.format = 0;
    big.block = c.block;
    // A texture may have buffer width 0, but the upload's width is derived from this value and
    // would then be empty, hence at least 1.
    big.buffer_width = c.bw ? c.bw : 1;
    big.width = 64 * big.buffer_width;
    big.height = 96 + rng.below(64);
    big.data = rng.bytes(size_t(big.width) * big.height * 4);
    images.push_back(big);
    for (int k = 0; k < 3; k++) {
        FixtureTex1Image odd;
        const uint32_t formats[3] = {0, 19, 20};
        odd.format = formats[k];
        // The start stays inside the 16384 blocks, while the image itself may run past the end and
        // wrap.
        odd.block = (c.block + rng.below(200)) % 16384;
        odd.buffer_width = rng.below(4);
        odd.width = 1 + rng.below(70);
        odd.height = 1 + rng.below(40);
        size_t texels = size_t(odd.width) * odd.height;
        // An odd number of 4-bit pixels is rounded up to a whole byte: 37 x 13 = 481 pixels take
        // 241 bytes.
        odd.data = rng.bytes(odd.format == 0 ? texels * 4 : odd.format == 19 ? texels : (texels + 1) / 2);
        images.push_back(odd);
    }
    // The palette is added after the random images, so none of them can overwrite it.
    const uint32_t palette_block = 9000;
    if (c.format == 19 || c.format == 20) {
        if (c.palette_format == 2) {
            std::vector<uint16_t> entries(16);
            for (uint16_t &e : entries)
                e = uint16_t(rng.next());
            images.push_back(fixture_tex1_palette16(entries, palette_block));
        } else {
            std::vector<uint32_t> entries(256);
            for (uint32_t &e : entries)
                e = rng.next();
            images.push_back(fixture_tex1_palette32(entries, palette_block));
        }
    }
    FixtureTex0 f;
    f.block = c.block;
    f.buffer_width = c.bw;
    f.format = c.format;
    f.log2_width = c.log2_w;
    f.log2_height = c.log2_h;
    f.palette_block = palette_block;
    f.palette_format = c.palette_format;
    f.palette_offset = c.palette_offset;
    FixtureTex1Texture t;
    t.tex0 = fixture_tex0(f);
    // Room for six levels, the largest mip count in the tables; only the first c.mips rows are
    // filled and read.
    uint32_t levels[6][2];
    for (uint32_t l = 0; l < c.mips; l++) {
        // The random part makes most mips start off a page border, and the remainder keeps the
        // start inside the memory.
        levels[l][0] = (c.block + 40 + 50 * l + rng.below(30)) % 16384;
        levels[l][1] = rng.below(5);
    }
    t.filter = fixture_tex_filter(c.mips, 1, 0);
    // The first word takes levels 1 to 3 and the second the rest: six mips split into 3 and 3, two
    // mips leave the second word 0.
    t.mip1 = fixture_tex_mip_word(levels, c.mips < 3 ? int(c.mips) : 3);
    t.mip2 = c.mips > 3 ? fixture_tex_mip_word(levels + 3, int(c.mips) - 3) : 0;
    // The clamp stores the last texel, not the size, so a region of 100 is written as 99.
    if (c.region_u)
        t.clamp = fixture_tex_clamp(2, 2, 0, c.region_u - 1, 0, c.region_v - 1);
    else
        t.clamp = fixture_tex_clamp(rng.below(2), rng.below(2), 0, 0, 0, 0);
    return fixture_tex1_write(images, {t});
}

} // namespace

TEST(DiscTextureBlocks, WritesLeaveTheSameMemory)
{
    if (!block_paths_exist())
        GTEST_SKIP() << "the processor has no block paths";
    // The last row is 33000 pixels wide with a one-page buffer width. 512 pages of 64 pixels fill
    // the memory after 32768 pixels, so the last 232 land on the first 232, and both paths must
    // let the later pixels win.
    struct Case {
        uint32_t block, bw, width, height;
        const char *what;
    } cases[] = {
        {0, 1, 64, 32, "one page"},
        {5, 2, 128, 64, "unaligned base block"},
        {16380, 1, 64, 40, "wraps past the end of the memory"},
        {77, 0, 64, 64, "buffer width 0: every row of pages the same"},
        {300, 1, 200, 50, "wider than the buffer: spills into later page rows"},
        {12, 3, 37, 13, "odd width and height"},
        {0, 2, 7, 9, "narrower than a block"},
        {1000, 5, 1, 1, "one texel"},
        {40, 1, 33000, 1, "wide enough to overwrite itself within a row"},
    };
    Rng rng{7};
    for (const Case &c : cases) {
        std::vector<uint8_t> source = rng.bytes(size_t(c.width) * c.height * 4);
        // Both memories start with the same non-zero filler, so a stray write outside the image
        // shows up even if it writes zeros.
        std::vector<uint8_t> plain(ASSET_GS_MEMORY_SIZE, 0x3C), blocks(ASSET_GS_MEMORY_SIZE, 0x3C);
        {
            // The braces end the reference level before the second write, which then runs at the
            // default level 1.
            BlockLevel use(0);
            ASSERT_EQ(asset_write_graphics_memory(plain.data(), source.data(), source.size(), c.block, c.bw, 0,
                                                  c.width, c.height),
                      1);
        }
        ASSERT_EQ(asset_write_graphics_memory(blocks.data(), source.data(), source.size(), c.block, c.bw, 0,
                                              c.width, c.height),
                  1);
        // Compares the whole 4 MiB, not just the image's area.
        EXPECT_TRUE(plain == blocks) << c.what;
    }
}

TEST(DiscTextureBlocks, TexturesMatchTheReference)
{
    if (!block_paths_exist())
        GTEST_SKIP() << "the processor has no block paths";
    // The columns follow TextureCase: format, palette format, palette offset, log2 width and
    // height, block, buffer width, region width and height, mips.
    const TextureCase cases[] = {
        {"32-bit 64 x 32", 0, 0, 0, 6, 5, 0, 1, 0, 0, 0},
        {"32-bit 1 x 1", 0, 0, 0, 0, 0, 3, 1, 0, 0, 0},
        {"32-bit 8 x 2 at an unaligned block", 0, 0, 0, 3, 1, 17, 1, 0, 0, 0},
        {"32-bit 256 x 128 with mips", 0, 0, 0, 8, 7, 64, 4, 0, 0, 3},
        {"32-bit region 100 x 37", 0, 0, 0, 7, 6, 0, 2, 100, 37, 0},
        {"24-bit 128 x 64", 1, 0, 0, 7, 6, 128, 2, 0, 0, 2},
        {"24-bit 4 x 4", 1, 0, 0, 2, 2, 5, 0, 0, 0, 0},
        {"8-bit 128 x 128", 19, 0, 0, 7, 7, 256, 2, 0, 0, 0},
        {"8-bit 16 x 16, buffer width 1", 19, 0, 0, 4, 4, 33, 1, 0, 0, 0},
        {"8-bit 2 x 8", 19, 0, 0, 1, 3, 2, 2, 0, 0, 0},
        {"8-bit 512 x 32 with six mips", 19, 0, 0, 9, 5, 1024, 8, 0, 0, 6},
        {"8-bit region 99 x 65", 19, 0, 0, 7, 7, 0, 2, 99, 65, 1},
        {"8-bit at the end of the memory", 19, 0, 0, 7, 6, 16370, 2, 0, 0, 0},
        {"4-bit 128 x 128", 20, 0, 0, 7, 7, 512, 2, 0, 0, 0},
        {"4-bit 32 x 16, palette offset 5", 20, 0, 5, 5, 4, 7, 1, 0, 0, 0},
        {"4-bit 64 x 64, palette offset 17", 20, 0, 17, 6, 6, 96, 2, 0, 0, 2},
        {"4-bit 1 x 2", 20, 0, 0, 0, 1, 3, 0, 0, 0, 0},
        {"4-bit 1024 x 8, 16-bit palette", 20, 2, 0, 10, 3, 2048, 16, 0, 0, 0},
        {"4-bit region 45 x 17, 16-bit palette", 20, 2, 0, 6, 5, 0, 2, 45, 17, 2},
    };
    Rng rng{2024};
    // An ASSERT inside expect_same_decodes leaves only that function, so the remaining cases still
    // run.
    for (const TextureCase &c : cases)
        expect_same_decodes(case_file(c, rng), c.name);
}

/* Each thread keeps its memory between decodes: a set with no images must
 * read zeros wherever an earlier set wrote, with images of each layout,
 * also where one wrapped past the end or began inside a page. */
TEST(DiscTextureBlocks, MemoryIsZeroAtEachDecode)
{
    struct Case {
        uint32_t format, width, height;
    } images[] = {{0, 256, 64}, {19, 256, 128}, {20, 256, 256}};
    // Both levels are run, since each writes the memory in its own way and must leave it fit for
    // the next decode.
    for (int level = 0; level < 2; level++) {
        for (const Case &c : images) {
            FixtureTex1Image image;
            image.format = c.format;
            // 16370 is 14 blocks before the end and 18 blocks into a page, so both the wrap and a
            // partly covered page are involved.
            image.block = 16370; /* unaligned, and the image wraps to the start */
            image.buffer_width = 4;
            image.width = c.width;
            image.height = c.height;
            size_t texels = size_t(c.width) * c.height;
            image.data.assign(c.format == 0 ? texels * 4 : c.format == 19 ? texels : texels / 2, 0xC7);
            /* a 32-bit texture over all the pages any of the images covers */
            FixtureTex0 f;
            f.block = 16370;
            f.buffer_width = 4;
            f.format = 0;
            f.log2_width = 8;
            f.log2_height = 6;
            FixtureTex1Texture t;
            t.tex0 = fixture_tex0(f);
            std::string what = "format " + std::to_string(c.format) + ", level " + std::to_string(level);
            // This decode and the one without images run on the same thread and so share its
            // memory; that is what makes the second one meaningful.
            Decoded written(fixture_tex1_write({image}, {t}), level);
            ASSERT_EQ(written.n, 1) << what;
            // Without this check, zeros in the second decode could simply mean that the image
            // never reached the texture's area.
            EXPECT_NE(written.t[0].pixels[0], 0) << what << ": the image is there";

            // With no images in the set, every texel comes straight from the memory as the decode
            // found it.
            Decoded fresh(fixture_tex1_write({}, {t}), level);
            ASSERT_EQ(fresh.n, 1) << what;
            const AssetTexture &z = fresh.t[0];
            std::vector<uint8_t> zero(size_t(z.used_width) * z.used_height * 4, 0);
            EXPECT_EQ(memcmp(z.pixels, zero.data(), zero.size()), 0) << what;
            EXPECT_EQ(memcmp(z.alpha, zero.data(), size_t(z.used_width) * z.used_height), 0) << what;
        }
    }
}

/* Pages a set's images will overwrite whole are not zeroed first; when
 * such a set fails before writing them, the next decode still reads
 * zeros there. */
TEST(DiscTextureBlocks, FailedDecodeLeavesNoOldPages)
{
    // 64 x 32 pixels of 32 bits are exactly one page, and block 64 is a page border, so this image
    // covers its page whole.
    FixtureTex1Image page;
    page.format = 0;
    page.block = 64;
    page.buffer_width = 1;
    page.width = 64;
    page.height = 32;
    page.data.assign(64 * 32 * 4, 0x5E);
    FixtureTex0 f;
    f.block = 64;
    f.buffer_width = 1;
    f.format = 0;
    f.log2_width = 6;
    f.log2_height = 5;
    FixtureTex1Texture t;
    t.tex0 = fixture_tex0(f);
    // Leaves 0x5E in the page for the later decodes on this thread.
    Decoded first(fixture_tex1_write({page}, {t}), 1);
    ASSERT_EQ(first.n, 1);
    EXPECT_EQ(first.t[0].pixels[0], 0x5E);

    FixtureTex1Image truncated = page; /* its data runs past the end of the file */
    truncated.custom_offset = true;
    // This first write is only there to learn the file's size; the offset is still a placeholder.
    std::vector<uint8_t> failing = fixture_tex1_write({truncated}, {t});
    // Leaves 16 bytes where the image needs 8192, so the set fails although its header still
    // announces a full page.
    uint32_t offset = uint32_t(failing.size()) - 16;
    truncated.offset = offset;
    failing = fixture_tex1_write({truncated}, {t});
    Decoded second(failing, 1);
    EXPECT_EQ(second.n, -1);

    // If the failed decode had left the page marked as dealt with, the 0x5E bytes of the first one
    // would appear here.
    Decoded third(fixture_tex1_write({}, {t}), 1);
    ASSERT_EQ(third.n, 1);
    std::vector<uint8_t> zero(64 * 32 * 4, 0);
    EXPECT_EQ(memcmp(third.t[0].pixels, zero.data(), zero.size()), 0);
}

TEST(DiscTextureBlocks, DecodesRunAtOnceOnSeveralThreads)
{
    Rng rng{99};
    const TextureCase kinds[] = {
        {"8-bit", 19, 0, 0, 8, 8, 256, 4, 0, 0, 2},
        {"4-bit", 20, 0, 3, 8, 7, 512, 4, 0, 0, 1},
        {"32-bit", 0, 0, 0, 7, 7, 0, 2, 0, 0, 0},
    };
    // Built before the threads start and only read by them, so they can share it without a lock.
    std::vector<std::vector<uint8_t>> files;
    for (const TextureCase &k : kinds)
        files.push_back(case_file(k, rng));
    std::vector<std::vector<uint8_t>> expected;
    for (const auto &file : files) {
        Decoded d(file, 1);
        ASSERT_EQ(d.n, 1);
        // The pixels are copied because d frees its textures at the end of each pass.
        expected.emplace_back(d.t[0].pixels, d.t[0].pixels + size_t(d.t[0].used_width) * d.t[0].used_height * 4);
    }
    // One slot for each thread, so the counts need no lock; the main thread reports them after the
    // joins.
    std::vector<int> failures(4, 0);
    std::vector<std::thread> threads;
    for (int th = 0; th < 4; th++) {
        // th is captured by value because the loop changes it while threads run; the vectors
        // captured by reference outlive the joins.
        threads.emplace_back([&, th]() {
            for (int round = 0; round < 6; round++) {
                // Each thread starts at a different file and moves on each round, thread 1 through
                // 1, 2, 0 and so on, so every decode finds memory left by a file of another
                // format.
                size_t k = size_t(th + round) % files.size();
                AssetTexture *t = nullptr;
                int n = asset_decode_tex1(files[k].data(), files[k].size(), &t);
                // The count is tested first, so t[0] is not touched after a failed decode.
                if (n != 1 || memcmp(t[0].pixels, expected[k].data(), expected[k].size()) != 0)
                    failures[th]++;
                asset_free_textures(t, n);
            }
        });
    }
    // All threads must be finished before failures is read and the shared vectors go out of scope.
    for (std::thread &t : threads)
        t.join();
    for (int th = 0; th < 4; th++)
        EXPECT_EQ(failures[th], 0) << "thread " << th;
}
