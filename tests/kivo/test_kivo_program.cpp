/* The program "kivo" as a player starts it: exit codes and lines of the
 * command line's refusals, images that do not open, a readable one, the user
 * folder with earlier saves, no home folder at all, and hostile input,
 * each run sanitizer-clean, through the fixtures' program runner (a home
 * and data folder of its own, no KIVO_* variables but the test's, a time
 * limit). */
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_core.h"
#include "tools/fixture/fixture_iso.h"
#include "tools/fixture/fixture_program.h"
#include "tools/fixture/fixture_volume.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

#ifdef _WIN32
const char data_variable[] = "APPDATA";
const char sep = '\\';
#else
const char data_variable[] = "XDG_DATA_HOME";
const char sep = '/';
#endif

struct Result {
    int code = -1;
    std::vector<std::string> err, out;
};

bool any_line(const std::vector<std::string> &lines, const std::string &part)
{
    for (const std::string &l : lines)
        if (l.find(part) != std::string::npos)
            return true;
    return false;
}

/* Lines every run prints before it reads the command line in full, and
 * the update check's word on the closed loopback port the runner gives
 * every run (it comes from a thread of its own, whenever it is done). */
bool is_start_line(const std::string &line)
{
    return line.rfind("launcher: game", 0) == 0 || line.rfind("kivoengine: user root=", 0) == 0 ||
           line.rfind("music: folder=", 0) == 0 || line.rfind("update: release feed unreachable (", 0) == 0;
}

class Program : public ::testing::Test {
  protected:
    void SetUp() override { home("one"); }
    /* A fresh run folder (its home and data folders) under the test's folder. */
    void home(const std::string &name)
    {
        run_root = dir.file(name + "/");
        data = run_root + "data";
        root = data + sep + "KivoEngine" + sep + "KivoEngine" + sep;
    }
    /* The program with these arguments; with `stop_at_title`, a run that
     * reaches the menus is asked to end (SIGTERM, or its window closed)
     * once the title line shows. */
    Result run(const std::vector<std::string> &args, bool stop_at_title = false)
    {
        FixtureProgramOptions options;
        options.root = run_root;
        options.env.assign(env.begin(), env.end());
        options.unset = unset;
        options.timeout_seconds = 240;
        bool asked = false;
        if (stop_at_title)
            options.while_running = [&](FixtureRunning *program, const std::string &out, const std::string &) {
                if (!asked && out.find("KIVO ENGINE") != std::string::npos)
                    asked = fixture_stop_program(program);
            };
        FixtureProgramRun ran = fixture_run_program(KIVO_PROGRAM, args, options);
        EXPECT_FALSE(ran.timed_out) << "the run did not end";
        Result r;
        r.code = ran.exit_code;
        r.out = fixture_text_lines(ran.out);
        r.err = fixture_text_lines(ran.err);
        EXPECT_FALSE(any_line(r.err, "Sanitizer") || any_line(r.err, "runtime error:")) << testing::PrintToString(r.err);
        return r;
    }
    /* A disc image the program can open: an ISO with the game image and
     * the volume when xorriso is there, else the bare volume file. */
    std::string readable_image()
    {
        FixtureVolume volume;
        volume.add_path("/projects/arcade/arcade.mproject", {'P', 'r', 'o', 'j', 'e', 'c', 't', '\n'}, false);
        if (!fixture_have_tool("xorriso"))
            return dir.write("VX8.VOL", volume.build());
        FixtureCore core;
        fixture_core_supported(core);
        dir.write("disc/VX8.VOL", volume.build());
        dir.write("disc/CORE.VX8", core.file());
        std::string iso = dir.file("disc.iso");
        EXPECT_EQ(fixture_run("xorriso -as mkisofs -quiet -o '" + iso + "' '" + dir.file("disc/") + "' >/dev/null 2>&1"), 0);
        return iso;
    }
    FixtureTempDir dir;
    std::map<std::string, std::string> env;
    std::vector<std::string> unset;
    std::string run_root;
    std::string data; /* the data folder, no trailing separator */
    std::string root;
};

} // namespace

TEST_F(Program, CommandLineRefusals)
{
    /* the runner names the program by its absolute path */
    std::u8string program = std::filesystem::absolute(std::filesystem::u8path(KIVO_PROGRAM)).u8string();
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string line; /* "": nothing but the start-up lines */
    } cases[] = {
        {{"d.iso", "--renderer"}, 1, "--renderer expects opengl or vulkan"},
        {{"--no-config"}, 2,
         "usage: " + std::string(program.begin(), program.end()) + " <disc.iso|VX8.VOL> [project] [screen]"},
        {{"d.iso", "--window", "319x240"}, 2, ""},
        {{"d.iso", "--color", "128"}, 2, ""},
        {{"d.iso", "--shot"}, 2, "--shot needs a value"},
        {{"d.iso", "--config-file", std::string(1024, 'c')}, 2, ""},
        {{"d.iso", "--music-tempo", "2"}, 2, "--music-tempo expects 0.5..1.5"},
    };
    for (const Case &c : cases) {
        Result r = run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.back().substr(0, 20);
        std::vector<std::string> own;
        for (const std::string &l : r.err)
            if (!is_start_line(l))
                own.push_back(l);
        if (c.line.empty()) {
            EXPECT_TRUE(own.empty()) << testing::PrintToString(own);
        } else {
            EXPECT_EQ(own, std::vector<std::string>{c.line});
        }
    }
}

/* A disc image that does not open is said, with its name and the reason,
 * before any window opens. */
TEST_F(Program, BadDiscsSayWhyBeforeAnyWindow)
{
    std::vector<uint8_t> disc = fixture_read_file(KIVO_FIXTURE_DISC_IMAGE);
    ASSERT_GT(disc.size(), 100000u);
    std::string folder = dir.file("folder.iso");
    std::filesystem::create_directories(std::filesystem::u8path(folder));
    struct Case {
        std::string image, reason;
    } cases[] = {
        {dir.file("missing.iso"), "No such file or directory"},
        {folder, "Is a directory"},
        {dir.write("empty.iso", std::string()), "empty file"},
        {dir.write("random.iso", std::string(300000, '\x5a')), "not a disc image of this game"},
        {dir.write("cut.iso", std::vector<uint8_t>(disc.begin(), disc.begin() + 100000)),
         "cut short: 100000 of " + std::to_string(disc.size()) + " bytes"},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
#ifndef _WIN32
    std::string fifo = dir.file("fifo.iso");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    all.push_back({fifo, "a pipe, not a file"});
#endif
    for (const Case &c : all) {
        Result r = run({c.image});
        EXPECT_EQ(r.code, 1) << c.image;
        std::vector<std::string> own;
        for (const std::string &l : r.err)
            if (!is_start_line(l))
                own.push_back(l);
        EXPECT_EQ(own, std::vector<std::string>{"cannot open the game volume: " + c.image + ": " + c.reason})
            << "nothing else, no window: " << testing::PrintToString(r.err);
    }
}

#ifndef _WIN32
/* Without a display SDL would draw into a window nobody sees. */
TEST_F(Program, NoDisplayNoWindow)
{
    unset = {"DISPLAY", "WAYLAND_DISPLAY"};
    Result r = run({KIVO_FIXTURE_DISC_IMAGE});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(fixture_lines_in_order(r.err, {"cannot open a window: no display"})) << testing::PrintToString(r.err);
}
#endif

TEST_F(Program, UserRootLine)
{
    std::string tail = " | studio-rig.txt=" + root + "studio-rig.txt | mods.ini=" + root + "mods.ini | mods=" + root +
                       "mods | log=- | mirror=-";
    /* no arguments: the studio front-end, whose setup wizard here drops
     * a folder without a disc and ends */
    env["KIVOSTUDIO_SETUP_SHOT"] = dir.file("setup");
    env["KIVOSTUDIO_SETUP_DROP"] = dir.file("one");
    Result loaded = run({});
    env.clear();
    EXPECT_EQ(loaded.code, 0);
    EXPECT_TRUE(any_line(loaded.err, "options.ini=" + root + "options.ini | saves=" + root + "saves" + tail))
        << testing::PrintToString(loaded.err);
    Result none = run({"--no-config"});
    EXPECT_TRUE(any_line(none.err, " | saves=-" + tail)) << testing::PrintToString(none.err);
    home("two");
    Result chosen = run({"--save-dir", "/elsewhere/saves"});
    EXPECT_TRUE(any_line(chosen.err, " | saves=/elsewhere/saves | ")) << testing::PrintToString(chosen.err);
}

TEST_F(Program, ReadableImageRunsToTheEnd)
{
    std::string image = readable_image();
    Result r = run({image}, true);
    EXPECT_EQ(r.code, 0) << testing::PrintToString(r.err);
    EXPECT_TRUE(any_line(r.err, "settings: applied at startup"));
    EXPECT_FALSE(any_line(r.err, "cannot open the game volume"));
    EXPECT_TRUE(any_line(r.err, "dialog: ")) << "the fixture disc has no dialog project";
}

TEST_F(Program, EarlierSavesAdoptedOnceNeverOverSaves)
{
    std::string earlier = data + sep + "Pendra8" + sep + "Pendra8" + sep + "saves";
    dir.write("one/data/Pendra8/Pendra8/saves/profile_1.ovx8", std::string("one"));
    Result first = run({"--no-config"});
    EXPECT_TRUE(fixture_lines_in_order(first.err, {"kivoengine: adopted saves from " + earlier}));
    EXPECT_EQ(fixture_read_file(root + "saves/profile_1.ovx8").size(), 3u);

    dir.write("one/data/Pendra8/Pendra8/saves/profile_2.ovx8", std::string("two"));
    Result second = run({"--no-config"});
    EXPECT_FALSE(any_line(second.err, "adopted saves")) << "the root has saves now";
    EXPECT_EQ(fixture_read_file(earlier + sep + "profile_2.ovx8").size(), 3u);
    EXPECT_EQ(fixture_read_file(root + "saves/profile_2.ovx8").size(), 0u);
}

TEST_F(Program, NoHomeFolder)
{
    unset = {"HOME", data_variable};
    Result launcher = run({});
    EXPECT_EQ(launcher.code, 1) << "the launcher needs the user folder for launcher.ini";
    EXPECT_TRUE(
        fixture_lines_in_order(launcher.err, {"player data: no user folder location (APPDATA/HOME unset?)"}));
    EXPECT_FALSE(any_line(launcher.err, "kivoengine: user root="));
    Result missing = run({"missing.iso"});
    EXPECT_EQ(missing.code, 1) << "start-up goes on without a user folder";
    EXPECT_TRUE(any_line(missing.err, "cannot open the game volume: missing.iso: No such file or directory"));
}

TEST_F(Program, HostileInput)
{
    struct Case {
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
    } cases[] = {
        {{std::string(100000, 'a')}, {}},
        {{"\xff\xfe/\xc3(.iso"}, {}},
        {{"missing.iso", std::string(100000, '-')}, {}},
        {{"missing.iso"},
         {{"KIVOSTUDIO_WINDOW", "wide"},
          {"KIVOSTUDIO_LAUNCH_DELAY", "soon"},
          {"KIVO_UI_HD", "\xff\xfe"},
          {"KIVO_SETTINGS_PARITY", "maybe"},
          {"KIVO_LOADING_TRACE", "lots"}}},
    };
    for (const Case &c : cases) {
        for (const auto &kv : c.env)
            env[kv.first] = kv.second;
        Result r = run(c.args);
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(any_line(r.err, "cannot open the game volume: ")) << testing::PrintToString(r.err);
    }
}

TEST_F(Program, VulkanProbe)
{
#ifndef _WIN32
    /* lavapipe stays mapped to the end too */
    env["LD_PRELOAD"] += " libvulkan_lvp.so";
#endif
    Result probe = run({"--vulkan-check"});
    EXPECT_FALSE(any_line(probe.err, "launcher:")) << "nothing else starts";
    std::vector<std::string> own;
    for (const std::string &l : probe.err)
        if (!is_start_line(l))
            own.push_back(l);
    ASSERT_EQ(own.size(), 1u) << testing::PrintToString(probe.err);
#ifdef _WIN32
    if (probe.code != 0)
        GTEST_SKIP() << "no Vulkan device was found in the program's process: " << own[0];
#endif
    EXPECT_EQ(probe.code, 0) << own[0];
    EXPECT_TRUE(std::regex_match(own[0], std::regex("Kivo Engine Vulkan: .+; transfer/readback passed"))) << own[0];

    env["VK_ICD_FILENAMES"] = "/nonexistent";
    Result none = run({"--vulkan-check"});
    env.erase("VK_ICD_FILENAMES");
#ifndef _WIN32
    EXPECT_EQ(none.code, 1);
    EXPECT_TRUE(any_line(none.err, "vkCreateInstance (Vulkan result -9)")) << testing::PrintToString(none.err);
#endif

    Result ordinary = run({"--vulkan-check", "x"});
    EXPECT_EQ(ordinary.code, 1);
    EXPECT_TRUE(any_line(ordinary.err, "cannot open the game volume")) << "with another argument it is the image";
}
