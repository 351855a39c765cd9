/*
 * The showroom's request protocol and settings, with a loader whose car
 * builds the test holds and lets go one by one (the cars are bare
 * records carrying their code). Leaks of unstored or retired cars show
 * in the leak checker.
 */
#include "showroom_support.h"

#include <cmath>
#include <thread>

namespace {

int32_t locked_gen(Showroom *s)
{
    showroom_lock(s);
    int32_t g = s->request_gen;
    showroom_unlock(s);
    return g;
}

} // namespace

/* A then B before A is built: A is freed unstored, B answers 0 until it
 * is built, then 1. */
TEST(ShowroomLoader, NewerRequestDropsOlderBuild)
{
    HeldShowroom h;
    ASSERT_NE(h.s, nullptr);
    EXPECT_EQ(showroom_poll_car(h.s, "car_a"), 0);
    ASSERT_TRUE(h.builder.wait_started(1));
    EXPECT_EQ(showroom_poll_car(h.s, "car_b"), 0);
    h.builder.release();
    ASSERT_TRUE(h.builder.wait_started(2));
    showroom_lock(h.s);
    EXPECT_EQ(h.s->next_car, nullptr); /* A was not stored */
    EXPECT_EQ(h.s->shown_car, nullptr);
    showroom_unlock(h.s);
    EXPECT_EQ(showroom_poll_car(h.s, "car_b"), 0);
    h.builder.release();
    ASSERT_TRUE(poll_until(h.s, "car_b", 1));
    EXPECT_EQ(h.builder.started[0].first, "car_a");
    EXPECT_EQ(h.builder.started[1].first, "car_b");
    EXPECT_EQ(h.builder.started[1].second, 0);
}

/* A failed build answers -1 for its code; another code starts over. */
TEST(ShowroomLoader, FailedBuildThenAnother)
{
    HeldShowroom h;
    h.builder.failing.insert("broken");
    h.builder.release(2);
    ASSERT_TRUE(poll_until(h.s, "broken", -1));
    EXPECT_EQ(showroom_poll_car(h.s, "car_a"), 0);
    ASSERT_TRUE(poll_until(h.s, "car_a", 1));
}

/* A disc that cannot be opened: polls answer -1 at once (no car wait),
 * with one "showroom: " line. */
TEST(ShowroomLoader, MissingDiscAnswersFailure)
{
    FixtureTempDir dir;
    std::string missing = dir.file("nothing.iso");
    testing::internal::CaptureStderr();
    Showroom *s = showroom_create(missing.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(poll_until(s, "car_a", -1));
    showroom_set_car(s, "car_b", 1);
    EXPECT_EQ(showroom_poll_car(s, "car_b"), -1);
    showroom_destroy(s);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("showroom: cannot open the disc"), std::string::npos) << log;
}

/* A recolour keeps the shown car until the new one swaps in; a code
 * change hides it; the same code with colour -1 changes nothing, another
 * code with -1 asks for colour 0. */
TEST(ShowroomLoader, ColourAndCodeChanges)
{
    HeldShowroom h;
    showroom_set_car(h.s, "car_a", 2);
    h.builder.release();
    ASSERT_TRUE(poll_until(h.s, "car_a", 1));
    EXPECT_EQ(showroom_get_car_colour(h.s), 2);
    h.s->car_shown = 1; /* as the frame leaves it once faded in */

    int32_t gen = locked_gen(h.s);
    showroom_set_car(h.s, "car_a", -1);
    showroom_set_color(h.s, -3);
    showroom_set_color(h.s, 2);
    EXPECT_EQ(locked_gen(h.s), gen);

    showroom_set_color(h.s, 1);
    EXPECT_EQ(locked_gen(h.s), gen + 1);
    EXPECT_EQ(h.s->car_shown, 1);
    EXPECT_EQ(showroom_poll_car(h.s, "car_a"), 0);
    EXPECT_EQ(showroom_get_car_colour(h.s), 2); /* the old car stays */
    h.builder.release();
    ASSERT_TRUE(poll_until(h.s, "car_a", 1));
    EXPECT_EQ(showroom_get_car_colour(h.s), 1);
    EXPECT_EQ(h.s->car_shown, 1);

    showroom_step_color(h.s, 2);
    EXPECT_EQ(h.s->request_colour, 3);
    h.builder.release();
    ASSERT_TRUE(poll_until(h.s, "car_a", 1));
    EXPECT_EQ(showroom_get_car_colour(h.s), 3);

    showroom_set_car(h.s, "car_b", -1);
    EXPECT_EQ(h.s->car_shown, 0);
    EXPECT_EQ(h.s->request_colour, 0);
    h.builder.release();
    ASSERT_TRUE(poll_until(h.s, "car_b", 1));
    EXPECT_EQ(h.builder.started.back(), (std::pair<std::string, int32_t>("car_b", 0)));
}

/* Wheel and wing changes are requests; without a shop picture they hide
 * the car until the rebuilt one comes. */
TEST(ShowroomLoader, WheelAndWingRequests)
{
    HeldShowroom h;
    showroom_set_car(h.s, "car_a", 0);
    h.builder.release();
    ASSERT_TRUE(poll_until(h.s, "car_a", 1));
    h.s->car_shown = 1;
    int32_t gen = locked_gen(h.s);
    showroom_set_wheel(h.s, nullptr); /* empty as before */
    EXPECT_EQ(locked_gen(h.s), gen);
    showroom_set_wheel(h.s, "w012");
    EXPECT_EQ(locked_gen(h.s), gen + 1);
    EXPECT_EQ(h.s->car_shown, 0);
    showroom_set_wing(h.s, "p003");
    EXPECT_EQ(locked_gen(h.s), gen + 2);
    h.builder.release(2);
    ASSERT_TRUE(poll_until(h.s, "car_a", 1));
    EXPECT_EQ(std::string(h.s->wheel_code), "w012");
    EXPECT_EQ(std::string(h.s->wing_code), "p003");
}

/* Destroying while a build runs waits for it and frees its car. */
TEST(ShowroomLoader, DestroyDuringBuild)
{
    HeldShowroom h;
    showroom_set_car(h.s, "car_a", 0);
    ASSERT_TRUE(h.builder.wait_started(1));
    std::thread releaser([&] {
        for (;;) {
            showroom_lock(h.s);
            int stop = h.s->stop;
            showroom_unlock(h.s);
            if (stop)
                break;
            std::this_thread::yield();
        }
        h.builder.release();
    });
    showroom_destroy(h.s);
    releaser.join();
    h.s = nullptr;
    h.log = testing::internal::GetCapturedStderr();
    showroom_set_build_hooks(nullptr);
    EXPECT_EQ(h.builder.started.size(), 1u);
}

/* Without the studio's files the plain backdrop and the default camera;
 * destroy logs the render statistics. */
TEST(ShowroomLoader, StudioFallbackAndStatistics)
{
    HeldShowroom h;
    h.builder.release();
    ASSERT_TRUE(poll_until(h.s, "car_a", 1));
    EXPECT_EQ(h.s->room_count, 0);
    EXPECT_FLOAT_EQ(h.s->focal, SHOWROOM_DEFAULT_FOCAL);
    h.s->frames = 4;
    h.s->total_ns = 10000000;
    h.s->max_ns = 4500000;
    std::string log = h.finish();
    EXPECT_NE(log.find("showroom: studio assets unavailable, using the plain backdrop\n"), std::string::npos) << log;
    EXPECT_NE(log.find("showroom render: frames=4 mean=2.50 ms max=4.50 ms\n"), std::string::npos) << log;
}

/* Loading the room after the launcher waits for the loader's asset
 * phase (which reads the plain flag) and then leaves plain mode; without
 * the room's files it says so. A studio showroom or one whose disc
 * failed is left alone. */
TEST(ShowroomLoader, LoadRoomAfterLauncher)
{
    {
        HeldShowroom h(1);
        showroom_load_room(h.s); /* at once: the loader may not have begun */
        EXPECT_EQ(h.s->plain_backdrop, 0);
        EXPECT_EQ(h.s->room_count, 0);
        EXPECT_EQ(h.s->light_restart, 1);
        std::string log = h.finish();
        EXPECT_NE(log.find("showroom: studio room unavailable after the launcher\n"), std::string::npos) << log;
    }
    {
        HeldShowroom h(0);
        showroom_load_room(h.s);
        EXPECT_EQ(h.s->plain_backdrop, 0);
        EXPECT_EQ(h.finish().find("after the launcher"), std::string::npos);
    }
    FixtureTempDir dir;
    testing::internal::CaptureStderr();
    Showroom *s = showroom_create_plain(dir.file("missing.iso").c_str());
    showroom_load_room(s);
    showroom_destroy(s);
    testing::internal::GetCapturedStderr();
}

/* NULL showrooms: nothing done, the getters' empty answers. */
TEST(ShowroomLoader, NullShowroom)
{
    EXPECT_EQ(showroom_poll_car(nullptr, "car_a"), -1);
    EXPECT_STREQ(showroom_get_color_name(nullptr), "");
    EXPECT_EQ(showroom_get_car_colour(nullptr), 0);
    EXPECT_EQ(showroom_draw(nullptr, "car_a", 0.1f), 0);
    float pos[3] = {1, 2, 3};
    showroom_get_car_position(nullptr, pos);
    EXPECT_EQ(pos[0], 0);
    EXPECT_EQ(pos[2], 0);
    showroom_set_car(nullptr, "a", 0);
    showroom_set_fov(nullptr, 40);
    showroom_destroy(nullptr);
    EXPECT_EQ(showroom_create(nullptr), nullptr);
}

/* ---- studio camera settings ---- */

TEST(ShowroomStudio, FieldOfViewAndWidth)
{
    HeldShowroom h;
    Showroom *s = h.s;
    showroom_set_fov(s, 0); /* first call 0: unchanged */
    EXPECT_FLOAT_EQ(s->focal, SHOWROOM_DEFAULT_FOCAL);
    showroom_clear_camera(s);
    showroom_set_fov(s, 40);
    EXPECT_NEAR(s->focal, 224 / std::tan(40 * M_PI / 360), 1e-2);
    showroom_set_fov(s, 60);
    showroom_set_fov(s, 0);
    EXPECT_FLOAT_EQ(s->focal, SHOWROOM_DEFAULT_FOCAL);
    /* huge and tiny angles stay finite and positive */
    for (float deg : {1e-30f, 1e-6f, 179.999f, 180.0f, 1e9f, INFINITY, NAN}) {
        showroom_set_fov(s, deg);
        EXPECT_TRUE(std::isfinite(s->focal) && s->focal > 0) << deg << " gives " << s->focal;
    }
    showroom_set_fov(s, 0);
    EXPECT_FLOAT_EQ(s->focal, SHOWROOM_DEFAULT_FOCAL);

    struct {
        int in, out;
    } widths[] = {{100, 320}, {2000, 1024}, {640, 640}, {512, 512}, {-5, 320}};
    for (const auto &w : widths) {
        showroom_set_screen_width(s, w.in);
        EXPECT_EQ(s->screen_width, w.out) << w.in;
    }
}

TEST(ShowroomStudio, CameraSetters)
{
    HeldShowroom h;
    Showroom *s = h.s;
    /* default: eye (0, 0.98, 9), three degrees down */
    EXPECT_FLOAT_EQ(s->eye[1], 0.98f);
    EXPECT_FLOAT_EQ(s->eye[2], 9.0f);
    EXPECT_NEAR(s->forward[1], -std::sin(0.05236), 1e-6);
    EXPECT_NEAR(s->forward[2], -std::cos(0.05236), 1e-6);
    EXPECT_NEAR(s->up[2], -std::sin(0.05236), 1e-6);

    const float eye[3] = {0, 1, 0}, above[3] = {0, 5, 0}, pivot[3] = {2, 0, -3};
    showroom_set_camera(s, eye, above, pivot, 0.5f);
    EXPECT_EQ(s->camera_set, 1);
    EXPECT_FLOAT_EQ(s->right[0], 1);
    EXPECT_FLOAT_EQ(s->right[1], 0);
    EXPECT_FLOAT_EQ(s->forward[1], 1);
    EXPECT_FLOAT_EQ(showroom_car_heading(s), 0.5f);
    float pos[3];
    s->drop = 1.5f;
    showroom_get_car_position(s, pos);
    EXPECT_FLOAT_EQ(pos[0], 2);
    EXPECT_FLOAT_EQ(pos[1], 0);
    EXPECT_FLOAT_EQ(pos[2], -4.5f);

    /* coincident points are ignored */
    const float same[3] = {0, 1, 0}, other[3] = {4, 1, 4};
    showroom_set_camera(s, same, same, other, 1.0f);
    EXPECT_FLOAT_EQ(s->pivot[0], 2);

    const float target[3] = {0, 1, -10};
    showroom_set_camera(s, eye, target, pivot, 0);
    EXPECT_NEAR(s->yaw_offset, 0, 1e-6);
    showroom_clear_camera(s);
    EXPECT_EQ(s->camera_set, 0);
    EXPECT_FLOAT_EQ(s->pivot[0], 0);
    EXPECT_FLOAT_EQ(s->eye[2], 9.0f);
}
