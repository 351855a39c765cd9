/*
 * Positions on the lines for native code: one point on a kind's first
 * existing alternative and a lap walked in 1 m steps, in both builds.
 */
#include "driver_test.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>

namespace {

// Walks a whole lap and checks count, coordinates and borrowed point data. Sample i lies at 12 + i
// metres, which links the indices below to course distances: 988 is 1000, 1988 is 2000.
TEST(DriverSample, LapOfSamples)
{
    HostRoundToZero rz;
    DriverWorld w(4000.4f);
    std::vector<LinePt> pts = straight_line({12, 1000, 2000, 3000, 4000});
    for (LinePt &p : pts) {
        // Height and v get different values so that a mix-up shows: height becomes y, and v
        // becomes z with its sign turned.
        p.v = 5;
        p.height = 2;
    }
    // Just the point at 2000 gets data of its own, so any sample carrying these values must have
    // taken that point as its nearest.
    pts[2].radius = -7;
    pts[2].byte1 = -3;
    pts[2].turn = 2;
    pts[2].speed_offset = -20;
    w.add_line(6, pts);
    for (const DriverBuild &b : kDriverBuilds) {
        SCOPED_TRACE(b.name);
        std::vector<LineSample> s(5000);
        // -9 is no line kind, so a value of 6 afterwards must have been written by the call.
        int32_t used = -9;
        /* o = 12, 13, ... 4011: the last step below 12 + 4000.4 - 0.5 */
        ASSERT_EQ(b.sample_lap(w.holder, 6, s.data(), 5000, &used), 4000);
        EXPECT_EQ(used, 6);
        EXPECT_EQ(s[0].distance, 12.0f);
        EXPECT_EQ(s[3999].distance, 4011.0f);
        for (int i : {0, 1500, 3999}) {
            // Start, middle and end of the lap are checked, the last of them past the point at
            // 4000 on the closing stretch back to the first point.
            EXPECT_EQ(s[i].distance, 12.0f + (float)i);
            EXPECT_EQ(s[i].y, 2.0f);
            EXPECT_EQ(s[i].z, -5.0f);
        }
        EXPECT_NEAR(s[988].x, 1000.0f, 1e-3);
        /* the point nearest in distance lends its radius and bytes */
        EXPECT_EQ(s[1988].radius, -7.0f);
        EXPECT_EQ(s[1988].byte1, -3);
        EXPECT_EQ(s[1988].turn, 2);
        EXPECT_EQ(s[1988].speed_offset, -20);
        EXPECT_EQ(s[1488].byte1, 0);  /* 1500: a tie keeps the first */
        EXPECT_EQ(s[1489].byte1, -3); /* 1501: nearer 2000 */
        // A full buffer ends the walk early without an error, and the pointer for the kind used
        // may be null.
        EXPECT_EQ(b.sample_lap(w.holder, 6, s.data(), 100, nullptr), 100);
        EXPECT_EQ(s[99].distance, 111.0f);
    }
}

TEST(DriverSample, NearestPointAcrossTheStartLine)
{
    HostRoundToZero rz;
    DriverWorld w(5000.0f);
    /* the last point sits just past the start line: every step lies on the
     * closing segment, and a = 4999.5 is 0.7 from it across the line */
    std::vector<LinePt> pts = straight_line({0.5f, 2500, 4998.6f, 0.2f});
    // Each point is numbered through byte1, so the result names the point that was chosen.
    for (int i = 0; i < 4; i++)
        pts[(size_t)i].byte1 = (int8_t)(i + 1);
    w.add_line(6, pts);
    struct Case {
        int step;
        int byte1;
    } cases[] = {{4999, 4} /* o 4999.5 */, {4998, 3} /* 4998.5: 0.1 from 4998.6 */, {0, 1}, {2500, 2}};
    for (const DriverBuild &b : kDriverBuilds) {
        std::vector<LineSample> s(6000);
        // The steps run from 0.5 to 4999.5, half a metre short of a full lap, so the start is not
        // sampled twice.
        ASSERT_EQ(b.sample_lap(w.holder, 6, s.data(), 6000, nullptr), 5000) << b.name;
        for (const Case &c : cases) {
            EXPECT_EQ(s[(size_t)c.step].distance, 0.5f + (float)c.step);
            EXPECT_EQ(s[(size_t)c.step].byte1, c.byte1) << b.name << " step " << c.step;
        }
    }
}

// A kind can be walked when it has at least two points and is not the pit lane, kind 4. If the
// wanted kind fails this, the walk takes the first usable one in the fixed order named below, and
// with none left it returns 0.
TEST(DriverSample, LineChoiceAndRefusals)
{
    HostRoundToZero rz;
    struct Case {
        const char *what;
        std::vector<int> lines; /* kinds with two points */
        std::vector<int> single; /* kinds with one point */
        int kind, used;          /* -1: nothing sampled */
    } cases[] = {
        {"the wanted kind", {1, 6}, {}, 1, 1},
        {"no kind wanted", {1, 6}, {}, -1, 6},
        {"the pit lane is never walked", {4, 6}, {}, 4, 6},
        {"one point falls back", {1}, {6}, 6, 1},
        {"the preference order 6, 1, 2, 3, 5, 7", {7, 5, 3}, {}, 0, 3},
        {"the last of them", {7}, {}, 2, 7},
        {"nothing to walk", {4}, {6}, -1, -1},
        {"kinds far beyond the set fall back", {2}, {}, 1000, 2},
    };
    for (const DriverBuild &b : kDriverBuilds)
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << b.name << ": " << c.what);
            // A fresh world per case keeps the lines of one case from serving as a fallback in the
            // next.
            DriverWorld w(100.0f);
            for (int k : c.lines)
                w.add_line(k, straight_line({0, 50}));
            for (int k : c.single)
                w.add_line(k, straight_line({0}));
            std::vector<LineSample> s(200);
            int32_t used = -9;
            int got = b.sample_lap(w.holder, c.kind, s.data(), 200, &used);
            if (c.used < 0) {
                EXPECT_EQ(got, 0);
                // On failure the kind used is not written, so the caller's own value stays.
                EXPECT_EQ(used, -9);
            } else {
                // A lap of 100 m from distance 0 gives the steps 0 to 99.
                EXPECT_EQ(got, 100);
                EXPECT_EQ(used, c.used);
            }
        }
    for (const DriverBuild &b : kDriverBuilds) {
        SCOPED_TRACE(b.name);
        DriverWorld w(100.0f);
        w.add_line(6, straight_line({0, 50}));
        std::vector<LineSample> s(200);
        // No holder, no buffer and no space each give 0, as do the lap lengths below. A length of
        // 1 is refused too, and NaN must be caught as well, although it compares false with
        // everything.
        EXPECT_EQ(b.sample_lap(0, 6, s.data(), 200, nullptr), 0);
        EXPECT_EQ(b.sample_lap(w.holder, 6, nullptr, 200, nullptr), 0);
        EXPECT_EQ(b.sample_lap(w.holder, 6, s.data(), 0, nullptr), 0);
        EXPECT_EQ(b.sample_lap(w.holder, 6, s.data(), -1, nullptr), 0);
        for (float length : {1.0f, 0.0f, -5.0f, NAN}) {
            guest_set(w.world.surface, SURFACE_LENGTH, length);
            EXPECT_EQ(b.sample_lap(w.holder, 6, s.data(), 200, nullptr), 0) << length;
        }
    }
}

// A step that finds no position is left out, and the samples after it move up. The result has no
// placeholder entries, so index and distance no longer run together and a caller has to read the
// distance from the sample.
TEST(DriverSample, FailedStepsLeaveNoGapMarker)
{
    HostRoundToZero rz;
    for (const DriverBuild &b : kDriverBuilds) {
        SCOPED_TRACE(b.name);
        DriverWorld w(100.0f);
        /* a NaN distance: no segment holds 20 ... 59 */
        std::vector<LinePt> pts = straight_line({0, 20, 30, 60});
        // Both segments that touch this point are lost, which drops the 40 steps from 20 to 59.
        // The 60 that remain are 0 to 19 and 60 to 99, so entry 20 lies at 60.
        pts[2].distance = NAN;
        w.add_line(6, pts);
        std::vector<LineSample> s(200);
        int got = b.sample_lap(w.holder, 6, s.data(), 200, nullptr);
        EXPECT_EQ(got, 60);
        EXPECT_EQ(s[19].distance, 19.0f);
        EXPECT_EQ(s[20].distance, 60.0f);
        /* a position that is not finite (a host NaN in the native-float
         * build) is no sample either */
        pts[2].distance = 30;
        pts[2].x = INFINITY;
        w.add_line(6, pts);
        got = b.sample_lap(w.holder, 6, s.data(), 200, nullptr);
        // How many samples remain is left open; what counts is that none with a non-finite x gets
        // through.
        for (int i = 0; i < got; i++)
            EXPECT_TRUE(std::isfinite(s[(size_t)i].x)) << s[(size_t)i].distance;

        /* a line starting where a metre no longer moves the distance ends
         * after its first step */
        DriverWorld far(1e30f);
        // From 2^24 on, floats are 2 apart, so adding 1 to 16777216 gives the same number again.
        // Without a stop the walk would repeat that step until the buffer was full.
        far.add_line(6, straight_line({16777216.0f, 3e7f}));
        EXPECT_EQ(b.sample_lap(far.holder, 6, s.data(), 200, nullptr), 1);
    }
}

TEST(DriverSample, ALapLongerThanAnyCourseIsWalkedForItsFirst2To20Metres)
{
    HostRoundToZero rz;
    /* a hostile lap length, and a NaN distance that leaves the first
     * 2^20 + 5 steps in no segment: the walk gives up before the segment
     * that would sample, instead of walking 2^24 missed steps */
    const float first_good = 1048576.0f + 5.0f;
    for (const DriverBuild &b : kDriverBuilds) {
        SCOPED_TRACE(b.name);
        std::vector<LineSample> s(200);
        // The lap is so long that its end never stops the walk, and missed steps do not fill the
        // buffer either. A limit on the steps is all that ends it.
        DriverWorld w(1.7e35f);
        std::vector<LinePt> pts = straight_line({0, 1, first_good, 2.5e6f});
        pts[1].distance = NAN;
        w.add_line(6, pts);
        // The first step that could be sampled is number 2^20 + 5, just beyond the limit, so the
        // result is empty although the line has a usable segment.
        EXPECT_EQ(b.sample_lap(w.holder, 6, s.data(), 200, nullptr), 0);
        /* the same line walked from the sampling segment's start */
        w.add_line(6, straight_line({first_good, 2.5e6f}));
        // The limit counts steps from the line's first point and is no bound on the distance:
        // starting at the same high distance, the walk fills the buffer at once.
        ASSERT_EQ(b.sample_lap(w.holder, 6, s.data(), 200, nullptr), 200);
        EXPECT_EQ(s[0].distance, first_good);
    }
}

/* The lap walk with every sample searching every point for the nearest,
 * as the walk was first written. */
int every_point_lap(const DriverBuild &b, bool nf, const DriverWorld &w, int kind, LineSample *samples, int max)
{
    // The line's data starts with its number of points.
    int32_t n = guest_read_i32(DriverWorld::line_at(kind));
    float length = guest_get(w.world.surface, SURFACE_LENGTH);
    auto distance = [&](int32_t j) { return guest_get(w.point(kind, j), POINT_DISTANCE); };
    float start = distance(0);
    // Sums and differences go through the helpers of the build under test, so that rounding
    // matches and the results can be compared bit for bit. Plain float operators could differ in
    // the last bit.
    float end = driver_build_sub(nf, driver_build_add(nf, start, length), 0.5f);
    float half = driver_build_mul(nf, length, 0.5f);
    int count = 0;
    for (float o = start; o < end && count < max;) {
        float x = 0.0f, v = 0.0f, h = 0.0f;
        // A step counts when a position is found and all three coordinates are finite; otherwise
        // it is passed over and the walk goes on.
        if (b.sample_line(w.holder, kind, 0, &x, &v, &h, o) && std::isfinite(x) && std::isfinite(v) &&
            std::isfinite(h)) {
            // A line may start past 0, so its last steps can lie beyond the lap length and are
            // brought back by one lap before the search.
            float a = o >= length ? driver_build_sub(nf, o, length) : o;
            float best = 1e30f;
            int32_t nearest = 0;
            for (int32_t j = 0; j < n; j++) {
                float dd = std::fabs(driver_build_sub(nf, a, distance(j)));
                // More than half a lap apart means the other way round is shorter. Point distances
                // outside the lap can make the result negative, and such a point then wins the
                // search.
                if (dd > half)
                    dd = driver_build_sub(nf, length, dd);
                // The strict comparison keeps the first of several equally near points. A NaN
                // distance never compares less, so it is not chosen, and point 0 remains if no
                // point qualifies.
                if (dd < best) {
                    best = dd;
                    nearest = j;
                }
            }
            uint32_t p = w.point(kind, nearest);
            samples[count++] = LineSample{x, h, -v, o, guest_get(p, POINT_RADIUS), guest_get(p, POINT_BYTE_1),
                                          guest_get(p, POINT_TURN), guest_get(p, POINT_SPEED_OFFSET)};
        }
        float next = driver_build_add(nf, o, 1.0f);
        // Stops where adding a metre no longer changes the distance, which would otherwise loop
        // without end when steps fail.
        if (next == o)
            break;
        o = next;
    }
    return count;
}

// Compares the lap walk with the slow search above on 120 random lines per build. The generator
// has a fixed seed, so a failing round comes back on the next run. The six kinds of line cover
// ordered and unordered distances, repeats, and values that are not numbers.
TEST(DriverSample, NearestPointsFoundInOnePassAreThoseOfASearchPerSample)
{
    HostRoundToZero rz;
    std::mt19937 rng(53);
    std::uniform_int_distribution<uint32_t> any;
    auto uniform = [&](float lo, float hi) { return lo + (hi - lo) * (float)(any(rng) % 1000000) / 1e6f; };
    for (const DriverBuild &b : kDriverBuilds) {
        // The second entry of the table is the native-float build, and the reference walk has to
        // use the same arithmetic.
        const bool nf = &b == &kDriverBuilds[1];
        SCOPED_TRACE(b.name);
        DriverWorld w(1000.0f);
        for (int round = 0; round < 120; round++) {
            SCOPED_TRACE(round);
            // Every 40th round has a lap of 1.5 to 8 m, where there are just a few steps and many
            // points for each of them.
            float length = round % 40 == 39 ? uniform(1.5f, 8.0f) : uniform(50.0f, 3000.0f);
            guest_set(w.world.surface, SURFACE_LENGTH, length);
            int n = 2 + (int)(any(rng) % 300);
            std::vector<LinePt> pts(n);
            // The values sit on the edges of the search: both zeros, half a lap, where the shorter
            // way round changes sides, and a full lap, which is the same place as 0.
            std::vector<float> few = {0.0f, -0.0f, uniform(0, length), uniform(0, length), length * 0.5f, length};
            float d = uniform(-20.0f, 20.0f);
            for (int j = 0; j < n; j++) {
                LinePt &p = pts[(size_t)j];
                switch (round % 6) {
                case 0: /* rising, then running past the finish line */
                case 1:
                    // The steps average one lap divided by the number of points, so the line ends
                    // near the finish, in some rounds before it and in others after it.
                    d += uniform(0.0f, 2.0f * length / (float)n);
                    p.distance = d;
                    break;
                case 2: /* a few values, repeated in runs and apart */
                    p.distance = any(rng) % 3 == 0 && j > 0 ? pts[(size_t)j - 1].distance : few[any(rng) % few.size()];
                    break;
                case 3: /* a line and then an empty image */
                    p.distance = j < n / 4 ? (float)j * 7.5f : 0.0f;
                    break;
                case 4: /* anywhere */
                    p.distance = uniform(-2.0f * length, 2.0f * length);
                    break;
                default: /* any pattern: NaNs, exponent 255, zeros of both signs */
                    // The mask keeps just the sign and the lowest bit, giving a zero of either
                    // sign or the smallest subnormal number. The other draws may be any 32 bits.
                    p.distance = std::bit_cast<float>(any(rng) % 4 == 0 ? any(rng) & 0x80000001u : any(rng));
                }
                p.x = uniform(-500, 500);
                p.v = uniform(-500, 500);
                p.height = uniform(-5, 5);
                // The radius holds the point's index exactly, so it identifies the point. byte1
                // alone would not do, as it repeats after 256 points and a line can have 301.
                p.radius = (float)j;
                p.byte1 = (int8_t)j;
                p.speed_offset = (int8_t)(j >> 8);
            }
            w.add_line(6, pts);
            // Both limits are below the 200 places of the buffers. Short laps end before the
            // limit, long ones are cut off by it.
            int max = round % 5 == 0 ? 150 : 64;
            std::vector<LineSample> got(200), want(200);
            int32_t used = -1;
            int count = b.sample_lap(w.holder, 6, got.data(), max, &used);
            ASSERT_EQ(count, every_point_lap(b, nf, w, 6, want.data(), max));
            for (int i = 0; i < count; i++) {
                const LineSample &g = got[(size_t)i], &e = want[(size_t)i];
                SCOPED_TRACE(i);
                // Comparing bits tells -0 from +0, which a comparison of floats would take as
                // equal.
                EXPECT_EQ(std::bit_cast<uint32_t>(g.x), std::bit_cast<uint32_t>(e.x));
                EXPECT_EQ(std::bit_cast<uint32_t>(g.y), std::bit_cast<uint32_t>(e.y));
                EXPECT_EQ(std::bit_cast<uint32_t>(g.z), std::bit_cast<uint32_t>(e.z));
                EXPECT_EQ(std::bit_cast<uint32_t>(g.distance), std::bit_cast<uint32_t>(e.distance));
                // A wrong nearest point makes the fields after it wrong too, so the test stops
                // here and names the cause once.
                ASSERT_EQ(g.radius, e.radius) << "nearest point";
                EXPECT_EQ(g.byte1, e.byte1);
                EXPECT_EQ(g.turn, e.turn);
                EXPECT_EQ(g.speed_offset, e.speed_offset);
            }
        }
    }
}

// Row 3 names 8, 1 and 6. Kind 8 has no line, so kind 1 answers and kind 6, though it exists, is
// not reached.
TEST(DriverSample, PointOnTheFirstExistingAlternative)
{
    HostRoundToZero rz;
    DriverWorld w(1000.0f);
    DriverWorld::set_plain_alternatives();
    DriverWorld::set_alternatives(3, {8, 1, 6});
    std::vector<LinePt> pts = straight_line({0, 500});
    for (LinePt &p : pts)
        p.v = 4;
    w.add_line(1, pts);
    w.add_line(6, straight_line({0, 500}));
    for (const DriverBuild &b : kDriverBuilds) {
        SCOPED_TRACE(b.name);
        float out[3] = {-1, -1, -1};
        EXPECT_EQ(b.line_point_at(w.holder, 3, 250.0f, out), 1); /* kind 1 answers */
        EXPECT_FLOAT_EQ(out[0], 250.0f);
        EXPECT_EQ(out[1], 4.0f);
        float none[3] = {-1, -1, -1};
        EXPECT_EQ(b.line_point_at(w.holder, 2, 250.0f, none), 0); /* row 2 names only kind 2 */
        // A refused request leaves the caller's output as it was.
        EXPECT_EQ(none[0], -1.0f);
        EXPECT_EQ(b.line_point_at(w.holder, 7, NAN, none), 0); /* kind 7 has no line */
    }
}

} // namespace
