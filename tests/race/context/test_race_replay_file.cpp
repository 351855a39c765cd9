/*
 * Replay files of the race flow: the oval raced on the test drive's
 * controls, written to the replays folder, read back and played on a new
 * race context: the guest image matches the live race's at every step. A
 * version-1 record plays on the native-float build, the same each time.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/game.h"
#include "race/lifted/race_replay.h"
#include "sim/core/guest_runtime.h"
#include "tests/race/context/race_context_test.h"

namespace {

/* Hashing the 32 MiB image is what a step costs here, so every step of
 * the first second is compared, then one a second. */
constexpr int kSteps = 600;

std::vector<uint64_t> hashes_of(RaceContext *c)
{
    std::vector<uint64_t> hashes;
    for (int step = 1; step <= kSteps; step++) {
        race_step(c, 1.0 / 60.0);
        if ((int)race_step_count(c) != step)
            break;
        if (step <= 60 || step % 60 == 0)
            hashes.push_back(guest_image_hash());
    }
    return hashes;
}

std::vector<uint64_t> play(const std::string &path, const char *name)
{
    RaceContextPtr c(path);
    char msg[256];
    EXPECT_EQ(race_play_replay_file(c.c, name, msg, sizeof msg), 1) << msg;
    EXPECT_EQ(race_load_scene(c.c), 1);
    EXPECT_EQ(race_is_replay(c.c), 1);
    return hashes_of(c.c);
}

} // namespace

TEST(RaceReplayFile, TheFileReplaysTheLiveRaceStepForStep)
{
    FixtureTempDir saves;
    save_open_folder(saves.file("saves").c_str());
    EnvSwitch drive("KIVO_RACE_TEST_DRIVE", "1");
    RaceFlowDisc disc;
    std::vector<uint64_t> live;
    char name[64] = "";
    {
        RaceContextPtr c(disc.path);
        std::string msg;
        ASSERT_EQ(start_arcade(c.c, 1, &msg), 1) << msg;
        ASSERT_EQ(race_load_scene(c.c), 1);
        live = hashes_of(c.c);
        ASSERT_EQ(live.size(), 69u);
        uint64_t steps = 0;
        char why[256];
        ASSERT_EQ(race_save_replay_file(c.c, name, sizeof name, &steps, why, sizeof why), 1) << why;
        EXPECT_EQ(steps, (uint64_t)kSteps);
    }
    ReplayRecord record;
    ASSERT_EQ(replay_load_file(name, &record), 1);
    EXPECT_STREQ(record.course, RACE_TEST_COURSE);
    EXPECT_EQ(record.opponent_count, 1u);
    EXPECT_EQ(record.legacy_build, 0u);

    std::vector<uint64_t> played = play(disc.path, name);
    ASSERT_EQ(played.size(), live.size());
    for (size_t i = 0; i < live.size(); i++)
        ASSERT_EQ(played[i], live[i]) << "hash " << i;

    /* the same steps as a version-1 record: the native-float build, twice alike */
    record.legacy_build = 1;
    ASSERT_EQ(replay_save_file_as(&record, "legacy.ovx8"), 1);
    replay_record_free(&record);
    std::vector<uint64_t> a = play(disc.path, "legacy.ovx8"), b = play(disc.path, "legacy.ovx8");
    EXPECT_EQ(a.size(), 69u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, live) << "another build of the lifted race";

    char msg[256];
    RaceContextPtr c(disc.path);
    EXPECT_EQ(race_play_replay_file(c.c, "missing.ovx8", msg, sizeof msg), 0);
    EXPECT_NE(std::string(msg).find("not a readable replay"), std::string::npos) << msg;
    save_open_folder(nullptr);
}
