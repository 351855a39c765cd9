/*
 * Cars against the course walls: the two responses held to rigid-body
 * physics (computed here in double), the push-out, pieces the sweep
 * ignores, the polyline successors and the resting contacts.
 */
#include "collide_test.h"

#include <gtest/gtest.h>

namespace {

/* The first sweep of car 0's frame, stopped at its earliest wall hit. */
void sweep_to_first_hit(const CollideBuild &b, CollideWorld &w)
{
    // The steps depend on one another: the contacts are filled from the cars, begin_frame opens a
    // frame of 1/60 s, plan_motion lays out the path, and sweep_walls then looks for a hit along
    // it.
    b.init(w.race());
    sim_collide_read_cars(w.race());
    uint32_t k = w.contact(0);
    b.begin_frame(k, 1.0f / 60.0f);
    sim_collide_set_car_contact(k, 0);
    b.plan_motion(k);
    // A fatal failure returns from this helper alone and the calling test runs on, so the callers
    // assert the kind of hit themselves before they use it.
    ASSERT_EQ(b.sweep_walls(k), 1);
    b.advance_to(k, guest_get(k, CT_HIT_TIME));
}

// A snapshot of the body, taken before and after a response. The fields are double so that the
// physics worked out from them adds no float rounding of its own.
struct Motion {
    double vx, vy, rate, x, y;
};

Motion motion_of(uint32_t k)
{
    return {guest_get(k, CT_VEL, 0), guest_get(k, CT_VEL, 1), guest_get(k, CT_RATE), guest_get(k, CT_POS, 0),
            guest_get(k, CT_POS, 1)};
}

/* The velocity of the body point at world offset (rx, ry) from the
 * reference point, along (nx, ny). */
double point_speed(const Motion &m, double rx, double ry, double nx, double ny)
{
    // Turning adds rate * (-ry, rx) to the velocity, and the sum is projected on the normal. With
    // a rate of 0.5 and an arm of (1, 2) the point gains (-1, 0.5).
    return (m.vx - m.rate * ry) * nx + (m.vy + m.rate * rx) * ny;
}

/* A wall along y = 10 whose front faces the cars below it. */
CollideCourse wall_above()
{
    CollideCourse c;
    // The order of the points picks the front: the direction is (-1, 0), and a quarter turn to the
    // left gives the normal (0, -1), down towards the cars. Swapped, the wall would face up.
    c.wall({{100, 10}, {-100, 10}});
    return c;
}

} // namespace

TEST(CollideWalls, VertexHitRestitutionIsAWentiethAndFrictionStaysInItsCone)
{
    for (const CollideBuild &b : kCollideBuilds) {
        SCOPED_TRACE(b.name);
        HostRoundToZero rz;
        CollideWorld w(1, wall_above());
        HitMessages messages;
        messages.install();
        // A body point stands sin(h) * bx + cos(h) * by above the reference point, so with h = 0.3
        // the front corner with positive bx leads. At 12 m/s the frame covers 0.2 m.
        w.place(0, 0.0f, 7.65f, 0.3f, 2.0f, 12.0f, 0.5f);
        sweep_to_first_hit(b, w);
        uint32_t k = w.contact(0);
        ASSERT_EQ(guest_get(k, CT_HIT_VERTEX_WALL), 1);
        int vi = guest_get(k, CT_HIT_VERTEX);
        EXPECT_EQ(vi, 1) << "the front right corner reaches the wall first";
        uint32_t v = collide_vertex(k, vi);
        Motion before = motion_of(k);
        // The arm is taken once, at the moment of contact, and serves for the speeds before and
        // after, so that the two differ by the response alone.
        double rx = guest_get(v, VX_NOW, 0) - before.x, ry = guest_get(v, VX_NOW, 1) - before.y;
        EXPECT_NEAR(guest_get(v, VX_NOW, 1), 10.0, 1e-3) << "advanced to the moment of contact";
        double nx = -guest_get(k, CT_HIT_WALL_DIR, 1), ny = guest_get(k, CT_HIT_WALL_DIR, 0);
        EXPECT_NEAR(ny, -1.0, 1e-6) << "the wall's normal faces the car";

        b.respond_vertex_wall(k);
        Motion after = motion_of(k);
        double closing = point_speed(before, rx, ry, nx, ny), leaving = point_speed(after, rx, ry, nx, ny);
        // The normal points at the car, so approaching is negative: a vertex closing at -12 m/s
        // has to leave at 0.6.
        EXPECT_LT(closing, 0.0);
        EXPECT_NEAR(leaving / closing, -0.05, 1e-4);
        /* the change of momentum: the normal impulse plus friction at most
         * half as large, along the wall */
        double mass = 1200.0;
        // The impulse is worked out from the change of velocity, not read from the response. The
        // mass has to equal that of the car CollideWorld builds by default, or the strength check
        // below fails.
        double px = (after.vx - before.vx) * mass, py = (after.vy - before.vy) * mass;
        // With the normal (0, -1) this comes to normal = -py and along = px.
        double normal = px * nx + py * ny, along = -px * ny + py * nx;
        EXPECT_GT(normal, 0.0);
        // The last factor leaves room for rounding when the friction sits right on the limit.
        EXPECT_LE(std::fabs(along), 0.5 * normal * 1.0001);
        ASSERT_EQ(messages.posts.size(), 1u);
        EXPECT_EQ(messages.posts[0].kind, COLLIDE_EVENT_WALL);
        // For a vertex the part is its index. An edge reports its index plus 8, which keeps it
        // apart from the eight vertices.
        EXPECT_EQ(messages.posts[0].part, 1);
        EXPECT_NEAR(messages.posts[0].strength, normal, normal * 1e-3);
        // The contact keeps the strength scaled down: an impulse of 15000 is stored as 0.15.
        EXPECT_NEAR(guest_get(k, CT_FRAME_STRENGTH), messages.posts[0].strength / 100000.0f, 1e-6f);
        EXPECT_EQ(guest_get(v, VX_FLAGS) & VX_ON_WALL, VX_ON_WALL) << "the vertex now rests on the wall";
        EXPECT_EQ(guest_get(k, CT_FRAME_WALL), 1);
        EXPECT_EQ(guest_get(k, CT_FRAME_FRONT), 1);
    }
}

TEST(CollideWalls, WallPointEnteringAnEdgeRestitutionIsAWentieth)
{
    for (const CollideBuild &b : kCollideBuilds) {
        SCOPED_TRACE(b.name);
        HostRoundToZero rz;
        CollideCourse c;
        // The wall runs straight away from the car, so the nose meets its start point. Standing
        // 0.2 beside the centre line, the post gives the impulse a lever arm.
        c.wall({{0.2f, 2.3f}, {0.2f, 50.0f}}, false, 1); /* a post at its start */
        CollideWorld w(1, c);
        HitMessages messages;
        messages.install();
        w.place(0, 0.0f, 0.0f, 0.0f, 1.0f, 10.0f, 0.2f);
        sweep_to_first_hit(b, w);
        uint32_t k = w.contact(0);
        ASSERT_EQ(guest_get(k, CT_HIT_WALL_POINT), 1);
        EXPECT_EQ(guest_get(k, CT_HIT_WALL_EDGE), 1) << "the nose";
        Motion before = motion_of(k);
        // The contact point is the post, which stands still, so the arm runs to its course
        // coordinates and not to a vertex.
        double rx = 0.2 - before.x, ry = 2.3 - before.y;
        double h = guest_get(k, CT_HEADING);
        uint32_t e = collide_edge(k, 1);
        double bnx = guest_get(e, EG_NORMAL, 0), bny = guest_get(e, EG_NORMAL, 1);
        // The edge normal is held in the body's axes and is turned by the heading here. It points
        // out of the car, so closing is positive, the reverse of the vertex test; the ratio of the
        // speeds keeps its sign.
        double nx = std::cos(h) * bnx - std::sin(h) * bny, ny = std::sin(h) * bnx + std::cos(h) * bny;
        b.respond_wall_point(k);
        Motion after = motion_of(k);
        double closing = point_speed(before, rx, ry, nx, ny), leaving = point_speed(after, rx, ry, nx, ny);
        EXPECT_GT(closing, 0.0) << "the nose runs onto the post";
        EXPECT_NEAR(leaving / closing, -0.05, 1e-4);
        ASSERT_EQ(messages.posts.size(), 1u);
        EXPECT_EQ(messages.posts[0].part, 9) << "edge 1 + 8";
    }
}

TEST(CollideWalls, PushOutLeavesNoVertexBeyondTheWall)
{
    // Each case moves 0.25 m along y in the frame. The slanted wall has a slope of 40 / 200 = 0.2
    // and crosses x = 0 at y = 10, like the level ones.
    const struct {
        const char *what;
        Xy p0, p1;
        float x, y, heading, vx, vy;
    } cases[] = {
        {"square on", {100, 10}, {-100, 10}, 0.0f, 7.65f, 0.0f, 0.0f, 15.0f},
        {"turned car", {100, 10}, {-100, 10}, 0.0f, 7.6f, 0.3f, 3.0f, 15.0f},
        {"slanted wall", {100, 30}, {-100, -10}, 0.0f, 7.75f, 0.0f, 0.0f, 15.0f},
    };
    for (const CollideBuild &b : kCollideBuilds) {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << b.name << " " << c.what);
            HostRoundToZero rz;
            CollideCourse course;
            course.wall({c.p0, c.p1}, false, 2); /* no part in the sweep */
            CollideWorld w(1, course);
            HitMessages messages;
            messages.install();
            w.place(0, c.x, c.y, c.heading, c.vx, c.vy);
            b.init(w.race());
            double deepest = 0;
            for (int k = 0; k < 8; k++) {
                /* where the frame would end without the wall */
                double bx = guest_get(collide_vertex(w.contact(0), k), VX_BODY, 0);
                double by = guest_get(collide_vertex(w.contact(0), k), VX_BODY, 1);
                double h = c.heading;
                Xy p = {(float)(c.x + c.vx / 60.0 + std::cos(h) * bx - std::sin(h) * by),
                        (float)(c.y + c.vy / 60.0 + std::sin(h) * bx + std::cos(h) * by)};
                // side_of over the wall's length is a signed distance, negative beyond the wall.
                // The minimum starts at 0 and stays there if no vertex would cross.
                deepest = std::min(deepest, side_of(c.p0, c.p1, p) / std::hypot((double)c.p1[0] - c.p0[0], (double)c.p1[1] - c.p0[1]));
            }
            // Guards the test itself: if no vertex would cross by over 1 cm, the checks after the
            // step would pass without a push-out.
            ASSERT_LT(deepest, -0.01) << "the frame would end beyond the wall";
            b.step(w.race(), 0);
            for (int k = 0; k < 8; k++) {
                double len = std::hypot((double)c.p1[0] - c.p0[0], (double)c.p1[1] - c.p0[1]);
                EXPECT_GE(side_of(c.p0, c.p1, end_vertex(w.contact(0), k)) / len, -1e-3) << "vertex " << k;
            }
            // Exact equality is meant: the push-out shifts the position and leaves the velocity as
            // it was.
            EXPECT_EQ(guest_get(w.car(0), CAR_VELOCITY, 1), c.vy) << "no impulse";
            EXPECT_TRUE(messages.posts.empty());
        }
    }
}

TEST(CollideWalls, PushOutBoxLeavesOutVertexSeven)
{
    /* turned by 0.4, vertex 7 reaches 1.468 in x, the others 1.276 at most */
    for (const CollideBuild &b : kCollideBuilds) {
        // 1.40 lies between the two reaches, so a box around vertices 0 to 6 misses the wall and
        // nothing moves. 1.25 lies under 1.276, so the box meets the wall and vertex 7 then counts
        // too: the car goes back by 1.468 - 1.25, about 0.218, hence the limit of -0.2.
        for (float wall_x : {1.40f, 1.25f}) {
            SCOPED_TRACE(testing::Message() << b.name << " wall at " << wall_x);
            HostRoundToZero rz;
            CollideCourse course;
            course.wall({{wall_x, -50}, {wall_x, 50}});
            CollideWorld w(1, course);
            w.place(0, 0, 0, 0.4f);
            b.init(w.race());
            b.step(w.race(), 0);
            double seven = side_of({wall_x, -50}, {wall_x, 50}, end_vertex(w.contact(0), 7)) / 100.0;
            if (wall_x > 1.3f) {
                EXPECT_NEAR(seven, -(1.4676 - 1.40), 1e-3) << "left beyond the wall";
                EXPECT_EQ(w.x(0), 0.0f);
            } else {
                EXPECT_GE(seven, -1e-3) << "pushed out";
                EXPECT_LT(w.x(0), -0.2f);
            }
        }
    }
}

TEST(CollideWalls, IgnoredPiecesLetTheSweepThroughOthersStopIt)
{
    for (const CollideBuild &b : kCollideBuilds) {
        // Flags 0 is the control: the same car and wall give a hit, so the 0 returned for flags 2
        // cannot come from a car that falls short.
        for (uint16_t flags : {0, 2}) {
            SCOPED_TRACE(testing::Message() << b.name << " flags " << flags);
            HostRoundToZero rz;
            CollideCourse course;
            course.wall({{100, 10}, {-100, 10}}, false, flags);
            CollideWorld w(1, course);
            w.place(0, 0.0f, 7.65f, 0.0f, 0.0f, 15.0f);
            b.init(w.race());
            sim_collide_read_cars(w.race());
            uint32_t k = w.contact(0);
            b.begin_frame(k, 1.0f / 60.0f);
            b.plan_motion(k);
            EXPECT_EQ(b.sweep_walls(k), flags ? 0 : 1);
        }
    }
}

TEST(CollideWalls, WallsComeFromTheGroundUnderTheBoxWithoutAWord)
{
    /* the ground ends at 200; a wall at x 250 is listed for the triangles
     * (wide margin) but only reachable through a word */
    for (const CollideBuild &b : kCollideBuilds) {
        // With all bits set the walls are looked up from the ground under the box, and at x 250
        // there is none. Word 0 leads to the wall although the car is off the ground.
        for (uint32_t word : {0xFFFFFFFFu, 0u}) {
            SCOPED_TRACE(testing::Message() << b.name << " word " << word);
            HostRoundToZero rz;
            CollideCourse course;
            course.wall({{350, 10}, {150, 10}});
            CollideWorld w(1, course, CarShape(), 100.0f);
            w.place(0, 250.0f, 7.65f, 0.0f, 0.0f, 15.0f);
            // The word sits in the car record, so it is written before the cars are read into the
            // contacts.
            guest_set(w.car(0), CAR_GROUND_WORD, word);
            b.init(w.race());
            sim_collide_read_cars(w.race());
            uint32_t k = w.contact(0);
            b.begin_frame(k, 1.0f / 60.0f);
            b.plan_motion(k);
            EXPECT_EQ(b.sweep_walls(k), word == 0 ? 1 : 0);
        }
    }
}

TEST(CollideWalls, PolylineSuccessorsOfCarsAndGadgets)
{
    CollideCourse course;
    course.wall({{0, 0}, {10, 0}, {10, 10}}, true); /* points 0, 1, 2, closed */
    course.wall({{50, 0}, {60, 0}});               /* points 3, 4, open */
    CollideWorld w(1, course);
    uint32_t walls = guest_get(w.world.surface, SURFACE_WALLS);
    // The points of all polylines lie in one run of 16-byte records: point 3 is 48 bytes in. For
    // -1 the unsigned product wraps and gives walls - 16.
    auto at = [&](int i) { return walls + 16u * (uint32_t)i; };
    const struct {
        int point, next, prev, gadget_next;
    } cases[] = {
        {0, 1, 2, 1},  /* first of the closed polyline: its predecessor is its last */
        {1, 2, 0, 2},
        {2, 0, 1, -1}, /* last: back to the first; the gadgets' rule lands one before */
        {3, 4, 2, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.point);
        EXPECT_EQ(sim_collide_wall_next(at(c.point)), at(c.next));
        // Point 3 starts an open polyline, and its predecessor is plainly the record before it,
        // point 2 of the closed one, while point 0 wraps round to 2.
        EXPECT_EQ(sim_collide_wall_prev(at(c.point)), at(c.prev));
        EXPECT_EQ(sim_course_gadget_wall_next(at(c.point)), at(c.gadget_next));
    }
}

TEST(CollideWalls, RestingVertexSlidesOntoTheNextOrPreviousPiece)
{
    /* A -> B -> C: a wall along y = 10 going -x, then bending up */
    const Xy A = {20, 10}, B = {0, 10}, C = {-20, 14};
    // At x = -2 the piece B -> C stands at y = 10 + 2 * 4 / 20 = 10.4. A vertex at 10.9 is beyond
    // it and goes on resting; one at 10.1 is in front and comes free. At x = 1 the vertex is back
    // over A -> B, 0.2 beyond y = 10.
    const struct {
        const char *what;
        int rests_on; /* 0: A, 1: B */
        Xy vertex;
        int moves_to, keeps_resting;
    } cases[] = {
        {"past B: onto B -> C", 0, {-2.0f, 10.9f}, 1, 1},
        {"back before B: onto A -> B", 1, {1.0f, 10.2f}, 0, 1},
        {"in front of the new piece: leaves the wall", 0, {-2.0f, 10.1f}, 1, 0},
    };
    for (const CollideBuild &b : kCollideBuilds) {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << b.name << " " << c.what);
            HostRoundToZero rz;
            CollideCourse course;
            course.wall({A, B, C});
            CollideWorld w(1, course);
            w.place(0, 0, 0, 0, 0.0f, 5.0f);
            b.init(w.race());
            sim_collide_read_cars(w.race());
            uint32_t k = w.contact(0);
            b.begin_frame(k, 1.0f / 60.0f);
            uint32_t walls = guest_get(w.world.surface, SURFACE_WALLS);
            uint32_t v = collide_vertex(k, 1);
            Xy from = c.rests_on == 0 ? A : B, to = c.rests_on == 0 ? B : C;
            double len = std::hypot((double)to[0] - from[0], (double)to[1] - from[1]);
            // Flag, piece and unit direction describe one contact and have to agree.
            guest_set(v, VX_FLAGS, VX_ON_WALL);
            guest_set(v, VX_WALL, walls + 16u * (uint32_t)c.rests_on);
            guest_set(v, VX_WALL_DIR, 0, (float)((to[0] - from[0]) / len));
            guest_set(v, VX_WALL_DIR, 1, (float)((to[1] - from[1]) / len));
            guest_set(v, VX_NOW, 0, c.vertex[0]);
            guest_set(v, VX_NOW, 1, c.vertex[1]);
            b.keep_wall_contacts(k);
            Xy nf = c.moves_to == 0 ? A : B, nt = c.moves_to == 0 ? B : C;
            double nl = std::hypot((double)nt[0] - nf[0], (double)nt[1] - nf[1]);
            // Piece and direction change over even when the vertex then leaves the wall, as in the
            // third case.
            EXPECT_EQ(guest_get(v, VX_WALL), walls + 16u * (uint32_t)c.moves_to);
            EXPECT_NEAR(guest_get(v, VX_WALL_DIR, 0), (nt[0] - nf[0]) / nl, 1e-6);
            EXPECT_NEAR(guest_get(v, VX_WALL_DIR, 1), (nt[1] - nf[1]) / nl, 1e-6);
            EXPECT_EQ(guest_get(v, VX_FLAGS) & VX_ON_WALL, c.keeps_resting ? VX_ON_WALL : 0);
            if (c.keeps_resting) {
                /* the car moved by the vertex's way to its foot on the piece,
                 * and keeps only its velocity along the piece */
                double dx = (nt[0] - nf[0]) / nl, dy = (nt[1] - nf[1]) / nl;
                // The car was placed at (0, 0), so its position now is the shift itself.
                Xy moved = {c.vertex[0] + guest_get(k, CT_POS, 0), c.vertex[1] + guest_get(k, CT_POS, 1)};
                EXPECT_NEAR(side_of(nf, nt, moved) / nl, 0.0, 1e-5);
                double vx = guest_get(k, CT_VEL, 0), vy = guest_get(k, CT_VEL, 1);
                // A zero cross product means the velocity lies along the piece. Of (0, 5), about
                // 0.98 m/s is left on B -> C and nothing on A -> B.
                EXPECT_NEAR(vx * dy - vy * dx, 0.0, 1e-5);
            }
        }
    }
}

namespace {

/* The box scan's test callback: records the pieces and, on one of them,
 * moves a wall point (as a test writing guest memory may). */
struct ScanProbe {
    std::vector<uint32_t> tested;
    uint32_t move_on = 0, point = 0;
    float x = 0, z = 0;
};
// The callback gets no context argument, so the probe is a global, and each case has to reset it.
ScanProbe scan_probe;

void probe_piece(uint32_t q, uint32_t)
{
    scan_probe.tested.push_back(q);
    // The piece is recorded before the point moves, so the move can affect only what the scan
    // finds afterwards.
    if (q == scan_probe.move_on) {
        guest_set(scan_probe.point, WALL_X, scan_probe.x);
        guest_set(scan_probe.point, WALL_Z, scan_probe.z);
    }
}

} // namespace

TEST(CollideWalls, TheBoxScanSeesAWallPointATestMoved)
{
    /* Pieces 0 (P0 -> P1) and 1 (P1 -> P2) against the box -5 ... 5: a
     * test on piece 0 that moves P1 decides piece 1 by P1's new place. */
    const struct {
        const char *what;
        Xy p1;
        bool move;
        Xy moved;
        int tested; /* pieces 0 .. tested - 1 */
    } cases[] = {
        {"P1 beside the box: piece 1 stays out", {20, 0}, false, {}, 1},
        {"P1 moved into the box", {20, 0}, true, {0, 0}, 2},
        {"P1 in the box: piece 1 is tested", {0, 0}, false, {}, 2},
        {"P1 moved away beside P2", {0, 0}, true, {60, 40}, 1},
    };
    const struct {
        const char *name;
        decltype(&sim_collide_walls_in_box) scan;
    } builds[] = {{"exact", sim_collide_walls_in_box}, {"native-float", sim_collide_walls_in_box_nf}};
    for (const auto &bd : builds)
        for (bool low : {false, true})
            for (const auto &c : cases) {
                SCOPED_TRACE(std::string(bd.name) + ": " + c.what + (low ? ", wall points low in the image" : ""));
                HostRoundToZero rz;
                CollideCourse course;
                course.wall({{-20, 0}, c.p1, {60, 0}});
                CollideWorld w(1, course);
                sim_collide_init(w.race());
                sim_collide_read_cars(w.race());
                if (low) { /* where an entry can name records below address 0: the guarded reads */
                    uint8_t points[3 * SURFACE_WALL_SIZE];
                    // The records are copied before the surface is pointed at 0x400, because the
                    // copy finds them through that same field.
                    guest_copy_out(points, guest_get(w.world.surface, SURFACE_WALLS), sizeof points);
                    guest_copy_in(0x400u, points, sizeof points);
                    guest_set(w.world.surface, SURFACE_WALLS, 0x400u);
                }
                uint32_t walls = guest_get(w.world.surface, SURFACE_WALLS);
                scan_probe = ScanProbe();
                if (c.move) {
                    scan_probe.move_on = walls;
                    scan_probe.point = walls + SURFACE_WALL_SIZE;
                    scan_probe.x = c.moved[0];
                    // Wall records hold the course's z, which is minus the y used in these tests.
                    scan_probe.z = -c.moved[1];
                }
                bd.scan(w.contact(0), -5, -5, 5, 5, probe_piece);
                std::vector<uint32_t> want;
                for (int i = 0; i < c.tested; i++)
                    want.push_back(walls + SURFACE_WALL_SIZE * (uint32_t)i);
                // Comparing whole lists checks order and repeats too: each expected piece has to
                // turn up once, in the order of the records.
                EXPECT_EQ(scan_probe.tested, want);
            }
}
