/*
 * The data logger's members as the main loop and the menus call them: the
 * summary prepared with the menus' analysis pointed at the race, the
 * menus' sliced analysis run to its end through the registered table,
 * the analysis at once, and a slot rebuilt from a replay file by name.
 */
#include <string>

#include <gtest/gtest.h>

#include "race/lifted/race_replay.h"
#include "tests/race/context/race_context_test.h"
#include "tests/race/race_registered.h"

TEST(RaceLoggerHooks, TheMainLoopAndTheMenusReachTheRacesLogger)
{
    FixtureTempDir saves;
    save_open_folder(saves.file("saves").c_str());
    EnvSwitch drive("KIVO_RACE_TEST_DRIVE", "1");
    RaceFlowDisc disc;
    RaceRegistered registered;
    RaceContext *c = app_race_context_create(disc.path.c_str());
    ASSERT_NE(c, nullptr);
    char message[256];
    EXPECT_EQ(app_race_logger_analyze(message, sizeof message), 0);
    EXPECT_STREQ(message, "no race to analyse");

    race_set_time_trial(c, 1);
    std::string msg;
    ASSERT_EQ(start_arcade(c, 0, &msg), 1) << msg;
    ASSERT_EQ(race_load_scene(c), 1);
    for (int i = 0; i < 600; i++)
        race_step(c, 1.0 / 60.0);
    RaceLoggerSources live;
    ASSERT_EQ(race_describe_logger_sources(c, &live), 1);
    uint32_t points = live.trace_a->sample_count;

    app_race_logger_prepare(41000);
    const MainMenuFrontState *front = app_front_state();
    EXPECT_EQ(front->logger_race_context, c);
    EXPECT_EQ(front->licence_run_ms, 41000);

    ASSERT_NE(menu_logger_begin(nullptr), 0);
    float progress = 0;
    int r = 0;
    for (int i = 0; i < 1000 && (r = menu_logger_step(nullptr, &progress)) == 0; i++) {
    }
    EXPECT_EQ(r, 1);
    EXPECT_FLOAT_EQ(progress, 1.0f);
    menu_logger_finish(nullptr, 1);
    RaceLoggerSources after;
    ASSERT_EQ(race_describe_logger_sources(c, &after), 1);
    EXPECT_EQ(after.trace_a->sample_count, points) << "the analysis rebuilt trace A";
    EXPECT_EQ(app_race_logger_analyze(message, sizeof message), 1) << message;

    /* the race itself saved and chosen for trace B by name */
    ReplayRecord captured;
    ASSERT_EQ(race_capture_replay(c, &captured, 0), 1);
    char name[64];
    ASSERT_EQ(replay_save_file(&captured, name, sizeof name), 1);
    EXPECT_EQ(app_race_logger_load_slot(1, "missing.ovx8", message, sizeof message), 0);
    EXPECT_NE(message[0], 0) << "the reader's reason";
    ASSERT_EQ(app_race_logger_load_slot(1, name, message, sizeof message), 1) << message;
    ASSERT_EQ(race_describe_logger_sources(c, &after), 1);
    ASSERT_NE(after.trace_b, nullptr);
    EXPECT_EQ(after.trace_b->sample_count, points);
    app_race_context_destroy(c);
    save_open_folder(nullptr);
}
