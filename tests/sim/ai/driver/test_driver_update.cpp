/*
 * The per-car driver update: mailboxes, where the controls come from, the
 * pit answer, the steering lead, the control paths and the ground probe,
 * in both builds.
 */
#include "control_test.h"

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

namespace {

// The mailbox starts 32 bytes after the controls in the same scratch area, so a single 64-byte
// fill at kControls covers both.
const uint32_t kControls = CONTROL_SCRATCH, kMailbox = CONTROL_SCRATCH + 32;
#define FN_CONTROLS 0x440000u /* a driver object's own slot-40 method */

/* A driver object whose slot 40 fills the controls from `fill`. */
void fill_through_slot_40(ControlWorld &w, std::function<void()> fill)
{
    // Only driver 0's table entry and the handler for FN_CONTROLS change. A later call replaces
    // the earlier handler, so a test can call this once per case. The handler ignores its
    // arguments, so `fill` has to write to kControls, the address the tests pass to update_driver.
    ControlWorld::set_slot(0, SLOT_CONTROLS, FN_CONTROLS);
    w.on_call[FN_CONTROLS] = [fill](const ControlWorld::Call &) {
        fill();
        return 0u;
    };
}

// Each case plants pending answers and signals on the race, runs one update, then checks what
// moved into the mailbox, what stayed behind and whether the driver object's method ran. All cases
// share one world, so every input a case depends on is written again inside the loop.
TEST(DriverUpdate, MailboxesAndWhereTheControlsComeFrom)
{
    for (const ControlBuild &b : kControlBuilds) {
        SCOPED_TRACE(b.name);
        ControlWorld w;
        uint32_t car = w.car(0), race = w.world.race, object = w.world.driver(0);
        struct Case {
            const char *what;
            uint8_t control_kind;
            uint32_t fn;
            uint32_t on;
            bool called;
            uint8_t message_bytes;
        };
        // The three no-op routines are recognised by address and never called, even with the
        // object switched on. The player's own slot-40 routine is called only while
        // DRIVER_OBJECT_ON is nonzero; FN_CONTROLS is called even when it is 0. The last column is
        // 6 for control kinds 0 and 1, and 4 for the others.
        const Case cases[] = {
            {"player, own method", 0, FN_CONTROLS, 0, true, 6},
            {"no-op A", 1, GUEST_FN_NOOP_A, 1, false, 6},
            {"no-op B", 2, GUEST_FN_NOOP_B, 1, false, 4},
            {"no-op C", 2, GUEST_FN_NOOP_C, 1, false, 4},
            {"player controller switched off", 0, GUEST_FN_PLAYER_SLOT_40, 0, false, 6},
            {"player controller on", 0, GUEST_FN_PLAYER_SLOT_40, 1, true, 6},
            {"computer opponent", 3, FN_CONTROLS, 0, true, 4},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            w.calls.clear();
            guest_set(car, CAR_CONTROL_KIND, c.control_kind);
            // The last argument, 8, is an adjustment to the object pointer: the method must
            // receive object + 8 as its self, which is checked below.
            ControlWorld::set_slot(0, SLOT_CONTROLS, c.fn, 8);
            guest_write_u32(object + DRIVER_OBJECT_ON, c.on);
            // Dirties the controls and the mailbox, so the zeros expected further down prove that
            // the update cleared them itself, even when no method was called.
            guest_fill(kControls, 0xAB, 64);
            guest_write_u32(race + RACE_ANSWERS_AT, 0x04030201u);
            guest_write_u32(race + RACE_SIGNALS_AT, 0x0000017Fu);
            b.update_driver(car, kControls);
            // Answers are consumed for every control kind, while the signals are taken only for
            // kinds 0 and 1 and otherwise stay pending on the race.
            EXPECT_EQ(guest_read_u32(race + RACE_ANSWERS_AT), 0u);
            // Byte 3 of the mailbox is the payload length. The payload starts at byte 16: four
            // answer bytes, then two signal bytes for kinds 0 and 1, which makes 6 rather than 4.
            EXPECT_EQ(guest_read_u8(kMailbox + 3), c.message_bytes);
            EXPECT_EQ(guest_read_u32(kMailbox + 16), 0x04030201u);
            EXPECT_EQ(guest_read_u16(kMailbox + 20), c.control_kind < 2 ? 0x017Fu : 0u);
            EXPECT_EQ(guest_read_u16(race + RACE_SIGNALS_AT), c.control_kind < 2 ? 0u : 0x017Fu);
            EXPECT_EQ(guest_read_u32(kMailbox) & 0x00FFFFFFu, 0u);
            auto calls = w.calls_of(c.fn);
            ASSERT_EQ(calls.size(), c.called ? 1u : 0u);
            if (c.called) {
                EXPECT_EQ(calls[0].self, object + 8);
                EXPECT_EQ(calls[0].a0, kControls);
                EXPECT_EQ(calls[0].a2, kMailbox);
            }
            /* what nobody filled is zero: no steering, no pedals */
            EXPECT_EQ(guest_read_u64(kControls + 8), 0u);
        }
        guest_write_u32(race + RACE_SIGNALS_AT, 0x0000017Fu);
    }
}

TEST(DriverUpdate, TheNativeInputHookComesFirst)
{
    // The hook is a captureless lambda, so everything it records has to travel through the user
    // pointer to this struct.
    struct Seen {
        int calls = 0;
        uint32_t car = 0;
        uint8_t mailbox[32];
    } seen;
    for (const ControlBuild &b : kControlBuilds) {
        SCOPED_TRACE(b.name);
        ControlWorld w;
        uint32_t car = w.car(0);
        ControlWorld::set_slot(0, SLOT_CONTROLS, FN_CONTROLS);
        // Stored low byte first, this gives 01 02 FF 00, so mailbox[16] must be 1 and mailbox[18]
        // 0xFF.
        guest_write_u32(w.world.race + RACE_ANSWERS_AT, 0x00FF0201u);
        SimHooks h = {};
        h.user = &seen;
        h.driver_input = [](void *u, uint32_t c, uint8_t *controls, const uint8_t *mailbox) {
            auto *s = static_cast<Seen *>(u);
            s->calls++;
            s->car = c;
            memcpy(s->mailbox, mailbox, 32);
            memcpy(controls + 16, mailbox + 16, mailbox[3]); /* as the race session's hook does */
            controls[0] = CTL_ANALOGUE_STEER;
            controls[4] = 0x00;
            controls[5] = 0x08; /* steer 2048 */
            // Returning 1 tells the update that the controls are filled in, so slot 40 must not be
            // called although a method is installed there.
            return 1;
        };
        sim_set_hooks(&h);
        seen = Seen{};
        b.update_driver(car, kControls);
        EXPECT_EQ(seen.calls, 1);
        EXPECT_EQ(seen.car, car);
        EXPECT_EQ(seen.mailbox[3], 6);
        EXPECT_EQ(seen.mailbox[16], 1);
        EXPECT_EQ(seen.mailbox[18], 0xFF);
        EXPECT_TRUE(w.calls_of(FN_CONTROLS).empty());
        EXPECT_EQ(guest_read_u32(kControls + 16), 0x00FF0201u);
        EXPECT_EQ(guest_get(car, CAR_STEER_NOW), 2048);
        // Full lock is 4096, so an analogue steer of 2048 is 50 percent.
        EXPECT_EQ(guest_get(car, CAR_STEER_PERCENT), 50);
        // The hook must be removed before the test ends: its user pointer refers to the local
        // `seen`, and while installed it would answer ahead of slot 40 in other tests.
        sim_set_hooks(nullptr);
    }
}

TEST(DriverUpdate, PitAnswers)
{
    for (const ControlBuild &b : kControlBuilds) {
        SCOPED_TRACE(b.name);
        ControlWorld w;
        uint32_t car = w.car(0);
        guest_set(car, CAR_CONTROL_KIND, (uint8_t)3);
        struct Case {
            const char *what;
            uint32_t answer; /* kind, value 1, 2, 3 from the low byte */
            uint16_t flags, expect_flags;
            int16_t frames, expect_frames;
            uint8_t front, rear;
        };
        // Flag 0x10 means the menu is open, 0x04 that tyres are offered and 0x08 that fuel is.
        // Accepted work comes back as 0x40 for front tyres, 0x80 for rear tyres and 0x100 for
        // fuel; a tyre value of 0xFF means no change. So 0x01FF0301 with 0x001C gives front 3,
        // rear 255 and 0x0040 + 0x0100 = 0x0140. An answer of the second kind clears 0x100 and
        // starts 90 frames only if no tyre work remains.
        const Case cases[] = {
            {"menu closed: dropped", 0x01000303u, 0x000C, 0x000C, 5, 5, 0, 0},
            {"no change, no fuel: flags cleared, no work", 0x00FFFF01u, 0x001C, 0x0000, 5, 0, 255, 255},
            {"front tyres and fuel", 0x01FF0301u, 0x001C, 0x0140, 5, 5, 3, 255},
            {"tyres not offered", 0x01020301u, 0x0018, 0x0100, 5, 5, 0, 0},
            {"fuel not offered", 0x01020301u, 0x0014, 0x00C0, 5, 5, 3, 2},
            {"second kind, no tyres: 90 frames", 0x00000002u, 0x0100, 0x0000, 0, 90, 0, 0},
            {"second kind with tyres", 0x00000002u, 0x0140, 0x0040, 0, 0, 0, 0},
            {"second kind, nothing to refuel", 0x00000002u, 0x0040, 0x0040, 0, 0, 0, 0},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            guest_set(car, CAR_PIT_FLAGS, c.flags);
            guest_set(car, CAR_PIT_COUNTDOWN, c.frames);
            // Starting both choices at 0 shows the cases where the answer must leave them
            // unwritten, such as tyres that were not offered.
            guest_set(car, CAR_PIT_TYRE_CHOICE, 0, (uint8_t)0);
            guest_set(car, CAR_PIT_TYRE_CHOICE, 1, (uint8_t)0);
            uint32_t answer = c.answer;
            // The answer is read from byte 16 of the controls, after slot 40 has run, so it is
            // delivered by the method rather than written beforehand.
            fill_through_slot_40(w, [answer] { guest_write_u32(kControls + 16, answer); });
            b.update_driver(car, kControls);
            EXPECT_EQ(guest_get(car, CAR_PIT_FLAGS), c.expect_flags);
            EXPECT_EQ(guest_get(car, CAR_PIT_COUNTDOWN), c.expect_frames);
            EXPECT_EQ(guest_get(car, CAR_PIT_TYRE_CHOICE, 0), c.front);
            EXPECT_EQ(guest_get(car, CAR_PIT_TYRE_CHOICE, 1), c.rear);
        }
    }
}

// The steer the controls ask for is pushed ahead along its recent change, by an order and a lead
// taken from a device settings record. The result replaces the steer in the controls, while the
// car's history keeps the plain request.
TEST(DriverUpdate, SteeringLead)
{
    for (const ControlBuild &b : kControlBuilds) {
        SCOPED_TRACE(b.name);
        ControlWorld w;
        uint32_t car = w.car(0), spec = w.world.spec(0);
        guest_set(car, CAR_CONTROL_KIND, (uint8_t)3);
        struct Case {
            const char *what;
            uint8_t device, variant, order, lead;
            uint32_t lead_answer, smoothing_answer;
            int16_t cur, prev, req, expect;
        };
        // First order adds lead times the last change: from 100 to 300 with lead 2 gives 300 + 2 *
        // 200 = 700, and a lead query answering 1 raises the lead to 4. Results are held within
        // -4096 to 4096: from -4000 to -4096 with lead 2 would be -4288, so -4096 is expected.
        // Order 0 returns the request unchanged whatever the lead.
        const Case cases[] = {
            {"order 2, lead 3", 2, 0, 2, 3, 0, 0, 100, 0, 4000, 4096},
            {"order 1 falling at full right", 2, 0, 1, 2, 0, 0, -4000, -3000, -4096, -4096},
            {"order 1", 2, 0, 1, 2, 0, 0, 100, 0, 300, 300 + 2 * 200},
            {"order 1, lead query adds 2", 2, 0, 1, 2, 1, 0, 100, 0, 300, 300 + 4 * 200},
            {"order 2, smoothed", 2, 0, 2, 1, 0, 1, 100, 0, 301, 301 + 151 + (151 - 150)},
            {"order 0", 2, 0, 0, 5, 1, 1, 100, 0, 300, 300},
            {"second wheel kind", 6, 0, 1, 1, 0, 0, 0, 0, 10, 20},
            {"second wheel kind, variant", 6, 1, 1, 3, 0, 0, 0, 0, 10, 40},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            // Clears all three 32-byte records. A read from the wrong record then finds order 0
            // and returns the request unchanged, which the cases with a lead would catch.
            guest_fill(CTL_DEVICE_SETTINGS, 0, 96);
            // Device 6 uses record 1 or 2 depending on the car's tyre class; device 2 uses record
            // 0.
            uint32_t k = c.device == 6 ? (c.variant ? 2 : 1) : 0;
            guest_write_u8(CTL_DEVICE_SETTINGS + 32 * k + 14, c.order);
            guest_write_u8(CTL_DEVICE_SETTINGS + 32 * k + 15, c.lead);
            guest_set(spec, SPEC_TYRE_CLASS, c.variant);
            ControlWorld::set_slot(9, SLOT_LEAD, 0x600656);
            ControlWorld::set_slot(9, SLOT_SMOOTHING, 0x600792);
            w.on_call[0x600656] = [&c](const ControlWorld::Call &) { return c.lead_answer; };
            w.on_call[0x600792] = [&c](const ControlWorld::Call &) { return c.smoothing_answer; };
            guest_set(car, CAR_STEER_NOW, c.cur);
            guest_set(car, CAR_STEER_BEFORE, c.prev);
            const Case *cc = &c;
            fill_through_slot_40(w, [cc] {
                guest_set(kControls, CTL_DEVICE, cc->device);
                guest_set(kControls, CTL_STEER, cc->req);
            });
            w.calls.clear();
            b.update_driver(car, kControls);
            EXPECT_EQ(guest_get(kControls, CTL_STEER), c.expect);
            // The history must hold the request, not the led value; otherwise the next frame would
            // measure its change from an already extrapolated steer.
            EXPECT_EQ(guest_get(car, CAR_STEER_NOW), c.req);
            EXPECT_EQ(guest_get(car, CAR_STEER_BEFORE), c.cur);
            auto lead = w.calls_of(0x600656);
            // The lead query is made even for order 0, but the smoothing query only when there is
            // a lead to compute.
            ASSERT_EQ(lead.size(), 1u);
            EXPECT_EQ(lead[0].self, CONTROL_PLAYER);
            EXPECT_EQ(lead[0].a0, 0x622180u + 32 * k);
            EXPECT_EQ(lead[0].a2, CONTROL_PLAYER);
            auto smoothing = w.calls_of(0x600792);
            ASSERT_EQ(smoothing.size(), c.order ? 1u : 0u);
            if (c.order) {
                EXPECT_EQ((int32_t)smoothing[0].a0, c.cur);
            }
        }
        // The last case leaves 40 in the controls, which is 0x0028 as the raw 16-bit word at byte
        // 4.
        EXPECT_EQ(guest_read_u16(kControls + 4), 0x0028u);
        /* the falling case's stored pattern */
        guest_set(kControls, CTL_STEER, (int16_t)-4096);
        EXPECT_EQ(guest_read_u16(kControls + 4), 0xF000u);
    }
}

TEST(DriverUpdate, ControlLevels)
{
    for (const ControlBuild &b : kControlBuilds) {
        SCOPED_TRACE(b.name);
        ControlWorld w;
        uint32_t car = w.car(0);
        struct Case {
            uint8_t flags;
            int16_t steer, throttle;
            uint8_t percent, full;
        };
        // Bit 0 of the flags marks the steer as analogue, bit 1 the throttle. A digital steer
        // counts as a full 100 percent by its sign alone. The percent is signed but read here as a
        // raw byte, so -100 shows as 156, and -4095 * 100 / 4096 truncates to -99, which is 157. A
        // digital throttle is full at any positive value tried here, an analogue one at 4096 but
        // not at 4095.
        const Case cases[] = {
            {0, -1, 1, 156, 1},   {0, 5, 0, 100, 0},     {0, 0, 1, 0, 1},
            {1, 2048, 0, 50, 0},  {1, -4095, 0, 157, 0}, {1, -40, 0, 0, 0},
            {2, 0, 4096, 0, 1},   {2, 0, 4095, 0, 0},    {3, 4096, 4096, 100, 1},
        };
        for (const Case &c : cases) {
            // Starts at 1 so that a released throttle has to be written as 0, not merely left
            // alone.
            guest_set(car, CAR_FULL_THROTTLE, (uint8_t)1);
            guest_set(kControls, CTL_ANALOGUE, c.flags);
            guest_set(kControls, CTL_STEER, c.steer);
            guest_set(kControls, CTL_THROTTLE, c.throttle);
            b.note_control_levels(car, kControls);
            EXPECT_EQ(guest_read_u8(car + 1380), c.percent) << c.steer;
            EXPECT_EQ(guest_get(car, CAR_FULL_THROTTLE), c.full) << c.throttle;
        }
    }
}

TEST(DriverUpdate, ControlPathsAndTheRestOfTheFrame)
{
    for (const ControlBuild &b : kControlBuilds) {
        SCOPED_TRACE(b.name);
        ControlWorld w;
        MessageRecorder m;
        uint32_t car = w.car(0), spec = w.world.spec(0), driver = w.driver(0), object = w.world.driver(0);
        guest_set(driver, DRIVER_STEER, 0.25f);
        guest_set(driver, DRIVER_BRAKE, 0.5f);
        struct Case {
            const char *what;
            uint8_t control_kind, mode, layout_kind;
            bool display, human_routine;
        };
        // The control kind, the AI mode and the layout kind together choose the path. Layout kind
        // 1 hands a human's car to the game's own routine, AI modes 5 and 8 put the computer
        // driver in charge of a player's car, and kind 3 drives nothing.
        const Case cases[] = {
            {"human", 0, 0, 0, false, false},
            {"human left to the game's routine", 0, 0, 1, false, true},
            {"human on autopilot", 0, 5, 0, true, false},
            {"player's computer driver, stopped", 1, 8, 0, true, false},
            {"computer opponent", 2, 1, 0, true, false},
            {"not driven", 3, 0, 0, false, false},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            w.calls.clear();
            m.messages.clear();
            guest_set(car, CAR_CONTROL_KIND, c.control_kind);
            guest_set(car, CAR_AI_MODE, c.mode);
            guest_set(guest_layout_row(0), LAYOUT_KIND, c.layout_kind);
            // 7 lies far outside the display's range of about -0.67 to 0.67, so finding it
            // afterwards proves that the display was not written.
            guest_set(car, CAR_WHEEL_DISPLAY, 7.0f);
            guest_set(car, CAR_HANDBRAKE, 0.0f);
            guest_set(car, CAR_STEER_INPUT, 0.0f);
            guest_set(driver, DRIVER_STEER, 0.25f);
            guest_set(driver, DRIVER_BRAKE, 0.5f);
            b.update_driver(car, kControls);
            auto human = w.calls_of(GUEST_FN_HUMAN_DRIVER);
            ASSERT_EQ(human.size(), c.human_routine ? 1u : 0u);
            if (c.human_routine) {
                EXPECT_EQ(human[0].self, car);
                EXPECT_EQ(human[0].a0, kControls);
            }
            if (c.display) {
                /* the driver's outputs, the steer through the display scale */
                float steer = guest_get(driver, DRIVER_STEER);
                EXPECT_EQ(guest_get(car, CAR_STEER_INPUT), steer);
                // A steer of 0.25, for example, gives 0.25 * 3.8197193 = 0.955, then 0.637 on the
                // display. Beyond about 0.262 the clamp holds it at full deflection.
                EXPECT_NEAR(guest_get(car, CAR_WHEEL_DISPLAY),
                            std::clamp((double)steer * 3.8197193, -1.0, 1.0) * 0.6666999, 1e-5);
                EXPECT_EQ(guest_get(car, CAR_BRAKE_PEDAL), guest_get(driver, DRIVER_BRAKE));
            } else {
                EXPECT_EQ(guest_get(car, CAR_WHEEL_DISPLAY), 7.0f);
            }
            if (c.control_kind < 3) {
                // Wheel records are 236 bytes apart and the brake sits at 456 in the first, so
                // this reads the fourth wheel: the pedal has to reach the wheels in the same
                // update.
                EXPECT_EQ(guest_read_f32(car + 456 + 236 * 3), guest_get(car, CAR_BRAKE_PEDAL));
                EXPECT_EQ(guest_get(car, CAR_THROTTLE), guest_get(car, CAR_THROTTLE_PEDAL));
            }
            EXPECT_EQ(guest_get(car, CAR_HANDBRAKE), c.mode == 8 && c.display ? 1.0f : 0.0f);
            // One message goes out per update whichever path was taken, even for the car nobody
            // drives, and carries the address of the controls. Only a car that takes no part sends
            // none, as checked after the loop.
            ASSERT_EQ(m.messages.size(), 1u);
            EXPECT_EQ(m.messages[0].id, 200);
            EXPECT_EQ(m.messages[0].car, object);
            EXPECT_EQ((uint32_t)m.messages[0].i0, kControls);
        }
        guest_set(car, CAR_TAKES_NO_PART, (uint8_t)1);
        m.messages.clear();
        b.update_driver(car, kControls);
        EXPECT_TRUE(m.messages.empty());
        guest_set(guest_layout_row(0), LAYOUT_KIND, (uint8_t)0);

        /* drive cut of vehicle kind 4 at clutch state 3 */
        guest_set(car, CAR_CONTROL_KIND, (uint8_t)2);
        guest_set(spec, SPEC_CATEGORY, (uint8_t)4);
        guest_set(car, CAR_CLUTCH_STATE, (uint8_t)3);
        // A computer-driven car would otherwise take over the driver's brake output, as in the
        // loop above. Here both the pedal and the first wheel must end at zero.
        b.update_driver(car, kControls);
        EXPECT_EQ(guest_get(car, CAR_BRAKE_PEDAL), 0.0f);
        EXPECT_EQ(guest_read_f32(car + 456), 0.0f);

        /* boost: the special button in AI mode 0 */
        guest_set(car, CAR_CONTROL_KIND, (uint8_t)3);
        guest_set(car, CAR_AI_MODE, (uint8_t)0);
        guest_set(spec, SPEC_POWER_BOOST, 0.5f);
        guest_set(car, CAR_BOOST_STORE, 1.0f);
        guest_set(car, CAR_FULL_TORQUE, 200.0f);
        fill_through_slot_40(w, [] { guest_set(kControls, CTL_SPECIAL, (uint8_t)1); });
        b.update_driver(car, kControls);
        EXPECT_EQ(guest_get(car, CAR_BOOST_FRAMES), 6);
        // 200 * (1 + 0.5) = 300. The button is still held in the next update, but with the store
        // empty the torque must stay at 300 and not be raised again to 450.
        EXPECT_EQ(guest_get(car, CAR_FULL_TORQUE), 300.0f);
        guest_set(car, CAR_BOOST_STORE, 0.0f);
        b.update_driver(car, kControls);
        EXPECT_EQ(guest_get(car, CAR_FULL_TORQUE), 300.0f);

        /* vehicle kind 6 smooths the steer angle */
        guest_set(spec, SPEC_CATEGORY, (uint8_t)6);
        guest_write_f32(CTL_SMOOTHING, 0.25f);
        guest_set(car, CAR_SMOOTHED_STEER, 1.0f);
        guest_set(car, CAR_STEER_INPUT, 0.5f);
        b.update_driver(car, kControls);
        // The smoothed value moves a quarter of the way to the input: 1.0 + 0.25 * (0.5 - 1.0) =
        // 0.875, exact in binary. Control kind 3 is still set, so no control path overwrites the
        // 0.5.
        EXPECT_EQ(guest_get(car, CAR_SMOOTHED_STEER), 0.875f);
    }
}

TEST(DriverUpdate, GroundUnderTheTargetPoint)
{
    for (const ControlBuild &b : kControlBuilds) {
        SCOPED_TRACE(b.name);
        ControlWorld w;
        uint32_t car = w.car(0);
        guest_set(car, CAR_CONTROL_KIND, (uint8_t)3);
        // The car's height differs from the course's 0, so the result shows which of the two the
        // target height came from.
        guest_set(car, CAR_POSITION, 2, 3.0f);
        guest_set(car, CAR_TARGET_POINT, 0, 10.0f);
        guest_set(car, CAR_TARGET_POINT, 1, -20.0f);
        guest_set(car, CAR_TARGET_GROUND, 0x12345u);
        b.update_driver(car, kControls);
        EXPECT_EQ(guest_get(car, CAR_TARGET_HEIGHT), 0.0f);
        uint32_t word = guest_get(car, CAR_TARGET_GROUND);
        EXPECT_NE(word, 0x12345u);
        EXPECT_GE((int32_t)word, 0); /* a triangle and leaf of the flat course */

        /* off the course: both queries miss */
        guest_set(car, CAR_TARGET_POINT, 0, 5000.0f);
        guest_set(car, CAR_TARGET_GROUND, 0x12345u);
        b.update_driver(car, kControls);
        // With no ground found, the target takes the car's own height.
        EXPECT_EQ(guest_get(car, CAR_TARGET_HEIGHT), 3.0f);
        // A miss keeps the old ground word but flips its sign, so a second miss in a row restores
        // the positive value. The sign alone therefore does not tell a hit from a miss.
        EXPECT_EQ((int32_t)guest_get(car, CAR_TARGET_GROUND), -0x12345);
        b.update_driver(car, kControls);
        EXPECT_EQ(guest_get(car, CAR_TARGET_GROUND), 0x12345u);
    }
}

TEST(DriverUpdate, ControllerMethodIs)
{
    ControlWorld w;
    uint32_t car = w.car(0), object = w.world.driver(0);
    struct Case {
        uint32_t slot, fn, asked;
        uint32_t off, on;
        int expect;
    };
    // The answer is 1 when the slot holds the routine asked about and the object's switches leave
    // it idle. Slot 48 is active only with OFF at 0 and ON set, so 0/1 gives 0 while 1/1 and 0/0
    // give 1. Slot 40 is active with ON set even when OFF is 1. A different routine in the slot
    // gives 0 whatever the switches say.
    const Case cases[] = {
        {48, GUEST_FN_PLAYER_SLOT_48, GUEST_FN_PLAYER_SLOT_48, 0, 1, 0},
        {48, GUEST_FN_PLAYER_SLOT_48, GUEST_FN_PLAYER_SLOT_48, 1, 1, 1},
        {48, GUEST_FN_PLAYER_SLOT_48, GUEST_FN_PLAYER_SLOT_48, 0, 0, 1},
        {48, 0x123456, GUEST_FN_PLAYER_SLOT_48, 1, 0, 0},
        {40, GUEST_FN_PLAYER_SLOT_40, GUEST_FN_PLAYER_SLOT_40, 1, 1, 0},
        {40, GUEST_FN_PLAYER_SLOT_40, GUEST_FN_PLAYER_SLOT_40, 1, 0, 1},
        {32, GUEST_FN_PLAYER_SLOT_32, GUEST_FN_PLAYER_SLOT_32, 1, 1, 1},
    };
    for (const Case &c : cases) {
        ControlWorld::set_slot(0, c.slot, c.fn);
        guest_write_u32(object + DRIVER_OBJECT_OFF, c.off);
        guest_write_u32(object + DRIVER_OBJECT_ON, c.on);
        EXPECT_EQ(sim_race_controller_method_is(car, c.slot, c.asked), c.expect) << c.slot << " " << c.off << c.on;
    }
    /* a driver object with its table at 0, and none at all */
    guest_write_u32(object + VTABLE_DRIVER, 0);
    EXPECT_EQ(sim_race_controller_method_is(car, 48, GUEST_FN_PLAYER_SLOT_48), 0);
    guest_set(car, CAR_DRIVER_OBJECT, 0);
    // With no driver object, asking about routine 0 counts as a match, unlike the object without a
    // table just above, which matches nothing it is asked about here.
    EXPECT_EQ(sim_race_controller_method_is(car, 40, 0), 1);
}

} // namespace
