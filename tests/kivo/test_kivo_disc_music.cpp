/* The disc's streamed music and movies through the program: on the test
 * disc the project "event" asks for the second track of the "racing"
 * playlist as its PCM stream, and SDL's disk driver writes what the
 * stream player played, which sox measures; a copy of the test disc with
 * a second layer holding the movie its page "MovieRoot" asks for (the
 * ffmpeg tool's field movie with our sound track spliced in) plays that
 * movie with its sound to its end, and the page moves on. */
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_disc.h"
#include "tools/fixture/fixture_iso.h"
#include "tools/fixture/fixture_movie.h"
#include "tools/fixture/fixture_music.h"
#include "tools/fixture/fixture_program.h"
#include "tools/fixture/fixture_sound.h"
#include "tools/fixture/fixture_volume.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace
{

void expect_clean(const FixtureProgramRun &r)
{
    EXPECT_FALSE(r.timed_out);
    for (const char *bad : {"Sanitizer", "runtime error:"})
        EXPECT_EQ(r.err.find(bad), std::string::npos) << r.err;
}

/* sox's measurement of what the disk driver heard, from its first sound */
std::map<std::string, double> heard(const FixtureTempDir &dir, const std::string &raw, const std::string &effects)
{
    std::vector<int16_t> samples = fixture_read_pcm16_sounding(raw);
    EXPECT_LT(48000u, samples.size()) << "half a second of sound";
    std::string wav = dir.file("heard.wav");
    EXPECT_TRUE(fixture_wav_write(wav, samples.data(), samples.size() / 2, 2, 48000));
    std::map<std::string, double> stat;
    EXPECT_TRUE(fixture_sox_stat(wav, effects, stat));
    return stat;
}

} // namespace

TEST(ProgramDiscMusic, TheEventPagePlaysTrackTwoOfTheRacingPlaylist)
{
    FixtureTempDir dir;
    std::string raw = dir.file("heard.raw");
    FixtureProgramOptions o;
    o.root = dir.file("run/");
    o.timeout_seconds = 240;
    o.env = {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", raw}};
    bool stopped = false, playing = false;
    std::chrono::steady_clock::time_point since;
    o.while_running = [&](FixtureRunning *program, const std::string &out, const std::string &) {
        if (!playing && out.find("music: PCM/racing sequence=1, 48000 Hz") != std::string::npos) {
            playing = true;
            since = std::chrono::steady_clock::now();
        }
        if (playing && !stopped && std::chrono::steady_clock::now() - since > std::chrono::milliseconds(1500))
            stopped = fixture_stop_program(program);
    };
    FixtureProgramRun r = fixture_run_program(KIVO_PROGRAM, {KIVO_FIXTURE_DISC_IMAGE, "event", "--no-config"}, o);
    expect_clean(r);
    ASSERT_TRUE(playing) << r.out << r.err;
    EXPECT_TRUE(stopped);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::map<std::string, double> stat = heard(dir, raw, "remix 1 trim 0.1 0.8");
    EXPECT_NEAR(stat["Rough frequency"], kFixtureDiscTracks[1].hz, 10);
    EXPECT_NEAR(stat["Maximum amplitude"], 12000.0 / 32768, 0.05);
}

TEST(ProgramMovie, AFieldMovieOfTheSecondLayerPlaysWithItsSoundToItsEnd)
{
    FixtureTempDir dir;
    std::string error;
    std::vector<uint8_t> pictures = fixture_movie_ffmpeg(dir, 30, true, &error);
    ASSERT_FALSE(pictures.empty()) << error;
    std::vector<uint8_t> sound = fixture_ads_track(fixture_stereo_sine(1000, 48000, 1.2, 12000), 48000);
    FixtureVolume layer1;
    layer1.add_path(std::string("/mpeg/main/") + kFixtureDiscMovie + ".pss",
                    fixture_movie_with_sound(pictures, 1, sound), false);
    layer1.pad_to = 0;
    std::vector<FixtureDiscFile> files;
    ASSERT_TRUE(fixture_disc_root_files(files, &error)) << error;
    std::vector<FixtureIsoFile> layer0;
    for (const FixtureDiscFile &f : files)
        layer0.push_back({f.name + ";1", f.data});
    std::vector<uint8_t> image = fixture_iso_dual_layer(layer0, {{"VX8L1.VOL;1", layer1.build()}});
    image.resize(image.size() + 1024 * 1024); /* the second layer is read in whole MiB */
    std::string path = dir.write("two-layers.iso", image);

    std::string raw = dir.file("heard.raw");
    FixtureProgramOptions o;
    o.root = dir.file("run/");
    o.timeout_seconds = 240;
    o.env = {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", raw}};
    bool stopped = false;
    o.while_running = [&](FixtureRunning *program, const std::string &out, const std::string &) {
        if (!stopped && out.find("KIVO ENGINE - arcade / TopRoot") != std::string::npos)
            stopped = fixture_stop_program(program);
    };
    FixtureProgramRun r = fixture_run_program(KIVO_PROGRAM, {path, "event", "MovieRoot", "--no-config"}, o);
    expect_clean(r);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> out = fixture_text_lines(r.out), err = fixture_text_lines(r.err);
    /* 57,600 samples a channel in ADPCM frames of 28, whole blocks of 32 */
    size_t frames = ((57600 + 27) / 28 + 31) / 32 * 32 * 28;
    /* 30 frames of two fields: 60 pictures */
    EXPECT_EQ(fixture_lines_starting(out, "movie: kivo_test finished after 60 frames").size(), 1u) << r.out << r.err;
    EXPECT_TRUE(fixture_lines_in_order(
        err, {"movie: linked libav MPEG-2 decoder mpeg2video (in-process, no child process)",
              "movie: linked libav audio track=1 frames=" + std::to_string(frames) + " stereo=48000",
              "movie: linked libav decoder ready (in-process), fields=1 repeat=0",
              "movie: linked libav music output=playing"}))
        << r.err;
    EXPECT_TRUE(stopped) << "the page moved on to the hub";
    std::map<std::string, double> stat = heard(dir, raw, "remix 1 trim 0.1 0.8");
    EXPECT_NEAR(stat["Rough frequency"], 1000, 10);
}
