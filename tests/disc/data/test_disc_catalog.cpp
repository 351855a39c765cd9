/*
 * The car and course catalogue over a small spec database: codes, rows and
 * car questions, course questions, the game's generator, rival picks and
 * the stand-alone race, entry and wheel/wing lookups.
 */
#include "disc/data/disc_data.h"
#include "platform/host/host.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_db.h"
#include "tools/fixture/fixture_volume.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

static const std::string kRoot = "/specdb/VX8_US2560/";
static const uint64_t kNone = SPEC_CODE_NONE;

// The kind goes in the high word and the id in the low word, so code(38, 5) is 0x2600000005. Kind
// 0 leaves the bare id, which is why a plain car's code can be compared with a small number.
static uint64_t code(uint32_t kind, uint32_t id)
{
    return (uint64_t(kind) << 32) | id;
}

// Stores v least significant byte first. The row must already hold at least at + 8 bytes, since
// nothing here makes it grow.
static void put64(std::vector<uint8_t> &row, size_t at, uint64_t v)
{
    for (int i = 0; i < 8; i++)
        row[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// One car as the tests describe it, with build() spreading the values over the tables. The numbers
// in gear35, drive15 and drive16 are the byte positions they take in the gear and drivetrain rows.
// The defaults give a car without colours, arcade row or dirt and snow versions.
struct CarSpec {
    std::string label;
    uint32_t id;
    int category = 0;
    int flags = 0;
    int gear35 = 0;
    int drive15 = 1, drive16 = 0;
    int colours = 0;
    bool arcade = false;
    uint64_t dirt = kNone, snow = kNone;
    int tyre_normal = 0;
    uint64_t races[6] = {kNone, kNone, kNone, kNone, kNone, kNone};
};

/* A spec database of cars, enemy cars, courses and races in a volume. */
struct CatalogDisc {
    // These lists have to be complete before build() runs, because it writes them to the volume
    // once and later additions would not reach the catalogue.
    std::vector<CarSpec> cars;
    std::vector<FixtureLabel> enemy_labels, course_labels, race_labels;
    std::vector<FixtureDbRow> enemy_rows, course_rows, race_rows, allow_rows;
    // A course row stores an index into this list, so name 1 is "Grand Valley" and name 99 lies
    // outside it.
    std::vector<std::string> strings = {"zero", "Grand Valley", "Snowy Pass"};

    FixtureTempDir dir;
    std::string path;
    DiscVolume *volume = nullptr;

    // Writes one row per car in each of the part tables, all under the car's id. A lookup goes
    // from the label to the id, from the GENERIC_CAR row to the DEFAULT_PARTS row, and from a slot
    // there to the part's own row. The volume is then written to the temporary directory and
    // opened, and callers check volume for null.
    void build()
    {
        std::vector<FixtureLabel> generic_labels;
        std::vector<FixtureDbRow> generic_rows, parts_rows, gear_rows, chassis_rows, modify_rows, engine_rows,
            drive_rows, variation_rows, colour_rows, arcade_rows;
        for (const CarSpec &c : cars) {
            generic_labels.push_back({c.label, c.id});
            std::vector<uint8_t> row(24, 0);
            put64(row, 0, code(SPEC_DEFAULT_PARTS, c.id));
            row[17] = uint8_t(c.category);
            row[18] = uint8_t(c.flags);
            generic_rows.push_back({c.id, row});
            // Slots that are not filled below keep eight 0xFF bytes. The part test reads offset 0
            // as such an empty slot.
            std::vector<uint8_t> parts(96, 0xFF);
            put64(parts, 40, code(SPEC_CHASSIS, c.id));
            put64(parts, 48, code(SPEC_RACINGMODIFY, c.id));
            put64(parts, 72, code(SPEC_DRIVETRAIN, c.id));
            put64(parts, 80, code(SPEC_GEAR, c.id));
            put64(parts, 88, code(SPEC_ENGINE, c.id));
            parts_rows.push_back({c.id, parts});
            std::vector<uint8_t> gear(40, 0);
            gear[35] = uint8_t(c.gear35);
            gear_rows.push_back({c.id, gear});
            std::vector<uint8_t> chassis(16, 0);
            FixtureBuffer b;
            b.bytes = chassis;
            // The geometry is split over two tables: offsets 8, 10 and 12 here come back as values
            // 0, 2 and 3, and offset 8 of the RACINGMODIFY row as value 1. The -5 is stored as
            // 0xFFFB and must be read back as a signed 16-bit number.
            b.put_u16le(8, 4500);
            b.put_u16le(10, 1800);
            b.put_u16le(12, uint32_t(-5) & 0xFFFF);
            chassis_rows.push_back({c.id, b.bytes});
            b.bytes.assign(16, 0);
            b.put_u16le(8, 1200);
            modify_rows.push_back({c.id, b.bytes});
            // Every byte carries the car's id, so checking the last of the 128 bytes shows both
            // that the right row was found and that it was copied to its end.
            std::vector<uint8_t> engine(128, uint8_t(c.id));
            engine_rows.push_back({c.id, engine});
            std::vector<uint8_t> drive(20, 0);
            drive[15] = uint8_t(c.drive15);
            drive[16] = uint8_t(c.drive16);
            drive_rows.push_back({c.id, drive});
            std::vector<uint8_t> variation(8, 0);
            // The variation row points to id 1000 + c.id, and the colour table then holds one row
            // per colour under that same id. Counting colours therefore means counting rows with
            // equal ids.
            put64(variation, 0, c.colours ? code(SPEC_VARIATIONamerican, 1000 + c.id) : kNone);
            variation_rows.push_back({c.id, variation});
            for (int k = 0; k < c.colours; k++)
                colour_rows.push_back({1000 + c.id, {uint8_t(k)}});
            // A car without the arcade flag gets no row at all, which is a different case from a
            // row whose codes are all kNone.
            if (c.arcade) {
                std::vector<uint8_t> arcade(65, 0);
                for (int i = 0; i < 6; i++)
                    put64(arcade, size_t(8 * i), c.races[i]);
                put64(arcade, 48, c.dirt);
                put64(arcade, 56, c.snow);
                arcade[64] = uint8_t(c.tyre_normal);
                arcade_rows.push_back({c.id, arcade});
            }
        }
        // Takes a copy, so the caller's list keeps its order. The sort is stable because the
        // colour rows share ids and should stay in the order they were added.
        auto by_id = [](std::vector<FixtureDbRow> rows) {
            std::stable_sort(rows.begin(), rows.end(), [](const FixtureDbRow &a, const FixtureDbRow &b) { return a.id < b.id; });
            return rows;
        };
        FixtureVolume fv;
        fv.add_path(kRoot + "GENERIC_CAR.idi", fixture_vxid(generic_labels), false);
        fv.add_path(kRoot + "GENERIC_CAR.dbt", fixture_vxdb(24, by_id(generic_rows)), true);
        fv.add_path(kRoot + "DEFAULT_PARTS.dbt", fixture_vxdb(96, by_id(parts_rows)), true);
        fv.add_path(kRoot + "GEAR.dbt", fixture_vxdb(40, by_id(gear_rows)), false);
        fv.add_path(kRoot + "CHASSIS.dbt", fixture_vxdb(16, by_id(chassis_rows)), false);
        fv.add_path(kRoot + "RACINGMODIFY.dbt", fixture_vxdb(16, by_id(modify_rows)), false);
        fv.add_path(kRoot + "ENGINE.dbt", fixture_vxdb(128, by_id(engine_rows)), true);
        fv.add_path(kRoot + "DRIVETRAIN.dbt", fixture_vxdb(20, by_id(drive_rows)), false);
        fv.add_path(kRoot + "CAR_VARIATION_american.dbt", fixture_vxdb(8, by_id(variation_rows)), false);
        fv.add_path(kRoot + "VARIATIONamerican.dbt", fixture_vxdb(1, by_id(colour_rows)), false);
        fv.add_path(kRoot + "ARCADEINFO_NORMAL.dbt", fixture_vxdb(65, by_id(arcade_rows)), false);
        fv.add_path(kRoot + "ENEMY_CARS.idi", fixture_vxid(enemy_labels), false);
        fv.add_path(kRoot + "ENEMY_CARS.dbt", fixture_vxdb(8, by_id(enemy_rows)), false);
        fv.add_path(kRoot + "COURSE.idi", fixture_vxid(course_labels), false);
        fv.add_path(kRoot + "COURSE.dbt", fixture_vxdb(24, by_id(course_rows)), false);
        fv.add_path(kRoot + "UnistrDB.sdb", fixture_vxst(strings), true);
        fv.add_path(kRoot + "RACE.idi", fixture_vxid(race_labels), false);
        fv.add_path(kRoot + "RACE.dbt", fixture_vxdb(151, by_id(race_rows)), false);
        // The 480 bytes are 60 codes of 8 bytes each.
        fv.add_path(kRoot + "ALLOW_ENTRY.dbt", fixture_vxdb(480, by_id(allow_rows)), false);
        fv.add_path(kRoot + "WHEEL.idi", fixture_vxid({{"wheel_sport", 4}}), false);
        fv.add_path(kRoot + "WING.idi", fixture_vxid({{"wing_low", 1}, {"wing_high", 2}}), false);
        path = dir.write("VX8.VOL", fv.build());
        volume = disc_open_volume(path.c_str(), nullptr);
    }
    // An enemy car's row is nothing but the code of the car it is based on. A base of another
    // kind, as in enemy_odd, leads to no base label.
    void add_enemy(const std::string &label, uint32_t id, uint64_t base)
    {
        enemy_labels.push_back({label, id});
        std::vector<uint8_t> row(8);
        put64(row, 0, base);
        enemy_rows.push_back({id, row});
    }
    // The name index goes to offset 8, the surface to 16, and the pit and layout bytes to 20 and
    // 21.
    void add_course(const std::string &label, uint32_t id, uint32_t name, int surface, int pit, int layout)
    {
        course_labels.push_back({label, id});
        std::vector<uint8_t> row(24, 0);
        FixtureBuffer b;
        b.bytes = row;
        b.put_u32le(8, name);
        b.bytes[16] = uint8_t(surface);
        b.bytes[20] = uint8_t(pit);
        b.bytes[21] = uint8_t(layout);
        course_rows.push_back({id, b.bytes});
    }
    // The destructor body runs before the members are destroyed, so the volume is closed while the
    // temporary directory object still exists.
    ~CatalogDisc() { disc_close_volume(volume); }
};

class DiscCatalog : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // car_a is the full example, with an arcade row, dirt and snow versions and races. car_b
        // answers most of the same questions the other way, and car_c has no arcade row and a
        // drivetrain number without a name.
        CarSpec a{"car_a", 1};
        a.category = 1;
        a.gear35 = 3;
        a.drive16 = 2;
        a.colours = 4;
        a.flags = 0x02 | 0x20;
        a.arcade = true;
        a.dirt = code(38, 7);
        a.snow = code(38, 8);
        a.tyre_normal = 1;
        // The six races form two groups of three. Slots 1, 3 and 5 stay empty so that a lookup can
        // also land on nothing.
        a.races[0] = code(SPEC_RACE, 50);
        a.races[2] = code(SPEC_RACE, 51);
        a.races[4] = code(SPEC_RACE, 51);
        CarSpec b{"car_b", 2};
        b.drive15 = 0;
        b.drive16 = 1;
        b.flags = 0x04;
        b.colours = 3;
        b.arcade = true;
        b.snow = code(0, 1); /* not an enemy car */
        CarSpec c{"car_c", 3};
        c.drive16 = 9;
        d.cars = {a, b, c};
        d.add_enemy("enemy_a", 5, code(0, 1));
        d.add_enemy("enemy_a_dirt", 7, code(0, 1));
        d.add_enemy("enemy_a_snow", 8, code(0, 1));
        d.add_enemy("enemy_odd", 9, code(12, 1));
        d.add_course("valley", 1, 1, 2, 1, 2);
        d.add_course("pass", 2, 2, 3, 1, 1);
        d.add_course("wet", 3, 99, 1, 0, 0);
        d.add_course("lava", 4, 0, 7, 1, 0);
        d.race_labels = {{"race_one", 50}, {"race_two", 51}};
        d.build();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use cat
        // without checking it again.
        ASSERT_NE(d.volume, nullptr);
        cat = db_catalog_open(d.volume);
        ASSERT_NE(cat, nullptr);
    }
    // The catalogue is closed here, before d is destroyed and closes the volume it was opened on.
    void TearDown() override { db_catalog_close(cat); }
    CatalogDisc d;
    CarCatalog *cat = nullptr;
};

TEST_F(DiscCatalog, CodesAndCarQuestions)
{
    EXPECT_EQ(db_catalog_car_code(cat, "car_b"), 2u);
    // Labels of enemy cars resolve too, and their codes carry kind 38 to tell them from the plain
    // cars of kind 0.
    EXPECT_EQ(db_catalog_car_code(cat, "enemy_a"), code(38, 5));
    EXPECT_EQ(db_catalog_car_code(cat, "nobody"), kNone);
    EXPECT_EQ(db_catalog_car_code(cat, nullptr), kNone);
    EXPECT_STREQ(db_catalog_base_car_label(cat, "car_a"), "car_a");
    EXPECT_STREQ(db_catalog_base_car_label(cat, "enemy_a"), "car_a");
    EXPECT_EQ(db_catalog_base_car_label(cat, "enemy_odd"), nullptr);

    CarRowHead head;
    // The row of an enemy car is that of its base car: byte 17 is the category 1 given to car_a.
    ASSERT_TRUE(db_catalog_car_row(cat, "enemy_a", &head));
    EXPECT_EQ(head.bytes[17], 1);
    EXPECT_FALSE(db_catalog_car_row(cat, "nobody", &head));

    EXPECT_TRUE(db_catalog_is_automatic_only(cat, "car_a"));
    EXPECT_FALSE(db_catalog_is_automatic_only(cat, "car_b"));
    int16_t geometry[4];
    ASSERT_TRUE(db_catalog_geometry(cat, "car_b", geometry));
    EXPECT_EQ(geometry[0], 4500);
    EXPECT_EQ(geometry[1], 1200);
    EXPECT_EQ(geometry[2], 1800);
    EXPECT_EQ(geometry[3], -5);
    uint8_t engine[128];
    int drive = -1;
    ASSERT_TRUE(db_catalog_engine_drivetrain(cat, "car_c", engine, &drive));
    EXPECT_EQ(engine[127], 3);
    EXPECT_EQ(drive, 9);
    EXPECT_STREQ(db_catalog_drivetrain_name(cat, "car_a"), "4WD");
    EXPECT_STREQ(db_catalog_drivetrain_name(cat, "car_b"), "--") << "byte 15 is 0";
    EXPECT_STREQ(db_catalog_drivetrain_name(cat, "car_c"), "--");
    EXPECT_STREQ(db_catalog_drivetrain_name(cat, "nobody"), "--");
    /* a part whose code has another kind than the slot asks for */
    uint8_t row[256];
    // Offset 80 holds the gear code, so asking for an engine there must fail instead of returning
    // a row from the wrong table.
    EXPECT_FALSE(db_catalog_part_row(cat, "car_a", 80, SPEC_ENGINE, row, sizeof(row)));
    EXPECT_FALSE(db_catalog_part_row(cat, "car_a", 0, 0, row, sizeof(row))) << "an empty slot";

    // car_a has four colour rows and flags 0x22 and counts three, while car_b has three rows and
    // flags 0x04 and counts all three.
    EXPECT_EQ(db_catalog_colour_count(cat, "car_a"), 3) << "the last variation is not counted";
    EXPECT_EQ(db_catalog_colour_count(cat, "car_b"), 3);
    EXPECT_EQ(db_catalog_colour_count(cat, "car_c"), 0);
    // Unlike the row lookup above, the colour count does not fall back to the base car, or this
    // would be 3. The arcade row of enemy_a below is refused in the same way.
    EXPECT_EQ(db_catalog_colour_count(cat, "enemy_a"), 0);
    EXPECT_TRUE(db_catalog_is_test_car(cat, "car_a"));
    EXPECT_FALSE(db_catalog_race_forbidden(cat, "car_a"));
    EXPECT_TRUE(db_catalog_race_forbidden(cat, "car_b"));

    ArcadeInfoRow arcade;
    EXPECT_TRUE(db_catalog_arcade_row(cat, "car_a", &arcade));
    EXPECT_FALSE(db_catalog_arcade_row(cat, "enemy_a", &arcade));
    EXPECT_FALSE(db_catalog_arcade_row(cat, "car_c", &arcade));
    EXPECT_TRUE(db_catalog_is_dirt_runnable(cat, "car_a"));
    // car_b does have an arcade row, but its dirt code is kNone. The snow code does not make it
    // runnable on dirt.
    EXPECT_FALSE(db_catalog_is_dirt_runnable(cat, "car_b"));
    EXPECT_TRUE(db_catalog_is_tire_normal(cat, "car_a"));
    EXPECT_FALSE(db_catalog_is_tire_normal(cat, "car_b"));
    // The slot is three times the group plus the index held within 0 to 2. Group 0 with index 7
    // reads slot 2, group 1 with index -3 reads the empty slot 3, and group 1 with index 1 reads
    // slot 4.
    EXPECT_STREQ(db_catalog_race_label(cat, "car_a", 0, 0), "race_one");
    EXPECT_EQ(db_catalog_race_label(cat, "car_a", 0, 1), nullptr);
    EXPECT_STREQ(db_catalog_race_label(cat, "car_a", 0, 7), "race_two") << "index clamped to 2";
    EXPECT_STREQ(db_catalog_race_label(cat, "car_a", 1, -3), nullptr);
    EXPECT_STREQ(db_catalog_race_label(cat, "car_a", 1, 1), "race_two");
}

TEST_F(DiscCatalog, CourseQuestions)
{
    EXPECT_STREQ(db_catalog_course_name(cat, "valley"), "Grand Valley");
    // A name index past the string table and an unknown course both give an empty string, not a
    // null pointer.
    EXPECT_STREQ(db_catalog_course_name(cat, "wet"), "");
    EXPECT_STREQ(db_catalog_course_name(cat, "nowhere"), "");
    // The pit byte and the layout byte are 1 and 2 for valley, 1 and 1 for pass, and 0 and 0 for
    // wet.
    EXPECT_EQ(db_catalog_course_pit_kind(cat, "valley"), 2);
    EXPECT_EQ(db_catalog_course_pit_kind(cat, "pass"), 1);
    EXPECT_EQ(db_catalog_course_pit_kind(cat, "wet"), 0);
    EXPECT_STREQ(db_catalog_course_surface(cat, "valley"), "dirt");
    EXPECT_STREQ(db_catalog_course_surface(cat, "wet"), "wet");
    EXPECT_STREQ(db_catalog_course_surface(cat, "lava"), "unknown");
    EXPECT_STREQ(db_catalog_course_surface(cat, "nowhere"), "unknown");
    // The course's surface chooses between the dirt and snow codes of the car's arcade row, and
    // that code is turned into an ENEMY_CARS label. Surface 2 takes code 7 and surface 3 takes
    // code 8, while the wet course has no version to offer.
    EXPECT_STREQ(db_catalog_surface_car_label(cat, "car_a", "valley"), "enemy_a_dirt");
    EXPECT_STREQ(db_catalog_surface_car_label(cat, "car_a", "pass"), "enemy_a_snow");
    EXPECT_EQ(db_catalog_surface_car_label(cat, "car_a", "wet"), nullptr);
    EXPECT_EQ(db_catalog_surface_car_label(cat, "car_b", "pass"), nullptr) << "not an ENEMY_CARS code";
}

TEST_F(DiscCatalog, GameGenerator)
{
    /* the first values from the initial state 0xBA8350BD */
    const uint32_t expect[] = {0x3E7131F1, 0x3F516351, 0x3F7B61FB, 0x3DC881C8, 0x3F080188, 0x3EF041F0};
    for (uint32_t bits : expect) {
        // Each call advances the catalogue's generator, so the order of the expected values
        // matters. The bits are compared, since a float tolerance would let a slightly different
        // formula pass.
        float f = db_catalog_random(cat);
        uint32_t got;
        memcpy(&got, &f, 4);
        EXPECT_EQ(got, bits);
    }
    db_catalog_set_seed(cat, 0xFFFFFFFFu); /* (s + 1) x 17 = 0 */
    EXPECT_EQ(db_catalog_random(cat), 0.0f);
    db_catalog_set_seed(cat, 12345);
    // The upper bound is strict because a draw of exactly 1 scaled by a count would give an index
    // one past the last entry.
    for (int i = 0; i < 20000; i++) {
        float f = db_catalog_random(cat);
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
    }
}

/* Rival picks over cars of known ratings: the rating is the car id. */
static int rate_by_id(void *user, const SpecCode *codes, int count, float *out)
{
    // The user pointer is the test's call counter, passed through by the picker, so this function
    // needs it to be valid.
    int *calls = (int *)user;
    (*calls)++;
    // The cars rated here have kind 0, so the low word of the code is the whole id and car70 is
    // rated 70.
    for (int i = 0; i < count; i++)
        out[i] = float(uint32_t(codes[i]));
    return 1;
}

// Answers 0 for failure, which the picker must report as -1 and not as an empty list of picks.
static int rate_fails(void *, const SpecCode *, int, float *)
{
    return 0;
}

class DiscRivals : public ::testing::Test {
  protected:
    void build(const std::vector<std::pair<uint32_t, int>> &cars)
    {
        for (const auto &[id, category] : cars) {
            CarSpec c{"car" + std::to_string(id), id};
            c.category = category;
            c.colours = 5;
            d.cars.push_back(c);
        }
        d.build();
        ASSERT_NE(d.volume, nullptr);
        cat = db_catalog_open(d.volume);
        for (const CarSpec &c : d.cars)
            labels.push_back(c.label);
        // The pointers are taken in a second loop, after labels has stopped growing. A push_back
        // that reallocates would move the strings and leave earlier pointers dangling.
        for (const std::string &l : labels)
            pointers.push_back(l.c_str());
    }
    void TearDown() override { db_catalog_close(cat); }
    // Seeds the generator before every pick, so a result depends on the arguments and not on
    // earlier picks. The calls counter is not reset and adds up over a test.
    int pick(const char *player, float offset, float range, int wanted, RivalPick *out, uint32_t seed = 99)
    {
        db_catalog_set_seed(cat, seed);
        return db_pick_rival_cars(cat, rate_by_id, &calls, player, pointers.data(), int(pointers.size()), offset,
                                  range, wanted, 0, out);
    }
    CatalogDisc d;
    CarCatalog *cat = nullptr;
    std::vector<std::string> labels;
    std::vector<const char *> pointers;
    int calls = 0;
};

TEST_F(DiscRivals, WindowExcludesThePlayerAndTheLowest)
{
    /* seven cars of category 0 (one of them category 3), rated 10..70 */
    build({{10, 0}, {20, 0}, {30, 3}, {40, 0}, {50, 0}, {60, 0}, {70, 0}, {80, 1}});
    RivalPick out[6];
    // Ranked from high to low the seven candidates have indices 0 to 6. The window takes 0 to 5,
    // which leaves out car10, and the player at index 3 is passed over, so six wanted picks come
    // back as five.
    int n = pick("car40", 0.0f, 0.002f, 6, out);
    ASSERT_EQ(n, 5);
    EXPECT_EQ(calls, 2) << "the player, then all kept candidates at once";
    std::vector<std::string> got;
    for (int i = 0; i < n; i++)
        got.push_back(out[i].label);
    /* highest index first: ratings ascending */
    EXPECT_EQ(got, (std::vector<std::string>{"car20", "car30", "car50", "car60", "car70"}));
    for (int i = 0; i < n; i++) {
        EXPECT_GE(out[i].colour, 0);
        EXPECT_LT(out[i].colour, 5);
    }
    /* deterministic for a seed, and another catalogue agrees */
    RivalPick again[6];
    ASSERT_EQ(pick("car40", 0.0f, 0.002f, 6, again), 5);
    // A second catalogue has to be seeded itself. Equal picks from both show that the result does
    // not hang on state left in the first one.
    CarCatalog *other = db_catalog_open(d.volume);
    db_catalog_set_seed(other, 99);
    RivalPick third[6];
    ASSERT_EQ(db_pick_rival_cars(other, rate_by_id, &calls, "car40", pointers.data(), int(pointers.size()), 0.0f,
                                 0.002f, 6, 0, third),
              5);
    db_catalog_close(other);
    for (int i = 0; i < 5; i++) {
        EXPECT_STREQ(again[i].label, out[i].label);
        EXPECT_EQ(again[i].colour, out[i].colour);
        EXPECT_STREQ(third[i].label, out[i].label);
        EXPECT_EQ(third[i].colour, out[i].colour);
    }
    /* fewer picks asked: a subset of the window, never the player or car10 */
    for (uint32_t seed = 1; seed < 40; seed++) {
        RivalPick two[2];
        ASSERT_EQ(pick("car40", 0.0f, 0.002f, 2, two, seed), 2);
        for (const RivalPick &p : two) {
            EXPECT_STRNE(p.label, "car40");
            EXPECT_STRNE(p.label, "car10");
            EXPECT_STRNE(p.label, "car80");
        }
        EXPECT_STRNE(two[0].label, two[1].label);
    }
}

TEST_F(DiscRivals, CategoriesAndSmallLists)
{
    // Categories limit who may race whom, so for the category-2 player car50 both category-0 cars
    // must stay out, whatever their rating.
    build({{10, 2}, {20, 1}, {30, 1}, {40, 0}, {50, 2}, {60, 0}});
    RivalPick out[6];
    /* a category-2 player takes categories 2 and 1: car10..car50 minus car40 */
    int n = pick("car50", 0.0f, 0.5f, 6, out);
    ASSERT_GE(n, 1);
    for (int i = 0; i < n; i++) {
        EXPECT_STRNE(out[i].label, "car40");
        EXPECT_STRNE(out[i].label, "car60");
        EXPECT_STRNE(out[i].label, "car50");
    }
    /* category 0 has two cars: car40 and car60; the player is one of them */
    EXPECT_EQ(pick("car60", 0.0f, 0.5f, 6, out), 0);
    /* no player: category 0 with two candidates, the lower one never picked */
    ASSERT_EQ(pick(nullptr, 0.0f, 1.0f, 3, out), 1);
    EXPECT_STREQ(out[0].label, "car60");
    /* fewer than two candidates of the player's category: no window */
    const char *one[] = {"car10", "car40"};
    db_catalog_set_seed(cat, 5);
    EXPECT_EQ(db_pick_rival_cars(cat, rate_by_id, &calls, "car50", one, 2, 0.0f, 1.0f, 3, 0, out), 0);
    EXPECT_EQ(db_pick_rival_cars(cat, rate_fails, nullptr, "car50", pointers.data(), int(pointers.size()), 0, 1, 3, 0,
                                 out),
              -1);
    EXPECT_EQ(db_pick_rival_cars(nullptr, rate_by_id, &calls, "car50", pointers.data(), 1, 0, 1, 3, 0, out), -1);
    EXPECT_EQ(db_pick_rival_cars(cat, rate_by_id, &calls, "car50", pointers.data(), -1, 0, 1, 3, 0, out), -1);
}

TEST(DiscCatalogLookup, RaceRowsWithFallbackPrefixes)
{
    // The id of "far" is 66326, whose low 16 bits are 790. Row 790 exists among the 800 below, so
    // the refusal comes from the index limit and not from a missing row.
    std::vector<FixtureLabel> labels = {{"ABrace", 3}, {"CDother", 5}, {"plain", 1}, {"far", 0x10000 + 790}};
    std::vector<FixtureDbRow> rows;
    // The ids run from 0 without gaps, so a row's index equals its id, and each row is filled with
    // the low byte of its id to make it recognisable.
    for (uint32_t id = 0; id < 800; id++) {
        std::vector<uint8_t> row(151, uint8_t(id));
        rows.push_back({id, row});
    }
    std::vector<uint8_t> idi = fixture_vxid(labels), dbt = fixture_vxdb(151, rows);
    // Two prefixes of two letters, each closed by a zero byte, at offsets 0 and 3. The label
    // "race" is found as "ABrace", and "other" fails as "ABother" before it is found as "CDother".
    const char prefixes[6] = {'A', 'B', 0, 'C', 'D', 0};
    uint8_t row[151];
    uint32_t id = 0;
    ASSERT_TRUE(db_find_race_row(prefixes, idi.data(), idi.size(), dbt.data(), dbt.size(), "plain", &id, row));
    EXPECT_EQ(id, 1u);
    ASSERT_TRUE(db_find_race_row(prefixes, idi.data(), idi.size(), dbt.data(), dbt.size(), "race", &id, row));
    EXPECT_EQ(id, 3u);
    ASSERT_TRUE(db_find_race_row(prefixes, idi.data(), idi.size(), dbt.data(), dbt.size(), "other", &id, row))
        << "found with the second prefix after the first fails";
    EXPECT_EQ(id, 5u);
    EXPECT_EQ(row[0], 5);
    // Without prefixes just the bare label is tried, and "other" does not exist under that name.
    EXPECT_FALSE(db_find_race_row(nullptr, idi.data(), idi.size(), dbt.data(), dbt.size(), "other", &id, row));
    EXPECT_FALSE(db_find_race_row(prefixes, idi.data(), idi.size(), dbt.data(), dbt.size(), "none", &id, row));
    // Id 1 is present, but its row is 150 bytes wide and the caller's buffer expects 151, so the
    // table is refused.
    std::vector<uint8_t> narrow = fixture_vxdb(150, {{1, {}}});
    EXPECT_FALSE(db_find_race_row(prefixes, idi.data(), idi.size(), narrow.data(), narrow.size(), "plain", &id, row));

    EXPECT_EQ(db_race_record_index(prefixes, idi.data(), idi.size(), dbt.data(), dbt.size(), "plain"), 1);
    EXPECT_EQ(db_race_record_index(prefixes, idi.data(), idi.size(), dbt.data(), dbt.size(), "other"), 5);
    EXPECT_EQ(db_race_record_index(prefixes, idi.data(), idi.size(), dbt.data(), dbt.size(), "far"), -1)
        << "index 790 is above 767 (looked up by the id's low 16 bits)";
    EXPECT_EQ(db_race_record_index(prefixes, idi.data(), idi.size(), dbt.data(), dbt.size(), "none"), -1);
}

TEST(DiscCatalogLookup, AllowedEntriesAndWheelWing)
{
    CatalogDisc d;
    d.cars = {CarSpec{"car_a", 1}, CarSpec{"car_b", 2}, CarSpec{"car_c", 3}};
    d.add_enemy("enemy_x", 7, code(0, 1));
    // All 60 slots start out empty and six are filled below. The labels come back in slot order,
    // not in the order written here, and slot 59 shows that the row is read to its end.
    std::vector<uint8_t> allow(480, 0xFF);
    put64(allow, 0, code(0, 1));
    put64(allow, 8 * 10, code(38, 7));
    put64(allow, 8 * 20, code(0, 3));
    put64(allow, 8 * 59, code(0, 2));
    put64(allow, 8 * 30, code(12, 1)); /* another kind: skipped */
    put64(allow, 8 * 31, code(0, 99)); /* unknown id: skipped */
    d.allow_rows = {{77, allow}};
    d.build();
    ASSERT_NE(d.volume, nullptr);
    std::vector<uint8_t> race(151, 0);
    // The code at offset 8 of the race row names the ALLOW_ENTRY row by its id, 77.
    put64(race, 8, code(SPEC_RACE, 77));
    char labels[60][128];
    int count = -1;
    ASSERT_TRUE(db_allowed_entry_labels(d.volume, race.data(), labels, &count));
    ASSERT_EQ(count, 4);
    EXPECT_STREQ(labels[0], "car_a");
    EXPECT_STREQ(labels[1], "enemy_x");
    EXPECT_STREQ(labels[2], "car_c");
    EXPECT_STREQ(labels[3], "car_b");
    // count still holds 4 from the call above, so the 0 checked below shows that it is reset when
    // the lookup fails.
    put64(race, 8, kNone);
    EXPECT_FALSE(db_allowed_entry_labels(d.volume, race.data(), labels, &count));
    EXPECT_EQ(count, 0);

    FullCarRecord car;
    memset(&car, 0xFF, sizeof(car));
    // The fields below are written at byte offsets, so a change in the record's size should stop
    // the build before it puts codes in the wrong place.
    static_assert(sizeof(FullCarRecord) == 1208, "the game's record");
    uint8_t *b = (uint8_t *)&car;
    uint64_t wheel = code(SPEC_WHEEL, 4), wing = code(SPEC_WING, 2);
    memcpy(b + FULL_CAR_WHEEL_CODE, &wheel, 8);
    // The wing belongs to a setup and the wheel to the car, so the wing is found through the
    // active setup number stored next. Setup 1 is used so that a reader fixed on setup 0 would
    // miss it.
    memcpy(car.setups[1].bytes + CAR_SETUP_WING_CODE, &wing, 8);
    plat_write_u32le(b + FULL_CAR_ACTIVE_SETUP, 1);
    char wheel_label[32], wing_label[32];
    ASSERT_TRUE(db_wheel_wing_labels(d.volume, &car, wheel_label, wing_label));
    EXPECT_STREQ(wheel_label, "wheel_sport");
    EXPECT_STREQ(wing_label, "wing_high");
    // With setup 3 active there is no wing label to give, but the call still succeeds and the wing
    // text must be emptied, not left at "wing_high".
    plat_write_u32le(b + FULL_CAR_ACTIVE_SETUP, 3);
    ASSERT_TRUE(db_wheel_wing_labels(d.volume, &car, wheel_label, wing_label));
    EXPECT_STREQ(wing_label, "");
    EXPECT_FALSE(db_wheel_wing_labels(d.volume, nullptr, wheel_label, wing_label));
}

TEST(DiscRivalsDirt, PicksMoveToCarsWithADirtVersion)
{
    for (bool car30_has_arcade : {true, false}) {
        CatalogDisc d;
        for (uint32_t id : {10u, 20u, 30u, 40u, 50u, 60u}) {
            CarSpec c{"car" + std::to_string(id), id};
            // In the second round car30 keeps its dirt code in the CarSpec, but without an arcade
            // row build() never writes it, so the car counts as having no dirt version.
            c.arcade = id != 30 || car30_has_arcade;
            c.dirt = (id == 30 || id == 40) ? code(38, 1) : kNone;
            d.cars.push_back(c);
        }
        d.build();
        ASSERT_NE(d.volume, nullptr);
        CarCatalog *cat = db_catalog_open(d.volume);
        std::vector<const char *> labels;
        for (const CarSpec &c : d.cars)
            labels.push_back(c.label.c_str());
        int calls = 0;
        RivalPick out[1];
        /* window [1, 3) of the ratings 60..10: car50 and the player's car40;
         * the pick car50 has no dirt version, the player is passed over */
        ASSERT_EQ(db_pick_rival_cars(cat, rate_by_id, &calls, "car40", labels.data(), int(labels.size()), 0.0f,
                                     0.002f, 1, 1, out),
                  1);
        // From car50 the search moves down the ranking, past the player's car40, to car30. If
        // car30 has no dirt version either, car20 and car10 do not help and the pick stays at
        // car50.
        EXPECT_STREQ(out[0].label, car30_has_arcade ? "car30" : "car50");
        // The catalogue is closed in each round before d leaves scope and closes the volume under
        // it.
        db_catalog_close(cat);
    }
}
