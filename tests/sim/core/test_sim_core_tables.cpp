/*
 * The game's table lookups: clamping, segments, truncation, lying records
 * and exponent-255 inputs, the paired lookup and its native-float twin.
 */
#include "sim/core/race_core.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <random>
#include <vector>

#include "sim/core/guest_layout.h"
#include "tools/fixture/fixture_guest_world.h"

namespace {
const uint32_t kTable = 0x700000, kTableB = 0x701000;

uint32_t bits(float v) { return std::bit_cast<uint32_t>(v); }
float f(uint32_t b) { return std::bit_cast<float>(b); }

struct HostRoundToZero {
    int saved = std::fegetround();
    HostRoundToZero() { std::fesetround(FE_TOWARDZERO); }
    ~HostRoundToZero() { std::fesetround(saved); }
};
} // namespace

TEST(SimTables, InterpolationAndClamping)
{
    GuestWorld world(0);
    world.put_table(kTable, {0.0f, 1.0f, 2.0f, 4.0f}, {0.0f, 10.0f, 20.0f, 0.0f});
    const struct {
        float x, expect;
    } cases[] = {
        {-1.0f, 0.0f}, {0.0f, 0.0f}, {0.5f, 5.0f}, {1.0f, 10.0f}, {1.5f, 15.0f},
        {3.0f, 10.0f}, {4.0f, 0.0f}, {9.0f, 0.0f}, {-0.0f, 0.0f},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(sim_math_table_interp(kTable, c.x), c.expect) << c.x;
        EXPECT_EQ(sim_math_table_interp_bisect(kTable, c.x), c.expect) << c.x;
    }
    /* the console cuts: 1/3 on keys 0 ... 3 */
    world.put_table(kTable, {0.0f, 3.0f}, {0.0f, 1.0f});
    EXPECT_EQ(bits(sim_math_table_interp(kTable, 1.0f)), 0x3EAAAAAAu);
    EXPECT_EQ(bits(sim_math_table_interp_bisect(kTable, 1.0f)), 0x3EAAAAAAu);
}

/* The bisection must land on the scan's segment for ascending keys (its
 * factors differ only in order, which the present multiply rule does not
 * see). */
TEST(SimTables, BisectionFindsTheScansSegment)
{
    GuestWorld world(0);
    std::mt19937 rng(7);
    for (int round = 0; round < 200; round++) {
        int n = 1 + int(rng() % 40);
        std::vector<float> keys, values;
        float k = -50.0f;
        for (int i = 0; i < n; i++) {
            k += float(1 + rng() % 1000) / 64.0f;
            keys.push_back(k);
            values.push_back(float(int(rng() % 2001) - 1000) / 8.0f);
        }
        world.put_table(kTable, keys, values);
        for (int j = 0; j < 50; j++) {
            float x = j % 5 == 0 ? keys[rng() % n] : -60.0f + float(rng() % 80000) / 100.0f;
            ASSERT_EQ(bits(sim_math_table_interp_bisect(kTable, x)), bits(sim_math_table_interp(kTable, x)))
                << "n " << n << " x " << x;
        }
    }
}

TEST(SimTables, LyingRecordsStayInTheImage)
{
    GuestWorld world(0);
    float a = 1.0f, b = 1.0f;
    /* counts of 0 or less give 0.0 without touching the arrays */
    for (int16_t count : {int16_t(0), int16_t(-5), int16_t(-32768)}) {
        guest_write_i16(kTable, count);
        guest_write_u32(kTable + 4, 0xFFFFFFFC);
        guest_write_u32(kTable + 8, 0x7FFFFFF0);
        EXPECT_EQ(sim_math_table_interp(kTable, 1.0f), 0.0f);
        EXPECT_EQ(sim_math_table_interp_bisect(kTable, 1.0f), 0.0f);
        sim_math_table_interp_pair(kTable, kTableB, 1.0f, &a, &b);
        EXPECT_EQ(a, 0.0f);
        EXPECT_EQ(b, 0.0f);
    }
    /* the largest count over arrays that run over the image end */
    guest_write_i16(kTable, 32767);
    guest_write_u32(kTable + 4, 0x1FFFFF00);
    guest_write_u32(kTable + 8, 0xFFFFFFF8);
    for (float x : {-1.0f, 0.0f, 1.0f, f(0x7FC00000), f(0xFF812345)}) {
        sim_math_table_interp(kTable, x);
        sim_math_table_interp_bisect(kTable, x);
        sim_math_table_interp_pair(kTable, kTable, x, &a, &b);
        sim_math_table_interp_pair_nf(kTable, kTable, x, &a, &b);
    }
    /* one key: its value for every x, a NaN to the host included */
    world.put_table(kTable, {2.0f}, {7.0f});
    for (float x : {-1.0f, 2.0f, 3.0f, f(0x7FC00000)}) {
        EXPECT_EQ(sim_math_table_interp(kTable, x), 7.0f);
        EXPECT_EQ(sim_math_table_interp_bisect(kTable, x), 7.0f);
    }
}

/* An x with exponent 255 compares false everywhere, so it lands on the
 * last segment and goes through the float unit as the ordinary number it
 * is there: (x - 1) * 10 saturates. */
/* Keys reached through an alias above the image, or running over the
 * image end into its start, give what the same keys give in place. */
TEST(SimTables, KeysThroughAnAliasOrOverTheEndReadAsInPlace)
{
    GuestWorld world(0);
    HostRoundToZero rz;
    std::vector<float> keys, values;
    for (int i = 0; i < 40; i++) {
        keys.push_back(-10.0f + 0.75f * (float)i);
        values.push_back((float)(i * i % 17) - 5.0f);
    }
    keys[20] = std::nanf(""); /* a key the host never passes */
    world.put_table(kTable, keys, values);
    const uint32_t in_place = kTable + GUEST_TABLE_SIZE, kAlias = 0x702000, kOver = 0x703000;
    const uint32_t over = GUEST_IMAGE_SIZE - 4u * 13u; /* 13 keys before the end, the rest from 0 */
    for (size_t i = 0; i < keys.size(); i++)
        guest_write_f32(over + 4u * (uint32_t)i, keys[i]);
    guest_write_i16(kAlias, (int16_t)keys.size());
    guest_write_u32(kAlias + 4, in_place + 3u * GUEST_IMAGE_SIZE);
    guest_write_u32(kAlias + 8, guest_read_u32(kTable + 8));
    guest_write_i16(kOver, (int16_t)keys.size());
    guest_write_u32(kOver + 4, over + 0x80000000u);
    guest_write_u32(kOver + 8, guest_read_u32(kTable + 8));
    for (float x : {-11.0f, -10.0f, -9.9f, 0.0f, 4.6f, 5.0f, 6.0f, 18.0f, 19.25f, 30.0f, std::nanf("")}) {
        for (uint32_t t : {kAlias, kOver}) {
            SCOPED_TRACE(t == kAlias ? "alias" : "over the end");
            EXPECT_EQ(bits(sim_math_table_interp(t, x)), bits(sim_math_table_interp(kTable, x))) << x;
            EXPECT_EQ(bits(sim_math_table_interp_bisect(t, x)), bits(sim_math_table_interp_bisect(kTable, x))) << x;
            float a, b, want_a, want_b;
            sim_math_table_interp_pair(t, t, x, &a, &b);
            sim_math_table_interp_pair(kTable, kTable, x, &want_a, &want_b);
            EXPECT_EQ(bits(a), bits(want_a)) << x;
            sim_math_table_interp_pair_nf(t, t, x, &a, &b);
            sim_math_table_interp_pair_nf(kTable, kTable, x, &want_a, &want_b);
            EXPECT_EQ(bits(a), bits(want_a)) << x;
            for (int from : {1, 5, 39})
                EXPECT_EQ(sim_table_scan(guest_read_u32(t + 4), from, (int)keys.size(), x),
                          sim_table_scan(in_place, from, (int)keys.size(), x))
                    << x << " from " << from;
        }
    }
}

TEST(SimTables, ExponentMaxInput)
{
    GuestWorld world(0);
    world.put_table(kTable, {0.0f, 1.0f, 2.0f}, {0.0f, 10.0f, 20.0f});
    EXPECT_EQ(bits(sim_math_table_interp(kTable, f(0x7FC00000))), 0x7FFFFFFFu);
    EXPECT_EQ(bits(sim_math_table_interp_bisect(kTable, f(0x7FC00000))), 0x7FFFFFFFu);
    /* values with exponent 255 are copied unchanged at the clamps */
    world.put_table(kTable, {0.0f, 1.0f}, {f(0x7F812345), f(0xFF800001)});
    EXPECT_EQ(bits(sim_math_table_interp(kTable, -1.0f)), 0x7F812345u);
    EXPECT_EQ(bits(sim_math_table_interp(kTable, 2.0f)), 0xFF800001u);
}

TEST(SimTables, PairSharesTheFirstTablesKeys)
{
    GuestWorld world(0);
    world.put_table(kTable, {0.0f, 2.0f, 4.0f}, {0.0f, 4.0f, 8.0f});
    world.put_table(kTableB, {100.0f, 0.0f, -3.0f}, {10.0f, 20.0f, 40.0f}); /* keys never read */
    guest_write_i16(kTableB, 0);                                            /* nor its count */
    const struct {
        float x, a, b;
    } cases[] = {{-1.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 10.0f}, {1.0f, 2.0f, 15.0f},
                 {2.0f, 4.0f, 20.0f},  {3.0f, 6.0f, 30.0f},  {9.0f, 8.0f, 40.0f}};
    HostRoundToZero rz;
    for (const auto &c : cases) {
        float a = -1.0f, b = -1.0f, an = -1.0f, bn = -1.0f;
        sim_math_table_interp_pair(kTable, kTableB, c.x, &a, &b);
        sim_math_table_interp_pair_nf(kTable, kTableB, c.x, &an, &bn);
        EXPECT_EQ(a, c.a) << c.x;
        EXPECT_EQ(b, c.b) << c.x;
        EXPECT_EQ(an, c.a) << c.x;
        EXPECT_EQ(bn, c.b) << c.x;
    }
}

/* The exact build flushes what the native-float build keeps: the host
 * unit runs with denormals on (no flush-to-zero, no denormals-are-zero). */
TEST(SimTables, NativeFloatTwinKeepsDenormals)
{
    GuestWorld world(0);
    world.put_table(kTable, {0.0f, 1.0f}, {0.0f, std::ldexp(1.0f, -120)});
    HostRoundToZero rz;
    float a, b, an, bn;
    sim_math_table_interp_pair(kTable, kTable, std::ldexp(1.0f, -10), &a, &b);
    sim_math_table_interp_pair_nf(kTable, kTable, std::ldexp(1.0f, -10), &an, &bn);
    EXPECT_EQ(bits(a), 0u);
    EXPECT_EQ(an, std::ldexp(1.0f, -130));
    EXPECT_EQ(std::fpclassify(an), FP_SUBNORMAL);
}
