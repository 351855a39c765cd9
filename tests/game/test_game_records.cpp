/* Pure helpers over the game's records: record words, RACE and part rows,
 * parts lists, money text, the availability list, start-up tables, setup
 * settings, gear bounds and the oil state of a built car. */
#include "game_test_env.h"
#include "platform/host/host.h"

#include <cfenv>
#include <cmath>

TEST(GameRecords, RecordWordsKeepKindBestAndLatest)
{
    // The digits of a word, from the lowest: kind, best code, latest code. Lower codes are better
    // and F stands for none. 0x332 with code 1 becomes 0x112, and 0x112 with code 5 becomes 0x512.
    // A word of kind 0 takes a kind from 1 to 3, and afterwards a different kind is refused. Code
    // 16 does not fit into a digit and is refused as well.
    const struct {
        uint32_t word;
        int kind, code;
        int result;
        uint32_t after;
    } kCases[] = {
        {0x000, 2, 3, 1, 0x332},
        {0x332, 2, 1, 1, 0x112},
        {0x112, 3, 0, 0, 0x112},        /* another kind: unchanged */
        {0x112, 2, 5, 1, 0x512},        /* a worse result: only the latest */
        {0xFF0, 1, 10, 1, 0xAA1},       /* a word with nothing recorded */
        {0xABCD0000, 1, 9, 1, 0xABCD0991}, /* other bits are kept */
        {0x000, 0, 3, 0, 0x000},
        {0x000, 4, 3, 0, 0x000},
        {0x000, 2, 16, 0, 0x000},
    };
    for (const auto &c : kCases) {
        uint32_t w = c.word;
        EXPECT_EQ(game_record_note_result(&w, c.kind, c.code), c.result) << std::hex << c.word;
        EXPECT_EQ(w, c.after) << std::hex << c.word;
        w = c.word;
        EXPECT_EQ(game_note_record_result(&w, c.kind, c.code), c.result);
    }
    // The second argument is the worst code that still counts: a best of C passes a limit of 12,
    // and D does not. 0xFF0 has no best even under a limit of 15.
    EXPECT_EQ(game_record_has_best(0x991, 12), 1);
    EXPECT_EQ(game_record_has_best(0xCC1, 12), 1);
    EXPECT_EQ(game_record_has_best(0xDD1, 12), 0);
    EXPECT_EQ(game_record_has_best(0xFF0, 12), 0);
    EXPECT_EQ(game_record_has_best(0xFF0, 15), 0);
}

TEST(GameRecords, RaceRowFieldsAndPrizes)
{
    uint8_t row[DB_RACE_ROW_SIZE] = {0};
    // Prizes are 16-bit values, lowest byte first, two bytes a place from offset 32, and in
    // hundreds: 0x2710 is 10000 and pays 1000000. Place 5 is at 32 + 2 * 5 = 42. The places 6 and
    // -1 pay 0.
    row[32] = 0x10, row[33] = 0x27;            /* 10000 */
    row[42] = 0xE8, row[43] = 0x03;            /* place 5: 1000 */
    row[24] = 0x2C, row[25] = 0x01;            /* time limit 300 */
    // 0xFFFE has to be read as signed to give -2 and so -200; as unsigned it would give 6553400.
    row[44] = 0xFE, row[45] = 0xFF;            /* grand prize -2 */
    row[56] = 0xD0, row[57] = 0x07;            /* 2000 */
    row[58] = 0xD4, row[59] = 0x07;            /* 2004 */
    row[62] = 6, row[67] = 3, row[69] = 2, row[70] = 1, row[72] = 4, row[73] = 5, row[74] = 7;
    // Some of these bytes are scaled on reading, by different factors: 5 comes back as 50000 and
    // 45 as 4500, while the 9 is returned as it is.
    row[146] = 30, row[147] = 5, row[148] = 120, row[149] = 45, row[150] = 9;
    EXPECT_EQ(game_race_prize(row, 0), 1000000);
    EXPECT_EQ(game_race_prize(row, 5), 100000);
    EXPECT_EQ(game_race_prize(row, 6), 0);
    EXPECT_EQ(game_race_prize(row, -1), 0);
    const int32_t kFields[16] = {2, 1, 4, 5, 7, 300, 50000, 1200, 4500, 9, 3, 300, -200, 2000, 2004, 6};
    for (int f = 0; f < 16; f++)
        EXPECT_EQ(game_race_row_value(row, f), kFields[f]) << f;
    EXPECT_EQ(game_race_row_value(row, 16), 0);
}

TEST(GameRecords, PartPricesByRule)
{
    // With each byte equal to its offset, a price shows where it was read: 0x0D0C is the 16-bit
    // value at offsets 12 and 13. That field needs 14 bytes, so a row of 13 gives -1. The price of
    // 30000 is fixed and needs no row, hence its size of 0.
    uint8_t row[64];
    for (int i = 0; i < 64; i++)
        row[i] = (uint8_t)i;
    const struct {
        uint32_t rule;
        size_t size;
        int64_t price;
    } kCases[] = {
        {0x44A338, 64, 0x0100}, {0x44A3D8, 2, 0x0100},  {0x44A3D8, 1, -1},     {0x44A358, 64, 0x0D0C},
        {0x44A378, 14, 0x0D0C}, {0x44A378, 13, -1},     {0x44A398, 64, 0x2120}, {0x44A3F8, 58, 0x3938},
        {0x44A3F8, 57, -1},     {0x44A418, 64, 0x0302}, {0x44A438, 64, 0x0504}, {0x44A3B8, 4, 0x03020100},
        {0x44A3B8, 3, -1},      {0x44A458, 0, 30000},   {0x44A459, 64, -1},
    };
    for (const auto &c : kCases)
        EXPECT_EQ(game_part_price(c.rule, row, c.size), c.price) << std::hex << c.rule << " " << c.size;
}

TEST(GameRecords, PartCodesFromTheCarsPartsList)
{
    // An eight-byte header starts with the count; entries of 16 bytes follow, holding a code and
    // the two numbers it is looked up by. The result has the first of these numbers in the high
    // word and the code in the low one, so 8 and 1 find 0x12.
    std::vector<uint8_t> file(8 + 3 * 16, 0);
    const uint32_t kEntries[3][3] = {{0x11, 8, 0}, {0x12, 8, 1}, {0x99, 28, 1}};
    plat_write_u32le(file.data(), 3);
    for (int i = 0; i < 3; i++)
        for (int k = 0; k < 3; k++)
            plat_write_u32le(file.data() + 8 + 16 * i + 4 * k, kEntries[i][k]);
    EXPECT_EQ(game_car_part_code(file.data(), file.size(), 8, 1), (uint64_t)8 << 32 | 0x12);
    EXPECT_EQ(game_car_part_code(file.data(), file.size(), 28, 1), (uint64_t)28 << 32 | 0x99);
    EXPECT_EQ(game_car_part_code(file.data(), file.size(), 28, 0), SPEC_CODE_NONE);
    EXPECT_EQ(game_car_part_code(nullptr, 0, 31, 0), (uint64_t)31 << 32);
    EXPECT_EQ(game_car_part_code(file.data(), 7, 8, 0), SPEC_CODE_NONE);
    EXPECT_EQ(game_car_part_code(file.data(), file.size() - 1, 8, 0), SPEC_CODE_NONE); /* count lies */
    // 16 * 0x80000000 is 2^35, which is 0 in 32 bits. A size check done in 32 bits would accept
    // this count and read far beyond the file.
    plat_write_u32le(file.data(), 0x80000000u);
    EXPECT_EQ(game_car_part_code(file.data(), file.size(), 8, 0), SPEC_CODE_NONE);

    uint8_t car_row[24] = {0};
    car_row[12] = 0xCF, car_row[13] = 0x07;
    EXPECT_EQ(game_car_model_year(car_row), 1999);
    car_row[13] = 0xFF;
    EXPECT_EQ(game_car_model_year(car_row), -49);
}

TEST(GameRecords, MoneyTextAndTheAvailabilityList)
{
    // Zero and below give dashes, while 0.5 is above zero and is cut to "0". 2^63 is one past the
    // largest signed 64-bit integer, so it is refused like NaN and infinity.
    const struct {
        double value;
        const char *text; /* null: refused */
    } kMoney[] = {
        {0, "--"},   {-5, "--"},       {0.5, "0"},          {999, "999"},
        {1000, "1,000"}, {1234567, "1,234,567"}, {9.2e18, "9,200,000,000,000,000,000"},
        {9223372036854775808.0, nullptr}, {NAN, nullptr}, {INFINITY, nullptr},
    };
    for (const auto &c : kMoney) {
        char out[48];
        int ok = game_format_thousands(c.value, out, sizeof out);
        EXPECT_EQ(ok, c.text != nullptr) << c.value;
        if (c.text && ok) {
            EXPECT_STREQ(out, c.text);
        }
    }
    // "1,000" is five characters plus the terminator and does not fit into five bytes; "999" takes
    // four.
    char small[5];
    EXPECT_EQ(game_format_thousands(1000, small, sizeof small), 0);
    EXPECT_EQ(game_format_thousands(999, small, sizeof small), 1);

    uint64_t list[128];
    for (uint64_t &k : list)
        k = SPEC_CODE_NONE;
    // The second 3 must not make a second entry: three codes remain, in ascending order, ahead of
    // the unused slots.
    for (uint64_t code : {5, 3, 9, 3})
        game_insert_sorted_code(list, code);
    EXPECT_EQ(list[0], 3u);
    EXPECT_EQ(list[1], 5u);
    EXPECT_EQ(list[2], 9u);
    EXPECT_EQ(list[3], SPEC_CODE_NONE);
    // A full list from 10 to 137. With 4 put in front, 137 goes and 136 becomes the last; 500 is
    // above that and finds no slot.
    for (uint64_t i = 0; i < 128; i++)
        list[i] = 10 + i;
    game_insert_sorted_code(list, 4); /* the last slot falls out */
    EXPECT_EQ(list[0], 4u);
    EXPECT_EQ(list[127], 136u);
    game_insert_sorted_code(list, 500); /* past a full list: nothing */
    EXPECT_EQ(list[127], 136u);
}

TEST(GameRecords, StartUpTables)
{
    static CoreRaceTables race;
    memset(race.bytes, 0, sizeof race.bytes);
    // The last value is negative to show that the bytes are read as signed; otherwise it would
    // come out as 255.
    const int8_t kPoints[6] = {10, 6, 4, 3, 2, -1};
    memcpy(race.bytes + 278, kPoints, 6);
    for (int p = 0; p < 6; p++)
        EXPECT_EQ(core_additional_driver_points(&race, p), kPoints[p]);
    EXPECT_EQ(core_additional_driver_points(&race, 6), 0);
    EXPECT_EQ(core_additional_driver_points(&race, -1), 0);
    EXPECT_EQ(core_additional_driver_points(nullptr, 0), 0);

    core_set_event_tables(nullptr);
    EXPECT_EQ(game_diary_names(), nullptr);
    static CoreEventTables events;
    memset(events.bytes, 0, sizeof events.bytes);
    // Names take 24 bytes each, after eight bytes at the front of the table, and this is entry 26.
    // The 13 characters are copied without a terminator; the zeroed table supplies it.
    memcpy(events.bytes + 8 + 24 * 26, "licence visit", 13);
    core_set_event_tables(&events);
    ASSERT_NE(game_diary_names(), nullptr);
    EXPECT_STREQ((const char *)game_diary_names() + 24 * 26, "licence visit");
    core_set_event_tables(nullptr);
}

TEST(GameRecords, SetupSettingsOfTheActiveSlot)
{
    FullCarRecord record;
    memset(&record, 0, sizeof record);
    plat_write_u32le((uint8_t *)&record + FULL_CAR_ACTIVE_SETUP, 1);
    uint8_t *slot = record.setups[1].bytes;
    // For the group number 3 used below, setting 10 is the 16-bit value at 296, setting 9 the byte
    // at 298 and setting 8 the 16-bit value at 300, lowest byte first.
    slot[296] = 0x34, slot[297] = 0x12, slot[298] = 7, slot[300] = 0x78, slot[301] = 0x56;
    int32_t v = -1;
    ASSERT_EQ(game_setup_get_param(&record, 3, 10, &v), 1);
    EXPECT_EQ(v, 0x1234);
    ASSERT_EQ(game_setup_get_param(&record, 3, 9, &v), 1);
    EXPECT_EQ(v, 7);
    ASSERT_EQ(game_setup_get_param(&record, 3, 8, &v), 1);
    EXPECT_EQ(v, 0x5678);
    EXPECT_EQ(game_setup_get_param(&record, 3, 7, &v), 0);
    EXPECT_EQ(game_setup_get_param(&record, 4, 8, &v), 0);
    ASSERT_EQ(game_setup_set_param(&record, 3, 10, 0xBEEF), 1);
    EXPECT_EQ(slot[296], 0xEF);
    EXPECT_EQ(slot[297], 0xBE);
    // Setting 9 has a single byte, so 256 and -1 are refused rather than cut down to fit.
    EXPECT_EQ(game_setup_set_param(&record, 3, 9, 256), 0);
    EXPECT_EQ(game_setup_set_param(&record, 3, 9, -1), 0);
    EXPECT_EQ(record.setups[0].bytes[296], 0); /* other slots untouched */
    plat_write_u32le((uint8_t *)&record + FULL_CAR_ACTIVE_SETUP, 3);
    EXPECT_EQ(game_setup_get_param(&record, 3, 10, &v), 0);
    EXPECT_EQ(game_setup_set_param(&record, 3, 10, 1), 0);
}

TEST(GameRecords, GearBoundsFromNeighbouringRatios)
{
    const int16_t ratios[10] = {-3500, 3000, 2000, 1500};
    int32_t lower[10], upper[10];
    game_smooth_gear_bounds(3, ratios, lower, upper);
    // Towards a neighbouring gear the bound lies a third of the gap away: 3000 - 1000 / 3 = 2667
    // and 2000 + 1000 / 3 = 2333. Without a neighbour it is an eighth of the ratio away: 1500 * 7
    // / 8 = 1312 and 3000 * 9 / 8 = 3375. Index 0, the negative ratio, takes an eighth on both
    // sides. Fractions are cut towards zero, so -3062.5 becomes -3062.
    const int32_t kLower[10] = {-3062, 2667, 1834, 1312};
    const int32_t kUpper[10] = {-3937, 3375, 2333, 1666};
    for (int i = 0; i < 10; i++) {
        EXPECT_EQ(lower[i], kLower[i]) << i;
        EXPECT_EQ(upper[i], kUpper[i]) << i;
    }
    game_smooth_gear_bounds(1, ratios, lower, upper);
    EXPECT_EQ(lower[1], 2625);
    EXPECT_EQ(upper[1], 3375);
    // The call before left 1834 here, so a smaller count has to clear the gears beyond it.
    EXPECT_EQ(lower[2], 0);
    for (int count : {0, 10, -1}) {
        game_smooth_gear_bounds(count, ratios, lower, upper);
        for (int i = 0; i < 10; i++)
            EXPECT_EQ(lower[i] | upper[i], 0);
    }
}

TEST(GameRecords, OilStateOfANewOrUsedCar)
{
    CoreOilTable table;
    memset(table.bytes, 0, sizeof table.bytes);
    table.bytes[244] = 5; /* B0 */
    table.bytes[249] = 8; /* B5 */
    uint8_t oil[32];
    memset(oil, 0xAA, sizeof oil);
    game_init_car_condition(oil, 123456, 0, &table);
    EXPECT_EQ(plat_read_u32le(oil), 123456u);
    EXPECT_EQ(plat_read_f32le(oil + 4), -376544.0f);  /* -500000 + m */
    EXPECT_EQ(plat_read_f32le(oil + 8), -276544.0f);  /* -400000 + m */
    EXPECT_EQ(plat_read_u32le(oil + 12), 0u);
    EXPECT_EQ(plat_read_f32le(oil + 16), 123456.0f);
    for (int i = 20; i < 32; i++)
        EXPECT_EQ(oil[i], 0) << i;

    game_init_car_condition(oil, -5, 0, &table);
    EXPECT_EQ(plat_read_u32le(oil), 0u);
    EXPECT_EQ(plat_read_f32le(oil + 4), -500000.0f);

    /* the sums follow the caller's rounding mode */
    game_init_car_condition(oil, (int64_t)1 << 40, 0, &table);
    // 2^40 is held to 2147483647. Floats just below 2^31 are 128 apart, so this becomes 2147483648
    // when rounding to nearest and 2147483520 when rounding towards zero.
    EXPECT_EQ(plat_read_u32le(oil), 0x7FFFFFFFu);
    EXPECT_EQ(plat_read_f32le(oil + 16), 2147483648.0f);
    int mode = fegetround();
    fesetround(FE_TOWARDZERO);
    game_init_car_condition(oil, (int64_t)1 << 40, 0, &table);
    // The mode goes back before the check, so that neither the check nor a later test runs with
    // changed rounding.
    fesetround(mode);
    EXPECT_EQ(plat_read_f32le(oil + 16), 2147483520.0f);

    /* a race car and a missing table leave the state as it was */
    memset(oil, 0xAA, sizeof oil);
    game_init_car_condition(oil, 1000, 1, &table);
    game_init_car_condition(oil, 1000, 0, nullptr);
    for (uint8_t b : oil)
        EXPECT_EQ(b, 0xAA);
}

TEST(GameRecords, OilStateStoredOnTheRidingCar)
{
    GameMachine m;
    // Static, because a lambda has to be without captures to become a plain function pointer and
    // so cannot use an ordinary local. It outlives one run of the test, hence the reset.
    static int marks;
    marks = 0;
    AdhocValue mark;
    adhoc_make_native(&mark, m.vm, "_markDirty",
                      [](AdhocContext *, AdhocObject *, void *, int32_t, AdhocValue *, AdhocValue *out) {
                          marks++;
                          adhoc_make_nil(out);
                          return 0;
                      },
                      nullptr);
    m.set(m.game, "_markDirty", mark);
    uint8_t oil[32];
    for (int i = 0; i < 32; i++)
        oil[i] = (uint8_t)(100 + i);
    EXPECT_EQ(game_store_oil_state(m.vm, m.game, oil), 0);
    AdhocObject *garage = m.child(m.game, "garage");
    AdhocObject *first = m.object("car"), *second = m.object("car");
    FullCarRecord record;
    memset(&record, 0x11, sizeof record);
    game_write_blob(m.vm, first, "full_car_kz7", &record, sizeof record);
    game_write_blob(m.vm, second, "full_car_kz7", &record, sizeof record);
    m.set_obj(garage, "cars", m.array({GameMachine::obj_value(first), GameMachine::obj_value(second)}));
    m.set_int(garage, "riding_index", 1);
    ASSERT_EQ(game_store_oil_state(m.vm, m.game, oil), 1);
    FullCarRecord back;
    ASSERT_EQ(game_read_blob(m.vm, second, "full_car_kz7", &back, sizeof back), sizeof back);
    EXPECT_EQ(memcmp((uint8_t *)&back + GAME_OIL_STATE_OFFSET, oil, 32), 0);
    EXPECT_EQ(memcmp(&back, &record, GAME_OIL_STATE_OFFSET), 0);
    EXPECT_EQ(m.ints(m.get_array(second, "oil_state"))[31], 131);
    EXPECT_FALSE(m.has_own(first, "oil_state"));
    EXPECT_EQ(marks, 1);
    /* an own riding_car object comes first */
    m.set_obj(garage, "riding_car", first);
    ASSERT_EQ(game_store_oil_state(m.vm, m.game, oil), 1);
    // riding_index is still 1, so the index alone would have picked the second car again.
    EXPECT_TRUE(m.has_own(first, "oil_state"));
}
