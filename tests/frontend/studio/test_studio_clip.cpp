/* Comparison clips: their file names beside launcher.ini, the key, a
 * round trip on the "launcher comparison" threads checked by a reader of
 * our own in Python (struct and zlib), and hostile or stale files that
 * must be filmed again without a large allocation. */
#include "frontend/studio/pages/pages.h"

#include "platform/host/host.h"
#include "tools/fixture/fixture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <stdio.h>
#include <string.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

/* Frame i of a side: each byte a small function of its place. */
uint8_t clip_byte(int side, int frame, size_t at)
{
    return (uint8_t)(side * 101 + frame * 7 + at * 13 + (at >> 6));
}

ClipJob *filled_job(const std::string &path, uint64_t key, uint32_t w, uint32_t h)
{
    ClipJob *job = clip_job_create();
    snprintf(job->path, sizeof job->path, "%s", path.c_str());
    job->key = key;
    job->width = w;
    job->height = h;
    job->full_width = 1;
    for (int side = 0; side < 2; side++)
        for (int i = 0; i < CLIP_FRAMES_PER_SIDE; i++) {
            job->pixels[side][i] = (uint8_t *)malloc((size_t)w * h * 4);
            for (size_t at = 0; at < (size_t)w * h * 4; at++)
                job->pixels[side][i][at] = clip_byte(side, i, at);
        }
    return job;
}

/* A writer as the comparison starts one: counted, on its own thread. */
void write_on_thread(ClipJob *job)
{
    clip_writers_add(1);
    job->thread = SDL_CreateThread(clip_write_thread, "launcher comparison", job);
    ASSERT_NE(job->thread, nullptr);
    SDL_DetachThread(job->thread);
    for (int i = 0; i < 2000 && clip_writers_pending() > 0; i++)
        SDL_Delay(5);
    EXPECT_EQ(clip_writers_pending(), 0);
}

ClipJob *read_clip(const std::string &path, uint64_t key, uint32_t max_w = 0, uint32_t max_h = 0)
{
    ClipJob *job = clip_job_create();
    snprintf(job->path, sizeof job->path, "%s", path.c_str());
    job->key = key;
    job->max_width = max_w;
    job->max_height = max_h;
    job->thread = SDL_CreateThread(clip_read_thread, "launcher comparison", job);
    EXPECT_NE(job->thread, nullptr);
    SDL_WaitThread(job->thread, nullptr);
    EXPECT_EQ(SDL_AtomicGet(&job->done), 1);
    return job;
}

std::vector<uint8_t> le32(uint32_t v)
{
    return {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)};
}

/* A clip file built by hand: header, then the entries `entry` makes. */
std::vector<uint8_t> clip_bytes(uint64_t key, uint32_t w, uint32_t h, uint32_t frames,
                                const std::function<std::vector<uint8_t>(int)> &entry)
{
    std::vector<uint8_t> b = {'K', 'I', 'V', 'O', 'C', 'L', 'P', '1'};
    for (int i = 0; i < 8; i++)
        b.push_back((uint8_t)(key >> (8 * i)));
    for (uint32_t v : {w, h, 0u, frames})
        for (uint8_t c : le32(v))
            b.push_back(c);
    for (int i = 0; i < 32; i++)
        for (uint8_t c : entry(i))
            b.push_back(c);
    return b;
}

std::vector<uint8_t> packed_entry(size_t raw)
{
    std::vector<uint8_t> pixels(raw, 9), out(compressBound(raw));
    uLongf n = out.size();
    compress2(out.data(), &n, pixels.data(), raw, 1);
    out.resize(n);
    std::vector<uint8_t> e = le32((uint32_t)n);
    e.insert(e.end(), out.begin(), out.end());
    return e;
}

} // namespace

TEST(StudioClip, FileNamesBesideLauncherIni)
{
    struct Case {
        const char *ini, *row, *path;
    } cases[] = {
        {"/u/kivo/launcher.ini", "Realistic Lighting", "/u/kivo/launcher-comparisons/realistic-lighting.clip"},
        {"/u/kivo/launcher.ini", "Anti-Aliasing", "/u/kivo/launcher-comparisons/anti-aliasing.clip"},
        {"C:\\Users\\a\\launcher.ini", "3D Resolution", "C:\\Users\\a/launcher-comparisons/3d-resolution.clip"},
        {"C:\\a/b\\launcher.ini", "  Sun & Night Sky Cycle ", "C:\\a/b/launcher-comparisons/sun-night-sky-cycle.clip"},
        {"launcher.ini", "HDR", "./launcher-comparisons/hdr.clip"},
        {"/u/launcher.ini", "&&!", "/u/launcher-comparisons/.clip"},
    };
    for (const Case &c : cases) {
        char path[CLIP_PATH_BYTES];
        ASSERT_EQ(clip_path(path, sizeof path, c.ini, c.row), 1) << c.row;
        EXPECT_STREQ(path, c.path);
    }
    char path[CLIP_PATH_BYTES];
    EXPECT_EQ(clip_path(path, sizeof path, "", "HDR"), 0) << "no launcher.ini, no cache";
    EXPECT_EQ(clip_path(path, sizeof path, nullptr, "HDR"), 0);
    std::string deep = "/" + std::string(1080, 'd') + "/launcher.ini";
    EXPECT_EQ(clip_path(path, sizeof path, deep.c_str(), "HDR"), 0) << "past 1,087 characters";
    char slug[CLIP_SLUG_BYTES];
    clip_slug(std::string(100, 'x').c_str(), slug);
    EXPECT_EQ(strlen(slug), 63u);

    AppOptionFields a = {}, b = {};
    uint64_t key = clip_key("HDR", &a, &b, 960, 720);
    EXPECT_EQ(key, clip_key("HDR", &a, &b, 960, 720));
    EXPECT_NE(key, clip_key("HDR", &a, &b, 961, 720)) << "another window size";
    EXPECT_NE(key, clip_key("Sun Rays", &a, &b, 960, 720));
    b.hdr = 1;
    EXPECT_NE(key, clip_key("HDR", &a, &b, 960, 720));
    EXPECT_NE(clip_key("HDR", &b, &a, 960, 720), clip_key("HDR", &a, &b, 960, 720)) << "the sides are ordered";
}

TEST(StudioClip, RoundTripReadByAnOutsideReader)
{
    FixtureTempDir dir;
    std::string path = dir.file("launcher-comparisons/realistic-lighting.clip");
    const uint64_t key = 0x0123456789abcdefull;
    write_on_thread(filled_job(path, key, 24, 10));
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::u8path(path)));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(path + ".tmp")));

    if (fixture_have_tool("python3")) {
        std::string script = dir.write("read_clip.py", R"(import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'KIVOCLP1', data[:8]
key, w, h, full, frames = struct.unpack_from('<QIIII', data, 8)
assert (key, w, h, full, frames) == (0x0123456789abcdef, 24, 10, 1, 16), (key, w, h, full, frames)
at = 32
for n in range(32):
    side, frame = divmod(n, 16)
    (length,) = struct.unpack_from('<I', data, at)
    at += 4
    assert length > 0
    pixels = zlib.decompress(data[at:at + length])
    at += length
    want = bytes((side * 101 + frame * 7 + i * 13 + (i >> 6)) & 255 for i in range(w * h * 4))
    assert pixels == want, n
assert at == len(data), (at, len(data))
)");
        EXPECT_EQ(fixture_run("python3 " + fixture_shell_word(fixture_host_path(script)) + " " +
                              fixture_shell_word(fixture_host_path(path))),
                  0);
    }

    ClipJob *job = read_clip(path, key, 24, 10);
    EXPECT_EQ(job->result, 1);
    EXPECT_EQ(job->width, 24u);
    EXPECT_EQ(job->height, 10u);
    EXPECT_EQ(job->full_width, 1u);
    ASSERT_NE(job->pixels[1][15], nullptr);
    EXPECT_EQ(job->pixels[1][15][77], clip_byte(1, 15, 77));
    clip_job_free(job);
    job = read_clip(path, key + 1);
    EXPECT_EQ(job->result, 0) << "another key";
    EXPECT_EQ(job->pixels[0][0], nullptr);
    clip_job_free(job);
    job = read_clip(path, key, 23, 10);
    EXPECT_EQ(job->result, 0) << "wider than the drawable the key was made for";
    EXPECT_EQ(job->pixels[0][0], nullptr) << "refused before any frame";
    clip_job_free(job);
    job = read_clip(dir.file("missing.clip"), key);
    EXPECT_EQ(job->result, 0);
    clip_job_free(job);
}

TEST(StudioClip, DamagedFilesAreFilmedAgain)
{
    FixtureTempDir dir;
    const uint64_t key = 77;
    const size_t raw = 4 * 4 * 4;
    std::vector<uint8_t> good = clip_bytes(key, 4, 4, 16, [&](int) { return packed_entry(raw); });
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
        {"cut in the last frame", std::vector<uint8_t>(good.begin(), good.end() - 3)},
        {"a zero length", clip_bytes(key, 4, 4, 16, [&](int i) { return i == 5 ? le32(0) : packed_entry(raw); })},
        {"a length past the bound",
         clip_bytes(key, 4, 4, 16, [&](int i) { return i == 0 ? le32((uint32_t)compressBound(raw) + 1) : packed_entry(raw); })},
        {"a length past the file", clip_bytes(key, 4, 4, 16, [&](int i) {
             std::vector<uint8_t> e = packed_entry(raw);
             if (i == 31)
                 e[0] += 40;
             return e;
         })},
        {"inflating short", clip_bytes(key, 4, 4, 16, [&](int i) { return packed_entry(i == 3 ? raw - 4 : raw); })},
        {"inflating long", clip_bytes(key, 4, 4, 16, [&](int i) { return packed_entry(i == 3 ? raw + 4 : raw); })},
        {"15 frames a side", clip_bytes(key, 4, 4, 15, [&](int) { return packed_entry(raw); })},
        {"another key", clip_bytes(key + 1, 4, 4, 16, [&](int) { return packed_entry(raw); })},
        {"a zero width", clip_bytes(key, 0, 4, 16, [&](int) { return packed_entry(raw); })},
        {"8,193 high", clip_bytes(key, 4, 8193, 16, [&](int) { return packed_entry(raw); })},
        {"8,192 x 8,192 for a 960 x 720 drawable", clip_bytes(key, 8192, 8192, 16, [&](int) { return le32(1); })},
        {"wrong magic", [&] {
             std::vector<uint8_t> b = good;
             b[7] = '2';
             return b;
         }()},
    };
    std::string path = dir.file("x.clip");
    {
        ClipJob *job = read_clip(dir.write("x.clip", good), key, 960, 720);
        EXPECT_EQ(job->result, 1) << "the good file reads";
        clip_job_free(job);
    }
    for (const Case &c : cases) {
        dir.write("x.clip", c.bytes);
        ClipJob *job = read_clip(path, key, 960, 720);
        EXPECT_EQ(job->result, 0) << c.name;
        clip_job_free(job);
    }
}

TEST(StudioClip, AFailedWriteLeavesNoClip)
{
    FixtureTempDir dir;
    std::string path = dir.file("launcher-comparisons/hdr.clip");
    write_on_thread(filled_job(path, 5, 8, 8));
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::u8path(path)));
    /* a frame missing: the older clip goes and no temporary file stays */
    ClipJob *job = filled_job(path, 6, 8, 8);
    free(job->pixels[1][3]);
    job->pixels[1][3] = nullptr;
    write_on_thread(job);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(path)));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(path + ".tmp")));
    /* a file where the clips' folder should be: nothing written */
    dir.write("blocked/launcher-comparisons", std::string("x"));
    write_on_thread(filled_job(dir.file("blocked/launcher-comparisons/hdr.clip"), 5, 8, 8));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(dir.file("blocked/launcher-comparisons/hdr.clip"))));
}
