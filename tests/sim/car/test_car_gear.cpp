/*
 * The clutch, the engine speed and the gear choice: the speed cap and rpm
 * floor, the clutch's drive speed by drive layout, the clutch state's
 * transitions, the manual and sequential modes, the automatic gearbox with
 * the shift assist, computer drivers and the throttle offset, and the
 * direction choice of transmissions without gear steps.
 */
#include "sim/car/car.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/sim/car/car_test.h"

namespace {

// The signatures differ from stage to stage, so each table has its own function type. A row holds
// a label and a build, and the tests drive both builds with identical cars and cases.
const Twin<void (*)(uint32_t)> kSpeed[] = {{"exact", sim_engine_update_speed}, {"native-float", sim_engine_update_speed_nf}};
const Twin<float (*)(uint32_t)> kDriveSpeed[] = {{"exact", sim_clutch_drive_speed}, {"native-float", sim_clutch_drive_speed_nf}};
const Twin<void (*)(uint32_t)> kClutch[] = {{"exact", sim_clutch_start_frame}, {"native-float", sim_clutch_start_frame_nf}};
const Twin<void (*)(uint32_t)> kShift[] = {{"exact", sim_gearbox_shift}, {"native-float", sim_gearbox_shift_nf}};
const Twin<int (*)(uint32_t, int)> kAuto[] = {{"exact", sim_gearbox_auto_gear}, {"native-float", sim_gearbox_auto_gear_nf}};
const Twin<void (*)(uint32_t)> kFollow[] = {{"exact", sim_engine_follow_rpm}, {"native-float", sim_engine_follow_rpm_nf}};

// Turns rpm into radians per second. It lies slightly under 2 pi / 60 = 0.104719755 and is given
// by its bits because some tests compare results bit for bit with products of it.
const float kRpm = float_of(0x3DD6774E); /* 0.104719743 */

/* The shift rev limit and the gear for a speed as the car's own rules
 * give them: +610, and the first gear whose limit exceeds the speed. */
int32_t rev_limit_rule(void *, uint32_t car) { return guest_get(guest_car_spec(car), SPEC_REV_LIMIT); }
// Converts each gear's rpm limit into a road speed and returns the first gear that can still hold
// the given speed. With the fixture's numbers gear 1 reaches 4500 x 0.10472 / 40 = 11.8 and gear 2
// reaches 6000 x 0.10472 / 26.7 = 23.6, so a speed of 13.7 gives gear 2. A negative speed gives
// gear 1.
int32_t gear_for_speed_rule(void *, uint32_t car, float speed)
{
    uint32_t spec = guest_car_spec(car);
    int n = guest_get(spec, SPEC_GEAR_COUNT);
    // The loop stops before the top gear, which has no limit of its own: any speed beyond the
    // gears below falls through to n.
    for (int i = 1; i < n; ++i) {
        int32_t limit = rev_limit_rule(nullptr, car) - (i == 1 ? 2000 : 500);
        if (speed < float(limit) * kRpm / guest_get(spec, SPEC_RATIO_PER_RADIUS, uint32_t(i)))
            return i;
    }
    return n;
}

/* A five-speed rear-drive car: rev maximum 7000, idle 800, shift limit
 * 6500, downshifts at 3000 rpm, tyres of 0.3 m. */
struct GearCar : FrameCar {
    // As a member this exists before the constructor body runs and outlives the destructor body,
    // so it spans the whole life of the car and the tests here need no rounding object of their
    // own.
    HostRoundToZero rz;
    GearCar()
    {
        // Value initialisation leaves the hooks that are not assigned below null. Both
        // gear-for-speed entries get the same rule, so the two builds cannot differ because of the
        // hook.
        SimCarHooks hooks{};
        hooks.engine_rev_limit = rev_limit_rule;
        hooks.engine_gear_for_speed = gear_for_speed_rule;
        hooks.engine_gear_for_speed_nf = gear_for_speed_rule;
        sim_car_set_hooks(&hooks);
        guest_set(car, CAR_STEP, float_of(0x3C888888));
        guest_set(spec, SPEC_TOP_RPM, uint16_t(7000));
        guest_set(spec, SPEC_IDLE_RPM, 800);
        guest_set(spec, SPEC_REV_LIMIT, uint16_t(6500));
        guest_set(spec, SPEC_GEAR_COUNT, uint8_t(5));
        // Index 0 is reverse and carries a negative ratio; 1 to 5 are the forward gears. Divided
        // by the 0.3 radius they give -40, 40, 26.7, 20, 16.7 and 13.3.
        const float ratios[6] = {-12.0f, 12.0f, 8.0f, 6.0f, 5.0f, 4.0f};
        for (uint32_t g = 0; g < 6; ++g) {
            guest_set(spec, SPEC_RATIO, g, ratios[g]);
            guest_set(spec, SPEC_RATIO_PER_RADIUS, g, ratios[g] / 0.3f);
            // The downshift table starts at +608 with two bytes per gear, so gear 1 would land on
            // +610 and overwrite the 6500 stored there above.
            if (g >= 2) /* +610, gear 1's place, is the shift limit */
                guest_write_u16(spec + 608 + 2 * g, 3000);
        }
        guest_write_u16(spec + 608, 3000); /* the clutch bites above it at rest */
        guest_set(spec, SPEC_TYRE_RADIUS, 0, 0.3f);
        guest_set(spec, SPEC_TYRE_RADIUS, 1, 0.3f);
        guest_set(spec, SPEC_INV_ENGINE_INERTIA, 5.0f);
        guest_set(car, CAR_FULL_TORQUE, 300.0f);
        guest_set(car, CAR_FRICTION_TORQUE, 20.0f);
        for (int i = 0; i < 4; ++i)
            guest_set(wheel(i), WHEEL_LOAD, 3000.0f);
    }
    // The hooks are installed globally, so they are taken out again with the car and do not reach
    // the next test.
    ~GearCar() { sim_car_set_hooks(nullptr); }
    /* The engine turning at rpm with the car at the road speed of gear g. */
    void running(int gear, int rpm, uint8_t clutch = 1)
    {
        // Engine speed, rpm and road speed are derived from the same number so that they agree.
        // Gear 3 at 4000 rpm gives 418.9 rad/s and, divided by 20, a road speed of 20.9. The
        // chosen gear must have a nonzero ratio.
        float w = float(rpm) * kRpm;
        guest_set(car, CAR_GEAR, uint8_t(gear));
        guest_set(car, CAR_ENGINE_SPEED, w);
        guest_set(car, CAR_ENGINE_RPM, int16_t(rpm));
        guest_set(car, CAR_CLUTCH_STATE, clutch);
        guest_set(car, CAR_FORWARD_SPEED, w / guest_get(spec, SPEC_RATIO_PER_RADIUS, uint32_t(gear)));
    }
};

} // namespace

TEST(CarEngineSpeed, EngagedOrSlippingClutchCapsTheSpeedAndFloorsTheRpm)
{
    // A clutch state of 1 is engaged, while 2 and 3 are slipping. The clutch pair matters for the
    // slipping states, where its order tells whether engine and drive have met. Transmission 4
    // appears beside 0 because it has no idle floor.
    struct Case {
        uint8_t state, transmission;
        float slot, engine, clutch_engine, clutch_drive;
    } cases[] = {
        {1, 0, 1000.0f, 100.0f, 0.0f, 0.0f},  /* drive speed far beyond the rev maximum */
        {1, 4, 1000.0f, 100.0f, 0.0f, 0.0f},
        {1, 0, -50.0f, 100.0f, 0.0f, 0.0f},   /* rolling backwards in a forward gear: 0 */
        {1, 4, -50.0f, 100.0f, 0.0f, 0.0f},
        {2, 0, 900.0f, 100.0f, 100.0f, 50.0f}, /* speeds crossed: engaged at the drive speed */
        {3, 0, 10.0f, 2000.0f, 100.0f, 50.0f}, /* not met: the speed stays, capped */
        {2, 0, 10.0f, -5.0f, 50.0f, 100.0f},
        {3, 4, 10.0f, -5.0f, 50.0f, 100.0f},
    };
    for (const auto &b : kSpeed)
        for (const Case &c : cases) {
            // A new car for every case keeps the clutch state and speeds left by one case out of
            // the next.
            GearCar t;
            guest_set(t.spec, SPEC_TRANSMISSION, c.transmission);
            guest_set(t.car, CAR_GEAR, uint8_t(2));
            // The car is driven from the rear, so slot 1 supplies the drive speed. In gear 2 a
            // slot speed of 1000 asks for 1000 x 8 = 8000 rad/s, against a cap of 7010 rpm, or
            // about 734 rad/s.
            guest_set(t.car, CAR_SLOT_SPEED, 1, c.slot);
            guest_set(t.car, CAR_CLUTCH_STATE, c.state);
            guest_set(t.car, CAR_ENGINE_SPEED, c.engine);
            guest_set(t.car, CAR_CLUTCH_ENGINE_SPEED, c.clutch_engine);
            guest_set(t.car, CAR_CLUTCH_DRIVE_SPEED, c.clutch_drive);
            b.fn(t.car);
            SCOPED_TRACE(testing::Message() << b.name << " state " << int(c.state) << " kind " << int(c.transmission)
                                            << " slot " << c.slot);
            float w = guest_get(t.car, CAR_ENGINE_SPEED);
            EXPECT_LE(w, 7010.0f * kRpm);
            EXPECT_GE(w, 0.0f);
            // The floor is one below the idle of 800, and transmission 4 may fall to 0.
            EXPECT_GE(guest_get(t.car, CAR_ENGINE_RPM), c.transmission == 4 ? 0 : 799);
            if (c.slot == 1000.0f) {
                // Compared by bits because a capped engine must sit on the limit itself, not
                // merely near it.
                EXPECT_EQ(bits_of(w), bits_of(7010.0f * kRpm));
            } else if (c.slot == -50.0f) {
                EXPECT_EQ(guest_get(t.car, CAR_ENGINE_RPM), c.transmission == 4 ? 0 : 799);
            }
        }
}

TEST(CarEngineSpeed, OpenClutchRevsFromTheEngineTorqueNeverBelowIdle)
{
    for (const auto &b : kSpeed) {
        GearCar t;
        guest_set(t.car, CAR_CLUTCH_STATE, uint8_t(0));
        guest_set(t.car, CAR_THROTTLE, 0.0f); /* friction only: falls to idle */
        // 84 rad/s is about 802 rpm, just above idle. One step of friction takes off 20 x 5 / 60 =
        // 1.67 and would leave 82.3, below the idle speed of 83.8, so the result has to be the
        // idle speed exactly.
        guest_set(t.car, CAR_ENGINE_SPEED, 84.0f);
        b.fn(t.car);
        EXPECT_EQ(bits_of(guest_get(t.car, CAR_ENGINE_SPEED)), bits_of(800.0f * kRpm)) << b.name;
        guest_set(t.car, CAR_THROTTLE, 1.0f); /* 300 N m x 5 per second */
        guest_set(t.car, CAR_ENGINE_SPEED, 300.0f);
        // The rpm is brought in line with the new speed, 300 / 0.10472 = 2865, so that the second
        // step does not start from the idle rpm left by the first.
        guest_set(t.car, CAR_ENGINE_RPM, int16_t(2865));
        b.fn(t.car);
        // Full torque adds 300 x 5 / 60 = 25 rad/s in one step, giving 325 rad/s or about 3104
        // rpm.
        EXPECT_NEAR(guest_get(t.car, CAR_ENGINE_SPEED), 300.0f + 300.0f * 5.0f / 60.0f, 0.05f) << b.name;
        EXPECT_NEAR(guest_get(t.car, CAR_ENGINE_RPM), (300.0f + 25.0f) * 60.0f / 6.2831853f, 1.0f) << b.name;
    }
}

TEST(CarClutch, DriveSpeedByDriveLayout)
{
    // In gear 2 the ratio is 8, so rear drive gives 20 x 8 = 160 and front drive 10 x 8 = 80. The
    // mean of the axles gives 15 x 8 = 120, and the coupled layout 17.5 x 8 = 140. The kind 2
    // transmission replaces gear 3's ratio 6 with gear 1's 12, hence 20 x 12 = 240.
    struct Case {
        uint8_t kind, transmission, gear;
        float expected;
    } cases[] = {
        /* slot 0 (front) turns at 10, slot 1 (rear) at 20; ratios 12, 8, 6 */
        {0, 0, 2, 160.0f}, {5, 0, 2, 160.0f}, {1, 0, 2, 80.0f},  {9, 0, 2, 80.0f},
        {3, 0, 2, 120.0f}, {10, 0, 2, 120.0f}, {8, 0, 2, 140.0f}, /* 20 + 0.25 (10 - 20) */
        {11, 0, 2, 0.0f},  {0, 2, 3, 240.0f},  /* kind 2 turns every forward gear through gear 1 */
        {0, 0, 0, 0.0f},   /* reverse ratio is negative: not positive gives 0 */
    };
    for (const auto &b : kDriveSpeed)
        for (const Case &c : cases) {
            GearCar t;
            guest_set(t.spec, SPEC_DRIVE_KIND, c.kind);
            guest_set(t.spec, SPEC_TRANSMISSION, c.transmission);
            guest_set(t.spec, SPEC_COUPLING, 0.25f);
            guest_set(t.car, CAR_GEAR, c.gear);
            // Unequal axle speeds are essential: with equal ones front, rear, mean and coupled
            // drive would give the same number and a wrong layout would pass.
            guest_set(t.car, CAR_SLOT_SPEED, 0, 10.0f);
            guest_set(t.car, CAR_SLOT_SPEED, 1, 20.0f);
            EXPECT_FLOAT_EQ(b.fn(t.car), c.expected) << b.name << " kind " << int(c.kind) << " gear " << int(c.gear);
        }
}

TEST(CarClutch, StateTransitions)
{
    // State 0 is open, 1 closed and 2 slipping. The rows bracket the thresholds: throttle 0.2
    // leaves a rolling car's clutch open and 0.3 starts it, while at rest 3000 rpm is not enough
    // and 3001 is. Rolling counts only in the direction of the gear, so reverse needs a negative
    // speed.
    struct Case {
        const char *what;
        uint8_t transmission, state, gear;
        float request, speed, throttle;
        int16_t rpm;
        uint8_t want;
        float request_after;
    } cases[] = {
        {"closed, request released", 0, 1, 1, 0.0f, 0.0f, 0.0f, 3000, 0, 0.0f},
        {"open, rolling forward with throttle", 0, 0, 1, 1.0f, 3.0f, 0.3f, 900, 2, 1.0f},
        {"open, rolling forward off throttle", 0, 0, 1, 1.0f, 3.0f, 0.2f, 900, 0, 1.0f},
        {"open, reverse gear rolling back", 0, 0, 0, 1.0f, -3.0f, 0.3f, 900, 2, 1.0f},
        {"open, at rest above the rpm", 0, 0, 1, 1.0f, 0.0f, 0.0f, 3001, 2, 1.0f},
        {"open, at rest below the rpm", 0, 0, 1, 1.0f, 0.0f, 1.0f, 3000, 0, 0.0f},
        {"hybrid follows the request", 3, 0, 1, 0.5f, 0.0f, 0.0f, 0, 1, 0.5f},
        {"hybrid released", 3, 1, 1, 0.0f, 0.0f, 0.0f, 0, 0, 0.0f},
        {"no idle floor is always closed", 4, 0, 1, 0.0f, 0.0f, 0.0f, 0, 1, 0.0f},
    };
    for (const auto &b : kClutch)
        for (const Case &c : cases) {
            GearCar t;
            guest_set(t.spec, SPEC_TRANSMISSION, c.transmission);
            guest_set(t.car, CAR_CLUTCH_STATE, c.state);
            guest_set(t.car, CAR_GEAR, c.gear);
            guest_set(t.car, CAR_CLUTCH_REQUEST, c.request);
            guest_set(t.car, CAR_FORWARD_SPEED, c.speed);
            guest_set(t.car, CAR_THROTTLE, c.throttle);
            guest_set(t.car, CAR_ENGINE_RPM, c.rpm);
            // A leftover value that has to be wiped. The check below expects 0 whenever the clutch
            // does not end up slipping, and skips state 2, where the clutch speeds are in use.
            guest_set(t.car, CAR_CLUTCH_ENGINE_SPEED, 7.0f);
            b.fn(t.car);
            SCOPED_TRACE(testing::Message() << b.name << ": " << c.what);
            EXPECT_EQ(guest_get(t.car, CAR_CLUTCH_STATE), c.want);
            EXPECT_EQ(guest_get(t.car, CAR_CLUTCH_REQUEST), c.request_after);
            if (c.want != 2) {
                EXPECT_EQ(guest_get(t.car, CAR_CLUTCH_ENGINE_SPEED), 0.0f);
            }
        }
}

TEST(CarGearbox, ManualAndSequentialModes)
{
    // The shift delay makes one press count once. A shift sets it to 1 and a held request keeps it
    // there, so nothing more happens until the request is released and it drops to 0. A larger
    // value first counts down, such as 3 to 2. In the sequential mode reverse lies below gear 1;
    // in the manual modes it needs its own request.
    struct Case {
        const char *what;
        uint8_t mode, gear, delay, reverse;
        int8_t request;
        uint8_t category;
        uint8_t want_gear, want_delay;
    } cases[] = {
        {"sequential: down from 1 is reverse", 5, 1, 0, 0, -1, 0, 0, 1},
        {"sequential: nothing below reverse", 5, 0, 0, 0, -1, 0, 0, 0},
        {"sequential: up", 5, 2, 0, 0, 1, 0, 3, 1},
        {"sequential: not past the top", 5, 5, 0, 0, 1, 0, 5, 0},
        {"sequential: held request keeps the delay", 5, 2, 1, 0, -1, 0, 2, 1},
        {"sequential: delay counts down", 5, 2, 3, 0, -1, 0, 2, 2},
        {"sequential: category 4 never reverses", 5, 1, 0, 0, -1, 4, 1, 1},
        {"manual: down stops at 1", 3, 1, 0, 0, -1, 0, 1, 0},
        {"manual: down", 4, 3, 0, 0, -1, 0, 2, 1},
        {"manual: reverse by request", 6, 2, 0, 1, 0, 0, 0, 1},
        {"manual: already reversed", 3, 0, 0, 1, 0, 0, 0, 0},
        {"manual: reverse request holds the delay", 6, 2, 1, 1, 0, 0, 2, 1},
        {"manual: delay released", 3, 2, 1, 0, 0, 0, 2, 0},
        {"unknown mode", 7, 2, 0, 0, 1, 0, 2, 0},
    };
    for (const auto &b : kShift)
        for (const Case &c : cases) {
            GearCar t;
            guest_set(t.spec, SPEC_CATEGORY, c.category);
            guest_set(t.car, CAR_TRANSMISSION_MODE, c.mode);
            guest_set(t.car, CAR_GEAR, c.gear);
            guest_set(t.car, CAR_SHIFT_DELAY, c.delay);
            guest_set(t.car, CAR_REVERSE_REQUEST, c.reverse);
            guest_set(t.car, CAR_SHIFT_REQUEST, c.request);
            // Starting from a closed clutch makes the change visible, since a shift must leave 3
            // or 2 behind.
            guest_set(t.car, CAR_CLUTCH_STATE, uint8_t(1));
            b.fn(t.car);
            SCOPED_TRACE(testing::Message() << b.name << ": " << c.what);
            EXPECT_EQ(guest_get(t.car, CAR_GEAR), c.want_gear);
            EXPECT_EQ(guest_get(t.car, CAR_SHIFT_DELAY), c.want_delay);
            if (c.want_gear != c.gear) {
                // A change between forward gears slips the clutch in state 3 and shows its
                // direction, 1 for up and 255, which is -1 in a byte, for down. A change into or
                // out of reverse uses state 2 and leaves the indicator at 0.
                bool forward = c.want_gear >= 1 && c.gear >= 1;
                EXPECT_EQ(guest_get(t.car, CAR_CLUTCH_STATE), forward ? 3 : 2);
                EXPECT_EQ(guest_get(t.car, CAR_SHIFT_INDICATOR), forward ? (c.want_gear > c.gear ? 1 : 255) : 0);
            }
        }
}

TEST(CarGearbox, PitServiceHoldsFirstGear)
{
    for (const auto &b : kShift)
        for (uint8_t gear : {uint8_t(0), uint8_t(1), uint8_t(4)}) {
            GearCar t;
            guest_set(t.car, CAR_PIT_COUNTDOWN, int16_t(100));
            guest_set(t.car, CAR_TRANSMISSION_MODE, uint8_t(3));
            guest_set(t.car, CAR_GEAR, gear);
            // The upshift request must lose against the pit countdown: from gear 1 it would
            // otherwise lead to 2, and from 4 to 5.
            guest_set(t.car, CAR_SHIFT_REQUEST, int8_t(1));
            b.fn(t.car);
            EXPECT_EQ(guest_get(t.car, CAR_GEAR), 1) << b.name << " from " << int(gear);
        }
}

TEST(CarGearbox, StartingGearOfTheAutomaticStartMode)
{
    /* Mode 1 in reverse with the pedal down picks the first gear whose
     * speed limit (shift limit - 2000 rpm in gear 1, - 500 above) lies
     * above the speed. */
    struct Case {
        // The second and third speeds sit 0.1 either side of gear 1's limit of 11.8. At 30 the
        // speed rule alone would choose gear 3, but transmission 1 still starts in gear 1.
        float speed;
        uint8_t transmission, want;
    } cases[] = {
        {0.0f, 0, 1},
        {4500.0f * 0.10471974f / 40.0f - 0.1f, 0, 1},
        {4500.0f * 0.10471974f / 40.0f + 0.1f, 0, 2},
        {6000.0f * 0.10471974f / 15.0f + 0.1f, 0, 5}, /* beyond gear 4's limit: the top gear */
        {30.0f, 1, 1},
        {-1.0f, 0, 1},
    };
    for (const Case &c : cases) {
        GearCar t;
        guest_set(t.spec, SPEC_TRANSMISSION, c.transmission);
        guest_set(t.car, CAR_TRANSMISSION_MODE, uint8_t(1));
        guest_set(t.car, CAR_GEAR, uint8_t(0));
        guest_set(t.car, CAR_THROTTLE_PEDAL, 1.0f);
        guest_set(t.car, CAR_FORWARD_SPEED, c.speed);
        // Both builds are asked in turn on the same car, so the second answer also depends on the
        // first call not disturbing the inputs of the choice.
        EXPECT_EQ(sim_gearbox_manual_gear(t.car), c.want) << c.speed;
        EXPECT_EQ(sim_gearbox_manual_gear_nf(t.car), c.want) << c.speed;
    }
}

TEST(CarGearbox, ShiftAssistRequestHoldsTheAutomaticOff)
{
    for (const auto &b : kAuto) {
        GearCar t;
        // With the assist byte at 2 the driver's request is carried out and then suspends
        // automatic shifting for 240 calls, four seconds at this step. A result of -1 means that
        // no shift is wanted.
        guest_write_u8(0x622118, 2);
        t.running(3, 4000);
        guest_set(t.car, CAR_SHIFT_REQUEST, int8_t(1));
        EXPECT_EQ(b.fn(t.car, 0), 4) << b.name;
        EXPECT_EQ(guest_get(t.car, CAR_OVERRIDE_HOLD), 240) << b.name;
        EXPECT_EQ(guest_get(t.car, CAR_SHIFT_DELAY), 1) << b.name;
        /* While the hold runs, an rpm that would upshift does not. */
        guest_set(t.car, CAR_SHIFT_REQUEST, int8_t(0));
        guest_set(t.car, CAR_SHIFT_DELAY, uint8_t(0));
        // 6600 rpm is above the shift limit of 6500, so only the running hold can explain the -1
        // that follows.
        t.running(4, 6600);
        EXPECT_EQ(b.fn(t.car, 0), -1) << b.name;
        EXPECT_EQ(guest_get(t.car, CAR_OVERRIDE_HOLD), 239) << b.name;
        // The hold is counted down before it is tested: a value of 1 reaches 0 within this call
        // and the upshift to 5 happens at once, not one call later.
        guest_set(t.car, CAR_OVERRIDE_HOLD, int16_t(1));
        EXPECT_EQ(b.fn(t.car, 0), 5) << b.name;
        /* Assist 1: a held request stops automatic shifting. */
        guest_write_u8(0x622118, 1);
        // The request points down while the rpm still favours an upshift, so -1 shows that the
        // call follows neither of them.
        guest_set(t.car, CAR_SHIFT_REQUEST, int8_t(-1));
        EXPECT_EQ(b.fn(t.car, 0), -1) << b.name;
        guest_write_u8(0x622118, 0);
    }
}

TEST(CarGearbox, AutomaticThresholds)
{
    // Both limits are strict: 6501 rpm shifts up and 6500 does not, and a downshift needs less
    // than 3000. Gear 1 at 900 rpm has nothing lower to go to, and gear 5 at 6900 nothing higher.
    // Both holding rows use 6900 rpm in gear 3, where the car would otherwise shift up.
    struct Case {
        const char *what;
        uint8_t gear;
        int rpm;
        uint8_t clutch;
        float load;
        int want;
    } cases[] = {
        {"gear 1 never downshifts", 1, 900, 1, 3000.0f, -1},
        {"gear 1 upshifts past the limit", 1, 6501, 1, 3000.0f, 2},
        {"at the limit stays", 3, 6500, 1, 3000.0f, -1},
        {"downshift below its rpm", 3, 2999, 1, 3000.0f, 2},
        {"top gear never upshifts", 5, 6900, 1, 3000.0f, -1},
        {"slipping clutch holds", 3, 6900, 3, 3000.0f, -1},
        {"a driven wheel without load holds", 3, 6900, 1, 0.0f, -1},
    };
    for (const auto &b : kAuto)
        for (const Case &c : cases) {
            GearCar t;
            t.running(c.gear, c.rpm, c.clutch);
            // Only wheel 3, on the driven rear axle, takes the case's load; a single unloaded
            // driven wheel is enough to block the shift.
            guest_set(t.wheel(3), WHEEL_LOAD, c.load);
            guest_set(t.car, CAR_AI_MODE, uint8_t(1));
            EXPECT_EQ(b.fn(t.car, 0), c.want) << b.name << ": " << c.what;
        }
}

TEST(CarGearbox, OverRevAndDownshiftAdjustments)
{
    for (const auto &b : kAuto) {
        GearCar t;
        /* 7500 rpm of road speed in gear 2 shifts up whatever the clutch. */
        t.running(2, 7501, 0);
        EXPECT_EQ(b.fn(t.car, 0), 3) << b.name;
        /* Off the pedal the downshift point rises by the game's byte. */
        guest_write_u8(0x62211A, 5);
        // 3400 rpm is above the plain downshift point of 3000. The car shifts down only when the
        // raised point applies, and with the pedal at 0.5 the same rpm stays in gear.
        t.running(3, 3400);
        guest_set(t.car, CAR_THROTTLE_PEDAL, 0.0f);
        EXPECT_EQ(b.fn(t.car, 0), 2) << b.name;
        guest_set(t.car, CAR_THROTTLE_PEDAL, 0.5f);
        EXPECT_EQ(b.fn(t.car, 0), -1) << b.name;
        guest_write_u8(0x62211A, 0);
    }
}

TEST(CarGearbox, ThrottleOffsetFollowsThePedalSlowlyUpwards)
{
    for (const auto &b : kAuto) {
        GearCar t;
        t.running(2, 3500);
        // The exact product is 2.4, and the fraction is dropped. The offset does not jump to 2 but
        // moves one gear at a time, each change after a wait.
        guest_set(t.car, CAR_THROTTLE_PEDAL, 0.2f); /* (1 - 0.2) x 3 = 2 gears of offset */
        int frames = 0;
        // The bound of 100 ends the loop if the offset never moves; the frame count then fails the
        // check instead of hanging the test.
        while (guest_get(t.car, CAR_GEAR_OFFSET) == 0 && frames < 100) {
            b.fn(t.car, 1);
            ++frames;
        }
        // The timer fills during 60 calls and the offset moves on the 61st, with the timer still
        // at 60 afterwards.
        EXPECT_EQ(frames, 61) << b.name;
        EXPECT_EQ(guest_get(t.car, CAR_OFFSET_TIMER), 60) << b.name;
        /* The gear for the speed plus the offset: gear 2's speed gives 2. */
        int gear = b.fn(t.car, 1);
        EXPECT_EQ(gear, 3) << b.name;
        /* Full brake asks for no offset; the count of frames the pedal has
         * asked for a change carries on from the wait upwards. */
        guest_set(t.car, CAR_BRAKE_PEDAL, 1.0f);
        frames = 0;
        while (guest_get(t.car, CAR_GEAR_OFFSET) == 1 && frames < 100) {
            b.fn(t.car, 1);
            ++frames;
        }
        EXPECT_EQ(frames, 12) << b.name;
    }
}

TEST(CarGearbox, DirectionWithoutGearSteps)
{
    // A want_clutch of 0 stands for a clutch left alone, not for state 0. Transmission 3 leaves it
    // alone in its four rows, while 1 and 2 set it to slipping when the direction is acted on.
    // Rolling back at -1 selects reverse but -0.2 does not, so a slight roll does not flip the
    // gear. Category 4 and a running pit countdown both override the reverse request.
    struct Case {
        uint8_t transmission, category, gear, reverse;
        float speed, throttle;
        int16_t pit;
        uint8_t want_gear, want_clutch;
    } cases[] = {
        {3, 0, 0, 0, 0.0f, 0.5f, 0, 1, 0},   {3, 0, 1, 0, -1.0f, 0.0f, 0, 0, 0},
        {3, 0, 1, 0, -0.2f, 0.0f, 0, 1, 0},  {3, 0, 1, 1, 5.0f, 0.0f, 0, 0, 0},
        {1, 0, 0, 0, 1.0f, 0.0f, 0, 1, 2},   {2, 4, 1, 1, 0.0f, 0.0f, 0, 1, 2},
        {1, 0, 0, 1, 0.0f, 0.0f, 50, 1, 2},  {1, 0, 1, 0, 0.0f, 0.0f, 50, 1, 9},
    };
    for (const Case &c : cases) {
        GearCar t;
        guest_set(t.spec, SPEC_TRANSMISSION, c.transmission);
        guest_set(t.spec, SPEC_CATEGORY, c.category);
        guest_set(t.car, CAR_GEAR, c.gear);
        guest_set(t.car, CAR_REVERSE_REQUEST, c.reverse);
        guest_set(t.car, CAR_FORWARD_SPEED, c.speed);
        guest_set(t.car, CAR_THROTTLE, c.throttle);
        guest_set(t.car, CAR_PIT_COUNTDOWN, c.pit);
        // 9 is none of the clutch states used in these tests, so a value still at 9 proves that
        // the call did not write the field.
        guest_set(t.car, CAR_CLUTCH_STATE, uint8_t(9));
        sim_gearbox_select_direction(t.car);
        EXPECT_EQ(guest_get(t.car, CAR_GEAR), c.want_gear) << int(c.transmission) << " " << c.speed;
        EXPECT_EQ(guest_get(t.car, CAR_CLUTCH_STATE), c.want_clutch == 0 ? 9 : c.want_clutch);
    }
}

TEST(CarEngineSpeed, FollowedRpmSettlesOnTheEngineRpm)
{
    for (const auto &b : kFollow) {
        GearCar t;
        guest_set(t.car, CAR_ENGINE_RPM, int16_t(5000));
        float peak = 0.0f;
        for (int i = 0; i < 600; ++i) {
            b.fn(t.car);
            // The peak is followed on every call because the final value alone would not reveal an
            // overshoot that had already died away. The bound allows up to 5250 for the target of
            // 5000.
            peak = std::max(peak, guest_get(t.car, CAR_RPM_FOLLOWER));
        }
        EXPECT_NEAR(guest_get(t.car, CAR_RPM_FOLLOWER), 5000.0f, 1.0f) << b.name;
        EXPECT_LT(peak, 5000.0f * 1.05f) << b.name; /* damped, a small overshoot at most */
    }
}
