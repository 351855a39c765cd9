/*
 * The two builds of lifted code: every twin links in both forms, the exact
 * build's arithmetic keeps guest patterns intact, the host unit runs with
 * denormals on, and no lifted source calls the host's transcendental
 * functions.
 */
#define SIM_NF 0
#include "sim/core/sim_twin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "sim/core/race_core.h"

TEST(SimTwins, EveryTwinLinksInBothForms)
{
    const struct {
        const char *name;
        void *exact, *native_float;
    } twins[] = {
        {"sim_math_table_interp_pair", (void *)&sim_math_table_interp_pair, (void *)&sim_math_table_interp_pair_nf},
        {"sim_car_reset_wheel_condition", (void *)&sim_car_reset_wheel_condition,
         (void *)&sim_car_reset_wheel_condition_nf},
        {"sim_race_load_rule_constants", (void *)&sim_race_load_rule_constants,
         (void *)&sim_race_load_rule_constants_nf},
    };
    for (const auto &t : twins) {
        EXPECT_NE(t.exact, nullptr) << t.name;
        EXPECT_NE(t.native_float, nullptr) << t.name;
        EXPECT_NE(t.exact, t.native_float) << t.name;
    }
}

TEST(SimTwins, ExactArithmeticKeepsExponentMaxPatterns)
{
    const struct {
        float got;
        uint32_t expect;
    } cases[] = {
        {sim_add(sim_f(0x7F812345), 0.0f), 0x7F812345},
        {sim_add(0.0f, sim_f(0xFFC00001)), 0xFFC00001},
        {sim_sub(sim_f(0x7F812345), sim_f(0x80000000)), 0x7F812345},
        {sim_mul(sim_f(0x7FC00000), 1.0f), 0x7FC00000},
        {sim_div(sim_f(0x7F800001), 1.0f), 0x7F800001},
        {sim_sqrt(sim_f(0xC0800000)), 0x40000000},
        {sim_add(sim_f(0x00000001), 0.0f), 0x00000000},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sim_bits(c.got), c.expect) << std::hex << c.expect;
}

TEST(SimTwins, HostUnitHasDenormalsOn)
{
#if defined(__SSE__) || defined(__x86_64__)
    const unsigned flush_to_zero = 0x8000, denormals_are_zero = 0x0040;
    EXPECT_EQ(_mm_getcsr() & (flush_to_zero | denormals_are_zero), 0u);
#endif
    volatile float tiny = 1e-38f, half = 0.5f;
    EXPECT_GT(tiny * half, 0.0f);
}

/* Lifted code does its trigonometry with the game's own routines; a host
 * call would break both builds' results. */
TEST(SimTwins, NoHostTranscendentalsInLiftedCode)
{
    const char *root = std::getenv("KIVO_TEST_SOURCE_DIR");
    if (!root)
        GTEST_SKIP() << "KIVO_TEST_SOURCE_DIR not set";
    const std::regex call(R"(\b(std::)?(sinf?|cosf?|tanf?|atan2f?|powf?|expf?)\s*\()");
    const std::regex comment(R"(//[^\n]*|/\*[\s\S]*?\*/)");
    int files = 0;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(std::filesystem::path(root) / "sim")) {
        std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".inc" && ext != ".h")
            continue;
        /* the round-toward-zero helpers are host code by design */
        if (entry.path().parent_path().filename() == "helpers")
            continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        std::string code = std::regex_replace(text.str(), comment, " ");
        std::smatch m;
        EXPECT_FALSE(std::regex_search(code, m, call)) << entry.path() << ": " << m.str();
        files++;
    }
    EXPECT_GT(files, 5);
}
