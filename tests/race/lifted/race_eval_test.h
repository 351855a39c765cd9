/*
 * race_eval_test.h: the evaluator's test disc, and the caller's state an
 * evaluation or a car rating must leave as it was.
 */
#ifndef KIVO_TESTS_RACE_LIFTED_RACE_EVAL_TEST_H
#define KIVO_TESTS_RACE_LIFTED_RACE_EVAL_TEST_H

#include <gtest/gtest.h>

#include <cfenv>
#include <cstring>

#include "tests/race/lifted/race_eval_disc.h"

/* A caller's runtime with a marker image, a missing-function record and
 * upward rounding. */
struct EvalCaller {
    std::vector<uint8_t> image = std::vector<uint8_t>(64, 0xAB);
    GuestRuntime before;
    EvalCaller()
    {
        GuestRuntime *rt = guest_runtime();
        std::memset(rt, 0, sizeof *rt);
        rt->base = image.data();
        rt->work_area = 0x4321;
        rt->a4 = 21;
        rt->a5 = 22;
        before = *rt;
        race_session_restore_missing_function(0x00400456u);
        std::fesetround(FE_UPWARD);
    }
    ~EvalCaller()
    {
        std::fesetround(FE_TONEAREST);
        race_session_clear_missing_function();
        std::memset(guest_runtime(), 0, sizeof(GuestRuntime));
    }
    void expect_kept() const
    {
        EXPECT_EQ(std::memcmp(guest_runtime(), &before, sizeof before), 0);
        EXPECT_EQ(std::fegetround(), FE_UPWARD);
        EXPECT_EQ(race_session_missing_function(), 0x00400456u);
    }
};

#endif
