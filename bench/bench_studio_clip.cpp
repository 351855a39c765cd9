/*
 * bench_studio_clip.cpp: a comparison clip of 32 frames of 1024 x 448
 * written and read back, against gzip at the same level (-1) packing the
 * same 58.7 MB of raw pixels and unpacking them (gzip -dc). Wall time per
 * clip, goal a ratio of at most 1.0 each way.
 */
#include "frontend/studio/pages/pages.h"

#include "bench/bench_ratio.h"
#include "tools/fixture/fixture.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

// Times the clip writer and reader on made-up frames, and gzip on the same pixels stored as a raw
// file. One shared Frames object builds the pictures and the raw file on first use and lives until
// exit. Each benchmark fetches it before its loop, so that setup is not timed. The read benchmarks
// first make their own packed input, so each can run alone under a filter. main pairs the results
// by name.
const uint32_t kWidth = 1024, kHeight = 448;
// 1024 x 448 x 4 = 1,835,008 bytes; 32 such frames make 58,720,256.
const size_t kFrameBytes = (size_t)kWidth * kHeight * 4;

/* Frames like a filmed car: smooth shading with a little grain, moving a
 * few pixels from frame to frame. */
struct Frames {
    FixtureTempDir dir;
    std::vector<uint8_t> pixels[32];
    std::string clip, raw, packed;
    Frames()
    {
        // A fixed seed gives the same pixels on every run. It carries on from frame to frame, so
        // the grain does not repeat with the picture.
        uint32_t seed = 12345;
        for (int f = 0; f < 32; f++) {
            pixels[f].resize(kFrameBytes);
            for (uint32_t y = 0; y < kHeight; y++)
                for (uint32_t x = 0; x < kWidth; x++) {
                    seed = seed * 1664525u + 1013904223u;
                    uint8_t *p = &pixels[f][((size_t)y * kWidth + x) * 4];
                    // The top three bits give 0 to 7, and the mask leaves a grain of 0 to 3.
                    uint32_t grain = (seed >> 29) & 3;
                    // No channel wraps: the largest red is (1023 + 93) / 5 + 3 = 226.
                    p[0] = (uint8_t)((x + (uint32_t)f * 3) / 5 + grain);
                    p[1] = (uint8_t)(y / 2 + grain);
                    // Blue carries no grain and jumps by 40 at frame 16, a cut halfway through the
                    // clip.
                    p[2] = (uint8_t)(((x ^ y) >> 3) + (f & 16 ? 40 : 0));
                    p[3] = 255;
                }
        }
        clip = dir.file("launcher-comparisons/bench.clip");
        raw = dir.file("frames.raw");
        packed = dir.file("frames.raw.gz");
        FILE *file = fopen(raw.c_str(), "wb");
        for (const std::vector<uint8_t> &f : pixels)
            fwrite(f.data(), 1, f.size(), file);
        fclose(file);
    }
    // With frames the job is ready for writing; without them it names only the path, key and size,
    // which is what the read starts from.
    ClipJob *job(bool with_frames)
    {
        ClipJob *job = clip_job_create();
        snprintf(job->path, sizeof job->path, "%s", clip.c_str());
        job->key = 42;
        job->width = kWidth;
        job->height = kHeight;
        if (with_frames)
            for (int f = 0; f < 32; f++) {
                // Frames lie in two groups of 16, so frame 17 goes to [1][1]. Each job gets its
                // own heap copy, leaving the shared pixels untouched for the next round.
                job->pixels[f / 16][f % 16] = (uint8_t *)malloc(kFrameBytes);
                memcpy(job->pixels[f / 16][f % 16], pixels[f].data(), kFrameBytes);
            }
        return job;
    }
};

Frames &frames()
{
    static Frames f;
    return f;
}

void BM_ClipWrite(benchmark::State &state)
{
    Frames &f = frames();
    for (auto _ : state) {
        state.PauseTiming();
        ClipJob *job = f.job(true);
        // Comes before each clip_write_thread call, here and in the read benchmark.
        clip_writers_add(1);
        state.ResumeTiming();
        clip_write_thread(job);
    }
}

void BM_GzipWrite(benchmark::State &state)
{
    Frames &f = frames();
    // With -c gzip leaves the raw file in place, so every round packs the same input.
    std::string command = "gzip -1 -c " + fixture_shell_word(fixture_host_path(f.raw)) + " > " +
                          fixture_shell_word(fixture_host_path(f.packed));
    for (auto _ : state)
        if (fixture_run(command) != 0)
            state.SkipWithError("gzip did not run");
}

void BM_ClipRead(benchmark::State &state)
{
    Frames &f = frames();
    clip_writers_add(1);
    clip_write_thread(f.job(true));
    for (auto _ : state) {
        ClipJob *job = f.job(false);
        clip_read_thread(job);
        if (!job->result)
            state.SkipWithError("the clip did not read");
        state.PauseTiming();
        clip_job_free(job);
        state.ResumeTiming();
    }
}

void BM_GzipRead(benchmark::State &state)
{
    Frames &f = frames();
    std::string packed = fixture_shell_word(fixture_host_path(f.packed));
    fixture_run("gzip -1 -c " + fixture_shell_word(fixture_host_path(f.raw)) + " > " + packed);
    std::string command = "gzip -dc " + packed + " > " + fixture_shell_word(fixture_host_path(f.raw + ".out"));
    for (auto _ : state)
        if (fixture_run(command) != 0)
            state.SkipWithError("gzip did not run");
}

} // namespace

// Wall time is needed because gzip works in a child process, whose CPU time is not this process's
// own.
BENCHMARK(BM_ClipWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_GzipWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_ClipRead)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_GzipRead)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

int main(int argc, char **argv)
{
    // The names must carry the suffixes that MinTime(2.0) and UseRealTime() add, or the pairs will
    // not match.
    return bench_main_with_ratios(argc, argv,
                                  {{"BM_ClipWrite/min_time:2.000/real_time", "BM_GzipWrite/min_time:2.000/real_time"},
                                   {"BM_ClipRead/min_time:2.000/real_time", "BM_GzipRead/min_time:2.000/real_time"}});
}
