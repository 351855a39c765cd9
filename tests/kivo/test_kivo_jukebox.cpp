/* The jukebox through the program: with audio.custom_music on and a
 * sox-made WAV two folders down in the Music folder beside the settings,
 * the slideshow project's jukebox page lists the disc's two tracks and
 * the song with its folders as the artist; the page's view automation
 * writes a picture of each view and leaves by Exit, which writes the
 * arrangement back into the library file. */
#include "platform/host/host.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_program.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

namespace
{

std::string slashes(std::string text)
{
    for (char &c : text)
        c = c == '\\' ? '/' : c;
    return text;
}

/* Light pixels of the 640 x 480 layout's box in a 1280 x 960 picture. */
int light_pixels(const uint8_t *rgba, int x, int y, int w, int h)
{
    int n = 0;
    for (int py = 2 * y; py < 2 * (y + h); py++)
        for (int px = 2 * x; px < 2 * (x + w); px++)
            n += rgba[(size_t(py) * 1280 + size_t(px)) * 4 + 1] > 160;
    return n;
}

} // namespace

TEST(ProgramJukebox, MusicRootListsTheMusicFolder)
{
    FixtureTempDir dir;
    std::string settings = dir.write("cfg/options.ini", std::string("audio.custom_music=1\n"));
    std::string song = dir.file("cfg/Music/Band/Live/Jukebox Song.wav");
    ASSERT_EQ(fixture_run("sox -n -r 44100 -c 1 -b 16 " + fixture_shell_word(fixture_host_path(song)) +
                          " synth 1 sine 700"),
              0);
    FixtureProgramOptions o;
    o.root = dir.file("run/");
    o.timeout_seconds = 240;
    std::string prefix = dir.file("view"), shot = dir.file("hub.png");
    o.env = {{"KIVO_WINDOW_HIDDEN", "1"}, {"KIVOSTUDIO_JUKEBOX_VIEW", prefix}};
    FixtureProgramRun r = fixture_run_program(
        KIVO_PROGRAM, {KIVO_FIXTURE_DISC_IMAGE, "slide", "--config-file", settings, "--shot", shot}, o);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_FALSE(r.timed_out);
    for (const char *bad : {"Sanitizer", "runtime error:", "script: "})
        EXPECT_EQ(r.err.find(bad), std::string::npos) << r.err;

    std::string music = slashes(dir.path() + "cfg/Music");
    std::vector<std::string> err = fixture_text_lines(slashes(r.err));
    EXPECT_TRUE(fixture_lines_in_order(err, {"jukebox: Music folder=" + music + " added=1 catalog=3",
                                             "jukebox: race list 1 (0 songs), slideshow list 2 (0 songs)",
                                             "jukebox: folders menu=0 replay=0",
                                             "jukebox: original Library, master=1 folders=1",
                                             "jukebox: view fixture done",
                                             "custom music: rendered 0 external frames, peak 0"}))
        << r.err;
    std::vector<std::string> out = fixture_text_lines(r.out);
    EXPECT_TRUE(fixture_lines_in_order(out, {"saved " + prefix + "-library.png", "saved " + prefix + "-race.png",
                                             "saved " + prefix + "-slide.png", "saved " + shot}))
        << r.out;

    /* the third row: the song's title and its folders, where the disc-only
     * page shows a dash */
    int width = 0, height = 0;
    uint8_t *library = plat_load_png((prefix + "-library.png").c_str(), &width, &height);
    ASSERT_NE(library, nullptr);
    ASSERT_EQ(width, 1280);
    ASSERT_EQ(height, 960);
    EXPECT_GT(light_pixels(library, 40, 230, 330, 28), 400) << "\"Jukebox Song\"";
    EXPECT_GT(light_pixels(library, 380, 230, 240, 28), 300) << "\"Band/Live\"";
    EXPECT_EQ(light_pixels(library, 0, 300, 640, 100), 0) << "no fourth row";
    free(library);

    std::vector<uint8_t> log = fixture_read_file(fixture_program_user_root(o.root) + "jukebox.log");
    std::string text = slashes(std::string(log.begin(), log.end()));
    EXPECT_NE(text.find("jukebox: attach called options=" + slashes(settings) + " custom_music=1\n"),
              std::string::npos)
        << text;
    std::vector<uint8_t> file = fixture_read_file(settings + ".music");
    std::string library_file = slashes(std::string(file.begin(), file.end()));
    EXPECT_NE(library_file.find("playlist=Library\nshuffle=0\ncatalog=1\ntrack=1\tTest Tone A\tvx8:0\n"
                                "track=1\tTest Tone B\tvx8:1\ntrack=1\tJukebox Song.wav\t" +
                                music + "/Band/Live/Jukebox Song.wav\nend=\n"),
              std::string::npos)
        << library_file;
}
