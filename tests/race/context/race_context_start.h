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

/* A one-lap licence test of kind 1 ("l0a01") of the test car alone on
 * the test course; `row` holds its RACE row. */
inline RaceRequest licence_request(const RaceFlowDisc &disc, uint8_t (&row)[RACE_ROW_SIZE])
{
    RaceRequest request = disc.disc.request(1);
    memset(row, 0, sizeof row);
    row[0x3E] = 1; /* one official car */
    row[0x43] = 1; /* one lap */
    request.race_row = row;
    request.exam_kind = 1;
    request.spectator = 0;
    request.laps = 1;
    snprintf(request.exam_label, sizeof request.exam_label, "%s", "l0a01");
    return request;
}

/* Race steps until the player finished (at most 20,000). */
inline void run_to_finish(RaceContext *c)
{
    for (int i = 0; i < 20000 && race_time_since_finish(c) < 0.0; i++)
        race_step(c, 1.0 / 60.0);
    ASSERT_GE(race_time_since_finish(c), 0.0);
}

#endif
