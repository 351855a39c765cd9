/*
 * render_test_support.h: what the renderer's tests share: decoded models
 * built triangle by triangle, the camera of the pictures (at the origin,
 * looking down +z, focal lengths that map x / z and y / z straight to the
 * viewport's -1..1), a hidden window whose scene is read back, expected
 * pictures drawn by ImageMagick, and the comparison that keeps the
 * capture, the expectation and their difference as PNGs on failure.
 */
#ifndef KIVO_TESTS_RENDER_SUPPORT_H
#define KIVO_TESTS_RENDER_SUPPORT_H

#include "render/render_testing.h"
#include "tools/fixture/fixture.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

/* ---- decoded models ---- */

/* The state of a plain opaque triangle: every channel written, depth
 * written and tested nearer-or-equal, no alpha or destination-alpha test,
 * no culling. */
inline void test_plain_state(uint8_t state[RENDER_STATE_BYTES])
{
    memset(state, 0, RENDER_STATE_BYTES);
    state[RENDER_STATE_BLEND] = 0x44;
    state[RENDER_STATE_FIXED_ALPHA] = 128;
    state[RENDER_STATE_DEPTH_WRITE] = 1;
    state[RENDER_STATE_DEPTH_TEST] = 1;
    state[RENDER_STATE_ALPHA_FUNC] = 1;
    state[RENDER_STATE_DEPTH_FUNC] = 2;
}

struct TestModel {
    std::vector<AssetTriangle> triangles;
    std::vector<AssetWeight> weights;
    std::vector<AssetSkin> skins;
    std::vector<AssetTexture> textures;
    uint32_t groups = 1;
    int32_t pose = 0;
    float blend_factor = 0.0f;

    /* A triangle of colour rgb, vertex alpha 1, normal (0, 0, -1) towards
     * the camera, no texture. */
    AssetTriangle &triangle(const float a[3], const float b[3], const float c[3], const float rgb[3] = nullptr)
    {
        AssetTriangle t;
        memset(&t, 0, sizeof t);
        const float *p[3] = {a, b, c};
        for (int v = 0; v < 3; v++) {
            memcpy(t.v[v].position, p[v], sizeof t.v[v].position);
            for (int i = 0; i < 3; i++)
                t.v[v].color[i] = rgb ? rgb[i] : 1.0f;
            t.v[v].normal[2] = -1.0f;
            t.v[v].scalar = 16.0f;
            t.v[v].alpha = 1.0f;
        }
        t.texture = -1;
        t.kind = 1;
        test_plain_state(t.state);
        triangles.push_back(t);
        return triangles.back();
    }
    /* The rectangle x0..x1, y0..y1 at depth z facing the camera as two
     * triangles wound counter-clockwise on screen, texture coordinates 0..1
     * left to right and bottom to top. Returns the first triangle's index. */
    size_t rectangle(float x0, float y0, float x1, float y1, float z, const float rgb[3] = nullptr)
    {
        const float a[3] = {x0, y0, z}, b[3] = {x1, y0, z}, c[3] = {x1, y1, z}, d[3] = {x0, y1, z};
        size_t first = triangles.size();
        AssetTriangle &t0 = triangle(a, b, c, rgb);
        t0.v[0].uv[0] = 0, t0.v[0].uv[1] = 0, t0.v[1].uv[0] = 1, t0.v[1].uv[1] = 0, t0.v[2].uv[0] = 1,
        t0.v[2].uv[1] = 1;
        AssetTriangle &t1 = triangle(a, c, d, rgb);
        t1.v[0].uv[0] = 0, t1.v[0].uv[1] = 0, t1.v[1].uv[0] = 1, t1.v[1].uv[1] = 1, t1.v[2].uv[0] = 0,
        t1.v[2].uv[1] = 1;
        return first;
    }
    AssetModel model()
    {
        AssetModel m;
        memset(&m, 0, sizeof m);
        m.triangles = triangles.data();
        m.triangle_count = m.triangle_capacity = (int32_t)triangles.size();
        m.record_count = groups;
        m.textures = textures.empty() ? nullptr : textures.data();
        m.texture_count = (int32_t)textures.size();
        m.weights = weights.empty() ? nullptr : weights.data();
        m.weight_capacity = (int32_t)weights.size();
        m.skins = skins.empty() ? nullptr : skins.data();
        m.skin_capacity = (int32_t)skins.size();
        m.pose = pose;
        m.blend_factor = blend_factor;
        return m;
    }
    GpuModel *upload(GpuModel *share = nullptr)
    {
        AssetModel m = model();
        return render_upload_model_shared(&m, share);
    }
};

/* The rectangle x0..x1, y0..y1 of the -1..1 picture drawn at depth z. */
inline size_t screen_rect(TestModel &m, float x0, float y0, float x1, float y1, float z, const float rgb[3] = nullptr)
{
    return m.rectangle(x0 * z, y0 * z, x1 * z, y1 * z, z, rgb);
}

/* Triangles first.. of kind 0: their vertex colour drawn unlit, as it is. */
inline void make_flat(TestModel &m, size_t first = 0)
{
    for (size_t i = first; i < m.triangles.size(); i++)
        m.triangles[i].kind = 0;
}

/* A decoded texture whose pixels the test owns. */
struct TestTexture {
    std::vector<uint8_t> pixels, alpha;
    std::vector<std::vector<uint8_t>> mips;
    AssetTexture texture;

    TestTexture(uint32_t width, uint32_t height)
    {
        memset(&texture, 0, sizeof texture);
        texture.used_width = texture.width = width;
        texture.used_height = texture.height = height;
        pixels.assign((size_t)width * height * 4, 255);
    }
    uint8_t *texel(uint32_t x, uint32_t y) { return &pixels[((size_t)y * texture.used_width + x) * 4]; }
    /* the record with its pointers set, for a model's texture list */
    AssetTexture get()
    {
        AssetTexture t = texture;
        t.pixels = pixels.data();
        t.alpha = alpha.empty() ? nullptr : alpha.data();
        for (size_t l = 0; l < mips.size() && l < ASSET_TEX_MAX_MIPS; l++)
            t.mips[l] = mips[l].data();
        return t;
    }
};

/* The pictures' camera: x / z and y / z are the viewport's -1..1. */
inline ModelDraw test_camera()
{
    ModelDraw d;
    memset(&d, 0, sizeof d);
    d.rot[0] = d.rot[4] = d.rot[8] = 1.0f;
    d.right[0] = d.up[1] = d.forward[2] = 1.0f;
    d.focal_x = 320.0f;
    d.focal_y = 224.0f;
    return d;
}

/* The floor y = 0 seen from straight above at a height: picture x, y
 * are world x / height, z / height. */
inline ModelDraw test_camera_above(float height)
{
    ModelDraw d = test_camera();
    d.cam[1] = height;
    d.forward[0] = 0, d.forward[1] = -1, d.forward[2] = 0;
    d.up[0] = 0, d.up[1] = 0, d.up[2] = 1;
    return d;
}

/* An environment target's output texels, bottom row first. */
inline std::vector<uint8_t> read_env_output(const EnvTarget *t)
{
    std::vector<uint8_t> pixels((size_t)t->width * t->height * 4);
    GLint previous = 0;
    gl.kivo_glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, t->output_framebuffer);
    gl.kivo_glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.kivo_glReadPixels(0, 0, t->width, t->height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, (GLuint)previous);
    return pixels;
}

/* The square of the model writer of the tests' own
 * (tests/render/mdls_writer.py, from the format's tables), decoded; NULL
 * (with *why) when python3 or the source folder is missing. */
inline AssetModel *outside_writer_model(FixtureTempDir &dir, std::string *why)
{
    const char *source = getenv("KIVO_TEST_SOURCE_DIR");
    if (!source || !fixture_have_tool("python3")) {
        *why = "python3 or the source folder is missing";
        return nullptr;
    }
    std::string path = dir.file("square.mdl");
    if (fixture_run("python3 " + fixture_shell_word(std::string(source) + "/tests/render/mdls_writer.py") + " " +
                    fixture_shell_word(fixture_host_path(path))) != 0) {
        *why = "the writer failed";
        return nullptr;
    }
    std::vector<uint8_t> bytes = fixture_read_file(path);
    AssetModel *decoded = asset_load_model(bytes.data(), bytes.size(), 0, 0);
    if (!decoded)
        *why = "the written model does not decode";
    return decoded;
}

/* ---- the window and its pictures ---- */

const int TEST_WIDTH = 320, TEST_HEIGHT = 240;

struct Capture {
    std::vector<uint8_t> rgba; /* top row first */
    int w = 0, h = 0;
    /* pixel x, y with y counted from the top */
    const uint8_t *at(int x, int y) const { return &rgba[((size_t)y * w + x) * 4]; }
    /* the pixel at a point of the viewport's -1..1 square (y up) */
    const uint8_t *at_ndc(float x, float y) const
    {
        int px = (int)floorf((x + 1.0f) * 0.5f * (float)w), py = (int)floorf((1.0f - y) * 0.5f * (float)h);
        px = px < 0 ? 0 : (px >= w ? w - 1 : px);
        py = py < 0 ? 0 : (py >= h ? h - 1 : py);
        return at(px, py);
    }
};

inline std::string rgb_text(const uint8_t *p)
{
    char b[48];
    snprintf(b, sizeof b, "%d,%d,%d", p[0], p[1], p[2]);
    return b;
}

inline std::string rgba_text(const uint8_t *p)
{
    char b[48];
    snprintf(b, sizeof b, "%d,%d,%d,%d", p[0], p[1], p[2], p[3]);
    return b;
}

/* The one hidden window of the process, opened by the first suite that
 * draws and closed when the whole run ends: the renderer keeps its GL
 * objects for the life of the context, as the program does. The depth
 * convention and the GL version are the process's (the registrations of
 * the binary set KIVO_CLASSIC_DEPTH and MESA_GL_VERSION_OVERRIDE). */
class RenderWindowEnvironment : public ::testing::Environment {
  public:
    static bool open()
    {
        static bool tried = false;
        if (!tried) {
            tried = true;
            fixture_set_env("KIVO_WINDOW_HIDDEN", "1");
            fixture_set_env("KIVO_CAPTURE_SIZE", "320x240");
            VideoConfig config = {};
            config.width = TEST_WIDTH;
            config.height = TEST_HEIGHT;
            opened = video_init(&config) == 0;
        }
        return opened;
    }
    void TearDown() override
    {
        if (opened)
            video_shutdown();
        opened = false;
        fixture_set_env("KIVO_CAPTURE_SIZE", nullptr);
        fixture_set_env("KIVO_WINDOW_HIDDEN", nullptr);
    }
    static bool opened;
};

inline bool RenderWindowEnvironment::opened = false;
inline ::testing::Environment *const render_window_environment =
    ::testing::AddGlobalTestEnvironment(new RenderWindowEnvironment);

class RenderWindow : public ::testing::Test {
  protected:
    void SetUp() override
    {
        render_reset_for_tests();
        if (!RenderWindowEnvironment::open())
            GTEST_SKIP() << "no GL context (run under xvfb-run)";
        /* single-sample scenes: edges as ImageMagick draws them */
        video_set_antialiasing(1, 2);
        ASSERT_TRUE(render_init_main_program());
        while (gl.kivo_glGetError() != GL_NO_ERROR) {
        }
    }
/* One scene on a background colour: the 3D pass over the whole screen
     * around `draw`, read back after the scene's end. */
    Capture frame(const uint8_t background[3], const std::function<void()> &draw, bool pass = true)
    {
        video_begin_frame();
        video_begin_scene();
        const uint8_t colour[4] = {background[0], background[1], background[2], 255};
        video_draw_quad(nullptr, 0, 0, 640, 480, 0, 0, 1, 1, colour);
        if (pass)
            render_begin_3d(0, 0, 640, 480, nullptr);
        draw();
        if (pass)
            render_end_3d();
        EXPECT_EQ(gl.kivo_glGetError(), (GLenum)GL_NO_ERROR) << "after the drawing";
        video_end_scene();
        Capture c;
        uint8_t *p = video_read_frame(&c.w, &c.h);
        EXPECT_NE(p, nullptr);
        if (p) {
            c.rgba.assign(p, p + (size_t)c.w * c.h * 4);
            free(p);
        }
        video_end_frame();
        return c;
    }
};

/* The name a picture of this case is kept under in the working folder. */
inline std::string test_picture_name(const std::string &what)
{
    const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("render_") + info->test_suite_name() + "_" + info->name() + "_" + what;
    for (char &c : name)
        if (c == '/' || c == '\\' || c == ' ')
            c = '_';
    return name;
}

/* Pixel coordinates of a point of the -1..1 square for ImageMagick, whose
 * pixel centres lie on whole numbers. */
inline std::string im_point(float x, float y)
{
    char b[64];
    snprintf(b, sizeof b, "%.3f,%.3f", (x + 1.0f) * 0.5f * (float)TEST_WIDTH - 0.5f, (1.0f - y) * 0.5f * (float)TEST_HEIGHT - 0.5f);
    return b;
}

inline std::string im_colour(const uint8_t rgb[3])
{
    char b[48];
    snprintf(b, sizeof b, "rgb(%d,%d,%d)", rgb[0], rgb[1], rgb[2]);
    return b;
}

/* "polygon x,y x,y ..." of points given in the -1..1 square */
inline std::string im_polygon(const std::vector<std::pair<float, float>> &points)
{
    std::string s = "polygon";
    for (const auto &p : points) {
        s += ' ';
        s += im_point(p.first, p.second);
    }
    return s;
}

/* An expected picture: the background and shapes drawn by ImageMagick,
 * each (fill colour, draw primitive) through a mask of the pixels whose
 * centres the shape covers (its anti-aliased coverage cut at one half),
 * the rule GL rasterises by. Empty when ImageMagick is missing or fails. */
inline Capture im_expected(FixtureTempDir &dir, const uint8_t background[3],
                           const std::vector<std::pair<std::string, std::string>> &shapes)
{
    Capture c;
    std::string path = dir.file(test_picture_name("expected") + ".png");
    char size[32];
    snprintf(size, sizeof size, "%dx%d", TEST_WIDTH, TEST_HEIGHT);
    std::string canvas = std::string("-size ") + size + " ";
    std::string command = "convert " + canvas + fixture_shell_word("xc:" + im_colour(background));
    for (const auto &s : shapes) {
        /* a rectangle whose edges lie between pixels needs no mask */
        if (s.second.rfind("rectangle", 0) == 0)
            command += " +antialias -fill " + fixture_shell_word(s.first) + " -draw " +
                       fixture_shell_word("polygon" + s.second.substr(9)) + " -antialias";
        else
            command += " \\( " + canvas + fixture_shell_word("xc:" + s.first) + " \\) \\( " + canvas +
                       "xc:black -fill white -draw " + fixture_shell_word(s.second) +
                       " -threshold 50% \\) -composite";
    }
    command += " -alpha off -depth 8 " + fixture_shell_word("PNG24:" + fixture_host_path(path)) + " 2>&1";
    if (fixture_run(command) != 0)
        return c;
    uint8_t *p = plat_load_png(path.c_str(), &c.w, &c.h);
    if (p) {
        c.rgba.assign(p, p + (size_t)c.w * c.h * 4);
        free(p);
    }
    return c;
}

/* An axis-aligned rectangle whose edges lie between pixels (drawn without
 * a mask). */
inline std::pair<std::string, std::string> im_rect(float x0, float y0, float x1, float y1, const uint8_t rgb[3])
{
    return {im_colour(rgb), "rectangle" + im_polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}).substr(7)};
}

/* The bound single-sample framebuffer's pixels, alpha included, top row
 * first. */
inline Capture read_target()
{
    Capture c;
    c.w = TEST_WIDTH;
    c.h = TEST_HEIGHT;
    std::vector<uint8_t> rows((size_t)c.w * c.h * 4);
    gl.kivo_glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.kivo_glReadPixels(0, 0, c.w, c.h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    c.rgba.resize(rows.size());
    for (int y = 0; y < c.h; y++)
        memcpy(&c.rgba[(size_t)y * c.w * 4], &rows[(size_t)(c.h - 1 - y) * c.w * 4], (size_t)c.w * 4);
    return c;
}

/* Compares the colour channels within `tolerance`; at most 0.2 % of the
 * pixels (edges) may differ by more. On failure the capture, the
 * expectation and ImageMagick's difference picture are kept. */
/* Pixels inside `ignore` (x0, y0, x1, y1 of the -1..1 picture: bands a
 * blur softens) are not compared. */
struct IgnoreRect {
    float x0, y0, x1, y1;
};

inline void expect_picture(const Capture &got, const Capture &want, int tolerance, const std::string &what,
                           const std::vector<IgnoreRect> &ignore = {})
{
    SCOPED_TRACE(what);
    ASSERT_EQ(got.w, want.w);
    ASSERT_EQ(got.h, want.h);
    size_t beyond = 0, first = (size_t)-1;
    for (size_t i = 0; i < (size_t)got.w * got.h; i++) {
        float x = ((float)(i % got.w) + 0.5f) / (float)got.w * 2.0f - 1.0f;
        float y = 1.0f - ((float)(i / got.w) + 0.5f) / (float)got.h * 2.0f;
        bool skip = false;
        for (const IgnoreRect &r : ignore)
            skip = skip || (x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1);
        if (skip)
            continue;
        for (int c = 0; c < 3; c++)
            if (abs(got.rgba[i * 4 + c] - want.rgba[i * 4 + c]) > tolerance) {
                if (first == (size_t)-1)
                    first = i;
                beyond++;
                break;
            }
    }
    size_t allowed = (size_t)got.w * got.h / 500;
    EXPECT_LE(beyond, allowed) << "first at " << first % got.w << "," << first / got.w << ": got "
                               << (first != (size_t)-1 ? rgb_text(&got.rgba[first * 4]) : "") << " want "
                               << (first != (size_t)-1 ? rgb_text(&want.rgba[first * 4]) : "");
    if (beyond <= allowed)
        return;
    std::string base = test_picture_name(what);
    stbi_write_png((base + ".png").c_str(), got.w, got.h, 4, got.rgba.data(), got.w * 4);
    stbi_write_png((base + "_expected.png").c_str(), want.w, want.h, 4, want.rgba.data(), want.w * 4);
    fixture_run("compare -metric AE " + fixture_shell_word(base + ".png") + " " +
                fixture_shell_word(base + "_expected.png") + " " + fixture_shell_word(base + "_diff.png") +
                " >/dev/null 2>&1");
}

#endif
