/* The program's automation switches on the test disc: "--shot" reports
 * the video settings and the page, writes a 1280 x 960 RGBA picture of
 * it and exits with 0; scripted inputs echo what they did, an unknown one
 * ends the run with 2 through the full shutdown, and hostile token lists,
 * switch values and shot paths give the documented line or nothing. */
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {


void expect_clean(const FixtureProgramRun &r)
{
    EXPECT_FALSE(r.timed_out);
    for (const char *bad : {"Sanitizer", "runtime error:"})
        EXPECT_EQ(r.err.find(bad), std::string::npos) << r.err;
}

/* What ImageMagick reads of a picture, or of one of its pixels. */
std::string magick(const std::string &command, FixtureTempDir &dir)
{
    std::string answer = dir.file("magick.txt");
    if (fixture_run(command + " > '" + answer + "' 2>/dev/null") != 0)
        return "";
    std::vector<uint8_t> bytes = fixture_read_file(answer);
    return std::string(bytes.begin(), bytes.end());
}

class ProgramAutomation : public ::testing::Test {
  protected:
    FixtureProgramRun run(const std::vector<std::string> &more,
                          const std::vector<std::pair<std::string, std::string>> &env = {})
    {
        FixtureProgramOptions o;
        o.root = dir.file("run/");
        o.env = env;
        o.timeout_seconds = 240;
        std::vector<std::string> args = {KIVO_FIXTURE_DISC_IMAGE, "boot", "--no-config"};
        args.insert(args.end(), more.begin(), more.end());
        return fixture_run_program(KIVO_PROGRAM, args, o);
    }
    FixtureTempDir dir;
};

} // namespace

TEST_F(ProgramAutomation, ShotReportsThePageAndWritesItsPicture)
{
    std::string shot = dir.file("out.png");
    FixtureProgramRun r = run({"--shot", shot});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    expect_clean(r);
    std::vector<std::string> out = fixture_text_lines(r.out);
    EXPECT_EQ(fixture_lines_starting(out, "video settings: "),
              std::vector<std::string>{
                  "video settings: filter=0 text=0 vsync=1 fullscreen=0 size=1280x960 upscaling=0 aspect=0"})
        << r.out;
    std::vector<std::string> page = fixture_lines_starting(out, "boot / TitleRoot: drawn ");
    ASSERT_EQ(page.size(), 1u) << r.out;
    EXPECT_NE(page[0].find(", not yet drawn 0"), std::string::npos) << page[0];
    EXPECT_GT(atoi(page[0].c_str() + strlen("boot / TitleRoot: drawn ")), 0) << page[0];
    EXPECT_EQ(fixture_lines_starting(out, "saved "), std::vector<std::string>{"saved " + shot}) << r.out;

#ifdef _WIN32
    GTEST_SKIP() << "the picture is read with the native build's ImageMagick";
#endif
    if (!fixture_have_tool("identify"))
        GTEST_SKIP() << "ImageMagick is not installed";
    EXPECT_EQ(magick("identify -format '%w %h %z %[channels]' '" + shot + "'", dir), "1280 960 8 srgba");
    /* the page's card lies at (192, 88) 256 x 128 of the 640 x 480 layout:
     * its 3-pixel gold frame shows at twice that in the window, the page's
     * colour around it */
    const struct {
        int x, y;
        const char *pixel;
    } where[] = {{387, 300, "srgba(255,196,64,1)"}, {640, 178, "srgba(255,196,64,1)"},
                 {380, 300, "srgba(20,28,52,1)"},   {100, 800, "srgba(20,28,52,1)"}};
    for (const auto &w : where) {
        std::string pixel = "%[pixel:p{" + std::to_string(w.x) + "," + std::to_string(w.y) + "}]";
        EXPECT_EQ(magick("convert '" + shot + "' -format '" + pixel + "' info:", dir), w.pixel)
            << w.x << "," << w.y;
    }
}

TEST_F(ProgramAutomation, ScriptedInputsEchoOrEndTheRunWithTwo)
{
    std::string shot = dir.file("down.png");
    FixtureProgramRun down = run({"--input", "down,mouse:0.5:0.25", "--shot", shot});
    EXPECT_EQ(down.exit_code, 0) << down.err;
    expect_clean(down);
    std::vector<std::string> out = fixture_text_lines(down.out);
    std::vector<std::string> echo = fixture_lines_starting(out, "input down -> boot/TitleRoot focus=");
    ASSERT_EQ(echo.size(), 1u) << down.out;
    EXPECT_GT(echo[0].size(), strlen("input down -> boot/TitleRoot focus=")) << "the focused widget is named";
    EXPECT_EQ(fixture_lines_starting(out, "input mouse:"), std::vector<std::string>{"input mouse:0.5:0.25 -> pointer 640,240"});
    EXPECT_EQ(fixture_lines_starting(out, "saved ").size(), 1u) << down.out;

    FixtureProgramRun bogus = run({"--input", "down,bogus,up", "--shot", dir.file("bogus.png")});
    EXPECT_EQ(bogus.exit_code, 2) << bogus.err;
    expect_clean(bogus);
    out = fixture_text_lines(bogus.out);
    EXPECT_EQ(fixture_lines_starting(out, "unknown input "), std::vector<std::string>{"unknown input 'bogus'"}) << bogus.out;
    EXPECT_TRUE(fixture_lines_starting(out, "input up").empty()) << "the list stops at the unknown token";
    EXPECT_TRUE(fixture_lines_starting(out, "saved ").empty());
    EXPECT_FALSE(std::filesystem::exists(dir.file("bogus.png")));
}

/* Hostile values: the documented line or nothing, never a crash; a shot
 * that cannot be written leaves no file and no "saved" line, and ends the
 * run with 1. */
TEST_F(ProgramAutomation, HostileTokensValuesAndPathsAreHarmless)
{
    /* A Windows command line holds at most 32,767 characters in all. */
#ifdef _WIN32
    const size_t long_size = 30000;
#else
    const size_t long_size = 100000;
#endif
    std::string long_unknown(long_size, 'q');
    const struct {
        std::string input;
        std::vector<std::pair<std::string, std::string>> env;
        std::string shot; /* "" a good path of the case's own */
        int exit_code;
        std::string line;  /* a line that must show, "" none */
        bool saved;
    } rows[] = {
        {std::string(long_size, ','), {}, "", 0, "", true},
        {"mouse:nan:0.5,mouse:1e30:1,mouse:,mouse:0.5,mouse:inf:inf", {}, "", 0, "", true},
        {long_unknown, {}, "", 2, "unknown input '" + long_unknown + "'", false},
        {"up", {{"KIVO_TEST_MONEY", "lots"}, {"KIVO_ACTIVATE", ""}, {"KIVO_QUICK_COMMAND", ""}}, "", 0, "", true},
        {"up", {{"KIVO_TEST_MONEY", "99999999999999999999999"}}, "", 0, "", true},
        {"up", {}, "missing/folder/shot.png", 1, "", false},
    };
    int n = 0;
    for (const auto &row : rows) {
        /* dir.file would make the missing folders */
        std::string shot = row.shot.empty() ? dir.file("case" + std::to_string(n++) + ".png") : dir.path() + row.shot;
        FixtureProgramRun r = run({"--input", row.input, "--shot", shot}, row.env);
        std::string what = row.input.substr(0, 60) + " -> " + shot;
        EXPECT_EQ(r.exit_code, row.exit_code) << what << "\n" << r.err;
        expect_clean(r);
        std::vector<std::string> out = fixture_text_lines(r.out);
        EXPECT_TRUE(fixture_lines_starting(out, "input mouse").empty()) << what;
        if (!row.line.empty()) {
            EXPECT_EQ(fixture_lines_starting(out, row.line).size(), 1u) << what;
        }
        EXPECT_EQ(fixture_lines_starting(out, "saved ").size(), row.saved ? 1u : 0u) << what;
        EXPECT_EQ(std::filesystem::exists(shot), row.saved) << what;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "missing"));
}
