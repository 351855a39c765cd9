/*
 * The test disc's car, built through the disc image as the showroom and
 * the race view build it: menu detail with the car file's own paints,
 * race detail with the pattern file's, four wheels each way.
 */
#include "models/car/car.h"
#include "tools/fixture/fixture_disc.h"

#include <gtest/gtest.h>

TEST(CarOnTheTestDisc, BuildsOnFourWheels)
{
    DiscVolume *disc = disc_open_volume(KIVO_FIXTURE_DISC_IMAGE, nullptr);
    ASSERT_NE(disc, nullptr);
    CarSpecTables *tables = model_open_specdb(disc);
    ASSERT_NE(tables, nullptr);
    CarModel *menu = model_build_car_menu(disc, tables, kFixtureDiscCar, 0, nullptr, nullptr);
    CarModel *race = model_build_car_race(disc, tables, kFixtureDiscCar, 1, 1, 0, kFixtureDiscWheel, nullptr);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(race, nullptr);
    for (CarModel *car : {menu, race}) {
        EXPECT_EQ(car->colour_count, 2u);
        EXPECT_STREQ(car->colours[1].name, "Test White");
        EXPECT_NEAR(car->lift, 0.1f, 1e-6);
        for (int w = 0; w < 4; w++) {
            ASSERT_NE(car->wheel_models[w], nullptr) << w;
            EXPECT_GT(car->wheel_centres[w][1], 0.3f) << w;
        }
        EXPECT_GT(car->body->triangle_count, car->body_triangle_count);
    }
    /* colour 1 in the menu from the car file, in the race from the pattern file */
    EXPECT_EQ(race->body->triangles[0].v[0].color[1], 0.95f);
    EXPECT_EQ(menu->body->triangles[0].v[0].color[1], 0.45f);
    model_free_car(menu);
    model_free_car(race);
    model_close_specdb(tables);
    disc_close_volume(disc);
}

/* The phantom opponents' labels, those that are guest phantoms' cars and
 * those that are labels alone: each is the one phantom car, in race
 * detail, with the six paints of its colour rows, the paint it is asked
 * for (taken round the six) on its body. */
TEST(CarOnTheTestDisc, EveryPhantomLabelIsThePhantomCarInTheAskedPaint)
{
    DiscVolume *disc = disc_open_volume(KIVO_FIXTURE_DISC_IMAGE, nullptr);
    ASSERT_NE(disc, nullptr);
    CarSpecTables *tables = model_open_specdb(disc);
    ASSERT_NE(tables, nullptr);
    const struct {
        int label, colour, paint;
    } cases[] = {{1, 0, 0}, {6, 5, 5}, {7, 3, 3}, {50, 13, 1}, {99, -1, 5}};
    for (const auto &c : cases) {
        char label[32];
        snprintf(label, sizeof label, "kivo_phantom_%02d", c.label);
        SCOPED_TRACE(label);
        CarModel *car = model_build_car_race(disc, tables, label, c.colour, 95, c.label, nullptr, nullptr);
        ASSERT_NE(car, nullptr);
        EXPECT_STREQ(car->model_name, kFixtureDiscPhantomModel);
        EXPECT_EQ(car->colour_count, (uint32_t)FIXTURE_DISC_PHANTOM_PAINTS);
        for (int k = 0; k < 3; k++)
            EXPECT_EQ(car->body->triangles[0].v[0].color[k], kFixtureDiscPhantomPaints[c.paint][k]) << k;
        for (int w = 0; w < 4; w++)
            EXPECT_NE(car->wheel_models[w], nullptr) << w;
        model_free_car(car);
    }
    model_close_specdb(tables);
    disc_close_volume(disc);
}
