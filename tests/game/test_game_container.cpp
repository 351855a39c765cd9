/* The container of native files: the read codes of good, broken, lying,
 * short and newer files with and without a ".bak", the write rules (size
 * limits, the ".bak" of a valid old file, files that stay untouched), a
 * writer killed at any moment, and the folder chain. */
#include "game_save_env.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Wraps payloads in a checked header and reads them back under damage, newer versions, size limits
// and a killed writer. Files come either from save_write_container or from container_bytes, whose
// ContainerSpec can put chosen wrong fields into the header; read_container returns a code with
// the payload. Code 1 means the file itself, 2 its ".bak", 0 a missing file, and negative codes
// tell kinds of failure apart. Each test has its own temporary folder, so no file carries over.
// This helper fills payloads from a seeded generator, so runs repeat and different seeds give
// different contents.
std::vector<uint8_t> pattern(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (uint8_t &b : v)
        b = (uint8_t)rng();
    return v;
}

} // namespace

TEST(SaveContainer, HeaderBytesOfTheActiveSlotPayload)
{
    FixtureTempDir dir;
    std::string path = dir.file("active_slot.ovx8");
    const std::vector<uint8_t> payload = {'V', 'X', '8', 'A', 2, 0, 0, 0};
    ASSERT_EQ(save_write_container(path.c_str(), payload.data(), payload.size()), 1);
    // Literal bytes pin the layout. If the writer and reader changed together, a round trip would
    // still pass while files already on disk could no longer be read.
    const std::vector<uint8_t> expected = {0x4f, 0x56, 0x58, 0x38, 0x53, 0x41, 0x56, 0x45, 0x01, 0x00, 0x00, 0x00,
                                           0x20, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                           0x4a, 0xbe, 0xe2, 0xc1, 0x2f, 0x85, 0x38, 0x63, 0x56, 0x58, 0x38, 0x41,
                                           0x02, 0x00, 0x00, 0x00};
    EXPECT_EQ(fixture_read_file(path), expected);
    // The helper must match the real writer, since the tests below build their good and broken
    // files with it.
    EXPECT_EQ(container_bytes(payload), expected);
    ReadResult r = read_container(path);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.payload, payload);
}

TEST(SaveContainer, ReadCodesOfEveryKindOfFile)
{
    const std::vector<uint8_t> payload = pattern(1000, 1);
    const std::vector<uint8_t> good = container_bytes(payload);
    // Flipping a single bit is the smallest damage there is, and it must be noticed at each of the
    // offsets tried below.
    auto flipped = [&](size_t at) {
        std::vector<uint8_t> b = good;
        b[at] ^= 0x40;
        return b;
    };
    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + (long)n); };
    // The payload and checksums stay right, but the file is one byte longer than the header says:
    // the size must match exactly, not just reach far enough.
    std::vector<uint8_t> trailing = good;
    trailing.push_back(0);
    ContainerSpec newer;
    newer.version = 2;
    ContainerSpec zero_version;
    zero_version.version = 0;
    ContainerSpec header_31;
    header_31.header_size = 31;
    ContainerSpec long_length;
    // One more than the 1000 bytes present, so trusting this field would read past the end of the
    // data.
    long_length.length = 1001;
    ContainerSpec huge_length;
    // The header claims 2^40 bytes over 1000 real ones; the read must answer -2 and not fail on a
    // buffer of that size.
    huge_length.length = (int64_t)1 << 40;
    ContainerSpec bad_header_crc;
    bad_header_crc.header_crc = 0x12345678;
    // Copied after the version was set, so this file is both version 2 and wrong in its CRC. Its
    // code of -3 shows that the version is judged before the checksum.
    ContainerSpec newer_bad_crc = newer;
    newer_bad_crc.header_crc = 1;
    std::vector<uint8_t> over_max(SAVE_PAYLOAD_MAX + 1, 7);
    std::vector<uint8_t> newer_file = container_bytes(payload, newer);
    // Twelve bytes are enough to recognise a newer file, while a version 1 file cut at 20 counts
    // as plain damage.
    std::vector<uint8_t> newer_head(newer_file.begin(), newer_file.begin() + 12);

    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
        int code;
    } cases[] = {
        {"valid", good, 1},
        {"one flipped payload byte", flipped(32 + 500), -2},
        {"flipped magic", flipped(0), -2},
        {"flipped length", flipped(16), -2},
        {"flipped payload CRC", flipped(24), -2},
        {"flipped header CRC", flipped(28), -2},
        {"header CRC that lies", container_bytes(payload, bad_header_crc), -2},
        {"version 2", container_bytes(payload, newer), -3},
        {"version 2, bad CRCs too", container_bytes(payload, newer_bad_crc), -3},
        {"version 2, only 12 bytes", newer_head, -3},
        {"version 0", container_bytes(payload, zero_version), -2},
        {"header size 31", container_bytes(payload, header_31), -2},
        {"length past the end", container_bytes(payload, long_length), -2},
        {"length of a terabyte", container_bytes(payload, huge_length), -2},
        {"length 0, no payload", container_bytes({}), -2},
        {"payload over 4 MiB", container_bytes(over_max), -2},
        {"trailing byte", trailing, -2},
        {"header only", cut(32), -2},
        {"cut in the header", cut(20), -2},
        {"cut in the payload", cut(600), -2},
        {"one byte", cut(1), -2},
        {"empty", {}, -2},
        {"not a container", bytes_of("just some text that is long enough to hold a header"), -2},
    };

    FixtureTempDir dir;
    const std::vector<uint8_t> backup_payload = pattern(64, 2);
    for (const Case &c : cases) {
        std::string path = dir.write("case.ovx8", c.bytes);
        // The previous round left a valid ".bak"; if it stayed, the read meant to test the file
        // alone would return 2 for a broken one.
        std::filesystem::remove(std::filesystem::u8path(path + ".bak"));
        ReadResult alone = read_container(path);
        EXPECT_EQ(alone.code, c.code) << c.what;
        if (c.code == 1)
            EXPECT_EQ(alone.payload, payload);
        else
            EXPECT_TRUE(alone.payload.empty()) << c.what;

        /* with a valid ".bak" every broken file but a newer one reads 2 */
        dir.write("case.ovx8.bak", container_bytes(backup_payload));
        ReadResult with_backup = read_container(path);
        // A good file needs no backup, and a newer one must not fall back to it: older content
        // would then hide the fact that the slot belongs to a newer version.
        int expected = c.code == 1 || c.code == -3 ? c.code : 2;
        EXPECT_EQ(with_backup.code, expected) << c.what;
        if (expected == 2) {
            EXPECT_EQ(with_backup.payload, backup_payload) << c.what;
        }
    }

    /* missing, and something that is no file */
    std::string missing = dir.file("missing.ovx8");
    EXPECT_EQ(read_container(missing).code, 0);
    EXPECT_EQ(read_container(dir.file("no/such/folder/x.ovx8")).code, 0);
    fs::create_directories(fs::u8path(dir.file("folder.ovx8")));
    // A folder under the file's name does exist, so the code is -1 for unreadable and not 0 for
    // missing.
    EXPECT_EQ(read_container(dir.file("folder.ovx8")).code, -1);
    dir.write("missing.ovx8.bak", container_bytes(backup_payload));
    EXPECT_EQ(read_container(missing).code, 2);
    // Byte 40 lies past the 32-byte header, so the backup's payload no longer fits its checksum
    // and the backup cannot be used.
    dir.write("missing.ovx8.bak", flipped(40));
    EXPECT_EQ(read_container(missing).code, 0); /* the file's own code */

    /* the write time comes with the payload */
    std::string timed = dir.write("timed.ovx8", good);
    // With the file dated a day back, a reader that returned the current time would be off by
    // 86400 seconds; the tolerance of 5 allows for rounding and a slow run.
    fs::last_write_time(fs::u8path(timed), fs::file_time_type::clock::now() - std::chrono::hours(24));
    uint8_t *bytes = nullptr;
    uint64_t size = 0;
    int64_t time = 0;
    ASSERT_EQ(save_read_container_or_backup(timed.c_str(), &bytes, &size, &time), 1);
    // The payload buffer belongs to the caller and is released with std::free.
    std::free(bytes);
    EXPECT_NEAR((double)time, (double)(std::time(nullptr) - 24 * 3600), 5.0);
    EXPECT_EQ(save_read_container_or_backup(timed.c_str(), nullptr, nullptr, nullptr), 1); /* a probe */
}

TEST(SaveContainer, WritesKeepTheOldValidFileAsBackupAndLeaveOthersAlone)
{
    FixtureTempDir dir;
    std::string path = dir.file("profile_2.ovx8");
    const std::vector<uint8_t> first = pattern(5000, 3), second = pattern(7000, 4), third = pattern(10, 5);
    ASSERT_EQ(save_write_container(path.c_str(), first.data(), first.size()), 1);
    // A first write has no older file to keep, so no backup appears.
    EXPECT_FALSE(exists(path + ".bak"));
    std::vector<uint8_t> first_file = fixture_read_file(path);
    ASSERT_EQ(save_write_container(path.c_str(), second.data(), second.size()), 1);
    // The backup is the old file byte for byte, header included, not just its payload.
    EXPECT_EQ(fixture_read_file(path + ".bak"), first_file);
    EXPECT_EQ(read_container(path).payload, second);

    /* a damaged file is replaced, and the older ".bak" stays */
    std::vector<uint8_t> damaged = fixture_read_file(path);
    damaged[100] ^= 1;
    dir.write("profile_2.ovx8", damaged);
    // Keeping the damaged file as ".bak" would destroy the last good copy. The backup therefore
    // still holds the first payload, although the second was written in between.
    ASSERT_EQ(save_write_container(path.c_str(), third.data(), third.size()), 1);
    EXPECT_EQ(fixture_read_file(path + ".bak"), first_file);
    EXPECT_EQ(read_container(path).payload, third);

    /* a newer or unreadable file is left byte for byte */
    ContainerSpec newer;
    newer.version = 2;
    std::vector<uint8_t> newer_file = container_bytes(first, newer);
    dir.write("profile_2.ovx8", newer_file);
    std::vector<uint8_t> backup_before = fixture_read_file(path + ".bak");
    testing::internal::CaptureStderr();
    // Refusing loses this one save, but overwriting would destroy data that a newer version can
    // still read. Neither the file nor its backup may change.
    EXPECT_EQ(save_write_container(path.c_str(), second.data(), second.size()), 0);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("left untouched (unreadable or newer)"), std::string::npos) << said;
    EXPECT_EQ(fixture_read_file(path), newer_file);
    EXPECT_EQ(fixture_read_file(path + ".bak"), backup_before);
    fs::create_directories(fs::u8path(dir.file("folder.ovx8")));
    EXPECT_EQ(save_write_container(dir.file("folder.ovx8").c_str(), second.data(), second.size()), 0);
    EXPECT_TRUE(fs::is_directory(fs::u8path(dir.file("folder.ovx8"))));
    EXPECT_FALSE(exists(dir.file("folder.ovx8.bak")));
}

TEST(SaveContainer, PayloadSizesAndArguments)
{
    FixtureTempDir dir;
    std::string path = dir.file("big.ovx8");
    // The buffer is one byte over the limit and serves both writes: the full size is refused
    // without creating a file, and one byte less is accepted.
    std::vector<uint8_t> biggest = pattern(SAVE_PAYLOAD_MAX + 1, 6);
    EXPECT_EQ(save_write_container(path.c_str(), biggest.data(), SAVE_PAYLOAD_MAX + 1), 0);
    EXPECT_FALSE(exists(path));
    ASSERT_EQ(save_write_container(path.c_str(), biggest.data(), SAVE_PAYLOAD_MAX), 1);
    ReadResult r = read_container(path);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.payload.size(), (size_t)SAVE_PAYLOAD_MAX);
    // The range comes from the payload read back, which is one byte shorter than biggest, so the
    // comparison stays inside both.
    EXPECT_TRUE(std::equal(r.payload.begin(), r.payload.end(), biggest.begin()));

    // An empty payload is refused on writing, in line with the reader, which treats a length of 0
    // as damage.
    EXPECT_EQ(save_write_container(dir.file("empty.ovx8").c_str(), biggest.data(), 0), 0);
    EXPECT_EQ(save_write_container(dir.file("null.ovx8").c_str(), nullptr, 10), 0);
    EXPECT_EQ(save_write_container(nullptr, biggest.data(), 10), 0);
    std::string too_long = dir.path() + std::string(1100, 'a');
    EXPECT_EQ(save_write_container(too_long.c_str(), biggest.data(), 10), 0);
    // The writer does not create missing folders; that takes a call to save_make_folders
    // beforehand.
    EXPECT_EQ(save_write_container((dir.path() + "no/such/folder.ovx8").c_str(), biggest.data(), 10), 0);
}

TEST(SaveContainer, FolderChains)
{
    FixtureTempDir dir;
    // The mixed separators are on purpose: Windows splits at the backslash and makes four nested
    // folders, while elsewhere it is an ordinary character, so "b\c" becomes one folder name.
    std::string deep = dir.path() + "a/b\\c/d/";
    ASSERT_EQ(save_make_folders(deep.c_str()), 1);
#ifdef _WIN32
    EXPECT_TRUE(fs::is_directory(fs::u8path(dir.path() + "a/b/c/d")));
#else
    EXPECT_TRUE(fs::is_directory(fs::u8path(dir.path() + "a/b\\c/d")));
#endif
    EXPECT_EQ(save_make_folders(deep.c_str()), 1); /* existing folders are success */
    // A doubled separator counts as one, so this makes a/e and not a folder with an empty name.
    EXPECT_EQ(save_make_folders((dir.path() + "a//e").c_str()), 1);
    EXPECT_TRUE(fs::is_directory(fs::u8path(dir.path() + "a/e")));
    dir.write("file", std::string("in the way"));
    // A plain file blocks the chain both as its last part and as a parent; the existing-folder
    // success above must not extend to files.
    EXPECT_EQ(save_make_folders((dir.path() + "file").c_str()), 0);
    EXPECT_EQ(save_make_folders((dir.path() + "file/below").c_str()), 0);
    std::string long_path = dir.path() + std::string(1100 - dir.path().size(), 'x');
    EXPECT_EQ(long_path.size(), 1100u);
    EXPECT_EQ(save_make_folders(long_path.c_str()), 0);
    EXPECT_EQ(save_make_folders(""), 0);
    EXPECT_EQ(save_make_folders(nullptr), 0);
}

/* A writer killed at any moment leaves the old file or the new one (or
 * the ".bak" of the old), never a file that reads as nothing. The writer
 * is this test program started again with the slot's path in
 * KIVO_TEST_SAVE_WRITER; it marks that it has started, then writes the
 * two payloads in turn until it is killed. */
TEST(SaveContainer, KilledWriterLeavesAReadableSlot)
{
    // Payloads of the largest allowed size make each write take longer, so a kill is more likely
    // to fall in the middle of one.
    const std::vector<uint8_t> a = pattern(SAVE_PAYLOAD_MAX, 10), b = pattern(SAVE_PAYLOAD_MAX, 11);
    // In the child process this branch never ends, so nothing below runs there: the child makes no
    // folder of its own and starts no further children.
    if (const char *target = getenv("KIVO_TEST_SAVE_WRITER")) {
        std::ofstream(fs::u8path(std::string(target) + ".started")).put('1');
        for (unsigned i = 0;; i++) {
            const std::vector<uint8_t> &p = i & 1 ? a : b;
            save_write_container(target, p.data(), p.size());
        }
    }
    FixtureTempDir dir;
    std::string path = dir.file("profile_1.ovx8");
    fs::path started = fs::u8path(path + ".started");
    // A valid file must exist before the first child starts. Round 0 may kill it before it has
    // written anything, and the read would then find no file.
    ASSERT_EQ(save_write_container(path.c_str(), a.data(), a.size()), 1);
    FixtureProgram writer;
    // The filter makes the child run just this test; otherwise it would go through the others
    // before reaching the loop.
    writer.args = {fixture_own_program(), "--gtest_filter=SaveContainer.KilledWriterLeavesAReadableSlot"};
    writer.env["KIVO_TEST_SAVE_WRITER"] = path;
    std::mt19937 rng(12);
    for (int round = 0; round < 12; round++) {
        // A marker left from the previous round would be taken for the new child's, and the wait
        // below would end too early.
        fs::remove(started);
        FixtureRunning *child = fixture_start_program(writer);
        ASSERT_NE(child, nullptr);
        /* from before the first write to deep inside the loop */
        unsigned wait_us = 0;
        // Round 0 kills at once. Later rounds wait up to 60 seconds for the marker and then 0 to
        // 249 ms more; counting from the marker keeps a slow start-up from using up the delay
        // before any write begins.
        if (round > 0) {
            auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!fs::exists(started) && std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            wait_us = 1000 * (rng() % 250);
            std::this_thread::sleep_for(std::chrono::microseconds(wait_us));
        }
        EXPECT_EQ(fixture_kill_program(child), 1) << "round " << round << ": the writer ended by itself";
        /* the ".bak" would still hold an old payload, but with atomic
         * writes the slot file itself is always whole */
        ReadResult r = read_container(path);
        EXPECT_EQ(r.code, 1) << "round " << round << " after " << wait_us << " us";
        // Either payload is right, since the moment of the kill decides which write finished last;
        // a mixture of the two is not.
        EXPECT_TRUE(r.payload == a || r.payload == b) << "round " << round;
        const std::vector<uint8_t> &next = round & 1 ? a : b;
        // The slot must also stay writable after the kill. The payload alternates by round, b on
        // even and a on odd ones.
        ASSERT_EQ(save_write_container(path.c_str(), next.data(), next.size()), 1) << "round " << round;
        EXPECT_EQ(read_container(path).payload, next);
        /* and that write took away what the killed one left */
        for (const auto &entry : fs::directory_iterator(fs::u8path(dir.path())))
            EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos)
                << "round " << round << ": " << entry.path().filename().string();
    }
}
