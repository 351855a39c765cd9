/* Photo scenes of the test disc through the program "kivo": the
 * launcher's gallery run opens the disc's photo project and Photo
 * Outing, shoots its four photo scenes as a player's frames would and
 * saves each photograph into the output folder's "photos" (exit code 0,
 * one line per saved photo in the run's order, each file a PNG of the
 * photograph's size, sanitizer-clean); and a player's scene shoot from
 * the menus. */
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_program.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

TEST(ProgramPhotoGallery, TheRunSavesItsFourPhotographs)
{
    FixtureTempDir dir;
    FixtureProgramOptions o;
    o.root = dir.file("run/");
    o.timeout_seconds = 120;
    std::string out = dir.file("gallery");
    FixtureProgramRun r = fixture_run_program(KIVO_PROGRAM, {KIVO_FIXTURE_DISC_IMAGE, "--launcher-gallery", out}, o);
    EXPECT_FALSE(r.timed_out);
    for (const char *bad : {"Sanitizer", "runtime error:", "did not load", "was not saved", "PNG save failed"})
        EXPECT_EQ(r.err.find(bad), std::string::npos) << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    /* each scene placed the gallery's car, at the default focal length */
    size_t placed = 0;
    for (size_t at = 0; (at = r.err.find("Photo Outing: car ", at)) != std::string::npos; at++)
        placed++;
    EXPECT_EQ(placed, 4u) << r.err;
    EXPECT_NE(r.err.find("focal 70.000000"), std::string::npos) << r.err;

    const std::string lead = "launcher photograph: ";
    std::vector<std::string> paths;
    for (size_t at = 0; (at = r.out.find(lead, at)) != std::string::npos;) {
        size_t end = r.out.find('\n', at);
        paths.push_back(r.out.substr(at + lead.size(), end - at - lead.size()));
        at = end;
    }
    ASSERT_EQ(paths.size(), 4u) << r.out;
    std::set<std::string> names;
    for (size_t i = 0; i < paths.size(); i++) {
        const std::string &p = paths[i];
        EXPECT_NE(p.find("/photos/photo-"), std::string::npos) << p;
        EXPECT_NE(p.find("-00" + std::to_string(i + 1) + ".png"), std::string::npos) << "numbered in order: " << p;
        EXPECT_NE(r.out.find("Photo Outing: saved " + p + " ("), std::string::npos) << r.out;
        std::vector<uint8_t> bytes = fixture_read_file(p);
        ASSERT_GT(bytes.size(), 8u) << p;
        EXPECT_EQ(memcmp(bytes.data(), "\x89PNG", 4), 0) << p;
        names.insert(p);
    }
    EXPECT_EQ(names.size(), 4u);
    std::error_code ec;
    size_t files = 0;
    for (const auto &e : std::filesystem::directory_iterator(out + "/photos", ec)) {
        (void)e;
        files++;
    }
    EXPECT_EQ(files, 4u) << "no other file, no temporary left";
#ifdef _WIN32
    GTEST_SKIP() << "the pictures are read with the native build's ImageMagick";
#endif
    if (!fixture_have_tool("identify"))
        GTEST_SKIP() << "ImageMagick is not installed";
    for (const std::string &p : paths) {
        size_t saved = r.out.find("Photo Outing: saved " + p + " (");
        ASSERT_NE(saved, std::string::npos);
        size_t open = r.out.find('(', saved + 20 + p.size());
        std::string size = r.out.substr(open + 1, r.out.find(')', open) - open - 1);
        std::string info = dir.file("identify.txt");
        ASSERT_EQ(fixture_run("identify -format '%wx%h %z %[channels]' " + fixture_shell_word(p) + " > " +
                              fixture_shell_word(info)),
                  0);
        std::vector<uint8_t> text = fixture_read_file(info);
        EXPECT_EQ(std::string(text.begin(), text.end()), size + " 8 srgba") << p;
        /* a photograph, not an empty frame: the scene shows more than one colour */
        std::string colours = dir.file("colours.txt");
        ASSERT_EQ(fixture_run("identify -format '%k' " + fixture_shell_word(p) + " > " + fixture_shell_word(colours)),
                  0);
        std::vector<uint8_t> count = fixture_read_file(colours);
        EXPECT_GT(std::stoi(std::string(count.begin(), count.end())), 16) << p;
    }
}

/* A scene shoot from the menus: the hub's "Photo Outing" sets the scene
 * and car on the game and routes to the shooting project, which loads
 * the scene; Return presses Shoot, the developed page draws the
 * photograph, and Return there saves it into the user's save folder (a
 * Return that comes before the photograph is made saves nothing, one
 * after the first save saves it again under the next number). */
TEST(ProgramPhotoGallery, AScenesShootFromTheMenusSavesItsPhoto)
{
    FixtureTempDir dir;
    FixtureProgramOptions o;
    o.root = dir.file("run/");
    o.timeout_seconds = 120;
    o.env = {{"KIVO_ACTIVATE", "PhotoOuting"}};
    /* Return again and again once the scene is placed (a key can be lost,
     * or come before the photograph is made), F10 once it is saved */
    auto next = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
    o.while_running = [next](FixtureRunning *program, const std::string &out, const std::string &err) {
        auto now = std::chrono::steady_clock::now();
        if (now < *next || err.find("Photo Outing: car ") == std::string::npos)
            return;
        *next = now + std::chrono::milliseconds(500);
        fixture_press_key_program(program,
                                  out.find("Photo Outing: saved ") == std::string::npos ? "Return" : "F10");
    };
    std::string settings = dir.write("keys-only.ini", std::string("controls.desktop_menu=0\n"));
    FixtureProgramRun r = fixture_run_program(
        KIVO_PROGRAM, {KIVO_FIXTURE_DISC_IMAGE, "arcade", "TopRoot", "--config-file", settings}, o);
    EXPECT_FALSE(r.timed_out);
    for (const char *bad : {"Sanitizer", "runtime error:", "scene/car load failed", "script: "})
        EXPECT_EQ(r.err.find(bad), std::string::npos) << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_NE(r.err.find("showroom: fr_coupe_02 "), std::string::npos) << r.err;
    const std::string lead = "Photo Outing: saved ";
    size_t saved = r.out.find(lead);
    ASSERT_NE(saved, std::string::npos) << r.out << r.err;
    size_t end = r.out.find(".png (", saved);
    ASSERT_NE(end, std::string::npos) << r.out;
    std::string photo = r.out.substr(saved + lead.size(), end + 4 - saved - lead.size());
    EXPECT_NE(photo.find("/photos/photo-"), std::string::npos) << photo;
    std::vector<uint8_t> bytes = fixture_read_file(photo);
    ASSERT_GT(bytes.size(), 8u) << photo;
    EXPECT_EQ(memcmp(bytes.data(), "\x89PNG", 4), 0);
}

/* The automation's way into Photo Outing: the shooting project opened
 * from the command line with a scene and car from the switches loads the
 * scene and places the car on that project's host, which then shows its
 * shooting page (the run ends with its shot). */
TEST(ProgramPhotoGallery, TheAutomationsSceneLoadsOnTheShootingProject)
{
    FixtureTempDir dir;
    FixtureProgramOptions o;
    o.root = dir.file("run/");
    o.timeout_seconds = 120;
    o.env = {{"KIVO_PHOTO_COURSE", "ss_fremont"}, {"KIVO_PHOTO_CAR", "fr_roadster_04"}};
    std::string shot = dir.file("shoot.png");
    FixtureProgramRun r = fixture_run_program(
        KIVO_PROGRAM, {KIVO_FIXTURE_DISC_IMAGE, "photo_shoot", "ShootRoot", "--shot", shot, "--shot-delay", "8"}, o);
    EXPECT_FALSE(r.timed_out);
    for (const char *bad : {"Sanitizer", "runtime error:", "no valid destination", "script: "})
        EXPECT_EQ(r.err.find(bad), std::string::npos) << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    /* ss_fremont's car on the straight at x -40 */
    EXPECT_NE(r.err.find("Photo Outing: car -40.000000 "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("showroom: fr_roadster_04 "), std::string::npos) << r.err;
    size_t page = r.out.find("KIVO ENGINE - photo_shoot / ShootRoot");
    ASSERT_NE(page, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("saved " + shot, page), std::string::npos) << r.out;
}
