/* The cars' lamps as lights: the spots found on a body (one per side of
 * each end, lamp triangles merged at their area-weighted centre) and the
 * frame's list of the visible cars' lamps: night or the default preview
 * car lights everything, rear lamps glow while braking, ghosts give none,
 * and the list stops at 24 in slot order. */
#include "platform/app/config/app_command_line.h"
#include "tests/render/render_test_support.h"
#include "tests/render/view/view_test_course.h"

#include <gtest/gtest.h>

#include <math.h>

namespace {

AssetTriangle lamp_triangle(const float a[3], const float b[3], const float c[3], const float normal[3], bool lens)
{
    AssetTriangle t = {};
    const float *p[3] = {a, b, c};
    for (int k = 0; k < 3; k++) {
        memcpy(t.v[k].position, p[k], sizeof t.v[k].position);
        memcpy(t.v[k].normal, normal, sizeof t.v[k].normal);
    }
    t.zero = lens ? 1 : 0;
    t.kind = 1;
    return t;
}

struct LampScene {
    CourseScene *scene = (CourseScene *)calloc(1, sizeof(CourseScene));
    CarModel cars[8] = {};
    RaceView *view = view_create("unused.vol");

    LampScene()
    {
        scene->drivers = (DriverSlot *)calloc(VIEW_SLOT_COUNT, sizeof(DriverSlot));
        view->scene = scene;
        for (int slot = 0; slot < 8; slot++) {
            snprintf(cars[slot].label, sizeof cars[slot].label, "car_%d", slot);
            scene->cars[slot] = &cars[slot];
            /* two headlights at the front (z -2), two rear lamps at the back
             * (z 2); x tells the slot and the lamp */
            scene->car_lamp_counts[slot] = 4;
            for (int i = 0; i < 4; i++) {
                CarLampSpot &s = scene->car_lamps[slot][i];
                s.kind = i / 2;
                s.position[0] = (float)(10 * slot + i);
                s.position[2] = s.kind ? 2.0f : -2.0f;
                s.direction[2] = s.kind ? 1.0f : -1.0f;
                s.colour[0] = 1.0f;
                s.colour[1] = 0.5f;
            }
            if (slot > 0) {
                CarSlotPose &p = view->field_slots[slot - 1];
                p.shown = 1;
                p.basis[0] = p.basis[4] = p.basis[8] = 1.0f;
                p.position[1] = 100.0f;
            }
        }
        render_set_car_lamps(1);
    }
    ~LampScene()
    {
        render_set_car_lamps(0);
        render_set_car_lamp_list(nullptr, 0);
        for (CarModel *&c : scene->cars)
            c = nullptr;
        free(scene->drivers);
        view->scene = nullptr;
        view_destroy(view);
        free(scene);
    }
    /* the frame's list with the player car at (0, 0, 0), turned half a
     * turn about y */
    void collect(int scenery_only = 0)
    {
        const float focus[3] = {0, 0, 0}, turned[9] = {-1, 0, 0, 0, 1, 0, 0, 0, -1};
        view_set_car_lamp_lights(view, focus, turned, scenery_only);
    }
};

} // namespace

TEST(ViewCarLamps, ABodysLampTrianglesMergeIntoOneSpotPerSideAndEnd)
{
    /* a 2 x 1 x 4 m body: one plain triangle spans it; two lens triangles
     * at its front-left corner of areas 1 and 3 (the doubled areas of the
     * cross product 2 and 6); one lamp-on triangle at the rear right */
    AssetModel body = {};
    std::vector<AssetTriangle> tris;
    const float up[3] = {0, 1, 0}, front[3] = {0, 0, -1}, back[3] = {0, 0, 1};
    const float b0[3] = {-1, 0, -2}, b1[3] = {1, 1, -2}, b2[3] = {1, 0, 2};
    tris.push_back(lamp_triangle(b0, b1, b2, up, false));
    const float a0[3] = {-0.9f, 0.5f, -1.9f}, a1[3] = {-0.9f, 0.7f, -1.9f}, a2[3] = {-0.5f, 0.5f, -1.9f};
    tris.push_back(lamp_triangle(a0, a1, a2, front, true)); /* doubled area 0.08 */
    const float c0[3] = {-0.9f, 0.5f, -1.9f}, c1[3] = {-0.9f, 0.9f, -1.9f}, c2[3] = {-0.3f, 0.5f, -1.9f};
    tris.push_back(lamp_triangle(c0, c1, c2, front, true)); /* doubled area 0.24 */
    const float r0[3] = {0.5f, 0.5f, 1.9f}, r1[3] = {0.9f, 0.5f, 1.9f}, r2[3] = {0.9f, 0.8f, 1.9f};
    tris.push_back(lamp_triangle(r0, r1, r2, back, false));
    tris.back().pass = 2;
    /* not lamps: lamps-off variant, another group, facing sideways, too low */
    const float side[3] = {1, 0, 0};
    tris.push_back(lamp_triangle(a0, a1, a2, front, true));
    tris.back().pass = 1;
    tris.push_back(lamp_triangle(a0, a1, a2, front, true));
    tris.back().record = 1;
    tris.push_back(lamp_triangle(a0, a1, a2, side, true));
    const float l0[3] = {-0.9f, 0.0f, -1.9f}, l1[3] = {-0.9f, 0.05f, -1.9f}, l2[3] = {-0.5f, 0.0f, -1.9f};
    tris.push_back(lamp_triangle(l0, l1, l2, front, true));
    body.triangles = tris.data();
    body.triangle_count = (int32_t)tris.size();

    CarLampSpot spots[VIEW_CAR_LAMP_SPOTS];
    ASSERT_EQ(view_find_car_lamps(&body, spots), 2);
    /* the headlight at the two centroids weighted 1 : 3 */
    float ca[3] = {(-0.9f - 0.9f - 0.5f) / 3, (0.5f + 0.7f + 0.5f) / 3, -1.9f};
    float cc[3] = {(-0.9f - 0.9f - 0.3f) / 3, (0.5f + 0.9f + 0.5f) / 3, -1.9f};
    for (int k = 0; k < 3; k++)
        EXPECT_NEAR(spots[0].position[k], (ca[k] + 3 * cc[k]) / 4, 1e-5f) << k;
    EXPECT_EQ(spots[0].kind, 0);
    EXPECT_FLOAT_EQ(spots[0].colour[1], 0.9f);
    /* pointing forward, dipped by 0.03 */
    const double s = sqrt(1.0 + 0.03 * 0.03);
    EXPECT_NEAR(spots[0].direction[1], -0.03 / s, 1e-6);
    EXPECT_NEAR(spots[0].direction[2], -1.0 / s, 1e-6);
    EXPECT_EQ(spots[1].kind, 1);
    EXPECT_NEAR(spots[1].position[0], (0.5f + 0.9f + 0.9f) / 3, 1e-5f);
    EXPECT_FLOAT_EQ(spots[1].direction[2], 1.0f);
    EXPECT_FLOAT_EQ(spots[1].colour[1], 0.015f);

    /* no lamp triangles, no body */
    body.triangle_count = 1;
    EXPECT_EQ(view_find_car_lamps(&body, spots), 0);
    EXPECT_EQ(view_find_car_lamps(nullptr, spots), 0);
}

TEST(ViewCarLamps, TheFramesLampsOfTheVisibleCars)
{
    LampScene ls;
    /* day, nobody braking: none */
    ls.collect();
    EXPECT_EQ(render_lamps.count, 0u);

    /* night, eight cars of four lamps: the first six, in slot order */
    ls.scene->night_mode = 1;
    ls.collect();
    ASSERT_EQ(render_lamps.count, 24u);
    for (uint32_t i = 0; i < 24; i++) {
        int slot = (int)i / 4, lamp = (int)i % 4;
        float x = (float)(10 * slot + lamp);
        EXPECT_FLOAT_EQ(render_lamps.position[i][0], slot == 0 ? -x : x) << i;
        EXPECT_FLOAT_EQ(render_lamps.position[i][1], slot == 0 ? 0.0f : 100.0f) << i;
    }
    /* the player's turned headlight: world direction +z, range 60, cone
     * cos 25 degrees, colour x 100, cut-off 0.02; its rear lamp: range 8,
     * cos 65 degrees, x 0.35 without braking */
    EXPECT_FLOAT_EQ(render_lamps.direction[0][2], 1.0f);
    EXPECT_FLOAT_EQ(render_lamps.position[0][3], 60.0f);
    EXPECT_NEAR(render_lamps.direction[0][3], cos(25.0 * 3.14159265358979 / 180.0), 1e-6);
    EXPECT_FLOAT_EQ(render_lamps.color[0][1], 50.0f);
    EXPECT_FLOAT_EQ(render_lamps.color[0][3], 0.02f);
    EXPECT_FLOAT_EQ(render_lamps.position[2][3], 8.0f);
    EXPECT_NEAR(render_lamps.direction[2][3], cos(65.0 * 3.14159265358979 / 180.0), 1e-6);
    EXPECT_FLOAT_EQ(render_lamps.color[2][0], 0.35f);
    EXPECT_FLOAT_EQ(render_lamps.color[2][3], 0.0f);

    /* a ghost in slot 1 gives none: slot 6 moves up */
    ls.view->field_slots[0].opacity = 0.5f;
    ls.collect();
    ASSERT_EQ(render_lamps.count, 24u);
    EXPECT_FLOAT_EQ(render_lamps.position[4][0], 20.0f);
    EXPECT_FLOAT_EQ(render_lamps.position[23][0], 63.0f);
    ls.view->field_slots[0].opacity = 0.0f;

    /* day: slot 3 braking lights its rear lamps at x 3; the default
     * preview car in slot 5 shows all four */
    ls.scene->night_mode = 0;
    ls.scene->drivers[3].brake_lamps = 1;
    snprintf(ls.cars[5].label, sizeof ls.cars[5].label, "%s", app_default_car);
    ls.collect();
    ASSERT_EQ(render_lamps.count, 6u);
    EXPECT_FLOAT_EQ(render_lamps.position[0][0], 32.0f);
    EXPECT_FLOAT_EQ(render_lamps.color[0][0], 3.0f);
    EXPECT_FLOAT_EQ(render_lamps.position[1][0], 33.0f);
    for (uint32_t i = 2; i < 6; i++)
        EXPECT_FLOAT_EQ(render_lamps.position[i][0], 50.0f + (float)(i - 2)) << i;

    /* the course alone, or the switch off: none */
    ls.collect(1);
    EXPECT_EQ(render_lamps.count, 0u);
    render_set_car_lamps(0);
    ls.collect();
    EXPECT_EQ(render_lamps.count, 0u);
}
