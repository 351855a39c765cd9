/* Player packages: an export read back by zip tools and imported into a
 * fresh folder; packages from zip tools and from the raw writer with
 * every entry a package may not hold, each refused before anything
 * moves; conflicts with files already there. */
#include "game/package/package.h"
#include "tests/game/game_save_env.h"
#include "tools/fixture/fixture_zip.h"

#include <map>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {


// Installs a hook table in which only the replay name rule is set; the braces leave its other
// members zero. With this rule in place Bad-Name.ovx8 is left out of an export and refused in an
// import, which the tests below count on.
void use_replay_rule()
{
    GameRaceHooks hooks{};
    hooks.replay_check_name = replay_name_rule;
    game_set_race_hooks(&hooks);
}

/* relative path -> bytes of every file below a folder ("/" ending: a folder) */
std::map<std::string, std::vector<uint8_t>> tree_of(const std::string &root)
{
    std::map<std::string, std::vector<uint8_t>> tree;
    fs::path base = fs::u8path(root);
    for (auto it = fs::recursive_directory_iterator(base); it != fs::recursive_directory_iterator(); ++it) {
        // Keys are relative and use forward slashes on each host, so trees can be compared as
        // plain maps. A folder gets its own key with no bytes, so an empty folder left behind by
        // an import shows up as a difference too.
        std::string key = fs::relative(it->path(), base).generic_string();
        if (it->is_directory())
            tree[key + "/"] = {};
        else
            tree[key] = fixture_read_file(it->path().string());
    }
    return tree;
}

// Builds a profile file by hand, without the save code, so a test can have a profile of a given
// name while another one stays loaded. The name goes in behind its 32-bit length, and the whole is
// wrapped as a container like a file the game would read.
std::vector<uint8_t> profile_container(const std::string &name)
{
    std::vector<uint8_t> value = {9, 4, 'g', 'a', 'm', 'e', 1, 0, 0, 0, 8};
    append_text(value, "username");
    value.push_back(7);
    append_u32(value, (uint32_t)name.size());
    append_text(value, name);
    return container_bytes(payload(value));
}

// Repeatable bytes: the same size and seed give the same contents, so a test can work out the
// expected file again instead of keeping it. Only bits 13 to 20 of the sum reach the result, which
// makes it the same for a 32-bit and a 64-bit size_t. With seed 1, byte 0 is 0 and byte 1 is 187.
std::vector<uint8_t> pseudo(size_t n, unsigned seed)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; i++)
        v[i] = (uint8_t)((i * 2654435761u + seed) >> 13);
    return v;
}

using Files = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

/* a package of the raw writer: manifest, then the files as given */
std::vector<uint8_t> raw_package(const Files &files, const std::string &player = "Racer")
{
    // The manifest is made from the same list as the entries, so the two agree here whatever the
    // caller put into the list. A package whose manifest and zip must differ has to be put
    // together by the test itself.
    std::string manifest = fixture_package_manifest(player, files);
    // The first place is kept for the manifest, ahead of the files.
    std::vector<FixtureZipEntry> entries(1);
    entries[0].name = "manifest.ini";
    entries[0].data = bytes_of(manifest);
    for (const auto &f : files) {
        FixtureZipEntry e;
        e.name = f.first;
        e.data = f.second;
        e.deflate = true;
        entries.push_back(e);
    }
    return fixture_zip(entries);
}

// The starting point of the raw packages, and its order matters: tests replace or erase element 0
// as the profile and take the last element to be photos/p1.png. The size 500 of that photo is also
// searched for as text in the manifest, so a change here has to be followed there.
Files good_files()
{
    return {{"profile.ovx8", profile_container("Racer")},
            {"replays/replay_20260101_120000.ovx8", pseudo(3000, 1)},
            {"photos/p1.png", pseudo(500, 2)}};
}

// Counts the progress calls of an export or import. The user pointer given along with step must
// point to a Progress, as step casts it back unchecked.
struct Progress {
    int calls = 0;
    static void step(void *user) { static_cast<Progress *>(user)->calls++; }
};

class PackageTest : public SaveFolderTest {
  protected:
    // Zips and other helper files go here and not into the save folder, whose whole tree is
    // compared before and after a refused import.
    FixtureTempDir outside;
    // Holds nothing defined until a package call or the test itself writes to it, so it is only
    // worth reading after one of those.
    char status[PACKAGE_STATUS_SIZE];

    void SetUp() override
    {
        SaveFolderTest::SetUp();
        use_replay_rule();
    }
    // Imports with the default way of writing the profile and without progress calls. The slot has
    // to be empty, or the import is refused for that reason before the package's own contents
    // matter to the test.
    int import_file(const std::string &file, int slot = 5)
    {
        return package_import_player(slot, file.c_str(), nullptr, nullptr, nullptr, status);
    }
    // An import unpacks into a folder right in the save folder whose name starts with this prefix,
    // so looking at the top level is enough. rfind with position 0 matches only at the start of
    // the name.
    bool no_unpack_folder_left() const
    {
        for (const auto &entry : fs::directory_iterator(fs::u8path(folder)))
            if (entry.path().filename().string().rfind(".kivo-import-", 0) == 0)
                return false;
        return true;
    }
};

} // namespace

TEST_F(PackageTest, ExportReadsBackInZipToolsAndImportsIntoAFreshFolder)
{
    ASSERT_EQ(save_new_profile(2, "Racer", nullptr, nullptr), 1);
    std::vector<uint8_t> replay = container_bytes(pseudo(5000, 3));
    put("replays/replay_20260101_120000.ovx8", replay);
    put("replays/bestlap_20260102_130000.ovx8", container_bytes(pseudo(700, 4)));
    put("replays/playlist.ovx8l", container_bytes(bytes_of("VX8L\x00\x00\x00\x00")));
    // This name and the next three must stay out of the package: a backup, a name against the
    // replay rule, a deleted replay and a half-written one. They hold the same good bytes as the
    // real replay, so only the name can be the reason.
    put("replays/replay_20260101_120000.ovx8.bak", replay);
    put("replays/Bad-Name.ovx8", replay);
    put("replays/replay_x.ovx8.deleted", replay);
    put("replays/replay_y.ovx8.tmp-1-2", replay);
    std::vector<uint8_t> photo = pseudo(20000, 5);
    put("photos/photo_0001.png", photo);
    put("photos/slideshow.list", std::vector<uint8_t>(64, 0));
    put("photos/notes.txt", bytes_of("not a photo"));
    put("films/kz7_bafilm_film01.ovx8film", container_bytes(pseudo(900, 6)));
    // The profile of another slot, which an export of slot 2 must not carry along.
    put("profile_3.ovx8", profile_container("Someone else"));
#ifndef _WIN32
    // The link has a name that would do for a photo, but its bytes lie outside the save folder.
    // Neither the entry list nor the imported folder may show it.
    outside.write("secret.png", bytes_of("outside the save folder"));
    ASSERT_EQ(symlink((outside.path() + "secret.png").c_str(), path("photos/linked.png").c_str()), 0);
#endif

    std::string zip = outside.path() + "p.zip";
    Progress progress;
    ASSERT_EQ(package_export_player(2, zip.c_str(), Progress::step, &progress, status), 1) << status;
    EXPECT_STREQ(status, "");
    EXPECT_GE(progress.calls, 1);
    // No temporary file may stay next to a finished package.
    EXPECT_FALSE(exists(zip + ".tmp"));

    // The order counts as well as the names, because the listing is compared as one text:
    // manifest, profile, then replays, photos and films, sorted by name within each folder.
    const std::vector<std::string> expected_entries = {
        "manifest.ini",
        "profile.ovx8",
        "replays/bestlap_20260102_130000.ovx8",
        "replays/playlist.ovx8l",
        "replays/replay_20260101_120000.ovx8",
        "photos/photo_0001.png",
        "photos/slideshow.list",
        "films/kz7_bafilm_film01.ovx8film",
    };
    // Without unzip on the host only these checks fall away; the export is still proved by the
    // import further down.
    if (fixture_have_tool("unzip")) {
        std::string list = outside.path() + "list.txt";
        ASSERT_EQ(fixture_run("unzip -Z1 \"" + zip + "\" > \"" + list + "\""), 0);
        std::vector<uint8_t> listed = fixture_read_file(list);
        std::string text(listed.begin(), listed.end()), expected;
        for (const std::string &e : expected_entries)
            expected += e + "\n";
        EXPECT_EQ(text, expected);
        EXPECT_EQ(fixture_run("unzip -tq \"" + zip + "\" > /dev/null"), 0);
        ASSERT_EQ(fixture_run("unzip -p \"" + zip + "\" manifest.ini > \"" + list + "\""), 0);
        listed = fixture_read_file(list);
        text.assign(listed.begin(), listed.end());
        // The comparison stops at "created=" because the value behind it changes from run to run.
        EXPECT_EQ(text.rfind("KivoPlayerPackage=1\nplayer=Racer\ncreated=", 0), 0u) << text;
        EXPECT_NE(text.find("entry=profile.ovx8;"), std::string::npos) << text;
    }

    /* into slot 5 of a fresh folder */
    std::vector<uint8_t> slot2 = file("profile_2.ovx8");
    FixtureTempDir fresh;
    // The temporary folder's path ends in a slash, which is cut off here. Other tests open a
    // folder with the slash left on, so both forms are in use.
    std::string fresh_folder = fresh.path().substr(0, fresh.path().size() - 1);
    save_open_folder(fresh_folder.c_str());
    Progress back;
    ASSERT_EQ(package_import_player(5, zip.c_str(), nullptr, Progress::step, &back, status), 1) << status;
    // The package holds seven files besides the manifest, so fewer calls would mean that a file
    // went by without progress.
    EXPECT_GE(back.calls, 7);
    SaveSlotSummary summary;
    ASSERT_EQ(save_slot_summary(5, &summary), 1);
    EXPECT_STREQ(summary.name, "Racer");
    // The profile arrives byte for byte, although it left slot 2 and now sits in slot 5; the slot
    // number is in the file name only.
    EXPECT_EQ(fixture_read_file(fresh.path() + "profile_5.ovx8"), slot2);
    EXPECT_EQ(fixture_read_file(fresh.path() + "replays/replay_20260101_120000.ovx8"), replay);
    EXPECT_EQ(fixture_read_file(fresh.path() + "photos/photo_0001.png"), photo);
    EXPECT_TRUE(exists(fresh.path() + "films/kz7_bafilm_film01.ovx8film"));
    EXPECT_FALSE(exists(fresh.path() + "photos/notes.txt"));
    EXPECT_FALSE(exists(fresh.path() + "photos/linked.png"));
    EXPECT_FALSE(exists(fresh.path() + "replays/Bad-Name.ovx8"));
    EXPECT_EQ(save_current_slot(), 0); /* imported, not loaded */
    for (const auto &entry : fs::directory_iterator(fs::u8path(fresh_folder)))
        EXPECT_NE(entry.path().filename().string().rfind(".kivo-import-", 0), 0u) << entry.path();

    /* the same package again: its slot is taken */
    EXPECT_EQ(package_import_player(5, zip.c_str(), nullptr, nullptr, nullptr, status), 0);
    EXPECT_STREQ(status, "Choose an empty save slot.");
    EXPECT_STREQ(save_status_text(), "Choose an empty save slot.");
    /* into slot 6 everything equal is there already */
    ASSERT_EQ(package_import_player(6, zip.c_str(), nullptr, nullptr, nullptr, status), 1) << status;
}

TEST_F(PackageTest, ExportWritesUnsavedChangesFirstAndNeedsAProfile)
{
    // Slot 4 has no profile yet, so the export must fail and leave no zip behind.
    EXPECT_EQ(package_export_player(4, (outside.path() + "none.zip").c_str(), nullptr, nullptr, status), 0);
    EXPECT_STREQ(status, "Save slot 4 holds no readable profile.");
    EXPECT_FALSE(exists(outside.path() + "none.zip"));

    ASSERT_EQ(save_new_profile(4, "Racer", nullptr, nullptr), 1);
    GameMachine m;
    m.set_str(m.game, "username", "Racer");
    m.set_int(m.game, "money", 123456);
    // The changed money is now in the save state but not yet in the file. The export has to write
    // it first, which the check for unsaved changes afterwards proves.
    ASSERT_EQ(save_pull_game_from_vm(m.vm, m.game, SAVE_PULL_REPLACE), 1);
    ASSERT_EQ(package_export_player(4, (outside.path() + "p.zip").c_str(), nullptr, nullptr, status), 1) << status;
    EXPECT_EQ(save_has_unsaved_changes(), 0);

    /* only the ".bak" is whole: the package carries that */
    std::vector<uint8_t> backup = file("profile_4.ovx8");
    // A second write turns the file just read into the ".bak". The read must come first, since
    // these are the bytes the package is expected to carry at the end.
    ASSERT_EQ(save_write_now(), 1);
    std::vector<uint8_t> broken = file("profile_4.ovx8");
    // One flipped bit is enough to make the profile unreadable, so the export has to fall back to
    // the backup.
    broken[45] ^= 1;
    put("profile_4.ovx8", broken);
    ASSERT_EQ(package_export_player(4, (outside.path() + "q.zip").c_str(), nullptr, nullptr, status), 1) << status;
    FixtureTempDir fresh;
    save_open_folder(fresh.path().c_str());
    ASSERT_EQ(package_import_player(1, (outside.path() + "q.zip").c_str(), nullptr, nullptr, nullptr, status), 1);
    EXPECT_EQ(fixture_read_file(fresh.path() + "profile_1.ovx8"), backup);

    // With no folder open the export fails for this reason and not for an empty slot, so the
    // message differs from the one at the start.
    save_open_folder(nullptr);
    EXPECT_EQ(package_export_player(4, (outside.path() + "r.zip").c_str(), nullptr, nullptr, status), 0);
    EXPECT_STREQ(status, "Saving is off: no save folder.");
}

TEST_F(PackageTest, RefusedPackagesMoveNothingAndLeaveNoUnpackFolder)
{
    // A loaded profile and a photo of its own give the refused imports something to damage; both
    // are checked again after the cases.
    ASSERT_EQ(save_new_profile(1, "Keeper", nullptr, nullptr), 1);
    ASSERT_EQ(save_write_now(), 1);
    put("photos/own.png", pseudo(100, 9));

    // The edit runs before the manifest is made, so an added file is listed correctly. The refusal
    // then comes from the entry itself and not from a manifest that disagrees.
    auto with = [](std::function<void(Files &)> edit) {
        Files f = good_files();
        edit(f);
        return raw_package(f);
    };
    auto add = [](const std::string &name, std::vector<uint8_t> data = {1, 2, 3}) {
        // Name and data are captured by value because the returned function is called later,
        // inside with().
        return [name, data](Files &f) { f.push_back({name, data}); };
    };
    /* entries the raw writer makes with their own flags */
    auto with_entry = [](FixtureZipEntry extra) {
        Files f = good_files();
        std::vector<uint8_t> zip;
        Files listed = f;
        listed.push_back({extra.name, extra.data});
        std::vector<FixtureZipEntry> entries(1);
        entries[0].name = "manifest.ini";
        entries[0].data = bytes_of(fixture_package_manifest("Racer", listed));
        for (const auto &file : f) {
            FixtureZipEntry e;
            e.name = file.first;
            e.data = file.second;
            entries.push_back(e);
        }
        entries.push_back(extra);
        return fixture_zip(entries);
    };
    FixtureZipEntry link;
    link.name = "photos/link.png";
    link.data = bytes_of("../../../outside/secret.png");
    // The type bits 0120000 mark a symbolic link, and the entry's data is then the link's target.
    // The name alone would pass as a photo.
    link.unix_mode = 0120777;
    FixtureZipEntry folder_mode;
    folder_mode.name = "photos/dir.png";
    // The type bits 040000 mark a folder, although the name looks like a file.
    folder_mode.unix_mode = 040755;
    FixtureZipEntry dos_folder;
    dos_folder.name = "photos/dos.png";
    // No Unix mode here, so the MS-DOS folder bit 0x10 is the only sign that this entry is a
    // folder.
    dos_folder.unix_mode = 0;
    dos_folder.dos_attributes = 0x10;
    FixtureZipEntry directory;
    directory.name = "photos/";
    directory.unix_mode = 040755;
    FixtureZipEntry encrypted;
    encrypted.name = "photos/locked.png";
    encrypted.data = pseudo(40, 1);
    encrypted.encrypted = true;
    FixtureZipEntry bad_crc;
    bad_crc.name = "photos/crc.png";
    bad_crc.data = pseudo(4000, 2);
    bad_crc.deflate = true;
    // The compressed data itself is whole; only the recorded checksum is wrong, so the entry has
    // to be unpacked before it can be refused.
    bad_crc.crc = 0x12345678;
    FixtureZipEntry lying_size;
    lying_size.name = "photos/lie.png";
    lying_size.data = pseudo(4000, 3);
    // The zip claims 10 bytes while the entry yields 4000.
    lying_size.uncompressed = 10;

    /* the manifest says fewer bytes than the entry yields */
    Files short_listed = good_files();
    std::string manifest = fixture_package_manifest("Racer", short_listed);
    size_t at = manifest.find("entry=photos/p1.png;500;");
    // The searched text is 24 characters long, and its replacement has the same length, so the
    // rest of the line stays as it was. If the manifest's format or the photo's size changes, find
    // gives npos and replace throws instead of testing nothing.
    manifest.replace(at, 24, "entry=photos/p1.png;499;");
    std::vector<FixtureZipEntry> lying_manifest(1);
    lying_manifest[0].name = "manifest.ini";
    lying_manifest[0].data = bytes_of(manifest);
    for (const auto &f : short_listed) {
        FixtureZipEntry e;
        e.name = f.first;
        e.data = f.second;
        lying_manifest.push_back(e);
    }

    Files nameless = good_files();
    // A whole container whose contents carry no username, unlike the text in the next case, which
    // is no container at all.
    nameless[0].second = container_bytes(payload({9, 0, 0, 0, 0, 0}));
    Files no_container = good_files();
    no_container[0].second = bytes_of("not a container at all, but long enough");
    Files many;
    many.push_back(good_files()[0]);
    // One profile and PACKAGE_MAX_ENTRIES - 1 photos make exactly PACKAGE_MAX_ENTRIES files; the
    // manifest that raw_package adds makes it one entry too many. The names all differ, so no
    // repeat can be the reason.
    for (int i = 0; i < PACKAGE_MAX_ENTRIES - 1; i++)
        many.push_back({"photos/p" + std::to_string(i) + ".png", {(uint8_t)i}});

    std::vector<FixtureZipEntry> profile_first(1);
    profile_first[0].name = "profile.ovx8";
    profile_first[0].data = profile_container("Racer");

    // Each case should break one rule only, and its text is what a failed check prints. Some pairs
    // belong together: photos/P1.png and photos/p1.png would be one file on a file system that
    // ignores case, and CON.png is a device name on Windows despite its ending.
    struct Case {
        const char *what;
        std::vector<uint8_t> zip;
    } cases[] = {
        {"replays/../../evil", with(add("replays/../../evil"))},
        {"a second folder level", with(add("replays/a/b.ovx8"))},
        {"absolute", with(add("/photos/x.png"))},
        {"drive", with(add("C:/photos/x.png"))},
        {"drive colon in the name", with(add("photos/c:x.png"))},
        {"backslash", with(add("photos\\x.png"))},
        {"device name", with(add("photos/CON.png"))},
        {"device name in upper and lower case", with(add("films/com1.ovx8film"))},
        {"trailing dot", with(add("photos/x.png."))},
        {"trailing blank", with(add("photos/x.png "))},
        {"outside the folders", with(add("other.txt"))},
        {"photo of another kind", with(add("photos/x.jpg"))},
        {"replay name against the rule", with(add("replays/Bad-Name.ovx8"))},
        {"film of another kind", with(add("films/x.png"))},
        {"repeat differing in case", with(add("photos/P1.png"))},
        {"exact repeat", with(add("photos/p1.png"))},
        {"no profile", with([](Files &f) { f.erase(f.begin()); })},
        {"a link", with_entry(link)},
        {"a folder by its mode", with_entry(folder_mode)},
        {"a folder by its MS-DOS attributes", with_entry(dos_folder)},
        {"a folder entry", with_entry(directory)},
        {"encrypted", with_entry(encrypted)},
        {"bad CRC", with_entry(bad_crc)},
        {"size in the zip that lies", with_entry(lying_size)},
        {"size in the manifest that lies", fixture_zip(lying_manifest)},
        {"nameless profile", raw_package(nameless)},
        {"profile that is no container", raw_package(no_container)},
        {"too many entries", raw_package(many)},
        {"profile first", fixture_zip(profile_first)},
        {"not a zip", bytes_of("just text")},
        {"empty", {}},
    };
    /* entries missing from the manifest, or listed twice */
    std::vector<uint8_t> unlisted, twice, missing, wrong_line, huge;
    {
        Files f = good_files();
        std::vector<FixtureZipEntry> entries(1);
        entries[0].name = "manifest.ini";
        // Leaves out the last file, photos/p1.png, which is still in the zip.
        Files listed(f.begin(), f.end() - 1);
        auto zip_of = [&](const std::string &text) {
            // Drops the files added by the call before but keeps the manifest's place, so the zips
            // do not pile up entries from one another.
            entries.resize(1);
            entries[0].data = bytes_of(text);
            for (const auto &file : f) {
                FixtureZipEntry e;
                e.name = file.first;
                e.data = file.second;
                entries.push_back(e);
            }
            return fixture_zip(entries);
        };
        unlisted = zip_of(fixture_package_manifest("Racer", listed));
        Files doubled = f;
        doubled.push_back(f.back());
        twice = zip_of(fixture_package_manifest("Racer", doubled));
        Files extra = f;
        extra.push_back({"photos/not_there.png", {1}});
        missing = zip_of(fixture_package_manifest("Racer", extra));
        std::string text = fixture_package_manifest("Racer", f);
        // "KivoPlayerPackage=1" is 19 characters long; only the number changes, and the rest of
        // the manifest stays valid.
        text.replace(0, 19, "KivoPlayerPackage=2");
        wrong_line = zip_of(text);
        text = fixture_package_manifest("Racer", f);
        size_t p = text.find("entry=photos/p1.png;500;");
        // 67108865 is 64 * 1024 * 1024 + 1, one byte over the limit. Only the manifest claims it,
        // the photo still has 500 bytes, so the test needs no large file.
        text.replace(p, 24, "entry=photos/p1.png;67108865;");
        huge = zip_of(text);
    }

    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.push_back({"an entry the manifest does not list", unlisted});
    all.push_back({"an entry listed twice", twice});
    all.push_back({"a listed entry the zip lacks", missing});
    all.push_back({"another first line", wrong_line});
    all.push_back({"an entry over 64 MiB", huge});

    /* a good package imports, so each refusal is the case's own */
    std::string good = outside.write("good.zip", raw_package(good_files()));
    auto before = tree_of(folder);
    for (const Case &c : all) {
        std::string zip = outside.write("case.zip", c.zip);
        // Clears the message of the case before, which could otherwise pass for this one's.
        status[0] = 0;
        EXPECT_EQ(import_file(zip), 0) << c.what;
        EXPECT_STRNE(status, "") << c.what;
        EXPECT_STREQ(save_status_text(), status) << c.what;
        // Compares names and bytes of the whole save folder, so a file moved, changed or left over
        // anywhere in it is noticed. A failure prints the case's text and not the bytes.
        EXPECT_TRUE(tree_of(folder) == before) << c.what;
        EXPECT_TRUE(no_unpack_folder_left()) << c.what;
    }
    // Joined to the save folder, "replays/../../evil" ends up beside it, where tree_of does not
    // look; joined to an unpack folder inside the save folder, it ends up in the save folder
    // itself. Both places are checked.
    EXPECT_FALSE(exists(dir.path() + "../evil"));
    EXPECT_FALSE(exists(folder + "/evil"));
    EXPECT_EQ(import_file(outside.path() + "missing.zip"), 0);
    // A folder in place of a zip file.
    EXPECT_EQ(import_file(outside.path()), 0);
    EXPECT_EQ(save_current_slot(), 1);
    EXPECT_STREQ(save_get_username(), "Keeper");

    // This has to come after the cases: it fills slot 5, which import_file uses by default, and
    // from then on each case would be refused for the taken slot.
    ASSERT_EQ(import_file(good), 1) << status;
    EXPECT_TRUE(no_unpack_folder_left());
    EXPECT_EQ(file("photos/p1.png"), pseudo(500, 2));
}

TEST_F(PackageTest, FilesAlreadyThereAreKeptWhenEqualAndStopTheImportOtherwise)
{
    Files f = good_files();
    // This playlist differs from the folder's own one below, so the import has to leave it out
    // instead of calling it a conflict as it does for a photo.
    f.push_back({"replays/playlist.ovx8l", container_bytes(bytes_of("VX8L\x01\x00\x00\x00\x01\x00\x00\x00x"))});
    f.push_back({"films/f.ovx8film", pseudo(77, 4)});
    std::string zip = outside.write("p.zip", raw_package(f));

    /* an equal photo and a playlist of this folder stay as they are */
    std::vector<uint8_t> own_playlist = container_bytes(bytes_of("VX8L\x00\x00\x00\x00"));
    // Same size and seed as the photo in good_files, so the bytes are equal and the import may go
    // on.
    put("photos/p1.png", pseudo(500, 2));
    put("replays/playlist.ovx8l", own_playlist);
    ASSERT_EQ(import_file(zip, 2), 1) << status;
    EXPECT_EQ(file("replays/playlist.ovx8l"), own_playlist);
    EXPECT_EQ(file("films/f.ovx8film"), pseudo(77, 4));

    /* another photo of that name stops everything before it moves */
    FixtureTempDir other;
    std::string other_folder = other.path().substr(0, other.path().size() - 1);
    save_open_folder(other_folder.c_str());
    other.write("photos/p1.png", bytes_of("a different picture"));
    EXPECT_EQ(import_file(zip, 2), 0);
    EXPECT_STREQ(status, "player package: photos/p1.png already exists with other contents");
    // The package holds files listed before and after the photo in conflict. None of them may be
    // there, so the comparison has to be finished before the first move.
    EXPECT_FALSE(exists(other.path() + "films/f.ovx8film"));
    EXPECT_FALSE(exists(other.path() + "replays/replay_20260101_120000.ovx8"));
    EXPECT_FALSE(exists(other.path() + "profile_2.ovx8"));
    EXPECT_EQ(fixture_read_file(other.path() + "photos/p1.png"), bytes_of("a different picture"));

    /* a failing profile write takes the moved media back out */
    fs::remove(fs::u8path(other.path() + "photos/p1.png"));
    // Stands in for the function that writes the profile: it writes nothing and reports failure
    // with 0.
    auto failing = [](const char *, const void *, uint64_t, void *) { return 0; };
    EXPECT_EQ(package_import_player(2, zip.c_str(), failing, nullptr, nullptr, status), 0);
    EXPECT_STREQ(status, "The profile could not be written.");
    EXPECT_FALSE(exists(other.path() + "films/f.ovx8film"));
    // The photo was removed above, so if it were there now it could only be the package's copy
    // that was not taken back.
    EXPECT_FALSE(exists(other.path() + "photos/p1.png"));
}

/* The packages come from the host's zip tool, also for a Windows build
 * under wine: the link is a Unix one, recorded in the entry's attributes. */
TEST_F(PackageTest, PackagesOfZipToolsWithALinkAreRefused)
{
    if (!fixture_have_tool("zip"))
        GTEST_SKIP() << "no zip tool";
    FixtureTempDir work;
    Files f = good_files();
    std::string manifest_text = fixture_package_manifest("Racer", f);
    work.write("manifest.ini", manifest_text);
    for (const auto &file : f)
        work.write(file.first, file.second);
    std::string cd = "cd \"" + work.path() + "\" && ";
    // The manifest is named first so that it becomes the first entry of the zip.
    ASSERT_EQ(fixture_run(cd + "zip -q -X plain.zip manifest.ini profile.ovx8 replays/replay_20260101_120000.ovx8 "
                               "photos/p1.png"),
              0);
    // The same tool and the same files without a link are accepted, so the refusal below is due to
    // the link. This also fills slot 3 and the media folders, hence the new save folder that
    // follows.
    ASSERT_EQ(import_file(work.path() + "plain.zip", 3), 1) << status;

    FixtureTempDir again;
    save_open_folder(again.path().c_str());
    fs::remove(fs::u8path(work.file("photos/p1.png")));
    // Made by the host's shell and not by the program, so that it is a Unix link under wine too.
    ASSERT_EQ(fixture_run("ln -s /etc/hostname '" + work.file("photos/p1.png") + "'"), 0);
    // The option -y stores the link itself; without it zip would follow the link and pack the
    // target's contents as a plain file.
    ASSERT_EQ(fixture_run(cd + "zip -q -X -y linked.zip manifest.ini profile.ovx8 "
                               "replays/replay_20260101_120000.ovx8 photos/p1.png"),
              0);
    EXPECT_EQ(import_file(work.path() + "linked.zip", 3), 0);
    // The manifest still describes the 500-byte photo, so a mismatch in size could refuse this
    // package as well. The message shows that the kind of entry was the reason.
    EXPECT_NE(std::string(status).find("not allowed: photos/p1.png"), std::string::npos) << status;
    EXPECT_FALSE(exists(again.path() + "photos/p1.png"));
    EXPECT_FALSE(exists(again.path() + "profile_3.ovx8"));
}
