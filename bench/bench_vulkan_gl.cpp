/*
 * bench_vulkan_gl.cpp: the same GL code drawn through the Vulkan back end
 * (lavapipe) and through Mesa's OpenGL (llvmpipe) at 1280 x 720, as CPU
 * time of the submitting thread per frame (the draws and the frame's
 * submission and wait):
 *   - a menu page: the video layer's quad batch, 300 quads over 20
 *     textures;
 *   - a 3D scene: 2,000 draws of a static mesh over 40 textures and 8
 *     programs, each with its own uniform values;
 * with cpu_per_draw beside each. And the time to the first frame of the
 * scene from a fresh start of the back end (programs linked, textures
 * made, the frame drawn and waited for), with the pipeline-cache folder
 * empty and then as the first start left it.
 * Run under Xvfb.
 */
#include "bench/bench_ratio.h"
#include "bench/bench_thread_cpu.h"
#include "platform/platform_testing.h"
#include "tools/fixture/fixture.h"
#include "vulkan/vulkan_backend.h"

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

// The counts must divide evenly, because draw_page and draw_scene find a texture or program by
// integer division. 300 / 20 gives runs of 15, so quad 299 takes texture 19; 2000 / 8 gives runs
// of 250, so draw 1999 takes program 7. With 310 quads the run would still be 15, and quad 309
// would ask for texture 20, past the end.
enum { W = 1280, H = 720, QUADS = 300, PAGE_TEXTURES = 20, DRAWS = 2000, SCENE_TEXTURES = 40, PROGRAMS = 8 };
// WARM_FRAMES must stay below BLOCK_FRAMES: frames 2 to 5 compete for the best time, and with none
// left best_frame would return its starting 1e30.
enum { BLOCK_FRAMES = 6, WARM_FRAMES = 2 };

// Fills a table by name, one lookup for each entry of KIVO_GL_ENTRIES. The back end behind
// `lookup` must already be up; what it returns is stored unchecked.
GlTable table_of(void *(*lookup)(const char *))
{
    GlTable t = {};
// Entries with the kivo_ prefix are looked up without it: kivo_glClear asks for "glClear". The
// pointer is copied as bytes to its offset in the table, which avoids a cast from void * to each
// function type.
#define BENCH_FILL(ret, name, params)                                                                          \
    {                                                                                                          \
        const char *n = #name;                                                                                 \
        void *proc = lookup(strncmp(n, "kivo_", 5) == 0 ? n + 5 : n);                                          \
        memcpy((char *)&t + offsetof(GlTable, name), &proc, sizeof proc);                                      \
    }
    KIVO_GL_ENTRIES(BENCH_FILL)
#undef BENCH_FILL
    return t;
}

// Gives SDL's lookup the plain signature table_of takes. The GL context has to be current, as
// set_up makes it before the call.
void *gl_lookup(const char *name)
{
    return SDL_GL_GetProcAddress(name);
}

/* What one side made: its target, the page's textures, the scene. */
struct Side {
    // Frames go to this offscreen target, not to a window, so the hidden windows have no part in
    // what is timed.
    GLuint fbo = 0, colour = 0, depth = 0;
    std::vector<VideoTexture *> page;
    // The four arrays run in parallel: index k picks a program and the uniform locations asked of
    // that same program.
    GLuint programs[PROGRAMS] = {};
    GLint mvp[PROGRAMS] = {}, tint[PROGRAMS] = {}, image[PROGRAMS] = {};
    GLuint textures[SCENE_TEXTURES] = {};
    GLuint vao = 0, vbo = 0;
    // Copying this into the global `gl` is what switches sides, so it comes before any GL or video
    // layer call meant for this side.
    GlTable table = {};
};

// These live for the whole run. make compares against the address of vulkan_side, so the sides are
// passed by reference, never as copies.
Side vulkan_side, opengl_side;
SDL_Window *vulkan_window, *gl_window;
SDL_GLContext context;
int ready; /* 0 not tried, 1 ready, -1 no device */

// Makes size x size RGBA texels with byte i set to i * 7 + seed * 31, cut to 8 bits. Seed 1 starts
// 31, 38, 45 and seed 2 starts 62, so the textures of a set differ.
std::vector<uint8_t> pattern(int size, int seed)
{
    std::vector<uint8_t> p((size_t)size * size * 4);
    for (size_t i = 0; i < p.size(); i++)
        p[i] = (uint8_t)(i * 7 + seed * 31);
    return p;
}

// The sources differ only in the light's factor, from 1/8 for k = 0 to 8/8 for k = 7, which keeps
// the eight programs distinct in their text.
std::string scene_fragment(int k)
{
    // snprintf cuts the text at 511 characters, so a longer shader needs a larger buffer or it
    // loses its closing lines.
    char text[512];
    snprintf(text, sizeof text,
             "#version 330 core\nuniform sampler2D image;\nuniform vec4 tint;\nin vec2 uv;\nin vec3 normal;\n"
             "out vec4 frag;\nvoid main() {\n  float light = 0.4 + 0.6 * max(dot(normalize(normal), "
             "vec3(0.3, 0.8, 0.5)), 0.0);\n  frag = texture(image, uv) * tint * vec4(vec3(light * %d.0 / 8.0), 1.0);\n}\n",
             k + 1);
    return text;
}

// Locations 0, 1 and 2 are the attribute indices make sets up. The normal passes through
// unrotated, so the light is fixed to the cube and not to the view.
const char *const scene_vertex = "#version 330 core\nlayout(location = 0) in vec3 a_pos;\n"
                                 "layout(location = 1) in vec2 a_uv;\nlayout(location = 2) in vec3 a_normal;\n"
                                 "uniform mat4 mvp;\nout vec2 uv;\nout vec3 normal;\n"
                                 "void main() { uv = a_uv; normal = a_normal; gl_Position = mvp * vec4(a_pos, 1.0); }\n";

/* A cube of 36 vertices: position, texture coordinate, normal. */
std::vector<float> cube()
{
    static const float n[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<float> v;
    for (int f = 0; f < 6; f++) {
        // The face's two in-plane axes are its normal with the components rotated by one and by
        // two places: (1, 0, 0) gives a = (0, 0, 1) and b = (0, 1, 0).
        float a[3] = {n[f][1], n[f][2], n[f][0]}, b[3] = {n[f][2], n[f][0], n[f][1]};
        const float corners[6][2] = {{-1, -1}, {1, -1}, {-1, 1}, {-1, 1}, {1, -1}, {1, 1}};
        for (const auto &c : corners) {
            // Normal plus or minus both axes, halved, gives a unit cube about the origin. The
            // first corner of face 0 is (0.5, -0.5, -0.5).
            for (int k = 0; k < 3; k++)
                v.push_back(0.5f * (n[f][k] + c[0] * a[k] + c[1] * b[k]));
            // Maps a corner's -1 to 1 onto the texture's 0 to 1.
            v.push_back(0.5f + 0.5f * c[0]);
            v.push_back(0.5f + 0.5f * c[1]);
            for (int k = 0; k < 3; k++)
                v.push_back(n[f][k]);
        }
    }
    return v;
}

// Builds everything one side draws with, through that side's table. The side must be new or just
// released, since page textures are appended and the other names overwritten.
void make(Side &s)
{
    gl = s.table;
    gl.glGenFramebuffers(1, &s.fbo);
    gl.glGenRenderbuffers(1, &s.colour);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, s.colour);
    gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, W, H);
    gl.glGenRenderbuffers(1, &s.depth);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, s.depth);
    // Float depth suits the reversed range used here: begin_frame clears to 0 and draw_scene keeps
    // the greater value.
    gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT32F, W, H);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s.colour);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s.depth);
    for (int i = 0; i < PAGE_TEXTURES; i++)
        s.page.push_back(video_create_texture(64, 64, pattern(64, i).data()));
    for (int k = 0; k < PROGRAMS; k++) {
        s.programs[k] = video_build_program(scene_vertex, scene_fragment(k).c_str());
        s.mvp[k] = gl.glGetUniformLocation(s.programs[k], "mvp");
        s.tint[k] = gl.glGetUniformLocation(s.programs[k], "tint");
        s.image[k] = gl.glGetUniformLocation(s.programs[k], "image");
    }
    for (int t = 0; t < SCENE_TEXTURES; t++) {
        gl.kivo_glGenTextures(1, &s.textures[t]);
        gl.kivo_glBindTexture(GL_TEXTURE_2D, s.textures[t]);
        gl.kivo_glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl.kivo_glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 128, 128, 0, GL_RGBA, GL_UNSIGNED_BYTE, pattern(128, t).data());
        // Builds the lower levels from level 0, so it follows the upload. Without them the mipmap
        // filter set next would leave the texture incomplete.
        gl.glGenerateMipmap(GL_TEXTURE_2D);
        gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    std::vector<float> v = cube();
    gl.glGenVertexArrays(1, &s.vao);
    gl.glBindVertexArray(s.vao);
    gl.glGenBuffers(1, &s.vbo);
    gl.glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
    gl.glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
    for (GLuint i = 0; i < 3; i++) {
        // Counted in floats within a vertex of 8: position at 0, texture coordinate at 3, normal
        // at 5. With the 32-byte stride the normal starts at byte 20.
        static const int sizes[3] = {3, 2, 3}, offsets[3] = {0, 3, 5};
        gl.glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                                 (const void *)(uintptr_t)(offsets[i] * sizeof(float)));
        gl.glEnableVertexAttribArray(i);
    }
    // Only the Vulkan side takes this step, after its vertex buffer is filled and its attributes
    // are set.
    if (&s == &vulkan_side)
        vulkan_prepare_geometry();
}

// Undoes make through the same side's table, so the back end that made the objects must still be
// running.
void release(Side &s)
{
    gl = s.table;
    for (VideoTexture *t : s.page)
        video_free_texture(t);
    // make appends and draw_page indexes from 0, so pointers left here would be used after their
    // textures were freed.
    s.page.clear();
    for (GLuint p : s.programs)
        gl.glDeleteProgram(p);
    gl.kivo_glDeleteTextures(SCENE_TEXTURES, s.textures);
    gl.glDeleteBuffers(1, &s.vbo);
    gl.glDeleteVertexArrays(1, &s.vao);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glDeleteFramebuffers(1, &s.fbo);
    gl.glDeleteRenderbuffers(1, &s.colour);
    gl.glDeleteRenderbuffers(1, &s.depth);
}

// Expects `gl` to hold this side's table already; it does not select it.
void begin_frame(Side &s)
{
    gl.glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
    gl.kivo_glViewport(0, 0, W, H);
    // Scissor and depth mask both limit glClear, so a setting left by earlier drawing would keep
    // part of the old frame.
    gl.kivo_glDisable(GL_SCISSOR_TEST);
    gl.kivo_glClearColor(0.1f, 0.1f, 0.15f, 1.0f);
    gl.kivo_glClearDepth(0.0);
    gl.kivo_glDepthMask(GL_TRUE);
    gl.kivo_glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

/* 300 quads in runs of 15 per texture, as a page's widgets come. */
uint32_t draw_page(Side &s)
{
    video_set_target_size(W, H);
    for (int q = 0; q < QUADS; q++) {
        // A grid of 20 columns by 15 rows at a 32-pixel step. The last quad starts at (608, 448)
        // and ends at (638, 478).
        const float x = (float)(q % 20) * 32.0f, y = (float)(q / 20) * 32.0f;
        // Green wraps past 255: quad 100 gets 300 - 256 = 44.
        const uint8_t colour[4] = {255, (uint8_t)(q * 3), 200, 230};
        video_draw_quad(s.page[q / (QUADS / PAGE_TEXTURES)], x, y, 30.0f, 30.0f, 0, 0, 1, 1, colour);
    }
    // Sends the quads still held in the batch, so that their cost falls inside the timed part of
    // this frame.
    video_flush_quads();
    // Counts one draw for each texture run, 20 and not 300, so the page's cpu_per_draw is the cost
    // of 15 quads.
    return PAGE_TEXTURES;
}

/* 2,000 draws: per program a run, the textures changing every few draws,
 * each draw its own matrix and tint. */
uint32_t draw_scene(Side &s)
{
    gl.kivo_glEnable(GL_DEPTH_TEST);
    gl.kivo_glDepthFunc(GL_GEQUAL);
    gl.kivo_glEnable(GL_CULL_FACE);
    gl.kivo_glDisable(GL_BLEND);
    gl.glBindVertexArray(s.vao);
    gl.kivo_glActiveTexture(GL_TEXTURE0);
    for (int i = 0; i < DRAWS; i++) {
        const int k = i / (DRAWS / PROGRAMS);
        // Uniforms belong to the program in use, so the switch comes first in each run of 250
        // draws.
        if (i % (DRAWS / PROGRAMS) == 0) {
            gl.glUseProgram(s.programs[k]);
            gl.glUniform1i(s.image[k], 0);
        }
        // A new texture every fifth draw makes 400 binds a frame. Draw 205 is bind 41 and takes
        // texture 1.
        if (i % 5 == 0)
            gl.kivo_glBindTexture(GL_TEXTURE_2D, s.textures[(i / 5) % SCENE_TEXTURES]);
        const float a = (float)i * 0.37f, scale = 0.04f;
        // A 50 x 40 grid in clip space: x runs from -0.98 to 0.98 and y from -0.98 to 0.97.
        const float x = (float)(i % 50) / 25.0f - 0.98f, y = (float)(i / 50) / 20.0f - 0.98f;
        const float c = cosf(a) * scale, sn = sinf(a) * scale;
        // Column by column, with the translation last. The small scale keeps depth close to 0.5,
        // well within 0 to 1.
        const float mvp[16] = {c, 0, -sn, 0, 0, scale * 0.9f, 0, 0, sn * 0.5f, 0, c * 0.5f, 0, x, y, 0.5f, 1};
        gl.glUniformMatrix4fv(s.mvp[k], 1, GL_FALSE, mvp);
        // Blue climbs from 0.8 to 0.9999, so no two draws of a frame send the same tint.
        gl.glUniform4f(s.tint[k], 1.0f, 0.9f, 0.8f + 0.0001f * (float)i, 1.0f);
        gl.kivo_glDrawArrays(GL_TRIANGLES, 0, 36);
    }
    // begin_frame and draw_page do not reset these themselves, so they are not left on for
    // whatever draws next.
    gl.kivo_glDisable(GL_DEPTH_TEST);
    gl.kivo_glDisable(GL_CULL_FACE);
    return DRAWS;
}

// Brings up both back ends once and returns 1 when both can draw. Later calls return the
// remembered answer.
int set_up()
{
    if (ready)
        return ready > 0;
    // Marked as failed before the first step, so that each early return below is remembered and
    // later benchmarks skip at once.
    ready = -1;
    // Set before vulkan_init, so the frame benchmarks start without a cache; first_frame_seconds
    // turns both settings round.
    fixture_set_env("KIVO_VK_CACHE_DIR", nullptr);
    fixture_set_env("KIVO_VK_NO_PIPELINE_CACHE", "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 0;
    vulkan_window = SDL_CreateWindow("bench vulkan", 0, 0, W, H, SDL_WINDOW_VULKAN | SDL_WINDOW_HIDDEN);
    if (!vulkan_window || !vulkan_init(vulkan_window, 0)) {
        fprintf(stderr, "bench: no Vulkan device: %s\n", SDL_GetError());
        return 0;
    }
    // SDL reads these attributes when the window and context are created, so they come before
    // both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    gl_window = SDL_CreateWindow("bench opengl", 0, 0, W, H, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    context = gl_window ? SDL_GL_CreateContext(gl_window) : nullptr;
    if (!context) {
        fprintf(stderr, "bench: no GL context: %s\n", SDL_GetError());
        return 0;
    }
    SDL_GL_MakeCurrent(gl_window, context);
    typedef void(APIENTRY * ClipControl)(GLenum, GLenum);
    // glClipControl is newer than the 3.3 context asked for, so it is looked up and may be absent.
    // With it, depth runs 0 to 1 as in Vulkan; otherwise a depth of 0.5 is stored as 0.75.
    if (ClipControl clip = (ClipControl)SDL_GL_GetProcAddress("glClipControl"))
        clip(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    vulkan_side.table = table_of(vulkan_get_gl_proc);
    opengl_side.table = table_of(gl_lookup);
    make(vulkan_side);
    make(opengl_side);
    // Set only once both sides are made; main reads it to decide whether there is anything to
    // release.
    ready = 1;
    return 1;
}

/* The best frame of each block of frames, as CPU nanoseconds. */
template <typename Draw> double best_frame(Side &s, Draw draw, uint32_t *draws)
{
    gl = s.table;
    double best = 1e30;
    for (int f = 0; f < BLOCK_FRAMES; f++) {
        begin_frame(s);
        // The clear is finished before the clock starts, so only the draws and their own
        // submission and wait are timed.
        gl.kivo_glFinish();
        const uint64_t t0 = thread_cpu_ns();
        *draws = draw(s);
        gl.kivo_glFinish();
        const double ns = (double)(thread_cpu_ns() - t0);
        // The first two frames are dropped, as they can carry one-off work; the least of the other
        // four is the one least disturbed.
        if (f >= WARM_FRAMES && ns < best)
            best = ns;
    }
    return best;
}

// Each iteration is a block of six frames reported as its best one, so five iterations draw 30
// frames.
template <typename Draw> void frames(benchmark::State &state, Side &s, Draw draw)
{
    if (!set_up()) {
        state.SkipWithError("no Vulkan device or GL context");
        return;
    }
    uint32_t draws = 1;
    double total = 0;
    int64_t n = 0;
    /* the quad batch's program and buffers are the video layer's one set:
     * made for the side that draws */
    gl = s.table;
    video_batch_create();
    for (auto _ : state) {
        const double ns = best_frame(s, draw, &draws);
        total += ns;
        n++;
        state.SetIterationTime(ns * 1e-9);
    }
    // The batch has to be released through the table it was created with.
    gl = s.table;
    video_batch_release();
    // The mean of the block times, in seconds, over one frame's draws: 2 ms over 2,000 draws shows
    // as 1 microsecond.
    state.counters["cpu_per_draw"] = benchmark::Counter(n ? total / (double)n * 1e-9 / draws : 0.0);
}

void BM_VulkanMenuPage(benchmark::State &state)
{
    frames(state, vulkan_side, draw_page);
}
void BM_OpenGLMenuPage(benchmark::State &state)
{
    frames(state, opengl_side, draw_page);
}
void BM_VulkanScene(benchmark::State &state)
{
    frames(state, vulkan_side, draw_scene);
}
void BM_OpenGLScene(benchmark::State &state)
{
    frames(state, opengl_side, draw_scene);
}
// The iteration count and manual time become part of the benchmark's name, which main spells out
// in its pairs; change both together.
BENCHMARK(BM_VulkanMenuPage)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenGLMenuPage)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VulkanScene)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenGLScene)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

/* A fresh back end on the same window up to the scene's first frame,
 * waited for; wall time, as a player waits it. */
double first_frame_seconds(const std::string &cache)
{
    // The old objects go while their back end still runs; both steps come before the clock starts.
    release(vulkan_side);
    vulkan_shutdown();
    fixture_set_env("KIVO_VK_NO_PIPELINE_CACHE", nullptr);
    fixture_set_env("KIVO_VK_CACHE_DIR", cache.c_str());
    const uint64_t start = plat_now_ns();
    if (!vulkan_init(vulkan_window, 0))
        return 0;
    // Also puts the new table in `gl`, which the drawing below relies on.
    make(vulkan_side);
    begin_frame(vulkan_side);
    draw_scene(vulkan_side);
    gl.kivo_glFinish();
    const double seconds = (double)(plat_now_ns() - start) * 1e-9;
    return seconds;
}

// Points at main's local folder, which outlives the benchmark run.
FixtureTempDir *cache_folder;

void BM_VulkanFirstFrameFirstStart(benchmark::State &state)
{
    if (!set_up()) {
        state.SkipWithError("no Vulkan device or GL context");
        return;
    }
    int run = 0;
    for (auto _ : state) {
        /* a folder no run has used */
        std::string folder = cache_folder->file("first-" + std::to_string(run++));
        state.SetIterationTime(first_frame_seconds(folder));
    }
}

void BM_VulkanFirstFrameSecondStart(benchmark::State &state)
{
    if (!set_up()) {
        state.SkipWithError("no Vulkan device or GL context");
        return;
    }
    const std::string folder = cache_folder->file("second");
    // Untimed, to fill the folder. Its back end is shut down by the next call before that call's
    // clock starts, so whatever it stores by then is there for the first timed start.
    first_frame_seconds(folder);
    for (auto _ : state)
        state.SetIterationTime(first_frame_seconds(folder));
}
BENCHMARK(BM_VulkanFirstFrameFirstStart)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VulkanFirstFrameSecondStart)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    FixtureTempDir folder;
    cache_folder = &folder;
    // Each pair holds full registered names, including the iteration and timing suffixes.
    int result = bench_main_with_ratios(
        argc, argv,
        {{"BM_VulkanMenuPage/iterations:5/manual_time", "BM_OpenGLMenuPage/iterations:5/manual_time"},
         {"BM_VulkanScene/iterations:5/manual_time", "BM_OpenGLScene/iterations:5/manual_time"},
         {"BM_VulkanFirstFrameSecondStart/iterations:3/manual_time", "BM_VulkanFirstFrameFirstStart/iterations:3/manual_time"}});
    // Nothing was made if set_up failed or if no benchmark that calls it was selected.
    if (ready > 0) {
        VulkanStats stats;
        vulkan_get_stats(&stats);
        // Each back end keeps its own error state, so each is asked through its own table.
        gl = vulkan_side.table;
        const GLenum vulkan_error = gl.kivo_glGetError();
        gl = opengl_side.table;
        const GLenum opengl_error = gl.kivo_glGetError();
        printf("draws recorded by the Vulkan back end since its last start: %llu; errors: Vulkan 0x%x, OpenGL 0x%x\n",
               (unsigned long long)stats.draws, vulkan_error, opengl_error);
        // Objects go before their back ends, and the back end and context before the windows they
        // were made on.
        release(vulkan_side);
        release(opengl_side);
        vulkan_shutdown();
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(gl_window);
        SDL_DestroyWindow(vulkan_window);
    }
    return result;
}
