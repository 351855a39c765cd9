/* The mod archive extractor on hostile archives from the fixture's zip
 * writer: names that leave the mod's folder, links in the archive and in
 * the folder, lying sizes, too many entries and a cut directory. Nothing
 * may be written outside the mod's folder. */
#include "frontend/launcher/launcher.h"

#include "tests/frontend/launcher/launcher_test_support.h"
#include "tools/fixture/fixture_zip.h"

#include <filesystem>

namespace {

// Builds zip archives entry by entry, unpacks them with launcher_extract_zip and checks both the
// counters it reports and what is really on disk. extract() writes the archive and hands it to
// extract_file(), which resets the counters, runs the extractor and remembers the target in
// folder; written() then lists what appeared. Most cases run in both modes: a lenient run skips a
// bad entry and goes on, a strict run fails on it.
std::vector<uint8_t> bytes(const std::string &text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

class Extract : public LauncherRoot {
  protected:
    int extract(const std::vector<FixtureZipEntry> &entries, bool strict, LauncherExtract *e, std::string *why,
                const std::string &target = "")
    {
        std::string zip = dir.write("in/pack.zip", fixture_zip(entries));
        return extract_file(zip, strict, e, why, target);
    }
    int extract_file(const std::string &zip, bool strict, LauncherExtract *e, std::string *why,
                     const std::string &target = "")
    {
        *e = LauncherExtract{};
        // Set after the reset above, which would clear it. Because of that reset, the counters
        // describe one run and do not add up over several.
        e->strict = strict;
        char message[256];
        // Kept in the fixture so that a test can read the results, or plant links, in the folder
        // of the latest run.
        folder = target.empty() ? dir.file("out/pack") : target;
        int ok = launcher_extract_zip(zip.c_str(), folder.c_str(), e, message, sizeof message);
        *why = message;
        return ok;
    }
    /* Every file now below the test folder but the inputs. */
    std::vector<std::string> written()
    {
        std::vector<std::string> found;
        for (auto &p : std::filesystem::recursive_directory_iterator(std::filesystem::u8path(dir.path())))
            if (!p.is_directory()) {
                std::filesystem::path base = std::filesystem::u8path(dir.path());
                std::string rel = std::filesystem::relative(p.path(), base).generic_string();
                // rfind with position 0 matches only at the start, so this is a prefix test. in/
                // holds the archives and data/ the user root that LauncherRoot creates.
                if (rel.rfind("in/", 0) != 0 && rel.rfind("data/", 0) != 0)
                    found.push_back(rel);
            }
        // Directory iteration has no fixed order; sorting makes the list comparable.
        std::sort(found.begin(), found.end());
        return found;
    }
    std::string folder;
};

} // namespace

// Of the ten entries only ok/a is acceptable, hence one file and nine skipped. The device name
// nul.txt and the backslash path are refused on every platform, not just on Windows.
TEST_F(Extract, NamesOutsideTheFolderAreSkippedOrFailTheStrictRun)
{
    std::vector<FixtureZipEntry> entries = {
        {"../x", bytes("escape")},     {"/y", bytes("root")},        {"C:z", bytes("drive")},
        {"ok/a", bytes("kept"), true}, {"ok/../../w", bytes("up")},  {"ok\\..\\..\\v", bytes("back")},
        {"", bytes("empty")},          {std::string(4000, 'n'), bytes("long")},
        {"nul.txt", bytes("device")},  {"ok//b", bytes("hollow")},
    };
    LauncherExtract e;
    std::string why;
    ASSERT_TRUE(extract(entries, false, &e, &why)) << why;
    EXPECT_EQ(e.files, 1);
    EXPECT_EQ(e.skipped, 9);
    EXPECT_EQ(written(), std::vector<std::string>{"out/pack/ok/a"});
    EXPECT_EQ(text(folder + "/ok/a"), "kept");

    // Clears ok/a from the lenient run, so that the empty list below speaks for the strict run
    // alone. That run stops at its first entry, ../x.
    std::filesystem::remove_all(std::filesystem::u8path(dir.file("out")));
    EXPECT_FALSE(extract(entries, true, &e, &why));
    EXPECT_EQ(why, "refused entry \"../x\"");
    EXPECT_TRUE(written().empty());
}

// The folder entry cars/ is not counted as a file. The second run replaces one.bin and its byte
// count starts afresh: 3 for "two" plus 10 for mod.txt, without the 11 of the first run.
TEST_F(Extract, FoldersAndAgainOverTheSameFiles)
{
    std::vector<FixtureZipEntry> entries = {{"cars/", {}, false, 040755}, {"cars/one.bin", bytes("1")},
                                            {"mod.txt", bytes("name Pack\n"), true}};
    LauncherExtract e;
    std::string why;
    ASSERT_TRUE(extract(entries, true, &e, &why)) << why;
    EXPECT_EQ(e.files, 2);
    entries[1].data = bytes("two");
    ASSERT_TRUE(extract(entries, true, &e, &why)) << why;
    EXPECT_EQ(text(folder + "/cars/one.bin"), "two");
    EXPECT_EQ(e.bytes, 3u + 10u);
}

TEST_F(Extract, LinksAreNeverMadeNorWrittenThrough)
{
    LauncherExtract e;
    std::string why;
    // Mode 0120777 marks the entry as a symbolic link whose data is the link's target.
    std::vector<FixtureZipEntry> link = {{"evil", bytes("/etc/passwd"), false, 0120777}, {"fine", bytes("f")}};
    ASSERT_TRUE(extract(link, false, &e, &why)) << why;
    EXPECT_EQ(e.skipped, 1);
    EXPECT_EQ(written(), std::vector<std::string>{"out/pack/fine"});
    EXPECT_FALSE(extract(link, true, &e, &why));
#ifndef _WIN32
    /* a link already in the folder, to a file and to a folder outside */
    std::string outside = dir.write("outside/target.txt", std::string("untouched"));
    // The lenient run left a real file here, and create_symlink fails on a name that exists.
    std::filesystem::remove(std::filesystem::u8path(folder + "/fine"));
    std::filesystem::create_symlink(outside, std::filesystem::u8path(folder + "/fine"));
    std::filesystem::create_directory_symlink(dir.file("outside"), std::filesystem::u8path(folder + "/sub"));
    // Written through the links, both of the first two entries would land in outside/target.txt;
    // only "other" has a plain path.
    std::vector<FixtureZipEntry> through = {{"fine", bytes("over")}, {"sub/target.txt", bytes("over")},
                                            {"other", bytes("o")}};
    ASSERT_TRUE(extract(through, false, &e, &why)) << why;
    EXPECT_EQ(e.files, 1);
    EXPECT_EQ(e.skipped, 2);
    EXPECT_EQ(text(outside), "untouched");
    EXPECT_FALSE(extract(through, true, &e, &why));
    /* a second name of a file outside keeps that file's bytes */
    std::string hard = dir.write("outside/hard.txt", std::string("untouched"));
    // Both names share one file, so writing in place would change the outside one too. The test
    // holds only if the extractor puts a new file under the name.
    std::filesystem::create_hard_link(std::filesystem::u8path(hard), std::filesystem::u8path(folder + "/hard"));
    ASSERT_TRUE(extract({{"hard", bytes("replaced")}}, true, &e, &why)) << why;
    EXPECT_EQ(text(folder + "/hard"), "replaced");
    EXPECT_EQ(text(hard), "untouched");
    /* the mod folder itself a link */
    std::filesystem::create_directory_symlink(dir.file("outside"), std::filesystem::u8path(dir.file("out/linked")));
    // A linked target folder fails the whole run even in lenient mode, since every entry would
    // land outside.
    EXPECT_FALSE(extract(through, false, &e, &why, dir.file("out/linked")));
    EXPECT_EQ(text(outside), "untouched");
#endif
}

TEST_F(Extract, BoundsAndBrokenArchives)
{
    LauncherExtract e;
    std::string why;
    // "big" holds four bytes but claims 4294967294. "small" comes first and is harmless, yet must
    // not appear: the claimed sizes are checked before the first write.
    std::vector<FixtureZipEntry> huge = {{"small", bytes("s")}, {"big", bytes("tiny"), false, 0100644, 0, false, -1,
                                                                 4294967294LL}};
    EXPECT_FALSE(extract(huge, false, &e, &why));
    EXPECT_EQ(why, "the archive: too large to unpack");
    EXPECT_TRUE(written().empty()) << "nothing before the bounds hold";

    std::vector<FixtureZipEntry> many(LAUNCHER_ZIP_ENTRIES_MAX + 1);
    for (size_t i = 0; i < many.size(); i++)
        many[i].name = "f" + std::to_string(i);
    EXPECT_FALSE(extract(many, false, &e, &why));
    EXPECT_EQ(why, "the archive: too many entries");

    std::vector<uint8_t> whole = fixture_zip({{"a", bytes("aaaa")}, {"b", bytes("bbbb")}});
    // A zip's closing record takes at least 22 bytes at the very end, so cutting 30 removes it and
    // part of the directory before it.
    std::string cut = dir.write("in/cut.zip", std::vector<uint8_t>(whole.begin(), whole.end() - 30));
    EXPECT_FALSE(extract_file(cut, false, &e, &why));
    EXPECT_EQ(why, "the archive: not a zip archive, or it cannot be read");
    EXPECT_FALSE(extract_file(dir.file("in/missing.zip"), false, &e, &why));

    /* data longer than its header says is cut at the claim */
    std::vector<FixtureZipEntry> liar = {{"l", bytes("0123456789"), false, 0100644, 0, false, -1, 4}};
    // The result is left unchecked: the run may succeed or fail, as long as no more than the
    // claimed four bytes reach the disk.
    extract(liar, false, &e, &why);
    EXPECT_LE(fixture_read_file(folder + "/l").size(), 4u);
}
