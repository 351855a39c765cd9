/*
 * The replays folder: the name rule, generated names within one second,
 * the listing's order, loading (also from a ".bak" copy), deleting, the
 * playlist with bad and lying entries, a failed save that leaves the old
 * file alone, and every operation refused with saving off.
 */
#include <gtest/gtest.h>

#include "game/game.h"
#include "platform/host/host.h"
#include "race/lifted/race_replay.h"
#include "tools/fixture/fixture.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>
#include <vector>

namespace {

// Every test gets its own temporary folder and a small valid record to spoil. The record borrows
// its commands from `steps`, so it must not go to replay_record_free, unlike the records that
// replay_load_file fills.
class ReplayFiles : public ::testing::Test {
  protected:
    FixtureTempDir dir;
    std::string saves, replays;
    uint8_t steps[2][32] = {};
    ReplayRecord record = {};

    void SetUp() override
    {
        saves = dir.file("saves");
        replays = saves + "/replays/";
        save_open_folder(saves.c_str());
        // Step 1, byte 3 is offset 1 * 32 + 3 = 35 in the flat command array, where a loaded
        // replay is checked for it.
        steps[1][3] = 1;
        snprintf(record.course, sizeof record.course, "oval");
        snprintf(record.car, sizeof record.car, "car_a");
        record.commands = &steps[0][0];
        record.command_count = 2;
        record.time_ms = 61000;
    }
    // The open save folder is global state, so it is closed before the temporary folder goes and
    // before the next test starts.
    void TearDown() override { save_open_folder(nullptr); }

    // The maximum may not exceed the 512 rows here. The static buffer is reused by each call, but
    // the strings returned are copies.
    std::vector<std::string> listed(int32_t maximum = 16)
    {
        static char names[512][64];
        int n = replay_list_files(names, maximum);
        return std::vector<std::string>(names, names + n);
    }

    // Wraps the payload in a valid container, so that a test of a bad playlist reaches the
    // playlist parser and is not stopped by the container check.
    void playlist_payload(const std::vector<uint8_t> &payload)
    {
        ASSERT_EQ(save_write_container((replays + "playlist.ovx8l").c_str(), payload.data(), payload.size()), 1);
    }
};

FixtureBuffer playlist(uint32_t count, const std::vector<std::string> &names)
{
    // The count is written as given and need not match the names that follow, which lets a test
    // lie about it. Names carry a length and no terminator.
    FixtureBuffer b;
    b.str("VX8L");
    b.u32le(count);
    for (const std::string &name : names) {
        b.u32le((uint32_t)name.size());
        b.str(name);
    }
    return b;
}

} // namespace

TEST(ReplayNames, NameRule)
{
    // A device name is refused only when it is the whole stem: con.ovx8 fails but con1.ovx8
    // passes, while com1 and lpt9 are devices themselves.
    const struct {
        const char *name;
        int ok;
    } cases[] = {
        {"replay_20260101_120000.ovx8", 1}, {"a.ovx8", 1}, {"bestlap_1.ovx8", 1}, {".ovx8", 0},
        {"Replay_1.ovx8", 0}, {"my-replay.ovx8", 0}, {"replay.ovx8l", 0}, {"a.ovx8.deleted", 0},
        {"con.ovx8", 0}, {"nul.ovx8", 0}, {"aux.ovx8", 0}, {"prn.ovx8", 0}, {"com1.ovx8", 0}, {"com9.ovx8", 0},
        {"lpt1.ovx8", 0}, {"lpt9.ovx8", 0}, {"con1.ovx8", 1}, {"", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(replay_check_name(c.name), c.ok) << c.name;
    // 58 + 5 = 63 characters, which with the terminator just fill a 64-byte name buffer.
    std::string longest = std::string(58, 'a') + ".ovx8";
    EXPECT_EQ(replay_check_name(longest.c_str()), 1);
    EXPECT_EQ(replay_check_name(("a" + longest).c_str()), 0) << "64 bytes";
    EXPECT_EQ(replay_check_name(nullptr), 0);
}

TEST_F(ReplayFiles, SavesWithinOneSecondGetNumberedNames)
{
    /* the second may turn over between the saves: retry until two land in
     * the same one */
    char first[64], second[64];
    for (int attempt = 0;; attempt++) {
        time_t before = time(nullptr);
        ASSERT_EQ(replay_save_file(&record, first, sizeof first), 1);
        ASSERT_EQ(replay_save_file(&record, second, sizeof second), 1);
        // An unchanged clock after both saves proves that they fell in one second. The sixth try
        // is used whatever the clock says, so the loop ends.
        if (time(nullptr) == before || attempt == 5)
            break;
        // Both files go before the next try; a leftover from the second now running would make the
        // first save take a numbered name.
        plat_remove_file((replays + first).c_str());
        plat_remove_file((replays + second).c_str());
    }
    std::string a = first, b = second;
    ASSERT_EQ(a.size(), strlen("replay_YYYYMMDD_HHMMSS.ovx8"));
    EXPECT_EQ(a.substr(0, 7), "replay_");
    // The five characters of ".ovx8" are cut off, and the number goes in front of the extension.
    EXPECT_EQ(b, a.substr(0, a.size() - 5) + "_1.ovx8");
    // The file is a 32-byte container header followed by the replay stream, each opening with its
    // own mark.
    std::vector<uint8_t> file = fixture_read_file(replays + a);
    ASSERT_GT(file.size(), 40u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 8), "OVX8SAVE");
    EXPECT_EQ(std::string(file.begin() + 32, file.begin() + 36), "VX8R");

    record.kind = 1;
    char ghost[64];
    ASSERT_EQ(replay_save_file(&record, ghost, sizeof ghost), 1);
    EXPECT_EQ(std::string(ghost).substr(0, 8), "bestlap_");

    /* newest first, and every replay_ name before every bestlap_ one */
    std::vector<std::string> names = listed();
    // The order goes by name, descending within each kind: the one ending in _1 comes before the
    // plain name, which therefore stands last but one, with the ghost behind it.
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names.back(), ghost);
    EXPECT_EQ(names[names.size() - 2], a);

    ReplayRecord back;
    ASSERT_EQ(replay_load_file(a.c_str(), &back), 1);
    EXPECT_EQ(back.command_count, 2u);
    EXPECT_EQ(back.commands[35], 1u);
    EXPECT_NEAR((double)back.file_time, (double)time(nullptr), 5.0);
    replay_record_free(&back);
}

TEST_F(ReplayFiles, AHundredTakenNamesOfTheSecondFailTheSave)
{
    /* every name of this second and the next two taken (by files that do
     * not read, which count as taken too) */
    int64_t now = (int64_t)time(nullptr);
    // Three seconds are covered because the clock may move on while these 300 files are being
    // written.
    for (int64_t t = now; t < now + 3; t++) {
        int32_t y, mo, d, h, mi;
        ASSERT_TRUE(plat_local_date(t, &y, &mo, &d) && plat_local_clock(t, &h, &mi));
        for (int attempt = 0; attempt < 100; attempt++) {
            char name[80];
            int n = snprintf(name, sizeof name, "replay_%04d%02d%02d_%02d%02d%02d", y, mo, d, h, mi, (int)(t % 60));
            // Attempt 0 is the plain name and 1 to 99 add a suffix, which makes the hundred names
            // tried for one second.
            if (attempt)
                snprintf(name + n, sizeof name - (size_t)n, "_%d", attempt);
            dir.write("saves/replays/" + std::string(name) + ".ovx8", "taken");
        }
    }
    char name[64] = "";
    EXPECT_EQ(replay_save_file(&record, name, sizeof name), 0);
    EXPECT_STREQ(name, "");
}

TEST_F(ReplayFiles, ListingFiltersAndHonoursLargeMaximums)
{
    ASSERT_EQ(replay_save_file_as(&record, "b.ovx8"), 1);
    for (const char *other : {"Upper.ovx8", "x-y.ovx8", "c.ovx8l", "a.ovx8.deleted"})
        dir.write("saves/replays/" + std::string(other), "x");
    // The contents are not replays: the listing goes by name alone and does not open the files to
    // judge them.
    for (int i = 0; i < 300; i++) {
        char name[64];
        snprintf(name, sizeof name, "replay_%04d.ovx8", i);
        dir.write("saves/replays/" + std::string(name), "x");
    }
    std::vector<std::string> names = listed(400);
    ASSERT_EQ(names.size(), 301u) << "a maximum above 256 sees every file";
    // Descending order puts 0299 before 0000, and b.ovx8 comes last, behind every replay_ name.
    EXPECT_EQ(names.front(), "replay_0299.ovx8");
    EXPECT_EQ(names.back(), "b.ovx8");
    EXPECT_EQ(listed(2).size(), 2u);
    EXPECT_EQ(replay_list_files(nullptr, 0), 0);
}

TEST_F(ReplayFiles, DeleteRenamesAndTheBackupStillLoads)
{
    ASSERT_EQ(replay_save_file_as(&record, "a.ovx8"), 1);
    // The changed time tells the versions apart: after the second save the .bak copy holds 61000
    // and the main file 62000.
    record.time_ms = 62000;
    ASSERT_EQ(replay_save_file_as(&record, "a.ovx8"), 1) << "saved over: a .bak copy";
    ASSERT_EQ(replay_delete_file("a.ovx8"), 1);
    EXPECT_TRUE(listed().empty());
    EXPECT_FALSE(fixture_read_file(replays + "a.ovx8.deleted").empty());
    // Deleting looks at the main file alone, so the .bak copy that is still there does not make a
    // second delete succeed.
    EXPECT_EQ(replay_delete_file("a.ovx8"), 0) << "deleting again";
    ReplayRecord back;
    ASSERT_EQ(replay_load_file("a.ovx8", &back), 1) << "from its .bak copy";
    EXPECT_EQ(back.time_ms, 61000u);
    replay_record_free(&back);
    EXPECT_EQ(replay_delete_file("../saves.ovx8"), 0);
    EXPECT_EQ(replay_load_file("con.ovx8", &back), 0);
}

TEST_F(ReplayFiles, SaveAsRefusesPathsAndDevices)
{
    // Saving under a given name is looser than the name rule: "plain" is written below although it
    // has no extension. Separators, ".." and device names are refused, the last even without an
    // extension.
    for (const char *name : {"", "a/b.ovx8", "a\\b.ovx8", "..", "x..y.ovx8", "con.ovx8", "com3.ovx8", "lpt1"})
        EXPECT_EQ(replay_save_file_as(&record, name), 0) << name;
    EXPECT_EQ(replay_save_file_as(&record, "plain"), 1) << "written, never listed";
    EXPECT_TRUE(listed().empty());

    record.mode_code = 15; /* a machine test */
    ASSERT_EQ(replay_save_file_as(&record, "machine.ovx8"), 1);
    ReplayRecord back;
    ASSERT_EQ(replay_load_file("machine.ovx8", &back), 1);
    EXPECT_EQ(back.mode_code, 15u);
    replay_record_free(&back);
}

TEST_F(ReplayFiles, FailedSaveLeavesTheOldFileAndItsBackup)
{
    ASSERT_EQ(replay_save_file_as(&record, "a.ovx8"), 1);
    ASSERT_EQ(replay_save_file_as(&record, "a.ovx8"), 1);
    std::vector<uint8_t> main = fixture_read_file(replays + "a.ovx8"), bak = fixture_read_file(replays + "a.ovx8.bak");
    ASSERT_FALSE(bak.empty());
    ReplayRecord bad = record;
    // An empty course makes the record unwritable. The refusal has to come before either file is
    // touched, as the byte comparisons below show.
    bad.course[0] = 0;
    EXPECT_EQ(replay_save_file_as(&bad, "a.ovx8"), 0);
    char name[64] = "";
    EXPECT_EQ(replay_save_file(&bad, name, sizeof name), 0);
    EXPECT_EQ(fixture_read_file(replays + "a.ovx8"), main);
    EXPECT_EQ(fixture_read_file(replays + "a.ovx8.bak"), bak);

    /* a damaged file loads from its .bak copy; without one it does not load */
    std::vector<uint8_t> damaged = main;
    // Byte 40 lies behind the 32-byte header, so the damage is in the payload while the header
    // stays intact.
    damaged[40] ^= 1;
    dir.write("saves/replays/a.ovx8", damaged);
    ReplayRecord back;
    EXPECT_EQ(replay_load_file("a.ovx8", &back), 1);
    replay_record_free(&back);
    plat_remove_file((replays + "a.ovx8.bak").c_str());
    EXPECT_EQ(replay_load_file("a.ovx8", &back), 0);
    // A refused load leaves no buffer in the record, so there is nothing to free here.
    EXPECT_EQ(back.commands, nullptr);
}

TEST_F(ReplayFiles, PlaylistKeepsValidNamesInOrder)
{
    char names[4][64] = {"b.ovx8", "a.ovx8", "c.ovx8"};
    ASSERT_EQ(replay_write_playlist(names, 3), 1);
    char back[8][64];
    ASSERT_EQ(replay_read_playlist(back, 8), 3);
    EXPECT_STREQ(back[0], "b.ovx8");
    EXPECT_STREQ(back[2], "c.ovx8");
    EXPECT_EQ(replay_read_playlist(back, 2), 2) << "capacity names exactly";
    EXPECT_EQ(replay_write_playlist(names, -1), 0);

    struct Case {
        const char *name;
        FixtureBuffer payload;
        std::vector<std::string> expected;
    };
    // A length of 64 leaves no room for the terminator in a 64-byte name. It ends the reading, so
    // the valid c.ovx8 behind it is lost; a name that merely breaks the rule is skipped and the
    // reading goes on.
    FixtureBuffer long_entry = playlist(3, {"a.ovx8"});
    long_entry.u32le(64);
    long_entry.str(std::string(64, 'x'));
    long_entry.u32le(6);
    long_entry.str("c.ovx8");
    // The count is an upper limit and not a promise: 2^32 - 1 ends with the data after two names,
    // and 0 reads nothing although an entry follows.
    const Case cases[] = {
        {"a bad third entry", playlist(4, {"a.ovx8", "b.ovx8", "Bad-Name.ovx8", "c.ovx8"}), {"a.ovx8", "b.ovx8", "c.ovx8"}},
        {"an entry of 64", long_entry, {"a.ovx8"}},
        {"2^32 - 1 entries", playlist(0xFFFFFFFFu, {"a.ovx8", "b.ovx8"}), {"a.ovx8", "b.ovx8"}},
        {"no entries", playlist(0, {"a.ovx8"}), {}},
    };
    for (const Case &c : cases) {
        playlist_payload(c.payload.bytes);
        int n = replay_read_playlist(back, 8);
        ASSERT_EQ(n, (int)c.expected.size()) << c.name;
        for (int i = 0; i < n; i++)
            EXPECT_EQ(back[i], c.expected[i]) << c.name;
    }
    std::vector<uint8_t> cut = playlist(2, {"a.ovx8", "b.ovx8"}).bytes;
    // The second entry still claims 6 bytes but only 5 are left, so just the first name is
    // returned.
    cut.resize(cut.size() - 1);
    EXPECT_EQ(replay_parse_playlist(cut.data(), cut.size(), back, 8), 1);
    // A replay's mark in place of a playlist's, so nothing is read although the count says 1.
    const uint8_t wrong[8] = {'V', 'X', '8', 'R', 1, 0, 0, 0};
    EXPECT_EQ(replay_parse_playlist(wrong, sizeof wrong, back, 8), 0);
}

TEST_F(ReplayFiles, SavingOffRefusesEverything)
{
    // SetUp has opened the folder, so it is closed again here; each call must then return 0
    // without touching the disk.
    save_open_folder(nullptr);
    char names[4][64];
    char name[64];
    ReplayRecord back;
    EXPECT_EQ(replay_list_files(names, 4), 0);
    EXPECT_EQ(replay_save_file(&record, name, sizeof name), 0);
    EXPECT_EQ(replay_save_file_as(&record, "a.ovx8"), 0);
    EXPECT_EQ(replay_load_file("a.ovx8", &back), 0);
    EXPECT_EQ(replay_delete_file("a.ovx8"), 0);
    EXPECT_EQ(replay_write_playlist(names, 0), 0);
    EXPECT_EQ(replay_read_playlist(names, 4), 0);
}
