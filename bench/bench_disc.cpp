/*
 * Game volume costs: compressed entry reads against zlib's raw inflate of
 * the same bytes (goal: at least 0.9 of zlib's rate), and open and path
 * lookup on an index of 50,000 entries against plain references.
 */
#include "disc/data/disc_data.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_core.h"
#include "tools/fixture/fixture_iso.h"
#include "tools/fixture/fixture_volume.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <string>
#include <unordered_map>

// Times volume reads, opens, lookups and start-up table loads by hand, adding up clock readings
// inside the benchmark loop. After the loop each benchmark repeats its reference as many times as
// the loop ran and reports the quotient as a counter. rate_vs_zlib is reference time over measured
// time, so higher is better; the time_vs counters are the other way up. Volumes and the disc image
// are built once, in static objects, because the library may call a benchmark function several
// times while it settles the iteration count.
static std::vector<uint8_t> game_like_bytes(size_t n)
{
    std::vector<uint8_t> v(n);
    uint32_t x = 7;
    for (size_t i = 0; i < n; i++) {
        x = x * 1103515245u + 12345u;
        // Ten of each 16 bytes hold a value that changes every 64 bytes, the other six hold noise:
        // byte 130 is 2 (130 / 64), byte 140 is noise. The mix compresses, but not to almost
        // nothing.
        v[i] = (i % 16 < 10) ? uint8_t(i / 64) : uint8_t(x >> 24);
    }
    return v;
}

// The plain bytes go two ways: into a bare deflate stream for the zlib reference, and into the
// volume for disc_read_entry. plain is kept because its size sets the reference's output buffer
// and the byte count.
struct PackedVolume {
    FixtureTempDir dir;
    std::string path;
    std::vector<uint8_t> plain, stream;
    PackedVolume()
    {
        plain = game_like_bytes(4 << 20);
        stream = fixture_deflate_raw(plain.data(), plain.size(), 6);
        FixtureVolume fv;
        fv.add_path("/big.bin", plain, true);
        path = dir.write("VX8.VOL", fv.build());
    }
};

static double seconds_since(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

/* Reference: zlib's raw inflate of the same stream into a buffer. */
static void zlib_inflate_once(const std::vector<uint8_t> &stream, std::vector<uint8_t> &out)
{
    z_stream zs{};
    // Negative window bits tell zlib to expect raw deflate with no header or checksum, here with a
    // 32 KiB window. The zeroed z_stream selects zlib's default allocator.
    inflateInit2(&zs, -15);
    zs.next_in = const_cast<Bytef *>(stream.data());
    zs.avail_in = uInt(stream.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    // One call can finish because out already has the full unpacked size.
    inflate(&zs, Z_FINISH);
    inflateEnd(&zs);
}

static void BM_ReadPackedEntry_vs_zlib(benchmark::State &state)
{
    static PackedVolume pv;
    DiscVolume *v = disc_open_volume(pv.path.c_str(), nullptr);
    const DiscEntry *e = disc_find_entry(v, "/big.bin", nullptr);
    double ours = 0;
    int64_t n = 0;
    for (auto _ : state) {
        auto t = std::chrono::steady_clock::now();
        uint64_t size = 0;
        void *p = disc_read_entry(v, e, &size);
        // The clock stops before free, so releasing the block is not charged to the read.
        ours += seconds_since(t);
        benchmark::DoNotOptimize(p);
        free(p);
        n++;
    }
    std::vector<uint8_t> out(pv.plain.size());
    auto t = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < n; i++)
        zlib_inflate_once(pv.stream, out);
    double zlib = seconds_since(t);
    state.SetBytesProcessed(n * int64_t(pv.plain.size()));
    // With 100 ms for zlib and 125 ms here the counter reads 0.8, short of the 0.9 goal.
    state.counters["rate_vs_zlib"] = zlib / ours;
    disc_close_volume(v);
}
BENCHMARK(BM_ReadPackedEntry_vs_zlib)->Unit(benchmark::kMillisecond);

// 50 directories and 50 x 999 files make exactly 50,000 entries. The files are empty, so the
// volume is nearly all index. paths holds the 49,950 file paths in the order they were added.
struct BigIndex {
    FixtureTempDir dir;
    std::string path;
    std::vector<std::string> paths;
    BigIndex()
    {
        FixtureVolume fv;
        for (int d = 0; d < 50; d++) {
            uint32_t dir_id = fv.add_dir(1, "dir" + std::to_string(d));
            for (int f = 0; f < 999; f++) {
                std::string name = "file_" + std::to_string(f) + ".bin";
                fv.add_file(dir_id, name, {}, false);
                paths.push_back("/dir" + std::to_string(d) + "/" + name);
            }
        }
        path = dir.write("VX8.VOL", fv.build());
    }
};

static BigIndex &big_index()
{
    static BigIndex bi;
    return bi;
}

/* Reference: reading the volume file whole. */
static void BM_OpenIndex50k_vs_file_read(benchmark::State &state)
{
    BigIndex &bi = big_index();
    double ours = 0;
    int64_t n = 0;
    for (auto _ : state) {
        auto t = std::chrono::steady_clock::now();
        DiscVolume *v = disc_open_volume(bi.path.c_str(), nullptr);
        // Closing the volume falls outside the measured time.
        ours += seconds_since(t);
        benchmark::DoNotOptimize(v);
        disc_close_volume(v);
        n++;
    }
    auto t = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < n; i++)
        benchmark::DoNotOptimize(fixture_read_file(bi.path));
    state.counters["time_vs_file_read"] = ours / seconds_since(t);
}
BENCHMARK(BM_OpenIndex50k_vs_file_read)->Unit(benchmark::kMillisecond);

/* Reference: a hash map from full path to entry. */
static void BM_FindEntry50k_vs_hash_map(benchmark::State &state)
{
    BigIndex &bi = big_index();
    DiscVolume *v = disc_open_volume(bi.path.c_str(), nullptr);
    std::unordered_map<std::string, size_t> map;
    for (size_t i = 0; i < bi.paths.size(); i++)
        map[bi.paths[i]] = i;
    double ours = 0;
    size_t k = 0;
    int64_t n = 0;
    for (auto _ : state) {
        // 7919 shares no factor with 49,950, so the walk reaches every path before repeating one.
        // It also leaps 7 or 8 directories at a time: the first lookup is index 7919 = 7 x 999 +
        // 926, "/dir7/file_926.bin".
        const std::string &p = bi.paths[(k += 7919) % bi.paths.size()];
        auto t = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(disc_find_entry(v, p.c_str(), nullptr));
        ours += seconds_since(t);
        n++;
    }
    auto t = std::chrono::steady_clock::now();
    // Starts the same walk again, so the map is asked for the same paths in the same order.
    k = 0;
    for (int64_t i = 0; i < n; i++)
        benchmark::DoNotOptimize(map.find(bi.paths[(k += 7919) % bi.paths.size()]));
    state.counters["time_vs_hash_map"] = ours / seconds_since(t);
    disc_close_volume(v);
}
BENCHMARK(BM_FindEntry50k_vs_hash_map)->Unit(benchmark::kMicrosecond);

/* Start-up tables: one shared unpack against each extractor unpacking the
 * image on its own (the reference), over a CORE.VX8 padded to 8 MiB. */
static void BM_CoreStartTables_vs_six_unpacks(benchmark::State &state)
{
    static FixtureTempDir dir;
    static std::string image;
    // An empty path marks the first call; later calls reuse the image.
    if (image.empty()) {
        FixtureCore core;
        fixture_core_supported(core);
        core.put(0x100000, game_like_bytes(8 << 20));
        image = dir.write("disc.iso", fixture_iso_layer({{"CORE.VX8;1", core.file()}}));
    }
    double ours = 0;
    int64_t n = 0;
    for (auto _ : state) {
        auto t = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(core_load_start_tables(image.c_str()));
        ours += seconds_since(t);
        n++;
    }
    // Static storage keeps these tables off the stack.
    static CoreNameTables names;
    CoreCalendar cal;
    CoreEventTables ev;
    CoreOilTable oil;
    CoreUsedPrices prices;
    CoreRaceTables race;
    auto t = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < n; i++) {
        core_read_event_tables(image.c_str(), &ev);
        core_read_calendar(image.c_str(), &cal);
        core_read_oil_table(image.c_str(), &oil);
        core_read_used_prices(image.c_str(), &prices);
        core_read_race_tables(image.c_str(), &race);
        core_read_name_tables(image.c_str(), &names);
    }
    // If unpacking were the whole cost, one unpack against six would give about 0.17.
    state.counters["time_vs_six_unpacks"] = ours / seconds_since(t);
}
BENCHMARK(BM_CoreStartTables_vs_six_unpacks)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
