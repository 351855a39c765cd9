/*
 * The sun's shadow map on a real context: the packed texels a caster
 * plane leaves (depth 0.375 is 6291456 in 24 bits: bytes 96, 0, 0), the
 * snapped light basis, the begins that fail and leave the receiver as it
 * was, casters that are culled or fully transparent, and the ground
 * receiving: darkened by the opacity under the caster, byte-equal to the
 * unshadowed picture elsewhere, and free of self-shadowing on a surface
 * sloped against the light.
 */
#include "tests/render/render_test_support.h"

namespace {

const uint8_t kBackground[3] = {30, 40, 50};
const int kMapSize = 512; /* shadow-map level 1 */

/* A horizontal rectangle at height y, facing up. */
void level_rect(TestModel &m, float x0, float z0, float x1, float z1, float y, const float rgb[3] = nullptr)
{
    const float a[3] = {x0, y, z0}, b[3] = {x1, y, z0}, c[3] = {x1, y, z1}, d[3] = {x0, y, z1};
    size_t first = m.triangles.size();
    m.triangle(a, b, c, rgb);
    m.triangle(a, c, d, rgb);
    for (size_t i = first; i < m.triangles.size(); i++)
        for (AssetVertex &v : m.triangles[i].v) {
            v.normal[1] = 1.0f;
            v.normal[2] = 0.0f;
        }
}

/* Looking straight down from 10 above the origin: the ground's x and z
 * over 10 are the picture's x and y. */
ModelDraw from_above()
{
    ModelDraw d = test_camera();
    d.cam[1] = 10.0f;
    d.forward[0] = 0, d.forward[1] = -1, d.forward[2] = 0;
    d.up[0] = 0, d.up[1] = 0, d.up[2] = 1;
    d.unlit = 1;
    return d;
}

class PicturesShadowMaps : public RenderWindow {
  protected:
    void SetUp() override
    {
        RenderWindow::SetUp();
        render_set_shadow_maps(1);
        render_set_shadow_filter(0);
        render_set_daylight(0, 12, 0);
    }
    void TearDown() override
    {
        render_set_shadow_receiver(nullptr);
        render_free_shadow_map(map);
        render_set_shadow_maps(0);
        render_set_shadow_filter(0);
    }
    /* The bound map's texels, bottom row first. */
    std::vector<uint8_t> map_texels()
    {
        std::vector<uint8_t> texels((size_t)kMapSize * kMapSize * 4);
        gl.kivo_glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.kivo_glReadPixels(0, 0, kMapSize, kMapSize, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        return texels;
    }
    ShadowMap *map = nullptr;
};

} // namespace

TEST_F(PicturesShadowMaps, TexelsBasisAndBegins)
{
    TestModel plane;
    level_rect(plane, -8, -8, 8, 8, 4);
    /* a caster whose texture lets nothing reach 1/128 of opacity */
    TestModel clear;
    TestTexture see_through(4, 4);
    see_through.alpha.assign(16, 0);
    see_through.texture.color_component = 1;
    clear.textures.push_back(see_through.get());
    level_rect(clear, -14, -14, -10, -10, 2);
    for (AssetTriangle &t : clear.triangles)
        t.texture = 0;
    GpuModel *g = plane.upload(), *hidden = clear.upload();
    ASSERT_NE(g, nullptr);
    ASSERT_NE(hidden, nullptr);
    ModelDraw d = test_camera();
    const float origin[3] = {0, 0, 0}, down[3] = {0, -1, 0};
    std::vector<uint8_t> texels;
    frame(kBackground, [&] {
        ASSERT_EQ(render_begin_sun_shadow(&map, origin, down), 1);
        render_draw_shadow_casters(map, hidden, &d, 1.0f);
        render_draw_shadow_casters(map, g, &d, 0.0f); /* no opacity: nothing */
        render_draw_shadow_casters(map, g, &d, 1.0f);
        texels = map_texels();
        render_end_shadow_map(map);
    });
    ASSERT_EQ(map->width, kMapSize);
    /* the plane covers x and z -8..8 of the 32-unit map: texels 128..383 */
    size_t wrong = 0;
    for (int y = 0; y < kMapSize; y++)
        for (int x = 0; x < kMapSize; x++) {
            bool inside = x >= 128 && x < 384 && y >= 128 && y < 384;
            const uint8_t want[4] = {(uint8_t)(inside ? 96 : 255), (uint8_t)(inside ? 0 : 255),
                                     (uint8_t)(inside ? 0 : 255), (uint8_t)(inside ? 255 : 0)};
            if (memcmp(&texels[((size_t)y * kMapSize + x) * 4], want, 4) != 0 && wrong++ == 0)
                ADD_FAILURE() << "texel " << x << "," << y << ": " << rgba_text(&texels[((size_t)y * kMapSize + x) * 4]);
        }
    EXPECT_EQ(wrong, 0u);

    /* straight down the spare axis is z: the rows are right (-1, 0, 0),
     * up (0, 0, 1) and forward (0, -1, 0) over 32 units */
    const float rows[3][3] = {{-1, 0, 0}, {0, 0, 1}, {0, -1, 0}};
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            EXPECT_FLOAT_EQ(map->projection[c * 4 + r] * 32.0f, rows[r][c]) << r << " " << c;
    float first[16];
    memcpy(first, map->projection, sizeof first);
    /* focus points inside one texel (1/16 unit) give the same matrix, one
     * a texel away another */
    const float within[3] = {0.02f, -0.01f, 0.03f}, next[3] = {0.07f, 0, 0};
    for (const float *f : {within, next}) {
        frame(kBackground, [&] {
            ASSERT_EQ(render_begin_sun_shadow(&map, f, down), 1);
            render_end_shadow_map(map);
        });
        EXPECT_EQ(memcmp(first, map->projection, sizeof first) == 0, f == within) << f[0];
    }
    /* covering: the middle 60 % of the map, 9.6 units each way */
    const float near_edge[3] = {9.5f, 0, 0}, beyond[3] = {9.7f, 0, 0};
    EXPECT_EQ(render_shadow_map_covers(map, origin), 1);
    EXPECT_EQ(render_shadow_map_covers(map, near_edge), 1);
    EXPECT_EQ(render_shadow_map_covers(map, beyond), 0);
    EXPECT_EQ(render_shadow_map_covers(nullptr, origin), 0);

    /* a map whose casters were all culled never becomes the receiver */
    ModelDraw far_away = d;
    far_away.pos[0] = 500.0f;
    frame(kBackground, [&] {
        ASSERT_EQ(render_begin_sun_shadow(&map, origin, down), 1);
        render_draw_shadow_casters(map, g, &far_away, 1.0f);
        render_end_shadow_map(map);
    });
    render_set_shadow_receiver(map);
    EXPECT_EQ(render_get_shadow_receiver(), nullptr);

    /* begins that fail leave the receiver as it was and bind nothing */
    frame(kBackground, [&] {
        ASSERT_EQ(render_begin_sun_shadow(&map, origin, down), 1);
        render_draw_shadow_casters(map, g, &d, 1.0f);
        render_end_shadow_map(map);
    });
    render_set_shadow_receiver(map);
    ASSERT_EQ(render_get_shadow_receiver(), map);
    const float zero[3] = {0, 0, 0}, nan_dir[3] = {NAN, -1, 0}, nan_focus[3] = {0, NAN, 0};
    const struct {
        const char *what;
        ShadowMap **slot;
        const float *focus, *dir;
        int size;
    } fails[] = {{"null slot", nullptr, origin, down, kMapSize}, {"size 0", &map, origin, down, 0},
                 {"zero direction", &map, origin, zero, kMapSize}, {"NaN direction", &map, origin, nan_dir, kMapSize},
                 {"NaN focus", &map, nan_focus, down, kMapSize}};
    GLint bound = -1, before = -1;
    gl.kivo_glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &before);
    for (const auto &f : fails) {
        EXPECT_EQ(render_begin_shadow_map(f.slot, f.focus, f.dir, f.size, f.size), 0) << f.what;
        EXPECT_EQ(render_get_shadow_receiver(), map) << f.what;
        gl.kivo_glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(bound, before) << f.what;
        EXPECT_EQ(gl.kivo_glGetError(), (GLenum)GL_NO_ERROR) << f.what;
    }
    /* shadow maps off: no begin and no map */
    render_set_shadow_maps(0);
    ShadowMap *none = nullptr;
    EXPECT_EQ(render_begin_sun_shadow(&none, origin, down), 0);
    EXPECT_EQ(none, nullptr);
    render_set_shadow_receiver(map);
    EXPECT_EQ(render_get_shadow_receiver(), nullptr) << "a receiver while shadow maps are off";
    render_set_shadow_maps(1);
    render_free_model(g);
    render_free_model(hidden);
}

TEST_F(PicturesShadowMaps, GroundReceivesWithoutSelfShadow)
{
    FixtureTempDir dir;
    const float sand[3] = {0.8f, 0.6f, 0.4f};
    TestModel ground, caster;
    level_rect(ground, -20, -20, 20, 20, 0, sand);
    level_rect(caster, -3, -3, 3, 3, 4);
    GpuModel *ground_model = ground.upload(), *caster_model = caster.upload();
    ASSERT_NE(ground_model, nullptr);
    ASSERT_NE(caster_model, nullptr);
    ModelDraw view = from_above(), place = test_camera();
    const float origin[3] = {0, 0, 0}, down[3] = {0, -1, 0};
    Capture plain = frame(kBackground, [&] { render_draw_model(ground_model, &view); });
    /* the unlit colour: the vertex colour times 128/255 */
    uint8_t lit[3], dark[3];
    for (int c = 0; c < 3; c++) {
        lit[c] = (uint8_t)floor(sand[c] * 128.0 / 255.0 * 255.0 + 0.5);
        dark[c] = (uint8_t)floor(sand[c] * 128.0 / 255.0 * 0.5 * 255.0 + 0.5);
    }
    EXPECT_EQ(rgb_text(plain.at_ndc(0, 0)), rgb_text(lit));

    for (int filter : {0, 1}) {
        SCOPED_TRACE(filter ? "fast filter" : "soft filter");
        render_set_shadow_filter(filter);
        Capture shaded = frame(kBackground, [&] {
            ASSERT_EQ(render_begin_sun_shadow(&map, origin, down), 1);
            render_draw_shadow_casters(map, caster_model, &place, 0.5f);
            render_end_shadow_map(map);
            render_set_shadow_receiver(map);
            render_begin_3d(0, 0, 640, 480, nullptr);
            render_draw_model(ground_model, &view);
        });
        /* under the caster half the light; the filter's edge is left out */
        const float e = 0.03f;
        expect_picture(shaded, im_expected(dir, kBackground, {im_rect(-1, -1, 1, 1, lit), im_rect(-0.3f, -0.3f, 0.3f, 0.3f, dark)}),
                       1, "shaded", {{-0.3f - e, -0.3f - e, -0.3f + e, 0.3f + e}, {0.3f - e, -0.3f - e, 0.3f + e, 0.3f + e},
                                    {-0.3f - e, -0.3f - e, 0.3f + e, -0.3f + e}, {-0.3f - e, 0.3f - e, 0.3f + e, 0.3f + e}});
        for (int c = 0; c < 3; c++)
            EXPECT_LE(shaded.at_ndc(0, 0)[c], (int)(lit[c] * 0.5 + 1)) << c;
        /* outside the shadow the picture is the plain one, byte for byte */
        size_t changed = 0;
        for (int y = 0; y < shaded.h; y++)
            for (int x = 0; x < shaded.w; x++) {
                float nx = (x + 0.5f) / shaded.w * 2 - 1, ny = 1 - (y + 0.5f) / shaded.h * 2;
                if (fabsf(nx) < 0.36f && fabsf(ny) < 0.36f)
                    continue;
                changed += memcmp(shaded.at(x, y), plain.at(x, y), 3) != 0;
            }
        EXPECT_EQ(changed, 0u);

        /* the ground casting onto itself under a slanted sun: every texel
         * of it lies on the receiver's own plane, so nothing is shadowed */
        const float slanted[3] = {0.70710678f, -0.70710678f, 0};
        Capture itself = frame(kBackground, [&] {
            ASSERT_EQ(render_begin_sun_shadow(&map, origin, slanted), 1);
            render_draw_shadow_casters(map, ground_model, &place, 1.0f);
            render_end_shadow_map(map);
            render_set_shadow_receiver(map);
            render_begin_3d(0, 0, 640, 480, nullptr);
            render_draw_model(ground_model, &view);
        });
        expect_picture(itself, plain, 0, "self-shadow");
        render_set_shadow_receiver(nullptr);
    }
    render_free_model(ground_model);
    render_free_model(caster_model);
}

/* The square of the model writer of the tests' own (from the format's
 * tables: -1..1 at z = 2, opaque texels) cast along +z: depth 2 / 32 + 0.5
 * = 0.5625, 9437184 in 24 bits, bytes 144, 0, 0, over texels 240..271 of
 * the 512 map. */
TEST_F(PicturesShadowMaps, CasterFromTheOutsideWriter)
{
    FixtureTempDir dir;
    std::string why;
    AssetModel *decoded = outside_writer_model(dir, &why);
    if (!decoded && why == "python3 or the source folder is missing")
        GTEST_SKIP() << why;
    ASSERT_NE(decoded, nullptr) << why;
    GpuModel *gpu = render_upload_model(decoded);
    asset_free_model(decoded);
    ASSERT_NE(gpu, nullptr);
    ModelDraw d = test_camera();
    const float origin[3] = {0, 0, 0}, along[3] = {0, 0, 1};
    std::vector<uint8_t> texels;
    frame(kBackground, [&] {
        ASSERT_EQ(render_begin_sun_shadow(&map, origin, along), 1);
        render_draw_shadow_casters(map, gpu, &d, 0.75f);
        texels = map_texels();
        render_end_shadow_map(map);
    });
    size_t wrong = 0;
    for (int y = 0; y < kMapSize; y++)
        for (int x = 0; x < kMapSize; x++) {
            bool inside = x >= 240 && x < 272 && y >= 240 && y < 272;
            const uint8_t want[4] = {(uint8_t)(inside ? 144 : 255), (uint8_t)(inside ? 0 : 255),
                                     (uint8_t)(inside ? 0 : 255), (uint8_t)(inside ? 191 : 0)};
            const uint8_t *got = &texels[((size_t)y * kMapSize + x) * 4];
            /* the opacity 0.75 is stored as 191.25 rounds */
            if ((memcmp(got, want, 3) != 0 || abs(got[3] - want[3]) > 1) && wrong++ == 0)
                ADD_FAILURE() << "texel " << x << "," << y << ": " << rgba_text(got);
        }
    EXPECT_EQ(wrong, 0u);
    render_free_model(gpu);
}
