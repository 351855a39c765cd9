/*
 * The race presentation's console-rounded helpers.
 */
#include "sim/core/helpers/guest_helpers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>

namespace {
uint32_t bits(float v) { return std::bit_cast<uint32_t>(v); }

/* x / y cut toward zero, from the exact quotient in double (exact enough
 * for these short operands). */
float cut_quotient(double x, double y)
{
    // The float conversion can round away from zero. In that case the next float toward 0 is the
    // truncated quotient.
    double q = x / y;
    float r = float(q);
    return std::fabs(double(r)) > std::fabs(q) ? std::nextafter(r, 0.0f) : r;
}
} // namespace

TEST(GuestViewHelpers, AlphaByte)
{
    // The byte is x x 128 with the fraction dropped, held within 0 to 255: 1.99 gives 254.72 and
    // so 254, while 2.0 gives 256 and is held at 255. 0.0078125 is 1/128, the smallest input that
    // reaches 1. NaN of either sign gives 0.
    const struct {
        float x;
        int expect;
    } cases[] = {
        {0.5f, 64},  {0.0f, 0},       {-0.5f, 0},   {1.0f, 128}, {1.99f, 254}, {2.0f, 255},
        {1e30f, 255}, {0.0078125f, 1}, {0.0078124f, 0}, {std::nanf(""), 0}, {-std::nanf(""), 0},
        {INFINITY, 255}, {-INFINITY, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(guest_alpha_byte_rz(c.x), c.expect) << c.x;
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

TEST(GuestViewHelpers, ViewSplitAndAspect)
{
    float out[2] = {-1.0f, -1.0f};
    guest_view_split_offsets(2, 1, out);
    EXPECT_EQ(out[0], 0.5f);
    EXPECT_EQ(out[1], 0.125f);
    guest_view_split_offsets(2, 0, out);
    EXPECT_EQ(out[0], 0.125f);
    EXPECT_EQ(out[1], 0.5f);
    // The zeros must be written, not just left alone, because out still holds the offsets of the
    // call before.
    guest_view_split_offsets(1, 0, out);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.0f);

    const struct {
        // The type picks the y factor and the flag the x factor, independently: the flag gives
        // 0.75 for types 2 and 0 alike. Types 0 and 1 keep y at 1. The divisors are floats widened
        // to double, so the quotient starts from the same value as in single precision.
        int type, flag;
        float x, y;
    } aspects[] = {
        {2, 1, 0.75f, cut_quotient(1.0, double(1.098f))},
        {3, 0, 1.0f, cut_quotient(1.0, double(0.914f))},
        {1, 0, 1.0f, 1.0f},
        {0, 1, 0.75f, 1.0f},
    };
    for (const auto &a : aspects) {
        guest_view_aspect(a.type, a.flag, out);
        EXPECT_EQ(out[0], a.x) << a.type;
        EXPECT_EQ(bits(out[1]), bits(a.y)) << a.type;
    }
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);

    /* the menu's fade step, on the console's scale */
    EXPECT_EQ(guest_fade_step(0.995f), 1.0f);
}

TEST(GuestViewHelpers, ClampAboveAndSuspensionLift)
{
    // x changes only when the clamp is enabled and x lies above the limit; 3.0 at a limit of 3.0
    // stays despite the offset of 9. In relative mode an offset of 1 lands on the limit itself and
    // 0.5 lands on 2.5.
    const struct {
        float x;
        int enabled;
        float limit, offset;
        int relative;
        float expect;
    } clamps[] = {
        {5.0f, 1, 3.0f, 1.0f, 0, 3.0f}, {5.0f, 1, 3.0f, 1.0f, 1, 3.0f}, {5.0f, 1, 3.0f, 0.5f, 1, 2.5f},
        {2.0f, 1, 3.0f, 1.0f, 1, 2.0f}, {5.0f, 0, 3.0f, 1.0f, 0, 5.0f}, {3.0f, 1, 3.0f, 9.0f, 1, 3.0f},
    };
    for (const auto &c : clamps)
        EXPECT_EQ(guest_clamp_above_rz(c.x, c.enabled, c.limit, c.offset, c.relative), c.expect) << c.x;

    const float limits[4] = {0.1f, 0.2f, 0.05f, 0.3f};
    float rise = -1.0f, drops[4];
    // Each wheel drops by the lift but no further than its own limit: 0.15 against 0.1 gives -0.1,
    // against 0.2 the full -0.15. A negative lift counts as none.
    guest_lift_suspension(0.15f, limits, &rise, drops);
    EXPECT_EQ(rise, 0.15f);
    EXPECT_EQ(drops[0], -0.1f);
    EXPECT_EQ(drops[1], -0.15f);
    EXPECT_EQ(drops[2], -0.05f);
    EXPECT_EQ(drops[3], -0.15f);
    guest_lift_suspension(-0.2f, limits, &rise, drops);
    EXPECT_EQ(rise, 0.0f);
    // The comparison accepts -0 too, so a negated zero passes.
    for (float d : drops)
        EXPECT_EQ(d, 0.0f);
}

TEST(GuestViewHelpers, FigurePlacementByCode)
{
    /* extent: e0 side, e1 width, e2 front, e3 side 2, e4 width 2, e5 rear, e6 front gap, e7 rear gap */
    const float e[8] = {2.0f, 1.0f, 4.0f, 3.0f, 2.0f, -2.0f, 0.5f, 1.5f};
    // Codes 1 to 8 come in pairs: the even one mirrors x and turns the figure by 180 degrees.
    // Codes 9 and 10 stand on the centre line, turned 90 degrees to either side. Codes 0 and 11
    // are outside the range and keep the origin and the given heading.
    const struct {
        int code;
        float x, z, heading;
    } cases[] = {
        {1, 1.5f, 4.0f, 30.0f},   {2, -1.5f, 4.0f, 210.0f},  {3, 2.0f, -2.0f, 30.0f}, {4, -2.0f, -2.0f, 210.0f},
        {5, 1.5f, 1.0f, 30.0f},   {6, -1.5f, 1.0f, 210.0f},  {7, 1.5f, -0.5f, 30.0f}, {8, -1.5f, -0.5f, 210.0f},
        {9, 0.0f, 0.5f, -60.0f},  {10, 0.0f, 2.5f, 120.0f},  {0, 0.0f, 0.0f, 30.0f},  {11, 0.0f, 0.0f, 30.0f},
    };
    for (const auto &c : cases) {
        GuestFigurePlacement p = {};
        guest_place_figure(&p, e, c.code, 30.0f, 0.25f, c.code % 2, 1);
        EXPECT_EQ(p.x, c.x) << c.code;
        EXPECT_EQ(p.z, c.z) << c.code;
        EXPECT_EQ(p.heading_deg, c.heading) << c.code;
        EXPECT_EQ(p.height0, 0.25f) << c.code;
        // The flag passed is 1 for odd codes. It zeroes the second height only; the first stays at
        // 0.25.
        EXPECT_EQ(p.height1, c.code % 2 ? 0.0f : 0.25f) << c.code;
    }
}
