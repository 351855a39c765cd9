/* A course gadget's flat shadow: its draw squashed along the course's
 * shadow direction onto the plane under it (checked against the
 * projection worked in double here), as a black shadow draw at the shade
 * of its two values; none without a shadow direction, for a light along
 * the plane or a NaN plane; and in the race frame on Mesa the shadow's
 * darkening by difference against the frame with the switch that hides
 * it. */
#include "tests/render/view/view_test_bare.h"
#include "sim/ai/collide/collide.h"

#include <gtest/gtest.h>

#include <math.h>

namespace {

/* A shadow direction and plane given as doubles; the point W moved along
 * L onto the plane n . x + d = 0. */
void project(const double n[4], const double L[3], const double W[3], double out[3])
{
    double h = n[0] * W[0] + n[1] * W[1] + n[2] * W[2] + n[3];
    double nl = n[0] * L[0] + n[1] * L[1] + n[2] * L[2];
    for (int k = 0; k < 3; k++)
        out[k] = W[k] - L[k] * h / nl;
}

CourseGadget placement(const float plane[4], float shade_a, float shade_b)
{
    CourseGadget g;
    memset(&g, 0, sizeof g);
    memcpy(g.ground, plane, sizeof g.ground);
    g.rot[0] = g.rot[4] = g.rot[8] = 1.0f;
    g.shade_a = shade_a;
    g.shade_b = shade_b;
    g.active = 1;
    return g;
}

} // namespace

TEST(ViewGadgetShadow, TheDrawIsTheGadgetProjectedAlongTheShadowDirection)
{
    CourseScene *scene = (CourseScene *)calloc(1, sizeof(CourseScene));
    scene->shadow_dir_on = 1;
    const double L[3] = {0.6, -1.0, 0.25};
    for (int k = 0; k < 3; k++)
        scene->shadow_dir[k] = (float)L[k];
    scene->shade_pair[0] = 0.5f;
    scene->shade_pair[1] = 0.2f;
    const double n[4] = {0.1, 0.99, 0.05, -0.2};
    const float plane[4] = {(float)n[0], (float)n[1], (float)n[2], (float)n[3]};
    CourseGadget g = placement(plane, 0.5f, 0.8f);

    /* the gadget turned 30 degrees about y and placed at (2, 0.5, -3) */
    ModelDraw d = test_camera();
    const double a = 30.0 * 3.14159265358979 / 180.0;
    const double R[9] = {cos(a), 0, sin(a), 0, 1, 0, -sin(a), 0, cos(a)};
    const double p[3] = {2.0, 0.5, -3.0};
    for (int k = 0; k < 9; k++)
        d.rot[k] = (float)R[k];
    for (int k = 0; k < 3; k++)
        d.pos[k] = (float)p[k];
    d.daylight = 1;
    d.modern = 1;
    ModelDraw out;
    ASSERT_EQ(view_gadget_shadow(scene, &g, &d, &out), 1);
    const double points[][3] = {{0, 0, 0}, {0.3, 1.2, -0.4}, {-1, 2.5, 0.7}, {1, 0, 1}};
    for (const auto &m : points) {
        double W[3], S[3];
        for (int r = 0; r < 3; r++)
            W[r] = R[3 * r] * m[0] + R[3 * r + 1] * m[1] + R[3 * r + 2] * m[2] + p[r];
        project(n, L, W, S);
        for (int r = 0; r < 3; r++) {
            double got = out.rot[3 * r] * m[0] + out.rot[3 * r + 1] * m[1] + out.rot[3 * r + 2] * m[2] + out.pos[r];
            EXPECT_NEAR(got, S[r], 1e-5) << "point " << m[0] << "," << m[1] << "," << m[2] << " axis " << r;
        }
    }
    /* a black shadow draw of the baked colours at (0.2 + 0.3 x 0.5) x 0.8 */
    EXPECT_EQ(out.unlit, 1);
    EXPECT_EQ(out.shadow, 1);
    EXPECT_EQ(out.daylight, 0);
    EXPECT_EQ(out.modern, 0);
    EXPECT_FLOAT_EQ(out.depth_offset, 0.005f);
    EXPECT_FLOAT_EQ(out.shadow_rgb[0] + out.shadow_rgb[1] + out.shadow_rgb[2], 0.0f);
    EXPECT_NEAR(out.shadow_alpha, 0.28f, 1e-6f);
    EXPECT_FLOAT_EQ(out.focal_x, d.focal_x) << "the rest of the gadget's draw";

    /* none: no shadow direction, a light along the plane, a NaN plane, a
     * shade of 0 */
    struct Case {
        const char *what;
        float plane[4];
        float dir[3];
        int dir_on;
        float shade_b;
    } cases[] = {
        {"no shadow direction", {0, 1, 0, 0}, {0.6f, -1, 0.25f}, 0, 0.8f},
        {"light along the plane", {0, 1, 0, 0}, {1, 0, 0}, 1, 0.8f},
        {"NaN plane", {0, NAN, 0, 0}, {0.6f, -1, 0.25f}, 1, 0.8f},
        {"shade 0", {0, 1, 0, 0}, {0.6f, -1, 0.25f}, 1, 0.0f},
    };
    for (const Case &c : cases) {
        scene->shadow_dir_on = c.dir_on;
        memcpy(scene->shadow_dir, c.dir, sizeof c.dir);
        CourseGadget bad = placement(c.plane, 0.5f, c.shade_b);
        EXPECT_EQ(view_gadget_shadow(scene, &bad, &d, &out), 0) << c.what;
    }
    EXPECT_EQ(view_gadget_shadow(nullptr, &g, &d, &out), 0);
    free(scene);
}

namespace {

/* A race view with one gadget floating 1..1.2 m over the ground plane
 * y = 0, seen from 5 m straight above, the course's shadow direction
 * along (1, -1, 0): the shadow lies on x 0.5..1.7 beside the gadget. */
class ViewGadgetShadowFrame : public ViewBareScene {
  protected:
    void SetUp() override
    {
        ViewBareScene::SetUp();
        if (IsSkipped())
            return;
        scene->shadow_dir_on = 1;
        scene->shadow_dir[0] = 1.0f;
        scene->shadow_dir[1] = -1.0f;
        scene->shade_pair[0] = 0.5f;
        scene->shade_pair[1] = 0.1f;
        const float ground[4] = {0, 1, 0, 0};
        gadget = placement(ground, 1.0f, 1.0f);
        gadgets.list.instances = &gadget;
        gadgets.list.instance_count = 1;
        gadgets.list.section_first = &zero;
        gadgets.list.section_size = &one;
        scene->gadgets = &gadgets;

        view->gadget_models = (GpuModel **)calloc(1, sizeof(GpuModel *));
        view->gadget_shadow_models = (GpuModel **)calloc(1, sizeof(GpuModel *));
        view->gadget_model_count = 1;
        const float white[3] = {1, 1, 1}, black[3] = {0, 0, 0};
        view->gadget_models[0] = slab(white, true);
        view->gadget_shadow_models[0] = slab(black, false);

        look_down(5.0f);
    }
    void TearDown() override
    {
        fixture_set_env("KIVO_TEST_HIDE_GADGET_SHADOWS", nullptr);
        ViewBareScene::TearDown();
    }
    /* the gadget's 1 x 1 m slab 1..1.2 m up, opaque as a model or black,
     * blended and without depth writes as a shadow model is */
    static GpuModel *slab(const float rgb[3], bool opaque)
    {
        TestModel m;
        const float a[3] = {-0.5f, 1.2f, -0.5f}, b[3] = {0.5f, 1.2f, -0.5f}, c[3] = {0.5f, 1.2f, 0.5f},
                    d[3] = {-0.5f, 1.2f, 0.5f}, e[3] = {-0.5f, 1.0f, -0.5f}, f[3] = {-0.5f, 1.0f, 0.5f};
        m.triangle(a, b, c, rgb);
        m.triangle(a, c, d, rgb);
        m.triangle(a, d, f, rgb); /* the side facing away from the light */
        m.triangle(a, f, e, rgb);
        for (AssetTriangle &t : m.triangles) {
            t.kind = 0;
            t.tag = opaque ? 0 : 1;
            t.state[RENDER_STATE_DEPTH_WRITE] = opaque ? 1 : 0;
        }
        return m.upload();
    }
    Capture shot() { return full_frame(); }

    CourseGadget gadget;
    CourseGadgets gadgets = {};
    int32_t zero = 0, one = 1;
};

/* The pixel under ground point (x, z) seen from 5 m above. */
const uint8_t *ground_px(const Capture &c, float x, float z)
{
    return c.at_ndc(x / 5.0f, z / 5.0f);
}

} // namespace

TEST_F(ViewGadgetShadowFrame, TheShadowDarkensTheGroundBesideTheGadgetAtItsShade)
{
    Capture shadowed = shot();
    fixture_set_env("KIVO_TEST_HIDE_GADGET_SHADOWS", "1");
    Capture hidden = shot();
    fixture_set_env("KIVO_TEST_HIDE_GADGET_SHADOWS", nullptr);
    /* alpha (0.1 + 0.4 x 1) x 1 = 0.5: 64 console steps of black */
    for (float x : {1.1f, 1.35f, 1.6f}) {
        const uint8_t *s = ground_px(shadowed, x, 0.0f), *h = ground_px(hidden, x, 0.0f);
        ASSERT_GT(h[2], 100) << "the backdrop under the shadow " << rgb_text(h);
        for (int k = 0; k < 3; k++)
            EXPECT_NEAR(s[k], h[k] * (1.0 - 64.0 / 128.0), 2.0) << x << " " << rgb_text(s) << " over " << rgb_text(h);
    }
    /* beyond the shadow's far edge and across from it: unchanged */
    for (float x : {1.9f, -1.0f}) {
        const uint8_t *s = ground_px(shadowed, x, 0.0f), *h = ground_px(hidden, x, 0.0f);
        for (int k = 0; k < 3; k++)
            EXPECT_NEAR(s[k], h[k], 1) << x;
    }
    /* the gadget itself shows in both */
    EXPECT_GT(ground_px(hidden, 0.0f, 0.0f)[0], 200);

    /* a course without a shadow direction draws none */
    scene->shadow_dir_on = 0;
    Capture none = shot();
    for (int k = 0; k < 3; k++)
        EXPECT_NEAR(ground_px(none, 1.35f, 0.0f)[k], ground_px(hidden, 1.35f, 0.0f)[k], 1);
}
