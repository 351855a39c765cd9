/* Folder listing with its filter, order and limits, and the folder copy:
 * whole trees, links never followed, paths that do not fit, folders that
 * cannot be read. */
#include "platform/host/host.h"
#include "platform/host/host_testing.h"
#include "tests/platform/host/host_support.h"
#include "tools/fixture/fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

// The array always has at least one element, so entries.data() is a real pointer even for a
// capacity of 0 or -1, and the capacity itself goes to plat_list_files unchanged. An empty result
// then comes from the capacity and not from a null array. The names keep the order in which the
// call filled the array, so comparing the vectors checks the order too.
static std::vector<std::string> listed(const std::string &folder, const char *suffix, int capacity = 64)
{
    std::vector<FileListEntry> entries(size_t(capacity > 0 ? capacity : 1));
    int n = plat_list_files(folder.c_str(), suffix, entries.data(), capacity);
    std::vector<std::string> names;
    for (int i = 0; i < n; i++)
        names.push_back(entries[size_t(i)].name);
    return names;
}

/* relative path -> contents ("/" at the end: a folder) of a whole tree */
static std::map<std::string, std::string> tree_of(const std::string &root)
{
    std::map<std::string, std::string> tree;
    fs::path base = fs::u8path(root);
    for (auto it = fs::recursive_directory_iterator(base); it != fs::recursive_directory_iterator(); ++it) {
        // Keys are UTF-8 with forward slashes on every platform, so one expected map serves them
        // all. The char8_t string does not convert to std::string, hence the bytewise copy after
        // it.
        std::u8string rel = fs::relative(it->path(), base).generic_u8string();
        std::string key(rel.begin(), rel.end());
        // The link test has to come first: is_directory() and is_regular_file() look through a
        // link at its target, so a link to a file would otherwise be recorded as a plain file with
        // that file's contents.
        if (it->is_symlink())
            tree[key] = "<link>";
        else if (it->is_directory())
            tree[key + "/"] = "";
        else if (it->is_regular_file()) {
            std::vector<uint8_t> bytes = fixture_read_file(it->path().generic_string());
            tree[key] = std::string(bytes.begin(), bytes.end());
        } else
            tree[key] = "<special>";
    }
    return tree;
}

TEST(HostListFiles, KeepsFilesEndingInTheSuffixHighestNameFirst)
{
    FixtureTempDir dir;
    dir.write("a.png", std::string("aa"));
    dir.write(".png", std::string("x"));       /* not longer than the suffix */
    dir.write("b.PNG", std::string("x"));      /* case-sensitive */
    dir.write("c.png.txt", std::string("x"));
    dir.write("d.png", std::string("ddddd"));
    fs::create_directories(fs::u8path(dir.file("folder.png")));
    // folder.png ends in the suffix too, but only files are listed.
    EXPECT_EQ(listed(dir.path(), ".png"), std::vector<std::string>({"d.png", "a.png"}));
    // With an empty suffix every file qualifies, ".png" included, since its four bytes are now
    // longer than the suffix. The order is by byte value, highest first, which puts the dot (0x2E)
    // below the letters.
    EXPECT_EQ(listed(dir.path(), ""), std::vector<std::string>({"d.png", "c.png.txt", "b.PNG", "a.png", ".png"}));

    FileListEntry entries[4];
    ASSERT_EQ(plat_list_files(dir.path().c_str(), ".png", entries, 4), 2);
    // The two files have different lengths, so a size that stayed behind when the entries were put
    // in order would show up here.
    EXPECT_EQ(entries[0].size, 5u);
    EXPECT_EQ(entries[1].size, 2u);
    /* with or without the trailing separator */
    std::string bare = dir.path().substr(0, dir.path().size() - 1);
    EXPECT_EQ(listed(bare, ".png"), std::vector<std::string>({"d.png", "a.png"}));
}

TEST(HostListFiles, DatedNamesComeNewestFirst)
{
    FixtureTempDir dir;
    for (const char *name : {"photo_2024-01-02.png", "photo_2023-12-31.png", "photo_2024-01-10.png",
                             "photo_2024-11-01.png"})
        dir.write(name, std::string("x"));
    // Zero-padded dates sort as text just as they do in time: 01-10 comes before 01-02 in the list
    // because '1' is greater than '0' at the first differing character. The files are written in
    // another order, so the result cannot simply echo their creation.
    EXPECT_EQ(listed(dir.path(), ".png"),
              std::vector<std::string>({"photo_2024-11-01.png", "photo_2024-01-10.png", "photo_2024-01-02.png",
                                        "photo_2023-12-31.png"}));
}

TEST(HostListFiles, NameLengthAndCapacityLimits)
{
    FixtureTempDir dir;
    // 123 + 4 = 127 bytes is the longest name that is listed. The one of 124 + 4 = 128 bytes is
    // left out whole, not cut to fit.
    std::string name127 = std::string(123, 'a') + ".sav", name128 = std::string(124, 'b') + ".sav";
    dir.write(name127, std::string("x"));
    dir.write(name128, std::string("x"));
    EXPECT_EQ(listed(dir.path(), ".sav"), std::vector<std::string>({name127}));

    FixtureTempDir five;
    std::vector<std::string> all;
    for (int i = 0; i < 5; i++) {
        all.push_back("slot" + std::to_string(i) + ".sav");
        five.write(all.back(), std::string("x"));
    }
    /* a full array takes no more entries, whichever the walk met first */
    std::vector<std::string> two = listed(five.path(), ".sav", 2);
    ASSERT_EQ(two.size(), 2u);
    // Which two of the five names arrive depends on the file system, so only their descending
    // order and their membership in the set are checked; slot3 with slot1 would pass as well as
    // slot4 with slot3.
    EXPECT_GT(two[0], two[1]);
    for (const std::string &n : two)
        EXPECT_NE(std::find(all.begin(), all.end(), n), all.end());
    EXPECT_EQ(listed(five.path(), ".sav", 5).size(), 5u);
    EXPECT_TRUE(listed(five.path(), ".sav", 0).empty());
    EXPECT_TRUE(listed(five.path(), ".sav", -1).empty());

    FileListEntry entries[2];
    // Null arguments, a missing folder and a path that names a file all give 0, the same as an
    // empty folder, so a caller cannot tell these cases apart by the count.
    EXPECT_EQ(plat_list_files(nullptr, ".sav", entries, 2), 0);
    EXPECT_EQ(plat_list_files(five.path().c_str(), nullptr, entries, 2), 0);
    EXPECT_EQ(plat_list_files(five.path().c_str(), ".sav", nullptr, 2), 0);
    EXPECT_EQ(plat_list_files((five.path() + "missing").c_str(), ".sav", entries, 2), 0);
    EXPECT_EQ(plat_list_files(five.file("slot0.sav").c_str(), "", entries, 2), 0);
    /* a folder name longer than 1,023 bytes is not searched */
    EXPECT_EQ(plat_list_files((five.path() + std::string(1100, 'f')).c_str(), "", entries, 2), 0);
}

TEST(HostListFiles, ReportsTheLastWriteTimeInUnixSeconds)
{
    FixtureTempDir dir;
    std::string path = dir.write("replay.vx8r", std::string("x"));
    const int64_t when = 1622505600; /* 2021-06-01 00:00:00 UTC */
    auto sys = std::chrono::sys_seconds(std::chrono::seconds(when));
    // The file clock may count from another epoch than Unix time, so the value is converted before
    // it is set. Equality at the end then shows that the listing converts back to the Unix epoch.
    fs::last_write_time(fs::u8path(path), std::chrono::file_clock::from_sys(sys));
    FileListEntry entry;
    ASSERT_EQ(plat_list_files(dir.path().c_str(), ".vx8r", &entry, 1), 1);
    EXPECT_EQ(entry.modified, when);
}

TEST(HostCopyFolder, CopiesTheWholeTreeIntoAnExistingTarget)
{
    FixtureTempDir dir;
    dir.write("source/options.ini", std::string("a=1\n"));
    dir.write("source/saves/slot1.sav", std::string("career one"));
    dir.write("source/saves/deep/er/thumb.png", std::string("picture"));
    dir.write("source/\xe6\x97\xa5\xe6\x9c\xac/\xf0\x9f\x98\x80.txt", std::string("emoji"));
    // An empty folder has no file to bring it along, so it reaches the target only if the copy
    // creates folders for their own sake. tree_of records it as "empty/".
    fs::create_directories(fs::u8path(dir.file("source/empty")));
    // This makes both the target and a saves folder that the source also has, so the copy must
    // merge into an existing folder and leave the foreign file in it alone.
    dir.write("target/saves/existing.txt", std::string("stays"));

    ASSERT_TRUE(plat_copy_folder(dir.file("source/").c_str(), dir.file("target/").c_str()));
    std::map<std::string, std::string> expected = tree_of(dir.file("source/"));
    expected["saves/existing.txt"] = "stays";
    EXPECT_EQ(tree_of(dir.file("target/")), expected);
    /* again over itself: existing folders are fine */
    EXPECT_TRUE(plat_copy_folder(dir.file("source/").c_str(), dir.file("target/").c_str()));

    /* no source folder: nothing to copy */
    EXPECT_TRUE(plat_copy_folder((dir.path() + "none/").c_str(), dir.file("target/").c_str()));
    EXPECT_EQ(tree_of(dir.file("target/")), expected);
    // A null path is a failure, unlike the missing source folder above, which counts as success
    // and leaves the target as it was.
    EXPECT_FALSE(plat_copy_folder(nullptr, dir.file("target/").c_str()));
    EXPECT_FALSE(plat_copy_folder(dir.file("source/").c_str(), nullptr));
    /* a target that cannot be created fails */
    dir.write("blocked", std::string("a file where the folder would go"));
    EXPECT_FALSE(plat_copy_folder(dir.file("source/").c_str(), (dir.file("blocked") + "/").c_str()));
}

TEST(HostCopyFolder, FailsAnEntryWhosePathDoesNotFitInsteadOfCutting)
{
    FixtureTempDir dir;
    /* the target is long enough that one name no longer fits */
    std::string target = dir.path() + "t/";
    // The length is built from nested folders of 200 characters because file systems commonly
    // limit a single name to 255 bytes. Each round adds 201 bytes, and the loop stops at 1,000 or
    // more.
    while (target.size() < 1000)
        target += std::string(200, 'x') + "/";
    fs::create_directories(fs::u8path(target));
    // One byte of the buffer is kept for the terminating null. With a target of 1,035 bytes, room
    // is 1,199 - 1,035 = 164: the first name has 160 + 4 bytes and just fits, the second has 161 +
    // 4 and is one too long.
    size_t room = PLAT_COPY_PATH_BYTES - 1 - target.size();
    std::string fits = std::string(room - 4, 'f') + ".bin";     /* exactly 1,199 bytes */
    std::string too_long = std::string(room - 3, 'g') + ".bin"; /* 1,200 */
    dir.write("source/" + fits, std::string("fits"));
    dir.write("source/" + too_long, std::string("does not"));
    dir.write("source/short.bin", std::string("short"));

    // One entry that does not fit makes the whole call return false, yet its neighbours are still
    // copied, as the list of names below confirms.
    EXPECT_FALSE(plat_copy_folder(dir.file("source/").c_str(), target.c_str()));
    /* Read back through the host layer: the C++ library of the Windows
     * build cannot walk paths this long. */
    std::vector<std::string> names;
    HostDir *walk = plat_dir_open(target.c_str(), nullptr);
    ASSERT_NE(walk, nullptr);
    const char *name;
    while (plat_dir_next(walk, &name) == 1)
        names.push_back(name);
    plat_dir_close(walk);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, std::vector<std::string>({fits, "short.bin"}));
    HostFile *file = plat_file_open((target + fits).c_str());
    ASSERT_NE(file, nullptr);
    char text[8] = {};
    // Eight bytes are asked for and four exist, so the count is the short read. The zeroed array
    // supplies the terminator that the string comparison needs.
    EXPECT_EQ(plat_file_read_at(file, 0, text, 8), 4u);
    EXPECT_STREQ(text, "fits");
    plat_file_close(file);
#ifdef _WIN32
    host_test_remove_tree(fs::u8path(dir.path() + "t").make_preferred().wstring());
#endif
}

#ifndef _WIN32
TEST(HostCopyFolder, PosixNeverFollowsLinksOrOpensPipes)
{
    FixtureTempDir dir;
    dir.write("outside/secret.txt", std::string("not the user's save"));
    dir.write("source/save.sav", std::string("save"));
    dir.write("source/sub/inner.txt", std::string("inner"));
    // This link leads back to source/ from inside it, so a copy that followed it would descend
    // through sub/up/sub/up without end.
    ASSERT_EQ(symlink("..", dir.file("source/sub/up").c_str()), 0);
    ASSERT_EQ(symlink(dir.file("outside").c_str(), dir.file("source/outside").c_str()), 0);
    ASSERT_EQ(symlink(dir.file("outside/secret.txt").c_str(), dir.file("source/secret.txt").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", dir.file("source/dangling").c_str()), 0);
    // Opening a pipe for reading normally blocks until a writer appears, so a copy that tried to
    // open it would hang the test.
    ASSERT_EQ(mkfifo(dir.file("source/pipe").c_str(), 0600), 0);
    fs::create_directories(fs::u8path(dir.file("target")));

    // Skipped links and pipes do not count as failures: the result is still true.
    EXPECT_TRUE(plat_copy_folder(dir.file("source/").c_str(), dir.file("target/").c_str()));
    EXPECT_EQ(tree_of(dir.file("target/")),
              (std::map<std::string, std::string>{{"save.sav", "save"}, {"sub/", ""}, {"sub/inner.txt", "inner"}}));
    /* the listing follows links to files, and skips pipes and dangling links */
    EXPECT_EQ(listed(dir.file("source/"), ""), std::vector<std::string>({"secret.txt", "save.sav"}));
}

TEST(HostCopyFolder, PosixUnreadableFoldersAreFailuresNotEmptyFolders)
{
    FixtureTempDir dir;
    dir.write("locked/photo.png", std::string("x"));
    dir.write("mixed/readable.txt", std::string("readable"));
    dir.write("mixed/locked/inner.txt", std::string("x"));
    dir.write("unreadable.png", std::string("x"));
    fs::create_directories(fs::u8path(dir.file("target")));
    // The unprivileged user must be able to pass through the temporary folder and to write into
    // the target; otherwise the calls below would fail for the wrong reason.
    chmod(dir.path().c_str(), 0755);
    chmod(dir.file("target").c_str(), 0777);
    chmod(dir.file("locked").c_str(), 0);
    chmod(dir.file("mixed/locked").c_str(), 0);
    chmod(dir.file("unreadable.png").c_str(), 0);

    // Permission bits do not stop root, so the checks run without privileges. They report through
    // the return value, where 1 to 4 tells which check failed and 0 means that all passed.
    int rc = host_test_run_unprivileged(dir.path(), [&]() {
        FileListEntry entries[4];
        if (plat_list_files(dir.file("locked").c_str(), "", entries, 4) != 0)
            return 1;
        if (plat_copy_folder(dir.file("locked/").c_str(), dir.file("target/").c_str()))
            return 2; /* an existing folder that cannot be listed is no success */
        if (plat_copy_folder(dir.file("mixed/").c_str(), dir.file("target/").c_str()))
            return 3;
        if (plat_file_open(dir.file("unreadable.png").c_str()) || plat_load_png(dir.file("unreadable.png").c_str(), nullptr, nullptr))
            return 4;
        return 0;
    });
    // The modes are put back before the skip below, which leaves the test at once, so that the
    // folders can be entered and removed again on every way out.
    chmod(dir.file("locked").c_str(), 0755);
    chmod(dir.file("mixed/locked").c_str(), 0755);
    if (rc == HOST_TEST_UNREACHABLE)
        GTEST_SKIP() << "the temporary folder is closed to an unprivileged user";
    EXPECT_EQ(rc, 0);
    /* what could be read was still copied */
    std::map<std::string, std::string> copied = tree_of(dir.file("target/"));
    EXPECT_EQ(copied["readable.txt"], "readable");
}
#endif
