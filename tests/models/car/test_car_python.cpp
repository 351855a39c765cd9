/*
 * A car written apart from the engine's fixture writers: write_car.py
 * builds the spec tables and a CAR4 car file (MDLS model, Pat0 paints,
 * car block, seat floats, camera mounts) from the formats' tables; the
 * assembly reads them through the mod overlay. The values compared are the
 * script's own.
 */
#include "tests/models/car/car_support.h"

#include "models/driver/driver.h"

#include <cstdlib>

// Runs a Python script that writes a car's files into a temporary directory, then builds the car
// from there with no disc at all. SetUp points KIVO_OVERLAY at the directory, resets the overlay
// roots and only then opens the tables, since these have to be found through the overlay. The
// tests pass a null volume together with the shared tables. Without the source directory variable
// or python3 they are skipped, not failed.
class CarFromPython : public ::testing::Test {
  protected:
    void SetUp() override
    {
        const char *source = std::getenv("KIVO_TEST_SOURCE_DIR");
        if (!source)
            GTEST_SKIP() << "KIVO_TEST_SOURCE_DIR not set";
        if (!fixture_have_tool("python3"))
            GTEST_SKIP() << "python3 is not available";
        std::string script = std::string(source) + "/tests/models/car/write_car.py";
        // The root is the temporary directory's path without its last character.
        std::string root = dir.path().substr(0, dir.path().size() - 1);
        ASSERT_EQ(fixture_run("python3 " + fixture_shell_word(script) + " " + fixture_shell_word(fixture_host_path(root))), 0);
        fixture_set_env("KIVO_OVERLAY", root.c_str());
        mods_reset_overlay_roots();
        tables = model_open_specdb(nullptr);
        ASSERT_NE(tables, nullptr);
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when SetUp skipped or failed, so the tables may still be
        // null here, which the close call accepts. The variable is cleared before the roots are
        // reset, so that later tests do not pick up this directory.
        model_close_specdb(tables);
        fixture_set_env("KIVO_OVERLAY", nullptr);
        mods_reset_overlay_roots();
    }
    FixtureTempDir dir;
    CarSpecTables *tables = nullptr;
};

TEST_F(CarFromPython, ColoursPaintsAndLog)
{
    // Colour 3 wraps round to the first of the three entries, and -1 takes the last.
    struct Case {
        int32_t colour;
        uint32_t number;
        float rgb[3];
    } cases[] = {{-1, 3, {0, 0, 1}}, {0, 1, {1, 0, 0}}, {1, 2, {0, 1, 0}}, {3, 1, {1, 0, 0}}};
    for (const Case &c : cases) {
        CarPtr car;
        std::string log = captured_stderr([&] { car.reset(model_build_car_menu(nullptr, tables, "py_car", c.colour, "w000", "p000")); });
        ASSERT_TRUE(car) << log;
        ASSERT_EQ(car->colour_count, 3u);
        EXPECT_EQ(car->colours[0].number, 1u);
        EXPECT_STREQ(car->colours[0].name, "Red");
        EXPECT_STREQ(car->colours[1].name, "Green");
        EXPECT_STREQ(car->colours[2].name, "Blue");
        EXPECT_EQ(car->colours[car->colour_index].number, c.number);
        // The names w000 and p000 ask for no wheel file and no wing, so the body's two triangles
        // are the whole car.
        EXPECT_EQ(log, "showroom: py_car model=py_car color=" + std::to_string(c.number) +
                           " triangles=2 textures=0 unsupported=0\n");
        ASSERT_EQ(car->body->triangle_count, 2);
        for (int k = 0; k < 3; k++)
            EXPECT_EQ(car->body->triangles[1].v[2].color[k], c.rgb[k]) << c.colour;
        /* no part rows on this disc: no posture, no wheels */
        EXPECT_EQ(car->pitch_cosine, 1.0f);
        EXPECT_EQ(car->wheel_models[0], nullptr);
    }
}

TEST_F(CarFromPython, CarBlockMountsAndDriver)
{
    // Two cars are few enough for this car's open model.
    CarPtr car(model_build_car_race(nullptr, tables, "py_car", 0, 2, 0, nullptr, nullptr));
    ASSERT_TRUE(car);
    EXPECT_EQ(car->open_model, 1);
    ASSERT_EQ(car->camera_mount_count, 3u);
    EXPECT_EQ(car->camera_mounts[1].position[2], 1.0f);
    EXPECT_EQ(car->camera_mounts[1].rotation[1], 180.0f);
    EXPECT_EQ(car->camera_mounts[2].position[1], 3.0f);
    EXPECT_EQ(car->camera_mounts[2].words[0], 7u);
    EXPECT_EQ(car->camera_mounts[2].words[1], 9u);
    EXPECT_EQ(car->axle_values[0], 0.30f);
    EXPECT_EQ(car->axle_values[1], 0.32f);
    EXPECT_EQ(car->exhaust_total, 2);
    EXPECT_EQ(car->exhaust_count, 2);
    EXPECT_EQ(car->exhausts[1][0], -0.5f);
    EXPECT_EQ(car->exhausts[1][5], 1.0f);
    /* the header: flags 1, driver type 14; seat floats 0.25 k */
    EXPECT_EQ(car->info.car_tag[0], 1);
    EXPECT_EQ(car->info.car_tag[2], 14);
    EXPECT_NE(car->info.figure_block, 0u);
    // Seat floats hold a quarter of their index: 16 x 0.25 = 4 and 30 x 0.25 = 7.5.
    EXPECT_EQ(car->info.figures[16], 4.0f);
    EXPECT_EQ(car->info.figures[17], 0.0f); /* not a seat float */
    EXPECT_EQ(car->info.figures[30], 7.5f);
    EXPECT_EQ((int16_t)car->info.figure_code, 3);
    // Slot 0 gives driver.mdl for driver type 14, whereas a car of type 1 gets driver2.mdl from
    // the same slot, so the choice depends on the header as well as on the slot.
    EXPECT_STREQ(car->driver_path, "/character/driver.mdl");

    CarInfo info;
    ASSERT_TRUE(model_read_car_info(nullptr, tables, "py_car", 3, &info));
    EXPECT_EQ(info.car_tag[2], 14);
    EXPECT_FALSE(model_read_car_info(nullptr, tables, "other", 3, &info));
}
