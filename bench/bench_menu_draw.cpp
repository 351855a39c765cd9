/*
 * bench_menu_draw.cpp: a host's frame of a dialog page over a page of 300
 * widgets (menu_draw: the touch-overlay check, the scene-view hook, the
 * page beneath, the page, the progress dialog check), against the named
 * reference of the two toolkit calls it makes, ui_draw_page for the page
 * beneath and ui_draw_frame for the dialog, made directly. The time is
 * that of the draw calls and the batch flush, not of the frame around
 * them; every iteration draws both, and the paired ratio of all their
 * frames is printed last. Goal: within 1.05 x. Needs a display (xvfb-run
 * with llvmpipe).
 */
#include "menu/menu_testing.h"
#include "platform/platform_testing.h"

#include "bench/bench_ratio.h"
#include "bench/bench_video.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_menu.h"
#include "tools/fixture/fixture_project.h"

#include <stdio.h>

#include <string>

namespace {

enum { GROUPS = 30, PER_GROUP = 9 };

MenuHost *g_host;
int32_t g_page, g_dialog;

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

std::string dialog_body()
{
    return "geometry rectangle {0 0 640 480} children [2] { ColorFace { geometry rectangle {170 160 300 150} "
           "color [1] { RGBA {0 0 200 255} } } ImageFace { geometry rectangle {200 200 64 64} image_path string "
           "{\"image/atlas.png\"} } }";
}

void draw_menu()
{
    int32_t drawn = 0, not_drawn = 0;
    menu_draw(g_host, &drawn, &not_drawn);
}

void draw_toolkit()
{
    int32_t drawn = 0, not_drawn = 0;
    ui_draw_page(g_host->ui, g_page);
    ui_draw_frame(g_host->ui, g_dialog, &drawn, &not_drawn);
}

/* Both draws of every iteration, over both benchmarks: the paired figure
 * that a load changing between the two runs cannot tilt. */
double g_paired_seconds[2];

/* Every iteration draws a frame of each, in turn first, and times the
 * one measured. */
void run_frames(benchmark::State &state, void (*measured)(void), void (*other)(void))
{
    for (auto _ : state) {
        double seconds[2] = {0, 0};
        for (int pass = 0; pass < 2; pass++) {
            video_begin_frame();
            uint64_t t0 = plat_now_ns();
            (pass == 0 ? measured : other)();
            video_flush_quads();
            seconds[pass] = (double)(plat_now_ns() - t0) / 1e9;
            video_end_frame();
        }
        int menu_first = measured == draw_menu;
        g_paired_seconds[0] += seconds[menu_first ? 0 : 1];
        g_paired_seconds[1] += seconds[menu_first ? 1 : 0];
        state.SetIterationTime(seconds[0]);
    }
}

void BM_MenuDrawDialog(benchmark::State &state)
{
    run_frames(state, draw_menu, draw_toolkit);
}

void BM_ToolkitDrawDialog(benchmark::State &state)
{
    run_frames(state, draw_toolkit, draw_menu);
}

BENCHMARK(BM_MenuDrawDialog)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ToolkitDrawDialog)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (!bench_open_video(640, 480, "640x480"))
        return 1;
    FixtureTempDir dir;
    FixtureVolume fv;
    FixtureMenuProject p;
    p.name = "vxmode";
    p.layout_name = "VXmodeProject";
    p.pages = {{"Top", page_body(), {{"image/atlas.png", fixture_tex1_picture(64, 64, 64, 64, 7)}}},
               {"SaveDialog", dialog_body(), {}}};
    std::string error;
    if (!p.add_to(fv, &error)) {
        fprintf(stderr, "bench: %s\n", error.c_str());
        return 1;
    }
    std::string path = dir.write("VX8.VOL", fv.build());
    DiscVolume *volume = disc_open_volume(path.c_str(), nullptr);
    char message[256] = "";
    g_host = volume ? menu_open_project_plain(volume, "vxmode", message, sizeof message) : nullptr;
    if (!g_host) {
        fprintf(stderr, "bench: cannot open the project: %s\n", message);
        return 1;
    }
    g_page = 0;
    g_dialog = 1;
    g_host->page_stack[0] = g_page;
    g_host->page_stack[1] = g_dialog;
    g_host->page_depth = 2;
    int widgets = ui_count_widgets(ui_page_root(g_host->ui, g_page));
    printf("menu_draw: a dialog over a page of %d widgets\n", widgets);
    int rc = bench_main_with_ratios(argc, argv, {{"BM_MenuDrawDialog/manual_time", "BM_ToolkitDrawDialog/manual_time"}});
    if (g_paired_seconds[1] > 0)
        printf("ratio: menu_draw / ui_draw_page + ui_draw_frame = %.3f (time, paired frames; goal 1.05)\n",
               g_paired_seconds[0] / g_paired_seconds[1]);
    menu_close(g_host);
    disc_close_volume(volume);
    bench_close_video();
    return rc;
}
