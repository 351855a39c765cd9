/*
 * The race's pit crews on the oval: the course's pit kind in the car
 * catalogue picks the pit package, whose bytes go to the models' table;
 * every official car's crew is handed to the race view as its slot's car
 * state, stepped once a race step, drawn after the view's frame and
 * released (the slots cleared) at the race's end. A course without a pit
 * kind, a missing package or a scene that cannot be made runs without
 * crews. The models are a recording table; the race view a fake.
 */
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/app/app_loop.h"
#include "tests/race/context/race_context_test.h"
#include "tools/fixture/fixture_db.h"

namespace {

struct Pit {
    int open_fails = 0, setup_fails = 0;
    int opens = 0;
    uint64_t opened = 0;
    int32_t kind = -1;
    int32_t cars = 0;
    uint32_t car0 = 0;
    int32_t seed = 0;
    int steps = 0, draws = 0, prepares = 0, frees = 0;
    int32_t shown = -2;
    int crews[RACE_OFFICIAL_MAX] = {};
    void *slot_state[8] = {};
    int slot_calls = 0;
    int plays = 0;
    RaceSoundEvents sounds = {};
    /* the pit camera: a shot (eye, target, up) and its lens while shot
     * is set; the slots and seeds picked; the view's camera */
    bool shot = false;
    float camera[9] = {};
    float fov = 1.0f;
    std::vector<std::pair<int32_t, uint32_t>> picks;
    float eye[3] = {}, focal_x = 0, focal_y = 0;
};
Pit pit;
std::vector<uint8_t> course_bytes(16, 0);

struct PitHooks {
    PitHooks()
    {
        pit = Pit{};
        RaceModelHooks m = {};
        m.pit_scene_open = [](void *, const uint8_t *, uint64_t size, int32_t kind) {
            pit.opens++;
            pit.opened = size;
            pit.kind = kind;
            return pit.open_fails ? nullptr : (RacePitScene *)&pit;
        };
        m.pit_scene_free = [](void *, RacePitScene *) { pit.frees++; };
        m.pit_scene_setup = [](void *, RacePitScene *, const uint32_t *cars, const Car4Header *const *,
                               int32_t count, int32_t *seed) {
            pit.cars = count;
            pit.car0 = cars[0];
            pit.seed = *seed;
            return pit.setup_fails ? 0 : 1;
        };
        m.pit_scene_crew = [](void *, RacePitScene *, int32_t slot) -> void * {
            return slot >= 0 && slot < RACE_OFFICIAL_MAX ? &pit.crews[slot] : nullptr;
        };
        m.pit_scene_step = [](void *, RacePitScene *, const Car4Header *const *, int32_t followed, int32_t *,
                              RaceSoundEvents *sounds) {
            pit.steps++;
            *sounds = RaceSoundEvents{};
            sounds->count = 1;
            sounds->ids[0] = (uint8_t)(40 + followed);
            sounds->loop = 1;
        };
        m.pit_scene_prepare = [](void *, RacePitScene *, int, int) { pit.prepares++; };
        m.pit_scene_draw = [](void *, const RacePitScene *, const float *, const float *, const float *,
                              int32_t shown, const uint8_t *, size_t) {
            pit.draws++;
            pit.shown = shown;
        };
        m.pit_camera_pick = [](void *, RacePitScene *, int32_t slot, int32_t seed) {
            pit.picks.push_back({slot, (uint32_t)seed});
        };
        m.pit_camera = [](void *, const RacePitScene *, int32_t, float camera[9], float *fov) {
            memcpy(camera, pit.camera, sizeof pit.camera);
            *fov = pit.fov;
            return pit.shot ? 1 : 0;
        };
        race_set_model_hooks(&m);
        RaceViewHooks v = {};
        race_test_drawing_view(&v, &course_bytes);
        v.view_set_camera = [](void *, RaceView *, const float *eye, const float *, float fx, float fy, float) {
            memcpy(pit.eye, eye, sizeof pit.eye);
            pit.focal_x = fx;
            pit.focal_y = fy;
        };
        v.view_set_slot_car_state = [](void *, RaceView *, int32_t slot, void *state) {
            pit.slot_calls++;
            if (slot >= 0 && slot < 8)
                pit.slot_state[slot] = state;
        };
        race_set_view_hooks(&v);
        RaceSoundHooks s = {};
        s.sound_race_create = [](void *, const char *, RaceSession *, const void *, int) { return (RaceSound *)&pit; };
        s.sound_race_play_events = [](void *, RaceSound *, const RaceSoundEvents *events) {
            pit.plays++;
            pit.sounds = *events;
        };
        race_set_sound_hooks(&s);
    }
    ~PitHooks()
    {
        race_set_model_hooks(nullptr);
        race_set_view_hooks(nullptr);
        race_set_sound_hooks(nullptr);
    }
};

/* The oval's COURSE row: byte 20 a pit scene, byte 21 its package. */
std::vector<uint8_t> course_table(int pit_flag, int layout)
{
    std::vector<uint8_t> row(24, 0);
    row[20] = (uint8_t)pit_flag;
    row[21] = (uint8_t)layout;
    return fixture_vxdb(24, {{RACE_TEST_COURSE_ID, row}});
}

struct PitRace {
    PitHooks hooks;
    RaceFlowDisc disc;
    std::string path;
    RaceContextPtr *c = nullptr;
    /* the oval's pit row (none when pit_flag is negative) and the pit
     * packages on the disc */
    PitRace(int pit_flag, int layout, const std::vector<std::string> &packages)
    {
        if (pit_flag >= 0)
            disc.disc.extra.push_back(
                {std::string(DB_SPEC_DEFAULT_ROOT) + "/COURSE.dbt", course_table(pit_flag, layout)});
        for (const std::string &name : packages)
            disc.disc.extra.push_back({name, std::vector<uint8_t>(name == "/pit/pit_001" ? 301 : 302, 7)});
        path = disc.disc.write();
        c = new RaceContextPtr(path);
    }
    ~PitRace() { delete c; }
    void start(int opponents = 2)
    {
        std::string msg;
        testing::internal::CaptureStderr();
        int ok = start_arcade(c->c, opponents, &msg) && race_load_scene(c->c) == 1;
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(ok, 1) << msg;
    }
    void frames(int n)
    {
        testing::internal::CaptureStderr();
        MainLoopState loop = {};
        for (int i = 0; i < n; i++)
            race_run_frame(c->c, &loop, 1.0f / 60.0f, nullptr);
        testing::internal::GetCapturedStderr();
    }
};

} // namespace

TEST(RacePitScene, TheCoursePitKindPicksThePackageAndEveryCarGetsItsCrew)
{
    PitRace t(1, 1, {"/pit/pit_001", "/pit/pit_002"});
    t.start(2);
    EXPECT_EQ(pit.opens, 1);
    EXPECT_EQ(pit.kind, 1);
    EXPECT_EQ(pit.opened, 301u) << "kind 1 reads /pit/pit_001";
    EXPECT_EQ(pit.cars, 3);
    EXPECT_EQ(pit.car0, race_session_car_address(race_session_of(t.c->c), 0));
    EXPECT_EQ(pit.seed, -16);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(pit.slot_state[i], &pit.crews[i]) << "slot " << i;
    EXPECT_EQ(pit.slot_state[3], nullptr);

    t.frames(10);
    EXPECT_GT(pit.steps, 0);
    EXPECT_EQ(pit.plays, pit.steps) << "each step's pit sounds go to the race sound";
    EXPECT_EQ(pit.sounds.count, 1);
    EXPECT_EQ(pit.sounds.ids[0], 40) << "the followed car's cues";
    EXPECT_EQ(pit.sounds.loop, 1);
    EXPECT_EQ(pit.opens, 1) << "loaded once";
    EXPECT_EQ(pit.draws, 10) << "after each of the view's frames";
    EXPECT_EQ(pit.shown, 0) << "the followed car's crew";

    race_end(t.c->c);
    EXPECT_EQ(pit.frees, 1);
    for (void *state : pit.slot_state)
        EXPECT_EQ(state, nullptr);
    race_end(t.c->c);
    EXPECT_EQ(pit.frees, 1);
}

TEST(RacePitScene, NoKindNoPackageOrNoSceneRunsWithoutCrews)
{
    struct Case {
        const char *what;
        int pit_flag, layout;
        std::vector<std::string> packages;
        int open_fails, setup_fails;
        int opens, frees;
        int32_t kind;
    } cases[] = {
        {"no pit row", -1, 0, {"/pit/pit_001"}, 0, 0, 0, 0, -1},
        {"pit kind 0", 0, 1, {"/pit/pit_001"}, 0, 0, 0, 0, -1},
        {"kind 2 without its package", 1, 2, {"/pit/pit_001"}, 0, 0, 0, 0, -1},
        {"kind 2", 1, 2, {"/pit/pit_001", "/pit/pit_002"}, 0, 0, 1, 1, 2},
        {"the scene cannot be made", 1, 1, {"/pit/pit_001"}, 1, 0, 1, 0, 1},
        {"the crews cannot be set up", 1, 1, {"/pit/pit_001"}, 0, 1, 1, 1, 1},
    };
    for (const Case &k : cases) {
        PitRace t(k.pit_flag, k.layout, k.packages);
        pit.open_fails = k.open_fails;
        pit.setup_fails = k.setup_fails;
        t.start(1);
        t.frames(3);
        bool crews = k.opens && !k.open_fails && !k.setup_fails;
        EXPECT_EQ(pit.opens, k.opens) << k.what;
        EXPECT_EQ(pit.kind, k.kind) << k.what;
        if (k.kind == 2) {
            EXPECT_EQ(pit.opened, 302u) << k.what;
        }
        EXPECT_EQ(pit.steps > 0, crews) << k.what;
        EXPECT_EQ(pit.plays, pit.steps) << k.what;
        if (!crews) {
            EXPECT_EQ(pit.draws, 0) << k.what;
        }
        race_end(t.c->c);
        EXPECT_EQ(pit.frees, k.frees) << k.what;
        for (void *state : pit.slot_state)
            EXPECT_EQ(state, nullptr) << k.what;
    }
}

TEST(RacePitScene, ALicenceTestHasNoPitCrews)
{
    PitRace t(1, 1, {"/pit/pit_001"});
    uint8_t row[RACE_ROW_SIZE] = {};
    RaceRequest request = licence_request(t.disc, row, "l0a01");
    char msg[256] = "";
    testing::internal::CaptureStderr();
    int ok = race_start_prepared(t.c->c, &request, msg, sizeof msg) && race_load_scene(t.c->c) == 1;
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(ok, 1) << msg;
    t.frames(2);
    EXPECT_EQ(pit.opens, 0);
    EXPECT_EQ(pit.steps, 0);
    race_end(t.c->c);
}

/* While the followed car's crew has a pit shot, it shows the race from
 * the shot's world eye with its lens; each frame draws a new seed for a
 * new shot's variant. Without a shot the race camera stands. */
TEST(RacePitScene, TheFollowedCarsPitShotShowsTheRace)
{
    PitRace t(1, 1, {"/pit/pit_001"});
    t.start(1);
    const float camera[9] = {1.0f, 2.0f, 3.0f, 1.0f, 2.0f, 10.0f, 0.0f, 1.0f, 0.0f};
    memcpy(pit.camera, camera, sizeof camera);
    pit.shot = true;
    t.frames(3);
    EXPECT_FLOAT_EQ(pit.eye[0], 1.0f);
    EXPECT_FLOAT_EQ(pit.eye[1], 2.0f);
    EXPECT_FLOAT_EQ(pit.eye[2], 3.0f);
    EXPECT_NEAR(pit.focal_x, 0.70020753 / tan(0.5), 1e-5);
    EXPECT_NEAR(pit.focal_y, 1.0 / tan(0.5), 1e-5);
    /* the seed: u = (r + 1) x 17, then u XOR u turned by 16 bits */
    ASSERT_EQ(pit.picks.size(), 3u);
    uint32_t r = 0;
    for (const auto &pick : pit.picks) {
        EXPECT_EQ(pick.first, 0) << "the followed car's crew";
        EXPECT_EQ(pick.second, r);
        uint32_t u = (r + 1u) * 17u;
        r = u ^ (u << 16 | u >> 16);
    }
    pit.shot = false;
    t.frames(1);
    EXPECT_FLOAT_EQ(pit.focal_x, 1.73205f) << "the on-car camera";
}
