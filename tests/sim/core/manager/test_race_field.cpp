/*
 * The field rating, the car order by place and the rotation of three
 * body angles.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "sim/core/guest_layout.h"
#include "sim/core/manager/race_manager.h"
#include "tests/sim/car/car_test.h"
#include "tools/fixture/fixture_guest_world.h"

namespace {

void set_ratings(const GuestWorld &w, const std::vector<float> &ratings)
{
    for (size_t j = 0; j < ratings.size(); j++)
        guest_set(w.race + RACE_SPECS_AT + GUEST_CAR_SPEC_SIZE * (uint32_t)j, SPEC_RATING, ratings[j]);
}

} // namespace

/* The mean of the others over the car's own, times 128, within 1 ... 255. */
TEST(RaceField, RatingAgainstTheField)
{
    struct Case {
        std::vector<float> ratings;
        int32_t car, rating;
    } cases[] = {
        {{1.0f, 1.0f, 1.0f}, 1, 128},                 /* an even field */
        {{0.5f, 1.0f}, 1, 64},                         /* 0.5 / 1.0 x 128 */
        {{0.5f, 1.0f}, 0, 255},                        /* 256 clamped */
        {{0.25f, 0.75f, 0.5f}, 2, 128},               /* (0.25 + 0.75) / 2 over 0.5 */
        {{1.0f, 0.001f}, 0, 1},                        /* 0.128 raised to 1 */
        {{0.5f, 0.0f}, 1, 255},                        /* rated 0 */
        {{0.5f, -1.0f}, 1, 255},
        {{0.5f, NAN}, 0, 255},                         /* a rating that is no number */
        {{1.0f}, 0, 0},                                /* no field */
        {{1.0f, 1.0f}, 2, 0},                          /* outside the field */
        {{1.0f, 1.0f}, -1, 0},
    };
    for (bool nf : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << (nf ? "native-float" : "exact") << " car " << c.car << " of "
                                            << c.ratings.size());
            HostRoundToZero rz;
            GuestWorld w((int)c.ratings.size());
            set_ratings(w, c.ratings);
            EXPECT_EQ((nf ? sim_race_rate_field_nf : sim_race_rate_field)(w.context, c.car, nullptr), c.rating);
        }
    }
    GuestWorld w(2); /* a context without a race-mode object */
    guest_write_u32(w.context + GUEST_CONTEXT_MODE_OBJECT, 0);
    EXPECT_EQ(sim_race_rate_field(w.context, 0, nullptr), 0);
}

/* Places 3, 1, 2, 1 give the order 1, 3, 2, 0 (equal places by index)
 * and the context's list in that order. */
TEST(RaceField, CarsOrderedByPlace)
{
    GuestWorld w(4);
    const uint8_t places[4] = {3, 1, 2, 1};
    for (int i = 0; i < 4; i++)
        guest_set(w.car(i), CAR_PLACE, places[i]);
    sim_race_order_cars(w.context);
    const uint32_t expect[4] = {1, 3, 2, 0};
    for (int k = 0; k < 4; k++)
        EXPECT_EQ(guest_get(w.race, RACE_CAR_ORDER, (uint32_t)k), expect[k]) << k;
    uint32_t list = guest_read_u32(w.context + GUEST_CONTEXT_CAR_LIST);
    uint32_t e = guest_read_u32(list + GUEST_CAR_LIST_HEAD);
    for (int k = 0; k < 4; k++) {
        ASSERT_EQ(e, w.entry((int)expect[k])) << k;
        e = guest_read_u32(e + GUEST_ENTRY_NEXT);
    }
    EXPECT_EQ(e, 0u);
}

/* Zero angles give the identity exactly; other angles the rows of the
 * rotation by ax, then ay, then az, close to the host's double rows. */
TEST(RaceField, MatrixFromEuler)
{
    for (bool nf : {false, true}) {
        SCOPED_TRACE(nf ? "native-float" : "exact");
        HostRoundToZero rz;
        GuestWorld w(1); /* the angle functions read their tables from the image */
        auto rotate = nf ? guest_matrix_from_euler_nf : guest_matrix_from_euler;
        float m[9];
        rotate(0.0f, 0.0f, 0.0f, m);
        const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        for (int k = 0; k < 9; k++)
            EXPECT_EQ(m[k], identity[k]) << k;
        const float angles[][3] = {{0.0f, 0.0f, 1.5707964f}, {0.3f, -0.7f, 2.0f}, {-1.2f, 0.4f, -3.0f}};
        for (const auto &a : angles) {
            rotate(a[0], a[1], a[2], m);
            double sx = std::sin((double)a[0]), cx = std::cos((double)a[0]), sy = std::sin((double)a[1]),
                   cy = std::cos((double)a[1]), sz = std::sin((double)a[2]), cz = std::cos((double)a[2]);
            const double ref[9] = {cy * cz, cy * sz, -sy,
                                   sx * sy * cz - cx * sz, sx * sy * sz + cx * cz, sx * cy,
                                   cx * sy * cz + sx * sz, cx * sy * sz - sx * cz, cx * cy};
            for (int k = 0; k < 9; k++)
                EXPECT_NEAR((double)m[k], ref[k], 1e-5) << "angles " << a[0] << " " << a[1] << " " << a[2] << " entry " << k;
        }
    }
}
