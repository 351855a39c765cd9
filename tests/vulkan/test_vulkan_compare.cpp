/* The same GL code through the Vulkan back end and through Mesa's OpenGL
 * (llvmpipe), pictures read back and compared: exactly where nothing is
 * interpolated, within 1 where texels are filtered or blended by shaders.
 * Each case draws a table of scenes through both, so that the device and
 * the context are made once a case. */
#include "tests/vulkan/vulkan_gl_env.h"

#include "platform/platform_testing.h"

#include <math.h>

namespace {

const uint8_t kWhite[4] = {255, 255, 255, 255};

/* One scene: draws with whatever table `gl` holds and returns what it
 * read back; `tolerance` is the largest channel difference allowed. */
struct Scene {
    const char *what;
    int tolerance;
    // Run twice by VulkanCompare::run, once for each table, so a scene must create and free its
    // own objects within the call. An object name kept from the first run would mean nothing to
    // the other table.
    std::function<std::vector<uint8_t>()> draw;
};

// Tightly packed RGBA, row 0 first. The colour index steps by one per cell across and by two per
// cell up: with 4 x 4 cells, row 0 reads red, green, blue, yellow and row 1 reads blue, yellow,
// red, green. That order is not symmetric, so a picture flipped either way differs from the right
// one. Yellow carries alpha 128, so alpha is compared with more than one value.
std::vector<uint8_t> checker(int w, int h, int cell)
{
    static const uint8_t colours[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 128}};
    std::vector<uint8_t> p((size_t)w * h * 4);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            memcpy(&p[((size_t)y * w + x) * 4], colours[((x / cell) + 2 * (y / cell)) % 4], 4);
    return p;
}

/* A textured rectangle covering the target, with texture coordinates
 * u0..u1, v0..v1. */
void draw_textured(const TestProgram &p, GLuint texture, float u0, float v0, float u1, float v1, float x0 = -1,
                   float y0 = -1, float x1 = 1, float y1 = 1)
{
    gl.kivo_glActiveTexture(GL_TEXTURE0);
    gl.kivo_glBindTexture(GL_TEXTURE_2D, texture);
    test_draw(p, test_rect(x0, y0, x1, y1, kWhite, 0.0f, u0, v0, u1, v1), true);
}

/* A scene in a w x h target with the test program, freed afterwards. */
std::vector<uint8_t> in_target(int w, int h, bool depth, const std::function<void(const TestProgram &)> &body)
{
    TestTarget t = test_target(w, h, depth);
    TestProgram p = test_program();
    // GL state outlives a scene, and the scenes of a case share one context. glClear obeys the
    // scissor, the colour mask and the depth mask, so these are put back before the clear below; a
    // depth mask left off would keep the old depths.
    gl.kivo_glDisable(GL_SCISSOR_TEST);
    gl.kivo_glDisable(GL_BLEND);
    gl.kivo_glDisable(GL_DEPTH_TEST);
    gl.kivo_glDisable(GL_CULL_FACE);
    gl.kivo_glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.kivo_glDepthMask(GL_TRUE);
    // Four different channel values, so that swapped channels show up in what the scene leaves
    // uncovered.
    gl.kivo_glClearColor(0.1f, 0.2f, 0.3f, 0.4f);
    // Zero is the far end for the reversed depth scene: under GL_GEQUAL any greater depth passes
    // against it.
    gl.kivo_glClearDepth(0.0);
    gl.kivo_glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    body(p);
    // test_read takes no framebuffer and reads the one that is bound, so `body` has to leave the
    // target bound, and the read has to come before the target is freed.
    std::vector<uint8_t> out = test_read(w, h);
    test_program_free(p);
    test_target_free(t);
    return out;
}

} // namespace

class VulkanCompare : public VulkanVersusGl {
  protected:
    // The scenes call GL only through the global `gl`, so assigning another table to it is enough
    // to send the same code to the other implementation. All the scenes run, even after one has
    // failed, because the checks are EXPECTs.
    void run(const std::vector<Scene> &scenes)
    {
        for (const Scene &s : scenes) {
            gl = vk_table;
            std::vector<uint8_t> vulkan = s.draw();
            gl = reference;
            std::vector<uint8_t> opengl = s.draw();
            // The Vulkan table goes back before the checks, so whatever runs after a scene finds
            // the table that was there at the start.
            gl = vk_table;
            size_t where = 0;
            // `where` is a byte offset into the picture. In a 32-wide target, offset 2118 is
            // channel 2 (blue) of pixel 529, which is column 17 of row 16.
            const int d = test_largest_difference(vulkan, opengl, &where);
            // Minus one cannot be a channel value: it marks an offset that lies beyond the end of
            // that picture, as when the two differ in size.
            EXPECT_LE(d, s.tolerance) << s.what << ": channel " << where % 4 << " of pixel " << where / 4 << " is "
                                      << (where < vulkan.size() ? (int)vulkan[where] : -1) << " on Vulkan, "
                                      << (where < opengl.size() ? (int)opengl[where] : -1) << " on OpenGL";
            // A post pass that gives no texture returns an empty picture, so a picture is demanded
            // here as well as a match.
            EXPECT_FALSE(vulkan.empty()) << s.what;
            EXPECT_EQ(r->last_error, "") << s.what;
        }
    }
};

/* Clears with scissor and mask, reversed float depth, culling, blend
 * factors and equations, indexed draws: no interpolation, so exact. */
TEST_F(VulkanCompare, FlatScenes)
{
    VULKAN_BOTH_OR_SKIP(32, 32);
    std::vector<Scene> scenes = {
        {"scissored and masked clears", 0,
         [] {
             return in_target(32, 32, true, [](const TestProgram &) {
                 gl.kivo_glEnable(GL_SCISSOR_TEST);
                 // Covers columns 4 to 23 and rows 6 to 15, clear of the second rectangle, so both
                 // results stay visible.
                 gl.kivo_glScissor(4, 6, 20, 10);
                 gl.kivo_glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
                 gl.kivo_glClear(GL_COLOR_BUFFER_BIT);
                 // Hangs over the target on three sides; clipped, it leaves columns 0 to 31 and
                 // rows 20 to 31. GL accepts the negative corner, while Vulkan allows no negative
                 // scissor offset, so the back end has to clip it.
                 gl.kivo_glScissor(-5, 20, 100, 100);
                 // Red and alpha keep the first clear's 0.1 and 0.4 in these rows, while green
                 // becomes 0 and blue 1.
                 gl.kivo_glColorMask(GL_FALSE, GL_TRUE, GL_TRUE, GL_FALSE);
                 gl.kivo_glClearColor(0.0f, 0.0f, 1.0f, 0.0f);
                 gl.kivo_glClear(GL_COLOR_BUFFER_BIT);
                 gl.kivo_glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
                 gl.kivo_glDisable(GL_SCISSOR_TEST);
             });
         }},
        {"reversed float depth", 0,
         [] {
             return in_target(32, 32, true, [](const TestProgram &p) {
                 static const uint8_t red[4] = {255, 0, 0, 255}, green[4] = {0, 255, 0, 255},
                                      blue[4] = {0, 0, 255, 255};
                 gl.kivo_glEnable(GL_DEPTH_TEST);
                 gl.kivo_glDepthFunc(GL_GEQUAL);
                 // Greater is nearer here. Green at 0.8 covers red at 0.2 where they overlap; blue
                 // at 0.5 then beats red but loses to green, so it stays only in the strip from x
                 // = -0.8 to -0.5.
                 test_draw(p, test_rect(-1, -1, 0.5f, 0.5f, red, 0.2f), false);
                 test_draw(p, test_rect(-0.5f, -0.5f, 1, 1, green, 0.8f), false);
                 test_draw(p, test_rect(-0.8f, -0.2f, 0.8f, 0.2f, blue, 0.5f), false);
                 /* a scissored depth clear, then what passes the new depth */
                 gl.kivo_glEnable(GL_SCISSOR_TEST);
                 // Only the leftmost 8 columns get their depth back to 0. The white rectangle at
                 // 0.1 therefore passes there, and also in the bottom right corner, which neither
                 // red nor green had covered; elsewhere the stored depth is greater and it fails.
                 gl.kivo_glScissor(0, 0, 8, 32);
                 gl.kivo_glClearDepth(0.0);
                 gl.kivo_glClear(GL_DEPTH_BUFFER_BIT);
                 gl.kivo_glDisable(GL_SCISSOR_TEST);
                 gl.kivo_glDepthMask(GL_FALSE);
                 test_draw(p, test_rect(-1, -1, 1, 1, kWhite, 0.1f), false);
                 gl.kivo_glDepthMask(GL_TRUE);
                 // Back to GL's default by hand, because in_target turns the depth test off but
                 // does not reset its function.
                 gl.kivo_glDepthFunc(GL_LESS);
                 gl.kivo_glDisable(GL_DEPTH_TEST);
             });
         }},
        {"culling and winding", 0,
         [] {
             return in_target(32, 32, false, [](const TestProgram &p) {
                 // Each entry gets a column with a counter-clockwise triangle below and a
                 // clockwise one above. What should remain is the lower one, the upper one, the
                 // upper one, then nothing. Vulkan's framebuffer has y pointing down, which
                 // reverses the apparent winding, so a mistake in the back end's flip would swap
                 // the triangles.
                 struct Cull {
                     GLenum front, mode;
                     bool on;
                 } culls[4] = {{GL_CCW, GL_BACK, true}, {GL_CW, GL_BACK, true}, {GL_CCW, GL_FRONT, true},
                               {GL_CCW, GL_FRONT_AND_BACK, true}};
                 for (int i = 0; i < 4; i++) {
                     // Columns start 0.5 apart but are 0.45 wide, so neighbours do not touch: the
                     // second runs from -0.5 to -0.05.
                     const float x0 = -1.0f + 0.5f * i, x1 = x0 + 0.45f;
                     const uint8_t c[4] = {(uint8_t)(60 * i), 200, 100, 255};
                     /* one triangle each way round */
                     const TestVertex ccw[3] = {{x0, -1, 0, 0, 0, {c[0], c[1], c[2], c[3]}},
                                                {x1, -1, 0, 0, 0, {c[0], c[1], c[2], c[3]}},
                                                {x0, 0, 0, 0, 0, {c[0], c[1], c[2], c[3]}}};
                     const TestVertex cw[3] = {{x0, 0.1f, 0, 0, 0, {c[0], c[1], c[2], c[3]}},
                                               {x0, 1, 0, 0, 0, {c[0], c[1], c[2], c[3]}},
                                               {x1, 0.1f, 0, 0, 0, {c[0], c[1], c[2], c[3]}}};
                     gl.kivo_glFrontFace(culls[i].front);
                     gl.kivo_glCullFace(culls[i].mode);
                     gl.kivo_glEnable(GL_CULL_FACE);
                     test_draw(p, std::vector<TestVertex>(ccw, ccw + 3), false);
                     test_draw(p, std::vector<TestVertex>(cw, cw + 3), false);
                 }
                 gl.kivo_glDisable(GL_CULL_FACE);
                 // in_target only disables culling, so the winding and the culled face are set
                 // back to GL's defaults here.
                 gl.kivo_glFrontFace(GL_CCW);
                 gl.kivo_glCullFace(GL_BACK);
             });
         }},
        {"blend factors and equations", 0,
         [] {
             return in_target(48, 8, false, [](const TestProgram &p) {
                 struct Blend {
                     GLenum src_rgb, dst_rgb, src_a, dst_a, eq_rgb, eq_a;
                 } blends[] = {
                     {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD, GL_FUNC_ADD},
                     {GL_ONE, GL_ONE, GL_ONE, GL_ONE, GL_FUNC_ADD, GL_FUNC_ADD},
                     {GL_DST_COLOR, GL_ZERO, GL_ZERO, GL_ONE, GL_FUNC_ADD, GL_FUNC_ADD},
                     {GL_ONE, GL_ONE, GL_ONE, GL_ONE, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT},
                     {GL_ONE, GL_ONE, GL_ONE, GL_ONE, GL_MIN, GL_MAX},
                     {GL_CONSTANT_COLOR, GL_ONE_MINUS_CONSTANT_COLOR, GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA,
                      GL_FUNC_ADD, GL_FUNC_ADD},
                     {GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_FUNC_ADD,
                      GL_FUNC_ADD},
                     {GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA, GL_ZERO, GL_FUNC_ADD,
                      GL_FUNC_SUBTRACT},
                 };
                 // Eight entries across 48 pixels make strips of exactly 6 pixels. Keep the count
                 // a divisor of the width when adding one, or the strip edges fall inside pixels.
                 const int n = (int)(sizeof blends / sizeof blends[0]);
                 // Over the cleared green of 0.2, which is 51, the additive strip gives 51 + 51 =
                 // 102, while its blue passes 255 and saturates. In the subtracting strip green is
                 // 51 - 51 = 0, and alpha, reversed, is 102 - 128, which clamps to 0.
                 static const uint8_t colour[4] = {153, 51, 204, 128};
                 gl.kivo_glEnable(GL_BLEND);
                 // Four different constants, so that taking the constant colour where the constant
                 // alpha is meant changes the result.
                 gl.kivo_glBlendColor(0.25f, 0.5f, 0.75f, 0.6f);
                 for (int i = 0; i < n; i++) {
                     const Blend &b = blends[i];
                     gl.glBlendFuncSeparate(b.src_rgb, b.dst_rgb, b.src_a, b.dst_a);
                     gl.glBlendEquationSeparate(b.eq_rgb, b.eq_a);
                     const float x0 = -1.0f + 2.0f * i / n, x1 = -1.0f + 2.0f * (i + 1) / n;
                     test_draw(p, test_rect(x0, -1, x1, 1, colour), false);
                 }
                 gl.kivo_glDisable(GL_BLEND);
             });
         }},
        {"indexed draw under a colour mask", 0,
         [] {
             return in_target(16, 16, false, [](const TestProgram &p) {
                 static const uint8_t c[4] = {10, 250, 130, 77};
                 std::vector<TestVertex> v = test_rect(-0.75f, -0.5f, 0.5f, 0.75f, c);
                 // test_rect gives its two triangles as separate vertices; entries 0, 1, 2 and 5
                 // serve as the four corners. The indices rebuild the triangles 0 1 2 and 2 1 3,
                 // which share the edge between corners 1 and 2.
                 const TestVertex four[4] = {v[0], v[1], v[2], v[5]};
                 const uint32_t indices[6] = {0, 1, 2, 2, 1, 3};
                 GLuint ibo = 0;
                 // The vertex array goes first, because GL keeps the element buffer binding inside
                 // it: bound earlier, the index buffer would attach to another array.
                 gl.glBindVertexArray(p.vao);
                 gl.glGenBuffers(1, &ibo);
                 gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
                 gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
                 gl.glBindBuffer(GL_ARRAY_BUFFER, p.vbo);
                 gl.glBufferData(GL_ARRAY_BUFFER, sizeof four, four, GL_STATIC_DRAW);
                 gl.glUseProgram(p.program);
                 gl.glUniform1i(p.textured, 0);
                 // Inside the rectangle red and blue become 10 and 130, while green and alpha keep
                 // the cleared 51 and 102.
                 gl.kivo_glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
                 // With an element buffer bound, the null pointer is offset 0 into it. The range 0
                 // to 3 promises that the six indices stay within the four vertices.
                 gl.kivo_glDrawRangeElements(GL_TRIANGLES, 0, 3, 6, GL_UNSIGNED_INT, nullptr);
                 gl.kivo_glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
                 gl.glDeleteBuffers(1, &ibo);
             });
         }},
    };
    run(scenes);
}

/* Filters, wraps, mipmaps, copies and blits. */
TEST_F(VulkanCompare, SampledScenes)
{
    VULKAN_BOTH_OR_SKIP(32, 32);
    // The outer closure copies its arguments, since the Scene calls it long after `sampled` has
    // returned. The inner one may refer to them, because in_target runs it before returning.
    auto sampled = [](GLint filter, GLint wrap, float u0, float v0, float u1, float v1) {
        return [=] {
            return in_target(32, 32, false, [&](const TestProgram &p) {
                GLuint t = test_texture(4, 4, checker(4, 4, 1), filter, wrap);
                // The nearest scenes can be exact because no pixel centre meets a texel border.
                // Over -1 to 2 there are 12 texels on 32 pixels, so centre i lies at -4 + (12i +
                // 6) / 32 texels, and 12i + 6 is never a multiple of 32.
                draw_textured(p, t, u0, v0, u1, v1);
                gl.kivo_glDeleteTextures(1, &t);
            });
        };
    };
    auto mipmapped = [](GLint min_filter, bool generated) {
        return [=] {
            return in_target(8, 8, false, [&](const TestProgram &p) {
                // Drawn on 8 pixels, the 32 texels shrink by four, which is level 2. Without
                // mipmaps the pixel centres fall on texel borders (2, 6, 10 and so on), but never
                // on the cell border at 16, so either neighbour has the same colour.
                GLuint t = test_texture(32, 32, checker(32, 32, 16), GL_NEAREST, GL_REPEAT);
                if (generated) {
                    gl.glGenerateMipmap(GL_TEXTURE_2D);
                } else {
                    /* each level its own colour */
                    for (int level = 1, side = 16; side >= 1; level++, side /= 2) {
                        const uint8_t c[4] = {(uint8_t)(40 * level), (uint8_t)(255 - 30 * level), 90, 255};
                        std::vector<uint8_t> pixels((size_t)side * side * 4);
                        for (size_t i = 0; i < pixels.size(); i += 4)
                            memcpy(&pixels[i], c, 4);
                        gl.kivo_glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, side, side, 0, GL_RGBA,
                                             GL_UNSIGNED_BYTE, pixels.data());
                    }
                    // Levels 4 and 5 are uploaded too but lie beyond this limit; the level 2 that
                    // the draw needs is within it.
                    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 3);
                }
                gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min_filter);
                draw_textured(p, t, 0, 0, 1, 1);
                gl.kivo_glDeleteTextures(1, &t);
            });
        };
    };
    std::vector<Scene> scenes = {
        {"nearest magnification", 0, sampled(GL_NEAREST, GL_CLAMP_TO_EDGE, 0, 0, 1, 1)},
        {"linear magnification", 1, sampled(GL_LINEAR, GL_CLAMP_TO_EDGE, 0, 0, 1, 1)},
        {"repeat", 0, sampled(GL_NEAREST, GL_REPEAT, -1, -1, 2, 2)},
        {"mirrored repeat", 0, sampled(GL_NEAREST, GL_MIRRORED_REPEAT, -1, -1, 2, 2)},
        {"clamp to edge", 0, sampled(GL_NEAREST, GL_CLAMP_TO_EDGE, -1, -1, 2, 2)},
        {"linear wrap", 1, sampled(GL_LINEAR, GL_REPEAT, -0.4f, -0.3f, 1.7f, 1.1f)},
        {"generated mipmaps, trilinear", 1, mipmapped(GL_LINEAR_MIPMAP_LINEAR, true)},
        {"generated mipmaps, nearest level", 1, mipmapped(GL_NEAREST_MIPMAP_NEAREST, true)},
        {"uploaded levels up to the maximum level", 0, mipmapped(GL_NEAREST_MIPMAP_NEAREST, false)},
        {"uploaded levels, minification without mipmaps", 0, mipmapped(GL_NEAREST, false)},
        {"copy from the framebuffer, partly outside it", 0,
         [] {
             return in_target(32, 32, false, [](const TestProgram &p) {
                 GLuint source = test_texture(4, 4, checker(4, 4, 1), GL_NEAREST);
                 draw_textured(p, source, 0, 0, 1, 1);
                 GLuint t = test_texture(16, 16, std::vector<uint8_t>(16 * 16 * 4, 200), GL_NEAREST);
                 // Of the 12 x 12 pixels asked for, only 8 x 8 lie inside the target, from 24 to
                 // 31 each way. They land on texels 2 to 9 across and 3 to 10 up; the even 200
                 // around them shows which texels were touched.
                 gl.kivo_glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 2, 3, 24, 24, 12, 12);
                 gl.kivo_glClear(GL_COLOR_BUFFER_BIT);
                 draw_textured(p, t, 0, 0, 1, 1);
                 gl.kivo_glDeleteTextures(1, &t);
                 gl.kivo_glDeleteTextures(1, &source);
             });
         }},
        {"blits: scaled, flipped, clipped, linear", 1,
         [] {
             TestTarget small = test_target(8, 8, false);
             TestProgram p = test_program();
             GLuint source = test_texture(4, 4, checker(4, 4, 1), GL_NEAREST);
             draw_textured(p, source, 0, 0, 1, 1);
             // Made only after `small` has been drawn, as a new target takes over the framebuffer
             // binding. The clear and the blits below then go to `big`.
             TestTarget big = test_target(32, 32, false);
             gl.kivo_glClearColor(0.1f, 0.2f, 0.3f, 0.4f);
             gl.kivo_glClear(GL_COLOR_BUFFER_BIT);
             // Changes the read side only; the draw side stays on `big`. Each blit below fills one
             // 16 x 16 quarter of it.
             gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, small.fbo);
             gl.glBlitFramebuffer(0, 0, 8, 8, 0, 0, 16, 16, GL_COLOR_BUFFER_BIT, GL_NEAREST);
             // The destination runs from 32 down to 16, which mirrors the picture left to right.
             gl.glBlitFramebuffer(0, 0, 8, 8, 32, 0, 16, 16, GL_COLOR_BUFFER_BIT, GL_NEAREST);
             gl.glBlitFramebuffer(2, 2, 6, 6, 0, 16, 16, 32, GL_COLOR_BUFFER_BIT, GL_LINEAR);
             // The source columns -4 to -1 do not exist, so only columns 0 to 3 arrive, doubled,
             // at 24 to 31. Columns 16 to 23 of this quarter keep the clear colour.
             gl.glBlitFramebuffer(-4, 0, 4, 8, 16, 16, 32, 32, GL_COLOR_BUFFER_BIT, GL_NEAREST);
             // Binds both sides to `big`; otherwise the read would still come from `small`.
             gl.glBindFramebuffer(GL_FRAMEBUFFER, big.fbo);
             std::vector<uint8_t> seen = test_read(32, 32);
             gl.kivo_glDeleteTextures(1, &source);
             test_program_free(p);
             test_target_free(big);
             test_target_free(small);
             return seen;
         }},
    };
    gl.kivo_glClearColor(0, 0, 0, 0);
    run(scenes);
}

/* A menu page of the 2D quad batch (its index buffer, text, gradients,
 * rotation, clipping, constant alpha), the colour-lookup redraw and the
 * post passes, all drawn by the video layer's own code. */
TEST_F(VulkanCompare, QuadBatchAndPostPasses)
{
    VULKAN_BOTH_OR_SKIP(64, 64);
    video_reversed_depth = 1;
    // Read before video_state.gl_major is overwritten below, because the upscale scene depends on
    // what the reference context really offers.
    const int reference_major = gl_major;
    auto page = [] {
        const int w = 160, h = 120;
        TestTarget t = test_target(w, h, true);
        gl.kivo_glClearColor(0.08f, 0.11f, 0.2f, 1.0f);
        gl.kivo_glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Created and released inside the scene, so that each table makes and frees its own batch
        // objects.
        video_batch_create();
        video_set_target_size(w, h);
        std::vector<uint8_t> glyphs = checker(16, 16, 4);
        // Alpha is copied from red, so the red and yellow cells are opaque and the green and blue
        // ones transparent, much like glyphs on an empty ground.
        for (size_t i = 0; i < glyphs.size(); i += 4)
            glyphs[i + 3] = glyphs[i];
        VideoTexture *image = video_create_texture(8, 8, checker(8, 8, 2).data());
        VideoTexture *text = video_create_texture(16, 16, glyphs.data());
        const uint8_t blue[4] = {40, 80, 200, 255}, half[4] = {255, 255, 255, 128};
        const uint8_t corners[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 64}};
        // The positions reach 620 on a target 160 wide: they are in the video layer's own units,
        // not target pixels.
        video_draw_quad(nullptr, 20, 20, 600, 80, 0, 0, 1, 1, blue);
        video_draw_quad(image, 40, 120, 160, 160, 0, 0, 1, 1, nullptr);
        video_draw_quad_gradient(nullptr, 240, 120, 160, 160, 0, 0, 1, 1, corners);
        video_draw_quad_rotated(image, 440, 140, 120, 120, 500, 200, 30.0f, half);
        video_draw_text_quad_rotated(text, 60, 320, 200, 40, 60, 320, 0.0f, 0, 0, 1, 1, kWhite);
        // Smaller than the next quad on every side: that quad spans 250 to 550 by 280 to 440, the
        // clip 300 to 500 by 300 to 400.
        video_set_clip_rect(300, 300, 200, 100);
        video_draw_quad(image, 250, 280, 300, 160, 0, 0, 2, 2, nullptr);
        video_set_clip_rect(0, 0, 0, 0);
        video_draw_quad_alpha(image, 400, 380, 200, 80, 0, 0, 1, 1, nullptr, 0.5f);
        // The quads are batched, so they have to be flushed before the picture is read and before
        // their textures are freed.
        video_flush_quads();
        gl.glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        std::vector<uint8_t> out = test_read(w, h);
        video_free_texture(image);
        video_free_texture(text);
        video_batch_release();
        test_target_free(t);
        return out;
    };
    auto clut = [] {
        TestTarget t = test_target(64, 48, false);
        video_batch_create();
        video_set_target_size(64, 48);
        VideoTexture *image = video_create_texture(8, 8, checker(8, 8, 2).data());
        uint8_t palette[256 * 3];
        // Every entry is different, so a lookup off by one changes the colour: entry 10 is (245,
        // 5, 10) and entry 11 is (244, 5, 11).
        for (int i = 0; i < 256; i++)
            palette[3 * i] = (uint8_t)(255 - i), palette[3 * i + 1] = (uint8_t)(i / 2), palette[3 * i + 2] = (uint8_t)i;
        const uint8_t matrix[9] = {100, 28, 0, 0, 128, 0, 20, 20, 88};
        video_draw_clut_image(image, 0, 0, 640, 480, palette, matrix);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        std::vector<uint8_t> out = test_read(64, 48);
        video_free_texture(image);
        video_batch_release();
        test_target_free(t);
        return out;
    };
    /* a post pass's output texture read through a framebuffer */
    auto post = [](int which) {
        return [which] {
            const int w = 32, h = 32;
            TestTarget scene = test_target(w, h, true);
            gl.kivo_glClearDepth(0.0);
            gl.kivo_glClear(GL_DEPTH_BUFFER_BIT);
            // Cells of 5 do not divide 32, so the last column and row of cells are only 2 pixels
            // wide.
            GLuint image = test_texture(w, h, checker(w, h, 5), GL_LINEAR);
            video_set_speed_post(1, 80, 1);
            video_set_speed_level(0.8f);
            video_set_sun(0.5f, 0.5f, 0.0f, nullptr);
            GLuint result = 0, fbo = 0;
            // The size to read back. The upscale call assigns 48 and 40 within its arguments, so
            // the read below uses the enlarged size; the factors 1.5 and 1.25 differ, so a swap of
            // the axes would show.
            int out_w = w, out_h = h;
            if (which == 0)
                result = video_post_edge(image, w, h);
            else if (which == 1)
                result = video_post_speed(image, w, h, &fbo);
            else if (which == 2)
                result = video_post_hdr(image, w, h, scene.fbo);
            else
                result = video_upscale_run(image, w, h, out_w = 48, out_h = 40);
            std::vector<uint8_t> out;
            if (result) {
                GLuint read = 0;
                gl.glGenFramebuffers(1, &read);
                gl.glBindFramebuffer(GL_FRAMEBUFFER, read);
                gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, result, 0);
                out = test_read(out_w, out_h);
                gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
                gl.glDeleteFramebuffers(1, &read);
            }
            /* the post passes' vertex array goes with the scene's objects */
            video_scene_release();
            gl.kivo_glDeleteTextures(1, &image);
            test_target_free(scene);
            return out;
        };
    };
    std::vector<Scene> scenes = {
        {"a menu page of the quad batch", 1, page},
        {"the colour-lookup redraw", 0, clut},
        {"edge filter", 1, post(0)},
        {"speed blur and vignette", 1, post(1)},
        {"tone curve, bloom and sRGB", 1, post(2)},
    };
    if (reference_major >= 4)
        scenes.push_back({"edge-adaptive upscale and sharpening", 1, post(3)});
    // Holds for both runs of each scene, as `run` swaps the table and leaves this alone.
    video_state.gl_major = 4;
    run(scenes);
    // These settings live in the video layer and outlast the scenes, so they are set back to zero
    // for whatever runs next.
    video_set_speed_post(0, 0, 0);
    video_set_speed_level(0.0f);
}
