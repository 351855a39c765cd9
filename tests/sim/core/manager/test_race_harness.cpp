/*
 * The synthetic race harness: the game image of the test profile, the
 * oval course and the image hash.
 */
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "disc/data/disc_data.h"
#include "sim/ai/course/course.h"
#include "sim/ai/course/course_layout.h"
#include "sim/core/guest_layout.h"
#include "sim/core/manager/race_manager.h"
#include "tests/sim/car/car_test.h"
#include "tools/fixture/fixture_guest_race.h"

TEST(RaceHarness, CoreImageHoldsTheProfile)
{
    GuestWorld w(1); /* an installed image the writer must leave alone */
    guest_write_u32(0x620478u, 0xA5A5A5A5u);
    std::vector<uint8_t> file = sim_test_write_core();
    EXPECT_EQ(guest_read_u32(0x620478u), 0xA5A5A5A5u);
    EXPECT_EQ(guest_runtime()->base, w.image.data());

    uint64_t size = 0;
    uint8_t *image = core_unpack_image(file.data(), file.size(), &size);
    ASSERT_NE(image, nullptr);
    for (const SimTestProfileEntry &e : sim_test_image_profile()) {
        SCOPED_TRACE(e.reader);
        const uint8_t *at = core_find_guest_bytes(image, size, e.address, (uint32_t)e.value.size());
        bool zero = std::all_of(e.value.begin(), e.value.end(), [](uint8_t b) { return b == 0; });
        if (zero) /* a zero value is the image's own */
            EXPECT_TRUE(at == nullptr || std::memcmp(at, e.value.data(), e.value.size()) == 0);
        else {
            ASSERT_NE(at, nullptr);
            EXPECT_EQ(std::memcmp(at, e.value.data(), e.value.size()), 0);
        }
    }
    /* the car simulation's tables: the four-wheel layout row */
    const uint8_t *row = core_find_guest_bytes(image, size, GUEST_WHEEL_LAYOUTS, 2);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row[1], 4);
    std::free(image);
}

/* FNV-1a over a zeroed image is offset x prime^n: worked here by
 * squaring, not by the byte loop. */
TEST(RaceHarness, ImageHashCoversEveryByte)
{
    uint64_t expect = 0xCBF29CE484222325ull, p = 0x100000001B3ull;
    for (uint64_t n = GUEST_IMAGE_SIZE; n; n >>= 1, p *= p)
        if (n & 1)
            expect *= p;
    GuestWorld w(1);
    std::fill(w.image.begin(), w.image.end(), 0);
    EXPECT_EQ(guest_image_hash(), expect);
    for (uint32_t at : {0u, 0x1234567u, GUEST_IMAGE_SIZE - 1}) {
        SCOPED_TRACE(at);
        w.image[at] = 1;
        EXPECT_NE(guest_image_hash(), expect);
        w.image[at] = 0;
        EXPECT_EQ(guest_image_hash(), expect);
    }
    uint8_t *saved = guest_runtime()->base;
    guest_runtime()->base = nullptr;
    EXPECT_EQ(guest_image_hash(), 0u);
    guest_runtime()->base = saved;

    EXPECT_EQ(sim_test_first_difference({1, 2, 3}, {1, 2, 3, 4}), -1);
    EXPECT_EQ(sim_test_first_difference({1, 2, 3}, {1, 5, 3}), 1);
}

/* The oval's course distance along the lap and at the grid slots, its
 * lap length, its lines and the grid message on it. */
TEST(RaceHarness, OvalCourse)
{
    HostRoundToZero rz;
    GuestWorld w(2);
    SimTestOval oval = sim_test_write_oval();
    sim_test_load_oval(w, oval);
    EXPECT_EQ(guest_read_u32(w.context + GUEST_CONTEXT_COURSE), w.course);
    EXPECT_EQ(guest_get(w.surface, SURFACE_LENGTH), 1000.0f);

    const float r = (float)SIM_TEST_OVAL_RADIUS;
    struct Case {
        float x, z, distance;
    } cases[] = {
        {10, -r, 10},          {100, -r + 3, 100},     {150 + r, 0, 150 + 100.0f}, {0, r, 500},
        {-150 - r, 0, 750},    {-60, -r - 2, 940},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.distance);
        float pos[3] = {c.x, 0.0f, c.z};
        uint32_t hint = 0xFFFFFFFFu;
        EXPECT_NEAR(sim_course_line_nearest(w.course, pos, &hint), c.distance, 0.2f);
    }

    sim_course_init_lines(w.line_holder(), w.course);
    EXPECT_EQ(guest_get(w.line_holder(), HOLDER_VALID), 1);
    EXPECT_EQ(sim_course_count_lines(w.line_holder()), 3);

    const uint32_t cell = 0x1D00000u;
    for (int32_t slot = 0; slot < SIM_TEST_OVAL_GRID_SLOTS; slot++) {
        SCOPED_TRACE(slot);
        guest_write_i32(w.entry(1) + GUEST_ENTRY_FOLLOW_INDEX, slot);
        ASSERT_EQ(sim_race_message(w.race, SIM_MSG_GRID_SLOT, w.car(1), (int32_t)cell, 0, 0, 0, 0, nullptr), slot);
        float pos[3] = {guest_read_f32(cell), guest_read_f32(cell + 4), guest_read_f32(cell + 8)};
        EXPECT_NEAR(pos[0], -8.0f * (float)(slot + 1), 1e-3f);
        EXPECT_NEAR(pos[2], -r + (slot % 2 == 0 ? 2.5f : -2.5f), 1e-3f);
        /* facing against travel (+x), whose line heading is -pi/2 */
        EXPECT_NEAR(guest_read_f32(cell + 12), -1.5707963f - 3.1415927f, 1e-5f);
        uint32_t hint = 0xFFFFFFFFu;
        EXPECT_NEAR(sim_course_line_nearest(w.course, pos, &hint), 1000.0f - 8.0f * (float)(slot + 1), 0.2f);
    }
}
