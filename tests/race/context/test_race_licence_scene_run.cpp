/*
 * The licence staff scene of a licence test on the oval, whose layout
 * variant carries the authored places: the staff stand at place 1 from
 * the start, wait while the result is undecided, then fade out, the car
 * is set down at place 0 turned round, the staff play their result and
 * the camera sequences come in turn from attempt to attempt. The figures
 * are a recording models table; the race view a fake that draws.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/app/app_loop.h"
#include "sim/core/guest_car_layout.h"
#include "sim/core/guest_layout.h"
#include "sim/core/guest_race_layout.h"
#include "sim/core/guest_runtime.h"
#include "tests/race/context/race_context_test.h"
#include "tools/fixture/fixture_core.h"
#include "tools/fixture/fixture_rnw4.h"

namespace {

// What the fake hooks saw and what they answer. Its address also serves as the opaque scene and
// motion handle, so code under test may pass it round but must not look inside.
struct Models {
    int open_fails = 0;
    uint64_t opened = 0;
    int freed = 0;
    std::vector<std::string> starts; /* "channel:sequence" */
    // Indexed by channel: 0 to 2 are the staff, 3 is the camera.
    int advances[4] = {};
    int draws = 0;
    LicenceStaffPlace staff[3] = {};
    CourseHit ground[3] = {};
    /* the motion camera both cameras give, and the view's last camera */
    float camera[9] = {0.0f, 2.0f, -10.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f};
    float fov = 1.0f;
    int cameras = 0;
    float eye[3] = {}, lens[2] = {};
    /* the start camera's motion: started sequences and the advances' levels */
    std::vector<std::string> motion_starts;
    std::vector<int32_t> levels;
    int motion_freed = 0;
};
Models models;
/* the course file the view holds: its camera motion block named at 212 */
std::vector<uint8_t> course_file(1, 0);

// Installs the recording model hooks and the drawing view for a scope. It resets models but not
// course_file, so a test that changes the course file has to put it back itself.
struct SceneHooks {
    SceneHooks()
    {
        models = Models{};
        RaceModelHooks m = {};
        m.licence_scene_open = [](void *, const uint8_t *, uint64_t size) {
            // The size is noted before the refusal, so it is kept for a failed open as well.
            models.opened = size;
            return models.open_fails ? nullptr : (RaceLicenceScene *)&models;
        };
        m.licence_scene_free = [](void *, RaceLicenceScene *) { models.freed++; };
        m.licence_scene_start = [](void *, RaceLicenceScene *, int32_t channel, const char *name) {
            models.starts.push_back(std::to_string(channel) + ":" + name);
            return 1;
        };
        m.licence_scene_advance = [](void *, RaceLicenceScene *, int32_t channel, float) {
            models.advances[channel]++;
            return 1;
        };
        m.licence_scene_camera = [](void *, const RaceLicenceScene *, float camera[9], float *fov) {
            memcpy(camera, models.camera, sizeof models.camera);
            *fov = models.fov;
            return 1;
        };
        m.motion_open_camera = [](void *, const uint8_t *, uint64_t) { return (RaceMotion *)&models; };
        m.motion_destroy = [](void *, RaceMotion *) { models.motion_freed++; };
        m.motion_start = [](void *, RaceMotion *, int32_t channel, const char *name) {
            models.motion_starts.push_back(std::to_string(channel) + ":" + name);
            return 1;
        };
        m.motion_advance = [](void *, RaceMotion *, int32_t channel, float, int32_t level) {
            // The start camera must run on channel 3; a failure here is reported against whichever
            // test is stepping.
            EXPECT_EQ(channel, 3);
            models.levels.push_back(level);
            return 1;
        };
        m.motion_camera = [](void *, const RaceMotion *, float camera[9], float *fov) {
            memcpy(camera, models.camera, sizeof models.camera);
            *fov = models.fov;
            return 1;
        };
        m.licence_scene_draw = [](void *, const RaceLicenceScene *, const float *, const float *, const float *,
                                  const LicenceStaffPlace staff[3], uint32_t, const uint8_t *, size_t,
                                  const CourseHit ground[3]) {
            models.draws++;
            // An array parameter is really a pointer, so the size has to come from the destination
            // to copy three places.
            memcpy(models.staff, staff, sizeof models.staff);
            memcpy(models.ground, ground, sizeof models.ground);
        };
        race_set_model_hooks(&m);
        RaceViewHooks v = {};
        // Fills the table first, so the camera hook set next replaces whatever it put there.
        race_test_drawing_view(&v, &course_file);
        v.view_set_camera = [](void *, RaceView *, const float *eye, const float *, float fx, float fy, float) {
            // A call without an eye is passed over, which keeps the last real camera and its count
            // for the checks.
            if (!eye)
                return;
            models.cameras++;
            memcpy(models.eye, eye, sizeof models.eye);
            models.lens[0] = fx;
            models.lens[1] = fy;
        };
        race_set_view_hooks(&v);
    }
    ~SceneHooks()
    {
        race_set_model_hooks(nullptr);
        race_set_view_hooks(nullptr);
    }
};

// x, y, z and heading of places 0 and 1. The headings differ, so a scene that ignored the place's
// turn would fail the comparison of the two.
const float kPlaces[2][4] = {{20.0f, 0.0f, -63.5f, 0.0f}, {40.0f, 0.0f, -61.0f, 1.0f}};

// A licence test on a disc written for it. The hooks come first among the members, so they are in
// force before the context exists, and the destructor deletes the context before they are taken
// away.
struct SceneRace {
    SceneHooks hooks;
    RaceFlowDisc disc;
    std::string path;
    // A pointer, because the context can be made only after the constructor's body has written the
    // disc.
    RaceContextPtr *c = nullptr;
    uint8_t row[RACE_ROW_SIZE] = {};
    /* the course's variant `variant` chosen, with `places` authored places;
     * the licence package on the disc when `package` */
    SceneRace(int32_t variant, int places, bool package, uint8_t start_time = 0, bool place_bytes = true)
    {
        row[64] = start_time;
        FixtureVariant v;
        v.grid = disc.disc.oval.surface.points;
        // The count and the bytes of the places are set apart, so place_bytes = false gives a
        // course that promises places it does not hold.
        v.word14 = (uint16_t)places;
        if (place_bytes)
        for (int k = 0; k < places; k++)
            for (float f : kPlaces[k]) {
                // Four floats make 16 bytes a place. kPlaces has two rows, so places must not go
                // above 2.
                uint8_t b[4];
                memcpy(b, &f, 4);
                v.word16.insert(v.word16.end(), b, b + 4);
            }
        // The variant has to be in the surface before the course file is built from it, and both
        // files have to be ready before the disc is written.
        disc.disc.oval.surface.variants.push_back(v);
        disc.disc.course_file = fixture_course({}, {}, disc.disc.oval.surface);
        FixtureCore core = sim_test_race_core();
        // A variant of -1 is stored as 0xFFFFFFFF, the course that names no place set.
        core.put_u32(SIM_TEST_COURSE_OBJECT + 176, (uint32_t)variant);
        disc.disc.core = core.file();
        if (package)
            disc.disc.extra.push_back({"/pit/license_001", std::vector<uint8_t>(300, 7)});
        path = disc.disc.write();
        c = new RaceContextPtr(path);
    }
    ~SceneRace() { delete c; }
    std::string start()
    {
        // Forgets the last attempt's result; otherwise steps would write it into the new race from
        // the first frame.
        decided = -2;
        // Kept across licence_request, which is handed the same row, so that the start time given
        // to the constructor is in place when the race starts.
        uint8_t start_time = row[64];
        RaceRequest request = licence_request(disc, row, "l0a01");
        row[64] = start_time;
        char msg[256];
        testing::internal::CaptureStderr();
        int ok = race_start_prepared(c->c, &request, msg, sizeof msg) && race_load_scene(c->c);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ok, 1) << msg;
        return err;
    }
    /* n frames; the licence's state held at `state` when it is decided
     * (the lifted licence writes its own each step) */
    std::string steps(int n)
    {
        testing::internal::CaptureStderr();
        MainLoopState loop = {};
        for (int i = 0; i < n; i++) {
            // Written again ahead of each frame, since one write would last no longer than the
            // licence's next step.
            if (decided != -2)
                decide(decided);
            race_run_frame(c->c, &loop, 1.0f / 60.0f, nullptr);
        }
        return testing::internal::GetCapturedStderr();
    }
    // -2 stands for no result to hold. It must differ from the states the tests decide, 0, 1 and
    // 2.
    int32_t decided = -2;
    // Writes the state at once and remembers it, so the steps that follow keep it in force.
    void decide(int32_t state)
    {
        decided = state;
        uint32_t context = guest_get(race_session_guest_race(race_session_of(c->c)), RACE_CONTEXT);
        guest_write_u32(context + GUEST_CONTEXT_EXAM, (uint32_t)state);
    }
    uint32_t car() const { return race_session_car_address(race_session_of(c->c), 0); }
};

/* The staff's offsets from the place, turned back by its heading h: the
 * same two numbers wherever the place lies. */
void local_offsets(const LicenceStaffPlace staff[3], const float place[4], float out[3][3])
{
    // The car stands turned round by 3.14 at a place, so that turn belongs to the frame the staff
    // are measured in.
    float h = place[3] + 3.14f;
    for (int k = 0; k < 3; k++) {
        float dx = staff[k].x - place[0], dz = staff[k].z - place[2];
        // The inverse of the turn used for the camera below, where a local z of -10 lands at -10 *
        // sin(h) in x and -10 * cos(h) in z.
        out[k][0] = std::cos(h) * dx - std::sin(h) * dz;
        out[k][1] = std::sin(h) * dx + std::cos(h) * dz;
        out[k][2] = staff[k].heading - h;
    }
}

} // namespace

// Follows one passed attempt from the wait at place 1 to the set-down at place 0, with the frame
// counts chosen to fall on either side of the phase change.
TEST(RaceLicenceSceneRun, TheStaffWaitAtPlaceOneThenTheCarIsSetDownAtPlaceZero)
{
    SceneRace t(0, 2, true);
    int32_t count = -1;
    std::string err = t.start();
    EXPECT_NE(race_licence_place_count(t.c->c, &count), 0u);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(err.find("licence scene:"), std::string::npos) << err;
    // The length of the package file that the constructor put on the disc, so the whole file
    // reached the scene.
    EXPECT_EQ(models.opened, 300u);
    const std::vector<std::string> stand = {"0:license_stand_master", "1:license_stand_staff_1",
                                            "2:license_stand_staff_2"};
    EXPECT_EQ(models.starts, stand);

    /* undecided: the stand sequences, no camera, the staff at place 1 */
    err = t.steps(300);
    EXPECT_EQ(models.starts, stand);
    // One advance a frame for the master, and none for the camera channel while the result is
    // open.
    EXPECT_EQ(models.advances[0], 300);
    EXPECT_EQ(models.advances[3], 0);
    EXPECT_EQ(err.find("licence scene:"), std::string::npos) << err;
    ASSERT_GE(models.draws, 1);
    float at_one[3][3];
    local_offsets(models.staff, kPlaces[1], at_one);
    for (int k = 0; k < 3; k++) {
        EXPECT_NEAR(models.staff[k].y, 0.0f, 1e-4f) << "on the flat oval";
        EXPECT_NEAR(models.ground[k].ny, 1.0f, 1e-4f) << k;
        EXPECT_NE(models.ground[k].leaf, -1) << "the ground found below staff " << k;
    }

    /* passed: 2 s waiting, 2 s fading out, then the set-down (the
     * phases' clocks sum 1/60 s steps, so a phase takes 120 or 121) */
    t.decide(1);
    // Two phases of at least 120 frames end no earlier than frame 240, so at 230 nothing may have
    // started. The 20 after it reach 250, past the latest end at 242.
    err = t.steps(230);
    EXPECT_EQ(models.starts.size(), 3u);
    EXPECT_EQ(err.find("licence scene:"), std::string::npos) << err;
    err = t.steps(20);
    EXPECT_NE(err.find("licence scene: phase 2, license_cam01_seq, authored place 20.000000 -0.000000 -63.500000\n"),
              std::string::npos)
        << err;
    const std::vector<std::string> after = {"0:license_success_master", "1:license_success_staff_1",
                                            "2:license_success_staff_2", "3:license_cam01_seq"};
    // Three stand sequences and four for the result. The check must stop the test when it fails,
    // because the next line steps three entries into the vector.
    ASSERT_EQ(models.starts.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(models.starts.begin() + 3, models.starts.end()), after);
    EXPECT_GE(models.advances[3], 1) << "the camera runs from phase 2";

    /* the staff moved with the car to place 0 and stand as they stood */
    float at_zero[3][3];
    local_offsets(models.staff, kPlaces[0], at_zero);
    for (int k = 0; k < 3; k++)
        for (int j = 0; j < 3; j++)
            EXPECT_NEAR(at_zero[k][j], at_one[k][j], 1e-3f) << "staff " << k << " value " << j;
    EXPECT_FLOAT_EQ(guest_get(t.car(), CAR_HEADING), 3.14f) << "a place at heading 0";
    /* the scene's camera: its local eye (0, 2, -10) turned by 3.14 about
     * the place */
    EXPECT_NEAR(models.eye[0], 20.0f + -10.0f * std::sin(3.14f), 1e-3f);
    EXPECT_NEAR(models.eye[1], 2.0f, 1e-3f);
    EXPECT_NEAR(models.eye[2], -63.5f + -10.0f * std::cos(3.14f), 1e-3f);
    // The fake camera's fov of 1 radian is halved to 0.5: 1 / tan(0.5) is about 1.83 for the
    // second value and 0.70020753 times that, about 1.28, for the first.
    EXPECT_NEAR(models.lens[0], 0.70020753f / std::tan(0.5f), 1e-4f);
    EXPECT_NEAR(models.lens[1], 1.0f / std::tan(0.5f), 1e-4f);
    EXPECT_EQ(guest_get(t.car(), CAR_AI_MODE), 8u);
}

// Keeps one context for four attempts, since the camera's turn has to carry over from race to
// race; the fourth shows it wrapping back to the first.
TEST(RaceLicenceSceneRun, ThreeAttemptsTakeTheThreeCamerasInTurn)
{
    SceneRace t(0, 1, true);
    std::vector<std::string> cameras;
    for (int attempt = 0; attempt < 4; attempt++) {
        t.start();
        /* one place: nothing placed before the result */
        t.steps(1);
        // With a single place there is no place 1 to wait at, so the staff still hold the zeros of
        // the reset.
        EXPECT_EQ(models.staff[0].x, 0.0f);
        // The second attempt fails and the others pass, which shows that the turn of the cameras
        // does not depend on the result.
        t.decide(attempt == 1 ? 0 : 2);
        t.steps(250);
        ASSERT_FALSE(models.starts.empty());
        // The camera's sequence is started after the three staff ones, so it is the last entry.
        cameras.push_back(models.starts.back());
        EXPECT_GT(std::fabs(models.staff[0].x) + std::fabs(models.staff[0].z), 1.0f) << "placed at place 0";
        int freed = models.freed;
        race_end(t.c->c);
        EXPECT_EQ(models.freed, freed + 1);
        // The context lives on, so the hooks' constructor does not run again and the record has to
        // be cleared by hand between attempts.
        models.starts.clear();
        models.staff[0] = {};
    }
    EXPECT_EQ(cameras, (std::vector<std::string>{"3:license_cam01_seq", "3:license_cam02_seq", "3:license_cam03_seq",
                                                 "3:license_cam01_seq"}));
}

TEST(RaceLicenceSceneRun, WithoutPackageFiguresOrPlacesTheTestRunsWithoutTheScene)
{
    struct Case {
        const char *what;
        int32_t variant;
        bool package;
        int open_fails;
        // Whether the load failure is reported: it is for a missing package or figures that cannot
        // be made, while a missing place set passes in silence.
        bool message;
        bool place_bytes;
    } cases[] = {
        {"no /pit/license_001", 0, false, 0, true, true},
        {"figures that cannot be made", 0, true, 1, true, true},
        {"a place set outside the course's", 5, true, 0, false, true},
        {"the course names no place set", -1, true, 0, false, true},
        {"a place set without its places", 0, true, 0, false, false},
    };
    for (const Case &k : cases) {
        SceneRace t(k.variant, 2, k.package, 0, k.place_bytes);
        // Set after SceneRace, whose hooks reset models, and before start, which loads the scene.
        models.open_fails = k.open_fails;
        std::string err = t.start();
        EXPECT_EQ(err.find("licence scene: cannot load package/car geometry\n") != std::string::npos, k.message)
            << k.what << ": " << err;
        t.decide(1);
        // 300 frames are longer than the two phases of about 120, so a scene that was running
        // would have reported its phase by then.
        err = t.steps(300);
        EXPECT_EQ(err.find("licence scene: phase"), std::string::npos) << k.what;
        EXPECT_EQ(models.draws, 0) << k.what;
        // The three stand sequences may have started; a fourth would mean that the result was
        // played.
        EXPECT_LE(models.starts.size(), 3u) << k.what;
        EXPECT_GT(race_step_count(t.c->c), 299u) << k.what << ": the race goes on";
    }
}

TEST(RaceLicenceSceneRun, GroundHeightBelowAPoint)
{
    SceneRace t(0, 2, true);
    t.start();
    // A point on the ground, one 30 above it that must find the same ground below, and one far off
    // the course.
    struct Case {
        float point[3];
        int found;
    } cases[] = {
        {{20.0f, 0.0f, -63.5f}, 1},
        {{20.0f, 30.0f, -63.5f}, 1},
        {{5000.0f, 0.0f, 5000.0f}, 0},
    };
    for (const Case &k : cases) {
        // A value that no ground here has: on a miss the height must still read -7.
        float height = -7.0f;
        CourseHit hit;
        // Filled with a pattern so that the fields checked after a miss must have been written:
        // leaf -1, an upright normal, full shade and surface 0.
        memset(&hit, 0x55, sizeof hit);
        EXPECT_EQ(race_ground_height(t.car(), k.point, &height, &hit), k.found) << k.point[0];
        EXPECT_FLOAT_EQ(hit.ny, 1.0f);
        if (k.found) {
            EXPECT_NEAR(height, 0.0f, 1e-4f);
            EXPECT_NE(hit.leaf, -1);
        } else {
            EXPECT_EQ(height, -7.0f);
            EXPECT_EQ(hit.leaf, -1);
            EXPECT_FLOAT_EQ(hit.shade_a, 1.0f);
            EXPECT_EQ(hit.surface, 0);
        }
    }
    // Car address 0 is answered with 0, and both outputs may be null in that case.
    EXPECT_EQ(race_ground_height(0, cases[0].point, nullptr, nullptr), 0);
}

// Counts the start camera's advances for three values of row byte 64 and checks the level passed
// with each of them.
TEST(RaceLicenceSceneRun, TheStartCameraRunsForTheRowsTimeAndTheLastSecond)
{
    struct Case {
        uint8_t row64;
        size_t advances;
    } cases[] = {{3, 60}, {1, 540}, {2, 660}};
    for (const Case &k : cases) {
        course_file.assign(300, 0);
        // Offset 212 holds the block's position. 220 fits in the low byte and lies inside the
        // 300-byte file.
        course_file[212] = 220; /* the camera motion block at 220 */
        // No place set and no package, so the staff scene stays out and the motion hooks record
        // the start camera alone.
        SceneRace t(-1, 0, false, k.row64);
        t.start();
        // 800 frames outlast the longest run of 660, so the count is final and not cut short by
        // the loop.
        t.steps(800);
        EXPECT_EQ(models.motion_starts, std::vector<std::string>{"3:replay_start_camera1"}) << int(k.row64);
        ASSERT_EQ(models.levels.size(), k.advances) << int(k.row64);
        /* the stage of the frames left: 1 down to 5 in the last second */
        for (size_t i = 0; i < k.advances; i++) {
            int32_t left = (int32_t)(k.advances - 1 - i);
            // The level depends on the frames left, not those gone: of 540 advances the first has
            // 539 left and gets 1, number 480 from zero has 59 left and gets 5. A run of 60 gets 5
            // throughout.
            EXPECT_EQ(models.levels[i], left < 60 ? 5 : left < 120 ? 4 : left < 180 ? 3 : left < 240 ? 2 : 1);
        }
        race_end(t.c->c);
        EXPECT_EQ(models.motion_freed, 1);
    }
    /* a course file of 215 bytes, or without the block's word: no camera */
    for (size_t size : {215, 300}) {
        // The word at 212 needs 216 bytes, so 215 is one short; at 300 bytes the word is there but
        // is zero.
        course_file.assign(size, 0);
        SceneRace t(-1, 0, false, 1);
        t.start();
        t.steps(10);
        EXPECT_TRUE(models.motion_starts.empty()) << size;
    }
    // The course file is a global that the hooks do not reset, so it goes back to one byte for the
    // tests that follow.
    course_file.assign(1, 0);
}

TEST(RaceLicenceSceneRun, TheStartCameraIsPlacedFromTheGridBeforeTheStart)
{
    course_file.assign(300, 0);
    course_file[212] = 220;
    SceneRace t(-1, 0, false, 1);
    t.start();
    // The first frame may move the car on the grid, so its position is read after it and compared
    // with the camera of the second.
    t.steps(1);
    /* the grid place as the first step left it */
    float place[3], heading;
    ASSERT_EQ(race_session_car_position(race_session_of(t.c->c), 0, place, &heading), 1);
    // Counting from here proves that the eye checked below was set during the second frame.
    models.cameras = 0;
    t.steps(1);
    // Put back ahead of the next ASSERT, which would leave the test on failure and the changed
    // file behind.
    course_file.assign(1, 0);
    ASSERT_GE(models.cameras, 1);
    // The fake camera's local eye (0, 2, -10) turned by the car's own heading, without the 3.14 of
    // the staff scene: 10 behind the car and 2 above it.
    EXPECT_NEAR(models.eye[0], place[0] - 10.0f * std::sin(heading), 1e-3f);
    EXPECT_NEAR(models.eye[1], place[1] + 2.0f, 1e-3f);
    EXPECT_NEAR(models.eye[2], place[2] - 10.0f * std::cos(heading), 1e-3f);
    EXPECT_NEAR(models.lens[0], 0.70020753f / std::tan(0.5f), 1e-4f);
}
