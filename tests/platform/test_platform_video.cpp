/* Window start-up, the GL table, the depth convention, shaders, and the
 * 2D batch on the virtual screen, drawn for real and read back. */
#include "platform/platform_local.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

struct Frame {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    /* pixel at x and y counted from the bottom, as GL counts */
    const uint8_t *at(int x, int y) const { return &rgba[((size_t)(h - 1 - y) * w + x) * 4]; }
};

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

std::string rgb(const uint8_t *p)
{
    char b[32];
    snprintf(b, sizeof b, "%d,%d,%d", p[0], p[1], p[2]);
    return b;
}

/* Checks a pixel rectangle (bottom-up) against the colour inside and black
 * one pixel beyond each edge that lies in the frame. */
void expect_rect(const Frame &f, int px, int py, int pw, int ph, const char *inside, const char *what)
{
    SCOPED_TRACE(what);
    const int xs[3] = {px, px + pw / 2, px + pw - 1};
    const int ys[3] = {py, py + ph / 2, py + ph - 1};
    for (int x : xs)
        for (int y : ys)
            EXPECT_EQ(rgb(f.at(x, y)), inside) << "inside at " << x << "," << y;
    const int out[4][2] = {{px - 1, py + ph / 2}, {px + pw, py + ph / 2}, {px + pw / 2, py - 1}, {px + pw / 2, py + ph}};
    for (const auto &o : out) {
        if (o[0] >= 0 && o[0] < f.w && o[1] >= 0 && o[1] < f.h)
            EXPECT_EQ(rgb(f.at(o[0], o[1])), "0,0,0") << "outside at " << o[0] << "," << o[1];
    }
}

const uint8_t red[4] = {255, 0, 0, 255};
const uint8_t green[4] = {0, 255, 0, 255};
const uint8_t blue[4] = {0, 0, 255, 255};
const uint8_t white[4] = {255, 255, 255, 255};

class VideoTest : public ::testing::Test {
  protected:
    void start(const char *capture_size = "1920x1080")
    {
        setenv("KIVO_WINDOW_HIDDEN", "1", 1);
        if (capture_size)
            setenv("KIVO_CAPTURE_SIZE", capture_size, 1);
        VideoConfig config = {};
        config.width = 640;
        config.height = 360;
        ASSERT_EQ(video_init(&config), 0);
        started = true;
    }
    void TearDown() override
    {
        if (started)
            video_shutdown();
        unsetenv("KIVO_CAPTURE_SIZE");
        unsetenv("KIVO_WINDOW_HIDDEN");
        unsetenv("KIVO_CLASSIC_DEPTH");
        video_set_vulkan_hooks(nullptr);
        video_set_grade_hooks(nullptr);
    }
    /* back to the default virtual screen between cases */
    void reset_screen()
    {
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
int fake_calls;
int fake_active(void *) { return 1; }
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
    EXPECT_NE(err.find("OpenGL: reversed float depth\n"), std::string::npos) << err;
    EXPECT_EQ(video_reversed_depth, 1);
    EXPECT_GE(video_gl_major_version(), 4);
    GLint major = 0, minor = 0;
    gl.kivo_glGetIntegerv(GL_MAJOR_VERSION, &major);
    gl.kivo_glGetIntegerv(GL_MINOR_VERSION, &minor);
    EXPECT_GE(major * 10 + minor, 43);
    GLint mask = 0;
    gl.kivo_glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
    EXPECT_TRUE(mask & GL_CONTEXT_CORE_PROFILE_BIT);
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
    EXPECT_EQ(video_build_program("#version 330 core\nvoid main() { nonsense; }\n", fs), 0u);
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("OpenGL shader: "), std::string::npos);
    EXPECT_EQ(err.find("OpenGL shader: ", err.find("OpenGL shader: ") + 1), std::string::npos) << err;
    EXPECT_EQ(err.find("OpenGL program: "), std::string::npos);
    testing::internal::CaptureStderr();
    EXPECT_EQ(video_build_program(vs, "#version 330 core\nout vec4 o;\nvoid helper() { o = vec4(1.0); }\n"), 0u);
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("OpenGL program: "), std::string::npos) << err;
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
    EXPECT_EQ(fake_calls, KIVO_GL_REQUIRED_ENTRIES + 1);
    EXPECT_EQ(gl.glMemoryBarrier, nullptr);
    EXPECT_EQ(video_setup_reversed_depth(), 1);
    withheld_name = "glUniform4ui";
    testing::internal::CaptureStderr();
    EXPECT_EQ(video_load_gl_table(), 0);
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "OpenGL: missing glUniform4ui\n");
    withheld_name = "glBlendColor";
    testing::internal::CaptureStderr();
    EXPECT_EQ(video_load_gl_table(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "OpenGL: missing kivo_glBlendColor\n");
    withheld_name = nullptr;
    video_set_vulkan_hooks(nullptr);
    EXPECT_EQ(video_load_gl_table(), 1);
}

TEST_F(VideoTest, ClassicDepthWhenAsked)
{
    setenv("KIVO_CLASSIC_DEPTH", "1", 1);
    testing::internal::CaptureStderr();
    start(nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("reversed float depth"), std::string::npos) << err;
    EXPECT_EQ(video_reversed_depth, 0);
    GLint depth_bits = 0;
    gl.glBindFramebuffer(GL_FRAMEBUFFER, video_frame_framebuffer());
    GLint stencil = 0;
    PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC query =
        (PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC)SDL_GL_GetProcAddress("glGetFramebufferAttachmentParameteriv");
    query(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depth_bits);
    query(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencil);
    GLint type = 0;
    query(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    EXPECT_EQ(type, GL_RENDERBUFFER);
    EXPECT_EQ(gl.kivo_glGetError(), (GLenum)GL_NO_ERROR);
    EXPECT_EQ(depth_bits, 24);
    EXPECT_EQ(stencil, 8);
}

TEST_F(VideoTest, FallsBackToCore33)
{
    setenv("MESA_GL_VERSION_OVERRIDE", "3.3", 1);
    start(nullptr);
    unsetenv("MESA_GL_VERSION_OVERRIDE");
    EXPECT_EQ(video_gl_major_version(), 3);
    GLint minor = 0;
    gl.kivo_glGetIntegerv(GL_MINOR_VERSION, &minor);
    EXPECT_EQ(minor, 3);
    video_begin_frame();
    video_draw_quad(nullptr, 0, 0, 320, 480, 0, 0, 1, 1, green);
    video_flush_quads();
    Frame f = read_frame();
    EXPECT_EQ(rgb(f.at(f.w / 4, f.h / 2)), "0,255,0");
    video_end_frame();
}
