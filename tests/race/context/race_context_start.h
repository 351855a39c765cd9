/*
 * race_context_start.h: the start of a loaded test race for the race
 * context's cases (race_context_test.h serves the benchmarks too, which
 * have no test framework).
 */
#ifndef KIVO_TESTS_RACE_CONTEXT_RACE_CONTEXT_START_H
#define KIVO_TESTS_RACE_CONTEXT_RACE_CONTEXT_START_H

#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "tests/race/context/race_context_test.h"

/* An arcade race of the test car against one of itself, its scene
 * loaded (the headless view loads at once). */
inline void start_race(RaceContextPtr &c)
{
    std::string msg;
    ASSERT_EQ(start_arcade(c.c, 1, &msg), 1) << msg;
    ASSERT_EQ(race_load_scene(c.c), 1);
}

/* A field of the player and phantoms (the disc's phantom labels, the
 * phantom option on) started and its scene loaded; the field's set-up
 * lines on stderr are dropped. */
inline void start_phantom_field(RaceContextPtr &c, int32_t field)
{
    race_set_next_field_size(field);
    std::string msg;
    testing::internal::CaptureStderr();
    int ok = start_arcade(c.c, 0, &msg);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(ok, 1) << msg;
    ASSERT_EQ(race_load_scene(c.c), 1);
}

/* Race steps until the player finished (at most 20,000). */
inline void run_to_finish(RaceContext *c)
{
    for (int i = 0; i < 20000 && race_time_since_finish(c) < 0.0; i++)
        race_step(c, 1.0 / 60.0);
    ASSERT_GE(race_time_since_finish(c), 0.0);
}

#endif
