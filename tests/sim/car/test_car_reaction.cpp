/*
 * Wheel shake and its random generator, the standstill counter, the
 * car-pair timers and rivalry, and the driver reaction state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "car_test.h"
#include "sim/car/car_testing.h"

namespace {

using Stage = void (*)(uint32_t);
// Each row pairs a build's name with its stage function. The tests walk the whole table, so both
// functions must meet the same expectations, and the name in a failure message tells which one
// broke.
const Twin<Stage> shake_builds[] = {{"exact", sim_wheel_update_shake}, {"native", sim_wheel_update_shake_nf}};
const Twin<Stage> standstill_builds[] = {{"exact", sim_car_update_standstill_counter},
                                         {"native", sim_car_update_standstill_counter_nf}};
const Twin<Stage> reaction_builds[] = {{"exact", sim_car_update_driver_reaction},
                                       {"native", sim_car_update_driver_reaction_nf}};

TEST(CarShake, GeneratorWordsFromTheRaceSeed)
{
    for (const auto &b : shake_builds) {
        // The wheel count comes from byte 1 of the layout row, and the word left in the generator
        // depends on it. One missing or extra draw leaves a different word, so this pins how many
        // draws are made as well as the generator's rule.
        for (int wheels : {1, 4}) {
            FrameCar f;
            guest_write_u8(f.layout + 1, uint8_t(wheels));
            // The seed is rewritten on every pass because the stage leaves its last word in guest
            // memory. Without this the second build would start from the first one's result.
            guest_write_u32(SIM_CAR_RANDOM_STATE, 0xBA8350BDu);
            b.fn(f.car);
            EXPECT_EQ(guest_read_u32(SIM_CAR_RANDOM_STATE), wheels == 1 ? 0x62B85C9Eu : 0x942988A1u)
                << b.name << " after " << wheels << " wheels";
        }
        // With a wheel count of 0 the seed must come back untouched, so no draw may be made ahead
        // of the wheel loop.
        FrameCar none;
        guest_write_u8(none.layout + 1, 0);
        guest_write_u32(SIM_CAR_RANDOM_STATE, 0xBA8350BDu);
        b.fn(none.car);
        EXPECT_EQ(guest_read_u32(SIM_CAR_RANDOM_STATE), 0xBA8350BDu) << b.name << ": no wheels, no draw";
    }
}

TEST(CarShake, UnitValueBits)
{
    GuestWorld w;
    // The largest word steps to 0, and the returned word equals the stored state.
    guest_write_u32(SIM_CAR_RANDOM_STATE, 0xFFFFFFFFu);
    EXPECT_EQ(sim_random_next(), 0u);
    EXPECT_EQ(guest_read_u32(SIM_CAR_RANDOM_STATE), 0u);
    /* by hand from the rule: sign s, leading zeros z of n ^ s, E = 125 -
     * (((z - 1) & 31) | s), bits ((n << (-E & 31)) >> 9) | E << 23 */
    const struct {
        // The result is the float n / 2^32 with the low bits cut off, so it stays below 1 even for
        // 0xFFFFFFFF. For 0x00012345, s is 0 and z is 15, so E is 125 - 14 = 111 and the shift is
        // 17; 0x468A0000 >> 9 is 0x00234500, and with 111 << 23 that makes 0x37A34500. Zero is a
        // case of its own: the rule alone would give E 94 and 0x2F000000, not 0.
        uint32_t n, bits;
    } cases[] = {
        {0x00000000u, 0x00000000u}, /* 0.0 */
        {0x80000000u, 0x3F000000u}, /* negative: E 126, shift 2 */
        {0xFFFFFFFFu, 0x3F7FFFFFu}, /* n ^ s = 0: z = 32 */
        {0x40000000u, 0x3E800000u}, /* z 1: E 125, shift 3 */
        {0x7FFFFFFFu, 0x3EFFFFFFu},
        {0x00000001u, 0x2F800000u}, /* z 31: E 95, shift 33 & 31 = 1 */
        {0x00012345u, 0x37A34500u}, /* z 15: E 111, shift 17 */
    };
    for (const auto &c : cases)
        EXPECT_EQ(sim_random_unit_bits(c.n), c.bits) << std::hex << c.n;
}

TEST(CarShake, WheelAtRestSettlesAtMinusOneAndShakeStaysInRange)
{
    HostRoundToZero rz;
    for (const auto &b : shake_builds) {
        FrameCar f;
        guest_write_u32(SIM_CAR_RANDOM_STATE, 0xBA8350BDu);
        // 300 frames are enough for the shake to come to rest, so the exact compares below need no
        // tolerance.
        for (int k = 0; k < 300; k++)
            b.fn(f.car);
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(guest_get(f.wheel(i), WHEEL_SHAKE), -1.0f) << b.name;
            EXPECT_EQ(guest_get(f.wheel(i), WHEEL_SHAKE_RATE), 0.0f) << b.name;
        }
        for (int i = 0; i < 4; i++)
            guest_set(f.wheel(i), WHEEL_HUB_X, 30.0f); /* the widest spread */
        // Both extremes start at 0, so hi rises above 0 only if a frame really produced a positive
        // shake. That makes the last check prove movement away from the rest value -1, where the
        // two range checks alone would pass for a wheel that never moved.
        float lo = 0.0f, hi = 0.0f;
        for (int k = 0; k < 600; k++) {
            b.fn(f.car);
            float e = guest_get(f.wheel(0), WHEEL_SHAKE);
            lo = std::fmin(lo, e);
            hi = std::fmax(hi, e);
        }
        EXPECT_GE(lo, -1.0f) << b.name;
        EXPECT_LE(hi, 1.0f) << b.name;
        EXPECT_GT(hi, 0.0f) << b.name << ": the targets now reach above 0";
    }
}

TEST(CarStandstill, CountsToThirtyFourAndBack)
{
    HostRoundToZero rz;
    for (const auto &b : standstill_builds) {
        FrameCar f;
        guest_set(f.spec, SPEC_CATEGORY, 1);
        guest_set(f.car, CAR_HANDBRAKE, 1.0f);
        // Taken as metres per second, 0.2 is 0.72 km/h, or 0.81 together with the lateral 0.1. The
        // later 0.3 is 1.08, or 1.14 with the lateral part, so each falls on its side of the limit
        // with or without the sideways speed.
        guest_set(f.car, CAR_FORWARD_SPEED, 0.2f); /* below 1 km/h */
        guest_set(f.car, CAR_LATERAL_SPEED, 0.1f);
        // Running 40 frames goes past the limit on purpose: frames 35 to 40 must stay at 34.
        for (int k = 1; k <= 40; k++) {
            b.fn(f.car);
            EXPECT_EQ(guest_get(f.car, CAR_STANDSTILL), k < 34 ? k : 34) << b.name << " frame " << k;
        }
        // Only a fully applied handbrake counts up. At 0.99 the counter falls by one a frame, so
        // 34 frames empty it and the extra call after them must not take it below 0.
        guest_set(f.car, CAR_HANDBRAKE, 0.99f);
        for (int k = 1; k <= 34; k++)
            b.fn(f.car);
        EXPECT_EQ(guest_get(f.car, CAR_STANDSTILL), 0) << b.name << ": 34 frames back";
        b.fn(f.car);
        EXPECT_EQ(guest_get(f.car, CAR_STANDSTILL), 0) << b.name;
        // The handbrake is full again, so speed is the only thing left that can keep the counter
        // at 0.
        guest_set(f.car, CAR_HANDBRAKE, 1.0f);
        guest_set(f.car, CAR_FORWARD_SPEED, 0.3f); /* above 1 km/h */
        b.fn(f.car);
        EXPECT_EQ(guest_get(f.car, CAR_STANDSTILL), 0) << b.name << ": moving";

        FrameCar other;
        guest_set(other.spec, SPEC_CATEGORY, 2);
        guest_set(other.car, CAR_HANDBRAKE, 1.0f);
        guest_set(other.car, CAR_BATTERY, 123.5f); /* the field other categories use */
        b.fn(other.car);
        EXPECT_EQ(guest_get(other.car, CAR_BATTERY), 123.5f) << b.name << ": category 1 only";
    }
}

/* A race of n cars with its pair block linked and a course length. */
struct PairRace {
    GuestWorld world;
    uint32_t race, block;
    // Members are built in declaration order, so world must stay declared ahead of race and block,
    // which are computed from it.
    explicit PairRace(int n) : world(n), race(world.race), block(world.race + RACE_CAR_PAIR_BLOCK_AT)
    {
        // The course length is reached through a chain of pointers: race to course, course + 4 to
        // a second record, that record + 220 to a third, and the float at + 20 there. With 1000
        // stored, half the course is 500, which the rival class cases rely on.
        const uint32_t course = 0x1D00000u;
        guest_set(race, RACE_COURSE, course);
        guest_write_u32(course + 4, course + 0x100);
        guest_write_u32(course + 0x100 + 220, course + 0x200);
        guest_write_f32(course + 0x200 + 20, 1000.0f);
    }
    // The pair tables are 6 by 6 whatever the number of cars, with row i for the car and column k
    // for the other one. They lie end to end: 36 floats from 52244 reach 52388, 36 bytes reach
    // 52424, and 36 more reach 52460. A changed width would move a write into the next table.
    void slipstream(int i, int k, float p) { guest_write_f32(race + 52244 + 24u * uint32_t(i) + 4u * uint32_t(k), p); }
    void zone(int i, int k, uint8_t z) { guest_write_u8(race + 52388 + 6u * uint32_t(i) + uint32_t(k), z); }
    // The lap difference is signed and goes in as a raw byte, so -1 is stored as 0xFF.
    void laps(int i, int k, int8_t e) { guest_write_u8(race + 52424 + 6u * uint32_t(i) + uint32_t(k), uint8_t(e)); }
    void distance(int i, int k, float f) { guest_write_f32(race + 52460 + 24u * uint32_t(i) + 4u * uint32_t(k), f); }
    // The timers are 36 signed 16-bit words from block + 4, which end at block + 76, where the 36
    // state bytes begin.
    int16_t timer(int i, int k) const { return guest_read_i16(block + 4 + 2u * (6u * uint32_t(i) + uint32_t(k))); }
    uint8_t state(int i, int k) const { return guest_read_u8(block + 76 + 6u * uint32_t(i) + uint32_t(k)); }
    void set_state(int i, int k, uint8_t s) { guest_write_u8(block + 76 + 6u * uint32_t(i) + uint32_t(k), s); }
};

TEST(CarPairs, SlipstreamTimerStartsARivalryAndItsEndEndsIt)
{
    PairRace r(2);
    r.slipstream(0, 1, 0.4f);
    r.zone(0, 1, 0x70); /* zone 0: only the low nibble counts */
    for (int k = 1; k <= 61; k++) {
        sim_race_update_pair_timers(r.block);
        EXPECT_EQ(r.timer(0, 1), k);
        // The rivalry starts on the first frame the timer is above 60, so frame 60 still reads 0
        // and frame 61 reads 1.
        EXPECT_EQ(r.state(0, 1), k <= 60 ? 0 : 1) << "frame " << k;
    }
    // The pairs are directional: car 0's slipstream behind car 1 must not feed the opposite pair.
    EXPECT_EQ(r.timer(1, 0), 0);
    EXPECT_EQ(r.state(1, 0), 0);
    for (int k = 0; k < 400; k++)
        sim_race_update_pair_timers(r.block);
    EXPECT_EQ(r.timer(0, 1), 300) << "held at 300";
    r.slipstream(0, 1, 0.0f);
    for (int k = 1; k <= 300; k++) {
        sim_race_update_pair_timers(r.block);
        // Ending has a different threshold from starting. State 1 survives the whole way down,
        // even below 60, and drops to 0 in the same call that brings the timer to 0.
        EXPECT_EQ(r.state(0, 1), k < 300 ? 1 : 0) << "frame " << k;
    }
    EXPECT_EQ(r.timer(0, 1), 0);
}

TEST(CarPairs, StateTransitionsByZone)
{
    struct Case {
        const char *name;
        // s is the state of pair (0, 1) and mirror that of pair (1, 0) before the call. The timers
        // start at 0 and no slipstream is set, so zone and the two states alone decide the
        // outcome.
        uint8_t s, mirror, zone;
        uint8_t expect, expect_mirror;
    } cases[] = {
        {"0, alongside ahead: 3", 0, 0, 4, 3, 0},
        {"0, close behind: 2", 0, 0, 5, 2, 0},
        {"0 with a mirrored rivalry stays", 0, 1, 4, 0, 1},
        {"1, alongside: 3", 1, 0, 4, 3, 0},
        {"1, timer 0: 0", 1, 0, 0, 0, 0},
        {"2, alongside: 3", 2, 0, 3, 3, 0},
        {"2, far: 1", 2, 0, 6, 1, 0},
        {"2, overtaken: hands 2 to the mirror", 2, 0, 1, 0, 2},
        {"2, zone 5 unchanged", 2, 1, 5, 2, 1},
        {"3, passed: hands 2 to the mirror", 3, 3, 2, 0, 2},
        {"3, dropping back: 2", 3, 0, 6, 2, 0},
        {"3, alongside unchanged", 3, 0, 3, 3, 0},
        {"7 unchanged", 7, 0, 4, 7, 0},
    };
    for (const auto &c : cases) {
        PairRace r(2);
        r.set_state(0, 1, c.s);
        r.set_state(1, 0, c.mirror);
        r.zone(0, 1, c.zone);
        r.zone(1, 0, 5); /* the mirrored pair's zone keeps a handed-over 2 */
        sim_race_update_pair_timers(r.block);
        EXPECT_EQ(r.state(0, 1), c.expect) << c.name;
        // Equal values mean only that nothing is handed over. Pair (1, 0) then goes through its
        // own transition in the same call, so its final state may still differ: a mirror of 1 with
        // its timer at 0 falls back to 0.
        if (c.expect_mirror != c.mirror) {
            EXPECT_EQ(r.state(1, 0), c.expect_mirror) << c.name;
        }
    }
}

TEST(CarPairs, CarCountsBeyondSixStayInsideTheBlock)
{
    PairRace r(6);
    for (int i = 0; i < 6; i++)
        for (int k = 0; k < 6; k++) {
            r.slipstream(i, k, 1.0f);
            r.zone(i, k, 4);
        }
    // Nine cars would index past the six-wide rows, so the count has to be capped before it is
    // used as a loop bound.
    guest_set(r.race, RACE_CAR_COUNT, 9);
    std::vector<uint8_t> before = r.world.image;
    sim_race_update_pair_timers(r.block);
    // The only bytes allowed to change are the timers and states, block + 4 up to block + 112,
    // which is 72 + 36 = 108 bytes. The image is indexed by guest address, so the loop checks the
    // rest of guest memory too.
    const uint32_t lo = r.block + 4, hi = r.block + 76 + 36;
    size_t changed_inside = 0;
    for (uint32_t a = 0; a < before.size(); a++) {
        if (a >= lo && a < hi)
            changed_inside += before[a] != r.world.image[a];
        else
            ASSERT_EQ(before[a], r.world.image[a]) << "byte " << std::hex << a;
    }
    EXPECT_GT(changed_inside, 0u);
    EXPECT_EQ(r.state(0, 1), 3);
    // Row 5 is the last one that fits, so a timer of 1 here shows the cap keeps all six cars
    // instead of stopping early.
    EXPECT_EQ(r.timer(5, 4), 1);
    guest_set(r.race, RACE_CAR_COUNT, -3);
    before = r.world.image;
    sim_race_update_pair_timers(r.block);
    EXPECT_EQ(before, r.world.image) << "a negative count is no cars";
}

TEST(CarPairs, RivalClassTakesTheLargest)
{
    struct Case {
        const char *name;
        int cars;
        uint8_t s01, s10, s02, s20;
        int8_t lap1;
        // The lap difference is corrected by distance first: past half of the 1000 course it moves
        // by one lap. Lap 1 at -600 becomes the same lap, so state 2 gives 4; lap 0 at 600 becomes
        // a lap up and gives 1. States tell the classes 3 to 5 apart only on the same lap.
        float dist1;
        int expect;
    } cases[] = {
        {"one car", 1, 0, 0, 0, 0, 0, 0.0f, 0},
        {"states 1 and below are skipped", 3, 1, 1, 0, 1, 1, 0.0f, 0},
        {"alongside", 2, 3, 0, 0, 0, 0, 0.0f, 5},
        {"mirrored alongside", 2, 0, 3, 0, 0, 0, 0.0f, 5},
        {"behind in its slipstream", 2, 2, 0, 0, 0, 0, 0.0f, 4},
        {"followed", 2, 0, 2, 0, 0, 0, 0.0f, 3},
        {"a lap ahead", 2, 2, 0, 0, 0, 1, 0.0f, 1},
        {"a lap behind", 2, 2, 0, 0, 0, -1, 0.0f, 2},
        {"a lap ahead but over half the course back: same lap", 2, 2, 0, 0, 0, 1, -600.0f, 4},
        {"same lap but over half the course ahead: a lap up", 2, 2, 0, 0, 0, 0, 600.0f, 1},
        {"lap class of one rival loses to the state of another", 3, 2, 0, 3, 0, -1, 0.0f, 5},
    };
    for (const auto &c : cases) {
        PairRace r(c.cars);
        r.set_state(0, 1, c.s01);
        r.set_state(1, 0, c.s10);
        r.set_state(0, 2, c.s02);
        r.set_state(2, 0, c.s20);
        r.laps(0, 1, c.lap1);
        r.distance(0, 1, c.dist1);
        // The states are read as set here, with no timer update before, so the transitions can't
        // disturb a case. In the last one car 1 gives 2 and car 2 gives 5, and the larger wins.
        EXPECT_EQ(sim_car_rival_class(r.block, 0), c.expect) << c.name;
    }
}

/* A category-1 car 0 in a two-car race, with the game's reaction tables. */
struct ReactionCar : PairRace {
    uint32_t car;
    ReactionCar() : PairRace(2), car(world.car(0))
    {
        // The tables are loaded first because the writes below override single entries in them; in
        // the other order the load could undo them.
        fixture_car_game_tables();
        guest_set(world.spec(0), SPEC_CATEGORY, 1);
        guest_set(car, CAR_SPEC, world.spec(0));
        guest_set(car, CAR_RACE, race);
        guest_write_u8(0x620880, 0); /* state 0's default timer: none */
        guest_write_u8(0x6208A0 + 2, 1); /* states 2 and 7 blend apart from the others */
        guest_write_u8(0x6208A0 + 7, 1);
        guest_write_u8(0x620890 + 1, 1);  /* state 1 leans right */
        guest_write_u8(0x620890 + 10, 2); /* state 10 keeps looking around */
        guest_set(car, CAR_SLIPSTREAM, 0.0f);
    }
    // The byte holds the current state in its low nibble and the previous one in its high nibble.
    uint8_t state() const { return guest_get(car, CAR_REACTION_STATE) & 0x0F; }
    void flag_surfaces(bool on)
    {
        // Surface 5 is flagged through its 32-bit table entry, and all four contacts are put on
        // it, since the state asks for every wheel.
        guest_write_i32(0x622430 + 4 * 5, on);
        for (int i = 0; i < 4; i++)
            guest_set(guest_car_contact(car, i), CONTACT_RAW_SURFACE, 5);
    }
};

TEST(CarReaction, SituationsChooseTheState)
{
    HostRoundToZero rz;
    struct Case {
        const char *name;
        void (*set)(ReactionCar &);
        // The expected timer is one less than the one granted, as the stage also counts it down in
        // the call that enters the state: 120 reads 119, and 90 reads 89.
        uint8_t state, timer;
    } cases[] = {
        {"idle on plain ground: 0 with its default timer, one frame run", [](ReactionCar &) { guest_write_u8(0x620880, 90); }, 0, 89},
        {"finished first: 2", [](ReactionCar &r) { guest_set(r.car, CAR_FINISHED, 1); guest_set(r.car, CAR_PLACE, 1); }, 2, 0},
        {"finished otherwise: 7", [](ReactionCar &r) { guest_set(r.car, CAR_FINISHED, 1); guest_set(r.car, CAR_PLACE, 3); }, 7, 0},
        {"race flag 1790: 6", [](ReactionCar &r) { guest_set(r.car, CAR_RACE_FLAGS_1790, 1); }, 6, 0},
        {"car flag 0x10: 3", [](ReactionCar &r) { guest_set(r.car, CAR_RACE_FLAGS, 0x10); }, 3, 0},
        {"a rival alongside: 1 for 120 frames", [](ReactionCar &r) { r.set_state(0, 1, 3); }, 1, 119},
        {"all wheels on flagged ground: 10", [](ReactionCar &r) { r.flag_surfaces(true); }, 10, 0},
        {"full slipstream: 2 for 120 frames", [](ReactionCar &r) { guest_set(r.car, CAR_SLIPSTREAM, 1.0f); }, 2, 119},
    };
    for (const auto &b : reaction_builds) {
        for (const auto &c : cases) {
            ReactionCar r;
            c.set(r);
            b.fn(r.car);
            EXPECT_EQ(r.state(), c.state) << b.name << ": " << c.name;
            EXPECT_EQ(guest_get(r.car, CAR_REACTION_TIMER), c.timer) << b.name << ": " << c.name;
            EXPECT_EQ(guest_get(r.car, CAR_REACTION_ENTERED), c.state) << b.name << ": " << c.name;
        }
    }
}

TEST(CarReaction, EntryRuleBlendAndTimers)
{
    HostRoundToZero rz;
    for (const auto &b : reaction_builds) {
        ReactionCar r;
        guest_set(r.car, CAR_SLIPSTREAM, 1.0f);
        b.fn(r.car); /* 0 -> 2: blend classes 0 and 1 differ, from a class-0 state */
        EXPECT_EQ(guest_get(r.car, CAR_REACTION_STATE), 0x02) << b.name << ": previous in the high nibble";
        EXPECT_EQ(guest_get(r.car, CAR_REACTION_BLEND), 23) << b.name << ": started at 24, run once";
        guest_set(r.car, CAR_SLIPSTREAM, 0.0f);
        guest_set(r.car, CAR_RACE_FLAGS, 0x10);
        // Flag 0x10 asks for state 3 throughout, but the blend still has 23 frames to run. The
        // timer counts alongside it, from 119 to 96.
        for (int k = 0; k < 23; k++) {
            b.fn(r.car);
            EXPECT_EQ(r.state(), 2) << b.name << ": the blend countdown keeps new states out";
        }
        EXPECT_EQ(guest_get(r.car, CAR_REACTION_BLEND), 0) << b.name;
        EXPECT_EQ(guest_get(r.car, CAR_REACTION_TIMER), 96) << b.name << ": timer bookkeeping runs";
        // The blend is over, yet the running timer still keeps state 3 out. The previous nibble
        // proves it: 2 in 0x20 means the car went straight from 2 to 0.
        for (int k = 0; k < 96; k++)
            b.fn(r.car);
        EXPECT_EQ(guest_get(r.car, CAR_REACTION_STATE), 0x20) << b.name << ": back to 0 when the timer ran out";
        EXPECT_EQ(guest_get(r.car, CAR_REACTION_BLEND), 35) << b.name << ": from a class-1 state: 36, run once";
        // Eleven frames take the blend from 35 to 24, the first value below 25, and there it is
        // cut to 0 instead of running on.
        for (int k = 0; k < 11; k++)
            b.fn(r.car);
        EXPECT_EQ(r.state(), 0) << b.name;
        EXPECT_EQ(guest_get(r.car, CAR_REACTION_BLEND), 0) << b.name << ": a class-0 state cuts the blend below 25";
        b.fn(r.car);
        EXPECT_EQ(guest_get(r.car, CAR_REACTION_STATE), 0x03) << b.name << ": 0 -> 3 once open";

        guest_set(r.car, CAR_REACTION_BLEND, 5);
        // The direct calls show both conditions for entry: the blend and the timer must each be 0.
        // The timer then reads 50, not 49, because no frame is run.
        sim_car_set_reaction_state(r.car, 9, 50);
        EXPECT_EQ(r.state(), 3) << b.name << ": blend running";
        guest_set(r.car, CAR_REACTION_BLEND, 0);
        guest_set(r.car, CAR_REACTION_TIMER, 255);
        sim_car_set_reaction_state(r.car, 9, 50);
        EXPECT_EQ(r.state(), 3) << b.name << ": held";
        guest_set(r.car, CAR_REACTION_TIMER, 0);
        sim_car_set_reaction_state(r.car, 9, 50);
        EXPECT_EQ(guest_get(r.car, CAR_REACTION_STATE), 0x39) << b.name;
        EXPECT_EQ(guest_get(r.car, CAR_REACTION_TIMER), 50) << b.name;
    }
}

TEST(CarReaction, LeanAndLookPhase)
{
    HostRoundToZero rz;
    for (const auto &b : reaction_builds) {
        ReactionCar r;
        r.set_state(0, 1, 3); /* state 1, lean rule 1 */
        for (int k = 0; k < 40; k++)
            b.fn(r.car);
        EXPECT_EQ(guest_get(r.car, CAR_CHARGE_FLOW), 30) << b.name << ": leans one a frame up to 30";
        EXPECT_EQ(guest_get(r.car, CAR_LOOK_PHASE), 0) << b.name << ": no look while leaning";
        r.set_state(0, 1, 0);
        r.flag_surfaces(true); /* state 10: rule 2 */
        // State 1 was granted 120 frames, and the rest of them would keep state 10 out, so the
        // timer is cleared by hand.
        guest_set(r.car, CAR_REACTION_TIMER, 0);
        // The lean drops from 30 to 0 in exactly these 30 frames, and the look phase takes its
        // first step in the frame that reaches 0.
        for (int k = 0; k < 30; k++)
            b.fn(r.car);
        EXPECT_EQ(r.state(), 10) << b.name;
        EXPECT_EQ(guest_get(r.car, CAR_CHARGE_FLOW), 0) << b.name;
        EXPECT_EQ(guest_get(r.car, CAR_LOOK_PHASE), 1) << b.name << ": the phase runs once the lean is back at 0";
        // The phase has 48 values, 0 to 47, so 1 + 50 = 51 wraps to 3.
        for (int k = 0; k < 50; k++)
            b.fn(r.car);
        EXPECT_EQ(guest_get(r.car, CAR_LOOK_PHASE), 3) << b.name << ": through 24 and from 47 to 0";
        ReactionCar other;
        guest_set(other.world.spec(0), SPEC_CATEGORY, 2);
        // This flag would put a category-1 car into state 3, so an unchanged image shows that the
        // category check comes before any write.
        guest_set(other.car, CAR_RACE_FLAGS, 0x10);
        auto before = other.world.image;
        b.fn(other.car);
        EXPECT_EQ(before, other.world.image) << b.name << ": category 1 only";
    }
}

} // namespace
