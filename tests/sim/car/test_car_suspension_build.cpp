/*
 * The suspension axle records and speed tables: spring and damper values,
 * the fitted damper curve through its two points (and the pairs that make
 * none), raw dampers, travel limits, and the speed-to-angle tables.
 */
#include "sim/car/car.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/sim/car/car_test.h"
#include "tools/fixture/fixture_guest_world.h"

namespace {
// The axle record lies inside the spec, 776 bytes in, so clearing the whole spec also clears the
// axle and has to come before any axle field is set. kOut is scratch space apart from both.
const uint32_t kParams = 0x1E01000, kSpec = 0x1E01600, kAxle = kSpec + 776, kOut = 0x700000;

void axle_block(uint32_t block)
{
    // The run 10, 80, 50, 180 gives the compression points the axle test expects: speeds in
    // hundredths and forces in steps of 5 kgf, so 80 stands for 400 kgf and 180 for 1800.
    const uint8_t bytes[16] = {60, 8, 5, 40, 10, 80, 50, 180, 20, 120, 80, 240, 0, 7, 0, 0};
    for (uint32_t i = 0; i < 16; i++)
        guest_write_u8(block + i, bytes[i]);
}
} // namespace

// The fit returns p, r and s of the curve s * sqrt(x - p) + r, which has to start at the origin
// and meet both given points. Pairs that no such curve can join must come back as three zeros.
TEST(CarSuspensionBuild, FittedDamperPassesThroughItsPoints)
{
    GuestWorld world(0);
    HostRoundToZero rz;
    // A root curve through the origin with p at or below 0 can raise the force by no less than
    // sqrt(x2 / x1) and by less than x2 / x1. The first pair has a speed ratio of 5 and a force
    // ratio of 4.5, which lies between 2.24 and 5; the other two pairs also lie inside their own
    // bounds.
    const struct {
        float x1, f1, x2, f2;
    } curves[] = {{0.1f, 400.0f, 0.5f, 1800.0f}, {0.05f, 800.0f, 0.3f, 2500.0f}, {0.2f, 900.0f, 1.0f, 4200.0f}};
    for (auto fit : {sim_susp_fit_damper, sim_susp_fit_damper_nf}) {
        for (const auto &c : curves) {
            fit(kOut, kOut + 4, kOut + 8, c.x1, c.f1, c.x2, c.f2);
            double p = guest_read_f32(kOut), r = guest_read_f32(kOut + 4), s = guest_read_f32(kOut + 8);
            // At x = 0 this takes the root of -p, so a positive p gives NaN and fails the check at
            // the origin too. That check needs an absolute tolerance, since a relative one would
            // be zero there.
            auto force = [&](double x) { return s * std::sqrt(x - p) + r; };
            EXPECT_NEAR(force(0), 0.0, 0.5) << c.x1;
            EXPECT_NEAR(force(c.x1), c.f1, double(c.f1) * 1e-4) << c.x1;
            EXPECT_NEAR(force(c.x2), c.f2, double(c.f2) * 1e-4) << c.x2;
        }
        // The first two pairs miss the bounds on either side: with a speed ratio of 5, a force
        // ratio of 1.8 is under 2.24 and one of 6 is over 5. The rest break the need for positive,
        // rising speeds and forces.
        const struct {
            float x1, f1, x2, f2;
        } none[] = {
            {0.1f, 1000.0f, 0.5f, 1800.0f}, /* too little curvature: m > 0 */
            {0.1f, 400.0f, 0.5f, 2400.0f},  /* convex: f1 x2 <= f2 x1 */
            {0.3f, 400.0f, 0.3f, 1800.0f},  /* equal speeds */
            {0.5f, 400.0f, 0.1f, 1800.0f},  /* speeds the wrong way round */
            {0.1f, 1800.0f, 0.5f, 400.0f},  /* forces the wrong way round */
            {0.0f, 400.0f, 0.5f, 1800.0f},  {0.1f, 0.0f, 0.5f, 1800.0f},
        };
        for (const auto &c : none) {
            // The filler makes sure the zeros are written by the fit and are not left from an
            // earlier pair. Comparing raw words also rules out a negative zero.
            guest_fill(kOut, 0xEE, 12);
            fit(kOut, kOut + 4, kOut + 8, c.x1, c.f1, c.x2, c.f2);
            for (uint32_t k = 0; k < 3; k++)
                EXPECT_EQ(guest_read_u32(kOut + 4 * k), 0u) << c.x1 << " " << c.f1 << " " << k;
        }
    }
}

// The percentage scales the spring rate up and the damper speeds down and leaves the other checked
// values alone. At 125 the spring goes from 58800 to 73500, while the damper forces stay as they
// were.
TEST(CarSuspensionBuild, AxleRecord)
{
    GuestWorld world(0);
    HostRoundToZero rz;
    const double g = 9.8;
    for (auto build : {sim_susp_build_axle, sim_susp_build_axle_nf}) {
        for (int raw : {0, 1}) {
            // This switch is set before the build because it decides what the damper slots hold:
            // the raw points when 1, the fitted curve when 0.
            guest_write_u8(0x620DD9, uint8_t(raw));
            for (int percent : {100, 125}) {
                // Without this clearing, the second build's fitted pass would still find the
                // second force that the first build's raw pass stored, and the "not written" check
                // would fail.
                guest_fill(kAxle, 0, 88);
                axle_block(kParams + 88);
                build(kAxle, kParams + 88, percent);
                double q = percent / 100.0;
                EXPECT_NEAR(guest_get(kAxle, AXLE_SPRING_RATE), 60 * 980 * q, 0.1);
                EXPECT_NEAR(guest_get(kAxle, AXLE_ANTI_ROLL), 80 * g, 1e-3);
                EXPECT_NEAR(guest_get(kAxle, AXLE_BUMP_RATE), 50000 * g, 1.0);
                EXPECT_NEAR(guest_get(kAxle, AXLE_WHEEL_MASS), 10.0, 1e-6);
                EXPECT_NEAR(guest_get(kAxle, AXLE_WHEEL_WEIGHT), 10 * g, 1e-4);
                EXPECT_NEAR(guest_get(kAxle, AXLE_BUMP_DAMPING), 70 * g, 1e-3);
                /* compression points (0.10, 400 kgf), (0.50, 1800 kgf) at 100 %, speeds / q */
                double x1 = 0.10 / q, f1 = 80 * 5 * g, x2 = 0.50 / q, f2 = 180 * 5 * g;
                // Raw, the three damper slots hold x1, f1 and x2, and the second force has a field
                // of its own. At 125 percent the speeds are 0.08 and 0.40, with forces of 3920 and
                // 8820 N.
                if (raw) {
                    EXPECT_NEAR(guest_get(kAxle, AXLE_COMPRESSION_DAMPER, 0), x1, 1e-6);
                    EXPECT_NEAR(guest_get(kAxle, AXLE_COMPRESSION_DAMPER, 1), f1, 1e-3);
                    EXPECT_NEAR(guest_get(kAxle, AXLE_COMPRESSION_DAMPER, 2), x2, 1e-6);
                    EXPECT_NEAR(guest_get(kAxle, AXLE_COMPRESSION_F2), f2, 1e-3);
                    EXPECT_NEAR(guest_get(kAxle, AXLE_REBOUND_F2), 240 * 5 * g, 1e-3);
                } else {
                    // Fitted, the same three slots hold p, r and s instead, so a reader has to
                    // know the switch to interpret them. Putting x2 into the curve must give f2
                    // back.
                    double p = guest_get(kAxle, AXLE_COMPRESSION_DAMPER, 0), r = guest_get(kAxle, AXLE_COMPRESSION_DAMPER, 1),
                           s = guest_get(kAxle, AXLE_COMPRESSION_DAMPER, 2);
                    EXPECT_NEAR(s * std::sqrt(x2 - p) + r, f2, f2 * 1e-4);
                    EXPECT_EQ(guest_get(kAxle, AXLE_COMPRESSION_F2), 0.0f); /* not written */
                }
            }
        }
    }
}

TEST(CarSuspensionBuild, TravelLimits)
{
    GuestWorld world(0);
    HostRoundToZero rz;
    world.set_wheel_layout(0, 4);
    // The count divides the axle weight: 6000 over two wheels is 3000 each, and on a 40000 spring
    // that is a static deflection of -0.075.
    guest_write_u8(0x620478 + 4, 2); /* two wheels on the front axle */
    // With that deflection and a height of 0.12, a compression of 80 mm puts the limit at -0.115.
    // A travel word of 100 moves the bump stop to -0.095, and 200 is cut to 120 and gives -0.075.
    const struct {
        uint8_t compression, extension;
        int16_t travel;
        double bump, extension_limit; /* relative to the static deflection */
    } cases[] = {
        {80, 70, 0, 0, 0.070},           /* no travel word: the bump stop is the compression limit */
        {80, 70, 60, 0, 0.070},          /* a bump-stop travel short of the compression travel: no change */
        {80, 70, 100, 0.100 - 0.080, 0.070}, /* a longer one moves the bump stop out */
        {80, 70, 200, 0.120 - 0.080, 0.070}, /* no further than the ride height */
        {80, 90, 0, 0, -1},              /* a long extension: the hanging wheel's own deflection */
        {200, 70, 0, 0, 0.070},          /* compression beyond the ride height: the height */
    };
    for (auto init : {sim_susp_init_travel, sim_susp_init_travel_nf}) {
        for (const auto &c : cases) {
            guest_fill(kSpec, 0, GUEST_CAR_SPEC_SIZE);
            guest_set(kAxle, AXLE_SPRING_RATE, 40000.0f);
            guest_set(kAxle, AXLE_WHEEL_WEIGHT, 98.0f);
            guest_set(kSpec, SPEC_TYRE_RADIUS, 0, 0.32f);
            guest_set(kSpec, SPEC_RIDE_HEIGHT, 0, 0.12f);
            guest_set(kSpec, SPEC_SPRUNG_AXLE_WEIGHT, 0, 6000.0f);
            guest_set(kParams, PARAMS_COMPRESSION_TRAVEL, 0, c.compression);
            guest_set(kParams, PARAMS_EXTENSION_TRAVEL, 0, c.extension);
            guest_set(guest_params_axle_block(kParams, 0), AXLEBLOCK_TRAVEL, c.travel);
            init(kSpec, kAxle, kParams, 0);
            double delta = -(6000.0 / 2) / 40000.0, height = 0.12;
            EXPECT_NEAR(guest_get(kAxle, AXLE_STATIC_DEFLECTION), delta, 1e-6);
            EXPECT_NEAR(guest_get(kAxle, AXLE_REST_OFFSET), 0.32 - height + delta, 1e-6);
            double compression = delta - height + std::min(height, c.compression / 1000.0);
            EXPECT_NEAR(guest_get(kAxle, AXLE_COMPRESSION_LIMIT), compression, 1e-6) << int(c.compression);
            EXPECT_NEAR(guest_get(kAxle, AXLE_BUMP_STOP), compression + c.bump, 1e-6) << c.travel;
            // The -1 in the table selects the other branch. An extension of 90 mm would reach
            // 0.015, but the spring carrying just the wheel's 98 N stretches by 0.00245, and the
            // smaller value is the limit.
            double extension = c.extension_limit < 0 ? 98.0 / 40000.0 : delta + c.extension_limit;
            EXPECT_NEAR(guest_get(kAxle, AXLE_EXTENSION_LIMIT), extension, 1e-6) << int(c.extension);
        }
        /* no spring: the deflection stays as the record held it */
        guest_set(kAxle, AXLE_SPRING_RATE, 0.0f);
        // A rate of 0 cannot be divided by, so the deflection must be left alone. The marker -0.25
        // differs from the -0.075 of the cases above, so a recomputed value would show.
        guest_set(kAxle, AXLE_STATIC_DEFLECTION, -0.25f);
        init(kSpec, kAxle, kParams, 0);
        EXPECT_EQ(guest_get(kAxle, AXLE_STATIC_DEFLECTION), -0.25f);
    }
}

TEST(CarSuspensionBuild, SpeedTables)
{
    GuestWorld world(0);
    HostRoundToZero rz;
    // The blocks adjoin: a 12-byte header, then room for six keys, then six values. A seventh key
    // would land on the first value, which is why the count has to be capped.
    const uint32_t bytes = 0x710000, header = kSpec + 88, keys = kSpec + 100, values = kSpec + 124;
    // Keys are km/h and become m/s, so 36 gives 10. Angles are in fifths of a degree and become
    // radians, so 100 is 20 degrees, about 0.349.
    const uint8_t keys_kmh[8] = {0, 36, 72, 108, 144, 180, 216, 252}, angles[8] = {100, 80, 60, 40, 30, 25, 20, 10};
    for (uint32_t i = 0; i < 8; i++) {
        guest_write_u8(bytes + i, keys_kmh[i]);
        guest_write_u8(bytes + 16 + i, angles[i]);
    }
    for (auto build : {sim_car_build_speed_table, sim_car_build_speed_table_nf}) {
        for (int32_t n : {0, 3, 6, 9}) {
            guest_fill(kSpec, 0xEE, 300);
            build(header, keys, values, n, bytes, bytes + 16);
            int32_t points = std::min(n, 6);
            EXPECT_EQ(guest_read_i16(header), points);
            EXPECT_EQ(guest_read_u16(header + 2), 0);
            EXPECT_EQ(guest_read_u32(header + 4), keys);
            EXPECT_EQ(guest_read_u32(header + 8), values);
            for (int32_t i = 0; i < points; i++) {
                EXPECT_NEAR(guest_read_f32(keys + 4 * uint32_t(i)), keys_kmh[i] / 3.6, 1e-5);
                EXPECT_NEAR(guest_read_f32(values + 4 * uint32_t(i)), angles[i] * 0.2 * kPi / 180, 1e-6);
            }
            // With 0 or 3 points the next key must still hold the filler. At six points the word
            // after the keys is already the first value, so there is nothing to check.
            if (points < 6) {
                EXPECT_EQ(guest_read_u32(keys + 4 * uint32_t(points)), 0xEEEEEEEEu) << "the keys end there";
            }
            EXPECT_EQ(guest_read_u32(values + 24), 0xEEEEEEEEu) << "six values at most";
        }
    }
}
