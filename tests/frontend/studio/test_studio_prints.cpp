/* The launcher prints: the six entries against the option rows, the
 * child's environment, the crop and box-mean reduction against
 * ImageMagick's -scale, and the "launcher prints" thread with its cache
 * folder, driven by kivo_test_child as the child (pictures written, runs
 * that fail, hang or are cut short by the studio's close, a corrupt or
 * outsized cached picture) and once by the program "kivo" itself on the
 * test disc. */
#include "frontend/options/options.h"
#include "frontend/studio/studio_testing.h"
#include "platform/host/host.h"
#include "tests/ui/ui_window.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_png.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

/* The option rows of the six entries, in table order. */
const int32_t kPrintRows[PRINTS_ENTRIES] = {3, 41, 11, 16, 6, 7};

// The error_code overload does not throw; a path that cannot be resolved comes back empty.
// u8string() yields char8_t text, so it is copied byte by byte into the std::string the C-string
// calls need.
std::string absolute(const std::string &path)
{
    std::error_code ignored;
    std::u8string p = std::filesystem::absolute(std::filesystem::u8path(path), ignored).u8string();
    return std::string(p.begin(), p.end());
}

std::string read_text(const std::string &path)
{
    std::vector<uint8_t> bytes = fixture_read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

// ASSERT_TRUE needs a function returning void, and when it fails it leaves only this helper: the
// calling test goes on with its next line.
void write_bytes(const std::string &path, const std::vector<uint8_t> &bytes)
{
    ASSERT_TRUE(plat_write_file(path.c_str(), bytes.data(), bytes.size())) << path;
}

std::vector<uint8_t> png_of(const std::vector<uint8_t> &rgba, int w, int h)
{
    return fixture_png_file(fixture_png_chunks(rgba.data(), (uint32_t)w, (uint32_t)h, 6, {0, 1, 4}));
}

/* A picture whose f x f boxes from (ox, oy) on have whole means: each box
 * is a base value with offsets that cancel; the pixels outside are noise. */
std::vector<uint8_t> exact_boxes(int w, int h, int f, int ox, int oy, unsigned seed)
{
    // A fixed seed makes mt19937 give the same sequence on every platform, so a failing picture
    // can be made again exactly.
    std::mt19937 random(seed);
    std::vector<uint8_t> rgba((size_t)w * h * 4);
    // Everything starts as noise with alpha 255. The boxes below overwrite only the three colour
    // channels, so alpha stays 255 and its mean is 255 too.
    for (size_t i = 0; i < rgba.size(); i++)
        rgba[i] = (i % 4 == 3) ? 255 : (uint8_t)(random() & 0xFF);
    // Only boxes that fit whole are written. With w = 641 and f = 2 the last bx is 638, so column
    // 640 keeps its noise and would spoil a mean that wrongly took it in.
    for (int by = oy; by + f <= h; by += f)
        for (int bx = ox; bx + f <= w; bx += f)
            for (int c = 0; c < 3; c++) {
                // base runs from 24 to 231 and d from 0 to 23, so base - d is at least 1 and base
                // + d at most 254: the cast to a byte below never wraps, which would break the
                // mean.
                int base = 24 + (int)(random() % 208), d = (int)(random() % 24);
                // i counts the box's pixels row by row. For f = 3, pixels 0 to 7 make four pairs
                // and pixel 8 keeps the base; for f = 1 the single pixel is the base itself.
                for (int i = 0; i < f * f; i++) {
                    /* pairs +d, -d; an odd last pixel keeps the base */
                    int offset = (i == f * f - 1 && (f * f) % 2) ? 0 : (i % 2 ? -d : d);
                    // i / f is the row in the box and i % f the column. For w = 1920, f = 3, by =
                    // 0, bx = 3 and i = 4 this is pixel 1 * 1920 + 3 + 1 = 1924, whose bytes start
                    // at 7696.
                    rgba[((size_t)(by + i / f) * w + bx + i % f) * 4 + c] = (uint8_t)(base + offset);
                }
            }
    return rgba;
}

TEST(Prints, EntriesMatchTheOptionRows)
{
    options_rows_init();
    // Walks the whole option table, not just the six rows, so a row that wrongly claims a slot
    // fails as well: expected stays -1 unless kPrintRows names the row.
    for (int32_t row = 0; row < options_row_count(); row++) {
        int expected = -1;
        for (int e = 0; e < PRINTS_ENTRIES; e++)
            if (kPrintRows[e] == row)
                expected = e;
        EXPECT_EQ(prints_slot_for_row(row), expected) << options_row(row)->label;
    }
    for (int32_t row : {-1, 61, 1000})
        EXPECT_EQ(prints_slot_for_row(row), -1);
    /* each caption is the row's choice text it shows, in capitals */
    for (int e = 0; e < PRINTS_ENTRIES; e++) {
        const PrintEntry *entry = prints_entry(e);
        const OptionRow *row = options_row(kPrintRows[e]);
        for (int image = 0; image < 2; image++) {
            // Stops the test before the next line could read past the end of the row's choices.
            ASSERT_LT(entry->choice[image], row->choice_count);
            std::string choice = row->choices[entry->choice[image]];
            // toupper is undefined for negative values, which a plain char can hold, hence the
            // cast.
            for (char &c : choice)
                c = (char)toupper((unsigned char)c);
            EXPECT_EQ(choice, entry->caption[image]) << entry->label;
        }
    }
    // Both indexes are one past the end: entries run from 0 to 5 and images from 0 to 1.
    EXPECT_EQ(prints_entry(6), nullptr);
    EXPECT_EQ(prints_slot(0, 2), nullptr);
}

// The cases pair each dropped name with a near miss. Names match whole and without regard to case,
// so KIVO_WINDOW_HIDDENX stays and Sdl_AudioDriver goes, while KIVOSTUDIO_ counts as a prefix that
// the bare KIVOSTUDIO does not have.
TEST(Prints, ChildEnvironmentDropsTheWindowSoundOverlayAndStudioSwitches)
{
    struct Case {
        const char *var;
        bool kept;
    } cases[] = {
        {"PATH=/usr/bin", true},
        {"KIVO_WINDOW_HIDDEN=0", false},
        {"kivo_window_hidden=", false},
        {"KIVO_WINDOW_HIDDENX=1", true},
        {"SDL_AUDIODRIVER=alsa", false},
        {"Sdl_AudioDriver=pulse", false},
        {"SDL_AUDIO_DRIVER=x", true},
        {"KIVO_OVERLAY=/home/me/mods", false},
        {"KIVO_OVERLAY_TRACE=1", true},
        {"KIVOSTUDIO_FRONT_SHOT=f.png", false},
        {"kivostudio_dock_trace=1", false},
        {"KIVOSTUDIO", true},
        {"DISPLAY=:99", true},
        {"NAME=value=with=equals", true},
    };
    // An environment block is a run of strings that each end in a NUL, closed by one more NUL. The
    // NULs are appended as characters because a string built from a literal would stop at the
    // first one.
    std::string parent, expected;
    for (const Case &c : cases) {
        parent += std::string(c.var) + '\0';
        if (c.kept)
            expected += std::string(c.var) + '\0';
    }
    parent += '\0';
    // The kept variables come first in the parent's order, then the three forced ones, then the
    // closing NUL. The forced values therefore appear once, the parent's own having been dropped.
    expected += std::string("KIVO_WINDOW_HIDDEN=1") + '\0' + "SDL_AUDIODRIVER=dummy" + '\0' +
                "KIVO_OVERLAY=/p/launcher-prints/no-mods" + '\0' + '\0';
    char *block = studio_prints_environment(parent.c_str(), "/p/launcher-prints/no-mods");
    ASSERT_NE(block, nullptr);
    size_t length = 0;
    // Stops at the first two NULs in a row, with length on the last string's own NUL. For "A=1"
    // and its two NULs that is 3, and length + 2 = 5 takes in both.
    while (block[length] || block[length + 1])
        length++;
    EXPECT_EQ(std::string(block, length + 2), expected);
    free(block);

    /* an empty parent still gives the three */
    char *alone = studio_prints_environment("\0", "n");
    ASSERT_NE(alone, nullptr);
    EXPECT_STREQ(alone, "KIVO_WINDOW_HIDDEN=1");
    free(alone);
}

TEST(Prints, CropAndBoxMeansAgreeWithImageMagickScale)
{
    FixtureTempDir dir;
    // crop holds the left, top, right and bottom edges as fractions of the picture. Desktop
    // Input's left is 0.22 * 1920 = 422.4, so 422; its width is 0.38 * 1920 = 729.6, so 729. That
    // is over 640, so the factor is 2 and 364 columns remain, the odd one dropped.
    struct Case {
        const char *name;
        int w, h;
        double crop[4];
        int out_w, out_h, factor, left, top;
    } cases[] = {
        {"full 1920 x 1080 by 3", 1920, 1080, {0, 0, 1, 1}, 640, 360, 3, 0, 0},
        {"Desktop Input's crop by 2", 1920, 1080, {0.22, 0.27, 0.6, 0.62}, 364, 189, 2, 422, 291},
        {"UI Filter's crop kept whole", 1280, 960, {0.03, 0.2, 0.19, 0.37}, 204, 163, 1, 38, 192},
        {"exactly 640 wide is kept", 640, 480, {0, 0, 1, 1}, 640, 480, 1, 0, 0},
        {"641 wide halves", 641, 3, {0, 0, 1, 1}, 320, 1, 2, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The boxes start at the crop's own corner and have the case's factor, so every mean is a
        // whole number and no difference in rounding can separate the two programs.
        std::vector<uint8_t> rgba = exact_boxes(c.w, c.h, c.factor, c.left, c.top, (unsigned)c.w * 7u + c.factor);
        std::string in = dir.file("in.png");
        write_bytes(in, png_of(rgba, c.w, c.h));
        int w = 0, h = 0;
        uint8_t *ours = studio_prints_load(in.c_str(), c.crop, &w, &h);
        ASSERT_NE(ours, nullptr);
        EXPECT_EQ(w, c.out_w);
        EXPECT_EQ(h, c.out_h);
        /* the first box against its mean, worked out here */
        for (int ch = 0; ch < 4; ch++) {
            // The offsets cancel within the box, so this integer division leaves no remainder.
            int sum = 0;
            for (int y = 0; y < c.factor; y++)
                for (int x = 0; x < c.factor; x++)
                    sum += rgba[((size_t)(c.top + y) * c.w + c.left + x) * 4 + ch];
            EXPECT_EQ(ours[ch], sum / (c.factor * c.factor));
        }
        // ImageMagick is optional: without it the sizes and the first box are still checked.
        if (fixture_have_tool("convert")) {
            std::string out = dir.file("magick.png");
            // The crop is the output size times the factor, which leaves out columns that fill no
            // box: 641 becomes 640. "+repage" forgets the crop's offset, "!" forces the exact size
            // and PNG32 keeps four channels for the byte comparison.
            std::string command = "convert " + fixture_shell_word(in) + " -crop " + std::to_string(w * c.factor) +
                                  "x" + std::to_string(h * c.factor) + "+" + std::to_string(c.left) + "+" +
                                  std::to_string(c.top) + " +repage -scale " + std::to_string(w) + "x" +
                                  std::to_string(h) + "! PNG32:" + fixture_shell_word(out);
            ASSERT_EQ(fixture_run(command), 0) << command;
            int mw = 0, mh = 0;
            uint8_t *magick = plat_load_png(out.c_str(), &mw, &mh);
            ASSERT_NE(magick, nullptr);
            ASSERT_EQ(mw, w);
            ASSERT_EQ(mh, h);
            size_t differ = 0;
            // Counting the differing bytes gives one failure for the picture instead of one for
            // each byte.
            for (size_t i = 0; i < (size_t)w * h * 4; i++)
                differ += ours[i] != magick[i];
            EXPECT_EQ(differ, 0u);
            free(magick);
        }
        free(ours);
    }

    /* nothing left, or not a picture */
    std::vector<uint8_t> tiny = exact_boxes(4, 4, 1, 0, 0, 1);
    int w = 0, h = 0;
    // A tenth of 4 pixels is 0.4, which leaves no whole column.
    const double sliver[4] = {0, 0, 0.1, 1};
    EXPECT_EQ(studio_prints_reduce(tiny.data(), 4, 4, sliver, &w, &h), nullptr);
    // The left edge falls on column 4, one past the last column of a picture 4 wide.
    const double outside[4] = {1, 0, 1.5, 1};
    EXPECT_EQ(studio_prints_reduce(tiny.data(), 4, 4, outside, &w, &h), nullptr);
    std::vector<uint8_t> png = png_of(tiny, 4, 4);
    // Half a file still begins like a PNG, so the loader has to notice that the data runs out.
    png.resize(png.size() / 2);
    write_bytes(dir.file("cut.png"), png);
    const double whole[4] = {0, 0, 1, 1};
    EXPECT_EQ(studio_prints_load(dir.file("cut.png").c_str(), whole, &w, &h), nullptr);
    EXPECT_EQ(w, 0);
}

/* The prints thread in this process with a hidden window for the
 * textures and launcher.ini in a folder of its own. */
class PrintsRun : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_EQ(ui_test_window_open(), 0);
        options_rows_init();
        config = {};
        snprintf(config.path, sizeof config.path, "%s", dir.file("user/launcher.ini").c_str());
        snprintf(config.disc, sizeof config.disc, "%s", dir.file("disc.iso").c_str());
        // The config is passed by address. As a member it outlives the test body, and TearDown
        // withdraws it before the fixture goes.
        studio_set_launcher_config(&config);
        folder = dir.file("user/launcher-prints");
        studio_prints_set_program(absolute(KIVO_TEST_CHILD).c_str());
    }
    void TearDown() override
    {
        // The stop comes first, so that no thread or child is still at work when the program, the
        // limit, the config and the window are taken away. Many tests have already stopped the
        // prints themselves, so a second stop must do no harm.
        prints_stop();
        studio_prints_set_program(nullptr);
        studio_prints_set_child_limit_ms(0);
        studio_set_launcher_config(nullptr);
        fixture_set_env("KIVO_TEST_CHILD", nullptr);
        ui_test_window_close();
    }
    // Slot s is image s % 2 of entry s / 2, so slot 9 is entry 4, image 1. State 2 is a finished
    // print and -1 a failed one; both are final, and any other state means there is still work to
    // wait for.
    static bool settled()
    {
        for (int s = 0; s < PRINTS_SLOTS; s++) {
            int state = prints_slot(s / 2, s % 2)->state;
            if (state != 2 && state != -1)
                return false;
        }
        return true;
    }
    /* Requests `row` every frame until every slot is done; the lines of
     * the thread. */
    std::vector<std::string> settle(int32_t row, double seconds)
    {
        testing::internal::CaptureStdout();
        uint64_t until = plat_now_ns() + (uint64_t)(seconds * 1e9);
        // The request comes before the first check because it is what sets the work going. The
        // loop also ends at the time limit, and the EXPECT_TRUE after it then reports the slots
        // left over.
        do {
            prints_request(row);
            plat_sleep_ms(5);
        } while (!settled() && plat_now_ns() < until);
        prints_request(row);
        EXPECT_TRUE(settled());
        // Reading the text also ends the capture; googletest allows only one at a time, so this
        // must happen before the next settle.
        return fixture_text_lines(testing::internal::GetCapturedStdout());
    }
    /* The same, then the studio's close. */
    std::vector<std::string> run(int32_t row, double seconds)
    {
        // The lines are taken before the stop, so nothing printed while closing is among them. The
        // stop sets the slots back to 0; tests that look at states or textures call settle
        // instead.
        std::vector<std::string> lines = settle(row, seconds);
        prints_stop();
        return lines;
    }
    std::string png(int entry, int image)
    {
        // The file is named after the label in small letters, with the image's number; spaces in
        // the label stay.
        std::string label = prints_entry(entry)->label;
        for (char &c : label)
            c = (char)tolower((unsigned char)c);
        return folder + "/" + label + "-" + std::to_string(image) + ".png";
    }
    void cache_all(int w, int h)
    {
        ASSERT_TRUE(plat_make_folders(folder.c_str()));
        // Without the current version "1" beside them the pictures would not be read from the
        // cache but taken again.
        write_bytes(folder + "/version", {'1'});
        std::vector<uint8_t> picture = png_of(exact_boxes(w, h, 1, 0, 0, 5), w, h);
        for (int s = 0; s < PRINTS_SLOTS; s++)
            write_bytes(png(s / 2, s % 2), picture);
    }
    static std::string line(int entry, int image, const char *how)
    {
        const PrintEntry *e = prints_entry(entry);
        return std::string("studio: print ") + e->label + " (" + e->caption[image] + ") " + how;
    }
    static std::string no_print(int entry, int image)
    {
        const PrintEntry *e = prints_entry(entry);
        return std::string("studio: no print ") + "for " + e->label + " (" + e->caption[image] + ")";
    }
    FixtureTempDir dir;
    LauncherConfig config;
    std::string folder;
};

TEST_F(PrintsRun, FirstRunTakesTwelveTheSecondReadsTheCacheAnotherVersionTakesThemAgain)
{
    fixture_set_env("KIVO_TEST_CHILD", "shot:320:180");
    // Set only so that the child's environment can be searched for it below: no KIVOSTUDIO_
    // variable may reach the child.
    fixture_set_env("KIVOSTUDIO_DOCK_TRACE", "1");
    // Row 41 belongs to entry 1, so slots 2 and 3 are expected first, then 0, 1 and 4 to 11.
    std::vector<std::string> lines = run(41, 60);
    fixture_set_env("KIVOSTUDIO_DOCK_TRACE", nullptr);
    /* the row looked at first, then the table in order */
    std::vector<std::string> expected = {line(1, 0, "taken"), line(1, 1, "taken")};
    for (int s = 0; s < PRINTS_SLOTS; s++)
        if (s / 2 != 1)
            expected.push_back(line(s / 2, s % 2, "taken"));
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(read_text(folder + "/version"), "1");
    for (int s = 0; s < PRINTS_SLOTS; s++)
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::u8path(png(s / 2, s % 2))));

    /* what the child was handed */
    std::vector<std::string> seen = fixture_text_lines(read_text(png(1, 1) + ".txt"));
    std::vector<std::string> args = {absolute(KIVO_TEST_CHILD), config.disc, "option", "OptionRoot",
                                     "--config-file", folder + "/options.ini", "--shot", png(1, 1),
                                     "--shot-delay", "1.5", "--input", "down,down,down,down,down",
                                     "--input-interval", "0.5", "--"};
    // Strictly more lines than arguments are needed: the iterators below must stay in range and
    // some environment has to follow.
    ASSERT_GT(seen.size(), args.size());
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + (long)args.size()), args);
    std::vector<std::string> env(seen.begin() + (long)args.size(), seen.end());
    for (const std::string &v : {std::string("KIVO_WINDOW_HIDDEN=1"), std::string("SDL_AUDIODRIVER=dummy"),
                                 "KIVO_OVERLAY=" + folder + "/no-mods"})
        EXPECT_NE(std::find(env.begin(), env.end(), v), env.end()) << v;
    // rfind with position 0 returns 0 only when the text begins with the prefix.
    for (const std::string &v : env)
        EXPECT_NE(v.rfind("KIVOSTUDIO_", 0), 0u) << v;
    // Read after all twelve runs, so this is the file as the last of them left it.
    EXPECT_EQ(read_text(folder + "/options.ini"), "preset=Enhanced\ngraphics.renderer=opengl\n"
                                                  "graphics.text_sharpness=100\n");
    // The folder is named to the child as its overlay but never created.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(folder + "/no-mods")));

    /* a second run starts no child: the program is gone */
    studio_prints_set_program(dir.file("no-such-program").c_str());
    // Row 0 has no prints, so no entry is moved to the front and the lines follow the table.
    lines = run(0, 20);
    ASSERT_EQ(lines.size(), 12u);
    for (int s = 0; s < PRINTS_SLOTS; s++)
        EXPECT_EQ(lines[(size_t)s], line(s / 2, s % 2, "from the cache"));

    /* another version: the twelve are taken again */
    write_bytes(folder + "/version", {'0', '\n'});
    studio_prints_set_program(absolute(KIVO_TEST_CHILD).c_str());
    lines = run(3, 60);
    ASSERT_EQ(lines.size(), 12u);
    for (const std::string &l : lines)
        EXPECT_NE(l.find(") taken"), std::string::npos) << l;
    EXPECT_EQ(read_text(folder + "/version"), "1");
}

TEST_F(PrintsRun, ShotsReduceToTheirCropsAsTextures)
{
    cache_all(1920, 1080);
    // settle and not run, because the close would clear the textures checked here.
    settle(3, 20);
    /* a 1920 x 1080 shot cut to each entry's crop, reduced by 3, 2 or not */
    const int sizes[PRINTS_ENTRIES][2] = {{640, 360}, {512, 216}, {364, 189}, {364, 189}, {307, 183}, {307, 183}};
    for (int e = 0; e < PRINTS_ENTRIES; e++)
        for (int image = 0; image < 2; image++) {
            const PrintSlot *s = prints_slot(e, image);
            SCOPED_TRACE(prints_entry(e)->label);
            EXPECT_EQ(s->state, 2);
            EXPECT_NE(s->texture, nullptr);
            // Once the texture stands, the slot no longer holds the pixels it was made from.
            EXPECT_EQ(s->pixels, nullptr);
            EXPECT_EQ(s->width, sizes[e][0]);
            EXPECT_EQ(s->height, sizes[e][1]);
        }
}

TEST_F(PrintsRun, FailedChildrenAndBadCachedPicturesFailOnlyTheirSlots)
{
    ASSERT_TRUE(plat_make_folders(folder.c_str()));
    write_bytes(folder + "/version", {'1'});
    std::vector<uint8_t> garbage = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
    write_bytes(png(0, 0), garbage);
    /* 30,000 pixels wide: more than the reader takes */
    std::vector<uint8_t> row(30000u * 4u, 200);
    write_bytes(png(0, 1), png_of(row, 30000, 1));
    std::vector<uint8_t> good = png_of(exact_boxes(64, 48, 1, 0, 0, 9), 64, 48);
    write_bytes(png(2, 0), good);
    // Every child now fails, so only the slots with a file in the cache, 0, 1 and 4, can avoid the
    // "no print" line.
    fixture_set_env("KIVO_TEST_CHILD", "exit:1");
    std::vector<std::string> lines = run(0, 60);
    std::vector<std::string> expected;
    // "from the cache" says only that a file was found. The two bad pictures get the same line as
    // the good one; that they cannot be shown appears only in the slot's state, which the next
    // test checks.
    for (int s = 0; s < PRINTS_SLOTS; s++)
        expected.push_back(s < 2 || s == 4 ? line(s / 2, s % 2, "from the cache") : no_print(s / 2, s % 2));
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(prints_slot(0, 0)->state, 0) << "cleared by the close";
    EXPECT_EQ(fixture_read_file(png(0, 0)), garbage) << "a bad cached picture stays";
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(png(1, 0)))) << "a failed child leaves none";
}

TEST_F(PrintsRun, StatesWhileRunningAndWithoutASetUp)
{
    /* the states as the illustrations read them, before the close */
    ASSERT_TRUE(plat_make_folders(folder.c_str()));
    cache_all(64, 48);
    // Overwrites one good picture with a single byte, so one slot fails while its neighbours
    // succeed.
    write_bytes(png(0, 0), {'x'});
    settle(3, 20);
    EXPECT_EQ(prints_slot(0, 0)->state, -1);
    EXPECT_EQ(prints_slot(0, 1)->state, 2);
    EXPECT_EQ(prints_slot(5, 1)->state, 2);
    prints_stop();

    /* no launcher.ini path, or no disc: every slot fails at once */
    for (int missing = 0; missing < 2; missing++) {
        // A fresh copy each time, so just one thing is missing: the path in the first pass, the
        // disc in the second.
        LauncherConfig bare = config;
        (missing ? bare.disc : bare.path)[0] = 0;
        studio_set_launcher_config(&bare);
        prints_request(3);
        // Checked straight after a single request, with no wait: the failure has to be set within
        // the request itself and not later by the thread.
        for (int s = 0; s < PRINTS_SLOTS; s++)
            EXPECT_EQ(prints_slot(s / 2, s % 2)->state, -1);
        prints_stop();
    }
    studio_set_launcher_config(nullptr);
    prints_request(3);
    EXPECT_EQ(prints_slot(2, 1)->state, -1);
}

/* Runs with one slot left to take, by a child that never ends. */
class PrintsHung : public PrintsRun {
  protected:
    void SetUp() override
    {
        // The base set-up has to run first, since it chooses the folder that cache_all fills and
        // the program that will hang.
        PrintsRun::SetUp();
        cache_all(64, 48);
        plat_remove_file(png(4, 1).c_str());
        fixture_set_env("KIVO_TEST_CHILD", "hang");
    }
};

TEST_F(PrintsHung, AChildPastTheLimitIsEnded)
{
    studio_prints_set_child_limit_ms(300);
    uint64_t before = plat_now_ns();
    std::vector<std::string> lines = run(0, 30);
    // Ten seconds is far above the 300 ms limit, to allow for a slow machine, yet well under the
    // 30 seconds after which run would give up.
    EXPECT_LT(plat_now_ns() - before, 10000000000ull);
    ASSERT_EQ(lines.size(), 12u);
    // Entry 4, image 1 is slot 4 * 2 + 1 = 9, and the lines follow the table because row 0 has no
    // prints.
    EXPECT_EQ(lines[9], no_print(4, 1));
    // The child writes this file once it runs, so the slot failed because the child was ended and
    // not because it never started.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::u8path(png(4, 1) + ".started")));
}

TEST_F(PrintsHung, ClosingTheStudioEndsTheRunningChild)
{
    testing::internal::CaptureStdout();
    std::string started = png(4, 1) + ".started";
    uint64_t until = plat_now_ns() + 30000000000ull;
    // Waits for the child's own sign that it runs, so that the close below meets a live child. Row
    // 6 is entry 4, the one with the missing picture.
    while (!std::filesystem::exists(std::filesystem::u8path(started)) && plat_now_ns() < until) {
        prints_request(6);
        plat_sleep_ms(5);
    }
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::u8path(started)));
    EXPECT_EQ(prints_slot(4, 1)->state, 0) << "being made";
    uint64_t before = plat_now_ns();
    // This test sets no child limit, so it is the stop itself that has to end the child.
    prints_stop();
    uint64_t took = plat_now_ns() - before;
    // Read after the stop, so a "no print" line written while closing would be caught.
    std::vector<std::string> lines = fixture_text_lines(testing::internal::GetCapturedStdout());
    EXPECT_LT(took, 3000000000ull) << "the child is ended within a wait step";
    for (const std::string &l : lines)
        EXPECT_EQ(l.find("no print"), std::string::npos) << "the slot being made stays unmade";
}

#ifdef KIVO_PROGRAM
/* The program itself on the test disc as the child, twelve times. */
TEST_F(PrintsRun, TwelveChildRunsOfTheProgramOnTheTestDisc)
{
    // Replaces the set-up's disc path, which names no real file, and does so before the first
    // request.
    snprintf(config.disc, sizeof config.disc, "%s", KIVO_FIXTURE_DISC_IMAGE);
    studio_prints_set_program(absolute(KIVO_PROGRAM).c_str());
    /* the children keep their player data here */
    fixture_set_env("XDG_DATA_HOME", dir.file("data").c_str());
    // XDG_DATA_HOME serves Linux and APPDATA Windows; the children inherit them from this process,
    // and both are cleared again after the run.
    fixture_set_env("APPDATA", dir.file("data").c_str());
    std::vector<std::string> lines = run(3, 900);
    fixture_set_env("XDG_DATA_HOME", nullptr);
    fixture_set_env("APPDATA", nullptr);
    ASSERT_EQ(lines.size(), 12u);
    for (const std::string &l : lines)
        EXPECT_NE(l.find(") taken"), std::string::npos) << l;
    EXPECT_EQ(read_text(folder + "/version"), "1");
    for (int s = 0; s < PRINTS_SLOTS; s++) {
        int w = 0, h = 0;
        uint8_t *shot = plat_load_png(png(s / 2, s % 2).c_str(), &w, &h);
        ASSERT_NE(shot, nullptr) << png(s / 2, s % 2);
        EXPECT_GE(w, 320);
        /* the test disc's option menu on its dark blue; at 16:9 in the
         * 4:3 window black bands above and below it */
        bool wide = s == 1;
        // Four bytes a pixel: corner is the pixel at (2, 2) and side the one at (2, h / 2). A
        // black band along the top changes the first and leaves the second on the menu's blue.
        const uint8_t *corner = shot + 4 * ((size_t)2 * (size_t)w + 2);
        const uint8_t *side = shot + 4 * ((size_t)(h / 2) * (size_t)w + 2);
        // The tolerance of 8 keeps the two cases apart: a band gives 0 to 8 and the menu's red 12
        // to 28.
        EXPECT_NEAR(corner[0], wide ? 0 : 20, 8) << png(s / 2, s % 2);
        EXPECT_NEAR(corner[2], wide ? 0 : 52, 8);
        EXPECT_NEAR(side[0], 20, 8);
        EXPECT_NEAR(side[1], 28, 8);
        EXPECT_NEAR(side[2], 52, 8);
        free(shot);
    }
    // The same check as with the test child: the pictures the program wrote must serve a second
    // run that has nothing to start.
    studio_prints_set_program(dir.file("no-such-program").c_str());
    lines = run(3, 60);
    ASSERT_EQ(lines.size(), 12u);
    for (const std::string &l : lines)
        EXPECT_NE(l.find(") from the cache"), std::string::npos) << l;
}
#endif

} // namespace
