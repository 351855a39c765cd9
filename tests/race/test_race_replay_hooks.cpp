/*
 * The race's replay and ghost members as the main loop calls them: the
 * race just run handed to the menus as a record of its own (it outlives
 * the next race's recording), replays opened by name with their labels,
 * best-lap files taken as the ghost only for their own course and car,
 * the kept ghost handed out, and the battle replay key without a battle.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/game.h"
#include "menu/menu.h"
#include "platform/app/config/app_hooks.h"
#include "platform/video.h"
#include "race/lifted/race_replay.h"
#include "tests/race/context/race_context_test.h"
#include "tests/race/race_registered.h"

TEST(RaceReplayHooks, TheMainLoopsReplayAndGhostMembersReachTheRace)
{
    FixtureTempDir saves;
    save_open_folder(saves.file("saves").c_str());
    EnvSwitch drive("KIVO_RACE_TEST_DRIVE", "1");
    RaceFlowDisc disc;
    RaceRegistered registered;
    RaceContext *c = app_race_context_create(disc.path.c_str());
    ASSERT_NE(c, nullptr);
    AppReplayCapture capture;
    char message[256];
    EXPECT_EQ(app_race_capture_replay(&capture, message, sizeof message), 0);
    EXPECT_STREQ(message, "no replay");

    std::string msg;
    ASSERT_EQ(start_arcade(c, 1, &msg), 1) << msg;
    ASSERT_EQ(race_load_scene(c), 1);
    for (int i = 0; i < 120; i++)
        race_step(c, 1.0 / 60.0);
    ASSERT_EQ(app_race_capture_replay(&capture, message, sizeof message), 1) << message;
    const ReplayRecord *handed = (const ReplayRecord *)capture.record;
    ASSERT_NE(handed, nullptr);
    EXPECT_STREQ(capture.course, RACE_TEST_COURSE);
    ASSERT_EQ(handed->command_count, 120u);
    const uint8_t *live = nullptr;
    race_recorded_commands(c, &live, nullptr);
    std::vector<uint8_t> first(live, live + 120 * REPLAY_COMMAND_BYTES);
    EXPECT_NE(handed->commands, live) << "the menus keep a copy";

    /* a new race records over the context's buffer; the handed record
     * still holds the race it was given, and saves */
    ASSERT_EQ(race_restart(c, message, sizeof message), 1) << message;
    ASSERT_EQ(race_load_scene(c), 1);
    for (int i = 0; i < 130; i++)
        race_step(c, 1.0 / 60.0);
    EXPECT_EQ(std::vector<uint8_t>(handed->commands, handed->commands + first.size()), first);
    char name[64];
    ASSERT_EQ(replay_save_file(handed, name, sizeof name), 1);

    char course[64], car[64];
    EXPECT_EQ(app_race_open_replay(0, "missing.ovx8", course, car, sizeof course), 0);
    ASSERT_EQ(app_race_open_replay(0, name, course, car, sizeof course), 1);
    EXPECT_STREQ(course, RACE_TEST_COURSE);
    EXPECT_STREQ(car, RACE_TEST_CAR);
    EXPECT_EQ(race_recorded_commands(c, nullptr, nullptr), 120) << "the file's steps installed";
    ASSERT_EQ(app_race_start_replay(message, sizeof message), 1) << message;
    EXPECT_EQ(race_is_replay(c), 1);

    /* ghosts: none kept, then a best-lap file of this course and car */
    EXPECT_EQ(app_race_export_ghost(&capture), 0);
    std::vector<uint8_t> state(REPLAY_GHOST_STATE_BYTES, 7);
    ReplayRecord ghost = *handed;
    ghost.kind = 1;
    ghost.time_ms = 33333;
    ghost.ghost_state = state.data();
    ghost.thumbnail = nullptr;
    char mine[64], other[64];
    ASSERT_EQ(replay_save_file(&ghost, mine, sizeof mine), 1);
    snprintf(ghost.course, sizeof ghost.course, "%s", "another_course");
    ASSERT_EQ(replay_save_file(&ghost, other, sizeof other), 1);
    int32_t lap_ms = -1;
    size_t steps = 1;
    EXPECT_EQ(app_race_load_ghost(other, &lap_ms, &steps), 0);
    EXPECT_EQ(lap_ms, 0);
    ASSERT_EQ(app_race_load_ghost(mine, &lap_ms, &steps), 1);
    EXPECT_EQ(lap_ms, 33333);
    EXPECT_EQ(steps, 120u);
    ASSERT_EQ(app_race_export_ghost(&capture), 1);
    handed = (const ReplayRecord *)capture.record;
    EXPECT_EQ(handed->kind, 1u);
    EXPECT_EQ(handed->time_ms, 33333u);
    ASSERT_NE(handed->ghost_state, nullptr);
    EXPECT_EQ(handed->ghost_state[100], 7);

    EXPECT_EQ(app_race_save_battle_replay(name, sizeof name), 0) << "no split-screen battle";
    app_race_context_destroy(c);
    EXPECT_EQ(handed->command_count, 0u) << "released with the context";
    save_open_folder(nullptr);
}
