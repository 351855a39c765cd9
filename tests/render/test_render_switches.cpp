/*
 * What the draw saves must not show: the reference mode (no state caching,
 * no batching), no batching, no culling and flat visibility all give the
 * picture of the normal draw, only their counts differ. And coplanar
 * second surfaces: a batch of depth method 2 over a surface of the same
 * depth, and a method-3 ribbon without depth writes, both show; method 3
 * with depth writes stays behind.
 */
#include "tests/render/render_test_support.h"

namespace {

class PicturesSwitches : public RenderWindow {};

const uint8_t kBackground[3] = {30, 30, 30};

bool same_pixels(const Capture &a, const Capture &b)
{
    return a.w == b.w && a.h == b.h && a.rgba == b.rgba;
}

} // namespace

TEST_F(PicturesSwitches, SavingsChangeCountsNotPixels)
{
    /* a 12 x 8 grid of squares in three colours and two blend states,
     * runs of equal state, textured and not, some outside the view: a
     * model with a tree */
    TestTexture tex(4, 4);
    for (uint32_t y = 0; y < 4; y++)
        for (uint32_t x = 0; x < 4; x++) {
            uint8_t *p = tex.texel(x, y);
            p[0] = (uint8_t)(60 * x), p[1] = (uint8_t)(60 * y), p[2] = 200;
        }
    TestModel m;
    m.textures = {tex.get()};
    for (int j = 0; j < 8; j++)
        for (int i = 0; i < 12; i++) {
            const float colours[3][3] = {{1, 0.5f, 0.2f}, {0.2f, 1, 0.5f}, {0.5f, 0.2f, 1}};
            float x0 = -1.3f + 0.2f * (float)i, y0 = -0.9f + 0.22f * (float)j;
            size_t first = screen_rect(m, x0, y0, x0 + 0.17f, y0 + 0.19f, 3.0f + 0.1f * (float)j, colours[(i / 2) % 3]);
            for (size_t t = first; t < first + 2; t++) {
                m.triangles[t].texture = i % 4 == 0 ? 0 : -1;
                m.triangles[t].state[RENDER_STATE_ALPHA_REF] = (uint8_t)(i / 2 + j * 8); /* a batch each pair */
                if (i % 3 == 2) {
                    m.triangles[t].tag = 1;
                    for (AssetVertex &v : m.triangles[t].v)
                        v.alpha = 0.5f;
                }
            }
        }
    /* and a run of three full batches of one state */
    for (int k = 0; k < 3 * 128; k++) {
        const float a[3] = {-3.0f, -2.0f, 4.0f}, b[3] = {-2.0f, -2.0f, 4.0f}, c[3] = {-3.0f, -1.0f, 4.0f};
        m.triangle(a, b, c);
    }
    GpuModel *gpu = m.upload();
    ASSERT_NE(gpu, nullptr);
    ASSERT_GE(gpu->batch_count, 64);
    ASSERT_GT(gpu->tree.batch_count, 0u);
    ModelDraw d = test_camera();
    SceneLights lights = {};
    lights.light_count = 2;
    const float dir0[3] = {0, 0.6f, -0.8f}, dir1[3] = {0.8f, 0, -0.6f};
    memcpy(lights.directions[0], dir0, sizeof dir0);
    memcpy(lights.directions[1], dir1, sizeof dir1);
    for (int l = 0; l < 2; l++)
        for (int c = 0; c < 3; c++) {
            lights.ambients[l][c] = 0.1f;
            lights.diffuses[l][c] = 0.6f;
            lights.speculars[l][c] = 0.3f;
        }
    PassStats normal_stats = {};
    Capture normal = frame(kBackground, [&] {
        render_draw_model_lit(gpu, &d, &lights);
        render_get_pass_stats(&normal_stats);
    });
    EXPECT_GT(normal_stats.batches_culled, 0u);
    EXPECT_GT(normal_stats.states_skipped + normal_stats.textures_skipped, 0u);
    const struct {
        const char *variable;
        bool more_draws;
    } switches[] = {{"KIVO_RENDER_REFERENCE", false}, {"KIVO_RENDER_NO_BATCH", false},
                    {"KIVO_DISABLE_CULL", true},     {"KIVO_FLAT_VISIBILITY", false}};
    for (const auto &s : switches) {
        fixture_set_env(s.variable, "1");
        PassStats stats = {};
        Capture other = frame(kBackground, [&] {
            render_draw_model_lit(gpu, &d, &lights);
            render_get_pass_stats(&stats);
        });
        fixture_set_env(s.variable, nullptr);
        EXPECT_TRUE(same_pixels(normal, other)) << s.variable;
        if (!same_pixels(normal, other))
            stbi_write_png((test_picture_name(s.variable) + ".png").c_str(), other.w, other.h, 4, other.rgba.data(),
                           other.w * 4);
        EXPECT_TRUE(stats.draw_calls != normal_stats.draw_calls || stats.states_skipped != normal_stats.states_skipped ||
                    stats.visibility_tests != normal_stats.visibility_tests)
            << s.variable << " changed no count: draws " << stats.draw_calls << " skipped " << stats.states_skipped
            << " tests " << stats.visibility_tests;
        if (s.more_draws) {
            EXPECT_EQ(stats.batches_culled, 0u);
        }
    }
    render_free_model(gpu);
}

TEST_F(PicturesSwitches, CoplanarSecondSurfacesShow)
{
    FixtureTempDir dir;
    const float road[3] = {77 / 255.0f, 77 / 255.0f, 77 / 255.0f}, marking[3] = {1, 1, 1},
                ribbon[3] = {51 / 255.0f, 51 / 255.0f, 51 / 255.0f},
                hidden[3] = {1, 0, 0};
    TestModel m;
    screen_rect(m, -0.8f, -0.6f, 0.8f, 0.6f, 5.0f, road);
    /* a marking of method 2 with depth writes, a ribbon of method 3
     * without, and a method-3 surface with depth writes on the same
     * plane */
    size_t mark = screen_rect(m, -0.6f, -0.4f, -0.2f, 0.4f, 5.0f, marking);
    size_t skid = screen_rect(m, -0.1f, -0.4f, 0.3f, 0.4f, 5.0f, ribbon);
    size_t strict = screen_rect(m, 0.4f, -0.4f, 0.7f, 0.4f, 5.0f, hidden);
    for (size_t t = skid; t < skid + 2; t++) {
        m.triangles[t].state[RENDER_STATE_DEPTH_FUNC] = 3;
        m.triangles[t].state[RENDER_STATE_DEPTH_WRITE] = 0;
    }
    for (size_t t = strict; t < strict + 2; t++)
        m.triangles[t].state[RENDER_STATE_DEPTH_FUNC] = 3;
    (void)mark;
    make_flat(m);
    GpuModel *gpu = m.upload();
    ASSERT_NE(gpu, nullptr);
    ModelDraw d = test_camera();
    Capture got = frame(kBackground, [&] { render_draw_model(gpu, &d); });
    const uint8_t road_byte[3] = {77, 77, 77}, white[3] = {255, 255, 255}, dark[3] = {51, 51, 51};
    expect_picture(got,
                   im_expected(dir, kBackground,
                               {im_rect(-0.8f, -0.6f, 0.8f, 0.6f, road_byte), im_rect(-0.6f, -0.4f, -0.2f, 0.4f, white),
                                im_rect(-0.1f, -0.4f, 0.3f, 0.4f, dark)}),
                   0, "coplanar");
    render_free_model(gpu);
}
