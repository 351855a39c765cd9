/*
 * bench_menu_movie.cpp: the MovieFace draw on the main thread, once
 * while the movie loader is busy opening movies (each open takes 200 ms)
 * and once with the loader idle. The draw must not wait for the loader:
 * the busy figure should stay within 1.05 times the idle one.
 */
#include "bench/bench_ratio.h"
#include "menu/menu_testing.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_volume.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

int g_player;
std::atomic<int> g_open_ms{200};

MenuAudioHooks bench_hooks()
{
    MenuAudioHooks h = {};
    h.movie_open_copy = [](void *, const uint8_t *, uint64_t, int32_t, int32_t, int32_t) {
        std::this_thread::sleep_for(std::chrono::milliseconds(g_open_ms.load()));
        return (MoviePlayer *)&g_player;
    };
    h.movie_has_frames_or_finished = [](void *, MoviePlayer *) { return 1; };
    h.movie_draw = [](void *, MoviePlayer *, float, float, float, float, float) { return 1; };
    return h;
}

/* A movie state on a small volume holding the movie; the open is the
 * fake one. */
struct MovieBench {
    FixtureTempDir dir;
    DiscVolume *disc = nullptr;
    MenuMovieState *state = nullptr;
    MovieBench()
    {
        MenuAudioHooks hooks = bench_hooks();
        menu_set_audio_hooks(&hooks);
        FixtureVolume volume;
        volume.add_path("/mpeg/main/intro.pss", std::vector<uint8_t>(4096, 0xBA), false);
        disc = disc_open_volume(dir.write("VX8.VOL", volume.build()).c_str(), nullptr);
        state = menu_movies_create(disc);
        menu_movies_start(state);
    }
    ~MovieBench()
    {
        menu_movies_destroy(state);
        disc_close_volume(disc);
        menu_set_audio_hooks(nullptr);
    }
    int draw(int32_t repeat) { return menu_draw_movie_face(state, "intro", 0, 0, 640, 448, 1.0f, 0, repeat, 0); }
    MenuMovieStatus status()
    {
        MenuMovieStatus s;
        menu_movies_status(state, &s);
        return s;
    }
};

MovieBench *g_bench;

void BM_MovieFaceIdleLoader(benchmark::State &state)
{
    g_bench->draw(0);
    while (g_bench->status().loaded_generation != g_bench->status().request_generation)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (auto _ : state) {
        benchmark::DoNotOptimize(g_bench->status());
        benchmark::DoNotOptimize(g_bench->draw(0));
    }
}

/* Each answered request is replaced by a new one, so that the loader is
 * always inside an open while the face draws. */
void BM_MovieFaceBusyLoader(benchmark::State &state)
{
    int32_t repeat = 1;
    for (auto _ : state) {
        MenuMovieStatus s = g_bench->status();
        if (s.loaded_generation == s.request_generation)
            repeat ^= 1;
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(g_bench->draw(repeat));
    }
}

BENCHMARK(BM_MovieFaceIdleLoader);
BENCHMARK(BM_MovieFaceBusyLoader);

} // namespace

int main(int argc, char **argv)
{
    MovieBench bench;
    g_bench = &bench;
    return bench_main_with_ratios(argc, argv, {{"BM_MovieFaceBusyLoader", "BM_MovieFaceIdleLoader"}});
}
