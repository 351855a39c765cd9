/* The driving line on the road: the assist ribbon's closing, target
 * speeds, colours and draw state; samples pulled sideways onto the road;
 * the ribbon built from a race's AI line, recoloured at most every 50 ms;
 * lines the ribbon refuses; and the authored best line of the disc with
 * its region order, its misses and names that would leave its folder. */
#include "tests/render/render_test_support.h"
#include "tests/render/view/view_test_course.h"
#include "tests/sim/ai/driver/driver_test.h"

#include <gtest/gtest.h>

#include <math.h>

namespace {

const float kFull = 1.9921875f;

LineSample sample_at(float x, float z, int32_t speed_byte = 0, int32_t corner = 0, float radius = 0.0f)
{
    LineSample s = {};
    s.x = x;
    s.z = z;
    s.radius = radius;
    s.byte1 = speed_byte;
    s.turn = corner;
    return s;
}

struct MeshHolder {
    AssistMesh mesh = {};
    ~MeshHolder() { view_free_assist_mesh(&mesh); }
};

std::string captured_line(const std::string &text, const std::string &start)
{
    size_t at = text.find(start);
    if (at == std::string::npos)
        return "";
    return text.substr(at, text.find('\n', at) - at);
}

size_t count_of(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

} // namespace

TEST(ViewAssistMesh, ALineWithin30mClosesAndTargetsFollowTheLinesBytes)
{
    /* the last sample 29 m from the first closes the ribbon; at 30 m not */
    for (float gap : {29.0f, 30.0f}) {
        const LineSample line[3] = {sample_at(0, 0), sample_at(50, 0), sample_at(0, gap)};
        MeshHolder h;
        ASSERT_EQ(view_build_assist_mesh(nullptr, line, 3, &h.mesh), 1);
        bool closed = gap < 30.0f;
        EXPECT_EQ(h.mesh.triangle_count, closed ? 6 : 4) << gap;
        EXPECT_EQ(h.mesh.sample_count, 3);
        if (closed) {
            /* the closing segment ends on the first sample, 0.2 m to its side */
            const AssetTriangle &t = h.mesh.model->triangles[4];
            EXPECT_NEAR(t.v[2].position[0], -0.2f, 1e-5f);
            EXPECT_NEAR(t.v[2].position[2], 0.0f, 1e-5f);
            EXPECT_NEAR(t.v[2].position[1], 0.03f, 1e-6f) << "lifted 3 cm";
        }
    }

    /* a line of one kind of sample keeps its target through the
     * smoothing, braking and acceleration passes */
    struct Case {
        int32_t speed_byte, corner;
        float radius, target;
    } cases[] = {
        {0, 1, 3.0f, 6.0f},    /* sqrt(12 x 3) */
        {-50, 0, 0.0f, 40.0f}, /* (-50 / 100 + 1) x 80 */
        {0, 0, 3.0f, 80.0f},   /* no corner flag */
        {0, 1, 0.5f, 80.0f},   /* radius not above 0.5 */
        {0, 1, -1.0f, 5.0f},   /* sqrt(12) clamped up to 5 */
        {-100, 1, 3.0f, 5.0f}, /* the speed byte first, clamped up to 5 */
    };
    for (const Case &c : cases) {
        LineSample line[4];
        for (int i = 0; i < 4; i++)
            line[i] = sample_at(10.0f * i, 0, c.speed_byte, c.corner, c.radius);
        MeshHolder h;
        ASSERT_EQ(view_build_assist_mesh(nullptr, line, 4, &h.mesh), 1);
        for (int k = 0; k < 3 * h.mesh.triangle_count; k++)
            ASSERT_NEAR(h.mesh.vertex_targets[k], c.target, 1e-4f) << c.speed_byte << " " << c.radius;
    }

    /* nothing to build from */
    const LineSample one = sample_at(0, 0);
    MeshHolder h;
    EXPECT_EQ(view_build_assist_mesh(nullptr, nullptr, 5, &h.mesh), 0);
    EXPECT_EQ(view_build_assist_mesh(nullptr, &one, 1, &h.mesh), 0);
    const LineSample same[2] = {one, one};
    EXPECT_EQ(view_build_assist_mesh(nullptr, same, 2, &h.mesh), 0) << "no segment of any length";
    EXPECT_EQ(h.mesh.model, nullptr);
}

TEST(ViewAssistMesh, ColoursShadeFromBlueToRedAboveTheTargetSpeed)
{
    LineSample line[4];
    for (int i = 0; i < 4; i++)
        line[i] = sample_at(10.0f * i, 0, -50); /* 40 m/s everywhere */
    MeshHolder h;
    ASSERT_EQ(view_build_assist_mesh(nullptr, line, 4, &h.mesh), 1);
    /* speed 0: every vertex blue, with the ribbon's fixed members and state */
    const uint8_t state[ASSET_STATE_BYTES] = {0, 0, 0, 255, 0x44, 0, 0, 1, 1, 1, 32, 0, 0, 0, 3, 0};
    for (int32_t t = 0; t < h.mesh.triangle_count; t++) {
        const AssetTriangle &tri = h.mesh.model->triangles[t];
        EXPECT_EQ(tri.texture, -1);
        EXPECT_EQ(tri.tag, 1) << "blended";
        EXPECT_EQ(memcmp(tri.state, state, sizeof state), 0);
        for (const AssetVertex &v : tri.v) {
            EXPECT_EQ(v.color[0], 0.0f);
            EXPECT_EQ(v.color[1], 0.0f);
            EXPECT_EQ(v.color[2], kFull);
            EXPECT_EQ(v.normal[1], 1.0f);
            EXPECT_EQ(v.alpha, 0.1484375f);
        }
    }
    /* the weight (3 - 2c) c^2 of c = (1 - target / speed) / 0.4: at 1.4 x
     * the target about 0.80; pure red from target / speed = 0.6 on */
    struct Case {
        float speed, weight;
    } cases[] = {{40.0f, 0.0f}, {56.0f, 0.80175f}, {40.0f / 0.6f, 1.0f}, {200.0f, 1.0f}, {20.0f, 0.0f}};
    for (const Case &c : cases) {
        view_colour_assist_mesh(&h.mesh, c.speed);
        const AssetVertex &v = h.mesh.model->triangles[0].v[0];
        EXPECT_NEAR(v.color[0], c.weight * kFull, 2e-4f) << c.speed;
        EXPECT_NEAR(v.color[2], kFull - c.weight * kFull, 2e-4f) << c.speed;
    }
}

TEST(ViewAssistMesh, SamplesOffTheRoadMoveToTheMiddleOfTheNearestStretch)
{
    /* road from z 4 to 10 and from z -20 to -8; nothing in between */
    FixtureRnw4 r;
    fixture_rnw4_add_square(r, -20, 4, 20, 10, 0.0f);
    fixture_rnw4_add_square(r, -20, -20, 20, -8, 0.0f);
    std::vector<uint8_t> bytes = fixture_course({}, {}, r);
    RunwayView runway;
    ASSERT_TRUE(asset_open_runway(&runway, bytes.data(), bytes.size()));
    RunwayGrid *grid = asset_build_runway_grid(&runway);
    ASSERT_NE(grid, nullptr);
    float x = 0, z = 0, y = 0;
    ASSERT_EQ(view_search_road_sideways(grid, 0, 0, 0, 0, 1, &x, &z, &y), 1);
    EXPECT_NEAR(x, 0.0f, 1e-5f);
    EXPECT_NEAR(z, 7.0f, 1e-5f) << "the nearer stretch's middle";
    EXPECT_EQ(view_search_road_sideways(grid, 0, 6, 0, 0, 1, &x, &z, &y), 0) << "already on the road";
    EXPECT_EQ(view_search_road_sideways(grid, 0, 0, 5, 0, 1, &x, &z, &y), 0) << "the road 5 m below is none";
    asset_free_runway_grid(grid);

    /* a line along x at z 2: both samples move 5 m, the one on the road stays */
    const LineSample line[3] = {sample_at(-10, 2), sample_at(0, 2), sample_at(10, 6)};
    MeshHolder h;
    testing::internal::CaptureStdout();
    ASSERT_EQ(view_build_assist_mesh(&runway, line, 3, &h.mesh), 1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(captured_line(out, "assist: 2 of 3"), "assist: 2 of 3 samples pulled onto the road") << out;
    EXPECT_NEAR(h.mesh.model->triangles[0].v[0].position[2], 7.0f, 0.5f) << "the first sample near z 7";
    EXPECT_NEAR(h.mesh.model->triangles[2].v[2].position[2], 6.0f, 0.5f) << "the last sample stays";
}

namespace {

class ViewAssistLine : public RenderWindow {
  protected:
    void SetUp() override
    {
        RenderWindow::SetUp();
        view = view_create("unused.vol");
        ASSERT_NE(view, nullptr);
        scene = (CourseScene *)calloc(1, sizeof(CourseScene));
        view->scene = scene;
    }
    void TearDown() override
    {
        view->scene = nullptr;
        view_destroy(view);
        free(scene);
    }
    RaceView *view = nullptr;
    CourseScene *scene = nullptr;
};

std::vector<LinePt> straight(int points, float step)
{
    std::vector<float> xs;
    for (int i = 0; i < points; i++)
        xs.push_back(step * (float)i);
    return straight_line(xs);
}

} // namespace

TEST_F(ViewAssistLine, TheRibbonOfTheRacesLineIsBuiltOnceAndRecolouredAtMostEvery50ms)
{
    DriverWorld w(120.0f);
    DriverWorld::set_plain_alternatives();
    w.add_line(6, straight(13, 10.0f));
    view_set_assist_source(view, w.holder, 6);
    const uint64_t t0 = 1000000000;
    testing::internal::CaptureStdout();
    ASSERT_EQ(view_update_assist_line_at(view, "oval", 1, 0.0f, t0), 1);
    ASSERT_EQ(view_update_assist_line_at(view, "oval", 1, 0.0f, t0 + 1), 1);
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(view->assist_model, nullptr);
    EXPECT_EQ(count_of(out, "assist line: oval AI line 6, 120 points, "), 1u) << out;
    const AssetVertex &v = view->assist_mesh.model->triangles[0].v[0];
    EXPECT_EQ(v.color[2], kFull) << "standing still: blue";

    /* 60 ms on, 1 m/s faster: recoloured; 30 ms later, 1 m/s more: kept */
    ASSERT_EQ(view_update_assist_line_at(view, "oval", 1, 3.6f, t0 + 60000000), 1);
    EXPECT_FLOAT_EQ(view->assist_speed, 1.0f);
    ASSERT_EQ(view_update_assist_line_at(view, "oval", 1, 7.2f, t0 + 90000000), 1);
    EXPECT_FLOAT_EQ(view->assist_speed, 1.0f) << "30 ms after the last colouring";
    /* past 50 ms but under 0.15 m/s of change: kept */
    ASSERT_EQ(view_update_assist_line_at(view, "oval", 1, 3.6f + 0.5f, t0 + 200000000), 1);
    EXPECT_FLOAT_EQ(view->assist_speed, 1.0f);

    /* the ribbon from above at 1 m/s: the line's blue on the dark */
    const uint8_t dark[3] = {0, 0, 0};
    ModelDraw d = test_camera_above(5.0f);
    d.unlit = 1;
    Capture c = frame(dark, [&] { render_draw_model(view->assist_model, &d); });
    const uint8_t *p = c.at_ndc(2.0f / 5.0f, 0.0f);
    EXPECT_LT(p[0], 8) << rgb_text(p);
    EXPECT_GT(p[2], 20) << rgb_text(p);

    /* switched off: gone, and built afresh when on again */
    EXPECT_EQ(view_update_assist_line_at(view, "oval", 0, 0.0f, t0 + 300000000), 0);
    EXPECT_EQ(view->assist_model, nullptr);
    EXPECT_EQ(view->assist_course[0], 0);
}

TEST_F(ViewAssistLine, LinesOfNoneOneOrAFullBufferOfSamplesGiveNoRibbon)
{
    struct Case {
        float lap;
        int points;
        float step;
        const char *expected;
    } cases[] = {
        {100.0f, 0, 1.0f, "(active -1, 0 points)"},
        {1.25f, 2, 1.0f, "(active 6, 1 points)"},
        {17000.0f, 2, 17000.0f, "(active 6, 16384 points)"},
    };
    for (const Case &c : cases) {
        DriverWorld w(c.lap);
        DriverWorld::set_plain_alternatives();
        if (c.points > 0)
            w.add_line(6, straight(c.points, c.step));
        view_set_assist_source(view, w.holder, 6);
        testing::internal::CaptureStderr();
        EXPECT_EQ(view_update_assist_line_at(view, "oval", 1, 0.0f, 1), 0) << c.lap;
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(captured_line(err, "assist line:"), std::string("assist line: no usable AI line for oval ") + c.expected);
        EXPECT_EQ(view->assist_model, nullptr);
        view_update_assist_line_at(view, nullptr, 1, 0.0f, 2);
    }
    /* no table, or no scene: nothing to build */
    view_set_assist_source(view, 0, 6);
    EXPECT_EQ(view_update_assist_line_at(view, "oval", 1, 0.0f, 3), 0);
    view_set_assist_source(view, 0x1000, 6);
    view->scene = nullptr;
    EXPECT_EQ(view_update_assist_line_at(view, "oval", 1, 0.0f, 4), 0);
}

class ViewBestLine : public RenderWindow {};

TEST_F(ViewBestLine, RegionsAreTriedInOrderAndAMissIsReportedOnce)
{
    FixtureMdls m;
    FixtureObject quad;
    quad.packets.push_back(fixture_quad_packet({0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 1}));
    m.objects.push_back(quad);
    m.programs = {{4, 0, 0}};
    const std::vector<uint8_t> model = fixture_mdls(m), broken = {'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'd', 'e', 'l'};
    FixtureTempDir dir;
    FixtureVolume v;
    v.add_path("/crs/bestline/jplicence_a", broken, false);
    v.add_path("/crs/bestline/uklicence_a", model, false);
    v.add_path("/crs/bestline/krlicence_a", model, false);
    v.add_path("/crs/bestline/uslicence_b", model, false);
    v.add_path("/crs/bestline/krlicence_b", broken, false);
    RaceView *view = view_create(dir.write("VX8.VOL", v.build()).c_str());
    ASSERT_NE(view, nullptr);

    struct Case {
        const char *name;
        int loaded;
        const char *out, *err;
    } cases[] = {
        {"licence_a", 1, "assist line: loaded /crs/bestline/uklicence_a, 2 triangles",
         "assist line: /crs/bestline/jplicence_a did not decode (op "},
        {"licence_b", 1, "assist line: loaded /crs/bestline/uslicence_b, 2 triangles", ""},
        {"licence_c", 0, "", "assist line: no authored best line for licence_c"},
        {"../crs/licence_a", 0, "", "assist line: no authored best line for ../crs/licence_a"},
        {"uk\\licence_a", 0, "", "assist line: no authored best line for uk\\licence_a"},
    };
    for (const Case &c : cases) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(view_load_best_line(view, c.name, 1), c.loaded) << c.name;
        EXPECT_EQ(view_load_best_line(view, c.name, 1), c.loaded) << c.name << " again";
        std::string err = testing::internal::GetCapturedStderr(), out = testing::internal::GetCapturedStdout();
        if (c.out[0]) {
            EXPECT_EQ(count_of(out, c.out), 1u) << out;
        }
        if (c.err[0]) {
            EXPECT_EQ(count_of(err, c.err), 1u) << c.name << ": " << err;
        }
        EXPECT_EQ(view->best_line_decoded != nullptr, c.loaded == 1);
    }
    /* switched off: forgotten, so a later try reads the disc again */
    EXPECT_EQ(view_load_best_line(view, "licence_c", 0), 0);
    EXPECT_EQ(view->best_line_course[0], 0);
    EXPECT_EQ(view->best_line_missing, 0);
    view_destroy(view);
}
