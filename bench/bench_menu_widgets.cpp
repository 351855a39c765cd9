/*
 * bench_menu_widgets: two costs of the menu host's widget methods, each
 * against a reference in the same run.
 *
 * - A script loop reading a widget method and calling it (every read
 *   binds a fresh native) against the same loop calling a native kept as
 *   a plain member of the widget object (goal: at most 1.5).
 * - setItemCount(2048) filling a list from its template, with the script
 *   members carried over, against 2,048 ui_clone_widget and
 *   ui_append_child calls (goal: at most 1.3).
 */
#include "bench/bench_ratio.h"
#include "menu/menu_testing.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_menu.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The calls made by one run of either script loop, and the items built in one round of either item
// benchmark. Both sides of each ratio use the same number, so neither needs scaling.
enum { kCalls = 1000, kItems = 2048 };

/* loop(w): 1000 times w.<name>() */
std::string loop_listing(const std::string &function, const std::string &method)
{
    // Jump targets are instruction indices counted from 0: index 3 is the push of i that starts
    // the test, and 17 is the closing NIL_CONST. An instruction added or removed in the body
    // shifts both targets. Slot 0 holds the argument w and slot 1 the counter i, which makes the
    // two locals declared.
    return "FUNCTION_DEFINE " + function + " unit " + function + " [w] locals 2 {\n"
           "  VARIABLE_PUSH [i] 1  INT_CONST 0  ASSIGN_POP\n"
           "  VARIABLE_EVAL [i] 1  INT_CONST " + std::to_string(kCalls) +
           "  BINARY_OPERATOR <  JUMP_IF_FALSE 17\n"
           "  VARIABLE_EVAL [w] 0  ATTRIBUTE_EVAL [" + method + "]  CALL 0  POP\n"
           "  VARIABLE_PUSH [i] 1  VARIABLE_EVAL [i] 1  INT_CONST 1  BINARY_OPERATOR +  ASSIGN_POP\n"
           "  JUMP 3\n"
           "  NIL_CONST\n"
           "}\n";
}

// The menu project and handles shared by all four benchmarks. dir is declared first, so the folder
// with the volume file is removed last, after the destructor has closed the host and the disc.
struct Bench {
    FixtureTempDir dir;
    DiscVolume *disc = nullptr;
    MenuHost *host = nullptr;
    AdhocContext *vm = nullptr;
    UiWidget *list = nullptr, *item = nullptr, *holder = nullptr;
    AdhocValue method_loop, member_loop, list_object, set_count, count_arg;

    Bench()
    {
        FixtureMenuPage page = {"Main",
                                "children [3] {"
                                " Composite { name string {\"List\"} }"
                                " Composite { name string {\"Holder\"} }"
                                " Composite { name string {\"Item\"} geometry rectangle {0 0 100 20} children [2] {"
                                "   TextFace { name string {\"label\"} text string {\"item\"} }"
                                "   ImageFace { name string {\"icon\"} } } } }",
                                {}};
        FixtureMenuProject p;
        p.name = "bench";
        p.layout_name = "BenchProject";
        p.pages = {page};
        // Both functions come from the same listing and differ only in the attribute name they
        // read, so the difference in time comes from how that attribute is found and called.
        p.script = "unit main [] {\n" +
                   fixture_listing_module({"BenchProject"}, loop_listing("by_method", "getItemCount") +
                                                                loop_listing("by_member", "plainCount")) +
                   "}\n";
        FixtureVolume volume;
        p.add_to(volume);
        std::string path = dir.write("VX8.VOL", volume.build());
        disc = disc_open_volume(path.c_str(), nullptr);
        host = menu_open_project_plain(disc, "bench", nullptr, 0);
        vm = menu_get_script_machine(host);
        menu_start_page(host, 0);

        UiWidget *root = ui_page_root(menu_get_ui_project(host), 0);
        list = ui_find_child(root, "List");
        holder = ui_find_child(root, "Holder");
        item = ui_find_child(root, "Item");
        // The single argument of both loops: the script object of the list, which reaches them as
        // w.
        adhoc_make_object_value(&list_object, menu_widget_object(host, list));
        /* the same answer as getItemCount, kept as a plain member */
        menu_store_native(vm, menu_widget_object(host, list), "plainCount", plain_count, list);
        /* the template's object carries members, as the game's item
         * templates do */
        AdhocValue v;
        adhoc_make_int(&v, 1);
        // Without a member here the template would have nothing for setItemCount to carry over,
        // and that part of its cost would go unmeasured.
        adhoc_set_member(vm, menu_widget_object(host, item), "selected", &v);

        // v is reused to hold the module value, because adhoc_as_object needs the address of a
        // value that outlasts the expression.
        AdhocObject *module = adhoc_as_object(&(v = member(adhoc_root_module(vm), "BenchProject")), ADHOC_KIND_OBJECT);
        method_loop = member(module, "by_method");
        member_loop = member(module, "by_member");
        AdhocValue args[2], out;
        adhoc_make_object_value(&args[0], host->context_module);
        adhoc_make_object_value(&args[1], menu_widget_object(host, item));
        // The template is set once, outside any timing. BM_SetItemCount passes only a count and
        // relies on this call having been made.
        adhoc_call_method(vm, menu_widget_object(host, list), "setItemTemplate", 2, args, &out);
        adhoc_make_int(&count_arg, kItems);
    }

    AdhocValue member(AdhocObject *object, const char *name)
    {
        AdhocValue v;
        adhoc_get_member(vm, object, name, &v);
        return v;
    }

    // data is the list widget handed to menu_store_native, so the answer comes straight from the
    // widget and neither the object nor the arguments are looked at.
    static int32_t plain_count(AdhocContext *, AdhocObject *, void *data, int32_t, AdhocValue *, AdhocValue *out)
    {
        adhoc_make_int(out, ((UiWidget *)data)->child_count);
        return 0;
    }

    ~Bench()
    {
        // The host was opened from the disc, so it is closed first.
        menu_close(host);
        disc_close_volume(disc);
    }
};

// Points at the Bench local to main, so it is valid only while main runs the benchmarks.
Bench *g_bench;

void BM_MethodReadAndCall(benchmark::State &state)
{
    for (auto _ : state) {
        AdhocValue out;
        adhoc_call(g_bench->vm, &g_bench->method_loop, 1, &g_bench->list_object, &out);
        // Each run of the loop leaves about 1000 bound natives behind. They are collected with the
        // timer stopped, so the figure covers binding and calling, and garbage does not pile up
        // from one iteration to the next.
        state.PauseTiming();
        adhoc_collect_garbage(g_bench->vm);
        state.ResumeTiming();
    }
}

void BM_PlainMemberCall(benchmark::State &state)
{
    for (auto _ : state) {
        AdhocValue out;
        adhoc_call(g_bench->vm, &g_bench->member_loop, 1, &g_bench->list_object, &out);
        // The same paused collection as in BM_MethodReadAndCall, so that both sides carry the same
        // timer overhead.
        state.PauseTiming();
        adhoc_collect_garbage(g_bench->vm);
        state.ResumeTiming();
    }
}

/* Every item stays registered in the project until it closes, so both
 * item benchmarks run a fixed number of times. */
enum { kItemRounds = 40 };

void BM_SetItemCount(benchmark::State &state)
{
    for (auto _ : state) {
        AdhocValue out;
        adhoc_call_method(g_bench->vm, menu_widget_object(g_bench->host, g_bench->list), "setItemCount", 1,
                          &g_bench->count_arg, &out);
        state.PauseTiming();
        adhoc_collect_garbage(g_bench->vm);
        state.ResumeTiming();
    }
}

void BM_CloneAndAppend(benchmark::State &state)
{
    UiProject *ui = menu_get_ui_project(g_bench->host);
    UiWidget *holder = g_bench->holder;
    for (auto _ : state) {
        // Each round starts with an empty holder, and emptying it is not timed. Going from the
        // last child down keeps the remaining indices valid while children are removed. Detached
        // clones remain in the project: 40 rounds of 2,048 make 81,920 of them.
        state.PauseTiming();
        for (int32_t i = holder->child_count - 1; i >= 0; i--)
            ui_detach_widget(holder->children[i]);
        state.ResumeTiming();
        for (int i = 0; i < kItems; i++)
            ui_append_child(holder, ui_clone_widget(ui, g_bench->item));
    }
}

BENCHMARK(BM_MethodReadAndCall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainMemberCall)->Unit(benchmark::kMicrosecond);
// A fixed iteration count becomes part of the benchmark's reported name, as "/iterations:40".
BENCHMARK(BM_SetItemCount)->Unit(benchmark::kMillisecond)->Iterations(kItemRounds);
BENCHMARK(BM_CloneAndAppend)->Unit(benchmark::kMillisecond)->Iterations(kItemRounds);

} // namespace

int main(int argc, char **argv)
{
    Bench bench;
    g_bench = &bench;
    // The pairs are matched by reported name, so the 40 written here has to change together with
    // kItemRounds.
    return bench_main_with_ratios(argc, argv,
                                  {{"BM_MethodReadAndCall", "BM_PlainMemberCall"},
                                   {"BM_SetItemCount/iterations:40", "BM_CloneAndAppend/iterations:40"}});
}
