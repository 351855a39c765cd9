/*
 * Positions and headings on the driving lines, the line-set queries and
 * the segment tracking, in both builds.
 */
#include "driver_test.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <iterator>
#include <random>

namespace {

/* A full circle of radius R about (cx, cv) in n points, travelled
 * anticlockwise (positive radius) or clockwise (negative), distances the
 * arc length from `first` on; the lap is the circumference. */
std::vector<LinePt> circle(double cx, double cv, double R, int n, bool anticlockwise, double first)
{
    std::vector<LinePt> pts;
    double step = 2 * kPi / n;
    for (int i = 0; i < n; i++) {
        double theta = anticlockwise ? i * step : -i * step;
        LinePt p;
        p.x = (float)(cx + R * std::cos(theta));
        p.v = (float)(cv + R * std::sin(theta));
        p.turn = anticlockwise ? 1 : 2;
        p.radius = (float)(anticlockwise ? R : -R);
        /* travel along (-sin a, cos a); the centre lies at (x - r cos a, v - r sin a) */
        p.heading = (float)(anticlockwise ? theta : theta + kPi);
        p.distance = (float)(first + i * step * R);
        pts.push_back(p);
    }
    return pts;
}

TEST(DriverLines, ArcSamplesLieOnTheirCircleAndAdvanceByArcLength)
{
    HostRoundToZero rz;
    const double cx = 30, cv = -20, R = 50;
    const double lap = 2 * kPi * R;
    for (bool anticlockwise : {true, false}) {
        DriverWorld w((float)lap);
        w.add_line(6, circle(cx, cv, R, 16, anticlockwise, 7.0));
        for (const DriverBuild &b : kDriverBuilds) {
            SCOPED_TRACE(b.name);
            SCOPED_TRACE(anticlockwise ? "anticlockwise" : "clockwise");
            /* from before the first point, across the closing segment, round the whole lap */
            for (double d = 0.25; d < lap; d += 3.7) {
                float x = 0, v = 0, h = 0;
                ASSERT_EQ(b.sample_line(w.holder, 6, 3, &x, &v, &h, (float)d), 1) << d;
                double rx = (double)x - cx, rv = (double)v - cv;
                EXPECT_NEAR(std::hypot(rx, rv), R, 1e-4) << d;
                /* the angle travelled from the point at distance 7 (angle 0) */
                double theta = std::atan2(rv, rx);
                double along = (anticlockwise ? theta : -theta) * R;
                double expect = std::fmod(d - 7.0 + lap, lap);
                double got = std::fmod(along + lap, lap);
                double diff = std::fabs(got - expect);
                EXPECT_LT(std::min(diff, lap - diff), 2e-3) << d;
            }
        }
    }
}

TEST(DriverLines, StraightSegmentsAndTheClosingSegment)
{
    HostRoundToZero rz;
    DriverWorld w(100.0f);
    std::vector<LinePt> pts = straight_line({10, 20, 40, 80});
    pts[3].height = 4;
    w.add_line(6, pts);
    /* the closing segment runs from x 80 (distance 80) to x 10 (distance 110) */
    struct Case {
        float d;
        float x, height;
    } cases[] = {
        {10, 10, 0}, {15, 15, 0}, {30, 30, 0}, {60, 60, 2}, {79.5f, 79.5f, 3.95f},
        {80, 80, 4},   /* the last point itself starts the closing segment */
        {95, 45, 2},   /* halfway across the finish line */
        {5, 21.666666f, 0.6666667f}, /* before the first point: counted a lap on */
        {-5, 45, 2},                 /* a negative distance comes into the lap once */
        {105, 21.666666f, 0.6666667f},
    };
    for (const DriverBuild &b : kDriverBuilds)
        for (const Case &c : cases) {
            float x = -1, v = -1, h = -1;
            ASSERT_EQ(b.sample_line(w.holder, 6, 0, &x, &v, &h, c.d), 1) << b.name << " d " << c.d;
            EXPECT_NEAR(x, c.x, 1e-4) << b.name << " d " << c.d;
            EXPECT_EQ(v, 0.0f);
            EXPECT_NEAR(h, c.height, 1e-5) << b.name << " d " << c.d;
        }
}

TEST(DriverLines, HintSearchOrderAndMisses)
{
    HostRoundToZero rz;
    DriverWorld w(1000.0f);
    /* two segments hold distance 15 (points 1 -> 2 and 3 -> 4): the zig-zag
     * from the hint (hint, +1, -1, +2, ...) decides which */
    std::vector<LinePt> pts = straight_line({0, 10, 20, 10, 20, 30});
    for (size_t i = 0; i < pts.size(); i++)
        pts[i].v = (float)i * 100; /* tells the segments apart */
    w.add_line(6, pts);
    struct Case {
        int hint;
        float v; /* 0: a miss */
    } cases[] = {
        {2, 150}, {4, 350}, {3, 350}, /* hint + 1 before hint - 1 */
        {1, 150}, {0, 150},           /* 0, 1, -1 (5), 2: 5 -> 4 fails, 2 holds */
        {200, 0},                      /* far beyond the line: its candidates hold nothing */
    };
    for (const DriverBuild &b : kDriverBuilds)
        for (const Case &c : cases) {
            float x = 0, v = 0, h = 0;
            int got = b.sample_line(w.holder, 6, c.hint, &x, &v, &h, 15.0f);
            SCOPED_TRACE(c.hint);
            if (c.v == 0) {
                EXPECT_EQ(got, 0);
            } else {
                ASSERT_EQ(got, 1);
                EXPECT_FLOAT_EQ(v, c.v);
            }
        }
    /* a NaN distance between the first and last point leaves no segment to hold d */
    w.add_line(7, straight_line({0, NAN, 40}));
    for (const DriverBuild &b : kDriverBuilds) {
        float x, v, h;
        EXPECT_EQ(b.sample_line(w.holder, 7, 1, &x, &v, &h, 20.0f), 0) << b.name;
    }
}

/* A line read in place (distances straight from the image) finds the
 * segment that the same line read through its alias above the image (each
 * distance read as guest memory, one candidate at a time in the zig-zag
 * order) finds: long and short lines, repeated, falling and NaN distances,
 * every hint inside the line and a few outside. */
TEST(DriverLines, SegmentsFoundInPlaceAreThoseOfTheZigZagSearch)
{
    HostRoundToZero rz;
    std::mt19937 rng(53);
    const float pool[] = {0, 5, 10, 10, 20, 35, 50, 50, 80, 99, NAN, -4};
    for (const DriverBuild &b : kDriverBuilds)
        for (int n : {2, 3, 4, 7, 64, 129, 130, 300}) {
            DriverWorld w(1000.0f);
            std::vector<LinePt> pts((size_t)n);
            for (int i = 0; i < n; i++) {
                pts[(size_t)i].distance = rng() % 3 ? pool[rng() % std::size(pool)] : (float)(rng() % 100);
                pts[(size_t)i].x = (float)i * 1000;
                pts[(size_t)i].v = (float)i * 7 + 1;
            }
            /* first below and last above every d, so the search runs */
            pts[0].distance = -10;
            pts[(size_t)n - 1].distance = 200;
            w.add_line(6, pts);
            uint32_t line = DriverWorld::line_at(6);
            for (int round = 0; round < 200; round++) {
                int hint = round % 10 == 9 ? n + (int)(rng() % 5) : (int)(rng() % (uint32_t)n);
                float d = round % 2 ? pool[rng() % std::size(pool)] : (float)(rng() % 1000) / 10;
                float x0 = 0, v0 = 0, h0 = 0, x1 = 0, v1 = 0, h1 = 0;
                guest_write_u32(DRIVER_WORLD_SET + 4u * 6u, line);
                int in_place = b.sample_line(w.holder, 6, hint, &x0, &v0, &h0, d);
                guest_write_u32(DRIVER_WORLD_SET + 4u * 6u, line + GUEST_IMAGE_SIZE);
                int aliased = b.sample_line(w.holder, 6, hint, &x1, &v1, &h1, d);
                ASSERT_EQ(in_place, aliased) << b.name << " n " << n << " hint " << hint << " d " << d;
                EXPECT_EQ(std::bit_cast<uint32_t>(x0), std::bit_cast<uint32_t>(x1)) << b.name << " n " << n;
                EXPECT_EQ(std::bit_cast<uint32_t>(v0), std::bit_cast<uint32_t>(v1)) << b.name << " n " << n;
                EXPECT_EQ(std::bit_cast<uint32_t>(h0), std::bit_cast<uint32_t>(h1)) << b.name << " n " << n;
            }
        }
}

TEST(DriverLines, MissingShortAndLongLines)
{
    HostRoundToZero rz;
    DriverWorld w(300.0f);
    std::vector<float> xs;
    for (int i = 0; i < 255; i++)
        xs.push_back((float)i);
    w.add_line(1, straight_line(xs));
    w.add_line(2, straight_line({50}));
    w.add_line(3, straight_line({0, 10}), 0);
    w.add_line(5, straight_line({0, 10}), -1 & 0x7FFFFFFF);
    for (const DriverBuild &b : kDriverBuilds) {
        SCOPED_TRACE(b.name);
        float x = 0, v = 0, h = 0;
        EXPECT_EQ(b.sample_line(w.holder, 6, 0, &x, &v, &h, 5.0f), 0); /* no line of the kind */
        ASSERT_EQ(b.sample_line(w.holder, 1, 0, &x, &v, &h, 200.5f), 1); /* far from the hint */
        EXPECT_FLOAT_EQ(x, 200.5f);
        ASSERT_EQ(b.sample_line(w.holder, 1, 254, &x, &v, &h, 280.0f), 1); /* the closing segment */
        EXPECT_NEAR(x, 254 - 254 * (280.0 - 254) / 46, 1e-3);
        ASSERT_EQ(b.sample_line(w.holder, 2, 0, &x, &v, &h, 120.0f), 1); /* one point: itself all round */
        EXPECT_FLOAT_EQ(x, 50.0f);
        EXPECT_EQ(b.sample_line(w.holder, 3, 0, &x, &v, &h, 5.0f), 0);  /* count 0 */
        EXPECT_EQ(b.sample_line(w.holder, 5, 0, &x, &v, &h, 5.0f), 0);  /* a count no image holds */
        EXPECT_EQ(b.sample_line(w.holder, 1, 0, &x, &v, &h, NAN), 0);   /* NaN holds no segment */
    }
    guest_set(w.holder, HOLDER_SET, 0u);
    for (const DriverBuild &b : kDriverBuilds) {
        float x, v, h;
        EXPECT_EQ(b.sample_line(w.holder, 1, 0, &x, &v, &h, 5.0f), 0) << b.name;
    }
}

/* A line is walked only when its points end inside the image: a lying
 * count that runs them over the image end would take every read round
 * the wrapping path, and every segment search along the whole count. */
TEST(DriverLines, LinesWhosePointsRunOverTheImageEndAreRefused)
{
    HostRoundToZero rz;
    const uint32_t fit = (GUEST_IMAGE_SIZE - DriverWorld::line_at(7) - LINE_ADLN_POINTS_AT) / LINE_ADLN_POINT_SIZE;
    struct Case {
        const char *what;
        int32_t count;
        int walked;
    } cases[] = {
        {"the last point ends at the image end", (int32_t)fit, 1},
        {"one point over the end", (int32_t)fit + 1, 0},
        {"a fuzzed course's count", 458752, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DriverWorld w(100.0f);
        w.add_line(7, straight_line({0, 10}), c.count);
        /* the marked line, ending where line 7 does: the work words of its
         * first point and of the first point over the image end */
        const int32_t ahead = (int32_t)((DriverWorld::line_at(7) - DriverWorld::line_at(LINE_KIND_MARKED)) /
                                        LINE_ADLN_POINT_SIZE);
        w.add_line(LINE_KIND_MARKED, straight_line({0, 10}), c.count + ahead);
        uint32_t first = w.point(LINE_KIND_MARKED, 0) + POINT_WORK.offset;
        uint32_t wrapped = (w.point(LINE_KIND_MARKED, (int)fit + ahead) + POINT_WORK.offset) & GUEST_ADDRESS_MASK;
        guest_write_u32(first, 0xA5A5A5A5u);
        guest_write_u32(wrapped, 0x5A5A5A5Au);
        for (const DriverBuild &b : kDriverBuilds) {
            float x, v, h;
            EXPECT_EQ(b.sample_line(w.holder, 7, 0, &x, &v, &h, 5.0f), c.walked) << b.name;
        }
        EXPECT_EQ(sim_course_reset_line_marks(w.holder), 1);
        EXPECT_EQ(guest_read_u32(first), c.walked ? 0u : 0xA5A5A5A5u);
        EXPECT_EQ(guest_read_u32(wrapped), 0x5A5A5A5Au) << "nothing written past the image end";
    }
}

TEST(DriverLines, PitLaneRunsOnPastTheFinishLine)
{
    HostRoundToZero rz;
    DriverWorld w(1000.0f);
    w.add_line(4, straight_line({900, 950, 1000, 1100}));
    struct Case {
        float d;
        int index;
        float x;
    } cases[] = {
        {920, 0, 920}, {975, 1, 975}, {50, 2, 1050}, {1050, 2, 1050}, {-50, 1, 950},
        {899, -1, 0},  {100, -1, 0},  {500, -1, 0}, /* half a lap is not counted on */
        {499.9f, -1, 0},                           /* counted on: 1499.9, past the lane */
    };
    for (const DriverBuild &b : kDriverBuilds)
        for (const Case &c : cases) {
            float x = 0, v = 0, h = 0;
            SCOPED_TRACE(c.d);
            EXPECT_EQ(b.pit_line_position(w.holder, &x, &v, &h, c.d), c.index) << b.name;
            EXPECT_EQ(b.sample_line(w.holder, LINE_KIND_PIT, 0, &x, &v, &h, c.d), c.index >= 0) << b.name;
            if (c.index >= 0) {
                EXPECT_NEAR(x, c.x, 1e-3) << b.name;
            }
        }
}

TEST(DriverLines, HeadingOfTheLine)
{
    HostRoundToZero rz;
    DriverWorld w(1000.0f);
    /* a straight line heading a travels along (-sin a, cos a) */
    for (double a : {-2.5, -1.5707963, 0.0, 0.7, 3.0}) {
        std::vector<LinePt> pts;
        for (int i = 0; i < 4; i++) {
            LinePt p;
            p.x = (float)(-std::sin(a) * 100 * i);
            p.v = (float)(std::cos(a) * 100 * i);
            p.distance = 100.0f * i;
            pts.push_back(p);
        }
        w.add_line(6, pts);
        for (const DriverBuild &b : kDriverBuilds) {
            float x = 0, v = 0, h = 0;
            float heading = b.line_heading_at(w.holder, 6, 0, &x, &v, &h, 150.0f);
            EXPECT_NEAR(heading, a, 1e-5) << b.name << " " << a;
            EXPECT_NEAR(x, -std::sin(a) * 150, 1e-3);
            EXPECT_NEAR(v, std::cos(a) * 150, 1e-3);
            EXPECT_EQ(b.line_heading(w.holder, 6, 0, 150.0f), heading);
        }
    }
    /* points that barely move: ten steps of 0.5 m do not reach 0.2 m, the
     * last sample still gives the heading */
    std::vector<LinePt> slow = straight_line({0, 1000});
    slow[1].x = 0.1f;
    slow[1].v = 0.1f;
    w.add_line(6, slow);
    for (const DriverBuild &b : kDriverBuilds)
        EXPECT_NEAR(b.line_heading(w.holder, 6, 0, 10.0f), std::atan2(-1.0, 1.0), 1e-4) << b.name;
    /* a line whose points all lie on one spot: heading 0 */
    std::vector<LinePt> still = straight_line({0, 1000});
    still[1].x = 0;
    w.add_line(6, still);
    for (const DriverBuild &b : kDriverBuilds)
        EXPECT_EQ(b.line_heading(w.holder, 6, 0, 10.0f), 0.0f) << b.name;
}

TEST(DriverLines, LineSetQueries)
{
    DriverWorld w(1000.0f);
    DriverWorld::set_plain_alternatives();
    DriverWorld::set_alternatives(4, {4, 6, 1, 2, 3, 5});
    w.add_line(1, straight_line({0, 10}));
    w.add_line(3, straight_line({0}));
    w.add_line(6, straight_line({0, 10, 20}));
    struct Case {
        int kind, first;
    } cases[] = {{6, 6}, {1, 1}, {2, -1}, {4, 6}, {9, 6}, {200, 6}, {-1, 6}};
    for (const Case &c : cases)
        EXPECT_EQ(sim_ai_first_line_kind(w.holder, c.kind), c.first) << c.kind;
    w.remove_line(6);
    EXPECT_EQ(sim_ai_first_line_kind(w.holder, 4), 1);
    EXPECT_EQ(sim_ai_first_line_kind(w.holder, 6), 1);
    /* six entries without an existing line, no -1 among them */
    DriverWorld::set_alternatives(5, {5, 5, 5, 5, 5, 5});
    guest_write_i8(GUEST_LINE_ALTERNATIVES + 6u * 5u + 6u, 1); /* row 6 starts with 1: not read */
    EXPECT_EQ(sim_ai_first_line_kind(w.holder, 5), -1);
    /* alternatives naming kinds beyond the set's 32 entries read what lies there */
    DriverWorld::set_alternatives(7, {100, 1});
    EXPECT_EQ(sim_ai_first_line_kind(w.holder, 7), 1);

    EXPECT_EQ(sim_ai_line_has_points(w.holder, 1), 1);
    EXPECT_EQ(sim_ai_line_has_points(w.holder, 3), 0); /* one point */
    EXPECT_EQ(sim_ai_line_has_points(w.holder, 2), 0);
    w.add_line(2, straight_line({0}), -1); /* counts are unsigned here */
    EXPECT_EQ(sim_ai_line_has_points(w.holder, 2), 1);
    guest_set(w.holder, HOLDER_SET, 0u);
    EXPECT_EQ(sim_ai_line_has_points(w.holder, 1), 0);
    EXPECT_EQ(sim_ai_first_line_kind(w.holder, 1), -1);
}

TEST(DriverSegments, TheGeneratorsFirstValues)
{
    DriverWorld w(1000.0f);
    w.add_line(6, straight_line({0, 10, 20}));
    guest_set(w.driver(0), DRIVER_LINE_KIND, (uint8_t)6);
    /* seed 1 gives this generator's well-known first value, 16838; the
     * state kept is the 15-bit value, so the run goes on from 16838 itself */
    guest_set(w.driver(0), DRIVER_RANDOM, (uint16_t)1);
    const uint16_t expect[] = {16838, 14666, 10953, 11665};
    for (uint16_t e : expect) {
        sim_ai_enter_segment(w.driver(0));
        EXPECT_EQ(guest_get(w.driver(0), DRIVER_RANDOM), e);
    }
}

TEST(DriverSegments, LocateAndEnter)
{
    HostRoundToZero rz;
    const float kTop = 70.0f, kMinCornerSpeed = 5.5555549f;
    /* points at 0, 100, ... 500 whose turn bytes (10 + index) tell them
     * apart; point 0 is straight */
    struct Case {
        const char *what;
        float car_distance;
        std::vector<int> markers;
        uint8_t segment, current_class, next_class;
    } cases[] = {
        {"between points 2 and 3", 250, {}, 3, 12, 13},
        {"on point 2 heads for 3", 200, {}, 3, 12, 13},
        {"before the first point", -5, {}, 0, 15, 0},
        {"past the last point: n, entered as 0", 600, {}, 6, 15, 0},
        {"NaN: past every point", NAN, {}, 6, 15, 0},
        {"a marker ahead is skipped forward", 250, {3}, 3, 12, 14},
        {"a marker behind is skipped back", 250, {2}, 3, 11, 13},
        {"a marker behind point 0 wraps back", 50, {0}, 1, 15, 11},
        {"a marker on the last point ahead wraps to 0", 450, {5}, 5, 14, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DriverWorld w(600.0f);
        std::vector<LinePt> pts = straight_line({0, 100, 200, 300, 400, 500});
        for (size_t i = 1; i < pts.size(); i++)
            pts[i].turn = (uint8_t)(10 + i);
        for (int m : c.markers)
            pts[(size_t)m].speed_offset = -128;
        w.add_line(6, pts);
        guest_set(guest_car_spec(w.car(0)), SPEC_TOP_SPEED, kTop);
        for (const DriverBuild &b : kDriverBuilds) {
            SCOPED_TRACE(b.name);
            uint32_t d = w.driver(0);
            guest_set(d, DRIVER_LINE_KIND, (uint8_t)6);
            guest_set(d, DRIVER_NEXT_TARGET_SPEED, -3.0f);
            guest_set(d, DRIVER_NEXT_CLASS, (uint8_t)99);
            guest_set(w.car(0), CAR_DISTANCE, c.car_distance);
            b.locate_segment(d);
            EXPECT_EQ(guest_get(d, DRIVER_SEGMENT), c.segment);
            EXPECT_EQ(guest_get(d, DRIVER_CLASS), c.current_class);
            EXPECT_EQ(guest_get(d, DRIVER_NEXT_CLASS), c.next_class);
            /* both speeds are set: the top speed on the straight point 0,
             * else a corner speed, 20 km/h for a car without tyres here */
            EXPECT_EQ(guest_get(d, DRIVER_TARGET_SPEED), c.current_class ? kMinCornerSpeed : kTop);
            EXPECT_EQ(guest_get(d, DRIVER_NEXT_TARGET_SPEED), c.next_class ? kMinCornerSpeed : kTop);

            /* entering a point of a further class keeps the next speed */
            guest_set(d, DRIVER_SEGMENT, (uint8_t)4);
            guest_set(d, DRIVER_NEXT_TARGET_SPEED, -3.0f);
            b.enter_segment(d);
            EXPECT_EQ(guest_get(d, DRIVER_TARGET_SPEED), -3.0f);
            EXPECT_EQ(guest_get(d, DRIVER_NEXT_TARGET_SPEED), -3.0f);
            EXPECT_EQ(guest_get(d, DRIVER_SEGMENT), 4); /* entering never moves the index */
        }
    }
    /* a driver whose line has gone: the segments shift, nothing else */
    DriverWorld w(600.0f);
    uint32_t d = w.driver(0);
    guest_set(d, DRIVER_LINE_KIND, (uint8_t)6);
    guest_set(d, DRIVER_NEXT_CLASS, (uint8_t)2);
    guest_set(d, DRIVER_NEXT_TARGET_SPEED, 9.0f);
    sim_ai_locate_segment(d);
    EXPECT_EQ(guest_get(d, DRIVER_NEXT_CLASS), 2);
    sim_ai_enter_segment(d);
    EXPECT_EQ(guest_get(d, DRIVER_CLASS), 2);
    EXPECT_EQ(guest_get(d, DRIVER_TARGET_SPEED), 9.0f);
    EXPECT_EQ(guest_get(d, DRIVER_NEXT_TARGET_SPEED), 9.0f);
}

TEST(DriverSegments, ResumeLine)
{
    struct Case {
        uint8_t control, mode, line;
        int result;
        uint8_t line_after, mode_after;
    } cases[] = {
        {4, 0, 7, 0, 7, 0}, /* refused, nothing changes */
        {0, 0, 7, 1, 6, 1}, {2, 2, 7, 1, 6, 1}, {2, 3, 7, 1, 6, 1}, {1, 4, 7, 1, 6, 1},
        {1, 0, 7, 1, 7, 1}, /* the assisting driver keeps its line */
        {2, 5, 7, 1, 7, 1}, {0, 0, 1, 1, 1, 1},
    };
    for (const DriverBuild &b : kDriverBuilds)
        for (const Case &c : cases) {
            DriverWorld w(600.0f);
            DriverWorld::set_plain_alternatives();
            w.add_line(6, straight_line({0, 100, 200}));
            w.add_line(7, straight_line({0, 100, 200}));
            w.add_line(1, straight_line({0, 100, 200}));
            uint32_t d = w.driver(0);
            guest_set(w.car(0), CAR_CONTROL_KIND, c.control);
            guest_set(w.car(0), CAR_AI_MODE, c.mode);
            guest_set(w.car(0), CAR_DISTANCE, 150.0f);
            guest_set(d, DRIVER_LINE_KIND, c.line);
            guest_set(d, DRIVER_PREVIOUS_KIND, (uint8_t)9);
            guest_set(d, DRIVER_BLEND, 0.5f);
            SCOPED_TRACE(testing::Message() << b.name << " control " << +c.control << " mode " << +c.mode);
            EXPECT_EQ(b.resume_line(w.car(0)), c.result);
            EXPECT_EQ(guest_get(d, DRIVER_LINE_KIND), c.line_after);
            EXPECT_EQ(guest_get(w.car(0), CAR_AI_MODE), c.mode_after);
            bool switched = c.line_after != c.line;
            EXPECT_EQ(guest_get(d, DRIVER_PREVIOUS_KIND), switched ? 6 : 9);
            EXPECT_EQ(guest_get(d, DRIVER_BLEND), switched ? 0.0f : 0.5f);
            EXPECT_EQ(guest_get(d, DRIVER_SEGMENT), switched ? 2 : 0);
        }
    /* no line of row 6: the special line stays, the mode still changes */
    DriverWorld w(600.0f);
    DriverWorld::set_plain_alternatives();
    w.add_line(7, straight_line({0, 100}));
    guest_set(w.driver(0), DRIVER_LINE_KIND, (uint8_t)7);
    EXPECT_EQ(sim_ai_resume_line(w.car(0)), 1);
    EXPECT_EQ(guest_get(w.driver(0), DRIVER_LINE_KIND), 7);
    EXPECT_EQ(guest_get(w.car(0), CAR_AI_MODE), 1);
}

} // namespace
