/*
 * The race behind the menus on the oval. Behind a licence test a second
 * session plays the player's attempt (or, without one, the fake
 * decoder's demonstration): the start camera for the RACE row's time
 * and one second, then the dive camera, then a freeze, the fade and a
 * restart. Behind another race the course's pre-grid shots are turned
 * into view cameras. The camera motion, the camera banks and the view
 * are recording fakes; each backdrop frame leaves one letter in a log:
 * S start camera, D dive camera, . neither.
 */
#include <cmath>
#include <string>
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "race/lifted/race_replay.h"
#include "sim/core/guest_layout.h"
#include "sim/core/guest_race_layout.h"
#include "sim/core/guest_runtime.h"
#include "tests/race/context/race_context_test.h"
#include "tests/ui/ui_window.h"

namespace {

struct Record {
    std::string log;
    char mark = '.';
    std::vector<std::string> motion_starts;
    std::vector<int32_t> levels;
    int motion_start_fails = 0;
    int dive_resets = 0;
    std::vector<int32_t> dive_laps;
    std::vector<DiveShot> grid_shots; /* what the pre-grid bank gives, in turn */
    size_t grid_next = 0;
    int grid_opens = 0, grid_missing = 0, grid_resets = 0;
    int hidden = 0, player_poses = 0;
    float player_at[3] = {};
    int backdrops = 0, previews = 0;
    int cameras = 0;
    float eye[3] = {}, basis[9] = {}, lens[3] = {};
    /* the decoder's demonstration: its commands, or a failure */
    std::vector<std::string> paths;
    std::vector<uint8_t> demo;
    int decoder_fails = 0;
};
Record rec;
/* the course file the view holds: its camera motion block named at 212 */
std::vector<uint8_t> course_file;

struct Fakes {
    Fakes()
    {
        rec = Record{};
        course_file.assign(300, 0);
        course_file[212] = 220;
        RaceModelHooks m = {};
        m.motion_open_camera = [](void *, const uint8_t *, uint64_t) { return (RaceMotion *)&rec; };
        m.motion_destroy = [](void *, RaceMotion *) {};
        m.motion_start = [](void *, RaceMotion *, int32_t channel, const char *name) {
            rec.motion_starts.push_back(std::to_string(channel) + ":" + name);
            return rec.motion_start_fails ? 0 : 1;
        };
        m.motion_advance = [](void *, RaceMotion *, int32_t channel, float, int32_t level) {
            EXPECT_EQ(channel, 3);
            rec.levels.push_back(level);
            rec.mark = 'S';
            return 1;
        };
        m.motion_camera = [](void *, const RaceMotion *, float camera[9], float *fov) {
            const float c[9] = {0.0f, 2.0f, -10.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f};
            memcpy(camera, c, sizeof c);
            *fov = 1.0f;
            return 1;
        };
        race_set_model_hooks(&m);

        RacePresentHooks p = {};
        p.cam_dive_open = [](void *, const uint8_t *, size_t) { return (DiveCameraBank *)malloc(16); };
        p.cam_dive_reset = [](void *, DiveCameraBank *) { rec.dive_resets++; };
        p.cam_dive_unwrap_distance = [](void *, const DiveCameraBank *, float distance, int32_t lap) {
            rec.dive_laps.push_back(lap);
            return distance;
        };
        p.cam_dive_eval = [](void *, DiveCameraBank *, const float car[4], DiveShot *shot) {
            rec.mark = 'D';
            for (int k = 0; k < 3; k++) {
                shot->target[k] = car[k];
                shot->eye[k] = car[k] + (k == 1 ? 3.0f : 8.0f);
            }
            shot->focal_x = shot->focal_y = 1.0f;
            return 1;
        };
        p.cam_grid_open = [](void *, const uint8_t *, size_t) {
            rec.grid_opens++;
            return rec.grid_missing ? nullptr : (GridCameraBank *)malloc(16);
        };
        p.cam_grid_step = [](void *, GridCameraBank *, DiveShot *shot) {
            if (rec.grid_next >= rec.grid_shots.size())
                return 0;
            *shot = rec.grid_shots[rec.grid_next++];
            return 1;
        };
        p.cam_grid_reset = [](void *, GridCameraBank *) { rec.grid_resets++; };
        race_set_present_hooks(&p);

        RaceViewHooks v = {};
        v.view_create = [](void *, const char *) { return (RaceView *)&rec; };
        v.view_start_load = [](void *, RaceView *, const char *, const char *, int32_t) { return 1; };
        v.view_poll_loader = [](void *, RaceView *, int) { return 1; };
        v.view_draw = [](void *, RaceView *) { return 1; };
        v.view_draw_backdrop = [](void *, RaceView *) {
            rec.backdrops++;
            if (video_get_window()) {
                gl.kivo_glClearColor(1, 1, 1, 1);
                gl.kivo_glClear(GL_COLOR_BUFFER_BIT);
            }
            return 1;
        };
        v.view_draw_preview = [](void *, RaceView *) {
            rec.previews++;
            return 1;
        };
        v.view_get_course_bytes = [](void *, const RaceView *, const uint8_t **bytes, size_t *size) {
            *bytes = course_file.data();
            *size = course_file.size();
            return 1;
        };
        v.view_set_player_pose = [](void *, RaceView *, const float *position, const float *, const float *) {
            rec.player_poses++;
            memcpy(rec.player_at, position, sizeof rec.player_at);
        };
        v.view_set_opponent_pose = [](void *, RaceView *, int32_t, const float *position, const float *,
                                      const float *) { rec.hidden += position == nullptr; };
        v.view_set_camera = [](void *, RaceView *, const float *eye, const float *basis, float fx, float fy,
                               float near_plane) {
            if (!eye)
                return;
            rec.cameras++;
            memcpy(rec.eye, eye, sizeof rec.eye);
            memcpy(rec.basis, basis, sizeof rec.basis);
            rec.lens[0] = fx;
            rec.lens[1] = fy;
            rec.lens[2] = near_plane;
        };
        race_set_view_hooks(&v);

        RaceReplayDecoderHooks d = {};
        d.open_decoder = [](void *, DiscVolume *) { return malloc(1); };
        d.decode_disc_replay = [](void *, void *, const char *path, ReplayRecord *out, char *msg, size_t size) {
            rec.paths.push_back(path);
            if (rec.decoder_fails) {
                snprintf(msg, size, "no such demonstration");
                return 0;
            }
            memset(out, 0, sizeof *out);
            out->command_count = rec.demo.size() / 32;
            if (!rec.demo.empty()) {
                out->commands = (uint8_t *)malloc(rec.demo.size());
                memcpy(out->commands, rec.demo.data(), rec.demo.size());
            }
            return 1;
        };
        d.decode_stored_replay = d.decode_disc_replay;
        race_set_replay_decoder_hooks(&d);
    }
    ~Fakes()
    {
        race_set_model_hooks(nullptr);
        race_set_present_hooks(nullptr);
        race_set_view_hooks(nullptr);
        race_set_replay_decoder_hooks(nullptr);
    }
};

/* A licence test (or, with exam kind 0, a plain race) on the oval with
 * its scene loaded, the race behind its menu run frame by frame. */
struct Backdrop {
    Fakes fakes;
    RaceFlowDisc disc;
    RaceContextPtr c{disc.path};
    uint8_t row[RACE_ROW_SIZE] = {};
    explicit Backdrop(uint8_t row64, int32_t exam_kind = 1)
    {
        RaceRequest request = licence_request(disc, row, "l0b0001");
        row[64] = row64;
        std::string msg;
        testing::internal::CaptureStderr();
        char buffer[256] = "";
        int ok = exam_kind ? race_start_prepared(c.c, &request, buffer, sizeof buffer) : start_arcade(c.c, 0, &msg);
        ok = ok && race_load_scene(c.c);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(ok, 1) << buffer << msg;
    }
    void drive(int n)
    {
        for (int i = 0; i < n; i++)
            race_step(c.c, 1.0 / 60.0);
    }
    /* n backdrop frames of 1/60 s, one letter each; what was logged */
    std::string frames(int n, double dt = 1.0 / 60.0)
    {
        testing::internal::CaptureStderr();
        for (int i = 0; i < n; i++) {
            rec.mark = '.';
            race_run_menu_backdrop(c.c, dt);
            rec.log += rec.mark;
        }
        return testing::internal::GetCapturedStderr();
    }
};

int32_t stage(int32_t left) { return left < 60 ? 5 : left < 120 ? 4 : left < 180 ? 3 : left < 240 ? 2 : 1; }

/* n keyboard commands, the accelerator held at `throttle` */
std::vector<uint8_t> demo_commands(size_t n, int16_t throttle = 0)
{
    std::vector<uint8_t> commands(32 * n, 0);
    for (size_t i = 0; i < n; i++) {
        commands[32 * i + 1] = 1;
        memcpy(&commands[32 * i + 8], &throttle, 2);
    }
    return commands;
}

} // namespace

TEST(RaceLicenceBackdrop, TheAttemptPlaysWithTheStartCameraThenTheDiveCameraFromItsStep541)
{
    Backdrop t(1); /* T = 8 s */
    t.drive(700);
    const uint8_t *commands = nullptr;
    int incomplete = 0;
    int32_t attempt = race_recorded_commands(t.c.c, &commands, &incomplete);
    ASSERT_GT(attempt, 600);
    /* the examination's own start camera ran on the same motion */
    rec.motion_starts.clear();
    rec.levels.clear();
    rec.hidden = 0;
    EXPECT_EQ(race_backdrop_ready(t.c.c), 0) << "nothing to show before the first backdrop frame";

    std::string err = t.frames(560);
    EXPECT_NE(err.find("license menu replay: l0b0001, " + std::to_string(attempt) + " player commands\n"),
              std::string::npos)
        << err;
    EXPECT_EQ(rec.log, std::string(540, 'S') + std::string(20, 'D'));
    EXPECT_EQ(rec.motion_starts, std::vector<std::string>{"3:replay_start_camera1"});
    ASSERT_EQ(rec.levels.size(), 540u);
    for (int32_t frame = 1; frame <= 540; frame++)
        EXPECT_EQ(rec.levels[frame - 1], stage(480 - frame + 59)) << frame;
    /* the dive camera looks at the car from its shot */
    float place[3], heading;
    ASSERT_EQ(race_session_car_position(race_session_of(t.c.c), 0, place, &heading), 1);
    EXPECT_NEAR(rec.eye[0], place[0] + 8.0f, 1e-3f);
    EXPECT_NEAR(rec.eye[1], place[1] + 3.0f, 1e-3f);
    EXPECT_EQ(rec.dive_laps.size(), 20u);
    EXPECT_EQ(rec.hidden, 7 * 560) << "opponent slots 1 to 7 hidden every frame";

    /* a second session of the examination: its finish records nothing */
    uint32_t context = guest_get(race_session_guest_race(race_session_of(t.c.c)), RACE_CONTEXT);
    EXPECT_EQ(guest_read_u32(context + 220), 1u);
    EXPECT_EQ(race_recorded_commands(t.c.c, &commands, &incomplete), attempt) << "the attempt is kept";
    EXPECT_EQ(race_backdrop_ready(t.c.c), 1);
    EXPECT_EQ(rec.backdrops, 1);

    /* the examination prepared again ends the backdrop */
    char msg[256];
    testing::internal::CaptureStderr();
    int restarted = race_restart(t.c.c, msg, sizeof msg);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(restarted, 1) << msg;
    EXPECT_EQ(race_backdrop_ready(t.c.c), 0);
}

TEST(RaceLicenceBackdrop, TheDemonstrationLoopsFreezingFadingAndRestarting)
{
    Backdrop t(3); /* T = 0: one second of start camera */
    rec.demo = demo_commands(150);
    std::string err = t.frames(400);
    EXPECT_EQ(rec.paths, std::vector<std::string>{"/replay/license/usl0b0001"});
    EXPECT_NE(err.find("license menu demo: l0b0001, 150 original commands\n"), std::string::npos) << err;
    EXPECT_NE(err.find("license menu cycle: l0b0001 restarted 1\n"), std::string::npos) << err;

    /* start camera, dive camera until the commands are used up, then the
     * freeze through the fade and the hold, then the start camera again */
    size_t dives = rec.log.find_first_not_of('D', 60);
    ASSERT_EQ(rec.log.substr(0, 60), std::string(60, 'S'));
    ASSERT_NE(dives, std::string::npos);
    EXPECT_EQ(dives, 149u) << "the 150 commands, the first run by the backdrop's start";
    size_t again = rec.log.find('S', dives);
    ASSERT_NE(again, std::string::npos) << rec.log;
    /* a fade over 1 s, two held steps, the restart's own step */
    EXPECT_GE(again - dives, 62u);
    EXPECT_LE(again - dives, 64u);
    EXPECT_EQ(rec.log.substr(again, 60), std::string(60, 'S'));
    EXPECT_EQ(rec.motion_starts.size(), 2u) << "the start camera begun again with the session";
    EXPECT_EQ(rec.dive_resets, 1);
}

TEST(RaceLicenceBackdrop, TheBackdropDrivesTheCommandsAsTheDemonstrationReplayDoes)
{
    /* throttle, then a coast: a step fed early or late moves the car */
    std::vector<uint8_t> commands = demo_commands(500, 1);
    std::vector<uint8_t> coast = demo_commands(200);
    commands.insert(commands.end(), coast.begin(), coast.end());
    float replayed[3], heading;
    {
        Backdrop t(3);
        rec.demo = commands;
        char msg[256];
        testing::internal::CaptureStderr();
        int ok = race_start_demonstration(t.c.c, nullptr, msg, sizeof msg) && race_load_scene(t.c.c);
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(ok, 1) << msg;
        t.drive(650);
        ASSERT_EQ(race_session_car_position(race_session_of(t.c.c), 0, replayed, &heading), 1);
    }
    Backdrop t(3);
    rec.demo = commands;
    t.frames(649); /* the backdrop's start runs the first step */
    float shown[3];
    ASSERT_EQ(race_session_car_position(race_session_of(t.c.c), 0, shown, &heading), 1);
    EXPECT_GT(std::hypot(replayed[0], replayed[2]), 0.0f);
    for (int k = 0; k < 3; k++)
        EXPECT_EQ(shown[k], replayed[k]) << k;
}

TEST(RaceLicenceBackdrop, TheFrozenPictureHoldsTheCarWhereThePlaybackEnded)
{
    Backdrop t(3);
    rec.demo = demo_commands(600, 1);
    t.frames(1);
    float start[3];
    memcpy(start, rec.player_at, sizeof start);
    t.frames(598);
    float end[3];
    memcpy(end, rec.player_at, sizeof end);
    EXPECT_GT(std::hypot(end[0] - start[0], end[2] - start[2]), 1.0f) << "the commands drove the car";
    int poses = rec.player_poses;
    t.frames(30);
    EXPECT_EQ(rec.log.substr(599), std::string(30, '.'));
    EXPECT_GE(rec.player_poses, poses + 30) << "the car is shown every frame";
    for (int k = 0; k < 3; k++)
        EXPECT_EQ(rec.player_at[k], end[k]) << k << ": frozen where the playback ended";
}

TEST(RaceLicenceBackdrop, ABackdropThatCannotRunShowsNothingAndIsNotRetriedEveryFrame)
{
    struct Case {
        const char *what;
        int decoder_fails;
        size_t commands;
        size_t course_size; /* 0: the 300-byte course with its motion block */
        int motion_fails;
        const char *line; /* a part of what is logged once */
    } cases[] = {
        {"no demonstration on the disc", 1, 0, 0, 0, "license menu demo: no such demonstration\n"},
        {"a demonstration without commands", 0, 0, 0, 0,
         "license menu demo: demonstration /replay/license/usl0b0001 holds no commands to play\n"},
        {"a course file of 215 bytes", 0, 30, 215, 0, "license menu demo: l0b0001, 30 original commands\n"},
        {"a camera sequence that will not start", 0, 30, 0, 1, "license menu demo: l0b0001, 30 original commands\n"},
    };
    for (const Case &k : cases) {
        Backdrop t(1);
        rec.decoder_fails = k.decoder_fails;
        rec.demo = demo_commands(k.commands);
        rec.motion_start_fails = k.motion_fails;
        if (k.course_size)
            course_file.assign(k.course_size, 0);
        std::string err = t.frames(20);
        EXPECT_NE(err.find(k.line), std::string::npos) << k.what << ": " << err;
        EXPECT_EQ(err.find(k.line), err.rfind(k.line)) << k.what << ": once";
        EXPECT_EQ(rec.log, std::string(20, '.')) << k.what;
        EXPECT_EQ(rec.cameras, 0) << k.what;
        EXPECT_EQ(race_backdrop_ready(t.c.c), 0) << k.what;
        EXPECT_EQ(rec.backdrops, 0) << k.what;
    }
}

TEST(RaceLicenceBackdrop, ASessionThatCannotBeMadeStopsTheBackdrop)
{
    Backdrop t(1);
    rec.demo = demo_commands(30);
    /* the disc image blanked under the prepared examination (it may be
     * held open, so it is written over rather than removed) */
    FILE *image = fopen(t.disc.path.c_str(), "r+b");
    ASSERT_NE(image, nullptr);
    fseek(image, 0, SEEK_END);
    std::vector<uint8_t> zeros((size_t)ftell(image), 0);
    fseek(image, 0, SEEK_SET);
    ASSERT_EQ(fwrite(zeros.data(), 1, zeros.size(), image), zeros.size());
    fclose(image);
    std::string err = t.frames(5);
    EXPECT_NE(err.find("license menu demo: "), std::string::npos) << err;
    EXPECT_EQ(rec.log, std::string(5, '.'));
    EXPECT_EQ(race_backdrop_ready(t.c.c), 0);
    EXPECT_EQ(race_session_of(t.c.c), nullptr);
}

TEST(RaceLicenceBackdrop, FramesThatGiveNoTimeRunNothing)
{
    Backdrop t(1);
    rec.demo = demo_commands(30);
    for (double dt : {std::nan(""), -1.0, 0.0})
        t.frames(3, dt);
    EXPECT_EQ(rec.log, std::string(9, '.'));
    race_run_menu_backdrop(nullptr, 1.0 / 60.0);
    EXPECT_EQ(race_backdrop_ready(nullptr), 0);
    /* two steps' time in one frame runs two steps */
    /* one and a half steps' time, then the half left over with a little
     * more: a step each frame */
    t.frames(1, 0.025);
    EXPECT_EQ(rec.levels.size(), 1u);
    t.frames(1, 0.01);
    EXPECT_EQ(rec.levels.size(), 2u) << "the time left over is kept";
    t.frames(1, 4.0 / 60.0 + 1e-9);
    EXPECT_EQ(rec.levels.size(), 6u);
}

TEST(RaceLicenceBackdrop, ThePreGridShotsBecomeViewCameras)
{
    Backdrop t(1, 0);
    DiveShot level = {}, rolled = {}, same = {};
    level.eye[2] = 10.0f;
    level.focal_x = 1.5f;
    level.focal_y = 2.0f;
    rolled = level;
    rolled.roll = 90.0f;
    rec.grid_shots = {level, rolled, same};
    struct Expect {
        float basis[9];
    } expect[] = {
        {{1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {{0, -1, 0, 1, 0, 0, 0, 0, 1}},
    };
    std::string err = t.frames(1);
    EXPECT_EQ(rec.cameras, 1);
    for (int k = 0; k < 9; k++)
        EXPECT_NEAR(rec.basis[k], expect[0].basis[k], 1e-6f) << k;
    EXPECT_EQ(rec.eye[2], 10.0f);
    EXPECT_EQ(rec.lens[0], 1.5f);
    EXPECT_EQ(rec.lens[1], 2.0f);
    EXPECT_NEAR(rec.lens[2], 0.1f, 1e-7f);
    t.frames(1);
    EXPECT_EQ(rec.cameras, 2);
    for (int k = 0; k < 9; k++)
        EXPECT_NEAR(rec.basis[k], expect[1].basis[k], 1e-6f) << k;
    /* eye on the target, then no shot at all: no camera */
    t.frames(3);
    EXPECT_EQ(rec.cameras, 2);
    EXPECT_EQ(rec.grid_opens, 1);
    EXPECT_EQ(race_backdrop_ready(t.c.c), 1);
    EXPECT_EQ(rec.previews, 1);
    EXPECT_EQ(rec.log, ".....") << "no licence cameras";
}

TEST(RaceLicenceBackdrop, ACourseWithoutPreGridShotsIsSaidOnce)
{
    Backdrop t(1, 0);
    rec.grid_missing = 1;
    std::string err = t.frames(10);
    EXPECT_EQ(err, "pregrid: unsupported or missing REP4 camera bank\n");
    EXPECT_EQ(race_backdrop_ready(t.c.c), 0);
    EXPECT_EQ(rec.previews, 0);
}

TEST(RaceLicenceBackdrop, TheLoopFadesToBlackOverTheRaceView)
{
    ASSERT_EQ(ui_test_window_open(), 0);
    {
        Backdrop t(3);
        rec.demo = demo_commands(20);
        /* 19 frames play the commands, then 30 of the second's fade */
        t.frames(49);
        video_begin_frame();
        video_begin_scene();
        EXPECT_EQ(race_backdrop_ready(t.c.c), 1);
        video_end_scene();
        video_flush_quads();
        int w = 0, h = 0;
        uint8_t *pixels = video_read_frame(&w, &h);
        ASSERT_NE(pixels, nullptr);
        const uint8_t *middle = pixels + ((size_t)(h / 2) * w + w / 2) * 4;
        EXPECT_NEAR(middle[0], 128, 6) << "half way to black";
        EXPECT_EQ(middle[0], middle[2]);
        free(pixels);
        video_end_frame();
    }
    ui_test_window_close();
}

/* The menus after a race show the backdrop from its beginning: the
 * examination's start camera begun again and the race behind the menu
 * started over from the attempt; a plain race's pre-grid shots from the
 * first. */
TEST(RaceLicenceBackdrop, TheMenusAfterARaceShowTheBackdropFromItsBeginning)
{
    {
        Backdrop t(1);
        t.drive(700);
        t.frames(30);
        rec.motion_starts.clear();
        race_reset_presentation(t.c.c);
        EXPECT_EQ(rec.motion_starts, std::vector<std::string>{"3:replay_start_camera1"});
        std::string err = t.frames(1);
        EXPECT_NE(err.find("license menu replay: l0b0001, "), std::string::npos) << "not started over\n" << err;
    }
    {
        Backdrop t(1, 0);
        DiveShot shot = {};
        shot.eye[2] = 10.0f;
        rec.grid_shots = {shot, shot};
        t.frames(2);
        EXPECT_EQ(rec.grid_resets, 0);
        race_reset_presentation(t.c.c);
        EXPECT_EQ(rec.grid_resets, 1);
        EXPECT_EQ(rec.grid_opens, 1) << "the bank is kept";
    }
}
