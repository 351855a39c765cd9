/* The self-update's files: SHA-256, the release archive unpacked as
 * staged files with their list, and the install at exit with its
 * rollback, its clean-up at the next start and an install cut off at
 * every move, all in a program folder of the test's own. */
#include "frontend/integrations/integrations_testing.h"
#include "tests/frontend/integrations/integrations_support.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_zip.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace {

const char *const program = kivo_program_name;

std::vector<uint8_t> bytes_of(const std::string &text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

/* Every file below a folder, relative, '/'-separated, sorted. */
std::vector<std::string> files_below(const std::string &folder)
{
    // Only regular files are listed, so an empty folder left behind does not show. An error, such
    // as a missing folder, ends the walk and returns the names found until then.
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(fs::u8path(folder), ec); !ec && it != fs::end(it);
         it.increment(ec))
        if (it->is_regular_file())
            {
            std::u8string name = fs::relative(it->path(), fs::u8path(folder)).generic_u8string();
            names.push_back(std::string(name.begin(), name.end()));
        }
    // Directory iteration has no fixed order, so the names are sorted to be comparable with a
    // literal list.
    std::sort(names.begin(), names.end());
    return names;
}

/* An installed program (its file and a data file) and a release of it. */
class UpdateFiles : public ::testing::Test {
  protected:
    // The program folder lies one level below this temporary folder, with a neighbour file beside
    // it. Listing from here therefore also shows anything written or removed outside the program
    // folder.
    FixtureTempDir outside;
    std::string folder;

    void SetUp() override
    {
        // Ends in a slash, so the tests append relative names directly.
        folder = outside.file("program/");
        outside.write("program/" + std::string(program), std::string("old program"));
        outside.write("program/data/a.pak", std::string("old a"));
        outside.write("neighbour.txt", std::string("not ours"));
#ifndef _WIN32
        // 0750 is chosen to differ from the 0755 that the staged program gets, so that a test can
        // tell a kept mode from a new one.
        chmod((folder + program).c_str(), 0750);
#endif
        // The updater's folder, program name and move hook are shared by the whole process, so
        // every test sets them afresh. TearDown clears them again, which also happens when an
        // ASSERT has ended a test early.
        update_testing_reset(folder.c_str(), program);
        update_after_move = nullptr;
    }
    void TearDown() override
    {
        update_after_move = nullptr;
        update_testing_reset(nullptr, nullptr);
    }
    // The order matters. Tests reach the program as entry 1 and data/a.pak as entry 2, and the
    // staged list is expected in this order. One file replaces the program, one replaces a data
    // file and one is new, so an install has two files to keep and three to move in.
    static std::vector<FixtureZipEntry> release()
    {
        FixtureZipEntry dir_entry = {"KivoEngine-0.4.1/", {}};
        dir_entry.unix_mode = 040755;
        FixtureZipEntry exe = {"KivoEngine-0.4.1/" + std::string(program), bytes_of("new program"), true};
        exe.unix_mode = 0100755;
        return {dir_entry, exe, {"KivoEngine-0.4.1/data/a.pak", bytes_of("new a"), true},
                {"KivoEngine-0.4.1/data/new.txt", bytes_of("new file")}};
    }
    int unpack(const std::vector<FixtureZipEntry> &entries)
    {
        std::vector<uint8_t> zip = fixture_zip(entries);
        return update_unpack(zip.data(), zip.size());
    }
    /* the folder as the installed program left it */
    std::vector<std::string> untouched() const
    {
        // Written in sorted order to match files_below(), which needs the program's name to sort
        // after "data/". No staged file, kept copy or list appears, so equality also proves that
        // none is left.
        return {"neighbour.txt", "program/data/a.pak", "program/" + std::string(program)};
    }
    void expect_old() const
    {
        EXPECT_EQ(text_of(folder + program), "old program");
        EXPECT_EQ(text_of(folder + "data/a.pak"), "old a");
    }
    /* the new program installed, its old copies gone */
    void expect_new() const
    {
        EXPECT_EQ(text_of(folder + program), "new program");
        EXPECT_EQ(text_of(folder + "data/a.pak"), "new a");
        EXPECT_EQ(text_of(folder + "data/new.txt"), "new file");
    }
    void expect_only_new() const
    {
        // The listing starts at the outer folder, so a leftover .kivo-new, .kivo-old or list fails
        // it just as a missing neighbour does.
        expect_new();
        EXPECT_EQ(files_below(outside.path()), (std::vector<std::string>{"neighbour.txt", "program/data/a.pak",
                                                                          "program/data/new.txt",
                                                                          "program/" + std::string(program)}));
    }
};

} // namespace

TEST(UpdateDigest, Sha256KnownValues)
{
    // The lengths reach different paths of the padding: nothing but padding, one block, 56 bytes
    // (where the mark and the length no longer fit and a second block is needed), and a long run
    // of blocks.
    struct Case {
        std::string input;
        const char *hex;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case &c : cases) {
        uint8_t digest[32];
        ASSERT_EQ(update_sha256((const uint8_t *)c.input.data(), c.input.size(), digest), 1);
        // 64 digits and a terminator. Each snprintf writes two digits and a NUL, which the next
        // one overwrites.
        char hex[65];
        for (int i = 0; i < 32; i++)
            snprintf(hex + 2 * i, 3, "%02x", digest[i]);
        EXPECT_STREQ(hex, c.hex) << c.input.size() << " bytes";
    }
}

TEST_F(UpdateFiles, ReleaseIsStagedWithItsList)
{
    ASSERT_EQ(unpack(release()), 1);
    // The archive's top folder is stripped from each path and its folder entry is not listed.
    // Every line, the last included, ends with a newline.
    EXPECT_EQ(text_of(folder + "kivo-update.list"), std::string(program) + "\ndata/a.pak\ndata/new.txt\n");
    EXPECT_EQ(text_of(folder + program + ".kivo-new"), "new program");
    EXPECT_EQ(text_of(folder + "data/a.pak.kivo-new"), "new a");
    EXPECT_EQ(text_of(folder + "data/new.txt.kivo-new"), "new file");
    expect_old();
#ifndef _WIN32
    struct stat st;
    ASSERT_EQ(stat((folder + "data/new.txt.kivo-new").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    ASSERT_EQ(stat((folder + program + ".kivo-new").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u) << "a program from a Unix archive is executable";
#endif

    /* installed at exit, the list kept until the next start */
    update_apply(UPDATE_INSTALL);
    expect_new();
    EXPECT_EQ(text_of(folder + program + ".kivo-old"), "old program");
    EXPECT_EQ(text_of(folder + "data/a.pak.kivo-old"), "old a");
    EXPECT_TRUE(exists(folder + "kivo-update.list"));
#ifndef _WIN32
    ASSERT_EQ(stat((folder + program).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0750u) << "a replaced file keeps its mode";
#endif
    // After a completed install this call removes the kept copies and the list. The same mode
    // drops staged files when no install has begun, and finishes an install that was cut off, as
    // the later tests show.
    update_apply(UPDATE_CLEAN_UP);
    expect_only_new();
}

TEST_F(UpdateFiles, StagingIsDiscardedOrCleanedUp)
{
    for (int mode : {UPDATE_DISCARD, UPDATE_CLEAN_UP}) {
        ASSERT_EQ(unpack(release()), 1);
        update_apply(mode);
        expect_old();
        EXPECT_EQ(files_below(outside.path()), untouched()) << mode;
    }
    /* an install without a list does nothing */
    update_apply(UPDATE_INSTALL);
    EXPECT_EQ(files_below(outside.path()), untouched());
}

TEST_F(UpdateFiles, BadArchivesAreRefusedBeforeAnythingIsWritten)
{
    auto file = [](const std::string &name, const std::string &data = "x") {
        return FixtureZipEntry{name, bytes_of(data)};
    };
    const std::string top = "KivoEngine-0.4.1/";
    FixtureZipEntry link = file(top + "data/link", "/etc/passwd");
    // 0120000 is the Unix file type of a symbolic link, and in a ZIP the entry's data is the
    // link's target.
    link.unix_mode = 0120777;
    FixtureZipEntry dos_folder = file(top + "data/f");
    dos_folder.dos_attributes = 0x10;
    FixtureZipEntry huge = {top + "data/huge", bytes_of("tiny"), true};
    // The header claims 4,294,967,294 bytes while the data has four. It is the largest size a
    // plain ZIP field can state, since 0xFFFFFFFF is reserved for ZIP64.
    huge.uncompressed = 0xFFFFFFFEll;
    std::vector<FixtureZipEntry> many;
    // The names differ from one another, so no entry is refused as a duplicate. The count is
    // beyond the 65,535 that the 16-bit field of a plain ZIP end record can hold.
    for (int i = 0; i < 100000; i++)
        many.push_back(file(top + "f" + std::to_string(i), ""));
    std::vector<FixtureZipEntry> big_total;
    for (int i = 0; i < 3; i++) {
        FixtureZipEntry e = {top + "big" + std::to_string(i), bytes_of("z"), true};
        // 900 MiB each is below 2 GiB, but the three together claim 2,700 MiB, so only a check of
        // the sum can catch them.
        e.uncompressed = 900ll << 20;
        big_total.push_back(e);
    }
    struct Case {
        const char *what;
        std::vector<FixtureZipEntry> extra;
    } cases[] = {
        {"an entry outside a top folder", {file("kivo-evil")}},
        {"..", {file(top + "../escaped")}},
        {"a '..' inside a name", {file(top + "data/a..b")}},
        {"a drive", {file(top + "C:/x")}},
        {"a colon", {file(top + "data/x:stream")}},
        {"a backslash", {file(top + "data\\x")}},
        {"the list itself", {file(top + "kivo-update.list")}},
        {"a name below 32", {file(top + "data/\x01")}},
        {"a name that is not UTF-8", {file(top + "data/\xff.txt")}},
        {"a path of 401 bytes", {file(top + std::string(401, 'p'))}},
        {"a link", {link}},
        {"a folder without its slash", {dos_folder}},
        {"one path twice by case", {file(top + "DATA/A.PAK")}},
        {"a 4 GiB entry", {huge}},
        {"2.7 GiB in all", big_total},
        {"100,000 entries", many},
    };
    for (const Case &c : cases) {
        // The bad entry follows a complete good release. An unpacker that checked and wrote entry
        // by entry would have staged the good files by then, and the listing below would show
        // them. All checks on names, types and sizes therefore have to come before the first
        // write.
        std::vector<FixtureZipEntry> entries = release();
        entries.insert(entries.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(unpack(entries), 0) << c.what;
        EXPECT_EQ(files_below(outside.path()), untouched()) << c.what;
    }
    std::vector<uint8_t> garbage(300, 0x50);
    EXPECT_EQ(update_unpack(garbage.data(), garbage.size()), 0);
    EXPECT_EQ(unpack({}), 0);
    EXPECT_EQ(files_below(outside.path()), untouched());
}

TEST_F(UpdateFiles, ArchivesThatFailWhileWritingLeaveNothingOnceDiscarded)
{
    // What is wrong here may show only once files are being written, so unpack() may fail with
    // some of them already staged. The caller then has to run UPDATE_DISCARD, and the listing is
    // compared only after it.
    std::vector<FixtureZipEntry> no_program = release(), nested_program = release(), bad_crc = release();
    no_program.erase(no_program.begin() + 1);
    nested_program[1].name = "KivoEngine-0.4.1/bin/" + std::string(program);
    bad_crc[2].crc = 0x12345678;
    struct Case {
        const char *what;
        std::vector<FixtureZipEntry> entries;
    } cases[] = {{"no program file", no_program},
                 {"the program file below a sub-folder", nested_program},
                 {"a CRC that does not match", bad_crc}};
    for (const Case &c : cases) {
        EXPECT_EQ(unpack(c.entries), 0) << c.what;
        update_apply(UPDATE_DISCARD);
        std::vector<std::string> left = files_below(outside.path());
        EXPECT_EQ(left, untouched()) << c.what;
    }
}

TEST_F(UpdateFiles, AFailedInstallPutsEveryFileBack)
{
    /* a kept copy that cannot be replaced fails the first pass */
    ASSERT_EQ(unpack(release()), 1);
    // Writing a file below that name makes the kept copy's place a folder that is not empty, which
    // a file cannot be moved onto.
    outside.write("program/data/a.pak.kivo-old/blocker", std::string("x"));
    update_apply(UPDATE_INSTALL);
    expect_old();
    // The staged files survive a failed install. The second half relies on this and installs again
    // without unpacking.
    EXPECT_EQ(text_of(folder + "data/a.pak.kivo-new"), "new a");
    EXPECT_FALSE(exists(folder + program + ".kivo-old"));
    fs::remove_all(fs::u8path(folder + "data/a.pak.kivo-old"));

    /* a new file that cannot move in fails the second pass, after the
     * program file has been replaced */
    update_after_move = []() {
        static int moves;
        if (++moves == 3) {
            std::error_code ec;
            fs::create_directories(fs::u8path(update_program_folder() + std::string("data/new.txt/blocker")), ec);
        }
        return 0;
    };
    update_apply(UPDATE_INSTALL);
    expect_old();
    EXPECT_EQ(text_of(folder + program + ".kivo-new"), "new program");
    EXPECT_FALSE(exists(folder + program + ".kivo-old"));
    EXPECT_FALSE(exists(folder + "data/a.pak.kivo-old"));
    fs::remove_all(fs::u8path(folder + "data/new.txt"));

    // An install that was rolled back counts as never begun: the clean-up throws the staged files
    // away and does not try them again.
    update_apply(UPDATE_CLEAN_UP);
    EXPECT_EQ(files_below(outside.path()), untouched());
}

TEST_F(UpdateFiles, AnInstallCutOffAtAnyMoveIsFinishedAtTheNextStart)
{
    /* two files kept, three moved in: five moves */
    for (int cut = 1; cut <= 5; cut++) {
        SCOPED_TRACE("cut off after move " + std::to_string(cut));
        ASSERT_EQ(unpack(release()), 1);
        // Static because the hook captures nothing, and therefore assigned again in each round.
        static int moves, stop;
        moves = 0;
        stop = cut;
        // A result of 1 stops the install on the spot without a rollback, as if the program had
        // been killed. With cut at 2 the hook returns 0, then 1, and moves ends at 2. The check on
        // moves below shows that nothing moved after the stop.
        update_after_move = []() { return ++moves == stop ? 1 : 0; };
        update_apply(UPDATE_INSTALL);
        update_after_move = nullptr;
        EXPECT_EQ(moves, cut);
#ifndef _WIN32
        EXPECT_TRUE(exists(folder + program)) << "the program file is never missing";
#endif
        /* the next start */
        update_apply(UPDATE_CLEAN_UP);
        // Even after cut 1, when no new file is in place yet, the next start goes forward to the
        // new program and not back to the old one.
        expect_only_new();
        /* back to the installed program for the next round */
        outside.write("program/" + std::string(program), std::string("old program"));
        outside.write("program/data/a.pak", std::string("old a"));
        // Left in place, new.txt would be a third file to keep in the next round, and the install
        // would take six moves where the loop counts on five.
        fs::remove(fs::u8path(folder + "data/new.txt"));
    }
}

TEST_F(UpdateFiles, ADamagedListTouchesNothingOutside)
{
    // The staged files are written by hand, so that the list can be one that unpacking would not
    // produce. The two files beside the program folder have exactly the names that
    // ../neighbour.txt would lead to if it were accepted.
    outside.write("program/data/a.pak.kivo-new", std::string("staged"));
    outside.write("program/" + std::string(program) + ".kivo-new", std::string("staged program"));
    outside.write("neighbour.txt.kivo-new", std::string("outside"));
    outside.write("neighbour.txt.kivo-old", std::string("outside"));
    /* bad lines, one good one, and past 65,535 bytes one more good one */
    std::string list = "../neighbour.txt\n" + folder + "data/a.pak\nC:/x\n/x\ndata/\nkivo-update.list\ndata/a.pak\n" +
                       std::string(70000, 'z') + "\n" + program + "\n";
    outside.write("program/kivo-update.list", list);
    update_apply(UPDATE_INSTALL);
    EXPECT_EQ(text_of(folder + "data/a.pak"), "staged");
    EXPECT_EQ(text_of(folder + program), "old program") << "a line past the bytes read is not read";
    EXPECT_EQ(text_of(outside.file("neighbour.txt")), "not ours");
    // The clean-up deletes by the same damaged list, so it has to refuse the same lines. The files
    // outside keep their .kivo-new and .kivo-old, while the list and the kept copy of data/a.pak
    // go.
    update_apply(UPDATE_CLEAN_UP);
    EXPECT_EQ(text_of(outside.file("neighbour.txt.kivo-new")), "outside");
    EXPECT_EQ(text_of(outside.file("neighbour.txt.kivo-old")), "outside");
    EXPECT_EQ(text_of(outside.file("neighbour.txt")), "not ours");
    EXPECT_FALSE(exists(folder + "kivo-update.list"));
    EXPECT_FALSE(exists(folder + "data/a.pak.kivo-old"));
}
