/* The front end's log files: stamped lines, emptied past 64 KiB. */
#include "frontend/options/options.h"

#include "tools/fixture/fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

namespace {

#ifdef _WIN32
// The log folder is looked up beneath this variable, so pointing it at the temporary folder keeps
// the tests out of the user's own logs.
const char *const base_variable = "APPDATA";
#else
const char *const base_variable = "XDG_DATA_HOME";
#endif

class OptionsLog : public ::testing::Test {
  protected:
    void SetUp() override
    {
        const char *old = getenv(base_variable);
        // Kept apart from the text so that TearDown can tell a variable that was unset from one
        // that was empty.
        had_old = old != nullptr;
        if (old)
            old_value = old;
        fixture_set_env(base_variable, dir.path().c_str());
        root = dir.path() + "KivoEngine/KivoEngine/";
        // The empty file is there to bring the nested folder into being before the first line is
        // logged.
        dir.write("KivoEngine/KivoEngine/.keep", std::string());
    }
    void TearDown() override { fixture_set_env(base_variable, had_old ? old_value.c_str() : nullptr); }
    std::string text(const std::string &name)
    {
        std::vector<uint8_t> bytes = fixture_read_file(root + name);
        return std::string(bytes.begin(), bytes.end());
    }
    FixtureTempDir dir;
    std::string root, old_value;
    bool had_old = false;
};

} // namespace

TEST_F(OptionsLog, LinesAreStampedAndAppended)
{
    options_log_line("wizard.log", "disc %s found", "a.iso");
    options_log_line("wizard.log", "step %d", 2);
    std::string t = text("wizard.log");
    std::regex line(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d (disc a\.iso found|step 2)\n)");
    // Two stamps of 20 bytes, 17 for the first message and 7 for the second make 64, so any extra
    // byte fails.
    ASSERT_EQ(t.size(), 2 * strlen("2026-12-28 12:00:00 ") + strlen("disc a.iso found\n") + strlen("step 2\n")) << t;
    size_t first = t.find('\n') + 1;
    EXPECT_TRUE(std::regex_match(t.substr(0, first), line)) << t;
    EXPECT_TRUE(std::regex_match(t.substr(first), line)) << t;
    EXPECT_EQ(text("presence.log"), "") << "each file is its own";
}

TEST_F(OptionsLog, AFileOverTheLimitHoldsOnlyTheNewLine)
{
    // 70000 bytes is past the limit of 65536, so the old content goes before the new line is
    // written.
    dir.write("KivoEngine/KivoEngine/wizard.log", std::string(70000, 'x'));
    options_log_line("wizard.log", "fresh");
    std::string t = text("wizard.log");
    EXPECT_EQ(t.substr(t.size() - 6), "fresh\n");
    EXPECT_EQ(t.find('x'), std::string::npos);
    /* a long message is cut, not spread over lines */
    options_log_line("wizard.log", "%s", std::string(2000, 'y').c_str());
    t = text("wizard.log");
    // The file is small again, so this line is appended after "fresh".
    EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), 2);
    // Of 2000 characters 511 remain, what a 512-byte buffer holds beside its terminator. The stamp
    // is not counted in them.
    EXPECT_EQ(std::count(t.begin(), t.end(), 'y'), 511);
}
