/*
 * race_session_run.h: a whole race of the session, as the race tests run
 * it, with the hashes they pin.
 */
#ifndef KIVO_TESTS_RACE_LIFTED_RACE_SESSION_RUN_H
#define KIVO_TESTS_RACE_LIFTED_RACE_SESSION_RUN_H

#include <gtest/gtest.h>

#include "tests/race/lifted/race_session_test.h"

/* A race run to the finish of every car (or `most` steps): the guest
 * image's hash after steps 1 and 600 and at the finish, and the cars'
 * random state as creation left it. */
constexpr int kRaceMostSteps = 14400;
struct RaceRun {
    int end = 0;
    uint64_t hash_1 = 0, hash_600 = 0, hash_end = 0;
    uint32_t frame_1 = 0, random_state = 0;
};

inline RaceRun run_race(const std::string &path, const RaceRequest &r, int most = kRaceMostSteps)
{
    RaceRun run;
    RaceSessionPtr s(path, r);
    EXPECT_NE(s.s, nullptr) << s.msg;
    if (!s.s)
        return run;
    EXPECT_EQ(race_session_frame(s.s), 0u);
    run.random_state = guest_read_u32(SIM_CAR_RANDOM_STATE);
    for (int step = 1; step <= most && run.end == 0; step++) {
        EXPECT_EQ(race_session_step(s.s), 1) << "step " << step;
        if (step == 1) {
            run.hash_1 = guest_image_hash();
            run.frame_1 = race_session_frame(s.s);
        }
        if (step == 600)
            run.hash_600 = guest_image_hash();
        int finished = 0;
        for (int i = 0; i < 6; i++) {
            RaceCarStatus st;
            EXPECT_EQ(race_session_car_status(s.s, i, &st), 1);
            finished += st.finished;
        }
        if (finished == 6) {
            run.end = step;
            run.hash_end = guest_image_hash();
        }
        if (::testing::Test::HasFailure())
            break;
    }
    return run;
}

#endif
