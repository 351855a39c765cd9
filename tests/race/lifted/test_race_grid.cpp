/*
 * The field's set-up functions: the current setup of a car record, the
 * opponent slots and paints drawn from the event random state, a RACE row
 * as the race-settings record, its target times and the console's float
 * to unsigned conversion.
 */
#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "race/lifted/race_session.h"
#include "sim/core/race_core.h"

namespace {

/* Runs f with the host rounding toward zero, as creation does. */
template <typename F> void toward_zero(F f)
{
    int saved = fegetround();
    fesetround(FE_TOWARDZERO);
    // A failed ASSERT inside f returns from f alone, so the rounding mode is still put back
    // afterwards.
    f();
    fesetround(saved);
}

TEST(RaceGrid, CurrentSetup)
{
    FullCarRecord car;
    std::memset(&car, 0, sizeof car);
    for (int k = 0; k < 3; k++)
        std::memset(car.setups[k].bytes, 0x10 + k, sizeof car.setups[k].bytes);
    // Setup 2 starts with eight 0xFF bytes, and that is enough for it to be refused although its
    // index is in range.
    std::memset(car.setups[2].bytes, 0xFF, 8);
    CarSetupSlot out;
    const struct {
        uint32_t active;
        int ok;
    } cases[] = {{0, 1}, {1, 1}, {2, 0}, {3, 0}, {0xFFFFFFFFu, 0}};
    for (const auto &c : cases) {
        // FULL_CAR_ACTIVE_SETUP counts from the start of the record, while rest begins behind the
        // three setups, so their size is taken off.
        std::memcpy(car.rest + (FULL_CAR_ACTIVE_SETUP - 3 * CAR_SETUP_SLOT_SIZE), &c.active, 4);
        // The fill shows whether a refusal left out alone: byte 100 is 0x10 or 0x11 after a copy
        // and still 0xAA otherwise.
        std::memset(out.bytes, 0xAA, sizeof out.bytes);
        EXPECT_EQ(race_copy_current_setup(&car, &out), c.ok) << c.active;
        if (c.ok)
            EXPECT_EQ(out.bytes[100], 0x10 + c.active) << c.active;
        else
            EXPECT_EQ(out.bytes[100], 0xAA) << c.active << ": nothing read";
    }
    EXPECT_EQ(race_copy_current_setup(nullptr, &out), 0);
    EXPECT_EQ(race_copy_current_setup(&car, nullptr), 0);
}

TEST(RaceGrid, OpponentSlots)
{
    int32_t state;
    race_set_default_rng(&state);
    EXPECT_EQ(state, 0x12345678);
    race_set_default_rng(nullptr);

    const uint8_t occupancy[3] = {0, 0, 0};
    int32_t out[5], reference = state;
    // Five picks from three free slots: the first three must be distinct, and with no slot free
    // after that the last two may repeat.
    ASSERT_EQ(race_pick_opponent_slots(occupancy, 3, 5, &state, out), 1);
    std::vector<int32_t> first(out, out + 3);
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, (std::vector<int32_t>{0, 1, 2})) << "three distinct slots while any are free";
    /* then drawn slots as they come */
    for (int p = 0; p < 5; p++) {
        // Redraws the same sequence from a copy of the state, cutting a float times 3 down to a
        // slot number. The draws for the first three picks are made as well, though not compared,
        // or the reference would fall out of step.
        int32_t drawn = (int32_t)(guest_random_float(&reference) * 3.0f);
        if (p >= 3)
            EXPECT_EQ(out[p], drawn) << "pick " << p;
    }
    EXPECT_EQ(state, reference) << "one draw a pick";

    const uint8_t taken[4] = {1, 0, 1, 1};
    race_set_default_rng(&state);
    ASSERT_EQ(race_pick_opponent_slots(taken, 4, 1, &state, out), 1);
    EXPECT_EQ(out[0], 1) << "the one free slot";
    // Refused in turn: six picks, no slots, 257 slots and a null occupancy.
    EXPECT_EQ(race_pick_opponent_slots(taken, 4, 6, &state, out), 0);
    EXPECT_EQ(race_pick_opponent_slots(taken, 0, 1, &state, out), 0);
    EXPECT_EQ(race_pick_opponent_slots(taken, 257, 1, &state, out), 0);
    EXPECT_EQ(race_pick_opponent_slots(nullptr, 4, 1, &state, out), 0);
}

TEST(RaceGrid, PaintFromEntry)
{
    // The value counts paints from 1, so 1 gives index 0 and 4 gives 3 of four. 0 and the largest
    // value give -1, and one past the count gives the fallback. 1 << 32 must be compared in full:
    // cut to 32 bits it would be 0 and give -1.
    const struct {
        uint64_t value;
        int32_t count, fallback, index;
    } cases[] = {{0, 4, 2, -1}, {UINT64_MAX, 4, 2, -1}, {1, 4, 2, 0}, {4, 4, 2, 3}, {5, 4, 2, 2}, {1ull << 32, 4, 2, 2}};
    for (const auto &c : cases)
        EXPECT_EQ(race_paint_from_entry(c.value, c.count, c.fallback), c.index) << c.value;
}

// Lays out a table as the count in v[0], colours from v[1] and the fixed paint's index in v[33],
// where -1 means none is fixed yet. The gap leaves room for 32 colours.
PaintTable table(std::initializer_list<uint32_t> colours, int32_t fixed)
{
    PaintTable t;
    std::memset(&t, 0, sizeof t);
    t.v[0] = (int32_t)colours.size();
    int k = 1;
    for (uint32_t c : colours)
        t.v[k++] = (int32_t)c;
    t.v[33] = fixed;
    return t;
}

TEST(RaceGrid, PaintWeights)
{
    toward_zero([] {
        PaintWeights w[6];
        // Valid fixed indices for two colours are -1, 0 and 1, so both 2 and -2 are refused, as is
        // a table with no colours.
        PaintTable bad[1] = {table({0xFF0000, 0x00FF00}, 2)};
        EXPECT_EQ(race_weigh_paint_choices(bad, 1, w), 0) << "a fixed index equal to the count";
        bad[0].v[33] = -2;
        EXPECT_EQ(race_weigh_paint_choices(bad, 1, w), 0);
        PaintTable none[1] = {table({}, -1)};
        EXPECT_EQ(race_weigh_paint_choices(none, 1, w), 0);
        EXPECT_EQ(race_weigh_paint_choices(bad, 7, w), 0);

        /* car 1's rival wears red fixed: its own red weighs 10000 more
         * against it, so its blue comes first by far */
        PaintTable t[2] = {table({0x0000FF}, 0), table({0x0000FF, 0xFF0000}, -1)};
        ASSERT_EQ(race_weigh_paint_choices(t, 2, w), 1);
        ASSERT_EQ(w[1].count, 2);
        EXPECT_EQ(w[1].candidates[1].index, 1) << "sorted ascending: blue last";
        EXPECT_LT(w[1].candidates[0].weight, 0.001f);
        // The weights are scaled to add up to 1 for each car, so a car with one paint has weight
        // 1.
        EXPECT_FLOAT_EQ(w[1].candidates[0].weight + w[1].candidates[1].weight, 1.0f);
        EXPECT_EQ(w[0].count, 1);
        EXPECT_FLOAT_EQ(w[0].candidates[0].weight, 1.0f);

        int32_t state = 0x12345678;
        // Writes the chosen paint into v[33] of the table itself, so from here on both cars have a
        // fixed paint. The start state is set just above to keep the draw repeatable.
        ASSERT_EQ(race_pick_event_paints(t, 2, &state), 1);
        EXPECT_EQ(t[1].v[33], 1) << "the paint apart from the rival's";
        EXPECT_EQ(t[0].v[33], 0);
        EXPECT_NE(state, 0x12345678) << "one draw";
        EXPECT_EQ(race_pick_event_paints(t, 2, nullptr), 0);

        PaintTable single[1] = {table({0x123456}, -1)};
        state = 5;
        ASSERT_EQ(race_pick_event_paints(single, 1, &state), 1);
        EXPECT_EQ(single[0].v[33], 0);
        EXPECT_EQ(state, 5) << "a car with one paint gets it without a draw";
    });
}

TEST(RaceGrid, RaceRowAsSettingsAndTargetTimes)
{
    // Byte i holds i + 1, so an expected value names its source: 134 in the settings comes from
    // row byte 133. The bytes changed below are exceptions to this.
    uint8_t row[RACE_ROW_SIZE];
    for (int i = 0; i < RACE_ROW_SIZE; i++)
        row[i] = (uint8_t)(i + 1);
    row[137] = 0xFE; /* -2 */
    row[107] = 9;
    row[114] = 0;
    uint8_t out[RACE_SETTINGS_SIZE];
    // A nonzero fill, so the zeros expected at 0x03, 0x6B and 0x7F show that the call wrote them.
    std::memset(out, 0x77, sizeof out);
    race_row_to_guest_settings(row, out);
    const struct {
        int at;
        uint8_t value;
    } bytes[] = {{0x00, 134}, {0x01, 68}, {0x02, 69}, {0x03, 0},    {0x04, 76},  {0x07, 79},  {0x0C, 96},  {0x18, 84},
                 {0x20, 100}, {0x21, 0xFF}, {0x22, 101}, {0x2C, 9}, {0x31, 4},  {0x32, 116}, {0x33, 113}, {0x38, 25},
                 {0x39, 26},  {0x40, 62},  {0x41, 135}, {0x44, 136}, {0x46, 118}, {0x48, 140}, {0x49, 139}, {0x4A, 137},
                 {0x4B, 50},  {0x4C, 80},  {0x4E, 67},  {0x53, 133}, {0x54, 21},  {0x5E, 55},  {0x60, 146}, {0x6A, 145},
                 {0x6B, 0},   {0x7F, 0}};
    for (const auto &b : bytes)
        EXPECT_EQ(out[b.at], b.value) << "record byte 0x" << std::hex << b.at;
    // The second pass covers the other side of two rules: -1 in byte 137 gives 0xFF just as -2
    // did, and a nonzero byte 114 is copied where 0 was replaced by 4.
    row[137] = 0xFF;
    row[114] = 3;
    race_row_to_guest_settings(row, out);
    EXPECT_EQ(out[0x21], 0xFF);
    EXPECT_EQ(out[0x31], 3);

    uint8_t times[RACE_ROW_SIZE] = {};
    EXPECT_EQ(race_target_time(times, 0), RACE_NO_TIME);
    // Minutes, seconds and a two-byte millisecond part, low byte first: 1 * 60000 + 2 * 1000 + 345
    // = 62345. Time 2 is left at zero and so counts as no time.
    times[120] = 1, times[121] = 2, times[28] = 345 & 0xFF, times[29] = 345 >> 8;
    EXPECT_EQ(race_target_time(times, 1), 62345);
    EXPECT_EQ(race_target_time(times, 2), RACE_NO_TIME);
    EXPECT_EQ(race_time_or_none(1, 500), 500);
    EXPECT_EQ(race_time_or_none(0, 500), RACE_NO_TIME);
}

TEST(RaceGrid, FloatToUnsigned)
{
    toward_zero([] {
        // The result is cut toward zero. From 2^32 up it stays at 0xFFFFFFFF; a negative value
        // keeps its signed bit pattern, so -1.5 becomes -1, or 0xFFFFFFFF, and -3e9 stops at
        // 0x80000000. 2147483520 is the last float below 2^31, so the two rows around it test both
        // sides of the signed limit.
        const struct {
            float x;
            uint32_t u;
        } cases[] = {{3e9f, 3000000000u},      {-1.5f, 0xFFFFFFFFu},     {5e9f, 0xFFFFFFFFu},      {0.0f, 0},
                     {2147483648.0f, 0x80000000u}, {2147483520.0f, 2147483520u}, {-3e9f, 0x80000000u},
                     {INFINITY, 0xFFFFFFFFu},  {NAN, 0x7FFFFFFFu},       {1.99f, 1}};
        for (const auto &c : cases)
            EXPECT_EQ(race_float_to_unsigned(c.x), c.u) << c.x;
        // The difference is converted by the same rules: 1.0 - 2.5 = -1.5 again gives 0xFFFFFFFF.
        EXPECT_EQ(race_float_diff_to_unsigned(3.5e9f, 0.5e9f), 3000000000u);
        EXPECT_EQ(race_float_diff_to_unsigned(1.0f, 2.5f), 0xFFFFFFFFu);
    });
}

} // namespace
