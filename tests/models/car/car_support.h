/*
 * car_support.h: what the car assembly's tests share: a game volume of
 * spec tables and car files opened for one test, a standard test car
 * (three colours listed 3, 1, 2, own wheels, tyres, a rim, a part, the
 * wing and lamp switches, exhausts, camera mounts, seat floats), and
 * stderr captured around a build.
 */
#ifndef KIVO_TESTS_MODELS_CAR_SUPPORT_H
#define KIVO_TESTS_MODELS_CAR_SUPPORT_H

#include "models/car/car.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_car.h"
#include "tools/fixture/fixture_volume.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

struct CarFree {
    void operator()(CarModel *car) const { model_free_car(car); }
};
using CarPtr = std::unique_ptr<CarModel, CarFree>;

using CarFiles = std::map<std::string, std::vector<uint8_t>>;

/* The volume of the files, and the assembly's tables read from it. */
struct CarDisc {
    FixtureTempDir dir;
    DiscVolume *volume = nullptr;
    CarSpecTables *tables = nullptr;

    explicit CarDisc(const CarFiles &files)
    {
        FixtureVolume fv;
        for (const auto &f : files)
            fv.add_path(f.first, f.second, f.second.size() > 64);
        std::string path = dir.write("VX8.VOL", fv.build());
        volume = disc_open_volume(path.c_str(), nullptr);
        tables = model_open_specdb(volume);
    }
    ~CarDisc()
    {
        model_close_specdb(tables);
        disc_close_volume(volume);
    }
    CarDisc(const CarDisc &) = delete;
    CarDisc &operator=(const CarDisc &) = delete;
};

/* The standard test car's paints: variant 0 red, 1 green, 2 blue. */
inline const float kTestPaint[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
inline const float kTyreColour[3] = {0.1f, 0.1f, 0.1f};
inline const float kRimColour[3] = {0.7f, 0.7f, 0.7f};

inline FixtureCarSpec test_car_spec()
{
    FixtureCarSpec spec;
    spec.label = "car_a";
    spec.id = 4;
    spec.model = "car_a_body";
    spec.colours = {{3, "Blue"}, {1, "Red"}, {2, "Green"}};
    return spec;
}

inline FixtureCarBody test_car_body()
{
    FixtureCarBody body;
    body.own_wheels = true;
    body.part = true;
    body.wing_switch = true;
    body.lamp_switch = true;
    body.more_records = 3;
    return body;
}

/* The car file of a body: paint variants, tyres of 1 to 1.5 units over x
 * 0..1, a rim ring of 0.3 to 1 over x 0..0.3, and the car block. */
inline FixtureCar4 test_car_file(const FixtureCarBody &body = test_car_body())
{
    FixtureMdlsLayout layout;
    FixtureCar4 c;
    c.model = fixture_car_body_mdls(body, &layout);
    for (const auto &paint : kTestPaint)
        c.variants.push_back({fixture_paint_patch(layout, paint[0], paint[1], paint[2])});
    c.front_tyre = c.rear_tyre = fixture_ring_mdls(1.0f, 1.5f, 0.0f, 1.0f, 8, kTyreColour);
    c.stock_rim = fixture_ring_mdls(0.3f, 1.0f, 0.0f, 0.3f, 8, kRimColour);
    c.records = {{0.4f, 0.3f, 2.0f, 0, 0, 1}, {-0.4f, 0.3f, 2.0f, 0, 0, 1}};
    c.axles = {0.31f, 0.33f};
    for (int k = 0; k < 31; k++)
        c.figures.push_back(0.5f * (float)k);
    c.figure_code = 2;
    c.wing_mount = {0.0f, 1.3f, 1.8f, 1.0f};
    c.car_tag[2] = 1; /* driver type 1: one of three driver models */
    c.camera_mounts.resize(2);
    c.camera_mounts[1].position[1] = 1.25f;
    return c;
}

/* Tables of the car, and its file in the three model folders. */
inline CarFiles test_car_files(const FixtureCarSpec &spec = test_car_spec(),
                               const std::vector<uint8_t> &car = fixture_car4(test_car_file()))
{
    CarFiles files = fixture_car_spec_tables({spec});
    for (const char *folder : {"menu", "lod", "open"})
        files[std::string("/car/") + folder + "/" + spec.model] = car;
    return files;
}

/* Standard error of one call. */
template <typename F> std::string captured_stderr(F &&f)
{
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr();
}

#endif
