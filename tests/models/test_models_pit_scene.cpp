/*
 * The race's pit crews through the models' table, on fixture pit
 * packages, a guest race with its pit lane and the GL renderer (llvmpipe
 * under Xvfb): a package with the crew's motion and both figure sections
 * gives a scene, any other none, with the crew's message; every official
 * car gets its crew on its own motion, set up at its box with its
 * neighbour's spacing; the crews step through a stop, take the pit
 * menu's work and release everything with the scene.
 */
#include "models/models.h"
#include "race/race.h"
#include "tests/models/crew/crew_test.h"
#include "tests/models/models_race_test.h"
#include "tests/render/render_test_support.h"
#include "tools/fixture/fixture_pit_world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

/* The pit world's crew motion (six members on their idle sequences,
 * the camera's level gates) with the crew's two figure sections. */
std::vector<uint8_t> crew_package_with(const FixtureFigure &crew, const FixtureFigure &shadow)
{
    return fixture_pit_package_write_sections(crew_body(0.0f), camera_block(), fixture_figure_mdls(crew),
                                              fixture_figure_mdls(shadow));
}

std::vector<uint8_t> good_package() { return crew_package_with(crew_figure(kPitProps), crew_figure({})); }

std::string captured(const std::function<void()> &run)
{
    testing::internal::CaptureStderr();
    run();
    return testing::internal::GetCapturedStderr();
}

class ModelsPitScene : public ModelsRaceTable {};

} // namespace

TEST_F(ModelsPitScene, TheSceneOpensFromACrewPackageOrNotAtAll)
{
    std::vector<uint8_t> good = good_package();
    for (int32_t kind : {1, 2}) {
        RacePitScene *s = nullptr;
        EXPECT_EQ(captured([&] { s = h.pit_scene_open(h.user, good.data(), good.size(), kind); }).find("failed"),
                  std::string::npos);
        ASSERT_NE(s, nullptr) << "kind " << kind;
        h.pit_scene_free(h.user, s);
    }

    std::vector<std::string> no_squat = kPitProps;
    no_squat.pop_back();
    FixtureFigure nineteen = crew_figure(kPitProps);
    nineteen.nodes.pop_back();
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
        int32_t kind;
        const char *message;
    } cases[] = {
        {"no BC_SQUAT", crew_package_with(crew_figure(no_squat), crew_figure({})), 1, "pit crew MDLS decode failed\n"},
        {"19 nodes", crew_package_with(nineteen, crew_figure({})), 2, "pit crew MDLS decode failed\n"},
        {"no pit kind", good, 0, ""},
        {"pit kind 3", good, 3, ""},
        {"no package", std::vector<uint8_t>(300, 7), 1, nullptr},
        {"a package cut short", std::vector<uint8_t>(good.begin(), good.begin() + 64), 1, nullptr},
    };
    for (const Case &c : cases) {
        RacePitScene *s = (RacePitScene *)1;
        std::string log = captured([&] { s = h.pit_scene_open(h.user, c.bytes.data(), c.bytes.size(), c.kind); });
        EXPECT_EQ(s, nullptr) << c.what;
        if (c.message) {
            EXPECT_EQ(log, c.message) << c.what;
        }
    }
    EXPECT_EQ(h.pit_scene_open(h.user, nullptr, 0, 1), nullptr);
    h.pit_scene_free(h.user, nullptr);
    int32_t seed = -16;
    EXPECT_EQ(h.pit_scene_setup(h.user, nullptr, nullptr, nullptr, 1, &seed), 0);
    EXPECT_EQ(h.pit_scene_crew(h.user, nullptr, 0), nullptr);
    RaceSoundEvents sounds;
    memset(&sounds, 0x55, sizeof sounds);
    h.pit_scene_step(h.user, nullptr, nullptr, 0, &seed, &sounds);
    EXPECT_EQ(sounds.count, 0) << "the events are cleared first";
    EXPECT_EQ(sounds.loop, 0);
    h.pit_scene_prepare(h.user, nullptr, 1, 1);
    EXPECT_EQ(seed, -16);
    float camera[9], fov;
    h.pit_camera_pick(h.user, nullptr, 0, 5);
    EXPECT_EQ(h.pit_camera(h.user, nullptr, 0, camera, &fov), 0);
}

/* Two cars of the pit world: the boxes are taken from the lane's end,
 * car 0 at its last point, car 1 at the one before, 10 units along x
 * and 1 along z apart: within 15 units. */
TEST_F(ModelsPitScene, EveryCarGetsItsCrewAtItsBox)
{
    PitWorld world(0.0f, false, camera_block(), 2);
    std::vector<uint8_t> package = good_package();
    RacePitScene *s = h.pit_scene_open(h.user, package.data(), package.size(), 1);
    ASSERT_NE(s, nullptr);
    const uint32_t cars[2] = {world.w.car(0), world.w.car(1)};
    const Car4Header info = {};
    const Car4Header *infos[2] = {&info, &info};
    int32_t seed = -16;
    EXPECT_EQ(h.pit_scene_setup(h.user, s, cars, infos, 7, &seed), 0) << "more cars than a field holds";
    EXPECT_EQ(h.pit_scene_setup(h.user, s, cars, infos, 0, &seed), 0);
    EXPECT_EQ(seed, -16);
    ASSERT_EQ(h.pit_scene_setup(h.user, s, cars, infos, 2, &seed), 1);
    EXPECT_NE(seed, -16) << "the boxes and bystanders draw from the pit random state";
    EXPECT_EQ(h.pit_scene_setup(h.user, s, cars, infos, 2, &seed), 0) << "set up once";

    PitCrew *crew[2] = {(PitCrew *)h.pit_scene_crew(h.user, s, 0), (PitCrew *)h.pit_scene_crew(h.user, s, 1)};
    ASSERT_NE(crew[0], nullptr);
    ASSERT_NE(crew[1], nullptr);
    EXPECT_EQ(h.pit_scene_crew(h.user, s, 2), nullptr);
    EXPECT_EQ(h.pit_scene_crew(h.user, s, -1), nullptr);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(crew[i]->set_up, 1) << "car " << i;
        EXPECT_EQ(crew[i]->car, cars[i]);
        EXPECT_EQ(crew[i]->package_flag, 1);
        EXPECT_NE(crew[i]->motion, nullptr);
    }
    EXPECT_NE(crew[0]->motion, crew[1]->motion) << "car 1 runs a clone";
    EXPECT_FLOAT_EQ(crew[0]->stop_position[0], 80.0f);
    EXPECT_FLOAT_EQ(crew[1]->stop_position[0], 70.0f);
    EXPECT_EQ(crew[0]->neighbour_class, 0);
    EXPECT_EQ(crew[1]->neighbour_class, 2);
    int present = 0;
    for (const PitBystander &b : crew[1]->bystanders)
        present += b.present;
    EXPECT_EQ(present, 2);

    /* car 0 comes in: its crew leaves the idle phase, car 1's stays */
    world.entering();
    for (int k = 0; k < 30; k++) {
        RaceSoundEvents sounds;
        h.pit_scene_step(h.user, s, infos, 1, &seed, &sounds);
        EXPECT_EQ(sounds.count, 0) << "car 1's crew has no work";
        EXPECT_EQ(sounds.loop, 0) << "nobody refuels";
    }
    EXPECT_EQ(crew[0]->phase, 1);
    EXPECT_EQ(crew[1]->phase, 0);
    EXPECT_GT(cam_motion_get_time(crew[0]->motion, 0), 0.0f);
    /* the race's pit camera: car 0's running shot, as the crew gives it */
    h.pit_camera_pick(h.user, s, 0, 12345);
    float camera[9], fov = 0, points[3][3], lens = 0;
    int shot = h.pit_camera(h.user, s, 0, camera, &fov);
    ASSERT_EQ(shot, pit_camera_eval(crew[0], points, &lens));
    if (shot) {
        EXPECT_EQ(memcmp(camera, points, sizeof points), 0);
        EXPECT_FLOAT_EQ(fov, lens);
    }
    EXPECT_EQ(h.pit_camera(h.user, s, 2, camera, &fov), 0) << "no third car";
    EXPECT_EQ(h.pit_camera(h.user, s, -1, camera, &fov), 0);

    /* car 0 stopped and refuelling: the loop runs for every car followed,
     * the fuel cue (69) only comes with car 0's sounds */
    world.stopped(640, 0x100);
    int fuel_cues = 0, refuel_frames = 0, other_cues = 0;
    for (int k = 0; k < 240; k++) {
        RaceSoundEvents sounds;
        h.pit_scene_step(h.user, s, infos, k < 200 ? 0 : 1, &seed, &sounds);
        for (int32_t i = 0; i < sounds.count; i++)
            (k < 200 ? fuel_cues : other_cues) += sounds.ids[i] == 69;
        refuel_frames += sounds.loop;
    }
    EXPECT_EQ(fuel_cues, 1);
    EXPECT_EQ(other_cues, 0);
    EXPECT_GT(refuel_frames, 100);
    EXPECT_EQ(crew[0]->phase, 3);

    /* the pit menu offers fuel only: the tyre men stand done */
    h.pit_scene_prepare(h.user, s, 0, 1);
    for (int i = 0; i < 2; i++) {
        for (int m = 0; m < PIT_TYRE_MEN; m++)
            EXPECT_EQ(crew[i]->skip[m], 1);
        EXPECT_EQ(crew[i]->skip[4], 0);
    }
    h.pit_scene_free(h.user, s);
}
