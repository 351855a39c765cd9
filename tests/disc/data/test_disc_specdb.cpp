/*
 * The spec database handle: tables loaded once per kind through the read
 * by path (mod rows merged), the string table, per-car files, the root cut
 * and the SpecDbOps table that lifted code reads through.
 */
#include "disc/data/disc_data.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_db.h"
#include "tools/fixture/fixture_volume.h"

#include <gtest/gtest.h>


#include <cstdlib>
#include <cstddef>

/* a root of exactly 63 characters */
static std::string long_root()
{
    // The prefix has 8 characters, and 8 + 55 = 63.
    std::string root = "/specdb/";
    root.append(55, 'r');
    return root;
}

class DiscSpecDb : public ::testing::Test {
  protected:
    // Builds a volume with the cases the tests rely on: two rows under id 7, a packed table, a
    // string table, a car file named by 16 hex digits, and a table under the 63-character root.
    // There is no BRAKE table, so that kind stands for a missing file.
    void SetUp() override
    {
        FixtureVolume fv;
        fv.add_path("/specdb/VX8_US2560/GENERIC_CAR.dbt", fixture_vxdb(4, {{7, {1, 2, 3, 4}}, {7, {5, 6, 7, 8}}}), true);
        fv.add_path("/specdb/VX8_US2560/ENGINE.dbt",
                    fixture_vxdb_packed(3, {{9, 9, 9}}, {{1, {9, 9, 9}}, {2, {9, 1, 9}}}), false);
        fv.add_path("/specdb/VX8_US2560/UnistrDB.sdb", fixture_vxst({"Zero", "One"}), true);
        fv.add_path("/specdb/VX8_US2560/CARS/0000000C0000ABCD", {'c', 'a', 'r'}, false);
        fv.add_path(long_root() + "/WING.dbt", fixture_vxdb(1, {{1, {42}}}), false);
        path = dir.write("VX8.VOL", fv.build());
        volume = disc_open_volume(path.c_str(), nullptr);
        ASSERT_NE(volume, nullptr);
        db_install_table_merge();
    }
    // The read hooks, the environment variable and the overlay roots belong to the process, not to
    // this object. They are cleared here so that one test's mod folder does not reach the next.
    void TearDown() override
    {
        disc_set_read_hooks(nullptr);
        disc_close_volume(volume);
        fixture_set_env("KIVO_OVERLAY", nullptr);
        mods_reset_overlay_roots();
    }
    FixtureTempDir dir;
    std::string path;
    DiscVolume *volume = nullptr;
};

// A row read returns the number of bytes copied, or 0 when there is no such row, table or kind.
// The fourth argument picks among rows with the same id, counted from 0. A null root selects
// /specdb/VX8_US2560.
TEST_F(DiscSpecDb, RowsStringsAndCarFiles)
{
    SpecDb *db = db_specdb_open(volume, nullptr);
    ASSERT_NE(db, nullptr);
    uint8_t row[8];
    EXPECT_EQ(db_specdb_row(db, SPEC_GENERIC_CAR, 7, 0, row, sizeof(row)), 4);
    EXPECT_EQ(row[0], 1);
    EXPECT_EQ(db_specdb_row(db, SPEC_GENERIC_CAR, 7, 1, row, sizeof(row)), 4);
    EXPECT_EQ(row[0], 5);
    // Without a buffer the call answers whether the row exists, so the result is 1 and not the
    // width 4.
    EXPECT_EQ(db_specdb_row(db, SPEC_GENERIC_CAR, 7, 1, nullptr, 0), 1);
    EXPECT_EQ(db_specdb_row(db, SPEC_GENERIC_CAR, 7, 2, nullptr, 0), 0);
    EXPECT_EQ(db_specdb_row(db, SPEC_ENGINE, 2, 0, row, sizeof(row)), 3);
    EXPECT_EQ(row[1], 1);
    EXPECT_EQ(db_specdb_row(db, SPEC_BRAKE, 1, 0, row, sizeof(row)), 0);
    for (uint32_t kind : {39u, 40u, 43u, 0xFFFFFFFFu})
        EXPECT_EQ(db_specdb_row(db, kind, 1, 0, row, sizeof(row)), 0) << kind;
    EXPECT_STREQ(db_specdb_string(db, 1), "One");
    EXPECT_EQ(db_specdb_string(db, 2), nullptr);

    uint64_t size = 0;
    // The cast comes before the shift because the code needs more than 32 bits. The upper half 0xC
    // and lower half 0xABCD give the file name 0000000C0000ABCD; without the upper half the name
    // differs and nothing is found.
    void *car = db_read_car_file(db, (SpecCode(0xC) << 32) | 0xABCD, &size);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(size, 3u);
    free(car);
    EXPECT_EQ(db_read_car_file(db, 0xABCD, &size), nullptr);
    db_specdb_close(db);
    db_specdb_close(nullptr);
    EXPECT_EQ(db_specdb_row(nullptr, 0, 7, 0, row, sizeof(row)), 0);
}

// The first two lookups make the handle remember one missing table and one loaded table. Both
// answers must stay the same after the mod appears; a new handle is what picks it up.
TEST_F(DiscSpecDb, KindsAreLoadedOnce)
{
    SpecDb *db = db_specdb_open(volume, nullptr);
    uint8_t row[8];
    EXPECT_EQ(db_specdb_row(db, SPEC_BRAKE, 1, 0, row, sizeof(row)), 0);
    EXPECT_EQ(db_specdb_row(db, SPEC_GENERIC_CAR, 3, 0, row, sizeof(row)), 0);
    /* files that appear later are not seen by this handle */
    dir.write("mod/specdb/VX8_US2560/BRAKE.dbt", fixture_vxdb(1, {{1, {1}}}));
    dir.write("mod/specdb/VX8_US2560/GENERIC_CAR.dbt", fixture_vxdb(4, {{3, {3, 3, 3, 3}}}));
    // Setting the variable is followed by the reset so that the next lookup works with the new
    // folder.
    fixture_set_env("KIVO_OVERLAY", (dir.path() + "mod").c_str());
    mods_reset_overlay_roots();
    EXPECT_EQ(db_specdb_row(db, SPEC_BRAKE, 1, 0, row, sizeof(row)), 0);
    EXPECT_EQ(db_specdb_row(db, SPEC_GENERIC_CAR, 3, 0, row, sizeof(row)), 0);
    db_specdb_close(db);
    /* a new handle sees the mod's table and the mod row merged into the disc's */
    db = db_specdb_open(volume, nullptr);
    // Keeps the merge notes out of the test output; their text is checked elsewhere.
    testing::internal::CaptureStderr();
    EXPECT_EQ(db_specdb_row(db, SPEC_BRAKE, 1, 0, row, sizeof(row)), 1);
    EXPECT_EQ(db_specdb_row(db, SPEC_GENERIC_CAR, 3, 0, row, sizeof(row)), 4);
    EXPECT_EQ(db_specdb_row(db, SPEC_GENERIC_CAR, 7, 1, row, sizeof(row)), 4);
    testing::internal::GetCapturedStderr();
    db_specdb_close(db);
}

// The root passed in has 63 + 8 = 71 characters. The WING table lies under the first 63, so
// finding it proves where the cut falls.
TEST_F(DiscSpecDb, RootIsCutTo63Characters)
{
    std::string root = long_root();
    ASSERT_EQ(root.size(), 63u);
    SpecDb *db = db_specdb_open(volume, root.append("EXTRA12").c_str());
    uint8_t row[1];
    EXPECT_EQ(db_specdb_row(db, SPEC_WING, 1, 0, row, 1), 1);
    EXPECT_EQ(row[0], 42);
    db_specdb_close(db);
}

TEST_F(DiscSpecDb, OpsTable)
{
    static_assert(sizeof(SpecDbOps) == 32, "the lifted code reads a 32-byte table");
    static_assert(offsetof(SpecDbOps, db) == 8 && offsetof(SpecDbOps, read_string) == 16 &&
                      offsetof(SpecDbOps, read_car_file) == 24,
                  "field offsets");
    SpecDb *db = db_specdb_open(volume, nullptr);
    // The initializers go by position, so they must follow the field order asserted above.
    SpecDbOps ops = {db_specdb_row, db, db_specdb_string, db_read_car_file};
    uint8_t row[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    // A row of 4 bytes is not cut to fit a capacity of 3: the call returns 0 and leaves the buffer
    // as it was.
    EXPECT_EQ(ops.read_row(ops.db, SPEC_GENERIC_CAR, 7, 0, row, 3), 0) << "capacity below the width";
    EXPECT_EQ(row[0], 0xEE);
    EXPECT_EQ(ops.read_row(ops.db, SPEC_GENERIC_CAR, 7, 0, row, 4), 4);
    EXPECT_STREQ(ops.read_string(ops.db, 0), "Zero");
    db_specdb_close(db);
    EXPECT_STREQ(db_spec_kind_name(SPEC_VARIATIONamerican), "VARIATIONamerican");
    EXPECT_STREQ(db_spec_kind_name(SPEC_ENEMY_CARS), "ENEMY_CARS");
    EXPECT_EQ(db_spec_kind_name(39), nullptr);
}
