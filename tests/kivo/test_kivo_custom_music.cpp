/* The user's own music through the program: with audio.custom_music on
 * in options.ini and a library file whose menu playlist holds a 700 Hz
 * WAV, the boot page's "map" music is that file instead of the disc's
 * 1 kHz sequence; SDL's disk driver writes what was heard, sox measures
 * it. Start-up makes the Music folder beside the settings. */
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_music.h"
#include "tools/fixture/fixture_program.h"
#include "tools/fixture/fixture_sound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

/* One run with custom music on: the settings at `settings` (the user
 * root's options.ini, or a file named by --config-file), the library file
 * beside them with a menu playlist of `song`. */
static void run_with_custom_music(FixtureTempDir &dir, const std::string &settings, bool named,
                                  const std::string &song)
{
    FixtureProgramOptions o;
    o.root = dir.file("run/");
    dir.write(settings.substr(dir.path().size()), std::string("audio.custom_music=1\n"));
    dir.write(settings.substr(dir.path().size()) + ".music",
              "KivoMusic=1\ncontext=0,0\ncontext=1,-1\ncontext=2,-1\ncontext=3,-1\ncontext=4,-1\n"
              "playlist=Menu playlist\nshuffle=0\ntrack=1\tSong\t" + song + "\nend=\n");
    std::string raw = dir.file("heard.raw");
    o.timeout_seconds = 240;
    o.env = {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", raw}};
    bool stopped = false, heard = false;
    std::chrono::steady_clock::time_point playing;
    o.while_running = [&](FixtureRunning *program, const std::string &out, const std::string &) {
        if (!heard && out.find("music: map sequence=0") != std::string::npos) {
            heard = true;
            playing = std::chrono::steady_clock::now();
        }
        if (heard && !stopped && std::chrono::steady_clock::now() - playing > std::chrono::milliseconds(1500))
            stopped = fixture_stop_program(program);
    };
    std::vector<std::string> args = {KIVO_FIXTURE_DISC_IMAGE, "boot"};
    if (named)
        args.insert(args.end(), {"--config-file", settings});
    FixtureProgramRun r = fixture_run_program(KIVO_PROGRAM, args, o);
    ASSERT_TRUE(heard) << r.out << r.err;
    EXPECT_TRUE(stopped);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    for (const char *bad : {"Sanitizer", "runtime error:"})
        EXPECT_EQ(r.err.find(bad), std::string::npos) << r.err;
    /* the folder as start-up prints it; Windows joins the user root with
     * backslashes */
    auto slashes = [](std::string text) {
        for (char &c : text)
            c = c == '\\' ? '/' : c;
        return text;
    };
    std::string folder = slashes(settings.substr(0, settings.find_last_of("/\\") + 1) + "Music");
    EXPECT_EQ(fixture_lines_starting(fixture_text_lines(slashes(r.err)), "music: folder=" + folder).size(), 1u)
        << folder << "\n"
        << r.err;

    std::vector<int16_t> samples = fixture_read_pcm16_sounding(raw);
    ASSERT_LT(48000u, samples.size()) << "half a second of music";
    std::string wav = dir.file("heard.wav");
    ASSERT_TRUE(fixture_wav_write(wav, samples.data(), samples.size() / 2, 2, 48000));
    std::map<std::string, double> stat;
    ASSERT_TRUE(fixture_sox_stat(wav, "remix 1 trim 0.1 0.8", stat));
    /* a gap in the output under load raises sox's rough measure a little */
    EXPECT_NEAR(stat["Rough frequency"], 700, 30) << "the user's song, not the disc's 1 kHz";
    EXPECT_NEAR(stat["Maximum amplitude"], 12000.0 * 120 / 128 / 32768, 0.03);
}

TEST(ProgramCustomMusic, TheMenuPlaylistReplacesTheMapMusic)
{
    std::vector<int16_t> sine = fixture_stereo_sine(700, 48000, 4.0, 12000);
    for (bool named : {false, true}) {
        FixtureTempDir dir;
        std::string song = dir.file("song.wav");
        ASSERT_TRUE(fixture_wav_write(song, sine.data(), sine.size() / 2, 2, 48000));
        std::string settings = named ? dir.file("named/custom.ini")
                                     : fixture_program_user_root(dir.file("run/")) + "options.ini";
        SCOPED_TRACE(settings);
        run_with_custom_music(dir, settings, named, song);
    }
}
