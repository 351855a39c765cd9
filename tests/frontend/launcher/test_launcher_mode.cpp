/* The launch-mode choice: which command lines take the launcher path,
 * what they are rewritten to, and the command lines it refuses before
 * changing anything. */
#include "frontend/launcher/launcher.h"

#include "tests/frontend/launcher/launcher_test_support.h"

#include <string.h>

namespace {

// Feeds command lines to launcher_prepare and compares its return code and the resulting
// arguments. In these tests 2 means the launcher path with a rewritten command line, 1 a command
// line passed through as it was, and -1 a refusal. The last test calls launcher_scan_arguments
// alone, which needs neither a user root nor an ini file.
class LaunchMode : public LauncherRoot {
  protected:
    struct Result {
        int code;
        std::vector<std::string> args;
        LauncherConfig config;
    };
    Result prepare(const std::vector<std::string> &given)
    {
        // The strings and the pointer array are members, not locals, because the tests read
        // launcher_launch() after this returns. They stay valid until the next prepare(), which
        // replaces them.
        owned = given;
        pointers.clear();
        for (std::string &a : owned)
            pointers.push_back(a.data());
        // argv ends in a null pointer, as it does for main, and argc does not count it.
        pointers.push_back(nullptr);
        int argc = (int)owned.size();
        char **argv = pointers.data();
        Result r;
        // Fields that launcher_prepare leaves alone then read as zero.
        memset(&r.config, 0, sizeof r.config);
        r.code = launcher_prepare(&argc, &argv, &r.config);
        // Both argc and argv may have been replaced by the call, so the copy follows the new
        // values.
        for (int i = 0; i < argc; i++)
            r.args.push_back(argv[i]);
        return r;
    }
    std::vector<std::string> owned;
    std::vector<char *> pointers;
};

} // namespace

// A disc given after --launcher wins over the one in the ini file. Another ini also moves the
// video settings: they go to that file's path plus .video.ini instead of video.ini in the user
// root. A disc without --launcher passes through unchanged.
TEST_F(LaunchMode, LauncherPathRewritesTheCommandLine)
{
    dir.write("data/KivoEngine/KivoEngine/launcher.ini", std::string("disc=/discs/from-ini.iso\napi=opengl\n"));
    std::string ini = dir.write("other.ini", std::string("disc=/discs/other.iso\nsaves=/my/saves\n"));
    std::vector<std::string> rewritten = {"kivo", "/discs/from-ini.iso", "--save-dir", root + "saves", "--config-file",
                                          root + "video.ini"};
    struct Case {
        std::vector<std::string> args;
        int code;
        std::vector<std::string> expected;
    } cases[] = {
        {{"kivo"}, 2, rewritten},
        {{"kivo", "/d.iso"}, 1, {"kivo", "/d.iso"}},
        {{"kivo", "--no-config", "x"}, 1, {"kivo", "--no-config", "x"}},
        {{"kivo", "--launcher"}, 2, rewritten},
        {{"kivo", "--launcher", "/given.iso"}, 2,
         {"kivo", "/given.iso", "--save-dir", root + "saves", "--config-file", root + "video.ini"}},
        {{"kivo", "--launcher", "--launcher-v2", "--launcher-v1"}, 2, rewritten},
        {{"kivo", "--launcher", "--launcher-config", ini}, 2,
         {"kivo", "/discs/other.iso", "--save-dir", "/my/saves", "--config-file", ini + ".video.ini"}},
    };
    for (const Case &c : cases) {
        Result r = prepare(c.args);
        EXPECT_EQ(r.code, c.code) << testing::PrintToString(c.args);
        EXPECT_EQ(r.args, c.expected) << testing::PrintToString(c.args);
    }
    Result r = prepare({"kivo", "--launcher", "--launcher-page", "mods", "--launcher-install"});
    EXPECT_EQ(r.code, 2);
    EXPECT_STREQ(launcher_launch()->page, "mods");
    EXPECT_EQ(launcher_launch()->install, 1);
    EXPECT_EQ(launcher_launch()->front_door, 0);
    EXPECT_STREQ(r.config.path, (root + "launcher.ini").c_str());
}

// The cases cover options without their value, a second disc, an unknown or repeated option,
// overlong paths, and a line break in the disc's path.
TEST_F(LaunchMode, RefusalsLeaveTheCommandLine)
{
    // The name's length is derived from the folder's, so the full path is equally long wherever
    // the temporary folder lies. The subtraction is unsigned and needs a folder path of at most
    // 992 bytes.
    std::string long_ini = dir.file(std::string(992 - dir.path().size(), 'i'));
    struct Case {
        std::vector<std::string> args;
    } cases[] = {
        {{"kivo", "--launcher", "--launcher-page"}},
        {{"kivo", "--launcher", "--launcher-config"}},
        {{"kivo", "--launcher", "--launcher-shot"}},
        {{"kivo", "--launcher", "a.iso", "b.iso"}},
        {{"kivo", "--launcher", "--bogus"}},
        {{"kivo", "--launcher", "--launcher"}},
        {{"kivo", "--launcher", "--launcher-config", long_ini}},
        {{"kivo", "--launcher", std::string(1024, 'd')}},
        {{"kivo", "--launcher", "a\nb.iso"}},
        {{"kivo", "--launcher", "a\rb.iso"}},
        {{"kivo", "--launcher", "--launcher-shot", std::string(1024, 's')}},
    };
    for (const Case &c : cases) {
        Result r = prepare(c.args);
        EXPECT_EQ(r.code, -1) << c.args.back().substr(0, 30);
        EXPECT_EQ(r.args, c.args) << "unchanged";
    }
    // Done last, as the cases above need a user root to show that the arguments caused the
    // refusal. Elsewhere than on Windows HOME has to go as well, being the usual fallback for
    // XDG_DATA_HOME.
    fixture_set_env(launcher_base_variable, nullptr);
#ifndef _WIN32
    fixture_set_env("HOME", nullptr);
#endif
    EXPECT_EQ(prepare({"kivo"}).code, -1) << "no user root";
}

// --launcher-v2 is enough by itself, without --launcher, and a --launcher-v1 after it takes the
// choice back.
TEST_F(LaunchMode, FrontDoorChoice)
{
    struct Case {
        std::vector<std::string> args;
        int front_door;
    } cases[] = {
        {{"kivo", "--launcher-v2"}, 1},
        {{"kivo", "--launcher", "--launcher-v2"}, 1},
        {{"kivo", "--launcher", "--launcher-v2", "--launcher-v1"}, 0},
        {{"kivo", "--launcher-v2", "--launcher-v1"}, 0},
        {{"kivo", "--launcher"}, 0},
        {{"kivo", "--launcher", "--launcher-v2", "--launcher-shot", "s.png", "d.iso"}, 1},
    };
    for (const Case &c : cases) {
        std::vector<char *> argv;
        // The cases are const but argv needs writable characters, so each run points into its own
        // copy.
        std::vector<std::string> owned = c.args;
        for (std::string &a : owned)
            argv.push_back(a.data());
        LauncherLaunch launch;
        const char *ini, *disc;
        // ASSERT, not EXPECT: launch starts uninitialised and may only be read after a successful
        // scan.
        ASSERT_TRUE(launcher_scan_arguments((int)argv.size(), argv.data(), &launch, &ini, &disc));
        EXPECT_EQ(launch.front_door, c.front_door) << testing::PrintToString(c.args);
    }
}
