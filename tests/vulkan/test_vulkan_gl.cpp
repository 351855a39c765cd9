/* The emulated GL on lavapipe: state and queries, misuse reported once
 * with a quit request, the draw path's bounds, skipped state and
 * descriptor sets, indexed draws, textures and samplers, clears, programs
 * and their uniforms, and every shader of the video layer and the 3D
 * renderer through the translator with spirv-val on what it made. */
#include "tests/vulkan/vulkan_gl_env.h"

#include "platform/platform_testing.h"
#include "render/render_testing.h"

#include <stdlib.h>

#include <set>

namespace {

// Bytes stand in R, G, B, A order, the order in which solid() lays them down as GL_RGBA pixels and
// pixel() prints them.
const uint8_t kRed[4] = {255, 0, 0, 255}, kGreen[4] = {0, 255, 0, 255}, kBlue[4] = {0, 0, 255, 255};

// Builds tightly packed RGBA8 pixels, so w * h * 4 bytes with no row padding. The cast makes the
// product size_t from its first factor on. With a zero side the vector is empty and the loop never
// runs.
std::vector<uint8_t> solid(int w, int h, const uint8_t rgba[4])
{
    std::vector<uint8_t> p((size_t)w * h * 4);
    for (size_t i = 0; i < p.size(); i += 4)
        memcpy(&p[i], rgba, 4);
    return p;
}

// Compares member by member rather than with one memcmp over the struct, where padding bytes could
// differ between equal states. The arrays are compared as bytes, so 0.0f and -0.0f count as
// different there. A member missing from this list goes unnoticed by the clear test, so a new
// GlState member needs its line here.
bool same_state(const kivo::GlState &a, const kivo::GlState &b)
{
    return a.active_unit == b.active_unit && a.buffer == b.buffer && a.vertex_array == b.vertex_array &&
           a.program == b.program && a.renderbuffer == b.renderbuffer && a.read_framebuffer == b.read_framebuffer &&
           a.draw_framebuffer == b.draw_framebuffer && memcmp(a.textures, b.textures, sizeof a.textures) == 0 &&
           memcmp(a.viewport, b.viewport, sizeof a.viewport) == 0 && memcmp(a.scissor, b.scissor, sizeof a.scissor) == 0 &&
           memcmp(a.clear_colour, b.clear_colour, sizeof a.clear_colour) == 0 &&
           memcmp(a.blend_colour, b.blend_colour, sizeof a.blend_colour) == 0 && a.clear_depth == b.clear_depth &&
           a.blend == b.blend && a.depth_test == b.depth_test && a.cull_face == b.cull_face &&
           a.scissor_test == b.scissor_test && a.depth_mask == b.depth_mask &&
           memcmp(a.colour_mask, b.colour_mask, sizeof a.colour_mask) == 0 && a.depth_func == b.depth_func &&
           a.cull_mode == b.cull_mode && a.front_face == b.front_face && a.blend_src_rgb == b.blend_src_rgb &&
           a.blend_dst_rgb == b.blend_dst_rgb && a.blend_src_alpha == b.blend_src_alpha &&
           a.blend_dst_alpha == b.blend_dst_alpha && a.blend_eq_rgb == b.blend_eq_rgb &&
           a.blend_eq_alpha == b.blend_eq_alpha && a.pack_alignment == b.pack_alignment &&
           a.unpack_alignment == b.unpack_alignment;
}

// Gives one pixel as text, so a failed comparison prints its four channels. There is no range
// check: x must be below width and y within the rows of the buffer.
std::string pixel(const std::vector<uint8_t> &rgba, int width, int x, int y)
{
    // In an 8-pixel-wide picture (4, 4) starts at byte (4 * 8 + 4) * 4 = 144.
    const uint8_t *p = &rgba[((size_t)y * width + x) * 4];
    // The longest text is "255,255,255,255", 15 characters and the terminator, so it is never cut.
    char b[32];
    snprintf(b, sizeof b, "%u,%u,%u,%u", p[0], p[1], p[2], p[3]);
    return b;
}

} // namespace

TEST_F(VulkanGl, StateAndQueries)
{
    VULKAN_GL_OR_SKIP();
    // Nines match none of the expected numbers, so an element the query leaves unwritten fails the
    // comparison, even where 0 is expected.
    GLint v[4] = {9, 9, 9, 9};
    gl.kivo_glGetIntegerv(GL_VIEWPORT, v);
    EXPECT_EQ(std::vector<GLint>(v, v + 4), (std::vector<GLint>{0, 0, 640, 480}));
    struct Int {
        GLenum name;
        // The 1 for GL_MAX_SAMPLES agrees with the misuse test, where storage with four samples is
        // refused.
        GLint value;
    } ints[] = {{GL_MAJOR_VERSION, 4}, {GL_MINOR_VERSION, 5}, {GL_MAX_SAMPLES, 1}, {GL_CURRENT_PROGRAM, 0},
                {GL_ACTIVE_TEXTURE, GL_TEXTURE0}, {GL_BLEND_SRC, 0}};
    for (const Int &i : ints) {
        // -7 is none of the expected values. Starting from 0 would let a query that writes nothing
        // pass for the rows that expect 0.
        GLint got = -7;
        gl.kivo_glGetIntegerv(i.name, &got);
        EXPECT_EQ(got, i.value) << i.name;
    }
    GLint largest = 0;
    gl.kivo_glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    // One number has to hold for both sides, so it is the smaller of the two device limits: with
    // 16384 by 8192 the answer would be 8192.
    EXPECT_EQ((uint32_t)largest, std::min(r->properties.limits.maxFramebufferWidth, r->properties.limits.maxFramebufferHeight));
    GLfloat f = 0.0f;
    gl.kivo_glGetFloatv(GL_LINE_WIDTH, &f);
    EXPECT_EQ(f, 1.0f) << "an unlisted parameter";
    // These four values have exact binary forms, so the floats read back can be compared for
    // equality.
    gl.kivo_glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    GLfloat clear[4];
    gl.kivo_glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(std::vector<float>(clear, clear + 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));

    const struct {
        GLenum texture;
        // Units outside 0 to 15 end at 15 from either side. GL_TEXTURE0 + 20 is past the end, and
        // GL_TEXTURE0 - 1 lies below the base, where an unsigned difference wraps to a huge number
        // and so also lands on the last unit.
        uint32_t unit;
    } units[] = {{GL_TEXTURE0, 0}, {GL_TEXTURE15, 15}, {GL_TEXTURE0 + 20, 15}, {GL_TEXTURE0 - 1, 15}};
    for (const auto &u : units) {
        gl.kivo_glActiveTexture(u.texture);
        EXPECT_EQ(r->gl.active_unit, u.unit);
    }
    // The loop leaves unit 15 active; the texture work further down runs on unit 0.
    gl.kivo_glActiveTexture(GL_TEXTURE0);
    // No framebuffer 42 was generated. Binding stores the name as given, and GL_FRAMEBUFFER sets
    // the read and the draw binding together.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 42);
    EXPECT_EQ(r->gl.read_framebuffer, 42u);
    EXPECT_EQ(r->gl.draw_framebuffer, 42u);
    // Moves the read binding alone, so the draw binding must still be 42 afterwards.
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    EXPECT_EQ(r->gl.draw_framebuffer, 42u);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);

    gl.kivo_glEnable(GL_SCISSOR_TEST);
    gl.kivo_glEnable(GL_MULTISAMPLE);
    EXPECT_EQ(gl.kivo_glIsEnabled(GL_SCISSOR_TEST), GL_TRUE);
    EXPECT_EQ(gl.kivo_glIsEnabled(GL_MULTISAMPLE), GL_FALSE) << "other capabilities are not kept";
    gl.kivo_glDisable(GL_SCISSOR_TEST);
    EXPECT_STREQ((const char *)gl.kivo_glGetString(GL_RENDERER), r->properties.deviceName);
    EXPECT_STREQ((const char *)gl.kivo_glGetString(GL_VENDOR), "Kivo Engine native Vulkan");

    /* shaders always compile; their errors show at link */
    GLuint shader = gl.glCreateShader(GL_FRAGMENT_SHADER);
    const char *bad = "this is not GLSL";
    // A null length array tells glShaderSource that the string ends at its terminator.
    gl.glShaderSource(shader, 1, &bad, nullptr);
    gl.glCompileShader(shader);
    GLint ok = 0;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    EXPECT_EQ(ok, 1);
    GLuint program = gl.glCreateProgram();
    gl.glAttachShader(program, shader);
    gl.glLinkProgram(program);
    // ok still holds the 1 of the compile query, so the 0 expected next has to be written by this
    // call.
    gl.glGetProgramiv(program, GL_LINK_STATUS, &ok);
    EXPECT_EQ(ok, 0);
    // Filled with x so that a missing terminator shows. The size passed to glGetProgramInfoLog
    // includes the terminator: size 1 leaves room for no text and gives length 0, size 4 holds
    // three characters and gives length 3.
    char log[4] = {'x', 'x', 'x', 'x'};
    GLsizei length = 9;
    gl.glGetProgramInfoLog(program, 1, &length, log);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(log[0], 0);
    gl.glGetProgramInfoLog(program, 4, &length, log);
    EXPECT_EQ(length, 3);
    // The cut log must be the start of the program's full log, not some shorter message.
    EXPECT_EQ(std::string(log), r->programs[program].info_log.substr(0, 3));
    gl.glDeleteProgram(program);
    gl.glDeleteShader(shader);

    /* a colour attachment that is a deleted texture leaves the framebuffer
     * incomplete */
    GLuint texture = test_texture(4, 4, solid(4, 4, kRed), GL_NEAREST);
    GLuint fbo = 0;
    gl.glGenFramebuffers(1, &fbo);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    // The framebuffer has to be complete first, or the status after the deletion would prove
    // nothing about the deletion.
    EXPECT_EQ(gl.glCheckFramebufferStatus(GL_FRAMEBUFFER), (GLenum)GL_FRAMEBUFFER_COMPLETE);
    // The framebuffer stays bound and its attachment is not touched by the test. The next status
    // check must therefore look the texture up again rather than repeat its earlier answer.
    gl.kivo_glDeleteTextures(1, &texture);
    EXPECT_EQ(gl.glCheckFramebufferStatus(GL_FRAMEBUFFER), (GLenum)GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glDeleteFramebuffers(1, &fbo);
    // Neither the failed link nor the incomplete framebuffer counts as a GL error.
    EXPECT_EQ(gl.kivo_glGetError(), (GLenum)GL_NO_ERROR);
}

/* Every misuse is the entry's error: the stored text under the entry's
 * name, glGetError, one quit request, nothing half done. */
TEST_F(VulkanGl, MisuseIsOneErrorAndOneQuitRequest)
{
    VULKAN_GL_OR_SKIP();
    // These objects stay bound through the whole table, and the cases act on whatever is bound.
    // The checks after the loop then look at the same objects to see that refused calls left them
    // alone.
    GLuint buffer = 0, vao = 0, texture = 0, renderbuffer = 0;
    gl.glGenVertexArrays(1, &vao);
    gl.glBindVertexArray(vao);
    gl.glGenBuffers(1, &buffer);
    gl.glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const uint8_t eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    gl.glBufferData(GL_ARRAY_BUFFER, 8, eight, GL_STATIC_DRAW);
    gl.kivo_glGenTextures(1, &texture);
    gl.kivo_glBindTexture(GL_TEXTURE_2D, texture);
    gl.glGenRenderbuffers(1, &renderbuffer);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    // Sixteen floats are 64 bytes, enough for a 2 by 2 RGBA float image (2 * 2 * 4 * 4) and for
    // the single vec4 uniform.
    const float data[16] = {};
    // One call and the exact error text it must leave. An empty text means that the call must
    // raise nothing.
    struct Case {
        const char *error;
        std::function<void()> call;
    } cases[] = {
        {"glBufferSubData: Vulkan buffer update bounds",
         [&] { gl.glBufferSubData(GL_ARRAY_BUFFER, 8, 4, eight); }},
        {"glBufferSubData: Vulkan buffer update bounds", [&] { gl.glBufferSubData(GL_ARRAY_BUFFER, -1, 2, eight); }},
        {"glBufferData: Vulkan buffer size", [&] { gl.glBufferData(GL_ARRAY_BUFFER, -8, nullptr, GL_STATIC_DRAW); }},
        {"glVertexAttribPointer: Vulkan vertex attribute index",
         [&] { gl.glVertexAttribPointer(16, 4, GL_FLOAT, GL_FALSE, 0, nullptr); }},
        {"glEnableVertexAttribArray: Vulkan vertex attribute index", [&] { gl.glEnableVertexAttribArray(16); }},
        {"glVertexAttribIPointer: Vulkan vertex attribute index",
         [&] { gl.glVertexAttribIPointer(99, 4, GL_INT, 0, nullptr); }},
        {"glRenderbufferStorage: Unsupported Vulkan renderbuffer format: 32854",
         [&] { gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA4, 4, 4); }},
        {"glRenderbufferStorageMultisample: Vulkan multisample attachments are not available",
         [&] { gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_RGBA8, 4, 4); }},
        {"glTexImage2D: Unsupported Vulkan texture input type",
         [&] { gl.kivo_glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_FLOAT, data); }},
        {"glTexImage2D: HDR/depth textures are GPU-only targets",
         [&] { gl.kivo_glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, data); }},
        {"glTexImage2D: Invalid Vulkan image dimensions",
         [&] { gl.kivo_glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1 << 30, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr); }},
        {"glTexSubImage2D: Vulkan texture update bounds",
         [&] {
             // Gives the texture 2 by 2 storage first, so that the update below is the only thing
             // out of bounds: from 1 with a width of 2 it ends at 3, past the 2 there are.
             gl.kivo_glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
             gl.kivo_glTexSubImage2D(GL_TEXTURE_2D, 0, 1, 1, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, data);
         }},
        /* names never made are no error: empty records, no image */
        {"",
         [&] {
             // Each call here names an object that was never created. The clear finds no image to
             // draw into, the uniform call no uniform, and the link no program, and all of them
             // must pass in silence.
             gl.glBindFramebuffer(GL_FRAMEBUFFER, 777);
             gl.kivo_glClear(GL_COLOR_BUFFER_BIT);
             gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
             gl.glUseProgram(778);
             gl.glUniform4fv(0, 1, data);
             gl.kivo_glBindTexture(GL_TEXTURE_2D, 779);
             gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
             // Binds the real texture again, so the made-up name does not stay bound after this
             // case.
             gl.kivo_glBindTexture(GL_TEXTURE_2D, texture);
             gl.glDeleteProgram(780);
             gl.glLinkProgram(781);
             EXPECT_EQ(gl.glGetUniformLocation(782, "x"), -1);
         }},
    };
    for (const Case &c : cases) {
        // The capture is opened and closed around a single call, so the log line found below
        // belongs to this case and not to an earlier one.
        testing::internal::CaptureStderr();
        std::string error = failure_of(c.call);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(error, c.error);
        if (c.error[0]) {
            // The log carries the error text on a line of its own; the newline in the pattern
            // makes sure that nothing follows it.
            EXPECT_NE(err.find(std::string("Vulkan command failed: ") + c.error + "\n"), std::string::npos) << err;
        }
        EXPECT_EQ(std::string(SDL_GetError()), c.error[0] ? std::string("Vulkan: ") + c.error : SDL_GetError());
    }
    // The buffer holds 8 bytes. Writing 4 at offset 8 would end at 12, offset -1 starts before the
    // storage, and the refused size of -8 must not have dropped the old contents either.
    EXPECT_EQ(r->buffers[buffer].bytes, std::vector<uint8_t>(eight, eight + 8)) << "the failed updates wrote nothing";
    // Slot 15 is the last one. A call with index 16 that was clamped or wrote past its slot could
    // show here, while 4 is the size a slot has when nobody set it.
    EXPECT_EQ(r->vertex_arrays[vao].attribs[15].size, 4) << "index 16 changed nothing";
    EXPECT_EQ(r->renderbuffers[renderbuffer], nullptr) << "the refused format left the entry as it was";
}

/* Storage of 100 bytes read as four floats a vertex with stride 16: six
 * vertices fit, seven do not, and neither do counts whose product with
 * the stride passes 32 bits. */
TEST_F(VulkanGl, DrawBoundsAndWhatADrawRecords)
{
    VULKAN_GL_OR_SKIP(16, 16);
    TestTarget target = test_target(16, 16, false);
    static const char *const vertex =
        "#version 330 core\nlayout(location = 0) in vec4 p;\nvoid main() { gl_Position = vec4(p.xy, 0.0, 1.0); }\n";
    static const char *const fragment = "#version 330 core\nuniform vec4 tint;\nout vec4 c;\nvoid main() { c = tint; }\n";
    GLuint program = video_build_program(vertex, fragment);
    ASSERT_NE(program, 0u);
    GLuint vao = 0, vbo = 0;
    gl.glGenVertexArrays(1, &vao);
    gl.glBindVertexArray(vao);
    gl.glGenBuffers(1, &vbo);
    gl.glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // Null data gives storage without defined contents, which is enough here because only the
    // bounds matter. Vertex n ends at n * 16 + 16, so the sixth ends at byte 96 and a seventh
    // would need 112 of the 100.
    gl.glBufferData(GL_ARRAY_BUFFER, 100, nullptr, GL_STREAM_DRAW);
    gl.glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 16, nullptr);
    gl.glEnableVertexAttribArray(0);
    gl.glUseProgram(program);

    VulkanStats s;
    // The counters run on from earlier work, so every check in this test compares a difference
    // with a value taken beforehand.
    const uint64_t draws = vulkan_get_stats(&s)->draws;
    gl.kivo_glDrawArrays(GL_TRIANGLES, 0, 6);
    // A count of zero or less returns quietly, with neither a draw nor an error. That differs from
    // a negative first vertex, which is refused in the table below.
    gl.kivo_glDrawArrays(GL_TRIANGLES, 0, 0);
    gl.kivo_glDrawArrays(GL_TRIANGLES, 0, -3);
    EXPECT_EQ(vulkan_get_stats(&s)->draws, draws + 1);
    EXPECT_EQ(r->last_error, "");

    // The log line repeats first and count as passed. For 0x10000001 vertices the size is 2^32 +
    // 16 bytes, which 32 bits would cut to 16 and let through. For first 0x7fffffff the end is
    // 2^35 bytes, which 32 bits would cut to 0.
    struct Case {
        GLint first;
        GLsizei count;
        const char *line;
    } cases[] = {
        {0, 7, "Vulkan draw failed: Vulkan vertex attribute bounds (first=0 count=7)\n"},
        {6, 1, "Vulkan draw failed: Vulkan vertex attribute bounds (first=6 count=1)\n"},
        {0, 0x10000001, "Vulkan draw failed: Vulkan vertex attribute bounds (first=0 count=268435457)\n"},
        {0x7fffffff, 1, "Vulkan draw failed: Vulkan vertex attribute bounds (first=2147483647 count=1)\n"},
        {-1, 3, "Vulkan draw failed: Vulkan vertex attribute bounds (first=-1 count=3)\n"},
    };
    for (const Case &c : cases) {
        testing::internal::CaptureStderr();
        std::string error = failure_of([&] { gl.kivo_glDrawArrays(GL_TRIANGLES, c.first, c.count); });
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(error, "glDrawArrays: Vulkan vertex attribute bounds") << c.count;
        EXPECT_NE(err.find(c.line), std::string::npos) << err;
    }
    EXPECT_EQ(vulkan_get_stats(&s)->draws, draws + 1) << "a refused draw records nothing";

    /* two draws of one state: one pipeline, viewport, scissor, blend
     * constants and vertex-buffer bind, two descriptor binds and draws */
    gl.glBufferData(GL_ARRAY_BUFFER, 96, nullptr, GL_STATIC_DRAW);
    // This draw takes the cost of the changed buffer, so the two that are measured find everything
    // already bound.
    gl.kivo_glDrawArrays(GL_TRIANGLES, 0, 3);
    // Copied by value, because the next vulkan_get_stats call fills the same s again.
    VulkanStats before = *vulkan_get_stats(&s);
    gl.kivo_glDrawArrays(GL_TRIANGLES, 0, 3);
    gl.kivo_glDrawArrays(GL_TRIANGLES, 0, 3);
    VulkanStats after = *vulkan_get_stats(&s);
    EXPECT_EQ(after.pipeline_binds - before.pipeline_binds, 0u);
    // Descriptor sets are bound for every draw, unlike the pipeline and the vertex buffer, which
    // are skipped while they stay the same.
    EXPECT_EQ(after.count_bind_descriptors - before.count_bind_descriptors, 2u);
    EXPECT_EQ(after.dynamic_state_commands - before.dynamic_state_commands, 0u);
    EXPECT_EQ(after.vertex_buffer_binds - before.vertex_buffer_binds, 0u);
    EXPECT_EQ(after.resident_draws - before.resident_draws, 2u) << "the static buffer is drawn from its copy";
    EXPECT_EQ(after.count_draw - before.count_draw, 2u);
    /* a new command buffer binds everything once more, then skips again */
    gl.kivo_glFinish();
    before = *vulkan_get_stats(&s);
    gl.kivo_glDrawArrays(GL_TRIANGLES, 0, 3);
    gl.kivo_glDrawArrays(GL_TRIANGLES, 0, 3);
    after = *vulkan_get_stats(&s);
    EXPECT_EQ(after.pipeline_binds - before.pipeline_binds, 1u);
    EXPECT_EQ(after.count_set_viewport - before.count_set_viewport, 1u);
    EXPECT_EQ(after.count_set_scissor - before.count_set_scissor, 1u);
    EXPECT_EQ(after.vertex_buffer_binds - before.vertex_buffer_binds, 1u);
    // The two draws after the finish share one render pass; a pass is not begun anew for each
    // draw.
    EXPECT_EQ(after.render_passes - before.render_passes, 1u);

    /* the blend colour is dynamic; the colour mask is pipeline state */
    const uint64_t built = after.pipelines_built;
    gl.kivo_glBlendColor(0.5f, 0.5f, 0.5f, 0.5f);
    gl.kivo_glDrawArrays(GL_TRIANGLES, 0, 3);
    EXPECT_EQ(vulkan_get_stats(&s)->pipelines_built, built);
    gl.kivo_glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_TRUE);
    gl.kivo_glDrawArrays(GL_TRIANGLES, 0, 3);
    EXPECT_EQ(vulkan_get_stats(&s)->pipelines_built, built + 1);
    // Restores the mask, so that the next new pipeline can only come from the other target.
    gl.kivo_glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    /* the same program into a target with depth: another pipeline */
    TestTarget deep = test_target(16, 16, true);
    gl.kivo_glDrawArrays(GL_TRIANGLES, 0, 3);
    EXPECT_EQ(vulkan_get_stats(&s)->pipelines_built, built + 2);

    /* an attribute of another type refuses before anything is made */
    gl.glVertexAttribPointer(0, 3, GL_UNSIGNED_BYTE, GL_TRUE, 16, nullptr);
    EXPECT_EQ(failure_of([] { gl.kivo_glDrawArrays(GL_TRIANGLES, 0, 3); }),
              "glDrawArrays: Unsupported Vulkan vertex format");
    EXPECT_EQ(vulkan_get_stats(&s)->pipelines_built, built + 2);
    test_target_free(deep);
    test_target_free(target);
    gl.glDeleteProgram(program);
}

/* Interleaved streamed attributes share one copy; a disabled attribute
 * reads (0, 0, 0, 1); gl_VertexID counts from 0 whatever the first
 * vertex; descriptor sets are kept per texture within the frame. */
TEST_F(VulkanGl, StreamsConstantsAndDescriptorSets)
{
    VULKAN_GL_OR_SKIP(8, 8);
    TestTarget target = test_target(8, 8, false);
    TestProgram p = test_program();
    VulkanStats s;
    // Two triangles, six vertices, from -1 to 1 on both axes, so the quad covers the whole target
    // and any pixel can be sampled.
    std::vector<TestVertex> quad = test_rect(-1, -1, 1, 1, kGreen);
    // Taken right before a single draw. Copying the interleaved buffer once for each of the three
    // attributes would add three times the expected bytes.
    const uint64_t uploaded = vulkan_get_stats(&s)->vertex_upload_bytes;
    test_draw(p, quad, false);
    EXPECT_EQ(vulkan_get_stats(&s)->vertex_upload_bytes - uploaded, 6 * sizeof(TestVertex))
        << "three attributes, one copy";
    EXPECT_EQ(pixel(test_read(8, 8), 8, 4, 4), "0,255,0,255");

    gl.glBindVertexArray(p.vao);
    GLuint unit_vao = 0;
    gl.glGenVertexArrays(1, &unit_vao);
    // A fresh vertex array has no attribute enabled. Only the position is set below, while the
    // buffer still holds the green quad of the draw before, so green in the result would mean that
    // the colour was still being read.
    gl.glBindVertexArray(unit_vao);
    gl.glBindBuffer(GL_ARRAY_BUFFER, p.vbo);
    gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(TestVertex), (const void *)0);
    gl.glEnableVertexAttribArray(0);
    gl.kivo_glDrawArrays(GL_TRIANGLES, 0, 6);
    EXPECT_EQ(pixel(test_read(8, 8), 8, 4, 4), "0,0,0,255") << "the colour attribute is off: (0, 0, 0, 1)";
    gl.glDeleteVertexArrays(1, &unit_vao);

    /* positions by gl_VertexID from vertex 0 of what was drawn */
    static const char *const by_id = "#version 330 core\nuniform vec4 corners[3];\n"
                                     "void main() { gl_Position = corners[gl_VertexID]; }\n";
    static const char *const tint = "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(0.0, 0.0, 1.0, 1.0); }\n";
    GLuint ids = video_build_program(by_id, tint);
    ASSERT_NE(ids, 0u);
    gl.glUseProgram(ids);
    // One oversized triangle with corners (-1, -1), (3, -1) and (-1, 3), which covers the whole
    // clip square. The third and fourth number of each corner are z = 0 and w = 1.
    const float corners[12] = {-1, -1, 0, 1, 3, -1, 0, 1, -1, 3, 0, 1};
    // The array is found by its first element and filled in one call: three vec4 make the twelve
    // floats.
    gl.glUniform4fv(gl.glGetUniformLocation(ids, "corners[0]"), 3, corners);
    // The vertex array bound before was deleted above, so one has to be bound again for the draw.
    gl.glBindVertexArray(p.vao);
    // Starts at vertex 3 of the six. If gl_VertexID began at 3 as well, the shader would read
    // corners[3] to corners[5], past its three elements, and the pixel would not reliably be blue.
    gl.kivo_glDrawArrays(GL_TRIANGLES, 3, 3);
    EXPECT_EQ(pixel(test_read(8, 8), 8, 4, 4), "0,0,255,255");
    gl.glDeleteProgram(ids);

    /* descriptor sets: a new texture a new set, the first again the same */
    static const uint8_t white[4] = {255, 255, 255, 255};
    quad = test_rect(-1, -1, 1, 1, white);
    GLuint a = test_texture(2, 2, solid(2, 2, kRed), GL_NEAREST), b = test_texture(2, 2, solid(2, 2, kBlue), GL_NEAREST);
    gl.kivo_glBindTexture(GL_TEXTURE_2D, a);
    test_draw(p, quad, true);
    // Read after the first texture's draw, so that the set made for that texture is already
    // counted.
    const uint64_t sets = vulkan_get_stats(&s)->descriptor_set_allocs;
    gl.kivo_glBindTexture(GL_TEXTURE_2D, b);
    test_draw(p, quad, true);
    EXPECT_EQ(vulkan_get_stats(&s)->descriptor_set_allocs, sets + 1);
    gl.kivo_glBindTexture(GL_TEXTURE_2D, a);
    test_draw(p, quad, true);
    EXPECT_EQ(vulkan_get_stats(&s)->descriptor_set_allocs, sets + 1) << "the first texture's set again";
    EXPECT_EQ(pixel(test_read(8, 8), 8, 1, 1), "255,0,0,255");
    /* two textures of one sampling state share a sampler */
    EXPECT_EQ(r->textures[a]->sampler, r->textures[b]->sampler);
    /* transient targets: every pass begun makes its framebuffer */
    r->switches.transient_targets = true;
    const uint64_t made = vulkan_get_stats(&s)->framebuffers_created;
    for (int pass = 0; pass < 2; pass++) {
        test_draw(p, quad, true);
        // Ends the pass, so the second round has to begin a new one. Without it both draws could
        // share a pass and only one framebuffer would be made.
        gl.kivo_glFinish();
    }
    EXPECT_EQ(vulkan_get_stats(&s)->framebuffers_created, made + 2);
    r->switches.transient_targets = false;
    gl.kivo_glDeleteTextures(1, &a);
    gl.kivo_glDeleteTextures(1, &b);
    test_program_free(p);
    test_target_free(target);
}

/* The quad batch's way of drawing: a static element buffer kept by its
 * vertex array, 16-bit or 32-bit indices, bounds from the largest index. */
TEST_F(VulkanGl, IndexedDraws)
{
    VULKAN_GL_OR_SKIP(8, 8);
    TestTarget target = test_target(8, 8, false);
    TestProgram p = test_program();
    std::vector<TestVertex> corners = test_rect(-1, -1, 1, 1, kBlue);
    // The six vertices of the rectangle name two corners twice. Vertices 0, 1 and 2 are the first
    // triangle, and 5 is the one corner that only the second triangle has.
    const TestVertex four[4] = {corners[0], corners[1], corners[2], corners[5]};
    gl.glBindVertexArray(p.vao);
    gl.glBindBuffer(GL_ARRAY_BUFFER, p.vbo);
    gl.glBufferData(GL_ARRAY_BUFFER, sizeof four, four, GL_STREAM_DRAW);
    GLuint indices = 0;
    gl.glGenBuffers(1, &indices);
    // The element binding belongs to the bound vertex array, so p.vao must already be bound at
    // this point.
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
    EXPECT_EQ(r->gl.buffer, p.vbo) << "the element binding leaves the array binding alone";
    EXPECT_EQ(r->vertex_arrays[p.vao].element_buffer, indices);
    // Two triangles that share the edge from 1 to 2; together they cover the target.
    const uint16_t shorts[6] = {0, 1, 2, 2, 1, 3};
    gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof shorts, shorts, GL_STATIC_DRAW);
    gl.glUseProgram(p.program);
    // Turns texturing off in the test program, so the picture shows the vertex colour alone.
    gl.glUniform1i(p.textured, 0);
    VulkanStats s;
    const uint64_t draws = vulkan_get_stats(&s)->draws;
    // With an element buffer bound, the last argument is a byte offset into it, and null means its
    // start.
    gl.kivo_glDrawRangeElements(GL_TRIANGLES, 0, 3, 6, GL_UNSIGNED_SHORT, nullptr);
    EXPECT_EQ(vulkan_get_stats(&s)->draws, draws + 1);
    EXPECT_EQ(r->device_buffers.count(indices), 1u) << "static indices come from a device copy";
    std::vector<uint8_t> picture = test_read(8, 8);
    // Looks at all 64 pixels, because a lost triangle or a gap along the shared edge would leave
    // some of them unpainted.
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
            ASSERT_EQ(pixel(picture, 8, x, y), "0,0,255,255") << x << "," << y;

    /* indices of a stream buffer are staged; 32-bit indices at an offset */
    const uint32_t ints[7] = {0, 0, 1, 2, 2, 1, 3};
    gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof ints, ints, GL_STREAM_DRAW);
    // Removes the blue of the first draw, which would otherwise make the check below pass by
    // itself.
    gl.kivo_glClear(GL_COLOR_BUFFER_BIT);
    gl.kivo_glDrawRangeElements(GL_TRIANGLES, 0, 3, 6, GL_UNSIGNED_INT, (const void *)4);
    EXPECT_EQ(pixel(test_read(8, 8), 8, 7, 7), "0,0,255,255");

    // Four vertices are stored. Index 4 needs a fifth, although the call promises a range of 0 to
    // 3, so the limit comes from the indices and not from that promise. The next two need 8 bytes
    // of a 6-byte buffer: four shorts from 0, or three shorts from byte 2. The last fails on its
    // type alone.
    struct Case {
        std::vector<uint16_t> list;
        GLsizei count;
        uintptr_t offset;
        GLenum type;
        const char *error;
    } cases[] = {
        {{0, 1, 4}, 3, 0, GL_UNSIGNED_SHORT, "glDrawRangeElements: Vulkan vertex attribute bounds"},
        {{0, 1, 2}, 4, 0, GL_UNSIGNED_SHORT, "glDrawRangeElements: Vulkan index buffer bounds"},
        {{0, 1, 2}, 3, 2, GL_UNSIGNED_SHORT, "glDrawRangeElements: Vulkan index buffer bounds"},
        {{0, 1, 2}, 3, 0, GL_UNSIGNED_BYTE, "glDrawRangeElements: Unsupported Vulkan index type"},
    };
    for (const Case &c : cases) {
        // The static buffer is filled anew for every case, so a device copy or a largest index
        // kept from the case before must not be used again.
        gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(c.list.size() * 2), c.list.data(), GL_STATIC_DRAW);
        testing::internal::CaptureStderr();
        std::string error = failure_of(
            [&] { gl.kivo_glDrawRangeElements(GL_TRIANGLES, 0, 3, c.count, c.type, (const void *)c.offset); });
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(error, c.error);
        EXPECT_NE(err.find("Vulkan draw failed: "), std::string::npos) << err;
    }
    gl.glDeleteBuffers(1, &indices);
    test_program_free(p);
    test_target_free(target);
}

TEST_F(VulkanGl, TexturesRenderbuffersAndSamplers)
{
    VULKAN_GL_OR_SKIP(8, 8);
    GLuint t = 0;
    gl.kivo_glGenTextures(1, &t);
    gl.kivo_glBindTexture(GL_TEXTURE_2D, t);
    // A name that is generated and bound has no image yet; the first glTexImage2D makes it.
    EXPECT_EQ(r->BoundTexture(), nullptr);
    gl.kivo_glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 100, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // This reference is kept on purpose: the use counts further down include it.
    kivo::ImageRef image = r->BoundTexture();
    ASSERT_NE(image, nullptr);
    // The count follows the larger side: 256 halves eight times down to 1, which makes nine
    // levels, numbered 0 to 8.
    EXPECT_EQ(image->levels, 9);
    // The size of level 3: 256 >> 3 = 32 and 100 >> 3 = 12, rounded down.
    std::vector<uint8_t> level3 = solid(32, 12, kGreen);
    gl.kivo_glTexImage2D(GL_TEXTURE_2D, 3, GL_RGBA8, 32, 12, 0, GL_RGBA, GL_UNSIGNED_BYTE, level3.data());
    EXPECT_EQ(r->BoundTexture(), image) << "a later level keeps the image";
    GLint value = 0;
    gl.kivo_glGetTexLevelParameteriv(GL_TEXTURE_2D, 3, GL_TEXTURE_WIDTH, &value);
    EXPECT_EQ(value, 32);
    // Level 9 is past the last one and 100 >> 9 is 0, but a side is never reported below 1.
    gl.kivo_glGetTexLevelParameteriv(GL_TEXTURE_2D, 9, GL_TEXTURE_HEIGHT, &value);
    EXPECT_EQ(value, 1);
    gl.kivo_glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &value);
    EXPECT_EQ(value, GL_RGBA8);

    /* the sampling state, and the sampler's level range from it */
    gl.kivo_glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 0.5f);
    gl.kivo_glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &value);
    EXPECT_EQ(value, 1);
    // GL_LINEAR is 9729. Rounding instead of cutting the fraction would give 9730, which is no
    // filter this test expects.
    gl.kivo_glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, 9729.9f);
    gl.kivo_glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR) << "truncated toward zero";
    gl.kivo_glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &value);
    EXPECT_EQ(value, 1000);
    // The filter was changed above, so the first GetSampler call meets a new combination and adds
    // one sampler. The second finds the image's key unchanged and adds none.
    const size_t samplers = r->samplers.size();
    r->GetSampler(*image);
    EXPECT_EQ(image->sampler_key[0], GL_LINEAR);
    EXPECT_EQ(r->samplers.size(), samplers + 1);
    r->GetSampler(*image);
    EXPECT_EQ(r->samplers.size(), samplers + 1) << "the image's own sampler";

    /* a texture of no size has no image and raises nothing */
    EXPECT_EQ(failure_of([] {
                  // A zero width also drops the image the texture had before. From here on that
                  // image lives only in the local reference and wherever the renderer still holds
                  // it.
                  gl.kivo_glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 0, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
              }),
              "");
    EXPECT_EQ(r->BoundTexture(), nullptr);
    /* float targets have one level and take no pixels */
    gl.kivo_glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, 64, 64, 0, GL_RGBA, GL_FLOAT, nullptr);
    ASSERT_NE(r->BoundTexture(), nullptr);
    // An RGBA8 image of this size would have seven levels, 64 halved six times.
    EXPECT_EQ(r->BoundTexture()->levels, 1);
    EXPECT_EQ(r->BoundTexture()->format, VK_FORMAT_R16G16B16A16_SFLOAT);
    // Plain 32-bit float depth is stored in the Vulkan format that also has stencil.
    gl.kivo_glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, 8, 8, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    EXPECT_EQ(r->BoundTexture()->format, VK_FORMAT_D32_SFLOAT_S8_UINT);
    gl.kivo_glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH32F_STENCIL8, 8, 8, 0, GL_DEPTH_STENCIL,
                         GL_FLOAT_32_UNSIGNED_INT_24_8_REV, nullptr);
    EXPECT_EQ(r->last_error, "");
    // The query returns the GL format that was asked for, and not one worked out backwards from
    // the Vulkan format, which the GL_DEPTH_COMPONENT32F texture above shared.
    gl.kivo_glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &value);
    EXPECT_EQ(value, GL_DEPTH32F_STENCIL8);
    gl.kivo_glDeleteTextures(1, &t);
    // One count is the local reference, the other the renderer's. Work already recorded may still
    // use a replaced image, so the renderer must not drop it before that work has finished.
    EXPECT_EQ(image.use_count(), 2) << "the replaced image waits in the retired list";
    gl.kivo_glFinish();
    EXPECT_EQ(image.use_count(), 1) << "and is let go once its frame slot retired";

    /* a copy into a float texture from the RGBA8 framebuffer converts,
     * at the base level only */
    gl.kivo_glGenTextures(1, &t);
    gl.kivo_glBindTexture(GL_TEXTURE_2D, t);
    // A depth texture cannot take the RGBA8 framebuffer's pixels by a plain copy, so this goes the
    // converting way, which refuses level 1.
    gl.kivo_glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, 8, 8, 0, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, nullptr);
    // The new target is left bound, so it is what the copies below read from.
    TestTarget frame = test_target(8, 8, false);
    EXPECT_EQ(failure_of([] { gl.kivo_glCopyTexSubImage2D(GL_TEXTURE_2D, 1, 0, 0, 0, 0, 4, 4); }),
              "glCopyTexSubImage2D: Converted framebuffer copy requires base mip");
    gl.kivo_glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, 8, 8, 0, GL_RGBA, GL_FLOAT, nullptr);
    EXPECT_EQ(failure_of([] { gl.kivo_glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, 4, 4); }), "");
    /* pixels come back as they went in, and the blit's trace line */
    const std::vector<uint8_t> four = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    gl.kivo_glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, four.data());
    std::vector<uint8_t> back(16);
    gl.kivo_glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back.data());
    EXPECT_EQ(back, four);
    // Set only around the blit and removed right after it, so no other call of the test prints a
    // trace.
    fixture_set_env("KIVO_SPEED_TRACE", "1");
    testing::internal::CaptureStderr();
    // Making the second target leaves it bound for drawing. Only the read binding is then moved
    // back to the first, which gives the two different names expected in the trace.
    TestTarget other = test_target(8, 8, false);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, frame.fbo);
    gl.glBlitFramebuffer(0, 0, 8, 8, 0, 0, 8, 8, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    std::string trace = testing::internal::GetCapturedStderr();
    fixture_set_env("KIVO_SPEED_TRACE", nullptr);
    // rfind with position 0 is a test for the start of the string, so the trace line must also be
    // the first thing printed since the capture began.
    EXPECT_EQ(trace.rfind("vulkan handoff: last_pass=", 0), 0u) << trace;
    EXPECT_NE(trace.find(" read_fb=" + std::to_string(frame.fbo) + " draw_fb=" + std::to_string(other.fbo)),
              std::string::npos)
        << trace;
    test_target_free(other);
    test_target_free(frame);
    gl.kivo_glDeleteTextures(1, &t);

    /* a renderbuffer's storage replaces its image */
    GLuint rb = 0;
    gl.glGenRenderbuffers(1, &rb);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, rb);
    gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA16F, 4, 4);
    EXPECT_EQ(r->renderbuffers[rb]->format, VK_FORMAT_R16G16B16A16_SFLOAT);
    // One sample through the multisample entry is ordinary storage, and the second call replaces
    // the format of the first.
    gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER, 1, GL_DEPTH24_STENCIL8, 4, 4);
    EXPECT_EQ(r->renderbuffers[rb]->format, VK_FORMAT_D24_UNORM_S8_UINT);
    gl.glDeleteRenderbuffers(1, &rb);
    // Asks count rather than the index operator, which would create the missing entry on a map.
    EXPECT_EQ(r->renderbuffers.count(rb), 0u);
}

TEST_F(VulkanGl, ClearsKeepTheStateAndDiscardOnce)
{
    VULKAN_GL_OR_SKIP(8, 8);
    TestTarget target = test_target(8, 8, true);
    TestProgram p = test_program();
    gl.glUseProgram(p.program);
    // Blending, depth test, viewport and program are set to values a clear cannot work with
    // unchanged, so a clear that draws has to replace them and then put each one back.
    gl.kivo_glEnable(GL_BLEND);
    gl.kivo_glEnable(GL_DEPTH_TEST);
    // Covers 3 by 4 pixels from (1, 2). Pixel (7, 7), read below, lies outside, so it turns green
    // only if the clear sets aside this viewport.
    gl.kivo_glViewport(1, 2, 3, 4);
    gl.kivo_glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    gl.kivo_glClearDepth(0.25);
    // A copy, not a reference; a reference would follow the changes it is meant to reveal.
    const kivo::GlState before = r->gl;
    gl.kivo_glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    EXPECT_TRUE(same_state(before, r->gl)) << "the clear drew with its own program";
    EXPECT_EQ(pixel(test_read(8, 8), 8, 7, 7), "0,255,0,255") << "all of it, whatever the viewport";
    float depth[4] = {};
    gl.kivo_glReadPixels(0, 0, 2, 2, GL_DEPTH_COMPONENT, GL_FLOAT, depth);
    // The last of the 2 by 2 values. 0.25 is exact in a 32-bit float depth buffer, so no tolerance
    // is needed.
    EXPECT_EQ(depth[3], 0.25f);

    /* with the depth mask off a depth clear does nothing */
    gl.kivo_glDepthMask(GL_FALSE);
    // Differs from the 0.25 already stored, so a clear that ignored the mask would change the
    // depth read below.
    gl.kivo_glClearDepth(1.0);
    VulkanStats s;
    const uint64_t passes = vulkan_get_stats(&s)->render_passes;
    gl.kivo_glClear(GL_DEPTH_BUFFER_BIT);
    // The masked clear does not even begin a render pass.
    EXPECT_EQ(vulkan_get_stats(&s)->render_passes, passes);
    gl.kivo_glReadPixels(0, 0, 2, 2, GL_DEPTH_COMPONENT, GL_FLOAT, depth);
    EXPECT_EQ(depth[0], 0.25f);
    // The two depth clears that follow need the mask on; with it off they would do nothing, as
    // just shown.
    gl.kivo_glDepthMask(GL_TRUE);

    /* the discard flag serves the next depth clear only */
    vulkan_set_discard_next_clear(1);
    gl.kivo_glClear(GL_DEPTH_BUFFER_BIT);
    EXPECT_FALSE(r->discard_next_clear);
    // A discarding clear uses a render pass of its own kind, kept under the two attachment formats
    // and a final 1.
    EXPECT_EQ(r->render_passes.count(kivo::RenderPassKey{VK_FORMAT_R8G8B8A8_UNORM, VK_FORMAT_D32_SFLOAT_S8_UINT, 1}), 1u);
    const size_t pass_kinds = r->render_passes.size();
    // The flag is used up, so this clear must keep what is there. The pass kind for that exists
    // from the earlier work, hence no new entry.
    gl.kivo_glClear(GL_DEPTH_BUFFER_BIT);
    EXPECT_EQ(r->render_passes.size(), pass_kinds) << "the loading pass again";
    test_program_free(p);
    test_target_free(target);
}

/* Uniform locations, matrix forms through the entries, sampler units,
 * the sampler limit's line, and the dump of a link. */
TEST_F(VulkanGl, ProgramsUniformsAndDumps)
{
    VULKAN_GL_OR_SKIP(8, 8);
    std::string dump = dir.file("dump/deeper");
    // The variable is set around one link only, so the directory and the captured log hold this
    // program and no other.
    fixture_set_env("KIVO_DUMP_SHADERS", dump.c_str());
    // The order of declaration decides the numbers used below: m is uniform 0, lights is 1, and
    // image of the fragment stage is 2.
    static const char *const vertex = "#version 330 core\nlayout(location = 0) in vec3 a_pos;\nuniform mat3 m;\n"
                                      "uniform vec4 lights[4];\nvoid main() { gl_Position = vec4(m * a_pos, 1.0) + "
                                      "lights[1]; }\n";
    static const char *const fragment = "#version 330 core\nuniform sampler2D image;\nout vec4 c;\n"
                                        "void main() { c = texture(image, vec2(0.5)); }\n";
    testing::internal::CaptureStderr();
    GLuint program = video_build_program(vertex, fragment);
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(program, 0u) << err;
    fixture_set_env("KIVO_DUMP_SHADERS", nullptr);
    // Refers to the renderer's own record, so the uniform calls below are seen through p without
    // fetching it again. It must not be used once the program is deleted.
    const kivo::Program &p = r->programs[program];
    char line[128];
    snprintf(line, sizeof line, "shader dump: program=%d vert_words=%zu frag_words=%zu\n", p.link_id,
             p.vertex_spirv.size(), p.fragment_spirv.size());
    EXPECT_NE(err.find(line), std::string::npos) << err;
    // Files are named after link_id, not after the GL program name.
    const std::string base = dump + "/program-" + std::to_string(p.link_id);
    std::vector<uint8_t> glsl = fixture_read_file(base + ".glsl"), vs = fixture_read_file(base + "-vs.spv"),
                         fs = fixture_read_file(base + "-fs.spv");
    EXPECT_EQ(std::string(glsl.begin(), glsl.end()),
              "// vertex\n" + p.translated_vertex + "\n// fragment\n" + p.translated_fragment);
    // SPIR-V is kept as 32-bit words, hence four bytes for each.
    EXPECT_EQ(vs.size(), p.vertex_spirv.size() * 4);
    // An assertion, because the next check reads four bytes from the start of the file.
    ASSERT_GE(fs.size(), 4u);
    EXPECT_EQ(plat_read_u32le(fs.data()), 0x07230203u) << "SPIR-V's magic";
    if (fixture_have_tool("spirv-val")) {
        EXPECT_EQ(fixture_run("spirv-val --target-env vulkan1.0 " + fixture_shell_word(fixture_host_path(base + "-vs.spv"))), 0);
        EXPECT_EQ(fixture_run("spirv-val --target-env vulkan1.0 " + fixture_shell_word(fixture_host_path(base + "-fs.spv"))), 0);
    }

    // An array has one location, reached by its bare name or by element 0. Other elements have
    // none of their own and give -1, and so does a subscript without a name before it.
    EXPECT_EQ(gl.glGetUniformLocation(program, "lights[0]"), 1);
    EXPECT_EQ(gl.glGetUniformLocation(program, "lights"), 1);
    EXPECT_EQ(gl.glGetUniformLocation(program, "lights[1]"), -1);
    EXPECT_EQ(gl.glGetUniformLocation(program, "[0]"), -1);
    gl.glUseProgram(program);
    /* row-major identity with a translation, transposed into columns */
    const float rows[9] = {1, 0, 4, 0, 1, 5, 0, 0, 1};
    gl.glUniformMatrix3fv(gl.glGetUniformLocation(program, "m"), 1, GL_TRUE, rows);
    // Twelve floats for a mat3, because each column takes the room of a vec4 in the uniform block,
    // with a fourth float of padding that must stay 0.
    float columns[12];
    memcpy(columns, p.uniform_shadow.data() + p.uniforms[0].offset, sizeof columns);
    EXPECT_EQ(std::vector<float>(columns, columns + 12),
              (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 4, 5, 1, 0}));
    // A sampler's unit is kept with its uniform record and is not shader data, so setting it must
    // leave every byte of this copy unchanged.
    const std::vector<uint8_t> shadow = p.uniform_shadow;
    gl.glUniform1i(gl.glGetUniformLocation(program, "image"), 3);
    EXPECT_EQ(p.uniforms[2].texture_unit, 3u);
    EXPECT_EQ(p.uniform_shadow, shadow);

    /* the ninth sampler ends the link with its line */
    std::string nine = "#version 330 core\nuniform sampler2D s0, s1, s2, s3, s4, s5, s6, s7, s8;\nout vec4 c;\n"
                       "void main() { c = texture(s8, vec2(0.5)); }\n";
    testing::internal::CaptureStderr();
    EXPECT_EQ(video_build_program(vertex, nine.c_str()), 0u);
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Vulkan shader: Vulkan sampler limit exceeded\n"), std::string::npos) << err;
    gl.glDeleteProgram(program);
    EXPECT_EQ(r->programs.count(program), 0u);
}

namespace {

/* A program built by the video layer's own code with the Vulkan table. */
struct Built {
    const char *what;
    GLuint program;
};

} // namespace

/* Every shader of the video layer and the 3D renderer goes through the
 * translator and glslang; spirv-val accepts every stage they made. */
TEST_F(VulkanGl, EveryShaderOfTheVideoLayerAndTheRenderer)
{
    VULKAN_GL_OR_SKIP(64, 64);
    /* as the video layer's Vulkan start-up leaves them */
    video_reversed_depth = 1;
    video_state.gl_major = 4;
    std::string dump = dir.file("shaders");
    // Stays set until all programs are linked, since the count of stages at the end is taken from
    // the files this leaves behind.
    fixture_set_env("KIVO_DUMP_SHADERS", dump.c_str());
    testing::internal::CaptureStderr();
    // Failures are gathered by name and compared once, so a single run lists all broken shaders
    // instead of stopping at the first.
    std::vector<std::string> failed;
    ASSERT_EQ(video_batch_create(), 1);
    video_set_target_size(64, 64);
    uint8_t palette[256 * 3] = {}, matrix[9] = {128, 0, 0, 0, 128, 0, 0, 0, 128};
    VideoTexture *grab = video_create_texture(4, 4, solid(4, 4, kRed).data());
    video_draw_clut_image(grab, 0, 0, 64, 64, palette, matrix);
    TestTarget scene = test_target(16, 16, true);
    GLuint image = test_texture(16, 16, solid(16, 16, kGreen), GL_LINEAR);
    if (!video_post_edge(image, 16, 16))
        failed.push_back("edge");
    GLuint speed_fbo = 0;
    // The speed pass gets its settings and a full level before it is called, so that it has
    // something to do.
    video_set_speed_post(1, 50, 1);
    video_set_speed_level(1.0f);
    if (!video_post_speed(image, 16, 16, &speed_fbo))
        failed.push_back("speed");
    // Getting the input texture back means that the pass did not run, which counts as a failure
    // here.
    if (video_post_hdr(image, 16, 16, scene.fbo) == image)
        failed.push_back("hdr");
    if (!video_upscale_build())
        failed.push_back("upscale");
    /* the renderer's: each fragment stage with the vertex stage it is drawn
     * with (full-screen passes by default) */
    const struct {
        // Only the stages that need a particular partner are listed; the loop over the table below
        // pairs up all the rest.
        const char *vertex, *fragment;
    } pairs[] = {{"main.vert", "main.frag"}, {"quad.vert", "quad.frag"},   {"spin.vert", "spin.frag"},
                 {"mask.vert", "black.frag"}, {"cast.vert", "black.frag"}};
    // Looks a stage up by its exact name and gives null for one that is not in the table, so the
    // names used in this test must follow render_shader_sources.
    auto source = [](const std::string &name) -> const char * {
        for (const RenderShaderSource &s : render_shader_sources)
            if (name == s.name)
                return s.text;
        return nullptr;
    };
    std::set<std::string> linked;
    // Both names are marked as linked even when the build fails, so that a broken stage from the
    // pairs is not built and reported again by the loop below.
    auto link = [&](const std::string &v, const std::string &f) {
        if (!video_build_program(source(v), source(f)))
            failed.push_back(v + "+" + f);
        linked.insert(v);
        linked.insert(f);
    };
    for (const auto &pair : pairs)
        link(pair.vertex, pair.fragment);
    // A fragment stage not linked yet is drawn with the full-screen vertex stage, a vertex stage
    // with black.frag. The set grows as the loop runs, so once the full-screen vertex stage has
    // served a fragment stage it gets no turn of its own.
    for (const RenderShaderSource &s : render_shader_sources)
        if (!linked.count(s.name))
            link(s.fragment ? "fullscreen.vert" : s.name, s.fragment ? s.name : "black.frag");
    std::string err = testing::internal::GetCapturedStderr();
    fixture_set_env("KIVO_DUMP_SHADERS", nullptr);
    std::vector<std::string> expected_failures = {};
    EXPECT_EQ(failed, expected_failures) << err;

    size_t stages = 0;
    HostDir *d = plat_dir_open(dump.c_str(), nullptr);
    ASSERT_NE(d, nullptr);
    const char *name = nullptr;
    std::vector<std::string> files;
    // The names are copied into strings and the directory is closed before any validator is
    // started.
    while (plat_dir_next(d, &name) == 1)
        files.push_back(name);
    plat_dir_close(d);
    for (const std::string &f : files) {
        // The length is tested first, because f.size() - 4 would wrap to a huge position for a
        // shorter name. The .glsl dumps are passed over here.
        if (f.size() < 4 || f.compare(f.size() - 4, 4, ".spv") != 0)
            continue;
        // Counted before the tool is looked for, so the total below is checked even where
        // spirv-val is not installed.
        stages++;
        if (fixture_have_tool("spirv-val")) {
            EXPECT_EQ(fixture_run("spirv-val --target-env vulkan1.0 " +
                                  fixture_shell_word(fixture_host_path(dump + "/" + f))),
                      0)
                << f;
        }
    }
    // Each linked program leaves one -vs.spv and one -fs.spv file, so 28 stages stand for at least
    // 14 programs.
    EXPECT_GE(stages, 2 * 14u) << "every program made two stages";
    video_free_texture(grab);
    gl.kivo_glDeleteTextures(1, &image);
    test_target_free(scene);
    video_post_release();
    video_upscale_release();
    video_batch_release();
}
