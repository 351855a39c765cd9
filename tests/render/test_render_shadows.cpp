/*
 * The screen-space shadows on a real context: the planar shadow darkens
 * the scene by its opacity inside a wide silhouette projected onto its
 * plane, leaves the outside alone and hides behind a nearer surface; the
 * ground shadow darkens the ground under a model by its darkness.
 */
#include "tests/render/render_test_support.h"

namespace {

class PicturesShadows : public RenderWindow {};

const uint8_t kBackground[3] = {200, 100, 50};

IgnoreRect band(float x0, float y0, float x1, float y1, float d)
{
    return {x0 - d, y0 - d, x1 + d, y1 + d};
}

} // namespace

TEST_F(PicturesShadows, PlanarAndGroundShadows)
{
    FixtureTempDir dir;
    /* the silhouette at depth 5, cast along +z onto the plane z = 10,
     * where it covers x -0.5..0.5 and y -0.4..0.4 of the picture */
    TestModel caster;
    caster.rectangle(-5, -4, 5, 4, 5);
    GpuModel *shadow_model = caster.upload();
    TestModel near;
    const float grey[3] = {0.5f, 0.5f, 0.5f};
    screen_rect(near, 0.25f, -0.2f, 0.75f, 0.2f, 3.0f, grey);
    make_flat(near);
    GpuModel *near_model = near.upload();
    ASSERT_NE(shadow_model, nullptr);
    ASSERT_NE(near_model, nullptr);
    ModelDraw camera = test_camera();
    PlanarShadow *slot = nullptr;
    const float plane[4] = {0, 0, 1, -10}, along[3] = {0, 0, 1}, sideways[3] = {1, 0, 0};
    const float identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    const float tint[3] = {0, 0, 0};
    EXPECT_EQ(gl.kivo_glGetError(), (GLenum)GL_NO_ERROR);
    Capture got = frame(kBackground, [&] {
        render_draw_model(near_model, &camera);
        EXPECT_EQ(render_begin_planar_shadow(&slot, &camera, plane, sideways), 0) << "light along the plane";
        ASSERT_EQ(render_begin_planar_shadow(&slot, &camera, plane, along), 1);
        render_draw_planar_shadow_model(slot, shadow_model, identity);
        render_end_planar_shadow(slot, 0.5f, tint);
    });
    const uint8_t darker[3] = {100, 50, 25}, grey_byte[3] = {128, 128, 128};
    /* the mask is half the picture's size and blurred by a texel each way:
     * its edges are not compared */
    expect_picture(got,
                   im_expected(dir, kBackground,
                               {im_rect(-0.5f, -0.4f, 0.5f, 0.4f, darker), im_rect(0.25f, -0.2f, 0.75f, 0.2f, grey_byte)}),
                   1, "planar", {band(-0.5f, -0.4f, -0.5f, 0.4f, 0.04f), band(0.5f, -0.4f, 0.5f, 0.4f, 0.04f),
                                 band(-0.5f, -0.4f, 0.5f, -0.4f, 0.04f), band(-0.5f, 0.4f, 0.5f, 0.4f, 0.04f)});
    render_free_planar_shadow(slot);

    /* the ground shadow: a square at height 1 under a light at height 4,
     * seen from 10 above */
    TestModel square;
    const float a[3] = {-2, 1, -2}, b[3] = {2, 1, -2}, c[3] = {2, 1, 2}, d[3] = {-2, 1, 2};
    square.triangle(a, b, c);
    square.triangle(a, c, d);
    GpuModel *ground_model = square.upload();
    ASSERT_NE(ground_model, nullptr);
    ModelDraw above = test_camera();
    above.cam[1] = 10;
    above.forward[0] = 0, above.forward[1] = -1, above.forward[2] = 0;
    above.up[0] = 0, above.up[1] = 0, above.up[2] = 1;
    const float light[3] = {0, 4, 0}, low_light[3] = {0, 0.1f, 0};
    got = frame(kBackground, [&] {
        EXPECT_EQ(render_draw_ground_shadow(ground_model, &above, low_light, 0.6f, 1.0f), 0);
        EXPECT_EQ(render_draw_ground_shadow(ground_model, &above, light, 0.0f, 1.0f), 0);
        EXPECT_EQ(render_draw_ground_shadow(ground_model, &above, light, 0.6f, 1.0f), 1);
    });
    /* 200, 100, 50 x (1 - 0.6) at the centre; the corners untouched */
    const uint8_t *centre = got.at_ndc(0, 0), *corner = got.at_ndc(-0.9f, 0.9f);
    for (int ch = 0; ch < 3; ch++) {
        EXPECT_NEAR(centre[ch], kBackground[ch] * 0.4, 1.0) << ch;
        EXPECT_EQ(corner[ch], kBackground[ch]) << ch;
    }
    render_free_model(shadow_model);
    render_free_model(near_model);
    render_free_model(ground_model);
}
