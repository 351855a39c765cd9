/*
 * The studio's backdrop scenes without a window: the scene table, where
 * the car stands on a course or a photo scene (its heading, the mirrored
 * camera over a drop, the fit to sloped ground), the studio camera
 * carried into the scene and kept out of the ground, and a scene that is
 * not on the disc.
 */
#include "frontend/studio/studio_testing.h"
#include "tools/fixture/fixture_crpm.h"
#include "tools/fixture/fixture_rnw4.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

const double kPi = 3.14159265358979323846;

/* A course file over the surface, with runway point 0 at (x, y, z)
 * heading h, opened as the scene reads it. */
struct Course {
    std::vector<uint8_t> file;
    RunwayView view = {};
    bool open(FixtureRnw4 surface, float x, float y, float z, float h, const std::vector<uint8_t> &crpm = {})
    {
        surface.points.push_back({x, y, z, h});
        file = fixture_course({}, {}, surface);
        if (!crpm.empty())
            file = fixture_course_with_crpm(file, crpm);
        return asset_open_runway(&view, file.data(), file.size()) == 1;
    }
};

ScenePlacement placed(const RunwayView *course, int photo, const float start[3] = nullptr)
{
    ScenePlacement p;
    memset(&p, 0, sizeof p);
    if (start)
        memcpy(p.car, start, sizeof p.car);
    EXPECT_EQ(scene_place_on_course(course, photo, &p), 1);
    return p;
}

void expect_level_heading(const ScenePlacement &p, double heading, const std::string &what)
{
    const double rows[9] = {cos(heading), 0, -sin(heading), 0, 1, 0, sin(heading), 0, cos(heading)};
    for (int i = 0; i < 9; i++)
        EXPECT_NEAR(p.basis[i], rows[i], 1e-5) << what << ", basis " << i;
}

} // namespace

TEST(StudioScene, TableWrapsAndLooksUpCodes)
{
    EXPECT_STREQ(scene_name(-1), "Lagoon Maze");
    EXPECT_STREQ(scene_code(-1), "lagoon_maze");
    EXPECT_STREQ(scene_name(36), "Room");
    EXPECT_STREQ(scene_code(0), "");
    EXPECT_STREQ(scene_name(11), "Grand Canyon (Photo)");
    EXPECT_STREQ(scene_name(24), "Cote d'Azur");
    EXPECT_EQ(scene_index_by_code("tsukuba"), 16);
    EXPECT_EQ(scene_index_by_code("ss_gion"), 1);
    EXPECT_EQ(scene_index_by_code("lagoon_maze"), 35);
    for (const char *none : {"", "test_oval", "TSUKUBA", "ss_"})
        EXPECT_EQ(scene_index_by_code(none), 0) << none;
    EXPECT_EQ(scene_index_by_code(nullptr), 0);

    scene_select(nullptr, -1);
    EXPECT_EQ(scene_selected(), 35);
    scene_select(nullptr, 36);
    EXPECT_EQ(scene_selected(), 0);
    scene_select(nullptr, -37);
    EXPECT_EQ(scene_selected(), 35);
    /* nothing is drawn for the Room; a scene that never loaded is not live */
    scene_select(nullptr, 0);
    const float p[3] = {0, 0, 0}, e[3] = {-7.6f, 0.75f, 0};
    EXPECT_EQ(scene_draw(e, p, p, 0, 32, 640), 0);
    EXPECT_EQ(scene_is_live(), 0);
    EXPECT_EQ(scene_preparing(), 0);
    scene_select(nullptr, 16);
    EXPECT_EQ(scene_is_live(), 0);
    EXPECT_EQ(scene_preparing(), 1) << "a front shot waits for a chosen scene";
    EXPECT_EQ(scene_draw(e, p, p, 0, 32, 640), 0);
    scene_release();
    EXPECT_EQ(scene_selected(), 0);
}

TEST(StudioScene, CarOnTheCoursesFirstPoint)
{
    /* flat ground at 1 from -50 to 50; the point stands 4 above it */
    FixtureRnw4 flat;
    fixture_rnw4_add_square(flat, -50, -50, 50, 50, 1.0f);
    Course c;
    ASSERT_TRUE(c.open(flat, 2, 5, 3, 0.5f));
    ScenePlacement p = placed(&c.view, 0);
    EXPECT_FLOAT_EQ(p.car[0], 2);
    EXPECT_FLOAT_EQ(p.car[1], 1) << "the ground under the point, found from 2 above it";
    EXPECT_FLOAT_EQ(p.car[2], 3);
    expect_level_heading(p, 0.5 + kPi, "heading turned by pi");
    EXPECT_EQ(p.mirrored, 0);
    EXPECT_EQ(p.yaw, 0);
    EXPECT_EQ(p.reach, 0);

    /* the car faces +z (heading pi turned by pi); ground only on one side */
    struct Case {
        const char *what;
        float z0, z1;
        int mirrored;
    } cases[] = {
        {"a drop behind the car", 2.5f, 50, 1},
        {"a drop ahead of the car", -50, 3.5f, 0},
        {"ground both ways", -50, 50, 0},
    };
    for (const Case &k : cases) {
        FixtureRnw4 s;
        fixture_rnw4_add_square(s, -50, k.z0, 50, k.z1, 0.0f);
        Course d;
        ASSERT_TRUE(d.open(s, 0, 0.5f, 3, (float)kPi)) << k.what;
        ScenePlacement q = placed(&d.view, 0);
        EXPECT_EQ(q.mirrored, k.mirrored) << k.what;
        EXPECT_NEAR(q.basis[8], 1, 1e-5) << k.what << ": forward along +z";
    }

    /* behind the car the ground falls 0.4 a metre: after three steps of
     * 0.95 it is more than 1.5 below the car; ahead it stays level */
    FixtureRnw4 slope;
    fixture_rnw4_add_quad(slope, {-50, -20, -47}, {50, -20, -47}, {50, 0, 3}, {-50, 0, 3});
    fixture_rnw4_add_quad(slope, {-50, 0, 3}, {50, 0, 3}, {50, 0, 53}, {-50, 0, 53});
    Course h;
    ASSERT_TRUE(h.open(slope, 0, 0.5f, 3, (float)kPi));
    EXPECT_EQ(placed(&h.view, 0).mirrored, 1) << "fewer steps of ground behind than ahead";
}

TEST(StudioScene, GroundFitTiltsTheCarOnGentleSlopes)
{
    struct Case {
        const char *what;
        float along, across; /* rise per metre forward (+z) and to the side (+x) */
        bool tilted;
    } cases[] = {
        {"rising ahead by 0.1", 0.1f, 0, true},
        {"falling to the side by 0.2", 0, -0.2f, true},
        /* the corners stay within 0.6 (0.75 x 0.7 = 0.525) but the ground
         * normal's vertical 1 / sqrt(1.49) = 0.819 is not above 0.85 */
        {"too steep to the side", 0, 0.7f, false},
        /* the corners at 1.25 ahead rise 0.625: not within 0.6 */
        {"corners too far from the car", 0.5f, 0, false},
    };
    for (const Case &k : cases) {
        auto y = [&](float x, float z) { return k.along * z + k.across * x; };
        FixtureRnw4 s;
        fixture_rnw4_add_quad(s, {-50, y(-50, -50), -50}, {50, y(50, -50), -50}, {50, y(50, 50), 50},
                              {-50, y(-50, 50), 50});
        Course c;
        /* heading pi, turned by pi: the car's forward is +z, its side +x */
        ASSERT_TRUE(c.open(s, 0, 0.1f, 0, (float)kPi)) << k.what;
        ScenePlacement p = placed(&c.view, 0);
        if (!k.tilted) {
            expect_level_heading(p, 2 * kPi, k.what);
            continue;
        }
        double n[3] = {-k.across, 1, -k.along}, l = sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (int i = 0; i < 3; i++)
            EXPECT_NEAR(p.basis[3 + i], n[i] / l, 1e-4) << k.what << ": up on the ground's normal, " << i;
        double dot = 0;
        for (int i = 0; i < 3; i++)
            dot += p.basis[6 + i] * p.basis[3 + i];
        EXPECT_NEAR(dot, 0, 1e-5) << k.what << ": forward along the ground";
        EXPECT_GT(p.basis[8], 0.9f) << k.what;
        EXPECT_NEAR(p.car[1], 0, 1e-4) << k.what << ": the mean of the four corners";
    }
}

TEST(StudioScene, PhotoSceneFromItsDefaultShot)
{
    FixtureCrpm crpm;
    crpm.camera[0] = 1;
    crpm.camera[1] = 2;
    crpm.car[0] = -4;
    crpm.car[1] = 6;
    crpm.car_angle = 30;
    crpm.polygons.push_back({{{-20, -20}, {20, -20}, {20, 20}, {-20, 20}}});
    FixtureCrpmArea area;
    area.look_x = 11;
    area.look_z = 2;
    area.min_height = 1;
    area.max_height = 4;
    crpm.areas.push_back(area);
    FixtureRnw4 flat;
    fixture_rnw4_add_square(flat, -500, -500, 500, 500, 0.25f);
    Course c;
    ASSERT_TRUE(c.open(flat, 0, 0, 0, 0, fixture_crpm(crpm)));
    ScenePlacement p = placed(&c.view, 1);
    EXPECT_FLOAT_EQ(p.car[0], -4);
    EXPECT_FLOAT_EQ(p.car[1], 0.25f) << "on the ground";
    EXPECT_FLOAT_EQ(p.car[2], 6);
    const double a = 30 * kPi / 180;
    expect_level_heading(p, a, "the shot's heading");
    /* the camera (1, 2) seen from the car (-4, 6): 5 and -4 */
    double l = 5 * cos(a) + 4 * sin(a), h = 5 * sin(a) - 4 * cos(a);
    EXPECT_NEAR(p.yaw, atan2(h, l) - atan2(-7.6, 0), 1e-5);
    EXPECT_NEAR(p.reach, 1.1 * hypot(l, h), 1e-4);
    EXPECT_EQ(p.mirrored, 0);

    /* without a placement block: heading 0, the car where it stood */
    Course plain;
    ASSERT_TRUE(plain.open(flat, 0, 0, 0, 0));
    const float start[3] = {3, 0.25f, -2};
    ScenePlacement q = placed(&plain.view, 1, start);
    EXPECT_FLOAT_EQ(q.car[0], 3);
    EXPECT_FLOAT_EQ(q.car[2], -2);
    expect_level_heading(q, 0, "no shot");
    EXPECT_EQ(q.yaw, 0);
    EXPECT_EQ(q.reach, 0);
    EXPECT_EQ(scene_place_on_course(nullptr, 0, &q), 0);
}

TEST(StudioScene, StudioCameraCarriedIntoTheScene)
{
    ScenePlacement p;
    memset(&p, 0, sizeof p);
    p.car[0] = 10;
    p.car[1] = 2;
    p.car[2] = -5;
    const float heading = 0.4f;
    const float rows[9] = {cosf(heading), 0, -sinf(heading), 0, 1, 0, sinf(heading), 0, cosf(heading)};
    memcpy(p.basis, rows, sizeof rows);
    const float pivot[3] = {-0.77f, 0, 0.0733f};
    struct Case {
        const char *what;
        float point[3], turntable, yaw, reach;
        int mirrored;
    } cases[] = {
        {"the dock eye", {-8.37f, 0.75f, 0.0733f}, 0, 0, 0, 0},
        {"turned by the turntable", {1.23f, 0.5f, 1.0733f}, 0.7f, 0, 0, 0},
        {"mirrored", {1.23f, 0.5f, 1.0733f}, 0.7f, 0, 0, 1},
        {"with the scene's yaw", {-8.37f, 0.75f, 0.0733f}, 0, 2.2f, 0, 0},
        {"held to the reach", {2.23f, 1.5f, 4.0733f}, 0, 0.3f, 2.5f, 0},
        {"inside the reach", {0.23f, 1.5f, 0.0733f}, 0, 0.3f, 2.5f, 0},
    };
    for (const Case &k : cases) {
        p.yaw = k.yaw;
        p.reach = k.reach;
        p.mirrored = k.mirrored;
        float out[3];
        scene_map_point(&p, k.point, pivot, k.turntable, out);
        double dx = k.point[0] - pivot[0], dy = k.point[1] - pivot[1], dz = k.point[2] - pivot[2];
        double x = dx * cos(k.turntable) - dz * sin(k.turntable), z = dz * cos(k.turntable) + dx * sin(k.turntable);
        if (k.mirrored)
            x = -x;
        double x2 = x * cos(k.yaw) - z * sin(k.yaw), z2 = z * cos(k.yaw) + x * sin(k.yaw), r = hypot(x2, z2);
        if (k.reach > 0 && r > k.reach) {
            x2 *= k.reach / r;
            z2 *= k.reach / r;
        }
        for (int i = 0; i < 3; i++)
            EXPECT_NEAR(out[i], p.car[i] + x2 * rows[i] + dy * rows[3 + i] + z2 * rows[6 + i], 1e-4)
                << k.what << ", " << i;
        if (k.reach > 0) {
            EXPECT_LE(hypot(out[0] - p.car[0], out[2] - p.car[2]), k.reach + 1e-4) << k.what;
        }
    }
}

TEST(StudioScene, EyeKeptOutOfTheGround)
{
    const float target[3] = {0, 0.6f, 0};
    struct Case {
        const char *what;
        std::vector<std::array<float, 5>> squares; /* x0 z0 x1 z1 y */
        int photo;
        float eye[3];
        float want[3];
    } cases[] = {
        {"a clear view", {{-50, -50, 50, 50, 0}}, 0, {0, 3, -10}, {0, 3, -10}},
        /* the sixth step (z -5, y 1.8) is inside the block of 5: the fifth
         * is kept */
        {"a block between", {{-50, -50, 50, 50, 0}, {-50, -6, 50, -4.5f, 5}}, 0, {0, 3, -10},
         {0, 0.6f + 2.4f * 5 / 12, -10.0f * 5 / 12}},
        /* the first step is already inside: 35 % of the way, not 0 */
        {"a block at the car", {{-50, -50, 50, 50, 0}, {-50, -1.5f, 50, -0.5f, 2}}, 0, {0, 3, -10},
         {0, 0.6f + 2.4f * 0.35f, -3.5f}},
        /* no ground past 2 m: a course pulls the eye in, a photo scene not */
        {"off the course", {{-2, -2, 2, 2, 0}}, 0, {0, 3, -10}, {0, 0.6f + 2.4f * 0.35f, -3.5f}},
        {"off the photo scene", {{-2, -2, 2, 2, 0}}, 1, {0, 3, -10}, {0, 3, -10}},
        /* under the ground: the third step is below 0.25 over it; 35 % of
         * the way is 0.04 high, lifted to 0.3 */
        {"below the ground", {{-50, -50, 50, 50, 0}}, 0, {0, -1, -10}, {0, 0.3f, -3.5f}},
    };
    for (const Case &k : cases) {
        FixtureRnw4 s;
        for (const auto &q : k.squares)
            fixture_rnw4_add_square(s, q[0], q[1], q[2], q[3], q[4]);
        Course c;
        ASSERT_TRUE(c.open(s, 0, 0, 0, 0)) << k.what;
        float eye[3] = {k.eye[0], k.eye[1], k.eye[2]};
        scene_clear_eye(&c.view, k.photo, target, eye);
        for (int i = 0; i < 3; i++)
            EXPECT_NEAR(eye[i], k.want[i], 1e-4) << k.what << ", " << i;
    }
}

TEST(StudioScene, CameraRowsLookAtTheTarget)
{
    float basis[9];
    const float eye[3] = {0, 1, -10}, target[3] = {0, 1, 0};
    ASSERT_EQ(scene_camera_basis(eye, target, basis), 1);
    /* looking along +z: right is -x, up is +y, the back row points at the eye */
    const float want[9] = {-1, 0, 0, 0, 1, 0, 0, 0, -1};
    for (int i = 0; i < 9; i++)
        EXPECT_NEAR(basis[i], want[i], 1e-6) << i;
    const float above[3] = {0, 11, 0};
    ASSERT_EQ(scene_camera_basis(above, target, basis), 1);
    EXPECT_NEAR(basis[0], 1, 1e-6) << "straight down: the right axis is +x";
    EXPECT_NEAR(basis[7], 1, 1e-6);
    const float close[3] = {0, 1, 0.00005f};
    EXPECT_EQ(scene_camera_basis(close, target, basis), 0);
}
