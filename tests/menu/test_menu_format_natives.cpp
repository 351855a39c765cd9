/* The shared formatting natives (lap times, fixed-point numbers, money),
 * random numbers between two bounds, the calendar's race key and the
 * system's language, as the page scripts call them. */
#include "menu_cars_support.h"

#include <climits>
#include <cmath>

namespace {

// The natives are called by name on the script objects that hold them, as a page script would do,
// and most results are compared as text. The objects are looked up by path, so a career project
// must be open first.
class MenuFormatNativesTest : public MenuCarsTest {
  protected:
    AdhocObject *utility() { return path({"main", "menu", "MUtility"}); }
    AdhocObject *menu_module() { return path({"main", "menu"}); }
};

// The layout of a time under one hour, with the byte 0x7F in place of each digit. It is the answer
// when there is no time to show.
const char kNoTime[] = "\x7F\x7F'\x7F\x7F.\x7F\x7F\x7F";

// Script errors arrive with other text before the message, so only the tail is compared. The size
// check comes first because the subtraction would wrap for a shorter string.
bool ends_with(const std::string &s, const std::string &tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// 3723456 ms is one hour (3600000), two minutes (120000) and 3.456 s, hence 1:02'03.456. Fractions
// of a millisecond are dropped, and minutes are padded only after an hour. 359999999, which would
// be 99:59'59.999, gives the blank time, as does a call without arguments. -1 is read as unsigned
// 32-bit, 4294967295 ms, hence 1193 hours.
TEST_F(MenuFormatNativesTest, LapTimesAsText)
{
    ASSERT_NE(open_career(), nullptr);
    const struct {
        double ms;
        const char *text;
    } cases[] = {
        {0, "0'00.000"},        {59999, "0'59.999"},          {60000, "1'00.000"},
        {3723456, "1:02'03.456"}, {3723456.9, "1:02'03.456"}, {3599999, "59'59.999"},
        {359999999, kNoTime},   {-1, "1193:02'47.295"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(answer_of(utility(), "GetTimeString", {num(c.ms)}), c.text) << c.ms;
    EXPECT_EQ(answer_of(utility(), "GetTimeString", {}), kNoTime);
}

TEST_F(MenuFormatNativesTest, FixedPointAndIntegerFormats)
{
    ASSERT_NE(open_career(), nullptr);
    const struct {
        const char *format;
        AdhocValue value;
        const char *text; /* null: "unsupported menu format" */
    } cases[] = {
        {"%.2t", integer(1234), "12.34"},
        {"%.1t", integer(-5), "-0.5"},
        {"%.3t", integer(7), "0.007"},
        {"%.2t", num(1234.9), "12.34"},
        {"%.1t", num(4611686018427387904.0), "461168601842738790.4"},
        {"%d", num(12.9), "12"},
        {"%d", num(-12.9), "-12"},
        {"%d", num(1e300), "2147483647"},
        {"%d", num(std::nan("")), "0"},
        {"%.2t", num(9223372036854775808.0), nullptr},
        {"%.2t", num(-9223372036854775808.0), nullptr},
        {"%.2t", num(std::nan("")), nullptr},
        {"%.2t", num(INFINITY), nullptr},
        {"%x", integer(1), nullptr},
        {"%.4t", integer(1), nullptr},
        {"%d", text("12"), nullptr},
    };
    // The two formats treat extreme floats differently. "%d" clamps to 32 bits, so 1e300 becomes
    // 2147483647, and NaN becomes 0. "%.Nt" works in 64 bits: 2^62 still prints, while 2^63,
    // -2^63, NaN and infinity are refused.
    for (const auto &c : cases) {
        std::string answer = answer_of(utility(), "GetFormatString", {text(c.format), c.value});
        if (c.text) {
            EXPECT_EQ(answer, c.text) << c.format;
        } else {
            EXPECT_TRUE(ends_with(answer, "unsupported menu format")) << c.format << " " << answer;
        }
    }
    // Exactly two arguments are needed and the first must be a string, so none, one, three, or two
    // integers all end in the same error.
    for (const std::vector<AdhocValue> &args :
         {std::vector<AdhocValue>{}, {text("%d")}, {integer(1), integer(2)}, {text("%d"), integer(1), integer(2)}})
        EXPECT_TRUE(ends_with(answer_of(utility(), "GetFormatString", args), "unsupported menu format"));
}

// The fraction is dropped and groups of three digits are split by commas; zero and negative
// amounts show "--". 1e19 is above the largest signed 64-bit value, about 9.22e18, and is reported
// as an overflow, while NaN and strings do not count as amounts at all.
TEST_F(MenuFormatNativesTest, MoneyWithThousandsSeparators)
{
    ASSERT_NE(open_career(), nullptr);
    const struct {
        AdhocValue amount;
        const char *text;
    } cases[] = {
        {integer(1234567), "1,234,567"}, {integer(0), "--"}, {num(-5), "--"}, {num(999.9), "999"},
        {num(1e19), "error: money display overflow"},
        {num(std::nan("")), "error: GetMoneyString requires one amount"},
        {text("12"), "error: GetMoneyString requires one amount"},
    };
    for (const auto &c : cases) {
        std::string answer = answer_of(utility(), "GetMoneyString", {c.amount});
        // The "error: " prefix only marks a row of the table as a failure. Its seven characters
        // are skipped to leave the message itself.
        if (strncmp(c.text, "error: ", 7) == 0) {
            EXPECT_TRUE(ends_with(answer, c.text + 7)) << answer;
        } else {
            EXPECT_EQ(answer, c.text);
        }
    }
    EXPECT_TRUE(ends_with(answer_of(utility(), "GetMoneyString", {}), "GetMoneyString requires one amount"));
}

TEST_F(MenuFormatNativesTest, RandomValuesBetweenTheBounds)
{
    ASSERT_NE(open_career(), nullptr);
    AdhocObject *random = path({"main", "menu", "MRandom"});
    ASSERT_NE(random, nullptr);
    AdhocValue instance;
    ASSERT_EQ(call(menu_module(), "MRandom", {}, &instance), 0);
    AdhocObject *object = adhoc_as_object(&instance, ADHOC_KIND_OBJECT);
    ASSERT_NE(object, nullptr);
    for (int i = 0; i < 50; i++) {
        // The same draw is offered on the module as `GetValue` and on an instance as `getValue`,
        // and both must keep to the same bounds.
        for (AdhocObject *holder : {random, object}) {
            const char *native = holder == random ? "GetValue" : "getValue";
            AdhocValue out;
            // Bounds may be numbers in text form. The upper one is excluded, so 3 and 7 give 3 to
            // 6.
            ASSERT_EQ(call(holder, native, {text("3"), text("7")}, &out), 0);
            ASSERT_TRUE(out.tag == ADHOC_INT);
            EXPECT_GE(out.payload.i, 3);
            EXPECT_LE(out.payload.i, 6);
            // Here the larger bound comes first and has a fraction. The draw must still fall
            // within 3 to 7, a looser check than the one above.
            ASSERT_EQ(call(holder, native, {num(7.9), integer(3)}, &out), 0);
            EXPECT_GE(out.payload.i, 3);
            EXPECT_LE(out.payload.i, 7);
        }
    }
    // With fewer than two bounds the answer is nil and no script error is raised.
    EXPECT_EQ(answer_of(random, "GetValue", {integer(3)}), "nil");
    EXPECT_EQ(answer_of(object, "getValue", {}), "nil");

    /* the far bounds span more than 32 bits: the draws spread over the
     * whole range instead of staying at the low bound */
    int above_zero = 0;
    for (int i = 0; i < 50; i++) {
        AdhocValue out;
        ASSERT_EQ(call(random, "GetValue", {integer(INT32_MIN), integer(INT32_MAX)}, &out), 0);
        ASSERT_TRUE(out.tag == ADHOC_INT);
        EXPECT_GE(out.payload.i, INT32_MIN);
        EXPECT_LE(out.payload.i, INT32_MAX);
        above_zero += out.payload.i > 0;
    }
    // With an even spread about half of the draws are positive, so fifty without one would have a
    // chance of roughly 1 in 2^50.
    EXPECT_GT(above_zero, 0);
}

// The race tables are put on the volume before the career project is opened, so that the calendar
// can find them.
TEST_F(MenuFormatNativesTest, RaceKeysAndTheLanguage)
{
    const std::string root = "/specdb/VX8_US2560/";
    volume.add_path(root + "RACE.idi", fixture_vxid({{"race_x", 1}, {"l0brace_y", 9}}), false);
    volume.add_path(root + "RACE.dbt", fixture_vxdb(DB_RACE_ROW_SIZE, {{1, RowBytes(DB_RACE_ROW_SIZE).b}}), false);
    ASSERT_NE(open_career(), nullptr);
    AdhocObject *calendar = path({"main", "game", "calendar"});
    // The key holds 35 in its upper 32 bits and the id of the label in the lower ones. "race_x"
    // has id 1, so the text is 35 * 4294967296 + 1 = 150323855361.
    EXPECT_EQ(answer_of(calendar, "_getRaceKey", {text("race_x")}), std::to_string((35LL << 32) | 1));
    /* as given: no prefixes are tried */
    EXPECT_EQ(answer_of(calendar, "_getRaceKey", {text("race_y")}), "-1");
    EXPECT_EQ(answer_of(calendar, "_getRaceKey", {text("no_such_race")}), "-1");
    // An unknown label is an ordinary answer of -1, but anything other than one string argument is
    // a script error.
    for (const std::vector<AdhocValue> &args : {std::vector<AdhocValue>{}, {integer(1)}, {text("a"), text("b")}})
        EXPECT_TRUE(ends_with(answer_of(calendar, "_getRaceKey", args), "race calendar requires a label"));

    AdhocObject *system = path({"main", "menu", "MSystem"});
    EXPECT_EQ(answer_of(system, "GetLanguage", {}), "US");
    // The setter accepts a language and answers nil, yet the language read afterwards is still
    // "US".
    EXPECT_EQ(answer_of(system, "SetLanguage", {text("FR")}), "nil");
    EXPECT_EQ(answer_of(system, "GetLanguage", {}), "US");
}

} // namespace

namespace {

// Licence n is allowed when bit n - 1 of the mask is set: 3 needs the value 4, so mask 4 passes
// and mask 3 does not. Licence 0 needs nothing, and those above 5 are refused even with every bit
// set. Only the low byte counts, so 256 is treated as 0.
TEST(MenuRaceRequirements, LicencesAgainstThePassedMask)
{
    const struct {
        uint32_t licence, mask;
        int allowed;
    } cases[] = {
        {0, 0, 1}, {3, 4, 1}, {3, 3, 0}, {1, 1, 1}, {5, 16, 1}, {5, 15, 0},
        {6, 0xFFFFFFFF, 0}, {255, 0xFFFFFFFF, 0}, {256, 0, 1}, /* read as a byte */
    };
    for (const auto &c : cases)
        EXPECT_EQ(menu_licence_allows(c.licence, c.mask), c.allowed) << c.licence << " " << c.mask;
}

// Regions 1 to 6 stand for one country each and 7 for a list of eight; the others tried give none.
// The region is cut to its low byte too, so 257 answers like 1.
TEST(MenuRaceRequirements, CountriesOfARegion)
{
    const struct {
        uint32_t region;
        const char *codes;
    } cases[] = {
        {1, "JP"}, {2, "US"}, {3, "GB"}, {4, "IT"}, {5, "FR"}, {6, "DE"},
        {7, "DE,BE,SE,FR,IT,GB,NL,ES"}, {0, ""}, {8, ""}, {9, ""}, {255, ""}, {257, "JP"},
    };
    for (const auto &c : cases) {
        // Eight slots are enough for the longest list, that of region 7. The return value says how
        // many were filled, and joining them in order makes the check cover their sequence as
        // well.
        const char *out[8] = {};
        int32_t n = menu_region_countries(c.region, out);
        std::string codes;
        for (int32_t i = 0; i < n; i++)
            codes += (i ? "," : "") + std::string(out[i]);
        EXPECT_EQ(codes, c.codes) << c.region;
    }
}

} // namespace

namespace {

// `answer` folds the outcome of a native into one string, so that booleans, nil, text and script
// errors can be compared in the same way.
class MenuImagePackageTest : public MenuTest {
  protected:
    std::string answer(const char *name, const std::vector<AdhocValue> &args)
    {
        // The lines are cleared before each call so that an error message found afterwards belongs
        // to this call and not to an earlier one.
        script_lines.clear();
        AdhocValue out;
        // A negative result is a script error, and its message is the last line the script
        // printed.
        if (context_call(name, args, &out) < 0)
            return "error: " + (script_lines.empty() ? std::string("?") : script_lines.back());
        if (out.tag == ADHOC_BOOL)
            return out.payload.i ? "true" : "false";
        return out.tag == ADHOC_NIL ? "nil" : as_text(out);
    }
};

// An image is found if any page package of the open project has it: "b.png" belongs to the second
// page and is there right after opening. Packages added by `loadGpb` widen that set.
TEST_F(MenuImagePackageTest, ImagesOfPagePackagesAndAddedPackages)
{
    FixtureMenuProject p;
    p.name = "pk";
    p.layout_name = "PkProject";
    p.pages = {{"First", "", {{"a.png", {1, 2, 3}}}}, {"Second", "", {{"b.png", {4}}}}};
    p.script = "unit main [] { NOP }";
    add(p);
    // `loadGpb` is later given "/extra" and "more". The language folder "US" and the ending ".gpb"
    // are added to these, which leads to this path.
    volume.add_path("/extra/US/more.gpb", fixture_gpb2_write({{"c.png", {5, 6}}}), false);
    ASSERT_NE(open("pk"), nullptr);
    const struct {
        const char *path, *before, *after;
    } images[] = {
        {"a.png", "true", "true"}, {"b.png", "true", "true"}, {"c.png", "false", "true"}, {"d.png", "false", "false"},
    };
    // "c.png" is the row that changes, from false to true once the package is loaded. "d.png" is
    // in no package and guards against an answer that is simply always true.
    for (const auto &i : images)
        EXPECT_EQ(answer("existGpbBinary", {text(i.path)}), i.before) << i.path;
    EXPECT_EQ(answer("loadGpb", {text("/extra"), text("more")}), "nil");
    /* loaded once: a second call is no error */
    EXPECT_EQ(answer("loadGpb", {text("/extra"), text("more")}), "nil");
    for (const auto &i : images)
        EXPECT_EQ(answer("existGpbBinary", {text(i.path)}), i.after) << i.path;

    // An absent package, names with a slash in them, a wrong number of arguments and a folder that
    // is not a string all give the same message, so a script cannot tell them apart.
    for (const std::vector<AdhocValue> &args :
         {std::vector<AdhocValue>{text("/extra"), text("missing")}, {text("/extra"), text("../more")},
          {text("/extra"), text("a/more")}, {text("/extra")}, {integer(1), text("more")},
          {text("/extra"), text("more"), text("x")}}) {
        std::string got = answer("loadGpb", args);
        EXPECT_NE(got.find("missing menu image package"), std::string::npos) << got;
    }
    // One string is required; no argument, two paths or an integer raise an error instead of
    // answering false.
    for (const std::vector<AdhocValue> &args :
         {std::vector<AdhocValue>{}, {text("a.png"), text("b.png")}, {integer(3)}})
        EXPECT_NE(answer("existGpbBinary", args).find("existGpbBinary requires one path"), std::string::npos);
}

} // namespace
