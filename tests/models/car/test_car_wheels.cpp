/*
 * Posture and wheel fitting: the tilt and lift from the ride heights, the
 * tyre sizes of the tyre-size rows, wheel centres, the tyre and rim copies
 * on the body and in the per-wheel models, the body's own wheels cut out,
 * wheel geometries, axle rims, the mod wheel file, the picture steer and
 * the wheel-height cap. Expected values are worked out in double from the
 * formulas, not with the library's own code.
 */
#include "tests/models/car/car_support.h"

#include "platform/host/host.h"
#include "tools/fixture/fixture_db.h"

#include <cfenv>
#include <cmath>
#include <cstring>

// Builds small cars from an in-memory set of disc files and compares the finished model's public
// fields with numbers worked out here. Most tests start from the standard file set, change one
// table row, wheel file or setting, wrap the files in a CarDisc and pass it to build(). The body's
// triangle list is read by position: the body file's own triangles come first, then the added tyre
// and rim copies from body_triangle_count on. Wheels are indexed front right, front left, rear
// right, rear left, with right at positive x and the front at negative z.
static const std::string kRoot = "/specdb/VX8_US2560/";

/* The standard car's stance: 2,500 mm wheelbase, ride heights 100 and
 * 150 mm, treads 1,500 mm, tyres {9, -, 17, 45}. */
static const double kWheelbase = 2.5, kTread = 1.5;
// With the standard row these come to a width of 0.225 m, a rim radius of 0.2159 m and a tyre
// radius of 9 x 0.225 x 0.05 + 0.2159 = 0.31715 m.
static const double kWidth = 45 * 0.005, kRim = 17 * 0.0254 * 0.5, kTyre = 9 * kWidth * 0.05 + kRim;

// The returned CarPtr owns the car. A non-null geometry selects the fitted builder, with one row
// of three floats for each of the four wheels; everything else is passed alike, so two builds
// differ only in what the caller varies.
static CarPtr build(CarDisc &disc, int32_t cars = 0, const float (*geometry)[3] = nullptr, const char *wheel = nullptr)
{
    if (geometry)
        return CarPtr(model_build_car_fitted(disc.volume, disc.tables, "car_a", 0, cars, 0, wheel, nullptr, geometry, nullptr));
    return CarPtr(model_build_car(disc.volume, disc.tables, "car_a", 0, cars, 0, wheel, nullptr, nullptr, nullptr));
}

/* Distances of a model's vertices from the axis through (y, z) along x,
 * and its x range. */
struct Spread {
    // The starting values lie outside any real wheel, so the first vertex replaces them. An empty
    // range keeps them, and the comparisons that follow then fail instead of passing by accident.
    double inner = 1e9, outer = 0, min_x = 1e9, max_x = -1e9;
};

// The range is first up to but not including end, counted in triangles. Only corners are measured:
// the flat sides between a ring's outer corners run closer to the axis than the outer radius.
static Spread spread(const AssetModel *m, int32_t first, int32_t end, double cy, double cz)
{
    Spread s;
    for (int32_t i = first; i < end; i++)
        for (int k = 0; k < 3; k++) {
            const float *p = m->triangles[i].v[k].position;
            double r = std::hypot(p[1] - cy, p[2] - cz);
            s.inner = std::min(s.inner, r);
            s.outer = std::max(s.outer, r);
            s.min_x = std::min(s.min_x, (double)p[0]);
            s.max_x = std::max(s.max_x, (double)p[0]);
        }
    return s;
}

TEST(CarWheels, PostureTiltsAndLiftsTheBody)
{
    CarDisc disc(test_car_files());
    CarPtr car = build(disc, 1);
    ASSERT_TRUE(car);
    // The sine is the ride height difference over the wheelbase, 0.05 / 2.5 = 0.02; the cosine
    // follows as about 0.9998, and the lift is the mean height, 0.125 m.
    const double j = (0.150 - 0.100) / kWheelbase, c = std::sqrt(1 - j * j), k = (0.150 + 0.100) / 2;
    EXPECT_NEAR(car->pitch_sine, 0.02, 1e-7);
    EXPECT_NEAR(car->pitch_cosine, c, 1e-7);
    EXPECT_NEAR(car->lift, 0.125, 1e-7);

    /* every body and part triangle turned about x and raised; the body's
     * own wheels are placed at the wheels instead */
    std::vector<uint8_t> file = fixture_car4(test_car_file());
    // The same body file loaded directly gives the positions before the posture. Triangle i here
    // must be triangle i of the built body, which the equal counts below guard.
    AssetModel *plain = asset_load_car_model(file.data(), file.size(), 0, 0, 0);
    ASSERT_NE(plain, nullptr);
    ASSERT_EQ(plain->triangle_count, car->body_triangle_count);
    int checked = 0;
    for (int32_t i = 0; i < plain->triangle_count; i++) {
        const AssetTriangle &a = plain->triangles[i], &b = car->body->triangles[i];
        if (a.level >= 1 && a.level <= 4)
            continue;
        for (int v = 0; v < 3; v++) {
            double y = a.v[v].position[1], z = a.v[v].position[2];
            EXPECT_NEAR(b.v[v].position[0], a.v[v].position[0], 1e-6);
            // A point at y = 1, z = 1 goes to y = 0.02 + 0.9998 + 0.125 = 1.1448 and z = 0.9998 -
            // 0.02 = 0.9798. The lift is added after the turn, and only to y.
            EXPECT_NEAR(b.v[v].position[1], z * j + y * c + k, 1e-5);
            EXPECT_NEAR(b.v[v].position[2], z * c - y * j, 1e-5);
            double ny = a.v[v].normal[1], nz = a.v[v].normal[2];
            // Normals are directions, so they take the same turn without the lift.
            EXPECT_NEAR(b.v[v].normal[1], nz * j + ny * c, 1e-5);
            EXPECT_NEAR(b.v[v].normal[2], nz * c - ny * j, 1e-5);
        }
        checked++;
    }
    // Guards against a loop that skipped too much: 16 triangles must have been compared.
    EXPECT_EQ(checked, 2 * (6 + 1 + 1)); /* box, part, lip */
    asset_free_model(plain);

    /* ride heights out of range leave the body untouched */
    struct Case {
        // The first three rows each put one height out of range while the other stays usable, so a
        // single bad height has to cancel both tilt and lift. For {0, 0} the formula itself also
        // gives sine 0, cosine 1 and lift 0.
        int16_t front, rear;
    } cases[] = {{1000, 150}, {100, 1000}, {-1, 100}, {0, 0}};
    for (const Case &r : cases) {
        FixtureCarSpec spec = test_car_spec();
        spec.front_ride = r.front;
        spec.rear_ride = r.rear;
        CarDisc other(test_car_files(spec));
        CarPtr flat = build(other);
        ASSERT_TRUE(flat);
        EXPECT_EQ(flat->pitch_sine, 0.0f) << r.front << " " << r.rear;
        EXPECT_EQ(flat->pitch_cosine, 1.0f);
        EXPECT_EQ(flat->lift, 0.0f);
        EXPECT_EQ(flat->body->triangles[0].v[0].position[1], 0.2f) << "the box's ground line";
    }
}

TEST(CarWheels, TyreSizesFromTheirRows)
{
    struct Case {
        std::array<uint8_t, 4> row;
        // The width is the last byte times 5 mm, but 0 gives 0.01 m instead of nothing. A rim code
        // up to 60 counts as whole inches of diameter and from 61 as tenths: 60 gives a radius of
        // 60 x 0.0127 = 0.762 m, while 61 gives 61 x 0.00127 = 0.07747 m. The two middle rows show
        // 165 and 170 read as 16.5 and 17 inches.
        double width, tyre, rim;
    } cases[] = {
        {{9, 0, 17, 45}, 0.225, 0.3171, 0.2159},
        {{9, 0, 165, 45}, 0.225, 9 * 0.225 * 0.05 + 0.20955, 0.20955}, /* 16.5 inches */
        {{9, 0, 170, 45}, 0.225, 9 * 0.225 * 0.05 + 0.2159, 0.2159},   /* 17 inches */
        {{5, 0, 60, 0}, 0.01, 5 * 0.01 * 0.05 + 60 * 0.0127, 60 * 0.0127},
        {{4, 0, 61, 40}, 0.2, 4 * 0.2 * 0.05 + 61 * 0.00127, 61 * 0.00127},
    };
    for (const Case &c : cases) {
        FixtureCarSpec spec = test_car_spec();
        spec.rear_tyre = c.row;
        CarDisc disc(test_car_files(spec));
        CarPtr car = build(disc);
        ASSERT_TRUE(car);
        for (int w = 2; w < 4; w++) {
            EXPECT_NEAR(car->wheel_sizes[w][0], c.width, 1e-6) << (int)c.row[2];
            // The tolerance is wider here because the first row states 0.3171 for an exact
            // 0.31715.
            EXPECT_NEAR(car->wheel_sizes[w][1], c.tyre, 1e-4) << (int)c.row[2];
            EXPECT_NEAR(car->wheel_sizes[w][2], c.rim, 1e-6) << (int)c.row[2];
        }
        // The front row was not changed, so a rear size must not reach the front wheels.
        EXPECT_NEAR(car->wheel_sizes[0][1], 0.3171, 1e-4);
    }
    /* a rim code of 0 gives no wheels on that axle */
    FixtureCarSpec spec = test_car_spec();
    spec.front_tyre = {9, 0, 0, 45};
    CarDisc disc(test_car_files(spec));
    CarPtr car = build(disc);
    ASSERT_TRUE(car);
    EXPECT_EQ(car->wheel_models[0], nullptr);
    EXPECT_EQ(car->own_wheels[0], nullptr);
    // The rear row is still valid, so the empty front code must not take the rear wheels with it.
    EXPECT_NE(car->wheel_models[2], nullptr);
}

TEST(CarWheels, CentresCopiesAndWheelModels)
{
    CarDisc disc(test_car_files());
    CarPtr car = build(disc);
    ASSERT_TRUE(car);
    for (int w = 0; w < 4; w++) {
        // Bit 0 of the index picks the side and bit 1 the axle: wheel 0 is at x = 0.75, z = -1.25
        // and wheel 3 at x = -0.75, z = 1.25. The centre's height equals the tyre radius, which
        // puts the tyre's lowest point at y = 0.
        double x = (w & 1 ? -1 : 1) * kTread / 2, z = (w < 2 ? -1 : 1) * kWheelbase / 2;
        EXPECT_NEAR(car->wheel_centres[w][0], x, 1e-6) << w;
        EXPECT_NEAR(car->wheel_centres[w][1], kTyre, 1e-6) << w;
        EXPECT_NEAR(car->wheel_centres[w][2], z, 1e-6) << w;
    }
    /* the body's copies: front tyres, front rims, rear tyres, rear rims,
     * each right then left, 48 triangles a copy */
    const int32_t base = car->body_triangle_count;
    const double front_z = -kWheelbase / 2;
    Spread tyre_right = spread(car->body, base, base + 48, kTyre, front_z);
    EXPECT_NEAR(tyre_right.inner, kRim, 1e-5);
    EXPECT_NEAR(tyre_right.outer, kTyre, 1e-5);
    EXPECT_NEAR(tyre_right.min_x, kTread / 2 - kWidth / 2, 1e-5);
    EXPECT_NEAR(tyre_right.max_x, kTread / 2 + kWidth / 2, 1e-5);
    Spread tyre_left = spread(car->body, base + 48, base + 96, kTyre, front_z);
    EXPECT_NEAR(tyre_left.min_x, -kTread / 2 - kWidth / 2, 1e-5);
    EXPECT_NEAR(tyre_left.max_x, -kTread / 2 + kWidth / 2, 1e-5);
    /* the rim ring (0.3 to 1 over x 0..0.3) in rim radii */
    Spread rim = spread(car->body, base + 96, base + 144, kTyre, front_z);
    EXPECT_NEAR(rim.inner, 0.3 * kRim, 1e-5);
    EXPECT_NEAR(rim.outer, kRim, 1e-5);
    // The rim's outer face lies flush with the tyre's outer side, at 0.75 + 0.1125 = 0.8625 m. Its
    // depth of 0.3 rim radii runs inward from there to about 0.7977 m.
    EXPECT_NEAR(rim.max_x, kTread / 2 + kWidth / 2, 1e-5);
    EXPECT_NEAR(rim.min_x, kTread / 2 + kWidth / 2 - 0.3 * kRim, 1e-5);
    // The four front copies fill the first 4 x 48 = 192 triangles, so the right rear tyre starts
    // here. Both axles have the same tyre row, hence the same centre height.
    Spread rear = spread(car->body, base + 192, base + 240, kTyre, -front_z);
    EXPECT_NEAR(rear.outer, kTyre, 1e-5);
    EXPECT_EQ(car->body->triangle_count, base + 384);

    /* each wheel's own model: its tyre and rim about its own centre, the
     * outer face outward */
    for (int w = 0; w < 4; w++) {
        ASSERT_NE(car->wheel_models[w], nullptr);
        EXPECT_EQ(car->wheel_models[w]->triangle_count, 96);
        // A wheel model is centred on the origin, so the axis passes through (0, 0). The tyre
        // fills triangles 0 to 47 and the rim 48 to 95.
        Spread s = spread(car->wheel_models[w], 0, 48, 0, 0);
        EXPECT_NEAR(s.inner, kRim, 1e-5) << w;
        EXPECT_NEAR(s.outer, kTyre, 1e-5) << w;
        EXPECT_NEAR(s.min_x, -kWidth / 2, 1e-5) << w;
        EXPECT_NEAR(s.max_x, kWidth / 2, 1e-5) << w;
        Spread r = spread(car->wheel_models[w], 48, 96, 0, 0);
        // Odd wheels stand on the negative x side, so their outer face is at the smallest x,
        // -0.1125, and not at the largest.
        if (w & 1) {
            EXPECT_NEAR(r.min_x, -kWidth / 2, 1e-5) << w;
        } else {
            EXPECT_NEAR(r.max_x, kWidth / 2, 1e-5) << w;
        }
    }
}

TEST(CarWheels, OwnWheelsCutOutAndPlaced)
{
    CarDisc disc(test_car_files());
    CarPtr car = build(disc);
    ASSERT_TRUE(car);
    std::vector<uint8_t> file = fixture_car4(test_car_file());
    AssetModel *plain = asset_load_car_model(file.data(), file.size(), 0, 0, 0);
    ASSERT_NE(plain, nullptr);
    for (int w = 0; w < 4; w++) {
        // The file's level tags number left before right, the reverse of the wheel index: wheels
        // 0, 1, 2, 3 have tags 2, 1, 4, 3.
        uint8_t tag = (uint8_t)((w ^ 1) + 1);
        // Half a tyre width outward, +0.1125 m on the right and -0.1125 m on the left.
        double shift = (w & 1 ? -1 : 1) * kWidth / 2;
        ASSERT_NE(car->own_wheels[w], nullptr) << w;
        ASSERT_NE(car->own_wheels_marked[w], nullptr) << w;
        EXPECT_EQ(car->own_wheels[w]->triangle_count, 2);
        EXPECT_EQ(car->own_wheels_marked[w]->triangle_count, 2);
        int own = 0, marked = 0;
        for (int32_t i = 0; i < plain->triangle_count; i++) {
            const AssetTriangle &t = plain->triangles[i];
            if (t.level != tag)
                continue;
            const AssetModel *into = t.tag ? car->own_wheels_marked[w] : car->own_wheels[w];
            // Triangles with a non-zero tag go to the marked model and the others to the plain
            // one. Each keeps the file's order, so one running counter per model finds the
            // matching copy.
            const AssetTriangle &copy = into->triangles[t.tag ? marked++ : own++];
            for (int v = 0; v < 3; v++)
                for (int a = 0; a < 3; a++) {
                    double want = t.v[v].position[a] + (a == 0 ? shift : 0);
                    EXPECT_NEAR(copy.v[v].position[a], want, 1e-6);
                    // The body keeps these triangles at their old index, moved to the wheel
                    // centre. No tilt or lift enters the expected place, although this car's ride
                    // heights tilt the rest of its body.
                    EXPECT_NEAR(car->body->triangles[i].v[v].position[a], car->wheel_centres[w][a] + want, 1e-6);
                }
        }
        // Confirms that the tag matched two plain and two marked triangles; a wrong tag would
        // otherwise compare nothing.
        EXPECT_EQ(own + marked, 4);
    }
    asset_free_model(plain);

    /* a body without own wheels has none to cut out */
    FixtureCarBody body = test_car_body();
    body.own_wheels = false;
    CarDisc bare(test_car_files(test_car_spec(), fixture_car4(test_car_file(body))));
    CarPtr other = build(bare);
    ASSERT_TRUE(other);
    for (int w = 0; w < 4; w++) {
        EXPECT_EQ(other->own_wheels[w], nullptr);
        EXPECT_EQ(other->own_wheels_marked[w], nullptr);
    }
}

TEST(CarWheels, GeometryChangesOnlyTheWheelModels)
{
    CarDisc disc(test_car_files());
    // Each row holds width, tyre radius and rim radius, the same order as wheel_sizes.
    const float geometry[4][3] = {{0.3f, 0.4f, 0.25f}, {0.3f, 0.4f, 0.25f}, {0.32f, 0.42f, 0.26f}, {0.32f, 0.42f, 0.26f}};
    CarPtr table = build(disc, 2);
    CarPtr fitted = build(disc, 2, geometry);
    ASSERT_TRUE(table && fitted);
    /* the body's copies keep the table sizes */
    ASSERT_EQ(fitted->body->triangle_count, table->body->triangle_count);
    for (int32_t i = table->body_triangle_count; i < table->body->triangle_count; i++)
        ASSERT_EQ(std::memcmp(fitted->body->triangles[i].v, table->body->triangles[i].v, sizeof(AssetVertex) * 3), 0) << i;
    for (int w = 0; w < 4; w++) {
        // Compared exactly, since the given floats must arrive unchanged and not pass through the
        // tyre row formulas.
        EXPECT_EQ(fitted->wheel_sizes[w][0], geometry[w][0]);
        EXPECT_EQ(fitted->wheel_sizes[w][1], geometry[w][1]);
        EXPECT_EQ(fitted->wheel_sizes[w][2], geometry[w][2]);
        // The centre's height follows the given tyre radius, 0.4 m in front, even though the
        // body's tyre copies keep their 0.31715 m.
        EXPECT_EQ(fitted->wheel_centres[w][1], geometry[w][1]);
        Spread s = spread(fitted->wheel_models[w], 0, 48, 0, 0);
        EXPECT_NEAR(s.inner, geometry[w][2], 1e-5) << w;
        EXPECT_NEAR(s.outer, geometry[w][1], 1e-5) << w;
        EXPECT_NEAR(s.max_x - s.min_x, geometry[w][0], 1e-5) << w;
    }
}

TEST(CarWheels, AxleRimAndNarrowTread)
{
    /* a wheel file whose rim reaches across the axle: one copy, its x
     * scale from the mean |x| of its outer vertices */
    CarFiles files = test_car_files();
    // This ring spans x from -0.8 to 0.8, so the mean |x| of its outer vertices is 0.8. To reach
    // the tyres' outer sides at 0.8625 m, x is scaled by 0.8625 / 0.8 = 1.078125.
    files["/wheel/menu/w020"] = fixture_ring_mdls(0.9f, 1.0f, -0.8f, 0.8f, 8, kRimColour);
    CarDisc disc(files);
    CarPtr car = build(disc, 0, nullptr, "w020");
    ASSERT_TRUE(car);
    const int32_t base = car->body_triangle_count;
    Spread across = spread(car->body, base + 96, base + 144, kTyre, -kWheelbase / 2);
    EXPECT_NEAR(across.max_x, kTread / 2 + kWidth / 2, 1e-5);
    EXPECT_NEAR(across.min_x, -(kTread / 2 + kWidth / 2), 1e-5);
    // Each axle now has two tyres of 48 triangles and one shared rim of 48, which is 144 instead
    // of 192.
    EXPECT_EQ(car->body->triangle_count, base + 2 * (96 + 48));
    // The shared rim belongs to the right wheel's model, with 48 + 48 triangles; the left one
    // holds its tyre alone.
    EXPECT_EQ(car->wheel_models[0]->triangle_count, 96);
    EXPECT_EQ(car->wheel_models[1]->triangle_count, 48);

    /* a tread below 1 mm: one tyre copy per axle */
    FixtureCarSpec spec = test_car_spec();
    spec.front_tread = 0;
    CarDisc narrow(test_car_files(spec));
    car = build(narrow);
    ASSERT_TRUE(car);
    // The front axle has one tyre copy but still two rim copies, 48 + 96, and the rear axle is
    // complete with 192.
    EXPECT_EQ(car->body->triangle_count, car->body_triangle_count + 48 + 96 + 192);
}

TEST(CarWheels, MissingPartRowsLeaveTheStanceOut)
{
    struct Case {
        const char *table;
        uint32_t width;
    } cases[] = {{"DEFAULT_PARTS.dbt", 200}, {"CHASSIS.dbt", 5}, {"RACINGMODIFY.dbt", 5}, {"GENERIC_CAR.dbt", 16}};
    for (const Case &c : cases) {
        CarFiles files = test_car_files();
        // The table is replaced by one with a single zero-filled row under 4, so the car's own row
        // cannot be found while the table itself can still be read.
        files[kRoot + c.table] = fixture_vxdb(c.width, {{4, std::vector<uint8_t>(c.width, 0)}});
        CarDisc disc(files);
        CarPtr car = build(disc);
        // A missing row is not a failure: the car is still built, only without wheel models and
        // with a body_triangle_count of 0.
        ASSERT_TRUE(car) << c.table;
        EXPECT_EQ(car->wheel_models[0], nullptr) << c.table;
        EXPECT_EQ(car->body_triangle_count, 0) << c.table;
        if (std::strcmp(c.table, "RACINGMODIFY.dbt") == 0) {
            EXPECT_NEAR(car->lift, 0.125, 1e-7) << "the posture comes before the treads";
        }
    }
    FixtureCarSpec spec = test_car_spec();
    // At 99 mm the tilt formula would still give a usable sine of 0.05 / 0.099 = 0.505, so it is
    // the length itself that is refused. The lift goes too, though its formula does not use the
    // wheelbase.
    spec.wheelbase = 99;
    CarDisc short_base(test_car_files(spec));
    CarPtr car = build(short_base);
    ASSERT_TRUE(car);
    EXPECT_EQ(car->lift, 0.0f);
    EXPECT_EQ(car->wheel_models[0], nullptr);
}

TEST(CarWheels, ModWheelFile)
{
    struct Case {
        const char *text;
        // The second text shows that line order, a comment line, a carriage return and a missing
        // final newline do not matter. In the others one absent line, absent second number, NaN or
        // out-of-range value rejects the whole file, including its good lines.
        bool used;
    } cases[] = {
        {"wheelbase 2.7\ntread 1.6 1.62\nradius 0.33 0.34\nwidth 0.24 0.26\n", true},
        {"# mod\nwidth 0.24 0.26\r\nradius 0.33 0.34\ntread 1.6 1.62\nwheelbase 2.7", true},
        {"wheelbase 2.7\ntread 1.6 1.62\nradius 0.33 0.34\n", false},
        {"wheelbase 9\ntread 1.6 1.62\nradius 0.33 0.34\nwidth 0.24 0.26\n", false},
        {"wheelbase nan\ntread 1.6 1.62\nradius 0.33 0.34\nwidth 0.24 0.26\n", false},
        {"wheelbase 2.7\ntread 1.6 4\nradius 0.33 0.34\nwidth 0.24 0.26\n", false},
        {"wheelbase 2.7\ntread 1.6 1.62\nradius 0.33 nan\nwidth 0.24 0.26\n", false},
        {"wheelbase 2.7\ntread 1.6\nradius 0.33 0.34\nwidth 0.24 0.26\n", false},
    };
    for (const Case &c : cases) {
        CarFiles files = test_car_files();
        files["/car/wheels/car_a_body"] = std::vector<uint8_t>(c.text, c.text + std::strlen(c.text));
        CarDisc disc(files);
        CarPtr car;
        std::string log = captured_stderr([&] { car = build(disc); });
        ASSERT_TRUE(car) << c.text;
        if (c.used) {
            // rfind with position 0 matches only at the start, so this message must be the first
            // thing the build prints.
            EXPECT_EQ(log.rfind("showroom: car_a_body wheels from the mod: wheelbase 2.700, tread 1.600/1.620, "
                                "radius 0.330/0.340\n",
                                0),
                      0u)
                << log;
            // Each axle uses its own tread: 1.6 / 2 = 0.8 in front and 1.62 / 2 = 0.81 at the
            // rear. The wheelbase of 2.7 puts the rear axle at z = 1.35.
            EXPECT_NEAR(car->wheel_centres[0][0], 0.8, 1e-6);
            EXPECT_NEAR(car->wheel_centres[3][0], -0.81, 1e-6);
            EXPECT_NEAR(car->wheel_centres[3][2], 1.35, 1e-6);
            EXPECT_NEAR(car->wheel_sizes[0][1], 0.33, 1e-6);
            EXPECT_NEAR(car->wheel_sizes[2][0], 0.26, 1e-6);
            /* the rim keeps its share of the tyre: 0.2159 x 0.33 / 0.3171 */
            EXPECT_NEAR(car->wheel_sizes[0][2], kRim * 0.33 / kTyre, 1e-5);
        } else {
            EXPECT_EQ(log.find("from the mod"), std::string::npos) << c.text;
            // After a rejected file the wheels stand at the table's tread again, 1.5 / 2 = 0.75.
            EXPECT_NEAR(car->wheel_centres[0][0], 0.75, 1e-6) << c.text;
        }
    }
    float base, treads[2], radii[2], widths[2];
    // An empty name, either kind of slash and a null name must all return false. The last call has
    // an acceptable name but no volume to read from. The outputs are left uninitialised here, so
    // they must not be read after a false result.
    EXPECT_FALSE(model_read_mod_wheels(nullptr, "", &base, treads, radii, widths));
    EXPECT_FALSE(model_read_mod_wheels(nullptr, "a/b", &base, treads, radii, widths));
    EXPECT_FALSE(model_read_mod_wheels(nullptr, "a\\b", &base, treads, radii, widths));
    EXPECT_FALSE(model_read_mod_wheels(nullptr, nullptr, &base, treads, radii, widths));
    EXPECT_FALSE(model_read_mod_wheels(nullptr, "car_none", &base, treads, radii, widths));
}

TEST(CarWheels, PictureSteerTurnsTheFrontWheels)
{
    CarDisc disc(test_car_files());
    CarPtr straight = build(disc);
    ASSERT_TRUE(straight);
    // The steer is a global setting that later builds pick up, so the straight car has to be built
    // before it.
    model_set_picture_steer(-18.0f);
    CarPtr turned;
    std::string log = captured_stderr([&] { turned = build(disc); });
    const float geometry[4][3] = {{0.2f, 0.3f, 0.2f}, {0.2f, 0.3f, 0.2f}, {0.2f, 0.3f, 0.2f}, {0.2f, 0.3f, 0.2f}};
    CarPtr fitted;
    std::string fitted_log = captured_stderr([&] { fitted = build(disc, 1, geometry); });
    // NaN sets the steer back to 0. This comes before the next ASSERT, which would leave the test
    // on failure and carry the turn into later tests.
    model_set_picture_steer(NAN);
    EXPECT_EQ(model_picture_steer(), 0.0f);
    ASSERT_TRUE(turned && fitted);
    /* examined: the 384 copies and the 8 own-wheel triangles of the front
     * wheels; turned: those of the front wheels */
    EXPECT_NE(log.find("showroom: front wheels turned -18 degrees (200 of 392 wheel triangles)\n"), std::string::npos)
        << log;
    // The setting was still -18 during this build, yet the one with wheel geometries reports no
    // turning.
    EXPECT_EQ(fitted_log.find("front wheels turned"), std::string::npos);

    const double theta = -18.0 * 3.14159265358979 / 180.0;
    const float *centre = straight->wheel_centres[0];
    int32_t first = straight->body_triangle_count;
    for (int v = 0; v < 3; v++) {
        const float *p = straight->body->triangles[first].v[v].position;
        const float *q = turned->body->triangles[first].v[v].position;
        double dx = p[0] - centre[0], dz = p[2] - centre[2];
        // The turn is about the vertical line through the wheel's centre. With sine -0.309 and
        // cosine 0.951, a point 0.1 m out along x moves to 0.0951 in x and 0.0309 in z from the
        // centre; y must stay bit for bit the same.
        EXPECT_NEAR(q[0], dx * std::cos(theta) + centre[0] + dz * std::sin(theta), 1e-5);
        EXPECT_NEAR(q[2], centre[2] - dx * std::sin(theta) + dz * std::cos(theta), 1e-5);
        EXPECT_EQ(q[1], p[1]);
    }
    /* the rear wheels stay straight */
    int32_t rear = first + 192;
    EXPECT_EQ(std::memcmp(turned->body->triangles[rear].v, straight->body->triangles[rear].v, sizeof(AssetVertex) * 3), 0);
}

TEST(CarWheels, FitTyre)
{
    /* a vertex on the axis stays there; others follow the formula */
    FixturePacketWriter w;
    // One triangle holds the three cases: a vertex on the axis, one at radius 2 and one at radius
    // 3.
    w.positions(0, {0.5f, 0.0f, 0.0f, 1.0f, 2.0f, 0.0f, 0.0f, 0.0f, 3.0f});
    w.strips({0, 3});
    FixtureMdls m;
    FixtureObject o;
    o.packets.push_back({w.buf.bytes, 0, {}});
    m.objects = {o};
    m.programs = {{4, 0, 0}};
    std::vector<uint8_t> file = fixture_mdls(m);
    AssetModel *tyre = asset_load_model(file.data(), file.size(), 0, 0);
    ASSERT_NE(tyre, nullptr);
    ASSERT_EQ(tyre->triangle_count, 1);
    // These match the triangle above: rim at radius 2, outer edge at radius 3 and an x extent of
    // 1.
    TyreExtent extent = {2.0f, 3.0f, 1.0f};
    // The result is measured in rim radii, so lengths are divided by 0.25: the x of 0.5 becomes
    // 0.5 x 0.2 / 0.25 = 0.4, radius 2 becomes 1 and radius 3 becomes 0.35 / 0.25 = 1.4.
    model_fit_tyre(tyre, 0.2f, 0.25f, 0.35f, &extent);
    const AssetTriangle &t = tyre->triangles[0];
    EXPECT_NEAR(t.v[0].position[0], 0.5 * 0.2 / 0.25, 1e-6);
    EXPECT_EQ(t.v[0].position[1], 0.0f);
    EXPECT_EQ(t.v[0].position[2], 0.0f);
    EXPECT_NEAR(t.v[1].position[1], 1.0, 1e-6); /* r = 2: the rim */
    EXPECT_NEAR(t.v[2].position[2], 1.0 + (0.35 - 0.25) / 0.25, 1e-6);
    asset_free_model(tyre);
    // A null model has to be accepted without a crash.
    model_fit_tyre(nullptr, 0.2f, 0.25f, 0.35f, &extent);
}

TEST(CarWheels, WheelHeightCap)
{
    struct Case {
        // The cap is limit minus radius and only ever lowers y: 0.6 - 0.3 = 0.3 cuts 0.5 but
        // leaves 0.2. A limit of 0 or a NaN limit or radius means no cap. In the last row the cap
        // is -0.8, and -1 is already below it. For 1 - 2e-8 the nearest float is 1, so only
        // rounding toward zero gives 0.99999994.
        float y, limit, radius, want;
    } cases[] = {
        {0.5f, 0.0f, 0.3f, 0.5f},
        {0.5f, 0.6f, 0.3f, 0.3f},
        {0.2f, 0.6f, 0.3f, 0.2f},
        {2.0f, 1.0f, 2e-8f, 0.99999994f}, /* toward zero, not to nearest */
        {0.5f, NAN, 0.3f, 0.5f},
        {0.5f, 0.6f, NAN, 0.5f},
        {-1.0f, -0.5f, 0.3f, -1.0f},
    };
    for (const Case &c : cases)
        EXPECT_EQ(model_clamp_wheel_height(c.y, c.limit, c.radius), c.want) << c.y << " " << c.limit;
    // NaN never equals itself, so this case cannot sit in the table above.
    EXPECT_TRUE(std::isnan(model_clamp_wheel_height(NAN, 0.6f, 0.3f)));
    // The clamp rounds toward zero, and the caller's rounding mode must be in force again
    // afterwards, or later float arithmetic would shift.
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}
