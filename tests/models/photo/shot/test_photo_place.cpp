/*
 * The placement block of photo scenes: what is refused, the scene head,
 * the default shot, and the area and polygon queries.
 */
#include "photo_test_scene.h"

#include "tools/fixture/fixture.h"

#include <math.h>
#include <string.h>

#include <cstdlib>

namespace {

// Builds course files in memory and checks how their placement block is read, how the default shot
// is set from it and how points are matched to areas. A fixture record becomes file bytes, the
// bytes become a `PhotoScene`, and the queries then work on the shot holding that scene. The scene
// points into the file's bytes, so the vector must outlive the shot and must not be resized in
// between. The refusal tests spoil bytes of a file known to be good; the last test reads a file
// written by a separate Python script.
void put_u32(std::vector<uint8_t> &f, size_t at, uint32_t v) { memcpy(&f[at], &v, 4); }
// Copies the float's bits as they are, so NaN and infinity reach the block unchanged.
void put_f32(std::vector<uint8_t> &f, size_t at, float v) { memcpy(&f[at], &v, 4); }

// The base scene that other tests alter. The camera at (1, 2) lies inside the square of half side
// 20, so the default shot falls in area 0, and the look-at point is 10 m away along +x.
FixtureCrpm one_area_scene()
{
    FixtureCrpm c;
    c.camera[0] = 1;
    c.camera[1] = 2;
    c.car[0] = -4;
    c.car[1] = 6;
    c.car_angle = 30;
    c.polygons.push_back({photo_test_square(20)});
    FixtureCrpmArea a;
    a.look_x = 11;
    a.look_z = 2;
    a.min_height = 2;
    a.max_height = 4;
    c.areas.push_back(a);
    return c;
}

TEST(PhotoPlacement, BrokenBlocksAreRefused)
{
    std::vector<uint8_t> good = fixture_course_with_crpm({}, fixture_crpm(one_area_scene()));
    PhotoScene s;
    // The unspoiled file has to be accepted first; otherwise the refusals below would prove
    // nothing.
    ASSERT_EQ(photo_read_placement(good.data(), good.size(), &s), 1);
    // Byte 204 of the course holds the block's offset in four bytes. That is why 207 bytes are too
    // few and an offset of 0 means no block.
    uint32_t block = plat_read_u32le(good.data() + 204);
    struct Case {
        const char *what;
        void (*spoil)(std::vector<uint8_t> &, uint32_t block);
    } cases[] = {
        {"207 bytes", [](std::vector<uint8_t> &f, uint32_t) { f.resize(207); }},
        {"no block", [](std::vector<uint8_t> &f, uint32_t) { memset(&f[204], 0, 4); }},
        {"block past the end", [](std::vector<uint8_t> &f, uint32_t) { put_u32(f, 204, (uint32_t)f.size() + 1); }},
        {"block under 192 bytes", [](std::vector<uint8_t> &f, uint32_t b) { f.resize(b + 191); }},
        {"magic", [](std::vector<uint8_t> &f, uint32_t b) { f[b + 3] = 'N'; }},
        {"no areas", [](std::vector<uint8_t> &f, uint32_t b) { put_u32(f, b + 24, 0); }},
        /* 0x04000001 areas of 64 bytes wrap to 64 bytes in 32 bits */
        {"area count", [](std::vector<uint8_t> &f, uint32_t b) { put_u32(f, b + 24, 0x04000001); }},
        {"area offset", [](std::vector<uint8_t> &f, uint32_t b) { put_u32(f, b + 28, 0xFFFFFFF0u); }},
        {"polygon count", [](std::vector<uint8_t> &f, uint32_t b) { put_u32(f, b + 32, 0x10000001); }},
        {"NaN bound", [](std::vector<uint8_t> &f, uint32_t b) { put_f32(f, b + 48, NAN); }},
        {"infinite car", [](std::vector<uint8_t> &f, uint32_t b) { put_f32(f, b + 64, INFINITY); }},
        {"map overflowing", [](std::vector<uint8_t> &f, uint32_t b) {
             // Both bounds are finite, but their difference of 6e38 is past the largest float,
             // about 3.4e38, and becomes infinite. Checking the bounds one by one would miss it.
             put_f32(f, b + 76, -3e38f);
             put_f32(f, b + 84, 3e38f);
         }},
    };
    for (const Case &c : cases) {
        // Each case spoils its own copy, so one fault cannot cause the refusal expected of
        // another.
        std::vector<uint8_t> f = good;
        c.spoil(f, block);
        // Filled with a pattern so that the null block and zero count below show the refusal
        // clearing the record, not leftovers that happen to be zero.
        memset(&s, 0x55, sizeof s);
        EXPECT_EQ(photo_read_placement(f.data(), f.size(), &s), 0) << c.what;
        EXPECT_EQ(s.block, nullptr) << c.what;
        EXPECT_EQ(s.area_count, 0u) << c.what;
    }
    EXPECT_EQ(photo_read_placement(nullptr, 0, &s), 0);
    EXPECT_EQ(photo_read_placement(good.data(), good.size(), nullptr), 0);
}

TEST(PhotoPlacement, MapExtentTakesTheSmallerSide)
{
    // A side of 1 or less, negative ones included, is replaced by 500 before the smaller side is
    // taken. The map from 0 to 0.5 by 0 to 80 thus gives 500 by 80 and an extent of 80, not 0.5.
    struct Case {
        float map[4];
        float width, depth, extent;
    } cases[] = {
        {{-100, -30, 100, 30}, 200, 60, 60},
        {{0, 0, 0.5f, 80}, 500, 80, 80}, /* a width of 0.5 counts as 500 */
        {{0, 0, 600, 1}, 600, 500, 500},
        {{10, 10, -10, -10}, 500, 500, 500},
    };
    for (const Case &c : cases) {
        FixtureCrpm crpm = one_area_scene();
        memcpy(crpm.map, c.map, sizeof c.map);
        std::vector<uint8_t> f = fixture_course_with_crpm({}, fixture_crpm(crpm));
        PhotoScene s;
        ASSERT_EQ(photo_read_placement(f.data(), f.size(), &s), 1);
        EXPECT_EQ(s.map_width, c.width);
        EXPECT_EQ(s.map_depth, c.depth);
        EXPECT_EQ(s.map_extent, c.extent);
    }
}

TEST(PhotoPlacement, TheDefaultShotStandsAboveTheGround)
{
    // Inside an area the height is the ground plus 1.3, lowered to the area's maximum, then raised
    // to at least the ground plus its minimum, with that minimum taken as no less than 0.1. For
    // the low ceiling, min(1, 1.3) = 1. Outside every area the 1.3 stands alone: 3 + 1.3 = 4.3.
    struct Case {
        const char *what;
        float ground, min_height, max_height;
        bool in_area;
        float camera_y;
    } cases[] = {
        /* min(4, 3 + 1.3) = 4, max(3 + 2, 4) = 5: the height above the ground wins */
        {"ground 3, heights 2 to 4", 3, 2, 4, true, 5},
        {"room to stand", 0, 0.5f, 10, true, 1.3f},
        {"low ceiling", 0, 0.05f, 1, true, 1},
        {"minimum below 0.1", 0, -5, 0, true, 0.1f},
        {"outside every area", 3, 2, 4, false, 4.3f},
    };
    for (const Case &c : cases) {
        FixtureCrpm crpm = one_area_scene();
        crpm.areas[0].min_height = c.min_height;
        crpm.areas[0].max_height = c.max_height;
        // An x of 100 is far outside the square of half side 20, so no area sets the height or the
        // direction.
        if (!c.in_area)
            crpm.camera[0] = 100;
        PhotoTestScene scene;
        ASSERT_TRUE(scene.build(crpm, c.ground)) << c.what;
        PhotoShot shot;
        // A non-zero fill makes a field that the placement forgets to set stand out.
        memset(&shot, 0x7F, sizeof shot);
        ASSERT_EQ(photo_place_car(&shot, &scene.course), 1) << c.what;
        EXPECT_FLOAT_EQ(shot.camera[1], c.camera_y) << c.what;
        EXPECT_EQ(shot.area, c.in_area ? 0 : -1) << c.what;
        EXPECT_EQ(shot.car[1], c.ground) << c.what;
        /* the look-at point (11, 2) lies along +x from the camera (1, 2) */
        EXPECT_FLOAT_EQ(shot.yaw, c.in_area ? 180 : 0) << c.what;
    }
}

TEST(PhotoPlacement, TheDefaultShotSettings)
{
    PhotoTestScene scene;
    // A half side of 0 puts the ground square out at 100000, far from camera and car, so the
    // ground search finds nothing and heights count from 0.
    ASSERT_TRUE(scene.build(one_area_scene(), 0, 0));
    PhotoShot shot;
    memset(&shot, 0x7F, sizeof shot);
    ASSERT_EQ(photo_place_car(&shot, &scene.course), 1);
    // The scene refers to the block inside the course's own bytes instead of holding a copy, so
    // the course must stay in memory as long as the shot is used.
    EXPECT_EQ(shot.scene.block, scene.file.data() + plat_read_u32le(scene.file.data() + 204));
    EXPECT_EQ(shot.camera[0], 1);
    EXPECT_EQ(shot.camera[2], 2);
    EXPECT_FLOAT_EQ(shot.camera[1], 2) << "no ground: 0 plus the area's minimum";
    EXPECT_EQ(shot.car[0], -4);
    EXPECT_EQ(shot.car[1], 0);
    EXPECT_EQ(shot.car[2], 6);
    EXPECT_EQ(shot.car_angle, 30);
    EXPECT_EQ(shot.rail.mode, 0);
    // The rail starts at the camera's x and z. Its contour and vertex numbers start at -1, because
    // 0 would name a real one.
    EXPECT_EQ(shot.rail.point[0], 1);
    EXPECT_EQ(shot.rail.point[1], 2);
    EXPECT_EQ(shot.rail.contour, -1);
    EXPECT_EQ(shot.rail.edge_vertex, -1);
    EXPECT_EQ(shot.rail.corner_vertex, -1);
    EXPECT_STREQ(shot.operate_mode, "none");
    EXPECT_STREQ(shot.colour_filter, "none");
    EXPECT_EQ(shot.focal, 70);
    EXPECT_EQ(shot.aperture, 7);
    EXPECT_EQ(shot.lightness, 10);
    EXPECT_EQ(shot.image_scale, 1);
    EXPECT_EQ(shot.can_shoot, 1);
    EXPECT_EQ(shot.active, 1);
    EXPECT_EQ(shot.replay, 0);
    EXPECT_EQ(shot.photo_width, 0);
    EXPECT_EQ(shot.focus_distance, 0);
    EXPECT_EQ(shot.pitch, 0);

    /* a course without a block leaves the record as it was */
    std::vector<uint8_t> plain = scene.file;
    // An offset of 0 means no placement block. The course itself still opens, so the refusal below
    // comes from the placement step.
    memset(&plain[204], 0, 4);
    RunwayView course;
    ASSERT_EQ(asset_open_runway(&course, plain.data(), plain.size()), 1);
    memset(&shot, 0x7F, sizeof shot);
    PhotoShot before = shot;
    // Unlike `photo_read_placement`, which clears its result on failure, this call must leave the
    // shot untouched, down to the scene inside it.
    EXPECT_EQ(photo_place_car(&shot, &course), 0);
    EXPECT_EQ(memcmp(&shot, &before, sizeof shot), 0);
    EXPECT_EQ(photo_place_car(&shot, nullptr), 0);
}

/* A scene shot over a block of areas and polygons, for the queries. */
struct AreaScene {
    // Backs the pointers held in `shot.scene`, so the two must live together; a copied AreaScene
    // would still point into the first one's bytes.
    std::vector<uint8_t> file;
    PhotoShot shot = {};
    explicit AreaScene(const FixtureCrpm &c)
    {
        // The area queries need the scene alone, so the block is read directly and no car is
        // placed. The check is an EXPECT because a fatal assertion returns from its function and
        // cannot be used in a constructor.
        file = fixture_course_with_crpm({}, fixture_crpm(c));
        EXPECT_EQ(photo_read_placement(file.data(), file.size(), &shot.scene), 1);
    }
};

TEST(PhotoAreas, RoundAreasMatchWithinTheRadiusAndMoveThePoint)
{
    FixtureCrpm c;
    c.polygons.push_back({photo_test_square(2, 40, 40)}); /* centre (40, 40) */
    c.polygons.push_back({});                            /* no contour: the origin */
    FixtureCrpmArea round;
    round.round = true;
    c.areas.push_back(round);
    // `push_back` stored a copy, so changing the polygon now affects the second area and leaves
    // the first on its own polygon.
    round.polygon = 1;
    c.areas.push_back(round);
    AreaScene s(c);
    struct Case {
        // The match needs a distance strictly below the radius: (41, 40) is 1 away and matches,
        // while (42, 40) is exactly 2 away and does not. NaN and negative radii match nothing. A
        // match moves the point to the centre; a miss leaves it in place.
        float x, z, radius;
        int area;
        float out_x, out_z;
    } cases[] = {
        {40, 40, 0, -1, 40, 40}, /* radius 0 never matches */
        {41, 40, 2, 0, 40, 40},
        {42, 40, 2, -1, 42, 40}, /* on the circle is outside */
        {1, 1, 2, 1, 0, 0},
        {1, 1, NAN, -1, 1, 1},
        {1, 1, -1, -1, 1, 1},
    };
    for (const Case &k : cases) {
        float p[3] = {k.x, 7, k.z};
        EXPECT_EQ(photo_find_area(&s.shot, p, k.radius), k.area) << k.x << " " << k.radius;
        EXPECT_EQ(p[0], k.out_x);
        EXPECT_EQ(p[2], k.out_z);
    }
}

TEST(PhotoAreas, PolygonsAreEvenOddOverTheirContours)
{
    FixtureCrpm c;
    // A point is inside when a line from it crosses the contours an odd number of times. (5, 5)
    // crosses the outer square once; (0, 0) crosses the outer square and the hole once each, which
    // is even and so outside.
    c.polygons.push_back({photo_test_square(10), photo_test_square(2)}); /* a square with a hole */
    c.areas.push_back({});
    AreaScene s(c);
    struct Case {
        float x, z;
        int inside;
    } cases[] = {
        {5, 5, 1}, {0, 0, 0}, {20, 0, 0}, {5, -10, 1}, /* the lower z edge's band holds the point */
        {5, 10, 0},                                    /* the upper one does not */
        {-9.5f, 0, 1},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(photo_point_in_polygon(&s.shot, 0, k.x, k.z), k.inside) << k.x << "," << k.z;
        // The radius is there for round areas and must not widen a polygon: (20, 0) is well within
        // 100 of the centre and still matches nothing.
        float p[3] = {k.x, 0, k.z};
        EXPECT_EQ(photo_find_area(&s.shot, p, 100), k.inside ? 0 : -1) << k.x << "," << k.z;
    }
    EXPECT_EQ(photo_point_in_polygon(&s.shot, 1, 5, 5), 0) << "no such polygon";
    PhotoContour contour;
    // The polygon has contours 0 and 1, so 2 is refused; contour 1 is the hole with its four
    // corners.
    EXPECT_EQ(photo_polygon_contour(&s.shot, 0, 2, &contour), 0);
    ASSERT_EQ(photo_polygon_contour(&s.shot, 0, 1, &contour), 1);
    EXPECT_EQ(contour.count, 4u);
}

TEST(PhotoAreas, ABrokenAreaNeverMatches)
{
    FixtureCrpm c;
    c.polygons.push_back({photo_test_square(10)});
    c.polygons.push_back({photo_test_square(10)});
    FixtureCrpmArea a;
    // Area 0 names a missing polygon, area 1 uses the one spoiled below and area 2 an intact one.
    // The point (1, 1) lies in both squares, so the result tells which areas were passed over.
    a.polygon = 5; /* no such polygon: skipped */
    c.areas.push_back(a);
    a.polygon = 0;
    c.areas.push_back(a);
    a.polygon = 1;
    c.areas.push_back(a);
    AreaScene s(c);
    /* polygon 0's contour claims more points than the block holds */
    const uint8_t *block = s.shot.scene.block;
    // Follows the offsets to polygon 0's first contour: the polygon record leads to a list, the
    // list's first entry to the contour, and the contour starts with its point count. The offsets
    // count from the start of the block.
    uint32_t list = plat_read_u32le(block + s.shot.scene.polygon_offset + 4);
    uint32_t contour = plat_read_u32le(block + list);
    // `scene.block` is read-only, so the same position is reached through the vector that owns the
    // bytes.
    uint8_t *count = s.file.data() + (block - s.file.data()) + contour;
    // At two floats, or 8 bytes, a point, 0x20000000 points come to 2^32 bytes, which is 0 in 32
    // bits, so a size check done in 32 bits would let it through.
    for (uint32_t lying : {0x20000000u, 0xFFFFFFFFu}) {
        memcpy(count, &lying, 4);
        float p[3] = {1, 0, 1};
        // A broken area is skipped and the search goes on, so the answer is 2 and not -1.
        EXPECT_EQ(photo_find_area(&s.shot, p, 0), 2) << lying;
        PhotoContour out;
        EXPECT_EQ(photo_polygon_contour(&s.shot, 0, 0, &out), 0);
    }
    /* an area table that no longer fits the block */
    s.shot.scene.block_bytes = s.shot.scene.area_offset + 64;
    float p[3] = {1, 0, 1};
    EXPECT_EQ(photo_find_area(&s.shot, p, 0), -1);
}

TEST(PhotoPlacementFromPython, TheTableReadsAsWritten)
{
    // The script is found through the source folder named in the environment. Without it, or
    // without Python, the test is skipped and not failed.
    const char *source = std::getenv("KIVO_TEST_SOURCE_DIR");
    if (!source)
        GTEST_SKIP() << "KIVO_TEST_SOURCE_DIR not set";
    if (!fixture_have_tool("python3"))
        GTEST_SKIP() << "python3 is not available";
    FixtureTempDir dir;
    std::string script = std::string(source) + "/tests/models/photo/shot/write_crpm.py";
    ASSERT_EQ(fixture_run("python3 " + fixture_shell_word(script) + " " +
                          fixture_shell_word(fixture_host_path(dir.file("ss_test.bin")))),
              0);
    std::vector<uint8_t> file = fixture_read_file(dir.file("ss_test.bin"));
    ASSERT_FALSE(file.empty());
    // The view is filled by hand instead of through `asset_open_runway`; its bytes and size are
    // enough for the placement to find the block.
    RunwayView course = {};
    course.bytes = file.data();
    course.size = file.size();
    PhotoShot shot;
    ASSERT_EQ(photo_place_car(&shot, &course), 1);
    const PhotoScene &s = shot.scene;
    EXPECT_EQ(s.area_count, 2u);
    EXPECT_EQ(s.polygon_count, 2u);
    EXPECT_EQ(s.min_x, -50);
    EXPECT_EQ(s.min_z, -60);
    EXPECT_EQ(s.max_x, 50);
    EXPECT_EQ(s.max_z, 60);
    EXPECT_EQ(s.map_width, 200);
    EXPECT_EQ(s.map_depth, 40);
    EXPECT_EQ(s.map_extent, 40);
    EXPECT_EQ(shot.car[0], -3);
    EXPECT_EQ(shot.car[2], 4);
    EXPECT_EQ(shot.car_angle, 45);
    /* the camera (5, 0) lies in the square, outside its hole */
    EXPECT_EQ(shot.area, 0);
    // No ground is found here, so the height is 0 + 1.3.
    EXPECT_FLOAT_EQ(shot.camera[1], 1.3f);
    // atan2 of 0 and 10 is 0, which leaves a yaw of 90.
    EXPECT_FLOAT_EQ(shot.yaw, atan2f(0, 10) * 57.2957795f + 90);
    // The origin is in the square's hole, so no area holds it and a radius of 0 rules out the
    // round one.
    float hole[3] = {0, 0, 0};
    EXPECT_EQ(photo_find_area(&shot, hole, 0), -1);
    // One metre from the round area's centre and within the radius of 3, so the second area
    // matches and x is moved from 41 to 40.
    float near_circle[3] = {41, 0, 40};
    EXPECT_EQ(photo_find_area(&shot, near_circle, 3), 1);
    EXPECT_EQ(near_circle[0], 40);
}

} // namespace
