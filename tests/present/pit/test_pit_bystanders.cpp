/*
 * The pit bystanders: who is shown, their places, the walk's spring and
 * limit, a whole stop through the state machine, and cars pushing them
 * out of the way.
 */
#include "tools/fixture/fixture_pit_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

/* The car on its box, in the box's frame (same heading). */
void car_at(PitWorld &p, float box_x, float box_z)
{
    // Turns a point in the box's frame by the box heading and adds the box's position. With the
    // box at (80, 108) and heading 1, the point (1, 0) lands at about (80.54, 107.16). load()
    // fills the box in, so it has to run first.
    float h = p.crew.box[3];
    guest_write_f32(p.car + 2184, std::cos(h) * box_x + std::sin(h) * box_z + p.crew.box[0]);
    guest_write_f32(p.car + 2188, p.crew.box[1]);
    guest_write_f32(p.car + 2192, std::cos(h) * box_z - std::sin(h) * box_x + p.crew.box[2]);
    guest_write_f32(p.car + 1652, h);
}

void car_away(PitWorld &p)
{
    guest_write_f32(p.car + 2184, 0.0f);
    guest_write_f32(p.car + 2192, 0.0f);
}

} // namespace

TEST(PitBystanders, WhoIsShownAndWhere)
{
    struct Case {
        int32_t flag, neighbour;
        int present[4];
    } cases[] = {{1, 0, {1, 0, 1, 0}}, {0, 0, {0, 1, 0, 1}}, {1, 2, {1, 0, 1, 0}}};
    for (const Case &c : cases) {
        PitWorld p;
        p.load();
        pit_bystanders_init(&p.crew, p.car, c.flag, 0, c.neighbour, &p.seed);
        EXPECT_EQ(p.crew.neighbour_class, c.neighbour);
        for (int j = 0; j < 4; j++) {
            const PitBystander &b = p.crew.bystanders[j];
            EXPECT_EQ(b.present, c.present[j]) << c.flag << " " << j;
            EXPECT_EQ(b.index, j);
            EXPECT_EQ(b.state, 0);
            EXPECT_EQ(b.slot, 1);
            // Exact comparison, as the two places are either one point or two. With neighbour
            // class 0 the shown bystanders, whose parity differs from the flag, have two places;
            // with class 2 all four have one.
            bool same = b.places[0].x == b.places[1].x && b.places[0].z == b.places[1].z;
            /* the first place is the neighbouring wheel's for the other parity */
            EXPECT_EQ(same, c.neighbour > 1 || (j & 1) == c.flag) << c.flag << " " << j;
            EXPECT_EQ(b.x, b.home_x);
            float side = c.flag == 1 ? 1.0f : -1.0f;
            EXPECT_TRUE(b.home_x * side >= 2.5f && b.home_x * side <= 2.75f) << b.home_x;
            const float rows[4] = {-1.5f, -0.5f, 1.5f, 0.5f};
            EXPECT_NEAR(b.home_z, rows[j], 0.1f);
            EXPECT_NEAR(b.heading, -side * 1.5707959f, 0.6283184f);
            EXPECT_EQ(b.turn_heading, b.heading);
        }
    }
    {
        /* the places: one metre outside the tyre man */
        PitWorld p;
        PitPlace place;
        pit_bystander_place(p.car, 1, &place);
        EXPECT_EQ(place.wheel, 1);
        EXPECT_EQ(place.side, 1);
        // 0.8 is the wheel's offset and 0.125 half its width of 0.25, so x is 1.925. z is half the
        // axle distance of 2.6, negative for a front wheel.
        EXPECT_NEAR(place.x, 0.8f + 0.125f + 1.0f, 1e-6f);
        EXPECT_NEAR(place.z, -1.3f, 1e-6f);
    }
    /* a car already stopping: at place 1, in the second action or lingering */
    for (int32_t phase : {2, 4}) {
        PitWorld q;
        q.load();
        // An init in the middle of a stop skips the walk: phase 2 starts in state 11 and phase 4
        // in state 14, already at places[1] and with an exact heading instead of the spread
        // allowed at home.
        pit_bystanders_init(&q.crew, q.car, 1, phase, 0, &q.seed);
        const PitBystander &b = q.crew.bystanders[0];
        EXPECT_EQ(b.state, phase < 4 ? 11 : 14);
        EXPECT_EQ(b.x, b.places[1].x);
        EXPECT_EQ(b.heading, 1.5707959f) << "left side";
    }
}

TEST(PitBystanders, WalkSpringAndLimit)
{
    struct Case {
        float target_x, speed;
        float vx, x, motion;
        int arrived;
        const char *what;
    } cases[] = {
        {0.1f, 1.0f, 0.25f, 0.025f, 0.25f / 1.3723998f * 0.1f, 0, "slow: not limited"},
        {10.0f, 1.0f, 1.25f, 0.125f, 25.0f / 1.3723998f * 0.1f - 1.0f, 0, "limited; the cycle from the speed before"},
        {10.0f, 2.0f, 2.5f, 0.25f, 0.0f, 0, "the limit scales with the speed"},
        {0.04f, 1.0f, 0.0f, 0.0f, 0.0f, 1, "within 5 cm: arrived"},
    };
    // Each row is one step of 0.1 s from rest. The velocity gains 25 x distance x dt and moves the
    // position in the same step: 25 x 0.1 x 0.1 = 0.25, then 0.025 m. At 10 m the gain would be
    // 25, so it is cut to 1.25 x speed. The cycle uses the uncut 25 and wraps at 1: 1.82 becomes
    // 0.82.
    for (const Case &c : cases) {
        PitBystander b{};
        const float target[2] = {c.target_x, 0.0f};
        int stuck = -1;
        EXPECT_EQ(pit_bystander_move(&b, 0.1f, target, c.speed, &stuck), c.arrived) << c.what;
        EXPECT_EQ(stuck, 0);
        EXPECT_NEAR(b.vx, c.vx, 1e-5f) << c.what;
        EXPECT_NEAR(b.x, c.x, 1e-5f) << c.what;
        if (c.speed == 1.0f) {
            EXPECT_NEAR(b.motion_position, c.motion, 1e-5f) << c.what;
        }
        EXPECT_EQ(b.timer, 0.1f);
    }
    PitBystander b{};
    const float target[2] = {50.0f, 0.0f};
    int stuck = 0;
    // One step takes the timer over each bound, 9.95 to 10.05 and later 19.95 to 20.05. The first
    // raises stuck; the second puts the bystander on the target, which two limited steps of 0.125
    // m could not reach.
    b.timer = 9.95f;
    pit_bystander_move(&b, 0.1f, target, 1.0f, &stuck);
    EXPECT_EQ(stuck, 1) << "10 s on the way";
    b.timer = 19.95f;
    pit_bystander_move(&b, 0.1f, target, 1.0f, &stuck);
    EXPECT_EQ(b.x, 50.0f) << "20 s: there";
}

TEST(PitBystanders, ThroughAStop)
{
    PitWorld p;
    p.load();
    pit_bystanders_init(&p.crew, p.car, 1, 0, 0, &p.seed);
    car_away(p);
    PitBystander &b = p.crew.bystanders[0];
    std::vector<int32_t> states;
    // Sets the phase by hand and steps only the bystanders. A state is logged when it differs from
    // the last one seen after an update, so a long wait counts once and a state entered and left
    // within one update is not logged.
    auto run = [&](int32_t phase, int32_t kind, int frames) {
        p.crew.phase = phase;
        for (int i = 0; i < frames; i++) {
            pit_bystanders_update(&p.crew, 1, 0, kind, 1.0f / 60.0f, &p.seed);
            if (states.empty() || states.back() != b.state)
                states.push_back(b.state);
        }
    };
    run(1, 2, 600); /* coming in: to place 1 (slot 1), then waiting */
    EXPECT_EQ(b.state, 7) << "waits in phase 1";
    EXPECT_EQ(b.slot, 1);
    EXPECT_NEAR(b.x, b.places[1].x, 0.05f);
    car_at(p, 0.0f, 0.0f);
    run(2, 0, 120);
    EXPECT_EQ(b.state, 10) << "at the wheel after the first action";
    run(3, 0, 120);
    EXPECT_EQ(b.acting, 1);
    run(4, 0, 240);
    run(5, 0, 10);
    EXPECT_EQ(b.state, 13) << "waits while the car stands near";
    // The phase stays 5 and only the car moves, which shows that state 13 waits for the car's
    // distance and not for a new phase.
    car_away(p);
    run(5, 0, 600);
    run(0, 0, 600);
    EXPECT_EQ(b.state, 0);
    EXPECT_NEAR(b.x, b.home_x, 0.05f);
    const std::vector<int32_t> expect = {0, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18, 19, 0};
    EXPECT_EQ(states, expect) << "15 faces home within its step";
    EXPECT_EQ(b.acting, 0);
}

TEST(PitBystanders, CarsPushThemAside)
{
    {
        PitWorld p;
        p.load();
        pit_bystanders_init(&p.crew, p.car, 1, 0, 0, &p.seed);
        PitBystander &b = p.crew.bystanders[0];
        float home_x = b.x, home_z = b.z;
        /* the car right on the bystander standing at home */
        car_at(p, home_x, home_z);
        p.crew.phase = 0;
        pit_bystanders_update(&p.crew, 1, 0, 0, 1.0f / 60.0f, &p.seed);
        // 0.9 is half the body width of 1.8 and 0.26 the clearance beyond it. The push is along x
        // only, so z keeps its value.
        EXPECT_NEAR(b.x, home_x + 0.9f + 0.26f, 1e-4f) << "out of the outline, to its right";
        EXPECT_NEAR(b.z, home_z, 1e-4f);
        EXPECT_EQ(b.state, 16) << "and home again";
    }
    /* a car two metres above the box's floor passes over */
    PitWorld q;
    q.load();
    pit_bystanders_init(&q.crew, q.car, 1, 0, 0, &q.seed);
    PitBystander &c = q.crew.bystanders[0];
    car_at(q, c.x, c.z);
    // Has to follow car_at, which puts the car on the box's floor. The same spot pushed the
    // bystander away in the block above.
    guest_write_f32(q.car + 2188, q.crew.box[1] + 2.5f);
    float x = c.x;
    pit_bystanders_update(&q.crew, 1, 0, 0, 1.0f / 60.0f, &q.seed);
    EXPECT_EQ(c.x, x);
    EXPECT_EQ(c.state, 0);
    // These calls carry no expectation: with the first flag off, the second on, or no seed, the
    // update only has to return.
    pit_bystanders_update(&q.crew, 0, 0, 0, 1.0f / 60.0f, &q.seed);
    pit_bystanders_update(&q.crew, 1, 1, 0, 1.0f / 60.0f, &q.seed);
    pit_bystanders_update(&q.crew, 1, 0, 0, 1.0f / 60.0f, nullptr);
}
