/*
 * bench_audio_custom.cpp: the custom music library's decoder and pull
 * against their references.
 *   - a 60 s FLAC and a 60 s MP3 (44.1 kHz, the ffmpeg tool's) decoded
 *     into 48 kHz stereo frames in the streaming thread's chunks, against
 *     the ffmpeg tool decoding the same files to the same format
 *     (-ar 48000 -ac 2 -f s16le): goal at most 1.0 x;
 *   - music_library_pull of 512 frames from a full ring at volume 128
 *     (and at the menus' 120), against copying 512 frames: goal within
 *     1.5 x; and pulls while the
 *     thread streams a file, whose longest pull ("longest_us") shows that
 *     a pull never waits on the decoder.
 */
#include "audio/custom/custom_testing.h"

#include "bench/bench_ratio.h"
#include "bench/bench_tool.h"
#include "platform/app/app.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_sound.h"

#include <chrono>
#include <string.h>
#include <vector>

namespace
{

struct Files {
    FixtureTempDir dir;
    std::string flac, mp3, wav;
    int made = 0;
    Files()
    {
        wav = dir.file("sine.wav");
        flac = dir.file("sine.flac");
        mp3 = dir.file("sine.mp3");
        std::string w = fixture_shell_word(fixture_host_path(wav));
        made = fixture_run("sox -n -r 44100 -b 16 -c 2 " + w + " synth 60 sine 440 vol 0.5") == 0 &&
               fixture_run("ffmpeg -v error -y -i " + w + " " + fixture_shell_word(fixture_host_path(flac))) == 0 &&
               fixture_run("ffmpeg -v error -y -i " + w + " -b:a 192k " +
                           fixture_shell_word(fixture_host_path(mp3))) == 0;
    }
};

const Files &files()
{
    static Files f;
    return f;
}

void our_decoder(benchmark::State &state, const std::string &path)
{
    if (!files().made) {
        state.SkipWithError("sox and the ffmpeg tool did not make the files");
        return;
    }
    std::vector<int16_t> ring(MUSIC_RING_FRAMES * 2);
    int64_t frames = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        MusicDecoder decoder;
        if (!music_decoder_open(&decoder, path.c_str(), "")) {
            state.SkipWithError("the decoder did not open the file");
            return;
        }
        int32_t got;
        size_t at = 0;
        while ((got = music_decoder_read(&decoder, ring.data() + at * 2, MUSIC_CHUNK_FRAMES)) >= 0) {
            frames += got;
            at = (at + MUSIC_CHUNK_FRAMES) % (MUSIC_RING_FRAMES - MUSIC_CHUNK_FRAMES);
        }
        music_decoder_close(&decoder);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["frames"] = (double)frames / (double)state.iterations();
}

void tool_decoder(benchmark::State &state, const std::string &path)
{
    if (!files().made) {
        state.SkipWithError("sox and the ffmpeg tool did not make the files");
        return;
    }
    std::string command = "ffmpeg -v error -threads 1 -i " + fixture_shell_word(fixture_host_path(path)) +
                          " -ar 48000 -ac 2 -f s16le - > /dev/null";
    bench_time_tool(state, command, "ffmpeg tool");
}

void BM_OurDecoderFlac(benchmark::State &state)
{
    our_decoder(state, files().flac);
}
void BM_ToolFlac(benchmark::State &state)
{
    tool_decoder(state, files().flac);
}
void BM_OurDecoderMp3(benchmark::State &state)
{
    our_decoder(state, files().mp3);
}
void BM_ToolMp3(benchmark::State &state)
{
    tool_decoder(state, files().mp3);
}

constexpr int PULL = 512;

/* A library of its own settings file; custom music on, the ring's
 * content made for the racing context. */
struct PullLibrary {
    FixtureTempDir dir;
    MusicLibrary *library;
    PullLibrary()
    {
        static AppFrontendHooks hooks = {};
        hooks.options_get = [](void *, const char *key, const char *fallback) {
            return strcmp(key, "audio.custom_music") == 0 ? "1" : fallback;
        };
        app_set_frontend_hooks(&hooks);
        library = music_library_create(dir.file("options.ini").c_str());
    }
    ~PullLibrary()
    {
        music_library_close(library);
        app_set_frontend_hooks(nullptr);
    }
};

void pull_full_ring(benchmark::State &state, int volume)
{
    PullLibrary p;
    MusicLibrary *l = p.library;
    /* the thread is stopped, so that the ring is ours alone */
    l->stop = 1;
    SDL_WaitThread(l->thread, nullptr);
    l->thread = nullptr;
    for (int i = 0; i < MUSIC_RING_FRAMES * 2; i++)
        l->ring[i] = int16_t(i * 7);
    l->playable[1] = 1;
    l->ring_context = 1;
    l->ring_generation = l->generation.load();
    std::vector<int16_t> out(PULL * 2);
    for (auto _ : state) {
        if (((l->ring_write - l->ring_read) & (MUSIC_RING_FRAMES - 1)) < PULL) {
            l->ring_read = 0;
            l->ring_write = MUSIC_RING_FRAMES - 1;
        }
        music_library_pull(l, 1, out.data(), PULL, volume, 0);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_Pull512(benchmark::State &state)
{
    pull_full_ring(state, 128);
}

/* the menus' volume, which scales every sample */
void BM_Pull512Volume120(benchmark::State &state)
{
    pull_full_ring(state, 120);
}

void BM_Copy512(benchmark::State &state)
{
    std::vector<int16_t> ring(MUSIC_RING_FRAMES * 2, 7), out(PULL * 2);
    size_t at = 0;
    for (auto _ : state) {
        memcpy(out.data(), ring.data() + at * 2, PULL * 4);
        at = (at + PULL) % (MUSIC_RING_FRAMES - PULL);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

/* Pulls at the device's pace of 512 frames while the thread decodes the
 * FLAC into the ring. */
void BM_PullWhileStreaming(benchmark::State &state)
{
    if (!files().made) {
        state.SkipWithError("sox and the ffmpeg tool did not make the files");
        return;
    }
    PullLibrary p;
    MusicLibrary *l = p.library;
    int32_t list = music_library_add_playlist(l, "Race");
    music_library_add_track(l, list, files().flac.c_str(), nullptr);
    music_library_set_context(l, 1, list);
    std::vector<int16_t> out(PULL * 2);
    double longest = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        music_library_pull(l, 1, out.data(), PULL, 128, 0);
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        longest = s > longest ? s : longest;
        state.PauseTiming();
        SDL_Delay(10);
        state.ResumeTiming();
    }
    state.counters["longest_us"] = longest * 1e6;
    state.counters["frames_out"] = (double)music_library_frames_out(l);
}

} // namespace

BENCHMARK(BM_OurDecoderFlac)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ToolFlac)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OurDecoderMp3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ToolMp3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Pull512);
BENCHMARK(BM_Pull512Volume120);
BENCHMARK(BM_Copy512);
BENCHMARK(BM_PullWhileStreaming)->Iterations(200);

int main(int argc, char **argv)
{
    return bench_main_with_ratios(argc, argv,
                                  {{"BM_OurDecoderFlac/iterations:3/manual_time", "BM_ToolFlac/iterations:3/manual_time"},
                                   {"BM_OurDecoderMp3/iterations:3/manual_time", "BM_ToolMp3/iterations:3/manual_time"},
                                   {"BM_Pull512", "BM_Copy512"},
                                   {"BM_Pull512Volume120", "BM_Copy512"}});
}
