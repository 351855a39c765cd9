/*
 * view_test_course.h: what the race view's tests share: a small course
 * (a 40 m square of surface with grid slots, a course model of one road
 * quad in a known vertex colour) on a game volume, and car services that
 * build a plain car and can hold a loader thread until released.
 */
#ifndef KIVO_TESTS_RENDER_VIEW_COURSE_H
#define KIVO_TESTS_RENDER_VIEW_COURSE_H

#include "render/view/view_testing.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_course_env.h"
#include "tools/fixture/fixture_model.h"
#include "tools/fixture/fixture_rnw4.h"
#include "tools/fixture/fixture_volume.h"

#include <SDL2/SDL.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

/* The road's vertex colour byte: 32 is 0.25, drawn as 64. */
const uint8_t kViewTestRoad[3] = {32, 32, 32};

struct ViewTestCourse {
    bool grid = true;
    std::vector<std::vector<uint8_t>> visions;
    bool env = true;
    FixtureEnv0 env0;
};

inline std::vector<uint8_t> view_test_course(const ViewTestCourse &c = {})
{
    FixtureRnw4 r;
    fixture_rnw4_add_square(r, -20, -20, 20, 20, 0.0f);
    if (c.grid)
        r.points = {{0, 0, 0, 0}, {3, 0, -8, 0}};
    FixtureObject road;
    road.packets.push_back(fixture_course_quad_packet({{{-6, 0, -20}, {-6, 0, 20}, {6, 0, -20}, {6, 0, 20}}},
                                                      kViewTestRoad));
    FixtureMdls m;
    m.objects = {road};
    m.programs = {{4, 0, 0}};
    std::vector<uint8_t> file = fixture_course(fixture_mdls(m), c.visions, r);
    if (!c.env)
        return file;
    FixtureBuffer b;
    b.raw(file);
    b.align(16);
    b.put_u32le(128, (uint32_t)b.size());
    b.raw(fixture_env0_block(c.env0));
    return b.bytes;
}

/* A game volume holding the courses by name under /crs/. */
inline std::string view_test_disc(FixtureTempDir &dir, const std::vector<std::pair<std::string, std::vector<uint8_t>>> &courses)
{
    FixtureVolume v;
    for (const auto &c : courses)
        v.add_path("/crs/" + c.first, c.second, false);
    return dir.write("VX8.VOL", v.build());
}

/* Car services that build a car of one body triangle for every request
 * (with wheels: and a one-triangle wheel and tyre model per wheel),
 * optionally holding the loader until released. */
struct ViewTestCars {
    static SDL_sem *hold;
    static int built;
    static bool wheels;

    static AssetModel *triangle()
    {
        AssetModel *m = (AssetModel *)calloc(1, sizeof(AssetModel));
        AssetVertex v[3] = {};
        v[1].position[0] = 1.0f;
        v[2].position[1] = 1.0f;
        asset_append_triangle(m, &v[0], &v[1], &v[2], -1);
        return m;
    }
    static CarModel *car(const char *code)
    {
        CarModel *car = (CarModel *)calloc(1, sizeof(CarModel));
        snprintf(car->label, sizeof car->label, "%s", code);
        car->body = triangle();
        for (int k = 0; wheels && k < 4; k++) {
            car->wheel_models[k] = triangle();
            car->own_wheels[k] = triangle();
        }
        car->body_triangle_count = wheels ? 1 : 0;
        car->pitch_cosine = 1.0f;
        built++;
        return car;
    }
    static CarSpecTables *open(void *, DiscVolume *)
    {
        if (hold)
            SDL_SemWait(hold);
        return (CarSpecTables *)&built;
    }
    static void close(void *, CarSpecTables *) {}
    static CarModel *fitted(void *, DiscVolume *, CarSpecTables *, const char *code, int32_t, int32_t, int32_t,
                            const char *, const char *, const float[4][3], const char *)
    {
        return car(code);
    }
    static CarModel *in_field(void *, DiscVolume *, CarSpecTables *, const char *code, int32_t, int32_t, int32_t,
                              const char *, const char *)
    {
        return car(code);
    }
    static CarModel *single(void *, DiscVolume *, CarSpecTables *, const char *code, int32_t, const char *,
                            const char *)
    {
        return car(code);
    }
    static void free_car(void *, CarModel *car)
    {
        asset_free_model(car->body);
        for (int k = 0; k < 4; k++) {
            asset_free_model(car->wheel_models[k]);
            asset_free_model(car->own_wheels[k]);
        }
        free(car);
    }
    static void install()
    {
        ViewModelHooks h = {};
        h.model_open_specdb = open;
        h.model_close_specdb = close;
        h.model_build_car_fitted = fitted;
        h.model_build_car_in_field = in_field;
        h.model_build_car_single = single;
        h.model_free_car = free_car;
        view_set_model_hooks(&h);
    }
};

inline SDL_sem *ViewTestCars::hold = nullptr;
inline int ViewTestCars::built = 0;
inline bool ViewTestCars::wheels = false;

/* Polls until the loader has finished (a few seconds at most). */
inline int view_test_poll(RaceView *view, int discard)
{
    for (int i = 0; i < 2000; i++) {
        int r = view_poll_loader(view, discard);
        if (r != 0)
            return r;
        SDL_Delay(5);
    }
    return 0;
}

#endif
