/* On the test disc the boot project's first page asks for the music
 * "map": the program prepares and plays the disc's sequence through the
 * audio subsystem's table, and SDL's disk driver writes what it heard,
 * which sox measures: the sequence's first note, its root key at 1 kHz. */
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_program.h"
#include "tools/fixture/fixture_sound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string.h>
#include <string>
#include <vector>

TEST(ProgramMenuMusic, TheBootPagePlaysTheMapSequence)
{
    FixtureTempDir dir;
    std::string raw = dir.file("heard.raw");
    FixtureProgramOptions o;
    o.root = dir.file("run/");
    o.timeout_seconds = 240;
    o.env = {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", raw}};
    bool stopped = false;
    std::chrono::steady_clock::time_point playing;
    bool heard = false;
    o.while_running = [&](FixtureRunning *program, const std::string &out, const std::string &) {
        if (!heard && out.find("music: map sequence=0, 48000 Hz, tempo 1.000") != std::string::npos) {
            heard = true;
            playing = std::chrono::steady_clock::now();
        }
        if (heard && !stopped && std::chrono::steady_clock::now() - playing > std::chrono::milliseconds(1500))
            stopped = fixture_stop_program(program);
    };
    FixtureProgramRun r = fixture_run_program(KIVO_PROGRAM, {KIVO_FIXTURE_DISC_IMAGE, "boot", "--no-config"}, o);
    ASSERT_TRUE(heard) << r.out << r.err;
    EXPECT_TRUE(stopped);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    for (const char *bad : {"Sanitizer", "runtime error:"})
        EXPECT_EQ(r.err.find(bad), std::string::npos) << r.err;

    std::vector<int16_t> samples = fixture_read_pcm16_sounding(raw);
    ASSERT_LT(2u * 48000, samples.size()) << "a second of music";
    std::string wav = dir.file("heard.wav");
    ASSERT_TRUE(fixture_wav_write(wav, samples.data(), samples.size() / 2, 2, 48000));
    std::map<std::string, double> stat;
    ASSERT_TRUE(fixture_sox_stat(wav, "remix 1 trim 0.1 0.8", stat));
    EXPECT_NEAR(stat["Rough frequency"], 1000, 10);
    EXPECT_GT(stat["RMS amplitude"], 0.01);
}
