/* Frame pacing, the frame-limit rules, the native capture stream and
 * frame read-back. */
#include "platform/platform_testing.h"

#include "tools/fixture/fixture.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

// The deadline is computed from the start of the schedule, not by adding a rounded period to the
// last one. Adding 16,666,666 ns 600 times would end 400 ns short of 10 s.
TEST(FramePacing, IntegerDeadlinesNeverDrift)
{
    FramePacer p = {};
    uint64_t now = 1000000000ull;
    EXPECT_EQ(plat_next_frame_deadline(&p, now, 60), now) << "a new schedule starts now";
    uint64_t base = now, previous = now;
    for (uint64_t k = 1; k <= 600; k++) {
        // The work fits in the period, so the schedule must hold: the next deadline depends on the
        // frame count, not on when the call was made.
        now = previous + 5000000; /* the frame took 5 ms, then waits */
        uint64_t deadline = plat_next_frame_deadline(&p, now, 60);
        // Multiplying before dividing keeps the remainder. The offsets are 16,666,666, then
        // 33,333,333, then 50,000,000, so the steps are 16,666,666 or 16,666,667 ns.
        ASSERT_EQ(deadline, base + k * 1000000000ull / 60) << k;
        uint64_t step = deadline - previous;
        ASSERT_TRUE(step == 16666666 || step == 16666667) << step;
        previous = deadline;
    }
    EXPECT_EQ(previous - base, 10000000000ull) << "600 frames at 60 fps are exactly 10 s";

    /* a 40 ms frame restarts the schedule: no catching up */
    now = previous + 40000000;
    // The deadline due was 16.7 ms after the previous one, so this call is about 23 ms late, more
    // than a period. The schedule starts over at now, and the frame counter stands at 1 for the
    // next deadline.
    EXPECT_EQ(plat_next_frame_deadline(&p, now, 60), now);
    EXPECT_EQ(p.base, now);
    EXPECT_EQ(p.frames, 1u);
    /* just inside one period late still counts */
    uint64_t d = plat_next_frame_deadline(&p, now + 16666666 + 16666666, 60);
    // The call came 16,666,666 ns after its deadline, a fraction under one period. The old
    // schedule is kept and the deadline returned lies in the past, so the frame would not wait.
    EXPECT_EQ(d, now + 16666666);
    /* a rate change restarts; rate 0 does not pace */
    EXPECT_EQ(plat_next_frame_deadline(&p, now + 50000000, 30), now + 50000000);
    EXPECT_EQ(p.rate, 30u);
    // The deadline equals the time passed in, so there is nothing to wait for.
    EXPECT_EQ(plat_next_frame_deadline(&p, now + 60000000, 0), now + 60000000);
    EXPECT_EQ(p.rate, 0u);
}

// The cases fix both edges of the setting: 500 is taken as given, while 501 counts as off. 1000 is
// no rate but asks for the display's. 0 and -5 follow each other and both print, so the line
// appears even when the limit stays off.
TEST(FramePacing, FrameLimitRules)
{
    struct Case {
        int fps;
        const char *line;
    } cases[] = {{501, "pacing: fps_limit=0 source=off\n"},
                 {500, "pacing: fps_limit=500 source=setting\n"},
                 {0, "pacing: fps_limit=0 source=off\n"},
                 {-5, "pacing: fps_limit=0 source=off\n"},
                 {144, "pacing: fps_limit=144 source=setting\n"},
                 {1000, "pacing: fps_limit=60 source=display\n"}}; /* no display to ask: 60 */
    for (const Case &c : cases) {
        // Capture is started afresh for each case, so a line is compared with its own call alone.
        testing::internal::CaptureStderr();
        video_set_frame_limit(0, c.fps);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line) << c.fps;
    }
}

namespace {

class CaptureTest : public ::testing::Test {
  protected:
    void SetUp() override { platform_reset_for_tests(); }
    // Set the KIVO_CAPTURE variables before calling this. The ASSERT leaves just this helper, so
    // callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void start(int width, int height)
    {
        fixture_set_env("KIVO_WINDOW_HIDDEN", "1");
        VideoConfig config = {};
        config.width = width;
        config.height = height;
        ASSERT_EQ(video_init(&config), 0) << SDL_GetError();
        // Reached only when video_init succeeded, so TearDown does not shut down a video system
        // that failed to start.
        started = true;
    }
    void TearDown() override
    {
        // A test that shuts the video down itself has to clear the flag, or it would be shut down
        // twice.
        if (started)
            video_shutdown();
        for (const char *v : {"KIVO_WINDOW_HIDDEN", "KIVO_CAPTURE_PIPE", "KIVO_CAPTURE_TIMES", "KIVO_CAPTURE_GATE",
                              "KIVO_CAPTURE_SIZE", "KIVO_CAPTURE_FIXED_STEP", "KIVO_VIDEO_PROFILE"})
            fixture_set_env(v, nullptr);
    }
    // Draws one frame with the top half coloured and the rest left black. The uneven picture is
    // what lets the tests tell top-down rows from bottom-up ones.
    void frame(const uint8_t *colour)
    {
        video_begin_frame();
        video_draw_quad(nullptr, 0, 0, 640, 240, 0, 0, 1, 1, colour); /* the top half */
        video_end_frame();
    }
    FixtureTempDir dir;
    bool started = false;
};

const uint8_t red[4] = {255, 0, 0, 255};
const uint8_t green[4] = {0, 255, 0, 255};

// Splits the file at its newlines. Text after the last newline is not returned, but it fails the
// check, so a half-written row is noticed.
std::vector<std::string> lines_of(const std::string &path)
{
    std::vector<uint8_t> bytes = fixture_read_file(path);
    std::vector<std::string> lines;
    std::string cur;
    for (uint8_t b : bytes) {
        if (b == '\n') {
            lines.push_back(cur);
            cur.clear();
        } else {
            cur += (char)b;
        }
    }
    EXPECT_TRUE(cur.empty()) << "every line ends in a newline";
    return lines;
}

} // namespace

TEST_F(CaptureTest, StreamTimesGateAndForcedSize)
{
    // Just the path of the gate is made here; the file itself appears further down, between the
    // first and the second frame.
    std::string raw = dir.file("frames.rgba"), times = dir.file("times.csv"), gate = dir.file("gate");
    fixture_set_env("KIVO_CAPTURE_PIPE", raw.c_str());
    fixture_set_env("KIVO_CAPTURE_TIMES", times.c_str());
    fixture_set_env("KIVO_CAPTURE_GATE", gate.c_str());
    // Differs from the 640 by 360 window on purpose: the frame size must follow this value.
    fixture_set_env("KIVO_CAPTURE_SIZE", "320x200");
    fixture_set_env("KIVO_CAPTURE_FIXED_STEP", "1");
    ASSERT_NO_FATAL_FAILURE(start(640, 360));
    int w, h;
    video_get_frame_size(&w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    testing::internal::CaptureStderr();
    frame(red);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("render: pacing rate=60 reason=capture source=capture_pipe\n"), std::string::npos) << err;
    EXPECT_TRUE(fixture_read_file(raw).empty()) << "nothing before the gate file exists";
    // Fixed stepping was asked for above, but it stays off until the gate opens and frames are
    // really captured.
    EXPECT_EQ(video_capture_fixed_step(), 0);
    dir.write("gate", std::string("go"));
    frame(red);
    EXPECT_EQ(video_capture_fixed_step(), 1);
    // Changed between the two captured frames, so the second row of the times file must show 2 and
    // 0.50 while the first keeps 0 and 0.00.
    video_set_ui_filter(2, 0.5f);
    frame(green);
    uint8_t *last = video_read_frame(&w, &h);
    ASSERT_NE(last, nullptr);
    // Row 0, column 160, four bytes a pixel. This is the red byte, and the next one is green. The
    // buffer belongs to the caller and is released with free.
    EXPECT_EQ(last[160 * 4], 0) << "read_frame is top-down: row 0 is the top, drawn green";
    EXPECT_EQ(last[160 * 4 + 1], 255);
    free(last);
    // The output files are read after the shutdown, when the stream and the times have been
    // completed.
    video_shutdown();
    started = false;

    std::vector<uint8_t> bytes = fixture_read_file(raw);
    // 320 * 200 * 4 is 256,000 bytes a frame. Three frames were drawn, but the one before the gate
    // is missing, so two remain.
    ASSERT_EQ(bytes.size(), (size_t)2 * 320 * 200 * 4);
    /* rows bottom-up: the first row is the bottom (black), the last the top */
    EXPECT_EQ(bytes[160 * 4] + bytes[160 * 4 + 1] + bytes[160 * 4 + 2], 0);
    EXPECT_EQ(bytes[160 * 4 + 3], 255);
    // Pixel 160 of row 199, at byte 255,360. The same spot in the second frame lies 256,000 bytes
    // further on.
    size_t top_row = ((size_t)199 * 320 + 160) * 4;
    EXPECT_EQ(bytes[top_row], 255);
    EXPECT_EQ(bytes[320 * 200 * 4 + top_row + 1], 255) << "second frame is green";
    std::vector<std::string> lines = lines_of(times);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "frame,time_ns,width,height,upscale,ui_filter,text_sharpness");
    unsigned long long f0, t0, f1, t1;
    // The 63 in the scan format leaves room for the terminating zero.
    char rest0[64], rest1[64];
    ASSERT_EQ(sscanf(lines[1].c_str(), "%llu,%llu,%63s", &f0, &t0, rest0), 3);
    ASSERT_EQ(sscanf(lines[2].c_str(), "%llu,%llu,%63s", &f1, &t1, rest1), 3);
    // Numbering counts captured frames: the one drawn before the gate takes no number.
    EXPECT_EQ(f0, 0u);
    EXPECT_EQ(f1, 1u);
    EXPECT_GT(t1, t0);
    EXPECT_STREQ(rest0, "320,200,0,0,0.00");
    EXPECT_STREQ(rest1, "320,200,0,2,0.50");
    if (fixture_have_tool("ffmpeg")) {
        std::string png = dir.file("frame%d.png");
        EXPECT_EQ(fixture_run("ffmpeg -v error -f rawvideo -pix_fmt rgba -s 320x200 -i '" + raw + "' -y '" + png + "'"),
                  0);
        // ffmpeg numbers its images from 1, so frame2.png is the second and last one.
        EXPECT_FALSE(fixture_read_file(dir.file("frame2.png")).empty());
    }
}

// The raw stream has no frame headers, so a change of size cannot be expressed in it. The capture
// has to stop, while drawing goes on.
TEST_F(CaptureTest, ResizeAndUnwritableOutputEndTheCaptureOnly)
{
    std::string raw = dir.file("frames.rgba"), times = dir.file("times.csv");
    fixture_set_env("KIVO_CAPTURE_PIPE", raw.c_str());
    fixture_set_env("KIVO_CAPTURE_TIMES", times.c_str());
    // No KIVO_CAPTURE_SIZE here, so the frame follows the window and the resize below reaches the
    // capture.
    ASSERT_NO_FATAL_FAILURE(start(320, 200));
    int w0, h0;
    video_get_frame_size(&w0, &h0);
    frame(red);
    SDL_SetWindowSize(video_get_window(), 300, 180);
    SDL_PumpEvents();
    testing::internal::CaptureStderr();
    frame(red);
    frame(red);
    std::string err = testing::internal::GetCapturedStderr();
    int w, h;
    video_get_frame_size(&w, &h);
    ASSERT_NE(w * 10000 + h, w0 * 10000 + h0) << "the window did not resize";
    // Two frames were drawn after the resize, yet the message appears once: the capture is not
    // tried again.
    EXPECT_EQ(err, "native capture: resized output rejected\n");
    EXPECT_EQ(video_capture_fixed_step(), 0);
    uint8_t *p = video_read_frame(&w, &h);
    ASSERT_NE(p, nullptr) << "frames go on";
    EXPECT_EQ(p[(w / 2) * 4], 255);
    free(p);
    video_shutdown();
    started = false;
    // One frame at the first size; nothing of the resized ones was written. The times file agrees,
    // with its heading and one row.
    EXPECT_EQ(fixture_read_file(raw).size(), (size_t)w0 * h0 * 4);
    EXPECT_EQ(lines_of(times).size(), 2u);

    std::string blocker = dir.write("blocker", std::string("a file, not a folder"));
    // A path below a regular file cannot be created, whatever rights the user running the test
    // has.
    fixture_set_env("KIVO_CAPTURE_PIPE", (blocker + "/frames.rgba").c_str());
    ASSERT_NO_FATAL_FAILURE(start(320, 200));
    testing::internal::CaptureStderr();
    frame(red);
    frame(red);
    err = testing::internal::GetCapturedStderr();
    size_t at = err.find("native capture: cannot open output\n");
    EXPECT_NE(at, std::string::npos) << err;
    // Searching from just past the first message finds a second one if the next frame tried to
    // open the output again.
    EXPECT_EQ(err.find("native capture", at + 1), std::string::npos) << "tried once";
}

TEST_F(CaptureTest, PictureCropAndProfileLines)
{
    fixture_set_env("KIVO_CAPTURE_SIZE", "960x540");
    fixture_set_env("KIVO_VIDEO_PROFILE", "1");
    ASSERT_NO_FATAL_FAILURE(start(640, 360));
    // With the frame limit off, the 60 fps seen below can be put down to menu pacing.
    video_set_frame_limit(0, 0);
    video_set_menu_pacing(1);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 30; i++) {
        video_begin_frame();
        // These settings are made again inside each frame, after video_begin_frame and before the
        // quads that depend on them.
        video_set_virtual_screen(640, 448);
        video_set_widescreen(0);
        video_set_ui_stretch(0);
        video_draw_quad(nullptr, 0, 0, 640, 448, 0, 0, 1, 1, green);
        // A second plain quad in another colour. The profile must report 2.0 quads but 1.0 draws a
        // frame, so colour alone may not split a batch.
        video_draw_quad(nullptr, 10, 10, 20, 20, 0, 0, 1, 1, red);
        video_end_frame();
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("render: pacing rate=60 reason=menu source=menu_pacing\n"), std::string::npos) << err;
    size_t at = err.find("video profile: ");
    ASSERT_NE(at, std::string::npos) << err;
    EXPECT_NE(err.find(", 1.0 draws/frame, 2.0 quads/frame, ", at), std::string::npos) << err.substr(at);
    EXPECT_NE(err.find(" cars=0 car_draws=0 pipeline_lookups=0 ", at), std::string::npos);
    EXPECT_NE(err.find("\nframe buckets: track=0.0 car=0.0 (shadow=0.0 body=0.0 wheels=0.0) lights=0.0 guest=0.0 ui="),
              std::string::npos);
    double fps = 0;
    // The 13 skips the text "quads/frame, " itself, so the scan starts at the number.
    ASSERT_EQ(sscanf(strstr(err.c_str() + at, "quads/frame, ") + 13, "%lf fps", &fps), 1);
    EXPECT_GT(fps, 0.0);
    EXPECT_LT(fps, 61.0) << "menu pacing holds at most 60 fps";
    EXPECT_GT(video_gpu_finish_ns(), 0u) << "profiling finishes every frame";
    video_reset_gpu_finish_ns();
    EXPECT_EQ(video_gpu_finish_ns(), 0u);
    EXPECT_GT(video_last_frame_ns(), 0u);

    /* 4:3 picture in the middle of the 16:9 frame, green, cropped exactly */
    int w, h;
    uint8_t *pic = video_read_picture(&w, &h);
    ASSERT_NE(pic, nullptr);
    // 540 * 4 / 3 = 720, which leaves 120 columns on either side of the 960 to be cropped.
    EXPECT_EQ(w, 720);
    EXPECT_EQ(h, 540);
    EXPECT_EQ(pic[1], 255);
    // The last pixel of the last row. Together with the first pixel it shows that the crop takes
    // in no black column or row.
    EXPECT_EQ(pic[((size_t)539 * 720 + 719) * 4 + 1], 255);
    free(pic);
    video_set_widescreen(1);
    pic = video_read_picture(&w, &h);
    EXPECT_EQ(w, 960);
    EXPECT_EQ(h, 540);
    free(pic);
    // Put back by hand, as TearDown resets just the environment and the video system.
    video_set_menu_pacing(0);
}
