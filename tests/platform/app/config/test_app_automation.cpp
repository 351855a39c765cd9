/* The pure rules of the automation switches: input names, scripted
 * tokens, pointer pixels (finite and in range only), comma lists cut to
 * their length, KIVO_ values and the frame benchmark's statistics. */
#include "platform/app/config/app_config.h"

#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

// Feeds tables of text and numbers to the parsing and calculating functions of the app
// configuration and compares what comes out. Input names and scripted tokens become menu codes,
// keys and held bits, and mouse tokens take a second step from window fractions to pixels. Lists
// are read one token at a time through a cursor the caller keeps. The other tests cover values
// from the environment, frame time statistics and the angles of the photo camera.
TEST(AppAutomation, InputNamesGiveTheirCodeAndKey)
{
    const struct {
        const char *name;
        int32_t code, key;
    } rows[] = {{"up", 0, 0xFF52},    {"down", 1, 0xFF54},  {"left", 2, 0xFF51},
                {"right", 3, 0xFF53}, {"accept", 4, 0xFF0D}, {"back", 5, 0xFF1B},
                {"north", 6, 0xFF8D}, {"east", 7, 0xFF1B},  {"west", 8, 0xFF63}};
    for (const auto &r : rows) {
        // "up" has code 0, so starting at -1 shows a call that returns true without writing the
        // code.
        int32_t code = -1, key = -1;
        ASSERT_TRUE(app_input_name(r.name, &code, &key)) << r.name;
        EXPECT_EQ(code, r.code) << r.name;
        EXPECT_EQ(key, r.key) << r.name;
    }
    int32_t code, key;
    // Names match whole and in lower case: a capital or a trailing space is enough to refuse one,
    // and a shoulder is no input name.
    for (const char *bad : {"", "Down", "down ", "south", "l1"})
        EXPECT_FALSE(app_input_name(bad, &code, &key)) << bad;
}

TEST(AppAutomation, ScriptedTokensAreRead)
{
    // Shoulders held with an input come out as bits: 256 for l1, 2048 for r1, and 2304, their sum,
    // for l1r1. What follows the plus must be an input name, so "l1+" and "r1+l1" are unknown.
    const struct {
        const char *token;
        int32_t kind, code, key;
        uint32_t held;
    } rows[] = {
        {"l1", APP_TOKEN_SHOULDER, 0, 0xFFC8, 0},
        {"r1", APP_TOKEN_SHOULDER, 0, 0xFFD2, 0},
        {"profiles", APP_TOKEN_PROFILES, 0, 0, 0},
        {"wait", APP_TOKEN_WAIT, 0, 0, 0},
        {"accept", APP_TOKEN_INPUT, 4, 0xFF0D, 0},
        {"l1+right", APP_TOKEN_INPUT, 3, 0xFF53, 256},
        {"r1+left", APP_TOKEN_INPUT, 2, 0xFF51, 2048},
        {"l1r1+west", APP_TOKEN_INPUT, 8, 0xFF63, 2304},
        {"l1+", APP_TOKEN_UNKNOWN, 0, 0, 0},
        {"r1+l1", APP_TOKEN_UNKNOWN, 0, 0, 0},
        {"bogus", APP_TOKEN_UNKNOWN, 0, 0, 0},
        {"", APP_TOKEN_UNKNOWN, 0, 0, 0},
    };
    for (const auto &r : rows) {
        AppInputToken t;
        app_read_input_token(r.token, &t);
        EXPECT_EQ(t.kind, r.kind) << r.token;
        EXPECT_EQ(t.game_key, r.key) << r.token;
        EXPECT_EQ(t.held, r.held) << r.token;
        // The menu code is compared for input tokens only; the 0 in the other rows is a filler and
        // no expectation.
        if (r.kind == APP_TOKEN_INPUT) {
            EXPECT_EQ(t.menu_input, r.code) << r.token;
        }
    }
}

/* "mouse:" tokens: malformed fractions, and pixels that are not finite or
 * do not fit an int, do nothing. */
TEST(AppAutomation, PointerTokensNeedFiniteFractionsThatFit)
{
    // Each fraction is multiplied by the window size and cut toward zero: 0.9999 x 1280 = 1279.87
    // gives 1279, and -0.0005 x 1280 = -0.64 gives 0. Pixels outside the window are allowed, as
    // -640 shows. 1677721.6 x 1280 is 2147483648, one more than an int32_t holds.
    const struct {
        const char *token;
        int ok;          /* a pixel comes out */
        int32_t x, y;    /* in a 1280 x 960 window */
    } rows[] = {
        {"mouse:0.5:0.5", 1, 640, 480},
        {"mouse:0.25:1", 1, 320, 960},
        {"mouse:0.9999:0.0001", 1, 1279, 0},
        {"mouse:-0.0005:0.5", 1, 0, 480},   /* truncated toward zero */
        {"mouse:-0.5:0.5", 1, -640, 480},
        {"mouse:0.5:0.5xyz", 1, 640, 480}, /* read as "%f:%f" reads it */
        {"mouse:", 0, 0, 0},
        {"mouse:0.5", 0, 0, 0},
        {"mouse:0.5:", 0, 0, 0},
        {"mouse::0.5", 0, 0, 0},
        {"mouse:x:y", 0, 0, 0},
        {"mouse:nan:0.5", 0, 0, 0},
        {"mouse:0.5:nan", 0, 0, 0},
        {"mouse:inf:0.5", 0, 0, 0},
        {"mouse:1e30:0.5", 0, 0, 0},
        {"mouse:0.5:-1e30", 0, 0, 0},
        {"mouse:1e300:1e300", 0, 0, 0},
        {"mouse:1677721.6:0", 0, 0, 0},    /* 2^31 pixels */
    };
    for (const auto &r : rows) {
        AppInputToken t;
        app_read_input_token(r.token, &t);
        // A malformed token keeps the mouse kind; `mouse_ok` is what tells it from a readable one.
        ASSERT_EQ(t.kind, APP_TOKEN_MOUSE) << r.token;
        int32_t x = 0, y = 0;
        // The fractions are used only when the token was read, so `mouse_ok` has to be tested
        // first.
        int ok = t.mouse_ok && app_pointer_pixel(t.x, t.y, 1280, 960, &x, &y);
        EXPECT_EQ(ok, r.ok) << r.token;
        if (r.ok) {
            EXPECT_EQ(x, r.x) << r.token;
            EXPECT_EQ(y, r.y) << r.token;
        }
    }
}

TEST(AppAutomation, ListTokensAreCutAtTheirLength)
{
    // An empty token between commas counts, but a comma at the very end starts no further one:
    // "down,,accept," gives three tokens and "," a single empty one.
    const struct {
        const char *list;
        // Counted without the terminating zero, so 15 fills a 16-byte buffer.
        size_t max;
        std::vector<std::string> tokens;
    } rows[] = {
        {"down,accept", 15, {"down", "accept"}},
        {"down,,accept,", 15, {"down", "", "accept"}},
        {"", 15, {}},
        {",", 15, {""}},
        {"abcdefghijklmnopqrstu,up", 15, {"abcdefghijklmno", "up"}},
        {"downdowndowndown", 15, {"downdowndowndow"}},
        {"OptionsButton,BACK", 63, {"OptionsButton", "BACK"}},
    };
    for (const auto &r : rows) {
        std::vector<std::string> got;
        // The reader moves this along the list, so each list needs its own start at 0.
        size_t at = 0;
        char token[64];
        while (app_next_list_token(r.list, &at, token, sizeof token, r.max))
            got.push_back(token);
        EXPECT_EQ(got, r.tokens) << r.list;
    }
    size_t at = 0;
    char token[16];
    EXPECT_FALSE(app_next_list_token(nullptr, &at, token, sizeof token, 15));
    // What is cut from a token is skipped up to its comma: the 100000 letters give one token of
    // 15, not thousands, and "up" follows.
    std::string long_list(100000, 'x');
    long_list += ",up";
    std::vector<std::string> got;
    while (app_next_list_token(long_list.c_str(), &at, token, sizeof token, 15))
        got.push_back(token);
    EXPECT_EQ(got, (std::vector<std::string>{"xxxxxxxxxxxxxxx", "up"}));
}

TEST(AppAutomation, SwitchValuesThatDoNotFitAreIgnored)
{
    double seconds = -1;
    EXPECT_TRUE(app_env_seconds("2.5", &seconds));
    EXPECT_EQ(seconds, 2.5);
    EXPECT_TRUE(app_env_seconds("0", &seconds));
    EXPECT_EQ(seconds, 0.0);
    // The cast gives the list one element type, and the null stands for a variable that is not
    // set. The whole text must be a number, so " 2" and "2s" fail; 86401 is one second more than a
    // day.
    for (const char *bad : {(const char *)nullptr, "", "abc", "-1", "1e30", "nan", "inf", " 2", "2s", "86401"})
        EXPECT_FALSE(app_env_seconds(bad, &seconds)) << (bad ? bad : "(unset)");
    int32_t money = -1;
    EXPECT_TRUE(app_env_money("250000", &money));
    EXPECT_EQ(money, 250000);
    EXPECT_TRUE(app_env_money("2147483647", &money));
    EXPECT_EQ(money, 2147483647);
    // 2147483648 is one above the largest int32_t, and the twenty nines do not fit 64 bits either,
    // so a reader that wraps around would be noticed.
    for (const char *bad : {(const char *)nullptr, "", "2147483648", "99999999999999999999", "-5", "1.5", "1e6", "x"})
        EXPECT_FALSE(app_env_money(bad, &money)) << (bad ? bad : "(unset)");
}

/* p10 at (n x 10 - 10) / 100, p90 at (n x 90 - 90) / 100, the median the
 * mean of the two middle values for an even count; the spread is noted
 * above 5 % only. */
TEST(AppAutomation, BenchStatisticsOverSortedFrameTimes)
{
    struct Row {
        std::vector<double> ms;
        double p10, median, p90, min, max;
        int spread;
    };
    // Both lists run from high to low, so the right figures come out only if the function sorts
    // them.
    std::vector<double> sixty, reversed;
    for (int i = 60; i >= 1; i--)
        sixty.push_back(i);
    for (int i = 1; i <= 7; i++)
        reversed.push_back(8 - i);
    // For 60 frames p10 is at index 590 / 100 = 5, which holds 6, p90 at 5310 / 100 = 53, which
    // holds 54, and the median is the mean of 30 and 31. For 7 frames the indexes are 0 and 5.
    const Row rows[] = {
        {sixty, 6, 30.5, 54, 1, 60, 1},
        {reversed, 1, 4, 6, 1, 7, 1},
        {{4.0}, 4, 4, 4, 4, 4, 0},
        {{5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, 5, 5, 5, 5, 5, 0},
        {{100, 100, 100, 100, 100, 100, 100, 100, 100, 95}, 95, 100, 100, 95, 100, 0},   /* exactly 5 % */
        {{100, 100, 100, 100, 100, 100, 100, 100, 100, 94.9}, 94.9, 100, 100, 94.9, 100, 1},
        {{0, 0, 0, 0}, 0, 0, 0, 0, 0, 0},                                               /* no median */
    };
    for (const Row &r : rows) {
        // The function sorts the array it is given, so it gets a copy of the constant row.
        std::vector<double> ms = r.ms;
        AppBenchStats s;
        ASSERT_TRUE(app_bench_stats(ms.data(), (int32_t)ms.size(), &s));
        EXPECT_TRUE(std::is_sorted(ms.begin(), ms.end()));
        EXPECT_DOUBLE_EQ(s.p10, r.p10);
        EXPECT_DOUBLE_EQ(s.median, r.median);
        EXPECT_DOUBLE_EQ(s.p90, r.p90);
        EXPECT_DOUBLE_EQ(s.min, r.min);
        EXPECT_DOUBLE_EQ(s.max, r.max);
        EXPECT_EQ(s.spread_noted, r.spread) << r.ms.size() << " frames, median " << r.median;
        EXPECT_LE(s.p10, s.median);
        EXPECT_LE(s.median, s.p90);
    }
    std::vector<double> sorted = sixty;
    AppBenchStats s;
    app_bench_stats(sorted.data(), 60, &s);
    // The spread is p90 less p10 over the median: 54 - 6 = 48 against 30.5, about 157 %.
    EXPECT_NEAR(s.spread_percent, 48.0 * 100.0 / 30.5, 1e-9);
    // No frames means no statistics, so a caller has to look at the result before the figures.
    EXPECT_FALSE(app_bench_stats(sorted.data(), 0, &s));
}

TEST(AppAutomation, PhotoAimLooksAtAPointAboveTheCar)
{
    // Heading 0 looks along -z and grows toward +x, and a positive pitch looks down. In the last
    // row the heading is atan(3 / 4) = 36.87 degrees, the distance on the ground 5, the drop 10 -
    // 0.65 = 9.35, and the pitch atan(9.35 / 5) = 61.86.
    const struct {
        float camera[3], car[3];
        float heading, pitch;
    } rows[] = {
        {{0, 0, 0}, {0, -0.65f, -10}, 0.0f, 0.0f},           /* straight ahead along -z, level */
        {{0, 0, 0}, {10, -0.65f, 0}, 90.0f, 0.0f},
        {{0, 0, 0}, {0, -0.65f, 10}, 180.0f, 0.0f},
        {{5, 2, 5}, {5, 2.35f, -5}, 0.0f, -5.7105932f},       /* dy + 0.65 = 1 over 10: up */
        {{0, 10, 0}, {3, 0, -4}, 36.869898f, 61.863942f},     /* 9.35 below over 5: down */
    };
    for (const auto &r : rows) {
        float heading, pitch;
        app_photo_aim_at_car(r.camera, r.car, &heading, &pitch);
        EXPECT_NEAR(heading, r.heading, 1e-3);
        EXPECT_NEAR(pitch, r.pitch, 1e-3);
    }
}
