/*
 * Brakes and wheel torques: brake torques with the handbrake and the
 * state bits, the net torque's brake term, free and braked undriven
 * wheels, the differentials' modes with the lock latch, the steered
 * torque split's window, and forward motion that brakes to exactly 0.
 */
#include "sim/car/car.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/sim/car/car_test.h"

namespace {

using CarFn = void (*)(uint32_t);
// Each table pairs two builds of one function. The tests loop over both with the same expected
// values, and the name in the pair tells which build failed.
const Twin<CarFn> kBrakes[] = {{"exact", sim_wheel_brake_torques}, {"native-float", sim_wheel_brake_torques_nf}};
const Twin<CarFn> kNet[] = {{"exact", sim_wheel_net_torque}, {"native-float", sim_wheel_net_torque_nf}};
const Twin<CarFn> kSplit[] = {{"exact", sim_drive_active_split}, {"native-float", sim_drive_active_split_nf}};
const Twin<CarFn> kDiff[] = {{"exact", sim_drive_differentials}, {"native-float", sim_drive_differentials_nf}};
const Twin<CarFn> kForward[] = {{"exact", sim_car_longitudinal_step}, {"native-float", sim_car_longitudinal_step_nf}};

// The numbers are chosen so that results can be worked out by hand: index 0 is the front axle and
// 1 the rear, and a net torque T changes a rim speed by T x 0.25 / 60 in one step.
struct TorqueCar : FrameCar {
    HostRoundToZero rz;
    TorqueCar()
    {
        // These bits are 1/60 cut toward zero. Rounding to nearest would end in 889, so the
        // literal 1.0f / 60.0f would not give the same step.
        guest_set(car, CAR_STEP, float_of(0x3C888888));
        guest_set(car, CAR_INV_STEP, 60.0f);
        guest_set(car, CAR_MASS, 1000.0f);
        for (uint32_t x = 0; x < 2; ++x) {
            guest_set(spec, SPEC_TYRE_RADIUS, x, 0.3f);
            guest_set(spec, SPEC_RADIUS_OVER_INERTIA, x, 0.25f);
            // The wheel masses count in forward motion: four free-rolling wheels make 1000 + 4 x
            // 10 = 1040 kg.
            guest_set(spec, SPEC_WHEEL_MASS, x, 10.0f);
        }
    }
    // Rim speeds are surface speeds in m/s, not rad/s, so they compare directly with shaft speed x
    // tyre radius. Wheels 0 and 1 are the front pair, 2 and 3 the rear pair.
    void rims(float a, float b, float c, float d)
    {
        const float v[4] = {a, b, c, d};
        for (int i = 0; i < 4; ++i)
            guest_set(wheel(i), WHEEL_RIM_SPEED, v[i]);
    }
    float rim(int i) const { return guest_get(wheel(i), WHEEL_RIM_SPEED); }
    float torque(int i) const { return guest_get(wheel(i), WHEEL_NET_TORQUE); }
};

} // namespace

TEST(CarBrakes, AxleTorquesHandbrakeOnTheRearAndStateBits)
{
    for (const auto &b : kBrakes) {
        TorqueCar t;
        guest_set(t.spec, SPEC_BRAKE_TORQUE, 0, 1000.0f);
        guest_set(t.spec, SPEC_BRAKE_TORQUE, 1, 800.0f);
        guest_set(t.spec, SPEC_BRAKE_TORQUE, 2, 2000.0f);
        guest_set(t.car, CAR_HANDBRAKE, 0.5f);
        const float input[4] = {0.5f, 0.0f, 0.5f, 0.0f};
        for (int i = 0; i < 4; ++i) {
            guest_set(t.wheel(i), WHEEL_BRAKE_INPUT, input[i]);
            // Only wheel 3 carries no load, which is what sets its lowest state bit below.
            guest_set(t.wheel(i), WHEEL_LOAD, i == 3 ? 0.0f : 2000.0f);
            guest_set(t.wheel(i), WHEEL_STATE, uint8_t(0xFC)); /* other bits are cleared */
        }
        b.fn(t.car);
        // The front takes input x 1000: 0.5 gives 500. The rear takes input x 800 plus handbrake x
        // 2000, the latter in full on each wheel: wheel 2 gets 400 + 1000, wheel 3 only the 1000.
        const float want[4] = {500.0f, 0.0f, 1400.0f, 1000.0f};
        // Bit 2 marks a wheel with brake torque, bit 1 one without load. Wheel 3 has both, hence
        // 3, and wheel 1 has neither. The 0xFC written beforehand must be gone, since the whole
        // byte is compared.
        const uint8_t bits[4] = {2, 0, 2, 3};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(guest_get(t.wheel(i), WHEEL_BRAKE_TORQUE), want[i]) << b.name << " wheel " << i;
            EXPECT_EQ(guest_get(t.wheel(i), WHEEL_STATE), bits[i]) << b.name << " wheel " << i;
        }
    }
}

// The two force shares are summed and act through the 0.3 m radius, giving -30. The brake torque
// then works against the rim's rotation: -30 - 500 = -530 rolling forwards, -30 + 500 = 470
// rolling backwards.
TEST(CarBrakes, NetTorqueBrakeTermFollowsTheRimDirection)
{
    struct Case {
        float rim, brake, want;
    } cases[] = {
        {0.0f, 0.0f, -30.0f}, /* -0.3 x (60 + 40) */
        {0.0f, 500.0f, -30.0f}, /* a braked wheel at rest gets no brake term */
        {5.0f, 500.0f, -530.0f},
        {-5.0f, 500.0f, 470.0f},
    };
    for (const auto &b : kNet)
        for (const Case &c : cases) {
            TorqueCar t;
            guest_set(t.wheel(0), WHEEL_DRIVE_SHARE, 60.0f);
            guest_set(t.wheel(0), WHEEL_BRAKE_SHARE, 40.0f);
            guest_set(t.wheel(0), WHEEL_RIM_SPEED, c.rim);
            guest_set(t.wheel(0), WHEEL_BRAKE_TORQUE, c.brake);
            b.fn(t.car);
            EXPECT_FLOAT_EQ(t.torque(0), c.want) << b.name << " rim " << c.rim;
        }
}

// A braked wheel may not change direction within a step. From 1.0, a torque of -600 would give 1 -
// 2.5 = -1.5: that stands without a brake but becomes 0 with one. A braked wheel already at 0
// stays there. The last case only slows to 0.75, so no stop applies.
TEST(CarDifferentials, FreeWheelsStopAtZeroUnderBraking)
{
    struct Case {
        float rim, torque, brake, want;
    } cases[] = {
        {1.0f, -600.0f, 0.0f, 1.0f - 600.0f * 0.25f / 60.0f}, /* unbraked: passes through 0 */
        {1.0f, -600.0f, 500.0f, 0.0f},
        {-1.0f, 600.0f, 500.0f, 0.0f},
        {0.0f, 600.0f, 500.0f, 0.0f},
        {1.0f, -60.0f, 500.0f, 1.0f - 60.0f * 0.25f / 60.0f},
    };
    for (const auto &b : kDiff)
        for (const Case &c : cases) {
            TorqueCar t;
            for (int i = 0; i < 2; ++i) {
                guest_set(t.wheel(i), WHEEL_RIM_SPEED, c.rim);
                guest_set(t.wheel(i), WHEEL_NET_TORQUE, c.torque);
                guest_set(t.wheel(i), WHEEL_BRAKE_TORQUE, c.brake);
            }
            b.fn(t.car);
            EXPECT_NEAR(t.rim(0), c.want, 1e-5f) << b.name << " rim " << c.rim << " brake " << c.brake;
            // Both front wheels got the same input, so they must agree to the bit, not just within
            // the tolerance.
            EXPECT_EQ(bits_of(t.rim(1)), bits_of(t.rim(0))) << b.name;
        }
}

TEST(CarDifferentials, ModesShareTheShaftSpeed)
{
    struct Case {
        const char *what;
        uint8_t mode;
        // a and b are the differential's two parameters. For speed-sensing, a caps dv^2 and b
        // scales it: 31 against 29 gives dv^2 = 4, capped to 3, so 120 N m moves and the torques
        // 10 and -10 become -110 and 110. In the small case dv^2 = 1 stays under the cap and 40
        // moves.
        float a, b, rim2, rim3, torque2, torque3;
        float want2, want3, want_t2, want_t3;
    } cases[] = {
        /* shaft 100 rad/s x 0.3 m = 30 m/s common speed */
        {"locked", 1, 0, 0, 31.0f, 29.0f, 10.0f, -10.0f, 30.0f, 30.0f, 10.0f, -10.0f},
        /* open: half the difference each way plus the torque term
         * (20 x 0.25 x 0.5 / 60) */
        {"open", 2, 0, 0, 31.0f, 29.0f, 10.0f, -10.0f, 31.0f + 2.5f / 60.0f, 29.0f - 2.5f / 60.0f, 10.0f, -10.0f},
        /* speed-sensing: 40 x min(3, dv^2) moves from the faster wheel */
        {"speed-sensing", 5, 3.0f, 40.0f, 31.0f, 29.0f, 10.0f, -10.0f, 31.0f - 220.0f * 0.125f / 60.0f,
         29.0f + 220.0f * 0.125f / 60.0f, -110.0f, 110.0f},
        {"speed-sensing small", 5, 3.0f, 40.0f, 30.5f, 29.5f, 0.0f, 0.0f, 30.5f - 80.0f * 0.125f / 60.0f,
         29.5f + 80.0f * 0.125f / 60.0f, -40.0f, 40.0f},
    };
    for (const auto &bd : kDiff)
        for (const Case &c : cases) {
            TorqueCar t;
            guest_set(t.spec, SPEC_DIFF_KIND, 1, c.mode);
            guest_set(t.spec, SPEC_DIFF_A, 1, c.a);
            guest_set(t.spec, SPEC_DIFF_B, 1, c.b);
            guest_set(t.car, CAR_SLOT_SPEED, 1, 100.0f);
            // Only the rear differential has a kind and a shaft speed here, so the front rims are
            // left at 0 and not checked.
            t.rims(0, 0, c.rim2, c.rim3);
            guest_set(t.wheel(2), WHEEL_NET_TORQUE, c.torque2);
            guest_set(t.wheel(3), WHEEL_NET_TORQUE, c.torque3);
            bd.fn(t.car);
            SCOPED_TRACE(testing::Message() << bd.name << ": " << c.what);
            EXPECT_NEAR(t.rim(2), c.want2, 1e-4f);
            EXPECT_NEAR(t.rim(3), c.want3, 1e-4f);
            EXPECT_FLOAT_EQ(t.torque(2), c.want_t2);
            EXPECT_FLOAT_EQ(t.torque(3), c.want_t3);
        }
}

// The result is 0.3 x 70 = 21 m/s in each of the three modes. Neither the old rim speed of 3 nor
// the torque of 400 may leave a trace, and comparing bits catches even a tiny torque term.
TEST(CarDifferentials, SingleWheelPairTakesExactlyTheCommonSpeed)
{
    for (const auto &b : kDiff)
        for (uint8_t mode : {uint8_t(2), uint8_t(3), uint8_t(5)}) {
            TorqueCar t;
            guest_write_u8(t.layout + 36 + 2, 127);
            guest_set(t.spec, SPEC_DIFF_KIND, 1, mode);
            guest_set(t.spec, SPEC_DIFF_A, 1, 50.0f);
            guest_set(t.spec, SPEC_DIFF_B, 1, 1.0f);
            guest_set(t.car, CAR_SLOT_SPEED, 1, 70.0f);
            guest_set(t.wheel(2), WHEEL_RIM_SPEED, 3.0f);
            guest_set(t.wheel(2), WHEEL_NET_TORQUE, 400.0f);
            b.fn(t.car);
            EXPECT_EQ(bits_of(t.rim(2)), bits_of(0.3f * 70.0f)) << b.name << " mode " << int(mode);
        }
}

// The three calls share one car because the lock latch carries over from call to call, so their
// order matters. The lock torque is the larger of 100 and 0.5 x the shaft torque, here 100, and
// the latch holds up to twice that.
TEST(CarDifferentials, TorqueSensingLocksWhenTheSpeedsWouldCrossAndUnlocksBeyondTwiceTheLockTorque)
{
    for (const auto &b : kDiff) {
        TorqueCar t;
        guest_set(t.spec, SPEC_DIFF_KIND, 1, uint8_t(3));
        guest_set(t.spec, SPEC_DIFF_A, 1, 100.0f); /* lock torque at least 100 */
        guest_set(t.spec, SPEC_DIFF_B, 1, 0.5f);
        guest_set(t.car, CAR_SLOT_TORQUE, 1, 100.0f); /* 0.5 x 100 = 50 < 100 */
        guest_set(t.car, CAR_SLOT_SPEED, 1, 100.0f);
        /* dv = 0.2; moving 100 N m each way turns E = 0.1 - 25 / 60 < 0. */
        t.rims(0, 0, 30.1f, 29.9f);
        b.fn(t.car);
        EXPECT_EQ(guest_get(t.car, CAR_DIFF_LOCK, 1), 1) << b.name;
        EXPECT_EQ(bits_of(t.rim(2)), bits_of(t.rim(3))) << b.name;
        /* Latched and inside +-200: both wheels at the common speed, torques kept. */
        t.rims(0, 0, 32.0f, 28.0f);
        // The difference is 150 - (-40) = 190, inside 200, so the latch holds although the rims
        // were set 4 m/s apart.
        guest_set(t.wheel(2), WHEEL_NET_TORQUE, 150.0f);
        guest_set(t.wheel(3), WHEEL_NET_TORQUE, -40.0f);
        b.fn(t.car);
        EXPECT_EQ(guest_get(t.car, CAR_DIFF_LOCK, 1), 1) << b.name;
        EXPECT_EQ(bits_of(t.rim(2)), bits_of(0.3f * 100.0f)) << b.name;
        EXPECT_EQ(t.torque(2), 150.0f) << b.name;
        /* A difference of 201 lets go. */
        guest_set(t.wheel(2), WHEEL_NET_TORQUE, 161.0f);
        b.fn(t.car);
        EXPECT_EQ(guest_get(t.car, CAR_DIFF_LOCK, 1), 0) << b.name;
        // The previous call left both rims at the common speed, so it is the torques that drive
        // them apart once the lock is gone.
        EXPECT_NE(bits_of(t.rim(2)), bits_of(t.rim(3))) << b.name;
    }
}

// The lower edge lies between 2.7, which gives nothing, and 2.7777774, which already acts. The
// upper edge excludes 50 itself, while the next float below still acts. Steering 0.5 already gives
// the full 0.5625 x 1000 = 562.5, and 0.1 gives about 0.38 of it. Steering right, wheel 2 gains
// the other 0.4375 x 1000 = 437.5.
TEST(CarDifferentials, SteeredSplitActsOnlyInItsSpeedWindow)
{
    struct Case {
        float speed, steer, want_inner;
    } cases[] = {
        {2.7f, 0.5f, 0.0f}, {2.7777774f, 0.5f, -562.5f}, {50.0f, 0.5f, 0.0f}, {49.999996f, 0.5f, -562.5f},
        {20.0f, 0.0f, 0.0f}, {20.0f, 0.1f, -562.5f * 0.381971931f}, {20.0f, -1.0f, 437.5f},
    };
    for (const auto &b : kSplit)
        for (const Case &c : cases) {
            TorqueCar t;
            guest_set(t.spec, SPEC_DIFF_KIND, 1, uint8_t(6));
            guest_set(t.spec, SPEC_DIFF_A, 1, 1000.0f);
            guest_set(t.car, CAR_FORWARD_SPEED, c.speed);
            guest_set(t.car, CAR_STEER_INPUT, c.steer);
            // Equal rims leave no speed difference, so the torque seen on wheel 2 comes from the
            // steering alone.
            t.rims(20.0f, 20.0f, 20.0f, 20.0f);
            b.fn(t.car);
            /* Turning left (positive) speeds the partner (wheel 3) up:
             * the first wheel gives 0.5625 of the amount. */
            EXPECT_NEAR(t.torque(2), c.want_inner, 0.01f) << b.name << " v " << c.speed << " s " << c.steer;
            EXPECT_EQ(t.torque(0), 0.0f) << b.name; /* front differential is free */
        }
}

TEST(CarForwardMotion, BrakeForcesStopTheCarAtExactlyZero)
{
    for (const auto &b : kForward) {
        TorqueCar t;
        guest_set(t.car, CAR_FORWARD_SPEED, 0.05f);
        guest_set(t.car, CAR_FORWARD_ACCEL, 0.0f);
        for (int i = 0; i < 4; ++i) {
            // Together the brakes pull with 12000 N, enough to take well over 0.05 m/s off in one
            // step, so unchecked the car would end up rolling backwards.
            guest_set(t.wheel(i), WHEEL_BRAKE_FORCE, -3000.0f);
            guest_set(t.wheel(i), WHEEL_STATE, uint8_t(2));
        }
        b.fn(t.car);
        // Comparing the bits also rules out -0.
        EXPECT_EQ(bits_of(guest_get(t.car, CAR_FORWARD_SPEED)), 0u) << b.name;
        // The acceleration reported is the one that really happened, -0.05 x 60 = -3, not the
        // larger one the brake forces would give.
        EXPECT_NEAR(guest_get(t.car, CAR_FORWARD_ACCEL), -3.0f, 1e-4f) << b.name;
        /* Drive force on free-rolling wheels: a = F / (m + wheel masses). */
        TorqueCar u;
        guest_set(u.car, CAR_FORWARD_SPEED, 10.0f);
        for (int i = 0; i < 4; ++i)
            guest_set(u.wheel(i), WHEEL_DRIVE_FORCE, 260.0f);
        b.fn(u.car);
        EXPECT_NEAR(guest_get(u.car, CAR_FORWARD_ACCEL), 1040.0f / 1040.0f, 1e-5f) << b.name;
        EXPECT_NEAR(guest_get(u.car, CAR_FORWARD_SPEED), 10.0f + 1.0f / 60.0f, 1e-5f) << b.name;
        // The stored force is the plain sum 4 x 260, before any division by mass.
        EXPECT_EQ(guest_get(u.car, CAR_LONGITUDINAL_FORCE), 1040.0f) << b.name;
    }
}
