/*
 * bench_adhoc: instructions per second of the script machine on four
 * small programs (a counting loop, recursive Fibonacci, building a string,
 * filling and reading a map), each next to the same program run by the
 * Lua 5.4 interpreter (Debian lua5.4), printed as a ratio of times
 * ("x_lua": above 1 means slower than Lua), plus the time a whole
 * instruction budget of 1,000,000 takes on the counting loop.
 */
#include "adhoc/adhoc.h"
#include "tools/fixture/fixture_adhoc.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Program {
    const char *name;
    const char *listing;
    const char *lua;
};

const Program kPrograms[] = {
    {"count", R"(
        unit count [] locals 1 {
          VARIABLE_PUSH [i] 0  INT_CONST 0  ASSIGN_POP
          VARIABLE_EVAL [i] 0  INT_CONST 90000  BINARY_OPERATOR <  JUMP_IF_FALSE 13
          VARIABLE_PUSH [i] 0  VARIABLE_EVAL [i] 0  INT_CONST 1  BINARY_OPERATOR +  ASSIGN_POP
          JUMP 3
        })",
     "local i = 0 while i < 90000 do i = i + 1 end"},
    {"fib", R"(
        unit fibmain [] {
          FUNCTION_DEFINE fib unit fib [n] locals 1 {
            VARIABLE_EVAL [n] 0  INT_CONST 2  BINARY_OPERATOR <  JUMP_IF_FALSE 7
            VARIABLE_EVAL [n] 0  POP_OLD  SET_STATE 1
            VARIABLE_EVAL [fib] -1  VARIABLE_EVAL [n] 0  INT_CONST 1  BINARY_OPERATOR -  CALL 1
            VARIABLE_EVAL [fib] -1  VARIABLE_EVAL [n] 0  INT_CONST 2  BINARY_OPERATOR -  CALL 1
            BINARY_OPERATOR +  POP_OLD
          }
          VARIABLE_EVAL [fib] -1  INT_CONST 20  CALL 1  POP
        })",
     "function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end fib(20)"},
    {"string", R"(
        unit build [] locals 2 {
          VARIABLE_PUSH [s] 0  STRING_CONST ""  ASSIGN_POP
          VARIABLE_PUSH [i] 1  INT_CONST 0  ASSIGN_POP
          VARIABLE_EVAL [i] 1  INT_CONST 2000  BINARY_OPERATOR <  JUMP_IF_FALSE 21
          VARIABLE_PUSH [s] 0  VARIABLE_EVAL [s] 0  STRING_CONST x  BINARY_OPERATOR +  ASSIGN_POP
          VARIABLE_PUSH [i] 1  VARIABLE_EVAL [i] 1  INT_CONST 1  BINARY_OPERATOR +  ASSIGN_POP
          JUMP 6
        })",
     "local s = '' local i = 0 while i < 2000 do s = s .. 'x' i = i + 1 end"},
    {"map", R"(
        unit map [] locals 3 {
          VARIABLE_PUSH [m] 0  MAP_CONST  ASSIGN_POP
          VARIABLE_PUSH [i] 1  INT_CONST 0  ASSIGN_POP
          VARIABLE_EVAL [i] 1  INT_CONST 200  BINARY_OPERATOR <  JUMP_IF_FALSE 22
          VARIABLE_EVAL [m] 0  VARIABLE_EVAL [i] 1  ELEMENT_PUSH  VARIABLE_EVAL [i] 1  ASSIGN_POP
          VARIABLE_PUSH [i] 1  VARIABLE_EVAL [i] 1  INT_CONST 1  BINARY_OPERATOR +  ASSIGN_POP
          JUMP 6
          VARIABLE_PUSH [i] 1  INT_CONST 0  ASSIGN_POP
          VARIABLE_PUSH [t] 2  INT_CONST 0  ASSIGN_POP
          VARIABLE_EVAL [i] 1  INT_CONST 200  BINARY_OPERATOR <  JUMP_IF_FALSE 45
          VARIABLE_PUSH [t] 2  VARIABLE_EVAL [t] 2  VARIABLE_EVAL [m] 0  VARIABLE_EVAL [i] 1  ELEMENT_EVAL
          BINARY_OPERATOR +  ASSIGN_POP
          VARIABLE_PUSH [i] 1  VARIABLE_EVAL [i] 1  INT_CONST 1  BINARY_OPERATOR +  ASSIGN_POP
          JUMP 28
        })",
     "local m = {} local i = 0 while i < 200 do m[i] = i i = i + 1 end "
     "i = 0 local t = 0 while i < 200 do t = t + m[i] i = i + 1 end"},
    {"push", R"(
        unit push [] locals 2 {
          VARIABLE_PUSH [a] 0  ARRAY_CONST 0  ASSIGN_POP
          VARIABLE_PUSH [i] 1  INT_CONST 0  ASSIGN_POP
          VARIABLE_EVAL [i] 1  INT_CONST 2000  BINARY_OPERATOR <  JUMP_IF_FALSE 21
          VARIABLE_EVAL [a] 0  ATTRIBUTE_EVAL [push]  VARIABLE_EVAL [i] 1  CALL 1  POP
          VARIABLE_PUSH [i] 1  VARIABLE_EVAL [i] 1  INT_CONST 1  BINARY_OPERATOR +  ASSIGN_POP
          JUMP 6
        })",
     "local a = {} local i = 0 while i < 2000 do table.insert(a, i) i = i + 1 end"},
    {"format", R"(
        unit format [] locals 2 {
          VARIABLE_PUSH [a] 0  ARRAY_CONST 0  ASSIGN_POP
          VARIABLE_PUSH [i] 1  INT_CONST 0  ASSIGN_POP
          VARIABLE_EVAL [i] 1  INT_CONST 2000  BINARY_OPERATOR <  JUMP_IF_FALSE 21
          STRING_CONST "%05d"  ATTRIBUTE_EVAL [format]  VARIABLE_EVAL [i] 1  CALL 1  POP
          VARIABLE_PUSH [i] 1  VARIABLE_EVAL [i] 1  INT_CONST 1  BINARY_OPERATOR +  ASSIGN_POP
          JUMP 6
        })",
     "local i = 0 while i < 2000 do local s = string.format('%05d', i) i = i + 1 end"},
};

/* seconds per run of the program under lua5.4, or 0 when it cannot run */
double lua_seconds(const Program &p)
{
    FixtureTempDir dir;
    std::string body = std::string("local function run() ") + p.lua + " end\n"
                       "run() local reps = 0 local t0 = os.clock()\n"
                       "repeat run() reps = reps + 1 until os.clock() - t0 > 0.5\n"
                       "print(string.format('%.9f', (os.clock() - t0) / reps))\n";
    std::string path = dir.write("bench.lua", body);
    FILE *pipe = popen(("lua5.4 '" + path + "' 2>/dev/null").c_str(), "r");
    if (!pipe)
        return 0;
    char line[64] = "";
    if (!fgets(line, sizeof line, pipe))
        line[0] = 0;
    pclose(pipe);
    return atof(line);
}

void sink(void *, const char *) {}

void bench_program(benchmark::State &state, const Program *p)
{
    std::vector<uint8_t> bytes = fixture_adhoc_assemble(p->listing);
    AdhocCodeUnit *unit = adhoc_load_script(bytes.data(), bytes.size(), nullptr, 0);
    if (!unit) {
        state.SkipWithError("listing does not load");
        return;
    }
    AdhocContext *ctx = adhoc_create();
    adhoc_set_error_sink(ctx, sink, nullptr);
    double lua = lua_seconds(*p);
    uint64_t instructions = 0, runs = 0;
    double seconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        int rc = adhoc_run_script(ctx, unit);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        uint32_t left = adhoc_set_budget(ctx, 0);
        instructions += 1000000u - left;
        runs++;
        if (rc != 0) {
            state.SkipWithError("script failed");
            break;
        }
        adhoc_collect_garbage(ctx);
    }
    if (runs) {
        state.counters["instr_per_run"] = double(instructions / runs);
        state.counters["instr_per_s"] = benchmark::Counter(double(instructions), benchmark::Counter::kIsRate);
        state.counters["us_per_1M_instr"] = seconds / double(instructions) * 1e12;
        if (lua > 0)
            state.counters["x_lua"] = (seconds / double(runs)) / lua;
    }
    adhoc_destroy(ctx);
}

} // namespace

BENCHMARK_CAPTURE(bench_program, count, &kPrograms[0])->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(bench_program, fib, &kPrograms[1])->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(bench_program, string, &kPrograms[2])->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(bench_program, map, &kPrograms[3])->Unit(benchmark::kMicrosecond);

BENCHMARK_CAPTURE(bench_program, push, &kPrograms[4])->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(bench_program, format, &kPrograms[5])->Unit(benchmark::kMicrosecond);

/* The pause of one collection with `live` objects reachable (arrays held
 * by one array in the root module). */
static void bench_collection_pause(benchmark::State &state)
{
    int64_t live = state.range(0);
    AdhocContext *ctx = adhoc_create();
    AdhocObject *holder = adhoc_new_array(ctx);
    AdhocValue hv;
    adhoc_make_object_value(&hv, holder);
    adhoc_set_member(ctx, adhoc_root_module(ctx), "holder", &hv);
    while ((int64_t)adhoc_object_count(ctx) < live) {
        AdhocValue v;
        adhoc_make_object_value(&v, adhoc_new_array(ctx));
        adhoc_array_push(ctx, holder, &v);
    }
    for (auto _ : state) {
        state.PauseTiming();
        while (adhoc_object_count(ctx) < adhoc_gc_threshold(ctx))
            adhoc_new_array(ctx);
        state.ResumeTiming();
        adhoc_collect_garbage(ctx);
    }
    state.counters["live"] = double(adhoc_object_count(ctx));
    adhoc_destroy(ctx);
}
BENCHMARK(bench_collection_pause)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
