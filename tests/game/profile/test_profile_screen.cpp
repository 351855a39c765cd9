/* The Save Games screen on a fixture boot project: the panel on the last
 * "LoadRoot" page, naming new profiles and renames through the name
 * entry, the buttons with their test path for files, and the game
 * state's registration with the menu host. */
#include "game/package/package.h"
#include "game/profile/profile.h"
#include "platform/app/config/app_config.h"
#include "tests/game/game_save_env.h"
#include "tools/fixture/fixture_menu.h"

namespace fs = std::filesystem;

namespace {

// Each test adds to the volume in memory, opens a project from it with open() or build(), and then
// works the panel through widget names. The volume is turned into a file on the first open(), so
// pages and projects must be added before that.
class ProfileScreenTest : public SaveFolderTest {
  protected:
    FixtureTempDir disc_dir;
    FixtureVolume volume;
    DiscVolume *disc = nullptr;
    MenuHost *host = nullptr;
    ProfileScreen *screen = nullptr;

    void SetUp() override
    {
        SaveFolderTest::SetUp();
        // "LoadRoot" is there twice so that the tests can tell the last such page, index 2, from
        // the first one at index 0.
        add_boot({"LoadRoot", "Other", "LoadRoot"});
    }
    void TearDown() override
    {
        // The host goes before the volume it was opened from. The hooks and environment variables
        // reach beyond one test and are taken back here, or the next test would start with them.
        menu_close(host);
        disc_close_volume(disc);
        menu_set_game_hooks(nullptr);
        fixture_set_env("KIVO_TEST_PROFILE_PATH", nullptr);
        fixture_set_env("KIVO_WINDOW_HIDDEN", nullptr);
        SaveFolderTest::TearDown();
    }
    void add_boot(const std::vector<std::string> &pages, const std::string &name = "boot")
    {
        FixtureMenuProject p;
        p.name = name;
        p.layout_name = "BootProject";
        for (const std::string &page : pages)
            p.pages.push_back({page, "", {}});
        std::string error;
        ASSERT_TRUE(p.add_to(volume, &error)) << error;
    }
    MenuHost *open(const std::string &name = "boot")
    {
        // The volume file is built only while no volume is open. A test that adds a project later
        // has to close the volume and set disc to null, or open() goes on using the old file.
        if (!disc) {
            std::string path = disc_dir.write("VX8.VOL", volume.build());
            disc = disc_open_volume(path.c_str(), nullptr);
        }
        char error[256] = "";
        host = menu_open_project_plain(disc, name.c_str(), error, sizeof error);
        EXPECT_NE(host, nullptr) << error;
        return host;
    }
    void build()
    {
        // A failed ASSERT only leaves this helper, not the test that called it; the test goes on
        // with screen still null.
        ASSERT_NE(open(), nullptr);
        screen = profile_build_screen(host);
        ASSERT_NE(screen, nullptr);
    }
    UiWidget *panel()
    {
        // Fixed to page 2, the last of the three pages from SetUp, so panel() fits the default
        // boot project only.
        UiWidget *root = ui_page_root(menu_get_ui_project(host), 2);
        return ui_find_child(root, "SaveGames");
    }
    UiWidget *widget(const char *name) { return ui_find_child(panel(), name); }
    // Buttons and rows carry their text in a child named "label", other widgets in themselves. A
    // missing widget and one without text both give an empty string, so a check for "" does not
    // prove that the widget is there.
    std::string text_of(const char *name, bool label = false)
    {
        UiWidget *w = widget(name);
        if (w && label)
            w = ui_find_child(w, "label");
        return w && w->text ? w->text : "";
    }
    /* onActivate of a button or row, as the host calls it */
    void press(const char *name)
    {
        AdhocObject *object = menu_widget_object(host, widget(name));
        ASSERT_NE(object, nullptr) << name;
        AdhocValue out;
        ASSERT_EQ(adhoc_call_method(menu_get_script_machine(host), object, "onActivate", 0, nullptr, &out), 1)
            << name;
    }
    void type(const std::string &text)
    {
        for (char c : text) {
            char one[2] = {c, 0};
            // The character goes in both as key code and as text, and 1 means that the name entry
            // took the key. This suits ASCII names only, as each byte is sent as a key of its own.
            EXPECT_EQ(profile_name_entry_key(screen, (unsigned char)c, one), 1);
        }
    }
    std::string route()
    {
        char text[64] = "";
        return menu_take_route(host, text, sizeof text) ? text : "";
    }
    void use_test_path(const std::string &path)
    {
        // The path stands in for the user's choice in a file dialog, for export and import alike.
        // It is read when a button is pressed, so it can be changed between two presses.
        fixture_set_env("KIVO_TEST_PROFILE_PATH", path.c_str());
        fixture_set_env("KIVO_WINDOW_HIDDEN", "1");
    }
};

} // namespace

TEST_F(ProfileScreenTest, PanelOnTheLastLoadRootPageWithTheSlots)
{
    // Saved before the screen is built, so the rows have to show it without any refresh, and its
    // slot is the selected one from the start.
    ASSERT_EQ(save_new_profile(2, "Racer", nullptr, nullptr), 1);
    build();
    ASSERT_NE(panel(), nullptr);
    EXPECT_EQ(ui_find_child(ui_page_root(menu_get_ui_project(host), 0), "SaveGames"), nullptr);
    for (const char *name : {"New", "Load", "Rename", "Import", "Export", "ImportPackage", "Back", "NameEntry",
                             "Status"})
        EXPECT_NE(widget(name), nullptr) << name;
    EXPECT_EQ(text_of("Slot1", true), "1: (empty)");
    EXPECT_EQ(text_of("Slot2", true), "2: Racer");
    EXPECT_EQ(text_of("Slot8", true), "8: (empty)");
    EXPECT_TRUE(widget("Slot2")->active) << "the loaded slot is selected";
    EXPECT_EQ(profile_screen_of(host), screen);
    EXPECT_EQ(profile_screen_of(nullptr), nullptr);

    profile_set_compact_buttons(screen, 1);
    EXPECT_FALSE(widget("Export")->visible);
    profile_set_compact_buttons(screen, 0);
    EXPECT_TRUE(widget("Export")->visible);

    /* a boot project without the page gets no screen */
    menu_close(host);
    // After the host is closed and the volume let go, open() builds the file again, this time with
    // the "arcade" project in it.
    host = nullptr;
    add_boot({"TopRoot"}, "arcade");
    disc_close_volume(disc);
    disc = nullptr;
    ASSERT_NE(open("arcade"), nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(profile_build_screen(host), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("profile: arcade has no LoadRoot page"), std::string::npos);
}

TEST_F(ProfileScreenTest, ANewCareerIsNamedAndEntered)
{
    ASSERT_EQ(save_new_profile(1, "First", nullptr, nullptr), 1);
    build();
    // Outside naming the key is not taken, so it stays free for the menu.
    EXPECT_EQ(profile_name_entry_key(screen, 'x', "x"), 0) << "no name entry before naming";
    // Slot 1 is used, so naming starts for slot 2, the first empty one. "Rx", a backspace and
    // "acer" then give "Racer"; the "_" behind it is shown only and is not part of the name.
    profile_begin(screen);
    type("Rx");
    EXPECT_EQ(profile_name_entry_key(screen, PROFILE_KEY_BACKSPACE, ""), 1);
    type("acer");
    EXPECT_EQ(text_of("NameEntry"), "New profile 2: Racer_");
    EXPECT_EQ(profile_name_entry_key(screen, 0xFFE1 /* Shift */, ""), 0);
    EXPECT_EQ(profile_name_entry_key(screen, 'q', ""), 1) << "a letter's press: its character comes as typed text";
    EXPECT_EQ(text_of("NameEntry"), "New profile 2: Racer_");
    // Return does all of it at once: it creates the profile, loads it, redraws its row, ends the
    // naming and asks for the career's route.
    EXPECT_EQ(profile_name_entry_key(screen, PROFILE_KEY_RETURN, ""), 1);
    EXPECT_EQ(save_current_slot(), 2);
    EXPECT_STREQ(save_get_username(), "Racer");
    EXPECT_EQ(text_of("Slot2", true), "2: Racer");
    EXPECT_EQ(text_of("NameEntry"), "");
    EXPECT_EQ(route(), "vxmode");

    /* the name stops at 24 characters; an invalid one keeps naming */
    profile_set_name_text(screen, "");
    EXPECT_EQ(text_of("NameEntry"), "New profile 3: _");
    // All 30 keys are taken, which type() checks, but the last 6 add nothing.
    type(std::string(30, 'z'));
    EXPECT_EQ(text_of("NameEntry"), "New profile 3: " + std::string(24, 'z') + "_");
    // Blanks alone are no name. Return is still taken, and naming goes on until Escape ends it;
    // after that Return is no longer taken.
    profile_set_name_text(screen, "   ");
    EXPECT_EQ(profile_name_entry_key(screen, PROFILE_KEY_KP_ENTER, ""), 1);
    EXPECT_EQ(text_of("Status"), "Enter a player name (1 to 24 characters).");
    EXPECT_EQ(profile_name_entry_key(screen, PROFILE_KEY_ESCAPE, ""), 1);
    EXPECT_EQ(text_of("NameEntry"), "");
    EXPECT_EQ(profile_name_entry_key(screen, PROFILE_KEY_RETURN, ""), 0);

    /* an empty selected slot is named, a used one gives the first empty */
    press("Slot6");
    press("New");
    EXPECT_EQ(text_of("NameEntry"), "New profile 6: _");
    press("Slot1");
    press("New");
    EXPECT_EQ(text_of("NameEntry"), "New profile 3: _");
}

TEST_F(ProfileScreenTest, AllSlotsUsed)
{
    // One byte is no readable profile, and it is only a backup, yet the slot counts as used. A new
    // profile therefore never goes over a backup that is still there.
    for (int slot = 1; slot <= 8; slot++)
        put("profile_" + std::to_string(slot) + ".ovx8.bak", std::vector<uint8_t>{1});
    build();
    profile_begin(screen);
    EXPECT_EQ(text_of("Status"), "All eight save slots are in use.");
    EXPECT_EQ(text_of("NameEntry"), "");
    press("New");
    EXPECT_EQ(text_of("Status"), "All eight save slots are in use.");

    /* without a save folder no slot is free either, for another reason */
    save_reset();
    save_open_folder(nullptr);
    profile_begin(screen);
    EXPECT_EQ(text_of("Status"), "Saving is off: no save folder.");
}

TEST_F(ProfileScreenTest, ButtonsLoadRenameAndRoute)
{
    ASSERT_EQ(save_new_profile(3, "Third", nullptr, nullptr), 1);
    // Slot 5 is created last and so is the loaded one; pressing row 3 has to move the selection
    // away from it.
    ASSERT_EQ(save_new_profile(5, "Fifth", nullptr, nullptr), 1);
    build();
    press("Slot3");
    EXPECT_TRUE(widget("Slot3")->active);
    EXPECT_FALSE(widget("Slot5")->active);
    press("Load");
    EXPECT_EQ(save_current_slot(), 3);
    EXPECT_EQ(route(), "") << "no career asked for";
    press("Slot1");
    // Loading an empty slot only gives a message; the profile loaded before stays.
    press("Load");
    EXPECT_EQ(text_of("Status"), "Save slot 1 is empty.");
    EXPECT_EQ(save_current_slot(), 3);

    // The rename is for slot 3, the loaded profile, although row 1 was pressed last. The entry
    // starts empty and not with the old name, or the text below would begin with "Third".
    press("Rename");
    type("Renamed");
    EXPECT_EQ(text_of("NameEntry"), "Rename 3: Renamed_");
    EXPECT_EQ(profile_name_entry_key(screen, PROFILE_KEY_RETURN, ""), 1);
    EXPECT_EQ(text_of("Slot3", true), "3: Renamed");
    EXPECT_EQ(text_of("Status"), "");

    press("Back");
    EXPECT_EQ(route(), "arcade");
}

TEST_F(ProfileScreenTest, FilesThroughTheTestPath)
{
    // An empty hook table: no replay name rule is set in this test, which has only a photo to
    // carry.
    GameRaceHooks hooks{};
    game_set_race_hooks(&hooks);
    ASSERT_EQ(save_new_profile(2, "Racer", nullptr, nullptr), 1);
    put("photos/photo_1.png", std::vector<uint8_t>(100, 3));
    build();

    /* no path, no dialog on this system: nothing happens (Windows has
     * one, which would wait for a user) */
#ifndef _WIN32
    press("Export");
#endif
    FixtureTempDir out;
    std::string zip = out.path() + "p.zip";
    use_test_path(zip);
    press("Slot2");
    press("Export");
    EXPECT_TRUE(exists(zip));
    EXPECT_EQ(text_of("Status"), "");

    FixtureTempDir fresh;
    // The save folder changes while the screen stays open; the buttons work on the new folder from
    // here on, and the rows follow with the next import.
    save_open_folder(fresh.path().c_str());
    press("Slot5");
    press("ImportPackage");
    EXPECT_EQ(text_of("Slot5", true), "5: Racer");
    EXPECT_TRUE(exists(fresh.path() + "photos/photo_1.png"));
    // The path is still the same, but slot 5 was filled by the first press, so the second one is
    // refused.
    press("ImportPackage");
    EXPECT_EQ(text_of("Status"), "Choose an empty save slot.");

    /* a native profile file, then a card image */
    use_test_path(slot_file(2));
    press("Slot6");
    press("Import");
    EXPECT_EQ(text_of("Slot6", true), "6: Racer");
    // The text at the start is enough for the file to be taken for a card image; the slot must
    // stay empty.
    std::string card = out.write("card.bin", std::string("Tavo KZ7 Memory Card Format 1.2"));
    use_test_path(card);
    press("Slot7");
    press("Import");
    EXPECT_EQ(text_of("Status"), "memory card images cannot be read yet (their layout is not known)");
    EXPECT_EQ(text_of("Slot7", true), "7: (empty)");

    /* a console save folder: its files land under imports/, no profile */
    std::string career = out.write("X/BATVKU-30517GAMEDATA/BATVKU-30517GAMEDATA", std::string("career bytes"));
    use_test_path(career);
    press("Import");
    EXPECT_EQ(fixture_read_file(fresh.path() + "imports/BATVKU-30517GAMEDATA/BATVKU-30517GAMEDATA"),
              bytes_of("career bytes"));
    EXPECT_EQ(text_of("Status"), "Console career saves cannot be converted yet: their layout is not known.");
}

TEST_F(ProfileScreenTest, RegisteredWithTheMenuHost)
{
    ASSERT_EQ(save_new_profile(4, "Racer", nullptr, nullptr), 1);
    // Must come before the project is opened, because opening it is what builds the screen here;
    // the test never calls profile_build_screen itself.
    profile_register_menu_hooks();
    std::string path = disc_dir.write("VX8.VOL", volume.build());
    disc = disc_open_volume(path.c_str(), nullptr);
    host = menu_open_project_by_index(disc, MENU_PROJECT_SAVE);
    ASSERT_NE(host, nullptr);
    ProfileScreen *built = profile_screen_of(host);
    ASSERT_NE(built, nullptr);
    screen = built;
    EXPECT_EQ(text_of("Slot4", true), "4: Racer");

    /* the host's game object came from the loaded profile */
    AdhocContext *vm = menu_get_script_machine(host);
    AdhocObject *game = menu_game_object(host);
    AdhocValue name;
    ASSERT_NE(game, nullptr);
    adhoc_get_member(vm, game, "username", &name);
    ASSERT_NE(adhoc_string_chars(&name), nullptr);
    EXPECT_STREQ(adhoc_string_chars(&name), "Racer");
    // The menu host reports the change through the registered hooks, and the save state has to
    // know of it afterwards.
    menu_mark_profile_changed();
    EXPECT_EQ(save_has_unsaved_changes(), 1);
}

TEST_F(ProfileScreenTest, RegisteredWithStartUp)
{
    profile_register_app_hooks();
    build();
    EXPECT_EQ(app_profile_start_page(host), 2) << "the LoadRoot page the panel is on";
    EXPECT_EQ(app_profile_start_page(nullptr), -1);
    // With no profile in the folder, slot 1 is the first empty one.
    app_profile_show_welcome(host);
    EXPECT_EQ(text_of("NameEntry"), "New profile 1: _") << "the welcome starts naming a new profile";
    app_profile_show_welcome(nullptr);
    EXPECT_STREQ(app_save_folder(), save_folder()) << "the game state's own members came with it";
    // TearDown takes back the menu host's hooks only, so the ones for start-up are removed here.
    app_set_game_hooks(nullptr);
}
