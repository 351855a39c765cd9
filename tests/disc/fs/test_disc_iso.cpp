/*
 * Root-file lookup on both layers, path reads and their limits, over images
 * of the in-tree writer and of xorriso.
 */
#include "disc/fs/disc_fs.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_iso.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

static std::vector<uint8_t> bytes_of(const std::string &s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Repeatable filler bytes; different seeds give files that can be told apart. The top byte is
// taken because the low bits of such a generator repeat after short periods.
static std::vector<uint8_t> pattern(size_t n, uint32_t seed)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; i++) {
        seed = seed * 1664525u + 1013904223u;
        v[i] = uint8_t(seed >> 24);
    }
    return v;
}

// Place of a file in bytes from the start of the whole image, on either layer. All fields are 0 if
// the image could not be opened.
struct Found {
    int ok;
    uint64_t offset, size;
};

static Found find_root(const std::string &image, int layer, const char *name)
{
    HostFile *f = plat_file_open(image.c_str());
    // EXPECT, since gtest's ASSERT macros return without a value and cannot be used in this
    // function. The test for null below therefore still has to guard the lookup.
    EXPECT_NE(f, nullptr);
    Found r{0, 0, 0};
    if (f) {
        r.ok = disc_iso_find_root_file(f, layer, name, &r.offset, &r.size);
        plat_file_close(f);
    }
    return r;
}

TEST(DiscIso, RootLookupByPrefixFirstRecordWins)
{
    FixtureTempDir dir;
    std::vector<uint8_t> vol = pattern(3000, 1), other = pattern(100, 2);
    std::string image = dir.write("a.iso", fixture_iso_layer({{"SYSTEM.KZB;1", other},
                                                              {"VX8.VOL;1", vol},
                                                              {"VX8.VOL", other},
                                                              {"CORE.VX8", bytes_of("core")}}));
    // Both "VX8.VOL;1" (3,000 bytes) and "VX8.VOL" (100 bytes) begin with the name asked for; the
    // size shows that the earlier record won, even though the later one matches exactly.
    Found f = find_root(image, 0, "VX8.VOL");
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.size, 3000u);
    std::vector<uint8_t> all = fixture_read_file(image);
    EXPECT_TRUE(std::equal(vol.begin(), vol.end(), all.begin() + long(f.offset)));
    /* a stored name without the suffix matches as well */
    f = find_root(image, 0, "CORE.VX8");
    EXPECT_TRUE(f.ok);
    EXPECT_EQ(f.size, 4u);
    /* prefix: "VX8" finds the first record that begins with it */
    f = find_root(image, 0, "VX8");
    EXPECT_TRUE(f.ok);
    EXPECT_EQ(f.size, 3000u);
    // The prefix rule works one way: the stored name may be longer than the requested one, but not
    // shorter.
    EXPECT_FALSE(find_root(image, 0, "VX8.VOLUME").ok);
    EXPECT_FALSE(find_root(image, 0, "MISSING").ok);

    uint64_t size = 0;
    void *core = disc_iso_read_root_file(image.c_str(), "CORE.VX8", &size);
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(memcmp(core, "core", 4), 0);
    free(core);
}

TEST(DiscIso, RootReadLimitsAndFailures)
{
    FixtureTempDir dir;
    std::string image = dir.write("a.iso", fixture_iso_layer({{"EMPTY.BIN;1", {}}, {"ONE.BIN;1", {7}}}));
    // The 99 is a marker that shows whether a failed read touched the size.
    uint64_t size = 99;
    EXPECT_EQ(disc_iso_read_root_file(image.c_str(), "EMPTY.BIN", &size), nullptr);
    EXPECT_EQ(size, 99u); /* written only on success */
    void *one = disc_iso_read_root_file(image.c_str(), "ONE.BIN", nullptr);
    ASSERT_NE(one, nullptr);
    free(one);

    EXPECT_EQ(disc_iso_read_root_file(dir.file("nothing.iso").c_str(), "ONE.BIN", &size), nullptr);
    // 40,000 bytes reach beyond sector 16, which ends at 17 * 2048 = 34,816, so the descriptor can
    // be read but is not valid.
    std::string junk = dir.write("junk.iso", pattern(40000, 3));
    EXPECT_EQ(disc_iso_read_root_file(junk.c_str(), "ONE.BIN", &size), nullptr);
    /* a file whose extent lies past the end of a cut image */
    std::vector<uint8_t> cut = fixture_iso_layer({{"BIG.BIN;1", pattern(9000, 4)}});
    // 9,000 bytes occupy five sectors, 10,240 bytes, of which at most 1,240 are padding. Removing
    // 4,096 thus takes away file data as well.
    cut.resize(cut.size() - 4096);
    std::string cut_path = dir.write("cut.iso", cut);
    EXPECT_EQ(disc_iso_read_root_file(cut_path.c_str(), "BIG.BIN", &size), nullptr);
    /* a root directory that claims far more than the image holds */
    std::vector<uint8_t> lying = fixture_iso_layer({{"ONE.BIN;1", {7}}});
    FixtureBuffer b;
    b.bytes = lying;
    // The primary descriptor is in sector 16 and its root directory record at offset 156; the
    // directory's length is 10 bytes into that record, hence 166.
    b.put_u32le(16 * 2048 + 166, 0x7FFFFFFF);
    std::string lying_path = dir.write("lying.iso", b.bytes);
    EXPECT_EQ(disc_iso_read_root_file(lying_path.c_str(), "ONE.BIN", &size), nullptr);
}

TEST(DiscIso, RootSearchStopsAtEightKilobytes)
{
    /* about 180 records of 46 bytes: the later ones lie past 8,192 bytes */
    std::vector<FixtureIsoFile> files;
    for (int i = 0; i < 180; i++) {
        char name[32];
        snprintf(name, sizeof(name), "FILE%04d.BIN;1", i);
        files.push_back({name, {uint8_t(i)}});
    }
    FixtureTempDir dir;
    std::string image = dir.write("long.iso", fixture_iso_layer(files));
    EXPECT_TRUE(find_root(image, 0, "FILE0000.BIN").ok);
    // The limit equals four sectors of 2,048 bytes. This record still lies within them, while the
    // one for FILE0179 comes after and is not found although the directory holds it.
    EXPECT_TRUE(find_root(image, 0, "FILE0150.BIN").ok);
    EXPECT_FALSE(find_root(image, 0, "FILE0179.BIN").ok);
}

// The offset found on layer 1 must be usable on the whole image, so it is compared with the
// image's own bytes. The layers keep separate roots: neither file is found through the other
// layer.
TEST(DiscIso, SecondLayerIsBiasedBySpaceSize)
{
    std::vector<uint8_t> l0 = pattern(5000, 5), l1 = pattern(7000, 6);
    std::vector<uint8_t> image = fixture_iso_dual_layer({{"VX8.VOL;1", l0}}, {{"VX8L1.VOL;1", l1}});
    FixtureTempDir dir;
    std::string path = dir.write("dual.iso", image);
    Found f = find_root(path, 1, "VX8L1.VOL");
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.size, 7000u);
    EXPECT_TRUE(std::equal(l1.begin(), l1.end(), image.begin() + long(f.offset)));
    EXPECT_FALSE(find_root(path, 1, "VX8.VOL").ok);
    EXPECT_FALSE(find_root(path, 0, "VX8L1.VOL").ok);

    /* space size below 16 */
    FixtureBuffer small;
    small.bytes = image;
    // Offset 80 of the primary descriptor holds the volume space size, which locates the second
    // layer. A value of 15 rules that layer out, while layer 0 is still found because its lookup
    // does not depend on it.
    small.put_u32le(16 * 2048 + 80, 15);
    std::string small_path = dir.write("small.iso", small.bytes);
    EXPECT_FALSE(find_root(small_path, 1, "VX8L1.VOL").ok);
    EXPECT_TRUE(find_root(small_path, 0, "VX8.VOL").ok);
    /* no second descriptor */
    std::vector<uint8_t> single = fixture_iso_layer({{"VX8.VOL;1", l0}});
    // Two zero sectors let the image continue after the first layer without offering a descriptor
    // there.
    single.resize(single.size() + 4096);
    std::string single_path = dir.write("single.iso", single);
    EXPECT_FALSE(find_root(single_path, 1, "VX8L1.VOL").ok);
}

/* An image made by xorriso from a folder; extents checked by xorriso's own
 * report. */
class DiscIsoXorriso : public ::testing::Test {
  protected:
    // Skipping here also skips the test body, so hosts without the tool do not report a failure.
    // NOVAQ.QM2 sits beside NOVAQ.QMX so that the two share the prefix "NOVAQ.QM".
    void SetUp() override
    {
        if (!fixture_have_tool("xorriso"))
            GTEST_SKIP() << "xorriso not installed";
        vol = pattern(10000, 7);
        qmx = pattern(3000, 8);
        dir.write("src/VX8.VOL", vol);
        dir.write("src/QMX/NOVAQ.QMX", qmx);
        dir.write("src/QMX/NOVAQ.QM2", bytes_of("other"));
        dir.write("src/TVKU_481.06", bytes_of("boot"));
        image = dir.file("x.iso");
        ASSERT_EQ(fixture_run("xorriso -as mkisofs -quiet -o '" + image + "' '" + dir.file("src") + "' >/dev/null 2>&1"), 0);
    }
    FixtureTempDir dir;
    std::vector<uint8_t> vol, qmx;
    std::string image;
};

TEST_F(DiscIsoXorriso, ExtentsAgreeWithXorriso)
{
    std::string report = dir.file("lba.txt");
    ASSERT_EQ(fixture_run("xorriso -indev '" + image + "' -find /VX8.VOL -exec report_lba -- >'" + report +
                          "' 2>/dev/null"),
              0);
    std::vector<uint8_t> text = fixture_read_file(report);
    std::string s(text.begin(), text.end());
    // The report has other text before the numbers, so parsing starts at the label. Of the four
    // values, the second is the start sector and the fourth the size in bytes.
    size_t at = s.find("File data lba:");
    ASSERT_NE(at, std::string::npos);
    unsigned xt = 0, lba = 0, blocks = 0, size = 0;
    ASSERT_EQ(sscanf(s.c_str() + at, "File data lba: %u , %u , %u , %u", &xt, &lba, &blocks, &size), 4);
    Found f = find_root(image, 0, "VX8.VOL");
    ASSERT_TRUE(f.ok);
    // Widened before the multiplication, since a sector number times 2,048 can exceed 32 bits.
    EXPECT_EQ(f.offset, uint64_t(lba) * 2048);
    EXPECT_EQ(f.size, size);
}

TEST_F(DiscIsoXorriso, PathReadsMatchComponentsExactly)
{
    uint64_t size = 0;
    void *data = disc_iso_read_file(image.c_str(), "QMX/NOVAQ.QMX", &size);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(size, qmx.size());
    EXPECT_EQ(memcmp(data, qmx.data(), size), 0);
    free(data);

    // Unlike the root lookup, a path read accepts no prefix: a shortened file name, a shortened
    // folder name and a name with an extra letter must all miss.
    const char *misses[] = {"QMX/NOVAQ.QM", "QM/NOVAQ.QMX", "QMX/NOVAQ.QMXX", "QMX/MISSING", "NOPE"};
    for (const char *path : misses)
        EXPECT_EQ(disc_iso_read_file(image.c_str(), path, &size), nullptr) << path;

    void *boot = disc_iso_read_root_file(image.c_str(), "TVKU_481.06", &size);
    ASSERT_NE(boot, nullptr);
    EXPECT_EQ(size, 4u);
    free(boot);
    /* a root file by path */
    void *vol_bytes = disc_iso_read_file(image.c_str(), "VX8.VOL", &size);
    ASSERT_NE(vol_bytes, nullptr);
    EXPECT_EQ(size, vol.size());
    free(vol_bytes);
}
