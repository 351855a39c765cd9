/*
 * The camera toolkit against worked values, and the random source and a
 * REP4 block against an outside model (cameras_model.py).
 */
#include "tests/present/cameras/cameras_support.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

// Checks the camera functions in two ways. The CameraToolkit tests call single functions with
// small inputs whose results can be worked out by hand. The CameraModel tests run a Python script
// into a temporary directory, then compare random draws and an opened course block with the files
// it wrote. Random state is a plain seed passed by pointer, so a fixed start value makes a run
// repeatable and each draw depends on those before it.
TEST(CameraToolkit, RandomSource)
{
    // The all-ones seed is the wrap case: the draw is exactly 0 and the state left behind is 0
    // too.
    uint32_t seed = 0xFFFFFFFFu;
    EXPECT_EQ(cam_rand(&seed), 0.0f);
    EXPECT_EQ(seed, 0u);
    /* Every draw in [0, 1). */
    seed = 0x12345678u;
    for (int i = 0; i < 10000; i++) {
        float u = cam_rand(&seed);
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
    }
}

TEST(CameraToolkit, LensAndProgress)
{
    float fx, fy;
    // Half of 90 degrees has tangent 1, so fy is 1 and fx is the bare horizontal factor. The
    // return value repeats fx.
    float r = cam_lens_from_fov(90.0f, &fx, &fy);
    EXPECT_NEAR(fy, 1.0f, 1e-5f);
    EXPECT_NEAR(fx, 0.70020753f, 1e-5f);
    EXPECT_EQ(r, fx);
    // Both output pointers may be null when just the returned fx is wanted. The expected value is
    // 0.70020753 / tan(20 degrees), about 1.924.
    EXPECT_NEAR(cam_lens_from_fov(40.0f, nullptr, nullptr), 0.70020753f / tanf(20.0f * 0.01745329f), 1e-5f);

    struct {
        float duration;
        int32_t frame;
        float progress;
        int ended;
    } cases[] = {{2, 121, 1.0f, 1}, {2, 120, 1.0f, 0}, {2, 60, 0.5f, 0}, {2, -1, 0.0f, 1}, {1, 0, 0.0f, 0}};
    for (const auto &c : cases) {
        // Starts at a value no case expects, so a call that leaves the flag unwritten fails.
        int ended = -1;
        EXPECT_FLOAT_EQ(cam_timed_progress(c.duration, c.frame, &ended), c.progress) << c.frame;
        EXPECT_EQ(ended, c.ended) << c.frame;
    }

    EXPECT_EQ(cam_ease_quadrant(0.0f), 0.0f);
    EXPECT_NEAR(cam_ease_quadrant(90.0f), 90.0f, 1e-3f);
    // Input past 90 degrees is held at the end value.
    EXPECT_NEAR(cam_ease_quadrant(200.0f), 90.0f, 1e-3f);
    EXPECT_GT(cam_ease_quadrant(45.0f), 45.0f); /* fast near 0 */

    struct {
        float start, end, period, s, out;
    } wraps[] = {{100, 200, 500, 650, 150}, {100, 200, 500, -350, 150}, {100, 200, 500, 150, 150},
                 {100, 200, 500, 250, 250}, {0, 10, 0, -5, -5}};
    // 650 - 500 and -350 + 500 both land on 150, inside 100..200. 250 cannot reach the range by
    // whole periods and comes back unchanged, as does -5 with period 0.
    for (const auto &w : wraps)
        EXPECT_FLOAT_EQ(cam_wrap_timeline(w.start, w.end, w.period, w.s), w.out) << w.s;
}

TEST(CameraToolkit, SpringFilter)
{
    SpringFilter f;
    /* max_step 0.033333335: a jump of 10 moves the target by that per frame */
    cam_spring_set(&f, 0.0f, 0.033333335f, 70, -20, 1, 150, 150);
    cam_spring_step(&f, 10.0f);
    EXPECT_FLOAT_EQ(f.target, 0.033333335f);
    cam_spring_step(&f, 10.0f);
    EXPECT_FLOAT_EQ(f.target, 0.06666667f);
    /* max_step 0 follows the jump at once, velocity capped at max_rise */
    cam_spring_set(&f, 40.0f, 0, 300, -40, 1, 150, 150);
    // The jump of 40 would give 40 x 300 / 60 = 200, so the cap of 150 applies, and the value
    // moves to 40 + 150 / 60 = 42.5.
    cam_spring_step(&f, 80.0f);
    EXPECT_EQ(f.target, 80.0f);
    EXPECT_FLOAT_EQ(f.velocity, 150.0f);
    EXPECT_FLOAT_EQ(f.value, 42.5f);
    /* worked step: velocity = (10 x 100) / 60, value = v / 60 */
    cam_spring_set(&f, 0.0f, 0, 100, -20, 1, 150, 100);
    cam_spring_step(&f, 10.0f);
    EXPECT_NEAR(f.velocity, 1000.0f / 60.0f, 1e-4f);
    EXPECT_NEAR(f.value, 1000.0f / 3600.0f, 1e-5f);
}

TEST(CameraToolkit, AngleFollower)
{
    AngleFollower f;
    uint32_t seed = 0x12345678u;
    cam_follow_init(&f, &seed, 359.0f, 1.0f);
    EXPECT_EQ(f.angle, 359.0f);
    EXPECT_EQ(f.stiffness, 600.0f);
    /* init drew one number: the model's first draw of this seed */
    EXPECT_EQ(float_bits(f.jitter / 256.0f), 0x3f16e116u);
    cam_follow_step(&f, &seed, 359.0f, 1.0f, 1);
    EXPECT_EQ(f.changes[0], 0.0f); /* one sample: no change yet */
    cam_follow_step(&f, &seed, 1.0f, 1.0f, 1);
    // The change is taken the short way round: 1 - 359 + 360 = 2, not -358. Inputs are kept newest
    // first.
    EXPECT_FLOAT_EQ(f.changes[0], 2.0f);
    EXPECT_EQ(f.inputs[0], 1.0f);
    EXPECT_EQ(f.inputs[1], 359.0f);
    /* the operator turns forward across 0 and the angle stays in [0, 360) */
    for (int i = 0; i < 60; i++)
        cam_follow_step(&f, &seed, 1.0f, 1.0f, 0);
    EXPECT_GE(f.angle, 0.0f);
    EXPECT_LT(f.angle, 360.0f);
    // Accepts either side of the 0 seam; an operator that turned the long way round would be
    // caught far from it.
    EXPECT_TRUE(f.angle < 20.0f || f.angle > 340.0f) << f.angle;
    /* weight 0: no turning at all */
    cam_follow_init(&f, &seed, 10.0f, 0.0f);
    for (int i = 0; i < 30; i++)
        cam_follow_step(&f, &seed, 90.0f, 0.0f, 1);
    EXPECT_EQ(f.angle, 10.0f);
}

TEST(CameraToolkit, ShotFromPose)
{
    // All targets are measured from the eye at (1, 2, 3). Heading 90 at distance 5 gives x = 1 + 5
    // = 6, and pitch -90 at distance 3 gives y = 2 + 3 = 5.
    struct {
        float pitch, heading, distance;
        float target[3];
    } cases[] = {
        {0, 180, 0, {1, 2, 4}},   /* heading 180 looks along +z; distance 0 is one unit */
        {0, 0, 2, {1, 2, 1}},     /* heading 0 looks along -z */
        {0, 90, 5, {6, 2, 3}},    /* heading 90 along +x */
        {-90, 0, 3, {1, 5, 3}},   /* negative pitch looks up */
    };
    for (const auto &c : cases) {
        CameraShot shot{};
        // A marker value: building a shot from a pose must leave the cut number as the caller set
        // it, while index is overwritten with -1.
        shot.cut = 7;
        const float eye[3] = {1, 2, 3};
        cam_shot_from_pose(&shot, eye, c.pitch, c.heading, 4.0f, 60.0f, c.distance);
        for (int i = 0; i < 3; i++)
            EXPECT_NEAR(shot.target[i], c.target[i], 1e-5f) << c.heading << " " << i;
        EXPECT_EQ(shot.index, -1);
        EXPECT_EQ(shot.cut, 7);
        EXPECT_EQ(shot.roll, 4.0f);
        EXPECT_NEAR(shot.focal_y, 1.0f / tanf(30.0f * 0.01745329f), 1e-5f);
    }
}

TEST(CameraToolkit, Wander)
{
    CameraWander w{0, 0, 0, 40.25f};
    uint32_t seed = 1;
    float lo = 0, hi = 0;
    for (int i = 0; i < 2000; i++) {
        cam_wander_step(&w, &seed, 1.0f, 0.1f);
        lo = std::fmin(lo, w.target);
        hi = std::fmax(hi, w.target);
    }
    EXPECT_GE(lo, -128.0f);
    EXPECT_LE(hi, 128.0f);
    // The bounds alone would pass for a target that never moves, so the run must also reach beyond
    // 50 on both sides.
    EXPECT_LT(lo, -50.0f);
    EXPECT_GT(hi, 50.0f);
}

TEST(CameraToolkit, CurveEval)
{
    FixtureBuffer b;
    // Layout is a little-endian key count followed by pairs of position and value, here (0, 10)
    // and (1, 20).
    b.u32le(2);
    b.f32le(0), b.f32le(10), b.f32le(1), b.f32le(20);
    struct {
        float s, value;
    } cases[] = {{0.25f, 12.5f}, {1.5f, 25.0f}, {-1.0f, 0.0f}, {0.0f, 10.0f}, {1.0f, 20.0f}};
    for (const auto &c : cases)
        EXPECT_FLOAT_EQ(cam_curve_eval(b.data(), c.s), c.value) << c.s;
    FixtureBuffer three;
    three.u32le(3);
    // Keys (0, 0), (0.5, 4) and (1, 6) have different slopes, so each query shows which segment
    // was picked: 0.25 gives 2, 0.75 gives 5.
    for (float v : {0.0f, 0.0f, 0.5f, 4.0f, 1.0f, 6.0f})
        three.f32le(v);
    EXPECT_FLOAT_EQ(cam_curve_eval(three.data(), 0.25f), 2.0f);
    EXPECT_FLOAT_EQ(cam_curve_eval(three.data(), 0.75f), 5.0f);
}

// Runs the model afresh for each test, since every test gets its own fixture object and directory.
// Without the source directory variable or python3 the tests are skipped, not failed.
class CameraModel : public ::testing::Test {
  protected:
    void SetUp() override
    {
        const char *source = std::getenv("KIVO_TEST_SOURCE_DIR");
        if (!source)
            GTEST_SKIP() << "KIVO_TEST_SOURCE_DIR not set";
        if (!fixture_have_tool("python3"))
            GTEST_SKIP() << "python3 is not available";
        std::string script = std::string(source) + "/tests/present/cameras/cameras_model.py";
        // Drops the last character, which relies on the directory path ending in a separator.
        std::string root = dir.path().substr(0, dir.path().size() - 1);
        ASSERT_EQ(fixture_run("python3 " + fixture_shell_word(script) + " " + fixture_shell_word(fixture_host_path(root))), 0);
    }
    // A file that cannot be opened reads as an empty string, so callers need their own check that
    // something was there.
    std::string text(const char *name)
    {
        std::ifstream in(dir.file(name));
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    FixtureTempDir dir;
};

TEST_F(CameraModel, SeedSequences)
{
    std::istringstream lines(text("rand.txt"));
    std::string line;
    int seeds = 0;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        // Each line is a hexadecimal seed followed by the expected draws as float bit patterns.
        uint32_t seed = (uint32_t)std::stoul(word, nullptr, 16);
        int draws = 0;
        while (words >> word) {
            uint32_t want = (uint32_t)std::stoul(word, nullptr, 16);
            ASSERT_EQ(float_bits(cam_rand(&seed)), want) << line << " draw " << draws;
            draws++;
        }
        EXPECT_EQ(draws, 12);
        seeds++;
    }
    // The counts stop an empty or shortened file from passing with nothing compared.
    EXPECT_EQ(seeds, 4);
}

TEST_F(CameraModel, ReadsTheModelsBlock)
{
    std::vector<uint8_t> course = fixture_read_file(dir.file("course.bin"));
    ASSERT_FALSE(course.empty());
    GridCameraBank *grid = cam_grid_open(course.data(), course.size());
    DiveCameraBank *tv = cam_dive_open(course.data(), course.size());
    DiveCueDirector *cue = cam_cue_open(course.data(), course.size());
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(tv, nullptr);
    ASSERT_NE(cue, nullptr);
    EXPECT_EQ(grid->record_count, 1u);
    EXPECT_EQ(tv->record_count, 2u);
    EXPECT_EQ(cue->point_count, 3u);
    EXPECT_EQ(tv->lap_length, 500.0f);
    EXPECT_EQ(cue->lap_length, 500.0f);

    std::istringstream expect(text("expect.txt"));
    std::map<std::string, float> want;
    std::string name;
    float value;
    while (expect >> name >> value)
        want[name] = value;
    CameraShot shot;
    int ended;
    ASSERT_EQ(cam_grid_eval_record(grid, 0, 30, &shot, &ended), 1);
    EXPECT_EQ(ended, 0);
    // Looking up a name the model did not write yields 0, so names here must match expect.txt
    // exactly.
    EXPECT_FLOAT_EQ(shot.eye[0], want["grid_eye_x"]);
    EXPECT_FLOAT_EQ(shot.target[0], want["grid_target_x"]);
    EXPECT_FLOAT_EQ(shot.fov, want["grid_fov"]);
    EXPECT_FLOAT_EQ(shot.roll, want["grid_roll"]);
    EXPECT_EQ(shot.cut, 30);
    // The caller owns each opened bank and releases it with a single free.
    free(grid);
    free(tv);
    free(cue);
}
