/*
 * bench_hud.cpp: CPU time of one race display frame with every item on
 * (analogue cluster with turbo and extras, 100 cars on the course map,
 * eight messages, lap times and position) beside as many bare quads of
 * its pictures through the 2D batch, changing picture as often as the
 * display's frame made the batch draw, both timed from the first draw to
 * the batch's flush. Goal: at most 1.3 times the bare quads, and no
 * heap allocation of ours in a steady frame (printed per frame; "all"
 * counts the GL driver's too). Needs a display
 * (run under xvfb-run with Mesa's llvmpipe).
 */
#include "disc/fs/disc_fs.h"
#include "platform/platform_testing.h"
#include "present/hud/hud_testing.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_hud.h"
#include "tools/fixture/fixture_volume.h"

#include "bench/bench_heap.h"
#include "bench/bench_ratio.h"
#include "bench/bench_video.h"

#include <stdio.h>

namespace {

RaceHud *hud;
HudFrame frame;
uint64_t quads_per_frame, draws_per_frame;
BenchHeapCounts heap;
uint64_t steady_frames;

int set_up(FixtureTempDir &dir, DiscVolume **volume)
{
    if (!bench_open_video(640, 480, "640x480"))
        return 0;
    FixtureVolume fv;
    fv.add_path("/race_display/vx8/US/display.gpb", fixture_hud_display_gpb(16, 16), false);
    std::vector<FixtureFont> fonts;
    for (const char *name : {"FC_26", "hn_20R", "VX8meter", "hb_24", "FC_48", "VX8oddmeter", "hm_16", "Gaiji", "hc_20"})
        fonts.push_back(fixture_hud_font(name));
    fv.add_path("/font/race.fnt", fixture_ft01_write(fonts), false);
    fv.add_path("/rtext/raceUS.rt2", fixture_hud_race_text({{"RaceStart", "START"}}), false);
    FixtureCourseMap map;
    const uint8_t grey[3] = {90, 90, 90};
    map.image = fixture_hud_picture(64, 32, grey);
    fv.add_path("/crs/oval", fixture_hud_course(map), false);
    *volume = disc_open_volume(dir.write("VX8.VOL", fv.build()).c_str(), nullptr);
    hud = *volume ? hud_create(*volume) : nullptr;
    if (!hud)
        return 0;
    while (!hud_preload_font(hud))
        ;
    hud_load_course_map(hud, "oval");
    for (int i = 0; i < 8; i++)
        hud_post_message(hud, "1'23.456", 0x80C8C8C8u, 0, 0, 1e9f, 1);
    frame.meter_style = 1;
    frame.extras = 1;
    frame.turbo = 1;
    frame.boost = 1.0f;
    frame.position = 3;
    frame.lap = 2;
    frame.total_laps = 5;
    frame.lap_time = 61234;
    frame.best_time = frame.last_time = 59000;
    frame.speed = 50.0f;
    frame.engine_speed = 6000.0f;
    frame.rev_limit = 7000.0f;
    frame.rev_dial_max = 8000;
    frame.speed_dial_max = 240.0f;
    frame.gear = 3;
    frame.throttle = 0.8f;
    frame.brake = 0.2f;
    frame.lateral_g = 0.5f;
    frame.fuel = 40.0f;
    frame.fuel_capacity = 80.0f;
    frame.sign1_flag = 1;
    frame.map_cars = 100;
    for (int i = 0; i < 100; i++) {
        frame.car_x[i] = (float)(i % 10) * 5.0f - 25.0f;
        frame.car_z[i] = (float)(i / 10) * 3.0f - 15.0f;
        frame.car_state[i] = 3;
    }
    return 1;
}

void BM_HudDraw(benchmark::State &state)
{
    uint64_t frames = 0;
    for (auto _ : state) {
        video_begin_frame();
        uint64_t q0, q1, d0, d1;
        video_batch_counters(&d0, &q0);
        BenchHeapCounts at;
        int steady = frames++ >= 4;
        if (steady)
            bench_heap_begin(&at);
        uint64_t t0 = plat_now_ns();
        hud_draw(hud, &frame, 1.0f / 60.0f);
        video_flush_quads();
        double ns = (double)(plat_now_ns() - t0);
        if (steady) {
            bench_heap_end(&at, &heap);
            steady_frames++;
        }
        video_batch_counters(&d1, &q1);
        quads_per_frame = q1 - q0;
        draws_per_frame = d1 - d0;
        video_end_frame();
        state.SetIterationTime(ns * 1e-9);
    }
}

void BM_BareQuads(benchmark::State &state)
{
    const uint8_t white[4] = {255, 255, 255, 255};
    for (auto _ : state) {
        video_begin_frame();
        video_set_virtual_screen(640.0f, 480.0f);
        uint64_t t0 = plat_now_ns();
        uint64_t run = draws_per_frame ? (quads_per_frame + draws_per_frame - 1) / draws_per_frame : quads_per_frame;
        for (uint64_t i = 0; i < quads_per_frame; i++)
            video_draw_quad(hud->elements[run ? i / run % HUD_ELEMENT_COUNT : 0].texture, (float)(i % 64) * 10.0f,
                            (float)(i / 64 % 48) * 10.0f, 16, 16, 0, 0, 1, 1, white);
        video_flush_quads();
        double ns = (double)(plat_now_ns() - t0);
        video_set_virtual_screen(640.0f, 448.0f);
        video_end_frame();
        state.SetIterationTime(ns * 1e-9);
    }
}

BENCHMARK(BM_HudDraw)->UseManualTime()->MinTime(1.0);
BENCHMARK(BM_BareQuads)->UseManualTime()->MinTime(1.0);

} // namespace

int main(int argc, char **argv)
{
    FixtureTempDir dir;
    DiscVolume *volume = nullptr;
    if (!set_up(dir, &volume))
        return 1;
    int result = bench_main_with_ratios(argc, argv, {{"BM_HudDraw/min_time:1.000/manual_time",
                                                      "BM_BareQuads/min_time:1.000/manual_time"}});
    printf("hud: %llu quads and %llu draws a frame; heap allocations per steady frame: ours %.2f, all %.2f\n",
           (unsigned long long)quads_per_frame, (unsigned long long)draws_per_frame, steady_frames ? (double)heap.ours / (double)steady_frames : 0.0,
           steady_frames ? (double)heap.all / (double)steady_frames : 0.0);
    hud_destroy(hud);
    disc_close_volume(volume);
    bench_close_video();
    return result;
}
