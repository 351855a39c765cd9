/*
 * The wheel contact stage: the hub-speed fraction and the contact points
 * in the course's axes.
 */
#include "sim/car/car.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/sim/car/car_test.h"

TEST(CarContactPoints, HubFractionAndPointsInTheCourseAxes)
{
    const Twin<void (*)(uint32_t)> stages[] = {{"exact", sim_car_wheel_contact_stage},
                                               {"native-float", sim_car_wheel_contact_stage_nf}};
    struct Case {
        float x, y;
        uint32_t want;
    } cases[] = {
        {30.0f, 40.0f, 0x3F800000u},
        {0.0f, 0.0f, 0u},
        {3.0f, 4.0f, 0x3DCCCCCDu}, /* 5 x 0.020000001 toward zero */
        {-3.0f, 4.0f, 0x3DCCCCCDu},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0x7FC00000u},
    };
    for (const auto &b : stages)
        for (const Case &c : cases) {
            FrameCar t;
            HostRoundToZero rz;
            guest_set(t.car, CAR_POSITION, 0, 5.0f);
            guest_set(t.car, CAR_POSITION, 1, 7.0f);
            guest_set(t.car, CAR_POSITION, 2, 1.0f);
            guest_set(t.car, CAR_BODY_AXIS_2, 2, 1.0f);
            guest_set(t.wheel(0), WHEEL_HUB_X, c.x);
            guest_set(t.wheel(0), WHEEL_HUB_Y, c.y);
            guest_set(t.wheel(0), WHEEL_MOUNT, 2, -0.25f);
            b.fn(t.car);
            const uint32_t got = bits_of(guest_get(t.wheel(0), WHEEL_HUB_FRACTION));
            /* NaN: stored as it comes (the console unit's square root of a
             * NaN pattern is its own matter, at most clipped to 1). */
            if (std::isnan(c.x))
                EXPECT_TRUE(std::isnan(float_of(got)) || (b.fn == sim_car_wheel_contact_stage && float_of(got) <= 1.0f))
                    << b.name;
            else
                EXPECT_EQ(got, c.want) << b.name << " hub " << c.x << "," << c.y;
            /* Upright body: the mount's horizontal place, its height plus
             * the contact offset; the second horizontal negated. */
            const uint32_t contact = t.contact(0), wheel = t.wheel(0);
            const float d = b.fn == sim_car_wheel_contact_stage ? sim_susp_contact_offset(t.car, 0)
                                                                : sim_susp_contact_offset_nf(t.car, 0);
            EXPECT_EQ(guest_get(contact, CONTACT_POINT, 0), 5.0f + guest_get(wheel, WHEEL_MOUNT, 0)) << b.name;
            EXPECT_EQ(guest_get(contact, CONTACT_POINT, 2), -(7.0f + guest_get(wheel, WHEEL_MOUNT, 1))) << b.name;
            EXPECT_FLOAT_EQ(guest_get(contact, CONTACT_POINT, 1), 1.0f - 0.25f + d) << b.name;
        }
}
