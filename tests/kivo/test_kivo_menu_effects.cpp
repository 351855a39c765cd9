/* The menus' sound effects through the real program: on the test disc's
 * hub each arrow key plays "cursor" from the disc's system bank (a 3 kHz
 * tone, apart from the 1 kHz menu music), rendered by the audio
 * subsystem's menu sound and played one-shot; SDL's disk driver writes
 * what was heard, which sox measures in the tone's band. */
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_program.h"
#include "tools/fixture/fixture_sound.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(ProgramMenuEffects, TheHubsArrowKeysPlayTheCursorEffect)
{
    FixtureTempDir dir;
    std::string raw = dir.file("heard.raw");
    FixtureProgramOptions o;
    o.root = dir.file("run/");
    o.timeout_seconds = 240;
    o.env = {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", raw}, {"KIVO_SOUND_TRACE", "1"}};
    std::string settings = dir.write("keys-only.ini", std::string("controls.desktop_menu=0\n"));
    const std::string played = "sound: cursor bank=0 sequence=0 frames=";
    bool stopped = false;
    o.while_running = [&](FixtureRunning *program, const std::string &, const std::string &err) {
        size_t first = err.find(played);
        if (!stopped && first != std::string::npos && err.find(played, first + 1) != std::string::npos)
            stopped = fixture_stop_program(program);
    };
    FixtureProgramRun r = fixture_run_program(
        KIVO_PROGRAM, {KIVO_FIXTURE_DISC_IMAGE, "--config-file", settings, "--input", "down,up,down,up",
                       "--input-interval", "0.5"},
        o);
    ASSERT_TRUE(stopped) << r.out << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.err;
    for (const char *bad : {"Sanitizer", "runtime error:", "unsupported sound: cursor"})
        EXPECT_EQ(r.err.find(bad), std::string::npos) << r.err;

    std::vector<int16_t> samples = fixture_read_pcm16_sounding(raw);
    ASSERT_LT(48000u, samples.size());
    std::string wav = dir.file("heard.wav");
    ASSERT_TRUE(fixture_wav_write(wav, samples.data(), samples.size() / 2, 2, 48000));
    std::map<std::string, double> tone;
    ASSERT_TRUE(fixture_sox_stat(wav, "remix 1 sinc 2700-3300", tone));
    EXPECT_GT(tone["Maximum amplitude"], 0.2) << "the effect's 3 kHz tone was heard";
}
