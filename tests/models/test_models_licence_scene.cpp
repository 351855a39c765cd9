/*
 * The licence staff scene as the race reaches it through the models'
 * table, on fixture packages and the GL renderer (llvmpipe under Xvfb):
 * a package with both staff sections gives a scene, one whose figures
 * cannot be made or that is no package gives none; a course block that
 * is no camera motion gives no motion.
 */
#include "models/models.h"
#include "race/race.h"
#include "tests/models/crew/crew_test.h"
#include "tests/models/models_race_test.h"
#include "tests/render/render_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ModelsLicenceScene : public ModelsRaceTable {};

} // namespace

TEST_F(ModelsLicenceScene, TheSceneOpensFromAStaffPackageOrNotAtAll)
{
    std::vector<uint8_t> good = package(crew_figure(kStaffProps), crew_figure({}));
    RaceLicenceScene *s = h.licence_scene_open(h.user, good.data(), good.size());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(h.licence_scene_start(h.user, s, 0, "license_stand_master"), 0) << "the package names no such sequence";
    float camera[9], fov;
    EXPECT_EQ(h.licence_scene_camera(h.user, s, camera, &fov), 0) << "no camera started";
    h.licence_scene_free(h.user, s);

    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"staff without the pen and the board", package(crew_figure({}), crew_figure({}))},
        {"no package", std::vector<uint8_t>(300, 7)},
        {"a package cut short", std::vector<uint8_t>(good.begin(), good.begin() + 64)},
    };
    for (const Case &c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(h.licence_scene_open(h.user, c.bytes.data(), c.bytes.size()), nullptr) << c.what;
        testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(h.licence_scene_open(h.user, nullptr, 0), nullptr);
    h.licence_scene_free(h.user, nullptr);

    std::vector<uint8_t> junk(300, 7);
    EXPECT_EQ(h.motion_open_camera(h.user, junk.data(), junk.size()), nullptr);
    h.motion_destroy(h.user, nullptr);
}
