/* The program's main loop on the test disc, headless: frames are
 * presented with and without a menu host, the title line shows once, and
 * F10 (pressed in its window) and the request to end (SIGTERM, or the
 * window closed on Windows) end the run with 0 through the full shutdown,
 * sanitizer-clean. */
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int count_starting(const std::vector<std::string> &lines, const std::string &start)
{
    int n = 0;
    for (const std::string &l : lines)
        n += l.rfind(start, 0) == 0;
    return n;
}

size_t line_at(const std::vector<std::string> &lines, const std::string &start)
{
    for (size_t i = 0; i < lines.size(); i++)
        if (lines[i].rfind(start, 0) == 0)
            return i;
    return std::string::npos;
}

size_t file_lines(const std::string &path)
{
    std::vector<uint8_t> bytes = fixture_read_file(path);
    size_t n = 0;
    for (uint8_t b : bytes)
        n += b == '\n';
    return n;
}

void expect_clean(const FixtureProgramRun &r)
{
    EXPECT_FALSE(r.timed_out);
    for (const char *bad : {"Sanitizer", "runtime error:"})
        EXPECT_EQ(r.err.find(bad), std::string::npos) << r.err;
}

class ProgramLoop : public ::testing::Test {
  protected:
    /* a capture of every presented frame: its times file grows a line a frame */
    FixtureProgramOptions captured()
    {
        FixtureProgramOptions o;
        o.root = dir.file("run/");
        o.env = {{"KIVO_CAPTURE_PIPE", "/dev/null"}, {"KIVO_CAPTURE_TIMES", times()}};
        o.timeout_seconds = 240;
        return o;
    }
    std::string times() const { return dir.file("times.csv"); }
    FixtureTempDir dir;
};

} // namespace

/* "logger" is not on the test disc: the loop runs without a host. */
TEST_F(ProgramLoop, WithoutAHostFramesArePresentedUntilSigterm)
{
    FixtureProgramOptions o = captured();
    std::string path = times();
    size_t at_signal = 0;
    o.while_running = [&](FixtureRunning *program, const std::string &, const std::string &) {
        /* asked again until it goes out: on Windows it needs the window */
        if (!at_signal && file_lines(path) > 10 && fixture_stop_program(program))
            at_signal = file_lines(path);
    };
    FixtureProgramRun r = fixture_run_program(KIVO_PROGRAM, {KIVO_FIXTURE_DISC_IMAGE, "logger", "--no-config"}, o);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_GT(at_signal, 10u);
    EXPECT_EQ(count_starting(fixture_text_lines(r.out), "KIVO ENGINE - logger / ? (0/0)  drawn 0, not yet drawn 0"), 1)
        << r.out;
    expect_clean(r);
}

TEST_F(ProgramLoop, F10EndsTheRunThroughTheShutdown)
{
    FixtureProgramOptions o = captured();
    std::string path = times();
    /* F10 goes in once the boot notices are over (they take 151 captured
     * frames), so that the title line has been printed; it is sent again
     * until the program ends, since a key can be lost on a busy display. */
    int attempts = 0;
    size_t next_at = 400;
    o.while_running = [&](FixtureRunning *program, const std::string &, const std::string &) {
        size_t frames = file_lines(path);
        if (frames < next_at)
            return;
        next_at = frames + 30;
        attempts += fixture_press_key_program(program, "F10");
    };
    FixtureProgramRun r = fixture_run_program(KIVO_PROGRAM, {KIVO_FIXTURE_DISC_IMAGE, "boot", "--no-config"}, o);
    EXPECT_GT(attempts, 0);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    expect_clean(r);
    std::vector<std::string> out = fixture_text_lines(r.out);
    ASSERT_EQ(count_starting(out, "KIVO ENGINE - boot / "), 1) << r.out;
    const std::string &title = out[line_at(out, "KIVO ENGINE - boot / ")];
    EXPECT_NE(title.find(" (1/2)  drawn "), std::string::npos) << title;
    EXPECT_NE(title.find(", not yet drawn 0"), std::string::npos) << title;
    EXPECT_NE(r.startup_log.find("menu: boot / "), std::string::npos) << r.startup_log;
}
