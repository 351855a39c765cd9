/*
 * bench_menu_album.cpp: listing an album of 400 photos of 1280 x 960 with
 * a 64 x 64 thumbnail of each registered as a project image, as the
 * album pages show it, against plat_load_png of the same 400 files. The
 * goal is within 1.1 times the plain decoding.
 */
#include "bench/bench_ratio.h"
#include "bench/bench_video.h"
#include "menu/menu_testing.h"
#include "platform/host/host.h"
#include "platform/video.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_menu.h"
#include "tools/fixture/fixture_png.h"
#include "tools/fixture/fixture_volume.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Builds a save folder of PNG files and a one-page menu project once, then times two loops over
// the same photos. AlbumBench does the setup in its constructor, and main publishes it through
// g_bench because a benchmark function receives nothing but its state. The listing loop reaches
// the files by way of the save_folder hook, while the plain loop walks the paths the constructor
// recorded. Video is opened and the hooks are set before the project opens, and the destructor
// takes them down in reverse.
enum { kPhotos = 400, kWidth = 1280, kHeight = 960 };

// A global rather than a member because the save_folder hook is a lambda without captures; it
// hands out a pointer into this string, which must therefore stay unchanged while the hook is set.
std::string g_save_folder;

struct AlbumBench {
    FixtureTempDir dir;
    DiscVolume *disc = nullptr;
    MenuHost *host = nullptr;
    MenuGameHooks game = {};
    std::vector<std::string> paths;

    AlbumBench()
    {
        if (!bench_open_video(640, 480, nullptr))
            exit(1);
        video_set_virtual_screen(640, 480);

        g_save_folder = dir.file("save");
        std::string photos = g_save_folder + "/photos";
        plat_make_folders(photos.c_str());
        /* one photo-like picture (smooth light with grain), written once
         * under 400 names */
        std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 3);
        // The xorshift steps below need a nonzero start, since zero maps to itself and would leave
        // no grain. The fixed value gives the same picture on each run.
        uint32_t state = 0x2545F491u;
        for (uint32_t y = 0; y < kHeight; y++)
            for (uint32_t x = 0; x < kWidth; x++) {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                uint8_t *p = &pixels[(size_t(y) * kWidth + x) * 3];
                // No channel wraps around: the largest sums are 199 + 15 = 214 for the first two
                // bytes and 99 + 31 = 130 for the third.
                p[0] = uint8_t(x * 200 / kWidth + (state & 15));
                p[1] = uint8_t(y * 200 / kHeight + ((state >> 8) & 15));
                p[2] = uint8_t((x + y) * 100 / (kWidth + kHeight) + ((state >> 16) & 31));
            }
        std::vector<uint8_t> png =
            fixture_png_file(fixture_png_chunks(pixels.data(), kWidth, kHeight, 2, {0, 1, 2, 3, 4}));
        for (int i = 0; i < kPhotos; i++) {
            char name[64];
            snprintf(name, sizeof name, "/photo_%04d.png", i);
            paths.push_back(photos + name);
            plat_write_file(paths.back().c_str(), png.data(), png.size());
        }

        game.save_folder = [](void *) { return g_save_folder.c_str(); };
        menu_set_game_hooks(&game);
        FixtureVolume volume;
        FixtureMenuProject p;
        p.name = "labomode";
        p.layout_name = "LaboProject";
        p.pages.push_back({"PhotoRoot", "", {}});
        std::string error;
        p.add_to(volume, &error);
        disc = disc_open_volume(dir.write("VX8.VOL", volume.build()).c_str(), nullptr);
        char message[256] = "";
        host = menu_open_project_plain(disc, "labomode", message, sizeof message);
    }
    ~AlbumBench()
    {
        menu_close(host);
        disc_close_volume(disc);
        // The hooks point at the member game, so they are cleared before the object goes away.
        menu_set_game_hooks(nullptr);
        menu_forget_photo_playlist();
        bench_close_video();
    }
};

AlbumBench *g_bench;

void BM_AlbumListingWithThumbnails(benchmark::State &state)
{
    for (auto _ : state) {
        menu_list_photos();
        int32_t count = 0;
        const FileListEntry *files = menu_album_files(&count);
        if (count != kPhotos)
            state.SkipWithError("the listing lost photos");
        // Runs to count, not kPhotos, so a short listing is not read past its end.
        for (int32_t i = 0; i < count; i++) {
            char image[160];
            snprintf(image, sizeof image, "pc/photo/%s", files[i].name);
            int32_t w = 0, h = 0;
            if (!menu_load_album_image(g_bench->host, files[i].name, image, 1, &w, &h))
                state.SkipWithError("a thumbnail failed");
        }
    }
}
// UseRealTime adds "/real_time" to the reported name, so the pair in main has to carry that
// suffix.
BENCHMARK(BM_AlbumListingWithThumbnails)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainPngLoads(benchmark::State &state)
{
    for (auto _ : state)
        for (const std::string &path : g_bench->paths) {
            int w = 0, h = 0;
            uint8_t *pixels = plat_load_png(path.c_str(), &w, &h);
            if (!pixels)
                state.SkipWithError("a photo failed");
            benchmark::DoNotOptimize(pixels);
            free(pixels);
        }
}
BENCHMARK(BM_PlainPngLoads)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    AlbumBench bench;
    g_bench = &bench;
    int rc = bench_main_with_ratios(argc, argv,
                                    {{"BM_AlbumListingWithThumbnails/real_time", "BM_PlainPngLoads/real_time"}});
    // bench is destroyed on return, so the pointer to it is dropped first.
    g_bench = nullptr;
    return rc;
}
