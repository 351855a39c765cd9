/*
 * Texture sampling texel by texel on a real context: the console's repeat,
 * region clamp and region repeat (mask and fix) wraps, the choice of a
 * console mip level by the texture-space derivatives, and point sampling
 * of an upscaled texture at the centre of each scaled block.
 */
#include "tests/render/render_test_support.h"

namespace {

class PicturesTexels : public RenderWindow {};

const uint8_t kBackground[3] = {0, 0, 0};

/* Texel x, y of the 8 x 8 texture: every one its own colour. */
void texel_colour(int x, int y, uint8_t out[3])
{
    out[0] = (uint8_t)(x * 32 + 16);
    out[1] = (uint8_t)(y * 32 + 16);
    out[2] = 128;
}

TestTexture numbered(uint32_t size)
{
    TestTexture t(size, size);
    for (uint32_t y = 0; y < size; y++)
        for (uint32_t x = 0; x < size; x++) {
            uint8_t c[3];
            texel_colour((int)x, (int)y, c);
            memcpy(t.texel(x, y), c, 3);
        }
    return t;
}

/* The quad of the wrap cases: 128 x 120 pixels, u from -0.5 to 1.5 (16
 * texel columns of 8 pixels), v from 0 to 1 (8 texel rows of 15). */
const float kQuad[4] = {-0.8f, -0.5f, 0.0f, 0.5f};

float column_x(int c) { return kQuad[0] + (float)c * 0.05f; }
float row_y(int r) { return kQuad[1] + (float)r * 0.125f; }

void wrap_quad(TestModel &m)
{
    size_t first = screen_rect(m, kQuad[0], kQuad[1], kQuad[2], kQuad[3], 2.0f);
    for (size_t t = first; t < first + 2; t++)
        for (AssetVertex &v : m.triangles[t].v)
            v.uv[0] = v.uv[0] * 2.0f - 0.5f;
    m.triangles[first].texture = m.triangles[first + 1].texture = 0;
    make_flat(m);
}

} // namespace

TEST_F(PicturesTexels, WrapsRegionsMipsAndUpscaledPoints)
{
    FixtureTempDir dir;
    const struct {
        const char *what;
        uint8_t wrap;
        uint16_t lo, hi; /* region min and max (region repeat: mask and fix) */
        int (*texel)(int a);
    } wraps[] = {
        /* -1 of 8 repeats to 7 */
        {"repeat", ASSET_WRAP_REPEAT, 0, 0, [](int a) { return ((a % 8) + 8) % 8; }},
        /* -1 to 2 and 9 to 5 */
        {"region clamp", ASSET_WRAP_REGION_CLAMP, 2, 5, [](int a) { return a < 2 ? 2 : (a > 5 ? 5 : a); }},
        /* (a AND 3) OR 4, then into 0..7 */
        {"region repeat", 3, 3, 4, [](int a) {
             int v = (a & 3) | 4;
             return v < 0 ? 0 : (v > 7 ? 7 : v);
         }},
    };
    for (const auto &w : wraps) {
        TestTexture tex = numbered(8);
        tex.texture.wrap_u = tex.texture.wrap_v = w.wrap;
        tex.texture.region_min_u = tex.texture.region_min_v = w.lo;
        tex.texture.region_max_u = tex.texture.region_max_v = w.hi;
        TestModel m;
        m.textures = {tex.get()};
        wrap_quad(m);
        GpuModel *gpu = m.upload();
        ASSERT_NE(gpu, nullptr);
        ModelDraw d = test_camera();
        Capture got = frame(kBackground, [&] { render_draw_model(gpu, &d); });
        std::vector<std::pair<std::string, std::string>> shapes;
        for (int r = 0; r < 8; r++)
            for (int c = 0; c < 16; c++) {
                uint8_t colour[3];
                /* the rows fetched keep to 0..7: row r of the square */
                texel_colour(w.texel(c - 4), w.wrap == ASSET_WRAP_REPEAT ? r : w.texel(r), colour);
                shapes.push_back(im_rect(column_x(c), row_y(r), column_x(c + 1), row_y(r + 1), colour));
            }
        expect_picture(got, im_expected(dir, kBackground, shapes), 0, w.what);
        render_free_model(gpu);
    }

    /* console mip levels: 64 texels over 64, 32 and 16 pixels give lod 0, 1
     * and 2, drawn from levels 0 (red), 1 (green) and 2 (blue) */
    {
        TestTexture tex(64, 64);
        for (uint32_t i = 0; i < 64 * 64; i++)
            tex.pixels[i * 4 + 1] = tex.pixels[i * 4 + 2] = 0;
        tex.mips.resize(2);
        tex.mips[0].assign(32 * 32 * 4, 0);
        tex.mips[1].assign(16 * 16 * 4, 0);
        for (size_t i = 0; i < 32 * 32; i++)
            tex.mips[0][i * 4 + 1] = tex.mips[0][i * 4 + 3] = 255;
        for (size_t i = 0; i < 16 * 16; i++)
            tex.mips[1][i * 4 + 2] = tex.mips[1][i * 4 + 3] = 255;
        tex.texture.mip_count = 2;
        tex.texture.min_filter = 2; /* nearest texel of the nearest level */
        tex.texture.wrap_u = tex.texture.wrap_v = ASSET_WRAP_CLAMP;
        TestModel m;
        m.textures = {tex.get()};
        const float sizes[3] = {0.4f, 0.2f, 0.1f}; /* 64, 32 and 16 pixels wide */
        const uint8_t colours[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
        std::vector<std::pair<std::string, std::string>> shapes;
        for (int k = 0; k < 3; k++) {
            float x0 = -0.9f + 0.6f * (float)k, y0 = -0.2f;
            float x1 = x0 + sizes[k], y1 = y0 + sizes[k] * 4.0f / 3.0f;
            size_t first = screen_rect(m, x0, y0, x1, y1, 2.0f);
            m.triangles[first].texture = m.triangles[first + 1].texture = 0;
            shapes.push_back(im_rect(x0, y0, x1, y1, colours[k]));
        }
        make_flat(m);
        GpuModel *gpu = m.upload();
        ASSERT_NE(gpu, nullptr);
        EXPECT_EQ(gpu->textures[0].width, 64);
        EXPECT_EQ(gpu->textures[0].mip_count, 2);
        ModelDraw d = test_camera();
        Capture got = frame(kBackground, [&] { render_draw_model(gpu, &d); });
        expect_picture(got, im_expected(dir, kBackground, shapes), 0, "mip levels");
        render_free_model(gpu);
    }

    /* a texture upscaled twice and marked for point sampling: each 2 x 2
     * block shows its centre texel, (2i + 1, 2j + 1) */
    {
        TestTexture tex = numbered(8);
        TestModel m;
        m.textures = {tex.get()};
        size_t first = screen_rect(m, -0.5f, -0.5f, 0.5f, 0.5f, 2.0f); /* 160 x 120: 20 x 15 per block */
        m.triangles[first].texture = m.triangles[first + 1].texture = 0;
        make_flat(m);
        GpuModel *gpu = m.upload();
        ASSERT_NE(gpu, nullptr);
        ASSERT_EQ(gpu->textures[0].nearest, 1);
        std::vector<uint8_t> big(16 * 16 * 4, 255);
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++) {
                big[(y * 16 + x) * 4 + 0] = (uint8_t)(x * 16);
                big[(y * 16 + x) * 4 + 1] = (uint8_t)(y * 16);
                big[(y * 16 + x) * 4 + 2] = 200;
            }
        gl.kivo_glBindTexture(GL_TEXTURE_2D, gpu->textures[0].name);
        gl.kivo_glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, big.data());
        gl.glGenerateMipmap(GL_TEXTURE_2D);
        gpu->textures[0].scale = 2;
        ModelDraw d = test_camera();
        Capture got = frame(kBackground, [&] { render_draw_model(gpu, &d); });
        std::vector<std::pair<std::string, std::string>> shapes;
        for (int j = 0; j < 8; j++)
            for (int i = 0; i < 8; i++) {
                const uint8_t c[3] = {(uint8_t)((2 * i + 1) * 16), (uint8_t)((2 * j + 1) * 16), 200};
                shapes.push_back(im_rect(-0.5f + 0.125f * (float)i, -0.5f + 0.125f * (float)j, -0.5f + 0.125f * (float)(i + 1),
                                         -0.5f + 0.125f * (float)(j + 1), c));
            }
        expect_picture(got, im_expected(dir, kBackground, shapes), 0, "upscaled points");
        /* with smoothing on the same texture is sampled by the hardware */
        render_set_texture_smoothing(1);
        got = frame(kBackground, [&] { render_draw_model(gpu, &d); });
        render_set_texture_smoothing(0);
        EXPECT_NE(rgb_text(got.at_ndc(-0.49f, -0.49f)), rgb_text(got.at_ndc(-0.44f, -0.49f)))
            << "hardware sampling tells the two texels of a block apart";
        render_free_model(gpu);
    }
}
