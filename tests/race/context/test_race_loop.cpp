/*
 * The main loop's race checks on the oval.
 */
#include <stdio.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/app/app_loop.h"
#include "tests/race/context/race_context_test.h"

TEST(RaceLoop, Explore)
{
    EnvSwitch drive("KIVO_RACE_TEST_DRIVE", "1");
    RaceFlowDisc disc;
    RaceContextPtr c(disc.path);
    race_set_laps(c.c, 1);
    std::string msg;
    ASSERT_TRUE(start_arcade(c.c, 0, &msg)) << msg;
    ASSERT_EQ(race_load_scene(c.c), 1);
    int i = 0;
    for (; i < 30000 && !race_is_over(c.c); i++) {
        race_step(c.c, 1.0 / 60.0);
        if (i % 1000 == 0)
            printf("step %d finish %f\n", i, race_time_since_finish(c.c));
    }
    printf("over at %d finish %f\n", i, race_time_since_finish(c.c));
}
