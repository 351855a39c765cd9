/*
 * Saved photo films developed on the test disc's "photo_save" host: the
 * film's course and cars load into the own view, the last frame's camera
 * and car are what the view holds, the host's shot comes from the last
 * frame and the preview page shows; the film's particles are attached and
 * let go on leaving. Films that cannot be developed (missing, damaged,
 * sizes the photograph cannot take, a degenerate camera, an unknown
 * course, a host without "PreviewRoot") give 0 and leave no film state.
 */
#include "models/photo/film/photo_film.h"
#include "models/models.h"
#include "models/photo/outing/photo_outing_testing.h"
#include "tests/ui/ui_window.h"
#include "tools/fixture/fixture_disc.h"
#include "tools/fixture/fixture_film.h"

#include <gtest/gtest.h>

#include <math.h>

#include <memory>
#include <string>

namespace {

class PhotoFilmOpenTest : public ::testing::Test {
  protected:
    FixtureTempDir dir;
    DiscVolume *disc = nullptr;
    MenuHost *save_host = nullptr, *shoot_host = nullptr;
    PhotoOuting *ctx = nullptr;

    void SetUp() override
    {
        ASSERT_EQ(ui_test_window_open(), 0);
        models_register_hooks(); /* the film's cars are built */
        disc = disc_open_volume(KIVO_FIXTURE_DISC_IMAGE, nullptr);
        ASSERT_NE(disc, nullptr);
        char error[256] = "";
        save_host = menu_open_project_plain(disc, "photo_save", error, sizeof error);
        ASSERT_NE(save_host, nullptr) << error;
        shoot_host = menu_open_project_plain(disc, "photo_shoot", error, sizeof error);
        ASSERT_NE(shoot_host, nullptr) << error;
        ctx = photo_create(KIVO_FIXTURE_DISC_IMAGE);
        ASSERT_NE(ctx, nullptr);
        ASSERT_EQ(photo_tables_ok(ctx), 1);
    }
    void TearDown() override
    {
        photo_destroy(ctx);
        menu_close(shoot_host);
        menu_close(save_host);
        disc_close_volume(disc);
        ui_test_window_close();
    }

    /* Two frames of the disc's photo scene with the race car and one
     * opponent, both with wheels the car builder takes. */
    static FixtureFilm scene_film()
    {
        FixtureFilm f;
        f.course = "ss_gion";
        f.cars.resize(2);
        f.cars[0].car = f.player_car = "fr_coupe_02";
        f.cars[1].car = "fr_roadster_04";
        for (FixtureFilmCar &car : f.cars)
            car.model = car.wheel = car.wing = "";
        f.exposure = -0.5f;
        f.frames.resize(2);
        for (FixtureFilmFrame &frame : f.frames) {
            frame.cars.resize(2);
            for (FixtureFilmFrameCar &car : frame.cars)
                for (int w = 0; w < 4; w++) {
                    float *wheel = car.wheels[w];
                    wheel[3] = w < 2 ? 1.2f : -1.2f; /* position x, y, z */
                    wheel[5] = w & 1 ? 0.7f : -0.7f;
                    wheel[6] = 0.3f + 0.01f * w; /* dimensions: a, b >= c */
                    wheel[7] = 0.35f;
                    wheel[8] = 0.2f;
                }
        }
        f.frames[1].eye[0] = 46;
        f.frames[1].eye[1] = 3;
        f.frames[1].eye[2] = -58;
        f.frames[1].target[0] = 40;
        f.frames[1].target[2] = -63.66f;
        f.frames[1].fov = 30;
        f.frames[1].aspect = 4.0f / 3.0f;
        f.frames[1].near_plane = 0.5f;
        f.frames[1].far_plane = 900;
        f.frames[1].f_number = 5.0f;
        f.frames[1].focal_length = 0.085f;
        f.frames[1].focus_distance = 9.5f;
        f.frames[1].cars[0].angles[1] = 45;
        f.frames[1].cars[0].position[0] = 40;
        f.frames[1].cars[0].position[2] = -63.66f;
        return f;
    }

    std::string write_film(const FixtureFilm &film, const char *name = "a.ovx8film")
    {
        std::string path = dir.file(name);
        std::vector<uint8_t> bytes = fixture_film(film);
        EXPECT_TRUE(save_write_container(path.c_str(), bytes.data(), bytes.size()));
        return path;
    }

    const char *page(MenuHost *h)
    {
        const char *name = ui_page_name(menu_get_ui_project(h), menu_get_current_page(h));
        return name ? name : "";
    }
};

TEST_F(PhotoFilmOpenTest, AFilmDevelopsOnThePreviewPageWithItsLastFrame)
{
    FixtureFilm f = scene_film();
    f.frames[1].emitter_count = 3;
    f.frames[1].particle_count = 2;
    std::string path = write_film(f);
    int polls = 0;
    ASSERT_EQ(photo_open_film(ctx, save_host, path.c_str(), [](void *n) { ++*(int *)n; }, &polls), 1);
    EXPECT_GT(polls, 0);
    EXPECT_STREQ(page(save_host), "PreviewRoot");
    EXPECT_EQ(ctx->film_active, 1);
    EXPECT_EQ(photo_current_shot(ctx), menu_get_photo_scene(save_host));
    EXPECT_STREQ(ctx->film.course, "ss_gion");

    /* the shot from the last frame: 85 mm, F5 nearest the disc's 4.5 (index 6) */
    PhotoShot *shot = menu_get_photo_scene(save_host);
    EXPECT_EQ(shot->replay, 1);
    EXPECT_EQ(shot->active, 1);
    EXPECT_NEAR(shot->focal, 85, 1e-4);
    EXPECT_EQ(shot->aperture, 6);
    EXPECT_EQ(shot->brightness, -4);
    EXPECT_EQ(shot->focus_distance, 9.5f);

    /* the view holds the last frame's camera and player car */
    float eye[3], basis[9], params[3];
    ASSERT_EQ(view_get_camera(ctx->view, eye, basis, params), 1);
    EXPECT_EQ(eye[0], 46);
    EXPECT_EQ(eye[2], -58);
    EXPECT_NEAR(params[1], 1 / tan(15 * M_PI / 180), 1e-5);
    EXPECT_NEAR(params[0], params[1] * 0.75, 1e-5);
    EXPECT_EQ(params[2], 0.5f);
    EXPECT_EQ(view_get_far(ctx->view), 900);
    float position[3], car_basis[9];
    ASSERT_EQ(view_get_player_pose(ctx->view, position, car_basis), 1);
    EXPECT_EQ(position[0], 40);
    EXPECT_NEAR(car_basis[0], cos(M_PI / 4), 1e-6) << "turned 45 degrees by its second angle";
    EXPECT_NEAR(car_basis[6], -sin(M_PI / 4), 1e-6);

    /* the shot's own camera is not put on the view while the film shows */
    shot->camera[0] = 500;
    photo_apply_shot(ctx, shot, 1.5f);
    ASSERT_EQ(view_get_camera(ctx->view, eye, basis, params), 1);
    EXPECT_EQ(eye[0], 46);

    /* the film's environment is its course's here: particles attached */
    EXPECT_NE(ctx->film_emitters, nullptr);
    EXPECT_NE(ctx->film_particles, nullptr);
    photo_leave(ctx);
    EXPECT_EQ(ctx->film_active, 0);
    EXPECT_EQ(ctx->film_emitters, nullptr);
    EXPECT_EQ(ctx->film_particles, nullptr);
    EXPECT_EQ(photo_current_shot(ctx), nullptr);
}

/* A film with its own environment takes its particles from it; one with
 * one frame develops (both snapshots the same frame). */
TEST_F(PhotoFilmOpenTest, AOneFrameFilmWithItsOwnEnvironment)
{
    FixtureFilm f = scene_film();
    f.frames.resize(1);
    f.environment = true;
    f.frames[0].particle_count = 1;
    std::string path = write_film(f);
    ASSERT_EQ(photo_open_film(ctx, save_host, path.c_str(), nullptr, nullptr), 1);
    ASSERT_NE(ctx->film_particles, nullptr);
    EXPECT_EQ(ctx->film_emitters, nullptr) << "no emitter records";
    EXPECT_EQ(ctx->film_particles->block, ctx->film.environment);
    EXPECT_EQ(ctx->film.frame_count, 1u);
    /* a second film replaces the first: its state let go first */
    ASSERT_EQ(photo_open_film(ctx, save_host, write_film(scene_film(), "b.ovx8film").c_str(), nullptr, nullptr), 1);
    EXPECT_EQ(ctx->film.frame_count, 2u);
    EXPECT_EQ(ctx->film_particles, nullptr);
}

TEST_F(PhotoFilmOpenTest, FilmsThatCannotBeDevelopedGiveNothing)
{
    struct Case {
        const char *what;
        void (*change)(FixtureFilm &);
    } cases[] = {
        {"too wide a photograph", [](FixtureFilm &f) { f.width = 16385; }},
        {"too tall a photograph", [](FixtureFilm &f) { f.height = 16385; }},
        {"a lens aspect of 0", [](FixtureFilm &f) { f.lens_aspect = 0; }},
        {"a negative lens aspect", [](FixtureFilm &f) { f.lens_aspect = -1; }},
        {"a field of view of 180", [](FixtureFilm &f) { f.frames[1].fov = 180; }},
        {"the first frame's eye on its target",
         [](FixtureFilm &f) {
             for (int i = 0; i < 3; i++)
                 f.frames[0].eye[i] = f.frames[0].target[i];
         }},
        {"an up vector along the view",
         [](FixtureFilm &f) {
             f.frames[1].up[0] = 6;
             f.frames[1].up[1] = 3;
             f.frames[1].up[2] = 5.66f;
         }},
        {"far before near", [](FixtureFilm &f) { f.frames[1].far_plane = 0.25f; }},
        {"a course the disc lacks", [](FixtureFilm &f) { f.course = "ss_sagano"; }},
        {"wheels the view cannot fit", [](FixtureFilm &f) { f.frames[0].cars[1].wheels[2][6] = 0; }},
        {"a camera aspect of 0", [](FixtureFilm &f) { f.frames[0].aspect = 0; }},
    };
    for (const Case &c : cases) {
        FixtureFilm f = scene_film();
        c.change(f);
        std::string path = write_film(f);
        EXPECT_EQ(photo_open_film(ctx, save_host, path.c_str(), nullptr, nullptr), 0) << c.what;
        EXPECT_EQ(ctx->film_active, 0) << c.what;
        EXPECT_EQ(ctx->film_particles, nullptr) << c.what;
        EXPECT_EQ(photo_current_shot(ctx), nullptr) << c.what;
    }

    std::string good = write_film(scene_film(), "good.ovx8film");
    std::vector<uint8_t> bytes = fixture_film(scene_film());
    bytes.resize(bytes.size() - 1);
    std::string cut = dir.file("cut.ovx8film");
    ASSERT_TRUE(save_write_container(cut.c_str(), bytes.data(), bytes.size()));
    std::string raw = dir.write("raw.ovx8film", std::string(64, 'x'));
    for (const std::string &path : {cut, raw, dir.file("missing.ovx8film")})
        EXPECT_EQ(photo_open_film(ctx, save_host, path.c_str(), nullptr, nullptr), 0) << path;
    EXPECT_EQ(photo_open_film(nullptr, save_host, good.c_str(), nullptr, nullptr), 0);
    EXPECT_EQ(photo_open_film(ctx, nullptr, good.c_str(), nullptr, nullptr), 0);
    EXPECT_EQ(photo_open_film(ctx, save_host, nullptr, nullptr, nullptr), 0);

    /* the shooting project has no "PreviewRoot": the loaded film is let go */
    EXPECT_EQ(photo_open_film(ctx, shoot_host, good.c_str(), nullptr, nullptr), 0);
    EXPECT_EQ(ctx->film_active, 0);
    EXPECT_EQ(photo_current_shot(ctx), nullptr);
    EXPECT_EQ(photo_open_film(ctx, save_host, good.c_str(), nullptr, nullptr), 1) << "still develops";
}

} // namespace
