/*
 * The table merge as read by path performs it once the game data has
 * registered it: rows of a mod's table merged into the disc's, a refused
 * merge keeping the disc's table, a table over a non-table served as it is.
 */
#include "disc/data/disc_data.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_db.h"
#include "tools/fixture/fixture_volume.h"

#include <gtest/gtest.h>

#include <cstdlib>

class DiscReadMerge : public ::testing::Test {
  protected:
    void SetUp() override { db_install_table_merge(); }
    void TearDown() override
    {
        disc_set_read_hooks(nullptr);
        fixture_set_env("KIVO_OVERLAY", nullptr);
        mods_reset_overlay_roots();
    }
    void use_roots(const std::string &roots)
    {
        fixture_set_env("KIVO_OVERLAY", roots.c_str());
        mods_reset_overlay_roots();
    }
    DiscVolume *open_volume(const FixtureVolume &fv)
    {
        std::string path = dir.write("VX8.VOL", fv.build());
        return disc_open_volume(path.c_str(), nullptr);
    }
    std::string mod(const std::string &name) { return dir.path() + "mods/" + name; }
    FixtureTempDir dir;
};

static std::vector<uint8_t> text(const std::string &s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

struct Read {
    std::vector<uint8_t> bytes;
    bool found = false;
    uint64_t size = 99;
    std::string err;
};

static Read read_path(DiscVolume *v, const char *path)
{
    Read r;
    testing::internal::CaptureStderr();
    void *p = disc_read_file(v, path, &r.size);
    r.err = testing::internal::GetCapturedStderr();
    if (p) {
        r.found = true;
        r.bytes.assign((uint8_t *)p, (uint8_t *)p + r.size);
        free(p);
    }
    return r;
}

TEST_F(DiscReadMerge, ModTablesMergeIntoTheDiscs)
{
    FixtureVolume fv;
    fv.add_path("/specdb/R/GENERIC_CAR.dbt", fixture_vxdb(2, {{1, {1, 1}}, {2, {2, 2}}}), true);
    fv.add_path("/specdb/R/GENERIC_CAR.idi", fixture_vxid({{"car_a", 1}}), false);
    fv.add_path("/specdb/R/texture.tex", text("disc texture"), false);
    DiscVolume *v = open_volume(fv);
    ASSERT_NE(v, nullptr);
    dir.write("mods/m/specdb/R/GENERIC_CAR.dbt", fixture_vxdb(2, {{3, {3, 3}}, {2, {9, 9}}}));
    dir.write("mods/m/specdb/R/GENERIC_CAR.idi", fixture_vxdb(2, {{3, {3, 3}}}));
    dir.write("mods/m/specdb/R/texture.tex", fixture_vxid({{"x", 1}}));
    use_roots(mod("m"));

    Read rows = read_path(v, "/specdb/R/GENERIC_CAR.dbt");
    ASSERT_TRUE(rows.found);
    EXPECT_EQ(rows.err, "mod: VXDB (row width 2): 1 row(s) added, 1 overridden, 0 identical copies ignored\n");
    uint8_t out[2];
    ASSERT_EQ(db_row_by_id(rows.bytes.data(), rows.size, 2, out, 2), 2u);
    EXPECT_EQ(out[0], 9);
    ASSERT_EQ(db_row_by_id(rows.bytes.data(), rows.size, 3, out, 2), 2u);
    ASSERT_EQ(db_row_by_id(rows.bytes.data(), rows.size, 1, out, 2), 2u);

    Read labels = read_path(v, "/specdb/R/GENERIC_CAR.idi");
    EXPECT_EQ(labels.err, "mod: /specdb/R/GENERIC_CAR.idi: the disc's file and the mod's are not the same kind "
                          "of table -- the disc's own table is used\n");
    EXPECT_EQ(labels.bytes, fixture_vxid({{"car_a", 1}}));
    /* a table over a non-table: the mod file wins unchanged */
    EXPECT_EQ(read_path(v, "/specdb/R/texture.tex").bytes, fixture_vxid({{"x", 1}}));
    disc_close_volume(v);
}
