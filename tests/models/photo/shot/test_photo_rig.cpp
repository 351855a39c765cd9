/*
 * The camera rig: the lens conversion, the settings keys with presets and
 * shutter, the rig's modes and the limits a scene puts on the camera, the
 * car box of replay cameras and the preset generator.
 */
#include "photo_test_scene.h"

#include <math.h>
#include <string.h>

namespace {

// Exposure runs from -5 to +5 in steps of 0.5, with 0 at index 10, and colour temperature from
// 2500 to 7500 K in steps of 500. The expected numbers in the key tests come from these formulas.
// Whatever else the struct holds stays zero.
PhotoCameraTables camera_tables()
{
    PhotoCameraTables t = {};
    for (int i = 0; i < 21; i++)
        t.exposure_values[i] = (float)(i - 10) * 0.5f;
    for (int i = 0; i < 11; i++)
        t.colour_temperatures[i] = 2500 + 500 * (float)i;
    return t;
}

TEST(PhotoLens, FocalLengthsBecomeFieldsOfView)
{
    // The valid rows follow 2 x atan(12 / focal): 24 gives 2 x atan(0.5), 53.13 degrees. 12.04 is
    // cut to 12.0 first; unrounded it would give about 89.8 and miss the tolerance. Focal lengths
    // that are not finite or lie outside the accepted range give 0 instead of an angle.
    struct Case {
        float focal, fov;
    } cases[] = {
        {12, 90}, {12.04f, 90}, /* counted to 0.1 mm */
        {24, 53.130102f}, {NAN, 0}, {INFINITY, 0}, {0.05f, 0}, {10001, 0},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(photo_focal_to_fov(c.focal), c.fov, 1e-3) << c.focal;
    EXPECT_NEAR(photo_fov_to_focal(90), 12, 1e-4);
}

TEST(PhotoKeys, SettingsStepWithinTheirTables)
{
    PhotoCameraTables t = camera_tables();
    // A press adds or takes 1 from the aperture value itself, so 2.5 becomes 3.5 and is not
    // snapped to a whole step. The ends 1 and 16 hold, and opposite keys in one call cancel.
    struct Case {
        const char *what;
        float aperture;
        uint32_t presses;
        float after;
    } apertures[] = {
        {"16 stays on =", 16, PHOTO_KEY_APERTURE_UP, 16},
        {"1 stays on -", 1, PHOTO_KEY_APERTURE_DOWN, 1},
        {"7 up", 7, PHOTO_KEY_APERTURE_UP, 8},
        {"both", 7, PHOTO_KEY_APERTURE_UP | PHOTO_KEY_APERTURE_DOWN, 7},
        {"a fraction is kept", 2.5f, PHOTO_KEY_APERTURE_UP, 3.5f},
    };
    for (const Case &c : apertures) {
        PhotoShot shot = {};
        shot.aperture = c.aperture;
        // The presets pointer may be null here because no preset key is among the presses.
        photo_apply_presses(&shot, c.presses, &t, nullptr);
        EXPECT_EQ(shot.aperture, c.after) << c.what;
    }

    PhotoShot shot = {};
    // Both indices start at the end the press pushes towards, the last exposure entry and the
    // first balance entry, so neither may move. The derived fields must be filled in all the same:
    // they start at 0 in the cleared shot.
    shot.exposure_index = 20;
    shot.wb_index = 0;
    photo_apply_presses(&shot, PHOTO_KEY_EXPOSURE_UP | PHOTO_KEY_BALANCE_DOWN, &t, nullptr);
    EXPECT_EQ(shot.exposure_index, 20);
    // Brightness is the table's exposure value times 8, so entry 20 gives 5 x 8 = 40.
    EXPECT_EQ(shot.brightness, 5 * 8);
    EXPECT_EQ(shot.wb_index, 0);
    // The two balances checked fit index minus 6: index 0 gives -6 and index 1 gives -5. The
    // kelvin value comes from the table at the same index.
    EXPECT_EQ(shot.white_balance, -6);
    EXPECT_EQ(shot.wb_kelvin, 2500);
    photo_apply_presses(&shot, PHOTO_KEY_EXPOSURE_DOWN | PHOTO_KEY_BALANCE_UP, &t, nullptr);
    EXPECT_EQ(shot.exposure_index, 19);
    EXPECT_EQ(shot.brightness, 4.5f * 8);
    EXPECT_EQ(shot.white_balance, -5);
    EXPECT_EQ(shot.wb_kelvin, 3000);
    /* an index a script left far outside comes back to the table */
    shot.exposure_index = INT32_MIN;
    // One step further out from either extreme would overflow a signed 32-bit integer, so the step
    // cannot be a plain addition on the stored value. Each index must land on the near end of its
    // table, 0 and 10.
    shot.wb_index = INT32_MAX;
    photo_apply_presses(&shot, PHOTO_KEY_EXPOSURE_DOWN | PHOTO_KEY_BALANCE_UP, &t, nullptr);
    EXPECT_EQ(shot.exposure_index, 0);
    EXPECT_EQ(shot.wb_index, 10);

    // The key cycles none, monochrome, mature and back to none. A name outside that cycle goes to
    // none.
    const char *filters[][2] = {{"none", "monochrome"}, {"monochrome", "mature"}, {"mature", "none"}, {"sepia", "none"}};
    for (auto &f : filters) {
        memset(shot.colour_filter, 'x', sizeof shot.colour_filter); /* need not end in the field */
        // The sepia row is only a label, since its name is not copied. The field then holds x up
        // to its last byte with no terminator, so the name comparison has to stop at the field's
        // size.
        if (strcmp(f[0], "sepia") != 0)
            strcpy(shot.colour_filter, f[0]);
        photo_apply_presses(&shot, PHOTO_KEY_FILTER, &t, nullptr);
        EXPECT_STREQ(shot.colour_filter, f[1]) << f[0];
    }

    // Portrait is a toggle that carries the roll with it: 90 degrees when switched on, 0 when
    // switched off again.
    shot.portrait = 0;
    photo_apply_presses(&shot, PHOTO_KEY_PORTRAIT, &t, nullptr);
    EXPECT_EQ(shot.portrait, 1);
    EXPECT_EQ(shot.roll, 90);
    photo_apply_presses(&shot, PHOTO_KEY_PORTRAIT, &t, nullptr);
    EXPECT_EQ(shot.roll, 0);

    // Manual focus starts at 1, so this shows that the autofocus key does not clear it when both
    // arrive in one call. The focus request is still raised.
    shot.manual_focus = 1;
    photo_apply_presses(&shot, PHOTO_KEY_AUTOFOCUS | PHOTO_KEY_MANUAL_FOCUS, &t, nullptr);
    EXPECT_EQ(shot.manual_focus, 1) << "F and M together leave manual focus on";
    EXPECT_EQ(shot.focus_request, 1);
}

TEST(PhotoKeys, PresetsStepAndWrap)
{
    PhotoCameraTables t = camera_tables();
    PhotoShot presets[PHOTO_PRESET_MAX] = {};
    // The x position, 0, 10 or 20, marks which preset a shot was loaded from. Only three entries
    // are filled, and preset_count tells the code to wrap after the third.
    for (int i = 0; i < 3; i++) {
        presets[i].preset_index = i;
        presets[i].preset_count = 3;
        presets[i].camera[0] = (float)i * 10;
    }
    struct Case {
        const char *what;
        int32_t from;
        uint32_t presses;
        int32_t to;
    } cases[] = {
        {"Page Down", 0, PHOTO_KEY_NEXT_PRESET, 1},
        {"Page Up with Page Down: the next", 1, PHOTO_KEY_NEXT_PRESET | PHOTO_KEY_PREVIOUS_PRESET, 2},
        {"Page Down wraps", 2, PHOTO_KEY_NEXT_PRESET, 0},
        {"Page Up wraps", 0, PHOTO_KEY_PREVIOUS_PRESET, 2},
    };
    // A preset key first writes the current shot back into its own slot and then loads the
    // neighbour. That is why the aperture of 9 turns up in the slot left behind while the camera
    // comes from the slot entered.
    for (const Case &c : cases) {
        PhotoShot shot = presets[c.from];
        shot.aperture = 9; /* a change made on this preset */
        EXPECT_EQ(photo_apply_presses(&shot, c.presses, &t, presets), 1) << c.what;
        EXPECT_EQ(shot.preset_index, c.to) << c.what;
        EXPECT_EQ(shot.camera[0], (float)c.to * 10) << c.what;
        EXPECT_EQ(presets[c.from].aperture, 9) << c.what << ": the preset keeps its change";
        // The array is shared by all rows, and two of them start from preset 0. Without this reset
        // the last row could pass on the 9 left by the first.
        presets[c.from].aperture = 0;
    }
    PhotoShot one = {};
    one.preset_count = 1;
    one.camera[0] = 5;
    // The only slot starts with x = 0 while the shot has 5. Getting 5 back proves that the store
    // happens before the load; the other order would give 0.
    PhotoShot single[1] = {};
    EXPECT_EQ(photo_apply_presses(&one, PHOTO_KEY_NEXT_PRESET, &t, single), 1);
    EXPECT_EQ(one.camera[0], 5) << "one preset reloads itself";
    // -1 and 3 lie just outside the valid indices 0 to 2. Using one as a slot number would write
    // outside the filled presets, so the call returns 0.
    for (int32_t bad_index : {-1, 3}) {
        PhotoShot shot = presets[0];
        shot.preset_index = bad_index;
        EXPECT_EQ(photo_apply_presses(&shot, PHOTO_KEY_NEXT_PRESET, &t, presets), 0) << bad_index;
    }
    PhotoShot shot = presets[0];
    // The index 0 is valid here, so the count alone, one more than the array can hold, has to
    // cause the refusal.
    shot.preset_count = PHOTO_PRESET_MAX + 1;
    EXPECT_EQ(photo_apply_presses(&shot, PHOTO_KEY_NEXT_PRESET, &t, presets), 0);
}

TEST(PhotoKeys, AHeldShutterKeyStepsOnce)
{
    PhotoShot shot = {};
    shot.shutter_index = 17;
    int last = 0;
    // A step happens only when the key's direction differs from the one remembered in last. The
    // first 1 moves 17 to 18 and its repeats do nothing. The fifth entry is a new press, but 18 is
    // the upper end. Going straight from 1 to -1 counts as a press without a release between,
    // giving 17, and the final -1 after a release gives 16.
    const int held[] = {1, 1, 1, 0, 1, -1, -1, 0, -1};
    const int32_t index[] = {18, 18, 18, 18, 18, 17, 17, 17, 16};
    for (size_t i = 0; i < sizeof held / sizeof held[0]; i++) {
        photo_step_shutter(&shot, held[i], &last);
        EXPECT_EQ(shot.shutter_index, index[i]) << i;
    }
}

TEST(PhotoKeys, RigStepsRunAtASixtiethWithAQuarterSecondOfBacklog)
{
    // The remainder carries over between calls. 10 ms is under the 16.67 ms of a step; 20 ms gives
    // one step and leaves 3.33 ms. The stall adds 250 ms, so 253.33 ms gives 15 steps and leaves
    // 3.33 ms again.
    double left = 0;
    uint64_t last = 1000000000ull;
    struct Case {
        uint64_t later_ns;
        int32_t steps;
    } cases[] = {
        {10000000, 0},   /* 10 ms: not a whole step yet */
        {10000000, 1},   /* 20 ms together */
        {5000000000ull, 15}, /* 5 s of stall count as 0.25 s */
        {0, 0},
    };
    for (const Case &c : cases) {
        uint64_t now = last + c.later_ns;
        EXPECT_EQ(photo_take_steps(&left, &last, now), c.steps) << c.later_ns;
        // The last time moves on fully even after a stall, so the time cut off by the cap is
        // dropped and not caught up in later calls.
        EXPECT_EQ(last, now);
        EXPECT_GE(left, 0);
        EXPECT_LT(left, 1.0 / 60);
    }
    // The times are unsigned, so a plain subtraction would wrap to a huge interval and run a full
    // backlog of 15 steps.
    EXPECT_EQ(photo_take_steps(&left, &last, last - 1000), 0) << "a clock going back";
}

TEST(PhotoKeys, ApertureIndexSaturatesThenClamps)
{
    // The value is cut towards zero and held to 1..16. Range and NaN have to be dealt with before
    // the conversion: 2147483648 is one past the largest int32_t, and converting it directly is
    // undefined in C++.
    struct Case {
        float aperture;
        int32_t index;
    } cases[] = {{NAN, 1}, {0, 1}, {-5, 1}, {2.9f, 2}, {16.9f, 16}, {1e30f, 16}, {-1e30f, 1},
                 {INFINITY, 16}, {-INFINITY, 1}, {2147483648.0f, 16}};
    for (const Case &c : cases)
        EXPECT_EQ(photo_aperture_index(c.aperture), c.index) << c.aperture;
}

TEST(PhotoZoom, TheRampGrowsAndTheLimitsHold)
{
    PhotoShot shot = {};
    shot.focal = 12; /* 90 degrees */
    shot.min_fov = 10;
    shot.max_fov = 100;
    int32_t ramp = 0;
    // The ramp rises to 1 before it is used, so the first step widens by 1/18 of about 5 percent:
    // 90 becomes about 90.25 degrees.
    EXPECT_NEAR(photo_zoom_fov(&shot, 1, &ramp), 90 * (1 + 0.049999997f / 18), 1e-4);
    EXPECT_EQ(ramp, 1);
    ramp = 18;
    // Zooming in divides by the factor where zooming out multiplies. At the full ramp of 18 that
    // gives 90 / 1.05, about 85.71, and the ramp grows no further.
    EXPECT_NEAR(photo_zoom_fov(&shot, -1, &ramp), 90 / 1.049999997f, 1e-3);
    EXPECT_EQ(ramp, 18);
    shot.max_fov = 0; /* counts as 83.2 */
    EXPECT_FLOAT_EQ(photo_zoom_fov(&shot, 1, &ramp), 83.2f);
    // The minimum is now above the effective maximum of 83.2. The zoomed value of 85.71 comes back
    // as 89, so the minimum wins when the two conflict.
    shot.min_fov = 89;
    EXPECT_FLOAT_EQ(photo_zoom_fov(&shot, -1, &ramp), 89);
    // Without input the limits are not applied: 90 comes back although the maximum is 83.2. The
    // ramp falls to 0, so the next press starts slowly again.
    EXPECT_FLOAT_EQ(photo_zoom_fov(&shot, 0, &ramp), 90);
    EXPECT_EQ(ramp, 0);
}

TEST(PhotoCarBox, ReplayCamerasStayOutOfTheCar)
{
    // The third extent is the full width, so the box reaches 0.9 m to each side, plus a margin
    // that depends on the field of view. At 40 degrees and a near plane of 0.2 the margin is about
    // 0.885, so x = 1.2 is still inside the 1.785 m. A result of 1 also needs a view wide enough
    // for 0.7 m at the car's distance.
    const float extents[4] = {2, 2, 1.8f, 1.3f};
    struct Case {
        const char *what;
        float p[3];
        float fov, dist;
        int outside;
    } cases[] = {
        {"on the roof", {0, 1, 0}, 40, 5, 0},
        {"far off", {0, 1, 20}, 40, 5, 1},
        {"below the ground", {0, -1, 0}, 40, 5, 1},
        {"beside, in the margin", {1.2f, 0.5f, 0}, 40, 5, 0},
        /* 0.7 m at 5 m fill 8.02 degrees */
        {"framing too narrow", {0, 1, 20}, 8, 5, 0},
        {"just wide enough", {0, 1, 20}, 8.1f, 5, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(photo_outside_car_box(c.p, extents, c.fov, 0.2f, c.dist), c.outside) << c.what;
}

TEST(PhotoPresetGenerator, DrawsMatchTheGeneratorsDefinition)
{
    /* values from an independent model of the generator (python3) */
    struct Case {
        // The draws of seed 0xFFFFFFFF are 0 followed by the first two of seed 0, so it sits one
        // step before seed 0 in the sequence. The comparison is exact, so a change in how the
        // float is formed shows up here too.
        uint32_t seed;
        float draws[3];
    } cases[] = {
        {0, {0.00027466611936688423f, 0.005432271398603916f, 0.0967736691236496f}},
        {0x12345678, {0.5893720388412476f, 0.09176870435476303f, 0.6813000440597534f}},
        {0xFFFFFFFF, {0, 0.00027466611936688423f, 0.005432271398603916f}},
    };
    for (const Case &c : cases) {
        uint32_t s = c.seed;
        for (float d : c.draws)
            EXPECT_EQ(photo_preset_random(&s), d) << c.seed;
    }
    // The upper bound is exclusive. It is easily lost when a large 32-bit integer is rounded to
    // float, since values just below 2^32 round up to it and would give exactly 1.
    uint32_t s = 1;
    for (int i = 0; i < 100000; i++) {
        float v = photo_preset_random(&s);
        ASSERT_TRUE(v >= 0 && v < 1) << v;
    }
    // The seed is the low 32 bits of what the callback returns.
    EXPECT_EQ(photo_preset_seed([]() -> uint64_t { return 0x123456789ABCDEF0ull; }), 0x9ABCDEF0u);
}

/* ---- the rig over a scene ---- */

struct RigScene {
    PhotoTestScene scene;
    PhotoShot shot = {};
    // The shot is not cleared here, so a second call places the car over a shot that has already
    // been used. The result is false if either the build or the placement fails.
    bool place(const FixtureCrpm &c, float ground = 0)
    {
        return scene.build(c, ground) && photo_place_car(&shot, &scene.course) == 1;
    }
};

/* The square is wound the way scene outlines are: the inner side of an
 * edge is where the rail's side test is negative. */
FixtureCrpm square_area(float s = 20)
{
    FixtureCrpm c;
    // Reading the corners backwards reverses the winding. With the other winding the rail's side
    // test would take the outside of the square for its inside.
    std::vector<std::array<float, 2>> outline = photo_test_square(s);
    c.polygons.push_back({{outline.rbegin(), outline.rend()}});
    FixtureCrpmArea a;
    a.look_x = 0;
    a.look_z = 100;
    a.min_height = 0.5f;
    a.max_height = 10;
    c.areas.push_back(a);
    return c;
}

TEST(PhotoRig, LookingAroundRampsUp)
{
    // Starting at yaw 180 keeps the turn clear of the wrap at 360, so plain differences work: 31
    // steps turn by about 82 degrees in all.
    RigScene r;
    FixtureCrpm c = square_area();
    c.areas[0].look_x = 100; /* yaw 180 */
    c.areas[0].look_z = 0;
    ASSERT_TRUE(r.place(c));
    strcpy(r.shot.operate_mode, "move");
    r.shot.focal = 12; /* 90 degrees: the full rate is 4 degrees a step */
    float yaw = r.shot.yaw;
    photo_rig_step(&r.shot, &r.scene.course, 1, 0, 0);
    EXPECT_NEAR(r.shot.yaw - yaw, 4.0f / 22, 1e-4) << "the first step turns by 1/22";
    for (int i = 0; i < 30; i++)
        photo_rig_step(&r.shot, &r.scene.course, 1, 0, 0);
    EXPECT_EQ(r.shot.look_ramp, 22);
    // One step with the stick at rest drops the ramp from 22 to 0 at once.
    photo_rig_step(&r.shot, &r.scene.course, 0, 0, 0);
    EXPECT_EQ(r.shot.look_ramp, 0);
    /* pitch stays within -30..45 in scenes */
    for (int i = 0; i < 100; i++)
        photo_rig_step(&r.shot, &r.scene.course, 0, -1, 0);
    EXPECT_FLOAT_EQ(r.shot.pitch, -30);
}

TEST(PhotoRig, ClimbingStaysWithinTheAreasHeights)
{
    RigScene r;
    FixtureCrpm c = square_area();
    // The minimum is measured from the ground and the maximum is an absolute height. With the
    // ground at 3 the lowest place is 3 + 2 = 5, already above the maximum of 4, so the two limits
    // conflict.
    c.areas[0].min_height = 2;
    c.areas[0].max_height = 4;
    ASSERT_TRUE(r.place(c, 3));
    EXPECT_FLOAT_EQ(r.shot.camera[1], 5);
    strcpy(r.shot.operate_mode, "climb");
    photo_rig_step(&r.shot, &r.scene.course, 0, -1, 0);
    EXPECT_FLOAT_EQ(r.shot.camera[1], 5) << "the minimum above the ground wins";
    c.areas[0].max_height = 10;
    ASSERT_TRUE(r.place(c, 3));
    strcpy(r.shot.operate_mode, "climb");
    // A negative y stick raises the camera. It stops at 10 and not at 3 + 10 = 13, which confirms
    // that the maximum does not count from the ground.
    for (int i = 0; i < 200; i++)
        photo_rig_step(&r.shot, &r.scene.course, 0, -1, 0);
    EXPECT_FLOAT_EQ(r.shot.camera[1], 10);
}

TEST(PhotoRig, TheMapCameraNeverLeavesEveryArea)
{
    RigScene r;
    FixtureCrpm c = square_area(1);
    c.map[0] = c.map[1] = 0;
    c.map[2] = c.map[3] = 508; /* a full stick moves 2 m a step in x */
    ASSERT_TRUE(r.place(c));
    strcpy(r.shot.operate_mode, "camera");
    PhotoShot before = r.shot;
    // A full stick would go from x = 0 to 2, beyond the edge at 1. The move is dropped whole and
    // not shortened to the edge, whereas a quarter stick reaches 0.5 and is taken.
    photo_rig_step(&r.shot, &r.scene.course, 1, 0, 0);
    EXPECT_EQ(r.shot.camera[0], before.camera[0]);
    EXPECT_EQ(r.shot.camera[2], before.camera[2]);
    photo_rig_step(&r.shot, &r.scene.course, 0.25f, 0, 0);
    EXPECT_FLOAT_EQ(r.shot.camera[0], 0.5f) << "inside it moves";
}

TEST(PhotoRig, PanningSlidesAlongTheOutline)
{
    RigScene r;
    ASSERT_TRUE(r.place(square_area(1)));
    strcpy(r.shot.operate_mode, "pan");
    /* yaw 0: x moves along +x */
    r.shot.yaw = 0;
    r.shot.focal = 500; /* narrow enough for the area's range */
    for (int i = 0; i < 20; i++)
        photo_rig_step(&r.shot, &r.scene.course, 1, 0, 0);
    EXPECT_LE(r.shot.camera[0], 1.0001f) << "the rail holds the camera at the edge";
    EXPECT_GE(r.shot.camera[0], 0.9f);
    EXPECT_EQ(r.shot.rail.on_edge, 1);
    EXPECT_EQ(r.shot.rail.contour, 0);

    /* on the edge x = 1, a move straight out (|cos| 0 < 0.3) stays put */
    float start[2] = {r.shot.rail.point[0], r.shot.rail.point[1]};
    // The slides run on copies of the rail, so the shot's own rail stays as the reference for both
    // moves.
    PhotoRail rail = r.shot.rail;
    float target[2] = {start[0] + 1, start[1]};
    EXPECT_EQ(photo_slide_on_rail(&r.shot, 0, start, target, &rail), 0);
    EXPECT_EQ(rail.point[0], r.shot.rail.point[0]);
    EXPECT_EQ(rail.point[1], r.shot.rail.point[1]);
    /* a slanted move slides along the edge */
    float slant[2] = {start[0] + 0.1f, start[1] + 0.2f};
    rail = r.shot.rail;
    photo_slide_on_rail(&r.shot, 0, start, slant, &rail);
    // The move (0.1, 0.2) has a cosine of about 0.89 with the edge, well above 0.3. Only its part
    // along the edge is kept, so x stays 1 and the second coordinate grows by 0.2.
    EXPECT_FLOAT_EQ(rail.point[0], 1);
    EXPECT_NEAR(rail.point[1], start[1] + 0.2f, 1e-4);
}

TEST(PhotoRig, TheAreaAngleRangeNarrowsTheView)
{
    FixtureCrpm c = square_area(50);
    c.areas[0].look_x = 0;
    c.areas[0].look_z = 10;
    /* seen from the origin: bearings 135 and 45 either side of 90 */
    c.areas[0].angle_points = {{10, 10}, {-10, 10}};
    std::vector<uint8_t> f = fixture_course_with_crpm({}, fixture_crpm(c));
    PhotoShot shot = {};
    ASSERT_EQ(photo_read_placement(f.data(), f.size(), &shot.scene), 1);
    const float camera[3] = {0, 0, 0};
    // The view must fit between 45 and 135 degrees. At yaw 130 the nearer end is 5 degrees away,
    // so the field shrinks to 2 x 5 = 10 and the yaw stays. At yaw 200 the direction itself is
    // outside: the call fails and leaves a tiny field of 0.001.
    struct Case {
        float yaw, fov;
        int ok, narrowed;
        float yaw_after, fov_after;
    } cases[] = {
        {90, 30, 1, 0, 90, 30},
        {90, 120, 1, 1, 90, 90},
        {130, 30, 1, 1, 130, 10},
        {450, 30, 1, 0, 90, 30}, /* a turn too many comes back */
        {200, 30, 0, 1, 200, 0.001f},
    };
    for (const Case &k : cases) {
        float yaw = k.yaw, fov = k.fov;
        // Starting from -1 shows that the flag is written in every case, also when nothing was
        // narrowed.
        int narrowed = -1;
        EXPECT_EQ(photo_clamp_yaw_to_area(&shot, 0, camera, &yaw, &fov, &narrowed), k.ok) << k.yaw;
        EXPECT_EQ(narrowed, k.narrowed) << k.yaw;
        EXPECT_NEAR(yaw, k.yaw_after, 1e-3) << k.yaw;
        EXPECT_NEAR(fov, k.fov_after, 1e-3) << k.yaw;
    }
    float yaw = 90, fov = 30;
    int narrowed;
    EXPECT_EQ(photo_clamp_yaw_to_area(&shot, 1, camera, &yaw, &fov, &narrowed), 0) << "no such area";
}

TEST(PhotoRig, ReplayShotsKeepTheirLimits)
{
    RigScene r;
    ASSERT_TRUE(r.place(square_area()));
    r.shot.replay = 1;
    r.shot.max_fov = 83.2f;
    // These limits are tighter than the scene's own, which allow a height of 10 and a pitch of 45,
    // so the results of 2 and 10 can only come from the replay limits.
    r.shot.height_min = 1;
    r.shot.height_max = 2;
    r.shot.pitch_min = -10;
    r.shot.pitch_max = 10;
    // Turning to the right from 359 crosses 360 within the steps below, so the range checks on yaw
    // exercise the wrap.
    r.shot.yaw = 359;
    strcpy(r.shot.operate_mode, "climb");
    for (int i = 0; i < 100; i++)
        photo_rig_step(&r.shot, &r.scene.course, 0, -1, 0);
    EXPECT_FLOAT_EQ(r.shot.camera[1], 2);
    strcpy(r.shot.operate_mode, "move");
    r.shot.focal = 12;
    for (int i = 0; i < 40; i++)
        photo_rig_step(&r.shot, &r.scene.course, 1, 1, 0);
    EXPECT_FLOAT_EQ(r.shot.pitch, 10);
    EXPECT_GE(r.shot.yaw, 0);
    EXPECT_LT(r.shot.yaw, 360);

    /* nothing moves an inactive shot or without a course, nor by NaN */
    PhotoShot before = r.shot;
    photo_rig_step(&r.shot, &r.scene.course, NAN, 0, 0);
    photo_rig_step(&r.shot, nullptr, 1, 0, 0);
    // The flag is put back after the call, because the comparison below covers the whole struct
    // and would otherwise fail on the flag itself.
    r.shot.active = 0;
    photo_rig_step(&r.shot, &r.scene.course, 1, 0, 0);
    r.shot.active = 1;
    EXPECT_EQ(memcmp(&before, &r.shot, sizeof before), 0);
}

} // namespace

namespace {

TEST(PhotoView, AShotBecomesTheViewsCamera)
{
    PhotoShot shot = {};
    shot.camera[0] = 1;
    shot.camera[1] = 2;
    shot.camera[2] = 3;
    shot.focal = 12; /* 90 degrees: focal y 1 */
    float eye[3], basis[9], fx, fy, near_plane;
    ASSERT_EQ(photo_shot_camera(&shot, 2, eye, basis, &fx, &fy, &near_plane), 1);
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; i++)
        EXPECT_NEAR(basis[i], identity[i], 1e-6) << i;
    EXPECT_EQ(eye[2], 3);
    EXPECT_NEAR(fy, 1, 1e-5);
    // The horizontal focal value is the vertical one divided by the aspect: 1 / 2 = 0.5.
    EXPECT_NEAR(fx, 0.5f, 1e-5);
    EXPECT_EQ(near_plane, 0.2f);

    /* yaw 90: the view looks along the third row (-1, 0, 0) */
    shot.yaw = 90;
    shot.pitch = 30;
    shot.roll = 10;
    ASSERT_EQ(photo_shot_camera(&shot, 1, eye, basis, &fx, &fy, &near_plane), 1);
    // Yaw, pitch and roll are all set, so unit rows show that combining the rotations does not
    // scale the view.
    for (int r = 0; r < 3; r++) {
        float len = basis[3 * r] * basis[3 * r] + basis[3 * r + 1] * basis[3 * r + 1] + basis[3 * r + 2] * basis[3 * r + 2];
        EXPECT_NEAR(len, 1, 1e-5) << "row " << r;
    }
    // The middle value of the third row is the sine of the pitch. The roll of 10 degrees does not
    // change it, as it turns the view about that row.
    EXPECT_NEAR(basis[7], 0.5f, 1e-5) << "pitch 30 raises the third row";

    /* an unusable focal length or aspect leaves the view's camera alone */
    for (float focal : {NAN, 0.0f, 20000.0f}) {
        shot.focal = focal;
        // The marker shows that a refused call leaves the eye as it was, so a caller can keep its
        // earlier camera.
        eye[0] = 99;
        EXPECT_EQ(photo_shot_camera(&shot, 1, eye, basis, &fx, &fy, &near_plane), 0) << focal;
        EXPECT_EQ(eye[0], 99);
    }
    shot.focal = 50;
    EXPECT_EQ(photo_shot_camera(&shot, 0, eye, basis, &fx, &fy, &near_plane), 0);

    shot.car_angle = 90;
    shot.wheel_angle = 30;
    float position[3], body[12];
    // The wheel angle arrives in radians, 30 degrees being 0.5236, in entries 0 and 3. The array
    // is not initialised here, so the zeros checked below must be written by the call.
    photo_shot_car_pose(&shot, position, basis, body);
    EXPECT_NEAR(basis[0], 0, 1e-6);
    EXPECT_NEAR(basis[2], -1, 1e-6);
    EXPECT_NEAR(basis[6], 1, 1e-6);
    EXPECT_NEAR(body[0], 0.5235988f, 1e-6);
    EXPECT_NEAR(body[3], 0.5235988f, 1e-6);
    EXPECT_EQ(body[1], 0);
    EXPECT_EQ(body[11], 0);
}

TEST(PhotoView, TheCarBoxIsTestedInTheCarsFrame)
{
    const float extents[4] = {2, 2, 1.8f, 1.3f};
    // The offset from the car is projected on the rows of the turned basis. 2.5 m along world z
    // becomes the car's x, beyond 0.9 + 0.885 = 1.785. The same distance along world x becomes the
    // car's z, within 2 + 0.885 = 2.885.
    const float position[3] = {10, 0, 10};
    /* the car turned 90 degrees: its x axis is the world's z */
    const float turned[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};
    PhotoShot shot = {};
    shot.car_distance = 5; /* 0.7 m fill 8.02 degrees */
    shot.camera[1] = 0.5f;
    struct Case {
        const char *what;
        float x, z, fov;
        int clear;
    } cases[] = {
        /* the margin is 0.2 x 0.7 / tan 20 + 0.5 = 0.885 */
        {"2.5 m along world z: beyond the half width", 10, 12.5f, 40, 1},
        {"2.5 m along world x: within the length", 12.5f, 10, 40, 0},
        {"far off", 10, 30, 40, 1},
        {"far off, too narrow", 10, 30, 2, 0},
    };
    for (const Case &c : cases) {
        shot.camera[0] = c.x;
        shot.camera[2] = c.z;
        EXPECT_EQ(photo_car_clearance(&shot, position, turned, extents, c.fov, 0), c.clear) << c.what;
    }
    /* without a car distance 0.1 m counts: 0.7 m then need 148 degrees */
    shot.car_distance = 0;
    EXPECT_EQ(photo_car_clearance(&shot, position, turned, extents, 40, 0), 0);
    // The camera still stands where the last row put it, 20 m from the car, so only the framing
    // decides: 40 degrees is too narrow and 150 is enough.
    EXPECT_EQ(photo_car_clearance(&shot, position, turned, extents, 150, 0), 1);
}

} // namespace
