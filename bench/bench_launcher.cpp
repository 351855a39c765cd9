/*
 * bench_launcher.cpp: the launcher's two walks over the file system. The
 * disc search over 5,720 generated folders (three levels, a few files in
 * each, a handful of images that are not the disc) against
 * `find DIR -maxdepth 4 -iname '*.iso'`, and installing a mod archive of
 * 2,000 files and 50 MB against `unzip -q -o` of the same archive. Both
 * references are whole processes, as a user would run them; the goal is
 * a ratio of at most 1.0 each.
 */
#include "frontend/launcher/launcher.h"

#include "bench/bench_ratio.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_zip.h"

#include <filesystem>
#include <random>
#include <string>

namespace {

FixtureTempDir &bench_dir()
{
    static FixtureTempDir dir;
    return dir;
}

/* 20 x 15 x 18 folders, each with two small files, and ten fake images. */
const std::string &tree()
{
    static std::string top;
    if (top.empty()) {
        top = bench_dir().file("tree");
        int images = 0;
        for (int a = 0; a < 20; a++)
            for (int b = 0; b < 15; b++)
                for (int c = 0; c < 18; c++) {
                    std::string f = "tree/a" + std::to_string(a) + "/b" + std::to_string(b) + "/c" + std::to_string(c);
                    bench_dir().write(f + "/readme.txt", std::string("r"));
                    bench_dir().write(f + "/data.bin", std::string("d"));
                    if ((a * 15 + b) % 30 == 0 && c == 0 && images++ < 10)
                        bench_dir().write(f + "/other.iso", std::string(2048, 'x'));
                }
    }
    return top;
}

const std::string &archive()
{
    static std::string path;
    if (path.empty()) {
        std::mt19937 random(81);
        std::vector<FixtureZipEntry> entries;
        for (int i = 0; i < 2000; i++) {
            FixtureZipEntry e;
            e.name = "cars/c" + std::to_string(i / 100) + "/part" + std::to_string(i) + ".bin";
            e.data.resize(25 * 1024);
            /* half noise, half runs: about what model and texture files pack to */
            for (size_t k = 0; k < e.data.size(); k++)
                e.data[k] = k % 64 < 32 ? (uint8_t)random() : (uint8_t)(k / 64);
            e.deflate = true;
            entries.push_back(std::move(e));
        }
        path = bench_dir().write("pack.zip", fixture_zip(entries));
    }
    return path;
}

void BM_DiscSearch(benchmark::State &state)
{
    const std::string &top = tree();
    for (auto _ : state) {
        launcher_reset_disc_search();
        launcher_find_discs(top.c_str(), 3);
        benchmark::DoNotOptimize(launcher_visited_folder_count());
    }
}
BENCHMARK(BM_DiscSearch)->Unit(benchmark::kMillisecond);

void BM_FindReference(benchmark::State &state)
{
    std::string command = "find '" + tree() + "' -maxdepth 4 -iname '*.iso' >/dev/null";
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture_run(command));
}
BENCHMARK(BM_FindReference)->Unit(benchmark::kMillisecond);

void BM_InstallMod(benchmark::State &state)
{
    const std::string &zip = archive();
    std::string target = bench_dir().file("installed/pack");
    for (auto _ : state) {
        LauncherExtract e = {};
        char message[256];
        if (!launcher_extract_zip(zip.c_str(), target.c_str(), &e, message, sizeof message) || e.files != 2000)
            state.SkipWithError(message);
    }
}
BENCHMARK(BM_InstallMod)->Unit(benchmark::kMillisecond);

void BM_UnzipReference(benchmark::State &state)
{
    std::string command = "unzip -q -o '" + archive() + "' -d '" + bench_dir().file("unzipped") + "'";
    for (auto _ : state)
        if (fixture_run(command) != 0)
            state.SkipWithError("unzip failed");
}
BENCHMARK(BM_UnzipReference)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench_main_with_ratios(argc, argv,
                                  {{"BM_DiscSearch", "BM_FindReference"}, {"BM_InstallMod", "BM_UnzipReference"}});
}
