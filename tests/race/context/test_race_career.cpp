/*
 * The career's races started through the race flow from the test disc's
 * game database: a licence test and a mission, a career event of the
 * player's car, and a championship begun, continued to its next round and
 * restored from a stored context; refusals with the builders' reasons.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "race/lifted/race_career.h"
#include "tests/race/context/race_context_test.h"

namespace {

// Builds a RACE row that is zero except for the course, the entry count in byte 62 and byte 67.
// The entry count is not always the field size: the licence test below uses a row with 6 entries
// and still starts two cars.
std::vector<uint8_t> licence_row(uint8_t entries)
{
    std::vector<uint8_t> row(RACE_ROW_SIZE, 0);
    row[0] = RACE_TEST_COURSE_ID;
    row[62] = entries;
    row[67] = 1;
    return row;
}

// Starts a licence test (third argument 0) and a mission (1) on one context, then checks the
// refusals. Each started race is ended before the next start.
TEST(RaceCareer, ExaminationsRunAsPreparedRaces)
{
    RaceFlowDisc flow(false);
    // The index maps a label to a row id, and that id must agree in three places: here, in the
    // table's rows and in the low half of the RACES file name. For l0b0001 it is 1 in all three.
    flow.disc.extra.push_back({DB_SPEC_DEFAULT_ROOT "/RACE.idi", fixture_vxid({{"l0b0001", 1}, {"ms0001", 2}})});
    flow.disc.extra.push_back(
        {DB_SPEC_DEFAULT_ROOT "/RACE.dbt", fixture_vxdb(RACE_ROW_SIZE, {{1, licence_row(6)}, {2, licence_row(2)}})});
    for (uint32_t id : {1u, 2u}) {
        // One list with one entry: an 8-byte header whose first byte is the count, then the car
        // key at 8 and the paint at 16.
        std::vector<uint8_t> list(24, 0);
        list[0] = 1;
        std::memcpy(&list[8], &flow.disc.car, 4);
        list[16] = 1;
        char path[96];
        std::snprintf(path, sizeof path, DB_SPEC_DEFAULT_ROOT "/RACES/%016llX",
                      (unsigned long long)((uint64_t)SPEC_RACE << 32 | id));
        flow.disc.extra.push_back({path, list});
    }
    // Index, table and lists must all be added before this call, because the context opens the
    // path it returns.
    flow.path = flow.disc.write();
    CoreRaceTables tables = {};
    // The length is explicit because the text holds a zero byte in the middle, where a string copy
    // would stop.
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

    // This label is not in the index, so the start returns 0 and the reason names the RACE row.
    EXPECT_EQ(race_start_examination(c.c, "l0b0002", 0, msg, sizeof msg), 0);
    EXPECT_STREQ(msg, "cannot prepare licence l0b0002: RACE row");
    EXPECT_EQ(race_start_next_round(c.c, "ch0600", 1, nullptr, msg, sizeof msg), 0);
    EXPECT_STREQ(msg, "Cannot load championship round ch0600");
    // Without the tables even the label that started above is refused, so this step has to come
    // last.
    core_set_race_tables(nullptr);
    EXPECT_EQ(race_start_examination(c.c, "l0b0001", 0, msg, sizeof msg), 0);
    EXPECT_STREQ(msg, "cannot prepare licence l0b0001: arguments");
}

// Stores v little-endian in eight bytes from at, so 0x0102 at 8 gives b[8] = 2 and b[9] = 1. There
// is no bounds check: the caller must leave at + 8 within the vector.
void put_u64(std::vector<uint8_t> &b, size_t at, uint64_t v)
{
    for (int i = 0; i < 8; i++)
        b[at + i] = uint8_t(v >> (8 * i));
}

/* A RACES list of {key, paint}. */
std::vector<uint8_t> races_list(const std::vector<uint64_t> &keys)
{
    // Two keys make 40 bytes: keys at 8 and 24, paints 1 and 2 at 16 and 32. The count is a single
    // byte, so a list can hold at most 255 keys.
    std::vector<uint8_t> b(8 + 16 * keys.size(), 0);
    b[0] = uint8_t(keys.size());
    for (size_t k = 0; k < keys.size(); k++) {
        put_u64(b, 8 + 16 * k, keys[k]);
        b[16 + 16 * k] = uint8_t(k + 1);
    }
    return b;
}

// The name is the 64-bit key in 16 hex digits, SPEC_RACE in the upper eight and the row id in the
// lower eight.
std::string races_path(uint32_t id)
{
    char path[96];
    std::snprintf(path, sizeof path, DB_SPEC_DEFAULT_ROOT "/RACES/%016llX",
                  (unsigned long long)((uint64_t)SPEC_RACE << 32 | id));
    return path;
}

TEST(RaceCareer, EventsAndChampionshipsRunAsPreparedRaces)
{
    RaceFlowDisc flow(false);
    /* two ENEMY_CARS entries of the test car: its default parts, no
     * settings */
    const uint64_t enemy[2] = {(uint64_t)SPEC_ENEMY_CARS << 32 | 20, (uint64_t)SPEC_ENEMY_CARS << 32 | 21};
    for (uint32_t id : {20u, 21u}) {
        // Bytes 16 to 23 keep the 0xFF fill, since only the two keys before them are written.
        std::vector<uint8_t> row(24, 0xFF);
        put_u64(row, 0, flow.disc.car);
        put_u64(row, 8, (uint64_t)SPEC_DEFAULT_PARTS << 32 | flow.disc.car);
        flow.disc.rows.add(SPEC_ENEMY_CARS, id, row);
    }
    // ch0300 has no row of its own. It names the championship, whose rounds are ch0301 to ch0303,
    // hence the three rounds expected below.
    flow.disc.extra.push_back({DB_SPEC_DEFAULT_ROOT "/RACE.idi",
                               fixture_vxid({{"ev0001", 3}, {"ch0301", 4}, {"ch0302", 5}, {"ch0303", 6}})});
    flow.disc.extra.push_back({DB_SPEC_DEFAULT_ROOT "/RACE.dbt",
                               fixture_vxdb(RACE_ROW_SIZE, {{3, licence_row(3)},
                                                            {4, licence_row(6)},
                                                            {5, licence_row(6)},
                                                            {6, licence_row(6)}})});
    for (uint32_t id = 3; id <= 6; id++)
        flow.disc.extra.push_back({races_path(id), races_list({enemy[0], enemy[1]})});
    flow.path = flow.disc.write();
    CoreRaceTables tables = {};
    std::memcpy(tables.bytes, "AB\0CD", 6);
    core_set_race_tables(&tables);

    /* the player's car: the test car's setup in its first slot */
    FullCarRecord car;
    std::memset(&car, 0, sizeof car);
    {
        // The fixture writes through the global guest runtime, so that is pointed at a scratch
        // image and put back before the image is freed. Otherwise its base would dangle.
        GuestRuntime saved = *guest_runtime();
        std::vector<uint8_t> image(GUEST_IMAGE_SIZE);
        guest_runtime()->base = image.data();
        FixtureCarRows scratch;
        fixture_car_plausible(scratch, 1, 0x100000u);
        guest_copy_out(car.setups[0].bytes, 0x100000u, CAR_SETUP_SLOT_SIZE);
        *guest_runtime() = saved;
    }

    RaceContextPtr c(flow.path);
    char msg[256];
    uint32_t state = 0x12345678u;
    int32_t round = -1, rounds = -1;
    ASSERT_EQ(race_start_event(c.c, &car, nullptr, "ev0001", 0, &state, &round, &rounds, msg, sizeof msg), 1) << msg;
    EXPECT_EQ(race_session_official_count(race_session_of(c.c)), 3);
    // The start writes back through state, so the later starts here go on from the changed value.
    EXPECT_NE(state, 0x12345678u);
    EXPECT_STREQ(race_course_label(c.c), RACE_TEST_COURSE);
    /* a single event has no championship field */
    int32_t points[6] = {1, 2, 3, 4, 5, 6}, standings[6] = {};
    EXPECT_EQ(race_championship_field(c.c, points), 0);
    EXPECT_EQ(race_championship_standings(c.c, points, standings), 0);
    race_end(c.c);

    /* a championship of three rounds from its first, then its second;
     * the first round's field starts with no points, and the standings
     * give each car's total at its place */
    ASSERT_EQ(race_start_event(c.c, &car, nullptr, "ch0300", 1, &state, &round, &rounds, msg, sizeof msg), 1) << msg;
    EXPECT_EQ(round, 0);
    EXPECT_EQ(rounds, 3);
    EXPECT_EQ(race_session_official_count(race_session_of(c.c)), 6);
    ASSERT_EQ(race_championship_field(c.c, points), 1);
    for (int32_t p : points)
        EXPECT_EQ(p, 0);
    // Totals are indexed by car and standings by order_index: if car 0 had order_index 5,
    // standings[5] would be 60. Distinct totals make a mix-up show.
    const int32_t totals[6] = {60, 50, 40, 30, 20, 10};
    ASSERT_EQ(race_championship_standings(c.c, totals, standings), 1);
    for (int32_t i = 0; i < 6; i++) {
        RaceCarStatus st;
        ASSERT_EQ(race_session_car_status(race_session_of(c.c), i, &st), 1);
        ASSERT_GE(st.order_index, 0);
        ASSERT_LT(st.order_index, 6);
        EXPECT_EQ(standings[st.order_index], totals[i]) << "car " << i;
    }
    EXPECT_EQ(race_championship_standings(c.c, nullptr, standings), 0);
    race_end(c.c);
    // Rounds count from zero, so 1 is the second. No car is passed, and the championship has to
    // outlast the race_end above.
    ASSERT_EQ(race_start_next_round(c.c, "ch0300", 1, &rounds, msg, sizeof msg), 1) << msg;
    EXPECT_EQ(rounds, 3);
    race_end(c.c);
    // With three rounds the last valid index is 2, so 3 is refused.
    EXPECT_EQ(race_start_next_round(c.c, "ch0300", 3, &rounds, msg, sizeof msg), 0);
    EXPECT_STREQ(msg, "Cannot load championship round ch0300");

    /* restored at its last round from a stored context */
    std::vector<uint8_t> context(RACE_CHAMPIONSHIP_CONTEXT_SIZE, 0);
    std::memcpy(context.data(), "ch0300", 6);
    context[32] = 1;
    context[33] = 2;
    context[34] = 2;
    // Keys sit 16 bytes apart from offset 40. Entry 0 stays zero and the others alternate:
    // enemy[1] at 56, enemy[0] at 72, up to enemy[1] at 120.
    for (int i = 1; i < 6; i++)
        put_u64(context, 40 + 16 * i, enemy[i % 2]);
    ASSERT_EQ(race_start_event(c.c, &car, context.data(), "ch0300", 1, &state, &round, &rounds, msg, sizeof msg), 1)
        << msg;
    EXPECT_EQ(round, 2);
    EXPECT_EQ(rounds, 3);
    race_end(c.c);

    // Three refusals: no car, a label missing from the index, and a championship label that leads
    // to no race.
    EXPECT_EQ(race_start_event(c.c, nullptr, nullptr, "ev0001", 0, &state, &round, &rounds, msg, sizeof msg), 0);
    EXPECT_STREQ(msg, "cannot prepare career event ev0001: owned setup");
    EXPECT_EQ(race_start_event(c.c, &car, nullptr, "ev0002", 0, &state, &round, &rounds, msg, sizeof msg), 0);
    EXPECT_STREQ(msg, "cannot prepare career event ev0002: race lookup");
    EXPECT_EQ(race_start_event(c.c, &car, nullptr, "ch00", 1, &state, &round, &rounds, msg, sizeof msg), 0);
    EXPECT_STREQ(msg, "cannot prepare career event ch00: race lookup");
    core_set_race_tables(nullptr);
}

} // namespace
