/*
 * The pit service countdown: its fixed points (choice wait, hold, wheel
 * reset, service done), the game's routine asked every frame without a
 * database, and the tyre part choice into the record copy with the
 * rebuild.
 */
#include "sim/car/car.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/sim/car/car_test.h"

namespace {

// Both builds run through the same cases, and the name printed with a failure tells which of them
// broke.
const Twin<void (*)(uint32_t)> kPit[] = {{"exact", sim_car_pit_service}, {"native-float", sim_car_pit_service_nf}};

// Single bits of the pit flag word, so they combine with OR: both axles together are 0x40 | 0x80 =
// 0xC0.
const uint16_t kFront = 0x40, kRear = 0x80, kHold = 0x100, kWait = 0x10, kDone = 0x200;

// Starts as a car in slot 0; a test that needs another slot overwrites it after construction.
struct PitCar : FrameCar {
    HostRoundToZero rz;
    PitCar()
    {
        guest_set(car, CAR_SLOT, uint8_t(0));
        // A condition of 0.5 differs from the 1.0 that reset() looks for, so a wheel counts as
        // reset only if the service wrote to it.
        for (int i = 0; i < 4; ++i)
            guest_set(wheel(i), WHEEL_CONDITION, 0.5f);
    }
    // Places the car at any frame of the countdown without running the earlier ones. The whole
    // flag word is replaced, so a second start() on the same car also drops a wait or hold bit,
    // but the choice timer is left alone. A choice of 255 means that no tyre was chosen for that
    // axle.
    void start(int16_t countdown, uint16_t flags, uint8_t front = 255, uint8_t rear = 255)
    {
        guest_set(car, CAR_PIT_COUNTDOWN, countdown);
        guest_set(car, CAR_PIT_FLAGS, flags);
        guest_set(car, CAR_PIT_TYRE_CHOICE, 0, front);
        guest_set(car, CAR_PIT_TYRE_CHOICE, 1, rear);
    }
    int16_t countdown() const { return guest_get(car, CAR_PIT_COUNTDOWN); }
    uint16_t flags() const { return guest_get(car, CAR_PIT_FLAGS); }
    bool reset(int i) const { return guest_get(wheel(i), WHEEL_CONDITION) == 1.0f; }
};

// Snapshot for comparing the work area before and after a service. The last 376 bytes begin at
// offset 1536, where the tyre choice test reads the record copy, so a write to the start of that
// copy shows up too.
std::vector<uint8_t> work_area()
{
    std::vector<uint8_t> b(1536 + 376);
    guest_copy_out(b.data(), GUEST_RACE_WORK_AREA, b.size());
    return b;
}

} // namespace

TEST(CarPitService, WithoutAChoiceOnlyTheFlaggedAxlesWheelsAreReset)
{
    struct Case {
        uint16_t flags;
        // Indexed by wheel: 0 and 1 belong to the front flag, 2 and 3 to the rear flag.
        bool reset[4];
    } cases[] = {
        {kFront | kRear, {true, true, true, true}},
        {kFront, {true, true, false, false}},
        {kRear, {false, false, true, true}},
    };
    for (const auto &b : kPit)
        for (const Case &c : cases) {
            PitCar t;
            t.world.record_hooks();
            // Starting at 700 takes the countdown through 646, the frame that would handle a tyre
            // choice. Both choices are 255 here, so it must pass without stopping.
            t.start(700, c.flags);
            std::vector<uint8_t> spec_before(GUEST_CAR_SPEC_SIZE);
            guest_copy_out(spec_before.data(), t.spec, spec_before.size());
            const std::vector<uint8_t> work = work_area();
            // This takes 639 calls, from 700 down to 61. It ends only because the countdown moves,
            // so the flags of a case must not include the hold or wait bit.
            while (t.countdown() > 61)
                b.fn(t.car);
            for (int i = 0; i < 4; ++i)
                EXPECT_FALSE(t.reset(i)) << b.name;
            b.fn(t.car); /* 61 -> 60 */
            SCOPED_TRACE(testing::Message() << b.name << " flags " << c.flags);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(t.reset(i), c.reset[i]) << "wheel " << i;
            // The axle bits are used up in the same frame that resets the wheels, while the done
            // bit comes one frame later.
            EXPECT_EQ(t.flags() & (kFront | kRear), 0);
            EXPECT_EQ(t.flags() & kDone, 0);
            b.fn(t.car); /* 60 -> 59 */
            // Compares the whole word, so done must be the only bit left.
            EXPECT_EQ(t.flags(), kDone);
            EXPECT_EQ(t.countdown(), 59);
            EXPECT_TRUE(t.world.unlifted_calls.empty());
            EXPECT_EQ(work_area(), work) << "no parameter rebuild";
            std::vector<uint8_t> spec_after(GUEST_CAR_SPEC_SIZE);
            guest_copy_out(spec_after.data(), t.spec, spec_after.size());
            EXPECT_EQ(spec_after, spec_before) << "no tyre records rebuilt or rescaled";
        }
}

TEST(CarPitService, WithoutADatabaseTheGamesRoutineIsAskedEveryFrame)
{
    for (const auto &b : kPit) {
        PitCar t;
        t.world.record_hooks();
        // Slot 3 makes the third argument of the recorded call distinct from the zeros expected
        // around it.
        guest_set(t.car, CAR_SLOT, uint8_t(3));
        // One frame above the choice frame: the first call only counts down to 646, and the
        // request starts with the call after it.
        t.start(647, kFront, 1, 255);
        b.fn(t.car);
        EXPECT_EQ(t.countdown(), 646) << b.name;
        EXPECT_TRUE(t.world.unlifted_calls.empty()) << b.name;
        // The hook only records the call and supplies no part, so the countdown stays at 646 and
        // the question is repeated: three frames, three calls.
        for (int frame = 0; frame < 3; ++frame) {
            b.fn(t.car);
            EXPECT_EQ(t.countdown(), 646) << b.name;
        }
        ASSERT_EQ(t.world.unlifted_calls.size(), 3u) << b.name;
        for (const auto &call : t.world.unlifted_calls) {
            EXPECT_EQ(call.fn, 0x35C0B8u);
            EXPECT_EQ(call.a0, t.car);
            EXPECT_EQ(call.a1, 0u);
            EXPECT_EQ(call.a2, 3u);
            EXPECT_EQ(call.a3, 0u);
        }
    }
}

TEST(CarPitService, ChoiceWaitPostsTheRequestOnceAndTheHoldStops)
{
    const uint32_t request = GUEST_WORLD_RACE + 63760;
    for (const auto &b : kPit)
        for (uint8_t made : {uint8_t(0), uint8_t(1)}) {
            PitCar t;
            t.start(721, kWait);
            // The timer goes 2, 1, 0 over two calls, and the request word may change only on the
            // call that reaches 0.
            guest_set(t.car, CAR_PIT_CHOICE_TIMER, int16_t(2));
            // With 0 the request is still to be posted; with 1 it is already there and must keep
            // its value.
            guest_write_u32(request, made);
            b.fn(t.car);
            EXPECT_EQ(guest_read_u32(request), made) << b.name;
            b.fn(t.car);
            EXPECT_EQ(guest_get(t.car, CAR_PIT_CHOICE_TIMER), 0);
            EXPECT_EQ(guest_read_u32(request), made ? 1u : 0xFEFEFE01u) << b.name;
            b.fn(t.car); /* a timer of 0 waits for the race core */
            EXPECT_EQ(t.countdown(), 721) << b.name;
            // The new flag word has no wait bit, so from here only the hold bit can stop the
            // countdown.
            t.start(90, kHold);
            b.fn(t.car);
            EXPECT_EQ(t.countdown(), 90) << b.name;
            t.start(90, 0);
            b.fn(t.car);
            EXPECT_EQ(t.countdown(), 89) << b.name;
        }
}

TEST(CarPitService, TyrePartChoiceIntoTheRecordCopy)
{
    /* Slot 0's front range is choices 2 ... 4, the rear 0 ... 1. */
    struct Case {
        const char *what;
        // Only choices 2 to 4 lie in the front range set below; 1 and 5 test both edges from
        // outside.
        uint8_t front;
        uint32_t part, category;
        // The two results are separate: a part of category 27 fits neither place in the record,
        // yet the choice itself is still noted.
        bool stored, chosen;
    } cases[] = {
        {"front part", 3, 1234, 25, true, true},
        {"rear category goes to the rear place", 3, 4321, 26, true, true},
        {"other category: choice only", 3, 99, 27, false, true},
        {"no part", 3, 0xFFFFFFFF, 0xFFFFFFFF, false, false},
        {"below the range", 1, 1234, 25, false, false},
        {"above the range", 5, 1234, 25, false, false},
    };
    const uint32_t race = GUEST_WORLD_RACE;
    for (const auto &b : kPit)
        for (const Case &c : cases) {
            PitCar t;
            FakeSpecDb db;
            guest_runtime()->spec_ops = db.ops();
            guest_write_u8(race + 63784, 2);
            guest_write_u8(race + 63785, 4);
            // Entries are 8 bytes, part then category, counted from the first choice of the range:
            // choice 3 is entry 1, at 63808 + 8 = 63816. Choice 1 would wrap to the 8 bytes before
            // the table, hence the range check before writing.
            const uint32_t id = race + 63808 + 8 * uint32_t(c.front - 2);
            if (c.front >= 2 && c.front <= 4) {
                guest_write_u32(id, c.part);
                guest_write_u32(id + 4, c.category);
            }
            // The car's own record has two places, part 7 with category 25 at 96 and part 8 with
            // category 26 at 104. The category of the chosen part decides which place it replaces.
            const uint32_t setup = t.world.entry(0) + GUEST_ENTRY_SETUP;
            guest_write_u32(setup + 96, 7);
            guest_write_u32(setup + 100, 25);
            guest_write_u32(setup + 104, 8);
            guest_write_u32(setup + 108, 26);
            // 9 is not a choice in any case, so a rejected choice can be told from a stored one.
            guest_write_u8(race + 55840, 9);
            t.start(646, kFront, c.front, 255);
            b.fn(t.car);
            SCOPED_TRACE(testing::Message() << b.name << ": " << c.what);
            const uint32_t copy = GUEST_RACE_WORK_AREA + 1536;
            // Category 26 is looked for at 104, anything else at 96. Where nothing is stored, the
            // copy must still hold the old 7 there.
            const uint32_t at = c.category == 26 ? 104 : 96;
            EXPECT_EQ(guest_read_u32(copy + at), c.stored ? c.part : (at == 96 ? 7u : 8u));
            EXPECT_EQ(guest_read_u32(copy + (at == 96 ? 104 : 96)), at == 96 ? 8u : 7u);
            EXPECT_EQ(guest_read_u32(setup + 96), 7u) << "the car's own record stays";
            EXPECT_EQ(guest_read_u8(race + 55840), c.chosen ? c.front : 9);
            EXPECT_EQ(guest_read_u8(race + 64288), c.chosen ? c.front : 0);
            EXPECT_EQ(t.countdown(), 645);
            /* 645: rescaled, choices cleared. */
            b.fn(t.car);
            // Cleared means back to 255, the same value as no choice.
            EXPECT_EQ(guest_get(t.car, CAR_PIT_TYRE_CHOICE, 0), 255);
            // The runtime must let go of the database before the local db goes out of scope at the
            // end of this pass.
            guest_runtime()->spec_ops = nullptr;
        }
}

TEST(CarPitService, RecordChainsToNowhereStayInTheImage)
{
    // Three bad list heads: null, an address so near the top of 32 bits that adding 16 wraps to 0,
    // and the context's own address in place of a list. The service must come back from each and
    // still count down to 645.
    for (const auto &b : kPit)
        for (uint32_t list : {0u, 0xFFFFFFF0u, GUEST_WORLD_CONTEXT}) {
            PitCar t;
            FakeSpecDb db;
            guest_runtime()->spec_ops = db.ops();
            guest_write_u32(GUEST_WORLD_CONTEXT + GUEST_CONTEXT_CAR_LIST, list);
            guest_set(t.car, CAR_SLOT, uint8_t(255)); /* beyond the race's cars: no part chosen */
            t.start(646, kFront | kRear, 0, 0);
            b.fn(t.car);
            EXPECT_EQ(t.countdown(), 645) << b.name << " list " << list;
            guest_runtime()->spec_ops = nullptr;
        }
}
