/*
 * The ground query on the k-d tree: the segment rule, the walk's split
 * rules, the leaf test and its hit record, the wheel contacts and the
 * height probe, in both builds.
 */
#include "course_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Drives a straight-down ground query against tiny hand-made meshes and checks what it reports, in
// the exact and the native-float build. A test describes a mesh in a FixtureRnw4, CourseWorld lays
// it out in guest memory, and the query takes the surface's address and a start point and fills a
// CourseHit. The helpers below give a 64 m cube as the root cell, with leaf lists written by hand
// where the order of the walk matters. HostRoundToZero comes first in each test, before the mesh
// is built, so that building and querying share one rounding mode.
const float kBox[6] = {0, 0, 0, 64, 64, 64};

// The box is set explicitly, so the split planes stay at known places whatever triangles a test
// adds.
FixtureRnw4 boxed()
{
    FixtureRnw4 r;
    r.box = std::array<float, 6>{kBox[0], kBox[1], kBox[2], kBox[3], kBox[4], kBox[5]};
    return r;
}

/* depth 1, one split byte, the two leaves' lists given */
FixtureRnw4 split_once(uint8_t split, std::vector<uint16_t> low, std::vector<uint16_t> high)
{
    // No triangles are added here: the caller supplies the mesh, and both lists index into it.
    FixtureRnw4 r = boxed();
    r.depth = 1;
    r.splits = {split};
    // Low side first: leaf 0 is the low child and leaf 1 the high one, which is how the tests read
    // hit.leaf.
    r.leaf_triangles = {low, high};
    return r;
}

// The top two bits pick the axis (0 is x, 1 is y) and the low six hold the position, so the two
// bytes are 32 and 96.
const uint8_t kSplitX = 0 << 6 | 32, kSplitY = 1 << 6 | 32; /* at 32.5 in a 64 m cell */

} // namespace

// The segment runs from the start point, or the box top if that is lower, down to the box bottom.
// A start at y = 5 is under the square at 10 m and so misses it, while a start at y = 30 passes
// the reversed square at 20 m and reports 10.
TEST(CourseGround, SegmentRuleAndOneSidedTriangles)
{
    HostRoundToZero rz;
    FixtureRnw4 r = boxed();
    fixture_rnw4_add_square(r, 0, 0, 32, 32, 10); /* triangles 0, 1 face up */
    /* triangles 2, 3: the same square at 20 m, facing down */
    fixture_rnw4_add_square(r, 0, 0, 32, 32, 20);
    // Exchanging two corners reverses the winding, which turns the normal from up to down without
    // moving the triangle.
    std::swap(r.triangles[2][1], r.triangles[2][2]);
    std::swap(r.triangles[3][1], r.triangles[3][2]);
    CourseWorld w(r);
    const struct {
        const char *what;
        float x, y, z;
        int hit;
        float height;
    } cases[] = {
        {"a downward-facing triangle is never hit", 8, 30, 24, 1, 10},
        {"above the box: from its top", 8, 1000, 24, 1, 10},
        {"outside every triangle", 40, 30, 24, 0, 0},
        {"below the surface, inside the box", 8, 5, 24, 0, 0},
        {"a point exactly at the box bottom queries", 8, 0, 24, 1, 10},
        {"below the box", 8, -0.5f, 24, 0, 0},
        {"a denormal below the box: below, as the host compares", 8, -1e-40f, 24, 0, 0},
    };
    for (const CourseBuild &b : kCourseBuilds)
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(b.name) + ": " + c.what);
            CourseHit hit;
            // A known byte pattern in the whole record lets a miss be told from a hit that wrote
            // something.
            std::memset(&hit, 0x5A, sizeof hit);
            float p[3] = {c.x, c.y, c.z};
            ASSERT_EQ(b.ground_query(w.surface(), &hit, p), c.hit);
            // The start at the box bottom is checked for its hit only; its height is not compared.
            if (c.hit && c.y > 0) {
                EXPECT_EQ(hit.y, c.height);
            }
            if (!c.hit) {
                EXPECT_EQ(bits_of(hit.x), 0x5A5A5A5Au) << "a miss leaves the hit alone";
            }
        }
}

// A square listed in just one leaf shows whether the walk went there, since the lists need not
// match where the triangles lie. Started at 32.5, the walk finds the 10 m square in leaf 1
// although 10 m is below the split: a segment that starts on the plane goes whole to the high
// side. Started at 33, it is cut at 32.5 and the low leaf is searched too.
TEST(CourseGround, WalkSplitsAndLeaves)
{
    HostRoundToZero rz;
    FixtureRnw4 plane = boxed(); /* one square at 10 m: triangles 0, 1 */
    fixture_rnw4_add_square(plane, 0, 0, 64, 64, 10);
    FixtureRnw4 on_split = boxed(); /* one square in the split plane y = 32.5 */
    fixture_rnw4_add_square(on_split, 0, 0, 64, 64, 32.5f);
    const struct {
        const char *what;
        const FixtureRnw4 *mesh;
        uint8_t split;
        std::vector<uint16_t> low, high;
        float start_y;
        int hit;
        int16_t leaf;
    } cases[] = {
        {"a start on the split plane walks the high side", &plane, kSplitY, {}, {0, 1}, 32.5f, 1, 1},
        {"... and only the high side, though its end lies below", &plane, kSplitY, {0, 1}, {}, 32.5f, 0, 0},
        {"a start above it crosses into the low side", &plane, kSplitY, {0, 1}, {}, 33.0f, 1, 0},
        {"a start below it walks the low side", &plane, kSplitY, {0, 1}, {}, 32.0f, 1, 0},
        {"the crossing takes the plane exactly: from the high cell", &on_split, kSplitY, {}, {0, 1}, 50, 1, 1},
        {"... and from the low cell", &on_split, kSplitY, {0, 1}, {}, 50, 1, 0},
        {"a vertical segment never crosses an x split", &plane, kSplitX, {0, 1}, {}, 50, 1, 0},
        {"... so the other side's list is not read", &plane, kSplitX, {}, {0, 1}, 50, 0, 0},
    };
    for (const CourseBuild &b : kCourseBuilds)
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(b.name) + ": " + c.what);
            // The split and the lists come from the case and the geometry from its mesh, so one
            // square serves several trees.
            FixtureRnw4 r = split_once(c.split, c.low, c.high);
            r.vertices = c.mesh->vertices;
            r.triangles = c.mesh->triangles;
            CourseWorld w(r);
            CourseHit hit;
            float p[3] = {16, c.start_y, 16}; /* x below the x split at 32.5 */
            ASSERT_EQ(b.ground_query(w.surface(), &hit, p), c.hit);
            // The record is not initialised here, so its leaf may be read only after a hit.
            if (c.hit) {
                EXPECT_EQ(hit.leaf, c.leaf);
            }
        }
}

// Cells are walked from the start of the segment onward, and a hit in one leaf ends the walk
// without comparing it with leaves further on. From y = 60 the high cell comes first.
TEST(CourseGround, FirstLeafWithAHitEndsTheWalk)
{
    HostRoundToZero rz;
    FixtureRnw4 r = boxed();
    fixture_rnw4_add_square(r, 0, 0, 16, 16, 35); /* triangles 0, 1, in the high cell */
    /* triangle 2: upright in the plane x = 0, from 40 m to 45 m, listed in
     * the low cell only; a vertical segment at x = 0 lies in its plane
     * (also the low part's, whose start is interpolated: 0 stays 0), so it
     * is met at the start of that part (y = 32.5), clamped to 40 */
    uint16_t v = (uint16_t)r.vertices.size();
    // At z = 8 this triangle spans y = 40 to 42.5. The low part of the segment starts at 32.5,
    // beneath it, so the reported height is raised to 40, outside the low cell.
    r.vertices.push_back({0, 40, 0});
    r.vertices.push_back({0, 45, 0});
    r.vertices.push_back({0, 40, 16});
    r.triangles.push_back({v, (uint16_t)(v + 1), (uint16_t)(v + 2)});
    for (const CourseBuild &b : kCourseBuilds) {
        SCOPED_TRACE(b.name);
        FixtureRnw4 both = r;
        both.depth = 1;
        both.splits = {kSplitY};
        both.leaf_triangles = {{2}, {0, 1}};
        CourseWorld w(both);
        CourseHit hit;
        float p[3] = {0, 60, 8};
        ASSERT_TRUE(b.ground_query(w.surface(), &hit, p));
        EXPECT_EQ(hit.y, 35.0f) << "the high leaf's hit, though the low leaf's lies higher";
        EXPECT_EQ(hit.leaf, 1);

        FixtureRnw4 low_only = both;
        // With the high leaf emptied the walk has to go on to the low one, which proves that
        // triangle 2 can be hit and was passed over before.
        low_only.leaf_triangles = {{2}, {}};
        CourseWorld w2(low_only);
        ASSERT_TRUE(b.ground_query(w2.surface(), &hit, p));
        EXPECT_EQ(hit.triangle, 2);
        EXPECT_EQ(hit.y, 40.0f);
        EXPECT_EQ(hit.x, 0.0f);
    }
}

// Two identical squares make each distance a tie. The list order decides, not the triangle number:
// 3 stands before 1 and 2 before 0, so a rule that preferred the lower number or the later entry
// would report 1 and 0 instead.
TEST(CourseGround, EqualDistancesInALeafTakeTheEarlierListed)
{
    HostRoundToZero rz;
    FixtureRnw4 r = boxed();
    fixture_rnw4_add_square(r, 0, 0, 32, 32, 10);
    fixture_rnw4_add_square(r, 0, 0, 32, 32, 10); /* the same square again: 2, 3 */
    r.leaf_triangles = {{3, 1, 2, 0}};
    CourseWorld w(r);
    for (const CourseBuild &b : kCourseBuilds) {
        CourseHit hit;
        // The square's diagonal is x = z. One point lies on each side of it, so both pairs of
        // coinciding triangles are tried.
        float below_diagonal[3] = {20, 30, 4}, above_it[3] = {4, 30, 20};
        ASSERT_TRUE(b.ground_query(w.surface(), &hit, below_diagonal));
        EXPECT_EQ(hit.triangle, 3) << b.name;
        ASSERT_TRUE(b.ground_query(w.surface(), &hit, above_it));
        EXPECT_EQ(hit.triangle, 2) << b.name;
    }
}

// A single sloping triangle with a different value at each corner makes a swapped weight or corner
// show up. At (10, 12) the weights of V0, V1 and V2 are 0.25, 0.125 and 0.625, so the height is
// 0.625 * 8 = 5.
TEST(CourseGround, HitRecord)
{
    HostRoundToZero rz;
    FixtureRnw4 r = boxed();
    /* the plane y = x / 2 over x, z in 0 ... 16 */
    r.vertices = {{0, 0, 0}, {0, 0, 16}, {16, 8, 16}};
    r.triangles = {{0, 1, 2}};
    // Shade A is a full byte over 255, so 51 gives 0.2. Shade B is the low seven bits over 127, so
    // 0x80 | 127 gives 1 and 0x80 gives 0.
    r.shades = {{0, 0x80 | 127}, {255, 0}, {51, 0x80}};
    // The high bits of 0xE5 are not part of the surface kind, which reads as 5; the flag byte is
    // taken whole.
    r.triangle_info = {{0xE5, 0x9B, {}}};
    CourseWorld w(r);
    const float x = 10, z = 12;
    /* barycentric weights of V0, V1, V2 at (x, z) in the ground plane */
    const double b2 = 10 / 16.0, b1 = (12 - 10) / 16.0, b0 = 1.0 - b1 - b2;
    for (const CourseBuild &b : kCourseBuilds) {
        SCOPED_TRACE(b.name);
        CourseHit hit;
        float p[3] = {x, 40, z};
        ASSERT_TRUE(b.ground_query(w.surface(), &hit, p));
        EXPECT_EQ(hit.x, x);
        EXPECT_EQ(hit.z, z);
        EXPECT_NEAR(hit.y, 5.0f, 1e-5);
        EXPECT_EQ(hit.surface, 5);
        EXPECT_EQ(hit.flags, 0x9B);
        // 0.125 * 1 + 0.625 * 0.2 = 0.25.
        EXPECT_NEAR(hit.shade_a, b0 * 0 + b1 * 1 + b2 * 0.2, 1e-5);
        EXPECT_NEAR(hit.shade_b, b0 * 1 + b1 * 0 + b2 * 0, 1e-5) << "bit 7 of the shade B byte is not read";
        EXPECT_NEAR(hit.nx, -1 / std::sqrt(5.0), 1e-6);
        EXPECT_NEAR(hit.ny, 2 / std::sqrt(5.0), 1e-6);
        EXPECT_EQ(hit.nz, 0.0f);
        // The plane passes through the origin, so its constant is zero.
        EXPECT_EQ(hit.plane_d, 0.0f);
        EXPECT_EQ(hit.triangle, 0);
        EXPECT_EQ(hit.leaf, 0);
        EXPECT_EQ(sim_course_hit_word(&hit), 0u);
    }
}

// The builds differ here on purpose, so each is called by name instead of through the loop over
// kCourseBuilds.
TEST(CourseGround, DenormalsCompareAsTheyStand)
{
    HostRoundToZero rz;
    /* A splinter of a triangle whose plane is nearly upright: its normal's
     * y is 1e-40, a denormal to the host and a zero to the float unit. */
    FixtureRnw4 r;
    r.box = std::array<float, 6>{0, 0, 0, 1e-20f, 1, 1e-20f};
    r.vertices = {{0, 0, 0}, {0, 1, 1e-20f}, {1e-20f, 1, 0}};
    r.triangles = {{0, 1, 2}};
    CourseWorld w(r);
    // The plane is y = (x + z) * 1e20, which gives 0.5 + 0.25 = 0.75 at this point.
    float p[3] = {5e-21f, 1, 2.5e-21f};
    CourseHit hit;
    ASSERT_TRUE(sim_course_ground_query_nf(w.surface(), &hit, p));
    EXPECT_NEAR(hit.y, 0.75f, 1e-3) << "the native-float build divides by the denormal";
    ASSERT_TRUE(sim_course_ground_query(w.surface(), &hit, p));
    EXPECT_EQ(hit.y, 1.0f) << "the float unit reads the products as zero: the segment lies in the plane";
}

TEST(CourseGround, DepthZeroIsOneLeaf)
{
    HostRoundToZero rz;
    FixtureRnw4 r = boxed();
    fixture_rnw4_add_square(r, 0, 0, 64, 64, 3);
    CourseWorld w(r);
    EXPECT_EQ(guest_get(w.surface(), SURFACE_DEPTH), 0);
    EXPECT_EQ(guest_get(w.surface(), SURFACE_SPLITS), 0u) << "no split bytes to name";
    for (const CourseBuild &b : kCourseBuilds) {
        CourseHit hit;
        // A point near a corner of the cube still belongs to leaf 0, because there is no split to
        // pass.
        float p[3] = {63, 9, 1};
        ASSERT_TRUE(b.ground_query(w.surface(), &hit, p)) << b.name;
        EXPECT_EQ(hit.leaf, 0);
        EXPECT_EQ(hit.y, 3.0f);
    }
}

TEST(CourseGround, WheelContacts)
{
    HostRoundToZero rz;
    FixtureRnw4 r = boxed();
    fixture_rnw4_add_square(r, 0, 0, 16, 16, 2);                        /* 0, 1: flat */
    // It climbs 40 m over 16 m, so its normal has y = 16 / sqrt(1856), about 0.37, below the
    // limit. At x = 24 its height is 20, exactly where the wheel's point is placed.
    fixture_rnw4_add_quad(r, {16, 0, 0}, {32, 40, 0}, {32, 40, 16}, {16, 0, 16}); /* 2, 3: steep */
    r.triangle_info = {{3, 0x11, {}}, {3, 0x11, {}}};
    r.shades = {{255, 127}, {255, 127}, {255, 127}, {255, 127}};
    for (const CourseBuild &b : kCourseBuilds) {
        SCOPED_TRACE(b.name);
        // The update writes into the contacts, so each build needs a world of its own.
        CourseWorld w(r);
        uint32_t car = w.world.car(0);
        const struct {
            float x, z, normal[3];
        } wheels[] = {
            {40, 4, {0, 0.49f, 0.87f}}, /* off the course: keeps its normal, then upright */
            {40, 8, {0, 0.5f, 0.87f}},  /* off the course: 0.5 is not steep */
            {8, 8, {0, 0, 0}},          /* on the flat */
            {24, 8, {0, 0, 0}},         /* on the steep quad */
        };
        for (int i = 0; i < 4; i++) {
            uint32_t c = guest_car_contact(car, i);
            guest_set(c, CONTACT_POINT, 0, wheels[i].x);
            guest_set(c, CONTACT_POINT, 1, 20.0f);
            guest_set(c, CONTACT_POINT, 2, wheels[i].z);
            for (uint32_t a = 0; a < 3; a++)
                guest_set(c, CONTACT_NORMAL, a, wheels[i].normal[a]);
            // A marker that a hit clears and a miss leaves as it is.
            guest_set(c, CONTACT_BYTE_50, 7);
        }
        b.update_wheel_contacts(car);
        uint32_t c0 = guest_car_contact(car, 0), c1 = guest_car_contact(car, 1);
        uint32_t c2 = guest_car_contact(car, 2), c3 = guest_car_contact(car, 3);
        EXPECT_EQ(guest_get(c0, CONTACT_NONE), 1);
        EXPECT_EQ(guest_get(c0, CONTACT_NORMAL, 1), 1.0f);
        EXPECT_EQ(guest_get(c0, CONTACT_NORMAL, 2), 0.0f);
        EXPECT_EQ(guest_get(c0, CONTACT_BYTE_50), 7) << "a miss changes nothing else";
        EXPECT_EQ(guest_get(c1, CONTACT_NORMAL, 1), 0.5f);
        EXPECT_EQ(guest_get(c1, CONTACT_NORMAL, 2), 0.87f);
        EXPECT_EQ(guest_get(c2, CONTACT_NONE), 0);
        EXPECT_EQ(guest_get(c2, CONTACT_GROUND_HEIGHT), 2.0f);
        EXPECT_EQ(guest_get(c2, CONTACT_NORMAL, 1), 1.0f);
        // The plane constant is the negated dot product of the normal and a point on the plane,
        // hence -2 for level ground at y = 2.
        EXPECT_EQ(guest_get(c2, CONTACT_PLANE_D), -2.0f);
        EXPECT_EQ(guest_get(c2, CONTACT_RAW_SURFACE), 3);
        EXPECT_EQ(guest_get(c2, CONTACT_FLAGS), 0x11);
        EXPECT_EQ(guest_get(c2, CONTACT_BYTE_50), 0);
        EXPECT_EQ(guest_get(c2, CONTACT_SHADE_A), 1.0f);
        EXPECT_EQ(guest_get(c2, CONTACT_SHADE_B), 1.0f);
        EXPECT_EQ(guest_get(c2, CONTACT_LEAF), 0);
        // The wheel at (8, 8) stands on the square's diagonal, so either half may be reported.
        EXPECT_LE(guest_get(c2, CONTACT_TRIANGLE), 1);
        EXPECT_EQ(guest_get(c3, CONTACT_NONE), 0);
        EXPECT_NEAR(guest_get(c3, CONTACT_GROUND_HEIGHT), 20.0f, 1e-4);
        EXPECT_EQ(guest_get(c3, CONTACT_NORMAL, 0), 0.0f) << "steeper than y = 0.5: upright";
        EXPECT_EQ(guest_get(c3, CONTACT_NORMAL, 1), 1.0f);
        EXPECT_NEAR(guest_get(c3, CONTACT_PLANE_D), 16.0f * 40.0f / std::sqrt(1600.0f + 256.0f), 1e-3)
            << "the plane stays the ground's";

        /* the wheel count bounds the loop, at most the four contacts */
        w.world.set_wheel_layout(0, 3);
        // 9 is neither of the values the update writes, so it survives only if the fourth contact
        // is skipped.
        guest_set(c3, CONTACT_NONE, 9);
        b.update_wheel_contacts(car);
        EXPECT_EQ(guest_get(c3, CONTACT_NONE), 9);
        w.world.set_wheel_layout(0, 255);
        // This is where a fifth contact would start; the bytes from here on must stay the same
        // with a wheel count of 255.
        uint32_t after = guest_car_contact(car, 4);
        std::vector<uint8_t> before(w.world.image.begin() + after, w.world.image.begin() + after + 52);
        b.update_wheel_contacts(car);
        EXPECT_EQ(guest_get(c3, CONTACT_NONE), 0);
        EXPECT_TRUE(std::equal(before.begin(), before.end(), w.world.image.begin() + after));
    }
}

// The probe takes road coordinates (x, v) and a height, and starts the ground query 5 m above that
// height. A miss returns 0, which could also be a real height, so callers must look at the miss
// flag.
TEST(CourseGround, HeightProbe)
{
    HostRoundToZero rz;
    FixtureRnw4 r = boxed();
    fixture_rnw4_add_square(r, 0, 0, 32, 32, 6);
    CourseWorld w(r);
    for (const CourseBuild &b : kCourseBuilds) {
        SCOPED_TRACE(b.name);
        // The marker shows that a miss leaves the word alone, while the flag is written on both
        // outcomes.
        uint32_t word = 0x12345678;
        int32_t miss = 7;
        /* (x, v) = (4, -20) is course (4, z = 20); from 5 m above y = 2 */
        EXPECT_EQ(b.height_at(w.course(), 4, -20, 2, &word, &miss), 6.0f);
        EXPECT_EQ(miss, 0);
        EXPECT_LE(word, 1u);
        word = 0x12345678;
        EXPECT_EQ(b.height_at(w.course(), 4, -20, 0.5f, &word, &miss), 0.0f) << "6 m lies above 5.5 m";
        EXPECT_EQ(miss, 1);
        EXPECT_EQ(word, 0x12345678u);
        EXPECT_EQ(b.height_at(w.course(), 4, 20, 2, &word, &miss), 0.0f) << "v is the negated z";
        EXPECT_EQ(miss, 1);
    }
}
