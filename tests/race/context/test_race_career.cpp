/*
 * The career's examinations started through the race flow: a licence
 * test and a mission built from the test disc's game database run as
 * prepared races; an unknown one is refused with the builder's reason.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "race/lifted/race_career.h"
#include "tests/race/context/race_context_test.h"

namespace {

std::vector<uint8_t> licence_row(uint8_t entries)
{
    std::vector<uint8_t> row(RACE_ROW_SIZE, 0);
    row[0] = RACE_TEST_COURSE_ID;
    row[62] = entries;
    row[67] = 1;
    return row;
}

TEST(RaceCareer, ExaminationsRunAsPreparedRaces)
{
    RaceFlowDisc flow(false);
    flow.disc.extra.push_back({DB_SPEC_DEFAULT_ROOT "/RACE.idi", fixture_vxid({{"l0b0001", 1}, {"ms0001", 2}})});
    flow.disc.extra.push_back(
        {DB_SPEC_DEFAULT_ROOT "/RACE.dbt", fixture_vxdb(RACE_ROW_SIZE, {{1, licence_row(6)}, {2, licence_row(2)}})});
    for (uint32_t id : {1u, 2u}) {
        std::vector<uint8_t> list(24, 0);
        list[0] = 1;
        std::memcpy(&list[8], &flow.disc.car, 4);
        list[16] = 1;
        char path[96];
        std::snprintf(path, sizeof path, DB_SPEC_DEFAULT_ROOT "/RACES/%016llX",
                      (unsigned long long)((uint64_t)SPEC_RACE << 32 | id));
        flow.disc.extra.push_back({path, list});
    }
    flow.path = flow.disc.write();
    CoreRaceTables tables = {};
    std::memcpy(tables.bytes, "AB\0CD", 6);
    core_set_race_tables(&tables);

    RaceContextPtr c(flow.path);
    ASSERT_NE(c.c, nullptr);
    char msg[256];
    ASSERT_EQ(race_start_examination(c.c, "l0b0001", 0, msg, sizeof msg), 1) << msg;
    EXPECT_STREQ(race_course_label(c.c), RACE_TEST_COURSE);
    EXPECT_STREQ(race_car_label(c.c), RACE_TEST_CAR);
    ASSERT_NE(race_session_of(c.c), nullptr);
    /* a two-car licence test of the list's one car */
    EXPECT_EQ(race_session_official_count(race_session_of(c.c)), 2);
    race_end(c.c);

    ASSERT_EQ(race_start_examination(c.c, "ms0001", 1, msg, sizeof msg), 1) << msg;
    EXPECT_EQ(race_session_official_count(race_session_of(c.c)), 2);
    race_end(c.c);

    EXPECT_EQ(race_start_examination(c.c, "l0b0002", 0, msg, sizeof msg), 0);
    EXPECT_STREQ(msg, "cannot prepare licence l0b0002: RACE row");
    EXPECT_EQ(race_start_next_round(c.c, "ch0600", 1, nullptr, msg, sizeof msg), 0);
    EXPECT_STREQ(msg, "Cannot load championship round ch0600");
    core_set_race_tables(nullptr);
    EXPECT_EQ(race_start_examination(c.c, "l0b0001", 0, msg, sizeof msg), 0);
    EXPECT_STREQ(msg, "cannot prepare licence l0b0001: arguments");
}

} // namespace
