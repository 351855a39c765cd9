/* Course availability, course and machine-test record units with their
 * script methods, the console records they are seeded from, and the
 * recorders the race session calls, with the game state's own table. */
#include "menu_cars_support.h"

#include <cmath>
#include <ctime>
#include <limits>

namespace {

// Checks the lengths first, because the unsigned subtraction would wrap if tail were longer than
// s. Script errors are compared through this, so whatever text precedes the message does not
// matter.
bool ends_with(const std::string &s, const std::string &tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The text for a slot without a time: DEL characters stand where the digits of m'ss.mmm would be.
const std::string kDashTime = "\x7F\x7F'\x7F\x7F.\x7F\x7F\x7F";

class MenuRecordsTest : public MenuCarsTest {
  protected:
    // Adds the race tables before a test body opens its career, so the host finds them on the
    // volume from the start.
    void SetUp() override
    {
        MenuCarsTest::SetUp();
        const std::string root = "/specdb/VX8_US2560/";
        // Maps the three race labels to row ids 40 to 42, the same ids under which the rows of
        // RACE.dbt are stored.
        volume.add_path(root + "RACE.idi", fixture_vxid({{"free_race", 40}, {"gold_race", 41}, {"odd_race", 42}}),
                        false);
        // The rows differ in byte 69 alone, the licence a race asks for: 0 for free_race, 1 for
        // gold_race and 6 for odd_race. The licence test below depends on these values.
        volume.add_path(root + "RACE.dbt",
                        fixture_vxdb(151, {{40, RowBytes(151).b},
                                           {41, RowBytes(151).u8(69, 1).b},
                                           {42, RowBytes(151).u8(69, 6).b}}),
                        false);
    }

    // Opens a career whose car list names four courses, then gives three of them project data.
    // course_c is left without any, so tests can tell a listed course from one the project also
    // describes. Returns null when the career does not open, so callers must assert on the result
    // before using host.
    MenuHost *open_records()
    {
        MenuHost *h = open_career(car_list({"car_a"}, {"course_a", "course_b", "course_x", "course_c"}));
        if (!h)
            return nullptr;
        /* the project's course data: course_a has a reverse layout */
        AdhocObject *data = menu_new_member_object(h->vm, h->project_module, "CourseData");
        AdhocValue yes, no;
        adhoc_make_bool(&yes, 1);
        adhoc_make_bool(&no, 0);
        // The has_reverse flag decides whether the label with the r_ prefix can be available: yes
        // for course_a, no for course_b.
        adhoc_set_member(h->vm, menu_new_member_object(h->vm, data, "course_a"), "has_reverse", &yes);
        adhoc_set_member(h->vm, menu_new_member_object(h->vm, data, "course_b"), "has_reverse", &no);
        adhoc_set_member(h->vm, menu_new_member_object(h->vm, data, "course_x"), "has_reverse", &yes);
        return h;
    }

    // Walks the path at each call instead of keeping a pointer, so a test gets the object that is
    // in place at that moment.
    AdhocObject *course_record() { return path({"main", "game", "course_record"}); }
    AdhocObject *machine_record() { return path({"main", "game", "machine_record"}); }

    // Calls a native that hands out a unit, such as getUnit or getMTUnit, and unwraps the object.
    // The call itself must succeed; a null result means the native answered with something other
    // than an object, which is how an unknown label or index shows up.
    AdhocObject *wrapper(const char *holder, const char *native, const AdhocValue &arg)
    {
        AdhocValue out;
        EXPECT_EQ(call(path({"main", "game", holder}), native, {arg}, &out), 0);
        return adhoc_as_object(&out, ADHOC_KIND_OBJECT);
    }

    // Returns the array behind a unit, whether the unit is a script wrapper or the stored one.
    // Tests compare these pointers to prove that storage is shared.
    AdhocObject *entries_of(AdhocObject *unit) { return menu_unit_entries(host->vm, unit); }

    // Replaces one slot with a new entry and does no sorting, so tests can build rankings that are
    // out of order. A negative speed, the default, leaves the speed member out.
    void set_entry(AdhocObject *entries, int32_t slot, int64_t time, const char *car = "car_a", double speed = -1,
                   int64_t date = 0, const char *passcode = "")
    {
        AdhocObject *e = menu_new_record_entry(host->vm, int32_t(time), int32_t(date), car, passcode);
        // Written as a negated comparison so that NaN passes: NaN < 0 is false, and the machine
        // test needs an entry holding a NaN speed.
        if (!(speed < 0)) {
            AdhocValue v;
            adhoc_make_float(&v, speed);
            adhoc_set_member(host->vm, e, "speed", &v);
        }
        AdhocValue v;
        adhoc_make_object_value(&v, e);
        // An assertion in a helper leaves the helper only; the calling test carries on with the
        // slot unchanged.
        ASSERT_TRUE(adhoc_array_set(entries, slot, &v));
    }

    // Reads a number from an entry, cutting any fraction. The answer -12345 marks a missing entry
    // or member, so a stored 0 can be told from an absent one.
    int64_t entry_int(AdhocObject *entries, int32_t slot, const char *name)
    {
        AdhocValue item, v;
        adhoc_array_get(&item, entries, slot);
        AdhocObject *e = adhoc_as_object(&item, ADHOC_KIND_OBJECT);
        return e && adhoc_get_own_member(host->vm, e, name, &v) ? int64_t(adhoc_to_double(&v)) : -12345;
    }

    // Answers "?" for a missing entry or member, which keeps it apart from text that is present
    // but empty.
    std::string entry_text(AdhocObject *entries, int32_t slot, const char *name)
    {
        AdhocValue item, v;
        adhoc_array_get(&item, entries, slot);
        AdhocObject *e = adhoc_as_object(&item, ADHOC_KIND_OBJECT);
        return e && adhoc_get_own_member(host->vm, e, name, &v) ? as_text(v) : "?";
    }

    // Builds the passcode that an insertion should have produced, from the same key and clock
    // value. Of the ten fields, the row and the time vary here; the rest are fixed and must match
    // what the menu fills in. The buffer holds 32 characters and a terminator.
    std::string expected_code(int64_t row, uint32_t time_ms, int64_t now)
    {
        const uint32_t fields[10] = {0, uint32_t(row), 1, 0, 1, 1, 1, time_ms, 1, 1};
        char out[33];
        core_make_record_code(fields, kRecordKey, now, out);
        return out;
    }
};

TEST_F(MenuRecordsTest, AvailabilityFromTheCarListAndCourseData)
{
    ASSERT_NE(open_records(), nullptr);
    AdhocObject *g = game();
    // course_a and course_b are listed and described, but r_course_b fails for want of a reverse
    // layout. course_c is listed without project data and fails. course_x fails although it has
    // both, so those two conditions alone do not make a course available.
    const struct {
        const char *label, *answer;
    } cases[] = {
        {"course_a", "true"},   {"r_course_a", "true"}, {"course_b", "true"},  {"r_course_b", "false"},
        {"course_c", "false"},  {"course_x", "false"},  {"lasvegas", "false"}, {"nowhere", "false"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(answer_of(g, "isCourseAvailable", {text(c.label)}), c.answer) << c.label;
    // A missing or non-text argument is answered with false and raises no script error. The number
    // 10 is the code stored in the first slot, so codes are not accepted in place of labels.
    EXPECT_EQ(answer_of(g, "isCourseAvailable", {}), "false");
    EXPECT_EQ(answer_of(g, "isCourseAvailable", {integer(10)}), "false");
    // The script's own need_save member and the host's copy must agree, or the career would be
    // marked for saving on one side only.
    EXPECT_EQ(member(g, "need_save").payload.i, 1);
    EXPECT_EQ(host->need_save, 1);

    AdhocObject *available = path({"main", "game", "available"});
    AdhocValue courses_value = member(available, "courses");
    AdhocObject *courses = adhoc_as_object(&courses_value, ADHOC_KIND_ARRAY);
    ASSERT_NE(courses, nullptr);
    // The list has a fixed length of 128. The first slot holds code 10 of table 34, and the last,
    // unused one holds code -1.
    ASSERT_EQ(adhoc_array_length(courses), 128);
    AdhocValue first, last;
    adhoc_array_get(&first, courses, 0);
    adhoc_array_get(&last, courses, 127);
    EXPECT_EQ(member(adhoc_as_object(&first, ADHOC_KIND_OBJECT), "code").payload.i, 10);
    EXPECT_EQ(member(adhoc_as_object(&first, ADHOC_KIND_OBJECT), "table").payload.i, 34);
    EXPECT_EQ(member(adhoc_as_object(&last, ADHOC_KIND_OBJECT), "code").payload.i, -1);

    AdhocValue out;
    // A successful set returns void. The tag is read directly because the text comparison further
    // down could not tell void from nil.
    ASSERT_EQ(call(g, "setCourseAvailable", {text("course_c")}, &out), 0);
    EXPECT_EQ(out.tag, ADHOC_VOID);
    EXPECT_EQ(answer_of(g, "isCourseAvailable", {text("course_c")}), "true");
    // Setting an unknown label does nothing and reports no error.
    EXPECT_EQ(answer_of(g, "setCourseAvailable", {text("nowhere")}), "nil");

    // The all flag overrides the per-course state, even for a reverse layout that course_b does
    // not have. A label that matches no course is still refused.
    AdhocValue yes;
    adhoc_make_bool(&yes, 1);
    adhoc_set_member(host->vm, available, "all", &yes);
    EXPECT_EQ(answer_of(g, "isCourseAvailable", {text("r_course_b")}), "true");
    EXPECT_EQ(answer_of(g, "isCourseAvailable", {text("nowhere")}), "false");

    /* a damaged list fails rather than being rebuilt */
    adhoc_set_member(host->vm, available, "courses", &yes);
    EXPECT_TRUE(ends_with(answer_of(g, "isCourseAvailable", {text("course_a")}),
                          "original course availability unavailable"));
    // This time the member is an array, but one with a single integer where 128 objects belong.
    // The setter has to reject it just as the getter rejects a value that is no array.
    AdhocObject *bad = adhoc_new_array(host->vm);
    AdhocValue bad_value, item;
    adhoc_make_object_value(&bad_value, bad);
    adhoc_make_int(&item, 3);
    adhoc_array_push(host->vm, bad, &item);
    adhoc_set_member(host->vm, available, "courses", &bad_value);
    EXPECT_TRUE(ends_with(answer_of(g, "setCourseAvailable", {text("course_a")}),
                          "original course availability unavailable"));
}

TEST_F(MenuRecordsTest, AvailabilityWithoutACarListFails)
{
    // Without a car list there is nothing to build availability from, so the question ends in a
    // script error; a plain false would look like a locked course.
    ASSERT_NE(open_career(), nullptr);
    EXPECT_TRUE(ends_with(answer_of(game(), "isCourseAvailable", {text("course_a")}),
                          "original course availability unavailable"));
}

TEST_F(MenuRecordsTest, CourseUnitsShareTheirEntries)
{
    ASSERT_NE(open_records(), nullptr);
    // Each getUnit call makes a new wrapper, yet both lead to the one entries array that
    // menu_course_unit returns. Copying the array into the wrapper would break edits made through
    // another wrapper.
    AdhocObject *one = wrapper("course_record", "getUnit", text("course_a"));
    AdhocObject *two = wrapper("course_record", "getUnit", text("course_a"));
    ASSERT_NE(one, nullptr);
    ASSERT_NE(one, two);
    AdhocObject *entries = entries_of(one);
    ASSERT_EQ(entries, entries_of(two));
    ASSERT_EQ(entries, entries_of(menu_course_unit(host, "course_a")));
    EXPECT_EQ(wrapper("course_record", "getUnit", text("nowhere")), nullptr);
    EXPECT_EQ(wrapper("course_record", "getUnit", integer(10)), nullptr);
    // A new unit has no ranked entries, because slots that hold the no-time value 359999999 are
    // not counted.
    EXPECT_EQ(answer_of(one, "getRankNum", {}), "0");

    // A date packs the year into the low 16 bits, the month into the next 8 and the day into the
    // top 8. This one must read back as 2026/12/28.
    int32_t date = 2026 | (12 << 16) | (28 << 24);
    // The first two times sit on either side of one hour, where the format gains its hour part.
    // The passcodes are 32 and 16 characters long, so some groups of eight exist for slot 0 but
    // not for slot 1.
    set_entry(entries, 0, 3599999, "car_a", -1, date, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
    set_entry(entries, 1, 3600000, "car_b", -1, 0, "ABCDEFGHIJKLMNOP");
    // 61005 ms is faster than the entries above it but stays in slot 2, since reading a unit does
    // not sort it. The car name belongs to no car.
    set_entry(entries, 2, 61005, "nobody");
    // Fractional slots are cut, so 2.9 reads slot 2. Empty and out-of-range slots give the dashed
    // text or an empty name. A passcode is read in groups of eight: group 3 of slot 0 covers
    // characters 24 to 31, "YZ012345", while group 2 of slot 1 starts where its 16 characters end
    // and is empty. Leaving out the group means group 0.
    const struct {
        const char *method;
        std::vector<AdhocValue> args;
        std::string answer;
    } cases[] = {
        {"getRankNum", {}, "3"},
        {"getBestTime", {integer(0)}, "59'59.999"},
        {"getBestTime", {integer(1)}, "1:00'00.000"},
        {"getBestTime", {number(2.9)}, "1'01.005"},
        {"getBestTime", {integer(3)}, kDashTime},
        {"getBestTime", {integer(10)}, kDashTime},
        {"getBestTime", {integer(-1)}, kDashTime},
        {"getDate", {integer(0)}, "2026/12/28"},
        {"getDate", {integer(10)}, "\x7F/\x7F/\x7F"},
        {"getCarName", {integer(0)}, "Car A"},
        {"getCarName", {integer(2)}, ""},
        {"getCarName", {integer(3)}, ""},
        {"getPassCode", {integer(0), integer(0)}, "ABCDEFGH"},
        {"getPassCode", {integer(0), integer(3)}, "YZ012345"},
        {"getPassCode", {integer(0), integer(4)}, ""},
        {"getPassCode", {integer(1), integer(2)}, ""},
        {"getPassCode", {integer(1), integer(1)}, "IJKLMNOP"},
        {"getPassCode", {integer(0)}, "ABCDEFGH"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(answer_of(one, c.method, c.args), c.answer) << c.method;

    /* deleteEntry through one wrapper is seen by the other */
    EXPECT_EQ(answer_of(two, "deleteEntry", {integer(0)}), "nil");
    // Deleting slot 0 moves the later entries up, so the one-hour time now leads. The freed last
    // slot gets a blank entry with time 359999999, which keeps the array at ten slots.
    EXPECT_EQ(answer_of(one, "getBestTime", {integer(0)}), "1:00'00.000");
    EXPECT_EQ(answer_of(one, "getRankNum", {}), "2");
    EXPECT_EQ(entry_int(entries, 9, "time"), 359999999);
    // Slot 12 lies outside the ten entries, so the call changes nothing and raises no error.
    EXPECT_EQ(answer_of(two, "deleteEntry", {integer(12)}), "nil");
    EXPECT_EQ(answer_of(one, "getRankNum", {}), "2");
}

TEST_F(MenuRecordsTest, MachineTestUnitsAndSpeeds)
{
    ASSERT_NE(open_records(), nullptr);
    // There are four machine tests, numbered 0 to 3. Index 4 and the text "1" give no unit, while
    // the number 2.7 is cut to 2.
    EXPECT_EQ(wrapper("machine_record", "getMTUnit", integer(4)), nullptr);
    EXPECT_EQ(wrapper("machine_record", "getMTUnit", text("1")), nullptr);
    AdhocObject *unit = wrapper("machine_record", "getMTUnit", number(2.7));
    ASSERT_NE(unit, nullptr);
    AdhocValue ranking = member(machine_record(), "ranking");
    EXPECT_EQ(adhoc_array_length(adhoc_as_object(&ranking, ADHOC_KIND_ARRAY)), 4);
    AdhocObject *entries = entries_of(unit);
    EXPECT_EQ(entries, entries_of(menu_machine_unit(host, 2)));
    // All three entries hold the no-time value, so they can count by speed alone. Speeds are
    // stored in metres per second.
    set_entry(entries, 0, 359999999, "car_a", 44.704);
    set_entry(entries, 1, 359999999, "car_a", 10.0);
    set_entry(entries, 2, 359999999, "car_a", std::nan(""));
    // The two decimals are cut, not rounded: 10 m/s is 22.369 mph and shows as 22.36. In the same
    // way 44.704 m/s, which is 100 mph, shows as 99.99. Slot 3 is empty and slot 10 does not
    // exist; both give dashes with the unit still attached.
    const struct {
        const char *unit_option;
        int32_t slot;
        const char *answer;
    } cases[] = {
        {"KMPH", 0, "160.93km/h"}, {"MPH", 0, "99.99mph"}, {"KMPH", 1, "36.00km/h"},
        {"MPH", 1, "22.36mph"},    {"MPH", 3, "--mph"},    {"KMPH", 10, "--km/h"},
    };
    for (const auto &c : cases) {
        // The option changes while the unit object stays the same, so getBestSpeed must read it at
        // each call.
        set_option("unit_velocity", c.unit_option);
        EXPECT_EQ(answer_of(unit, "getBestSpeed", {integer(c.slot)}), c.answer) << c.unit_option << c.slot;
    }
    EXPECT_EQ(answer_of(unit, "getRankNumMaxSpeed", {}), "3") << "a NaN speed counts";
    // The same entries rank as zero by time, which shows that the two counts are independent.
    EXPECT_EQ(answer_of(unit, "getRankNum", {}), "0");
}

TEST_F(MenuRecordsTest, NewCourseUnitsAreSeededFromTheConsoleRecords)
{
    ASSERT_NE(open_records(), nullptr);
    // Room for one whole record of 568 bytes and the first 300 bytes of a second.
    std::vector<uint8_t> blob(568 + 300, 0);
    RowBytes first(568);
    // A record starts with the course key, here table 34 and code 10 for course_a, followed by ten
    // entries of 48 bytes from offset 8. The best score is the byte at 560.
    first.u64(0, spec_key(34, 10)).u8(560, 7);
    for (int slot = 0; slot < 10; slot++)
        first.u32(8 + 48 * slot, 359999999);
    // Inside an entry the time is at offset 0, the date at 4, the car key at 8 and the passcode at
    // 16. For the first entry these are record offsets 8, 12, 16 and 24.
    first.u32(8, 61005).u32(12, 2006 | (5 << 16) | (3 << 24)).u64(16, 100);
    // The 32 characters fill bytes 24 to 55, right up to the next entry at 56. A reader that
    // looked for a terminator would run on into that entry's time.
    for (int i = 0; i < 32; i++)
        first.u8(24 + i, uint8_t('A' + i % 26)); /* no terminator */
    // The second entry has a valid time but a car key from table 38, so its time can be kept while
    // its car name has to come out empty.
    first.u32(8 + 48, 70000).u64(8 + 48 + 8, spec_key(38, 5));
    // Bytes 552 to 559 are the skill data, numbered 1 to 8 so that the last byte read back shows
    // the whole run was copied.
    for (int i = 0; i < 8; i++)
        first.u8(552 + i, uint8_t(i + 1));
    std::copy(first.b.begin(), first.b.end(), blob.begin());
    /* a second record for course_b that the blob cuts off */
    RowBytes cut(300);
    // The time of 1000 ms lies within the bytes that are present. Only a check of the full record
    // length keeps it out of course_b's unit.
    cut.u64(0, spec_key(34, 12)).u32(8, 1000);
    std::copy(cut.b.begin(), cut.b.end(), blob.begin() + 568);
    // The blob must be stored before the first request for a unit, since a unit is seeded from it
    // when it is created.
    ASSERT_TRUE(menu_game_write_blob(host->vm, course_record(), "records_kz7", blob.data(), blob.size()));

    AdhocObject *unit = menu_course_unit(host, "course_a");
    AdhocObject *entries = entries_of(unit);
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(entry_int(entries, 0, "time"), 61005);
    EXPECT_EQ(entry_text(entries, 0, "car"), "car_a");
    EXPECT_EQ(entry_text(entries, 0, "passcode"), "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF");
    EXPECT_EQ(entry_text(entries, 1, "car"), "") << "not a catalogue car";
    EXPECT_EQ(entry_text(entries, 2, "passcode"), "");
    EXPECT_EQ(member(unit, "best_score").payload.i, 7);
    // Skill data ends up in a blob on the unit itself, not among the career statistics.
    uint8_t skill[8] = {};
    EXPECT_EQ(menu_game_read_blob(host->vm, unit, "v_uvid_skill_kz7", skill, sizeof skill), 8u);
    EXPECT_EQ(skill[7], 8);
    // The script wrapper has to carry the seeded values too, not just the stored unit. The date is
    // shown without leading zeros.
    AdhocObject *wrapped = wrapper("course_record", "getUnit", text("course_a"));
    EXPECT_EQ(member(wrapped, "best_score").payload.i, 7);
    EXPECT_EQ(answer_of(wrapped, "getBestTime", {integer(0)}), "1'01.005");
    EXPECT_EQ(answer_of(wrapped, "getDate", {integer(0)}), "2006/5/3");

    AdhocObject *cut_unit = entries_of(menu_course_unit(host, "course_b"));
    EXPECT_EQ(entry_int(cut_unit, 0, "time"), 359999999) << "a record the blob ends inside is not read";
}

TEST_F(MenuRecordsTest, CourseRecordsAreInsertedWithTheirPasscode)
{
    ASSERT_NE(open_records(), nullptr);
    // An insertion depends on the record key from the disc and on a car row, so both are tried
    // here first. A fault in either then shows at this point and not as a refused record.
    uint8_t key[16];
    ASSERT_TRUE(core_read_record_key(host->disc, key));
    char probe[33];
    ASSERT_TRUE(menu_make_record_passcode(host, "car_b", 1, probe));
    AdhocObject *entries = entries_of(menu_course_unit(host, "course_a"));
    // Fills the ten slots with 60000 to 69000 ms in steps of 1000, leaving no free slot for the
    // new time.
    for (int32_t i = 0; i < 10; i++)
        set_entry(entries, i, 60000 + 1000 * i, "car_b");
    // The passcode includes the clock in seconds. The time is taken before and after the call,
    // because the second may change in between, and either value is accepted.
    int64_t before = int64_t(time(nullptr));
    ASSERT_TRUE(menu_insert_course_record(host, "course_a", "car_b", 62000));
    int64_t after = int64_t(time(nullptr));
    // 62000 equals the time already in slot 2. The older record keeps its place, the new one goes
    // to slot 3, and 63000 and the slower times move down one.
    EXPECT_EQ(entry_int(entries, 2, "time"), 62000);
    EXPECT_EQ(entry_int(entries, 3, "time"), 62000);
    std::string code = entry_text(entries, 3, "passcode");
    EXPECT_EQ(code.size(), 32u);
    /* car_b is row 1 of GENERIC_CAR.dbt */
    EXPECT_TRUE(code == expected_code(1, 62000, before) || code == expected_code(1, 62000, after)) << code;
    EXPECT_EQ(entry_int(entries, 9, "time"), 68000) << "the tenth fell out";
    EXPECT_NE(entry_int(entries, 3, "date"), 0);
    EXPECT_NE(entry_text(entries, 2, "passcode"), code);

    // The list now ends at 68000, so 70000 has no place. In the calls with time 1000 the time
    // would come first, so the refusal must come from the car, the course or the host.
    EXPECT_FALSE(menu_insert_course_record(host, "course_a", "car_b", 70000)) << "slower than all ten";
    EXPECT_FALSE(menu_insert_course_record(host, "course_a", "car_b", 359999999));
    EXPECT_FALSE(menu_insert_course_record(host, "course_a", "nobody", 1000)) << "no passcode without a car row";
    EXPECT_FALSE(menu_insert_course_record(host, "nowhere", "car_b", 1000));
    EXPECT_FALSE(menu_insert_course_record(nullptr, "course_a", "car_b", 1000));
}

TEST_F(MenuRecordsTest, MachineTestsRankByTimeOrSpeed)
{
    ASSERT_NE(open_records(), nullptr);
    AdhocObject *speeds = entries_of(menu_machine_unit(host, 2));
    // Machine test 2 ranks by speed, highest first, and leaves the time at its no-time value.
    set_entry(speeds, 0, 359999999, "car_a", 50.0);
    set_entry(speeds, 1, 359999999, "car_a", 40.0);
    // Zero and NaN are not speeds that can be ranked, although eight slots are still blank.
    EXPECT_FALSE(menu_record_machine_test(host, 2, "car_a", 359999999, 0.0f));
    EXPECT_FALSE(menu_record_machine_test(host, 2, "car_a", 359999999, std::nanf("")));
    // 45 falls between 50 and 40, so it takes slot 1 and 40 moves to slot 2.
    ASSERT_TRUE(menu_record_machine_test(host, 2, "car_a", 359999999, 45.0f));
    EXPECT_EQ(entry_int(speeds, 1, "speed"), 45);
    EXPECT_EQ(entry_int(speeds, 1, "time"), 359999999);
    EXPECT_EQ(entry_int(speeds, 2, "speed"), 40);
    EXPECT_EQ(entry_text(speeds, 1, "passcode").size(), 32u);

    AdhocObject *times = entries_of(menu_machine_unit(host, 0));
    // Machine test 0 ranks by time. The 12.0 passed along with it is dropped and the entry's speed
    // is stored as 0.
    ASSERT_TRUE(menu_record_machine_test(host, 0, "car_a", 30000, 12.0f));
    EXPECT_EQ(entry_int(times, 0, "time"), 30000);
    EXPECT_EQ(entry_int(times, 0, "speed"), 0);
    // For this test the no-time value means there is no result. Index 4 is past the last machine
    // test.
    EXPECT_FALSE(menu_record_machine_test(host, 0, "car_a", 359999999, 0.0f));
    EXPECT_FALSE(menu_record_machine_test(host, 4, "car_a", 1000, 0.0f));
}

TEST_F(MenuRecordsTest, CourseDataDimensionsAndRecordIndex)
{
    ASSERT_NE(open_records(), nullptr);
    AdhocObject *course_data = path({"main", "menu", "MCourseData"});
    AdhocObject *unit = path({"main", "menu", "MUnit"});
    // The answer "error" is a marker for this table, not script text: it stands for a script error
    // about the dimension. Negative, NaN and too large values raise it, while a missing argument
    // counts as 0. GetType answers nil without a label but "unknown" for a course without a type.
    const struct {
        AdhocObject *object;
        const char *native;
        std::vector<AdhocValue> args;
        std::string answer;
    } cases[] = {
        {course_data, "GetMaxCarNum", {text("course_a")}, "6"},
        {course_data, "GetMaxCarNum", {text("course_c")}, "0"},
        {course_data, "GetMaxCarNum", {}, "0"},
        {course_data, "GetType", {text("course_a")}, "dirt"},
        {course_data, "GetType", {text("course_b")}, "unknown"},
        {course_data, "GetType", {text("nowhere")}, "unknown"},
        {course_data, "GetType", {}, "nil"},
        {course_data, "GetAttrString", {text("course_a")}, "Hilly"},
        {course_data, "GetAttrString", {integer(1)}, ""},
        {unit, "GetCourseLengthString", {number(5432.1)}, "5.43 km"},
        {unit, "GetCourseLengthString", {}, "0.00 km"},
        {unit, "GetCourseHeightString", {number(12.34)}, "12.3 m"},
        {unit, "GetCourseHeightString", {number(-1)}, "error"},
        {unit, "GetCourseHeightString", {number(std::nan(""))}, "error"},
        {unit, "GetCourseLengthString", {number(1e7 + 1)}, "error"},
    };
    for (const auto &c : cases) {
        std::string got = answer_of(c.object, c.native, c.args);
        if (c.answer == "error")
            EXPECT_TRUE(ends_with(got, "invalid course dimension")) << c.native << " " << got;
        else
            EXPECT_EQ(got, c.answer) << c.native;
    }
    AdhocObject *race_record = path({"main", "game", "race_record"});
    ASSERT_NE(race_record, nullptr);
    // The index is the race's position counted from zero, so gold_race, after free_race, gives 1
    // and not its row id 41. An unknown label gives -1, but a missing or non-text label is a
    // script error.
    EXPECT_EQ(answer_of(race_record, "_getRecordIndex", {text("gold_race")}), "1");
    EXPECT_EQ(answer_of(race_record, "_getRecordIndex", {text("nowhere")}), "-1");
    EXPECT_TRUE(ends_with(answer_of(race_record, "_getRecordIndex", {}), "race record requires a label"));
    EXPECT_TRUE(ends_with(answer_of(race_record, "_getRecordIndex", {integer(1)}), "race record requires a label"));
}

TEST_F(MenuRecordsTest, LicenceRequirementsAndVuvidData)
{
    ASSERT_NE(open_records(), nullptr);
    // The answer is 1 only for the race without a requirement. Unknown or empty labels and a null
    // host count as not allowed.
    EXPECT_EQ(menu_has_race_licence(host, "free_race"), 1);
    EXPECT_EQ(menu_has_race_licence(host, "gold_race"), 0) << "no licence passed in a new career";
    EXPECT_EQ(menu_has_race_licence(host, "odd_race"), 0) << "licence byte 6";
    EXPECT_EQ(menu_has_race_licence(host, "nowhere"), 0);
    EXPECT_EQ(menu_has_race_licence(host, ""), 0);
    EXPECT_EQ(menu_has_race_licence(nullptr, "free_race"), 0);

    uint8_t experience[384], skill[8];
    // The last argument selects the direction: 0 reads and 1 stores. The buffers are uninitialised
    // here, so a new career has to write zeros into them.
    ASSERT_TRUE(menu_sync_vuvid_stats(host, "course_a", experience, skill, 0));
    EXPECT_EQ(experience[0] | skill[0], 0);
    // The bytes count up and wrap at 256, which makes a shifted or shortened copy visible in the
    // comparison.
    for (int i = 0; i < 384; i++)
        experience[i] = uint8_t(i);
    for (int i = 0; i < 8; i++)
        skill[i] = uint8_t(0xA0 + i);
    ASSERT_TRUE(menu_sync_vuvid_stats(host, "course_a24", experience, skill, 1));
    uint8_t back[384] = {}, back_skill[8] = {};
    ASSERT_TRUE(menu_sync_vuvid_stats(host, "course_a", back, back_skill, 0));
    EXPECT_EQ(memcmp(back, experience, 384), 0);
    EXPECT_EQ(memcmp(back_skill, skill, 8), 0) << "course_a24 shares course_a's unit";
    // A label of 64 characters must be refused, like one that names no course.
    EXPECT_FALSE(menu_sync_vuvid_stats(host, std::string(64, 'a').c_str(), back, back_skill, 0));
    EXPECT_FALSE(menu_sync_vuvid_stats(host, "nowhere", back, back_skill, 0));
    /* a present blob that does not decode fails the read */
    AdhocValue junk;
    // Experience is kept in the career statistics, apart from the skill data in the course unit. A
    // blob that is absent reads as zeros, but one that is present and damaged must fail, or the
    // caller could store zeros over it.
    adhoc_make_string(&junk, host->vm, "not base64");
    adhoc_set_member(host->vm, path({"main", "game", "statistics"}), "v_uvid_experience_kz7", &junk);
    EXPECT_FALSE(menu_sync_vuvid_stats(host, "course_a", back, back_skill, 0));
}

TEST_F(MenuRecordsTest, MileageContextAndTheNullHost)
{
    ASSERT_NE(open_records(), nullptr);
    // With pending at 0 the call succeeds and leaves the statistics alone. The check accepts
    // either a missing distance or a distance of 0.
    int32_t pending = 0;
    EXPECT_TRUE(menu_commit_career_mileage(host, host, 100, 200, &pending));
    AdhocObject *statistics = path({"main", "game", "statistics"});
    ASSERT_NE(statistics, nullptr);
    AdhocValue v;
    EXPECT_FALSE(adhoc_get_own_member(host->vm, statistics, "a_uvid_distance", &v) && adhoc_to_double(&v) != 0)
        << "nothing pending, nothing changed";
    pending = 1;
    // The commit adds both distances and clears pending. That flag is what stops the second call
    // from adding them again: the total stays at 100 and does not become 200.
    ASSERT_TRUE(menu_commit_career_mileage(host, host, 100, 200, &pending));
    EXPECT_EQ(pending, 0);
    statistics = path({"main", "game", "statistics"});
    EXPECT_EQ(member(statistics, "a_uvid_distance").payload.i, 100);
    EXPECT_EQ(member(statistics, "v_uvid_distance").payload.i, 200);
    EXPECT_TRUE(menu_commit_career_mileage(host, host, 100, 200, &pending)) << "committed once";
    EXPECT_EQ(member(path({"main", "game", "statistics"}), "a_uvid_distance").payload.i, 100);

    uint8_t context[144];
    // Filled with a non-zero pattern so that zeros in the first, ninth and last bytes must have
    // been written by the read.
    memset(context, 0xEE, sizeof context);
    EXPECT_TRUE(menu_read_championship_context(host, context));
    EXPECT_EQ(context[0] | context[8] | context[143], 0);

    MenuLicenceRecord licence;
    MenuEventResult result = {"free_race", 1, 0, 60000, 0, 0, 0};
    int32_t best = 0, prize = 0;
    // Without a host, each of these calls must report failure without touching a game state. The
    // licence time has no failure code, so it answers with the no-time value.
    EXPECT_FALSE(menu_record_event_result(nullptr, &result, &best, &prize));
    EXPECT_FALSE(menu_record_mission_result(nullptr, &result, &prize));
    EXPECT_FALSE(menu_record_license_attempt(nullptr, "l0b01", &licence, 0, 1000, 0));
    EXPECT_FALSE(menu_read_license_record(nullptr, "l0b01", &licence));
    EXPECT_EQ(menu_get_license_time(nullptr, "l0b01"), 359999999u);
    EXPECT_FALSE(menu_store_riding_car(nullptr, context));
    EXPECT_FALSE(menu_read_championship_context(nullptr, context));
    EXPECT_FALSE(menu_store_championship_context(nullptr, context));
    // Set to 1 again so that the failure below comes from the missing host. With nothing pending
    // the call would have had no work to refuse.
    pending = 1;
    EXPECT_FALSE(menu_commit_career_mileage(nullptr, host, 1, 1, &pending));
    EXPECT_FALSE(menu_show_entitled_presents(nullptr));
    EXPECT_FALSE(menu_show_entitled_presents(host)) << "no PresentRoot";
}

} // namespace
