/*
 * bench_ui_draw.cpp: one whole menu frame (ui_draw_frame) of a page of
 * 300 widgets (a colour background and image faces from three atlases in
 * runs of three, in nested containers; goal: under 1 ms of CPU for the
 * walk, with the draws the batch's flush rules give: one for the
 * background and one per run of faces from one atlas), beside a named
 * reference: the same quads submitted straight to the 2D batch, which is
 * the floor any widget walk stands on. Also prints the fastest frame and
 * the heap allocations and page faults of a steady frame (goal: none in
 * our code).
 * Needs a display (run under xvfb-run with Mesa's llvmpipe).
 */
#include "platform/platform_testing.h"
#include "ui/ui.h"

#include "bench/bench_heap.h"
#include "bench/bench_ratio.h"
#include "bench/bench_video.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_project.h"
#include "tools/fixture/fixture_volume.h"

#include <stdio.h>
#include <stdlib.h>

#include <string>

namespace {

enum { GROUPS = 30, PER_GROUP = 9, ATLASES = 3, RUN = 3 };

UiProject *g_project;
DiscVolume *g_volume;
uint64_t g_draws_per_frame;
int32_t g_faces;
VideoTexture *g_atlases[ATLASES];
double g_walk_ns, g_plain_ns, g_walk_best_ns;
uint64_t g_plain_draws;
BenchHeapCounts g_heap;
uint64_t g_steady;

/* Faces come in runs of RUN from one atlas, each run from the next. */
int atlas_of(int group, int item)
{
    return (group * PER_GROUP + item) / RUN % ATLASES;
}

std::string atlas_path(int atlas)
{
    return "image/atlas" + std::to_string(atlas) + ".png";
}

std::string page_body()
{
    std::string s = "geometry rectangle {0 0 640 480} children [" + std::to_string(GROUPS + 1) + "] {\n";
    s += "ColorFace { geometry rectangle {0 0 640 480} color [1] { RGBA {20 30 60 255} } }\n";
    for (int g = 0; g < GROUPS; g++) {
        char head[160];
        snprintf(head, sizeof head, "Composite { name string {\"g%d\"} geometry rectangle {%d %d 120 40} children [%d] {\n",
                 g, (g % 5) * 125, (g / 5) * 75, PER_GROUP);
        s += head;
        for (int i = 0; i < PER_GROUP; i++) {
            char item[200];
            snprintf(item, sizeof item, "ImageFace { geometry rectangle {%d %d 12 12} image_path string {\"%s\"} }\n",
                     i * 13, (i % 2) * 20, atlas_path(atlas_of(g, i)).c_str());
            s += item;
        }
        s += "} }\n";
    }
    return s + "}";
}

void BM_UiDrawFrame(benchmark::State &state)
{
    uint64_t draws0 = 0, draws1 = 0, frames = 0, total = 0, ns = 0;
    for (auto _ : state) {
        BenchHeapCounts at;
        int steady = frames >= 3; /* the first frames fill the caches */
        if (steady)
            bench_heap_begin(&at);
        video_begin_frame();
        video_batch_counters(&draws0, nullptr);
        int32_t drawn = 0, not_drawn = 0;
        uint64_t t0 = plat_now_ns();
        ui_draw_frame(g_project, 0, &drawn, &not_drawn);
        video_flush_quads();
        uint64_t spent = plat_now_ns() - t0;
        ns += spent;
        g_walk_best_ns = frames == 0 || (double)spent < g_walk_best_ns ? (double)spent : g_walk_best_ns;
        video_batch_counters(&draws1, nullptr);
        video_end_frame();
        if (steady) {
            bench_heap_end(&at, &g_heap);
            g_steady++;
        }
        g_faces = drawn;
        total += draws1 - draws0;
        frames++;
    }
    g_draws_per_frame = frames ? total / frames : 0;
    g_walk_ns = frames ? (double)ns / (double)frames : 0;
}

void BM_PlainQuads(benchmark::State &state)
{
    const uint8_t c[4] = {200, 90, 200, 255};
    uint64_t frames = 0, ns = 0, draws0 = 0, draws1 = 0, total = 0;
    for (auto _ : state) {
        video_begin_frame();
        video_batch_counters(&draws0, nullptr);
        uint64_t t0 = plat_now_ns();
        video_draw_quad(nullptr, 0, 0, 640, 480, 0, 0, 1, 1, c);
        for (int g = 0; g < GROUPS; g++)
            for (int i = 0; i < PER_GROUP; i++)
                video_draw_quad(g_atlases[atlas_of(g, i)], (float)((g % 5) * 125 + i * 13),
                                (float)((g / 5) * 75 + (i % 2) * 20), 12, 12, 0, 0, 1, 1, c);
        video_flush_quads();
        ns += plat_now_ns() - t0;
        video_batch_counters(&draws1, nullptr);
        total += draws1 - draws0;
        video_end_frame();
        frames++;
    }
    g_plain_draws = frames ? total / frames : 0;
    g_plain_ns = frames ? (double)ns / (double)frames : 0;
}

BENCHMARK(BM_UiDrawFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainQuads)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (!bench_open_video(640, 480, "640x480"))
        return 1;
    FixtureTempDir dir;
    FixtureVolume fv;
    FixtureProject p;
    p.name = "vxmode";
    p.layout = fixture_project_layout({{"Top", page_body()}});
    FixtureProjectPage page;
    page.name = "Top";
    for (int a = 0; a < ATLASES; a++)
        page.package.push_back({atlas_path(a), fixture_tex1_picture(64, 64, 64, 64, 7 + (uint32_t)a)});
    p.pages.push_back(page);
    p.add_to(fv);
    std::string path = dir.write("VX8.VOL", fv.build());
    g_volume = disc_open_volume(path.c_str(), nullptr);
    char error[256] = "";
    g_project = g_volume ? ui_load_project(g_volume, "vxmode", error, sizeof error) : nullptr;
    if (!g_project) {
        fprintf(stderr, "bench: cannot load the page: %s\n", error);
        return 1;
    }
    for (int a = 0; a < ATLASES; a++)
        g_atlases[a] = ui_image(g_project, 0, atlas_path(a).c_str())->texture;
    int widgets = ui_count_widgets(ui_page_root(g_project, 0));
    int rc = bench_main_with_ratios(argc, argv, {{"BM_UiDrawFrame", "BM_PlainQuads"}});
    printf("ui_draw_frame: %d widgets, %d faces drawn, %.1f us of CPU per frame (goal < 1000), plain quads %.1f us, "
           "ratio %.2f; %llu GL draws per frame, plain quads %llu\n",
           widgets, g_faces, g_walk_ns / 1000.0, g_plain_ns / 1000.0, g_plain_ns > 0 ? g_walk_ns / g_plain_ns : 0.0,
           (unsigned long long)g_draws_per_frame, (unsigned long long)g_plain_draws);
    double n = g_steady ? (double)g_steady : 1.0;
    printf("ui_draw_frame: fastest frame %.1f us; per steady frame (%llu frames): %.1f allocations in our code, %.1f "
           "in all (%.0f bytes), %.1f page faults in the process, %.1f in the drawing thread\n",
           g_walk_best_ns / 1000.0, (unsigned long long)g_steady, (double)g_heap.ours / n, (double)g_heap.all / n,
           (double)g_heap.all_bytes / n, (double)g_heap.faults / n, (double)g_heap.thread_faults / n);
    ui_destroy_project(g_project);
    disc_close_volume(g_volume);
    bench_close_video();
    return rc;
}
