/*
 * A console replay's keyframes in the race flow: the oval raced on the
 * test drive's controls, then replayed from a recording whose first
 * steps were lost, with a keyframe of the live car at the step where the
 * lost part ends: the replay's car is put back where the live one was
 * and drives on with it. Keyframe tables that do not fit their console
 * data are refused with the context's recording left as it was.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "race/lifted/race_replay.h"
#include "sim/core/guest_race_layout.h"
#include "sim/core/guest_runtime.h"
#include "tests/race/context/race_context_test.h"

namespace {

/* the count-down ends near step 300; by 480 the live car has gone 17 m */
constexpr int kKeyStep = 480, kSteps = 540;
constexpr uint32_t kKeyAt = 100; /* the keyframe's place in the console data */

void steps(RaceContext *c, int n)
{
    for (int i = 0; i < n; i++)
        race_step(c, 1.0 / 60.0);
}

uint32_t car0(RaceContext *c) { return guest_race_car(race_session_guest_race(race_session_of(c)), 0); }

float distance(const float a[3], const float b[3])
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

} // namespace

TEST(RaceReplayKeyframes, AKeyframePutsTheReplaysCarWhereTheLiveOneWasAtItsStep)
{
    EnvSwitch drive("KIVO_RACE_TEST_DRIVE", "1");
    RaceFlowDisc disc;
    RaceContextPtr c(disc.path);
    std::string msg;
    ASSERT_EQ(start_arcade(c.c, 1, &msg), 1) << msg;
    ASSERT_EQ(race_load_scene(c.c), 1);
    steps(c.c, kKeyStep);
    std::vector<uint8_t> console(kKeyAt + REPLAY_KEYFRAME_BYTES, 0);
    guest_copy_out(console.data() + kKeyAt + 84, car0(c.c), GUEST_CAR_SIZE);
    float live_at_key[3], live_after[3];
    ASSERT_EQ(race_session_car_position(race_session_of(c.c), 0, live_at_key, nullptr), 1);
    steps(c.c, 1);
    ASSERT_EQ(race_session_car_position(race_session_of(c.c), 0, live_after, nullptr), 1);
    steps(c.c, kSteps - kKeyStep - 1);
    ReplayRecord live;
    ASSERT_EQ(race_capture_replay(c.c, &live, 0), 1);
    ASSERT_EQ(live.command_count, (uint64_t)kSteps);

    /* the steps before the keyframe lost: the car stands at the start */
    std::vector<uint8_t> commands(live.commands, live.commands + kSteps * REPLAY_COMMAND_BYTES);
    std::fill(commands.begin(), commands.begin() + kKeyStep * REPLAY_COMMAND_BYTES, 0);
    ReplayRecord r = live;
    r.commands = commands.data();
    r.console_data = console.data();
    r.console_size = console.size();
    r.keyframe_count[0] = 1;
    r.keyframe_frame[0][0] = kKeyStep;
    r.keyframe_offset[0][0] = kKeyAt;
    ASSERT_EQ(race_load_replay(c.c, &r), 1);
    console.assign(console.size(), 0xEE); /* the context took its copy */
    char buffer[256];
    ASSERT_EQ(race_start_replay(c.c, buffer, sizeof buffer), 1) << buffer;
    ASSERT_EQ(race_load_scene(c.c), 1);
    steps(c.c, kKeyStep);
    float played[3];
    ASSERT_EQ(race_session_car_position(race_session_of(c.c), 0, played, nullptr), 1);
    EXPECT_GT(distance(played, live_at_key), 5.0f) << "without its first steps the car stayed at the start";

    steps(c.c, 1);
    uint32_t race = race_session_guest_race(race_session_of(c.c));
    EXPECT_EQ(guest_get(race, RACE_CLOCK), 150u) << "the keyframe's clock of 100, one step on";
    ASSERT_EQ(race_session_car_position(race_session_of(c.c), 0, played, nullptr), 1);
    EXPECT_LT(distance(played, live_after), 0.05f) << "one step on from the live car's state";

    /* a second playback restores it again; a plain restart forgets it */
    ASSERT_EQ(race_start_replay(c.c, buffer, sizeof buffer), 1) << buffer;
    ASSERT_EQ(race_load_scene(c.c), 1);
    steps(c.c, kKeyStep + 1);
    EXPECT_EQ(guest_get(race_session_guest_race(race_session_of(c.c)), RACE_CLOCK), 150u);
    ASSERT_EQ(race_restart(c.c, buffer, sizeof buffer), 1) << buffer;
    ASSERT_EQ(race_load_scene(c.c), 1);
    steps(c.c, kKeyStep + 1);
    EXPECT_NE(guest_get(race_session_guest_race(race_session_of(c.c)), RACE_CLOCK), 150u);
}

TEST(RaceReplayKeyframes, TablesOutsideTheirConsoleDataAreRefusedWithNothingChanged)
{
    RaceFlowDisc disc;
    RaceContextPtr c(disc.path);
    std::vector<uint8_t> kept(8 * REPLAY_COMMAND_BYTES, 3), steps_b(5 * REPLAY_COMMAND_BYTES, 9);
    std::vector<uint8_t> console(2 * REPLAY_KEYFRAME_BYTES + 10, 0);
    ReplayRecord base = {};
    snprintf(base.course, sizeof base.course, "%s", RACE_TEST_COURSE);
    snprintf(base.car, sizeof base.car, "%s", RACE_TEST_CAR);
    base.commands = kept.data();
    base.command_count = 8;
    ASSERT_EQ(race_load_replay(c.c, &base), 1);

    base.commands = steps_b.data();
    base.command_count = 5;
    base.console_data = console.data();
    base.console_size = console.size();
    base.keyframe_count[0] = base.keyframe_count[1] = 2;
    base.keyframe_frame[0][0] = base.keyframe_frame[1][0] = 10;
    base.keyframe_frame[0][1] = base.keyframe_frame[1][1] = 20;
    base.keyframe_offset[0][1] = base.keyframe_offset[1][1] = REPLAY_KEYFRAME_BYTES + 10;
    const struct {
        const char *why;
        void (*spoil)(ReplayRecord &r);
    } cases[] = {
        {"four keyframes of car 0", [](ReplayRecord &r) { r.keyframe_count[0] = 4; }},
        {"a count of 2^32 - 1 for car 1", [](ReplayRecord &r) { r.keyframe_count[1] = 0xFFFFFFFFu; }},
        {"no console data", [](ReplayRecord &r) { r.console_data = nullptr; }},
        {"a keyframe one byte past the data", [](ReplayRecord &r) { r.keyframe_offset[0][1]++; }},
        {"an offset near 2^32", [](ReplayRecord &r) { r.keyframe_offset[1][0] = 0xFFFFFFFFu - 100; }},
        {"the same step twice", [](ReplayRecord &r) { r.keyframe_frame[1][1] = 10; }},
        {"steps falling", [](ReplayRecord &r) { r.keyframe_frame[0][0] = 30; }},
        {"a console size of 0", [](ReplayRecord &r) { r.console_size = 0; }},
    };
    for (const auto &k : cases) {
        ReplayRecord r = base;
        k.spoil(r);
        EXPECT_EQ(race_load_replay(c.c, &r), 0) << k.why;
        const uint8_t *recorded = nullptr;
        ASSERT_EQ(race_recorded_commands(c.c, &recorded, nullptr), 8) << k.why;
        EXPECT_EQ(recorded[0], 3) << k.why;
    }
    EXPECT_EQ(race_load_replay(c.c, &base), 1) << "both cars' tables whole in the data";
    EXPECT_EQ(race_recorded_commands(c.c, nullptr, nullptr), 5);
}
