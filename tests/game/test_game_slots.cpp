/* Profile slots: the files of a new profile, repair from the ".bak",
 * newer files, player names, renames, imports of profile files, the busy
 * state around callbacks, summaries and the active slot, large careers and
 * what killed saves leave behind. */
#include "game_save_env.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

/* The root map of a slot's payload, pushed onto a fresh game object. */
struct SlotView {
    // The slot is read into this machine's own game object, so a check on a SlotView sees what is
    // on disk and not the tree the save system holds in memory.
    GameMachine m;
    bool ok;
    // Only the answer 1 counts as read. With any other answer ok is false, so tests that go on to
    // look inside m assert ok first.
    SlotView(int slot) { ok = save_read_slot_into(m.vm, m.game, slot) == 1; }
};

// Runs body with stderr redirected and returns what was written. GoogleTest allows one stderr
// capture at a time, so body must not start another, and calls of this helper cannot be nested.
std::string captured_stderr_of(const std::function<void()> &body)
{
    testing::internal::CaptureStderr();
    body();
    return testing::internal::GetCapturedStderr();
}

/* A writer that records its calls and can fail or run a callback. */
struct Recorder {
    // Holds one entry per call, in call order. When read and write get the same Recorder as user,
    // their calls land in this one list, which lets a test check the order between them.
    std::vector<std::string> paths;
    // With 0, write reports failure and leaves the disk untouched, yet still records the path and
    // runs during. read ignores this field.
    int answer = 1;
    std::function<void()> during;
    static int write(const char *path, const void *bytes, uint64_t size, void *user)
    {
        Recorder *r = static_cast<Recorder *>(user);
        r->paths.push_back(path);
        // The callback runs after the path is noted and before any byte is written, so whatever it
        // looks at on disk is still the previous state.
        if (r->during)
            r->during();
        return r->answer ? save_write_container(path, bytes, size) : 0;
    }
    static int read(const char *path, uint8_t **out, uint64_t *size, void *user)
    {
        Recorder *r = static_cast<Recorder *>(user);
        r->paths.push_back(path);
        if (r->during)
            r->during();
        return save_read_container_or_backup(path, out, size, nullptr);
    }
};

// Builds the payload of a small profile that holds just a player name. The name is not checked
// here, and the result still needs container_bytes before it can stand as a file.
std::vector<uint8_t> profile_payload(const std::string &name)
{
    std::vector<uint8_t> value = {9, 4, 'g', 'a', 'm', 'e', 1, 0, 0, 0, 8};
    append_text(value, "username");
    value.push_back(7);
    // The length counts bytes, not characters: "Racer" gives 5, while a name of five two-byte
    // letters would give 10.
    append_u32(value, (uint32_t)name.size());
    append_text(value, name);
    return payload(value);
}

} // namespace

TEST_F(SaveFolderTest, NewProfileFilesAndTheBackupOfTheFirstSave)
{
    // Null for the callback and its user pointer leaves the writing to the save system itself.
    // Tests that need to watch or break a write pass Recorder::write instead.
    ASSERT_EQ(save_new_profile(2, "Racer", nullptr, nullptr), 1);
    EXPECT_EQ(save_current_slot(), 2);
    EXPECT_EQ(save_active_slot(), 2);
    EXPECT_STREQ(save_get_username(), "Racer");
    EXPECT_STREQ(save_status_text(), "");
    // The whole file is 40 bytes: a 32-byte container header, then the letters "VX8A" and the slot
    // number 2 in four bytes, lowest byte first.
    EXPECT_EQ(file("active_slot.ovx8"),
              (std::vector<uint8_t>{0x4f, 0x56, 0x58, 0x38, 0x53, 0x41, 0x56, 0x45, 0x01, 0x00, 0x00, 0x00, 0x20, 0x00,
                                    0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x4a, 0xbe, 0xe2, 0xc1,
                                    0x2f, 0x85, 0x38, 0x63, 0x56, 0x58, 0x38, 0x41, 0x02, 0x00, 0x00, 0x00}));
    // Kept so that the backup made by the next save can be compared with it byte for byte.
    std::vector<uint8_t> first = file("profile_2.ovx8");
    // The slices below reach up to byte 40. In a shorter file they would run past the end of the
    // vector, so the test has to stop here.
    ASSERT_GE(first.size(), 40u);
    // The 0x20 at byte 12 is 32, the offset at which the payload starts in the next check. Bytes
    // 16 to 31 of the header are left out of both comparisons.
    EXPECT_EQ(std::vector<uint8_t>(first.begin(), first.begin() + 16),
              (std::vector<uint8_t>{'O', 'V', 'X', '8', 'S', 'A', 'V', 'E', 1, 0, 0, 0, 0x20, 0, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(first.begin() + 32, first.begin() + 40),
              (std::vector<uint8_t>{'V', 'X', '8', 'G', 1, 0, 0, 0}));
    EXPECT_EQ(read_container(slot_file(2)).code, 1);
    // A backup is the previous file of the slot, and the first save has none to keep.
    EXPECT_FALSE(exists(slot_file(2) + ".bak"));

    /* the start of a career */
    SlotView view(2);
    ASSERT_TRUE(view.ok);
    EXPECT_EQ(view.m.get_str(view.m.game, "username"), "Racer");
    EXPECT_EQ(view.m.get_int(view.m.game, "money"), 10000);
    EXPECT_EQ(view.m.ints(view.m.get_array(view.m.get_obj(view.m.game, "calendar"), "today")),
              (std::vector<int64_t>{2005, 4, 2}));

    // A separate career stands in for play. SAVE_PULL_REPLACE puts it in place of the loaded tree,
    // so it brings its own username.
    GameMachine career;
    career.set_str(career.game, "username", "Racer");
    career.set_int(career.game, "money", 25000);
    ASSERT_EQ(save_pull_game_from_vm(career.vm, career.game, SAVE_PULL_REPLACE), 1);
    // A pull changes memory only. The flag stays up until a write succeeds, which the check after
    // save_write_now confirms.
    EXPECT_EQ(save_has_unsaved_changes(), 1);
    ASSERT_EQ(save_write_now(), 1);
    EXPECT_EQ(save_has_unsaved_changes(), 0);
    EXPECT_EQ(file("profile_2.ovx8.bak"), first);
    SlotView after(2);
    EXPECT_EQ(after.m.get_int(after.m.game, "money"), 25000);
}

// A new profile starts from fresh values even when another career is loaded: money goes back to
// 10000 and the old name is gone, but the "option" map is carried over.
TEST_F(SaveFolderTest, NewCareersKeepOnlyTheOptions)
{
    GameMachine m;
    m.set_str(m.game, "username", "Old");
    m.set_int(m.game, "money", 99);
    AdhocObject *option = m.child(m.game, "option");
    m.set_int(option, "race_laps", 3);
    ASSERT_EQ(save_pull_game_from_vm(m.vm, m.game, SAVE_PULL_REPLACE), 1);
    // Spaces at both ends of the name are cut off, while the one between the words stays.
    ASSERT_EQ(save_new_profile(4, "  Fresh Start  ", nullptr, nullptr), 1);
    EXPECT_STREQ(save_get_username(), "Fresh Start");
    // The fallback is 0, so reading 3 proves that the option was found and not defaulted.
    EXPECT_EQ(save_get_option_number("race_laps", 0), 3);
    SlotView view(4);
    EXPECT_EQ(view.m.get_int(view.m.game, "money"), 10000);
    EXPECT_EQ(view.m.get_int(view.m.get_obj(view.m.game, "option"), "race_laps"), 3);
}

TEST_F(SaveFolderTest, PlayerNamesAndEmptySlots)
{
    // A slot counts as taken when just its backup exists. Otherwise a new profile could displace a
    // career that can still be restored from it.
    put("profile_3.ovx8.bak", container_bytes(profile_payload("Other")));
    fs::create_directories(fs::u8path(path("profile_6.ovx8")));
    struct Case {
        const char *name;
        int slot;
        const char *status;
    } cases[] = {
        {"abcdefghijklmnopqrstuvwxy", 1, "Enter a player name (1 to 24 characters)."}, /* 25 characters */
        {"     ", 1, "Enter a player name (1 to 24 characters)."},
        {"", 1, "Enter a player name (1 to 24 characters)."},
        {"Tab\there", 1, "Enter a player name (1 to 24 characters)."},
        {"bad\xff", 1, "Enter a player name (1 to 24 characters)."},
        {"C1 \xc2\x85 control", 1, "Enter a player name (1 to 24 characters)."},
        {"Racer", 3, "Choose an empty save slot."}, /* only a ".bak" */
        {"Racer", 6, "Choose an empty save slot."}, /* a folder in the way */
        {"Racer", 0, "Choose an empty save slot."},
        {"Racer", 9, "Choose an empty save slot."},
    };
    // The names fail for different reasons: too long, blank once trimmed, empty, a tab, a byte
    // that is not UTF-8, and a control character that is valid UTF-8. The remaining rows pair a
    // good name with a taken slot or one outside 1 to 8.
    for (const Case &c : cases) {
        EXPECT_EQ(save_new_profile(c.slot, c.name, nullptr, nullptr), 0) << c.name;
        EXPECT_STREQ(save_status_text(), c.status) << c.name;
        // A refused profile must not become the current one, so no slot is loaded after any row.
        EXPECT_EQ(save_current_slot(), 0);
    }
    EXPECT_FALSE(exists(slot_file(3)));
    EXPECT_FALSE(exists(slot_file(1)));

    /* 24 characters of two bytes each fit, and come back whole */
    std::string accented;
    // This makes 24 characters but 48 bytes. A limit counted in bytes would refuse the name, and a
    // summary buffer sized for 24 bytes would cut it.
    for (int i = 0; i < 24; i++)
        accented += "\xc3\xa9";
    ASSERT_EQ(save_new_profile(1, accented.c_str(), nullptr, nullptr), 1);
    SaveSlotSummary summary;
    ASSERT_EQ(save_slot_summary(1, &summary), 1);
    EXPECT_EQ(std::string(summary.name), accented);
    // The name is fine this time; the refusal comes from slot 1 being taken by the profile just
    // made.
    EXPECT_EQ(save_new_profile(1, "Again", nullptr, nullptr), 0);
    EXPECT_STREQ(save_status_text(), "Choose an empty save slot.");
}

TEST_F(SaveFolderTest, DamagedSlotsLoadFromTheBackupAndTheNextWriteRepairs)
{
    ASSERT_EQ(save_new_profile(2, "Racer", nullptr, nullptr), 1);
    // save_write_now writes even though nothing has changed since the profile was made. This
    // second write is what creates the backup.
    ASSERT_EQ(save_write_now(), 1); /* now profile_2.ovx8.bak exists */
    std::vector<uint8_t> damaged = file("profile_2.ovx8");
    // Byte 40 lies beyond the 32-byte header and the first eight payload bytes, so the header
    // stays whole and the flipped bit damages the content alone.
    damaged[40] ^= 0x01;
    put("profile_2.ovx8", damaged);

    // Opening the folder again drops the loaded profile, so the load below has to go to the disk.
    save_open_folder(folder.c_str());
    // The reader answers 1 for a good main file, 2 when the backup had to serve, -2 for damage
    // with no usable backup and -3 for a newer version.
    EXPECT_EQ(read_container(slot_file(2)).code, 2);
    std::string said = captured_stderr_of([] { EXPECT_EQ(save_load_slot(2), 1); });
    EXPECT_NE(said.find("save: slot 2 restored from its backup copy"), std::string::npos) << said;
    // A tree restored from the backup counts as unsaved although nobody changed it. That is how
    // the next write comes to replace the damaged main file.
    EXPECT_EQ(save_has_unsaved_changes(), 1);
    EXPECT_STREQ(save_get_username(), "Racer");
    ASSERT_EQ(save_write_now(), 1);
    EXPECT_EQ(read_container(slot_file(2)).code, 1);

    /* without a ".bak" the same damage fails, keeping tree and slot */
    damaged = file("profile_2.ovx8");
    damaged[40] ^= 0x01;
    put("profile_2.ovx8", damaged);
    // With the backup gone there is nothing left to fall back on, so the same flipped bit now
    // makes the load fail.
    fs::remove(fs::u8path(slot_file(2) + ".bak"));
    EXPECT_EQ(read_container(slot_file(2)).code, -2);
    EXPECT_EQ(save_load_slot(2), 0);
    EXPECT_STREQ(save_status_text(), "The profile file and its backup copy are damaged.");
    EXPECT_EQ(save_current_slot(), 2);
    EXPECT_STREQ(save_get_username(), "Racer");
    /* and a write puts a whole file back */
    ASSERT_EQ(save_write_now(), 1);
    // The failed load left the old tree in memory, and the write needs only that tree, not a
    // readable file on disk.
    EXPECT_EQ(read_container(slot_file(2)).code, 1);
}

TEST_F(SaveFolderTest, NewerFilesAreNeitherLoadedNorOverwritten)
{
    ASSERT_EQ(save_new_profile(2, "Racer", nullptr, nullptr), 1);
    ASSERT_EQ(save_write_now(), 1);
    std::vector<uint8_t> bytes = file("profile_2.ovx8");
    // Byte 8 follows the eight letters "OVX8SAVE" and is the low byte of the version.
    bytes[8] = 2; /* container version 2 */
    put("profile_2.ovx8", bytes);
    std::vector<uint8_t> backup = file("profile_2.ovx8.bak");

    // The backup is still a valid version 1 file, yet the answer is -3 and not 2: a newer main
    // file is not passed over in favour of its backup.
    EXPECT_EQ(read_container(slot_file(2)).code, -3);
    EXPECT_EQ(save_write_now(), 0);
    EXPECT_STREQ(save_status_text(), "The profile could not be written.");
    // The refused write must leave both files as they were. Moving the newer file to ".bak" would
    // already lose the older backup.
    EXPECT_EQ(file("profile_2.ovx8"), bytes);
    EXPECT_EQ(file("profile_2.ovx8.bak"), backup);

    save_open_folder(folder.c_str());
    // The load also refuses to use the older backup, since that would quietly take the player back
    // to an earlier career.
    EXPECT_EQ(save_load_slot(2), 0);
    EXPECT_STREQ(save_status_text(), "The profile was written by a newer version of Kivo Engine.");
    EXPECT_EQ(save_current_slot(), 0);

    /* a newer tree inside a valid container reads the same */
    std::vector<uint8_t> tree = profile_payload("Racer");
    // Index 4 comes right after the letters "VX8G" and holds the version of the tree. The
    // container is built around the changed bytes, so it is valid itself and only the tree is
    // refused.
    tree[4] = 2;
    put("profile_5.ovx8", container_bytes(tree));
    EXPECT_EQ(save_load_slot(5), 0);
    EXPECT_STREQ(save_status_text(), "The profile was written by a newer version of Kivo Engine.");
}

TEST_F(SaveFolderTest, LoadFailuresKeepTheLoadedProfile)
{
    ASSERT_EQ(save_new_profile(1, "Keeper", nullptr, nullptr), 1);
    std::vector<uint8_t> nameless = payload({9, 0, 0, 0, 0, 0});
    put("profile_4.ovx8", container_bytes(nameless));
    std::vector<uint8_t> trailing = profile_payload("Racer");
    // One byte after a complete tree is enough to call the profile damaged, even though the
    // container around it is intact.
    trailing.push_back(0);
    put("profile_5.ovx8", container_bytes(trailing));
    // A folder under the profile's name gives a read error, which has its own message, apart from
    // those for an empty slot and a damaged file.
    fs::create_directories(fs::u8path(slot_file(6)));
    struct Case {
        int slot;
        std::string status;
    } cases[] = {
        {3, "Save slot 3 is empty."},
        {4, "The profile has no valid player name."},
        {5, "The profile file is damaged."},
        {6, "The profile file could not be read."},
        {0, "Choose a save slot from 1 to 8."},
        {9, "Choose a save slot from 1 to 8."},
    };
    // After each failure slot 1 and its name must still be loaded. A load that cleared the old
    // tree before checking the new file would fail here.
    for (const Case &c : cases) {
        EXPECT_EQ(save_load_slot(c.slot), 0) << c.slot;
        EXPECT_EQ(save_status_text(), c.status) << c.slot;
        EXPECT_EQ(save_current_slot(), 1);
        EXPECT_STREQ(save_get_username(), "Keeper");
    }
    // The summary pointer may be null when only the answer matters: -2 for a profile that cannot
    // be used, 0 for an empty slot.
    EXPECT_EQ(save_slot_summary(4, nullptr), -2);
    EXPECT_EQ(save_slot_summary(3, nullptr), 0);

    // A null folder turns saving off, and both load and write then fail with the same message.
    save_open_folder(nullptr);
    EXPECT_EQ(save_load_slot(1), 0);
    EXPECT_STREQ(save_status_text(), "Saving is off: no save folder.");
    EXPECT_EQ(save_write_now(), 0);
    EXPECT_STREQ(save_status_text(), "Saving is off: no save folder.");
}

TEST_F(SaveFolderTest, RenameWritesAndPutsTheOldNameBackOnFailure)
{
    EXPECT_EQ(save_rename_profile("Nobody", nullptr, nullptr), 0);
    EXPECT_STREQ(save_status_text(), "No player profile is loaded.");
    ASSERT_EQ(save_new_profile(7, "Before", nullptr, nullptr), 1);
    EXPECT_EQ(save_rename_profile(" ", nullptr, nullptr), 0);
    EXPECT_STREQ(save_status_text(), "Enter a valid player name.");

    Recorder failing;
    // The writer now refuses without touching the file, so the rename fails after the new name has
    // already been accepted.
    failing.answer = 0;
    EXPECT_EQ(save_rename_profile("After", Recorder::write, &failing), 0);
    EXPECT_STREQ(save_status_text(), "The profile could not be written.");
    EXPECT_STREQ(save_get_username(), "Before");
    SaveSlotSummary summary;
    // The summary comes from the slot's file, so this checks the name on disk, while the check
    // above covers the one in memory.
    ASSERT_EQ(save_slot_summary(7, &summary), 1);
    EXPECT_STREQ(summary.name, "Before");

    ASSERT_EQ(save_rename_profile(" After ", nullptr, nullptr), 1);
    EXPECT_STREQ(save_get_username(), "After");
    ASSERT_EQ(save_slot_summary(7, &summary), 1);
    EXPECT_STREQ(summary.name, "After");
}

TEST_F(SaveFolderTest, CallbacksGetTheSlotPathsAndRunWhileTheStateIsBusy)
{
    Recorder recorder;
    std::vector<std::string> seen;
    // The callback runs once for each file written. Making a profile writes two, so it adds six
    // texts to seen, and each must be the busy message.
    recorder.during = [&] {
        EXPECT_EQ(save_busy(), 1);
        /* a frame drawn meanwhile may try any slot operation */
        EXPECT_EQ(save_load_slot(3), 0);
        seen.push_back(save_status_text());
        EXPECT_EQ(save_write_now(), 0);
        seen.push_back(save_status_text());
        EXPECT_EQ(save_new_profile(5, "Second", nullptr, nullptr), 0);
        seen.push_back(save_status_text());
    };
    ASSERT_EQ(save_new_profile(3, "First", Recorder::write, &recorder), 1);
    EXPECT_EQ(save_busy(), 0);
    // The profile is written first and the active slot record second, so the record is not written
    // before the profile it names exists.
    EXPECT_EQ(recorder.paths, (std::vector<std::string>{slot_file(3), path("active_slot.ovx8")}));
    for (const std::string &text : seen)
        EXPECT_EQ(text, "The save system is busy.");
    EXPECT_FALSE(exists(slot_file(5)));

    recorder.paths.clear();
    // A plain write touches the profile alone; the active slot is recorded when a profile is made
    // or loaded.
    ASSERT_EQ(save_write_slot(Recorder::write, &recorder), 1);
    EXPECT_EQ(recorder.paths, (std::vector<std::string>{slot_file(3)}));

    /* a load through the reader records its slot through the writer */
    ASSERT_EQ(save_new_profile(4, "Other", nullptr, nullptr), 1);
    // The new profile took over as active slot, so the load of slot 3 below has a real change to
    // record.
    EXPECT_EQ(save_active_slot(), 4);
    Recorder reader;
    // The reader and the writer share one user pointer here, which is why a single Recorder sees
    // both calls and their order.
    ASSERT_EQ(save_load_slot_ex(3, Recorder::read, Recorder::write, &reader), 1);
    EXPECT_EQ(reader.paths, (std::vector<std::string>{slot_file(3), path("active_slot.ovx8")}));
    EXPECT_EQ(save_active_slot(), 3);
    EXPECT_STREQ(save_get_username(), "First");

    /* a change pulled during a write stays unsaved */
    GameMachine m;
    m.set_str(m.game, "username", "First");
    // Unlike the slot operations, a pull is allowed while a write is running. The bytes being
    // written were made before it, so the write succeeds but the new tree is not on disk yet.
    recorder.during = [&] { save_pull_game_from_vm(m.vm, m.game, SAVE_PULL_REPLACE); };
    ASSERT_EQ(save_write_slot(Recorder::write, &recorder), 1);
    EXPECT_EQ(save_has_unsaved_changes(), 1);

    /* the state reset under a callback: the operation gives up */
    recorder.during = [] { save_reset(); };
    // The recorder itself writes its file and answers 1. The operation still returns 0, because
    // the state it began with no longer exists when the callback returns.
    EXPECT_EQ(save_write_slot(Recorder::write, &recorder), 0);
    EXPECT_EQ(save_current_slot(), 0);
    save_open_folder(folder.c_str());
    // Opening the same folder again also counts as a reset. The read that was under way succeeds,
    // but its result is thrown away and no slot becomes current.
    recorder.during = [&] { save_open_folder(folder.c_str()); };
    EXPECT_EQ(save_load_slot_ex(3, Recorder::read, nullptr, &recorder), 0);
    EXPECT_EQ(save_current_slot(), 0);
    EXPECT_EQ(save_busy(), 0);
}

TEST_F(SaveFolderTest, ImportsOfProfileFilesFillEmptySlotsWithoutLoadingThem)
{
    ASSERT_EQ(save_new_profile(1, "Current", nullptr, nullptr), 1);
    std::string good = dir.write("elsewhere/racer.ovx8", container_bytes(profile_payload("Imported")));
    // An import only fills the slot. The current slot and the loaded name stay as they were,
    // unlike after save_new_profile.
    ASSERT_EQ(save_import_to_slot(5, good.c_str(), nullptr, nullptr), 1);
    EXPECT_EQ(save_current_slot(), 1);
    EXPECT_STREQ(save_get_username(), "Current");
    SaveSlotSummary summary;
    ASSERT_EQ(save_slot_summary(5, &summary), 1);
    EXPECT_STREQ(summary.name, "Imported");
    // The payload arrives byte for byte, without being rebuilt from a parsed tree.
    EXPECT_EQ(slot_payload(5), profile_payload("Imported"));

    /* a damaged file with a valid ".bak" imports the ".bak" */
    std::vector<uint8_t> broken = container_bytes(profile_payload("Broken"));
    // Byte 50 lies in the payload, so the header of this file is still good.
    broken[50] ^= 1;
    std::string with_backup = dir.write("elsewhere/b.ovx8", broken);
    dir.write("elsewhere/b.ovx8.bak", container_bytes(profile_payload("Backup")));
    ASSERT_EQ(save_import_to_slot(6, with_backup.c_str(), nullptr, nullptr), 1);
    ASSERT_EQ(save_slot_summary(6, &summary), 1);
    EXPECT_STREQ(summary.name, "Backup");

    ContainerSpec newer;
    newer.version = 2;
    struct Case {
        std::string file;
        std::vector<uint8_t> bytes;
        int slot;
        std::string status;
    } cases[] = {
        {"nameless.ovx8", container_bytes(payload({9, 0, 0, 0, 0, 0})), 2, "The profile has no valid player name."},
        {"damaged.ovx8", std::vector<uint8_t>(broken.begin(), broken.end() - 3), 2,
         "The profile file and its backup copy are damaged."},
        {"newer.ovx8", container_bytes(profile_payload("X"), newer), 2,
         "The profile was written by a newer version of Kivo Engine."},
        {"occupied.ovx8", container_bytes(profile_payload("X")), 1, "Choose an empty save slot."},
        {"card.bin", bytes_of("Tavo KZ7 Memory Card Format \x01\x02 the rest of a card"), 2,
         "memory card images cannot be read yet (their layout is not known)"},
        {"career.KZS", bytes_of("whatever a kzs holds"), 2, ".kzs files cannot be read yet (their layout is not known)"},
        {"BATVKU/GAMEDATA", bytes_of("a console career save"), 2,
         "Console career saves cannot be converted yet: their layout is not known."},
    };
    std::vector<uint8_t> slot1 = file("profile_1.ovx8");
    // Each row fails before anything is written to slot 2, so that slot stays free for the next
    // row. The upper-case ".KZS" row shows that the ending is matched without regard to case.
    for (const Case &c : cases) {
        std::string source = dir.write("elsewhere/" + c.file, c.bytes);
        EXPECT_EQ(save_import_to_slot(c.slot, source.c_str(), nullptr, nullptr), 0) << c.file;
        EXPECT_EQ(save_status_text(), c.status) << c.file;
        EXPECT_FALSE(exists(slot_file(2))) << c.file;
    }
    EXPECT_EQ(save_import_to_slot(2, path("missing.ovx8").c_str(), nullptr, nullptr), 0);
    EXPECT_EQ(file("profile_1.ovx8"), slot1);
    // Only slots 1, 5 and 6 were filled in this test; a failed import must not leave a file in any
    // of the others.
    for (int slot : {2, 3, 4, 7, 8})
        EXPECT_FALSE(exists(slot_file(slot))) << slot;
}

TEST_F(SaveFolderTest, StartupLoadsTheActiveSlotAndSummariesTellTheirSource)
{
    ASSERT_EQ(save_new_profile(6, "Sixth", nullptr, nullptr), 1);
    // The second write creates the backup that the summary relies on once the main file is
    // removed.
    ASSERT_EQ(save_write_now(), 1);
    // Clearing the state and then starting up plays the part of a new process: the slot and name
    // below can come only from the files.
    save_reset();
    save_startup(folder.c_str());
    EXPECT_EQ(save_active_slot(), 6);
    EXPECT_EQ(save_current_slot(), 6);
    EXPECT_STREQ(save_get_username(), "Sixth");

    fs::remove(fs::u8path(slot_file(6)));
    SaveSlotSummary summary;
    // The answer 2 says that the summary was read from the backup, and summary.source repeats it.
    ASSERT_EQ(save_slot_summary(6, &summary), 2);
    EXPECT_EQ(summary.source, 2);
    EXPECT_STREQ(summary.name, "Sixth");
    EXPECT_NEAR((double)summary.write_time, (double)std::time(nullptr), 60.0);

    /* anything but "VX8A" and a slot 0..8 records no slot */
    for (const std::vector<uint8_t> &bad : {bytes_of("VX8A\x09\x00\x00\x00"), bytes_of("VX8B\x02\x00\x00\x00"),
                                            bytes_of("VX8A\x02\x00\x00")}) {
        // The container around each record is valid, so it is the content that gets refused: slot
        // 9 is out of range, the second has a wrong letter, and the third is seven bytes long
        // instead of eight.
        put("active_slot.ovx8", container_bytes(bad));
        // A good backup could otherwise answer for the bad record and hide the result. Removing a
        // file that does not exist is no error for this call.
        fs::remove(fs::u8path(path("active_slot.ovx8.bak")));
        save_open_folder(folder.c_str());
        EXPECT_EQ(save_active_slot(), 0);
    }
}

TEST_F(SaveFolderTest, CareersReloadWithTheirCarsAndBlobs)
{
    GameMachine m;
    m.set_str(m.game, "username", "Racer");
    AdhocObject *garage = m.child(m.game, "garage");
    std::vector<AdhocValue> cars;
    for (int i = 0; i < 2; i++) {
        AdhocObject *car = m.object("car", garage);
        std::vector<uint8_t> record(1208);
        // The pattern wraps at 256 and differs between the cars: at k = 40 the first gets 280,
        // stored as 24, and the second 281, stored as 25. Swapped or shifted records would
        // therefore show.
        for (size_t k = 0; k < record.size(); k++)
            record[k] = (uint8_t)(k * 7 + i);
        ASSERT_EQ(game_write_blob(m.vm, car, "full_car_kz7", record.data(), record.size()), 1);
        cars.push_back(GameMachine::obj_value(car));
    }
    m.set_obj(garage, "cars", m.array(cars));
    // The profile comes first because making one starts a fresh career. The pull then replaces
    // that with the career holding the cars, and the write stores it.
    ASSERT_EQ(save_new_profile(2, "Racer", nullptr, nullptr), 1);
    ASSERT_EQ(save_pull_game_from_vm(m.vm, m.game, SAVE_PULL_REPLACE), 1);
    ASSERT_EQ(save_write_now(), 1);
    save_reset();
    save_startup(folder.c_str());
    TreeView view;
    AdhocObject *loaded = view.m.get_array(view.m.get_obj(view.m.game, "garage"), "cars");
    // Both this check and the length check must stop the test, since the loop below reads from the
    // array.
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(adhoc_array_length(loaded), 2);
    for (int i = 0; i < 2; i++) {
        AdhocValue a, b;
        adhoc_array_get(&a, loaded, i);
        adhoc_array_get(&b, m.get_array(garage, "cars"), i);
        FullCarRecord x, y;
        // Each car is decoded on both sides, in the machine that owns it, and the decoded records
        // are compared rather than the stored blobs.
        ASSERT_EQ(game_read_full_car(view.m.vm, adhoc_as_object(&a, ADHOC_KIND_OBJECT), &x), 1);
        ASSERT_EQ(game_read_full_car(m.vm, adhoc_as_object(&b, ADHOC_KIND_OBJECT), &y), 1);
        EXPECT_EQ(memcmp(&x, &y, sizeof x), 0);
    }
}

TEST_F(SaveFolderTest, LargeCareersEndingInAnIntSaveTwiceAndReadBackEqual)
{
    ASSERT_EQ(save_new_profile(3, "Racer", nullptr, nullptr), 1);
    GameMachine career;
    career.set_str(career.game, "username", "Racer");
    std::vector<AdhocValue> notes;
    // The 3000 notes of 1000 characters make a payload of more than 3,000,000 bytes. The letters
    // repeat after 26 notes, so note 26 is all "a" again.
    for (int i = 0; i < 3000; i++)
        notes.push_back(career.str(std::string(1000, (char)('a' + i % 26))));
    career.set_obj(career.game, "notes", career.array(notes));
    std::vector<uint8_t> first;
    for (int money : {25000, 26000}) {
        // The money is added after the notes, which leaves an integer as the last value of the
        // tree.
        career.set_int(career.game, "money", money);
        ASSERT_EQ(save_pull_game_from_vm(career.vm, career.game, SAVE_PULL_REPLACE), 1);
        /* the write comes first: each tree outgrows the last payload's buffer */
        ASSERT_EQ(save_write_now(), 1) << save_status_text();
        EXPECT_STREQ(save_status_text(), "");
        std::vector<uint8_t> expected = serialized(save_game_tree());
        ASSERT_GT(expected.size(), 3000000u);
        EXPECT_EQ(slot_payload(3), expected);
        // The first round has no earlier file to compare with. In the second, the backup must
        // equal the file saved with 25000.
        if (!first.empty()) {
            EXPECT_EQ(file("profile_3.ovx8.bak"), first);
        }
        first = file("profile_3.ovx8");
    }
    SlotView view(3);
    ASSERT_TRUE(view.ok);
    EXPECT_EQ(view.m.get_int(view.m.game, "money"), 26000);
    EXPECT_EQ(adhoc_array_length(view.m.get_array(view.m.game, "notes")), 3000);
}

TEST_F(SaveFolderTest, StaleTemporaryFilesOfASlotDoNotStopItsSaves)
{
    ASSERT_EQ(save_new_profile(4, "Racer", nullptr, nullptr), 1);
    /* what 150 saves killed midway leave, under this process's id as a
     * process namespace or Windows would give it again */
#ifdef _WIN32
    std::string id = std::to_string(GetCurrentProcessId());
#else
    std::string id = std::to_string(getpid());
#endif
    std::vector<std::string> stale;
    // Numbers 0 to 149 are taken for both the profile and its backup, 300 files in all. A save
    // that gave up after a fixed number of taken names could fail here.
    for (int n = 0; n < 150; n++) {
        stale.push_back("profile_4.ovx8.tmp-" + id + "-" + std::to_string(n));
        stale.push_back("profile_4.ovx8.bak.tmp-" + id + "-" + std::to_string(n));
    }
    for (const std::string &name : stale)
        put(name, std::vector<uint8_t>(4096, 0xA5));
    // This name shares the prefix but lacks the process id and number, so the cleanup must leave
    // it alone.
    put("profile_4.ovx8.tmp-notes.txt", bytes_of("kept"));
    GameMachine career;
    career.set_str(career.game, "username", "Racer");
    // Two saves in a row must succeed with the leftovers present, and the slot must end with the
    // second amount, 26000.
    for (int money : {25000, 26000}) {
        career.set_int(career.game, "money", money);
        ASSERT_EQ(save_pull_game_from_vm(career.vm, career.game, SAVE_PULL_REPLACE), 1);
        ASSERT_EQ(save_write_now(), 1) << save_status_text();
    }
    for (const std::string &name : stale)
        EXPECT_FALSE(exists(path(name))) << name;
    EXPECT_TRUE(exists(path("profile_4.ovx8.tmp-notes.txt")));
    SlotView view(4);
    ASSERT_TRUE(view.ok);
    EXPECT_EQ(view.m.get_int(view.m.game, "money"), 26000);
}
