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

#include "tests/disc/overlay_support.h"

#include <cstdlib>

class DiscReadMerge : public OverlayTest {
  protected:
    void SetUp() override { db_install_table_merge(); }
};

TEST_F(DiscReadMerge, ModTablesMergeIntoTheDiscs)
{
    FixtureVolume fv;
    fv.add_path("/specdb/R/GENERIC_CAR.dbt", fixture_vxdb(2, {{1, {1, 1}}, {2, {2, 2}}}), true);
    fv.add_path("/specdb/R/GENERIC_CAR.idi", fixture_vxid({{"car_a", 1}}), false);
    fv.add_path("/specdb/R/texture.tex", overlay_text("disc texture"), false);
    DiscVolume *v = open_volume(fv);
    ASSERT_NE(v, nullptr);
    dir.write("mods/m/specdb/R/GENERIC_CAR.dbt", fixture_vxdb(2, {{3, {3, 3}}, {2, {9, 9}}}));
    dir.write("mods/m/specdb/R/GENERIC_CAR.idi", fixture_vxdb(2, {{3, {3, 3}}}));
    dir.write("mods/m/specdb/R/texture.tex", fixture_vxid({{"x", 1}}));
    use_roots(mod("m"));

    OverlayRead rows = overlay_read(v, "/specdb/R/GENERIC_CAR.dbt");
    ASSERT_TRUE(rows.found);
    EXPECT_EQ(rows.err, "mod: VXDB (row width 2): 1 row(s) added, 1 overridden, 0 identical copies ignored\n");
    uint8_t out[2];
    ASSERT_EQ(db_row_by_id(rows.bytes.data(), rows.size, 2, out, 2), 2u);
    EXPECT_EQ(out[0], 9);
    ASSERT_EQ(db_row_by_id(rows.bytes.data(), rows.size, 3, out, 2), 2u);
    ASSERT_EQ(db_row_by_id(rows.bytes.data(), rows.size, 1, out, 2), 2u);

    OverlayRead labels = overlay_read(v, "/specdb/R/GENERIC_CAR.idi");
    EXPECT_EQ(labels.err, "mod: /specdb/R/GENERIC_CAR.idi: the disc's file and the mod's are not the same kind "
                          "of table -- the disc's own table is used\n");
    EXPECT_EQ(labels.bytes, fixture_vxid({{"car_a", 1}}));
    /* a table over a non-table: the mod file wins unchanged */
    EXPECT_EQ(overlay_read(v, "/specdb/R/texture.tex").bytes, fixture_vxid({{"x", 1}}));
    disc_close_volume(v);
}
