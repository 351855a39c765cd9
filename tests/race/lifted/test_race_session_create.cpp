/*
 * A session's creation: the requests it refuses with their messages, the
 * race's set-up in the game's records, the guest runtime it makes current
 * and gives back, and the first routine it meets that was not carried
 * over.
 */
#include <cfenv>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "race/lifted/race_session_state.h"
#include "sim/car/car_params_layout.h"
#include "sim/core/race_core.h"
#include "tests/race/lifted/race_session_test.h"

namespace {

// Creates race sessions from requests and reads the result back from guest memory at fixed
// addresses. A refused request must leave a message, no session and no current guest runtime; an
// accepted one makes its memory current until it is destroyed, and the guest reads in between
// depend on that. Later tests step a session to follow a timer and to see how a call to a routine
// that was not carried over fails it. RaceHooks is declared first in each test, so it outlives the
// sessions made there.
const uint32_t kEntries[6] = {0x1BD7710u, 0x1BDACF0u, 0x1CD9190u, 0x1CDC770u, 0x1CDFD50u, 0x1CE3330u};
// The three records form a ring that the set-up has to close: the context points to the mode at
// 0x84, the mode to the race at 0x70, and the race to the context at 0.
constexpr uint32_t kContext = 0x1C3F620u, kRace = 0x1CF8ED0u, kMode = 0x1CE6910u;

TEST(RaceSessionCreate, RefusesRequestsOutsideTheirBounds)
{
    RaceHooks hooks;
    RaceDisc disc;
    std::string path = disc.write();
    struct Case {
        // Each edit spoils a two-car request. The lambdas capture nothing, which is what lets them
        // convert to a plain function pointer.
        const char *name;
        void (*edit)(RaceRequest &);
        const char *message;
    };
    // The field size counts the official cars too: 100 with 5 official cars is within 1..100 but
    // needs 95 phantoms, one more than there are slots. Without a field size of its own, the
    // prepared field is as large as the official count.
    const Case cases[] = {
        {"no cars", [](RaceRequest &r) { r.official_count = 0; }, "a race has 1 to 6 official cars"},
        {"-1 cars", [](RaceRequest &r) { r.official_count = -1; }, "a race has 1 to 6 official cars"},
        {"7 cars", [](RaceRequest &r) { r.official_count = 7; }, "a race has 1 to 6 official cars"},
        {"three-car split battle", [](RaceRequest &r) { r.official_count = 3, r.split_battle = 1; },
         "a race has 1 to 6 official cars"},
        {"split battle time trial", [](RaceRequest &r) { r.official_count = 2, r.split_battle = 1, r.time_trial = 1; },
         "a race has 1 to 6 official cars"},
        {"field 101 of one car", [](RaceRequest &r) { r.official_count = 1, r.field_size = 101; },
         "race.field_size=101 refused: allowed 1..100 (the prepared field has 1)"},
        {"field below the official cars", [](RaceRequest &r) { r.official_count = 3, r.field_size = 2; },
         "race.field_size=2 refused: allowed 3..100 (the prepared field has 3)"},
        {"field -1", [](RaceRequest &r) { r.official_count = 2, r.field_size = -1; },
         "race.field_size=-1 refused: allowed 2..100 (the prepared field has 2)"},
        {"phantoms", [](RaceRequest &r) { r.official_count = 5, r.field_size = 100; },
         "race.field_size=100 refused: 95 phantoms, this build has 94 slots"},
        {"an unknown car", [](RaceRequest &r) { r.car_code[1] = 0x4242; }, "no car 0x4242"},
        {"an unknown course", [](RaceRequest &r) { std::snprintf(r.course, sizeof r.course, "nowhere"); },
         "cannot read course nowhere"},
    };
    for (const Case &c : cases) {
        // A fresh request for each case keeps the edits from adding up.
        RaceRequest r = disc.request(2);
        c.edit(r);
        // An unknown car or course is only found out once the disc is read, so these refusals too
        // must put back the rounding mode and the runtime.
        int round = fegetround();
        RaceSessionPtr s(path, r);
        EXPECT_EQ(s.s, nullptr) << c.name;
        EXPECT_STREQ(s.msg, c.message) << c.name;
        EXPECT_EQ(fegetround(), round) << c.name << ": the rounding mode given back";
        EXPECT_EQ(guest_runtime()->base, nullptr) << c.name;
    }
    char msg[64] = "old";
    // A null request is refused like one without cars, and the message replaces the old text.
    EXPECT_EQ(race_session_create(path.c_str(), nullptr, msg, sizeof msg), nullptr);
    EXPECT_STREQ(msg, "a race has 1 to 6 official cars");
    RaceDisc no_core;
    no_core.core.clear();
    RaceSessionPtr s(no_core.write(), no_core.request(1));
    EXPECT_STREQ(s.msg, "no CORE.VX8 on the disc");
    RaceRequest one = disc.request(1);
    // A null path gives the same message as a disc without the game image.
    EXPECT_EQ(race_session_create(nullptr, &one, msg, sizeof msg), nullptr);
    EXPECT_STREQ(msg, "no CORE.VX8 on the disc");
    race_session_destroy(nullptr);
}

TEST(RaceSessionCreate, WritesTheFieldIntoTheGamesRecords)
{
    RaceHooks hooks;
    RaceDisc disc;
    RaceRequest r = disc.request(3);
    r.laps = 0;
    RaceSessionPtr s(disc.write(), r);
    ASSERT_NE(s.s, nullptr) << s.msg;
    EXPECT_EQ(s.msg[0], 0);
    GuestRuntime *rt = guest_runtime();
    EXPECT_EQ(rt->base, s.s->guest);
    EXPECT_EQ(rt->spec_ops, &s.s->ops);
    EXPECT_EQ(rt->native_race, 1);
    EXPECT_EQ(rt->work_area, 0x1EE0000u);
    EXPECT_EQ(rt->unlifted_call, race_session_unlifted_call);

    EXPECT_EQ(guest_read_u32(0x874D50), 0xBA8350BDu) << "the harness's seed of the cars' generator";
    EXPECT_EQ(guest_read_u32(0x6244E8), 1u);
    EXPECT_EQ(guest_read_u32(0xA46A94), 0x687FF0u);
    EXPECT_EQ(guest_read_i32(kContext + 0), 2) << "laps below 1 run 2";
    EXPECT_EQ(guest_read_u32(kContext + 0x60), 0xA47CB0u);
    EXPECT_EQ(guest_read_u32(kContext + 0x70), 0xBCD010u);
    // The course's id is held twice: in the context, and at 0xA0 in the record the context points
    // to at 0x70.
    EXPECT_EQ(guest_read_u32(kContext + 0x78), RACE_TEST_COURSE_ID) << "from COURSE.idi";
    EXPECT_EQ(guest_read_u32(0xBCD0B0), RACE_TEST_COURSE_ID);
    EXPECT_EQ(guest_read_u32(kContext + 0x84), kMode);
    EXPECT_EQ(guest_read_u32(kMode + 0x64), 0x67BAD8u);
    EXPECT_EQ(guest_read_u32(kMode + 0x70), kRace);
    EXPECT_EQ(guest_read_u32(kRace + 0), kContext);
    EXPECT_EQ(guest_read_u32(kRace + 65856), 0x679CE8u);
    EXPECT_EQ(guest_read_u32(kRace + 63648), 3u);
    EXPECT_EQ(guest_read_u8(kRace + 63545), 0xFF);
    EXPECT_EQ(guest_read_u32(kRace + 63588), 80u);
    EXPECT_EQ(guest_read_u32(0xA47CB0), 3u);
    EXPECT_EQ(guest_read_u32(0xA47CB8), 0xA47CD4u);
    for (int i = 0; i < 3; i++) {
        // Entries lie 0x35E0 bytes apart but in two blocks, the first two and the other four, so
        // an address cannot be had from one base and a stride.
        EXPECT_EQ(guest_read_u32(0xA47CD4 + 4 * i), kEntries[i]);
        EXPECT_EQ(guest_read_u32(kEntries[i] + 13372), i == 0 ? 0x1CF8CDCu : 0x622B60u) << "car " << i;
        // Car 0 is set apart by its own values. The others share one word at 13372 and are
        // numbered from zero: car 1 has 0, car 2 has 1.
        EXPECT_EQ(guest_read_u32(kEntries[i] + 13380), i == 0 ? 2u : (uint32_t)(i - 1)) << "car " << i;
        EXPECT_EQ(guest_read_u32(kEntries[i] + 13436), 1u) << "car " << i;
        EXPECT_EQ(guest_read_u32(kEntries[i] + 32), disc.car) << "car " << i << ": its setup";
        EXPECT_EQ(guest_read_u32(kEntries[i] + 36), 0u) << "car " << i;
    }
    for (int k = 0; k < 4; k++)
        EXPECT_EQ(guest_read_u32(kMode + 0xCC0 + 4 * k), 1u) << "spectator word " << k;
    EXPECT_EQ(guest_read_u32(kMode + 0xE408), 1u);
    EXPECT_EQ(race_session_official_count(s.s), 3);
    EXPECT_EQ(race_session_field_size(s.s), 3);
    EXPECT_EQ(race_session_phantom_count(s.s), 0);
    EXPECT_EQ(race_session_guest_race(s.s), kRace);
    // Cars are 4256 bytes apart, so car 2 is 34776 bytes into the race record. An index past the
    // last car gives 0, not an address.
    EXPECT_EQ(race_session_car_address(s.s, 2), kRace + 26264 + 2 * 4256);
    EXPECT_EQ(race_session_car_address(s.s, 3), 0u);

    // The session is destroyed by hand so that the runtime can be looked at afterwards; clearing
    // s.s keeps the holder from being left with a dead pointer.
    race_session_destroy(s.s);
    s.s = nullptr;
    EXPECT_EQ(rt->base, nullptr);
    EXPECT_EQ(rt->spec_ops, nullptr);
}

TEST(RaceSessionCreate, DrivingOptionsModesAndCourseId)
{
    RaceHooks hooks;
    RaceDisc disc;
    std::string path = disc.write();
    // The words are in the order they are read back, not the order of the options: manual gearbox
    // alone with TCS, {0, 1, 1}, becomes {1, 0, 1}.
    const struct {
        int asm_, tcs, manual;
        uint32_t words[3]; /* manual, ASM, TCS */
    } aids[] = {
        {1, 0, 0, {0, 0, 0}}, {0, 1, 1, {1, 0, 1}}, {1, 1, 0, {0, 1, 1}}, {0, 0, 0, {0, 0, 0}},
    };
    for (const auto &a : aids) {
        RaceRequest r = disc.request(1);
        r.assist_asm = a.asm_, r.assist_tcs = a.tcs, r.manual = a.manual;
        RaceSessionPtr s(path, r);
        ASSERT_NE(s.s, nullptr) << s.msg;
        EXPECT_EQ(guest_read_u32(kEntries[0] + 13384), a.words[0]) << a.asm_ << a.tcs;
        EXPECT_EQ(guest_read_u32(kEntries[0] + 13392), a.words[1]) << a.asm_ << a.tcs;
        EXPECT_EQ(guest_read_u32(kEntries[0] + 13396), a.words[2]) << a.asm_ << a.tcs;
    }
    {
        // Each block ends its session before the next one is made, as the reads go through the one
        // current runtime.
        RaceRequest r = disc.request(1);
        r.mode_code = 11;
        r.laps = 5;
        RaceSessionPtr s(path, r);
        ASSERT_NE(s.s, nullptr) << s.msg;
        EXPECT_EQ(guest_read_i32(kMode + 0xD68), 11);
        EXPECT_EQ(guest_read_i32(kContext), 5);
    }
    {
        RaceDisc unknown;
        // The index names only another course. That does not refuse the session, unlike a course
        // whose data cannot be read: the id falls back to 10.
        unknown.courses = {{"elsewhere", 3}};
        RaceSessionPtr s(unknown.write(), unknown.request(1));
        ASSERT_NE(s.s, nullptr) << s.msg;
        EXPECT_EQ(guest_read_u32(0xBCD0B0), 10u) << "a course the index does not know";
    }
}

TEST(RaceSessionCreate, TimeTrialOfOneCarRacesItsCopy)
{
    RaceHooks hooks;
    RaceDisc disc;
    RaceRequest r = disc.request(1);
    r.time_trial = 1;
    r.assist_tcs = 1;
    RaceSessionPtr s(disc.write(), r);
    ASSERT_NE(s.s, nullptr) << s.msg;
    // The second car is added to the session's own view of the request, so the count the caller
    // passed in stays 1.
    EXPECT_EQ(r.official_count, 1) << "the caller's request is kept";
    EXPECT_EQ(race_session_official_count(s.s), 2);
    EXPECT_EQ(guest_read_u32(kEntries[1] + 13372), 0x1E31000u);
    EXPECT_EQ(guest_read_u32(kEntries[1] + 13380), 0u);
    EXPECT_EQ(guest_read_u32(kEntries[1] + 32), disc.car);
    EXPECT_EQ(guest_read_u32(kEntries[1] + 13396), 1u) << "car 0's aids";
    EXPECT_EQ(guest_read_u32(kRace + 65856), 0x685890u);
    EXPECT_EQ(guest_read_u32(kMode + 0x64), 0x680140u);
    EXPECT_EQ(guest_read_i32(kMode + 0xD68), 2);
    EXPECT_EQ(guest_read_u32(kRace + 63588), 0u);
    // This is 0xD0 into the record at 0x1E31000, the one car 1's entry points to in place of the
    // ordinary opponents' shared one.
    EXPECT_EQ(guest_read_u32(0x1E310D0), 0x686618u);
}

TEST(RaceSessionCreate, EventGridRules)
{
    RaceHooks hooks;
    RaceDisc disc;
    /* an opponent's tuned entry over the test car's default parts */
    std::vector<uint8_t> entry(24, 0);
    // The entry is three 8-byte codes in a row: the car at 0, its parts at 8, and no code at 16.
    uint64_t car = disc.car, parts = fixture_spec_code(SPEC_DEFAULT_PARTS, 1), none = SPEC_CODE_NONE;
    std::memcpy(entry.data(), &car, 8);
    std::memcpy(entry.data() + 8, &parts, 8);
    std::memcpy(entry.data() + 16, &none, 8);
    // The row has to be added before the disc is written, or the image would not hold it.
    SpecCode tuned = disc.rows.add(SPEC_ENEMY_CARS, 9, entry);
    std::string path = disc.write();
    std::vector<uint8_t> row(RACE_ROW_SIZE, 0);
    row[0x3E] = 2; /* entries */
    row[0x43] = 4; /* laps */

    RaceRequest r = disc.request(2);
    r.race_row = row.data();
    // A tuned entry with no random state to draw from is refused; the next block takes the entry
    // away and supplies the state.
    r.tuned_entry[1] = tuned;
    {
        RaceSessionPtr s(path, r);
        EXPECT_EQ(s.s, nullptr);
        EXPECT_STREQ(s.msg, "prepared event grid requires its RNG state");
    }
    uint32_t state = 0x12345678u;
    r.rng_state = &state;
    r.tuned_entry[1] = 0;
    {
        RaceSessionPtr s(path, r);
        ASSERT_NE(s.s, nullptr) << s.msg;
        EXPECT_EQ(guest_read_i32(kContext), 4) << "the row's laps";
        EXPECT_EQ(guest_read_i32(kMode + 0xD68), 13);
        EXPECT_EQ(guest_read_u32(kMode + 0x64), 0x684678u);
        EXPECT_EQ(guest_read_u8(0xBCD010 + 0x3E), 2) << "the raw row";
        EXPECT_EQ(guest_read_u8(0x1D086E8 + 0x40), 1) << "its conversion";
        EXPECT_EQ(state, 0x12345678u) << "every car's paint was fixed: no draw";
        EXPECT_EQ(guest_read_u8(kEntries[1] + 56), 0);
    }
    // The random state is gone again, yet the message is about the entry count: a licence's cars
    // are judged without it.
    r.exam_kind = 1;
    r.official_count = 1;
    r.rng_state = nullptr;
    RaceSessionPtr s(path, r);
    EXPECT_EQ(s.s, nullptr);
    EXPECT_STREQ(s.msg, "invalid licence entry count");
}

TEST(RaceSessionStep, TheContextsMusicTimerPostsItsEventOnce)
{
    RaceHooks hooks;
    RaceDisc disc;
    RaceSessionPtr s(disc.write(), disc.request(1));
    ASSERT_NE(s.s, nullptr) << s.msg;
    uint32_t events = kContext + 0xF4;
    // One and a half steps of a sixtieth: the first step leaves half a step, the second runs out
    // and posts. The half keeps the result clear of rounding.
    guest_write_f32(kContext + 0xD4, 1.5f / 60.0f);
    int posted[4];
    for (int i = 0; i < 4; i++) {
        race_session_step(s.s);
        // The event is asked for after every step, so a second post would show up in the step that
        // made it.
        posted[i] = sim_race_take_event(events, 1, nullptr, 1);
    }
    EXPECT_EQ(posted[0], 0);
    EXPECT_EQ(posted[1], 1) << "in the step in which it runs out";
    EXPECT_EQ(posted[2], 0);
    EXPECT_EQ(posted[3], 0);
    EXPECT_EQ(guest_read_f32(kContext + 0xD4), 0.0f);
}

TEST(RaceSessionCreate, AnUnliftedRoutineIsReportedOnceAndFailsTheSteps)
{
    RaceHooks hooks;
    RaceDisc disc;
    RaceSessionPtr s(disc.write(), disc.request(1));
    ASSERT_NE(s.s, nullptr) << s.msg;
    EXPECT_EQ(race_session_step(s.s), 1);
    // The 7 is a marker: it has to be replaced by the answer. The word set next is 5, not the 1 it
    // has after creation, so the answer is seen to be read from the mode record.
    guest_runtime()->result = 7;
    guest_write_u32(kMode + 0xE408, 5);
    guest_call_unlifted(0x38B980, kMode, 0, 0, 0);
    EXPECT_EQ(guest_runtime()->result, 5u) << "the ordinary-race word";
    // This routine is answered with 0, and neither of the two known ones counts as a failure: the
    // next step still returns 1.
    guest_call_unlifted(0x35AF10, 0, 0, 0, 0);
    EXPECT_EQ(guest_runtime()->result, 0u);
    EXPECT_EQ(race_session_step(s.s), 1);

    testing::internal::CaptureStderr();
    guest_call_unlifted(0x123456, 0, 0, 0, 0);
    // Only the first unknown address is printed; the second stays silent.
    guest_call_unlifted(0x654321, 0, 0, 0, 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "race: original function 0x00123456 called\n");
    EXPECT_EQ(race_session_step(s.s), 0);
    // The failure is lasting: with no further call made, the steps keep returning 0.
    EXPECT_EQ(race_session_step(s.s), 0);
    // Two good steps and two failed ones make 4, so a failed session still advances its frame
    // count.
    EXPECT_EQ(race_session_frame(s.s), 4u) << "the steps still ran";
    EXPECT_EQ(race_session_step(nullptr), 0);
}

} // namespace
