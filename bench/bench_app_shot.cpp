/*
 * bench_app_shot.cpp: start-up to screenshot. The program on the test disc
 * with "boot --no-config --shot" is timed from its start to its "saved"
 * line, against the least a program can do for the same picture: this
 * benchmark run again as a minimal SDL program that opens a GL window,
 * clears it, presents one frame, reads it back and writes it as a PNG.
 * Both windows are hidden and 1280 x 960. Goal: at most 2 x the minimal
 * program. Needs a display (xvfb-run).
 */
#include "tools/fixture/fixture.h"

#include "bench/bench_ratio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>
#include <stb/stb_image_write.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

enum { RUNS = 7, WIDTH = 1280, HEIGHT = 960 };

/* The reference: one cleared frame written as a PNG. */
int minimal_shot(const char *path)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window *window =
        SDL_CreateWindow("shot", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, WIDTH, HEIGHT,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context)
        return 1;
    auto clear_color = (void(APIENTRY *)(GLfloat, GLfloat, GLfloat, GLfloat))SDL_GL_GetProcAddress("glClearColor");
    auto clear = (void(APIENTRY *)(GLbitfield))SDL_GL_GetProcAddress("glClear");
    auto read_pixels = (void(APIENTRY *)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void *))SDL_GL_GetProcAddress(
        "glReadPixels");
    clear_color(0.08f, 0.11f, 0.2f, 1.0f);
    clear(GL_COLOR_BUFFER_BIT);
    std::vector<uint8_t> pixels((size_t)WIDTH * HEIGHT * 4);
    read_pixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    SDL_GL_SwapWindow(window);
    int ok = stbi_write_png(path, WIDTH, HEIGHT, 4, pixels.data() + (size_t)WIDTH * 4 * (HEIGHT - 1), -WIDTH * 4);
    if (ok)
        printf("saved %s\n", path);
    fflush(stdout);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return ok ? 0 : 1;
}

std::string self_path;
FixtureTempDir *scratch;

/* Seconds from starting the command to its "saved" line; the command is
 * then left to finish. -1 when it never printed one. */
double seconds_to_saved(const std::string &command)
{
    uint64_t start = SDL_GetPerformanceCounter();
    FILE *out = popen(command.c_str(), "r");
    if (!out)
        return -1.0;
    double seconds = -1.0;
    char line[4096];
    while (fgets(line, sizeof line, out))
        if (seconds < 0.0 && strncmp(line, "saved ", 6) == 0)
            seconds = (double)(SDL_GetPerformanceCounter() - start) / (double)SDL_GetPerformanceFrequency();
    pclose(out);
    return seconds;
}

std::string environment()
{
    return "HOME='" + scratch->file("home/") + "' XDG_DATA_HOME='" + scratch->file("data/") +
           "' SDL_AUDIODRIVER=dummy KIVO_WINDOW_HIDDEN=1 ";
}

void report(benchmark::State &state, const std::string &command)
{
    std::vector<double> samples;
    for (int i = 0; i < RUNS; i++) {
        double s = seconds_to_saved(command);
        if (s < 0.0) {
            state.SkipWithError("no \"saved\" line");
            return;
        }
        samples.push_back(s);
    }
    std::sort(samples.begin(), samples.end());
    for (auto _ : state)
        state.SetIterationTime(samples[samples.size() / 2]);
}

#if defined(KIVO_PROGRAM) && defined(KIVO_FIXTURE_DISC_IMAGE)
void BM_ProgramShot(benchmark::State &state)
{
    report(state, environment() + "'" KIVO_PROGRAM "' '" KIVO_FIXTURE_DISC_IMAGE "' boot --no-config --shot '" +
                      scratch->file("program.png") + "' 2>/dev/null");
}

void BM_MinimalShot(benchmark::State &state)
{
    report(state, environment() + "'" + self_path + "' --minimal-shot '" + scratch->file("minimal.png") +
                      "' 2>/dev/null");
}

BENCHMARK(BM_ProgramShot)->UseManualTime()->Iterations(1);
BENCHMARK(BM_MinimalShot)->UseManualTime()->Iterations(1);
#endif

} // namespace

int main(int argc, char **argv)
{
#if !defined(KIVO_PROGRAM) || !defined(KIVO_FIXTURE_DISC_IMAGE)
    (void)self_path;
    fprintf(stderr, "bench_app_shot: this build has no program or test disc to run\n");
    return 0;
#endif
    if (argc == 3 && strcmp(argv[1], "--minimal-shot") == 0)
        return minimal_shot(argv[2]);
    FixtureTempDir dir;
    scratch = &dir;
    self_path = fixture_own_program();
    return bench_main_with_ratios(argc, argv,
                                  {{"BM_ProgramShot/iterations:1/manual_time", "BM_MinimalShot/iterations:1/manual_time"}});
}
