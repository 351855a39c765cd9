/*
 * bench_update: the self-update's two heavy steps against the system's own
 * tools on the same files: the SHA-256 of a 256 MiB file read into memory
 * (as the download leaves it) against `sha256sum`, and a 200 MB release
 * archive read and unpacked as staged files against `unzip -q`. Goal: at
 * most 1.0 x each. The archive (made with `zip`) holds incompressible
 * files and compressible ones, as a release of a program with its data.
 */
#include "bench/bench_ratio.h"
#include "frontend/integrations/integrations_testing.h"
#include "platform/host/host.h"
#include "tools/fixture/fixture.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Prepares one large file and one release archive, then times the updater's hashing and unpacking
// against command-line tools on those same files. The files are built once, when the first
// benchmark asks for them through bench_ready, and that happens before its timed loop. If
// preparation fails, ok stays false and every benchmark marks itself skipped. The updater's rounds
// read the file into memory within the timing, because the tools have to read it as well. Both
// unpackers start each round with an empty output folder.
struct BenchFiles {
    FixtureTempDir dir;
    std::string big, archive;
    bool ok = false;

    BenchFiles()
    {
        // Checked before anything is written, so a machine without the tools does not spend time
        // on hundreds of megabytes. One missing tool skips all four benchmarks.
        if (!fixture_have_tool("sha256sum") || !fixture_have_tool("zip") || !fixture_have_tool("unzip"))
            return;
        /* noise from xorshift64: nothing to compress */
        auto noise = [](size_t bytes, uint64_t seed) {
            std::vector<uint8_t> out(bytes);
            // Fills whole groups of eight bytes; a shorter tail would stay zero, but every size
            // used here divides by eight.
            for (size_t i = 0; i + 8 <= bytes; i += 8) {
                // The state must never be zero, since xorshift would then give only zeros. All
                // seeds passed in are nonzero.
                seed ^= seed << 13;
                seed ^= seed >> 7;
                seed ^= seed << 17;
                for (int k = 0; k < 8; k++)
                    out[i + size_t(k)] = uint8_t(seed >> (8 * k));
            }
            return out;
        };
        big = dir.write("big.bin", noise(size_t(256) << 20, 0x9E3779B97F4A7C15ull));
        /* a release: the program and packs of noise, and text-like data
         * that compresses about four to one */
        dir.write("release/KivoEngine-0.4.1/kivo", noise(size_t(24) << 20, 7));
        // Four packs of 36 MiB and the 24 MiB program make 168 MiB that will not shrink. With 128
        // MiB of text at about four to one, the archive comes to roughly 200 MiB.
        for (int i = 0; i < 4; i++)
            dir.write("release/KivoEngine-0.4.1/data/pack" + std::to_string(i) + ".pak",
                      noise(size_t(36) << 20, 11 + uint64_t(i)));
        std::string text;
        uint64_t seed = 5;
        static const char *const words[] = {"course", "car", "race", "menu ", "lap", "\n", "time ", "0.25 ",
                                            "wheel", "gear ", "=", "speed", "tyre ", "12", "[section]\n", "; "};
        while (text.size() < (size_t(128) << 20)) {
            seed ^= seed << 13;
            seed ^= seed >> 7;
            seed ^= seed << 17;
            // Four bits pick one of exactly 16 words, so the table must keep that length. A low
            // byte of 0x3A adds "=" (10) and then "menu " (3).
            text += words[seed & 15];
            text += words[(seed >> 4) & 15];
        }
        // Cuts the text into four pieces of 32 MiB, the last starting at 96 MiB. The few bytes the
        // loop above may run over are left out.
        for (int i = 0; i < 4; i++)
            dir.write("release/KivoEngine-0.4.1/data/text" + std::to_string(i) + ".txt",
                      text.substr(size_t(i) << 25, size_t(1) << 25));
        archive = dir.file("release.zip");
        // Zipping from inside the release folder keeps the temporary path out of the entry names.
        // ok becomes true only if the whole command returns 0.
        ok = fixture_run("cd " + fixture_shell_word(fixture_host_path(dir.file("release"))) + " && zip -q -r " +
                         fixture_shell_word(fixture_host_path(archive)) + " KivoEngine-0.4.1") == 0;
    }
};

BenchFiles &bench_files()
{
    // Built on the first call and shared by all benchmarks; a run whose filter selects none of
    // them writes nothing.
    static BenchFiles files;
    return files;
}

/* The files, or null with the run marked skipped. */
BenchFiles *bench_ready(benchmark::State &state)
{
    BenchFiles &f = bench_files();
    if (f.ok)
        return &f;
    state.SkipWithError("sha256sum, zip or unzip is missing");
    return nullptr;
}

// Loads a file already written by BenchFiles in a single read from offset 0, into a buffer of the
// file's full size.
std::vector<uint8_t> bench_read(const std::string &path)
{
    HostFile *file = plat_file_open(path.c_str());
    std::vector<uint8_t> bytes(plat_file_size(file));
    plat_file_read_at(file, 0, bytes.data(), bytes.size());
    plat_file_close(file);
    return bytes;
}

void BM_UpdateSha256(benchmark::State &state)
{
    BenchFiles *files = bench_ready(state);
    if (!files)
        return;
    BenchFiles &f = *files;
    for (auto _ : state) {
        std::vector<uint8_t> bytes = bench_read(f.big);
        // SHA-256 gives 256 bits, which is 32 bytes.
        uint8_t digest[32];
        if (!update_sha256(bytes.data(), bytes.size(), digest))
            state.SkipWithError("no digest");
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * (int64_t(256) << 20));
}

void BM_Sha256sum(benchmark::State &state)
{
    BenchFiles *files = bench_ready(state);
    if (!files)
        return;
    BenchFiles &f = *files;
    for (auto _ : state)
        if (fixture_run("sha256sum " + fixture_shell_word(fixture_host_path(f.big)) + " >/dev/null") != 0)
            state.SkipWithError("sha256sum failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * (int64_t(256) << 20));
}

/* A fresh output folder for each round, made and removed untimed. */
std::string bench_output(benchmark::State &state, BenchFiles &f)
{
    state.PauseTiming();
    std::error_code ec;
    // Clears what the previous round left. With an error code the call does not throw, and a
    // folder that is not there yet is no error.
    fs::remove_all(fs::u8path(f.dir.file("out")), ec);
    std::string out = f.dir.file("out/");
    fs::create_directories(fs::u8path(out), ec);
    state.ResumeTiming();
    return out;
}

void BM_UpdateUnpack(benchmark::State &state)
{
    BenchFiles *files = bench_ready(state);
    if (!files)
        return;
    BenchFiles &f = *files;
    for (auto _ : state) {
        std::string out = bench_output(state, f);
        // Points the updater at this round's folder, so it has to come before update_unpack. It is
        // part of the timed work.
        update_testing_reset(out.c_str(), "kivo");
        std::vector<uint8_t> archive = bench_read(f.archive);
        if (!update_unpack(archive.data(), archive.size()))
            state.SkipWithError("the archive did not unpack");
    }
    // Counts the packed size, not the unpacked one. The unzip benchmark does the same, so the two
    // rates can be compared.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(fs::u8path(f.archive))));
}

void BM_UnzipQuiet(benchmark::State &state)
{
    BenchFiles *files = bench_ready(state);
    if (!files)
        return;
    BenchFiles &f = *files;
    for (auto _ : state) {
        std::string out = bench_output(state, f);
        // With -o unzip overwrites without asking, so it cannot stop at a prompt.
        if (fixture_run("unzip -q -o " + fixture_shell_word(fixture_host_path(f.archive)) + " -d " +
                        fixture_shell_word(fixture_host_path(out))) != 0)
            state.SkipWithError("unzip failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(fs::u8path(f.archive))));
}

} // namespace

// A fixed count limits these long rounds. Wall time is used because the tools run as child
// processes.
BENCHMARK(BM_UpdateSha256)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(BM_Sha256sum)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(BM_UpdateUnpack)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_UnzipQuiet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char **argv)
{
    // The count is part of each name, so changing Iterations() means changing the pair here too.
    return bench_main_with_ratios(argc, argv,
                                  {{"BM_UpdateSha256/iterations:4/real_time", "BM_Sha256sum/iterations:4/real_time"},
                                   {"BM_UpdateUnpack/iterations:3/real_time", "BM_UnzipQuiet/iterations:3/real_time"}});
}
