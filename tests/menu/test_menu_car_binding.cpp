/* Binding the cars of the player's garage: labels, names and base price,
 * then the natives the tuning, dealer and garage pages call on a bound
 * car, over small catalogue tables and whole car records. */
#include "menu_cars_support.h"

#include <cmath>

namespace {

// All bits set marks an empty slot in a car record, so a turbine, wing or wheel slot holding this
// value has nothing fitted.
const uint64_t kNoKey = UINT64_MAX;

// SetUp lays out the catalogue files and name tables, and a test then opens the career project and
// binds cars against them. A test that wants a different table has to swap it in before
// open_career(), as the eleven-byte tuner list test does.
class MenuCarBindingTest : public MenuCarsTest {
  protected:
    void SetUp() override
    {
        // The shared fixture runs first because replace() can swap the body of a file only once it
        // is in the volume.
        MenuCarsTest::SetUp();
        const std::string root = "/specdb/VX8_US2560/";
        // Label to row id. "rowless" has an id here but no row 103 in the table below, so its
        // label resolves and its binding then fails on the price row.
        replace("GENERIC_CAR.idi", fixture_vxid({{"car_a", 100}, {"car_b", 101}, {"both", 102}, {"rowless", 103}}));
        // The u32 at 8 is the base price: 25000 for car_a, 31000 for car_b, and left at zero for
        // "both", which therefore binds with price 0. The byte at 16 is the car's own tuner: 1 is
        // Works, 2 is Spoon, and car_b's zero is "nothing".
        replace("GENERIC_CAR.dbt",
                fixture_vxdb(24, {{100, RowBytes(24)
                                            .u64(0, spec_key(36, 500))
                                            .u32(8, 25000)
                                            .u16(12, 1999)
                                            .u8(14, 2)
                                            .u8(16, 1)
                                            .u8(17, 101)
                                            .u8(18, 0x01)
                                            .u8(20, 3)
                                            .b},
                                  {101, RowBytes(24).u64(0, spec_key(36, 501)).u32(8, 31000).u8(17, 2).u8(23, 1).b},
                                  {102, RowBytes(24).u64(0, spec_key(36, 500)).u8(16, 2).u8(18, 0x10).u8(21, 1).b}}));
        // The u32 at 0 picks the full name and the u32 at 8 the short name, both as indexes into
        // the string file below. Index 0 gives all three cars "Full A"; car_b's 4 gives "Car `05"
        // and the 5 of "both" gives "Car `x5".
        replace("CAR_NAME_american.dbt", fixture_vxdb(16, {{100, RowBytes(16).u32(0, 0).u32(8, 1).b},
                                                           {101, RowBytes(16).u32(0, 0).u32(8, 4).b},
                                                           {102, RowBytes(16).u32(0, 0).u32(8, 5).b}}));
        replace("american_StrDB.sdb", fixture_vxst({"Full A", "Car A", "Car B", "Both", "Car `05", "Car `x5"}));
        // Row 5 carries catalogue car 101's key, so a record keyed spec_key(38, 5) is treated as
        // car_b. There is no row 6, which the aspiration test uses for its unresolvable prepared
        // car.
        volume.add_path(root + "ENEMY_CARS.dbt", fixture_vxdb(8, {{5, RowBytes(8).u64(0, spec_key(0, 101)).b}}), false);
        /* tuners 2 and 3 for car_a; "both" lists 3 and the unnamed 6 */
        volume.add_path(root + "TUNER_LIST.dbt",
                        fixture_vxdb(10, {{100, RowBytes(10).u8(0, 2).u8(1, 3).b}, {102, RowBytes(10).u8(0, 3).u8(1, 6).b}}),
                        false);
        // The records built by record_of() point at row 602, whose u16 at 0 is the 4600 that
        // getLength answers. Row 600 has its figure at offset 8 instead, so reading the wrong row
        // or offset gives a different length.
        replace("CHASSIS.dbt", fixture_vxdb(16, {{600, RowBytes(16).u16(8, 4400).b},
                                                 {601, RowBytes(16).b},
                                                 {602, RowBytes(16).u16(0, 4600).b}}));
        /* car_a's parts: gear stage 0 only, turbines 1 and 2, lightweight
         * 0 and 1, one suspension of stage 1 */
        RowBytes parts(8 + 6 * 16);
        // The file starts with an 8-byte header whose first word is the entry count; the 16-byte
        // entries follow.
        parts.u32(0, 6);
        // Row id, part kind, stage. Entry 2 starts at 8 + 16 * 2 = 40 and says that row 31 is a
        // turbine (kind 14) of stage 2.
        const uint32_t entries[6][3] = {{20, 11, 0}, {30, 14, 1}, {31, 14, 2}, {40, 8, 0}, {41, 8, 1}, {50, 3, 1}};
        for (int i = 0; i < 6; i++)
            parts.u32(8 + 16 * i, entries[i][0]).u32(12 + 16 * i, entries[i][1]).u32(16 + 16 * i, entries[i][2]);
        // The file is named by the car's row id in sixteen hex digits: 0x64 is 100, car_a. A
        // spec_id without such a file makes the catalogue natives report a missing parts list.
        replace("0000000000000064", parts.b);
        // The 1800 in this row is a decoy: gear has the flat price rule, so getPartsPrice must
        // answer 30000 and not this figure.
        volume.add_path(root + "GEAR.dbt", fixture_vxdb(59, {{20, RowBytes(59).u16(12, 1800).b}}), false);
        // Row 30 prices the stage 1 turbine at 4200. Row 31, the stage 2 turbine, is left out on
        // purpose so that its price comes back as -1.
        replace("TURBINEKIT.dbt", fixture_vxdb(58, {{30, RowBytes(58).u8(9, 1).u16(12, 4200).b}}));

        // The table names sit in 24-byte slots, and slot 6 is the one a spec_key(6, ...) chassis
        // key refers to.
        put_name(names, 219 + 24 * 6, "CHASSIS");
        const char *tuners[] = {"nothing", "Works", "Spoon", "Mugen"};
        for (int i = 0; i < 4; i++)
            put_name(names, 9723 + 24 * i, tuners[i]);
        // The order matters: a category's position is also its wheel slot in the record, so
        // "Racing" at 1 means the second of the four wheel keys.
        const char *categories[] = {"Sports", "Racing", "Dirt", "Snow"};
        for (int i = 0; i < 4; i++)
            put_name(names, 15867 + 24 * i, categories[i]);
        // One byte per part category, counted from 186. Categories 1 and 32 get different values,
        // 3 and 7, so the tests can check both ends of the range; 0 and 33 lie outside it and
        // answer 0.
        names.bytes[186 + 1] = 3;
        names.bytes[186 + 32] = 7;
        // Writes a price rule id as four little-endian bytes. Kinds count from 1, so kind 11 lands
        // at byte 40 and kind 14 at byte 52.
        auto rule = [&](int kind, uint32_t id) {
            for (int i = 0; i < 4; i++)
                names.bytes[4 * (kind - 1) + i] = uint8_t(id >> (8 * i));
        };
        rule(11, 0x44A458); /* a flat price */
        rule(14, 0x44A358); /* the u16 at 12 */
        core_set_name_tables(&names);
    }

    /* replaces the body of a file the shared fixture added */
    void replace(const char *name, const std::vector<uint8_t> &data)
    {
        // Matches on the bare file name, not the path, and stops at the first hit.
        for (FixtureVolumeEntry &e : volume.entries)
            if (e.kind != 0 && e.name == name) {
                e.data = data;
                return;
            }
        // This marks the test as failed but does not stop it, so a misspelt name shows up here and
        // probably again in later expectations.
        ADD_FAILURE() << name;
    }

    AdhocObject *garage() { return path({"main", "game", "garage"}); }

    AdhocObject *new_car() { return pinned_object("car"); }

    void set(AdhocObject *object, const char *name, const AdhocValue &v) { adhoc_set_member(host->vm, object, name, &v); }

    /* a whole record: car key and turbine of every setting, active index */
    static FullCarRecord record_of(uint64_t car_key, uint32_t active, uint64_t turbine = kNoKey)
    {
        // Each setting gets the same keys: the car at 0, the chassis at 48, the turbine at 176 and
        // the wing at 256. After the settings come four wheel keys at 1128 to 1159 and the active
        // index at 1160. An index of 2 is accepted by the natives and 3 is refused, which tests
        // use to build a broken record.
        FullCarRecord record = {};
        for (CarSetupSlot &slot : record.setups) {
            put_u64(slot.bytes, car_key);
            put_u64(slot.bytes + 48, spec_key(6, 602));
            put_u64(slot.bytes + 176, turbine);
            put_u64(slot.bytes + 256, kNoKey);
        }
        uint8_t *bytes = reinterpret_cast<uint8_t *>(&record);
        for (int w = 0; w < 4; w++)
            put_u64(bytes + 1128 + 8 * w, kNoKey);
        for (int i = 0; i < 4; i++)
            bytes[1160 + i] = uint8_t(active >> (8 * i));
        return record;
    }

    // Stores the low byte first whatever the machine's own byte order, to match the record's
    // layout.
    static void put_u64(uint8_t *at, uint64_t v)
    {
        for (int i = 0; i < 8; i++)
            at[i] = uint8_t(v >> (8 * i));
    }

    // The inverse of put_u64: it starts at the top byte so that each shift moves the earlier bytes
    // up.
    static uint64_t get_u64(const uint8_t *at)
    {
        uint64_t v = 0;
        for (int i = 7; i >= 0; i--)
            v = v << 8 | at[i];
        return v;
    }

    /* a car bound through the garage's _bindCar, with a record */
    AdhocObject *bound_car(const char *label, const FullCarRecord *record = nullptr)
    {
        // The label and the record are both on the object before _bindCar runs. Without a record
        // the car still binds, but natives that need an owned car refuse it, and several tests
        // rely on that.
        AdhocObject *car = new_car();
        set(car, "car_code", text(label));
        if (record) {
            EXPECT_TRUE(menu_game_write_blob(host->vm, car, "full_car_kz7", record, sizeof *record));
        }
        AdhocValue arg, out;
        adhoc_make_object_value(&arg, car);
        EXPECT_EQ(call(garage(), "_bindCar", {arg}, &out), 0) << all_script_lines();
        // Binding must hand back the very object it was given, not a copy, because callers go on
        // using the car they passed in.
        EXPECT_EQ(adhoc_as_object(&out, ADHOC_KIND_OBJECT), car);
        return car;
    }

    // Reads a fresh copy of what is stored on the car, so changes to the result do not reach the
    // car. If the read fails, the expectation fails and the caller gets whatever is in the record,
    // which starts zeroed.
    FullCarRecord stored_record(AdhocObject *car)
    {
        FullCarRecord record = {};
        EXPECT_TRUE(menu_game_read_full_car(host->vm, car, &record));
        return record;
    }


    // Calls a native that answers an array and joins its elements with commas, for example
    // "Works,Spoon,Mugen". A failed call becomes "error: " plus the last script line, the form
    // fails_with() expects. An answer that is no array gives an empty string, the same as an empty
    // array.
    std::string list_text(AdhocObject *car, const char *name)
    {
        AdhocValue out;
        if (call(car, name, {}, &out) < 0)
            return "error: " + (script_lines.empty() ? std::string("?") : script_lines.back());
        AdhocObject *array = adhoc_as_object(&out, ADHOC_KIND_ARRAY);
        std::string s;
        for (int32_t i = 0; array && i < adhoc_array_length(array); i++) {
            AdhocValue item;
            adhoc_array_get(&item, array, i);
            s += (i ? "," : "") + as_text(item);
        }
        return s;
    }
};

/* an error's line ends with the native's text */
::testing::AssertionResult fails_with(const std::string &answer, const char *text)
{
    // Used in the failure message alone. The check itself asks for the "error: " prefix and the
    // text at the very end, and lets anything stand between them. The size test comes first
    // because the subtraction would wrap round on a shorter answer.
    const std::string tail = std::string("error: ") + text;
    if (answer.size() >= strlen(text) && answer.compare(answer.size() - strlen(text), strlen(text), text) == 0 &&
        answer.rfind("error: ", 0) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "answer \"" << answer << "\", wanted " << tail;
}

// Stands in for a native to show whether it gets called: if it is, the caller's answer turns into
// this error.
int32_t erring_native(AdhocContext *ctx, AdhocObject *, void *, int32_t, AdhocValue *, AdhocValue *out)
{
    adhoc_make_nil(out);
    return adhoc_error(ctx, "test native called");
}

// Stands in for isHavingParts and claims that the car has whatever part is asked about.
int32_t true_native(AdhocContext *, AdhocObject *, void *, int32_t, AdhocValue *, AdhocValue *out)
{
    adhoc_make_int(out, 1);
    return 0;
}

// A car may name itself by text in car_code or code, or by a number in code together with a table
// number. Whichever is used, binding leaves the numeric spec_id and the label in car_code.
TEST_F(MenuCarBindingTest, BindingResolvesTheLabelAndSetsTheCarsNames)
{
    ASSERT_NE(open_career(), nullptr);
    const struct {
        const char *member;
        AdhocValue code;
        int table; /* -1: none */
        const char *spec_id, *label, *short_name, *no_year, *price;
    } cases[] = {
        {"car_code", text("car_a"), -1, "100", "car_a", "Car A", "Car A", "25000"},
        {"code", text("car_b"), -1, "101", "car_b", "Car `05", "Car ", "31000"},
        /* a grave accent before a letter is no model year */
        {"code", integer(102), 0, "102", "both", "Car `x5", "Car `x5", "0"},
    };
    for (const auto &c : cases) {
        AdhocObject *car = new_car();
        set(car, c.member, c.code);
        if (c.table >= 0)
            set(car, "table", integer(c.table));
        AdhocValue arg;
        adhoc_make_object_value(&arg, car);
        EXPECT_EQ(answer_of(garage(), "_bindCar", {arg}), "car") << c.label;
        EXPECT_EQ(member_text(car, "spec_id"), c.spec_id);
        EXPECT_EQ(member_text(car, "car_code"), c.label);
        EXPECT_EQ(member_text(car, "name"), "Full A");
        EXPECT_EQ(member_text(car, "short_name"), c.short_name);
        EXPECT_EQ(member_text(car, "short_name_no_year"), c.no_year);
        EXPECT_EQ(member_text(car, "original_base_price"), c.price);
        // A sample of the bound natives: "(none)" is what member_text gives for a member that is
        // not there.
        for (const char *native : {"getCatPs", "getPartsPrice", "isTurbo", "setWing", "isExistParts",
                                   "_getSettingPartRow", "getColorName", "_markDirty", "getEquipedParts"})
            EXPECT_NE(member_text(car, native), "(none)") << native;
        /* the game state's getCurrentPower replaced the figure native,
         * which would answer 0 for a car without a record */
        EXPECT_TRUE(fails_with(answer_of(car, "getCurrentPower", {}), "current car statistics unavailable"));
    }
}

// A bare row number is not enough: code 100 is refused without a table and with table 38, while
// table 0 is accepted in the test above. In car_code a number is refused even when it matches a
// row.
TEST_F(MenuCarBindingTest, CarsThatCannotBeBoundSayWhy)
{
    ASSERT_NE(open_career(), nullptr);
    const struct {
        const char *member;
        AdhocValue code;
        int table; /* -1: none */
        const char *error;
    } cases[] = {
        {"code", integer(100), 38, "unsupported car key in imported garage"},
        {"code", integer(100), -1, "unsupported car key in imported garage"},
        {"code", integer(999), 0, "unsupported car key in imported garage"},
        {"code", integer(-1), 0, "unsupported car key in imported garage"},
        {"car_code", text("no_such_car"), -1, "unsupported car key in imported garage"},
        {"car_code", num(100), -1, "unsupported car key in imported garage"},
        {"car_code", text("rowless"), -1, "original car price row unavailable"},
    };
    for (const auto &c : cases) {
        AdhocObject *car = new_car();
        set(car, c.member, c.code);
        if (c.table >= 0)
            set(car, "table", integer(c.table));
        AdhocValue arg;
        adhoc_make_object_value(&arg, car);
        EXPECT_TRUE(fails_with(answer_of(garage(), "_bindCar", {arg}), c.error)) << c.error;
    }
    // Neither a missing argument nor a label in place of the car object is accepted.
    EXPECT_TRUE(fails_with(answer_of(garage(), "_bindCar", {}), "car binding requires a car"));
    EXPECT_TRUE(fails_with(answer_of(garage(), "_bindCar", {text("car_a")}), "car binding requires a car"));
}

TEST_F(MenuCarBindingTest, TheCareerBinderBindsEveryGarageCar)
{
    ASSERT_NE(open_career(), nullptr);
    // The bad car stands between the two good ones, with a nil beside it, so b gets its spec_id
    // only if the binder carries on past both.
    AdhocObject *a = new_car(), *bad = new_car(), *b = new_car();
    set(a, "car_code", text("car_a"));
    set(bad, "car_code", text("no_such_car"));
    set(b, "code", text("car_b"));
    AdhocObject *list = adhoc_new_array(host->vm);
    AdhocValue v;
    for (AdhocObject *car : {a, (AdhocObject *)nullptr, bad, b}) {
        if (car)
            adhoc_make_object_value(&v, car);
        else
            adhoc_make_nil(&v);
        adhoc_array_push(host->vm, list, &v);
    }
    adhoc_make_object_value(&v, list);
    set(garage(), "cars", v);
    // Cleared so that the message looked for below can come only from this run of the binder.
    script_lines.clear();
    menu_bind_garage(host, garage());
    EXPECT_EQ(member_text(a, "spec_id"), "100");
    EXPECT_EQ(member_text(b, "spec_id"), "101");
    EXPECT_EQ(member_text(bad, "spec_id"), "(none)");
    EXPECT_NE(all_script_lines().find("unsupported car key in imported garage"), std::string::npos);
}

// The record's car key decides here, not the label the car was bound with: car_a with key
// spec_key(0, 101) answers as car_b does. Of the three aspiration answers exactly one is true, and
// a fitted turbine turns car_a from naturally aspirated to turbo.
TEST_F(MenuCarBindingTest, AspirationAndOpenTopFollowTheActiveSetting)
{
    ASSERT_NE(open_career(), nullptr);
    const uint64_t turbine = spec_key(14, 30);
    const struct {
        const char *label;
        uint64_t key, turbine;
        const char *na, *supercharger, *turbo, *open;
    } cases[] = {
        {"car_a", spec_key(0, 100), kNoKey, "true", "false", "false", "false"},
        {"car_a", spec_key(0, 100), turbine, "false", "false", "true", "false"},
        /* the standard supercharger of car_b's row */
        {"car_a", spec_key(0, 101), kNoKey, "false", "true", "false", "false"},
        /* a prepared car stands for the catalogue car of its row */
        {"car_a", spec_key(38, 5), kNoKey, "false", "true", "false", "false"},
        {"car_a", spec_key(0, 102), kNoKey, "true", "false", "false", "true"},
    };
    for (const auto &c : cases) {
        FullCarRecord record = record_of(c.key, 1, c.turbine);
        AdhocObject *car = bound_car(c.label, &record);
        EXPECT_EQ(answer_of(car, "isNAtune", {}), c.na) << c.key;
        EXPECT_EQ(answer_of(car, "isSuperCharger", {}), c.supercharger) << c.key;
        EXPECT_EQ(answer_of(car, "isTurbo", {}), c.turbo) << c.key;
        EXPECT_EQ(answer_of(car, "isOpenCar", {}), c.open) << c.key;
    }

    /* a standard supercharger needs no look at the fitted parts */
    FullCarRecord record = record_of(spec_key(0, 101), 0);
    AdhocObject *car = bound_car("car_b", &record);
    // With this native in place, any look at the fitted parts ends in an error. car_b still
    // answers, so its row settles the matter; car_a fails below, which shows that the fitted parts
    // are consulted when the row does not.
    menu_store_bound_native(host->vm, car, "getEquipedParts", erring_native, nullptr);
    EXPECT_EQ(answer_of(car, "isNAtune", {}), "false");
    record = record_of(spec_key(0, 100), 0);
    car = bound_car("car_a", &record);
    menu_store_bound_native(host->vm, car, "getEquipedParts", erring_native, nullptr);
    EXPECT_TRUE(fails_with(answer_of(car, "isNAtune", {}), "test native called"));

    // An index out of range, a prepared car with no row, a key of another table, and a catalogue
    // car with no row. A null open text means that isOpenCar answers false for a car it cannot
    // find, where the aspiration natives report an error.
    const struct {
        uint64_t key;
        uint32_t active;
        const char *aspiration, *open;
    } bad[] = {
        {spec_key(0, 100), 3, "invalid aspiration setup", "invalid open-car setup"},
        {spec_key(38, 6), 0, "original prepared-car key unavailable", nullptr},
        {spec_key(1, 100), 0, "original aspiration car row unavailable", nullptr},
        {spec_key(0, 103), 0, "original aspiration car row unavailable", nullptr},
    };
    for (const auto &c : bad) {
        record = record_of(c.key, c.active);
        car = bound_car("car_a", &record);
        EXPECT_TRUE(fails_with(answer_of(car, "isTurbo", {}), c.aspiration)) << c.key;
        if (c.open) {
            EXPECT_TRUE(fails_with(answer_of(car, "isOpenCar", {}), c.open));
        } else {
            EXPECT_EQ(answer_of(car, "isOpenCar", {}), "false") << c.key;
        }
    }
    car = bound_car("car_a");
    EXPECT_TRUE(fails_with(answer_of(car, "isSuperCharger", {}), "aspiration predicate requires owned car"));
    EXPECT_TRUE(fails_with(answer_of(car, "isOpenCar", {}), "isOpenCar requires an owned car"));
    record = record_of(spec_key(0, 100), 0);
    car = bound_car("car_a", &record);
    // The predicates take no arguments, so even a car with a good record is refused when one is
    // passed.
    EXPECT_TRUE(fails_with(answer_of(car, "isTurbo", {integer(1)}), "aspiration predicate requires owned car"));
}

TEST_F(MenuCarBindingTest, TunersFromTheCarsRowAndItsTunerList)
{
    ASSERT_NE(open_career(), nullptr);
    AdhocObject *a = bound_car("car_a"), *b = bound_car("car_b"), *both = bound_car("both");
    // Works comes from byte 16 of the car's own row, Spoon and Mugen from its tuner list row, in
    // that order.
    EXPECT_EQ(list_text(a, "getTunerList"), "Works,Spoon,Mugen");
    /* the tuner "nothing" is no element; no list row is an empty list */
    EXPECT_EQ(list_text(b, "getTunerList"), "");
    // The unnamed tuner 6 spoils the whole list, yet canTune still finds Mugen on the same car in
    // the cases below.
    EXPECT_TRUE(fails_with(list_text(both, "getTunerList"), "unknown original tuner enum"));

    // One matching argument is enough, as "Nope" with "Spoon" shows. "nothing" is compared like
    // any other name, so it fits car_b, whose own tuner is 0, and not car_a.
    const struct {
        AdhocObject *car;
        std::vector<AdhocValue> args;
        const char *answer;
    } cases[] = {
        {a, {text("Works")}, "true"},
        {a, {text("Mugen")}, "true"},
        {a, {text("Nope"), text("Spoon")}, "true"},
        {a, {text("Nope")}, "false"},
        {a, {}, "false"},
        {a, {text("nothing")}, "false"},
        {b, {text("Spoon")}, "false"},
        {b, {text("nothing")}, "true"},
        {both, {text("Mugen")}, "true"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(answer_of(c.car, "canTune", c.args), c.answer) << (c.args.empty() ? "" : as_text(c.args[0]));

    set(a, "spec_id", text("car_a"));
    // Once bound, these natives go by spec_id and want it as a number; the label is not looked up
    // again.
    EXPECT_TRUE(fails_with(answer_of(a, "canTune", {text("Works")}), "canTune requires resolved original car"));
    EXPECT_TRUE(fails_with(list_text(a, "getTunerList"), "tuner list requires resolved original car"));
    set(a, "spec_id", integer(103));
    EXPECT_TRUE(fails_with(answer_of(a, "canTune", {text("Works")}), "original tuner car row unavailable"));
}

TEST_F(MenuCarBindingTest, TunerListRowsOfElevenBytesAreRefused)
{
    // Swapped in before the project opens. The rows are one byte longer than the ten-byte ones the
    // other tests use, and the car itself still binds: it is the tuner natives that refuse them.
    replace("TUNER_LIST.dbt", fixture_vxdb(11, {{100, RowBytes(11).u8(0, 2).b}}));
    ASSERT_NE(open_career(), nullptr);
    AdhocObject *a = bound_car("car_a");
    EXPECT_TRUE(fails_with(answer_of(a, "canTune", {text("Works")}), "invalid original tuner list row"));
    EXPECT_TRUE(fails_with(list_text(a, "getTunerList"), "invalid original tuner list row"));
}

// A wing goes into all settings at once, although the record's active one is 1, while a wheel goes
// into the single slot of its tyre category.
TEST_F(MenuCarBindingTest, WheelsAndWingsAreStoredInTheRecord)
{
    ASSERT_NE(open_career(), nullptr);
    const uint64_t wheel = spec_key(29, 3), wing = spec_key(30, 4);
    FullCarRecord record = record_of(spec_key(0, 100), 1);
    AdhocObject *car = bound_car("car_a", &record);
    // Reset after binding, so the 1 expected below can be put down to setWing.
    host->need_save = 0;

    EXPECT_EQ(answer_of(car, "setWing", {text("g1")}), "nil");
    FullCarRecord stored = stored_record(car);
    for (const CarSetupSlot &slot : stored.setups)
        EXPECT_EQ(get_u64(slot.bytes + 256), wing);
    EXPECT_EQ(host->need_save, 1);
    EXPECT_EQ(answer_of(car, "haveWing", {text("g1")}), "1");
    EXPECT_EQ(answer_of(car, "haveWing", {text("p000")}), "0");
    /* "p000" takes the wing off every setting */
    EXPECT_EQ(answer_of(car, "setWing", {text("p000")}), "nil");
    stored = stored_record(car);
    for (const CarSetupSlot &slot : stored.setups)
        EXPECT_EQ(get_u64(slot.bytes + 256), kNoKey);
    EXPECT_EQ(answer_of(car, "haveWing", {text("p000")}), "1");
    // A label that cannot be found counts as no wing, so it matches a car whose wing was just
    // taken off.
    EXPECT_EQ(answer_of(car, "haveWing", {text("unknown")}), "1");

    EXPECT_EQ(answer_of(car, "setTireCategoryWheel", {text("Racing"), text("w1")}), "nil");
    // The assignment refreshes stored before its address is taken, so bytes looks at the record as
    // it is after the wheel was set.
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(&(stored = stored_record(car)));
    // Racing is category 1, hence 1128 + 8 * 1 = 1136. The Sports slot at 1128 must stay empty.
    EXPECT_EQ(get_u64(bytes + 1136), wheel);
    EXPECT_EQ(get_u64(bytes + 1128), kNoKey);
    EXPECT_EQ(answer_of(car, "haveTireCategoryWheel", {text("Racing"), text("w1")}), "1");
    EXPECT_EQ(answer_of(car, "haveTireCategoryWheel", {text("Sports"), text("w1")}), "0");
    // The number 3 is not taken as wheel 3: like an unknown label it stands for no wheel, which is
    // what the empty Sports slot holds.
    EXPECT_EQ(answer_of(car, "haveTireCategoryWheel", {text("Sports"), integer(3)}), "1");

    /* refusals write nothing */
    const struct {
        const char *native;
        std::vector<AdhocValue> args;
        const char *error;
    } bad[] = {
        {"setTireCategoryWheel", {text("Rally"), text("w1")}, "invalid wheel category"},
        {"setTireCategoryWheel", {integer(1), text("w1")}, "invalid wheel category"},
        {"setTireCategoryWheel", {text("Racing")}, "customization requires owned car and selection"},
        {"setWing", {}, "customization requires owned car and selection"},
        {"isChangeWingDisabled", {integer(1)}, "customization flags unavailable"},
    };
    // The whole record is compared byte for byte around each call, so a native that wrote first
    // and checked its arguments afterwards would be caught.
    for (const auto &c : bad) {
        FullCarRecord before = stored_record(car);
        EXPECT_TRUE(fails_with(answer_of(car, c.native, c.args), c.error)) << c.native;
        FullCarRecord after = stored_record(car);
        EXPECT_EQ(memcmp(&before, &after, sizeof before), 0) << c.native;
    }
    record = record_of(spec_key(0, 100), 3);
    AdhocObject *broken = bound_car("car_a", &record);
    EXPECT_TRUE(fails_with(answer_of(broken, "setWing", {text("g1")}), "invalid customization setup"));
    EXPECT_TRUE(fails_with(answer_of(bound_car("car_a"), "haveWing", {text("g1")}),
                           "customization requires owned car and selection"));

    EXPECT_EQ(answer_of(car, "isChangeWheelDisabled", {}), "0");
    EXPECT_EQ(answer_of(car, "isChangeWingDisabled", {}), "0");
    AdhocObject *both = bound_car("both");
    EXPECT_EQ(answer_of(both, "isChangeWheelDisabled", {}), "1");
    EXPECT_EQ(answer_of(both, "isChangeWingDisabled", {}), "0");
    // The flags come from the catalogue row, so without a spec_id they are an error and not a
    // plain 0.
    adhoc_remove_member(host->vm, both, "spec_id");
    EXPECT_TRUE(fails_with(answer_of(both, "isChangeWheelDisabled", {}), "customization requires original car data"));
}

TEST_F(MenuCarBindingTest, PartsCatalogueOfTheCar)
{
    ASSERT_NE(open_career(), nullptr);
    FullCarRecord record = record_of(spec_key(0, 100), 2);
    AdhocObject *car = bound_car("car_a", &record);
    // Replaces the bound native on this one car. The cars bound on the next line keep the game
    // state's version, so the same lightweight question gets a different answer from owned.
    menu_store_bound_native(host->vm, car, "isHavingParts", true_native, nullptr);
    AdhocObject *plain = bound_car("car_a"), *owned = bound_car("car_a", &record);
    // getPartsTypeMax cuts a fraction off, so 1.9 asks about category 1, and not-a-number answers
    // 0. For prices -1 means unknown: the suspension entry exists in the parts file, but its kind
    // has no price rule here.
    const struct {
        AdhocObject *car;
        const char *native;
        std::vector<AdhocValue> args;
        const char *answer;
    } cases[] = {
        {car, "getLength", {}, "4600"},
        {car, "getPartsTypeMax", {integer(1)}, "3"},
        {car, "getPartsTypeMax", {num(1.9)}, "3"},
        {car, "getPartsTypeMax", {integer(32)}, "7"},
        {car, "getPartsTypeMax", {integer(0)}, "0"},
        {car, "getPartsTypeMax", {integer(33)}, "0"},
        {car, "getPartsTypeMax", {num(std::nan(""))}, "0"},
        {car, "loadPartsInfo", {}, "nil"},
        /* only a stage-0 entry: nothing to buy */
        {car, "isExistPartsType", {integer(11)}, "0"},
        {car, "isExistPartsType", {integer(14)}, "2"},
        {car, "isExistPartsType", {integer(3)}, "1"},
        {car, "isExistPartsType", {integer(5)}, "0"},
        {car, "isAllowedParts", {integer(3), integer(9)}, "1"},
        {car, "isAllowedParts", {integer(8), integer(1)}, "1"},
        /* stage 2 needs stage 1 owned: this car's isHavingParts says so */
        {car, "isAllowedParts", {integer(8), integer(2)}, "1"},
        /* the game state's isHavingParts: stage 1 is not owned and is
         * for sale, stage 2 is not in the file */
        {owned, "isAllowedParts", {integer(8), integer(2)}, "0"},
        {owned, "isAllowedParts", {integer(8), integer(3)}, "1"},
        {car, "isExistParts", {integer(11), integer(0)}, "1"},
        {car, "isExistParts", {integer(11), integer(1)}, "0"},
        {car, "isExistParts", {integer(31), integer(0)}, "1"},
        {car, "getPartsPrice", {integer(11), integer(0)}, "30000"},
        {car, "getPartsPrice", {integer(14), integer(1)}, "4200"},
        /* no row for the stage-2 turbine; no such part; kinds past 31 */
        {car, "getPartsPrice", {integer(14), integer(2)}, "-1"},
        {car, "getPartsPrice", {integer(11), integer(1)}, "-1"},
        {car, "getPartsPrice", {integer(31), integer(0)}, "-1"},
        {car, "getPartsPrice", {integer(3), integer(1)}, "-1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(answer_of(c.car, c.native, c.args), c.answer)
            << c.native << " " << (c.args.empty() ? "" : as_text(c.args[0]));

    // A plain car has no record, so its length and its owned lightweight stage cannot be told.
    // Unlike getPartsTypeMax, isExistParts and getPartsPrice insist on integers and refuse 11
    // given as a float.
    const struct {
        AdhocObject *car;
        const char *native;
        std::vector<AdhocValue> args;
        const char *error;
    } bad[] = {
        {plain, "getLength", {}, "car length requires owned car"},
        {car, "getPartsTypeMax", {}, "getPartsTypeMax requires category"},
        {car, "isExistPartsType", {}, "parts type required"},
        {car, "isAllowedParts", {integer(8)}, "isAllowedParts requires type/stage"},
        {plain, "isAllowedParts", {integer(8), integer(2)}, "lightweight ownership unavailable"},
        {car, "isExistParts", {num(11), integer(0)}, "isExistParts requires resolved car and type/stage"},
        {car, "getPartsPrice", {integer(11)},
         "getPartsPrice requires original part data, a resolved car and integer type/stage"},
        {car, "getPartsPrice", {num(11), integer(0)},
         "getPartsPrice requires original part data, a resolved car and integer type/stage"},
    };
    for (const auto &c : bad)
        EXPECT_TRUE(fails_with(answer_of(c.car, c.native, c.args), c.error)) << c.native;

    /* a car without a parts file */
    set(car, "spec_id", integer(555));
    // Without a parts file these three fail outright, while isExistParts below answers 0 for gear
    // and still 1 for kind 31, which does not depend on the file.
    for (const char *native : {"loadPartsInfo", "isExistPartsType", "isAllowedParts"})
        EXPECT_TRUE(fails_with(answer_of(car, native, {integer(8), integer(2)}), "original parts list missing"));
    EXPECT_EQ(answer_of(car, "isExistParts", {integer(11), integer(0)}), "0");
    EXPECT_EQ(answer_of(car, "isExistParts", {integer(31), integer(0)}), "1");
    adhoc_remove_member(host->vm, car, "spec_id");
    EXPECT_TRUE(fails_with(answer_of(car, "getPartsTypeMax", {integer(1)}), "parts catalog unavailable"));
    // Comes last because the catalogue natives cannot work once the name tables are withdrawn. The
    // spec_id is put back to 100 afterwards, so the missing tables are the one cause left for the
    // error.
    core_set_name_tables(nullptr);
    set(car, "spec_id", integer(100));
    EXPECT_TRUE(fails_with(answer_of(car, "getLength", {}), "parts catalog unavailable"));
}

} // namespace
