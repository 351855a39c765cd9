/* The race screens' shared rules: race time text, argument reading and
 * the three ways of matching command names. */
#include "present/screens/screens_testing.h"
#include "tests/present/screens/screens_support.h"

#include <math.h>

// Pins down the small helpers the race screens share, each through a table of inputs and expected
// answers. Times go from milliseconds to text, script arguments are read as text, double or 32-bit
// integer, and command names are compared under three rules. The edge rows matter most: the
// no-time value, non-finite numbers, short buffers, and indexes outside the argument table.
TEST(ScreensHost, RaceTimeText)
{
    const struct {
        uint32_t ms;
        const char *text;
    } cases[] = {
        {RACEUI_NO_TIME, "\x7f\x7f'\x7f\x7f.\x7f\x7f\x7f"},
        {3600000, "1:00'00.000"},
        {999, "0'00.999"},
        {0, "0'00.000"},
        {83456, "1'23.456"},
        {359999998, "99:59'59.998"},
        {4294967295u, "1193:02'47.295"},
    };
    for (const auto &c : cases) {
        char out[32];
        raceui_format_race_time(c.ms, out, sizeof(out));
        EXPECT_STREQ(out, c.text) << c.ms;
    }
    // Room for four characters and the terminator, so the text is cut at "1'23" and still ends
    // properly.
    char small[5];
    raceui_format_race_time(83456, small, sizeof(small));
    EXPECT_STREQ(small, "1'23");
}

TEST(ScreensHost, ArgumentsReadAsTextsAndNumbers)
{
    const struct {
        ScreenArg arg;
        const char *text;
        double number;
        int32_t integer;
    } cases[] = {
        {arg_text("7.9"), "7.9", 7.9, 7},
        {arg_text("-12abc"), "-12abc", -12.0, -12},
        {arg_text("abc"), "abc", 0.0, 0},
        {arg_text(""), "", 0.0, 0},
        {arg_text("2.5e2x"), "2.5e2x", 250.0, 250},
        {arg_text("1e999"), "1e999", INFINITY, INT32_MAX},
        {arg_number(-3.99), "", -3.99, -3},
        {arg_number(NAN), "", NAN, 0},
        {arg_number(1e300), "", 1e300, INT32_MAX},
        {arg_number(-1e300), "", -1e300, INT32_MIN},
        {arg_bool(1), "", 1.0, 1},
    };
    for (const auto &c : cases) {
        StrbValue v = screen_value(c.arg);
        EXPECT_STREQ(screens_arg_text(&v, 1, 0), c.text) << c.arg.text;
        double n = screens_arg_number(&v, 1, 0);
        // NaN never equals itself, so it needs its own check. As a number it stays NaN, while the
        // integer reading below makes it 0.
        if (isnan(c.number))
            EXPECT_TRUE(isnan(n));
        else
            EXPECT_EQ(n, c.number) << c.arg.text;
        // Integers cut towards zero, -3.99 giving -3, and stop at the 32-bit limits.
        EXPECT_EQ(screens_arg_int(&v, 1, 0), c.integer) << c.arg.text;
    }
    /* past the count and without a table: undefined */
    StrbValue v = screen_value(arg_text("5"));
    EXPECT_STREQ(screens_arg_text(&v, 1, 1), "");
    EXPECT_EQ(screens_arg_int(&v, 1, 1), 0);
    // A null table wins over a count that claims three arguments.
    EXPECT_EQ(screens_arg_int(nullptr, 3, 0), 0);
    EXPECT_EQ(screens_arg_is_string(&v, 1, -1), 0);
}

TEST(ScreensHost, NameRules)
{
    const struct {
        int rule;
        const char *name, *want;
        int match;
    } cases[] = {
        {SCREENS_NAMES_EXACT, "cb_gettime", "cb_gettime", 1},
        {SCREENS_NAMES_EXACT, "CB_GETTIME", "cb_gettime", 0},
        {SCREENS_NAMES_UPPER, "getTime", "GETTIME", 1},
        {SCREENS_NAMES_UPPER, "GETTIMEX", "GETTIME", 0},
        {SCREENS_NAMES_ANY_CASE, "setVal", "SETVAL", 1},
        {SCREENS_NAMES_ANY_CASE, "SETVA", "SETVAL", 0},
        {SCREENS_NAMES_ANY_CASE, "SETVALS", "SETVAL", 0},
        {SCREENS_NAMES_ANY_CASE, "s\xc3\xa9tval", "SETVAL", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(screens_name_is(c.rule, c.name, c.want), c.match) << c.name;
    /* the licence rule reads at most 63 characters of a name */
    std::string long_name(70, 'a');
    // Seventy letters are cut to 63 before the comparison, so they match a 63-letter name.
    EXPECT_EQ(screens_name_is(SCREENS_NAMES_UPPER, long_name.c_str(), std::string(63, 'A').c_str()), 1);
    // A null name matches nothing.
    EXPECT_EQ(screens_name_is(SCREENS_NAMES_ANY_CASE, nullptr, "X"), 0);
}
