/*
 * bench_ui_project: loading a menu project of 3,000 widgets (read from a
 * game volume, parsed, every page built) and building a 3,000-widget
 * snippet, each beside the reference of parsing the same text alone.
 */
#include "ui/ui.h"

#include "bench/bench_ratio.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_project.h"

#include <string>
#include <vector>

// Generates layout text for 30 x 100 widgets and times three routes through it: a whole project
// from a volume file, a snippet added to a loaded project, and the bare parse. The page body is
// shared text that the callers wrap either as project pages or as one Composite. BenchVolume
// supplies the opened volume for the first two. Teardown is paused out of the timing in all three.
enum { BENCH_PAGES = 30, BENCH_PER_PAGE = 100 };

// Returns only the inside of a widget: the last brace closes the children list, and the caller
// must supply the outer pair.
static std::string bench_page_body(int widgets)
{
    std::string s = "geometry rectangle {0 0 640 480} children [" + std::to_string(widgets) + "] {\n";
    for (int i = 0; i < widgets; i++)
        s += "  TextFace { name string {\"face" + std::to_string(i) +
             "\"} geometry rectangle {2 20 556 348} text string {\"label\"} color [1] { RGBA {150 150 155 255} } }\n";
    return s + "}";
}

static std::string bench_project_text()
{
    std::vector<std::pair<std::string, std::string>> pages;
    for (int i = 0; i < BENCH_PAGES; i++)
        pages.push_back({"Page" + std::to_string(i), bench_page_body(BENCH_PER_PAGE)});
    return fixture_project_layout(pages);
}

// One Composite with all 3000 children, so 3001 widgets in a single tree.
static std::string bench_snippet_text()
{
    return "Composite { " + bench_page_body(BENCH_PAGES * BENCH_PER_PAGE) + " }";
}

struct BenchVolume {
    FixtureTempDir dir;
    DiscVolume *volume = nullptr;
    BenchVolume(const std::string &layout)
    {
        FixtureVolume fv;
        FixtureProject p;
        p.name = "bench";
        p.layout = layout;
        p.add_to(fv);
        std::string path = dir.write("VX8.VOL", fv.build());
        volume = disc_open_volume(path.c_str(), nullptr);
    }
    // The destructor body runs before the members go, so the volume is closed while its folder
    // still exists.
    ~BenchVolume() { disc_close_volume(volume); }
};

static void BM_ProjectLoadAndBuild3000(benchmark::State &state)
{
    BenchVolume bv(bench_project_text());
    for (auto _ : state) {
        UiProject *project = ui_load_project(bv.volume, "bench", nullptr, 0);
        // Asking for every page's root within the timed part makes the building of all 30 pages
        // count, not just the load.
        for (int32_t page = 0; page < ui_page_count(project); page++)
            benchmark::DoNotOptimize(ui_page_root(project, page));
        state.PauseTiming();
        ui_destroy_project(project);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ProjectLoadAndBuild3000)->Unit(benchmark::kMillisecond);

static void BM_SnippetParseAndBuild3000(benchmark::State &state)
{
    // The project only has to exist for the snippet, so its one page is empty.
    BenchVolume bv(fixture_project_layout({{"Main", ""}}));
    std::string text = bench_snippet_text();
    for (auto _ : state) {
        state.PauseTiming();
        // Loaded anew and untimed each round, so that every snippet meets a project in the same
        // state.
        UiProject *project = ui_load_project(bv.volume, "bench", nullptr, 0);
        state.ResumeTiming();
        benchmark::DoNotOptimize(ui_widget_from_text(project, 0, text.c_str()));
        state.PauseTiming();
        ui_destroy_project(project);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_SnippetParseAndBuild3000)->Unit(benchmark::kMillisecond);

static void BM_LayoutParseOnly3000(benchmark::State &state)
{
    // Uses the snippet's text for both ratios. Against the project load the widget count is equal,
    // but the wrapping differs and names run to face2999 instead of restarting at face0 on each
    // page.
    std::string text = bench_snippet_text();
    for (auto _ : state) {
        UiLayoutNode *node = ui_layout_parse(text.data(), text.size(), nullptr, 0);
        benchmark::DoNotOptimize(node);
        state.PauseTiming();
        ui_layout_free(node);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_LayoutParseOnly3000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return bench_main_with_ratios(argc, argv,
                                  {{"BM_ProjectLoadAndBuild3000", "BM_LayoutParseOnly3000"},
                                   {"BM_SnippetParseAndBuild3000", "BM_LayoutParseOnly3000"}});
}
