/*
 * The race's start on the oval: six computer cars on their grid slots,
 * the context's count-down, the entries linked, and the refusals.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "tests/sim/core/manager/race_test.h"

namespace {

// One build of the race start under test. decltype takes the pointer type from sim_race_init
// itself, so the _nf form fits the table only while both keep the same signature.
struct Build {
    const char *name;
    decltype(&sim_race_init) init;
};
const Build kBuilds[] = {{"exact", sim_race_init}, {"native-float", sim_race_init_nf}};

} // namespace

TEST(RaceStart, CarsOnTheirGridSlots)
{
    for (const Build &b : kBuilds) {
        SCOPED_TRACE(b.name);
        HostRoundToZero rz;
        OvalCars r;
        GuestWorld &w = r.world;
        sim_race_reset_lap_records(w.context);
        ASSERT_EQ(b.init(w.race, 0, r.db.ops(), GUEST_RACE_STACK), 1);
        EXPECT_EQ(guest_get(w.race, RACE_COURSE), w.course);
        EXPECT_EQ(guest_read_u32(w.race + RACE_CAR_PAIR_BLOCK_AT), w.race);
        for (int i = 0; i < 6; i++) {
            SCOPED_TRACE(i);
            uint32_t c = w.car(i);
            float x = guest_get(c, CAR_POSITION, 0), v = guest_get(c, CAR_POSITION, 1);
            float y = guest_get(c, CAR_POSITION, 2);
            // The slots run back from x = 0 in steps of 8, so car 0 stands at -8 and car 5 at -48.
            EXPECT_NEAR(x, -8.0f * (float)(i + 1), 1e-3f);
            // The cars alternate between two columns 2.5 to either side of the oval's radius: even
            // slots have v = radius - 2.5, odd slots v = radius + 2.5.
            EXPECT_NEAR(-v, -(float)SIM_TEST_OVAL_RADIUS + (i % 2 == 0 ? 2.5f : -2.5f), 1e-3f);
            EXPECT_GT(y, 0.0f); /* resting on its wheels above the flat ground */
            EXPECT_LT(y, 1.0f);
            /* facing the travel along +x, the line heading -pi/2 */
            EXPECT_NEAR(guest_read_f32(c + CAR_HEADING.offset), -1.5707963f, 1e-5f);
            // A car behind the line counts as near the end of the lap, not at a negative distance:
            // car 0 at x = -8 reads about 992, car 5 about 952.
            EXPECT_NEAR(guest_get(c, CAR_DISTANCE), 1000.0f - 8.0f * (float)(i + 1), 0.3f);
            EXPECT_NE(guest_get(c, CAR_DISTANCE_HINT), 0xFFFFFFFFu);
            EXPECT_EQ(guest_get(c, CAR_CONTROL_KIND), 2);
            EXPECT_EQ(guest_get(c, CAR_SLOT), i);
            EXPECT_EQ(guest_get(c, CAR_COURSE), w.course);
            // The race holds a table of addresses, one per car, each pointing at that car's
            // parameter block inside the race itself, GUEST_DRIVER_PARAMS_SIZE apart.
            EXPECT_EQ(guest_get(w.race, RACE_DRIVER_PARAMS_ADDR, (uint32_t)i),
                      w.race + RACE_DRIVER_PARAMS_AT + GUEST_DRIVER_PARAMS_SIZE * (uint32_t)i);
            // Compared without a tolerance, since the view follower must start at exactly the
            // car's own heading.
            EXPECT_EQ(guest_read_f32(guest_race_view_follower(w.race, i)), guest_read_f32(c + CAR_HEADING.offset));
            EXPECT_EQ(guest_read_u32(w.entry(i) + GUEST_ENTRY_LAP_RECORD), SIM_RACE_NO_LAP);
            // Wheel 0 must carry load straight after the start, before any race step has run.
            EXPECT_GT(guest_read_f32(guest_car_wheel(c, 0) + WHEEL_LOAD.offset), 0.0f);
        }
    }
}

TEST(RaceStart, ContextAndEntries)
{
    OvalCars r;
    GuestWorld &w = r.world;
    // The pattern makes the count and the pending bytes non-zero, so the zeros checked below can
    // only come from the context reset.
    guest_fill(w.events(), 0x5A, RACE_EVENT_LIST_SIZE);
    sim_race_reset_context(w.context);
    // The count-down is in race steps: the race step test sees the clock stay 0 through step 299
    // and read 50 at step 300.
    EXPECT_EQ(guest_read_u32(w.context + GUEST_CONTEXT_START_TIMER), 300u);
    EXPECT_EQ(guest_read_u32(w.context + GUEST_CONTEXT_COUNTDOWN), 1u);
    EXPECT_EQ(guest_read_u32(w.context + GUEST_CONTEXT_BEST_LAP), SIM_RACE_NO_LAP);
    EXPECT_EQ(guest_read_i32(w.events() + RACE_EVENTS_COUNT), 0);
    EXPECT_EQ(guest_read_u8(w.events() + RACE_EVENTS_PENDING + 4), 0);

    // Stale links and a raised pop flag go in first, so attaching must write all three fields of
    // every entry and end the chain with 0 at entry 5.
    for (int i = 0; i < 6; i++) {
        guest_write_u32(w.entry(i) + GUEST_ENTRY_CAR, 0);
        guest_write_u32(w.entry(i) + GUEST_ENTRY_NEXT, 0xDEAD);
        guest_write_u8(w.entry(i) + GUEST_ENTRY_POP_FLAG, 1);
    }
    sim_race_attach_cars(w.context, w.race);
    EXPECT_EQ(guest_read_u32(w.car_list + GUEST_CAR_LIST_HEAD), w.entry(0));
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(guest_read_u32(w.entry(i) + GUEST_ENTRY_CAR), w.car(i));
        EXPECT_EQ(guest_read_u32(w.entry(i) + GUEST_ENTRY_NEXT), i < 5 ? w.entry(i + 1) : 0u);
        EXPECT_EQ(guest_read_u8(w.entry(i) + GUEST_ENTRY_POP_FLAG), 0);
    }
    // With an empty list the head must be cleared, although the call before left it pointing at
    // entry 0.
    guest_write_i32(w.car_list + GUEST_CAR_LIST_COUNT, 0);
    sim_race_attach_cars(w.context, w.race);
    EXPECT_EQ(guest_read_u32(w.car_list + GUEST_CAR_LIST_HEAD), 0u);
}

/* Car counts the race start must take: none, negative, more than six
 * (the race has six cars), and a car list shorter than the count. */
TEST(RaceStart, CarCounts)
{
    // count goes into the race and listed into the car list; started is the lesser of the two,
    // held within 0 to 6. So 7 with 6 listed starts six cars, and 6 with 2 listed starts two.
    struct Case {
        int32_t count, listed, started;
    } cases[] = {{0, 6, 0}, {-1, 6, 0}, {7, 6, 6}, {6, 2, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.count);
        HostRoundToZero rz;
        OvalCars r;
        GuestWorld &w = r.world;
        guest_set(w.race, RACE_CAR_COUNT, c.count);
        guest_write_i32(w.car_list + GUEST_CAR_LIST_COUNT, c.listed);
        for (int i = 0; i < 6; i++)
            guest_write_u32(w.car(i) + CAR_SLOT.offset, 0xEE); /* the port and the three bytes behind it */
        // A count of none or below zero is not a refusal: the start still returns 1 and just
        // places no car.
        ASSERT_EQ(sim_race_init(w.race, 0, r.db.ops(), GUEST_RACE_STACK), 1);
        // A started car holds its own index as slot, while the others keep the 0xEE marker, which
        // no index from 0 to 5 can equal.
        for (int i = 0; i < 6; i++)
            EXPECT_EQ(guest_get(w.car(i), CAR_SLOT), i < c.started ? i : 0xEE) << i;
    }
}

TEST(RaceStart, Refusals)
{
    // The race address and the database pointer are arguments, so spoil gets pointers to them; the
    // image base and the work area are changed through guest_runtime(). The text in why is also
    // what the refusal must print.
    struct Case {
        const char *why;
        void (*spoil)(GuestWorld &, const SpecDbOps **, uint32_t *race);
    } cases[] = {
        {"no guest image", [](GuestWorld &, const SpecDbOps **, uint32_t *) { guest_runtime()->base = nullptr; }},
        {"no race", [](GuestWorld &, const SpecDbOps **, uint32_t *race) { *race = 0; }},
        {"no spec database", [](GuestWorld &, const SpecDbOps **ops, uint32_t *) { *ops = nullptr; }},
        {"no work area", [](GuestWorld &, const SpecDbOps **, uint32_t *) { guest_runtime()->work_area = 0; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        OvalCars r;
        GuestWorld &w = r.world;
        const SpecDbOps *ops = r.db.ops();
        uint32_t race = w.race;
        // Both the base and the course marker have to be taken care of before spoil runs, because
        // the first case clears the base.
        uint8_t *base = guest_runtime()->base;
        guest_set(w.race, RACE_COURSE, 0x1234);
        c.spoil(w, &ops, &race);
        testing::internal::CaptureStderr();
        EXPECT_EQ(sim_race_init(race, 0, ops, GUEST_RACE_STACK), 0);
        EXPECT_NE(testing::internal::GetCapturedStderr().find(std::string("sim: race not initialised (") + c.why),
                  std::string::npos);
        // The image must be reachable again before the marker is read back, so both runtime fields
        // are restored whichever case ran.
        guest_runtime()->base = base;
        guest_runtime()->work_area = GUEST_RACE_WORK_AREA;
        // A successful start sets this field to the course, so the surviving marker shows that the
        // refusal came before that write.
        EXPECT_EQ(guest_get(w.race, RACE_COURSE), 0x1234u);
    }
    GuestWorld w(1);
    EXPECT_EQ(sim_car_init(w.car(0), w.spec(0), w.race, 0, w.entry(0), nullptr, GUEST_RACE_WORK_AREA), 0);
    EXPECT_EQ(guest_get(guest_car_ai_driver(w.car(0)), DRIVER_CAR), w.car(0)); /* untouched */
}
