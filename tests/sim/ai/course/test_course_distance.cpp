/*
 * Course distance from the road sections: the quad coordinates, the
 * distance over the start line, the hint rules and the choice between
 * quads, in both builds.
 */
#include "course_test.h"

#include "sim/ai/course/course_testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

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

/* The scan without the far-section filter: every listed section's two
 * quads through the quad test, as the distance was first written. */
float whole_scan(const CourseBuild &bd, uint32_t surface, const float pos[3])
{
    CourseHit hit;
    if (!bd.ground_query(surface, &hit, pos))
        return 0.0f;
    uint32_t record = guest_get(surface, SURFACE_LEAVES) + SURFACE_LEAF_SIZE * (uint32_t)hit.leaf;
    int32_t n = guest_get(record, LEAF_SECTION_COUNT);
    uint32_t entries = guest_get(surface, SURFACE_SECTION_INDEX) + 2u * (uint32_t)guest_get(record, LEAF_SECTION_FIRST);
    uint32_t sections = guest_get(surface, SURFACE_SECTIONS);
    int32_t count = guest_get(surface, SURFACE_SECTION_COUNT);
    float length = guest_get(surface, SURFACE_LENGTH);
    bool nf = bd.quad_coords == sim_course_quad_coords_nf;
    auto add = [nf](float a, float b) { return nf ? a + b : float_of((uint32_t)guest_fadd(bits_of(a), bits_of(b))); };
    auto sub = [nf](float a, float b) { return nf ? a - b : float_of((uint32_t)guest_fsub(bits_of(a), bits_of(b))); };
    auto mul = [nf](float a, float b) { return nf ? a * b : float_of((uint32_t)guest_fmul(bits_of(a), bits_of(b))); };
    float best = float_of(0x7F7FFFFFu), result = 0.0f;
    for (int32_t i = 0; i < n; i++) {
        int32_t s = guest_read_i16(entries + 2u * (uint32_t)i);
        int32_t next = s + 1 == count ? 0 : s + 1;
        uint32_t here = sections + SURFACE_SECTION_SIZE * (uint32_t)s;
        uint32_t there = sections + SURFACE_SECTION_SIZE * (uint32_t)next;
        float h[9], t[9], quad[3];
        for (uint32_t k = 0; k < 9; k++) {
            h[k] = guest_read_f32(here + 4 * k);
            t[k] = guest_read_f32(there + 4 * k);
        }
        if (!bd.quad_coords(quad, pos, h, t, h + 3, t + 3) && !bd.quad_coords(quad, pos, h + 3, t + 3, h + 6, t + 6))
            continue;
        float gap = std::fabs(quad[2]);
        if (!(gap < best))
            continue;
        best = gap;
        float d1 = guest_get(here, SECTION_DISTANCE), d2 = guest_get(there, SECTION_DISTANCE);
        if (d1 > d2)
            d2 = add(d2, length);
        result = add(d1, mul(sub(d2, d1), quad[0]));
        if (length < result)
            result = sub(result, length);
    }
    return result;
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

TEST(CourseDistance, TheFarSectionFilterTurnsAwayOnlyWhatTheQuadTestsDo)
{
    HostRoundToZero rz;
    const float a[3] = {0, 0, 0}, b[3] = {16, 4, 0}, c[3] = {0, 8, 16}, d[3] = {16, 12, 16};
    const float here[9] = {a[0], a[1], a[2], c[0], c[1], c[2], 0, 8, 32};
    const float there[9] = {b[0], b[1], b[2], d[0], d[1], d[2], 16, 12, 32};
    const struct {
        const char *what;
        float p[3];
        int filtered;
    } cases[] = {
        {"inside", {4, 10, 8}, 0},
        {"on the edge A-C", {0, 0, 8}, 0},
        {"on a corner", {16, 4, 0}, 0},
        {"a tenth of a millimetre before A-C: left to the quad test", {-1e-4f, 0, 8}, 0},
        {"a centimetre before A-C (margin 2^-15 x 32^2)", {-0.01f, 0, 8}, 1},
        {"far before A-C", {-50, 0, 8}, 1},
        {"far beyond B-D", {200, 0, 8}, 1},
        {"far beside A-B", {8, 0, -300}, 1},
        {"far beside C-D (the second quad's inside)", {8, 0, 24}, 1},
        {"beyond 2^40: no decision", {0x1p41f, 0, 8}, 0},
    };
    for (const auto &k : cases) {
        EXPECT_EQ(sim_course_quad_filtered(k.p, here, there, 0), k.filtered) << k.what;
        if (k.filtered)
            for (const CourseBuild &bd : kCourseBuilds) {
                float out[3];
                EXPECT_FALSE(bd.quad_coords(out, k.p, a, b, c, d)) << bd.name << ": " << k.what;
            }
    }
    float nan_pattern[3] = {float_of(0x7FC00001u), 0, 8}, inside[3] = {4, 10, 8};
    EXPECT_EQ(sim_course_quad_filtered(nan_pattern, here, there, 0), 0) << "an exponent-255 position";
    EXPECT_EQ(sim_course_quad_filtered(inside, here, there, 1), 1) << "the second quad lies at z 16 ... 32";

    /* Random quads, degenerate ones among them, and positions inside, on
     * edges and corners, one unit off them and far away, at scales from
     * the float unit's flushed range to beyond the filter's: wherever the
     * filter answers, both builds' quad tests must turn the position away.
     * Both quads of a section pair are checked (the quad as quad 0, then
     * as quad 1 behind another point). */
    std::mt19937 rng(46);
    auto unit = [&] { return std::uniform_real_distribution<float>(-1.0f, 1.0f)(rng); };
    auto pick = [&](int n) { return (int)(rng() % (uint32_t)n); };
    const float scales[] = {0x1p-130f, 1e-3f, 1.0f, 300.0f, 1e5f, 0x1p38f, 0x1.fp39f, 0x1p41f};
    const float offsets[] = {0.0f, 3000.0f, -0x1p20f, 0x1p39f};
    int accepted = 0, filtered = 0;
    for (int n = 0; n < 40000; n++) {
        float s = scales[pick(8)], o = offsets[pick(4)];
        float q[4][3];
        for (auto &v : q)
            for (int i = 0; i < 3; i++)
                v[i] = o + s * unit();
        switch (pick(9)) {
        case 1: memcpy(q[2], q[0], sizeof q[0]); break; /* C = A: a triangle */
        case 2: memcpy(q[3], q[1], sizeof q[1]); break; /* D = B */
        case 3: for (int k = 1; k < 4; k++) memcpy(q[k], q[0], sizeof q[0]); break; /* no extent */
        case 4: for (int i = 0; i < 3; i++) q[2][i] = q[0][i] + 0.5f * (q[1][i] - q[0][i]); break; /* collinear */
        case 5: for (int i = 0; i < 3; i++) std::swap(q[2][i], q[3][i]); break; /* twisted */
        case 6: q[1][0] = q[0][0]; q[3][2] = q[2][2]; break; /* axis-aligned edges */
        case 7: q[pick(4)][2 * pick(2)] = float_of((rng() & 0x807FFFFFu) | 1u); break; /* a denormal pattern */
        case 8: q[pick(4)][2 * pick(2)] = float_of(rng()); break; /* any pattern */
        default: break;
        }
        float p[3] = {0, o + s * unit(), 0};
        int e = pick(4);
        const float *from = q[e == 0 ? 0 : e == 1 ? 3 : e == 2 ? 0 : 3], *to = q[e == 0 ? 2 : e == 1 ? 1 : e == 2 ? 1 : 2];
        float t = std::uniform_real_distribution<float>(0.0f, 1.0f)(rng);
        switch (pick(5)) {
        case 0: /* inside the box or near it */
            p[0] = o + 1.2f * s * unit();
            p[2] = o + 1.2f * s * unit();
            break;
        case 1: /* on an edge, as near as floats get */
            p[0] = from[0] + t * (to[0] - from[0]);
            p[2] = from[2] + t * (to[2] - from[2]);
            break;
        case 2: /* on a corner */
            p[0] = q[e][0];
            p[2] = q[e][2];
            break;
        case 3: /* one unit off a corner */
            p[0] = std::nextafter(q[e][0], pick(2) ? INFINITY : -INFINITY);
            p[2] = std::nextafter(q[e][2], pick(2) ? INFINITY : -INFINITY);
            break;
        default: /* far away */
            p[0] = o + s * (1.0f + 1000.0f * std::fabs(unit())) * (pick(2) ? 1.0f : -1.0f);
            p[2] = o + s * 1000.0f * unit();
            break;
        }
        float extra[3] = {o + s * unit(), 0, o + s * unit()}, extra2[3] = {o + s * unit(), 0, o + s * unit()};
        float h0[9], t0[9], h1[9], t1[9];
        memcpy(h0, q[0], 12), memcpy(h0 + 3, q[2], 12), memcpy(h0 + 6, extra, 12);
        memcpy(t0, q[1], 12), memcpy(t0 + 3, q[3], 12), memcpy(t0 + 6, extra2, 12);
        memcpy(h1, extra, 12), memcpy(h1 + 3, q[0], 12), memcpy(h1 + 6, q[2], 12);
        memcpy(t1, extra2, 12), memcpy(t1 + 3, q[1], 12), memcpy(t1 + 6, q[3], 12);
        int f0 = sim_course_quad_filtered(p, h0, t0, 0), f1 = sim_course_quad_filtered(p, h1, t1, 1);
        filtered += f0;
        for (const CourseBuild &bd : kCourseBuilds) {
            float out[3];
            int in = bd.quad_coords(out, p, q[0], q[1], q[2], q[3]);
            accepted += in;
            if (in && (f0 || f1)) {
                ADD_FAILURE() << bd.name << " accepts what the filter turned away: case " << n << " p (" << p[0]
                              << ", " << p[2] << ") A (" << q[0][0] << ", " << q[0][2] << ") B (" << q[1][0] << ", "
                              << q[1][2] << ") C (" << q[2][0] << ", " << q[2][2] << ") D (" << q[3][0] << ", "
                              << q[3][2] << ")";
                return;
            }
        }
    }
    /* the cases reach both answers: accepted positions and turned-away ones */
    EXPECT_GT(accepted, 1000);
    EXPECT_GT(filtered, 10000);
}

TEST(CourseDistance, TheFilteredScanGivesTheWholeScansAnswer)
{
    /* A winding strip of sections, some of them degenerate (points that
     * coincide, a section turned round, one of no width), listed in a
     * shuffled order with repeats; positions anywhere over the ground, on
     * section points and on quad edges. Both builds' distances equal the
     * unfiltered scan's bit for bit. */
    HostRoundToZero rz;
    std::mt19937 rng(4646);
    auto unit = [&] { return std::uniform_real_distribution<float>(-1.0f, 1.0f)(rng); };
    FixtureRnw4 r;
    r.header_value = 400.0f;
    fixture_rnw4_add_square(r, -300, -300, 300, 300, 0);
    const int kSections = 60;
    for (int i = 0; i < kSections; i++) {
        double phi = 0.1 * i, cx = 200.0 * std::cos(phi), cz = 150.0 * std::sin(2.0 * phi);
        double nx = -std::sin(phi), nz = std::cos(phi), w = 6.0 + 2.0 * (double)unit();
        FixtureSection sec;
        for (int k = 0; k < 3; k++) {
            double lat = w * (k - 1);
            sec.points[k] = {(float)(cx + lat * nx + 0.5 * (double)unit()), 0.1f * unit(),
                             (float)(cz + lat * nz + 0.5 * (double)unit())};
        }
        if (i % 11 == 3)
            sec.points[1] = sec.points[0]; /* two points coincide */
        if (i % 13 == 5)
            std::swap(sec.points[0], sec.points[2]); /* turned round */
        if (i % 17 == 7)
            sec.points[2] = sec.points[0] = sec.points[1]; /* no width */
        sec.distance = 6.5f * (float)i;
        r.sections.push_back(sec);
    }
    std::vector<int16_t> listed;
    for (int i = 0; i < kSections; i++)
        listed.push_back((int16_t)i);
    std::shuffle(listed.begin(), listed.end(), rng);
    for (int i = 0; i < 20; i++)
        listed.push_back((int16_t)(rng() % kSections));
    std::sort(listed.begin(), listed.begin() + 30); /* runs in order too, where the scan reuses a section */
    r.leaf_sections = {listed};
    CourseWorld w(r);
    int on_road = 0;
    for (int n = 0; n < 4000; n++) {
        if (n == 3000) {
            /* the sections moved low in the image, where an entry can name
             * records below address 0: the scan reads through the guarded
             * accessors */
            std::vector<uint8_t> bytes(SURFACE_SECTION_SIZE * kSections);
            guest_copy_out(bytes.data(), guest_get(w.surface(), SURFACE_SECTIONS), bytes.size());
            guest_copy_in(0x400u, bytes.data(), bytes.size());
            guest_set(w.surface(), SURFACE_SECTIONS, 0x400u);
        }
        uint32_t sections = guest_get(w.surface(), SURFACE_SECTIONS);
        float p[3] = {250.0f * unit(), 1.0f, 250.0f * unit()};
        int s = (int)(rng() % kSections), k = (int)(rng() % 3);
        uint32_t at = sections + SURFACE_SECTION_SIZE * (uint32_t)s + 12u * (uint32_t)k;
        if (n % 3 == 1) { /* on a section point */
            p[0] = guest_read_f32(at);
            p[2] = guest_read_f32(at + 8);
        } else if (n % 3 == 2) { /* on the edge to the next section's point */
            uint32_t to = sections + SURFACE_SECTION_SIZE * (uint32_t)((s + 1) % kSections) + 12u * (uint32_t)k;
            float t = 0.5f + 0.5f * unit();
            p[0] = guest_read_f32(at) + t * (guest_read_f32(to) - guest_read_f32(at));
            p[2] = guest_read_f32(at + 8) + t * (guest_read_f32(to + 8) - guest_read_f32(at + 8));
        }
        for (const CourseBuild &bd : kCourseBuilds) {
            uint32_t hint = 0xFFFFFFFFu;
            float got = bd.distance_in_leaf(w.surface(), p, &hint), want = whole_scan(bd, w.surface(), p);
            on_road += want != 0.0f;
            ASSERT_EQ(bits_of(got), bits_of(want)) << bd.name << " at (" << p[0] << ", " << p[2] << ")";
        }
    }
    EXPECT_GT(on_road, 1000) << "most positions lie on the strip";
}
