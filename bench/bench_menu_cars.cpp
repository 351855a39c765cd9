/*
 * bench_menu_cars: a 100-car list refresh as the catalogue pages make it
 * (GetCarName, GetPrice and a car object's getCatPs for every car)
 * through the script natives, against the same lookups made directly
 * with the disc readers on table images held in memory (goal: at most
 * 1.5).
 */
#include "bench/bench_ratio.h"
#include "menu/menu_testing.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_db.h"
#include "tools/fixture/fixture_menu.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Generates one set of car tables and uses it twice: packed into a disc volume that the menu host
// opens, and kept as plain byte images for the direct readers. Bench links the tables by id, then
// prepares the script values, so that the timed loops do lookups and no setup. Both loops go
// through the cars in the same order and fetch a name, a price and a power text for each. The
// readers loop still takes the engine figures through a catalog opened on the disc.
enum { kCars = 100 };

// Builds a zero-filled table row and writes each (offset, value) pair in little-endian order, with
// sizes[f] giving the byte count of fields[f]. row(16, {{8, 7}}, {4}) yields 16 bytes with 07 00
// 00 00 at offset 8. The two lists run in parallel, a size is at most 8, and each field has to fit
// inside width, as nothing is clipped here.
std::vector<uint8_t> row(size_t width, const std::vector<std::pair<size_t, uint64_t>> &fields,
                         const std::vector<size_t> &sizes)
{
    std::vector<uint8_t> b(width, 0);
    for (size_t f = 0; f < fields.size(); f++)
        for (size_t i = 0; i < sizes[f]; i++)
            b[fields[f].first + i] = uint8_t(fields[f].second >> (8 * i));
    return b;
}

// Packs a reference to a row of another table: the id in the low half, the kind in the high half.
// Written by row() as 8 bytes, the id comes first, so key(36, 507) stores 507 in bytes 0 to 3 and
// 36 in bytes 4 to 7.
uint64_t key(uint32_t kind, uint32_t id)
{
    return (uint64_t(kind) << 32) | id;
}

struct Bench {
    FixtureTempDir dir;
    DiscVolume *disc = nullptr;
    MenuHost *host = nullptr;
    AdhocContext *vm = nullptr;
    std::vector<std::string> labels;
    // Both are indexed by car, in step with labels.
    std::vector<AdhocValue> label_values, cat_ps;
    AdhocValue get_name, get_price, format;
    /* the reference's images */
    std::vector<uint8_t> index, cars, names, strings, unistr;
    CarCatalog *catalog = nullptr;

    Bench()
    {
        std::vector<FixtureLabel> ids;
        std::vector<FixtureDbRow> car_rows, name_rows, part_rows, engine_rows;
        std::vector<std::string> texts;
        // The rows form a chain by id. Car 7 is labelled car_1007 with id 107; its row points to
        // parts row 507, which points to engine row 907 and to the shared row 800. Its name index
        // is 7, giving "Car 7", and its engine row holds 207 at byte 26 and string index 7 % 5 = 2
        // at byte 16.
        for (uint32_t i = 0; i < kCars; i++) {
            labels.push_back("car_" + std::to_string(1000 + i));
            ids.push_back({labels.back(), 100 + i});
            car_rows.push_back({100 + i, row(24, {{0, key(36, 500 + i)}, {8, 10000 + i}}, {8, 4})});
            name_rows.push_back({100 + i, row(16, {{8, i}}, {4})});
            part_rows.push_back({500 + i, row(96, {{72, key(10, 800)}, {88, key(12, 900 + i)}}, {8, 8})});
            engine_rows.push_back({900 + i, row(32, {{16, i % 5}, {26, 200 + i}}, {4, 2})});
            texts.push_back("Car " + std::to_string(i));
        }
        const std::string root = "/specdb/VX8_US2560/";
        index = fixture_vxid(ids);
        cars = fixture_vxdb(24, car_rows);
        names = fixture_vxdb(16, name_rows);
        strings = fixture_vxst(texts);
        // Five strings, matching the i % 5 index in the engine rows.
        unistr = fixture_vxst({"5000", "5500", "6000", "6500", "7000"});
        FixtureVolume volume;
        volume.add_path(root + "GENERIC_CAR.idi", index, false);
        volume.add_path(root + "GENERIC_CAR.dbt", cars, false);
        volume.add_path(root + "CAR_NAME_american.dbt", names, false);
        volume.add_path(root + "american_StrDB.sdb", strings, false);
        volume.add_path(root + "DEFAULT_PARTS.dbt", fixture_vxdb(96, part_rows), false);
        volume.add_path(root + "ENGINE.dbt", fixture_vxdb(32, engine_rows), false);
        volume.add_path(root + "DRIVETRAIN.dbt", fixture_vxdb(20, {{800, std::vector<uint8_t>(20, 0)}}), false);
        volume.add_path(root + "UnistrDB.sdb", unistr, false);
        FixtureMenuProject p;
        p.name = "arcade";
        p.layout_name = "ArcadeProject";
        p.pages = {{"Top", "", {}}};
        p.script = "unit main [] { NOP }";
        p.add_to(volume);
        std::string path = dir.write("VX8.VOL", volume.build());
        disc = disc_open_volume(path.c_str(), nullptr);
        host = menu_open_project_plain(disc, "arcade", nullptr, 0);
        vm = menu_get_script_machine(host);
        catalog = db_catalog_open(disc);

        AdhocObject *car_data = object(object(object(adhoc_root_module(vm), "main"), "menu"), "MCarData");
        get_name = member(car_data, "GetCarName");
        get_price = member(car_data, "GetPrice");
        adhoc_make_string(&format, vm, "%d%s/%s%s");
        // Values held only by C++ have to be pinned, because the natives loop collects garbage
        // after each round.
        adhoc_pin(vm, &format);
        for (const std::string &label : labels) {
            AdhocValue v;
            adhoc_make_string(&v, vm, label.c_str());
            adhoc_pin(vm, &v);
            // The label is copied out before v is reused for the car object below.
            label_values.push_back(v);
            AdhocObject *car = adhoc_new_object(vm, "car", nullptr, nullptr, nullptr);
            adhoc_set_member(vm, car, "car_code", &v);
            menu_bind_car_figures(vm, car);
            adhoc_make_object_value(&v, car);
            adhoc_pin(vm, &v);
            // getCatPs is called with the format alone, so the function value itself has to lead
            // to its car; hence one entry per car, where GetCarName and GetPrice are shared.
            cat_ps.push_back(member(car, "getCatPs"));
        }
    }

    // adhoc_as_object wants an address, so the looked-up value is parked in scratch. Nested calls
    // may share it, since the inner call has already returned its object pointer when the outer
    // one overwrites the slot.
    AdhocObject *object(AdhocObject *o, const char *name) { return adhoc_as_object(&(scratch = member(o, name)), ADHOC_KIND_OBJECT); }
    AdhocValue member(AdhocObject *o, const char *name)
    {
        AdhocValue v;
        adhoc_make_nil(&v);
        adhoc_get_member(vm, o, name, &v);
        return v;
    }
    AdhocValue scratch;

    ~Bench()
    {
        // The catalog and the host were both opened on the disc, so they close before it.
        db_catalog_close(catalog);
        menu_close(host);
        disc_close_volume(disc);
    }
};

Bench *g_bench;

void BM_CarListByNatives(benchmark::State &state)
{
    Bench &b = *g_bench;
    for (auto _ : state) {
        for (int i = 0; i < kCars; i++) {
            AdhocValue out;
            adhoc_call(b.vm, &b.get_name, 1, &b.label_values[i], &out);
            adhoc_call(b.vm, &b.get_price, 1, &b.label_values[i], &out);
            adhoc_call(b.vm, &b.cat_ps[i], 1, &b.format, &out);
            benchmark::DoNotOptimize(out);
        }
        // Collecting outside the timed part keeps leftovers of the 300 calls from piling up over
        // the rounds without charging their removal to the natives.
        state.PauseTiming();
        adhoc_collect_garbage(b.vm);
        state.ResumeTiming();
    }
}

void BM_CarListByReaders(benchmark::State &state)
{
    Bench &b = *g_bench;
    for (auto _ : state) {
        for (int i = 0; i < kCars; i++) {
            const char *label = b.labels[i].c_str();
            uint32_t id = 0;
            uint8_t name_row[16], car_row[24], engine[128];
            db_label_to_id(b.index.data(), b.index.size(), label, &id);
            db_row_by_id(b.names.data(), b.names.size(), id, name_row, sizeof name_row);
            const char *name = db_string_by_index(b.strings.data(), b.strings.size(), plat_read_u32le(name_row + 8));
            // The label is resolved a second time on purpose of parity: GetCarName and GetPrice
            // are separate calls that each start from the label.
            db_label_to_id(b.index.data(), b.index.size(), label, &id);
            db_row_by_id(b.cars.data(), b.cars.size(), id, car_row, sizeof car_row);
            int drive = 0;
            db_catalog_engine_drivetrain(b.catalog, label, engine, &drive);
            const char *rpm = db_string_by_index(b.unistr.data(), b.unistr.size(), plat_read_u32le(engine + 16));
            char text[64];
            // For car 7 this gives int(207 * 0.98618996 + 0.5) = 204 and string 2, so the text is
            // "204HP/6000rpm".
            snprintf(text, sizeof text, "%d%s/%srpm", int(plat_read_u16le(engine + 26) * 0.98618996f + 0.5f), "HP",
                     rpm);
            benchmark::DoNotOptimize(name);
            benchmark::DoNotOptimize(plat_read_u32le(car_row + 8));
            benchmark::DoNotOptimize(text);
        }
    }
}

BENCHMARK(BM_CarListByNatives)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CarListByReaders)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    Bench bench;
    g_bench = &bench;
    return bench_main_with_ratios(argc, argv, {{"BM_CarListByNatives", "BM_CarListByReaders"}});
}
