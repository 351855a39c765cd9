/*
 * bench_quad_batch.cpp: CPU time to submit 10,000 textured quads through
 * the 2D batch (one texture, and alternating between two), beside SDL2's
 * own renderer drawing the same quads with SDL_RenderGeometry on the same
 * GL driver. The fastest frame of each side is compared (ratio below 1:
 * the batch is cheaper; goal at most 0.8). Also prints the GL draw calls
 * the batch issued per frame (one per flush) and the heap allocations and
 * page faults of a steady frame.
 *
 * SDL's renderer runs in a child process and the two take turns in short
 * blocks of whole frames, so that both meet the same load on a shared
 * machine while each process holds one GL context, as a program does. Two
 * contexts in one process would distort the figures: the driver bins a
 * frame's triangles into some megabytes of heap blocks that each context
 * keeps until its next frame, and with two of them the heap top moves
 * between the contexts.
 *
 * Even with one context, whether the C library hands those driver blocks
 * back to the kernel at the end of a frame (to fault them in again during
 * the next) depends on where they happen to lie in the heap; here it
 * strikes SDL's process and not ours. So every case runs twice: as the
 * processes come, and with the C library's heap trimming held off in both
 * processes, which leaves the cost of the two submission paths alone.
 * Needs a display (run under xvfb-run with Mesa's llvmpipe).
 */
#include "platform/platform_testing.h"
#include "tools/fixture/fixture.h"

#include "bench/bench_child.h"
#include "bench/bench_heap.h"
#include "bench/bench_video.h"

#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>
#include <vector>

namespace {

/* The first frames of a block do not count: the driver sizes its buffers
 * again after the other process had the processor. */
enum { QUADS = 10000, BLOCK_FRAMES = 16, WARM_FRAMES = 2 };
enum { HOLD_TRIMMING = 2 }; /* request to the SDL process besides the two cases */

SDL_Window *sdl_window;
SDL_Renderer *sdl_renderer;
SDL_Texture *sdl_textures[2];
VideoTexture *our_textures[2];

/* One side's figures for one case. */
struct Side {
    double best_ns = 1e30;     /* submission time of the fastest frame */
    BenchHeapCounts heap = {}; /* summed over the steady frames */
    uint64_t steady = 0;
};
Side sides[2][2][2]; /* [trimming: as it comes, held off][ours, SDL][one texture, alternating] */
uint64_t draws_per_frame[2];
int to_sdl = -1, from_sdl = -1; /* pipes to and from the SDL process */

float quad_x(int i) { return (float)(i % 100) * 6.4f; }
float quad_y(int i) { return (float)(i / 100) * 4.8f; }

/* One whole frame: the submission (draws and flush) is timed; the heap and
 * faults are counted from the start of the frame to the end of its
 * present, once the first frames have sized the driver's buffers. */
template <typename Frame>
void side_frame(Side *side, uint64_t frame_index, Frame frame)
{
    BenchHeapCounts at;
    int steady = frame_index >= WARM_FRAMES;
    if (steady)
        bench_heap_begin(&at);
    double ns = frame();
    if (steady) {
        bench_heap_end(&at, &side->heap);
        side->steady++;
    }
    side->best_ns = ns < side->best_ns ? ns : side->best_ns;
}

double our_frame(int alternate)
{
    const uint8_t colour[4] = {255, 255, 255, 128};
    uint64_t draws0, draws1;
    video_begin_frame();
    video_batch_counters(&draws0, nullptr);
    uint64_t t0 = plat_now_ns();
    for (int i = 0; i < QUADS; i++)
        video_draw_quad(our_textures[alternate ? (i & 1) : 0], quad_x(i), quad_y(i), 6, 4, 0, 0, 1, 1, colour);
    video_flush_quads();
    double ns = (double)(plat_now_ns() - t0);
    video_batch_counters(&draws1, nullptr);
    draws_per_frame[alternate] = draws1 - draws0;
    video_end_frame();
    return ns;
}

struct SdlQuads {
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
};

SdlQuads sdl_quads(int alternate)
{
    SdlQuads q;
    q.vertices.resize(4 * QUADS);
    q.indices.resize(6 * QUADS);
    for (int i = 0; i < QUADS; i++) {
        float x = quad_x(i), y = quad_y(i);
        SDL_Color c = {255, 255, 255, 128};
        q.vertices[i * 4 + 0] = SDL_Vertex{{x, y}, c, {0, 0}};
        q.vertices[i * 4 + 1] = SDL_Vertex{{x + 6, y}, c, {1, 0}};
        q.vertices[i * 4 + 2] = SDL_Vertex{{x, y + 4}, c, {0, 1}};
        q.vertices[i * 4 + 3] = SDL_Vertex{{x + 6, y + 4}, c, {1, 1}};
        const int corner[6] = {0, 1, 2, 2, 1, 3};
        for (int k = 0; k < 6; k++)
            q.indices[i * 6 + k] = (alternate ? 0 : i * 4) + corner[k];
    }
    return q;
}

double sdl_frame(const SdlQuads &q, int alternate)
{
    SDL_RenderClear(sdl_renderer);
    uint64_t t0 = plat_now_ns();
    if (alternate) {
        for (int i = 0; i < QUADS; i++)
            SDL_RenderGeometry(sdl_renderer, sdl_textures[i & 1], &q.vertices[i * 4], 4, q.indices.data(), 6);
    } else {
        SDL_RenderGeometry(sdl_renderer, sdl_textures[0], q.vertices.data(), 4 * QUADS, q.indices.data(), 6 * QUADS);
    }
    SDL_RenderFlush(sdl_renderer);
    double ns = (double)(plat_now_ns() - t0);
    SDL_RenderPresent(sdl_renderer);
    return ns;
}

int sdl_set_up(void)
{
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 0;
    sdl_window = SDL_CreateWindow("SDL renderer", 0, 0, 640, 480, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    sdl_renderer = sdl_window ? SDL_CreateRenderer(sdl_window, -1, SDL_RENDERER_ACCELERATED) : NULL;
    if (!sdl_renderer)
        return 0;
    uint8_t pixels[16 * 16 * 4];
    for (int k = 0; k < 2; k++) {
        for (int i = 0; i < 16 * 16 * 4; i++)
            pixels[i] = (uint8_t)(i * (k + 3));
        sdl_textures[k] = SDL_CreateTexture(sdl_renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, 16, 16);
        SDL_UpdateTexture(sdl_textures[k], NULL, pixels, 16 * 4);
        SDL_SetTextureBlendMode(sdl_textures[k], SDL_BLENDMODE_BLEND);
    }
    return 1;
}

/* The SDL process: set up, say whether that worked, then draw a block of
 * frames of the asked case and report it, until asked to stop (-1). */
int sdl_process(int requests, int reports)
{
    int ok = sdl_set_up();
    if (write(reports, &ok, sizeof ok) != sizeof ok || !ok)
        return ok ? 0 : 1;
    SdlQuads quads[2] = {sdl_quads(0), sdl_quads(1)};
    int alternate;
    while (read(requests, &alternate, sizeof alternate) == sizeof alternate && alternate >= 0) {
        if (alternate == HOLD_TRIMMING) {
            bench_heap_hold_trimming();
            continue;
        }
        Side block;
        for (int f = 0; f < BLOCK_FRAMES; f++)
            side_frame(&block, (uint64_t)f, [&]() { return sdl_frame(quads[alternate], alternate); });
        if (write(reports, &block, sizeof block) != sizeof block)
            break;
    }
    SDL_DestroyRenderer(sdl_renderer);
    SDL_DestroyWindow(sdl_window);
    SDL_Quit();
    return 0;
}

void add_block(Side *sum, const Side &block)
{
    sum->best_ns = block.best_ns < sum->best_ns ? block.best_ns : sum->best_ns;
    sum->heap.ours += block.heap.ours;
    sum->heap.all += block.heap.all;
    sum->heap.all_bytes += block.heap.all_bytes;
    sum->heap.faults += block.heap.faults;
    sum->heap.thread_faults += block.heap.thread_faults;
    sum->steady += block.steady;
}

void run_pairs(benchmark::State &state, int held, int alternate)
{
    static int holding;
    if (held && !holding) {
        int request = HOLD_TRIMMING;
        bench_heap_hold_trimming();
        if (write(to_sdl, &request, sizeof request) != sizeof request) {
            state.SkipWithError("the SDL process stopped");
            return;
        }
        holding = 1;
    }
    for (auto _ : state) {
        for (int f = 0; f < BLOCK_FRAMES; f++)
            side_frame(&sides[held][0][alternate], (uint64_t)f, [&]() { return our_frame(alternate); });
        Side block;
        if (write(to_sdl, &alternate, sizeof alternate) != sizeof alternate ||
            read(from_sdl, &block, sizeof block) != sizeof block) {
            state.SkipWithError("the SDL process stopped");
            break;
        }
        add_block(&sides[held][1][alternate], block);
    }
}

void BM_QuadsOneTexture(benchmark::State &state) { run_pairs(state, 0, 0); }
void BM_QuadsAlternatingTextures(benchmark::State &state) { run_pairs(state, 0, 1); }
void BM_QuadsOneTextureTrimHeld(benchmark::State &state) { run_pairs(state, 1, 0); }
void BM_QuadsAlternatingTexturesTrimHeld(benchmark::State &state) { run_pairs(state, 1, 1); }

/* the held-off cases last: trimming stays held off once asked for */
BENCHMARK(BM_QuadsOneTexture)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_QuadsAlternatingTextures)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_QuadsOneTextureTrimHeld)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_QuadsAlternatingTexturesTrimHeld)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void print_heap(const char *who, const Side &side)
{
    double n = side.steady ? (double)side.steady : 1.0;
    const BenchHeapCounts &h = side.heap;
    printf("  %s per steady frame (%llu frames): %.1f allocations in our code, %.1f in all (%.0f bytes), "
           "%.1f page faults in the process, %.1f in the drawing thread\n",
           who, (unsigned long long)side.steady, (double)h.ours / n, (double)h.all / n, (double)h.all_bytes / n,
           (double)h.faults / n, (double)h.thread_faults / n);
}

} // namespace

int main(int argc, char **argv)
{
    if (!bench_child_start(argc, argv, sdl_process, &to_sdl, &from_sdl)) {
        fprintf(stderr, "bench: cannot start the SDL process\n");
        return 1;
    }
    int sdl_ok = 0;
    if (read(from_sdl, &sdl_ok, sizeof sdl_ok) != sizeof sdl_ok || !sdl_ok) {
        fprintf(stderr, "bench: SDL renderer unavailable (run under xvfb-run)\n");
        return 1;
    }
    /* one virtual unit per pixel, as SDL draws */
    if (!bench_open_video(640, 360, "640x480"))
        return 1;
    uint8_t pixels[16 * 16 * 4];
    for (int k = 0; k < 2; k++) {
        for (int i = 0; i < 16 * 16 * 4; i++)
            pixels[i] = (uint8_t)(i * (k + 3));
        our_textures[k] = video_create_texture(16, 16, pixels);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const char *names[2] = {"one texture", "alternating textures"};
    const char *conditions[2] = {"", ", heap trimming held off"};
    for (int held = 0; held < 2; held++) {
        for (int a = 0; a < 2; a++) {
            const Side &ours = sides[held][0][a], &sdl = sides[held][1][a];
            if (!ours.steady || !sdl.steady)
                continue;
            printf("ratio: quad batch / SDL_RenderGeometry, %s%s = %.2f (fastest frames: %.1f vs %.1f ns per "
                   "quad; goal <= 0.8); %llu GL draws per frame of %d quads\n",
                   names[a], conditions[held], ours.best_ns / sdl.best_ns, ours.best_ns / (double)QUADS,
                   sdl.best_ns / (double)QUADS, (unsigned long long)draws_per_frame[a], QUADS);
            print_heap("quad batch", ours);
            print_heap("SDL_RenderGeometry", sdl);
        }
    }
    benchmark::Shutdown();
    int stop = -1;
    if (write(to_sdl, &stop, sizeof stop) == sizeof stop)
        bench_child_wait();
    video_free_texture(our_textures[0]);
    video_free_texture(our_textures[1]);
    bench_close_video();
    return 0;
}
