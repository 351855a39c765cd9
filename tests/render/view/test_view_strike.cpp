/* The strike effect: the bolt's 17 points against the generator worked
 * here in double, the brightness over the strike, the tube's rings, the
 * strike's activity rules, and pictures on Mesa: the bolt comes down onto
 * the roof, one seed and progress give one picture, nothing is drawn past
 * the end or for a car behind the camera. */
#include "tests/render/render_test_support.h"
#include "tests/render/view/view_test_course.h"

#include <gtest/gtest.h>

#include <math.h>

namespace {

/* The strike's generator and jitter, worked here in double. */
struct RefGenerator {
    uint32_t s;
    uint32_t draw()
    {
        s = s * 1664525u + 1013904223u;
        return s;
    }
    double jitter(double a) { return ((double)(draw() % 201u) / 100.0 - 1.0) * a; }
};

void reference_bolt(uint32_t seed, const double top[3], const double base[3], double p[17][3], uint32_t *state_after)
{
    RefGenerator g{seed};
    double amplitude = (double)(g.draw() % 4u) + 5.0;
    p[0][0] = top[0] + g.jitter(3.0);
    p[0][1] = top[1];
    p[0][2] = top[2] + g.jitter(3.0);
    for (int k = 0; k < 3; k++)
        p[16][k] = base[k];
    for (int d = 8; d >= 1; d /= 2) {
        for (int i = d; i < 16; i += 2 * d) {
            double jx = g.jitter(amplitude), jz = g.jitter(amplitude);
            p[i][0] = (p[i - d][0] + p[i + d][0]) / 2 + jx;
            p[i][1] = (p[i - d][1] + p[i + d][1]) / 2;
            p[i][2] = (p[i - d][2] + p[i + d][2]) / 2 + jz;
        }
        amplitude /= 2;
    }
    *state_after = g.s;
}

} // namespace

TEST(ViewStrikeShape, TheBoltFollowsTheGenerator)
{
    uint32_t s = 1;
    EXPECT_EQ(view_strike_next(&s), 1015568748u) << "1 x 1664525 + 1013904223";
    struct Case {
        uint32_t seed;
        double top[3], base[3];
    } cases[] = {{1, {0, 60, -15}, {0, 1.35, 0}},
                 {0x9E3779B9u, {120.5, 80, 33}, {130, 10, 50}},
                 {12345, {-4, 46, 2}, {-4, 0.5, 14}}};
    for (const Case &c : cases) {
        double want[17][3];
        uint32_t want_state;
        reference_bolt(c.seed, c.top, c.base, want, &want_state);
        const float top[3] = {(float)c.top[0], (float)c.top[1], (float)c.top[2]};
        const float base[3] = {(float)c.base[0], (float)c.base[1], (float)c.base[2]};
        float got[VIEW_STRIKE_BOLT_POINTS][3];
        uint32_t state = c.seed;
        view_strike_bolt(&state, top, base, got);
        EXPECT_EQ(state, want_state) << "the draws the branches continue from, seed " << c.seed;
        for (int i = 0; i < 17; i++)
            for (int k = 0; k < 3; k++)
                EXPECT_NEAR(got[i][k], want[i][k], 1e-3) << "seed " << c.seed << " point " << i << " axis " << k;
    }
}

TEST(ViewStrikeShape, BrightnessFadesAndFlickers)
{
    struct Case {
        double t, b;
    } cases[] = {{0.0, 1.0},
                 {0.14, 1.0},
                 {0.9, 1.0 - 0.75 / 0.85},                /* int(15.3) mod 4 = 3 */
                 {0.2, 1.0 * (1.0 - 0.05 / 0.85)},        /* 3 */
                 {0.25, 0.35 * (1.0 - 0.1 / 0.85)},       /* 4 mod 4 = 0 */
                 {0.3, 0.8 * (1.0 - 0.15 / 0.85)},        /* 5 mod 4 = 1 */
                 {0.38, 0.55 * (1.0 - 0.23 / 0.85)},      /* 6 mod 4 = 2 */
                 {1.0, 0.0}};
    for (const Case &c : cases)
        EXPECT_NEAR(view_strike_brightness(c.t), c.b, 1e-6) << c.t;
}

TEST(ViewStrikeShape, TubeRingsLieAtTheirWidthAroundThePolyline)
{
    const float along_z[3][3] = {{0, 0, 0}, {0, 0, 2}, {0, 0, 4}};
    float corners[264][3];
    ASSERT_EQ(view_strike_tube_geometry(along_z, 3, 1.0f, 3.0f, corners), 48);
    /* side u = t x (0, 1, 0) = (-1, 0, 0), v = u x t = (0, 1, 0); the
     * first triangle joins ring 0's corners 0 and 1 to ring 1's corner 0 */
    const float first[3][3] = {{-1, 0, 0}, {0, 1, 0}, {-2, 0, 2}};
    for (int c = 0; c < 3; c++)
        for (int k = 0; k < 3; k++)
            EXPECT_NEAR(corners[c][k], first[c][k], 1e-6) << c << " " << k;

    /* an upright polyline takes (1, 0, 0) as its reference: the rings
     * still lie at their radius, square to the line */
    const float upright[4][3] = {{5, 0, 5}, {5, 1, 5}, {5, 2, 5}, {5, 3, 5}};
    int n = view_strike_tube_geometry(upright, 4, 0.5f, 0.2f, corners);
    ASSERT_EQ(n, 72);
    for (int i = 0; i < n; i++) {
        float y = corners[i][1];
        int ring = (int)lroundf(y);
        float r = hypotf(corners[i][0] - 5, corners[i][2] - 5);
        EXPECT_NEAR(r, 0.5f + (0.2f - 0.5f) * (float)ring / 3.0f, 1e-5) << i;
        EXPECT_NEAR(y, (float)ring, 1e-6) << i;
    }
    EXPECT_EQ(view_strike_tube_geometry(upright, 1, 1, 1, corners), 0);
}

TEST(ViewStrikeShape, TheStrikeIsActiveUntil105AndItsSeedIsNeverZero)
{
    RaceView *view = view_create("");
    ASSERT_NE(view, nullptr);
    struct Case {
        double t;
        int32_t seed;
        int active;
        uint32_t stored;
    } cases[] = {{-0.01, 5, 0, 5}, {0.0, 0, 1, 1}, {1.02, 7, 1, 7}, {1.0499, 7, 1, 7}, {1.05, 7, 0, 7},
                 {NAN, 7, 0, 7},   {0.5, -5, 1, 0xFFFFFFFBu}};
    for (const Case &c : cases) {
        view_set_strike(view, c.t, c.seed);
        EXPECT_EQ(view->strike_active, c.active) << c.t;
        EXPECT_EQ(view->strike_seed, c.stored) << c.seed;
    }
    view_set_strike(nullptr, 0.5, 1);
    view_destroy(view);
}

namespace {

const uint8_t kSky[3] = {64, 64, 64};

class ViewStrike : public RenderWindow {
  protected:
    void SetUp() override
    {
        RenderWindow::SetUp();
        view = view_create("");
    }
    void TearDown() override { view_destroy(view); }

    /* The car 20 m ahead and its roof on the picture's centre. */
    Capture strike(double t, int32_t seed, float car_z = 20.0f)
    {
        view_set_strike(view, t, seed);
        ModelDraw camera = test_camera();
        const float car[3] = {0.0f, -1.35f, car_z}, basis[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        return frame(kSky, [&] {
            if (view->strike_active && view_prepare_strike_meshes(view))
                view_draw_strike(view, &camera, car, basis);
        });
    }
    Capture plain()
    {
        return frame(kSky, [] {});
    }
    static bool same(const Capture &a, const Capture &b) { return a.rgba == b.rgba; }

    RaceView *view = nullptr;
};

} // namespace

TEST_F(ViewStrike, TheBoltComesDownOntoTheRoof)
{
    testing::internal::CaptureStdout();
    Capture c = strike(0.1, 7);
    strike(0.5, 9);
    view_free_strike_meshes(view);
    strike(0.1, 7);
    std::string out = testing::internal::GetCapturedStdout();
    const std::string line = "custom modes: strike mesh verts=1680 tris=560\n";
    size_t at = out.find(line);
    EXPECT_NE(at, std::string::npos) << out;
    EXPECT_EQ(out.find("strike mesh", at + line.size()), std::string::npos) << "once in the view's life: " << out;

    const uint8_t *roof = c.at_ndc(0.0f, 0.03f);
    EXPECT_GT(roof[0], 180) << "the near-white core on the roof " << rgb_text(roof);
    EXPECT_GT(roof[2], 200) << rgb_text(roof);
    EXPECT_GE(roof[2], roof[0]) << rgb_text(roof);
    const uint8_t *corner = c.at_ndc(-0.95f, -0.95f);
    EXPECT_EQ(corner[0], kSky[0]) << "below the roof and aside nothing " << rgb_text(corner);
    int lit_top = 0;
    for (int x = 0; x < c.w; x++)
        lit_top += c.at(x, 0)[2] > kSky[2] + 30;
    EXPECT_GT(lit_top, 0) << "the bolt comes from above the picture";
}

TEST_F(ViewStrike, OneSeedAndProgressGiveOnePicture)
{
    testing::internal::CaptureStdout();
    Capture a = strike(0.1, 7), again = strike(0.1, 7);
    Capture within = strike(0.11, 7);    /* int(6.6) = int(6): the same shape */
    Capture next = strike(0.12, 7);      /* int(7.2): a new shape */
    Capture other_seed = strike(0.1, 8);
    Capture faint = strike(0.9, 7);
    Capture ended = strike(1.02, 7);     /* active, drawn only below 1 */
    Capture behind = strike(0.1, 7, -20.0f);
    Capture nothing = plain();
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(same(a, again));
    EXPECT_TRUE(same(a, within));
    EXPECT_FALSE(same(a, next));
    EXPECT_FALSE(same(a, other_seed));
    EXPECT_FALSE(same(a, nothing));
    EXPECT_FALSE(same(faint, nothing)) << "b = 0.118 still shows";
    EXPECT_TRUE(view->strike_active);
    EXPECT_TRUE(same(ended, nothing)) << "t = 1.02 draws nothing";
    EXPECT_TRUE(same(behind, nothing)) << "a car behind the camera";
}

/* One core tube along x, 10 m ahead, over black: its side is a band
 * 2 w / 10 high in the mesh's colour at the tube's alpha (added), drawn
 * against the expected picture. */
TEST_F(ViewStrike, ACoreTubeIsABandOfItsColourAtItsAlpha)
{
    testing::internal::CaptureStdout();
    ASSERT_EQ(view_prepare_strike_meshes(view), 1);
    testing::internal::GetCapturedStdout();
    const float line[4][3] = {{-4, 0, 10}, {-1, 0, 10}, {2, 0, 10}, {5, 0, 10}};
    const uint8_t black[3] = {0, 0, 0};
    ModelDraw camera = test_camera();
    camera.unlit = 1;
    camera.color_scale = 1.0f;
    Capture got = frame(black, [&] {
        view_draw_strike_tube(view, &camera, &view->strike_meshes[15] /* spark core 0 */, line, 4, 0.5f, 0.5f, 0.5f);
    });
    FixtureTempDir dir;
    /* an untextured unlit colour of 1 is the console's 128 of 255 */
    const float scale = 0.5f * 128.0f;
    const uint8_t band[3] = {(uint8_t)lroundf(0.97f * scale), (uint8_t)lroundf(0.99f * scale),
                             (uint8_t)lroundf(1.0f * scale)};
    /* drawn without culling, far top face, near top face, near bottom,
     * far bottom: the upper half adds two faces, the far bottom fails the
     * depth test */
    const uint8_t twice[3] = {(uint8_t)(2 * band[0]), (uint8_t)(2 * band[1]), (uint8_t)(2 * band[2])};
    Capture want = im_expected(dir, black, {im_rect(-0.4f, 0.0f, 0.5f, 0.05f, twice), im_rect(-0.4f, -0.05f, 0.5f, 0.0f, band)});
    if (want.rgba.empty())
        GTEST_SKIP() << "no ImageMagick";
    /* the ends are nearer than the band's middle and stand out a little */
    expect_picture(got, want, 2, "strike core tube", {{-0.45f, -0.1f, -0.35f, 0.1f}, {0.45f, -0.1f, 0.55f, 0.1f}});
}

/* KIVO_STRIKE_TRACE: the roof on the reference screen's centre at its
 * depth, and each tube's draw as the pass counted it. */
TEST_F(ViewStrike, TheTraceNamesTheRoofAndEachDraw)
{
    fixture_set_env("KIVO_STRIKE_TRACE", "1");
    testing::internal::CaptureStdout();
    strike(0.1, 7);
    std::string out = testing::internal::GetCapturedStdout();
    fixture_set_env("KIVO_STRIKE_TRACE", nullptr);
    EXPECT_NE(out.find("custom modes: strike trace base_car_dist=0.00 base_depth=20.0 core_px="), std::string::npos)
        << out;
    EXPECT_NE(out.find("base_px=(640.0,480.0)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("verts=264 first=("), std::string::npos) << "the bolt " << out;
    EXPECT_NE(out.find("rgb=(0.65,0.80,1.00) unlit=1 authored=1 cscale=1.0 update=1 draws=1 tris=88\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("rgb=(0.97,0.99,1.00) unlit=1 authored=1 cscale=1.0 update=1 draws=1 tris=24\n"),
              std::string::npos)
        << out;
}
