/*
 * kivo-fixture-disc run as the build runs it, and its refusals: no output
 * named, an output it cannot write, xorriso missing or failing. No run
 * leaves a partial image under the output name or anything in the
 * staging folder's place.
 */
#include "platform/app/config/app_config.h"

#include "tests/tools/fixture-disc/fixture_disc_support.h"
#include "tools/fixture/fixture_program.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

class FixtureDiscTool : public ::testing::Test {
  protected:
    /* the names in a folder */
    std::set<std::string> listing(const std::string &folder)
    {
        std::set<std::string> names;
        std::error_code ec;
        for (const auto &entry : fs::directory_iterator(folder, ec))
            names.insert(entry.path().filename().string());
        return names;
    }
    /* The tool with one argument, `path` as its PATH (empty: the test's),
     * its staging under the test's own TMPDIR (TMP on Windows). */
    FixtureProgramRun run(const std::vector<std::string> &args, const std::string &path = "")
    {
        FixtureProgramOptions options;
        options.root = dir.path() + "run/";
        options.env = {{"TMPDIR", staging}, {"TMP", staging}, {"TEMP", staging}};
        if (!path.empty())
            options.env.push_back({"PATH", path});
        return fixture_run_program(KIVO_FIXTURE_DISC_TOOL, args, options);
    }
    void SetUp() override
    {
        staging = dir.file("staging/");
        fs::create_directories(staging);
        fs::create_directories(dir.file("out"));
    }
    struct Refusal {
        std::vector<std::string> args;
        std::string path;
        int exit_code;
        std::string message;
    };
    void expect_refusals(const std::vector<Refusal> &cases, const std::string &old_image);
    FixtureTempDir dir;
    std::string staging;
};

} // namespace

TEST_F(FixtureDiscTool, WritesTheImageAndNothingElse)
{
    if (!fixture_have_tool("xorriso"))
        GTEST_SKIP() << "xorriso is not installed";
    std::string out = dir.file("out/disc.iso");
    FixtureProgramRun r = run({out});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(listing(dir.file("out")), (std::set<std::string>{"disc.iso"}));
    EXPECT_TRUE(listing(staging).empty());
#ifndef _WIN32
    struct stat st;
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IROTH, 0u) << "an ordinary file, readable by others";
#endif
    char message[256] = "";
    EXPECT_EQ(app_check_disc(out.c_str(), message, sizeof message), 1) << message;
}

/* Every refusal leaves the output folder and the staging folder as they
 * were. */
void FixtureDiscTool::expect_refusals(const std::vector<Refusal> &cases, const std::string &old_image)
{
    for (const Refusal &c : cases) {
        std::string shown = c.args.empty() ? "(none)" : c.args[0];
        FixtureProgramRun r = run(c.args, c.path);
        EXPECT_EQ(r.exit_code, c.exit_code) << shown;
        EXPECT_EQ(r.err, c.message) << shown;
        EXPECT_EQ(listing(dir.file("out")), (std::set<std::string>{"old.iso"})) << shown;
        for (const std::string &name : listing(dir.path()))
            EXPECT_EQ(name.find(".partial-"), std::string::npos) << shown << ": " << name;
        EXPECT_TRUE(listing(staging).empty()) << shown;
    }
    std::vector<uint8_t> kept = fixture_read_file(old_image);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "an earlier image");
}

TEST_F(FixtureDiscTool, RefusalsLeaveNoPartialImage)
{
    std::string old_image = dir.write("out/old.iso", std::string("an earlier image"));
    std::vector<Refusal> cases = {
        {{}, "", 2, "usage: kivo-fixture-disc OUT.iso\n"},
        {{dir.file("out/a.iso"), "b.iso"}, "", 2, "usage: kivo-fixture-disc OUT.iso\n"},
        {{dir.path() + "missing/disc.iso"}, "", 1,
         "kivo-fixture-disc: cannot write " + dir.path() + "missing/disc.iso: No such file or directory\n"},
    };
    /* a folder in the output's place is found when the image is renamed to it */
    if (fixture_have_tool("xorriso"))
        cases.push_back(
            {{dir.file("out")}, "", 1, "kivo-fixture-disc: cannot write " + dir.file("out") + ": Is a directory\n"});
    expect_refusals(cases, old_image);
}

/* The xorriso the tool finds: none, or a stand-in that writes part of an
 * image, then fails. */
TEST_F(FixtureDiscTool, MissingOrFailingXorrisoLeavesNoPartialImage)
{
#ifdef _WIN32
    GTEST_SKIP() << "under wine the host's shell has wine's own PATH, not the one the test gives the tool";
#endif
    std::string fake = dir.file("fake/");
    dir.write("fake/xorriso", std::string("#!/bin/sh\n"
                                          "while [ $# -gt 0 ]; do\n"
                                          "  if [ \"$1\" = -o ]; then printf 'half an image' > \"$2\"; fi\n"
                                          "  shift\n"
                                          "done\n"
                                          "exit 3\n"));
    fs::permissions(fake + "xorriso", fs::perms::owner_all);
    std::string empty = dir.file("empty/");
    fs::create_directories(empty);
    std::string old_image = dir.write("out/old.iso", std::string("an earlier image"));
    expect_refusals(
        {
            {{dir.file("out/disc.iso")}, empty, 1, "kivo-fixture-disc: cannot run xorriso: No such file or directory\n"},
            {{old_image}, fake, 1, "kivo-fixture-disc: xorriso failed with status 3; no image written\n"},
            {{dir.file("out")}, fake, 1, "kivo-fixture-disc: xorriso failed with status 3; no image written\n"},
        },
        old_image);
}
