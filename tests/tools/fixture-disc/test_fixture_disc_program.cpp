/*
 * The program started on the test disc as the README's first command
 * starts it, headless: it opens the boot project, shows its menus and
 * ends cleanly when asked to, with nothing missing from the disc on its
 * way.
 */
#include "tests/tools/fixture-disc/fixture_disc_support.h"
#include "tools/fixture/fixture_program.h"

#include <gtest/gtest.h>

TEST(FixtureDiscProgram, StartsOnTheBootProject)
{
    /* the menus run until the window system asks to quit; SIGTERM (on
     * Windows the window's close) asks once they show */
    FixtureProgramOptions options;
    bool sent = false;
    options.while_running = [&](FixtureRunning *program, const std::string &out, const std::string &) {
        if (!sent && out.find("KIVO ENGINE - boot / ") != std::string::npos)
            sent = fixture_stop_program(program);
    };
    FixtureProgramRun r = fixture_run_program(KIVO_PROGRAM, {fixture_disc_image(), "boot", "--no-config"}, options);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    int startup_lines = 0;
    for (const std::string &line : fixture_text_lines(r.startup_log))
        if (line.rfind("startup: ", 0) == 0) {
            startup_lines++;
            EXPECT_NE(line.find(" proj=boot "), std::string::npos) << line;
        }
    EXPECT_EQ(startup_lines, 1) << r.startup_log;
    for (const char *missing : {"career: original calendar, price or oil constants unavailable for this disc",
                                "loading: original assets unavailable for this disc", "dialog: ", "ui: ",
                                "project boot: ", "Sanitizer", "runtime error:"})
        EXPECT_EQ(r.err.find(missing), std::string::npos) << missing << "\n" << r.err;
}
