/*
 * The cameras a player steers by hand. A split battle's two players each
 * get the on-car camera of their own kind and car from their car's mount
 * record, the halves are drawn each from its player's camera (with a
 * rear-view mirror for the in-car and roof kinds) and the listener stands
 * between both; the chase camera's mouse orbit keeps its pitch within
 * -12 ... 60 degrees, fades out over 0.4 s and turns the camera round the
 * car as the rotations worked in double give it.
 */
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <array>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/app/app_loop.h"
#include "tests/race/context/race_context_start.h"

namespace {

/* A race view that records the cameras it is given and its draws. */
struct SplitView {
    std::map<std::pair<int, int>, std::array<float, 8>> mounts; /* by (slot, kind) */
    struct Camera {
        float eye[3], basis[9], focal_x, focal_y, near_plane;
    };
    Camera camera = {};
    int cameras = 0;
    struct Draw {
        int slot;
        bool inset;
        int show_car;
        float x, y, w, h;
        Camera camera;
    };
    std::vector<Draw> draws;
    int full_draws = 0;
};
SplitView split;

struct SplitViewHooks {
    SplitViewHooks()
    {
        split = SplitView{};
        RaceViewHooks h = {};
        h.user = &split;
        h.view_create = [](void *u, const char *) { return (RaceView *)u; };
        h.view_start_load = [](void *, RaceView *, const char *, const char *, int32_t) { return 1; };
        h.view_poll_loader = [](void *, RaceView *, int) { return 1; };
        h.view_set_camera = [](void *u, RaceView *, const float *eye, const float *basis, float fx, float fy,
                               float near_plane) {
            SplitView *v = (SplitView *)u;
            v->cameras++;
            memcpy(v->camera.eye, eye, sizeof v->camera.eye);
            memcpy(v->camera.basis, basis, sizeof v->camera.basis);
            v->camera.focal_x = fx, v->camera.focal_y = fy, v->camera.near_plane = near_plane;
        };
        h.view_get_car_mount = [](void *u, const RaceView *, int32_t slot, int32_t index, uint8_t out[32]) {
            SplitView *v = (SplitView *)u;
            auto m = v->mounts.find({slot, index});
            if (m == v->mounts.end())
                return 0;
            memcpy(out, m->second.data(), 32);
            return 1;
        };
        h.view_draw = [](void *u, RaceView *) {
            ((SplitView *)u)->full_draws++;
            return 1;
        };
        h.view_draw_split = [](void *u, RaceView *, int32_t slot, int show_car, float top, float height) {
            SplitView *v = (SplitView *)u;
            v->draws.push_back({slot, false, show_car, 0.0f, top, 640.0f, height, v->camera});
            return 1;
        };
        h.view_draw_inset = [](void *u, RaceView *, int32_t slot, float x, float y, float w, float hh) {
            SplitView *v = (SplitView *)u;
            v->draws.push_back({slot, true, -1, x, y, w, hh, v->camera});
            return 1;
        };
        race_set_view_hooks(&h);
    }
    ~SplitViewHooks() { race_set_view_hooks(nullptr); }
};

/* A race sound that records where its listeners stand. */
struct Listener {
    int sounds = 0;
    int single = 0, split = 0;
    float eye[3] = {}, eye_2p[3] = {};
    int32_t kind = -9, kind_2p = -9, music = -9;
};
Listener listener;

struct ListenerHooks {
    ListenerHooks()
    {
        listener = Listener{};
        RaceSoundHooks h = {};
        h.user = &listener;
        h.sound_race_create = [](void *u, const char *, RaceSession *, const void *, int) {
            ((Listener *)u)->sounds++;
            return (RaceSound *)u;
        };
        h.sound_race_attach_listener = [](void *u, RaceSound *, RaceSession *, const float *, const float *, int32_t,
                                          int32_t, int32_t) { ((Listener *)u)->single++; };
        h.sound_race_attach_listener_ref = [](void *u, RaceSound *, RaceSession *, const float *eye, const float *,
                                              const float *eye_2p, const float *, int32_t kind, int32_t kind_2p,
                                              int32_t music, int32_t) {
            Listener *l = (Listener *)u;
            l->split++;
            memcpy(l->eye, eye, sizeof l->eye);
            memcpy(l->eye_2p, eye_2p, sizeof l->eye_2p);
            l->kind = kind, l->kind_2p = kind_2p, l->music = music;
        };
        race_set_sound_hooks(&h);
    }
    ~ListenerHooks() { race_set_sound_hooks(nullptr); }
};

/* A split battle of the test car against itself, its scene loaded. */
void start_split_battle(RaceContextPtr &c)
{
    RaceRequest second = {};
    race_set_split_battle(c.c, &second);
    start_race(c);
    ASSERT_EQ(race_is_split_battle(c.c), 1);
}

int run_frame(RaceContext *c)
{
    MainLoopState loop = {};
    loop.state = APP_LOOP_RACING;
    snprintf(loop.course, sizeof loop.course, "%s", RACE_TEST_COURSE);
    int drawn = 0;
    race_run_frame(c, &loop, 1.0f / 60.0f, &drawn);
    return drawn;
}

void expect_near(const float *got, const double *want, int n, double tolerance, const char *what)
{
    for (int k = 0; k < n; k++)
        EXPECT_NEAR(got[k], want[k], tolerance) << what << " [" << k << "]";
}

TEST(RaceSplitCameras, EachPlayerSeesTheRaceFromTheirOwnCarsCamera)
{
    const struct {
        const char *kind_1p;
        float lens;
        double focal; /* the mount's lens rule */
        bool mirror_1p;
    } cases[] = {
        {"0", 2.0f, 1.73205, true},
        {"1", 2.0f, 1.73205, false},
        /* 1 / tan(atan(1 / m) x 4 / 3), m = 1: 1 / tan(60 degrees) */
        {"6", 1.0f, 0.57735027, true},
    };
    RaceFlowDisc disc;
    for (const auto &k : cases) {
        SCOPED_TRACE(std::string("player 1's kind ") + k.kind_1p);
        EnvSwitch kind("KIVO_RACE_VIEW", k.kind_1p);
        SplitViewHooks view;
        ListenerHooks sound;
        const int kind_1p = atoi(k.kind_1p);
        split.mounts[{0, kind_1p}] = {0.3f, 1.1f, -4.0f, 2.0f, -5.0f, 10.0f, k.lens, 0.0f};
        /* player 2 rides the chase camera; a mount of the first slot's
         * kind 1 differs from the second slot's */
        split.mounts[{0, 1}] = {0.0f, 1.0f, -3.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f};
        split.mounts[{1, 1}] = {-0.2f, 1.4f, -5.0f, 1.0f, 3.0f, -2.0f, 2.0f, 0.0f};
        RaceContextPtr c(disc.path);
        start_split_battle(c);
        EXPECT_EQ(run_frame(c.c), 1);
        EXPECT_EQ(split.full_draws, 0) << "the halves instead of the one view";

        const RaceSession *s = race_session_of(c.c);
        for (int32_t p = 0; p < 2; p++) {
            SCOPED_TRACE("player " + std::to_string(p + 1));
            const int kind_p = p ? 1 : kind_1p;
            const std::array<float, 8> &m = split.mounts[{p, kind_p}];
            float eye[3], rows[9];
            ASSERT_EQ(race_session_car_transform(s, p, kind_p, &m[0], &m[3], eye, rows), 1);
            const RaceSplitCamera *cam = race_split_camera(c.c, p);
            ASSERT_TRUE(cam && cam->valid);
            for (int i = 0; i < 3; i++) {
                EXPECT_FLOAT_EQ(cam->eye[i], eye[i]);
                /* the car camera's rows run up, back, right */
                EXPECT_FLOAT_EQ(cam->basis[i], rows[6 + i]);
                EXPECT_FLOAT_EQ(cam->basis[3 + i], rows[i]);
                EXPECT_FLOAT_EQ(cam->basis[6 + i], rows[3 + i]);
            }
            double focal = p ? 1.73205 : k.focal;
            EXPECT_NEAR(cam->focal_x, focal * 0.5 * 1.2, 1e-5);
            EXPECT_NEAR(cam->focal_y, focal * 1.30122 * 1.2, 1e-5);
            EXPECT_FLOAT_EQ(cam->near_plane, 0.1f);
        }

        /* each half from its player's camera, the own car hidden in the
         * in-car kind; the mirror looks back along the player's camera */
        std::vector<SplitView::Draw> halves, insets;
        for (const auto &d : split.draws)
            (d.inset ? insets : halves).push_back(d);
        ASSERT_EQ(halves.size(), 2u);
        for (int32_t p = 0; p < 2; p++) {
            const RaceSplitCamera *cam = race_split_camera(c.c, p);
            EXPECT_EQ(halves[p].slot, p);
            EXPECT_FLOAT_EQ(halves[p].y, 224.0f * (float)p);
            EXPECT_FLOAT_EQ(halves[p].h, 224.0f);
            EXPECT_EQ(halves[p].show_car, (p ? 1 : kind_1p) != 0);
            for (int i = 0; i < 3; i++)
                EXPECT_FLOAT_EQ(halves[p].camera.eye[i], cam->eye[i]);
            EXPECT_FLOAT_EQ(halves[p].camera.focal_x, cam->focal_x);
        }
        ASSERT_EQ(insets.size(), k.mirror_1p ? 1u : 0u);
        if (k.mirror_1p) {
            const RaceSplitCamera *cam = race_split_camera(c.c, 0);
            const SplitView::Draw &d = insets[0];
            EXPECT_EQ(d.slot, 0);
            EXPECT_FLOAT_EQ(d.x, 200.0f);
            EXPECT_FLOAT_EQ(d.y, 16.0f);
            EXPECT_FLOAT_EQ(d.w, 240.0f);
            EXPECT_FLOAT_EQ(d.h, 40.0f);
            for (int i = 0; i < 6; i++)
                EXPECT_FLOAT_EQ(d.camera.basis[i], cam->basis[i]) << "right and up kept";
            for (int i = 6; i < 9; i++)
                EXPECT_FLOAT_EQ(d.camera.basis[i], -cam->basis[i]) << "back turned over";
            EXPECT_FLOAT_EQ(d.camera.focal_x, 80.0f / 240.0f);
            EXPECT_FLOAT_EQ(d.camera.focal_y, 2.0f);
        }
        /* the view keeps player 2's camera after the last half */
        EXPECT_FLOAT_EQ(split.camera.eye[0], race_split_camera(c.c, 1)->eye[0]);

        /* one listener between both players, with both kinds */
        EXPECT_EQ(listener.sounds, 1);
        ASSERT_GT(listener.split, 0);
        EXPECT_EQ(listener.kind, kind_1p);
        EXPECT_EQ(listener.kind_2p, 1);
        EXPECT_FLOAT_EQ(listener.eye[0], race_split_camera(c.c, 0)->eye[0]);
        EXPECT_FLOAT_EQ(listener.eye_2p[2], race_split_camera(c.c, 1)->eye[2]);
    }
}

TEST(RaceSplitCameras, APlayerWithoutAMountIsNotDrawnAndTheOtherIs)
{
    RaceFlowDisc disc;
    SplitViewHooks view;
    split.mounts[{1, 1}] = {0.0f, 1.0f, -3.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f};
    RaceContextPtr c(disc.path);
    start_split_battle(c);
    EXPECT_EQ(run_frame(c.c), 1);
    EXPECT_FALSE(race_split_camera(c.c, 0)->valid);
    ASSERT_EQ(split.draws.size(), 1u);
    EXPECT_EQ(split.draws[0].slot, 1);
    EXPECT_EQ(race_split_camera(c.c, 2), nullptr);
    EXPECT_EQ(race_split_camera(nullptr, 0), nullptr);
}

/* The orbit's mouse: the button held for some frames with a motion a
 * frame, then let go. */
TEST(RaceOrbit, PitchStaysWithinItsRangeAndTheOrbitFadesOnRelease)
{
    const struct {
        int32_t dx, dy;
        double yaw, pitch; /* after ten frames */
    } cases[] = {
        {10, 0, -0.4, 0.0},
        {0, -100, 0.0, 1.0471976},   /* up to 60 degrees */
        {0, 100, 0.0, -0.20943952},  /* down to -12 degrees */
        {-5, 3, 0.2, -0.09},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(std::to_string(k.dx) + ", " + std::to_string(k.dy));
        RaceOrbit o = {};
        for (int i = 0; i < 10; i++) {
            race_orbit_follow(&o, 1, k.dx, k.dy, 1.0f / 60.0f);
            EXPECT_GE(o.pitch, -0.20943952f);
            EXPECT_LE(o.pitch, 1.0471976f);
        }
        EXPECT_EQ(o.held, 1);
        EXPECT_NEAR(o.yaw, k.yaw, 1e-5);
        EXPECT_NEAR(o.pitch, k.pitch, 1e-5);
        EXPECT_FLOAT_EQ(o.weight, 1.0f);
        /* let go: the weight falls as (t / 0.4)^2, the angles kept */
        race_orbit_follow(&o, 0, 50, 50, 0.1f);
        EXPECT_EQ(o.held, 0);
        EXPECT_NEAR(o.weight, 0.75 * 0.75, 1e-5);
        EXPECT_NEAR(o.yaw, k.yaw, 1e-5);
        race_orbit_follow(&o, 0, 0, 0, 0.2f);
        EXPECT_NEAR(o.weight, 0.25 * 0.25, 1e-5);
        race_orbit_follow(&o, 0, 0, 0, 0.15f);
        EXPECT_EQ(o.weight, 0.0f);
        EXPECT_EQ(o.yaw, 0.0f);
        EXPECT_EQ(o.pitch, 0.0f);
        float eye[3] = {1, 2, 3}, basis[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        const float car[3] = {0, 0, 0};
        EXPECT_EQ(race_orbit_camera(&o, car, eye, basis), 0) << "at rest";
        EXPECT_EQ(eye[0], 1.0f);
    }
    /* a press after a return starts from the full weight */
    RaceOrbit o = {};
    race_orbit_follow(&o, 1, 1, 0, 0.016f);
    race_orbit_follow(&o, 0, 0, 0, 0.2f);
    race_orbit_follow(&o, 1, 1, 0, 0.016f);
    EXPECT_FLOAT_EQ(o.weight, 1.0f);
    EXPECT_NEAR(o.yaw, -0.008, 1e-6);
}

/* v turned by angle about the unit axis k, in double. */
void rodrigues(double v[3], const double k[3], double angle)
{
    double c = cos(angle), s = sin(angle), dot = k[0] * v[0] + k[1] * v[1] + k[2] * v[2];
    double x[3] = {k[1] * v[2] - k[2] * v[1], k[2] * v[0] - k[0] * v[2], k[0] * v[1] - k[1] * v[0]};
    for (int i = 0; i < 3; i++)
        v[i] = v[i] * c + x[i] * s + k[i] * dot * (1.0 - c);
}

TEST(RaceOrbit, TheCameraTurnsRoundTheCar)
{
    const struct {
        const char *what;
        float eye[3];
        float yaw, pitch, weight;
        double want_length; /* 0: the turned offset's own */
        bool raised;        /* the eye held 0.5 m above the car */
    } cases[] = {
        {"behind and above", {10.0f, 3.0f, -4.0f}, 0.7f, -0.15f, 1.0f, 0, false},
        {"half way back", {10.0f, 3.0f, -4.0f}, -1.2f, 0.4f, 0.25f, 0, false},
        {"close: stretched to 2 m", {10.5f, 1.2f, 5.0f}, 0.4f, 0.2f, 1.0f, 2.0, false},
        {"turned under the car: raised", {10.0f, 1.5f, 1.0f}, 0.0f, 1.0f, 1.0f, 0, true},
    };
    const float car[3] = {10.0f, 1.0f, 5.0f};
    /* a chase camera looking along +z, a little down */
    const double t = 0.2;
    const float rows[9] = {-1.0f, 0.0f, 0.0f, 0.0f, (float)cos(t), (float)sin(t), 0.0f, (float)sin(t),
                           (float)-cos(t)};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        RaceOrbit o = {};
        o.yaw = k.yaw, o.pitch = k.pitch, o.weight = k.weight;
        float eye[3], basis[9];
        memcpy(eye, k.eye, sizeof eye);
        memcpy(basis, rows, sizeof basis);
        ASSERT_EQ(race_orbit_camera(&o, car, eye, basis), 1);
        const double up[3] = {0, 1, 0};
        double offset[3], b[9];
        for (int i = 0; i < 3; i++)
            offset[i] = (double)k.eye[i] - car[i];
        for (int i = 0; i < 9; i++)
            b[i] = rows[i];
        double yaw = (double)k.weight * k.yaw, pitch = (double)k.weight * k.pitch;
        rodrigues(offset, up, yaw);
        for (int r = 0; r < 3; r++)
            rodrigues(&b[3 * r], up, yaw);
        double right[3] = {b[0], b[1], b[2]};
        rodrigues(offset, right, pitch);
        for (int r = 0; r < 3; r++)
            rodrigues(&b[3 * r], right, pitch);
        double length = sqrt(offset[0] * offset[0] + offset[1] * offset[1] + offset[2] * offset[2]);
        if (k.want_length > 0) {
            ASSERT_LT(length, 2.0);
            for (double &v : offset)
                v *= k.want_length / length;
        }
        double want[3] = {car[0] + offset[0], car[1] + offset[1], car[2] + offset[2]};
        EXPECT_EQ(want[1] < car[1] + 0.5, k.raised);
        if (k.raised)
            want[1] = car[1] + 0.5;
        expect_near(eye, want, 3, 1e-4, "eye");
        expect_near(basis, b, 9, 1e-5, "basis");
    }
}

} // namespace
