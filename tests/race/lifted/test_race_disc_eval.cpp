/*
 * The car ratings and the car spec evaluator on the engine's test disc,
 * as the program makes them at start-up: the evaluator loads, and the
 * disc's race car is rated with its power and weight.
 */
#include <gtest/gtest.h>

#include "race/lifted/race_eval.h"
#include "race/lifted/race_ratings.h"
#include "tools/fixture/fixture_guest_race.h"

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
