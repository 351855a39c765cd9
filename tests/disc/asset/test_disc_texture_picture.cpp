/*
 * Builds small picture archives in memory with the fixture writer and hands them to the asset
 * reader. One test opens a good archive, looks pictures up by name and joins those of one height
 * into a single stream, which it compares byte for byte with a stream assembled by hand. The other
 * damages a good archive in one way at a time and expects the open call to answer 0.
 */
#include "disc/asset/disc_asset.h"
#include "platform/host/host.h"
#include "tools/fixture/fixture_ipua.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

static std::vector<FixtureIpuaPicture> three_pictures()
{
    // The first and last names differ in the case of one letter, so a lookup that ignores case
    // would return the wrong index. The two tail bytes lie after the end code of picture 0 and
    // must not count as picture data.
    std::vector<FixtureIpuaPicture> p(3);
    p[0].name = "course_a";
    p[0].body = fixture_ipum_body(1, 40);
    p[0].tail = {0xEE, 0xEE};
    p[1].name = "course_b";
    p[1].height = 512;
    p[1].body = fixture_ipum_body(2, 25);
    p[2].name = "Course_a";
    p[2].body = fixture_ipum_body(3, 31);
    return p;
}

TEST(DiscPicture, IndexAndJoin)
{
    std::vector<FixtureIpuaPicture> pics = three_pictures();
    std::vector<uint8_t> file = fixture_ipua_write(pics);
    PictureArchive a;
    ASSERT_EQ(asset_open_ipua(&a, file.data(), file.size()), 1);
    EXPECT_EQ(a.count, 3u);
    EXPECT_EQ(asset_find_ipua_picture(&a, "course_a"), 0);
    EXPECT_EQ(asset_find_ipua_picture(&a, "Course_a"), 2);
    EXPECT_EQ(asset_find_ipua_picture(&a, "course"), -1);
    EXPECT_EQ(asset_find_ipua_picture(&a, "course_b"), 1);
    EXPECT_EQ(asset_ipua_picture_height(&a, 1), 512u);
    EXPECT_EQ(asset_ipua_picture_height(&a, 3), 0u);
    EXPECT_EQ(asset_ipua_picture_height(&a, -1), 0u);

    uint64_t start0 = plat_read_u32le(&file[8]);
    EXPECT_EQ(asset_ipua_picture_end(&a, 0), start0 + 16 + 40 + 4); /* not the tail */

    uint64_t size = 0;
    uint8_t *joined = asset_join_ipua_pictures(&a, 448, &size);
    ASSERT_NE(joined, nullptr);
    // The expected stream is the first picture's 16-byte header, then each 448-high body with its
    // own end code: 16 + 40 + 4 + 31 + 4 = 95 bytes. The word at 4 becomes 79, the size after the
    // header, and the word at 12 the number of pictures joined.
    std::vector<uint8_t> want(file.begin() + long(start0), file.begin() + long(start0) + 16);
    for (int i : {0, 2}) {
        want.insert(want.end(), pics[size_t(i)].body.begin(), pics[size_t(i)].body.end());
        want.insert(want.end(), {0x00, 0x00, 0x01, 0xB0});
    }
    plat_write_u32le(&want[4], uint32_t(want.size() - 16));
    plat_write_u32le(&want[12], 2);
    ASSERT_EQ(size, want.size());
    EXPECT_EQ(memcmp(joined, want.data(), want.size()), 0);
    free(joined);

    joined = asset_join_ipua_pictures(&a, 512, &size);
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(plat_read_u32le(joined + 12), 1u);
    EXPECT_EQ(size, 16u + 25 + 4);
    free(joined);

    // size still holds 45 from the join above, so reading 0 afterwards proves that a failed join
    // resets it.
    std::vector<FixtureIpuaPicture> only448 = {pics[0]};
    std::vector<uint8_t> f2 = fixture_ipua_write(only448);
    ASSERT_EQ(asset_open_ipua(&a, f2.data(), f2.size()), 1);
    EXPECT_EQ(asset_join_ipua_pictures(&a, 512, &size), nullptr);
    EXPECT_EQ(size, 0u);
}

TEST(DiscPicture, RefusedArchives)
{
    struct Case {
        const char *why;
        void (*change)(std::vector<FixtureIpuaPicture> &);
    } cases[] = {
        {"height 480", [](std::vector<FixtureIpuaPicture> &p) { p[1].height = 480; }},
        {"width 512", [](std::vector<FixtureIpuaPicture> &p) { p[0].width = 512; }},
        {"two frames", [](std::vector<FixtureIpuaPicture> &p) { p[2].frames = 2; }},
        {"no end code", [](std::vector<FixtureIpuaPicture> &p) { p[1].end_code = false; }},
        {"extent under 20 bytes", [](std::vector<FixtureIpuaPicture> &p) { p[2].body.clear(); p[2].end_code = false; p[2].tail = {1, 2, 3}; }},
        {"name of 28 characters", [](std::vector<FixtureIpuaPicture> &p) { p[0].name = std::string(28, 'n'); }},
    };
    for (const Case &c : cases) {
        std::vector<FixtureIpuaPicture> pics = three_pictures();
        c.change(pics);
        std::vector<uint8_t> file = fixture_ipua_write(pics);
        PictureArchive a;
        EXPECT_EQ(asset_open_ipua(&a, file.data(), file.size()), 0) << c.why;
        EXPECT_EQ(a.count, 0u) << c.why;
    }
    std::vector<uint8_t> good = fixture_ipua_write(three_pictures());
    PictureArchive a;
    // The picture count is at byte 4 and the table starts at 8 with 32 bytes per picture, so three
    // entries end at 104 and an offset of 103 is one byte too low. A count of 0x08000000 times 32
    // is 2^32, which wraps to 0 in 32 bits, so the table size needs wider arithmetic.
    struct Patch {
        const char *why;
        size_t at;
        uint32_t value;
    } patches[] = {
        {"no pictures", 4, 0},
        {"table past the end", 4, 0x08000000},
        {"offset inside the table", 8, 8 + 3 * 32 - 1},
        {"pictures out of order", 8 + 32, 8 + 3 * 32},
        {"offset past the end", 8 + 64, 0x7FFFFFF0},
    };
    for (const Patch &p : patches) {
        std::vector<uint8_t> f = good;
        plat_write_u32le(&f[p.at], p.value);
        EXPECT_EQ(asset_open_ipua(&a, f.data(), f.size()), 0) << p.why;
    }
    std::vector<uint8_t> f = good;
    f[3] = 'b';
    EXPECT_EQ(asset_open_ipua(&a, f.data(), f.size()), 0);
    EXPECT_EQ(asset_open_ipua(&a, good.data(), 7), 0);
    /* the end code must end by the extent's end: cut the last picture */
    EXPECT_EQ(asset_open_ipua(&a, good.data(), good.size() - 1), 0);
}
