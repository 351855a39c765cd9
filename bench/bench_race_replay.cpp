/*
 * bench_race_replay: the replay stream and the replay files.
 *
 * - replay_parse and replay_serialize of a recording whose every step
 *   differs in every byte (a stream near 4 MiB), and of 5,400,000 equal
 *   steps (25 hours), against memcpy of the steps. Goal: at least a
 *   quarter of memcpy's rate (ratio 4 or below).
 * - replay_load_file of a 4 MiB replay against reading that file and
 *   taking zlib's CRC-32 of it. Goal: 1.2 x.
 */
#include "bench/bench_ratio.h"
#include "game/game.h"
#include "platform/host/host.h"
#include "race/lifted/race_replay.h"
#include "tools/fixture/fixture.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Times turning a recording into the replay stream and back, and loading a saved replay, each
// against plain memory or file work on the same data. Two shared recordings are built on first
// use, one whose steps change and one whose steps repeat, and the helper loops take whichever
// their benchmark passes. The file pair reads one replay saved from the changing recording, so
// that save has to come before either loop. main then prints the ratios by benchmark name.
const size_t kDifferent = 110000; /* 37 bytes a step: near 4 MiB */
const size_t kEqual = 5400000;

struct Recording {
    std::vector<uint8_t> steps;
    ReplayRecord record = {};
    std::vector<uint8_t> stream;
    explicit Recording(size_t count, bool different) : steps(count * 32)
    {
        // With different set, byte k of step i is i * 7 + k + 1 cut to 8 bits, so each byte moves
        // by 7 from one step to the next: byte 0 runs 1, 8, 15. Otherwise every step holds the
        // bytes 1 to 32.
        for (size_t i = 0; i < count; i++)
            for (size_t k = 0; k < 32; k++)
                steps[i * 32 + k] = (uint8_t)(different ? i * 7 + k + 1 : k + 1);
        snprintf(record.course, sizeof record.course, "oval");
        snprintf(record.car, sizeof record.car, "car_a");
        // The record borrows the vector's storage, so steps must not be resized while it is in
        // use, and a copied Recording would still point into the first one's steps.
        record.commands = steps.data();
        record.command_count = count;
        uint8_t *bytes = nullptr;
        size_t size = 0;
        if (!replay_serialize(&record, &bytes, &size))
            abort();
        stream.assign(bytes, bytes + size);
        free(bytes);
    }
};

Recording &different()
{
    static Recording r(kDifferent, true);
    return r;
}

Recording &equal()
{
    // The steps alone take 5,400,000 * 32 = 172.8 MB, built only once a benchmark of equal steps
    // runs.
    static Recording r(kEqual, false);
    return r;
}

void parse(benchmark::State &state, Recording &r)
{
    for (auto _ : state) {
        ReplayRecord out;
        if (!replay_parse(r.stream.data(), r.stream.size(), &out))
            state.SkipWithError("not read");
        benchmark::DoNotOptimize(out.commands);
        replay_record_free(&out);
    }
}

void serialize(benchmark::State &state, Recording &r)
{
    for (auto _ : state) {
        uint8_t *bytes = nullptr;
        size_t size = 0;
        if (!replay_serialize(&r.record, &bytes, &size))
            state.SkipWithError("not written");
        benchmark::DoNotOptimize(bytes);
        free(bytes);
    }
}

void copy(benchmark::State &state, Recording &r)
{
    for (auto _ : state) {
        // Allocated and freed in every pass, as serialize also gets and frees a new output buffer
        // in each of its passes.
        uint8_t *to = (uint8_t *)malloc(r.steps.size());
        memcpy(to, r.steps.data(), r.steps.size());
        benchmark::DoNotOptimize(to);
        // Counts as a read of the memory whose pointer escaped above; without the two the compiler
        // could drop a memcpy into a buffer that is freed unread.
        benchmark::ClobberMemory();
        free(to);
    }
}

void BM_ParseDifferent(benchmark::State &state) { parse(state, different()); }
void BM_SerializeDifferent(benchmark::State &state) { serialize(state, different()); }
void BM_MemcpyDifferent(benchmark::State &state) { copy(state, different()); }
void BM_ParseEqual(benchmark::State &state) { parse(state, equal()); }
void BM_SerializeEqual(benchmark::State &state) { serialize(state, equal()); }
void BM_MemcpyEqual(benchmark::State &state) { copy(state, equal()); }

struct SavedFile {
    FixtureTempDir dir;
    std::string path;
    SavedFile()
    {
        // The folder must be open before the save, which gives only a bare name; path spells out
        // where the replay lands, for the benchmark that opens it directly.
        save_open_folder(dir.file("saves").c_str());
        if (!replay_save_file_as(&different().record, "bench.ovx8"))
            abort();
        path = dir.file("saves/replays/bench.ovx8");
    }
};

SavedFile &saved()
{
    static SavedFile f;
    return f;
}

void BM_LoadFile(benchmark::State &state)
{
    saved();
    for (auto _ : state) {
        ReplayRecord out;
        if (!replay_load_file("bench.ovx8", &out))
            state.SkipWithError("not loaded");
        replay_record_free(&out);
    }
}

void BM_ReadAndCrc(benchmark::State &state)
{
    const std::string &path = saved().path;
    for (auto _ : state) {
        HostFile *file = plat_file_open(path.c_str());
        uint64_t size = plat_file_size(file);
        uint8_t *bytes = (uint8_t *)malloc(size);
        plat_file_read_at(file, 0, bytes, size);
        plat_file_close(file);
        benchmark::DoNotOptimize(crc32(0, bytes, (uInt)size));
        free(bytes);
    }
}

} // namespace

BENCHMARK(BM_ParseDifferent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SerializeDifferent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyDifferent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseEqual)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SerializeEqual)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyEqual)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndCrc)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The names must match the registered ones exactly: a pair is printed only when both were
    // measured, so a misspelt or filtered name silently drops its line.
    return bench_main_with_ratios(argc, argv,
                                  {{"BM_ParseDifferent", "BM_MemcpyDifferent"},
                                   {"BM_SerializeDifferent", "BM_MemcpyDifferent"},
                                   {"BM_ParseEqual", "BM_MemcpyEqual"},
                                   {"BM_SerializeEqual", "BM_MemcpyEqual"},
                                   {"BM_LoadFile", "BM_ReadAndCrc"}});
}
