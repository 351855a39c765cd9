/* The options screen and the settings parity as a player meets them: the
 * program "kivo" on the test disc opened at the option project's screen
 * in a real window under Xvfb, with a settings file of the run's own,
 * keys pressed in its window through the fixture's key sender, and the
 * screenshot's pixels checked. */
#include "platform/host/host.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_program.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

/* The Field Size marking's red. */
const uint8_t marking[3] = {235, 54, 54};

class OptionsProgram : public ::testing::Test {
  protected:
    FixtureTempDir dir;

    FixtureProgramOptions options(const std::vector<std::pair<std::string, std::string>> &env)
    {
        FixtureProgramOptions o;
        o.root = dir.file("run/");
        o.env = env;
        o.timeout_seconds = 200;
        return o;
    }
    /* The screen opened on a settings file of this text; a screenshot
     * `delay` seconds after the menus are up. */
    FixtureProgramRun run(const std::string &settings, const FixtureProgramOptions &o, double delay = 1)
    {
        std::string ini = dir.write("options.ini", settings);
        FixtureProgramRun r = fixture_run_program(
            KIVO_PROGRAM, {KIVO_FIXTURE_DISC_IMAGE, "--video-settings", "--config-file", ini, "--shot", shot(),
                           "--shot-delay", std::to_string(delay)},
            o);
        EXPECT_FALSE(r.timed_out);
        for (const char *bad : {"Sanitizer", "runtime error:"})
            EXPECT_EQ(r.err.find(bad), std::string::npos) << r.err;
        return r;
    }
    std::string shot() const { return dir.file("shot.png"); }
    /* Pixels of the screenshot with exactly this colour. */
    int count_pixels(const uint8_t rgb[3])
    {
        int w = 0, h = 0;
        uint8_t *rgba = plat_load_png(shot().c_str(), &w, &h);
        EXPECT_NE(rgba, nullptr);
        int n = 0;
        for (int i = 0; rgba && i < w * h; i++)
            n += rgba[4 * i] == rgb[0] && rgba[4 * i + 1] == rgb[1] && rgba[4 * i + 2] == rgb[2];
        free(rgba);
        return n;
    }
};

} // namespace

TEST_F(OptionsProgram, PageSwitchAndSettingsParity)
{
    FixtureProgramRun r = run("", options({{"KIVO_SETTINGS_PAGE", "-8"}, {"KIVO_SETTINGS_PARITY", "1"}}));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(fixture_has_line(r.err, "video settings: page Graphics")) << r.err;
    std::vector<std::string> lines = fixture_text_lines(r.err);
    EXPECT_EQ(fixture_lines_starting(lines, "parity: open ").size(), 15u);
    EXPECT_EQ(fixture_lines_starting(lines, "parity: closed ").size(), 6u);
    EXPECT_FALSE(fixture_has_line(r.err, "settings parity: the two Tweaks pages differ"));
    EXPECT_TRUE(fixture_has_line(r.out, "choice AntiAliasing/OptionMenu index=4 item=item")) << r.out;
}

TEST_F(OptionsProgram, ExperimentalFieldSizeIsMarkedRed)
{
    FixtureProgramRun r = run("race.phantoms=1\nrace.field_size=21\n",
                              options({{"KIVO_SETTINGS_PAGE", "6"}, {"KIVO_SETTINGS_ROW", "55"}}));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(fixture_has_line(r.out, "choice Field Size/OptionMenu index=15 item=item")) << r.out;
    /* the label's letters and the four bars around the row, which at the
     * window's 2 x scale are 2 pixels thick */
    EXPECT_GT(count_pixels(marking), 4 * 512 + 4 * 22);
}

TEST_F(OptionsProgram, KeysChooseSupersamplingAndUpscalingTurnsNative)
{
    FixtureProgramOptions o = options({{"KIVO_SETTINGS_PAGE", "1"}});
    int sent = 0;
    o.while_running = [&](FixtureRunning *program, const std::string &, const std::string &err) {
        /* on the Graphics page the focus is on Anti-Aliasing ("Edge AA"):
         * open its list, one up to "SSAA 200%", take it */
        if (!sent && err.find("video settings: page Graphics") != std::string::npos)
            sent = fixture_press_keys_program(program, {"Return", "Up", "Return"});
    };
    FixtureProgramRun r = run("graphics.upscaling=2\n", o, 5);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(sent, 1);
    EXPECT_TRUE(fixture_has_line(r.out, "choice AntiAliasing/OptionMenu index=3 item=item")) << r.out;
    EXPECT_TRUE(fixture_has_line(r.out, "choice Upscaling/OptionMenu index=0 item=item")) << r.out;
    EXPECT_EQ(count_pixels(marking), 0) << "nothing is marked on this page";
}
