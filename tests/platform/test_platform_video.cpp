/* Window start-up, the GL table, the depth convention, shaders, and the
 * 2D batch on the virtual screen, drawn for real and read back. */
#include "platform/platform_testing.h"
#include "tools/fixture/fixture.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

// Opens real windows with a GL context, draws quads through the 2D batch and compares the pixels
// read back with colours, rectangles or stored digests. VideoTest resets the platform before each
// case and takes the window, variables and hooks away after it; read_frame() copies a picture into
// a Frame for rgb() and expect_rect(). Start-up cases put a fake back end in front of the driver's
// entry points to make the loading of the GL table fail. Quads wait in a batch, so cases flush
// before they count draws or free a texture. The screen mapping, filter and hooks are shared by
// the whole process.
struct Frame {
    // Rows are stored top first, four bytes a pixel; at() turns its bottom-up y round with h - 1 -
    // y. It does no range check, so x and y must lie in the frame.
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    /* pixel at x and y counted from the bottom, as GL counts */
    const uint8_t *at(int x, int y) const { return &rgba[((size_t)(h - 1 - y) * w + x) * 4]; }
};

// Copies the picture so that the malloc'd buffer can be freed here. A failed read is recorded as a
// non-fatal failure and gives an empty frame with both sizes 0.
Frame read_frame()
{
    Frame f;
    uint8_t *p = video_read_frame(&f.w, &f.h);
    EXPECT_NE(p, nullptr);
    if (p) {
        f.rgba.assign(p, p + (size_t)f.w * f.h * 4);
        free(p);
    }
    return f;
}

// Colours are compared as text so that a failure prints them readably. Alpha is left out.
std::string rgb(const uint8_t *p)
{
    char b[32];
    snprintf(b, sizeof b, "%d,%d,%d", p[0], p[1], p[2]);
    return b;
}

/* Checks a pixel rectangle (bottom-up) against the colour inside and black
 * beyond each edge that lies in the frame. The rounded rectangle and the
 * rasterised edge may differ by one pixel, so one pixel on each side of an
 * edge is not looked at. */
void expect_rect(const Frame &f, int px, int py, int pw, int ph, const char *inside, const char *what)
{
    // Adds the name of the rectangle to each failure below, since one case calls this for many
    // rectangles.
    SCOPED_TRACE(what);
    // For px 430 and pw 482 the columns are 431, 671 and 910: the outermost covered columns, 430
    // and 911, are skipped.
    const int xs[3] = {px + 1, px + pw / 2, px + pw - 2};
    const int ys[3] = {py + 1, py + ph / 2, py + ph - 2};
    for (int x : xs)
        for (int y : ys)
            EXPECT_EQ(rgb(f.at(x, y)), inside) << "inside at " << x << "," << y;
    // One point beyond the middle of each side. With the same numbers the columns are 428 and 913,
    // leaving out 429 and 912.
    const int out[4][2] = {{px - 2, py + ph / 2}, {px + pw + 1, py + ph / 2}, {px + pw / 2, py - 2}, {px + pw / 2, py + ph + 1}};
    for (const auto &o : out) {
        // A rectangle that touches the frame's border has no outside there, for example the 1080
        // pixel high picture in a 1080 pixel high frame.
        if (o[0] >= 0 && o[0] < f.w && o[1] >= 0 && o[1] < f.h) {
            EXPECT_EQ(rgb(f.at(o[0], o[1])), "0,0,0") << "outside at " << o[0] << "," << o[1];
        }
    }
}

const uint8_t red[4] = {255, 0, 0, 255};
const uint8_t green[4] = {0, 255, 0, 255};
const uint8_t blue[4] = {0, 0, 255, 255};
const uint8_t white[4] = {255, 255, 255, 255};

/* Mesa reads its version override once, when the driver loads. */
int contexts_in_process;

// Window and context for one case. Cases that call video_init() themselves set started so that
// TearDown() closes the window.
class VideoTest : public ::testing::Test {
  protected:
    void SetUp() override { platform_reset_for_tests(); }
    // With a null size the capture variable is left alone and the frame takes the window's size.
    // The variables have to be set before video_init().
    void start(const char *capture_size = "1920x1080")
    {
        fixture_set_env("KIVO_WINDOW_HIDDEN", "1");
        if (capture_size)
            fixture_set_env("KIVO_CAPTURE_SIZE", capture_size);
        VideoConfig config = {};
        config.width = 640;
        config.height = 360;
        ASSERT_EQ(video_init(&config), 0) << SDL_GetError();
        started = true;
        // Counted after success only. FallsBackToCore33 reads this to learn whether the driver was
        // already loaded.
        contexts_in_process++;
    }
    void TearDown() override
    {
        if (started)
            video_shutdown();
        fixture_set_env("KIVO_CAPTURE_SIZE", nullptr);
        fixture_set_env("KIVO_WINDOW_HIDDEN", nullptr);
        fixture_set_env("KIVO_CLASSIC_DEPTH", nullptr);
        fixture_set_env("KIVO_GRAPHICS_API", nullptr);
        // The hooks belong to the process and point at functions and data of a case, so they must
        // not stay for the next one. withheld_name is not reset here; a case that sets it clears
        // it itself.
        video_set_vulkan_hooks(nullptr);
        video_set_grade_hooks(nullptr);
    }
    /* back to the default virtual screen between cases */
    void reset_screen()
    {
        // Each setter changes the mapping, so the band, the clip and the fit are switched off
        // before the plain 4:3 screen is set.
        video_set_ui_band(0, 0);
        video_set_clip_rect(0, 0, 0, 0);
        video_set_fit_width(0);
        video_set_ui_stretch(1);
        video_set_widescreen(0);
        video_set_virtual_screen(640, 480);
    }
    bool started = false;
};

/* A fake Vulkan back end: its GL names are the driver's, but one name may
 * be withheld and glMemoryBarrier is unknown to it. */
const char *withheld_name;
// Counts lookups, the refused ones included, so a case can tell how many entries the loader asked
// for.
int fake_calls;
int fake_active(void *) { return 1; }
// Needs the real GL context to be current, because what it does not refuse comes from SDL. Null
// stands for an unknown entry point.
void *fake_gl_proc(void *, const char *name)
{
    fake_calls++;
    if (strcmp(name, "glMemoryBarrier") == 0 || (withheld_name && strcmp(name, withheld_name) == 0))
        return nullptr;
    return SDL_GL_GetProcAddress(name);
}

} // namespace

TEST_F(VideoTest, StartupTableDepthAndShaders)
{
    testing::internal::CaptureStderr();
    start();
    std::string err = testing::internal::GetCapturedStderr();
    // start() is called bare here because the capture has to be ended before the case may return.
    if (HasFatalFailure())
        return;
    EXPECT_NE(err.find("OpenGL: reversed float depth\n"), std::string::npos) << err;
    EXPECT_EQ(video_reversed_depth, 1);
    EXPECT_GE(video_gl_major_version(), 4);
    GLint major = 0, minor = 0;
    gl.kivo_glGetIntegerv(GL_MAJOR_VERSION, &major);
    gl.kivo_glGetIntegerv(GL_MINOR_VERSION, &minor);
    // Major and minor are joined into one number, 4.3 becoming 43, so that 4.6 passes as well.
    EXPECT_GE(major * 10 + minor, 43);
    GLint mask = 0;
    gl.kivo_glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
    EXPECT_TRUE(mask & GL_CONTEXT_CORE_PROFILE_BIT);
    // Reads the table as an array of pointers. This relies on the required entries standing first
    // and without gaps; glMemoryBarrier is optional and checked by name below.
    void *const *entries = (void *const *)&gl;
    for (int i = 0; i < KIVO_GL_REQUIRED_ENTRIES; i++)
        EXPECT_NE(entries[i], nullptr) << i;
    EXPECT_NE(gl.glMemoryBarrier, nullptr);
    EXPECT_EQ(SDL_GetWindowTitle(video_get_window()), std::string("Kivo Engine"));
    EXPECT_TRUE(SDL_GetWindowFlags(video_get_window()) & SDL_WINDOW_HIDDEN);
    int fw, fh;
    video_get_frame_size(&fw, &fh);
    EXPECT_EQ(fw, 1920);
    EXPECT_EQ(fh, 1080);

    /* shader failures print the driver's log and give 0 */
    const char *vs = "#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n";
    const char *fs = "#version 330 core\nout vec4 o;\nvoid main() { o = vec4(1.0); }\n";
    testing::internal::CaptureStderr();
    // Only the vertex shader is broken, so exactly one shader report may appear. The search for a
    // second one starts one character after the first.
    EXPECT_EQ(video_build_program("#version 330 core\nvoid main() { nonsense; }\n", fs), 0u);
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("OpenGL shader: "), std::string::npos);
    EXPECT_EQ(err.find("OpenGL shader: ", err.find("OpenGL shader: ") + 1), std::string::npos) << err;
    // A failed compile ends the build before linking, so no program report follows.
    EXPECT_EQ(err.find("OpenGL program: "), std::string::npos);
    testing::internal::CaptureStderr();
    // This fragment shader compiles, but has no main(), which shows only at link time. It reaches
    // the other error path.
    EXPECT_EQ(video_build_program(vs, "#version 330 core\nout vec4 o;\nvoid helper() { o = vec4(1.0); }\n"), 0u);
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("OpenGL program: "), std::string::npos) << err;
    // The sound pair builds, so the two failures above came from the broken sources and not from
    // the set-up.
    GLuint program = video_build_program(vs, fs);
    EXPECT_NE(program, 0u);
    gl.glDeleteProgram(program);

    /* with the Vulkan back end active every entry comes from its layer */
    VideoVulkanHooks hooks = {};
    hooks.is_active = fake_active;
    hooks.get_gl_proc = fake_gl_proc;
    video_set_vulkan_hooks(&hooks);
    fake_calls = 0;
    EXPECT_EQ(video_load_gl_table(), 1);
    // One lookup for each required entry and one for glMemoryBarrier, whose absence does not make
    // the load fail.
    EXPECT_EQ(fake_calls, KIVO_GL_REQUIRED_ENTRIES + 1);
    EXPECT_EQ(gl.glMemoryBarrier, nullptr);
    EXPECT_EQ(video_setup_reversed_depth(), 1);
    withheld_name = "glUniform4ui";
    testing::internal::CaptureStderr();
    // A required entry that is missing fails the load, and the message names it.
    EXPECT_EQ(video_load_gl_table(), 0);
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "OpenGL: missing glUniform4ui\n");
    // The lookup uses the plain GL name, but the message gives the table's own name, which has the
    // kivo_ prefix for this entry.
    withheld_name = "glBlendColor";
    testing::internal::CaptureStderr();
    EXPECT_EQ(video_load_gl_table(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "OpenGL: missing kivo_glBlendColor\n");
    withheld_name = nullptr;
    video_set_vulkan_hooks(nullptr);
    // The failed loads went through the fake, so the table is filled from the driver again before
    // the window is shut down.
    EXPECT_EQ(video_load_gl_table(), 1);
}

/* A start-up that fails half-way (here the entry-point table, after the
 * window and its context exist) takes down what it brought up: no window
 * is left behind, shutting down after it is harmless, and the next
 * start-up draws as a first one does. */
TEST_F(VideoTest, FailedStartLeavesNothingUp)
{
    // Set by hand, because start() asserts success and this start-up has to fail.
    fixture_set_env("KIVO_WINDOW_HIDDEN", "1");
    fixture_set_env("KIVO_CAPTURE_SIZE", "640x360");
    VideoVulkanHooks hooks = {};
    hooks.is_active = fake_active;
    hooks.get_gl_proc = fake_gl_proc;
    video_set_vulkan_hooks(&hooks);
    withheld_name = "glUniform4ui";
    VideoConfig config = {};
    config.width = 640;
    config.height = 360;
    testing::internal::CaptureStderr();
    int failed = video_init(&config);
    std::string err = testing::internal::GetCapturedStderr();
    // Both are taken back before the checks, since the second start-up below must find the real
    // driver.
    withheld_name = nullptr;
    video_set_vulkan_hooks(nullptr);
    EXPECT_EQ(failed, -1);
    EXPECT_NE(err.find("OpenGL: missing glUniform4ui\n"), std::string::npos) << err;
    // The table's message went to stderr; a caller that prints SDL_GetError() needs a text there
    // too.
    EXPECT_STRNE(SDL_GetError(), "") << "the caller reports why";
    EXPECT_EQ(video_get_window(), nullptr);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    // Starting from -1 shows that the call wrote the zeros itself.
    int w = -1, h = -1;
    video_drawable_size(&w, &h);
    EXPECT_EQ(w + h, 0);
    // A second shutdown, after the failed start-up has cleaned up, has to do nothing.
    video_shutdown();

    ASSERT_NO_FATAL_FAILURE(start("640x360"));
    video_begin_frame();
    // The left half of the virtual screen. The 4:3 picture takes x 80..560 of the 640 pixels, so
    // the quad covers 80..320: column 160 is green and column 480 stays black.
    video_draw_quad(nullptr, 0, 0, 320, 480, 0, 0, 1, 1, green);
    video_flush_quads();
    Frame f = read_frame();
    EXPECT_EQ(f.w, 640);
    EXPECT_EQ(rgb(f.at(f.w / 4, f.h / 2)), "0,255,0");
    EXPECT_EQ(rgb(f.at(f.w * 3 / 4, f.h / 2)), "0,0,0");
    video_end_frame();
    EXPECT_EQ(gl.kivo_glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(VideoTest, ClassicDepthWhenAsked)
{
    // Has to be set before start(), where the depth convention is chosen.
    fixture_set_env("KIVO_CLASSIC_DEPTH", "1");
    testing::internal::CaptureStderr();
    start(nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(err.find("reversed float depth"), std::string::npos) << err;
    EXPECT_EQ(video_reversed_depth, 0);
    GLint depth_bits = 0;
    gl.glBindFramebuffer(GL_FRAMEBUFFER, video_frame_framebuffer());
    GLint stencil = 0;
    // This query is fetched from SDL directly instead of through the gl table.
    PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC query =
        (PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC)SDL_GL_GetProcAddress("glGetFramebufferAttachmentParameteriv");
    query(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depth_bits);
    query(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencil);
    GLint type = 0;
    query(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    EXPECT_EQ(type, GL_RENDERBUFFER);
    // Looked at before the sizes, because a refused query would leave them at their starting 0.
    EXPECT_EQ(gl.kivo_glGetError(), (GLenum)GL_NO_ERROR);
    EXPECT_EQ(depth_bits, 24);
    EXPECT_EQ(stencil, 8);
}

TEST_F(VideoTest, FallsBackToCore33)
{
    // The version override works only before the first context of the process, so after another
    // case this one can show nothing and is skipped.
    if (contexts_in_process > 0)
        GTEST_SKIP() << "the GL driver was loaded before in this process; run this case on its own";
#ifdef KIVO_WINE
    // In the second process the variable is set, so this branch is passed over and the case runs
    // for real instead of starting itself again.
    if (!getenv("MESA_GL_VERSION_OVERRIDE")) {
        /* The GL driver under wine is the host's, which reads only the
         * host environment its process started with: the case runs again
         * in a wine process that the host's shell starts with the limit. */
        FixtureTempDir dir;
        std::string out = dir.file("out.txt");
        // The filter keeps the child to this one case, since an earlier context there would make
        // it skip. Its output goes to a file for the checks below.
        int rc = fixture_run("MESA_GL_VERSION_OVERRIDE=3.3 '" KIVO_WINE "' '" + fixture_own_program() +
                             "' --gtest_filter=VideoTest.FallsBackToCore33 >'" + out + "' 2>&1");
        std::vector<uint8_t> bytes = fixture_read_file(out);
        std::string text(bytes.begin(), bytes.end());
        EXPECT_EQ(rc, 0) << text;
        // A skipped case also exits with 0, so the exit code alone is not enough; the OK line
        // shows that the case ran.
        EXPECT_NE(text.find("[       OK ] VideoTest.FallsBackToCore33"), std::string::npos) << text;
        return;
    }
#endif
    fixture_set_env("MESA_GL_VERSION_OVERRIDE", "3.3");
    ASSERT_NO_FATAL_FAILURE(start(nullptr));
    // The driver has read the override by now, so it can be removed for whatever runs next.
    fixture_set_env("MESA_GL_VERSION_OVERRIDE", nullptr);
    EXPECT_EQ(video_gl_major_version(), 3);
    GLint minor = 0;
    gl.kivo_glGetIntegerv(GL_MINOR_VERSION, &minor);
    EXPECT_EQ(minor, 3);
    testing::internal::CaptureStderr();
    EXPECT_EQ(video_fsr_available(), 0);
    EXPECT_EQ(video_set_upscaling(2), 0) << "the upscaler needs GL 4";
    EXPECT_EQ(video_set_upscaling(0), 1);
    // Availability and two settings were asked for, but the message appears once.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "FSR: shaders unavailable, textures are not upscaled\n");
    video_begin_frame();
    // The 2D batch has to draw on GL 3.3 too, not only the start-up succeed.
    video_draw_quad(nullptr, 0, 0, 320, 480, 0, 0, 1, 1, green);
    video_flush_quads();
    Frame f = read_frame();
    EXPECT_EQ(rgb(f.at(f.w / 4, f.h / 2)), "0,255,0");
    video_end_frame();
}

TEST_F(VideoTest, VirtualScreenModesMatchTheMapping)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // A reference to the live state, so each check sees the values that the last setter computed.
    const VideoScreen &s = video_screen;
    int px, py, pw, ph;

    /* widescreen box on 1920 x 1080 */
    video_begin_frame();
    video_set_virtual_screen(640, 448);
    video_set_widescreen(1);
    video_set_ui_stretch(0);
    EXPECT_FLOAT_EQ(s.sx, 1080.0f / 448.0f);
    EXPECT_FLOAT_EQ(s.sy, 1080.0f / 448.0f);
    // At 16:9 a height of 448 is 796.44 units wide. The 640 virtual units leave 156.44, half of it
    // on each side: m = 78.22. In pixels that is 78.22 x 2.4107 = 188.57, the x offset.
    EXPECT_NEAR(s.m, 78.22f, 0.01f);
    EXPECT_NEAR(s.x_off, 188.57f, 0.01f);
    EXPECT_FLOAT_EQ(s.y_off, 0.0f);
    EXPECT_FLOAT_EQ(s.picture_x, 0.0f);
    EXPECT_FLOAT_EQ(s.picture_w, 1920.0f);
    EXPECT_NEAR(video_aspect_factor(), 640.0f / (16.0f / 9.0f * 448.0f), 1e-6);
    video_draw_quad(nullptr, 100, 100, 200, 100, 0, 0, 1, 1, red);
    video_draw_quad(nullptr, -70, 300, 60, 50, 0, 0, 1, 1, green); /* inside the left margin */
    // Quads are counted when they are flushed, so the two above are not in this number yet.
    uint64_t quads_before;
    video_batch_counters(nullptr, &quads_before);
    // Its right edge is at -100 + 19 = -81, beyond the margin's end at -78.22.
    video_draw_quad(nullptr, -100, 300, 19, 50, 0, 0, 1, 1, green); /* beyond it: culled */
    video_draw_quad(nullptr, 0, 0, 640, 0, 0, 0, 1, 1, red);        /* zero height still counts */
    const uint8_t clear[4] = {255, 255, 255, 0};
    video_draw_quad(nullptr, 10, 10, 50, 50, 0, 0, 1, 1, clear); /* all corners transparent: dropped */
    video_flush_quads();
    uint64_t quads_after;
    video_batch_counters(nullptr, &quads_after);
    EXPECT_EQ(quads_after - quads_before, 3u) << "the two kept quads of this flush plus the zero-height one";
    Frame f = read_frame();
    video_virtual_to_pixels(100, 100, 200, 100, &px, &py, &pw, &ph);
    // 100 x 2.4107 + 188.57 = 429.64 rounds to 430, and 200 x 2.4107 = 482.14 to 482.
    EXPECT_EQ(px, 430);
    EXPECT_EQ(pw, 482);
    // Virtual y runs down and pixel y runs up, so the quad's lower edge, 200, becomes its pixel
    // origin: 248 x 2.4107 = 597.86, so 598.
    EXPECT_EQ(py, (int)floorf((448 - 200) * (1080.0f / 448) + 0.5f));
    expect_rect(f, px, py, pw, ph, "255,0,0", "box");
    video_virtual_to_pixels(-70, 300, 60, 50, &px, &py, &pw, &ph);
    EXPECT_GE(px, 0);
    expect_rect(f, px, py, pw, ph, "0,255,0", "left margin");
    video_end_frame();

    /* an untextured image quad over 0..640 covers the margins; text does not widen */
    video_begin_frame();
    video_draw_quad(nullptr, 0, 0, 640, 200, 0, 0, 1, 1, blue);
    const uint8_t coverage[4] = {255, 0, 0, 255};
    VideoTexture *glyph = video_create_texture(1, 1, coverage);
    // The sheared call draws text, where the texture's red channel is the coverage, so this one
    // texel gives solid white.
    video_draw_quad_sheared(glyph, 0, 248, 640, 200, 0, 0, 0, 0, 1, 1, white);
    video_flush_quads();
    f = read_frame();
    // Row 980 from the bottom is about virtual y 41, in the blue quad; row 100 is about y 406, in
    // the text.
    EXPECT_EQ(rgb(f.at(2, 1080 - 100)), "0,0,255");
    EXPECT_EQ(rgb(f.at(1917, 1080 - 100)), "0,0,255");
    EXPECT_EQ(rgb(f.at(2, 100)), "0,0,0") << "text quads keep the margins";
    EXPECT_EQ(rgb(f.at(960, 100)), "255,255,255");
    video_virtual_to_pixels(0, 248, 640, 200, &px, &py, &pw, &ph);
    // This conversion widens a full-width rectangle even though the text quad itself is not
    // widened, so px and pw are not used for the picture check.
    EXPECT_EQ(px, 0) << "x 0 and w Vw take the picture";
    EXPECT_EQ(pw, 1920);
    // The text runs from 188.57 to 640 x 2.4107 + 188.57 = 1731.43, hence 189 and a width of 1542.
    expect_rect(f, 189, py, 1542, ph, "255,255,255", "text quad from x_off to 640 x sx + x_off");
    video_free_texture(glyph);
    video_end_frame();

    /* stretch: the virtual width spread over the picture */
    video_begin_frame();
    video_set_ui_stretch(1);
    EXPECT_FLOAT_EQ(s.m, 0.0f);
    EXPECT_FLOAT_EQ(s.x_off, 0.0f);
    // 1920 / 640 = 3 across while the vertical scale stays 1080 / 448, so the picture is
    // stretched.
    EXPECT_FLOAT_EQ(s.sx, 3.0f);
    EXPECT_FLOAT_EQ(s.sy, 1080.0f / 448.0f);
    video_draw_quad(nullptr, 100, 100, 200, 100, 0, 0, 1, 1, red);
    video_flush_quads();
    f = read_frame();
    video_virtual_to_pixels(100, 100, 200, 100, &px, &py, &pw, &ph);
    EXPECT_EQ(px, 300);
    EXPECT_EQ(pw, 600);
    expect_rect(f, px, py, pw, ph, "255,0,0", "stretch");
    video_end_frame();

    /* 4:3 box with Vh 448: a negative margin crops the virtual width */
    video_begin_frame();
    video_set_ui_stretch(0);
    video_set_widescreen(0);
    // The 4:3 picture is 1440 pixels wide, which at 2.4107 holds only 597.33 units. (597.33 - 640)
    // / 2 = -21.33, so that much is cut off on each side.
    EXPECT_NEAR(s.m, -21.33f, 0.01f);
    EXPECT_FLOAT_EQ(s.picture_x, 240.0f);
    EXPECT_FLOAT_EQ(s.picture_w, 1440.0f);
    video_draw_quad(nullptr, 0, 0, 640, 448, 0, 0, 1, 1, green);
    video_flush_quads();
    f = read_frame();
    expect_rect(f, 240, 0, 1440, 1080, "0,255,0", "4:3 picture");
    video_end_frame();

    /* fit-width */
    video_begin_frame();
    video_set_virtual_screen(640, 480);
    video_set_fit_width(1);
    EXPECT_FLOAT_EQ(s.sx, 3.0f);
    // The width decides the scale, 3, so the height becomes 480 x 3 = 1440. The 360 pixels too
    // many are shared: (1080 - 1440) / 2 = -180.
    EXPECT_FLOAT_EQ(s.y_off, -180.0f);
    EXPECT_FLOAT_EQ(video_aspect_factor(), 1.0f);
    video_draw_quad(nullptr, 100, 100, 200, 100, 0, 0, 1, 1, red);
    video_flush_quads();
    f = read_frame();
    video_virtual_to_pixels(100, 100, 200, 100, &px, &py, &pw, &ph);
    EXPECT_EQ(px, 300);
    // The lower edge at virtual 200 gives (480 - 200) x 3 - 180 = 660.
    EXPECT_EQ(py, 660);
    EXPECT_EQ(pw, 600);
    EXPECT_EQ(ph, 300);
    expect_rect(f, px, py, pw, ph, "255,0,0", "fit width");
    video_end_frame();

    /* clip rectangle in the widescreen box */
    video_begin_frame();
    video_set_fit_width(0);
    video_set_virtual_screen(640, 448);
    video_set_widescreen(1);
    // The fraction must not move the edge: x 100.4 has to give pixel 430 as the quad at x 100 did,
    // although 100.4 x 2.4107 + 188.57 = 430.6 would round to 431.
    video_set_clip_rect(100.4f, 100, 200, 100);
    EXPECT_EQ(s.clip_x, 430);
    EXPECT_EQ(s.clip_w, 482);
    EXPECT_EQ(s.clip_y, (int)floorf((448 - 100 - 100) * (1080.0f / 448) + 0.5f));
    EXPECT_EQ(s.clip_h, 241);
    video_draw_quad(nullptr, 0, 0, 640, 448, 0, 0, 1, 1, white);
    // Flushed while the clip is set, because the quad covers the whole screen and only the clip
    // cuts it down.
    video_flush_quads();
    f = read_frame();
    expect_rect(f, s.clip_x, s.clip_y, s.clip_w, s.clip_h, "255,255,255", "clip");
    video_set_clip_rect(0, 0, 0, 0);
    video_end_frame();

    /* band: a horizontal strip of the screen with its own mapping */
    video_begin_frame();
    video_set_ui_band(100, 200);
    EXPECT_EQ(s.band_x, 0);
    EXPECT_EQ(s.band_w, 1920);
    // Virtual 100..300 is 200 high: 200 x 2.4107 = 482. Its lower edge gives (448 - 300) x 2.4107
    // = 356.8, so the strip starts at 357.
    EXPECT_EQ(s.band_y, 357);
    EXPECT_EQ(s.band_h, 482);
    // Inside the band the width is 2 x 106.67 + 640 = 853.33 units, which is 480 x 16 / 9. The
    // horizontal scale is therefore 1920 / 853.33 = 2.25, and 448 units of height are squeezed
    // into 482 pixels.
    EXPECT_NEAR(s.m, 106.67f, 0.01f);
    EXPECT_FLOAT_EQ(s.sx, 1920.0f / (2 * s.m + 640.0f));
    EXPECT_FLOAT_EQ(s.sy, 482.0f / 448.0f);
    video_draw_quad(nullptr, 0, 0, 640, 448, 0, 0, 1, 1, red);
    // The red quad has to be drawn before the clip is set, since it must fill the whole band.
    video_flush_quads();
    video_set_clip_rect(0, 0, 320, 448); /* clip inside the band: the left half */
    video_draw_quad(nullptr, 0, 0, 640, 448, 0, 0, 1, 1, green);
    video_flush_quads();
    f = read_frame();
    // 106.67 x 2.25 = 240 and 320 x 2.25 = 720, so green covers columns 240..959 and red remains
    // on both sides.
    EXPECT_EQ(s.clip_x, 240) << "virtual 0 lies one margin into the band";
    EXPECT_EQ(s.clip_w, 720);
    // The band covers rows 357..838; the first and last of these rows lie one pixel inside it, and
    // 355 and 840 lie outside.
    for (int y : {358, 600, 837}) {
        EXPECT_EQ(rgb(f.at(10, y)), "255,0,0") << y;
        EXPECT_EQ(rgb(f.at(500, y)), "0,255,0") << y;
        EXPECT_EQ(rgb(f.at(1500, y)), "255,0,0") << y;
    }
    EXPECT_EQ(rgb(f.at(500, 355)), "0,0,0");
    EXPECT_EQ(rgb(f.at(500, 840)), "0,0,0");
    video_set_ui_band(0, 0);
    // The clip was still set when the band ended, and ending the band has to switch the scissor
    // off all the same.
    EXPECT_FALSE(gl.kivo_glIsEnabled(GL_SCISSOR_TEST));
    video_end_frame();
    reset_screen();
}

TEST_F(VideoTest, BatchFlushesOnlyWhenItMust)
{
    ASSERT_NO_FATAL_FAILURE(start());
    video_begin_frame();
    uint8_t pixels[4] = {255, 255, 255, 255};
    VideoTexture *a = video_create_texture(1, 1, pixels);
    VideoTexture *b = video_create_texture(1, 1, pixels);
    uint64_t d0, d1, q0, q1;
    video_batch_counters(&d0, &q0);
    // Six vertices a quad: 2,730 quads make 16,380 and still fit, the next one would make 16,386.
    // It sets off the flush and then waits alone in the new batch.
    for (int i = 0; i < 2731; i++)
        video_draw_quad(a, (float)(i % 64) * 10, (float)(i / 64) * 10, 8, 8, 0, 0, 1, 1, white);
    video_batch_counters(&d1, &q1);
    EXPECT_EQ(d1 - d0, 1u) << "16,386 vertices need one intermediate flush";
    EXPECT_EQ(q1 - q0, 2730u);
    // Draws the one quad left over, which brings the counts to 2 draws and 2,731 quads.
    video_flush_quads();
    video_batch_counters(&d1, &q1);
    EXPECT_EQ(d1 - d0, 2u);
    EXPECT_EQ(q1 - q0, 2731u);
    video_flush_quads();
    video_batch_counters(&d0, nullptr);
    EXPECT_EQ(d0, d1) << "an empty batch draws nothing";
    /* texture and kind changes break the batch; colour changes do not */
    video_draw_quad(a, 0, 0, 8, 8, 0, 0, 1, 1, red);
    video_draw_quad(a, 10, 0, 8, 8, 0, 0, 1, 1, green);
    video_draw_quad(b, 20, 0, 8, 8, 0, 0, 1, 1, green);
    video_draw_quad_sheared(b, 30, 0, 8, 8, 0, 0, 0, 0, 1, 1, green);
    video_flush_quads();
    video_batch_counters(&d1, nullptr);
    // One draw for the two quads of a, one for the image quad of b, one for its text quad. The
    // first two differ in colour only and share a draw.
    EXPECT_EQ(d1 - d0, 3u);
    // The flush above comes first, so no waiting quad refers to a texture that is freed.
    video_free_texture(a);
    video_free_texture(b);
    video_end_frame();
}

// Needs no window. Only the exact lower-case names count; another spelling or an empty value
// leaves the choice to the config, as with "Vulkan" and api 0, which gives 0.
TEST(VideoBackend, EnvironmentOverridesTheConfigExactly)
{
    VideoConfig config = {};
    struct Case {
        const char *env;
        int api, expected;
    } cases[] = {{nullptr, 1, 1}, {nullptr, 0, 0}, {"opengl", 1, 0}, {"vulkan", 0, 1},
                 {"Vulkan", 0, 0}, {"OpenGL", 1, 1}, {"", 1, 1}};
    for (const Case &c : cases) {
        if (c.env)
            fixture_set_env("KIVO_GRAPHICS_API", c.env);
        else
            fixture_set_env("KIVO_GRAPHICS_API", nullptr);
        config.graphics_api = c.api;
        EXPECT_EQ(video_resolve_backend(&config), c.expected) << (c.env ? c.env : "(unset)") << " " << c.api;
    }
    fixture_set_env("KIVO_GRAPHICS_API", nullptr);
}

TEST_F(VideoTest, WindowSettingsAreReappliedAndBadCaptureSizesIgnored)
{
    fixture_set_env("KIVO_GRAPHICS_API", "opengl");
    fixture_set_env("KIVO_WINDOW_HIDDEN", "1");
    // A width just over the accepted range, so the frame has to take the window's drawable size
    // instead.
    fixture_set_env("KIVO_CAPTURE_SIZE", "4097x100");
    VideoConfig config = {};
    config.width = 640;
    config.height = 360;
    config.graphics_api = 1; /* the environment says OpenGL */
    ASSERT_EQ(video_init(&config), 0) << SDL_GetError();
    started = true;
    // Removed before the window is opened again below, where the config itself now asks for
    // OpenGL.
    fixture_set_env("KIVO_GRAPHICS_API", nullptr);
    SDL_Window *window = video_get_window();
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL);
    EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_VULKAN);
    EXPECT_EQ(video_state.capture_width, 0) << "a width of 4,097 is ignored";
    int fw, fh;
    video_get_frame_size(&fw, &fh);
    int dw, dh;
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    EXPECT_EQ(fw, dw);
    EXPECT_EQ(fh, dh);

    config.graphics_api = 0;
    config.width = 500;
    config.height = 300;
    // The settings go onto the existing window; a new one would take the GL context and its
    // objects with it.
    EXPECT_EQ(video_open_window(&config), window) << "the same window is re-used";
    int w, h;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 500);
    EXPECT_EQ(h, 300);
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN) << "hidden also on re-apply";
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Kivo Engine");
    // The frame size is asked for after this call, because the frame target is fitted to the
    // changed window at the start of a frame.
    video_begin_frame();
    video_get_frame_size(&fw, &fh);
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    EXPECT_EQ(fw, dw) << "the frame target follows the window";
    EXPECT_EQ(fh, dh);
    video_end_frame();
}

namespace {
// Shows whether a grade was decoded again or taken from what the ScreenGrade keeps.
int grade_calls;
// Stands in for the decoder of a grade. The tone table holds 256 entries of red, green and blue
// and is left neutral here, so only the matrix changes the picture. Returning 1 reports success.
int test_grade(void *, const uint8_t key[16], uint8_t tone[768], uint8_t matrix[9])
{
    grade_calls++;
    for (int i = 0; i < 256; i++)
        tone[i * 3] = tone[i * 3 + 1] = tone[i * 3 + 2] = (uint8_t)i;
    /* key byte 0 picks the test grade: 1 swaps red and blue, 2 averages
     * red and green into grey */
    static const uint8_t swap[9] = {0, 0, 128, 0, 128, 0, 128, 0, 0};
    // 128 counts as 1.0, and each group of three says what one input channel adds to red, green
    // and blue. Red and green give half to each output, blue gives nothing.
    static const uint8_t grey[9] = {64, 64, 64, 64, 64, 64, 0, 0, 0};
    memcpy(matrix, key[0] == 1 ? swap : grey, 9);
    return 1;
}
} // namespace

TEST_F(VideoTest, TexturesGrabsAndColourLookup)
{
    // The frame has the size of the virtual screen, so virtual units are pixels in this case until
    // the height becomes 448.
    ASSERT_NO_FATAL_FAILURE(start("640x480"));
    video_begin_frame();
    video_set_virtual_screen(640, 480);
    // Top row red and green, bottom row blue and white: four different corners show a flip in
    // either direction.
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    VideoTexture *tex = video_create_texture(2, 2, texels);
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(video_texture_name(tex), tex->name);
    EXPECT_EQ(video_texture_name(nullptr), 0u);
    video_set_ui_filter(2, 0.0f);
    video_draw_quad(tex, 0, 0, 640, 480, 0, 0, 1, 1, white);
    // Values out of range are clamped: mode 7 to 2 and -1 to 0, sharpness 3 to 1.
    video_set_ui_filter(7, 3.0f);
    EXPECT_EQ(video_screen.filter_mode, 2);
    EXPECT_EQ(video_screen.text_sharpness, 1.0f);
    video_set_ui_filter(-1, -1.0f);
    EXPECT_EQ(video_screen.filter_mode, 0);
    Frame f = read_frame();
    EXPECT_EQ(rgb(f.at(10, 470)), "255,0,0") << "top-left texel";
    EXPECT_EQ(rgb(f.at(630, 470)), "0,255,0");
    EXPECT_EQ(rgb(f.at(10, 10)), "0,0,255");
    EXPECT_EQ(rgb(f.at(630, 10)), "255,255,255");

    /* grabs read the bound framebuffer, rows bottom-up */
    VideoTexture *grab = video_grab_region(nullptr, 0, 0, 320, 240);
    ASSERT_NE(grab, nullptr);
    int w, h, full;
    uint8_t *pixels = video_read_texture(grab, &w, &h, &full);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    EXPECT_EQ(full, 0);
    EXPECT_EQ(rgb(pixels), "255,0,0");
    // The last pixel of the last row, red like the first one, so the grab holds nothing but that
    // quarter.
    EXPECT_EQ(rgb(pixels + ((size_t)239 * 320 + 319) * 4), "255,0,0");
    free(pixels);
    // Grabbing into an existing texture gives the same one back, resized. The full flag is 1 now
    // that the whole screen was taken.
    EXPECT_EQ(video_grab_region(grab, 0, 0, 640, 480), grab);
    pixels = video_read_texture(grab, &w, &h, &full);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(full, 1);
    EXPECT_EQ(rgb(pixels), "0,0,255") << "row 0 is the bottom of the screen";
    free(pixels);
    EXPECT_EQ(video_grab_region(grab, 10, 10, 0, 5), grab) << "an empty rectangle grabs nothing";
    const uint8_t replaced[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    video_update_texture(tex, replaced);
    pixels = video_read_texture(tex, &w, &h, &full);
    EXPECT_EQ(memcmp(pixels, replaced, 16), 0);
    free(pixels);
    EXPECT_EQ(video_read_texture(nullptr, &w, &h, &full), nullptr);
    video_free_texture(tex);
    video_free_texture(nullptr);
    video_free_texture(grab);

    /* screen grades: identity without the race session, then test grades */
    const uint8_t colour[4] = {201, 101, 51, 255};
    // Keeps the grabbed picture and the last decoded key between draws, so it has to live across
    // the calls below.
    ScreenGrade grade = {};
    const uint8_t zero_key[16] = {0};
    uint8_t key[16] = {0};
    // Only the difference from an all-zero key matters at this point: with no grade hook set, the
    // picture comes back unchanged.
    key[0] = 3;
    video_set_virtual_screen(640, 448);
    video_draw_quad(nullptr, 0, 0, 640, 448, 0, 0, 1, 1, colour);
    uint64_t d0, d1;
    // Draws the waiting quad now, so that the counter compared below can change only through the
    // grade.
    video_flush_quads();
    video_batch_counters(&d0, nullptr);
    video_draw_screen_grade(&grade, zero_key);
    video_batch_counters(&d1, nullptr);
    EXPECT_EQ(d1, d0) << "an all-zero key draws nothing";
    video_draw_screen_grade(&grade, key);
    f = read_frame();
    EXPECT_EQ(rgb(f.at(320, 240)), "201,101,51");
    EXPECT_EQ(rgb(f.at(2, 2)), "201,101,51");
    VideoGradeHooks hooks = {nullptr, test_grade};
    video_set_grade_hooks(&hooks);
    key[0] = 1;
    video_draw_screen_grade(&grade, key);
    f = read_frame();
    EXPECT_EQ(rgb(f.at(320, 240)), "51,101,201");
    EXPECT_EQ(rgb(f.at(2, 478)), "51,101,201") << "the grab covers the whole picture";
    // A second swap brings back 201,101,51, which the averaging below starts from. The key is the
    // same, so the decoder is not called again.
    video_draw_screen_grade(&grade, key); /* swapped back */
    EXPECT_EQ(grade_calls, 1) << "a key is decoded once";
    key[0] = 2;
    video_draw_screen_grade(&grade, key);
    f = read_frame();
    // Each product is cut to a whole number before adding: 100.5 becomes 100 and 50.5 becomes 50,
    // giving 150. Adding first would give 151.
    EXPECT_EQ(rgb(f.at(320, 240)), "150,150,150") << "201 x 64 / 128 + 101 x 64 / 128 = 100 + 50, per term";
    EXPECT_EQ(grade_calls, 2);
    // Clears the structure as well as freeing the grab, so it no longer claims to hold a decoded
    // key.
    video_free_screen_grade(&grade);
    EXPECT_EQ(grade.grab, nullptr);
    EXPECT_EQ(grade.valid, 0);
    video_end_frame();
}

/* Texture creation fails only for want of a handle; a texture of no size
 * draws without harm and reads back as nothing. */
TEST_F(VideoTest, TexturesOfNoSizeAreTexturesToo)
{
    ASSERT_NO_FATAL_FAILURE(start("640x480"));
    video_begin_frame();
    // One side zero, both zero and a negative width. The handle is created in each case and the
    // sizes are kept as passed.
    const int sizes[][2] = {{0, 0}, {0, 4}, {4, 0}, {-2, 3}};
    for (const auto &size : sizes) {
        VideoTexture *tex = video_create_texture(size[0], size[1], nullptr);
        ASSERT_NE(tex, nullptr) << size[0] << " x " << size[1];
        EXPECT_NE(tex->name, 0u);
        EXPECT_EQ(tex->width, size[0]);
        EXPECT_EQ(tex->height, size[1]);
        video_draw_quad(tex, 10, 10, 100, 100, 0, 0, 1, 1, white);
        video_flush_quads();
        // Set to 1 only so that the variables hold something; the result looked at is the null
        // pointer.
        int w = 1, h = 1, full = 1;
        EXPECT_EQ(video_read_texture(tex, &w, &h, &full), nullptr);
        video_free_texture(tex);
    }
    video_end_frame();
}

TEST_F(VideoTest, QuadVariantsAndFilters)
{
    ASSERT_NO_FATAL_FAILURE(start("640x480"));
    video_begin_frame();
    video_set_virtual_screen(640, 480);
    /* rotated 90 degrees about its top-left corner: a 200 x 50 bar turns
     * into a 50 x 200 bar left of the pivot */
    video_draw_quad_rotated(nullptr, 100, 100, 200, 50, 100, 100, 90.0f, red);
    /* sheared text: corners move by (y - origin) x factor */
    const uint8_t glyph_texel[4] = {255, 0, 0, 255};
    VideoTexture *glyph = video_create_texture(1, 1, glyph_texel);
    // The origin is the top edge, y = 100, and the factor 0.5. At y = 195 the shift is 47.5, so
    // the glyph covers 447.5..547.5 there: 405 is outside, 545 inside.
    video_draw_quad_sheared(glyph, 400, 100, 100, 100, 100, 0.5f, 0, 0, 1, 1, green);
    // The corners go top left, top right, bottom left, bottom right, not round the outline. The
    // gradient's colours have the same order.
    const float points[8] = {400, 300, 500, 300, 400, 400, 500, 400};
    video_fill_quad_points(points, blue);
    const uint8_t corners[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    video_draw_quad_gradient(nullptr, 100, 350, 100, 100, 0, 0, 1, 1, corners);
    video_draw_quad_alpha(nullptr, 250, 350, 100, 100, 0, 0, 1, 1, white, 0.5f);
    // The alpha of a single call must not stay for later quads; -1 means that none is set.
    EXPECT_EQ(video_screen.constant_alpha, -1.0f);
    video_flush_quads();
    Frame f = read_frame();
    // Captures f by reference, so it reads the newest picture after each later read_frame().
    auto at = [&](int x, int y) { return rgb(f.at(x, 479 - y)); }; /* virtual = pixel here, y down */
    EXPECT_EQ(at(75, 200), "255,0,0");
    EXPECT_EQ(at(75, 95), "0,0,0");
    EXPECT_EQ(at(150, 120), "0,0,0") << "nothing right of the pivot";
    EXPECT_EQ(at(405, 102), "0,255,0") << "the top edge is not moved";
    EXPECT_EQ(at(405, 195), "0,0,0") << "the bottom edge moved right by 50";
    EXPECT_EQ(at(545, 195), "0,255,0");
    EXPECT_EQ(at(450, 350), "0,0,255");
    // Two pixels at most from the true corners, so the colours are nearly pure and the limits
    // leave room for interpolation.
    const uint8_t *tl = f.at(101, 479 - 351), *tr = f.at(198, 479 - 351), *bl = f.at(101, 479 - 448);
    EXPECT_GT(tl[0], 240) << "corner colours, interpolated";
    EXPECT_LT(tl[1] + tl[2], 20);
    EXPECT_GT(tr[1], 240);
    EXPECT_LT(tr[0] + tr[2], 20);
    EXPECT_GT(bl[2], 240);
    EXPECT_LT(bl[0] + bl[1], 20);
    EXPECT_EQ(at(300, 400), "128,128,128") << "constant alpha 0.5 over black";
    video_end_frame();

    /* distance-field text: coverage 0, distance inside the glyph */
    video_begin_frame();
    const uint8_t distance_texel[4] = {0, 0, 0, 255};
    // The coverage is in the red channel and the distance in alpha. With 0 and 255 the two
    // disagree completely, which shows which one the shader follows.
    video_update_texture(glyph, distance_texel);
    video_draw_quad_sheared(glyph, 10, 10, 50, 50, 0, 0, 0, 0, 1, 1, white);
    video_flush_quads();
    f = read_frame();
    EXPECT_EQ(at(30, 30), "0,0,0") << "without sharpness the coverage decides";
    video_set_ui_filter(0, 1.0f);
    video_draw_quad_sheared(glyph, 10, 10, 50, 50, 0, 0, 0, 0, 1, 1, white);
    video_flush_quads();
    f = read_frame();
    EXPECT_EQ(at(30, 30), "255,255,255") << "full sharpness follows the distance field";
    /* the sharp filter keeps a flat magnified texture flat */
    const uint8_t flat[16] = {90, 60, 30, 255, 90, 60, 30, 255, 90, 60, 30, 255, 90, 60, 30, 255};
    VideoTexture *tex = video_create_texture(2, 2, flat);
    video_set_ui_filter(1, 0.0f);
    video_draw_quad(tex, 100, 100, 300, 300, 0, 0, 1, 1, white);
    video_flush_quads();
    f = read_frame();
    EXPECT_EQ(at(250, 250), "90,60,30");
    EXPECT_EQ(at(105, 105), "90,60,30");
    video_set_ui_filter(0, 0.0f);
    video_free_texture(tex);
    video_free_texture(glyph);
    video_end_frame();
}

namespace {

// Mixes each byte in by exclusive or and then multiplies, wrapping at 64 bits, so the order of the
// bytes counts too. The stored digests depend on both constants and on the row order of the frame.
uint64_t frame_digest(const Frame &f)
{
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : f.rgba)
        h = (h ^ b) * 1099511628211ull;
    return h;
}

/* The pictures below were drawn by this driver before the batch's inner
 * workings last changed; the same calls must keep giving the same pixels.
 * Other drivers rasterise edges their own way, so only this one is held to
 * the digests. */
bool digests_hold_for_this_driver()
{
    // Needs a current context, so it can be asked only after start(). Either string may be null,
    // and then the digests are not used.
    const char *renderer = (const char *)gl.kivo_glGetString(GL_RENDERER);
    const char *version = (const char *)gl.kivo_glGetString(GL_VERSION);
    return renderer && version && strstr(renderer, "llvmpipe") && strstr(version, "Mesa 22.3.");
}

// A named drawing routine. Each gets the same three textures and leaves out the ones it has no use
// for.
struct BatchPicture {
    const char *name;
    void (*draw)(VideoTexture *image, VideoTexture *glyph, VideoTexture *wide);
};

const uint8_t half_red[4] = {255, 0, 0, 128};

/* Margins of a 16:9 picture: the image quad over the whole virtual width
 * reaches the picture edges, text does not, a quad inside the margin is
 * drawn and one beyond it dropped, full-width textures widen. */
void draw_margins(VideoTexture *image, VideoTexture *glyph, VideoTexture *wide)
{
    video_draw_quad(nullptr, 0, 0, 640, 60, 0, 0, 1, 1, red);
    video_draw_quad_sheared(glyph, 0, 70, 640, 40, 70, 0.0f, 0, 0, 1, 1, green);
    // In the first mode this covers -70..-10 inside the 78.2 unit margin. In the other modes there
    // is no margin on the left, so it falls outside the picture.
    video_draw_quad(nullptr, -70, 120, 60, 50, 0, 0, 1, 1, blue);
    video_draw_quad(nullptr, -100, 180, 10, 50, 0, 0, 1, 1, white);
    // Although it starts beyond 640, it ends at 710, before the right margin's end at 718.2 in the
    // first mode. The quad on the left ends at -90 and lies outside.
    video_draw_quad(nullptr, 700, 180, 10, 50, 0, 0, 1, 1, white);
    video_draw_quad(wide, 100, 240, 440, 60, 0, 0, 1, 1, white);
    // Shows the middle half of the texture in width and blends over what is below, so the blending
    // is part of the digest.
    video_draw_quad(image, 200, 310, 240, 120, 0.25f, 0.0f, 0.75f, 1.0f, half_red);
}

void draw_variants(VideoTexture *image, VideoTexture *glyph, VideoTexture *)
{
    // The alpha differs from corner to corner as well, so its interpolation is covered together
    // with that of the colours.
    const uint8_t corners[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 255}, {255, 255, 255, 0}};
    video_draw_quad_gradient(image, 20, 20, 200, 150, 0, 0, 1, 1, corners);
    // The pivot 380,90 is the middle of the bar, so it turns in place; the text quad below turns
    // about its own middle too.
    video_draw_quad_rotated(image, 300, 60, 160, 60, 380, 90, 33.0f, white);
    video_draw_text_quad_rotated(glyph, 480, 40, 120, 40, 540, 60, -20.0f, 0, 0, 1, 1, blue);
    // The origin 250 is half-way down, so the top edge moves left by 30 x 0.4 = 12 and the bottom
    // edge right by 12.
    video_draw_quad_sheared(glyph, 40, 220, 200, 60, 250, 0.4f, 0.1f, 0.1f, 0.9f, 0.9f, green);
    const float points[8] = {300, 220, 520, 240, 280, 330, 560, 300};
    video_fill_quad_points(points, half_red);
    video_draw_quad_alpha(image, 60, 340, 200, 80, 0, 0, 1, 1, white, 0.3f);
    video_draw_quad(image, 280, 340, 300, 90, 1, 1, 0, 0, white); /* mirrored */
    const uint8_t clear[4] = {255, 255, 255, 0};
    video_draw_quad(nullptr, 0, 0, 640, 448, 0, 0, 1, 1, clear); /* all corners transparent: dropped */
}

void draw_filters(VideoTexture *image, VideoTexture *glyph, VideoTexture *)
{
    // The filter changes between quads without a flush in between; each quad has to be drawn with
    // the filter set when it was added.
    video_set_ui_filter(1, 0.0f);
    video_draw_quad(image, 10, 10, 300, 200, 0, 0, 1, 1, white);
    video_set_ui_filter(2, 0.0f);
    video_draw_quad(image, 330, 10, 300, 200, 0, 0, 1, 1, white);
    video_set_ui_filter(0, 0.6f);
    video_draw_quad_sheared(glyph, 10, 230, 600, 200, 230, 0.0f, 0, 0, 1, 1, white);
    // Filter settings stay from frame to frame, so the default is put back for the next picture.
    video_set_ui_filter(0, 0.0f);
}

void draw_clip_and_band(VideoTexture *image, VideoTexture *, VideoTexture *)
{
    // Fractions on all four values bring the rounding of the clip edges into the digest.
    video_set_clip_rect(100.4f, 50.6f, 300.5f, 200.2f);
    video_draw_quad(image, 0, 0, 640, 448, 0, 0, 1, 1, white);
    video_set_clip_rect(0, 0, 0, 0);
    video_set_ui_band(300, 100);
    video_draw_quad(nullptr, 0, 300, 640, 100, 0, 0, 1, 1, green);
    // Given in virtual units while the band is on, so it goes through the band's mapping and not
    // the screen's.
    video_set_clip_rect(50, 320, 200, 40);
    video_draw_quad(image, 0, 300, 640, 100, 0, 0, 1, 1, white);
    // Band and clip are both switched off, since the next picture sets neither.
    video_set_ui_band(0, 0);
    video_set_clip_rect(0, 0, 0, 0);
}

/* 2,731 quads of one texture: one intermediate flush, then the rest. */
void draw_many(VideoTexture *image, VideoTexture *, VideoTexture *)
{
    for (int i = 0; i < 2731; i++) {
        const uint8_t c[4] = {(uint8_t)(i * 7), (uint8_t)(i * 13), (uint8_t)(i * 29), (uint8_t)(128 + i % 128)};
        // The steps of 10.5 and 9.9 are smaller than the 14 x 12 quads, so neighbours overlap.
        // With alpha from 128 to 255 the order of drawing shows in the pixels, across the flush as
        // well.
        float x = (float)(i % 61) * 10.5f - 5.0f, y = (float)(i / 61) * 9.9f;
        video_draw_quad(image, x, y, 14, 12, (float)(i % 4) * 0.25f, 0, 1, 1, c);
    }
}

// Inverts red, keeps green and halves blue before a matrix with a different value mix for each
// channel, so that swapped channels or tables show. The key is not looked at.
int grade_mix(void *, const uint8_t[16], uint8_t tone[768], uint8_t matrix[9])
{
    for (int i = 0; i < 256; i++) {
        tone[i * 3] = (uint8_t)(255 - i);
        tone[i * 3 + 1] = (uint8_t)i;
        tone[i * 3 + 2] = (uint8_t)(i / 2);
    }
    static const uint8_t m[9] = {0, 64, 128, 128, 64, 0, 32, 32, 200};
    memcpy(matrix, m, 9);
    return 1;
}

void draw_graded(VideoTexture *image, VideoTexture *glyph, VideoTexture *wide)
{
    draw_margins(image, glyph, wide);
    VideoGradeHooks hooks = {nullptr, grade_mix};
    video_set_grade_hooks(&hooks);
    ScreenGrade grade = {};
    // The first byte is 9 and the rest 0, enough to differ from the all-zero key that draws
    // nothing.
    uint8_t key[16] = {9};
    video_draw_screen_grade(&grade, key);
    // Added after the grade, so this quad has to keep its own colours over the graded picture.
    video_draw_quad(image, 300, 200, 100, 100, 0, 0, 1, 1, white);
    // The waiting quad is drawn before the grade is freed. The hooks are taken out last because
    // they live on this function's stack.
    video_flush_quads();
    video_free_screen_grade(&grade);
    video_set_grade_hooks(nullptr);
}

} // namespace

/* The Parts' examples of the virtual screen, drawn on a 1920 x 1080 target
 * under each mapping mode, must give exactly the pixels they always gave. */
TEST_F(VideoTest, BatchPicturesStayTheSame)
{
    ASSERT_NO_FATAL_FAILURE(start("1920x1080"));
    // Asked after start(), because the driver's names need a context.
    if (!digests_hold_for_this_driver())
        GTEST_SKIP() << "digests were taken on llvmpipe of Mesa 22.3";
    // Only the first 8 of the 16 bytes of bar are given: an opaque black and a white texel. The
    // rest are 0, so its lower row is transparent.
    uint8_t texels[8 * 8 * 4], coverage[8 * 8 * 4], bar[4 * 4] = {0, 0, 0, 255, 255, 255, 255, 255};
    for (int i = 0; i < 64; i++) {
        // The formulas stay within a byte: at most 252 for red, at least 66 for green, at most 224
        // for blue. Every fifth texel has alpha 90, which makes the image partly see-through.
        texels[i * 4] = (uint8_t)(i * 4);
        texels[i * 4 + 1] = (uint8_t)(255 - i * 3);
        texels[i * 4 + 2] = (uint8_t)((i % 8) * 32);
        texels[i * 4 + 3] = (uint8_t)(i % 5 ? 255 : 90);
        // Coverage rises from left to right and distance from top to bottom, each up to 7 x 36 =
        // 252, so the two ways of drawing text give different pictures.
        coverage[i * 4] = (uint8_t)((i % 8) * 36);
        coverage[i * 4 + 1] = coverage[i * 4 + 2] = 0;
        coverage[i * 4 + 3] = (uint8_t)((i / 8) * 36);
    }
    VideoTexture *image = video_create_texture(8, 8, texels);
    VideoTexture *glyph = video_create_texture(8, 8, coverage);
    // The last argument marks the texture as full-width, which lets its quad reach into the
    // margins.
    VideoTexture *wide = video_create_texture_ex(2, 2, bar, 1);
    struct Mode {
        const char *name;
        int widescreen, stretch, fit_width;
        float vh;
    } modes[] = {{"16:9 margins", 1, 0, 0, 448}, {"16:9 stretched", 1, 1, 0, 448},
                 {"4:3 negative margin", 0, 0, 0, 448}, {"fit width", 0, 0, 1, 480}};
    // The order is that of the columns in digests, and the order of modes is that of its rows. A
    // new picture or mode needs its digests in the same place.
    BatchPicture pictures[] = {
        {"margins", draw_margins}, {"variants", draw_variants},     {"filters", draw_filters},
        {"clip and band", draw_clip_and_band}, {"many quads", draw_many}, {"graded", draw_graded},
    };
    const uint64_t digests[4][6] = {
        {0xde7c14650674b869ull, 0x675aaf0bacf6c70eull, 0x37bdfc519ff518caull, 0x953a096137967c27ull,
         0x304cbc884422cf5bull, 0xbc2e5f6916d0bccfull},
        {0x174ee1a697f71700ull, 0x8deb815306fe14cfull, 0xe9cf18769d36f12cull, 0x2b1553858cf20277ull,
         0xa2f9ff7c4da28ee5ull, 0xbb7bccb19a3e2dd1ull},
        {0x9b7925366eb78159ull, 0x1838cb9ea49e9143ull, 0x9f9b6b01104e7264ull, 0x27f2b93056e83cd3ull,
         0x3b83d64d9601532aull, 0xe7d3e3180996579eull},
        {0x7c71571e326d2f20ull, 0xd3dbf703ef11920eull, 0x265355440f94a9ddull, 0x07fea9bf4a0fa517ull,
         0x32c28ea6bde19397ull, 0x4b25c703812f43c7ull}};
    std::string table;
    for (int m = 0; m < 4; m++) {
        for (int p = 0; p < 6; p++) {
            video_begin_frame();
            // The whole mapping is set anew for each picture, so no picture depends on the mode
            // before it.
            video_set_widescreen(modes[m].widescreen);
            video_set_ui_stretch(modes[m].stretch);
            video_set_fit_width(modes[m].fit_width);
            video_set_virtual_screen(640, modes[m].vh);
            pictures[p].draw(image, glyph, wide);
            video_flush_quads();
            uint64_t digest = frame_digest(read_frame());
            char line[64];
            snprintf(line, sizeof line, "0x%016llxull, ", (unsigned long long)digest);
            table += line;
            // Not fatal, so the loop goes on and the table below is complete even when the first
            // picture differs.
            EXPECT_EQ(digest, digests[m][p]) << modes[m].name << ", " << pictures[p].name;
            video_end_frame();
        }
        table += "\n";
    }
    // Prints the table in the form of the initialiser above, one row a mode, so it can be compared
    // with the stored values or take their place after an intended change.
    if (HasFailure())
        printf("digests now:\n%s", table.c_str());
    video_free_texture(image);
    video_free_texture(glyph);
    video_free_texture(wide);
    // The last mode leaves fit-width on, so the default screen is put back.
    reset_screen();
}
