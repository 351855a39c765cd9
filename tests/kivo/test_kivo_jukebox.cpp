/* The jukebox through the program: with audio.custom_music on and a
 * sox-made WAV in the Music folder beside the settings, the slideshow
 * project's jukebox page lists the disc's two tracks and the song (with
 * its folders as the artist). The page's screen automations go through
 * its views, lists and buttons, write pictures and leave by Exit, which
 * writes the arrangement back into the library file. */
#include "platform/host/host.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_program.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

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

/* The page's list box and its rows, stacked, on the 640 x 480 layout. */
const int kListX = 250, kListY = 130, kListW = 380, kRowH = 28, kRowStep = 28;
int row_y(int row)
{
    return kListY + kRowStep * row;
}

struct Picture {
    uint8_t *rgba = nullptr;
    explicit Picture(const std::string &path)
    {
        int width = 0, height = 0;
        rgba = plat_load_png(path.c_str(), &width, &height);
        if (rgba && (width != 1280 || height != 960)) {
            ADD_FAILURE() << path << " is " << width << "x" << height;
            free(rgba);
            rgba = nullptr;
        }
    }
    ~Picture() { free(rgba); }
    int light(int x, int y, int w, int h) const { return light_pixels(rgba, x, y, w, h); }
};

/* Stderr without the script's reports of navigation sounds the test disc
 * does not have. */
std::string script_faults(const std::string &err)
{
    std::string faults;
    for (const std::string &line : fixture_text_lines(err))
        if (line.rfind("script: ", 0) == 0 && line.find("unsupported sound: ") == std::string::npos)
            faults += line + "\n";
    return faults;
}

struct JukeboxRun {
    FixtureTempDir dir;
    std::string settings, music;
    FixtureProgramRun r;
    FixtureProgramOptions o;

    /* options.ini with custom music on and `extra` lines; a one-second
     * 44.1 kHz mono sine at `song` below the Music folder */
    JukeboxRun(const std::string &extra, const std::string &song)
    {
        settings = dir.write("cfg/options.ini", "audio.custom_music=1\n" + extra);
        music = slashes(dir.path() + "cfg/Music");
        std::string path = dir.file("cfg/Music/" + song);
        EXPECT_EQ(fixture_run("sox -n -r 44100 -c 1 -b 16 " + fixture_shell_word(fixture_host_path(path)) +
                              " synth 1 sine 700"),
                  0);
    }
    void run(const std::string &automation, const std::string &value)
    {
        o.root = dir.file("run/");
        o.timeout_seconds = 240;
        o.env = {{"KIVO_WINDOW_HIDDEN", "1"}, {automation, value}};
        r = fixture_run_program(KIVO_PROGRAM,
                                {KIVO_FIXTURE_DISC_IMAGE, "slide", "--config-file", settings, "--shot",
                                 dir.file("end.png")},
                                o);
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        EXPECT_FALSE(r.timed_out);
        /* the page's stream requests are the jukebox's, not the disc's */
        for (const char *bad : {"Sanitizer", "runtime error:", "music: cannot decode PCM/"})
            EXPECT_EQ(r.err.find(bad), std::string::npos) << r.err;
        EXPECT_EQ(script_faults(r.err), "") << r.err;
    }
    std::string library_file() const
    {
        std::vector<uint8_t> file = fixture_read_file(settings + ".music");
        return slashes(std::string(file.begin(), file.end()));
    }
};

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
                                             "jukebox: race list 1 (2 songs), slideshow list 2 (0 songs)",
                                             "jukebox: folders menu=0 replay=0",
                                             "jukebox: original Library, master=1 folders=1",
                                             "jukebox: view fixture done",
                                             "custom music: rendered 0 external frames, peak 0"}))
        << r.err;
    std::vector<std::string> out = fixture_text_lines(r.out);
    EXPECT_TRUE(fixture_lines_in_order(out, {"saved " + prefix + "-library.png", "saved " + prefix + "-race.png",
                                             "saved " + prefix + "-slide.png", "saved " + shot}))
        << r.out;

    /* the list's third row: "Jukebox Song / Band/Live", where the disc-only
     * page lists two tracks */
    Picture library(prefix + "-library.png");
    ASSERT_TRUE(library.rgba);
    EXPECT_GT(library.light(kListX, row_y(2), kListW, kRowH), 700) << "\"Jukebox Song / Band/Live\"";
    EXPECT_EQ(library.light(kListX, row_y(3), kListW, 3 * kRowH), 0) << "no fourth row";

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

/* The music automation: the song into the race and slideshow lists, out
 * of the race list and back, played, the race list shuffled; the library
 * file then holds the race playlist the steps made. */
TEST(ProgramJukebox, MusicShotArrangesTheRacePlaylist)
{
    JukeboxRun j("", "Som Song.wav");
    std::string shot = j.dir.file("music.png");
    j.run("KIVOSTUDIO_MUSIC_SHOT", shot);
    std::vector<std::string> err = fixture_text_lines(slashes(j.r.err));
    EXPECT_TRUE(fixture_lines_in_order(err, {"jukebox: Music folder=" + j.music + " added=1 catalog=3",
                                             "jukebox: original Library, master=1 folders=1",
                                             "jukebox: original Library fixture passed, one Jukebox page"}))
        << j.r.err;
    EXPECT_EQ(j.r.err.find("jukebox fixture: local song missing"), std::string::npos);
    /* "Play" asked for the song: a second of it went out */
    std::vector<std::string> rendered = fixture_lines_starting(fixture_text_lines(j.r.err), "custom music: rendered ");
    ASSERT_EQ(rendered.size(), 1u) << j.r.err;
    EXPECT_GE(atoll(rendered[0].c_str() + strlen("custom music: rendered ")), 40000) << rendered[0];
    EXPECT_EQ(rendered[0].find(" peak 0"), std::string::npos) << rendered[0];
    EXPECT_TRUE(fixture_lines_in_order(fixture_text_lines(j.r.out), {"saved " + shot})) << j.r.out;

    /* the Library's three rows, the song's last */
    Picture picture(shot);
    ASSERT_TRUE(picture.rgba);
    for (int row = 0; row < 3; row++)
        EXPECT_GT(picture.light(kListX, row_y(row), kListW, kRowH), 700) << "row " << row;
    /* (the pointer rests on the third row, reaching into the fourth) */
    EXPECT_EQ(picture.light(kListX, row_y(4), kListW, 3 * kRowH), 0) << "no fourth row";

    std::string song = "track=1\tSom Song.wav\t" + j.music + "/Som Song.wav\n";
    std::string file = j.library_file();
    /* after the test disc's race playlist of both tracks */
    EXPECT_NE(file.find("playlist=Race playlist\nshuffle=1\ntrack=1\tTest Tone A\tvx8:0\ntrack=1\tTest Tone B\tvx8:1\n" +
                        song + "end=\n"),
              std::string::npos)
        << file;
    EXPECT_NE(file.find("playlist=Slideshow playlist\nshuffle=0\n" + song + "end=\n"), std::string::npos) << file;
}

/* Without a "Som S..." song the automation says so and ends; the page
 * stays and the program's own shot is written. */
TEST(ProgramJukebox, MusicShotWithoutTheSong)
{
    JukeboxRun j("", "Other.wav");
    j.run("KIVOSTUDIO_MUSIC_SHOT", j.dir.file("music.png"));
    EXPECT_TRUE(fixture_lines_in_order(fixture_text_lines(j.r.err),
                                       {"jukebox: original Library, master=1 folders=1",
                                        "jukebox fixture: local song missing from the Library"}))
        << j.r.err;
    EXPECT_EQ(j.r.err.find("fixture passed"), std::string::npos) << j.r.err;
    EXPECT_TRUE(fixture_read_file(j.dir.file("music.png")).empty());
    EXPECT_TRUE(fixture_lines_in_order(fixture_text_lines(j.r.out), {"saved " + j.dir.file("end.png")})) << j.r.out;
}

/* The folder automation: the song into the menu and replay lists through
 * their own buttons, each tooltip printed, a picture of each list; the
 * library file holds both lists. */
TEST(ProgramJukebox, FolderShotFillsTheMenuAndReplayLists)
{
    JukeboxRun j("audio.jukebox_folders=1\naudio.jukebox_groups=1\n", "Band/Live/Som Song.wav");
    std::string prefix = j.dir.file("folder");
    j.run("KIVOSTUDIO_FOLDER_SHOT", prefix);
    EXPECT_TRUE(fixture_lines_in_order(fixture_text_lines(j.r.err),
                                       {"jukebox: folders menu=0 replay=0",
                                        "jukebox: tip Append3=Add the song to the Menu playlist",
                                        "jukebox: tip Append4=Add the song to the Replay playlist",
                                        "jukebox: tip PlayList1=The Racing playlist",
                                        "jukebox: tip PlayList3=Songs in the Menu playlist: 1",
                                        "jukebox: tip PlayList3-click=Songs in the Menu playlist: 1",
                                        "jukebox: folders fixture passed"}))
        << j.r.err;
    EXPECT_TRUE(fixture_lines_in_order(fixture_text_lines(j.r.out),
                                       {"saved " + prefix + "-library.png", "saved " + prefix + "-menu.png",
                                        "saved " + prefix + "-replay.png", "saved " + prefix + "-groups.png"}))
        << j.r.out;

    /* the menu and replay lists hold the song alone; the grouped Library
     * lists it last with its folders */
    for (const char *list : {"-menu.png", "-replay.png"}) {
        Picture picture(prefix + list);
        ASSERT_TRUE(picture.rgba) << list;
        EXPECT_GT(picture.light(kListX, row_y(0), kListW, kRowH), 500) << list;
        EXPECT_EQ(picture.light(kListX, row_y(1), kListW, 3 * kRowH), 0) << list;
    }
    Picture groups(prefix + "-groups.png");
    ASSERT_TRUE(groups.rgba);
    EXPECT_GT(groups.light(kListX, row_y(2), kListW, kRowH), 700) << "\"Som Song / Band/Live\"";

    std::string song = "track=1\tSom Song.wav\t" + j.music + "/Band/Live/Som Song.wav\n";
    std::string file = j.library_file();
    for (const char *name : {"Menu playlist", "Replay playlist"})
        EXPECT_NE(file.find(std::string("playlist=") + name + "\nshuffle=0\n" + song + "end=\n"), std::string::npos)
            << name << "\n" << file;
}

/* The hub's fourth entry opens the jukebox page by the menus' own inputs,
 * with the jukebox attached to it. */
TEST(ProgramJukebox, TheHubOpensTheJukebox)
{
    JukeboxRun j("controls.desktop_menu=0\n", "Som Song.wav");
    std::string shot = j.dir.file("hub-jukebox.png");
    FixtureProgramOptions o;
    o.root = j.dir.file("run/");
    o.timeout_seconds = 240;
    FixtureProgramRun r = fixture_run_program(KIVO_PROGRAM,
                                              {KIVO_FIXTURE_DISC_IMAGE, "--config-file", j.settings, "--input",
                                               "down,down,down,accept", "--input-interval", "0.25", "--shot-delay",
                                               "1", "--shot", shot},
                                              o);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_TRUE(fixture_lines_in_order(fixture_text_lines(r.out), {"input accept -> slide/MusicRoot focus=Library",
                                                                   "saved " + shot}))
        << r.out;
    EXPECT_TRUE(fixture_lines_in_order(fixture_text_lines(r.err), {"jukebox: original Library, master=1 folders=1"}))
        << r.err;
    Picture picture(shot);
    ASSERT_TRUE(picture.rgba);
    for (int row = 0; row < 3; row++)
        EXPECT_GT(picture.light(kListX, row_y(row), kListW, kRowH), 700) << "row " << row;
}
