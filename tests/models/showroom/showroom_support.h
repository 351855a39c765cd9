/*
 * showroom_support.h: what the showroom's tests share: a bare showroom
 * record (no loader thread) for the rasteriser, shadow and backdrop
 * steps, triangles of a given pixel state, Mot1 light motions, and a
 * showroom whose loader builds bare cars only when the test lets it.
 */
#ifndef KIVO_TESTS_MODELS_SHOWROOM_SUPPORT_H
#define KIVO_TESTS_MODELS_SHOWROOM_SUPPORT_H

#include "models/showroom/showroom_testing.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_mot1.h"
#include "tools/fixture/fixture_volume.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

/* A zero-filled record with the default camera, 640 wide, frame cleared. */
struct BareShowroom {
    Showroom *s;
    BareShowroom()
    {
        s = (Showroom *)calloc(1, sizeof(Showroom));
        showroom_reset_camera(s);
        s->screen_width = 640;
        for (float &t : s->backdrop_tint)
            t = 1.0f;
        showroom_clear_frame(s);
    }
    ~BareShowroom()
    {
        asset_free_motion(s->light_motion);
        free(s);
    }
    BareShowroom(const BareShowroom &) = delete;
    BareShowroom &operator=(const BareShowroom &) = delete;
    Showroom *operator->() const { return s; }

    const uint8_t *pixel(int x, int y) const { return &s->frame_rgba[((size_t)y * s->screen_width + x) * 4]; }
    float depth(int x, int y) const { return s->frame_depth[(size_t)y * s->screen_width + x]; }
    float alpha(int x, int y) const { return s->frame_alpha[(size_t)y * s->screen_width + x]; }
    void set_pixel(int x, int y, uint8_t r, uint8_t g, uint8_t b, float a, float d)
    {
        size_t at = (size_t)y * s->screen_width + x;
        s->frame_rgba[at * 4] = r;
        s->frame_rgba[at * 4 + 1] = g;
        s->frame_rgba[at * 4 + 2] = b;
        s->frame_alpha[at] = a;
        s->frame_depth[at] = d;
    }
    /* The light motion installed as the loader leaves it. */
    void install_light(AssetMotion *motion)
    {
        asset_free_motion(s->light_motion);
        s->light_motion = motion;
        s->assets_seen = 1;
        s->room_count = SHOWROOM_LEVELS;
    }
};

/* A batch of opaque state: colour and alpha written, no tests, no blend. */
inline AssetTriangle plain_batch()
{
    AssetTriangle t;
    memset(&t, 0, sizeof t);
    t.texture = -1;
    t.kind = 0;
    for (AssetVertex &v : t.v) {
        v.color[0] = v.color[1] = v.color[2] = 1.0f;
        v.alpha = 1.0f;
        v.scalar = 1.0f;
    }
    return t;
}

/* A screen vertex at (x, y) with 1/z w and attributes (u, v, colour,
 * specular, normal, alpha) given undivided. */
inline ShowroomScreenVertex screen_vertex(float x, float y, float w, float u = 0, float v = 0,
                                          float colour = 1.0f, float alpha = 1.0f)
{
    ShowroomScreenVertex out;
    memset(&out, 0, sizeof out);
    out.v[0] = x;
    out.v[1] = y;
    out.v[2] = w;
    const float attrs[12] = {u, v, colour, colour, colour, 0, 0, 0, 0, 0, 1, alpha};
    for (int k = 0; k < 12; k++)
        out.v[3 + k] = attrs[k] * w;
    return out;
}

inline FixtureMot1Value mot_constant(float v)
{
    return {-1, v};
}

/* A light motion: light 0 at `light`, then named constants. */
inline AssetMotion *light_motion(const float light[3], const std::vector<std::pair<std::string, float>> &named)
{
    FixtureMot1 m;
    m.end_time = 10.0f;
    fixture_mot1_track(m, 15, {mot_constant(light[0]), mot_constant(light[1]), mot_constant(light[2])}, 0);
    for (const auto &n : named)
        fixture_mot1_track(m, 16, {mot_constant(n.second)}, 0, n.first);
    fixture_mot1_track(m, 0);
    std::vector<uint8_t> bytes = fixture_mot1_write(m);
    return asset_parse_mot1(bytes.data(), bytes.size());
}

/* Car builds that wait for a permit each. */
struct HeldBuilder {
    std::mutex m;
    std::condition_variable cv;
    int permits = 0;
    std::vector<std::pair<std::string, int32_t>> started;
    std::set<std::string> failing;
    /* the body of every car built (none when empty) */
    std::function<AssetModel *()> make_body;

    static CarModel *build(void *user, DiscVolume *, const CarSpecTables *, const char *code, int32_t colour,
                           const char *, const char *)
    {
        HeldBuilder *b = (HeldBuilder *)user;
        std::unique_lock<std::mutex> lock(b->m);
        b->started.push_back({code, colour});
        b->cv.notify_all();
        b->cv.wait(lock, [b] { return b->permits > 0; });
        b->permits--;
        if (b->failing.count(code))
            return nullptr;
        CarModel *car = (CarModel *)calloc(1, sizeof(CarModel));
        snprintf(car->label, sizeof car->label, "%s", code);
        car->colour_index = colour;
        if (b->make_body)
            car->body = b->make_body();
        return car;
    }
    void release(int n = 1)
    {
        std::lock_guard<std::mutex> lock(m);
        permits += n;
        cv.notify_all();
    }
    /* Waits until `n` builds have started; false after five seconds. */
    bool wait_started(size_t n)
    {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, std::chrono::seconds(5), [&] { return started.size() >= n; });
    }
};

/* Polls until the answer is `want`; false after five seconds. */
inline bool poll_until(Showroom *s, const char *code, int want)
{
    for (int i = 0; i < 5000; i++) {
        if (showroom_poll_car(s, code) == want)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

using DiscFiles = std::map<std::string, std::vector<uint8_t>>;

/* A volume of the files and one unrelated file (by default the studio's
 * files are missing). */
struct TestDisc {
    FixtureTempDir dir;
    std::string path;
    explicit TestDisc(const DiscFiles &files = {})
    {
        FixtureVolume v;
        v.add_path("/readme.txt", {'h', 'i'}, false);
        for (const auto &f : files)
            v.add_path(f.first, f.second, false);
        path = dir.write("VX8.VOL", v.build());
    }
};

struct HeldShowroom {
    TestDisc disc;
    HeldBuilder builder;
    Showroom *s = nullptr;
    std::string log;
    explicit HeldShowroom(int plain = 0, const DiscFiles &files = {},
                          std::function<AssetModel *()> make_body = nullptr)
        : disc(files)
    {
        builder.make_body = std::move(make_body);
        ShowroomBuildHooks hooks = {&builder, HeldBuilder::build};
        showroom_set_build_hooks(&hooks);
        testing::internal::CaptureStderr();
        s = showroom_create_mode(disc.path.c_str(), plain);
    }
    /* Lets every build go and destroys the showroom; the log until then. */
    std::string finish()
    {
        if (s) {
            builder.release(1000);
            showroom_destroy(s);
            s = nullptr;
            log = testing::internal::GetCapturedStderr();
            showroom_set_build_hooks(nullptr);
        }
        return log;
    }
    ~HeldShowroom() { finish(); }
};

#endif
