/*
 * The collision passes and car-to-car contact: the response held to
 * rigid-body physics (computed here in double), separation, what keeps
 * cars apart from each other, the two answered hits of a frame and their
 * order, and the turn on the spot of a stopped human car.
 */
#include "collide_test.h"

#include <gtest/gtest.h>

namespace {


// Drives whole passes and single response steps and compares them with results worked out in the
// tests. resolve handles the cars together: it finds hits in order of time, answers two and pushes
// the remaining overlaps out; step moves cars one at a time and ignores other cars. Most tests
// place cars, call init, run one pass and read cars, contacts and posted messages. The response
// test instead walks through read, begin, plan, sweep and advance by hand to stop at the moment of
// impact. The two rotation helpers turn body coordinates into the collision plane for it.
double rot_x(double h, double x, double y) { return std::cos(h) * x - std::sin(h) * y; }
double rot_y(double h, double x, double y) { return std::sin(h) * x + std::cos(h) * y; }

} // namespace

TEST(CollidePass, CarResponseKeepsMomentumAndHalvesTheClosingSpeed)
{
    for (const CollideBuild &b : kCollideBuilds) {
        SCOPED_TRACE(b.name);
        HostRoundToZero rz;
        CollideWorld w(2);
        HitMessages messages;
        messages.install();
        // Different masses, inertias and outlines ensure that a value taken from the wrong car
        // upsets the momentum or closing speed.
        w.set_shape(1, CarShape{2.0f, 2.1f, 1.7f, 900.0f, 110.0f});
        w.place(0, 0.0f, 0.0f, 0.1f, 1.0f, 2.0f, 0.3f);
        // A heading of 3.3 is a little over half a turn, so car 1 comes nose first towards car 0.
        w.place(1, 0.4f, 4.5f, 3.3f, -1.0f, -15.0f, -0.4f);
        b.init(w.race());
        sim_collide_read_cars(w.race());
        uint32_t a = w.contact(0), o = w.contact(1);
        // Both cars need a planned motion before the sweep, which compares the paths of the two.
        for (uint32_t k : {a, o}) {
            b.begin_frame(k, 1.0f / 60.0f);
            b.plan_motion(k);
        }
        b.sweep_car(a, 1);
        ASSERT_EQ(guest_get(a, CT_HIT_CAR), 1) << "car 1's nose crosses car 0's front";
        float t = guest_get(a, CT_HIT_TIME);
        // Both contacts go to the same hit time. The response works with lever arms at the point
        // of impact, and with one car left behind they would not meet in one point.
        b.advance_to(a, t);
        b.advance_to(o, t);

        double ha = guest_get(a, CT_HEADING), ho = guest_get(o, CT_HEADING);
        // The hit pairs an edge of car 0 with a vertex of car 1, so the normal turns with the
        // heading of car 0 and the vertex with that of car 1.
        int edge = guest_get(a, CT_HIT_EDGE), W = guest_get(a, CT_HIT_OTHER_VERTEX);
        uint32_t e = collide_edge(a, edge), V = collide_vertex(o, W);
        double nx = rot_x(ha, guest_get(e, EG_NORMAL, 0), guest_get(e, EG_NORMAL, 1));
        double ny = rot_y(ha, guest_get(e, EG_NORMAL, 0), guest_get(e, EG_NORMAL, 1));
        double hx = guest_get(a, CT_HIT_POINT, 0), hy = guest_get(a, CT_HIT_POINT, 1);
        double rax = rot_x(ha, hx, hy), ray = rot_y(ha, hx, hy);
        double rox = rot_x(ho, guest_get(V, VX_BODY, 0), guest_get(V, VX_BODY, 1));
        double roy = rot_y(ho, guest_get(V, VX_BODY, 0), guest_get(V, VX_BODY, 1));
        /* the contact point seen from both cars is one point */
        EXPECT_NEAR(guest_get(a, CT_POS, 0) + rax, guest_get(o, CT_POS, 0) + rox, 2e-3);
        EXPECT_NEAR(guest_get(a, CT_POS, 1) + ray, guest_get(o, CT_POS, 1) + roy, 2e-3);
        // The speed of the contact point on each car is v + rate x r, that is (vx - rate * ry, vy
        // + rate * rx). The difference along car 0's outward normal is positive while the cars
        // approach.
        auto closing = [&]() {
            double vax = guest_get(a, CT_VEL, 0) - guest_get(a, CT_RATE) * ray;
            double vay = guest_get(a, CT_VEL, 1) + guest_get(a, CT_RATE) * rax;
            double vox = guest_get(o, CT_VEL, 0) - guest_get(o, CT_RATE) * roy;
            double voy = guest_get(o, CT_VEL, 1) + guest_get(o, CT_RATE) * rox;
            return (vax - vox) * nx + (vay - voy) * ny;
        };
        double before = closing();
        // The velocities are saved before the response, which changes both contacts in place.
        double pa[2] = {guest_get(a, CT_VEL, 0), guest_get(a, CT_VEL, 1)};
        double po[2] = {guest_get(o, CT_VEL, 0), guest_get(o, CT_VEL, 1)};
        b.respond_car(a);
        EXPECT_GT(before, 0.0) << "the other car runs into the edge";
        // A ratio of -0.5 means that the cars part at half the speed at which they met.
        EXPECT_NEAR(closing() / before, -0.5, 1e-4);
        for (uint32_t axis = 0; axis < 2; axis++) {
            // Mass times velocity change, summed over both cars, must vanish: what one gains the
            // other loses. 1200 and 900 are the masses in the two specs.
            double change = 1200.0 * (guest_get(a, CT_VEL, axis) - pa[axis]) + 900.0 * (guest_get(o, CT_VEL, axis) - po[axis]);
            EXPECT_NEAR(change, 0.0, 1e-2) << "momentum, axis " << axis;
        }
        // The touching vertex remembers its partner: car index 0 and the edge it lies on.
        EXPECT_EQ(guest_get(V, VX_FLAGS) & VX_ON_CAR, VX_ON_CAR);
        EXPECT_EQ(guest_get(V, VX_LINK_CAR), 0);
        EXPECT_EQ(guest_get(V, VX_LINK_EDGE), edge);
        ASSERT_EQ(messages.posts.size(), 2u);
        EXPECT_EQ(messages.posts[0].car, w.car(0));
        // The owner of the edge is posted first with edge + 8, then the owner of the vertex with
        // its plain number.
        EXPECT_EQ(messages.posts[0].part, edge + 8);
        EXPECT_EQ(messages.posts[1].car, w.car(1));
        EXPECT_EQ(messages.posts[1].part, W);
        EXPECT_EQ(messages.posts[0].strength, messages.posts[1].strength);
        EXPECT_EQ(guest_get(a, CT_FRAME_STRENGTH), messages.posts[0].strength);
    }
}

TEST(CollidePass, OverlappingCarsAreSeparatedUnlessKeptApart)
{
    // The cars are 1.8 wide with centres 1.6 apart, so they overlap by 0.2 and each moves 0.1. The
    // height limit lies between the two height cases, 3.5 m and 4.5 m. The play and line marks are
    // set on car 1 alone, yet they keep car 0 in place too.
    const struct {
        const char *what;
        float z1;
        uint8_t out_of_play;
        int32_t line_kind;
        float moved;
    } cases[] = {
        {"side by side, 0.2 m overlap", 0.0f, 0, 0, 0.1f},
        {"4.5 m apart in height", 4.5f, 0, 0, 0.0f},
        {"3.5 m apart in height", 3.5f, 0, 0, 0.1f},
        {"out of play", 0.0f, 1, 0, 0.0f},
        {"on line kind 4", 0.0f, 0, 4, 0.0f},
    };
    for (const CollideBuild &b : kCollideBuilds) {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << b.name << " " << c.what);
            HostRoundToZero rz;
            CollideWorld w(2);
            w.place(0, 0.0f, 0.0f, 0.0f);
            w.place(1, 1.6f, 0.0f, 0.0f, 0, 0, 0, c.z1);
            guest_set(w.car(1), CAR_TAKES_NO_PART, c.out_of_play);
            guest_set(guest_car_ai_driver(w.car(1)), DRIVER_LINE_KIND, c.line_kind);
            b.init(w.race());
            b.resolve(w.race());
            EXPECT_NEAR(w.x(0), -c.moved, 1e-5f);
            EXPECT_NEAR(w.x(1), 1.6f + c.moved, 1e-5f);
            EXPECT_NEAR(w.y(0), 0.0f, 1e-6f) << "along the line between the reference points";
        }
    }
}

TEST(CollidePass, AFrameAnswersTwoHitsTheRestIsPushedOut)
{
    for (const CollideBuild &b : kCollideBuilds) {
        SCOPED_TRACE(b.name);
        HostRoundToZero rz;
        /* three cars far apart, each driving into its own wall, reaching
         * it at different times of the frame */
        CollideCourse course;
        // Each car travels 18 / 60 = 0.3 m in the frame, so all three reach their walls, after
        // 1/6, 1/2 and 5/6 of it.
        const float gaps[3] = {0.05f, 0.15f, 0.25f};
        for (int i = 0; i < 3; i++)
            course.wall({{40.0f * (float)i + 10, 10}, {40.0f * (float)i - 10, 10}});
        CollideWorld w(3, course);
        HitMessages messages;
        messages.install();
        for (int i = 0; i < 3; i++)
            w.place(i, 40.0f * (float)i, 10.0f - 2.2f - gaps[i], 0.0f, 0.0f, 18.0f);
        b.init(w.race());
        b.resolve(w.race());
        ASSERT_EQ(messages.posts.size(), 2u);
        EXPECT_EQ(messages.posts[0].car, w.car(0)) << "the earliest first";
        EXPECT_EQ(messages.posts[1].car, w.car(1));
        EXPECT_LT(guest_get(w.car(0), CAR_VELOCITY, 1), 18.0f);
        EXPECT_LT(guest_get(w.car(1), CAR_VELOCITY, 1), 18.0f);
        // The velocity is exactly the one it started with, so this car was moved out by position
        // alone.
        EXPECT_EQ(guest_get(w.car(2), CAR_VELOCITY, 1), 18.0f) << "no impulse for the third";
        // The wall is 20 long, so dividing the side value by 20 turns it into a distance; a vertex
        // may lie at most 1 mm beyond.
        for (int k = 0; k < 8; k++)
            EXPECT_GE(side_of({90, 10}, {70, 10}, end_vertex(w.contact(2), k)) / 20.0, -1e-3) << "pushed out";
    }
}

TEST(CollidePass, AWallHitAtTheSameTimeAsACarHitIsAnswered)
{
    /* sizes chosen so that car 0's front corner reaches the wall and car
     * 1's tail crosses car 0's nose at exactly half the frame */
    for (const CollideBuild &b : kCollideBuilds) {
        SCOPED_TRACE(b.name);
        HostRoundToZero rz;
        CollideCourse course;
        // The walls run towards negative x, which puts the cars, at lower y, on the left and so in
        // front.
        course.wall({{100, 2.375f}, {-100, 2.375f}});
        // Car 0 moves 16 * 0.015625 = 0.25 in the frame. Its nose at 2.25 has 0.125 to go to the
        // wall, and car 1's tail at 4.375 - 2 = 2.375 lies just as far. These lengths are exact
        // binary fractions, so the two times tie without rounding; rounder decimal sizes would
        // lose the tie.
        CollideWorld w(2, course, CarShape{2.25f, 2.0f, 3.0f, 1000.0f, 100.0f});
        HitMessages messages;
        messages.install();
        for (int i = 0; i < 2; i++)
            guest_set(w.car(i), CAR_STEP, 0.015625f);
        w.place(0, 0.0f, 0.0f, 0.0f, 0.0f, 16.0f);
        w.place(1, 0.0f, 4.375f, 0.0f);
        b.init(w.race());
        b.resolve(w.race());
        ASSERT_FALSE(messages.posts.empty());
        // The wall hit is answered first although the car hit falls at the same time.
        EXPECT_EQ(messages.posts[0].kind, COLLIDE_EVENT_WALL);
        EXPECT_EQ(messages.posts[0].car, w.car(0));
        EXPECT_EQ(guest_get(w.contact(0), CT_FRAME_CAR), 1) << "the car hit was recorded all the same";
    }
}

TEST(CollidePass, StoppedHumanCarOnAWallTurnsOnTheSpot)
{
    for (const CollideBuild &b : kCollideBuilds) {
        SCOPED_TRACE(b.name);
        float rates[2];
        // 0 is a human driver and 1 a computer. Both runs are otherwise alike, so subtracting the
        // rates cancels what the wall does and leaves the resting turn.
        for (uint8_t control : {0, 1}) {
            HostRoundToZero rz;
            CollideCourse course;
            course.wall({{100, 10}, {-100, 10}});
            CollideWorld w(1, course);
            // The gap is 0.5 mm and the car would cover about 8 mm in the frame, so it touches the
            // wall almost at once.
            w.place(0, 0.0f, 10.0f - 2.2f - 0.0005f, 0.0f, 0.0f, 0.5f);
            guest_set(w.car(0), CAR_CONTROL_KIND, control);
            guest_set(w.car(0), CAR_WHEEL_DISPLAY, 0.5f);
            b.init(w.race());
            b.step(w.race(), 0);
            rates[control] = guest_get(w.car(0), CAR_YAW_RATE);
        }
        // A wheel value of 0.5 times 20, over a step of 1/60 s, adds about 0.167 to the yaw rate.
        EXPECT_NEAR(rates[0] - rates[1], (0.5 * 20.0) / 60.0, 1e-5);
    }
}

TEST(CollidePass, PerCarPassLetsCarsThroughEachOther)
{
    for (const CollideBuild &b : kCollideBuilds) {
        SCOPED_TRACE(b.name);
        HostRoundToZero rz;
        CollideWorld w(2);
        HitMessages messages;
        messages.install();
        w.place(0, 0.0f, 0.0f, 0.0f, 0.0f, 30.0f);
        // Car 1's tail is at 4.6 - 2.0 = 2.6 and car 0's nose at 2.2. The gap of 0.4 is less than
        // the 0.5 that car 0 drives, so the cars end up overlapping.
        w.place(1, 0.0f, 4.6f, 0.0f);
        b.init(w.race());
        b.step(w.race(), 0);
        EXPECT_TRUE(messages.posts.empty());
        EXPECT_NEAR(w.y(0), 0.5f, 1e-4f);
        // init sets this flag to 1 and the step clears it, which tells the per-car pass from the
        // joint one.
        EXPECT_EQ(guest_get(w.contact(0), CT_CAR_CONTACT), 0);
    }
}
