/*
 * Game volume: locating it (bare, inside an ISO, at its known page or by
 * the scan), the scrambled index, path lookup, entry reads and the error
 * texts of a failed open.
 */
#include "disc/fs/disc_fs.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_iso.h"
#include "tools/fixture/fixture_volume.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>

// Gives the same bytes for the same length and seed, so expected data can be generated again
// instead of being kept. Every third byte is noise from the generator and the others are letters
// in a short cycle, so the result can be compressed but is not uniform.
static std::vector<uint8_t> pattern(size_t n, uint32_t seed)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; i++) {
        seed = seed * 1664525u + 1013904223u;
        // With i = 0 the byte is the top byte of seed; i = 1 gives 'b' and i = 2 gives 'c'. The
        // seed advances on every byte, also where a letter is used.
        v[i] = uint8_t(i % 3 ? 'a' + i % 11 : seed >> 24);
    }
    return v;
}

struct Sample {
    std::string path;
    std::vector<uint8_t> data;
    // Chooses how the fixture stores the file and so which entry kind expect_reads_back demands.
    bool compressed;
};

static std::vector<Sample> samples()
{
    // Chosen to cover packed and stored entries, two files in one folder, a file of many pages, an
    // empty one, one of exactly 2048 bytes and one directly in the root.
    return {
        {"/specdb/VX8_US2560/GENERIC_CAR.dbt", pattern(5000, 1), true},
        {"/specdb/VX8_US2560/GENERIC_CAR.idi", pattern(300, 2), false},
        {"/projects/gt/gt.mproject", pattern(70000, 3), true},
        {"/projects/gt/empty.bin", {}, false},
        {"/top.bin", pattern(2048, 4), false},
    };
}

static FixtureVolume sample_volume()
{
    FixtureVolume v;
    for (const Sample &s : samples())
        v.add_path(s.path, s.data, s.compressed);
    return v;
}

// Reports the open error as a test failure but still returns the null, so callers have to assert
// on the result before using it.
static DiscVolume *open_ok(const std::string &path, int layer = 0)
{
    const char *error = nullptr;
    DiscVolume *v = disc_open_volume_at(path.c_str(), &error, layer);
    EXPECT_NE(v, nullptr) << (error ? error : "");
    return v;
}

// Looks up every sample by path and compares kind, size and bytes. An ASSERT in here leaves only
// this helper, so the calling test carries on to its close call.
static void expect_reads_back(DiscVolume *v)
{
    for (const Sample &s : samples()) {
        const DiscEntry *e = disc_find_entry(v, s.path.c_str(), nullptr);
        ASSERT_NE(e, nullptr) << s.path;
        EXPECT_EQ(e->kind, s.compressed ? DISC_ENTRY_PACKED : DISC_ENTRY_STORED);
        // A value no sample has, so the empty file shows that a size of 0 was really written.
        uint64_t size = 99;
        void *data = disc_read_entry(v, e, &size);
        // Must be non-null for the empty sample too: null means failure, not zero bytes.
        ASSERT_NE(data, nullptr) << s.path;
        ASSERT_EQ(size, s.data.size());
        // The size test comes first because data() of an empty vector may be null, which memcmp
        // must not be given.
        EXPECT_TRUE(size == 0 || memcmp(data, s.data.data(), size) == 0) << s.path;
        free(data);
    }
}

TEST(DiscVolume, BareVolumeOpensAndReadsBack)
{
    FixtureTempDir dir;
    FixtureVolume fv = sample_volume();
    // The samples make 9 entries, 5 files and 4 folders, so 3 to a page gives the 3 pages named in
    // the trace below.
    fv.entries_per_page = 3; /* several index pages */
    std::string path = dir.write("VX8.VOL", fv.build());
    fixture_set_env("KIVO_VOL_TRACE", "1");
    testing::internal::CaptureStderr();
    DiscVolume *v = open_ok(path);
    std::string trace = testing::internal::GetCapturedStderr();
    // Unset before the first ASSERT that could leave the test, so tracing does not leak into later
    // tests.
    fixture_set_env("KIVO_VOL_TRACE", nullptr);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(trace, "vol: locate_in_iso=0 base=0x0 (0.0 MB into the file)\n"
                     "vol: index at page 0x1 (toc_pages 3), source " + path + "\n");
    EXPECT_EQ(v->volume_base, 0u);
    EXPECT_EQ(v->index_page, 1u);
    EXPECT_EQ(v->entry_count, fv.entries.size());
    EXPECT_STREQ(disc_image_path(v), path.c_str());
    expect_reads_back(v);
    disc_close_volume(v);
}

TEST(DiscVolume, OpensInsideXorrisoImage)
{
    if (!fixture_have_tool("xorriso"))
        GTEST_SKIP() << "xorriso not installed";
    FixtureTempDir dir;
    // A second file in the root, so that the volume has to be found by name.
    dir.write("src/SYSTEM.KZB", pattern(5000, 9));
    dir.write("src/VX8.VOL", sample_volume().build());
    std::string image = dir.file("disc.iso");
    ASSERT_EQ(fixture_run("xorriso -as mkisofs -quiet -o '" + image + "' '" + dir.file("src") + "' >/dev/null 2>&1"), 0);

    // Finds the volume's offset through the ISO directory alone, giving an independent value to
    // compare with the base that the open works out.
    HostFile *f = plat_file_open(image.c_str());
    ASSERT_NE(f, nullptr);
    uint64_t offset = 0, size = 0;
    ASSERT_TRUE(disc_iso_find_root_file(f, 0, "VX8.VOL", &offset, &size));
    plat_file_close(f);

    fixture_set_env("KIVO_VOL_TRACE", "0"); /* any value */
    testing::internal::CaptureStderr();
    DiscVolume *v = open_ok(image);
    std::string trace = testing::internal::GetCapturedStderr();
    fixture_set_env("KIVO_VOL_TRACE", nullptr);
    ASSERT_NE(v, nullptr);
    char line[128];
    snprintf(line, sizeof(line), "vol: locate_in_iso=1 base=0x%llx (%.1f MB into the file)\n",
             (unsigned long long)offset, double(offset) / 1048576.0);
    // Only the first trace line is compared; the line about the index follows it.
    EXPECT_EQ(trace.substr(0, strlen(line)), line);
    EXPECT_EQ(v->volume_base, offset);
    expect_reads_back(v);
    disc_close_volume(v);
}

TEST(DiscVolume, SecondLayerVolume)
{
    FixtureVolume l1;
    l1.add_path("/movie/open.pss", pattern(9000, 5), false);
    // No padding in the fixture; the space that the scan needs is added to the finished image
    // instead.
    l1.pad_to = 0;
    std::vector<uint8_t> l0_volume = sample_volume().build();
    // The two layers hold volumes under different names and with different contents, so a read
    // from the wrong layer would show up as a missing path.
    std::vector<uint8_t> image = fixture_iso_dual_layer({{"VX8.VOL;1", l0_volume}}, {{"VX8L1.VOL;1", l1.build()}});
    /* the layer-1 scan reads whole MiB chunks */
    image.resize(image.size() + 1024 * 1024);
    FixtureTempDir dir;
    std::string path = dir.write("dual.iso", image);
    DiscVolume *v = disc_open_volume_layer1(path.c_str(), nullptr);
    ASSERT_NE(v, nullptr);
    const DiscEntry *e = disc_find_entry(v, "/movie/open.pss", nullptr);
    ASSERT_NE(e, nullptr);
    uint64_t size = 0;
    void *data = disc_read_entry(v, e, &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 9000u);
    free(data);
    disc_close_volume(v);
    // The default open of the same image must still pick the first layer's volume, whose entries
    // are the samples.
    DiscVolume *v0 = disc_open_volume(path.c_str(), nullptr);
    ASSERT_NE(v0, nullptr);
    expect_reads_back(v0);
    disc_close_volume(v0);
}

TEST(DiscVolume, RootFilesReadThroughTheOpenImage)
{
    /* the same bytes as a read by the image's path, from the first
     * layer's root, with nothing for a missing or empty file or a bare
     * volume */
    FixtureTempDir dir;
    std::vector<uint8_t> core = pattern(7000, 6);
    std::string path = dir.write(
        "core.iso", fixture_iso_layer({{"CORE.VX8;1", core}, {"EMPTY.BIN;1", {}}, {"VX8.VOL;1", sample_volume().build()}}));
    DiscVolume *v = open_ok(path);
    ASSERT_NE(v, nullptr);
    uint64_t size = 0, by_path_size = 0;
    // Both calls return a buffer that the caller frees. The name is given without the ";1" version
    // suffix that the ISO directory holds.
    void *through = disc_volume_read_root_file(v, "CORE.VX8", &size);
    void *by_path = disc_iso_read_root_file(path.c_str(), "CORE.VX8", &by_path_size);
    ASSERT_NE(through, nullptr);
    ASSERT_NE(by_path, nullptr);
    EXPECT_EQ(size, core.size());
    EXPECT_EQ(by_path_size, size);
    EXPECT_EQ(memcmp(through, core.data(), core.size()), 0);
    free(through);
    free(by_path);
    // A marker that neither failing call in the loop may overwrite.
    size = 99;
    for (const char *name : {"MISSING.BIN", "EMPTY.BIN"})
        EXPECT_EQ(disc_volume_read_root_file(v, name, &size), nullptr) << name;
    EXPECT_EQ(size, 99u); /* written only on success */
    /* the volume's entries still read back after the image's root */
    expect_reads_back(v);
    disc_close_volume(v);

    std::string bare = dir.write("bare.vol", sample_volume().build());
    DiscVolume *b = open_ok(bare);
    ASSERT_NE(b, nullptr);
    // A bare volume has no ISO root to search, so the same name gives null, as does a null volume
    // below.
    EXPECT_EQ(disc_volume_read_root_file(b, "CORE.VX8", &size), nullptr);
    disc_close_volume(b);
    EXPECT_EQ(disc_volume_read_root_file(nullptr, "CORE.VX8", &size), nullptr);
}

/* Writes `bytes` at `offset` of a sparse file of `total` bytes. */
static std::string sparse_file(const FixtureTempDir &dir, const std::string &name, uint64_t total, uint64_t offset,
                               const std::vector<uint8_t> &bytes)
{
    std::string path = dir.file(name);
    {
        // Creates the file, or empties one left from an earlier call, and closes it at the end of
        // this block before it is resized.
        std::ofstream f(path, std::ios::binary);
    }
    // Grows the file with zeros, which the filesystem can usually keep as a hole, so files of over
    // 100 MiB stay cheap.
    std::filesystem::resize_file(path, total);
    // in together with out opens the existing file without truncating it; out alone would throw
    // away the size just set.
    std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(std::streamoff(offset));
    f.write((const char *)bytes.data(), std::streamsize(bytes.size()));
    return path;
}

TEST(DiscVolume, KnownPageThenScanLimits)
{
    FixtureTempDir dir;
    FixtureVolume fixed = sample_volume();
    // Puts the header on the page that the open tries directly, without a scan.
    fixed.index_page = DISC_VOLUME_INDEX_PAGE;
    fixed.pad_to = 0; /* no whole MiB after the header: only the known page finds it */
    std::string fixed_path = dir.write("fixed.vol", fixed.build());
    DiscVolume *v = open_ok(fixed_path);
    ASSERT_NE(v, nullptr);
    // Written as literals so that a change to DISC_VOLUME_INDEX_PAGE fails here: 8537 * 2048 =
    // 17483776.
    EXPECT_EQ(v->index_page, 8537u);
    EXPECT_EQ(v->index_page * 2048u, 17483776u);
    expect_reads_back(v);
    disc_close_volume(v);

    /* found by the scan in the 128th MiB, not beyond */
    FixtureVolume plain = sample_volume();
    // With the header at byte 0 the built bytes can be copied to any page-aligned offset as they
    // are.
    plain.index_page = 0;
    plain.pad_to = 0;
    std::vector<uint8_t> bytes = plain.build();
    uint64_t mib = 1024 * 1024;
    // Page 5 of the 128th MiB, with that MiB whole in a file of 129. The empty list means that
    // only the zeros are laid down now; place adds the volume below.
    std::string late = sparse_file(dir, "late.vol", 129 * mib, 127 * mib + 2048 * 5, {});
    // One MiB further on. The file is long enough to hold that MiB whole, so the scan limit is the
    // one reason not to find it.
    std::string beyond = sparse_file(dir, "beyond.vol", 130 * mib, 128 * mib, {});
    // The header lies in the second MiB, of which just half exists. The scan takes whole MiB, so
    // this header stays unseen.
    std::string partial = sparse_file(dir, "partial.vol", mib + mib / 2, mib + 4096, {});
    /* the volume's pages are relative to its header, so the header goes
     * where the test wants it and everything after it follows */
    auto place = [&](const std::string &path, uint64_t at) {
        // Opened with in and out so that the rest of the zero-filled file is kept.
        std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(std::streamoff(at));
        f.write((const char *)bytes.data(), std::streamsize(bytes.size()));
    };
    place(late, 127 * mib + 2048 * 5);
    place(beyond, 128 * mib);
    place(partial, mib + 4096);
    const char *error = nullptr;
    DiscVolume *found = disc_open_volume(late.c_str(), &error);
    ASSERT_NE(found, nullptr) << (error ? error : "");
    // 127 * 512 + 5 = 65029, the header's page counted from the start of the file.
    EXPECT_EQ(found->index_page, (127 * mib + 2048 * 5) / 2048);
    /* data pages count from the header's page */
    expect_reads_back(found);
    disc_close_volume(found);
    for (const std::string &p : {beyond, partial}) {
        EXPECT_EQ(disc_open_volume(p.c_str(), &error), nullptr) << p;
        EXPECT_STREQ(error, "no VX8 RoFS index page found (not a supported VX8 volume?)");
    }
    /* a chunk is read in pieces: a header on either side of a piece's
     * end, and on a chunk's last page, is found all the same */
    for (uint64_t at : {uint64_t(2048), uint64_t(4096), mib / 16 - 2048, mib / 16, 3 * mib - 2048}) {
        // The offsets are pages 1, 2, 31, 32 and 1535: both sides of the 64 KiB mark and the last
        // page of the third MiB. The one file name is reused, which works because sparse_file
        // empties it first; otherwise the header of an earlier round would be found before the new
        // one.
        std::string path = sparse_file(dir, "piece.vol", 4 * mib, at, {});
        place(path, at);
        DiscVolume *v = disc_open_volume(path.c_str(), &error);
        ASSERT_NE(v, nullptr) << at;
        EXPECT_EQ(v->index_page, at / 2048) << at;
        expect_reads_back(v);
        disc_close_volume(v);
    }
}

TEST(DiscVolume, PathLookupRules)
{
    FixtureVolume fv;
    // 1 is the id of the root folder; add_dir returns the new folder's id for use as a parent.
    uint32_t a = fv.add_dir(1, "a");
    uint32_t b = fv.add_dir(a, "b");
    fv.add_file(b, "c.bin", {1, 2, 3}, false);
    fv.add_file(1, "f", {4}, false);
    fv.add_file(1, "dup", {1}, false);
    fv.add_file(1, "dup", {2, 2}, false);
    fv.add_file(1, "Case", {5}, false);
    fv.add_file(a, "f", {6, 6, 6}, false); /* same name, other parent */
    FixtureTempDir dir;
    std::string path = dir.write("v.vol", fv.build());
    DiscVolume *v = open_ok(path);
    ASSERT_NE(v, nullptr);

    uint32_t id = 0;
    const DiscEntry *c = disc_find_entry(v, "/a/b/c.bin", &id);
    ASSERT_NE(c, nullptr);
    // For a file the id given back is that of its parent folder, here b.
    EXPECT_EQ(id, b);
    // Compares pointers: a missing leading slash and repeated slashes lead to the very same entry.
    EXPECT_EQ(disc_find_entry(v, "a//b///c.bin", nullptr), c);
    const DiscEntry *dir_b = disc_find_entry(v, "/a//b/", &id);
    ASSERT_NE(dir_b, nullptr);
    EXPECT_EQ(dir_b->kind, DISC_ENTRY_DIRECTORY);
    // For a folder the id is its own, not its parent's, so it can be used to find its children.
    EXPECT_EQ(id, b);
    // f is a file, so nothing can be found beneath it.
    EXPECT_EQ(disc_find_entry(v, "/f/x", nullptr), nullptr);
    // The sizes tell the entries apart: 3 bytes is the f inside a, while the f in the root has 1.
    EXPECT_EQ(disc_find_entry(v, "/a/f", nullptr)->size, 3u);
    // Of two entries with the same name and parent the first one wins; the second has 2 bytes.
    EXPECT_EQ(disc_find_entry(v, "/dup", nullptr)->size, 1u);
    EXPECT_NE(disc_find_entry(v, "/Case", nullptr), nullptr);
    EXPECT_EQ(disc_find_entry(v, "/case", nullptr), nullptr);
    // A name has to match in full: neither a shorter nor a longer one will do.
    EXPECT_EQ(disc_find_entry(v, "/a/b/c.bi", nullptr), nullptr);
    EXPECT_EQ(disc_find_entry(v, "/a/b/c.binx", nullptr), nullptr);
    for (const char *root : {"", "/", "///"}) {
        // Reset each round, so that the 1 below is known to come from this lookup. The root has no
        // entry of its own, so null with id 1 is how it is reported.
        id = 0;
        EXPECT_EQ(disc_find_entry(v, root, &id), nullptr);
        EXPECT_EQ(id, 1u);
    }
    disc_close_volume(v);
}

TEST(DiscVolume, EntryReadsAndBrokenBodies)
{
    FixtureVolume fv;
    fv.add_file(1, "empty", {}, false);
    fv.add_file(1, "packed", pattern(4000, 6), true);
    FixtureTempDir dir;
    std::string path = dir.write("v.vol", fv.build());
    DiscVolume *v = open_ok(path);
    ASSERT_NE(v, nullptr);
    uint64_t size = 77;
    void *empty = disc_read_entry(v, disc_find_entry(v, "/empty", nullptr), &size);
    // An empty file reads as a non-null buffer that still has to be freed.
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(size, 0u);
    free(empty);

    const DiscEntry *packed = disc_find_entry(v, "/packed", nullptr);
    ASSERT_NE(packed, nullptr);
    // Each case spoils one size field and leaves the other correct. The body starts with a header
    // that holds the negated size, so being off by one is enough to be refused; 7 bytes are too
    // few for that header.
    struct Case {
        const char *what;
        uint32_t size, packed_size;
    } cases[] = {
        {"size not the negated header word", packed->size - 1, packed->packed_size},
        {"packed size below the header", packed->size, 7},
        {"packed bytes past the end", packed->size, 0xFFFFFFF0u},
        {"stream cut short", packed->size, packed->packed_size - 20},
    };
    for (const Case &c : cases) {
        // Works on a copy, so the volume's own entry stays intact for the good read at the end.
        // The copy shares the name pointer and must not be freed.
        DiscEntry e = *packed;
        e.size = c.size;
        e.packed_size = c.packed_size;
        EXPECT_EQ(disc_read_entry(v, &e, &size), nullptr) << c.what;
    }
    /* a stream that inflates to a different length than its header says */
    DiscEntry longer = *packed;
    longer.size = packed->size + 1;
    EXPECT_EQ(disc_read_entry(v, &longer, &size), nullptr);
    DiscEntry dir_entry = *packed;
    // A folder has no body, so the read is refused even though the sizes are those of a valid
    // file.
    dir_entry.kind = DISC_ENTRY_DIRECTORY;
    EXPECT_EQ(disc_read_entry(v, &dir_entry, &size), nullptr);
    /* the volume is still usable */
    void *good = disc_read_entry(v, packed, &size);
    ASSERT_NE(good, nullptr);
    free(good);
    disc_close_volume(v);
}

TEST(DiscVolume, SkippedPagesAndEmptyIndex)
{
    FixtureVolume fv = sample_volume();
    std::vector<std::vector<uint8_t>> pages = fv.index_pages();
    // The first byte marks the page as one to skip. The filler would make no sense as entries, so
    // the unchanged entry count below shows that it was not parsed.
    std::vector<uint8_t> skipped(2048, 0x33);
    skipped[0] = 1;
    pages.insert(pages.begin(), skipped);
    FixtureTempDir dir;
    std::string path = dir.write("v.vol", fv.build_with_pages(pages));
    DiscVolume *v = open_ok(path);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->entry_count, fv.entries.size());
    expect_reads_back(v);
    disc_close_volume(v);

    // An index without pages is valid: the volume opens and has no entries.
    std::string none = dir.write("none.vol", fv.build_with_pages({}));
    v = open_ok(none);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->entry_count, 0u);
    disc_close_volume(v);
}

TEST(DiscVolume, OpenErrorTexts)
{
    FixtureTempDir dir;
    FixtureVolume fv = sample_volume();
    std::vector<uint8_t> good = fv.build();
    const size_t header = 2048; /* index_page 1 */

    // Returns a changed copy, so every case starts from the same good image.
    auto patched = [&](size_t at, uint32_t v) {
        FixtureBuffer b;
        b.bytes = good;
        b.put_u32le(at, v);
        return b.bytes;
    };
    // Offsets count from the header: 64 bytes of header and two 4-byte offsets put the page at 72.
    // The second offset marks where the page ends.
    uint32_t first = 64 + 4 * 2; /* one index page: two offsets */
    std::vector<uint8_t> bad_kind_page = fv.index_pages()[0];
    /* entry 0's info record starts with its kind */
    bad_kind_page[4] = 9;
    std::vector<uint8_t> long_record = fv.index_pages()[0];
    // The last 4 bytes of a page describe entry 0's info record, offset first and then length, low
    // byte first. These two bytes make the length 0x0FFF = 4095, more than the 2048 of a page.
    long_record[2044 + 2] = 0xFF; /* entry 0's info length: past the page */
    long_record[2044 + 3] = 0x0F;
    std::vector<uint8_t> too_many = fv.index_pages()[0];
    // The field counts two for each entry, so 0x0202 = 514 means 257 entries. With two 4-byte
    // descriptors each they need 2056 bytes, which a page does not have.
    too_many[2] = 0x02; /* n = 257 */
    too_many[3] = 0x02;

    /* header at the known page and the file cut inside its offset table */
    std::vector<uint8_t> header_only(size_t(DISC_VOLUME_INDEX_PAGE) * 2048, 0);
    // Copies the 64 header bytes and the first offset only, so the header is recognised but
    // reading the second offset fails.
    header_only.insert(header_only.end(), good.begin() + long(header), good.begin() + long(header + 64 + 4));

    // Offsets are stored XORed with a multiple of the key, 2 for the second one, so the patched
    // values are scrambled the same way to be read back as intended. Against the start of 72,
    // "decreasing" ends the page at 71 and "equal" at 72.
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        const char *error;
    } cases[] = {
        {"junk", pattern(1024 * 1024, 1), "no VX8 RoFS index page found (not a supported VX8 volume?)"},
        {"offsets", header_only, "cannot read index offsets"},
        {"decreasing", patched(header + 64 + 4, (first - 1) ^ (DISC_VOLUME_OFFSET_KEY * 2)), "broken index page"},
        {"equal", patched(header + 64 + 4, first ^ (DISC_VOLUME_OFFSET_KEY * 2)), "broken index page"},
        {"past end", patched(header + 64 + 4, 0x7FFFFFF0u ^ (DISC_VOLUME_OFFSET_KEY * 2)), "broken index page"},
        {"not deflate", patched(header + first, 0xFFFFFFFFu), "broken index page"},
        {"bad kind", fv.build_with_pages({bad_kind_page}), "unexpected index page layout"},
        {"record past page", fv.build_with_pages({long_record}), "unexpected index page layout"},
        {"too many entries", fv.build_with_pages({too_many}), "unexpected index page layout"},
    };
    for (const Case &c : cases) {
        std::string path = dir.write(std::string(c.name) + ".vol", c.bytes);
        // Reset for each case, so that a text left by the previous one can't satisfy the
        // comparison.
        const char *error = nullptr;
        EXPECT_EQ(disc_open_volume(path.c_str(), &error), nullptr) << c.name;
        EXPECT_STREQ(error, c.error) << c.name;
    }
    const char *error = nullptr;
    EXPECT_EQ(disc_open_volume(dir.file("missing.vol").c_str(), &error), nullptr);
    EXPECT_STREQ(error, "cannot open file");
    /* without a place for the text */
    EXPECT_EQ(disc_open_volume(dir.file("missing.vol").c_str(), nullptr), nullptr);
}

TEST(DiscVolume, IndexPageParser)
{
    // Zeroed, because the parser appends to the entry array and count it finds here.
    DiscVolume v{};
    std::vector<uint8_t> page(2048, 0);
    EXPECT_TRUE(disc_parse_index_page(&v, page.data())); /* n = 0 */
    page[2] = 0x02;
    page[3] = 0x04; /* n = 513: 2052 bytes of descriptors */
    EXPECT_FALSE(disc_parse_index_page(&v, page.data()));
    /* a one-entry page with a short name record */
    std::vector<uint8_t> one(2048, 0);
    // One entry counts as 2 in this field, for its info descriptor and its name descriptor.
    one[2] = 2;
    FixtureBuffer b;
    b.bytes = one;
    b.put_u32le(4, 0);
    b.bytes[4] = 0;
    // The offset is in the low half and the length in the high half. The info record covers bytes
    // 4 to 8, so the name record can start at 9.
    b.put_u32le(2044, 4 | (5u << 16));   /* info at 4, 5 bytes: a directory */
    // A name record begins with a 4-byte parent id, which 3 bytes can't hold.
    b.put_u32le(2040, 9 | (3u << 16));   /* name of 3 bytes: too short */
    EXPECT_FALSE(disc_parse_index_page(&v, b.data()));
    b.put_u32le(2040, 9 | (6u << 16));   /* parent id and "ab" */
    // The parent id is big-endian, unlike the descriptors, so the bytes 01 02 03 04 read as
    // 0x01020304.
    b.put_u32be(9, 0x01020304);
    b.bytes[13] = 'a';
    b.bytes[14] = 'b';
    EXPECT_TRUE(disc_parse_index_page(&v, b.data()));
    // Exactly 1, so the pages parsed before, the refused ones included, have left no entry behind.
    ASSERT_EQ(v.entry_count, 1u);
    EXPECT_EQ(v.entries[0].parent_id, 0x01020304u);
    EXPECT_STREQ(v.entries[0].name, "ab");
    // This volume was never opened but lives on the stack, so its names and array are freed by
    // hand instead of by disc_close_volume.
    for (uint64_t i = 0; i < v.entry_count; i++)
        free(v.entries[i].name);
    free(v.entries);
}

TEST(DiscVolume, LookupSeesEntriesAppendedAfterOpen)
{
    FixtureVolume fv;
    fv.add_file(1, "first", {1}, false);
    FixtureTempDir dir;
    std::string path = dir.write("v.vol", fv.build());
    DiscVolume *v = open_ok(path);
    ASSERT_NE(v, nullptr);
    FixtureVolume more;
    more.add_file(1, "later", {1, 2}, false);
    more.add_file(1, "first", {1, 2, 3}, false);
    // Parses a further page straight into the open volume. A lookup table fixed at open time would
    // miss /later; the appended "first" must not displace the earlier one. Only the entries are
    // looked at, as the bodies are not in the file.
    ASSERT_TRUE(disc_parse_index_page(v, more.index_pages()[0].data()));
    EXPECT_NE(disc_find_entry(v, "/later", nullptr), nullptr);
    EXPECT_EQ(disc_find_entry(v, "/first", nullptr)->size, 1u);
    disc_close_volume(v);
}

/* What the program and the tools tell a player whose image does not open:
 * the image's name and the reason in plain words. */
TEST(DiscVolume, ReportNamesTheImageAndTheReason)
{
    FixtureTempDir dir;
    std::vector<uint8_t> iso = fixture_iso_layer({{"VX8.VOL;1", sample_volume().build()}});
    /* a bare volume with its index at the known page, cut after the index's offset table */
    FixtureVolume known = sample_volume();
    known.index_page = DISC_VOLUME_INDEX_PAGE;
    known.pad_to = 0;
    std::vector<uint8_t> vol = known.build();
    // 17483776 + 64 + 8 = 17483848 bytes, so both offsets are there and the page they point to is
    // not. That makes the report say how much is missing.
    size_t vol_cut = size_t(DISC_VOLUME_INDEX_PAGE) * 2048 + 64 + 8;
    struct Case {
        // The two texts exclude each other: reason is compared in full, while start is used when
        // reason is empty and has to match just the beginning.
        std::string path, reason; /* reason "": only the start is known */
        std::string start;
    } cases[] = {
        {dir.file("missing.iso"), "No such file or directory", ""},
        {dir.file("folder.iso/"), "Is a directory", ""},
        {dir.write("empty.iso", std::vector<uint8_t>()), "empty file", ""},
        {dir.write("random.iso", pattern(1024 * 1024, 5)), "not a disc image of this game", ""},
        {dir.write("cut.iso", std::vector<uint8_t>(iso.begin(), iso.begin() + 40960)),
         "cut short: 40960 of " + std::to_string(iso.size()) + " bytes", ""},
        {dir.write("cut.vol", std::vector<uint8_t>(vol.begin(), vol.begin() + long(vol_cut))), "",
         "cut short: " + std::to_string(vol_cut) + " of "},
    };
    // Created only now, after the table has been built; the name there carries a trailing slash.
    std::filesystem::create_directories(std::filesystem::u8path(dir.file("folder.iso")));
    for (Case &c : cases) {
        // Takes the slash off the folder case, so the path handed to the open is the one expected
        // in the message. This is why the loop variable is not const.
        if (c.path.back() == '/')
            c.path.pop_back();
        // Starts with a marker text, so a failure that left the buffer alone would be seen.
        char why[512] = "unchanged";
        EXPECT_EQ(disc_open_volume_report(c.path.c_str(), why, sizeof why), nullptr) << c.path;
        if (!c.reason.empty())
            EXPECT_EQ(std::string(why), c.path + ": " + c.reason);
        else
            EXPECT_EQ(std::string(why).rfind(c.path + ": " + c.start, 0), 0u) << why;
    }
#ifndef _WIN32
    std::string fifo = dir.file("fifo.iso");
    // Opening a pipe for reading normally waits for a writer, and there is none here. The report
    // therefore has to recognise the pipe without waiting, or this test would hang.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    char pipe_why[512] = "";
    EXPECT_EQ(disc_open_volume_report(fifo.c_str(), pipe_why, sizeof pipe_why), nullptr);
    EXPECT_EQ(std::string(pipe_why), fifo + ": a pipe, not a file");
#endif
    /* the constant texts say the same in short */
    const char *error = nullptr;
    // Uses the empty file written for the table above.
    EXPECT_EQ(disc_open_volume(dir.file("empty.iso").c_str(), &error), nullptr);
    EXPECT_STREQ(error, "empty file");
    /* an image that opens says nothing */
    std::string good = dir.write("good.iso", iso);
    // The buffer is filled only on failure, so after a successful open the marker must still be
    // there.
    char why[64] = "unchanged";
    DiscVolume *v = disc_open_volume_report(good.c_str(), why, sizeof why);
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(why, "unchanged");
    disc_close_volume(v);
}
