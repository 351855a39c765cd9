/* The launcher's gallery run of the program "kivo" on the test disc: it
 * opens the disc's photo project and Photo Outing, shoots its four photo
 * scenes as a player's frames would and saves each photograph into the
 * output folder's "photos": exit code 0, one line per saved photo in the
 * run's order, each file a PNG of the photograph's size, sanitizer-clean. */
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_program.h"

#include <gtest/gtest.h>

#include <filesystem>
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
