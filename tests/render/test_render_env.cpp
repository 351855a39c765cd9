/*
 * Environment maps made on the GPU: six flat-coloured cube faces folded
 * with the identity camera basis show the -z face at the centre (the
 * view straight back) and the +z face in the corners (pushed onto the
 * disc's rim, where the reflection turns forward); four images blended by
 * weights truncate to whole bytes, no weight at all gives opaque black.
 * Then the creations that must fail, and a program build that failed
 * once is not tried again.
 */
#include "tests/render/render_test_support.h"

namespace {

const uint8_t kFaces[6][3] = {{200, 0, 0}, {0, 200, 0}, {0, 0, 200}, {200, 200, 0}, {0, 200, 200}, {200, 0, 200}};


class PicturesEnvironment : public RenderWindow {};

} // namespace

TEST_F(PicturesEnvironment, FoldAndBlend)
{
    ASSERT_EQ(render_init_env_programs(), 1);
    const int face = 16, map = 64;
    EnvTarget *atlas = render_create_env_atlas(face, map);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(render_first_member(atlas), atlas->output);
    EXPECT_EQ(render_first_member(nullptr), nullptr);
    const float right[3] = {1, 0, 0}, up[3] = {0, 1, 0}, forward[3] = {0, 0, 1};
    std::vector<uint8_t> folded;
    frame(kFaces[0], [&] {
        for (int f = 0; f < 6; f++) {
            ASSERT_EQ(render_begin_face(face), 1);
            gl.kivo_glClearColor(kFaces[f][0] / 255.0f, kFaces[f][1] / 255.0f, kFaces[f][2] / 255.0f, 1.0f);
            gl.kivo_glClear(GL_COLOR_BUFFER_BIT);
            render_env_atlas_store_face(atlas, f);
        }
        render_env_atlas_compose(atlas, right, up, forward);
        folded = read_env_output(atlas);
    });
    auto at = [&](int x, int y) { return rgb_text(&folded[((size_t)y * map + x) * 4]); };
    EXPECT_EQ(at(map / 2, map / 2), rgb_text(kFaces[3])) << "the centre looks back along -z";
    for (int x : {0, map - 1})
        for (int y : {0, map - 1})
            EXPECT_EQ(at(x, y), rgb_text(kFaces[2])) << "corner " << x << "," << y;
    EXPECT_EQ(folded[3], 255);

    std::vector<uint8_t> white(8 * 8 * 4, 255), grey(8 * 8 * 4, 100);
    const uint8_t *images[4] = {white.data(), white.data(), grey.data(), grey.data()};
    EnvTarget *blend = render_create_env_blend(8, 8, images);
    ASSERT_NE(blend, nullptr);
    const struct {
        float weights[4];
        const char *want;
    } rows[] = {{{0.5f, 0.25f, 0, 0}, "191,191,191,255"},
                {{0, 0, 0, 0}, "0,0,0,255"},
                {{-1, 0, 1, 0}, "100,100,100,255"},
                {{2, 0, 0, 0}, "255,255,255,255"},
                {{NAN, 0.5f, 0, 0}, "127,127,127,255"}};
    for (const auto &r : rows) {
        std::vector<uint8_t> out;
        frame(kFaces[0], [&] {
            render_env_blend(blend, r.weights);
            out = read_env_output(blend);
        });
        EXPECT_EQ(rgba_text(&out[(3 * 8 + 5) * 4]), r.want) << r.weights[0] << " " << r.weights[1];
    }
    render_free_env_atlas(blend);
    render_free_env_atlas(atlas);
    render_free_env_atlas(nullptr);

    /* sizes that cannot be */
    EXPECT_EQ(render_create_env_target(0, 16), nullptr);
    EXPECT_EQ(render_create_env_atlas(0, 64), nullptr);
    EXPECT_EQ(render_create_env_blend(8, 8, nullptr), nullptr);
    EXPECT_EQ(render_create_rgba_texture(0, 4, nullptr), 0u);
    EXPECT_EQ(gl.kivo_glGetError(), (GLenum)GL_NO_ERROR);
}

/* ---- program builds that fail, through a table whose shaders never
 * compile ---- */

namespace {

int shader_creations;

GLuint APIENTRY no_shader(GLenum)
{
    shader_creations++;
    return 0;
}

class FailingBuilds : public ::testing::Test {
  protected:
    void SetUp() override
    {
        render_reset_for_tests();
        saved = gl;
        memset(&gl, 0, sizeof gl);
        gl.glCreateShader = no_shader;
        shader_creations = 0;
    }
    void TearDown() override { gl = saved; }
    GlTable saved;
};

} // namespace

TEST_F(FailingBuilds, EnvironmentProgramsAreTriedOnce)
{
    /* the programs live for the process: a run of every case in one
     * process may have made them already */
    if (render_init_env_programs())
        GTEST_SKIP() << "the programs exist in this process";
    int tried = shader_creations;
    EXPECT_GT(tried, 0);
    EXPECT_EQ(render_create_env_target(16, 16), nullptr);
    EXPECT_EQ(render_create_env_blend(16, 16, nullptr), nullptr);
    EXPECT_EQ(render_init_env_programs(), 0);
    EXPECT_EQ(shader_creations, tried) << "built again after a failure";
}

TEST_F(FailingBuilds, DaylightCachesRetryOncePerPass)
{
    if (render_sky_programs_built())
        GTEST_SKIP() << "the programs exist in this process";
    render_set_night_sky(1);
    render_set_modern_lighting(1);
    ModelDraw d = test_camera();
    d.daylight = 1;
    d.modern = 1;
    RenderPass saved_pass = render_pass;
    render_pass.serial = 7;
    render_pass.env_texture = 5;
    render_pass.env_width = render_pass.env_height = 16;
    for (int pass = 0; pass < 2; pass++) {
        int before = shader_creations;
        for (int draw = 0; draw < 3; draw++) {
            EXPECT_EQ(render_update_cloud_cache(&d), 0);
            EXPECT_EQ(render_update_linear_environment(&d), 0);
        }
        /* one try of each program in the pass */
        EXPECT_EQ(shader_creations - before, 4) << "pass " << pass;
        render_pass.serial++;
    }
    render_pass = saved_pass;
    render_set_night_sky(0);
    render_set_modern_lighting(0);
}
