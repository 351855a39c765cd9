/* startup.log: appended a line at a time, started afresh past 64 KiB. */
#include "platform/app/config/app_config.h"

#include "tools/fixture/fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

#ifdef _WIN32
// Checks that app_log_startup formats its text, cuts it to length, appends it to startup.log and
// starts the log over once it has grown too large. The fixture points the platform's data variable
// at a temporary folder, so the logger writes there, and puts the old value back afterwards. The
// tests that expect output create the log or its folder beforehand, because the logger does not
// make the folder itself.
const char *const base_variable = "APPDATA";
#else
const char *const base_variable = "XDG_DATA_HOME";
#endif

class StartupLog : public ::testing::Test {
  protected:
    void SetUp() override
    {
        const char *old = getenv(base_variable);
        had_old = old != nullptr;
        if (old)
            old_value = old;
        fixture_set_env(base_variable, dir.path().c_str());
        // No separator is added, so dir.path() has to end in one.
        log = dir.path() + "KivoEngine/KivoEngine/startup.log";
    }
    // had_old keeps an unset variable apart from one set to an empty string.
    void TearDown() override { fixture_set_env(base_variable, had_old ? old_value.c_str() : nullptr); }
    std::string text()
    {
        std::vector<uint8_t> bytes = fixture_read_file(log);
        return std::string(bytes.begin(), bytes.end());
    }
    FixtureTempDir dir;
    std::string log, old_value;
    bool had_old = false;
};

} // namespace

TEST_F(StartupLog, AppendsFormattedLines)
{
    dir.file("KivoEngine/KivoEngine/startup.log"); /* the root, as start-up makes it */
    app_log_startup("disc: %s (%d)", "vx8.iso", 7);
    app_log_startup("renderer %s", "opengl");
    EXPECT_EQ(text(), "disc: vx8.iso (7)\nrenderer opengl\n");

    std::string long_text(2000, 'm');
    app_log_startup("%s", long_text.c_str());
    // Of 2,000 characters 511 remain. The line end comes after the cut, so a long line never runs
    // into the next.
    EXPECT_EQ(text(), "disc: vx8.iso (7)\nrenderer opengl\n" + std::string(511, 'm') + "\n")
        << "a line is cut to 511 characters";
}

TEST_F(StartupLog, StartsAfreshOncePast64KiB)
{
    dir.write("KivoEngine/KivoEngine/startup.log", std::string(65536, 'a'));
    app_log_startup("next");
    // The size is checked before the append: 65,536 is still within the limit, and "next" with its
    // line end adds 5 bytes. One byte more, as below, and the old text is dropped.
    EXPECT_EQ(text().size(), 65536u + 5) << "at 65,536 bytes the line is still appended";

    dir.write("KivoEngine/KivoEngine/startup.log", std::string(65537, 'a'));
    app_log_startup("next");
    EXPECT_EQ(text(), "next\n");
}

TEST_F(StartupLog, NothingWithoutAUserRoot)
{
    app_log_startup("no folder yet");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(log))) << "the root is not created here";
    fixture_set_env(base_variable, "");
#ifndef _WIN32
    // HOME is the other source of a location here, so it is cleared too and put back after the
    // call.
    std::string home = getenv("HOME") ? getenv("HOME") : "";
    fixture_set_env("HOME", nullptr);
#endif
    app_log_startup("nowhere");
#ifndef _WIN32
    fixture_set_env("HOME", home.empty() ? nullptr : home.c_str());
#endif
    // Nothing is compared after this call; a null format only has to return.
    app_log_startup(nullptr);
}
