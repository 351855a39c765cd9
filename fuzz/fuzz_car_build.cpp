/*
 * fuzz_car_build.cpp: the car assembly over a hostile car file. The spec
 * tables, a wheel, a wing and a pattern file stand on a game volume made
 * once; the input's first byte picks the detail, colour, wheel, wing,
 * lamp variant and wheel geometry, and the rest is the car file, served
 * through the mod overlay so that each run reads it afresh. Every decode
 * of a wheel block costs a run its time, so only the front axle has a
 * tyre size (the rear one's rim code is 0; both run the same code), and
 * with the pick's top bit clear the car file's wheel blocks are taken out
 * (the decoders themselves have their own target). The volume and the
 * overlay lie in a folder in memory.
 */
#include "fuzz/fuzz_temp_folder.h"
#include "models/car/car.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_car.h"
#include "tools/fixture/fixture_volume.h"

#include <stdint.h>
#include <stdlib.h>

#include <algorithm>
#include <string>

static std::string g_folder;
static DiscVolume *g_disc;
static CarSpecTables *g_tables;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    g_folder = fuzz_temp_folder("fuzz_car_build");
    if (g_folder.empty())
        return 0;
    std::error_code ec;
    std::filesystem::create_directories(g_folder + "mod/car/lod", ec);
    std::filesystem::create_directories(g_folder + "mod/car/menu", ec);
    FixtureCarSpec spec;
    spec.label = "car_a";
    spec.model = "car_a";
    spec.colours = {{2, "Blue"}, {1, "Red"}};
    spec.rear_tyre = {9, 0, 0, 45};
    FixtureVolume volume;
    for (const auto &table : fixture_car_spec_tables({spec}))
        volume.add_path(table.first, table.second, false);
    const float grey[3] = {0.5f, 0.5f, 0.5f};
    for (const char *folder : {"menu", "lod"}) {
        volume.add_path(std::string("/wheel/") + folder + "/w001", fixture_ring_mdls(0.3f, 1.0f, -0.8f, 0.8f, 4, grey),
                        false);
        volume.add_path(std::string("/wing/") + folder + "/p001",
                        fixture_quads_mdls({{0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}}, grey), false);
    }
    volume.add_path("/car/lod/car_a.pat", fixture_pat0({{}, {}}), false);
    volume.add_path("/car/wheels/car_a", {'w', 'i', 'd', 't', 'h', ' ', '0', '.', '2', ' ', '0', '.', '2'}, false);
    std::vector<uint8_t> image = volume.build();
    g_disc = disc_open_volume(fuzz_folder_file(g_folder, "VX8.VOL", image.data(), image.size()).c_str(), nullptr);
    g_tables = model_open_specdb(g_disc);
    std::string overlay = g_folder + "mod";
    fixture_set_env("KIVO_OVERLAY", overlay.c_str());
    mods_reset_overlay_roots();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || !g_disc || !g_tables)
        return 0;
    uint8_t pick = data[0];
    int race = pick & 1;
    int32_t colour = (pick >> 1) & 1 ? -1 : 0;
    const char *wheel = (pick >> 2) & 1 ? "w001" : nullptr;
    const char *wing = (pick >> 3) & 1 ? "p001" : nullptr;
    model_set_variant(g_tables, (pick >> 4) & 1);
    std::vector<uint8_t> file(data + 1, data + size);
    if (!(pick >> 7) && file.size() >= 52)
        for (size_t field : {32, 44, 48})
            std::fill(file.begin() + (long)field, file.begin() + (long)field + 4, 0);
    fuzz_folder_file(g_folder, race ? "mod/car/lod/car_a" : "mod/car/menu/car_a", file.data(), file.size());
    static const float geometry[4][3] = {{0.2f, 0.3f, 0.2f}, {0.2f, 0.3f, 0.2f}, {0.2f, 0.3f, 0.2f}, {0.2f, 0.3f, 0.2f}};
    CarModel *car = (pick >> 5) & 1
                        ? model_build_car_fitted(g_disc, g_tables, "car_a", colour, 1, 0, wheel, wing, geometry, nullptr)
                        : model_build_car(g_disc, g_tables, "car_a", colour, race, 0, wheel, wing, nullptr, nullptr);
    if (car) {
        if (!car->body || car->body->triangle_count < 1 || car->camera_mount_count > CAR_CAMERA_MOUNTS_MAX ||
            car->exhaust_count > CAR_EXHAUSTS_MAX || car->colour_count != 2)
            abort();
        volatile float sink = 0;
        for (int32_t i = 0; i < car->body->triangle_count; i++)
            sink = sink + car->body->triangles[i].v[1].position[2];
        model_free_car(car);
    }
    if ((pick >> 6) & 1) {
        CarInfo info;
        model_read_car_info(g_disc, g_tables, "car_a", 1, &info);
    }
    return 0;
}
