/* Reading video.ini and its game-options file, and the profile's word on
 * volumes and pads. */
#include "platform/app/config/app_config.h"

#include "tests/platform/app/app_test_fakes.h"
#include "tools/fixture/fixture.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

namespace {

// Tests how settings_read_video_ini puts the settings together from defaults, video.ini, the
// game-options file next to it and, when a saves folder is given, the player's profile. A later
// source replaces an earlier one only where its value is acceptable. read() writes the files,
// spoils the structure and calls the reader, which has to return 1 however bad the input is. The
// profile tests install a fake save state first and afterwards check that the reader left it as it
// found it. The comma-separated list parser is also tested on its own.
class VideoIniRead : public AppHooksTest {
  protected:
    VideoIniSettings read(const std::string &video, const std::string &options, const char *saves = nullptr)
    {
        std::string path = dir.file("video.ini");
        // An empty text means no file, not an empty file. A file written by an earlier call in the
        // same test stays in the folder.
        if (!video.empty())
            dir.write("video.ini", video);
        if (!options.empty())
            dir.write("video.ini.game_options", options);
        VideoIniSettings s;
        // A field the reader forgot would hold 0x55555555, which no test expects, instead of a
        // default by chance.
        memset(&s, 0x55, sizeof s);
        EXPECT_EQ(settings_read_video_ini(&s, path.c_str(), saves), 1);
        return s;
    }
    FixtureTempDir dir;
};

const std::vector<int32_t> default_buttons_1p = {9, -1, 15, 17, 16, 1, -1, 0, 2, 3, 10, 8, 7, 6, 4, 5};
// The second pad differs from the first at two places: index 4 has -1 for 16, and index 11 has -1
// for 8.
const std::vector<int32_t> default_buttons_2p = {9, -1, 15, 17, -1, 1, -1, 0, 2, 3, 10, -1, 7, 6, 4, 5};
// Both pads share this table. The -2 is legal here but not among the buttons, whose lowest value
// is -1.
const std::vector<int32_t> default_analog = {-2, -1, -1, -1, 4, 5};

// Copying into a vector lets one EXPECT_EQ compare and print a whole array.
std::vector<int32_t> values(const int32_t *p, int n) { return std::vector<int32_t>(p, p + n); }

} // namespace

TEST_F(VideoIniRead, DefaultsWithoutFiles)
{
    VideoIniSettings s = read("", "");
    EXPECT_EQ(s.width, 1280);
    EXPECT_EQ(s.height, 960);
    EXPECT_EQ(s.fullscreen, 0);
    EXPECT_EQ(s.vsync, 1);
    EXPECT_EQ(s.upscaling, 0);
    EXPECT_EQ(s.ui_filter, 0);
    EXPECT_EQ(s.text_sharpness, 0);
    EXPECT_EQ(s.aspect_ratio, 0);
    // The default 120 lies inside the accepted range of 0 to 128 and is not its upper end.
    for (int32_t v : s.volumes)
        EXPECT_EQ(v, 120);
    EXPECT_EQ(values(s.pads[0].buttons, 16), default_buttons_1p);
    EXPECT_EQ(values(s.pads[1].buttons, 16), default_buttons_2p);
    EXPECT_EQ(values(s.pads[0].analog, 6), default_analog);
    EXPECT_EQ(values(s.pads[1].analog, 6), default_analog);
}

TEST_F(VideoIniRead, PathsThatCannotOpenGiveTheDefaults)
{
    // A good file lies in the same folder, so a reader that fell back to it would show a width of
    // 800, not 1280.
    dir.write("video.ini", std::string("width=800\n"));
    VideoIniSettings s, defaults;
    settings_video_defaults(&defaults);
    std::string not_utf8 = dir.path() + "video\xff.ini";
    std::string too_long = dir.path() + std::string(1100, 'l');
    // The cast gives the null the same type as the other elements; without it the list's type
    // could not be deduced.
    for (const char *path : {not_utf8.c_str(), too_long.c_str(), "", (const char *)nullptr}) {
        EXPECT_EQ(settings_read_video_ini(&s, path, nullptr), 1);
        // Comparing the bytes covers the volumes and pads along with the single numbers.
        EXPECT_EQ(memcmp(&s, &defaults, sizeof s), 0);
    }
}

TEST_F(VideoIniRead, VideoLines)
{
    // A refused value leaves what was there before, not the default: 800 then 100 gives 800. The
    // limits are tried from both sides, such as width at 639, 640, 7680 and 7681. -4294965376 is
    // 1920 minus 2^32, so a reader that kept only the low 32 bits would wrongly take 1920. A zero
    // byte ends the line's text: "width=800" before it still counts, while "wid" has no '=' left.
    struct Case {
        std::string text;
        int32_t VideoIniSettings::*field;
        int32_t expected;
    } cases[] = {
        {"width=639\n", &VideoIniSettings::width, 1280},
        {"width=640\n", &VideoIniSettings::width, 640},
        {"width=7680\n", &VideoIniSettings::width, 7680},
        {"width=7681\n", &VideoIniSettings::width, 1280},
        {"height=720\n", &VideoIniSettings::height, 720},
        {"height=4321\n", &VideoIniSettings::height, 960},
        {"vsync=2\n", &VideoIniSettings::vsync, 1},
        {"vsync=0\n", &VideoIniSettings::vsync, 0},
        {"fullscreen=-1\n", &VideoIniSettings::fullscreen, 0},
        {"upscaling=4\n", &VideoIniSettings::upscaling, 4},
        {"upscaling=5\n", &VideoIniSettings::upscaling, 0},
        {"ui_filter=2\n", &VideoIniSettings::ui_filter, 2},
        {"text_sharpness=100\n", &VideoIniSettings::text_sharpness, 100},
        {"text_sharpness=101\n", &VideoIniSettings::text_sharpness, 0},
        {"aspect_ratio=1\n", &VideoIniSettings::aspect_ratio, 1},
        /* as "%d" reads: blanks before the number, trailing text ignored */
        {"width= 1920\n", &VideoIniSettings::width, 1920},
        {"width=+1920\n", &VideoIniSettings::width, 1920},
        {"width=1920px\n", &VideoIniSettings::width, 1920},
        {"width=1920\r\n", &VideoIniSettings::width, 1920},
        {"width=1920", &VideoIniSettings::width, 1920},
        /* numbers that do not fit 32 bits leave the line absent, also
         * where the low 32 bits would be in range */
        {"width=4294968576\n", &VideoIniSettings::width, 1280},
        {"width=99999999999999999999999\n", &VideoIniSettings::width, 1280},
        {"width=-4294965376\n", &VideoIniSettings::width, 1280},
        /* the key is all before '=' */
        {" width=1920\n", &VideoIniSettings::width, 1280},
        {"WIDTH=1920\n", &VideoIniSettings::width, 1280},
        {"width =1920\n", &VideoIniSettings::width, 1280},
        {"width=\n", &VideoIniSettings::width, 1280},
        {"=1920\n", &VideoIniSettings::width, 1280},
        {"width\n", &VideoIniSettings::width, 1280},
        {"width=800\nwidth=1024\n", &VideoIniSettings::width, 1024},
        {"width=800\nwidth=100\n", &VideoIniSettings::width, 800},
        {std::string("width=800\0junk\n", 15), &VideoIniSettings::width, 800},
        {std::string("wid\0th=800\n", 11), &VideoIniSettings::width, 1280},
        /* a line too long for the reader is ignored whole, not read in
         * pieces */
        {"width=800" + std::string(2000, 'x') + "\n", &VideoIniSettings::width, 1280},
        {std::string(1023, 'x') + "width=800\n", &VideoIniSettings::width, 1280},
        {std::string(100000, 'y') + "\nheight=600\n", &VideoIniSettings::height, 600},
    };
    // Each pass overwrites video.ini. In the case with 1,023 x's before "width=800", a reader that
    // took 1,023 characters at a time would find the setting at the start of its next piece.
    for (const Case &c : cases) {
        VideoIniSettings s = read(c.text, "");
        EXPECT_EQ(s.*c.field, c.expected) << c.text.substr(0, 40);
    }
}

TEST_F(VideoIniRead, GameOptionLines)
{
    // The sixteen numbers are all in range, so a case that adds ",17" or changes the number before
    // the list fails for that reason alone.
    std::string sixteen = "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16";
    // A line holds a key, a number that has to match the key's kind (0 for a volume, 2 for a pad
    // list) and the value. Leading and repeated blanks are accepted, and so is a CR before the LF,
    // but not a blank after the value or inside a list. 4294967396 is 2^32 + 100 and must not be
    // taken for 100. One bad entry refuses a whole list: -3 is below the analog minimum of -2, and
    // all six defaults stay.
    struct Case {
        std::string line;
        int volume0;
        std::vector<int32_t> buttons_1p, analog_2p;
    } cases[] = {
        {"menu_bgm_volume_raw 0 100\n", 100, default_buttons_1p, default_analog},
        {"menu_bgm_volume_raw 0 0\n", 0, default_buttons_1p, default_analog},
        {"menu_bgm_volume_raw 0 128\n", 128, default_buttons_1p, default_analog},
        {"menu_bgm_volume_raw 0 129\n", 120, default_buttons_1p, default_analog},
        {"menu_bgm_volume_raw 0 -1\n", 120, default_buttons_1p, default_analog},
        {"menu_bgm_volume_raw 1 100\n", 120, default_buttons_1p, default_analog},
        {"menu_bgm_volume_raw 0 100 \n", 120, default_buttons_1p, default_analog},
        {"menu_bgm_volume_raw 0 100,5\n", 120, default_buttons_1p, default_analog},
        {"menu_bgm_volume_raw 0 100\r\n", 100, default_buttons_1p, default_analog},
        {"  menu_bgm_volume_raw   0   100\n", 100, default_buttons_1p, default_analog},
        {"menu_bgm_volume_raw 0\n", 120, default_buttons_1p, default_analog},
        {"menu_bgm_volume_raw 4294967296 100\n", 120, default_buttons_1p, default_analog},
        {"menu_bgm_volume_raw 0 4294967396\n", 120, default_buttons_1p, default_analog},
        {"pad_buttons_1p 2 1,2,3\n", 120, default_buttons_1p, default_analog},
        {"pad_buttons_1p 2 " + sixteen + "\n", 120, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
         default_analog},
        {"pad_buttons_1p 2 " + sixteen + ",17\n", 120, default_buttons_1p, default_analog},
        {"pad_buttons_1p 2 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,18\n", 120, default_buttons_1p, default_analog},
        {"pad_buttons_1p 2 -2,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16\n", 120, default_buttons_1p, default_analog},
        {"pad_buttons_1p 2 1,,3,4,5,6,7,8,9,10,11,12,13,14,15,16\n", 120, default_buttons_1p, default_analog},
        {"pad_buttons_1p 2 1, 2,3,4,5,6,7,8,9,10,11,12,13,14,15,16\n", 120, default_buttons_1p, default_analog},
        {"pad_buttons_1p 0 " + sixteen + "\n", 120, default_buttons_1p, default_analog},
        {"pad_analog_2p 2 -2,-2,17,17,0,1\n", 120, default_buttons_1p, {-2, -2, 17, 17, 0, 1}},
        {"pad_analog_2p 2 -3,-2,17,17,0,1\n", 120, default_buttons_1p, default_analog},
        {"pad_analog_2p 2 -2,-2,17,17,0,99999999999\n", 120, default_buttons_1p, default_analog},
        {"pad_analog_2p 2 -2,-2,17,17,0\n", 120, default_buttons_1p, default_analog},
        {"unknown_key 0 5\nmenu_bgm_volume_raw 0 7", 7, default_buttons_1p, default_analog},
    };
    // All three settings are checked for each line, so a line meant for one of them must leave the
    // others at their defaults.
    for (const Case &c : cases) {
        VideoIniSettings s = read("", c.line);
        EXPECT_EQ(s.volumes[0], c.volume0) << c.line;
        EXPECT_EQ(values(s.pads[0].buttons, 16), c.buttons_1p) << c.line;
        EXPECT_EQ(values(s.pads[1].analog, 6), c.analog_2p) << c.line;
    }
}

TEST_F(VideoIniRead, VolumesInFieldOrder)
{
    // The lines run in the reverse of the array's order and carry 7 down to 1. The key alone
    // decides the index: menu_bgm_volume_raw goes to 0 and slide_bgm_volume_raw to 6.
    VideoIniSettings s = read("", "slide_bgm_volume_raw 0 7\nreplay_se_volume_raw 0 6\nreplay_bgm_volume_raw 0 5\n"
                                  "race_se_volume_raw 0 4\nrace_bgm_volume_raw 0 3\nmenu_se_volume_raw 0 2\n"
                                  "menu_bgm_volume_raw 0 1\n");
    for (int i = 0; i < 7; i++)
        EXPECT_EQ(s.volumes[i], i + 1) << i;
}

TEST(SettingsIntList, ExactlyCountIntegersInRange)
{
    // The list needs exactly count numbers with single commas between them and nothing else: no
    // blanks, no empty entry, no comma at the end. 4294967297 is 2^32 + 1 and is refused, not read
    // as 1.
    struct Case {
        const char *text;
        int count;
        int ok;
        std::vector<int32_t> out;
    } cases[] = {
        {"1,2,3", 3, 1, {1, 2, 3}},
        {"-1,0,17", 3, 1, {-1, 0, 17}},
        {"1,2", 3, 0, {}},
        {"1,2,3,4", 3, 0, {}},
        {"1,2,3,", 3, 0, {}},
        {",1,2", 3, 0, {}},
        {"1,,2", 3, 0, {}},
        {"1, 2,3", 3, 0, {}},
        {"1,2,3 ", 3, 0, {}},
        {"1,2,18", 3, 0, {}},
        {"1,2,-2", 3, 0, {}},
        {"1,2,x", 3, 0, {}},
        {"1,2,4294967297", 3, 0, {}},
        {"", 1, 0, {}},
        {"5", 1, 1, {5}},
    };
    for (const Case &c : cases) {
        // 77 is outside the accepted -1 to 17, so no parsed number can be mistaken for an
        // untouched slot. The fourth slot lies past the largest count used.
        int32_t out[4] = {77, 77, 77, 77};
        EXPECT_EQ(settings_parse_int_list(c.text, out, c.count, -1, 17), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(values(out, c.count), c.out) << c.text;
        else
            EXPECT_EQ(values(out, 4), std::vector<int32_t>(4, 77)) << c.text << ": nothing written on failure";
    }
}

TEST_F(VideoIniRead, LoadedProfileOverridesVolumesAndPads)
{
    FakeSaveState save;
    save.disk_folder = dir.file("saves");
    save.disk_slot = 3;
    save.disk.numbers["menu_bgm_volume_raw"] = 64.7;     /* truncated */
    save.disk.numbers["race_bgm_volume_raw"] = 200;      /* out of range: the file's value stays */
    save.disk.numbers["slide_bgm_volume_raw"] = -1;      /* likewise */
    // The profile holds its numbers as doubles; sixteen of 3.0 arrive as the integer 3.
    save.disk.arrays["pad_buttons_1p"] = std::vector<double>(16, 3.0);
    save.disk.arrays["pad_analog_1p"] = {1, 2, 3, 4, 5}; /* not six: ignored */
    save.install();
    // The file sets only the race music, so its 50 shows what remains when the profile's 200 is
    // refused.
    VideoIniSettings s = read("", "race_bgm_volume_raw 0 50\n", save.disk_folder.c_str());
    EXPECT_EQ(s.volumes[0], 64);
    EXPECT_EQ(s.volumes[2], 50);
    // The profile's -1 is refused and the file has no line for this volume, so the default
    // remains.
    EXPECT_EQ(s.volumes[6], 120);
    EXPECT_EQ(values(s.pads[0].buttons, 16), std::vector<int32_t>(16, 3));
    EXPECT_EQ(values(s.pads[0].analog, 6), default_analog);
    EXPECT_EQ(save.startups, 1) << "a closed state is opened for the read";
    EXPECT_EQ(save.resets, 1) << "and reset after it";
    // The state was closed before the read and has to be closed again after it.
    EXPECT_FALSE(save.open);
}

TEST_F(VideoIniRead, StateAlreadyOpenIsReadAsItIs)
{
    FakeSaveState save;
    save.disk_folder = dir.file("saves");
    save.disk_slot = 2;
    save.open_loaded();
    // The number is changed after open_loaded(), so 33 can only come from the open state, not from
    // the stored profile.
    save.live.numbers["menu_bgm_volume_raw"] = 33; /* changed since it was loaded */
    save.install();
    // The same folder is given with a separator at its end. It still has to be recognised as the
    // open one, or the volume would stay at 120.
    std::string with_separator = save.disk_folder + "/";
    VideoIniSettings s = read("", "", with_separator.c_str());
    EXPECT_EQ(s.volumes[0], 33);
    // An open state is used without being started or reset; only a state the reader opened itself
    // is closed again.
    EXPECT_EQ(save.startups, 0);
    EXPECT_EQ(save.resets, 0);
    EXPECT_EQ(save.slot, 2) << "the profile stays loaded";
}

TEST_F(VideoIniRead, StateOpenOnAnotherFolderIsLeftAlone)
{
    FakeSaveState save;
    save.disk_folder = dir.file("other");
    save.disk_slot = 1;
    // 5 is an acceptable volume, so reading the wrong profile would show up as 5 in place of the
    // file's 90.
    save.disk.numbers["menu_bgm_volume_raw"] = 5;
    save.open_loaded();
    save.install();
    std::string mine = dir.file("saves");
    VideoIniSettings s = read("", "menu_bgm_volume_raw 0 90\n", mine.c_str());
    EXPECT_EQ(s.volumes[0], 90);
    // Neither count can be negative, so a sum of 0 means that neither call was made.
    EXPECT_EQ(save.startups + save.resets, 0);
    // The other folder and its slot stay selected. The reader does not switch the open state over
    // to the folder it was given, and that folder's profile is not read.
    EXPECT_EQ(save.folder, save.disk_folder);
    EXPECT_EQ(save.slot, 1);
}
