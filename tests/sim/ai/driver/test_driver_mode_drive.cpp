/*
 * The mode driving of computer-driven cars and the pedal output, in both
 * builds.
 */
#include "control_test.h"

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

// Guest address where the drive-mode test lays out its control record; 32 bytes there are cleared
// before each case.
const uint32_t kControls = CONTROL_SCRATCH;

// One car with its driver and spec, set up for computer driving. The rev limit of 8000 fixes the
// thresholds the tests probe: three quarters is 6000 and fifteen sixteenths is 7500. The idle
// speed of 900 lies between the 800 and 1000 used for an engaged clutch.
struct ModeWorld : ControlWorld {
    uint32_t car, driver, spec;
    ModeWorld()
    {
        // The fields car and driver hide the base functions of the same names, so the calls have
        // to be qualified.
        car = this->ControlWorld::car(0);
        driver = this->ControlWorld::driver(0);
        spec = world.spec(0);
        guest_set(spec, SPEC_REV_LIMIT, (uint16_t)8000);
        guest_set(spec, SPEC_TOP_RPM, (uint16_t)1000);
        guest_set(spec, SPEC_IDLE_RPM, 900);
        guest_set(car, CAR_CONTROL_KIND, (uint8_t)2);
        guest_set(car, CAR_AI_MODE, (uint8_t)1);
    }
};

// A frame count of 12 or less takes the launch formula, while 100 takes the waiting one, which
// swings the throttle up and down and keeps its direction in the grid phase.
TEST(DriverModeDrive, GridThrottle)
{
    HostRoundToZero rz;
    for (const ControlBuild &b : kControlBuilds) {
        SCOPED_TRACE(b.name);
        ModeWorld w;
        /* the last 12 frames at the rev limit: 0.625 - 0.002 x position */
        for (uint8_t place : {1, 2, 6}) {
            // Places 1, 2 and 6 expect 0.623, 0.621 and 0.613. The clutch request starts at 1 so
            // that the 0 checked afterwards must come from the call.
            guest_set(w.car, CAR_PLACE, place);
            guest_set(w.car, CAR_ENGINE_RPM, (int16_t)8000);
            guest_set(w.car, CAR_CLUTCH_REQUEST, 1.0f);
            b.grid_throttle(w.driver, 12);
            EXPECT_NEAR(guest_get(w.driver, DRIVER_THROTTLE), 0.625 - 0.002 * place, 1e-6);
            EXPECT_EQ(guest_get(w.car, CAR_CLUTCH_REQUEST), 0.0f);
            guest_set(w.car, CAR_ENGINE_RPM, (int16_t)8500); /* half a band over: one less */
            b.grid_throttle(w.driver, 0);
            EXPECT_EQ(guest_get(w.driver, DRIVER_THROTTLE), 0.0f);
            // 500 below the limit pushes the throttle the other way, and the result stops at 1
            // just as the one above stopped at 0.
            guest_set(w.car, CAR_ENGINE_RPM, (int16_t)7500);
            b.grid_throttle(w.driver, 5);
            EXPECT_EQ(guest_get(w.driver, DRIVER_THROTTLE), 1.0f);
        }
        /* waiting: the leader rises 4.8 and falls 9.6 a second, between three
         * quarters and fifteen sixteenths of the rev limit */
        guest_set(w.car, CAR_PLACE, (uint8_t)1);
        // From here each call starts from the throttle and phase the one before left behind, so
        // the order of the steps matters.
        guest_set(w.driver, DRIVER_THROTTLE, 0.0f);
        guest_set(w.driver, DRIVER_GRID_PHASE, (uint8_t)0);
        // One below 6000 turns the phase to rising, and the same call already adds the first step
        // of 0.08.
        guest_set(w.car, CAR_ENGINE_RPM, (int16_t)5999);
        b.grid_throttle(w.driver, 100);
        EXPECT_EQ(guest_get(w.driver, DRIVER_GRID_PHASE), 1);
        EXPECT_NEAR(guest_get(w.driver, DRIVER_THROTTLE), 4.8 / 60, 1e-6);
        // One below 7500 is still rising, so a second step brings 0.16.
        guest_set(w.car, CAR_ENGINE_RPM, (int16_t)7499);
        b.grid_throttle(w.driver, 100);
        EXPECT_NEAR(guest_get(w.driver, DRIVER_THROTTLE), 2 * 4.8 / 60, 1e-6);
        // Reaching 7500 exactly is enough to turn. The fall of 0.16 is applied in the same call
        // and uses up the two rises.
        guest_set(w.car, CAR_ENGINE_RPM, (int16_t)7500);
        b.grid_throttle(w.driver, 100);
        EXPECT_EQ(guest_get(w.driver, DRIVER_GRID_PHASE), 0);
        EXPECT_NEAR(guest_get(w.driver, DRIVER_THROTTLE), 2 * 4.8 / 60 - 9.6 / 60, 1e-6);
        // Another fall from about zero must stop at exactly 0 and not go negative.
        b.grid_throttle(w.driver, 100);
        EXPECT_EQ(guest_get(w.driver, DRIVER_THROTTLE), 0.0f);
        guest_set(w.car, CAR_ENGINE_RPM, (int16_t)6000); /* not below three quarters: still falling */
        b.grid_throttle(w.driver, 100);
        EXPECT_EQ(guest_get(w.driver, DRIVER_GRID_PHASE), 0);
    }
}

TEST(DriverModeDrive, WritePedals)
{
    HostRoundToZero rz;
    for (const ControlBuild &b : kControlBuilds) {
        SCOPED_TRACE(b.name);
        ModeWorld w;
        // The bit pattern of one sixtieth cut toward zero. Rounding to nearest would end in 9, and
        // the comparisons below are exact.
        const float dt = std::bit_cast<float>(0x3C888888u);
        guest_set(w.driver, DRIVER_STEER, -0.1f);
        guest_set(w.driver, DRIVER_BRAKE, 0.25f);
        guest_set(w.driver, DRIVER_GEAR_REQUEST, (uint8_t)1);
        guest_set(w.driver, DRIVER_GEAR_HOLD, (int16_t)0x10C);
        /* straight: at once; corner classes 1 and 2: at most dt a frame */
        struct Case {
            uint8_t cls;
            float from, to, expect;
        };
        // The last case moves by 0.01, less than the 0.0167 allowed in a frame, so it lands on the
        // request itself. The falling case uses the build's own addition because the two builds
        // need not round alike.
        const Case cases[] = {
            {0, 0.0f, 0.9f, 0.9f}, {3, 0.9f, 0.1f, 0.1f},
            {1, 0.0f, 0.9f, dt},   {2, 0.5f, 0.0f, b.add(0.5f, -dt)}, {2, 0.5f, 0.51f, 0.51f},
        };
        for (const Case &c : cases) {
            guest_set(w.driver, DRIVER_CLASS, c.cls);
            guest_set(w.car, CAR_THROTTLE_PEDAL, c.from);
            guest_set(w.driver, DRIVER_THROTTLE, c.to);
            b.write_pedals(w.driver);
            EXPECT_EQ(guest_get(w.car, CAR_THROTTLE_PEDAL), c.expect) << (int)c.cls;
            EXPECT_EQ(guest_get(w.car, CAR_THROTTLE), c.expect);
        }
        EXPECT_EQ(guest_get(w.car, CAR_STEER_INPUT), -0.1f);
        EXPECT_EQ(guest_get(w.car, CAR_BRAKE_PEDAL), 0.25f);
        EXPECT_EQ(guest_read_f32(w.car + 456 + 236 * 3), 0.25f);
        EXPECT_EQ(guest_get(w.car, CAR_REVERSE_REQUEST), 1);
        // Only the low byte of the hold arrives: 0x10C becomes 0x0C.
        EXPECT_EQ(guest_get(w.car, CAR_SHIFT_DELAY), 0x0C);

        /* the spring response: an overshoot past 1 is cut and loses its
         * velocity */
        guest_write_u8(GUEST_AI_SETTINGS, 1);
        // With 3600 here, an error of 0.5 gives a velocity of 0.5 x 3600 / 60 = 30, and 30 / 60
        // moves the pedal by 0.5, from 0.5 to 1. The class is still 2 from the last case, so the
        // limit per frame does not hold back the spring.
        guest_write_f32(GUEST_AI_SETTINGS + 36, 3600.0f);
        guest_write_f32(GUEST_AI_SETTINGS + 68, 0.0f);
        guest_set(w.car, CAR_THROTTLE_PEDAL, 0.5f);
        guest_set(w.driver, DRIVER_THROTTLE_VELOCITY, 0.0f);
        guest_set(w.driver, DRIVER_THROTTLE, 1.0f);
        b.write_pedals(w.driver);
        EXPECT_NEAR(guest_get(w.driver, DRIVER_THROTTLE_VELOCITY), 30.0, 1e-4);
        EXPECT_NEAR(guest_get(w.car, CAR_THROTTLE_PEDAL), 1.0, 1e-6);
        // The velocity of 30 would carry the pedal on to about 1.5.
        b.write_pedals(w.driver);
        EXPECT_EQ(guest_get(w.car, CAR_THROTTLE_PEDAL), 1.0f);
        EXPECT_EQ(guest_get(w.driver, DRIVER_THROTTLE_VELOCITY), 0.0f);
        guest_write_u8(GUEST_AI_SETTINGS, 0);
    }
}

/* An empty value still turns the trace on. Windows keeps no empty
 * variables (setting one removes it), so there it is "1". */
void set_trace(bool on)
{
#ifdef _WIN32
    _putenv_s("KIVO_AI_THROTTLE_TRACE", on ? "1" : "");
#else
    if (on)
        setenv("KIVO_AI_THROTTLE_TRACE", "", 1);
    else
        unsetenv("KIVO_AI_THROTTLE_TRACE");
#endif
}

// Both builds must write the same line to stderr. Silence after the variable is removed shows that
// a later call notices the change.
TEST(DriverModeDrive, ThrottleTrace)
{
    ModeWorld w;
    set_trace(true);
    guest_set(w.driver, DRIVER_THROTTLE, 0.5f);
    testing::internal::CaptureStderr();
    sim_ai_write_pedals(w.driver);
    sim_ai_write_pedals_nf(w.driver);
    std::string err = testing::internal::GetCapturedStderr();
    set_trace(false);
    char line[128];
    snprintf(line, sizeof line, "ai thr: car=%08x req=0.50 thr=0.50 t=0.50 t34=0.50 settings=0\n", w.car);
    EXPECT_EQ(err, std::string(line) + line);
    testing::internal::CaptureStderr();
    sim_ai_write_pedals(w.driver);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(DriverModeDrive, DriveModeByTransmissionAndState)
{
    HostRoundToZero rz;
    for (const ControlBuild &b : kControlBuilds) {
        SCOPED_TRACE(b.name);
        ModeWorld w;
        struct Case {
            const char *what;
            uint8_t trans, held, mode, clutch_state, device;
            int16_t pit, rpm;
            float expect_clutch;
            // The path follows the device: 4 gives 0, 2 gives 2, 6 gives 3 and 1 gives 1.
            uint8_t expect_path;
            bool quiet, stopped;
        };
        // The clutch state decides which threshold counts. An engaged clutch stays engaged at 1000
        // because that is above idle, while an open one needs more than 6000 to close, so exactly
        // 6000 leaves it open.
        const Case cases[] = {
            {"engaged above idle", 0, 0, 1, 1, 4, 0, 1000, 1.0f, 0, false, false},
            {"engaged below idle", 0, 0, 1, 1, 2, 0, 800, 0.0f, 2, false, false},
            {"open below three quarters", 0, 0, 1, 0, 6, 0, 6000, 0.0f, 3, false, false},
            {"open above three quarters", 0, 0, 1, 0, 1, 0, 6001, 1.0f, 1, false, false},
            {"stopped", 0, 0, 8, 1, 1, 0, 1000, 0.0f, 1, false, true},
            {"held on the grid", 0, 1, 1, 1, 1, 0, 1000, 0.0f, 1, true, false},
            {"pit work", 0, 0, 1, 1, 1, 30, 1000, 0.5f, 1, false, true},
            {"type 4 held", 4, 1, 1, 1, 1, 0, 1000, 1.0f, 1, true, false},
            {"type 4 stopped", 4, 0, 8, 1, 1, 0, 1000, 1.0f, 1, false, true},
            {"type 3 stopped, clutch released", 3, 0, 8, 0, 1, 0, 1000, 0.0f, 1, false, true},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            guest_set(w.spec, SPEC_TRANSMISSION, c.trans);
            guest_set(w.car, CAR_DRIVE_CUT, c.held);
            guest_set(w.car, CAR_AI_MODE, c.mode);
            guest_set(w.car, CAR_CLUTCH_STATE, c.clutch_state);
            guest_set(w.car, CAR_PIT_COUNTDOWN, c.pit);
            guest_set(w.car, CAR_ENGINE_RPM, c.rpm);
            // The outputs start at values other than the expected ones, so a missing write shows.
            // Pit work expects this 0.5 back: the request is left alone.
            guest_set(w.car, CAR_CLUTCH_REQUEST, 0.5f);
            guest_set(w.car, CAR_HANDBRAKE, 1.0f);
            guest_set(w.car, CAR_BRAKE_PEDAL, 1.0f);
            guest_set(w.car, CAR_STEER_INPUT, 0.3f);
            guest_set(w.car, CAR_BRAKE_PEDAL, 0.7f);
            guest_set(w.driver, DRIVER_THROTTLE, 0.6f);
            guest_set(w.driver, DRIVER_BRAKE, 0.4f);
            guest_fill(kControls, 0, 32);
            guest_set(kControls, CTL_DEVICE, c.device);
            b.drive_mode(w.car, kControls);
            EXPECT_EQ(guest_get(w.car, CAR_CLUTCH_REQUEST), c.expect_clutch);
            EXPECT_EQ(guest_get(w.car, CAR_STEER_PATH), c.expect_path);
            EXPECT_EQ(guest_get(w.car, CAR_HANDBRAKE), 0.0f);
            if (c.quiet) {
                EXPECT_EQ(guest_get(w.car, CAR_BRAKE_PEDAL), 0.0f);
                EXPECT_EQ(guest_get(w.car, CAR_STEER_INPUT), 0.0f);
            }
            if (c.stopped) {
                EXPECT_EQ(guest_get(w.driver, DRIVER_THROTTLE), 0.0f);
                EXPECT_EQ(guest_get(w.driver, DRIVER_BRAKE), 0.0f);
            }
        }
        /* held: the start count of the race context plus the port's offset */
        guest_set(w.spec, SPEC_TRANSMISSION, (uint8_t)0);
        guest_set(w.car, CAR_DRIVE_CUT, (uint8_t)1);
        guest_set(w.car, CAR_AI_MODE, (uint8_t)1);
        guest_set(w.car, CAR_ENGINE_RPM, (int16_t)8000);
        guest_set(w.car, CAR_PLACE, (uint8_t)3);
        // 20 - 10 leaves 10 frames, inside the launch range, so place 3 at the rev limit expects
        // 0.619.
        guest_write_i32(w.world.context + GUEST_CONTEXT_START_TIMER, 20);
        guest_set(w.world.race, RACE_START_OFFSETS, 0, -10);
        b.drive_mode(w.car, kControls);
        EXPECT_NEAR(guest_get(w.driver, DRIVER_THROTTLE), 0.625 - 0.006, 1e-6);
        guest_set(w.world.race, RACE_START_OFFSETS, 0, -5);
        // Throttle and phase are set again so that a fall can be seen whatever the call before
        // left.
        guest_set(w.driver, DRIVER_THROTTLE, 0.5f);
        guest_set(w.driver, DRIVER_GRID_PHASE, (uint8_t)0);
        b.drive_mode(w.car, kControls);
        EXPECT_LT(guest_get(w.driver, DRIVER_THROTTLE), 0.5f); /* 15 frames: still revving, falling */
    }
}

} // namespace
