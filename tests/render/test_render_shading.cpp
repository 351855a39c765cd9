/*
 * The main program's console colours on a real context: the vertex-colour
 * mode with its untextured factor, the console's three fixed lights, a
 * face normal standing in for a missing vertex normal, and per-vertex
 * fog, each against the value the formulas give, drawn as ImageMagick
 * outlines; then mirrored drawing (below the floor, with the winding
 * turned) and the default depth range.
 */
#include "tests/render/render_test_support.h"

namespace {

const uint8_t kBackground[3] = {10, 20, 30};

class PicturesShading : public RenderWindow {
  protected:
    /* A white triangle of the given vertex normals, without ambient or
     * specular colour, lit by the console's lights: grey all over. */
    void lit_triangle(FixtureTempDir &dir, const float normal[3], uint8_t grey, const char *what)
    {
        TestModel m;
        const float a[3] = {-1.2f, -1.2f, 2.0f}, b[3] = {1.2f, -1.2f, 2.0f}, c[3] = {0.0f, 1.2f, 2.0f};
        AssetTriangle &t = m.triangle(a, b, c);
        for (AssetVertex &v : t.v) {
            memcpy(v.normal, normal, sizeof v.normal);
            memset(v.color1, 0, sizeof v.color1);
            memset(v.color2, 0, sizeof v.color2);
        }
        GpuModel *gpu = m.upload();
        ASSERT_NE(gpu, nullptr);
        ModelDraw d = test_camera();
        Capture got = frame(kBackground, [&] { render_draw_model(gpu, &d); });
        const uint8_t colour[3] = {grey, grey, grey};
        expect_picture(got,
                       im_expected(dir, kBackground,
                                   {{im_colour(colour), im_polygon({{-0.6f, -0.6f}, {0.6f, -0.6f}, {0.0f, 0.6f}})}}),
                       0, what);
        render_free_model(gpu);
    }
};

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

TEST_F(PicturesShading, ColoursLightsFogMirrorsAndDepthRange)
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
    const float up[3] = {0, 1, 0}, none[3] = {0, 0, 0};
    lit_triangle(dir, up, 206, "lit");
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
    /* a vertex normal of zero length: the face normal (second corner minus
     * first) x (third minus first), here away from the camera, lit by the
     * first light alone: 0.57735 */
    lit_triangle(dir, none, 147, "face normal");
    /* mirrored in y = 0: a square above the floor shows below it with the
     * same faces kept (the winding turns with the picture), turned again by
     * flip_winding it is culled; one below the floor is dropped */
    {
        TestModel above, below;
        const float rgb[3] = {1, 1, 1};
        above.rectangle(-1.0f, 0.5f, 1.0f, 1.5f, 5.0f, rgb);
        below.rectangle(-1.0f, -1.5f, 1.0f, -0.5f, 5.0f, rgb);
        for (TestModel *m : {&above, &below}) {
            make_flat(*m);
            for (AssetTriangle &t : m->triangles)
                t.state[RENDER_STATE_CULL] = 1;
        }
        GpuModel *up = above.upload(), *down = below.upload();
        ASSERT_NE(up, nullptr);
        ASSERT_NE(down, nullptr);
        const uint8_t white[3] = {255, 255, 255};
        const struct {
            const char *what;
            GpuModel *model;
            int mirror, flip;
            float y0, y1; /* the square shown, or none when equal */
        } rows[] = {{"above", up, 0, 0, 0.1f, 0.3f},
                    {"mirrored", up, 1, 0, -0.3f, -0.1f},
                    {"mirrored and flipped", up, 1, 1, 0, 0},
                    {"below the floor", down, 1, 0, 0, 0}};
        for (const auto &r : rows) {
            ModelDraw d = test_camera();
            d.mirror = r.mirror;
            d.flip_winding = r.flip;
            Capture got = frame(kBackground, [&] { render_draw_model(r.model, &d); });
            std::vector<std::pair<std::string, std::string>> shapes;
            if (r.y0 != r.y1)
                shapes.push_back(im_rect(-0.2f, r.y0, 0.2f, r.y1, white));
            expect_picture(got, im_expected(dir, kBackground, shapes), 0, r.what);
        }
        render_free_model(up);
        render_free_model(down);
    }
    /* near 0 and far 0 mean 0.2 and 20000; a far below the near too; a far
     * of 12000 clips a square at 15000 */
    {
        TestModel m;
        const float rgb[3] = {1, 1, 1};
        screen_square(m, 0.25f, 15000.0f, rgb);
        make_flat(m);
        GpuModel *gpu = m.upload();
        ASSERT_NE(gpu, nullptr);
        const struct {
            float near, far;
            bool shown;
        } rows[] = {{0, 0, true}, {10, 5, true}, {10, 12000, false}};
        for (const auto &r : rows) {
            ModelDraw d = test_camera();
            d.near = r.near;
            d.far = r.far;
            Capture got = frame(kBackground, [&] { render_draw_model(gpu, &d); });
            EXPECT_EQ(rgb_text(got.at_ndc(0, 0)), r.shown ? "255,255,255" : "10,20,30") << r.near << " " << r.far;
        }
        render_free_model(gpu);
    }
}