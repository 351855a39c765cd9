/*
 * The licence attempt's ghost on the oval prepared as a licence test: the
 * player's poses of a passing attempt are kept when the race ends, shown
 * see-through in slot 1 of the next attempt exactly where the player was
 * at each frame and hidden after its last; a failing or slower attempt
 * keeps the old one; the kept attempt goes out as a ghost record with
 * its poses and label and comes back only for the same test. The
 * time trial's best-lap ghost is see-through too and unseen until its
 * lap runs.
 */
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "race/lifted/race_replay.h"
#include "sim/core/guest_layout.h"
#include "sim/core/guest_race_layout.h"
#include "sim/core/guest_runtime.h"
#include "tests/race/context/race_context_test.h"

namespace {

struct Slots {
    std::vector<std::vector<float>> player;           /* position, basis, body each frame */
    std::map<int, std::vector<float>> ghost;          /* slot 1 by call, empty: hidden */
    std::vector<std::vector<float>> slot1;            /* slot 1's calls in order */
    std::vector<float> opacity;                       /* index 0's */
};
Slots slots;

std::vector<float> pose_of(const float *p, const float *b, const float *body)
{
    if (!p)
        return {};
    std::vector<float> v(p, p + 3);
    v.insert(v.end(), b, b + 9);
    v.insert(v.end(), body, body + 12);
    return v;
}

struct SlotHooks {
    SlotHooks()
    {
        slots = Slots{};
        RaceViewHooks h = {};
        h.view_create = [](void *, const char *) { return (RaceView *)&slots; };
        h.view_start_load = [](void *, RaceView *, const char *, const char *, int32_t) { return 1; };
        h.view_poll_loader = [](void *, RaceView *, int) { return 1; };
        h.view_set_player_pose = [](void *, RaceView *, const float *p, const float *b, const float *body) {
            slots.player.push_back(pose_of(p, b, body));
        };
        h.view_set_opponent_pose = [](void *, RaceView *, int32_t i, const float *p, const float *b,
                                      const float *body) {
            if (i == 0)
                slots.slot1.push_back(pose_of(p, b, body));
        };
        h.view_set_slot_opacity = [](void *, RaceView *, int32_t i, float opacity) {
            if (i == 0)
                slots.opacity.push_back(opacity);
        };
        race_set_view_hooks(&h);
    }
    ~SlotHooks() { race_set_view_hooks(nullptr); }
};

struct LicenceTest {
    RaceFlowDisc disc;
    RaceContextPtr c{disc.path};
    uint8_t row[RACE_ROW_SIZE] = {};
    RaceRequest request;
    explicit LicenceTest(const char *label = "l0a01")
    {
        request = licence_request(disc, row, label);
    }
    int start()
    {
        char msg[256];
        if (!race_start_prepared(c.c, &request, msg, sizeof msg) || !race_load_scene(c.c)) {
            ADD_FAILURE() << msg;
            return 0;
        }
        return 1;
    }
    /* n frames, then the attempt ended with the licence's state and time */
    std::string attempt(int n, int32_t state, int32_t time_ms)
    {
        slots = Slots{};
        if (!start())
            return "";
        for (int i = 0; i < n; i++)
            race_step(c.c, 1.0 / 60.0);
        uint32_t context = guest_get(race_session_guest_race(race_session_of(c.c)), RACE_CONTEXT);
        guest_write_u32(context + GUEST_CONTEXT_EXAM, (uint32_t)state);
        guest_write_u32(context + GUEST_CONTEXT_BEST_LAP, (uint32_t)time_ms);
        testing::internal::CaptureStderr();
        race_end(c.c);
        return testing::internal::GetCapturedStderr();
    }
};

} // namespace

TEST(RaceLicenceGhost, APassingAttemptIsShownWhereThePlayerWasInTheNext)
{
    SlotHooks hooks;
    LicenceTest t;
    EnvSwitch drive("KIVO_RACE_TEST_DRIVE", "1");
    EXPECT_EQ(t.attempt(40, 1, 50000), "") << "a failed attempt is never kept";
    std::string kept = t.attempt(40, 3, 60000);
    EXPECT_NE(kept.find("ghost: licence attempt 60000 kept ("), std::string::npos) << kept;
    std::vector<std::vector<float>> first = slots.player;
    ASSERT_GE(first.size(), 40u);
    EXPECT_EQ(t.attempt(10, 4, 60000), "") << "an equal time keeps the first";

    /* the next attempt: slot 1 stands where the player stood, frame for frame */
    slots = Slots{};
    ASSERT_EQ(t.start(), 1);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 45; i++)
        race_step(t.c.c, 1.0 / 60.0);
    std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("ghost: licence attempt 60000 shown\n"), std::string::npos) << shown;
    ASSERT_EQ(slots.slot1.size(), slots.player.size());
    int compared = 0;
    for (size_t i = 0; i < slots.slot1.size(); i++) {
        if (i < first.size() && !slots.slot1[i].empty()) {
            EXPECT_EQ(slots.slot1[i], first[i]) << "frame " << i;
            compared++;
        }
    }
    EXPECT_GE(compared, 39);
    EXPECT_TRUE(slots.slot1.back().empty()) << "past the last kept frame the ghost is gone";
    ASSERT_FALSE(slots.opacity.empty());
    EXPECT_FLOAT_EQ(slots.opacity.back(), 0.55f);

    /* the attempt's replay shows no ghost */
    slots = Slots{};
    char buffer[256];
    ASSERT_EQ(race_start_replay(t.c.c, buffer, sizeof buffer), 1) << buffer;
    ASSERT_EQ(race_load_scene(t.c.c), 1);
    for (int i = 0; i < 10; i++)
        race_step(t.c.c, 1.0 / 60.0);
    ASSERT_FALSE(slots.slot1.empty());
    for (const auto &pose : slots.slot1)
        EXPECT_TRUE(pose.empty());
    EXPECT_TRUE(slots.opacity.empty());

    /* out as a ghost record, back only for the same test */
    ReplayRecord r;
    ASSERT_EQ(race_export_ghost(t.c.c, &r), 1);
    EXPECT_EQ(r.kind, 1u);
    EXPECT_EQ(r.time_ms, 60000u);
    EXPECT_EQ(r.duration_ms, 60000u);
    EXPECT_EQ(r.laps, 1u);
    EXPECT_STREQ(r.pose_label, "l0a01");
    ASSERT_EQ(r.command_count, 1u);
    EXPECT_EQ(r.commands[1], 1) << "one neutral step of the keyboard's device kind";
    ASSERT_GE(r.pose_count, 40u);
    uint8_t *bytes = nullptr;
    size_t size = 0;
    ASSERT_EQ(replay_serialize(&r, &bytes, &size), 1);
    ReplayRecord file;
    ASSERT_EQ(replay_parse(bytes, size, &file), 1);
    free(bytes);
    EXPECT_EQ(file.pose_count, r.pose_count);
    EXPECT_EQ(memcmp(file.poses, r.poses, (size_t)r.pose_count * REPLAY_POSE_BYTES), 0);
    EXPECT_EQ(race_import_ghost(t.c.c, &file), 1);
    snprintf(file.pose_label, sizeof file.pose_label, "%s", "l0a02");
    EXPECT_EQ(race_import_ghost(t.c.c, &file), 0) << "another test's attempt";
    file.pose_label[0] = 0;
    EXPECT_EQ(race_import_ghost(t.c.c, &file), 1) << "no label: any test of the course and car";
    snprintf(file.car, sizeof file.car, "%s", "phantom_a");
    EXPECT_EQ(race_import_ghost(t.c.c, &file), 0) << "another car";
    replay_record_free(&file);

    /* an arcade race shows nothing in slot 1 from the kept attempt */
    slots = Slots{};
    std::string msg;
    ASSERT_EQ(start_arcade(t.c.c, 0, &msg), 1) << msg;
    ASSERT_EQ(race_load_scene(t.c.c), 1);
    race_step(t.c.c, 1.0 / 60.0);
    EXPECT_TRUE(slots.opacity.empty());
    ReplayRecord none;
    EXPECT_EQ(race_export_ghost(t.c.c, &none), 0) << "the kept attempt goes out only from its test";
}

TEST(RaceLicenceGhost, TheBestLapGhostIsSeeThroughAndHiddenUntilItsLapRuns)
{
    SlotHooks hooks;
    RaceFlowDisc disc;
    RaceContextPtr c(disc.path);
    std::vector<uint8_t> commands(40 * REPLAY_COMMAND_BYTES, 0), state(REPLAY_GHOST_STATE_BYTES, 0);
    ReplayRecord ghost = {};
    ghost.kind = 1;
    snprintf(ghost.course, sizeof ghost.course, "%s", RACE_TEST_COURSE);
    snprintf(ghost.car, sizeof ghost.car, "%s", RACE_TEST_CAR);
    ghost.commands = commands.data();
    ghost.command_count = 40;
    ghost.ghost_state = state.data();
    ghost.time_ms = 41234;
    race_set_time_trial(c.c, 1);
    std::string msg;
    ASSERT_EQ(start_arcade(c.c, 0, &msg), 1) << msg;
    ASSERT_EQ(race_import_ghost(c.c, &ghost), 1);
    ASSERT_EQ(start_arcade(c.c, 0, &msg), 1) << msg;
    ASSERT_EQ(race_load_scene(c.c), 1);
    slots = Slots{};
    for (int i = 0; i < 5; i++)
        race_step(c.c, 1.0 / 60.0);
    ASSERT_EQ(race_session_ghost_running(race_session_of(c.c)), 0) << "no lap started yet";
    ASSERT_FALSE(slots.opacity.empty());
    EXPECT_FLOAT_EQ(slots.opacity.back(), 0.55f);
    ASSERT_FALSE(slots.slot1.empty());
    EXPECT_TRUE(slots.slot1.back().empty()) << "the ghost waits unseen for its lap";
}
