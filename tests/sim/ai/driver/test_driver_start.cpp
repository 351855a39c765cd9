/*
 * Start placement on the lines, the last corner before the finish line
 * and the rev limit, in both builds.
 */
#include "driver_test.h"

#include "sim/car/car.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <optional>
#include <random>

namespace {

void set_start_kinds(int32_t a, int32_t b, int32_t c)
{
    guest_write_i32(GUEST_START_LINE_KINDS, a);
    guest_write_i32(GUEST_START_LINE_KINDS + 4, b);
    guest_write_i32(GUEST_START_LINE_KINDS + 8, c);
}

/* A straight line along +x at plane offset v. */
std::vector<LinePt> offset_line(float v)
{
    std::vector<LinePt> pts = straight_line({0, 500, 999});
    for (LinePt &p : pts)
        p.v = v;
    return pts;
}

TEST(DriverStart, NearestStartLine)
{
    HostRoundToZero rz;
    const float kNone = NAN;
    struct Case {
        const char *what;
        float v1, v2, v3; /* plane offsets of lines 1, 2, 3 from the car; NaN: no line */
        int expect;
    } cases[] = {
        {"no start kind: line 6", kNone, kNone, kNone, 6},
        {"the first within 100 m", 50, kNone, kNone, 1},
        {"the first at 100 m is no start line", 100, kNone, kNone, 6},
        {"nor is the second at 100 m", kNone, 100, kNone, 6},
        {"the second nearer", 30, -20, kNone, 2},
        {"a tie keeps the earlier kind", 30, -20, 20, 2},
        {"the third nearest", 30, -20, 10, 3},
        {"the third alone within 100 m", 150, kNone, 99, 3},
        {"only the first on the car", 0, 0, 0, 1},
    };
    for (const DriverBuild &b : kDriverBuilds)
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << b.name << ": " << c.what);
            DriverWorld w(1000.0f);
            DriverWorld::set_plain_alternatives();
            set_start_kinds(1, 2, 3);
            float vs[3] = {c.v1, c.v2, c.v3};
            for (int k = 0; k < 3; k++)
                if (!std::isnan(vs[k]))
                    w.add_line(k + 1, offset_line(vs[k] + 7.0f));
            EXPECT_EQ(b.nearest_start_line(w.holder, 250.0f, 7.0f, 250.0f), c.expect);
        }
    /* a start kind whose row first names another existing kind takes no part */
    for (const DriverBuild &b : kDriverBuilds) {
        DriverWorld w(1000.0f);
        DriverWorld::set_plain_alternatives();
        DriverWorld::set_alternatives(1, {2, 1});
        set_start_kinds(1, 2, 3);
        w.add_line(1, offset_line(0));
        w.add_line(2, offset_line(60));
        EXPECT_EQ(b.nearest_start_line(w.holder, 250.0f, 0.0f, 250.0f), 2) << b.name;
        /* start kinds from 8 on and negative ones answer from row 6 */
        set_start_kinds(9, -5, 40);
        EXPECT_EQ(b.nearest_start_line(w.holder, 250.0f, 0.0f, 250.0f), 6) << b.name;
    }
}

TEST(DriverStart, StartPositionOnLine)
{
    HostRoundToZero rz;
    const uint32_t kOut = 0x1AE0000u; /* value, x, v, height, heading */
    struct Case {
        const char *what;
        float line_height, d;
        int clamp;
        float x;        /* expected */
        bool ground_hit;
        float heading = -kPi / 2; /* along +x */
    } cases[] = {
        {"on the ground", 3.0f, 250.0f, 0, 250.0f, true},
        {"beyond the lap", 3.0f, 2250.0f, 0, 250.0f, true},
        {"a lap back", 3.0f, -750.0f, 0, 250.0f, true},
        {"clamped to the last point less a lap", 3.0f, -500.0f, 1, 980.0f, true, kPi / 2}, /* the closing segment runs back */
        {"not clamped", 3.0f, -500.0f, 0, 500.0f, true},
        {"the second query, a metre higher, hits", -5.5f, 250.0f, 0, 250.0f, true},
        {"both queries miss: the point's value", -10.0f, 250.0f, 0, 250.0f, false},
    };
    for (const DriverBuild &b : kDriverBuilds)
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << b.name << ": " << c.what);
            DriverWorld w(1000.0f);
            DriverWorld::set_plain_alternatives();
            DriverWorld::set_alternatives(3, {8, 5, 6});
            std::vector<LinePt> pts = straight_line({10, 200, 400, 600, 980});
            for (size_t i = 0; i < pts.size(); i++) {
                pts[i].height = c.line_height;
                pts[i].value = (int16_t)(-100 - (int)i);
                pts[i].v = -20;
            }
            w.add_line(6, pts);
            guest_fill(kOut, 0xEE, 20);
            ASSERT_EQ(b.start_position_on_line(w.holder, 3, kOut, kOut + 4, kOut + 8, kOut + 12, kOut + 16, c.clamp,
                                               c.d),
                      1);
            float x = guest_read_f32(kOut + 4), v = guest_read_f32(kOut + 8);
            EXPECT_NEAR(x, c.x, 1e-3);
            EXPECT_FLOAT_EQ(v, -20.0f);
            EXPECT_EQ(guest_read_f32(kOut + 12), 0.0f); /* the ground's height, or 0 on a miss */
            EXPECT_NEAR(guest_read_f32(kOut + 16), c.heading, 1e-5);
            int32_t value = guest_read_i32(kOut);
            if (c.ground_hit) {
                CourseHit hit{};
                float probe[3] = {x, 10.0f, 20.0f};
                ASSERT_EQ(sim_course_ground_query(w.world.surface, &hit, probe), 1);
                EXPECT_EQ((uint32_t)value, sim_course_hit_word(&hit));
            } else {
                /* the first point at or beyond d */
                int j = c.x <= 200 ? 1 : c.x <= 400 ? 2 : c.x <= 600 ? 3 : 4;
                EXPECT_EQ(value, -100 - j);
            }
        }
    for (const DriverBuild &b : kDriverBuilds) {
        DriverWorld w(1000.0f);
        DriverWorld::set_plain_alternatives();
        /* no existing alternative: nothing written */
        guest_fill(kOut, 0xEE, 20);
        EXPECT_EQ(b.start_position_on_line(w.holder, 3, kOut, kOut + 4, kOut + 8, kOut + 12, kOut + 16, 0, 5.0f), 0);
        EXPECT_EQ(guest_read_u32(kOut + 4), 0xEEEEEEEEu);
        /* a lap of no length against a huge distance ends (at the distance) */
        w.add_line(3, straight_line({0, 10}));
        guest_set(w.world.surface, SURFACE_LENGTH, 0.0f);
        EXPECT_EQ(b.start_position_on_line(w.holder, 3, kOut, kOut + 4, kOut + 8, kOut + 12, kOut + 16, 0, 1e30f), 1);
        guest_set(w.world.surface, SURFACE_LENGTH, 1.0f);
        EXPECT_EQ(b.start_position_on_line(w.holder, 3, kOut, kOut + 4, kOut + 8, kOut + 12, kOut + 16, 1, -1e30f), 1);
        guest_set(w.world.surface, SURFACE_LENGTH, NAN);
        EXPECT_EQ(b.start_position_on_line(w.holder, 3, kOut, kOut + 4, kOut + 8, kOut + 12, kOut + 16, 0, 5.0f), 1);
    }
}

/* The placement's laps one at a time, as the build steps them: f after
 * them, or nothing when more than `limit` steps are needed. */
std::optional<float> single_laps(bool nf, float f, float length, long limit)
{
    long steps = 0;
    while (f < 0.0f) {
        float g = driver_build_add(nf, f, length);
        if (g == f)
            break;
        f = g;
        if (++steps > limit)
            return {};
    }
    while (f >= length) {
        float g = driver_build_sub(nf, f, length);
        if (g == f)
            break;
        f = g;
        if (++steps > limit)
            return {};
    }
    return f;
}

TEST(DriverStart, LapsTakenAtOnceLandWhereSingleLapsDo)
{
    HostRoundToZero rz;
    const uint32_t kOut = 0x1AE0000u; /* value, x, v, height, heading */
    std::mt19937 rng(53);
    auto pattern = [](uint32_t bits) { return std::bit_cast<float>(bits); };
    /* distance, lap length */
    std::vector<std::pair<float, float>> cases = {
        {2250.0f, 1000.0f}, {-750.0f, 1000.0f}, {999.99994f, 1000.0f}, {1000.0f, 1000.0f},
        {-0.0f, 1000.0f}, {1e9f, 1000.0f}, {-1e9f, 1000.0f}, {3.0e7f, 1.0f}, {-3.0e7f, 1.0f},
        {16777216.0f, 0.75f}, {8388607.5f, -0.75f}, {100.0f, -1.5f}, {-100.0f, -1.5f},
        {5.0f, pattern(0x00000001u)}, {pattern(0x00800001u), pattern(0x00000003u)},
        {pattern(0x7F800000u), 1e37f}, {pattern(0xFF800000u), 1e37f}, {pattern(0x7F000001u), 3e33f},
        {pattern(0xFF7FFFFFu), 3e33f}, {pattern(0x7F7FFFF0u), pattern(0x737FFFFFu)}, {NAN, 10.0f}, {10.0f, NAN},
    };
    for (int i = 0; i < 200; i++) {
        /* a lap of any size and a distance up to 4096 laps off it,
         * some of them placed a few units from a binade's edge */
        std::uniform_int_distribution<uint32_t> any;
        float length = std::ldexp(1.0f + (float)(any(rng) % 4096) / 4096.0f, (int)(any(rng) % 60) - 20);
        if (any(rng) % 8 == 0)
            length = -length;
        float laps = std::ldexp((float)(any(rng) % 65536) / 65536.0f, (int)(any(rng) % 13));
        float f = length * laps * (any(rng) % 2 ? 1.0f : -1.0f);
        if (i % 3 == 0 && std::isnormal(f)) {
            uint32_t bits = std::bit_cast<uint32_t>(f) & 0xFF800000u;
            f = pattern(any(rng) % 2 ? bits | (any(rng) % 64) : bits | (0x7FFFFFu - any(rng) % 64));
        }
        cases.push_back({f, length});
    }
    /* distances and laps below 2^-125, the host's steps there exact: up
     * to 65,536 laps of either sign, some crossing zero, some ending at
     * the edge of that range */
    cases.push_back({pattern(0x00FFFFFFu), pattern(0x00000100u)});
    cases.push_back({pattern(0x80FFFFFFu), pattern(0x00000101u)});
    cases.push_back({pattern(0x00FFFF00u), pattern(0x80000100u)});
    cases.push_back({pattern(0x80000005u), pattern(0x80000001u)});
    for (int i = 0; i < 60; i++) {
        std::uniform_int_distribution<uint32_t> any;
        uint32_t lap = 1 + any(rng) % 0xFFFFFFu, most = 0xFFFFFFu / lap;
        uint32_t units = lap * (any(rng) % (most < 60000 ? most : 60000)) + any(rng) % lap;
        cases.push_back({pattern(units | (i % 2 ? 0x80000000u : 0)), pattern(lap | (i % 5 == 0 ? 0x80000000u : 0))});
    }
    for (const DriverBuild &b : kDriverBuilds) {
        const bool nf = &b == &kDriverBuilds[1];
        SCOPED_TRACE(b.name);
        DriverWorld w(1000.0f);
        DriverWorld::set_plain_alternatives();
        int compared = 0;
        for (auto [f, length] : cases) {
            std::optional<float> laps = single_laps(nf, f, length, 1 << 16);
            if (!laps)
                continue;
            compared++;
            /* from 0 to a power of two beyond the lap: x comes out as the
             * distance where it falls in the lap */
            float far = std::isfinite(length) && length != 0.0f ? std::ldexp(1.0f, std::ilogb(length) + 1) : 1.0f;
            w.add_line(6, straight_line({0.0f, std::fabs(far)}));
            guest_set(w.world.surface, SURFACE_LENGTH, length);
            uint32_t out[2][5];
            for (int k = 0; k < 2; k++) {
                guest_fill(kOut, 0xEE, 20);
                ASSERT_EQ(b.start_position_on_line(w.holder, 6, kOut, kOut + 4, kOut + 8, kOut + 12, kOut + 16, 0,
                                                   k == 0 ? f : *laps),
                          1);
                for (uint32_t j = 0; j < 5; j++)
                    out[k][j] = guest_read_u32(kOut + 4 * j);
            }
            for (uint32_t j = 0; j < 5; j++)
                EXPECT_EQ(out[0][j], out[1][j]) << std::hexfloat << "distance " << f << " (0x" << std::hex
                                                << std::bit_cast<uint32_t>(f) << "), lap " << length << ", word " << j;
        }
        EXPECT_GT(compared, 150);
        /* far too many single laps to take one at a time: still the lap */
        w.add_line(6, straight_line({0.0f, 1024.0f}));
        guest_set(w.world.surface, SURFACE_LENGTH, 1000.0f);
        for (float f : {1.6e10f, -1.6e10f, 3e38f, -3e38f}) {
            if (!nf && std::fabs(f) > 1e20f)
                continue; /* the console unit stops there: the length is cut to nothing */
            ASSERT_EQ(b.start_position_on_line(w.holder, 6, kOut, kOut + 4, kOut + 8, kOut + 12, kOut + 16, 0, f), 1);
            float x = guest_read_f32(kOut + 4);
            EXPECT_TRUE(x >= 0.0f && x < 1000.0f) << f << " gives " << x;
        }
    }
}

TEST(DriverStart, LastCornerEntry)
{
    HostRoundToZero rz;
    /* points every 100 m of a 1000 m lap; the cases mark arcs by radius */
    struct Case {
        const char *what;
        std::vector<std::pair<int, float>> arcs; /* point, radius */
        float d, c, expect;
    } cases[] = {
        {"no arc", {}, -400, 350, -400},
        {"the last tight corner's first point", {{3, 100}, {7, -200}, {8, -150}}, -300, 350, 700 - 1000},
        {"a corner starting after L + d is passed over", {{3, 100}, {7, -200}}, -400, 350, 300 - 1000},
        {"wider than the limit is no tight corner", {{3, 100}, {7, 360}}, -400, 350, 300 - 1000},
        {"the limit itself is tight", {{7, -350}}, -300, 350, 700 - 1000},
        {"a corner through the finish line starts at point 9", {{9, 50}, {0, 50}, {1, 50}}, -50, 350, 900 - 1000},
        {"every point tight: no corner starts", {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1},
                                                  {8, 1}, {9, 1}},
         -400, 350, -400},
    };
    for (const DriverBuild &b : kDriverBuilds)
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << b.name << ": " << c.what);
            DriverWorld w(1000.0f);
            DriverWorld::set_plain_alternatives();
            std::vector<LinePt> pts = straight_line({0, 100, 200, 300, 400, 500, 600, 700, 800, 900});
            for (auto [i, r] : c.arcs) {
                pts[(size_t)i].turn = 1;
                pts[(size_t)i].radius = r;
            }
            w.add_line(6, pts);
            EXPECT_EQ(b.last_corner_entry(w.holder, c.d, c.c), c.expect);
        }
    DriverWorld w(1000.0f);
    DriverWorld::set_plain_alternatives();
    EXPECT_EQ(sim_ai_last_corner_entry(w.holder, -300.0f, 200.0f), -300.0f); /* no normal line */
}

TEST(DriverStart, RevLimit)
{
    struct Case {
        uint8_t control, mode, scale;
        int32_t expect;
    } cases[] = {
        {1, 0, 128, 8000}, {1, 0, 64, 4000}, {1, 0, 0, 0}, {1, 0, 255, 15937},
        {0, 0, 64, 8000},  {2, 0, 64, 8000}, {1, 1, 64, 8000},
    };
    GuestWorld w(1);
    guest_set(guest_car_spec(w.car(0)), SPEC_REV_LIMIT, (uint16_t)8000);
    for (const Case &c : cases) {
        guest_set(w.car(0), CAR_CONTROL_KIND, c.control);
        guest_set(w.car(0), CAR_AI_MODE, c.mode);
        guest_set(guest_car_ai_driver(w.car(0)), DRIVER_REV_SCALE, c.scale);
        EXPECT_EQ(sim_engine_rev_limit(w.car(0)), c.expect)
            << "control " << +c.control << " mode " << +c.mode << " scale " << +c.scale;
    }
}

} // namespace
