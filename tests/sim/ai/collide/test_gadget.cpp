/*
 * Course gadgets: the portable trigonometry against the C library, the
 * rotation maths, settling, and the per-step update: which gadgets move,
 * a car's push, the lifetime of a gadget that stops, the spin limit and
 * the energy rule of a wall push.
 */
#include "collide_test.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cstring>
#include <random>

namespace {

// Counts how many steps from one float to the next lie between two results; the tests below allow
// one.
int ulps_apart(float a, float b)
{
    // Two NaNs count as equal, and a NaN against a number as 2^30 apart, far over the limit of 1.
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b) ? 0 : 1 << 30;
    // Float bits are sign and magnitude, so negative values are flipped to get one rising scale:
    // -0.0 becomes 0 like +0.0, and the smallest negative float becomes -1.
    auto key = [](float v) {
        int32_t i = (int32_t)bits_of(v);
        return i < 0 ? (int64_t)INT32_MIN - i : (int64_t)i;
    };
    int64_t d = key(a) - key(b);
    return (int)(d < 0 ? -d : d);
}

/* A cube of side 1 with its corners as the contact points. */
GadgetDef cube(uint8_t flags = 0, uint8_t points = 8, float mass = 10.0f)
{
    GadgetDef d{};
    // The definition is filled by byte offset: flags at 2, point count at 3, three inertias from
    // 4, eight points of 16 bytes from 16, radius at 144, mass at 148.
    d.bytes[2] = flags;
    d.bytes[3] = points;
    // A solid cube of side 1 has mass / 6 about each axis, 1.667 for the default 10. A mass of 0
    // makes the inertia 0 as well.
    float inertia = mass / 6.0f;
    for (int a = 0; a < 3; a++)
        std::memcpy(d.bytes + 4 + 4 * a, &inertia, 4);
    for (int k = 0; k < 8; k++) {
        // Bits 0, 1 and 2 of k pick the sign of x, y and z: k = 5 is (0.5, -0.5, 0.5). Point 0 is
        // the corner with all three negative, which the tests use as the reference point.
        float p[3] = {k & 1 ? 0.5f : -0.5f, k & 2 ? 0.5f : -0.5f, k & 4 ? 0.5f : -0.5f};
        std::memcpy(d.bytes + 16 + 16 * k, p, 12);
    }
    // Just over half the cube's diagonal, 0.866, so the sphere holds all the corners.
    float radius = 0.87f;
    std::memcpy(d.bytes + 144, &radius, 4);
    std::memcpy(d.bytes + 148, &mass, 4);
    return d;
}

/* An instance as the course loader builds it. */
CourseGadget placed(const GadgetDef *def, float x, float y, float z, float ax = 0, float ay = 0, float az = 0)
{
    CourseGadget g{};
    // Only the pointer is kept, so the definition has to outlive the gadget.
    g.def = def;
    g.pos[0] = x;
    g.pos[1] = y;
    g.pos[2] = z;
    g.angles[0] = ax;
    g.angles[1] = ay;
    g.angles[2] = az;
    race_euler_to_matrix(ax, ay, az, g.rot);
    for (int a = 0; a < 3; a++)
        g.ref_point[a] = gadget_def_point(def, 0, a);
    g.shade_a = g.shade_b = 128.0f / 255.0f;
    g.fixed = (gadget_def_flags(def) & GADGET_FLAG_FIXED) ? 1 : 0;
    g.ground[1] = 1.0f;
    // A placed gadget counts as lying on the ground whatever its height; a test that wants it in
    // the air clears these states.
    std::memset(g.point_state, GADGET_POINT_RESTING, sizeof g.point_state);
    g.active = 1;
    // -1 means no ground found yet; settling replaces it when there is ground below.
    g.hint = -1;
    return g;
}

// Owns the gadgets and the section tables, while the list only points into them. Fill gadgets
// first and call build once; growing the vector afterwards could move the gadgets and leave the
// list pointing at freed memory. Assigning to an element in place is fine.
struct GadgetSet {
    std::vector<CourseGadget> gadgets;
    std::vector<int32_t> first, size;
    CourseGadgetList list{};
    /* sizes[s]: the number of gadgets of section s */
    void build(const std::vector<int> &sizes)
    {
        int at = 0;
        for (int s : sizes) {
            // Running sums: sizes {1, 1, 1} give the starts 0, 1, 2.
            first.push_back(at);
            size.push_back(s);
            at += s;
        }
        // Section 0 is left out of the count, so three sizes give a section_count of 2.
        list.section_count = (int32_t)sizes.size() - 1;
        list.instance_count = (int32_t)gadgets.size();
        list.instances = gadgets.data();
        list.section_first = first.data();
        list.section_size = size.data();
    }
};

/* The car box's local face normals: front, left, rear, right, top. */
void write_box_normals()
{
    // Given in the course's axes, where ahead is -z. The rows are written 16 bytes apart, though
    // each holds 12 bytes of data.
    const float rows[5][3] = {{0, 0, -1}, {-1, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    for (uint32_t k = 0; k < 5; k++)
        for (uint32_t a = 0; a < 3; a++)
            guest_write_f32(GUEST_CAR_BOX_NORMALS + 16 * k + 4 * a, rows[k][a]);
}

/* A world whose cars stand far from the gadgets, copied into the
 * contacts as the race step leaves them. */
struct GadgetWorld {
    CollideWorld w;
    explicit GadgetWorld(int cars = 1) : w(cars)
    {
        write_box_normals();
        // The cars stand 10 apart, far from the gadgets near the origin, so no car touches one
        // unless a test moves it there.
        for (int i = 0; i < cars; i++)
            w.place(i, 150.0f, 150.0f - 10.0f * (float)i, 0.0f);
        // A test that places a car again has to repeat these two calls, or the contacts keep the
        // far position.
        sim_collide_init(w.race());
        sim_collide_read_cars(w.race());
    }
};

} // namespace

TEST(GadgetTrig, WithinOneUnitOfTheCLibrary)
{
    // The fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937 rng(43);
    std::uniform_real_distribution<float> wide(-100.53096f, 100.53096f), pair(-50.0f, 50.0f);
    std::vector<float> xs = {0.0f, -0.0f, 1e-30f, 1e-8f, 0.5f, 0.7853982f, 1.5707964f, 3.1415927f, 4.712389f,
                             6.2831855f, 100.53096f, -100.53096f, 31.415926f, 47.12389f};
    for (int i = 0; i < 200000; i++)
        xs.push_back(wide(rng));
    /* in the default mode against the C library's single-precision
     * functions; under round toward zero (where C libraries promise
     * little) against its double results rounded that way */
    int worst = 0;
    for (float x : xs) {
        worst = std::max(worst, ulps_apart(kivo_sinf(x), std::sin(x)));
        worst = std::max(worst, ulps_apart(kivo_cosf(x), std::cos(x)));
    }
    std::vector<std::array<float, 2>> pairs;
    // Every seventh y is shrunk a million times to reach angles close to 0 and to pi. The braces
    // also fix the order of the two draws.
    for (int i = 0; i < 100000; i++)
        pairs.push_back({i % 7 == 0 ? pair(rng) * 1e-6f : pair(rng), pair(rng)});
    for (const auto &p : pairs)
        worst = std::max(worst, ulps_apart(kivo_atan2f(p[0], p[1]), std::atan2(p[0], p[1])));
    for (float x : xs) {
        // The double results are computed before the mode changes, so the C library runs in the
        // default mode and only the cast to float below rounds toward zero.
        double s = std::sin((double)x), c = std::cos((double)x);
        std::fesetround(FE_TOWARDZERO);
        float ks = kivo_sinf(x), kc = kivo_cosf(x), rs = (float)s, rc = (float)c;
        // Back to the default mode before comparing, so that neither the next library call nor the
        // test framework runs under the other one.
        std::fesetround(FE_TONEAREST);
        worst = std::max(worst, ulps_apart(ks, rs));
        worst = std::max(worst, ulps_apart(kc, rc));
    }
    for (const auto &p : pairs) {
        double a = std::atan2((double)p[0], (double)p[1]);
        std::fesetround(FE_TOWARDZERO);
        float k = kivo_atan2f(p[0], p[1]), r = (float)a;
        std::fesetround(FE_TONEAREST);
        worst = std::max(worst, ulps_apart(k, r));
    }
    EXPECT_LE(worst, 1);
    const float inf = INFINITY;
    const struct {
        // Zeros of both signs, infinities, and pairs whose quotient leaves the range of a float:
        // 1e-45 / 1e38 underflows and 1e38 / 1e-45 overflows.
        float y, x;
    } edges[] = {{0.0f, 0.0f}, {-0.0f, 0.0f}, {0.0f, -0.0f}, {-0.0f, -0.0f}, {1.0f, 0.0f}, {-1.0f, -0.0f},
                 {inf, inf},   {inf, -inf},  {-inf, 1.0f},  {1.0f, inf},   {1.0f, -inf}, {1e-45f, 1e38f},
                 {1e38f, 1e-45f}, {-3.0f, -4.0f}};
    for (const auto &e : edges)
        EXPECT_LE(ulps_apart(kivo_atan2f(e.y, e.x), std::atan2(e.y, e.x)), 1) << e.y << ", " << e.x;
    for (float x : {NAN, INFINITY, -INFINITY}) {
        EXPECT_TRUE(std::isnan(kivo_sinf(x)));
        EXPECT_TRUE(std::isnan(kivo_cosf(x)));
    }
    EXPECT_TRUE(std::isnan(kivo_atan2f(NAN, 1.0f)));
    // For arguments this large only the bound of 1 is asked for, not accuracy.
    for (float x : {3.4028235e38f, -1e30f, 1e10f, 123456789.0f}) {
        EXPECT_LE(std::fabs(kivo_sinf(x)), 1.0f) << x;
        EXPECT_LE(std::fabs(kivo_cosf(x)), 1.0f) << x;
    }
    EXPECT_LE(ulps_apart(kivo_sinf(1e6f), std::sin(1e6f)), 1) << "exact reduction beyond the four pieces";
}

TEST(GadgetRotation, EulerMatrixAndRestingOnAPlane)
{
    float m[9];
    race_euler_to_matrix(0, 0, 0, m);
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(m[i], i % 4 == 0 ? 1.0f : 0.0f);
    // Three different angles, one of them negative, so that a swapped axis or a wrong sign shows
    // up.
    const double ax = 0.3, ay = 1.1, az = -0.7;
    race_euler_to_matrix((float)ax, (float)ay, (float)az, m);
    double sx = std::sin(ax), cx = std::cos(ax), sy = std::sin(ay), cy = std::cos(ay), sz = std::sin(az),
           cz = std::cos(az);
    // Worked out in double, row by row. Element 5 is the plain sine of the first angle, 0.2955
    // here.
    const double want[9] = {cz * cy - sz * sx * sy, cz * sx * sy + sz * cy, -cx * sy, -cx * sz, cz * cx, sx,
                            sz * sx * cy + cz * sy, sz * sy - cz * sx * cy, cy * cx};
    for (int i = 0; i < 9; i++)
        EXPECT_NEAR(m[i], want[i], 1e-6) << i;
    // Each row has length 1 and is at right angles to the others, as a rotation needs.
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) {
            double dot = 0;
            for (int k = 0; k < 3; k++)
                dot += (double)m[3 * r + k] * m[3 * c + k];
            EXPECT_NEAR(dot, r == c ? 1.0 : 0.0, 1e-6);
        }

    GadgetDef def = cube();
    /* a horizontal plane keeps the orientation and puts the reference
     * point at height -d */
    CourseGadget g = placed(&def, 1, 5, 2, 0.2f, 0.4f, 0.1f);
    const float up[3] = {0, 1, 0};
    // The plane is n . p + d = 0, so d = -3 with n pointing up is the height 3. The last two
    // arguments are the shades.
    race_gadget_rest_on_plane(&g, up, -3.0f, 0.5f, 2.0f);
    EXPECT_NEAR(g.angles[0], 0.2f, 1e-5f);
    EXPECT_NEAR(g.angles[1], 0.4f, 1e-5f);
    EXPECT_NEAR(g.angles[2], 0.1f, 1e-5f);
    // Height of corner 0: the second row of the matrix times (-0.5, -0.5, -0.5), plus the gadget's
    // own height.
    double ref_y = g.pos[1] + g.rot[3] * -0.5 + g.rot[4] * -0.5 + g.rot[5] * -0.5;
    EXPECT_NEAR(ref_y, 3.0, 1e-5);
    // Shades are cut to steps of 1/255: 0.5 * 255 = 127.5 becomes 127. The 2.0 given for the
    // second one is limited to 1.
    EXPECT_NEAR(g.shade_a, 127.0f / 255.0f, 1e-7f);
    EXPECT_EQ(g.shade_b, 1.0f);
    EXPECT_EQ(g.ground[3], -3.0f);

    /* a tilted plane turns the gadget's up axis onto its normal and puts
     * the reference point on it */
    CourseGadget t = placed(&def, 0, 5, 0);
    // Already of unit length, 0.64 + 0.36 = 1, so it can be compared directly with the middle
    // column of the matrix, the gadget's up axis.
    const float n[3] = {0.0f, 0.8f, 0.6f};
    race_gadget_rest_on_plane(&t, n, 1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(t.rot[1], 0.0, 1e-5);
    EXPECT_NEAR(t.rot[4], 0.8, 1e-5);
    EXPECT_NEAR(t.rot[7], 0.6, 1e-5);
    double p[3];
    for (int r = 0; r < 3; r++)
        p[r] = t.pos[r] + (t.rot[3 * r] + t.rot[3 * r + 1] + t.rot[3 * r + 2]) * -0.5;
    EXPECT_NEAR(n[0] * p[0] + n[1] * p[1] + n[2] * p[2] + 1.0, 0.0, 1e-5);

    /* fixed gadgets and zero normals take the shades and plane only */
    GadgetDef fixed_def = cube(GADGET_FLAG_FIXED);
    CourseGadget f = placed(&fixed_def, 0, 5, 0);
    // The NaN shade has to come out as 0. The position stays, yet the plane is stored.
    race_gadget_rest_on_plane(&f, n, 1.0f, NAN, -1.0f);
    EXPECT_EQ(f.pos[1], 5.0f);
    EXPECT_EQ(f.shade_a, 0.0f);
    EXPECT_EQ(f.ground[2], 0.6f);
    CourseGadget z = placed(&def, 0, 5, 0);
    const float zero[3] = {0, 0, 0};
    race_gadget_rest_on_plane(&z, zero, 1.0f, 0, 0);
    EXPECT_EQ(z.pos[1], 5.0f);
}

TEST(Gadgets, SettleOntoTheGround)
{
    for (const CollideBuild &b : kCollideBuilds) {
        SCOPED_TRACE(b.name);
        HostRoundToZero rz;
        GadgetWorld gw;
        GadgetDef def = cube();
        GadgetSet set;
        // One gadget 0.9 above the ground, one under it and one outside the course; only the first
        // has ground to settle on.
        set.gadgets = {placed(&def, 10, 0.9f, 10), placed(&def, 10, -5, 10), placed(&def, 500, 3, 0)};
        set.build({3});
        b.settle_gadgets(&set.list, gw.w.world.course);
        // A missing list is allowed and leaves nothing to do.
        b.settle_gadgets(nullptr, gw.w.world.course);
        // The ground is at height 0 and corner 0 lies 0.5 below the centre, so the centre ends at
        // 0.5.
        EXPECT_NEAR(set.gadgets[0].pos[1], 0.5f, 1e-5f) << "its reference corner on the ground";
        EXPECT_GE(set.gadgets[0].hint, 0);
        EXPECT_EQ(set.gadgets[1].pos[1], -5.0f) << "no ground below it";
        EXPECT_EQ(set.gadgets[2].hint, -1) << "off the course";
    }
}

TEST(Gadgets, WhichGadgetsMove)
{
    // Section 0 moves whenever the car count is at most six. Variant v also moves section v + 1,
    // provided 0 <= v < section_count, which is 2 here: variant 1 picks section 2, while -1 and 2
    // pick none.
    const struct {
        const char *what;
        int32_t cars, variant;
        bool moves[3]; /* section 0, section 1, section 2 */
    } cases[] = {
        {"variant 0", 1, 0, {true, true, false}},
        {"variant 1", 1, 1, {true, false, true}},
        {"variant -1", 1, -1, {true, false, false}},
        {"variant 2 = S", 1, 2, {true, false, false}},
        {"seven cars", 7, 0, {false, false, false}},
        {"count -1 (unsigned: above six)", -1, 0, {false, false, false}},
        {"no cars", 0, 0, {true, true, false}},
    };
    for (const CollideBuild &b : kCollideBuilds) {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << b.name << " " << c.what);
            HostRoundToZero rz;
            GadgetWorld gw(6);
            // Written after the world is set up with its six cars, so the odd counts reach the
            // gadget update alone.
            guest_set(gw.w.race(), RACE_CAR_COUNT, c.cars);
            guest_set(gw.w.world.course, COURSE_VARIANT, c.variant);
            GadgetDef def = cube();
            GadgetSet set;
            for (int s = 0; s < 3; s++) {
                set.gadgets.push_back(placed(&def, 20.0f * (float)s, 5.0f, 0.0f));
                std::memset(set.gadgets.back().point_state, 0, 8); /* in the air */
            }
            set.build({1, 1, 1});
            // One step is enough: a gadget that takes part has picked up a downward speed by its
            // end.
            b.update_gadgets(&set.list, gw.w.race(), 1.0f / 60.0f);
            for (int s = 0; s < 3; s++)
                EXPECT_EQ(set.gadgets[s].vel[1] < 0.0f, c.moves[s]) << "section " << s << ": falling";
        }
    }
}

TEST(Gadgets, ACarPushesAGadgetAndHearsOfIt)
{
    for (const CollideBuild &b : kCollideBuilds) {
        SCOPED_TRACE(b.name);
        HostRoundToZero rz;
        GadgetWorld gw;
        HitMessages messages;
        messages.install();
        guest_set(gw.w.race(), RACE_GADGET_SOUND, (uint8_t)1);
        /* the car at the origin heading along +y (course -z) at 18 m/s;
         * the cube just inside its nose, resting on the ground */
        gw.w.place(0, 0, 0, 0, 0.0f, 18.0f);
        sim_collide_init(gw.w.race());
        sim_collide_read_cars(gw.w.race());
        GadgetDef def = cube();
        GadgetSet set;
        // The cube spans z from -3 to -2. Its four corners at -2 are inside the car's box and the
        // four at -3 are ahead of the nose, hence the four events below.
        set.gadgets = {placed(&def, 0, 0.5f, -2.5f)};
        set.build({1});
        b.update_gadgets(&set.list, gw.w.race(), 1.0f / 60.0f);
        const CourseGadget &g = set.gadgets[0];
        EXPECT_LT(g.vel[2], -1.0f) << "pushed ahead of the car";
        // The corners lie evenly on both sides of the car's centre line, so the sideways pushes
        // cancel.
        EXPECT_NEAR(g.vel[0], 0.0f, 1e-4f);
        EXPECT_GT(g.impulse, 0.0f);
        // The push has to lift all eight points out of the resting state, or the gadget would go
        // on counting as lying on the ground.
        for (int k = 0; k < 8; k++)
            EXPECT_EQ(g.point_state[k], 0);
        ASSERT_EQ(messages.posts.size(), 4u) << "one event per corner inside the box";
        EXPECT_EQ(messages.posts[0].kind, COLLIDE_EVENT_GADGET);
        EXPECT_EQ(messages.posts[0].part, 9);
        EXPECT_GE(guest_get(gw.w.car(0), CAR_SOUND_HIT), 0.19999999f);
        /* an out-of-play car does not touch it */
        CourseGadget again = placed(&def, 0, 0.5f, -2.5f);
        set.gadgets[0] = again;
        // Set in the car record with no new read of the cars, so the update has to look at the
        // record itself.
        guest_set(gw.w.car(0), CAR_TAKES_NO_PART, (uint8_t)1);
        b.update_gadgets(&set.list, gw.w.race(), 1.0f / 60.0f);
        EXPECT_EQ(set.gadgets[0].vel[2], 0.0f);
    }
}

TEST(Gadgets, AGadgetThatStopsDoesSoAHundredAndTwoFramesAfterItsHit)
{
    for (const CollideBuild &b : kCollideBuilds) {
        SCOPED_TRACE(b.name);
        HostRoundToZero rz;
        GadgetWorld gw;
        gw.w.place(0, 0, 0, 0, 0.0f, 18.0f);
        sim_collide_init(gw.w.race());
        sim_collide_read_cars(gw.w.race());
        GadgetDef def = cube(GADGET_FLAG_STOPS);
        GadgetSet set;
        set.gadgets = {placed(&def, 0, 0.5f, -2.5f)};
        set.build({1});
        HitMessages messages;
        messages.install();
        b.update_gadgets(&set.list, gw.w.race(), 1.0f / 60.0f); /* frame f */
        // The timer starts with the hit, on frame f itself.
        EXPECT_EQ(set.gadgets[0].timer, 1);
        EXPECT_EQ(messages.posts.size(), 1u) << "the car loop ends at the first hit";
        // Covers frames f + 1 to f + 101, so the single update after the checks is frame f + 102.
        for (int frame = 1; frame <= 101; frame++)
            b.update_gadgets(&set.list, gw.w.race(), 1.0f / 60.0f);
        EXPECT_EQ(set.gadgets[0].active, 1) << "still moving on frame f + 101";
        // The car in the contacts has not moved, so the running timer is what keeps it from
        // hitting again.
        EXPECT_EQ(messages.posts.size(), 1u) << "no more car contacts";
        b.update_gadgets(&set.list, gw.w.race(), 1.0f / 60.0f);
        EXPECT_EQ(set.gadgets[0].active, 0) << "inactive from frame f + 102";
        // A copy of the whole gadget, compared byte by byte, shows that the update writes to no
        // field once it is inactive.
        CourseGadget kept = set.gadgets[0];
        b.update_gadgets(&set.list, gw.w.race(), 1.0f / 60.0f);
        EXPECT_EQ(std::memcmp(&kept, &set.gadgets[0], sizeof kept), 0);
    }
}

TEST(Gadgets, BadDefinitionsAndHintsStayDefined)
{
    for (const CollideBuild &b : kCollideBuilds) {
        SCOPED_TRACE(b.name);
        HostRoundToZero rz;
        GadgetWorld gw;
        // One definition claims nine points where there is room for eight, one has none, and one
        // has neither mass nor inertia to divide by.
        GadgetDef many = cube(0, 9), none = cube(0, 0), zero = cube(0, 8, 0.0f);
        GadgetSet set;
        set.gadgets = {placed(&many, 0, 5, 0), placed(&none, 10, 5, 0), placed(&zero, 20, 5, 0)};
        for (auto &g : set.gadgets)
            g.hint = 0x7FFF1234; /* a leaf and triangle that lie */
        set.build({3});
        for (int i = 0; i < 10; i++)
            b.update_gadgets(&set.list, gw.w.race(), 1.0f / 60.0f);
        EXPECT_EQ(set.gadgets[0].pos[1], 5.0f) << "more than eight points: left alone";
        EXPECT_LT(set.gadgets[1].pos[1], 5.0f) << "no points: it falls";
        /* a lying list: sections past the instances */
        int32_t first[2] = {5, -3}, size[2] = {100, 2};
        // Section 0 now claims instances 5 to 104 of a set of three, so the update has to hold its
        // indices against instance_count. These arrays are borrowed by the list and must last
        // until the call returns.
        set.list.section_first = first;
        set.list.section_size = size;
        b.update_gadgets(&set.list, gw.w.race(), 1.0f / 60.0f);
    }
}

TEST(Gadgets, SpinIsScaledAboveTwentyAndTheCarBoxHeadingReset)
{
    for (const CollideBuild &b : kCollideBuilds) {
        SCOPED_TRACE(b.name);
        GadgetDef def = cube();
        // The limit is on each component, not on the length: {20, 20, -20} is 34.6 long and stays.
        // One component above 20 in size scales all three, so {25, 1, -2} becomes {5, 0.2, -0.4}
        // and the axis is kept. NaN is not above 20 and changes nothing.
        const struct {
            float in[3];
            bool scaled;
        } cases[] = {{{25, 1, -2}, true}, {{20, 20, -20}, false}, {{0, 0, -20.5f}, true}, {{NAN, 0, 0}, false}};
        for (const auto &c : cases) {
            CourseGadget g = placed(&def, 0, 0, 0);
            std::memcpy(g.spin, c.in, sizeof c.in);
            b.clamp_spin(&g);
            for (int a = 0; a < 3; a++) {
                // A NaN fails any nearness check, so only the other components are compared.
                if (std::isnan(c.in[a]))
                    continue;
                EXPECT_NEAR(g.spin[a], c.scaled ? c.in[a] * 0.19999999f : c.in[a], 1e-5f) << a;
            }
        }
    }
    HostRoundToZero rz;
    GadgetWorld gw;
    // The limit of 100 is exclusive: 101 is put back to 0, while 100 itself, tried further down
    // with the other build, stays.
    guest_set(gw.w.contact(0), CT_COPY_HEADING, 101.0f);
    float planes[5][4], pos[3], vel[3];
    sim_course_gadget_car_box(gw.w.contact(0), planes, pos, vel);
    EXPECT_EQ(guest_get(gw.w.contact(0), CT_COPY_HEADING), 0.0f);
    EXPECT_EQ(planes[0][2], -1.0f) << "the front faces course -z";
    guest_set(gw.w.contact(0), CT_COPY_HEADING, 100.0f);
    sim_course_gadget_car_box_nf(gw.w.contact(0), planes, pos, vel);
    EXPECT_EQ(guest_get(gw.w.contact(0), CT_COPY_HEADING), 100.0f);
}

TEST(Gadgets, AWallPushThatWouldRaiseTheEnergyStopsTheGadget)
{
    /* a light, oddly balanced body whose friction at the wall overshoots:
     * its energy would rise from 121.5 to 169.4 */
    GadgetDef odd{};
    odd.bytes[3] = 1;
    // Hexadecimal floats give these values bit for bit. The 121.5 is mass times speed squared,
    // 92.9, plus inertia times spin squared, 28.6, without the usual factor of a half.
    const float inertia[3] = {0x1.8713f4p-2f, 0x1.04f568p+1f, 0x1.dcd31ap-1f};
    const float point[3] = {0x1.baf05p-1f, -0x1.ffe204p-1f, -0x1.7cccf2p-1f};
    const float mass = 10.0f, radius = 0.87f;
    std::memcpy(odd.bytes + 4, inertia, 12);
    std::memcpy(odd.bytes + 16, point, 12);
    std::memcpy(odd.bytes + 144, &radius, 4);
    std::memcpy(odd.bytes + 148, &mass, 4);
    const float rot[9] = {-0x1.f31a74p-2f, 0x1.bd57fp-1f,  0x1.39a42cp-4f, -0x1.ef0414p-2f, -0x1.90f15ap-3f,
                          -0x1.b4d936p-1f, -0x1.744cfp-1f, -0x1.cfbfdap-2f, 0x1.082408p-1f};
    GadgetDef plain = cube(0, 1);
    for (const CollideBuild &b : kCollideBuilds) {
        // The second run is the control: a plain cube sliding straight at the wall loses energy,
        // so it must be slowed and not stopped.
        for (int raises : {1, 0}) {
            SCOPED_TRACE(testing::Message() << b.name << (raises ? " raising" : " lowering"));
            CollideCourse course;
            course.wall({{5, 0}, {5, -10}}); /* course (5, z 0) to (5, z 10): its normal is +x */
            CollideWorld w(1, course);
            uint32_t wall = guest_get(w.world.surface, SURFACE_WALLS);
            CourseGadget g = placed(raises ? &odd : &plain, 5.5f, 1.0f, 5.0f);
            if (raises) {
                // Replaces the matrix placed made from zero angles, so rot and angles no longer
                // agree; this test works with rot.
                std::memcpy(g.rot, rot, sizeof rot);
                const float vel[3] = {-0x1.51ce5cp+1f, -0x1.08c0dcp+0f, -0x1.1ef2dp+0f};
                const float spin[3] = {-0x1.04e73ep+2f, -0x1.91964p+1f, -0x1.8b5d52p+0f};
                std::memcpy(g.vel, vel, sizeof vel);
                std::memcpy(g.spin, spin, sizeof spin);
            } else {
                g.vel[0] = -3.0f;
            }
            // The centre came from x = 6 to 5.5, closer to the wall at 5 than its radius of 0.87,
            // while point 0 at 5.4 is still in front. The contact has to move the centre out to
            // 5.87.
            float start[3] = {6.0f, 1.0f, 5.0f}, W[8][3] = {{5.4f, 1.0f, 5.0f}};
            EXPECT_EQ(b.wall_contact(&g, wall, start, W), 1);
            EXPECT_NEAR(g.pos[0], 5.0f + 0.87f, 1e-5f) << "the centre put a radius off the wall";
            // Exact zeros are asked for in all six components: the energy rule clears the whole
            // motion and does not just damp it.
            bool stopped = g.vel[0] == 0 && g.vel[1] == 0 && g.vel[2] == 0 && g.spin[0] == 0 && g.spin[1] == 0 &&
                           g.spin[2] == 0;
            EXPECT_EQ(stopped, raises == 1);
            if (!raises) {
                EXPECT_GT(g.vel[0], -3.0f) << "slowed by the wall";
            }
        }
    }
}
