/*
 * Race signals queued by the race session and carried out by the driver
 * update, and the pit-menu exchange.
 */
#include "control_test.h"

#include <gtest/gtest.h>

namespace {

// Checks both ends of the race-signal path. sim_ai_request_race_signal vets a request and leaves
// its type and value as two bytes in the port's box inside the race, and apply_race_signal turns
// such a pair into car, driver and player state. The pit-menu calls share that memory: a posted
// answer goes into a second row of boxes behind the signals, and a driver change also queues a
// hand-over signal. The tests run the two ends separately, so nothing here carries a queued signal
// over to the driver update.
uint32_t signal_box(uint32_t race, int port) { return race + RACE_SIGNALS_AT + 4u * (uint32_t)port; }
// An answer word has 1 in its low byte as the mark of a pending answer, then the first three
// arguments of the post upwards: 3, 4, 1 reads back as 0x01040301.
uint32_t answer_box(uint32_t race, int port) { return race + RACE_ANSWERS_AT + 4u * (uint32_t)port; }

// The result is -1 for a refusal, 0 when the request would change nothing and 1 when it was
// queued. Types 7 and 9 only ask, so their result is the current state and the box stays empty.
TEST(DriverSignals, RequestRaceSignal)
{
    ControlWorld w(2);
    MessageRecorder m;
    uint32_t race = w.world.race, car = w.car(1);
    // Level 2 serves two cases: asking for 2 is then no change, and type 7 has to answer 2.
    guest_set(guest_car_ai_driver(car), DRIVER_PACE_LEVEL, (uint8_t)2);
    guest_set(race, RACE_PIT_ALLOWED, 1);
    struct Case {
        const char *what;
        int32_t port, type, value;
        int32_t answer48;
        uint8_t pit_flag;
        int expect;
        bool queued;
    };
    const Case cases[] = {
        {"pace at the current level", 1, 4, 2, 0, 0, 0, false},
        {"pace level 5", 1, 4, 5, 0, 0, -1, false},
        {"pace level 4", 1, 4, 4, 0, 0, 1, true},
        {"overtake refused by message 48", 1, 5, 1, 1, 0, -1, false},
        {"overtake", 1, 5, 1, 0, 0, 1, true},
        {"pit request refused by message 48", 1, 6, 1, 1, 0, -1, false},
        {"pit request", 1, 6, 1, 0, 0, 1, true},
        {"pit request already made", 1, 6, 1, 0, CAR_FLAG_PIT_REQUEST, 0, false},
        {"pit request withdrawn", 1, 6, 0, 0, CAR_FLAG_PIT_REQUEST, 1, true},
        {"no pit request to withdraw", 1, 6, 0, 0, 0, 0, false},
        {"ask the pace level", 1, 7, 0, 0, 0, 2, false},
        {"ask the pit request", 1, 9, 0, 0, CAR_FLAG_PIT_REQUEST, 1, false},
        {"hand-over", 1, 10, 1, 0, 0, 1, true},
        {"unknown type", 1, 11, 1, 0, 0, -1, false},
        {"negative port", -1, 10, 1, 0, 0, -1, false},
        {"port at the car count", 2, 10, 1, 0, 0, -1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // 48 bytes are six signal boxes and six answer boxes of 4 bytes. Without the clearing, a
        // signal queued by one case would show up in the next one's check.
        guest_fill(race + RACE_SIGNALS_AT, 0, 48);
        guest_set(car, CAR_RACE_FLAGS, c.pit_flag);
        m.answer = c.answer48;
        EXPECT_EQ(sim_ai_request_race_signal(race, c.port, c.type, c.value), c.expect);
        EXPECT_EQ(guest_read_u8(signal_box(race, 1)), c.queued ? c.type : 0);
        if (c.queued) {
            EXPECT_EQ(guest_read_u8(signal_box(race, 1) + 1), c.value);
        }
    }
    // The same request returned 1 in the table. The pit flag is still 0 from the last case, so the
    // race's permission is what makes the difference.
    guest_set(race, RACE_PIT_ALLOWED, 0);
    m.answer = 0;
    EXPECT_EQ(sim_ai_request_race_signal(race, 1, 6, 1), -1); /* pit requests not allowed in this race */
}

TEST(DriverSignals, PortsBeyondTheMailboxesAreRefused)
{
    ControlWorld w(1);
    uint32_t race = w.world.race;
    /* a lying car count: port 6's signal would be written over port 0's
     * pit answer, port 11's beyond both mailboxes */
    guest_set(race, RACE_CAR_COUNT, 40);
    // All four ports are below the false count of 40, so a check against the car count alone would
    // let them through.
    for (int port : {6, 7, 11, 39}) {
        SCOPED_TRACE(port);
        EXPECT_EQ(sim_ai_request_race_signal(race, port, 10, 1), -1);
        EXPECT_EQ(sim_ai_request_race_signal(race, port, 7, 0), -1);
    }
    // The scan runs 8 bytes past the mailboxes to catch a write just behind them as well.
    for (uint32_t i = 0; i < RACE_MAILBOXES_END - RACE_SIGNALS_AT + 8; i++)
        EXPECT_EQ(guest_read_u8(race + RACE_SIGNALS_AT + i), 0) << i;
    // Port 5 owns the last signal box, so the limit must not cut it off.
    EXPECT_EQ(sim_ai_request_race_signal(race, 5, 10, 1), 1);
}

TEST(DriverSignals, ApplyRaceSignal)
{
    for (const ControlBuild &b : kControlBuilds) {
        SCOPED_TRACE(b.name);
        ControlWorld w;
        MessageRecorder m;
        uint32_t car = w.car(0), driver = w.driver(0);
        // Each entry carries its own level in its value, so the result shows which entry was read:
        // level 3 gives 0x3F800003 and level 1 gives the rev scale 101.
        for (uint32_t l = 0; l < 5; l++) {
            guest_write_u32(GUEST_PACE_CORNERING + 4 * l, 0x3F800000u + l);
            guest_write_u32(GUEST_PACE_BRAKING + 4 * l, 0x40000000u + l);
            guest_write_u8(GUEST_PACE_REV_SCALE + l, (uint8_t)(100 + l));
        }
        /* pace: the tables into +136, +132; +131 only with +1488 positive */
        b.apply_race_signal(car, 4, 3);
        EXPECT_EQ(guest_get(guest_car_ai_driver(car), DRIVER_PACE_LEVEL), 3);
        // Neighbouring levels differ by one unit in the last place, so the bits are compared and
        // not a rounded value.
        EXPECT_EQ(std::bit_cast<uint32_t>(guest_get(guest_car_ai_driver(car), DRIVER_PACE_CORNER_SCALE)), 0x3F800003u);
        EXPECT_EQ(std::bit_cast<uint32_t>(guest_get(guest_car_ai_driver(car), DRIVER_PACE_BRAKING_SCALE)), 0x40000003u);
        EXPECT_EQ(guest_get(guest_car_ai_driver(car), DRIVER_REV_SCALE), 0);
        guest_set(car, CAR_TANK_CAPACITY, 1.0f);
        b.apply_race_signal(car, 4, 1);
        EXPECT_EQ(guest_get(guest_car_ai_driver(car), DRIVER_REV_SCALE), 101);

        /* pit request before the first lap: no effect */
        b.apply_race_signal(car, 6, 1);
        EXPECT_EQ(guest_get(car, CAR_RACE_FLAGS), 0);
        guest_set(car, CAR_LAPS, (int16_t)1);
        m.finished = 1;
        b.apply_race_signal(car, 6, 1);
        EXPECT_EQ(guest_get(car, CAR_RACE_FLAGS), 0); /* finished */
        m.finished = 0;
        // The leftover 7 makes it visible that an accepted request resets this field.
        guest_set(car, CAR_PIT_WITHDRAWN, (uint8_t)7);
        b.apply_race_signal(car, 6, 1);
        EXPECT_EQ(guest_get(car, CAR_RACE_FLAGS), CAR_FLAG_PIT_REQUEST);
        EXPECT_EQ(guest_get(car, CAR_PIT_WITHDRAWN), 0);
        // Both flags are set beforehand to show that a withdrawal clears the request bit and
        // leaves the other one alone.
        guest_set(car, CAR_RACE_FLAGS, (uint8_t)(CAR_FLAG_PIT_REQUEST | CAR_FLAG_PIT_WITHDRAW));
        b.apply_race_signal(car, 6, 0);
        EXPECT_EQ(guest_get(car, CAR_RACE_FLAGS), CAR_FLAG_PIT_WITHDRAW);
        EXPECT_EQ(guest_get(car, CAR_PIT_WITHDRAWN), 1);

        /* hand-over to the computer driver: gear limit off, braking flag
         * cleared; the player object's slot 152 only outside a port image */
        ControlWorld::set_slot(9, SLOT_HAND_OVER, 0x500000);
        guest_write_i32(CONTROL_PLAYER + PLAYER_MODE, 3);
        guest_set(driver, DRIVER_GEAR_LIMIT, (uint8_t)3);
        guest_set(driver, DRIVER_BRAKING_SEGMENT, (uint8_t)1);
        guest_runtime()->native_race = 0;
        b.apply_race_signal(car, 10, 1);
        EXPECT_EQ(guest_get(car, CAR_CONTROL_KIND), 1);
        EXPECT_EQ(guest_read_u8(car + 84), 255);
        EXPECT_EQ(guest_read_u8(car + 85), 0);
        EXPECT_EQ(guest_read_u32(CONTROL_PLAYER + PLAYER_VUVID_DRIVES), 1u);
        EXPECT_EQ(guest_read_u32(CONTROL_PLAYER + PLAYER_VUVID_SHOWN), 3u);
        ASSERT_EQ(w.calls_of(0x500000).size(), 1u);
        EXPECT_EQ(w.calls_of(0x500000)[0].self, CONTROL_PLAYER);
        EXPECT_EQ(w.calls_of(0x500000)[0].a0, 0u);
        // The hand-over has just changed the limit to 255, so it needs a fresh 3 before the way
        // back can be seen to leave it alone.
        guest_set(driver, DRIVER_GEAR_LIMIT, (uint8_t)3);
        guest_runtime()->native_race = 1;
        b.apply_race_signal(car, 10, 0); /* back to the player: the limits stay */
        EXPECT_EQ(guest_get(car, CAR_CONTROL_KIND), 0);
        EXPECT_EQ(guest_get(driver, DRIVER_GEAR_LIMIT), 3);
        EXPECT_EQ(guest_read_u32(CONTROL_PLAYER + PLAYER_VUVID_SHOWN), 2u);
        EXPECT_EQ(w.calls_of(0x500000).size(), 1u);

        /* overtake order off on a side line: back to the normal line by blending */
        DriverWorld::set_plain_alternatives();
        w.add_line(6, straight_line({0, 100, 200}));
        w.add_line(1, straight_line({0, 100, 200}));
        guest_set(driver, DRIVER_LINE_KIND, (uint8_t)1);
        guest_set(driver, DRIVER_OVERTAKE_ORDER, (uint8_t)1);
        b.apply_race_signal(car, 5, 0);
        EXPECT_EQ(guest_get(driver, DRIVER_OVERTAKE_ORDER), 0);
        EXPECT_EQ(guest_get(driver, DRIVER_LINE_KIND), 6);
        EXPECT_EQ(guest_get(driver, DRIVER_PREVIOUS_KIND), 1);
    }
}

// Bit 0 of the flags must be set for a request to be taken. In these cases 0x04 then adds 6, 0x08
// adds 8, and a control kind other than 1 adds 16: 0x0D gives 1 + 6 + 8 = 15 under kind 1 and 31
// under kind 0.
TEST(DriverSignals, PitMenu)
{
    ControlWorld w(2);
    uint32_t race = w.world.race, car = w.car(1);
    struct Case {
        uint8_t kind;
        uint16_t flags;
        int expect;
    };
    const Case cases[] = {
        {0, 0x00, 0}, {0, 0x01, 1}, {0, 0x05, 7}, {0, 0x09, 9}, {0, 0x0D, 15},
        {2, 0x0D, 31}, {0, 0x0C, 0}, {3, 0x05, 23},
    };
    for (const Case &c : cases) {
        // The table's kind is not the car's: 0 stands for control kind 1, 2 for control kind 0,
        // and 3 is stored as it is.
        guest_set(car, CAR_CONTROL_KIND, (uint8_t)(c.kind == 0 ? 1 : c.kind == 2 ? 0 : c.kind));
        guest_set(car, CAR_PIT_FLAGS, c.flags);
        EXPECT_EQ(sim_ai_take_pit_menu_request(car), c.expect) << c.flags;
        // Taking a request clears bit 0 and sets 0x10, so 0x0D becomes 0x1C. With nothing to take
        // the flags stay untouched.
        EXPECT_EQ(guest_get(car, CAR_PIT_FLAGS), c.expect ? (c.flags & ~1u) | 0x10u : c.flags);
    }

    /* answers: a time-out answer (254) never replaces a pending one */
    guest_set(car, CAR_CONTROL_KIND, (uint8_t)0);
    guest_set(car, CAR_PIT_CHOICE_TIMER, (int16_t)50);
    sim_ai_post_pit_answer(car, 3, 4, 1, 0);
    EXPECT_EQ(guest_get(car, CAR_PIT_CHOICE_TIMER), 0);
    EXPECT_EQ(guest_read_u32(answer_box(race, 1)), 0x01040301u);
    sim_ai_post_pit_answer(car, 254, 254, 254, 0);
    EXPECT_EQ(guest_read_u32(answer_box(race, 1)), 0x01040301u);
    // Unlike the time-out answer before it, an ordinary answer does overwrite the pending one.
    sim_ai_post_pit_answer(car, 255, 2, 0, 0);
    EXPECT_EQ(guest_read_u32(answer_box(race, 1)), 0x0002FF01u);
    // Once the box is empty the time-out answer is accepted, which shows that the pending mark
    // held it back.
    guest_write_u32(answer_box(race, 1), 0);
    sim_ai_post_pit_answer(car, 254, 254, 254, 0);
    EXPECT_EQ(guest_read_u32(answer_box(race, 1)), 0xFEFEFE01u);
    EXPECT_EQ(guest_read_u8(signal_box(race, 1)), 0);
    /* a driver change queues the hand-over */
    sim_ai_post_pit_answer(car, 255, 255, 0, 1);
    EXPECT_EQ(guest_read_u8(signal_box(race, 1)), SIGNAL_HAND_OVER);
    EXPECT_EQ(guest_read_u8(signal_box(race, 1) + 1), 1);

    /* closing the menu and its time-out */
    EXPECT_EQ(sim_ai_pit_menu_done(car), 1);
    // Without the box flag the menu counted as done at once. With it the timer decides: 2 is still
    // open, 1 is done.
    guest_set(car, CAR_RACE_FLAGS, (uint8_t)CAR_FLAG_PIT_BOX);
    guest_set(car, CAR_PIT_CHOICE_TIMER, (int16_t)2);
    EXPECT_EQ(sim_ai_pit_menu_done(car), 0);
    guest_set(car, CAR_PIT_CHOICE_TIMER, (int16_t)1);
    EXPECT_EQ(sim_ai_pit_menu_done(car), 1);
    sim_ai_stop_pit_menu_timeout(car);
    EXPECT_EQ(guest_get(car, CAR_PIT_CHOICE_TIMER), 0);
    // The call is not idempotent: a second one moves the timer from 0 to -1.
    sim_ai_stop_pit_menu_timeout(car);
    EXPECT_EQ(guest_get(car, CAR_PIT_CHOICE_TIMER), -1);
}

} // namespace
