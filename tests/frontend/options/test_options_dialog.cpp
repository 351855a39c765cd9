/* The preset file dialog: the test fixture's path in place of a dialog,
 * and on POSIX hosts the desktop's chooser programs (stand-ins on PATH
 * that record their argument vector): what they are asked, what their
 * answer becomes, a cancel, the fallback to kdialog and a host without
 * either. */
#include "tests/frontend/options/options_test_support.h"

#include "platform/app/config/app_config.h"

#include <filesystem>

namespace {

class OptionsDialogTest : public OptionsTest {
  protected:
    void SetUp() override
    {
        // The base step comes first: it attaches the front end the load needs and clears variables
        // that could steer the dialog.
        OptionsTest::SetUp();
        // An empty options.ini places the settings in the temporary folder, and the presets folder
        // the choosers are pointed at lies beneath it.
        load("");
    }
};

} // namespace

TEST_F(OptionsDialogTest, FixturePathWithAHiddenWindow)
{
    std::string path = dir.file("fixture.kivopreset");
    // With this path and the hidden window set, the call takes the path as the answer and shows no
    // dialog. The same file serves first for saving, then for loading.
    fixture_set_env("KIVO_TEST_PRESET_PATH", path.c_str());
    fixture_set_env("KIVO_WINDOW_HIDDEN", "1");
    ASSERT_EQ(preset_choose_file(&settings, 1, 0), 1) << front()->message;
    EXPECT_EQ(fixture_text_lines(text(path))[1], "name=Fixture preset");
    // The file was saved with HDR at 1. Lowering the live value afterwards makes the two differ,
    // so the checks can tell which record the load wrote to.
    settings.live.hdr = 0;
    ASSERT_EQ(preset_choose_file(&settings, 0, 1), 1);
    EXPECT_EQ(front()->snapshot.hdr, 1) << "the file's value, into the snapshot";
    EXPECT_EQ(settings.live.hdr, 0);
    fixture_set_env("KIVO_TEST_PRESET_PATH", nullptr);
    fixture_set_env("KIVO_WINDOW_HIDDEN", nullptr);
}

#ifndef _WIN32
namespace {

/* A chooser that writes its arguments to $FAKE_ARGS, one a line, answers
 * $FAKE_ANSWER and ends with $FAKE_STATUS. */
const char fake_chooser[] = "#!/bin/sh\n"
                            "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$FAKE_ARGS\"\n"
                            "[ -n \"$FAKE_ANSWER\" ] && printf '%s\\n' \"$FAKE_ANSWER\"\n"
                            "exit ${FAKE_STATUS:-0}\n";

// Runs the real chooser code against the script above. PATH and the FAKE_ variables belong to the
// whole process, so this fixture must put them back after each test.
class ChooserTest : public OptionsDialogTest {
  protected:
    std::string saved_path;
    void SetUp() override
    {
        OptionsDialogTest::SetUp();
        const char *path = getenv("PATH");
        // The value is copied because a later change of the environment may invalidate the pointer
        // from getenv. An unset PATH is held as an empty string, since std::string cannot be built
        // from null.
        saved_path = path ? path : "";
        // The script truncates this file on each run, so args() shows the latest call only.
        fixture_set_env("FAKE_ARGS", dir.file("args.txt").c_str());
    }
    void TearDown() override
    {
        fixture_set_env("PATH", saved_path.c_str());
        for (const char *name : {"FAKE_ARGS", "FAKE_ANSWER", "FAKE_STATUS"})
            fixture_set_env(name, nullptr);
        OptionsDialogTest::TearDown();
    }
    /* Only these choosers on PATH (the shell's own tools after them). */
    void choosers(const std::vector<std::string> &names)
    {
        std::string bin = dir.file("bin/");
        std::filesystem::create_directories(bin);
        for (const std::string &n : names) {
            std::string p = dir.write("bin/" + n, fake_chooser);
            // The script must be executable to be started by name through PATH.
            std::filesystem::permissions(p, std::filesystem::perms::owner_all);
        }
        fixture_set_env("PATH", (bin + ":/usr/bin:/bin").c_str());
    }
    // One element for each argument, in order. An argument holding a line break would come back as
    // two.
    std::vector<std::string> args() { return fixture_text_lines(text(dir.file("args.txt"))); }
};

} // namespace

TEST_F(ChooserTest, ZenityAskedWithAnArgumentVector)
{
    // Both are present, and the arguments expected below are in zenity's form, so zenity is
    // preferred over kdialog.
    choosers({"zenity", "kdialog"});
    // The answer has a space and no extension. Saving adds .kivopreset to the file, and the
    // personal name becomes the bare "Night Drive".
    std::string answer = dir.file("Night Drive");
    fixture_set_env("FAKE_ANSWER", answer.c_str());
    ASSERT_EQ(preset_choose_file(&settings, 1, 0), 1) << front()->message;
    std::string folder = dir.path() + "presets";
    // Nothing in the test makes this folder; asking for a file to save does.
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // The title and the filter hold spaces yet stay single elements, which shows that no shell
    // splits the command.
    EXPECT_EQ(args(), (std::vector<std::string>{"--file-selection",
                                                "--title=Save personal preset - name, duplicate or export",
                                                "--file-filter=Kivo Engine preset | *.kivopreset",
                                                "--filename=" + folder + "/My preset", "--save",
                                                "--confirm-overwrite"}));
    EXPECT_STREQ(front()->personal_name, "Night Drive");
    EXPECT_EQ(fixture_text_lines(text(answer + ".kivopreset"))[1], "name=Night Drive");

    // The extension is recognised in capitals as well, so it neither ends up in the personal name
    // nor is added a second time.
    fixture_set_env("FAKE_ANSWER", (answer + ".KIVOPRESET").c_str());
    ASSERT_EQ(preset_choose_file(&settings, 1, 0), 1);
    EXPECT_EQ(args()[3], "--filename=" + folder + "/Night Drive") << "the name field starts with the personal name";
    EXPECT_STREQ(front()->personal_name, "Night Drive");

    /* a name that breaks the rules ends in the writer's message; a quote
     * or a semicolon is only text to the chooser */
    fixture_set_env("FAKE_ANSWER", dir.file("it's; rm -rf x.kivopreset").c_str());
    EXPECT_EQ(preset_choose_file(&settings, 1, 0), 1);
    EXPECT_STREQ(front()->personal_name, "it's; rm -rf x");
    // The chooser succeeds here, but 70 bytes is over the name limit, so the save itself fails and
    // returns 0.
    fixture_set_env("FAKE_ANSWER", dir.file(std::string(70, 'n')).c_str());
    EXPECT_EQ(preset_choose_file(&settings, 1, 0), 0);
    EXPECT_STREQ(front()->message, "Use a preset name shorter than 64 bytes.");
}

TEST_F(ChooserTest, OpenCancelFallbackAndNone)
{
    choosers({"kdialog"});
    std::string file = dir.write("in.kivopreset", "KivoEnginePreset=1\nname=In\ngraphics.hdr=0\n");
    fixture_set_env("FAKE_ANSWER", file.c_str());
    ASSERT_EQ(preset_choose_file(&settings, 0, 1), 1) << front()->message;
    // kdialog takes a start folder with a closing slash and a filter written pattern first, the
    // reverse of zenity's order.
    EXPECT_EQ(args(), (std::vector<std::string>{"--title", "Load personal preset - preview before applying",
                                                "--getopenfilename", dir.path() + "presets/",
                                                "*.kivopreset|Kivo Engine preset"}));
    EXPECT_STREQ(front()->personal_name, "In");

    // The script still prints FAKE_ANSWER before it ends with 1. The exit status decides: a path
    // on the output is ignored when the chooser reports a cancel.
    fixture_set_env("FAKE_STATUS", "1");
    EXPECT_EQ(preset_choose_file(&settings, 0, 1), 0);
    EXPECT_STREQ(front()->message, "") << "a cancel says nothing";

    // This folder is never created, so no chooser can be found.
    fixture_set_env("PATH", dir.file("empty").c_str());
    AppFileDialog dialog = {};
    char out[64] = "kept";
    // Having no chooser gives -1, apart from the 0 of a cancel. preset_choose_file needs that
    // difference to show its message, though it returns 0 for both.
    EXPECT_EQ(app_choose_file(&dialog, out, sizeof out), -1);
    EXPECT_STREQ(out, "kept");
    EXPECT_EQ(preset_choose_file(&settings, 0, 1), 0);
    EXPECT_STREQ(front()->message, "No file dialog here: install zenity or kdialog to choose preset files.");
    EXPECT_EQ(app_choose_disc_image(out, sizeof out), 0);
}

TEST_F(ChooserTest, AnAnswerTooLongForTheCaller)
{
    choosers({"zenity"});
    fixture_set_env("FAKE_ANSWER", (dir.path() + std::string(200, 'a')).c_str());
    AppFileDialog dialog = {};
    char out[64] = "kept";
    // The answer has over 200 characters and the buffer 64. The result is 0 with the buffer
    // untouched, not a shortened path, which would name a different file.
    EXPECT_EQ(app_choose_file(&dialog, out, sizeof out), 0);
    EXPECT_STREQ(out, "kept");
}
#endif
