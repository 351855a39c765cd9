/*
 * The time trial's ghost on the test disc's oval (two cars: the player
 * and its ghost) and the keyframe restore that shares its car-state
 * routine: the recording of car 0 through the installed hook, which
 * laps become the best, the ghost car put at a lap start (timing base,
 * lap count, the catch-up step and its fraction), the hooks put back
 * after every frame, and a keyframe's links, timing base and contacts.
 */
#include <gtest/gtest.h>

#include "race/lifted/race_replay.h"
#include "race/lifted/race_session_state.h"
#include "sim/core/guest_fpu.h"
#include "sim/core/guest_car_layout.h"
#include "sim/core/guest_race_layout.h"
#include "tests/race/lifted/race_session_test.h"

#include <fenv.h>

#include <bit>
#include <cstring>
#include <vector>

namespace {

// Runs short races on a generated disc and reads the outcome from the session's fields and from
// guest memory at fixed car offsets. TimeTrial installs player_input, opens a two-car session and
// closes it; lap events are fed in by hand, so a lap's time need not match the steps run. Steps
// fill the recording, a lap start marks a place in it, and a lap end may make that span the best
// lap and place car 1 as the ghost. Later tests restore keyframes and race one ghost from memory
// and from a file.
constexpr uint32_t kRace = 0x1CF8ED0u, kContext = 0x1C3F620u;
constexpr uint32_t kCar0 = kRace + 26264, kCar1 = kCar0 + 4256;

// Set to 0 by TimeTrial, so the first recorded step of a session carries 1 and the thirtieth 30.
// The hook stores it in one byte, which wraps after 255 steps.
int g_car0_inputs;

/* Car 0's controls as the player's hook hands them: a counter in byte 20
 * (idle controls for any other car). */
int player_input(void *, uint32_t car, uint8_t *controls, const uint8_t *)
{
    controls[1] = 1;
    if (car != kCar0)
        return 1;
    controls[20] = (uint8_t)++g_car0_inputs;
    return 1;
}

/* The lifted code's rounding for the calls made here directly. */
struct RaceFpuScope {
    // Holds the whole floating-point environment. There is no destructor, so an enter() without
    // its restore() would leave the test's own float work rounding toward zero.
    fenv_t saved;
    void enter()
    {
        fegetenv(&saved);
        guest_fpu_round_to_zero();
    }
    void restore() { fesetenv(&saved); }
};

struct TimeTrial {
    // Declared first and therefore destroyed last, after the destructor body has ended the
    // session.
    RaceHooks hooks;
    RaceDisc disc;
    RaceSession *s = nullptr;
    char msg[256] = {};
    explicit TimeTrial(int32_t native_float = 0)
    {
        // Copies the installed hooks and changes one entry, since sim_set_hooks takes a whole set.
        // It comes before race_session_create so that the session starts with player_input in
        // place.
        SimHooks h = *sim_hooks();
        h.driver_input = player_input;
        sim_set_hooks(&h);
        g_car0_inputs = 0;
        RaceRequest r = disc.request(1);
        r.time_trial = 1;
        r.spectator = 0;
        r.native_float = native_float;
        s = race_session_create(disc.write().c_str(), &r, msg, sizeof msg);
    }
    ~TimeTrial() { race_session_destroy(s); }
    // In these tests lap 0 starts a lap and lap 1 completes it. The fraction is passed on as its
    // bit pattern, not converted to an integer.
    void lap(int32_t lap, uint32_t ms, int32_t tick = 10, float fraction = 0.5f)
    {
        race_ghost_lap_event(s, kRace, lap, ms, tick, std::bit_cast<uint32_t>(fraction));
    }
};

} // namespace

TEST(RaceGhost, RecordsLapsKeepsTheFastestAndDrivesTheGhost)
{
    TimeTrial t;
    ASSERT_NE(t.s, nullptr) << t.msg;
    ASSERT_EQ(race_session_official_count(t.s), 2);
    // Taken after creation, so it holds the hooks that a step finds and has to leave behind.
    SimHooks before = *sim_hooks();
    for (int i = 0; i < 30; i++)
        ASSERT_EQ(race_session_step(t.s), 1);
    EXPECT_EQ(t.s->ghost.count, 30u) << "every step of car 0 recorded";
    // Steps take 32 bytes each, so the thirtieth starts at 29 * 32, and its byte 20 holds the
    // hook's counter.
    EXPECT_EQ(t.s->ghost.commands[29 * 32 + 20], 30);
    EXPECT_EQ(sim_hooks()->driver_input, before.driver_input) << "the hooks are put back";
    EXPECT_EQ(sim_hooks()->lap_event, nullptr);
    EXPECT_EQ(sim_hooks()->event_user, nullptr);
    EXPECT_EQ(race_session_ghost_running(t.s), 0) << "no best lap: the ghost idles";

    /* a lap start, ten steps, a completed lap: the first always becomes the best */
    t.lap(0, 0, 10, 0.5f);
    EXPECT_EQ(t.s->ghost.recording, 1);
    EXPECT_EQ(t.s->ghost.start_index, 30u);
    for (int i = 0; i < 10; i++)
        race_session_step(t.s);
    // Fixes the clock by hand so that the ghost's timing base checked below has a known value.
    guest_set(kRace, RACE_CLOCK, 1000u);
    t.lap(1, 60000, 40, 0.75f);
    ASSERT_EQ(t.s->best_valid, 1);
    EXPECT_EQ(t.s->best_own, 0);
    EXPECT_EQ(t.s->best_time_ms, 60000);
    // The span is half open: steps 30 to 39 belong to the lap and 40 is the first after it, which
    // gives the count of 10 below.
    EXPECT_EQ(t.s->best_start_index, 30);
    EXPECT_EQ(t.s->best_end_index, 40);
    EXPECT_EQ(race_session_ghost_running(t.s), 1);
    EXPECT_EQ(t.s->ghost.ghost_index, 30u);
    // The ghost's lap count is one more than the lap number in the event: 1 becomes 2.
    EXPECT_EQ(guest_get(kCar1, CAR_LAPS), 2);
    // The 10 comes from the event that started the lap, not the 40 from the one that ended it:
    // 1040 / 3 is 346 in whole numbers.
    EXPECT_EQ(guest_read_u32(kCar1 + 1816), (1000u - 10u + 50u) / 3u) << "the best lap's tick offset";
    EXPECT_EQ(guest_read_u32(kCar1 + 252), kCar1);

    const uint8_t *controls = nullptr;
    int32_t count = 0;
    // Null is accepted for the outputs not wanted here. The first step returned is the one at
    // index 30, whose counter is 31.
    ASSERT_EQ(race_session_ghost_playback(t.s, nullptr, nullptr, nullptr, nullptr, &controls, &count), 1);
    EXPECT_EQ(count, 10);
    EXPECT_EQ(controls[20], 31) << "the lap's own steps";

    /* the ghost takes the lap's steps one per frame, then idles */
    race_session_step(t.s);
    EXPECT_EQ(t.s->ghost.ghost_index, 31u);

    struct Lap {
        uint32_t ms;
        int hole;
        int32_t best;
    } laps[] = {{60000, 0, 60000}, {61000, 0, 60000}, {50000, 1, 60000}, {59000, 0, 59000}};
    // The rows share one session, so the best carries over from row to row: 61000 is slower, 50000
    // is faster but has the hole flag set and is not kept, and 59000 then replaces 60000.
    for (const Lap &l : laps) {
        t.lap(0, 0);
        // Written between lap start and lap end in each row, so the flag set in the third row
        // cannot carry into the fourth.
        t.s->ghost.hole = l.hole;
        race_session_step(t.s);
        t.lap(1, l.ms);
        EXPECT_EQ(t.s->best_time_ms, l.best) << l.ms << (l.hole ? " with a hole" : "");
    }

    /* a ghost from outside is its own steps until a faster lap */
    std::vector<uint8_t> state(GUEST_CAR_SIZE, 0), steps(4 * 32, 0x66);
    // The outside ghost brings four steps filled with 0x66, so the playback check can tell them
    // from the session's recorded ones.
    ASSERT_EQ(race_session_set_ghost(t.s, state.data(), 0, 0.5f, 58000, steps.data(), 4), 1);
    ASSERT_EQ(race_session_ghost_playback(t.s, nullptr, nullptr, nullptr, nullptr, &controls, &count), 1);
    EXPECT_EQ(controls[0], 0x66);
    t.lap(0, 0);
    t.lap(1, 57000);
    // best_own is 0 for a best lap taken from the session's own recording. No step ran between
    // this lap's start and its end, and it still replaces the 58000 ghost.
    EXPECT_EQ(t.s->best_own, 0);
    EXPECT_EQ(t.s->best_time_ms, 57000);
}

TEST(RaceGhost, OtherRacesRunWithoutTheGhostsHooks)
{
    RaceHooks hooks;
    SimHooks h = *sim_hooks();
    h.driver_input = player_input;
    sim_set_hooks(&h);
    RaceDisc disc;
    // Neither field has the two cars of a time trial, and time_trial is not set here, so stepping
    // must record nothing and leave player_input installed.
    for (int cars : {1, 3}) {
        RaceRequest r = disc.request(cars);
        r.spectator = 0;
        RaceSessionPtr s(disc.write(), r);
        ASSERT_NE(s.s, nullptr) << s.msg;
        for (int i = 0; i < 5; i++)
            race_session_step(s.s);
        EXPECT_EQ(s.s->ghost.count, 0u) << cars << " cars: nothing recorded";
        EXPECT_EQ(sim_hooks()->driver_input, player_input);
    }
}

TEST(RaceGhost, ResetPlacesTheGhostAndCatchesUpWithinTheStep)
{
    TimeTrial t;
    ASSERT_NE(t.s, nullptr) << t.msg;
    for (int i = 0; i < 5; i++)
        race_session_step(t.s);
    std::vector<uint8_t> state(GUEST_CAR_SIZE);
    guest_copy_out(state.data(), kCar0, state.size());
    // Car 0's record is about to be placed on car 1, so what must remain car 1's own is noted
    // first: the leading 20 bytes and the slot byte at 1348.
    std::vector<uint8_t> links(20);
    guest_copy_out(links.data(), kCar1, 20);
    uint8_t slot = guest_read_u8(kCar1 + 1348);
    ASSERT_EQ(slot, 1);

    // The stored fraction is current minus best, plus 1 when that is negative: 0.25 - 0.5 = -0.25
    // becomes 0.75 and calls for one extra step, while 0.5 - 0.25 = 0.25 needs none. In the third
    // case a nonzero word at kContext + 0xE0 holds the step back, but the fraction is still 0.75.
    struct Case {
        float best, current, stored;
        int ghost_off, extra_step;
    } cases[] = {
        {0.5f, 0.25f, 0.75f, 0, 1},
        {0.25f, 0.5f, 0.25f, 0, 0},
        {0.5f, 0.25f, 0.75f, 1, 0},
    };
    std::vector<uint8_t> placed[3];
    for (int k = 0; k < 3; k++) {
        const Case &c = cases[k];
        // Set again for each case, because the timing base is worked out from it: (1000 - 40 + 50)
        // / 3 = 336.
        guest_set(kRace, RACE_CLOCK, 1000u);
        guest_write_u32(kContext + 0xE0, c.ghost_off);
        RaceFpuScope fpu;
        fpu.enter();
        race_ghost_reset_car(kRace, state.data(), 40, c.best, 3, c.current);
        fpu.restore();
        EXPECT_EQ(guest_read_f32(kCar1 + 1364), c.stored) << k;
        EXPECT_EQ(guest_get(kCar1, CAR_LAPS), 4) << k;
        std::vector<uint8_t> now(20);
        guest_copy_out(now.data(), kCar1, 20);
        EXPECT_EQ(now, links) << "links kept";
        EXPECT_EQ(guest_read_u8(kCar1 + 1348), slot);
        EXPECT_EQ(guest_read_u32(kCar1 + 248), kRace);
        EXPECT_EQ(guest_read_u32(kCar1 + 256), kRace + 55888);
        placed[k].resize(GUEST_CAR_SIZE);
        guest_copy_out(placed[k].data(), kCar1, GUEST_CAR_SIZE);
        if (!c.extra_step) {
            EXPECT_EQ(guest_read_u32(kCar1 + 1816), 336u) << "clock 1,000 and tick offset 40";
        }
    }
    guest_write_u32(kContext + 0xE0, 0);
    /* the catch-up step moved the ghost on: its record differs beyond the fraction */
    for (auto *p : {&placed[0], &placed[2]})
        std::memset(p->data() + 1364, 0, 4);
    EXPECT_NE(placed[0], placed[2]);
}

TEST(RaceKeyframe, RestoresTheCarAndItsContactsOnlyWhenMarked)
{
    TimeTrial t;
    ASSERT_NE(t.s, nullptr) << t.msg;
    race_session_step(t.s);
    std::vector<uint8_t> links(20);
    guest_copy_out(links.data(), kCar0, 20);
    uint8_t slot[2] = {guest_read_u8(kCar0 + 1348), guest_read_u8(kCar0 + 1349)};
    uint32_t contact = kRace + 55928;

    std::vector<uint8_t> key(REPLAY_KEYFRAME_BYTES, 0);
    // A fill that no kept or rewritten field should show afterwards: where 0xA5 turns up, the byte
    // came from the keyframe.
    std::memset(key.data() + 84, 0xA5, GUEST_CAR_SIZE); /* links and slot bytes too */
    struct Case {
        uint8_t tick;
        uint32_t mark;
        int contacts;
        uint32_t base;
    } cases[] = {{0, 0, 0, 50}, {20, 0, 0, 43}, {20, 1, 1, 43}, {20, 0, 1, 43}};
    // The order of the last two cases matters. The marked one must run while record 3 does not yet
    // hold the restored address; after the unmarked one it would find that address already there
    // and its EXPECT_NE would fail.
    for (const Case &c : cases) {
        key[2] = c.tick;
        plat_write_u32le(key.data() + 4340, c.mark);
        for (uint32_t k = 0; k < 8; k++) {
            // The keyframe has eight 68-byte contact records from byte 4348, and guest memory has
            // them from 8 bytes into the contact block. The word at +44 is an index here, k + 2,
            // which the restore turns into an address.
            uint8_t *record = key.data() + 4348 + 68 * k;
            std::memset(record, c.contacts ? 0x11 : 0, 68);
            if (c.contacts)
                plat_write_u32le(record + 44, k + 2);
        }
        guest_set(kRace, RACE_CLOCK, 100u);
        std::vector<uint8_t> head(16), kept(16);
        guest_copy_out(kept.data(), contact + 8 + 68 * 3, 16);
        RaceFpuScope fpu;
        fpu.enter();
        replay_restore_car_state(kRace, 0, key.data());
        fpu.restore();
        // The base is (clock - tick + 50) / 3 in whole numbers: 150 / 3 = 50 for tick 0 and 130 /
        // 3 = 43 for tick 20.
        EXPECT_EQ(guest_read_u32(kCar0 + 1816), c.base) << "tick " << (int)c.tick;
        std::vector<uint8_t> now(20);
        guest_copy_out(now.data(), kCar0, 20);
        EXPECT_EQ(now, links);
        EXPECT_EQ(guest_read_u8(kCar0 + 1348), slot[0]);
        EXPECT_EQ(guest_read_u8(kCar0 + 1349), slot[1]);
        EXPECT_EQ(guest_read_u32(kCar0 + 248), kRace);
        EXPECT_EQ(guest_read_u32(kCar0 + 252), kCar0);
        EXPECT_EQ(guest_read_u32(kCar0 + 256), kRace + 55888);
        // Cleared by the restore, not copied, since the keyframe has 0xA5 in these bytes.
        EXPECT_EQ(guest_read_u32(kCar0 + 1792), 0u);
        EXPECT_EQ(guest_read_u8(kCar0 + 1000), 0xA5) << "the recorded state";
        uint32_t b = guest_read_u32(contact + 1160);
        // Follows guest pointers from the contact block to the start of the table that the contact
        // indices refer to.
        b = guest_read_u32(guest_read_u32(guest_read_u32(b + 4) + 220) + 132);
        if (c.contacts && c.mark == 0) {
            guest_copy_out(head.data(), contact + 8 + 68 * 3, 16);
            EXPECT_EQ(head, kept) << "a contact's first 16 bytes stay";
            EXPECT_EQ(guest_read_u8(contact + 8 + 68 * 3 + 16), 0x11);
            // Record 3 was given index 3 + 2 = 5, and table entries are 16 bytes apart.
            EXPECT_EQ(guest_read_u32(contact + 8 + 68 * 3 + 44), b + 16 * 5);
        } else if (c.contacts) {
            EXPECT_NE(guest_read_u32(contact + 8 + 68 * 3 + 44), b + 16 * 5) << "a nonzero mark: no contacts";
        }
    }
    // A null keyframe and a car number outside the race just have to return; no result is checked.
    replay_restore_car_state(kRace, 0, nullptr);
    replay_restore_car_state(kRace, 9, key.data());
}

TEST(RaceKeyframe, APlaybacksKeyframeGoesBackInEitherBuildAndItsFirstStartsTheClock)
{
    for (int32_t native_float : {0, 1}) {
        TimeTrial t(native_float);
        ASSERT_NE(t.s, nullptr) << t.msg;
        for (int i = 0; i < 5; i++)
            ASSERT_EQ(race_session_step(t.s), 1);
        std::vector<uint8_t> key(REPLAY_KEYFRAME_BYTES, 0), taken(GUEST_CAR_SIZE);
        guest_copy_out(key.data() + 84, kCar0, GUEST_CAR_SIZE);
        key[2] = 20;
        // Twenty more steps move the session on from the state just copied, so that the comparison
        // below tests a real restore.
        for (int i = 0; i < 20; i++)
            ASSERT_EQ(race_session_step(t.s), 1);
        guest_write_u32(kContext + 0xBC, 7);
        // With the last argument 1 the clock becomes 100, and the car's base follows from that new
        // clock: (100 - 20 + 50) / 3 = 43. The clock therefore has to be set before the base is
        // worked out.
        EXPECT_EQ(race_session_restore_keyframe(t.s, 0, key.data(), 1), 1);
        EXPECT_EQ(guest_get(kRace, RACE_CLOCK), 100u) << "the first keyframe starts the clock";
        EXPECT_EQ(guest_read_u32(kContext + 0xBC), 0u) << "and ends the count-down";
        EXPECT_EQ(guest_read_u32(kCar0 + 1816), 43u);
        EXPECT_EQ(guest_read_f32(kCar0 + 1364), 0.0f);
        guest_copy_out(taken.data(), kCar0, GUEST_CAR_SIZE);
        /* the recorded car but for what the restore sets */
        for (uint32_t at : {1364u, 1792u, 1796u, 1816u}) {
            // Blanked on both sides, because the restore sets these four words itself and the rest
            // must match the recorded car byte for byte.
            std::memset(taken.data() + at, 0, 4);
            std::memset(key.data() + 84 + at, 0, 4);
        }
        EXPECT_EQ(std::memcmp(taken.data(), key.data() + 84, GUEST_CAR_SIZE), 0) << native_float;
        EXPECT_EQ(race_session_step(t.s), 1);

        guest_set(kRace, RACE_CLOCK, 777u);
        // Car 0's recorded state goes onto car 1 here, and the base uses the clock as it stands:
        // 807 / 3 = 269.
        EXPECT_EQ(race_session_restore_keyframe(t.s, 1, key.data(), 0), 1);
        EXPECT_EQ(guest_get(kRace, RACE_CLOCK), 777u) << "a later keyframe keeps the clock";
        EXPECT_EQ(guest_read_u32(kCar1 + 1816), (777u - 20u + 50u) / 3u);
        // With two cars, 2 is the first number past the end. The last argument is 1, so a refusal
        // that came after the clock was set would leave 100 instead of 777.
        for (int32_t car : {-1, 2})
            EXPECT_EQ(race_session_restore_keyframe(t.s, car, key.data(), 1), 0) << car;
        EXPECT_EQ(race_session_restore_keyframe(t.s, 0, nullptr, 1), 0);
        EXPECT_EQ(guest_get(kRace, RACE_CLOCK), 777u) << "a refused restore changes nothing";
    }
    EXPECT_EQ(race_session_restore_keyframe(nullptr, 0, std::vector<uint8_t>(REPLAY_KEYFRAME_BYTES).data(), 1), 0);
}

namespace {

/* A time trial that takes a saved best lap at its first lap start and
 * runs 40 frames: the image's hash after every fourth (hashing the
 * 32 MiB is what the case spends its time on). */
std::vector<uint64_t> race_with_ghost(const std::vector<uint8_t> &state, uint32_t tick, float fraction,
                                      uint32_t best_ms, const uint8_t *steps, int32_t count)
{
    TimeTrial t;
    EXPECT_NE(t.s, nullptr) << t.msg;
    // ASSERT macros cannot be used in a function that returns a value, so the failure is recorded
    // above and the function leaves before t.s is used.
    if (!t.s)
        return {};
    EXPECT_EQ(race_session_set_ghost(t.s, state.data(), (int32_t)tick, fraction, (int32_t)best_ms, steps, count), 1);
    race_session_step(t.s);
    t.lap(0, 0, 10, 0.25f);
    std::vector<uint64_t> hashes;
    for (int i = 0; i < 40; i++) {
        race_session_step(t.s);
        // Hashes after frames 3, 7 and so on up to 39, ten in all.
        if (i % 4 == 3)
            hashes.push_back(guest_image_hash());
    }
    // The ghost began at step 0 of the given steps, so the caller has to pass more than 40 for it
    // not to run out; the test passes 60.
    EXPECT_EQ(t.s->ghost.ghost_index, 40u) << "one step a frame";
    return hashes;
}

} // namespace

TEST(RaceGhost, AGhostFromAFileRacesAsTheSameGhostFromMemory)
{
    std::vector<uint8_t> state(GUEST_CAR_SIZE), steps(60 * 32);
    {
        // Has a scope of its own so that this session is closed before race_with_ghost opens the
        // next: the guest memory calls take no session, so two sessions would share one image.
        TimeTrial t;
        ASSERT_NE(t.s, nullptr) << t.msg;
        for (int i = 0; i < 5; i++)
            race_session_step(t.s);
        guest_copy_out(state.data(), kCar0, state.size());
    }
    // Byte 1 is 1, as in player_input, and byte 8 holds the step's number from 0 to 59, so steps
    // read back in the wrong order would differ.
    for (size_t i = 0; i < steps.size(); i++)
        steps[i] = (uint8_t)(i % 32 == 1 ? 1 : i % 32 == 8 ? i / 32 : 0);
    std::vector<uint64_t> from_memory = race_with_ghost(state, 20, 0.5f, 61000, steps.data(), 60);

    ReplayRecord record = {};
    record.kind = 1;
    snprintf(record.course, sizeof record.course, "oval");
    snprintf(record.car, sizeof record.car, "testcar");
    // The record borrows steps and state from the vectors, which keep ownership, so
    // replay_record_free is not called on it.
    record.commands = steps.data();
    record.command_count = 60;
    record.ghost_state = state.data();
    record.ghost_tick_offset = 20;
    record.ghost_fraction = std::bit_cast<uint32_t>(0.5f);
    record.time_ms = 61000;
    uint8_t *bytes = nullptr;
    size_t size = 0;
    ASSERT_EQ(replay_serialize(&record, &bytes, &size), 1);
    ReplayRecord back;
    ASSERT_EQ(replay_parse(bytes, size, &back), 1);
    // Freed before back is used, which requires the parsed record to hold its own copies of the
    // steps and the state.
    free(bytes);
    std::vector<uint8_t> read_state(back.ghost_state, back.ghost_state + GUEST_CAR_SIZE);
    std::vector<uint64_t> from_file = race_with_ghost(read_state, back.ghost_tick_offset,
                                                      std::bit_cast<float>(back.ghost_fraction), back.time_ms,
                                                      back.commands, (int32_t)back.command_count);
    // Has to wait until the race is over, because back.commands was passed to it without a copy.
    replay_record_free(&back);
    // Two failed runs would both give empty lists and compare equal, so the count is checked
    // first.
    ASSERT_EQ(from_file.size(), 10u);
    EXPECT_EQ(from_file, from_memory);
}
