/*
 * bench_game_save: the save folder's two heavy paths.
 *
 * - Writing a 4 MiB container over a valid one (the old file is read and
 *   checked, written to its ".bak", then the new file is written) against
 *   two plain atomic writes of the host layer of the same sizes. Goal:
 *   1.1 x.
 * - The summaries of eight slots holding 4 MiB profiles (the profile list)
 *   against reading those files and taking zlib's CRC-32 of them. Goal:
 *   1.5 x.
 *
 * Both sides touch the disk the same way; each iteration reports the best
 * of a few runs, since the machine and its disk are shared.
 */
#include "bench/bench_ratio.h"
#include "game/game.h"
#include "platform/host/host.h"
#include "tools/fixture/fixture.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

const size_t kPayload = SAVE_PAYLOAD_MAX;

std::vector<uint8_t> pseudo(size_t n, unsigned seed)
{
    std::vector<uint8_t> v(n);
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < n; i++) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        v[i] = (uint8_t)x;
    }
    return v;
}

/* A profile payload just under 4 MiB: the name and four base64-like
 * blobs of nearly 1 MiB, the bulk of a real career. */
std::vector<uint8_t> profile_payload(unsigned seed)
{
    FixtureBuffer b;
    b.str("VX8G");
    b.u32le(1);
    b.u8(9);
    b.u8(4);
    b.str("game");
    b.u32le(2);
    b.u8(8);
    b.str("username");
    b.u8(7);
    b.u32le(5);
    b.str("Racer");
    b.u8(6);
    b.str("blobs!");
    b.u8(8);
    b.u32le(4);
    size_t left = kPayload - b.size() - 4 * 5;
    for (int i = 0; i < 4; i++) {
        size_t n = std::min<size_t>(left / (4 - i), SAVE_STRING_MAX);
        std::vector<uint8_t> text = pseudo(n, seed + i);
        for (uint8_t &c : text)
            c = (uint8_t)('A' + c % 26);
        b.u8(7);
        b.u32le((uint32_t)n);
        b.raw(text);
        left -= n;
    }
    return b.bytes;
}

double best_of(int runs, const std::function<void()> &body)
{
    double best = 1e30;
    for (int i = 0; i < runs; i++) {
        auto t0 = std::chrono::steady_clock::now();
        body();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

struct Folder {
    FixtureTempDir dir;
    std::vector<uint8_t> a = pseudo(kPayload, 1), b = pseudo(kPayload, 2);
};

Folder &folder()
{
    static Folder f;
    return f;
}

void BM_WriteContainer(benchmark::State &state)
{
    Folder &f = folder();
    std::string path = f.dir.path() + "profile_1.ovx8";
    save_write_container(path.c_str(), f.a.data(), f.a.size());
    int turn = 0;
    for (auto _ : state) {
        state.SetIterationTime(best_of(3, [&] {
            const std::vector<uint8_t> &p = turn++ & 1 ? f.a : f.b;
            if (!save_write_container(path.c_str(), p.data(), p.size()))
                std::abort();
        }));
    }
}

void BM_TwoAtomicWrites(benchmark::State &state)
{
    Folder &f = folder();
    std::string one = f.dir.path() + "plain_1.bin", two = f.dir.path() + "plain_2.bin";
    std::vector<uint8_t> image(kPayload + 32);
    memcpy(image.data() + 32, f.a.data(), kPayload);
    for (auto _ : state) {
        state.SetIterationTime(best_of(3, [&] {
            if (!plat_write_file(one.c_str(), image.data(), image.size()) ||
                !plat_write_file(two.c_str(), image.data(), image.size()))
                std::abort();
        }));
    }
}

struct Slots {
    FixtureTempDir dir;
    std::string folder;
    Slots()
    {
        folder = dir.path().substr(0, dir.path().size() - 1);
        save_open_folder(folder.c_str());
        for (int slot = 1; slot <= 8; slot++) {
            std::vector<uint8_t> p = profile_payload((unsigned)slot * 10);
            char path[1200];
            save_slot_path(slot, path, sizeof path);
            save_write_container(path, p.data(), p.size());
        }
    }
};

Slots &slots()
{
    static Slots s;
    return s;
}

void BM_SlotSummaries(benchmark::State &state)
{
    Slots &s = slots();
    save_open_folder(s.folder.c_str());
    for (auto _ : state) {
        state.SetIterationTime(best_of(3, [&] {
            for (int slot = 1; slot <= 8; slot++) {
                SaveSlotSummary summary;
                if (save_slot_summary(slot, &summary) != 1)
                    std::abort();
            }
        }));
    }
}

void BM_ReadAndCrc(benchmark::State &state)
{
    Slots &s = slots();
    save_open_folder(s.folder.c_str());
    for (auto _ : state) {
        state.SetIterationTime(best_of(3, [&] {
            for (int slot = 1; slot <= 8; slot++) {
                char path[1200];
                save_slot_path(slot, path, sizeof path);
                HostFile *file = plat_file_open(path);
                uint64_t size = plat_file_size(file);
                uint8_t *bytes = (uint8_t *)malloc(size);
                if (!file || !bytes || plat_file_read_at(file, 0, bytes, size) != size)
                    std::abort();
                uLong crc = crc32(0L, bytes + 32, (uInt)(size - 32));
                benchmark::DoNotOptimize(crc);
                free(bytes);
                plat_file_close(file);
            }
        }));
    }
}

} // namespace

BENCHMARK(BM_WriteContainer)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoAtomicWrites)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SlotSummaries)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndCrc)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return bench_main_with_ratios(argc, argv,
                                  {{"BM_WriteContainer/manual_time", "BM_TwoAtomicWrites/manual_time"},
                                   {"BM_SlotSummaries/manual_time", "BM_ReadAndCrc/manual_time"}});
}
