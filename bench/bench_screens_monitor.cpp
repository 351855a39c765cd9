/*
 * bench_screens_monitor: one race monitor frame with 100 cars (the
 * standings snapshot pushed into the movie by clip path, then the movie
 * advanced by 1/60 s and drawn) beside a named reference: the same
 * movie's bare advance and draw. Goal: at most 1.1 x, and no allocation
 * in a steady update. The moving variant shows the cost of a frame whose
 * gaps and marker places all change.
 */
#include "present/screens/screens_testing.h"

#include "bench/bench_heap.h"
#include "bench/bench_ratio.h"
#include "disc/fs/disc_fs.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_strb_screens.h"
#include "tools/fixture/fixture_volume.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

uint64_t g_quads;

void install_counting_video()
{
    StrbVideo v = {};
    v.create_texture = [](int, int, const uint8_t *) -> VideoTexture * { return (VideoTexture *)malloc(1); };
    v.free_texture = [](VideoTexture *t) { free(t); };
    v.draw_quad = [](VideoTexture *, float, float, float, float, float, float, float, float, const uint8_t *) {
        g_quads++;
    };
    v.draw_quad_gradient = [](VideoTexture *, float, float, float, float, float, float, float, float,
                              const uint8_t[4][4]) { g_quads++; };
    v.draw_quad_sheared = [](VideoTexture *, float, float, float, float, float, float, float, float, float, float,
                             const uint8_t *) { g_quads++; };
    v.fill_quad_points = [](const float *, const uint8_t *) { g_quads++; };
    strb_set_video(&v);
}

struct MonitorDisc {
    FixtureTempDir dir;
    DiscVolume *volume = nullptr;
    MonitorDisc()
    {
        FixtureVolume fv;
        fv.add_path("/menu/common/racemonitor.strb", fixture_strb_monitor_movie(100, 99, 100), false);
        std::string path = dir.write("VX8.VOL", fv.build());
        volume = disc_open_volume(path.c_str(), nullptr);
    }
    ~MonitorDisc() { disc_close_volume(volume); }
};

MonitorStandings *hundred_cars()
{
    MonitorStandings *s = (MonitorStandings *)calloc(1, sizeof(MonitorStandings));
    s->count = 100;
    s->lap_length = 3000.0f;
    s->race_time_ms = 1234567;
    s->total_laps = 10;
    for (int i = 0; i < 100; i++) {
        MonitorEntry *e = &s->entries[i];
        e->car = i;
        e->marker = i;
        snprintf(e->name, sizeof(e->name), "Driver %d", i);
        e->laps = 3;
        e->last_lap_ms = 90000 + i;
        e->best_lap_ms = 89000 + i;
        e->gap_ms = i * 250;
        e->lap_counter = 4;
        e->lap_distance = 2900.0f - 25.0f * (float)i;
        e->stop_laps[0] = 2;
    }
    return s;
}

/* The monitor over the disc after a second of frames with 100 cars. */
struct WarmMonitor {
    MonitorDisc disc;
    RaceMonitor *monitor = nullptr;
    MonitorStandings *cars = hundred_cars();
    WarmMonitor()
    {
        install_counting_video();
        monitor = raceui_monitor_create(disc.volume, nullptr, 0);
        for (int i = 0; monitor && i < 60; i++) {
            raceui_monitor_update(monitor, cars, 0, 0, 1.0 / 60.0);
            raceui_monitor_draw(monitor);
        }
    }
    ~WarmMonitor()
    {
        raceui_monitor_destroy(monitor);
        free(cars);
        strb_set_video(nullptr);
    }
};

BenchHeapCounts g_heap;
uint64_t g_steady_frames;

} // namespace

static void BM_MonitorUpdateDraw(benchmark::State &state)
{
    WarmMonitor w;
    if (!w.monitor) {
        state.SkipWithError("no monitor");
        return;
    }
    /* the heap is counted over steady frames before the timed ones: the
     * count's own calls (a page-fault query on Windows) are not free */
    memset(&g_heap, 0, sizeof(g_heap));
    g_steady_frames = 0;
    for (int i = 0; i < 120; i++) {
        BenchHeapCounts at;
        bench_heap_begin(&at);
        raceui_monitor_update(w.monitor, w.cars, 0, 0, 1.0 / 60.0);
        bench_heap_end(&at, &g_heap);
        raceui_monitor_draw(w.monitor);
        g_steady_frames++;
    }
    for (auto _ : state) {
        raceui_monitor_update(w.monitor, w.cars, 0, 0, 1.0 / 60.0);
        raceui_monitor_draw(w.monitor);
    }
    state.counters["allocations_per_update"] =
        g_steady_frames ? (double)g_heap.ours / (double)g_steady_frames : 0.0;
}

/* The same with the cars moving: every gap and marker place changes each
 * frame while the rows' times stand, as between two lap lines. */
static void BM_MonitorUpdateDrawMoving(benchmark::State &state)
{
    WarmMonitor w;
    if (!w.monitor) {
        state.SkipWithError("no monitor");
        return;
    }
    uint32_t frame = 0;
    for (auto _ : state) {
        frame++;
        for (int i = 0; i < 100; i++)
            w.cars->entries[i].lap_distance = 2900.0f - 25.0f * (float)i - 0.01f * (float)(i * (frame % 64));
        raceui_monitor_update(w.monitor, w.cars, 0, 0, 1.0 / 60.0);
        raceui_monitor_draw(w.monitor);
    }
}

/* The movie as the monitor leaves it, then only the player's frame. */
static void BM_BareAdvanceDraw(benchmark::State &state)
{
    WarmMonitor w;
    if (!w.monitor) {
        state.SkipWithError("no monitor");
        return;
    }
    for (auto _ : state) {
        strb_advance(w.monitor->player, 1.0 / 60.0);
        strb_draw_faded(w.monitor->player, 1.0f);
    }
}

BENCHMARK(BM_MonitorUpdateDraw);
BENCHMARK(BM_MonitorUpdateDrawMoving);
BENCHMARK(BM_BareAdvanceDraw);

int main(int argc, char **argv)
{
    return bench_main_with_ratios(argc, argv, {{"BM_MonitorUpdateDraw", "BM_BareAdvanceDraw"}, {"BM_MonitorUpdateDrawMoving", "BM_BareAdvanceDraw"}});
}
