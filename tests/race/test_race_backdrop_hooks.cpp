/*
 * The race behind a menu page as the menus reach it: the page's scene
 * view asks the registered race for its backdrop, which runs the
 * course's pre-grid shots into the race view and draws it.
 */
#include <gtest/gtest.h>

#include "tests/race/context/race_context_test.h"
#include "tests/race/race_registered.h"
#include "tests/ui/ui_window.h"

namespace {

struct Seen {
    int shots = 0, cameras = 0, previews = 0;
};
// The hooks below are lambdas without captures, so that they convert to plain function pointers;
// this file-level object is how their counts reach the test body.
Seen seen;

} // namespace

TEST(RaceBackdropHooks, AMenuPageDrawsThePreGridShotsOfTheRaceBehindIt)
{
    ASSERT_EQ(ui_test_window_open(), 0);
    seen = Seen{};
    RacePresentHooks p = {};
    p.cam_grid_open = [](void *, const uint8_t *, size_t) { return (GridCameraBank *)malloc(16); };
    p.cam_grid_step = [](void *, GridCameraBank *, DiveShot *shot) {
        seen.shots++;
        *shot = DiveShot{};
        // Only the eye and the focal lengths differ from a zeroed shot.
        shot->eye[2] = 10.0f;
        shot->focal_x = shot->focal_y = 1.0f;
        return 1;
    };
    race_set_present_hooks(&p);
    RaceViewHooks v = {};
    // The address merely serves as a non-null view handle; none of these hooks reads through the
    // view pointer they are given.
    v.view_create = [](void *, const char *) { return (RaceView *)&seen; };
    v.view_start_load = [](void *, RaceView *, const char *, const char *, int32_t) { return 1; };
    v.view_poll_loader = [](void *, RaceView *, int) { return 1; };
    v.view_get_course_bytes = [](void *, const RaceView *, const uint8_t **bytes, size_t *size) {
        // Static, because the caller keeps using the pointer after the hook has returned.
        static const uint8_t course[4] = {};
        *bytes = course;
        *size = sizeof course;
        return 1;
    };
    v.view_set_camera = [](void *, RaceView *, const float *eye, const float *, float, float, float) {
        seen.cameras += eye != nullptr;
    };
    v.view_draw_preview = [](void *, RaceView *) {
        seen.previews++;
        return 1;
    };
    race_set_view_hooks(&v);
    {
        // The inner block ends the registration, and then the disc, before the view and present
        // hooks are cleared below.
        RaceFlowDisc disc;
        RaceRegistered registered;
        RaceContext *c = app_race_context_create(disc.path.c_str());
        ASSERT_NE(c, nullptr);
        std::string msg;
        ASSERT_EQ(start_arcade(c, 0, &msg), 1) << msg;
        ASSERT_EQ(race_load_scene(c), 1);
        MainMenuFrontState *front = app_front_state();
        front->race_context = c;
        front->backdrop_allowed = 1;
        EXPECT_EQ(menu_draw_race_backdrop(nullptr, 0, 0, 640, 480, 1), 1);
        EXPECT_EQ(seen.shots, 1) << "the first frame is one step";
        EXPECT_EQ(seen.cameras, 1);
        EXPECT_EQ(seen.previews, 1);
        // The front state is shared by the whole program, so it must let go of the context before
        // the context is destroyed, or it would hold a dangling pointer.
        front->backdrop_allowed = 0;
        front->race_context = nullptr;
        app_race_context_destroy(c);
    }
    race_set_view_hooks(nullptr);
    race_set_present_hooks(nullptr);
    ui_test_window_close();
}
