/*
 * The race event queue: posting order, pending counts, aging, taking, the
 * full queue and lying counts.
 */
#include "sim/core/race_core.h"

#include <gtest/gtest.h>

#include <string>

#include "sim/core/guest_layout.h"
#include "tools/fixture/fixture_guest_world.h"

namespace {
int count(uint32_t list) { return guest_read_i32(list + RACE_EVENTS_COUNT); }
// One byte per id, valid for ids 0 to 27 only; a larger id would read past the pending bytes.
int pending(uint32_t list, int id) { return guest_read_u8(list + RACE_EVENTS_PENDING + uint32_t(id)); }
// Entries are 8 bytes apart and begin with a signed 16-bit id, so entry 2 has its id 16 bytes into
// the entries.
int16_t entry_id(uint32_t list, int i) { return guest_read_i16(list + RACE_EVENTS_ENTRIES + 8u * uint32_t(i)); }
} // namespace

TEST(RaceEvents, FullQueueDropsAndSaysSoOnce)
{
    GuestWorld world(0);
    uint32_t list = world.events();
    testing::internal::CaptureStderr();
    // 256 posts fill the queue exactly, and zero frames keep them from aging; the next post is the
    // first to be refused.
    for (int i = 0; i < 256; i++)
        ASSERT_EQ(sim_race_post_event(list, 13, i, 0), 1);
    EXPECT_EQ(sim_race_post_event(list, 16, 256, 0), 0);
    EXPECT_EQ(sim_race_post_event(list, 16, 257, 0), 0);
    // The whole of stderr is compared, so neither the 256 good posts nor the second drop may print
    // anything.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "sim: race event list full; event 16 dropped\n");
    EXPECT_EQ(count(list), 256);
    // The count for id 13 stops at 255, as a byte that wrapped to 0 at the 256th post would claim
    // nothing is pending.
    EXPECT_EQ(pending(list, 13), 255) << "saturates";
    EXPECT_EQ(pending(list, 16), 0);
    int32_t v = -1;
    // A take that finds nothing must leave the caller's value alone, hence the -1 set before it.
    EXPECT_EQ(sim_race_take_event(list, 16, &v, 1), 0);
    EXPECT_EQ(v, -1);
}

TEST(RaceEvents, FramesAgeAwayAndZeroFramesStay)
{
    GuestWorld world(0);
    uint32_t list = world.events();
    // The last argument is the number of agings an entry lasts, with 0 for no limit. The entries
    // are posted out of order of their lives, so removals happen in the middle of the list.
    ASSERT_EQ(sim_race_post_event(list, 4, -1, 0), 1);
    ASSERT_EQ(sim_race_post_event(list, 13, 2, 2), 1);
    ASSERT_EQ(sim_race_post_event(list, 16, (1234 << 6) | 2, 1), 1);
    ASSERT_EQ(sim_race_post_event(list, 13, 3, 3), 1);
    EXPECT_EQ(pending(list, 13), 2);

    sim_race_age_events(list); /* the one-frame entry goes */
    EXPECT_EQ(count(list), 3);
    EXPECT_EQ(pending(list, 16), 0);
    sim_race_age_events(list); /* the two-frame entry goes */
    EXPECT_EQ(count(list), 2);
    EXPECT_EQ(pending(list, 13), 1);
    int32_t v = 0;
    // Taken without consuming, so the entry stays queued for the agings below.
    EXPECT_EQ(sim_race_take_event(list, 13, &v, 0), 1);
    EXPECT_EQ(v, 3) << "later entries moved down in order";
    // This entry had three frames and has used two: the first call removes it, the second finds
    // only the zero-frame entry, which stays.
    sim_race_age_events(list);
    sim_race_age_events(list);
    EXPECT_EQ(count(list), 1);
    EXPECT_EQ(entry_id(list, 0), 4);
    EXPECT_EQ(pending(list, 13), 0);
    EXPECT_EQ(pending(list, 4), 1);
}

TEST(RaceEvents, TakeFindsTheFirstAndConsumeRemovesIt)
{
    GuestWorld world(0);
    uint32_t list = world.events();
    // Two entries of id 24 stand around one of id 5, so a take has to pick the older match and
    // removal has to close the gap without losing id 5.
    sim_race_post_event(list, 24, 10, 0);
    sim_race_post_event(list, 5, 1, 0);
    sim_race_post_event(list, 24, 11, 0);
    int32_t v = 0;
    EXPECT_EQ(sim_race_take_event(list, 24, &v, 0), 1);
    EXPECT_EQ(v, 10);
    EXPECT_EQ(count(list), 3) << "without consume nothing changes";
    EXPECT_EQ(pending(list, 24), 2);
    EXPECT_EQ(sim_race_take_event(list, 24, &v, 1), 1);
    EXPECT_EQ(v, 10);
    EXPECT_EQ(pending(list, 24), 1);
    EXPECT_EQ(count(list), 2);
    // The value pointer may be null when only the removal matters; this takes the entry with value
    // 11.
    EXPECT_EQ(sim_race_take_event(list, 24, nullptr, 1), 1);
    EXPECT_EQ(pending(list, 24), 0);
    EXPECT_EQ(sim_race_take_event(list, 24, &v, 1), 0);
    EXPECT_EQ(entry_id(list, 0), 5);
    EXPECT_EQ(pending(list, 5), 1);
}

/* Ids without a pending byte: one of 28 would have raised the entry count
 * at +2084 through "+2056 + id". */
TEST(RaceEvents, IdsOutsideThePendingBytes)
{
    GuestWorld world(0);
    uint32_t list = world.events();
    // Such ids are still queued and can be taken; only the pending bytes skip them. Each value is
    // twice its id, so a take shows which entry it found: -30 gives -60, 28 gives 56.
    for (int id : {28, 31, 100, -1, -30})
        ASSERT_EQ(sim_race_post_event(list, id, id * 2, 0), 1) << id;
    EXPECT_EQ(count(list), 5);
    for (int id = 0; id < 28; id++)
        EXPECT_EQ(pending(list, id), 0) << id;
    EXPECT_EQ(guest_read_u32(list + RACE_EVENTS_COUNT), 5u);
    for (uint32_t at = list + RACE_EVENTS_PENDING + 28; at < list + RACE_EVENTS_COUNT; at++)
        EXPECT_EQ(guest_read_u8(at), 0) << at - list;
    int32_t v = 0;
    EXPECT_EQ(sim_race_take_event(list, -30, &v, 1), 1);
    EXPECT_EQ(v, -60);
    EXPECT_EQ(sim_race_take_event(list, 28, &v, 1), 1);
    EXPECT_EQ(v, 56);
    EXPECT_EQ(count(list), 3);
    // An id of -1 used as an index would land on this byte.
    EXPECT_EQ(guest_read_u8(list + RACE_EVENTS_PENDING - 1), 0) << "nothing below the pending bytes either";
}

TEST(RaceEvents, LyingCountsReadAsEmpty)
{
    GuestWorld world(0);
    uint32_t list = world.events();
    // The valid range is 0 to 256, so these counts lie just outside it at both ends and at the
    // extremes of 32 bits.
    for (int32_t lie : {-1, 257, 0x7FFFFFFF, int32_t(0x80000000)}) {
        guest_write_i32(list + RACE_EVENTS_COUNT, lie);
        // A matching id is planted in the first entry, so a take that believed the count 257 would
        // find it.
        guest_write_i16(list + RACE_EVENTS_ENTRIES, 24);
        EXPECT_EQ(sim_race_take_event(list, 24, nullptr, 1), 0) << lie;
        sim_race_age_events(list);
        EXPECT_EQ(count(list), lie) << "aging an empty queue writes nothing";
        EXPECT_EQ(sim_race_post_event(list, 7, 1, 0), 1);
        EXPECT_EQ(count(list), 1) << "a post starts over";
        // The next lie overwrites the count but not this byte, so it is cleared by hand to begin
        // each round alike.
        guest_write_u8(list + RACE_EVENTS_PENDING + 7, 0);
    }
    /* a list that runs over the image end */
    uint32_t end = GUEST_IMAGE_SIZE - 100;
    EXPECT_EQ(sim_race_post_event(end, 3, 99, 2), 1);
    // Adding the image size to the address reaches the same entry, since guest addresses wrap at
    // the image size.
    EXPECT_EQ(sim_race_take_event(end + GUEST_IMAGE_SIZE, 3, nullptr, 0), 1);
    sim_race_age_events(end);
    sim_race_age_events(end);
    EXPECT_EQ(sim_race_take_event(end, 3, nullptr, 0), 0);

    // Without an image, posting and taking report 0 and aging simply returns.
    guest_runtime()->base = nullptr;
    EXPECT_EQ(sim_race_post_event(list, 1, 0, 0), 0);
    EXPECT_EQ(sim_race_take_event(list, 7, nullptr, 1), 0);
    sim_race_age_events(list);
}
