/*
 * bench_car.cpp: assembling a 50,000-triangle car for the showroom
 * (menu detail: spec tables, car file from a game volume, colours,
 * posture, tyres and rims at four wheels) and the pose kernel's sine and
 * cosine.
 *
 * References: "BM_CarFileDecode" decodes the same car file, already in
 * memory, with the decoder alone; the goal for "BM_CarBuildMenu" is at
 * most 1.25 of it. "BM_SinfCosf" is the C library's sinf plus cosf; the
 * goal for "BM_PoseSincos" is at most 1.0 of it.
 */
#include "bench/bench_ratio.h"

#include "models/car/car.h"
#include "models/driver/driver.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_car.h"
#include "tools/fixture/fixture_volume.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

/* 200 objects of four 64-vertex strips (62 triangles each), each drawn
 * under its own matrix, painted by one material. */
static std::vector<uint8_t> big_body(FixtureMdlsLayout *layout)
{
    FixtureMdls m;
    FixtureMaterial paint;
    paint.f[4] = paint.f[5] = paint.f[6] = 0.5f;
    m.materials = {paint};
    FixtureProgramWriter p;
    for (int o = 0; o < 200; o++) {
        FixtureObject obj;
        for (int k = 0; k < 4; k++) {
            FixturePacketWriter w;
            std::vector<float> xyz, n;
            for (int i = 0; i < 64; i++) {
                xyz.insert(xyz.end(), {(float)i * 0.01f, (float)(i & 1) * 0.02f, (float)k * 0.05f});
                n.insert(n.end(), {0.0f, 1.0f, 0.0f});
            }
            w.positions(0, xyz);
            w.normals(0, n);
            w.strips({0, 3 * 62});
            obj.packets.push_back({w.buf.bytes, 1 << 9, {}});
        }
        m.objects.push_back(obj);
        p.op(12);
        p.floats(17, {(float)(o % 10) * 0.1f - 0.5f, 0.3f, (float)(o / 10) * 0.2f - 2.0f});
        p.buf.u8(5);
        p.buf.u16le((uint32_t)o);
        p.op(13);
    }
    p.end();
    m.programs = {p.buf.bytes};
    return fixture_mdls(m, layout);
}

struct BigCar {
    FixtureTempDir dir;
    std::vector<uint8_t> file;
    DiscVolume *disc = nullptr;
    CarSpecTables *tables = nullptr;

    BigCar()
    {
        FixtureMdlsLayout layout;
        FixtureCar4 car;
        car.model = big_body(&layout);
        car.variants = {{fixture_paint_patch(layout, 0.9f, 0.2f, 0.1f)}};
        const float black[3] = {0.1f, 0.1f, 0.1f}, grey[3] = {0.7f, 0.7f, 0.7f};
        car.front_tyre = car.rear_tyre = fixture_ring_mdls(1.0f, 1.5f, 0.0f, 1.0f, 8, black);
        car.stock_rim = fixture_ring_mdls(0.3f, 1.0f, 0.0f, 0.3f, 8, grey);
        file = fixture_car4(car);
        FixtureCarSpec spec;
        FixtureVolume volume;
        for (const auto &table : fixture_car_spec_tables({spec}))
            volume.add_path(table.first, table.second, false);
        volume.add_path("/car/menu/" + spec.model, file, false);
        disc = disc_open_volume(dir.write("VX8.VOL", volume.build()).c_str(), nullptr);
        tables = model_open_specdb(disc);
    }
    ~BigCar()
    {
        model_close_specdb(tables);
        disc_close_volume(disc);
    }
};

static BigCar &big_car()
{
    static BigCar car;
    return car;
}

static void BM_CarFileDecode(benchmark::State &state)
{
    BigCar &car = big_car();
    int32_t triangles = 0;
    for (auto _ : state) {
        AssetModel *m = asset_load_car_model(car.file.data(), car.file.size(), 0, 0, 0);
        triangles = m ? m->triangle_count : 0;
        asset_free_model(m);
    }
    state.counters["triangles"] = (double)triangles;
}
BENCHMARK(BM_CarFileDecode)->Unit(benchmark::kMillisecond);

static void BM_CarBuildMenu(benchmark::State &state)
{
    BigCar &car = big_car();
    int32_t triangles = 0;
    for (auto _ : state) {
        CarModel *built = model_build_car_menu(car.disc, car.tables, "car_a", 0, nullptr, nullptr);
        if (!built) {
            state.SkipWithError("the car did not build");
            break;
        }
        triangles = built->body->triangle_count;
        model_free_car(built);
    }
    state.counters["triangles"] = (double)triangles;
}
BENCHMARK(BM_CarBuildMenu)->Unit(benchmark::kMillisecond);

/* Angles over +-10 radians, the range the pose code works in. */
static std::vector<float> angles()
{
    std::vector<float> a(4096);
    for (size_t i = 0; i < a.size(); i++)
        a[i] = -10.0f + 20.0f * (float)i / (float)a.size();
    return a;
}

static void BM_PoseSincos(benchmark::State &state)
{
    std::vector<float> a = angles();
    for (auto _ : state)
        for (float x : a) {
            float s, c;
            pose_sincos(x, &s, &c);
            benchmark::DoNotOptimize(s);
            benchmark::DoNotOptimize(c);
        }
    state.SetItemsProcessed(state.iterations() * (int64_t)a.size());
}
BENCHMARK(BM_PoseSincos);

static void BM_SinfCosf(benchmark::State &state)
{
    std::vector<float> a = angles();
    for (auto _ : state)
        for (float x : a) {
            float s = sinf(x), c = cosf(x);
            benchmark::DoNotOptimize(s);
            benchmark::DoNotOptimize(c);
        }
    state.SetItemsProcessed(state.iterations() * (int64_t)a.size());
}
BENCHMARK(BM_SinfCosf);

int main(int argc, char **argv)
{
    /* every build logs a line; the figures go to standard output */
#ifdef _WIN32
    freopen("NUL", "w", stderr);
#else
    freopen("/dev/null", "w", stderr);
#endif
    return bench_main_with_ratios(argc, argv,
                                  {{"BM_CarBuildMenu", "BM_CarFileDecode"}, {"BM_PoseSincos", "BM_SinfCosf"}});
}
