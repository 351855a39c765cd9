/*
 * bench_app_loop.cpp: what the main loop adds to a frame. One run of the
 * program with stand-ins that do nothing (a host whose update and drawing
 * are empty, a race session that never races) times each menu pass, and
 * in the same window, between blocks of passes, times blocks of bare
 * video_begin_frame + video_end_frame. Pacing is off for both: no vsync,
 * no frame limit, and the menu pacing the pass turns on is turned off
 * again before its frame ends. Goal: the pass costs at most 5 % more than
 * the two calls alone. Needs a display (xvfb-run).
 */
#include "platform/app/app.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_volume.h"

#include "bench/bench_ratio.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

enum { BLOCK = 100, BLOCKS = 20 };

std::vector<double> pass_seconds, frame_seconds;

struct Driver {
    int pass = 0;
    uint64_t last = 0;
    bool skip_next = true; /* the interval after a reference block holds it */
    int dummy_host = 0;
};

Driver driver;

int exit_check(void *, MainLoopState *)
{
    uint64_t now = plat_now_ns();
    if (!driver.skip_next && driver.pass > BLOCK)
        pass_seconds.push_back((double)(now - driver.last) / 1e9);
    driver.skip_next = false;
    driver.pass++;
    if (driver.pass % BLOCK == 0) {
        if (driver.pass / BLOCK > BLOCKS)
            return 0;
        video_set_menu_pacing(0);
        for (int k = 0; k < BLOCK; k++) {
            uint64_t start = plat_now_ns();
            video_begin_frame();
            video_end_frame();
            frame_seconds.push_back((double)(plat_now_ns() - start) / 1e9);
        }
        driver.skip_next = true;
    }
    driver.last = plat_now_ns();
    return 1;
}

void install_stand_ins()
{
    AppMenuHooks menu = {};
    menu.open_project = [](void *, DiscVolume *, int32_t) { return (MenuHost *)&driver.dummy_host; };
    menu.advance = [](void *, MenuHost *, float) {};
    menu.draw = [](void *, MenuHost *, int32_t *drawn, int32_t *) {
        *drawn = 1;
        video_set_menu_pacing(0);
    };
    app_set_menu_hooks(&menu);
    AppRaceHooks race = {};
    race.exit_check = exit_check;
    app_set_race_hooks(&race);
}

void collect()
{
    FixtureTempDir dir;
    fixture_set_env("HOME", dir.file("home/").c_str());
    fixture_set_env("XDG_DATA_HOME", dir.file("data/").c_str());
    fixture_set_env("SDL_AUDIODRIVER", "dummy");
    fixture_set_env("KIVO_WINDOW_HIDDEN", "1");
    FixtureVolume volume;
    volume.add_path("/projects/arcade/arcade.mproject", {'P', 'r', 'o', 'j', 'e', 'c', 't', '\n'}, false);
    std::string image = dir.write("VX8.VOL", volume.build());
    install_stand_ins();
    std::vector<std::string> args = {"kivo", image, "arcade", "--vsync", "off", "--no-config"};
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    app_main((int)args.size(), argv.data());
    app_set_menu_hooks(nullptr);
    app_set_race_hooks(nullptr);
}

/* The median of what was measured, reported as each iteration's time. */
void report(benchmark::State &state, std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    double median = samples.empty() ? 0.0 : samples[samples.size() / 2];
    for (auto _ : state)
        state.SetIterationTime(median);
    state.counters["samples"] = (double)samples.size();
}

void BM_MenuPass(benchmark::State &state)
{
    report(state, pass_seconds);
}

void BM_BeginEndFrame(benchmark::State &state)
{
    report(state, frame_seconds);
}

BENCHMARK(BM_MenuPass)->UseManualTime()->Iterations(1);
BENCHMARK(BM_BeginEndFrame)->UseManualTime()->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    collect();
    return bench_main_with_ratios(argc, argv,
                                  {{"BM_MenuPass/iterations:1/manual_time", "BM_BeginEndFrame/iterations:1/manual_time"}});
}
