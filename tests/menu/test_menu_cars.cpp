/* Database keys for scripts, display units, the catalogue natives of
 * MCarData, which cars may be bought, and the figure natives of car
 * objects, run as the scripts run them. */
#include "menu_cars_support.h"

#include <cmath>
#include <limits>

namespace {

// Errors raised by a native reach the tests as text with the wording at its end, so they are
// matched by their tail. The size check must come first: for a shorter s the subtraction would
// wrap round and compare would throw. An empty tail matches everything.
bool ends_with(const std::string &s, const std::string &tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

class MenuCarsNativesTest : public MenuCarsTest {
  protected:
    // These look up the script's own objects by path, so a test opens its career before using
    // them.
    AdhocObject *unit() { return path({"main", "menu", "MUnit"}); }
    AdhocObject *car_data() { return path({"main", "menu", "MCarData"}); }
    AdhocObject *calendar() { return path({"main", "game", "calendar"}); }

    /* A plain car object with the figure natives. */
    AdhocObject *car_object(const char *label, int64_t spec_id = -1)
    {
        // The car is built by hand rather than taken from a garage, so a test decides which
        // members exist. Without a label car_code stays unset, and with a negative spec_id that
        // member stays unset too; several natives answer differently when one is absent.
        AdhocObject *car = adhoc_new_object(host->vm, "car", nullptr, nullptr, nullptr);
        AdhocValue v;
        adhoc_make_object_value(&v, car);
        // No script variable refers to the new car, so it is pinned before the calls below that
        // create strings and bind natives.
        adhoc_pin(host->vm, &v);
        if (label) {
            adhoc_make_string(&v, host->vm, label);
            adhoc_set_member(host->vm, car, "car_code", &v);
        }
        // Zero counts as a real id here; the default of -1 means no spec_id member at all.
        if (spec_id >= 0) {
            adhoc_make_int(&v, spec_id);
            adhoc_set_member(host->vm, car, "spec_id", &v);
        }
        // This supplies the figure natives such as getCatPs and getCurrentPower. The four natives
        // about setting parts are bound one by one below it, under the names the scripts use.
        menu_bind_car_figures(host->vm, car);
        const struct {
            const char *name;
            AdhocNativeFn fn;
        } natives[] = {{"_getSettingPartKey", menu_native_setting_part_key},
                       {"_getSettingPartRow", menu_native_setting_part_row},
                       {"_getTransmissionType", menu_native_transmission_type},
                       {"_cacheSettingParts", menu_native_cache_setting_parts}};
        for (const auto &n : natives)
            menu_store_bound_native(host->vm, car, n.name, n.fn, nullptr);
        return car;
    }
};

TEST_F(MenuCarsNativesTest, DisplayUnitsFollowTheOptions)
{
    ASSERT_NE(open_career(), nullptr);
    // A null unit_native marks a row that checks the figure alone. Velocity is cut toward zero,
    // not rounded: -10.7 gives -10, and 100 km/h, about 62.14 mph, gives 62. An unknown velocity
    // unit such as knots is shown as mph, and an unknown torque unit such as kgfm leaves the
    // figure in kgf.m. Power names match in either case, so hp and HP both turn 280 PS into 276.
    const struct {
        const char *option, *value, *native;
        double input;
        const char *answer, *unit_native, *unit_text;
    } cases[] = {
        {"unit_velocity", "MPH", "GetVelocityForDisplay", 100, "62", "GetUnitOfVelocity", "mph"},
        {"unit_velocity", "KMPH", "GetVelocityForDisplay", 100, "100", "GetUnitOfVelocity", "km/h"},
        {"unit_velocity", "KMPH", "GetVelocityForDisplay", -10.7, "-10", nullptr, nullptr},
        {"unit_velocity", "knots", "GetVelocityForDisplay", 100, "62", "GetUnitOfVelocity", "mph"},
        {"unit_power", "HP", "GetPowerForDisplay", 280, "276", "GetUnitOfPower", "HP"},
        {"unit_power", "BHP", "GetPowerForDisplay", 280, "276", "GetUnitOfPower", "BHP"},
        {"unit_power", "kW", "GetPowerForDisplay", 280, "206", "GetUnitOfPower", "kW"},
        {"unit_power", "KW", "GetPowerForDisplay", 280, "206", "GetUnitOfPower", "kW"},
        {"unit_power", "PS", "GetPowerForDisplay", 280, "280", "GetUnitOfPower", "PS"},
        {"unit_power", "CH", "GetPowerForDisplay", 280, "280", nullptr, nullptr},
        {"unit_power", "CV", "GetPowerForDisplay", 280, "280", nullptr, nullptr},
        {"unit_power", "PF", "GetPowerForDisplay", 280, "280", "GetUnitOfPower", "PF"},
        {"unit_power", "hp", "GetPowerForDisplay", 280, "276", "GetUnitOfPower", "HP"},
        {"unit_torque", "FTLB", "GetTorqueForDisplay", 40, "289", "GetUnitOfTorque", "ft.lb"},
        {"unit_torque", "NM", "GetTorqueForDisplay", 40, "392", "GetUnitOfTorque", "NM"},
        {"unit_torque", "kgfm", "GetTorqueForDisplay", 40, "40", "GetUnitOfTorque", "kgf.m"},
        /* huge and NaN values saturate instead of converting out of range */
        {"unit_power", "PS", "GetPowerForDisplay", 1e300, "2147483647", nullptr, nullptr},
        {"unit_power", "PS", "GetPowerForDisplay", std::nan(""), "0", nullptr, nullptr},
    };
    for (const auto &c : cases) {
        // The option is set again for each row, because the natives read it at the time of the
        // call and a row must not depend on the one before.
        set_option(c.option, c.value);
        EXPECT_EQ(answer_of(unit(), c.native, {number(c.input)}), c.answer) << c.value << " " << c.input;
        if (c.unit_native) {
            EXPECT_EQ(answer_of(unit(), c.unit_native, {}), c.unit_text) << c.value;
        }
    }
    // The three natives treat a bad argument differently: velocity raises an error for text or a
    // missing value, while power and torque quietly answer 0. Even the text "100" is not read as a
    // number.
    EXPECT_TRUE(ends_with(answer_of(unit(), "GetVelocityForDisplay", {text("100")}),
                          "GetVelocityForDisplay requires a value"));
    EXPECT_EQ(answer_of(unit(), "GetPowerForDisplay", {text("100")}), "0");
    EXPECT_EQ(answer_of(unit(), "GetTorqueForDisplay", {}), "0");
    EXPECT_EQ(answer_of(unit(), "GetUnitOfMass", {}), "kg");
    EXPECT_EQ(answer_of(path({"main", "menu", "MSystem"}), "IsOEM", {}), "0");
    EXPECT_EQ(answer_of(unit(), "IsCalendarTypeDayFirst", {}), "1");
}

TEST_F(MenuCarsNativesTest, UnitsWithoutAHostReadTheSavedTable)
{
    ASSERT_NE(open_career(), nullptr);
    // The file names velocity and power but not torque, so the torque check below sees the default
    // index.
    std::string file = dir.write("game_options.txt", std::string("unit_velocity 1 KMPH\nunit_power 1 kW\n"));
    menu_load_game_options(file.c_str());
    // A null host has no option strings to consult, so the answers come from the table just
    // loaded. Power units are answered by index: kW is 4 here, and PS is 0 further down.
    EXPECT_STREQ(menu_velocity_unit(nullptr), "KMPH");
    EXPECT_EQ(menu_power_unit_index(nullptr), 4);
    EXPECT_EQ(menu_torque_unit_index(nullptr), 1); /* FTLB by default */
    /* a host's option string replaces the table's power unit */
    set_option("unit_power", "PS");
    // The table still says kW, index 4, so an answer of 0 shows that the host's own string was
    // used.
    EXPECT_EQ(menu_power_unit_index(host), 0);
    // The table can be read without a host, so it is not part of one, and values loaded here could
    // otherwise be seen by later tests in the same process.
    menu_load_game_options(nullptr);
}

TEST_F(MenuCarsNativesTest, KeysOfLabelsAndBack)
{
    ASSERT_NE(open_career(), nullptr);
    ASSERT_NE(calendar(), nullptr);
    // The label "both" has two keys: 102 in the catalogue index and row 7 of table 38, which the
    // reverse lookup further down uses. The next line shows table 38 being used when the catalogue
    // index has no such label, as with tuned_x.
    EXPECT_EQ(answer_of(calendar(), "_getCarKey", {text("both")}), "102") << "the catalogue index wins";
    EXPECT_EQ(answer_of(calendar(), "_getCarKey", {text("tuned_x")}), std::to_string(spec_key(38, 5)));
    EXPECT_EQ(answer_of(calendar(), "_getCarKey", {text("nobody")}), "-1");
    // A missing or non-text label is an error for car keys, whereas an unknown label is an
    // ordinary -1. Wheel keys differ: a number in place of the label also gives -1, without an
    // error.
    EXPECT_TRUE(ends_with(answer_of(calendar(), "_getCarKey", {integer(5)}), "car key requires a label"));
    EXPECT_TRUE(ends_with(answer_of(calendar(), "_getCarKey", {}), "car key requires a label"));
    EXPECT_EQ(answer_of(calendar(), "_getWheelKey", {text("w1")}), std::to_string(spec_key(29, 3)));
    EXPECT_EQ(answer_of(calendar(), "_getWingKey", {text("g1")}), std::to_string(spec_key(30, 4)));
    // Wheels and wings are looked up in separate tables, so a label known as a wheel is unknown as
    // a wing.
    EXPECT_EQ(answer_of(calendar(), "_getWingKey", {text("w1")}), "-1");
    EXPECT_EQ(answer_of(calendar(), "_getWheelKey", {integer(3)}), "-1");

    // A favourite may be a car or a course, and the label alone decides which: car_b gives its
    // catalogue id, course_b a key in table 34. A label found in neither gives SPEC_CODE_NONE.
    EXPECT_EQ(menu_favourite_label_to_code(host, "car_b"), 101u);
    EXPECT_EQ(menu_favourite_label_to_code(host, "course_b"), spec_key(34, 12));
    EXPECT_EQ(menu_favourite_label_to_code(host, "none"), SPEC_CODE_NONE);
    // The way back from code to label. Codes of another table, a missing row of the course table
    // and the "none" code give an empty string rather than an error, so a stale favourite simply
    // has no label.
    const struct {
        uint64_t code;
        const char *label;
    } labels[] = {{100, "car_a"}, {spec_key(38, 7), "both"}, {spec_key(34, 10), "course_a"},
                  {spec_key(29, 3), ""}, {SPEC_CODE_NONE, ""}, {spec_key(34, 99), ""}};
    for (const auto &c : labels) {
        AdhocValue out;
        menu_favourite_code_to_label(&out, host->vm, host, c.code);
        EXPECT_EQ(as_text(out), c.label) << c.code;
    }
}

TEST_F(MenuCarsNativesTest, PartKeysRowsAndTheCachedPartsList)
{
    ASSERT_NE(open_career(), nullptr);
    // The spec_id of 100 leads to a well-formed parts list; the broken lists are reached later
    // through other ids.
    AdhocObject *car = car_object("car_a", 100);
    // The arguments are part type and stage, and the answer is the key of the matching row: type
    // 11 at stage 0 is row 20. Type 14 has no row for that stage and gives -1, while type 31 gives
    // a key with row 0, so row 0 must not be read as "not found".
    EXPECT_EQ(answer_of(car, "_getSettingPartKey", {integer(11), integer(0)}), std::to_string(spec_key(11, 20)));
    EXPECT_EQ(answer_of(car, "_getSettingPartKey", {integer(14), integer(0)}), "-1");
    EXPECT_EQ(answer_of(car, "_getSettingPartKey", {integer(31), integer(0)}), std::to_string(spec_key(31, 0)));
    EXPECT_TRUE(ends_with(answer_of(car, "_getSettingPartKey", {integer(11)}), "part key requires car/type/stage"));
    // A floating 11 is refused although its value is whole: the type has to be a script integer.
    EXPECT_TRUE(ends_with(answer_of(car, "_getSettingPartKey", {number(11), integer(0)}),
                          "part key requires car/type/stage"));

    AdhocValue row;
    // The row comes back as a script array with one element per byte, so its length is the row
    // size in the table, 59 here.
    ASSERT_EQ(call(car, "_getSettingPartRow", {integer(int64_t(spec_key(11, 20)))}, &row), 0);
    AdhocObject *bytes = adhoc_as_object(&row, ADHOC_KIND_ARRAY);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(adhoc_array_length(bytes), 59);
    // The type is read out of the row itself, so a row of another size must be refused rather than
    // read at the wrong place; the next check does that with table 14.
    EXPECT_EQ(answer_of(car, "_getTransmissionType", {integer(int64_t(spec_key(11, 20)))}), "2");
    EXPECT_TRUE(ends_with(answer_of(car, "_getTransmissionType", {integer(int64_t(spec_key(14, 30)))}),
                          "transmission row unavailable"))
        << "a 58-byte row";
    // A well-formed key that leads to no row is answered with nil, be it an unusable table or a
    // missing row. A key that is not an integer is an error instead, as the check after the loop
    // shows.
    for (uint64_t key : {spec_key(39, 1), spec_key(5, 1), spec_key(11, 99)})
        EXPECT_EQ(answer_of(car, "_getSettingPartRow", {integer(int64_t(key))}), "nil") << key;
    EXPECT_TRUE(ends_with(answer_of(car, "_getSettingPartRow", {text("1")}), "setting part key unavailable"));

    // The nil is the normal answer. The result of the call is the hidden blob it stores on the
    // car, which is why the blob is read back next.
    EXPECT_EQ(answer_of(car, "_cacheSettingParts", {}), "nil");
    // The buffer is larger than the expected 40 bytes, so 40 is the stored length and not a cut at
    // the buffer's end.
    uint8_t blob[64];
    EXPECT_EQ(menu_game_read_blob(host->vm, car, "_setting_car_parts_kz7", blob, sizeof blob), 40u);
    EXPECT_TRUE(ends_with(answer_of(car, "_cacheSettingParts", {integer(1)}), "setting car key unavailable"));
    // The label stays car_b throughout and the spec_id alone changes. Three different faults in
    // the list file all end in the same message.
    for (int64_t broken : {101, 102, 999}) /* 7 bytes, a count past the end, no file */
        EXPECT_TRUE(ends_with(answer_of(car_object("car_b", broken), "_cacheSettingParts", {}),
                              "original CARS list unavailable"))
            << broken;

    // This comes last because the lookups above need the name tables. The very key that gave 59
    // bytes before is now an error, not nil, so missing tables can be told from a missing row.
    core_set_name_tables(nullptr);
    EXPECT_TRUE(ends_with(answer_of(car, "_getSettingPartRow", {integer(int64_t(spec_key(11, 20)))}),
                          "setting part key unavailable"));
}

TEST_F(MenuCarsNativesTest, CatalogueRowsAndNames)
{
    ASSERT_NE(open_career(), nullptr);
    // Missing data is handled field by field: car_b has no usable tuner or country and raises an
    // error for them, but its category falls back to "Other". tuned_x has a car key, as the key
    // test shows, yet no catalogue row, so asking its price is an error. An unknown label gives an
    // empty name.
    const struct {
        const char *native, *label, *answer;
    } cases[] = {
        {"GetCarName", "car_a", "Car A"},
        {"GetShortCarName", "car_a", "Car A"},
        {"GetCarName", "nobody", ""},
        {"GetCarLabel", "car_a", "car_a"},
        {"GetTuner", "car_a", "Works"},
        {"GetCountry", "car_a", "Japan"},
        {"GetOpenModelType", "car_a", "3"},
        {"GetModelYear", "car_a", "1999"},
        {"GetCategory", "car_a", "Sports"},
        {"GetCategory", "car_b", "Other"},
        {"GetPrice", "car_a", "25000"},
        {"NotForSell", "car_a", "1"},
        {"NotForSell", "car_b", "0"},
        {"GetDescriptionID", "car_a", "77"},
        {"GetTuner", "car_b", "error: original tuner enum unavailable"},
        {"GetCountry", "car_b", "error: original country enum unavailable"},
        {"GetPrice", "tuned_x", "error: unknown car tuned_x"},
    };
    for (const auto &c : cases) {
        std::string got = answer_of(car_data(), c.native, {text(c.label)});
        // An answer starting with "error: " marks a row that must fail. The prefix belongs to this
        // table alone, so its 7 characters are skipped and the rest is matched against the end of
        // the message; other rows must match exactly.
        if (std::string(c.answer).rfind("error: ", 0) == 0)
            EXPECT_TRUE(ends_with(got, c.answer + 7)) << c.native << " " << got;
        else
            EXPECT_EQ(got, c.answer) << c.native << " " << c.label;
    }
    // Without a label the price is an error but the name is just empty, so scripts can ask for the
    // name of nothing.
    EXPECT_TRUE(ends_with(answer_of(car_data(), "GetPrice", {}), "car code required"));
    EXPECT_EQ(answer_of(car_data(), "GetCarName", {}), "");
    EXPECT_EQ(answer_of(car_data(), "GetRaceCode", {text("car_a")}), "nil");
    // ShiftCarCode is given a second label but answers with the first, unchanged.
    EXPECT_EQ(answer_of(car_data(), "ShiftCarCode", {text("car_a"), text("course_a")}), "car_a");
    EXPECT_EQ(answer_of(car_data(), "IsTestCar", {text("car_a")}), "false");
    EXPECT_EQ(answer_of(car_data(), "IsTireNormal", {}), "nil");
    // The same call answered "Sports" in the table above, so the category depends on the name
    // tables and not on the car row alone. It comes last for that reason.
    core_set_name_tables(nullptr);
    EXPECT_TRUE(ends_with(answer_of(car_data(), "GetCategory", {text("car_a")}),
                          "original car category data not loaded"));
}

TEST_F(MenuCarsNativesTest, CarsOfTheInitialListAndModsAreAvailable)
{
    // The mod names one car of its own and one label that is not checked below. The list given to
    // open_career holds car_a and tuned_x, so a "true" for mod_car can come from the mod alone.
    dir.write("mods/m/mod.txt", std::string("car mod_car\ncar tuned_unknown\n"));
    fixture_set_env("KIVO_OVERLAY", dir.file("mods/m").c_str());
    mods_reset_overlay_roots();
    ASSERT_NE(open_career(car_list({"car_a", "tuned_x"}, {})), nullptr);
    AdhocObject *g = game();
    EXPECT_EQ(answer_of(g, "isCarAvailable", {text("car_a")}), "true");
    EXPECT_EQ(answer_of(g, "isCarAvailable", {text("tuned_x")}), "true");
    EXPECT_EQ(answer_of(g, "isCarAvailable", {text("mod_car")}), "true");
    // car_b is a known catalogue car and is still refused, because being in the catalogue does not
    // make a car available.
    EXPECT_EQ(answer_of(g, "isCarAvailable", {text("car_b")}), "false");
    EXPECT_EQ(answer_of(g, "isCarAvailable", {text("nobody")}), "false");
    // A missing or non-text label answers false instead of failing the call, as a script asking
    // this question goes on either way.
    EXPECT_EQ(answer_of(g, "isCarAvailable", {}), "false");
    EXPECT_EQ(answer_of(g, "isCarAvailable", {integer(3)}), "false");
    EXPECT_TRUE(saw_script_line("car key requires a label")) << "reported, the script goes on";

    /* an unlocked label, then the catalogue preview */
    AdhocObject *available = path({"main", "game", "available"});
    ASSERT_NE(available, nullptr);
    AdhocValue yes;
    adhoc_make_bool(&yes, 1);
    // Unlocking is a member of "available" named after the label, with the value true. The same
    // car was refused a few lines above.
    adhoc_set_member(host->vm, available, "car_b", &yes);
    EXPECT_EQ(answer_of(g, "isCarAvailable", {text("car_b")}), "true");
    menu_set_catalog_preview(host, 1);
    // The preview opens up catalogue cars that are neither listed nor unlocked, such as "both". A
    // label unknown to the catalogue stays refused even then.
    EXPECT_EQ(answer_of(g, "isCarAvailable", {text("both")}), "true");
    EXPECT_EQ(answer_of(g, "isCarAvailable", {text("nobody")}), "false");
}

TEST_F(MenuCarsNativesTest, ABrokenOrEndlessCarListFailsAndIsTriedAgain)
{
    // The first two rows fail before any script code runs, the other three once the list is run or
    // checked. The endless row must come back with an error instead of hanging, and one unknown
    // label spoils the whole list even though car_a, the car asked about, is in it.
    const struct {
        const char *what;
        std::string listing;
        std::vector<uint8_t> bytes;
        const char *error;
    } cases[] = {
        {"missing", "", {}, "initial Arcade car list unavailable"},
        {"not compiled", "", {'A', 'D', 'C', 'H', '0'}, "initial Arcade car list unavailable"},
        {"endless", "unit list [] { 1: JUMP 0 }", {}, "invalid original initial Arcade cars"},
        {"no InitData", "unit list [] { NOP }", {}, "invalid original initial Arcade cars"},
        {"unknown label", car_list({"car_a", "nobody"}, {}), {}, "invalid original initial Arcade cars"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a fresh volume, so the fixture is taken down and set up by hand around
        // replacing it. The calls stay paired: the first TearDown answers gtest's own SetUp, and
        // gtest's final TearDown answers the last SetUp here.
        TearDown();
        volume = FixtureVolume();
        SetUp();
        // The "not compiled" row is the one with raw bytes; they are placed on the volume directly
        // because no listing can produce them.
        if (!c.bytes.empty())
            volume.add_path("/projects/boot/US_carlist.adc", c.bytes, false);
        ASSERT_NE(open_career(c.listing), nullptr);
        EXPECT_TRUE(ends_with(answer_of(game(), "isCarAvailable", {text("car_a")}), c.error));
        AdhocValue v;
        AdhocObject *available = path({"main", "game", "available"});
        ASSERT_NE(available, nullptr);
        // A failed load must leave no "cars" member behind. If a partial list stayed there, a
        // later question could be answered from it instead of trying the load again.
        EXPECT_FALSE(adhoc_get_own_member(host->vm, available, "cars", &v));
        // The host goes before the disc it was opened on, and both pointers are cleared so that
        // the TearDown of the next round does not meet closed objects.
        menu_close(host);
        host = nullptr;
        disc_close_volume(disc);
        disc = nullptr;
    }
}

TEST_F(MenuCarsNativesTest, CatalogueFigures)
{
    ASSERT_NE(open_career(), nullptr);
    AdhocObject *a = car_object("car_a");
    AdhocObject *b = car_object("car_b");
    // The format takes the figure, its unit, the revs and "rpm": 280 PS at 6800 becomes
    // "276HP/6800rpm" in HP. Torque of 40 kgf.m becomes 40 x 9.8 = 392.00 NM; a factor of 9.80665
    // would show 392.27. The format is checked as well, so a torque format given to getCatPs is an
    // error. Missing figures of car_b show as "----" for power and mass, "-" for length and "no
    // value" for displacement.
    const struct {
        const char *option, *value;
        AdhocObject *car;
        const char *native, *format, *answer;
    } cases[] = {
        {"unit_power", "HP", a, "getCatPs", "%d%s/%s%s", "276HP/6800rpm"},
        {"unit_power", "kW", a, "getCatPs", "%d%s/%s%s", "206kW/6800rpm"},
        {"unit_power", "CH", a, "getCatPs", "%d%s/%s%s", "280CH/6800rpm"},
        {"unit_power", "PS", a, "getCatPs", "%d%s/%s%s", "280PS/6800rpm"},
        {"unit_torque", "FTLB", a, "getCatTq", "%.2t%s/%s%s", "289.32ft.lb/4400rpm"},
        {"unit_torque", "NM", a, "getCatTq", "%.2t%s/%s%s", "392.00NM/4400rpm"},
        {"unit_torque", "other", a, "getCatTq", "%.2t%s/%s%s", "40.00kgf.m/4400rpm"},
        {"unit_power", "PS", b, "getCatPs", "%d%s/%s%s", "----"},
        {"unit_power", "PS", a, "getCatPs", "%.2t%s/%s%s", "error: unsupported catalog format"},
        {"unit_power", "PS", a, "getCurrentPs", "%d%s/%s%s", "error: current car statistics unavailable"},
        {"unit_power", "PS", a, "getCurrentTq", "%.2t%s/%s%s", "error: current car statistics unavailable"},
        {"unit_power", "PS", a, "getCatMs", "%d%s", "1250kg"},
        {"unit_power", "PS", b, "getCatMs", "%d%s", "----"},
        {"unit_power", "PS", a, "getCatMs", "%d", "error: unsupported mass format"},
        {"unit_power", "PS", a, "getCurrentMs", "%d%s", "error: current car statistics unavailable"},
        {"unit_power", "PS", a, "getCatLength", "", "4400"},
        {"unit_power", "PS", a, "getCatWidth", "", "1800"},
        {"unit_power", "PS", a, "getCatHeight", "", "1300"},
        {"unit_power", "PS", b, "getCatLength", "", "-"},
        {"unit_power", "PS", a, "getCatDisplacement", "", "2568cc"},
        {"unit_power", "PS", a, "getCatEngineType", "", "V6"},
        {"unit_power", "PS", a, "getCatEngineCam", "", "DOHC"},
        {"unit_power", "PS", b, "getCatDisplacement", "", "no value"},
        {"unit_power", "PS", a, "isAutomaticOnly", "", "false"},
    };
    for (const auto &c : cases) {
        set_option(c.option, c.value);
        // An empty format means the native is called with no arguments at all, not with an empty
        // string.
        std::vector<AdhocValue> args;
        if (c.format[0])
            args.push_back(text(c.format));
        std::string got = answer_of(c.car, c.native, args);
        if (std::string(c.answer).rfind("error: ", 0) == 0)
            EXPECT_TRUE(ends_with(got, c.answer + 7)) << c.native << " " << got;
        else
            EXPECT_EQ(got, c.answer) << c.native << " " << c.value;
    }
    // Without a car_code there is no catalogue car to ask about, so the native fails instead of
    // showing dashes.
    AdhocObject *nameless = car_object(nullptr);
    EXPECT_TRUE(ends_with(answer_of(nameless, "getCatPs", {text("%d%s/%s%s")}), "quick player unavailable"));
    // tuned_x has a label but no catalogue geometry, which is an error; the "-" above is for
    // car_b, whose figure is merely absent.
    EXPECT_TRUE(ends_with(answer_of(car_object("tuned_x"), "getCatLength", {}), "catalog geometry unavailable"));
}

TEST_F(MenuCarsNativesTest, OwnedCarSummaryFromTheCompactUnit)
{
    ASSERT_NE(open_career(), nullptr);
    // Power is held in hundredths and rounded for display: 28049 is 280.49 and shows 280, 28050
    // shows 281. The ratio is weight over the unrounded power, 1250 / 280.49 = 4.456; with the
    // rounded 280 it would be 4.464. If either value is zero the ratio is "----". The last row
    // fills all 18 bits of power and 13 bits of weight.
    const struct {
        uint32_t power, weight;
        const char *current_power, *pwr;
    } cases[] = {
        {28049, 1250, "280", "4.456"},
        {28050, 1250, "281", "4.456"},
        {0, 1250, "0", "----"},
        {10000, 0, "100", "----"},
        {262143, 8191, "2621", "3.125"},
    };
    for (const auto &c : cases) {
        AdhocObject *car = car_object("car_a");
        // The unit starts as zeros, so the fields not set below read as zero.
        uint8_t unit[32] = {};
        // Power is 18 bits starting at bit 1 of byte 9: seven bits there, eight in byte 10 and
        // three at the bottom of byte 11. 28049 is 219 x 128 + 17, so byte 9 is 17 << 1 = 34, byte
        // 10 is 219 and byte 11 is 0.
        unit[9] = uint8_t((c.power & 0x7F) << 1);
        unit[10] = uint8_t(c.power >> 7);
        unit[11] = uint8_t((c.power >> 15) & 7);
        unit[12] = uint8_t(c.weight);
        unit[13] = uint8_t(c.weight >> 8);
        unit[16] = 40; /* acquired 40 days after 2 April 2005 */
        ASSERT_TRUE(menu_game_write_blob(host->vm, car, "compact_unit_kz7", unit, sizeof unit));
        EXPECT_EQ(answer_of(car, "getCurrentPower", {}), c.current_power) << c.power;
        EXPECT_EQ(answer_of(car, "getCurrentPWR", {}), c.pwr) << c.power;
        /* 2 April 2005 is day 1918 after 1 January 2000 */
        EXPECT_EQ(answer_of(car, "getDate", {}), std::to_string(1918 + 40));
    }
    // This car has no compact unit, so there is nothing to read the aspiration from.
    EXPECT_TRUE(ends_with(answer_of(car_object("car_a"), "getAspiration", {}), "garage aspiration body unavailable"));
}

TEST_F(MenuCarsNativesTest, ColourChipsFromTheCarsVariations)
{
    const std::string root = "/specdb/VX8_US2560/";
    // The row under car 100 names variation 5 as the way into the car's set; row 6 is then found
    // because it shares the group string 0.
    std::vector<uint8_t> key = RowBytes(8).u32(0, 5).b;
    volume.add_path(root + "CAR_VARIATION_american.dbt", fixture_vxdb(8, {{100, key}}), false);
    RowBytes red(52), blue(52);
    // Byte 39 is the style of the main colour in bytes 36 to 38. The style 0 here is shown as chip
    // mode 2 below, and blue's style 2 as mode 1.
    red.u32(0, 0).u32(4, 1).u32(12, 1).u8(36, 200).u8(37, 10).u8(38, 20).u8(39, 0);
    // Three chips of four bytes follow, each with its flag last, at bytes 43, 47 and 51. The
    // middle flag is 0, so that chip is left out although its colour is set, and two stripes
    // remain.
    red.u8(40, 1).u8(41, 2).u8(42, 3).u8(43, 1).u8(44, 9).u8(47, 0).u8(48, 4).u8(49, 5).u8(50, 6).u8(51, 3);
    // Name 99 lies past the end of the string table, which is why index 1 answers "-" below. No
    // chip of this row is flagged.
    blue.u32(0, 0).u32(4, 2).u32(12, 99).u8(36, 5).u8(39, 2);
    volume.add_path(root + "VARIATIONamerican.dbt", fixture_vxdb(52, {{5, red.b}, {6, blue.b}}), false);
    ASSERT_NE(open_career(), nullptr);
    AdhocObject *car = car_object("car_a");
    AdhocValue colors;
    // One native serves two script names, told apart by the context pointer: null gives the list
    // of colours, non-null the name of the colour at the index passed in.
    ASSERT_EQ(menu_native_car_colors(host->vm, car, nullptr, 0, nullptr, &colors), 0);
    EXPECT_EQ(adhoc_array_length(adhoc_as_object(&colors, ADHOC_KIND_ARRAY)), 2);
    const struct {
        int32_t index;
        const char *name;
    } names[] = {{0, "Car A"}, {1, "-"}, {-1, "-"}, {2, "-"}};
    // Index 1 exists but has no name, while -1 and 2 lie outside the list of two; all three give
    // the same "-".
    for (const auto &c : names) {
        AdhocValue arg = integer(c.index), out;
        ASSERT_EQ(menu_native_car_colors(host->vm, car, (void *)1, 1, &arg, &out), 0);
        EXPECT_EQ(as_text(out), c.name) << c.index;
    }
    /* ColorChipFace setData: style, main colour and the flagged chips */
    UiWidget *w = ui_page_root(host->ui, 0);
    ASSERT_NE(w, nullptr);
    AdhocObject *self = menu_widget_object(host, w);
    AdhocValue args[2] = {text("car_a"), integer(0)}, out;
    ASSERT_EQ(menu_native_chip_set_data(host->vm, self, nullptr, 2, args, &out), 0);
    EXPECT_EQ(w->chip_mode, 2);
    EXPECT_EQ(w->chip_colors[0], 200);
    // Flagged chips are packed together, so the third chip of the row becomes the second stripe.
    // Stripes are four bytes apart, which puts its first component at index 4.
    EXPECT_EQ(w->stripe_count, 2);
    EXPECT_EQ(w->stripe_colors[0], 1);
    EXPECT_EQ(w->stripe_colors[4], 4);
    // The widget still holds the stripes of the colour before, so a count of 0 shows that they are
    // dropped when the new colour has none.
    args[1] = integer(1);
    ASSERT_EQ(menu_native_chip_set_data(host->vm, self, nullptr, 2, args, &out), 0);
    EXPECT_EQ(w->chip_mode, 1);
    EXPECT_EQ(w->stripe_count, 0);
    args[1] = integer(5);
    ASSERT_EQ(menu_native_chip_set_data(host->vm, self, nullptr, 2, args, &out), 0);
    EXPECT_EQ(w->chip_mode, 0) << "an index outside the list clears the chips";
}

} // namespace
