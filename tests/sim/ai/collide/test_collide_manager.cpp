/*
 * The collision manager and the contact objects: the shared constants,
 * the outline, the pair tables, the end of the frame, the hit strength,
 * the collision kick and the copies, in both builds.
 */
#include "collide_test.h"

#include <gtest/gtest.h>

#include <cstring>

// Checks what surrounds the collision response: init derives each contact from its car's spec, a
// frame works on that contact, and the results are copied back to the car. The tests write inputs
// into guest memory, call one or a few functions of a build's table and read the fields back.
// Since init reads the shape and the car count, both must be set before it runs. Expected numbers
// are worked out by hand from the shape, mostly the default one of the shared world.
TEST(CollideManager, InitialisesConstantsOutlineAndPairs)
{
    for (const CollideBuild &b : kCollideBuilds) {
        SCOPED_TRACE(b.name);
        HostRoundToZero rz;
        CollideWorld w(3);
        // A differing third car makes the pair tables uneven, so a mix-up of the indices shows.
        w.set_shape(2, CarShape{4.0f, 3.0f, 2.5f, 1500.0f, 200.0f});
        /* slots beyond the count keep what they held */
        for (int i = 0; i < 3; i++)
            guest_set(w.contact(i), CT_PAIR_REACH, 3, 77.0f);
        b.init(w.race());
        // The bits are compared, not the values: 0x3D4CCCCC is 0.05 rounded toward zero, one unit
        // below the nearest float, and a tolerance would hide that.
        EXPECT_EQ(guest_read_u32(0x846630), 0x3F000000u);
        EXPECT_EQ(guest_read_u32(0x846634), 0x3D4CCCCCu);
        EXPECT_EQ(guest_read_u32(0x846638), 0x41200000u);
        EXPECT_EQ(guest_read_u32(0x84663C), 0x3F000000u);

        uint32_t k = w.contact(0);
        // The corner cut is a fifth of the width: 0.2 * 1.8 = 0.36.
        EXPECT_NEAR(guest_get(k, CT_CHAMFER, 0), 0.36f, 1e-7f);
        EXPECT_EQ(guest_get(k, CT_CHAMFER, 0), guest_get(k, CT_CHAMFER, 1));
        // The vertices run counter-clockwise from the front right with y forward. Each corner is
        // cut by 0.36 along both sides: x is 0.9 or 0.9 - 0.36 = 0.54, the front y is 2.2 or 1.84,
        // the rear y is -2.0 or -1.64.
        const struct {
            int vertex;
            float x, y;
        } outline[] = {{0, 0.9f, 1.84f}, {1, 0.54f, 2.2f}, {2, -0.54f, 2.2f}, {3, -0.9f, 1.84f},
                       {4, -0.9f, -1.64f}, {5, -0.54f, -2.0f}, {6, 0.54f, -2.0f}, {7, 0.9f, -1.64f}};
        for (const auto &v : outline) {
            uint32_t vx = collide_vertex(k, v.vertex);
            EXPECT_NEAR(guest_get(vx, VX_BODY, 0), v.x, 2e-6f) << v.vertex;
            EXPECT_NEAR(guest_get(vx, VX_BODY, 1), v.y, 2e-6f) << v.vertex;
            double len = std::hypot((double)v.x, (double)v.y);
            EXPECT_NEAR(guest_get(vx, VX_DIR, 0), v.x / len, 1e-6) << v.vertex;
            /* the edge from this vertex to the next: its outward normal
             * and offset put the vertex on the edge's line and the car's
             * centre inside */
            uint32_t e = collide_edge(k, v.vertex);
            double nx = guest_get(e, EG_NORMAL, 0), ny = guest_get(e, EG_NORMAL, 1), d = guest_get(e, EG_OFFSET);
            EXPECT_NEAR(nx * nx + ny * ny, 1.0, 1e-6);
            // For the nose edge from vertex 1 to 2 the normal is (0, 1) and the offset -2.2, so
            // vertex 1 gives 0 * 0.54 + 1 * 2.2 - 2.2 = 0.
            EXPECT_NEAR(nx * v.x + ny * v.y + d, 0.0, 1e-6);
            EXPECT_LT(d, 0.0) << "the reference point lies inside";
        }
        float radius = guest_get(k, CT_RADIUS);
        // The radius reaches the farthest vertex. Here that is a nose vertex at 2.265; the side
        // vertices at (0.9, 1.84) are only 2.05 away.
        EXPECT_NEAR(radius, std::hypot(0.54, 2.2), 1e-6);
        EXPECT_NEAR(radius, 2.265f, 1e-3f);
        // The contact holds ten times the spec's inertia: 150 becomes 1500.
        EXPECT_EQ(guest_get(k, CT_INERTIA), 1500.0f);
        EXPECT_NEAR(guest_get(k, CT_INV_MASS), 1.0 / 1200.0, 1e-9);
        EXPECT_EQ(guest_get(k, CT_CAR_CONTACT), 1);
        EXPECT_EQ(guest_get(k, CT_INDEX), 0);
        EXPECT_EQ(guest_get(k, CT_CAR), w.car(0));

        float r2 = guest_get(w.contact(2), CT_RADIUS);
        // Car 2 is 2.5 wide, so its cut is 0.5 and its nose vertices lie at x = 1.25 - 0.5 and y =
        // 4.
        EXPECT_NEAR(r2, std::hypot(1.25 - 0.5, 4.0), 1e-5);
        for (int i = 0; i < 3; i++) {
            // The diagonal is filled too: a car's reach to itself is twice its own radius.
            for (int j = 0; j < 3; j++) {
                float s = guest_get(w.contact(i), CT_RADIUS) + guest_get(w.contact(j), CT_RADIUS);
                EXPECT_NEAR(guest_get(w.contact(i), CT_PAIR_REACH, (uint32_t)j), s, 1e-5f);
                EXPECT_NEAR(guest_get(w.contact(i), CT_PAIR_REACH_SQ, (uint32_t)j), s * s, 1e-4f);
            }
            EXPECT_EQ(guest_get(w.contact(i), CT_PAIR_REACH, 3), 77.0f);
            EXPECT_EQ(guest_get(w.contact(i), CT_FIRST_CONTACT), w.contact(0));
        }
    }
}

TEST(CollideManager, ZeroMassWidthAndInertiaGiveTheLargestReciprocal)
{
    for (const CollideBuild &b : kCollideBuilds) {
        SCOPED_TRACE(b.name);
        // Zero extents and width put all eight vertices on the reference point, so their
        // directions have length 0 to divide by.
        CollideWorld w(1, CollideCourse(), CarShape{0.0f, 0.0f, 0.0f, -0.0f, 0.0f});
        b.init(w.race());
        uint32_t k = w.contact(0);
        EXPECT_EQ(guest_get(k, CT_INV_MASS), -3.4028235e38f) << "1 / -0 takes the divisor's sign";
        // Division by zero yields the largest finite float rather than infinity, so later products
        // with zero give 0 and not NaN.
        EXPECT_EQ(guest_get(k, CT_INV_INERTIA), 3.4028235e38f);
        EXPECT_EQ(guest_get(k, CT_RADIUS), 0.0f);
        EXPECT_EQ(guest_get(collide_vertex(k, 0), VX_DIR, 0), 3.4028235e38f) << "0 / 0 by the safe rule";
    }
}

TEST(CollideManager, EndPoseWrapsFarHeadingsAndCapsTheRate)
{
    // The wrap removes whole turns and starts somewhere between 40 and 50: 40 is kept although it
    // exceeds one turn, while 50 loses eight and becomes about -0.265. The rate is held to about
    // 20 pi either way, and a rate at or just under that limit passes unchanged.
    const struct {
        float heading, heading_out, rate, rate_out;
    } cases[] = {
        {40.0f, 40.0f, -70.0f, -62.831848f},
        {50.0f, 50.0f - 8 * 6.283185f, 62.831848f, 62.831848f},
        {-50.0f, -50.0f + 8 * 6.283185f, 62.8318f, 62.8318f},
        {1.0f, 1.0f, 1e30f, 62.831848f},
    };
    for (const CollideBuild &b : kCollideBuilds) {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << b.name << " heading " << c.heading);
            HostRoundToZero rz;
            CollideWorld w(1);
            b.init(w.race());
            uint32_t k = w.contact(0);
            guest_set(k, CT_END_HEADING, c.heading);
            guest_set(k, CT_RATE, c.rate);
            b.store_end_pose(k);
            EXPECT_NEAR(guest_get(k, CT_COPY_HEADING), c.heading_out, 1e-5f);
            EXPECT_EQ(guest_get(k, CT_COPY_RATE), c.rate_out);
        }
    }
}

TEST(CollideManager, HitStrengthFollowsTheStrongestHitOfABurst)
{
    for (const CollideBuild &b : kCollideBuilds) {
        SCOPED_TRACE(b.name);
        CollideWorld w(1);
        b.init(w.race());
        uint32_t k = w.contact(0), car = w.car(0);
        /* frame strengths -> the car's strength after the frame */
        const struct {
            // In order: a rise is taken at once, an empty frame keeps it, 2.0 is capped at 1, and
            // a weaker 0.5 neither lowers the strength nor renews the hold.
            float frame, car;
        } frames[] = {{0.3f, 0.3f}, {0.0f, 0.3f}, {2.0f, 1.0f}, {0.5f, 1.0f}};
        for (const auto &f : frames) {
            guest_set(k, CT_FRAME_STRENGTH, f.frame);
            b.update_hit_strength(k, car);
            EXPECT_EQ(guest_get(car, CAR_HIT_STRENGTH), f.car) << f.frame;
        }
        /* 23 frames after the last rise (frame 3) the strength drops */
        int dropped_after = 0;
        // The loop stops at the first zero strength. Had it not dropped within 30 frames,
        // dropped_after would stay 0 and fail the check.
        for (int i = 1; i <= 30 && !dropped_after; i++) {
            guest_set(k, CT_FRAME_STRENGTH, 0.0f);
            b.update_hit_strength(k, car);
            if (guest_get(car, CAR_HIT_STRENGTH) == 0.0f)
                dropped_after = i + 1; /* frame 4 counted the hold down once already */
        }
        EXPECT_EQ(dropped_after, 23);
    }
}

TEST(CollideManager, KickIsTheVelocityChangeInBodyAxesOnceInTwoFrames)
{
    for (const CollideBuild &b : kCollideBuilds) {
        SCOPED_TRACE(b.name);
        HostRoundToZero rz;
        CollideWorld w(1);
        guest_write_f32(GUEST_KICK_THRESHOLD, 2.0f);
        guest_write_f32(GUEST_KICK_CAP, 10.0f);
        guest_write_f32(GUEST_KICK_BASE, 0.5f);
        guest_write_f32(GUEST_KICK_GAIN, 0.25f);
        uint32_t car = w.car(0), motion = guest_race_view_follower(w.race(), 0);
        /* forward along x, side along y */
        guest_set(car, CAR_BODY_AXIS_0, 0, 1.0f);
        guest_set(car, CAR_BODY_AXIS_1, 1, 1.0f);
        // One frame of a car driving at (10, 0) whose velocity changes by (dvx, dvy). The car is
        // placed anew each time because the last write-back left the changed velocity in it. The
        // copy is altered after the read, which would overwrite it, and write_back takes the kick
        // from the difference between copy and car.
        auto frame = [&](float dvx, float dvy) {
            w.place(0, 0, 0, 0, 10.0f, 0.0f);
            b.init(w.race());
            sim_collide_read_cars(w.race());
            guest_set(w.contact(0), CT_COPY_VEL, 0, 10.0f + dvx);
            guest_set(w.contact(0), CT_COPY_VEL, 1, dvy);
            b.write_back(w.race());
        };
        guest_write_u8(GUEST_KICK_ON, 0);
        // A stale flag is planted so that clearing it can be told from never setting it.
        guest_set(motion, FOLLOWER_KICK_FLAG, 1);
        frame(6.0f, 8.0f);
        EXPECT_EQ(guest_get(motion, FOLLOWER_KICK_FLAG), 0) << "switched off: cleared";
        frame(6.0f, 8.0f);
        EXPECT_EQ(guest_get(motion, FOLLOWER_KICK_FLAG), 0);

        guest_write_u8(GUEST_KICK_ON, 1);
        frame(6.0f, 8.0f); /* |change| 10: at the cap */
        ASSERT_EQ(guest_get(motion, FOLLOWER_KICK_FLAG), 1);
        // Base plus gain times the excess over the threshold: 0.5 + 0.25 * 8 = 2.5. Along (6, 8) /
        // 10 that makes a kick of (1.5, 2.0).
        double length = 0.5 + 0.25 * (10.0 - 2.0);
        EXPECT_NEAR(guest_get(motion, FOLLOWER_KICK, 0), 0.6 * length, 1e-5);
        EXPECT_NEAR(guest_get(motion, FOLLOWER_KICK, 1), 0.8 * length, 1e-5);
        frame(6.0f, 8.0f);
        EXPECT_EQ(guest_get(motion, FOLLOWER_KICK_FLAG), 0) << "a kick lasts one frame";
        // The change is cut from 50 to the cap of 10 before the length is worked out, and the
        // direction is kept, so the kick equals the earlier one.
        frame(30.0f, 40.0f); /* |change| 50, over the cap */
        ASSERT_EQ(guest_get(motion, FOLLOWER_KICK_FLAG), 1);
        EXPECT_NEAR(guest_get(motion, FOLLOWER_KICK, 0), 0.6 * length, 1e-5);
        // This empty frame uses up the pause after a kick; otherwise the next check could pass
        // because of the pause and not the threshold.
        frame(0.0f, 0.0f);
        // |(1, 1)| is 1.41, under the threshold of 2.
        frame(1.0f, 1.0f); /* below the threshold */
        EXPECT_EQ(guest_get(motion, FOLLOWER_KICK_FLAG), 0);
        EXPECT_EQ(guest_get(car, CAR_VELOCITY, 0), 11.0f) << "the copy is written back";
    }
}

TEST(CollideManager, StepFromCarOneWritesCarZeroBackAsCopied)
{
    for (const CollideBuild &b : kCollideBuilds) {
        SCOPED_TRACE(b.name);
        HostRoundToZero rz;
        CollideWorld w(2);
        w.place(0, 0, 0, 0.5f, 30.0f, 5.0f, 1.0f);
        w.place(1, 50, 0, 0, 30.0f, 0.0f);
        b.init(w.race());
        // The snapshot is taken after init, so what init writes does not count as a change made by
        // the step.
        std::vector<uint8_t> contact0(GUEST_CONTACT_SIZE);
        guest_load(contact0.data(), w.contact(0), GUEST_CONTACT_SIZE);
        b.step(w.race(), 1);
        // Car 0 has a velocity of 30 yet stays at 0, since the step begins with car 1.
        EXPECT_EQ(w.x(0), 0.0f);
        EXPECT_EQ(guest_get(w.car(0), CAR_HEADING), 0.5f);
        EXPECT_EQ(guest_get(w.car(0), CAR_VELOCITY, 0), 30.0f);
        // 30 m/s for 1/60 s is 0.5 m.
        EXPECT_NEAR(w.x(1), 50.5f, 1e-4f) << "car 1 moved its frame";
        std::vector<uint8_t> after(GUEST_CONTACT_SIZE);
        guest_load(after.data(), w.contact(0), GUEST_CONTACT_SIZE);
        for (uint32_t at = 0; at < GUEST_CONTACT_SIZE; at++)
            if (at < CT_COPY_POS.offset || at >= CT_COPY_WORD.offset + 4) {
                // Only the span of copy fields may differ in contact 0: it is refreshed from the
                // car even though the car is not moved.
                EXPECT_EQ(after[at], contact0[at]) << "contact 0 byte " << at;
            }
    }
}

TEST(CollideManager, CarCountsOutsideOneToSixStayInsideTheSixContacts)
{
    for (const CollideBuild &b : kCollideBuilds) {
        for (int32_t count : {7, 100, -1, 0}) {
            SCOPED_TRACE(testing::Message() << b.name << " count " << count);
            HostRoundToZero rz;
            CollideWorld w(6);
            for (int i = 0; i < 6; i++)
                w.place(i, 10.0f * (float)i, 0, 0, 20.0f);
            // The count is overwritten after the world has built six real cars, so a count of 7 is
            // a false claim about valid data.
            guest_set(w.race(), RACE_CAR_COUNT, count);
            std::vector<uint8_t> before(200), after(200);
            guest_load(before.data(), w.race() + RACE_REGULATION_AT, before.size());
            b.init(w.race());
            b.resolve(w.race());
            b.step(w.race(), 0);
            guest_load(after.data(), w.race() + RACE_REGULATION_AT, after.size());
            EXPECT_EQ(before, after) << "the race's block behind the six contacts";
            int32_t managed = guest_get(w.race() + RACE_COLLISION_AT, MANAGER_COUNT);
            // The manager clamps to 0 ... 6: 7 and 100 give 6, -1 gives 0.
            EXPECT_EQ(managed, count > 6 ? 6 : count < 0 ? 0 : count);
            if (count == 7) {
                EXPECT_GT(w.x(5), 50.0f) << "the six cars still move";
            }
        }
    }
}
