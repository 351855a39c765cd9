/*
 * Redirected drawing on a real context: layers composed with a constant
 * alpha on the console's 1/128 scale (also additive, and two samples
 * averaged), camera-space quads with their 128-is-opaque texture alpha,
 * and the spin blur of a texture against a bilinear reference of the
 * texture and its copy turned by half the angle.
 */
#include "tests/render/render_test_support.h"

#include <math.h>

namespace {

class PicturesTargets : public RenderWindow {};

const uint8_t kBackground[3] = {40, 80, 160};

uint8_t mean(uint8_t a, uint8_t b) { return (uint8_t)((a + b + 1) / 2); }

} // namespace

TEST_F(PicturesTargets, LayersQuadsAndSpinBlur)
{
    FixtureTempDir dir;
    const float red[3] = {1, 0, 0}, green[3] = {0, 1, 0};
    TestModel red_square, green_square;
    screen_rect(red_square, -0.5f, -0.5f, 0.5f, 0.5f, 2.0f, red);
    screen_rect(green_square, -0.5f, -0.5f, 0.5f, 0.5f, 2.0f, green);
    make_flat(red_square);
    make_flat(green_square);
    GpuModel *r = red_square.upload(), *g = green_square.upload();
    ASSERT_NE(r, nullptr);
    ASSERT_NE(g, nullptr);
    ModelDraw d = test_camera();

    /* a layer of its own at 0.5 (64/128): half the layer over half the
     * scene, its cleared black included; from a copy of the scene the
     * outside stays; additive adds half the layer */
    const struct {
        const char *what;
        int copy_scene, additive;
        uint8_t inside[3], outside[3];
    } layers[] = {
        {"own layer", 0, 0, {mean(255, 40), 40, 80}, {20, 40, 80}},
        {"copy of the scene", 1, 0, {mean(255, 40), 40, 80}, {40, 80, 160}},
        {"additive", 1, 1, {168, 80, 160}, {60, 120, 240}},
    };
    for (const auto &l : layers) {
        Capture got = frame(kBackground, [&] {
            ASSERT_EQ(render_begin_layer(l.copy_scene), 1);
            EXPECT_EQ(render_begin_layer(0), 0) << "layers do not nest";
            render_draw_model(r, &d);
            render_end_layer(0.5f, l.additive);
        });
        expect_picture(got,
                       im_expected(dir, kBackground,
                                   {im_rect(-1, -1, 1, 1, l.outside), im_rect(-0.5f, -0.5f, 0.5f, 0.5f, l.inside)}),
                       1, l.what);
    }
    /* two samples: the first shows nothing, the second their mean */
    Capture first_only;
    Capture got = frame(kBackground, [&] {
        ASSERT_EQ(render_begin_layer(1), 1);
        render_draw_model(r, &d);
        render_end_layer_ex(1.0f, 0, 0, 2);
        first_only = read_target();
        ASSERT_EQ(render_begin_layer(1), 1);
        render_draw_model(g, &d);
        render_end_layer_ex(1.0f, 0, 1, 2);
    });
    EXPECT_EQ(rgb_text(first_only.at_ndc(0, 0)), "40,80,160") << "sample 0 draws nothing on screen";
    const uint8_t both[3] = {128, 128, 0};
    expect_picture(got, im_expected(dir, kBackground, {im_rect(-0.5f, -0.5f, 0.5f, 0.5f, both)}), 1, "two samples");
    render_free_model(r);
    render_free_model(g);

    /* quads: texel alpha 128 is opaque, 64 half, additive adds, and a
     * transparent texel of an alpha-tested quad leaves colour and depth */
    TestTexture texel(1, 1);
    texel.alpha = {128};
    memcpy(texel.texel(0, 0), "\xC8\x64\x32", 3); /* 200, 100, 50 */
    AssetTexture opaque = texel.get();
    TestTexture half_texel(1, 1);
    half_texel.alpha = {64};
    memcpy(half_texel.texel(0, 0), "\xC8\x64\x32", 3);
    AssetTexture half = half_texel.get();
    TestTexture clear_texel(1, 1);
    clear_texel.alpha = {0};
    AssetTexture clear = clear_texel.get();
    uint32_t *opaque_tex = render_create_quad_texture(&opaque), *half_tex = render_create_quad_texture(&half),
             *clear_tex = render_create_quad_texture(&clear);
    ASSERT_NE(opaque_tex, nullptr);
    AssetTexture no_pixels = opaque;
    no_pixels.pixels = nullptr;
    EXPECT_EQ(render_create_quad_texture(&no_pixels), nullptr);
    /* corners top-left, top-right, bottom-left, bottom-right at depth 2 */
    auto quad = [](float x0, float y0, float x1, float y1, std::vector<float> &out) {
        const float corners[4][2] = {{x0, y1}, {x1, y1}, {x0, y0}, {x1, y0}};
        for (const auto &c : corners) {
            const float v[9] = {c[0] * 2, c[1] * 2, -2, 0.5f, 0.5f, 1, 1, 1, 1};
            out.insert(out.end(), v, v + 9);
        }
    };
    std::vector<float> left, middle, right;
    quad(-0.9f, -0.5f, -0.4f, 0.5f, left);
    quad(-0.25f, -0.5f, 0.25f, 0.5f, middle);
    quad(0.4f, -0.5f, 0.9f, 0.5f, right);
    TestModel behind;
    const float blue[3] = {0, 0, 1};
    screen_rect(behind, 0.4f, -0.2f, 0.9f, 0.2f, 4.0f, blue); /* behind the right quad */
    make_flat(behind);
    GpuModel *b = behind.upload();
    ASSERT_NE(b, nullptr);
    got = frame(kBackground, [&] {
        render_draw_quads(opaque_tex, &d, left.data(), 1, 0);
        render_draw_quads(half_tex, &d, middle.data(), 1, 1);
        render_draw_quads(clear_tex, &d, right.data(), 1, 2);
        render_draw_quads(opaque_tex, &d, left.data(), 0, 0); /* nothing */
        render_draw_model(b, &d);
    });
    const uint8_t opaque_byte[3] = {200, 100, 50}, added[3] = {140, 130, 185}, blue_byte[3] = {0, 0, 255};
    expect_picture(got,
                   im_expected(dir, kBackground,
                               {im_rect(-0.9f, -0.5f, -0.4f, 0.5f, opaque_byte),
                                im_rect(-0.25f, -0.5f, 0.25f, 0.5f, added), im_rect(0.4f, -0.2f, 0.9f, 0.2f, blue_byte)}),
                   1, "quads");
    render_free_quad_texture(opaque_tex);
    render_free_quad_texture(half_tex);
    render_free_quad_texture(clear_tex);
    render_free_model(b);

    /* the spin blur: a blob off the centre of a 64 x 64 texture, blurred
     * over two steps of 0.6 */
    TestTexture blob(64, 64);
    auto blob_at = [](double x, double y) {
        double r = sqrt((x - 22.0) * (x - 22.0) + (y - 34.0) * (y - 34.0));
        return r < 16.0 ? 255.0 * (1.0 - r / 16.0) : 0.0;
    };
    for (uint32_t y = 0; y < 64; y++)
        for (uint32_t x = 0; x < 64; x++) {
            uint8_t v = (uint8_t)floor(blob_at(x + 0.5, y + 0.5) + 0.5);
            uint8_t *p = blob.texel(x, y);
            p[0] = v, p[1] = (uint8_t)(v / 2), p[2] = 0, p[3] = 255;
        }
    blob.texture.wrap_u = blob.texture.wrap_v = ASSET_WRAP_CLAMP;
    TestModel holder;
    holder.textures = {blob.get()};
    holder.rectangle(-1, -1, 1, 1, 4);
    GpuModel *h = holder.upload();
    ASSERT_NE(h, nullptr);
    GpuTexture *t = &h->textures[0];
    std::vector<uint8_t> result(64 * 64 * 4);
    PassStats s = {};
    frame(kBackground, [&] {
        ASSERT_EQ(render_spin_blur_texture(t, 2, 0.6f), 1);
        EXPECT_EQ(t->spin_size, 64);
        render_get_pass_stats(&s);
        EXPECT_EQ(s.spin_quads, 3) << "one pass: two quads and the fold";
        EXPECT_EQ(render_spin_blur_texture(t, 2, 0.6f), 1);
        EXPECT_EQ(render_get_pass_stats(&s)->spin_reused, 1);
        EXPECT_EQ(s.spin_quads, 3) << "the second call draws nothing";
        gl.kivo_glBindTexture(GL_TEXTURE_2D, t->spin_textures[1]);
        gl.kivo_glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.kivo_glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, result.data());
        ASSERT_EQ(render_spin_blur_texture(t, 8, 0.8f), 1);
        EXPECT_EQ(render_get_pass_stats(&s)->spin_quads, 3 + 9) << "eight steps: three passes";
    });
    /* the reference: the mean of the texture and of the texture turned by
     * 0.3 about its centre (nothing outside the turned square), both
     * sampled bilinearly */
    auto bilinear = [&](double x, double y) {
        double px = x - 0.5, py = y - 0.5;
        int x0 = (int)floor(px), y0 = (int)floor(py);
        double fx = px - x0, fy = py - y0;
        auto at = [&](int xx, int yy) {
            xx = xx < 0 ? 0 : (xx > 63 ? 63 : xx);
            yy = yy < 0 ? 0 : (yy > 63 ? 63 : yy);
            return (double)blob.texel((uint32_t)xx, (uint32_t)yy)[0];
        };
        return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
               (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
    };
    size_t beyond = 0;
    const double a = 0.3, c = cos(a), sn = sin(a);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            double qx = x + 0.5 - 32.0, qy = y + 0.5 - 32.0;
            double tx = c * qx + sn * qy + 32.0, ty = -sn * qx + c * qy + 32.0;
            double turned = tx >= 0 && tx <= 64 && ty >= 0 && ty <= 64 ? bilinear(tx, ty) : 0.0;
            double want = (bilinear(x + 0.5, y + 0.5) + turned) * 0.5;
            if (fabs(result[(size_t)(y * 64 + x) * 4] - want) > 2.0)
                beyond++;
        }
    EXPECT_LE(beyond, 64u * 64u / 500u) << "pixels beyond 2 of the reference";
    /* and it is not the unturned texture */
    size_t same = 0;
    for (int i = 0; i < 64 * 64; i++)
        same += result[(size_t)i * 4] == blob.pixels[(size_t)i * 4];
    EXPECT_LT(same, 64u * 64u * 9u / 10u);

    /* the result is at most 64 wide; a 16-wide texture keeps its width */
    TestTexture small(16, 64);
    small.texture.wrap_u = small.texture.wrap_v = ASSET_WRAP_CLAMP;
    TestModel small_holder;
    small_holder.textures = {small.get()};
    small_holder.rectangle(-1, -1, 1, 1, 4);
    GpuModel *sm = small_holder.upload();
    ASSERT_NE(sm, nullptr);
    frame(kBackground, [&] { EXPECT_EQ(render_spin_blur_texture(&sm->textures[0], 2, 0.5f), 1); });
    EXPECT_EQ(sm->textures[0].spin_size, 16);
    render_free_model(sm);
    render_free_model(h);
    EXPECT_EQ(gl.kivo_glGetError(), (GLenum)GL_NO_ERROR);
}
