/*
 * Course distance from the road sections: the quad coordinates, the
 * distance over the start line, the hint rules and the choice between
 * quads, in both builds.
 */
#include "course_test.h"

#include <gtest/gtest.h>

namespace {

FixtureSection section(float x, float y, float distance)
{
    FixtureSection s;
    s.points = {{{x, y, 0}, {x, y, 16}, {x, y, 32}}};
    s.distance = distance;
    return s;
}

/* Ground 0 ... 16 x 0 ... 64 at y = 0; the road runs +x from section 1
 * (x = 0, 5030 m) to section 0 (x = 16, 10 m): the strip over the start
 * line of a 5040 m course. */
FixtureRnw4 start_line(int depth)
{
    FixtureRnw4 r;
    r.header_value = 5040.0f;
    fixture_rnw4_add_square(r, 0, 0, 16, 64, 0);
    r.sections = {section(16, 0, 10), section(0, 0, 5030)};
    r.depth = depth;
    return r;
}

} // namespace

TEST(CourseDistance, QuadCoordinates)
{
    HostRoundToZero rz;
    const float a[3] = {0, 0, 0}, b[3] = {16, 4, 0}, c[3] = {0, 8, 16}, d[3] = {16, 12, 16};
    const struct {
        const char *what;
        float p[3];
        int inside;
        float along, across, height;
    } cases[] = {
        {"inside", {4, 10, 8}, 1, 0.25f, 0.5f, 5},
        {"on the edge A-C", {0, 0, 8}, 1, 0, 0.5f, -4},
        {"on the edge C-D", {8, 20, 16}, 1, 0.5f, 1, 10},
        {"on a corner", {16, 4, 0}, 1, 1, 0, 0},
        {"before A-C", {-0.01f, 0, 8}, 0, 0, 0, 0},
        {"beside A-B", {8, 0, -0.01f}, 0, 0, 0, 0},
        {"beyond B-D", {16.01f, 0, 8}, 0, 0, 0, 0},
        {"beside C-D", {8, 0, 16.01f}, 0, 0, 0, 0},
    };
    for (const CourseBuild &bd : kCourseBuilds)
        for (const auto &k : cases) {
            SCOPED_TRACE(std::string(bd.name) + ": " + k.what);
            float out[3] = {-1, -1, -1};
            ASSERT_EQ(bd.quad_coords(out, k.p, a, b, c, d), k.inside);
            if (k.inside) {
                EXPECT_NEAR(out[0], k.along, 1e-6);
                EXPECT_NEAR(out[1], k.across, 1e-6);
                EXPECT_NEAR(out[2], k.height, 1e-5);
            }
        }
    /* a section whose two points coincide: the quad is a triangle */
    const float apex[3] = {0, 0, 0}, b2[3] = {16, 0, 0}, d2[3] = {16, 0, 16}, p[3] = {8, 0, 4};
    for (const CourseBuild &bd : kCourseBuilds) {
        float out[3];
        ASSERT_TRUE(bd.quad_coords(out, p, apex, b2, apex, d2)) << bd.name;
        EXPECT_EQ(out[0], 0.5f);
        EXPECT_EQ(out[1], 0.5f);
        float none[3];
        EXPECT_FALSE(bd.quad_coords(none, p, apex, apex, apex, apex)) << "no quad at all";
    }
}

TEST(CourseDistance, OverTheStartLine)
{
    HostRoundToZero rz;
    CourseWorld w(start_line(0));
    const struct {
        float x;
        float distance, tolerance;
    } cases[] = {
        {4.0f, 5035.0f, 0},      /* along 0.25 */
        {8.0f, 5040.0f, 0},      /* along 0.5: the course length itself, kept */
        {14.4f, 8.0f, 1e-3f},    /* along 0.9: 5048, brought back */
    };
    for (const CourseBuild &b : kCourseBuilds)
        for (const auto &c : cases) {
            float p[3] = {c.x, 1, 8};
            uint32_t hint = 0xFFFFFFFFu;
            EXPECT_NEAR(b.line_nearest(w.course(), p, &hint), c.distance, c.tolerance) << b.name << " " << c.x;
        }
}

TEST(CourseDistance, Hints)
{
    HostRoundToZero rz;
    CourseWorld w(start_line(1)); /* two leaves, both listing both sections */
    for (const CourseBuild &b : kCourseBuilds) {
        SCOPED_TRACE(b.name);
        float on[3] = {4, 1, 8}, below[3] = {4, -50, 8}, beside[3] = {40, 1, 8};
        CourseHit under;
        ASSERT_TRUE(b.ground_query(w.surface(), &under, on));
        uint32_t word = sim_course_hit_word(&under);

        uint32_t hint = 0x00000005u; /* leaf 0: a fresh query from 1000 m above */
        EXPECT_EQ(b.line_nearest(w.course(), on, &hint), 5035.0f);
        EXPECT_EQ(hint, word);
        hint = 0xFFFFFFFFu;
        EXPECT_EQ(b.line_nearest(w.course(), below, &hint), 0.0f)
            << "found from above, but its leaf 0 sends the search to a query from the position";
        EXPECT_EQ(hint, word);

        hint = 0x00010003u; /* leaf 1: no query at all */
        EXPECT_EQ(b.line_nearest(w.course(), below, &hint), 5035.0f);
        EXPECT_EQ(hint, 0x00010003u);
        EXPECT_EQ(b.distance_in_leaf(w.surface(), below, &hint), 5035.0f);
        EXPECT_EQ(hint, 0x00010003u);

        hint = 0x00000007u;
        EXPECT_EQ(b.line_nearest(w.course(), beside, &hint), 0.0f);
        EXPECT_EQ(hint, 0xFFFFFFFFu) << "a miss from above forgets the hint";
        hint = 0x00000007u;
        EXPECT_EQ(b.distance_in_leaf(w.surface(), below, &hint), 0.0f);
        EXPECT_EQ(hint, 0x00000007u) << "a miss from the position leaves it";

        float off_road[3] = {4, 1, 50}; /* on the ground, in no section's quads */
        hint = 0xFFFFFFFFu;
        EXPECT_EQ(b.line_nearest(w.course(), off_road, &hint), 0.0f);
    }
}

TEST(CourseDistance, TheQuadNearestInHeightWins)
{
    HostRoundToZero rz;
    FixtureRnw4 r;
    r.header_value = 1000.0f;
    fixture_rnw4_add_square(r, 0, 0, 16, 32, 0);
    /* two road levels over the same ground: 0 -> 1 at 0 m, 2 -> 3 at 10 m;
     * 1 -> 2 and 3 -> 0 run backwards and contain nothing */
    r.sections = {section(0, 0, 100), section(16, 0, 116), section(0, 10, 300), section(16, 10, 316)};
    const struct {
        float y;
        std::vector<int16_t> listed;
        float distance;
    } cases[] = {
        {2, {0, 1, 2, 3}, 108},
        {9, {0, 1, 2, 3}, 308},
        {5, {0, 1, 2, 3}, 108}, /* as far from both: the first listed stays */
        {5, {2, 3, 0, 1}, 308},
    };
    for (const auto &c : cases) {
        r.leaf_sections = {c.listed};
        CourseWorld w(r);
        for (const CourseBuild &b : kCourseBuilds) {
            float p[3] = {8, c.y, 8};
            uint32_t hint = 0xFFFFFFFFu;
            EXPECT_EQ(b.line_nearest(w.course(), p, &hint), c.distance) << b.name << " at " << c.y;
        }
    }
}
