/* One car alone in a rectangle on Mesa: the side-view icon filling 0.85
 * of the rectangle's limiting side, the portrait composed at an opacity
 * over what lay behind it, the icon's environment picture, the photo
 * scene's map from above, and what each refuses (no car, an empty or NaN
 * rectangle, a map extent of 0). */
#include "tests/render/view/view_test_bare.h"

#include <gtest/gtest.h>

#include <math.h>

namespace {

const uint8_t kBackground[3] = {20, 40, 60};
const int kSlot = 3;

/* A closed box of lit triangles with outward normals. */
GpuModel *box(const float lo[3], const float hi[3], const float rgb[3])
{
    TestModel m;
    for (int axis = 0; axis < 3; axis++)
        for (int side = 0; side < 2; side++) {
            int u = (axis + 1) % 3, v = (axis + 2) % 3;
            float corner[4][3];
            const int uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (int i = 0; i < 4; i++) {
                corner[i][axis] = side ? hi[axis] : lo[axis];
                corner[i][u] = uv[i][0] ? hi[u] : lo[u];
                corner[i][v] = uv[i][1] ? hi[v] : lo[v];
            }
            for (int t = 0; t < 2; t++) {
                AssetTriangle &tri = m.triangle(corner[0], corner[1 + t], corner[2 + t], rgb);
                for (AssetVertex &vx : tri.v) {
                    memset(vx.normal, 0, sizeof vx.normal);
                    vx.normal[axis] = side ? 1.0f : -1.0f;
                }
            }
        }
    return m.upload();
}

/* The pixel under a point of the 640 x 480 virtual screen. */
const uint8_t *virtual_at(const Capture &c, float x, float y)
{
    return c.at((int)(x / 640.0f * (float)c.w), (int)(y / 480.0f * (float)c.h));
}

bool is_background(const uint8_t *p)
{
    return abs(p[0] - kBackground[0]) <= 1 && abs(p[1] - kBackground[1]) <= 1 && abs(p[2] - kBackground[2]) <= 1;
}

class ViewSingleCar : public ViewBareScene {
  protected:
    void SetUp() override
    {
        ViewBareScene::SetUp();
        if (IsSkipped())
            return;
        scene->cars[kSlot] = &car;
        /* 2 m wide, 1 m high, 4 m long, standing on the ground */
        const float lo[3] = {-1, 0, -2}, hi[3] = {1, 1, 2}, paint[3] = {0.6f, 0.3f, 0.1f};
        CarGpuSet &set = view->car_gpu[kSlot];
        set.body = box(lo, hi, paint);
        memcpy(set.bounds_min, lo, sizeof lo);
        memcpy(set.bounds_max, hi, sizeof hi);
    }
    Capture shot(const std::function<void()> &draw) { return frame(kBackground, draw, false); }

    CarModel car = {};
};

} // namespace

TEST(ViewSingleCarPicture, TheIconEnvironmentIsGreyStepsOverBlack)
{
    const AssetTexture *t = view_icon_environment();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->used_width, 128u);
    ASSERT_EQ(t->used_height, 128u);
    EXPECT_EQ(view_icon_environment(), t) << "made once";
    /* int((7 - row / 8) / 7 x 255 + 0.5) */
    const struct {
        int first, last, level;
    } bands[] = {{0, 7, 255}, {8, 15, 219}, {16, 23, 182}, {48, 55, 36}, {56, 63, 0}, {64, 127, 0}};
    for (const auto &b : bands)
        for (int row = b.first; row <= b.last; row++)
            for (int x : {0, 77, 127}) {
                const uint8_t *p = t->pixels + ((size_t)row * 128 + x) * 4;
                ASSERT_EQ(p[0], b.level) << "row " << row;
                ASSERT_EQ(p[1], b.level) << "row " << row;
                ASSERT_EQ(p[2], b.level) << "row " << row;
                ASSERT_EQ(p[3], 255) << "row " << row;
            }
}

TEST_F(ViewSingleCar, TheIconShowsTheSideFillingTheLimitingSide)
{
    /* rectangle 320 x 160 at (160, 120): the scale is 0.85 x min(320 / 4,
     * 160 / 1) = 68 units a metre, so the 4 m side spans 272 units about
     * the middle (184..456) and the 1 m height 68 units (166..234) */
    GLboolean depth = GL_TRUE, scissor = GL_TRUE;
    Capture c = shot([&] {
        view_draw_car_icon(view, kSlot, 160, 120, 320, 160);
        depth = gl.kivo_glIsEnabled(GL_DEPTH_TEST);
        scissor = gl.kivo_glIsEnabled(GL_SCISSOR_TEST);
    });
    EXPECT_EQ(depth, GL_FALSE) << "the pass ended";
    EXPECT_EQ(scissor, GL_FALSE) << "the pass ended";
    const struct {
        float x, y;
        bool car;
    } points[] = {
        {320, 200, true},  {190, 200, true},  {450, 200, true},  {320, 170, true},  {320, 230, true},
        {178, 200, false}, {462, 200, false}, {320, 160, false}, {320, 240, false}, {100, 200, false},
    };
    for (const auto &p : points)
        EXPECT_EQ(!is_background(virtual_at(c, p.x, p.y)), p.car)
            << p.x << "," << p.y << " " << rgb_text(virtual_at(c, p.x, p.y));
}

TEST_F(ViewSingleCar, AFadedPortraitIsComposedAtItsOpacityOverWhatLayBehind)
{
    const float x = 160, y = 120, w = 320, h = 240;
    Capture opaque = shot([&] { view_draw_car_portrait_opaque(view, kSlot, x, y, w, h); });
    const uint8_t *car_px = virtual_at(opaque, 320, 240);
    ASSERT_FALSE(is_background(car_px)) << "the car faces the middle of the rectangle " << rgb_text(car_px);
    EXPECT_TRUE(is_background(virtual_at(opaque, 170, 130))) << "a corner of the rectangle";

    Capture half = shot([&] { view_draw_car_portrait(view, kSlot, x, y, w, h, 0.5f); });
    for (int k = 0; k < 3; k++)
        EXPECT_NEAR(virtual_at(half, 320, 240)[k], (car_px[k] + kBackground[k]) / 2.0, 2.0)
            << k << " " << rgb_text(virtual_at(half, 320, 240));
    EXPECT_TRUE(is_background(virtual_at(half, 170, 130))) << "what lay behind stays";
    EXPECT_TRUE(is_background(virtual_at(half, 100, 240))) << "outside the rectangle";

    /* nothing at opacity 0 or NaN, or above 1 brighter than opaque */
    for (float o : {0.0f, -1.0f, NAN}) {
        Capture none = shot([&] { view_draw_car_portrait(view, kSlot, x, y, w, h, o); });
        EXPECT_TRUE(is_background(virtual_at(none, 320, 240))) << o;
    }
    Capture over = shot([&] { view_draw_car_portrait(view, kSlot, x, y, w, h, 3.0f); });
    for (int k = 0; k < 3; k++)
        EXPECT_NEAR(virtual_at(over, 320, 240)[k], car_px[k], 1) << k;
}

TEST_F(ViewSingleCar, TheSingleCarViewsRefuseWhatTheyCannotDraw)
{
    struct Case {
        const char *what;
        int slot;
        float w, h, x;
    } cases[] = {
        {"slot out of range", 100, 320, 160, 160}, {"negative slot", -1, 320, 160, 160},
        {"empty slot", 4, 320, 160, 160},          {"zero width", kSlot, 0, 160, 160},
        {"negative height", kSlot, 320, -5, 160},  {"NaN width", kSlot, NAN, 160, 160},
        {"NaN x", kSlot, 320, 160, NAN},
    };
    for (const Case &k : cases) {
        Capture c = shot([&] {
            view_draw_car_icon(view, k.slot, k.x, 120, k.w, k.h);
            view_draw_car_portrait_opaque(view, k.slot, k.x, 120, k.w, k.h);
        });
        EXPECT_TRUE(is_background(virtual_at(c, 320, 200))) << k.what;
    }
    /* a flat body has no side to show; a null view is accepted */
    view->car_gpu[kSlot].bounds_max[1] = 0.0f;
    Capture flat = shot([&] { view_draw_car_icon(view, kSlot, 160, 120, 320, 160); });
    EXPECT_TRUE(is_background(virtual_at(flat, 320, 200)));
    view_draw_car_icon(nullptr, 0, 0, 0, 10, 10);
    view_draw_car_portrait(nullptr, 0, 0, 0, 10, 10, 0.5f);
}

TEST_F(ViewSingleCar, ThePhotoMapIsTheGroundFromAboveAboutItsCentre)
{
    /* a map square over the ground x 0..10, z 0..10, turned to the picture
     * plane as the loader turns it (y = -z) */
    TestModel m;
    const float paint[3] = {0.2f, 0.7f, 0.4f};
    m.rectangle(0, -10, 10, 0, 0, paint);
    view->map_model = m.upload();
    ASSERT_NE(view->map_model, nullptr);
    /* extent 20 about (5, 5): the square spans half the rectangle's width
     * about its middle and as many units in height; about (0, 10) its
     * corner (0, 10) lies in the middle and the square (smaller z upward)
     * to its upper right */
    const ViewPhotoMap centred = {20.0f, 5.0f, 5.0f}, corner = {20.0f, 0.0f, 10.0f};
    int drawn = 0;
    Capture c = shot([&] { drawn = view_draw_photo_map(view, &centred, 160, 120, 320, 240); });
    EXPECT_EQ(drawn, 1);
    const struct {
        float x, y;
        bool map;
    } centred_points[] = {{320, 240, true}, {245, 165, true}, {395, 315, true},
                          {235, 240, false}, {405, 240, false}, {320, 155, false}, {320, 325, false}};
    for (const auto &p : centred_points)
        EXPECT_EQ(!is_background(virtual_at(c, p.x, p.y)), p.map) << p.x << "," << p.y;
    /* the whole picture: the square's baked colour doubled (a float c
     * drawn as 256 c) on virtual x 240..400, y 160..320 */
    FixtureTempDir dir;
    const uint8_t baked[3] = {51, 179, 102};
    Capture want = im_expected(dir, kBackground, {im_rect(-0.25f, -1.0f / 3.0f, 0.25f, 1.0f / 3.0f, baked)});
    if (!want.rgba.empty())
        expect_picture(c, want, 2, "the centred map");
    Capture k = shot([&] { drawn = view_draw_photo_map(view, &corner, 160, 120, 320, 240); });
    EXPECT_EQ(drawn, 1);
    EXPECT_TRUE(!is_background(virtual_at(k, 330, 230))) << "upper right of the corner";
    EXPECT_TRUE(is_background(virtual_at(k, 310, 230))) << "left of the corner";
    EXPECT_TRUE(is_background(virtual_at(k, 330, 250))) << "below the corner";

    /* refusals: extent 0, negative or NaN, a NaN centre, an empty
     * rectangle, no map record, no map model */
    const ViewPhotoMap bad[] = {{0, 5, 5}, {-20, 5, 5}, {NAN, 5, 5}, {20, NAN, 5}, {20, 5, INFINITY}};
    for (const ViewPhotoMap &b : bad) {
        Capture none = shot([&] { drawn = view_draw_photo_map(view, &b, 160, 120, 320, 240); });
        EXPECT_EQ(drawn, 0) << b.extent;
        EXPECT_TRUE(is_background(virtual_at(none, 320, 240)));
    }
    EXPECT_EQ(view_draw_photo_map(view, &centred, 160, 120, 0, 240), 0);
    EXPECT_EQ(view_draw_photo_map(view, nullptr, 160, 120, 320, 240), 0);
    EXPECT_EQ(view_draw_photo_map(nullptr, &centred, 160, 120, 320, 240), 0);
    render_free_model(view->map_model);
    view->map_model = nullptr;
    EXPECT_EQ(view_draw_photo_map(view, &centred, 160, 120, 320, 240), 0);
}
