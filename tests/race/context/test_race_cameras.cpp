/*
 * The race flow's camera and the cars' poses against a fake race view
 * that records them: each step the session's poses of the player's car
 * and its opponents, the on-car camera of each camera kind from the car's
 * mount records, and the course's TV cameras when they are asked for,
 * with a course that has none and one whose bank gives a shot.
 */
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/app/config/app_hooks.h"
#include "tests/race/context/race_context_start.h"

namespace {

// One recorded pose. For a car, body holds three floats a wheel: steer, spin and travel of wheel w
// at 3 w, 3 w + 1 and 3 w + 2. For an effect frame only the first two floats carry anything.
struct Pose {
    // False both for a slot that was never given and for one whose last call passed a null
    // position, so looking up a missing key in the maps below reads as not shown.
    bool shown = false;
    float position[3] = {}, basis[9] = {}, body[12] = {};
};

// Serves twice: the race gets its address as the opaque RaceView handle, and the hooks get it as
// their user pointer and write to it. The tests then read the same object through the global.
struct CameraView {
    Pose player;
    std::map<int, Pose> opponents;
    std::map<int, Pose> fx; /* shades a and b in body[0], body[1] */
    std::map<int, float> spins; /* wheel spin by opponent index */
    int cameras = 0; /* how often a camera was set */
    // Kept in call order, since one frame may set two cameras and eye and basis below keep only
    // the last. Floats 0 to 2 are the eye, 3 to 11 the rows right, up and back.
    std::vector<std::array<float, 12>> camera_sets; /* eye and basis of each */
    float eye[3] = {}, basis[9] = {}, focal_x = 0, focal_y = 0, near_plane = 0;
    // Starts at -1 so that a race which never sets the visibility is told apart from one that sets
    // 0.
    int visible = -1;
    // The eight floats are the 32 bytes of a mount record: 0 to 2 are the offset and 3 to 5 the
    // angles that the tests pass on to race_session_car_transform, 6 is the lens word.
    std::map<int, std::array<float, 8>> mounts; /* by camera kind */
    // The view hands out a pointer into this string, not a copy, so a test fills it before the
    // scene loads and leaves it alone while the race runs.
    std::string course = "course bytes";
    int graded = -1; /* the colour grade: -1 never set, 0 none, 1 grade */
    float grade[6] = {};
};
// The hooks are lambdas without captures, so what they record must live outside them. There is one
// such object for all tests, which allows one CameraViewHooks at a time.
CameraView view;

// A null position hides the pose but leaves the last position and basis in place, and the basis is
// then not read at all. A null body likewise leaves the last body values.
void keep_pose(Pose *p, const float *position, const float *basis, const float *body)
{
    p->shown = position != nullptr;
    if (position) {
        memcpy(p->position, position, sizeof p->position);
        memcpy(p->basis, basis, sizeof p->basis);
    }
    // Copies all twelve floats, so a caller with fewer values must still pass a full array.
    if (body)
        memcpy(p->body, body, sizeof p->body);
}

// Installs the recording view for the object's lifetime. Declare it before the race context:
// locals are destroyed in reverse order, so the context then goes while its view hooks are still
// set.
struct CameraViewHooks {
    CameraViewHooks()
    {
        // Drops what the test or case before recorded, which is why mounts and course bytes have
        // to be set after this object is built, never before.
        view = CameraView{};
        RaceViewHooks h = {};
        h.user = &view;
        h.view_create = [](void *u, const char *) { return (RaceView *)u; };
        h.view_start_load = [](void *, RaceView *, const char *, const char *, int32_t) { return 1; };
        h.view_poll_loader = [](void *, RaceView *, int) { return 1; };
        h.view_set_player_pose = [](void *u, RaceView *, const float *p, const float *b, const float *body) {
            keep_pose(&((CameraView *)u)->player, p, b, body);
        };
        h.view_set_opponent_pose = [](void *u, RaceView *, int32_t i, const float *p, const float *b,
                                      const float *body) { keep_pose(&((CameraView *)u)->opponents[i], p, b, body); };
        h.view_set_slot_fx = [](void *u, RaceView *, int32_t slot, const float *p, const float *b, float a,
                                float shade_b) {
            // Filled up to twelve floats because keep_pose copies a whole body; the ten behind the
            // two shades are zero.
            float shades[12] = {a, shade_b};
            keep_pose(&((CameraView *)u)->fx[slot], p, b, shades);
        };
        h.view_set_camera = [](void *u, RaceView *, const float *eye, const float *basis, float fx, float fy,
                               float near_plane) {
            CameraView *v = (CameraView *)u;
            v->cameras++;
            std::array<float, 12> set;
            memcpy(set.data(), eye, 3 * sizeof(float));
            memcpy(set.data() + 3, basis, 9 * sizeof(float));
            v->camera_sets.push_back(set);
            memcpy(v->eye, eye, sizeof v->eye);
            memcpy(v->basis, basis, sizeof v->basis);
            v->focal_x = fx;
            v->focal_y = fy;
            v->near_plane = near_plane;
        };
        h.view_set_visible = [](void *u, RaceView *, int on) { ((CameraView *)u)->visible = on; };
        h.view_set_wheel_spin = [](void *u, RaceView *, int32_t i, float degrees) {
            ((CameraView *)u)->spins[i] = degrees;
        };
        h.view_get_car_mount = [](void *u, const RaceView *, int32_t slot, int32_t index, uint8_t out[32]) {
            CameraView *v = (CameraView *)u;
            // Looked up with find, because operator[] would add a zeroed mount and the car would
            // then seem to have one. Slots other than the player's 0 have no mount either; the 0
            // returned is what sends the race down its path without a camera.
            auto m = v->mounts.find(index);
            if (slot != 0 || m == v->mounts.end())
                return 0;
            memcpy(out, m->second.data(), 32);
            return 1;
        };
        h.view_get_course_bytes = [](void *u, const RaceView *, const uint8_t **bytes, size_t *size) {
            CameraView *v = (CameraView *)u;
            *bytes = (const uint8_t *)v->course.data();
            *size = v->course.size();
            return 1;
        };
        h.view_set_color_grade = [](void *u, RaceView *, const float *grade) {
            CameraView *v = (CameraView *)u;
            // A null grade is recorded as 0 and leaves the last six values standing, so a test
            // reads graded first and grade only when it is 1.
            v->graded = grade != nullptr;
            if (grade)
                memcpy(v->grade, grade, sizeof v->grade);
        };
        race_set_view_hooks(&h);
    }
    ~CameraViewHooks() { race_set_view_hooks(nullptr); }
};

/* A race of the test car against one of itself, its scene loaded. */
void expect_floats(const float *got, const float *want, int n, const char *what)
{
    // EXPECT_FLOAT_EQ allows four units in the last place, so this suits values that come from the
    // same computation. Values worked out separately in double need EXPECT_NEAR with a tolerance.
    for (int k = 0; k < n; k++)
        EXPECT_FLOAT_EQ(got[k], want[k]) << what << " [" << k << "]";
}

// Thirty steps run, and then the session is asked for the same poses. The two can be compared
// because no step runs between the last pose given to the view and the question.
TEST(RaceCameras, EachStepGivesTheViewTheCarsPosesAndEffectFrames)
{
    RaceFlowDisc disc;
    CameraViewHooks hooks;
    RaceContextPtr c(disc.path);
    start_race(c);
    for (int i = 0; i < 30; i++)
        race_step(c.c, 1.0 / 60.0);
    const RaceSession *s = race_session_of(c.c);
    for (int32_t car = 0; car < 2; car++) {
        // The player has a member of its own, so car k of the session is opponent k - 1 of the
        // view: car 1 is opponent 0.
        const Pose &p = car == 0 ? view.player : view.opponents[0];
        ASSERT_TRUE(p.shown) << "car " << car;
        float position[3], basis[9];
        RaceWheelSlot wheels[4];
        ASSERT_EQ(race_session_car_pose(s, car, position, basis, wheels), 1);
        expect_floats(p.position, position, 3, "position");
        expect_floats(p.basis, basis, 9, "basis");
        for (int w = 0; w < 4; w++) {
            float steer;
            // The steer word is copied bit by bit into a float; a plain conversion would compare
            // the number its bits spell instead of the angle.
            memcpy(&steer, &wheels[w].steer_bits, sizeof steer);
            EXPECT_FLOAT_EQ(p.body[3 * w], steer) << "car " << car << " wheel " << w;
            EXPECT_FLOAT_EQ(p.body[3 * w + 1], wheels[w].spin);
            EXPECT_FLOAT_EQ(p.body[3 * w + 2], wheels[w].travel);
        }
    }
    // Every opponent index that was ever given has an entry in the map, so the size also catches a
    // pose sent to a slot too many.
    EXPECT_EQ(view.opponents.size(), 1u) << "one opponent slot";
    /* each slot's effect frame: the ground frame with its wheels' shades */
    EXPECT_EQ(view.fx.size(), 2u);
    for (int32_t car = 0; car < 2; car++) {
        float position[3], basis[9], a, b;
        ASSERT_EQ(race_session_car_frame(s, car, position, basis, &a, &b), 1);
        // Effect frames are numbered by car with the player as 0, unlike the opponent poses, which
        // start at the first opponent.
        const Pose &fx = view.fx[car];
        ASSERT_TRUE(fx.shown) << car;
        expect_floats(fx.position, position, 3, "fx position");
        expect_floats(fx.basis, basis, 9, "fx basis");
        EXPECT_FLOAT_EQ(fx.body[0], a);
        EXPECT_FLOAT_EQ(fx.body[1], b);
    }
}

/* A field of twenty, the player and 19 phantoms: the phantoms' poses go
 * to the view's slots after the official cars, a native phantom's wheels
 * turning at its speed (degrees a frame of a 0.3 m wheel). The view keeps
 * each slot's effect frame from the race before, here a full field's:
 * the phantoms' slots lose theirs, so that no phantom's shadow lies where
 * that race's car stood. */
TEST(RaceCameras, ThePhantomsFollowTheOfficialCarsInTheViewsSlots)
{
    // The disc is put together here instead of through RaceFlowDisc, whose index names two
    // phantoms only; this field needs nineteen labels.
    RaceHooks race_hooks;
    RaceDisc disc;
    std::string path = race_disc_with_phantoms(disc, 19);
    PhantomsOn on;
    CameraViewHooks hooks;
    // Has to follow the hooks object, which clears the view. Every slot starts as shown, so a slot
    // reads as not shown afterwards only if the race itself took its frame away with a null
    // position.
    for (int slot = 0; slot < 100; slot++)
        view.fx[slot].shown = true;
    RaceContextPtr c(path);
    start_phantom_field(c, 20);
    /* past the count-down */
    for (int i = 0; i < 420; i++)
        race_step(c.c, 1.0 / 60.0);
    const RaceSession *s = race_session_of(c.c);
    ASSERT_EQ(race_session_phantom_count(s), 19);
    ASSERT_EQ(race_session_official_count(s), 1);
    // Without this a field that never drove off would pass: its speeds and its wheel spins would
    // both be 0 and agree.
    bool moving = false;
    for (int32_t i = 0; i < 19; i++) {
        float position[3], basis[9];
        RaceWheelSlot wheels[4];
        ASSERT_EQ(race_session_phantom_pose(s, i, position, basis, wheels), 1);
        // With one official car, phantom i sits in opponent slot i and in effect slot i + 1.
        const Pose &p = view.opponents[i];
        ASSERT_TRUE(p.shown) << "phantom " << i;
        expect_floats(p.position, position, 3, "position");
        expect_floats(p.basis, basis, 9, "basis");
        double speed = race_session_native_phantom_speed(s, i);
        moving |= speed > 0.0;
        // Speed over the radius gives radians a second, then degrees a second, then degrees a
        // frame. At 30 m/s: 30 / 0.3 = 100 rad/s, 5729.6 degrees a second, 95.5 degrees a frame.
        EXPECT_NEAR(view.spins[i], speed / 0.3 * 57.295776 / 60.0, 1e-4) << "phantom " << i;
        EXPECT_FALSE(view.fx[i + 1].shown) << "phantom " << i;
    }
    EXPECT_TRUE(view.fx[0].shown) << "the player's own frame";
    EXPECT_TRUE(moving) << "the phantoms drive off";
    // Looking up opponents[i] above would add a missing slot, but the check of p.shown has already
    // failed for such a one. Nineteen therefore means that nothing was sent past the last phantom.
    EXPECT_EQ(view.opponents.size(), 19u) << "no slot past the field";
}

TEST(RaceCameras, TheOnCarCameraOfEachKindComesFromItsMount)
{
    // Kinds 0 and 1 show a fixed lens, 1.73205 = 1 / tan(30 degrees), although their mount says
    // 2.0; kind 6 takes its focal length from the mount's lens word. For 0.5 that is atan(2) =
    // 63.43 degrees, times 4/3 = 84.58 degrees, and 1 / tan of it = 0.0949.
    const struct {
        const char *kind;
        float lens, focal;
        int visible;
    } cases[] = {
        {"0", 2.0f, 1.73205f, 0},
        {"1", 2.0f, 1.73205f, 1},
        /* 1 / tan(atan(1 / m) x 4 / 3): m = 1 gives 1 / tan(60 degrees) */
        {"6", 1.0f, 0.57735027f, 1},
        {"6", 0.5f, (float)(1.0 / tan(atan(2.0) * 4.0 / 3.0)), 1},
    };
    RaceFlowDisc disc;
    for (const auto &k : cases) {
        SCOPED_TRACE(std::string("kind ") + k.kind + " lens " + std::to_string(k.lens));
        // Set before the context is made and taken back at the end of the pass, so each kind
        // starts a race of its own under its own switch.
        EnvSwitch kind("KIVO_RACE_VIEW", k.kind);
        CameraViewHooks hooks;
        int32_t kind_number = atoi(k.kind);
        // Offset, then angles, then the lens. The offsets and angles all differ and none is zero,
        // so a swapped or dropped component shows in the eye or in the rows.
        view.mounts[kind_number] = {0.3f, 1.1f, -4.0f, 2.0f, -5.0f, 10.0f, k.lens, 0.0f};
        RaceContextPtr c(disc.path);
        start_race(c);
        race_step(c.c, 1.0 / 60.0);
        ASSERT_GT(view.cameras, 0);
        float eye[3], rows[9];
        const std::array<float, 8> &m = view.mounts[kind_number];
        // The expected camera comes from the session with the same mount. The test therefore
        // checks which mount is used and how its result reaches the view, not the transform's own
        // arithmetic.
        ASSERT_EQ(race_session_car_transform(race_session_of(c.c), 0, kind_number, &m[0], &m[3], eye, rows), 1);
        expect_floats(view.eye, eye, 3, "eye");
        /* the car camera's rows run up, back, right */
        expect_floats(&view.basis[0], &rows[6], 3, "right");
        expect_floats(&view.basis[3], &rows[0], 3, "up");
        expect_floats(&view.basis[6], &rows[3], 3, "back");
        EXPECT_FLOAT_EQ(view.focal_x, k.focal);
        // The vertical focal length follows the horizontal one at a fixed ratio: 1.73205 x 1.30122
        // = 2.25378.
        EXPECT_FLOAT_EQ(view.focal_y, k.focal * 1.30122f);
        EXPECT_FLOAT_EQ(view.near_plane, 0.1f);
        EXPECT_EQ(view.visible, k.visible);
    }
    /* a car without a mount of its kind sets no camera, and its kind still
     * decides whether its body is drawn */
    EnvSwitch kind("KIVO_RACE_VIEW", "0");
    // A new hooks object empties the mounts, so the lookup for kind 0 finds nothing and returns 0.
    CameraViewHooks hooks;
    RaceContextPtr c(disc.path);
    start_race(c);
    race_step(c.c, 1.0 / 60.0);
    EXPECT_EQ(view.cameras, 0);
    EXPECT_EQ(view.visible, 0);
}

/* The course's TV cameras as the race presentation gives them: a bank
 * from the course's bytes and one shot for every frame. */
struct TvCameras {
    // A copy of the bytes the bank was opened on, so they can be compared after the call has
    // returned.
    std::string opened_on;
    DiveShot shot = {};
    float target[4] = {};
    int resets = 0;
};
TvCameras tv;

// Without a bank the cam_dive_open member stays null, so the race sees a presentation that offers
// no such service, not one that fails. The other members are set either way.
struct TvCameraHooks {
    explicit TvCameraHooks(bool has_bank)
    {
        tv = TvCameras{};
        RacePresentHooks h = {};
        h.user = &tv;
        if (has_bank)
            h.cam_dive_open = [](void *u, const uint8_t *course, size_t size) {
                ((TvCameras *)u)->opened_on.assign((const char *)course, size);
                // Any heap block will do as the bank, since no hook here looks inside it. It has
                // to come from malloc: no hook to destroy it is given, and the race frees it
                // itself.
                return (DiveCameraBank *)malloc(16);
            };
        h.cam_dive_reset = [](void *u, DiveCameraBank *) { ((TvCameras *)u)->resets++; };
        // Puts laps 1000 m apart: 50 m into lap 2 becomes 2050 m.
        h.cam_dive_unwrap_distance = [](void *, const DiveCameraBank *, float distance, int32_t lap) {
            return distance + 1000.0f * (float)lap;
        };
        // Keeps the last car handed in and answers every call with the scripted shot, so whether a
        // camera results depends only on the shot's own values.
        h.cam_dive_eval = [](void *u, DiveCameraBank *, const float car[4], DiveShot *shot) {
            TvCameras *t = (TvCameras *)u;
            memcpy(t->target, car, sizeof t->target);
            *shot = t->shot;
            return 1;
        };
        race_set_present_hooks(&h);
    }
    ~TvCameraHooks() { race_set_present_hooks(nullptr); }
};

TEST(RaceCameras, ACourseWithoutTvCamerasSaysSoOnceAndShowsTheOnCarCamera)
{
    RaceFlowDisc disc;
    EnvSwitch tv_on("KIVO_RACE_TV", "1");
    CameraViewHooks hooks;
    TvCameraHooks present(false);
    // The race falls back to kind 1 when KIVO_RACE_VIEW is not set, so this is the mount the
    // on-car camera needs here.
    view.mounts[1] = {0.0f, 1.5f, 5.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f};
    RaceContextPtr c(disc.path);
    start_race(c);
    // Captured from here, after the start, so the line is expected from the first steps and not
    // from the loading of the scene.
    testing::internal::CaptureStdout();
    for (int i = 0; i < 3; i++)
        race_step(c.c, 1.0 / 60.0);
    std::string out = testing::internal::GetCapturedStdout();
    const std::string line = "race: no TV cameras (REP4 +0xB0) on this course\n";
    ASSERT_NE(out.find(line), std::string::npos) << out;
    // The second search starts one character past the first hit, so it finds only a second copy of
    // the line.
    EXPECT_EQ(out.find(line, out.find(line) + 1), std::string::npos) << "once a race";
    EXPECT_EQ(view.cameras, 3) << "the on-car camera each frame";
    EXPECT_FLOAT_EQ(view.focal_x, 1.73205f);
}

TEST(RaceCameras, ATvShotIsLookedAtWithItsRoll)
{
    const struct {
        float eye[3], target[3], roll;
    } cases[] = {
        {{10.0f, 5.0f, -3.0f}, {0.0f, 1.0f, 4.0f}, 0.0f},
        {{-2.0f, 8.0f, 7.0f}, {3.0f, 0.5f, -1.0f}, 30.0f},
    };
    RaceFlowDisc disc;
    EnvSwitch tv_on("KIVO_RACE_TV", "1");
    for (const auto &k : cases) {
        SCOPED_TRACE("roll " + std::to_string(k.roll));
        CameraViewHooks hooks;
        TvCameraHooks present(true);
        // Must follow the TvCameraHooks object, whose constructor clears tv and with it the shot.
        memcpy(tv.shot.eye, k.eye, sizeof k.eye);
        memcpy(tv.shot.target, k.target, sizeof k.target);
        tv.shot.roll = k.roll;
        tv.shot.focal_x = 2.5f;
        tv.shot.focal_y = 3.25f;
        RaceContextPtr c(disc.path);
        start_race(c);
        race_step(c.c, 1.0 / 60.0);
        EXPECT_EQ(tv.opened_on, view.course) << "the bank over the loaded course's bytes";
        float position[3], heading;
        ASSERT_EQ(race_session_car_position(race_session_of(c.c), 0, position, &heading), 1);
        // Only the three position floats of the four handed to the shot are compared.
        expect_floats(tv.target, position, 3, "the followed car");
        /* the look-at basis worked in double */
        double back[3], right[3], up[3], n = 0, h;
        // Fills back with eye minus target and sums its square on the way. The first case gives
        // (10, 4, -7) and n = 100 + 16 + 49 = 165.
        for (int i = 0; i < 3; i++)
            n += (back[i] = (double)k.eye[i] - k.target[i]) * back[i];
        for (double &b : back)
            b /= sqrt(n);
        // The length of the back direction on the ground plane. It divides the right row below, so
        // this construction needs a shot that does not look straight up or down.
        h = sqrt(back[0] * back[0] + back[2] * back[2]);
        // Right is world up (0, 1, 0) crossed with back, scaled to length 1. Its y is 0, which
        // keeps the horizon level before the roll; up then follows as back crossed with right.
        right[0] = back[2] / h, right[1] = 0, right[2] = -back[0] / h;
        up[0] = back[1] * right[2] - back[2] * right[1];
        up[1] = back[2] * right[0] - back[0] * right[2];
        up[2] = back[0] * right[1] - back[1] * right[0];
        // The roll turns the right and up rows about back: at 30 degrees the right row is 0.866
        // right + 0.5 up. The back row is the same with and without a roll.
        double r = k.roll * M_PI / 180.0;
        for (int i = 0; i < 3; i++) {
            EXPECT_NEAR(view.basis[i], right[i] * cos(r) + up[i] * sin(r), 1e-5) << "right " << i;
            EXPECT_NEAR(view.basis[3 + i], up[i] * cos(r) - right[i] * sin(r), 1e-5) << "up " << i;
            EXPECT_NEAR(view.basis[6 + i], back[i], 1e-5) << "back " << i;
        }
        expect_floats(view.eye, k.eye, 3, "eye");
        EXPECT_FLOAT_EQ(view.focal_x, 2.5f);
        EXPECT_FLOAT_EQ(view.focal_y, 3.25f);
        EXPECT_EQ(view.visible, 1);
        race_end(c.c); /* frees the bank (the sanitizer's leak check) */
    }
    /* a shot that looks straight down gives no camera: the on-car one */
    CameraViewHooks hooks;
    TvCameraHooks present(true);
    // The new shot is zero but for this, so the eye stands at (0, 10, 0) over a target at the
    // origin: back is (0, 1, 0), its length on the ground is 0, and no right row can be formed.
    tv.shot.eye[1] = 10.0f;
    view.mounts[1] = {0.0f, 1.5f, 5.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f};
    RaceContextPtr c(disc.path);
    start_race(c);
    race_step(c.c, 1.0 / 60.0);
    EXPECT_FLOAT_EQ(view.focal_x, 1.73205f);
    // The reset hook runs once over the start and the one step, even though the shot it leads to
    // is not used.
    EXPECT_EQ(tv.resets, 1);
}

} // namespace

namespace {

/* The course's start camera as the race presentation gives it: the shots
 * opened over the block the course file's word at +208 points at, and
 * every evaluation kept with the frames left before the start. */
struct StartShots {
    // Where the block began, counted from the start of the course bytes, and how many bytes were
    // offered. Both stay 0 while nothing has been opened.
    size_t opened_at = 0, opened_size = 0;
    int destroyed = 0;
    // In the car's frame: x to the side, y up, z along the heading. This shot stands 1 m aside, 2
    // m up and 8 m behind, and looks at a point 1 m above the car.
    float local[9] = {1.0f, 2.0f, -8.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f}; /* eye, target, up */
    // Half the angle of view in radians: 0.5 gives a focal length of 1 / tan(0.5) = 1.8305.
    float lens = 0.5f;
    struct Eval {
        int32_t frames, shot;
        float time;
    };
    std::vector<Eval> evals;
    // The evaluation hook asks this session for the countdown, so a test has to set it after the
    // race has started and before the first step, and again when a replay takes the race's place.
    const RaceSession *session = nullptr;
};
StartShots start;
// Start of the course bytes, from which the open hook measures its offset. It must point into
// view.course as the view hands it out, so it is taken after the last change to that string.
const uint8_t *start_course = nullptr;

struct StartCameraHooks {
    StartCameraHooks()
    {
        start = StartShots{};
        RacePresentHooks h = {};
        h.user = &start;
        h.cam_start_open = [](void *u, const uint8_t *data, size_t size) {
            StartShots *s = (StartShots *)u;
            // The race passes a pointer into the course bytes themselves, so the difference is the
            // block's offset in the file.
            s->opened_at = (size_t)(data - start_course);
            s->opened_size = size;
            return (StartCamera *)malloc(8);
        };
        h.cam_start_destroy = [](void *u, StartCamera *camera) {
            ((StartShots *)u)->destroyed++;
            // Pairs with the malloc in cam_start_open: the block belongs to the race in between,
            // and this hook is the only place that gives it back.
            free(camera);
        };
        h.cam_start_eval = [](void *u, const StartCamera *, int32_t shot, float time, float out[9], float *lens) {
            StartShots *s = (StartShots *)u;
            RaceCarStatus status;
            // Read at the moment of the evaluation, so each record ties a shot and its time to the
            // frames left then, not to those left after the step.
            race_session_car_status(s->session, 0, &status);
            s->evals.push_back({status.countdown_base, shot, time});
            memcpy(out, s->local, sizeof s->local);
            *lens = s->lens;
            return 1;
        };
        race_set_present_hooks(&h);
    }
    ~StartCameraHooks() { race_set_present_hooks(nullptr); }
};

// Steps through the whole countdown first and checks the recorded evaluations afterwards, which
// spares the test from stopping at each frame count it wants to look at.
TEST(RaceCameras, TheStartCameraPlaysItsShotsThroughTheCountDown)
{
    RaceFlowDisc disc;
    CameraViewHooks hooks;
    StartCameraHooks present;
    view.mounts[1] = {0.0f, 1.5f, 5.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f};
    /* the oval's course file with its start camera block at 300 */
    view.course.assign(disc.disc.oval.file.begin(), disc.disc.oval.file.end());
    // The block is placed at 300, so the file has to be longer than that for the offset to lie
    // inside it.
    ASSERT_GT(view.course.size(), 400u);
    // Writes 300 as a little-endian word: 300 = 0x012C gives the bytes 2C, 01, 00, 00.
    for (int k = 0; k < 4; k++)
        view.course[208 + (size_t)k] = (char)(k == 0 ? 300 & 0xFF : k == 1 ? 300 >> 8 : 0);
    start_course = (const uint8_t *)view.course.data();
    RaceContextPtr c(disc.path);
    start_race(c);
    start.session = race_session_of(c.c);
    // Larger than any real countdown, so that the loop is entered; the limit of 1200 steps ends a
    // race that never counts down.
    int32_t last_frames = 1 << 30;
    for (int i = 0; i < 1200 && last_frames > 0; i++) {
        race_step(c.c, 1.0 / 60.0);
        RaceCarStatus status;
        ASSERT_EQ(race_session_car_status(start.session, 0, &status), 1);
        last_frames = status.countdown_base;
    }
    EXPECT_EQ(start.opened_at, 300u);
    // The block's own length is not known to the race, so it offers everything from the block to
    // the end of the file.
    EXPECT_EQ(start.opened_size, view.course.size() - 300u);
    ASSERT_FALSE(start.evals.empty());
    /* s = (frames - 60) / 60 seconds before the start camera ends; the
     * shots 0, 1 and 2 end 9, 2 and 1 s before */
    const struct {
        // A shot's time is its mark (9, 2 or 1 s) less s. 130 frames give s = 70 / 60 = 1.1667,
        // below 2 and above 1, so shot 1 at 2 - 1.1667 = 0.8333; 119 frames give s = 59 / 60, so
        // shot 2 at 1 / 60.
        int32_t frames, shot;
        float time;
    } wanted[] = {{75, 2, 0.75f}, {130, 1, 0.8333333f}, {61, 2, 0.98333333f}, {119, 2, 0.016666668f}};
    for (const auto &w : wanted) {
        // Without this flag a frame count that was never evaluated would pass, since the
        // comparisons inside the loop would not run.
        bool seen = false;
        for (const auto &e : start.evals)
            if (e.frames == w.frames) {
                seen = true;
                EXPECT_EQ(e.shot, w.shot) << w.frames << " frames";
                EXPECT_NEAR(e.time, w.time, 1e-5) << w.frames << " frames";
            }
        EXPECT_TRUE(seen) << w.frames << " frames";
    }
    for (const auto &e : start.evals) {
        EXPECT_GT(e.frames, 60) << "the start camera ends 60 frames before the start";
        // 600 frames give s = 540 / 60 = 9, the start of shot 0. Any earlier frame holds that shot
        // at time 0 instead of going negative.
        if (e.frames >= 600)
            EXPECT_TRUE(e.shot == 0 && e.time == 0.0f) << e.frames << " frames";
    }
    EXPECT_FLOAT_EQ(view.focal_x, 1.73205f) << "the on-car camera after the start camera";
    race_end(c.c);
    // race_end gives the shots back, and exactly once: a second call would free the same block
    // again.
    EXPECT_EQ(start.destroyed, 1);
}

/* A replay's start camera: its block at the course word +212, five shots
 * over its own steps, running on to a second after the start. */
TEST(RaceCameras, TheReplaysStartCameraRunsOnItsOwnStepsPastTheStart)
{
    EnvSwitch drive("KIVO_RACE_TEST_DRIVE", "1");
    RaceFlowDisc disc;
    CameraViewHooks hooks;
    StartCameraHooks present;
    view.mounts[1] = {0.0f, 1.5f, 5.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f};
    view.course.assign(disc.disc.oval.file.begin(), disc.disc.oval.file.end());
    ASSERT_GT(view.course.size(), 400u);
    for (int k = 0; k < 4; k++) {
        // Both words are written, the race's to 300 and the replay's to 320 (0x0140, bytes 40,
        // 01), so the offset that is opened tells which of them was followed.
        view.course[208 + (size_t)k] = (char)(k == 0 ? 300 & 0xFF : k == 1 ? 300 >> 8 : 0);
        view.course[212 + (size_t)k] = (char)(k == 0 ? 320 & 0xFF : k == 1 ? 320 >> 8 : 0);
    }
    start_course = (const uint8_t *)view.course.data();
    RaceContextPtr c(disc.path);
    start_race(c);
    start.session = race_session_of(c.c);
    // Fifteen seconds of race, which give the replay something to play back.
    for (int i = 0; i < 900; i++)
        race_step(c.c, 1.0 / 60.0);
    char msg[256];
    ASSERT_EQ(race_start_replay(c.c, msg, sizeof msg), 1) << msg;
    ASSERT_EQ(race_load_scene(c.c), 1);
    // Forgets the live race's shots, so that everything checked below comes from the replay. It
    // also clears the session pointer, hence the next line. The replay opens its block while
    // stepping, after this point, or opened_at would stay 0.
    start = StartShots{};
    start.session = race_session_of(c.c);
    for (int i = 0; i < 900; i++)
        race_step(c.c, 1.0 / 60.0);
    EXPECT_EQ(start.opened_at, 320u) << "the replay's block";
    ASSERT_FALSE(start.evals.empty());
    /* n frames before the start leave s = (n + 60) / 60 s of the camera;
     * the shots 0 ... 4 end 11, 4, 3, 2 and 1 s before */
    const struct {
        // With the marks 11, 4, 3, 2 and 1: 170 frames give s = 230 / 60 = 3.8333, so shot 1 at 4
        // - 3.8333 = 1/6. A frame right on a mark still belongs to the earlier shot: 120 frames
        // give s = 3 and shot 1 at time 1, not shot 2 at 0.
        int32_t frames, shot;
        float time;
    } wanted[] = {{180, 0, 7.0f},     {170, 1, 1.0f / 6.0f}, {120, 1, 1.0f},
                  {90, 2, 0.5f},      {30, 3, 0.5f},         {1, 3, 2.0f - 61.0f / 60.0f}};
    // The camera has to be running by 180 frames before the start, or the first wanted frame could
    // not have been seen.
    EXPECT_GE(start.evals.front().frames, 180);
    for (const auto &w : wanted) {
        bool seen = false;
        for (const auto &e : start.evals)
            if (e.frames == w.frames) {
                seen = true;
                EXPECT_EQ(e.shot, w.shot) << w.frames << " frames";
                EXPECT_NEAR(e.time, w.time, 1e-4) << w.frames << " frames";
            }
        EXPECT_TRUE(seen) << w.frames << " frames";
    }
    /* a second past the start, the last shot to its end */
    int after = 0;
    // At the start itself s = 60 / 60 = 1, which still belongs to shot 3 by the rule for marks;
    // from the next frame on it is shot 4.
    for (const auto &e : start.evals)
        if (e.frames <= 0) {
            EXPECT_EQ(e.shot, after == 0 ? 3 : 4) << after << " frames after the start";
            after++;
        }
    // Sixty evaluations, the start and 59 frames after it. The last has s = 1 / 60, so the shot
    // ends at 1 - 1/60 and not at a full second.
    EXPECT_EQ(after, 60);
    EXPECT_NEAR(start.evals.back().time, 1.0f - 1.0f / 60.0f, 1e-4);
    EXPECT_FLOAT_EQ(view.focal_x, 1.73205f) << "the on-car camera after the start camera";
}

TEST(RaceCameras, AStartShotIsPlacedBehindTheCarOnItsSideOfTheGrid)
{
    RaceFlowDisc disc;
    CameraViewHooks hooks;
    StartCameraHooks present;
    view.course.assign(disc.disc.oval.file.begin(), disc.disc.oval.file.end());
    // The same block offset as in the tests above, 44 + 1 x 256 = 300. The upper two bytes of the
    // word are left as the course file has them.
    view.course[208] = (char)44;
    view.course[209] = (char)1;
    start_course = (const uint8_t *)view.course.data();
    RaceContextPtr c(disc.path);
    start_race(c);
    start.session = race_session_of(c.c);
    /* step to 130 frames before the start: shot 1 at the car */
    RaceCarStatus status;
    for (int i = 0; i < 1200; i++) {
        race_step(c.c, 1.0 / 60.0);
        ASSERT_EQ(race_session_car_status(start.session, 0, &status), 1);
        if (status.countdown_base <= 130)
            break;
    }
    // The loop leaves at 130 or below. The exact count matters: it puts the frame inside shot 1 (s
    // = 1.1667), and the car is read at the very step whose camera is checked.
    ASSERT_EQ(status.countdown_base, 130);
    ASSERT_FALSE(start.evals.empty());
    EXPECT_EQ(start.evals.back().shot, 1);
    float p[3], h;
    ASSERT_EQ(race_session_car_position(start.session, 0, p, &h), 1);
    // Only the sideways part is mirrored. At heading 0 an even index puts the eye at the car + (1,
    // 2, -8), an odd one at the car + (-1, 2, -8).
    double mirror = (status.order_index & 1) ? -1.0 : 1.0;
    const float *l = start.local;
    // Turns the shot by the heading about the vertical axis: world x takes x cos h + z sin h,
    // world z takes z cos h - x sin h, and the height is simply added.
    double eye[3] = {p[0] + mirror * l[0] * cos(h) + l[2] * sin(h), p[1] + (double)l[1],
                     p[2] + l[2] * cos(h) - mirror * l[0] * sin(h)};
    double target[3] = {p[0] + mirror * l[3] * cos(h) + l[5] * sin(h), p[1] + (double)l[4],
                        p[2] + l[5] * cos(h) - mirror * l[3] * sin(h)};
    for (int k = 0; k < 3; k++)
        EXPECT_NEAR(view.eye[k], eye[k], 1e-4) << k;
    // At heading 0 and an even index back is (1, 1, -8) before scaling, with n = 1 + 1 + 64 = 66.
    double back[3], n = 0;
    for (int k = 0; k < 3; k++)
        n += (back[k] = eye[k] - target[k]) * back[k];
    for (int k = 0; k < 3; k++)
        EXPECT_NEAR(view.basis[6 + k], back[k] / sqrt(n), 1e-5) << "back " << k;
    /* up (0, 1, 0) x back, normalised */
    double right[3] = {back[2], 0.0, -back[0]}, rn = sqrt(back[2] * back[2] + back[0] * back[0]);
    for (int k = 0; k < 3; k++)
        EXPECT_NEAR(view.basis[k], right[k] / rn, 1e-5) << "right " << k;
    // The lens is a half angle, not a focal length: the view gets 1 / tan(0.5) = 1.8305, and from
    // it the vertical length by the usual ratio.
    EXPECT_NEAR(view.focal_x, 1.0 / tan(0.5), 1e-5);
    EXPECT_NEAR(view.focal_y, view.focal_x * 1.30122, 1e-5);
    EXPECT_EQ(view.visible, 1);
}

/* No shots: a short course file, a zero word, or one past the file's end. */
TEST(RaceCameras, WithoutStartShotsTheOnCarCameraShowsTheCountDown)
{
    RaceFlowDisc disc;
    // Case 0 writes a zero word and case 1 an offset far past the end of the file. Case 2 leaves
    // the word alone and cuts the file to 255 bytes.
    const uint32_t words[] = {0u, 0xFFFFFFF0u};
    for (int k = 0; k < 3; k++) {
        SCOPED_TRACE(k);
        CameraViewHooks hooks;
        StartCameraHooks present;
        view.mounts[1] = {0.0f, 1.5f, 5.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f};
        view.course.assign(disc.disc.oval.file.begin(), disc.disc.oval.file.end());
        if (k < 2)
            memcpy(&view.course[208], &words[k], 4);
        else
            view.course.resize(255);
        RaceContextPtr c(disc.path);
        start_race(c);
        for (int i = 0; i < 3; i++)
            race_step(c.c, 1.0 / 60.0);
        // Still the starting value, so the open hook was not called: the offset is judged before
        // anything is opened, not by a failing open.
        EXPECT_EQ(start.opened_size, 0u);
        EXPECT_TRUE(start.evals.empty());
        EXPECT_FLOAT_EQ(view.focal_x, 1.73205f);
    }
}

// The race camera goes on being set under the inspection camera, which then overrides it within
// the same frame. The test reads both from camera_sets.
TEST(RaceCameras, TheInspectionCameraTakesOverFromTheRaceCamera)
{
    RaceFlowDisc disc;
    CameraViewHooks hooks;
    view.mounts[1] = {0.0f, 1.5f, 5.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f};
    RaceContextPtr c(disc.path);
    testing::internal::CaptureStdout();
    // With no scene there is nothing to inspect, and the call must neither print nor leave the
    // camera switched on for later.
    race_toggle_inspection(c.c);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "no race scene yet";
    start_race(c);
    race_step(c.c, 1.0 / 60.0);
    float focal_x = view.focal_x, near_plane = view.near_plane;
    testing::internal::CaptureStdout();
    race_toggle_inspection(c.c);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "race: inspection camera on (F3; WASD, Q/E, arrows, Shift)\n");
    // Leaves only the cameras of the next step in the list, so index 0 is the race camera and
    // index 1 the inspection camera.
    view.camera_sets.clear();
    race_step(c.c, 1.0 / 60.0);
    /* the race camera of the frame the inspection camera starts from */
    ASSERT_EQ(view.camera_sets.size(), 2u);
    // Copied, since the twenty steps below add to the vector and may move its storage.
    const std::array<float, 12> race_camera = view.camera_sets[0];
    const float *eye = race_camera.data(), *basis = eye + 3;
    for (int i = 0; i < 20; i++)
        race_step(c.c, 1.0 / 60.0);
    /* no key held: the camera stays where the race camera was, looking the
     * same way, levelled */
    expect_floats(view.eye, eye, 3, "eye");
    for (int k = 0; k < 3; k++)
        EXPECT_NEAR(view.basis[6 + k], basis[6 + k], 1e-5f) << "back " << k;
    // The right row has no height and, by the next line, length 1 on the ground plane. A tilt of
    // the race camera is therefore dropped while its view direction is kept.
    EXPECT_FLOAT_EQ(view.basis[1], 0.0f) << "the right row is level";
    EXPECT_NEAR(view.basis[0] * view.basis[0] + view.basis[2] * view.basis[2], 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(view.focal_x, focal_x);
    EXPECT_FLOAT_EQ(view.near_plane, near_plane);
    EXPECT_EQ(view.visible, 1);
    testing::internal::CaptureStdout();
    race_toggle_inspection(c.c);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "race: inspection camera off (F3; WASD, Q/E, arrows, Shift)\n");
}

TEST(RaceCameras, TheCinemaCameraFliesFromTheRaceCameraAndPutsItBack)
{
    RaceFlowDisc disc;
    CameraViewHooks hooks;
    view.mounts[1] = {0.0f, 1.5f, 5.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f};
    RaceContextPtr c(disc.path);
    // The return value is the state after the call, so 0 here means that the toggle was refused.
    EXPECT_EQ(race_toggle_cinema(c.c), 0) << "no race scene yet";
    EXPECT_EQ(race_cinema_key(c.c, 'p'), 0) << "keys are not the cinema's while it is off";
    start_race(c);
    race_step(c.c, 1.0 / 60.0);
    // The camera to come back to. Taken before the toggle, because the later steps overwrite
    // view.eye and view.basis.
    std::array<float, 12> entry;
    memcpy(entry.data(), view.eye, 3 * sizeof(float));
    memcpy(entry.data() + 3, view.basis, 9 * sizeof(float));
    float focal_x = view.focal_x, focal_y = view.focal_y;
    testing::internal::CaptureStdout();
    ASSERT_EQ(race_toggle_cinema(c.c), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "F9 cinema: WASD/QE move, mouse look, wheel lens, F follow, G mount, T aim, Tab car, B depth of field, "
              "Z/C roll, P hold, H HUD, Home reset\n");
    EXPECT_EQ(race_cinema_active(c.c), 1);
    // Starts from a race that is not held, so that the P that follows holds it.
    race_set_held(c.c, 0);
    EXPECT_EQ(race_cinema_key(c.c, 'p'), 1) << "P holds the race";
    for (int i = 0; i < 10; i++)
        race_step(c.c, 1.0 / 60.0);
    /* no window, so no key or look counts: the camera stays at the entry
     * pose, with the cinema's near plane, the car shown */
    expect_floats(view.eye, entry.data(), 3, "eye");
    for (int k = 0; k < 9; k++)
        EXPECT_NEAR(view.basis[k], entry[3 + k], 1e-5f) << "basis " << k;
    EXPECT_FLOAT_EQ(view.near_plane, 0.03f);
    EXPECT_EQ(view.visible, 1);
    /* the wheel's zoom stops at its two ends, focal y keeping its ratio */
    const struct {
        // The rows build on each other. 40 x 30 runs into the long end at 11.43, -20 x 60 from
        // there into the wide end at 0.268, and the last row starts at that end: three notches of
        // 0.09 give 0.268 x e^0.27 = 0.3511.
        int wheel, turns;
        float focal;
    } zooms[] = {{40, 30, 11.43f}, {-20, 60, 0.268f}, {3, 1, 0.268f * expf(0.27f)}};
    for (const auto &z : zooms) {
        for (int i = 0; i < z.turns; i++)
            race_cinema_look(c.c, 0, 0, z.wheel);
        // The wheel only changes the wanted lens; the view gets it with the next frame, even while
        // the race is held.
        race_step(c.c, 1.0 / 60.0);
        EXPECT_NEAR(view.focal_x, z.focal, 1e-4f) << z.wheel;
        EXPECT_NEAR(view.focal_y / view.focal_x, focal_y / focal_x, 1e-4f);
    }
    /* F9 again: the race camera back, the race no longer held */
    view.camera_sets.clear();
    EXPECT_EQ(race_toggle_cinema(c.c), 0);
    // No step runs between the toggle and this check: leaving the cinema sets the race camera at
    // once. Otherwise a held race would keep showing the cinema's last picture.
    ASSERT_FALSE(view.camera_sets.empty());
    expect_floats(view.camera_sets.back().data(), entry.data(), 3, "eye put back");
    EXPECT_EQ(race_cinema_active(c.c), 0);
    uint32_t frame = race_session_frame(race_session_of(c.c));
    race_step(c.c, 1.0 / 60.0);
    EXPECT_GT(race_session_frame(race_session_of(c.c)), frame) << "the race steps again: no longer held";
}

/* A race seen from its chase mount, one step run; `eye` is the race
 * camera's eye then. */
struct CinemaRace {
    // The order of the members counts. They are built from the top, so c can use disc.path and
    // starts with the view hooks set, and they are destroyed from the bottom, so the context goes
    // first.
    RaceFlowDisc disc;
    CameraViewHooks hooks;
    RaceContextPtr c{disc.path};
    float eye[3] = {};
    CinemaRace()
    {
        view.mounts[1] = {0.0f, 1.5f, 5.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f};
        start_race(c);
        race_step(c.c, 1.0 / 60.0);
        memcpy(eye, view.eye, sizeof eye);
    }
};

/* The menus after a race take the cinema camera away with the race's
 * presentation: the race camera is put back. */
TEST(RaceCameras, TheRacesPresentationResetLeavesTheCinema)
{
    CinemaRace race;
    RaceContextPtr &c = race.c;
    testing::internal::CaptureStdout();
    ASSERT_EQ(race_toggle_cinema(c.c), 1);
    testing::internal::GetCapturedStdout();
    // Cleared after the toggle, so a camera found below can only come from the reset; no step runs
    // in between.
    view.camera_sets.clear();
    race_reset_presentation(c.c);
    EXPECT_EQ(race_cinema_active(c.c), 0);
    ASSERT_FALSE(view.camera_sets.empty());
    expect_floats(view.camera_sets.back().data(), race.eye, 3, "eye put back");
}

/* A frame too short for a race step moves no camera once the race is
 * heard, except the cinema camera flying over the running race. */
TEST(RaceCameras, TheCinemaCameraMovesOnFramesWithoutAStep)
{
    // Only its address is used, as the sound's handle. Being static, it can be named in the lambda
    // without a capture, which a plain function pointer could not carry.
    static int sound;
    RaceSoundHooks s = {};
    s.sound_race_create = [](void *, const char *, RaceSession *, const void *, int) { return (RaceSound *)&sound; };
    race_set_sound_hooks(&s);
    const struct {
        bool cinema, moved;
        const char *what;
    } cases[] = {{false, false, "the race camera waits for the next step"}, {true, true, "the cinema camera moves"}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        CinemaRace race;
        RaceContextPtr &c = race.c;
        if (k.cinema) {
            testing::internal::CaptureStdout();
            ASSERT_EQ(race_toggle_cinema(c.c), 1);
            testing::internal::GetCapturedStdout();
        }
        // Taken after the toggle, so that the comparison covers the one short frame and nothing
        // else.
        uint32_t steps = race_step_count(c.c);
        int before = view.cameras;
        // A quarter of a step of 1/60 s. The assertion after it makes sure that no step ran, for a
        // step would move the race camera as well and prove nothing.
        race_step(c.c, 1.0 / 240.0);
        ASSERT_EQ(race_step_count(c.c), steps) << "no step ran";
        EXPECT_EQ(view.cameras > before, k.moved);
        race_end(c.c);
    }
    race_set_sound_hooks(nullptr);
}

TEST(RaceCameras, TheCinemaAimsAtTheCarAndFreezesItsLookWithoutInputFocus)
{
    CinemaRace race;
    RaceContextPtr &c = race.c;
    const float *eye = race.eye;
    ASSERT_EQ(race_toggle_cinema(c.c), 1);
    EXPECT_EQ(race_cinema_key(c.c, 'f'), 1) << "follow, aiming at the car";
    /* no window has the input focus here: the look is dropped, the eye
     * stays, the camera turns to the point above the car */
    race_cinema_look(c.c, 4000, -100000, 0);
    // Half a second of frames lets the turn towards the car come to its end before the direction
    // is compared.
    for (int i = 0; i < 30; i++)
        race_step(c.c, 1.0 / 60.0);
    for (int k = 0; k < 3; k++)
        EXPECT_NEAR(view.eye[k], eye[k], 1e-3f) << "eye " << k << ", round the car at its distance";
    float position[3], body[9];
    ASSERT_EQ(race_session_car_pose(race_session_of(c.c), 0, position, body, nullptr), 1);
    float d[3], n = 0;
    for (int k = 0; k < 3; k++) {
        // The aim is 0.65 m along the car's up direction, which is column 1 of its basis (body[1],
        // body[4], body[7]), so it tilts with the car. The view's back row points the other way,
        // hence the minus sign in the comparison.
        d[k] = position[k] + 0.65f * body[3 * k + 1] - eye[k];
        n += d[k] * d[k];
    }
    n = sqrtf(n);
    for (int k = 0; k < 3; k++)
        EXPECT_NEAR(-view.basis[6 + k], d[k] / n, 1e-4f) << "looking at the car, axis " << k;
    race_cinema_key(c.c, 27);
    EXPECT_EQ(race_cinema_active(c.c), 0) << "Esc leaves";
}

} // namespace

namespace {

/* The noise's lattice gradient and value worked in double, the hash in
 * unsigned 32-bit arithmetic as it is defined (negative points wrap). */
double lattice_gradient(int64_t j, uint32_t seed)
{
    // The cast wraps negative points: -1 becomes 0xFFFFFFFF. Signed arithmetic would overflow
    // here, which C++ leaves undefined.
    uint32_t h = seed + (uint32_t)j * 0x9E3779B9u;
    h = (h ^ (h >> 16)) * 0x85EBCA6Bu;
    // The low 16 bits run from 0 to 65535, and the division and subtraction spread them evenly
    // over -1 to 1.
    return (double)((h ^ (h >> 13)) & 0xFFFFu) / 32767.5 - 1.0;
}

// Each lattice point pulls along its own slope, and a smooth weight blends the two. With slopes 1
// and -1 at f = 0.5, a and b are both 0.5 and the result is 2 x 0.5 = 1, the largest value
// possible there.
double noise_in_double(double x, uint32_t seed)
{
    // floor, not a cast, so that f stays in 0 to 1 below zero as well: -2.5 gives i = -3 and f =
    // 0.5, where a cast would give -2 and -0.5.
    double i = floor(x), f = x - i;
    double a = lattice_gradient((int64_t)i, seed) * f, b = lattice_gradient((int64_t)i + 1, seed) * (f - 1.0);
    return 2.0 * (a + (b - a) * f * f * (3.0 - 2.0 * f));
}

TEST(RaceCameras, TheShakeNoiseFollowsItsLattice)
{
    for (uint32_t seed : {0x1234u, 0x5678u, 0u, 0xFFFFFFFFu})
        for (float x : {0.0f, 3.0f, -2.0f, 0.5f, -2.5f, 7.25f, -0.75f, 13.125f, -1000.5f}) {
            EXPECT_NEAR(race_camera_noise(x, seed), noise_in_double(x, seed), 1e-5) << x << " seed " << seed;
            // At a whole number f is 0, so a is 0 and b has no weight: the noise is exactly 0
            // whatever the seed, and the comparison can be exact.
            if (x == floorf(x))
                EXPECT_EQ(race_camera_noise(x, seed), 0.0f) << x;
        }
    /* within -1 ... 1 along the shake's own path, so that the shake's
     * 0.15 degrees are its largest turn; a value past the lattice is 0 */
    for (int k = 0; k < 20000; k++) {
        // Covers the arguments from 0 to about 1918 in steps of 0.0959, fine enough to land near
        // the peaks between lattice points.
        float n = race_camera_noise((float)k * 0.0137f * 7.0f, 0x1234u);
        ASSERT_LE(fabsf(n), 1.0f) << k;
    }
    // Neither value has a lattice cell: NaN has no floor, and 1e30 does not fit an integer index.
    EXPECT_EQ(race_camera_noise(NAN, 1u), 0.0f);
    EXPECT_EQ(race_camera_noise(1e30f, 1u), 0.0f);
}

} // namespace

namespace {

/* The sense-of-speed switches as the front end answers them. */
struct SpeedOptions {
    // All off to begin with, so a test that turns nothing on sees the plain camera. The hooks read
    // these values at each call, so a change takes effect without installing them again.
    int fov = 0, degrees = 0, lag = 0, shake = 0;
    float level = 0.0f;
};
SpeedOptions speed;

struct SpeedOptionHooks {
    SpeedOptionHooks()
    {
        speed = SpeedOptions{};
        AppFrontendHooks h = {};
        h.user = &speed;
        h.options_speed_fov = [](void *u) { return ((SpeedOptions *)u)->fov; };
        h.options_speed_fov_degrees = [](void *u) { return ((SpeedOptions *)u)->degrees; };
        h.options_speed_cam_lag = [](void *u) { return ((SpeedOptions *)u)->lag; };
        h.options_speed_shake = [](void *u) { return ((SpeedOptions *)u)->shake; };
        h.options_speed_level = [](void *u) { return ((SpeedOptions *)u)->level; };
        app_set_frontend_hooks(&h);
    }
    ~SpeedOptionHooks() { app_set_frontend_hooks(nullptr); }
};

TEST(RaceCameras, TheChaseCameraWidensLagsAndShakesWithinItsBounds)
{
    RaceFlowDisc disc;
    EnvSwitch autopilot("KIVO_RACE_AUTOPILOT", "1");
    CameraViewHooks hooks;
    SpeedOptionHooks options;
    view.mounts[1] = {0.0f, -1.8f, -6.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f};
    const struct {
        // The lens starts at a half angle of 30 degrees. Degrees times level widen the full angle,
        // by 30 at most, so half of that is added: 20 x 0.5 = 10 gives 35 degrees, and 40 x 1 is
        // cut to 30 and gives 45.
        int degrees;
        float level, scale;
    } lenses[] = {
        {20, 0.5f, 0.82453f},  /* tan 30 / tan 35 degrees */
        {40, 1.0f, 0.57735f},  /* 30 degrees at most: tan 30 / tan 45 */
        {0, 1.0f, 1.0f},
    };
    RaceContextPtr c(disc.path);
    start_race(c);
    // Switched on after the race has started: the options are read again as it steps, which the
    // loop below relies on as well when it changes the lens before each step.
    speed.fov = speed.lag = speed.shake = 1;
    for (const auto &l : lenses) {
        speed.degrees = l.degrees;
        speed.level = l.level;
        race_step(c.c, 1.0 / 60.0);
        EXPECT_NEAR(view.focal_x, 1.73205f * l.scale, 1e-4) << l.degrees << " degrees at " << l.level;
    }
    /* through the count-down and the start on the autopilot: the eye
     * within 0.18 m of the mount's point, the rows within 0.15 degrees of
     * the mount's (a start does not shake: the shake's energy grows only
     * past about 3 g) */
    const RaceSession *s = race_session_of(c.c);
    const std::array<float, 8> &m = view.mounts[1];
    double worst = 0, farthest = 0;
    for (int i = 0; i < 1200; i++) {
        race_step(c.c, 1.0 / 60.0);
        float eye[3], rows[9];
        // The mount's point without lag or shake, for the car as it stands after the step. What
        // separates the view's eye from it is the lag, and what separates the rows is the shake.
        ASSERT_EQ(race_session_car_transform(s, 0, 1, &m[0], &m[3], eye, rows), 1);
        double d = 0, x[3];
        // The view's rows run right, up, back and the session's up, back, right, so the back row
        // starts at 6 in one and at 3 in the other.
        const float *a = &view.basis[6], *b = &rows[3];
        for (int k = 0; k < 3; k++)
            d += (view.eye[k] - eye[k]) * (view.eye[k] - eye[k]);
        // The length of the cross product of two unit vectors is the sine of the angle between
        // them. For angles this small that keeps far more precision than the cosine from a dot
        // product, which is almost 1.
        x[0] = (double)a[1] * b[2] - (double)a[2] * b[1];
        x[1] = (double)a[2] * b[0] - (double)a[0] * b[2];
        x[2] = (double)a[0] * b[1] - (double)a[1] * b[0];
        farthest = std::max(farthest, sqrt(d));
        // The length is held to 1 because rounding could push it slightly above, and asin would
        // then return NaN.
        worst = std::max(worst, asin(std::min(1.0, sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]))) * 180.0 / M_PI);
    }
    // Keeps the upper bound below from passing on a camera that does not lag at all.
    EXPECT_GT(farthest, 0.01) << "the eye lags the car's start";
    EXPECT_LE(farthest, 0.18 + 1e-4);
    // Two turns of 0.15 degrees about axes at right angles add up to 0.15 x 1.414 = 0.212 degrees;
    // the small addition covers rounding.
    EXPECT_LE(worst, 0.15 * sqrt(2.0) + 1e-3) << "two turns of 0.15 degrees at most";
}

} // namespace

namespace {

/* The test film's three cameras, one second into their moves (ten held
 * seconds first): the eye from the car's side, up and forward columns,
 * looking at 0.65 m above the car with a level horizon. */
TEST(RaceCameras, TheFilmCamerasMoveRoundTheCar)
{
    const double t = 1.0;
    // The crane eases in and out over 24 s. After one second k = 0.0417 and smooth = 0.00506, so
    // its side distance has grown only from 4 to 4.025 m. g is the angle of the orbit.
    const double k = t / 24.0, smooth = k * k * (3.0 - 2.0 * k), g = 0.11 * t - 1.3;
    const struct {
        const char *film;
        // Metres along the car's side, up and forward directions. For the low camera at t = 1 the
        // forward part is 4.4 x 0.0036 - 2.2 = -2.184.
        double a, b, c;
    } cases[] = {
        {"crane", 4.0 + 5.0 * smooth, 1.5 + 20.0 * smooth, -3.0 + 10.0 * smooth},
        {"low", 3.6, 0.75, 4.4 * (0.5 - 0.5 * cos(0.12 * t)) - 2.2},
        {"orbit", 5.2 * sin(g), 1.4 + 0.7 * (1.0 - cos(0.1 * t)), 5.2 * cos(g)},
    };
    RaceFlowDisc disc;
    for (const auto &w : cases) {
        SCOPED_TRACE(w.film);
        EnvSwitch film("KIVO_RACE_FILM", w.film);
        CameraViewHooks hooks;
        RaceContextPtr c(disc.path);
        start_race(c);
        // Eleven seconds at 60 steps each: the ten held ones and the one second that t stands for.
        // Changing the count means changing t.
        for (int i = 0; i < 660; i++)
            race_step(c.c, 1.0 / 60.0);
        float p[3], m[9];
        ASSERT_EQ(race_session_car_pose(race_session_of(c.c), 0, p, m, nullptr), 1);
        double eye[3], back[3], n = 0;
        for (int r = 0; r < 3; r++) {
            // The basis is read by columns: m[3 r] is the side, m[3 r + 1] up and m[3 r + 2]
            // forward for world axis r. The offsets therefore turn and tilt with the car.
            eye[r] = p[r] + w.a * m[3 * r] + w.b * m[3 * r + 1] + w.c * m[3 * r + 2];
            n += (back[r] = eye[r] - (p[r] + 0.65 * m[3 * r + 1])) * back[r];
        }
        for (int r = 0; r < 3; r++) {
            EXPECT_NEAR(view.eye[r], eye[r], 2e-3) << r;
            EXPECT_NEAR(view.basis[6 + r], back[r] / sqrt(n), 1e-3) << "back " << r;
        }
        // The height of the right row. It is 0 on a sloping road too, since the camera is levelled
        // to the world and not to the car.
        EXPECT_NEAR(view.basis[1], 0.0f, 1e-6) << "a level horizon";
        EXPECT_FLOAT_EQ(view.focal_x, 1.5f);
        EXPECT_FLOAT_EQ(view.focal_y, 1.95183f);
        EXPECT_EQ(view.visible, 1);
    }
}

} // namespace

namespace {

/* The course's camera points as the race presentation gives them: a bank
 * over the course's bytes, every frame's car kept and the frame's result
 * and shot scripted; the race sound counts the camera cuts. */
struct DivePoints {
    bool has_bank = true;
    std::string opened_on;
    int opens = 0;
    std::vector<DiveInput> inputs;
    // What the step hook answers: 0 for no shot, 1 for a course camera with an eye and a target, 2
    // for a point on the car named by shot.index.
    int result = 1;
    DiveShot shot = {};
    int cuts = 0;
};
DivePoints dive;

struct DivePointHooks {
    DivePointHooks()
    {
        dive = DivePoints{};
        RacePresentHooks h = {};
        h.user = &dive;
        h.cam_dive_points_open = [](void *u, const uint8_t *course, size_t size) {
            DivePoints *d = (DivePoints *)u;
            // Counted before the bank is refused, so a test can see that a course without points
            // is asked once and not again each frame.
            d->opens++;
            d->opened_on.assign((const char *)course, size);
            // A heap block that nobody here looks into; the race owns and frees it. The null
            // stands for a course without points.
            return d->has_bank ? (DiveCueDirector *)malloc(16) : (DiveCueDirector *)nullptr;
        };
        h.cam_dive_points_grade = [](void *, const DiveCueDirector *, float grade[6]) {
            const float set[6] = {1.1f, 0.9f, 0.8f, 0.6f, 0.05f, 0.7f};
            memcpy(grade, set, sizeof set);
        };
        h.cam_dive_points_step = [](void *u, DiveCueDirector *, const DiveInput *car, DiveShot *shot) {
            DivePoints *d = (DivePoints *)u;
            // A copy of the whole input, because the pointer is only good for this call. Each step
            // in the dive view adds one record.
            d->inputs.push_back(*car);
            *shot = d->shot;
            return d->result;
        };
        race_set_present_hooks(&h);
        RaceSoundHooks s = {};
        s.user = &dive;
        s.sound_race_create = [](void *, const char *, RaceSession *, const void *, int) {
            return (RaceSound *)&dive;
        };
        s.sound_race_note_camera_cut = [](void *u, RaceSound *) { ((DivePoints *)u)->cuts++; };
        race_set_sound_hooks(&s);
    }
    ~DivePointHooks()
    {
        race_set_present_hooks(nullptr);
        race_set_sound_hooks(nullptr);
    }
    // A copy would clear the global hooks in its destructor while the first object still needs
    // them.
    DivePointHooks(const DivePointHooks &) = delete;
    DivePointHooks &operator=(const DivePointHooks &) = delete;
};

/* A race of 60 steps played back in the dive view. */
void start_dive_replay(RaceContextPtr &c)
{
    // Records a short race, turns it into a replay and picks the dive view with the last argument,
    // 1. The replay has a scene of its own, so it has to be loaded again. No step runs after the
    // switch, so the caller can still script the first shot.
    start_race(c);
    for (int i = 0; i < 60; i++)
        race_step(c.c, 1.0 / 60.0);
    char msg[256];
    ASSERT_EQ(race_start_replay(c.c, msg, sizeof msg), 1) << msg;
    ASSERT_EQ(race_load_scene(c.c), 1);
    race_set_replay_view(c.c, 0, 1);
}

/* An on-car point's camera: the mount's eye and basis turned by the
 * shot's angles, its lens from the shot's field of view or the mount's
 * own; a course camera looked at; the car hidden only from point 0. */
TEST(RaceCameras, TheDiveCameraShowsTheCourseCamerasAndTheCarsOwnPoints)
{
    EnvSwitch drive("KIVO_RACE_TEST_DRIVE", "1");
    RaceFlowDisc disc;
    // The lens of a mount with the word 0.5, by the rule of the on-car cameras: atan(2) x 4/3 =
    // 84.58 degrees and a focal length of 0.0949.
    const double turned = 1.0 / tan(atan(1.0 / 0.5) * 4.0 / 3.0);
    const struct {
        int result, point;
        // A field of view of 0 means that the shot brings none and the point's own lens counts. 90
        // degrees gives 1 / tan(45 degrees) = 1.
        float fov, heading, pitch, roll;
        double focal;
        int visible;
        const char *what;
    } cases[] = {
        {2, 3, 0.0f, 0.0f, 0.0f, 0.0f, turned, 1, "point 3 through its own lens"},
        {2, 0, 0.0f, 0.0f, 0.0f, 0.0f, turned, 0, "point 0 through its own lens, in the car"},
        {2, 1, 0.0f, 0.0f, 0.0f, 0.0f, 1.73205, 1, "point 1's fixed lens"},
        {2, 3, 90.0f, 0.0f, 0.0f, 0.0f, 1.0, 1, "a 90 degree shot"},
        {2, 3, 0.0f, 90.0f, 0.0f, 0.0f, turned, 1, "turned about up"},
        {2, 3, 0.0f, 0.0f, 90.0f, 0.0f, turned, 1, "turned about right"},
        {2, 3, 0.0f, 0.0f, 0.0f, 90.0f, turned, 1, "turned about back"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        CameraViewHooks hooks;
        DivePointHooks points;
        // One mount for each point the cases name. The lens word 0.5 differs from point 1's fixed
        // lens, so the case for point 1 shows that its word is passed over.
        for (int m : {0, 1, 3})
            view.mounts[m] = {0.3f, -1.2f, 0.5f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f};
        RaceContextPtr c(disc.path);
        start_dive_replay(c);
        /* the mount's own camera first, then the shot */
        dive.result = 0;
        race_set_replay_view(c.c, 0, 0);
        race_step(c.c, 1.0 / 60.0);
        race_set_replay_view(c.c, 0, 1);
        dive.result = k.result;
        dive.shot.index = k.point;
        dive.shot.fov = k.fov;
        dive.shot.heading = k.heading;
        dive.shot.pitch = k.pitch;
        dive.shot.roll = k.roll;
        race_step(c.c, 1.0 / 60.0);
        /* the mount as the session places it, in view rows */
        const CameraView &v = view;
        float eye[3], mount_basis[9];
        const float offset[3] = {0.3f, -1.2f, 0.5f}, angles[3] = {0, 0, 0};
        // With zero angles, this gives the mount before the shot's own turn. The turn is then
        // worked out by hand below, apart from the code under test.
        ASSERT_EQ(race_session_car_transform(race_session_of(c.c), 0, k.point, offset, angles, eye, mount_basis), 1);
        const float *right = &mount_basis[6], *up = &mount_basis[0], *back = &mount_basis[3];
        expect_floats(v.eye, eye, 3, "eye");
        EXPECT_NEAR(v.focal_x, k.focal, 1e-5);
        EXPECT_NEAR(v.focal_y, k.focal * 1.30122, 1e-5);
        EXPECT_FLOAT_EQ(v.near_plane, 0.1f);
        EXPECT_EQ(v.visible, k.visible);
        /* a quarter turn moves one row onto the other */
        const float *want[3] = {right, up, back};
        // The two rows that a quarter turn exchanges, or -1 for a case without a turn: heading
        // moves right and back, pitch up and back, roll right and up.
        int a = -1, b = -1;
        if (k.heading != 0)
            a = 0, b = 2;
        if (k.pitch != 0)
            a = 1, b = 2;
        if (k.roll != 0)
            a = 0, b = 1;
        float rows[9];
        for (int r = 0; r < 3; r++)
            memcpy(&rows[3 * r], want[r], 3 * sizeof(float));
        if (a >= 0)
            for (int i = 0; i < 3; i++) {
                // Both rows are written from the untouched originals in want. Reading rows here
                // would take the first row after it had been overwritten. For the heading, right
                // becomes minus back and back becomes the old right.
                rows[3 * a + i] = -want[b][i];
                rows[3 * b + i] = want[a][i];
            }
        for (int i = 0; i < 9; i++)
            EXPECT_NEAR(v.basis[i], rows[i], 1e-5) << "basis " << i;
    }
    /* a course camera: looked at from its eye, with its lens */
    CameraViewHooks hooks;
    DivePointHooks points;
    RaceContextPtr c(disc.path);
    start_dive_replay(c);
    dive.result = 1;
    const float eye[3] = {10.0f, 5.0f, -3.0f}, target[3] = {0.0f, 1.0f, 4.0f};
    memcpy(dive.shot.eye, eye, sizeof eye);
    memcpy(dive.shot.target, target, sizeof target);
    dive.shot.focal_x = 2.5f;
    dive.shot.focal_y = 3.25f;
    race_step(c.c, 1.0 / 60.0);
    expect_floats(view.eye, eye, 3, "course camera eye");
    double d[3], n = 0;
    for (int i = 0; i < 3; i++) {
        d[i] = (double)eye[i] - target[i];
        n += d[i] * d[i];
    }
    for (int i = 0; i < 3; i++)
        EXPECT_NEAR(view.basis[6 + i], d[i] / sqrt(n), 1e-5) << "back " << i;
    EXPECT_FLOAT_EQ(view.focal_x, 2.5f);
    EXPECT_FLOAT_EQ(view.focal_y, 3.25f);
    EXPECT_EQ(view.visible, 1);
    // Counted over the live race, the load of the replay and its step, so the bank is neither
    // opened early nor twice.
    EXPECT_EQ(dive.opens, 1) << "one bank a race";
    EXPECT_EQ(dive.opened_on, view.course);
    /* the points' colour grade over the picture while they show it */
    const float grade[6] = {1.1f, 0.9f, 0.8f, 0.6f, 0.05f, 0.7f};
    EXPECT_EQ(view.graded, 1);
    expect_floats(view.grade, grade, 6, "grade");
    dive.result = 0;
    race_step(c.c, 1.0 / 60.0);
    // 0 and not -1: the race sent a null grade to take the old one off. Without that call the last
    // grade would stay over the on-car camera's picture.
    EXPECT_EQ(view.graded, 0) << "no grade under the on-car camera";
    race_end(c.c); /* frees the bank (the sanitizer's leak check) */
}

/* What the camera points are told of the followed car each frame, and
 * the six services forwarding to the race. */
TEST(RaceCameras, TheDiveCameraTellsThePointsOfTheCarAndTheCourse)
{
    EnvSwitch drive("KIVO_RACE_TEST_DRIVE", "1");
    RaceFlowDisc disc;
    CameraViewHooks hooks;
    DivePointHooks points;
    // A mount of zeros is still a mount. Kind 4 has this one and kind 5 has none, which is the
    // difference the mount service is asked for below.
    view.mounts[4] = {};
    RaceContextPtr c(disc.path);
    start_dive_replay(c);
    // With no shot the points are still told of the car in each frame, so the inputs can be
    // checked without a dive camera in the way.
    dive.result = 0;
    for (int i = 0; i < 30; i++)
        race_step(c.c, 1.0 / 60.0);
    ASSERT_EQ(dive.inputs.size(), 30u);
    const RaceSession *s = race_session_of(c.c);
    // Index 28 is the frame before the last of the thirty. The references stay valid because no
    // further step adds to the vector.
    const DiveInput &first = dive.inputs[0], &last = dive.inputs.back(), &before = dive.inputs[28];
    // On the first frame there is no earlier position, so the car's own is given twice; the
    // movement between the two is then zero and not a jump from the origin.
    expect_floats(first.previous_position, first.position, 3, "no earlier frame");
    expect_floats(last.previous_position, before.position, 3, "the frame before");
    float position[3], basis[9], heading;
    ASSERT_EQ(race_session_car_pose(s, 0, position, basis, nullptr), 1);
    expect_floats(last.position, position, 3, "position");
    expect_floats(last.basis, basis, 9, "basis");
    ASSERT_EQ(race_session_car_position(s, 0, position, &heading), 1);
    expect_floats(last.reference, position, 3, "reference");
    EXPECT_FLOAT_EQ(last.heading, heading);
    uint32_t car = race_session_car_address(s, 0), spec = guest_read_u32(car + 16);
    EXPECT_FLOAT_EQ(last.lap_distance, guest_read_f32(car + 1448));
    EXPECT_FLOAT_EQ(last.speed, guest_read_f32(car + 1736));
    // The word at +80 shifts the reference point along the car: it is added to one length and
    // taken from the other, so the sum of the two is the same for any shift.
    EXPECT_FLOAT_EQ(last.length_a, guest_read_f32(spec) + guest_read_f32(spec + 80));
    EXPECT_FLOAT_EQ(last.length_b, guest_read_f32(spec + 4) - guest_read_f32(spec + 80));
    EXPECT_FLOAT_EQ(last.half_width, guest_read_f32(spec + 8)) << "the width word as given";
    EXPECT_FLOAT_EQ(last.height, guest_read_f32(spec + 12));
    // NaN marks the missing time, as 0 would be a valid one. It needs isnan, since NaN compares
    // unequal even to itself.
    EXPECT_TRUE(std::isnan(last.cue_time)) << "no music";
    EXPECT_EQ(last.cue_passed, 0);
    /* the services */
    ASSERT_EQ(last.user, (void *)c.c);
    float line[3], want[3];
    ASSERT_EQ(last.line_point(last.user, 120.0f, line), 1);
    ASSERT_EQ(race_session_line_point(s, 120.0f, want), 1);
    expect_floats(line, want, 3, "line point");
    EXPECT_FLOAT_EQ(last.line_distance(last.user, position), race_session_line_distance(s, position));
    EXPECT_EQ(last.mount_exists(last.user, 4), 1);
    EXPECT_EQ(last.mount_exists(last.user, 5), 0);
    // 500 m under the road there is no surface below the point, which is answered with -1.
    const float far_below[3] = {position[0], position[1] - 500.0f, position[2]};
    EXPECT_EQ(last.surface_below(last.user, far_below), -1);
    EXPECT_NE(last.surface_below(last.user, position), -1) << "the road under the car";
    float height = 0;
    const float above[3] = {position[0], position[1] + 5.0f, position[2]};
    EXPECT_EQ(last.ground_height(last.user, above[0], above[1], above[2], &height), 0)
        << "the fake view's course bytes hold no course";
    float out[3], to[3] = {position[0] + 1.0f, position[1], position[2]};
    int32_t word = -1;
    float swept[3];
    // The same sweep asked of the session directly. Whether it hits is not fixed by the test; the
    // service only has to give the same answer and the same end point.
    int hit = race_session_course_sweep(s, 0.5f, position, to, swept, nullptr);
    EXPECT_EQ(last.wall(last.user, 0.5f, position, to, out, &word), hit);
    expect_floats(out, swept, 3, "sweep");
}

/* A course without camera points says so once a race, and the replay
 * falls back to the on-car camera; a cut of a shot and every change of
 * camera reach the race sound. */
TEST(RaceCameras, TheDiveCameraFallsBackAndReportsItsCuts)
{
    EnvSwitch drive("KIVO_RACE_TEST_DRIVE", "1");
    RaceFlowDisc disc;
    {
        // The inner block ends the first race and its hooks before the second set is built. If
        // they overlapped, the destructors of the first would clear the hooks of the second.
        CameraViewHooks hooks;
        DivePointHooks points;
        dive.has_bank = false;
        view.mounts[1] = {0.0f, 1.5f, 5.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f};
        RaceContextPtr c(disc.path);
        start_dive_replay(c);
        testing::internal::CaptureStdout();
        // The live race has already set cameras through this view, so only the difference belongs
        // to the three replay steps.
        int before = view.cameras;
        for (int i = 0; i < 3; i++)
            race_step(c.c, 1.0 / 60.0);
        std::string out = testing::internal::GetCapturedStdout();
        const std::string line = "race: no camera points (REP4 +0xB0 +0x30) on this course\n";
        ASSERT_NE(out.find(line), std::string::npos) << out;
        EXPECT_EQ(out.find(line, out.find(line) + 1), std::string::npos) << "once a race";
        EXPECT_EQ(view.cameras - before, 3) << "the on-car camera each frame";
        EXPECT_FLOAT_EQ(view.focal_x, 1.73205f);
        // The open is tried once even though it returned null: the race remembers the refusal, or
        // the message above would repeat as well.
        EXPECT_EQ(dive.opens, 1);
    }
    CameraViewHooks hooks;
    DivePointHooks points;
    view.mounts[1] = {0.0f, 1.5f, 5.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f};
    RaceContextPtr c(disc.path);
    start_dive_replay(c);
    // Moves the eye off the target, which stays at the origin. With both at zero the shot would
    // have no direction to look in.
    dive.shot.eye[0] = 10.0f;
    const struct {
        // The rows are steps of one race, and each depends on the camera the row before left. In
        // the fourth the shot's cut flag is still set, yet only the change back to the on-car
        // camera counts, so one cut is reported and not two.
        int result, cut, cuts;
        const char *what;
    } frames[] = {
        {1, 0, 1, "the dive camera takes over: a cut"},
        {1, 0, 0, "the same shot"},
        {1, 1, 1, "the shot's own cut"},
        {0, 1, 1, "no shot: back to the on-car camera"},
        {0, 0, 0, "the on-car camera again"},
    };
    for (const auto &f : frames) {
        dive.result = f.result;
        dive.shot.cut = f.cut;
        int before = dive.cuts;
        race_step(c.c, 1.0 / 60.0);
        EXPECT_EQ(dive.cuts - before, f.cuts) << f.what;
    }
}

} // namespace

namespace {

struct Listener {
    int attached = 0;
    float eye[3] = {}, basis[9] = {};
    // Starts at -2, because -1 is a real answer: no on-car kind.
    int32_t kind = -2;
};
Listener listener;

/* The listener stands where the race camera does: with the on-car
 * camera's kind behind the car, with none under a TV camera. */
TEST(RaceCameras, TheRaceIsHeardFromTheRaceCamera)
{
    RaceFlowDisc disc;
    const struct {
        bool tv;
        int32_t kind;
        const char *what;
    } cases[] = {{false, 1, "the chase camera"}, {true, -1, "a TV camera"}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        // A null value leaves the switch unset, so the first case runs as if it had never been
        // there.
        EnvSwitch tv_on("KIVO_RACE_TV", k.tv ? "1" : nullptr);
        CameraViewHooks hooks;
        // The bank is there in both cases, so the switch alone decides which camera the race is
        // heard from.
        TvCameraHooks present(true);
        const float eye[3] = {10.0f, 5.0f, -3.0f}, target[3] = {0.0f, 1.0f, 4.0f};
        memcpy(tv.shot.eye, eye, sizeof eye);
        memcpy(tv.shot.target, target, sizeof target);
        tv.shot.focal_x = tv.shot.focal_y = 2.0f;
        view.mounts[1] = {0.0f, 1.5f, 5.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f};
        listener = Listener{};
        RaceSoundHooks s = {};
        s.sound_race_create = [](void *, const char *, RaceSession *, const void *, int) {
            return (RaceSound *)&listener;
        };
        s.sound_race_attach_listener = [](void *, RaceSound *, RaceSession *, const float *eye, const float *basis,
                                          int32_t kind, int32_t, int32_t) {
            listener.attached++;
            memcpy(listener.eye, eye, sizeof listener.eye);
            memcpy(listener.basis, basis, sizeof listener.basis);
            listener.kind = kind;
        };
        race_set_sound_hooks(&s);
        RaceContextPtr c(disc.path);
        start_race(c);
        for (int i = 0; i < 3; i++)
            race_step(c.c, 1.0 / 60.0);
        ASSERT_GT(listener.attached, 0);
        // Compared with what the view was given last, so a listener fed from the camera of the
        // frame before would fail once the car moves.
        expect_floats(listener.eye, view.eye, 3, "eye");
        expect_floats(listener.basis, view.basis, 9, "basis");
        EXPECT_EQ(listener.kind, k.kind);
        // The context outlives the hooks in this loop, since the next line clears them before c is
        // destroyed. Ending the race first lets it finish while they are still set.
        race_end(c.c);
        race_set_sound_hooks(nullptr);
    }
}

} // namespace

namespace {

struct FrozenListener {
    int attached = 0, ticks = 0;
    float eye[3] = {}, basis[9] = {};
    // Starting values that no case expects, so a call that never came cannot pass for one with the
    // right arguments.
    int32_t kind = -2, music = -2, effects = -2;
    double dt = 0.0;
};
FrozenListener frozen;

/* A held race runs no steps but is still heard: from the camera it was
 * left at, with the on-car kind unless the inspection camera has the
 * view, the music level unless the music is off, no effects level, and
 * the sound's clock ticking with the frame. */
TEST(RaceCameras, AHeldRaceIsHeardFromItsLastCamera)
{
    RaceFlowDisc disc;
    const struct {
        bool inspection, music_off, strike;
        int32_t kind, music;
        const char *what;
    } cases[] = {
        {false, false, false, 1, 120, "the chase camera's kind and the music"},
        {true, false, false, -1, 120, "the inspection camera: no on-car kind"},
        {false, true, false, 1, -1, "the music off"},
        {false, false, true, 1, -1, "a strike silences the music"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        CameraViewHooks hooks;
        view.mounts[1] = {0.0f, 1.5f, 5.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f};
        frozen = FrozenListener{};
        RaceSoundHooks s = {};
        s.sound_race_create = [](void *, const char *, RaceSession *, const void *, int) {
            return (RaceSound *)&frozen;
        };
        s.sound_race_attach_listener = [](void *, RaceSound *, RaceSession *, const float *eye, const float *basis,
                                          int32_t kind, int32_t music, int32_t effects) {
            frozen.attached++;
            memcpy(frozen.eye, eye, sizeof frozen.eye);
            memcpy(frozen.basis, basis, sizeof frozen.basis);
            frozen.kind = kind;
            frozen.music = music;
            frozen.effects = effects;
        };
        s.sound_race_tick = [](void *, RaceSound *, double dt) {
            frozen.ticks++;
            frozen.dt = dt;
        };
        race_set_sound_hooks(&s);
        RaceContextPtr c(disc.path);
        std::string msg;
        // The strike case runs against three opponents, the others against one.
        ASSERT_EQ(start_arcade(c.c, k.strike ? 3 : 1, &msg), 1) << msg;
        ASSERT_EQ(race_load_scene(c.c), 1);
        // The music level 120 has to reach the listener as it is, or as -1 with the music off. The
        // 90 must not: a held race passes 0 for the effects.
        race_set_bgm(c.c, 120, k.music_off ? 0 : 1, 90);
        if (k.strike) {
            /* the thunder strike's test key once the count-down is over */
            race_arm_custom_mode(c.c, 1, 1);
            // The strike key is pressed only once the countdown has run out; the limit keeps a
            // race that never starts from looping for good.
            for (int i = 0; i < 1200 && race_session_start_countdown(race_session_of(c.c), 0) > 0; i++)
                race_step(c.c, 1.0 / 60.0);
            testing::internal::CaptureStderr();
            int struck = race_test_strike_key(c.c);
            testing::internal::GetCapturedStderr();
            ASSERT_EQ(struck, 1);
        }
        for (int i = 0; i < 3; i++)
            race_step(c.c, 1.0 / 60.0);
        float eye[3], basis[9];
        // The last camera of the running race, copied before the hold. The listener is compared
        // with this copy and not with the view, which the inspection camera may set again.
        memcpy(eye, view.eye, sizeof eye);
        memcpy(basis, view.basis, sizeof basis);
        race_set_held(c.c, 1);
        if (k.inspection)
            race_toggle_inspection(c.c);
        // Cleared after the hold and the toggle, so the counts below belong to the single frame
        // that follows.
        frozen.attached = frozen.ticks = 0;
        uint32_t steps = race_step_count(c.c);
        // Longer than a step of 1/60 = 0.0167 s, so a race that was not held would step here. That
        // makes the unchanged step count a real check.
        race_step(c.c, 0.025);
        EXPECT_EQ(race_step_count(c.c), steps);
        EXPECT_EQ(frozen.attached, 1);
        expect_floats(frozen.eye, eye, 3, "eye");
        expect_floats(frozen.basis, basis, 9, "basis");
        EXPECT_EQ(frozen.kind, k.kind);
        // -1 says no music and is not the same as level 0. A strike gives it even with the music
        // switched on.
        EXPECT_EQ(frozen.music, k.music);
        EXPECT_EQ(frozen.effects, 0);
        EXPECT_EQ(frozen.ticks, 1);
        // The sound gets the whole frame time, neither cut to full steps nor stopped by the hold.
        EXPECT_DOUBLE_EQ(frozen.dt, 0.025);
        race_end(c.c);
        race_set_sound_hooks(nullptr);
    }
}

} // namespace
