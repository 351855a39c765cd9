/*
 * The REP4 readers' checks, the pre-grid bank and the TV camera bank on
 * fixture course images.
 */
#include "tests/present/cameras/cameras_support.h"

#include <cstdlib>
#include <memory>

namespace {

// Banks are released with plain free(), so no destructor runs for what they hold. unique_ptr skips
// the deleter for a null pointer, so a refused open simply leaves an empty Bank to compare with
// nullptr.
struct FreeBank {
    void operator()(void *p) const { free(p); }
};
template <typename T> using Bank = std::unique_ptr<T, FreeBank>;

/* A timed pre-grid record of `seconds` with a constant eye and target. */
FixtureRep4Record timed_record(float seconds, FixtureRep4Curve fov)
{
    // Flag 0x0010 with the low bits clear is what the grid reader accepts: the cases below with
    // flags 0x0000 and 0x0011 are both refused by it. Curves not assigned here, such as REP4_ROLL,
    // stay absent until a case adds them.
    FixtureRep4Record r;
    r.flags = 0x0010;
    r.end = seconds;
    r.curves[REP4_EYE_X] = fixture_rep4_constant(10);
    r.curves[REP4_EYE_Y] = fixture_rep4_constant(2);
    r.curves[REP4_EYE_Z] = fixture_rep4_constant(0);
    r.curves[REP4_TARGET_X] = fixture_rep4_constant(0);
    r.curves[REP4_TARGET_Y] = fixture_rep4_constant(0);
    r.curves[REP4_TARGET_Z] = fixture_rep4_constant(0);
    r.curves[REP4_FOV] = fov;
    return r;
}

/* A spatial TV record over [start, end) looking from the origin at
 * (0, 0, 20), or at the car with `flags` 0x4. */
FixtureRep4Record spatial_record(float start, float end, uint16_t flags, float fov)
{
    FixtureRep4Record r;
    r.flags = flags;
    r.start = start;
    r.end = end;
    // The minimum of 0.5 lies below the smallest angle expected from these records, 0.75 in the
    // zoom test.
    r.fov_min = 0.5f;
    r.curves[REP4_EYE_X] = fixture_rep4_constant(0);
    r.curves[REP4_EYE_Y] = fixture_rep4_constant(0);
    r.curves[REP4_EYE_Z] = fixture_rep4_constant(0);
    r.curves[REP4_TARGET_X] = fixture_rep4_constant(0);
    r.curves[REP4_TARGET_Y] = fixture_rep4_constant(0);
    r.curves[REP4_TARGET_Z] = fixture_rep4_constant(20);
    r.curves[REP4_FOV] = fixture_rep4_constant(fov);
    return r;
}

// The TV bank and the cue director reach their block through the offset at byte 176 of the course;
// a second offset sits at byte 192. The two blocks may differ, which matters when a record suits
// one reader and is refused by another.
std::vector<uint8_t> course_with(const FixtureRep4 &main, const FixtureRep4 &pregrid)
{
    return fixture_course_cameras(main.block(), pregrid.block());
}

// Puts the same block in both places, so that one edit is met by all three readers.
std::vector<uint8_t> course_with(const FixtureRep4 &both) { return course_with(both, both); }

// Results are ints of 0 or 1 so that a case can be written as {0, 1, 1} and several results can be
// summed and compared with 0.
struct Opened {
    int grid, tv, cue;
};

// Only whether each open succeeded leaves this function: the three banks are freed on return. The
// course bytes belong to the caller and outlive them.
Opened open_all(const std::vector<uint8_t> &course)
{
    Bank<GridCameraBank> grid(cam_grid_open(course.data(), course.size()));
    Bank<DiveCameraBank> tv(cam_dive_open(course.data(), course.size()));
    Bank<DiveCueDirector> cue(cam_cue_open(course.data(), course.size()));
    return {grid != nullptr, tv != nullptr, cue != nullptr};
}

// A block that all three readers accept, as the "valid" case checks. Its one record and one point
// give the edits a records[0] to alter, so each refusal can be put down to the edit alone.
FixtureRep4 good_block()
{
    FixtureRep4 b;
    b.records.push_back(timed_record(2, fixture_rep4_constant(40)));
    FixtureRep4Point p;
    p.start = 0;
    p.end = 500;
    b.points.push_back(p);
    return b;
}

} // namespace

// The readers differ in strictness. The grid bank refuses a record for its keys, flags, duration
// or FOV range, while the TV bank lets those pass but needs a usable lap length and at least two
// keys in a curve. The cue director ignores records altogether and depends on the lap length and
// the point table.
TEST(Rep4Readers, ChecksOfEachReader)
{
    struct Case {
        const char *what;
        // A plain function pointer is enough because the lambdas capture nothing. The edit works
        // on the fixture before it is turned into bytes.
        void (*edit)(FixtureRep4 &);
        Opened want;
    } cases[] = {
        {"valid", [](FixtureRep4 &) {}, {1, 1, 1}},
        {"no fov curve", [](FixtureRep4 &b) { b.records[0].curves.erase(REP4_FOV); }, {0, 1, 1}},
        {"first key at 0.001",
         [](FixtureRep4 &b) { b.records[0].curves[REP4_ROLL] = {{0.001f, 0}, {1, 0}}; }, {0, 1, 1}},
        {"keys not rising", [](FixtureRep4 &b) { b.records[0].curves[REP4_ROLL] = {{0, 0}, {0, 1}}; }, {0, 1, 1}},
        {"NaN key", [](FixtureRep4 &b) { b.records[0].curves[REP4_ROLL] = {{0, NAN}, {1, 0}}; }, {0, 1, 1}},
        {"one key", [](FixtureRep4 &b) { b.records[0].curves[REP4_ROLL] = {{0, 0}}; }, {0, 0, 1}},
        {"spatial record", [](FixtureRep4 &b) { b.records[0].flags = 0x0000; }, {0, 1, 1}},
        {"low flag bits", [](FixtureRep4 &b) { b.records[0].flags = 0x0011; }, {0, 1, 1}},
        {"zero duration", [](FixtureRep4 &b) { b.records[0].end = 0; }, {0, 1, 1}},
        {"infinite duration", [](FixtureRep4 &b) { b.records[0].end = INFINITY; }, {0, 1, 1}},
        {"fov range upside down", [](FixtureRep4 &b) { b.records[0].fov_min = 50, b.records[0].fov_max = 40; },
         {0, 1, 1}},
        {"lap length 0", [](FixtureRep4 &b) { b.lap_length = 0; }, {1, 0, 0}},
        {"lap length NaN", [](FixtureRep4 &b) { b.lap_length = NAN; }, {1, 0, 0}},
        {"lying record count", [](FixtureRep4 &b) { b.record_count = 0xFFFFFFFF; }, {0, 0, 1}},
        {"no records", [](FixtureRep4 &b) { b.record_count = 0; }, {0, 0, 1}},
        {"records beyond the block", [](FixtureRep4 &b) { b.record_offset = 0x7FFFFFFF; }, {0, 0, 1}},
        {"lying point count", [](FixtureRep4 &b) { b.point_count = 0xFFFFFFFF; }, {1, 1, 0}},
        {"points beyond the block", [](FixtureRep4 &b) { b.point_offset = 0xFFFFFFF0; }, {1, 1, 0}},
        {"curve beyond the block", [](FixtureRep4 &b) { b.records[0].raw_curves[88] = 0xFFFFFFFF; }, {0, 0, 1}},
    };
    for (const Case &c : cases) {
        // Each case starts from a fresh block, so edits do not add up from row to row.
        FixtureRep4 b = good_block();
        c.edit(b);
        Opened got = open_all(course_with(b));
        EXPECT_EQ(got.grid, c.want.grid) << c.what;
        EXPECT_EQ(got.tv, c.want.tv) << c.what;
        EXPECT_EQ(got.cue, c.want.cue) << c.what;
    }
}

// The count is patched in the finished bytes, after the fixture has written the true one. A count
// of 1 belongs here too, since a curve with a single key is refused by both camera banks. The cue
// director still opens because it does not depend on curves.
TEST(Rep4Readers, LyingCurveSizes)
{
    /* A curve whose key count runs past the block, up to n near 2^32. */
    for (uint32_t n : {1u, 1000u, 0x20000000u, 0xFFFFFFFFu}) {
        FixtureRep4 b = good_block();
        std::vector<uint8_t> block = b.block();
        // Bytes 140 to 143 of the block hold the offset of the FOV curve, low byte first. The top
        // byte is cast before its shift because shifting it as an int could reach the sign bit.
        uint32_t fov_curve = block[64 + 76] | block[64 + 77] << 8 | block[64 + 78] << 16 | (uint32_t)block[64 + 79] << 24;
        std::vector<uint8_t> course = fixture_course_cameras(block, block);
        // The course carries the block twice, so the count is patched in both copies; otherwise
        // one of the two camera banks would still read a good curve.
        for (uint32_t block_at : {176u, 192u}) {
            // Only the two low bytes of the block offset are read, so this holds while the blocks
            // start below 65536 in the course. Adding the curve offset gives the place of its key
            // count.
            uint32_t at = course[block_at] + (course[block_at + 1] << 8) + fov_curve;
            // Writes n low byte first: 0x20000000 becomes 00 00 00 20.
            course[at] = n & 0xFF, course[at + 1] = n >> 8 & 0xFF, course[at + 2] = n >> 16 & 0xFF,
            course[at + 3] = n >> 24;
        }
        Opened got = open_all(course);
        EXPECT_EQ(got.grid, 0) << n;
        EXPECT_EQ(got.tv, 0) << n;
        EXPECT_EQ(got.cue, 1) << n;
    }
}

TEST(Rep4Readers, HeaderAndFileSizes)
{
    std::vector<uint8_t> good = course_with(good_block());
    EXPECT_EQ(open_all(good).grid, 1);
    /* the course file sizes each reader needs */
    std::vector<uint8_t> small(good.begin(), good.begin() + 179);
    Opened got = open_all(small);
    EXPECT_EQ(got.grid + got.tv + got.cue, 0);
    /* a wrong magic, an offset of 0 and one beyond the file */
    std::vector<uint8_t> bad = good;
    // Byte 256 is the first letter of the block's magic. Here and in the two offset cases below
    // only the TV bank and the cue director are held to a refusal.
    bad[256] = 'X';
    got = open_all(bad);
    EXPECT_EQ(got.tv + got.cue, 0);
    bad = good;
    std::memset(&bad[176], 0, 4);
    got = open_all(bad);
    EXPECT_EQ(got.tv + got.cue, 0);
    bad = good;
    std::memset(&bad[176], 0xFF, 4);
    got = open_all(bad);
    EXPECT_EQ(got.tv + got.cue, 0);
    EXPECT_EQ(cam_grid_open(nullptr, 1000), nullptr);

    /* Bytes from the block start to the file end: the director needs 52,
     * the others 40. A 51-byte block whose point table lies over its
     * header is refused, the same at 52 bytes accepted. */
    for (int bytes : {45, 51, 52}) {
        FixtureBuffer b;
        b.str("REP4");
        b.zeros((size_t)bytes - 4);
        b.put_f32le(20, 100.0f);
        b.put_u32le(32, 1);
        b.put_u32le(44, 1);
        b.put_u32le(48, 0);
        std::vector<uint8_t> course = fixture_course_cameras(b.bytes, b.bytes);
        size_t at = course[176] | course[177] << 8;
        // Ends the file exactly `bytes` after the block start, so the size left for the block is
        // the only thing that changes between accepted and refused.
        std::vector<uint8_t> cut(course.begin(), course.begin() + (long)(at + bytes));
        // Clears the second block's offset, since that block lay beyond the cut. The director must
        // open without it.
        std::memset(&cut[192], 0, 4);
        Bank<DiveCueDirector> cue(cam_cue_open(cut.data(), cut.size()));
        EXPECT_EQ(cue != nullptr, bytes >= 52) << bytes;
    }
}

// Steps run at 60 per second, so the 2 s record lasts 120 frames. Curve times are fractions of the
// record: frame 1 is at 1/120, where the FOV is 30 + 20/120, about 30.167.
TEST(GridBank, PlaysRecordsInALoop)
{
    FixtureRep4 b;
    b.records.push_back(timed_record(2, {{0, 30}, {1, 50}}));
    std::vector<uint8_t> course = course_with(b);
    Bank<GridCameraBank> bank(cam_grid_open(course.data(), course.size()));
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->restart, 1);
    CameraShot shot, raw;
    int ended;
    /* The first step is frame 1 unfiltered (the filters start there). */
    ASSERT_EQ(cam_grid_step(bank.get(), &shot), 1);
    // Evaluates record 0 at frame 1 directly, without the bank's filters, as the reference for the
    // stepped shots.
    cam_grid_eval_record(bank.get(), 0, 1, &raw, &ended);
    EXPECT_EQ(shot.fov, raw.fov);
    EXPECT_EQ(shot.cut, 1);
    EXPECT_EQ(shot.index, 0);
    EXPECT_NEAR(shot.fov, 30.0f + 20.0f / 120.0f, 1e-4f);
    for (int frame = 2; frame <= 120; frame++) {
        cam_grid_step(bank.get(), &shot);
        // In grid shots `cut` counts the frames since the shot began. TV shots use it differently:
        // 1 on the first evaluation and 0 on the next.
        ASSERT_EQ(shot.cut, frame);
    }
    /* The step after frame 120 is frame 1 again, with fresh filters. */
    cam_grid_step(bank.get(), &shot);
    EXPECT_EQ(shot.cut, 1);
    // Exact equality holds only if the filters restarted. Carried over from the end of the loop,
    // they would still be near 50 and could not reach 30.167 in one step.
    EXPECT_EQ(shot.fov, raw.fov);
    cam_grid_restart(bank.get());
    // Restart goes to frame 0, not 1, because the step advances before it evaluates.
    EXPECT_EQ(bank->frame, 0);
    EXPECT_EQ(bank->restart, 1);
    cam_grid_restart(nullptr);
    EXPECT_EQ(cam_grid_step(nullptr, &shot), 0);
    // The bank has a single record, so index 1 is out of range and gives 0.
    EXPECT_EQ(cam_grid_eval_record(bank.get(), 1, 1, &shot, &ended), 0);
}

TEST(GridBank, FovJumpFollowsAt150DegreesPerSecond)
{
    FixtureRep4 b;
    // Over 2 s the jump lies between 0.5 x 120 = frame 60 and 0.5083 x 120, just before frame 61.
    // The curve thus reads 40 at frame 60 and 80 one frame later.
    b.records.push_back(timed_record(2, {{0, 40}, {0.5f, 40}, {0.5083f, 80}, {1, 80}}));
    b.records.push_back(timed_record(1, fixture_rep4_constant(20)));
    std::vector<uint8_t> course = course_with(b);
    Bank<GridCameraBank> bank(cam_grid_open(course.data(), course.size()));
    ASSERT_NE(bank, nullptr);
    CameraShot shot;
    for (int frame = 1; frame <= 60; frame++)
        cam_grid_step(bank.get(), &shot);
    EXPECT_FLOAT_EQ(shot.fov, 40.0f);
    for (int k = 1; k <= 5; k++) {
        cam_grid_step(bank.get(), &shot);
        // 150 degrees per second at 60 steps is 2.5 per step, so frames 61 to 65 show 42.5, 45,
        // 47.5, 50 and 52.5 although the curve is already at 80.
        EXPECT_NEAR(shot.fov, 40.0f + 2.5f * (float)k, 1e-3f) << k;
    }
    float fx;
    cam_lens_from_fov(shot.fov, &fx, nullptr);
    // The focal length must come from the filtered FOV, not from the curve's value, or lens and
    // angle would disagree during the jump. The vertical output of the lens call may be null.
    EXPECT_FLOAT_EQ(shot.focal_x, fx);
    /* record 1 follows record 0 */
    for (int frame = 66; frame <= 121; frame++)
        cam_grid_step(bank.get(), &shot);
    EXPECT_EQ(shot.index, 1);
    EXPECT_EQ(shot.cut, 1);
    EXPECT_EQ(shot.fov, 20.0f);
}

TEST(TvBank, UnwrapsLapsOverTheRecordedOnes)
{
    FixtureRep4 b;
    b.lap_length = 1000;
    b.timeline_end = 4000;
    b.records.push_back(spatial_record(0, 4000, 0, 40));
    std::vector<uint8_t> course = course_with(b);
    Bank<DiveCameraBank> bank(cam_dive_open(course.data(), course.size()));
    ASSERT_NE(bank, nullptr);
    struct {
        int32_t lap;
        float out;
    } cases[] = {{0, 250}, {-3, 250}, {1, 1250}, {2, 2250}, {3, 3250}, {4, 1250}, {5, 2250}, {400000002, 3250}};
    for (const auto &c : cases)
        EXPECT_FLOAT_EQ(cam_dive_unwrap_distance(bank.get(), 250, c.lap), c.out) << c.lap;
    // Without a bank the distance comes back unchanged.
    EXPECT_EQ(cam_dive_unwrap_distance(nullptr, 7, 3), 7.0f);

    /* A tiny lap length or a huge or NaN timeline end: the lap count
     * saturates (NaN counts 0), nothing undefined. */
    struct {
        float lap_length, end;
    } odd[] = {{1e-30f, 4000}, {1, 1e30f}, {1, NAN}, {1000, -INFINITY}};
    for (const auto &o : odd) {
        FixtureRep4 w = b;
        w.lap_length = o.lap_length;
        w.timeline_end = o.end;
        std::vector<uint8_t> c2 = course_with(w);
        Bank<DiveCameraBank> odd_bank(cam_dive_open(c2.data(), c2.size()));
        ASSERT_NE(odd_bank, nullptr);
        float x = cam_dive_unwrap_distance(odd_bank.get(), 10, 7);
        EXPECT_FALSE(std::isnan(x)) << o.lap_length << " " << o.end;
        // The unwrapped distance may be enormous, so it is also fed to the evaluation. Whether a
        // record is found does not matter here, and the result is not compared.
        float car[4] = {0, 0, 0, x};
        CameraShot shot;
        cam_dive_eval(odd_bank.get(), car, &shot);
    }
}

TEST(TvBank, FindsTheCoveringRecord)
{
    FixtureRep4 b;
    b.lap_length = 1000;
    b.timeline_end = 2000;
    b.records.push_back(spatial_record(0, 100, 0, 40));
    b.records.push_back(spatial_record(200, 300, 0, 40));
    std::vector<uint8_t> course = course_with(b);
    Bank<DiveCameraBank> bank(cam_dive_open(course.data(), course.size()));
    ASSERT_NE(bank, nullptr);
    struct {
        float x;
        int result, index;
    } cases[] = {{99.9f, 1, 0}, {100, 0, -1}, {150, 0, -1}, {200, 1, 1}, {-1, 0, -1}, {1250, 1, 1}, {NAN, 0, -1}};
    for (const auto &c : cases) {
        // Drops the shot of the previous case, so each distance is looked up afresh.
        cam_dive_reset(bank.get());
        float car[4] = {0, 0, 10, c.x};
        CameraShot shot;
        // The odd starting value shows that a hit writes the index. On a miss the index is not
        // compared, so the -1 in those rows is only a filler.
        shot.index = -7;
        EXPECT_EQ(cam_dive_eval(bank.get(), car, &shot), c.result) << c.x;
        if (c.result) {
            EXPECT_EQ(shot.index, c.index) << c.x;
        }
    }
    float car[4] = {0, 0, 0, 50};
    CameraShot shot;
    EXPECT_EQ(cam_dive_eval(nullptr, car, &shot), 0);
    EXPECT_EQ(cam_dive_eval(bank.get(), nullptr, &shot), 0);
}

// From the origin to (0, 0, 20) the heading is 180 and the pitch 0 before the aim offsets, so a
// FOV of 40 gives 160 and 20. With flag 0x0100 the FOV curve is a width: 2 x atan(10 / 2 / 20) =
// 28.0725 degrees. The car's position does not enter, since flag 0x4 is clear.
TEST(TvBank, FixedCameraAnglesAndWidthLens)
{
    struct {
        uint16_t flags;
        float fov, want_fov, want_heading, want_pitch;
    } cases[] = {
        /* absent aim curves count 1: heading - 1 x fov / 2, pitch + 1 x fov / 2 */
        {0x0000, 40, 40, 160, 20},
        /* width 10 at distance 20 */
        {0x0100, 10, 28.0725f, 180 - 28.0725f / 2, 28.0725f / 2},
    };
    for (const auto &c : cases) {
        FixtureRep4 b;
        b.records.push_back(spatial_record(0, 1000, c.flags, c.fov));
        std::vector<uint8_t> course = course_with(b);
        Bank<DiveCameraBank> bank(cam_dive_open(course.data(), course.size()));
        ASSERT_NE(bank, nullptr);
        float car[4] = {5, 0, 5, 100};
        CameraShot shot;
        ASSERT_EQ(cam_dive_eval(bank.get(), car, &shot), 1);
        EXPECT_EQ(shot.cut, 1);
        EXPECT_NEAR(shot.fov, c.want_fov, 1e-3f) << c.flags;
        EXPECT_NEAR(shot.heading, c.want_heading, 1e-3f) << c.flags;
        EXPECT_NEAR(shot.pitch, c.want_pitch, 1e-3f) << c.flags;
        ASSERT_EQ(cam_dive_eval(bank.get(), car, &shot), 1);
        // A second evaluation inside the same record continues the shot, so it is no longer a cut.
        EXPECT_EQ(shot.cut, 0);
    }
}

TEST(TvBank, ZoomOnCarAimedShots)
{
    struct {
        float fov, zoom, shown;
    } cases[] = {{40, 4, 10}, {3, 4, 0.75f}, {40, 1, 40}, {40, -2, 40}};
    for (const auto &c : cases) {
        FixtureRep4 b;
        b.records.push_back(spatial_record(0, 1000, 0x0004, c.fov));
        std::vector<uint8_t> course = course_with(b);
        Bank<DiveCameraBank> bank(cam_dive_open(course.data(), course.size()));
        ASSERT_NE(bank, nullptr);
        cam_dive_set_zoom(bank.get(), c.zoom);
        float car[4] = {0, 0, 30, 100};
        CameraShot shot;
        ASSERT_EQ(cam_dive_eval(bank.get(), car, &shot), 1);
        EXPECT_NEAR(shot.fov, c.shown, 1e-4f) << c.fov << " " << c.zoom;
    }
}

// The record's middle is at 500, so 200 enters before it and 600 after. Entering early takes the
// weights from the curves; entering late sets them to 1.
TEST(TvBank, EnteredPastHalfIgnoresFollowerWeights)
{
    FixtureRep4 b;
    FixtureRep4Record r = spatial_record(0, 1000, 0x0004, 40);
    r.curves[REP4_PITCH_WEIGHT] = fixture_rep4_constant(0.2f);
    r.curves[REP4_HEADING_WEIGHT] = fixture_rep4_constant(0.3f);
    b.records.push_back(r);
    std::vector<uint8_t> course = course_with(b);
    Bank<DiveCameraBank> bank(cam_dive_open(course.data(), course.size()));
    ASSERT_NE(bank, nullptr);
    CameraShot shot;
    float early[4] = {0, 0, 30, 200};
    ASSERT_EQ(cam_dive_eval(bank.get(), early, &shot), 1);
    EXPECT_FLOAT_EQ(bank->pitch_weight_filter.value, 0.2f);
    EXPECT_FLOAT_EQ(bank->heading_weight_filter.value, 0.3f);
    // Without the reset, 600 would continue the shot entered at 200 and the choice made on entry
    // would not be made again.
    cam_dive_reset(bank.get());
    float late[4] = {0, 0, 30, 600};
    ASSERT_EQ(cam_dive_eval(bank.get(), late, &shot), 1);
    EXPECT_EQ(bank->past_half, 1);
    EXPECT_EQ(bank->pitch_weight_filter.value, 1.0f);
    late[3] = 100; /* back before the middle, still the same shot */
    cam_dive_eval(bank.get(), late, &shot);
    // The choice is kept for the whole shot: distance 100 is in the first half, yet the weight
    // does not move towards the curve's 0.2.
    EXPECT_EQ(bank->pitch_weight_filter.value, 1.0f);
}

TEST(TvBank, TimedRecordEndsAndDrawsInOrder)
{
    FixtureRep4 b;
    // Flags 0x0014 join 0x10, timed, and 0x4, aimed at the car. At 60 frames per second 0.5 s is
    // 30 frames, so frame 31 still yields a shot and then clears the current record.
    FixtureRep4Record r = spatial_record(0, 0.5f, 0x0014, 40);
    b.records.push_back(r);
    std::vector<uint8_t> course = course_with(b);
    Bank<DiveCameraBank> bank(cam_dive_open(course.data(), course.size()));
    ASSERT_NE(bank, nullptr);
    float car[4] = {0, 0, 30, 0.25f};
    CameraShot shot;
    for (int frame = 1; frame <= 31; frame++)
        ASSERT_EQ(cam_dive_eval(bank.get(), car, &shot), 1);
    /* frame 31 of a 0.5 s record ended the shot */
    EXPECT_EQ(bank->current, -1);
    /* the shot's draws: roll scale, two follower inits, one or two unused,
     * then two per follower step (jitter ticks) */
    uint32_t seed = 0x12345678u;
    float roll_scale = cam_rand(&seed);
    // A new bank is needed because the first has already drawn from its random sequence. The roll
    // scale must be the very first draw from the seed above; an extra draw before it would change
    // every later value of the shot.
    Bank<DiveCameraBank> fresh(cam_dive_open(course.data(), course.size()));
    cam_dive_eval(fresh.get(), car, &shot);
    EXPECT_EQ(fresh->roll_scale, roll_scale);
}

// The ramp's first element is the value and the second its target, 20 while the input is held.
// Zoom is value / 20 x 3 + 1, so it runs from 1 at rest to 4 at full. One released step takes 20
// to 16, giving 3.4.
TEST(ZoomRamp, RisesAndDecays)
{
    float ramp[3] = {0, 0, 0};
    float z = cam_zoom_ramp(ramp, 1);
    EXPECT_EQ(ramp[1], 20.0f);
    EXPECT_GT(z, 1.0f);
    for (int i = 0; i < 600; i++)
        z = cam_zoom_ramp(ramp, 1);
    EXPECT_NEAR(z, 4.0f, 0.05f);
    float r2[3] = {20, 20, 0};
    EXPECT_NEAR(cam_zoom_ramp(r2, 0), 16.0f / 20.0f * 3.0f + 1.0f, 1e-5f);
    EXPECT_NEAR(r2[0], 16.0f, 1e-5f);
    float r3[3] = {0, 0, 0};
    EXPECT_EQ(cam_zoom_ramp(r3, 0), 1.0f);
}

TEST(CameraRounding, EveryStepPutsTheCallersModeBack)
{
    FixtureRep4 b = good_block();
    b.records.push_back(spatial_record(0, 1000, 0x0004, 40));
    std::vector<uint8_t> course = course_with(b);
    // The grid course leaves out the spatial record, because the grid bank refuses a block that
    // has one.
    FixtureRep4 g = good_block();
    std::vector<uint8_t> grid_course = course_with(g);
    Bank<GridCameraBank> grid(cam_grid_open(grid_course.data(), grid_course.size()));
    Bank<DiveCameraBank> tv(cam_dive_open(course.data(), course.size()));
    Bank<DiveCueDirector> cue(cam_cue_open(course.data(), course.size()));
    ASSERT_TRUE(grid && tv && cue);
    FixtureCourseStub stub;
    stub.mounts = 6;
    DiveCarState car = fixture_dive_car(&stub, 100, 30);
    for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD}) {
        ASSERT_EQ(fesetround(mode), 0);
        CameraShot shot;
        float at[4] = {0, 0, 30, 100};
        cam_grid_step(grid.get(), &shot);
        EXPECT_EQ(fegetround(), mode);
        cam_dive_eval(tv.get(), at, &shot);
        EXPECT_EQ(fegetround(), mode);
        at[3] = -5; /* no record: the early return too */
        // Without the reset the shot from distance 100 would still be current, and the lookup that
        // finds no record would not start from nothing.
        cam_dive_reset(tv.get());
        EXPECT_EQ(cam_dive_eval(tv.get(), at, &shot), 0);
        EXPECT_EQ(fegetround(), mode);
        for (int i = 0; i < 3; i++)
            cam_cue_step(cue.get(), &car, &shot);
        EXPECT_EQ(fegetround(), mode);
    }
    // The rounding mode belongs to the thread and outlasts the test, so it is set back to nearest
    // for the tests that follow.
    fesetround(FE_TONEAREST);
}

// Calls the camera code through the hook table, as a check that each hook tried reaches the right
// function with `user` passed first. Filling must leave `user` alone and accept a null table.
TEST(CameraHooks, FillsTheRaceTable)
{
    RacePresentHooks hooks{};
    int marker;
    hooks.user = &marker;
    cameras_fill_race_present_hooks(&hooks);
    cameras_fill_race_present_hooks(nullptr);
    EXPECT_EQ(hooks.user, &marker);
    float fx, fy;
    EXPECT_NEAR(hooks.cam_lens_from_fov(hooks.user, 90, &fx, &fy), 0.70020753f, 1e-5f);
    float ramp[3] = {20, 20, 0};
    EXPECT_NEAR(hooks.cam_replay_speed_spring(hooks.user, ramp, 0), 3.4f, 1e-5f);

    FixtureRep4 b = good_block();
    b.records.push_back(spatial_record(0, 1000, 0x0004, 40));
    // The main block gains a spatial record for the TV bank, while the lambda builds a plain block
    // for the grid bank, which would refuse that record.
    std::vector<uint8_t> course = fixture_course_cameras(b.block(), [] {
        FixtureRep4 g = good_block();
        return g.block();
    }());
    Bank<GridCameraBank> grid(hooks.cam_grid_open(hooks.user, course.data(), course.size()));
    Bank<DiveCameraBank> tv(hooks.cam_dive_open(hooks.user, course.data(), course.size()));
    Bank<DiveCueDirector> cue(hooks.cam_dive_points_open(hooks.user, course.data(), course.size()));
    ASSERT_TRUE(grid && tv && cue);
    DiveShot shot;
    EXPECT_EQ(hooks.cam_grid_step(hooks.user, grid.get(), &shot), 1);
    hooks.cam_grid_reset(hooks.user, grid.get());
    EXPECT_EQ(grid->frame, 0);
    hooks.cam_dive_set_time_scale(hooks.user, tv.get(), 2);
    // The hook's time scale ends up in the bank's zoom field.
    EXPECT_EQ(tv->zoom, 2.0f);
    EXPECT_FLOAT_EQ(hooks.cam_dive_unwrap_distance(hooks.user, tv.get(), 5, 0), 5);
    float at[4] = {0, 0, 30, 100};
    EXPECT_EQ(hooks.cam_dive_eval(hooks.user, tv.get(), at, &shot), 1);
    hooks.cam_dive_reset(hooks.user, tv.get());
    EXPECT_EQ(tv->current, -1);
    FixtureCourseStub stub;
    stub.mounts = 6;
    DiveInput car = fixture_dive_car(&stub, 100, 30);
    EXPECT_GT(hooks.cam_dive_points_step(hooks.user, cue.get(), &car, &shot), 0);
    float grade[6];
    hooks.cam_dive_points_grade(hooks.user, nullptr, grade);
    // With no director the grade array is still filled, with 1 in the first element and 0 in the
    // fifth.
    EXPECT_EQ(grade[0], 1.0f);
    EXPECT_EQ(grade[4], 0.0f);

    FixtureStartCamera sc;
    sc.shots.push_back({"start", false, 10, 4, {}});
    sc.lens(-1, 0.25f);
    std::vector<uint8_t> data = sc.data();
    // The start camera is released through its own destroy hook rather than held in a Bank.
    StartCamera *camera = hooks.cam_start_open(hooks.user, data.data(), data.size());
    ASSERT_NE(camera, nullptr);
    float out[9], lens = 0;
    EXPECT_EQ(hooks.cam_start_eval(hooks.user, camera, 0, 1, out, &lens), 1);
    // `lens` began at 0, so 0.25 can only have been written by the evaluation.
    EXPECT_EQ(lens, 0.25f);
    hooks.cam_start_destroy(hooks.user, camera);
}
