/*
 * The synthetic race harness: the game image of the test profile, the
 * oval course and the image hash.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "disc/data/disc_data.h"
#include "sim/ai/collide/collide.h"
#include "sim/ai/collide/collide_layout.h"
#include "sim/ai/course/course.h"
#include "sim/ai/course/course_layout.h"
#include "sim/car/car.h"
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
    /* every entry whole, zeros included: the start-up tables' pattern
     * bytes (the rule block, the kickback switch) must not show through */
    for (const SimTestProfileEntry &e : sim_test_image_profile()) {
        SCOPED_TRACE(e.reader);
        const uint8_t *at = core_find_guest_bytes(image, size, e.address, (uint32_t)e.value.size());
        ASSERT_NE(at, nullptr);
        EXPECT_EQ(std::memcmp(at, e.value.data(), e.value.size()), 0);
    }
    /* the car simulation's tables: the four-wheel layout row */
    const uint8_t *row = core_find_guest_bytes(image, size, GUEST_WHEEL_LAYOUTS, 2);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row[1], 4);
    std::free(image);
}

/* The profile as a table: every entry holds bytes and names its reader,
 * the entries lie in address order without overlapping (two readers
 * disagreeing about one byte would leave the earlier entry overwritten)
 * and below the world's own records, and writing the profile over an
 * image of other bytes leaves each entry's bytes, zeros included. */
TEST(RaceHarness, ProfileEntriesAreWrittenInTheGameData)
{
    GuestWorld w(1);
    std::fill(w.image.begin(), w.image.end(), 0xA5);
    sim_test_write_profile();
    const std::vector<SimTestProfileEntry> &profile = sim_test_image_profile();
    ASSERT_FALSE(profile.empty());
    uint32_t end = 0;
    for (const SimTestProfileEntry &e : profile) {
        SCOPED_TRACE(testing::Message() << std::hex << e.address << " " << (e.reader ? e.reader : "(none)"));
        ASSERT_TRUE(e.reader != nullptr && e.reader[0] != 0);
        ASSERT_FALSE(e.value.empty());
        EXPECT_GE(e.address, end) << "overlaps the entry before";
        end = e.address + (uint32_t)e.value.size();
        EXPECT_LE(end, GUEST_WORLD_COURSE);
        EXPECT_EQ(std::memcmp(w.image.data() + e.address, e.value.data(), e.value.size()), 0);
    }
    /* the addresses the race core's services name as read in place */
    const uint32_t named[] = {
        0x620478, 0x620CD8, 0x620E57, 0x620DE7, 0x622240, 0x622430, 0x623DC0, 0x623E00, 0x623FB8, 0x624018,
        0x624020, 0x624030, 0x6202BA, 0x6202E8, 0x6202EC, 0x6202F0, 0x6202F8, 0x620880, 0x6208A0, 0x622C30,
        0x622D2C, 0x686618 + 36, 0x67BAD8 + 152 + 4, 0x843A40, 0x843C50, 0x843E60, 0x844050, 0x6A3A78,
    };
    for (uint32_t a : named) {
        bool covered = std::any_of(profile.begin(), profile.end(), [a](const SimTestProfileEntry &e) {
            return a >= e.address && a < e.address + e.value.size();
        });
        EXPECT_TRUE(covered) << std::hex << a;
    }
}

/* The surface curve sets as the surface factors read them: for every
 * class and any input, set 1 gives 0 (factor A), set 2 gives 1 (factor
 * B), set 3 gives 0 (factor C), and hi is the input k (threshold 0). */
TEST(RaceHarness, ProfileCurveSetsAreNeutral)
{
    HostRoundToZero rz;
    GuestWorld w(1);
    sim_test_write_profile();
    const struct {
        uint32_t switches, set;
        float lo;
    } sets[] = {{0x6224B0u, SIM_SURFACE_CURVES_1, 0.0f},
                {0x622550u, SIM_SURFACE_CURVES_2, 1.0f},
                {0x6225F0u, SIM_SURFACE_CURVES_3, 0.0f}};
    const float inputs[] = {0.0f, -3.5f, 42.0f, 1.0e6f};
    for (bool nf : {false, true})
        for (const auto &s : sets)
            for (int c = 0; c < 3; c++)
                for (float x : inputs) {
                    SCOPED_TRACE(testing::Message() << nf << " " << std::hex << s.set << std::dec << " " << c << " " << x);
                    float lo = -1.0f, hi = -1.0f;
                    (nf ? sim_wheel_surface_curve_pair_nf : sim_wheel_surface_curve_pair)(s.switches, s.set, c, x, x, x,
                                                                                          x, x, &lo, &hi);
                    EXPECT_EQ(lo, s.lo);
                    EXPECT_EQ(hi, x);
                }
}

/* The car box of the course gadgets from the profile's face normals: a
 * car 4.4 m long and 1.8 m wide, 1.5 m to its top point, heading 0 at the
 * origin, holds its middle and none of the points just outside a face. */
TEST(RaceHarness, ProfileCarBoxHoldsTheCar)
{
    HostRoundToZero rz;
    GuestWorld w(1);
    sim_test_write_profile();
    const uint32_t contact = 0x1D00000u;
    guest_set(contact, CT_HALF_WIDTH, 0.9f);
    guest_set(contact, CT_FRONT, 2.2f);
    guest_set(contact, CT_REAR, 2.2f);
    const struct {
        float p[3];
        bool inside;
    } cases[] = {
        {{0, 0.5f, 0}, true},     {{0.8f, 1.4f, 2.1f}, true}, {{-0.8f, 0.1f, -2.1f}, true},
        {{0, 0.5f, -2.3f}, false}, {{0, 0.5f, 2.3f}, false},  {{1.0f, 0.5f, 0}, false},
        {{-1.0f, 0.5f, 0}, false}, {{0, 1.6f, 0}, false},
    };
    for (bool nf : {false, true}) {
        float planes[5][4], pos[3], vel[3];
        (nf ? sim_course_gadget_car_box_nf : sim_course_gadget_car_box)(contact, planes, pos, vel);
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << nf << " " << c.p[0] << " " << c.p[1] << " " << c.p[2]);
            bool inside = true;
            for (const auto &q : planes)
                inside = inside && q[0] * c.p[0] + q[1] * c.p[1] + q[2] * c.p[2] + q[3] <= 0.0f;
            EXPECT_EQ(inside, c.inside);
        }
    }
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
