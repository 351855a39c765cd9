/*
 * The dive cue director: its cuts, its choice of kind with the switches
 * that override it, the colour grade, and each shot kind on stub course
 * hooks.
 */
#include "tests/present/cameras/cameras_support.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

// The director is released with free, whereas unique_ptr would by default use delete. A null
// pointer never reaches this call, because unique_ptr skips its deleter then.
struct FreeBank {
    void operator()(void *p) const { free(p); }
};
using Director = std::unique_ptr<DiveCueDirector, FreeBank>;

/* A director whose camera points cover [0, 200) and [200, 400) of a
 * 1000-unit lap, 20 units beside the line. */
struct CueFixture {
    // Declared before director and so destroyed after it, since members go in reverse order: the
    // bytes handed to cam_cue_open stay alive as long as the director does. Keep this order.
    std::vector<uint8_t> course;
    Director director;

    // With points_cover false the ranges become 800 to 900 and 900 to 950. A car at lap distance
    // 100 is then covered by neither point, which closes off the camera point shot and lets a test
    // reach the later fallbacks.
    explicit CueFixture(bool points_cover = true)
    {
        FixtureRep4 b;
        b.lap_length = 1000;
        FixtureRep4Point p;
        p.eye[0] = 20;
        p.eye[1] = 3;
        p.start = points_cover ? 0 : 800;
        p.end = points_cover ? 200 : 900;
        b.points.push_back(p);
        // push_back has copied the first point, so p is reused: the second point keeps x 20 and
        // height 3, and only its z and its range change.
        p.eye[2] = 300;
        p.start = points_cover ? 200 : 900;
        p.end = points_cover ? 400 : 950;
        b.points.push_back(p);
        b.records.push_back({});
        course = fixture_course_cameras(b.block(), {});
        // The course bytes must be complete before this call. If the open fails, director stays
        // empty and get() returns null.
        director.reset(cam_cue_open(course.data(), course.size()));
    }
    DiveCueDirector *get() { return director.get(); }
};

/* Sets an environment variable for the life of the object. */
struct ScopedEnv {
    // Only the pointer is kept and the destructor uses it again, so the string must outlive the
    // object. The tests pass literals.
    const char *name;
    // Tests build this before CueFixture, so the switch is in force both when the director opens
    // and when it steps.
    ScopedEnv(const char *n, const char *value) : name(n) { fixture_set_env(name, value); }
    // No earlier value is saved, so two nested objects for one name would not bring the outer
    // value back. Use one at a time for each name.
    ~ScopedEnv() { fixture_set_env(name, nullptr); }
};

// The grade target expected under the filter switch "1:3", in the order cam_cue_get_grade writes
// its six floats. It is compared bit for bit as well as within a tolerance, so a slightly rounded
// value here would fail.
const float SET_A_3[6] = {0.8f, 1.04f, 1.16f, 1, 0.03f, 0.9f};

// googletest allows one stderr capture at a time, so f must not start another. A failed ASSERT
// inside a lambda leaves only the lambda, so the capture is still closed here.
template <typename F> std::string captured_stderr(F &&f)
{
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr();
}

} // namespace

// Kind 7 is forced so that only the timing of the cuts is under test. At 60 frames a second an
// 8-second shot takes 480 frames, which puts the cuts at frames 1, 480, 960 and 1440. The next
// would fall on 1920, beyond the 1500 frames run.
TEST(CueDirector, CutsEvery480FramesWithoutCueMarks)
{
    ScopedEnv kind("KIVO_DIVE_KIND", "7");
    CueFixture f;
    ASSERT_NE(f.get(), nullptr);
    // A fresh director starts from these two fixed seeds, which tests that rely on drawn values
    // need in order to be repeatable.
    EXPECT_EQ(f.get()->seed, 0x7654321u);
    EXPECT_EQ(f.get()->look_seed, 0x1234567u);
    FixtureCourseStub stub;
    DiveCarState car = fixture_dive_car(&stub, 100, 30);
    std::vector<int> cuts;
    for (int frame = 1; frame <= 1500; frame++) {
        CameraShot shot;
        ASSERT_EQ(cam_cue_step(f.get(), &car, &shot), 5) << frame;
        if (shot.cut)
            cuts.push_back(frame);
    }
    ASSERT_EQ(cuts.size(), 4u);
    EXPECT_EQ(cuts[0], 1);
    /* shot_time counts down from 8 already on the first frame */
    EXPECT_EQ(cuts[1], 480);
    EXPECT_EQ(cuts[2] - cuts[1], 480);
    EXPECT_EQ(cuts[3] - cuts[2], 480);
}

TEST(CueDirector, FollowsCueMarks)
{
    ScopedEnv kind("KIVO_DIVE_KIND", "1");
    CueFixture f;
    FixtureCourseStub stub;
    DiveCarState car = fixture_dive_car(&stub, 100, 30);
    // With a cue time given, the shot clock follows it instead of running down: after 101 steps
    // shot_time is still exactly 5, where the free-running clock would have lost more than a
    // second and a half.
    car.cue_time = 5;
    CameraShot shot;
    ASSERT_EQ(cam_cue_step(f.get(), &car, &shot), 3); /* nothing chosen yet: a choice */
    EXPECT_EQ(shot.cut, 1);
    for (int i = 0; i < 100; i++) {
        cam_cue_step(f.get(), &car, &shot);
        ASSERT_EQ(shot.cut, 0);
    }
    EXPECT_EQ(f.get()->shot_time, 5.0f);
    // The mark alone forces the cut, although shot_time has not run out. The newly set up orbit
    // takes its length from the cue time: 5 seconds x 60 = 300 frames.
    car.cue_passed = 1;
    cam_cue_step(f.get(), &car, &shot);
    EXPECT_EQ(shot.cut, 1);
    EXPECT_EQ(f.get()->orbit.frames, 300.0f);
}

// A kind that can be set up gives its own result. Otherwise camera points are tried, then
// on-board, and 0 means that no shot was possible. The row with kind 2 has neither points nor
// mounts and still gives 3, because an orbit needs neither.
TEST(CueDirector, KindSwitchAndFallbacks)
{
    struct {
        const char *kind;
        bool points_cover;
        int mounts;
        bool mount_hook;
        int result;
    } cases[] = {
        {"7", true, 6, true, 5},
        {"0", true, 6, true, 2},
        {"2", false, 0, false, 3},
        {"8", true, 0, true, 1},
        {"9", true, 6, true, 1},   /* every try fails: camera points decide */
        {"9", false, 6, true, 2},  /* then on-board */
        {"8", false, 6, false, 0}, /* no mount hook, no covering point */
        {"9", false, 0, true, 0},
    };
    for (const auto &c : cases) {
        ScopedEnv kind("KIVO_DIVE_KIND", c.kind);
        CueFixture f(c.points_cover);
        FixtureCourseStub stub;
        stub.mounts = c.mounts;
        DiveCarState car = fixture_dive_car(&stub, 100, 30);
        // The hook is removed after fixture_dive_car has filled the state in. The six mounts of
        // the stub are then out of reach, which is a different case from a hook that finds no
        // mounts.
        if (!c.mount_hook)
            car.mount_exists = nullptr;
        // Three frames, so the result must also hold after the frame that chose it, and a 0 must
        // not turn into a shot later.
        for (int frame = 0; frame < 3; frame++) {
            CameraShot shot;
            EXPECT_EQ(cam_cue_step(f.get(), &car, &shot), c.result) << c.kind << " " << c.points_cover;
        }
    }
}

// No kind switch is set here, so the director draws the kinds itself. The car at 100 is covered by
// a point and has mounts, so a fallback is available and result 0 must never appear.
TEST(CueDirector, DrawnKindsGiveEveryResult)
{
    CueFixture f;
    FixtureCourseStub stub;
    stub.mounts = 26;
    DiveCarState car = fixture_dive_car(&stub, 100, 30);
    int seen[6] = {};
    for (int frame = 0; frame < 480 * 60; frame++) {
        CameraShot shot;
        int result = cam_cue_step(f.get(), &car, &shot);
        ASSERT_GE(result, 0);
        ASSERT_LE(result, 5);
        seen[result]++;
        // Set after the step, so a mark takes effect on the following frame. Marks come 97 frames
        // apart, 297 of them in the 28800 frames, which gives far more draws than 480-frame shots
        // would.
        car.cue_passed = frame % 97 == 0;
    }
    EXPECT_EQ(seen[0], 0);
    // Result 4 is left out of this list, so the test passes whether or not it is drawn.
    for (int r : {1, 2, 3, 5})
        EXPECT_GT(seen[r], 0) << r;
}

// Without a director the grade is neutral. With the switch, each forced cut may keep the neutral
// target only until set A 3 has first been chosen, and from then on the target must stay A 3.
TEST(CueDirector, GradeFilterSwitch)
{
    float neutral[6];
    cam_cue_get_grade(nullptr, neutral);
    const float want[6] = {1, 1, 1, 1, 0, 1};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(neutral[i], want[i]);

    ScopedEnv filter("KIVO_DIVE_FILTER", "1:3");
    ScopedEnv kind("KIVO_DIVE_KIND", "7");
    CueFixture f;
    FixtureCourseStub stub;
    DiveCarState car = fixture_dive_car(&stub, 100, 30);
    int set_a = 0;
    for (int cut = 0; cut < 20; cut++) {
        // A mark on each step makes each of the 20 steps a cut, and so a new chance for the grade
        // to be chosen.
        car.cue_passed = 1;
        CameraShot shot;
        cam_cue_step(f.get(), &car, &shot);
        const float *t = f.get()->grade_target;
        // memcmp asks for identical bits, so the target must be the set itself and not a blend on
        // its way there.
        bool is_a3 = std::memcmp(t, SET_A_3, sizeof SET_A_3) == 0;
        bool is_neutral = std::memcmp(t, want, sizeof want) == 0;
        EXPECT_TRUE(is_a3 || (is_neutral && set_a == 0)) << cut;
        set_a += is_a3;
        if (is_a3) {
            EXPECT_EQ(f.get()->grade_kind, 1);
        }
    }
    EXPECT_GT(set_a, 0);
    /* the grade blends towards the target or takes it at once */
    for (int i = 0; i < 300; i++) {
        // Without marks this stretch of 300 frames is shorter than a 480-frame shot, so no cut
        // changes the target while the grade closes in on it.
        car.cue_passed = 0;
        CameraShot shot;
        cam_cue_step(f.get(), &car, &shot);
    }
    float grade[6];
    cam_cue_get_grade(f.get(), grade);
    for (int i = 0; i < 6; i++)
        EXPECT_NEAR(grade[i], SET_A_3[i], 1e-3f) << i;
}

TEST(CueDirector, DiveLogLines)
{
    ScopedEnv log("KIVO_DIVE_LOG", "1");
    ScopedEnv kind("KIVO_DIVE_KIND", "7");
    CueFixture f;
    FixtureCourseStub stub;
    DiveCarState car = fixture_dive_car(&stub, 100, 30);
    // One frame has already been counted off when the line is written: 8 - 1/60 = 7.983, printed
    // as 7.98.
    std::string text = captured_stderr([&] {
        CameraShot shot;
        cam_cue_step(f.get(), &car, &shot);
    });
    EXPECT_EQ(text, "dive shot: camera 5 for 7.98 s\n");

    /* the shots' own lines, on their first frame */
    FixtureCourseStub walls;
    walls.walls = 1;
    walls.wall_point[0] = 1.5f;
    walls.wall_point[1] = 2;
    walls.wall_point[2] = 101;
    car = fixture_dive_car(&walls, 100, 30);
    DiveCueDirector *d = f.get();
    text = captured_stderr([&] {
        // The eye is passed in and replaced in place. The line shows it before and after, and the
        // height 2.0 comes from the wall hook just like x and z.
        float eye[3] = {3, 0.3f, 104};
        int32_t attribute = 0;
        cam_cue_wall_clip(&car, 0.3f, car.position, &attribute, eye);
    });
    EXPECT_EQ(text, "dive wall: 3.0 0.3 104.0 -> 1.5 2.0 101.0\n");
    // A course without walls, so that no wall line mixes with the orbit's output.
    FixtureCourseStub open_course;
    car = fixture_dive_car(&open_course, 100, 30);
    text = captured_stderr([&] {
        CameraShot shot;
        cam_cue_setup_orbit(d, &car, 1, 4);
        // Two frames but one newline expected below: only the first frame of a shot writes its
        // line. The rfind from position 0 is a test for the start of the text.
        cam_cue_orbit_frame(d, &car, &shot);
        cam_cue_orbit_frame(d, &car, &shot);
    });
    EXPECT_EQ(text.rfind("dive orbit v1 eye ", 0), 0u) << text;
    EXPECT_NE(text.find(" size 2.00 2.00 1.80 1.30\n"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    text = captured_stderr([&] {
        CameraShot shot;
        // The car at 100 is halfway through the span 0 to 200, hence "along 0.50". The expected
        // text stops at the pitch, whose value is left open.
        ASSERT_EQ(cam_cue_setup_points(d, &car, 4), 1);
        cam_cue_points_frame(d, &car, &shot);
    });
    EXPECT_EQ(text.rfind("dive pt 0 cam 20.0 3.0 0.0 car 0.0 0.0 100.0 d 100.0 span 0.0..200.0 along 0.50 pitch ", 0), 0u)
        << text;
}

TEST(CueShots, OnBoard)
{
    CueFixture f;
    FixtureCourseStub stub;
    stub.mounts = 20;
    DiveCarState car = fixture_dive_car(&stub, 100, 0); /* standing still */
    DiveCueDirector *d = f.get();
    for (int shot_no = 0; shot_no < 40; shot_no++) {
        // Taken before the setup, because the new mount must differ from the one used last.
        int previous = d->previous_mount;
        ASSERT_EQ(cam_cue_setup_onboard(d, &car, 4), 1);
        EXPECT_NE(d->mount, previous);
        EXPECT_GE(d->mount, 0);
        EXPECT_LT(d->mount, 20);
        // Mounts 0 and 5 get a drawn field of view from 60 up to but not including 80. The others
        // must leave fov at 0 and have the look motion switched off.
        if (d->mount == 0 || d->mount == 5) {
            EXPECT_GE(d->fov, 60.0f);
            EXPECT_LT(d->fov, 80.0f);
        } else {
            EXPECT_EQ(d->fov, 0.0f);
            EXPECT_EQ(d->look_on, 0);
        }
        CameraShot shot;
        // Shot is filled only by these calls. Thirty frames give any look motion or pitch time to
        // build up, and with a standing car both must still be exactly 0.
        for (int i = 0; i < 30; i++)
            cam_cue_onboard_frame(d, &car, &shot);
        EXPECT_EQ(shot.index, d->mount);
        EXPECT_EQ(d->look_a, 0.0f); /* g = 0: no look motion */
        EXPECT_EQ(shot.pitch, 0.0f);
        EXPECT_GE(shot.roll, -20.0f);
        EXPECT_LE(shot.roll, 20.0f);
    }
    stub.mounts = 0;
    EXPECT_EQ(cam_cue_setup_onboard(d, &car, 4), 0);
}

TEST(CueShots, CameraPoints)
{
    CueFixture f;
    FixtureCourseStub stub;
    DiveCarState car = fixture_dive_car(&stub, 150, 0); /* speed 0 counts 0.1 */
    float eye[3] = {20, 0, 100};
    EXPECT_FLOAT_EQ(cam_cue_distance_to_line(&car, eye, 100), 20.0f);
    // Without a line the function answers 30 instead of 20. The line is switched on again
    // afterwards, because the setups below depend on it.
    stub.line = 0;
    EXPECT_FLOAT_EQ(cam_cue_distance_to_line(&car, eye, 100), 30.0f);
    stub.line = 1;

    DiveCueDirector *d = f.get();
    ASSERT_EQ(cam_cue_setup_points(d, &car, 4), 1);
    EXPECT_EQ(d->cue_point.point, 0);
    car = fixture_dive_car(&stub, 250, 30);
    ASSERT_EQ(cam_cue_setup_points(d, &car, 4), 1);
    EXPECT_EQ(d->cue_point.point, 1);
    CameraShot shot;
    EXPECT_EQ(cam_cue_points_frame(d, &car, &shot), 1);
    EXPECT_EQ(shot.index, 1);
    /* the middle lens: 2 x atan((w + 1.5) / (2 x 20)) for a width w of 0 ... 10 */
    EXPECT_GE(d->cue_point.middle_fov, 4.29f);
    EXPECT_LE(d->cue_point.middle_fov, 2 * atanf(11.5f / 40) / 0.017453292f + 1e-3f);
    EXPECT_GE(shot.fov, 2.0f);
    EXPECT_LE(shot.fov, 90.0f);
    float previous = shot.fov;
    for (int i = 0; i < 60; i++) {
        // Position and lap distance must advance together. Half a unit a frame matches a speed of
        // 30 at 60 frames a second, and 60 frames take the car from 250 to 280, still inside the
        // second point's range.
        car.position[2] += 0.5f;
        car.lap_distance += 0.5f;
        cam_cue_points_frame(d, &car, &shot);
        /* at most 9 % narrower or 3 % wider per frame */
        EXPECT_GE(shot.fov, previous * 0.909f);
        EXPECT_LE(shot.fov, previous * 1.031f);
        previous = shot.fov;
    }
    // Once the car is outside the chosen point's range the frame call returns 0, which tells the
    // caller that the shot is over.
    car.lap_distance = 700;
    EXPECT_EQ(cam_cue_points_frame(d, &car, &shot), 0);
    /* nothing covers 500 */
    car = fixture_dive_car(&stub, 500, 30);
    EXPECT_EQ(cam_cue_setup_points(d, &car, 4), 0);
    car.lap_distance = NAN;
    EXPECT_EQ(cam_cue_setup_points(d, &car, 4), 0);
}

TEST(CueShots, OrbitVariantTwoKeepsItsAngle)
{
    CueFixture f;
    FixtureCourseStub stub;
    // Ground far below keeps the ground correction from lifting the eye, so the heights can be
    // compared exactly. The car stands still for the same reason.
    stub.ground_y = -100;
    DiveCarState car = fixture_dive_car(&stub, 100, 0);
    DiveCueDirector *d = f.get();
    cam_cue_setup_orbit(d, &car, 2, 4);
    CameraShot first;
    ASSERT_EQ(cam_cue_orbit_frame(d, &car, &first), 1);
    EXPECT_EQ(first.index, -1);
    // 200 frames stay within the 4-second shot of 240.
    for (int i = 0; i < 200; i++) {
        CameraShot shot;
        cam_cue_orbit_frame(d, &car, &shot);
        for (int k = 0; k < 3; k++)
            ASSERT_EQ(shot.eye[k], first.eye[k]) << i;
    }
    /* variant 0 moves round the car */
    cam_cue_setup_orbit(d, &car, 0, 4);
    cam_cue_orbit_frame(d, &car, &first);
    CameraShot later;
    for (int i = 0; i < 120; i++)
        cam_cue_orbit_frame(d, &car, &later);
    EXPECT_NE(later.eye[0], first.eye[0]);
    /* a 2-second shot sweeps at most 364 degrees */
    cam_cue_setup_orbit(d, &car, 0, 2);
    EXPECT_LE(d->orbit.sweep, 364.0f);
}

TEST(CueShots, OrbitGround)
{
    CueFixture f;
    FixtureCourseStub stub;
    stub.ground_y = 50; /* far above the orbit */
    DiveCarState car = fixture_dive_car(&stub, 100, 0);
    DiveCueDirector *d = f.get();
    cam_cue_setup_orbit(d, &car, 1, 4);
    CameraShot shot;
    cam_cue_orbit_frame(d, &car, &shot);
    // The eye must clear the ground at 50 by at least 0.2, wherever the orbit itself would have
    // put it.
    EXPECT_GE(shot.eye[1], 50.2f);
    /* over a hole it keeps its last height */
    stub.ground = 0;
    float kept = shot.eye[1];
    for (int i = 0; i < 10; i++) {
        cam_cue_orbit_frame(d, &car, &shot);
        EXPECT_EQ(shot.eye[1], kept);
    }
}

TEST(CueShots, Placed)
{
    CueFixture f;
    DiveCueDirector *d = f.get();
    struct {
        const char *what;
        int kind; /* 4 ahead, 5 line side, 6 beside */
        float ground_y;
        int32_t surface;
        bool line_hooks;
        int result;
    } cases[] = {
        {"ahead", 4, 0, 1, true, 1},
        {"ahead without line hooks", 4, 0, 1, false, 0},
        {"ahead over no surface", 4, 0, -1, true, 0},
        {"line side", 5, 0, 1, true, 1},
        {"line side over no surface", 5, 0, -1, true, 0},
        {"line side without line", 5, 0, 1, false, 0},
        {"beside", 6, 0, 1, true, 1},
        {"beside, ground 5.5 above", 6, 5.5f, 1, true, 0},
        {"beside, ground 5.5 below", 6, -5.8f, 1, true, 0},
    };
    for (const auto &c : cases) {
        // The car's hooks read this stub, so it is declared first and lives as long as the car.
        // Both are new for each case, while the director is reused and each setup has to replace
        // what the previous one left.
        FixtureCourseStub stub;
        stub.ground_y = c.ground_y;
        stub.surface = c.surface;
        DiveCarState car = fixture_dive_car(&stub, 100, 30);
        if (!c.line_hooks)
            car.line_point = nullptr, car.line_distance = nullptr;
        int got = c.kind == 4 ? cam_cue_setup_ahead(d, &car, 4)
                  : c.kind == 5 ? cam_cue_setup_lineside(d, &car, 4)
                                : cam_cue_setup_beside(d, &car);
        EXPECT_EQ(got, c.result) << c.what;
        // The setup is refused here, yet the eye has already been worked out from the car's own
        // path, and that fallback is what is checked.
        if (c.kind == 4 && !c.line_hooks) {
            EXPECT_NEAR(d->placed.eye[1], 3.0f, 1e-6f) << "3 units above the car's path";
        }
        if (c.kind == 5 && c.result) {
            // The shot may stand on either side of the line, so only the distance across counts.
            float across = std::fabs(d->placed.eye[0]);
            EXPECT_GE(across, 2.0f);
            EXPECT_LE(across, 7.0f);
        }
    }
    /* the wall hook moves the eye */
    FixtureCourseStub stub;
    stub.walls = 1;
    stub.wall_point[0] = 1.5f;
    stub.wall_point[2] = 101;
    DiveCarState car = fixture_dive_car(&stub, 100, 30);
    ASSERT_EQ(cam_cue_setup_beside(d, &car), 1);
    EXPECT_EQ(d->placed.eye[0], 1.5f);
    EXPECT_EQ(d->placed.eye[2], 101.0f);
    // One setup asks the wall hook exactly once.
    EXPECT_EQ(stub.wall_calls, 1);
}

TEST(CueShots, FlyingShotOfLengthZeroLastsOneSecond)
{
    CueFixture f;
    FixtureCourseStub stub;
    DiveCarState car = fixture_dive_car(&stub, 100, 0);
    DiveCueDirector *d = f.get();
    cam_cue_setup_flying(d, 0);
    EXPECT_EQ(d->flying.length, 1.0f);
    CameraShot shot;
    // A length of 0 becomes 1 second, or 60 frames, and one more frame makes sure that the end is
    // reached. The car stands still, so the 30 frames that follow must repeat the end position
    // exactly.
    for (int i = 0; i < 61; i++)
        ASSERT_EQ(cam_cue_flying_frame(d, &car, &shot), 1);
    float at_end[3] = {shot.eye[0], shot.eye[1], shot.eye[2]};
    const CueFlyingShot &fl = d->flying;
    EXPECT_NEAR(at_end[1], fl.height_last + car.reference[1], 1e-4f);
    for (int i = 0; i < 30; i++)
        cam_cue_flying_frame(d, &car, &shot);
    for (int k = 0; k < 3; k++)
        EXPECT_EQ(shot.eye[k], at_end[k]);
}

/* Hooks answering garbage and states full of NaN: no crash, no hang. */
namespace {
// Reports success with a height that is not a number, so checking the return value alone does not
// protect the caller.
int garbage_ground(void *, float, float, float, float *h) { return *h = NAN, 1; }
int garbage_line(void *, float, float p[3]) { return p[0] = NAN, p[1] = INFINITY, p[2] = -INFINITY, 1; }
int garbage_mount(void *, int32_t) { return -5; }
int32_t garbage_surface(void *, const float *) { return 7; }
// Writes only the first coordinate and answers 9, a true value other than 1. The other coordinates
// and the attribute stay as the caller left them.
int garbage_wall(void *, float, const float *, const float *, float *out, int32_t *) { return out[0] = NAN, 9; }
float garbage_distance(void *, const float *) { return NAN; }
} // namespace

// Only the range of the result is checked. One director goes through the six odd values in turn,
// so whatever a bad value leaves in its state is carried into the next one.
TEST(CueDirector, GarbageStatesAndHooks)
{
    const float odd[] = {NAN, INFINITY, -INFINITY, 1e30f, -1e30f, 0};
    for (bool garbage : {false, true}) {
        CueFixture f;
        for (float v : odd) {
            // Value initialisation leaves the hooks null, so the first pass also covers a car
            // without hooks.
            DiveCarState car{};
            for (float &x : car.position)
                x = v;
            car.lap_distance = v;
            car.speed = v;
            car.cue_time = v;
            car.heading = v;
            car.half_width = v;
            car.length_a = v;
            if (garbage) {
                car.ground_height = garbage_ground;
                car.line_point = garbage_line;
                car.mount_exists = garbage_mount;
                car.surface_below = garbage_surface;
                car.wall = garbage_wall;
                car.line_distance = garbage_distance;
            }
            for (int frame = 0; frame < 40; frame++) {
                // A mark on each third frame makes 14 of the 40 steps choose a shot again, so
                // setups as well as running frames meet the bad values.
                car.cue_passed = frame % 3 == 0;
                CameraShot shot;
                int r = cam_cue_step(f.get(), &car, &shot);
                ASSERT_GE(r, 0);
                ASSERT_LE(r, 5);
            }
        }
    }
    CameraShot shot;
    DiveCarState car{};
    EXPECT_EQ(cam_cue_step(nullptr, &car, &shot), 0);
}
