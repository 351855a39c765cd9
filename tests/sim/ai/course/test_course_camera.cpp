/*
 * The camera points' course queries: the triangle under a point and the
 * sweep toward a target, stopped by walls and by the end of the ground.
 */
#include "course_test.h"

#include <gtest/gtest.h>

namespace {

// Stands for no ground triangle in both directions: passed in as the word when none is known yet,
// and expected back from the surface query when it finds no ground.
const uint32_t kNone = 0xFFFFFFFFu;

/* Flat ground x -50 ... 200, z -50 ... 50 at y = 0, and `walls`. */
FixtureRnw4 ground(const std::function<void(FixtureRnw4 &)> &walls = nullptr)
{
    FixtureRnw4 r;
    fixture_rnw4_add_square(r, -50, -50, 200, 50, 0);
    if (walls)
        walls(r);
    // Runs after the callback so that the walls it added are there to be listed.
    fixture_rnw4_list_walls(r, 1.0f);
    r.depth = 3;
    return r;
}

/* A wall across the +x path at x = `x`, from z = 5 to z = -5 (the side it
 * stops is the one a point comes from travelling +x). */
void wall_at(FixtureRnw4 &r, float x) { fixture_rnw4_add_wall(r, {{x, 5}, {x, -5}}, false); }

// The result of one sweep. `stopped` is 1 when a wall ended it; running out of ground also ends a
// sweep early but leaves it 0.
struct Sweep {
    int stopped;
    float out[3];
    uint32_t word;
};

// The word goes in and out through `Sweep::word`, so a test can seed it here and compare what the
// sweep left there.
Sweep sweep(const CourseWorld &w, float margin, std::array<float, 3> from, std::array<float, 3> to,
            uint32_t word = kNone)
{
    Sweep s;
    s.word = word;
    s.stopped = sim_course_sweep_point(w.course(), margin, from.data(), to.data(), s.out, &s.word);
    return s;
}

} // namespace

TEST(CourseCamera, SweepsInTheOpen)
{
    HostRoundToZero rz;
    // The wall spans z -5 ... 5 only, so the cases at z = 20 and z = 8 pass clear of it, and the
    // one at z = 0 meets it from behind.
    CourseWorld w(ground([](FixtureRnw4 &r) { wall_at(r, 3); }));
    // The expected points follow from 4 m steps. Ten steps from x = 10 end at 50, short of the
    // target at 110. From 190 the steps reach 194 and 198; the next, 202, lies past the ground's
    // edge at 200. When the target is within reach the margin is added beyond it: 10 m plus 1 m
    // gives 21.
    const struct {
        const char *what;
        float margin;
        std::array<float, 3> from, to;
        int stopped;
        std::array<float, 3> out;
        float tolerance;
    } cases[] = {
        {"to itself", 1, {10, 0.5f, 20}, {10, 0.5f, 20}, 0, {10, 0.5f, 20}, 0},
        {"100 m: ten steps, 40 m", 0, {10, 0.5f, 20}, {110, 0.5f, 20}, 0, {50, 0.5f, 20}, 1e-4f},
        {"10 m with margin 1: 11 m", 1, {10, 0.5f, 20}, {20, 0.5f, 20}, 0, {21, 0.5f, 20}, 1e-4f},
        {"a climb of 10 m", 0, {10, 0.5f, 20}, {10, 10.5f, 20}, 0, {10, 10.5f, 20}, 1e-4f},
        {"over the end of the ground: the last step with ground", 0, {190, 0.5f, 20}, {230, 0.5f, 20}, 0,
         {198, 0.5f, 20}, 1e-4f},
        {"through the wall from its back", 0.5f, {5, 0.5f, 0}, {-5, 0.5f, 0}, 0, {-5.5f, 0.5f, 0}, 1e-4f},
        {"beside the wall", 0.5f, {0, 0.5f, 8}, {10, 0.5f, 8}, 0, {10.5f, 0.5f, 8}, 1e-4f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Sweep s = sweep(w, c.margin, c.from, c.to);
        EXPECT_EQ(s.stopped, c.stopped);
        for (int a = 0; a < 3; a++)
            EXPECT_NEAR(s.out[a], c.out[a], c.tolerance) << a;
    }
    Sweep s = sweep(w, 0, {10, 0.5f, 20}, {20, 0.5f, 20});
    EXPECT_EQ(s.word, sim_course_surface_below(w.course(), s.out)) << "the word follows the ground";
    // The seed is no real result, so getting it back unchanged shows that no query wrote to it.
    s = sweep(w, 0, {10, 0.5f, 20}, {10, 0.5f, 20}, 0x1234u);
    EXPECT_EQ(s.word, 0x1234u) << "a sweep to itself queries nothing";
}

TEST(CourseCamera, WallsStopTheSweepTheMarginShort)
{
    HostRoundToZero rz;
    const struct {
        const char *what;
        std::function<void(FixtureRnw4 &)> walls;
        // Expected x: the wall's x less the 0.5 m margin, such as 3 - 0.5 = 2.5.
        float stop;
    } cases[] = {
        {"a wall 3 m ahead, margin 0.5", [](FixtureRnw4 &r) { wall_at(r, 3); }, 2.5f},
        {"the first listed of two walls, not the nearer", [](FixtureRnw4 &r) {
             // Both walls lie within the first 4 m step. The first listed gives 3.5 - 0.5 = 3; the
             // nearer one would give 1.
             wall_at(r, 3.5f);
             wall_at(r, 1.5f);
         }, 3.0f},
        {"a closed polyline's closing piece leads back to its first point",
         [](FixtureRnw4 &r) { fixture_rnw4_add_wall(r, {{3, -5}, {10, -5}, {10, 5}, {3, 5}}, true); }, 2.5f},
        {"a wall in the third step", [](FixtureRnw4 &r) { wall_at(r, 10); }, 9.5f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CourseWorld w(ground(c.walls));
        Sweep s = sweep(w, 0.5f, {0, 0.5f, 0}, {30, 0.5f, 0});
        EXPECT_EQ(s.stopped, 1);
        EXPECT_NEAR(s.out[0], c.stop, 1e-5);
        EXPECT_NEAR(s.out[1], 0.5f, 1e-6);
        EXPECT_NEAR(s.out[2], 0.0f, 1e-6);
    }
    /* a hit within 0.001 m of the start keeps the crossing point itself */
    CourseWorld w(ground([](FixtureRnw4 &r) { wall_at(r, 0.0005f); }));
    // Taking the margin off here would put the point at x = -0.4995, behind the start.
    Sweep s = sweep(w, 0.5f, {0, 0.5f, 0}, {30, 0.5f, 0});
    EXPECT_EQ(s.stopped, 1);
    EXPECT_NEAR(s.out[0], 0.0005f, 1e-6);
}

TEST(CourseCamera, WallCrossAndSuccessor)
{
    HostRoundToZero rz;
    CourseWorld w(ground([](FixtureRnw4 &r) {
        wall_at(r, 3);                                                       /* points 0, 1 */
        fixture_rnw4_add_wall(r, {{20, -5}, {30, -5}, {30, 5}, {20, 5}}, true); /* points 2 ... 5 */
    }));
    // Wall points are 16-byte records, so point n lies at `walls + 16 * n`.
    uint32_t walls = guest_get(w.surface(), SURFACE_WALLS);
    EXPECT_EQ(sim_course_wall_successor(walls), walls + 16);
    EXPECT_EQ(sim_course_wall_successor(walls + 16 * 2), walls + 16 * 3) << "a first point's positive link";
    // Point 5 closes the loop to point 2: 5 + 1 + link = 2, so its link is -4.
    EXPECT_EQ(sim_course_wall_successor(walls + 16 * 5), walls + 16 * 2) << "q + 16 + link x 16";

    // The segment crosses x = 3 one metre before its end at x = 4, so the fraction is 1 / 4. The
    // height there is 3 - 0.25 x 2 = 2.5.
    CourseSegment seg = {{0, 1, 0}, {4, 3, 0}, 0, {0, 0, 0}, 0};
    ASSERT_TRUE(sim_course_wall_cross(walls, &seg));
    EXPECT_EQ(seg.fraction, 0.25f) << "measured back from the end";
    EXPECT_EQ(seg.hit_point[0], 3.0f);
    EXPECT_EQ(seg.hit_point[1], 2.5f);
    EXPECT_EQ(seg.hit_point[2], 0.0f);
    const struct {
        const char *what;
        CourseSegment seg;
    } misses[] = {
        {"ending before the wall", {{0, 0, 0}, {2.9f, 0, 0}, 0, {}, 0}},
        {"starting beyond it", {{3.1f, 0, 0}, {6, 0, 0}, 0, {}, 0}},
        {"from its back", {{6, 0, 0}, {0, 0, 0}, 0, {}, 0}},
        {"beside its end", {{0, 0, 5.1f}, {6, 0, 5.1f}, 0, {}, 0}},
        {"beside its other end", {{0, 0, -5.1f}, {6, 0, -5.1f}, 0, {}, 0}},
    };
    // Copies each case, because the call takes a segment it can write to and the table is const.
    for (auto m : misses)
        EXPECT_FALSE(sim_course_wall_cross(walls, &m.seg)) << m.what;
    // The wall's end at z = 5 counts as part of it, while z = 5.1 above already misses.
    CourseSegment touching = {{0, 0, 5}, {6, 0, 5}, 0, {}, 0};
    EXPECT_TRUE(sim_course_wall_cross(walls, &touching)) << "through the wall's end point";

    /* the word's triangle names the walls; without a word the ground at
     * the box's middle does */
    CourseSegment open = {{0, 0.5f, 0}, {4, 0.5f, 0}, 0, {}, 0};
    sim_course_segment_walls(w.surface(), kNone, 0, 0, 4, 0, &open);
    EXPECT_EQ(open.hit, 1);
    CourseSegment none = {{0, 0.5f, 0}, {4, 0.5f, 0}, 0, {}, 0};
    // The segment is the same one that hit above; only the box has moved, its middle now at (502,
    // 500), off the ground.
    sim_course_segment_walls(w.surface(), kNone, 500, 500, 504, 500, &none);
    EXPECT_EQ(none.hit, 0) << "no ground in the middle of the box";
}

TEST(CourseCamera, SurfaceBelow)
{
    HostRoundToZero rz;
    CourseWorld w(ground());
    CourseHit hit;
    float above[3] = {10, 5, 10};
    // The reference word comes from a plain ground query 5 m up at the same x and z as the first
    // three cases, so those that find ground must name this same triangle.
    ASSERT_TRUE(sim_course_ground_query(w.surface(), &hit, above));
    const struct {
        const char *what;
        float p[3];
        uint32_t word;
    } cases[] = {
        {"above the ground", {10, 5, 10}, sim_course_hit_word(&hit)},
        {"up to 10 m below the ground", {10, -9.5f, 10}, sim_course_hit_word(&hit)},
        {"more than 10 m below the box", {10, -11.5f, 10}, kNone},
        {"beside the course", {300, 5, 10}, kNone},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sim_course_surface_below(w.course(), c.p), c.word) << c.what;
}
