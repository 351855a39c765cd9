/*
 * Car model assembly: the model file and colours from the spec tables,
 * the folder by detail, overrides and names, the car file's mounts, axle
 * caps, exhausts and header, the driver choice, the pattern file, the
 * lamp variant's own triangles, the wheel file and the wing, and the
 * messages of each failure.
 */
#include "tests/models/car/car_support.h"

#include "models/driver/driver.h"
#include "platform/host/host.h"
#include "tools/fixture/fixture_db.h"
#include "tools/fixture/fixture_figure.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Builds cars from a map of file paths to bytes and checks the finished model, the text on stderr,
// or both. A test usually takes the standard map, replaces or erases an entry, wraps the map in a
// CarDisc and hands its volume and tables to a build call; a map changed again later gets a new
// CarDisc. The car count passed to the build picks the detail: zero or less is menu, one or more
// is lod or open. Failures are told apart by the log: a file that is missing or cannot be decoded
// is reported, while a refused name or a malformed row gives a null car and silence.
static const std::string kRoot = "/specdb/VX8_US2560/";

/* The vertex colour of the body's first triangle (the paint). */
static std::array<float, 3> paint_of(const CarModel *car)
{
    // The car is dereferenced unchecked, so callers assert that the build succeeded before they
    // ask for the paint.
    const float *c = car->body->triangles[0].v[0].color;
    return {c[0], c[1], c[2]};
}

/* The body of the standard car: 6 box quads, 4 x 2 own wheel quads, the
 * part and the wing lip (the lamp quad only with the lit variant). */
static const int kBodyTriangles = 2 * (6 + 8 + 1 + 1);
/* Per axle two tyre and two rim copies of 8 segments x 3 quads. */
static const int kWheelTriangles = 2 * 2 * 2 * (8 * 3 * 2);

TEST(CarBuild, ColoursSortedAndChosenFromTheEnd)
{
    CarDisc disc(test_car_files());
    // The asked colour wraps round the three entries in both directions: 7 gives 7 - 6 = 1 and -4
    // gives -4 + 6 = 2. INT32_MIN is 3 x -715827883 + 1, hence index 1; it has no positive
    // counterpart in 32 bits, so code that negated it first would overflow.
    struct Case {
        int32_t colour;
        int32_t index;
        uint32_t number;
    } cases[] = {{-1, 2, 3}, {0, 0, 1}, {1, 1, 2}, {3, 0, 1}, {-4, 2, 3}, {7, 1, 2}, {INT32_MIN, 1, 2}};
    for (const Case &c : cases) {
        std::string log;
        CarPtr car;
        // The car is declared outside the lambda so that it outlives the capture.
        log = captured_stderr([&] { car.reset(model_build_car_menu(disc.volume, disc.tables, "car_a", c.colour, nullptr, nullptr)); });
        ASSERT_TRUE(car) << c.colour << log;
        ASSERT_EQ(car->colour_count, 3u);
        EXPECT_EQ(car->colours[0].number, 1u);
        EXPECT_STREQ(car->colours[0].name, "Red");
        EXPECT_EQ(car->colours[1].number, 2u);
        EXPECT_STREQ(car->colours[2].name, "Blue");
        EXPECT_EQ(car->colour_index, c.index) << c.colour;
        // Colour numbers start at 1 and the paint array at 0, so number 3 reads kTestPaint[2].
        const float *paint = kTestPaint[c.number - 1];
        EXPECT_EQ(paint_of(car.get()), (std::array<float, 3>{paint[0], paint[1], paint[2]})) << c.colour;
        // 32 body and 384 wheel triangles make 416. The line gives the colour's number, not its
        // index: asking for -1 logs 3 although the index is 2. The whole log is compared, so one
        // extra message fails the test.
        EXPECT_EQ(log, "showroom: car_a model=car_a_body color=" + std::to_string(c.number) + " triangles=" +
                           std::to_string(kBodyTriangles + kWheelTriangles) + " textures=0 unsupported=0\n");
    }
}

TEST(CarBuild, ColourNumberZeroKeepsTheModelsOwnPaint)
{
    FixtureCarSpec spec = test_car_spec();
    // A colour numbered 0 still counts as an entry, with an empty name, but no paint is applied
    // for it.
    spec.colours = {{0, ""}};
    CarDisc disc(test_car_files(spec));
    CarPtr car(model_build_car_menu(disc.volume, disc.tables, "car_a", 0, "", ""));
    ASSERT_TRUE(car);
    EXPECT_EQ(paint_of(car.get()), (std::array<float, 3>{0.8f, 0.1f, 0.1f}));
    EXPECT_STREQ(car->colours[0].name, "");
}

/* Each folder's file has its own body width, so the body shows which was read. */
TEST(CarBuild, FolderByDetailAndOpenModelKind)
{
    // A car count of 0 or -1 means menu whatever the kind. Kind 1 opens the model for one or two
    // cars and falls back to lod at three, kind 2 still opens it at nine, and kind 0 stays on lod
    // even for a single car.
    struct Case {
        uint8_t kind;
        int32_t cars;
        const char *folder;
    } cases[] = {{1, 1, "open"}, {1, 2, "open"}, {1, 3, "lod"}, {2, 9, "open"}, {0, 1, "lod"},
                 {5, 0, "menu"}, {1, -1, "menu"}};
    for (const Case &c : cases) {
        FixtureCarSpec spec = test_car_spec();
        spec.open_kind = c.kind;
        CarFiles files = test_car_files(spec);
        const std::pair<const char *, float> widths[] = {{"menu", 1.6f}, {"lod", 1.8f}, {"open", 2.0f}};
        float want = 0;
        // All three folders get a file, so a wrong choice shows as a wrong width instead of a
        // failed build. The vertex compared lies at half the width: 0.8 for menu, 0.9 for lod, 1.0
        // for open.
        for (const auto &w : widths) {
            FixtureCarBody body = test_car_body();
            body.width = w.second;
            files["/car/" + std::string(w.first) + "/car_a_body"] = fixture_car4(test_car_file(body));
            if (std::strcmp(w.first, c.folder) == 0)
                want = w.second / 2;
        }
        CarDisc disc(files);
        CarPtr car(model_build_car(disc.volume, disc.tables, "car_a", 0, c.cars, 0, nullptr, nullptr, nullptr, nullptr));
        ASSERT_TRUE(car) << c.folder;
        EXPECT_FLOAT_EQ(car->body->triangles[0].v[1].position[0], want) << c.kind << " " << c.cars;
        EXPECT_EQ(car->open_model, std::strcmp(c.folder, "open") == 0) << c.kind << " " << c.cars;
    }
    /* a race build needs the car's GENERIC_CAR row of 24 bytes */
    CarFiles files = test_car_files();
    // Key 4 is the car's row, here 20 bytes wide. The menu build still succeeds with it, while the
    // race build returns null and logs nothing.
    files[kRoot + "GENERIC_CAR.dbt"] = fixture_vxdb(20, {{4, std::vector<uint8_t>(20, 0)}});
    CarDisc disc(files);
    EXPECT_TRUE(CarPtr(model_build_car_menu(disc.volume, disc.tables, "car_a", 0, nullptr, nullptr)));
    std::string log = captured_stderr(
        [&] { EXPECT_FALSE(CarPtr(model_build_car_race(disc.volume, disc.tables, "car_a", 0, 1, 0, nullptr, nullptr))); });
    EXPECT_EQ(log, "");
}

TEST(CarBuild, ModelNamesAndOverrides)
{
    // The two lengths straddle the limit for a model name from the table: 24 characters pass and
    // 25 are refused. An override has a limit of its own, 31.
    const std::string name24(24, 'n'), name25(25, 'n');
    struct Case {
        std::string table_name;
        const char *override_name;
        bool built;
        const char *log; /* a prefix; nullptr: none */
    } cases[] = {
        {name24, nullptr, true, "showroom: car_a model=" },
        {name25, nullptr, false, nullptr},
        {"car/x", nullptr, false, nullptr},
        {"car\\x", nullptr, false, nullptr},
        {"car_a_body", "", true, "showroom: car_a model=car_a_body "},
        {"car_a_body", "other_body", true, "showroom: car_a model=other_body "},
        {"car_a_body", "o/b", false, nullptr},
        {"car_a_body", "o\\b", false, nullptr},
        {"car_a_body", "ooooooooooooooooooooooooooooooo", false, "showroom: empty car car_a wing=\n"}, /* 31: no file */
        {"car_a_body", "oooooooooooooooooooooooooooooooo", false, nullptr},                             /* 32 */
    };
    for (const Case &c : cases) {
        FixtureCarSpec spec = test_car_spec();
        spec.model = c.table_name;
        CarFiles files = test_car_files(spec);
        // Five cars select lod, so the overriding model is put in that folder. The override of 31
        // characters passes the name check and then finds no file, which is why it is the one
        // failing case that logs a message.
        files["/car/lod/other_body"] = fixture_car4(test_car_file());
        CarDisc disc(files);
        CarPtr car;
        std::string log = captured_stderr([&] {
            car.reset(model_build_car(disc.volume, disc.tables, "car_a", 0, 5, 0, nullptr, nullptr, nullptr,
                                      c.override_name));
        });
        EXPECT_EQ((bool)car, c.built) << c.table_name << " " << (c.override_name ? c.override_name : "-");
        if (c.log) {
            // rfind from position 0 can match only at the start, so this is a prefix test; the
            // entry with 24 characters need not spell out the rest of its line.
            EXPECT_EQ(log.rfind(c.log, 0), 0u) << log;
        } else {
            EXPECT_EQ(log, "");
        }
        // An empty override counts as none, and the table's name stays in use, so the comparison
        // is skipped for it.
        if (car && c.override_name && c.override_name[0]) {
            EXPECT_STREQ(car->model_name, c.override_name);
        }
    }
}

TEST(CarBuild, RowsOfWrongWidthsAndMissingLabels)
{
    // In the first image the bytes A0 0F, low byte first, are 0x0FA0 = 4000, the same key the
    // second image uses for its variation row. The car therefore still names a real variation, and
    // what changes is the width of the row.
    struct Case {
        const char *what;
        std::string file;
        std::vector<uint8_t> image;
    } cases[] = {
        {"car variation row of 12 bytes", "CAR_VARIATION_american.dbt", fixture_vxdb(12, {{4, {0xA0, 0x0F}}})},
        {"variation rows of 48 bytes", "VARIATIONamerican.dbt", fixture_vxdb(48, {{4000, {}}})},
        {"no string table", "american_StrDB.sdb", {}},
        {"a label index without the car", "GENERIC_CAR.idi", fixture_vxid({{"car_b", 4}})},
    };
    for (const Case &c : cases) {
        CarFiles files = test_car_files();
        // An empty image stands for a file that is absent, not for one of zero length.
        if (c.image.empty())
            files.erase(kRoot + c.file);
        else
            files[kRoot + c.file] = c.image;
        /* the variation row the car names keeps the model; the colour rows do not */
        CarDisc disc(files);
        std::string log = captured_stderr(
            [&] { EXPECT_FALSE(CarPtr(model_build_car_menu(disc.volume, disc.tables, "car_a", 0, nullptr, nullptr))) << c.what; });
        EXPECT_EQ(log, "") << c.what;
    }
    /* a variation table whose row count lies gives no colours */
    CarFiles files = test_car_files();
    std::vector<uint8_t> &variation = files[kRoot + "VARIATIONamerican.dbt"];
    // The word at byte 8 is the row count. A thousand rows would run past the end of the table, so
    // the build must reject the count instead of reading on.
    plat_write_u32le(variation.data() + 8, 1000);
    CarDisc disc(files);
    EXPECT_FALSE(CarPtr(model_build_car_menu(disc.volume, disc.tables, "car_a", 0, nullptr, nullptr)));
    // A null label and null tables both give a null car, not a crash.
    EXPECT_FALSE(CarPtr(model_build_car_menu(disc.volume, disc.tables, nullptr, 0, nullptr, nullptr)));
    EXPECT_FALSE(CarPtr(model_build_car_menu(disc.volume, nullptr, "car_a", 0, nullptr, nullptr)));
}

TEST(CarBuild, MissingCarFile)
{
    CarFiles files = test_car_files();
    files.erase("/car/menu/car_a_body");
    CarDisc disc(files);
    std::string log = captured_stderr(
        [&] { EXPECT_FALSE(CarPtr(model_build_car_menu(disc.volume, disc.tables, "car_a", 0, "w000", "p007"))); });
    // The message quotes the label and the wing as asked for, but not the wheel. With a null wing
    // nothing follows the equals sign.
    EXPECT_EQ(log, "showroom: empty car car_a wing=p007\n");
}

TEST(CarBuild, WheelFiles)
{
    CarFiles files = test_car_files();
    const float colour[3] = {0, 0, 1};
    // The wheel folder follows the detail as the car folder does: w010 goes to menu, w011 to lod,
    // and w012 is present but has no bytes.
    files["/wheel/menu/w010"] = fixture_ring_mdls(0.3f, 1.0f, 0.0f, 0.3f, 4, colour);
    files["/wheel/lod/w011"] = fixture_ring_mdls(0.3f, 1.0f, 0.0f, 0.3f, 4, colour);
    files["/wheel/menu/w012"] = {};
    CarDisc disc(files);
    // The name w000, an empty name and a null pointer all mean that the car keeps its stock rims.
    for (const char *none : {"w000", "", (const char *)nullptr}) {
        CarPtr car(model_build_car_menu(disc.volume, disc.tables, "car_a", 0, none, nullptr));
        ASSERT_TRUE(car);
        EXPECT_EQ(car->body->triangle_count, kBodyTriangles + kWheelTriangles);
    }
    /* the wheel file's rim of 4 segments replaces the stock rim of 8 */
    CarPtr car(model_build_car_menu(disc.volume, disc.tables, "car_a", 0, "w010", nullptr));
    ASSERT_TRUE(car);
    // Tyres are half of the 384 wheel triangles and stay as they are; rims are the other half and
    // shrink by half again, from 8 segments to 4. That makes 32 + 192 + 96 = 320.
    EXPECT_EQ(car->body->triangle_count, kBodyTriangles + kWheelTriangles / 2 + kWheelTriangles / 4);
    // The wheel file is blue, so a blue last triangle shows that the replaced rims come at the end
    // of the list.
    const AssetTriangle &last = car->body->triangles[car->body->triangle_count - 1];
    EXPECT_EQ(last.v[0].color[2], 1.0f);
    car.reset(model_build_car_race(disc.volume, disc.tables, "car_a", 0, 4, 0, "w011", nullptr));
    EXPECT_TRUE(car);

    // w010 fails with four cars because only its menu file was added, and a file of zero bytes is
    // reported as missing too. Names with a slash or backslash are refused before any path is
    // reported, hence the empty logs.
    struct Case {
        const char *wheel;
        int32_t cars;
        const char *log;
    } cases[] = {{"w123", 0, "showroom: missing wheel /wheel/menu/w123\n"},
                 {"w010", 4, "showroom: missing wheel /wheel/lod/w010\n"},
                 {"w012", 0, "showroom: missing wheel /wheel/menu/w012\n"},
                 {"../w010", 0, ""},
                 {"w\\010", 0, ""}};
    for (const Case &c : cases) {
        std::string log = captured_stderr([&] {
            EXPECT_FALSE(CarPtr(model_build_car(disc.volume, disc.tables, "car_a", 0, c.cars, 0, c.wheel, nullptr,
                                                nullptr, nullptr)));
        });
        EXPECT_EQ(log, c.log) << c.wheel;
    }
}

TEST(CarBuild, WingAtTheMount)
{
    CarFiles files = test_car_files();
    const float colour[3] = {0, 1, 0};
    files["/wing/menu/p001"] = fixture_quads_mdls({{0, 0, 0, 2, 0, 0, 0, 2, 0, 2, 2, 0}}, colour);
    // Four letters of magic and nothing after them: the file is found but cannot be decoded.
    files["/wing/menu/p002"] = {'M', 'D', 'L', 'S'};
    CarDisc disc(files);
    CarPtr plain(model_build_car_menu(disc.volume, disc.tables, "car_a", 0, nullptr, "p000"));
    CarPtr winged(model_build_car_menu(disc.volume, disc.tables, "car_a", 0, nullptr, "p001"));
    ASSERT_TRUE(plain && winged);
    /* the wing flag takes the wing switch's second case (no lip) and the
     * wing's two triangles come at the mount, scaled by half the scale */
    EXPECT_EQ(winged->body->triangle_count, plain->body->triangle_count);
    int found = 0;
    float max_x = -1;
    // The loop ends at body_triangle_count, so the wing must be counted among the body's
    // triangles, ahead of the wheels.
    for (int32_t i = 0; i < winged->body_triangle_count; i++) {
        const AssetTriangle &t = winged->body->triangles[i];
        // Pure green with no red singles out the wing file's triangles.
        if (t.v[0].color[1] != 1.0f || t.v[0].color[0] != 0.0f)
            continue;
        found++;
        for (const AssetVertex &v : t.v)
            max_x = std::max(max_x, v.position[0]);
    }
    EXPECT_EQ(found, 2);
    EXPECT_NEAR(max_x, 1.0f, 1e-6) << "2 x 0.5 from the mount's 0";

    // A wing file that is absent and one that is damaged give the same message; a name with a
    // slash is refused silently.
    struct Case {
        const char *wing;
        const char *log;
    } cases[] = {{"p009", "showroom: cannot decode wing /wing/menu/p009\n"},
                 {"p002", "showroom: cannot decode wing /wing/menu/p002\n"},
                 {"p/001", ""}};
    for (const Case &c : cases) {
        std::string log = captured_stderr(
            [&] { EXPECT_FALSE(CarPtr(model_build_car_menu(disc.volume, disc.tables, "car_a", 0, nullptr, c.wing))); });
        EXPECT_EQ(log, c.log) << c.wing;
    }
    /* a geometry block cut short by the end of the file, and a mount that
     * is not finite, take no wing either */
    std::vector<uint8_t> cut = fixture_car4(test_car_file());
    // The word at byte 16 is the offset of the geometry block. The word 80 bytes into that block
    // is overwritten with the file size less 200, while the file itself keeps its length.
    plat_write_u32le(cut.data() + plat_read_u32le(cut.data() + 16) + 80, (uint32_t)cut.size() - 200);
    FixtureCar4 nan_mount = test_car_file();
    nan_mount.wing_mount[1] = NAN;
    for (const std::vector<uint8_t> &bytes : {cut, fixture_car4(nan_mount)}) {
        CarFiles with = test_car_files(test_car_spec(), bytes);
        // The wing file is supplied here as well, so the failure comes from the car file and not
        // from a missing wing.
        with["/wing/menu/p001"] = files["/wing/menu/p001"];
        CarDisc short_block(with);
        std::string log = captured_stderr([&] {
            EXPECT_FALSE(CarPtr(model_build_car_menu(short_block.volume, short_block.tables, "car_a", 0, nullptr, "p001")));
        });
        EXPECT_EQ(log, "");
    }
    /* a car file without a geometry block takes no wing */
    FixtureCar4 file = test_car_file();
    // Both lists have to be emptied for the car file to be written without a geometry block.
    file.figures.clear();
    file.wing_mount.clear();
    files = test_car_files(test_car_spec(), fixture_car4(file));
    files["/wing/menu/p001"] = fixture_quads_mdls({{0, 0, 0, 2, 0, 0, 0, 2, 0, 2, 2, 0}}, colour);
    CarDisc bare(files);
    std::string log = captured_stderr(
        [&] { EXPECT_FALSE(CarPtr(model_build_car_menu(bare.volume, bare.tables, "car_a", 0, nullptr, "p001"))); });
    EXPECT_EQ(log, "");
}

TEST(CarBuild, CameraMountsExhaustsAndAxleCaps)
{
    // At most 32 mounts are kept, so 40 give 32. A mount that is not whole is dropped: 4 bytes off
    // the end of three mounts leave 2, and 32 bytes off the end of 32 mounts cost just one.
    struct Case {
        int mounts;
        size_t cut; /* bytes cut off the file's end */
        uint32_t want;
    } cases[] = {{2, 0, 2}, {40, 0, 32}, {3, 4, 2}, {32, 32, 31}, {0, 0, 0}};
    for (const Case &c : cases) {
        FixtureCar4 file = test_car_file();
        file.camera_mounts.resize((size_t)c.mounts);
        // Each mount carries its own index as a rotation, so the check below can tell which ones
        // were kept: of 40 the last kept must hold 31, meaning the first 32 in file order.
        for (int i = 0; i < c.mounts; i++)
            file.camera_mounts[(size_t)i].rotation[1] = (float)i;
        std::vector<uint8_t> bytes = fixture_car4(file);
        bytes.resize(bytes.size() - c.cut);
        CarDisc disc(test_car_files(test_car_spec(), bytes));
        CarPtr car(model_build_car_menu(disc.volume, disc.tables, "car_a", 0, nullptr, nullptr));
        ASSERT_TRUE(car) << c.mounts;
        EXPECT_EQ(car->camera_mount_count, c.want) << c.mounts << " " << c.cut;
        // The index c.want - 1 is unsigned and would wrap round to a huge value for a car without
        // mounts, so that case is left out.
        if (c.want > 1) {
            EXPECT_EQ(car->camera_mounts[c.want - 1].rotation[1], (float)(c.want - 1));
        }
    }

    FixtureCar4 file = test_car_file();
    CarDisc disc(test_car_files());
    CarPtr car(model_build_car_menu(disc.volume, disc.tables, "car_a", 0, nullptr, nullptr));
    ASSERT_TRUE(car);
    EXPECT_EQ(car->axle_values[0], 0.31f);
    EXPECT_EQ(car->axle_values[1], 0.33f);
    EXPECT_EQ(car->exhaust_total, 2);
    EXPECT_EQ(car->exhaust_count, 2);
    EXPECT_EQ(car->exhausts[1][0], -0.4f);
    EXPECT_EQ(car->camera_mounts[1].position[1], 1.25f);

    /* nine exhausts: all counted, eight copied; a NaN in one copied: none */
    file.records.assign(9, {1, 2, 3, 4, 5, 6});
    CarDisc nine(test_car_files(test_car_spec(), fixture_car4(file)));
    car.reset(model_build_car_menu(nine.volume, nine.tables, "car_a", 0, nullptr, nullptr));
    ASSERT_TRUE(car);
    EXPECT_EQ(car->exhaust_total, 9);
    EXPECT_EQ(car->exhaust_count, 8);
    // Index 8 is the ninth exhaust, beyond the eight that are copied; index 2 is among them. One
    // bad value drops the whole copied list, yet the total still reports 9 and the build succeeds.
    file.records[8][2] = NAN;
    file.records[2][2] = NAN;
    CarDisc bad(test_car_files(test_car_spec(), fixture_car4(file)));
    car.reset(model_build_car_menu(bad.volume, bad.tables, "car_a", 0, nullptr, nullptr));
    ASSERT_TRUE(car);
    EXPECT_EQ(car->exhaust_total, 9);
    EXPECT_EQ(car->exhaust_count, 0);
    /* an exhaust count that lies about the file gives none */
    std::vector<uint8_t> lying = fixture_car4(test_car_file());
    // The exhaust count sits 56 bytes into the geometry block. 0x10000000 is over 268 million
    // entries, far more than the file holds, so here the total is zeroed as well.
    plat_write_u32le(lying.data() + plat_read_u32le(lying.data() + 16) + 56, 0x10000000);
    CarDisc liar(test_car_files(test_car_spec(), lying));
    car.reset(model_build_car_menu(liar.volume, liar.tables, "car_a", 0, nullptr, nullptr));
    ASSERT_TRUE(car);
    EXPECT_EQ(car->exhaust_total, 0);
    EXPECT_EQ(car->exhaust_count, 0);

    /* a non-finite axle cap fails the build without a message */
    file = test_car_file();
    // Unlike a bad exhaust, which only empties its list, a bad axle cap costs the whole car.
    file.axles[1] = INFINITY;
    CarDisc capped(test_car_files(test_car_spec(), fixture_car4(file)));
    std::string log = captured_stderr(
        [&] { EXPECT_FALSE(CarPtr(model_build_car_menu(capped.volume, capped.tables, "car_a", 0, nullptr, nullptr))); });
    EXPECT_EQ(log, "");
}

TEST(CarBuild, RaceDetailHeaderDriverAndParts)
{
    CarDisc disc(test_car_files());
    // Menu detail leaves the header info zero and carries neither a driver nor separate parts.
    CarPtr menu(model_build_car_menu(disc.volume, disc.tables, "car_a", 0, nullptr, nullptr));
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->info.figure_block, 0u);
    EXPECT_EQ(menu->driver_path, nullptr);
    EXPECT_EQ(menu->parts[0], nullptr);

    // The slot chooses between the shared driver files for a car whose header byte car_tag[2] is
    // 1.
    struct Case {
        int32_t slot;
        const char *path;
    } cases[] = {{4, "/character/driver.mdl"}, {0, "/character/driver2.mdl"}, {2, "/character/driver3.mdl"}};
    for (const Case &c : cases) {
        CarPtr car(model_build_car_race(disc.volume, disc.tables, "car_a", 0, 6, c.slot, nullptr, nullptr));
        ASSERT_TRUE(car);
        EXPECT_STREQ(car->driver_path, c.path) << c.slot;
        EXPECT_EQ(car->info.car_tag[2], 1);
        EXPECT_EQ(car->info.figures[30], 15.0f);
        EXPECT_EQ((int16_t)car->info.figure_code, 2);
        // A driver named by path comes without data; the car that carries its own model, below,
        // has it the other way round.
        EXPECT_EQ(car->driver_data, nullptr);
        /* the part comes in its own node frame; the body keeps it placed */
        ASSERT_NE(car->parts[0], nullptr);
        EXPECT_EQ(car->parts[0]->triangle_count, 2);
        // The height is 0 because this copy is measured from the part's own node, not from the
        // car.
        EXPECT_NEAR(car->parts[0]->triangles[0].v[0].position[1], 0.0f, 1e-6);
        EXPECT_EQ(car->parts[1], nullptr);
    }

    /* a car carrying its own driver model: a copy of that block */
    FixtureCar4 file = test_car_file();
    file.second_model = fixture_figure_mdls(fixture_figure_driver());
    std::vector<uint8_t> bytes = fixture_car4(file);
    CarDisc own(test_car_files(test_car_spec(), bytes));
    // Slot 4 would give driver.mdl for the standard car; the embedded model takes precedence, so
    // no path is set.
    CarPtr car(model_build_car_race(own.volume, own.tables, "car_a", 0, 1, 4, nullptr, nullptr));
    ASSERT_TRUE(car);
    EXPECT_EQ(car->driver_path, nullptr);
    ASSERT_EQ(car->driver_size, file.second_model.size());
    // The word at byte 52 of the car file is the offset of the embedded driver model, which must
    // be copied byte for byte.
    uint32_t at = plat_read_u32le(bytes.data() + 52);
    EXPECT_EQ(std::memcmp(car->driver_data, bytes.data() + at, car->driver_size), 0);

    /* a header that does not parse leaves the info zero and no driver */
    file = test_car_file();
    // One NaN among the figures makes the whole header unusable, but the car is still built,
    // without a driver even though slot 4 is asked for.
    file.figures[5] = NAN;
    CarDisc broken(test_car_files(test_car_spec(), fixture_car4(file)));
    car.reset(model_build_car_race(broken.volume, broken.tables, "car_a", 0, 1, 4, nullptr, nullptr));
    ASSERT_TRUE(car);
    EXPECT_EQ(car->info.figure_block, 0u);
    EXPECT_EQ(car->driver_path, nullptr);
}

TEST(CarBuild, PatternFileBesideARaceCar)
{
    FixtureMdlsLayout layout;
    FixtureCar4 file = test_car_file();
    file.model = fixture_car_body_mdls(test_car_body(), &layout);
    // The paints are copied before the list is cleared, so the car file ends up with none and a
    // painted body can only come from the pattern file.
    std::vector<std::vector<FixturePatch>> paints = file.variants;
    file.variants.clear();
    CarFiles files = test_car_files(test_car_spec(), fixture_car4(file));
    files["/car/lod/car_a_body.pat"] = fixture_pat0(paints);
    // The same pattern file is placed beside the menu model too, so the menu build below shows
    // that it goes unread, not that it is missing.
    files["/car/menu/car_a_body.pat"] = fixture_pat0(paints);
    CarDisc disc(files);
    CarPtr race(model_build_car_race(disc.volume, disc.tables, "car_a", -1, 3, 0, nullptr, nullptr));
    ASSERT_TRUE(race);
    // Colour -1 takes the last of the three paints, which is blue.
    EXPECT_EQ(paint_of(race.get()), (std::array<float, 3>{0, 0, 1}));
    /* menu detail reads no pattern file */
    CarPtr menu(model_build_car_menu(disc.volume, disc.tables, "car_a", -1, nullptr, nullptr));
    ASSERT_TRUE(menu);
    EXPECT_EQ(paint_of(menu.get()), (std::array<float, 3>{0.8f, 0.1f, 0.1f}));
    /* an unusable pattern file is ignored */
    std::vector<uint8_t> bad = fixture_pat0(paints);
    // Changing the first letter of the magic makes the file unusable; the build then falls back to
    // the model's own paint.
    bad[0] = 'Q';
    files["/car/lod/car_a_body.pat"] = bad;
    CarDisc other(files);
    race.reset(model_build_car_race(other.volume, other.tables, "car_a", -1, 3, 0, nullptr, nullptr));
    ASSERT_TRUE(race);
    EXPECT_EQ(paint_of(race.get()), (std::array<float, 3>{0.8f, 0.1f, 0.1f}));
}

TEST(CarBuild, LampVariantMarksItsOwnTriangles)
{
    CarDisc disc(test_car_files());
    // The variant is kept in the tables and applies to the builds that follow, so it has to be set
    // before each one. The lit car stays as built when the variant goes back to 0.
    model_set_variant(disc.tables, 1);
    CarPtr lit(model_build_car_race(disc.volume, disc.tables, "car_a", 0, 3, 0, nullptr, nullptr));
    model_set_variant(disc.tables, 0);
    CarPtr plain(model_build_car_race(disc.volume, disc.tables, "car_a", 0, 3, 0, nullptr, nullptr));
    ASSERT_TRUE(lit && plain);
    // The lamp is one quad, hence two more body triangles.
    EXPECT_EQ(lit->body_triangle_count, plain->body_triangle_count + 2);
    int marked = 0;
    // The whole list is searched, wheels included, so a mark outside the lamp quad would push the
    // sum above 2.
    for (int32_t i = 0; i < lit->body->triangle_count; i++)
        marked += lit->body->triangles[i].zero;
    EXPECT_EQ(marked, 2);
    /* the lamp quad is the last one the body program drew */
    EXPECT_EQ(lit->body->triangles[lit->body_triangle_count - 1].zero, 1);
    for (int32_t i = 0; i < plain->body->triangle_count; i++)
        ASSERT_EQ(plain->body->triangles[i].zero, 0);
    // Null tables must be accepted; the call only has to return.
    model_set_variant(nullptr, 1);
}

TEST(CarBuild, HighResolutionPackIsApplied)
{
    CarFiles files = test_car_files();
    // The pack holds one 8 x 8 texture at 4 bytes a pixel, 8 x 8 x 4 = 256 bytes.
    files["/car/hires/car_a_body"] = fixture_mht1({{0, 8, 8, std::vector<uint8_t>(256, 9)}});
    CarDisc disc(files);
    std::string log = captured_stderr([&] { CarPtr(model_build_car_menu(disc.volume, disc.tables, "car_a", 0, nullptr, nullptr)); });
    // The model has no textures, so none is replaced, but the line is still logged and must come
    // ahead of any other output.
    EXPECT_EQ(log.rfind("showroom: car_a_body: 0 texture(s) at the mod's own size\n", 0), 0u) << log;
}

TEST(CarBuild, FittedBuildChecksTheGeometry)
{
    CarDisc disc(test_car_files());
    // One row of three values per wheel; the first two rows are alike and so are the last two.
    const float good[4][3] = {{0.2f, 0.3f, 0.2f}, {0.2f, 0.3f, 0.2f}, {0.25f, 0.35f, 0.22f}, {0.25f, 0.35f, 0.22f}};
    // Each case spoils one value of a good set. Besides NaN, infinity, zero and negative values,
    // 0.19 is refused although it is finite and positive: it falls below the wheel's other two
    // values, both 0.2.
    struct Case {
        int wheel, value;
        float set;
    } cases[] = {{0, 0, NAN}, {1, 1, INFINITY}, {2, 0, 0.0f}, {3, 2, 0.0f}, {2, 2, -1.0f}, {1, 1, 0.19f}};
    for (const Case &c : cases) {
        float g[4][3];
        std::memcpy(g, good, sizeof g);
        g[c.wheel][c.value] = c.set;
        EXPECT_FALSE(CarPtr(model_build_car_fitted(disc.volume, disc.tables, "car_a", 0, 2, 0, nullptr, nullptr, g, nullptr)))
            << c.wheel << " " << c.value;
    }
    // A fitted build needs its geometry, and neither it nor a race build accepts a car count of 0,
    // which would mean menu detail.
    EXPECT_FALSE(CarPtr(model_build_car_fitted(disc.volume, disc.tables, "car_a", 0, 2, 0, nullptr, nullptr, nullptr, nullptr)));
    EXPECT_FALSE(CarPtr(model_build_car_fitted(disc.volume, disc.tables, "car_a", 0, 0, 0, nullptr, nullptr, good, nullptr)));
    EXPECT_FALSE(CarPtr(model_build_car_race(disc.volume, disc.tables, "car_a", 0, 0, 0, nullptr, nullptr)));
    CarPtr car(model_build_car_fitted(disc.volume, disc.tables, "car_a", 0, 2, 0, nullptr, nullptr, good, nullptr));
    ASSERT_TRUE(car);
    // Wheels 2 and 3 are compared because their sizes differ from the first pair, so a build that
    // used one pair for all four would fail here.
    EXPECT_EQ(car->wheel_sizes[2][0], 0.25f);
    EXPECT_EQ(car->wheel_sizes[3][2], 0.22f);
}

TEST(CarBuild, ReadCarInfo)
{
    FixtureCar4 lod = test_car_file();
    // 0xFFFE read as a signed 16-bit value is -2, so the cast below checks that the code keeps its
    // sign.
    lod.figure_code = 0xFFFE;
    CarFiles files = test_car_files();
    files["/car/lod/car_a_body"] = fixture_car4(lod);
    CarDisc disc(files);
    CarInfo info;
    ASSERT_TRUE(model_read_car_info(disc.volume, disc.tables, "car_a", 3, &info));
    EXPECT_EQ((int16_t)info.figure_code, -2);
    EXPECT_EQ(info.car_tag[2], 1);
    // A recognisable fill and a copy of it let the last comparison show that none of the four
    // failing reads wrote to the caller's struct.
    std::memset(&info, 0x5A, sizeof info);
    CarInfo untouched = info;
    EXPECT_FALSE(model_read_car_info(disc.volume, disc.tables, "car_a", 0, &info));
    EXPECT_FALSE(model_read_car_info(disc.volume, disc.tables, "nobody", 3, &info));
    EXPECT_FALSE(model_read_car_info(disc.volume, nullptr, "car_a", 3, &info));
    // Only the magic is left, so the file is found but its header cannot be read.
    files["/car/lod/car_a_body"] = {'C', 'A', 'R', '4'};
    CarDisc broken(files);
    EXPECT_FALSE(model_read_car_info(broken.volume, broken.tables, "car_a", 3, &info));
    EXPECT_EQ(std::memcmp(&info, &untouched, sizeof info), 0);
}

TEST(CarBuild, SpecTablesAndRows)
{
    CarDisc disc(test_car_files());
    ASSERT_NE(disc.tables, nullptr);
    EXPECT_NE(disc.tables->label_index, nullptr);
    EXPECT_NE(disc.tables->strings_size, 0u);
    uint8_t row[CAR_SPEC_ROW_SIZE];
    // The result is non-zero when the row is found; a key without a row and a table that does not
    // exist both give 0.
    EXPECT_EQ(model_spec_row(disc.volume, "TIRESIZE.dbt", 8, row), 4u);
    EXPECT_EQ(row[2], 17);
    EXPECT_EQ(model_spec_row(disc.volume, "TIRESIZE.dbt", 77, row), 0u);
    EXPECT_EQ(model_spec_row(disc.volume, "NOTHING.dbt", 8, row), 0u);
    /* without a disc every table is missing, and no build is possible */
    CarSpecTables *empty = model_open_specdb(nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->label_index, nullptr);
    EXPECT_EQ(empty->variation_size, 0u);
    EXPECT_FALSE(CarPtr(model_build_car_menu(nullptr, empty, "car_a", 0, nullptr, nullptr)));
    model_close_specdb(empty);
    // Closing null tables and freeing a null car must both do nothing, so cleanup code needs no
    // checks.
    model_close_specdb(nullptr);
    model_free_car(nullptr);
}
