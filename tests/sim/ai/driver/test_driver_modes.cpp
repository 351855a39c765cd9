/*
 * The line a driver follows and the AI mode changes, in both builds.
 */
#include "driver_test.h"

#include <gtest/gtest.h>

namespace {

// Fixture with a choice of line kinds made to resolve in different ways. Kinds 1, 2, 6 and 7 have
// a line. Row 3 names 8 first, which has none, so kind 2 stands in. Row 0 begins with -1, which
// ends the search before its 6 is reached. Kind 5 has no line of its own.
struct ModeWorld : DriverWorld {
    ModeWorld() : DriverWorld(600.0f)
    {
        set_plain_alternatives();
        set_alternatives(3, {8, 2, 1});
        set_alternatives(0, {-1, 6});
        for (int k : {1, 2, 6, 7})
            add_line(k, straight_line({0, 100, 200, 300}));
        // 150 lies between the points at 100 and 200, so a successful search for the segment gives
        // a number other than the 0 that on_line stores.
        guest_set(car(0), CAR_DISTANCE, 150.0f);
    }
    uint32_t d() const { return driver(0); }
    // Puts the driver in a known state before a change of line. The offset of 2.5 and segment 0
    // act as markers: a refused change must leave both, an immediate one clears the offset, and a
    // gradual one keeps it.
    void on_line(uint8_t kind, uint8_t previous, float blend)
    {
        guest_set(d(), DRIVER_LINE_KIND, kind);
        guest_set(d(), DRIVER_PREVIOUS_KIND, previous);
        guest_set(d(), DRIVER_BLEND, blend);
        guest_set(d(), DRIVER_LATERAL_OFFSET, 2.5f);
        guest_set(d(), DRIVER_SEGMENT, (uint8_t)0);
    }
};

TEST(DriverModes, SelectLine)
{
    HostRoundToZero rz;
    struct Case {
        const char *what;
        uint32_t kind;
        int immediate;
        int result;
        uint8_t line, previous;
        float blend, offset;
    } cases[] = {
        /* on line 1, blending out 6 with 0.25 left */
        {"at once", 2, 1, 1, 2, 2, 0.0f, 0.0f},
        {"gradually to a third line", 2, 0, 1, 2, 1, 1.0f, 2.5f},
        {"gradually back to the line being left", 6, 0, 1, 6, 1, 0.75f, 2.5f},
        {"kind 200 acts as 6", 200, 0, 1, 6, 1, 1.0f, 2.5f},
        {"an alternative stands in", 3, 1, 1, 2, 2, 0.0f, 0.0f},
        {"a row naming no existing line", 5, 1, 0, 1, 6, 0.25f, 2.5f},
        {"a row starting with -1", 0, 1, 0, 1, 6, 0.25f, 2.5f},
    };
    for (const DriverBuild &b : kDriverBuilds)
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << b.name << ": " << c.what);
            ModeWorld w;
            w.on_line(1, 6, 0.25f);
            EXPECT_EQ(b.select_line(w.d(), c.kind, c.immediate), c.result);
            EXPECT_EQ(guest_get(w.d(), DRIVER_LINE_KIND), c.line);
            EXPECT_EQ(guest_get(w.d(), DRIVER_PREVIOUS_KIND), c.previous);
            EXPECT_EQ(guest_get(w.d(), DRIVER_BLEND), c.blend);
            EXPECT_EQ(guest_get(w.d(), DRIVER_LATERAL_OFFSET), c.offset);
            EXPECT_EQ(guest_get(w.d(), DRIVER_SEGMENT), c.result ? 2 : 0); /* located on the new line */
        }
    /* the requested kind, not the one standing in, is compared with the line left */
    for (const DriverBuild &b : kDriverBuilds) {
        ModeWorld w;
        w.on_line(1, 2, 0.25f);
        EXPECT_EQ(b.select_line(w.d(), 3, 0), 1);
        EXPECT_EQ(guest_get(w.d(), DRIVER_BLEND), 1.0f) << b.name;
    }
}

TEST(DriverModes, SetMode)
{
    struct Case {
        const char *what;
        uint8_t control, mode_before, line, keep;
        int mode, result;
        uint8_t mode_after, timer, line_after;
    } cases[] = {
        {"control kind 4 refuses", 4, 0, 7, 0, 5, 0, 0, 0, 7},
        {"autopilot starts the timer", 0, 0, 1, 0, 5, 1, 5, 120, 1},
        {"mode 5 on mode 4 starts no timer", 2, 4, 1, 0, 5, 1, 5, 0, 1},
        {"mode 6 starts the timer", 2, 4, 1, 0, 6, 1, 6, 120, 1},
        {"off the special line", 2, 0, 7, 0, 1, 1, 1, 0, 6},
        {"the race keeps the special line", 2, 0, 7, 1, 1, 1, 1, 0, 7},
        {"mode 7 stays on it", 2, 0, 7, 0, 7, 1, 7, 0, 7},
    };
    for (const DriverBuild &b : kDriverBuilds)
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << b.name << ": " << c.what);
            ModeWorld w;
            // Line and previous kind are equal and the blend is 0, so no change of line is under
            // way when the mode is set.
            w.on_line(c.line, c.line, 0);
            guest_set(w.car(0), CAR_CONTROL_KIND, c.control);
            guest_set(w.car(0), CAR_AI_MODE, c.mode_before);
            guest_set(w.world.race, RACE_KEEPS_SPECIAL_LINE, c.keep);
            EXPECT_EQ(b.set_mode(w.car(0), c.mode), c.result);
            EXPECT_EQ(guest_get(w.car(0), CAR_AI_MODE), c.mode_after);
            EXPECT_EQ(guest_get(w.d(), DRIVER_MODE_TIMER), c.timer);
            EXPECT_EQ(guest_get(w.d(), DRIVER_LINE_KIND), c.line_after);
        }
}

TEST(DriverModes, ModeForEvent)
{
    struct Case {
        const char *what;
        int kind;
        // first_event holds the value of CAR_FINISHED before the call, so 0 marks the first event
        // and 1 a later one.
        uint8_t control, mode_before, first_event, flags, race_type;
        uint8_t mode_after, timer;
    } cases[] = {
        {"kind 1: slow down and stop", 1, 2, 0, 1, 0, 0, 6, 120},
        {"kind 2: stop at once, no timer", 2, 2, 0, 1, 0, 0, 7, 0},
        {"kind 3: autopilot", 3, 2, 0, 1, 0, 0, 5, 120},
        {"kind 3 on mode 4 starts no timer", 3, 2, 4, 1, 0, 0, 5, 0},
        {"kind 4 in the pit box acts as 2", 4, 2, 0, 1, 0x10, 0, 7, 0},
        {"kind 4 elsewhere acts as 0: back on the line", 4, 2, 0, 1, 0, 0, 1, 0},
        {"kind 4, flag clear, race type 1: mode 6", 4, 2, 0, 1, 0, 1, 6, 120},
        {"kind 0 in race type 1 acts as 1", 0, 2, 0, 1, 0, 1, 6, 120},
        {"the first event leaves mode 3 alone", 1, 2, 3, 0, 0, 0, 3, 0},
        {"a later event applies", 1, 2, 3, 1, 0, 0, 6, 120},
        {"the first event applies to mode 0", 1, 2, 0, 0, 0, 0, 6, 120},
        {"control kind 4 keeps its mode", 1, 4, 0, 1, 0, 0, 0, 0},
        {"control kind 4, kind 2", 2, 4, 0, 1, 0, 0, 0, 0},
        {"control kind 4, kind 0: refused", 0, 4, 3, 1, 0, 0, 3, 0},
        {"any other kind: back on the line", 9, 0, 5, 1, 0, 0, 1, 0},
    };
    for (const DriverBuild &b : kDriverBuilds)
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << b.name << ": " << c.what);
            ModeWorld w;
            w.on_line(1, 1, 0);
            guest_set(w.car(0), CAR_CONTROL_KIND, c.control);
            guest_set(w.car(0), CAR_AI_MODE, c.mode_before);
            guest_set(w.car(0), CAR_FINISHED, c.first_event);
            guest_set(w.car(0), CAR_RACE_FLAGS, c.flags);
            guest_set(w.world.race, RACE_TYPE, c.race_type);
            b.set_mode_for_event(w.car(0), c.kind);
            EXPECT_EQ(guest_get(w.car(0), CAR_AI_MODE), c.mode_after);
            EXPECT_EQ(guest_get(w.d(), DRIVER_MODE_TIMER), c.timer);
            // The flag is set after every event, also where the mode was left alone or refused.
            // The next event then counts as a later one and is no longer held off by mode 3.
            EXPECT_EQ(guest_get(w.car(0), CAR_FINISHED), 1);
        }
    /* a human car gets the class tuning of its class on every applied event */
    for (const DriverBuild &b : kDriverBuilds) {
        ModeWorld w;
        guest_set(guest_car_spec(w.car(0)), SPEC_DRIVE_CLASS, (uint8_t)2);
        guest_set(w.world.race, RACE_CLASS_PACE_PERCENT, 2, 50);
        guest_set(w.d(), DRIVER_PACE, 1.0f);
        guest_set(w.car(0), CAR_FINISHED, (uint8_t)1);
        b.set_mode_for_event(w.car(0), 2);
        // The second call shows that the tuning is multiplied in again and not set once: at 50
        // percent the pace goes 1.0, 0.5, 0.25.
        b.set_mode_for_event(w.car(0), 2);
        EXPECT_NEAR(guest_get(w.d(), DRIVER_PACE), 0.25, 1e-6) << b.name;
    }
}

} // namespace
