/* What the main loop reads of the menus before a race: the entry cars the
 * scripts fix, the player's garage or arcade car with its setup colour,
 * the career drive's set-up, and facts of the open project. */
#include "menu_cars_support.h"

#include <cmath>
#include <initializer_list>

namespace {

/* The race session's setup copy as the game has it: the active index must
 * be below 3; the test keeps the colour in the slot's first byte. */
int copy_setup(void *, const FullCarRecord *car, CarSetupSlot *out, int32_t *color)
{
    // The index is read byte by byte as little-endian, the same order in which garage_car() writes
    // it.
    uint32_t active = plat_read_u32le(reinterpret_cast<const uint8_t *>(car) + FULL_CAR_ACTIVE_SETUP);
    // Being unsigned, the test also refuses huge values, and it has to come before the index is
    // used on setups.
    if (active >= 3)
        return 0;
    *out = car->setups[active];
    *color = out->bytes[0];
    return 1;
}

// The tests write script members on the game, garage and project objects by hand and check what
// the menu_get_* functions make of them. Those functions take the host as an argument, but the
// race hooks are set without one, so the fixture has to remove them itself.
class MenuRaceSetupTest : public MenuCarsTest {
  protected:
    void TearDown() override
    {
        // Removed first, so that no hook of this test is left for the next one.
        menu_set_race_hooks(nullptr);
        MenuCarsTest::TearDown();
    }

    // Garage cars yield a record only through this hook, so tests that expect result 1 from
    // menu_get_riding_car call it first.
    void install_setup_copy()
    {
        MenuRaceHooks hooks = {};
        hooks.copy_current_setup = copy_setup;
        menu_set_race_hooks(&hooks);
    }

    void set(AdhocObject *object, const char *name, const AdhocValue &v) { adhoc_set_member(host->vm, object, name, &v); }

    /* A garage car with a whole record: active setup `active`, whose slot
     * holds colour `color`, wheel code `wheel`. */
    AdhocObject *garage_car(const char *label, uint32_t active, uint8_t color, uint64_t wheel = UINT64_MAX)
    {
        AdhocObject *car = adhoc_new_object(host->vm, "car", nullptr, nullptr, nullptr);
        AdhocValue v;
        adhoc_make_object_value(&v, car);
        // Until a test stores the car in a member or list, just the C++ pointer refers to it, so
        // it is pinned before more script objects are made.
        adhoc_pin(host->vm, &v);
        set(car, "car_code", text(label));
        FullCarRecord record = {};
        // Each slot gets a wing code of all ones, read as no wing, and 0xEE as its colour. If the
        // wrong slot were copied, the colour would come out as 238 instead of the expected one.
        for (CarSetupSlot &slot : record.setups) {
            memset(slot.bytes + CAR_SETUP_WING_CODE, 0xFF, 8);
            slot.bytes[0] = 0xEE;
        }
        // Lets a test build a record with active index 3, which has no slot to colour, without
        // writing past the setups.
        if (active < 3)
            record.setups[active].bytes[0] = color;
        uint8_t *bytes = reinterpret_cast<uint8_t *>(&record);
        // Written byte by byte, so the record's layout does not depend on the byte order of the
        // machine.
        for (int i = 0; i < 8; i++)
            bytes[FULL_CAR_WHEEL_CODE + i] = uint8_t(wheel >> (8 * i));
        for (int i = 0; i < 4; i++)
            bytes[FULL_CAR_ACTIVE_SETUP + i] = uint8_t(active >> (8 * i));
        EXPECT_TRUE(menu_game_write_blob(host->vm, car, "full_car_kz7", &record, sizeof record));
        return car;
    }

    // Makes the car the sole one in the garage and the one being ridden. color_index is passed as
    // a script value so that a test can give it a fraction.
    void ride(AdhocObject *car, const AdhocValue &color_index)
    {
        set(car, "color_index", color_index);
        AdhocObject *list = adhoc_new_array(host->vm);
        AdhocValue v;
        adhoc_make_object_value(&v, car);
        adhoc_array_push(host->vm, list, &v);
        adhoc_make_object_value(&v, list);
        AdhocObject *garage = member_object(game(), "garage");
        set(garage, "cars", v);
        set(garage, "riding_index", integer(0));
    }
};

TEST_F(MenuRaceSetupTest, EntryCarsAndTheOpponentOverride)
{
    ASSERT_NE(open_career(), nullptr);
    AdhocObject *g = game();
    for (int slot = 1; slot <= 5; slot++) {
        std::string code = "rival_" + std::to_string(slot);
        ASSERT_EQ(call(g, "setEntryCarCode", {integer(slot), text(code.c_str()), integer(slot * 10)}), 0);
    }
    /* a slot outside 0..5, a missing slot: nothing */
    call(g, "setEntryCarCode", {integer(6), text("x"), integer(1)});
    call(g, "setEntryCarCode", {});

    // The count is converted and held to 0..5: the text "3" counts as 3, 2.9 is cut to 2, 9
    // becomes 5, and negative numbers and NaN give 0.
    const struct {
        AdhocValue count;
        int expected;
    } cases[] = {{text("3"), 3}, {integer(3), 3}, {integer(9), 5}, {integer(0), 0}, {integer(-2), 0},
                 {num(std::nan("")), 0}, {num(2.9), 2}};
    for (const auto &c : cases) {
        set(g, "overwrite_enemy_num", c.count);
        char codes[8][MENU_CAR_CODE_SIZE];
        int32_t colors[8];
        // Slots are handed out from 1 on, so output place i holds rival i + 1 with colour (i + 1)
        // * 10. Slot 0 belongs to the player.
        int n = menu_get_enemy_override(host, codes, colors, 8);
        ASSERT_EQ(n, c.expected) << as_text(c.count);
        for (int i = 0; i < n; i++) {
            EXPECT_EQ(std::string(codes[i]), "rival_" + std::to_string(i + 1));
            EXPECT_EQ(colors[i], (i + 1) * 10);
        }
    }
    /* capacity bounds the copy; an emptied slot is skipped */
    set(g, "overwrite_enemy_num", integer(5));
    // A call with the slot alone empties it: the code becomes nil and the colour 0.
    call(g, "setEntryCarCode", {integer(2)});
    char codes[2][MENU_CAR_CODE_SIZE];
    int32_t colors[2];
    // The emptied slot must not use up a place. With room for two, the result is rival_1 and
    // rival_3, not rival_1 and a blank.
    ASSERT_EQ(menu_get_enemy_override(host, codes, colors, 2), 2);
    EXPECT_STREQ(codes[1], "rival_3");

    /* slot 2 now reads [nil, 0]; an empty slot 0 reads the arcade car */
    AdhocValue out;
    ASSERT_EQ(call(g, "getEntryCarCode", {text("2")}, &out), 0);
    AdhocObject *pair = adhoc_as_object(&out, ADHOC_KIND_ARRAY);
    ASSERT_NE(pair, nullptr);
    AdhocValue item;
    adhoc_array_get(&item, pair, 0);
    EXPECT_EQ(item.tag, ADHOC_NIL);
    adhoc_array_get(&item, pair, 1);
    EXPECT_EQ(as_text(item), "0");
    set(g, "car_code", text("car_b"));
    set(g, "car_color", integer(4));
    ASSERT_EQ(call(g, "getEntryCarCode", {integer(0)}, &out), 0);
    pair = adhoc_as_object(&out, ADHOC_KIND_ARRAY);
    ASSERT_NE(pair, nullptr);
    adhoc_array_get(&item, pair, 0);
    EXPECT_EQ(as_text(item), "car_b");
    adhoc_array_get(&item, pair, 1);
    EXPECT_EQ(as_text(item), "4");
    // A slot outside the range answers plain nil, unlike an empty slot, which still answers a
    // pair.
    ASSERT_EQ(call(g, "getEntryCarCode", {integer(6)}, &out), 0);
    EXPECT_EQ(out.tag, ADHOC_NIL);
}

TEST_F(MenuRaceSetupTest, RidingCarOfTheGarageOrTheArcade)
{
    ASSERT_NE(open_career(), nullptr);
    install_setup_copy();
    AdhocObject *g = game();
    FullCarRecord record;
    int32_t color = -5;

    /* nothing chosen */
    EXPECT_EQ(menu_get_riding_car(host, 0, &record, &color), -1);
    EXPECT_STREQ(menu_get_riding_car_code(host, 0), "");
    /* an arcade car by code: 0, the game's colour */
    set(g, "car_code", text("car_a"));
    set(g, "car_color", num(3.7));
    EXPECT_EQ(menu_get_riding_car(host, 0, &record, &color), 0);
    EXPECT_EQ(color, 3);
    EXPECT_STREQ(menu_get_riding_car_code(host, 0), "car_a");

    /* a garage car: its active setup's colour */
    set(g, "car_garage", object_value(garage_car("car_b", 1, 9)));
    // car_code still names car_a, so this also shows that a garage car goes before the arcade
    // code. The 9 comes from slot 1 through copy_setup, not from color_index.
    EXPECT_EQ(menu_get_riding_car(host, 0, &record, &color), 1);
    EXPECT_EQ(color, 9);
    EXPECT_STREQ(menu_get_riding_car_code(host, 0), "car_b");
    /* an active setup index of 3 has no setup */
    set(g, "car_garage", object_value(garage_car("car_b", 3, 9)));
    // copy_setup refuses index 3, and the call must pass that on as -1 and not fall back to the
    // arcade car.
    EXPECT_EQ(menu_get_riding_car(host, 0, &record, &color), -1);
    /* a garage car given only by its code has no record */
    set(g, "car_garage", text("car_b"));
    // The code can still be read while the record cannot, so a caller must not take a code as
    // proof that a record exists.
    EXPECT_EQ(menu_get_riding_car(host, 0, &record, &color), -1);
    EXPECT_STREQ(menu_get_riding_car_code(host, 0), "car_b");
    /* without the race session's copy, no garage car has a setup */
    menu_set_race_hooks(nullptr);
    set(g, "car_garage", object_value(garage_car("car_b", 1, 9)));
    EXPECT_EQ(menu_get_riding_car(host, 0, &record, &color), -1);

    /* player 2, other players, missing outputs */
    EXPECT_EQ(menu_get_riding_car(host, 1, &record, &color), -1);
    set(g, "car_code_2p", text("car_a"));
    EXPECT_EQ(menu_get_riding_car(host, 1, &record, &color), 0);
    EXPECT_EQ(menu_get_riding_car(host, 2, &record, &color), -1);
    EXPECT_EQ(menu_get_riding_car(host, 0, nullptr, &color), -1);
    // Null means there is no such player or host, while a known player without a car gets an empty
    // string.
    EXPECT_EQ(menu_get_riding_car_code(host, 2), nullptr);
    EXPECT_EQ(menu_get_riding_car(nullptr, 0, &record, &color), -1);
    EXPECT_EQ(menu_get_riding_car_code(nullptr, 0), nullptr);
}

TEST_F(MenuRaceSetupTest, CareerDriveSetUpAndTheGarageCar)
{
    ASSERT_NE(open_career(), nullptr);
    AdhocObject *g = game();
    char course[32], car[96];
    // Starts at -1 so that the 0 checked below must have been written by the call.
    int32_t color = 0, laps = -1;
    FullCarRecord record;
    /* no course yet */
    EXPECT_EQ(menu_get_race_setup(host, course, car, &color, &record, &laps), 0);
    set(g, "course_code", text("course_a"));
    /* the stand-in car of an empty garage has no code */
    EXPECT_EQ(menu_get_race_setup(host, course, car, &color, &record, &laps), 0);
    EXPECT_STREQ(menu_get_garage_car_code(host), "");
    EXPECT_EQ(menu_get_garage_car_color(host), 0);

    // The setup colour is 1 and color_index is 2.5, so the expected 2 shows that the career colour
    // comes from color_index, cut to an integer.
    ride(garage_car("car_a", 0, 1, spec_key(0, 3)), num(2.5));
    EXPECT_STREQ(menu_get_garage_car_code(host), "car_a");
    EXPECT_EQ(menu_get_garage_car_color(host), 2);
    ASSERT_EQ(menu_get_race_setup(host, course, car, &color, &record, &laps), 1);
    EXPECT_STREQ(course, "course_a");
    EXPECT_STREQ(car, "car_a");
    EXPECT_EQ(color, 2);
    EXPECT_EQ(laps, 0); /* no race_code */
    EXPECT_TRUE(menu_read_riding_car(host, &record));

    /* the riding car's wheel; an arcade car has neither wheel nor wing */
    char wheel[32], wing[32];
    // The wheel key 3 resolves to "w1", while the all-ones wing code gives an empty name.
    EXPECT_EQ(menu_get_photo_car(host, wheel, wing), 1);
    EXPECT_STREQ(wheel, "w1");
    EXPECT_STREQ(wing, "");
    set(g, "car_code", text("car_b"));
    // Setting car_code makes the arcade car win over the ridden one. The call still succeeds, but
    // the wheel must be emptied so that "w1" does not linger in the buffer.
    EXPECT_EQ(menu_get_photo_car(host, wheel, wing), 1);
    EXPECT_STREQ(wheel, "");
    EXPECT_EQ(menu_get_photo_car(nullptr, wheel, wing), 0);

    int32_t today[3] = {};
    AdhocObject *date = adhoc_new_array(host->vm);
    // The three parts are given as integer, fraction and text because each must be converted: 4.9
    // to 4 and "12" to 12.
    for (AdhocValue v : {integer(2006), num(4.9), text("12")})
        adhoc_array_push(host->vm, date, &v);
    set(member_object(g, "calendar"), "today", object_value(date));
    ASSERT_EQ(menu_get_today(host, today), 1);
    EXPECT_EQ(today[0], 2006);
    EXPECT_EQ(today[1], 4);
    EXPECT_EQ(today[2], 12);
    set(member_object(g, "calendar"), "today", integer(1));
    // A today that is not an array is reported as a failure and not read as a date.
    EXPECT_EQ(menu_get_today(host, today), 0);

    EXPECT_STREQ(menu_get_car_name(host, "car_a"), "Full A");
    EXPECT_EQ(menu_get_car_name(host, "nope"), nullptr);
}

TEST_F(MenuRaceSetupTest, ProjectFactsAndWidgetTexts)
{
    ASSERT_NE(open_career(), nullptr);
    // The car is looked up on the CarRoot of the open project, so it is null until one is stored.
    // Adding it must not make a course appear.
    EXPECT_EQ(menu_get_current_car(host), nullptr);
    AdhocObject *car_root = adhoc_new_object(host->vm, "CarRoot", nullptr, nullptr, nullptr);
    set(car_root, "current_car", text("car_a"));
    set(host->project_module, "CarRoot", object_value(car_root));
    EXPECT_STREQ(menu_get_current_car(host), "car_a");
    EXPECT_EQ(menu_get_current_course(host), nullptr);

    /* the remembered focus widget's name, else the page's label */
    UiWidget *root = menu_page_root(host, 0);
    ASSERT_NE(root, nullptr);
    // The labels are written to directly below, so their table has to exist first.
    ASSERT_NE(host->page_labels, nullptr);
    snprintf(host->page_labels[0], sizeof host->page_labels[0], "%s", "Home label");
    host->page_focus[0] = nullptr;
    EXPECT_STREQ(menu_get_page_title(host, 0), "Home label");
    host->page_focus[0] = root;
    // The focused widget goes before the label, even when its name is missing and the title ends
    // up empty.
    EXPECT_STREQ(menu_get_page_title(host, 0), root->name ? root->name : "");
    // Page numbers outside the project and a null host give an empty string, so callers can print
    // the title unchecked.
    EXPECT_STREQ(menu_get_page_title(host, 7), "");
    EXPECT_STREQ(menu_get_page_title(host, -1), "");
    EXPECT_STREQ(menu_get_page_title(nullptr, 0), "");
    AdhocObject *object = menu_widget_object(host, root);
    char buffer[32];
    // Numbers are shown as integers: -12.9 is cut towards zero to -12, 1e300 is held at the
    // largest signed 64-bit value and NaN becomes 0.
    const struct {
        AdhocValue value;
        const char *text;
    } cases[] = {{text("hello"), "hello"}, {num(-12.9), "-12"}, {num(1e300), "9223372036854775807"},
                 {num(std::nan("")), "0"}, {text(""), ""}};
    for (const auto &c : cases) {
        set(object, "caption_text", c.value);
        EXPECT_STREQ(menu_get_widget_text(host, root, "caption_text", buffer, sizeof buffer), c.text);
    }
    EXPECT_STREQ(menu_get_widget_text(host, root, "no_such_member", buffer, sizeof buffer), "");
    // Without a buffer there is nowhere to put even an empty text, so the answer is null, unlike
    // for a missing member.
    EXPECT_EQ(menu_get_widget_text(host, root, "caption_text", nullptr, 0), nullptr);
}

TEST_F(MenuRaceSetupTest, LapsOfTheRaceAndTheColourChipOfTheHeader)
{
    const std::string root = "/specdb/VX8_US2560/";
    volume.add_path(root + "RACE.idi", fixture_vxid({{"race_x", 1}}), false);
    // Byte 67 holds the laps, so race_x has 3.
    volume.add_path(root + "RACE.dbt", fixture_vxdb(DB_RACE_ROW_SIZE, {{1, RowBytes(DB_RACE_ROW_SIZE).u8(67, 3).b}}),
                    false);
    volume.add_path(root + "CAR_VARIATION_american.dbt", fixture_vxdb(8, {{100, RowBytes(8).u32(0, 5).b}}), false);
    RowBytes red(52);
    // Offset 36 begins the main colour 200, 10, 20. Three groups of four bytes follow from offset
    // 40, whose fourth byte decides whether the chip counts.
    red.u32(0, 0).u32(4, 1).u32(12, 1).u8(36, 200).u8(37, 10).u8(38, 20).u8(39, 0);
    // The middle group, starting with 9, has 0 as its fourth byte and is left out. The count is
    // therefore 2, and 4, 5, 6 moves up to chip 1.
    red.u8(40, 1).u8(41, 2).u8(42, 3).u8(43, 1).u8(44, 9).u8(47, 0).u8(48, 4).u8(49, 5).u8(50, 6).u8(51, 3);
    volume.add_path(root + "VARIATIONamerican.dbt", fixture_vxdb(52, {{5, red.b}}), false);
    ASSERT_NE(open_career(), nullptr);

    set(game(), "course_code", text("course_a"));
    ride(garage_car("car_a", 0, 1), integer(0));
    char course[32], car[96];
    int32_t color = 0, laps = -1;
    FullCarRecord record;
    // An unknown race does not spoil the set-up: the call still succeeds, with 0 laps. The first
    // letter tells the two labels apart below.
    for (const char *race : {"race_x", "no_such_race"}) {
        set(game(), "race_code", text(race));
        ASSERT_EQ(menu_get_race_setup(host, course, car, &color, &record, &laps), 1);
        EXPECT_EQ(laps, race[0] == 'r' ? 3 : 0) << race;
    }

    uint8_t main[3] = {}, chips[4][3] = {};
    int32_t count = -1, paint = 0;
    ASSERT_EQ(menu_get_car_color_variation(host, "car_a", 0, main, chips, &count, &paint), 1);
    EXPECT_EQ(main[0], 200);
    EXPECT_EQ(main[2], 20);
    EXPECT_EQ(paint, 2);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(chips[0][0], 1);
    EXPECT_EQ(chips[1][2], 6);
    // A colour past the car's single one is refused here, whereas getColorChipInfo of MQuickWork
    // falls back to the first colour.
    EXPECT_EQ(menu_get_car_color_variation(host, "car_a", 1, main, chips, &count, &paint), 0);
    EXPECT_EQ(menu_get_car_color_variation(host, "car_a", -1, main, chips, &count, &paint), 0);
    EXPECT_EQ(menu_get_car_color_variation(host, "no_such_car", 0, main, chips, &count, &paint), 0);
}

// Log of the script calls made through record_call, in order. It outlives a single check, so it is
// cleared before each one.
std::vector<std::string> g_calls;

// One recorder serves several natives: the data pointer carries the name to log, and the arguments
// follow it separated by spaces. It answers nil and reports success, so the caller goes on to its
// next step.
int32_t record_call(AdhocContext *ctx, AdhocObject *, void *data, int32_t argc, AdhocValue *argv, AdhocValue *out)
{
    std::string line = static_cast<const char *>(data);
    for (int32_t i = 0; i < argc; i++) {
        char buffer[64];
        line += std::string(" ") + menu_value_text(&argv[i], buffer, sizeof buffer);
    }
    g_calls.push_back(line);
    adhoc_make_nil(out);
    return 0;
}

/* MCarGarage(code): a car object with makeUsed */
int32_t make_garage_car(AdhocContext *ctx, AdhocObject *, void *, int32_t argc, AdhocValue *argv, AdhocValue *out)
{
    AdhocObject *car = adhoc_new_object(ctx, "car", nullptr, nullptr, nullptr);
    // Bound to the new car, so makeUsed is logged together with the garage's calls and their order
    // can be compared.
    menu_store_bound_native(ctx, car, "makeUsed", record_call, (void *)"makeUsed");
    if (argc >= 1)
        adhoc_set_member(ctx, car, "car_code", &argv[0]);
    adhoc_make_object_value(out, car);
    return 0;
}

TEST_F(MenuRaceSetupTest, TestStartUpAddsANewOrUsedGarageCarAndRidesIt)
{
    ASSERT_NE(open_career(), nullptr);
    AdhocObject *garage = member_object(game(), "garage");
    // The names are string literals, so the pointers given as data stay valid after the loop.
    for (const char *name : {"addNewCar", "addUsedCar", "setRidingCar"})
        menu_store_bound_native(host->vm, garage, name, record_call, (void *)name);
    // Replaces the menu's own MCarGarage, so the used-car path receives a car whose makeUsed is
    // recorded.
    menu_store_native(host->vm, path({"main", "menu"}), "MCarGarage", make_garage_car, nullptr);
    AdhocObject *cars = adhoc_new_array(host->vm);
    // The recorders add nothing to the list. With three cars in it the last index is 3 - 1 = 2,
    // which is the argument expected of setRidingCar.
    for (int i = 0; i < 3; i++) {
        AdhocValue v = integer(i);
        adhoc_array_push(host->vm, cars, &v);
    }
    set(garage, "cars", object_value(cars));

    // A plain code is added as a new car with colour 0. A number after a colon takes the used
    // path: the car is built, makeUsed gets the number as its third argument, and then the car
    // object itself is added. Riding comes last in both, because it picks the car at the end of
    // the list.
    const struct {
        const char *spec;
        std::vector<std::string> calls;
    } cases[] = {
        {"car_a", {"addNewCar car_a 0", "setRidingCar 2"}},
        {"car_a:12000", {"makeUsed 1 0 12000", "addUsedCar [object]", "setRidingCar 2"}},
    };
    for (const auto &c : cases) {
        g_calls.clear();
        menu_add_garage_car(host, c.spec);
        ASSERT_EQ(g_calls.size(), c.calls.size()) << c.spec;
        // The text of an object argument is not fixed, so for addUsedCar just the name in front is
        // compared.
        for (size_t i = 0; i < c.calls.size(); i++)
            if (c.calls[i] != "addUsedCar [object]")
                EXPECT_EQ(g_calls[i], c.calls[i]) << c.spec;
            else
                EXPECT_EQ(g_calls[i].rfind("addUsedCar ", 0), 0u) << g_calls[i];
    }
    /* money goes to the game's incMoney as an int; a nil member is skipped */
    menu_store_bound_native(host->vm, game(), "incMoney", record_call, (void *)"incMoney");
    g_calls.clear();
    menu_add_money(host, 1500);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0], "incMoney 1500");
    AdhocValue nil;
    adhoc_make_nil(&nil);
    set(game(), "incMoney", nil);
    script_lines.clear();
    menu_add_money(host, 5);
    // No output means the nil member was passed over before a call, which would have failed and
    // left a line.
    EXPECT_TRUE(script_lines.empty()) << all_script_lines();
    menu_add_money(nullptr, 5);

    /* without the garage's method nothing more is called */
    adhoc_remove_member(host->vm, garage, "addNewCar");
    // setRidingCar is still bound, so an empty log shows that the function stops early and does
    // not ride a car it could not add.
    g_calls.clear();
    menu_add_garage_car(host, "car_b");
    EXPECT_TRUE(g_calls.empty());
    menu_add_garage_car(nullptr, "car_b");
}

} // namespace
