/*
 * The car-only harness: a car dropped onto the plane settles on its
 * wheels with loads that carry its weight, and runs repeat to the bit.
 */
#include "tools/fixture/fixture_car_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sim/car/car.h"
#include "tests/sim/car/car_test.h"

namespace {

struct DropCase {
    float ground;
    float heading;
    float lift;
};

} // namespace

TEST(CarHarness, DroppedCarSettlesOnItsWeight)
{
    const DropCase cases[] = {{0.0f, 0.5f, 0.3f}, {3.25f, -2.0f, 0.1f}, {-1.5f, 3.0f, 0.0f}};
    for (int nf = 0; nf < 2; nf++) {
        for (const DropCase &k : cases) {
            SCOPED_TRACE(testing::Message() << (nf ? "native-float" : "exact") << " ground " << k.ground);
            CarHarness h(1, nf);
            h.ground = k.ground;
            h.place(0, 10.0f, 20.0f, k.heading);
            const uint32_t c = h.car(0);
            h.lift(0, k.lift);
            float last_height = 0.0f, travel = 0.0f;
            for (int f = 0; f < 600; f++) {
                h.frame();
                float z = guest_get(c, CAR_POSITION, 2);
                if (f >= 540)
                    travel = std::fmax(travel, std::fabs(z - last_height));
                last_height = z;
            }
            EXPECT_LT(travel, 1e-4f);
            EXPECT_LT(std::fabs(guest_get(c, CAR_VELOCITY, 2)), 1e-3f);
            const float weight = guest_get(c, CAR_MASS) * 9.799999f;
            EXPECT_EQ(guest_get(c, CAR_MASS), guest_get(h.spec(0), SPEC_MASS));
            EXPECT_NEAR(h.load_sum(0), weight, weight * 0.005f);
            /* a symmetric car: equal loads side to side, every wheel on the ground */
            float l[4];
            for (int w = 0; w < 4; w++) {
                l[w] = guest_get(guest_car_wheel(c, w), WHEEL_LOAD);
                EXPECT_GT(l[w], 0.0f) << w;
            }
            EXPECT_NEAR(l[0], l[1], weight * 1e-4f);
            EXPECT_NEAR(l[2], l[3], weight * 1e-4f);
            /* it came down about where it was dropped, above the plane: the
             * springs push along the body's slightly pitched vertical axis
             * and, until the drive stage brings the tyre forces, nothing
             * holds the car against that small push */
            EXPECT_NEAR(guest_get(c, CAR_POSITION, 0), 10.0f, 2.0f);
            EXPECT_NEAR(guest_get(c, CAR_POSITION, 1), 20.0f, 2.0f);
            EXPECT_GT(last_height, k.ground);
            EXPECT_LT(last_height, k.ground + 0.5f);
            EXPECT_NEAR(std::remainder(guest_get(c, CAR_HEADING) - k.heading, float(2.0 * kPi)), 0.0f, 1e-5f);
        }
    }
}

TEST(CarHarness, RunsRepeatToTheBit)
{
    for (int nf = 0; nf < 2; nf++) {
        uint64_t hashes[2];
        for (uint64_t &hash : hashes) {
            /* a full race, asked for with more cars than it holds */
            CarHarness h(9, nf);
            ASSERT_EQ(h.world.cars, 6);
            for (int i = 0; i < 6; i++)
                h.place(i, 6.0f * float(i), 9.0f - 4.0f * float(i), 1.1f * float(i) - 2.5f);
            h.lift(1, 0.2f);
            h.controls[2].throttle = 0.5f;
            h.controls[2].steer = 0.1f;
            h.frames(240);
            hash = h.image_hash();
            /* every car stands on its wheels, none disturbed by another */
            for (int i = 0; i < 6; i++) {
                const float weight = guest_get(h.car(i), CAR_MASS) * 9.799999f;
                EXPECT_NEAR(h.load_sum(i), weight, weight * 0.05f) << (nf ? "native-float" : "exact") << " car " << i;
            }
        }
        EXPECT_EQ(hashes[0], hashes[1]) << (nf ? "native-float" : "exact");
    }
}

/* A car with a hostile layout row and non-finite state runs its frames
 * without touching its neighbour: the other car ends bit for bit as it
 * does beside a well-formed car. */
TEST(CarHarness, HostileCarKeepsToItsOwnRecords)
{
    for (int nf = 0; nf < 2; nf++) {
        std::vector<uint8_t> reference;
        for (int hostile = 0; hostile < 2; hostile++) {
            CarHarness h(2, nf);
            h.place(0, 0.0f, 0.0f, 0.0f);
            h.place(1, 8.0f, 0.0f, 0.0f);
            const uint32_t c = h.car(0);
            if (hostile) {
                const uint32_t row = GUEST_WHEEL_LAYOUTS + GUEST_WHEEL_LAYOUT_SIZE;
                for (uint32_t k = 0; k < GUEST_WHEEL_LAYOUT_SIZE; k++)
                    guest_write_u8(row + k, uint8_t(k & 1 ? 255 : 200 + k));
                guest_write_u8(h.spec(0) + 48, 1);
                guest_write_u32(c + 1608, 0x7FC00000u); /* NaN velocity */
                guest_write_u32(c + 1644, 0x7F800000u); /* infinite pitch */
                guest_write_u32(c + 1652, 0xFF800001u); /* exponent 255 heading */
                for (int w = 0; w < 4; w++)
                    guest_set(guest_car_wheel(c, w), WHEEL_RIM_SPEED, 1e30f);
                guest_write_u8(h.spec(0) + 564, 5); /* the limited-slip driveline */
            }
            h.controls[0].throttle = 1.0f;
            h.frames(30);
            std::vector<uint8_t> other(GUEST_CAR_SIZE + GUEST_CAR_SPEC_SIZE);
            guest_copy_out(other.data(), h.car(1), GUEST_CAR_SIZE);
            guest_copy_out(other.data() + GUEST_CAR_SIZE, h.spec(1), GUEST_CAR_SPEC_SIZE);
            if (!hostile)
                reference = other;
            else
                EXPECT_EQ(other, reference) << (nf ? "native-float" : "exact");
        }
    }
}
