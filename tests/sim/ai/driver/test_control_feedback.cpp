/*
 * The steering force feedback and its parameter sets, in both builds.
 */
#include "control_test.h"

#include <bit>
#include <cmath>

#include "sim/car/car.h"

#include <gtest/gtest.h>

namespace {

// Sets up a car's steering, tyre forces and settings, runs the force feedback update and reads the
// bytes it leaves in the race's vibration record. Byte +2 carries the force, with 128 as neutral
// and lower values to the left. Computer-driven cars get it straight from the steering request.
// Human cars get it from the steered wheels or, at standstill, from the steering angle, shaped by
// a parameter set and by switches asked from the driver object. For them build_feedback_sets has
// to run after the device bytes are written and before the update. The last two tests cover the
// fallback to the game's routine and the way in through the car hooks.
#define FN_SWITCHES 0x450032u

struct FeedbackWorld : ControlWorld {
    uint32_t car, spec, vib;
    FeedbackWorld()
    {
        // The member car hides the base's method of that name, so the call has to be qualified.
        car = this->ControlWorld::car(0);
        spec = world.spec(0);
        vib = world.race + RACE_VIBRATION_AT;
        // The force is measured against this weight: 500 of lateral force on the steered axle is a
        // share of 0.5.
        guest_set(spec, SPEC_SPRUNG_AXLE_WEIGHT, 0, 1000.0f);
        /* set 0: identity curves, gain M = 2, mode 1 (clamp by M) */
        guest_write_u8(CTL_DEVICE_SETTINGS + 0, 100);
        guest_write_u8(CTL_DEVICE_SETTINGS + 23, 1);
        ControlWorld::set_slot(0, SLOT_FEEDBACK, FN_SWITCHES);
    }
    // At 20 the force comes from the tyres; near standstill it would follow the steering angle
    // instead.
    void moving() { guest_set(car, CAR_VELOCITY, 0, 20.0f); }
};

// This path works from the steering request alone, so no feedback sets are built here.
TEST(ControlFeedback, ComputerCarsGetACentringForce)
{
    for (const ControlBuild &b : kControlBuilds) {
        SCOPED_TRACE(b.name);
        FeedbackWorld w;
        struct Case {
            uint8_t control_kind, mode, path;
            int16_t request;
            uint8_t expect;
        };
        // With path 0, 32 request units make one step: 2048 gives 128 - 64 = 64, and 31 either way
        // truncates to the neutral 128. With path 3 the same 2048 already reaches the end, 0. All
        // three pairs of control kind and mode in the rows take this path.
        const Case cases[] = {
            {2, 1, 3, 4096, 0},  {2, 1, 3, -4096, 255}, {1, 0, 3, 2048, 0},  {1, 0, 0, 2048, 64},
            {0, 5, 0, -2048, 192}, {2, 1, 0, 31, 128},   {2, 1, 0, -31, 128}, {2, 1, 0, -32, 129},
        };
        for (const Case &c : cases) {
            guest_set(w.car, CAR_CONTROL_KIND, c.control_kind);
            guest_set(w.car, CAR_AI_MODE, c.mode);
            guest_set(w.car, CAR_STEER_PATH, c.path);
            guest_set(w.car, CAR_STEER_NOW, c.request);
            // The pattern tells bytes the update cleared from bytes it left alone.
            guest_fill(w.vib, 0xEE, 16);
            b.update_force_feedback(w.car);
            EXPECT_EQ(guest_read_u8(w.vib + 2), c.expect) << c.request;
            /* +8 ... +15 cleared but +9 and +12; +0, +1 belong to others */
            EXPECT_EQ(guest_read_u16(w.vib + 8), 0);
            EXPECT_EQ(guest_read_u8(w.vib + 9 + 1), 0);
            EXPECT_EQ(guest_read_u8(w.vib + 12), 0xEE);
            EXPECT_EQ(guest_read_u8(w.vib + 15), 0);
            EXPECT_EQ(guest_read_u16(w.vib), 0xEEEE);
        }
    }
}

TEST(ControlFeedback, HumanForceAndItsBytes)
{
    HostRoundToZero rz;
    for (const ControlBuild &b : kControlBuilds) {
        SCOPED_TRACE(b.name);
        FeedbackWorld w;
        b.build_feedback_sets();
        struct Case {
            const char *what;
            bool moving;
            float aligning, steer;
            uint8_t fade;
            uint8_t expect, fade_after;
        };
        // The byte is 128 - trunc(force x 127), so half force gives 128 - 63. The fade scales the
        // force by (30 - fade) / 30 before it counts down: at 1 that is 29/30 x 127 = 122.8, hence
        // 128 - 122. At standstill 2.5 degrees give a quarter of the range, and 0.2 rad gives half
        // of it although the tyre force asks for all.
        const Case cases[] = {
            {"full force left", true, 5000.0f, 0, 0, 1, 0},
            {"full force right", true, -5000.0f, 0, 0, 255, 0},
            {"half", true, 500.0f, 0, 0, 128 - 63, 0},
            {"a quarter", true, 250.0f, 0, 0, 128 - 31, 0},
            {"first frame after a fade reset", true, 5000.0f, 0, 30, 128, 29},
            {"fading in", true, 5000.0f, 0, 15, 128 - 63, 14},
            {"last fade frame", true, 5000.0f, 0, 1, 128 - 122, 0},
            {"standstill, full steer left", false, 5000.0f, 0.2f, 0, 65, 0},
            {"standstill, full steer right", false, 5000.0f, -0.2f, 0, 191, 0},
            {"standstill, 2.5 degrees", false, 0.0f, 0.04363323f, 0, 128 - 31, 0},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            guest_set(w.car, CAR_VELOCITY, 0, c.moving ? 20.0f : 0.1f);
            // All four wheels get half the value, but only the steered pair counts; with the rear
            // pair added, the "half" row would reach full force.
            for (int wheel = 0; wheel < 4; wheel++)
                guest_set(guest_car_wheel(w.car, wheel), WHEEL_LATERAL_FORCE, c.aligning / 2);
            guest_set(w.car, CAR_STEER_INPUT, c.steer);
            // Set again for each row, because the update counts it down.
            guest_set(w.car, CAR_FEEDBACK_FADE, c.fade);
            b.update_force_feedback(w.car);
            EXPECT_EQ(guest_read_u8(w.vib + 2), c.expect);
            EXPECT_EQ(guest_get(w.car, CAR_FEEDBACK_FADE), c.fade_after);
        }
        /* the switches come from the driver object's slot 32, through the
         * work area, with the object as second argument */
        auto calls = w.calls_of(FN_SWITCHES);
        // An assertion that stops the test, since calls[0] below needs an element.
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls[0].a0, GUEST_RACE_WORK_AREA + 1920);
        EXPECT_EQ(calls[0].a2, w.world.driver(0));
    }
}

TEST(ControlFeedback, SwitchesLevelsAndDamping)
{
    HostRoundToZero rz;
    for (const ControlBuild &b : kControlBuilds) {
        SCOPED_TRACE(b.name);
        FeedbackWorld w;
        /* the second wheel kind's set (k = 1): mode 2 clamps the curve by
         * the level strength before the gain; levels 0.3, 0.5, 0.9 */
        uint32_t d = CTL_DEVICE_SETTINGS + 32;
        guest_write_u8(d + 0, 50); /* M = 1 */
        guest_write_u8(d + 23, 2);
        guest_write_u8(d + 24, 30);
        guest_write_u8(d + 25, 50);
        guest_write_u8(d + 26, 90);
        guest_write_u8(d + 27, 50);  /* damping 0.5 from ... */
        guest_write_u8(d + 28, 50);
        guest_write_u8(d + 29, 1);   /* ... 1 x 10 x 8192 / 54000 request units a frame */
        guest_write_u8(d + 30, 200);
        // Has to follow the writes above, as the update works from the built set and not from
        // these bytes.
        b.build_feedback_sets();
        uint32_t s = CTL_FEEDBACK_SETS + CTL_FEEDBACK_SET_SIZE;
        EXPECT_NEAR(guest_read_f32(s + FB_DAMPING_KEYS + 4), 10.0 * 8192 / 54000, 1e-5);
        EXPECT_EQ(guest_read_u32(s + FB_DAMPING_TABLE + 8), s + FB_DAMPING_VALUES);
        // Path 3 makes the update use the second wheel kind's set.
        guest_set(w.car, CAR_STEER_PATH, (uint8_t)3);
        w.moving();
        // Two steered wheels with 400 each against the weight of 1000 give a force of 0.8 before
        // the limits.
        for (int wheel = 0; wheel < 2; wheel++)
            guest_set(guest_car_wheel(w.car, wheel), WHEEL_LATERAL_FORCE, 400.0f);

        int16_t level = 0, damping = 0;
        // The handler captures level and damping by reference, so each row changes the answer
        // without registering it again. It writes them as two 16-bit values to the address passed
        // as the second argument.
        w.on_call[FN_SWITCHES] = [&](const ControlWorld::Call &c) {
            guest_write_i16(c.a0, level);
            guest_write_i16(c.a0 + 2, damping);
            return 0u;
        };
        struct Case {
            int16_t level;
            int16_t now, before;
            int16_t damping;
            double force;
        };
        // The limits 0.3 and 0.5 cut the 0.8, while 0.9 lets it through. Damping halves it to 0.4
        // only when it is switched on and the steering moves with the force; at -200 it stays 0.8.
        const Case cases[] = {
            {0, 0, 0, 0, 0.3}, {1, 0, 0, 0, 0.5}, {2, 0, 0, 0, 0.8},
            /* moving with the force (dv > 0, F > 0) past the damping keys:
             * the steering-speed term is 0, the damping 0.5 */
            {2, 200, 0, 1, 0.4}, {2, -200, 0, 1, 0.8}, {2, 200, 0, 0, 0.8},
        };
        for (const Case &c : cases) {
            level = c.level;
            damping = c.damping;
            guest_set(w.car, CAR_STEER_NOW, c.now);
            guest_set(w.car, CAR_STEER_BEFORE, c.before);
            b.update_force_feedback(w.car);
            int expect = 128 - (int)std::trunc(c.force * 127);
            // One step of tolerance, because a small rounding difference can move the truncated
            // product across a whole number.
            EXPECT_NEAR(guest_read_u8(w.vib + 2), expect, 1) << c.level << " " << c.now;
        }
        /* a native car keeps level and damping 1 whatever its object says */
        SimHooks h = {};
        h.native_input_check = [](void *, uint32_t, int16_t *sw, int32_t flag) {
            sw[0] = 7;
            return flag;
        };
        sim_set_hooks(&h);
        w.calls.clear();
        // Level 0 would cut the force to 0.3, so the byte 128 - 63 expected below shows that level
        // 1 was used.
        level = 0;
        guest_set(w.car, CAR_STEER_NOW, (int16_t)0);
        b.update_force_feedback(w.car);
        EXPECT_TRUE(w.calls_of(FN_SWITCHES).empty());
        EXPECT_NEAR(guest_read_u8(w.vib + 2), 128 - 63, 1);
        // The checks that follow need the driver object to be considered again.
        sim_set_hooks(nullptr);
        /* the player controller's own slot 32, switched off: not called */
        ControlWorld::set_slot(0, SLOT_FEEDBACK, GUEST_FN_PLAYER_SLOT_32);
        guest_write_u32(w.world.driver(0) + DRIVER_OBJECT_ON, 0);
        // Cleared so that the empty list speaks for the next update only.
        w.calls.clear();
        b.update_force_feedback(w.car);
        EXPECT_TRUE(w.calls_of(GUEST_FN_PLAYER_SLOT_32).empty());
        /* second wheel kind outside the rough race kinds: the device bytes */
        guest_write_u8(CTL_SET_FEEDBACK_GLOBAL + 3, 0x11);
        guest_write_u8(CTL_SET_FEEDBACK_GLOBAL + 5, 0x33);
        b.build_feedback_sets();
        b.update_force_feedback(w.car);
        EXPECT_EQ(guest_read_u8(w.vib + 13), 0x11);
        EXPECT_EQ(guest_read_u8(w.vib + 15), 0x33);
        // The global bytes keep their values, so the 0 at +13 comes from the race kind alone.
        guest_set(w.world.race, RACE_KIND, 3);
        b.update_force_feedback(w.car);
        EXPECT_EQ(guest_read_u8(w.vib + 13), 0);
    }
}

TEST(ControlFeedback, WithoutAWorkAreaTheGameRoutineRuns)
{
    for (const ControlBuild &b : kControlBuilds) {
        FeedbackWorld w;
        // The update needs the work area for the switches. Without one it hands the whole job to
        // the guest function and writes nothing itself, which the 0xEE pattern shows.
        guest_runtime()->work_area = 0;
        guest_fill(w.vib, 0xEE, 16);
        b.update_force_feedback(w.car);
        auto calls = w.calls_of(0x353EE8);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].self, w.car);
        // The total of one shows that the switch slot was not asked as well.
        EXPECT_EQ(w.calls.size(), 1u);
        EXPECT_EQ(guest_read_u32(w.vib + 12), 0xEEEEEEEEu);
    }
}

/* The race manager registers the force feedback as the car step's
 * stage 6. */
void stage6(void *, uint32_t car) { sim_car_update_force_feedback(car); }
// Each build has its own hook slot and so its own adapter; the user pointer is not needed.
void stage6_nf(void *, uint32_t car) { sim_car_update_force_feedback_nf(car); }

TEST(ControlFeedback, ThroughTheCarHooks)
{
    FeedbackWorld w;
    SimCarHooks h = {};
    h.apply_driver_input = stage6;
    h.apply_driver_input_nf = stage6_nf;
    sim_car_set_hooks(&h);
    guest_set(w.car, CAR_CONTROL_KIND, (uint8_t)2);
    // The two builds get opposite requests, so the second result, 0, cannot be the 255 left by the
    // first.
    guest_set(w.car, CAR_STEER_NOW, (int16_t)-4096);
    sim_car_hook_apply_driver_input(w.car);
    EXPECT_EQ(guest_read_u8(w.vib + 2), 255);
    guest_set(w.car, CAR_STEER_NOW, (int16_t)4096);
    sim_car_hook_apply_driver_input_nf(w.car);
    EXPECT_EQ(guest_read_u8(w.vib + 2), 0);
    // Removed at the end so that car steps in later tests do not run this stage.
    sim_car_set_hooks(nullptr);
}

} // namespace
