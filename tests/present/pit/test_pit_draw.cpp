/*
 * The pit scene as drawing reads it: matrices, detail levels, the carried
 * tyres through a stop, the air hose and the small helpers.
 */
#include "tools/fixture/fixture_pit_world.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Puts the car at (80, 0.5, 108) through three guest floats at car + 2184, written after load().
// The tests below take their expected origins from that point.
struct DrawWorld : PitWorld {
    DrawWorld() : PitWorld(0.0f, false, lod_camera_block())
    {
        load();
        guest_write_f32(car + 2184, 80.0f);
        guest_write_f32(car + 2188, 0.5f);
        guest_write_f32(car + 2192, 108.0f);
    }
};

// Elements 12 to 14 hold the translation, as the matrices are stored row by row with the origin in
// the last row. The text in what names the failing case.
void expect_origin(const float m[16], float x, float y, float z, const char *what)
{
    EXPECT_NEAR(m[12], x, 1e-4f) << what;
    EXPECT_NEAR(m[13], y, 1e-4f) << what;
    EXPECT_NEAR(m[14], z, 1e-4f) << what;
}

} // namespace

TEST(PitDraw, RotationsAndHelpers)
{
    // Each case checks one row after a quarter turn, since a row is the image of one basis vector.
    // Axes 0, 1 and 2 are x, y and z: turning x about y (axis 1, row 0) gives -z.
    struct Case {
        int32_t axis;
        int row;
        float expect[3];
    } cases[] = {{1, 0, {0, 0, -1}}, {0, 1, {0, 0, 1}}, {2, 0, {0, 1, 0}}};
    for (const Case &c : cases) {
        // The helper turns the matrix in place, so it must start as the identity for its rows to
        // show the rotation alone.
        float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        mat4_rotate_deg(m, c.axis, 90.0f);
        for (int j = 0; j < 3; j++)
            EXPECT_NEAR(m[4 * c.row + j], c.expect[j], 1e-6f) << c.axis << " " << j;
    }
    // The split takes position times count: 0.3 of 4 is 1.2, so index 1 and fraction 0.2. Position
    // 1.0 gives index 4, equal to the count. A zero or fractional count, a NaN and a position
    // above 1 are refused.
    struct Split {
        float position, count;
        int ok;
        int32_t index;
        float fraction;
    } splits[] = {{1.0f, 4.0f, 1, 4, 0.0f}, {0.3f, 4.0f, 1, 1, 0.2f}, {0.3f, 0.0f, 0, 0, 0},
                  {NAN, 2.0f, 0, 0, 0},     {1.1f, 2.0f, 0, 0, 0},    {0.5f, 4.5f, 0, 0, 0}};
    for (const Split &s : splits) {
        int32_t index = -7;
        float fraction = -7;
        EXPECT_EQ(pit_split_position(s.position, s.count, &index, &fraction), s.ok) << s.position << " " << s.count;
        if (s.ok) {
            EXPECT_EQ(index, s.index);
            EXPECT_NEAR(fraction, s.fraction, 1e-6f);
        }
    }
    const float a[2] = {0, 0}, b[2] = {2, 0}, q[2] = {0.5f, 0};
    // The weights follow the squared distances: q lies 0.5 from a and 1.5 from b, so a's share is
    // 2.25 / (0.25 + 2.25) = 0.9. Plain distances would give 0.75.
    EXPECT_NEAR(pit_blend_two_points(a, b, q, 1.0f, 0.0f), 0.9f, 1e-6f);
    EXPECT_EQ(pit_blend_two_points(a, b, a, 3.0f, 5.0f), 3.0f);
    EXPECT_EQ(pit_blend_two_points(a, a, a, 3.0f, 5.0f), 3.0f) << "all three one point";
}

TEST(PitDraw, DetailLevelsNeedAPitShot)
{
    DrawWorld p;
    EXPECT_EQ(pit_get_crew_lod(&p.crew, 0, 0), -1) << "no pit shot";
    p.crew.camera_level = 4;
    EXPECT_EQ(pit_get_crew_lod(&p.crew, 0, 0), 2) << "1.6 rounds to 2";
    EXPECT_EQ(pit_get_crew_lod(&p.crew, 0, 1), 2);
    // Level 0 is a real detail level, while -1 means that none applies, so callers must test for a
    // negative value and not for zero.
    EXPECT_EQ(pit_get_crew_lod(&p.crew, 4, 0), 0);
    EXPECT_EQ(pit_get_crew_lod(&p.crew, 4, 1), -1) << "camera mode 1 shows level 2 only";
    EXPECT_EQ(pit_get_crew_lod(&p.crew, 5, 0), -1) << "no track";
    EXPECT_EQ(pit_get_crew_lod(&p.crew, 6, 0), -1);
}

TEST(PitDraw, CarAndWheelMatrices)
{
    DrawWorld p;
    // The float at car + 1652 is the heading in radians, a turn about the y axis.
    guest_write_f32(p.car + 1652, 1.0f);
    float m[16];
    ASSERT_EQ(pit_get_car_matrix(&p.crew, m), 1);
    EXPECT_NEAR(m[0], std::cos(1.0f), 1e-5f);
    EXPECT_NEAR(m[2], -std::sin(1.0f), 1e-5f);
    expect_origin(m, 80.0f, 0.5f, 108.0f, "the car");
    // With the heading back at zero the hub's offset (-0.8, 0.3, -1.3) adds straight onto the
    // car's position.
    guest_write_f32(p.car + 1652, 0.0f);
    ASSERT_EQ(pit_get_wheel_pose(&p.crew, 0, m), 1);
    expect_origin(m, 80.0f - 0.8f, 0.5f + 0.3f, 108.0f - 1.3f, "the left-front hub");
    EXPECT_EQ(pit_get_wheel_pose(&p.crew, 4, m), 0);

    /* the spin turns by the layout's spin side, at 180 / 3.14 degrees a radian */
    for (uint8_t side : {0, 1}) {
        guest_write_u8(0x620478u + 28, side);
        float r[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        pit_wheel_rotations(p.car, 0, 0.0f, 0.5f, r);
        // Radians become degrees with 3.14 but return with a closer pi, so 0.5 ends up near
        // 0.50025. The sine shifts by about 0.0002, well over the tolerance, so both constants
        // have to stay as they are.
        float t = 0.5f * (180.0f / 3.1399999f) * 3.1415925f / 180.0f * (side == 1 ? 1.0f : -1.0f);
        EXPECT_NEAR(r[1], std::sin(t), 1e-5f) << int(side);
    }
}

TEST(PitDraw, CarriedTyresThroughAStop)
{
    DrawWorld p;
    const float node[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0.2f, 0, 1};
    float m[16];
    // The stop position, the stored car pose and the live car all differ in x and z, so each
    // expected origin tells which one the tyre was placed from.
    p.crew.stop_position[0] = 60.0f;
    p.crew.stop_position[1] = 0.2f;
    p.crew.stop_position[2] = 50.0f;
    p.crew.stop_position[3] = 0.0f;
    p.crew.car_pose[0] = 70.0f;
    p.crew.car_pose[1] = 0.5f;
    p.crew.car_pose[2] = 100.0f;
    // The hub offset is -0.8 in x and -1.3 in z: 79.2 comes from the live car at 80, 59.2 from the
    // stop at 60 and 69.2 from the stored pose at 70. Phase 2 mixes two sources, the live car's x
    // and z with the stop's height.
    struct Case {
        int32_t phase, tyre;
        int active;
        float x, y, z;
        const char *what;
    } cases[] = {
        {3, 0, 0, 79.2f, 0.8f, 106.7f, "not working: the standing pose at the hub"},
        {3, 0, 1, 79.2f, 0.54f, 106.7f, "working: his node"},
        {2, 1, 0, 79.2f, 0.66f, 106.7f, "phase 2: on the floor at the stop's height"},
        {1, 1, 0, 59.2f, 0.66f, 48.7f, "before: at the stop position"},
        {3, 1, 0, 79.2f, 0.8f, 106.7f, "phase 3: with the car's body at the hub"},
        {4, 0, 0, 69.2f, 0.8f, 98.7f, "phase 4: where the car stood"},
    };
    for (const Case &c : cases) {
        p.crew.phase = c.phase;
        p.crew.active[0] = c.active;
        ASSERT_EQ(pit_get_tyre_pose(&p.crew, 0, c.tyre, 0, node, m), 1) << c.what;
        expect_origin(m, c.x, c.y, c.z, c.what);
    }
    /* from phase 4 the old tyre stays even when the car rolls on */
    guest_write_f32(p.car + 2184, 90.0f);
    p.crew.phase = 4;
    ASSERT_EQ(pit_get_tyre_pose(&p.crew, 0, 0, 0, node, m), 1);
    expect_origin(m, 69.2f, 0.8f, 98.7f, "rolled on");
    // The first argument is the phase, the second the tyre. The old tyre (0) is hidden in phase 2
    // and shown in phase 5; the new one (1) is shown in phase 3 and gone in phase 4.
    EXPECT_EQ(pit_tyre_visible(0, 1), 0);
    EXPECT_EQ(pit_tyre_visible(2, 0), 0);
    EXPECT_EQ(pit_tyre_visible(5, 0), 1);
    EXPECT_EQ(pit_tyre_visible(3, 1), 1);
    EXPECT_EQ(pit_tyre_visible(4, 1), 0);
}

TEST(PitDraw, HoseFromTheBoomToTheGun)
{
    DrawWorld p;
    /* box (80, 0.5, 108), heading 1: the boom of role 0 */
    const float h = 1.0f;
    // The boom's local offset (-1.5, 2.125, 0) is turned by the heading, which is why the z term
    // is added: -1.5 times the row (cos, 0, -sin).
    const float boom[3] = {-1.5f * std::cos(h) + 80.0f, 0.5f + 2.125f, 108.0f + 1.5f * std::sin(h)};
    const float gun[3] = {boom[0] + 1.0f, 1.0f, boom[2] + 0.5f};
    static float straight[PIT_HOSE_VERTICES][3], swung[PIT_HOSE_VERTICES][3];
    ASSERT_EQ(pit_build_hose(&p.crew, 0, gun, straight), 1);
    /* each ribbon starts at the boom and ends at the gun */
    for (int v : {0, 1, 138, 139}) {
        for (int c = 0; c < 3; c++)
            EXPECT_NEAR(straight[v][c], boom[c], 0.0101f) << v;
    }
    for (int v : {134, 135, 137, 272, 273, 275}) {
        for (int c = 0; c < 3; c++)
            EXPECT_NEAR(straight[v][c], gun[c], 0.0101f) << v;
    }
    p.crew.hoses[0].offset_x = 1.0f;
    ASSERT_EQ(pit_build_hose(&p.crew, 0, gun, swung), 1);
    // Vertex 66 is near the middle of the first ribbon. The shifts in x and z are added up because
    // the swing need not lie along one world axis.
    EXPECT_GT(std::fabs(swung[66][0] - straight[66][0]) + std::fabs(swung[66][2] - straight[66][2]), 0.5f)
        << "the swing bends the middle";
    // Only the horizontal distance varies here; the height difference stays at 1.625. So the swing
    // must drop out when the gun is nearly under the boom, however long the hose hangs.
    struct Near {
        float distance;
        bool swings;
    } nears[] = {{0.005f, false}, {0.03f, true}};
    for (const Near &n : nears) {
        const float close[3] = {boom[0] + n.distance, 1.0f, boom[2]};
        p.crew.hoses[0].offset_x = 0.0f;
        pit_build_hose(&p.crew, 0, close, straight);
        p.crew.hoses[0].offset_x = 1.0f;
        pit_build_hose(&p.crew, 0, close, swung);
        // The comparison is bytewise: at the short distance the offset may not change even the
        // last bit of a vertex.
        EXPECT_EQ(std::memcmp(straight, swung, sizeof(straight)) != 0, n.swings) << n.distance;
    }
}
