/* The career calendar's diary: past days' entries of the imported diary
 * history, named from the game image's lists. */
#include "menu_cars_support.h"

namespace {

// Puts a race list on the volume and hands the core three zeroed tables, filled just where the
// expected answers need a name. The test then builds a history with numbers() and entry(), queries
// it through event_text() and compares the flattened text.
class MenuDiaryTest : public MenuCarsTest {
  protected:
    CoreCalendar calendar_table = {};
    CoreEventTables events = {};
    CoreRaceTables race = {};

    void SetUp() override
    {
        MenuCarsTest::SetUp();
        const std::string root = "/specdb/VX8_US2560/";
        volume.add_path(root + "RACE.idi", fixture_vxid({{"race_x", 1}}), false);
        // The 27 names take 24 bytes each after 8 leading bytes, in four runs: kind0 to kind8 in
        // slots 0 to 8, v0 to v4 in 9 to 13, m0 to m7 in 14 to 21, s0 to s4 in 22 to 26. Slot 11
        // starts at byte 8 + 24 x 11 = 272 and holds v2.
        for (int i = 0; i < 27; i++) {
            std::string name = i < 9 ? "kind" + std::to_string(i)
                               : i < 14 ? "v" + std::to_string(i - 9)
                               : i < 22 ? "m" + std::to_string(i - 14)
                                        : "s" + std::to_string(i - 22);
            strncpy(reinterpret_cast<char *>(events.bytes + 8 + 24 * i), name.c_str(), 24);
        }
        // Code and name are paired by slot, not by value: code 7 in slot 4 means WIN, code 3 in
        // slot 2 means TIMED.
        race.bytes[CORE_RACE_RESULT_CODES + 4] = 7;
        strcpy(reinterpret_cast<char *>(race.bytes + CORE_RACE_RESULT_NAMES + 16 * 4), "WIN");
        race.bytes[CORE_RACE_METHOD_CODES + 2] = 3;
        strcpy(reinterpret_cast<char *>(race.bytes + CORE_RACE_METHOD_NAMES + 16 * 2), "TIMED");
        core_set_calendar(&calendar_table);
        core_set_event_tables(&events);
        core_set_race_tables(&race);
    }

    void TearDown() override
    {
        // The registered tables are members of this object, so their addresses must not stay in
        // the core after the test. The base class tears down first, while they are still set.
        MenuCarsTest::TearDown();
        core_set_calendar(nullptr);
        core_set_event_tables(nullptr);
        core_set_race_tables(nullptr);
    }

    AdhocValue numbers(const std::vector<int64_t> &items)
    {
        AdhocObject *array = adhoc_new_array(host->vm);
        AdhocValue v;
        adhoc_make_object_value(&v, array);
        for (int64_t item : items) {
            AdhocValue n = integer(item);
            adhoc_array_push(host->vm, array, &n);
        }
        return v;
    }

    // Builds a 16-number record: four single bytes, then the time and the key split into bytes,
    // lowest first. 3723456 ms becomes 192, 208, 56, 0.
    static std::vector<int64_t> entry(int kind, int b1, int b2, int b3, uint32_t ms, uint64_t key)
    {
        std::vector<int64_t> e = {kind, b1, b2, b3};
        for (int i = 0; i < 4; i++)
            e.push_back((ms >> (8 * i)) & 0xFF);
        for (int i = 0; i < 8; i++)
            e.push_back(int64_t((key >> (8 * i)) & 0xFF));
        return e;
    }

    std::string event_text(AdhocObject *instance, const std::vector<AdhocValue> &args)
    {
        // Old lines are dropped so that the last line, returned when the call fails, belongs to
        // this call.
        script_lines.clear();
        AdhocValue out;
        if (call(instance, "getEvent", args, &out) < 0)
            return "error: " + (script_lines.empty() ? std::string("?") : script_lines.back());
        AdhocObject *array = adhoc_as_object(&out, ADHOC_KIND_ARRAY);
        if (!array)
            return out.tag == ADHOC_NIL ? "nil" : as_text(out);
        std::string s = "[";
        for (int32_t i = 0; i < adhoc_array_length(array); i++) {
            AdhocValue item;
            adhoc_array_get(&item, array, i);
            s += (i ? "|" : "") + (item.tag == ADHOC_NIL ? std::string("nil") : as_text(item));
        }
        return s + "]";
    }
};

// The size test comes first because the subtraction is unsigned and would wrap for a text shorter
// than the tail.
bool ends_with(const std::string &s, const std::string &tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_F(MenuDiaryTest, PastDaysAnswerTheirEntries)
{
    ASSERT_NE(open_career(), nullptr);
    AdhocObject *calendar = path({"main", "game", "calendar"});
    ASSERT_NE(calendar, nullptr);
    AdhocValue today = numbers({2005, 4, 10});
    adhoc_set_member(host->vm, calendar, "today", &today);
    AdhocObject *history = adhoc_new_array(host->vm);
    // Position alone gives the date, counted back from today: six entries before 10 April make the
    // first one 10 - 6 = 4 April.
    const std::vector<std::vector<int64_t>> days = {
        std::vector<int64_t>(15, 0),                             /* 4 April: unreadable */
        entry(9, 0, 0, 0, 0, 0),                                 /* 5 April: no such kind */
        entry(0, 1, 2, 3, 0, spec_key(0, 100)),                  /* 6 April */
        entry(8, 99, 3, 9, 359999999, spec_key(5, 1)),           /* 7 April */
        entry(1, 5, 2, 0, 0, spec_key(0, 100)),                  /* 8 April */
        entry(3, 7, 3, 0, 3723456, spec_key(35, 1)),             /* 9 April: yesterday */
    };
    for (const auto &day : days) {
        AdhocValue v = numbers(day);
        adhoc_array_push(host->vm, history, &v);
    }
    AdhocValue v;
    adhoc_make_object_value(&v, history);
    adhoc_set_member(host->vm, calendar, "original_events", &v);

    AdhocValue instance;
    ASSERT_EQ(call(path({"main", "menu"}), "MCalendar", {}, &instance), 0);
    AdhocObject *diary = adhoc_as_object(&instance, ADHOC_KIND_OBJECT);
    ASSERT_NE(diary, nullptr);
    // The fields shown depend on the kind. For the 9th, 3723456 ms is 1 h 2 min 3.456 s; for the
    // 7th, 359999999 ms is one short of 100 hours and gives filler characters, and numbers without
    // a name give nil. Today, tomorrow and the 3rd, before the first entry, give a plain nil.
    const struct {
        int day;
        const char *answer;
    } cases[] = {
        {9, "[kind3|race_x|WIN|TIMED|1:02'03.456]"},
        {8, "[kind1|car_a|5|v2]"},
        {7, "[kind8|nil|nil|nil|TIMED|\x7F\x7F'\x7F\x7F.\x7F\x7F\x7F]"},
        {6, "[kind0]"},
        {10, "nil"},
        {11, "nil"},
        {3, "nil"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(event_text(diary, {integer(2005), integer(4), integer(c.day)}), c.answer) << c.day;
    EXPECT_EQ(event_text(diary, {}), "nil");
    EXPECT_TRUE(ends_with(event_text(diary, {integer(2005), integer(4), integer(5)}), "original diary enums unavailable"));
    // This record has 15 numbers instead of 16, so it is refused as a whole.
    EXPECT_TRUE(ends_with(event_text(diary, {integer(2005), integer(4), integer(4)}), "invalid original diary history"));
    // The 9th answered above; the float year alone makes the same request fail.
    EXPECT_TRUE(ends_with(event_text(diary, {num(2005.0), integer(4), integer(9)}), "invalid original diary history"));

    /* without the game image's lists the names are unavailable */
    core_set_race_tables(nullptr);
    EXPECT_TRUE(ends_with(event_text(diary, {integer(2005), integer(4), integer(9)}), "original diary enums unavailable"));
}

} // namespace
