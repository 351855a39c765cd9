/*
 * Race-start preparation: the tyre-condition reset of a wheel and the rule
 * constants, in both builds.
 */
#include "sim/core/race_core.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cstring>
#include <vector>

#include "sim/core/guest_layout.h"
#include "tools/fixture/fixture_guest_world.h"

namespace {
uint32_t bits(float v) { return std::bit_cast<uint32_t>(v); }
float f(uint32_t b) { return std::bit_cast<float>(b); }

// Switches the host's rounding mode for as long as the object lives. The member initialiser runs
// before the constructor body, so the caller's mode is saved before it is replaced, and the
// destructor puts it back even when an assertion leaves the test early.
struct HostRoundToZero {
    int saved = std::fegetround();
    HostRoundToZero() { std::fesetround(FE_TOWARDZERO); }
    ~HostRoundToZero() { std::fesetround(saved); }
};

typedef void (*WheelReset)(uint32_t car, int32_t wheel);
typedef void (*RuleLoad)(uint32_t race);
} // namespace

// Runs the reset of wheel 3 for each case in both builds and compares float fields as patterns, so
// a difference of one unit or a -0 shows. The expected condition starts from 1 and loses the
// curve's share: 1 - 0.25 = 0.75 for wear alone, and 0.75 * 0.5 = 0.375 when temperature takes its
// half too.
TEST(RaceStart, WheelConditionFromTheRaceRules)
{
    struct Case {
        const char *name;
        uint8_t wear_stage, temp_stage, category;
        // Patterns rather than floats, so that a case can name an exact value such as 0x3E800001.
        // They become entries 0 and 1 of the wear curve and of the temperature curve.
        uint32_t wear, wear_loss, temp, temp_loss;
        /* expected: condition (exact build, native-float build), wear, temperature, indicator */
        uint32_t condition, condition_nf, tyre_wear, tyre_temp;
        uint8_t indicator;
    } cases[] = {
        {"no stages", 0, 0, 0, bits(0.5f), bits(0.25f), bits(60.0f), bits(0.5f),
         bits(1.0f), bits(1.0f), 0, 0, 0},
        {"wear", 1, 0, 0, bits(0.5f), bits(0.25f), 0, 0, bits(0.75f), bits(0.75f), bits(0.5f), 0, 0},
        {"wear below the curve", 1, 0, 0, bits(-1.0f), 0, 0, 0, bits(1.0f), bits(1.0f), bits(-1.0f), 0, 193},
        {"temperature", 0, 1, 0, 0, 0, bits(60.0f), bits(0.5f), bits(0.5f), bits(0.5f), 0, bits(60.0f), 0},
        {"both: temperature sets the indicator", 1, 1, 0, bits(-1.0f), bits(0.25f), bits(60.0f), bits(0.5f),
         bits(0.375f), bits(0.375f), bits(-1.0f), bits(60.0f), 0},
        {"both, cold", 1, 1, 0, bits(0.5f), 0, bits(-5.0f), 0, bits(1.0f), bits(1.0f), bits(0.5f), bits(-5.0f), 193},
        {"category 4 keeps its tyres new", 1, 1, 4, bits(0.5f), bits(0.25f), bits(60.0f), bits(0.5f),
         bits(1.0f), bits(1.0f), 0, 0, 0},
        /* 1 - 0.25000003: the console's cut against the host's round toward zero */
        {"the exact build's unit", 1, 0, 0, 0, 0x3E800001, 0, 0, 0x3F400000, 0x3F3FFFFF, 0, 0, 0},
    };
    // Index 0 is the exact build and index 1 the native-float build; nf below selects both the
    // function and the expected condition.
    const WheelReset builds[] = {sim_car_reset_wheel_condition, sim_car_reset_wheel_condition_nf};
    // The last case needs this mode: 1 - 0x3E800001 lies halfway between 0x3F3FFFFF and
    // 0x3F400000, and the default round to nearest even would give the second in the native-float
    // build, hiding the difference between the builds.
    HostRoundToZero rz;
    for (const Case &c : cases) {
        for (int nf = 0; nf < 2; nf++) {
            // A fresh world for each build, so nothing the first build wrote can satisfy the
            // checks on the second.
            GuestWorld world(2);
            uint32_t car = world.car(1), r = world.race;
            guest_set(r, RACE_WEAR_STAGE, c.wear_stage);
            guest_set(r, RACE_TEMP_STAGE, c.temp_stage);
            guest_set(r, RACE_WEAR_CURVE, 0, f(c.wear));
            guest_set(r, RACE_WEAR_CURVE, 1, f(c.wear_loss));
            guest_set(r, RACE_TEMP_CURVE, 0, f(c.temp));
            guest_set(r, RACE_TEMP_CURVE, 1, f(c.temp_loss));
            // The category belongs to the car's spec, while the stages and curves belong to the
            // race.
            guest_set(world.spec(1), SPEC_CATEGORY, c.category);
            // Fills bytes 80 to 179 of the four wheels with a marker, so a field the reset skips
            // reads 0x41 or 0x41414141 and cannot pass for a cleared one.
            for (int w = 0; w < 4; w++) /* worn-out wheels before the reset */
                for (uint32_t at = 80; at < 180; at++)
                    guest_write_u8(guest_car_wheel(car, w) + at, 0x41);
            builds[nf](car, 3);
            uint32_t w = guest_car_wheel(car, 3);
            SCOPED_TRACE(std::string(c.name) + (nf ? " (native-float)" : " (exact)"));
            EXPECT_EQ(std::bit_cast<uint32_t>(guest_get(w, WHEEL_CONDITION)), nf ? c.condition_nf : c.condition);
            EXPECT_EQ(std::bit_cast<uint32_t>(guest_get(w, WHEEL_TYRE_WEAR)), c.tyre_wear);
            EXPECT_EQ(std::bit_cast<uint32_t>(guest_get(w, WHEEL_TYRE_TEMP)), c.tyre_temp);
            EXPECT_EQ(guest_get(w, WHEEL_CONDITION_INDICATOR), c.indicator);
            EXPECT_EQ(guest_get(w, WHEEL_WEAR_INTENSITY), 0);
            EXPECT_EQ(std::bit_cast<uint32_t>(guest_get(w, WHEEL_BRAKE_HEAT)), 0u);
            EXPECT_EQ(guest_read_u8(w + 178), 0x41) << "fields around are left alone";
            EXPECT_EQ(std::bit_cast<uint32_t>(guest_get(guest_car_wheel(car, 2), WHEEL_CONDITION)), 0x41414141u)
                << "only the named wheel";
        }
    }
}

TEST(RaceStart, RuleConstants)
{
    HostRoundToZero rz; /* the host unit is the oracle for these normal quotients and products */
    const RuleLoad builds[] = {sim_race_load_rule_constants, sim_race_load_rule_constants_nf};
    for (int nf = 0; nf < 2; nf++) {
        GuestWorld world(1);
        const uint8_t sound[4] = {50, 7, 0, 3};
        for (int k = 0; k < 4; k++)
            world.set_rule_byte(28 + uint32_t(k), sound[k]);
        // set_rule_byte takes offsets into the rule block, so the absolute addresses are made
        // relative first.
        const uint32_t brake = GUEST_RULE_BRAKE_HEAT - GUEST_RULE_BLOCK, steer = GUEST_RULE_STEER - GUEST_RULE_BLOCK;
        // The leading 0 reaches the case where a zero byte is counted as 1; the other three are
        // used as they are.
        const uint8_t brake_bytes[4] = {0, 5, 100, 33};
        for (int k = 0; k < 4; k++)
            world.set_rule_byte(brake + uint32_t(k), brake_bytes[k]);
        // Byte 3 is 0 on purpose: it keeps the first steering word off until the end of the test
        // sets it to 1.
        const uint8_t steer_bytes[8] = {9, 3, 20, 0, 15, 250, 7, 255};
        for (int k = 0; k < 8; k++)
            world.set_rule_byte(steer + uint32_t(k), steer_bytes[k]);
        // Gives the 40 bytes distinct values from 1 to 210, which fit a byte, so a swapped row or
        // column cannot go unnoticed.
        for (uint32_t i = 0; i < 5; i++)
            for (uint32_t k = 0; k < 8; k++)
                guest_write_u8(GUEST_RIDE_ADJUST_ROWS + 8 * i + k, uint8_t(i * 40 + k * 7 + 1));
        // Taken after the inputs are written and before the loader runs, so later differences come
        // from the loader alone.
        std::vector<uint8_t> before = world.image;

        builds[nf](world.race);
        SCOPED_TRACE(nf ? "native-float" : "exact");

        // Volatile keeps the compiler from folding the divisions at build time, where the rounding
        // mode set above would not apply.
        volatile float hundred = 100.0f, one = 1.0f;
        EXPECT_EQ(guest_read_f32(0x843694), 50.0f / hundred);
        EXPECT_EQ(guest_read_u32(0x843698), 0x3D8F5C28u) << "7/100 cut, not rounded";
        EXPECT_EQ(guest_read_f32(0x84369C), 0.0f);
        EXPECT_EQ(guest_read_u32(0x8436A0), 0x3E999999u) << "3/10 cut";
        EXPECT_EQ(guest_read_f32(0x845A00), one / (1.0f * f(0x46191FFF))) << "byte 0 counts as 1";
        // The grouping matters: a cut follows each operation, so multiplying by 100 first could
        // end one unit away.
        EXPECT_EQ(guest_read_f32(0x845A04), one / ((5.0f * f(0x3DCCCCCC)) * hundred));
        EXPECT_EQ(guest_read_f32(0x845A08), 100.0f * f(0x3E8E38E3));
        EXPECT_EQ(guest_read_f32(0x845A0C), 33.0f * f(0x3C23D70A));
        EXPECT_EQ(guest_read_i32(0x845BF0), 0) << "off while a limit byte is 0";
        EXPECT_EQ(guest_read_i32(0x845BF4), 3);
        EXPECT_EQ(guest_read_f32(0x845BF8), 20.0f * f(0x3AE4C385));
        EXPECT_EQ(guest_read_f32(0x845BFC), 0.0f);
        // Steering bytes 4 and 5 are scaled by ten (15 gives 150, 250 gives 2500), while bytes 6
        // and 7 are stored unscaled as floats.
        EXPECT_EQ(guest_read_f32(0x845C00), 150.0f);
        EXPECT_EQ(guest_read_f32(0x845C04), 2500.0f);
        EXPECT_EQ(guest_read_f32(0x845C08), 7.0f);
        EXPECT_EQ(guest_read_f32(0x845C0C), 255.0f);
        // Eight source bytes become eight 32-bit words, hence the row step of 32: the first word
        // stays an integer and the other seven are floats.
        for (uint32_t i = 0; i < 5; i++) {
            auto b = [&](uint32_t k) { return float(i * 40 + k * 7 + 1); };
            uint32_t row = GUEST_RIDE_ADJUST_TABLE + 32 * i;
            EXPECT_EQ(guest_read_u32(row + 0), i * 40 + 1);
            EXPECT_EQ(guest_read_f32(row + 4), b(1) * f(0x3A83126E));
            EXPECT_EQ(guest_read_f32(row + 8), b(2) / hundred);
            EXPECT_EQ(guest_read_f32(row + 12), b(3) / hundred);
            EXPECT_EQ(guest_read_f32(row + 16), b(4) / hundred);
            EXPECT_EQ(guest_read_f32(row + 20), b(5) * f(0x3A83126E));
            EXPECT_EQ(guest_read_f32(row + 24), b(6) * f(0x3E8E38E3));
            EXPECT_EQ(guest_read_f32(row + 28), b(7) * f(0x3E8E38E3));
        }

        /* nothing else changed: not the race, not the rule bytes */
        const struct {
            uint32_t at, size;
        } written[] = {{0x843694, 16}, {0x845A00, 16}, {0x845BF0, 32}, {0x622268, 160}};
        // Copies the ranges the loader may write into the old snapshot, so the comparison of whole
        // images fails on a change anywhere else. The last range is five rows of 32 bytes.
        for (const auto &w : written)
            std::memcpy(before.data() + w.at, world.image.data() + w.at, w.size);
        EXPECT_TRUE(before == world.image);

        /* both limit bytes set: compliance on */
        world.set_rule_byte(steer + 3, 1);
        builds[nf](0);
        // The value is steering byte 0, and the loader is given race address 0 here, so the result
        // rests on the rule bytes alone.
        EXPECT_EQ(guest_read_i32(0x845BF0), 9);
    }
}
