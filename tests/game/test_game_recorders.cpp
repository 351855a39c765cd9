/* The recorders: race, championship and mission results, licence tests,
 * mileage and the championship context, written into a game object. */
#include "game_test_env.h"
#include "platform/host/host.h"

namespace {

// A global, since the callback is registered with a null data pointer. Career's constructor resets
// it so that counts do not carry over between tests.
int marks = 0;

int32_t count_marks(AdhocContext *, AdhocObject *, void *, int32_t, AdhocValue *, AdhocValue *out)
{
    marks++;
    adhoc_make_nil(out);
    return 0;
}

int32_t race_key(AdhocContext *, AdhocObject *, void *, int32_t argc, AdhocValue *argv, AdhocValue *out)
{
    // A predictable key: 35 in the high word, and the label's length times 100 plus its first
    // character in the low word. "race7" gives 5 * 100 + 114 = 614. diary_bytes repeats this
    // formula, so the two must change together.
    const char *label = argc > 0 ? adhoc_string_chars(&argv[0]) : "";
    adhoc_make_int(out, (int64_t)35 << 32 | (uint32_t)(strlen(label) * 100 + (uint8_t)label[0]));
    return 0;
}

int licence_index(void *, const char *id)
{
    // The order of kCodes gives the class numbers seen in a visit's diary entry, and kFirst is the
    // index of each class's first test. "lia0016" gives 48 + 16 - 1 = 63. An id with another
    // prefix gives -1, which marks it as no licence test.
    static const char *const kCodes[7] = {"l0b", "l0a", "lib", "lia", "l0s", "l0c", "l0m"};
    static const int kFirst[7] = {0, 16, 32, 48, 64, 80, 85};
    for (int k = 0; k < 7; k++)
        if (strncmp(id, kCodes[k], 3) == 0)
            return kFirst[k] + atoi(id + 3) - 1;
    return -1;
}

/* kinds 2, 3, 4 give codes 9, 10, 11 and a faster time becomes the best */
uint32_t note_result(void *, LicenceResult *r, int32_t kind, uint32_t time_ms)
{
    if (kind < 2 || kind > 4)
        return 13;
    // The best time and its result change on a strictly faster run, but the record word is offered
    // the code either way. After 65000 with code 10, a run of 66000 with kind 2 leaves result_code
    // at 10 while the word goes from 0xAA1 to 0x991.
    uint32_t code = (uint32_t)kind + 7;
    if (time_ms < r->best_time_ms) {
        r->result_code = code;
        r->best_time_ms = time_ms;
    }
    game_record_note_result(&r->record_word, 1, (int)code);
    return code;
}

struct Career : GameMachine {
    AdhocObject *calendar, *race_record, *statistics;
    Career()
    {
        marks = 0;
        AdhocValue v;
        adhoc_make_native(&v, vm, "_markDirty", count_marks, nullptr);
        set(game, "_markDirty", v);
        game_register_natives(vm, game);
        calendar = get_obj(game, "calendar");
        race_record = get_obj(game, "race_record");
        statistics = get_obj(game, "statistics");
        adhoc_make_native(&v, vm, "_getRecordIndex", game_test_record_index, nullptr);
        set(race_record, "_getRecordIndex", v);
        adhoc_make_native(&v, vm, "_getRaceKey", race_key, nullptr);
        set(calendar, "_getRaceKey", v);
        set_obj(calendar, "today", int_array({2005, 4, 12}));
        GameRaceHooks hooks = {};
        hooks.licence_index = licence_index;
        hooks.licence_note_result = note_result;
        game_set_race_hooks(&hooks);
    }
    // The hooks are global to the game code, so they are taken out here and do not reach the next
    // test.
    ~Career() { game_set_race_hooks(nullptr); }
    AdhocObject *unit(const char *label)
    {
        AdhocValue out;
        EXPECT_EQ(call(race_record, "getUnit", {str(label)}, &out), 1);
        return adhoc_as_object(&out, ADHOC_KIND_OBJECT);
    }
    /* the data bytes of the n-th diary entry */
    std::vector<int64_t> diary(int n)
    {
        AdhocObject *entries = get_array(calendar, "entries");
        AdhocValue v;
        adhoc_array_get(&v, entries, n);
        AdhocObject *entry = adhoc_as_object(&v, ADHOC_KIND_OBJECT);
        // An entry that is not an object gives an empty list, which fails the caller's comparison
        // instead of dereferencing null.
        return entry ? ints(get_array(entry, "data")) : std::vector<int64_t>{};
    }
    int64_t diary_date(int n)
    {
        AdhocValue v;
        adhoc_array_get(&v, get_array(calendar, "entries"), n);
        return get_int(adhoc_as_object(&v, ADHOC_KIND_OBJECT), "date");
    }
};

// Year in the low 16 bits, month in the next eight, day on top: 0x0C0407D5 for the "today" that
// Career sets.
const int64_t kToday = 2005 | 4 << 16 | 12 << 24;

std::vector<int64_t> diary_bytes(int kind, int b1, int b2, uint32_t time, const char *label)
{
    uint64_t key = (uint64_t)35 << 32 | (uint32_t)(strlen(label) * 100 + (uint8_t)label[0]);
    // Sixteen bytes: the kind, two detail bytes, a zero, the time in four bytes and the race key
    // in eight, both lowest byte first. 65000 is 0xFDE8 and becomes 0xE8, 0xFD, 0, 0; the key of
    // "race7" becomes 0x66, 2, 0, 0, 35, 0, 0, 0.
    std::vector<int64_t> d = {kind, b1, b2, 0};
    for (int i = 0; i < 4; i++)
        d.push_back((time >> (8 * i)) & 0xFF);
    for (int i = 0; i < 8; i++)
        d.push_back((int64_t)((key >> (8 * i)) & 0xFF));
    return d;
}

} // namespace

TEST(GameRecorders, EventResultCountsPaysAndEntersTheDiary)
{
    Career c;
    int32_t best = 0x1200, prize = -1;
    ASSERT_EQ(game_record_event_result(c.vm, c.game, "race7", 1, 1, 65000, 0, 300, 5000, &best, &prize), 1);
    EXPECT_EQ(best, 0x1201);
    EXPECT_EQ(prize, 5000);
    EXPECT_EQ(c.get_int(c.game, "money"), 5000);
    EXPECT_EQ(c.get_int(c.statistics, "prize_money"), 5000);
    // Slot 0 is for unfinished races, so the zero-based position 1 is counted in slot 2.
    EXPECT_EQ(c.ints(c.get_array(c.statistics, "race_positions")), (std::vector<int64_t>{0, 0, 1, 0, 0, 0, 0}));
    AdhocObject *unit = c.unit("race7");
    // From the lowest digit up: record kind 2, best code 2, latest code 2. The code of a finished
    // race is its zero-based position plus one.
    EXPECT_EQ(c.get_int(unit, "original_record"), 0x222);
    EXPECT_EQ(c.get_int(unit, "best_position"), 1);
    // The score of 300 passed in is capped at 255.
    EXPECT_EQ(c.get_int(unit, "best_score"), 255);
    EXPECT_EQ(c.get_int(unit, "best_time"), 65000);
    EXPECT_EQ(c.diary(0), diary_bytes(3, 2, 0, 65000, "race7"));
    EXPECT_EQ(c.diary_date(0), kToday);
    // One result changes money, statistics, unit and diary, yet marks the game dirty a single
    // time.
    EXPECT_EQ(marks, 1);

    /* not finished: counted at 0, code 7, no prize, the bests stay */
    ASSERT_EQ(game_record_event_result(c.vm, c.game, "race7", 0, 3, 70000, 1, 50, 5000, &best, &prize), 1);
    EXPECT_EQ(prize, 0);
    EXPECT_EQ(best, 0x1201);
    EXPECT_EQ(c.get_int(c.game, "money"), 5000);
    EXPECT_EQ(c.ints(c.get_array(c.statistics, "race_positions")), (std::vector<int64_t>{1, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(c.get_int(unit, "original_record"), 0x722);
    EXPECT_EQ(c.get_int(unit, "best_time"), 65000);
    EXPECT_EQ(c.diary(1), diary_bytes(3, 7, 0, 70000, "race7"));
    /* a seventh place counts as the sixth; driver kind 1 keeps no score */
    ASSERT_EQ(game_record_event_result(c.vm, c.game, "race8", 1, 9, 80000, 1, 50, 0, nullptr, nullptr), 1);
    EXPECT_EQ(c.ints(c.get_array(c.statistics, "race_positions")), (std::vector<int64_t>{1, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(c.get_int(c.unit("race8"), "best_score"), 0);
    EXPECT_EQ(c.get_int(c.unit("race8"), "best_position"), 5);

    /* the recorders need today and a race key */
    c.set_obj(c.calendar, "today", c.int_array({2005, 4}));
    EXPECT_EQ(game_record_event_result(c.vm, c.game, "race7", 1, 0, 1, 0, 0, 0, nullptr, nullptr), 0);
    // The full date goes back before the race key is removed, so the second refusal has a single
    // cause.
    c.set_obj(c.calendar, "today", c.int_array({2005, 4, 12}));
    c.set(c.calendar, "_getRaceKey", GameMachine::nil_value());
    EXPECT_EQ(game_record_event_result(c.vm, c.game, "race7", 1, 0, 1, 0, 0, 0, nullptr, nullptr), 0);
    EXPECT_EQ(c.get_int(c.game, "money"), 5000);
}

TEST(GameRecorders, ChampionshipPaysTheGrandPrizeToTheOnlyLeader)
{
    Career c;
    // Entry 0 is the player's. The standing is one plus the number of entries with more points, so
    // a tie at 30 still counts as first, but the grand prize needs a lead over everyone else.
    const int32_t tied[6] = {30, 20, 30, 10, 0, 0};
    int32_t credited = -1, grand = -1;
    ASSERT_EQ(game_record_championship_result(c.vm, c.game, "round3", "champ50", 1, 1, 0, 90000, 0, 10, 2000, tied,
                                              150, &credited, &grand),
              1);
    EXPECT_EQ(credited, 2000);
    EXPECT_EQ(grand, 0);
    EXPECT_EQ(c.get_int(c.unit("champ50"), "original_record"), 0x112); /* nobody ahead: standing 1 */
    EXPECT_EQ(c.get_int(c.unit("round3"), "original_record"), 0x112);
    EXPECT_EQ(c.diary(0), diary_bytes(4, 1, 0, 90000, "round3"));

    const int32_t leading[6] = {40, 20, 30, 10, 0, 0};
    ASSERT_EQ(game_record_championship_result(c.vm, c.game, "round3", "champ51", 1, 1, 2, 90000, 0, 10, 2000, leading,
                                              150, &credited, &grand),
              1);
    // The grand prize is passed in hundreds: 150 * 100 = 15000. The credited sum adds the race
    // prize of 2000, and the money already holds 2000 from the tied round.
    EXPECT_EQ(grand, 15000);
    EXPECT_EQ(credited, 17000);
    EXPECT_EQ(c.get_int(c.game, "money"), 2000 + 17000);
    EXPECT_EQ(c.get_int(c.statistics, "prize_money"), 19000);

    const int32_t behind[6] = {10, 20, 30, 10, 0, 0};
    ASSERT_EQ(game_record_championship_result(c.vm, c.game, "round3", "champ52", 1, 1, 4, 90000, 0, 10, 0, behind,
                                              150, &credited, &grand),
              1);
    // Two entries are ahead with 20 and 30, which makes standing 3; the other entry with 10 is
    // level and does not count.
    EXPECT_EQ(c.get_int(c.unit("champ52"), "original_record"), 0x332);
    EXPECT_EQ(grand, 0);
    /* a round before the final leaves the championship's unit alone */
    ASSERT_EQ(game_record_championship_result(c.vm, c.game, "round4", "champ53", 1, 0, 0, 90000, 0, 10, 0, nullptr, 150,
                                              &credited, &grand),
              1);
    // 0xFF0 is a word with nothing recorded. The points could be null in this call because the
    // round is not the final; the next call is the final, and there null points are refused.
    EXPECT_EQ(c.get_int(c.unit("champ53"), "original_record"), 0xFF0);
    EXPECT_EQ(game_record_championship_result(c.vm, c.game, "round4", "champ53", 1, 1, 0, 9, 0, 0, 0, nullptr, 150,
                                              &credited, &grand),
              0);
}

TEST(GameRecorders, MissionsUseTheirOwnRecordKind)
{
    Career c;
    int32_t credited = -1;
    ASSERT_EQ(game_record_mission_result(c.vm, c.game, "mission4", 1, 0, 40000, 900, 3000, &credited), 1);
    EXPECT_EQ(credited, 3000);
    AdhocObject *unit = c.unit("mission4");
    EXPECT_EQ(c.get_int(unit, "original_record"), 0x113);
    EXPECT_EQ(c.get_int(unit, "best_score"), 255);
    EXPECT_EQ(c.get_array(c.statistics, "race_positions"), nullptr); /* missions are not counted */
    EXPECT_EQ(c.diary(0), diary_bytes(5, 1, 0, 40000, "mission4"));
    /* a race result on the mission's record does not fit its kind */
    ASSERT_EQ(game_record_event_result(c.vm, c.game, "mission4", 1, 2, 1, 0, 0, 0, nullptr, nullptr), 1);
    // The call above returned 1 all the same, so success does not tell whether the unit's word
    // took the result.
    EXPECT_EQ(c.get_int(unit, "original_record"), 0x113);
}

TEST(GameRecorders, LicenceAttemptsKeepTheTenBestTimes)
{
    Career c;
    LicenceResult r = {0xFF0, 13, GAME_NO_TIME};
    ASSERT_EQ(game_read_licence_record(c.vm, c.game, "l0b0002", &r), 0); /* no unit yet */
    ASSERT_EQ(game_record_licence_attempt(c.vm, c.game, "l0b0002", &r, 1, 50000, 0x0C040007), 1);
    EXPECT_EQ(c.get_array(c.race_record, "records") ? adhoc_array_length(c.get_array(c.race_record, "records")) : 0,
              0); /* result 13: nothing recorded */
    ASSERT_EQ(game_record_licence_attempt(c.vm, c.game, "l0b0002", &r, 3, 65000, 0x0C0407D5), 1);
    EXPECT_EQ(r.result_code, 10u);
    EXPECT_EQ(r.best_time_ms, 65000u);
    AdhocObject *unit = c.unit("l0b0002");
    EXPECT_EQ(c.get_int(unit, "original_record"), 0xAA1);
    EXPECT_EQ(game_licence_best_time(c.vm, c.game, "l0b0002"), 65000u);
    ASSERT_EQ(game_record_licence_attempt(c.vm, c.game, "l0b0002", &r, 2, 66000, 1), 1);
    EXPECT_EQ(c.get_int(unit, "original_record"), 0x991);
    /* an equal time goes after the older one, a faster one first */
    ASSERT_EQ(game_record_licence_attempt(c.vm, c.game, "l0b0002", &r, 4, 65000, 2), 1);
    ASSERT_EQ(game_record_licence_attempt(c.vm, c.game, "l0b0002", &r, 4, 64000, 3), 1);
    std::vector<std::pair<int64_t, int64_t>> got;
    AdhocObject *list = c.get_array(unit, "license_record");
    // The list has ten entries even after four attempts. The unused ones hold GAME_NO_TIME and
    // result 13, which is why the fifth entry read below is such a filler.
    ASSERT_EQ(adhoc_array_length(list), 10);
    for (int i = 0; i < 5; i++) {
        AdhocValue v;
        adhoc_array_get(&v, list, i);
        AdhocObject *e = adhoc_as_object(&v, ADHOC_KIND_OBJECT);
        got.push_back({c.get_int(e, "time"), c.get_int(e, "result")});
    }
    EXPECT_EQ(got, (std::vector<std::pair<int64_t, int64_t>>{
                       {64000, 11}, {65000, 10}, {65000, 11}, {66000, 9}, {GAME_NO_TIME, 13}}));
    // Eight faster runs and the four before make twelve. Ten stay: 60000 to 60007, then 64000 and
    // the older 65000. The newer 65000 and the 66000 drop off the end.
    for (int i = 0; i < 8; i++)
        ASSERT_EQ(game_record_licence_attempt(c.vm, c.game, "l0b0002", &r, 2, 60000 + i, 9), 1);
    list = c.get_array(unit, "license_record");
    ASSERT_EQ(adhoc_array_length(list), 10);
    AdhocValue v;
    adhoc_array_get(&v, list, 9);
    EXPECT_EQ(c.get_int(adhoc_as_object(&v, ADHOC_KIND_OBJECT), "time"), 65000); /* the others fell out */
    EXPECT_EQ(game_licence_best_time(c.vm, c.game, "l0b0002"), 60000u);

    LicenceResult read = {};
    ASSERT_EQ(game_read_licence_record(c.vm, c.game, "l0b0002", &read), 1);
    // The word is the unit's, but the result and best time come back as 13 and GAME_NO_TIME
    // although the list holds 60000. The struct started at zero, so the reader itself wrote those
    // two.
    EXPECT_EQ(read.record_word, 0x991u);
    EXPECT_EQ(read.result_code, 13u);
    EXPECT_EQ(read.best_time_ms, (uint32_t)GAME_NO_TIME);
    EXPECT_EQ(game_read_licence_record(c.vm, c.game, "race7", &read), 0);
    EXPECT_EQ(game_licence_best_time(c.vm, c.game, "l0b0009"), (uint32_t)GAME_NO_TIME);

    /* a visit: kind 6, the class and the test number */
    ASSERT_EQ(game_store_licence_visit(c.vm, c.game, "l0c0003"), 1);
    // Class 5 is the place of "l0c" in kCodes, and 3 is the number in the id, not the overall
    // index 82.
    EXPECT_EQ(c.diary(0), diary_bytes(6, 5, 3, 0, "l0c0003"));
    ASSERT_EQ(game_store_licence_visit(c.vm, c.game, "lia0016"), 1);
    EXPECT_EQ(c.diary(1), diary_bytes(6, 3, 16, 0, "lia0016"));
    EXPECT_EQ(game_store_licence_visit(c.vm, c.game, "race7"), 0);

    /* without the race session's hooks nothing is a licence test */
    game_set_race_hooks(nullptr);
    EXPECT_EQ(game_record_licence_attempt(c.vm, c.game, "l0b0002", &r, 2, 1000, 1), 1);
    EXPECT_EQ(game_licence_best_time(c.vm, c.game, "l0b0002"), (uint32_t)GAME_NO_TIME);
}

TEST(GameRecorders, MileageAndTheChampionshipContext)
{
    Career c;
    ASSERT_EQ(game_add_career_mileage(c.vm, c.game, 1500, 300), 1);
    ASSERT_EQ(game_add_career_mileage(c.vm, c.game, 500, (int64_t)1 << 40), 1);
    EXPECT_EQ(c.get_int(c.statistics, "a_uvid_distance"), 2000);
    EXPECT_EQ(c.get(c.statistics, "v_uvid_distance").tag, ADHOC_LONG);
    c.set(c.statistics, "a_uvid_distance", GameMachine::float_value(1.5));
    // The float in the first field makes the call fail, and the second field must then keep its
    // old sum too, so a refused call leaves no half-added mileage.
    EXPECT_EQ(game_add_career_mileage(c.vm, c.game, 1, 1), 0);
    EXPECT_EQ(c.get_int(c.statistics, "v_uvid_distance"), ((int64_t)1 << 40) + 300);

    uint8_t record[144], back[144];
    ASSERT_EQ(game_read_championship_context(c.vm, c.game, back), 1);
    for (uint8_t b : back)
        EXPECT_EQ(b, 0);
    // The values 1 to 144 leave no byte at zero, so a skipped byte cannot pass for a stored one.
    for (int i = 0; i < 144; i++)
        record[i] = (uint8_t)(i + 1);
    // Twelve bytes are the eleven characters and their terminator, which ends the text before the
    // filler bytes that follow.
    memcpy(record + 8, "r_suzuka_gt", 12);
    record[8 + 33] = 4;
    ASSERT_EQ(game_store_championship_context(c.vm, c.game, record), 1);
    AdhocObject *championship = c.get_obj(c.game, "championship");
    EXPECT_EQ(c.get_str(championship, "suspended_racecode"), "r_suzuka_gt");
    EXPECT_EQ(c.get_int(championship, "suspended_session"), 4);
    ASSERT_EQ(game_read_championship_context(c.vm, c.game, back), 1);
    // 136 of the 144 bytes survive; the first eight are not kept and read back as 0.
    EXPECT_EQ(memcmp(back + 8, record + 8, 136), 0);
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(back[i], 0);
    // A blob one byte short of those 136 is refused instead of being read in part.
    game_write_blob(c.vm, championship, "context_kz7", record, 135);
    EXPECT_EQ(game_read_championship_context(c.vm, c.game, back), 0);
}
