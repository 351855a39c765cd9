/* Files by UTF-8 path: strict path text, reads at offsets, atomic writes,
 * remove, copy and free space. */
#include "platform/host/host.h"
#include "platform/host/host_testing.h"
#include "tools/fixture/fixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#ifdef _WIN32
#include <thread>
#include <windows.h>
#endif
#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

// The fixed seed gives the same bytes on each run, so a failing comparison can be repeated. Each
// byte is the low eight bits of one draw.
static std::vector<uint8_t> random_bytes(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (uint8_t &b : v)
        b = uint8_t(rng());
    return v;
}

// Counts files and folders directly in the folder, without going into subfolders. The write tests
// use it to notice a temporary file left beside the target.
static int entries_in(const std::string &folder)
{
    int n = 0;
    for (auto it = fs::directory_iterator(fs::u8path(folder)); it != fs::directory_iterator(); ++it)
        n++;
    return n;
}

/* Malformed UTF-8 of every kind: stray continuation, overlong forms,
 * surrogates, above U+10FFFF, cut-off sequences, bytes never used. */
static const char *const invalid_utf8[] = {
    "\x80",         "a\xbf",         "\xc0\xaf",     "\xc1\xbf",         "\xe0\x80\xaf", "\xf0\x80\x80\xaf",
    "\xed\xa0\x80", "\xed\xbf\xbf",  "\xf4\x90\x80\x80", "\xf5\x80\x80\x80", "\xe2\x82",     "\xf0\x9f\x98",
    "\xc3",         "\xff",          "\xfe",         "x\xc3(y",
};

// Malformed text has to fail in both the validity check and the converter, since a caller may use
// either one alone. Good text has to come back unchanged from a round trip through UTF-16.
TEST(HostPathText, StrictUtf8AndUtf16Conversion)
{
    for (const char *bad : invalid_utf8) {
        EXPECT_FALSE(plat_utf8_valid(bad)) << bad;
        uint16_t out[16];
        EXPECT_EQ(plat_utf8_to_utf16(bad, out, 16), -1) << bad;
    }
    // Characters above U+FFFF become two units. For U+1F600, taking off 0x10000 leaves 0xF600; its
    // upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200, give 0xDE00. The pair DBFF DFFF
    // is U+10FFFF, the last code point there is.
    struct Case {
        const char *utf8;
        std::vector<uint16_t> utf16;
    } cases[] = {
        {"", {}},
        {"abc", {'a', 'b', 'c'}},
        {"\xc3\xa9", {0xE9}},
        {"\xe6\x97\xa5\xe6\x9c\xac", {0x65E5, 0x672C}},
        {"\xf0\x9f\x98\x80", {0xD83D, 0xDE00}},
        {"\xf4\x8f\xbf\xbf", {0xDBFF, 0xDFFF}},
        {"\xef\xbf\xbd", {0xFFFD}},
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(plat_utf8_valid(c.utf8));
        uint16_t out[16];
        ASSERT_EQ(plat_utf8_to_utf16(c.utf8, out, 16), int(c.utf16.size())) << c.utf8;
        EXPECT_EQ(std::vector<uint16_t>(out, out + c.utf16.size()), c.utf16);
        // The terminator is written after the units but is not part of the returned count.
        EXPECT_EQ(out[c.utf16.size()], 0);
        // Without an output buffer the call only measures, and returns the same count.
        EXPECT_EQ(plat_utf8_to_utf16(c.utf8, nullptr, 16), int(c.utf16.size()));
        char back[32];
        ASSERT_EQ(plat_utf16_to_utf8(out, back, sizeof back), int(strlen(c.utf8)));
        EXPECT_STREQ(back, c.utf8);
    }
    /* the terminator must fit as well */
    uint16_t out[4];
    EXPECT_EQ(plat_utf8_to_utf16("abcd", out, 4), -1);
    EXPECT_EQ(plat_utf8_to_utf16("abc", out, 4), 3);
    // One character, but two units and a terminator: three places are needed and two are given.
    EXPECT_EQ(plat_utf8_to_utf16("\xf0\x9f\x98\x80", out, 2), -1);
    /* unpaired surrogates have no UTF-8 form */
    const uint16_t lone_high[] = {'a', 0xD800, 'b', 0}, lone_low[] = {0xDC00, 0}, high_at_end[] = {0xDBFF, 0};
    char back[16];
    EXPECT_EQ(plat_utf16_to_utf8(lone_high, back, sizeof back), -1);
    EXPECT_EQ(plat_utf16_to_utf8(lone_low, back, sizeof back), -1);
    // What follows this high surrogate is the terminator, which must not be taken for the second
    // half of a pair.
    EXPECT_EQ(plat_utf16_to_utf8(high_at_end, back, sizeof back), -1);
    const uint16_t three_bytes[] = {0x20AC, 0};
    // U+20AC takes three bytes in UTF-8, so a buffer of three has no room for the terminator and
    // one of four fits exactly.
    EXPECT_EQ(plat_utf16_to_utf8(three_bytes, back, 3), -1);
    EXPECT_EQ(plat_utf16_to_utf8(three_bytes, back, 4), 3);
    /* the path bound: 32,767 units and the terminator */
    std::string longest(PLAT_PATH_UNITS - 1, 'a');
    EXPECT_TRUE(plat_path_ok(longest.c_str()));
    EXPECT_FALSE(plat_path_ok((longest + "a").c_str()));
    EXPECT_FALSE(plat_path_ok(""));
    EXPECT_FALSE(plat_path_ok(nullptr));
}

// The size found at opening bounds every later read. A read returns the number of bytes it
// delivered: fewer than asked near the end, and 0 at or past it.
TEST(HostFile, ReadsAtOffsetsWithinTheSizeTakenAtOpening)
{
    FixtureTempDir dir;
    std::vector<uint8_t> bytes = random_bytes(1000, 1);
    std::string path = dir.write("data.bin", bytes);
    HostFile *file = plat_file_open(path.c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(plat_file_size(file), 1000u);

    std::vector<uint8_t> buffer(2000, 0xEE);
    EXPECT_EQ(plat_file_read_at(file, 0, buffer.data(), 1000), 1000u);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), buffer.begin()));
    // Only 1000 - 990 = 10 bytes are left, so a request for 100 is cut to 10.
    EXPECT_EQ(plat_file_read_at(file, 990, buffer.data(), 100), 10u);
    EXPECT_TRUE(std::equal(bytes.begin() + 990, bytes.end(), buffer.begin()));
    EXPECT_EQ(plat_file_read_at(file, 1000, buffer.data(), 1), 0u);
    EXPECT_EQ(plat_file_read_at(file, 1001, buffer.data(), 1), 0u);
    EXPECT_EQ(plat_file_read_at(file, UINT64_MAX, buffer.data(), UINT64_MAX), 0u);
    EXPECT_EQ(plat_file_read_at(file, 500, buffer.data(), 0), 0u);
    // In 64 bits, 5 + UINT64_MAX wraps round to 4, which would pass a test of "offset + length
    // within 1000". The length has to be held against what remains, 1000 - 5 = 995; that cut also
    // keeps the read inside the 2000-byte buffer.
    EXPECT_EQ(plat_file_read_at(file, 5, buffer.data(), UINT64_MAX), 995u);
    /* each read is at its own offset, whatever was read before */
    EXPECT_TRUE(std::equal(bytes.begin() + 5, bytes.end(), buffer.begin()));

    /* a file that grows after opening reads as its old length */
    {
        // The file is appended to through a second stream while the first handle stays open, and
        // grows from 1000 to 1021 bytes.
        std::ofstream grow(fs::u8path(path), std::ios::binary | std::ios::app);
        grow << "more bytes at the end";
    }
    EXPECT_EQ(plat_file_size(file), 1000u);
    EXPECT_EQ(plat_file_read_at(file, 1000, buffer.data(), 10), 0u);
    // Four bytes are left of the old length, although the file on disk now has 25 from this offset
    // on.
    EXPECT_EQ(plat_file_read_at(file, 996, buffer.data(), 100), 4u);
    plat_file_close(file);
    plat_file_close(nullptr);
    // A null handle behaves like an empty file, so size and read need no check of their own before
    // them.
    EXPECT_EQ(plat_file_size(nullptr), 0u);
    EXPECT_EQ(plat_file_read_at(nullptr, 0, buffer.data(), 1), 0u);

    std::string empty = dir.write("empty.bin", std::vector<uint8_t>());
    file = plat_file_open(empty.c_str());
    // An empty file is still a file: opening it gives a handle of size 0, not the null of a failed
    // open.
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(plat_file_size(file), 0u);
    EXPECT_EQ(plat_file_read_at(file, 0, buffer.data(), 1), 0u);
    plat_file_close(file);
}

// A folder needs a refusal of its own, because POSIX lets a folder be opened for reading and would
// only fail at the first read.
TEST(HostFile, OpenFailsForWhatIsNoReadableFile)
{
    FixtureTempDir dir;
    fs::create_directories(fs::u8path(dir.file("folder")));
    EXPECT_EQ(plat_file_open(dir.file("missing.bin").c_str()), nullptr);
    EXPECT_EQ(plat_file_open(dir.file("folder").c_str()), nullptr);
    EXPECT_EQ(plat_file_open(""), nullptr);
    EXPECT_EQ(plat_file_open(nullptr), nullptr);

    /* the reason stays in errno for the caller's message */
    struct Case {
        std::string path;
        int reason;
    } cases[] = {
        {dir.file("missing.bin"), ENOENT},
        {dir.file("folder"), EISDIR},
        {"bad\xff.bin", EINVAL},
    };
    for (const Case &c : cases) {
        // Cleared first, so that the value compared below can't be left over from the case before.
        errno = 0;
        EXPECT_EQ(plat_file_open(c.path.c_str()), nullptr) << c.path;
        // Malformed path text gives EINVAL and not ENOENT, which lets a message tell an impossible
        // name from a file that is not there.
        EXPECT_EQ(errno, c.reason) << c.path;
    }
}

// A write either replaces the whole target or leaves it as it was. The entry counts show that
// neither outcome leaves a second file in the folder.
TEST(HostFile, WriteReplacesTheTargetAndLeavesNothingBehind)
{
    FixtureTempDir dir;
    std::string path = dir.file("options.ini");
    ASSERT_TRUE(plat_write_file(path.c_str(), "first version\n", 14));
    // Far longer than the 14 bytes it replaces, so leftovers of the old contents or a cut-off
    // write would show in the comparison.
    std::vector<uint8_t> second = random_bytes(300000, 2);
    ASSERT_TRUE(plat_write_file(path.c_str(), second.data(), second.size()));
    EXPECT_EQ(fixture_read_file(path), second);
    EXPECT_EQ(entries_in(dir.path()), 1); /* no temporary sibling left */

    // No data with length 0 is a valid request for an empty file; no data with a length of 5,
    // further down, is an error.
    ASSERT_TRUE(plat_write_file(path.c_str(), nullptr, 0));
    EXPECT_TRUE(fs::exists(fs::u8path(path)));
    EXPECT_EQ(fs::file_size(fs::u8path(path)), 0u);
    EXPECT_FALSE(plat_write_file(path.c_str(), nullptr, 5));

    /* failures leave no temporary file, keep what was there and leave
     * their reason in errno */
    EXPECT_FALSE(plat_write_file((dir.path() + "no/such/folder/x.ini").c_str(), "x", 1));
    EXPECT_EQ(errno, ENOENT);
    // Missing parent folders are not created on the way to the failure.
    EXPECT_FALSE(fs::exists(fs::u8path(dir.path() + "no")));
    fs::create_directories(fs::u8path(dir.file("taken")));
    // The folder gets a file in it, so the refused write is tried against a folder with contents.
    dir.write("taken/keep.txt", std::string("kept"));
    EXPECT_FALSE(plat_write_file(dir.file("taken").c_str(), "x", 1));
    EXPECT_EQ(errno, EISDIR);
    EXPECT_TRUE(fs::is_directory(fs::u8path(dir.file("taken"))));
    // The two entries are options.ini and the folder "taken"; the file inside that folder is not
    // counted.
    EXPECT_EQ(entries_in(dir.path()), 2);
    EXPECT_FALSE(plat_write_file(nullptr, "x", 1));
    EXPECT_EQ(errno, EINVAL);
}

// What counts is the identity of the file, not its path text and not its contents. A path that
// leads to no file is the same as nothing.
TEST(HostFile, SameFileWhateverThePath)
{
    FixtureTempDir dir;
    std::string one = dir.write("sub/one.iso", std::string("one"));
    std::string other = dir.write("sub/other.iso", std::string("one"));
    EXPECT_TRUE(plat_same_file(one.c_str(), one.c_str()));
    EXPECT_TRUE(plat_same_file(one.c_str(), (dir.path() + "sub/../sub/./one.iso").c_str()));
    EXPECT_FALSE(plat_same_file(one.c_str(), other.c_str())) << "equal bytes, another file";
    EXPECT_FALSE(plat_same_file(one.c_str(), dir.file("sub/missing.iso").c_str()));
    EXPECT_FALSE(plat_same_file(one.c_str(), nullptr));
#ifndef _WIN32
    std::string linked = dir.file("linked.iso");
    // A hard link is a second name for one file, so two different paths must compare as the same
    // here.
    ASSERT_EQ(link(one.c_str(), linked.c_str()), 0);
    EXPECT_TRUE(plat_same_file(one.c_str(), linked.c_str()));
#endif
}

TEST(HostFile, FullPathAgainstTheCurrentFolder)
{
    FixtureTempDir dir;
    // The current folder belongs to the whole process. It is saved here and put back in the last
    // line, since other tests of the run may use relative paths.
    fs::path before = fs::current_path();
    fs::current_path(fs::u8path(dir.file("here/")));
    const char *cases[] = {"song.mp3", "./x/../song.mp3", "a//b/./c.flac", "../up.wav", "a/b/../../c.ogg"};
    char out[1024];
    for (const char *c : cases) {
        EXPECT_TRUE(plat_full_path(c, out, sizeof out)) << c;
        // The expected path is worked out from the text alone: "./x/../song.mp3" gives the same as
        // "song.mp3", though no folder "x" was made here. "../up.wav" ends up one level above the
        // current folder.
        EXPECT_EQ(fs::u8path(out), (fs::current_path() / fs::u8path(c)).lexically_normal()) << c;
    }
    std::string absolute = dir.file("abs.ogg");
    EXPECT_TRUE(plat_full_path(absolute.c_str(), out, sizeof out));
    EXPECT_EQ(fs::u8path(out), fs::u8path(absolute).lexically_normal());
    EXPECT_FALSE(plat_full_path("song.mp3", out, 4)) << "does not fit";
    EXPECT_FALSE(plat_full_path("", out, sizeof out));
    // C0 80 is an overlong form of the zero byte; it has to be refused, not decoded into an end of
    // the string.
    EXPECT_FALSE(plat_full_path("bad\xC0\x80.mp3", out, sizeof out));
    fs::current_path(before);
}

// Part of the temporary names: the test needs it to build the very names that a write in this
// process would pick.
static unsigned long own_process_id()
{
#ifdef _WIN32
    return (unsigned long)GetCurrentProcessId();
#else
    return (unsigned long)getpid();
#endif
}

/* Writes that died leave temporary siblings; where process ids come again
 * (a container's process namespace, Windows) they would take every name
 * the next write tries. They go, and nothing else of the folder does. */
TEST(HostFile, WritesRemoveStaleTemporarySiblingsAndNothingElse)
{
    FixtureTempDir dir;
    std::string path = dir.write("options.ini", std::string("old"));
    // Temporary siblings are named after the target, then ".tmp-", the process id, "-" and a
    // number. With this process's own id in the name, asking whether that process still runs can't
    // tell that the file is stale.
    std::string own = "options.ini.tmp-" + std::to_string(own_process_id()) + "-";
    std::vector<std::string> stale;
    for (int n = 0; n < 150; n++)
        stale.push_back(own + std::to_string(n));
    stale.push_back("options.ini.tmp-4000001-7"); /* no such process */
    for (const std::string &name : stale)
        dir.write(name, std::string(1000, 'x'));
    // Each name misses the pattern in one point: text after the number, an id that is no number,
    // an empty number or id, a third number, another target in front, or a number of eleven
    // digits, more than 32 bits hold.
    const char *const kept[] = {"options.ini.tmp-1-2.bak", "options.ini.tmp-x-1", "options.ini.tmp-12-",
                                "options.ini.tmp--1",      "options.ini.tmp-1-2-3", "other.ini.tmp-1-2",
                                "options.ini.bak.tmp-1-2", "xoptions.ini.tmp-1-2", "options.ini.tmp-1-99999999999"};
    for (const char *name : kept)
        dir.write(name, std::string("not ours"));
    // The name fits the pattern, but it is a folder, and only files may be cleared away.
    fs::create_directories(fs::u8path(dir.file("options.ini.tmp-3-3")));
    /* a write in progress keeps its file */
    std::string running = dir.write(own + "9999", std::string("being written"));
#ifdef _WIN32
    // Share mode 0 keeps others from opening or deleting the file while this handle is open, as
    // during a real write.
    HANDLE held = CreateFileW(fs::u8path(running).wstring().c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
#else
    int held = open(running.c_str(), O_RDWR);
    ASSERT_GE(held, 0);
    // The lock marks the file as being written. It belongs to this one open of the file, so a
    // second open meets it even from the same process, which is what happens in the write below.
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    dir.write("outside.txt", std::string("outside"));
    // A symbolic link whose name fits the pattern. Neither the link nor the file it points to may
    // be touched.
    ASSERT_EQ(symlink(dir.file("outside.txt").c_str(), dir.file("options.ini.tmp-4-4").c_str()), 0);
#endif

    // This one write has to do both: replace the target and clear the folder of stale siblings.
    ASSERT_TRUE(plat_write_file(path.c_str(), "new", 3));
    EXPECT_EQ(fixture_read_file(path), (std::vector<uint8_t>{'n', 'e', 'w'}));
    for (const std::string &name : stale)
        EXPECT_FALSE(fs::exists(fs::u8path(dir.file(name)))) << name;
    for (const char *name : kept)
        EXPECT_EQ(fixture_read_file(dir.file(name)), (std::vector<uint8_t>{'n', 'o', 't', ' ', 'o', 'u', 'r', 's'}))
            << name;
    EXPECT_TRUE(fs::is_directory(fs::u8path(dir.file("options.ini.tmp-3-3"))));
    EXPECT_TRUE(fs::exists(fs::u8path(running)));
#ifdef _WIN32
    CloseHandle(held);
#else
    // Closing the descriptor also releases the lock, so from here on the file counts as abandoned.
    close(held);
    EXPECT_TRUE(fs::is_symlink(fs::u8path(dir.file("options.ini.tmp-4-4"))));
    // Seven bytes is the length of "outside": the file behind the link was neither emptied nor
    // overwritten.
    EXPECT_EQ(fixture_read_file(dir.file("outside.txt")).size(), 7u);
#endif
    /* once its writer is gone, the next write takes it too */
    ASSERT_TRUE(plat_write_file(path.c_str(), "newer", 5));
    EXPECT_FALSE(fs::exists(fs::u8path(running)));
}

// Copying replaces an existing target, and a failed copy leaves no new file. Removing works on
// files alone and reports a file that is already gone as a failure.
TEST(HostFile, RemoveAndCopy)
{
    FixtureTempDir dir;
    /* more than one copy block, not a multiple of it */
    std::vector<uint8_t> bytes = random_bytes(200001, 3);
    std::string source = dir.write("source.bin", bytes);
    std::string target = dir.file("target.bin");
    dir.write("target.bin", std::string("old, longer than nothing"));
    ASSERT_TRUE(plat_copy_file(source.c_str(), target.c_str()));
    EXPECT_EQ(fixture_read_file(target), bytes);
    std::string empty = dir.write("empty.bin", std::vector<uint8_t>());
    ASSERT_TRUE(plat_copy_file(empty.c_str(), dir.file("empty-copy.bin").c_str()));
    EXPECT_EQ(fs::file_size(fs::u8path(dir.file("empty-copy.bin"))), 0u);

    EXPECT_FALSE(plat_copy_file(dir.file("missing.bin").c_str(), dir.file("never.bin").c_str()));
    // The missing source has to be noticed before the target is created, or an empty file would be
    // left under the new name.
    EXPECT_FALSE(fs::exists(fs::u8path(dir.file("never.bin"))));
    EXPECT_FALSE(plat_copy_file(source.c_str(), (dir.path() + "no/folder/copy.bin").c_str()));
    EXPECT_FALSE(plat_copy_file(nullptr, target.c_str()));
    EXPECT_FALSE(plat_copy_file(source.c_str(), nullptr));

    EXPECT_TRUE(plat_remove_file(target.c_str()));
    EXPECT_FALSE(fs::exists(fs::u8path(target)));
    EXPECT_FALSE(plat_remove_file(target.c_str()));
    fs::create_directories(fs::u8path(dir.file("folder")));
    // Even an empty folder is refused; plat_remove_folder is the call for those.
    EXPECT_FALSE(plat_remove_file(dir.file("folder").c_str()));
    EXPECT_TRUE(fs::is_directory(fs::u8path(dir.file("folder"))));
    EXPECT_FALSE(plat_remove_file(nullptr));
}

TEST(HostFile, FreeDiskSpace)
{
    FixtureTempDir dir;
    uint64_t bytes = 0;
    ASSERT_TRUE(plat_free_disk_space(dir.path().c_str(), &bytes));
    EXPECT_GT(bytes, 0u);
    // A folder that does not exist is a failure, even though the disk it would lie on has free
    // space to report.
    EXPECT_FALSE(plat_free_disk_space((dir.path() + "missing/").c_str(), &bytes));
    EXPECT_FALSE(plat_free_disk_space(nullptr, &bytes));
    EXPECT_FALSE(plat_free_disk_space(dir.path().c_str(), nullptr));
}

// Takes one name through write, list, open, copy and remove. The literal is broken before "c" and
// "d" because a hex escape runs on through any hex digits that follow: "\xaf" and "c" joined would
// be read as one escape.
TEST(HostFile, NamesOutsideAsciiWorkEverywhere)
{
    FixtureTempDir dir;
    /* two-, three- and four-byte sequences (the last a UTF-16 pair) */
    const std::string name = "\xc3\x9cn\xc3\xaf" "c\xc3\xb8" "d\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80.sav";
    std::string path = dir.file(name);
    ASSERT_TRUE(plat_write_file(path.c_str(), "career", 6));
    /* the file system holds the name as written, not some code-page guess */
    EXPECT_EQ(fixture_read_file(dir.path() + name), std::vector<uint8_t>({'c', 'a', 'r', 'e', 'e', 'r'}));
    // The folder is listed with the standard library as well, so that the check does not rest on
    // the functions under test.
    bool found = false;
    for (const auto &entry : fs::directory_iterator(fs::u8path(dir.path())))
        found = found || entry.path().filename().u8string() == std::u8string(name.begin(), name.end());
    EXPECT_TRUE(found);

    HostFile *file = plat_file_open(path.c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(plat_file_size(file), 6u);
    plat_file_close(file);
    std::string copy = dir.file("\xe6\x97\xa5 copy.sav");
    EXPECT_TRUE(plat_copy_file(path.c_str(), copy.c_str()));
    FileListEntry entries[4];
    ASSERT_EQ(plat_list_files(dir.path().c_str(), ".sav", entries, 4), 2);
    // The copy is expected first although its name starts with byte E6 and the other with C3: the
    // list is not in ascending byte order.
    EXPECT_EQ(std::string(entries[0].name), "\xe6\x97\xa5 copy.sav");
    EXPECT_EQ(std::string(entries[1].name), name);
    EXPECT_TRUE(plat_remove_file(path.c_str()));
    EXPECT_TRUE(plat_remove_file(copy.c_str()));
    EXPECT_EQ(entries_in(dir.path()), 0);
}

// Runs each malformed text through the calls that take a path. Where a call takes two paths, the
// other one is valid, so the failure must come from the malformed one.
TEST(HostFile, MalformedUtf8PathsFailEverywhere)
{
    FixtureTempDir dir;
    std::string good = dir.write("good.png", std::string("not really a picture"));
    FileListEntry entries[4];
    uint64_t bytes;
    for (const char *bad : invalid_utf8) {
        std::string path = dir.path() + bad;
        std::string folder = path + "/";
        const char *p = path.c_str();
        EXPECT_EQ(plat_file_open(p), nullptr) << path;
        EXPECT_FALSE(plat_write_file(p, "x", 1)) << path;
        EXPECT_FALSE(plat_remove_file(p)) << path;
        EXPECT_FALSE(plat_copy_file(good.c_str(), p)) << path;
        EXPECT_FALSE(plat_copy_file(p, good.c_str())) << path;
        EXPECT_FALSE(plat_copy_folder(folder.c_str(), dir.path().c_str())) << path;
        EXPECT_FALSE(plat_copy_folder(dir.path().c_str(), folder.c_str())) << path;
        EXPECT_FALSE(plat_free_disk_space(folder.c_str(), &bytes)) << path;
        EXPECT_EQ(plat_list_files(folder.c_str(), "", entries, 4), 0) << path;
        EXPECT_EQ(plat_load_png(p, nullptr, nullptr), nullptr) << path;
    }
    // Many POSIX file systems would accept these bytes as a name, so a write that got through
    // would show here as a second entry.
    EXPECT_EQ(entries_in(dir.path()), 1);
}

#ifndef _WIN32
TEST(HostFile, PosixNamesThatAreNotUtf8AreRefusedAndNotListed)
{
    /* POSIX file systems take any bytes; the program's paths are UTF-8, so
     * such a file is neither opened nor listed. */
    FixtureTempDir dir;
    std::string raw = dir.path() + "\xff\xfe-photo.png";
    // Made with the system call itself, since plat_write_file refuses such a name.
    int fd = ::open(raw.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "x", 1), 1);
    ::close(fd);
    dir.write("fine.png", std::string("x"));
    EXPECT_EQ(plat_file_open(raw.c_str()), nullptr);
    FileListEntry entries[4];
    // The badly named file also ends in ".png", so its name alone is what keeps it out of the
    // count.
    ASSERT_EQ(plat_list_files(dir.path().c_str(), ".png", entries, 4), 1);
    EXPECT_STREQ(entries[0].name, "fine.png");
    ::unlink(raw.c_str());
}
#endif

// The moved file takes the place of an existing target and brings its own write time along; the
// move must not stamp it with the present.
TEST(HostFile, RenameReplacesTheTargetAndKeepsTheWriteTime)
{
    FixtureTempDir dir;
    std::string source = dir.write("new.bin", std::string("new contents"));
    std::string target = dir.write("save.bin", std::string("old"));
    // Two days back, so that a time set by the move itself could not be mistaken for the kept one.
    fs::last_write_time(fs::u8path(source), fs::file_time_type::clock::now() - std::chrono::hours(48));
    ASSERT_TRUE(plat_rename_file(source.c_str(), target.c_str()));
    EXPECT_FALSE(fs::exists(fs::u8path(source)));
    std::vector<uint8_t> bytes = fixture_read_file(target);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new contents");

    HostFile *file = plat_file_open(target.c_str());
    ASSERT_NE(file, nullptr);
    int64_t now = int64_t(std::time(nullptr));
    // The five seconds allow for the time between the two clock readings and for file systems with
    // coarse time stamps.
    EXPECT_NEAR(double(plat_file_time(file)), double(now - 48 * 3600), 5.0);
    plat_file_close(file);
    EXPECT_EQ(plat_file_time(nullptr), 0);

    EXPECT_FALSE(plat_rename_file(source.c_str(), target.c_str())); /* nothing left to move */
    EXPECT_FALSE(plat_rename_file(target.c_str(), (dir.path() + "no/folder/x.bin").c_str()));
    EXPECT_TRUE(fs::exists(fs::u8path(target)));
    EXPECT_FALSE(plat_rename_file(nullptr, target.c_str()));
}

// EEXIST is kept for a taken name. Other failures have to leave a different errno, so that a
// caller knows when trying another name can help.
TEST(HostFile, AMoveWithoutReplacingKeepsATakenName)
{
    FixtureTempDir dir;
    std::string source = dir.write("new.bin", std::string("new contents"));
    std::string taken = dir.write("taken.bin", std::string("old"));
    errno = 0;
    EXPECT_FALSE(plat_rename_file_noreplace(source.c_str(), taken.c_str()));
    EXPECT_EQ(errno, EEXIST);
    std::vector<uint8_t> old = fixture_read_file(taken);
    EXPECT_EQ(std::string(old.begin(), old.end()), "old") << "the taken file is left as it was";
    // After a refusal both files are still there; the source must not be lost.
    EXPECT_TRUE(fs::exists(fs::u8path(source)));

    std::string free_name = dir.file("free.bin");
    ASSERT_TRUE(plat_rename_file_noreplace(source.c_str(), free_name.c_str()));
    EXPECT_FALSE(fs::exists(fs::u8path(source)));
    std::vector<uint8_t> moved = fixture_read_file(free_name);
    EXPECT_EQ(std::string(moved.begin(), moved.end()), "new contents");

    // Cleared again, as the EEXIST from the first move could otherwise still be standing here.
    errno = 0;
    EXPECT_FALSE(plat_rename_file_noreplace(source.c_str(), dir.file("other.bin").c_str())); /* nothing left */
    EXPECT_NE(errno, EEXIST);
    errno = 0;
    EXPECT_FALSE(plat_rename_file_noreplace(free_name.c_str(), (dir.path() + "no/folder/x.bin").c_str()));
    EXPECT_NE(errno, EEXIST);
    EXPECT_TRUE(fs::exists(fs::u8path(free_name)));
    EXPECT_FALSE(plat_rename_file_noreplace(nullptr, free_name.c_str()));
    EXPECT_FALSE(plat_rename_file_noreplace(free_name.c_str(), "bad\xff"));
}

// The result is 1 for something found, 0 for nothing there and -1 for a path that can't be asked
// about. The second argument says whether a symbolic link is followed (1) or reported itself (0).
TEST(HostFile, PathInfoTellsFilesFoldersAndNothing)
{
    FixtureTempDir dir;
    std::string file = dir.write("a.bin", std::vector<uint8_t>(1234, 7));
    fs::create_directories(fs::u8path(dir.file("folder")));
    HostDirInfo info{};
    ASSERT_EQ(plat_path_info(file.c_str(), 0, &info), 1);
    EXPECT_EQ(info.kind, PLAT_ENTRY_FILE);
    EXPECT_EQ(info.size, 1234u);
    ASSERT_EQ(plat_path_info(dir.file("folder").c_str(), 1, &info), 1);
    EXPECT_EQ(info.kind, PLAT_ENTRY_FOLDER);
    EXPECT_EQ(plat_path_info(dir.file("missing").c_str(), 0, &info), 0);
    // POSIX reports a file in a folder's place with another error than a missing name, yet both
    // must come out as 0.
    EXPECT_EQ(plat_path_info((file + "/below").c_str(), 0, &info), 0); /* a file on the way */
    EXPECT_EQ(plat_path_info("bad\xff", 0, &info), -1);

    EXPECT_FALSE(plat_remove_folder(file.c_str()));
    dir.write("full/x.txt", std::string("x"));
    // A folder with contents stays; nothing is removed recursively.
    EXPECT_FALSE(plat_remove_folder(dir.file("full").c_str()));
    EXPECT_TRUE(plat_remove_folder(dir.file("folder").c_str()));
    EXPECT_FALSE(fs::exists(fs::u8path(dir.file("folder"))));
}

#ifndef _WIN32
TEST(HostFile, PosixPipesAndLinksInAFilesPlace)
{
    FixtureTempDir dir;
    std::string target = dir.write("real.bin", std::string("real"));
    ASSERT_EQ(symlink(target.c_str(), dir.file("link.bin").c_str()), 0);
    // A named pipe can be found by path like a file but has no size or offsets to read at, so it
    // is reported as neither file nor folder.
    ASSERT_EQ(mkfifo(dir.file("pipe.bin").c_str(), 0600), 0);
    HostDirInfo info{};
    ASSERT_EQ(plat_path_info(dir.file("link.bin").c_str(), 0, &info), 1);
    // Not followed, the link is neither file nor folder; followed, it takes the kind of its
    // target.
    EXPECT_EQ(info.kind, PLAT_ENTRY_OTHER);
    ASSERT_EQ(plat_path_info(dir.file("link.bin").c_str(), 1, &info), 1);
    EXPECT_EQ(info.kind, PLAT_ENTRY_FILE);
    ASSERT_EQ(plat_path_info(dir.file("pipe.bin").c_str(), 1, &info), 1);
    EXPECT_EQ(info.kind, PLAT_ENTRY_OTHER);
    /* a pipe with no writer would block an ordinary open for ever */
    EXPECT_EQ(plat_file_open(dir.file("pipe.bin").c_str()), nullptr);
}
#endif

#ifdef _WIN32
/* Another program reading the target (no sharing) for a moment: the move
 * over it is retried until the file is free again. */
TEST(HostFile, WindowsWritesWaitForAFileHeldOpenForAMoment)
{
    FixtureTempDir dir;
    std::string path = dir.write("held.ovx8", std::string("old"));
    std::wstring wide = fs::u8path(path).wstring();
    HANDLE held = CreateFileW(wide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // The handle closes about 60 ms after the thread starts, so the write has to keep trying at
    // least that long to succeed.
    std::thread release([held] {
        Sleep(60);
        CloseHandle(held);
    });
    int ok = plat_write_file(path.c_str(), "new", 3);
    // Joined before any check: the handle must be closed before the file is read back, and a
    // thread that is destroyed unjoined ends the program.
    release.join();
    EXPECT_EQ(ok, 1);
    std::vector<uint8_t> bytes = fixture_read_file(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new");
    // The failed attempts to move must not leave their temporary file beside the target.
    EXPECT_EQ(entries_in(dir.path()), 1);
}
#endif
