/* The garage natives of the career scripts: MCarGarage objects and their
 * copyFrom, the thirteen sorts with their keys, and the country, tuner
 * and drive-train filters of the garage. */
#include "menu_cars_support.h"

#include <cmath>

namespace {

// Each test opens the career, builds plain cars with car(), passes them to the natives in a script
// array and compares the result as short text. Arrays of cars are read back as positions by
// order_of and arrays of names by names_of, so one expected string checks both content and order.
class MenuGarageNativesTest : public MenuCarsTest {
  protected:
    void SetUp() override
    {
        // The loop below only rewrites an entry that is already in the volume; with no such entry
        // it would change nothing and report nothing.
        MenuCarsTest::SetUp();
        /* car_a: Japan, Works, 25000, 1999; car_b: France, Spoon, 31000,
         * 2003; both: Japan, Spoon, 25000, year -1 */
        for (FixtureVolumeEntry &e : volume.entries)
            if (e.kind != 0 && e.name == "GENERIC_CAR.dbt")
                e.data = fixture_vxdb(
                    24, {{100, RowBytes(24)
                                   .u64(0, spec_key(36, 500))
                                   .u32(8, 25000)
                                   .u16(12, 1999)
                                   .u8(14, 2)
                                   .u8(16, 1)
                                   .u8(17, 101)
                                   .b},
                         {101, RowBytes(24).u64(0, spec_key(36, 501)).u32(8, 31000).u16(12, 2003).u8(16, 2).b},
                         {102, RowBytes(24).u64(0, spec_key(36, 500)).u32(8, 25000).u16(12, 0xFFFF).u8(14, 2).u8(16, 2).b}});
        // Byte 16 of a row picks the tuner: 1 is Works and 2 is Spoon. The row for car_b leaves
        // byte 14 at zero, which is its France, while the two Japan rows hold 2 there.
        put_name(names, 3579, "France");
        put_name(names, 9723 + 24 * 2, "Spoon");
        // The names must be in the table before the career opens, as the country and tuner tests
        // compare the names themselves.
        core_set_name_tables(&names);
    }

    AdhocObject *garage() { return path({"main", "game", "garage"}); }
    // The sorts and the MCarGarage constructor are reached through the menu module, while the
    // pickup filters are called on the garage object.
    AdhocObject *car_garage_class() { return path({"main", "menu", "MCarGarage"}); }

    void set(AdhocObject *object, const char *name, const AdhocValue &v) { adhoc_set_member(host->vm, object, name, &v); }

    /* a plain garage car: its label and a compact unit */
    AdhocObject *car(const char *label, uint32_t power = 0, uint32_t weight = 0, uint32_t day = 0,
                     uint32_t history = 0)
    {
        // The new car is held only by a C++ pointer, so it is pinned to outlive the script
        // allocations that follow.
        AdhocObject *c = adhoc_new_object(host->vm, "car", nullptr, nullptr, nullptr);
        AdhocValue v;
        adhoc_make_object_value(&v, c);
        adhoc_pin(host->vm, &v);
        if (label)
            set(c, "car_code", text(label));
        // Power starts at bit 1 of byte 9: seven bits there, eight in byte 10 and three in byte
        // 11, so it must stay below 262144. For 30000 the bytes are 0x60, 0xEA and 0.
        uint8_t unit[32] = {};
        unit[9] = uint8_t(power << 1);
        unit[10] = uint8_t(power >> 7);
        unit[11] = uint8_t((power >> 15) & 7);
        // Weight, day and history are stored low byte first, in 16, 24 and 16 bits; larger values
        // would be cut off. A weight of 1200 becomes 0xB0, 0x04.
        unit[12] = uint8_t(weight);
        unit[13] = uint8_t(weight >> 8);
        unit[16] = uint8_t(day);
        unit[17] = uint8_t(day >> 8);
        unit[18] = uint8_t(day >> 16);
        unit[24] = uint8_t(history);
        unit[25] = uint8_t(history >> 8);
        EXPECT_TRUE(menu_game_write_blob(host->vm, c, "compact_unit_kz7", unit, sizeof unit));
        return c;
    }

    // A null pointer becomes a nil item, which lets a test put a gap among the cars. The array is
    // pinned before the first push for the same reason as the cars.
    AdhocObject *array_of(const std::vector<AdhocObject *> &items)
    {
        AdhocObject *list = adhoc_new_array(host->vm);
        AdhocValue v;
        adhoc_make_object_value(&v, list);
        adhoc_pin(host->vm, &v);
        for (AdhocObject *item : items) {
            if (item)
                adhoc_make_object_value(&v, item);
            else
                adhoc_make_nil(&v);
            adhoc_array_push(host->vm, list, &v);
        }
        return list;
    }

    /* the order of the array's items by their position in `items` */
    std::string order_of(AdhocObject *list, const std::vector<AdhocObject *> &items)
    {
        std::string s;
        for (int32_t i = 0; i < adhoc_array_length(list); i++) {
            AdhocValue v;
            adhoc_array_get(&v, list, i);
            AdhocObject *o = adhoc_as_object(&v, ADHOC_KIND_OBJECT);
            // An object that is not among the items shows as -1, so a foreign car in the result
            // makes the comparison fail.
            int at = -1;
            for (size_t k = 0; k < items.size(); k++)
                if (items[k] == o)
                    at = int(k);
            s += (i ? "," : "") + std::to_string(at);
        }
        return s;
    }

    // Calls a sort with the list as first argument and the extra arguments after it. The sort
    // rearranges the list in place, so the caller reads the order from the same list; the returned
    // text serves to check for an error message.
    std::string sort(const char *method, AdhocObject *list, const std::vector<AdhocValue> &extra = {})
    {
        AdhocValue arg;
        adhoc_make_object_value(&arg, list);
        std::vector<AdhocValue> args{arg};
        args.insert(args.end(), extra.begin(), extra.end());
        return answer_of(car_garage_class(), method, args);
    }

    std::string names_of(const AdhocValue &v)
    {
        // A value that is not an array gives an empty string here, not a crash.
        AdhocObject *list = adhoc_as_object(&v, ADHOC_KIND_ARRAY);
        std::string s;
        for (int32_t i = 0; list && i < adhoc_array_length(list); i++) {
            AdhocValue item;
            adhoc_array_get(&item, list, i);
            s += (i ? "," : "") + as_text(item);
        }
        return s;
    }

};

bool ends_with(const std::string &s, const std::string &tail)
{
    // The length test must come first: with a longer tail the unsigned subtraction would wrap
    // round. Only the end is compared because script errors may carry text in front of the
    // message.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The data pointer is itself the number to answer, not an address, so nothing has to be kept alive
// for it. A negative number makes the native raise an error.
int32_t aspiration_native(AdhocContext *ctx, AdhocObject *, void *data, int32_t, AdhocValue *, AdhocValue *out)
{
    intptr_t value = (intptr_t)data;
    if (value < 0)
        return adhoc_error(ctx, "aspiration of the test car");
    adhoc_make_int(out, value);
    return 0;
}

TEST_F(MenuGarageNativesTest, CarGarageObjectsWithoutAMadeCar)
{
    ASSERT_NE(open_career(), nullptr);
    AdhocObject *source = car("car_b");
    AdhocValue source_value;
    adhoc_make_object_value(&source_value, source);
    // The first argument may be a label or a car whose label is taken; a plain number gives an
    // empty label. The colour converts like a script number: "3" is 3, 2.9 is cut to 2, and NaN
    // and "x" are 0.
    const struct {
        std::vector<AdhocValue> args;
        const char *label, *color;
    } cases[] = {
        {{}, "", "0"},
        {{text("car_a"), text("3")}, "car_a", "3"},
        {{text("car_a"), num(2.9)}, "car_a", "2"},
        {{source_value, num(std::nan(""))}, "car_b", "0"},
        {{integer(7), text("x")}, "", "0"},
    };
    for (const auto &c : cases) {
        AdhocValue out;
        ASSERT_EQ(call(path({"main", "menu"}), "MCarGarage", c.args, &out), 0) << all_script_lines();
        AdhocObject *object = adhoc_as_object(&out, ADHOC_KIND_OBJECT);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(member_text(object, "car_code"), c.label);
        EXPECT_EQ(member_text(object, "car_color"), c.color);
        EXPECT_EQ(member_text(object, "color_index"), c.color);
        EXPECT_EQ(member_text(object, "odometer"), "0");
        /* no make-car hook: nothing built, nothing bound */
        EXPECT_EQ(member_text(object, "spec_id"), "(none)");
        for (const char *native : {"getCatPs", "getEquipedParts", "copyFrom", "_copyFrom"})
            EXPECT_NE(member_text(object, native), "(none)") << native;
    }
}

TEST_F(MenuGarageNativesTest, CopyFromBindsTheCopiedCar)
{
    ASSERT_NE(open_career(), nullptr);
    AdhocValue out;
    ASSERT_EQ(call(path({"main", "menu"}), "MCarGarage", {}, &out), 0);
    AdhocObject *object = adhoc_as_object(&out, ADHOC_KIND_OBJECT);
    ASSERT_NE(object, nullptr);

    /* an empty label copies without binding */
    AdhocObject *empty = car("");
    AdhocValue arg;
    adhoc_make_object_value(&arg, empty);
    EXPECT_EQ(answer_of(object, "copyFrom", {arg}), "nil");
    EXPECT_EQ(member_text(object, "spec_id"), "(none)");

    // The spec id and the price come from the fixture's row for car_b, 101 and 31000, which shows
    // that the binding looked the label up and did not just copy members.
    adhoc_make_object_value(&arg, car("car_b"));
    EXPECT_EQ(answer_of(object, "copyFrom", {arg}), "nil") << all_script_lines();
    EXPECT_EQ(member_text(object, "car_code"), "car_b");
    EXPECT_EQ(member_text(object, "spec_id"), "101");
    EXPECT_EQ(member_text(object, "original_base_price"), "31000");
    /* the wrapper is in place again after the binding */
    adhoc_make_object_value(&arg, car("car_a"));
    EXPECT_EQ(answer_of(object, "copyFrom", {arg}), "nil");
    EXPECT_EQ(member_text(object, "spec_id"), "100");

    /* the wrapped function's errors and the binding's pass through */
    EXPECT_TRUE(ends_with(answer_of(object, "copyFrom", {integer(1), integer(2)}), "copyFrom requires a car"));
    // This label has no row in the car table, so the error comes from the binding step and not
    // from the copy.
    adhoc_make_object_value(&arg, car("no_such_car"));
    EXPECT_TRUE(ends_with(answer_of(object, "copyFrom", {arg}), "unsupported car key in imported garage"));
    // copyFrom finds the wrapped function through the _copyFrom member at each call. The argument
    // is still the unknown car, so this message also shows that the lookup comes before the
    // binding.
    adhoc_remove_member(host->vm, object, "_copyFrom");
    EXPECT_TRUE(ends_with(answer_of(object, "copyFrom", {arg}), "copyFrom unavailable"));
}

TEST_F(MenuGarageNativesTest, SortsAreStableInsertionSortsOverTheirKeys)
{
    ASSERT_NE(open_career(), nullptr);
    /* power, weight, day, history */
    std::vector<AdhocObject *> cars = {car("car_a", 30000, 1200, 5, 3), car("car_b", 20000, 1000, 9, 1),
                                       car("both", 30000, 900, 1, 2), car("car_a", 10000, 1500, 7, 0)};
    // An explicit nil is not the same as a left-out argument: nil sorts descending, no argument
    // ascending.
    AdhocValue nil;
    adhoc_make_nil(&nil);
    // Cars 0 and 2 tie on power and must keep their order in both directions. The year 0xFFFF
    // reads as -1 and comes first. Tuners sort by number, not name: Works (1) precedes Spoon (2),
    // though the alphabet would reverse them.
    const struct {
        const char *method;
        std::vector<AdhocValue> extra;
        const char *order;
    } cases[] = {
        {"sortByRideHistory", {}, "3,1,2,0"},
        {"sortByPower", {}, "3,1,0,2"},
        {"sortByPower", {integer(0)}, "0,2,1,3"},
        /* nil and false sort descending, NaN and 2 ascending */
        {"sortByPower", {nil}, "0,2,1,3"},
        {"sortByPower", {num(std::nan(""))}, "3,1,0,2"},
        {"sortByWeight", {integer(2)}, "2,1,0,3"},
        /* 1200 / 300 = 4, 1000 / 200 = 5, 900 / 300 = 3, 1500 / 100 = 15 */
        {"sortByPWR", {}, "2,0,1,3"},
        {"sortByDate", {}, "2,0,3,1"},
        /* the most expensive first; equal prices keep their order */
        {"sortByPrice", {integer(0)}, "1,0,2,3"},
        {"sortByYear", {}, "2,0,3,1"},
        {"sortByCountry", {}, "1,0,2,3"},
        {"sortByTuner", {}, "0,3,1,2"},
    };
    for (const auto &c : cases) {
        // Each case needs a fresh array, since a list left over from the last sort would change
        // the order in which equal keys come out.
        AdhocObject *list = array_of(cars);
        EXPECT_FALSE(ends_with(sort(c.method, list, c.extra), "unavailable")) << c.method;
        EXPECT_EQ(order_of(list, cars), c.order) << c.method;
    }
}

TEST_F(MenuGarageNativesTest, NamesSortWithOnlyLettersFolded)
{
    ASSERT_NE(open_career(), nullptr);
    std::vector<AdhocObject *> cars;
    // The folding goes to lower case: "_" is 0x5F, before "a" at 0x61. Folding to upper case would
    // put "_x" last, after "Z" at 0x5A.
    for (const char *name : {"ABD", "abc", "ab", "Zed", "_x", "AB"}) {
        AdhocObject *c = car("car_a");
        set(c, "short_name", text(name));
        cars.push_back(c);
    }
    AdhocObject *list = array_of(cars);
    sort("sortByName", list);
    /* "ab" and "AB" are equal and keep their order; "_" sorts before the
     * folded "z" */
    EXPECT_EQ(order_of(list, cars), "4,2,5,1,0,3");
}

TEST_F(MenuGarageNativesTest, AFailingKeyKeepsEveryElementOnce)
{
    ASSERT_NE(open_career(), nullptr);
    // Only tuned_x has no price. Car 1 (25000) has already moved before car 0 (31000) when its key
    // fails, so the array stays partly sorted as 1,0,2,3 and the last car is never reached.
    std::vector<AdhocObject *> cars = {car("car_b"), car("car_a"), car("tuned_x"), car("both")};
    AdhocObject *list = array_of(cars);
    EXPECT_TRUE(ends_with(sort("sortByPrice", list), "garage sort key unavailable"));
    std::string order = order_of(list, cars);
    for (const char *at : {"0", "1", "2", "3"})
        EXPECT_NE(order.find(at), std::string::npos) << order;
    EXPECT_EQ(order, "1,0,2,3");
    /* the first comparison already needs the tuned car's key */
    cars = {car("tuned_x"), car("car_b"), car("car_a")};
    // Nothing has moved yet when the key fails, so the order is unchanged.
    list = array_of(cars);
    EXPECT_TRUE(ends_with(sort("sortByPrice", list, {integer(0)}), "garage sort key unavailable"));
    EXPECT_EQ(order_of(list, cars), "0,1,2");

    /* a name key needs the text member */
    list = array_of({car("car_a"), car("car_b")});
    // car() sets car_code but no short_name, so these cars have no name key.
    EXPECT_TRUE(ends_with(sort("sortByName", list), "garage sort key unavailable"));

    /* the aspiration key runs the element's own native; its message
     * comes first */
    cars = {car("car_a"), car("car_b"), car("both")};
    // The keys 2, 0 and 1 give the ascending order 1,2,0.
    const intptr_t aspiration[3] = {2, 0, 1};
    for (int i = 0; i < 3; i++)
        menu_store_bound_native(host->vm, cars[i], "getAspiration", aspiration_native, (void *)aspiration[i]);
    list = array_of(cars);
    sort("sortByAspiration", list);
    EXPECT_EQ(order_of(list, cars), "1,2,0");
    menu_store_bound_native(host->vm, cars[2], "getAspiration", aspiration_native, (void *)-1);
    // Clearing the log first ensures that the message found below was written by this sort.
    script_lines.clear();
    EXPECT_TRUE(ends_with(sort("sortByAspiration", list), "garage sort key unavailable"));
    EXPECT_NE(all_script_lines().find("aspiration of the test car"), std::string::npos);

    EXPECT_TRUE(ends_with(answer_of(car_garage_class(), "sortByPower", {text("x")}), "garage sort requires an array"));
    EXPECT_TRUE(ends_with(answer_of(car_garage_class(), "sortByPower", {}), "garage sort requires an array"));
}

TEST_F(MenuGarageNativesTest, ColourKeysOrderHuesThenGreysThenTwoTones)
{
    // A hue key is (272 + hue) / 512, with magenta's 300 taken as -60, giving 212. The greys here
    // run from 0 for white to 152 for black, below every hue key listed. A two-tone adds 1, but
    // only with flag1 at 1 and without the 4 in flag0. Saturation decides between hue and grey:
    // 64/255 is just above a quarter, 63/255 just below.
    const struct {
        uint8_t r, g, b, flag0, flag1;
        float key;
    } cases[] = {
        {255, 0, 0, 0, 0, 272.0f / 512},   /* red: hue 0 */
        {0, 255, 0, 0, 0, 392.0f / 512},   /* green: hue 120 */
        {0, 0, 255, 0, 0, 512.0f / 512},   /* blue: hue 240, not past 360 */
        {255, 0, 255, 0, 0, 212.0f / 512}, /* magenta: max is R first, hue 300 wraps */
        {255, 191, 191, 0, 0, 272.0f / 512}, /* saturation just above a quarter */
        {255, 192, 192, 0, 0, 0.0f},       /* just below: a light grey */
        {255, 255, 255, 0, 0, 0.0f},
        {0, 0, 0, 0, 0, 152.0f / 512},
        {255, 0, 0, 0, 1, 1.0f + 272.0f / 512}, /* a marked two-tone */
        {255, 0, 0, 4, 1, 272.0f / 512},
        {255, 0, 0, 0, 2, 272.0f / 512},
    };
    for (const auto &c : cases) {
        // The entry starts zeroed, so the key depends only on the channels and the two flags set
        // here.
        CarColorEntry e = {};
        e.r = c.r;
        e.g = c.g;
        e.b = c.b;
        e.raw[3] = c.flag0;
        e.raw[7] = c.flag1;
        EXPECT_FLOAT_EQ(menu_car_color_sort_key(&e), c.key) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
}

TEST_F(MenuGarageNativesTest, PickupFiltersByCountryTunerAndDriveTrain)
{
    ASSERT_NE(open_career(), nullptr);
    AdhocObject *a = car("car_a"), *b = car("car_b"), *both = car("both");
    // The nil at position 1 must be skipped by the filters, which is why no expected order
    // contains 1.
    std::vector<AdhocObject *> cars = {a, nullptr, b, both};
    AdhocValue v;
    adhoc_make_object_value(&v, array_of(cars));
    set(garage(), "cars", v);
    set(garage(), "riding_car", text("kept?"));
    // The drive-train name is read from the catalogue, so the test does not fix its spelling; all
    // three cars are expected to match it.
    const char *drive_name = db_catalog_drivetrain_name(menu_get_catalog(host), "car_a");
    ASSERT_NE(drive_name, nullptr);
    const std::string drive = drive_name;

    // Names come out once each, and France precedes Japan although a Japanese car is first. The
    // country given to pickupTuner counts only with the second argument set: "Japan" alone still
    // lists both tuners. In pickup, "all" and the integer 0 let every country through, and an
    // unknown drive train gives an empty array, not an error.
    const struct {
        const char *method;
        std::vector<AdhocValue> args;
        const char *names; /* pickupCountry and pickupTuner */
        const char *order; /* pickup */
    } cases[] = {
        {"pickupCountry", {}, "France,Japan", nullptr},
        {"pickupCountry", {text("France")}, "France,Japan", nullptr},
        {"pickupTuner", {}, "Works,Spoon", nullptr},
        {"pickupTuner", {text("Japan")}, "Works,Spoon", nullptr},
        {"pickupTuner", {text("France"), integer(1)}, "Spoon", nullptr},
        {"pickup", {text("all"), text("all")}, nullptr, "0,2,3"},
        {"pickup", {text("Japan"), text("Spoon")}, nullptr, "3"},
        {"pickup", {integer(0), text("all"), text(drive.c_str())}, nullptr, "0,2,3"},
        {"pickup", {text("all"), text("all"), text("XX")}, nullptr, ""},
    };
    for (const auto &c : cases) {
        AdhocValue out;
        ASSERT_EQ(call(garage(), c.method, c.args, &out), 0) << c.method << all_script_lines();
        // A case with names expects an array of texts; the others expect an array of the garage's
        // own car objects, compared by identity.
        if (c.names) {
            EXPECT_EQ(names_of(out), c.names) << c.method;
        } else {
            EXPECT_EQ(order_of(adhoc_as_object(&out, ADHOC_KIND_ARRAY), cars), c.order);
        }
    }
    /* the filters give the garage its view: riding_car is served again */
    EXPECT_EQ(adhoc_object_type(garage()), &menu_garage_view_type);
    EXPECT_FALSE(adhoc_get_own_member(host->vm, garage(), "riding_car", &v));

    adhoc_make_object_value(&v, array_of({a, car("tuned_x")}));
    set(garage(), "cars", v);
    // Even without a filter argument, one car missing from the catalogue fails the whole call; it
    // is not left out of the result.
    EXPECT_TRUE(ends_with(answer_of(garage(), "pickup", {}), "garage catalogue unavailable"));
}

} // namespace
