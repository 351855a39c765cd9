/*
 * Showroom frames drawn on the GL renderer (Mesa llvmpipe under Xvfb) in
 * a hidden 640 x 448 window, one virtual pixel per window pixel, read
 * back and compared with pictures made from the backdrop formulas in
 * double; the captures are kept as PNGs on failure. The cars are bare
 * records with a flat unlit body.
 */
#include "showroom_support.h"
#include "tools/fixture/fixture_figure.h"

#include "menu/menu.h"
#include "platform/host/host.h"
#include "platform/app/config/app_hooks.h"
#include "render/render.h"

#include <stb/stb_image_write.h>

#include <cmath>

namespace {

const int kWidth = 640, kHeight = 448;

struct Picture {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    const uint8_t *at(int x, int y) const { return &rgba[((size_t)y * w + x) * 4]; }
};

class ShowroomWindowEnvironment : public ::testing::Environment {
  public:
    static bool open()
    {
        static bool tried = false;
        if (!tried) {
            tried = true;
            fixture_set_env("KIVO_WINDOW_HIDDEN", "1");
            fixture_set_env("KIVO_CAPTURE_SIZE", "640x448");
            VideoConfig config = {};
            config.width = kWidth;
            config.height = kHeight;
            opened = video_init(&config) == 0;
        }
        return opened;
    }
    void TearDown() override
    {
        if (opened)
            video_shutdown();
        opened = false;
        fixture_set_env("KIVO_CAPTURE_SIZE", nullptr);
        fixture_set_env("KIVO_WINDOW_HIDDEN", nullptr);
    }
    static bool opened;
};

bool ShowroomWindowEnvironment::opened = false;
::testing::Environment *const showroom_window_environment =
    ::testing::AddGlobalTestEnvironment(new ShowroomWindowEnvironment);

std::string picture_name(const std::string &what)
{
    const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("showroom_") + info->test_suite_name() + "_" + info->name() + "_" + what + ".png";
    for (char &c : name)
        if (c == '/' || c == ' ')
            c = '_';
    return name;
}

/* Channels within `tolerance`, at most 0.5 % of the pixels of the region
 * beyond; the capture and the expectation are kept as PNGs otherwise. */
void expect_picture(const Picture &got, const Picture &want, int tolerance, int y0 = 0, int y1 = kHeight)
{
    ASSERT_EQ(got.w, want.w);
    ASSERT_EQ(got.h, want.h);
    int beyond = 0, worst = 0, wx = 0, wy = 0;
    for (int y = y0; y < y1; y++)
        for (int x = 0; x < got.w; x++)
            for (int c = 0; c < 3; c++) {
                int d = std::abs((int)got.at(x, y)[c] - (int)want.at(x, y)[c]);
                if (d > worst) {
                    worst = d;
                    wx = x;
                    wy = y;
                }
                if (d > tolerance) {
                    beyond++;
                    break;
                }
            }
    bool ok = beyond * 200 <= got.w * (y1 - y0);
    EXPECT_TRUE(ok) << beyond << " pixels beyond " << tolerance << "; worst " << worst << " at " << wx << "," << wy
                    << " got " << (int)got.at(wx, wy)[0] << "," << (int)got.at(wx, wy)[1] << ","
                    << (int)got.at(wx, wy)[2] << " want " << (int)want.at(wx, wy)[0] << ","
                    << (int)want.at(wx, wy)[1] << "," << (int)want.at(wx, wy)[2];
    if (!ok) {
        stbi_write_png(picture_name("capture").c_str(), got.w, got.h, 4, got.rgba.data(), got.w * 4);
        stbi_write_png(picture_name("expected").c_str(), want.w, want.h, 4, want.rgba.data(), want.w * 4);
    }
}

/* A flat unlit rectangle facing +z at z = 0, x -1..1, y 0.3..1.3. */
const float kBodyColour[3] = {0.8f, 0.4f, 0.2f};

AssetModel *flat_body()
{
    AssetModel *m = (AssetModel *)calloc(1, sizeof(AssetModel));
    m->triangles = (AssetTriangle *)calloc(2, sizeof(AssetTriangle));
    m->triangle_count = m->triangle_capacity = 2;
    m->record_count = 1;
    const float corners[4][3] = {{-1, 0.3f, 0}, {1, 0.3f, 0}, {1, 1.3f, 0}, {-1, 1.3f, 0}};
    const int idx[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int t = 0; t < 2; t++) {
        AssetTriangle &tri = m->triangles[t];
        tri = plain_batch();
        tri.state[RENDER_STATE_BLEND] = 0x44;
        tri.state[RENDER_STATE_FIXED_ALPHA] = 128;
        tri.state[RENDER_STATE_DEPTH_WRITE] = 1;
        tri.state[RENDER_STATE_DEPTH_TEST] = 1;
        tri.state[RENDER_STATE_ALPHA_FUNC] = 1;
        tri.state[RENDER_STATE_DEPTH_FUNC] = 2;
        for (int k = 0; k < 3; k++) {
            AssetVertex &v = tri.v[k];
            memcpy(v.position, corners[idx[t][k]], sizeof v.position);
            memcpy(v.color, kBodyColour, sizeof v.color);
            v.normal[2] = 1;
        }
    }
    return m;
}

class ShowroomFrames : public ::testing::Test {
  protected:
    void SetUp() override
    {
        if (!ShowroomWindowEnvironment::open())
            GTEST_SKIP() << "no GL context (run under xvfb-run)";
        video_set_virtual_screen((float)kWidth, (float)kHeight);
        video_set_fit_width(1); /* one virtual pixel per window pixel */
        video_set_antialiasing(1, 2);
        ASSERT_TRUE(render_init_main_program());
    }
    void TearDown() override { video_set_fit_width(0); }
    /* One frame of the showroom; its answer in *drawn. */
    Picture frame(Showroom *s, const char *code, float dt, int *drawn = nullptr)
    {
        video_begin_frame();
        video_begin_scene();
        int r = showroom_draw(s, code, dt);
        if (drawn)
            *drawn = r;
        video_end_scene();
        Picture p;
        uint8_t *bytes = video_read_frame(&p.w, &p.h);
        EXPECT_NE(bytes, nullptr);
        if (bytes) {
            p.rgba.assign(bytes, bytes + (size_t)p.w * p.h * 4);
            free(bytes);
        }
        video_end_frame();
        return p;
    }
    /* One frame of `draw` over a page of one colour (20, 40, 60). */
    Picture over_page(const std::function<void()> &draw)
    {
        static const uint8_t page[4] = {20, 40, 60, 255};
        video_begin_frame();
        video_begin_scene();
        video_draw_quad(nullptr, 0, 0, (float)kWidth, (float)kHeight, 0, 0, 1, 1, page);
        draw();
        video_end_scene();
        Picture p;
        uint8_t *bytes = video_read_frame(&p.w, &p.h);
        if (bytes) {
            p.rgba.assign(bytes, bytes + (size_t)p.w * p.h * 4);
            free(bytes);
        }
        video_end_frame();
        return p;
    }
    /* Frames until the car is fully shown; the number of frames it took. */
    int show(Showroom *s, const char *code, float dt, Picture *last = nullptr)
    {
        for (int i = 1; i <= 200; i++) {
            int drawn = 0;
            Picture p = frame(s, code, dt, &drawn);
            if (drawn) {
                if (last)
                    *last = p;
                return i;
            }
            if (i > 20)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return -1;
    }
};

Picture gradient_picture(int dark, const float tint[3])
{
    Picture p;
    p.w = kWidth;
    p.h = kHeight;
    p.rgba.resize((size_t)kWidth * kHeight * 4);
    const double k_top[3] = {0, 2, 1}, k_bottom[3] = {0, 1, 0};
    for (int y = 0; y < kHeight; y++) {
        double d = (y - 250.0) / 150.0;
        d = d < 0 ? 0 : (d > 1 ? 1 : d);
        double sm = (3 - 2 * d) * d * d;
        for (int c = 0; c < 3; c++) {
            double t = tint[c] > 0 ? tint[c] : 1;
            double top = dark ? 14 * t + 12 : (0.18 * t + 0.82) * 254 - k_top[c];
            double bottom = dark ? 62 * t + 16 : (0.3 * t + 0.7) * 242 - k_bottom[c];
            uint8_t v = (uint8_t)((bottom - top) * sm + top + 0.5);
            for (int x = 0; x < kWidth; x++)
                p.rgba[((size_t)y * kWidth + x) * 4 + c] = v;
        }
        for (int x = 0; x < kWidth; x++)
            p.rgba[((size_t)y * kWidth + x) * 4 + 3] = 255;
    }
    return p;
}

Picture floor_picture(bool spot)
{
    Picture p;
    p.w = kWidth;
    p.h = kHeight;
    p.rgba.resize((size_t)kWidth * kHeight * 4);
    for (int y = 0; y < kHeight; y++)
        for (int x = 0; x < kWidth; x++) {
            double base = std::exp(-std::pow((y - 253.0) / 65, 2)) * 60 + 111 - y * 22.0 / 448;
            double a = (x - 320.0) / 185, e = std::pow((y - 298.0) / 22, 2);
            double v = spot ? (1 - 0.32 * std::exp(-2 * (a * a + e))) * base : base;
            uint8_t *q = &p.rgba[((size_t)y * kWidth + x) * 4];
            q[0] = q[1] = q[2] = (uint8_t)v;
            q[3] = 255;
        }
    return p;
}

} // namespace

/* The plain backdrop: rows to 250 (254, 252, 253), from 400 (242, 241,
 * 242) at tint 1, the smooth step between; a tint and the dark style as
 * the formula gives. No car: the build fails. */
TEST_F(ShowroomFrames, PlainGradient)
{
    HeldShowroom h(1);
    h.builder.failing.insert("none");
    h.builder.release(10);
    ASSERT_TRUE(poll_until(h.s, "none", -1));
    const float one[3] = {1, 1, 1};
    Picture p = frame(h.s, "none", 0.05f);
    ASSERT_EQ(p.w, kWidth);
    const uint8_t *top = p.at(100, 250), *bottom = p.at(500, 400);
    EXPECT_NEAR(top[0], 254, 2);
    EXPECT_NEAR(top[1], 252, 2);
    EXPECT_NEAR(top[2], 253, 2);
    EXPECT_NEAR(bottom[0], 242, 2);
    EXPECT_NEAR(bottom[1], 241, 2);
    EXPECT_NEAR(bottom[2], 242, 2);
    expect_picture(p, gradient_picture(0, one), 2);

    const float tint[3] = {0.2f, 0.0f, 0.7f};
    showroom_set_backdrop(h.s, 1, tint);
    expect_picture(frame(h.s, "none", 0.05f), gradient_picture(1, tint), 2);
    showroom_set_backdrop(h.s, 0, tint);
    expect_picture(frame(h.s, "none", 0.05f), gradient_picture(0, tint), 2);
    /* the gradient buffer itself, exactly */
    std::vector<uint8_t> row((size_t)kWidth * kHeight * 4);
    showroom_plain_gradient(row.data(), kWidth, 0, one);
    EXPECT_EQ(row[(size_t)250 * kWidth * 4 + 1], 252);
    EXPECT_EQ(row[(size_t)447 * kWidth * 4 + 1], 241);
    /* a solid backdrop (picture mode) */
    const uint8_t rgb[3] = {10, 200, 30};
    showroom_set_solid_backdrop(h.s, 1, rgb);
    Picture solid = frame(h.s, "none", 0.05f);
    EXPECT_NEAR(solid.at(320, 200)[1], 200, 2);
    EXPECT_NEAR(solid.at(10, 440)[0], 10, 2);
}

/* Studio mode without the studio's files and no car: the generated floor
 * with its soft spot; in software the same picture. */
TEST_F(ShowroomFrames, GeneratedFloor)
{
    HeldShowroom h(0);
    h.builder.failing.insert("none");
    h.builder.release(10);
    ASSERT_TRUE(poll_until(h.s, "none", -1));
    expect_picture(frame(h.s, "none", 0.05f), floor_picture(true), 2);
    h.s->gpu = 0;
    expect_picture(frame(h.s, "none", 0.05f), floor_picture(true), 2);
    EXPECT_EQ(showroom_floor_value(320, 298, 0, 320), (uint8_t)floor_picture(false).at(320, 298)[0]);
}

/* A car: 0 until built, swapped and faded in over 0.4 s of frames, then
 * 1; the plain-mode mirror logs its floor line, 224 + h focal / depth
 * for a level camera at height h. */
TEST_F(ShowroomFrames, FadeInAndMirror)
{
    HeldShowroom h(1, {}, flat_body);
    const float eye[3] = {0, 1, 9}, target[3] = {0, 1, 0}, pivot[3] = {0, 0, 0};
    showroom_set_camera(h.s, eye, target, pivot, 0);
    int drawn = 1;
    frame(h.s, "car_a", 0.05f, &drawn);
    EXPECT_EQ(drawn, 0);
    ASSERT_TRUE(h.builder.wait_started(1));
    frame(h.s, "car_a", 0.05f, &drawn);
    EXPECT_EQ(drawn, 0); /* not built */
    h.builder.release();
    ASSERT_TRUE(poll_until(h.s, "car_a", 1));
    testing::internal::CaptureStdout();
    EXPECT_EQ(show(h.s, "car_a", 0.05f), 8); /* 2.5 per second: 0.4 s */
    std::string out = testing::internal::GetCapturedStdout();
    char line[96];
    snprintf(line, sizeof line, "studio mirror: floor line %.0f, fall 152\n", 224 + 1.0 * SHOWROOM_DEFAULT_FOCAL / 9);
    EXPECT_NE(out.find(line), std::string::npos) << out;
    EXPECT_EQ(std::string(line), "studio mirror: floor line 336, fall 152\n");

    /* a recolour keeps the car and its fade */
    showroom_set_color(h.s, 1);
    frame(h.s, "car_a", 0.05f, &drawn);
    EXPECT_EQ(drawn, 0);
    h.builder.release();
    ASSERT_TRUE(poll_until(h.s, "car_a", 1));
    EXPECT_EQ(show(h.s, "car_a", 0.05f), 1);
    EXPECT_STREQ(showroom_get_color_name(h.s), "  (2/0)");
    /* the GPU copies follow the shown generation, not the car's address */
    EXPECT_EQ(h.s->uploaded_gen, h.s->shown_gen);
    EXPECT_NE(h.s->car_gpu_body, nullptr);
}

/* A flat unlit body by the GPU pass and by the software frame: within 2
 * per channel inside it (edges excluded); the backdrop around it too
 * where no mirror is drawn. */
TEST_F(ShowroomFrames, GpuAndSoftwareAgree)
{
    HeldShowroom h(1, {}, flat_body);
    const float eye[3] = {0, 1, 9}, target[3] = {0, 1, 0}, pivot[3] = {0, 0, 0};
    showroom_set_camera(h.s, eye, target, pivot, 0);
    h.builder.release();
    ASSERT_TRUE(poll_until(h.s, "car_a", 1));
    Picture gpu, soft;
    ASSERT_GT(show(h.s, "car_a", 0.05f, &gpu), 0);
    h.s->gpu = 0;
    soft = frame(h.s, "car_a", 0.05f);
    /* the body: x -1..1 at depth 9 is 320 -+ 112, y 0.3..1.3 rows 224 -+ */
    const double f = SHOWROOM_DEFAULT_FOCAL / 9;
    int x0 = (int)(320 - f) + 2, x1 = (int)(320 + f) - 2, y0 = (int)(224 - 0.3 * f) + 2, y1 = (int)(224 + 0.7 * f) - 2;
    int worst = 0;
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++)
            for (int c = 0; c < 3; c++)
                worst = std::max(worst, std::abs((int)gpu.at(x, y)[c] - (int)soft.at(x, y)[c]));
    EXPECT_LE(worst, 2);
    EXPECT_NEAR(soft.at(320, 200)[0], 204, 2);
    EXPECT_NEAR(soft.at(320, 200)[1], 102, 2);
    EXPECT_NEAR(soft.at(320, 200)[2], 51, 2);
    expect_picture(soft, gpu, 2, 0, y0 - 4);
}

/* The turntable turns at most 0.05 s worth for a dt of 1.0; plain mode
 * without KIVO_STUDIO_LIGHT keeps the light time at 1.5. */
TEST_F(ShowroomFrames, ClampedStepsAndFrozenLights)
{
    fixture_set_env("KIVO_STUDIO_LIGHT", nullptr);
    float turned[2];
    const float steps[2] = {1.0f, 0.05f};
    for (int i = 0; i < 2; i++) {
        HeldShowroom h(1);
        h.builder.failing.insert("none");
        h.builder.release(10);
        frame(h.s, "none", steps[i]);
        turned[i] = h.s->turntable_angle;
        EXPECT_FLOAT_EQ(h.s->light_clock, 1.5f);
        if (i == 0) {
            fixture_set_env("KIVO_STUDIO_LIGHT", "0.25");
            frame(h.s, "none", 0.05f);
            EXPECT_FLOAT_EQ(h.s->light_clock, 0.25f);
            fixture_set_env("KIVO_STUDIO_LIGHT", nullptr);
        }
    }
    EXPECT_GT(turned[1], 0);
    EXPECT_FLOAT_EQ(turned[0], turned[1]);
}

namespace {

/* A motion-driven CarFace over the rectangle 100, 50, 400 x 300 with the
 * car posed at the origin, no lights. */
ShowroomFaceView test_face(float view_angle, float opacity, float fade)
{
    ShowroomFaceView f;
    memset(&f, 0, sizeof f);
    const float rect[4] = {100, 50, 400, 300};
    memcpy(f.rect, rect, sizeof rect);
    f.camera_trans[1] = 0.98f;
    f.camera_trans[2] = 9;
    f.camera_rotate[0] = -3;
    f.view_angle = view_angle;
    f.car_pose = 1;
    f.root_name = "GarageRoot";
    showroom_face_eval_motion(&f, nullptr, 0);
    f.opacity = opacity;
    f.fade = fade;
    f.shadow_opacity = 0;
    return f;
}

} // namespace

/* CarFace views: a view angle of 0 is the 25-degree view; opacity 0.5
 * composites the car at half strength over the page through layers. */
TEST_F(ShowroomFrames, CarFaceViews)
{
    HeldShowroom h(0, {}, flat_body);
    h.builder.release();
    ASSERT_TRUE(poll_until(h.s, "car_a", 1));
    auto face_frame = [&](const ShowroomFaceView &f) {
        return over_page([&] { showroom_draw_shop(h.s, "car_a", 0.05f, &f); });
    };
    for (int i = 0; i < 10; i++)
        face_frame(test_face(25, 1, 1));
    Picture at25 = face_frame(test_face(25, 1, 1));
    Picture at0 = face_frame(test_face(0, 1, 1));
    Picture at40 = face_frame(test_face(40, 1, 1));
    ASSERT_EQ(at25.w, kWidth);
    expect_picture(at0, at25, 0);
    const uint8_t *centre = at25.at(300, 185);
    EXPECT_NEAR(centre[0], 204, 3);
    EXPECT_NEAR(centre[1], 102, 3);
    EXPECT_NEAR(centre[2], 51, 3);
    /* narrower: the car's flank at 25 degrees is the page at 40 */
    EXPECT_NEAR(at25.at(365, 185)[0], 204, 3);
    EXPECT_NEAR(at40.at(365, 185)[0], 20, 3);
    EXPECT_NEAR(at25.at(50, 20)[2], 60, 2); /* outside the rectangle: the page */

    Picture half = face_frame(test_face(25, 0.5f, 0.5f));
    const uint8_t *c = half.at(300, 185);
    EXPECT_NEAR(c[0], (204 + 20) / 2, 5);
    EXPECT_NEAR(c[1], (102 + 40) / 2, 5);
    EXPECT_NEAR(c[2], (51 + 60) / 2, 5);
}

/* The menus' seam: a CarFace given as the menu host's view and face
 * motion draws as the showroom's own record of it does; the program
 * loop's members reach the same showroom. */
TEST_F(ShowroomFrames, MenuAndLoopSeams)
{
    AppModelsHooks app = {};
    MenuShowroomHooks menu = {};
    showroom_fill_hooks(&app, &menu);
    ASSERT_TRUE(menu.draw_shop && menu.apply_face_motion && app.showroom_drawn && app.showroom_colour_name);
    HeldShowroom h(0, {}, flat_body);
    h.builder.release(2);
    ASSERT_TRUE(poll_until(h.s, "car_a", 1));
    auto face_frame = [&](const std::function<void()> &draw) { return over_page(draw); };
    MenuShopView view;
    memset(&view, 0, sizeof view);
    view.x = 100, view.y = 50, view.w = 400, view.h = 300;
    view.page = "GarageRoot";
    view.pose_dirty = 1;
    view.camera_translation[1] = 0.98f;
    view.camera_translation[2] = 9;
    view.camera_rotation[0] = -3;
    view.view_angle = 25;
    menu.apply_face_motion(menu.user, &view, nullptr, 0);
    EXPECT_EQ(view.motion_driven, 1);
    EXPECT_FLOAT_EQ(view.opacity, 1);
    view.shadow_opacity = 0;
    for (int i = 0; i < 10; i++)
        face_frame([&] { menu.draw_shop(menu.user, h.s, "car_a", 0.05f, &view); });
    Picture seam = face_frame([&] { menu.draw_shop(menu.user, h.s, "car_a", 0.05f, &view); });
    ShowroomFaceView own = test_face(25, 1, 1);
    Picture direct = face_frame([&] { showroom_draw_shop(h.s, "car_a", 0.05f, &own); });
    expect_picture(seam, direct, 0);
    EXPECT_NEAR(seam.at(300, 185)[0], 204, 3);

    app.showroom_draw(app.user, h.s, "car_a", 0.05f);
    EXPECT_EQ(app.showroom_drawn(app.user, h.s), showroom_last_drawn(h.s));
    EXPECT_STREQ(app.showroom_colour_name(app.user, h.s), "  (1/0)");

    /* the studio's theme and light colour, and white for no colour */
    ASSERT_TRUE(app.showroom_set_backdrop);
    const float tint[3] = {0.35f, 0.95f, 1.0f};
    app.showroom_set_backdrop(app.user, h.s, 1, tint);
    EXPECT_EQ(h.s->backdrop_dark, 1);
    EXPECT_EQ(memcmp(h.s->backdrop_tint, tint, sizeof tint), 0);
    app.showroom_set_backdrop(app.user, h.s, 0, nullptr);
    EXPECT_EQ(h.s->backdrop_dark, 0);
    for (float t : h.s->backdrop_tint)
        EXPECT_EQ(t, 1.0f);
}

namespace {

/* The studio's camera motion: eye (0, 1, 9) looking at (0, 1, 0), world
 * up, a 30-degree view. */
std::vector<uint8_t> camera_motion()
{
    FixtureMot1 m;
    m.end_time = 1;
    std::vector<FixtureMot1Value> nine;
    for (float v : {0.0f, 1.0f, 9.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f})
        nine.push_back(mot_constant(v));
    fixture_mot1_track(m, 11, nine);
    fixture_mot1_track(m, 10, {mot_constant(30 * 3.14159265f / 180)});
    fixture_mot1_track(m, 0);
    return fixture_mot1_write(m);
}

/* A light motion with NaN in lights 1 to 3 and in named tracks, light 0
 * above the car with a shadow darkness. */
std::vector<uint8_t> nan_light_motion()
{
    FixtureMot1 m;
    m.end_time = 4;
    const float nan = NAN;
    fixture_mot1_track(m, 15, {mot_constant(0), mot_constant(5), mot_constant(0)}, 0);
    for (uint32_t i = 1; i < 4; i++) {
        for (uint32_t code = 12; code <= 14; code++) /* colours: four values */
            fixture_mot1_track(m, code, {mot_constant(nan), mot_constant(nan), mot_constant(nan), mot_constant(nan)},
                               i);
        fixture_mot1_track(m, 15, {mot_constant(nan), mot_constant(nan), mot_constant(nan)}, i);
    }
    fixture_mot1_track(m, 16, {mot_constant(0.5f)}, 0, "shadowDarkness0");
    fixture_mot1_track(m, 16, {mot_constant(nan)}, 0, "Alpha0");
    fixture_mot1_track(m, 16, {mot_constant(nan)}, 0, "shadowBlur0");
    fixture_mot1_track(m, 16, {mot_constant(nan)}, 0, "bottomShadow");
    fixture_mot1_track(m, 0);
    return fixture_mot1_write(m);
}

} // namespace

/* Studio files: a camera motion is taken (focal 224 / tan 15 degrees);
 * NaN light tracks draw without a fault in both renderers; a broken room
 * model gives the plain-backdrop fallback. */
TEST_F(ShowroomFrames, StudioFilesAndBrokenOnes)
{
    std::vector<uint8_t> garbage(300, 0xA5);
    {
        HeldShowroom h(1, {{"/menu/select/camera.mot", camera_motion()}, {"/menu/select/light.mot", nan_light_motion()}},
                       flat_body);
        h.builder.release();
        ASSERT_TRUE(poll_until(h.s, "car_a", 1));
        EXPECT_EQ(h.s->room_count, SHOWROOM_LEVELS);
        EXPECT_NEAR(h.s->focal, 224 / std::tan(15 * M_PI / 180), 0.05);
        EXPECT_FLOAT_EQ(h.s->eye[2], 9);
        fixture_set_env("KIVO_SHADOW_CPU", "1");
        EXPECT_GT(show(h.s, "car_a", 0.05f), 0);
        EXPECT_EQ(h.s->shadow_ready, 1);
        h.s->gpu = 0;
        frame(h.s, "car_a", 0.05f);
        fixture_set_env("KIVO_SHADOW_CPU", nullptr);
        std::string log = h.finish();
        EXPECT_EQ(log.find("studio assets unavailable"), std::string::npos) << log;
    }
    HeldShowroom broken(0, {{"/menu/select/camera.mot", camera_motion()},
                            {"/menu/select/light.mot", garbage},
                            {"/menu/select/bg.mdl", garbage}});
    broken.builder.failing.insert("none");
    broken.builder.release(4);
    ASSERT_TRUE(poll_until(broken.s, "none", -1));
    frame(broken.s, "none", 0.05f);
    EXPECT_FLOAT_EQ(broken.s->focal, SHOWROOM_DEFAULT_FOCAL);
    std::string log = broken.finish();
    EXPECT_NE(log.find("showroom: studio assets unavailable, using the plain backdrop"), std::string::npos) << log;
}

/* CarFace figures: a figure of 21 bones, one whose bone name lies past
 * the end of its file, and scene items whose model index is outside the
 * face's list leave the picture as it is without them and fault nothing;
 * the fixtures' good figure (a skeleton without geometry of its own) is
 * read, posed and uploaded without a fault or a leak. */
TEST_F(ShowroomFrames, CarFaceFiguresThatCannotBeDrawn)
{
    HeldShowroom h(0, {}, flat_body);
    h.builder.release();
    ASSERT_TRUE(poll_until(h.s, "car_a", 1));
    auto face_frame = [&](const ShowroomFaceView &f) {
        return over_page([&] { showroom_draw_shop(h.s, "car_a", 0.05f, &f); });
    };
    ShowroomFaceView plain = test_face(25, 1, 1);
    for (int i = 0; i < 10; i++)
        face_frame(plain);
    Picture base = face_frame(plain);

    std::vector<uint8_t> good = fixture_figure_mdls(fixture_figure_driver());
    FixtureFigure many = fixture_figure_driver();
    FixtureFigureNode extra;
    extra.name = "extra";
    extra.palette = (uint32_t)many.nodes.size();
    many.nodes.push_back(extra);
    ASSERT_EQ(many.nodes.size(), (size_t)RENDER_MAX_BONES + 1);
    std::vector<uint8_t> too_many = fixture_figure_mdls(many);
    std::vector<uint8_t> past_end = good;
    uint32_t table = plat_read_u32le(&past_end[72]);
    ASSERT_LT((size_t)table + 80, past_end.size());
    const uint32_t beyond = (uint32_t)past_end.size() + 16;
    memcpy(&past_end[table + 68], &beyond, 4);

    uint64_t key = 1;
    for (const std::vector<uint8_t> *bad : {&too_many, &past_end}) {
        ShowroomFaceView f = plain;
        f.figure_bytes = bad->data();
        f.figure_size = bad->size();
        f.figure_key = ++key;
        expect_picture(face_frame(f), base, 0);
    }
    ShowroomFaceModel models[1] = {{good.data(), good.size(), 77}};
    ShowroomFaceItem items[3];
    memset(items, 0, sizeof items);
    items[0].model = 1;
    items[1].model = -1;
    items[2].model = 1000000;
    ShowroomFaceView scene = plain;
    scene.scene_models = models;
    scene.scene_model_count = 1;
    scene.scene_items = items;
    scene.scene_item_count = 3;
    expect_picture(face_frame(scene), base, 0);

    ShowroomFaceView figure = plain;
    figure.figure_bytes = good.data();
    figure.figure_size = good.size();
    figure.figure_key = ++key;
    face_frame(figure);
    items[0].model = 0;
    face_frame(scene);
}

/* The wheel shop's cross-fade: with a picture of the shown car, a wheel
 * change arms the fade (the car stays shown), the swap of the rebuilt car
 * starts it, and 0.12 s later it is over; moving the face resets it. */
TEST_F(ShowroomFrames, ShopCrossFade)
{
    HeldShowroom h(0, {}, flat_body);
    h.builder.release();
    ASSERT_TRUE(poll_until(h.s, "car_a", 1));
    ShowroomFaceView shop = test_face(25, 1, 1);
    shop.root_name = "WheelShopRoot";
    for (int i = 0; i < 10; i++)
        over_page([&] { showroom_draw_shop(h.s, "car_a", 0.05f, &shop); });
    ASSERT_EQ(h.s->shop_grab_valid, 1);
    showroom_set_wheel(h.s, "w001");
    EXPECT_EQ(h.s->shop_state, SHOWROOM_SHOP_ARMED);
    EXPECT_EQ(h.s->car_shown, 1);
    EXPECT_NE(h.s->shop_grab_prev, nullptr);
    over_page([&] { showroom_draw_shop(h.s, "car_a", 0.05f, &shop); });
    EXPECT_EQ(h.s->shop_state, SHOWROOM_SHOP_ARMED); /* waiting for the rebuilt car */
    h.builder.release();
    ASSERT_TRUE(h.builder.wait_started(2));
    for (int i = 0; i < 200 && h.s->shop_state == SHOWROOM_SHOP_ARMED; i++) {
        over_page([&] { showroom_draw_shop(h.s, "car_a", 0.05f, &shop); });
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(h.s->shop_state, SHOWROOM_SHOP_FADING);
    int frames = 0;
    while (h.s->shop_state == SHOWROOM_SHOP_FADING && frames < 20) {
        over_page([&] { showroom_draw_shop(h.s, "car_a", 0.05f, &shop); });
        frames++;
    }
    EXPECT_EQ(h.s->shop_state, SHOWROOM_SHOP_IDLE);
    EXPECT_LE(frames, 5); /* 0.12 s at 0.05 s a frame, and the frame that sees it done */
    EXPECT_GE(frames, 3);

    showroom_set_wheel(h.s, "w002");
    EXPECT_EQ(h.s->shop_state, SHOWROOM_SHOP_ARMED);
    ShowroomFaceView moved = shop;
    moved.rect[0] += 10;
    over_page([&] { showroom_draw_shop(h.s, "car_a", 0.05f, &moved); });
    EXPECT_EQ(h.s->shop_state, SHOWROOM_SHOP_IDLE);
}
