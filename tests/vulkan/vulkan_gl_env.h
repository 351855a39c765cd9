/*
 * vulkan_gl_env.h: the GL layer's cases: the device fixture with the video
 * layer's entry-point table filled from the back end (and, for the cases
 * that compare, a second hidden window with Mesa's OpenGL and a table of
 * its own), small framebuffers to draw into, a program for flat and
 * textured quads, read-backs, and the reports a failing entry leaves.
 */
#ifndef KIVO_TESTS_VULKAN_GL_ENV_H
#define KIVO_TESTS_VULKAN_GL_ENV_H

#include "tests/vulkan/vulkan_device_env.h"

#include "platform/video.h"

#include <string.h>

#include <functional>
#include <string>
#include <vector>

/* A table filled by `lookup`, as the video layer fills its own. */
static inline GlTable vulkan_test_table(void *(*lookup)(const char *))
{
    GlTable t = {};
#define KIVO_TEST_FILL(ret, name, params)                                                                     \
    {                                                                                                         \
        const char *n = #name;                                                                                \
        void *proc = lookup(strncmp(n, "kivo_", 5) == 0 ? n + 5 : n);                                         \
        memcpy((char *)&t + offsetof(GlTable, name), &proc, sizeof proc);                                     \
    }
    KIVO_GL_ENTRIES(KIVO_TEST_FILL)
#undef KIVO_TEST_FILL
    return t;
}

static inline void *vulkan_test_gl_lookup(const char *name)
{
    return SDL_GL_GetProcAddress(name);
}

/* An RGBA8 colour renderbuffer with a float depth renderbuffer (or none),
 * bound for drawing and reading. */
struct TestTarget {
    GLuint fbo = 0, colour = 0, depth = 0;
    int width = 0, height = 0;
};

static inline TestTarget test_target(int width, int height, bool depth, GLenum colour_format = GL_RGBA8)
{
    TestTarget t;
    t.width = width;
    t.height = height;
    gl.glGenFramebuffers(1, &t.fbo);
    gl.glGenRenderbuffers(1, &t.colour);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, t.colour);
    gl.glRenderbufferStorage(GL_RENDERBUFFER, colour_format, width, height);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.colour);
    if (depth) {
        gl.glGenRenderbuffers(1, &t.depth);
        gl.glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT32F, width, height);
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    }
    gl.kivo_glViewport(0, 0, width, height);
    return t;
}

static inline void test_target_free(TestTarget &t)
{
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glDeleteFramebuffers(1, &t.fbo);
    gl.glDeleteRenderbuffers(1, &t.colour);
    if (t.depth)
        gl.glDeleteRenderbuffers(1, &t.depth);
    t = TestTarget{};
}

/* The bound read framebuffer's colour, rows bottom first as GL keeps them. */
static inline std::vector<uint8_t> test_read(int width, int height)
{
    std::vector<uint8_t> out((size_t)width * height * 4);
    gl.kivo_glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.kivo_glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

/* Position (clip x, y, z), texture coordinate and RGBA8 colour. */
struct TestVertex {
    float x, y, z, u, v;
    uint8_t rgba[4];
};

/* A program for flat and textured triangles: colour times the texture of
 * unit `unit` when `textured` is 1. */
struct TestProgram {
    GLuint program = 0, vao = 0, vbo = 0;
    GLint textured = -1, image = -1;
};

static inline TestProgram test_program()
{
    static const char *const vertex = "#version 330 core\n"
                                      "layout(location = 0) in vec3 a_pos;\n"
                                      "layout(location = 1) in vec2 a_uv;\n"
                                      "layout(location = 2) in vec4 a_colour;\n"
                                      "out vec2 uv;\n"
                                      "out vec4 colour;\n"
                                      "void main() { uv = a_uv; colour = a_colour; gl_Position = vec4(a_pos, 1.0); }\n";
    static const char *const fragment = "#version 330 core\n"
                                        "uniform sampler2D image;\n"
                                        "uniform int textured;\n"
                                        "in vec2 uv;\n"
                                        "in vec4 colour;\n"
                                        "out vec4 frag;\n"
                                        "void main() { frag = textured == 1 ? texture(image, uv) * colour : colour; }\n";
    TestProgram p;
    p.program = video_build_program(vertex, fragment);
    p.textured = gl.glGetUniformLocation(p.program, "textured");
    p.image = gl.glGetUniformLocation(p.program, "image");
    gl.glGenVertexArrays(1, &p.vao);
    gl.glBindVertexArray(p.vao);
    gl.glGenBuffers(1, &p.vbo);
    gl.glBindBuffer(GL_ARRAY_BUFFER, p.vbo);
    gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(TestVertex), (const void *)0);
    gl.glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(TestVertex), (const void *)12);
    gl.glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(TestVertex), (const void *)20);
    for (GLuint i = 0; i < 3; i++)
        gl.glEnableVertexAttribArray(i);
    return p;
}

static inline void test_program_free(TestProgram &p)
{
    gl.glDeleteProgram(p.program);
    gl.glDeleteBuffers(1, &p.vbo);
    gl.glDeleteVertexArrays(1, &p.vao);
    p = TestProgram{};
}

/* Triangles of the given vertices with the program, textured or not. */
static inline void test_draw(const TestProgram &p, const std::vector<TestVertex> &vertices, bool textured,
                             GLenum mode = GL_TRIANGLES)
{
    gl.glUseProgram(p.program);
    gl.glUniform1i(p.textured, textured ? 1 : 0);
    gl.glUniform1i(p.image, 0);
    gl.glBindVertexArray(p.vao);
    gl.glBindBuffer(GL_ARRAY_BUFFER, p.vbo);
    gl.glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(vertices.size() * sizeof(TestVertex)), vertices.data(),
                    GL_STREAM_DRAW);
    gl.kivo_glDrawArrays(mode, 0, (GLsizei)vertices.size());
}

/* The two triangles of an axis-aligned rectangle in clip space. */
static inline std::vector<TestVertex> test_rect(float x0, float y0, float x1, float y1, const uint8_t rgba[4],
                                                float z = 0.0f, float u0 = 0.0f, float v0 = 0.0f, float u1 = 1.0f,
                                                float v1 = 1.0f)
{
    TestVertex a = {x0, y0, z, u0, v0, {rgba[0], rgba[1], rgba[2], rgba[3]}};
    TestVertex b = {x1, y0, z, u1, v0, {rgba[0], rgba[1], rgba[2], rgba[3]}};
    TestVertex c = {x0, y1, z, u0, v1, {rgba[0], rgba[1], rgba[2], rgba[3]}};
    TestVertex d = {x1, y1, z, u1, v1, {rgba[0], rgba[1], rgba[2], rgba[3]}};
    return {a, b, c, c, b, d};
}

/* A texture of RGBA8 pixels with the given filters and wraps. */
static inline GLuint test_texture(int width, int height, const std::vector<uint8_t> &rgba, GLint filter,
                                  GLint wrap = GL_CLAMP_TO_EDGE)
{
    GLuint t = 0;
    gl.kivo_glGenTextures(1, &t);
    gl.kivo_glActiveTexture(GL_TEXTURE0);
    gl.kivo_glBindTexture(GL_TEXTURE_2D, t);
    gl.kivo_glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.kivo_glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter == GL_NEAREST ? GL_NEAREST : GL_LINEAR);
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return t;
}

/* The Vulkan renderer's table in `gl`, with every Vulkan GL entry handed
 * out under its name. */
class VulkanGl : public VulkanDevice {
  protected:
    void TearDown() override
    {
        gl = GlTable{};
        VulkanDevice::TearDown();
    }
    bool open_gl(int width = 64, int height = 64)
    {
        if (!open(width, height))
            return false;
        vk_table = vulkan_test_table(vulkan_get_gl_proc);
        gl = vk_table;
        return true;
    }
    /* How many quit requests are queued, the queue emptied. */
    int take_quit_requests()
    {
        SDL_PumpEvents();
        SDL_Event e;
        int quits = 0;
        while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) == 1)
            quits++;
        return quits;
    }
    /* The stored error after `work`, and the one quit request it made;
     * the error is cleared afterwards as a good frame would. */
    std::string failure_of(const std::function<void()> &work, int *quits = nullptr)
    {
        take_quit_requests();
        work();
        std::string error = r->last_error;
        const int made = take_quit_requests();
        if (quits)
            *quits = made;
        else
            EXPECT_EQ(made, error.empty() ? 0 : 1) << error;
        if (!error.empty()) {
            EXPECT_EQ(gl.kivo_glGetError(), (GLenum)GL_INVALID_OPERATION) << error;
        }
        r->last_error.clear();
        return error;
    }
    GlTable vk_table = {};
};

#ifdef _WIN32
#define VULKAN_GL_OR_SKIP(...)                                                                \
    do {                                                                                      \
        if (!open_gl(__VA_ARGS__))                                                            \
            GTEST_SKIP() << "no Vulkan device was found in this process: " << why;            \
    } while (0)
#else
#define VULKAN_GL_OR_SKIP(...) ASSERT_TRUE(open_gl(__VA_ARGS__)) << why
#endif

/* VulkanGl with a second window on Mesa's OpenGL (4.3 core where it can
 * be had, else 3.3) whose table `reference` draws the same scenes; its
 * clip space is set to 0..1 depth as the Vulkan side's is. */
class VulkanVersusGl : public VulkanGl {
  protected:
    void TearDown() override
    {
        gl = GlTable{};
        if (context)
            SDL_GL_DeleteContext(context);
        if (gl_window)
            SDL_DestroyWindow(gl_window);
        context = nullptr;
        gl_window = nullptr;
        VulkanGl::TearDown();
    }
    bool open_both(int width = 64, int height = 64)
    {
        if (!open_gl(width, height))
            return false;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        gl_window = SDL_CreateWindow("Kivo Engine GL reference", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!gl_window) {
            why = std::string("no GL window: ") + SDL_GetError();
            return false;
        }
        const int versions[2][2] = {{4, 3}, {3, 3}};
        for (const auto &v : versions) {
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, v[0]);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, v[1]);
            context = SDL_GL_CreateContext(gl_window);
            if (context) {
                gl_major = v[0];
                break;
            }
        }
        if (!context) {
            why = std::string("no GL context: ") + SDL_GetError();
            return false;
        }
        SDL_GL_MakeCurrent(gl_window, context);
        reference = vulkan_test_table(vulkan_test_gl_lookup);
        typedef void(APIENTRY * ClipControl)(GLenum, GLenum);
        ClipControl clip = (ClipControl)SDL_GL_GetProcAddress("glClipControl");
        if (!clip) {
            why = "no glClipControl";
            return false;
        }
        clip(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
        return true;
    }
    SDL_Window *gl_window = nullptr;
    SDL_GLContext context = nullptr;
    GlTable reference = {};
    int gl_major = 3;
};

#ifdef _WIN32
#define VULKAN_BOTH_OR_SKIP(...)                                                               \
    do {                                                                                       \
        if (!open_both(__VA_ARGS__))                                                           \
            GTEST_SKIP() << "no Vulkan device or GL context in this process: " << why;         \
    } while (0)
#else
#define VULKAN_BOTH_OR_SKIP(...) ASSERT_TRUE(open_both(__VA_ARGS__)) << why
#endif

/* The largest channel difference of two pictures and where it is. */
static inline int test_largest_difference(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b,
                                          size_t *where = nullptr)
{
    if (a.size() != b.size())
        return 256;
    int largest = 0;
    for (size_t i = 0; i < a.size(); i++) {
        int d = abs((int)a[i] - (int)b[i]);
        if (d > largest) {
            largest = d;
            if (where)
                *where = i;
        }
    }
    return largest;
}

#endif
