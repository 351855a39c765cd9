/*
 * The main program's console colours on a real context: the vertex-colour
 * mode with its untextured factor, the console's three fixed lights, and
 * per-vertex fog, each against the value the formulas give, drawn as
 * ImageMagick outlines.
 */
#include "tests/render/render_test_support.h"

namespace {

class PicturesShading : public RenderWindow {};

const uint8_t kBackground[3] = {10, 20, 30};

/* An axis-aligned square of the -1..1 picture drawn at depth z. */
size_t screen_square(TestModel &m, float half, float z, const float rgb[3] = nullptr)
{
    return m.rectangle(-half * z, -half * z, half * z, half * z, z, rgb);
}

std::pair<std::string, std::string> square_shape(float half, const uint8_t rgb[3])
{
    return {im_colour(rgb), im_polygon({{-half, -half}, {half, -half}, {half, half}, {-half, half}})};
}

} // namespace

TEST_F(PicturesShading, ConsoleColoursLightsAndFog)
{
    FixtureTempDir dir;
    /* (0.5, 0.25, 1.0) x 2 x 128/255, each channel at most 1 */
    {
        TestModel m;
        const float rgb[3] = {0.5f, 0.25f, 1.0f};
        screen_square(m, 0.25f, 2.0f, rgb);
        GpuModel *gpu = m.upload();
        ASSERT_NE(gpu, nullptr);
        ModelDraw d = test_camera();
        d.unlit = 1;
        d.color_scale = 2.0f;
        Capture got = frame(kBackground, [&] { render_draw_model(gpu, &d); });
        const uint8_t want_rgb[3] = {128, 64, 255};
        expect_picture(got, im_expected(dir, kBackground, {square_shape(0.25f, want_rgb)}), 0, "unlit");
        render_free_model(gpu);
    }
    /* white, normal up, no ambient or specular colour: the first light's
     * 0.57735 plus 0.9759 of the second at 60/255 */
    {
        TestModel m;
        const float a[3] = {-1.2f, -1.2f, 2.0f}, b[3] = {1.2f, -1.2f, 2.0f}, c[3] = {0.0f, 1.2f, 2.0f};
        AssetTriangle &t = m.triangle(a, b, c);
        for (AssetVertex &v : t.v) {
            v.normal[0] = 0, v.normal[1] = 1, v.normal[2] = 0;
            memset(v.color1, 0, sizeof v.color1);
            memset(v.color2, 0, sizeof v.color2);
        }
        GpuModel *gpu = m.upload();
        ASSERT_NE(gpu, nullptr);
        ModelDraw d = test_camera();
        Capture got = frame(kBackground, [&] { render_draw_model(gpu, &d); });
        const uint8_t grey[3] = {206, 206, 206};
        expect_picture(got,
                       im_expected(dir, kBackground,
                                   {{im_colour(grey), im_polygon({{-0.6f, -0.6f}, {0.6f, -0.6f}, {0.0f, 0.6f}})}}),
                       0, "lit");
        render_free_model(gpu);
    }
    /* fog from depth 100 to a floor of 0: a white surface at 200 keeps
     * 127/255 of its colour over black fog */
    {
        TestModel m;
        const float rgb[3] = {2.0f, 2.0f, 2.0f};
        screen_square(m, 0.3f, 200.0f, rgb);
        GpuModel *gpu = m.upload();
        ASSERT_NE(gpu, nullptr);
        ModelDraw d = test_camera();
        d.unlit = 1;
        d.fog_on = 1;
        d.fog_start = 100.0f;
        d.fog_floor = 0.0f;
        Capture got = frame(kBackground, [&] { render_draw_model(gpu, &d); });
        const uint8_t fogged[3] = {127, 127, 127};
        expect_picture(got, im_expected(dir, kBackground, {square_shape(0.3f, fogged)}), 0, "fog");
        /* nearer than the fog start: no fog */
        TestModel near;
        screen_square(near, 0.3f, 50.0f, rgb);
        GpuModel *clear = near.upload();
        got = frame(kBackground, [&] { render_draw_model(clear, &d); });
        const uint8_t white[3] = {255, 255, 255};
        expect_picture(got, im_expected(dir, kBackground, {square_shape(0.3f, white)}), 0, "no fog");
        render_free_model(gpu);
        render_free_model(clear);
    }
}
