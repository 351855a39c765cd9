/*
 * The program runner of the program-level tests: each run sees its own
 * HOME and XDG_DATA_HOME (APPDATA), its own working folder, SDL's dummy
 * audio driver and only the KIVO_* variables a test names; both output
 * streams, the exit code and startup.log come back; a program that hangs
 * is stopped. The program is this test program started again, told by
 * KIVO_TEST_RUNNER_CHILD what to do.
 */
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_program.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// An unset variable reads as an empty string, so the child's report can print it without a null
// check.
std::string variable(const char *name)
{
    const char *value = getenv(name);
    return value ? value : "";
}

/* What the child does; it never returns to the test. */
[[noreturn]] void child(const std::string &what)
{
    if (what == "report") {
        // Bars separate the values so that an empty one still shows: a variable the child did not
        // receive appears as two bars in a row.
        printf("env: %s|%s|%s|%s|%s|%s\n", variable("HOME").c_str(), variable("XDG_DATA_HOME").c_str(),
               variable("APPDATA").c_str(), variable("SDL_AUDIODRIVER").c_str(),
               variable("KIVO_FROM_THE_TEST").c_str(), variable("KIVO_NAMED").c_str());
        std::u8string folder = fs::current_path().u8string();
        printf("folder: %s\n", std::string(folder.begin(), folder.end()).c_str());
        fprintf(stderr, "to-stderr\n");
        fs::path user = fs::u8path(variable("XDG_DATA_HOME")) / "KivoEngine" / "KivoEngine";
        fs::create_directories(user);
        // The stream is a temporary, so the file is written and closed by the end of this
        // statement, before the exit. Binary mode keeps the line end a single LF.
        std::ofstream(user / "startup.log", std::ios::binary) << "startup: proj=boot\n";
        fflush(nullptr);
        exit(7);
    }
    // Status 0 means that a user folder was already there, 1 that there was none.
    if (what == "fresh")
        exit(fs::exists(fs::u8path(variable("XDG_DATA_HOME")) / "KivoEngine") ? 0 : 1);
    if (what == "hang") {
        printf("started\n");
        // The child is stopped while it sleeps, and text still in its buffer would be lost with
        // it.
        fflush(stdout);
        std::this_thread::sleep_for(std::chrono::seconds(300));
    }
#ifndef _WIN32
    if (what == "signal")
        raise(SIGKILL);
#endif
    // Reached for an unknown request, or if a child outlives its sleep or signal; no test expects
    // 99.
    exit(99);
}

// Starts this program again with a filter for a single test, whose first lines then call child().
// `test` must therefore be the calling test's exact name. The options are taken by value, so the
// added variable does not reach the caller's copy.
FixtureProgramRun run_child(const char *what, const std::string &test, FixtureProgramOptions options = {})
{
    options.env.push_back({"KIVO_TEST_RUNNER_CHILD", what});
    return fixture_run_program(fixture_own_program(), {"--gtest_filter=FixtureProgram." + test}, options);
}

} // namespace

TEST(FixtureProgram, RunsInAFolderOfItsOwn)
{
    // Has to come first: a child that went past it would start children of its own.
    if (getenv("KIVO_TEST_RUNNER_CHILD"))
        child(variable("KIVO_TEST_RUNNER_CHILD"));
    // Set in this process but not named in the options, so the child must see it empty, while
    // KIVO_NAMED must arrive.
    fixture_set_env("KIVO_FROM_THE_TEST", "1");
    FixtureTempDir dir;
    FixtureProgramOptions options;
    options.root = dir.path();
    options.env = {{"KIVO_NAMED", "yes"}};
    FixtureProgramRun r = run_child("report", "RunsInAFolderOfItsOwn", options);
    fixture_set_env("KIVO_FROM_THE_TEST", nullptr);
    EXPECT_EQ(r.exit_code, 7) << r.err;
    EXPECT_FALSE(r.timed_out);
    std::string data = dir.path() + "data";
    EXPECT_NE(r.out.find("env: " + dir.path() + "home|" + data + "|" + data + "|dummy||yes\n"), std::string::npos)
        << r.out;
    size_t folder = r.out.find("folder: ");
    ASSERT_NE(folder, std::string::npos) << r.out;
    // The label is 8 characters long: found at 20 with the line ending at 30, it leaves 30 - 20 -
    // 8 = 2 characters of path.
    std::string shown = r.out.substr(folder + 8, r.out.find('\n', folder) - folder - 8);
    // Drops a trailing separator, so "/tmp/x/" and "/tmp/x" compare equal.
    auto folder_of = [](const std::string &path) {
        fs::path p = fs::u8path(path).lexically_normal().make_preferred();
        return p.has_filename() ? p : p.parent_path();
    };
    EXPECT_EQ(folder_of(shown), folder_of(dir.path()));
    EXPECT_EQ(r.err, "to-stderr\n") << "Windows' CR LF comes back as LF";
    EXPECT_EQ(r.startup_log, "startup: proj=boot\n");
    EXPECT_EQ(fixture_program_user_root(dir.path()), dir.path() + "data/KivoEngine/KivoEngine/");

    /* a run of its own: nothing left of the last one's folder */
    FixtureProgramRun fresh = run_child("fresh", "RunsInAFolderOfItsOwn");
    EXPECT_EQ(fresh.exit_code, 1);
    EXPECT_EQ(fresh.startup_log, "");
}

TEST(FixtureProgram, StopsAProgramThatHangsAndReportsOnesThatCannotRun)
{
    if (getenv("KIVO_TEST_RUNNER_CHILD"))
        child(variable("KIVO_TEST_RUNNER_CHILD"));
    FixtureProgramOptions options;
    options.timeout_seconds = 5;
    FixtureProgramRun r = run_child("hang", "StopsAProgramThatHangsAndReportsOnesThatCannotRun", options);
    EXPECT_TRUE(r.timed_out);
    // A stopped program, one that cannot start and one ended by a signal all give -1; `timed_out`
    // and the error text tell them apart.
    EXPECT_EQ(r.exit_code, -1);
    EXPECT_NE(r.out.find("started\n"), std::string::npos) << r.out;

    FixtureProgramRun missing = fixture_run_program("/nonexistent/program", {});
    EXPECT_EQ(missing.exit_code, -1);
    EXPECT_EQ(missing.err, "fixture: cannot run the program\n");
}

TEST(FixtureProgram, ASignalEndsARunWithoutAStatus)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows programs are not ended by signals";
#else
    if (getenv("KIVO_TEST_RUNNER_CHILD"))
        child(variable("KIVO_TEST_RUNNER_CHILD"));
    FixtureProgramRun killed = run_child("signal", "ASignalEndsARunWithoutAStatus");
    EXPECT_FALSE(killed.timed_out);
    EXPECT_EQ(killed.exit_code, -1);
#endif
}
