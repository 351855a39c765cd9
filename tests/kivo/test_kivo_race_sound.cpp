/*
 * The race's engine sound through the real program: the hub's Quick Race
 * starts the race car on the oval on the test drive's controls, the race
 * sound opens the car's engine layers (the test disc's 200 Hz tone) and
 * plays them as the race runs; SDL's disk driver writes what was heard,
 * which sox measures below the 1 kHz menu music.
 */
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_program.h"
#include "tools/fixture/fixture_sound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

TEST(ProgramRaceSound, AQuickRaceSoundsItsEngine)
{
    FixtureTempDir dir;
    std::string raw = dir.file("heard.raw");
    FixtureProgramOptions o;
    o.root = dir.file("run/");
    o.timeout_seconds = 180;
    o.env = {{"KIVO_RACE_TEST_DRIVE", "1"},
             {"SDL_AUDIODRIVER", "disk"},
             {"SDL_DISKAUDIOFILE", raw},
             {"KIVO_SOUND_TRACE", "1"}};
    std::string settings = dir.write("keys-only.ini", std::string("controls.desktop_menu=0\n"));
    /* Return on the quick menu until the race starts (a key can be lost on
     * a busy display), then the race */
    const std::string page = "KIVO ENGINE - quick-arcade / ArcadeRoot", started = "quick menu: COMMAND_START";
    bool stopped = false;
    auto next = std::chrono::steady_clock::now();
    o.while_running = [&](FixtureRunning *program, const std::string &out, const std::string &) {
        auto now = std::chrono::steady_clock::now();
        if (stopped || out.find(page) == std::string::npos)
            return;
        if (out.find(started) == std::string::npos) {
            if (now >= next) {
                fixture_press_key_program(program, "Return");
                next = now + std::chrono::milliseconds(500);
            }
            return;
        }
        /* eight seconds of race time: the count-down's four and four of
         * driving (the trace counts the race sound's frames; a drawn race
         * under the sanitizers may run slower than real time) */
        if (out.find("race sound: frame 480 ") != std::string::npos)
            stopped = fixture_stop_program(program);
    };
    FixtureProgramRun r = fixture_run_program(KIVO_PROGRAM, {KIVO_FIXTURE_DISC_IMAGE, "--config-file", settings,
                                                      "--input", "down,down,down,down,accept,accept",
                                                      "--input-interval", "0.5"},
                                              o);
    ASSERT_TRUE(stopped) << r.out << r.err;
    for (const char *bad : {"Sanitizer", "runtime error:"})
        EXPECT_EQ(r.err.find(bad), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("layers=2/0/0"), std::string::npos) << r.out;
    /* the start timer's count-down queues its beep three times */
    size_t beeps = 0;
    for (size_t at = r.out.find("race sound: sequence count_d at "); at != std::string::npos;
         at = r.out.find("race sound: sequence count_d at ", at + 1))
        beeps++;
    EXPECT_EQ(beeps, 3u) << r.out;

    std::vector<int16_t> samples = fixture_read_pcm16_sounding(raw);
    ASSERT_LT(48000u, samples.size());
    std::string wav = dir.file("heard.wav");
    ASSERT_TRUE(fixture_wav_write(wav, samples.data(), samples.size() / 2, 2, 48000));
    std::map<std::string, double> engine;
    ASSERT_TRUE(fixture_sox_stat(wav, "remix 1 sinc 60-600", engine));
    EXPECT_GT(engine["Maximum amplitude"], 0.1) << "the engine's tone was heard\n" << r.out;
    /* the revving engine plays its upper layer above the recording's pitch
     * (7,000 rpm on the layer of 6,000: about 233 Hz), not its idle (about
     * 106 Hz on the lower one) */
    EXPECT_GT(engine["Rough frequency"], 200) << r.out;
    EXPECT_LT(engine["Rough frequency"], 280) << r.out;
}
