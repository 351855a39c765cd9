/* The user root at start-up: its folders, the adoption of earlier
 * products' saves (once, never over a "saves" folder), and the folder of
 * replacement images. */
#include "platform/app/config/app_config.h"

#include "platform/host/host.h"
#include "tools/fixture/fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

#ifdef _WIN32
// Runs the start-up steps for the player's data folder against a temporary base and compares the
// folders and messages they leave. start() forms the root with app_prepare_user_root and, only if
// that worked, hands it to app_adopt_earlier_saves, which may move an earlier product's saves into
// it. What both print to standard error comes back as one string, so an empty string means a
// silent start. The last test covers app_choose_ui_hd_folder, which needs no root.
const char data_variable[] = "APPDATA";
const char sep = '\\';
#else
const char data_variable[] = "XDG_DATA_HOME";
const char sep = '/';
#endif

class UserFolder : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // HOME goes as well, so that clearing the data variable alone leaves no location at all,
        // as NoLocation needs.
        fixture_set_env("HOME", nullptr);
        fixture_set_env("KIVO_UI_HD", nullptr);
        // This only names the folder. Nothing creates it here, which lets NoLocation check that it
        // does not appear.
        base = dir.path() + "data";
        fixture_set_env(data_variable, base.c_str());
    }
    void TearDown() override
    {
        fixture_set_env(data_variable, nullptr);
        fixture_set_env("KIVO_UI_HD", nullptr);
    }
    /* "<base><sep>a<sep>b..." */
    std::string under(std::initializer_list<const char *> names) const
    {
        std::string path = base;
        // The separator goes before each name, so an empty last name gives a path that ends in a
        // separator, the form the root has.
        for (const char *n : names)
            path += std::string(1, sep) + n;
        return path;
    }
    /* Runs the two start-up steps, returning what they printed. */
    std::string start(std::string *root_out = nullptr)
    {
        char root[4200];
        // GoogleTest allows one capture of standard error at a time, so it has to be ended below
        // before start() can run again.
        testing::internal::CaptureStderr();
        int formed = app_prepare_user_root(root, sizeof root);
        if (formed)
            app_adopt_earlier_saves(root);
        std::string printed = testing::internal::GetCapturedStderr();
        // The buffer is read only when a root was formed; otherwise the caller gets an empty
        // string.
        if (root_out)
            *root_out = formed ? root : "";
        return printed;
    }
    FixtureTempDir dir;
    std::string base;
};

} // namespace

TEST_F(UserFolder, RootWithModsAndSaves)
{
    std::string root;
    EXPECT_EQ(start(&root), "");
    // The root ends in a separator, which is why "mods" and "saves" are appended to it directly.
    EXPECT_EQ(root, under({"KivoEngine", "KivoEngine", ""}));
    EXPECT_TRUE(plat_folder_exists((root + "mods").c_str()));
    EXPECT_TRUE(plat_folder_exists((root + "saves").c_str()));
    EXPECT_FALSE(plat_folder_exists(under({"Pendra8"}).c_str())) << "earlier products' folders are never made";
    EXPECT_FALSE(plat_folder_exists(under({"OpenVX8"}).c_str()));
}

TEST_F(UserFolder, NoLocation)
{
    fixture_set_env(data_variable, nullptr);
    // The "?" is there to be overwritten: an empty root afterwards shows that none was formed.
    std::string root = "?";
    EXPECT_EQ(start(&root), "player data: no user folder location (APPDATA/HOME unset?)\n");
    EXPECT_EQ(root, "");
    EXPECT_FALSE(plat_folder_exists(base.c_str()));
}

TEST_F(UserFolder, FolderInTheWayIsReported)
{
    // A plain file takes the name "mods", so the folder of that name cannot be made.
    dir.write("data/KivoEngine/KivoEngine/mods", std::string("a file"));
    std::string root;
    std::string printed = start(&root);
    EXPECT_EQ(printed, "player data: could not create " + root + "mods (carrying on)\n");
    EXPECT_TRUE(plat_folder_exists((root + "saves").c_str())) << "start-up goes on";
}

TEST_F(UserFolder, EarlierSavesAdoptedOnceNeverOverSaves)
{
    /* a root in use: the former product's folder is never copied into it */
    dir.write("data/KivoEngine/KivoEngine/startup.log", std::string("earlier run\n"));
    dir.write("data/Pendra8/Pendra8/saves/profile_1.ovx8", std::string("first"));
    dir.write("data/OpenVX8/OpenVX8/saves/profile_2.ovx8", std::string("second"));
    std::string root;
    std::string earlier = under({"Pendra8", "Pendra8", "saves"});
    EXPECT_EQ(start(&root), "kivoengine: adopted saves from " + earlier + "\n");
    // "first" is 5 bytes long, so the size shows that the content came along.
    EXPECT_EQ(fixture_read_file(root + "saves" + sep + "profile_1.ovx8").size(), 5u);
    // The folder is moved, not copied: its old place is empty afterwards.
    EXPECT_FALSE(plat_folder_exists(earlier.c_str()));
    EXPECT_TRUE(plat_folder_exists(under({"OpenVX8", "OpenVX8", "saves"}).c_str()))
        << "the second product's saves stay where they are once the root has saves";

    /* a later run finds "saves" in the root: nothing moves again */
    dir.write("data/Pendra8/Pendra8/saves/profile_3.ovx8", std::string("third"));
    EXPECT_EQ(start(), "");
    // A file that is not there reads as zero bytes, so 0 means profile_3 was not brought over,
    // while profile_1 is still there from the first run.
    EXPECT_EQ(fixture_read_file(root + "saves" + sep + "profile_3.ovx8").size(), 0u);
    EXPECT_EQ(fixture_read_file(root + "saves" + sep + "profile_1.ovx8").size(), 5u);
}

TEST_F(UserFolder, OnlyTheSecondProductsSaves)
{
    // The log makes this a root in use without "saves". With no Pendra8 folder present, the
    // adoption goes on to OpenVX8.
    dir.write("data/KivoEngine/KivoEngine/startup.log", std::string("earlier run\n"));
    dir.write("data/OpenVX8/OpenVX8/saves/profile_2.ovx8", std::string("second"));
    std::string root;
    EXPECT_EQ(start(&root), "kivoengine: adopted saves from " + under({"OpenVX8", "OpenVX8", "saves"}) + "\n");
    EXPECT_EQ(fixture_read_file(root + "saves" + sep + "profile_2.ovx8").size(), 6u);
}

TEST_F(UserFolder, EmptySavesFolderIsNotReplaced)
{
    std::string root = under({"KivoEngine", "KivoEngine", ""});
    // The folder's existence decides, not its contents: an empty "saves" is enough to leave the
    // earlier product's files where they are.
    ASSERT_TRUE(plat_make_folders((root + "saves").c_str()));
    dir.write("data/Pendra8/Pendra8/saves/profile_1.ovx8", std::string("first"));
    EXPECT_EQ(start(), "");
    EXPECT_TRUE(plat_folder_exists(under({"Pendra8", "Pendra8", "saves"}).c_str()));
    EXPECT_EQ(fixture_read_file(root + "saves" + sep + "profile_1.ovx8").size(), 0u);
}

TEST_F(UserFolder, ReplacementImageFolder)
{
    char out[4200];
    // These use forward slashes on Windows too and lie one level below the base, not inside the
    // root that start() forms.
    std::string own = base + "/KivoEngine/ui_hd", former = base + "/OpenVX8/ui_hd";
    app_choose_ui_hd_folder(out, sizeof out);
    EXPECT_EQ(std::string(out), own) << "the product's own folder, whether it exists or not";

    // The order of the steps matters, as each adds to the last: no folder gives own, former alone
    // gives former, and both together give own again.
    ASSERT_TRUE(plat_make_folders(former.c_str()));
    app_choose_ui_hd_folder(out, sizeof out);
    EXPECT_EQ(std::string(out), former) << "only the former product's folder exists";

    ASSERT_TRUE(plat_make_folders(own.c_str()));
    app_choose_ui_hd_folder(out, sizeof out);
    EXPECT_EQ(std::string(out), own);

    // The variable wins although own and former both exist by now.
    fixture_set_env("KIVO_UI_HD", "/elsewhere/hd");
    app_choose_ui_hd_folder(out, sizeof out);
    EXPECT_STREQ(out, "/elsewhere/hd");
    // "0" switches replacement images off: the result is empty and neither folder is used instead.
    fixture_set_env("KIVO_UI_HD", "0");
    app_choose_ui_hd_folder(out, sizeof out);
    EXPECT_STREQ(out, "");
    // 5,000 characters do not fit the 4,200-byte buffer. The result is empty, not a cut path, and
    // there is no falling back to the existing folders.
    fixture_set_env("KIVO_UI_HD", std::string(5000, 'h').c_str());
    app_choose_ui_hd_folder(out, sizeof out);
    EXPECT_STREQ(out, "") << "a path that does not fit names no folder";

    // Without the override, the data variable or HOME there is no base to build a folder name
    // from.
    fixture_set_env("KIVO_UI_HD", nullptr);
    fixture_set_env(data_variable, nullptr);
    app_choose_ui_hd_folder(out, sizeof out);
    EXPECT_STREQ(out, "");
}
