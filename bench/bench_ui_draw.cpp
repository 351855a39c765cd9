/*
 * bench_ui_draw.cpp: one whole menu frame (ui_draw_frame) of a page of
 * 300 widgets (a colour background and image faces from one atlas, in
 * nested containers; goals: under 1 ms of CPU for the walk and under 30 GL
 * draws per frame),
 * beside a named reference: the same number of quads submitted straight
 * to the 2D batch, which is the floor any widget walk stands on.
 * Needs a display (run under xvfb-run with Mesa's llvmpipe).
 */
#include "platform/platform_local.h"
#include "ui/ui.h"

#include "bench/bench_ratio.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_project.h"
#include "tools/fixture/fixture_volume.h"

#include <stdio.h>
#include <stdlib.h>

#include <string>

namespace {

enum { GROUPS = 30, PER_GROUP = 9 };

UiProject *g_project;
DiscVolume *g_volume;
uint64_t g_draws_per_frame;
int32_t g_faces;
VideoTexture *g_texture;
double g_walk_ns, g_plain_ns;
uint64_t g_plain_draws;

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
            snprintf(item, sizeof item,
                     "ImageFace { geometry rectangle {%d %d 12 12} image_path string {\"image/atlas.png\"} }\n",
                     i * 13, (i % 2) * 20);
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
        video_begin_frame();
        video_batch_counters(&draws0, nullptr);
        int32_t drawn = 0, not_drawn = 0;
        uint64_t t0 = plat_now_ns();
        ui_draw_frame(g_project, 0, &drawn, &not_drawn);
        video_flush_quads();
        ns += plat_now_ns() - t0;
        video_batch_counters(&draws1, nullptr);
        video_end_frame();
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
                video_draw_quad(g_texture, (float)((g % 5) * 125 + i * 13), (float)((g / 5) * 75 + (i % 2) * 20),
                                12, 12, 0, 0, 1, 1, c);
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
    fixture_set_env("KIVO_WINDOW_HIDDEN", "1");
    fixture_set_env("KIVO_CAPTURE_SIZE", "640x480");
    VideoConfig config = {};
    config.width = 640;
    config.height = 480;
    if (video_init(&config) != 0) {
        fprintf(stderr, "bench: no GL context (run under xvfb-run)\n");
        return 1;
    }
    FixtureTempDir dir;
    FixtureVolume fv;
    FixtureProject p;
    p.name = "vxmode";
    p.layout = fixture_project_layout({{"Top", page_body()}});
    FixtureProjectPage page;
    page.name = "Top";
    page.package.push_back({"image/atlas.png", fixture_tex1_picture(64, 64, 64, 64, 7)});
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
    g_texture = ui_image(g_project, 0, "image/atlas.png")->texture;
    int widgets = ui_count_widgets(ui_page_root(g_project, 0));
    int rc = bench_main_with_ratios(argc, argv, {{"BM_UiDrawFrame", "BM_PlainQuads"}});
    printf("ui_draw_frame: %d widgets, %d faces drawn, %.1f us of CPU per frame (goal < 1000), plain quads %.1f us, "
           "ratio %.2f; %llu GL draws per frame (goal < 30), plain quads %llu\n",
           widgets, g_faces, g_walk_ns / 1000.0, g_plain_ns / 1000.0, g_plain_ns > 0 ? g_walk_ns / g_plain_ns : 0.0,
           (unsigned long long)g_draws_per_frame, (unsigned long long)g_plain_draws);
    ui_destroy_project(g_project);
    disc_close_volume(g_volume);
    video_shutdown();
    return rc;
}
