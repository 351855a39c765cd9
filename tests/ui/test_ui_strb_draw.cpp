/* The strb player drawn for real through the video layer's quad batch
 * (Mesa under Xvfb) and read back. */
#include <gtest/gtest.h>

#include <stdlib.h>

#include "platform/video.h"
#include "ui/ui.h"
#include "tests/ui/strb/strb_support.h"
#include "tests/ui/ui_window.h"

namespace {

// Builds a strb file in memory, plays it through the video layer in a test window and checks
// single pixels of the frame read back. The window must open before the strb video hooks are set,
// and the hooks are removed before video shuts down. TearDown also runs when SetUp fails, so
// `started` records whether there is a window to close.
class StrbDrawTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_EQ(ui_test_window_open(), 0);
        started = true;
        ui_use_strb_video();
    }
    void TearDown() override
    {
        strb_set_video(nullptr);
        if (started)
            video_shutdown();
        fixture_set_env("KIVO_CAPTURE_SIZE", nullptr);
        fixture_set_env("KIVO_WINDOW_HIDDEN", nullptr);
    }
    bool started = false;
};

StrbFixturePath rectangle(float x0, float y0, float x1, float y1)
{
    StrbFixturePath path;
    path.sx = x0;
    path.sy = y0;
    // The last segment returns to the start point, which closes the outline.
    path.segments = {{0, 0, 0, x1, y0}, {0, 0, 0, x1, y1}, {0, 0, 0, x0, y1}, {0, 0, 0, x0, y0}};
    return path;
}

} // namespace

TEST_F(StrbDrawTest, ShapesLandOnTheVirtualScreen)
{
    StrbFixture f;
    StrbFixtureFillStyle red;
    red.color = {{255, 0, 0, 128}};
    f.fill_styles.push_back(red);
    StrbFixtureFillStyle gradient;
    gradient.kind = 1;
    f.fill_styles.push_back(gradient);
    StrbFixtureGradient g;
    // Both stops have the same blue, so the pixel check does not depend on where along the
    // gradient it falls.
    g.stops = {{0.0f, {{0, 0, 255, 128}}}, {1.0f, {{0, 0, 255, 128}}}};
    f.gradients.push_back(g);
    std::array<float, 16> m{};
    m[0] = m[5] = 1.0f;
    f.matrices.push_back(m);
    StrbFixtureShape shape;
    shape.bounds = {{100, 100, 200, 160}};
    shape.layers.push_back({StrbFixtureFill{0, {rectangle(100, 100, 200, 160)}},
                            StrbFixtureFill{1, {rectangle(300, 200, 400, 300)}}});
    f.shapes.push_back(shape);
    StrbFixtureSprite root;
    StrbFixturePlacement p;
    p.kind = 0;
    root.placements.push_back(p);
    f.sprites.push_back(root);
    StrbPlayer *player = strb_open_bytes(f.build());
    ASSERT_NE(player, nullptr);

    video_begin_frame();
    strb_draw(player);
    // Quads are batched, so they must be flushed before the frame is read.
    video_flush_quads();
    int w = 0, h = 0;
    uint8_t *pixels = video_read_frame(&w, &h);
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    /* rows top first, as the virtual screen counts */
    auto at = [&](int x, int y) { return pixels + ((size_t)y * w + x) * 4; };
    // Alpha 128 reads back as full 255 red, so it counts as opaque. The last two points lie
    // outside both rectangles.
    EXPECT_EQ(at(150, 130)[0], 255);
    EXPECT_EQ(at(150, 130)[2], 0);
    EXPECT_EQ(at(350, 250)[2], 255);
    EXPECT_EQ(at(50, 50)[0], 0);
    EXPECT_EQ(at(250, 130)[0], 0);
    free(pixels);
    video_end_frame();
    strb_close(player);
}
