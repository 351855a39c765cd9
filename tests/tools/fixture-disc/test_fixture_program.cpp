/*
 * The program runner of the program-level tests, on a shell script: each
 * run sees its own HOME and XDG_DATA_HOME, SDL's dummy audio driver and
 * only the KIVO_* variables a test names; both output streams, the exit
 * code and startup.log come back; a program that hangs is stopped.
 */
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_program.h"

#include <gtest/gtest.h>

TEST(FixtureProgram, RunsInAFolderOfItsOwn)
{
    fixture_set_env("KIVO_FROM_THE_TEST", "1");
    FixtureTempDir dir;
    FixtureProgramOptions options;
    options.root = dir.path();
    options.env = {{"KIVO_NAMED", "yes"}};
    const std::string script = "echo \"$HOME|$XDG_DATA_HOME|$SDL_AUDIODRIVER|$KIVO_FROM_THE_TEST|$KIVO_NAMED|$PWD\"; "
                               "echo to-stderr >&2; "
                               "mkdir -p \"$XDG_DATA_HOME/KivoEngine/KivoEngine\"; "
                               "echo 'startup: proj=boot' > \"$XDG_DATA_HOME/KivoEngine/KivoEngine/startup.log\"; "
                               "exit 7";
    FixtureProgramRun r = fixture_run_program("/bin/sh", {"-c", script}, options);
    fixture_set_env("KIVO_FROM_THE_TEST", nullptr);
    EXPECT_EQ(r.exit_code, 7);
    EXPECT_FALSE(r.timed_out);
    std::string root = dir.path().substr(0, dir.path().size() - 1);
    EXPECT_EQ(r.out, dir.path() + "home|" + dir.path() + "data|dummy||yes|" + root + "\n");
    EXPECT_EQ(r.err, "to-stderr\n");
    EXPECT_EQ(r.startup_log, "startup: proj=boot\n");
    EXPECT_EQ(fixture_program_user_root(dir.path()), dir.path() + "data/KivoEngine/KivoEngine/");

    /* a run of its own: nothing left of the last one's folder */
    FixtureProgramRun fresh = fixture_run_program("/bin/sh", {"-c", "test -e \"$XDG_DATA_HOME/KivoEngine\""});
    EXPECT_EQ(fresh.exit_code, 1);
    EXPECT_EQ(fresh.startup_log, "");
}

TEST(FixtureProgram, StopsAProgramThatHangsAndReportsOnesThatCannotRun)
{
    FixtureProgramOptions options;
    options.timeout_seconds = 0.5;
    FixtureProgramRun r = fixture_run_program("/bin/sh", {"-c", "echo started; sleep 30 & wait"}, options);
    EXPECT_TRUE(r.timed_out);
    EXPECT_EQ(r.exit_code, -1);
    EXPECT_EQ(r.out, "started\n");

    FixtureProgramRun killed = fixture_run_program("/bin/sh", {"-c", "kill -9 $$"});
    EXPECT_EQ(killed.exit_code, 128 + 9);
    FixtureProgramRun missing = fixture_run_program("/nonexistent/program", {});
    EXPECT_EQ(missing.exit_code, 127);
    EXPECT_EQ(missing.err, "fixture: cannot run the program\n");
}
