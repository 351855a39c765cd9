/*
 * The values around the motion step: previous-frame copies, wheel mount
 * offsets, and the published pose (heading and spin wrapping, reference
 * points in course axes, steering display, smoothing).
 */
#include "sim/car/car.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/sim/car/car_test.h"

namespace {

// Refresh and wheel offsets each have two builds that must meet the same expectations.
const Twin<void (*)(uint32_t)> kRefresh[] = {{"exact", sim_car_refresh_outputs}, {"native-float", sim_car_refresh_outputs_nf}};
const Twin<void (*)(uint32_t)> kOffsets[] = {{"exact", sim_car_wheel_velocities}, {"native-float", sim_car_wheel_velocities_nf}};

// One step below the float nearest to two pi, which is 0x40C90FDB. The heading test compares bit
// patterns, so its expected values have to use this exact turn.
const float kTurn = float_of(0x40C90FDA);

} // namespace

TEST(CarPose, PreviousStateCopiesEveryField)
{
    FrameCar t;
    struct Copy {
        uint32_t dst, src;
    };
    // Offsets from the start of the car, destination first. These eight are copied once per car;
    // the loop adds twelve more for each wheel, 56 in all.
    std::vector<Copy> copies = {{2236, 1644}, {2240, 1648}, {2244, 1652}, {2248, 1656}, {2252, 1660},
                                {2452, 1792}, {2456, 1796}, {2460, 1448}};
    for (uint32_t i = 0; i < 4; i++) {
        // Each wheel draws on two blocks with different strides: for wheel 1 they start at 356 +
        // 236 = 592 and 1976 + 52 = 2028. The three words from 2384 on mix both, as the middle one
        // comes from the first block.
        uint32_t w = 356 + 236 * i, c = 1976 + 52 * i;
        std::vector<Copy> wheel = {{2256 + 4 * i, w + 148}, {2272 + 4 * i, w + 0},   {2288 + 4 * i, w + 4},
                                   {2304 + 4 * i, w + 8},   {2320 + 4 * i, w + 36},  {2336 + 4 * i, w + 164},
                                   {2352 + 4 * i, c + 20},  {2368 + 4 * i, c + 24},  {2384 + 12 * i, c + 0},
                                   {2388 + 12 * i, w + 140}, {2392 + 12 * i, c + 8}, {2432 + 4 * i, w + 192}};
        copies.insert(copies.end(), wheel.begin(), wheel.end());
    }
    // Every source gets its own value, for example 0x40001001 for the second pair, so a copy taken
    // from the wrong field cannot pass.
    for (size_t k = 0; k < copies.size(); k++)
        guest_write_u32(t.car + copies[k].src, 0x40000000u + uint32_t(k) * 0x1001u);
    sim_car_save_previous_state(t.car);
    for (size_t k = 0; k < copies.size(); k++)
        EXPECT_EQ(guest_read_u32(t.car + copies[k].dst), 0x40000000u + uint32_t(k) * 0x1001u) << copies[k].dst;

    /* a two-wheel layout copies only its two wheels */
    guest_fill(t.car + 2256, 0, 2464 - 2256);
    // The sources still hold their values from the first pass, so after the fill a zero means that
    // nothing was copied. Offset 2272 + 4 belongs to wheel 1; 2272 + 8 and 2384 + 24 belong to
    // wheel 2, the first one left out.
    t.world.set_wheel_layout(0, 2);
    sim_car_save_previous_state(t.car);
    EXPECT_NE(guest_read_u32(t.car + 2272 + 4), 0u);
    EXPECT_EQ(guest_read_u32(t.car + 2272 + 8), 0u);
    EXPECT_EQ(guest_read_u32(t.car + 2384 + 24), 0u);
}

TEST(CarPose, MountOffsetsBySideAndEnd)
{
    HostRoundToZero rz;
    for (const auto &b : kOffsets) {
        FrameCar t;
        // Distances and half tracks differ between the axles and are exact in binary, so a
        // mixed-up axle shows and the results can be compared with EXPECT_EQ.
        guest_set(t.spec, SPEC_AXLE_DISTANCE, 0, 1.25f);
        guest_set(t.spec, SPEC_AXLE_DISTANCE, 1, 1.5f);
        guest_set(t.spec, SPEC_HALF_TRACK, 0, 0.75f);
        guest_set(t.spec, SPEC_HALF_TRACK, 1, 0.5f);
        /* body axes of a car heading along the second axis, level */
        const float row0[3] = {0.0f, 1.0f, 0.0f}, row1[3] = {1.0f, 0.0f, 0.0f};
        for (uint32_t c = 0; c < 3; c++) {
            guest_set(t.car, CAR_BODY_AXIS_0, c, row0[c]);
            guest_set(t.car, CAR_BODY_AXIS_1, c, row1[c]);
        }
        /* wheel 2: a centre wheel (side 2); wheel 3: neither end */
        guest_set(t.layout, LAYOUT_WHEEL_SIDE, 2, 2);
        guest_set(t.layout, LAYOUT_WHEEL_END, 3, 0);
        b.fn(t.car);
        // The axle distance runs along body axis 0, forward for the front and backward for the
        // rear, and the half track along body axis 1 with its sign from the side. Wheel 0 is thus
        // 1.25 * (0, 1, 0) - 0.75 * (1, 0, 0) = (-0.75, 1.25, 0). The centre wheel loses its
        // sideways part and wheel 3 its lengthways part.
        const float expect[4][3] = {{-0.75f, 1.25f, 0.0f}, {0.75f, 1.25f, 0.0f}, {0.0f, -1.5f, 0.0f}, {0.5f, 0.0f, 0.0f}};
        for (int i = 0; i < 4; i++)
            for (uint32_t c = 0; c < 3; c++)
                EXPECT_EQ(guest_get(t.wheel(i), WHEEL_MOUNT, c), expect[i][c]) << b.name << " wheel " << i << " " << c;
    }
}

TEST(CarPose, HeadingWrapsOnceWithItsCopy)
{
    HostRoundToZero rz;
    // Kept as bit patterns, because the wrap must hit exact values: a heading of one full turn,
    // either way, has to become positive zero. The copy moves by the same turn even if that takes
    // it below zero, as with 6.0 - kTurn, so the difference between frames survives.
    const struct {
        uint32_t heading, copy, heading_after, copy_after;
    } cases[] = {
        {0x40C90FDA, 0x40C00000, 0x00000000, bits_of(6.0f - kTurn)},
        {0xC0C90FDA, 0x3F800000, 0x00000000, bits_of(1.0f + kTurn)},
        {bits_of(20.0f), bits_of(19.5f), bits_of(20.0f - kTurn), bits_of(19.5f - kTurn)}, /* one turn, however far */
        {bits_of(3.0f), bits_of(2.9f), bits_of(3.0f), bits_of(2.9f)},
    };
    for (const auto &c : cases) {
        FrameCar t;
        guest_write_u32(t.car + CAR_HEADING.offset, c.heading);
        guest_set(t.car, CAR_PREV_ANGLES, 2, float_of(c.copy));
        sim_car_refresh_outputs(t.car);
        EXPECT_EQ(guest_read_u32(t.car + CAR_HEADING.offset), c.heading_after) << std::hex << c.heading;
        EXPECT_EQ(bits_of(guest_get(t.car, CAR_PREV_ANGLES, 2)), c.copy_after) << std::hex << c.heading;
    }
}

TEST(CarPose, SpinAnglesWrapByWholeTurnsWithTheirCopies)
{
    HostRoundToZero rz;
    for (const auto &b : kRefresh) {
        FrameCar t;
        guest_set(t.spec, SPEC_INV_TYRE_RADIUS, 0, 2.0f);
        guest_set(t.spec, SPEC_INV_TYRE_RADIUS, 1, 2.0f);
        /* rim 30 m/s x 2 per metre x 1/60 s: a step of about 1 rad */
        guest_set(t.wheel(0), WHEEL_RIM_SPEED, 30.0f);
        guest_set(t.wheel(0), WHEEL_SPIN, 20.0f);
        guest_set(t.car, CAR_PREV_SPIN, 0, 19.0f);
        // A negative angle is raised only until it lies within one turn of zero, so -13 gains two
        // turns and stops near -0.43, still negative.
        guest_set(t.wheel(1), WHEEL_SPIN, -13.0f);
        guest_set(t.car, CAR_PREV_SPIN, 1, -13.5f);
        guest_set(t.wheel(2), WHEEL_SPIN, 1.0f);
        // 7.0 is itself more than a turn, which shows that the copy is never wrapped on its own
        // account, only along with its angle.
        guest_set(t.car, CAR_PREV_SPIN, 2, 7.0f);
        b.fn(t.car);
        float a0 = guest_get(t.wheel(0), WHEEL_SPIN), c0 = guest_get(t.car, CAR_PREV_SPIN, 0);
        EXPECT_TRUE(a0 >= 0.0f && a0 < kTurn) << b.name << " " << a0;
        EXPECT_NEAR(a0, 21.0 - 3 * 2 * kPi, 1e-3) << b.name;
        EXPECT_NEAR(c0 - a0, 19.0 - 21.0, 1e-3) << b.name; /* the difference holds */
        EXPECT_NEAR(guest_get(t.wheel(1), WHEEL_SPIN), -13.0 + 2 * 2 * kPi, 1e-3) << b.name;
        EXPECT_NEAR(guest_get(t.car, CAR_PREV_SPIN, 1), -13.5 + 2 * 2 * kPi, 1e-3) << b.name;
        /* within a turn: the copy is left as it is */
        EXPECT_EQ(guest_get(t.car, CAR_PREV_SPIN, 2), 7.0f) << b.name;

        /* with the drive cut the angles keep their values, still wrapped */
        guest_set(t.car, CAR_DRIVE_CUT, 1);
        // The rim speed is still 30, so without the cut the angle would advance by about 1 before
        // wrapping; the result near 0.717 shows that it did not.
        guest_set(t.wheel(0), WHEEL_SPIN, 7.0f);
        b.fn(t.car);
        EXPECT_NEAR(guest_get(t.wheel(0), WHEEL_SPIN), 7.0 - 2 * kPi, 1e-5) << b.name;
    }
}

TEST(CarPose, HugeAndNonFiniteSpinAnglesReturnAtOnce)
{
    HostRoundToZero rz;
    const uint32_t inf = 0x7F800000u, nan = 0x7FC00000u;
    for (const auto &b : kRefresh) {
        FrameCar t;
        // Neighbouring floats near 1e30 lie about 7.6e22 apart, so taking off one turn does not
        // change the value and repeated subtraction would make no progress.
        guest_set(t.wheel(0), WHEEL_SPIN, 1e30f);
        guest_set(t.car, CAR_PREV_SPIN, 0, 1e30f);
        guest_set(t.wheel(1), WHEEL_SPIN, -1e30f);
        guest_write_u32(t.wheel(2) + WHEEL_SPIN.offset, inf);
        guest_write_u32(t.wheel(3) + WHEEL_SPIN.offset, nan);
        // The copy of wheel 3, whose angle is not a number. It has to stay as it is, since there
        // is no count of turns to move it by.
        guest_write_u32(t.car + CAR_PREV_SPIN.offset + 12, 0x40400000u);
        /* a pass loop without its bound would run for hours here (or for
         * ever in the exact build, where the cut drops the turn) */
        b.fn(t.car);
        for (int w = 0; w < 2; w++) /* a float that large has no angle left to keep */
            EXPECT_TRUE(std::isfinite(guest_get(t.wheel(w), WHEEL_SPIN))) << b.name << " wheel " << w;
        EXPECT_EQ(guest_read_u32(t.wheel(2) + WHEEL_SPIN.offset), inf) << b.name;
        // Compared as bits, because a NaN is not equal to itself as a float.
        EXPECT_EQ(guest_read_u32(t.wheel(3) + WHEEL_SPIN.offset), nan) << b.name;
        EXPECT_EQ(guest_read_u32(t.car + CAR_PREV_SPIN.offset + 12), 0x40400000u) << b.name;

        /* angles beyond the pass loop's turns come into a turn at once and
         * keep their copy's distance */
        for (float big : {5000.0f, -5000.0f, 1.0e6f}) {
            guest_set(t.wheel(0), WHEEL_SPIN, big);
            // 5000 is almost 796 turns. The copy starts 1 below the angle and must still be 1
            // below it afterwards. Floats near 1.0e6 are 0.0625 apart, which the tolerance of 0.1
            // allows for.
            guest_set(t.car, CAR_PREV_SPIN, 0, big - 1.0f);
            b.fn(t.car);
            float a = guest_get(t.wheel(0), WHEEL_SPIN);
            EXPECT_TRUE(std::fabs(a) <= kTurn) << b.name << " " << big << " " << a;
            EXPECT_NEAR(guest_get(t.car, CAR_PREV_SPIN, 0) - a, -1.0, 0.1) << b.name << " " << big;
        }
    }
}

TEST(CarPose, SteeringDisplayAndSmoothing)
{
    HostRoundToZero rz;
    const struct {
        float steer, expect;
    } cases[] = {{0.5f, 0.0f}, {-0.5f, 1.0f}, {0.0f, 0.5f}, {0.25f, 0.25f}, {2.0f, 0.0f}, {-2.0f, 1.0f}};
    for (const auto &b : kRefresh)
        for (const auto &c : cases) {
            FrameCar t;
            guest_set(t.spec, SPEC_MAX_STEER, 0.5f);
            guest_set(t.car, CAR_STEER_INPUT, c.steer);
            guest_set(t.car, CAR_STEERING_DISPLAY, 0.75f);
            b.fn(t.car);
            EXPECT_EQ(guest_get(t.car, CAR_STEERING_DISPLAY), c.expect) << b.name << " " << c.steer;
            // The old display value has to be saved before the new one overwrites it.
            EXPECT_EQ(guest_get(t.car, CAR_PREV_STEERING_DISPLAY), 0.75f) << b.name;
        }
    for (const auto &b : kRefresh) {
        FrameCar t;
        // The two factors differ so that a swap would show. Throttle moves a quarter of the way to
        // its input, 0.5 + 0.25 * (1 - 0.5) = 0.625, and the brake uses the factor of one half.
        guest_write_f32(0x62075C, 0.25f);
        guest_write_f32(0x620760, 0.5f);
        guest_set(t.car, CAR_THROTTLE, 1.0f);
        guest_set(t.car, CAR_BRAKE_PEDAL, 1.0f);
        guest_set(t.car, CAR_SMOOTHED_THROTTLE, 0.5f);
        b.fn(t.car);
        EXPECT_EQ(guest_get(t.car, CAR_SMOOTHED_THROTTLE), 0.625f) << b.name;
        EXPECT_EQ(guest_get(t.car, CAR_SMOOTHED_BRAKE), 0.5f) << b.name;
    }
}

TEST(CarPose, ReferencePointsInCourseAxes)
{
    HostRoundToZero rz;
    for (const auto &b : kRefresh) {
        FrameCar t;
        guest_set(t.spec, SPEC_MASS_CENTRE_OFFSET, 0.5f);
        const float position[3] = {10.0f, 20.0f, 1.0f}, forward[3] = {0.0f, 1.0f, 0.0f};
        for (uint32_t c = 0; c < 3; c++) {
            guest_set(t.car, CAR_POSITION, c, position[c]);
            guest_set(t.car, CAR_BODY_AXIS_0, c, forward[c]);
            // The ground point is (9, 19, 0), one less than the position on every axis, so body
            // and ground results cannot be confused.
            guest_set(t.car, CAR_GROUND_POINT, c, position[c] - 1.0f);
            guest_set(t.car, CAR_GROUND_AXIS_0, c, forward[c]);
            // Marker values for the old references: they must turn up in the previous-frame
            // fields, which shows that the copy is made before the new points are written.
            guest_set(t.car, CAR_BODY_REFERENCE, c, 100.0f + float(c));
            guest_set(t.car, CAR_GROUND_REFERENCE, c, 200.0f + float(c));
        }
        guest_set(t.car, CAR_BODY_AXIS_2, 2, 1.0f);
        b.fn(t.car);
        /* (first, third, -second) of the point 0.5 m behind along the forward axis */
        const float body[3] = {10.0f, 1.0f, -19.5f}, ground[3] = {9.0f, 0.0f, -18.5f};
        for (uint32_t c = 0; c < 3; c++) {
            EXPECT_EQ(guest_get(t.car, CAR_BODY_REFERENCE, c), body[c]) << b.name << " " << c;
            EXPECT_EQ(guest_get(t.car, CAR_GROUND_REFERENCE, c), ground[c]) << b.name << " " << c;
            EXPECT_EQ(guest_get(t.car, CAR_PREV_BODY_REFERENCE, c), 100.0f + float(c)) << b.name;
            EXPECT_EQ(guest_get(t.car, CAR_PREV_GROUND_REFERENCE, c), 200.0f + float(c)) << b.name;
        }
        /* vehicle category 6 moves the body point along the vertical axis, adding to the third */
        guest_set(t.spec, SPEC_CATEGORY, 6);
        guest_set(t.spec, SPEC_TYRE_RADIUS, 1, 0.75f);
        guest_set(t.spec, SPEC_MEAN_RIDE_HEIGHT, 0.125f);
        guest_write_f32(0x6205C8 + 16, 0.25f);
        // Axis 2 is now (0, 1, 1), so the move also has a part along the second axis and the sign
        // used there can be seen.
        guest_set(t.car, CAR_BODY_AXIS_2, 1, 1.0f);
        b.fn(t.car);
        EXPECT_EQ(guest_get(t.car, CAR_BODY_REFERENCE, 1), 1.375f) << b.name;
        // The move of 0.375 is added after the second coordinate has been negated, giving -19.125.
        // Moving the point first and converting it afterwards would give -19.875.
        EXPECT_EQ(guest_get(t.car, CAR_BODY_REFERENCE, 2), -19.5f + 0.375f) << b.name;
    }
}
