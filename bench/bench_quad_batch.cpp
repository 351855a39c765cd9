/*
 * bench_quad_batch.cpp: CPU time to submit 10,000 textured quads through
 * the 2D batch (one texture, and alternating between two), beside SDL2's
 * own renderer drawing the same quads with SDL_RenderGeometry on the same
 * GL driver, printed as ratios (below 1: the batch is cheaper). Also
 * prints the GL draw calls the batch issued per frame (one per flush).
 * Needs a display (run under xvfb-run with Mesa's llvmpipe).
 */
#include "platform/platform_local.h"
#include "tools/fixture/fixture.h"

#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <vector>

namespace {

enum { QUADS = 10000 };

SDL_Window *sdl_window;
SDL_Renderer *sdl_renderer;
SDL_Texture *sdl_textures[2];
VideoTexture *our_textures[2];
double results[2][2]; /* [ours, SDL][one texture, alternating] ns per frame */
uint64_t draws_per_frame[2];

float quad_x(int i) { return (float)(i % 100) * 6.4f; }
float quad_y(int i) { return (float)(i / 100) * 4.8f; }

void run_ours(benchmark::State &state, int alternate)
{
    const uint8_t colour[4] = {255, 255, 255, 128};
    SDL_GL_MakeCurrent(video_get_window(), video_state.context);
    double total = 0;
    uint64_t frames = 0, draws0, draws1;
    for (auto _ : state) {
        video_begin_frame();
        video_batch_counters(&draws0, nullptr);
        uint64_t t0 = plat_now_ns();
        for (int i = 0; i < QUADS; i++)
            video_draw_quad(our_textures[alternate ? (i & 1) : 0], quad_x(i), quad_y(i), 6, 4, 0, 0, 1, 1, colour);
        video_flush_quads();
        total += (double)(plat_now_ns() - t0);
        video_batch_counters(&draws1, nullptr);
        gl.kivo_glFinish();
        frames++;
    }
    results[0][alternate] = total / (double)frames;
    draws_per_frame[alternate] = draws1 - draws0;
}

void run_sdl(benchmark::State &state, int alternate)
{
    std::vector<SDL_Vertex> vertices(4 * QUADS);
    std::vector<int> indices(6 * QUADS);
    for (int i = 0; i < QUADS; i++) {
        float x = quad_x(i), y = quad_y(i);
        SDL_Color c = {255, 255, 255, 128};
        vertices[i * 4 + 0] = SDL_Vertex{{x, y}, c, {0, 0}};
        vertices[i * 4 + 1] = SDL_Vertex{{x + 6, y}, c, {1, 0}};
        vertices[i * 4 + 2] = SDL_Vertex{{x, y + 4}, c, {0, 1}};
        vertices[i * 4 + 3] = SDL_Vertex{{x + 6, y + 4}, c, {1, 1}};
        const int corner[6] = {0, 1, 2, 2, 1, 3};
        for (int k = 0; k < 6; k++)
            indices[i * 6 + k] = (alternate ? 0 : i * 4) + corner[k];
    }
    double total = 0;
    uint64_t frames = 0;
    for (auto _ : state) {
        SDL_RenderClear(sdl_renderer);
        uint64_t t0 = plat_now_ns();
        if (alternate) {
            for (int i = 0; i < QUADS; i++)
                SDL_RenderGeometry(sdl_renderer, sdl_textures[i & 1], &vertices[i * 4], 4, indices.data(), 6);
        } else {
            SDL_RenderGeometry(sdl_renderer, sdl_textures[0], vertices.data(), 4 * QUADS, indices.data(), 6 * QUADS);
        }
        SDL_RenderFlush(sdl_renderer);
        total += (double)(plat_now_ns() - t0);
        SDL_RenderPresent(sdl_renderer);
        frames++;
    }
    results[1][alternate] = total / (double)frames;
}

void BM_BatchOneTexture(benchmark::State &state) { run_ours(state, 0); }
void BM_BatchAlternatingTextures(benchmark::State &state) { run_ours(state, 1); }
void BM_SdlRenderGeometryOneTexture(benchmark::State &state) { run_sdl(state, 0); }
void BM_SdlRenderGeometryAlternatingTextures(benchmark::State &state) { run_sdl(state, 1); }

BENCHMARK(BM_BatchOneTexture)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlRenderGeometryOneTexture)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BatchAlternatingTextures)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlRenderGeometryAlternatingTextures)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    fixture_set_env("KIVO_WINDOW_HIDDEN", "1");
    fixture_set_env("KIVO_CAPTURE_SIZE", "640x480"); /* one virtual unit per pixel, as SDL draws */
    VideoConfig config = {};
    config.width = 640;
    config.height = 360;
    if (video_init(&config) != 0) {
        fprintf(stderr, "bench: no GL context (run under xvfb-run)\n");
        return 1;
    }
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    sdl_window = SDL_CreateWindow("SDL renderer", 0, 0, 640, 480, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    sdl_renderer = sdl_window ? SDL_CreateRenderer(sdl_window, -1, SDL_RENDERER_ACCELERATED) : NULL;
    if (!sdl_renderer) {
        fprintf(stderr, "bench: SDL renderer unavailable: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_MakeCurrent(video_get_window(), video_state.context);
    uint8_t pixels[16 * 16 * 4];
    for (int k = 0; k < 2; k++) {
        for (int i = 0; i < 16 * 16 * 4; i++)
            pixels[i] = (uint8_t)(i * (k + 3));
        our_textures[k] = video_create_texture(16, 16, pixels);
    }
    /* SDL's renderer makes its own context current from here on */
    for (int k = 0; k < 2; k++) {
        for (int i = 0; i < 16 * 16 * 4; i++)
            pixels[i] = (uint8_t)(i * (k + 3));
        sdl_textures[k] = SDL_CreateTexture(sdl_renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, 16, 16);
        SDL_UpdateTexture(sdl_textures[k], NULL, pixels, 16 * 4);
        SDL_SetTextureBlendMode(sdl_textures[k], SDL_BLENDMODE_BLEND);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const char *names[2] = {"one texture", "alternating textures"};
    for (int a = 0; a < 2; a++) {
        if (results[0][a] > 0 && results[1][a] > 0)
            printf("quad batch, %s: %.1f ns per quad, SDL_RenderGeometry %.1f ns per quad, ratio %.2f (goal <= 1); "
                   "%llu GL draws per frame of %d quads\n",
                   names[a], results[0][a] / (double)QUADS, results[1][a] / (double)QUADS, results[0][a] / results[1][a],
                   (unsigned long long)draws_per_frame[a], QUADS);
    }
    benchmark::Shutdown();
    SDL_DestroyRenderer(sdl_renderer);
    SDL_DestroyWindow(sdl_window);
    SDL_GL_MakeCurrent(video_get_window(), video_state.context);
    video_free_texture(our_textures[0]);
    video_free_texture(our_textures[1]);
    video_shutdown();
    return 0;
}
