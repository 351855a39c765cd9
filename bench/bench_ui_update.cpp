/*
 * bench_ui_update: one menu frame of a page of 300 widgets (packed boxes,
 * a grid, carousels and vertical lists, gliding widgets): the frame update
 * with its widget steps and the packing layout, beside the reference of
 * only walking the same tree. The goal is under 0.5 ms per frame.
 */
#include "ui/ui.h"

#include "bench/bench_ratio.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_project.h"

#include <string>

// Builds a page of nested boxes, loads it through a temporary volume and times one frame's work on
// it: moving selections and cursor, updating, then laying out the tree. BenchProject does the
// setup and teardown outside the loops for both benchmarks, and each gets its own copy. The
// reference only counts the widgets of an identical tree, which puts a floor under any pass that
// visits them all.
static std::string bench_items(int n, const char *extra)
{
    std::string s = "children [" + std::to_string(n) + "] {";
    for (int i = 0; i < n; i++)
        s += std::string(" Composite { packing digit {1} ") + extra + " geometry rectangle {0 0 40 20} }";
    return s + " }";
}

/* 12 groups of 25: 6 stacked boxes, 2 grids, 2 carousels, 2 vertical lists. */
static std::string bench_page()
{
    std::string s = "geometry rectangle {0 0 640 480} children [12] {";
    // g % 6 runs through the cases twice, giving 4 VBox, 4 HBox, 2 MBox and 2 SelectBox. Each has
    // 24 items, so 12 x 25 = 300 widgets below the root.
    for (int g = 0; g < 12; g++) {
        switch (g % 6) {
        case 0: case 1:
            s += " VBox { packing digit {1} spacing digit {2} pad_top digit {4} geometry rectangle {0 0 200 400} " +
                 bench_items(24, "pack_expand_x digit {1} pack_fill_x digit {1}") + " }";
            break;
        case 2: case 3:
            s += " HBox { packing digit {1} geometry rectangle {0 0 600 40} " +
                 bench_items(24, "pack_expand_x digit {1}") + " }";
            break;
        case 4:
            s += " MBox { packing digit {1} column digit {4} geometry rectangle {0 0 300 300} " +
                 bench_items(24, "pack_expand_x digit {1} pack_fill_x digit {1}") + " }";
            break;
        default:
            s += std::string(" SelectBox { magnify_ratio digit {1.5} spacing digit {8} geometry rectangle {0 0 400 60} ") +
                 bench_items(24, "") + " }";
            break;
        }
    }
    return s + " }";
}

struct BenchProject {
    FixtureTempDir dir;
    DiscVolume *volume = nullptr;
    UiProject *project = nullptr;
    UiWidget *root = nullptr;
    BenchProject()
    {
        FixtureVolume fv;
        FixtureProject p;
        p.name = "bench";
        p.layout = fixture_project_layout({{"Main", bench_page()}});
        p.add_to(fv);
        std::string path = dir.write("VX8.VOL", fv.build());
        volume = disc_open_volume(path.c_str(), nullptr);
        project = ui_load_project(volume, "bench", nullptr, 0);
        root = ui_page_root(project, 0);
        // Set by hand, so the first timed frame already counts the cursor as placed.
        project->cursor_placed = 1;
    }
    ~BenchProject()
    {
        // The project goes before the volume it was loaded from, and the folder last, as a member.
        ui_destroy_project(project);
        disc_close_volume(volume);
    }
};

static void BM_UpdateAndLayout300(benchmark::State &state)
{
    BenchProject b;
    // Drives all movement, so each run repeats the same sequence. At frame 14 child 3 selects item
    // (2 + 3) % 24 = 5; the modulus keeps the index within the 24 items.
    int frame = 0;
    for (auto _ : state) {
        /* keep lists and the cursor moving */
        for (int32_t i = 0; i < b.root->child_count; i++)
            b.root->children[i]->selection = (frame / 7 + i) % 24;
        // The target changes every frame: frame 61 takes child 1 at x = 110. The 12 must match the
        // number of groups on the page.
        ui_set_cursor_target(b.project, b.root->children[frame % 12], 10.0f * (frame % 50), 40, 30, 20);
        ui_update(b.project, 0, 1.0f / 60.0f);
        ui_layout_tree(b.project, b.root);
        // Cleared so that the next round's call starts with no target set.
        b.project->cursor_target_set = 0;
        frame++;
    }
    benchmark::DoNotOptimize(b.project->cursor_x);
}
BENCHMARK(BM_UpdateAndLayout300)->Unit(benchmark::kMicrosecond);

static void BM_TreeWalk300(benchmark::State &state)
{
    BenchProject b;
    // Nothing moves here, so every round walks the same tree.
    for (auto _ : state)
        benchmark::DoNotOptimize(ui_count_widgets(b.root));
}
BENCHMARK(BM_TreeWalk300)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return bench_main_with_ratios(argc, argv, {{"BM_UpdateAndLayout300", "BM_TreeWalk300"}});
}
