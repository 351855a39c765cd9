/* launcher.ini: the reader's rejections and what they clear and keep, and
 * the writer. */
#include "platform/app/config/app_config.h"

#include "tools/fixture/fixture.h"

#include <gtest/gtest.h>

#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Tests the reader and the writer of launcher.ini against files in a temporary folder. read()
// writes the given text, spoils the config and calls settings_read_launcher_ini, so whatever a
// test then finds in the config was put there by the reader. The reader's result tells a rejected
// file or path (0) from an accepted one (1), and a missing file counts as accepted. The writer
// takes its destination from the config's own path field, which the reader fills in, so a config
// that was read can be written back to the same place.
class LauncherIni : public ::testing::Test {
  protected:
    int read(const std::string &text, LauncherConfig *config)
    {
        std::string path = dir.write("launcher.ini", text);
        // With each byte set to 0x41, a string the reader left alone would have no terminator and
        // a number would be far from its default.
        memset(config, 0x41, sizeof *config);
        return settings_read_launcher_ini(config, path.c_str());
    }
    std::string text_of(const std::string &path)
    {
        std::vector<uint8_t> bytes = fixture_read_file(path);
        return std::string(bytes.begin(), bytes.end());
    }
    FixtureTempDir dir;
};

} // namespace

TEST_F(LauncherIni, ReadsEveryKey)
{
    LauncherConfig c;
    // The first line ends in CR LF and the others in LF; disc has to come back without the CR. The
    // unknown key and the blank line are passed over.
    ASSERT_EQ(read("disc=C:\\games\\vx8.iso\r\nsaves=/home/p/saves\napi=vulkan\ncar=FX_ROADSTER\ncolor=16711680\n"
                   "show=0\ntheme=7\nmood=63\nscene=night\nunknown=1\n\n",
                   &c),
              1);
    EXPECT_STREQ(c.disc, "C:\\games\\vx8.iso");
    EXPECT_STREQ(c.saves, "/home/p/saves");
    EXPECT_STREQ(c.api, "vulkan");
    EXPECT_STREQ(c.car, "FX_ROADSTER");
    EXPECT_EQ(c.color, 16711680);
    EXPECT_EQ(c.show, 0);
    // theme is stored as a flag, so 7 becomes 1.
    EXPECT_EQ(c.theme, 1);
    EXPECT_EQ(c.mood, 63);
    EXPECT_STREQ(c.scene, "night");
    // path is no key of the file; the reader records where it read from.
    EXPECT_STREQ(c.path, dir.file("launcher.ini").c_str());
}

TEST_F(LauncherIni, SingleValueRules)
{
    // A bad number is treated differently from key to key. mood outside 0 to 63 becomes 0 even
    // after a good line, so 5 then 99 gives 0. show=01 leaves the 0 read before it. color takes
    // the leading digits, so 12abc gives 12, but 99999999999 does not fit 32 bits and leaves the
    // default 0.
    struct Case {
        const char *text;
        int32_t LauncherConfig::*field;
        int32_t expected;
    } cases[] = {
        {"mood=64\n", &LauncherConfig::mood, 0},
        {"mood=-1\n", &LauncherConfig::mood, 0},
        {"mood=63\n", &LauncherConfig::mood, 63},
        {"mood=5\nmood=99\n", &LauncherConfig::mood, 0},
        {"show=1\n", &LauncherConfig::show, 1},
        {"show=0\n", &LauncherConfig::show, 0},
        {"show=2\n", &LauncherConfig::show, 1},
        {"show=0\nshow=01\n", &LauncherConfig::show, 0},
        {"show=0 \n", &LauncherConfig::show, 1},
        {"theme=0\n", &LauncherConfig::theme, 0},
        {"theme=-3\n", &LauncherConfig::theme, 1},
        {"color=-5\n", &LauncherConfig::color, -5},
        {"color=12abc\n", &LauncherConfig::color, 12},
        {"color=99999999999\n", &LauncherConfig::color, 0},
        {"color=7\ncolor=4294967303\n", &LauncherConfig::color, 7},
        {"", &LauncherConfig::show, 1},
    };
    for (const Case &c : cases) {
        LauncherConfig config;
        // None of these values rejects the file; the result stays 1 throughout.
        EXPECT_EQ(read(c.text, &config), 1) << c.text;
        EXPECT_EQ(config.*c.field, c.expected) << c.text;
    }
}

TEST_F(LauncherIni, RejectionClearsPathsAndColourAndKeepsTheLooksReadBefore)
{
    LauncherConfig c;
    // The api value has 16 characters, one more than is accepted. That line ends the reading, so
    // the mood=30 after it never replaces 12.
    EXPECT_EQ(read("disc=/d/vx8.iso\nsaves=/s\ncar=GT\ncolor=9\nshow=0\ntheme=1\nmood=12\nscene=dusk\n"
                   "api=0123456789abcdef\nmood=30\n",
                   &c),
              0);
    EXPECT_STREQ(c.disc, "");
    EXPECT_STREQ(c.saves, "");
    EXPECT_STREQ(c.api, "");
    EXPECT_STREQ(c.car, "");
    EXPECT_EQ(c.color, 0);
    // show returns to its default of 1, although the file had set it to 0 before the bad line.
    EXPECT_EQ(c.show, 1);
    // theme, mood and scene are left as the earlier lines set them.
    EXPECT_EQ(c.theme, 1);
    EXPECT_EQ(c.mood, 12) << "lines after the bad one are not read";
    EXPECT_STREQ(c.scene, "dusk");
    EXPECT_STREQ(c.path, dir.file("launcher.ini").c_str());
}

TEST_F(LauncherIni, LengthsAndDamage)
{
    // Each string key is tried at its longest accepted length and at one character more: api at 15
    // and 16, car at 47 and 48, scene at 31 and 32, the two paths at 1,023 and 1,024. The last two
    // texts are built with an explicit length to keep the zero byte inside them; such a byte
    // rejects the file.
    struct Case {
        std::string text;
        int ok;
    } cases[] = {
        {"api=" + std::string(15, 'a') + "\n", 1},
        {"api=" + std::string(16, 'a') + "\n", 0},
        {"car=" + std::string(47, 'c') + "\n", 1},
        {"car=" + std::string(48, 'c') + "\n", 0},
        {"scene=" + std::string(31, 's') + "\n", 1},
        {"scene=" + std::string(32, 's') + "\n", 0},
        {"disc=" + std::string(1023, 'd') + "\n", 1},
        {"disc=" + std::string(1024, 'd') + "\n", 0},
        {"saves=" + std::string(1023, 'd'), 1},
        {"saves=" + std::string(1024, 'd') + "\n", 0},
        /* a line and its line end must fit the 1,056-byte buffer */
        {"x=" + std::string(1052, 'x') + "\n", 1},
        {"x=" + std::string(1053, 'x') + "\n", 0},
        {"x=" + std::string(1053, 'x'), 1},
        {std::string(100000, 'z') + "\n", 0},
        {std::string("disc=/a\0/b\n", 11), 0},
        {std::string("theme=1\0\n", 9), 0},
    };
    // For the 1,056-byte buffer, "x=", 1,052 characters and the line end make 1,055, which leaves
    // room for the terminator. One character more fits only when the line end is absent, as on the
    // last line of a file. An unknown key does not excuse an overlong line.
    for (const Case &c : cases) {
        LauncherConfig config;
        EXPECT_EQ(read(c.text, &config), c.ok) << c.text.substr(0, 30) << " (" << c.text.size() << " bytes)";
    }
}

TEST_F(LauncherIni, BadPathsAndMissingFile)
{
    LauncherConfig c;
    EXPECT_EQ(settings_read_launcher_ini(&c, nullptr), 0);
    // c was not initialised, so this 1 was set by the reader: it fills in the defaults even when
    // it refuses the path.
    EXPECT_EQ(c.show, 1);
    EXPECT_EQ(settings_read_launcher_ini(&c, ""), 0);
    std::string long_path(1024, 'p');
    EXPECT_EQ(settings_read_launcher_ini(&c, long_path.c_str()), 0);
    // A path of 1,024 characters is not cut to fit; the field stays empty.
    EXPECT_STREQ(c.path, "");
    EXPECT_EQ(settings_read_launcher_ini(&c, "a\nb"), 0);
    EXPECT_EQ(settings_read_launcher_ini(&c, "a\rb"), 0);

    std::string missing = dir.file("none/launcher.ini");
    // A missing file is no error. The result is 1 with defaults, and the path is kept for a later
    // write.
    EXPECT_EQ(settings_read_launcher_ini(&c, missing.c_str()), 1);
    EXPECT_STREQ(c.path, missing.c_str());
    EXPECT_STREQ(c.disc, "");
    EXPECT_EQ(c.show, 1);
    /* a path that is not UTF-8 cannot be opened: no file, defaults */
    std::string invalid = dir.path() + "bad\xff.ini";
    EXPECT_EQ(settings_read_launcher_ini(&c, invalid.c_str()), 1);
}

TEST_F(LauncherIni, WriterLinesAndRoundTrip)
{
    LauncherConfig c;
    // Zeroing leaves each string empty and terminated, which the writer demands of the fields it
    // checks.
    memset(&c, 0, sizeof c);
    std::string path = dir.file("launcher.ini");
    strcpy(c.path, path.c_str());
    strcpy(c.disc, "/d/vx8.iso");
    strcpy(c.saves, "/s");
    strcpy(c.api, "opengl");
    strcpy(c.car, "GT");
    c.color = -7;
    // show and theme hold flags, so 5 and 9 are both written as 1.
    c.show = 5;
    c.theme = 9;
    c.mood = 3;
    strcpy(c.scene, "day");
    ASSERT_EQ(settings_write_launcher_ini(&c), 1);
    // The keys come in a fixed order, each line ends in LF, and the path itself is not written.
    EXPECT_EQ(text_of(path), "disc=/d/vx8.iso\nsaves=/s\napi=opengl\ncar=GT\ncolor=-7\nshow=1\ntheme=1\nmood=3\n"
                             "scene=day\n");
    LauncherConfig back;
    ASSERT_EQ(settings_read_launcher_ini(&back, path.c_str()), 1);
    EXPECT_STREQ(back.disc, c.disc);
    EXPECT_EQ(back.color, -7);
    EXPECT_EQ(back.show, 1);

    std::string longest(1023, 'L');
    // 1,024 bytes are the 1,023 letters and their terminator. With "saves=" and the line end such
    // a line stays below the reader's 1,056 bytes, so what the writer accepts can be read back.
    memcpy(c.disc, longest.c_str(), 1024);
    memcpy(c.saves, longest.c_str(), 1024);
    ASSERT_EQ(settings_write_launcher_ini(&c), 1);
    ASSERT_EQ(settings_read_launcher_ini(&back, path.c_str()), 1);
    EXPECT_EQ(std::string(back.saves), longest);
}

TEST_F(LauncherIni, WriterRefusesLineBreaksAndUnterminatedFields)
{
    std::string path = dir.file("launcher.ini");
    struct Case {
        const char *what;
        // The lambdas capture nothing and so convert to plain function pointers. Each spoils one
        // field of a zeroed config that has only its path set.
        void (*change)(LauncherConfig *);
    } cases[] = {
        {"disc with a line break", [](LauncherConfig *c) { strcpy(c->disc, "/d/a\nb.iso"); }},
        {"saves with a carriage return", [](LauncherConfig *c) { strcpy(c->saves, "/s\r"); }},
        {"api with a line break", [](LauncherConfig *c) { strcpy(c->api, "gl\n"); }},
        {"car with a line break", [](LauncherConfig *c) { strcpy(c->car, "\nGT"); }},
        {"scene with a line break", [](LauncherConfig *c) { strcpy(c->scene, "a\nb"); }},
        {"unterminated car", [](LauncherConfig *c) { memset(c->car, 'c', sizeof c->car); }},
        {"no path", [](LauncherConfig *c) { c->path[0] = 0; }},
    };
    for (const Case &k : cases) {
        LauncherConfig c;
        memset(&c, 0, sizeof c);
        strcpy(c.path, path.c_str());
        k.change(&c);
        EXPECT_EQ(settings_write_launcher_ini(&c), 0) << k.what;
        // A missing file also reads as empty, so this holds whether no file or an empty one is
        // there.
        EXPECT_TRUE(fixture_read_file(path).empty()) << k.what << ": nothing written";
    }
    EXPECT_EQ(settings_write_launcher_ini(nullptr), 0);

    /* a folder in the way: the replace fails, no temporary file stays */
    std::filesystem::create_directory(std::filesystem::u8path(path));
    // The config has nothing wrong in its fields this time; the failure comes from the folder that
    // occupies the destination.
    LauncherConfig c;
    memset(&c, 0, sizeof c);
    strcpy(c.path, path.c_str());
    EXPECT_EQ(settings_write_launcher_ini(&c), 0);
    int entries = 0;
    for (const auto &entry : std::filesystem::directory_iterator(std::filesystem::u8path(dir.path()))) {
        (void)entry;
        entries++;
    }
    // The one entry is the folder itself. A temporary file left behind would make it two.
    EXPECT_EQ(entries, 1);
}
