/*
 * The face resources of a project on a real GL context: FlashFace sets
 * shared by path and uploaded once, refused flip-books reported once,
 * ModelFace models through the load hook and environment images.
 */
#include "platform/video.h"
#include "ui/ui.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_flash.h"
#include "tools/fixture/fixture_project.h"
#include "tools/fixture/fixture_volume.h"

#include "tests/ui/ui_support.h"
#include "tests/ui/ui_window.h"
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

namespace {

// The hooks have no per-test state, so they count into these globals. SetUp zeroes them to keep
// the tests independent of their order.
int g_loads, g_frees;

void *count_load(const uint8_t *bytes, uint64_t size)
{
    // Counted before the bytes are judged, so a refused model counts as a load too.
    g_loads++;
    // Size is tested first so that an empty file is never read. The one allocated byte only
    // provides a distinct non-null pointer, which count_free must release.
    return size > 0 && bytes[0] == 'M' ? malloc(1) : nullptr;
}

void count_free(void *model)
{
    g_frees++;
    free(model);
}

class UiResourceTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_EQ(ui_test_window_open(), 0);
        g_loads = g_frees = 0;
    }
    void TearDown() override
    {
        // The project goes first, while its volume and the GL context are still open. A test that
        // destroys the project itself must set the pointer to null, or it would be destroyed twice
        // here.
        ui_destroy_project(project);
        disc_close_volume(volume);
        ui_test_window_close();
    }
    UiProject *open()
    {
        // Pages and volume files are taken over at this point, so a test fills both before calling
        // open().
        FixtureProject p;
        p.name = "vxmode";
        p.layout = fixture_project_layout({{"Top", ""}});
        p.pages = pages;
        p.add_to(fv);
        project = ui_test_load_project(dir, fv, "vxmode", &volume);
        return project;
    }
    FixtureTempDir dir;
    FixtureVolume fv;
    std::vector<FixtureProjectPage> pages;
    DiscVolume *volume = nullptr;
    UiProject *project = nullptr;
};

} // namespace

TEST_F(UiResourceTest, FlashSetsSharedByPathAndFailuresReportedOnce)
{
    FixtureProjectPage page;
    page.name = "Top";
    // This book lives in the page's own package and has no leading slash; the other files are
    // added to the volume under absolute paths.
    page.package.push_back({"anim/spin.strb", fixture_flash_book(4, true).build()});
    pages.push_back(page);
    StrbFixture movie = fixture_flash_book(2, false);
    movie.sprites[0].placements[0].kind = 2; /* a clip: a movie, not a flip-book */
    fv.add_path("/anim/movie.strb", movie.build(), false);
    fv.add_path("/anim/disc.strb", fixture_flash_book(3, false).build(), true);
    ASSERT_NE(open(), nullptr);

    // Capturing starts after the project is loaded, so the exact text below holds only what the
    // set requests print.
    testing::internal::CaptureStderr();
    UiFlashSet *a = ui_flash_set(project, 0, "anim/spin.strb");
    UiFlashSet *b = ui_flash_set(project, 0, "anim/spin.strb");
    UiFlashSet *disc = ui_flash_set(project, 0, "/anim/disc.strb");
    UiFlashSet *bad = ui_flash_set(project, 0, "anim/movie.strb");
    UiFlashSet *bad2 = ui_flash_set(project, 0, "anim/movie.strb");
    UiFlashSet *none = ui_flash_set(project, 0, "anim/none.strb");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "flash: anim/spin.strb, 1 images, 4 frames at 30.000 fps\n"
              "flash: /anim/disc.strb, 1 images, 3 frames at 30.000 fps\n"
              "ui: unsupported or missing FlashFace anim/movie.strb\n"
              "ui: unsupported or missing FlashFace anim/none.strb\n");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    ASSERT_NE(a->textures, nullptr);
    ASSERT_NE(a->textures[0], nullptr);
    EXPECT_EQ(a->textures[0]->width, 4);
    EXPECT_EQ(a->frames.loop_length, 3u);
    ASSERT_NE(disc, nullptr);
    EXPECT_NE(disc->textures, nullptr);
    // A failure still yields a set, but one with no textures and zero frames. Getting the same set
    // back for the second request is why its message appears once.
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad, bad2);
    EXPECT_EQ(bad->textures, nullptr);
    EXPECT_EQ(bad->frames.frame_count, 0u);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->textures, nullptr);
    EXPECT_EQ(ui_flash_set(project, 0, nullptr), nullptr);
    // One set for each distinct path: spin, disc, movie and none. Failed paths count, while
    // repeated requests and the null path add nothing.
    EXPECT_EQ(project->flash_set_count, 4);
}

TEST_F(UiResourceTest, ModelsThroughTheLoadHookOncePerPath)
{
    fv.add_path("/model/car.mdl", {'M', 'D', 'L'}, false);
    fv.add_path("/model/bad.mdl", {'X'}, false);
    fv.add_path("/image/env.img", fixture_tex1_picture(8, 8, 8, 8, 3), false);
    ASSERT_NE(open(), nullptr);
    // Without a hook nothing is remembered, so the same path can still load once hooks are set.
    EXPECT_EQ(ui_model(project, 0, "model/car.mdl"), nullptr) << "no load hook";
    EXPECT_EQ(project->model_count, 0);
    UiModelHooks hooks = {count_load, nullptr, count_free};
    ASSERT_EQ(ui_set_model_hooks(project, &hooks), 1);

    testing::internal::CaptureStderr();
    void *car = ui_model(project, 0, "model/car.mdl");
    EXPECT_EQ(ui_model(project, 0, "model/car.mdl"), car);
    EXPECT_EQ(ui_model(project, 0, "model/bad.mdl"), nullptr);
    EXPECT_EQ(ui_model(project, 0, "model/bad.mdl"), nullptr);
    EXPECT_EQ(ui_model(project, 0, "model/missing.mdl"), nullptr);
    EXPECT_EQ(ui_model(project, 0, "model/missing.mdl"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ui: cannot render model model/bad.mdl\n"
              "ui: cannot render model model/missing.mdl\n");
    EXPECT_NE(car, nullptr);
    // One call each for car.mdl and bad.mdl; the repeated requests, including the one for the
    // refused model, do not call the hook again.
    EXPECT_EQ(g_loads, 2) << "the missing file never reaches the hook";
    EXPECT_EQ(ui_set_model_hooks(project, &hooks), 0) << "hooks stay with the models they made";

    char text[] = "X { env_image_path string {\"image/env.img\"} }";
    UiLayoutNode *with = ui_layout_parse(text, sizeof text - 1, nullptr, 0);
    char text2[] = "X { env_image_path string {\"image/none.img\"} }";
    UiLayoutNode *missing = ui_layout_parse(text2, sizeof text2 - 1, nullptr, 0);
    char text3[] = "X { }";
    UiLayoutNode *without = ui_layout_parse(text3, sizeof text3 - 1, nullptr, 0);
    ASSERT_NE(with, nullptr);
    const UiImage *env = ui_env_image(project, 0, with);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->width, 8);
    EXPECT_EQ(ui_env_image(project, 0, with), env);
    EXPECT_EQ(ui_env_image(project, 0, missing), nullptr);
    EXPECT_EQ(ui_env_image(project, 0, missing), nullptr);
    EXPECT_EQ(ui_env_image(project, 0, without), nullptr);
    // The found and the failed path each take an entry; the node without a path takes none.
    EXPECT_EQ(project->environment_image_count, 2);
    ui_layout_free(with);
    ui_layout_free(missing);
    ui_layout_free(without);

    // Destroyed here rather than in TearDown so that the count can be checked. Two loads ran but
    // only car.mdl produced a model, hence one free.
    ui_destroy_project(project);
    project = nullptr;
    EXPECT_EQ(g_frees, 1);
}
