/*
 * bench_adhoc: the script machine against the Lua 5.4 interpreter (Debian
 * lua5.4) on the same small programs, both timed in this one run on the
 * same core: a counting loop, recursive Fibonacci, string building, map
 * filling and reading, array pushes, number formatting, method calls on an
 * instance, and widget property reads and writes as menu scripts do them.
 *
 * Each side repeats batches of runs (a batch lasts about 10 ms; on our
 * side each run is followed by the collection request a host makes
 * between entries) and reports the minimum time per run over the batches; "ratio: adhoc/X / lua/X" is our
 * time over Lua's, below 1 is faster. Then the pause of one collection
 * with 200,000 and 1,000,000 live objects, once with empty arrays and
 * once with a mix of objects, strings and arrays as menus keep them.
 */
#include "adhoc/adhoc.h"
#include "bench/bench_ratio.h"
#include "tools/fixture/fixture_adhoc.h"

#include <benchmark/benchmark.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Program {
    const char *name;
    const char *setup;   /* listing run once per context before the timed runs, or null */
    const char *listing; /* the timed run */
    const char *lua_setup;
    const char *lua;
};

const Program kPrograms[] = {
    {"count", nullptr, R"(
        unit count [] locals 1 {
          VARIABLE_PUSH [i] 0  INT_CONST 0  ASSIGN_POP
          VARIABLE_EVAL [i] 0  INT_CONST 90000  BINARY_OPERATOR <  JUMP_IF_FALSE 13
          VARIABLE_PUSH [i] 0  VARIABLE_EVAL [i] 0  INT_CONST 1  BINARY_OPERATOR +  ASSIGN_POP
          JUMP 3
        })",
     "", "local i = 0 while i < 90000 do i = i + 1 end"},
    {"fib", R"(
        unit fibdef [] {
          FUNCTION_DEFINE fib unit fib [n] locals 1 {
            VARIABLE_EVAL [n] 0  INT_CONST 2  BINARY_OPERATOR <  JUMP_IF_FALSE 7
            VARIABLE_EVAL [n] 0  POP_OLD  SET_STATE 1
            VARIABLE_EVAL [fib] -1  VARIABLE_EVAL [n] 0  INT_CONST 1  BINARY_OPERATOR -  CALL 1
            VARIABLE_EVAL [fib] -1  VARIABLE_EVAL [n] 0  INT_CONST 2  BINARY_OPERATOR -  CALL 1
            BINARY_OPERATOR +  POP_OLD
          }
        })",
     R"(
        unit fibmain [] {
          VARIABLE_EVAL [fib] -1  INT_CONST 20  CALL 1  POP
        })",
     "function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end", "fib(20)"},
    {"string", nullptr, R"(
        unit build [] locals 2 {
          VARIABLE_PUSH [s] 0  STRING_CONST ""  ASSIGN_POP
          VARIABLE_PUSH [i] 1  INT_CONST 0  ASSIGN_POP
          VARIABLE_EVAL [i] 1  INT_CONST 2000  BINARY_OPERATOR <  JUMP_IF_FALSE 21
          VARIABLE_PUSH [s] 0  VARIABLE_EVAL [s] 0  STRING_CONST x  BINARY_OPERATOR +  ASSIGN_POP
          VARIABLE_PUSH [i] 1  VARIABLE_EVAL [i] 1  INT_CONST 1  BINARY_OPERATOR +  ASSIGN_POP
          JUMP 6
        })",
     "", "local s = '' local i = 0 while i < 2000 do s = s .. 'x' i = i + 1 end"},
    {"map", nullptr, R"(
        unit map [] locals 3 {
          VARIABLE_PUSH [m] 0  MAP_CONST  ASSIGN_POP
          VARIABLE_PUSH [i] 1  INT_CONST 0  ASSIGN_POP
          VARIABLE_EVAL [i] 1  INT_CONST 200  BINARY_OPERATOR <  JUMP_IF_FALSE 21
          VARIABLE_EVAL [m] 0  VARIABLE_EVAL [i] 1  ELEMENT_PUSH  VARIABLE_EVAL [i] 1  ASSIGN_POP
          VARIABLE_PUSH [i] 1  VARIABLE_EVAL [i] 1  INT_CONST 1  BINARY_OPERATOR +  ASSIGN_POP
          JUMP 6
          VARIABLE_PUSH [i] 1  INT_CONST 0  ASSIGN_POP
          VARIABLE_PUSH [t] 2  INT_CONST 0  ASSIGN_POP
          VARIABLE_EVAL [i] 1  INT_CONST 200  BINARY_OPERATOR <  JUMP_IF_FALSE 44
          VARIABLE_PUSH [t] 2  VARIABLE_EVAL [t] 2  VARIABLE_EVAL [m] 0  VARIABLE_EVAL [i] 1  ELEMENT_EVAL
          BINARY_OPERATOR +  ASSIGN_POP
          VARIABLE_PUSH [i] 1  VARIABLE_EVAL [i] 1  INT_CONST 1  BINARY_OPERATOR +  ASSIGN_POP
          JUMP 27
        })",
     "",
     "local m = {} local i = 0 while i < 200 do m[i] = i i = i + 1 end "
     "i = 0 local t = 0 while i < 200 do t = t + m[i] i = i + 1 end"},
    {"push", nullptr, R"(
        unit push [] locals 2 {
          VARIABLE_PUSH [a] 0  ARRAY_CONST 0  ASSIGN_POP
          VARIABLE_PUSH [i] 1  INT_CONST 0  ASSIGN_POP
          VARIABLE_EVAL [i] 1  INT_CONST 2000  BINARY_OPERATOR <  JUMP_IF_FALSE 21
          VARIABLE_EVAL [a] 0  ATTRIBUTE_EVAL [push]  VARIABLE_EVAL [i] 1  CALL 1  POP
          VARIABLE_PUSH [i] 1  VARIABLE_EVAL [i] 1  INT_CONST 1  BINARY_OPERATOR +  ASSIGN_POP
          JUMP 6
        })",
     "", "local a = {} local i = 0 while i < 2000 do table.insert(a, i) i = i + 1 end"},
    {"format", nullptr, R"(
        unit format [] locals 2 {
          VARIABLE_PUSH [a] 0  ARRAY_CONST 0  ASSIGN_POP
          VARIABLE_PUSH [i] 1  INT_CONST 0  ASSIGN_POP
          VARIABLE_EVAL [i] 1  INT_CONST 2000  BINARY_OPERATOR <  JUMP_IF_FALSE 21
          STRING_CONST "%05d"  ATTRIBUTE_EVAL [format]  VARIABLE_EVAL [i] 1  CALL 1  POP
          VARIABLE_PUSH [i] 1  VARIABLE_EVAL [i] 1  INT_CONST 1  BINARY_OPERATOR +  ASSIGN_POP
          JUMP 6
        })",
     "", "local i = 0 while i < 2000 do local s = string.format('%05d', i) i = i + 1 end"},
    /* c.add(i) on an instance: the method found through the class, bound
     * to the instance, reading and writing the instance's member */
    {"methods", R"(
        unit counter [] {
          CLASS_DEFINE Counter []
          ATTRIBUTE_DEFINE n
          METHOD_DEFINE __init__ unit __init__ [] { VARIABLE_PUSH [n] -1  INT_CONST 0  ASSIGN_POP }
          METHOD_DEFINE add unit add [k] locals 1 {
            VARIABLE_PUSH [n] -1  VARIABLE_EVAL [n] -1  VARIABLE_EVAL [k] 0  BINARY_OPERATOR +  ASSIGN_POP
          }
          SET_STATE 0
        })",
     R"(
        unit methods [] locals 2 {
          VARIABLE_PUSH [c] 0  VARIABLE_EVAL [Counter] -1  CALL 0  ASSIGN_POP
          VARIABLE_PUSH [i] 1  INT_CONST 0  ASSIGN_POP
          VARIABLE_EVAL [i] 1  INT_CONST 20000  BINARY_OPERATOR <  JUMP_IF_FALSE 22
          VARIABLE_EVAL [c] 0  ATTRIBUTE_EVAL [add]  VARIABLE_EVAL [i] 1  CALL 1  POP
          VARIABLE_PUSH [i] 1  VARIABLE_EVAL [i] 1  INT_CONST 1  BINARY_OPERATOR +  ASSIGN_POP
          JUMP 7
        })",
     "local Counter = {} Counter.__index = Counter "
     "function Counter.new() return setmetatable({n = 0}, Counter) end "
     "function Counter:add(k) self.n = self.n + k end",
     "local c = Counter.new() local i = 0 while i < 20000 do c:add(i) i = i + 1 end"},
    /* a page's widget moved, scaled and faded: property reads and writes */
    {"widgets", R"(
        unit widget [] {
          CLASS_DEFINE Widget []
          ATTRIBUTE_DEFINE x  ATTRIBUTE_DEFINE y  ATTRIBUTE_DEFINE alpha  ATTRIBUTE_DEFINE visible
          METHOD_DEFINE __init__ unit __init__ [] {
            VARIABLE_PUSH [x] -1  INT_CONST 0  ASSIGN_POP
            VARIABLE_PUSH [y] -1  INT_CONST 0  ASSIGN_POP
            VARIABLE_PUSH [alpha] -1  INT_CONST 255  ASSIGN_POP
            VARIABLE_PUSH [visible] -1  BOOL_CONST 1  ASSIGN_POP
          }
          SET_STATE 0
        })",
     R"(
        unit frame [] locals 2 {
          VARIABLE_PUSH [w] 0  VARIABLE_EVAL [Widget] -1  CALL 0  ASSIGN_POP
          VARIABLE_PUSH [i] 1  INT_CONST 0  ASSIGN_POP
          VARIABLE_EVAL [i] 1  INT_CONST 5000  BINARY_OPERATOR <  JUMP_IF_FALSE 50
          VARIABLE_EVAL [w] 0  ATTRIBUTE_PUSH x  VARIABLE_EVAL [w] 0  ATTRIBUTE_EVAL [x]  INT_CONST 1
          BINARY_OPERATOR +  ASSIGN_POP
          VARIABLE_EVAL [w] 0  ATTRIBUTE_PUSH y  VARIABLE_EVAL [w] 0  ATTRIBUTE_EVAL [x]  INT_CONST 2
          BINARY_OPERATOR *  ASSIGN_POP
          VARIABLE_EVAL [w] 0  ATTRIBUTE_EVAL [x]  INT_CONST 100  BINARY_OPERATOR >  JUMP_IF_FALSE 34
          VARIABLE_EVAL [w] 0  ATTRIBUTE_PUSH x  INT_CONST 0  ASSIGN_POP
          VARIABLE_EVAL [w] 0  ATTRIBUTE_EVAL [visible]  JUMP_IF_FALSE 44
          VARIABLE_EVAL [w] 0  ATTRIBUTE_PUSH alpha  VARIABLE_EVAL [w] 0  ATTRIBUTE_EVAL [alpha]  INT_CONST 1
          BINARY_OPERATOR -  ASSIGN_POP
          VARIABLE_PUSH [i] 1  VARIABLE_EVAL [i] 1  INT_CONST 1  BINARY_OPERATOR +  ASSIGN_POP
          JUMP 7
        })",
     "local Widget = {} Widget.__index = Widget "
     "function Widget.new() return setmetatable({x = 0, y = 0, alpha = 255, visible = true}, Widget) end",
     "local w = Widget.new() local i = 0 while i < 5000 do "
     "w.x = w.x + 1 w.y = w.x * 2 if w.x > 100 then w.x = 0 end "
     "if w.visible then w.alpha = w.alpha - 1 end i = i + 1 end"},
};

/* batches per side; each lasts about this long */
const int kBatches = 40;
const double kBatchSeconds = 0.010;

double cpu_seconds()
{
    return (double)std::clock() / CLOCKS_PER_SEC;
}

void sink(void *, const char *) {}

AdhocCodeUnit *load(const char *listing)
{
    std::vector<uint8_t> bytes = fixture_adhoc_assemble(listing);
    return adhoc_load_script(bytes.data(), bytes.size(), nullptr, 0);
}

/* a context with the program's setup run, or null */
AdhocContext *prepared_context(const Program &p)
{
    AdhocContext *ctx = adhoc_create();
    adhoc_set_error_sink(ctx, sink, nullptr);
    if (p.setup) {
        AdhocCodeUnit *setup = load(p.setup);
        if (!setup || adhoc_run_script(ctx, setup) != 0) {
            adhoc_destroy(ctx);
            return nullptr;
        }
    }
    return ctx;
}

/* seconds per run: the minimum over the batches; 0 when the program fails.
 * The runs share one context, as a host's entries do, made afresh (and
 * warmed by one untimed batch) every few thousand runs: a program that
 * makes one object per run but much storage, like the map filling, would
 * otherwise reach the memory limit before the object count calls for a
 * collection. */
double adhoc_seconds(const Program &p, uint64_t *instructions)
{
    const int runs_per_context = 3000;
    int per_batch = 0;
    double best = 0;
    AdhocContext *ctx = nullptr;
    AdhocCodeUnit *unit = nullptr;
    int context_runs = 0;
    for (int batch = -1; batch < kBatches;) {
        if (!ctx || context_runs + per_batch > runs_per_context) {
            adhoc_destroy(ctx);
            ctx = prepared_context(p);
            unit = ctx ? load(p.listing) : nullptr;
            if (!unit) {
                adhoc_destroy(ctx);
                return 0;
            }
            context_runs = 0;
        }
        double t0 = cpu_seconds();
        int runs = 0;
        bool failed = false;
        /* the first batch finds how many runs fill one */
        while (per_batch == 0 ? cpu_seconds() - t0 < kBatchSeconds : runs < per_batch) {
            failed |= adhoc_run_script(ctx, unit) != 0;
            if (runs == 0)
                *instructions = 1000000u - adhoc_set_budget(ctx, 0);
            adhoc_collect_garbage(ctx);
            runs++;
        }
        double t = (cpu_seconds() - t0) / runs;
        bool warm = context_runs > 0;
        context_runs += runs;
        if (failed) {
            adhoc_destroy(ctx);
            return 0;
        }
        if (per_batch == 0) {
            per_batch = runs;
            batch++;
        } else if (warm) {
            if (best == 0 || t < best)
                best = t;
            batch++;
        }
    }
    adhoc_destroy(ctx);
    return best;
}

/* the same measurement of the Lua program under lua5.4, 0 when it cannot run */
double lua_seconds(const Program &p)
{
    FixtureTempDir dir;
    char head[256];
    snprintf(head, sizeof head, "local batches, batch_seconds = %d, %.6f\n", kBatches, kBatchSeconds);
    std::string body = std::string(head) + p.lua_setup + "\nlocal function run() " + p.lua + " end\n" + R"(
local per_batch, t0 = 0, os.clock()
while os.clock() - t0 < batch_seconds do run() per_batch = per_batch + 1 end
local best = math.huge
for b = 1, batches do
  local t1 = os.clock()
  for r = 1, per_batch do run() end
  local t = (os.clock() - t1) / per_batch
  if t < best then best = t end
end
print(string.format('%.12f', best))
)";
    std::string path = dir.write("bench.lua", body), out = dir.file("best.txt");
    /* through the host's shell, so that a Windows build under wine times
     * the same interpreter */
    if (fixture_run("lua5.4 '" + path + "' >'" + out + "' 2>/dev/null") != 0)
        return 0;
    std::vector<uint8_t> printed = fixture_read_file(out);
    return atof(std::string(printed.begin(), printed.end()).c_str());
}

/* Lua runs as a child on the same core as our side. */
void stay_on_this_core(void)
{
#ifdef _WIN32
    SetThreadAffinityMask(GetCurrentThread(), DWORD_PTR(1) << GetCurrentProcessorNumber());
#else
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);
#endif
}

void bench_adhoc(benchmark::State &state, const Program *p)
{
    uint64_t instructions = 0;
    double seconds = 0;
    for (auto _ : state) {
        seconds = adhoc_seconds(*p, &instructions);
        if (seconds == 0) {
            state.SkipWithError("script failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["instr_per_run"] = double(instructions);
    state.counters["ns_per_instr"] = seconds / double(instructions) * 1e9;
}

void bench_lua(benchmark::State &state, const Program *p)
{
    for (auto _ : state) {
        double seconds = lua_seconds(*p);
        if (seconds == 0) {
            state.SkipWithError("lua5.4 did not run");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

/* an empty array, held by `holder` when one is given */
void make_array(AdhocContext *ctx, AdhocObject *holder)
{
    AdhocObject *array = adhoc_new_array(ctx);
    if (holder) {
        AdhocValue v;
        adhoc_make_object_value(&v, array);
        adhoc_array_push(ctx, holder, &v);
    }
}

/* One group of four objects of the kinds a menu heap holds: an object with
 * four members, a short and a long string, an array of two numbers. */
void make_group(AdhocContext *ctx, AdhocObject *holder)
{
    AdhocValue v, s, a, n;
    AdhocObject *o = adhoc_new_object(ctx, "widget", nullptr, nullptr, nullptr);
    adhoc_make_string(&s, ctx, "label");
    adhoc_make_string(&v, ctx, "a caption long enough to need its own storage");
    AdhocObject *array = adhoc_new_array(ctx);
    adhoc_make_int(&n, 7);
    adhoc_array_push(ctx, array, &n);
    adhoc_array_push(ctx, array, &n);
    adhoc_make_object_value(&a, array);
    adhoc_set_member(ctx, o, "text", &s);
    adhoc_set_member(ctx, o, "caption", &v);
    adhoc_set_member(ctx, o, "size", &a);
    adhoc_set_member(ctx, o, "x", &n);
    if (holder) {
        adhoc_make_object_value(&v, o);
        adhoc_array_push(ctx, holder, &v);
    }
}

/* The pause of one collection with `live` objects reachable (made by
 * `make`, held by one array in the root module) and as many dead; the
 * minimum of the repetitions. */
void bench_collection_pause(benchmark::State &state, void (*make)(AdhocContext *, AdhocObject *))
{
    int64_t live = state.range(0);
    AdhocContext *ctx = adhoc_create();
    AdhocObject *holder = adhoc_new_array(ctx);
    AdhocValue hv;
    adhoc_make_object_value(&hv, holder);
    adhoc_set_member(ctx, adhoc_root_module(ctx), "holder", &hv);
    while ((int64_t)adhoc_object_count(ctx) < live)
        make(ctx, holder);
    double best = 0;
    for (auto _ : state) {
        while (adhoc_object_count(ctx) < adhoc_gc_threshold(ctx))
            make(ctx, nullptr);
        auto t0 = std::chrono::steady_clock::now();
        adhoc_collect_garbage(ctx);
        double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(t);
        if (best == 0 || t < best)
            best = t;
    }
    state.counters["live"] = double(adhoc_object_count(ctx));
    state.counters["min_ms"] = best * 1e3;
    adhoc_destroy(ctx);
}

std::vector<std::string> run_names;

} // namespace

int main(int argc, char **argv)
{
    stay_on_this_core();

    std::vector<BenchRatioPair> pairs;
    run_names.reserve(2 * std::size(kPrograms));
    for (const Program &p : kPrograms) {
        std::string ours = std::string("adhoc/") + p.name, theirs = std::string("lua/") + p.name;
        benchmark::RegisterBenchmark(ours.c_str(), bench_adhoc, &p)->UseManualTime()->Iterations(1)->Unit(
            benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(theirs.c_str(), bench_lua, &p)->UseManualTime()->Iterations(1)->Unit(
            benchmark::kMicrosecond);
        run_names.push_back(ours + "/iterations:1/manual_time");
        run_names.push_back(theirs + "/iterations:1/manual_time");
    }
    for (size_t i = 0; i < run_names.size(); i += 2)
        pairs.push_back({run_names[i].c_str(), run_names[i + 1].c_str()});
    struct Live {
        const char *name;
        void (*make)(AdhocContext *, AdhocObject *);
    };
    for (const Live &live : {Live{"collection_pause", make_array}, Live{"collection_pause_mixed", make_group}})
        benchmark::RegisterBenchmark(live.name, bench_collection_pause, live.make)
            ->Arg(200000)
            ->Arg(1000000)
            ->Iterations(20)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    pairs.push_back({"collection_pause/1000000/iterations:20/manual_time",
                     "collection_pause/200000/iterations:20/manual_time"});
    pairs.push_back({"collection_pause_mixed/1000000/iterations:20/manual_time",
                     "collection_pause_mixed/200000/iterations:20/manual_time"});
    return bench_main_with_ratios(argc, argv, pairs);
}
