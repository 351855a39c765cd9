/* The program "kivo" as a player starts it: exit codes and lines of the
 * command line's refusals, a missing image, a readable one, the user
 * folder with earlier saves, no home folder at all, and hostile input,
 * each run sanitizer-clean. Each run gets its own home and data folder
 * (HOME and XDG_DATA_HOME, APPDATA on Windows). */
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_core.h"
#include "tools/fixture/fixture_iso.h"
#include "tools/fixture/fixture_volume.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <map>
#include <regex>
#include <string>
#include <thread>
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

std::vector<std::string> lines_of(const std::vector<uint8_t> &bytes)
{
    std::vector<std::string> lines;
    std::string line;
    for (uint8_t b : bytes) {
        if (b == '\n') {
            /* the program's streams are in text mode: CRLF on Windows */
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line += (char)b;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

bool any_line(const std::vector<std::string> &lines, const std::string &part)
{
    for (const std::string &l : lines)
        if (l.find(part) != std::string::npos)
            return true;
    return false;
}

/* Lines every run prints before it reads the command line in full. */
bool is_start_line(const std::string &line)
{
    return line.rfind("launcher: game", 0) == 0 || line.rfind("kivoengine: user root=", 0) == 0;
}

class Program : public ::testing::Test {
  protected:
    void SetUp() override
    {
        std::string suppressions = dir.write("lsan.supp", std::string("leak:libdbus-1.so\nleak:libGLX_mesa.so\n"));
        const char *asan = getenv("ASAN_OPTIONS");
        env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + ":verify_asan_link_order=0";
#ifndef _WIN32
        /* the GL driver stays mapped to the end, so that its leaks keep
         * their module's name (see tools/fixture/fixture_program.cpp) */
        env["LD_PRELOAD"] = std::string("libGLX_mesa.so.0 ") + KIVO_GL_DRIVER_FILE;
#endif
        env["LSAN_OPTIONS"] = "suppressions=" + suppressions;
        env["SDL_AUDIODRIVER"] = "dummy";
        home("one");
    }
    /* A fresh home and data folder under the test's folder. */
    void home(const std::string &name)
    {
        env["HOME"] = dir.file(name + "/home/");
        env[data_variable] = dir.file(name + "/data/");
        data = env[data_variable];
        data.pop_back();
        root = data + sep + "KivoEngine" + sep + "KivoEngine" + sep;
    }
    /* The program with these arguments; with `stop_at_title`, a run that
     * reaches the menus is asked to end (SIGTERM, or its window closed)
     * once the title line shows, and killed if it has not ended after
     * four minutes. */
    Result run(const std::vector<std::string> &args, bool stop_at_title = false)
    {
        FixtureProgram program;
        program.args = {KIVO_PROGRAM};
        program.args.insert(program.args.end(), args.begin(), args.end());
        program.env = env;
        for (const auto &kv : unset)
            program.unset.push_back(kv.first);
        program.out = dir.file("out.txt");
        program.err = dir.file("err.txt");
        Result r;
        FixtureRunning *running = fixture_start_program(program);
        EXPECT_NE(running, nullptr);
        if (running && stop_at_title) {
            bool asked = false;
            auto started = std::chrono::steady_clock::now();
            while (running && fixture_program_running(running)) {
                std::vector<uint8_t> out = fixture_read_file(program.out);
                if (!asked && std::string(out.begin(), out.end()).find("KIVO ENGINE") != std::string::npos)
                    asked = fixture_stop_program(running);
                if (std::chrono::steady_clock::now() - started > std::chrono::minutes(4)) {
                    ADD_FAILURE() << "the run did not end";
                    fixture_kill_program(running);
                    running = nullptr;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        if (running)
            r.code = fixture_wait_program(running);
        r.out = lines_of(fixture_read_file(program.out));
        r.err = lines_of(fixture_read_file(program.err));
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
    std::map<std::string, int> unset;
    std::string data; /* the data folder, no trailing separator */
    std::string root;
};

} // namespace

TEST_F(Program, CommandLineRefusals)
{
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string line; /* "": nothing but the start-up lines */
    } cases[] = {
        {{"d.iso", "--renderer"}, 1, "--renderer expects opengl or vulkan"},
        {{"--no-config"}, 2, std::string("usage: ") + KIVO_PROGRAM + " <disc.iso|VX8.VOL> [project] [screen]"},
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

TEST_F(Program, MissingImageOpensTheWindowFirst)
{
    Result r = run({"missing.iso"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(fixture_lines_in_order(r.err, {"settings: applied at startup renderer=opengl speed_post=0:35:0",
                                 "cannot open the game volume: cannot open file"}))
        << testing::PrintToString(r.err);
}

TEST_F(Program, UserRootLine)
{
    std::string tail = " | studio-rig.txt=" + root + "studio-rig.txt | mods.ini=" + root + "mods.ini | mods=" + root +
                       "mods | log=- | mirror=-";
    Result loaded = run({});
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
    unset["HOME"] = 1;
    unset[data_variable] = 1;
    Result usage = run({});
    EXPECT_EQ(usage.code, 2);
    EXPECT_TRUE(fixture_lines_in_order(usage.err, {"player data: no user folder location (APPDATA/HOME unset?)"}));
    EXPECT_FALSE(any_line(usage.err, "kivoengine: user root="));
    Result missing = run({"missing.iso"});
    EXPECT_EQ(missing.code, 1) << "start-up goes on without a user folder";
    EXPECT_TRUE(any_line(missing.err, "cannot open the game volume: cannot open file"));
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
        EXPECT_TRUE(any_line(r.err, "cannot open the game volume: cannot open file")) << testing::PrintToString(r.err);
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
