/* MRaceData: what a race asks of the car and what it pays, from the
 * race's RACE row, as the event pages read it. */
#include "menu_cars_support.h"

#include <cmath>

namespace {

// Small RACE, ALLOW_ENTRY and ENEMY_CARS tables are built in the test volume, and MRaceData
// objects made from them are asked through the script host as a page would ask. The fixture adds
// its tables after the base set-up and before a test opens the career. Label prefixes and driver
// points come from a separate core table that is registered by address and has to be unregistered
// at the end.
class MenuRaceDataTest : public MenuCarsTest {
  protected:
    // core_set_race_tables receives the address of this member, so it has to live as long as the
    // test and stay registered no longer than that.
    CoreRaceTables race_tables = {};

    void SetUp() override
    {
        MenuCarsTest::SetUp();
        const std::string root = "/specdb/VX8_US2560/";
        // The second race is stored under its prefixed label alone, so asking for "race_y"
        // succeeds only if a prefix is tried.
        volume.add_path(root + "RACE.idi", fixture_vxid({{"race_x", 1}, {"r_race_y", 2}}), false);
        RowBytes x(DB_RACE_ROW_SIZE), y(DB_RACE_ROW_SIZE);
        // All ones at offset 8 means there is no allowed-car row, hence the nil list. The -3 at
        // offset 44 is signed and scaled by 100, so getPrizeGC answers -300.
        x.u16(0, 10).u64(8, UINT64_MAX).u16(24, 9000).u16(44, uint16_t(-3)).u16(56, 1990).u16(58, 2005);
        const uint16_t prizes[6] = {500, 300, 200, 100, 50, 25};
        // Prizes are stored in hundreds: 500 is paid as 50000 and the last 25 as 2500.
        for (int i = 0; i < 6; i++)
            x.u16(32 + 2 * i, prizes[i]);
        x.u8(62, 6).u8(67, 3).u8(69, 2).u8(70, 1).u8(72, 2).u8(73, 3).u8(74, 4);
        // These bytes are scaled when read: 25 becomes 250 for getNeedPs, 3 becomes 30000 for the
        // price, 120 a weight of 1200 and 45 a length of 4500. The 7 is answered as it is.
        x.u8(146, 25).u8(147, 3).u8(148, 120).u8(149, 45).u8(150, 7);
        // Course 999 matches no course, which leaves course_code nil; 77 names the ALLOW_ENTRY row
        // below.
        y.u16(0, 999).u64(8, 77).u8(62, 4);
        volume.add_path(root + "RACE.dbt", fixture_vxdb(DB_RACE_ROW_SIZE, {{1, x.b}, {2, y.b}}), false);
        RowBytes allowed(480);
        // The row holds 480 / 8 = 60 keys, and all ones marks an empty place.
        for (int i = 0; i < 60; i++)
            allowed.u64(8 * i, UINT64_MAX);
        // Place 1 is left empty between filled ones, so the list must carry on past a gap and not
        // stop there. The key of kind 5 is one the list has to skip.
        allowed.u64(0, spec_key(0, 100)).u64(16, spec_key(38, 9)).u64(24, spec_key(5, 1)).u64(32, spec_key(0, 101));
        volume.add_path(root + "ALLOW_ENTRY.dbt", fixture_vxdb(480, {{77, allowed.b}}), false);
        volume.add_path(root + "ENEMY_CARS.idi", fixture_vxid({{"pace_car", 9}}), false);
        strcpy(reinterpret_cast<char *>(race_tables.bytes) + CORE_RACE_PREFIX_1, "r_");
        strcpy(reinterpret_cast<char *>(race_tables.bytes) + CORE_RACE_PREFIX_2, "x_");
        const int8_t points[6] = {10, 6, 3, 0, -2, -5};
        // The points are signed but kept in unsigned bytes: -5 is stored as 251 and must come back
        // as -5.
        for (int i = 0; i < 6; i++)
            race_tables.bytes[CORE_RACE_DRIVER_POINTS + i] = uint8_t(points[i]);
        core_set_race_tables(&race_tables);
    }

    void TearDown() override
    {
        MenuCarsTest::TearDown();
        // Unregistered once the host is down, before race_tables goes away with the fixture.
        core_set_race_tables(nullptr);
    }

    // Builds the object through the script class and pins it, because the test then holds it by a
    // bare pointer that the script host does not know about.
    AdhocObject *race_data(const char *label)
    {
        AdhocValue out;
        EXPECT_EQ(call(path({"main", "menu"}), "MRaceData", {text(label)}, &out), 0) << all_script_lines();
        AdhocObject *object = adhoc_as_object(&out, ADHOC_KIND_OBJECT);
        if (object)
            adhoc_pin(host->vm, &out);
        return object;
    }

    // Turns an array answer into "[a,b]" and leaves other answers to answer_of. That path calls
    // the native a second time, which is fine for methods that merely read.
    std::string list_text(AdhocObject *object, const char *name)
    {
        AdhocValue out;
        if (call(object, name, {}, &out) < 0)
            return "error";
        AdhocObject *array = adhoc_as_object(&out, ADHOC_KIND_ARRAY);
        if (!array)
            return answer_of(object, name, {});
        std::string s = "[";
        for (int32_t i = 0; i < adhoc_array_length(array); i++) {
            AdhocValue item;
            adhoc_array_get(&item, array, i);
            s += (i ? "," : "") + as_text(item);
        }
        return s + "]";
    }
};

// The size test comes first: with a tail longer than the string, the unsigned subtraction would
// wrap round.
bool ends_with(const std::string &s, const std::string &tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_F(MenuRaceDataTest, TheRaceRowAnswersEveryMethod)
{
    ASSERT_NE(open_career(), nullptr);
    AdhocObject *race = race_data("race_x");
    ASSERT_NE(race, nullptr);
    EXPECT_EQ(as_text(member(race, "course_code")), "course_a");
    EXPECT_EQ(as_text(member(race, "entry_num")), "6");
    const struct {
        const char *method;
        const char *answer;
    } cases[] = {
        {"getPrizeGC", "-300"},       {"getNeedLicense", "2"},      {"getNeedDrivetrain", "1"},
        {"getNeedAspiration", "2"},   {"getNeedCarType", "3"},      {"getNeedTire", "4"},
        {"getNeedPs", "250"},         {"getNeedPrice", "30000"},    {"getLimitedWeight", "1200"},
        {"getLimitedLength", "4500"}, {"getNeedCountryID", "7"},    {"getNumberOfLaps", "3"},
        {"getLimitTime", "9000"},     {"getNeedYearRange", "[1990,2005]"},
        {"getNeedCountry", "[DE,BE,SE,FR,IT,GB,NL,ES]"},
        {"getAllowedCarList", "nil"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(list_text(race, c.method), c.answer) << c.method;

    // A position is cut to an integer, so 1.9 pays the prize of place 1, and a place outside 0..5
    // pays 0. A null points entry skips getAdditionalDriverPoints, which raises an error there
    // instead.
    const struct {
        AdhocValue place;
        const char *prize, *points;
    } places[] = {
        {integer(0), "50000", "10"}, {integer(1), "30000", "6"}, {integer(5), "2500", "-5"},
        {integer(6), "0", nullptr},  {integer(-1), "0", nullptr}, {num(1.9), "30000", nullptr},
    };
    for (const auto &p : places) {
        EXPECT_EQ(answer_of(race, "getPrize", {p.place}), p.prize) << as_text(p.place);
        if (p.points) {
            EXPECT_EQ(answer_of(race, "getAdditionalDriverPoints", {p.place}), p.points);
        }
    }
    // getAdditionalDriverPoints is stricter than getPrize: even 1.0 is refused for not being an
    // integer value. The methods without parameters reject surplus arguments instead of ignoring
    // them.
    const struct {
        const char *method;
        std::vector<AdhocValue> args;
        const char *error;
    } bad[] = {
        {"getPrize", {}, "getPrize requires a position"},
        {"getAdditionalDriverPoints", {num(1.0)}, "getAdditionalDriverPoints requires original data and position 0..5"},
        {"getAdditionalDriverPoints", {integer(6)}, "getAdditionalDriverPoints requires original data and position 0..5"},
        {"getAdditionalDriverPoints", {}, "getAdditionalDriverPoints requires original data and position 0..5"},
        {"getNeedYearRange", {integer(1)}, "getNeedYearRange takes no arguments"},
        {"getNeedPs", {text("x")}, "getNeedPs takes no arguments"},
    };
    // Compares the end of the text alone, since the error may arrive with something in front of
    // it.
    for (const auto &b : bad)
        EXPECT_TRUE(ends_with(answer_of(race, b.method, b.args), b.error)) << b.method;

    /* a script that replaces the row is refused */
    AdhocValue v;
    adhoc_make_object_value(&v, adhoc_new_array(host->vm));
    // The member is visible to scripts, so each method has to check it before decoding: an array
    // in its place must give an error, and so must a missing member below.
    adhoc_set_member(host->vm, race, "_raceRow", &v);
    EXPECT_TRUE(ends_with(answer_of(race, "getNeedPs", {}), "MRaceData has no decoded RACE row"));
    adhoc_remove_member(host->vm, race, "_raceRow");
    EXPECT_TRUE(ends_with(answer_of(race, "getPrize", {integer(0)}), "MRaceData has no decoded RACE row"));
}

TEST_F(MenuRaceDataTest, PrefixedRacesAllowedCarsAndMissingRows)
{
    ASSERT_NE(open_career(), nullptr);
    AdhocObject *race = race_data("race_y");
    ASSERT_NE(race, nullptr);
    AdhocValue course = member(race, "course_code");
    EXPECT_EQ(adhoc_value_type(&course), ADHOC_NIL);
    EXPECT_EQ(list_text(race, "getNeedCountry"), "[]");
    /* GENERIC_CAR and ENEMY_CARS ids in row order; other kinds skipped */
    EXPECT_EQ(list_text(race, "getAllowedCarList"), "[car_a,pace_car,car_b]");

    AdhocObject *cls = path({"main", "menu", "MRaceData"});
    EXPECT_EQ(answer_of(cls, "available", {text("race_x")}), "true");
    // False even though MRaceData("race_y") built an object above, so the two lookups must not be
    // taken as equivalent.
    EXPECT_EQ(answer_of(cls, "available", {text("race_y")}), "false");
    EXPECT_EQ(answer_of(cls, "available", {integer(1)}), "false");

    AdhocValue out;
    script_lines.clear();
    EXPECT_LT(call(path({"main", "menu"}), "MRaceData", {text("no_race")}, &out), 0);
    EXPECT_NE(all_script_lines().find("MRaceData: original RACE row unavailable for no_race"), std::string::npos);
    // Emptied so that the message found next belongs to the call without a label.
    script_lines.clear();
    EXPECT_LT(call(path({"main", "menu"}), "MRaceData", {}, &out), 0);
    EXPECT_NE(all_script_lines().find("MRaceData: original RACE row unavailable for <no label>"), std::string::npos);
}

} // namespace
