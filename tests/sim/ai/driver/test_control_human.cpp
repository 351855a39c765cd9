/*
 * The human driver: pedals, automatic and creep clutch, and steering
 * through the wheels and the pad actuator, in both builds.
 */
#include "control_test.h"

#include <bit>
#include <cmath>

#include <gtest/gtest.h>

namespace {

// Runs the pedal, clutch and steering code of each entry in kControlBuilds against one set of
// expectations. A test builds a fresh ControlWorld, writes tuning constants and a control record
// into guest memory, calls the build's function once per simulated frame and reads the outcome
// back from the car's fields. The record at kControls is the input shared by helpers and tests,
// and it stays in force until it is rewritten. A car also keeps its state from one step of a test
// to the next, so the order of the blocks matters.
const uint32_t kControls = CONTROL_SCRATCH;

/* The travel rates and the actuator's parameters the tests use. */
void set_constants(float rise, float fall)
{
    // Rises and falls are each written 8 bytes apart, which leaves room for another float between
    // two neighbours of the same kind.
    for (uint32_t i = 0; i < 3; i++) {
        guest_write_f32(CTL_THROTTLE_RISE + 8 * i, rise);
        guest_write_f32(CTL_THROTTLE_FALL + 8 * i, fall);
    }
    for (uint32_t i = 0; i < 2; i++) {
        guest_write_f32(CTL_SPRING + 4 * i, 300.0f);
        guest_write_f32(CTL_DAMPING + 4 * i, 20.0f);
        guest_write_f32(CTL_CENTRING + 4 * i, 10.0f);
    }
    for (uint32_t j = 0; j < 12; j++) {
        guest_write_f32(CTL_RATE_LOW + 4 * j, 2.0f);
        guest_write_f32(CTL_RATE_HIGH + 4 * j, 1.0f);
    }
}

// Clears the 32 bytes before filling them, so nothing from an earlier step leaks into the next.
// Tests that need a gear change write CTL_GEAR_CHANGE after this call.
void set_controls(uint8_t flags, uint8_t device, int16_t steer, int16_t throttle, int16_t brake, int16_t reverse)
{
    guest_fill(kControls, 0, 32);
    guest_set(kControls, CTL_ANALOGUE, flags);
    guest_set(kControls, CTL_DEVICE, device);
    guest_set(kControls, CTL_STEER, steer);
    guest_set(kControls, CTL_THROTTLE, throttle);
    guest_set(kControls, CTL_BRAKE, brake);
    guest_set(kControls, CTL_REVERSE, reverse);
}

TEST(ControlPedals, RateLimitAndOffset)
{
    HostRoundToZero rz;
    for (const ControlBuild &b : kControlBuilds) {
        SCOPED_TRACE(b.name);
        ControlWorld w;
        // The first expectation compares with the build's own addition, because the last bit of
        // 0.5 + 0.1 depends on how that build rounds. The near checks then pin the value itself.
        EXPECT_EQ(b.rate_limit(0.5f, 0.9f, 0.1f, 0.2f), b.add(0.5f, 0.1f));
        EXPECT_NEAR(b.rate_limit(0.5f, 0.9f, 0.1f, 0.2f), 0.6, 1e-7);
        EXPECT_NEAR(b.rate_limit(0.5f, 0.2f, 0.1f, 0.2f), 0.3, 1e-7);
        EXPECT_EQ(b.rate_limit(0.5f, 0.5f, 0.1f, 0.2f), 0.5f);
        // The gap of 0.05 is smaller than the step of 0.1, so the result must be the target itself
        // and not 0.6.
        EXPECT_EQ(b.rate_limit(0.5f, 0.55f, 0.1f, 0.2f), 0.55f);
        guest_write_f32(CTL_PEDAL_OFFSET, 0.25f);
        // A zero pedal gets no offset and keeps its sign. The bits are compared because -0.0f ==
        // 0.0f is true. A pressed pedal is squeezed into the rest of the range: 0.25 + 0.5 x 0.75
        // = 0.625, and 1.0 stays 1.0.
        EXPECT_EQ(std::bit_cast<uint32_t>(b.pedal_offset(-0.0f)), 0x80000000u);
        EXPECT_EQ(b.pedal_offset(0.0f), 0.0f);
        EXPECT_EQ(b.pedal_offset(0.5f), 0.625f);
        EXPECT_EQ(b.pedal_offset(1.0f), 1.0f);
    }
}

TEST(ControlPedals, DigitalThrottleAndReverse)
{
    HostRoundToZero rz;
    for (const ControlBuild &b : kControlBuilds) {
        SCOPED_TRACE(b.name);
        ControlWorld w;
        uint32_t car = w.car(0);
        // Both rates are powers of two, so the sums below are exact in binary and can be compared
        // with EXPECT_EQ.
        set_constants(0.125f, 0.0625f);
        /* held three frames from rest: three rises; released it falls while
         * the state stays 1 */
        set_controls(0, 1, 0, 1, 0, 0);
        for (int i = 0; i < 3; i++)
            b.apply_human_pedals(car, kControls);
        EXPECT_EQ(guest_get(car, CAR_THROTTLE_PEDAL), 0.375f);
        EXPECT_EQ(guest_get(car, CAR_DIGITAL_THROTTLE), 1);
        set_controls(0, 1, 0, 0, 0, 0);
        b.apply_human_pedals(car, kControls);
        EXPECT_EQ(guest_get(car, CAR_THROTTLE_PEDAL), 0.3125f);
        EXPECT_EQ(guest_get(car, CAR_DIGITAL_THROTTLE), 1);
        // Five falls of 0.0625 use up the remaining 0.3125; the sixth frame shows that the pedal
        // holds at zero instead of going negative.
        for (int i = 0; i < 6; i++)
            b.apply_human_pedals(car, kControls);
        EXPECT_EQ(guest_get(car, CAR_THROTTLE_PEDAL), 0.0f);
        EXPECT_EQ(guest_get(car, CAR_DIGITAL_THROTTLE), 0);
        /* full at most 1.0 */
        set_controls(0, 1, 0, 0x11, 0, 0);
        // Eight rises of 0.125 reach 1.0, so the last four frames would carry an unclamped pedal
        // to 1.5.
        for (int i = 0; i < 12; i++)
            b.apply_human_pedals(car, kControls);
        EXPECT_EQ(guest_get(car, CAR_THROTTLE_PEDAL), 1.0f);

        /* digital reverse: taken below 20 km/h, ignored above 5.5555549 m/s */
        struct Case {
            // Kept as bits so that the first two cases can sit on adjacent floats, one on each
            // side of the limit.
            uint32_t speed_bits;
            int16_t pit_frames;
            uint8_t reverse, state;
        };
        const Case cases[] = {
            {0x40B1C71Bu, 0, 1, 2}, /* exactly at the limit: still taken */
            {0x40B1C71Cu, 0, 0, 1},
            {0x00000000u, 30, 0, 1},
        };
        for (const Case &c : cases) {
            guest_set(car, CAR_THROTTLE_PEDAL, 0.0f);
            guest_set(car, CAR_FORWARD_SPEED, std::bit_cast<float>(c.speed_bits));
            guest_set(car, CAR_PIT_COUNTDOWN, c.pit_frames);
            // Throttle and reverse are pressed together, so the state shows which one won: 2 when
            // reverse is taken, 1 when it is refused and the throttle acts.
            set_controls(0, 1, 0, 1, 0, 1);
            b.apply_human_pedals(car, kControls);
            EXPECT_EQ(guest_get(car, CAR_REVERSE_REQUEST), c.reverse) << c.speed_bits;
            EXPECT_EQ(guest_get(car, CAR_DIGITAL_THROTTLE), c.state) << c.speed_bits;
        }
        /* with the pit work running: no gear request, the clutch released */
        guest_set(kControls, CTL_GEAR_CHANGE, (int8_t)1);
        guest_set(car, CAR_CLUTCH_REQUEST, 1.0f);
        b.apply_human_pedals(car, kControls);
        EXPECT_EQ(guest_get(car, CAR_SHIFT_REQUEST), 0);
        EXPECT_EQ(guest_get(car, CAR_CLUTCH_REQUEST), 0.0f);
        // Only the countdown changes here. The same control record now gets its gear request
        // through.
        guest_set(car, CAR_PIT_COUNTDOWN, (int16_t)0);
        b.apply_human_pedals(car, kControls);
        EXPECT_EQ(guest_get(car, CAR_SHIFT_REQUEST), 1);
    }
}

TEST(ControlPedals, ClutchRules)
{
    HostRoundToZero rz;
    for (const ControlBuild &b : kControlBuilds) {
        SCOPED_TRACE(b.name);
        ControlWorld w;
        uint32_t car = w.car(0), spec = w.world.spec(0);
        // With full travel in a single frame, one call is enough for a pedal to reach its target,
        // and the checks below need no loops.
        set_constants(1.0f, 1.0f);
        /* transmission type 3 at rest with the brake released creeps */
        guest_set(spec, SPEC_TRANSMISSION, (uint8_t)3);
        guest_set(car, CAR_CLUTCH_STATE, (uint8_t)1);
        guest_set(car, CAR_GEAR, (uint8_t)1);
        set_controls(0, 1, 0, 0, 0, 0);
        b.apply_human_pedals(car, kControls);
        EXPECT_EQ(guest_get(car, CAR_CLUTCH_REQUEST), 1.0f);
        EXPECT_GE(guest_get(car, CAR_THROTTLE_PEDAL), 0.29999998f);
        // 4.5 m/s is 16.2 km/h. The throttle the creep had applied drops to zero within this one
        // frame because the fall rate is 1.0.
        guest_set(car, CAR_FORWARD_SPEED, 4.5f); /* past 15 km/h: no creep */
        b.apply_human_pedals(car, kControls);
        EXPECT_EQ(guest_get(car, CAR_THROTTLE_PEDAL), 0.0f);
        guest_set(car, CAR_FORWARD_SPEED, -1.0f); /* rolling back with nothing pressed */
        b.apply_human_pedals(car, kControls);
        EXPECT_EQ(guest_get(car, CAR_REVERSE_REQUEST), 1);

        /* pedal mode 3: the brake works the clutch */
        guest_set(spec, SPEC_TRANSMISSION, (uint8_t)0);
        guest_set(car, CAR_FORWARD_SPEED, 0.0f);
        guest_set(car, CAR_TRANSMISSION_MODE, (uint8_t)3);
        // The pedal field stays at 0 in both passes because the brake input goes to the clutch.
        // The downshift is offered both times but accepted only while the brake holds the clutch
        // request at 0.
        for (int16_t brake : {1, 0}) {
            guest_set(car, CAR_BRAKE_PEDAL, 0.0f);
            set_controls(0, 1, 0, 0, brake, 0);
            guest_set(kControls, CTL_GEAR_CHANGE, (int8_t)-1);
            b.apply_human_pedals(car, kControls);
            EXPECT_EQ(guest_get(car, CAR_BRAKE_PEDAL), 0.0f);
            EXPECT_EQ(guest_get(car, CAR_CLUTCH_REQUEST), brake ? 0.0f : 1.0f);
            EXPECT_EQ(guest_get(car, CAR_SHIFT_REQUEST), brake ? -1 : 0);
        }
        // The mode must go back to 0, since the table below uses the same car and does not set
        // this field.
        guest_set(car, CAR_TRANSMISSION_MODE, (uint8_t)0);

        /* the rest of the automatic clutch */
        struct Case {
            const char *what;
            uint8_t clutch_state, held, mode, trans, mode_d;
            int16_t rpm;
            float brake, side, speed;
            int16_t gear_change;
            float expect;
        };
        // The last four rows start from the first one, which gives 1, and add a single condition
        // that forces 0. The two open rows run at 700 rpm, below idle, yet the first still gives
        // 1: there the brake decides, with the switch above 0.2 and no higher than 0.25.
        const Case cases[] = {
            {"engaged above idle", 1, 0, 0, 0, 0, 900, 0, 0, 0, 0, 1.0f},
            {"engaged below idle", 1, 0, 0, 0, 0, 700, 0, 0, 0, 0, 0.0f},
            {"open, brake off", 0, 0, 0, 0, 0, 700, 0.2f, 0, 0, 0, 1.0f},
            {"open, brake on", 0, 0, 0, 0, 0, 700, 0.25f, 0, 0, 0, 0.0f},
            {"held on the grid", 1, 1, 0, 0, 0, 900, 0, 0, 0, 0, 0.0f},
            {"stopped", 1, 0, 8, 0, 0, 900, 0, 0, 0, 0, 0.0f},
            {"mode 6 changing gear", 1, 0, 0, 0, 6, 900, 0, 0, 0, 1, 0.0f},
            {"coupling, side brake at rest", 1, 0, 0, 2, 0, 900, 0, 0.9f, 0, 0, 0.0f},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            // An idle speed of 800 lies between the 700 and 900 rpm used by the rows.
            guest_set(spec, SPEC_IDLE_RPM, 800);
            guest_set(spec, SPEC_TRANSMISSION, c.trans);
            guest_set(car, CAR_CLUTCH_STATE, c.clutch_state);
            guest_set(car, CAR_DRIVE_CUT, c.held);
            guest_set(car, CAR_AI_MODE, c.mode);
            guest_set(car, CAR_ENGINE_RPM, c.rpm);
            guest_set(car, CAR_BRAKE_PEDAL, c.brake);
            guest_set(car, CAR_HANDBRAKE, c.side);
            guest_set(car, CAR_FORWARD_SPEED, c.speed);
            set_controls(0, 1, 0, 0, 0, 0);
            guest_set(kControls, CTL_GEAR_CHANGE, (int8_t)c.gear_change);
            // The request starts at 0.5, a value no row expects, so a call that leaves the field
            // alone fails the check.
            guest_set(car, CAR_CLUTCH_REQUEST, 0.5f);
            b.update_auto_clutch(car, kControls, c.mode_d);
            EXPECT_EQ(guest_get(car, CAR_CLUTCH_REQUEST), c.expect);
        }
        /* moving with the side brake on a coupling: left as it was */
        guest_set(car, CAR_FORWARD_SPEED, 3.0f);
        guest_set(car, CAR_CLUTCH_REQUEST, 0.5f);
        b.update_auto_clutch(car, kControls, 0);
        EXPECT_EQ(guest_get(car, CAR_CLUTCH_REQUEST), 0.5f);
    }
}

/* A car at rest on a pad: limits 0.5 rad from the pad table on both sides. */
struct SteerWorld : ControlWorld {
    SteerWorld()
    {
        uint32_t spec = world.spec(0);
        // The lock of 0.6 lies above the table's 0.5, so the two limits can be told apart in the
        // results. The tables are flat, which makes the limit the same at either end of their
        // range.
        guest_set(spec, SPEC_MAX_STEER, 0.6f);
        for (int t = 0; t < 3; t++)
            world.put_table(guest_spec_speed_table(spec, t), {0.0f, 100.0f}, {0.5f, 0.5f});
        set_constants(0.1f, 0.1f);
    }
};

TEST(ControlSteering, PadTapLandsOnTheLimit)
{
    HostRoundToZero rz;
    for (const ControlBuild &b : kControlBuilds)
        for (int16_t steer : {1, -1}) {
            SCOPED_TRACE(testing::Message() << b.name << " steer " << steer);
            SteerWorld w;
            uint32_t car = w.car(0);
            set_controls(0, 2, steer, 0, 0, 0);
            float target = steer > 0 ? 0.5f : -0.5f, prev = 0.0f;
            int frames = 0;
            // Exact equality is intended: the steering has to land on the limit, not just come
            // close to it. The cap of 200 frames ends the loop if that never happens, and the
            // check on frames afterwards reports it.
            while (guest_get(car, CAR_STEER_INPUT) != target && frames < 200) {
                b.apply_human_steering(car, kControls);
                float e = guest_get(car, CAR_STEER_INPUT);
                EXPECT_LE(std::fabs(e), 0.5f);
                // Multiplying by the steer sign folds left and right into one comparison, so a
                // single line checks steady movement both ways.
                EXPECT_GE(e * (float)steer, prev * (float)steer); /* never back, never past */
                prev = e;
                frames++;
            }
            EXPECT_GT(frames, 3);
            EXPECT_LT(frames, 200);
            EXPECT_EQ(guest_get(car, CAR_STEER_INPUT), target);
            // The rate must be zero on arrival, or the next frame would start with leftover
            // motion.
            EXPECT_EQ(guest_get(car, CAR_STEER_RATE), 0.0f);
            EXPECT_EQ(guest_get(car, CAR_STEER_PATH), 2);
            EXPECT_EQ(guest_get(car, CAR_LIMIT_POSITIVE), 0.5f);
            EXPECT_EQ(guest_get(car, CAR_LIMIT_NEGATIVE), -0.5f);
            EXPECT_EQ(guest_get(car, CAR_WHEEL_DISPLAY), (float)steer); /* 0.5 x 3.8197193, clamped */
            /* released: back to the centre, again exactly */
            set_controls(0, 2, 0, 0, 0, 0);
            for (int i = 0; i < 400 && guest_get(car, CAR_STEER_INPUT) != 0.0f; i++)
                b.apply_human_steering(car, kControls);
            EXPECT_EQ(guest_get(car, CAR_STEER_INPUT), 0.0f);
        }
}

TEST(ControlSteering, WheelDevices)
{
    HostRoundToZero rz;
    for (const ControlBuild &b : kControlBuilds) {
        SCOPED_TRACE(b.name);
        SteerWorld w;
        uint32_t car = w.car(0), spec = w.world.spec(0);
        struct Case {
            const char *what;
            uint8_t device, mode;
            int16_t steer;
            float gain;
            float expect;
        };
        // Steer counts reach full scale at 4096 on device 4: 2048 gives half the 0.6 lock, even
        // with a gain of 0. Device 6 uses the gain: 1024 / 2048 = 0.5 gives 0.3, while 4096 / 2048
        // = 2 is held at the full lock.
        const Case cases[] = {
            {"wheel, limit mode 5: straight", 4, 5, 4096, 0, 0.0f},
            {"wheel, limit mode 9: straight", 4, 9, -3000, 0, 0.0f},
            {"wheel, mode 4: the lock", 4, 4, 2048, 0, 0.3f},
            {"second wheel kind: full lock", 6, 0, 4096, 1.0f / 2048, 0.6f},
            {"second wheel kind: full lock right", 6, 0, -4096, 1.0f / 2048, -0.6f},
            {"second wheel kind: half", 6, 0, 1024, 1.0f / 2048, 0.3f},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            guest_set(car, CAR_STEER_LIMIT_MODE, c.mode);
            guest_write_f32(CTL_GAIN_NORMAL, c.gain);
            set_controls(CTL_ANALOGUE_STEER, c.device, c.steer, 0, 0, 0);
            b.apply_human_steering(car, kControls);
            EXPECT_NEAR(guest_get(car, CAR_STEER_INPUT), c.expect, 1e-6);
            EXPECT_EQ(guest_get(car, CAR_STEER_PATH), c.device == 4 ? 0 : 3);
        }
        /* a joystick wheel's limits move toward the table's at the limit rate */
        guest_write_f32(CTL_STEER_LIMIT_RATE, 6.0f);
        guest_set(car, CAR_STEER_LIMIT_MODE, (uint8_t)0);
        // Both limits start from zero because the rows above may have left other values, and the
        // check measures one frame of movement: 6.0 / 60 = 0.1.
        guest_set(car, CAR_LIMIT_POSITIVE, 0.0f);
        guest_set(car, CAR_LIMIT_NEGATIVE, 0.0f);
        set_controls(CTL_ANALOGUE_STEER, 4, 4096, 0, 0, 0);
        b.apply_human_steering(car, kControls);
        EXPECT_NEAR(guest_get(car, CAR_LIMIT_POSITIVE), 0.1, 1e-6);
        EXPECT_NEAR(guest_get(car, CAR_LIMIT_NEGATIVE), -0.1, 1e-6);
        // The wheel is at full scale, yet the input stops at 0.1, because the limit reached in
        // this frame bounds it and not the table's 0.5.
        EXPECT_NEAR(guest_get(car, CAR_STEER_INPUT), 0.1, 1e-6);
        (void)spec;
    }
}

} // namespace
