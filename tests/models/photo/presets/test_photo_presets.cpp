/*
 * Replay photo presets: the main camera bank found in a course image, the camera
 * points whose spans hold the car (behind it first, across the start
 * line, not past the search window), lying banks refused, and the preset
 * shots and orbit positions against values worked out in double.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "models/photo/presets/photo_presets.h"
#include "tools/fixture/fixture_rep4.h"
#include "tools/fixture/fixture_rnw4.h"

namespace {

// One camera point in short form: the stretch of course, in metres, that it covers, its flag bits
// and its eye position. The defaults let the tables below give only start and end where flags and
// position don't matter.
struct Span {
    float start, end;
    uint8_t flags = 0;
    float x = 0, y = 0, z = 0;
};

// Copies four bytes in the machine's own byte order, so the offset needs no alignment. The caller
// must make sure that at + 4 is within the vector.
void put_u32(std::vector<uint8_t> &b, size_t at, uint32_t v) { memcpy(b.data() + at, &v, 4); }

/* A course image whose main camera bank holds these points, and the
 * offset of its first point from the bank's start. */
struct Course {
    // Owns the bytes that block points into. Moving a Course keeps that pointer good, since a
    // moved vector hands over its buffer, but a copy's block would still point into the original's
    // file.
    std::vector<uint8_t> file;
    const uint8_t *block = nullptr;
    uint64_t bytes = 0;
    uint32_t first = 0;
};

// Builds the image through the fixture writer, then locates the bank with the function under test,
// so later searches use the same block and size as real callers. A FixtureRep4 passed as like
// brings its own header values, such as a false point count, and the spans are appended to its
// points.
Course course(const std::vector<Span> &spans, const FixtureRep4 *like = nullptr)
{
    FixtureRep4 rep4 = like ? *like : FixtureRep4();
    for (const Span &s : spans) {
        FixtureRep4Point p;
        p.eye[0] = s.x;
        p.eye[1] = s.y;
        p.eye[2] = s.z;
        p.start = s.start;
        p.end = s.end;
        p.flags = s.flags;
        rep4.points.push_back(p);
    }
    Course c;
    c.file = fixture_course_cameras(rep4.block(), {});
    // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a
    // function that returns a Course. The test runs on after a failure here, hence the null check
    // before the bank is read.
    EXPECT_EQ(photo_course_bank(c.file.data(), c.file.size(), &c.block, &c.bytes), 1);
    if (c.block)
        memcpy(&c.first, c.block + 48, 4);
    return c;
}

/* the found points as indices */
std::vector<int> find(const Course &c, float length, float position, int32_t capacity = 63)
{
    // Room for 64 offsets, so capacity must not be more than 64.
    uint32_t out[64];
    // The search yields byte offsets from the bank's start, not indices. With points 48 bytes
    // apart, an offset of first + 96 becomes index 2. The order of the results is kept, since the
    // tests check it.
    int32_t n = photo_find_bank_cameras(c.block, c.bytes, length, position, out, capacity);
    std::vector<int> found;
    for (int32_t i = 0; i < n; i++)
        found.push_back(((int)out[i] - (int)c.first) / 48);
    return found;
}

// The bank's offset is the four bytes at 176, so a course needs at least 180 bytes. An offset of 0
// is refused, and 52 bytes must follow the bank's start, enough to reach the end of the
// first-point offset at 48. In 400 bytes, 348 leaves exactly 52 and passes, while 349 leaves 51
// and fails.
TEST(PhotoBank, TheCourseFileGivesItsMainBank)
{
    struct Case {
        uint64_t size;
        uint32_t offset;
        int ok;
    } cases[] = {
        {179, 100, 0}, /* too short to hold the offset */
        {400, 0, 0},   {400, 400, 0}, {400, 349, 0}, /* 51 bytes after it */
        {400, 348, 1}, {180, 128, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes, bank at " + std::to_string(c.offset));
        std::vector<uint8_t> course(c.size, 0);
        // Only written when the file has room for it. The 179-byte case would otherwise write one
        // byte past the vector.
        if (c.size >= 180)
            put_u32(course, 176, c.offset);
        const uint8_t *block = nullptr;
        uint64_t bytes = 0;
        ASSERT_EQ(photo_course_bank(course.data(), course.size(), &block, &bytes), c.ok);
        if (c.ok) {
            EXPECT_EQ(block, course.data() + c.offset);
            // The size handed back runs to the end of the file, whatever the bank itself holds:
            // 400 - 348 and 180 - 128 both give 52.
            EXPECT_EQ(bytes, c.size - c.offset);
        }
    }
}

// A span holds its start but not its end, and a point is found only if it starts within a quarter
// lap behind the car. At 240 on the 400 m lap, point 0 spans 0 to 1000 but starts 240 m back, past
// the 100 m window, so only points 2 and 3 are found. Near the start line the car is also tried
// one lap on: 20 becomes 1020, which lies in 950 to 1050. A negative position is not wrapped: -5
// finds nothing, though 995 would be in that span.
TEST(PhotoBank, PointsWhoseSpansHoldTheCar)
{
    /* a lap of 1000 m: the search window is 250 m */
    Course lap = course({{0, 100}, {50, 200}, {150, 300}, {280, 400}, {950, 1050}});
    /* a lap of 400 m (window 100 m) whose first point spans everything */
    Course short_lap = course({{0, 1000}, {120, 130}, {200, 250}, {230, 260}});
    /* a lap of 1000 m with a gap between 400 and 600 */
    Course gap = course({{0, 100}, {50, 300}, {200, 400}, {600, 800}, {900, 1050}});
    struct Case {
        const char *what;
        const Course *b;
        float length, position;
        int32_t capacity;
        // Compared as a whole vector, so the order counts as well as the set: points from behind
        // the car come before its own, and those from the lap's end before those after the start
        // line.
        std::vector<int> want;
    } cases[] = {
        {"behind the car first, then its own point", &lap, 1000, 160, 63, {1, 2}},
        {"just after the start line: the span from the lap's end", &lap, 1000, 20, 63, {4, 0}},
        {"before every span", &lap, 1000, -5, 63, {}},
        {"on a span's end, not in it", &lap, 1000, 100, 63, {1}},
        {"capacity reached behind the car", &lap, 1000, 160, 1, {1}},
        {"past the course's end, the first lap's points", &lap, 1000, 1020, 63, {4, 0}},
        {"the walk back stops a window before", &short_lap, 400, 240, 63, {2, 3}},
        {"backwards first, then forwards", &gap, 1000, 250, 63, {1, 2}},
        {"in the gap no span holds it", &gap, 1000, 500, 63, {}},
        {"the start line wraps with a gap", &gap, 1000, 20, 63, {4, 0}},
        {"before every start", &gap, 1000, -5, 63, {}},
        {"capacity of one", &gap, 1000, 250, 1, {1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(find(*c.b, c.length, c.position, c.capacity), c.want);
    }
}

// Each case spoils one value of a search that otherwise works, and the result must be 0 points,
// without a read outside the bank. The count 0x5555556 times 48 is 2^32 + 32, which in 32 bits
// would look like 32 bytes and pass a size check. The offset 0xFFFFFFF0 plus the 96 bytes of two
// points would likewise wrap round to 80.
TEST(PhotoBank, LyingBanksAndValuesFindNothing)
{
    Course good = course({{0, 100}, {50, 200}});
    // Shows that position 60 lies in both spans of the true bank, so an empty result below comes
    // from the spoiled value and not from where the car is.
    ASSERT_EQ(find(good, 1000, 60).size(), 2u);
    struct Case {
        const char *what;
        int64_t count, offset; /* -1: the true one */
        float length, position;
        int32_t capacity;
    } cases[] = {
        {"no points", 0, -1, 1000, 60, 63},
        {"more points than bytes", 3, -1, 1000, 60, 63},
        {"a count that wraps 32 bits", 0x5555556, -1, 1000, 60, 63},
        {"points past the end", -1, 0xFFFFFFF0, 1000, 60, 63},
        {"no length", -1, -1, 0, 60, 63},
        {"NaN length", -1, -1, NAN, 60, 63},
        {"position not finite", -1, -1, 1000, INFINITY, 63},
        {"NaN position", -1, -1, 1000, NAN, 63},
        {"no room", -1, -1, 1000, 60, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FixtureRep4 lying;
        lying.point_count = c.count;
        lying.point_offset = c.offset;
        Course b = course({{0, 100}, {50, 200}}, &lying);
        uint32_t out[64];
        EXPECT_EQ(photo_find_bank_cameras(b.block, b.bytes, c.length, c.position, out, c.capacity), 0);
    }
    uint32_t out[4];
    EXPECT_EQ(photo_find_bank_cameras(good.block, 51, 1000, 60, out, 4), 0) << "shorter than the head";
    EXPECT_EQ(photo_find_bank_cameras(nullptr, 200, 1000, 60, out, 4), 0);

    float where[3];
    // Starts at a value that is neither answer, so a flag left unwritten fails the check.
    int ground = -1;
    // The first point has only bit 2 set, which is the ground flag. The second has bits 0 and 1
    // set and must read as having none.
    Course flagged = course({{0, 100, 4, 1.5f, 2.5f, -3.5f}, {10, 20, 3}});
    photo_bank_point(flagged.block, flagged.first, where, &ground);
    EXPECT_EQ(ground, 1);
    EXPECT_EQ(where[0], 1.5f);
    EXPECT_EQ(where[1], 2.5f);
    EXPECT_EQ(where[2], -3.5f);
    photo_bank_point(flagged.block, flagged.first + 48, where, &ground);
    EXPECT_EQ(ground, 0) << "bits 0 and 1 are not the ground flag";
}

// Degrees in a radian: multiply to get degrees, divide to get radians.
const double kDeg = 180.0 / 3.14159265358979323846;

// The angles are read from the race camera's basis, and the rest of the shot is filled with fixed
// starting values. The car distance never goes below 0.1, as the case with the eye on the car
// shows.
TEST(PhotoPreset, TheReplayShotTakesTheRaceCamera)
{
    const float car[3] = {3, 0, 0};
    struct Case {
        const char *what;
        // The rows are the camera's right, up and back vectors, so the back vector is elements 6
        // to 8. A back vector with y 0.5 gives a pitch of 30. In the last case y is 1.0001, just
        // outside the range of an arcsine, and must still give 90 and not NaN.
        float basis[9];
        float eye[3];
        double pitch, yaw, roll, distance;
    } cases[] = {
        {"level, looking down -z", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {3, 0, 4}, 0, 0, 0, 4},
        /* back vector (0, sin 30, cos 30): looking down at 30 degrees */
        {"looking down", {1, 0, 0, 0, 0.8660254f, -0.5f, 0, 0.5f, 0.8660254f}, {3, 0, 0}, 30, 0, 0, 0.1},
        /* back vector (-1, 0, 0): looking along +x */
        {"turned", {0, 0, 1, 0, 1, 0, -1, 0, 0}, {0, 1.5f, 0}, 0, 90, 0, sqrt(9 + 2.25)},
        {"rolled", {0, 1, 0, -1, 0, 0, 0, 0, 1}, {3, 0, 4}, 0, 0, 90, 4},
        {"a back vector past straight down", {1, 0, 0, 0, 0, -1, 0, 1.0001f, 0}, {3, 0, 4}, 90, 0, 0, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PhotoShot shot;
        // Fills the shot with a non-zero pattern, so a field that the call forgets to set can't
        // pass the checks for 0 below.
        memset(&shot, 0x55, sizeof shot);
        photo_replay_shot(&shot, c.eye, c.basis, 1.25f, car, 6200);
        EXPECT_NEAR(shot.pitch, c.pitch, 1e-3);
        EXPECT_NEAR(shot.yaw, c.yaw, 1e-3);
        EXPECT_NEAR(shot.roll, c.roll, 1e-3);
        EXPECT_NEAR(shot.car_distance, c.distance, 1e-4);
        // Each case here has a pitch of 0 or more, so -pitch - 90 is at most -90 and the limit
        // stays at -90.
        EXPECT_NEAR(shot.pitch_min, std::max(-90.0, -c.pitch - 90), 1e-3);
        EXPECT_FLOAT_EQ(shot.pitch_max, 41.6f);
        // Both limits equal the eye's height, so the replay shot has no range to move up or down
        // in.
        EXPECT_EQ(shot.height_min, c.eye[1]);
        EXPECT_EQ(shot.height_max, c.eye[1]);
        // The focal value handed in times 12: 1.25 x 12 = 15.
        EXPECT_EQ(shot.focal, 15);
        EXPECT_FLOAT_EQ(shot.max_fov, 83.2f);
        EXPECT_EQ(shot.camera[2], c.eye[2]);
        EXPECT_EQ(shot.car[0], 3);
        EXPECT_EQ(shot.aperture, 6);
        EXPECT_EQ(shot.lightness, 10);
        EXPECT_EQ(shot.exposure_index, 10);
        EXPECT_EQ(shot.wb_index, 6);
        EXPECT_EQ(shot.wb_kelvin, 6200);
        EXPECT_EQ(shot.shutter_index, 3);
        EXPECT_EQ(shot.preset_count, 1);
        EXPECT_EQ(shot.image_scale, 1);
        EXPECT_EQ(shot.can_shoot, 1);
        EXPECT_EQ(shot.active, 1);
        EXPECT_EQ(shot.replay, 1);
        EXPECT_STREQ(shot.operate_mode, "none");
        EXPECT_STREQ(shot.colour_filter, "none");
        EXPECT_EQ(shot.brightness, 0);
        EXPECT_EQ(shot.portrait, 0);
        EXPECT_EQ(shot.min_fov, 0);
        EXPECT_EQ(shot.preset_index, 0);
        EXPECT_EQ(shot.area, -1);
    }
}

// The field is twice atan(8 / distance), held between 2 and 83.2 degrees. At 16 m that is 2 x
// atan(0.5), about 53.13. A NaN distance must end at the lower bound and not pass through. The
// second value is the widest field at any of these distances.
TEST(PhotoPreset, FieldOfViewFramesTheCar)
{
    struct Case {
        float distance;
        double want;
    } cases[] = {
        {16, 2 * atan(0.5) * kDeg}, /* 53.13 */
        {10, 2 * atan(0.8) * kDeg},
        {1, 83.2},    /* 165 degrees, the widest */
        {1000, 2},    /* 0.92 degrees, the tightest */
        {NAN, 2},
    };
    for (const Case &c : cases) {
        float fov[2];
        photo_preset_fov(c.distance, fov);
        EXPECT_NEAR(fov[0], c.want, 1e-4) << c.distance;
        EXPECT_FLOAT_EQ(fov[1], 83.2f);
    }
}

// A preset is a copy of the shot with its camera moved to the point, turned to the car and its
// settings put back to their starting values. Aperture, roll, portrait and brightness therefore
// start out different from what is expected, while replay and the colour filter must carry over.
TEST(PhotoPreset, PresetsAimAtTheCar)
{
    PhotoShot shot = {};
    shot.car[0] = 1;
    shot.car[1] = 0.5f;
    shot.car[2] = -2;
    shot.preset_count = 1;
    shot.aperture = 11;
    shot.roll = 90;
    shot.portrait = 1;
    shot.brightness = 3;
    shot.replay = 1;
    strcpy(shot.colour_filter, "none");
    static PhotoShot presets[PHOTO_PRESET_MAX];
    presets[0] = shot;

    struct Case {
        const char *what;
        float point[3];
    } cases[] = {
        {"behind the car", {1, 0.5f, 8}},
        {"to its side and above", {-4, 3.5f, -2}},
        {"right above it", {1, 5.5f, -2}},
        {"at the car", {1, 0.5f, -2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Read before the call, which writes the new preset at this index and then raises the
        // shot's count.
        int32_t count = shot.preset_count;
        ASSERT_EQ(photo_add_preset(presets, &shot, c.point, -1.5f, 7.25f, 6500), 1);
        EXPECT_EQ(shot.preset_count, count + 1);
        const PhotoShot &p = presets[count];

        // The expected values, worked out apart from the code under test. From (-4, 3.5, -2) the
        // car is 5 along x and 3 below, so d is 5.83 and the field is cut to 83.2. The plain aim
        // of 30.96 degrees down is then eased by sin(30.96) x 83.2 x 0.5 x 0.45, about 9.63, to a
        // pitch of 21.33.
        double dx = 1.0 - c.point[0], dy = 0.5 - c.point[1], dz = -2.0 - c.point[2];
        double d = std::max(0.1, sqrt(dx * dx + dy * dy + dz * dz));
        double fov0 = std::min(83.2, std::max(2.0, 2 * atan(8 / d) * kDeg));
        double p0 = -atan2(dy, sqrt(dx * dx + dz * dz)) * kDeg;
        double pitch = p0 - sin(p0 / kDeg) * fov0 * 0.5 * 0.45;
        double pitch_min = -pitch - 90 >= 83.2 ? -41.6 : std::max(-90.0, -pitch - 90);
        EXPECT_NEAR(p.car_distance, d, 1e-4);
        EXPECT_NEAR(p.focus_distance, d, 1e-4);
        // For a point with the car's own x and z, dx is +0 and -dz is -0, for which atan2 gives
        // 180 degrees and not 0.
        EXPECT_NEAR(p.yaw, atan2(dx, -dz) * kDeg, 1e-3);
        EXPECT_NEAR(p.pitch, pitch, 1e-3);
        EXPECT_NEAR(p.pitch_min, pitch_min, 1e-3);
        EXPECT_FLOAT_EQ(p.pitch_max, 41.6f);
        EXPECT_NEAR(p.focal, 12 / tan(41.6 / kDeg), 1e-4); /* the widest angle, 13.53 */
        EXPECT_EQ(p.min_fov, 0);
        EXPECT_FLOAT_EQ(p.max_fov, 83.2f);
        EXPECT_EQ(p.camera[0], c.point[0]);
        EXPECT_EQ(p.camera[1], c.point[1]);
        EXPECT_EQ(p.camera[2], c.point[2]);
        EXPECT_EQ(p.height_min, -1.5f);
        EXPECT_EQ(p.height_max, 7.25f);
        EXPECT_EQ(p.aperture, 6);
        EXPECT_EQ(p.shutter_index, 3);
        EXPECT_EQ(p.wb_index, 6);
        EXPECT_EQ(p.exposure_index, 10);
        EXPECT_EQ(p.wb_kelvin, 6500);
        EXPECT_EQ(p.roll, 0);
        EXPECT_EQ(p.portrait, 0);
        EXPECT_EQ(p.brightness, 0);
        EXPECT_EQ(p.preset_index, count);
        EXPECT_EQ(p.replay, 1) << "the rest comes from the shot";
        EXPECT_STREQ(p.colour_filter, "none");
    }
    /* right above the car it looks straight down, eased by the frame */
    EXPECT_NEAR(presets[3].pitch, 90 - 83.2 * 0.5 * 0.45, 1e-3);
    // The pitch is 71.28 here, so -pitch - 90 would be -161.28 and is held at -90.
    EXPECT_FLOAT_EQ(presets[3].pitch_min, -90);

    shot.preset_count = PHOTO_PRESET_MAX;
    // Kept to show that a refused preset leaves the last slot as it was.
    PhotoShot before = presets[PHOTO_PRESET_MAX - 1];
    float point[3] = {0, 0, 0};
    EXPECT_EQ(photo_add_preset(presets, &shot, point, 0, 0, 0), 0) << "all 64 used";
    EXPECT_EQ(shot.preset_count, PHOTO_PRESET_MAX);
    EXPECT_EQ(memcmp(&before, &presets[PHOTO_PRESET_MAX - 1], sizeof before), 0);
    // A negative count used as an index would write in front of the array.
    shot.preset_count = -1;
    EXPECT_EQ(photo_add_preset(presets, &shot, point, 0, 0, 0), 0) << "a count that lies";
}

// The angle is (i + 0.7 x u1) x 360 / k + base and the radius is the reach + 0.2 + 8 x u2. With i
// 2, k 4, u1 0.5, u2 0.25 and base 30 that gives 241.5 degrees and 4 + 0.2 + 2 = 6.2 m. The point
// is also raised 0.8 along the car's up axis.
TEST(PhotoPreset, OrbitAroundTheCarInItsFrame)
{
    const float car[3] = {1, 2, 3};
    const float extents[4] = {3, 4, 0, 1.5f}; /* reach 4 */
    const float level[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const float turned[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0}; /* a quarter turn about y */
    struct Case {
        const float *basis;
        int32_t i, k;
        float base, u1, u2;
        double angle, radius; /* degrees, metres */
    } cases[] = {
        {level, 0, 4, 0, 0, 0, 0, 4.2},     {level, 1, 4, 0, 0, 0, 90, 4.2},
        {level, 2, 4, 30, 0.5f, 0.25f, 241.5, 6.2}, /* (0.35 + 2) x 90 + 30 */
        {turned, 1, 4, 0, 0, 1, 90, 12.2},
    };
    for (const Case &c : cases) {
        float out[3];
        photo_orbit_point(car, c.basis, extents, c.i, c.k, c.base, c.u1, c.u2, out);
        double s = sin(c.angle / kDeg) * c.radius, k = cos(c.angle / kDeg) * c.radius;
        for (int r = 0; r < 3; r++) {
            // Here the car's axes are the columns of the basis, unlike the rows of the race
            // camera's basis above. For the turned car with s 12.2 and k 0, the result is (1, 2.8,
            // -9.2): the car's side points along -z.
            double want = s * c.basis[3 * r] + car[r] + 0.8 * c.basis[3 * r + 1] + k * c.basis[3 * r + 2];
            EXPECT_NEAR(out[r], want, 1e-4) << "row " << r << " angle " << c.angle;
        }
    }
}

/* A course of 1000 m with ground at height 2 over the square given, and
 * a main camera bank when points are given. */
struct PresetCourse {
    // Stays beside the view opened from it, so the bytes live as long as the view does.
    std::vector<uint8_t> file;
    RunwayView view = {};
    PresetCourse(float x0, float z0, float x1, float z1, const std::vector<FixtureRep4Point> &points = {})
    {
        FixtureRnw4 surface;
        surface.header_value = 1000;
        fixture_rnw4_add_square(surface, x0, z0, x1, z1, 2);
        file = fixture_course({}, {}, surface);
        if (!points.empty()) {
            FixtureRep4 rep4;
            rep4.points = points;
            // 176 is where photo_course_bank looks for the bank's offset. The block goes in before
            // the view is opened, so the view gets the finished bytes and their final size.
            fixture_course_add_camera_block(file, 176, rep4.block());
        }
        EXPECT_EQ(asset_open_runway(&view, file.data(), file.size()), 1);
    }
};

// The seed is the low 32 bits, 0x42. The high half is not zero, so a seed that mixed it in would
// show.
uint64_t fixed_clock() { return 0x1234567800000042ull; }

class PhotoPresetList : public ::testing::Test {
  protected:
    // Shared by all tests of the fixture because it is static, so SetUp has to clear it.
    static inline PhotoShot presets[PHOTO_PRESET_MAX];
    PhotoShot shot = {};
    PhotoPresetRace race = {};
    uint32_t rng = 0;

    void SetUp() override
    {
        memset(presets, 0, sizeof presets);
        shot.car[0] = 10;
        shot.car[1] = 2;
        shot.car[2] = 20;
        shot.replay = 1;
        // A stale count, to show that building the list starts it afresh.
        shot.preset_count = 7; /* whatever it held */
        race.bounds_set = 1;
        race.car_extents[0] = 2;
        race.car_extents[1] = 2.5f;
        race.car_extents[3] = 1.3f;
        race.course_position = 300;
        race.pose_set = 1;
        memcpy(race.car, shot.car, sizeof race.car);
        const float level[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        memcpy(race.basis, level, sizeof level);
    }
    // Builds the list and checks what holds for every result: each preset carries its own index
    // and the final count, including those added while the count was still lower.
    void build(const RunwayView *course)
    {
        race.course = course;
        photo_build_presets(presets, &shot, &race, 5600, &rng, fixed_clock);
        for (int32_t i = 0; i < shot.preset_count; i++) {
            EXPECT_EQ(presets[i].preset_count, shot.preset_count) << i;
            EXPECT_EQ(presets[i].preset_index, i) << i;
        }
    }
    /* angle of a preset's camera around the car, degrees 0..360 as the
     * orbit counts them (sin along x, cos along z) */
    double orbit_angle(const PhotoShot &p) const
    {
        // The x and z offsets can be used directly only because the car's basis is level. A camera
        // straight along -x gives -90, returned as 270.
        double a = atan2(p.camera[0] - race.car[0], p.camera[2] - race.car[2]) * kDeg;
        return a < 0 ? a + 360 : a;
    }
    double orbit_radius(const PhotoShot &p) const
    {
        return hypot(p.camera[0] - race.car[0], p.camera[2] - race.car[2]);
    }
};

// First a course without bounds, then bounds without a course. Both leave just the shot itself in
// slot 0, and the generator still holds the bare seed, so nothing was drawn.
TEST_F(PhotoPresetList, WithoutBoundsOrCourseOnlyTheShot)
{
    PresetCourse ground(-500, -500, 500, 500);
    for (int what = 0; what < 2; what++) {
        race.bounds_set = what == 0 ? 0 : 1;
        build(what == 0 ? &ground.view : nullptr);
        EXPECT_EQ(shot.preset_count, 1);
        EXPECT_EQ(presets[0].replay, 1);
        EXPECT_EQ(presets[0].car[2], 20);
        EXPECT_EQ(rng, (uint32_t)fixed_clock()) << "seeded even so";
    }
}

TEST_F(PhotoPresetList, AnOrbitAroundTheCarFillsTheList)
{
    PresetCourse ground(-500, -500, 500, 500);
    build(&ground.view);
    ASSERT_EQ(shot.preset_count, 64) << "no bank: 63 around the car";
    /* the same draws as the generator gives from the same seed */
    uint32_t s = (uint32_t)fixed_clock();
    // One draw turns the whole orbit, then each candidate takes two, angle before radius. The loop
    // must draw in the same order, or every later value would differ.
    double base = photo_preset_random(&s) * 360.0;
    for (int32_t i = 1; i < 64; i++) {
        SCOPED_TRACE(i);
        const PhotoShot &p = presets[i];
        double u1 = photo_preset_random(&s), u2 = photo_preset_random(&s);
        // Each candidate has a slot of 360 / 63, about 5.71 degrees, and strays over at most 0.7
        // of it, so neighbours can't change places.
        double want = fmod((u1 * 0.7 + (i - 1)) * 360.0 / 63 + base, 360.0);
        double got = orbit_angle(p);
        // Compares angles across the 0/360 seam: for 1 and 359, -358 + 540 - 180 gives 2 and not
        // -358.
        EXPECT_NEAR(fmod(got - want + 540.0, 360.0) - 180.0, 0, 1e-2);
        EXPECT_NEAR(orbit_radius(p), u2 * 8 + sqrt(2.5 * 2.5) + 0.2, 1e-3);
        EXPECT_FLOAT_EQ(p.camera[1], 2.8f) << "0.8 above the car, within 0.4 and 3 over the ground";
        EXPECT_FLOAT_EQ(p.height_min, 2.4f);
        EXPECT_FLOAT_EQ(p.height_max, 5);
        EXPECT_EQ(p.wb_kelvin, 5600);
        EXPECT_EQ(p.car[0], 10) << "aimed at the shot's car";
    }
    PhotoShot again[PHOTO_PRESET_MAX];
    memcpy(again, presets, sizeof again);
    // The first build moved the generator on, so equal lists show that each build seeds it again
    // from the clock.
    build(&ground.view);
    EXPECT_EQ(memcmp(again, presets, sizeof again), 0) << "the same seed, the same presets";
}

TEST_F(PhotoPresetList, CandidatesWithoutGroundOrRefusedAreLeftOut)
{
    /* ground only where x is below the car's */
    PresetCourse half(-500, -500, 10, 500);
    build(&half.view);
    EXPECT_GT(shot.preset_count, 16);
    EXPECT_LT(shot.preset_count, 48);
    for (int32_t i = 1; i < shot.preset_count; i++)
        EXPECT_LE(presets[i].camera[0], 10) << i;

    /* the race stops every sweep halfway and has no surface beyond z 20 */
    PresetCourse ground(-500, -500, 500, 500);
    race.user = this;
    // A negative result means no surface. The car stands at z 20 exactly, which is not beyond the
    // limit, so it still gets attribute 3.
    race.surface_fn = [](void *, const float p[3]) { return p[2] > 20.0f ? -1 : 3; };
    race.sweep_fn = [](void *, float radius, const float from[3], const float to[3], float out[3],
                       int32_t *attribute) {
        EXPECT_FLOAT_EQ(radius, 0.15f);
        EXPECT_EQ(*attribute, 3) << "the attribute under the car";
        // Ends the sweep at the midpoint, so each camera lands at half its orbit radius, at most
        // (8 + 2.5 + 0.2) x 0.5 = 5.35 m from the car.
        for (int i = 0; i < 3; i++)
            out[i] = from[i] + (to[i] - from[i]) * 0.5f;
    };
    build(&ground.view);
    EXPECT_GT(shot.preset_count, 16);
    EXPECT_LT(shot.preset_count, 48);
    for (int32_t i = 1; i < shot.preset_count; i++) {
        EXPECT_LE(presets[i].camera[2], 20) << i;
        EXPECT_LE(orbit_radius(presets[i]), (8 + 2.5 + 0.2) * 0.5 + 1e-3) << i;
    }
}

// With the car at 300, point 0 ends at 250 and is left out, while points 1 and 2 hold it and take
// slots 1 and 2. The orbit adds 61 more to reach 64.
TEST_F(PhotoPresetList, TheCoursesCameraPointsComeFirst)
{
    std::vector<FixtureRep4Point> points(3);
    points[0] = {{-100, 9, 0}, 0, 250, 4};    /* does not reach the car */
    points[1] = {{40, 1, 60}, 100, 400, 4};   /* height follows the ground */
    points[2] = {{-40, 7.5f, 5}, 290, 800, 0}; /* fixed height */
    PresetCourse ground(-500, -500, 500, 500, points);
    build(&ground.view);
    ASSERT_EQ(shot.preset_count, 64);
    EXPECT_EQ(presets[1].camera[0], 40);
    // The camera keeps the bank's own height of 1. The ground flag only sets the height limits, 2
    // + 0.4 and 2 + 3, and without it both limits are the point's own height.
    EXPECT_EQ(presets[1].camera[1], 1);
    EXPECT_FLOAT_EQ(presets[1].height_min, 2.4f);
    EXPECT_FLOAT_EQ(presets[1].height_max, 5);
    EXPECT_EQ(presets[2].camera[0], -40);
    EXPECT_EQ(presets[2].height_min, 7.5f);
    EXPECT_EQ(presets[2].height_max, 7.5f);
    for (int32_t i = 3; i < 64; i++)
        EXPECT_NEAR(orbit_radius(presets[i]), 6.7, 4.01) << "the orbit fills the rest, " << i;
}

} // namespace
