/* Writing video.ini and the game-options file: validation first, other
 * lines kept byte for byte, no temporary file after any outcome, and the
 * values merged into a loaded profile. */
#include "platform/app/config/app_config.h"

#include "tests/platform/app/app_test_fakes.h"
#include "tools/fixture/fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Building the string from the byte range keeps NUL bytes and carriage returns, so a comparison
// covers the whole file and does not stop at the first NUL.
std::string text_of(const std::string &path)
{
    std::vector<uint8_t> bytes = fixture_read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

// Directory iteration has no fixed order, so the names are sorted before they are compared with a
// literal list. Folders are listed like files, which FailedReplaceLeavesNoTemporaryFile relies on.
std::vector<std::string> names_in(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(fs::u8path(folder)))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

/* Compares a rewritten file with what it should hold, through diff where
 * it is installed, so that a failure shows the lines that moved. */
void expect_same_file(const FixtureTempDir &dir, const std::string &actual, const std::string &expected)
{
    // The expected text goes into the test's own folder, next to the files under test.
    std::string wanted = dir.write("expected.txt", expected);
    if (fixture_have_tool("diff")) {
        // diff exits with 0 only when the files are the same. It just makes a failure easier to
        // read; the comparison below runs whether or not the tool is installed.
        EXPECT_EQ(fixture_run("diff '" + wanted + "' '" + actual + "'"), 0);
    }
    EXPECT_EQ(text_of(actual), expected);
    // Without this removal expected.txt would show up in a later names_in check of the same
    // folder.
    fs::remove(fs::u8path(wanted));
}

class VideoIniWrite : public AppHooksTest {
  protected:
    void SetUp() override
    {
        settings_video_defaults(&settings);
        video = dir.file("video.ini");
        options = video + ".game_options";
    }
    FixtureTempDir dir;
    VideoIniSettings settings;
    std::string video, options;
};

// The seven lines stand in the order of settings.volumes, from index 0 for menu_bgm to index 6 for
// slide_bgm, each at the default of 120.
const char *const default_volume_lines = "menu_bgm_volume_raw 0 120\nmenu_se_volume_raw 0 120\n"
                                         "race_bgm_volume_raw 0 120\nrace_se_volume_raw 0 120\n"
                                         "replay_bgm_volume_raw 0 120\nreplay_se_volume_raw 0 120\n"
                                         "slide_bgm_volume_raw 0 120\n";

} // namespace

TEST_F(VideoIniWrite, FreshFilesHoldTheLinesInOrder)
{
    settings.width = 1920;
    settings.height = 1080;
    settings.upscaling = 3;
    // The last argument is a set of bits: 1 writes video.ini, 2 the volumes, 4 player one's pad
    // lines and 8 player two's. 15 asks for all four.
    ASSERT_EQ(settings_write_video_ini(&settings, video.c_str(), nullptr, 15), 1);
    EXPECT_EQ(text_of(video), "width=1920\nheight=1080\nfullscreen=0\nvsync=1\nupscaling=3\nui_filter=0\n"
                              "text_sharpness=0\naspect_ratio=0\n");
    EXPECT_EQ(text_of(options), std::string(default_volume_lines) +
                                    "pad_buttons_1p 2 9,-1,15,17,16,1,-1,0,2,3,10,8,7,6,4,5\n"
                                    "pad_analog_1p 2 -2,-1,-1,-1,4,5\n"
                                    "pad_buttons_2p 2 9,-1,15,17,-1,1,-1,0,2,3,10,-1,7,6,4,5\n"
                                    "pad_analog_2p 2 -2,-1,-1,-1,4,5\n");
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"video.ini", "video.ini.game_options"}));

    VideoIniSettings back;
    settings_read_video_ini(&back, video.c_str(), nullptr);
    // Comparing the structs as a whole covers all the fields at once, including those added later.
    EXPECT_EQ(memcmp(&back, &settings, sizeof back), 0) << "what is written reads back";
}

TEST_F(VideoIniWrite, PlayerOnePadsMoveAndEveryOtherLineStays)
{
    /* unknown keys, blank lines, a carriage return and a NUL byte, a line
     * just short of the read buffer, and a last line without a line end */
    std::string before = std::string("# kept\n") + "menu_bgm_volume_raw 0 10\n" +
                         "pad_buttons_1p 2 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16\n" + "\n" +
                         "pad_buttons_2p 2 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16\n" + "other_key 0 5\r\n" +
                         std::string("bytes \0 inside\n", 15) + "  pad_analog_1p 2 0,0,0,0,0,0\n" +
                         "pad_analog_2p 2 0,0,0,0,0,0\n" + std::string(1022, 'z') + "\n" + "menu_flag 1 x";
    dir.write("video.ini.game_options", before);
    // One button differs from the defaults, so the new line must start with 11 where the default
    // line starts with 9.
    settings.pads[0].buttons[0] = 11;
    ASSERT_EQ(settings_write_video_ini(&settings, video.c_str(), nullptr, 4), 1);
    // Both player one lines leave their old places, the indented one too, and the new ones go at
    // the end. "menu_flag 1 x" had no line end and gains one, or the first appended line would run
    // on from it. The old volume of 10 stays because bit 2 is not set.
    std::string expected = std::string("# kept\n") + "menu_bgm_volume_raw 0 10\n" + "\n" +
                           "pad_buttons_2p 2 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16\n" + "other_key 0 5\r\n" +
                           std::string("bytes \0 inside\n", 15) + "pad_analog_2p 2 0,0,0,0,0,0\n" +
                           std::string(1022, 'z') + "\n" + "menu_flag 1 x\n" +
                           "pad_buttons_1p 2 11,-1,15,17,16,1,-1,0,2,3,10,8,7,6,4,5\n" +
                           "pad_analog_1p 2 -2,-1,-1,-1,4,5\n";
    expect_same_file(dir, options, expected);
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"video.ini.game_options"}))
        << "no video.ini without bit 1, and no temporary file";
}

TEST_F(VideoIniWrite, VolumesReplaceOnlyVolumeLines)
{
    // The old volume line stands first on purpose: it must vanish from there and come back with
    // its new value among the seven at the end.
    dir.write("video.ini.game_options", std::string("race_se_volume_raw 0 1\npad_analog_1p 2 0,0,0,0,0,0\n"));
    // A different value for each index shows up any swap between names and array positions.
    for (int i = 0; i < 7; i++)
        settings.volumes[i] = 100 + i;
    ASSERT_EQ(settings_write_video_ini(&settings, video.c_str(), nullptr, 2), 1);
    EXPECT_EQ(text_of(options), "pad_analog_1p 2 0,0,0,0,0,0\nmenu_bgm_volume_raw 0 100\nmenu_se_volume_raw 0 101\n"
                                "race_bgm_volume_raw 0 102\nrace_se_volume_raw 0 103\nreplay_bgm_volume_raw 0 104\n"
                                "replay_se_volume_raw 0 105\nslide_bgm_volume_raw 0 106\n");
}

TEST_F(VideoIniWrite, InvalidRequestsTouchNothing)
{
    dir.write("video.ini", std::string("width=800\n"));
    dir.write("video.ini.game_options", std::string("menu_bgm_volume_raw 0 10\n"));
    // Most bad values sit just past a limit: the defaults written in the first test already use
    // buttons -1 and 17 and analog -2, so -2, 18 and -3 are the nearest values outside. Some cases
    // pair a bad field with a part that does not write it, such as volume 129 with part 1, because
    // the whole struct is checked whatever the parts.
    struct Case {
        const char *what;
        void (*change)(VideoIniSettings *);
        int parts;
    } cases[] = {
        {"parts 0", [](VideoIniSettings *) {}, 0},
        {"parts 16", [](VideoIniSettings *) {}, 16},
        {"width 639", [](VideoIniSettings *s) { s->width = 639; }, 1},
        {"height 4321", [](VideoIniSettings *s) { s->height = 4321; }, 1},
        {"vsync 2, even when only volumes are asked for", [](VideoIniSettings *s) { s->vsync = 2; }, 2},
        {"volume 129", [](VideoIniSettings *s) { s->volumes[6] = 129; }, 1},
        {"volume -1", [](VideoIniSettings *s) { s->volumes[0] = -1; }, 2},
        {"button 18", [](VideoIniSettings *s) { s->pads[1].buttons[15] = 18; }, 4},
        {"button -2", [](VideoIniSettings *s) { s->pads[0].buttons[0] = -2; }, 4},
        {"analog -3", [](VideoIniSettings *s) { s->pads[0].analog[0] = -3; }, 8},
    };
    for (const Case &c : cases) {
        // Fresh defaults for each case keep one bad value from making the next case fail for the
        // wrong reason.
        VideoIniSettings s;
        settings_video_defaults(&s);
        c.change(&s);
        EXPECT_EQ(settings_write_video_ini(&s, video.c_str(), nullptr, c.parts), 0) << c.what;
    }
    // The padding brings the path to exactly 1024 characters however long the folder name is: a
    // folder of 20 characters gets 1004 more.
    std::string long_path = dir.path() + std::string(1024 - dir.path().size(), 'v');
    EXPECT_EQ(settings_write_video_ini(&settings, long_path.c_str(), nullptr, 15), 0);
    EXPECT_EQ(settings_write_video_ini(&settings, nullptr, nullptr, 15), 0);
    EXPECT_EQ(settings_write_video_ini(&settings, "", nullptr, 2), 0);
    // The byte 0xff never occurs in valid UTF-8. The dot after it also ends the hex escape in the
    // literal.
    std::string not_utf8 = dir.path() + "bad\xff.ini";
    EXPECT_EQ(settings_write_video_ini(&settings, not_utf8.c_str(), nullptr, 15), 0);
    EXPECT_EQ(settings_write_video_ini(nullptr, video.c_str(), nullptr, 15), 0);
    // The seeded contents differ from anything these calls would write, so unchanged text shows
    // that neither file was replaced.
    EXPECT_EQ(text_of(video), "width=800\n");
    EXPECT_EQ(text_of(options), "menu_bgm_volume_raw 0 10\n");
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"video.ini", "video.ini.game_options"}));
}

TEST_F(VideoIniWrite, LineLongerThanTheReadBufferFailsTheWrite)
{
    // With its line end the middle line has 1024 characters, one more than the 1022 'z' line that
    // PlayerOnePadsMoveAndEveryOtherLineStays copies successfully. It follows a good line, so the
    // failure comes partway through the old file.
    std::string before = "keep 0 1\n" + std::string(1023, 'q') + "\nmenu_bgm_volume_raw 0 10\n";
    dir.write("video.ini.game_options", before);
    EXPECT_EQ(settings_write_video_ini(&settings, video.c_str(), nullptr, 2), 0);
    EXPECT_EQ(text_of(options), before) << "the old file stays as it was";
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"video.ini.game_options"}))
        << "and no temporary file is left";

    // A line many times the buffer's length must fail in the same way, here with volumes and
    // player one's pads asked for together.
    std::string huge = std::string(100000, 'w') + "\n";
    dir.write("video.ini.game_options", huge);
    EXPECT_EQ(settings_write_video_ini(&settings, video.c_str(), nullptr, 6), 0);
    EXPECT_EQ(text_of(options), huge);
}

TEST_F(VideoIniWrite, FailedReplaceLeavesNoTemporaryFile)
{
    /* a folder where the files should be: the replace (or the read of
     * the old game options) fails */
    fs::create_directory(fs::u8path(video));
    fs::create_directory(fs::u8path(options));
    // Part 1 meets the folder in place of video.ini, and part 2 the one in place of the game
    // options. The two names expected below are these folders themselves.
    EXPECT_EQ(settings_write_video_ini(&settings, video.c_str(), nullptr, 1), 0);
    EXPECT_EQ(settings_write_video_ini(&settings, video.c_str(), nullptr, 2), 0);
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"video.ini", "video.ini.game_options"}));

    /* the old game options readable but the target folder gone */
    std::string gone = dir.path() + "missing/video.ini";
    EXPECT_EQ(settings_write_video_ini(&settings, gone.c_str(), nullptr, 3), 0);
}

TEST_F(VideoIniWrite, LoadedProfileTakesTheValuesAndStaysLoaded)
{
    FakeSaveState save;
    save.disk_folder = dir.file("saves");
    save.disk_slot = 4;
    // This value and money_seen below start on different sides, one on disk and one only in the
    // live state. Both must be on disk after the call.
    save.disk.numbers["auto_save"] = 1;
    save.open_loaded();
    save.live.numbers["money_seen"] = 7; /* unsaved play since loading */
    save.install();
    for (int i = 0; i < 7; i++)
        settings.volumes[i] = 10 + i;
    // Volumes and player two's pads are chosen, so pad_analog_2p must reach the profile and
    // pad_buttons_1p must not.
    ASSERT_EQ(settings_write_video_ini(&settings, video.c_str(), save.disk_folder.c_str(), 2 | 8), 1);
    EXPECT_EQ(save.startups, 0) << "not reopened";
    EXPECT_EQ(save.resets, 0) << "not reset";
    EXPECT_EQ(save.slot, 4) << "the profile stays loaded";
    EXPECT_EQ(save.pull_flags, std::vector<int>{0}) << "merged, not replaced";
    EXPECT_EQ(save.writes, 1) << "and written at once";
    EXPECT_EQ(save.disk.numbers["menu_bgm_volume_raw"], 10);
    // Index 6 holds 10 + 6.
    EXPECT_EQ(save.disk.numbers["slide_bgm_volume_raw"], 16);
    EXPECT_EQ(save.disk.numbers["auto_save"], 1) << "other options kept";
    EXPECT_EQ(save.disk.numbers["money_seen"], 7);
    EXPECT_EQ(save.disk.arrays["pad_analog_2p"], (std::vector<double>{-2, -1, -1, -1, 4, 5}));
    // count is used because operator[] would insert the missing key.
    EXPECT_EQ(save.disk.arrays.count("pad_buttons_1p"), 0u) << "only the chosen parts go in";
}

TEST_F(VideoIniWrite, ClosedStateIsOpenedForTheWriteOnly)
{
    FakeSaveState save;
    save.disk_folder = dir.file("saves");
    save.disk_slot = 1;
    save.install();
    // Index 3 is race_se, the key checked below.
    settings.volumes[3] = 77;
    ASSERT_EQ(settings_write_video_ini(&settings, video.c_str(), save.disk_folder.c_str(), 2), 1);
    EXPECT_EQ(save.startups, 1);
    EXPECT_EQ(save.resets, 1);
    EXPECT_EQ(save.disk.numbers["race_se_volume_raw"], 77);

    // The second call opens the state again and its write fails. The reset count of 2 shows that
    // the state is closed on this path too.
    save.write_ok = false;
    EXPECT_EQ(settings_write_video_ini(&settings, video.c_str(), save.disk_folder.c_str(), 2), 0)
        << "a profile that cannot be written fails the call";
    EXPECT_EQ(save.resets, 2);
}

TEST_F(VideoIniWrite, StateOnAnotherFolderFailsTheWriteAndIsLeftAlone)
{
    FakeSaveState save;
    save.disk_folder = dir.file("other");
    save.disk_slot = 1;
    save.open_loaded();
    save.install();
    std::string mine = dir.file("saves");
    // The result is 0 although the options file is written, so a 0 from this function does not
    // always mean that the files are unchanged.
    EXPECT_EQ(settings_write_video_ini(&settings, video.c_str(), mine.c_str(), 2), 0);
    EXPECT_EQ(text_of(options), default_volume_lines) << "the file is written all the same";
    // The counters only count up, so a sum of 0 means that none of these calls was made.
    EXPECT_EQ(save.startups + save.resets + save.pulls + save.writes, 0);
    EXPECT_EQ(save.slot, 1);
}

TEST_F(VideoIniWrite, StateOpenWithSavingOffIsLeftAlone)
{
    FakeSaveState save;
    save.open = true; /* guest play: open, no folder */
    save.live.numbers["money_seen"] = 3;
    save.install();
    std::string mine = dir.file("saves");
    EXPECT_EQ(settings_write_video_ini(&settings, video.c_str(), mine.c_str(), 2), 0);
    EXPECT_EQ(save.startups + save.resets + save.pulls + save.writes, 0);
    EXPECT_TRUE(save.open);
    EXPECT_EQ(save.live.numbers["money_seen"], 3) << "the guest's state survives";
    EXPECT_EQ(settings_write_video_ini(&settings, video.c_str(), nullptr, 2), 1)
        << "no folder asked for: nothing to merge into";
    // Reading with a save folder must leave the guest's open state alone as well.
    VideoIniSettings s;
    settings_read_video_ini(&s, video.c_str(), mine.c_str());
    EXPECT_EQ(save.startups + save.resets, 0);
}

// No FakeSaveState is installed here. A save folder is given but there is no state to merge into,
// and the call still succeeds, unlike the two tests above where a state is open elsewhere or
// without a folder.
TEST_F(VideoIniWrite, WithoutGameStateOnlyTheFilesAreWritten)
{
    std::string saves = dir.file("saves");
    EXPECT_EQ(settings_write_video_ini(&settings, video.c_str(), saves.c_str(), 15), 1);
    // 26 is the length of the first volume line with its line end.
    EXPECT_EQ(text_of(options).substr(0, 26), "menu_bgm_volume_raw 0 120\n");
}
