/* The user root under the per-user data folder and the one-time copy of
 * the former product folder into it. */
#include "platform/host/host.h"
#include "platform/host/host_testing.h"
#include "tests/platform/host/host_support.h"
#include "tools/fixture/fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

#ifdef _WIN32
static const char *const data_variable = "APPDATA";
#else
// The variable that names the data folder. Tests that ask for the user root point it at a
// temporary folder first, so the player's real data is not touched.
static const char *const data_variable = "XDG_DATA_HOME";
#endif

static std::string without_trailing_separator(const std::string &path)
{
    // dir.path() ends in one separator. The path must not be empty, as size() - 1 would wrap
    // around.
    return path.substr(0, path.size() - 1);
}

static std::string expected_root(const std::string &base)
{
    // For the base /tmp/x this gives /tmp/x/KivoEngine/KivoEngine/ on POSIX; the separator at the
    // end is part of the root.
    const std::string sep(1, plat_separator);
    return base + sep + "KivoEngine" + sep + "KivoEngine" + sep;
}

static std::string read_text(const std::string &path)
{
    std::vector<uint8_t> bytes = fixture_read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

static int write_text(const std::string &path, const std::string &text)
{
    return plat_write_file(path.c_str(), text.data(), text.size());
}

/* Migrates `root` and returns what it printed on standard error. */
static std::string migrate(const std::string &root)
{
    // Each capture has to be closed by GetCapturedStderr before the next begins, as gtest does not
    // nest them. An empty result means that nothing was migrated, which several tests rely on.
    testing::internal::CaptureStderr();
    plat_user_root_migrate(root.c_str());
    return testing::internal::GetCapturedStderr();
}

TEST(HostUserRoot, EnvNamesKivoEngineTwiceUnderTheDataFolder)
{
    FixtureTempDir dir;
    std::string base = without_trailing_separator(dir.path());
    char buffer[2048];
    fixture_set_env(data_variable, base.c_str());
    ASSERT_TRUE(plat_user_root_env(buffer, sizeof buffer));
    EXPECT_EQ(std::string(buffer), expected_root(base));
    /* a data folder written with a trailing separator gives the same root */
    fixture_set_env(data_variable, dir.path().c_str());
    ASSERT_TRUE(plat_user_root_env(buffer, sizeof buffer));
    EXPECT_EQ(std::string(buffer), expected_root(base));

    /* the root and its terminator must fit whole */
    size_t length = expected_root(base).size();
    // The size given counts the terminator, so a buffer of exactly the text's length is one byte
    // short. The refusal also empties the buffer, so no cut-off path from the call before can be
    // used by mistake.
    EXPECT_FALSE(plat_user_root_env(buffer, length));
    EXPECT_STREQ(buffer, "");
    EXPECT_TRUE(plat_user_root_env(buffer, length + 1));
    EXPECT_FALSE(plat_user_root_env(buffer, 4));
    EXPECT_FALSE(plat_user_root_env(nullptr, sizeof buffer));
    EXPECT_FALSE(plat_user_root_env(buffer, 0));

    // An empty variable must count as unset, or the root would start at the top of the file
    // system.
    fixture_set_env(data_variable, "");
#ifdef _WIN32
    EXPECT_FALSE(plat_user_root_env(buffer, sizeof buffer));
    fixture_set_env(data_variable, nullptr);
    EXPECT_FALSE(plat_user_root_env(buffer, sizeof buffer));
#else
    /* without XDG_DATA_HOME the XDG default under HOME stands in */
    const char *home = getenv("HOME");
    // Copied before HOME is changed, since setting a variable can invalidate the pointer from
    // getenv. Afterwards home itself just tells whether HOME was set at all.
    std::string saved_home = home ? home : "";
    fixture_set_env("HOME", "/home/player");
    ASSERT_TRUE(plat_user_root_env(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "/home/player/.local/share/KivoEngine/KivoEngine/");
    fixture_set_env(data_variable, nullptr);
    ASSERT_TRUE(plat_user_root_env(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "/home/player/.local/share/KivoEngine/KivoEngine/");
    // With neither variable there is nothing to build a root from, so the call fails and makes up
    // no path.
    fixture_set_env("HOME", nullptr);
    EXPECT_FALSE(plat_user_root_env(buffer, sizeof buffer));
    // Later tests run in the same process, so HOME goes back to its old value, or to unset if it
    // had none.
    fixture_set_env("HOME", home ? saved_home.c_str() : nullptr);
#endif
}

TEST(HostUserRoot, MigrationCopiesTheFormerFolderIntoAFreshRoot)
{
    FixtureTempDir dir;
    // The former folder is found from the root's own path, with KivoEngine replaced by OpenVX8 in
    // both places, so the two trees must lie side by side.
    std::string former = dir.path() + "OpenVX8/OpenVX8/";
    std::string root = dir.path() + "KivoEngine/KivoEngine/";
    dir.write("OpenVX8/OpenVX8/options.ini", std::string("race.field_size=12\n"));
    dir.write("OpenVX8/OpenVX8/saves/slot1/career.sav", std::string("career"));
    // The root must exist and be empty, as the copy is made just into an empty one.
    fs::create_directories(fs::u8path(root));

    EXPECT_EQ(migrate(root), "player data: copied " + former + " to " + root + "\n");
    EXPECT_EQ(read_text(root + "options.ini"), "race.field_size=12\n");
    EXPECT_EQ(read_text(root + "saves/slot1/career.sav"), "career");
    // This marker also keeps the root from being empty, so even a copy that brought nothing else
    // over would not be repeated.
    EXPECT_EQ(read_text(root + "migrated_from_openvx8.txt"), "Copied from " + former + plat_line_end);
    /* the former folder stays as it was */
    EXPECT_EQ(read_text(former + "options.ini"), "race.field_size=12\n");

    /* the root is no longer empty: never again */
    fs::remove(fs::u8path(root + "options.ini"));
    // A file the player deletes after the copy must stay deleted. The saves and the marker are
    // still there, so the root counts as in use.
    EXPECT_EQ(migrate(root), "");
    EXPECT_FALSE(fs::exists(fs::u8path(root + "options.ini")));
}

TEST(HostUserRoot, MigrationLeavesARootInUseAlone)
{
    FixtureTempDir dir;
    std::string root = dir.path() + "KivoEngine/KivoEngine/";
    dir.write("OpenVX8/OpenVX8/options.ini", std::string("old"));
    dir.write("KivoEngine/KivoEngine/options.ini", std::string("new"));
    EXPECT_EQ(migrate(root), "");
    EXPECT_EQ(read_text(root + "options.ini"), "new");
    // No marker either: it would claim a copy that never took place.
    EXPECT_FALSE(fs::exists(fs::u8path(root + "migrated_from_openvx8.txt")));

    /* an empty subfolder is already "in use" too */
    FixtureTempDir second;
    std::string root2 = second.path() + "KivoEngine/KivoEngine/";
    second.write("OpenVX8/OpenVX8/options.ini", std::string("old"));
    // Any entry counts, not just files: an empty mods folder is enough to prevent the copy.
    fs::create_directories(fs::u8path(root2 + "mods"));
    EXPECT_EQ(migrate(root2), "");
    EXPECT_FALSE(fs::exists(fs::u8path(root2 + "options.ini")));

    /* no former folder, or a root whose name has nothing to replace */
    FixtureTempDir third;
    std::string root3 = third.path() + "KivoEngine/KivoEngine/";
    fs::create_directories(fs::u8path(root3));
    EXPECT_EQ(migrate(root3), "");
    fs::create_directories(fs::u8path(third.file("Other/")));
    // Without KivoEngine in the path no former path can be formed, so nothing is looked for.
    EXPECT_EQ(migrate(third.file("Other/")), "");
    // An iterator equal to the end iterator means an empty folder: without a source not even the
    // marker is written.
    EXPECT_EQ(fs::directory_iterator(fs::u8path(root3)), fs::directory_iterator());
}

TEST(HostUserRoot, IncompleteMigrationIsMarkedSo)
{
    /* "KivoEngine" is three bytes longer than "OpenVX8" and the root holds
     * it twice: a file whose former path fits in the copy's buffers no
     * longer fits under the root. */
    FixtureTempDir dir;
    std::string former = dir.path() + "OpenVX8/OpenVX8/";
    std::string root = dir.path() + "KivoEngine/KivoEngine/";
    ASSERT_TRUE(plat_make_folder((dir.path() + "OpenVX8/").c_str()));
    ASSERT_TRUE(plat_make_folder(former.c_str()));
    std::string deep = former;
    // The path grows by levels of 151 bytes, each made before the next, until it has 1000 bytes or
    // more. One long name would not do, as common file systems limit a name to 255 bytes.
    while (deep.size() < 1000) {
        deep += std::string(150, 'd') + "/";
        ASSERT_TRUE(plat_make_folder(deep.c_str()));
    }
    // Fills the former path up to 3 bytes below PLAT_COPY_PATH_BYTES, the 4 being ".sav". Call
    // that limit N: the source takes N - 3 bytes and its terminator, which fits, while the same
    // file under the root is 2 x 3 = 6 bytes longer, N + 3, and does not.
    std::string name = std::string(PLAT_COPY_PATH_BYTES - 3 - deep.size() - 4, 'n') + ".sav";
    ASSERT_EQ((deep + name).size(), size_t(PLAT_COPY_PATH_BYTES - 3));
    ASSERT_TRUE(write_text(deep + name, "lost"));
    ASSERT_TRUE(write_text(former + "options.ini", "kept"));
    fs::create_directories(fs::u8path(root));

    EXPECT_EQ(migrate(root), "player data: copied " + former + " to " + root + " (incomplete)\n");
    // One file that cannot be copied does not stop the others, and the marker is still written but
    // names the gap.
    EXPECT_EQ(read_text(root + "options.ini"), "kept");
    EXPECT_EQ(read_text(root + "migrated_from_openvx8.txt"),
              "Copied from " + former + " (some files could not be copied)" + plat_line_end);
#ifdef _WIN32
    // Paths of over 1000 bytes are far beyond the classic Windows limit of 260 characters, so both
    // trees are removed by the helper before the fixture cleans up its folder.
    host_test_remove_tree(fs::u8path(dir.path() + "OpenVX8").make_preferred().wstring());
    host_test_remove_tree(fs::u8path(dir.path() + "KivoEngine").make_preferred().wstring());
#endif
}

#ifndef _WIN32
TEST(HostUserRoot, PosixUnreadableFormerFolderIsNotMarkedComplete)
{
    FixtureTempDir dir;
    std::string former = dir.path() + "OpenVX8/OpenVX8/";
    std::string root = dir.path() + "KivoEngine/KivoEngine/";
    dir.write("OpenVX8/OpenVX8/options.ini", std::string("x"));
    fs::create_directories(fs::u8path(root));
    // The user that runs the migration is not the owner: 0755 lets it pass through the temporary
    // folder, 0777 lets it write into the root, and 0 closes the former folder to it.
    chmod(dir.path().c_str(), 0755);
    chmod(root.c_str(), 0777);
    chmod(former.c_str(), 0);
    fs::create_directories(fs::u8path(dir.file("log")));
    chmod(dir.file("log").c_str(), 0777);
    std::string log = dir.path() + "log/stderr.txt";
    // Permission bits do not stop the superuser, so a test run as root would read the closed
    // folder after all. The migration therefore runs without privileges, and its message goes to a
    // file that is read afterwards.
    int rc = host_test_run_unprivileged(dir.path(), [&]() {
        if (!freopen(log.c_str(), "w", stderr))
            return 1;
        plat_user_root_migrate(root.c_str());
        fflush(stderr);
        return 0;
    });
    // Opened again before the skip and the checks, any of which can leave the test; the fixture
    // could not clear a closed folder.
    chmod(former.c_str(), 0755);
    if (rc == HOST_TEST_UNREACHABLE)
        GTEST_SKIP() << "the temporary folder is closed to an unprivileged user";
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(read_text(log), "player data: copied " + former + " to " + root + " (incomplete)\n");
    EXPECT_EQ(read_text(root + "migrated_from_openvx8.txt"),
              "Copied from " + former + " (some files could not be copied)\n");
}
#endif

TEST(HostUserRoot, IsCreatedAndMigratesOnlyOnTheFirstCall)
{
    FixtureTempDir dir;
    std::string base = without_trailing_separator(dir.path());
    fixture_set_env(data_variable, base.c_str());
    const std::string sep(1, plat_separator);
    // Built with plat_separator, since the root here comes from the environment and the message
    // shows its native form; the tests above pass in paths with '/'.
    std::string former = base + sep + "OpenVX8" + sep + "OpenVX8" + sep;
    dir.write("OpenVX8/OpenVX8/saves/slot.sav", std::string("career"));

    testing::internal::CaptureStderr();
    char *root = plat_user_root();
    std::string printed = testing::internal::GetCapturedStderr();
    ASSERT_NE(root, nullptr);
    // The caller owns the returned text, so it is copied before it is freed and later compared
    // with the second call's.
    std::string first = root;
    free(root);
    EXPECT_EQ(first, expected_root(base));
    EXPECT_EQ(printed, "player data: copied " + former + " to " + first + "\n");
    EXPECT_EQ(read_text(dir.path() + "KivoEngine/KivoEngine/saves/slot.sav"), "career");

    /* emptied again, the root is still not filled a second time */
    fs::remove_all(fs::u8path(dir.path() + "KivoEngine/KivoEngine"));
    testing::internal::CaptureStderr();
    root = plat_user_root();
    printed = testing::internal::GetCapturedStderr();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(std::string(root), first);
    free(root);
    EXPECT_EQ(printed, "");
    // The second call makes the folder again, so a caller can rely on it being there, but leaves
    // it empty.
    EXPECT_TRUE(fs::is_directory(fs::u8path(dir.path() + "KivoEngine/KivoEngine")));
    EXPECT_FALSE(fs::exists(fs::u8path(dir.path() + "KivoEngine/KivoEngine/saves")));
}
