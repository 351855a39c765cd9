/*
 * The refuelling gauge's layout and the pit request's tyre masks, against
 * the numbers the gauge is laid out by.
 */
#include "present/pit/pit.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

TEST(PitRefuelGauge, LayoutAroundItsCentre)
{
    struct Case {
        float value, capacity, bar;
        int32_t shown_value, shown_capacity;
    } cases[] = {
        {57.0f, 50.0f, 155.0f, 57, 50}, /* over the capacity: full bar, both numbers */
        {12.5f, 80.0f, 155.0f * 12.5f / 80.0f, 13, 80},
        {0.0f, 80.0f, 0.0f, 0, 80},
        {-5.0f, 80.0f, 0.0f, -4, 80},
        {NAN, 80.0f, 0.0f, 0, 80},
        {10.0f, 0.0f, 0.0f, 10, 0},
    };
    for (const Case &c : cases) {
        RefuelGauge g;
        memset(&g, 0xAB, sizeof g);
        pit_refuel_gauge_layout(c.value, c.capacity, &g);
        EXPECT_FLOAT_EQ(g.bar_width, c.bar) << c.value << "/" << c.capacity;
        EXPECT_EQ(g.value, c.shown_value) << c.value;
        EXPECT_EQ(g.capacity, c.shown_capacity) << c.capacity;
        EXPECT_FLOAT_EQ(g.frame_x, 192.0f);
        EXPECT_FLOAT_EQ(g.frame_y, 45.0f);
        EXPECT_FLOAT_EQ(g.frame_width, 256.0f);
        EXPECT_FLOAT_EQ(g.frame_height, 26.0f);
        EXPECT_FLOAT_EQ(g.bar_x, 207.0f);
        EXPECT_FLOAT_EQ(g.bar_y, 45.0f);
        EXPECT_FLOAT_EQ(g.bar_height, 26.0f);
        EXPECT_FLOAT_EQ(g.inner_x, 206.0f);
        EXPECT_FLOAT_EQ(g.inner_y, 52.0f);
        EXPECT_FLOAT_EQ(g.inner_width, 157.0f);
        EXPECT_FLOAT_EQ(g.inner_height, 12.0f);
        EXPECT_FLOAT_EQ(g.text_x, 433.0f);
        EXPECT_FLOAT_EQ(g.text_y, 63.0f);
        const uint8_t orange[4] = {242, 168, 94, 128};
        EXPECT_EQ(memcmp(g.text_colour, orange, 4), 0);
    }
}

TEST(PitTyreMasks, FieldBitsFromSixtyFour)
{
    uint8_t all[16] = {};
    for (int n = 64; n <= 89; n++)
        all[n / 8] |= uint8_t(1 << (n % 8));
    int32_t masks[2] = {-1, -1};
    pit_unpack_tyre_masks(all, masks);
    EXPECT_EQ(masks[0], 8191);
    EXPECT_EQ(masks[1], 8191);

    /* compound 0 of the front at bit 64, compound 12 of the rear at bit 89;
     * bits below 64 and above 89 belong to neither */
    uint8_t some[16] = {};
    some[7] = 0xFF;
    some[8] = 0x01;
    some[11] = 0x02 | 0x04;
    pit_unpack_tyre_masks(some, masks);
    EXPECT_EQ(masks[0], 1);
    EXPECT_EQ(masks[1], 1 << 12);

    pit_unpack_tyre_masks(nullptr, masks);
    EXPECT_EQ(masks[0], 0);
    EXPECT_EQ(masks[1], 0);
}
