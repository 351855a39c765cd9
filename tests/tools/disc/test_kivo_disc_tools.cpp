/*
 * kivo-disc and kivo-db on a volume inside an xorriso image and bare.
 */
#include "disc/fs/disc_fs.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_db.h"
#include "tools/fixture/fixture_volume.h"

#include <gtest/gtest.h>

class DiscTools : public ::testing::Test {
  protected:
    void SetUp() override
    {
        FixtureVolume fv;
        fv.add_path("/specdb/R/GENERIC_CAR.dbt",
                    fixture_vxdb_packed(2, {{0xAB, 0xCD}}, {{5, {0xAB, 0xCD}}, {6, {1, 2}}}), true);
        fv.add_path("/specdb/R/GENERIC_CAR.idi", fixture_vxid({{"car_a", 5}, {"car_b", 6}}), false);
        fv.add_path("/specdb/R/UnistrDB.sdb", fixture_vxst({"Hello", "World"}), true);
        fv.add_path("/top.bin", {'t', 'o', 'p'}, false);
        volume = dir.write("src/VX8.VOL", fv.build());
        dir.write("src/SYSTEM.KZB", std::string("kzb bytes"));
        image = dir.file("disc.iso");
        have_iso = fixture_have_tool("xorriso") &&
                   fixture_run("xorriso -as mkisofs -quiet -o '" + image + "' '" + dir.file("src") + "' >/dev/null 2>&1") == 0;
    }
    /* runs a tool; its standard output comes back in out */
    int run(const std::string &tool, const std::string &args, std::string &out)
    {
        std::string file = dir.file("out.txt");
        int rc = fixture_run("'" + tool + "' " + args + " >'" + file + "' 2>'" + dir.file("err.txt") + "'");
        std::vector<uint8_t> b = fixture_read_file(file);
        out.assign(b.begin(), b.end());
        std::vector<uint8_t> e = fixture_read_file(dir.file("err.txt"));
        err.assign(e.begin(), e.end());
        return rc;
    }
    FixtureTempDir dir;
    std::string volume, image, err;
    bool have_iso = false;
};

TEST_F(DiscTools, DiscListsCatsAndRootFiles)
{
    std::string out;
    for (const std::string &source : {volume, image}) {
        if (source == image && !have_iso)
            continue;
        ASSERT_EQ(run(KIVO_DISC_TOOL, "ls '" + source + "'", out), 0) << err;
        EXPECT_EQ(out, "dir             0 specdb\nfile            3 top.bin\n");
        ASSERT_EQ(run(KIVO_DISC_TOOL, "ls '" + source + "' /specdb/R", out), 0);
        EXPECT_EQ(out, "packed       2104 GENERIC_CAR.dbt\nfile           48 GENERIC_CAR.idi\n"
                       "packed         40 UnistrDB.sdb\n");
        ASSERT_EQ(run(KIVO_DISC_TOOL, "cat '" + source + "' /top.bin", out), 0);
        EXPECT_EQ(out, "top");
        EXPECT_EQ(run(KIVO_DISC_TOOL, "cat '" + source + "' /missing", out), 1);
        EXPECT_EQ(run(KIVO_DISC_TOOL, "ls '" + source + "' /top.bin", out), 1);
    }
    if (have_iso) {
        ASSERT_EQ(run(KIVO_DISC_TOOL, "root '" + image + "' SYSTEM.KZB", out), 0);
        EXPECT_EQ(out, "kzb bytes");
    }
    std::string junk = dir.write("junk.bin", std::vector<uint8_t>(4096, 1));
    EXPECT_EQ(run(KIVO_DISC_TOOL, "ls '" + junk + "'", out), 1);
    EXPECT_EQ(err, "kivo-disc: " + junk + ": no VX8 RoFS index page found (not a supported VX8 volume?)\n");
    EXPECT_EQ(run(KIVO_DISC_TOOL, "frob x", out), 2);
    EXPECT_EQ(run(KIVO_DISC_TOOL, "", out), 2);
}

TEST_F(DiscTools, DbPrintsTheThreeFormats)
{
    std::string source = have_iso ? image : volume;
    std::string out;
    ASSERT_EQ(run(KIVO_DB_TOOL, "'" + source + ":/specdb/R/GENERIC_CAR.dbt'", out), 0) << err;
    EXPECT_EQ(out, "5 abcd\n6 0102\n");
    ASSERT_EQ(run(KIVO_DB_TOOL, "'" + source + ":/specdb/R/GENERIC_CAR.idi'", out), 0);
    EXPECT_EQ(out, "5 car_a\n6 car_b\n");
    ASSERT_EQ(run(KIVO_DB_TOOL, "'" + source + ":/specdb/R/UnistrDB.sdb'", out), 0);
    EXPECT_EQ(out, "0 Hello\n1 World\n");
    std::string file = dir.write("t.sdb", fixture_vxst({"x"}));
    ASSERT_EQ(run(KIVO_DB_TOOL, "'" + file + "'", out), 0);
    EXPECT_EQ(out, "0 x\n");
    EXPECT_EQ(run(KIVO_DB_TOOL, "'" + source + ":/top.bin'", out), 1);
    EXPECT_EQ(run(KIVO_DB_TOOL, "", out), 2);
}
