/*
 * Replays of the race just run: the oval raced on the test drive's
 * controls, then replayed from its recording while the live input goes
 * on; the guest image matches the live race's step for step. And the
 * refusals: no recording, no race.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/core/guest_layout.h"
#include "sim/core/guest_race_layout.h"
#include "sim/core/guest_runtime.h"
#include "tests/race/context/race_context_test.h"

namespace {

/* 3,600 steps of two cars in all, which is why the case takes a few
 * seconds under the sanitizers */
constexpr int kSteps[] = {1, 600, 1800};

std::vector<uint64_t> run_and_hash(RaceContext *c)
{
    std::vector<uint64_t> hashes;
    for (int step = 1, k = 0; k < 3; step++) {
        race_step(c, 1.0 / 60.0);
        if ((int)race_step_count(c) != step)
            break;
        if (step == kSteps[k]) {
            hashes.push_back(guest_image_hash());
            k++;
        }
    }
    return hashes;
}

TEST(RaceReplay, TheReplayRepeatsTheLiveRaceStepForStep)
{
    EnvSwitch drive("KIVO_RACE_TEST_DRIVE", "1");
    RaceFlowDisc disc;
    RaceContextPtr c(disc.path);
    std::string msg;
    ASSERT_EQ(start_arcade(c.c, 1, &msg), 1) << msg;
    ASSERT_EQ(race_load_scene(c.c), 1);
    std::vector<uint64_t> live = run_and_hash(c.c);
    ASSERT_EQ(live.size(), 3u);
    ASSERT_EQ(race_recorded_commands(c.c, nullptr, nullptr), 1800);
    EXPECT_EQ(race_is_replay(c.c), 0);

    char buffer[256];
    ASSERT_EQ(race_start_replay(c.c, buffer, sizeof buffer), 1) << buffer;
    ASSERT_EQ(race_load_scene(c.c), 1);
    EXPECT_EQ(race_is_replay(c.c), 1);
    EXPECT_EQ(run_and_hash(c.c), live);
    EXPECT_EQ(race_recorded_commands(c.c, nullptr, nullptr), 1800) << "a replay keeps its recording";
    /* out of commands: 3 s of further steps end it */
    for (int i = 0; i < 179; i++)
        race_step(c.c, 1.0 / 60.0);
    EXPECT_EQ(race_is_over(c.c), 0);
    race_step(c.c, 1.0 / 60.0);
    EXPECT_EQ(race_is_over(c.c), 1);

    /* a plain restart is a new race with a new recording */
    ASSERT_EQ(race_restart(c.c, buffer, sizeof buffer), 1) << buffer;
    EXPECT_EQ(race_is_replay(c.c), 0);
    EXPECT_EQ(race_recorded_commands(c.c, nullptr, nullptr), 0);
}

TEST(RaceReplay, NothingToReplayOrRestartIsRefused)
{
    RaceFlowDisc disc;
    RaceContextPtr c(disc.path);
    char msg[256];
    EXPECT_EQ(race_start_replay(c.c, msg, sizeof msg), 0);
    EXPECT_STREQ(msg, "no replay");
    EXPECT_EQ(race_restart(c.c, msg, sizeof msg), 0);
    EXPECT_STREQ(msg, "no race to restart");
    std::string started;
    ASSERT_EQ(start_arcade(c.c, 1, &started), 1) << started;
    EXPECT_EQ(race_start_replay(c.c, msg, sizeof msg), 0) << "nothing recorded yet";
    EXPECT_STREQ(msg, "no replay");
    EXPECT_EQ(race_replay_refused(c.c, msg, sizeof msg), 0) << "no phantoms in the field";
}

} // namespace

namespace {

/* The race music's end cue as the replay asks for it: the commands left
 * at each call, the mode, and the fade it starts at 60 left. */
struct EndCue {
    std::vector<int32_t> left;
    int32_t mode = -1;
};
EndCue cue;

/* The oval raced on for `steps` steps of 1/60 s. */
void live_race(RaceContext *c, int steps)
{
    std::string msg;
    ASSERT_EQ(start_arcade(c, 1, &msg), 1) << msg;
    ASSERT_EQ(race_load_scene(c), 1);
    for (int i = 0; i < steps; i++)
        race_step(c, 1.0 / 60.0);
}

/* Its replay, loaded. */
void replay(RaceContext *c)
{
    char buffer[256];
    ASSERT_EQ(race_start_replay(c, buffer, sizeof buffer), 1) << buffer;
    ASSERT_EQ(race_load_scene(c), 1);
}

} // namespace

TEST(RaceReplay, TheReplayAsksForTheMusicsEndCueAsItsCommandsRunOut)
{
    RaceFlowDisc disc;
    RaceContextPtr c(disc.path);
    cue = EndCue();
    RaceSoundHooks h = {};
    h.music_race_end_cue = [](void *, float *timer, float *level, int32_t left, int32_t mode, int32_t, int32_t) {
        cue.left.push_back(left);
        cue.mode = mode;
        if (left == 60) {
            *timer = 1.0f;
            *level = 0.5f;
        }
    };
    race_set_sound_hooks(&h);
    live_race(c.c, 100);
    EXPECT_TRUE(cue.left.empty()) << "a live race has no end cue";
    replay(c.c);
    uint32_t context = guest_get(race_session_guest_race(race_session_of(c.c)), RACE_CONTEXT);
    for (int i = 0; i < 40; i++)
        race_step(c.c, 1.0 / 60.0);
    ASSERT_EQ(cue.left.size(), 40u);
    EXPECT_EQ(cue.left.front(), 99) << "after the replay's first step";
    EXPECT_EQ(cue.left.back(), 60);
    EXPECT_EQ(cue.mode, 2);
    EXPECT_EQ(guest_read_f32(context + GUEST_CONTEXT_MUSIC_FADE), 1.0f) << "the cue's fade kept in the race";
    EXPECT_EQ(guest_read_f32(context + GUEST_CONTEXT_MUSIC_FADE + 4), 0.5f);
    race_set_sound_hooks(nullptr);
}

/* The replay's fast play runs two steps a 60 Hz frame; the same switch
 * does nothing in a live race. */
TEST(RaceReplay, FastPlayRunsTheReplayAtTwiceItsSpeed)
{
    RaceFlowDisc disc;
    RaceContextPtr c(disc.path);
    live_race(c.c, 0);
    testing::internal::CaptureStdout();
    race_replay_command(c.c, 3);
    for (int i = 0; i < 100; i++)
        race_step(c.c, 1.0 / 60.0);
    EXPECT_EQ(race_step_count(c.c), 100u) << "a live race sped up";
    race_replay_command(c.c, 3);
    replay(c.c);
    uint32_t start = race_step_count(c.c);
    race_step(c.c, 1.0 / 60.0);
    EXPECT_EQ(race_step_count(c.c) - start, 1u);
    race_replay_command(c.c, 3);
    for (int i = 0; i < 10; i++)
        race_step(c.c, 1.0 / 60.0);
    EXPECT_EQ(race_step_count(c.c) - start, 21u);
    race_replay_command(c.c, 3);
    race_step(c.c, 1.0 / 60.0);
    EXPECT_EQ(race_step_count(c.c) - start, 22u) << "back to normal speed";
    /* left on, fast play ends with its replay */
    race_replay_command(c.c, 3);
    replay(c.c);
    start = race_step_count(c.c);
    race_step(c.c, 1.0 / 60.0);
    EXPECT_EQ(race_step_count(c.c) - start, 1u) << "the next replay starts fast";
    testing::internal::GetCapturedStdout();
}

/* KIVO_REPLAY_BUTTONS presses the replay's buttons at their commands:
 * fast play (button 3) from the 30th command to the 60th. */
TEST(RaceReplay, TheScriptedButtonsArePressedAtTheirCommands)
{
    EnvSwitch buttons("KIVO_REPLAY_BUTTONS", "0.5:3,1:3");
    RaceFlowDisc disc;
    RaceContextPtr c(disc.path);
    live_race(c.c, 100);
    EXPECT_EQ(race_step_count(c.c), 100u) << "pressed in a live race";
    replay(c.c);
    uint32_t start = race_step_count(c.c);
    const struct {
        int frames;
        uint32_t steps;
    } timeline[] = {{30, 30}, {15, 60}, {10, 70}};
    for (const auto &k : timeline) {
        for (int i = 0; i < k.frames; i++)
            race_step(c.c, 1.0 / 60.0);
        EXPECT_EQ(race_step_count(c.c) - start, k.steps);
    }
}
