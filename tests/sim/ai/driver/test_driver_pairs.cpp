/*
 * Where two cars stand relative to each other and what a driver notes of
 * its neighbours, in both builds.
 */
#include "driver_test.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

/* Car i at (x, v, height) with heading h, no pitch or roll, size 2 m to the
 * front, 2 m to the rear, 1.8 m wide and 1.3 m high. */
void place(const DriverWorld &w, int i, double x, double v, double height, double h)
{
    // The body sizes are written to the car's spec, the position and axes to the car itself.
    uint32_t car = w.car(i), spec = guest_car_spec(car);
    guest_set(car, CAR_POSITION, 0, (float)x);
    guest_set(car, CAR_POSITION, 1, (float)v);
    guest_set(car, CAR_POSITION, 2, (float)height);
    // Axis 0 points forward and axis 1 to the positive side. With h = 0 forward is +v and the
    // positive side is +x, which is why the tests below can give offsets directly as coordinates.
    guest_set(car, CAR_BODY_AXIS_0, 0, (float)-std::sin(h));
    guest_set(car, CAR_BODY_AXIS_0, 1, (float)std::cos(h));
    guest_set(car, CAR_BODY_AXIS_0, 2, 0.0f);
    guest_set(car, CAR_BODY_AXIS_1, 0, (float)std::cos(h));
    guest_set(car, CAR_BODY_AXIS_1, 1, (float)std::sin(h));
    guest_set(car, CAR_BODY_AXIS_1, 2, 0.0f);
    // With both cars built like this, the front extent of one and the rear extent of the other add
    // up to the 4 m that the tests below subtract from centre distances.
    guest_set(spec, SPEC_FRONT_EXTENT, 2.0f);
    guest_set(spec, SPEC_REAR_EXTENT, 2.0f);
    guest_set(spec, SPEC_BODY_WIDTH, 1.8f);
    guest_set(spec, SPEC_BODY_HEIGHT, 1.3f);
}

// Checks the four offsets against a plain rotation in double precision. In the first case car a
// has heading 0, so b at (3, 10) must come out 10 forward and 3 to the side. The cases also cover
// headings in all directions, two cars almost on one spot and two cars exactly on one spot.
TEST(DriverPairs, OffsetsAgainstARotation)
{
    HostRoundToZero rz;
    struct Case {
        double ax, av, ah, bx, bv, bh;
    } cases[] = {
        {0, 0, 0.0, 3, 10, 0.4}, {100, -50, 1.0, 80, -40, -2.0}, {-7, 3, 3.1, -7, 3.5, 3.1},
        {500, 500, -2.5, 430, 470, 0.9}, {0, 0, 0.0, 0, 0, 0.0},
    };
    for (const DriverBuild &b : kDriverBuilds)
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << b.name << " " << c.bx << " " << c.bv);
            DriverWorld w(1000.0f, 2);
            // The heights differ by 0.5 m, which must enter the distance as 0.25 under the root
            // but leave the forward and side offsets untouched.
            place(w, 0, c.ax, c.av, 0.5, c.ah);
            place(w, 1, c.bx, c.bv, 1.0, c.bh);
            CarPairOffsets o{};
            ASSERT_EQ(b.pair_geometry(&o, w.car(0), w.car(1)), 1);
            double dx = c.bx - c.ax, dv = c.bv - c.av;
            /* b in a's frame, a in b's: the offsets along each car's own axes */
            EXPECT_NEAR(o.forward_ab, -std::sin(c.ah) * dx + std::cos(c.ah) * dv, 1e-4);
            EXPECT_NEAR(o.side_ab, std::cos(c.ah) * dx + std::sin(c.ah) * dv, 1e-4);
            // Seen from b the offset is (-dx, -dv), so both terms have the opposite sign to those
            // for a, and b's own heading is used.
            EXPECT_NEAR(o.forward_ba, std::sin(c.bh) * dx - std::cos(c.bh) * dv, 1e-4);
            EXPECT_NEAR(o.side_ba, -std::cos(c.bh) * dx - std::sin(c.bh) * dv, 1e-4);
            EXPECT_NEAR(o.distance, std::sqrt(dx * dx + dv * dv + 0.25), 1e-4);
        }
}

// A pair is refused for its distance, its height difference, or the state of either car. The pit
// box flag 0x10 refuses a pair only when the two cars differ in it; two cars that are both in the
// box still count.
TEST(DriverPairs, PairsThatDoNotCount)
{
    HostRoundToZero rz;
    struct Case {
        const char *what;
        // The height limit stands apart from the 100 m limit: at 10 m ahead and 6.4 m up the cars
        // are about 11.9 m apart, yet the pair is refused.
        double bx, height;
        uint8_t no_part, line_kind, pit_a, pit_b;
        int expect;
    } cases[] = {
        {"near", 10, 0, 0, 6, 0, 0, 1},
        {"both in the pit box", 10, 0, 0, 6, 0x10, 0x10, 1},
        {"one in the pit box", 10, 0, 0, 6, 0x10, 0, 0},
        {"taking no part", 10, 0, 1, 6, 0, 0, 0},
        {"on the pit lane", 10, 0, 0, 4, 0, 0, 0},
        {"100 m apart still counts", 100, 0, 0, 6, 0, 0, 1},
        {"beyond 100 m", 100.01, 0, 0, 6, 0, 0, 0},
        {"6.3 m above", 10, 6.3, 0, 6, 0, 0, 1},
        {"6.4 m above", 10, 6.4, 0, 6, 0, 0, 0},
        {"6.4 m below", 10, -6.4, 0, 6, 0, 0, 0},
    };
    for (const DriverBuild &b : kDriverBuilds)
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << b.name << ": " << c.what);
            DriverWorld w(1000.0f, 2);
            place(w, 0, 0, 0, 0, 0);
            place(w, 1, c.bx, 0, c.height, 0);
            // These two states are set on car 1, the second argument, while the pit flags are set
            // on both cars.
            guest_set(w.car(1), CAR_TAKES_NO_PART, c.no_part);
            guest_set(w.driver(1), DRIVER_LINE_KIND, c.line_kind);
            guest_set(w.car(0), CAR_RACE_FLAGS, c.pit_a);
            guest_set(w.car(1), CAR_RACE_FLAGS, c.pit_b);
            CarPairOffsets o{};
            EXPECT_EQ(b.pair_geometry(&o, w.car(0), w.car(1)), c.expect);
        }
}

// The flags tell where the neighbour is, and the values 1 and 2 grade how much it matters. The gap
// along the course is the forward offset less the clearance, so 14 m ahead leaves 10 m. Only a car
// level with this one takes away room on its side: 3.0 m to the side less the mean width of 1.8 m
// leaves 1.2 m.
TEST(DriverPairs, NeighbourFlagsAndRoom)
{
    HostRoundToZero rz;
    /* clearances 4 m front and rear, mean width 1.8 m */
    struct Case {
        const char *what;
        // c is the forward offset and d the side offset, negative to the left.
        float dist, c, d;
        // From first to last: ahead in line, ahead negative, ahead positive, level negative, level
        // positive, behind negative, behind positive, behind in line. A neighbour slightly off the
        // line can raise two of them, as with 1 m to the right and a 0.5 m gap, which raises both
        // the first and the third to 2.
        int8_t flags[8];
        // 1000 stands for no limit on that side.
        float room_negative, room_positive;
    } cases[] = {
        {"beyond 20 m", 20.5f, 20.5f, 0, {0, 0, 0, 0, 0, 0, 0, 0}, 1000, 1000},
        {"beyond the width plus 3 m", 6, 1, -4.9f, {0, 0, 0, 0, 0, 0, 0, 0}, 1000, 1000},
        {"in line ahead, close", 7, 7, 0, {2, 0, 0, 0, 0, 0, 0, 0}, 1000, 1000},
        {"in line ahead, slightly left, 6 m gap", 10, 10, -1.0f, {2, 1, 0, 0, 0, 0, 0, 0}, 1000, 1000},
        {"in line ahead, slightly right, 0.5 m gap", 5, 4.5f, 1.0f, {2, 0, 2, 0, 0, 0, 0, 0}, 1000, 1000},
        {"ahead on the positive side, 10 m gap", 15, 14, 2.0f, {0, 0, 1, 0, 0, 0, 0, 0}, 1000, 1000},
        {"ahead on the negative side, 20 m gap: no flag", 19, 24, -2.0f, {0, 0, 0, 0, 0, 0, 0, 0}, 1000, 1000},
        {"behind in line", 8, -8, 0.5f, {0, 0, 0, 0, 0, 0, 1, 2}, 1000, 1000},
        {"behind on the negative side", 8, -8, -2.0f, {0, 0, 0, 0, 0, 2, 0, 0}, 1000, 1000},
        {"level on the negative side", 3, 0, -3.0f, {0, 0, 0, 2, 0, 0, 0, 0}, 1.2f, 1000},
        {"level, a little ahead, positive", 3, 2.5f, 2.0f, {0, 0, 1, 0, 2, 0, 0, 0}, 1000, 0.2f},
        {"level, a little behind, positive", 3, -2.5f, 2.0f, {0, 0, 0, 0, 2, 0, 1, 0}, 1000, 0.2f},
        {"level just inside 0.9 of the clearance", 4, 3.59f, 2.0f, {0, 0, 1, 0, 2, 0, 0, 0}, 1000, 0.2f},
    };
    for (const DriverBuild &b : kDriverBuilds)
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << b.name << ": " << c.what);
            DriverWorld w(1000.0f);
            uint32_t d = w.driver(0);
            // The function merges into what is already stored, so flags and rooms have to be reset
            // first or one case would carry over into the next.
            guest_fill(d + DRIVER_NEIGHBOUR_FLAGS, 0, 8);
            guest_set(d, DRIVER_ROOM_NEGATIVE, 1000.0f);
            guest_set(d, DRIVER_ROOM_POSITIVE, 1000.0f);
            b.note_neighbour(d, c.dist, c.c, c.d, 4.0f, 4.0f, 1.8f);
            for (uint32_t i = 0; i < 8; i++)
                EXPECT_EQ(guest_read_i8(d + DRIVER_NEIGHBOUR_FLAGS + i), c.flags[i]) << "flag +" << 72 + i;
            // A car counts as level up to 0.9 of the clearance, here 0.9 * 4 = 3.6 m, so the case
            // at 3.59 m still takes away room.
            EXPECT_NEAR(guest_get(d, DRIVER_ROOM_NEGATIVE), c.room_negative, 1e-5);
            EXPECT_NEAR(guest_get(d, DRIVER_ROOM_POSITIVE), c.room_positive, 1e-5);
        }
    /* flags are only ever raised, room only lowered */
    DriverWorld w(1000.0f);
    uint32_t d = w.driver(0);
    // Both stored values are stricter than what the calls below would bring: the car 10 m ahead
    // would give flag 1 against the stored 2, and the level car 1.2 m of room against the stored
    // 0.5.
    guest_set(d, DRIVER_ROOM_NEGATIVE, 0.5f);
    guest_write_i8(d + DRIVER_NEIGHBOUR_FLAGS + NEIGHBOUR_AHEAD_POSITIVE, 2);
    sim_ai_note_neighbour(d, 15, 14, 2.0f, 4.0f, 4.0f, 1.8f);
    sim_ai_note_neighbour(d, 3, 0, -3.0f, 4.0f, 4.0f, 1.8f);
    EXPECT_EQ(guest_read_i8(d + DRIVER_NEIGHBOUR_FLAGS + NEIGHBOUR_AHEAD_POSITIVE), 2);
    EXPECT_EQ(guest_get(d, DRIVER_ROOM_NEGATIVE), 0.5f);
}

// The high digit of the code counts side bands from 1 at the far negative side to 7 at the far
// positive side, the low digit forward bands from 1 far behind to 6 far ahead. No band has the
// number 0, so code 0 is free to mean that the cars are more than 50 m apart.
TEST(DriverPairs, SectorCodes)
{
    HostRoundToZero rz;
    struct Case {
        // With a width of 1.8 m the middle side band reaches at least 0.9 m to each side, and the
        // outermost bands begin just past 7.2 m, four widths. Values on both sides of an edge pin
        // down which band the edge belongs to.
        float dist, c, d;
        uint8_t code;
    } cases[] = {
        {50.5f, 1, 0, 0},       {10, 1, 0, 0x44},    {10, 16.5f, 0, 0x46}, {10, 16, 0, 0x45},
        {10, 0, 0, 0x43},       {10, -4, 0, 0x43},   {10, -16, 0, 0x42},   {10, -16.5f, 0, 0x41},
        {10, 1, -7.3f, 0x14},   {10, 1, -7.2f, 0x24}, {10, 1, -1.8f, 0x34}, {10, 1, -0.9f, 0x44},
        {10, 1, 0.9f, 0x44},    {10, 1, 1.8f, 0x54}, {10, 1, 7.2f, 0x64},  {10, 1, 7.3f, 0x74},
        {50, -40, -40, 0x11},   {50, 40, 40, 0x76},
    };
    for (const DriverBuild &b : kDriverBuilds)
        for (const Case &c : cases)
            EXPECT_EQ(b.pair_sector_code(c.dist, c.c, c.d, 4.0f, 4.0f, 1.8f), c.code)
                << b.name << " " << c.c << " " << c.d;
}

// The gap is the difference of the course distances less 4 m of car length: 130 - 100 - 4 = 26. A
// car just past the finish line is moved on by a lap, so 15 + 1000 - 990 - 4 = 21. The other way
// round is not corrected, so a car at 990 seen from 15 is 971 m ahead.
TEST(DriverPairs, GapAheadAlongTheCourse)
{
    HostRoundToZero rz;
    struct Case {
        const char *what;
        // The side offset counts only at close range. With a 6 m gap, 1.81 m to the side is beyond
        // the mean width of 1.8 m and refused, while with a 20 m gap even 30 m is accepted.
        float pa, pb, side;
        int result;
        float gap;
    } cases[] = {
        {"ahead", 100, 130, 0, 1, 26},
        {"touching: no gap", 100, 104, 0, 0, 0},
        {"behind", 130, 100, 0, 0, 0},
        {"just past the finish line", 990, 15, 0, 1, 21},
        {"the other in the last quarter is not brought back a lap", 15, 990, 0, 1, 971},
        {"close and off to the side", 100, 110, 1.81f, 0, 0},
        {"close, within the mean width", 100, 110, -1.8f, 1, 6},
        {"20 m on: any side", 100, 124, 30, 1, 20},
    };
    for (const DriverBuild &b : kDriverBuilds)
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << b.name << ": " << c.what);
            DriverWorld w(1000.0f, 2);
            place(w, 0, 0, 0, 0, 0);
            place(w, 1, 0, 0, 0, 0);
            guest_set(w.car(0), CAR_DISTANCE, c.pa);
            guest_set(w.car(1), CAR_DISTANCE, c.pb);
            // The closing speed is the own speed less that of the car ahead, 50 - 45 = 5.
            guest_set(w.car(0), CAR_COURSE_SPEED, 50.0f);
            guest_set(w.car(1), CAR_COURSE_SPEED, 45.0f);
            // Both outputs start at -1 so that a refusal is seen to write 0 into them and not
            // leave them as they were.
            float gap = -1, speed = -1;
            EXPECT_EQ(b.gap_ahead(w.car(0), w.car(1), c.side, &gap, &speed), c.result);
            EXPECT_NEAR(gap, c.gap, 1e-4);
            EXPECT_EQ(speed, c.result ? 5.0f : 0.0f);
        }
}

// One call may change three things: which car is the nearest ahead, which one is followed, and the
// urge. The nearest is chosen by the time to reach it and not by the gap alone. A car is taken as
// followed within 5 m while closing, but dropped only beyond 6 m, so the choice does not flicker
// around one limit.
TEST(DriverPairs, CarAheadFollowedCarAndUrge)
{
    HostRoundToZero rz;
    struct Case {
        const char *what;
        float gap, speed;
        // A stored gap of 1000 with a closing speed of -1000 means that no car is known yet. In
        // the case where the old car stays, it is reached in 10 / 2 = 5 s and the new one in 30 /
        // 2 = 15 s.
        float old_gap, old_speed;
        int8_t followed;
        uint8_t nearest;
        int8_t followed_after;
        // Values are compared exactly. 0.049999997 and 0.099999994 are the floats just below 0.05
        // and 0.1, so writing the round decimals here would make the comparison fail.
        float urge;
    } cases[] = {
        {"first car ahead", 30, 2, 1000, -1000, -1, 1, -1, 0},
        {"closing fast", 30, 6, 1000, -1000, -1, 1, -1, 1.0f},
        {"reaching it within 5 s", 10, 2.5f, 1000, -1000, -1, 1, -1, 0.5f},
        {"within 5 m and closing: take over", 4, 1, 1000, -1000, -1, 1, 1, 1.0f},
        {"the followed car stays within 6 m", 5.5f, -1, 1000, -1000, 1, 1, 1, 0},
        {"the followed car is dropped beyond 6 m", 6.5f, 1, 1000, -1000, 1, 1, -1, 0},
        {"touching and not closing", 0.4f, 0, 1000, -1000, 1, 1, 1, 0.049999997f},
        {"near and not closing", 3, 0, 1000, -1000, 1, 1, 1, 0.099999994f},
        {"a nearer one by time stays", 30, 2, 10, 2, -1, 255, -1, 0},
        {"a car not closing against one opening", 30, -1, 40, -2, -1, 1, -1, 0},
    };
    for (const DriverBuild &b : kDriverBuilds)
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << b.name << ": " << c.what);
            DriverWorld w(1000.0f, 2);
            uint32_t d = w.driver(0);
            guest_set(d, DRIVER_GAP_AHEAD, c.old_gap);
            guest_set(d, DRIVER_CLOSING_SPEED, c.old_speed);
            guest_set(d, DRIVER_NEAREST_AHEAD, (uint8_t)255);
            guest_set(d, DRIVER_FOLLOWED, c.followed);
            guest_set(d, DRIVER_URGE, 0.0f);
            b.note_car_ahead(w.car(0), w.car(1), c.gap, c.speed);
            EXPECT_EQ(guest_get(d, DRIVER_NEAREST_AHEAD), c.nearest);
            // Gap and speed belong to the nearest car, so they are checked where the new car has
            // taken that place.
            if (c.nearest == 1) {
                EXPECT_EQ(guest_get(d, DRIVER_GAP_AHEAD), c.gap);
                EXPECT_EQ(guest_get(d, DRIVER_CLOSING_SPEED), c.speed);
            }
            EXPECT_EQ(guest_get(d, DRIVER_FOLLOWED), c.followed_after);
            EXPECT_EQ(guest_get(d, DRIVER_URGE), c.urge);
        }
}

// The wake reaches as far as the leading car travels in 1.5 s, and the share falls evenly from 1
// at the car to 0 at that distance. At 40 m/s it is 60 m long, so 30 m behind gives 0.5. Up to 100
// km/h there is no wake at all.
TEST(DriverPairs, WakeShare)
{
    HostRoundToZero rz;
    const float kFast = 40.0f; /* r = 60 m */
    struct Case {
        const char *what;
        // c and d are the follower's offsets in the frame of the leading car, so a negative c is
        // behind it. At 27.8 m/s the wake is 41.7 m long and 4.17 m behind leaves 0.9.
        float speed, c, d;
        double share;
    } cases[] = {
        {"at the tail", kFast, -0.001f, 0, 1.0},
        {"half way", kFast, -30, 0.5f, 0.5},
        {"1.5 s behind", kFast, -60, 0, 0},
        {"off to the side", kFast, -10, 1.8f, 0},
        {"ahead", kFast, 5, 0, 0},
        {"at 100 km/h", 27.777775f, -5, 0, 0},
        {"just above", 27.8f, -4.17f, 0, 0.9},
        {"NaN speed", NAN, -5, 0, 0},
    };
    for (const DriverBuild &b : kDriverBuilds)
        for (const Case &c : cases) {
            DriverWorld w(1000.0f);
            place(w, 0, 0, 0, 0, 0);
            // The speed is read from the car that makes the wake; its share is handed back and
            // nothing is added to a sum here.
            guest_set(w.car(0), CAR_FORWARD_SPEED, c.speed);
            EXPECT_NEAR(b.wake_share(w.car(0), c.c, c.d), c.share, 1e-4) << b.name << ": " << c.what;
        }
}

/* The frame's pass over the pairs: what a driver knows of the cars around
 * it afterwards. */
TEST(DriverPairs, PairPass)
{
    HostRoundToZero rz;
    auto share = [](const DriverWorld &w, int i, int j) {
        // The tables have six places per car whatever the car count. Row i, column j holds what
        // car i gets from or knows about car j, so (1, 0) and (0, 1) are different entries.
        return guest_get(w.world.race, RACE_PAIR_SHARES, 6u * (uint32_t)i + (uint32_t)j);
    };
    auto code = [](const DriverWorld &w, int i, int j) {
        return guest_get(w.world.race, RACE_PAIR_CODES, 6u * (uint32_t)i + (uint32_t)j);
    };
    for (int nf = 0; nf < 2; nf++) {
        // The pass works on a whole race and is called directly here in its two variants, not
        // through the table of builds.
        auto update_pairs = nf ? sim_ai_update_pairs_nf : sim_ai_update_pairs;
        SCOPED_TRACE(nf ? "native-float" : "exact");
        {
            /* one car: no pair work, every field reset */
            DriverWorld w(1000.0f, 1);
            place(w, 0, 0, 0, 0, 0);
            uint32_t d = w.driver(0);
            // Every field is first given a value that differs from its reset value, since
            // otherwise a field the pass forgot would go unnoticed.
            for (uint32_t k = 0; k < 8; k++)
                guest_write_u8(d + DRIVER_NEIGHBOUR_FLAGS + k, 2);
            guest_set(d, DRIVER_URGE, 0.5f);
            guest_set(d, DRIVER_NEAREST_AHEAD, (uint8_t)3);
            guest_set(d, DRIVER_ROOM_NEGATIVE, 1.0f);
            guest_set(d, DRIVER_ROOM_POSITIVE, 1.0f);
            guest_set(d, DRIVER_GAP_AHEAD, 5.0f);
            guest_set(d, DRIVER_CLOSING_SPEED, 3.0f);
            guest_set(d, DRIVER_CHAIN, (uint8_t)4);
            guest_set(d, DRIVER_FOLLOWED, (int8_t)-1); /* as the race starts */
            guest_set(w.car(0), CAR_SLIPSTREAM_SUM, 0.5f);
            update_pairs(w.world.race);
            for (uint32_t k = 0; k < 8; k++)
                EXPECT_EQ(guest_read_u8(d + DRIVER_NEIGHBOUR_FLAGS + k), 0);
            EXPECT_EQ(guest_get(d, DRIVER_URGE), 0.0f);
            EXPECT_EQ(guest_get(d, DRIVER_NEAREST_AHEAD), 255);
            EXPECT_EQ(guest_get(d, DRIVER_ROOM_NEGATIVE), 1000.0f);
            EXPECT_EQ(guest_get(d, DRIVER_ROOM_POSITIVE), 1000.0f);
            EXPECT_EQ(guest_get(d, DRIVER_GAP_AHEAD), 1000.0f);
            EXPECT_EQ(guest_get(d, DRIVER_CLOSING_SPEED), -1000.0f);
            EXPECT_EQ(guest_get(d, DRIVER_CHAIN), 0);
            EXPECT_EQ(guest_get(w.car(0), CAR_SLIPSTREAM_SUM), 0.0f);
        }
        {
            /* three cars in file at 144 km/h, 10 m apart: car 2 gets 5/6 of
             * car 1's wake and 2/3 of car 0's, stored as 1 */
            DriverWorld w(1000.0f, 3);
            for (int i = 0; i < 3; i++) {
                // Heading 0 faces +v, so car 0 leads and each later car is 10 m further back.
                place(w, i, 0, -10.0 * i, 0, 0);
                guest_set(w.car(i), CAR_FORWARD_SPEED, 40.0f);
            }
            update_pairs(w.world.race);
            // 40 m/s gives a wake of 60 m, so the share is 1 less the distance over 60.
            EXPECT_NEAR(share(w, 1, 0), 1.0 - 10.0 / 60.0, 1e-4);
            EXPECT_NEAR(share(w, 2, 0), 1.0 - 20.0 / 60.0, 1e-4);
            EXPECT_NEAR(share(w, 2, 1), 1.0 - 10.0 / 60.0, 1e-4);
            EXPECT_EQ(share(w, 0, 1), 0.0f);
            EXPECT_EQ(guest_get(w.car(0), CAR_SLIPSTREAM_SUM), 0.0f);
            EXPECT_NEAR(guest_get(w.car(1), CAR_SLIPSTREAM_SUM), 1.0 - 10.0 / 60.0, 1e-4);
            EXPECT_EQ(guest_get(w.car(2), CAR_SLIPSTREAM_SUM), 1.0f);
            for (int i = 0; i < 3; i++)
                for (int j = 0; j < 3; j++)
                    if (i != j) {
                        // The cars are at most 20 m apart, within the 50 m of the sector codes, so
                        // each ordered pair must have a code.
                        EXPECT_NE(code(w, i, j), 0) << i << " about " << j;
                    }
            EXPECT_NE(guest_read_u8(w.driver(1) + DRIVER_NEIGHBOUR_FLAGS + NEIGHBOUR_AHEAD), 0);
        }
        // Two cars that follow each other form a loop. Walking along the links must still come to
        // an end, with the same result stored for both.
        struct Chain {
            const char *what;
            double apart;
            uint8_t link_mode;
            uint8_t chain;
        } chains[] = {
            {"far apart, naming each other: chain n", 300, 0, 2},
            {"close, without car-ahead links: both cleared", 10, 6, 0},
        };
        for (const Chain &c : chains) {
            SCOPED_TRACE(c.what);
            DriverWorld w(1000.0f, 2);
            place(w, 0, 0, 0, 0, 0);
            place(w, 1, 0, c.apart, 0, 0);
            // Entry 1 is car 0 about car 1. The old share and code are put there to show that a
            // pair too far apart has its entries cleared and not just skipped.
            guest_set(w.world.race, RACE_PAIR_SHARES, 1, 0.5f);
            guest_set(w.world.race, RACE_PAIR_CODES, 1, 0x33);
            // The two links are set by hand. At 300 m the pair does not count, so these links
            // survive the pass and the chain is 2 for both; in the close case the pass drops them
            // and the chain is 0.
            guest_set(w.driver(0), DRIVER_FOLLOWED, (int8_t)1);
            guest_set(w.driver(1), DRIVER_FOLLOWED, (int8_t)0);
            guest_write_u8(w.world.race + RACE_LINK_MODE.offset, c.link_mode);
            update_pairs(w.world.race);
            EXPECT_EQ(guest_get(w.driver(0), DRIVER_CHAIN), c.chain);
            EXPECT_EQ(guest_get(w.driver(1), DRIVER_CHAIN), c.chain);
            // The close pair gets a fresh share and code, so zero is expected only for the far
            // one.
            if (c.apart > 100) {
                EXPECT_EQ(share(w, 0, 1), 0.0f);
                EXPECT_EQ(code(w, 0, 1), 0);
            }
        }
        for (int32_t count : {7, -1, 1000}) {
            /* at most the race's six cars; none for a negative count */
            SCOPED_TRACE(count);
            DriverWorld w(1000.0f, 6);
            for (int i = 0; i < 6; i++)
                place(w, i, 0, -8.0 * i, 0, 0);
            // The driver after the last of the six serves as a guard: were the count not limited
            // to six, the pass would overwrite the 77 stored there.
            uint32_t seventh = guest_car_ai_driver(guest_race_car(w.world.race, 6));
            guest_set(seventh, DRIVER_CHAIN, (uint8_t)77);
            // The stored gap tells whether the pass ran at all. Car 0 leads, so a pass resets it
            // to 1000, while a negative count leaves the 5.
            guest_set(w.driver(0), DRIVER_GAP_AHEAD, 5.0f);
            guest_set(w.world.race, RACE_CAR_COUNT, count);
            update_pairs(w.world.race);
            EXPECT_EQ(guest_get(seventh, DRIVER_CHAIN), 77);
            EXPECT_EQ(guest_get(w.driver(0), DRIVER_GAP_AHEAD), count < 0 ? 5.0f : 1000.0f);
        }
    }
}

} // namespace
