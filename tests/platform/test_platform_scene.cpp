/* Scene sizing, the scene target lines, and the post chain drawn on
 * llvmpipe: flat pictures must come through every pass unchanged (or
 * through the tone curve exactly). */
#include "platform/platform_testing.h"
#include "tools/fixture/fixture.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include <string>

// Works out scene sizes from a table without a window, then draws scenes in a hidden window and
// reads pixels back. The fixture resets the platform, start() opens the window, and scene() draws
// one flat picture with a white square and hands back what was printed. scene() leaves its frame
// open, so a case reads its pixels first and calls video_end_frame() afterwards. Settings are
// global to the process, which is why the cases and TearDown() put them back.
TEST(SceneSizing, WorkedExamples)
{
    // The first eight numbers are inputs, the next four the expected result. Sizes round to the
    // nearest pixel: divisor 1.3 gives 1920 / 1.3 = 1476.9, so 1477, and 1080 / 1.3 = 830.8, so
    // 831. The renderbuffer row keeps the shape: 3840 is cut to 2048, and 2160 x 2048 / 3840 =
    // 1152.
    struct Case {
        int aa, index, scale, upscaling, upscaler_ok, max_samples, max_rb, hdr;
        int w, h, samples, effective;
        const char *what;
    } cases[] = {
        {0, 2, 100, 0, 1, 8, 16384, 0, 1920, 1080, 4, 0, "native, multisampled"},
        {0, 2, 100, 0, 1, 2, 16384, 0, 1920, 1080, 1, 0, "driver below 4 samples"},
        {0, 2, 100, 2, 1, 8, 16384, 0, 1280, 720, 4, 2, "upscaler divisor 1.5 keeps the samples"},
        {0, 2, 100, 1, 1, 8, 16384, 0, 1477, 831, 4, 1, "divisor 1.3"},
        {0, 2, 100, 4, 1, 8, 16384, 0, 960, 540, 4, 4, "divisor 2.0"},
        {0, 2, 100, 2, 0, 8, 16384, 0, 1920, 1080, 4, 0, "upscaler unavailable"},
        {3, 2, 100, 2, 1, 8, 16384, 0, 3840, 2160, 1, 0, "200 %, upscaler off even when selected"},
        {3, 2, 100, 0, 1, 8, 2048, 0, 2048, 1152, 1, 0, "renderbuffer limit scales both sides"},
        {2, 2, 100, 0, 1, 8, 16384, 0, 2880, 1620, 1, 0, "150 %"},
        {0, 0, 100, 2, 1, 8, 16384, 0, 960, 540, 1, 0, "index 0: plain half size, no upscaler"},
        {1, 1, 100, 0, 1, 8, 16384, 0, 1440, 810, 1, 0, "index 1"},
        {1, 2, 100, 3, 1, 8, 16384, 0, 1129, 635, 1, 3, "no AA keeps the upscaler base size"},
        {0, 2, 50, 1, 1, 8, 16384, 0, 960, 540, 4, 1, "scene scale 50 with the upscaler"},
        {0, 2, 150, 2, 1, 8, 16384, 0, 2880, 1620, 4, 2, "scene scale 150"},
        {0, 2, 100, 0, 1, 8, 16384, 1, 1920, 1080, 1, 0, "HDR never multisamples"},
    };
    for (const Case &c : cases) {
        SceneSizing z = video_scene_sizing(1920, 1080, c.aa, c.index, c.scale, c.upscaling, c.upscaler_ok,
                                           c.max_samples, c.max_rb, c.hdr);
        EXPECT_EQ(z.width, c.w) << c.what;
        EXPECT_EQ(z.height, c.h) << c.what;
        EXPECT_EQ(z.samples, c.samples) << c.what;
        EXPECT_EQ(z.upscaling, c.effective) << c.what;
    }
    // A quarter of 2 x 1 is 0.5 x 0.25, yet neither side may reach 0. The sample and renderbuffer
    // limits are 0 here as well, and must not pull the size down to nothing.
    SceneSizing tiny = video_scene_sizing(2, 1, 0, 2, 25, 0, 0, 0, 0, 0);
    EXPECT_EQ(tiny.width, 1);
    EXPECT_EQ(tiny.height, 1);
}

namespace {

// Owns the window of a case. A case that shuts the window down itself has to clear started, or
// TearDown() would shut down a second time.
class SceneTest : public ::testing::Test {
  protected:
    void SetUp() override { platform_reset_for_tests(); }
    // An ASSERT in here leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the case too. The size is that of the frame read back; the window stays at 640 x 360.
    void start(const char *size)
    {
        // The variables have to be in place before video_init() brings the window up.
        fixture_set_env("KIVO_WINDOW_HIDDEN", "1");
        fixture_set_env("KIVO_CAPTURE_SIZE", size);
        VideoConfig config = {};
        config.width = 640;
        config.height = 360;
        ASSERT_EQ(video_init(&config), 0) << SDL_GetError();
        started = true;
    }
    void TearDown() override
    {
        // started is still false when video_init() failed or start() was not called, and then
        // there is nothing to shut down.
        if (started)
            video_shutdown();
        fixture_set_env("KIVO_WINDOW_HIDDEN", nullptr);
        fixture_set_env("KIVO_CAPTURE_SIZE", nullptr);
        video_set_antialiasing(0, 2);
        video_set_scene_scale(100);
        /* the screen settings outlive the window; later cases of the same
         * process expect the 4:3 default */
        video_set_widescreen(0);
    }
    /* one scene: a flat colour with a white square in the middle */
    std::string scene(const uint8_t *colour, std::string *err = nullptr)
    {
        // Both captures are ended below before returning, because gtest allows one capture per
        // stream at a time.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        video_begin_frame();
        video_begin_scene();
        video_set_virtual_screen(640, 480);
        video_set_widescreen(1); /* the picture fills the 16:9 frame */
        video_draw_quad(nullptr, 0, 0, 640, 480, 0, 0, 1, 1, colour);
        const uint8_t white[4] = {255, 255, 255, 255};
        // Drawn second, so it covers the colour. Virtual 300..340 by 220..260 becomes 900..1020 by
        // 495..585 in a 1920 x 1080 frame, and 450..510 across in a 960 x 540 one.
        video_draw_quad(nullptr, 300, 220, 40, 40, 0, 0, 1, 1, white);
        video_end_scene();
        std::string e = testing::internal::GetCapturedStderr();
        if (err)
            *err = e;
        return testing::internal::GetCapturedStdout();
    }
    bool started = false;
};

// Gives one colour channel of a pixel counted from the top left, or -1 when the frame could not be
// read. Each call reads the whole frame anew, and x and y are not range-checked.
int channel_at(int x, int y, int c)
{
    int w, h;
    uint8_t *p = video_read_frame(&w, &h);
    int v = p ? p[((size_t)y * w + x) * 4 + c] : -1;
    free(p);
    return v;
}

} // namespace

TEST_F(SceneTest, TargetLinesAndPlainCopy)
{
    ASSERT_NO_FATAL_FAILURE(start("1920x1080"));
    GLint max_samples = 0;
    // The expected line depends on the driver: below 4 samples the scene falls back to 1x.
    gl.kivo_glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
    const uint8_t grey[4] = {100, 150, 200, 255};
    std::string err;
    std::string out = scene(grey, &err);
    EXPECT_EQ(out, max_samples >= 4 ? "scene: 1920x1080 -> 1920x1080, MSAA 4x, native\n"
                                    : "scene: 1920x1080 -> 1920x1080, MSAA 1x, native\n");
    EXPECT_NE(err.find("settings: scene_scale=100 scene_target=1920x1080\n"), std::string::npos) << err;
    int w, h;
    video_get_scene_size(&w, &h);
    EXPECT_EQ(w, 1920);
    video_get_frame_size(&w, &h);
    EXPECT_EQ(w, 1920) << "the 2D mapping is back at the output size";
    EXPECT_EQ(video_current_framebuffer(), video_frame_framebuffer());
    EXPECT_EQ(channel_at(100, 100, 0), 100);
    EXPECT_EQ(channel_at(100, 100, 1), 150);
    EXPECT_EQ(channel_at(100, 100, 2), 200);
    // The centre of the frame lies in the white square, while 100,100 lies well outside it.
    EXPECT_EQ(channel_at(960, 540, 0), 255);
    video_end_frame();
    out = scene(grey);
    EXPECT_EQ(out, "") << "an unchanged target is not recreated";
    video_end_frame();

    // Level 3 renders at 200 %, so the scene has to be scaled down by half on its way to the
    // frame.
    video_set_antialiasing(3, 2);
    out = scene(grey, &err);
    EXPECT_EQ(out, "scene: 3840x2160 -> 1920x1080, MSAA 1x, native\n");
    EXPECT_EQ(channel_at(100, 100, 1), 150) << "the linear downscale of a flat picture";
    video_end_frame();
    // Index 0 renders at half size and scales up, the opposite direction to the step before.
    video_set_antialiasing(0, 0);
    EXPECT_EQ(scene(grey), "scene: 960x540 -> 1920x1080, MSAA 1x, native\n");
    EXPECT_EQ(channel_at(100, 100, 2), 200);
    video_end_frame();
    EXPECT_EQ(video_hdr_scene_bound(), 0);
}

TEST_F(SceneTest, UpscalerAndPostPassesKeepFlatPictures)
{
    ASSERT_NO_FATAL_FAILURE(start("960x540"));
    EXPECT_EQ(video_fsr_available(), 1);
    // 5 is refused with 0; the accepted 2 has the divisor 1.5, which makes 960 x 540 into 640 x
    // 360.
    EXPECT_EQ(video_set_upscaling(5), 0);
    EXPECT_EQ(video_set_upscaling(2), 1);
    const uint8_t grey[4] = {100, 150, 200, 255};
    std::string out = scene(grey);
    // The sample count is left out of the match because it depends on the driver.
    EXPECT_NE(out.find("scene: 640x360 -> 960x540, MSAA "), std::string::npos) << out;
    EXPECT_NE(out.find(", FSR 1\n"), std::string::npos) << out;
    for (int c = 0; c < 3; c++)
        EXPECT_EQ(channel_at(50, 50, c), grey[c]) << "flat areas come through the upscaler unchanged";
    EXPECT_EQ(channel_at(480, 270, 0), 255);
    /* the sharpened edge stays inside 0..255 and stays an edge */
    int edge_inside = channel_at(480 - 28, 270, 0), edge_outside = channel_at(480 - 32, 270, 0);
    // The square's left edge is at x = 450, so these pixels, 452 and 448, lie two to each side of
    // it.
    EXPECT_GT(edge_inside, edge_outside);
    video_end_frame();
    // Back to native size, so that the passes below are looked at without the upscaler.
    EXPECT_EQ(video_set_upscaling(0), 1);

    /* the edge filter leaves flat colour alone */
    video_set_antialiasing(4, 2);
    scene(grey);
    for (int c = 0; c < 3; c++)
        EXPECT_EQ(channel_at(50, 50, c), grey[c]);
    video_end_frame();
    video_set_antialiasing(0, 2);

    /* vignette: the centre keeps its colour, the corners darken */
    video_set_speed_post(0, 0, 1);
    video_set_speed_level(1.0f);
    scene(grey);
    EXPECT_EQ(channel_at(400, 270, 1), 150) << "near the centre, beside the white square";
    int corner = channel_at(1, 1, 1);
    // At full level the corner keeps about 0.51 of its colour: 150 x 0.51 = 76.5, with 2 steps of
    // tolerance.
    EXPECT_GE(corner, 150 * 0.51 - 2);
    EXPECT_LE(corner, 150 * 0.51 + 2);
    video_end_frame();
    // The vignette setting itself stays on; level 0 removes its effect, which would otherwise
    // darken the HDR pixels compared next.
    video_set_speed_level(0.0f);

    /* HDR: the flat colour through the tone curve and sRGB encoding */
    video_set_hdr(1, 0);
    scene(grey);
    EXPECT_EQ(video_hdr_scene_bound(), 0) << "the scene has ended";
    for (int c = 0; c < 3; c++) {
        double x = grey[c] / 255.0;
        // The same curve as the shader, in doubles. For 100: x = 0.392, t = 0.534 after the curve,
        // s = 0.757 after sRGB encoding, so about 193 is expected. One step of rounding is
        // allowed.
        double t = x * (2.51 * x + 0.03) / (x * (2.43 * x + 0.59) + 0.14);
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        double s = t < 0.0031308 ? 12.92 * t : 1.055 * pow(t, 1 / 2.4) - 0.055;
        EXPECT_NEAR(channel_at(50, 50, c), s * 255.0, 1.0) << c;
    }
    video_end_frame();
    // The flag is 1 only between begin and end of a scene, so a second, empty scene is opened to
    // see it set.
    video_begin_frame();
    video_begin_scene();
    EXPECT_EQ(video_hdr_scene_bound(), 1);
    video_end_scene();
    video_end_frame();
    video_set_hdr(0, 0);
}

/* A case that leaves settings and latches behind, then the reset that the
 * fixtures run first: the next window draws as in a fresh process. */
TEST_F(SceneTest, ResetForTestsPutsTheSettingsAndLatchesBack)
{
    ASSERT_NO_FATAL_FAILURE(start("1920x1080"));
    GLint max_samples = 0;
    gl.kivo_glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
    const char *fresh = max_samples >= 4 ? "scene: 1920x1080 -> 1920x1080, MSAA 4x, native\n"
                                         : "scene: 1920x1080 -> 1920x1080, MSAA 1x, native\n";
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    InputEvent e;
    // Draining the queue is what makes the input code see the quit event and latch it.
    while (input_poll_event(&e)) {
    }
    EXPECT_EQ(input_quit_requested(), 1);
    // Captured only to keep the message of the limit change out of the test output.
    testing::internal::CaptureStderr();
    video_set_frame_limit(0, 30);
    testing::internal::GetCapturedStderr();
    video_set_antialiasing(3, 2);
    video_set_scene_scale(50);
    video_set_ui_filter(2, 0.5f);
    video_set_ui_stretch(0);
    const float warm[3] = {1.0f, 0.5f, 0.25f};
    video_set_sun(0.5f, 0.5f, 2.0f, warm);
    video_set_speed_post(1, 40, 1);
    // Shut down by hand, because the reset has to be followed by a new window within the same
    // case.
    video_shutdown();
    started = false;

    platform_reset_for_tests();
    EXPECT_EQ(input_quit_requested(), 0);
    // These are the defaults that the calls above moved away from, or that a new process starts
    // with.
    EXPECT_EQ(video_screen.vw, 640.0f);
    EXPECT_EQ(video_screen.vh, 480.0f);
    EXPECT_EQ(video_screen.stretch, 1);
    EXPECT_EQ(video_screen.widescreen, 0);
    EXPECT_EQ(video_screen.filter_mode, 0);
    EXPECT_EQ(video_screen.text_sharpness, 0.0f);
    EXPECT_EQ(video_post.sun_intensity, 0.0f);
    EXPECT_EQ(video_post.speed_blur, 0);
    EXPECT_EQ(video_post.vignette, 0);
    ASSERT_NO_FATAL_FAILURE(start("1920x1080"));
    const uint8_t grey[4] = {100, 150, 200, 255};
    std::string err;
    // Getting the whole line again shows that the new window made its own target, with default
    // antialiasing and scale.
    EXPECT_EQ(scene(grey, &err), fresh);
    // Rate 0 shows that the limit of 30 set before the reset is gone.
    EXPECT_NE(err.find("render: pacing rate=0 reason=limit"), std::string::npos) << err;
    video_end_frame();
}
