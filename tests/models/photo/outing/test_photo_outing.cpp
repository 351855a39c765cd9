/*
 * Photo Outing on fixture photo projects: a photo over a race entered on
 * the shooting host and previewed on the saving host, leaving it with the
 * race camera back, the shutter, the preview's status line (on the test
 * disc's photo projects), and the save
 * of the photograph read back from its texture (drawn on Mesa under
 * Xvfb), whatever size the scripts claim; the launcher's run through the
 * application's table on the test disc.
 */
#include "models/photo/outing/photo_outing_testing.h"
#include "platform/app/config/app_hooks.h"
#include "race/race.h"
#include "tests/menu/menu_test_support.h"
#include "tests/ui/ui_window.h"
#include "tools/fixture/fixture_disc.h"

#include <stb/stb_image.h>

#include <math.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class PhotoOutingTest : public MenuTest {
  protected:
    PhotoOuting *ctx = nullptr;
    MenuHost *save_host = nullptr;
    RaceView *race_view = nullptr;
    /* the race camera: eye, a basis turned 90 degrees, focal values */
    const float eye[3] = {5, 1.5f, -3};
    const float basis[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};
    const float params[3] = {1.5f, 2, 0.25f};

    void SetUp() override
    {
        MenuTest::SetUp();
        /* the test disc's photo projects */
        add(fixture_disc_photo_shoot_project());
        add(fixture_disc_photo_save_project());
        add_pages("photo_lab", "PhotoLabProject", {"LabRoot"});
        /* with the camera read-out's movie */
        fixture_disc_add_race_screens(volume);
        ASSERT_NE(open("photo_shoot"), nullptr);
        char error[256] = "";
        save_host = menu_open_project_plain(disc, "photo_save", error, sizeof error);
        ASSERT_NE(save_host, nullptr) << error;
        capture_script_lines(save_host);
        ctx = photo_create(dir.file("VX8.VOL").c_str());
        ASSERT_NE(ctx, nullptr);
        race_view = view_create("race.iso");
        ASSERT_NE(race_view, nullptr);
        view_set_camera(race_view, eye, basis, params[0], params[1], params[2]);
        view_set_visible(race_view, 0);
    }

    void TearDown() override
    {
        photo_destroy(ctx);
        view_destroy(race_view);
        menu_close(save_host);
        save_reset();
        MenuTest::TearDown();
    }

    PhotoShot *shot(MenuHost *h) { return menu_get_photo_scene(h); }
    const char *current_page(MenuHost *h)
    {
        const char *name = ui_page_name(menu_get_ui_project(h), menu_get_current_page(h));
        return name ? name : "";
    }
    const char *status_text()
    {
        UiWidget *name = ui_find_child(ui_find_child(ui_page_root(menu_get_ui_project(save_host), 0), "CarScroll"),
                                       "Name");
        return name && name->text ? name->text : "";
    }
};

TEST_F(PhotoOutingTest, APhotoOverARaceShootsPreviewsAndGivesTheCameraBack)
{
    EXPECT_EQ(photo_tables_ok(ctx), 0); /* the volume has no game image */
    RaceView *no_camera = view_create("race.iso");
    EXPECT_EQ(photo_update_shoot(ctx, host, no_camera), 0);
    EXPECT_EQ(photo_current_shot(ctx), nullptr);
    view_destroy(no_camera);

    ASSERT_EQ(photo_update_shoot(ctx, host, race_view), 1);
    EXPECT_STREQ(current_page(host), "ShootRoot");
    EXPECT_EQ(ui_find_child(root("ShootRoot"), "Map")->visible, 0);
    PhotoShot *s = shot(host);
    ASSERT_EQ(photo_current_shot(ctx), s);
    EXPECT_EQ(s->active, 1);
    EXPECT_EQ(s->replay, 1);
    EXPECT_FLOAT_EQ(s->camera[0], 5);
    EXPECT_FLOAT_EQ(s->focal, 24); /* focal_y 2 x 12 */
    EXPECT_NEAR(s->yaw, 90, 1e-4);
    EXPECT_NEAR(s->pitch, 0, 1e-4);
    EXPECT_FLOAT_EQ(s->aperture, 6);
    EXPECT_EQ(s->shutter_index, 3);
    EXPECT_EQ(s->preset_count, 1); /* no car box: the race camera's own shot only */
    EXPECT_STREQ(s->colour_filter, "none");
    /* the read-out runs on the shooting page, its clock from the first frame */
    ASSERT_NE(ctx->race_photo, nullptr);
    EXPECT_EQ(ctx->status_tick, 0u);
    photo_update_status(ctx);
    EXPECT_NE(ctx->status_tick, 0u);

    /* a host without "PreviewRoot" leaves the shooting host in use */
    char error[256] = "";
    MenuHost *lab = menu_open_project_plain(disc, "photo_lab", error, sizeof error);
    ASSERT_NE(lab, nullptr) << error;
    EXPECT_EQ(photo_enter_preview(ctx, lab), 0);
    EXPECT_EQ(photo_current_shot(ctx), s);
    menu_close(lab);

    s->focal = 50;
    ASSERT_EQ(photo_enter_preview(ctx, save_host), 1);
    EXPECT_STREQ(current_page(save_host), "PreviewRoot");
    EXPECT_EQ(photo_current_shot(ctx), shot(save_host));
    EXPECT_EQ(memcmp(shot(save_host), s, sizeof *s), 0);

    photo_enter_shoot(ctx);
    EXPECT_EQ(photo_current_shot(ctx), s);
    EXPECT_STREQ(current_page(host), "ShootRoot");

    /* entering again while the view is borrowed keeps the race's camera */
    view_set_camera(race_view, s->camera, basis, 9, 9, 9);
    ASSERT_EQ(photo_update_shoot(ctx, host, race_view), 1);
    EXPECT_FLOAT_EQ(shot(host)->focal, 24);
    view_set_camera(race_view, s->camera, basis, 9, 9, 9);
    photo_leave(ctx);
    EXPECT_EQ(ctx->race_photo, nullptr);
    float e[3], b[9], p[3];
    ASSERT_EQ(view_get_camera(race_view, e, b, p), 1);
    EXPECT_EQ(memcmp(e, eye, sizeof e), 0);
    EXPECT_EQ(memcmp(b, basis, sizeof b), 0);
    EXPECT_EQ(memcmp(p, params, sizeof p), 0);
    EXPECT_EQ(view_is_visible(race_view), 0);
}

/* Without the read-out's movie no photo is taken over the race: the race
 * keeps its camera. */
TEST_F(PhotoOutingTest, NoPhotoOverARaceWithoutTheReadOut)
{
    PhotoOuting *bare = photo_create(dir.file("missing.vol").c_str());
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(photo_update_shoot(bare, host, race_view), 0);
    EXPECT_EQ(bare->race_photo, nullptr);
    float e[3], b[9], p[3];
    ASSERT_EQ(view_get_camera(race_view, e, b, p), 1);
    EXPECT_EQ(memcmp(e, eye, sizeof e), 0);
    EXPECT_EQ(memcmp(b, basis, sizeof b), 0);
    photo_destroy(bare);
}

/* The test disc's game image carries the camera tables: its F-numbers
 * cut to hundredths (2.8399 reads 2.83), the exposure pair read after
 * them; a volume without the game image has none. */
TEST(PhotoOutingDisc, TheCameraTablesComeFromTheGameImage)
{
    PhotoOuting *ctx = photo_create(KIVO_FIXTURE_DISC_IMAGE);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(photo_tables_ok(ctx), 1);
    EXPECT_FLOAT_EQ(kFixtureDiscApertures[3], 2.8399f);
    EXPECT_FLOAT_EQ(ctx->tables.apertures[3], 2.83f);
    EXPECT_FLOAT_EQ(ctx->tables.apertures[16], 22);
    EXPECT_EQ(ctx->tables.shutter_codes[3], -125);
    EXPECT_FLOAT_EQ(ctx->tables.colour_temperatures[6], 5500);
    EXPECT_NE(ctx->disc, nullptr);
    photo_destroy(ctx);
}

/* The launcher's run through the application's table on a volume with
 * the shooting project but no photo scene: the first scene stops the run
 * with nothing saved, and everything it opened is closed again. (The
 * test disc's four scenes are shot through the program.) */
TEST_F(PhotoOutingTest, TheLauncherPhotographStopsAtAMissingScene)
{
    AppModelsHooks app = {};
    photo_fill_hooks(&app, nullptr);
    ASSERT_NE(app.launcher_photograph, nullptr);
    std::string out = dir.file("gallery");
    testing::internal::CaptureStderr();
    int result = app.launcher_photograph(app.user, dir.file("VX8.VOL").c_str(), out.c_str());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 1);
    EXPECT_NE(err.find("launcher photograph: scene ss_brooklyn did not load"), std::string::npos) << err;
    std::error_code ec;
    EXPECT_TRUE(!fs::exists(out + "/photos", ec) || fs::is_empty(out + "/photos", ec));
    EXPECT_EQ(photo_launcher_photograph(dir.file("missing.iso").c_str(), out.c_str()), 1);
}

/* Entering a photo over a race through the application's table hands the
 * context the race's course services first, so the presets around the
 * car ask that race's course; a race that offers no view enters nothing. */
TEST_F(PhotoOutingTest, EnteringOverARaceTakesTheRacesCourseServices)
{
    AppModelsHooks app = {};
    photo_fill_hooks(&app, nullptr);
    ASSERT_NE(app.photo_enter_race, nullptr);
    RaceContext *race = race_context_create(dir.file("VX8.VOL").c_str());
    ASSERT_NE(race, nullptr);
    EXPECT_EQ(app.photo_enter_race(app.user, ctx, race, host), 0) << "no race scene, no view to borrow";
    EXPECT_EQ(ctx->callback_user, (void *)race);
    EXPECT_EQ(ctx->surface_fn, &race_photo_surface);
    EXPECT_EQ(ctx->sweep_fn, &race_photo_sweep);
    const float p[3] = {0, 0, 0};
    EXPECT_LT(ctx->surface_fn(ctx->callback_user, p), 0) << "no race session: no surface";
    race_context_destroy(race);
}

TEST_F(PhotoOutingTest, TheShutterActivatesShootOnlyOnTheShootingPage)
{
    UiWidget *shoot = ui_find_child(ui_find_child(root("ShootRoot"), "Panel"), "Shoot");
    ASSERT_NE(shoot, nullptr);
    menu_bind_native(host, shoot, "onActivate", log_native, (void *)"onActivate");
    photo_press_shoot(ctx); /* idle */
    ASSERT_EQ(photo_update_shoot(ctx, host, race_view), 1);
    ASSERT_EQ(photo_enter_preview(ctx, save_host), 1);
    photo_press_shoot(ctx); /* the preview shows */
    EXPECT_TRUE(calls.empty());
    photo_enter_shoot(ctx);
    photo_press_shoot(ctx);
    EXPECT_EQ(calls, (std::vector<std::string>{"Shoot.onActivate"}));
    photo_press_shoot(nullptr);
}

/* The test disc's shooting project as a scene shoot walks it: Shoot opens
 * "DevelopRoot", an activation there asks for the save (the scripts get
 * the hook's answer), a cancel goes back to shooting. */
TEST_F(PhotoOutingTest, TheDiscShootProjectDevelopsAndSavesOnActivation)
{
    static int saves;
    saves = 0;
    menu_set_photo_hook(host, [](void *) { return ++saves, 1; }, nullptr);
    int32_t shoot_page = -1;
    for (int32_t i = 0; i < ui_page_count(menu_get_ui_project(host)); i++)
        if (strcmp(ui_page_name(menu_get_ui_project(host), i), "ShootRoot") == 0)
            shoot_page = i;
    ASSERT_GE(shoot_page, 0);
    menu_start_page(host, shoot_page);
    menu_tick(host);
    UiWidget *shoot = ui_find_child(ui_find_child(root("ShootRoot"), "Panel"), "Shoot");
    ASSERT_NE(shoot, nullptr);
    menu_set_focus(host, shoot);
    menu_input(host, MENU_INPUT_ACTIVATE);
    EXPECT_STREQ(current_page(host), "DevelopRoot") << all_script_lines();
    EXPECT_EQ(saves, 0);
    menu_input(host, MENU_INPUT_ACTIVATE);
    EXPECT_EQ(saves, 1) << all_script_lines();
    menu_input(host, MENU_INPUT_CANCEL);
    EXPECT_STREQ(current_page(host), "ShootRoot");
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(all_script_lines(), "");
}

/* The photograph's texture, the save folder and what the shot claims. */
class PhotoSaveTest : public PhotoOutingTest {
  protected:
    FixtureTempDir saves;
    std::vector<uint8_t> pixels; /* bottom row first, as the texture holds it */
    enum { W = 7, H = 5 };

    void SetUp() override
    {
        PhotoOutingTest::SetUp();
        ASSERT_EQ(ui_test_window_open(), 0);
        ASSERT_EQ(photo_update_shoot(ctx, host, race_view), 1);
        ASSERT_EQ(photo_enter_preview(ctx, save_host), 1);
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++)
                pixels.insert(pixels.end(), {(uint8_t)(x * 30), (uint8_t)(y * 50), (uint8_t)(x + y), 255});
        ctx->photo_texture = video_create_texture(W, H, pixels.data());
        ASSERT_NE(ctx->photo_texture, nullptr);
        ctx->rendered = 1;
    }
    void TearDown() override
    {
        video_free_texture(ctx->photo_texture);
        ctx->photo_texture = nullptr;
        PhotoOutingTest::TearDown();
        ui_test_window_close();
    }
    std::string folder() const { return saves.path().substr(0, saves.path().size() - 1); }
    std::vector<std::string> photos() const
    {
        std::vector<std::string> names;
        if (fs::exists(saves.file("photos")))
            for (const auto &e : fs::directory_iterator(saves.file("photos")))
                names.push_back(e.path().filename().string());
        return names;
    }
};

TEST_F(PhotoSaveTest, TheSaveReadsTheTextureAtItsOwnSize)
{
    save_open_folder(folder().c_str());
    PhotoShot *s = photo_current_shot(ctx);
    /* scripts write these: a claim of 1 x 1 still saves the whole texture */
    s->photo_width = s->photo_height = 1;
    ASSERT_EQ(photo_save_png(ctx), 1);
    std::vector<std::string> names = photos();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].substr(0, 6), "photo-");
    EXPECT_EQ(names[0].substr(names[0].size() - 8), "-001.png");
    EXPECT_EQ(std::string(photo_saved_path(ctx)), saves.file("photos/" + names[0]));
    int w = 0, h = 0, n = 0;
    uint8_t *rgba = stbi_load(photo_saved_path(ctx), &w, &h, &n, 4);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(w, W);
    EXPECT_EQ(h, H);
    EXPECT_EQ(n, 4);
    for (int y = 0; y < H; y++)
        EXPECT_EQ(memcmp(rgba + y * W * 4, &pixels[(H - 1 - y) * W * 4], W * 4), 0) << "file row " << y;
    stbi_image_free(rgba);

    /* the preview page tells of it */
    photo_update_status(ctx);
    EXPECT_STREQ(status_text(), "Photo saved (PNG). Esc: return");

    /* a key released on the page saves through the host's hook: the next number */
    menu_key_event(save_host, 0xFF0D, 1);
    EXPECT_NE(std::string(photo_saved_path(ctx)).find("-002.png"), std::string::npos) << all_script_lines();
}

TEST_F(PhotoSaveTest, RefusedSavesWriteNothing)
{
    PhotoShot *s = photo_current_shot(ctx);
    struct Case {
        const char *what;
        int32_t width, height;
        const char *folder;
        bool path_kept;
    } cases[] = {
        {"no photograph yet", 0, 0, nullptr, true},
        {"a claim past 16384", 16385, 5, nullptr, true},
        {"saving switched off", 7, 5, "", false},
    };
    for (const Case &c : cases) {
        strcpy(ctx->saved_path, "earlier.png");
        s->photo_width = c.width;
        s->photo_height = c.height;
        save_open_folder(c.folder ? c.folder : folder().c_str());
        EXPECT_EQ(photo_save_png(ctx), 0) << c.what;
        EXPECT_STREQ(photo_saved_path(ctx), c.path_kept ? "earlier.png" : "") << c.what;
        EXPECT_TRUE(photos().empty()) << c.what;
    }

    /* the photograph face saves on request and the status line tells */
    ctx->save_failed = 0;
    s->save_request = 1;
    s->active = 1;
    UiWidget face = {};
    face.kind = "PhotoRenderFace";
    video_begin_frame();
    EXPECT_EQ(photo_face_hook(ctx, &face, 100, 100, 200, 150, 1), 1);
    video_end_frame();
    EXPECT_EQ(s->save_request, 0);
    EXPECT_EQ(ctx->save_failed, 1);
    photo_update_status(ctx);
    EXPECT_STREQ(status_text(), "PNG save failed. Check the save folder.");
}

TEST_F(PhotoSaveTest, NoStatusBeforeAPhotographOrAnOutcome)
{
    photo_update_status(ctx);
    EXPECT_STREQ(status_text(), ""); /* neither a path nor a failure */
    ctx->rendered = 0;
    ctx->save_failed = 1;
    photo_update_status(ctx);
    EXPECT_STREQ(status_text(), "");
}

TEST_F(PhotoSaveTest, FacesNeedAnActiveShotAndAKnownKind)
{
    PhotoShot *s = photo_current_shot(ctx);
    UiWidget face = {};
    struct Case {
        const char *what, *kind;
        float w, opacity;
        int active;
    } cases[] = {
        {"unknown kind", "Composite", 100, 1, 1},
        {"no width", "PhotoRenderFace", 0, 1, 1},
        {"transparent", "PhotoRenderFace", 100, 0, 1},
        {"NaN opacity", "PhotoRenderFace", 100, NAN, 1},
        {"inactive shot", "PhotoRenderFace", 100, 1, 0},
    };
    for (const Case &c : cases) {
        face.kind = c.kind;
        s->active = c.active;
        s->save_request = 1;
        EXPECT_EQ(photo_face_hook(ctx, &face, 0, 0, c.w, 100, c.opacity), 0) << c.what;
        EXPECT_EQ(s->save_request, 1) << c.what;
    }
    EXPECT_EQ(photo_face_hook(nullptr, &face, 0, 0, 100, 100, 1), 0);
    /* without a drawable scene or camera tables no photograph is made */
    s->active = 1;
    ctx->rendered = 0;
    face.kind = "PhotoRenderFace";
    video_begin_frame();
    EXPECT_EQ(photo_face_hook(ctx, &face, 0, 0, 100, 100, 1), 0);
    video_end_frame();
    EXPECT_EQ(ctx->rendered, 0);
}

} // namespace
