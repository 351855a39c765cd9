/*
 * bench_studio.cpp: one frame of the studio's interface (the header, the
 * audio chip with its sliders open, the dock with its icons, names and
 * hint, and 32 page rows of a label and a value) against the menu
 * toolkit's `ui_draw_text` drawing the same texts at the same sizes in
 * the same face. Both fill the video layer's quad batch and flush it in
 * a hidden window on the GL driver, clipped to one pixel so that the
 * software rasteriser's fill stays out of the figure: CPU time per frame,
 * goal a ratio of at most 1.0, and the interface frame counts its heap
 * calls ("allocs_per_frame", goal 0).
 */
#include "frontend/studio/studio_testing.h"
#include "platform/platform_testing.h"
#include "ui/ui.h"

#include "bench/bench_heap.h"
#include "bench/bench_ratio.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_font.h"
#include "tools/fixture/fixture_project.h"
#include "tools/fixture/fixture_volume.h"

#include <stdio.h>
#include <string>
#include <vector>

namespace {

struct Text {
    std::string text;
    float size;
};

struct Scene {
    bool ready = false;
    FixtureTempDir dir;
    DiscVolume *disc = nullptr;
    UiProject *project = nullptr;
    StudioUi ui = {};
    LauncherVolumes volumes = {};
    std::vector<std::string> labels, values;
    std::vector<Text> texts; /* everything the interface frame writes */
};

Scene &scene()
{
    static Scene s;
    if (s.ready)
        return s;
    s.ready = true;
    platform_reset_for_tests();
    fixture_set_env("KIVO_WINDOW_HIDDEN", "1");
    VideoConfig config = {};
    config.width = 960;
    config.height = 720;
    if (video_init(&config) != 0)
        return s;
    FixtureFont face = fixture_font_from_ttf(fixture_dejavu_path(), "hm_16", 16.0f, 32, 126, 18);
    FixtureVolume fv;
    fv.add_path("/font/system.fnt", fixture_ft01_write({face}), false);
    FixtureProject p;
    p.name = "setting";
    p.layout = fixture_project_layout({{"TopRoot", ""}});
    p.add_to(fv);
    std::string path = s.dir.write("VX8.VOL", fv.build());
    s.disc = disc_open_volume(path.c_str(), nullptr);
    char error[256] = "";
    s.project = s.disc ? ui_load_project(s.disc, "setting", error, sizeof error) : nullptr;
    if (!s.project || !studio_load_face(&s.ui, s.disc))
        return s;
    studio_layout(&s.ui, 960, 720);
    video_set_virtual_screen(960, 720);
    /* a one-pixel clip: the driver rasterises next to nothing, so the
     * figure is the frame's own work, not the software GPU's fill */
    video_set_clip_rect(0, 0, 1, 1);
    AppStudioStatus status = {};
    status.disc_ready = 1;
    snprintf(status.disc, sizeof status.disc, "%s", "Velar Xenith 8 disc ready (TVKU-48106)");
    snprintf(status.save, sizeof status.save, "%s", "VX Mode: 1,204,500 Cr, 31 cars, 52% complete");
    snprintf(status.car, sizeof status.car, "%s", "Test Roadster 04   (no car in the save)");
    snprintf(status.mods, sizeof status.mods, "%s", "Mods: 3 active");
    studio_set_status(&status, "");
    s.volumes.music = 96;
    s.volumes.effects = 120;
    s.volumes.overlay_open = 1;
    s.volumes.dragging = -1;
    for (int i = 0; i < 32; i++) {
        s.labels.push_back("Mod folder number " + std::to_string(i) + " with cars");
        s.values.push_back(i % 3 ? "<  On  >" : "<  Off  >");
    }
    s.texts = {{"KIVO ENGINE", 1.9f}, {"v0.4.0", 0.7f}, {status.disc, 0.78f}, {status.save, 0.7f},
               {status.car, 0.7f},    {status.mods, 0.7f}, {"Audio", 0.7f},   {"F8", 0.55f},
               {"Music: On", 0.7f},   {"M", 0.55f},   {"Music", 0.7f},   {"75%", 0.65f},
               {"Effects", 0.7f},     {"94%", 0.65f}, {"Drag sliders or use arrow keys", 0.55f},
               {studio_dock_hint(0), 0.92f}, {studio_dock_hint(0), 0.92f}};
    for (int slot = 0; slot < STUDIO_DOCK_SLOTS; slot++)
        for (int pass = 0; pass < 3; pass++)
            s.texts.push_back({studio_dock_name(slot), 1.0f});
    for (int i = 0; i < 32; i++) {
        s.texts.push_back({s.labels[i], 0.8f});
        s.texts.push_back({s.values[i], 0.8f});
    }
    return s;
}

void interface_frame(Scene &s)
{
    static const uint8_t ink[4] = {160, 163, 170, 220};
    studio_draw_header(&s.ui, 1);
    studio_draw_audio_chip(&s.ui, &s.volumes, 1.0f, 1);
    float sc = studio_ui_scale(&s.ui);
    for (int i = 0; i < 32; i++) {
        float y = (136.0f + 6.0f * (float)i) * sc;
        studio_draw_text(&s.ui, s.labels[i].c_str(), 200.0f * sc, y, 0, 0, ink, 0.8f);
        studio_draw_text(&s.ui, s.values[i].c_str(), 560.0f * sc, y, 0, 0, ink, 0.8f);
    }
    studio_draw_dock(&s.ui, 0, 1, nullptr);
    video_flush_quads();
}

void reference_frame(Scene &s)
{
    static const uint8_t ink[4] = {160, 163, 170, 220};
    float sc = studio_ui_scale(&s.ui), y = 20.0f;
    for (const Text &t : s.texts) {
        ui_draw_text(s.project, "hm_16", 20.0f, y, t.size * 0.8f * sc, 900.0f, ink, t.text.c_str());
        y = y > 680.0f ? 20.0f : y + 8.0f;
    }
    video_flush_quads();
}

void BM_StudioInterfaceFrame(benchmark::State &state)
{
    Scene &s = scene();
    if (!s.ui.face_loaded) {
        state.SkipWithError("no window or face");
        return;
    }
    interface_frame(s);
    BenchHeapCounts at, heap = {};
    bench_heap_begin(&at);
    interface_frame(s);
    bench_heap_end(&at, &heap);
    for (auto _ : state)
        interface_frame(s);
    state.counters["allocs_per_frame"] = (double)heap.ours;
}

void BM_UiDrawTextSameTexts(benchmark::State &state)
{
    Scene &s = scene();
    static const uint8_t ink[4] = {255, 255, 255, 255};
    if (!s.project || ui_draw_text(s.project, "hm_16", 0, 0, 1, 0, ink, "Studio") <= 0) {
        state.SkipWithError("no window, project or face");
        return;
    }
    reference_frame(s);
    for (auto _ : state)
        reference_frame(s);
}

} // namespace

BENCHMARK(BM_StudioInterfaceFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_UiDrawTextSameTexts)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

int main(int argc, char **argv)
{
    return bench_main_with_ratios(argc, argv, {{"BM_StudioInterfaceFrame/min_time:2.000", "BM_UiDrawTextSameTexts/min_time:2.000"}});
}
