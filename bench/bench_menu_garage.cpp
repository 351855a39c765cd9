/*
 * bench_menu_garage: sorting a garage of 500 cars by power-to-weight, by
 * name and by colour through the MCarGarage sort natives, against the
 * same insertion sort over keys computed once per car (goal: match it,
 * a ratio near 1).
 */
#include "bench/bench_ratio.h"
#include "game/profile/profile.h"
#include "menu/menu_testing.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_db.h"
#include "tools/fixture/fixture_menu.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Sets up a garage of script car objects in a fixed shuffled order and times sorting it in two
// ways. Bench keeps the original order in cars and the array being sorted in list; reset() copies
// the first over the second before each timed round. One loop hands the list to a script native,
// the other computes the keys and moves the values itself. Both work on the same list, so neither
// may rely on what the previous round left there.
enum { kCars = 500, kColors = 4 };

// Builds a zero-filled row from (offset, value) pairs, each value written as four little-endian
// bytes. bytes(8, {{0, 1}}) gives 01 followed by seven zeros. A word that would run over the end
// is cut off at width.
std::vector<uint8_t> bytes(size_t width, const std::vector<std::pair<size_t, uint32_t>> &words)
{
    std::vector<uint8_t> b(width, 0);
    for (const auto &w : words)
        for (int i = 0; i < 4 && w.first + i < width; i++)
            b[w.first + i] = uint8_t(w.second >> (8 * i));
    return b;
}

struct Bench {
    FixtureTempDir dir;
    DiscVolume *disc = nullptr;
    MenuHost *host = nullptr;
    AdhocContext *vm = nullptr;
    AdhocObject *garage_class = nullptr;
    std::vector<AdhocValue> cars; /* in garage order */
    AdhocValue list;

    Bench()
    {
        std::vector<FixtureLabel> ids;
        std::vector<FixtureDbRow> car_rows, variation_keys, variations;
        std::vector<std::string> texts = {"group"};
        for (uint32_t i = 0; i < kCars; i++) {
            ids.push_back({"car_" + std::to_string(1000 + i), 100 + i});
            car_rows.push_back({100 + i, bytes(24, {{8, 10000 + i}})});
            // The 1 stored here is the row id that the four colour rows below share, which is how
            // one group serves all the cars.
            variation_keys.push_back({100 + i, bytes(8, {{0, 1}})});
        }
        /* one colour group of four colours shared by every car */
        for (uint32_t c = 0; c < kColors; c++) {
            std::vector<uint8_t> v = bytes(52, {{0, 0}, {4, c + 1}, {12, 0}});
            // These three bytes differ from colour to colour and stay within a byte: c = 3 gives
            // 180, 105 and 90.
            v[36] = uint8_t(60 * c);
            v[37] = uint8_t(255 - 50 * c);
            v[38] = uint8_t(30 * c);
            variations.push_back({1, v});
        }
        const std::string root = "/specdb/VX8_US2560/";
        FixtureVolume volume;
        volume.add_path(root + "GENERIC_CAR.idi", fixture_vxid(ids), false);
        volume.add_path(root + "GENERIC_CAR.dbt", fixture_vxdb(24, car_rows), false);
        volume.add_path(root + "american_StrDB.sdb", fixture_vxst(texts), false);
        volume.add_path(root + "CAR_VARIATION_american.dbt", fixture_vxdb(8, variation_keys), false);
        volume.add_path(root + "VARIATIONamerican.dbt", fixture_vxdb(52, variations), false);
        FixtureMenuProject p;
        p.name = "arcade";
        p.layout_name = "ArcadeProject";
        p.pages = {{"Top", "", {}}};
        p.script = "unit main [] { NOP }";
        p.add_to(volume);
        std::string path = dir.write("VX8.VOL", volume.build());
        profile_register_menu_hooks();
        disc = disc_open_volume(path.c_str(), nullptr);
        host = menu_open_project_plain(disc, "arcade", nullptr, 0);
        vm = menu_get_script_machine(host);
        AdhocValue v;
        adhoc_get_member(vm, adhoc_root_module(vm), "main", &v);
        // v can be both source and result, because the object pointer is taken from it before the
        // call writes the member back.
        adhoc_get_member(vm, adhoc_as_object(&v, ADHOC_KIND_OBJECT), "menu", &v);
        adhoc_get_member(vm, adhoc_as_object(&v, ADHOC_KIND_OBJECT), "MCarGarage", &v);
        garage_class = adhoc_as_object(&v, ADHOC_KIND_OBJECT);

        /* a shuffled garage: power, weight, name and colour from a fixed
         * sequence */
        uint32_t seed = 12345;
        auto next = [&seed]() {
            // The low bits of a generator modulo a power of two repeat quickly; the lowest two
            // have a period of at most 4. The shift drops the low eight, as next() % kColors would
            // otherwise run through a short cycle.
            seed = seed * 1103515245u + 12345u;
            return seed >> 8;
        };
        for (uint32_t i = 0; i < kCars; i++) {
            AdhocObject *car = adhoc_new_object(vm, "car", nullptr, nullptr, nullptr);
            adhoc_make_object_value(&v, car);
            // The car is otherwise held only by the C++ vector, which the script machine does not
            // know about.
            adhoc_pin(vm, &v);
            cars.push_back(v);
            // Codes are drawn from car_1000 to car_1499, so each one exists in the index, but
            // several cars may share a code.
            adhoc_make_string(&v, vm, ("car_" + std::to_string(1000 + next() % kCars)).c_str());
            adhoc_set_member(vm, car, "car_code", &v);
            std::string name = std::string(1, char('A' + next() % 26)) + char('a' + next() % 26) + "name" +
                               std::to_string(next() % 1000);
            adhoc_make_string(&v, vm, name.c_str());
            adhoc_set_member(vm, car, "short_name", &v);
            adhoc_make_int(&v, int64_t(next() % kColors));
            adhoc_set_member(vm, car, "color_index", &v);
            uint32_t power = 10000 + next() % 50000, weight = 800 + next() % 1200;
            uint8_t unit[32] = {};
            // Power is stored as an 18-bit field that starts at bit 1 of byte 9: seven bits there,
            // eight in byte 10 and three in byte 11. A power of 10000 becomes 0x20, 0x4E, 0. The
            // largest, 59999, fits easily. Weight follows as a 16-bit little-endian number, so
            // 1200 becomes 0xB0, 0x04.
            unit[9] = uint8_t(power << 1);
            unit[10] = uint8_t(power >> 7);
            unit[11] = uint8_t((power >> 15) & 7);
            unit[12] = uint8_t(weight);
            unit[13] = uint8_t(weight >> 8);
            menu_game_write_blob(vm, car, "compact_unit_kz7", unit, sizeof unit);
        }
        AdhocObject *array = adhoc_new_array(vm);
        adhoc_make_object_value(&list, array);
        adhoc_pin(vm, &list);
        reset();
    }

    // Puts the cars back in their shuffled order. The first call finds an empty array and appends;
    // later calls overwrite the slots, so the array keeps its length and stays the same pinned
    // object. Without this, later rounds would sort a list already in order, which an insertion
    // sort does in a single pass with no moves.
    void reset()
    {
        AdhocObject *array = adhoc_as_object(&list, ADHOC_KIND_ARRAY);
        if (adhoc_array_length(array) == 0)
            for (const AdhocValue &car : cars)
                adhoc_array_push(vm, array, &car);
        else
            for (int32_t i = 0; i < kCars; i++)
                adhoc_array_set(array, i, &cars[size_t(i)]);
    }

    ~Bench()
    {
        menu_close(host);
        disc_close_volume(disc);
        menu_set_game_hooks(nullptr);
    }
};

Bench *g_bench;

void sort_by_native(benchmark::State &state, const char *method)
{
    Bench &b = *g_bench;
    AdhocValue fn;
    // Looked up once, so the timed part holds the call and not the search for the method.
    adhoc_get_member(b.vm, b.garage_class, method, &fn);
    for (auto _ : state) {
        state.PauseTiming();
        b.reset();
        state.ResumeTiming();
        AdhocValue out;
        adhoc_call(b.vm, &fn, 1, &b.list, &out);
        benchmark::DoNotOptimize(out);
    }
}

/* The reference: every key computed once, then the same stable insertion
 * sort moving the script values with their keys. */
void sort_by_keys_once(benchmark::State &state, int32_t type)
{
    Bench &b = *g_bench;
    std::vector<MenuGarageKey> keys(kCars);
    for (auto _ : state) {
        state.PauseTiming();
        b.reset();
        state.ResumeTiming();
        AdhocObject *array = adhoc_as_object(&b.list, ADHOC_KIND_ARRAY);
        // The keys are computed again in each round, inside the timed part: the sort below
        // rearranges them, and their cost belongs to the reference.
        for (int32_t i = 0; i < kCars; i++) {
            AdhocValue car;
            adhoc_array_get(&car, array, i);
            menu_garage_sort_key(b.vm, &car, type, &keys[size_t(i)]);
        }
        for (int32_t i = 1; i < kCars; i++) {
            AdhocValue moving, before;
            adhoc_array_get(&moving, array, i);
            // A copy is needed because the first shift overwrites slot i of both the keys and the
            // array.
            MenuGarageKey key = keys[size_t(i)];
            int32_t j = i;
            // Only a strictly greater key is shifted, which leaves cars with equal keys in their
            // earlier order. Keys 3, 1, 2 become 1, 3, 2 after the first step; then 2 passes 3,
            // stops at 1, and the result is 1, 2, 3.
            while (j > 0 && menu_garage_key_compare(&keys[size_t(j - 1)], &key) > 0) {
                adhoc_array_get(&before, array, j - 1);
                adhoc_array_set(array, j, &before);
                keys[size_t(j)] = keys[size_t(j - 1)];
                j--;
            }
            adhoc_array_set(array, j, &moving);
            keys[size_t(j)] = key;
        }
        benchmark::DoNotOptimize(array);
    }
}

// In each pair the type number has to select the same key as the native's name, or the ratio would
// compare different sorts: 3 goes with sortByPWR, 9 with sortByName and 11 with sortByColor.
void BM_SortByPWR(benchmark::State &state) { sort_by_native(state, "sortByPWR"); }
void BM_SortByPWRKeysOnce(benchmark::State &state) { sort_by_keys_once(state, 3); }
void BM_SortByName(benchmark::State &state) { sort_by_native(state, "sortByName"); }
void BM_SortByNameKeysOnce(benchmark::State &state) { sort_by_keys_once(state, 9); }
void BM_SortByColor(benchmark::State &state) { sort_by_native(state, "sortByColor"); }
void BM_SortByColorKeysOnce(benchmark::State &state) { sort_by_keys_once(state, 11); }

BENCHMARK(BM_SortByPWR)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortByPWRKeysOnce)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortByName)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortByNameKeysOnce)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortByColor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortByColorKeysOnce)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Built before the benchmarks run and alive until the ratios are done, since they reach it
    // through g_bench.
    Bench bench;
    g_bench = &bench;
    return bench_main_with_ratios(argc, argv,
                                  {{"BM_SortByPWR", "BM_SortByPWRKeysOnce"},
                                   {"BM_SortByName", "BM_SortByNameKeysOnce"},
                                   {"BM_SortByColor", "BM_SortByColorKeysOnce"}});
}
