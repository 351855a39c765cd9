/*
 * bench_menu: one menu frame (menu_advance over 1/60 s: a widget step of
 * a 500-widget page and a tick that runs 20 watchers and 64 queued
 * script events) against the same 84 script calls made directly with
 * adhoc_call. The ratio is the host's own cost per frame on top of the
 * scripts it runs (goal: at most 1.2); the tick alone shows the part of
 * it that is not the toolkit's widget step.
 */
#include "bench/bench_ratio.h"
#include "menu/menu.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_menu.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

enum { kWidgets = 500, kWatchers = 20, kEvents = 64 };

/* The handler every watcher and event runs: a little arithmetic and a
 * widget property read, as the game's tick handlers do. */
const char *kHandler = R"(
  FUNCTION_DEFINE handler unit handler [context] locals 2 {
    VARIABLE_PUSH [i] 1  INT_CONST 0  ASSIGN_POP
    VARIABLE_EVAL [i] 1  INT_CONST 20  BINARY_OPERATOR <  JUMP_IF_FALSE 13
    VARIABLE_PUSH [i] 1  VARIABLE_EVAL [i] 1  INT_CONST 1  BINARY_OPERATOR +  ASSIGN_POP
    JUMP 3
    VARIABLE_PUSH [seen] -1  VARIABLE_EVAL [BenchProject Main Title x] -1  ATTRIBUTE_EVAL [x]  ASSIGN_POP
  })";

struct Bench {
    FixtureTempDir dir;
    DiscVolume *disc = nullptr;
    MenuHost *host = nullptr;
    AdhocContext *vm = nullptr;
    AdhocValue handler, context, event_ctor, push;

    Bench()
    {
        std::string children;
        for (int i = 0; i < kWidgets - 2; i++)
            children += " Composite { geometry rectangle {1 2 30 10} }";
        FixtureMenuPage page = {"Main",
                                "children [" + std::to_string(kWidgets - 1) + "] {" + children +
                                    " TextFace { name string {\"Title\"} text string {\"t\"} } }",
                                {}};
        FixtureMenuProject p;
        p.name = "bench";
        p.layout_name = "BenchProject";
        p.pages = {page};
        p.script = "unit main [] {\n" + fixture_listing_module({"BenchProject"}, kHandler) + "}\n";
        FixtureVolume volume;
        p.add_to(volume);
        std::string path = dir.write("VX8.VOL", volume.build());
        disc = disc_open_volume(path.c_str(), nullptr);
        host = menu_open_project_plain(disc, "bench", nullptr, 0);
        vm = menu_get_script_machine(host);
        /* page handlers receive the context module: the page's `enter`
         * hands it over */
        UiWidget *page_root = ui_page_root(menu_get_ui_project(host), 0);
        menu_bind_native(host, page_root, "enter", grab_context, &context);
        menu_start_page(host, 0);

        AdhocObject *root = adhoc_root_module(vm);
        AdhocValue project, main_value, menu_value, watcher_ctor;
        adhoc_get_member(vm, root, "BenchProject", &project);
        adhoc_get_member(vm, adhoc_as_object(&project, ADHOC_KIND_OBJECT), "handler", &handler);
        adhoc_get_member(vm, root, "main", &main_value);
        adhoc_get_member(vm, adhoc_as_object(&main_value, ADHOC_KIND_OBJECT), "menu", &menu_value);
        AdhocObject *menu = adhoc_as_object(&menu_value, ADHOC_KIND_OBJECT);
        adhoc_get_member(vm, menu, "MScriptWatcher", &watcher_ctor);
        adhoc_get_member(vm, menu, "MFunctionEvent", &event_ctor);
        adhoc_get_member(vm, adhoc_as_object(&context, ADHOC_KIND_OBJECT), "pushEvent", &push);
        for (int i = 0; i < kWatchers; i++) {
            AdhocValue args[2] = {context, handler}, watcher, appended;
            adhoc_call(vm, &watcher_ctor, 2, args, &watcher);
            adhoc_call_method(vm, adhoc_as_object(&watcher, ADHOC_KIND_OBJECT), "append", 0, nullptr, &appended);
        }
        make_events();
    }

    static int32_t grab_context(AdhocContext *, AdhocObject *, void *data, int32_t argc, AdhocValue *argv,
                                AdhocValue *out)
    {
        if (argc > 0)
            *(AdhocValue *)data = argv[0];
        adhoc_make_nil(out);
        return 0;
    }

    /* The same 64 events are queued again for every frame, so that the
     * frames leave no garbage of their own making behind. */
    AdhocValue events[kEvents];

    /* kept alive by one pinned array, as a script would keep them in a
     * member, so that the pin list stays as short as in a game */
    void make_events()
    {
        AdhocObject *keep = adhoc_new_array(vm);
        AdhocValue keep_value;
        adhoc_make_object_value(&keep_value, keep);
        adhoc_pin(vm, &keep_value);
        for (int i = 0; i < kEvents; i++) {
            AdhocValue args[2] = {handler, context};
            adhoc_call(vm, &event_ctor, 2, args, &events[i]);
            adhoc_array_push(vm, keep, &events[i]);
        }
    }

    void queue_events()
    {
        for (int i = 0; i < kEvents; i++) {
            AdhocValue out;
            adhoc_call(vm, &push, 1, &events[i], &out);
        }
    }

    ~Bench()
    {
        menu_close(host);
        disc_close_volume(disc);
    }
};

Bench *g_bench;

void BM_MenuAdvance(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        g_bench->queue_events();
        state.ResumeTiming();
        menu_advance(g_bench->host, 1.0 / 60.0);
    }
}

/* The tick alone: the host's bookkeeping around the same calls, without
 * the toolkit's widget step. */
void BM_MenuTick(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        g_bench->queue_events();
        state.ResumeTiming();
        menu_tick(g_bench->host);
    }
}

void BM_AdhocCalls(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        state.ResumeTiming();
        for (int i = 0; i < kWatchers + kEvents; i++) {
            AdhocValue out;
            adhoc_call(g_bench->vm, &g_bench->handler, 1, &g_bench->context, &out);
        }
    }
}

BENCHMARK(BM_MenuAdvance)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MenuTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AdhocCalls)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    Bench bench;
    g_bench = &bench;
    return bench_main_with_ratios(argc, argv, {{"BM_MenuAdvance", "BM_AdhocCalls"}, {"BM_MenuTick", "BM_AdhocCalls"}});
}
