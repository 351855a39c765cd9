/*
 * Boot notices: the legal notice as a gzip member of the boot executable
 * (made by gzip -N and by a writer for the optional header fields), the
 * presents picture of the volume, and both fade curves.
 */
#include "disc/boot/disc_boot.h"
#include "disc/asset/disc_asset.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_gzip.h"
#include "tools/fixture/fixture_iso.h"
#include "tools/fixture/fixture_tex1.h"
#include "tools/fixture/fixture_volume.h"

#include <gtest/gtest.h>

#include <cstring>

/* A Tex1 set of `count` 32 x 32 textures of distinct colours. */
static std::vector<uint8_t> tex1_set(int count)
{
    std::vector<FixtureTex1Image> images;
    std::vector<FixtureTex1Texture> textures;
    for (int i = 0; i < count; i++) {
        FixtureTex1Image img;
        img.block = uint32_t(100 * i);
        img.buffer_width = 1;
        img.width = 32;
        img.height = 32;
        img.data.assign(32 * 32 * 4, uint8_t(10 + i));
        images.push_back(img);
        FixtureTex0 f;
        f.block = img.block;
        f.buffer_width = 1;
        f.log2_width = 5;
        f.log2_height = 5;
        FixtureTex1Texture t;
        t.tex0 = fixture_tex0(f);
        textures.push_back(t);
    }
    return fixture_tex1_write(images, textures);
}

static const char kNoticeFile[] = "notice2005.img";

static std::vector<uint8_t> boot_executable(const std::vector<std::vector<uint8_t>> &members)
{
    FixtureBuffer b;
    b.str("\x7F" "ELF");
    b.zeros(3000);
    b.raw({0x1F, 0x8B, 0x08}); /* a stray header start */
    for (const auto &m : members) {
        b.zeros(777);
        b.raw(m);
    }
    b.zeros(500);
    return b.bytes;
}

static std::vector<uint8_t> scan(const std::vector<uint8_t> &boot)
{
    uint64_t size = 0;
    void *p = boot_notice_scan(boot.data(), boot.size(), &size);
    std::vector<uint8_t> out;
    if (p)
        out.assign((uint8_t *)p, (uint8_t *)p + size);
    free(p);
    return out;
}

TEST(DiscBoot, GzipMemberScan)
{
    std::vector<uint8_t> notice = tex1_set(1);
    std::vector<uint8_t> other = {1, 2, 3};
    /* extra, comment and header CRC all set */
    EXPECT_EQ(scan(boot_executable({fixture_gzip_member("notice2005.img", notice,
                                                        FIXTURE_GZIP_EXTRA | FIXTURE_GZIP_NAME | FIXTURE_GZIP_COMMENT |
                                                            FIXTURE_GZIP_HEADER_CRC)})),
              notice);
    /* further characters before the name are fine; a name missing its last one is not */
    EXPECT_EQ(scan(boot_executable({fixture_gzip_member("/tmp/build/us_notice2005.img", notice, FIXTURE_GZIP_NAME)})),
              notice);
    EXPECT_TRUE(scan(boot_executable({fixture_gzip_member("notice2005.im", notice, FIXTURE_GZIP_NAME)})).empty());
    /* no name bit, another name, then the notice: the notice is found */
    EXPECT_EQ(scan(boot_executable({fixture_gzip_member("", other, 0),
                                    fixture_gzip_member("logo.img", other, FIXTURE_GZIP_NAME),
                                    fixture_gzip_member("notice2005.img", notice, FIXTURE_GZIP_NAME)})),
              notice);
    /* an extra field that claims more than the file holds */
    std::vector<uint8_t> lying = boot_executable({});
    std::vector<uint8_t> member =
        fixture_gzip_member("notice2005.img", notice, FIXTURE_GZIP_EXTRA | FIXTURE_GZIP_NAME, 0xFFFF);
    lying.insert(lying.end(), member.begin(), member.begin() + 40);
    EXPECT_TRUE(scan(lying).empty());
    /* a stream that opens with the reserved block type, then a good member */
    FixtureBuffer head;
    head.raw(std::vector<uint8_t>{0x1F, 0x8B, 0x08, 0x08, 0, 0, 0, 0, 0, 0});
    head.raw(kNoticeFile, 15);
    head.u8(0x07);
    std::vector<uint8_t> broken = head.bytes;
    EXPECT_EQ(scan(boot_executable({broken, fixture_gzip_member("x_notice2005.img", other, FIXTURE_GZIP_NAME)})),
              other);
    /* a member of exactly 1 MiB fills the buffer and is refused */
    std::vector<uint8_t> big(BOOT_NOTICE_MAX_BYTES, 7), under(BOOT_NOTICE_MAX_BYTES - 1, 7);
    EXPECT_TRUE(scan(boot_executable({fixture_gzip_member("notice2005.img", big, FIXTURE_GZIP_NAME)})).empty());
    EXPECT_EQ(scan(boot_executable({fixture_gzip_member("notice2005.img", under, FIXTURE_GZIP_NAME)})).size(),
              under.size());
    /* a name or comment that runs to the end of the file */
    std::vector<uint8_t> open_name = {0x1F, 0x8B, 0x08, 0x08, 0, 0, 0, 0, 0, 0, 'n', 'o'};
    EXPECT_TRUE(scan(open_name).empty());
    EXPECT_EQ(boot_notice_scan(nullptr, 100, nullptr), nullptr);
}

TEST(DiscBoot, BothNoticesFromTheDisc)
{
    std::vector<uint8_t> notice = tex1_set(1);
    FixtureTempDir dir;
    std::vector<uint8_t> member;
    if (fixture_have_tool("gzip")) {
        /* a member made by gzip itself, storing its name */
        std::string file = dir.write("notice2005.img", notice);
        ASSERT_EQ(fixture_run("gzip -N -c '" + file + "' > '" + dir.file("notice.gz") + "'"), 0);
        member = fixture_read_file(dir.file("notice.gz"));
    } else {
        member = fixture_gzip_member("notice2005.img", notice, FIXTURE_GZIP_NAME);
    }
    FixtureVolume fv;
    fv.add_path("/advertise/us/main.img", tex1_set(3), true);
    fv.pad_to = 0;
    std::vector<uint8_t> volume = fv.build();
    volume.resize(volume.size() + 1024 * 1024);
    std::string image = dir.write("disc.iso", fixture_iso_layer({{"TVKU_481.06;1", boot_executable({member})},
                                                                  {"VX8.VOL;1", volume}}));
    uint64_t size = 0;
    void *found = boot_notice_find(image.c_str(), &size);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(size, notice.size());
    free(found);

    DiscVolume *v = disc_open_volume(image.c_str(), nullptr);
    ASSERT_NE(v, nullptr);
    BootNotices notices;
    boot_notice_load(&notices, image.c_str(), v);
    ASSERT_EQ(notices.legal_count, 1);
    ASSERT_EQ(notices.presents_count, 3);
    const AssetTexture *legal = boot_notice_picture(&notices, 0);
    ASSERT_NE(legal, nullptr);
    EXPECT_EQ(legal->width, 32u);
    EXPECT_EQ(legal->pixels[0], 10);
    const AssetTexture *presents = boot_notice_picture(&notices, 1);
    ASSERT_NE(presents, nullptr);
    EXPECT_EQ(presents->pixels[0], 12) << "the third texture";
    EXPECT_EQ(boot_notice_picture(&notices, 2), nullptr);
    boot_notice_free(&notices);
    EXPECT_EQ(notices.legal_count, 0);
    EXPECT_EQ(notices.legal, nullptr);
    disc_close_volume(v);

    /* main.img with two textures gives no second notice; no volume, none either */
    FixtureVolume two;
    two.add_path("/advertise/us/main.img", tex1_set(2), false);
    std::string two_path = dir.write("two.vol", two.build());
    DiscVolume *tv = disc_open_volume(two_path.c_str(), nullptr);
    ASSERT_NE(tv, nullptr);
    boot_notice_load(&notices, two_path.c_str(), tv);
    EXPECT_EQ(notices.legal_count, 0) << "a bare volume has no boot executable";
    EXPECT_EQ(notices.presents_count, 2);
    EXPECT_EQ(boot_notice_picture(&notices, 1), nullptr);
    EXPECT_EQ(boot_notice_picture(&notices, 0), nullptr);
    boot_notice_free(&notices);
    disc_close_volume(tv);
    boot_notice_load(&notices, image.c_str(), nullptr);
    EXPECT_EQ(notices.legal_count, 1);
    EXPECT_EQ(notices.presents_count, 0);
    boot_notice_free(&notices);
}

TEST(DiscBoot, FadeCurves)
{
    struct Case {
        int notice;
        double seconds;
        float alpha;
    } cases[] = {
        {0, -1.0, 0.0f},          {1, -1.0, 1.0f / 15},    {0, 0.25, 7.0f / 15},   {1, 0.25, 8.0f / 15},
        {0, 0.5, 1.0f},           {1, 0.5, 1.0f},          {0, 4.0, 1.0f},         {1, 4.0, -1.0f},
        {1, 3.5, 14.0f / 15},     {1, 119.0 / 30, 0.0f},   {0, 4.5, 15.0f / 15},   {0, 5.0, 0.0f},
        {0, 5.05, -1.0f}, {0, 1e300, -1.0f},     {2, 1.0, -1.0f},
    };
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(boot_notice_alpha(c.notice, c.seconds), c.alpha) << c.notice << " at " << c.seconds;
}
