/* The game natives as the scripts call them: calendar, menu stack,
 * money, garage, race records, car settings, favourites and pads, through
 * adhoc_call and from assembled scripts. */
#include "game_test_env.h"
#include "platform/host/host.h"

#include <cmath>

namespace {

/* Dates, their day numbers and week days as `date` gives them:
 *   echo $(( $(date -u -d 2005-04-02 +%s) / 86400 - 10957 )) $(date -u -d 2005-04-02 +%w) */
const struct {
    // The years cover the century rule: 1600, 2000 and 2400 are leap years, 1900 and 2100 are not.
    // Some rows lie before day 0, so the conversion must also round correctly for negative
    // numbers.
    int year, month, day;
    // Day 0 is 2000-01-01. The 10957 in the command above is the distance from 1970-01-01, whose
    // own number here is -10957.
    int64_t number;
    // Sunday is 0 and Saturday is 6.
    int week_day;
} kDates[] = {
    {2005, 4, 2, 1918, 6},   {2000, 1, 1, 0, 6},         {2000, 2, 29, 59, 2},      {2000, 3, 1, 60, 3},
    {1999, 12, 31, -1, 5},   {2004, 12, 31, 1826, 5},    {2100, 3, 1, 36584, 1},    {1900, 1, 1, -36524, 1},
    {1600, 2, 29, -146038, 2}, {2400, 12, 31, 146462, 0}, {2038, 1, 19, 13898, 2},  {1970, 1, 1, -10957, 4},
};

// Shared by the whole file. NativeMachine sets it back to zero, so a count belongs to one test.
int marks = 0;

// Bound as _markDirty to count how often the natives report a change. The calendar test also
// passes it as the native function of its class, where the count is not looked at.
int32_t count_marks(AdhocContext *, AdhocObject *, void *, int32_t, AdhocValue *, AdhocValue *out)
{
    marks++;
    adhoc_make_nil(out);
    return 0;
}

// Turns the number after the prefix into an index from zero: "l0b0003" gives 2. The bare "l0b" has
// no digits, so it gives -1, the same as a foreign label.
int licence_index(void *, const char *id)
{
    return strncmp(id, "l0b", 3) == 0 ? atoi(id + 3) - 1 : -1;
}

// Keeps the arguments of the latest make_car call. The address of this object is also the hook's
// context, which make_car checks.
struct MadeCar {
    std::string label;
    int32_t paint = 0;
    int64_t distance = 0;
    int calls = 0;
} made;

// Car construction hook for the tests: it records its arguments and returns a record in which only
// a few fields have known values.
int make_car(void *context, const char *label, int32_t paint, int64_t distance, uint32_t, uint8_t unit[32],
             FullCarRecord *out)
{
    EXPECT_EQ(context, &made);
    made.label = label;
    made.paint = paint;
    made.distance = distance;
    made.calls++;
    // Fills the whole record with 0xFF, so code that reads the colour from a setup slot other than
    // the active one gets 255 and not 7.
    memset(out, 0xFF, sizeof *out);
    // Makes slot 1 the active one. A reader that assumes slot 0 would miss the colour set below.
    plat_write_u32le((uint8_t *)out + FULL_CAR_ACTIVE_SETUP, 1);
    out->setups[1].bytes[24] = 7; /* the active slot's colour */
    // Puts the distance at byte 20 of the unit data. A negative distance means the maker chooses,
    // here 1234.
    plat_write_u32le(unit + 20, distance < 0 ? 1234 : (uint32_t)distance);
    return 1;
}

// Kept outside car_eval so the garage test can change the power between two calls.
int32_t eval_power = 12345;

// Only the first figure varies. getCurrentPower is expected to be derived from it.
int car_eval(void *, const FullCarRecord *, int32_t out[3])
{
    out[0] = eval_power;
    out[1] = 3000;
    out[2] = 1250;
    return 1;
}

// A machine set up the way the natives expect to find it. The order in the constructor matters:
// _markDirty goes in ahead of registration, and _getRecordIndex after it, because registration is
// what creates race_record.
struct NativeMachine : GameMachine {
    NativeMachine()
    {
        marks = 0;
        AdhocValue mark;
        adhoc_make_native(&mark, vm, "_markDirty", count_marks, nullptr);
        set(game, "_markDirty", mark);
        game_register_natives(vm, game);
        AdhocValue index;
        adhoc_make_native(&index, vm, "_getRecordIndex", game_test_record_index, nullptr);
        set(get_obj(game, "race_record"), "_getRecordIndex", index);
    }
    // Looked up on each call, so a test would notice if a second registration replaced the object.
    AdhocObject *garage() { return get_obj(game, "garage"); }
};

} // namespace

TEST(GameCalendar, DayNumbersWeekDaysAndBadDates)
{
    GameMachine m;
    AdhocObject *cls = adhoc_new_native_class(m.vm, "MCalendar", count_marks, nullptr);
    game_bind_calendar_natives(m.vm, cls);
    // Every row is taken forward to a number and then back to a date, so an error in one direction
    // cannot hide in the other.
    for (const auto &d : kDates) {
        AdhocValue out;
        ASSERT_EQ(m.call(cls, "dateToDay", {GameMachine::int_value(d.year), GameMachine::int_value(d.month),
                                            GameMachine::int_value(d.day)},
                         &out),
                  1);
        EXPECT_EQ(out.payload.i, d.number) << d.year << "-" << d.month << "-" << d.day;
        ASSERT_EQ(m.call(cls, "dayToWeekDay", {GameMachine::int_value(d.number)}, &out), 1);
        EXPECT_EQ(out.payload.i, d.week_day);
        ASSERT_EQ(m.call(cls, "dayToDate", {GameMachine::int_value(d.number)}, &out), 1);
        EXPECT_EQ(m.ints(adhoc_as_object(&out, ADHOC_KIND_ARRAY)), (std::vector<int64_t>{d.year, d.month, d.day}));
    }
    AdhocValue out;
    // The date may also come as one array of three numbers in place of three arguments.
    ASSERT_EQ(m.call(cls, "dateToDay", {GameMachine::obj_value(m.int_array({2005, 4, 2}))}, &out), 1);
    EXPECT_EQ(out.payload.i, 1918);
    // Game days count from 2005-04-02, which is day 1918: 1928 - 1918 = 10. The reverse call turns
    // -1918 into day 0.
    ASSERT_EQ(m.call(cls, "dayToGameDay", {GameMachine::int_value(1928)}, &out), 1);
    EXPECT_EQ(out.payload.i, 10);
    ASSERT_EQ(m.call(cls, "gameDayToDay", {GameMachine::int_value(-1918)}, &out), 1);
    EXPECT_EQ(out.payload.i, 0);

    // Dates that do not exist, a month given as text, a number too large for a year, an array with
    // two entries and no arguments at all. Each must raise the error and not be rounded to some
    // nearby date.
    const std::vector<std::vector<AdhocValue>> kBad = {
        {GameMachine::int_value(2001), GameMachine::int_value(2), GameMachine::int_value(29)},
        {GameMachine::int_value(1900), GameMachine::int_value(2), GameMachine::int_value(29)},
        {GameMachine::int_value(2005), GameMachine::int_value(13), GameMachine::int_value(1)},
        {GameMachine::int_value(2005), GameMachine::int_value(4), GameMachine::int_value(0)},
        {GameMachine::int_value(2005), m.str("4"), GameMachine::int_value(2)},
        {GameMachine::double_value(1e300), GameMachine::int_value(1), GameMachine::int_value(1)},
        {GameMachine::obj_value(m.int_array({2005, 4}))},
        {},
    };
    for (const auto &args : kBad) {
        // Emptied for each case, so the message found below belongs to this call.
        m.log.clear();
        EXPECT_EQ(m.call(cls, "dateToDay", args, &out), -1);
        EXPECT_TRUE(m.saw("invalid calendar date")) << m.all();
    }
    // A day number far outside the calendar is an error as well, and the next line shows that text
    // is not read as a number.
    EXPECT_EQ(m.call(cls, "dayToDate", {GameMachine::long_value((int64_t)1 << 40)}, &out), -1);
    EXPECT_EQ(m.call(cls, "dayToWeekDay", {m.str("1918")}, &out), -1);

    /* a script sees the same through the class */
    m.set_obj(adhoc_root_module(m.vm), "MCalendar", cls);
    // The script sets d to dateToDay(2005, 4, 2) and w to dayToWeekDay(d), so the second call uses
    // the number that the first one returned.
    ASSERT_EQ(m.run(R"(unit main [] {
        VARIABLE_PUSH [d] -1  VARIABLE_EVAL [MCalendar] -1  ATTRIBUTE_EVAL [dateToDay]
        INT_CONST 2005  INT_CONST 4  INT_CONST 2  CALL 3  ASSIGN_POP
        VARIABLE_PUSH [w] -1  VARIABLE_EVAL [MCalendar] -1  ATTRIBUTE_EVAL [dayToWeekDay]
        VARIABLE_EVAL [d] -1  CALL 1  ASSIGN_POP
    })"),
              0)
        << m.all();
    EXPECT_EQ(m.root("d").payload.i, 1918);
    EXPECT_EQ(m.root("w").payload.i, 6);
}

// Drives the stack through the C entry point and through the natives of the game object, and looks
// at the stored blobs in between.
TEST(GameMenuStack, PushRefPopClearSaveAndLoad)
{
    NativeMachine m;
    AdhocValue out;
    // The return value is the status, and the result lands in out, which all calls here share. A
    // check on out must come before the next call.
    auto op = [&](const char *name, std::vector<AdhocValue> args = {}) {
        return game_menu_stack_op(m.vm, m.game, name, (int32_t)args.size(), args.data(), &out);
    };
    // Depth 0 is the newest entry. A result that is not a string becomes "<nil>", so an empty
    // place can be compared like a name. It overwrites out.
    auto top = [&](int64_t depth = 0) {
        op("menuRef", {GameMachine::int_value(depth)});
        return adhoc_string_chars(&out) ? std::string(adhoc_string_chars(&out)) : std::string("<nil>");
    };
    // Looking at or popping an empty stack succeeds and gives nil; it is not an error.
    ASSERT_EQ(op("menuRef"), 0);
    EXPECT_EQ(out.tag, ADHOC_NIL);
    ASSERT_EQ(op("menuPop"), 0);
    EXPECT_EQ(out.tag, ADHOC_NIL);
    op("menuPush", {m.str(std::string(100, 'a'))});
    op("menuPush", {m.str(std::string(100, 'b'))});
    op("menuPush", {m.str(std::string(47, 'c'))}); /* 101 + 101 + 48: used 250 */
    op("menuPush", {m.str("abcde")});               /* 5 + 250 is not below 255: ignored */
    EXPECT_EQ(top(), std::string(47, 'c'));
    // Four characters just fit: 4 + 250 is 254, below 255. With the closing zero the stack then
    // uses 255 bytes, the number read from the blob further down.
    op("menuPush", {m.str("abcd")});
    EXPECT_EQ(top(), "abcd");
    // From the top the entries are abcd, the c name, the b name and the a name, so depth 3 is the
    // oldest and depth 4 is past the end. A negative depth also gives nil.
    EXPECT_EQ(top(3), std::string(100, 'a'));
    EXPECT_EQ(top(4), "<nil>");
    EXPECT_EQ(top(-1), "<nil>");
    uint8_t stack[GAME_MENU_STACK_SIZE];
    ASSERT_EQ(game_read_blob(m.vm, m.game, "_menu_stack_kz7", stack, sizeof stack), sizeof stack);
    EXPECT_EQ(plat_read_u32le(stack), 255u);
    // 0xFFFFFFFF here means that no copy has been saved yet. The championship's blob starts with
    // the same value after a clear.
    EXPECT_EQ(plat_read_u32le(stack + 324), 0xFFFFFFFFu);
    ASSERT_EQ(op("menuPop"), 0);
    EXPECT_STREQ(adhoc_string_chars(&out), "abcd");

    op("menuClearStack");
    EXPECT_EQ(top(), "<nil>");
    op("menuPush", {GameMachine::int_value(42)}); /* any value by its text */
    EXPECT_EQ(top(), "42");
    // Several pushes and reads have run by now and the count is only 1, so they do not each mark
    // the game as changed.
    EXPECT_EQ(marks, 1);
    AdhocObject *championship = m.get_obj(m.game, "championship");
    uint8_t saved[260];
    // The blob in championship must exist after the clear even though nothing has been saved.
    ASSERT_EQ(game_read_blob(m.vm, championship, "menu_stack_kz7", saved, sizeof saved), sizeof saved);
    EXPECT_EQ(plat_read_u32le(saved), 0xFFFFFFFFu);

    /* the natives of the game object serve save and load */
    ASSERT_EQ(m.call(m.game, "loadMenuStack", {}, &out), 1);
    // With no saved copy, load reports false and the call itself still succeeds.
    EXPECT_EQ(out.tag, ADHOC_BOOL);
    EXPECT_EQ(out.payload.i, 0);
    ASSERT_EQ(m.call(m.game, "saveMenuStack", {}, &out), 1);
    EXPECT_EQ(marks, 2);
    // Pushed after the save, so it must be gone once the saved stack is loaded.
    op("menuPush", {m.str("later")});
    ASSERT_EQ(m.call(m.game, "loadMenuStack", {}, &out), 1);
    EXPECT_EQ(out.payload.i, 1);
    EXPECT_EQ(top(), "42");
    EXPECT_EQ(top(1), "<nil>");

    /* a copy that lost its championship blob is taken from the stack's own */
    m.set(championship, "menu_stack_kz7", GameMachine::nil_value());
    // Changes the live stack first; otherwise a load that did nothing would pass the check below.
    op("menuPush", {m.str("again")});
    ASSERT_EQ(m.call(m.game, "loadMenuStack", {}, &out), 1);
    EXPECT_EQ(out.payload.i, 1);
    EXPECT_EQ(top(), "42");

    /* a stored length of 256 or a blob of another size is refused */
    plat_write_u32le(stack, 256);
    game_write_blob(m.vm, m.game, "_menu_stack_kz7", stack, sizeof stack);
    m.log.clear();
    EXPECT_EQ(op("menuRef"), -1);
    EXPECT_TRUE(m.saw("invalid original menu stack"));
    // The same bytes with a size that does not match the stack's, so the size is refused on its
    // own account.
    game_write_blob(m.vm, m.game, "_menu_stack_kz7", stack, 583);
    EXPECT_EQ(op("menuPush", {m.str("x")}), -1);
    m.log.clear();
    EXPECT_EQ(op("menuShuffle"), -1);
    // Either message will do here, because both the blob and the operation are bad and the order
    // of the two checks is left open.
    EXPECT_TRUE(m.saw("invalid original menu stack") || m.saw("unknown menu stack operation"));
    // With the bad blob gone, only the unknown name can cause the error, so now the exact message
    // is required.
    m.set(m.game, "_menu_stack_kz7", GameMachine::nil_value());
    m.log.clear();
    EXPECT_EQ(op("menuShuffle"), -1);
    EXPECT_TRUE(m.saw("unknown menu stack operation"));
}

TEST(GameNatives, RegistrationMakesTheCareerObjects)
{
    NativeMachine m;
    AdhocObject *garage = m.garage();
    ASSERT_NE(garage, nullptr);
    EXPECT_EQ(adhoc_array_length(m.get_array(garage, "cars")), 0);
    // -1 stands for no riding car; 0 would already be the first car in the garage.
    EXPECT_EQ(m.get_int(garage, "riding_index"), -1);
    for (const char *name : {"calendar", "race_record", "statistics", "presents", "championship"})
        EXPECT_NE(m.get_obj(m.game, name), nullptr) << name;
    EXPECT_NE(m.get_array(m.get_obj(m.game, "race_record"), "records"), nullptr);
    /* a second registration keeps what is there */
    m.set_int(garage, "riding_index", 0);
    game_register_natives(m.vm, m.game);
    EXPECT_EQ(m.garage(), garage);
    EXPECT_EQ(m.get_int(garage, "riding_index"), 0);
}

TEST(GameNatives, MoneyIsClampedAndMarksTheGame)
{
    NativeMachine m;
    // The rows build on each other and must stay in order, since money is a running total. 500 +
    // 250.9 gives 750 because the fraction is dropped, and -1000 then stops at 0. The large
    // amounts stop at 2147483647, the NaN row still gives that value, and minus infinity brings it
    // back to 0.
    const struct {
        AdhocValue amount;
        int64_t money;
    } kCases[] = {
        {GameMachine::int_value(500), 500},
        {GameMachine::double_value(250.9), 750},
        {GameMachine::int_value(-1000), 0},
        {GameMachine::double_value(3e9), 2147483647},
        {GameMachine::long_value(INT64_MAX), 2147483647},
        {GameMachine::double_value(NAN), 2147483647},
        {GameMachine::double_value(-INFINITY), 0},
    };
    for (const auto &c : kCases) {
        AdhocValue out;
        ASSERT_EQ(m.call(m.game, "incMoney", {c.amount}, &out), 1);
        EXPECT_EQ(out.payload.i, c.money);
        EXPECT_EQ(m.get_int(m.game, "money"), c.money);
    }
    // One mark for each of the seven calls, including those where the limit cut the amount.
    EXPECT_EQ(marks, 7);
    // Text is refused, even when it looks like a number.
    EXPECT_EQ(m.call(m.game, "incMoney", {m.str("5")}), -1);
    EXPECT_TRUE(m.saw("incMoney requires an amount"));
}

TEST(GameNatives, GarageWithoutAndWithTheCarHooks)
{
    NativeMachine m;
    // The hooks are global, so they are cleared first; an earlier test could have left some in
    // place.
    game_set_race_hooks(nullptr);
    EXPECT_EQ(m.call(m.garage(), "addNewCar", {m.str("nsx_r_02"), GameMachine::int_value(2)}), -1);
    EXPECT_TRUE(m.saw("original car construction failed"));
    // A failed construction must not leave a half-made car in the list.
    EXPECT_EQ(adhoc_array_length(m.get_array(m.garage(), "cars")), 0);

    game_set_make_car_hook(make_car, &made);
    AdhocValue car_value;
    ASSERT_EQ(m.call(m.garage(), "addNewCar", {m.str("nsx_r_02"), GameMachine::int_value(2)}, &car_value), 1)
        << m.all();
    AdhocObject *car = adhoc_as_object(&car_value, ADHOC_KIND_OBJECT);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(made.label, "nsx_r_02");
    EXPECT_EQ(made.paint, 2);
    // A new car is ordered with distance 0.
    EXPECT_EQ(made.distance, 0);
    EXPECT_EQ(m.get_str(car, "car_code"), "nsx_r_02");
    // Seven is the colour make_car wrote to slot 1, so the native followed the record's active
    // slot and did not just store the requested paint 2.
    EXPECT_EQ(m.get_int(car, "color_index"), 7);
    EXPECT_EQ(m.get_int(car, "odometer"), 0);
    EXPECT_EQ(m.get_int(car, "garage_index"), 0);
    FullCarRecord record;
    EXPECT_EQ(game_read_full_car(m.vm, car, &record), 1);
    EXPECT_EQ(adhoc_array_length(m.get_array(car, "oil_state")), 32);
    // The failed attempt without the hook did not count as a change; only the finished purchase
    // did.
    EXPECT_EQ(marks, 1);

    /* the car-setting natives came with it */
    m.log.clear();
    // Power cannot be worked out without the evaluation hook, and that is an error, not a power of
    // 0.
    EXPECT_EQ(m.call(car, "getCurrentPower", {}), -1);
    EXPECT_TRUE(m.saw("current car statistics unavailable"));
    game_set_car_eval_hook(car_eval, nullptr);
    AdhocValue out;
    // The hook's figure is in hundredths and is rounded to the nearest whole: 123.45 gives 123 and
    // 123.50 gives 124.
    for (auto c : {std::pair<int32_t, int64_t>{12345, 123}, {12350, 124}, {0, 0}}) {
        eval_power = c.first;
        ASSERT_EQ(m.call(car, "getCurrentPower", {}, &out), 1);
        EXPECT_EQ(out.payload.i, c.second);
    }

    /* riding car */
    ASSERT_EQ(m.call(m.garage(), "hasRidingCar", {}, &out), 1);
    EXPECT_EQ(out.payload.i, 0);
    // The garage holds one car, so index 1 is the first invalid one.
    EXPECT_EQ(m.call(m.garage(), "setRidingCar", {GameMachine::int_value(1)}), -1);
    EXPECT_TRUE(m.saw("invalid riding car index"));
    ASSERT_EQ(m.call(m.garage(), "setRidingCar", {GameMachine::int_value(0)}), 1);
    ASSERT_EQ(m.call(m.garage(), "hasRidingCar", {}, &out), 1);
    EXPECT_EQ(out.payload.i, 1);
    EXPECT_EQ(m.call(m.garage(), "addUsedCar", {GameMachine::int_value(3)}), -1);
    EXPECT_TRUE(m.saw("used car required"));
    // An empty car object is enough: addUsedCar takes the object it is given and numbers it as the
    // next car in the garage.
    AdhocObject *used = m.object("car");
    ASSERT_EQ(m.call(m.garage(), "addUsedCar", {GameMachine::obj_value(used)}), 1);
    EXPECT_EQ(m.get_int(used, "garage_index"), 1);

    /* a used preview: the hook gets the car's label, paint and the distance */
    m.set_int(car, "color_index", 3);
    ASSERT_EQ(m.call(car, "makeUsed", {GameMachine::int_value(1), GameMachine::int_value(0),
                                       GameMachine::int_value(48000)}),
              1);
    EXPECT_EQ(made.paint, 3);
    EXPECT_EQ(made.distance, 48000);
    EXPECT_EQ(m.get_int(car, "odometer"), 48000);
    ASSERT_EQ(m.call(car, "makeUsed", {GameMachine::int_value(1), GameMachine::int_value(0),
                                       GameMachine::int_value(-5)}),
              1);
    // The hook does not see the -5: a negative distance arrives as -1.
    EXPECT_EQ(made.distance, -1);
    game_set_make_car_hook(nullptr, nullptr);
    m.log.clear();
    // Without the hook the call fails even though this car was built before.
    EXPECT_EQ(m.call(car, "makeUsed", {}), -1);
    EXPECT_TRUE(m.saw("used preview construction failed"));
    // Clears the global hooks, the evaluation hook among them, for the tests that follow.
    game_set_race_hooks(nullptr);
}

TEST(GameNatives, ScriptsBuyACarAndSpendMoney)
{
    NativeMachine m;
    game_set_make_car_hook(make_car, &made);
    // The script adds 20000 to the money and keeps the total in left, buys a car through the
    // garage, and reads car_code from the object it got back. This shows that the natives' results
    // are usable as script values.
    ASSERT_EQ(m.run(R"(unit main [] {
        VARIABLE_PUSH [left] -1  VARIABLE_EVAL [game] -1  ATTRIBUTE_EVAL [incMoney]  INT_CONST 20000  CALL 1  ASSIGN_POP
        VARIABLE_PUSH [car] -1  VARIABLE_EVAL [game] -1  ATTRIBUTE_EVAL [garage]  ATTRIBUTE_EVAL [addNewCar]
          STRING_CONST "gt_r_99"  INT_CONST 1  CALL 2  ASSIGN_POP
        VARIABLE_PUSH [code] -1  VARIABLE_EVAL [car] -1  ATTRIBUTE_EVAL [car_code]  ASSIGN_POP
    })"),
              0)
        << m.all();
    EXPECT_EQ(m.root("left").payload.i, 20000);
    AdhocValue code = m.root("code");
    EXPECT_STREQ(adhoc_string_chars(&code), "gt_r_99");
    // Clearing the race hooks drops the car construction hook as well, which the failing script
    // below depends on.
    game_set_race_hooks(nullptr);
    /* without the hook the script stops with the native's text */
    EXPECT_LT(m.run(R"(unit main [] {
        VARIABLE_EVAL [game] -1  ATTRIBUTE_EVAL [garage]  ATTRIBUTE_EVAL [addNewCar]
          STRING_CONST "gt_r_99"  CALL 1  POP
    })"),
              0);
    EXPECT_TRUE(m.saw("error: original car construction failed")) << m.all();
}

// Covers how records are made on demand, and how sixteen of them decide whether a licence is
// passed.
TEST(GameNatives, RaceRecordUnitsAndLicences)
{
    NativeMachine m;
    AdhocObject *race_record = m.get_obj(m.game, "race_record");
    AdhocValue out;
    ASSERT_EQ(m.call(race_record, "getUnit", {m.str("race0007")}, &out), 1);
    // The unit is created by the first request for it. The same pointer is compared again below.
    AdhocObject *unit = adhoc_as_object(&out, ADHOC_KIND_OBJECT);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(m.get_str(unit, "label"), "race0007");
    // Initial values of an unused record. 0xFF0 shifted right by four bits is 255, the number that
    // best_position shows.
    EXPECT_EQ(m.get_int(unit, "original_record"), 0xFF0);
    EXPECT_EQ(m.get_int(unit, "best_position"), 255);
    EXPECT_EQ(m.get_int(unit, "best_time"), GAME_NO_TIME);
    EXPECT_FALSE(m.has_own(unit, "license_record"));
    // Record 7 is at index 7, so the list has grown to 8 entries to make room for it.
    EXPECT_EQ(adhoc_array_length(m.get_array(race_record, "records")), 8);
    ASSERT_EQ(m.call(race_record, "getUnit", {m.str("race0007")}, &out), 1);
    // A second request returns the same object. Scripts can therefore change a unit and find the
    // change later, as the licence part of this test does.
    EXPECT_EQ(adhoc_as_object(&out, ADHOC_KIND_OBJECT), unit);
    // A label that leads to no record gives nil, while an argument of the wrong type, further
    // down, is an error.
    ASSERT_EQ(m.call(race_record, "getUnit", {m.str("nodigits")}, &out), 1);
    EXPECT_EQ(out.tag, ADHOC_NIL);
    ASSERT_EQ(m.call(race_record, "getUnit", {m.str("race9999")}, &out), 1);
    EXPECT_EQ(out.tag, ADHOC_NIL); /* past the 768 records */
    EXPECT_EQ(m.call(race_record, "getUnit", {GameMachine::int_value(1)}), -1); /* the index native refuses */

    GameRaceHooks hooks = {};
    // Licences are told from races by this hook. With it set, a unit whose label it accepts also
    // gets a license_record of ten entries.
    hooks.licence_index = licence_index;
    game_set_race_hooks(&hooks);
    // Nothing has been driven yet, so the licence is not passed.
    ASSERT_EQ(m.call(race_record, "isLicensePassed", {m.str("l0b")}, &out), 1);
    EXPECT_EQ(out.payload.i, 0);
    // Runs from l0b0001 to l0b0016, one unit for each test of the licence. All sixteen have to be
    // passed.
    for (int t = 1; t <= 16; t++) {
        char id[16];
        snprintf(id, sizeof id, "l0b%04d", t);
        ASSERT_EQ(m.call(race_record, "getUnit", {m.str(id)}, &out), 1);
        AdhocObject *licence = adhoc_as_object(&out, ADHOC_KIND_OBJECT);
        ASSERT_EQ(adhoc_array_length(m.get_array(licence, "license_record")), 10);
        /* pass with gold (9) or the inherited pass (12) */
        m.set_int(licence, "original_record", t == 16 ? 0xCC1 : 0x991);
    }
    ASSERT_EQ(m.call(race_record, "isLicensePassed", {m.str("l0b")}, &out), 1);
    EXPECT_EQ(out.payload.i, 1);
    ASSERT_EQ(m.call(race_record, "getUnit", {m.str("l0b0003")}, &out), 1);
    // Spoils one test out of sixteen, which is enough to lose the licence. The value 13 is just
    // above the inherited pass of 12, so a check for "9 or more" would wrongly accept it.
    m.set_int(adhoc_as_object(&out, ADHOC_KIND_OBJECT), "original_record", 0xDD1); /* 13: not passed */
    ASSERT_EQ(m.call(race_record, "isLicensePassed", {m.str("l0b")}, &out), 1);
    EXPECT_EQ(out.payload.i, 0);
    EXPECT_EQ(m.call(race_record, "isLicensePassed", {}), -1);
    game_set_race_hooks(nullptr);
}

TEST(GameNatives, ElapsedDaysSinceTheGameStarted)
{
    NativeMachine m;
    AdhocObject *calendar = m.get_obj(m.game, "calendar");
    AdhocValue out;
    ASSERT_EQ(m.call(calendar, "getElapsedDate", {}, &out), 1);
    EXPECT_EQ(out.payload.i, 0);
    // From 2 April to 2 May is 30 days, counted from the start date 2005-04-02.
    m.set_obj(calendar, "today", m.int_array({2005, 5, 2}));
    ASSERT_EQ(m.call(calendar, "getElapsedDate", {}, &out), 1);
    EXPECT_EQ(out.payload.i, 30);
    // 30 February does not exist. The count falls back to 0, where dateToDay would raise an error.
    m.set_obj(calendar, "today", m.int_array({2005, 2, 30}));
    ASSERT_EQ(m.call(calendar, "getElapsedDate", {}, &out), 1);
    EXPECT_EQ(out.payload.i, 0);
}

TEST(GameNatives, CarSettingsPartsAndCopies)
{
    NativeMachine m;
    AdhocObject *car = m.object("car");
    game_register_car_setting_natives(m.vm, car);
    FullCarRecord record;
    // Every slot starts as 0xFF and only slot 2 gets real parts, so reading a slot other than the
    // active one finds nothing that fits.
    memset(&record, 0xFF, sizeof record);
    plat_write_u32le((uint8_t *)&record + FULL_CAR_ACTIVE_SETUP, 2);
    uint8_t *slot = record.setups[2].bytes;
    // A fitted part is two 32-bit words, the id and then the kind.
    plat_write_u32le(slot + 264, 0x4444); /* supercharger (kind 28) id */
    plat_write_u32le(slot + 268, 28);
    plat_write_u32le(slot + 120, 0x808); /* lightweight (kind 8) */
    plat_write_u32le(slot + 124, 8);
    // Twelve bytes of installed-part bits, 96 in all. Byte 5 with value 4 is bit 5 * 8 + 2 = 42.
    uint8_t *bits = (uint8_t *)&record + 1164;
    memset(bits, 0, 12);
    bits[5] = 0x04; /* bit 42 */
    game_write_blob(m.vm, car, "full_car_kz7", &record, sizeof record);

    /* the parts list: (id, kind, stage) */
    std::vector<uint8_t> parts(8 + 3 * 16, 0);
    plat_write_u32le(parts.data(), 3);
    // The last entry repeats id 0x808 with another kind. A search by id alone could take its stage
    // 5 for the part of kind 8.
    const uint32_t kEntries[3][3] = {{0x808, 8, 0}, {0x4444, 28, 2}, {0x808, 9, 5}};
    for (int i = 0; i < 3; i++)
        for (int k = 0; k < 3; k++)
            plat_write_u32le(parts.data() + 8 + 16 * i + 4 * k, kEntries[i][k]);
    int caches = 0;
    AdhocValue cache;
    // Passed to the callback as plain data, since a lambda used as a native function cannot
    // capture.
    struct Cache {
        std::vector<uint8_t> *parts;
        int *count;
    } cache_data = {&parts, &caches};
    // The native that getEquipedParts calls when the parts list is not there yet. It stores the
    // list on the car and counts its calls.
    adhoc_make_native(&cache, m.vm, "_cacheSettingParts",
                      [](AdhocContext *vm, AdhocObject *self, void *data, int32_t, AdhocValue *, AdhocValue *out) {
                          Cache *c = (Cache *)data;
                          (*c->count)++;
                          game_write_blob(vm, self, "_setting_car_parts_kz7", c->parts->data(), c->parts->size());
                          adhoc_make_nil(out);
                          return 0;
                      },
                      &cache_data);
    AdhocValue bound;
    // Binds the function to this car, so self in the callback is the car whose blob has to be
    // written.
    adhoc_bind_method(&bound, m.vm, car, &cache);
    m.set(car, "_cacheSettingParts", bound);

    AdhocValue out;
    // The answer is the stage plus one, which leaves 0 for "nothing fitted": stage 2 gives 3 and
    // stage 0 gives 1. Kinds that are not fitted, and the unknown kind 99, give 0.
    const struct {
        int64_t kind;
        int64_t stage_plus_one;
    } kEquipped[] = {{28, 3}, {8, 1}, {1, 0}, {12, 0}, {99, 0}};
    for (const auto &c : kEquipped) {
        ASSERT_EQ(m.call(car, "getEquipedParts", {GameMachine::int_value(c.kind)}, &out), 1) << m.all();
        EXPECT_EQ(out.payload.i, c.stage_plus_one) << c.kind;
    }
    // Five questions but one call, so the list is kept on the car after the first use.
    EXPECT_EQ(caches, 1);

    /* installed bits: name-table byte 124 + kind - 1 is the kind's first bit */
    static CoreNameTables names;
    // 255 marks a kind without bits of its own, which is why kind 3 below is not found.
    memset(names.bytes, 255, sizeof names.bytes);
    names.bytes[124 + 8 - 1] = 40;
    core_set_name_tables(&names);
    // Kind 8 starts at bit 40, so stage 2 is bit 42, which is set, and stage 1 is bit 41, which is
    // clear. Stage 56 would be bit 96, one past the 96 bits, and must give 0 and not read beyond
    // them.
    const struct {
        int64_t kind, stage, having;
    } kHaving[] = {{8, 2, 1}, {8, 1, 0}, {8, 56, 0}, {3, 0, 0}, {0, 0, 0}};
    for (const auto &c : kHaving) {
        ASSERT_EQ(m.call(car, "isHavingParts", {GameMachine::int_value(c.kind), GameMachine::int_value(c.stage)}, &out),
                  1);
        EXPECT_EQ(out.payload.i, c.having) << c.kind << "/" << c.stage;
    }
    core_set_name_tables(nullptr);
    // Without the name tables the answer is unknown, so this is an error and not a plain "no".
    EXPECT_EQ(m.call(car, "isHavingParts", {GameMachine::int_value(8), GameMachine::int_value(2)}), -1);
    EXPECT_EQ(m.call(car, "isHavingParts", {GameMachine::int_value(8)}), -1);

    /* copyFrom takes the other car's data, not its natives */
    AdhocObject *other = m.object("car");
    m.set_str(other, "car_code", "gt_r_99");
    m.set_obj(other, "oil_state", m.int_array({1, 2, 3}));
    AdhocObject *sub = m.child(other, "setting");
    m.set_int(sub, "level", 4);
    // The source car gets natives too, so copying everything would put natives bound to the other
    // car into this one.
    game_register_car_setting_natives(m.vm, other);
    ASSERT_EQ(m.call(car, "copyFrom", {GameMachine::obj_value(other)}), 1);
    EXPECT_EQ(m.get_str(car, "car_code"), "gt_r_99");
    EXPECT_EQ(m.ints(m.get_array(car, "oil_state")), (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(m.get_int(m.get_obj(car, "setting"), "level"), 4);
    // The nested object has to be a new one. If both cars shared it, changing a setting on one
    // would change the other.
    EXPECT_NE(m.get_obj(car, "setting"), sub);
    /* the natives still belong to the car itself */
    AdhocValue cached = m.get(car, "_cacheSettingParts");
    // The bound method set up above must survive the copy.
    EXPECT_EQ(adhoc_object_kind(adhoc_as_object(&cached, ADHOC_KIND_BOUND_METHOD)), ADHOC_KIND_BOUND_METHOD);
    EXPECT_EQ(m.call(car, "copyFrom", {GameMachine::int_value(1)}), -1);
}

TEST(GameNatives, FavouritesKeepUpToThirtyTwoKeys)
{
    // Reached through the host pointer of the hooks, because the hook functions cannot capture
    // local variables.
    struct Host {
        int changes = 0;
    } host;
    GameFavoritesHooks hooks = {};
    hooks.host = &host;
    // "car12" becomes key 12. A label that does not start with "car" gets SPEC_CODE_NONE, meaning
    // there is no such car.
    hooks.label_to_key = [](void *, const char *label) -> uint64_t {
        return strncmp(label, "car", 3) == 0 ? (uint64_t)atoi(label + 3) : SPEC_CODE_NONE;
    };
    // The reverse of label_to_key. The list stores keys, so it is needed whenever labels are asked
    // for.
    hooks.key_to_label = [](AdhocValue *out, AdhocContext *vm, void *, uint64_t key) {
        std::string label = "car" + std::to_string(key);
        adhoc_make_string(out, vm, label.c_str());
    };
    hooks.changed = [](void *h) { static_cast<Host *>(h)->changes++; };
    GameMachine m;
    AdhocObject *favorites = m.child(m.game, "favorite_car");
    game_bind_favorites_natives(m.vm, favorites, &hooks);
    // Binding also creates the list, so append finds one ready.
    EXPECT_NE(m.get_array(favorites, "codes"), nullptr);
    AdhocValue out;
    // Tries one more than the limit. Calls 0 to 31 return 1, and the last one returns 0 and is no
    // script error.
    for (int i = 0; i < 33; i++) {
        ASSERT_EQ(m.call(favorites, "append", {m.str("car" + std::to_string(i))}, &out), 1);
        EXPECT_EQ(out.payload.i, i < 32) << i;
    }
    ASSERT_EQ(m.call(favorites, "append", {m.str("car3")}, &out), 1);
    EXPECT_EQ(out.payload.i, 0);
    ASSERT_EQ(m.call(favorites, "isFull", {}, &out), 1);
    EXPECT_EQ(out.payload.i, 1);
    ASSERT_EQ(m.call(favorites, "remove", {m.str("car3")}, &out), 1);
    EXPECT_EQ(out.payload.i, 1);
    // Removing a car that is no longer there returns 0 and reports no change.
    ASSERT_EQ(m.call(favorites, "remove", {m.str("car3")}, &out), 1);
    EXPECT_EQ(out.payload.i, 0);
    ASSERT_EQ(m.call(favorites, "has", {m.str("car4")}, &out), 1);
    EXPECT_EQ(out.payload.i, 1);
    // An unknown label is simply not in the list; the question does not fail.
    ASSERT_EQ(m.call(favorites, "has", {m.str("boat")}, &out), 1);
    EXPECT_EQ(out.payload.i, 0);
    ASSERT_EQ(m.call(favorites, "getSize", {}, &out), 1);
    EXPECT_EQ(out.payload.i, 31);
    // 32 successful appends and one successful remove. The refused appends and the second remove
    // did not call the hook.
    EXPECT_EQ(host.changes, 33);
    ASSERT_EQ(m.call(favorites, "buildLabelList", {}, &out), 1);
    AdhocObject *labels = adhoc_as_object(&out, ADHOC_KIND_ARRAY);
    ASSERT_EQ(adhoc_array_length(labels), 31);
    AdhocValue first;
    // The list keeps its order and closes the gap: with car3 gone, index 3 now holds car4.
    adhoc_array_get(&first, labels, 3);
    EXPECT_STREQ(adhoc_string_chars(&first), "car4");
    /* a car object answers by its car_code */
    AdhocObject *car = m.object("car");
    m.set_str(car, "car_code", "car9");
    ASSERT_EQ(m.call(favorites, "has", {GameMachine::obj_value(car)}, &out), 1);
    EXPECT_EQ(out.payload.i, 1);
    // Starts ahead of clear and append, so the exact comparison below also shows that those two
    // print nothing.
    testing::internal::CaptureStderr();
    ASSERT_EQ(m.call(favorites, "clear", {}), 1);
    ASSERT_EQ(m.call(favorites, "append", {m.str("car5")}), 1);
    ASSERT_EQ(m.call(favorites, "dump", {}), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "favorites: car5\n");
}

TEST(GameNatives, ResetPadConfigWritesThePlayersDefaults)
{
    GameMachine m;
    AdhocObject *option = m.child(m.game, "option");
    game_register_pad_natives(m.vm, option);
    // Players count from zero, so 1 writes the arrays that end in 2p. The missing pad_buttons_1p
    // shows that the other player is left alone.
    ASSERT_EQ(m.call(option, "resetPadConfig", {GameMachine::int_value(1)}), 1);
    EXPECT_EQ(m.ints(m.get_array(option, "pad_buttons_2p")),
              (std::vector<int64_t>{9, -1, 15, 17, -1, 1, -1, 0, 2, 3, 10, -1, 7, 6, 4, 5}));
    EXPECT_EQ(m.ints(m.get_array(option, "pad_analog_2p")), (std::vector<int64_t>{-2, -1, -1, -1, 4, 5}));
    EXPECT_EQ(m.get_array(option, "pad_buttons_1p"), nullptr);
    // There are two players, so index 2 is refused, and so is a call without an index.
    EXPECT_EQ(m.call(option, "resetPadConfig", {GameMachine::int_value(2)}), -1);
    EXPECT_EQ(m.call(option, "resetPadConfig", {}), -1);
}

// Checks how a date before today is turned into a place in the list of past events, and which
// inputs count as errors.
TEST(GameCalendar, ConsoleDiaryEntriesBeforeToday)
{
    GameMachine m;
    AdhocObject *calendar = m.child(m.game, "calendar");
    m.set_obj(calendar, "today", m.int_array({2005, 4, 12}));
    std::vector<AdhocValue> events;
    // Entry e starts with e + 1 and ends with 0x100 + e, whose low byte is e. That is why the
    // check below expects out[15] to be one less than out[0].
    for (int e = 0; e < 3; e++) {
        std::vector<int64_t> data(16, 0);
        data[0] = e + 1;
        data[15] = 0x100 + e; /* only the low byte is kept */
        events.push_back(GameMachine::obj_value(m.int_array(data)));
    }
    m.set_obj(calendar, "original_events", m.array(events));
    auto date = [](int y, int mo, int d) {
        return std::vector<AdhocValue>{GameMachine::int_value(y), GameMachine::int_value(mo), GameMachine::int_value(d)};
    };
    uint8_t out[16];
    core_set_calendar(nullptr);
    // This date is found once a calendar is set, so the -1 comes from the missing calendar alone.
    EXPECT_EQ(game_calendar_event(m.vm, calendar, 3, date(2005, 4, 11).data(), out), -1);
    // Static, so it stays valid while the core holds the pointer, and it starts out as zeros.
    static CoreCalendar table;
    core_set_calendar(&table);
    // The list ends with yesterday and goes back one day per entry. With three entries and today
    // on the 12th, the 11th is index 2 (kind 3) and the 9th is index 0 (kind 1). The 8th lies
    // before the list and gives 0. A date that does not exist, or one holding a double, gives -1,
    // while no date at all gives 0.
    const struct {
        std::vector<AdhocValue> args;
        int result;
        int kind; /* byte 0 of the entry found */
    } kCases[] = {
        {date(2005, 4, 11), 1, 3}, /* yesterday: the last entry */
        {date(2005, 4, 9), 1, 1},  /* three days ago: the first */
        {date(2005, 4, 8), 0, 0},  /* before the history */
        {date(2005, 4, 12), 0, 0}, /* today never has one */
        {date(2005, 4, 20), 0, 0},
        {{}, 0, 0},
        {date(2005, 2, 30), -1, 0},
        {{GameMachine::double_value(2005.0), GameMachine::int_value(4), GameMachine::int_value(11)}, -1, 0},
    };
    for (const auto &c : kCases) {
        // Overwrites the entry of the previous case, so old bytes cannot pass for a new result.
        memset(out, 0xEE, sizeof out);
        EXPECT_EQ(game_calendar_event(m.vm, calendar, (int32_t)c.args.size(), c.args.data(), out), c.result);
        if (c.result == 1) {
            EXPECT_EQ(out[0], c.kind);
            EXPECT_EQ(out[15], c.kind - 1);
        }
    }
    /* an entry that is not 16 numbers, or today that is not three ints */
    AdhocObject *list = m.get_array(calendar, "original_events");
    AdhocValue short_entry = GameMachine::obj_value(m.int_array({1, 2, 3}));
    // Replaces the entry for yesterday, the one that the next call looks up.
    adhoc_array_set(list, 2, &short_entry);
    EXPECT_EQ(game_calendar_event(m.vm, calendar, 3, date(2005, 4, 11).data(), out), -1);
    m.set_obj(calendar, "today", m.array({GameMachine::double_value(2005), GameMachine::int_value(4),
                                          GameMachine::int_value(12)}));
    // The same call without a date returned 0 in the table above. The -1 shows that today itself
    // is checked as well.
    EXPECT_EQ(game_calendar_event(m.vm, calendar, 0, nullptr, out), -1);
    // Leaves no calendar set for the tests that run later.
    core_set_calendar(nullptr);
}

// Each hook works on a copy of the record stored on the car. The test checks which calls store
// that copy again and which throw it away.
TEST(GameNatives, CarHooksReadAndWriteTheRecord)
{
    GameMachine m;
    AdhocObject *car = m.object("car");
    FullCarRecord record;
    memset(&record, 0, sizeof record);
    plat_write_u32le((uint8_t *)&record + FULL_CAR_ACTIVE_SETUP, 0);
    // The starting number for the model hook below, which returns it plus the index.
    record.setups[0].bytes[298] = 12;
    game_write_blob(m.vm, car, "full_car_kz7", &record, sizeof record);
    float values[12];
    int32_t figures[3];
    // Without hooks these calls return 0, meaning "not available", and are no script errors.
    EXPECT_EQ(game_car_model_values(m.vm, car, values), 0);
    EXPECT_EQ(game_evaluate_owned_car(m.vm, car, figures), 0);
    EXPECT_EQ(game_apply_part_defaults(m.vm, car), 0);
    EXPECT_EQ(game_car_engine_curve(m.vm, car, 1, 0, reinterpret_cast<EngineCurveData *>(values)), 0);
    EXPECT_EQ(game_make_car_available(), 0);

    // Reads byte 298 of the record, so a right answer also shows that the hook was given the car's
    // own record.
    game_set_car_model_hook([](void *, const FullCarRecord *r, float out[12]) {
        for (int i = 0; i < 12; i++)
            out[i] = r->setups[0].bytes[298] + i;
        return 1;
    }, nullptr);
    // Changes the record it is given. The new byte reaches the car only if the caller writes the
    // record back.
    game_set_part_defaults_hook([](void *, FullCarRecord *r) {
        r->setups[0].bytes[272] = 0x77; /* a new reverse ratio */
        return 1;
    }, nullptr);
    // Leaves a trace of its arguments in the record: kind 1 with value 3 gives 13, and kind 2 with
    // value 3 would give 23.
    game_set_engine_curve_hook([](void *, FullCarRecord *r, int32_t kind, int32_t value, EngineCurveData *) {
        r->setups[0].bytes[274] = (uint8_t)(kind * 10 + value);
        return 1;
    }, nullptr);
    ASSERT_EQ(game_car_model_values(m.vm, car, values), 1);
    // 12 from the record plus index 11.
    EXPECT_EQ(values[11], 23.0f);
    ASSERT_EQ(game_apply_part_defaults(m.vm, car), 1);
    FullCarRecord back;
    // Reads the blob again, so the check is on what was stored and not on the copy the hook
    // changed.
    ASSERT_EQ(game_read_full_car(m.vm, car, &back), 1);
    EXPECT_EQ(back.setups[0].bytes[272], 0x77);
    /* only kind 1 writes the record back */
    ASSERT_EQ(game_car_engine_curve(m.vm, car, 2, 3, reinterpret_cast<EngineCurveData *>(values)), 1);
    ASSERT_EQ(game_read_full_car(m.vm, car, &back), 1);
    // The hook ran and set 23 in its copy, yet the stored byte is still 0: the change was dropped
    // for kind 2.
    EXPECT_EQ(back.setups[0].bytes[274], 0);
    ASSERT_EQ(game_car_engine_curve(m.vm, car, 1, 3, reinterpret_cast<EngineCurveData *>(values)), 1);
    ASSERT_EQ(game_read_full_car(m.vm, car, &back), 1);
    EXPECT_EQ(back.setups[0].bytes[274], 13);
    // One call removes the car hooks too, as the last check shows by getting 0 again.
    game_set_race_hooks(nullptr);
    EXPECT_EQ(game_car_model_values(m.vm, car, values), 0);
}
