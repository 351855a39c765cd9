/*
 * The race's engine sound through the real program: the hub's Quick Race
 * starts the race car on the oval on the test drive's controls, the race
 * sound opens the car's engine layers (the test disc's 200 Hz tone) and
 * plays them as the race runs; SDL's disk driver writes what was heard,
 * which sox measures below the 1 kHz menu music; the race music plays
 * the racing playlist's entry from the start on.
 */
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_disc.h"
#include "tools/fixture/fixture_program.h"
#include "tools/fixture/fixture_sound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace {

/* A Quick Race from the hub on the test drive's controls, stopped after
 * eight seconds of race time; SDL's disk driver writes what was heard to
 * `raw`. 1 when the race got that far. */
bool run_quick_race(FixtureTempDir &dir, const std::string &raw,
                    const std::vector<std::pair<std::string, std::string>> &env, FixtureProgramRun &r)
{
    FixtureProgramOptions o;
    o.root = dir.file("run/");
    o.timeout_seconds = 180;
    o.env = {{"KIVO_RACE_TEST_DRIVE", "1"},
             {"SDL_AUDIODRIVER", "disk"},
             {"SDL_DISKAUDIOFILE", raw},
             {"KIVO_SOUND_TRACE", "1"}};
    o.env.insert(o.env.end(), env.begin(), env.end());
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
    r = fixture_run_program(KIVO_PROGRAM,
                            {KIVO_FIXTURE_DISC_IMAGE, "--config-file", settings, "--input",
                             "down,down,down,down,accept,accept", "--input-interval", "0.5"},
                            o);
    return stopped;
}

} // namespace

TEST(ProgramRaceSound, AQuickRaceSoundsItsEngine)
{
    FixtureTempDir dir;
    std::string raw = dir.file("heard.raw");
    FixtureProgramRun r;
    /* the race music off: its tone would fall in the engine's band */
    bool stopped = run_quick_race(dir, raw, {{"KIVO_CAPTURE_NO_MUSIC", "1"}}, r);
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

/* The race music: the start of the race asks for "racing", whose playlist
 * entry on the test disc is one of its two tone tracks of 2 s (the other
 * follows when it ends). What was heard carries the first entry's tone:
 * a steep band around it leaves the engine and the 1 kHz menu music out. */
TEST(ProgramRaceSound, AQuickRacePlaysARacingTrack)
{
    FixtureTempDir dir;
    std::string raw = dir.file("heard.raw");
    FixtureProgramRun r;
    ASSERT_TRUE(run_quick_race(dir, raw, {}, r)) << r.out << r.err;
    for (const char *bad : {"Sanitizer", "runtime error:"})
        EXPECT_EQ(r.err.find(bad), std::string::npos) << r.err;
    const char entry[] = ", racing sequence ";
    size_t at = r.out.find(entry);
    ASSERT_NE(at, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("race music: PCM/racing\n", at), std::string::npos) << r.out;
    int track = atoi(r.out.c_str() + at + strlen(entry));
    ASSERT_TRUE(track == 0 || track == 1) << r.out;
    int hz = (int)kFixtureDiscTracks[track].hz;

    std::vector<int16_t> samples = fixture_read_pcm16_sounding(raw);
    ASSERT_LT(48000u, samples.size());
    std::string wav = dir.file("heard.wav");
    ASSERT_TRUE(fixture_wav_write(wav, samples.data(), samples.size() / 2, 2, 48000));
    std::map<std::string, double> music;
    ASSERT_TRUE(fixture_sox_stat(
        wav, "remix 1 sinc -t 20 " + std::to_string(hz - 25) + "-" + std::to_string(hz + 25), music));
    EXPECT_GT(music["Maximum amplitude"], 0.05) << "the track's tone was heard\n" << r.out;
    EXPECT_NEAR(music["Rough frequency"], hz, hz * 0.05) << music["Maximum amplitude"] << "\n" << r.out;
}
