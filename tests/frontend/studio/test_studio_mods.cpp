/*
 * The studio's MODS page over a user root of the test's own: zip mods
 * unpacked once (and refused whole for an entry that could leave its
 * folder), the listing's order and bounds, the mod.txt line, mods.ini
 * read and written, and the header's mods line.
 */
#include "frontend/launcher/launcher.h"
#include "frontend/studio/studio_testing.h"
#include "platform/host/host.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_zip.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

#ifdef _WIN32
const char *const kBase = "APPDATA";
#else
const char *const kBase = "XDG_DATA_HOME";
#endif

class StudioMods : public ::testing::Test {
  protected:
    void SetUp() override
    {
        const char *old = getenv(kBase);
        had_old = old != nullptr;
        if (old)
            old_value = old;
        fixture_set_env(kBase, dir.file("data").c_str());
        fixture_set_env("KIVO_OVERLAY", nullptr);
        mods = dir.file("data/KivoEngine/KivoEngine/mods");
        std::filesystem::create_directories(std::filesystem::u8path(mods));
        mods_reset_overlay_roots();
    }
    void TearDown() override
    {
        fixture_set_env(kBase, had_old ? old_value.c_str() : nullptr);
        mods_reset_overlay_roots();
    }
    void folder(const std::string &name, const std::string &mod_txt = "")
    {
        std::filesystem::create_directories(std::filesystem::u8path(mods + "/" + name));
        if (!mod_txt.empty())
            dir.write("data/KivoEngine/KivoEngine/mods/" + name + "/mod.txt", mod_txt);
    }
    std::string scan()
    {
        testing::internal::CaptureStdout();
        studio_mods_scan();
        return testing::internal::GetCapturedStdout();
    }
    std::string names() const
    {
        std::string out;
        for (int i = 0; i < studio_mods()->count; i++)
            out += std::string(i ? "," : "") + studio_mods()->names[i];
        return out;
    }
    std::string text(const std::string &path)
    {
        std::vector<uint8_t> b = fixture_read_file(path);
        return std::string(b.begin(), b.end());
    }
    FixtureTempDir dir;
    std::string mods, old_value;
    bool had_old = false;
};

std::vector<uint8_t> bytes(const std::string &s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

} // namespace

TEST_F(StudioMods, ArchivesUnpackOnceAndUnsafeNamesFailTheArchive)
{
    dir.write("data/KivoEngine/KivoEngine/mods/Cars.ZIP",
              fixture_zip({{"cars/readme.txt", bytes("cars")}, {"mod.txt", bytes("name Car Pack\n")}}));
    for (const char *bad : {"../evil.txt", "/abs.txt", "c:evil.txt"})
        dir.write(std::string("data/KivoEngine/KivoEngine/mods/bad") + std::to_string(bad[0] == '.') +
                      std::to_string(bad[0] == '/') + ".zip",
                  fixture_zip({{"ok.txt", bytes("ok")}, {bad, bytes("evil")}}));
    dir.write("data/KivoEngine/KivoEngine/mods/.zip", fixture_zip({{"x.txt", bytes("x")}}));
    std::string out = scan();
    EXPECT_NE(out.find("studio: mods: Cars.ZIP unpacked\n"), std::string::npos) << out;
    EXPECT_NE(out.find("studio: mods: bad10.zip could NOT be unpacked\n"), std::string::npos) << out;
    EXPECT_NE(out.find("studio: mods: bad01.zip could NOT be unpacked\n"), std::string::npos) << out;
    EXPECT_NE(out.find("studio: mods: bad00.zip could NOT be unpacked\n"), std::string::npos) << out;
    EXPECT_EQ(out.find(".zip unpacked"), std::string::npos) << "a bare \".zip\" is too short a name";
    EXPECT_EQ(text(mods + "/Cars/cars/readme.txt"), "cars");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(mods + "/evil.txt")));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(dir.file("data/KivoEngine/KivoEngine/evil.txt"))));
    /* a failed archive's folder stays with what came out before the refusal */
    EXPECT_EQ(names(), "bad00,bad01,bad10,Cars");
    EXPECT_STREQ(studio_mods()->display[3], "Car Pack");
    EXPECT_EQ(scan().find("Cars.ZIP"), std::string::npos) << "Cars exists: the archive is left alone";
}

TEST_F(StudioMods, ListingOrderBoundsAndLines)
{
    folder("b");
    folder("A", "name Alpha\nversion 2.1\ncar rx7 turbo\ncourse loop\nauthor Kit\n");
    folder("c", "description Hand made.\n");
    folder(".hidden");
    dir.write("data/KivoEngine/KivoEngine/mods/file.txt", std::string("not a mod"));
    scan();
    EXPECT_EQ(names(), "A,b,c");
    EXPECT_STREQ(studio_mods()->lines[0], "Alpha 2.1: Adds the car rx7; Adds the course loop.  By Kit");
    EXPECT_STREQ(studio_mods()->lines[1], "b: A mod folder.");
    EXPECT_STREQ(studio_mods()->lines[2], "c: Hand made.");
    EXPECT_STREQ(studio_mods_hint(3), "Mods Folder: Open it to add or remove mods; each mod is one folder.");
    for (int i = 0; i < 40; i++)
        folder("m" + std::to_string(100 + i));
    scan();
    EXPECT_EQ(studio_mods()->count, 32) << "the 33rd folder is not listed";

    struct Case {
        const char *car, *course, *description, *line;
    } cases[] = {
        {"", "", "", "N: A mod folder."},
        {"  rx7\tturbo", "", "", "N: Adds the car rx7."},
        {"", "loop two", "", "N: Adds the course loop."},
        {"rx7", "loop", "Own words.", "N: Own words."},
    };
    for (const Case &c : cases) {
        char line[200];
        studio_mods_describe("N", c.description, "", "", c.car, c.course, line, sizeof line);
        EXPECT_STREQ(line, c.line) << c.car << "|" << c.course;
    }
}

TEST_F(StudioMods, ModsIniReadAndWrittenAndTheHeaderLine)
{
    folder("Alpha");
    folder("beta");
    dir.write("data/KivoEngine/KivoEngine/mods.ini", std::string("# mine\n   Alpha \t # on\r\nBETA\nnothing\n"));
    scan();
    ASSERT_EQ(names(), "Alpha,beta");
    EXPECT_EQ(studio_mods()->enabled[0], 1);
    EXPECT_EQ(studio_mods()->enabled[1], 0) << "names match in their own letter case only";
    EXPECT_STREQ(studio_status()->mods, "Mods: 1 active");
    studio_mods()->enabled[1] = 1;
    testing::internal::CaptureStdout();
    studio_mods_write();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(text(dir.file("data/KivoEngine/KivoEngine/mods.ini")),
              std::string(launcher_mods_ini_comment) + "Alpha\nbeta\n");
    EXPECT_NE(out.find("studio: mods: "), std::string::npos);
    EXPECT_EQ(out.find("studio: mods: none"), std::string::npos) << out;
    EXPECT_STREQ(studio_status()->mods, "Mods: 2 active");
    fixture_set_env("KIVO_OVERLAY", "/somewhere");
    studio_mods_update_status();
    EXPECT_STREQ(studio_status()->mods, "Mods: set by KIVO_OVERLAY");
    fixture_set_env("KIVO_OVERLAY", nullptr);
    for (int i = 0; i < 2; i++)
        studio_mods()->enabled[i] = 0;
    studio_mods_write();
    EXPECT_STREQ(studio_status()->mods, "Mods: none active");
}
