/*
 * bench_photo.cpp: one photograph of Photo Outing at 640 x 480 (32 lens
 * passes over a borrowed race view, each drawn, grabbed and folded into
 * the running mean, then the photo filter) against its reference, 32 race
 * view draws of the same scene each followed by a grab of the frame: the
 * renderer benchmark's generated course and its player car, seen from its
 * chase camera. One photograph per iteration (goal: at most 1.2). Needs a
 * display (run under xvfb-run with Mesa's llvmpipe).
 */
#include "models/photo/outing/photo_outing_testing.h"
#include "platform/host/host.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_menu.h"

#include "bench/bench_heap.h"
#include "bench/bench_ratio.h"
#include "bench/bench_render_reference.h"
#include "bench/bench_video.h"
#include "bench/bench_view_scene.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <string.h>

namespace {

enum { PASSES = 32 };

Scene scene;
RaceView *view = nullptr;
CourseScene *course = nullptr;
CarModel car;
DiscVolume *disc = nullptr;
MenuHost *host = nullptr;
PhotoOuting *photo = nullptr;
VideoTexture *grab = nullptr;

/* The course and the player car as an installed scene of their GPU
 * models, with the chase camera as the view's camera override. */
int make_view(void)
{
    view = view_create("");
    course = view ? bench_view_install(view, scene) : nullptr;
    if (!course)
        return 0;
    car.pitch_cosine = 1.0f;
    course->cars[0] = &car;
    view->car_gpu[0].body = scene.cars[0];
    view_set_player_pose(view, scene.car_draws[0].pos, scene.car_draws[0].rot);
    /* the vertical focal value too, so that the shot has a focal length
     * and the passes a lens */
    bench_view_chase_camera(view, scene, scene.course_draw.focal_x / 298.666656f * 640 / 480);
    return 1;
}

/* The photo project's host (its shooting page) and Photo Outing over the
 * view, with camera tables of its own. */
int make_photo(FixtureTempDir &dir)
{
    FixtureMenuProject p;
    p.name = "photo_shoot";
    p.layout_name = "PhotoShootProject";
    p.pages = {{"ShootRoot", "", {}}};
    FixtureVolume volume;
    if (!p.add_to(volume))
        return 0;
    std::string path = dir.write("VX8.VOL", volume.build());
    disc = disc_open_volume(path.c_str(), nullptr);
    char error[256] = "";
    host = disc ? menu_open_project_plain(disc, "photo_shoot", error, sizeof error) : nullptr;
    photo = photo_create("");
    if (!host || !photo)
        return 0;
    for (int i = 0; i < 17; i++)
        photo->tables.apertures[i] = 1.4f + (float)i;
    photo->tables.shutter_codes[3] = -125;
    photo->tables.colour_temperatures[6] = 5500;
    photo->tables_ok = 1;
    return photo_update_shoot(photo, host, view);
}

int set_up(void)
{
    static int state = 0; /* 0 not tried, 1 ready, -1 failed */
    static FixtureTempDir dir;
    if (state)
        return state > 0;
    state = -1;
    if (!bench_open_video(640, 480, "640x480") || !render_init_main_program())
        return 0;
    if (!build_scene(&scene) || !make_view() || !make_photo(dir))
        return 0;
    state = 1;
    return 1;
}

void BM_Photograph(benchmark::State &state)
{
    if (!set_up()) {
        state.SkipWithError("no GL context (run under xvfb-run)");
        return;
    }
    UiWidget face = {};
    face.kind = "PhotoRenderFace";
    for (auto _ : state) {
        photo->rendered = 0;
        video_begin_frame();
        uint64_t t0 = plat_now_ns();
        int drawn = photo_face_hook(photo, &face, 0, 0, 640, 480, 1);
        video_flush_quads();
        gl.kivo_glFinish();
        state.SetIterationTime((double)(plat_now_ns() - t0) * 1e-9);
        video_end_frame();
        if (!drawn) {
            state.SkipWithError("no photograph");
            return;
        }
    }
}
BENCHMARK(BM_Photograph)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

void BM_ViewDrawsAndGrabs(benchmark::State &state)
{
    if (!set_up()) {
        state.SkipWithError("no GL context (run under xvfb-run)");
        return;
    }
    for (auto _ : state) {
        video_begin_frame();
        uint64_t t0 = plat_now_ns();
        for (int i = 0; i < PASSES; i++) {
            view_draw_clipped(view, 0, 0, 640, 480);
            grab = video_grab_region(grab, 0, 0, 640, 480);
        }
        gl.kivo_glFinish();
        state.SetIterationTime((double)(plat_now_ns() - t0) * 1e-9);
        video_end_frame();
    }
}
BENCHMARK(BM_ViewDrawsAndGrabs)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    int result = bench_main_with_ratios(
        argc, argv, {{"BM_Photograph/iterations:6/manual_time", "BM_ViewDrawsAndGrabs/iterations:6/manual_time"}});
    if (set_up()) {
        photo_destroy(photo);
        menu_close(host);
        disc_close_volume(disc);
        video_free_texture(grab);
        bench_view_release(view, course);
        free_scene(&scene);
        bench_close_video();
    }
    return result;
}
