/*
 * bench_race_view_feed.cpp: the race frame of a field of six cars and 94
 * phantoms on the oval with a race view and a race display that take
 * what they are given and draw nothing: race_step (its camera pass and
 * the poses fed to the view) and the display's frame filled by
 * race_draw_overlay. Against the same race's bare race_session_step
 * (goal: at most 1.03 times), and against the same frame headless with
 * no display (the flow's own work without the three).
 */
#include "bench/bench_race_frames.h"
#include "bench/bench_ratio.h"
#include "tests/race/context/race_context_test.h"

#include <memory>

namespace {

constexpr int kPhantoms = 94;
/* a fresh race before the leaders finish their lap */
constexpr int kRaceSteps = 5000;

struct Bench {
    RaceHooks hooks;
    RaceDisc disc;
    std::string path;
    Bench() : path(race_disc_with_phantoms(disc, kPhantoms)) {}
};
Bench &bench()
{
    static Bench *b = new Bench;
    return *b;
}

/* The view keeps nothing; its mounts give the chase camera its place. */
char view_object, hud_object;

void fake_view(bool on)
{
    if (!on) {
        race_set_view_hooks(nullptr);
        race_set_present_hooks(nullptr);
        return;
    }
    RaceViewHooks v = {};
    v.view_create = [](void *, const char *) { return (RaceView *)&view_object; };
    v.view_start_load = [](void *, RaceView *, const char *, const char *, int32_t) { return 1; };
    v.view_poll_loader = [](void *, RaceView *, int) { return 1; };
    v.view_set_player_pose = [](void *, RaceView *, const float *, const float *, const float *) {};
    v.view_set_opponent_pose = [](void *, RaceView *, int32_t, const float *, const float *, const float *) {};
    v.view_set_wheel_spin = [](void *, RaceView *, int32_t, float) {};
    v.view_set_camera = [](void *, RaceView *, const float *, const float *, float, float, float) {};
    v.view_set_visible = [](void *, RaceView *, int) {};
    v.view_set_slot_fx = [](void *, RaceView *, int32_t, const float *, const float *, float, float) {};
    v.view_get_car_mount = [](void *, const RaceView *, int32_t, int32_t index, uint8_t out[32]) {
        const float mount[8] = {0.0f, 1.5f, 5.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f};
        memcpy(out, mount, 32);
        return index == 1 ? 1 : 0;
    };
    race_set_view_hooks(&v);
    RacePresentHooks p = {};
    p.hud_create = [](void *, DiscVolume *) { return (RaceHud *)&hud_object; };
    p.hud_draw = [](void *, RaceHud *, const HudFrame *frame, float) { benchmark::DoNotOptimize(frame->map_cars); };
    race_set_present_hooks(&p);
}

struct Running {
    PhantomsOn phantoms;
    std::unique_ptr<RaceContextPtr> c;
    Running()
    {
        c = std::make_unique<RaceContextPtr>(bench().path);
        race_set_next_field_size(6 + kPhantoms);
        std::string msg;
        if (!start_arcade(c->c, 5, &msg) || race_load_scene(c->c) != 1)
            fprintf(stderr, "bench: %s\n", msg.c_str());
    }
    RaceContext *context() { return c->c; }
};

template <typename F> void frames(benchmark::State &state, bool view, F frame)
{
    fake_view(view);
    bench_race_frames<Running>(state, kRaceSteps, frame);
    fake_view(false);
}

void BM_RaceFrameWithView(benchmark::State &state)
{
    frames(state, true, [](RaceContext *c) {
        race_step(c, 1.0 / 60.0);
        race_draw_overlay(c);
    });
}

void BM_RaceFrameHeadless(benchmark::State &state)
{
    frames(state, false, [](RaceContext *c) { race_step(c, 1.0 / 60.0); });
}

void BM_BareSessionStep(benchmark::State &state)
{
    frames(state, false, [](RaceContext *c) { race_session_step(race_session_of(c)); });
}

} // namespace

BENCHMARK(BM_RaceFrameWithView);
BENCHMARK(BM_RaceFrameHeadless);
BENCHMARK(BM_BareSessionStep);

int main(int argc, char **argv)
{
    return bench_main_with_ratios(argc, argv,
                                  {{"BM_RaceFrameWithView", "BM_BareSessionStep"},
                                   {"BM_RaceFrameWithView", "BM_RaceFrameHeadless"}});
}
