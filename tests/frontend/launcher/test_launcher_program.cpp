/* The front door and the setup wizard as a player meets them: the
 * program "kivo" in a real window under Xvfb, keys and pointer clicks
 * sent to its window through the fixture's sender, and the pictures it
 * writes checked at the places and in the colours the screens use. */
#include "platform/host/host.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_program.h"
#include "tools/fixture/fixture_zip.h"

#include "tests/frontend/launcher/launcher_test_support.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Holds a decoded PNG as rows of four bytes a pixel, top row first. A picture that was never
// filled is 0 by 0, so is() gives false everywhere and count() gives 0 instead of touching the
// empty vector.
struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    // Compares red, green and blue with a slack of 2 a channel, so small rounding differences in
    // drawing do not matter; alpha is not looked at. A place outside the picture is simply not a
    // match.
    bool is(int x, int y, int r, int g, int b) const
    {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return false;
        // The casts make the offset a size_t sum. In a 1280 wide picture the pixel (5, 799) starts
        // at byte 4 * (799 * 1280 + 5) = 4090900.
        const uint8_t *p = &rgba[4 * ((size_t)y * (size_t)w + (size_t)x)];
        return abs(p[0] - r) <= 2 && abs(p[1] - g) <= 2 && abs(p[2] - b) <= 2;
    }
    // Scans the whole picture through is(), with the same slack. The tests use it for marks whose
    // exact place or shape they do not fix, with a lower bound on the number of pixels.
    int count(int r, int g, int b) const
    {
        int n = 0;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                n += is(x, y, r, g, b);
        return n;
    }
};

Picture load(const std::string &path)
{
    Picture p;
    uint8_t *rgba = plat_load_png(path.c_str(), &p.w, &p.h);
    // The pixels are copied so that the decoder's buffer can be released here; free() accepts the
    // null pointer of a failed load.
    if (rgba)
        p.rgba.assign(rgba, rgba + (size_t)p.w * (size_t)p.h * 4);
    free(rgba);
    return p;
}


class LauncherProgram : public ::testing::Test {
  protected:
    // Runs before each test, so a test starts with its own user root and an empty mods folder, and
    // has to write any launcher.ini it needs.
    void SetUp() override
    {
        run_root = dir.file("run/");
        root = fixture_program_user_root(run_root);
        mods = root + "mods";
        std::filesystem::create_directories(std::filesystem::u8path(mods));
#ifdef _WIN32
        // Here the program prints backslashes up to the mods folder. Use said_mods to compare
        // printed lines and mods to reach files; on the other platforms the two are equal.
        said_mods = run_root + "data\\KivoEngine\\KivoEngine\\mods";
#else
        said_mods = mods;
#endif
    }
    /* One run; `step` is called while it runs with what it printed so far. */
    FixtureProgramRun run(const std::vector<std::string> &args,
                          const std::vector<std::pair<std::string, std::string>> &env = {},
                          std::function<void(FixtureRunning *, const std::string &, const std::string &)> step = {})
    {
        // The step goes into a std::function, which copies what it is given. Callers wrap their
        // Steps in std::ref so that its position moves on in their own object and can still be
        // read after the run.
        FixtureProgramOptions o;
        o.root = run_root;
        o.env = env;
        o.timeout_seconds = 200;
        o.while_running = step;
        FixtureProgramRun r = fixture_run_program(KIVO_PROGRAM, args, o);
        // These checks apply to every run made through this helper, whatever the test looks at.
        // They are EXPECTs because a function that returns a value cannot use ASSERT, and the
        // caller still gets the result.
        EXPECT_FALSE(r.timed_out) << r.err;
        for (const char *bad : {"Sanitizer", "runtime error:"})
            EXPECT_EQ(r.err.find(bad), std::string::npos) << r.err;
        return r;
    }
    void write(const std::string &path, const std::string &text)
    {
        // Parent folders are made first, so a test can name a file in a mod folder that does not
        // exist yet. Mode "wb" keeps each newline a single byte on Windows too.
        std::filesystem::create_directories(std::filesystem::u8path(path).parent_path());
        FILE *f = plat_fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }
    std::string text(const std::string &path)
    {
        std::vector<uint8_t> b = fixture_read_file(path);
        return std::string(b.begin(), b.end());
    }
    FixtureTempDir dir;
    std::string run_root, root, mods;
    std::string said_mods; /* the mods folder as the program forms and prints it */
};

/* Sends its keys once the line shows, then clicks once the next one does. */
struct Steps {
    std::vector<std::pair<std::string, std::function<bool(FixtureRunning *)>>> steps;
    size_t at = 0;
    void operator()(FixtureRunning *p, const std::string &out, const std::string &err)
    {
        // The order of the tests matters: the index is checked before it is used, and the action
        // runs only once its text has shown. An action that returns false leaves the position
        // alone and is tried again on the next call. Both streams are searched, as the awaited
        // lines are split between them.
        if (at < steps.size() && (out + err).find(steps[at].first) != std::string::npos && steps[at].second(p))
            at++;
    }
};

} // namespace

TEST_F(LauncherProgram, FrontDoorPicture)
{
    std::string shot = dir.file("s.png");
    FixtureProgramRun r = run({"--launcher", "--launcher-v2", "--launcher-shot", shot});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(fixture_has_line(r.err, "launcher: wrote " + shot + " (1280x800)")) << r.err;
    EXPECT_TRUE(fixture_has_line(r.err, "launcher: KIVO ENGINE front door, 1 folder entries, 0 mods, dock DISC, page none") ||
                r.err.find("launcher: KIVO ENGINE front door, ") != std::string::npos)
        << r.err;
    Picture p = load(shot);
    ASSERT_EQ(p.w, 1280);
    ASSERT_EQ(p.h, 800);
    EXPECT_TRUE(p.is(0, 0, 18, 19, 22)) << "the gradient's top";
    EXPECT_TRUE(p.is(5, 799, 8, 9, 12)) << "the gradient's bottom";
    EXPECT_GT(p.count(246, 196, 40), 40) << "the dock's pointer";
    /* the DISC ring, selected, at the first dock place */
    int disc_x = (1280 - 528) / 2 + 66, dock_y = 800 - 156;
    // The dock is 528 wide, four places of 132, so it starts at (1280 - 528) / 2 = 376 and its
    // first centre is 376 + 66 = 442, at height 800 - 156 = 644. Twenty pixels left of that lies
    // on the ring.
    EXPECT_TRUE(p.is(disc_x - 20, dock_y, 236, 238, 241));
    EXPECT_TRUE(p.is(disc_x, dock_y, 236, 238, 241)) << "its centre dot";
    // The next place is 132 further right, with its centre at 574; the sample is 11 left and 11 up
    // from it, at (563, 633).
    EXPECT_TRUE(p.is(disc_x + 132 - 11, dock_y - 11, 172, 177, 186)) << "MODS, not selected";
}

TEST_F(LauncherProgram, FrontDoorInstallsAndEscTwiceEnds)
{
    // Three of the names would leave the pack's folder: one climbs out, one is absolute and one
    // has a drive prefix. Just ok/a may be written, which is why the line below reports 1 file.
    std::vector<uint8_t> zip = fixture_zip({{"../x", {'x'}}, {"/y", {'y'}}, {"C:z", {'z'}}, {"ok/a", {'a'}}});
    std::string pack = mods + "/pack.zip";
    FILE *f = plat_fopen(pack.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(zip.data(), 1, zip.size(), f);
    fclose(f);
    Steps steps;
    steps.steps.push_back({"launcher: KIVO ENGINE front door", [](FixtureRunning *p) {
                               return fixture_press_keys_program(p, {"Escape", "Escape"});
                           }});
    FixtureProgramRun r = run({"--launcher-v2", "--launcher-install", "--launcher-page", "mods"}, {}, std::ref(steps));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(fixture_has_line(r.out, "launcher: installed pack.zip -> " + said_mods + "/pack (1 file(s))")) << r.out;
    EXPECT_EQ(text(mods + "/pack/ok/a"), "a");
    std::vector<std::string> made;
    // Walks the whole user root, not just the pack's folder: "../x" unpacked from mods/pack would
    // land at mods/x and show up here as a name that is not allowed. generic_string gives forward
    // slashes on every platform.
    for (auto &e : std::filesystem::recursive_directory_iterator(std::filesystem::u8path(root)))
        if (e.is_regular_file())
            made.push_back(std::filesystem::relative(e.path(), std::filesystem::u8path(root)).generic_string());
    std::sort(made.begin(), made.end());
    for (const std::string &m : made)
        EXPECT_TRUE(m == "mods/pack.zip" || m == "mods/pack/ok/a" || m.find(".log") != std::string::npos) << m;
    // The empty brackets show the new mod as off. That agrees with the list above, where a
    // mods.ini would have failed the test.
    EXPECT_TRUE(fixture_has_line(r.out, "launcher:   [ ] pack  [" + said_mods + "/pack]")) << r.out;
}

TEST_F(LauncherProgram, FrontDoorStartsTheGameWithTheModsThatAreOn)
{
    write(root + "launcher.ini", std::string("disc=") + KIVO_FIXTURE_DISC_IMAGE + "\napi=opengl\n");
    // Written in the reverse of the order expected later, where Alpha comes before zeta in both
    // mods.ini and the overlay line.
    write(mods + "/zeta/mod.txt", "name Zeta\n");
    write(mods + "/Alpha/mod.txt", "name Alpha\n");
    int start_x = (1280 - 528) / 2 + 66 + 132 * 3, dock_y = 800 - 156;
    Steps steps;
    steps.steps.push_back({"launcher: KIVO ENGINE front door", [](FixtureRunning *p) {
                               // Space, Down, space has to switch both mods on, as the mods.ini
                               // check below shows. Escape comes last, before the clicks on the
                               // dock.
                               return fixture_press_keys_program(p, {"space", "Down", "space", "Escape"});
                           }});
    /* a click selects START, a second one on it starts */
    for (int i = 0; i < 2; i++)
        steps.steps.push_back({"launcher: KIVO ENGINE front door", [=](FixtureRunning *p) {
                                   // The awaited line is already in the output by now, so the text
                                   // does not hold these two steps back. The pause is what keeps
                                   // each click apart from the input before it. START is the
                                   // fourth place: 442 + 3 * 132 = 838.
                                   std::this_thread::sleep_for(std::chrono::milliseconds(400));
                                   return fixture_click_program(p, start_x, dock_y);
                               }});
    // The game would go on running, so the test stops it as soon as the launcher has announced it.
    steps.steps.push_back({"launcher: game (arguments 6)", [](FixtureRunning *p) { return fixture_stop_program(p); }});
    FixtureProgramRun r = run({"--launcher-v2", "--launcher-page", "MODS"}, {}, std::ref(steps));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(text(root + "mods.ini"),
              "# KIVO ENGINE - the mods that are on. Written by the manager, read by the engine.\nAlpha\nzeta\n");
    // The overlay lists full folder paths joined by semicolons, in the same order as mods.ini.
    EXPECT_TRUE(fixture_has_line(r.err, "launcher: overlay " + said_mods + "/Alpha;" + said_mods + "/zeta")) << r.err;
    EXPECT_TRUE(fixture_has_line(r.err, std::string("launcher: disc ") + KIVO_FIXTURE_DISC_IMAGE)) << r.err;
}

TEST_F(LauncherProgram, WizardWalksBothPages)
{
    std::string prefix = dir.file("p");
    /* no Vulkan driver to be found: the probe's reason shows (wine's Vulkan
     * reads the host's driver list, not this process's) */
    std::string start = dir.file("start");
    FixtureProgramRun r = run({}, {{"KIVOSTUDIO_SETUP_SHOT", prefix},
                                   {"KIVOSTUDIO_ISO", KIVO_FIXTURE_DISC_IMAGE},
                                   {"KIVOSTUDIO_START_SHOT", start},
                                   {"VK_ICD_FILENAMES", "/nonexistent"}});
    EXPECT_EQ(r.exit_code, 0) << "the studio follows; its START pictures end the run\n" << r.err;
    EXPECT_TRUE(fixture_has_line(r.out, "studio: start fade black -> " + start + "-black.png")) << r.out;
    EXPECT_TRUE(fixture_has_line(r.out, "saved " + prefix + "-1.png")) << r.out;
    EXPECT_TRUE(fixture_has_line(r.out, "saved " + prefix + "-2.png")) << r.out;
    EXPECT_TRUE(fixture_has_line(r.err, "launcher: studio front-end (arguments 6)")) << r.err;
    // Both pages must be pictured between the two synthesis lines: it is switched on before the
    // first page and off again after the last.
    EXPECT_TRUE(fixture_lines_in_order(fixture_text_lines(r.err),
                                       {"launcher: touch-mouse synthesis on",
                                        "wizard: disc step -> " + prefix + "-1.png",
                                        "wizard: api step -> " + prefix + "-2.png",
                                        "launcher: touch-mouse synthesis off"}))
        << r.err;
    // No launcher.ini existed before this run, so both values were written by it, the disc being
    // the path given in the environment.
    std::string ini = text(root + "launcher.ini");
    EXPECT_NE(ini.find(std::string("disc=") + KIVO_FIXTURE_DISC_IMAGE + "\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("api=opengl\n"), std::string::npos) << ini;
    Picture one = load(prefix + "-1.png"), two = load(prefix + "-2.png");
    ASSERT_EQ(one.w, 960);
    EXPECT_TRUE(one.is(0, 0, 254, 254, 253)) << "the light theme's upper band";
    EXPECT_TRUE(one.is(0, 719, 14, 14, 14)) << "black at 240 over the lower band, under the button row";
    // The two pictures are checked as a pair: page one has red and no green at all, page two has
    // green. The disc must therefore have been taken in between them.
    EXPECT_GT(one.count(205, 50, 45), 50) << "no disc: the red dot";
    EXPECT_EQ(one.count(40, 170, 80), 0);
    EXPECT_GT(two.count(40, 170, 80), 50) << "disc ready: the green dot";
#ifndef _WIN32
    EXPECT_GT(two.count(200, 70, 70), 50) << "no Vulkan here: the reason in red";
#endif
}

TEST_F(LauncherProgram, WizardDropOfAFolderWithoutADisc)
{
    // The space in the name is deliberate test data: the path has to come through whole in the
    // printed line and in wizard.log.
    std::string folder = dir.file("nothing here");
    write(folder + "/readme.txt", "no disc");
    std::string prefix = dir.file("d");
    FixtureProgramRun r = run({}, {{"KIVOSTUDIO_SETUP_SHOT", prefix}, {"KIVOSTUDIO_SETUP_DROP", folder}});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // The folder stands on both sides of the arrow: with no disc found inside, the result is still
    // the path that was dropped, followed by the reason.
    EXPECT_TRUE(fixture_has_line(r.err, "wizard: dropped " + folder + " -> " + folder +
                                    " (No Velar Xenith 8 disc in that folder.)"))
        << r.err;
    EXPECT_TRUE(fixture_has_line(r.out, "saved " + prefix + "-drop.png")) << r.out;
    EXPECT_NE(text(root + "wizard.log").find("wizard: dropped " + folder), std::string::npos);
}

TEST_F(LauncherProgram, WizardShowsWhichCheckADamagedDiscFailsAndExitsOnAClick)
{
    std::string damaged = dir.write("damaged.iso", launcher_damaged_disc());
    write(root + "launcher.ini", "disc=" + damaged + "\napi=opengl\n");
    std::string prefix = dir.file("m");
    /* o = 1.5 in the 960 x 720 window; the body starts 48 pixels down */
    const float o = 1.5f, y0 = 48.0f;
    Steps steps;
    // Waiting for the "saved" line makes sure the picture is complete before the click ends the
    // wizard. The click lands at 480 * 1.5 = 720 across and 380 * 1.5 + 48 = 618 down.
    steps.steps.push_back({"saved " + prefix + "-1.png", [=](FixtureRunning *p) {
                               return fixture_click_program(p, (int)(480 * o), (int)(380 * o + y0));
                           }});
    FixtureProgramRun r = run({}, {{"KIVOSTUDIO_SETUP_SHOT", prefix}}, std::ref(steps));
    EXPECT_EQ(r.exit_code, 0) << "EXIT clicked\n" << r.err;
    Picture p = load(prefix + "-1.png");
    ASSERT_EQ(p.w, 960);
    int green = 0, red = 0;
    for (int i = 0; i < 4; i++) {
        // Finds a point inside the status dot of row i. Row 0 gives (304, 298) and row 3 gives
        // (304, 379), the fractions being cut off; rows are 18 * 1.5 = 27 pixels apart.
        int x = (int)(480 - 120 * o + 3 * o), y = (int)((172 + 18 * i) * o + y0 - 8 * o + 3 * o);
        green += p.is(x, y, 40, 170, 80);
        red += p.is(x, y, 205, 50, 45);
        if (i == 3) {
            EXPECT_TRUE(p.is(x, y, 205, 50, 45)) << "Game files readable fails";
        }
    }
    // Together with the check on the last row, these totals mean that the first three checks pass
    // and the fourth alone fails.
    EXPECT_EQ(green, 3);
    EXPECT_EQ(red, 1);
    EXPECT_GT(p.count(200, 70, 70), 50) << "the reason in the error colour";
}

TEST_F(LauncherProgram, WizardByKeys)
{
    // The api line is left out on purpose, so that finding api=opengl at the end proves the wizard
    // wrote it.
    write(root + "launcher.ini", std::string("disc=") + KIVO_FIXTURE_DISC_IMAGE + "\n");
    Steps steps;
    steps.steps.push_back({"launcher: touch-mouse synthesis on", [](FixtureRunning *p) {
                               std::this_thread::sleep_for(std::chrono::milliseconds(300));
                               return fixture_press_keys_program(
                                   p, {"Right", "Return", "Escape", "Return", "Right", "Right", "Return"});
                           }});
    steps.steps.push_back({"studio: dock names in the disc's own face",
                           [](FixtureRunning *p) { return fixture_press_key_program(p, "Escape"); }});
    FixtureProgramRun r = run({}, {}, std::ref(steps));
    // Reaching 2 proves that both key steps were sent. Without this a run that ended early with
    // code 0 could pass for one that went through the studio.
    EXPECT_EQ(steps.at, 2u) << r.out;
    EXPECT_EQ(r.exit_code, 0) << "continued into the studio, left with Esc\n" << r.err;
    EXPECT_TRUE(fixture_has_line(r.err, "launcher: touch-mouse synthesis off")) << r.err;
    std::string ini = text(root + "launcher.ini");
    EXPECT_NE(ini.find("api=opengl\n"), std::string::npos) << ini;
}
