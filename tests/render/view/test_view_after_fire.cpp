/* The after-fire on Mesa, seen from straight above a grey ground: the
 * frame an intensity picks, the entries the pipes share, the ground glow
 * under a shown effect frame, and a disc without the model. */
#include "tests/render/render_test_support.h"
#include "tests/render/view/view_test_after_fire.h"
#include "tests/render/view/view_test_course.h"

#include <gtest/gtest.h>

#include <math.h>

namespace {

const uint8_t kGround[3] = {64, 64, 64};
class ViewAfterFire : public RenderWindow {
  protected:
    void SetUp() override
    {
        RenderWindow::SetUp();
        scene = (CourseScene *)calloc(1, sizeof(CourseScene));
        /* the course's look: red flames at alpha 1, both size factors 1 */
        const float tail[6] = {1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
        memcpy(scene->tail, tail, sizeof tail);
        car.pitch_cosine = 1.0f;
    }
    void TearDown() override
    {
        if (view) {
            view->scene = nullptr;
            view_destroy(view);
        }
        free(scene);
    }
    void open(bool with_model)
    {
        FixtureVolume v;
        v.add_path(with_model ? "/race/after_fire.mdl" : "/race/other.mdl", after_fire_model(), false);
        view = view_create(dir.write("VX8.VOL", v.build()).c_str());
        ASSERT_NE(view, nullptr);
        view->scene = scene;
    }

    FixtureTempDir dir;
    RaceView *view = nullptr;
    CourseScene *scene = nullptr;
    CarModel car = {};
};

bool flame_at(const Capture &c, float x, float z)
{
    const uint8_t *p = c.at_ndc(x / 5.0f, z / 5.0f);
    return p[0] > p[1] + 40;
}

} // namespace

TEST(ViewAfterFireFrames, IntensityPicksTheFrameAndItsBlend)
{
    struct Case {
        float intensity;
        int frame;
        float weight;
    } cases[] = {{1.0f, 5, 0.0f}, {0.5f, 3, 0.0f}, {0.25f, 1, 0.5f}, {0.9f, 5, 0.4f}};
    for (const Case &c : cases) {
        float weight = -1.0f;
        EXPECT_EQ(view_afterfire_frame(c.intensity, &weight), c.frame) << c.intensity;
        EXPECT_NEAR(weight, c.weight, 1e-5f) << c.intensity;
    }
}

TEST_F(ViewAfterFire, SixPipesShareTheFourEntriesAndTheGlowNeedsAShownGround)
{
    open(true);
    /* six pipes along x on the ground plane pointing along +z; entries: 1.0 (frame 5), 0.25
     * (frame 1), 0 (nothing), 0.5 (frame 3) */
    car.exhaust_count = 6;
    for (int j = 0; j < 6; j++) {
        const float pipe[6] = {-4.0f + 1.5f * j, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
        memcpy(car.exhausts[j], pipe, sizeof pipe);
    }
    const float afterfire[12] = {1.0f, 0.25f, 0.0f, 0.5f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    const int expected_frame[6] = {5, 1, -1, 3, 5, 1};
    ModelDraw d = test_camera_above(5.0f);
    SlotFx fx = {};
    fx.basis[0] = fx.basis[4] = fx.basis[8] = 1.0f;
    Capture flames = frame(kGround, [&] { view_draw_afterfire(view, &car, &d, afterfire, &fx); });
    ASSERT_NE(view->afterfire_flames[0], nullptr);
    for (int j = 0; j < 6; j++) {
        float x = -4.0f + 1.5f * j + 0.1f;
        for (int k = 0; k < VIEW_AFTERFIRE_FRAMES; k++)
            EXPECT_EQ(flame_at(flames, x, kFrameStep * k + 0.1f), k == expected_frame[j])
                << "pipe " << j << " frame " << k << " " << rgb_text(flames.at_ndc(x / 5, (kFrameStep * k + 0.1f) / 5));
        EXPECT_FALSE(flame_at(flames, x, -0.6f)) << "no glow without a shown effect frame, pipe " << j;
    }

    /* a shown ground frame: the glow lies under every burning pipe */
    fx.shown = 1;
    Capture glow = frame(kGround, [&] { view_draw_afterfire(view, &car, &d, afterfire, &fx); });
    for (int j = 0; j < 6; j++)
        EXPECT_EQ(flame_at(glow, -4.0f + 1.5f * j + 0.1f, -0.6f), expected_frame[j] >= 0) << "glow of pipe " << j;

    /* a pipe pointing along +x turns its flames a quarter turn: model
     * (x, z) lies at (z, -x) */
    car.exhaust_count = 1;
    const float sideways[6] = {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    memcpy(car.exhausts[0], sideways, sizeof sideways);
    Capture turned = frame(kGround, [&] { view_draw_afterfire(view, &car, &d, afterfire, nullptr); });
    EXPECT_TRUE(flame_at(turned, 5 * kFrameStep + 0.1f, -0.1f));
    EXPECT_FALSE(flame_at(turned, 0.1f, 5 * kFrameStep + 0.1f));
}

TEST_F(ViewAfterFire, ADiscWithoutTheModelIsReportedOnce)
{
    open(false);
    car.exhaust_count = 1;
    const float pipe[6] = {0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 1.0f};
    memcpy(car.exhausts[0], pipe, sizeof pipe);
    const float afterfire[12] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    ModelDraw d = test_camera_above(5.0f);
    testing::internal::CaptureStderr();
    Capture c = frame(kGround, [&] {
        view_draw_afterfire(view, &car, &d, afterfire, nullptr);
        view_draw_afterfire(view, &car, &d, afterfire, nullptr);
    });
    std::string err = testing::internal::GetCapturedStderr();
    size_t at = err.find("race: no after fire model\n");
    EXPECT_NE(at, std::string::npos) << err;
    EXPECT_EQ(err.find("race: no after fire model", at + 1), std::string::npos) << "once: " << err;
    EXPECT_FALSE(flame_at(c, 0.1f, 5 * kFrameStep + 0.1f));
}
