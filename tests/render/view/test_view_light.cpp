/* The race view's lighting: the sun of an hour and of a course direction,
 * a scene's lights scaled by shade values, the gadget shadows' alpha and
 * projection. Expected values are worked out in double. */
#include "render/view/view.h"

#include "tools/fixture/fixture_course_env.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

namespace {

// Degrees to radians, so 35 * kRad is the 35 degree tilt the expected sun paths share.
const double kRad = 0.017453292;

/* unit-luminance sunlight through air mass m */
void sun_colour(double m, double out[3])
{
    double raw[3] = {exp(-0.0428 * m), exp(-0.1 * m), exp(-0.24414 * m)};
    // The floor keeps the divisor off zero for a huge m; the largest m used here, 12.5, leaves y
    // near 0.33.
    double y = fmax(0.2126 * raw[0] + 0.7152 * raw[1] + 0.0722 * raw[2], 1e-6);
    for (int k = 0; k < 3; k++)
        out[k] = raw[k] / y;
}

// A tolerance of 0 asks for equal values, and a NaN fails at any tolerance.
void expect_near3(const float got[3], const double want[3], double tolerance, const char *what)
{
    for (int k = 0; k < 3; k++)
        EXPECT_NEAR(got[k], want[k], tolerance) << what << " " << k;
}

TEST(ViewLight, HoursWrapAroundTheDay)
{
    struct Case {
        // Finite hours are taken modulo 24, so 36.5 becomes 12.5 and -24 becomes 0; NaN and both
        // infinities fall back to noon.
        float hour, used;
    } cases[] = {{25, 1}, {-1, 23}, {12, 12}, {36.5f, 12.5f}, {-24, 0}, {NAN, 12}, {INFINITY, 12}, {-INFINITY, 12}};
    for (const Case &c : cases) {
        SunLight sun;
        view_sun_light_at_hour(&sun, c.hour);
        EXPECT_FLOAT_EQ(sun.hour, c.used) << c.hour;
        // 0.2617994 is 15 degrees in radians, one hour of a 24 hour turn counted from noon. Hour 1
        // gives -165 degrees, hence a height of 0.819 x -0.966 = -0.79.
        double phi = (c.used - 12.0) * 0.2617994;
        // Already of unit length, as the 35 degree terms split cos(phi) between y and z.
        double want[3] = {-sin(phi), cos(35 * kRad) * cos(phi), -sin(35 * kRad) * cos(phi)};
        expect_near3(sun.direction, want, 1e-5, "direction");
        double back[3] = {-want[0], -want[1], -want[2]};
        expect_near3(sun.reverse, back, 1e-5, "reverse");
    }
}

TEST(ViewLight, NoonSun)
{
    SunLight sun;
    view_sun_light_at_hour(&sun, 12);
    const double direction[3] = {0, 0.819152, -0.573576};
    expect_near3(sun.direction, direction, 1e-6, "direction");
    // At noon phi is 0, so the height is cos 35 degrees and the air mass 1 / 0.819152 = 1.2208.
    double y = direction[1], colour[3];
    sun_colour(1.0 / y, colour);
    expect_near3(sun.sun_colour, colour, 1e-5, "sun colour");
    // The sky dims with the sun's height: g = 0.35 x 0.819152 + 0.65 = 0.9367, which is also its
    // blue.
    double g = 0.35 * y + 0.65;
    const double sky[3] = {0.65 * g, 0.78 * g, g};
    // Haze blends from (1, 0.69, 0.4) at the horizon to (0.65, 0.78, 1) overhead; noon gives about
    // (0.713, 0.764, 0.891).
    const double haze[3] = {1 - y + 0.65 * y, 0.69 * (1 - y) + 0.78 * y, 0.4 * (1 - y) + y};
    expect_near3(sun.sky_colour, sky, 1e-5, "sky");
    expect_near3(sun.haze_colour, haze, 1e-5, "haze");
}

/* At 1 o'clock the sun is below the horizon: no sunlight, the night tints. */
TEST(ViewLight, NightHourHasNoSun)
{
    SunLight sun;
    view_sun_light_at_hour(&sun, 25);
    // Sky and haze share this one tint, which a course's night sun uses too.
    const double zero[3] = {0, 0, 0}, night[3] = {0.002, 0.003, 0.006};
    expect_near3(sun.sun_colour, zero, 1e-7, "sun");
    expect_near3(sun.sky_colour, night, 1e-6, "sky");
    expect_near3(sun.haze_colour, night, 1e-6, "haze");
}

/* The daytime sun holds its hour to 7..17 and has no reverse direction. */
TEST(ViewLight, BaseSunHoldsToTheDaytime)
{
    struct Case {
        // Out of range hours are clamped here, not wrapped: 20 becomes 17 where
        // view_sun_light_at_hour would keep 20.
        float hour, used;
    } cases[] = {{3, 7}, {20, 17}, {9.5f, 9.5f}, {NAN, 12}};
    for (const Case &c : cases) {
        SunLight sun;
        view_sun_light_base(&sun, c.hour);
        EXPECT_FLOAT_EQ(sun.hour, c.used) << c.hour;
        double phi = (c.used - 12.0) * 15 * kRad;
        double y = cos(35 * kRad) * cos(phi), colour[3];
        EXPECT_NEAR(sun.direction[1], y, 1e-5) << c.hour;
        // The 0.08 floor caps the air mass at 12.5, but the clamped hours do not reach it: at 7
        // and 17 the height is 0.819 x cos 75 degrees = 0.212.
        sun_colour(1.0 / fmax(y, 0.08), colour);
        expect_near3(sun.sun_colour, colour, 1e-5, "sun colour");
        EXPECT_EQ(sun.reverse[0], 0.0f);
        EXPECT_EQ(sun.reverse[1], 0.0f);
    }
}

TEST(ViewLight, SunAlongACourseDirection)
{
    SunLight sun;
    // Length 2 on purpose: the direction has to come back normalized.
    const float up[3] = {0, 2, 0};
    view_sun_light(&sun, up, 0);
    const double dir[3] = {0, 1, 0}, white[3] = {1, 1, 1}, sky[3] = {0.65, 0.78, 1}, haze[3] = {0.65, 0.78, 1};
    expect_near3(sun.direction, dir, 1e-6, "direction");
    expect_near3(sun.sun_colour, white, 1e-5, "overhead sun");
    expect_near3(sun.sky_colour, sky, 1e-5, "sky");
    expect_near3(sun.haze_colour, haze, 1e-5, "haze");

    // Height 0.3 / 5.009 = 0.06 is under the 0.08 floor, so the air mass is 12.5 - 1 = 11.5. The 1
    // taken off, which the hour based suns do not have, is what makes an overhead sun pure white.
    const float low[3] = {3, 0.3f, 4};
    view_sun_light(&sun, low, 0);
    double len = sqrt(9 + 0.09 + 16), u = 0.3 / len, colour[3];
    sun_colour(1.0 / fmax(u, 0.08) - 1.0, colour);
    expect_near3(sun.sun_colour, colour, 1e-5, "low sun");
    const double low_dir[3] = {3 / len, u, 4 / len};
    expect_near3(sun.direction, low_dir, 1e-6, "low direction");

    // At night the given direction moves to reverse and direction becomes its opposite; the hour
    // is fixed at 22.
    view_sun_light(&sun, up, 1);
    const double down[3] = {0, -1, 0}, zero[3] = {0, 0, 0}, night[3] = {0.002, 0.003, 0.006};
    expect_near3(sun.direction, down, 1e-6, "night direction");
    expect_near3(sun.reverse, dir, 1e-6, "night reverse");
    expect_near3(sun.sun_colour, zero, 1e-7, "night sun");
    expect_near3(sun.sky_colour, night, 1e-6, "night sky");
    EXPECT_FLOAT_EQ(sun.hour, 22.0f);

    // A zero vector cannot be normalized, so the result must be exact zeros and not NaN.
    const float none[3] = {0, 0, 0};
    view_sun_light(&sun, none, 0);
    expect_near3(sun.direction, zero, 0, "no direction");
    expect_near3(sun.reverse, zero, 0, "no reverse");
    expect_near3(sun.sun_colour, zero, 0, "black sun");
}

/* The scene's stored shade factors (read from the block) scale its lights
 * as the block's own pairs (a, k) do: k + (1 - (1 - a)(1 - sa))(1 - k) sb. */
TEST(ViewLight, StoredLightsScaleByTheShadeValues)
{
    FixtureEnv0 env;
    env.flags = 0x3;
    // Value i lies at 2736 + 4i, so the diffuse pair is values 1 and 3; values 0 and 2 belong to
    // no pair checked below.
    const float values[8] = {0, 0.2f, 0, 0.6f, 0.1f, 0.9f, 0.3f, 0.7f}; /* 2736..2764 */
    memcpy(env.shade, values, sizeof values);
    // The lights differ by light and channel, so mixing those up shows. The three kinds hold equal
    // values, leaving only their pairs to tell them apart.
    for (int r = 0; r < 2; r++)
        for (int j = 1; j < 4; j++)
            for (int k = 0; k < 3; k++)
                env.lights[r][j][k] = 0.5f + 0.1f * float(r + k);
    std::vector<uint8_t> image = fixture_course_with_env0(fixture_env0_block(env));
    CourseScene scene = {};
    view_env_read_lights(image.data(), image.size(), &scene);
    ASSERT_EQ(scene.course_lights.light_count, 2);

    /* (a, k) of ambient (2760, 2764), diffuse (2740, 2748), specular (2752, 2756) */
    const double pairs[3][2] = {{0.3, 0.7}, {0.2, 0.6}, {0.1, 0.9}};
    // (1, 1) leaves the lights unchanged and a second value of 0 leaves just k. For (0.3, 0.6) the
    // ambient factor is 0.7 + (1 - 0.7 x 0.7) x 0.3 x 0.6 = 0.7918.
    const float shades[][2] = {{1, 1}, {0, 0}, {0.3f, 0.6f}, {1, 0}};
    for (const auto &s : shades) {
        SceneLights out;
        view_scale_lights(&scene.course_lights, scene.shade_factors, s[0], s[1], &out);
        EXPECT_EQ(out.light_count, 2);
        EXPECT_FLOAT_EQ(out.vertex_clamp, scene.course_lights.vertex_clamp);
        for (int r = 0; r < 2; r++) {
            // Three pointers to rows of three floats, in the order of pairs, so index c picks the
            // same kind in all three tables.
            const float(*stored[3])[3] = {scene.course_lights.ambients, scene.course_lights.diffuses,
                                          scene.course_lights.speculars};
            const float(*got[3])[3] = {out.ambients, out.diffuses, out.speculars};
            for (int c = 0; c < 3; c++) {
                // Rounded to float first, as the block stores floats.
                double a = double(float(pairs[c][0])), k = double(float(pairs[c][1]));
                double f = k + (1 - (1 - a) * (1 - s[0])) * (1 - k) * s[1];
                for (int i = 0; i < 3; i++)
                    EXPECT_NEAR(got[c][r][i], stored[c][r][i] * f, 1e-6) << s[0] << " " << s[1] << " " << c;
            }
        }
    }
}

TEST(ViewLight, ShadowAlphaAndProjection)
{
    // The alpha is (p1 + (p0 - p1) x a) x b: (0.4 + 0.4 x 0.25) x 2 = 1, then (0.4 + 0) x 0.5 =
    // 0.2.
    EXPECT_FLOAT_EQ(view_shadow_alpha(0.25f, 2.0f, 0.8f, 0.4f), 1.0f);
    EXPECT_FLOAT_EQ(view_shadow_alpha(0.0f, 0.5f, 0.8f, 0.4f), 0.2f);

    /* points go along the light onto the plane */
    struct Case {
        // In the first case t = 2 / 1, so (1, 2, 3) lands on (0, 0, 3). Flipping the light's sign
        // would flip t as well and give the same point.
        float plane[4], light[3], point[3];
    } cases[] = {{{0, 1, 0, 0}, {0.5f, 1, 0}, {1, 2, 3}},
                 {{0, 1, 0, -1.5f}, {0.2f, 0.9f, -0.3f}, {4, 7, -2}},
                 {{0.6f, 0.8f, 0, 2}, {0, 1, 1}, {1, 1, 1}}};
    for (const Case &c : cases) {
        float m[16];
        view_planar_shadow_matrix(c.plane, c.light, m);
        // The point is a row vector multiplied from the left, so the translation sits in
        // m[12..14].
        double x[4] = {c.point[0], c.point[1], c.point[2], 1}, y[4] = {0, 0, 0, 0};
        for (int col = 0; col < 4; col++)
            for (int r = 0; r < 4; r++)
                y[col] += x[r] * m[4 * r + col];
        // The matrix is projective, so x, y and z mean nothing until divided by w.
        double p[3] = {y[0] / y[3], y[1] / y[3], y[2] / y[3]};
        const double pl[4] = {c.plane[0], c.plane[1], c.plane[2], c.plane[3]};
        // Being on the plane is not enough, as every point of it would pass; the comparison below
        // also fixes the path along the light.
        EXPECT_NEAR(pl[0] * p[0] + pl[1] * p[1] + pl[2] * p[2] + pl[3], 0.0, 1e-5);
        double t = (pl[0] * x[0] + pl[1] * x[1] + pl[2] * x[2] + pl[3]) /
                   (pl[0] * c.light[0] + pl[1] * c.light[1] + pl[2] * c.light[2]);
        for (int k = 0; k < 3; k++)
            EXPECT_NEAR(p[k], x[k] - t * c.light[k], 1e-5) << k;
    }
}

} // namespace
