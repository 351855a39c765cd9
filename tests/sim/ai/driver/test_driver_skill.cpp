/*
 * The skill factors from the assisting driver's experience and the class
 * tuning of computer-driven cars, in both builds.
 */
#include "driver_test.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

// Tests how experience counters become a driver's pace, braking and traffic factors, and how class
// tuning then scales the driver's values. A block of four rows of eight counters is written to
// guest memory; compute_skill_factors uses the car's rating to choose which bins count, forms a
// level of up to 1000 for each factor and maps it through a base and a slope. apply_driver_skill
// takes the block from the race context and gives it to the eligible cars. The weights, lines and
// enable switch are globals in guest memory, so they must be set before either call.
struct SkillBlock {
    std::array<uint16_t, 8> a{}, b{}, c{}, d{};
    // The rows lie 16 bytes apart, so the block takes 64 bytes and its last counter, d[7], sits at
    // byte 62.
    void write(uint32_t at) const
    {
        for (uint32_t i = 0; i < 8; i++) {
            guest_write_u16(at + 2 * i, a[i]);
            guest_write_u16(at + 16 + 2 * i, b[i]);
            guest_write_u16(at + 32 + 2 * i, c[i]);
            guest_write_u16(at + 48 + 2 * i, d[i]);
        }
    }
};

// Equal weights cancel out of the average over the bins, so 1, 2 and 3 give the same factors.
// Weight 0 is the special case, as it leaves nothing to divide by.
void set_weights(uint8_t w)
{
    for (uint32_t i = 0; i < 8; i++)
        guest_write_u8(GUEST_SKILL_WEIGHTS + i, w);
}

/* base and slope of the three factors */
void set_lines(uint8_t pb, int8_t ps, uint8_t bb, int8_t bs, uint8_t tb, int8_t ts)
{
    guest_write_u8(GUEST_SKILL_PACE, pb);
    guest_write_i8(GUEST_SKILL_PACE + 1, ps);
    guest_write_u8(GUEST_SKILL_BRAKING, bb);
    guest_write_i8(GUEST_SKILL_BRAKING + 1, bs);
    guest_write_u8(GUEST_SKILL_TRAFFIC, tb);
    guest_write_i8(GUEST_SKILL_TRAFFIC + 1, ts);
}

// The value is (base + slope * level / 1000) / 100: base 80, slope 50 and level 500 give (80 + 25)
// / 100 = 1.05. The level is unsigned; 0xFFFFFFFF read as -1 would give just under 0.5 in the last
// case. The tolerance grows with the result because that case is in the hundreds of thousands.
TEST(DriverSkill, LevelValue)
{
    HostRoundToZero rz;
    struct Case {
        uint8_t base;
        int8_t slope;
        uint32_t level;
        double expect;
    } cases[] = {
        {100, 0, 0, 1.0}, {100, 20, 1000, 1.2}, {90, -30, 1000, 0.6}, {80, 50, 500, 1.05},
        {255, 127, 1000, 3.82}, {0, -128, 1000, -1.28}, {50, 10, 0xFFFFFFFFu, 0.5 + 0.1 * 4294967.295},
    };
    for (const DriverBuild &b : kDriverBuilds)
        for (const Case &c : cases)
            EXPECT_NEAR(b.skill_level_value(c.base, c.slope, c.level), c.expect, 1e-6 * std::max(1.0, c.expect))
                << b.name << " " << +c.base << " " << +c.slope << " " << c.level;
}

TEST(DriverSkill, FactorsFromTheBlock)
{
    HostRoundToZero rz;
    // Ratings from 0.35 to 0.90 are split into eight equal levels, and 3.5 aims at the middle of
    // level 3, clear of rounding at its edges. By the same scale 0.95 comes out as 8 and has to be
    // held at 7.
    const float kLevel3 = 0.35f + 0.55f * 3.5f / 8; /* level 3: all eight bins */
    struct Case {
        const char *what;
        float figure;
        SkillBlock block;
        uint8_t weight;
        bool skill_switch;
        double pace, braking, traffic; /* base 0, slope 100: (level) / 1000 */
    };
    // A full block reaches level 1000: the binned counters supply up to 700 and the class counters
    // in row d up to 300.
    SkillBlock ff;
    ff.a.fill(0xFFFF);
    ff.b.fill(0xFFFF);
    ff.c.fill(0xFFFF);
    ff.d.fill(0xFFFF);
    SkillBlock bin0; /* full counts in bin 0 only */
    // A full bin is worth 700, shared among the bins of the window. Level 0 sees five bins, so 700
    // / 5 = 140 and a factor of 0.140.
    bin0.a[0] = 1024;
    bin0.b[0] = 5000; /* over the cap counts as the cap */
    bin0.c[0] = 256;
    SkillBlock bin7 = {};
    bin7.a[7] = 1024;
    // The class counter is the high byte, scaled to 300 and cut: 0x80 gives 300 * 128 / 255 = 150
    // for pace and braking, and 0x33 in d[7] gives 300 * 51 / 255 = 60 for traffic.
    bin7.d[3] = 0x8000; /* level 7 reads D[3] and D[7] */
    bin7.d[7] = 0x3300;
    // A decoy: level 7 must not read this entry, which would add the full 300.
    bin7.d[0] = 0xFF00;
    const Case cases[] = {
        {"the reset block: (base + slope) / 100", 0.6f, ff, 3, true, 1.0, 1.0, 1.0},
        {"level 0: window 0 ... 4", 0.2f, bin0, 1, true, 0.140, 0.140, 0.140},
        {"level 3: all eight bins, 700 / 8 cut to 87", kLevel3, bin0, 1, true, 0.087, 0.087, 0.087},
        {"level 8 counts as 7: bin 0 is outside", 0.95f, bin0, 1, true, 0, 0, 0},
        {"level 7 bin 7 and its class counters", 0.95f, bin7, 2, true, 0.140 + 0.150, 0.150, 0.060},
        {"the skill switch off: every class counter is 255", 0.95f, bin7, 2, false, 0.440, 0.300, 0.300},
        {"no weight in the window: level 0", 0.2f, ff, 0, true, 0.300, 0.300, 0.300},
    };
    for (const DriverBuild &b : kDriverBuilds)
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << b.name << ": " << c.what);
            DriverWorld w(100.0f);
            uint32_t car = w.car(0);
            guest_write_u8(GUEST_SKILL_ENABLED, 1);
            set_weights(c.weight);
            // With base 0 and slope 100 a factor is simply its level divided by 1000, so the
            // expected numbers show the level directly.
            set_lines(0, 100, 0, 100, 0, 100);
            guest_set(guest_car_spec(car), SPEC_RATING, c.figure);
            guest_set(w.world.race, RACE_SKILL_SWITCH, (uint8_t)(c.skill_switch ? 1 : 0));
            c.block.write(guest_car_ai_driver(car) + DRIVER_SKILL_BLOCK);
            b.compute_skill_factors(car);
            EXPECT_NEAR(guest_get(guest_car_ai_driver(car), DRIVER_PACE), c.pace, 1e-6);
            EXPECT_NEAR(guest_get(guest_car_ai_driver(car), DRIVER_BRAKING), c.braking, 1e-6);
            EXPECT_NEAR(guest_get(guest_car_ai_driver(car), DRIVER_TRAFFIC), c.traffic, 1e-6);
        }
    /* the all-0xFF block with other lines */
    for (const DriverBuild &b : kDriverBuilds) {
        DriverWorld w(100.0f);
        guest_write_u8(GUEST_SKILL_ENABLED, 1);
        set_weights(1);
        // At level 1000 these lines give (90 - 30) / 100 = 0.60, (120 + 5) / 100 = 1.25 and 60 /
        // 100 = 0.60. The full block makes the result independent of the rating, which is not set
        // here.
        set_lines(90, -30, 120, 5, 60, 0);
        ff.write(guest_car_ai_driver(w.car(0)) + DRIVER_SKILL_BLOCK);
        guest_set(w.world.race, RACE_SKILL_SWITCH, (uint8_t)1);
        b.compute_skill_factors(w.car(0));
        EXPECT_NEAR(guest_get(guest_car_ai_driver(w.car(0)), DRIVER_PACE), 0.60, 1e-6) << b.name;
        EXPECT_NEAR(guest_get(guest_car_ai_driver(w.car(0)), DRIVER_BRAKING), 1.25, 1e-6) << b.name;
        EXPECT_NEAR(guest_get(guest_car_ai_driver(w.car(0)), DRIVER_TRAFFIC), 0.60, 1e-6) << b.name;
        /* switched off: the factors stay */
        guest_write_u8(GUEST_SKILL_ENABLED, 0);
        // 1.0 differs from the 0.60 a fresh computation would store, so an unwanted update would
        // be noticed.
        guest_set(guest_car_ai_driver(w.car(0)), DRIVER_PACE, 1.0f);
        b.compute_skill_factors(w.car(0));
        EXPECT_EQ(guest_get(guest_car_ai_driver(w.car(0)), DRIVER_PACE), 1.0f) << b.name;
        /* a NaN level figure: no trap, factors from the saturated level */
        guest_write_u8(GUEST_SKILL_ENABLED, 1);
        // The NaNs are written as bit patterns so that both signs reach the conversion from rating
        // to level.
        for (uint32_t nan : {0x7FC00000u, 0xFFC00000u}) {
            guest_write_u32(guest_car_spec(w.car(0)) + SPEC_RATING.offset, nan);
            b.compute_skill_factors(w.car(0));
        }
    }
}

TEST(DriverSkill, ApplyToThePlayersCars)
{
    HostRoundToZero rz;
    struct Case {
        // Counts of 7 and 1000 must stop at the sixth car, and -1 must mean no cars. A count of 2
        // reaches cars 0 and 1, both eligible.
        int32_t count;
        int applied; /* cars given the block, of six all eligible but car 2 (kind 2) and car 3 (no part) */
    } cases[] = {{6, 4}, {7, 4}, {1000, 4}, {2, 2}, {0, 0}, {-1, 0}};
    for (const DriverBuild &b : kDriverBuilds)
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << b.name << " count " << c.count);
            DriverWorld w(100.0f, 6);
            guest_write_u8(GUEST_SKILL_ENABLED, 1);
            set_weights(1);
            set_lines(100, 20, 100, 20, 100, 20);
            SkillBlock ff;
            ff.a.fill(0xFFFF);
            ff.b.fill(0xFFFF);
            ff.c.fill(0xFFFF);
            ff.d.fill(0xFFFF);
            // The block goes into the race context only, so a driver can get it in no other way
            // than through the call under test.
            ff.write(guest_get(w.world.race, RACE_CONTEXT) + GUEST_CONTEXT_SKILL_BLOCK);
            for (int i = 0; i < 6; i++) {
                guest_set(w.car(i), CAR_CONTROL_KIND, (uint8_t)(i == 2 ? 2 : i & 1));
                guest_set(w.car(i), CAR_TAKES_NO_PART, (uint8_t)(i == 3));
                // 1.0 marks a car as untouched. The lines set above give (100 + 20) / 100 = 1.2 at
                // level 1000, so a changed pace identifies a car that received the block.
                guest_set(guest_car_ai_driver(w.car(i)), DRIVER_PACE, 1.0f);
            }
            /* what lies behind the sixth car must stay (zeros would read as
             * a human car taking part) */
            uint32_t beyond = guest_race_car(w.world.race, 6);
            guest_fill(beyond, 0, 4256);
            guest_set(w.world.race, RACE_CAR_COUNT, c.count);
            b.apply_driver_skill(w.world.race);
            int applied = 0;
            for (int i = 0; i < 6; i++)
                if (guest_get(guest_car_ai_driver(w.car(i)), DRIVER_PACE) != 1.0f) {
                    applied++;
                    // Offset 62 holds the last counter, so this shows that the copy reaches the
                    // end of the block.
                    EXPECT_EQ(guest_read_u16(guest_car_ai_driver(w.car(i)) + DRIVER_SKILL_BLOCK + 62), 0xFFFF);
                    EXPECT_NEAR(guest_get(guest_car_ai_driver(w.car(i)), DRIVER_PACE), 1.2, 1e-6);
                }
            EXPECT_EQ(applied, c.applied);
            for (uint32_t o = 0; o < 4256; o += 4)
                ASSERT_EQ(guest_read_u32(beyond + o), 0u) << o;
        }
}

TEST(DriverSkill, ClassTuningAndPortSpread)
{
    HostRoundToZero rz;
    const double kMultiplier[6] = {1.00, 1.03, 0.97, 1.00, 1.03, 0.97};
    // Offsets in km/h, divided by 3.6 below because the parameter is in metres per second. Port 4
    // ends at 1.0 - 6 / 3.6, about -0.67.
    const int kSpeed[6] = {0, -4, -8, -2, -6, 0};
    for (const DriverBuild &b : kDriverBuilds)
        for (bool spread_off : {false, true})
            for (int port = 0; port < 6; port++) {
                SCOPED_TRACE(testing::Message() << b.name << " port " << port << (spread_off ? " 5A/5B set" : ""));
                DriverWorld w(100.0f, 6);
                guest_write_u8(GUEST_OPPONENT_SPREAD, 1);
                // The two switches remove the spread of braking, pace and speed offset. The
                // multiplier's spread by port remains, so its expected value does not depend on
                // them.
                guest_write_u8(GUEST_NO_PACE_SPREAD, spread_off);
                guest_write_u8(GUEST_NO_BRAKING_SPREAD, spread_off);
                guest_set(w.world.race, RACE_CLASS_PARAM_PERCENT, 1, 90);
                guest_set(w.world.race, RACE_CLASS_BRAKING_PERCENT, 1, 0); /* 0 counts as 100 */
                guest_set(w.world.race, RACE_CLASS_PACE_PERCENT, 1, 50);
                uint32_t d = w.driver(port), p = w.params(port);
                guest_set(w.car(port), CAR_CONTROL_KIND, (uint8_t)2);
                guest_set(d, DRIVER_PACE, 1.0f);
                guest_set(d, DRIVER_BRAKING, 1.0f);
                // Start values other than 0 and 1 tell scaling from plain setting; the speed
                // offset below starts at 1.0 to show that its spread is added.
                guest_set(p, DRIVER_PARAMS_MULTIPLIER, 2.0f);
                guest_set(p, DRIVER_PARAMS_SPEED_OFFSET, 1.0f);
                b.apply_class_tuning(d, 1);
                EXPECT_NEAR(guest_get(p, DRIVER_PARAMS_MULTIPLIER), 2.0 * kMultiplier[port], 1e-6);
                EXPECT_NEAR(guest_get(p, DRIVER_PARAMS_CLASS_FACTOR), 0.90, 1e-6);
                // Braking loses 7 points per step of port modulo 3, so port 2 gets 100 - 14 = 86.
                // Pace loses 4 points on odd ports: 50 becomes 46.
                int brake = spread_off ? 100 : 100 - 7 * (port % 3);
                int pace = 50 - (!spread_off && (port & 1) ? 4 : 0);
                int s = spread_off ? 0 : kSpeed[port];
                EXPECT_NEAR(guest_get(d, DRIVER_BRAKING), brake / 100.0, 1e-6);
                EXPECT_NEAR(guest_get(d, DRIVER_PACE), pace / 100.0, 1e-6);
                EXPECT_NEAR(guest_get(p, DRIVER_PARAMS_SPEED_OFFSET), 1.0 + s / 3.6, 1e-5);
                /* again: the factors are scaled again */
                b.apply_class_tuning(d, 1);
                // Tuning is not idempotent: on port 1 with the spread on, 0.46 becomes 0.46 * 0.46
                // = 0.2116, so a caller that repeats it slows the car further.
                EXPECT_NEAR(guest_get(d, DRIVER_PACE), pace * pace / 10000.0, 1e-6);
            }
    /* no spread for a car not under a computer opponent, a class share
     * above 100 counts as 100 */
    for (const DriverBuild &b : kDriverBuilds) {
        DriverWorld w(100.0f, 2);
        guest_write_u8(GUEST_OPPONENT_SPREAD, 1);
        guest_set(w.world.race, RACE_CLASS_PARAM_PERCENT, 0, 150);
        uint32_t d = w.driver(1), p = w.params(1);
        guest_set(w.car(1), CAR_CONTROL_KIND, (uint8_t)0);
        guest_set(d, DRIVER_PACE, 1.0f);
        guest_set(p, DRIVER_PARAMS_MULTIPLIER, 2.0f);
        // 7.0 is a marker no percentage would produce. It must survive the share of 150, neither
        // replaced by 1.5 nor multiplied by it.
        guest_set(p, DRIVER_PARAMS_CLASS_FACTOR, 7.0f);
        b.apply_class_tuning(d, 0);
        EXPECT_EQ(guest_get(p, DRIVER_PARAMS_MULTIPLIER), 2.0f) << b.name;
        EXPECT_EQ(guest_get(p, DRIVER_PARAMS_CLASS_FACTOR), 7.0f) << b.name;
        EXPECT_EQ(guest_get(d, DRIVER_PACE), 1.0f) << b.name;
    }
}

} // namespace
