/* The mods manager over folders of the test's own: the two source
 * folders, mods.ini's reading rules, what starting the game hands on,
 * installing an archive, and deleting a mod without ever following a
 * link. */
#include "frontend/launcher/launcher_testing.h"

#include "disc/fs/disc_fs.h"
#include "tests/frontend/launcher/launcher_test_support.h"
#include "tools/fixture/fixture_zip.h"

#include <string.h>

#include <filesystem>
#include <memory>

namespace {

// Drives the launcher's mod and disc pages without a window, by calling the frontdoor functions on
// a FrontdoorState that SetUp fills by hand. Tests create folders and archives on disk, call
// frontdoor_list_mods to load them, then toggle, install, delete or start by index. An index holds
// only until the list is rebuilt, so find() looks it up again by name. The process-wide overlay
// variable and the dialog answer are set for each test and put back in TearDown.
class Mods : public LauncherRoot {
  protected:
    void SetUp() override
    {
        // Has to come first: it sets root and mods, which are copied into the state below.
        LauncherRoot::SetUp();
        state.reset(new FrontdoorState{});
        FrontdoorState *s = state.get();
        s->page = -1;
        s->mod_picture_entry = -1;
        snprintf(s->mods_folder, sizeof s->mods_folder, "%s", mods.c_str());
        snprintf(s->user_root, sizeof s->user_root, "%s", root.c_str());
        snprintf(s->program_folder, sizeof s->program_folder, "%s", dir.file("program/").c_str());
        // The state points at the fixture's own buffer, so a test chooses a disc by printing into
        // disc, and a choice made by the page shows up there.
        s->disc = disc;
        fixture_set_env("KIVO_OVERLAY", nullptr);
        // Answers yes to every confirmation, so no test waits for a user; 0 is no.
        plat_set_dialog_answer(1);
    }
    void TearDown() override
    {
        plat_set_dialog_answer(-1);
        fixture_set_env("KIVO_OVERLAY", nullptr);
        // The engine's list of overlay folders is held outside the fixture, so it is dropped along
        // with the variable it was read from.
        mods_reset_overlay_roots();
        LauncherRoot::TearDown();
    }
    void mod(const std::string &folder, const std::string &name, const std::string &info = "name x\n")
    {
        dir.write(folder + "/" + name + "/mod.txt", info);
    }
    std::vector<std::string> listed()
    {
        // A leading + marks a mod that is on, - one that is off, so one comparison covers order
        // and flags together.
        std::vector<std::string> names;
        for (int i = 0; i < state->mod_count; i++)
            names.push_back(std::string(state->mods[i].on ? "+" : "-") + state->mods[i].name);
        return names;
    }
    int find(const std::string &name)
    {
        for (int i = 0; i < state->mod_count; i++)
            if (name == state->mods[i].name)
                return i;
        return -1;
    }
    std::unique_ptr<FrontdoorState> state;
    char disc[LAUNCHER_PATH_BYTES] = "";
};

} // namespace

// Two name rules meet here. Duplicates are matched without regard to case, so the program's ALPHA
// gives way to the user's Alpha; mods.ini is matched exactly, so its line "alpha" leaves Alpha
// off. Spaces, tabs and a carriage return at a line's end do not count, and dot folders and files
// other than zips are not listed.
TEST_F(Mods, BothFoldersSortedAndModsIniRules)
{
    mod("data/KivoEngine/KivoEngine/mods", "beta");
    mod("data/KivoEngine/KivoEngine/mods", "Alpha");
    mod("data/KivoEngine/KivoEngine/mods", ".hidden");
    dir.write("data/KivoEngine/KivoEngine/mods/pack.ZIP", std::string("zip"));
    dir.write("data/KivoEngine/KivoEngine/mods/notes.txt", std::string("no"));
    mod("program/mods", "ALPHA");
    mod("program/mods", "gamma");
    dir.write("data/KivoEngine/KivoEngine/mods.ini",
              "# comment\r\nbeta  \r\nalpha\n\ngamma\t\n" + std::string(300, 'x') + "\npack.ZIP\n");
    frontdoor_list_mods(state.get());
    EXPECT_EQ(listed(), (std::vector<std::string>{"-Alpha", "+beta", "+gamma", "+pack.ZIP"}))
        << "the user's Alpha wins over the program's ALPHA; mods.ini names are case-sensitive";
    EXPECT_EQ(std::string(state->mods[find("gamma")].path), dir.file("program/mods") + "/gamma");
    EXPECT_TRUE(state->mods[find("pack.ZIP")].archive);

    /* a line longer than 255 bytes names nothing, not even by its start */
    mod("data/KivoEngine/KivoEngine/mods", std::string(255, 'x'));
    frontdoor_list_mods(state.get());
    // The line of 300 x's begins with exactly this name, so a reader that cut lines at 255 bytes
    // would turn the mod on.
    EXPECT_FALSE(state->mods[find(std::string(255, 'x'))].on);
}

TEST_F(Mods, StartingHandsTheModsThatAreOnToTheGame)
{
    mod("data/KivoEngine/KivoEngine/mods", "zed");
    mod("data/KivoEngine/KivoEngine/mods", "Bravo");
    mod("data/KivoEngine/KivoEngine/mods", "off");
    dir.write("data/KivoEngine/KivoEngine/mods/arch.zip", std::string("zip"));
    frontdoor_list_mods(state.get());
    // Toggled in another order than the list's, to show that the result follows the list. The
    // archive is on too, but is left out of both mods.ini and the overlay, as it is not unpacked.
    for (const char *name : {"zed", "Bravo", "arch.zip"})
        frontdoor_toggle_mod(state.get(), find(name));
    // No disc is chosen yet: the start is refused, but mods.ini and the overlay are written all
    // the same.
    frontdoor_start_game(state.get());
    EXPECT_EQ(text(root + "mods.ini"),
              "# KIVO ENGINE - the mods that are on. Written by the manager, read by the engine.\nBravo\nzed\n");
    const char *overlay = getenv("KIVO_OVERLAY");
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(std::string(overlay), mods + "/Bravo;" + mods + "/zed");
    EXPECT_EQ(std::string(mods_overlay_roots()), overlay) << "the engine's list is read again";
    EXPECT_STREQ(state->message, "Choose a disc first.");
    EXPECT_EQ(state->result, 0);

    snprintf(disc, sizeof disc, "%s", dir.write("bad.iso", std::string(5000, 'b')).c_str());
    frontdoor_start_game(state.get());
    // The state is kept between the attempts: the refused disc only sets the message, and the next
    // start with a good image succeeds.
    EXPECT_STREQ(state->message, "Not a Korvane 7 disc: This file is not a KZ7 disc image, or it could not be read.");
    snprintf(disc, sizeof disc, "%s", good_disc("good.iso").c_str());
    frontdoor_start_game(state.get());
    EXPECT_EQ(state->result, 1);
    EXPECT_EQ(state->quit, 1);
}

// Installing adds m_pack in the middle and moves z_last from index 2 to 3, so flags kept by index
// would end up on the wrong mod. The archive was on before and is off afterwards, and the new
// folder starts off.
TEST_F(Mods, InstallingAnArchiveKeepsTheFlagsWithTheirNames)
{
    mod("data/KivoEngine/KivoEngine/mods", "a_first");
    mod("data/KivoEngine/KivoEngine/mods", "z_last");
    dir.write("data/KivoEngine/KivoEngine/mods/m_pack.zip",
              fixture_zip({{"../x", {'x'}}, {"/y", {'y'}}, {"C:z", {'z'}}, {"ok/a", {'a'}}}));
    frontdoor_list_mods(state.get());
    frontdoor_toggle_mod(state.get(), find("z_last"));
    int pack = find("m_pack.zip");
    frontdoor_toggle_mod(state.get(), pack);
    // The unpacking is lenient: three of the four entries have refused names, yet the install
    // succeeds with ok/a alone.
    ASSERT_TRUE(frontdoor_install_mod(state.get(), pack));
    EXPECT_STREQ(state->message, "installed m_pack.zip");
    EXPECT_EQ(listed(), (std::vector<std::string>{"-a_first", "-m_pack", "-m_pack.zip", "+z_last"}))
        << "the flag followed z_last past the new m_pack";
    EXPECT_EQ(text(mods + "/m_pack/ok/a"), "a");
    // Where ../x would land from inside m_pack; the next line looks where /y would land if only
    // its slash were dropped.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(mods + "/x")));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(mods + "/m_pack/y")));

    // Starts with the signature of a zip entry but has no directory, so a look at the first bytes
    // is not enough to reject it.
    dir.write("data/KivoEngine/KivoEngine/mods/broken.zip", std::string("PK\x03\x04 not really"));
    frontdoor_list_mods(state.get());
    EXPECT_FALSE(frontdoor_install_mod(state.get(), find("broken.zip")));
    EXPECT_STREQ(state->message, "broken.zip is not a mod archive I can unpack");
}

TEST_F(Mods, DeletingNeverFollowsALink)
{
    mod("data/KivoEngine/KivoEngine/mods", "plain", std::string(65536, 'd'));
    dir.write("data/KivoEngine/KivoEngine/mods/plain/deep/er/file.bin", std::string("f"));
    frontdoor_list_mods(state.get());
    frontdoor_print_mods(state.get()); /* a 64 KB mod.txt without a line end */
    plat_set_dialog_answer(0);
    frontdoor_delete_mod(state.get(), find("plain"));
    // plain is the only mod, so index 0 means it is still listed; find() would give -1 otherwise.
    EXPECT_EQ(find("plain"), 0) << "no: nothing goes";
    plat_set_dialog_answer(1);
    frontdoor_delete_mod(state.get(), find("plain"));
    EXPECT_STREQ(state->message, "deleted plain");
    EXPECT_EQ(state->mod_count, 0);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(mods + "/plain")));
#ifndef _WIN32
    std::string keep = dir.write("elsewhere/keep.txt", std::string("kept"));
    // One link is the mod folder itself, the other lies inside a real mod folder. Deleting has to
    // remove both as links, or keep.txt would go with them.
    std::filesystem::create_directory_symlink(dir.file("elsewhere"), std::filesystem::u8path(mods + "/linked"));
    mod("data/KivoEngine/KivoEngine/mods", "holder");
    std::filesystem::create_directory_symlink(dir.file("elsewhere"), std::filesystem::u8path(mods + "/holder/inner"));
    frontdoor_list_mods(state.get());
    ASSERT_EQ(state->mod_count, 2) << "a linked mod folder is listed";
    frontdoor_delete_mod(state.get(), find("linked"));
    frontdoor_delete_mod(state.get(), find("holder"));
    EXPECT_EQ(state->mod_count, 0);
    EXPECT_EQ(text(keep), "kept") << "the links went, their target stayed";
    // symlink_status looks at the link itself, while a plain exists() would follow it to its
    // target.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(std::filesystem::u8path(mods + "/linked"))));
#endif
}

// Folders come before images, and only the last ending counts, in either case: a.ISO is listed,
// x.iso.txt is not. The cursor values below are indexes into this list, 1 for sub and 2 for a.ISO.
TEST_F(Mods, DiscPageListsFoldersAndImagesAndClimbsToTheRoot)
{
    dir.write("browse/a.ISO", std::string("not a disc"));
    dir.write("browse/b.txt", std::string("t"));
    dir.write("browse/x.iso.txt", std::string("t"));
    dir.write("browse/sub/.keep", std::string());
    FrontdoorState *s = state.get();
    snprintf(disc, sizeof disc, "%s", dir.file("browse/a.ISO").c_str());
    frontdoor_folder_of(disc, s->browser, sizeof s->browser);
    frontdoor_list_folder(s);
    std::vector<std::string> names;
    for (int i = 0; i < s->entry_count; i++)
        names.push_back(std::string(s->entries[i].name) + (s->entries[i].folder ? "/" : ""));
    EXPECT_EQ(names, (std::vector<std::string>{"../", "sub/", "a.ISO"}));

    s->page = s->dock = FRONTDOOR_DISC;
    s->cursor[FRONTDOOR_DISC] = 2;
    frontdoor_activate(s);
    // Choosing a bad image sets the message but still stores its path in disc.
    EXPECT_STREQ(s->message, "Not a Korvane 7 disc: This file is not a KZ7 disc image, or it could not be read.");
    EXPECT_EQ(std::string(disc), dir.file("browse") + "/a.ISO");
    s->cursor[FRONTDOOR_DISC] = 1;
    frontdoor_activate(s);
    EXPECT_EQ(std::string(s->browser), dir.file("browse") + "/sub");
    // The climb below depends on this: with the cursor at 0, each activate opens the ".." entry.
    EXPECT_EQ(s->cursor[FRONTDOOR_DISC], 0);
    // The bound of 64 steps ends the climb even if a listing never lost its ".." entry.
    for (int i = 0; i < 64 && s->entry_count > 0 && strcmp(s->entries[0].name, "..") == 0; i++)
        frontdoor_activate(s); /* ".." is first while there is one */
#ifdef _WIN32
    // The drive letter depends on the machine, so only the rest is compared.
    EXPECT_EQ(std::string(s->browser).substr(1), ":/") << s->browser;
#else
    EXPECT_STREQ(s->browser, "/");
#endif
    char out[64];
    for (const auto &c : std::vector<std::pair<std::string, std::string>>{
             {"C:\\Games\\vx8.iso", "C:\\Games"}, {"C:\\vx8.iso", "C:\\"}, {"/vx8.iso", "/"}, {"vx8.iso", "vx8.iso"}}) {
        frontdoor_folder_of(c.first.c_str(), out, sizeof out);
        EXPECT_EQ(std::string(out), c.second) << c.first;
    }
}
