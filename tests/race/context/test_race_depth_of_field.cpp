/*
 * The cinema camera's depth of field against a fake race view and fake
 * lens services, on llvmpipe: each pass moves the eye over the lens and
 * shears the projection so that the plane in focus stays, the passes
 * average into the frame, and the camera is put back afterwards; the
 * mode's F-number, the focus keys and the auto focus on the car.
 */
#include <cmath>
#include <cstring>
#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "platform/app/app_loop.h"
#include "platform/video.h"
#include "tests/race/context/race_context_start.h"
#include "tests/ui/ui_window.h"

namespace {

/* grey levels of the eight passes; their mean is 120 */
const uint8_t kLevels[8] = {40, 200, 80, 160, 120, 240, 0, 120};
// The eight points differ from one another, so a pass given the wrong sample lands on the wrong
// eye. Samples 2 and 3 have x at zero, which also covers a sideways shift of nothing.
const float kSamples[8][2] = {{0.5f, 0.0f},  {-0.5f, 0.0f}, {0.0f, 0.5f},   {0.0f, -0.5f},
                              {0.3f, 0.3f},  {-0.3f, 0.3f}, {0.3f, -0.3f}, {-0.3f, -0.6f}};

// The arguments of one lens offset request. The tests read entry i as the request of pass i, so
// the order of the calls matters.
struct LensCall {
    float focal_mm, f_number, focus, aspect, focal_y;
};

// Holds the camera as last set, and a copy of its eye and shear at each draw. The basis is three
// rows of three: the lens x axis, the lens y axis, and one that points backwards out of the view.
struct DofView {
    float eye[3] = {}, basis[9] = {}, lens[3] = {};
    float shear[2] = {};
    // Tells a shear taken off (a null pointer) from one that was set to zero.
    bool sheared = false;
    std::vector<std::array<float, 3>> drawn_eyes;
    std::vector<std::array<float, 2>> drawn_shears;
    std::vector<LensCall> lens_calls;
    // Compared with the number of draws recorded in the frame, so -1 matches none.
    int fail_at = -1; /* the draw that fails */
    int pixels = 1;   /* draws cover the screen with their pass's grey */
};
// The hooks are lambdas without captures and reach their state through this global. Its address
// also serves as the RaceView handle.
DofView fake;

// Declare it before the RaceContextPtr: locals are destroyed in reverse order, so the context goes
// while the hooks are still registered.
struct DofHooks {
    // With lens false the model hooks are registered empty, which is how a program without lens
    // services looks to the race.
    DofHooks(bool lens = true)
    {
        // Clears what an earlier test left, so changes to fail_at or pixels belong after the
        // constructor.
        fake = DofView{};
        RaceViewHooks h = {};
        h.view_create = [](void *, const char *) { return (RaceView *)&fake; };
        h.view_start_load = [](void *, RaceView *, const char *, const char *, int32_t) { return 1; };
        h.view_poll_loader = [](void *, RaceView *, int) { return 1; };
        // Only mount 1 of slot 0 is reported as present; the eight floats fill the 32 bytes of the
        // record.
        h.view_get_car_mount = [](void *, const RaceView *, int32_t slot, int32_t index, uint8_t out[32]) {
            const float mount[8] = {0.0f, 1.5f, 5.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f};
            memcpy(out, mount, 32);
            return slot == 0 && index == 1 ? 1 : 0;
        };
        h.view_set_camera = [](void *, RaceView *, const float *eye, const float *basis, float fx, float fy,
                               float near_plane) {
            memcpy(fake.eye, eye, sizeof fake.eye);
            memcpy(fake.basis, basis, sizeof fake.basis);
            fake.lens[0] = fx, fake.lens[1] = fy, fake.lens[2] = near_plane;
        };
        h.view_set_camera_extra = [](void *, RaceView *, const float *shear) {
            fake.sheared = shear != nullptr;
            fake.shear[0] = shear ? shear[0] : 0.0f;
            fake.shear[1] = shear ? shear[1] : 0.0f;
        };
        h.view_draw = [](void *, RaceView *) {
            // The draws recorded so far number the pass. This restarts at 0 in each frame because
            // run_frame empties the list.
            int pass = (int)fake.drawn_eyes.size();
            // A failing draw returns before it records anything. With fail_at 3 the list stays at
            // three entries, and a further draw in that frame would fail as well.
            if (pass == fake.fail_at)
                return 0;
            fake.drawn_eyes.push_back({fake.eye[0], fake.eye[1], fake.eye[2]});
            // NAN fails every EXPECT_NEAR, so a pass drawn without a shear can't be taken for one
            // sheared by zero.
            fake.drawn_shears.push_back({fake.sheared ? fake.shear[0] : NAN, fake.sheared ? fake.shear[1] : NAN});
            uint8_t grey = kLevels[pass % 8];
            const uint8_t colour[4] = {grey, grey, grey, 255};
            if (fake.pixels)
                video_draw_quad(nullptr, 0.0f, 0.0f, 640.0f, 448.0f, 0.0f, 0.0f, 1.0f, 1.0f, colour);
            return 1;
        };
        race_set_view_hooks(&h);
        RaceModelHooks m = {};
        if (lens) {
            m.lens_samples = [](void *, float (*out)[4], int32_t count) {
                // Refusing other counts ties the test to eight passes.
                if (count != 8)
                    return 0;
                for (int i = 0; i < 8; i++)
                    out[i][0] = kSamples[i][0], out[i][1] = kSamples[i][1], out[i][2] = out[i][3] = 0.5f;
                return 1;
            };
            /* an offset that shows its arguments: the sample times focal / N
             * in metres */
            m.lens_offset = [](void *, float focal_mm, float n, float focus, float aspect, float fy,
                               const float *sample, float *offset) {
                // For a focal length of 24 mm at F2.8, sample 0 gives 0.5 * 24 * 0.001 / 2.8,
                // about 0.0043 m to the side.
                fake.lens_calls.push_back({focal_mm, n, focus, aspect, fy});
                offset[0] = sample[0] * focal_mm * 0.001f / n;
                offset[1] = sample[1] * focal_mm * 0.001f / n;
                return 1;
            };
        }
        race_set_model_hooks(&m);
    }
    ~DofHooks()
    {
        race_set_view_hooks(nullptr);
        race_set_model_hooks(nullptr);
    }
};

/* One program frame (the race step and its drawing) on the 640 x 448
 * screen; the grey at the screen's centre. */
int run_frame(RaceContext *c)
{
    // Emptied for each frame, so that the sizes are counts for this frame alone and index 0 is its
    // first pass.
    fake.drawn_eyes.clear();
    fake.drawn_shears.clear();
    fake.lens_calls.clear();
    MainLoopState loop = {};
    loop.state = APP_LOOP_RACING;
    snprintf(loop.course, sizeof loop.course, "%s", RACE_TEST_COURSE);
    video_begin_frame();
    video_set_virtual_screen(640.0f, 448.0f);
    EXPECT_EQ(race_run_frame(c, &loop, 1.0f / 60.0f, nullptr), 1);
    // Quads are queued, so they must be flushed before the frame is read back, and the reading
    // comes before the frame ends.
    video_flush_quads();
    int w = 0, h = 0;
    uint8_t *pixels = video_read_frame(&w, &h);
    video_end_frame();
    // The first channel of the middle pixel stands for all, since the quads are grey; -1 means
    // that no picture came back.
    int grey = pixels && w > 0 && h > 0 ? pixels[((size_t)(h / 2) * w + w / 2) * 4] : -1;
    free(pixels);
    return grey;
}

/* The distance from the eye to the point above the car along the view. */
double focus_on_car(const RaceContext *c)
{
    // Call it after run_frame, when the fake holds the resting camera and not that of a pass. The
    // point lies 0.65 along the second axis of the body, whose axes are columns here, while the
    // camera's are rows. The third row points backwards, hence the subtraction: a car ahead gives
    // a positive distance.
    float position[3], body[9];
    EXPECT_EQ(race_session_car_pose(race_session_of(c), 0, position, body, nullptr), 1);
    double along = 0;
    for (int k = 0; k < 3; k++)
        along -= ((double)position[k] + 0.65 * body[3 * k + 1] - fake.eye[k]) * fake.basis[6 + k];
    return along;
}

/* The race started and held under the cinema, whose depth of field is
 * still off. */
void start_in_cinema(RaceContextPtr &c)
{
    start_race(c);
    race_step(c.c, 1.0 / 60.0);
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_EQ(race_toggle_cinema(c.c), 1);
    // With the race held, the pose read after a frame is the one the frame was focused on.
    EXPECT_EQ(race_cinema_key(c.c, 'p'), 1) << "held, so the car stands still";
}

class RaceDepthOfField : public ::testing::Test {
  protected:
    // A fatal failure here skips the test's body, but TearDown still runs.
    void SetUp() override { ASSERT_EQ(ui_test_window_open(), 0); }
    void TearDown() override { ui_test_window_close(); }
};

TEST_F(RaceDepthOfField, EachPassMovesTheEyeOverTheLensAndKeepsTheFocusPlane)
{
    RaceFlowDisc disc;
    DofHooks hooks;
    RaceContextPtr c(disc.path);
    start_in_cinema(c);
    EXPECT_EQ(race_cinema_key(c.c, 'f'), 1) << "following, aimed at the car";
    EXPECT_EQ(run_frame(c.c), kLevels[0]);
    EXPECT_EQ(fake.drawn_eyes.size(), 1u) << "the cinema starts with its depth of field off";
    EXPECT_EQ(race_cinema_key(c.c, 'b'), 1);
    int grey = run_frame(c.c);
    ASSERT_EQ(fake.drawn_eyes.size(), 8u);
    ASSERT_EQ(fake.lens_calls.size(), 8u);
    /* the camera is back as the cinema set it */
    EXPECT_FALSE(fake.sheared) << "the shear is taken off after the passes";
    // After the frame the fake holds the camera put back, which is the centre that the eight eyes
    // are measured from.
    float eye[3], basis[9], lens[3];
    memcpy(eye, fake.eye, sizeof eye);
    memcpy(basis, fake.basis, sizeof basis);
    memcpy(lens, fake.lens, sizeof lens);
    EXPECT_FLOAT_EQ(lens[2], 0.03f);
    double focus = focus_on_car(c.c);
    // The distance is a divisor below, so the test stops here if it isn't clearly positive.
    ASSERT_GT(focus, 0.2) << "the car is ahead of the camera";
    for (int i = 0; i < 8; i++) {
        const LensCall &l = fake.lens_calls[i];
        // The focal length follows the vertical scale of the projection: a scale of 2 gives 24 mm.
        EXPECT_FLOAT_EQ(l.focal_mm, 12.0f * lens[1]);
        EXPECT_FLOAT_EQ(l.f_number, 2.8f);
        EXPECT_NEAR(l.focus, focus, 1e-3 * focus) << "auto focus on the point above the car";
        EXPECT_FLOAT_EQ(l.aspect, 4.0f / 3.0f);
        EXPECT_FLOAT_EQ(l.focal_y, lens[1]);
        // The fake's own offset formula, worked again in doubles from the camera's vertical scale.
        double ox = kSamples[i][0] * 12.0 * lens[1] * 0.001 / 2.8, oy = kSamples[i][1] * 12.0 * lens[1] * 0.001 / 2.8;
        for (int k = 0; k < 3; k++)
            EXPECT_NEAR(fake.drawn_eyes[i][k], eye[k] + ox * basis[k] + oy * basis[3 + k], 1e-4)
                << "pass " << i << " axis " << k;
        // Moving the eye by ox shifts a point at the focus distance by ox / focus times the
        // horizontal scale, and the shear has to match that. With oy 0.0043, focus 5 and a
        // vertical scale of 2, sy is about 0.0017. The x axis also carries the screen's aspect,
        // where 597.3333 is 448 * 4 / 3.
        double sx = ox / focus * lens[0] * 597.3333 / 640.0 * video_aspect_factor(), sy = oy / focus * lens[1];
        // The fixed part of the tolerance is needed for samples whose shear is zero, where a
        // relative one would vanish.
        EXPECT_NEAR(fake.drawn_shears[i][0], sx, 1e-6 + 1e-4 * fabs(sx)) << "pass " << i;
        EXPECT_NEAR(fake.drawn_shears[i][1], sy, 1e-6 + 1e-4 * fabs(sy)) << "pass " << i;
    }
    EXPECT_NEAR(grey, 120, 3) << "the frame is the mean of the eight passes";

    /* B steps through the F-numbers and back to off */
    const struct {
        // The table goes on from F2.8, set above, and ends on F2.8 again, so the depth of field is
        // on when the cinema is left below.
        size_t draws;
        float f_number;
    } modes[] = {{8, 5.6f}, {8, 11.0f}, {1, 0.0f}, {8, 2.8f}};
    for (const auto &m : modes) {
        race_cinema_key(c.c, 'b');
        run_frame(c.c);
        EXPECT_EQ(fake.drawn_eyes.size(), m.draws) << m.f_number;
        // With the mode off there are no lens calls, so entry 0 may be read only when eight passes
        // were drawn.
        if (m.draws == 8) {
            EXPECT_FLOAT_EQ(fake.lens_calls[0].f_number, m.f_number);
        }
        EXPECT_FALSE(fake.sheared);
    }
    /* the cinema left and entered again starts without depth of field */
    race_toggle_cinema(c.c);
    EXPECT_EQ(run_frame(c.c), kLevels[0]);
    EXPECT_EQ(fake.drawn_eyes.size(), 1u) << "without the cinema the race camera draws once";
    ASSERT_EQ(race_toggle_cinema(c.c), 1);
    run_frame(c.c);
    EXPECT_EQ(fake.drawn_eyes.size(), 1u);
}

TEST_F(RaceDepthOfField, TheFocusKeysStopAtTheirLimitsAndRGivesTheAutoFocusBack)
{
    RaceFlowDisc disc;
    DofHooks hooks;
    RaceContextPtr c(disc.path);
    start_in_cinema(c);
    race_cinema_key(c.c, 'b');
    // This test reads only the lens calls, so the passes need not paint.
    fake.pixels = 0;
    run_frame(c.c);
    ASSERT_EQ(fake.lens_calls.size(), 8u);
    EXPECT_LT(focus_on_car(c.c), 0.0) << "the race camera sits ahead of the car";
    EXPECT_EQ(fake.lens_calls[0].focus, 10000.0f) << "a car behind the camera puts the focus at infinity";
    race_cinema_key(c.c, 'f');
    run_frame(c.c);
    const double car = focus_on_car(c.c);
    ASSERT_GT(car, 0.2);
    EXPECT_NEAR(fake.lens_calls[0].focus, car, 1e-4 * car) << "aimed at the car, the focus is on it";
    // The rows run in order, each from the focus the last one left. One press of ] multiplies by
    // 1.1, as 0.2 to 0.22 shows. At that rate 120 presses from 0.22 would reach about 20396, just
    // past the limit of 20000, so fewer presses might not get there.
    const struct {
        int key, presses;
        double focus; /* 0: on the car */
    } cases[] = {{']', 1, 0}, {'[', 40, 0.2}, {'[', 1, 0.2}, {']', 1, 0.22}, {']', 120, 20000}, {']', 1, 20000},
                 {'r', 1, 0}};
    double before = car;
    for (const auto &k : cases) {
        for (int i = 0; i < k.presses; i++)
            race_cinema_key(c.c, k.key);
        run_frame(c.c);
        ASSERT_EQ(fake.lens_calls.size(), 8u);
        // Zero in the table has two meanings: for ] it is the previous focus times 1.1, for r the
        // auto focus distance taken before the keys.
        double want = k.focus != 0 ? k.focus : k.key == ']' ? before * 1.1 : car;
        EXPECT_NEAR(fake.lens_calls[0].focus, want, 1e-4 * want) << (char)k.key << " x" << k.presses;
        before = fake.lens_calls[0].focus;
    }
}

TEST_F(RaceDepthOfField, AFailedPassEndsThePassesAndPutsTheCameraBack)
{
    RaceFlowDisc disc;
    for (bool lens : {true, false}) {
        // Made anew in each round, which resets the fake, including fail_at. The context below is
        // destroyed before it, also on continue.
        DofHooks hooks(lens);
        RaceContextPtr c(disc.path);
        start_in_cinema(c);
        race_cinema_key(c.c, 'b');
        run_frame(c.c);
        // Copied from a frame without failure, because the next frame's passes overwrite the
        // fake's eye.
        std::array<float, 3> eye = {fake.eye[0], fake.eye[1], fake.eye[2]};
        if (!lens) {
            EXPECT_EQ(fake.drawn_eyes.size(), 1u) << "without the lens services the view draws once";
            EXPECT_EQ(fake.drawn_eyes[0], eye);
            continue;
        }
        // Draws count from 0, so the fourth fails and three are left in the average.
        fake.fail_at = 3;
        int grey = run_frame(c.c);
        EXPECT_EQ(fake.drawn_eyes.size(), 3u) << "the passes stop at the failed drawing";
        EXPECT_FALSE(fake.sheared);
        for (int k = 0; k < 3; k++)
            EXPECT_FLOAT_EQ(fake.eye[k], eye[k]) << "the camera is put back";
        // 320 / 3 is 106 in whole numbers. Dividing by the eight passes planned would give 40 and
        // fail.
        EXPECT_NEAR(grey, (40 + 200 + 80) / 3, 3) << "the mean of the passes drawn";
    }
}

} // namespace
