/*
 * The car ratings and the car spec evaluator on the engine's test disc,
 * as the program makes them at start-up: the evaluator loads, and the
 * disc's race car is rated with its power and weight.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "race/lifted/race_eval.h"
#include "race/lifted/race_ratings.h"
#include "tools/fixture/fixture_guest_race.h"
#include "platform/host/host.h"
#include "sim/core/guest_runtime.h"

TEST(RaceOnTheTestDisc, TheEvaluatorLoadsAndTheRaceCarIsRated)
{
    CarEvaluator *e = race_eval_create(KIVO_FIXTURE_DISC_IMAGE);
    EXPECT_NE(e, nullptr);
    race_eval_destroy(e);
    CarRatings *r = race_ratings_create(KIVO_FIXTURE_DISC_IMAGE);
    SpecCode car = FIXTURE_DISC_RACE_CAR;
    float rating = 0;
    int32_t power = 0, weight = 0;
    ASSERT_EQ(race_ratings_lookup(r, &car, 1, &rating, &power, &weight), 1);
    EXPECT_GT(rating, 0.0f);
    EXPECT_GT(power, 100);
    EXPECT_EQ(weight, 1300 - 70);
    race_ratings_destroy(r);
}

/* A new car of the disc's race car, as the garage's addNewCar asks the
 * evaluator for it: its summary has the rated power and weight, its
 * installed parts are those the game's own part queries read back
 * through the disc's name tables. */
TEST(RaceOnTheTestDisc, TheRaceCarIsBuiltAsANewCar)
{
    CarRatings *r = race_ratings_create(KIVO_FIXTURE_DISC_IMAGE);
    SpecCode code = FIXTURE_DISC_RACE_CAR;
    float rating = 0;
    int32_t power = 0, weight = 0;
    ASSERT_EQ(race_ratings_lookup(r, &code, 1, &rating, &power, &weight), 1);
    race_ratings_destroy(r);

    CarEvaluator *e = race_eval_create(KIVO_FIXTURE_DISC_IMAGE);
    ASSERT_NE(e, nullptr);
    uint8_t unit[GAME_COMPACT_UNIT_SIZE] = {};
    FullCarRecord record;
    int made = race_eval_make_car(e, FIXTURE_DISC_RACE_CAR_LABEL, -1, 0, 7, unit, &record);
    race_eval_destroy(e);
    ASSERT_EQ(made, 1);
    uint64_t flags = plat_read_u64le(unit + 8);
    EXPECT_EQ(plat_read_u64le(unit), FIXTURE_DISC_RACE_CAR);
    EXPECT_EQ(flags & 1, 1u);
    /* the chassis row's mass, which the rating gives less its 70 kg */
    EXPECT_EQ(int32_t(flags >> 32 & 0x1FFF), 1300);
    EXPECT_EQ(weight, 1300 - 70);
    EXPECT_NEAR(double(flags >> 9 & 0x3FFFF) / 100.0, double(power), 1.0);
    /* the builder's first bit of each part kind and the one the garage's
     * part query reads from the name tables agree */
    CoreNameTables names;
    ASSERT_EQ(core_read_name_tables(KIVO_FIXTURE_DISC_IMAGE, &names), 1);
    std::vector<uint8_t> image(GUEST_IMAGE_SIZE);
    ASSERT_EQ(race_eval_load_core(image.data(), KIVO_FIXTURE_DISC_IMAGE), 1);
    GuestRuntime saved = *guest_runtime();
    guest_runtime()->base = image.data();
    for (int kind = 1; kind <= 31; kind++) {
        int named = names.bytes[124 + kind - 1];
        EXPECT_EQ(race_eval_part_base_bit(kind), named == 255 ? -1 : named) << "kind " << kind;
    }
    *guest_runtime() = saved;
    const uint8_t *bits = (const uint8_t *)&record + 1164;
    EXPECT_NE(std::count(bits, bits + 12, 0), 12) << "no installed part";
}
