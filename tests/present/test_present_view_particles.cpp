/*
 * The race view's particle members as the presentation fills them: the
 * smoke's quads and blend mode handed over as the smoke set draws them,
 * a flake quad's kind as the integer the view reads at +92; and both
 * sets drawn by the race view on Mesa llvmpipe: a puff and a flake where
 * their records put them, and nothing where there is none.
 */
#include "present/present.h"
#include "present/particles/particles.h"
#include "render/view/view.h"
#include "tests/render/view/view_test_bare.h"
#include "tools/fixture/fixture_course_env.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

/* A block whose six smoke emitters are opaque and white and whose light 0
 * comes from above. */
std::vector<uint8_t> particle_block(int32_t mode = 0)
{
    FixtureEnv0 env;
    env.smoke_far = 100.0f;
    env.smoke_mode = mode;
    for (FixtureEnv0Smoke &e : env.smoke) {
        e.colour[0] = e.colour[1] = e.colour[2] = 1.0f;
        e.opacity = 1.0f;
        e.size_scale = 1.0f;
    }
    const float light[3][3] = {{0.0f, 1.0f, 0.0f}, {0.8f, 0.8f, 0.8f}, {0.2f, 0.2f, 0.2f}};
    for (int j = 0; j < 3; j++)
        for (int k = 0; k < 3; k++)
            env.lights[0][j][k] = light[j][k];
    return fixture_env0_block(env);
}

void put_f32(uint8_t *at, float v) { memcpy(at, &v, 4); }

/* A film's smoke record: a white puff of half size 0.51 m, full life and
 * opacity, standing still at x, y, z. */
std::vector<uint8_t> puff_record(float x, float y, float z)
{
    std::vector<uint8_t> r(33, 0);
    r[2] = r[3] = r[4] = 128;
    r[6] = 13;
    r[7] = r[8] = 255;
    put_f32(&r[14], x);
    put_f32(&r[18], y);
    put_f32(&r[22], z);
    put_f32(&r[26], -100.0f);
    return r;
}

/* A film's flake record: a flat plate of the kind, at full value. */
std::vector<uint8_t> flake_record(uint8_t kind, float x, float y, float z)
{
    std::vector<uint8_t> r(17, 0);
    r[0] = kind;
    put_f32(&r[4], x);
    put_f32(&r[8], y);
    put_f32(&r[12], z);
    r[16] = 255;
    return r;
}

struct ParticleSets {
    std::vector<uint8_t> block;
    EnvParticleSet *smoke = nullptr;
    EnvEmitterSet *flakes = nullptr;
    explicit ParticleSets(int32_t mode = 0) : block(particle_block(mode))
    {
        smoke = envfx_create_particle_set(block.data(), block.size());
        flakes = envfx_create_emitter_set(block.data(), block.size());
    }
    ~ParticleSets()
    {
        free(smoke);
        free(flakes);
    }
    void put_puffs(const std::vector<std::vector<uint8_t>> &records)
    {
        std::vector<uint8_t> all;
        for (const auto &r : records)
            all.insert(all.end(), r.begin(), r.end());
        ASSERT_EQ(envfx_setup_particle_set(smoke, all.data(), (int32_t)records.size()), 1);
    }
    void put_flakes(const std::vector<std::vector<uint8_t>> &records)
    {
        std::vector<uint8_t> all;
        for (const auto &r : records)
            all.insert(all.end(), r.begin(), r.end());
        ASSERT_EQ(envfx_setup_emitter_set(flakes, all.data(), (int32_t)records.size()), 1);
    }
};

const float kCam[3] = {0.0f, 3.0f, 0.0f};
/* right, up and back of a camera looking down */
const float kRows[9] = {1, 0, 0, 0, 0, 1, 0, 1, 0};

} // namespace

TEST(PresentViewParticles, TheSetsQuadsReachTheViewsRecords)
{
    ViewPresentHooks h = {};
    present_fill_view_hooks(&h);
    ASSERT_TRUE(h.envfx_emitter_quads && h.envfx_particle_quads && h.envfx_particle_kind);

    ParticleSets sets;
    sets.put_puffs({puff_record(1.0f, 0.0f, 0.5f), puff_record(-1.0f, 0.5f, 0.0f)});
    sets.put_flakes({flake_record(0, 0.0f, 2.0f, 0.0f), flake_record(3, 0.5f, 2.0f, 0.0f),
                     flake_record(7, -0.5f, 2.0f, 0.0f)});

    /* the smoke's quads as they are */
    static uint8_t records[768 * 96];
    EnvQuad direct[768];
    int32_t n = envfx_draw_smoke(sets.smoke, kCam, kRows, direct, 768);
    ASSERT_EQ(n, 2);
    ASSERT_EQ(h.envfx_particle_quads(h.user, sets.smoke, kCam, kRows, records, 768), n);
    EXPECT_EQ(memcmp(records, direct, sizeof(EnvQuad) * (size_t)n), 0);
    /* the view's room is kept */
    EXPECT_EQ(h.envfx_particle_quads(h.user, sets.smoke, kCam, kRows, records, 1), 1);

    /* flakes: everything but the last word as drawn, the kind as an integer */
    EnvQuad flakes[ENVFX_FLAKES];
    n = envfx_draw_flakes(sets.flakes, kCam, kRows, flakes, ENVFX_FLAKES);
    ASSERT_EQ(n, 3);
    ASSERT_EQ(h.envfx_emitter_quads(h.user, sets.flakes, kCam, kRows, records, 128), n);
    std::vector<int32_t> kinds;
    for (int32_t i = 0; i < n; i++) {
        EXPECT_EQ(memcmp(records + 96 * i, &flakes[i], 92), 0) << "flake " << i;
        int32_t kind;
        memcpy(&kind, records + 96 * i + 92, 4);
        kinds.push_back(kind);
    }
    /* the newest record heads the list */
    EXPECT_EQ(kinds, (std::vector<int32_t>{0, 3, 7}));

    /* the blend mode, and nothing from no set */
    EXPECT_EQ(h.envfx_particle_kind(h.user, sets.smoke), 0);
    ParticleSets additive(72);
    EXPECT_EQ(h.envfx_particle_kind(h.user, additive.smoke), 72);
    EXPECT_EQ(h.envfx_particle_kind(h.user, nullptr), 0);
    EXPECT_EQ(h.envfx_particle_quads(h.user, nullptr, kCam, kRows, records, 768), 0);
    EXPECT_EQ(h.envfx_emitter_quads(h.user, nullptr, kCam, kRows, records, 128), 0);
    EXPECT_EQ(h.envfx_emitter_quads(h.user, sets.flakes, kCam, kRows, records, 0), 0);
}

namespace {

const float kCameraHeight = 3.0f;

class PresentViewParticleDraw : public ViewBareScene {
  protected:
    void SetUp() override
    {
        ViewBareScene::SetUp();
        if (IsSkipped())
            return;
        look_down(kCameraHeight);
        std::vector<uint8_t> white(8 * 8 * 4, 255);
        AssetTexture t;
        memset(&t, 0, sizeof t);
        t.used_width = t.used_height = t.width = t.height = 8;
        t.pixels = white.data();
        view->particle_texture = render_create_quad_texture(&t);
        view->emitter_textures[2] = render_create_quad_texture(&t);
        ASSERT_TRUE(view->particle_texture && view->emitter_textures[2]);
        ViewPresentHooks h = {};
        present_fill_view_hooks(&h);
        view_set_present_hooks(&h);
    }
    void TearDown() override
    {
        if (view) {
            view_set_env_particles(view, nullptr);
            view_set_emitter_particles(view, nullptr);
        }
        view_set_present_hooks(nullptr);
        ViewBareScene::TearDown();
    }
    /* the pixel over world point p */
    static const uint8_t *over(const Capture &c, const float p[3])
    {
        return c.at_ndc(p[0] / (kCameraHeight - p[1]), p[2] / (kCameraHeight - p[1]));
    }
    /* the white quads against the view's backdrop (136, 160, 183) */
    static bool lit(const uint8_t *p) { return p[0] > 250 && p[1] > 250 && p[2] > 250; }
    static bool dark(const uint8_t *p) { return p[0] < 150 && p[1] < 175 && p[2] < 200; }
};

} // namespace

TEST_F(PresentViewParticleDraw, APuffAndAFlakeShowWhereTheirRecordsPutThem)
{
    const float puff[3] = {1.0f, 0.0f, 0.5f}, flake[3] = {-0.6f, 2.0f, -0.3f}, empty[3] = {-1.0f, 0.0f, 1.0f};
    Capture none = full_frame();
    EXPECT_TRUE(dark(over(none, puff))) << rgb_text(over(none, puff));

    ParticleSets sets;
    sets.put_puffs({puff_record(puff[0], puff[1], puff[2])});
    sets.put_flakes({flake_record(2, flake[0], flake[1], flake[2])});
    view_set_env_particles(view, sets.smoke);
    view_set_emitter_particles(view, sets.flakes);
    Capture both = full_frame();
    EXPECT_TRUE(lit(over(both, puff))) << "the puff " << rgb_text(over(both, puff));
    EXPECT_TRUE(lit(over(both, flake))) << "the flake " << rgb_text(over(both, flake));
    EXPECT_TRUE(dark(over(both, empty))) << "where nothing is " << rgb_text(over(both, empty));
    /* a 0.51 m puff: 0.3 m aside is still the puff, 0.7 m is not */
    const float inside[3] = {puff[0] + 0.3f, puff[1], puff[2]}, outside[3] = {puff[0] + 0.7f, puff[1], puff[2]};
    EXPECT_TRUE(lit(over(both, inside))) << rgb_text(over(both, inside));
    EXPECT_TRUE(dark(over(both, outside))) << rgb_text(over(both, outside));

    /* a flake of a kind the course has no texture for is left out */
    sets.put_flakes({flake_record(5, flake[0], flake[1], flake[2])});
    Capture other = full_frame();
    EXPECT_TRUE(dark(over(other, flake))) << rgb_text(over(other, flake));
    EXPECT_TRUE(lit(over(other, puff))) << rgb_text(over(other, puff));
}
