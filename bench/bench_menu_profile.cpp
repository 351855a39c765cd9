/*
 * bench_menu_profile.cpp: a 1 MiB profile save through the menu's profile
 * I/O thread, with whole menu frames drawn while it runs, against a plain
 * write, flush to disk and rename of the same bytes on the calling thread
 * (the host layer's file replace). The
 * goal is at most one frame (16.7 ms) more than the plain write.
 */
#include "bench/bench_ratio.h"
#include "bench/bench_video.h"
#include "game/game.h"
#include "game/profile/profile.h"
#include "menu/menu_testing.h"
#include "platform/host/host.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_menu.h"
#include "tools/fixture/fixture_volume.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const size_t kSize = 1u << 20;

struct ProfileBench {
    FixtureTempDir dir;
    DiscVolume *disc = nullptr;
    MenuHost *host = nullptr;
    std::vector<uint8_t> bytes = std::vector<uint8_t>(kSize, 0x5A);
    std::string target;

    ProfileBench()
    {
        if (!bench_open_video(640, 480, nullptr))
            exit(1);
        video_set_virtual_screen(640, 480);
        profile_register_menu_hooks();
        save_open_folder(dir.file("saves").c_str());
        FixtureVolume volume;
        FixtureMenuProject p;
        p.name = "arcade";
        p.layout_name = "ArcadeProject";
        p.pages.push_back({"Top", "", {}});
        std::string error;
        p.add_to(volume, &error);
        disc = disc_open_volume(dir.write("VX8.VOL", volume.build()).c_str(), nullptr);
        char message[256] = "";
        host = menu_open_project_plain(disc, "arcade", message, sizeof message);
        menu_start_page(host, 0);
        target = dir.file("saves") + "/bench.ovx8";
    }
    ~ProfileBench()
    {
        menu_close(host);
        disc_close_volume(disc);
        menu_set_game_hooks(nullptr);
        save_reset();
        bench_close_video();
    }
};

ProfileBench *g_bench;

void BM_ProfileSaveThroughIoThread(benchmark::State &state)
{
    for (auto _ : state)
        if (!menu_profile_write_file(g_bench->target.c_str(), g_bench->bytes.data(), kSize, g_bench->host))
            state.SkipWithError("profile write failed");
}
BENCHMARK(BM_ProfileSaveThroughIoThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainWriteFsyncRename(benchmark::State &state)
{
    std::string plain = g_bench->target + ".plain";
    for (auto _ : state)
        if (!plat_write_file(plain.c_str(), g_bench->bytes.data(), kSize))
            state.SkipWithError("plain write failed");
}
BENCHMARK(BM_PlainWriteFsyncRename)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    ProfileBench bench;
    g_bench = &bench;
    int rc = bench_main_with_ratios(argc, argv, {{"BM_ProfileSaveThroughIoThread/real_time", "BM_PlainWriteFsyncRename/real_time"}});
    g_bench = nullptr;
    return rc;
}
