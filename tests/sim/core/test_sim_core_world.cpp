/*
 * The guest-world builder of lifted-code tests: its links, the fake spec
 * database's read-row rules and the restored runtime.
 */
#include "tools/fixture/fixture_guest_world.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "sim/core/guest_layout.h"

// Reaches each of the three cars through the linked list, the entry array and the fixed offsets in
// the race record, and expects every route to give the same address.
TEST(GuestWorldFixture, LinksTheRaceRecords)
{
    // The marker 0x123 gives the runtime a recognisable state from before the world exists, so the
    // checks after the inner scope can tell a restored runtime from a cleared one.
    GuestRuntime outside = {};
    outside.work_area = 0x123;
    *guest_runtime() = outside;
    {
        GuestWorld world(3);
        world.set_computer_driver(2);
        uint32_t r = world.race, x = guest_get(r, RACE_CONTEXT);
        EXPECT_EQ(x, world.context);
        EXPECT_EQ(guest_get(r, RACE_CAR_COUNT), 3);
        uint32_t holder = guest_read_u32(x + GUEST_CONTEXT_CAR_LIST);
        uint32_t mode = guest_read_u32(x + GUEST_CONTEXT_MODE_OBJECT);
        EXPECT_EQ(guest_read_u32(mode + GUEST_MODE_RACE), r);
        uint32_t e = guest_read_u32(holder + GUEST_CAR_LIST_HEAD);
        for (int i = 0; i < 3; i++) {
            // Two reads are needed: the holder stores the address of an array, and the array
            // stores 4-byte entry addresses, so car 2 is found 8 bytes into it.
            uint32_t from_array = guest_read_u32(guest_read_u32(holder + GUEST_CAR_LIST_ENTRIES) + 4u * uint32_t(i));
            EXPECT_EQ(e, from_array);
            uint32_t c = guest_read_u32(e + GUEST_ENTRY_CAR);
            EXPECT_EQ(c, r + RACE_CARS_AT + GUEST_CAR_SIZE * uint32_t(i));
            EXPECT_EQ(guest_get(c, CAR_SPEC), r + RACE_SPECS_AT + GUEST_CAR_SPEC_SIZE * uint32_t(i));
            EXPECT_EQ(guest_get(guest_car_ai_driver(c), DRIVER_CAR), c);
            EXPECT_EQ(guest_get(c, CAR_SLOT), i);
            EXPECT_EQ(guest_get(c, CAR_DRIVER_OBJECT), guest_read_u32(e + GUEST_ENTRY_DRIVER));
            e = guest_read_u32(e + GUEST_ENTRY_NEXT);
        }
        EXPECT_EQ(e, 0u);
        EXPECT_EQ(world.driver(2), GUEST_COMPUTER_DRIVER);
        EXPECT_NE(world.driver(0), world.driver(1));
        EXPECT_EQ(guest_read_u8(GUEST_WHEEL_LAYOUTS + 1), 4) << "row 0 has four wheels";
        EXPECT_EQ(guest_runtime()->work_area, GUEST_RACE_WORK_AREA);
        EXPECT_EQ(guest_runtime()->native_race, 1);
    }
    // Leaving the inner scope has destroyed the world, which must put back the earlier runtime,
    // null base included.
    EXPECT_EQ(guest_runtime()->base, nullptr);
    EXPECT_EQ(guest_runtime()->work_area, 0x123u);
    *guest_runtime() = GuestRuntime{};
}

TEST(GuestWorldFixture, FakeSpecDbReadRowRules)
{
    FakeSpecDb db;
    db.add_row(SPEC_ENGINE, 5, {1, 2, 3, 4});
    db.add_row(SPEC_ENGINE, 6, {9, 9, 9, 9});
    // A second row with id 5 is kept beside the first. Rows are numbered within their id, so index
    // 1 is {5, 6, 7, 8} although id 6 was added in between.
    db.add_row(SPEC_ENGINE, 5, {5, 6, 7, 8});
    db.add_string(3, "VX8");
    db.add_car_file(0x0000000100000002ull, {0xAA, 0xBB});
    const SpecDbOps *ops = db.ops();
    uint8_t out[8] = {0, 0, 0, 0, 0x55, 0x55, 0x55, 0x55};
    EXPECT_EQ(ops->read_row(ops->db, SPEC_ENGINE, 5, 1, out, sizeof out), 4);
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(out[4], 0x55) << "only the width is written";
    EXPECT_EQ(ops->read_row(ops->db, SPEC_ENGINE, 5, 2, out, sizeof out), 0) << "no third row";
    EXPECT_EQ(ops->read_row(ops->db, SPEC_ENGINE, 5, 0, nullptr, 0), 1) << "existence";
    EXPECT_EQ(ops->read_row(ops->db, SPEC_ENGINE, 5, 0, out, 3), 0) << "too small";
    EXPECT_EQ(out[0], 5) << "left alone";
    EXPECT_EQ(ops->read_row(ops->db, SPEC_BRAKE, 5, 0, out, sizeof out), 0) << "missing table";
    EXPECT_EQ(ops->read_row(ops->db, 43, 5, 0, out, sizeof out), 0);
    // Every call counts, including the existence check and the ones that returned 0.
    EXPECT_EQ(db.row_reads, 6);
    EXPECT_STREQ(ops->read_string(ops->db, 3), "VX8");
    EXPECT_EQ(ops->read_string(ops->db, 4), nullptr);
    uint64_t size = 0;
    uint8_t *file = (uint8_t *)ops->read_car_file(ops->db, 0x0000000100000002ull, &size);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(file[1], 0xBB);
    // The caller owns the returned buffer and releases it with free.
    std::free(file);
    EXPECT_EQ(ops->read_car_file(ops->db, 7, &size), nullptr);
}
