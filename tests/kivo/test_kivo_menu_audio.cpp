/* The program's start-up hands the menus their music and movies, and the
 * shutdown stops them: on the test disc the movie loader decides once
 * whether movies are switched off (KIVO_NO_MOVIES, or the file
 * "no-movies" in the user root) and says so once; the run ends through
 * the full shutdown, its threads joined, sanitizer-clean. */
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char *const DISABLED_LINE =
    "movie: disabled by KIVO_NO_MOVIES=1 (or the no-movies file); the menu shows posters only";

} // namespace

TEST(ProgramMenuAudio, TheMovieSwitchIsDecidedOnceAtStartUp)
{
    const struct {
        const char *what;
        bool variable, file;
        size_t lines;
    } cases[] = {
        {"KIVO_NO_MOVIES=1", true, false, 1},
        {"the no-movies file", false, true, 1},
        {"neither: movies stay on", false, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FixtureTempDir dir;
        FixtureProgramOptions o;
        o.root = dir.file("run/");
        o.timeout_seconds = 240;
        if (c.variable)
            o.env = {{"KIVO_NO_MOVIES", "1"}};
        if (c.file)
            dir.write(fixture_program_user_root(o.root).substr(dir.path().size()) + "no-movies", "1");
        /* the title line says the loop ran its passes; then it is asked to end */
        bool stopped = false;
        o.while_running = [&](FixtureRunning *program, const std::string &out, const std::string &) {
            if (!stopped && out.find("KIVO ENGINE - boot / ") != std::string::npos)
                stopped = fixture_stop_program(program);
        };
        FixtureProgramRun r = fixture_run_program(KIVO_PROGRAM, {KIVO_FIXTURE_DISC_IMAGE, "boot", "--no-config"}, o);
        EXPECT_TRUE(stopped) << r.out;
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_FALSE(r.timed_out);
        std::vector<std::string> err = fixture_text_lines(r.err);
        EXPECT_EQ(fixture_lines_starting(err, DISABLED_LINE).size(), c.lines) << r.err;
        for (const char *bad : {"Sanitizer", "runtime error:"})
            EXPECT_EQ(r.err.find(bad), std::string::npos) << r.err;
    }
}
